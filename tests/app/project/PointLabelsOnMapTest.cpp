// The job's point labels over the program's own map view: placed beside the
// points the camera shows, coloured by the map's scheme, thinned by the
// density limit and, with the label mode off, kept to the set-up's points.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>

#include "app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/LXDocQV.h"
#include "design/PointLabelView.h"
#include "job/points/CSvPnts.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"
#include "view/background/BackgroundManager.h"
#include "setup/TraverseCtrl.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "tools/units/UnitCodes.h"
#include "tools/HiDpi.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

class LabelledMap : public apptest::JobOpen
{
protected:
    void SetUp() override
    {
        JobOpen::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(QVGetMainFrame(), nullptr);
        makeView();
        app->LabelID = 1;
        app->LabelDesc = 0;
        app->LabelElev = 1;
        app->LabelLOD = 1;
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
    NDCView* view = nullptr;
};

// Markers anywhere below a segment.
int markersUnder(hk::Key segment)
{
    int n = 0;
    for (const hk::Found& f : hk::FindContents(hk::ShowSegment(segment), QStringLiteral("marker, segment")))
        n += f.type == QLatin1String("marker") ? 1 : markersUnder(f.key);
    return n;
}

// The design file's point groups (the job's own group is not among them).
QList<CgPointsQV*> fileGroups(LXDocQV* design)
{
    QList<CgPointsQV*> groups;
    for (Object* o : design->GetCgPointsCollection()->map())
        if (auto* g = dynamic_cast<CgPointsQV*>(o); g && !g->IsDatabaseGroup())
            groups << g;
    return groups;
}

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

// Staking turns the map toward its target: the points near the corners of
// the turned window keep their names.
TEST_F(LabelledMap, ATurnedMapKeepsTheNamesOfPointsNearItsCorners)
{
    app->LabelElev = 0;
    size = QSize(640, 480);
    view->SetWindowSize(size);
    store("MID", 5000, 2000, 50); // the model's origin is taken from the first point
    picture(5000, 2000);
    view->SetViewRotation(45);
    const QPoint pixels[] = {{60, 60}, {560, 60}, {60, 440}, {560, 440}};
    NDCModel* model = app->GetNdcModel();
    for (int i = 0; i < 4; ++i) {
        hk::DPt w;
        ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), QStringLiteral("local pixels"),
                                           {double(pixels[i].x()), double(pixels[i].y()), 0},
                                           QStringLiteral("world"), &w));
        store(QStringLiteral("C%1").arg(i + 1), w.x + model->OriginX(), w.y + model->OriginY(), 50);
    }
    auto shot = [&] {
        view->SafeUpdate(1);
        return view->RenderImage();
    };
    const QImage named = shot();
    named.save(QStringLiteral(QV_BIN_DIR "/../tests/app/project/labelled_turned_map_640x480.png"));
    app->LabelID = 0;
    const QImage bare = shot();
    for (const QPoint& px : pixels) {
        SCOPED_TRACE(px.x() * 1000 + px.y());
        const QRect name(px.x() + 6, px.y() - 26, 40, 24);
        EXPECT_GT(ink(named, name), ink(bare, name) + 10) << "the name beside the point";
    }
    view->SetViewRotation(0);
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

