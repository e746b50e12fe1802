#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"

class AlignmentQV;
class CAlignStakeRefLogic;
class CTDSRaw;
class CrossSectSurf;
class CBtn;
class CComboEx;
class CStatic;
class CStaticEx;
class G2Data;

// What a stakeout goes to.
namespace StakeTarget {
constexpr int Point = 1, Alignment = 3, Surface = 5, Elevation = 6;
}
// Which frame entry opened the stakeout; its end leaves through the same one.
namespace StakeLauncher {
constexpr int TargetBar = 1, PointBar = 2, AlignmentBar = 3, Free = 5, Elevation = 6;
}

// The staking navigation bar at the bottom of the main window: one stakeout
// at a time, its target, the live position of the instrument and what is
// still to go. All members but the GNSS snapshot belong to the UI thread.
class CStakeBar : public CXGToolbar, public IStakeShotBar
{
public:
    enum : UINT {
        IdTitle = 2932, IdDisplayLabel = 2991, IdDisplayCombo = 2759,
        IdStore = 1943, IdExit = 2691, IdSettings = 2798, IdSection = 1215, IdZoom = 2797, IdInfo = 1363,
        IdNextPoint = 1739, IdObsBar = 2761, IdMethod = 2760, IdSecondCommand = 52,
    };
    static constexpr UINT StartTimer = 4;
    static constexpr UINT StartDelayMs = 500;
    // Display modes: the item data of the display list.
    static constexpr int DisplayAngles = 1, DisplayDeltas = 2, DisplayNorthEast = 4, DisplayStation = 8,
                         DisplayStationDelta = 16, DisplayHeight = 32;

    explicit CStakeBar(DockEdge edge);
    ~CStakeBar() override;

    static CStakeBar* Instance() { return s_instance; }

