/*
 * Draws contours of surfaces with a known shape and checks the lines against that shape. twContour
 * is given a surface name, an origin and a target: with target 0 the lines go to the sink that the
 * fixture installs and gather in its list, with target 1 they go as text through the templates
 * last given to twContourDefineDXF. The interval is an engine setting made before the call. Such a
 * definition serves one successful run, so each drawing needs its own. The last test passes the
 * text to GDAL's ogrinfo, where installed, as an independent reader.
 */
#include "SurfaceTestUtil.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <map>

using namespace surftest;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Line
{
    double z;
    std::vector<TwPoint> v;
};

class SurfaceContour : public EngineTest
{
protected:
    // The sink appends here and nothing clears it between runs, so a test that contours twice has
    // to empty it itself.
    std::vector<Line> lines;
    void SetUp() override
    {
        EngineTest::SetUp();
        // The callback holds a pointer to this fixture, which is why TearDown takes the sink away
        // before the fixture is destroyed.
        twSetGraphicsContourSink([this](double z, const std::vector<TwPoint>& v) { lines.push_back({z, v}); });
    }
    void TearDown() override
    {
        twSetGraphicsContourSink(nullptr);
        EngineTest::TearDown();
    }
};

// Over the square from 0 to 20 this runs from 100 at (0, 0) to 115 at (20, 20), the range behind
// the line counts in the tests.
double plane(double x, double y)
{
    return 100 + 0.5 * x + 0.25 * y;
}

// Looks at the coordinates separately, so it suits points already known to lie within the square:
// a point far out on the line x = lo would pass as well.
bool onSquareBoundary(const TwPoint& p, double lo, double hi)
{
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    return near(p.x, lo) || near(p.x, hi) || near(p.y, lo) || near(p.y, hi);
}

} // namespace

TEST_F(SurfaceContour, PlaneGivesStraightLinesAtEveryInterval)
{
    ASSERT_EQ(build("P", randomPoints(150, 0, 0, 20, 20, plane)), 1);
    twSetContourInterval(2);
    ASSERT_EQ(twContour("P", 0, 0, 0, 0, 0), 1);
    // 100 and 115 only touch corners; 102 .. 114 cross the square once each.
    ASSERT_EQ(lines.size(), 7u);
    std::map<double, int> perLevel;
    for (const Line& l : lines) {
        ++perLevel[l.z];
        ASSERT_GE(l.v.size(), 2u);
        for (const TwPoint& p : l.v) {
            EXPECT_NEAR(plane(p.x, p.y), l.z, 1e-9);
            // x and y are interpolated and need a tolerance, but z must be the level itself, to
            // the last bit.
            EXPECT_EQ(p.z, l.z);
        }
        EXPECT_TRUE(onSquareBoundary(l.v.front(), 0, 20));
        EXPECT_TRUE(onSquareBoundary(l.v.back(), 0, 20));
    }
    for (double z = 102; z <= 114; z += 2)
        EXPECT_EQ(perLevel[z], 1) << z;
}

TEST_F(SurfaceContour, IntervalAndOriginAreThoseAsked)
{
    ASSERT_EQ(build("P", gridPoints(0, 0, 20, 20, 4, plane)), 1);
    twSetContourInterval(5);
    ASSERT_EQ(twContour("P", 0, 1000, 2000, 50, 0), 1);
    ASSERT_EQ(lines.size(), 2u); // 105 and 110
    for (const Line& l : lines) {
        // The origin is subtracted from the elevations too: levels 105 and 110 arrive as 55 and 60
        // with a z origin of 50. Adding the origin back, as below, returns each point to the
        // plane.
        EXPECT_TRUE(l.z == 55 || l.z == 60) << l.z;
        for (const TwPoint& p : l.v)
            EXPECT_NEAR(plane(p.x + 1000, p.y + 2000), l.z + 50, 1e-9);
    }
}

