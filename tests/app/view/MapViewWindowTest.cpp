// The map view window in the running program, on the map view it made
// itself: pointer input reaching the operators, the operator switch, camera
// tools and cursors, the standard view, the camera history, painting and
// the main window kept above the input panel. The run on a private X server
// at the end drags and taps with xdotool.

#include "view/PromptLines.h"
#include "app/PickBarsFixture.h"

#include "app/QuorvexView.h"
#include "linework/groupcodes/GroupCodes.h"
#include "platform/graphics/HBase.h"
#include "platform/mfc/ModalScript.h"
#include "platform/shell/Shell.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCOperators.h"
#include "view/NDCPickOperators.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QProcess>

#include <cmath>

namespace {

// One pixel of play, because Pixel() cuts a projected position down to whole pixels: a point that
// falls at x = 100.7 is pressed at 100, so positions read back after a camera move can differ by a
// fraction of a pixel.
constexpr double kTolerancePx = 1.0;

// Hears the frame's hand-over of map picks.
class PickLog : public IPickListener
{
public:
    int OnPickNotify(int, const void* item, int, int kind) override
    {
        // The cast is unchecked, so point means something only for a kind that carries a CgPoint.
        // The tests compare the pointer and never follow it, and for the closing notice they read
        // the kind alone.
        picks.push_back({kind, static_cast<const CgPoint*>(item)});
        return 1;
    }
    struct Pick
    {
        int kind;
        const CgPoint* point;
    };
    std::vector<Pick> picks;
};

// An operator that writes down what reaches it.
class RecordingOperator : public HBaseOperator
{
public:
    // One entry per handler call, in order of arrival. The type comes from the handler that ran,
    // while pixel and flags are copied out of the event, so the log stays valid after the event is
    // gone.
    struct Seen
    {
        int type;
        QPointF pixel;
        unsigned flags;
    };
    RecordingOperator(HBaseView* view, std::vector<Seen>* log) : HBaseOperator(view), m_log(log) {}
    int OnLButtonDown(HEventInfo& e) override { return Note(e, HEventInfo::LButtonDown); }
    int OnLButtonUp(HEventInfo& e) override { return Note(e, HEventInfo::LButtonUp); }
    // A move with the left button down is logged as a plain MouseMove. The three handlers
    // overridden here are the ones that write to the log; whatever reaches another handler leaves
    // no entry.
    int OnLButtonDownAndMove(HEventInfo& e) override { return Note(e, HEventInfo::MouseMove); }

private:
    int Note(HEventInfo& e, int type)
    {
        m_log->push_back({type, e.GetPixel(), e.GetFlags()});
        return Ready;
    }
    // Borrowed from the test, which reads it once the events have been sent.
    std::vector<Seen>* m_log;
};

// A pan operator that says when it is deleted.
class CountedPan : public NDCOpCameraPan
{
public:
    CountedPan(HBaseView* view, int* deleted) : NDCOpCameraPan(view), m_deleted(deleted) {}
    // The counter belongs to the test and must outlive the operator, since this destructor writes
    // to it.
    ~CountedPan() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// A second view window of the program, for what the program's own cannot
// show: its default processing, operators that cannot be made, a fresh start.
class ProbeWindow : public CQuorvexView
{
public:
    // Notes the message and stops there, so a test can compare the exact sequence of messages that
    // the window passed on for default processing.
    LRESULT DefWindowProc(UINT message, WPARAM, LPARAM) override
    {
        defaults.push_back(message);
        return 0;
    }
    // The checks run in this order: cannotMake wins over everything, then a pan is replaced by a
    // counting one if a counter is set, and the rest is made as in the program. The counting pan
    // is built on the application's view, since that is the view a probe works on too.
    HBaseOperator* MakeOperator(OperatorType type, int mode) override
    {
        if (cannotMake)
            return nullptr;
        if (type == OperatorType::Pan && pansDeleted)
            return new CountedPan(QVGetApp()->GetHoopsView(), pansDeleted);
        return CQuorvexView::MakeOperator(type, mode);
    }
    std::vector<UINT> defaults;
    // Can be switched in the middle of a test: one operator is made normally first, and the
    // requests after it then fail.
    bool cannotMake = false;
    int* pansDeleted = nullptr; // set: pans that count their deletion
};

struct Camera
{
    float position[3], target[3], field[2];
    // Compares floats exactly, without tolerance: a camera taken back from the history, or left
    // alone by a click, must have the very same values. Projection and view mode take no part, so
    // tests that care about them check them separately.
    bool operator==(const Camera& o) const
    {
        for (int i = 0; i < 3; ++i)
            if (position[i] != o.position[i] || target[i] != o.target[i])
                return false;
        return field[0] == o.field[0] && field[1] == o.field[1];
    }
};

// Tests take window, widget and view from here. The three belong together: events sent to widget
// arrive in window, which works on view, and the conversions below use the scene of that same
// view.
class MapWindow : public PickBarsApp
{
protected:
    bool UseProgramView() const override { return true; }

    void SetUp() override
    {
        PickBarsApp::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would go on to use a frame that may not exist.
        if (HasFatalFailure())
            return;
        window = frame->GetView();
        ASSERT_NE(window, nullptr);
        widget = window->GetWidget();
        ASSERT_NE(widget, nullptr);
        frame->RecalcLayout();
        // Conversions between world and pixels depend on the size of the graphics window, which
        // follows the widget with a delay. A test that started before the two agree would compute
        // its click positions for the wrong size.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return hk::ShowWindowSize(view->GetViewKey()) == widget->size(); }));
    }
    void TearDown() override
    {
        // The input panel is a single shared instance, so one left open would carry over into the
        // next test and change the size of its main window.
        CInputPanel::Instance().Close();
        PickBarsApp::TearDown();
    }

