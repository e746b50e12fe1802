// Segment tree, keys, searches, attributes with inheritance, errors and
// metafiles of the graphics kit.

#include <QRegularExpression>

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Exercises the segment tree through the hk free functions, which take no database argument and so
// act on the HDB that is current. The fixture owns one HDB, and since GoogleTest builds a new
// fixture for each test, keys, segments and error handlers set in one test don't reach the next.
// The tests share one pattern: open a segment, set attributes or insert geometry into it, close
// it, then query by key or path. Opens nest like a stack, so a missing close would shift every
// later relative path. The inheritance tests keep their trees in a table of lambdas, and the
// metafile tests write a tree to disk and read it back.
class KitScene : public ::testing::Test
{
protected:
    HDB db;
};

// Depth through the test: "/a" and "b/c" make 2, and the open of "." makes 3 although it opens no
// new segment, so it needs a close of its own. Each anonymous open is closed at once. The open of
// ".." makes 3 again, which the three closes at the end bring to 0.
TEST_F(KitScene, PathsAliasesAndAnonymousSegments)
{
    const hk::Key a = hk::OpenSegment("/a");
    const hk::Key b = hk::OpenSegment("b/c");
    // "b/c" has no leading slash, so it is taken relative to the open segment "/a", and both
    // levels are made by one call.
    EXPECT_EQ(hk::ShowSegment(b), "/a/b/c");
    EXPECT_EQ(hk::OpenedSegment(), b);
    EXPECT_EQ(hk::OpenSegment("."), b); // "." is the open segment
    hk::CloseSegment();
    const hk::Key anon1 = hk::OpenSegment("");
    hk::CloseSegment();
    const hk::Key anon2 = hk::OpenSegment("");
    hk::CloseSegment();
    EXPECT_NE(anon1, anon2);
    EXPECT_EQ(hk::ShowOwnerByKey(anon1), b);
    EXPECT_EQ(hk::OpenSegment(".."), hk::KeyOfSegment("/a/b"));
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    EXPECT_EQ(hk::OpenDepth(), 0);

    // names compare without case; library aliases resolve
    EXPECT_EQ(hk::KeyOfSegment("/A/B/C"), b);
    // The alias is the part between "?" and the first slash. It stands for a root-level segment of
    // that name, so the rest of the path continues below "/style library".
    const hk::Key st = hk::CreateSegment("?style library/mystyle");
    EXPECT_EQ(hk::ShowSegment(st), "/style library/mystyle");
    EXPECT_TRUE(hk::SegmentExists("?Style Library/MyStyle"));
    EXPECT_FALSE(hk::SegmentExists("/nothere"));
    EXPECT_FALSE(hk::SegmentExists("/nothere")); // testing never creates
    EXPECT_EQ(hk::ShowKeyType(a), "segment");
}

TEST_F(KitScene, DeleteRenameCopyAndRenumber)
{
    hk::OpenSegment("/src");
    const hk::Key m = hk::InsertMarker(1, 2, 3);
    hk::OpenSegment("child");
    hk::InsertText(0, 0, 0, "t");
    hk::CloseSegment();
    hk::CloseSegment();

    EXPECT_EQ(hk::ShowKeyType(m), "marker");
    // Renumbering adds a number of the caller's choosing without retiring the first key:
    // NativeKey(42) gives back m, and either of them finds the marker.
    hk::RenumberKey(m, 42);
    EXPECT_EQ(hk::NativeKey(42), m);
    EXPECT_EQ(hk::ShowKeyType(42), "marker");

    // The copy takes the whole subtree, so the text in "child" must turn up under "/dst/child" as
    // well as the marker directly in "/dst".
    const hk::Key copy = hk::CopySegment("/src", "/dst");
    EXPECT_EQ(hk::FindContents("/dst", "marker").size(), 1u);
    EXPECT_EQ(hk::FindContents("/dst/child", "text").size(), 1u);
    EXPECT_NE(copy, hk::KeyOfSegment("/src"));

    // "/moved" does not exist beforehand, so the rename has to supply that level. The segment
    // keeps its key, which is why code holding the key need not notice a rename.
    hk::RenameSegment("/dst", "/moved/here");
    EXPECT_FALSE(hk::SegmentExists("/dst"));
    EXPECT_EQ(hk::KeyOfSegment("/moved/here"), copy);

    // Deleting through either key ends both, so m must be invalid as well as 42.
    hk::DeleteByKey(42); // by the renumbered key
    EXPECT_FALSE(hk::IsValidKey(m));
    EXPECT_FALSE(hk::IsValidKey(42));
    hk::DeleteSegment("/src");
    EXPECT_FALSE(hk::SegmentExists("/src"));
}

