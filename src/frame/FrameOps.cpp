#include "frame/FrameOps.h"

namespace {

IFrameOps* g_frame = nullptr;

} // namespace

IFrameOps* FrameOps()
{
    return g_frame;
}

void SetFrameOps(IFrameOps* frame)
{
    g_frame = frame;
}
