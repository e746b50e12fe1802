// Double copies of kit geometry and the clean-up calls that keep them in step.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/DoublePrecision.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// gtest builds a new fixture for every test, so each body works with its own HDB and no key may be
// carried from one test to another.
class DoublePrecision : public ::testing::Test
{
protected:
    HDB db;
};

TEST_F(DoublePrecision, MarkerCopyKeepsWhatTheFloatsLose)
{
    hk::OpenSegment("/s");
    const hk::Key k = InsertMarkerDP(".", 612345.678, 5234567.891, 123.456);
    hk::CloseSegment();
    hk::GeometryInfo gi;
    ASSERT_TRUE(hk::ShowGeometry(k, &gi));
    // Floats of this size are 0.5 apart, so 5234567.891 can only be held as 5234568. The copy read
    // below must match to the last bit, since no arithmetic touches it.
    EXPECT_NE(double(gi.points[0].y), 5234567.891); // the kit holds a float
    double x = 0, y = 0, z = 0;
    ShowMarkerDP(k, &x, &y, &z);
    EXPECT_EQ(x, 612345.678);
    EXPECT_EQ(y, 5234567.891);
    EXPECT_EQ(z, 123.456);
    // no record: the outputs are left alone
    double untouched = -1;
    ShowMarkerDP(-987654, &untouched, nullptr, nullptr);
    EXPECT_EQ(untouched, -1);
}

TEST_F(DoublePrecision, InkPolylineIsOneRecordOfAllItsVertices)
{
    hk::OpenSegment("/s");
    // Comes before the first point; the three points added after it then share one key and one
    // record.
    hk::RestartInk();
    const hk::Key k1 = AddInkPointDP(".", 1.25, 2.5, 3.75);
    const hk::Key k2 = AddInkPointDP(".", 4, 5, 6);
    const hk::Key k3 = AddInkPointDP(".", 7, 8, 9);
    hk::CloseSegment();
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(k2, k3);
    EXPECT_EQ(DoubleCopyCount(k1), 1);
    int count = 0;
    double xyz[9] = {};
    ShowPolylineDP(k1, &count, xyz);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(xyz[0], 1.25);
    EXPECT_EQ(xyz[1], 2.5);
    EXPECT_EQ(xyz[2], 3.75);
    // Three numbers per vertex, so index 8 is the height of the third.
    EXPECT_EQ(xyz[8], 9);
}

TEST_F(DoublePrecision, PolylineAndArcCopiesInANamedSegment)
{
    const double pl[6] = {1000000.125, 2000000.25, 1, 1000001.5, 2000002.75, 2};
    const hk::Key p = InsertPolylineDP("/named", 2, pl);
    EXPECT_EQ(hk::ShowOwnerByKey(p), hk::KeyOfSegment("/named"));
    EXPECT_EQ(hk::OpenDepth(), 0); // opened and closed around the insertion
    int count = 0;
    double back[6] = {};
    ShowPolylineDP(p, &count, back);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(back[3], 1000001.5);

    const double s[3] = {0.1, 0.2, 0.3}, e[3] = {2.1, 0.2, 0.3};
    const hk::Key arc = InsertArcDP("/named", s, nullptr, e);
    double os[3] = {}, om[3] = {-1, -1, -1}, oe[3] = {};
    // The -1 in om shows whether the call wrote a middle point that was never stored.
    ShowArcDP(arc, os, om, oe);
    EXPECT_EQ(os[0], 0.1);
    EXPECT_EQ(om[0], -1); // the middle was not given
    EXPECT_EQ(oe[0], 2.1);
}

TEST_F(DoublePrecision, FlushGeometryTakesOwnItemsEverythingTakesNestedOnes)
{
    hk::OpenSegment("/top");
    const hk::Key own = InsertMarkerDP(".", 1, 1, 1);
    hk::OpenSegment("nested/deeper");
    const hk::Key deep = InsertMarkerDP(".", 2, 2, 2);
    hk::CloseSegment();
    hk::CloseSegment();

    // Only the items directly in /top go. The nested marker keeps both its key and its double copy
    // until the flush of everything.
    FlushSegmentContents("/top", "geometry");
    EXPECT_EQ(DoubleCopyCount(own), 0);
    EXPECT_EQ(DoubleCopyCount(deep), 1);
    EXPECT_TRUE(hk::IsValidKey(deep));

    FlushSegmentContents("/top", "everything");
    EXPECT_EQ(DoubleCopyCount(deep), 0);
    EXPECT_FALSE(hk::IsValidKey(deep));
}

