// The job-points surface while it is shown, in the running program: every
// store, update, delete and undo of the point store leaves it as a build
// from the same points would make it, a new point joining the built
// triangulation without a rebuild.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/surface/SurfaceQV.h"
#include "job/points/CSvPnts.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "platform/surface/TwSurface.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

namespace {

// What the engine says of a surface: vertices, triangles, extents, plan
// area and the volume above its lowest point.
struct Figures
{
    int vertices = 0;
    int triangles = 0;
    std::array<double, 6> extents{};
    double area = 0;
    double volume = 0;
};

Figures figuresOf(const QByteArray& name)
{
    Figures f;
    double extents[6] = {};
    int counts[3] = {};
    float values[6] = {};
    char title[64] = {};
    int boundary = 0;
    if (!twGetStats(name.constData(), extents, counts, values, title, int(sizeof title), &boundary))
        return f;
    f.vertices = counts[0];
    f.triangles = counts[1];
    std::copy(extents, extents + 6, f.extents.begin());
    f.area = values[2];
    f.volume = values[4];
    return f;
}

class ShownPointSurface : public apptest::JobOpen
{
protected:
    void SetUp() override
    {
        JobOpen::SetUp();
        if (HasFatalFailure())
            return;
        store = app->GetProjDoc()->GetPoints();
        surface = static_cast<SurfaceQV*>(app->GetPointSurface());
        ASSERT_NE(surface, nullptr);
        surface->addFlags(SurfaceQV::ShowTriangles);
        ASSERT_EQ(surface->UpdateTin(1), 1);
        fresh.setName(QStringLiteral("Fresh build"));
        fresh.setSurfaceKind(SurfaceQV::KindJobPoints);
        fresh.addFlags(SurfaceQV::ShowTriangles);
    }
    int put(const QString& id, double e, double n, double z, int update = 0)
    {
        Pnt p(id, e, n, z, QStringLiteral("TOPO"));
        return store->AddPoint(&p, update, 1, 1, 1, 0, 1, 0, 0, 1, 0);
    }

    CSvPnts* store = nullptr;
    SurfaceQV* surface = nullptr;
    SurfaceQV fresh;
};

} // namespace

TEST_F(ShownPointSurface, EveryChangeLeavesTheSurfaceABuildWouldMake)
{
    enum Path { Added, Rebuilt, Untouched };
    struct Step
    {
        const char* what;
        std::function<int()> change;
        Path path;
        int vertices;
    };
    const Step steps[] = {
        {"a first point", [&] { return put("1", 1000, 2000, 10); }, Added, 0},
        {"a second point", [&] { return put("2", 1100, 2000, 12); }, Added, 0},
        {"a third makes the first triangle", [&] { return put("3", 1050, 2100, 15); }, Added, 3},
        {"a point outside the hull", [&] { return put("4", 1200, 2150, 11); }, Added, 4},
        {"a point inside splits triangles", [&] { return put("5", 1060, 2040, 20); }, Added, 5},
        {"a point without elevation stays off it", [&] { return put("6", 1080, 2060, NOVALUE); }, Untouched, 5},
        {"moving a stored point rebuilds", [&] { return put("5", 1090, 2030, 25, 1); }, Rebuilt, 5},
        {"a point on a vertex's position", [&] { return put("7", 1000, 2000, 10); }, Added, 5},
        {"another beyond", [&] { return put("8", 900, 1900, 5); }, Added, 6},
        {"a delete rebuilds", [&] { return store->DeletePoint(store->FindPoint("4"), 0); }, Rebuilt, 5},
        {"undo of the last store rebuilds",
         [&] {
             ModalScript::QueueAnswer(1); // yes
             store->UndoLastPoint();
             return store->FindPoint("8") ? 0 : 1;
         },
         Rebuilt, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        QCoreApplication::processEvents(); // the drawing of the step before
        ASSERT_FALSE(surface->IsRedrawPending());
        ASSERT_EQ(s.change(), 1);
        // A store adds to the triangulation and leaves the drawing for the
        // end of the turn; a rebuild draws at once.
        EXPECT_EQ(surface->IsRedrawPending(), s.path == Added);
        ASSERT_EQ(fresh.UpdateTin(1), 1);
        const Figures kept = figuresOf(surface->getNameChar());
        const Figures built = figuresOf(fresh.getNameChar());
        EXPECT_EQ(kept.vertices, s.vertices);
        EXPECT_EQ(kept.vertices, built.vertices);
        EXPECT_EQ(kept.triangles, built.triangles);
        EXPECT_GE(kept.triangles, s.vertices >= 3 ? s.vertices - 2 : 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(kept.extents[size_t(i)], built.extents[size_t(i)]) << i;
        EXPECT_NEAR(kept.area, built.area, 1e-3);
        EXPECT_NEAR(kept.volume, built.volume, 1e-2);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(surface->IsRedrawPending());
    EXPECT_TRUE(surface->getTinShellKey() && hk::IsValidKey(hk::Key(surface->getTinShellKey())))
        << "the surface is drawn once the turn ends";
}

// Hidden, the surface is left alone: nothing is built for a store.
TEST_F(ShownPointSurface, AHiddenSurfaceIsNotBuiltByAStore)
{
    surface->clearFlags(SurfaceQV::DisplayBits);
    ASSERT_EQ(surface->UpdateTin(1), 1);
    ASSERT_FALSE(surface->isBuilt());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(put(QString::number(i + 1), 1000 + 10 * i, 2000 + 7 * (i % 2), 10), 1);
    EXPECT_FALSE(surface->isBuilt());
    EXPECT_FALSE(surface->IsRedrawPending());
    ASSERT_EQ(store->DeletePoint(store->FindPoint("1"), 0), 1);
    EXPECT_FALSE(surface->isBuilt());
    // Shown again, the build takes the job as it is now.
    surface->addFlags(SurfaceQV::ShowTriangles);
    ASSERT_EQ(surface->UpdateTin(1), 1);
    EXPECT_EQ(figuresOf(surface->getNameChar()).vertices, 3);
}
