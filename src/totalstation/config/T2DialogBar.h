#pragma once

#include <QString>
#include <array>
#include <atomic>

#include "frame/ToolBar.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"

class CBtn;
class CCmdUI;
class CMenu1Dlg;
class CProgressWnd;
class DuzStat;
class T2;

// What a bar mode with a choice measures.
enum MeasureContent : int
{
    AnglesOnly = 16,
    AnglesAndDistance = 23,
};

// The instrument bar's measurement modes, by their stored numbers. 23, 33,
// 37 and 46 have no role; 32 to 43 are the GNSS modes.
enum class BarMode : int
{
    MeasureOnly = 0,
    SideShotStored = 1,
    SideShot = 2, // through the store dialog
    MultiSet = 3,
    Resection = 4,
    AngleOffset = 5,
    AngleOffset2 = 6,
    DistanceOffset = 7,
    ManualDistance = 8,
    ManualShot = 9,
    PlanarProjection = 10,
    LineIntersection = 11,
    LineAngleOffset = 12,
    LineDistanceOffset = 13,
    LinePerpendicular = 14,
    Trilateration = 15,
    AnglesOnlyShot = 16,
    Stakeout = 17,
    Backsight = 18,
    ModelessBacksight = 19,
    SeveralBacksights = 20,
    RoomSetup = 21,
    ModelessSetup = 22,
    Benchmark = 24,
    CheckBacksight = 25,
    CheckShot = 26,
    MoveInstrument = 27,
    // Entries of the modes menu that open a tool and never become the mode.
    ScanMenuEntry = 28,
    InvertMenuEntry = 29,
    BaselineMenuEntry = 30,
    ReferenceLine = 31,
    GnssTopo = 32,
    GnssFirst = GnssTopo,
    GnssAutoRecord = 34,
    GnssOffset = 35,
    GnssTiltOffset = 36,
    GnssTiltPoint = 38,
    GnssReferencePoint = 39,
    GnssReferenceCheck = 40,
    GnssReferenceBase = 41,
    GnssReferenceHere = 42,
    GnssReferenceKnown = 43,
    GnssLast = GnssReferenceKnown,
    GroupCodeDialog = 44,
    GroupCodeStored = 45,
    NoMeasurement = 47, // no oriented station or no instrument
};

// Commands of the instrument bar's buttons.
namespace T2BarCmd {
constexpr unsigned Instrument = 1603;
constexpr unsigned Search = 1607;
constexpr unsigned Track = 1613;
constexpr unsigned Target = 1605;
constexpr unsigned Mode = 1609;
constexpr unsigned Measure = 2587;
constexpr unsigned SearchLeft = 3700;
constexpr unsigned SearchRight = 3701;
constexpr unsigned StoreStake = 2503;
constexpr unsigned GnssMenu = 1372;
constexpr unsigned SkyPlot = 1393;
constexpr unsigned GnssInfo = 1371;
constexpr unsigned GnssTrack = 1381;
constexpr unsigned AntennaHeight = 2502;
constexpr unsigned GnssMeasure = 2264;
constexpr unsigned GnssMode = 2265;
constexpr unsigned IdleInstrument = 220;
constexpr unsigned Connect = 221;
constexpr unsigned LaserPointer = 3603;
constexpr unsigned FarloAux1 = 3604;
constexpr unsigned FarloAux2 = 3605;
constexpr unsigned FarloAux3 = 3606;
constexpr unsigned FarloPlus = 3607;
constexpr unsigned FarloMinus = 3608;
constexpr unsigned LayoutFirst = 3329;
constexpr unsigned LayoutLast = 3332;
} // namespace T2BarCmd

// The instrument tool bar: a column of large buttons at the side of the main
// window through which the user drives the connected instrument. Its button
// set follows what is connected (total station, laser distance meter, GNSS
// receiver or nothing); its measurement mode (BarMode, 0-47) decides what
// Measure measures, which target the instrument uses and what the mode
// button offers. One bar, made by the main window for its instrument slot.
class CT2DialogBar : public CXGToolbar
{
public:
    static constexpr int kModeCount = 48;

