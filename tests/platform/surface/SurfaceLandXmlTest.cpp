// The engine given a LandXML surface's points and, as two-point breaklines,
// the file's edges that its own triangulation lacks, must give the file's
// triangles back.

#include "SurfaceTestUtil.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

using namespace surftest;

namespace {

// Faces name their corners by point id, not by position in points, so every use of a face goes
// through a lookup that can fail.
struct XmlSurface
{
    std::string name;
    std::vector<std::pair<long long, TwPoint>> points; // id, easting/northing/elevation
    std::vector<std::array<long long, 3>> faces;
};

// One pass over the file: each P or F goes to the Surface started last, and those met before the
// first Surface are skipped. A file that cannot be opened gives an empty list, so callers have to
// check that something was read.
std::vector<XmlSurface> readSurfaces(const QString& path)
{
    std::vector<XmlSurface> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"Surface") {
            out.push_back({xml.attributes().value("name").toString().toStdString(), {}, {}});
        } else if (xml.name() == u"P" && !out.empty()) {
            const long long id = xml.attributes().value("id").toLongLong();
            // Collapsing the white space first keeps line breaks and double blanks from giving
            // empty parts that would spoil the count.
            const QStringList v = xml.readElementText().simplified().split(' ');
            // The first two values are swapped into x and y: "1000 2000 5" is stored as x 2000, y
            // 1000, z 5. A point without exactly three values is dropped.
            if (v.size() == 3) // LandXML order: northing, easting, elevation
                out.back().points.push_back({id, {v[1].toDouble(), v[0].toDouble(), v[2].toDouble()}});
        } else if (xml.name() == u"F" && !out.empty()) {
            const QStringList v = xml.readElementText().simplified().split(' ');
            if (v.size() >= 3)
                out.back().faces.push_back({v[0].toLongLong(), v[1].toLongLong(), v[2].toLongLong()});
        }
    }
    return out;
}

// Counts from one run of preserve: edges handed over as breaklines, file faces found again in the
// shell, and file faces whose three ids are known. All stay zero if the run stops early.
struct Outcome
{
    size_t missing = 0;
    size_t facesBack = 0;
    size_t faces = 0;
};

