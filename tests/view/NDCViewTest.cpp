// Map view: scene layout, the update lock, the redraw guard, the adapter
// and painting into a widget.

#include "MapViewFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/CHoopsAccess.h"
#include "view/NDCColours.h"

#include <QColor>
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using View = MapViewTest;

// The fixture has already set up the view and model before the body runs, so the test only
// inspects the segments left behind. Scene and window are looked up by key as well as by path, so
// both ways must lead to the same segments.
TEST_F(View, InitBuildsTheSceneAroundTheModel)
{
    EXPECT_EQ(model.GetSceneKey(), view.GetSceneKey());
    EXPECT_EQ(hk::KeyOfSegment("?project"), view.GetViewKey());
    const QString scene = hk::ShowSegment(view.GetSceneKey());
    EXPECT_TRUE(hk::SegmentExists(scene + "/workarea"));
    EXPECT_TRUE(hk::SegmentExists(scene + "/hud"));
    EXPECT_TRUE(hk::SegmentExists("?include library/section"));
    bool included = false;
    // The model is tied to the scene by an include, not by its path. The scene may hold other
    // includes, so one whose target is the model's key is enough.
    for (const hk::Found& f : hk::FindContents(scene, "include"))
        included |= hk::ShowIncludeTarget(f.key) == model.GetModelKey();
    EXPECT_TRUE(included);
    hk::Camera cam = hk::ShowNetCamera(view.GetSceneKey());
    EXPECT_EQ(cam.projection, hk::Projection::Orthographic);
    EXPECT_EQ(cam.position.z, 1000);
    // window colours come from the map scheme and the program's palette
    const hk::NetAttributes w = hk::ShowNetAttributes(view.GetViewKey());
    EXPECT_EQ(w.windowColour, QColor(0, 0, 0));
    EXPECT_EQ(w.textColour, QColor(255, 255, 255));
    EXPECT_FALSE(hk::ShowNetAttributes(view.GetSceneKey()).selectable & hk::VisMarkers);
    // This is the value the palette test expects at index 249, which shows that the window segment
    // carries the program's palette.
    EXPECT_EQ(hk::ShowColourMapEntry(view.GetViewKey(), 249), qRgb(33, 16, 16));
}

TEST_F(View, PaletteFollowsTheDxfNumbering)
{
    const QVector<QRgb>& m = NDCColourMap();
    ASSERT_EQ(m.size(), 256);
    struct Case
    {
        int index;
        QRgb rgb;
    } cases[] = {{0, qRgb(0, 0, 0)},       {1, qRgb(255, 0, 0)},     {2, qRgb(255, 255, 0)},
                 {3, qRgb(0, 255, 0)},     {4, qRgb(0, 255, 255)},   {5, qRgb(0, 0, 255)},
                 {6, qRgb(255, 0, 255)},   {7, qRgb(255, 255, 255)}, {10, qRgb(255, 0, 0)},
                 {249, qRgb(33, 16, 16)},  {253, qRgb(181, 178, 181)}, {255, qRgb(255, 255, 255)}};
    // The mask drops the alpha byte, so only red, green and blue are compared.
    for (const Case& c : cases)
        EXPECT_EQ(m[c.index] & 0xffffff, c.rgb & 0xffffff) << c.index;
    EXPECT_EQ(NDCColourName(8), "Gray");
    // The entries offered past the basic ten are named by what they show:
    // each its own name, its hue first, "Pale" exactly for the pale ones,
    // darker words for darker shades.
    QStringList names;
    // Names must exist for all of 10 to 22, while 23 and -1 give an empty string. Entry 10 is
    // (255, 0, 0), with hue 0 and full saturation and value, so its name starts with "Red" and has
    // no "Pale", "Medium" or "Dark".
    for (int i = 10; i <= 22; ++i) {
        SCOPED_TRACE(i);
        const QString name = NDCColourName(i);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_FALSE(names.contains(name));
        names << name;
        const QColor c = QColor::fromRgb(m[i]);
        EXPECT_TRUE(name.startsWith(c.hsvHue() < 8 ? "Red" : "Orange Red")) << c.hsvHue();
        // The test is for equality, so it fails both when a pale shade lacks the word and when a
        // strong one carries it.
        EXPECT_EQ(name.endsWith("Pale"), c.hsvSaturationF() < 0.75);
        const bool darker = name.contains("Medium") || name.contains("Dark");
        EXPECT_EQ(darker, c.valueF() < 0.9);
    }
    EXPECT_TRUE(NDCColourName(23).isEmpty());
    EXPECT_TRUE(NDCColourName(-1).isEmpty());
}

