// One libFuzzer program per entry point; QV_FUZZ_TARGET names it.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Null until LLVMFuzzerInitialize has set it, which libFuzzer calls before the first input.
qvfuzz::Target g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvfuzz::Init();
    g_target = qvfuzz::Find(QV_FUZZ_TARGET);
    // Stops an unknown name at the start, before an input could reach a null pointer.
    if (!g_target) {
        std::fprintf(stderr, "unknown fuzz target %s\n", QV_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_target(data, size);
}
