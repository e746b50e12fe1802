#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "frame/FramePayloads.h"
#include "frame/PowerThread.h"
#include "frame/ToolBar.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseMainFrame.h"

class CDxfInsert;
class CgPoint;
class CCgPointDBFDlg;
class CParcelsDlg;
class CRawToolbar;
class Object;
class CQuorvexApp;
class CQuorvexView;
class C3DSettingsDlg;
class CStakeViewDlg;
class CSubject;
class CDialogHost;
class QObject;

// Commands and messages of the frame that other parts use by number.
constexpr UINT ID_SHOW_MAIN_MENU = 2589;
constexpr UINT ID_POINTS_DATABASE = 1573;
constexpr UINT ID_ALIGNMENT_LIST = 1748;
constexpr UINT ID_ROAD_SETTINGS = 22;
constexpr UINT ID_PARCELS = 1913;
constexpr UINT ID_FIRST_POPUP_ITEM = 2413;
constexpr UINT ID_LAST_POPUP_ITEM = 2428;
constexpr UINT ID_COMMAND_BAR = 0xE800;
constexpr UINT WM_QV_TRAY_NOTIFY = WM_USER + 2001;
constexpr UINT kTrayIconId = 5000;
constexpr UINT kNotifyEchoCode = 2341;

// The header of a WM_NOTIFY message (lParam points to it).
using FrameNotifyHeader = NMHDR;

constexpr UINT VK_ESCAPE_KEY = 0x1B;
constexpr UINT VK_LEFT_KEY = 0x25;
constexpr UINT VK_UP_KEY = 0x26;
constexpr UINT VK_RIGHT_KEY = 0x27;
constexpr UINT VK_DOWN_KEY = 0x28;

// Model codes of the instruments that take the target type again on Escape.
constexpr std::uint32_t kEscapeTargetModelA = 0x00100004;
constexpr std::uint32_t kEscapeTargetModelB = 0x00100008;

// The program's one main window: it hosts the map view and the tool bars,
// keeps the UI mode, and is the window worker threads post to.
class CMainFrame : public CQVBaseMainFrame, public IFrameOps
{
public:
    using PickCallback = std::function<int(int code, const QString& text, int flags)>;
    using PointChooserDone = IFrameOps::PointChooserDone;
    using StakeAreaDone = IFrameOps::StakeAreaDone;

    // Callers of the line selection, which gets the chosen line back.
    enum class LineCaller { None, OffsetBar, StakeLine, AlignSettings, AlignEditor, LocatorPicker1, LocatorPicker2 };

    CMainFrame();
    ~CMainFrame() override;

    // Framework.
    int OnCreate() override;
    void OnTimer(UINT id) override;
    void OnClose() override;
    void OnDestroy() override;
    void RecalcLayout() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CQuorvexView* GetView() const;
    void CameraHistory(int push) override;
    int TimerTicks() const { return m_timerTicks; }
    static constexpr UINT kFrameTimer = 1;

    // Operations the tools library calls.
    virtual FrameMode GetMode() const { return m_mode; }
    virtual CXGToolbar* GetActiveBar() const { return m_activeBar; }
    virtual CXGToolbar* EnterPickIntoEdit(int on, CgPoint* start, IPickTarget* edit, int valueKind);
    virtual CXGToolbar* EnterSelectPoint(int on, const QString& text1 = QString(), const QString& text2 = QString(),
                                         PointChooserDone completion = nullptr, int flag = 0,
                                         IPickTarget* edit = nullptr, int flag2 = 0);
    virtual void SetMode(FrameMode mode) { m_mode = mode; }
    virtual void UpdateToolbars(int withObservation = 1);
    virtual void* RunPointPicker(int arg);
    virtual void SetModalPopup(CWnd* popup);
    virtual void ClearModalPopup(CWnd* popup);
    virtual void RestoreFullScreen();
    virtual void SetFullScreen(int on);
    virtual void RegisterHotKeys(int on, HWND target);