    Camera CameraNow() const
    {
        Camera c;
        view->GetCameraState(c.position, c.target, c.field);
        return c;
    }
    // The whole pixel at a world point, as a mouse event carries it.
    QPointF Pixel(double x, double y) const
    {
        // The point is taken at height 0. In the plan view the height does not move the pixel, so
        // a point stored at height 3 is still hit; in a front view it does, and tests there
        // convert full world points themselves.
        hk::DPt out;
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {x, y, 0}, "local pixels", &out));
        return QPointF(QPoint(int(out.x), int(out.y)));
    }
    hk::DPt World(QPointF pixel) const
    {
        hk::DPt out;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // After a failure the value returned is of no use, but the test is already marked as
        // failed.
        EXPECT_TRUE(
            hk::ComputeCoordinates(view->GetSceneKey(), "local pixels", {pixel.x(), pixel.y(), 0}, "world", &out));
        return out;
    }
    // A mouse event as Qt hands it to the window's widget.
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The argument held is the state after the event: a press includes its own button, a
        // release no longer does, and a move names no button of its own. sendEvent runs the
        // handlers before it returns, so tests can check results at once without pumping events.
        QMouseEvent e(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
    template <class T>
    T* Current() const
    {
        // Null if the view has no operator or one of another type. The operator stays the view's,
        // so the pointer must not be kept across a switch of operator.
        return dynamic_cast<T*>(view->GetOperator());
    }

    CQuorvexView* window = nullptr;
    QWidget* widget = nullptr;
};

// ------------------------------------------------------------------ creation

TEST_F(MapWindow, TheFirstActivationMadeTheOneViewOnTheWindowAndTheStartResetPushedNothing)
{
    EXPECT_EQ(NDCView::GetMainView(), view);
    EXPECT_EQ(view->GetWidget(), widget);
    EXPECT_TRUE(window->IsActive());
    // The new project's view reset was the first: nothing was pushed, and it
    // left the plan view with the pick operator of code 1.
    EXPECT_EQ(window->GetHistoryTop(), -1);
    EXPECT_EQ(view->GetViewMode(), 2);
    auto* pick = Current<NDCOpSelectAperture>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetMode(), 1);

    // Activating again, or asking for the view again, makes no second one.
    window->OnActivateView(FALSE, nullptr, window);
    EXPECT_FALSE(window->IsActive());
    window->OnActivateView(TRUE, window, nullptr);
    // Asks outright for a view while one exists. The comparison of pointers that follows shows
    // that the existing one was kept and not replaced by an equal one.
    window->CreateGraphicsView(app->GetNdcModel());
    EXPECT_EQ(app->GetHoopsView(), view);
    EXPECT_TRUE(window->IsActive());
}

TEST_F(MapWindow, WithoutAViewEveryMessageAndOperationDoesNothing)
{
    // Clears the application's pointer only. The fixture's own pointer still holds the view, which
    // is how it can be handed back at the end of the test.
    app->SetHoopsView(nullptr);
    const QPointF at(100, 100);
    // The left press comes first and the middle drag runs inside it, so the handlers for both
    // buttons and for a move with both held are each entered without a view. No capture and no pan
    // may be left behind.
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton);
    Mouse(QEvent::MouseMove, at + QPointF(20, 0), Qt::NoButton, Qt::LeftButton | Qt::MiddleButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::MiddleButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->IsMiddlePanActive());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    widget->repaint();
    window->SetPanOperator(1);
    window->SetZoomBoxOperator(1);
    window->SetOrbitOperator(1);
    window->RestoreOperator();
    window->ResetView();
    window->CameraHistory(1);
    window->CameraHistory(0);
    EXPECT_EQ(window->GetHistoryTop(), -1);
    // The operator switch still remembers what was asked for.
    window->SetOperator(3);
    EXPECT_EQ(window->GetOperatorCode(), 3);
    EXPECT_EQ(window->GetOperatorKind(), CQuorvexView::KindPick);
    app->SetHoopsView(view); // the application deletes it at exit
}

// ------------------------------------------------------------------ operators

TEST_F(MapWindow, TheOperatorCodeChoosesTapWindowOrKeepsTheOperator)
{
    struct Case
    {
        int code;
        enum { Tap, Window, Kept } installs;
    };
    const Case cases[] = {{0, Case::Tap},    {1, Case::Tap},    {2, Case::Tap},    {3, Case::Tap},
                          {4, Case::Tap},    {5, Case::Tap},    {6, Case::Window}, {7, Case::Window},
                          {8, Case::Window}, {9, Case::Kept},   {10, Case::Tap},   {11, Case::Kept},
                          {-1, Case::Kept}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each row starts from a pan. Otherwise code 1 after code 0 would find a tap operator
        // already there, and a row that installs nothing could not be told from one that installs
        // the right thing.
        window->SetPanOperator(1);
        HBaseOperator* before = view->GetOperator();
        ASSERT_NE(Current<NDCOpCameraPan>(), nullptr);
        window->SetOperator(c.code);
        EXPECT_EQ(window->GetOperatorCode(), c.code);
        // The kind turns to pick even where the operator is kept. With code 9, for example, the
        // view still holds the pan, while the window already reports code 9 and KindPick.
        EXPECT_EQ(window->GetOperatorKind(), CQuorvexView::KindPick);
        switch (c.installs) {
        case Case::Tap:
            ASSERT_NE(Current<NDCOpSelectAperture>(), nullptr);
            EXPECT_EQ(Current<NDCOpSelectAperture>()->GetMode(), c.code);
            break;
        case Case::Window:
            ASSERT_NE(Current<NDCOpSelectArea>(), nullptr);
            EXPECT_EQ(Current<NDCOpSelectArea>()->GetMode(), c.code);
            break;
        case Case::Kept:
            EXPECT_EQ(view->GetOperator(), before);
            // Going back from a tool installs nothing new for such a code.
            window->RestoreOperator();
            EXPECT_EQ(view->GetOperator(), before);
            // The tool code is cleared although the pan object is still installed: it was 6 while
            // the pan tool was on and is 0 after going back.
            EXPECT_EQ(view->GetToolCode(), 0);
            break;
        }
    }
}

