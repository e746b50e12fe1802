#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

#include "platform/win/Sync.h"

// Nine doubles, row by row.
struct Matrix3
{
    double m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

class CComboEx;
struct CsCsprm;
struct CsGeoidHeight;

// The transformation that corrections may carry (datum, residual grids,
// projection), as the current receiver driver has received it. Angles in
// degrees, lengths in metres. Undulations: 1 a value, 0 no value, -1 failure.
class RtcmTransformationSource
{
public:
    virtual ~RtcmTransformationSource() = default;
    virtual bool ApplyDatum(double& latitude, double& longitude, double& height) = 0;
    virtual bool ApplyGeographicShift(double& latitude, double& longitude) = 0;
    virtual bool Project(double latitude, double longitude, double& northing, double& easting) = 0;
    virtual bool ApplyPlaneShift(double& northing, double& easting) = 0;
    virtual int GeographicUndulation(double latitude, double longitude, double& n) = 0;
    virtual int PlaneUndulation(double northing, double easting, double& n) = 0;
};

// Which parts of the correction transformation the working profile uses.
struct RtcmTransformationUse
{
    bool used = false;   // enabled with at least one part
    bool useProjection = false;
    bool useGeoid = false;
    bool useTransformation = false;
};

// What the conversion service needs of the rest of the program; the
// application fills it at start-up. An empty member gives the fall-back
// noted beside it.
struct PositionServices
{
    // The job's coordinate-system key; empty: the job has none.
    std::function<QString()> jobCoordSysName;
    // The job's vertical mode (geoid choice) and model file name.
    std::function<int()> verticalMode;
    std::function<QString()> verticalModelName;
    // The job's Helmert step on (latitude, longitude, height); direction 0
    // from WGS84, 1 back. Empty: no step.
    std::function<void(double&, double&, double&, int)> applyHelmert;
    // The working profile's use of the correction transformation. Empty: none.
    std::function<RtcmTransformationUse()> rtcmUse;
    // The current driver's received transformation while its correction
    // link runs; null otherwise. Empty: none.
    std::function<RtcmTransformationSource*()> rtcmSource;
    // Shows the coordinate-system selection for a job without a usable
    // system (message, recent systems are the host's, key, vertical mode and
    // model). Empty: nothing is shown.
    std::function<void(const QString&, const QString&, int, const QString&)> selectCoordSys;
    // A message box; empty: the program's prompt.
    std::function<void(const QString& title, const QString& message)> showMessage;
};
PositionServices& positionServices();

// Position conversion service: WGS84 positions to the job's coordinate
// system and back, between any two systems, geocentric and topocentric
// helpers, and the choice lists of the coordinate-system dialogs.
// Results of the locked conversions: 1 success; 2 converted but outside the
// system's useful range; 4 failure, or the conversion lock was not obtained
// within 200 ms. Latitude (northing) comes before longitude (easting);
// degrees and metres, grid values in the system's units.
class CGPSPosition
{
public:
    CGPSPosition();
    CGPSPosition(const CGPSPosition&) = delete;
    CGPSPosition& operator=(const CGPSPosition&) = delete;
    virtual ~CGPSPosition();

    // Set-up. These take the conversion lock (waiting for it) while they
    // change the job system, so no conversion sees half a change.
    int OpenDictionaries(const QString& title);
    int LoadJobSystem(int report, int offerLocalization);
    int SetJobSystem(const QString& key, int geoidChoice, const QString& geoidFile, QString& message);
    static QString GetWgs84SystemKey(const QString& jobKey);
    void LoadGeoidModels(const QString& firstFile, const QString& secondFile);
    void FreeGeoidModels();
    QString GetErrorMessage() const;

    QString GetJobSystemKey() const;
    int GetGeoidChoice() const;
    QString GetGeoidFileName() const;