TEST_F(KitScene, RenameRefusesToMoveBelowItselfOrOntoASibling)
{
    hk::CreateSegment("/p/q");
    hk::CreateSegment("/p/r");
    int errors = 0;
    hk::DefineErrorHandler([&](int, int, int, const QStringList&, const QStringList&) { ++errors; });
    // The new path lies inside the segment being moved. Accepting it would hang "/p" below its own
    // child and cut both off from the root.
    hk::RenameSegment("/p", "/p/q/p2");
    // "/p/r" is already taken. A refused rename must leave both segments in place, which the two
    // checks after the error count confirm.
    hk::RenameSegment("/p/q", "/p/r");
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(hk::SegmentExists("/p/q"));
    EXPECT_TRUE(hk::SegmentExists("/p/r"));
}

TEST_F(KitScene, SearchesAndFlushesByTypeList)
{
    hk::OpenSegment("/s");
    hk::InsertMarker(0, 0, 0);
    hk::InsertText(0, 0, 0, "x");
    hk::Pt line[2] = {{0, 0, 0}, {1, 1, 0}};
    hk::InsertPolyline(2, line);
    hk::CreateSegment("sub1");
    hk::CreateSegment("sub2");
    hk::CreateSegment("other");
    hk::IncludeSegment("/lib");
    // The pattern is matched against children of the open segment. The include of "/lib" is not a
    // subsegment, so the count is 3 and not 4.
    EXPECT_EQ(hk::FindSegments("*").size(), 3u);
    EXPECT_EQ(hk::FindSegments("sub*").size(), 2u);
    hk::CloseSegment();

    struct Case
    {
        const char* types;
        size_t count;
    } cases[] = {{"everything", 7}, {"geometry", 3}, {"segment", 3}, {"include", 1},
                 {"marker,text", 2}, {"polyline", 1}};
    // The expected counts add up: one marker, one text and one polyline are the 3 geometry items,
    // and with 3 subsegments and 1 include "everything" gives 7. A comma joins types, so
    // "marker,text" gives 2.
    for (const Case& c : cases)
        EXPECT_EQ(hk::FindContents("/s", c.types).size(), c.count) << c.types;

    // A flush takes the same type lists as a search. Removing the geometry has to leave the three
    // subsegments standing before the second flush clears the rest.
    hk::FlushContents("/s", "geometry");
    EXPECT_EQ(hk::FindContents("/s", "geometry").size(), 0u);
    EXPECT_EQ(hk::FindContents("/s", "segment").size(), 3u);
    hk::FlushContents("/s", "everything");
    EXPECT_EQ(hk::FindContents("/s", "everything").size(), 0u);
}

// ---- inheritance: a small tree per case, and the effective value at a leaf

struct InheritCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::function<void()> build; // builds /t/... ; the leaf is /t/a/b
    std::function<void(const hk::NetAttributes&)> check;
};

// Keeps its own HDB because a parameterised test cannot use the KitScene fixture, which doesn't
// derive from TestWithParam.
class Inherit : public ::testing::TestWithParam<InheritCase>
{
protected:
    HDB db;
};

// The leaf is asked for after the build step. Where a case has already opened "/t/a/b",
// CreateSegment returns that segment with its attributes intact; elsewhere it makes a bare leaf
// that has nothing but what it inherits.
TEST_P(Inherit, EffectiveAttributeAtLeaf)
{
    GetParam().build();
    const hk::Key leaf = hk::CreateSegment("/t/a/b");
    GetParam().check(hk::ShowNetAttributes(leaf));
}