    explicit CT2DialogBar(DockEdge edge = DockEdge::Right);
    ~CT2DialogBar() override;

    // The main window's bar, or null before the main window has made it.
    static CT2DialogBar* GetInstance();

    BOOL CreateBar(CWnd* frame) override;
    void OnDestroy() override;
    // Posts WM_MOVE to the bar from any thread: it re-checks the instrument
    // state and rebuilds when it changed.
    static void PostMove();
    int Thickness() const override;

    // Button sets.
    void CreateButtons();
    void CreateTotalStationButtons();
    void CreateFarloButtons();
    void CreateGnssButtons();
    void CreateIdleButtons();
    void DeleteButtons();

    // Layout: marks it dirty and repaints; the next paint lays out.
    void Redraw();
    // Lays the buttons out when the layout is dirty and the bar is ready.
    void LayoutButtons();
    void ShowSearchButtons();
    void ApplyScaling();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Modes.
    static int IsModeLocked(int mode);
    int ShowMeasurementModesMenu();
    void SetMode(int mode, CProgressWnd* progress = nullptr);
    void SetMode(BarMode mode, CProgressWnd* progress = nullptr) { SetMode(int(mode), progress); }
    void RestoreMode();
    int GetTargetKindForMode(int mode) const;
    int ApplyCurrentTarget(int send, CProgressWnd* progress);
    void Refresh(CProgressWnd* progress = nullptr);
    int GetInstrumentState() const;
    void OnMove();
    void RunMeasurementMode(int item, const QString& text);

    // Captions and images of a mode (resource numbers; 0 for none).
    struct ModeLook
    {
        int caption = 0;
        int suffix = 0;
        int image = 0;
        int disabledImage = 0;
    };
    ModeLook GetModeLook(int mode) const;
    static ModeLook GetGnssModeLook(int mode);
    // The flag besides a connected instrument under which Measure is enabled.
    int IsMeasureAllowed(int mode) const;

    // Commands and update handlers.
    void OnInstrumentMenu();
    void OnConnect();
    void RunTargetManager();
    void OnTrack();
    void OnStoreStake();
    void OnModeButton();
    void OnGnssModeButton();
    void OnUpdateTrack(CCmdUI* ui);
    void OnUpdateStoreStake(CCmdUI* ui);
    void OnUpdateMode(CCmdUI* ui);
    void OnUpdateGnssMode(CCmdUI* ui);
    void OnUpdateMeasure(CCmdUI* ui);
    void OnUpdateLayoutCommands(CCmdUI* ui);

    // ---- target, search and lock, laser pointer (T2BarCommands.cpp) ----
    // 1605: the target height and EDM mode on the button; the command edits
    // the layout target height in laser-layout mode, else runs the target
    // manager and sends what it chose.
    void OnUpdateTarget(CCmdUI* ui);
    void OnTarget();
    // 1607, 3700 and 3701: enabled while the link is up and the model can
    // search (the variants not in a reflectorless EDM mode).
    void OnUpdateSearch(CCmdUI* ui);
    void OnUpdateSearchLeft(CCmdUI* ui);
    void OnUpdateSearchRight(CCmdUI* ui);
    // A tap while locked unlocks and arms the lock request; a double tap
    // while locked offers a power search; otherwise the target is searched
    // for. One search at a time in the whole program.
    void OnSearch();
    void OnSearchLeft();
    void OnSearchRight();
    // The lock status on the search buttons: pictures, tooltips and one
    // sound for each change.
    void ShowSearchState();
    static int IsSearchRunning() { return s_searchRunning.load(); }
    // 3603: switches the instrument's laser pointer (not a laser meter's).
    void OnUpdateLaserPointer(CCmdUI* ui);
    void OnLaserPointer();
    // 1393 and 2502: the sky plot and the antenna page.
    void OnSkyPlot();
    void OnAntennaHeight();

