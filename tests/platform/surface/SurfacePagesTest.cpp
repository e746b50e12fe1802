// The huge-page regions under a large triangulation: blocks are usable and
// apart, a region is retired with its last block in whatever order they are
// freed, a large surface leaves nothing in use once it is cleared, and what
// is kept for the next build stays within its bound and is taken again.

#include "SurfaceTestUtil.h"

#include "platform/surface/TwPages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <thread>

using namespace surftest;

TEST(SurfacePages, BlocksAreApartAndRegionsGoBackWithTheirLastBlock)
{
    const size_t before = tw::pageRegions();
    // Region blocks of several sizes, one filling most of a region, and
    // blocks with mappings of their own.
    const std::vector<size_t> sizes = {tw::kPageBlockMin, 100000, 3u << 20, 70u << 10, 60u << 20,
                                       5u << 20, tw::kPageBlockMin + 1, 9u << 20, 300000};
    std::vector<std::pair<char*, size_t>> blocks;
    for (size_t n : sizes) {
        char* p = static_cast<char*>(tw::pageAlloc(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        std::memset(p, int(blocks.size() + 1), n);
        blocks.emplace_back(p, n);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [p, n] = blocks[i];
        EXPECT_EQ(p[0], char(i + 1));
        EXPECT_EQ(p[n - 1], char(i + 1));
    }
    EXPECT_GT(tw::pageRegions(), before);
    // Neither first to last nor last to first.
    for (size_t i : {4, 0, 7, 2, 8, 1, 5, 3, 6})
        EXPECT_TRUE(tw::pageFree(blocks[i].first)) << i;
    EXPECT_EQ(tw::pageRegions(), before);
    int onStack = 0;
    EXPECT_FALSE(tw::pageFree(&onStack));
}

TEST(SurfacePages, TheAllocatorKeepsSmallArraysOnTheHeap)
{
    const size_t before = tw::pageRegions();
    {
        std::vector<double, tw::PageAllocator<double>> small(100, 1.0);
        EXPECT_EQ(tw::pageRegions(), before);
        std::vector<double, tw::PageAllocator<double>> grown;
        for (int i = 0; i < 1 << 20; ++i)
            grown.push_back(i);
        EXPECT_GT(tw::pageRegions(), before);
        EXPECT_EQ(grown[123456], 123456.0);
    }
    EXPECT_EQ(tw::pageRegions(), before);
}

class SurfacePagesEngine : public EngineTest
{
};

TEST_F(SurfacePagesEngine, AClearedLargeSurfaceGivesItsRegionsBack)
{
    const size_t before = tw::pageRegions();
    ASSERT_EQ(build("big", randomPoints(
                               120000, 0, 0, 1000, 1000, [](double x, double y) { return x * 0.01 + y * 0.02; })),
              1);
    ASSERT_EQ(twTinNew("big"), 1);
    EXPECT_GT(tw::pageRegions(), before);
    double z = 0;
    ASSERT_EQ(twGetZ("big", 500, 500, &z), 1);
    EXPECT_NEAR(z, 15.0, 1e-9);
    twClearSurface("big");
    EXPECT_EQ(tw::pageRegions(), before);
    const size_t kept = tw::pageIdleBytes();
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, size_t(256) << 20);

    // The next build takes what was kept, and gives the same surface.
    ASSERT_EQ(build("again", randomPoints(
                                 120000, 0, 0, 1000, 1000, [](double x, double y) { return x * 0.01 + y * 0.02; })),
              1);
    EXPECT_LT(tw::pageIdleBytes(), kept);
    ASSERT_EQ(twGetZ("again", 500, 500, &z), 1);
    EXPECT_NEAR(z, 15.0, 1e-9);
    twClearSurface("again");
    EXPECT_LE(tw::pageIdleBytes(), size_t(256) << 20);
}

TEST(SurfacePages, KeptMappingsStayWithinTheirBound)
{
    // Far more freed at once than is kept: the oldest go back.
    std::vector<void*> blocks;
    for (int i = 0; i < 12; ++i) {
        char* p = static_cast<char*>(tw::pageAlloc(size_t(30) << 20));
        ASSERT_NE(p, nullptr);
        p[0] = p[(size_t(30) << 20) - 1] = char(i);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        EXPECT_TRUE(tw::pageFree(p));
    EXPECT_LE(tw::pageIdleBytes(), size_t(256) << 20);
    EXPECT_GE(tw::pageIdleBytes(), size_t(200) << 20);
    // A kept mapping taken again is whole and writable.
    char* p = static_cast<char*>(tw::pageAlloc(size_t(29) << 20));
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, size_t(29) << 20);
    EXPECT_EQ(p[(size_t(29) << 20) - 1], 7);
    EXPECT_TRUE(tw::pageFree(p));
}

TEST(SurfacePages, ThreadsTakeAndFreeBlocksAtOnce)
{
    const size_t before = tw::pageRegions();
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &bad] {
            std::vector<std::pair<char*, size_t>> mine;
            for (int i = 0; i < 200; ++i) {
                const size_t n = tw::kPageBlockMin * size_t(1 + (i * 7 + t) % 13);
                char* p = static_cast<char*>(tw::pageAlloc(n));
                if (!p) {
                    ++bad;
                    continue;
                }
                std::memset(p, t + 1, n);
                mine.emplace_back(p, n);
                if (i % 3 == 2) {
                    // Another thread's memset would show here.
                    bad += mine.front().first[mine.front().second - 1] != char(t + 1);
                    tw::pageFree(mine.front().first);
                    mine.erase(mine.begin());
                }
            }
            for (const auto& [p, n] : mine) {
                bad += p[0] != char(t + 1) || p[n - 1] != char(t + 1);
                tw::pageFree(p);
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(tw::pageRegions(), before);
}
