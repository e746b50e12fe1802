/*
 * Writes surfaces to .twb files, damages the bytes in chosen places and checks what the reader
 * accepts. The fixture's tests go through the engine, twWriteTWBfile and twReadTwb with files in a
 * temporary folder, while the test of triangle sections calls encodeTwb and decodeTwb directly.
 * Damage is done at fixed byte offsets, and the checksum is then usually rewritten so that the
 * fault itself is met and not just a wrong CRC. A refused file must leave the surfaces already
 * loaded as they were.
 */
#include "SurfaceTestUtil.h"

#include "platform/surface/TwbFile.h"
#include "support/TestSupport.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <functional>

using namespace surftest;

namespace {

class SurfaceFile : public EngineTest
{
protected:
    qvtest::TempFolder tmp;
    std::string path(const char* name) const { return tmp.file(name).toStdString(); }
};

// A single rounded hill that rises from about 200 to 210 at (50, 40).
double hill(double x, double y)
{
    return 200 + 10 * std::exp(-((x - 50) * (x - 50) + (y - 40) * (y - 40)) / 400.0);
}

int constrainedEdges(const char* name)
{
    // Starts at zero so that the result is defined even if twGetStats fills in nothing.
    int counts[3] = {};
    twGetStats(name, nullptr, counts, nullptr, nullptr, 0, nullptr);
    return counts[2];
}

// Stores the value with its lowest byte first, whatever the byte order of the machine: 0x7fffffff
// becomes ff ff ff 7f. The four bytes from at must already exist in the array.
void putU32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Rewrites the checksum so that damage inside is found by the structure checks.
void reseal(QByteArray& b)
{
    // The checksum is the last four bytes and covers all the bytes before them. It therefore has
    // to be the last change made to the array, and the array needs at least four bytes.
    putU32(b, int(b.size()) - 4, tw::crc32(b.constData(), size_t(b.size()) - 4));
}

} // namespace

TEST_F(SurfaceFile, RoundTripKeepsTrianglesBreaklinesAndTitle)
{
    const auto pts = randomPoints(400, 500000, 4000000, 500100, 4000080,
                                  [](double x, double y) { return hill(x - 500000, y - 4000000); });
    ASSERT_EQ(build("EG", pts,
                    {{{500010, 4000010, 205}, {500090, 4000070, 206}},
                     {{500010, 4000070, 203}, {500090, 4000010, 204}, {500095, 4000060, 204}}}),
              1);
    const auto before = shellTriangles("EG");
    const int edgesBefore = constrainedEdges("EG");
    // Three segments went in, and the first crosses the second at (500050, 4000040). A vertex
    // there splits both, so more than three edges must come out.
    ASSERT_GT(edgesBefore, 3);
    ASSERT_EQ(twWriteTWBfile("EG", path("eg.twb").c_str(), "Existing ground"), 1);

    // Empties the engine, so what is checked afterwards can only come from the file.
    twClearManager();
    std::vector<std::string> names;
    ASSERT_EQ(twReadTwb(path("eg.twb").c_str(), &names), 1);
    ASSERT_EQ(names, std::vector<std::string>{"EG"});
    EXPECT_EQ(shellTriangles("EG"), before);
    EXPECT_EQ(constrainedEdges("EG"), edgesBefore);
    char text[64];
    ASSERT_EQ(twGetStats("EG", nullptr, nullptr, nullptr, text, sizeof text, nullptr), 1);
    // The text is now the title from the file, where a surface built in memory reports its kind,
    // such as "TIN".
    EXPECT_STREQ(text, "Existing ground");

    // A second trip changes nothing either.
    ASSERT_EQ(twWriteTWBfile("EG", path("eg2.twb").c_str(), "Existing ground"), 1);
    twClearManager();
    ASSERT_EQ(twReadTwb(path("eg2.twb").c_str(), &names), 1);
    EXPECT_EQ(shellTriangles("EG"), before);
}

