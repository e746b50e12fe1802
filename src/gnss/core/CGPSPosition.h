#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2Data.h"

#include "platform/win/Sync.h"

// Nine doubles, row by row.
struct Matrix3
{
    double m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// A WGS84 position (degrees, metres) and a grid position (the system's
// units) of the many-position conversions.
struct PositionLlh
{
    double latitude = 0, longitude = 0, height = 0;
};
struct PositionNeh
{
    double northing = 0, easting = 0, elevation = 0;
};
// Positions in a caller's own records: position i's fields at these
// addresses advanced by i * stride bytes.
struct PositionRows
{
    const double *northing = nullptr, *easting = nullptr, *elevation = nullptr;
    std::size_t stride = 0;
};
struct PositionRowsOut
{
    double *northing = nullptr, *easting = nullptr, *elevation = nullptr;
    int* result = nullptr;
    std::size_t stride = 0;
};

class CComboEx;
class CGPSConfig;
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
    // Whether that step changes positions now; empty: it may, so the
    // many-position calls hand each position to it.
    std::function<bool()> helmertInForce;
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

// The epochs averaged into one occupation. The newest ten are kept for the
// adjustment; every accepted epoch also enters running weighted sums about a
// fixed origin, so that longer occupations count each epoch exactly once.
class G2EpochList
{
public:
    static constexpr int kKept = 10;
    void Clear() { *this = G2EpochList(); }
    int Count() const { return m_Count; }
    const std::deque<G2DataPosGeod>& Kept() const { return m_Kept; }

private:
    friend class CGPSPosition;
    std::deque<G2DataPosGeod> m_Kept;
    int m_Count = 0;
    double m_OriginLat = 0, m_OriginLon = 0;
    // Per north, east, up: sum of weights, weighted mean, weighted squares of
    // the residuals (updated in the numerically stable running form).
    double m_Weight[3] = {0, 0, 0};
    double m_Mean[3] = {0, 0, 0};
    double m_Squares[3] = {0, 0, 0};
};

// Position conversion service: WGS84 positions to the job's coordinate
// system and back, between any two systems, geocentric and topocentric
// helpers, and the choice lists of the coordinate-system dialogs.
// The conversions give a Result; the locked ones fail as well when the
// conversion lock was not obtained within 200 ms. Latitude (northing) comes
// before longitude (easting); degrees and metres, grid values in the
// system's units.
class CGPSPosition
{
public:
    // The numbers are those callers and stored results have always had.
    enum Result : int {
        Converted = 1,
        ConvertedOutOfRange = 2, // converted, but outside the system's useful range
        ConversionFailed = 4,
    };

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

    Result WgsToGrid(double latitude, double longitude, double height, double* northing, double* easting,
                     double* elevation);
    Result GridToWgs(double northing, double easting, double elevation, double* latitude, double* longitude,
                     double* height);
    Result ConvertBetweenSystems(const QString& firstKey, double* firstNorthing, double* firstEasting,
                                 double* firstHeight, const QString& secondKey, double* secondNorthing,
                                 double* secondEasting, double* secondHeight, int direction);
    // Many positions at once, each converted as the one-position call above
    // converts it, bit for bit, under one hold of the conversion lock (all
    // fail when it is not obtained within 200 ms). results[i] is position
    // i's Result; out[i] is written where, and as far as, the one-position
    // call writes its outputs (WgsToGrid writes nothing for a position out
    // of range, GridToWgs writes it). errors, when given, gets each position's
    // error text (empty where none); GetErrorMessage then gives the last
    // one's, as after the one-position calls. The spans are of one length;
    // the number converted (in or out of range).
    int WgsToGridMany(std::span<const PositionLlh> in, std::span<PositionNeh> out, std::span<Result> results,
                      std::vector<QString>* errors = nullptr);
    int GridToWgsMany(std::span<const PositionNeh> in, std::span<PositionLlh> out, std::span<Result> results,
                      std::vector<QString>* errors = nullptr);
    // WgsToGridMany on rows of three doubles (latitude, longitude, height
    // in; northing, easting, elevation out, rows not written left as they
    // were), the Results as numbers: for the hooks of layers that do not
    // know this class.
    void WgsToGridRows(int count, const double (*llh)[3], double (*neh)[3], int* results);
    // source holds the positions in the source system (firstKey's when
    // direction is 1, secondKey's otherwise), target gets them in the other.
    int ConvertBetweenSystemsMany(const QString& firstKey, const QString& secondKey, int direction,
                                  std::span<const PositionNeh> source, std::span<PositionNeh> target,
                                  std::span<Result> results, std::vector<QString>* errors = nullptr);
    // ConvertBetweenSystemsMany of count positions read from the caller's
    // records and written back into them (the Result as its number), with
    // no copy of them made: source and target may be the same records.
    int ConvertBetweenSystemsRows(const QString& firstKey, const QString& secondKey, int direction,
                                  std::size_t count, const PositionRows& source, const PositionRowsOut& target,
                                  std::vector<QString>* errors = nullptr);
    Result GetConvergence(const QString& key, double northing, double easting, double* convergence);
    Result GetGridScale(const QString& key, double northing, double easting, double* scale);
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
    // Metres per unit of a system's grid coordinates; 1 when the system is
    // unknown or gives none.
    static double MetresPerUnit(const QString& key);
    static int FormatGeoidChoice(int choice, const QString& fileName, const QString& systemKey, int withPrefix,
                                 QString& text);
    // 1 when the text was understood (a known prefix, or a choice or file
    // name found in it), 0 when it was left at the defaults unread.
    static int ParseGeoidChoice(const QString& text, int* choice, QString& fileName);
    static void FillGeoidChoices(CComboEx* combo, int currentChoice, const QString& currentText,
                                 const QString& systemKey, int withoutSystemModel);
    // The program folder's Mapping/ folder, ending in a separator.
    static QString MappingFolder();