// At namespace scope so that the lambdas in the table can use them without capturing anything.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

// Building this list runs none of the kit calls. The lambdas are stored here and run inside the
// test body, when the fixture's HDB exists.
std::vector<InheritCase> InheritCases()
{
    return {
        {"ParentColourReachesLeaf",
         [] {
             hk::OpenSegment("/t");
             hk::SetColorByValue("markers", kRed);
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             EXPECT_EQ(n.markerColour, kRed);
             // The colour was set for markers alone, so lines must not pick it up on the way down.
             EXPECT_NE(n.lineColour, kRed);
         }},
        {"NearerSegmentWins",
         [] {
             hk::OpenSegment("/t");
             hk::SetColorByValue("geometry", kRed);
             hk::OpenSegment("a");
             // "geometry" on "/t" covers lines, markers and text. The nearer "a" replaces the line
             // colour and leaves the other two to come from "/t".
             hk::SetColorByValue("lines", kGreen);
             hk::CloseSegment();
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             EXPECT_EQ(n.lineColour, kGreen);
             EXPECT_EQ(n.markerColour, kRed);
             EXPECT_EQ(n.textColour, kRed);
         }},
        {"IndexResolvesAgainstInheritedColourMap",
         [] {
             hk::OpenSegment("/t");
             QVector<QRgb> map(256, qRgb(9, 9, 9));
             map[17] = kBlue.rgb();
             hk::SetColorMap(map);
             hk::OpenSegment("a/b");
             // The index is stored at the leaf while the map sits on "/t". Entry 17 is the one
             // blue entry among 256, so the result is blue only if the index is looked up in the
             // inherited map.
             hk::SetColorByIndex("markers", 17);
             hk::CloseSegment();
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) { EXPECT_EQ(n.markerColour, kBlue); }},
        {"StyleActsBelowOwnAttributes",
         [] {
             hk::OpenSegment("?style library/st");
             hk::SetMarkerSymbol("x");
             hk::SetMarkerSize(0.5);
             hk::SetColorByValue("markers", kGreen);
             hk::CloseSegment();
             hk::OpenSegment("/t/a");
             hk::StyleSegment("?style library/st");
             // The style also gives a size, 0.5, but the segment's own 2 wins. Symbol and colour
             // are not set on the segment, so they come through from the style.
             hk::SetMarkerSize(2);
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             EXPECT_EQ(n.markerSymbol, "x");
             EXPECT_EQ(n.markerSize, 2);
             EXPECT_EQ(n.markerColour, kGreen);
         }},
        {"VisibilityPerTypeAndEverything",
         [] {
             hk::OpenSegment("/t");
             // The list is applied from left to right: everything goes off, then lines come back
             // on. In the other order the lines would end up off too.
             hk::SetVisibility("everything=off, lines=on");
             hk::OpenSegment("a");
             hk::SetVisibility("text=on");
             hk::CloseSegment();
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             // Compares the whole mask, so a bit left on for any other type fails the test as
             // well.
             EXPECT_EQ(n.visible, unsigned(hk::VisLines | hk::VisText));
         }},
        {"SelectabilityGeometryOnThenMarkersOff",
         [] {
             hk::OpenSegment("/t");
             hk::SetSelectability("everything=off,geometry=on");
             hk::OpenSegment("a/b");
             // Takes one type out of what "geometry=on" allowed further up. Lights are not
             // geometry, so they stay off from "everything=off".
             hk::SetSelectability("markers=off");
             hk::CloseSegment();
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             EXPECT_FALSE(n.selectable & hk::VisMarkers);
             EXPECT_TRUE(n.selectable & hk::VisLines);
             EXPECT_FALSE(n.selectable & hk::VisLights);
         }},
        {"ColourLockOverridesChildren",
         [] {
             hk::OpenSegment("/t");
             hk::SetColorByValue("geometry", kRed);
             // The lock turns the usual order round: the green set nearer to the leaf is ignored
             // and the red beside the lock holds for all below it.
             hk::SetRenderingOptions("attribute lock=color");
             hk::OpenSegment("a/b");
             hk::SetColorByValue("geometry", kGreen);
             hk::CloseSegment();
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             EXPECT_EQ(n.markerColour, kRed);
             EXPECT_TRUE(n.colourLocked);
         }},
        {"LinePatternWeightAndCallbacks",
         [] {
             hk::OpenSegment("/t");
             hk::SetLinePattern("- -");
             // No callback is defined under this name here. The attribute carries the name alone,
             // and that is what the leaf reports.
             hk::SetCallback("draw dc polyline = arrow_line");
             hk::OpenSegment("a");
             hk::SetLineWeight(2);
             hk::CloseSegment();
             hk::CloseSegment();
         },
         [](const hk::NetAttributes& n) {
             EXPECT_EQ(n.linePattern, "- -");
             EXPECT_EQ(n.lineWeight, 2);
             EXPECT_EQ(n.polylineCallback, "arrow_line");
         }},
    };
}