// Builds the surface from its points alone, reads the vertex fans to learn which file edges are
// absent, adds those as breaklines and counts the file faces then present. The surface stays in
// the engine under its name for the caller to go on with.
Outcome preserve(const XmlSurface& s)
{
    Outcome o;
    const char* name = s.name.c_str();
    twAddListStart(name);
    for (const auto& [id, p] : s.points)
        twAddListPnt(p.x, p.y, p.z);
    twAddListEnd();
    twCallTri();
    const int capacity = int(s.points.size());
    const size_t cap = static_cast<size_t>(capacity);
    std::vector<double> xs(cap), ys(cap), zs(cap);
    int n = 0;
    const int* nb = nullptr;
    const int* ends = nullptr;
    EXPECT_EQ(twGetPointsCurrentSurface(capacity, &n, xs.data(), ys.data(), zs.data(), &nb, &ends), 1);
    EXPECT_EQ(n, capacity) << "engine merged points of " << s.name;
    // Pairing goes by rank in two sorted lists, so with a point merged away every later rank would
    // name the wrong vertex.
    if (n != capacity)
        return o;

    // Pair file points with engine vertices by one sort of each list.
    auto less = [](const TwPoint& a, const TwPoint& b) {
        // Both lists need this same full ordering, elevation included, for equal ranks to mean
        // equal points.
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    };
    const size_t count = static_cast<size_t>(n);
    std::vector<int> file(count), engine(count);
    for (int i = 0; i < n; ++i)
        file[size_t(i)] = engine[size_t(i)] = i;
    std::sort(file.begin(), file.end(), [&](int a, int b) { return less(s.points[size_t(a)].second, s.points[size_t(b)].second); });
    std::sort(engine.begin(), engine.end(), [&](int a, int b) {
        return less(TwPoint{xs[size_t(a)], ys[size_t(a)], zs[size_t(a)]}, TwPoint{xs[size_t(b)], ys[size_t(b)], zs[size_t(b)]});
    });
    std::unordered_map<long long, int> engineOfId;
    // Equal ranks are joined here. With file points (5,0), (1,0) and engine vertices (1,0), (5,0),
    // file sorts to 1, 0 and engine to 0, 1, so the first file point's id maps to vertex 1.
    for (int i = 0; i < n; ++i)
        engineOfId[s.points[size_t(file[size_t(i)])].first] = engine[size_t(i)];

    // The smaller index takes the upper half, so an edge has one key in either direction: key(7,
    // 3) and key(3, 7) are both 3 above 7.
    auto key = [](int a, int b) { return a < b ? (uint64_t(a) << 32) | uint32_t(b) : (uint64_t(b) << 32) | uint32_t(a); };
    std::unordered_set<uint64_t> have;
    // The fans lie end to end in nb, and ends[j] is one past vertex j's last neighbour: with ends
    // 2, 5 vertex 1 owns nb[2] to nb[4].
    for (int j = 0; j < n; ++j)
        for (int k = j ? ends[j - 1] : 0; k < ends[j]; ++k)
            have.insert(key(j, nb[k]));

    std::vector<std::pair<int, int>> missing;
    for (const auto& f : s.faces) {
        for (int e = 0; e < 3; ++e) {
            auto a = engineOfId.find(f[size_t(e)]), b = engineOfId.find(f[size_t((e + 1) % 3)]);
            if (a == engineOfId.end() || b == engineOfId.end())
                continue;
            // The insertion succeeds just for an edge not yet known, so one shared by two faces
            // becomes a single breakline.
            if (have.insert(key(a->second, b->second)).second)
                missing.push_back({a->second, b->second});
        }
    }
    o.missing = missing.size();
    twAddBrkListStart_multiple(name, 1000);
    for (const auto& [a, b] : missing) {
        // The flag 1 opens a new line and 0 carries it on, which keeps the pairs from being
        // joined. The ends are the engine's own vertex coordinates, so they fall exactly on
        // existing points.
        twAddBrkListPnt_multiple(1, xs[size_t(a)], ys[size_t(a)], zs[size_t(a)], 1000);
        twAddBrkListPnt_multiple(0, xs[size_t(b)], ys[size_t(b)], zs[size_t(b)], 1000);
    }
    twAddBrkListEnd_multiple();

    const std::set<Tri> tris = shellTriangles(name);
    std::map<long long, TwPoint> byId(s.points.begin(), s.points.end());
    for (const auto& f : s.faces) {
        // A face with an unknown id is left out of the count, which callers notice by comparing
        // faces with the file's number of faces.
        if (!byId.count(f[0]) || !byId.count(f[1]) || !byId.count(f[2]))
            continue;
        ++o.faces;
        Tri t;
        for (int k = 0; k < 3; ++k) {
            const TwPoint& p = byId[f[size_t(k)]];
            t[size_t(k)] = {p.x, p.y, p.z};
        }
        // Corners are sorted as shellTriangles sorts them; otherwise the same triangle listed from
        // another corner would not be found.
        std::sort(t.begin(), t.end());
        o.facesBack += tris.count(t);
    }
    return o;
}

class SurfaceLandXml : public EngineTest
{
};

} // namespace

TEST_F(SurfaceLandXml, FlippedDiagonalComesBackWithOneBreakline)
{
    const auto surfaces = readSurfaces(qvtest::dataFile("surface/flipped-face.xml"));
    ASSERT_EQ(surfaces.size(), 1u);
    const Outcome o = preserve(surfaces[0]);
    EXPECT_EQ(o.missing, 1u);
    EXPECT_EQ(o.faces, 2u);
    EXPECT_EQ(o.facesBack, 2u);
}