TEST_F(View, SafeUpdateDrawsOnlyWhenReadyAndTheLockIsFree)
{
    // Counts are taken relative to this start, so redraws made during set-up do not matter.
    const int before = view.RedrawCount();
    view.SafeUpdate(0);
    EXPECT_EQ(view.RedrawCount(), before + 1);

    NDCView::SetReady(0);
    view.SafeUpdate(1);
    EXPECT_EQ(view.RedrawCount(), before + 1);
    NDCView::SetReady(1);

    // another thread holds the lock: the caller returns without drawing;
    // the refused requests come to one redraw once the lock is free
    std::promise<void> held, release;
    // Two signals fix the order: "held" reports that the lock is taken, and "released" keeps the
    // holder inside its scope until this thread has made its requests.
    std::shared_future<void> released = release.get_future().share();
    std::thread holder([&] {
        std::lock_guard<NDCView::UpdateLock> lock(view.UpdateMutex());
        held.set_value();
        released.wait();
    });
    // Without this wait the requests below could run before the holder has the lock and would then
    // draw at once.
    held.get_future().wait();
    view.SafeUpdate(0); // returns although the holder waits for us
    view.SafeUpdate(1);
    view.SafeUpdate(0);
    // Keep to EXPECT until the join. A failing ASSERT would return from the test and destroy a
    // joinable std::thread, which ends the process.
    EXPECT_EQ(view.RedrawCount(), before + 1);
    release.set_value();
    holder.join();
    EXPECT_EQ(view.RedrawCount(), before + 1); // drawn on the UI thread, not the holder's
    QCoreApplication::processEvents();
    EXPECT_EQ(view.RedrawCount(), before + 2);
    // The refused requests passed 0, 1 and 0. A result of 1 shows that the flags are combined, as
    // the last request alone would give 0.
    EXPECT_EQ(view.LastRedrawFlags(), 1); // the flags of every refused request
    QCoreApplication::processEvents();
    EXPECT_EQ(view.RedrawCount(), before + 2); // once only

    // the owner of the lock may redraw again at once
    {
        // SafeUpdate runs on the thread that already owns the lock, so the lock has to let its
        // owner in again.
        std::lock_guard<NDCView::UpdateLock> lock(view.UpdateMutex());
        view.SafeUpdate(0);
    }
    EXPECT_EQ(view.RedrawCount(), before + 3);
    // Nothing may be left in the queue, because the direct redraw was not refused.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.RedrawCount(), before + 3);
}

TEST_F(View, RedrawGuardsNestAndRedrawOnceAtTheOutermostEnd)
{
    const int before = view.RedrawCount();
    {
        NDCRedrawGuard outer;
        {
            NDCRedrawGuard inner;
            view.SafeUpdate(0);
        }
        // The inner guard has ended, but it puts back the state it found, which was already not
        // ready. Only the outer guard's end restores 1 and draws.
        EXPECT_EQ(NDCView::IsReady(), 0);
        view.SafeUpdate(0);
        EXPECT_EQ(view.RedrawCount(), before);
    }
    EXPECT_EQ(NDCView::IsReady(), 1);
    EXPECT_EQ(view.RedrawCount(), before + 1);
    {
        NDCRedrawGuard cancelled;
        // Cancelling drops the closing redraw only; readiness is still restored.
        cancelled.cancel = 1;
    }
    EXPECT_EQ(NDCView::IsReady(), 1);
    EXPECT_EQ(view.RedrawCount(), before + 1);
    // A guard that starts while the view is not ready has no ready state to return to, so its end
    // draws nothing.
    NDCView::SetReady(0);
    {
        NDCRedrawGuard notReady;
    }
    EXPECT_EQ(view.RedrawCount(), before + 1);
}

TEST_F(View, SelectabilitySwitchesOnTheModel)
{
    view.SetMarkersSelectable(0);
    EXPECT_FALSE(hk::ShowNetAttributes(model.GetModelKey()).selectable & hk::VisMarkers);
    view.SetMarkersSelectable(1);
    view.SetLinesSelectable(0);
    // Markers are back on while lines are off, so each switch must change its own bit and leave
    // the other alone.
    const hk::NetAttributes n = hk::ShowNetAttributes(model.GetModelKey());
    EXPECT_TRUE(n.selectable & hk::VisMarkers);
    EXPECT_FALSE(n.selectable & hk::VisLines);
}