TEST_F(DoublePrecision, DeleteByRenumberedKeyRemovesTheNativeRecord)
{
    hk::OpenSegment("/s");
    const hk::Key native = InsertMarkerDP(".", 5, 6, 7);
    hk::CloseSegment();
    // The marker now answers to 77 as well as to its native key. A delete that looked for a record
    // filed under 77 alone would leave the copy behind under the native key.
    hk::RenumberKey(native, 77);
    EXPECT_EQ(DoubleCopyCount(77), 1); // both forms find one record
    DeleteGeometryByKey(77);
    EXPECT_EQ(DoubleCopyCount(native), 0);
    EXPECT_FALSE(hk::IsValidKey(native));
}

TEST_F(DoublePrecision, DeleteSegmentCleansItsTreeAndLeavesNoNewSegment)
{
    hk::OpenSegment("/gone/sub");
    const hk::Key k = InsertMarkerDP(".", 1, 2, 3);
    hk::CloseSegment();
    // The key names the parent only, yet the copy belongs to a marker one level down, so the whole
    // tree has to be searched before it is deleted.
    DeleteGeometryByKey(hk::KeyOfSegment("/gone"));
    EXPECT_EQ(DoubleCopyCount(k), 0);
    EXPECT_FALSE(hk::SegmentExists("/gone"));

    hk::OpenSegment("/named/x");
    const hk::Key k2 = InsertMarkerDP(".", 1, 2, 3);
    hk::CloseSegment();
    DeleteSegmentByName("/named");
    EXPECT_EQ(DoubleCopyCount(k2), 0);
    EXPECT_FALSE(hk::SegmentExists("/named"));

    // Opening a path creates it, as the insertions above rely on. Deleting a name that does not
    // exist must not bring it to life, nor leave a segment open.
    DeleteSegmentByName("/never/was");
    EXPECT_FALSE(hk::SegmentExists("/never/was"));
    EXPECT_EQ(hk::OpenDepth(), 0);
}

// Many copies at once, as a drawing makes: each is found with its own values
// under either key form, and going one leaves every other whole.
TEST_F(DoublePrecision, ManyCopiesEachKeepTheirOwnAndGoOneByOne)
{
    // Counts below are taken relative to this one, so copies that were there already do not
    // matter.
    const long before = DoubleCopyTotal();
    constexpr int n = 5000;
    std::vector<hk::Key> keys;
    hk::OpenSegment("/many");
    for (int i = 0; i < n; ++i) {
        // Even numbers make polylines and odd ones markers. The first vertex has the coordinates a
        // marker of that number would have, so both kinds share the checks at the end.
        const double xyz[6] = {i + 0.125, -i - 0.25, 1, i + 1000000.5, 2, 3};
        keys.push_back(i % 2 ? InsertMarkerDP(".", i + 0.125, -i - 0.25, 1) : InsertPolylineDP(".", 2, xyz));
    }
    hk::CloseSegment();
    EXPECT_EQ(DoubleCopyTotal(), before + n);
    // 1233 is a multiple of 3 and so is deleted in the loop below; 1234 is not and must survive
    // under its new key.
    hk::RenumberKey(keys[1233], 4320); // deleted by this key
    hk::RenumberKey(keys[1234], 4321); // kept, read by this key
    for (int i = 0; i < n; i += 3) {
        ASSERT_EQ(DoubleCopyCount(keys[size_t(i)]), 1) << i;
        DeleteGeometryByKey(i == 1233 ? hk::Key(4320) : keys[size_t(i)]);
        // Asked by the native key, also for 1233, which was deleted as 4320.
        EXPECT_EQ(DoubleCopyCount(keys[size_t(i)]), 0) << i;
    }
    EXPECT_EQ(DoubleCopyCount(4320), 0);
    EXPECT_EQ(DoubleCopyCount(4321), 1);
    // Numbers 0, 3, up to 4998 are gone: (5000 + 2) / 3 = 1667 copies, which leaves 3333.
    EXPECT_EQ(DoubleCopyTotal(), before + n - (n + 2) / 3);
    for (int i = 0; i < n; ++i) {
        if (i % 3 == 0)
            continue;
        const hk::Key k = i == 1234 ? hk::Key(4321) : keys[size_t(i)];
        double x = 0, y = 0, z = 0;
        if (i % 2) {
            ShowMarkerDP(k, &x, &y, &z);
        } else {
            double xyz[6] = {};
            int count = 0;
            ShowPolylineDP(k, &count, xyz);
            ASSERT_EQ(count, 2) << i;
            EXPECT_EQ(xyz[3], i + 1000000.5) << i;
            x = xyz[0], y = xyz[1], z = xyz[2];
        }
        ASSERT_EQ(x, i + 0.125) << i;
        ASSERT_EQ(y, -i - 0.25) << i;
        ASSERT_EQ(z, 1) << i;
    }
    // Takes the remaining 3333 copies along with the segment, back to the starting total.
    DeleteSegmentByName("/many");
    EXPECT_EQ(DoubleCopyTotal(), before);
}

} // namespace
