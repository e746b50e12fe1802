// A surface's vertices, its triangles and each vertex's fan come out in the
// engine's own order, and that order is what surface files and the map are
// made of. Here each is held, index for index, to the record the engine
// wrote before its build was made faster (tests/data/surface/tin-golden):
// random points, a grid of cocircular squares with points given twice and
// collinear runs, the grid with crossing breaklines, a heap of repeated
// positions, and a larger random set held by a digest.
//
// QV_WRITE_TIN_GOLDEN=1 writes the records instead of comparing.

#include "SurfaceTestUtil.h"

#include "support/TestSupport.h"

#include <QFile>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace surftest;

namespace {

constexpr double kNoValue = -99999999.0;

// Millimetre coordinates straight from the generator's integers, so that the
// fixtures do not hang on a library's distributions.
struct Mm
{
    std::mt19937 rng;
    explicit Mm(unsigned seed) : rng(seed) {}
    double operator()(double from, double span) { return from + double(rng() % uint32_t(span * 1000)) / 1000.0; }
};

std::vector<TwPoint> randomSet(int n, unsigned seed)
{
    Mm mm(seed);
    std::vector<TwPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double x = mm(500000.0, 800.0), y = mm(4000000.0, 600.0);
        pts.push_back({x, y, mm(100.0, 20.0)});
    }
    return pts;
}

// Squares of 2.5 m (four cocircular corners each), every seventh point
// again with another elevation, a diagonal through the nodes and a row
// between them, points a surface must leave out, and a few loose ones.
std::vector<TwPoint> awkwardGrid(int side)
{
    std::vector<TwPoint> pts;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            pts.push_back({500000.0 + i * 2.5, 4000000.0 + j * 2.5, 100.0 + 0.1 * i - 0.05 * j});
    for (int k = 0; k < side * side; k += 7)
        pts.push_back({pts[size_t(k)].x, pts[size_t(k)].y, pts[size_t(k)].z + 40.0});
    for (int k = 0; k + 1 < side; ++k)
        pts.push_back({500000.0 + k * 2.5 + 1.25, 4000000.0 + k * 2.5 + 1.25, 90.0});
    for (int k = 0; k + 1 < side; ++k)
        pts.push_back({500000.0 + k * 2.5 + 1.25, 4000000.0 + 5.0, 91.0});
    pts.push_back({500001.0, 4000001.0, kNoValue});
    pts.push_back({500003.0, 4000001.0, -150.0});
    pts.push_back({500004.0, 4000002.0, std::nan("")});
    Mm mm(11);
    for (int k = 0; k < side; ++k)
        pts.push_back({mm(500000.0, 2.5 * (side - 1)), mm(4000000.0, 2.5 * (side - 1)), 95.0});
    return pts;
}

std::vector<std::vector<TwPoint>> crossingLines()
{
    const double x0 = 500000.0, y0 = 4000000.0;
    return {
        {{x0, y0 + 10, 100}, {x0 + 30, y0 + 10, 101}, {x0 + 30, y0 + 40, 102}},
        {{x0 + 3.1, y0 + 4.2, 99}, {x0 + 41.7, y0 + 37.3, 104}},
        {{x0 + 2.2, y0 + 40.9, 98}, {x0 + 45.4, y0 + 1.3, 103}},
        {{x0 + 20, y0 + 20, 100}, {x0 + 20, y0 + 20, 100}, {x0 + 25, y0 + 35, 100}},
    };
}

// Few positions, each given many times over in another order.
std::vector<TwPoint> repeatedPositions()
{
    Mm mm(5);
    std::vector<TwPoint> spots;
    for (int k = 0; k < 40; ++k)
        spots.push_back({mm(500000.0, 50.0), mm(4000000.0, 50.0), 0.0});
    std::vector<TwPoint> pts;
    for (int k = 0; k < 320; ++k) {
        TwPoint p = spots[(size_t(k) * 17 + size_t(k / 40)) % spots.size()];
        p.z = 100.0 + k;
        pts.push_back(p);
    }
    return pts;
}

