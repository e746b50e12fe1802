#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/win/ThreadHeap.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnMalloc = false; // the sanitizer's allocator stands in
#else
constexpr bool kOwnMalloc = true;
#endif

// The writable stretch of the process's memory map that holds address, as
// the kernel lists it; 0 when none does.
std::size_t writableStretchAround(const void* address)
{
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return 0;
    char line[512];
    std::size_t size = 0;
    const auto at = reinterpret_cast<unsigned long>(address);
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3 && at >= from && at < to) {
            size = perms[0] == 'r' && perms[1] == 'w' ? std::size_t(to - from) : 0;
            break;
        }
    }
    std::fclose(maps);
    return size;
}

// Resident memory of the process, from /proc/self/statm, in bytes.
std::size_t residentBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long total = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu %lu", &total, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::size_t(resident) * 4096;
}

struct Seen
{
    std::size_t stretch = 0;
    std::size_t residentGrowth = 0;
};

// On a thread of its own: reserve (or not), then where a small allocation
// lands, and how much resident memory the reserve cost.
Seen onAThread(std::size_t reserve)
{
    Seen seen;
    std::thread([&] {
        void* first = std::malloc(64); // the thread's heap exists from here
        const std::size_t before = residentBytes();
        if (reserve)
            ReserveThreadHeap(reserve);
        seen.residentGrowth = residentBytes() > before ? residentBytes() - before : 0;
        void* next = std::malloc(64);
        std::memset(next, 1, 64);
        seen.stretch = writableStretchAround(next);
        std::free(next);
        std::free(first);
    }).join();
    return seen;
}

} // namespace

// A reserved heap is writable as far as asked at once, and holds no more
// memory than before; without the reserve it is writable only as far as used.
TEST(ThreadHeap, AReserveGrowsTheThreadsHeapWithoutKeepingTheMemory)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap layout checked is the GNU C library's";
#endif
    if (!kOwnMalloc)
        GTEST_SKIP() << "a sanitizer's allocator has no thread heaps";
    constexpr std::size_t kAsked = std::size_t(24) << 20;
    const Seen plain = onAThread(0);
    ASSERT_GT(plain.stretch, 0u) << "no writable mapping holds a fresh allocation";
    EXPECT_LT(plain.stretch, kAsked);
    const Seen reserved = onAThread(kAsked);
    EXPECT_GE(reserved.stretch, kAsked);
    EXPECT_LT(reserved.residentGrowth, std::size_t(4) << 20);
    // More than a heap holds is reserved as far as one heap goes.
    const Seen huge = onAThread(std::size_t(1) << 30);
    EXPECT_GE(huge.stretch, std::size_t(48) << 20);
    EXPECT_LT(huge.residentGrowth, std::size_t(4) << 20);
}
