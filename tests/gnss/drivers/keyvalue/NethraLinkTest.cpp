// The "#sic" driver's work mode, base station and correction data link
// against a scripted receiver, per command set.

#include <gtest/gtest.h>

#include "gnss/core/G2Texts.h"
#include "NethraLinkBench.h"
#include "support/TestSupport.h"

using namespace nethralink;

namespace {

constexpr double kLat = 48.1234567891, kLon = 11.5, kHeight = 500.25;
// The height sent is the mark's plus the antenna's 1.5 m.
const QByteArray kPosition = "48.1234567891|11.5000000000|501.7500";

} // namespace

TEST(NethraLink, SwitchesAreSpacedFiveSecondsFromConstruction)
{
    Bench b(0x30200, 5);
    // The first switch after construction waits until 5 s after it.
    g_now += 1000;
    b.d.WaitModeSwitchSpacing();
    EXPECT_EQ(b.d.pauses, (QList<int>{4000}));
    // Two switches 1 s apart: the second waits 4 s.
    g_now += 1000;
    b.d.WaitModeSwitchSpacing();
    EXPECT_EQ(b.d.pauses, (QList<int>{4000, 4000}));
    // After more than 5 s nothing is waited, and the clock's wrap is no gap.
    g_now += 7000;
    b.d.WaitModeSwitchSpacing();
    EXPECT_EQ(b.d.pauses.size(), 2);
    g_now = 0xFFFFFF00u;
    b.d.WaitModeSwitchSpacing();
    g_now += 0x200; // 512 ms later, across the wrap
    b.d.WaitModeSwitchSpacing();
    EXPECT_EQ(b.d.pauses.last(), 5000 - 512);
}

TEST(NethraLink, TwoCableLinksOneSecondApartWaitFourSeconds)
{
    Bench b(0x30200, 5);
    b.profile().Correction.Mode = 2;
    ASSERT_TRUE(b.open());
    g_now += 10000;
    ASSERT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(b.d.pauses.isEmpty());
    g_now += 1000;
    ASSERT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.d.pauses, (QList<int>{4000}));
}

TEST(NethraLink, LinkTypesChooseTheirDataLink)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int set;
        int mode;
        int dataPort;
        Lines link;        // the data-link choice; empty: none sent
        int forwardMode;   // of the controller's internet link
        int baud;          // Correction.Baud afterwards
        int dataPortAfter; // Internet.DataPort afterwards
    };
    const Case cases[] = {
        {"no link", 0x30200, 5, 1, 0, {}, 0, 9600, 0},
        {"cable", 0x30200, 5, 2, 0, {"#sic,,set,device.cur_datalink,ext"}, 0, 9600, 0},
        {"radio", 0x30200, 5, 4, 0, {"#sic,,set,device.cur_datalink,uhf"}, 0, 9600, 0},
        {"controller, forwarder", 0x30200, 5, 1024, 3, {"#sic,,set,device.cur_datalink,ext"}, 1, 19200, 3},
        {"controller, bluetooth", 0x30200, 5, 1024, 0, {"#sic,,set,device.cur_datalink,bluetooth"}, 2, 9600, 0},
        {"controller, older set", 0x30004, 1, 1024, 0, {"#sic,,set,device.cur_datalink,blue"}, 2, 9600, 0},
        // This model's cable port takes no forwarder: Bluetooth whatever the profile says.
        {"controller, forced bluetooth", 0x30080, 4, 1024, 3, {"#sic,,set,device.cur_datalink,blue"}, 2, 9600, 0},
        {"unknown link", 0x30200, 5, 64, 0, {}, 0, 9600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model, c.set);
        structProfileG2& p = b.profile();
        p.Correction.Mode = c.mode;
        p.Correction.Port.Baud = 9600;
        p.Internet.DataPort = c.dataPort;
        p.Internet.Mode = 0; // neither client: the link choice alone
        ASSERT_TRUE(b.open());
        g_now += 10000;
        ASSERT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(b.d.m_AlertFlag.load(), 1);
        // The rover step follows every link but none: the receiver is a rover already.
        Lines expected = c.link;
        if (c.mode != 1)
            expected.append(c.set == 5 ? "#sic,,get,device.cur_sysmode" : "#sic,,get,device.sys_mode");
        EXPECT_EQ(b.lines(), expected);
        EXPECT_EQ(b.d.Internet().ForwardMode.load(), c.forwardMode);
        EXPECT_EQ(p.Correction.Port.Baud, c.baud);
        EXPECT_EQ(p.Internet.DataPort, c.dataPortAfter);
        if (c.forwardMode == 1) {
            EXPECT_EQ(b.d.Internet().ForwardSettings.Port, 3);
            EXPECT_EQ(b.d.Internet().ForwardSettings.Baud, 19200);
        }
        EXPECT_EQ(b.box.texts.contains(G2Text(15150)), c.mode != 1);
    }
}

