#pragma once

// The map view on the graphics kit: its window and scene segments, the
// update lock that serialises redraws, the colour map and the selectability
// switches. The widget that shows it is attached with AttachWidget; until
// then the view draws into an image (RenderImage).

#include "platform/graphics/HBase.h"
#include "platform/win/Sync.h"
#include "tools/Pnt.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class CWnd;
class NDCModel;
class Object;
class QObject;
class QPoint;
class QWidget;

// What the view asks of the program; the application fills these in.
struct NDCViewServices
{
    // DISPLAY/CoordinatesOriented in degrees.
    std::function<double()> coordinatesOriented = [] { return 0.0; };
    // The total-station driver's state flags (bit 0x800 turns the prompt red).
    std::function<unsigned()> driverStateFlags = [] { return 0u; };
    std::function<int()> useLegacyBitmap = [] { return 0; };
    // The unit service's controller-kind value (its field controller's
    // hardware code, 0 when not recognised).
    std::function<int()> controllerKind = [] { return 0; };
    std::function<bool()> hasMainFrame = [] { return true; };
    // Memory-status text when the check is on, else empty.
    std::function<QString()> memoryStatus;
    // The on-screen labels of design data, painted over each picture of a
    // full redraw: (label mode) 1 labels the job's design and the visible
    // background documents, 0 only the job's special points.
    std::function<void(QPainter& painter, QSize size, int labelMode)> drawDesignLabels;
    // True while the stake bar is staking; then it refreshes its display.
    std::function<bool()> refreshStakeBar;
    // The program's file chooser for a file to write, in the data folder,
    // asking before a file is replaced: (title, pattern, filter) gives the
    // chosen path, empty when cancelled. Then the notice naming the file.
    std::function<QString(const QString& title, const QString& pattern, const QString& filter)> chooseFileToWrite;
    std::function<void(const QString& title, const QString& path)> reportFileWritten;
    // A button menu of the items under the title: the chosen item's index,
    // -1 for none.
    std::function<int(const QString& title, const QStringList& items)> chooseFromMenu;
    // The station point of the current set-up; false without a set-up.
    std::function<bool(Pnt* station)> stationPoint;
    // True when the total-station driver can search for its target: then
    // its track positions are thinned like the others.
    std::function<bool()> canSearch = [] { return false; };
    // True while a GNSS receiver is connected.
    std::function<bool()> gnssConnected = [] { return false; };
    // The stake bar shows a tracked position (north, east, elevation, speed,
    // heading) against its target.
    std::function<void(double, double, double, double, double)> showTrackedPosition;
    // The view window's camera history keeps the current camera.
    std::function<void()> pushCamera;
    // The display settings' switch of the scale bar.
    std::function<bool()> showScaleBar = [] { return true; };
    // A double-click in a dialog's embedded view: the dialog steps aside and
    // the frame shows the map with the map view bar.
    std::function<void(CWnd* dialog)> showMapViewBar;
    // The world rectangle of the visible background layers (lowest and
    // highest x, then y); false when it is not valid.
    std::function<bool(double* xmin, double* ymin, double* xmax, double* ymax)> backgroundExtents;
};
NDCViewServices& viewServices();
// Whether markers take the legacy high-resolution bitmaps.
inline bool UseLegacyBitmaps()
{
    const auto& legacy = viewServices().useLegacyBitmap;
    return legacy && legacy() == 1;
}

// The length a scale bar shows for a map width: a round number just above
// it, and the decimals of its label.
struct NDCScaleBarLength
{
    double length = 0;
    int decimals = 0;
};

// One head of an arrowed line in device pixels: tip and two barbs.
struct NDCArrowHead
{
    hk::DcPoint tip, barb1, barb2;
};

class NDCView : public HBaseView
{
public:
    // window may be null: attach a widget later.
    NDCView(NDCModel* model, QWidget* window = nullptr);
    ~NDCView() override;

    void Init() override;

    // ---- redraw

    // Redraws when the program is ready and the update lock is free within
    // 10 ms; otherwise the request is dropped. Any thread may call it; from
    // a worker thread the request is handed to the UI thread (only for the
    // main view, which lives as long as the program).
    void SafeUpdate(int flags);
    void RedrawSegment(hk::Key key = hk::InvalidKey);
    void LoadColourMap(int atRoot);
    void SetMarkersSelectable(int on);
    void SetLinesSelectable(int on);
    hk::Key GetWorkAreaKey() const { return m_workareaKey; }
    hk::Key GetHudKey() const { return m_hudKey; }
    NDCModel* GetNdcModel() const { return m_ndcModel; }
    // The driver's selection proximity for the screen-scaled 15 pixels: the
    // value divided by 10 until below 1, plus 0.5 (15 gives 0.65).
    static double SelectionProximity(double scaled15);
    // The kit's error handler: with ViewDebug on, the hand-held build appends
    // each error to HoopsErrorOutput.log in the program folder.
    static constexpr int HandHeldPlatform = 2;
    static void OnGraphicsError(int category, int specific, int severity, const QString& message);
    // Redraws done so far (for checks of the update lock).
    int RedrawCount() const { return m_redraws; }
    int LastRedrawFlags() const { return m_lastRedrawFlags; }