// The last argument names each test after its table entry in place of a running number. GoogleTest
// expects a std::string from it.
INSTANTIATE_TEST_SUITE_P(Kit, Inherit, ::testing::ValuesIn(InheritCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitScene, IncludedSegmentInheritsFromTheIncluder)
{
    hk::OpenSegment("?include library/lib");
    const hk::Key m = hk::InsertMarker(0, 0, 0);
    hk::CloseSegment();
    const hk::Key win = hk::CreateWindow("w", QSize(40, 40));
    hk::OpenSegmentByKey(win);
    // The window is 40 pixels wide and shows 40 units, so one unit is one pixel and world (x, y)
    // falls on pixel (20 + x, 20 - y).
    hk::SetCameraByVolume("orthographic", -20, 20, -20, 20);
    hk::OpenSegment("red");
    hk::SetColorByValue("markers", kRed);
    hk::SetMarkerSymbol("[*]");
    hk::SetMarkerSize(1);
    // The library marker has no colour or symbol of its own. It takes them from whichever segment
    // includes it, so one item is drawn twice in two colours.
    hk::IncludeSegment("?include library/lib");
    hk::CloseSegment();
    hk::OpenSegment("blue");
    hk::SetColorByValue("markers", kBlue);
    hk::SetMarkerSymbol("[*]");
    hk::TranslateObject(10, 0, 0);
    hk::IncludeSegment("?include library/lib");
    hk::CloseSegment();
    hk::CloseSegment();
    const QImage img = hk::RenderImage(win);
    EXPECT_EQ(QColor(img.pixel(20, 20)), kRed);  // (0,0) through the red includer
    EXPECT_EQ(QColor(img.pixel(30, 20)), kBlue); // (10,0) through the moved blue one
    // a pick names the one geometry item and the include it came through
    auto hits = hk::ComputeSelectionAt(win, 30, 20);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].key, m);
    ASSERT_GE(hits[0].path.size(), 2u);
    // The path ends with the segment that owns the item, and the entry before it is the include
    // that led there. That entry tells the two appearances of the marker apart, since their key is
    // the same.
    EXPECT_EQ(hits[0].path.back(), hits[0].owner);
    EXPECT_EQ(hk::ShowKeyType(hits[0].path[hits[0].path.size() - 2]), "include");
}

