// Coordinate geometry built from a job figure and stored back as points and
// a figure.
#include <cmath>

#include "FiguresFixture.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/LXElements.h"

using figtest::Figures;

namespace {

QString nodes(const FigInfo* f)
{
    QString out;
    for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
        out += QStringLiteral("%1/%2 ").arg(n->pnt.GetIdTxt()).arg(n->type);
    return out.trimmed();
}

} // namespace

// Line, arc about a centre, line: built into a line, a curve and a line;
// stored back the figure runs through the same points, the arc now through
// a point on it, and builds into the same geometry again.
TEST_F(Figures, FigureBuildsIntoGeometryAndStoresBack)
{
    CSvPnts::ResetComputedPointAnswer();
    const Pnt a = point("A", 1000, 2000), b = point("B", 1100, 2000), c = point("C", 1100, 1950),
              d = point("D", 1150, 1950), e = point("E", 1150, 1900);
    FigInfo* fig = figures->AddPointToFigure(a, 2332, ep, nullptr);
    figures->AddPointToFigure(b, 2332, nullptr, fig);
    figures->AddPointToFigure(c, 2336, nullptr, fig);
    figures->AddPointToFigure(d, 2332, nullptr, fig);
    figures->AddPointToFigure(e, 2332, nullptr, fig);
    ASSERT_EQ(nodes(fig), "A/0 B/0 C/1 D/0 E/0");

    CoordGeomQV g;
    ASSERT_EQ(g.BuildFromFigure(fig->number), 1);
    ASSERT_EQ(g.GeomList().size(), 3);
    EXPECT_EQ(g.GeomList()[0]->getKind(), LXK_Line);
    auto* curve = dynamic_cast<CurveQV*>(g.GeomList()[1]);
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(curve->getRadius(), 50.0, 1e-9);
    const double length = curve->getLength();
    EXPECT_NEAR(length, 25.0 * std::acos(-1.0), 1e-9);

    // Points at the coordinates of job points are those points (asked once).
    int asked = 0;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        ++asked;
        return 1;
    });
    FigInfo* made = nullptr;
    ASSERT_EQ(g.StoreAsFigure(0, &made), 1);
    EXPECT_EQ(asked, 1);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, fig);
    const QStringList parts = nodes(made).split(' ');
    ASSERT_EQ(parts.size(), 5) << nodes(made).toStdString();
    EXPECT_EQ(parts[0], "A/0");
    EXPECT_EQ(parts[1], "B/0");
    EXPECT_TRUE(parts[2].endsWith("/3")) << "a point on the arc";
    EXPECT_EQ(parts[3], "D/0");
    EXPECT_EQ(parts[4], "E/0");
    const SegmentPnt* onArc = made->first->next->next;
    EXPECT_NEAR(std::hypot(onArc->pnt.GetX() - 1100, onArc->pnt.GetY() - 1950), 50.0, 1e-6);
    EXPECT_NE(store->FindPoint(onArc->pnt.GetIdTxt()), nullptr) << "stored in the job";

    CoordGeomQV again;
    ASSERT_EQ(again.BuildFromFigure(made), 1);
    ASSERT_EQ(again.GeomList().size(), 3);
    auto* curve2 = dynamic_cast<CurveQV*>(again.GeomList()[1]);
    ASSERT_NE(curve2, nullptr);
    EXPECT_NEAR(curve2->getRadius(), 50.0, 1e-6);
    EXPECT_NEAR(curve2->getLength(), length, 1e-6);

    // Stored and reloaded, the new figure is the same.
    const QString kept = nodes(made);
    const int number = made->number;
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(nodes(figures->FindFigure(number)), kept);
}

// Numbers that name no figure are refused with a message; points only make
// no figure; nothing to store is no success.
TEST_F(Figures, BadFigureNumbersAndPointsOnly)
{
    for (int bad : {0, -1, 999, 40000}) {
        SCOPED_TRACE(bad);
        QString told;
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            told = text;
            return 0;
        });
        CoordGeomQV g;
        EXPECT_EQ(g.BuildFromFigure(bad), 0);
        EXPECT_TRUE(g.GeomList().isEmpty());
        EXPECT_TRUE(told.contains(QString::number(bad))) << told.toStdString();
    }
    CoordGeomQV empty;
    EXPECT_EQ(empty.StoreAsFigure(0), 0);
    EXPECT_EQ(empty.BuildFromFigure(nullptr), 0);

    CSvPnts::ResetComputedPointAnswer();
    CoordGeomQV line;
    line.AppendLine(Pnt("", 10, 10, 1), Pnt("", 20, 10, 1));
    FigInfo* made = reinterpret_cast<FigInfo*>(0x1);
    EXPECT_EQ(line.StoreAsFigure(1, &made), 1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(figures->GetFirstFigure(), nullptr);
    EXPECT_EQ(store->GetPointGroup()->GetPointCount(), 2);
}