    BOOL CreateBar(CWnd* frame) override;
    BOOL DestroyWindow() override;
    int Thickness() const override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT id) override;

    // The five entries of a stakeout and their common start.
    int StakePoint(const Pnt* target);
    int StakePointOnLine(AlignmentQV* line, const Pnt* target, int fromStakeLine, double station, double offset,
                         CAlignStakeRefLogic* refLineLogic);
    void StakeAlignment(AlignmentQV* alignment, int hingeIndex, int fromStakeLine, int byStationOffset);
    void StakeElevation(double elevation);
    void StakeSurface();
    void SetTargetPnt(const Pnt* target);
    // Automatic layout's target: the point and its caption, nothing turned.
    void SetAutoLayoutTarget(const Pnt& target);
    void BeginStaking(CAlignStakeRefLogic* refLineLogic);
    // The reference-line logic of the current stakeout, or null.
    CAlignStakeRefLogic* GetRefLineLogic() const { return m_refLineLogic; }
    // The reference-line note of a stored staked point, when staking along one.
    void WriteRefLineNote(CTDSRaw* raw, const Pnt& stored);

    void UpdateTitle();
    // Lays the controls out now (the paint does it when the layout is dirty).
    void LayOut();

    // Live data.
    void SetShot(Shot shot) override;
    void OnGnssPosition(const G2Data& record); // reader thread
    LRESULT OnStakeToolbarUpdate();
    int GetCurrentPosFromShot(Pnt* point) const;
    int GetTargetShot(Shot* shot) const;
    double GetDeltaZ(const Pnt& position);
    int GetHingePnt(int index, Pnt* point) const;
    // The hinge of slope staking, handed over by the alignment staking.
    void SetHingePoint(const Pnt& hinge) { m_hingePnt = hinge; }
    const Pnt& HingePoint() const { return m_hingePnt; }

    // Update handlers' answers, for the command-state pass.
    bool ZoomEnabled() const;
    bool InfoEnabled() const;
    bool ObsBarEnabled() const;
    int SetNavigationMethod(int method);
    static int MethodImage(int method);

    // Read by later stakeout work and the tests.
    const Pnt& TargetPnt() const { return m_targetPnt; }
    const Pnt& CurrentPnt() const { return m_currentPnt; }
    int TargetKind() const { return m_targetKind; }
    int Launcher() const { return m_launcher; }
    int Method() const { return m_method; }
    int PrevMethod() const { return m_prevMethod; }
    int DisplayMode() const { return m_displayMode; }
    int IsActive() const { return m_active.load(); }
    int ByStationOffset() const { return m_byStationOffset; }
    int FromStakeLine() const { return m_fromStakeLine; }
    // The stake line dialog's cancel: its line is no longer staked and its
    // sketch is emptied.
    void ForgetStakeLine();
    int HingeIndex() const { return m_hingeIndex; }
    int PointStakeout() const { return m_pointStakeout; }
    int SlopeStaking() const { return m_slopeStaking; }
    const QString& Title() const { return m_title; }
    const QString& TargetText() const { return m_targetText; }
    const QString& TargetName() const { return m_targetName; }
    AlignmentQV* GetAlignment() const { return m_alignment; }
    const Shot& LastShot() const { return m_shot; }
    double TargetStation() const { return m_targetStation; }
    double TargetOffset() const { return m_targetOffset; }
    bool LayoutDirty() const { return m_layoutDirty; }
    int PostedPositions() const { return m_posted.load(); }
    // The controls, for the frame's command pass and the tests.
    CComboEx* DisplayCombo() const { return m_displayCombo.get(); }
    CStaticEx* TitleStatic() const { return m_titleStatic.get(); }
    CStatic* DisplayLabel() const { return m_displayLabel.get(); }
    CBtn* Button(UINT id) const;
    // Buttons in layout order with whether each is shown.
    std::vector<std::pair<UINT, bool>> ButtonVisibility() const;
    bool ListRowShown() const;

    // Fields that later stakeout work sets; kept here in one place.
    int m_offsetStake = 0;
    int m_followUp = 0;
    int m_noReturn = 0;
    int m_valuesOk = 0;
    int m_withinTolerance = 0;
    int m_displayMask = 0;
    int m_methodSet = 0;
    int m_slopeNeedsActivate = 1;
    double m_viewRotation = 999.0;
    int m_crossingCount = -1;
    Pnt m_crossing1, m_crossing2;
    double m_crossingDist1 = 0.0, m_crossingDist2 = 0.0;
    double m_horzDist = NOVALUE, m_deltaA = NOVALUE, m_deltaB = NOVALUE, m_deltaZ = NOVALUE;
    Pnt m_refPnt, m_refPntLookup, m_alignPnt, m_hingePnt, m_offsetPnt;
    Shot m_targetShot;
    AlignmentQV* m_returnAlignment = nullptr;
    QString m_savedTargetText;
    double m_savedCutSlope = 1.0, m_savedFillSlope = 1.0;
    void* m_sectionSegment = nullptr;
    CAlignStakeRefLogic* m_refLineLogic = nullptr;

    // --- Storing staked points, the staked-point report and the bar's
    // commands (kept together; StakeBarStore.cpp, StakeResults.cpp,
    // StakeBarCommands.cpp). ---
    void OnStore();
    // Also the instrument bar's store command.
    void StoreCurrentPosition();
    void StorePoint(Pnt position);
    void WriteStakeResult(Pnt stored, int write);
    void AfterStore();
    void StoreAutoLocatedPoint();
    // 0 store through the store screen, 1 record the stake only, 2 cancelled.
    int ShowStakeResults(Pnt staked);
    void PrepareStakedPoint(Pnt& point);
    // The report of the last stake result as ShowStakeResults shows it.
    struct StakeReport
    {
        QString title, body;
        double distance = NOVALUE; // horizontal miss; no value for kind 2012
        bool within = false;
    };
    StakeReport BuildStakeReport() const;
    // Command handlers.
    void OnZoom();
    void OnInfo();
    void OnSettings();
    void OnSettingsChanged(int flag);
    void OnExit();
    void OnObsBar();
    void OnSelectMethod();
    void OnSelectNextPoint();
    static int OnPointPicked(int code, const Pnt* point);
    QString GetStationOffsetText() const;
    QString BuildInfoText() const;
    // The two corners a zoom press shows; false when it shows nothing.
    bool ZoomBox(Pnt* first, Pnt* second) const;
    struct MenuEntry
    {
        int text, id, image;
    };
    // The method menu's items for the current instrument.
    static std::vector<MenuEntry> MethodMenuEntries();
    // Ends asked of the stakeout since the bar was made, and the last flag.
    int EndRequests() const { return m_endRequests; }
    int LastEndFlag() const { return m_lastEndFlag; }
    static bool StoreRunning() { return s_storing; }

private:
    void RequestEndStaking(int flag);
    // Re-stores the target's job point as staked (role 3); false without one.
    bool MarkTargetStaked();
    int RunNextPointSearch(int id);
    int m_endRequests = 0;
    int m_lastEndFlag = -1;
    static bool s_storing, s_zooming, s_inSettings;
    friend class StakeBarTestAccess;
    // --- end of the storing, report and command block ---

public:
    // ---- The staking computation and its observation-bar rows
    // (StakeBarCompute.cpp, StakeRows.cpp).
    // A tracked position of the total station, from the map view.
    void ShowTrackedPosition(double n, double e, double z, double speed, double heading);
    // The catch point of the slope for a position (slope staking); 1 when
    // the tools library gave one.
    int ComputeCatchPoint(const Pnt& position, Pnt* catchPoint);
    // One observation-bar row of a display mode; 0 only when wall or pipe
    // layout cannot relate the position to its target. Sets m_valuesOk.
    int FormatStakeRow(int mode, QString labels[3], QString values[3], COLORREF colours[3]);
    void OnDisplayModeChange();
    // Rows the last UpdateObservationRows sent, with their indexes.
    int RowsSent() const { return m_rowsSent; }
    const QString& ViewLabel() const { return m_viewLabel; }
    double TurnAngle() const { return m_turnAngle; }
    double RelativeHeading() const { return m_relativeHeading; }
    // At most this many rows reach the observation bar (its rows 7-10).
    static constexpr int MaxStakeRows = 4;