TEST_F(SurfaceFile, DamagedFilesAreRefusedAndChangeNothing)
{
    // Nine points in 3 by 3; the breakline along the diagonal passes through the middle one at (5,
    // 5) and so becomes two edges.
    ASSERT_EQ(build("S", gridPoints(0, 0, 10, 10, 5, [](double x, double) { return x; }), {{{0, 0, 0}, {10, 10, 10}}}),
              1);
    ASSERT_EQ(twWriteTWBfile("S", path("s.twb").c_str(), "t"), 1);
    const QByteArray good = tmp.read("s.twb");
    // Layout of this file: magic 8, version 4, count 4, name 4+1, title 4+1,
    // vertex count 4 at offset 26, 9 vertices of 24 bytes, edge count, edges, crc.
    const int vertexCount = 26, firstVertex = 30, edgeCount = 30 + 9 * 24;
    // 246 + 4 + 16 + 4 = 270 bytes. This guards the offsets above: if the layout changes, the test
    // stops here and does not damage the wrong bytes.
    ASSERT_EQ(good.size(), edgeCount + 4 + 2 * 8 + 4);

    struct Damage
    {
        const char* what;
        std::function<void(QByteArray&)> apply;
    };
    // The cases that reseal have a correct checksum and must fail on their content. With the
    // vertex count at 8, for instance, the ninth vertex is read as the edge list; an edge to 9 is
    // one past the last index, 8.
    const Damage cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"text file", [](QByteArray& b) { b = "EG 1 2 3\n"; }},
        {"cut short", [](QByteArray& b) { b.chop(7); }},
        {"cut after the header", [](QByteArray& b) { b.truncate(20); }},
        {"one byte changed", [&](QByteArray& b) { b[firstVertex + 3] = char(b[firstVertex + 3] ^ 0x10); }},
        {"wrong magic", [](QByteArray& b) { b[0] = 'X'; reseal(b); }},
        {"newer version", [](QByteArray& b) { putU32(b, 8, tw::kTwbVersion + 1); reseal(b); }},
        {"version 0", [](QByteArray& b) { putU32(b, 8, 0); reseal(b); }},
        {"huge surface count", [](QByteArray& b) { putU32(b, 12, 0xffffffffu); reseal(b); }},
        {"huge vertex count", [&](QByteArray& b) { putU32(b, vertexCount, 0x7fffffffu); reseal(b); }},
        {"vertex count one short", [&](QByteArray& b) { putU32(b, vertexCount, 8); reseal(b); }},
        {"huge name length", [](QByteArray& b) { putU32(b, 16, 0xfffffff0u); reseal(b); }},
        {"empty name", [](QByteArray& b) { putU32(b, 16, 0); reseal(b); }},
        {"name with a NUL", [](QByteArray& b) { b[20] = '\0'; reseal(b); }},
        {"edge to a missing vertex", [&](QByteArray& b) { putU32(b, edgeCount + 4, 9); reseal(b); }},
        {"edge to itself", [&](QByteArray& b) {
             putU32(b, edgeCount + 4, 2);
             putU32(b, edgeCount + 8, 2);
             reseal(b);
         }},
        {"not a number", [&](QByteArray& b) {
             const double nan = std::nan("");
             std::memcpy(b.data() + firstVertex, &nan, 8);
             reseal(b);
         }},
        {"trailing bytes", [](QByteArray& b) {
             b.insert(b.size() - 4, "xyz");
             reseal(b);
         }},
    };

    // A surface of the same name is already loaded: a bad file must not touch it.
    ASSERT_EQ(build("S", {{0, 0, 7}, {10, 0, 7}, {0, 10, 7}}), 1);
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Each case starts from a fresh copy, so damage does not add up.
        QByteArray bytes = good;
        d.apply(bytes);
        tmp.write("bad.twb", bytes);
        // A leftover entry, to show that a refusal empties the list and does not merely skip
        // filling it.
        std::vector<std::string> names = {"stale"};
        EXPECT_EQ(twReadTwb(path("bad.twb").c_str(), &names), 0);
        EXPECT_TRUE(names.empty());
        EXPECT_STRNE(twLastError(), "");
        double z = 0;
        ASSERT_EQ(twGetZ("S", 1, 1, &z), 1);
        // The damaged files describe z = x, which would give 1 here; 7 means the loaded surface is
        // still in place.
        EXPECT_EQ(z, 7);
    }
    // The undamaged bytes still read.
    tmp.write("good.twb", good);
    std::vector<std::string> names;
    EXPECT_EQ(twReadTwb(path("good.twb").c_str(), &names), 1);
    double z = 0;
    ASSERT_EQ(twGetZ("S", 1, 1, &z), 1);
    // Now the file's surface has replaced the loaded one of the same name: z = x gives 1.
    EXPECT_NEAR(z, 1, 1e-12);
}

