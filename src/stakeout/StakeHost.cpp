/*
 * Hands callers the installed host, or the built-in one after null, without owning either.
 */
#include "stakeout/StakeHost.h"

namespace {

CStakeHost g_builtInHost;
CStakeHost* g_host = nullptr;

} // namespace

double CStakeHost::ConvertDistance(double value, int, int) { return value; }

CStakeHost& stakeHost() { return g_host ? *g_host : g_builtInHost; }
void SetStakeHost(CStakeHost* host) { g_host = host; }
