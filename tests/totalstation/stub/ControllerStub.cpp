// A stand-in for the controllers' hardware libraries: the expansion-port
// entry points and the radio power entry points, each recording its calls.
// Tests steer it through StubReset and read the record with StubLog.
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string g_log;
int g_uartReadable = 1;
int g_uart = 0;
int g_power = 0;
int g_powerSwitchable = 1;
int g_uartSwitchable = 1;

void note(const char* call, int value)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s %d;", call, value);
    g_log += line;
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) void StubReset(int uartReadable, int uart, int power, int uartSwitchable,
                                                      int powerSwitchable)
{
    g_log.clear();
    g_uartReadable = uartReadable;
    g_uart = uart;
    g_power = power;
    g_uartSwitchable = uartSwitchable;
    g_powerSwitchable = powerSwitchable;
}

__attribute__((visibility("default"))) const char* StubLog()
{
    return g_log.c_str();
}

__attribute__((visibility("default"))) int GetExpansionUART(unsigned char* state)
{
    note("GetExpansionUART", g_uart);
    if (!g_uartReadable || !state)
        return 0;
    *state = static_cast<unsigned char>(g_uart);
    return 1;
}

__attribute__((visibility("default"))) int SetExpansionUART(int on)
{
    note("SetExpansionUART", on);
    if (!g_uartSwitchable)
        return 0;
    g_uart = on;
    return 1;
}

__attribute__((visibility("default"))) int GetExpansionPOWER(unsigned char* state)
{
    note("GetExpansionPOWER", g_power);
    if (!state)
        return 0;
    *state = static_cast<unsigned char>(g_power);
    return 1;
}

__attribute__((visibility("default"))) int SetExpansionPOWER(int on)
{
    note("SetExpansionPOWER", on);
    if (!g_powerSwitchable)
        return 0;
    g_power = on;
    return 1;
}

__attribute__((visibility("default"))) int HN310_SetSSPowerState(int v) { note("HN310_SetSSPowerState", v); return 1; }
__attribute__((visibility("default"))) int HN310_SetSSPower_ON(int v) { note("HN310_SetSSPower_ON", v); return 1; }
__attribute__((visibility("default"))) int HN310_SetSSInit(int v) { note("HN310_SetSSInit", v); return 1; }
}