private:
    void SearchCrossings(const Pnt& position);
    void RotateView(double azimuth);
    void ComputeDeltas(const Pnt& position, int refMode, const Pnt& line1, const Pnt& line2);
    void FormatLayoutRow(QString labels[3], QString values[3], COLORREF colours[3], int* result);
    QString m_viewLabel;
    double m_turnAngle = NOVALUE;
    double m_relativeHeading = NOVALUE;
    int m_rowsSent = 0;

public:
    // ---- stake drawings, map graphics and the end of a stakeout
    // (StakeBarGraphics.cpp)
    // Rebuilds the "staking" sketch; the map's full redraw calls it while live.
    void RefreshStakeGraphics() { DrawStakeGraphics(0); }
    void ClearStakeGraphics();
    void EndStaking(int toMenu);
    void OnSectionButton();
    void DrawSectionView();
    int DrawStakeLine(long segment, const Pnt* p1, const Pnt* p2, int colour, const QString& pattern, int weight,
                      int arrow);
    // The cross-section surface the section view shows, of m_alignment: the
    // alignment's current section as its staking left it.
    CrossSectSurf* m_sectionSurface = nullptr;
    // The program-wide tolerance state of the enter and leave sounds: -1 none
    // yet, 0 inside, 1 outside.
    static int ToleranceState();
    static void ResetToleranceState();
    // Where the bar's application sounds go (tests listen here); empty:
    // the application plays them.
    static void SetSoundSink(std::function<void(int)> sink);
    bool IsEnding() const;

private:
    void SetUpControls();
    void RefreshControls();
    void FillDisplayList();
    // Ends the hold on the map's redraws that the stakeout's start took.
    void ReleaseRedraws();
    void TransferTitle();
    void ChooseStartMethod();
    // The common part of the elevation and surface entries.
    void StakeHeight(int kind, int launcher, const QString& text);
    // The live stakeout: the turn to the target, each tracked position, the
    // observation bar's rows and the map's sketch of the point or alignment
    // staked; Unlisten ends the receiver's position feed.
    int TurnToTarget();
    void UpdatePosition(double n, double e, double z, double speed, double heading);
    void UpdateObservationRows();
    void DrawStakeGraphics(int mode);
    void DrawStakeAlignment();
    void Unlisten();

    std::unique_ptr<CStaticEx> m_titleStatic;
    std::unique_ptr<CStatic> m_displayLabel;
    std::unique_ptr<CComboEx> m_displayCombo;
    std::unique_ptr<CBtn> m_btnStore, m_btnExit, m_btnSettings, m_btnSection, m_btnZoom, m_btnInfo, m_btnNextPoint,
        m_btnObsBar, m_btnMethod;

    QString m_title;
    int m_fromStakeLine = 0;
    Pnt m_targetPnt;
    Pnt m_currentPnt;
    // The last shot with a distance measured while the bar was starting.
    Pnt m_heldPnt;
    double m_designElev = NOVALUE;
    AlignmentQV* m_alignment = nullptr;
    int m_slopeStaking = 0;
    QString m_targetText;
    Shot m_shot;
    std::atomic<int> m_active{0};
    double m_targetStation = 0.0;
    double m_targetOffset = 0.0;
    int m_byStationOffset = 0;
    UINT m_timerId = 0;
    // Set while the starting stakeout holds the map's redraws.
    bool m_redrawsHeld = false;
    int m_targetKind = 0;
    int m_launcher = 0;
    int m_method = 0;
    int m_prevMethod = 2;
    int m_displayMode = DisplayDeltas;
    int m_pointStakeout = 0;
    int m_hingeIndex = -1;
    QString m_targetName;
    bool m_layoutDirty = true;
    bool m_shownFlag = false;
    int m_defaultHeight = 0;
    bool m_listening = false;

    // The GNSS snapshot, shared with the receiver thread under its own lock.
    mutable std::mutex m_gnssLock;
    double m_gnssN = NOVALUE, m_gnssE = NOVALUE, m_gnssZ = NOVALUE, m_gnssSpeed = NOVALUE, m_gnssHeading = NOVALUE;
    int m_gnssForce = 0;
    std::atomic<int> m_posted{0};
    std::atomic<HWND> m_hwnd{HWND_NULL};

    static CStakeBar* s_instance;
    static double s_lastN, s_lastE, s_lastZ;
    bool m_controlsMade = false;
};

struct G2MeasureHost;
// The GNSS measure dialog's four stake members, on the stake bar.
void InstallStakeMeasureHooks(G2MeasureHost& host);

// The cross-section view's limits: offsets across, elevations up. Unset
// extents of the surface are the kit's no-values (see the code).
struct StakeSectionLimits
{
    double lowerOffset = 0, upperOffset = 0, lowerElev = 0, upperElev = 0;
};
StakeSectionLimits StakeSectionLimitsFromExtents(double lowerOffset, double upperOffset, double lowerElev,
                                                 double upperElev);
// Grown to a position (offset, elevation) beside a hinge: a position farther
// out than the hinge starts the view at the hinge on the far side.
void StakeSectionIncludePosition(StakeSectionLimits& limits, double offset, double elev, double hingeOffset);

// Registers the bar for the frame's staking slot and its host services.
void InstallStakeBar();
void RemoveStakeBar();