TEST_F(SurfaceContour, ConeGivesClosedRingsThroughItsVertices)
{
    // Corners in each ring. The cone's elevation equals its radius, so at interval 1 the levels
    // run exactly through vertices, where a line could easily be broken or doubled.
    const int m = 24;
    std::vector<TwPoint> pts = {{0, 0, 0}};
    for (int r = 1; r <= 5; ++r)
        for (int k = 0; k < m; ++k) {
            const double a = 2 * kPi * k / m;
            pts.push_back({r * std::cos(a), r * std::sin(a), double(r)});
        }
    ASSERT_EQ(build("C", pts), 1);
    twSetContourInterval(1);
    ASSERT_EQ(twContour("C", 0, 0, 0, 0, 0), 1);
    // Levels 1 to 5 give a ring each, the one on the outer hull included; level 0 touches only the
    // tip and gives none.
    ASSERT_EQ(lines.size(), 5u);
    for (const Line& l : lines) {
        SCOPED_TRACE(l.z);
        // A closed line repeats its first point at the end, so 24 corners make 25 points.
        ASSERT_EQ(l.v.size(), size_t(m + 1));
        EXPECT_EQ(l.v.front().x, l.v.back().x);
        EXPECT_EQ(l.v.front().y, l.v.back().y);
        for (const TwPoint& p : l.v)
            EXPECT_NEAR(std::hypot(p.x, p.y), l.z, 1e-9);
    }

    // Between the rings the lines run on the facets: inside the circle,
    // outside the chord polygon.
    lines.clear();
    twSetContourInterval(0.5);
    ASSERT_EQ(twContour("C", 0, 0, 0, 0, 0), 1);
    int between = 0;
    for (const Line& l : lines) {
        if (std::fmod(l.z, 1.0) == 0)
            continue;
        // Whole levels were checked above; only the half levels 0.5 to 4.5 are counted, five in
        // all.
        ++between;
        EXPECT_EQ(l.v.front().x, l.v.back().x);
        for (const TwPoint& p : l.v) {
            const double r = std::hypot(p.x, p.y);
            EXPECT_LE(r, l.z + 1e-9);
            // The middle of a chord is nearest to the centre, at cos(pi / 24) of the radius: for
            // level 2.5 the points lie between about 2.479 and 2.5.
            EXPECT_GE(r, l.z * std::cos(kPi / m) - 1e-9);
        }
    }
    EXPECT_EQ(between, 5);
}

TEST_F(SurfaceContour, ARidgeExactlyOnALevelIsDrawnOnce)
{
    // A roof: ridge at 10 from (0,5) to (10,5), eaves at 0.
    ASSERT_EQ(build("R", {{0, 0, 0}, {10, 0, 0}, {0, 5, 10}, {10, 5, 10}, {0, 10, 0}, {10, 10, 0}}), 1);
    twSetContourInterval(10);
    ASSERT_EQ(twContour("R", 0, 0, 0, 0, 0), 1);
    // Both roof slopes contain the ridge, yet it comes out as one line of two points. The eaves
    // lie on level 0, the lowest elevation, and give no line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].z, 10);
    EXPECT_EQ(lines[0].v.size(), 2u);
}

