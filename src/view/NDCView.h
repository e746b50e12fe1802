#pragma once

// The map view on the graphics kit: its window and scene segments, the
// update lock that serialises redraws, the colour map and the selectability
// switches. The widget that shows it is attached with AttachWidget; until
// then the view draws into an image (RenderImage).

#include "platform/graphics/HBase.h"

#include <QString>

#include <memory>
#include <mutex>

class NDCModel;
class QWidget;

class NDCView : public HBaseView
{
public:
    // window may be null: attach a widget later.
    NDCView(NDCModel* model, QWidget* window = nullptr);
    ~NDCView() override;

    void Init() override;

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

    // The application's ready flag and main view, set by the application
    // (the view cannot reach the application object itself).
    // pending: the application makes no map view yet, so nothing calls
    // SetMainView.
    static void SetReady(int ready);
    static int IsReady();
    static void SetMainView(NDCView* view);
    static NDCView* GetMainView();

    // The update lock; exposed so a test can hold it.
    std::recursive_timed_mutex& UpdateMutex() { return m_updateMutex; }

private:
    void RedrawAll(int flags);

    NDCModel* m_ndcModel;
    hk::Key m_workareaKey = hk::InvalidKey;
    hk::Key m_hudKey = hk::InvalidKey;
    hk::Key m_sectionKey = hk::InvalidKey;
    int m_errorHandler = 0;
    std::unique_ptr<HSelectionSet> m_selectionSet;
    int m_redraws = 0;
    std::recursive_timed_mutex m_updateMutex; // MutexToProtectUpdate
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
