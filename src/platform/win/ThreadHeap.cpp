#include "platform/win/ThreadHeap.h"

#include <cstdlib>
#include <vector>

void ReserveThreadHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Blocks below the smallest size the library takes straight from the
    // system: they come from the thread's heap and grow it by their size.
    // Freed together, they join the heap's free top, whose pages the library
    // gives back while the heap keeps its grown bounds.
    constexpr std::size_t kBlock = std::size_t(60) << 10;
    // A thread's heap holds at most 64 MB; beyond, a new one is begun.
    constexpr std::size_t kMost = std::size_t(56) << 20;
    const std::size_t want = bytes < kMost ? bytes : kMost;
    std::vector<void*> blocks;
    blocks.reserve(want / kBlock + 1);
    for (std::size_t got = 0; got < want; got += kBlock) {
        void* b = std::malloc(kBlock);
        if (!b)
            break;
        blocks.push_back(b);
    }
    for (void* b : blocks)
        std::free(b);
#else
    (void)bytes;
#endif
}
