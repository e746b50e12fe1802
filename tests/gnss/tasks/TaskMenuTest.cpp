// The GNSS task menu on a scripted driver: the entries by model, profile
// and driver state, the action of every entry, the rate menu and the
// receiver option toggle, and the fall-backs.
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

using namespace tasktest;

namespace {

using Entries = QList<QPair<int, int>>; // id, bitmap

// Pairs id and bitmap by position, so one comparison checks the ids, their pictures and the order
// of the rows. QueueMenu adds to both lists in the same step, which keeps them equal in length and
// makes seen.bitmaps[i] valid for every i of seen.ids.
Entries entriesOf(const MenuSeen& seen)
{
    Entries out;
    for (int i = 0; i < seen.ids.size(); ++i)
        out << qMakePair(seen.ids[i], seen.bitmaps[i]);
    return out;
}

// The receiver, the scripted driver and the recorders come from TaskTest. A test calls connect()
// itself, then queues its answers, then runs the menu.
class TaskMenu : public TaskTest
{
protected:
    // Connects, runs the menu once (choosing id, -1 cancels) and gives what it showed.
    MenuSeen showMenu(int choose = -1)
    {
        MenuSeen seen;
        // The answer has to be queued before ShowTaskMenu, which uses it up while it runs; when
        // the call returns, seen is filled. With choose at -1 the menu is read and then cancelled,
        // so no entry's action runs.
        QueueMenu(&seen, choose);
        g2.ShowTaskMenu();
        return seen;
    }
};

TEST_F(TaskMenu, EntriesFollowModelProfileAndDriver)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int mode;
        Row row;
        // Runs before connect(), because TaskDriver copies the script when it is built; a later
        // change to script would not reach this row's driver.
        std::function<void(DriverScript&)> driver;
        std::function<void(TaskTest&)> before; // after connecting
        // Compared as a whole list, so an extra, missing or moved row fails the case.
        Entries entries;
    };
    const auto none = [](DriverScript&) {};
    const auto nothing = [](TaskTest&) {};
    // The rows a rover shows while a correction link is offered; most rover cases append to them
    // what their row, script or profile adds. The reference cases spell out their list, because id
    // 3 is missing there and id 8 depends on the link running.
    const Entries head = {{9, 3020}, {0, 3021}, {8, 3023}, {1, 3022}, {2, 3024}, {3, 3000}};
    // The Row values are positional. {0, 0, 5} leaves rateMask and features at 0 and sets rawKind
    // to 5, which puts {4, 3019} between head and the closing {11, 2997}, while rawKind 16 adds
    // nothing. {0, 0, 0, 1, 0x1FF} sets terminal and nmeaMask and brings ids 18 and 26.
    const Case cases[] = {
        {"rover, raw-logging kind 0", 0x400001, 4, {}, none, nothing, head + Entries{{11, 2997}}},
        {"rover, raw-logging kind 5", 0x400001, 4, {0, 0, 5}, none, nothing, head + Entries{{4, 3019}, {11, 2997}}},
        {"raw-logging kinds 8 and 16 offer no logging", 0x400001, 4, {0, 0, 16}, none, nothing,
         head + Entries{{11, 2997}}},
        {"reference without a running link", 0x400001, 16, {},
         [](DriverScript& d) { d.canResetRtk = 1; }, nothing, {{9, 3020}, {0, 3021}, {1, 3022}, {2, 3024}, {11, 2997}}},
        {"reference with its link running", 0x400001, 16, {}, none,
         [](TaskTest& t) { t.g2.GetDriver()->m_AlertFlag = 1; },
         {{9, 3020}, {0, 3021}, {8, 3023}, {1, 3022}, {2, 3024}, {11, 2997}}},
        {"rates, RTK reset, GLONASS bias; no link, no link rows", 0x400001, 4, {7},
         [](DriverScript& d) {
             // Brings id 12 for this rover. The reference case above sets the same flag and still
             // expects no id 12.
             d.canResetRtk = 1;
             d.glonassBias = 1;
             // Together with linkInfoFields at 0 this takes ids 8 and 1 out of the rover's usual
             // rows.
             d.correctionLink = 0;
             d.linkInfoFields = 0;
         },
         nothing,
         {{9, 3020}, {0, 3021}, {2, 3024}, {3, 3000}, {25, 589}, {12, 3036}, {23, 3020}, {11, 2997}}},
        {"NTRIP through the receiver's modem while the link runs", 0x400001, 4, {}, none,
         [](TaskTest& t) {
             t.profile().Correction.Mode = 8;
             t.profile().Mobile.Mode = 8;
             // The flag belongs to the driver object, which exists only once connected, so it
             // cannot be set along with the script. With both modes above at 8 it brings id 13.
             t.g2.GetDriver()->m_AlertFlag = 1;
         },
         head + Entries{{13, 3044}, {11, 2997}}},
        {"NTRIP of the controller's link, link not running", 0x400001, 4, {}, none,
         [](TaskTest& t) {
             // Here the 8 stands in Internet.Mode and not in Mobile.Mode, and m_AlertFlag is left
             // alone; id 13 must stay away.
             t.profile().Correction.Mode = 1024;
             t.profile().Internet.Mode = 8;
         },
         head + Entries{{11, 2997}}},
        {"L-band service, flag 0", 0x400001, 4, {0, 0x200}, none, nothing, head + Entries{{21, 3020}, {11, 2997}}},
        {"L-band service, flag 1", 0x400001, 4, {0, 0x200}, [](DriverScript& d) { d.lbandFlag = 1; }, nothing,
         head + Entries{{21, 3020}, {14, 3021}, {5, 3025}, {11, 2997}}},
        {"L-band service is no reference task", 0x400001, 16, {0, 0x200}, [](DriverScript& d) { d.lbandFlag = 1; },
         nothing, {{9, 3020}, {0, 3021}, {1, 3022}, {2, 3024}, {11, 2997}}},
        {"0x20 service with the seed option and static start-up on", 0x800008, 4, {0, 0x20},
         [](DriverScript& d) { d.lbandFlag = 1; }, [](TaskTest& t) { t.profile().OmniSTAR.Mode = 4; },
         head + Entries{{21, 3020}, {22, 3021}, {5, 3025}, {6, 3025}, {11, 2997}}},
        {"0x20 service, static start-up off", 0x800008, 4, {0, 0x20}, [](DriverScript& d) { d.lbandFlag = 1; },
         [](TaskTest& t) {
             t.profile().OmniSTAR.Mode = 5;
             // With the flag at 0 the menu offers id 7 in place of id 6. Both carry bitmap 3025,
             // so the id is what tells the two states apart. Mode 5 keeps the seed row 5 just as
             // mode 4 does, while mode 1 in the next case drops both rows.
             t.g2.m_HighPrecisionStatic = 0;
         },
         head + Entries{{21, 3020}, {22, 3021}, {5, 3025}, {7, 3025}, {11, 2997}}},
        {"0x20 service without the seed option", 0x800008, 4, {0, 0x20}, [](DriverScript& d) { d.lbandFlag = 1; },
         [](TaskTest& t) { t.profile().OmniSTAR.Mode = 1; },
         head + Entries{{21, 3020}, {22, 3021}, {11, 2997}}},
        {"0x20 bit on another model", 0x400001, 4, {0, 0x20}, [](DriverScript& d) { d.lbandFlag = 1; }, nothing,
         head + Entries{{11, 2997}}},
        {"satellite service, not started", 0x20000001, 4, {}, [](DriverScript& d) { d.lbandFlag = 1; }, nothing,
         head + Entries{{21, 3020}, {15, 3021}, {5, 3025}, {11, 2997}}},
        {"satellite service, state 2", 0x20000002, 4, {},
         [](DriverScript& d) {
             d.lbandFlag = 1;
             // Reaches the menu by way of RequestServiceStatus, where TaskDriver publishes it.
             // State 2 adds ids 16 and 17, which the case before, with no state set, does not
             // show.
             d.serviceState = QStringLiteral("2");
         },
         nothing, head + Entries{{21, 3020}, {15, 3021}, {16, 593}, {17, 593}, {11, 2997}}},
        {"correction service 0x40", 0x400001, 4, {0, 0x40}, [](DriverScript& d) { d.lbandFlag = 1; }, nothing,
         head + Entries{{21, 3020}, {29, 3021}, {11, 2997}}},
        {"NMEA output and terminal", 0x400001, 4, {0, 0, 0, 1, 0x1FF}, none, nothing,
         head + Entries{{26, 2994}, {18, 3126}, {11, 2997}}},
        {"receiver option", 0x100040, 4, {}, none, nothing, head + Entries{{27, 2994}, {11, 2997}}},
        {"receiver option and command", 0x80010008, 4, {}, none, nothing,
         head + Entries{{27, 2994}, {24, 2994}, {11, 2997}}},
        {"both instrument flags: switch to the total station", 0x400001, 4, {}, none,
         [](TaskTest& t) { t.combination[0] = t.combination[1] = 1; }, head + Entries{{20, 2997}}},
        {"first instrument flag only: neither", 0x400001, 4, {}, none, [](TaskTest& t) { t.combination[0] = 1; },
         head},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script, the profile, the instrument flags and the static flag outlive a connection.
        // They are put back for each row; otherwise Correction.Mode 1024 from one row, for
        // example, would still be set in the next.
        script = DriverScript();
        profile() = baseProfile;
        c.driver(script);
        combination[0] = combination[1] = 0;
        g2.m_HighPrecisionStatic = 1;
        // Has to be an ASSERT: some of the before functions dereference GetDriver(), which needs a
        // connection.
        ASSERT_TRUE(connect(c.model, c.mode, c.row));
        c.before(*this);
        const MenuSeen seen = showMenu();
        EXPECT_EQ(entriesOf(seen), c.entries);
        EXPECT_EQ(seen.title, CLoadStr(26430));
        // Ends the row's connection, so that the next connect() builds a driver from the next
        // row's script.
        g2.Disconnect(1, 0);
    }
}

