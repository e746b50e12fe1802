// The work-area alignment's highlight and station labels, read back from the
// scene: interval labels per region, equation and element labels, and
// nothing for an alignment that is not the work area; on the map, labels
// that would run into each other thin out as it zooms out.

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/DesignTestHost.h"
#include "design/LineQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Eastings and northings this large would lose millimetres as floats, so the scene holds
// coordinates relative to an origin that SetUp fixes here.
constexpr double kE0 = 500000.0, kN0 = 4000000.0;

// Answers the alignment code's questions about the work area and the label options. Tests change
// both fields between draws. The pointer is borrowed, here from alignments on a test's stack.
class LabelHost : public TestHost
{
public:
    Object* workArea = nullptr;
    StationLabelOptions options;
    Object* workAreaObject() const override { return workArea; }
    StationLabelOptions stationLabelOptions() const override { return options; }
};

// One label read back from the scene: its trimmed text and its northing with the model origin
// added again.
struct Label
{
    QString text;
    double northing;
};

// Draws alignments into a real scene model and reads the result back by segment path. The database
// is declared before the model, so it is built first and destroyed after it.
class AlignmentLabels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDesignHost(&host);
        model.Init();
        // Only id 1448 yields an image, and labels() looks under a segment of that same number.
        // Other ids get a null image.
        model.SetBitmapLoader([](int id) {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::white);
            return id == 1448 ? img : QImage();
        });
        // labels() and highlighted() build their paths from this key, so it must be set before
        // anything is drawn.
        model.SetSceneKey(hk::CreateSegment(QStringLiteral("/scene")));
        SetSceneModel(&model);
        double x = kE0, y = kN0, z = 0.0;
        // This first shift fixes the origin at the test's base point. Without it the northings
        // read back could not be compared with kN0.
        model.ShiftToOrigin(x, y, z);
        host.options.interval = 20;
    }
    void TearDown() override
    {
        // Both globals point at members of this fixture and must be cleared before it is
        // destroyed.
        SetSceneModel(nullptr);
        setDesignHost(nullptr);
    }
    // A line north of the given length from the given start station.
    void build(AlignmentQV& a, double start, double length)
    {
        // The station value and the start point are set apart from the geometry, so the line below
        // has to begin at the same point.
        a.setStaStart(start);
        a.getStart()->setPnt(Pnt("", kE0, kN0, NOVALUE));
        auto* l = new LineQV(a.GetCoordGeoms()->GetFirst());
        l->InitFromPoints(Pnt("", kE0, kN0, NOVALUE), Pnt("", kE0, kN0 + length, NOVALUE));
        a.GetCoordGeoms()->GetFirst()->GeomList().append(l);
    }
    // Texts of the markers of a kind, with where they stand, in northing order.
    std::vector<Label> labels(const QString& kind) const
    {
        std::vector<Label> out;
        const QString root =
            hk::ShowSegment(model.GetSceneKey()) + QStringLiteral("/workarea/markers/") + kind + QStringLiteral("/1448");
        // A kind that was never drawn has no segment. That gives an empty list, which tests use to
        // show that nothing was labelled.
        if (!hk::SegmentExists(root)) {
            return out;
        }
        // The pattern is resolved against the open segment. It is closed before the loop, which
        // names each segment by its full path.
        hk::OpenSegment(root);
        const std::vector<hk::Key> titles = hk::FindSegments(QStringLiteral("*"));
        hk::CloseSegment();
        for (hk::Key seg : titles) {
            for (const hk::Found& f : hk::FindContents(hk::ShowSegment(seg), "text")) {
                hk::GeometryInfo g;
                // A text without an insertion point is skipped, because its northing could not be
                // worked out.
                if (hk::ShowGeometry(f.key, &g) && !g.points.empty()) {
                    out.push_back({g.text.trimmed(), model.OriginY() + g.points[0].y});
                }
            }
        }
        // Sorted so that the tests can index labels along the line without relying on the order of
        // the search.
        std::sort(out.begin(), out.end(), [](const Label& a, const Label& b) { return a.northing < b.northing; });
        return out;
    }
    size_t highlighted() const
    {
        const QString seg = hk::ShowSegment(model.GetSceneKey()) + QStringLiteral("/workarea/alignment");
        // A missing segment and an empty one both count as 0, so the check holds whichever way the
        // highlight is taken away.
        return hk::SegmentExists(seg) ? hk::FindContents(seg, "geometry").size() : 0;
    }

    HDB db;
    NDCModel model;
    LabelHost host;
};

} // namespace