    // The application's ready flag and main view, set by the application
    // (the view cannot reach the application object itself).
    static void SetReady(int ready);
    static int IsReady();
    static void SetMainView(NDCView* view);
    static NDCView* GetMainView();

    // The update lock (recursive for its owner). Exposed so a test can hold it.
    class UpdateLock
    {
    public:
        void lock();
        bool try_lock();
        bool try_lock_for(std::chrono::milliseconds wait);
        void unlock();

    private:
        friend class NDCView;
        // The platform's timed mutex: the thread sanitizer sees its timed locks.
        RecursiveTimedMutex m_mutex;
        int m_depth = 0;                    // changed only by the owner
        std::atomic<bool> m_missed{false};  // a redraw was refused while held
        std::function<void()> m_onFree;     // called when freed after a refusal
    };
    UpdateLock& UpdateMutex() { return m_updateMutex; }

    // ---- prompt line and window texts
    // Mode 0 also keeps the text as the standing prompt; mode 1 falls back to
    // the standing prompt when the text is empty; other modes set it only.
    void SetPromptText(const QString& text, int mode);
    QString GetPromptText() const { return m_promptText; }
    QString GetStandingPrompt() const { return m_standingPrompt; }
    QColor GetPromptColour() const { return m_promptColour; }
    QString GetRotationLabel() const { return m_shownRotationLabel; }
    QFont GetHudFont();

    // ---- operators and mouse
    // Deletes the current operator; op (may be null) becomes the view's.
    void ReplaceOperator(HBaseOperator* op);
    static unsigned MapMouseFlags(unsigned windowFlags);
    void SetToolCode(int code) { m_toolCode = code; }
    int GetToolCode() const { return m_toolCode; }

    // ---- picking (NDCPickOperators.cpp)
    // The design object drawn at a key: for a marker of a point group, the
    // group's point; null when none (or its object no longer exists).
    Object* FindPickedObject(hk::Key key);
    // The object a selection stands for; with several points under a tap
    // the user chooses at the screen point. Null for none or cancelled.
    Object* PickObject(HSelectionSet* set, const QPoint* screen, hk::Key key);

    // ---- model appearance, selection, segments
    void SetModelColourMode(int mode, int apply);
    int GetModelColourMode() const { return m_modelColourMode; }
    void ClearSelection();
    hk::Key IncludeInWorkArea(hk::Key segment);
    void DeleteByKey(hk::Key key);
    void ClearHud();
    // The driver segment of a dialog's embedded view; InvalidKey without a window.
    hk::Key CreateChildWindowDriver(QWidget* window);
    int GetSectionFlag() const { return m_sectionFlag; }
    void SetSectionFlag(int flag) { m_sectionFlag = flag; }

    // ---- camera (scene units unless said otherwise)
    void FitToScene(hk::DPt* centre = nullptr);
    void FitCameraToBox(double xmin, double xmax, double ymin, double ymax, hk::Key segment, double margin,
                        int stretched);
    void ZoomToObject(hk::Key key);
    void FitTwoPoints(const Pnt& a, const Pnt& b, double margin);     // world units
    void CenterOnPoint(const Pnt& point, int mark);                   // world units
    void SetViewDirection(int code);
    void PanSteps(double dx, double dy, hk::Key segment = hk::InvalidKey);
    void ZoomStep(double steps, hk::Key segment = hk::InvalidKey);
    void OrbitSteps(double dx, double dy);
    bool IsZoomLimit();
    void GetCameraState(float position[3], float target[3], float field[2]);
    void SetCameraState(const float position[3], const float target[3], const float field[2]);
    void GetFieldAndTarget(float* width, float* height, float target[3]); // target in world units
    void SetPerspectiveFromPoints(const Pnt& p1, const Pnt& p2, const Pnt& eye, double height);
    hk::Key DrawSectionPlane(const hk::Pt& p1, const hk::Pt& p2, float height);
    hk::Key DrawSectionBetween(const Pnt& p1, const Pnt& p2, double height);
    const float* GetSectionPlane() const { return m_sectionPlane; }
    // Turns the map so that angle (degrees) points up; label null keeps a
    // custom label, empty clears it.
    void SetViewRotation(double angle, const QString* label = nullptr);
    void RefreshViewRotation() { SetViewRotation(m_viewRotation, nullptr); }
    double GetViewRotation() const { return m_viewRotation; }
    // Width over height of the window; 1.0 when it cannot be had.
    double WindowAspectRatio() const;

