#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "tools/units/UnitCodes.h"

class Pnt;

// The unit settings of the program and of the open job, with the few
// helpers that need nothing but the settings. The unit service of the
// program derives from it and supplies the conversions and text forms; the
// application hands out a pointer to this base, so the virtual operations
// below keep their order.
//
// Every getter and setter takes a level: 0 the open job's value, 1 the
// program default used for new jobs.
class CSurveyUtilityBase
{
public:
    CSurveyUtilityBase();
    virtual ~CSurveyUtilityBase();

    // Virtual operations, in this order.
    virtual double ConvertAngle(double value, int fromUnit, int toUnit) const = 0;
    virtual QString FormatLength(double value, int stationFlag, int fromUnit, int toUnit,
                                 int decimals) const = 0;
    virtual QString FormatAngle(double value, int directionFlag, int fromUnit, int toUnit,
                                int decimals) const = 0;
    virtual QString FormatArea(double value, int fromUnit, int toUnit) const = 0;
    virtual QString FormatVolume(double value, int fromUnit, int toUnit) const = 0;
    // ok (optional) tells the caller whether the entry was read; the value is
    // 0.0 whenever it was not.
    virtual double RecallDistance(const QString& text, int inUnit, int outUnit, int showMessage,
                                  QString* errorText, int allowPointToPoint, int allowOperators,
                                  bool* ok = nullptr) = 0;
    virtual double RecallDirection(const QString& text, int inUnit, int outUnit, int showMessage,
                                   QString* errorText, int allowPointToPoint, int allowOperators,
                                   int noQuadrantDigit = 0, bool* ok = nullptr) = 0;
    virtual double ParseNumber(const QString& text, bool* ok = nullptr) const = 0;

    // Settings of one level (0 job, 1 program default).
    int GetUnitLen(int level = 0) const;
    int GetUnitAng(int level = 0) const;
    int GetPrecLen(int level = 0) const;
    int GetPrecAng(int level = 0) const;
    int GetDirection(int level = 0) const;
    int GetRefractionCurvature(int level = 0) const;
    double GetScale(int level = 0) const;
    void SetUnitLen(int unit, int level = 0);
    void SetUnitAng(int unit, int level = 0);
    void SetPrecLen(int decimals, int level = 0);
    void SetPrecAng(int decimals, int level = 0);
    void SetDirection(int direction, int level = 0);
    void SetRefractionCurvature(int on, int level = 0);
    void SetScale(double scale, int level = 0);

    int GetUnitArea() const { return m_unitArea; }
    int GetUnitVolume() const { return m_unitVolume; }
    int GetStationFormat() const { return m_stationFormat; }
    int GetCoordinateOrder() const { return m_coordOrder; }
    void SetUnitArea(int unit) { m_unitArea = unit; }
    void SetUnitVolume(int unit) { m_unitVolume = unit; }
    void SetStationFormat(int format) { m_stationFormat = format; }
    // Orders 1 to 5; anything else is refused and the order kept.
    bool SetCoordinateOrder(int order);

    // Family of a unit: lengths 1 metres, 2 international feet, 4 US survey
    // feet; angles 8 degrees, 11 radians, 12 gon. Unknown codes give 0.
    static int GetUnitLenBase(int unit);
    static int GetUnitAngBase(int unit);
    // Default decimals of a unit, for settings pages that change the unit.
    static int GetPrecLenTest(int unit);
    static int GetPrecAngTest(int unit);
    // Decimals clamped to what the angle unit can show.
    static int MakePrecAngValid(int unit, int decimals);
    // The choices of decimals for an angle unit: shown name and value.
    static QList<QPair<QString, int>> GetPrecAngList(int unit);
    // Name of a length unit; empty for unknown codes.
    static QString GetProjectUnitStringBy(int unit);
    // The area unit of areas computed from job coordinates: square metres,
    // square international feet or square US survey feet by the job's length unit.
    int GetUnitAreaCalc(int level = 0) const;
    // The job's length unit in the older numbering: 0 international feet,
    // 1 US survey feet, 2 metres; -1 for other units.
    int GetOldUnits(int level = 0) const;
    // Degrees, minutes, seconds (already split, unsigned) as text.
    static QString FormatDegMinSec(int decimals, double degrees, double minutes, double seconds);

    // Coordinates in the user's display order. The working point is set
    // first; position 0, 1, 2 then means whichever axis the order puts there.
    void SetCoordValue(double north, double east, double elev);
    void SetCoordValue(const Pnt& p);
    QString GetCoordValue(int position, int fromUnit = 0, int toUnit = 0, int decimals = -1) const;
    QString GetCoordLabel(int position, int style = 1, int unit = 0, int decimals = -1) const;
    // Stores value into the member that the order puts at position 0, 1 or 2.
    void UpdateCoordValue0(double value, double* north, double* east, double* elev) const;
    void UpdateCoordValue1(double value, double* north, double* east, double* elev) const;
    void UpdateCoordValue2(double value, double* north, double* east, double* elev) const;
    // Axis at a display position: 0 north, 1 east, 2 elevation.
    int AxisAt(int position) const;

protected:
    // Writes the defaults of every setting of the block (both levels).
    void ResetBlock();
    void CopyBlock(const CSurveyUtilityBase& other);

private:
    struct Level
    {
        int unitLen;
        int unitAng;
        int precLen;
        int precAng;
        int direction;
        int refractionCurvature;
        double scale;
    };
    static int clampLevel(int level) { return level == 1 ? 1 : 0; }

    Level m_level[2];
    int m_unitArea = UAR_SqMetre;
    int m_unitVolume = UV_CubicMetre;
    int m_stationFormat = 2;
    int m_coordOrder = 1;
    double m_coord[3]; // north, east, elevation of the working point
};
