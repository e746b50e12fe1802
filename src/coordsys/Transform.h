#pragma once
// The job's local transformation (site calibration), owned by the
// application for the whole run: ground/grid scale factors, a similarity
// solved from control-point pairs, or a seven-parameter Helmert on WGS84.
// X is easting, Y northing, Z elevation; stored lengths are metres.

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

#include "coordsys/TransControl.h"
#include "coordsys/TransHelmert.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransSimilarity.h"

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
    // Whether ApplyHelmert changes positions now: many-position conversions
    // need each position's own call only then.
    bool HelmertInForce() const;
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
    // factors 1); -1 the position has no grid position (nothing changed); -2
    // set but the settings file refused it (told already).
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
    // A replay saves after each transformation record: a refusal is told
    // once, until a save goes through again.
    bool m_replaySaveRefused = false;
    // A replayed record's values stand as recorded: no solve, saved at once.
    void KeepReplayed();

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
