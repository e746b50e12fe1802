// Figures become breaklines of the job-points surface: lines as their two
// ends, arcs as vertices on the arc, a centre node never as a vertex, and
// excluded features left out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <vector>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/surface/SurfaceQV.h"
#include "platform/surface/TwSurface.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/CFiguresBase.h"
#include "tools/lx/CgPoint.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace {

struct Vertex
{
    double x, y, z;
    int startsNew;
};

// A figure list of the test's own making.
class Figures : public CFiguresBase
{
public:
    FigInfo* add(int number, FeatureControl* feature, const std::vector<std::pair<Pnt, int>>& nodes)
    {
        auto* f = new FigInfo;
        f->number = short(number);
        f->feature = feature;
        for (const auto& [p, type] : nodes) {
            auto* n = new SegmentPnt;
            n->pnt = p;
            n->type = short(type);
            linkNode(f, n, f->last);
        }
        addToList(f);
        return f;
    }
};

class Host : public DesignHost
{
public:
    CFiguresBase* figures = nullptr;
    CFiguresBase* jobFigures() const override { return figures; }
};

Pnt P(double e, double n, double z) { return Pnt("", e, n, z); }

class FigureBreaklines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.Init();
        model.SetBreakLineSink([this](double x, double y, double z, int startsNew, int) {
            got.push_back({x, y, z, startsNew});
            return 0;
        });
        SetSceneModel(&model);
        host.figures = &figures;
        setDesignHost(&host);
    }
    void TearDown() override
    {
        setDesignHost(nullptr);
        SetSceneModel(nullptr);
    }
    NDCModel model;
    Figures figures;
    Host host;
    std::vector<Vertex> got;
};

} // namespace

TEST_F(FigureBreaklines, LinesAndArcsOfOneFigure)
{
    // Line A-B, arc about centre C from B to D (quarter circle, radius 10),
    // then an unfinished arc-through-point E that counts as a line.
    FigInfo* f = figures.add(1, nullptr,
                             {{P(0, 0, 1), 0}, {P(10, 0, 2), 0}, {P(10, 10, 99), 1}, {P(20, 10, 3), 0},
                              {P(25, 12, 4), 3}});
    SurfaceQV s;
    s.AddFigureBreaklines(f);
    ASSERT_GE(got.size(), 6u);
    EXPECT_DOUBLE_EQ(got.front().x, 0);
    EXPECT_DOUBLE_EQ(got.front().y, 0);
    EXPECT_EQ(got.front().startsNew, 1);
    // Every vertex between B and D lies on the circle about the centre.
    bool sawArcInside = false;
    for (const Vertex& v : got) {
        EXPECT_FALSE(v.x == 10 && v.y == 10) << "the centre is no vertex";
        if (v.x > 10.001 && v.x < 19.999 && v.y > 0.001 && v.y < 9.999) {
            EXPECT_NEAR(std::hypot(v.x - 10, v.y - 10), 10.0, 1e-6);
            sawArcInside = true;
        }
    }
    EXPECT_TRUE(sawArcInside);
    EXPECT_DOUBLE_EQ(got.back().x, 25);
    EXPECT_DOUBLE_EQ(got.back().y, 12);
    EXPECT_EQ(model.GetCaptureMode(), 0) << "capture ends with the figure";
    EXPECT_EQ(model.GetStartNewBreakLine(), 1);
}

// The job-points build adds the figures whose feature is not excluded from
// the surface; no figures, no breakline list.
TEST_F(FigureBreaklines, JobPointsBuildTakesIncludedFigures)
{
    twLoadTw("");
    FeatureControl kept, excluded;
    excluded.SetExcludeFromSurface(1);
    figures.add(1, &kept, {{P(0, 0, 1), 0}, {P(5, 0, 1), 0}});
    figures.add(2, &excluded, {{P(100, 100, 1), 0}, {P(105, 100, 1), 0}});
    figures.add(3, nullptr, {{P(7, 7, 1), 6}, {P(9, 9, 1), 6}});
    SurfaceQV s;
    s.setName("Point Database");
    s.setSurfaceKind(SurfaceQV::KindJobPoints);
    EXPECT_EQ(s.BuildFromJobPoints(nullptr), 1);
    std::vector<double> xs;
    for (const Vertex& v : got)
        xs.push_back(v.x);
    EXPECT_EQ(xs, (std::vector<double>{7, 9, 0, 5})) << "newest first, the excluded one left out";
    twClearManager();
}

namespace {

// The job's point group without a database, for the surface built from it.
class JobPointsHost : public Host
{
public:
    CgPointsQV* group = nullptr;
    CgPointsQV* jobPointGroup() const override { return group; }
};

void addPoint(CgPointsQV& g, const QString& name, double e, double n, double z, FeatureControl* feature)
{
    auto* p = new CgPoint(&g);
    p->setName(name);
    p->setPnt(Pnt(name, e, n, z));
    p->setFeature(feature);
    g.GetNameMap().map().insert(name, p);
}

int surfacePointCount(const char* name)
{
    int n = 0, len = 0;
    const TwPoint* points = nullptr;
    const int* faces = nullptr;
    if (!twTinNew(name) || !twGetPoints(&n, &points, &len, &faces))
        return -1;
    return n;
}

} // namespace

TEST_F(FigureBreaklines, JobPointsOfExcludedFeaturesStayOutOfTheSurface)
{
    twLoadTw("");
    CgPointsQV group;
    FeatureControl excluded;
    excluded.SetExcludeFromSurface(1);
    addPoint(group, "1", 0, 0, 10, nullptr);
    addPoint(group, "2", 10, 0, 10, nullptr);
    addPoint(group, "3", 10, 10, 10, nullptr);
    addPoint(group, "4", 0, 10, 10, nullptr);
    addPoint(group, "SPIKE", 5, 5, 500, &excluded);
    JobPointsHost points;
    points.group = &group;
    setDesignHost(&points);
    SurfaceQV s;
    s.setName("Point Database");
    s.setSurfaceKind(SurfaceQV::KindJobPoints);
    ASSERT_EQ(s.BuildFromJobPoints(nullptr), 1);
    EXPECT_EQ(surfacePointCount("Point Database"), 4) << "the excluded feature's point is left out";
    twClearManager();
}

TEST_F(FigureBreaklines, CancellingTheJobPointsBuildStopsIt)
{
    twLoadTw("");
    CgPointsQV group;
    for (int i = 0; i < 250; ++i)
        addPoint(group, QString::number(i), i % 16, i / 16, 1.0 + i % 3, nullptr);
    JobPointsHost points;
    points.group = &group;
    setDesignHost(&points);
    SurfaceQV s;
    s.setName("Point Database");
    s.setSurfaceKind(SurfaceQV::KindJobPoints);
    // The user presses Escape in the progress window as soon as it pumps.
    bool pressed = false;
    QTimer::singleShot(0, [&pressed] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == designText(28117) && w->isVisible()) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &esc);
                pressed = true;
            }
        }
    });
    EXPECT_EQ(s.BuildFromJobPoints(nullptr), 0);
    EXPECT_TRUE(pressed);
    twClearManager();
}