TEST_F(View, PaintsIntoAnAttachedWidget)
{
    QWidget w;
    w.resize(160, 120);
    view.AttachWidget(&w);
    w.show();
    hk::OpenSegmentByKey(model.GetModelKey());
    hk::SetColorByIndex("faces", 3);
    // The face list holds the corner count 4 and then the four point indices, hence its length of
    // 5. The square runs from -1000 to 1000 in x and y, so the middle pixel read below falls on
    // the face.
    model.InsertShell(4, std::array<float, 12>{-1000, -1000, 0, 1000, -1000, 0, 1000, 1000, 0, -1000, 1000, 0}.data(),
                      5, std::array<int, 5>{4, 0, 1, 2, 3}.data(), 0);
    hk::CloseSegment();
    view.SafeUpdate(1);
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(80, 60)), QColor(0, 255, 0));
    // The test never passes a size to the view; it has to come from the attached widget.
    EXPECT_EQ(hk::ShowWindowSize(view.GetViewKey()), QSize(160, 120));
}

TEST_F(View, AdapterMakesObjectSegmentsThatLeadBackToTheirObject)
{
    CHoopsAccess access(&model);
    int designObject = 42;
    const hk::Key sub = access.CreateObjectSegment(model.GetModelKey(), &designObject);
    ASSERT_NE(sub, hk::InvalidKey);
    access.OpenSegmentByKey(sub);
    // The object's address is stored in the segment under user index 0, which is how a segment
    // leads back to its design object.
    void* back = nullptr;
    EXPECT_TRUE(hk::ShowUserIndex(0, &back));
    EXPECT_EQ(back, &designObject);
    access.SetColorByIndex("markers", 1);
    // A point without a height still has to give a marker.
    Pnt p("", 10, 20, NOVALUE);
    const hk::Key m = access.InsertMarkerAtPnt(&p);
    EXPECT_NE(m, hk::InvalidKey);
    EXPECT_EQ(access.InsertMarkerAtPnt(nullptr), hk::InvalidKey);
    access.CloseSegment();
    access.DeleteByKey(m);
    EXPECT_FALSE(hk::IsValidKey(m));
    EXPECT_EQ(access.CreateObjectSegment(hk::InvalidKey, &designObject), hk::InvalidKey);
    // Each open must have had its close, and the refused creation just above must not leave a
    // segment open either.
    EXPECT_EQ(hk::OpenDepth(), 0);
}

TEST(ViewLifetime, ApplicationDeletesViewModelDatabaseAndAdapterInThatOrder)
{
    // the exit routine's order: view, model, graphics database, adapter
    auto* db = new HDB;
    auto* model = new NDCModel;
    auto* access = new CHoopsAccess(model);
    model->Init();
    auto* view = new NDCView(model);
    view->Init();
    model->ResetScene();
    model->DrawWorkAreaMarker(Pnt("P", 1, 2, 3), 1, 0, 1, nullptr, NOVALUE, 8, 0);
    // Deleting the view has to clear the scene key in the model, which outlives it and may still
    // be asked to draw.
    delete view;
    EXPECT_EQ(model->GetSceneKey(), hk::InvalidKey);
    model->DrawWorkAreaMarker(Pnt("P", 1, 2, 3), 1, 0, 1, nullptr, NOVALUE, 8, 0); // no scene: nothing, no crash
    delete model;
    delete db;
    // The adapter was built on the model but goes last, so its destructor must not use the model
    // or the database.
    delete access;
    SUCCEED();
}

} // namespace

namespace {

TEST_F(View, WorkerThreadRequestsAreDrawnOnTheUiThread)
{
    const int before = view.RedrawCount();
    std::thread worker([&] { view.SafeUpdate(0); });
    worker.join();
    // The lock is free here, so it is the calling thread alone that makes the view put the redraw
    // off.
    EXPECT_EQ(view.RedrawCount(), before); // nothing drawn on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(view.RedrawCount(), before + 1);
}

} // namespace