TEST_F(SurfaceContour, WritesThroughDrawingTemplates)
{
    ASSERT_EQ(build("P", gridPoints(0, 0, 20, 20, 4, plane)), 1);
    twSetContourInterval(5);
    // The head takes one value, the level; the vertex template takes x, y and z, and the end takes
    // none.
    const char* head = " 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n%f\n 66\n1\n 70\n0\n";
    const char* end = " 0\nSEQEND\n 8\nCONTOUR\n";
    const char* vertex = " 0\nVERTEX\n 8\nCONTOUR\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n0\n";

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_EQ(twContourDefineDXF(&buffer, head, end, vertex), 1);
    ASSERT_EQ(twContour("P", 0, 1000, 2000, 50, 1), 1);
    // The caller may close its stream now: the definition is used up.
    EXPECT_EQ(twContour("P", 0, 1000, 2000, 50, 1), 0);
    const QByteArray out = buffer.data();
    EXPECT_TRUE(out.startsWith(" 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n105.000000\n 66\n1\n 70\n0\n"
                               " 0\nVERTEX\n 8\nCONTOUR\n 10\n"))
        << out.left(200).constData();
    // One polyline each for 105 and 110.
    EXPECT_EQ(out.count("POLYLINE"), 2);
    EXPECT_EQ(out.count("SEQEND"), 2);
    EXPECT_TRUE(out.endsWith(" 0\nSEQEND\n 8\nCONTOUR\n"));
    // Absolute coordinates in the drawing, whatever the origin of the view.
    EXPECT_TRUE(out.contains(" 10\n10.000000\n 20\n0.000000\n 30\n105.000000\n")) << out.constData();

    // The same through a C stream.
    qvtest::TempFolder tmp;
    // Opened as binary so that no platform turns the newlines into other bytes; the result is
    // compared byte for byte with the buffer.
    std::FILE* f = std::fopen(tmp.file("c.dxf").toLocal8Bit().constData(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(twContourDefineDXF(f, head, end, vertex), 1);
    // The origin is zero here but was (1000, 2000, 50) above. Equal output therefore also shows
    // that the drawing does not depend on it.
    ASSERT_EQ(twContour("P", 0, 0, 0, 0, 1), 1);
    // Closing flushes the C stream, so it must come before the file is read.
    std::fclose(f);
    EXPECT_EQ(tmp.read("c.dxf"), out);
}

TEST_F(SurfaceContour, RefusesWhatItCannotDo)
{
    ASSERT_EQ(build("P", gridPoints(0, 0, 20, 20, 4, plane)), 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    struct Templates
    {
        const char *head, *end, *vertex;
    };
    // The templates act as printf formats, so the number and kind of their conversions must match
    // the values passed.
    const Templates bad[] = {
        {"%s\n", "", "%f %f %f\n"},     // a text would read past the values
        {"%f\n", "", "%f %f %f %f\n"},  // one value too many
        {"%f\n", "%f", "%f %f %f\n"},   // the end takes nothing
        {"%d\n", "", "%f %f %f\n"},
        {"%f\n", "", "%n"},
        {nullptr, "", "%f"},
    };
    for (const Templates& t : bad)
        EXPECT_EQ(twContourDefineDXF(&buffer, t.head, t.end, t.vertex), 0) << (t.head ? t.head : "null");
    EXPECT_EQ(twContour("P", 0, 0, 0, 0, 1), 0); // nothing defined after a refusal
    {
        QBuffer gone;
        gone.open(QIODevice::WriteOnly);
        // Accepted, since a precision and a literal %% leave the number of values unchanged. The
        // device dies at the end of this block while the definition still names it.
        EXPECT_EQ(twContourDefineDXF(&gone, "%.3f%%\n", "", "%.2f %.2f %.2f\n"), 1);
    }
    EXPECT_EQ(twContour("P", 0, 0, 0, 0, 1), 0); // its device no longer exists

    twSetContourInterval(0);
    EXPECT_EQ(twContour("P", 0, 0, 0, 0, 0), 0);
    // Across the 15 units of height this interval would mean about 1.5 * 10^10 levels.
    twSetContourInterval(1e-9);
    EXPECT_EQ(twContour("P", 0, 0, 0, 0, 0), 0);
    twSetContourInterval(2);
    EXPECT_EQ(twContour("missing", 0, 0, 0, 0, 0), 0);
    // Neither of the two targets, 0 and 1, so the call is refused.
    EXPECT_EQ(twContour("P", 0, 0, 0, 0, 7), 0);
    twSetGraphicsContourSink(nullptr);
    EXPECT_EQ(twContour("P", 0, 0, 0, 0, 0), 0);
    // None of the refused calls handed over a line before it gave up.
    EXPECT_TRUE(lines.empty());
}

TEST_F(SurfaceContour, DrawingReaderTakesTheContourEntities)
{
    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo (GDAL) is not installed";
    ASSERT_EQ(build("P", randomPoints(80, 0, 0, 20, 20, plane)), 1);
    twSetContourInterval(2);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // twContour writes only the entities, so the section around them is added by hand, before and
    // after the run.
    buffer.write(" 0\nSECTION\n 2\nENTITIES\n");
    ASSERT_EQ(twContourDefineDXF(&buffer, " 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n%f\n 66\n1\n 70\n0\n",
                                 " 0\nSEQEND\n 8\nCONTOUR\n",
                                 " 0\nVERTEX\n 8\nCONTOUR\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n0\n"),
              1);
    ASSERT_EQ(twContour("P", 0, 0, 0, 0, 1), 1);
    buffer.write(" 0\nENDSEC\n 0\nEOF");
    qvtest::TempFolder tmp;
    tmp.write("contours.dxf", buffer.data());

    QProcess p;
    p.start(ogrinfo, {"-al", tmp.file("contours.dxf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // The seven levels 102 to 114, one line each.
    EXPECT_EQ(out.count("LINESTRING Z"), 7) << out.toStdString();
    EXPECT_EQ(out.count("Layer (String) = CONTOUR"), 7);
    // Every vertex the reader sees lies on its contour's level of the plane.
    const QRegularExpression line(QStringLiteral("LINESTRING Z \\(([^)]*)\\)"));
    int checked = 0;
    for (auto it = line.globalMatch(out); it.hasNext();) {
        for (const QString& v : it.next().captured(1).split(',')) {
            // simplified() trims the ends and folds runs of blanks, so the split gives exactly
            // three parts.
            const QStringList xyz = v.simplified().split(' ');
            ASSERT_EQ(xyz.size(), 3);
            // %f writes six decimals, so the coordinates carry rounding that the 1e-9 used
            // elsewhere would not allow.
            EXPECT_NEAR(plane(xyz[0].toDouble(), xyz[1].toDouble()), xyz[2].toDouble(), 1e-5);
            EXPECT_EQ(std::fmod(xyz[2].toDouble(), 2.0), 0.0);
            ++checked;
        }
    }
    // Two ends on each of seven lines would make 14, so some lines must have kept vertices between
    // their ends.
    EXPECT_GT(checked, 14);
}