TEST_F(MapWindow, TheFramesOperatorSwitchReachesTheWindow)
{
    // The frame passes the code on to the window, which installs the operator in the view. Code 7
    // must give a window selection and code 1 a tap, and each operator must carry the code it was
    // made for as its mode.
    frame->SetMapOperator(7, nullptr);
    EXPECT_EQ(window->GetOperatorCode(), 7);
    ASSERT_NE(Current<NDCOpSelectArea>(), nullptr);
    EXPECT_EQ(Current<NDCOpSelectArea>()->GetMode(), 7);
    frame->SetMapOperator(1, nullptr);
    ASSERT_NE(Current<NDCOpSelectAperture>(), nullptr);
    EXPECT_EQ(Current<NDCOpSelectAperture>()->GetMode(), 1);
}

TEST_F(MapWindow, CameraToolsInstallTheirOperatorPromptToolCodeAndCursor)
{
    // Text set with 0 is the standing prompt. A tool's prompt covers it without erasing it, so it
    // has to show again as soon as the tool is switched off.
    view->SetPromptText("Standing", 0);
    struct Case
    {
        const char* name;
        void (CQuorvexView::*tool)(int);
        std::function<bool(HBaseOperator*)> isTool;
        int toolCode, kind, prompt;
        Qt::CursorShape cursor;
    };
    // The null pointer passed in only carries a type. The inner lambda takes that type with
    // decltype and tests the operator against it; the pointer itself is never followed.
    auto is = [](auto* sample) {
        return [](HBaseOperator* op) { return dynamic_cast<decltype(sample)>(op) != nullptr; };
    };
    const Case cases[] = {
        {"pan", &CQuorvexView::SetPanOperator, is((NDCOpCameraPan*)nullptr), 6, CQuorvexView::KindPan, 22156,
         Qt::SizeAllCursor},
        {"zoom", &CQuorvexView::SetZoomOperator, is((NDCOpCameraZoom*)nullptr), 1, CQuorvexView::KindZoom, 22157,
         Qt::CrossCursor},
        {"zoom box", &CQuorvexView::SetZoomBoxOperator, is((NDCOpCameraZoomBox*)nullptr), 2,
         CQuorvexView::KindZoomBox, 22158, Qt::CrossCursor},
        // orbit leaves the kind of the operator before it (the pick)
        {"orbit", &CQuorvexView::SetOrbitOperator, is((NDCOpCameraOrbit*)nullptr), 12, CQuorvexView::KindPick,
         22162, Qt::CrossCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 1 is what switching a tool off must lead back to. It also sets the kind to pick,
        // which the orbit row relies on, as orbit leaves the kind as it finds it.
        window->SetOperator(1);
        (window->*c.tool)(1);
        EXPECT_TRUE(c.isTool(view->GetOperator()));
        EXPECT_EQ(view->GetToolCode(), c.toolCode);
        EXPECT_EQ(window->GetOperatorKind(), c.kind);
        EXPECT_EQ(view->GetPromptText(), CLoadStr(c.prompt));
        // Without this, a text missing from the string table would make both sides of the
        // comparison above empty, and that check would pass.
        EXPECT_FALSE(view->GetPromptText().isEmpty());
        EXPECT_EQ(view->GetStandingPrompt(), "Standing");
        EXPECT_EQ(widget->cursor().shape(), c.cursor);
        // Off goes back to the selection operator of the stored code.
        (window->*c.tool)(0);
        EXPECT_EQ(view->GetToolCode(), 0);
        EXPECT_EQ(view->GetPromptText(), "Standing");
        ASSERT_NE(Current<NDCOpSelectAperture>(), nullptr);
        EXPECT_EQ(Current<NDCOpSelectAperture>()->GetMode(), 1);
        EXPECT_EQ(window->GetOperatorKind(), CQuorvexView::KindPick);
    }
    // Only 1 means on for zoom, zoom box and orbit; pan takes any nonzero value.
    window->SetZoomOperator(2);
    EXPECT_NE(Current<NDCOpSelectAperture>(), nullptr);
    window->SetPanOperator(2);
    EXPECT_NE(Current<NDCOpCameraPan>(), nullptr);

    // Orbiting turns on the perspective; the standard view takes it back.
    window->SetOrbitOperator(1);
    EXPECT_EQ(view->GetProjMode(), HBaseView::ProjPerspective);
    // Two things are checked: the mode the view reports and the projection its scene really uses.
    // Orbit and reset have to change both together.
    EXPECT_EQ(hk::ShowNetCamera(view->GetSceneKey()).projection, hk::Projection::Perspective);
    window->ResetView();
    EXPECT_EQ(view->GetProjMode(), HBaseView::ProjOrthographic);
    EXPECT_EQ(hk::ShowNetCamera(view->GetSceneKey()).projection, hk::Projection::Orthographic);

    // Code 0 (a bar takes the map's taps) has the window's default cursor.
    window->SetOperator(0);
    // Looks at the attribute and not at the cursor's shape, because an arrow set on purpose has
    // the same shape as no cursor at all. Cleared, it means that the widget uses the cursor of its
    // surroundings.
    EXPECT_FALSE(widget->testAttribute(Qt::WA_SetCursor));
    window->SetOperator(2);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MapWindow, AnOperatorThatCannotBeMadeLeavesTheCurrentOne)
{
    // The probe has no map view of its own. Its tools are installed in the application's view,
    // which is why the checks below look at view.
    ProbeWindow probe;
    probe.SetPanOperator(1);
    HBaseOperator* pan = view->GetOperator();
    ASSERT_NE(dynamic_cast<NDCOpCameraPan*>(pan), nullptr);
    const QString prompt = view->GetPromptText();
    probe.cannotMake = true;
    using Tool = void (CQuorvexView::*)(int);
    for (Tool tool : {&CQuorvexView::SetZoomOperator, &CQuorvexView::SetZoomBoxOperator,
                      &CQuorvexView::SetOrbitOperator, &CQuorvexView::SetOperator}) {
        (probe.*tool)(1);
        // The same pointer shows that the pan was neither removed nor rebuilt. A tool therefore
        // has to make its operator before it changes anything else.
        EXPECT_EQ(view->GetOperator(), pan);
        EXPECT_EQ(view->GetPromptText(), prompt);
        // Matters for orbit, which turns on the perspective: it may do so only once it has its
        // operator.
        EXPECT_EQ(view->GetProjMode(), HBaseView::ProjOrthographic);
    }
    EXPECT_EQ(view->GetToolCode(), 6);
    // Nor does a middle press that cannot make its pan change anything.
    probe.OnMButtonDown(MK_MBUTTON, CPoint(50, 50));
    EXPECT_FALSE(probe.IsMiddlePanActive());
    EXPECT_EQ(view->GetOperator(), pan);
}

TEST_F(MapWindow, ZoomBoxIsTheProgramsInThePlanViewAndTheKitsInAnyOther)
{
    // The two points differ in height, 0 and 40, so that the job also has some extent when seen
    // from the front.
    JobPoint(Pnt("1", -30, -20, 0));
    JobPoint(Pnt("2", 30, 20, 40));
    window->SetZoomBoxOperator(1);
    EXPECT_NE(Current<NDCOpCameraZoomBox>(), nullptr);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(22158));

    view->SetViewDirection(4);
    // The tool is chosen again now that the front view is set. Tool code and cursor are the same
    // as in the plan view, but the operator and its prompt are others.
    window->SetZoomBoxOperator(1);
    ASSERT_NE(Current<HOpCameraZoomBox>(), nullptr);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(22159));
    EXPECT_EQ(view->GetToolCode(), 2);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);

    // A box dragged in the front view fills the view afterwards.
    const QPointF a(QPoint(widget->width() / 5, widget->height() * 3 / 10));
    const QPointF b(QPoint(widget->width() * 9 / 20, widget->height() * 2 / 5));
    // The world positions of the corners are taken before the drag, since the drag changes the
    // camera. Converting the same world points afterwards tells where the box ended up on the
    // screen.
    const hk::DPt wa = World(a), wb = World(b);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    hk::DPt ca, cb;
    ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", wa, "local pixels", &ca));
    ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", wb, "local pixels", &cb));
    EXPECT_NEAR((ca.x + cb.x) / 2, widget->width() / 2.0, kTolerancePx);
    EXPECT_NEAR((ca.y + cb.y) / 2, widget->height() / 2.0, kTolerancePx);
    // The box is a quarter of the map wide (9/20 - 1/5) and a tenth high (2/5 - 3/10). Enlarged
    // four times it takes the full width and 0.4 of the height, so the larger of the two shares
    // must come to 1 and the smaller is free.
    const double fill =
        std::max(std::fabs(ca.x - cb.x) / widget->width(), std::fabs(ca.y - cb.y) / widget->height());
    EXPECT_NEAR(fill, 1.0, 0.01);
    // The band drawn while dragging is gone.
    EXPECT_TRUE(hk::FindContents(hk::ShowSegment(view->GetWindowspaceKey()), "polyline").empty());

    // A click without a drag changes nothing.
    const Camera before = CameraNow();
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(CameraNow() == before);
}

