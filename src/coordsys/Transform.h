#pragma once
// The job's local transformation (site calibration), owned by the
// application for the whole run: ground/grid scale factors, a similarity
// solved from control-point pairs, or a seven-parameter Helmert on WGS84.
// X is easting, Y northing, Z elevation; stored lengths are metres.

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Elevation value meaning "no elevation".
inline constexpr double kTransformNoValue = -99999999.0;

class CTDSRaw;
class CTransform;

// What the transformation needs of the rest of the program; the application
// fills it at start-up. An empty member gives the fall-back noted beside it.
struct TransformServices
{
    // WGS84 position to the job grid (northing, easting, elevation in metres);
    // the conversion service's result (1, 2 success; 4 failure or busy).
    // Empty: 4.
    std::function<int(double lat, double lon, double h, double* n, double* e, double* z)> wgsToGrid;
    // The job system's point scale factor at a WGS84 position; empty: 1.
    std::function<double(double lat, double lon)> pointScale;
    // Job distance unit <-> metres; empty: the job works in metres.
    std::function<double(double)> jobToMetres;
    std::function<double(double)> metresToJob;
    // Yes/no question by language-module text numbers (title, text), focus
    // on yes; true for yes. Empty: yes.
    std::function<bool(int titleId, int textId)> askYesNo;
    // The project's own settings file (project path with ".loc"); empty or
    // an empty answer: there is no project file to read or write.
    std::function<QString()> projectSettingsPath;
    // The job's raw file the transformation records go to; empty or null:
    // nothing is written.
    std::function<CTDSRaw*()> rawFile;
    // The job's geoid choice as stored, with its type prefix; empty: none.
    std::function<QString()> geoidChoice;
    // Job grid (northing, easting, elevation in metres) back to WGS84; the
    // conversion service's result (1, 2 success; 4 failure or busy).
    // Empty: 4.
    std::function<int(double n, double e, double z, double* lat, double* lon, double* h)> gridToWgs;
    // The job system's grid convergence in degrees at a WGS84 position; empty
    // or not finite: no rotation is known.
    std::function<double(double lat, double lon)> convergence;
    // A job point by its exact name: ID, description and coordinates in the
    // job's unit. Empty or false: no such point.
    std::function<bool(const QString& name, QString* desc, double* north, double* east, double* elev)> jobPoint;
    // A message box by language-module title number with a text; empty:
    // nothing is shown.
    std::function<void(int titleId, const QString& text)> tell;
};
TransformServices& transformServices();

class CCtrlPnt
{
public:
    virtual ~CCtrlPnt() = default;
    void Reset();
    void Copy(const CCtrlPnt* source);
    // One value of a foreign pair record. True for a recognised name; *ok
    // is false when a recognised number cannot be read.
    bool ParseLocValue(const QString& name, const QString& value, bool* ok = nullptr);

    int SourceKind = 0;   // 0 geodetic (X lon, Y lat, Z ellipsoid height), 1 grid metres
    QString SourceId, SourceDesc;
    double SourceX = 0, SourceY = 0, SourceZ = 0;
    QString DestId, DestDesc;
    double DestX = 0, DestY = 0, DestZ = 0;
    int UseHorizontal = 1, UseVertical = 1;
};

class CTransControl
{
public:
    CTransControl() = default;
    CTransControl(const CTransControl&) = delete;
    CTransControl& operator=(const CTransControl&) = delete;
    virtual ~CTransControl();

    void Add(CCtrlPnt* pair, int kind);
    void Remove(CCtrlPnt* pair);
    void RemoveAll();
    void Copy(const CTransControl* source);

    int GetCount() const { return static_cast<int>(m_Pairs.size()); }
    CCtrlPnt* GetAt(int i) const { return m_Pairs.at(static_cast<size_t>(i)); }

private:
    std::vector<CCtrlPnt*> m_Pairs;
};

class CTransScale
{
public:
    virtual ~CTransScale() = default;
    void Copy(const CTransScale* source);
    // 0 on success; -1 when the position gives no usable factors, which are
    // then kept as they were.
    int ComputeFactors();
    int Apply(double& x, double& y) const;

    int Method = 0;   // 0 typed in, 1 at a job point, 2 at a measured position
    double ScaleGrid = 1, ScaleElev = 1;
    double Latitude = 0, Longitude = 0, Height = 0;
};

class CTransSimilarity
{
public:
    virtual ~CTransSimilarity() = default;
    void Reset(int mode);
    void ClearParameters();
    void Copy(const CTransSimilarity* source);
    int Apply(double& x, double& y, double& z, const CTransScale* factors) const;
    // 0 solved (or nothing to solve); 1 a position conversion was busy or
    // failed, 2 the pairs give no unique or finite solution. On 1 and 2
    // the previous parameters are kept.
    int Solve(const CTransControl* pairs);

    int Calculate = 1, CalculateScale = 1, OriginAtCentroid = 1, CalculateSlope = 1;
    double OriginX = 0, OriginY = 0;
    double TransX = 0, TransY = 0;
    double Rotation = 0;   // clockwise, degrees
    double Scale = 1;
    double TransZ = 0, SlopeX = 0, SlopeY = 0;
};

class CTransHelmert
{
public:
    virtual ~CTransHelmert() = default;
    void Reset();
    void Copy(const CTransHelmert* source);
    // 0, or 2 when a geocentric conversion failed (position unchanged).
    int Apply(double& latitude, double& longitude, double& height, int inverse) const;

