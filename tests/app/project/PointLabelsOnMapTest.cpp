// The job's point labels over the program's own map view: placed beside the
// points the camera shows, coloured by the map's scheme, thinned by the
// density limit and, with the label mode off, kept to the set-up's points.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

#include "app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "job/points/CSvPnts.h"
#include "setup/TraverseCtrl.h"
#include "ui/units/COrientate.h"
#include "tools/HiDpi.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

class LabelledMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        app = std::make_unique<CQuorvexApp>();
        InstallProgramHosts(app.get()); // as the program starts
        ASSERT_TRUE(app->InitInstance());
        app->FirstLoadLanguage = 0;
        apptest::QueueNewProject("Site1");
        QElapsedTimer t;
        t.start();
        while (app->IsReady() != 1 && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(app->IsReady(), 1);
        ASSERT_NE(QVGetMainFrame(), nullptr);
        makeView();
        app->LabelID = 1;
        app->LabelDesc = 0;
        app->LabelElev = 1;
        app->LabelLOD = 1;
    }
    void TearDown() override
    {
        if (app) {
            app->ShutDown();
            app->ExitInstance();
            app.reset();
        }
        RemoveProgramHosts();
    }
    // A new map view: it takes the model's colour scheme when made.
    void makeView()
    {
        NDCView* old = view;
        view = new NDCView(app->GetNdcModel());
        view->Init();
        view->SetWindowSize(size);
        app->SetHoopsView(view); // the application deletes the last one at exit
        delete old;
    }
    void store(const QString& id, double e, double n, double z, const QString& code = QString())
    {
        Pnt p(id, e, n, z, code);
        ASSERT_EQ(app->GetProjDoc()->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    }
    // One scene unit a pixel with (e, n) in the window's middle.
    QImage picture(double e, double n)
    {
        NDCModel* model = app->GetNdcModel();
        const double x = e - model->OriginX(), y = n - model->OriginY();
        view->FitCameraToBox(x - size.width() / 2.0, x + size.width() / 2.0, y - size.height() / 2.0,
                             y + size.height() / 2.0, hk::InvalidKey, 0, 1);
        view->SafeUpdate(1);
        return view->RenderImage();
    }
    // Pixels in the rectangle far from the map's ground colour.
    static int ink(const QImage& img, const QRect& r)
    {
        const int ground = img.pixelColor(1, img.height() - 2).lightness();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += std::abs(img.pixelColor(x, y).lightness() - ground) > 100;
        return n;
    }

    QSize size{320, 240};
    apptest::ProgramFolder folder;
    apptest::EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    apptest::EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    std::unique_ptr<CQuorvexApp> app;
    NDCView* view = nullptr;
};

// Name right of the point and above it, elevation left of it: the point
// sits in the middle at (160, 120).
const QRect kName(168, 95, 50, 24);
const QRect kElevation(90, 95, 64, 24);

} // namespace

TEST_F(LabelledMap, NamesAndElevationsSitBesideThePointInTheSchemesColour)
{
    store("P1", 5000, 2000, 55.5);
    struct Case
    {
        int scheme;
        bool darkInk;
    };
    for (const Case& c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.scheme);
        app->GetNdcModel()->SetMapColourScheme(c.scheme);
        makeView();
        app->LabelID = 1;
        app->LabelElev = 1;
        const QImage both = picture(5000, 2000);
        EXPECT_EQ(both.pixelColor(1, both.height() - 2).lightness() > 128, c.darkInk) << "the map's ground";
        app->LabelID = 0;
        app->LabelElev = 0;
        const QImage none = picture(5000, 2000);
        EXPECT_GT(ink(both, kName), ink(none, kName) + 10);
        EXPECT_GT(ink(both, kElevation), ink(none, kElevation) + 10);
        // Away from the point nothing is written.
        EXPECT_EQ(ink(both, QRect(0, 150, 320, 80)), ink(none, QRect(0, 150, 320, 80)));
        if (c.scheme == 2) {
            view->SetWindowSize(QSize(640, 480));
            size = QSize(640, 480);
            app->LabelID = app->LabelElev = app->LabelDesc = 1;
            store("P2", 5060, 2040, 57.25, "KERB");
            store("P3", 4940, 1960, 53.0, "TREE");
            picture(5000, 2000).save(QStringLiteral(QV_BIN_DIR "/../tests/app/project/labelled_map_640x480.png"));
            size = QSize(320, 240);
            view->SetWindowSize(size);
            app->LabelDesc = 0;
            app->GetProjDoc()->GetPoints()->DeletePoint(app->GetProjDoc()->GetPoints()->FindPoint("P2"), 0);
            app->GetProjDoc()->GetPoints()->DeletePoint(app->GetProjDoc()->GetPoints()->FindPoint("P3"), 0);
        }
    }
}

TEST_F(LabelledMap, DensityLimitTurnsEveryLabelOffOnceTheWindowIsFull)
{
    // Labels stop once the window holds one point per 1000 scaled square
    // pixels; the points lie in a row below the middle one.
    const CHiDpi* dpi = app->GetHiDpi();
    const double perLabel = 1000 * (dpi ? dpi->GetScaleX() : 1.0);
    const int most = int(std::ceil(320.0 * 240.0 / perLabel)) - 1;
    store("P1", 5000, 2000, 55.5);
    for (int i = 1; i < most; ++i)
        store("R" + QString::number(i), 4850 + (i % 100) * 3, 1890 + (i / 100) * 3, 1.0);
    app->LabelElev = 0;
    const QImage full = picture(5000, 2000);
    store("R" + QString::number(most), 4850, 1885, 1.0);
    const QImage over = picture(5000, 2000);
    app->LabelLOD = 0;
    const QImage unlimited = picture(5000, 2000);
    EXPECT_GT(ink(full, kName), 10) << most << " points still labelled";
    EXPECT_EQ(ink(over, kName), 0) << most + 1 << " points are too many";
    EXPECT_GT(ink(unlimited, kName), 10) << "without the limit";
}

TEST_F(LabelledMap, WithTheLabelModeOffOnlyTheStationAndBacksightAreLabelled)
{
    store("P1", 5000, 2000, 55.5);
    store("BS", 5000, 1920, 50.0);
    view->SetModelColourMode(0, 1);
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    COrientate& o = ctrl->GetCurrentOrientation();
    const QRect backsightName(168, 175, 50, 24);
    struct Case
    {
        int instrument;
        bool station;
    };
    // The set-up's points only count with a total station.
    for (const Case& c : {Case{2, true}, Case{64, true}, Case{2, false}}) {
        SCOPED_TRACE(c.instrument);
        app->InstrumentType = c.instrument;
        o.Clear();
        if (c.station)
            o.SetStationPoint("P1");
        o.SetBacksightPoint("BS");
        ASSERT_NE(o.BacksightPoint, nullptr);
        const QImage img = picture(5000, 2000);
        EXPECT_EQ(ink(img, kName) > 10, c.instrument == 2 && c.station);
        EXPECT_EQ(ink(img, backsightName) > 10, c.instrument == 2);
    }
}