    // ---- GNSS buttons and posted messages ----
    void OnGnssTaskMenu();
    // 2264: one GNSS measure of the bar's mode; a second tap while one
    // runs does nothing.
    void OnGnssMeasure();
    void OnGnssInfo();
    void OnGnssFollow();
    // The follow button's state, as the GNSS manager decides it.
    void SetGnssFollowCheck(int checked);
    void OnUpdateGnssFollow(CCmdUI* ui);
    void OnUpdateGnssMeasure(CCmdUI* ui);
    void OnUpdateGnssInfo(CCmdUI* ui);
    void OnUpdateSkyPlot(CCmdUI* ui);
    void OnUpdateAntennaHeight(CCmdUI* ui);
    static int IsGnssMeasureRunning() { return s_gnssMeasureRunning.load(); }
    // Any thread: queues the message and has the bar show it on the
    // user-interface thread, each once and in the order posted. flag1 then
    // offers the coordinate-system choice, flag2 the correction-link page.
    // Dropped while the bar has no window.
    static void PostMessageText(const QString& title, const QString& text, int flag1 = 0, int flag2 = 0);
    // G2_Message: shows the oldest queued message.
    LRESULT OnG2Message();

    // State.
    int GetMode() const { return m_nMode; }
    // Any thread: the mode of the bar that has a window, 0 while none has
    // (the receiver drivers ask it on their reader threads).
    static int ShownMode() { return s_shownMode.load(); }
    int GetLastTsMode() const { return m_nLastTsMode; }
    int GetInstrumentStateAtRefresh() const { return m_nInstrumentState; }
    int IsLayoutDirty() const { return m_bLayoutDirty; }
    int IsStakeMode17Wanted() const { return m_bStakeMode17; }
    int IsAutoRecordPageShown() const { return m_bAutoRecordPageShown; }
    CPoint GetPenDownPoint() const { return m_ptPenDown; }
    int m_nResectionContent = AnglesAndDistance;
    int m_nMultiSetContent = AnglesAndDistance;
    int m_nBacksightContent = AnglesAndDistance;
    int m_nMode12Content = AnglesAndDistance;
    int m_nMode5Content = AnglesAndDistance;
    int m_bSearchRequested = 0;
    // A single tap while locked arms it; the next search clears it.
    int IsLockRequestArmed() const { return m_bLockRequest; }

    // ---- measuring (T2BarMeasure.cpp) ----
    // Measure (2587): the button, and the next shot that mode dialogs post.
    void OnMeasureCommand();
    // One observation the way the current mode asks, its result shown and
    // handed on. Dropped while another measurement runs.
    void MeasureShot();
    // The measure table: the observation of the mode into shot; 1 success.
    int MeasureByMode(int mode, Shot& shot, CProgressWnd* progress, int* status);
    // 1 when the instrument is level or cannot report its tilt.
    int CheckLevelBeforeMeasure(CProgressWnd* progress);
    // Measure variants: 1 success, 0 failure.
    int MeasureAnglesOnly(Shot& shot, CProgressWnd* progress, int* status);
    int MeasureWithOffsets(Shot& shot, CProgressWnd* progress, int* status);
    int MeasureDistanceOffset(Shot& shot, CProgressWnd* progress, int* status);
    int MeasureManualDistance(Shot& shot, CProgressWnd* progress, int* status);
    int EnterManualShot(Shot& shot, CProgressWnd* progress);
    int MeasureStakeShot(Shot& shot, CProgressWnd* progress, int* status);
    // Result dispatch by mode after every measurement.
    void OnMeasureDone(const Shot& shot, int success, int status);
    // Error report or display of a result; always 1.
    int OnMeasureResult(const Shot& shot, int success, int status);
    void DisplayShot(const Shot& shot);
    // The point of the last shot; 0 when the shot lacks a value.
    int GetLastShotPoint(Pnt* out);
    const Shot& GetLastShot() const { return m_lastShot; }
    static int IsMeasureRunning() { return s_measureRunning.load(); }