// The zoom window of the plan view: a box dragged around part of the job
// fills the map with what it held.
TEST_F(MapWindow, ZoomWindowInThePlanViewZoomsToTheBox)
{
    JobPoint(Pnt("1", -30, -20, 0));
    JobPoint(Pnt("2", 30, 20, 0));
    JobPoint(Pnt("3", 2, 1, 0));
    JobPoint(Pnt("4", 9, 6, 0));
    view->SetViewDirection(2);
    // The reset puts a selection operator in place, so it has to come before the zoom tool is
    // chosen.
    window->ResetView();
    window->SetZoomBoxOperator(1);
    ASSERT_NE(Current<NDCOpCameraZoomBox>(), nullptr);
    const Camera before = CameraNow();
    const QPointF a = Pixel(-1, -1), b = Pixel(12, 8);
    const hk::DPt wa = World(a), wb = World(b);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    const Camera after = CameraNow();
    // The box is 13 by 9 world units in a job of 60 by 40, so the field must shrink by far more
    // than half.
    EXPECT_LT(after.field[0], before.field[0] / 2) << "zoomed in";
    view->SafeUpdate(1);
    frame->GetWidget()->grab().toImage().save(cmdtest::ScreenshotPath("map-zoom-window-640x480"));
    // Both corners of the box, and the points inside it, are on the map.
    for (const hk::DPt& w : {wa, wb, hk::DPt{2, 1, 0}, hk::DPt{9, 6, 0}}) {
        // The corners of the box may lie right on the edge of the map, where cutting to whole
        // pixels can push them just outside; hence the tolerance on all four sides.
        const QPointF px = Pixel(w.x, w.y);
        EXPECT_GE(px.x(), -kTolerancePx) << w.x << "," << w.y;
        EXPECT_LE(px.x(), widget->width() + kTolerancePx) << w.x << "," << w.y;
        EXPECT_GE(px.y(), -kTolerancePx) << w.x << "," << w.y;
        EXPECT_LE(px.y(), widget->height() + kTolerancePx) << w.x << "," << w.y;
    }
}

// ------------------------------------------------------------------ pointer input

