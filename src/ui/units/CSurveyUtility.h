#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include "tools/units/CSurveyUtilityBase.h"

class CgPoint;
class IPointFinder;
class Pnt;

// A message the unit service asks the program to show.
struct UnitsMessage
{
    QString title;
    QString text;
    int soundKind = 4;
    QString helpPage; // empty: none
};

// The program's unit service: conversions and text forms of lengths,
// stations, angles, directions, areas, volumes, temperature and pressure in
// the units of the open job, typed distance and direction entry, point-name
// look-ups and a few shared plane-geometry, file and text helpers.
//
// The application holds one (see CreateSurveyUtility); tests build their own.
class CSurveyUtility : public CSurveyUtilityBase
{
public:
    CSurveyUtility();
    ~CSurveyUtility() override;

    CSurveyUtility(const CSurveyUtility&) = delete;
    CSurveyUtility& operator=(const CSurveyUtility&) = delete;

    // --- virtual operations (order fixed by the base) ---
    double ConvertAngle(double value, int fromUnit, int toUnit) const override;
    QString FormatLength(double value, int stationFlag, int fromUnit, int toUnit,
                         int decimals) const override;
    QString FormatAngle(double value, int directionFlag, int fromUnit, int toUnit,
                        int decimals) const override;
    QString FormatArea(double value, int fromUnit, int toUnit) const override;
    QString FormatVolume(double value, int fromUnit, int toUnit) const override;
    double RecallDistance(const QString& text, int inUnit, int outUnit, int showMessage,
                          QString* errorText, int allowPointToPoint, int allowOperators,
                          bool* ok = nullptr) override;
    double RecallDirection(const QString& text, int inUnit, int outUnit, int showMessage,
                           QString* errorText, int allowPointToPoint, int allowOperators,
                           int noQuadrantDigit = 0, bool* ok = nullptr) override;
    // The leading number of the text (0 when there is none; ok says which).
    double ParseNumber(const QString& text, bool* ok = nullptr) const override;

    // --- conversions ---
    double ConvertDistance(double value, int fromUnit, int toUnit) const;
    double ConvertArea(double value, int fromUnit, int toUnit) const;
    double ConvertVolume(double value, int fromUnit, int toUnit) const;
    static double ConvertTemperature(double value, int fromCode, int toCode);
    static double ConvertPressure(double value, int fromCode, int toCode);
    // [0, full circle). Non-finite input and the no-value marker come back
    // as the no-value marker.
    static double NormalizeAngle(double value, int unit);
    // (-half circle, half circle]; same rejection as NormalizeAngle.
    static double NormalizeAngleSigned(double value, int unit);
    double ApplyAzimuthOrigin(double directionDeg) const;
    static double RoundToDecimals(double value, int decimals);
    static QString FormatNumber(double value, int decimals);

    // Splits degrees into sign (1.0 or -1.0), degrees and optionally minutes
    // and seconds; decimals < 0: no rounding of the last part.
    static void SplitDms(double angle, int decimals, double* sign, double* degrees,
                         double* minutes = nullptr, double* seconds = nullptr);
    // Splits feet into sign, whole feet, whole inches and a fraction of an
    // inch in sixteenths (reduced; numerator 0 means none).
    static void SplitFeetInches(double feet, int* sign, int* wholeFeet, int* inches,
                                int* numerator, int* denominator);
    static bool IsFiniteValue(double value);

    void CopySettings(const CSurveyUtility& other);
    void ResetUnits();

    // --- survey utility functions (plane coordinates as (p, q) pairs) ---
    static bool CircleCenter3Points(double p1, double q1, double p2, double q2, double p3,
                                    double q3, double* p = nullptr, double* q = nullptr);
    static bool IntersectLinesTol(double p1, double q1, double p2, double q2, double p3,
                                  double q3, double p4, double q4, double* p, double* q);
    static bool IntersectLineCircle(double p1, double q1, double p2, double q2, double pc,
                                    double qc, double r, double* pa, double* qa, double* pb,
                                    double* qb);
    static bool IntersectCircles(double p1, double q1, double r1, double p2, double q2, double r2,
                                 int* count, double* pa, double* qa, double* pb, double* qb);

    bool FolderExists(const QString& path);
    bool FileExists(const QString& path);
    const QString& GetFoundFolder() const { return m_foundFolder; }
    const QString& GetFoundFile() const { return m_foundFile; }

    static bool IsPs236Device();
    // The rule behind IsPs236Device on given device texts.
    static bool IsPs236Texts(const QString& manufacturer, const QString& oemInfo);

    static QString FormatDate(const QDateTime& when);

    // Low byte of each character; size 0 means the caller's buffer holds the
    // whole text and its terminating zero.
    static void WideToNarrow(const QString& text, char* buffer, int size);
    static QByteArray WideToNarrow(const QString& text);
    // length 0: up to the terminating zero. Bytes map to the characters of
    // the same code (Latin-1), so WideToNarrow gives every byte back.
    static void AssignNarrow(const char* bytes, QString& text, int length);
    static QString NarrowToString(const char* bytes, int length);

    // --- point look-ups ---
    bool PointExists(const QString& name, int showMessage);
    bool ResolvePoint(const QString& name, CgPoint** point, int showMessage);
    bool ResolvePointToPnt(const QString& name, Pnt* record, int showMessage);

    // Code of the field-controller hardware the program runs on, for the
    // built-in instrument profiles and the radio choices; 0 while the
    // controller is not recognised, as on every PC.
    int ControllerModel = 0;

    // --- program hooks ---
    // The open job's points; null when no job is open.
    void SetPointFinder(IPointFinder* finder) { m_points = finder; }
    IPointFinder* GetPointFinder() const { return m_points; }
    // How messages reach the user (the program's prompt).
    void SetMessageHook(std::function<void(const UnitsMessage&)> hook) { m_message = std::move(hook); }
    void ShowMessage(const UnitsMessage& m) const;

private:
    double recall(bool distance, const QString& text, int inUnit, int outUnit, int showMessage,
                  QString* errorText, int allowPointToPoint, int allowOperators,
                  int noQuadrantDigit, bool* ok);
    void notFound(const QString& name, int showMessage) const;

    QString m_foundFolder;
    QString m_foundFile;
    IPointFinder* m_points = nullptr;
    std::function<void(const UnitsMessage&)> m_message;
};

// Makes the program's unit service; the application calls it once and keeps
// the result for the whole run.
CSurveyUtility* CreateSurveyUtility();