TEST_F(TaskMenu, ToolboxEntryOnlyOnItsControllerAndModel)
{
    CSurveyUtility units;
    // App() is given the address of a local object, so the pointer is set back to null at the end
    // of the test, before units goes out of scope.
    App().SetUtility(&units);
    for (int controller : {0, 11}) {
        SCOPED_TRACE(controller);
        units.ControllerModel = controller;
        // The pseudo-terminal does not keep that model's line settings, so
        // another model connects and the profile then names this one.
        ASSERT_TRUE(connect(0x400001, 4, {}));
        profile().Model = 0x200002;
        // Model 0x200002 shows id 19 with controller 11 and not with controller 0. Model 0x200001,
        // tried next on the same connection, must not show it with either.
        EXPECT_EQ(showMenu().ids.contains(19), controller == 11);
        profile().Model = 0x200001;
        EXPECT_FALSE(showMenu().ids.contains(19));
        g2.Disconnect(1, 0);
    }
    App().SetUtility(nullptr);
}

TEST_F(TaskMenu, HelpPageByModel)
{
    // Ends in a slash because the expected path below is the folder and the page name joined with
    // nothing between them.
    host.helpFolder = dir.path() + QStringLiteral("/Help/");
    ASSERT_TRUE(QDir().mkpath(host.helpFolder));
    for (const char* page : {"select_gps_task.htm", "Select_GPS_TaskPyrlo.htm"})
        dir.write(QStringLiteral("Help/") + QLatin1String(page), "<html></html>");
    struct Case
    {
        std::uint32_t model;
        const char* page;
    };
    const Case cases[] = {{0x400001, "select_gps_task.htm"},
                          {0x20000001, "Select_GPS_TaskPyrlo.htm"},
                          {0x20000002, "Select_GPS_TaskPyrlo.htm"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(connect(c.model, 4, {}));
        EXPECT_EQ(showMenu().helpPage, host.helpFolder + QLatin1String(c.page)) << c.model;
        g2.Disconnect(1, 0);
    }
}

TEST_F(TaskMenu, ToleranceEntryNamesTheSelectedMode)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    profile().Tolerance[2].Description = QStringLiteral("Stakeout");
    // The index counts from 0, so 2 selects Tolerance[2], the element that was just named.
    profile().Selected_Tolerance = 2;
    const MenuSeen seen = showMenu();
    const int at = int(seen.ids.indexOf(3));
    // indexOf gives -1 when the entry is missing; stopping here keeps labels[at] from being read
    // out of range.
    ASSERT_GE(at, 0);
    EXPECT_EQ(seen.labels[at], CLoadStr(26432).replace(QLatin1String("%s"), QLatin1String("Stakeout")));
}