TEST_F(KitScene, ErrorsReachHandlersWithTheirParts)
{
    struct Seen
    {
        int cat, spec, sev;
        QStringList msgs, stack;
    };
    std::vector<Seen> seen;
    const int id = hk::DefineErrorHandler([&](int c, int s, int v, const QStringList& m, const QStringList& st) {
        seen.push_back({c, s, v, m, st});
    });
    // The three failing calls give one report each and fill entries 0 to 2, so the error reported
    // by hand is entry 3.
    hk::CloseSegment();           // nothing open
    hk::InsertMarker(0, 0, 0);    // nothing open
    hk::DeleteByKey(-123456789);  // no such key
    hk::ReportError(2, 6, 3, {"a", "b"}, {"c"});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].cat, 2);
    EXPECT_EQ(seen[3].spec, 6);
    EXPECT_EQ(seen[3].sev, 3);
    EXPECT_EQ(seen[3].msgs, QStringList({"a", "b"}));
    EXPECT_EQ(seen[3].stack, QStringList({"c"}));
    // The handler writes into seen by reference, so it is withdrawn while that vector still
    // exists.
    hk::UnDefineErrorHandler(id);
}

TEST_F(KitScene, ShellWithIndexOutsideItsPointsIsRefused)
{
    hk::OpenSegment("/s");
    hk::Pt pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // A face list holds a corner count followed by that many point indices. {3, 0, 1, 2} is one
    // triangle; in "bad" index 7 lies beyond the three points; "cut" announces 4 corners with 3
    // numbers left.
    int good[] = {3, 0, 1, 2};
    int bad[] = {3, 0, 1, 7};
    int cut[] = {4, 0, 1, 2};
    EXPECT_NE(hk::InsertShell(3, pts, 4, good), hk::InvalidKey);
    hk::DefineErrorHandler([](int, int, int, const QStringList&, const QStringList&) {});
    EXPECT_EQ(hk::InsertShell(3, pts, 4, bad), hk::InvalidKey);
    EXPECT_EQ(hk::InsertShell(3, pts, 4, cut), hk::InvalidKey);
    hk::CloseSegment();
}

// ---- metafile

