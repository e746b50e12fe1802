// Tracked positions from a worker thread reach the program's map view: the
// frame's handler runs on the UI thread and the staking arrow ends at the
// last position.

#include <QThread>
#include <QTimer>
#include <atomic>

#include "FrameFixture.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

using namespace frametest;

using FrameMapTrack = FrameFixture;

TEST_F(FrameMapTrack, TenHertzPositionsFromAWorkerEndWithTheArrowAtTheLast)
{
    auto* view = new NDCView(app->GetNdcModel());
    view->Init();
    view->SetWindowSize(QSize(640, 480));
    app->SetHoopsView(view); // the application deletes it at exit
    frame->SetMapView(nullptr); // the frame's own route to the program's view
    app->SetInstrumentType(2);  // no model chosen: a mechanical instrument, nothing thinned away

    std::vector<std::pair<double, double>> seen;
    bool allOnUi = true;
    viewServices().showTrackedPosition = [&](double n, double e, double, double, double) {
        seen.emplace_back(n, e);
        allOnUi = allOnUi && QThread::currentThread() == QCoreApplication::instance()->thread();
    };

    constexpr int kPositions = 10;
    const double n0 = 5400100.0, e0 = 620200.0;
    QThread worker;
    worker.start();
    QTimer timer;
    timer.setInterval(100); // 10 Hz, as the instrument tracks
    timer.moveToThread(&worker);
    std::atomic<int> posted{0};
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (posted < kPositions) {
            const int i = posted;
            frame->PostTrackUpdate(TrackValues::FromTrack(n0 + 0.5 * i, e0 + 0.25 * i, 101.5, 1.2, 26.5));
            ++posted;
        }
    });
    QMetaObject::invokeMethod(&timer, [&] { timer.start(); });
    const bool arrived = PumpUntil([&] {
        return posted == kPositions && !seen.empty() && seen.back().first == n0 + 0.5 * (kPositions - 1);
    });
    QMetaObject::invokeMethod(&timer, [&] { timer.stop(); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(allOnUi);
    EXPECT_GE(seen.size(), 1u);

    // the arrow's position marker sits at the last position
    const auto markers = hk::FindContents(hk::ShowSegment(view->GetTargetKey()), "marker");
    ASSERT_EQ(markers.size(), 1u);
    hk::GeometryInfo g;
    ASSERT_TRUE(hk::ShowGeometry(markers[0].key, &g));
    NDCModel* model = app->GetNdcModel();
    EXPECT_NEAR(g.points[0].y + model->OriginY(), n0 + 0.5 * (kPositions - 1), 1e-3);
    EXPECT_NEAR(g.points[0].x + model->OriginX(), e0 + 0.25 * (kPositions - 1), 1e-3);
    EXPECT_TRUE(view->IsStakeArrowShown());
    viewServices().showTrackedPosition = nullptr;
}

} // namespace