    Result LlhToXyz(double latitude, double longitude, double height, double* x, double* y, double* z);
    Result XyzToLlh(double x, double y, double z, double* latitude, double* longitude, double* height);

    double GetElevationScale(double latitude, double longitude, double height);
    static double Length2D(double a, double b);
    Result GetLocalOffset(double originLatitude, double originLongitude, double latitude, double longitude,
                          double height, double* east, double* north, double* up);
    Result GetPositionFromOffset(double originLatitude, double originLongitude, double east, double north, double up,
                                 double* latitude, double* longitude, double* height);

    static void MakeRotationMatrix(double angle, char axis, Matrix3& out);
    static void MultiplyMatrix3(const Matrix3& a, const Matrix3& b, Matrix3& out);
    static void MultiplyMatrixColumn(const Matrix3& m, const Matrix3& v, Matrix3& out);

    // The same conversions without the service's lock; they touch no member,
    // so records may call them from any thread.
    static Result GeodeticToGeocentric(double latitude, double longitude, double height, double* x, double* y,
                                       double* z);
    static Result GeocentricToGeodetic(double x, double y, double z, double* latitude, double* longitude,
                                       double* height);
    static Result LocalOffset(double originLatitude, double originLongitude, double latitude, double longitude,
                              double height, double* east, double* north, double* up);
    static Result PositionFromOffset(double originLatitude, double originLongitude, double east, double north,
                                     double up, double* latitude, double* longitude, double* height);

    // --- occupation averaging (user-interface thread) ---
    // The manager's profile store: the working profile and model that the
    // occupation checks read. Null: none of those checks apply.
    void SetConfig(CGPSConfig* config) { m_Config = config; }
    // The current driver's raw-data file name while it logs (empty: none).
    void SetRawLogFileSource(std::function<QString()> source) { m_RawLogFile = std::move(source); }
    void StartOccupation(const structToleranceG2& tolerance);
    // 1 when the occupation is complete, 4 otherwise.
    int ProcessOccupationEpoch(const G2Data* epoch, G2DataStatistics* copyOut, int startRequested,
                               int compensatedMode);
    int AddWeightedEpoch(const G2Data* epoch, G2EpochList& list, G2DataPosGeod& mean);
    static double UpdateRunningMean(double mean, int count, double value);
    const G2DataStatistics& GetOccupationStatistics() const { return m_Statistics; }
    const G2EpochList& GetRealTimeEpochs() const { return m_RealTimeList; }

    // --- automatic recording: criteria set on the user-interface thread,
    // checked on the publishing driver's thread ---
    void SetAutoRecordCriteria(int lowestSolution, int fewestSatellites, double largestPdop,
                               double largestHorizontal, double largestVertical, int mode, double seconds,
                               double metres);
    // 1 record, 4 not; the epoch's grid position goes to the three outputs
    // (all required) before the interval test.
    int CheckAutoRecord(const G2Data* epoch, double* northing, double* easting, double* elevation);

    // Milliseconds of a monotonic clock that does not wrap; tests set their
    // own (empty: the steady clock).
    void SetClock(std::function<std::uint64_t()> clock) { m_Clock = std::move(clock); }
    std::uint64_t NowMs() const;

    // The conversion lock ("ConvertMutex"): re-entrant for its owner.
    RecursiveTimedMutex& ConvertMutex() { return m_ConvertMutex; }

private:
    void SetError(const QString& text);
    // Sets the error text and, when given, position i's text of a
    // many-position call.
    void ReportFailure(std::size_t i, const QString& text, std::vector<QString>* errors);
    // The body of the two calls above, under the lock: position i read
    // through source, given to target.converted(i, northing, easting,
    // elevation, result) or target.failed(i).
    template <class Target>
    int ConvertBetweenRowsLocked(const QString& firstKey, const QString& secondKey, int direction, std::size_t count,
                                 const PositionRows& source, Target& target, std::vector<QString>* errors);
    bool RangeCheckApplies() const;
    bool OutsideRange(double easting, double northing) const;
    static QString LibraryMessage();

    void RealTimePart(const G2Data& epoch, int compensatedMode);
    void PostProcessingPart(const G2Data& epoch, int startRequested);
    int AdjustKept(G2EpochList& list, G2DataPosGeod& mean);
    int MeanFromSums(const G2EpochList& list, G2DataPosGeod& mean);
    void TakeMeanIntoStatistics(const G2DataPosGeod& mean, int* gridResult);
    void RefuseEpoch(const QString& text);

    CGPSConfig* m_Config = nullptr;
    std::function<std::uint64_t()> m_Clock;
    std::function<QString()> m_RawLogFile;
    structToleranceG2 m_Tolerance;
    G2DataStatistics m_Statistics;
    G2EpochList m_RealTimeList;
    G2EpochList m_PostProcessList;
    bool m_PpStarted = false;
    bool m_PpTaken = false;

    struct AutoRecordCriteria
    {
        int mode = 1;
        double interval = 0;
        double lastNorthing = 0, lastEasting = 0;
        bool hasLastPosition = false;
        std::uint64_t lastTime = 0;
        bool hasLastTime = false;
        int lowestSolution = 0;
        int fewestSatellites = 0;
        double largestPdop = 0;
        double largestHorizontal = 0;
        double largestVertical = 0;
        int referenceId = -1;
    };
    std::mutex m_AutoRecordLock;
    AutoRecordCriteria m_AutoRecord;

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