    int WgsToGrid(double latitude, double longitude, double height, double* northing, double* easting,
                  double* elevation);
    int GridToWgs(double northing, double easting, double elevation, double* latitude, double* longitude,
                  double* height);
    int ConvertBetweenSystems(const QString& firstKey, double* firstNorthing, double* firstEasting,
                              double* firstHeight, const QString& secondKey, double* secondNorthing,
                              double* secondEasting, double* secondHeight, int direction);
    int GetConvergence(const QString& key, double northing, double easting, double* convergence);
    int GetGridScale(const QString& key, double northing, double easting, double* scale);
    double GetConvergenceAt(double latitude, double longitude);
    double GetInverseScaleAt(double latitude, double longitude);

    // Choice lists; none of these takes the conversion lock.
    static void FillGroupCombo(CComboEx* combo, const QString& selectedDescription, int excludeGeographic);
    static void GetGroupDescription(int groupIndex, QString& description);
    static int GetSystemGroup(const QString& key, QString* group, int wantName);
    static void GetSystemByGroupIndex(int groupIndex, int systemIndex, QString& key);
    static void FillSystemCombo(CComboEx* combo, int groupIndex, const QString& selectedKey,
                                const QStringList* excluded);
    static QString GetSystemDescription(const QString& key);
    static int IsLatLongSystem(const QString& key);
    static int FormatGeoidChoice(int choice, const QString& fileName, const QString& systemKey, int withPrefix,
                                 QString& text);
    // 1 when the text was understood (a known prefix, or a choice or file
    // name found in it), 0 when it was left at the defaults unread.
    static int ParseGeoidChoice(const QString& text, int* choice, QString& fileName);
    static void FillGeoidChoices(CComboEx* combo, int currentChoice, const QString& currentText,
                                 const QString& systemKey, int withoutSystemModel);
    // The program folder's Mapping/ folder, ending in a separator.
    static QString MappingFolder();

    int LlhToXyz(double latitude, double longitude, double height, double* x, double* y, double* z);
    int XyzToLlh(double x, double y, double z, double* latitude, double* longitude, double* height);

    double GetElevationScale(double latitude, double longitude, double height);
    static double Length2D(double a, double b);
    int GetLocalOffset(double originLatitude, double originLongitude, double latitude, double longitude,
                       double height, double* east, double* north, double* up);
    int GetPositionFromOffset(double originLatitude, double originLongitude, double east, double north, double up,
                              double* latitude, double* longitude, double* height);

    static void MakeRotationMatrix(double angle, char axis, Matrix3& out);
    static void MultiplyMatrix3(const Matrix3& a, const Matrix3& b, Matrix3& out);
    static void MultiplyMatrixColumn(const Matrix3& m, const Matrix3& v, Matrix3& out);

    // The same conversions without the service's lock; they touch no member,
    // so records may call them from any thread.
    static int GeodeticToGeocentric(double latitude, double longitude, double height, double* x, double* y, double* z);
    static int GeocentricToGeodetic(double x, double y, double z, double* latitude, double* longitude, double* height);
    static int LocalOffset(double originLatitude, double originLongitude, double latitude, double longitude,
                           double height, double* east, double* north, double* up);
    static int PositionFromOffset(double originLatitude, double originLongitude, double east, double north, double up,
                                  double* latitude, double* longitude, double* height);

    // The conversion lock ("ConvertMutex"): re-entrant for its owner.
    RecursiveTimedMutex& ConvertMutex() { return m_ConvertMutex; }

private:
    void SetError(const QString& text);
    bool RangeCheckApplies() const;
    bool OutsideRange(double easting, double northing) const;
    static QString LibraryMessage();

    RecursiveTimedMutex m_ConvertMutex;
    mutable std::mutex m_ErrorLock;
    QString m_ErrorText;

    QString m_JobKey;
    QString m_GeographicKey;
    QByteArray m_JobKeyNarrow, m_GeographicKeyNarrow;
    CsCsprm* m_JobParameters = nullptr;
    bool m_JobIsUds = false;
    int m_GeoidChoice = 0;
    QString m_GeoidFile;
    CsGeoidHeight* m_GeoidModel = nullptr;
    CsGeoidHeight* m_FirstPairModel = nullptr;
    CsGeoidHeight* m_SecondPairModel = nullptr;
};
