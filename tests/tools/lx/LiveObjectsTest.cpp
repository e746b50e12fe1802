// The registry of live design objects: every object made is found until it is
// deleted, through the table's growth, its shrinking and removals from the
// middle of runs of neighbours, and from other threads.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include "tools/lx/LXObject.h"
#include "tools/lx/LiveObjects.h"

TEST(LiveObjects, EveryObjectIsFoundUntilDeleted)
{
    EXPECT_FALSE(IsLiveObject(nullptr));
    // Rounds of many objects side by side, removed in an order that breaks
    // up their runs, so that entries must move back into the gaps.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int n = 20000 << round;
        std::vector<std::unique_ptr<Object>> objects;
        objects.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            objects.push_back(std::make_unique<Object>());
        }
        std::vector<const void*> gone;
        gone.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            if (i % 3 == 1 || i % 7 == 0) {
                gone.push_back(objects[size_t(i)].get());
                objects[size_t(i)].reset();
            }
        }
        int missing = 0;
        for (const auto& o : objects) {
            missing += o && !IsLiveObject(o.get());
        }
        EXPECT_EQ(missing, 0);
        int found = 0;
        for (const void* p : gone) {
            found += IsLiveObject(p);
        }
        EXPECT_EQ(found, 0);
        // Emptied: the table shrinks, and what is left must still be found.
        Object keep;
        objects.clear();
        EXPECT_TRUE(IsLiveObject(&keep));
    }
}

TEST(LiveObjects, FewLeftOfManyAreFoundAfterTheTableShrinks)
{
    // A job's points go, a few other objects stay: the table gives memory
    // back with those in it.
    std::vector<std::unique_ptr<Object>> objects(100000);
    for (auto& o : objects)
        o = std::make_unique<Object>();
    std::vector<const void*> gone;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i % 50 != 0) {
            gone.push_back(objects[i].get());
            objects[i].reset();
        }
    }
    int missing = 0;
    for (const auto& o : objects)
        missing += o && !IsLiveObject(o.get());
    EXPECT_EQ(missing, 0);
    // Objects made after the shrink are found beside those left.
    std::vector<std::unique_ptr<Object>> more(5000);
    for (auto& o : more)
        o = std::make_unique<Object>();
    for (const auto& o : more)
        missing += !IsLiveObject(o.get());
    for (const auto& o : objects)
        missing += o && !IsLiveObject(o.get());
    EXPECT_EQ(missing, 0);
    // An address given to a new object is that object's now.
    std::unordered_set<const void*> reused;
    for (const auto& o : more)
        reused.insert(o.get());
    int found = 0;
    for (const void* p : gone)
        found += IsLiveObject(p) && !reused.count(p);
    EXPECT_EQ(found, 0);
}

TEST(LiveObjects, ObjectsOfAnotherThreadAreSeen)
{
    std::vector<std::unique_ptr<Object>> made(5000);
    std::thread worker([&] {
        for (auto& o : made) {
            o = std::make_unique<Object>();
        }
    });
    worker.join();
    int missing = 0;
    for (const auto& o : made) {
        missing += !IsLiveObject(o.get());
    }
    EXPECT_EQ(missing, 0);
    const void* first = made.front().get();
    std::thread([&] { made.front().reset(); }).join();
    EXPECT_FALSE(IsLiveObject(first));
}

TEST(LiveObjects, MarkedAddressesAreToldApartToTheByte)
{
    // Marks a word apart share a page entry, and one not on a word of its own
    // is kept besides; each is found exactly until unmarked.
    alignas(4096) static unsigned char block[3 * 4096];
    const struct
    {
        size_t offset;
        bool unmarked;
    } marks[] = {
        {0, false}, {8, true}, {16, false}, {4088, false}, {4096, true}, {4104, false}, {3, false}, {5, true},
        {2 * 4096 + 8, true},
    };
    for (const auto& m : marks)
        MarkLiveObject(block + m.offset);
    for (const auto& m : marks)
        if (m.unmarked)
            UnmarkLiveObject(block + m.offset);
    for (const auto& m : marks)
        EXPECT_EQ(IsLiveObject(block + m.offset), !m.unmarked) << "offset " << m.offset;
    // Unmarked neighbours of marked addresses were never marked.
    for (const size_t other : {size_t(4), size_t(24), size_t(4080), size_t(2 * 4096), size_t(2 * 4096 + 16)})
        EXPECT_FALSE(IsLiveObject(block + other)) << "offset " << other;
    for (const auto& m : marks)
        if (!m.unmarked)
            UnmarkLiveObject(block + m.offset);
    for (const auto& m : marks)
        EXPECT_FALSE(IsLiveObject(block + m.offset)) << "offset " << m.offset;
}

TEST(LiveObjects, TheCountFollowsWhatIsMadeAndDeleted)
{
    const std::size_t before = LiveObjectCount();
    std::vector<std::unique_ptr<Object>> objects;
    for (int i = 0; i < 3000; ++i)
        objects.push_back(std::make_unique<Object>());
    // Marked things count too, an odd address among them.
    alignas(8) char block[16] = {};
    MarkLiveObject(block + 3);
    EXPECT_EQ(LiveObjectCount(), before + 3001);
    for (std::size_t i = 0; i < objects.size(); i += 2)
        objects[i].reset();
    UnmarkLiveObject(block + 3);
    EXPECT_EQ(LiveObjectCount(), before + 1500);
    objects.clear();
    EXPECT_EQ(LiveObjectCount(), before);
}