TEST_F(TaskMenu, EachEntryRunsItsAction)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        Row row;
        std::function<void(TaskMenu&)> before; // after connecting, before the menu
        int id;
        // Notes of the dialog recorders in the order they were made, so the order is tested too:
        // the instrument type is set before the instrument is connected.
        QStringList opened;
        // Driver operations from the opening of the menu to the end of the action. The satellite
        // service rows therefore begin with the status request.
        QStringList calls;
        // 0 for the rows that end the connection. Disconnecting and switching to the total station
        // log PowerOff 1 0, while a terminal that ended the connection logs PowerOff 0 0.
        int connectedAfter;
    };
    const auto nothing = [](TaskMenu&) {};
    // The numbers in the expected texts are the arguments the recorders received. "link info 4 0"
    // is type 4, from Correction.Mode, with transformation 0; in the rows with a feature bit the
    // type equals that bit, 0x200 giving 512 and 0x20 giving 32. "seed 0 []" is kind 0 with an
    // empty title, and the 47.5 after it is the latitude the seed recorder filled in.
    const Case cases[] = {
        {"receiver information", 0x400001, {}, nothing, 0, {"info"}, {}, 1},
        {"link information of the profile's link", 0x400001, {}, [](TaskMenu& t) { t.profile().Correction.Mode = 4; },
         1, {"link info 4 0"}, {}, 1},
        {"datum information", 0x400001, {}, nothing, 2, {"datum info"}, {}, 1},
        {"raw logging", 0x400001, {0, 0, 5}, nothing, 4, {"raw logging"}, {}, 1},
        {"seed position of the L-band service", 0x400001, {0, 0x200},
         [](TaskMenu& t) { t.script.lbandFlag = 1; }, 5, {"seed 0 []"}, {"SetSeedPosition 1 47.5"}, 1},
        {"seed dialog cancelled", 0x400001, {0, 0x200},
         [](TaskMenu& t) {
             t.script.lbandFlag = 1;
             // 2 is IDCANCEL. The seed recorder still notes that it was opened and fills in the
             // position, but no SetSeedPosition may follow.
             t.dialogResult = 2;
         },
         5, {"seed 0 []"}, {}, 1},
        {"seed position of the 0x20 service", 0x800008, {0, 0x20},
         [](TaskMenu& t) {
             t.script.lbandFlag = 1;
             t.profile().OmniSTAR.Mode = 4;
         },
         5, {"seed 1 []"}, {"SetSeedPosition 1 47.5"}, 1},
        {"high-precision static start-up", 0x800008, {0, 0x20},
         [](TaskMenu& t) {
             t.script.lbandFlag = 1;
             // Mode 4 with the static flag at 1, as the loop sets it, offers id 6. Choosing it
             // passes on the flag's new value, 0.
             t.profile().OmniSTAR.Mode = 4;
         },
         6, {}, {"SetHighPrecisionStaticInit 0"}, 1},
        {"correction link", 0x400001, {}, nothing, 8, {"correction link page"}, {}, 1},
        {"disconnect", 0x400001, {}, nothing, 11, {}, {"PowerOff 1 0"}, 0},
        {"RTK reset", 0x400001, {}, [](TaskMenu& t) { t.script.canResetRtk = 1; }, 12, {}, {"ResetRtk"}, 1},
        {"L-band status", 0x400001, {0, 0x200}, [](TaskMenu& t) { t.script.lbandFlag = 1; }, 14, {"link info 512 0"},
         {}, 1},
        {"satellite service status", 0x20000001, {}, [](TaskMenu& t) { t.script.lbandFlag = 1; }, 15,
         {"link info 2048 0"}, {"RequestServiceStatus 4 0"}, 1},
        {"quick start from the last position", 0x20000001, {},
         [](TaskMenu& t) {
             t.script.lbandFlag = 1;
             // With this state ids 16 and 17 can be chosen. They reach SetSeedPosition without the
             // seed dialog, with SeedKind() at 2 and 3. The final 0 is the latitude of the
             // position handed over; a null pointer would be logged as -1.
             t.script.serviceState = QStringLiteral("1");
         },
         16, {}, {"RequestServiceStatus 4 0", "SetSeedPosition 2 0"}, 1},
        {"quick start reset", 0x20000001, {},
         [](TaskMenu& t) {
             t.script.lbandFlag = 1;
             t.script.serviceState = QStringLiteral("1");
         },
         17, {}, {"RequestServiceStatus 4 0", "SetSeedPosition 3 0"}, 1},
        {"terminal that keeps the connection", 0x400001, {0, 0, 0, 1}, nothing, 18, {"terminal"}, {}, 1},
        {"terminal that ended the connection", 0x400001, {0, 0, 0, 1},
         [](TaskMenu& t) { t.terminalEndsConnection = true; }, 18, {"terminal"}, {"PowerOff 0 0"}, 0},
        {"switch to the total station", 0x400001, {},
         [](TaskMenu& t) { t.combination[0] = t.combination[1] = 1; }, 20,
         {"instrument type 2", "connect instrument"}, {"PowerOff 1 0"}, 0},
        {"L-band dialog, then the settings saved", 0x400001, {0, 0x200}, nothing, 21, {"L-band", "settings saved"}, {},
         1},
        {"0x20 service status", 0x800008, {0, 0x20}, [](TaskMenu& t) { t.script.lbandFlag = 1; }, 22,
         {"link info 32 0"}, {}, 1},
        {"GLONASS bias", 0x400001, {}, [](TaskMenu& t) { t.script.glonassBias = 1; }, 23, {"GLONASS bias"}, {}, 1},
        {"NMEA output", 0x400001, {0, 0, 0, 0, 1}, nothing, 26, {"NMEA"}, {}, 1},
        {"correction service status", 0x400001, {0, 0x40}, [](TaskMenu& t) { t.script.lbandFlag = 1; }, 29,
         {"link info 64 0"}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = DriverScript();
        dialogResult = 1;
        terminalEndsConnection = false;
        combination[0] = combination[1] = 0;
        g2.m_HighPrecisionStatic = 1;
        profile() = baseProfile;
        // Called ahead of connect() so that script changes get into the copy the driver takes.
        // connect() itself overwrites just Model, Mode and the port settings, so the profile modes
        // set here are still there when the menu runs.
        c.before(*this);
        ASSERT_TRUE(connect(c.model, 4, c.row));
        // Drops the operations logged while connecting; the lists compared below then hold the
        // menu run alone.
        calls.take();
        opened.clear();
        // QueueMenu reports a failure when the id is not in the menu, so each row also proves that
        // its entry is offered.
        QueueMenu(nullptr, c.id);
        g2.ShowTaskMenu();
        EXPECT_EQ(opened, c.opened);
        // Taken before the Disconnect below, which may log operations of its own.
        EXPECT_EQ(calls.take(), c.calls);
        EXPECT_EQ(g2.IsConnected(), c.connectedAfter);
        // Also runs for the rows whose action has already ended the connection.
        g2.Disconnect(1, 0);
    }
}