TEST_F(KitScene, MetafileRoundTripKeepsTreeGeometryAttributesAndReferences)
{
    qvtest::TempFolder tmp;
    hk::OpenSegment("?style library/pt");
    hk::SetMarkerSymbol("x");
    hk::CloseSegment();
    hk::OpenSegment("?include library/block");
    hk::InsertMarker(5, 5, 0);
    hk::CloseSegment();
    hk::OpenSegment("/scene");
    hk::SetColorByIndex("lines", 3);
    hk::StyleSegment("?style library/pt");
    hk::Pt pl[3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
    hk::InsertPolyline(3, pl);
    // Letters outside ASCII show that the text survives the encoding used in the file.
    hk::InsertText(1, 1, 1, QString::fromUtf8("Grüße"));
    unsigned char rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    hk::InsertImage(0, 0, 0, "rgb", 2, 2, rgb);
    hk::IncludeSegment("?include library/block");
    hk::OpenSegment("sub");
    hk::SetUserOptions("twtin=on");
    hk::InsertCircularArc({0, 0, 0}, {1, 1, 0}, {2, 0, 0});
    hk::CloseSegment();
    hk::CloseSegment();

    const QString file = tmp.file("scene.hmf");
    // Style and include point to segments outside "/scene". Following cross-references writes
    // those along, and without them the marker symbol and the included block could not be found
    // after reading.
    ASSERT_EQ(hk::WriteMetafile("/scene", file, "write,follow cross-references,overwrite,use color names,save state"), 1);

    // The newest live HDB is the current one, so from here on the hk calls see an empty tree.
    // Nothing checked below can be left over from the first database.
    HDB other; // a fresh database reads it back
    ASSERT_EQ(hk::ReadMetafile(file, "/copy"), 1);
    EXPECT_EQ(hk::FindContents("/copy", "polyline").size(), 1u);
    hk::GeometryInfo gi;
    ASSERT_TRUE(hk::ShowGeometry(hk::FindContents("/copy", "polyline")[0].key, &gi));
    ASSERT_EQ(gi.points.size(), 3u);
    EXPECT_FLOAT_EQ(gi.points[2].z, 6);
    ASSERT_TRUE(hk::ShowGeometry(hk::FindContents("/copy", "text")[0].key, &gi));
    EXPECT_EQ(gi.text, QString::fromUtf8("Grüße"));
    ASSERT_TRUE(hk::ShowGeometry(hk::FindContents("/copy", "image")[0].key, &gi));
    EXPECT_EQ(gi.imageSize, QSize(2, 2));
    EXPECT_EQ(hk::FindContents("/copy/sub", "circular arc").size(), 1u);
    EXPECT_TRUE(hk::SegmentExists("?include library/block")); // the reference came along
    const hk::NetAttributes n = hk::ShowNetAttributes(hk::KeyOfSegment("/copy"));
    // The symbol was never set on "/scene" itself. Finding it on the copy means that both the
    // style segment and the reference to it came back.
    EXPECT_EQ(n.markerSymbol, "x");
    hk::OpenSegment("/copy/sub");
    EXPECT_EQ(hk::ShowUserOption("twtin"), "on");
    hk::CloseSegment();
}

TEST_F(KitScene, MetafileIsRefusedWhenDamagedForeignOrOfAnotherVersion)
{
    qvtest::TempFolder tmp;
    hk::OpenSegment("/scene");
    hk::InsertMarker(1, 2, 3);
    hk::CloseSegment();
    const QString file = tmp.file("a.hmf");
    ASSERT_EQ(hk::WriteMetafile("/scene", file, "write,overwrite"), 1);
    const QByteArray good = tmp.read("a.hmf");
    hk::DefineErrorHandler([](int, int, int, const QStringList&, const QStringList&) {});
    // The good file with its checksum member replaced (or dropped when empty).
    auto withChecksum = [&](const char* value) {
        // Matches the member with its number and a following comma, so that taking the member out
        // whole leaves the rest of the JSON well formed.
        static const QRegularExpression member(QStringLiteral("\"checksum\": *[0-9.e+-]+,?"));
        QString text = QString::fromUtf8(good);
        text.replace(member, *value ? QStringLiteral("\"checksum\": %1,").arg(QLatin1String(value)) : QString());
        return text.toUtf8();
    };
    // If the pattern matched nothing, the text would come back unchanged and the checksum cases
    // would be reading a good file. This stops the test before that can happen.
    ASSERT_NE(withChecksum("-1"), good);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"changed value", QByteArray(good).replace("3", "4"), "checksum"},
        {"other version", QByteArray(good).replace("\"version\": 1", "\"version\": 2"), "version"},
        {"not json", "hello", "not a metafile"},
        {"other format", R"({"format":"x","version":1})", "not a metafile"},
        {"cut short", good.left(good.size() / 2), "not a metafile"},
        {"checksum missing", withChecksum(""), "checksum is missing or not valid"},
        {"checksum negative", withChecksum("-1"), "checksum is missing or not valid"},
        {"checksum past 32 bits", withChecksum("4294967296"), "checksum is missing or not valid"},
        {"checksum far too large", withChecksum("1e300"), "checksum is missing or not valid"},
        {"checksum fractional", withChecksum("12.5"), "checksum is missing or not valid"},
        {"checksum as text", withChecksum("\"12\""), "checksum is missing or not valid"},
    };
    // Each case needs the result 0, a message naming the reason, and no "/in" segment. The value
    // 4294967296 in the table is 2 to the power 32, one more than 32 bits can hold.
    for (const Case& c : cases) {
        tmp.write("bad.hmf", c.bytes);
        QString error;
        EXPECT_EQ(hk::ReadMetafile(tmp.file("bad.hmf"), "/in", &error), 0) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(hk::SegmentExists("/in")) << c.name; // nothing half-read
    }
    QString error;
    EXPECT_EQ(hk::ReadMetafile(tmp.file("missing.hmf"), "/in", &error), 0);
}