// With an interval of 20, the line from 1013.4 ends at 1100.0: labels run from 1020 to 1080, and
// the end itself gets none. A start at 1000.0 is round already but is labelled as kind 7, so the
// interval labels begin at 1020.
TEST_F(AlignmentLabels, IntervalLabelsStartAtTheNextRoundStationAndStopBeforeTheEnd)
{
    struct Case
    {
        double start, length;
        std::vector<QString> texts;
        // Metres from the start to the first interval label: 1020 - 1013.4 = 6.6, and for the
        // negative start 20 + 13.4 = 33.4.
        double firstDistance;
    };
    const Case cases[] = {
        {1013.4, 86.6, {"1020.000", "1040.000", "1060.000", "1080.000"}, 6.6},
        {1000.0, 60.0, {"1020.000", "1040.000"}, 20.0},
        {-13.4, 50.0, {"20.000"}, 33.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        AlignmentQV a;
        build(a, c.start, c.length);
        host.workArea = &a;
        a.DrawWorkArea(1);
        EXPECT_GT(highlighted(), 0u);
        const std::vector<Label> got = labels(QStringLiteral("8"));
        // Must stop the test on a mismatch, since got[0] is read below.
        ASSERT_EQ(got.size(), c.texts.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].text, c.texts[k]);
        }
        EXPECT_NEAR(got[0].northing, kN0 + c.firstDistance, 1e-3);
        const std::vector<Label> start = labels(QStringLiteral("7"));
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].text, QString::number(c.start, 'f', 3));
        a.DrawWorkArea(0);
        EXPECT_EQ(highlighted(), 0u);
        // The alignment dies at the end of this pass, so the host must let go of it first.
        host.workArea = nullptr;
    }
}

TEST_F(AlignmentLabels, EquationsAndElementEndsAreLabelled)
{
    // With interval labels off, kind 8 holds element ends alone.
    host.options.interval = 0;
    host.options.elementStations = 1;
    AlignmentQV a;
    build(a, 1000.0, 100.0);
    auto* second = new LineQV(a.GetCoordGeoms()->GetFirst());
    second->InitFromPoints(Pnt("", kE0, kN0 + 100.0, NOVALUE), Pnt("", kE0, kN0 + 150.0, NOVALUE));
    a.GetCoordGeoms()->GetFirst()->GeomList().append(second);
    auto* eq = new StaEquation(a.staequation());
    // From internal station 1060 on, shown stations run 40 ahead: 1100 - 1060.
    eq->setStaInternal(1060.0);
    eq->setStaBack(1060.0);
    eq->setStaAhead(1100.0);
    a.staequation()->AddStaEquation(eq);
    host.workArea = &a;
    a.DrawWorkArea(1);
    const std::vector<Label> ends = labels(QStringLiteral("8"));
    ASSERT_EQ(ends.size(), 2u);
    // The first line ends at internal station 1100, shown as 1140. The second ends at 1150, shown
    // as 1190, so here the alignment's own end is labelled too.
    EXPECT_EQ(ends[0].text, QStringLiteral("1140.000"));
    EXPECT_NEAR(ends[0].northing, kN0 + 100.0, 1e-3);
    EXPECT_EQ(ends[1].text, QStringLiteral("1190.000"));
    const std::vector<Label> equations = labels(QStringLiteral("8L"));
    ASSERT_EQ(equations.size(), 1u);
    EXPECT_EQ(equations[0].text, QStringLiteral("Back 1060.000 Ahead 1100.000"));
    // The equation stands at its internal station, 1060 - 1000 = 60 m along the line.
    EXPECT_NEAR(equations[0].northing, kN0 + 60.0, 1e-3);
}