TEST_F(TaskMenu, StaticStartUpToggleSwitchesTheEntry)
{
    script.lbandFlag = 1;
    ASSERT_TRUE(connect(0x800008, 4, {0, 0x20}));
    profile().OmniSTAR.Mode = 4;
    calls.take();
    // The flag starts at 1, so the first run finds id 6 and turns it to 0. The second run must
    // then offer id 7 instead, and choosing that brings the flag back to 1.
    QueueMenu(nullptr, 6);
    g2.ShowTaskMenu();
    EXPECT_EQ(g2.m_HighPrecisionStatic, 0);
    const MenuSeen seen = showMenu(7);
    EXPECT_TRUE(seen.ids.contains(7));
    EXPECT_FALSE(seen.ids.contains(6));
    EXPECT_EQ(g2.m_HighPrecisionStatic, 1);
    // One take covers both runs, which checks their order as well. The argument is the value the
    // flag has after the toggle.
    EXPECT_EQ(calls.take(), (QStringList{"SetHighPrecisionStaticInit 0", "SetHighPrecisionStaticInit 1"}));
}

TEST_F(TaskMenu, ToleranceAndProfileEntriesOpenTheProfileStoreMenus)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    for (int i = 0; i < 3; ++i)
        profile().Tolerance[i].Description = QStringLiteral("Mode %1").arg(i + 1);
    // Two answers wait in a queue: the task menu takes the first and chooses id 3, and the
    // tolerance menu which that opens takes the second. Queued the other way round, each menu
    // would get the answer meant for the other.
    QueueMenu(nullptr, 3);
    MenuSeen tolerance;
    QueueMenu(&tolerance, 2);
    g2.ShowTaskMenu();
    EXPECT_EQ(tolerance.labels, (QStringList{"Mode 1", "Mode 2", "Mode 3"}));
    // The id chosen in the second menu is the number stored.
    EXPECT_EQ(profile().Selected_Tolerance, 2);

    QueueMenu(nullptr, 9);
    MenuSeen configuration;
    // Cancelled after reading, since the title is enough to show which menu was opened.
    QueueMenu(&configuration, -1);
    g2.ShowTaskMenu();
    EXPECT_EQ(configuration.title, CLoadStr(26514));
}

