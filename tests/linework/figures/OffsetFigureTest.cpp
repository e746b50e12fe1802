// Parallel copies of figures: straight corners at the mitre points, arcs
// about their own centres, closed figures closing on their first node, and
// the same nodes as shapely's offset lines and mitred buffers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <vector>

#include "FigureTestSupport.h"
#include "linework/figures/OffsetFigure.h"
#include "tools/SurveyGeom.h"

using figtest::FigureBuilder;
using figtest::Node;

namespace {

constexpr int L = CFigures::SegLine, C1 = CFigures::SegArcShort, A3 = CFigures::SegArcPoint;

struct XY
{
    double e, n;
};

std::vector<XY> nodesOf(const FigInfo* f)
{
    std::vector<XY> out;
    for (const SegmentPnt* s = f ? f->first : nullptr; s; s = s->next)
        out.push_back({s->pnt.GetX(), s->pnt.GetY()});
    return out;
}

void expectNodes(const FigInfo* f, const std::vector<XY>& want, double tol = 1e-9)
{
    const std::vector<XY> got = nodesOf(f);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].e, want[i].e, tol) << "node " << i;
        EXPECT_NEAR(got[i].n, want[i].n, tol) << "node " << i;
    }
}

// Offsets of a polyline by shapely: an open line with parallel_offset, a
// closed ring as the exterior of a mitred buffer of its polygon. The mitre
// limit is raised so that acute corners are mitred, not bevelled. Empty when
// python3 with shapely is not there.
std::vector<XY> shapelyOffset(const std::vector<XY>& line, double distance, bool closed, bool left)
{
    QJsonArray coords;
    for (const XY& p : line)
        coords.append(QJsonArray{p.e, p.n});
    const QString script = QStringLiteral(
        "import json, sys\n"
        "from shapely.geometry import LineString, Polygon\n"
        "c = json.loads(sys.argv[1]); d = float(sys.argv[2]); closed = sys.argv[3] == '1'\n"
        "side = sys.argv[4]\n"
        "if closed:\n"
        "    g = Polygon(c)\n"
        "    grow = (side == 'right') == g.exterior.is_ccw\n"
        "    out = list(g.buffer(d if grow else -d, join_style=2, mitre_limit=1000).exterior.coords)[:-1]\n"
        "else:\n"
        "    out = list(LineString(c).parallel_offset(d, side, join_style=2, mitre_limit=1000).coords)\n"
        "print(json.dumps(out))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), script, QString::fromUtf8(QJsonDocument(coords).toJson(QJsonDocument::Compact)),
              QString::number(distance, 'g', 17), closed ? QStringLiteral("1") : QStringLiteral("0"),
              left ? QStringLiteral("left") : QStringLiteral("right")});
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    std::vector<XY> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(py.readAllStandardOutput()).array())
        out.push_back({v.toArray().at(0).toDouble(), v.toArray().at(1).toDouble()});
    return out;
}

} // namespace

class OffsetFigures : public ::testing::Test, protected FigureBuilder
{
protected:
    FigInfo* build(const FigInfo* source, double offset, int* corners = nullptr)
    {
        int ok = -1;
        FigInfo* f = BuildOffsetFigure(figures, source, offset, &ok);
        if (corners)
            *corners = ok;
        if (f)
            made.push_back(f);
        return f;
    }
    void TearDown() override
    {
        for (FigInfo* f : made)
            figures.DeleteFigure(f, 0);
    }
    std::vector<FigInfo*> made;
};

