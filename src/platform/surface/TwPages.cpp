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
// Mappings whose blocks are all freed are kept up to this many bytes for the
// next build, the least recently freed given back first.
constexpr std::size_t kIdleMost = std::size_t(256) << 20;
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
    std::vector<std::pair<char*, std::size_t>> idle; // oldest first
    std::size_t idleBytes = 0;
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

// A mapping of at least size bytes: an idle one of at most twice the size,
// else a new one. Pages given back once and taken again are faulted in and
// cleared anew, each time; on a virtual machine the host often has to find
// them again as well.
std::pair<char*, std::size_t> takeMapping(Regions& r, std::size_t size)
{
    std::size_t best = r.idle.size();
    for (std::size_t i = 0; i < r.idle.size(); ++i)
        if (r.idle[i].second >= size && r.idle[i].second <= 2 * size
            && (best == r.idle.size() || r.idle[i].second < r.idle[best].second))
            best = i;
    if (best < r.idle.size()) {
        const auto m = r.idle[best];
        r.idle.erase(r.idle.begin() + std::ptrdiff_t(best));
        r.idleBytes -= m.second;
        return m;
    }
    return {mapAligned(size), size};
}

// Keeps a mapping for the next build; the system may take its pages back
// meanwhile when it runs short (they then read as zero, which no caller
// expects otherwise).
void retire(Regions& r, char* base, std::size_t size)
{
    if (size > kIdleMost) {
        munmap(base, size);
        return;
    }
    madvise(base, size, MADV_FREE);
    r.idle.emplace_back(base, size);
    r.idleBytes += size;
    while (r.idleBytes > kIdleMost) {
        munmap(r.idle.front().first, r.idle.front().second);
        r.idleBytes -= r.idle.front().second;
        r.idle.erase(r.idle.begin());
    }
}

} // namespace

void* pageAlloc(std::size_t bytes)
{
    bytes = roundUp(bytes, kAlign);
    Regions& r = regions();
    std::lock_guard<std::mutex> hold(r.lock);
    if (bytes >= kOwnMapping) {
        const auto m = takeMapping(r, roundUp(bytes, kHuge));
        if (m.first)
            r.own.push_back(m);
        return m.first;
    }
    if (!r.open || r.all.back().size - r.all.back().used < bytes) {
        const auto m = takeMapping(r, roundUp(std::max(bytes, kRegion), kHuge));
        if (!m.first)
            return nullptr;
        r.all.push_back({m.first, m.second, 0, 0});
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
            retire(r, c, r.own[i].second);
            r.own[i] = r.own.back();
            r.own.pop_back();
            return true;
        }
    for (std::size_t i = 0; i < r.all.size(); ++i) {
        Region& g = r.all[i];
        if (c < g.base || c >= g.base + g.size)
            continue;
        if (--g.live == 0) {
            retire(r, g.base, g.size);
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

std::size_t pageIdleBytes()
{
    Regions& r = regions();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.idleBytes;
}

} // namespace tw