TEST_F(SurfaceLandXml, RealSurfacesKeepTheirTriangles)
{
    const QString folder = qvtest::sharedData("landxml");
    if (folder.isEmpty())
        GTEST_SKIP() << "shared LandXML files are not present";
    int withFaces = 0;
    size_t missing = 0;
    for (const char* file : {"subdivision.xml", "Partridge_Survey.xml"}) {
        for (const XmlSurface& s : readSurfaces(folder + "/" + file)) {
            if (s.faces.empty())
                continue;
            SCOPED_TRACE(std::string(file) + " " + s.name);
            ++withFaces;
            const Outcome o = preserve(s);
            missing += o.missing;
            // This also fails when preserve stopped early, since faces is then zero.
            EXPECT_EQ(o.faces, s.faces.size());
            EXPECT_EQ(o.facesBack, o.faces);
        }
    }
    // An unreadable file yields no surfaces and would otherwise pass without a single check.
    EXPECT_GE(withFaces, 2);
    EXPECT_GT(missing, 0u); // some faces there are not Delaunay ones: the breakline path ran
}

// A surface that keeps the file's own triangles, saved as a surface file and
// read back, has the same triangles and so the same volume against a plane;
// read without them it would fill its hull with triangles the file never had.
TEST_F(SurfaceLandXml, SavedSurfaceKeepsTheFilesTriangles)
{
    const QString folder = qvtest::sharedData("landxml");
    if (folder.isEmpty())
        GTEST_SKIP() << "shared LandXML files are not present";
    qvtest::TempFolder tmp;
    int checked = 0;
    for (const XmlSurface& s : readSurfaces(folder + "/subdivision.xml")) {
        if (s.faces.empty())
            continue;
        SCOPED_TRACE(s.name);
        const char* name = s.name.c_str();
        // Called for the surface it leaves in the engine; its counts are not needed here.
        preserve(s);
        std::map<long long, int> position;
        for (size_t i = 0; i < s.points.size(); ++i)
            position.emplace(s.points[i].first, int(i));
        // Three entries per face, each a position in the file's point list instead of an id.
        std::vector<int> corners;
        for (const auto& f : s.faces)
            if (position.count(f[0]) && position.count(f[1]) && position.count(f[2]))
                corners.insert(corners.end(), {position[f[0]], position[f[1]], position[f[2]]});
        ASSERT_EQ(twSetSurfaceFaces(name, corners), int(corners.size() / 3));
        const std::set<Tri> before = shellTriangles(name);
        ASSERT_EQ(before.size(), corners.size() / 3);
        // A plane through the middle of the surface: cut and fill both.
        double low = s.points[0].second.z, high = low;
        for (const auto& p : s.points) {
            low = std::min(low, p.second.z);
            high = std::max(high, p.second.z);
        }
        const double plane = (low + high) / 2;
        double volumeBefore[5] = {};
        ASSERT_EQ(twVolSurface(name, "", plane, volumeBefore), 1);

        const std::string path = tmp.file("surface.twb").toStdString();
        ASSERT_EQ(twWriteTWBfile(name, path.c_str(), "Subdivision"), 1) << twLastError();
        // Emptying the engine first makes sure that what is compared below came from the file.
        twClearManager();
        std::vector<std::string> names;
        ASSERT_EQ(twReadTwb(path.c_str(), &names), 1) << twLastError();
        ASSERT_EQ(names, std::vector<std::string>{s.name});
        EXPECT_EQ(shellTriangles(name), before);
        double volumeAfter[5] = {};
        ASSERT_EQ(twVolSurface(name, "", plane, volumeAfter), 1);
        // The tolerance grows with the value: about 0.001 for a volume of 1000000, and 1e-9 near
        // zero, where a purely relative one would vanish.
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(volumeAfter[k], volumeBefore[k], 1e-9 * (1 + std::fabs(volumeBefore[k]))) << k;
        ++checked;
        twClearManager();
    }
    EXPECT_GE(checked, 1);
}