    // Moves a measured shot to the point beside the target: forward along
    // the sight, right across it (seen from the instrument) and up, in
    // the shot's unit; the shot and offsets as measured go to the station state's
    // offset record first. 0 and the shot unchanged when it lacks a value,
    // its distance is 0 or the corrected sight has no length.
    int ApplyShotOffsets(Shot& shot, double forward, double right, double up);

    // The button of a command, null while its set is not built.
    CBtn* GetButton(unsigned command) const;
    // The menu dialog the mode button runs; tests and scripts see it.
    const CMenu1Dlg* GetLastModeMenu() const { return m_lastMenu; }

private:
    struct ButtonSpec;
    CBtn* makeButton(CBtn*& member, const ButtonSpec& spec);
    void recordTarget(int kind);
    void afterModeChange();
    int isConnected() const;
    int modeFlagOf(int mode) const;
    void setCaptionAndImages(CBtn* captioned, CBtn* pictured, const ModeLook& look);
    void mapCommands();
    int runModeMenu(CMenu1Dlg& menu);

    CBtn* m_pBtnInstrument = nullptr;
    CBtn* m_pBtnSearch = nullptr;
    CBtn* m_pBtnTrack = nullptr;
    CBtn* m_pBtnTarget = nullptr;
    CBtn* m_pBtnMode = nullptr;
    CBtn* m_pBtnMeasure = nullptr;
    CBtn* m_pBtnSearchLeft = nullptr;
    CBtn* m_pBtnSearchRight = nullptr;
    CBtn* m_pBtnStoreStake = nullptr;
    CBtn* m_pBtnGnssMenu = nullptr;
    CBtn* m_pBtnSkyPlot = nullptr;
    CBtn* m_pBtnGnssInfo = nullptr;
    CBtn* m_pBtnGnssTrack = nullptr;
    CBtn* m_pBtnAntennaHeight = nullptr;
    CBtn* m_pBtnGnssMeasure = nullptr;
    CBtn* m_pBtnGnssMode = nullptr;
    CBtn* m_pBtnIdleInstrument = nullptr;
    CBtn* m_pBtnConnect = nullptr;
    CBtn* m_pBtnLaserPointer = nullptr;
    CBtn* m_pBtnFarloAux1 = nullptr;
    CBtn* m_pBtnFarloAux2 = nullptr;
    CBtn* m_pBtnFarloAux3 = nullptr;
    CBtn* m_pBtnFarloPlus = nullptr;
    CBtn* m_pBtnFarloMinus = nullptr;
    CPoint m_ptPenDown;
    int m_bLayoutDirty = 1;
    T2* m_pT2 = nullptr;
    DuzStat* m_pDuzStat = nullptr;
    int m_nMode = 2;
    int m_nLastTsMode = 2;
    Shot m_lastShot;
    int m_bLockRequest = 0;
    int m_nInstrumentState = 0;
    int m_bAutoRecordPageShown = 0;
    int m_bStakeMode17 = 0;
    int m_nSearchVariant = 0;
    // The lock status the search buttons show; -1 before the first.
    int m_nShownSearchStatus = -1;
    // The base's ready flag: the layout runs only once Refresh has set it.
    int m_bReady = 0;
    const CMenu1Dlg* m_lastMenu = nullptr;
    static std::atomic<HWND> s_handle;
    static std::atomic<int> s_shownMode;
    // One measurement at a time in the whole program.
    static std::atomic<int> s_measureRunning;
    // One GNSS measure at a time.
    static std::atomic<int> s_gnssMeasureRunning;
    // One target search at a time.
    static std::atomic<int> s_searchRunning;
    int searchLinkUp(bool withKind7) const;
    // Waits a double-click time for a second tap, handling messages; 1
    // when one came.
    int waitForDoubleTap();
    T2* driver() const;
    int foresightMeasure(Shot& shot, int kind, CProgressWnd* progress, int* status);
    void runLevelDialog();
    void refuseShot(int text);
};
