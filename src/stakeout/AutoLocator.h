#pragma once

#include <QFile>
#include <QString>
#include <list>
#include <memory>

#include "tools/Pnt.h"
#include "tools/Shot.h"

struct SegmentPnt;

class CAutoLocPipeData;
class CAutoLocPipeDlg;
class CAutoLocPointDlg;
class CAutoLocWallDlg;
class CAutoLocator;
class COrientate;
class CProgressWnd;
class CTH_Data;
class T2;

// One automatic-layout shot: the observation, the point computed from it and
// its relation to the pipe line (pipe and wall modes only).
class CAutoLocShot
{
public:
    Shot observation;
    Pnt point;
    int Short = 0;
    double Sta = 0.0;
    double Offset = 0.0;

    // Grid azimuth of the line of sight under the orientation; 0 without one.
    double GetAzimuth(const COrientate* orientation) const;
    // Short, Sta and Offset against the pipe line, Sta from the crossing of
    // the engine's first list shot.
    void ComputePipeValues(const CAutoLocator& engine, const CAutoLocPipeData& pipe);
};

// The target list as laser layout switches it: the current foresight (kind 1)
// and backsight (kind 2) indexes.
class CAutoLocTargets
{
public:
    virtual ~CAutoLocTargets() = default;
    virtual int GetCurrentIndex(int kind) = 0;
    virtual void SetCurrentIndex(int kind, int index) = 0;
    // The first target of the type in the family becomes current for the
    // kind with the height (metres); 0 when the family has none.
    virtual int SelectTargetOfType(int kind, int type, int family, double heightMetres) = 0;
};

// The automatic layout engine: it turns a motorised total station with a
// laser pointer to a computed aim, measures where the laser dot lands and
// aims again until the dot lies within the staking tolerance of the design
// point. One for the program's run, made on first use. Lengths are in the
// job's unit, angles in degrees.
class CAutoLocator
{
public:
    // Result codes of a measuring step.
    enum Code { WithinTolerance = 0, Cancelled = 1, NoCloserAim = 2, InstrumentFailed = 3 };
    // Iterations that get no closer end with NoCloserAim after this many
    // shots, so the user is asked instead of the instrument running on.
    static constexpr int MaxShots = 20;

    CAutoLocator();
    virtual ~CAutoLocator();
    CAutoLocator(const CAutoLocator&) = delete;
    CAutoLocator& operator=(const CAutoLocator&) = delete;

    // ---- set-up ---------------------------------------------------------------
    void Setup(CTH_Data* heights, COrientate* orientation, double instrumentHeight);
    // 0 for wall and pipe modes and without an instrument that can locate.
    int ShowPointDialog(int mode, const Pnt* designPoint);
    // The wall and pipe dialogs for a design point, or for a figure segment
    // the request started from; 0 without an instrument that can locate.
    int ShowWallDialog(const Pnt* designPoint);
    int ShowWallDialog(const SegmentPnt* segment);
    int ShowPipeDialog(const Pnt* designPoint);
    int ShowPipeDialog(const SegmentPnt* segment);
    // Made on first use, kept until Reset.
    CAutoLocPointDlg* GetPointDlg();
    CAutoLocWallDlg* GetWallDlg();
    CAutoLocPipeDlg* GetPipeDlg();
    CAutoLocPipeData* GetPipeData();
    CTH_Data* GetTHData() const { return m_heights; }
    COrientate* GetOrientation() const { return m_orientation; }
    double GetInstrumentHeight() const { return m_instrumentHeight; }

    // ---- runs -----------------------------------------------------------------
    // Floor (2) or ceiling (3); 1 leaves staking active, 0 ends it.
    virtual int RunPointLayout(int cancel, int mode, int skipAim, const Pnt* designPoint);
    int MeasurePoint(int mode, Pnt* designPoint, Shot* observationOut, CProgressWnd* progress);
    int IteratePoint(Pnt* designPoint, Pnt* measured, Shot* observation, int mode, CProgressWnd* progress);
    int CheckTolerances(const Pnt& design, const Pnt& measured, int mode, Pnt* nextAim, int* stop);
    int DetermineNextPoint(const Pnt& design, int mode, Pnt* nextAim);
    int LastShotsCoincide() const;
    double GetAngleTolerance() const;

    // Pipe through a wall (mode 5); 0 when cancelled, else 1.
    virtual int RunPipeLayout(int cancel, CAutoLocPipeData* pipe);
    int MeasurePipe(const Pnt* firstAim, CAutoLocPipeData* pipe, Shot* observationOut, CProgressWnd* progress);
    int IteratePipe(CAutoLocPipeData* pipe, Pnt* measured, Shot* observation, CProgressWnd* progress);
    // 1 when the point lies within the tolerance (the staking tolerance
    // without one) of the pipe, horizontally and vertically.
    int CheckTolerances_Pipe(const CAutoLocPipeData& pipe, const Pnt& point, const double* tolerance);
    // 0 when no aim is acceptable.
    int DetermineNextPoint_Pipe(const CAutoLocPipeData& pipe, Pnt* nextAim);
    // The list shots that bracket the pipe crossing so far (null: open).
    int DeterminePipeShotLimits(const CAutoLocShot** lower, const CAutoLocShot** upper);
    int IsPointOnLineWithinLimits(const CAutoLocPipeData& pipe, const Pnt& point);
    int GetStationOnPipe(const CAutoLocPipeData& pipe, const Pnt& point, double* station) const;
    int AdjustNextToTryIfWithinTol(const CAutoLocPipeData& pipe, const Pnt& previousCrossing, Pnt* next);
    int FindPointsOnLine(const CAutoLocShot& a, const CAutoLocShot& b, const CAutoLocShot& c, Pnt* point,
                         double* azimuth);
    static int OffsetsEqual(const CAutoLocShot& a, const CAutoLocShot& b, const CAutoLocShot& c);