TEST_F(TaskMenu, ChangingTheLinkStartsTheReferenceRequestsAfresh)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    // Raises the counter from its start, so that the 0 expected at the end comes from the menu
    // action.
    g2.RunMeasureCommand(99);
    EXPECT_EQ(g2.m_ReferenceInfoCounter, 1);
    QueueMenu(nullptr, 8);
    g2.ShowTaskMenu();
    // The recorder for the link page returns IDCANCEL, so the counter goes back to 0 even when the
    // page is not accepted.
    EXPECT_EQ(g2.m_ReferenceInfoCounter, 0);
}

TEST_F(TaskMenu, NtripMountpointThenLinkInformationWithTheTransformation)
{
    struct Case
    {
        int result, transformation;
        QStringList opened;
    };
    const Case cases[] = {
        {IDOK, 1, {"NTRIP", "link info 8 1"}},
        {IDOK, 0, {"NTRIP"}},
        {IDCANCEL, 1, {"NTRIP"}},
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: IDOK is 1 and IDCANCEL is 2,
        // so the rows read 11, 10 and 21.
        SCOPED_TRACE(c.result * 10 + c.transformation);
        // Replaces the dialog for this row alone. It returns the row's result, which decides
        // whether the link information may follow.
        g2TaskServices().ntripDialog = [this, &c](G2&) {
            opened << QStringLiteral("NTRIP");
            return c.result;
        };
        profile() = baseProfile;
        profile().Correction.Mode = 8;
        profile().Mobile.Mode = 8;
        profile().RTCMTransformation.Enable = c.transformation;
        ASSERT_TRUE(connect(0x400001, 4, {}));
        // Set after connecting, as it is a member of the driver; without it the menu would not
        // offer id 13.
        g2.GetDriver()->m_AlertFlag = 1;
        // A value other than 0, so that the check below sees a real reset. It is expected in all
        // three rows, the cancelled one included.
        g2.m_ReferenceInfoCounter = 3;
        opened.clear();
        QueueMenu(nullptr, 13);
        g2.ShowTaskMenu();
        EXPECT_EQ(g2.m_ReferenceInfoCounter, 0);
        // Link information follows only for IDOK with the transformation enabled. Its text "link
        // info 8 1" carries the type 8 from Correction.Mode and the transformation 1.
        EXPECT_EQ(opened, c.opened);
        g2.Disconnect(1, 0);
    }
}