TEST_F(MapWindow, ALeftDragWithTheWindowPickHandsOverThePointsInside)
{
    const CgPoint* inside = JobPoint(Pnt("11", 10, 10, 0));
    JobPoint(Pnt("12", 40, 30, 0));
    PickLog log;
    frame->SetMapOperator(6, &log);
    const QPointF from = Pixel(0, 20), to = Pixel(20, 0);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The capture lasts from press to release, so that a drag that leaves the window still
    // delivers its moves and its release here.
    EXPECT_EQ(CWnd::GetCapture(), window);
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Two entries: point 11 at (10, 10), which lies in the square from 0 to 20, and the notice
    // that the selection ended. Point 12 at (40, 30) is outside and must not add a third.
    ASSERT_EQ(log.picks.size(), 2u);
    EXPECT_EQ(log.picks[0].kind, 2);
    EXPECT_EQ(log.picks[0].point, inside);
    EXPECT_EQ(log.picks[1].kind, 9); // the window selection ended
}

TEST_F(MapWindow, AMiddleDragDuringALeftDragPansAndBothOperatorsSeeTheMoves)
{
    std::vector<RecordingOperator::Seen> seen;
    view->ReplaceOperator(new RecordingOperator(view, &seen));
    HBaseOperator* current = view->GetOperator();
    const Camera start = CameraNow();
    const QPointF press(200, 150), m1(300, 200), m2(340, 170), last(360, 180);
    // Taken at m1, where the middle button goes down, and not at the left press: this is the point
    // the pan has to hold on to.
    const hk::DPt grabbed = World(m1);

    Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonPress, m1, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton);
    ASSERT_TRUE(window->IsMiddlePanActive());
    EXPECT_NE(dynamic_cast<NDCOpCameraPan*>(window->GetMiddlePanOperator()), nullptr);
    // The middle pan is held by the window beside the view's operator and does not replace it.
    // That is how one move can reach both, and why the left drag carries on after the pan ends.
    EXPECT_EQ(view->GetOperator(), current);
    Mouse(QEvent::MouseMove, m2, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton);
    Mouse(QEvent::MouseButtonRelease, m2, Qt::MiddleButton, Qt::LeftButton);
    EXPECT_FALSE(window->IsMiddlePanActive());
    EXPECT_EQ(window->GetMiddlePanOperator(), nullptr);
    Mouse(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);

    // The pan kept the grabbed world point under the pointer.
    const QPointF now = Pixel(grabbed.x, grabbed.y);
    // The pan moves the map by (40, -30), from m1 to m2. The later move to last comes after the
    // middle release; if it still panned, the point would be off by another (20, 10).
    EXPECT_NEAR(now.x(), m2.x(), kTolerancePx);
    EXPECT_NEAR(now.y(), m2.y(), kTolerancePx);
    // It kept the camera before it moved the map.
    ASSERT_EQ(window->GetHistoryTop(), 0);
    const CQuorvexView::CameraEntry& kept = window->GetHistoryEntry(0);
    EXPECT_EQ(kept.target[0], start.target[0]);
    EXPECT_EQ(kept.target[1], start.target[1]);
    // The left operator saw its press, both moves and its release, with the
    // buttons held at each.
    ASSERT_EQ(seen.size(), 4u);
    const int types[] = {HEventInfo::LButtonDown, HEventInfo::MouseMove, HEventInfo::MouseMove,
                         HEventInfo::LButtonUp};
    const QPointF at[] = {press, m2, last, last};
    const unsigned flags[] = {HEventInfo::LButtonFlag, HEventInfo::LButtonFlag | HEventInfo::MButtonFlag,
                              HEventInfo::LButtonFlag, 0};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].type, types[i]);
        EXPECT_EQ(seen[i].pixel, at[i]);
        EXPECT_EQ(seen[i].flags, flags[i]);
    }
}

TEST_F(MapWindow, ALeftReleaseWithoutOperatorGetsDefaultProcessingOnlyAfterAPressInTheWindow)
{
    view->ReplaceOperator(nullptr);
    enum Step { Down, Up, Move };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<UINT> defaults;
    };
    // The window remembers a press and forgets it at the release. With Down, Up, Up the first
    // release is passed on and the second is dropped, just like a release whose press happened
    // elsewhere.
    const Case cases[] = {
        {"release after a press elsewhere", {Up}, {}},
        {"press and release in the window", {Down, Up}, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"a second release", {Down, Up, Up}, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"moves", {Move}, {WM_MOUSEMOVE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new probe for each case, so that neither a remembered press nor logged messages carry
        // over from the case before.
        ProbeWindow probe;
        for (Step s : c.steps) {
            if (s == Down)
                probe.OnLButtonDown(MK_LBUTTON, CPoint(10, 10));
            else if (s == Up)
                probe.OnLButtonUp(0, CPoint(10, 10));
            else
                probe.OnMouseMove(0, CPoint(12, 10));
        }
        EXPECT_EQ(probe.defaults, c.defaults);
    }
}

TEST_F(MapWindow, ATapOnAStoredPointSelectsItAndTheWindowKeepsThePick)
{
    CgPoint* point = JobPoint(Pnt("21", 12, -8, 3));
    const QPointF at = Pixel(12, -8);
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frame->GetSelectedPointName(), "21");
    EXPECT_EQ(window->GetPickedPoint(), point);
    // The position is kept in screen coordinates and not in those of the widget, hence the mapping
    // before the comparison.
    EXPECT_EQ(window->GetPickedPosition(), widget->mapToGlobal(at.toPoint()));
    // Null values are not taken.
    window->SetPickedPoint(nullptr);
    window->SetPickedPosition(nullptr);
    EXPECT_EQ(window->GetPickedPoint(), point);
    EXPECT_EQ(window->GetPickedPosition(), widget->mapToGlobal(at.toPoint()));
}

