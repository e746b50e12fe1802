#include "design/surface/SurfaceXmlLogic.h"
#include "design/surface/LinePtr.h"
#include "design/surface/LinePtrCollection.h"
#include "design/surface/PointDouble.h"

#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct P
{
    qint64 id;
    double e, n, z;
};

// A definition with the given points and faces (ids).
Definition* makeDefinition(const std::vector<P>& pts, const std::vector<std::array<int, 3>>& faces)
{
    auto* d = new Definition;
    auto* pnts = new LXPnts(d);
    for (const P& p : pts) {
        auto* lp = new LXP(pnts);
        lp->setId(p.id);
        lp->setEasting(p.e);
        lp->setNorthing(p.n);
        lp->setElevation(p.z);
        pnts->add(lp);
    }
    d->setPnts(pnts);
    if (!faces.empty()) {
        auto* f = new Faces(d);
        for (const auto& t : faces) {
            auto* lf = new LXF(f);
            for (int i : t)
                lf->Add(i);
            f->Flist().append(lf);
        }
        d->FacesMap().insert(QString(), f);
    }
    return d;
}

// The engine side of a small quadrilateral A(0) B(1) C(2) D(3), triangulated
// with the diagonal between engine vertices 1 and 3: neighbour lists as the
// engine gives them.
struct EngineQuad
{
    // Vertices in engine order: (-5,0) (0,1) (5,0) (0,-1); triangles 0-3-1 and 1-3-2.
    std::vector<double> xs = {-5, 0, 5, 0}, ys = {0, 1, 0, -1}, zs = {0, 10, 0, 10};
    std::vector<int> nb = {3, 1, /**/ 0, 3, 2, /**/ 1, 3, /**/ 2, 1, 0};
    std::vector<int> ends = {2, 5, 7, 10};
};

class SurfaceXmlLogicTest : public ::testing::Test
{
protected:
    // File ids in another order than the engine's, one of them far above 65536.
    const std::vector<P> pts = {{70000, 5, 0, 0}, {1, -5, 0, 0}, {65537 + 70000, 0, 1, 10}, {4, 0, -1, 10}};
    CSurfaceXmlLogic logic;
    EngineQuad eq;

    void matchAndCollect()
    {
        for (const P& p : pts)
            logic.AddPoint(p.id, p.e, p.n, p.z);
        ASSERT_TRUE(logic.MatchEnginePoints(4, eq.xs.data(), eq.ys.data(), eq.zs.data()));
        ASSERT_EQ(logic.CollectEngineEdges(4, eq.nb.data(), eq.ends.data()), 1);
    }
};

} // namespace

TEST_F(SurfaceXmlLogicTest, PairsFilePointsWithEngineVertices)
{
    matchAndCollect();
    EXPECT_EQ(logic.GetPointById(1)->engineIndex, 0);
    EXPECT_EQ(logic.GetPointById(70000)->engineIndex, 2);
    EXPECT_EQ(logic.GetPointById(135537)->engineIndex, 1);
    EXPECT_EQ(logic.GetPointByEngineIndex(3)->id, 4);
    EXPECT_EQ(logic.GetPointById(2), nullptr);
    EXPECT_EQ(logic.GetPointByEngineIndex(4), nullptr);
    EXPECT_EQ(logic.GetEngineEdgeCount(), 5);
}

TEST_F(SurfaceXmlLogicTest, IdenticalTriangulationHasNoMissingEdge)
{
    matchAndCollect();
    std::unique_ptr<Definition> d(makeDefinition(pts, {{1, 4, 135537}, {135537, 4, 70000}}));
    EXPECT_EQ(logic.FindMissingEdges(d.get()), 0);
}

TEST_F(SurfaceXmlLogicTest, FlippedDiagonalIsOneMissingEdgeLowerIdFirst)
{
    matchAndCollect();
    // The file joins A(1) and C(70000) instead; both faces share that edge.
    std::unique_ptr<Definition> d(makeDefinition(pts, {{70000, 135537, 1}, {1, 4, 70000}}));
    ASSERT_EQ(logic.FindMissingEdges(d.get()), 1);
    const CLinePtr* e = logic.GetMissingEdge(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->first->id, 1);
    EXPECT_EQ(e->second->id, 70000);
    EXPECT_EQ(logic.GetMissingEdge(1), nullptr);
}

TEST_F(SurfaceXmlLogicTest, FacesWithoutPointsOrFaceSetsGiveNothing)
{
    matchAndCollect();
    std::unique_ptr<Definition> none(makeDefinition(pts, {}));
    EXPECT_EQ(logic.FindMissingEdges(none.get()), 0);
    EXPECT_EQ(logic.FindMissingEdges(nullptr), 0);
    std::unique_ptr<Definition> unknown(makeDefinition(pts, {{1, 99, 70000}}));
    EXPECT_EQ(logic.FindMissingEdges(unknown.get()), 1); // only 1-70000 has both points
}

TEST_F(SurfaceXmlLogicTest, CancelEndsTheWalks)
{
    for (const P& p : pts)
        logic.AddPoint(p.id, p.e, p.n, p.z);
    ASSERT_TRUE(logic.MatchEnginePoints(4, eq.xs.data(), eq.ys.data(), eq.zs.data()));
    EXPECT_EQ(logic.CollectEngineEdges(4, eq.nb.data(), eq.ends.data(), [] { return true; }), 0);
    std::unique_ptr<Definition> d(makeDefinition(pts, {{70000, 135537, 1}}));
    EXPECT_EQ(logic.FindMissingEdges(d.get(), [] { return true; }), 0);
}