    // Sets the scene's camera; a camera with a value that is not finite is
    // refused (false) and the camera stays.
    bool ApplyCamera(hk::Key segment, const hk::Camera& camera);

    // ---- overlays: staking arrow, orientation, north arrow, scale bar
    void InitOverlaySegments();
    // Hides the staking overlay; whether the arrow was shown.
    int ClearStakeArrow();
    void ResetStakeOverlay();
    // Mode 0 takes the new values, mode 1 draws again from the stored ones.
    void DrawStakeArrow(int mode, double north = 0, double east = 0, double elevation = 0, double speed = 0,
                        double heading = 0);
    // Track inputs of the total station and of the GNSS receiver.
    void UpdateStakePosition(double north, double east, double elevation, double speed, double heading);
    void UpdateGnssStakePosition(double north, double east, double elevation, double speed, double heading);
    // For the instrument type of the program; whether the arrow was shown.
    int ShowInstrumentOverlay();
    void DrawNorthArrow(double angle, const QString* label);
    // Rebuilds the bar; label and x (pixels, the middle of the bar) when both are given.
    void DrawScaleBar(QString* label, int* x);
    // The bar and the label the window shows under it, computed and drawn again.
    void RedrawScaleBar();
    static NDCScaleBarLength ScaleBarLength(double x);
    int IsStakeArrowShown() const { return m_arrowShown; }
    // The next track input draws whatever it moved.
    void SetStakeRedrawForced(int forced) { m_arrowRedrawForced = forced; }
    int GetStakeRedrawForced() const { return m_arrowRedrawForced; }
    hk::Key GetTargetKey() const { return m_targetKey; }
    hk::Key GetOrientationKey() const { return m_orientationKey; }
    QString GetScaleBarLabel() const { return m_scaleBarLabel; }
    int GetScaleBarX() const { return m_scaleBarX; }
    // Set while the zoom-window operator computes its selection.
    int GetZoomSelectionBusy() const { return m_zoomSelectionBusy; }
    void SetZoomSelectionBusy(int busy) { m_zoomSelectionBusy = busy; }

    // ---- device-level draw callbacks (registered by Init)
    static void RegisterDrawCallbacks();
    // Head of length 12 and half-width 4 screen-scaled pixels, tip at (x, y).
    static NDCArrowHead ComputeArrowHead(double angle, float x, float y, float z);

private:
    void RedrawAll(int flags);
    void RunMissedRedraw();
    void DrawWindowTexts(QPainter& painter, QSize size);
    void DrawPromptText(QPainter& painter);
    void DrawScaleBarText(QPainter& painter, QSize size, const QString& label, int x);
    void DrawRotationLabel(QPainter& painter, QSize size);
    static int NorthArrowBitmap();
    void DrawMemoryStatus(QPainter& painter, QSize size);
    bool StationPoint(Pnt* station) const;

    NDCModel* m_ndcModel;
    int m_toolCode = 0;
    QString m_promptText;
    QString m_standingPrompt;
    QColor m_promptColour{0, 0, 255};
    int m_modelColourMode = 1;
    // The label mode of the last full redraw; -1 while a camera drag leaves
    // the labels out.
    int m_labelMode = -1;
    int m_sectionFlag = 0;
    hk::Key m_sectionGridKey = hk::InvalidKey;
    float m_sectionCorners[2][3] = {};
    float m_sectionPlane[4] = {};
    double m_viewRotation = 0;
    QString m_customRotationLabel;
    QString m_shownRotationLabel;
    std::unique_ptr<QFont> m_hudFont;
    std::atomic<int> m_missedFlags{0};
    std::unique_ptr<QObject> m_uiContext; // queued redraws die with the view
    hk::Key m_workareaKey = hk::InvalidKey;
    hk::Key m_hudKey = hk::InvalidKey;
    hk::Key m_sectionKey = hk::InvalidKey;
    hk::Key m_orientationKey = hk::InvalidKey;
    hk::Key m_targetKey = hk::InvalidKey;
    // staking arrow: north, east, elevation, heading, speed
    int m_arrowRedrawForced = 0;
    int m_arrowShown = 0;
    double m_arrow[5] = {};
    QString m_scaleBarLabel;
    int m_scaleBarX = 0;
    int m_zoomSelectionBusy = 0;
    int m_errorHandler = 0;
    std::unique_ptr<HSelectionSet> m_selectionSet;
    int m_redraws = 0;
    int m_lastRedrawFlags = 0;
    UpdateLock m_updateMutex; // MutexToProtectUpdate
};

// Suspends map redraws for a batch of scene edits and redraws once at its
// end unless cancelled.
struct NDCRedrawGuard
{
    NDCRedrawGuard();
    ~NDCRedrawGuard();
    NDCRedrawGuard(const NDCRedrawGuard&) = delete;
    NDCRedrawGuard& operator=(const NDCRedrawGuard&) = delete;
    int savedReady = 0;
    int cancel = 0;
};
