#pragma once

// Memory for the big arrays of a large triangulation (its vertex and face
// blocks, the points being sorted) on transparent huge pages. A million
// points make some 200 MB that the insertion walks at random; on 4 KB pages
// its time goes largely to page faults and TLB misses. Blocks are cut one
// after another from 64 MB regions, each retired once its last block is
// freed; blocks of 4 MB and more are mapped on their own. Retired mappings,
// up to 256 MB, are kept for the next build (a surface is built again at
// every change of its points) with their pages left for the system to take
// back if it runs short (MADV_FREE). Small requests go to the ordinary heap,
// so small surfaces cost nothing extra. Safe from any thread.

#include <cstddef>
#include <memory>

namespace tw {

// Blocks at least this large come from the regions.
constexpr std::size_t kPageBlockMin = std::size_t(64) << 10;

// nullptr when no region can be had (the caller then uses the heap).
void* pageAlloc(std::size_t bytes);
// False when p is not in a region.
bool pageFree(void* p);
// Regions and own mappings in use (for tests).
std::size_t pageRegions();
// Bytes of mappings kept for reuse, at most 256 MB.
std::size_t pageIdleBytes();

template <class T>
struct PageAllocator
{
    using value_type = T;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) >= kPageBlockMin)
            if (void* p = pageAlloc(n * sizeof(T)))
                return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= kPageBlockMin && pageFree(p))
            return;
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const PageAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace tw