TEST_F(TaskMenu, NtripEntryRunsTheMountpointDialog)
{
    // The receiver cannot fetch a source table: the dialog closes itself.
    profile().Correction.Mode = 8;
    profile().Mobile.Mode = 8;
    ASSERT_TRUE(connect(0x400001, 4, {}));
    g2.GetDriver()->m_AlertFlag = 1;
    QueueMenu(nullptr, 13);
    ModalScript::QueueAnswer(IDCANCEL);
    g2.ShowTaskMenu();
    // No answer may be left over, which shows that a dialog really ran and took the one queued
    // above.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(TaskMenu, RateMenuMarksTheCurrentRateAndWarnsBeforeFiveHertz)
{
    struct Case
    {
        // The bits are the ids offered: 7 gives 1, 2 and 4, and 3 gives 1 and 2. Bitmap 594 marks
        // the current rate and 561 the others.
        std::uint32_t mask;
        int current, choose;
        QList<int> ids, bitmaps;
        bool notice;
        QStringList calls;
    };
    const Case cases[] = {
        {7, 2, 4, {1, 2, 4}, {561, 594, 561}, true, {"SetPositionRate 4"}},
        {7, 2, 1, {1, 2, 4}, {561, 594, 561}, false, {"SetPositionRate 1"}},
        {3, 1, 2, {1, 2}, {594, 561}, false, {"SetPositionRate 2"}},
        {3, 1, -1, {1, 2}, {594, 561}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose);
        script = DriverScript();
        // Set before connect(), because TaskDriver reads the starting rate in its constructor.
        script.positionRate = c.current;
        ASSERT_TRUE(connect(0x400001, 4, {c.mask}));
        calls.take();
        // Answers are taken in the order queued: the task menu, the rate menu and, where rate 4 is
        // chosen, the notice that comes before SetPositionRate.
        QueueMenu(nullptr, 25);
        MenuSeen rates;
        QueueMenu(&rates, c.choose);
        QString notice;
        // Queued only where a notice is expected, so that no unused answer stays behind for the
        // next row.
        if (c.notice)
            ModalScript::QueueAnswer([&notice](CDialog*, const QString& text) {
                notice = text;
                return IDOK;
            });
        g2.ShowTaskMenu();
        EXPECT_EQ(rates.title, CLoadStr(26559));
        EXPECT_EQ(rates.ids, c.ids);
        EXPECT_EQ(rates.bitmaps, c.bitmaps);
        EXPECT_EQ(notice, c.notice ? CLoadStr(16553) : QString());
        EXPECT_EQ(calls.take(), c.calls);
        g2.Disconnect(1, 0);
    }
}

TEST_F(TaskMenu, ReceiverOptionToggleSendsOnlyAChangeAndTellsAFailure)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        // state is what GetAuxState reports, tick is how the check box is left, and result is what
        // AuxCommandB and AuxCommandC return.
        int state, tick, result;
        QStringList calls;
        QStringList texts; // the notices shown
    };
    const Case cases[] = {
        {"switched on", 0x100040, 0, 1, 1, {"AuxCommandB"}, {CLoadStr(21035)}},
        {"switched off", 0x100040, 1, 0, 1, {"AuxCommandC"}, {CLoadStr(21035)}},
        {"left as it was", 0x100040, 1, 1, 1, {}, {CLoadStr(21035)}},
        {"refused", 0x100040, 0, 1, 0, {"AuxCommandB"}, {CLoadStr(21035), CLoadStr(19046)}},
        {"measurement option refused", 0x80010002, 0, 1, 0, {"AuxCommandB"}, {CLoadStr(19047), CLoadStr(19049)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = DriverScript();
        script.auxState = c.state;
        script.auxResult = c.result;
        ASSERT_TRUE(connect(c.model, 4, {}));
        calls.take();
        QueueMenu(nullptr, 27);
        QStringList texts;
        int presetCheck = -1;
        ModalScript::QueueAnswer([&, tick = c.tick](CDialog* d, const QString& text) {
            texts << text;
            auto* prompt = dynamic_cast<CPrompt*>(d);
            // Any other dialog is just closed. presetCheck then stays at -1 and the comparison
            // after the menu fails.
            if (!prompt)
                return IDOK;
            presetCheck = prompt->CheckBox().GetCheck();
            // Clicks only when the box differs from the wanted state. State 0 with tick 1 gives
            // one click and AuxCommandB; state 1 with tick 1 gives no click, and no command may be
            // sent.
            if (presetCheck != tick)
                qobject_cast<QAbstractButton*>(prompt->CheckBox().GetWidget())->click();
            return IDOK;
        });
        // The second text is the failure notice of a refused command, so just the refused rows
        // need a second answer.
        if (c.texts.size() > 1)
            ModalScript::QueueAnswer([&texts](CDialog*, const QString& text) {
                texts << text;
                return IDOK;
            });
        g2.ShowTaskMenu();
        EXPECT_EQ(presetCheck, c.state);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(calls.take(), c.calls);
        g2.Disconnect(1, 0);
    }
}

TEST_F(TaskMenu, ReceiverCommandIsFollowedByItsNotice)
{
    ASSERT_TRUE(connect(0x80010002, 4, {}));
    calls.take();
    QueueMenu(nullptr, 24);
    QString notice;
    ModalScript::QueueAnswer([&notice](CDialog*, const QString& text) {
        notice = text;
        return IDOK;
    });
    g2.ShowTaskMenu();
    EXPECT_EQ(calls.take(), QStringList{"AuxCommandA 0 0"});
    EXPECT_EQ(notice, CLoadStr(26511));
}

TEST_F(TaskMenu, ToolboxRunsFromItsFixedPlaceWithoutArgumentsAndTheConnectionResumes)
{
    CSurveyUtility units;
    // Id 19 needs controller 11 together with model 0x200002, which is put into the profile after
    // connecting.
    units.ControllerModel = 11;
    App().SetUtility(&units);
    ASSERT_TRUE(connect(0x400001, 4, {}));
    profile().Model = 0x200002;
    const QString program = G2ToolboxProgram();
    EXPECT_EQ(program, dir.path() + QStringLiteral("/GNSS Toolbox/Toolbox"));
    const QString marker = dir.file(QStringLiteral("toolbox-ran"));

    // Missing: nothing waits, the connection goes on.
    QueueMenu(nullptr, 19);
    g2.ShowTaskMenu();
    // The frame leaves full screen and goes back to it even though there was no program to start.
    EXPECT_EQ(host.frameFullScreen, (std::vector<int>{0, 1}));
    EXPECT_EQ(g2.IsConnected(), 1);
    EXPECT_FALSE(QFile::exists(marker));

    // Present: it runs to its end with no arguments, not through a shell.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("GNSS Toolbox"))));
    QFile toolbox(program);
    ASSERT_TRUE(toolbox.open(QIODevice::WriteOnly));
    // The script writes its argument count into the marker file, so the text read back is 0 when
    // nothing was passed. The file has to be closed and made executable before the menu can start
    // it.
    toolbox.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(marker).toUtf8());
    toolbox.close();
    toolbox.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    host.frameFullScreen.clear();
    QueueMenu(nullptr, 19);
    g2.ShowTaskMenu();
    EXPECT_EQ(host.frameFullScreen, (std::vector<int>{0, 1}));
    EXPECT_EQ(g2.IsConnected(), 1);
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)); // written before the menu returned
    EXPECT_EQ(ran.readAll().trimmed(), "0");
    App().SetUtility(nullptr);
}