    // Point on a wall (mode 4); 0 when cancelled, without a design point or
    // when the wall could not be measured, else 1.
    virtual int RunWallLayout(int cancel, CAutoLocPipeData* pipe, const Pnt* designPoint);
    // Wall measurement results.
    enum WallResult { WallFailed = 0, WallMeasured = 1, WallSpotOnTarget = 2 };
    int MeasureWall(Pnt* p1, Pnt* p2, const Pnt& designPoint, Shot* observation, CProgressWnd* progress);
    int CheckTolerances_Wall(const Pnt& designPoint, const Pnt& measured);

    // ---- primitives -----------------------------------------------------------
    int TakeSingleShot(Shot* observation, Pnt* point, int* error, CAutoLocPipeData* pipe, int first, int trace);
    int TurnToShot(const Shot& shot, CProgressWnd* progress);
    int RotateToPoint(int mode, const Pnt& point, const double* largestZenith, CProgressWnd* progress);
    int TakeShotAt(const Shot& shot, Pnt* point, Shot* observation, int trace, CProgressWnd* progress);
    // The shot under which the instrument sees the point; 0 without set-up.
    int ComputeShotTo(const Pnt& point, Shot* out) const;
    double GetTargetHeight() const;
    void ClearShots();
    int IsShotShort(const Pnt& design, const Pnt& measured) const;
    int ShotCount() const { return int(m_shots.size()); }
    // The occupied station's point; empty without an orientation.
    Pnt StationPoint() const { return stationPoint(); }
    const CAutoLocShot* ShotAt(int i) const;
    const CAutoLocShot* GetReferenceShot() const { return m_reference.get(); }

    // ---- results --------------------------------------------------------------
    // The last list shot, else the reference shot; 0 with none. Either output
    // may be null.
    int GetResult(Pnt* point, Shot* observation) const;
    int GetWallShotPoints(Pnt* p1, Pnt* p2) const;
    QString GetPipeDescription() const { return m_descriptions[0]; }
    void SetPipeDescription(const QString& t) { m_descriptions[0] = t; }
    QString GetWallDescription() const { return m_descriptions[1]; }
    void SetWallDescription(const QString& t) { m_descriptions[1] = t; }
    QString GetFloorDescription() const { return m_descriptions[2]; }
    void SetFloorDescription(const QString& t) { m_descriptions[2] = t; }
    QString GetCeilingDescription() const { return m_descriptions[3]; }
    void SetCeilingDescription(const QString& t) { m_descriptions[3] = t; }
    // The description for a point-stake mode (2-5); empty for others.
    QString GetDescriptionFor(int mode) const;
    void SetDescriptionFor(int mode, const QString& text);

    // ---- lifecycle ------------------------------------------------------------
    void Reset();
    void SetLayoutTargets(int on, CAutoLocTargets* targets);

    // ---- trace ----------------------------------------------------------------
    int OpenTrace();
    int WriteTraceHeader(int mode);
    int CloseTrace();
    int TraceShot(int number, const CAutoLocShot& shot);
    int TraceWall(const Pnt& p1, const Pnt& p2, const Pnt& layoutPoint);
    int TracePipe(const CAutoLocPipeData& pipe);
    int TraceNextShot(const Pnt& from, const Pnt& to);
    int WriteTraceLine(const QString& text);
    bool IsTracing() const { return m_trace != nullptr; }
    QString GetTracePath() const { return m_tracePath; }

    // The driver the engine works through (the program's by default).
    void SetDriver(T2* driver) { m_driver = driver; }
    T2* Driver() const;
    CProgressWnd* GetProgressWnd();

protected:
    // A shot joins the list as a measurement adds it.
    void addShot(const CAutoLocShot& shot) { m_shots.push_back(std::make_unique<CAutoLocShot>(shot)); }

private:
    int automaticIteration(int mode) const;
    int pointStakeMode() const;
    void beginRun(const Pnt* target, bool setTarget);
    void endRun(int result, int lastCode, const Shot& observation);
    // After a turn: the user's cancel, else one shot (a code of a step).
    int shotAfterTurn(Shot* observation, Pnt* point, int trace, CProgressWnd* progress);
    Pnt instrumentPosition() const;
    Pnt stationPoint() const;
    double tolerance() const;
    void playSound(int type) const;
    void showMeasureError(const Shot* observation, int error) const;
    // The progress window's title and text for a measuring step.
    static void showMeasuringProgress(int iterate, CProgressWnd* progress);
    // Layout heights and a clean record and list before a wall or pipe dialog.
    int prepareLineDialog();
    // The retry question after code 2; 1 to measure again.
    int askRetry(int messageText, CProgressWnd* progress);

    std::unique_ptr<QFile> m_trace;
    QString m_tracePath;
    int m_nextShot = 1;
    int m_nextReference = 9001;
    std::unique_ptr<CProgressWnd> m_progress;
    CTH_Data* m_heights = nullptr;
    COrientate* m_orientation = nullptr;
    double m_instrumentHeight = 0.0;
    std::list<std::unique_ptr<CAutoLocShot>> m_shots;
    std::unique_ptr<CAutoLocShot> m_reference;
    std::unique_ptr<CAutoLocShot> m_wall1, m_wall2;
    std::unique_ptr<CAutoLocPipeData> m_pipe;
    std::unique_ptr<CAutoLocPointDlg> m_pointDlg;
    std::unique_ptr<CAutoLocWallDlg> m_wallDlg;
    std::unique_ptr<CAutoLocPipeDlg> m_pipeDlg;
    QString m_descriptions[4];
    int m_savedForesight = -1;
    int m_savedBacksight = -1;
    T2* m_driver = nullptr;
};