    double Tx = 0, Ty = 0, Tz = 0;   // metres
    double Rx = 0, Ry = 0, Rz = 0;   // degrees, coordinate frame
    double Scale = 0;                // scale difference (1 ppb = 1e-9)
};

class CTransform
{
public:
    CTransform();
    virtual ~CTransform();

    CTransform(const CTransform &) = delete;
    CTransform &operator=(const CTransform &) = delete;

    int IsActive() const { return Method == 2 || Method == 3; }
    // Null records: the object's own. 0, or 3 for an unknown method. With
    // null records this reads the copy published by Publish, so worker
    // threads never see a record half rewritten.
    int TransformPoint(double& x, double& y, double& z, const CTransSimilarity* similarity = nullptr,
                       const CTransScale* factors = nullptr) const;
    int ApplyHelmert(double& latitude, double& longitude, double& height, int inverse) const;
    // Method 1 stands for the current one. 0; Solve's result for 2; 4 for 3;
    // 3 for anything else.
    int Recompute(int method, CTransSimilarity* similarity = nullptr, int unused = 0,
                  const CTransControl* pairs = nullptr);
    void Reset(int ask, int save);

    // The project's settings file; an empty path means the project's own.
    // Save: true when the file was replaced whole (it is never left half
    // written). Load: 1 read, 0 read but a foreign pair record was dropped,
    // -1 missing, unreadable or damaged (nothing changed; error set).
    bool SaveSettings(QString path, QString* error = nullptr);
    int LoadSettings(QString path, QString* error = nullptr);

    // Logs the transformation in the job's raw file: comment lines with the
    // parameters, each pair's residuals and the scale factors, then the HA
    // and VA records. Lengths are written in the job's unit.
    void WriteRawRecord() const;

    // Makes the records' current values the ones that TransformPoint and
    // ApplyHelmert see; call after every change made outside this class.
    void Publish();

    // Feature entry points; the ones with windows live beside the dialogs.
    void ShowControlDlg();
    void CloseControlDlg();
    void ShowControlDlgForMeasure(double latitude, double longitude, double height);
    CTransform* SetMeasureCallback(double latitude, double longitude, double height);
    // pointsGrid: the points database's grid, 0 from the menu.
    void ShowRTSMatchDlg(std::uintptr_t pointsGrid);
    void CloseRTSMatchDlg();
    void AdjustGNSSPoints();
    // 1 imported; 0 cancelled; -1 the file could not be read (nothing
    // changed) or the result could not be saved (both told).
    int ImportLocFile();
    void ShowSettingsDlg();
    // One pair at a known position replaces the transformation. 0 done; 1
    // done but the convergence or the factors were not known (rotation 0,
    // factors 1); -1 the position has no grid position (nothing changed).
    int LocalizeOnePoint(const QString& id, const QString& desc, double east, double north, double elev,
                         double latitude, double longitude, double height, int scaleFlag, int rotationFlag);
    void LocalizeOnMeasuredPosition(const QString& id, const QString& desc, double north, double east, double elev);
    void RunReferencePointCommand();
    // code 2382 with the picked point, else cancelled.
    void OnReferencePointPicked(int code, const QString* id, const QString* desc, double north, double east,
                                double elev);
    // The transformation menu offers "Adjust GNSS Points" only then.
    bool IsPointAdjustmentOffered() const { return Method != 0 && AllowPointAdjustment == 1; }

    // Raw-file replay of HA, VA, CT and RP records; all ignored while the
    // project's settings file was read.
    void SetSimilarityFromRaw(double originNorth, double originEast, double transNorth, double transEast,
                              double rotation, double scale);
    void SetVerticalFromRaw(double shift, double slopeNorth, double slopeEast);
    void SetControlFromLocalPoint(const QString& name, int useMode);
    void SetControlFromGnssPoint(const QString& name, double north, double east, double elev);

    // Set by the dialogs' library so that the dialogs go before the lists.
    static inline void (*ReleaseDialogs)(CTransform&) = nullptr;

    int Method = 0;
    CTransSimilarity Similarity;
    CTransSimilarity RotateTranslateScale;
    CTransHelmert Helmert;
    CTransControl ControlPoints;
    CTransControl RtsControlPoints;
    CTransScale ScaleFactors;
    void* ControlDlg = nullptr;
    void* RtsMatchDlg = nullptr;
    int LoadedFromFile = 0;
    std::uintptr_t RtsReturnToPoints = 0;
    int AllowPointAdjustment = 1;
    double MeasuredPosition[3] = {0, 0, 0};

    // Saves the project's own settings file and tells the user when that
    // fails, under the title of that number (the old file then stays as it
    // was). False on failure.
    bool SaveProjectSettingsTold(int titleId);

private:
    // Set while an import saves on its own, so that one failure is told once.
    bool m_saveToldByCaller = false;

    // Method, the similarity parameters, the Helmert and the two
    // scale factors, as doubles, behind a sequence counter.
    static constexpr int kSnapSize = 1 + 9 + 7 + 2;
    struct Snapshot
    {
        int method = 0;
        CTransSimilarity similarity;
        CTransHelmert helmert;
        CTransScale scale;
    };
    void ReadSnapshot(Snapshot& out) const;

    std::atomic<unsigned> m_Seq{0};
    std::array<std::atomic<double>, kSnapSize> m_Snap{};
};