// A design file's points are marked in the map's scene and labelled beside
// the job's: one mark and one label a point of the file, counted by an XML
// tool that is not ours; a second read replaces the marks, never adds more.
TEST_F(LabelledMap, ADesignFilesPointsAreMarkedAndLabelledLikeTheJobsOwn)
{
    const QString path = qvtest::dataFile(QStringLiteral("design/design_points.xml"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    QProcess count;
    count.start(xmllint, {QStringLiteral("--xpath"), QStringLiteral("count(//*[local-name()=\"CgPoint\"])"), path});
    ASSERT_TRUE(count.waitForFinished(30000));
    const int inFile = count.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(inFile, 0);

    store("P1", 5000, 2000, 55.5);
    // The file is in metres, as the job is; no answer left over from the
    // start answers a question of the read.
    app->GetUtility()->SetUnitLen(UL_Metre);
    ModalScript::Clear();
    QStringList told;
    ModalScript::SetStrict([&told](const QString& what) {
        told << what;
        return 0;
    });
    CQuorvexDoc* doc = app->GetProjDoc();
    LXDocQV* design = doc->GetDesignDoc();
    for (int read = 1; read <= 2; ++read) {
        SCOPED_TRACE(read);
        told.clear();
        ASSERT_TRUE(doc->GetBackgroundManager()->ReadJobLandXML(path, design)) << told.join(QLatin1Char('|')).toStdString();
        // The unknown DTM attribute word of one group: one notice per read.
        ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
        int points = 0, marked = 0, inScene = 0;
        for (CgPointsQV* g : fileGroups(design)) {
            ASSERT_TRUE(g->getSegmentKey() && hk::IsValidKey(hk::Key(g->getSegmentKey()))) << g->getName().toStdString();
            inScene += markersUnder(hk::Key(g->getSegmentKey()));
            for (Object* o : g->GetNameMap().map()) {
                const auto* p = static_cast<CgPoint*>(o);
                ++points;
                marked += p->GetMarkerKey() && hk::ShowKeyType(hk::Key(p->GetMarkerKey())) == QLatin1String("marker");
            }
        }
        EXPECT_EQ(points, inFile);
        EXPECT_EQ(marked, inFile);
        EXPECT_EQ(inScene, inFile);
    }
    ModalScript::SetStrict(nullptr);

    // Every point of the file is labelled when the window holds them all.
    NDCModel* model = app->GetNdcModel();
    view->FitCameraToBox(4700 - model->OriginX(), 5300 - model->OriginX(), 1750 - model->OriginY(),
                         2250 - model->OriginY(), hk::InvalidKey, 0, 1);
    view->SafeUpdate(1);
    QImage canvas(size, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    CgPointsQV::LabelOptions options;
    options.densityLimit = 0;
    int labelled = 0;
    for (CgPointsQV* g : fileGroups(design))
        labelled += g->DrawLabels(painter, PointLabelView(*view, size), options, 1, 1);
    painter.end();
    EXPECT_EQ(labelled, inFile);

    // On the map the program draws: the name beside a design point (D1 at
    // 5040, 2040) comes and goes with the label setting.
    app->LabelElev = 0;
    const QImage named = picture(5040, 2040);
    app->LabelID = 0;
    const QImage bare = picture(5040, 2040);
    EXPECT_GT(ink(named, kName), ink(bare, kName) + 10);
    app->LabelID = app->LabelDesc = app->LabelElev = 1;
    view->SetWindowSize(QSize(640, 480));
    size = QSize(640, 480);
    picture(5000, 2000).save(QStringLiteral(QV_BIN_DIR "/../tests/app/project/design_points_640x480.png"));
}

// A group the point store lets go takes its marks off the map: none stays
// in the scene pointing at points that are freed.
TEST_F(LabelledMap, ADetachedGroupTakesItsMarksWithIt)
{
    for (int i = 0; i < 5; ++i)
        store(QStringLiteral("M%1").arg(i), 5000 + 10 * i, 2000, 50.0);
    CSvPnts* points = app->GetProjDoc()->GetPoints();
    CgPointsQV* group = app->GetProjDoc()->GetCgPoints();
    ASSERT_NE(group, nullptr);
    const hk::Key segment = hk::Key(group->getSegmentKey());
    ASSERT_TRUE(hk::IsValidKey(segment));
    QList<hk::Key> marks;
    for (Object* o : group->GetNameMap().map())
        marks << hk::Key(static_cast<CgPoint*>(o)->GetMarkerKey());
    ASSERT_EQ(markersUnder(segment), 5);
    points->SetPointGroup(new CgPointsQV());
    EXPECT_FALSE(hk::IsValidKey(segment));
    for (hk::Key k : marks)
        EXPECT_FALSE(hk::IsValidKey(k));
}
