/*
 * Checks the memory and power readers against fixture folders laid out like /proc and /sys, so the
 * expected figures are fixed numbers. Called without a folder, the memory readers report on the
 * live machine or process, where only relations between figures can be tested. A failed call must
 * return false and leave the caller's structure as it was, which the tests show by planting marker
 * values first. The power cases share one parameterized test fed from a table.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/win/SystemStatus.h"
#include "support/TestSupport.h"

TEST(MemoryStatus, ReadsProcStyleFiles)
{
    MEMORYSTATUS m;
    ASSERT_TRUE(GlobalMemoryStatus(&m, qvtest::dataFile("platform/proc-normal")));
    // The status counts bytes while the fixture's figures are in kB, hence the factor 1024. The
    // load is the share that is not available: (8000000 - 2000000) / 8000000 gives 75 percent.
    EXPECT_EQ(m.dwTotalPhys, 8000000ull * 1024);
    EXPECT_EQ(m.dwAvailPhys, 2000000ull * 1024);
    EXPECT_EQ(m.dwMemoryLoad, 75u);

    // Without MemAvailable: free plus buffers plus cache.
    ASSERT_TRUE(GlobalMemoryStatus(&m, qvtest::dataFile("platform/proc-old-kernel")));
    EXPECT_EQ(m.dwAvailPhys, 300ull * 1024);
    EXPECT_EQ(m.dwMemoryLoad, 70u);
}

TEST(MemoryStatus, FailureLeavesStatusAlone)
{
    MEMORYSTATUS m;
    m.dwAvailPhys = 1234;
    EXPECT_FALSE(GlobalMemoryStatus(&m, qvtest::dataFile("platform/proc-damaged")));
    EXPECT_FALSE(GlobalMemoryStatus(&m, qvtest::dataFile("platform/no-such-folder")));
    EXPECT_EQ(m.dwAvailPhys, 1234u);
    // A null status is refused even though this folder reads well above.
    EXPECT_FALSE(GlobalMemoryStatus(nullptr, qvtest::dataFile("platform/proc-normal")));
}

TEST(MemoryStatus, ThisMachine)
{
    MEMORYSTATUS m;
    ASSERT_TRUE(GlobalMemoryStatus(&m));
    EXPECT_GT(m.dwTotalPhys, 0u);
    EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
    EXPECT_LE(m.dwMemoryLoad, 100u);
}

// The process's own figures: a file without them (or none) leaves the
// status alone.
TEST(MemoryStatus, ProcessReservedAndCommitted)
{
    PROCESS_MEMORY_STATUS m;
    ASSERT_TRUE(GetProcessMemoryStatus(&m, qvtest::dataFile("platform/proc-normal")));
    EXPECT_EQ(m.reserved, 870400ull * 1024);
    EXPECT_EQ(m.committed, 153600ull * 1024);

    m.reserved = 7;
    EXPECT_FALSE(GetProcessMemoryStatus(&m, qvtest::dataFile("platform/proc-damaged")));
    EXPECT_FALSE(GetProcessMemoryStatus(&m, qvtest::dataFile("platform/no-such-folder")));
    EXPECT_EQ(m.reserved, 7u);
    EXPECT_FALSE(GetProcessMemoryStatus(nullptr, qvtest::dataFile("platform/proc-normal")));

    // This process: it has mapped at least what it holds in memory.
    ASSERT_TRUE(GetProcessMemoryStatus(&m));
    EXPECT_GT(m.committed, 0u);
    EXPECT_GE(m.reserved, m.committed);
}

struct PowerCase
{
    const char* folder;
    BYTE ac, flag, percent;
};

class PowerStatus : public ::testing::TestWithParam<PowerCase>
{
};

TEST_P(PowerStatus, FromSysStyleFolder)
{
    const PowerCase& c = GetParam();
    SYSTEM_POWER_STATUS_EX s;
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, true, qvtest::dataFile(QString("platform/") + c.folder)));
    // BYTE is a character type; the casts make a failure print numbers.
    EXPECT_EQ(int(s.ACLineStatus), int(c.ac));
    EXPECT_EQ(int(s.BatteryFlag), int(c.flag));
    EXPECT_EQ(int(s.BatteryLifePercent), int(c.percent));
}

// Unplugged at 50 percent, no flag is set at all. 255 is the Win32 value for an unknown
// percentage, so a battery that reports only a level still yields its flag.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PowerStatus,
    ::testing::Values(PowerCase{"power-charging", 1, BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING, 80},
                      PowerCase{"power-discharging-low", 0, BATTERY_FLAG_LOW, 20},
                      PowerCase{"power-mid", 0, 0, 50},
                      PowerCase{"power-two-batteries", 1, BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING, 70},
                      PowerCase{"power-level-only", 0, BATTERY_FLAG_CRITICAL, 255},
                      // a battery slot without a battery counts as none
                      PowerCase{"power-desktop", 1, BATTERY_FLAG_NO_BATTERY, 255}),
    [](const auto& info) {
        // GoogleTest names can't hold dashes, so power-mid becomes powermid. remove() edits in
        // place, hence the copy.
        QString n = info.param.folder;
        return n.remove('-').toStdString();
    });

TEST(PowerStatusEdge, EmptyAndMissingFolders)
{
    qvtest::TempFolder empty;
    SYSTEM_POWER_STATUS_EX s;
    // An existing folder with nothing in it succeeds and means no battery, while the absent one
    // below is a failure.
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, true, empty.path()));
    EXPECT_EQ(int(s.BatteryFlag), int(BATTERY_FLAG_NO_BATTERY));
    EXPECT_EQ(int(s.BatteryLifePercent), 255);

    SYSTEM_POWER_STATUS_EX kept;
    kept.BatteryFlag = 2;
    kept.BatteryLifePercent = 33;
    EXPECT_FALSE(GetSystemPowerStatusEx(&kept, true, empty.file("absent")));
    EXPECT_EQ(int(kept.BatteryFlag), 2);
    EXPECT_EQ(int(kept.BatteryLifePercent), 33);
}
