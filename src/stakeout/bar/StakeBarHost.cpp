/*
 * Keeps the installed host pointer, null at first and never deleted here.
 */
#include "stakeout/bar/StakeBarHost.h"

namespace {

CStakeBarApp* g_app = nullptr;

} // namespace

CStakeBarApp* stakeBarApp()
{
    return g_app;
}

void setStakeBarApp(CStakeBarApp* app)
{
    g_app = app;
}