TEST_F(MapWindow, APanHeldWhenTheWindowGoesGoesWithIt)
{
    // Declared before the probe, so that it is still there when the last pan is deleted.
    int deleted = 0;
    auto probe = std::make_unique<ProbeWindow>();
    // Must be set before the first press, because the choice of a counting pan is made at the
    // moment the operator is created.
    probe->pansDeleted = &deleted;
    probe->OnMButtonDown(MK_MBUTTON, CPoint(40, 40));
    ASSERT_TRUE(probe->IsMiddlePanActive());
    // a second press drops the pan of the first
    probe->OnMButtonDown(MK_MBUTTON, CPoint(40, 40));
    EXPECT_EQ(deleted, 1);
    probe.reset(); // the middle button still down
    // One deletion came from the second press, the other from the window's end. A count of 1 here
    // would mean that the held pan was leaked.
    EXPECT_EQ(deleted, 2);
    // The map view and its own operator are the application's and stay.
    EXPECT_NE(Current<NDCOpSelectAperture>(), nullptr);
}

// ------------------------------------------------------------------ standard view and history

TEST_F(MapWindow, TheFirstResetPushesNothingAndTheSecondPushesTheCamera)
{
    JobPoint(Pnt("31", -50, -40, 0));
    JobPoint(Pnt("32", 50, 40, 0));
    // The fixture's window already had its first reset when the program started. A new window is
    // needed to see what a first reset does.
    ProbeWindow fresh;
    view->SetPromptText("Standing", 0);
    window->SetPanOperator(1);
    fresh.ResetView();
    EXPECT_EQ(fresh.GetHistoryTop(), -1);
    EXPECT_EQ(view->GetViewMode(), 2);
    EXPECT_EQ(view->GetToolCode(), 0);
    EXPECT_EQ(view->GetPromptText(), "Standing");
    EXPECT_NE(Current<NDCOpSelectAperture>(), nullptr);

    // Moves the map away from the standard view, so that the camera pushed by the next reset can
    // be told from the one the reset sets.
    view->PanSteps(3, 2);
    const Camera moved = CameraNow();
    fresh.ResetView();
    ASSERT_EQ(fresh.GetHistoryTop(), 0);
    const CQuorvexView::CameraEntry& kept = fresh.GetHistoryEntry(0);
    EXPECT_EQ(kept.target[0], moved.target[0]);
    EXPECT_EQ(kept.target[1], moved.target[1]);
    EXPECT_EQ(kept.field[0], moved.field[0]);

    // With the point chooser up, the reset leaves the marker pick of mode 2.
    frame->EnterSelectPoint(1);
    ASSERT_EQ(frame->GetMode(), FrameModes::PointChooser);
    fresh.ResetView();
    ASSERT_NE(Current<NDCOpSelectAperture>(), nullptr);
    EXPECT_EQ(Current<NDCOpSelectAperture>()->GetMode(), 2);
    EXPECT_EQ(fresh.GetOperatorCode(), 2);
    frame->EnterSelectPoint(0);

    // While a section is shown the reset shows it from the front, pushing nothing.
    view->SetSectionFlag(1);
    // Read at this point because the reset under the point chooser may have added an entry of its
    // own; the section reset is compared with this value and not with a fixed number.
    const int top = fresh.GetHistoryTop();
    fresh.ResetView();
    EXPECT_EQ(view->GetViewMode(), 4);
    EXPECT_EQ(fresh.GetHistoryTop(), top);
    view->SetSectionFlag(0);
}

TEST_F(MapWindow, ElevenPushesKeepTheTenNewestAndTenPopsGiveThemBackNewestFirst)
{
    // Gives each index a camera of its own, made of small whole numbers that a float holds
    // exactly, so the exact comparison is fair. Index 3 gives the target (3, 6, 0), seen from 1000
    // above, and the field 103 by 78.
    auto cameraOf = [](int i) {
        const float f = float(i);
        return Camera{{f, 2 * f, 1000}, {f, 2 * f, 0}, {100 + f, 75 + f}};
    };
    for (int i = 0; i < 11; ++i) {
        const Camera c = cameraOf(i);
        view->SetCameraState(c.position, c.target, c.field);
        window->CameraHistory(1);
    }
    // The top is an index and not a count: 9 means ten entries, and -1 means none. Camera 0, the
    // oldest of the eleven, has been dropped.
    EXPECT_EQ(window->GetHistoryTop(), 9);
    // Puts a camera in place that was never pushed. Without it camera 10 would still be set, and a
    // first pop that did nothing would pass unnoticed.
    view->SetCameraState(cameraOf(99).position, cameraOf(99).target, cameraOf(99).field);
    for (int i = 10; i >= 1; --i) {
        SCOPED_TRACE(i);
        window->CameraHistory(0);
        EXPECT_TRUE(CameraNow() == cameraOf(i));
    }
    EXPECT_EQ(window->GetHistoryTop(), -1);
    // The oldest went; an empty history pops nothing.
    window->CameraHistory(0);
    EXPECT_TRUE(CameraNow() == cameraOf(1));
    EXPECT_EQ(window->GetHistoryTop(), -1);
}

// ------------------------------------------------------------------ painting

TEST_F(MapWindow, APaintRedrawsOnceWithTheScaleBarAndDoesNotKeepPainting)
{
    // Settle whatever the start asked for: no redraw for a while.
    for (int quiet = 0, last = -1, rounds = 0; quiet < 10 && rounds < 1000; ++rounds) {
        QCoreApplication::processEvents();
        // Counts rounds in a row without a redraw and starts again at 0 whenever one happens. As
        // last begins at -1, the first round never counts as quiet. The limit on rounds ends the
        // loop even if redraws never stop.
        quiet = view->RedrawCount() == last ? quiet + 1 : 0;
        last = view->RedrawCount();
    }
    int before = view->RedrawCount();
    widget->repaint();
    // repaint() paints before it returns, so the count can be compared exactly. The rounds of
    // events further down would show a paint that asks for the next one.
    EXPECT_EQ(view->RedrawCount(), before + 1);
    EXPECT_EQ(view->LastRedrawFlags(), 1);
    const int after = view->RedrawCount();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(view->RedrawCount(), after);

    // Not before a project is shown, nor while the program is not ready.
    for (int shown : {0, 1}) {
        // One condition is missing in each pass: first no project is shown although the program is
        // ready, then a project is shown but the program is not ready. Either one alone must hold
        // back the redraw.
        app->ProjectShown = shown;
        app->ReadyFlag = shown ? 0 : 1;
        before = view->RedrawCount();
        widget->repaint();
        EXPECT_EQ(view->RedrawCount(), before);
    }
    app->ProjectShown = 1;
    app->ReadyFlag = 1;
}