TEST_F(KitScene, MetafileOnAFullOrReadOnlyDiskIsRefusedToldAndTheOldFileKept)
{
    for (const auto refusal : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(refusal));
        qvtest::SmallDisk disk(64 * 1024);
        hk::OpenSegment("/scene");
        for (int i = 0; i < 400; ++i)
            hk::InsertMarker(i, 2, 3);
        hk::CloseSegment();
        const QString file = disk.file("a.hmf");
        // The old file has to be on the disk before the disk starts refusing writes; its content
        // is what must still be there afterwards.
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("old metafile");
        f.close();
        // Not every machine can provide a full or read-only disk. The test is then skipped with
        // the reason and not counted as a failure.
        if (!disk.refuse(refusal))
            GTEST_SKIP() << disk.why().toStdString();
        QStringList told;
        const int handler =
            hk::DefineErrorHandler([&](int, int, int, const QStringList& texts, const QStringList&) { told << texts; });
        EXPECT_EQ(hk::WriteMetafile("/scene", file, "write,overwrite"), 0);
        hk::UnDefineErrorHandler(handler);
        EXPECT_FALSE(told.isEmpty());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old metafile"));
        f.close();
        // Clears the scene for the second pass, which would otherwise open the same segment and
        // add another 400 markers to it.
        hk::DeleteSegment("/scene");
    }
}

TEST_F(KitScene, MetafileWithoutOverwriteKeepsAnExistingFile)
{
    qvtest::TempFolder tmp;
    hk::CreateSegment("/scene");
    tmp.write("keep.hmf", "precious");
    hk::DefineErrorHandler([](int, int, int, const QStringList&, const QStringList&) {});
    EXPECT_EQ(hk::WriteMetafile("/scene", tmp.file("keep.hmf"), "write"), 0);
    EXPECT_EQ(tmp.read("keep.hmf"), QByteArray("precious"));
    // A source segment that doesn't exist must fail before a file appears, so not even an empty
    // one is left behind.
    EXPECT_EQ(hk::WriteMetafile("/nothing", tmp.file("new.hmf"), "write"), 0);
    EXPECT_FALSE(QFile::exists(tmp.file("new.hmf")));
}

} // namespace

namespace {

TEST_F(KitScene, AFailedOpenStillPairsWithItsCloseAndTakesNothing)
{
    int errors = 0;
    hk::DefineErrorHandler([&](int, int, int, const QStringList&, const QStringList&) { ++errors; });
    hk::OpenSegment("/outer");
    // A failed open still takes a place on the stack. Depth is now 2, and the failed open of
    // "child" makes 3; two closes bring back "/outer" at 1. The bad alias goes to 2 and back, and
    // the final close reaches 0.
    hk::OpenSegmentByKey(-424242); // no such segment
    EXPECT_EQ(hk::InsertMarker(1, 1, 1), hk::InvalidKey);
    EXPECT_EQ(hk::OpenSegment("child"), hk::InvalidKey);
    hk::CloseSegment();
    hk::CloseSegment();
    hk::OpenSegment("?no such alias/x");
    hk::CloseSegment();
    EXPECT_EQ(hk::OpenedSegment(), hk::KeyOfSegment("/outer"));
    hk::CloseSegment();
    EXPECT_EQ(hk::OpenDepth(), 0);
    EXPECT_TRUE(hk::FindContents("/", "geometry").empty()); // nothing fell into the root
    EXPECT_TRUE(hk::FindContents("/outer", "everything").empty());
    // A lower bound, as the test doesn't fix whether each call made under a failed open reports an
    // error of its own.
    EXPECT_GE(errors, 3);
}

} // namespace

namespace {

TEST(KitDatabase, NewestLiveDatabaseIsCurrentWhateverTheDeletionOrder)
{
    // Allocated by hand because the test has to delete the older database first, which local
    // variables would never do.
    auto* a = new HDB;
    hk::CreateSegment("/in-a");
    auto* b = new HDB;
    EXPECT_EQ(HDB::GetCurrent(), b);
    EXPECT_FALSE(hk::SegmentExists("/in-a")); // each database is a world of its own
    delete a; // out of order
    EXPECT_EQ(HDB::GetCurrent(), b);
    delete b;
    EXPECT_NE(HDB::GetCurrent(), b);
    EXPECT_NE(HDB::GetCurrent(), a);
    hk::CreateSegment("/afterwards"); // a private database steps in
    EXPECT_TRUE(hk::SegmentExists("/afterwards"));
}

} // namespace