    // Notification-area icon; action 0 add, 1 modify, 2 delete.
    void UpdateTrayEntry(HWND owner, int action);
    void OnTrayNotify(WPARAM id, LPARAM mouse);

    // Context help.
    int GetModeHelpPage(int kind, QString* path);
    void ShowModeHelp(int kind);
    using HelpOpener = std::function<bool(const QString& path)>;
    void SetHelpOpener(HelpOpener opener) { m_helpOpener = std::move(opener); }
    int HelpCacheEntry(int kind) const;

    // Commands.
    void OnShowMainMenu();
    void OnPointsDatabase();
    void OnAlignmentList();
    int OnRoadSettings();
    void OnParcels();
    CParcelsDlg* GetParcelsDlg() const { return m_parcelsDlg; }
    // The design document is going: the parcels list and bar drop its
    // objects before they are deleted.
    void OnDesignDocGone();
    void OnEscapeKey();
    // Escape for the connected instrument of the models that take it (the
    // target type again); the driver's result, 0 for any other model.
    int ForwardEscapeToInstrument(int unused);
    void PickPointForAverageReport();
    int OnAverageReportPointPicked(int code, const Pnt* point);
    int OnPointChooserDone(int code, const Pnt* point);

    // Map picks.
    void SetMapOperator(int code, IPickListener* listener);
    void ResetMapOperator();
    void SetPickCallback(PickCallback callback) { m_pickCallback = std::move(callback); }
    bool HasPickCallback() const { return bool(m_pickCallback); }
    void OnMapPointPicked(const Pnt& point, int extra);
    void OnMapObjectPicked(const void* object, const QString& name);
    void OnMapAreaPicked();
    void OnMapFigurePicked(const void* figure, int number);
    // A stored point tapped or windowed on the map: the callback hears its
    // name, a listener gets it as kind 2 (item the CgPoint). Without a point
    // (raw pick) the key goes instead, as text or as the extra value.
    void HandPickedPoint(CgPoint* point, long key);
    void SetPickContext(int value) { m_pickContext = value; }
    int GetPickContext() const { return m_pickContext; }
    int GetMapOperator() const { return m_mapOperator; }
    IPickListener* GetPickListener() const { return m_pickListener; }
    void SetViewControlState(int on);
    // Steps the map view for an arrow key by the view-control bar's mode;
    // false when the key or the mode steps nothing.
    bool StepViewByKey(UINT key);

    // Worker-thread messages: callable from any thread.
    void PostTrackUpdate(const TrackValues& values);
    void PostStakeBarUpdate(const Shot* shot, const Shot* reference);
    void PostViewRecenter(const Pnt& point);
    CSubject* GetMeasureSubject();
    // The onboard builds' scan progress: made on first use, owned here.
    CSubject* GetScanSubject();
    CFramePayloads& Payloads() { return m_payloads; }

    // Power notices.
    LRESULT OnPowerNotify(WPARAM code, LPARAM flags);
    using SuspendHandler = std::function<int()>;
    using ResumeHandler = std::function<void()>;
    void SetPowerHandlers(SuspendHandler suspend, ResumeHandler resume);
    // Where power notices come from; the default listens to logind.
    static void SetPowerSourceFactory(PowerSourceFactory factory);
    // What the start message runs; empty: the application's start-up.
    static void SetStartUpRunner(std::function<void(CQuorvexApp*)> runner);
    void StartPowerThread();
    void StopPowerThread();
    const CPowerThread& PowerThread() const { return m_powerThread; }