TEST_F(MapWindow, APaintKeepsTheMainWindowAboveTheInputPanel)
{
    CInputPanel& panel = CInputPanel::Instance();
    panel.SetOpenHeight(80);
    const int w = app->ScreenWidth, h = app->ScreenHeight;
    struct Case
    {
        int keepAbove;
        bool open;
        QRect expected;
    };
    const QRect odd(0, 0, 300, 200);
    // The rows build on each other: open, closed and open again show that the window both shrinks
    // and grows back. On a screen 480 high, the open panel of 80 leaves 400. The last row closes
    // the panel with the rule off, and the window must stay at 300 by 200.
    const Case cases[] = {
        {1, true, QRect(0, 0, w, h - 80)},
        {1, false, QRect(0, 0, w, h)},
        {1, true, QRect(0, 0, w, h - 80)},
        {0, false, odd}, // left alone: it keeps whatever size it has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        app->KeepAboveInputPanel = c.keepAbove;
        if (c.keepAbove == 0)
            frame->MoveWindow(CRect(0, 0, 300, 200));
        panel.SetOpen(c.open);
        // It is the paint that fits the main window to the panel, so the geometry is checked only
        // after it.
        widget->repaint();
        EXPECT_EQ(frame->GetWidget()->geometry(), c.expected);
    }
    app->KeepAboveInputPanel = 1;
}

TEST_F(MapWindow, ASizeRepaintsTheGroupCodePanelOnlyWhileItsGroupShowsIt)
{
    CGroupCodeEngine* codes = app->GetGroupCodeEngine();
    ASSERT_NE(codes, nullptr);
    CGroupCodeGroup* group = nullptr;
    ASSERT_EQ(codes->Groups().AddGroup("KERBS", &group), 1);
    ASSERT_NE(group, nullptr);
    CWnd* panel = frame->GetGroupCodePanel();
    ASSERT_NE(panel, nullptr);
    panel->ShowWindow(SW_SHOW);
    struct PaintCount : QObject
    {
        int paints = 0;
        // Counts paints and returns false, so that the panel still receives each event and paints
        // as usual.
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    panel->GetWidget()->installEventFilter(&count);
    struct Case
    {
        int enabled, current, showPanel;
        bool repainted;
    };
    // The first row has all three conditions met; each of the others takes away exactly one, so
    // each condition is shown to be needed.
    const Case cases[] = {{1, 1, 1, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.current << c.showPanel);
        codes->SetEnabled(c.enabled);
        // The group just added is the last one, so its index is the count less one; -1 selects no
        // group.
        codes->Groups().SetCurrentGroup(c.current ? codes->Groups().GetGroupCount() - 1 : -1);
        group->SetShowPanel(c.showPanel);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Zeroed only after the pending events have run, because the settings changed above can
        // cause paints of their own. What is counted from here on follows from OnSize.
        count.paints = 0;
        window->OnSize(0, widget->width(), widget->height());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(count.paints > 0, c.repainted);
    }
    panel->GetWidget()->removeEventFilter(&count);
    codes->SetEnabled(0);
}

TEST_F(MapWindow, AModalDialogHoldsTheMapsRedrawsAndOneRedrawFollowsIt)
{
    // Starts at -1 so that the test fails if the queued answer never runs; starting from 0 would
    // look like redraws held back.
    int redrawsDuring = -1;
    // The answer runs while the dialog is up, so all three ways to ask for a redraw are tried at
    // that time. It has to be queued before the question is asked.
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        const int before = view->RedrawCount();
        view->SafeUpdate(0);
        window->OnDraw(nullptr);
        widget->repaint();
        redrawsDuring = view->RedrawCount() - before;
        return IDOK;
    });
    const int before = view->RedrawCount();
    CPrompt prompt("Held?", nullptr, 4);
    prompt.AskYesNo("Held?", 1);
    EXPECT_EQ(redrawsDuring, 0);
    // The requests held back during the dialog are merged: three were made, one redraw follows.
    EXPECT_EQ(view->RedrawCount(), before + 1);
    EXPECT_EQ(view->LastRedrawFlags(), 1);
}

} // namespace