std::string g(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

uint64_t fnv(const std::string& bytes, uint64_t h = 1469598103934665603ULL)
{
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The surface as its callers see it, in the engine's order: the shell's
// vertices and triangles, each vertex's fan, and the bytes of its file.
std::string record(const char* name, const std::string& folder)
{
    std::ostringstream out;
    if (!twTinNew(name)) {
        out << "no triangles\n";
    } else {
        int n = 0, len = 0;
        const TwPoint* v = nullptr;
        const int* faces = nullptr;
        twGetPoints(&n, &v, &len, &faces);
        out << "vertices " << n << "\n";
        for (int i = 0; i < n; ++i)
            out << g(v[i].x) << ' ' << g(v[i].y) << ' ' << g(v[i].z) << "\n";
        out << "triangles " << len / 4 << "\n";
        for (int i = 0; i + 3 < len; i += 4)
            out << faces[i + 1] << ' ' << faces[i + 2] << ' ' << faces[i + 3] << "\n";
    }
    twTinNew(name);
    int count = 0;
    std::vector<double> xs(4096), ys(xs.size()), zs(xs.size());
    const int* nb = nullptr;
    const int* ends = nullptr;
    if (twGetPointsCurrentSurface(int(xs.size()), &count, xs.data(), ys.data(), zs.data(), &nb, &ends)) {
        out << "fans " << count << "\n";
        for (int j = 0; j < count; ++j) {
            for (int k = j ? ends[j - 1] : 0; k < ends[j]; ++k)
                out << nb[k] << (k + 1 < ends[j] ? " " : "");
            out << "\n";
        }
    }
    const std::string file = folder + "/" + name + ".twb";
    if (twWriteTWBfile(name, file.c_str(), "golden")) {
        QFile f(QString::fromStdString(file));
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016" PRIx64, fnv(bytes.toStdString()));
        out << "file " << bytes.size() << " bytes, digest " << buf << "\n";
    }
    return out.str();
}

std::string goldenPath(const std::string& fixture)
{
    return std::string(QV_TEST_DATA) + "/surface/tin-golden/" + fixture + ".txt";
}

void compareWithGolden(const std::string& fixture, const std::string& now)
{
    const std::string path = goldenPath(fixture);
    if (std::getenv("QV_WRITE_TIN_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << now;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream was;
    was << in.rdbuf();
    if (was.str() == now)
        return;
    // Point at the first line that differs rather than print both whole.
    std::istringstream a(was.str()), b(now);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb)
        ++line;
    ADD_FAILURE() << fixture << ": line " << line << " was \"" << la << "\", is \"" << lb << "\"";
}

class SurfaceGolden : public EngineTest
{
protected:
    qvtest::TempFolder tmp;
    std::string folder() const { return tmp.path().toStdString(); }
};

} // namespace

TEST_F(SurfaceGolden, BuildsGiveTheRecordedVerticesTrianglesAndFans)
{
    struct Case
    {
        const char* fixture;
        std::vector<TwPoint> points;
        std::vector<std::vector<TwPoint>> lines;
    };
    const std::vector<Case> cases = {
        {"random-400", randomSet(400, 3), {}},
        {"random-7", randomSet(7, 4), {}},
        {"grid-20", awkwardGrid(20), {}},
        {"grid-20-breaklines", awkwardGrid(20), crossingLines()},
        {"repeated-positions", repeatedPositions(), {}},
        {"collinear", {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {1, 1, 5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        build(c.fixture, c.points, c.lines);
        compareWithGolden(c.fixture, record(c.fixture, folder()));
    }
}

TEST_F(SurfaceGolden, ALargerBuildGivesTheRecordedDigest)
{
    // Enough points for every scale of the insertion order and blocks of
    // the triangulation's storage the small fixtures never reach.
    build("large", randomSet(60000, 9));
    ASSERT_EQ(twTinNew("large"), 1);
    int n = 0, len = 0;
    const TwPoint* v = nullptr;
    const int* faces = nullptr;
    twGetPoints(&n, &v, &len, &faces);
    std::string bytes(reinterpret_cast<const char*>(v), size_t(n) * sizeof(TwPoint));
    bytes.append(reinterpret_cast<const char*>(faces), size_t(len) * sizeof(int));
    char buf[96];
    std::snprintf(buf, sizeof buf, "vertices %d, face ints %d, digest %016" PRIx64 "\n", n, len, fnv(bytes));
    compareWithGolden("random-60000", buf);
}