namespace {

TEST(ViewProximity, ScaledFifteenPixelsGiveTheSelectionProximity)
{
    // The first two results fit 0.5 plus a hundredth of the size: 15 gives 0.65 and 30 gives 0.8.
    // For 0.5 that would be 0.505, yet 1.0 is expected, so very small sizes are treated
    // differently.
    EXPECT_NEAR(NDCView::SelectionProximity(15), 0.65, 1e-12);
    EXPECT_NEAR(NDCView::SelectionProximity(30), 0.8, 1e-12);
    EXPECT_NEAR(NDCView::SelectionProximity(0.5), 1.0, 1e-12);
}

TEST_F(View, PickProximityIsAboutFortyPixelsPerCentimetre)
{
    view.SetWindowSize(QSize(320, 240)); // the base screen, 41 px to the cm
    // With 41 pixels to the centimetre, 0.65 comes to 26.65 pixels.
    EXPECT_NEAR(hk::SelectionProximityPixels(view.GetViewKey()), 0.65 * 41, 1e-6);
}

} // namespace

namespace {

// An application base with the settings the kit error log reads.
class TraceApp : public CQVBaseApp
{
public:
    int IsViewDebug() override { return viewDebug; }
    int GetPlatformCode() override { return platform; }
    QString GetProductTitle() override { return QStringLiteral("Marrowby"); }
    // The leading space belongs to the version text, which is why the expected log line has three
    // spaces after the product title.
    void GetVersionText(QString& text) override { text = QStringLiteral(" 3.1.23.0"); }
    int viewDebug = 1;
    int platform = NDCView::HandHeldPlatform;
};

QByteArray TraceFile()
{
    // A file that cannot be opened reads as empty, so the comparisons also work before a log
    // exists.
    QFile f(GetProgramFolder() + QStringLiteral("/HoopsErrorOutput.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(View, KitErrorsGoToTheTraceFileOnlyInTheHandHeldBuildWithViewDebug)
{
    // The object is not handed to anything; constructing it is enough for the error log to find
    // its settings.
    TraceApp app;
    struct Case
    {
        int viewDebug;
        int platform;
        bool written;
    };
    const Case cases[] = {{1, NDCView::HandHeldPlatform, true}, {0, NDCView::HandHeldPlatform, false},
                          {1, 18, false}, {1, 4, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform * 10 + c.viewDebug);
        app.viewDebug = c.viewDebug;
        app.platform = c.platform;
        const QByteArray before = TraceFile();
        hk::ReportError(3, 100 + n, 2, {QStringLiteral("bad"), QStringLiteral("segment")}, {});
        const QByteArray after = TraceFile();
        if (!c.written) {
            EXPECT_EQ(after, before);
            // Skipping the increment keeps n equal to the number of lines written, which the check
            // after the loop relies on.
            continue;
        }
        ASSERT_TRUE(after.startsWith(before)); // appended, never truncated
        const QString line = QString::fromUtf8(after.mid(before.size()));
        // The pattern is anchored at both ends, so the report must add exactly one line. The two
        // message parts appear joined by a space.
        const QRegularExpression form(QStringLiteral(
            "^Marrowby   3\\.1\\.23\\.0  \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "
            "Hoops Error cat:3  specific:%1  severity:2 message:bad segment\\n$").arg(100 + n));
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
        ++n;
    }
    EXPECT_EQ(n, 1);
}

TEST(ViewTrace, NoApplicationNoTrace)
{
    const QByteArray before = TraceFile();
    // The handler is called directly, since this test has no view or database through which an
    // error could arrive.
    NDCView::OnGraphicsError(1, 2, 3, QStringLiteral("x"));
    EXPECT_EQ(TraceFile(), before);
}

TEST(SceneAccess, DesignDataDrawsOnlyIntoTheRegisteredModel)
{
    // Declared in this order, the locals are destroyed as view, model, database, the same order
    // the application uses on exit.
    HDB db;
    NDCModel model;
    model.Init();
    NDCView view(&model);
    view.Init();
    NDCView::SetMainView(&view);
    SetSceneModel(nullptr);
    EXPECT_EQ(SceneModel(), nullptr); // a view's model is not taken for the program's
    EXPECT_EQ(SceneView(), &view);
    SetSceneModel(&model);
    EXPECT_EQ(SceneModel(), &model);
    SetSceneModel(nullptr);
    // Both registrations are global and hold plain pointers to locals, so they are cleared before
    // those locals go out of scope.
    NDCView::SetMainView(nullptr);
    EXPECT_EQ(SceneView(), nullptr);
}

} // namespace