    // UI modes and tool bars.
    CXGToolbar* GetBar(FrameBar which) const { return m_bars[int(which)]; }
    const std::vector<FrameBar>& BarCreationOrder() const { return m_creationOrder; }
    int GetTopoBarKind() const { return m_topoBarKind; }
    void SetTopoBarKind(int kind) { m_topoBarKind = kind; }
    void ShowTopoToolbars(int on, const int* newKind);
    void ShowMiniToolbar(int on);
    void SetMiniViewControl(int on);
    void SetMiniInstrumentBar(int on);
    int GetMiniViewControl() const { return m_miniViewControl; }
    int GetMiniInstrumentBar() const { return m_miniInstrumentBar; }
    void ShowObservationToolbar(int on);
    void ShowStakeView(int on, const QString& text);
    void UpdateStakeView();
    // One computed position for the graphical stake view: the navigation
    // method, the two deltas and the vertical one, speed, heading relative
    // to the reference, the target's circle reading and the angle to turn.
    void UpdateStakeView(int method, double deltaA, double deltaB, double deltaZ, double speed, double heading,
                         double targetHz, double turnAngle);
    void RaiseStakeView();
    int IsStakeViewShown() const { return m_stakeViewShown; }
    // The stake view while it is shown and has a window, else null.
    CStakeViewDlg* ShownStakeView() const;
    CXGToolbar* ShowPointTool(int on, const Pnt* point);
    void ShowLineCmdBar(int on, void* object);
    void ShowStakeAlignmentBar(int on, void* alignment, int flag);
    void ShowStakeElevationBar(int on, double value, const QString& text);
    void ShowStakeBarFree(int on);
    void ShowStakeTargetBar(int on, const Pnt* point);
    void ShowStakePointBar(int on, void* designObject, const Pnt* point, const StakePointArgs& args = StakePointArgs());
    void PrepareLaserLayout(const Pnt* point, void* designObject, void* auxiliary);
    // The section view's segment key for 1 (the kit's invalid key otherwise).
    long ShowSectionViewBar(int on);
    CXGToolbar* ShowTravIntersect(int on);
    void ShowSelectLineToolbar(int on, LineCaller caller, int flag);
    void ShowOffsetIntersectBar(int on);
    void ShowOffsetToolbar(int on, void* object, void* alignment, int flag, const Pnt* point, int postMenu);
    void Show3DBar(int on);
    void ShowInvertTool(int on);
    void ShowDrawToolbar(int on, const Pnt* point, void* figureInfo);
    void ShowPatternToolbar(int on, const QString& text);
    void ShowMapToolbar(int on, const Pnt* point);
    void ShowParcelTool(int on, void* parcel);
    CXGToolbar* ShowMapViewBar(int on, CWnd* callingDialog);
    void ShowAreaToolbar(int on);
    void ShowBaselineToolbar(int on);
    void ShowSurfaceToolbar(int on);
    void ShowResectionToolbar(int on);
    void ShowLinePartitionToolbar(int on, void* object);
    void ShowTemplateSaveToolbar(int on);
    int ShowTemplateOpenToolbar(int on);
    void ShowRoadTool(int on);
    void ShowStakeAreaToolbar(int on, StakeAreaDone completion);
    void ShowGroupCodeToolbar(int on);
    void ShowGroupCodePanel(int on);
    int IsFreeStaking() const { return m_freeStaking; }
    LineCaller GetLineCaller() const { return m_lineCaller; }
    IPickTarget* GetPickTarget() const { return m_pickTarget; }
    // The point chooser's bar calls this when the user confirms (2382) or
    // cancels; it runs the completion given on entering.
    int CompletePointChooser(int code, const Pnt* point);
    int GetPickMarker() const { return m_pickMarker; }

    // The frame's selected point.
    void SelectPoint(const Pnt* point, void* blockInsert);
    // The block insert whose point the point tool shows, if it still exists.
    const CDxfInsert* PendingBlockInsert() const;
    void ClearSelectedPointName() { m_selectedPointName.clear(); }
    QString GetSelectedPointName() const { return m_selectedPointName; }

    // Objects made on first use.
    CRawToolbar* GetRawToolbar();
    CCgPointDBFDlg* GetPointsDatabase() const { return m_pointsDatabase; }
    CWnd* GetGroupCodePanel();

    // The map view as the frame drives it; null restores the default.
    void SetMapView(IFrameMapView* view);
    IFrameMapView* MapView() const { return m_mapView; }
    IMapViewControl* MapWindow() const override;
    // The 3D view's grid settings, one for the window's life.
    C3DSettingsDlg* Get3DSettingsDlg();