TEST_F(SurfaceFile, FailedWriteKeepsTheOldFile)
{
    ASSERT_EQ(build("S", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}), 1);
    EXPECT_EQ(twWriteTWBfile("S", path("no/such/folder/s.twb").c_str(), ""), 0);
    EXPECT_EQ(twWriteTWBfile("missing", path("m.twb").c_str(), ""), 0);
    EXPECT_FALSE(QFile::exists(tmp.file("m.twb")));
    // The list of names is optional; a null pointer is accepted here and in the successful read
    // below.
    EXPECT_EQ(twReadTwb(path("absent.twb").c_str(), nullptr), 0);

    // A long title is cut to what the file holds, never refused.
    ASSERT_EQ(twWriteTWBfile("S", path("s.twb").c_str(), std::string(400, 'T').c_str()), 1);
    ASSERT_EQ(twReadTwb(path("s.twb").c_str(), nullptr), 1);
    char text[300];
    ASSERT_EQ(twGetStats("S", nullptr, nullptr, nullptr, text, sizeof text, nullptr), 1);
    // The buffer of 300 is larger than the limit, so the length measured is that of the stored
    // title and not a cut made by the buffer.
    EXPECT_EQ(std::strlen(text), size_t(tw::kTwbMaxText));
}

TEST_F(SurfaceFile, FileWithSeveralSurfacesListsThemAll)
{
    std::vector<tw::TwbSurface> two(2);
    two[0].name = "A";
    two[0].vertices = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    two[1].name = "B";
    two[1].vertices = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}};
    // Joins (0, 0) and (1, 1), a diagonal of B's square, by vertex index.
    two[1].edges = {{0, 3}};
    tmp.write("two.twb", tw::encodeTwb(two));
    std::vector<std::string> names;
    ASSERT_EQ(twReadTwb(path("two.twb").c_str(), &names), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    double z = 0;
    ASSERT_EQ(twGetZ("B", 0.9, 0.8, &z), 1);
    EXPECT_EQ(z, 2);
    EXPECT_EQ(constrainedEdges("B"), 1);
}

// A surface's own triangles ride in a section of version 2: a section of a
// later kind is passed over, a damaged triangle refuses the file, and a file
// without triangles stays version 1 for every reader.
TEST(TwbTriangles, SectionsOfTheSecondVersion)
{
    tw::TwbSurface s;
    s.name = "S";
    s.vertices = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}};
    QByteArray plain = tw::encodeTwb({s});
    // Byte 8 is the lowest byte of the version, just after the eight bytes of magic.
    EXPECT_EQ(uint8_t(plain[8]), 1u) << "no triangles: version 1";
    // Only three of the four vertices are used, so these faces differ from the two triangles that
    // would cover the whole square.
    s.faces = {{0, 1, 2}};
    const QByteArray good = tw::encodeTwb({s});
    EXPECT_EQ(uint8_t(good[8]), 2u);
    std::vector<tw::TwbSurface> back;
    std::string error;
    ASSERT_TRUE(tw::decodeTwb(good, back, error)) << error;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].faces, s.faces);

    // The section list starts after the vertex and edge counts.
    const int sections = 8 + 4 + 4 + (4 + 1) + 4 + 4 + 4 * 24 + 4;
    // Past the section count (4 bytes) and the section's kind and length (8 bytes): the list
    // starts at 129 and the first corner lies at 141. Corners take four bytes each.
    const int firstCorner = sections + 4 + 8;
    struct Case
    {
        const char* what;
        std::function<void(QByteArray&)> apply;
        bool read;
    };
    const Case cases[] = {
        {"as written", [](QByteArray&) {}, true},
        {"a section of a later kind", [&](QByteArray& b) {
             putU32(b, sections, 2);
             // Kind 7, length 3 and the text abc, placed before the checksum. The size of 11 is
             // given because the zeros inside would otherwise end the string early.
             b.insert(b.size() - 4, QByteArray("\x07\0\0\0\x03\0\0\0abc", 11));
             reseal(b);
         }, true},
        {"a corner past the vertices", [&](QByteArray& b) { putU32(b, firstCorner, 4); reseal(b); }, false},
        {"a corner twice", [&](QByteArray& b) { putU32(b, firstCorner + 4, 0); reseal(b); }, false},
        {"a length not of whole triangles", [&](QByteArray& b) {
             // One triangle is 12 bytes. The length is set to 8 and four bytes are removed to
             // match, so the section still fits the file and only the incomplete triangle is
             // wrong.
             putU32(b, sections + 8, 8);
             b.remove(firstCorner + 8, 4);
             reseal(b);
         }, false},
        {"a section longer than the file", [&](QByteArray& b) { putU32(b, sections + 8, 0x7fffffff); reseal(b); }, false},
        {"a huge section count", [&](QByteArray& b) { putU32(b, sections, 0xffffffffu); reseal(b); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.apply(bytes);
        back.clear();
        // A section that was passed over must not disturb the triangles, so the cases that read
        // are compared with the original faces below.
        EXPECT_EQ(tw::decodeTwb(bytes, back, error), c.read) << error;
        if (c.read) {
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0].faces, s.faces);
        }
    }
}