TEST_F(TaskMenu, CancelOrAChoiceOutsideTheTableDoesNothing)
{
    script.lbandFlag = 1;
    ASSERT_TRUE(connect(0x800008, 4, {0, 0x20}));
    profile().OmniSTAR.Mode = 4;
    calls.take();
    // Cancelled.
    showMenu(-1);
    // Ended as chosen, but with no entry chosen.
    menutest::QueueMenuAnswer([](CMenu1Dlg& m) {
        // A result of chosen with item -1 differs from a cancel: the menu reports success, and the
        // code after it must cope with an index that names no row.
        m.ChooseItem(-1);
        return CMenu1Dlg::ResultChosen;
    });
    g2.ShowTaskMenu();
    // This setup offers the toggle, seed and status rows, so an action started by mistake would
    // show in the flag, the calls or the opened list.
    EXPECT_EQ(g2.m_HighPrecisionStatic, 1);
    EXPECT_TRUE(calls.take().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(g2.IsConnected(), 1);
}

TEST_F(TaskMenu, WithoutAReceiverTheInstrumentChoiceOpens)
{
    // Never connected.
    g2.ShowTaskMenu();
    EXPECT_EQ(opened, QStringList{"instrument choice"});

    // Connected, but the receiver fell silent.
    ASSERT_TRUE(connect(0x400001, 4, {}));
    calls.take();
    opened.clear();
    rx.hangUp();
    QElapsedTimer started;
    started.start();
    // Handles events until the silence has been noticed, for at most 10 seconds, so that a
    // receiver still counted as online fails the next check and does not hang the test.
    while (g2.IsReceiverOnline() != 0 && started.elapsed() < 10000)
        QCoreApplication::processEvents();
    ASSERT_EQ(g2.IsReceiverOnline(), 0);
    g2.ShowTaskMenu();
    EXPECT_EQ(opened, QStringList{"instrument choice"});
    EXPECT_EQ(g2.IsConnected(), 0);
    EXPECT_EQ(g2.GetDriver(), nullptr);
    // Unlike the disconnect entry, this way out must not send the receiver PowerOff 1 0.
    EXPECT_FALSE(calls.take().contains(QStringLiteral("PowerOff 1 0")));
}

} // namespace