    bool IsCommandBarShown() const;

private:
    void MapRoutes();
    void CreateBars();
    void DestroyBars();
    void ApplyBarVisibility(const FrameBarSet& show);
    bool InstrumentBarAllowed() const;
    IViewControlBar* ViewControl() const;
    void ClearPrompt();
    void PostMenu();
    bool BarNotBuilt(CXGToolbar* bar, int label);
    void EnterSaved(ModeOp op, FrameMode mode, CXGToolbar* bar);
    void LeaveSaved(ModeOp op, FrameMode mode);
    void ShowSavedModeBar(ModeOp op, FrameMode mode, FrameBar which, int on);
    void ClearActiveIf(CXGToolbar* bar);
    bool StakeStationRefused(const Pnt* point);
    void EnterStaking(ModeOp op);
    void LeaveStaking(ModeOp op);
    void ReturnChosenLine();

    void OnStartApp();
    void OnUpdateTrack();
    void OnMeasure();
    void OnScanProgress();
    void OnUpdateFarlo();
    void OnUpdateStakeBar();
    void OnViewRecenter();
    void OnSetTrackMapOn();
    void OnG2Pan();
    void OnG2SetTrack();
    void OnTransformControlClose();
    void OnTransformRTSClose();
    void OnStopTotalStation();
    BOOL TranslateKey(UINT message, UINT key);
    BOOL TranslateMouseForPopup(UINT message);

    friend class CFrameInputFilter;

    // Fields in the order the frame keeps them.
    PickCallback m_pickCallback;
    int m_freeStaking = 0;
    int m_mapOperator = 1;
    FrameMode m_mode = FrameModes::Normal;
    void* m_currentDesignObject = nullptr;
    IPickTarget* m_pickTarget = nullptr;
    int m_pickValueKind = 0;
    int m_pickMarker = FrameModes::Normal;
    CXGToolbar* m_activeBar = nullptr;
    std::array<CXGToolbar*, kFrameBarCount> m_bars{};
    std::vector<FrameBar> m_creationOrder;
    CWnd* m_groupCodePanel = nullptr;
    CRawToolbar* m_rawToolbar = nullptr;
    CCgPointDBFDlg* m_pointsDatabase = nullptr;
    IPickListener* m_pickListener = nullptr;
    std::unique_ptr<C3DSettingsDlg> m_3dSettings;
    // The graphical stake view, made on first show.
    std::unique_ptr<CStakeViewDlg> m_stakeView;
    // The parcels list, made by the first parcels command and kept.
    CParcelsDlg* m_parcelsDlg = nullptr;
    int m_miniViewControl = 1;
    int m_miniInstrumentBar = 1;
    int m_stakeViewShown = 0;
    QString m_selectedPointName;
    int m_pickContext = 0;
    std::array<int, kHelpCacheSize> m_helpCache{};
    std::unique_ptr<CWnd> m_commandBar;
    int m_topoBarKind = 1;
    HWND m_modalPopup = HWND_NULL;
    CFramePayloads m_payloads;
    CSubject* m_measureSubject = nullptr;
    CSubject* m_scanSubject = nullptr;
    // By name, looked up when used: a later drawing read deletes the inserts.
    QString m_pendingInsertName;

    // Our own additions.
    HWND m_mapViewCaller = HWND_NULL;
    PointChooserDone m_pointChooserDone;
    StakeAreaDone m_stakeAreaDone;
    LineCaller m_lineCaller = LineCaller::None;
    IFrameMapView* m_mapView = nullptr;
    SuspendHandler m_onSuspend;
    ResumeHandler m_onResume;
    HelpOpener m_helpOpener;
    CPowerThread m_powerThread;
    std::unique_ptr<CDialogHost> m_dialogHost;
    QObject* m_inputFilter = nullptr;
    CPoint m_lastInputPoint;
    int m_timerTicks = 0;
};

CMainFrame* QVGetMainFrame();