TEST(NethraLink, AFailedStepLeavesTheLinkDown)
{
    struct Case
    {
        const char* name;
        Lines refused;
        Lines sent;
    };
    const Case cases[] = {
        // The choice is tried three times.
        {"data link refused",
         {"#sic,,set,device.cur_datalink,uhf"},
         {"#sic,,set,device.cur_datalink,uhf", "#sic,,set,device.cur_datalink,uhf", "#sic,,set,device.cur_datalink,uhf"}},
        // A refused switch fails the rover step, after the query and the switch.
        {"rover switch refused",
         {"#sic,,set,device.cur_sysmode,rover"},
         {"#sic,,set,device.cur_datalink,uhf", "#sic,,get,device.cur_sysmode", "#sic,,set,device.cur_sysmode,rover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0x30200, 5);
        b.profile().Correction.Mode = 4;
        b.fake.value("device.cur_sysmode", "STATIC");
        for (const QByteArray& r : c.refused)
            b.fake.refuse(r);
        ASSERT_TRUE(b.open());
        EXPECT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(b.d.m_AlertFlag.load(), 0);
        EXPECT_EQ(b.lines(), c.sent);
    }
}

TEST(NethraLink, RoverInputSwitchesOnlyWhenNeeded)
{
    struct Case
    {
        const char* name;
        int set;
        const char* mode; // the work mode the receiver reports; null: no value
        int result;
        Lines sent;
        int reported;
        int pauses;
    };
    const Case cases[] = {
        {"set 5 rover", 5, "ROVER", 1, {"#sic,,get,device.cur_sysmode"}, 1, 0},
        {"set 1 rove", 1, "ROVE", 1, {"#sic,,get,device.sys_mode"}, 1, 0},
        {"set 5 base", 5, "BASE", 1, {"#sic,,get,device.cur_sysmode", "#sic,,set,device.cur_sysmode,rover"}, 2, 1},
        {"set 3 static", 3, "static", 1, {"#sic,,get,device.sys_mode", "#sic,,set,device.sys_mode,rover"}, 3, 1},
        // A failed query still switches, and fails.
        {"set 5 no value", 5, nullptr, 0,
         {"#sic,,get,device.cur_sysmode", "#sic,,get,device.cur_sysmode", "#sic,,get,device.cur_sysmode",
          "#sic,,set,device.cur_sysmode,rover"},
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0x30200, c.set);
        b.fake.value(c.set == 5 ? "device.cur_sysmode" : "device.sys_mode", c.mode ? c.mode : "");
        ASSERT_TRUE(b.open());
        g_now += 1000; // within 5 s of construction: a switch waits
        EXPECT_EQ(b.d.SetRoverCorrectionInput(-1), c.result);
        EXPECT_EQ(b.lines(), c.sent);
        EXPECT_EQ(b.d.m_ReportedWorkMode.load(), c.reported);
        EXPECT_EQ(b.d.pauses.size(), c.pauses);
        if (c.set == 5 && c.mode) {
            EXPECT_EQ(b.d.m_Hardware.m_Info[3], QString::fromLatin1(c.mode).toUpper());
        }
    }
}

TEST(NethraLink, BaseStartInSetFiveSendsThePositionFirst)
{
    Bench b(0x30200, 5);
    structProfileG2& p = b.profile();
    p.Correction.Mode = 4;
    p.Correction.Message = 16; // not in the table: the default format
    ASSERT_TRUE(b.open());
    ASSERT_EQ(b.d.StartDataLink(2, 0, kLat, kLon, kHeight, 7), 1);
    const Lines expected = Lines{"#sic,,set,gnss.base.start_position," + kPosition,
                                 "#sic,,set,device.cur_datalink,uhf"} +
                           kStopFive +
                           Lines{"#sic,,get,device.cur_sysmode", "#sic,,set,device.cur_sysmode,base",
                                 "#sic,,set,gnss.base.stop_base", "#sic,,set,gnss.base.difftype,rtcm30",
                                 "#sic,,set,gnss.base.start_base"} +
                           kStartFive;
    EXPECT_EQ(b.lines(), expected);
    // 5 s before the position; the data-link switch comes 5 s after
    // construction, so the work-mode switch waits its 5 s; 5 s before the start.
    EXPECT_EQ(b.d.pauses, (QList<int>{5000, 5000, 5000}));
    EXPECT_EQ(b.d.m_AlertFlag.load(), 1);
}

TEST(NethraLink, BaseOfTheOlderSetsByFormat)
{
    struct Case
    {
        int message;
        const char* format;
        const char* mode; // reported before the switch
    };
    const Case cases[] = {{1, "rtcm23", "ROVER"}, {4, "cmr", "BASE"},      {4096, "scmrx", "ROVER"},
                          {8192, "rtcm32", "BASE"}, {16, "rtcm30", "STATIC"}, {2, "rtcm30", "BASE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(G2Nethra::BaseFormatText(c.message), QByteArray(c.format));
        Bench b(0x30004, 1);
        b.profile().Correction.Message = c.message;
        b.fake.value("device.sys_mode", c.mode);
        ASSERT_TRUE(b.open());
        g_now += 1000; // a switch now waits for the spacing
        ASSERT_EQ(b.d.StartBaseOutput(kLat, kLon, kHeight, 3), 1);
        const bool base = std::strcmp(c.mode, "BASE") == 0;
        Lines expected = {"#sic,,unlog,all", "#sic,,get,device.sys_mode"};
        if (!base)
            expected.append("#sic,,set,device.sys_mode,base");
        expected += Lines{"#sic,,set,device.stopbase",
                          QByteArray("#sic,,set,gnss.base,single|rtk|") + c.format + "|1|10.000|22|20.000|",
                          "#sic,,set,device.startbase," + kPosition, "#sic,,log,nmea"};
        EXPECT_EQ(b.lines(), expected);
        // A receiver in base mode already is not switched and not waited for.
        EXPECT_EQ(b.d.pauses, (base ? QList<int>{8000} : QList<int>{4000, 8000}));
    }
}

TEST(NethraLink, RefusedBaseCommandsFailTheStartButTheStopDoesNot)
{
    Bench b(0x30200, 5);
    b.profile().Correction.Mode = 2;
    b.fake.value("device.cur_sysmode", "BASE");
    b.fake.refuse("#sic,,set,gnss.base.stop_base");
    ASSERT_TRUE(b.open());
    g_now += 10000;
    EXPECT_EQ(b.d.StartBaseOutput(kLat, kLon, kHeight, 0), 1);
    b.fake.refuse("#sic,,set,gnss.base.start_base");
    EXPECT_EQ(b.d.StartBaseOutput(kLat, kLon, kHeight, 0), 0);
    // The output is started again whatever the result.
    EXPECT_EQ(b.lines().mid(b.lines().size() - kStartFive.size()), kStartFive);
    // Through the data-link start the refusal leaves the link down.
    EXPECT_EQ(b.d.StartDataLink(2, 0, kLat, kLon, kHeight, 0), 0);
    EXPECT_EQ(b.d.m_AlertFlag.load(), 0);
}

TEST(NethraLink, StopByRoleAndSet)
{
    struct Case
    {
        const char* name;
        int type;
        int set;
        Lines sent;
        unsigned fields;
    };
    const Case cases[] = {
        {"rover, set 1", 4, 1, {"#sic,,set,network.close"}, 100},
        {"rover, set 5", 4, 5, {"#sic,,set,network.cellular_net.enable,off"}, 100},
        {"reference, set 3", 16, 3, {"#sic,,set,device.stopbase"}, 0},
        {"reference, set 5", 16, 5,
         {"#sic,,set,gnss.base.stop_base", "#sic,,set,transportation.ntrip.stop_connect",
          "#sic,,set,network.cellular_net.enable,off"},
         0},
        {"no command set", 4, 0, {}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int type = c.type;
        driverServices().instrumentType = [type] { return type; };
        Bench b(0x30200, c.set);
        ASSERT_TRUE(b.open());
        b.d.m_AlertFlag = 1;
        EXPECT_EQ(b.d.StopDataLink(), 1);
        EXPECT_EQ(b.d.m_AlertFlag.load(), 0);
        EXPECT_EQ(b.lines(), c.sent);
        // Refusals change nothing: the stop always succeeds.
        for (const QByteArray& l : c.sent)
            b.fake.refuse(l);
        b.d.m_AlertFlag = 1;
        EXPECT_EQ(b.d.StopDataLink(), 1);
        EXPECT_EQ(b.d.m_AlertFlag.load(), 0);
        EXPECT_EQ(b.d.GetLinkInfoFields(), c.fields);
        EXPECT_EQ(b.d.SupportsCorrectionLink(), 1);
        double lat = 0, lon = 0, h = 0;
        EXPECT_EQ(b.d.GetBasePosition(&lat, &lon, &h), 1);
        driverServices().instrumentType = nullptr;
    }
}

TEST(NethraLink, WorkModeRepliesAsATable)
{
    struct Case
    {
        const char* pending;
        const char* line;
        int verdict;
        int mode;
    };
    const Case cases[] = {
        {"#sic,,get,device.sys_mode", "@SIC,,GET,DEVICE.SYSMODE,OK,ROVE", 0, 1},
        {"#sic,,get,device.sys_mode", "@SIC,,GET,DEVICE.SYS_MODE,OK,rover", 0, 1},
        {"#sic,,get,device.sys_mode", "@SIC,,GET,DEVICE.SYS_MODE,OK,BASE", 0, 2},
        {"#sic,,get,device.cur_sysmode", "@SIC,,GET,DEVICE.CUR_SYSMODE,OK,STATIC", 0, 3},
        // Compared whole: a longer word is none of them, and still an answer.
        {"#sic,,get,device.cur_sysmode", "@SIC,,GET,DEVICE.CUR_SYSMODE,OK,BASES", 0, 0},
        {"#sic,,get,device.cur_sysmode", "@SIC,,GET,DEVICE.CUR_SYSMODE,OK,", 1, 0},
    };
    CGPSConfig config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nethratest::Nethra d(&config);
        d.m_ReportedWorkMode = 2;
        d.pend(c.pending);
        int verdict = 2;
        EXPECT_EQ(d.feed(c.line, &verdict), 1);
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(d.m_ReportedWorkMode.load(), c.mode);
    }
}