namespace {

// A middle-button drag and a tap on the map: real ones from xdotool on an X
// server, else the events Qt would deliver.
class PointerInput
{
public:
    explicit PointerInput(QWidget* widget) : m_widget(widget) {}
    // On an X server the events come in later through the event loop, so the caller must pump
    // until it sees the effect. Without one they have been handled by the time this returns.
    // Callers wait in both cases.
    void MiddleDrag(QPoint from, QPoint to)
    {
        if (apptest::OnXServer()) {
            const QPoint a = m_widget->mapToGlobal(from), b = m_widget->mapToGlobal(to);
            // xdotool works in coordinates of the whole screen, hence the mapping. Button 2 is the
            // middle button in X. The drag goes out as one command, with press, move and release
            // in order.
            ASSERT_TRUE(apptest::RunTool("xdotool", {"mousemove", N(a.x()), N(a.y()), "mousedown", "2",
                                                     "mousemove", N(b.x()), N(b.y()), "mouseup", "2"}));
            return;
        }
        Send(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
        Send(QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
    }
    void Tap(QPoint at)
    {
        if (apptest::OnXServer()) {
            const QPoint a = m_widget->mapToGlobal(at);
            ASSERT_TRUE(apptest::RunTool("xdotool", {"mousemove", N(a.x()), N(a.y()), "click", "1"}));
            return;
        }
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

private:
    static QString N(int v) { return QString::number(v); }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), QPointF(m_widget->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(m_widget, &e);
    }
    QWidget* m_widget;
};

TEST_F(MapWindow, AMiddleDragMovesTheMapByTheDragAndATapSelectsThePoint)
{
    JobPoint(Pnt("41", 15, 10, 2));
    JobPoint(Pnt("42", -25, -12, 1));
    QWidget* main = frame->GetWidget();
    main->show();
    main->activateWindow();
    // A real pointer only reaches a window that is on the screen, so input starts once some part
    // of the map is visible.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return widget->isVisible() && !widget->visibleRegion().isEmpty(); }));
    PointerInput input(widget);

    const QPoint from(widget->width() / 2, widget->height() / 2);
    const QPoint to = from + QPoint(60, -40);
    const hk::DPt grabbed = World(QPointF(from));
    // The check after the drag is relative to this value: one drag must add one entry, whatever
    // the history already held.
    const int pushed = window->GetHistoryTop();
    input.MiddleDrag(from, to);
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        const QPointF now = Pixel(grabbed.x, grabbed.y);
        return !window->IsMiddlePanActive() && std::fabs(now.x() - to.x()) <= kTolerancePx
               && std::fabs(now.y() - to.y()) <= kTolerancePx;
    })) << "the grabbed point is at " << Pixel(grabbed.x, grabbed.y).x() << ", " << Pixel(grabbed.x, grabbed.y).y();
    EXPECT_EQ(window->GetHistoryTop(), pushed + 1);
    EXPECT_EQ(window->GetMiddlePanOperator(), nullptr);

    // The pixel is worked out after the drag, because the map has moved and the point now lies
    // elsewhere on the screen.
    input.Tap(Pixel(15, 10).toPoint());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetSelectedPointName() == "41"; }))
        << frame->GetSelectedPointName().toStdString();
    EXPECT_EQ(window->GetPickedPoint()->getName(), "41");

    // With the pan tool on, its prompt is shown over the map.
    window->SetPanOperator(1);
    view->SafeUpdate(1);
    QCoreApplication::processEvents();
    const QString shot = qEnvironmentVariable("QV_MAP_SCREENSHOT");
    // The variable is set for the run on the X server. There the whole screen is captured, with
    // what is really displayed; otherwise the main window is drawn into an image.
    if (!shot.isEmpty() && apptest::OnXServer()) {
        EXPECT_TRUE(apptest::RunTool("import", {"-window", "root", shot}));
    } else {
        const QImage picture = main->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        picture.save(cmdtest::ScreenshotPath("map-window-640x480"));
    }
}

TEST_F(MapWindow, InPortraitTheMapFillsTheWindowAndTheToolPromptFits)
{
    app->ScreenWidth = 480;
    app->ScreenHeight = 640;
    app->Landscape = 0;
    // The scaling is set up for the upright screen before the window takes its new size, so that
    // the layout and the prompt font are worked out with the new factors.
    app->GetHiDpi()->InitScaling(480, 640);
    frame->GetWidget()->show();
    frame->MoveWindow(CRect(0, 0, 480, 640));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetWidget()->size() == QSize(480, 640); }));
    frame->RecalcLayout();
    // The main window has its new size by now, but the graphics window follows separately; the
    // pixel width used for the prompts below must be the final one.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return hk::ShowWindowSize(view->GetViewKey()) == widget->size(); }));
    EXPECT_EQ(widget->width(), 480);
    JobPoint(Pnt("51", 10, 30, 0));
    JobPoint(Pnt("52", -15, -35, 0));
    for (auto tool : {&CQuorvexView::SetPanOperator, &CQuorvexView::SetZoomOperator,
                      &CQuorvexView::SetZoomBoxOperator, &CQuorvexView::SetOrbitOperator}) {
        (window->*tool)(1);
        // The scaled prompt is wider than an upright screen: it is drawn in
        // lines that each fit, every word kept, and it stays a short block.
        const QString prompt = view->GetPromptText();
        const QFontMetrics metrics(view->GetHudFont());
        const QStringList lines = WrapPromptLines(prompt, metrics, widget->width(), app->GetHiDpi()->ScaleX(5));
        EXPECT_LE(lines.size(), 3) << prompt.toStdString();
        for (const QString& line : lines)
            EXPECT_LT(metrics.horizontalAdvance(line), widget->width()) << line.toStdString();
        // Joining the lines with single spaces must give back the prompt with its white space
        // reduced in the same way, so a word that was lost, split or moved would show up here.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), prompt.simplified());
    }
    // The loop ends with orbit switched on; the picture is taken with the zoom tool and its
    // prompt.
    window->SetZoomOperator(1);
    view->SafeUpdate(1);
    const QImage picture = frame->GetWidget()->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(480, 640));
    picture.save(cmdtest::ScreenshotPath("map-window-480x640"));
}

// The run above on a private X server, with xdotool moving the pointer.
TEST(MapWindowOnAnXServer, RealDragsAndTapsReachTheMap)
{
    apptest::XServer x;
    // Skips where the tools are missing, so the suite still passes on such a machine; the same
    // steps are covered there by the test above with events sent directly.
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    // The test is named by a string, so renaming the fixture or that test means changing it here
    // too. The variable named next is the one that test reads to decide where its picture goes.
    apptest::RunThisTestOnXServer(x, "MapWindow.AMiddleDragMovesTheMapByTheDragAndATapSelectsThePoint",
                                  "QV_MAP_SCREENSHOT", "map-window-xvfb.png");
}

} // namespace
