#pragma once

#include <QString>
#include <cstdint>

#include "platform/win/WinBase.h"

// Memory status read from a /proc-style folder. Sizes are in bytes and 64-bit
// (the device's 32-bit fields would overflow here).
struct MEMORYSTATUS
{
    DWORD dwMemoryLoad = 0;          // percent of physical memory in use
    std::uint64_t dwTotalPhys = 0;
    std::uint64_t dwAvailPhys = 0;
};

// false when <procRoot>/meminfo cannot be read or holds no total; the status
// is then left as it was.
bool GlobalMemoryStatus(MEMORYSTATUS* status, const QString& procRoot = QStringLiteral("/proc"));

// This process's memory from <procRoot>/self/status, in bytes: the address
// space it has reserved (VmSize) and what of it is committed to physical
// memory (VmRSS).
struct PROCESS_MEMORY_STATUS
{
    std::uint64_t reserved = 0;
    std::uint64_t committed = 0;
};

// false when the file cannot be read or holds neither figure; the status is
// then left as it was.
bool GetProcessMemoryStatus(PROCESS_MEMORY_STATUS* status, const QString& procRoot = QStringLiteral("/proc"));

constexpr BYTE AC_LINE_OFFLINE = 0;
constexpr BYTE AC_LINE_ONLINE = 1;
constexpr BYTE AC_LINE_UNKNOWN = 255;
constexpr BYTE BATTERY_FLAG_HIGH = 1;
constexpr BYTE BATTERY_FLAG_LOW = 2;
constexpr BYTE BATTERY_FLAG_CRITICAL = 4;
constexpr BYTE BATTERY_FLAG_CHARGING = 8;
constexpr BYTE BATTERY_FLAG_NO_BATTERY = 128;
constexpr BYTE BATTERY_FLAG_UNKNOWN = 255;
constexpr BYTE BATTERY_PERCENTAGE_UNKNOWN = 255;

struct SYSTEM_POWER_STATUS_EX
{
    BYTE ACLineStatus = AC_LINE_UNKNOWN;
    BYTE BatteryFlag = BATTERY_FLAG_UNKNOWN;
    BYTE BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
};

// Power status from a /sys/class/power_supply-style folder. A machine with no
// battery reports the no-battery flag and an unknown percent. false when the
// folder cannot be read; the status is then left as it was. `update` is
// accepted for the callers' sake: every call reads afresh.
bool GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, bool update = true,
                            const QString& powerSupplyRoot = QStringLiteral("/sys/class/power_supply"));

// The longest file name and the longest path the file system holding
// `folder` takes, in bytes of the local file-name encoding. From pathconf;
// where it says nothing (or the folder is missing) the POSIX values of a
// common Linux file system stand.
struct FileNameLimits
{
    int name = 255;
    int path = 4096;
};
FileNameLimits GetFileNameLimits(const QString& folder);
