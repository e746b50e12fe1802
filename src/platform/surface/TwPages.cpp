#include "platform/surface/TwPages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tw {

namespace {

constexpr std::size_t kHuge = std::size_t(2) << 20;
constexpr std::size_t kRegion = std::size_t(64) << 20;
// Blocks this large get a mapping of their own, given back when they are
// freed: a growing array's old buffers do not stay behind in a region.
constexpr std::size_t kOwnMapping = std::size_t(4) << 20;
// Keeps every block on its own cache lines.
constexpr std::size_t kAlign = 64;

struct Region
{
    char* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t live = 0; // blocks not yet freed
};

struct Regions
{
    std::mutex lock;
    std::vector<std::pair<char*, std::size_t>> own; // blocks with a mapping of their own
    std::vector<Region> all; // the last is the one blocks are cut from
    bool open = false;       // whether the last still takes blocks
};

Regions& regions()
{
    static Regions r;
    return r;
}

std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

// A mapping of size bytes aligned to a huge page, so that the kernel can back
// all of it with huge pages.
char* mapAligned(std::size_t size)
{
    void* p = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* raw = static_cast<char*>(p);
    char* base = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(raw), kHuge));
    if (base > raw)
        munmap(raw, std::size_t(base - raw));
    const std::size_t tail = std::size_t(raw + size + kHuge - (base + size));
    if (tail)
        munmap(base + size, tail);
    madvise(base, size, MADV_HUGEPAGE); // a hint: without it the pages are merely small
    return base;
}

} // namespace

void* pageAlloc(std::size_t bytes)
{
    bytes = roundUp(bytes, kAlign);
    Regions& r = regions();
    std::lock_guard<std::mutex> hold(r.lock);
    if (bytes >= kOwnMapping) {
        const std::size_t size = roundUp(bytes, kHuge);
        char* base = mapAligned(size);
        if (base)
            r.own.emplace_back(base, size);
        return base;
    }
    if (!r.open || r.all.back().size - r.all.back().used < bytes) {
        const std::size_t size = roundUp(std::max(bytes, kRegion), kHuge);
        char* base = mapAligned(size);
        if (!base)
            return nullptr;
        r.all.push_back({base, size, 0, 0});
        r.open = true;
    }
    Region& g = r.all.back();
    void* p = g.base + g.used;
    g.used += bytes;
    ++g.live;
    return p;
}

bool pageFree(void* p)
{
    Regions& r = regions();
    std::lock_guard<std::mutex> hold(r.lock);
    char* c = static_cast<char*>(p);
    for (std::size_t i = 0; i < r.own.size(); ++i)
        if (r.own[i].first == c) {
            munmap(c, r.own[i].second);
            r.own[i] = r.own.back();
            r.own.pop_back();
            return true;
        }
    for (std::size_t i = 0; i < r.all.size(); ++i) {
        Region& g = r.all[i];
        if (c < g.base || c >= g.base + g.size)
            continue;
        if (--g.live == 0) {
            munmap(g.base, g.size);
            if (i + 1 == r.all.size())
                r.open = false;
            r.all.erase(r.all.begin() + std::ptrdiff_t(i));
        }
        return true;
    }
    return false;
}

std::size_t pageRegions()
{
    Regions& r = regions();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.all.size() + r.own.size();
}

} // namespace tw