// Straight figures in closed form: ends moved at right angles, corners at
// the crossings of the offset lines, both sides, a closed square and a
// straight run whose parallel segments meet at their common end.
TEST_F(OffsetFigures, StraightCornersAreTheMitrePoints)
{
    FigInfo* bend = make({{"A", 0, 0}, {"B", 10, 0}, {"C", 10, 10}});
    FigInfo* square = make({{"A", 0, 0}, {"B", 10, 0}, {"C", 10, 10}, {"D", 0, 10}, {"A", 0, 0}});
    FigInfo* run = make({{"A", 0, 0}, {"B", 5, 0}, {"C", 12, 0}});
    struct Case
    {
        const char* name;
        FigInfo* source;
        double offset;
        std::vector<XY> want;
    };
    const Case cases[] = {
        {"bend, 2 right", bend, 2, {{0, -2}, {12, -2}, {12, 10}}},
        {"bend, 2 left", bend, -2, {{0, 2}, {8, 2}, {8, 10}}},
        {"square grows to the right", square, 1, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}},
        {"square shrinks to the left", square, -1, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}},
        {"straight run", run, 3, {{0, -3}, {5, -3}, {12, -3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int corners = 0;
        FigInfo* f = build(c.source, c.offset, &corners);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(corners, 1);
        expectNodes(f, c.want);
        // Point nodes are new points; the source is left as it was.
        for (const SegmentPnt* s = f->first; s; s = s->next) {
            EXPECT_TRUE(s->pnt.GetIdTxt().isEmpty());
            EXPECT_EQ(s->pnt.GetRef(), 0);
        }
        EXPECT_EQ(c.source->first->pnt.GetX(), 0.0);
        EXPECT_EQ(CFigures::CountNodes(f), CFigures::CountNodes(c.source));
    }
}

// A line into an arc about a centre and out along another line: the arc keeps
// its centre node (and its name), its ends move to the offset radius, and the
// corners with the lines lie where the offset lines meet the offset circle.
// An arc through a point has its middle node moved onto the offset circle.
TEST_F(OffsetFigures, ArcsKeepTheirCentres)
{
    // Tangent in at (10, 0) heading east, a quarter turn right about (10, -5)
    // to (15, -5), then south.
    FigInfo* f = make({{"A", 0, 0}, {"B", 10, 0}, {"CC", 10, -5, 7.5, C1}, {"D", 15, -5}, {"E", 15, -20}});
    FigInfo* out = build(f, -1.5);
    ASSERT_NE(out, nullptr);
    expectNodes(out, {{0, 1.5}, {10, 1.5}, {10, -5}, {16.5, -5}, {16.5, -20}});
    const SegmentPnt* centre = at(out, 2);
    EXPECT_EQ(centre->type, C1);
    EXPECT_EQ(centre->pnt.GetIdTxt(), "CC");
    EXPECT_EQ(centre->pnt.GetZ(), 7.5);

    // A corner that is not tangent: the line meets the offset circle.
    FigInfo* kink = make({{"A", 0, 5}, {"B", 10, 0}, {"CC", 10, -5, NOVALUE, C1}, {"D", 15, -5}});
    FigInfo* k = build(kink, 2);
    ASSERT_NE(k, nullptr);
    const SegmentPnt* corner = at(k, 1);
    EXPECT_NEAR(dist(corner->pnt, Pnt("", 10, -5, 0), 1), 3.0, 1e-9) << "on the offset circle";
    Pnt a0, a1;
    ASSERT_TRUE(figures.GetPointOnSegment(kink->first, 0, 2, &a0));
    ASSERT_TRUE(figures.GetPointOnSegment(kink->first, figures.GetSegmentLength(kink->first, 1), 2, &a1));
    double along = 0, off = 0;
    ASSERT_TRUE(stacalc_lineDistOff(a0, a1, corner->pnt, &along, &off));
    EXPECT_NEAR(off, 0.0, 1e-9) << "on the offset line";

    // Through a point: (0, 0) over (5, 5) to (10, 0), centre (5, 0), radius 5.
    FigInfo* three = make({{"A", 0, 0}, {"M", 5, 5, NOVALUE, A3}, {"B", 10, 0}});
    FigInfo* t = build(three, 1);
    ASSERT_NE(t, nullptr);
    expectNodes(t, {{1, 0}, {5, 4}, {9, 0}});
    EXPECT_TRUE(at(t, 1)->pnt.GetIdTxt().isEmpty());
}

// Nothing to offset gives no figure.
TEST_F(OffsetFigures, FiguresWithoutAWholeSegmentGiveNone)
{
    FigInfo* single = make({{"A", 0, 0}});
    FigInfo* unfinished = make({{"A", 0, 0}, {"C", 5, 0, NOVALUE, C1}});
    int corners = -1;
    for (FigInfo* f : {static_cast<FigInfo*>(nullptr), single, unfinished}) {
        EXPECT_EQ(build(f, 2, &corners), nullptr);
        EXPECT_EQ(corners, 0);
    }
}

// shapely as the peer: open and closed straight figures, acute corners
// included, on both sides, node for node.
TEST_F(OffsetFigures, StraightFiguresMatchShapely)
{
    struct Case
    {
        const char* name;
        std::vector<XY> line;
        bool closed;
        double distance;
    };
    const Case cases[] = {
        {"zigzag with an acute corner", {{100, 200}, {130, 204}, {118, 231}, {161, 250}, {170, 219}}, false, 2.5},
        {"gentle bends", {{0, 0}, {40, 3}, {80, -2}, {125, 6}}, false, 4.0},
        {"closed pentagon", {{0, 0}, {50, -5}, {62, 30}, {25, 48}, {-8, 26}}, true, 3.0},
        {"closed with an acute corner", {{0, 0}, {60, 0}, {10, 12}, {0, 40}}, true, 1.5},
    };
    bool ran = false;
    for (const Case& c : cases) {
        for (const bool left : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (left ? " left" : " right"));
            std::vector<XY> peer = shapelyOffset(c.line, c.distance, c.closed, left);
            if (peer.empty())
                continue;
            ran = true;
            FigInfo* source = make({});
            char id = 'A';
            for (const XY& p : c.line)
                figures.CreateSegment(source, Pnt(QString(QChar(id++)), p.e, p.n, NOVALUE), L, source->last);
            if (c.closed)
                figures.CreateSegment(source, Pnt("A", c.line[0].e, c.line[0].n, NOVALUE), L, source->last);
            FigInfo* f = build(source, left ? -c.distance : c.distance);
            ASSERT_NE(f, nullptr);
            std::vector<XY> ours = nodesOf(f);
            if (c.closed) {
                ours.pop_back();
                // The buffer starts its ring elsewhere: every node must be
                // one of its vertices, and no vertex left over.
                ASSERT_EQ(ours.size(), peer.size());
                for (const XY& p : ours) {
                    double best = 1e300;
                    for (const XY& q : peer)
                        best = std::min(best, std::hypot(p.e - q.e, p.n - q.n));
                    EXPECT_LT(best, 1e-9) << p.e << " " << p.n;
                }
                continue;
            }
            // Older GEOS versions give the right-hand line back to front.
            if (std::hypot(ours[0].e - peer[0].e, ours[0].n - peer[0].n)
                > std::hypot(ours[0].e - peer.back().e, ours[0].n - peer.back().n))
                std::reverse(peer.begin(), peer.end());
            ASSERT_EQ(ours.size(), peer.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                EXPECT_NEAR(ours[i].e, peer[i].e, 1e-9) << "node " << i;
                EXPECT_NEAR(ours[i].n, peer[i].n, 1e-9) << "node " << i;
            }
        }
    }
    if (!ran)
        GTEST_SKIP() << "python3 with shapely is not installed";
}