TEST_F(SurfaceXmlLogicTest, CountMismatchRefusesToMatch)
{
    for (const P& p : pts)
        logic.AddPoint(p.id, p.e, p.n, p.z);
    EXPECT_FALSE(logic.MatchEnginePoints(3, eq.xs.data(), eq.ys.data(), eq.zs.data()));
    EXPECT_EQ(logic.GetPointByEngineIndex(0), nullptr);
}

TEST(CLinePtrCollectionTest, IdsSharingTheirLow16BitsStayApart)
{
    CPointDouble a(1, 0, 0, 0), b(65537, 1, 0, 0), c(3, 0, 1, 0), far(65536L * 70000 + 1, 2, 2, 0);
    CLinePtrCollection lines;
    lines.Add(new CLinePtr(&c, &b)); // filed under 3
    lines.Add(new CLinePtr(&b, &far)); // filed under 65537
    EXPECT_TRUE(lines.Contains(3, 65537));
    EXPECT_TRUE(lines.Contains(65537, 3));
    EXPECT_FALSE(lines.Contains(1, 3));
    EXPECT_FALSE(lines.Contains(3, 1));
    EXPECT_TRUE(lines.Contains(65537, 65536L * 70000 + 1));
    EXPECT_FALSE(lines.Contains(1, 65536L * 70000 + 1));
    // The lower id always comes first.
    EXPECT_EQ(lines.GetAt(0)->first, &c);

    lines.AddTriangle(&a, &b, &c);
    EXPECT_EQ(lines.GetCount(), 4); // a-b and c-a are new, b-c was there
    lines.AddTriangle(&a, nullptr, &c);
    EXPECT_EQ(lines.GetCount(), 4);
}

// A fan of 40 triangles around one hub vertex: the hub has more edges than
// a vertex usually has, and the file adds chords across the rim.
TEST(SurfaceXmlLogicFanTest, MissingChordsComeOnceInTheOrderOfTheFaces)
{
    constexpr int kRim = 40;
    const auto fileId = [](int vertex) { return vertex == 0 ? 1000 : 2000 + 7 * (kRim - vertex); };
    std::vector<double> xs = {0}, ys = {0}, zs = {5};
    for (int k = 1; k <= kRim; ++k) {
        xs.push_back(100 * std::cos(k * 2 * M_PI / kRim));
        ys.push_back(100 * std::sin(k * 2 * M_PI / kRim));
        zs.push_back(k);
    }
    // The hub's ring closes on its first neighbour; the rim vertices list
    // nothing, so every triangle is the hub's.
    std::vector<int> nb, ends;
    for (int k = 1; k <= kRim; ++k)
        nb.push_back(k);
    nb.push_back(1);
    ends.push_back(int(nb.size()));
    for (int k = 1; k <= kRim; ++k)
        ends.push_back(int(nb.size()));

    CSurfaceXmlLogic logic;
    // The file lists its points in another order than the engine.
    for (int v = kRim; v >= 0; --v)
        logic.AddPoint(fileId(v), xs[size_t(v)], ys[size_t(v)], zs[size_t(v)]);
    ASSERT_TRUE(logic.MatchEnginePoints(kRim + 1, xs.data(), ys.data(), zs.data()));
    ASSERT_EQ(logic.CollectEngineEdges(kRim + 1, nb.data(), ends.data()), 1);
    EXPECT_EQ(logic.GetEngineEdgeCount(), 2 * kRim); // spokes and rim

    std::vector<P> pts;
    for (int v = 0; v <= kRim; ++v)
        pts.push_back({fileId(v), xs[size_t(v)], ys[size_t(v)], zs[size_t(v)]});
    std::vector<std::array<int, 3>> faces;
    for (int k = 1; k <= kRim; ++k)
        faces.push_back({fileId(0), fileId(k), fileId(k % kRim + 1)});
    const auto chord = [&](int k, bool reversed) {
        return reversed ? std::array<int, 3>{fileId(k + 2), fileId(k + 1), fileId(k)}
                        : std::array<int, 3>{fileId(k), fileId(k + 1), fileId(k + 2)};
    };
    faces.push_back(chord(5, false));
    faces.push_back(chord(3, true));
    faces.push_back(chord(1, false));
    faces.push_back(chord(3, false)); // the same chord again
    std::unique_ptr<Definition> d(makeDefinition(pts, faces));

    ASSERT_EQ(logic.FindMissingEdges(d.get()), 3);
    const std::array<std::pair<int, int>, 3> expected = {{{5, 7}, {3, 5}, {1, 3}}};
    for (int i = 0; i < 3; ++i) {
        const CLinePtr* e = logic.GetMissingEdge(i);
        ASSERT_NE(e, nullptr);
        const qint64 a = fileId(expected[size_t(i)].first), b = fileId(expected[size_t(i)].second);
        EXPECT_EQ(e->first->id, std::min(a, b)) << i;
        EXPECT_EQ(e->second->id, std::max(a, b)) << i;
    }
    // Asked again, the chords are known already.
    EXPECT_EQ(logic.FindMissingEdges(d.get()), 0);
    EXPECT_EQ(logic.GetMissingCount(), 3);
}