TEST_F(AlignmentLabels, OnlyTheWorkAreaAlignmentIsLabelled)
{
    AlignmentQV a, other;
    build(a, 1000.0, 100.0);
    build(other, 1000.0, 100.0);
    host.workArea = &other;
    // Drawing the elements of one alignment while another is the work area must add neither labels
    // nor highlight.
    a.DrawElements();
    EXPECT_TRUE(labels(QStringLiteral("8")).empty());
    EXPECT_EQ(highlighted(), 0u);

    AlignmentQV none;
    // An alignment without elements reports 0. One with a line reports 1, even though it is not
    // the work area.
    EXPECT_EQ(none.DrawStationLabels(0), 0);
    EXPECT_EQ(a.DrawStationLabels(1), 1);
}

// A 100 m line north labelled every 20 m, seen on a 640 x 480 map from far
// off, where the labels would run into each other, and from close by: far off
// no two labels drawn overlap and the start keeps its label, close by every
// station has its label.
TEST_F(AlignmentLabels, OnTheMapLabelsThatWouldOverlapThinOutAndZoomedInAllShow)
{
    struct Case
    {
        const char* name;
        int angleMode; // 0 square to the line, 1 east, 2 north (along it), 3 at 45 degrees
        double field;  // metres across the map
        bool all;      // every label drawn
    };
    const Case cases[] = {
        {"square to it, far off", 0, 1500.0, false}, {"square to it, close by", 0, 160.0, true},
        {"along it, far off", 2, 1500.0, false},     {"along it, close by", 2, 160.0, true},
        {"at 45 degrees, far off", 3, 1500.0, false}, {"at 45 degrees, close by", 3, 160.0, true},
    };
    // The start label and the interval labels together; the end at 1100 has none.
    const QStringList every{"1000.000", "1020.000", "1040.000", "1060.000", "1080.000"};
    NDCView view(&model);
    view.Init();
    view.SetWindowSize(QSize(640, 480));
    AlignmentQV a;
    build(a, 1000.0, 100.0);
    host.workArea = &a;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.angleMode = c.angleMode;
        // Drawn again in each pass so that the labels are made with this case's angle mode.
        a.DrawWorkArea(1);
        hk::OpenSegmentByKey(view.GetSceneKey());
        // Scene coordinates are relative to the origin, so y 50 is the middle of the line. The
        // camera looks straight down with north up.
        hk::SetCameraTarget(0, 50, 0);
        hk::SetCameraPosition(0, 50, 1000);
        hk::SetCameraUpVector(0, 1, 0);
        // 0.75 is 480 / 640, which keeps the scale equal both ways. At a field of 1500 a 20 m
        // interval covers about 8.5 pixels, at 160 it covers 80.
        hk::SetCameraField(c.field, c.field * 0.75);
        hk::CloseSegment();
        TextRecorder device(QSize(640, 480));
        {
            // The scope ends the painter before the recorder is read.
            QPainter painter(&device);
            hk::RenderInto(view.GetViewKey(), painter, QSize(640, 480));
        }
        QStringList drawn;
        for (QString t : device.texts())
            drawn << t.trimmed();
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(device.overlaps(), QStringList());
        if (c.all) {
            // Drawing order need not follow the stations. A text sort is enough because the texts
            // are equally long.
            drawn.sort();
            EXPECT_EQ(drawn, every);
        } else {
            // Left unsorted on purpose: the start label has to be the first one drawn, ahead of
            // those that give way.
            EXPECT_EQ(drawn.first(), QStringLiteral("1000.000"));
            EXPECT_LT(drawn.size(), every.size());
        }
    }
    host.workArea = nullptr;
}
