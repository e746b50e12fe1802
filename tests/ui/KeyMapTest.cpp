/*
 * Checks the shortcut map without opening its dialog: the default table, the running of commands,
 * the settings and the key names. A key goes through HandleKey, which finds its entry in the
 * active table, and on to the conditions that RunCommand checks: mode, instrument, measuring bar
 * and link. What gets through ends up as text in the log of a recording host, which the tests
 * compare. Settings travel by way of the config items, which live outside the map object, so tests
 * that use them free them before another test can read them.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "KeyMapTestSupport.h"
#include "support/TestSupport.h"
#include "tools/IniConfig.h"
#include "ui/KeyMapDlg.h"

namespace {

using namespace keymaptest;

// One string holds both the calls and their order; a log without entries gives an empty string.
QString Log(const RecordingHost& h)
{
    return h.log.join(';');
}

// A position in the table is not a command number. The order is mostly ascending, but position 26
// holds command 42, 27 holds 29, 28 holds 50 and 29 holds 30.
TEST(ShortcutTable, DefaultsHoldFiftyTwoEntriesInOrderAndTwoEmptySlots)
{
    App();
    const CKeyMapDlg::ShortcutTable& table = CKeyMapDlg::GetDefaultShortcuts();
    EXPECT_EQ(&table, &CKeyMapDlg::GetDefaultShortcuts()); // built once
    EXPECT_EQ(CKeyMapDlg::GetShortcutCount(), 52);
    struct Row
    {
        int position;
        int command;
        const char* keyName;
        // Letters and digits stand for their own key codes; 0 means that the command has no key.
        int key;
        const char* description;
    };
    const Row rows[] = {
        {0, 1, "MeasPnt", 0x0D, "Measure Point"},   {1, 2, "Sideshot(Auto)", 'I', "Sideshot (Auto)"},
        {8, 10, "OccupyPnt", 'O', "Occupy Point"},  {13, 15, "Inverse", 'B', "Inverse"},
        {20, 23, "DeletePnt", 0, "Delete Last Point"}, {26, 42, "MapLayers", 0x08, "Map Layers"},
        {27, 29, "SIP", 0, "Input Panel"},          {28, 50, "TargetMgr", 'T', "Target Manager"},
        {29, 30, "Target1", '1', "Target 1"},       {41, 43, "PrismSrch", 0, "Prism Search"},
        {42, 48, "PrismTrk", 0, "Prism Tracking"},  {47, 49, "Level", 0, "Electronic Level"},
        {48, 51, "Positive", 0, "Positive (OK)"},   {51, 54, "EleBubble", 0, "GNSS Electronic Bubble"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keyName);
        EXPECT_EQ(table[r.position].command, r.command);
        EXPECT_EQ(table[r.position].keyName, r.keyName);
        EXPECT_EQ(table[r.position].keyCode, r.key);
        EXPECT_EQ(table[r.position].description, r.description);
    }
    // Every command 1-54 but 9 and 21 once; the last two slots empty.
    QList<int> commands;
    for (int i = 0; i < 52; ++i)
        commands << table[i].command;
    // Counting finds a missing command as well as a doubled one. The numbers 1 to 54 without 9 and
    // 21 make the 52 entries.
    for (int c = 1; c <= 54; ++c)
        EXPECT_EQ(commands.count(c), (c == 9 || c == 21) ? 0 : 1) << c;
    // Slots past the shortcut count are marked by command 0, and loops over all slots do meet
    // them.
    for (int i = 52; i < 54; ++i) {
        EXPECT_EQ(table[i].command, 0);
        EXPECT_EQ(table[i].keyCode, 0);
        EXPECT_TRUE(table[i].keyName.isEmpty());
    }
}

// Moves the key, the switch and the user button away from their starting values, so that it shows
// which of them a reset touches.
TEST(ShortcutTable, ResetBringsBackTheDefaultsButKeepsTheSwitchAndUserButton)
{
    App();
    CKeyMapDlg map;
    EXPECT_EQ(map.IsDisabled(), 1);
    EXPECT_EQ(map.GetUserButton(), 24);
    map.SetDisabled(0);
    map.SetCommandKey(15, 'G');
    // Leaves UserButton as the sole item. The switch is then absent, and ReadSettings keeps the 0
    // set above.
    config_freeAll();
    config_setItemValue("SHORTCUTS", "UserButton", "7");
    map.ReadSettings();
    // The items outlive the map, so they are dropped before a later test could read them.
    config_freeAll();
    map.ResetShortcuts();
    EXPECT_EQ(map.KeyOf(15), int('B'));
    EXPECT_EQ(map.IsDisabled(), 0);
    EXPECT_EQ(map.GetUserButton(), 7);
}

// Every command in the modes, instrument kinds, bar states and link states
// that decide it: the result and what reached the program.
TEST(ShortcutDispatch, EachCommandRunsOnlyUnderItsConditions)
{
    // Busy means a bar that is present but locked, not a third kind of bar; the loop below splits
    // the value into the host's two flags.
    enum Bar { NoBar = 0, Bar = 1, Busy = 2 };
    struct Case
    {
        int command;
        int mode;
        // In these cases 2, 3 and 256 count as total stations, 16 and 64 do not, and 4 and 32 get
        // the GNSS measure command.
        int type;
        int bar;
        int connected;
        // 1 means that the key is used up, 0 that it goes on to the window. This is separate from
        // whether anything happened: command 44 without a link gives 1 and an empty log, while
        // command 31 without a link gives 0 and a message.
        int result;
        const char* log;
        // Matters to command 27 alone, which has to know whether its key could be typed into a
        // coordinate field.
        int key = 0;
    };
    const Case cases[] = {
        // Measure: the GNSS kinds have their own command, busy does not matter.
        {1, 3, 2, Bar, 1, 1, "bar command 2587"},
        {1, 7, 4, Bar, 0, 1, "bar command 2264"},
        {1, 4, 32, Busy, 0, 1, "bar command 2264"},
        {1, 4, 2, Busy, 0, 1, "bar command 2587"},
        {1, 3, 2, NoBar, 1, 0, ""},
        {1, 8, 2, Bar, 1, 0, ""},
        // Bar modes and measurement modes: total station, modes 3 and 4, bar, free.
        {2, 3, 2, Bar, 1, 1, "bar mode 1"},
        {3, 4, 3, Bar, 0, 1, "bar mode 2"},
        {4, 3, 256, Bar, 1, 1, "bar mode 0"},
        {2, 3, 4, Bar, 1, 0, ""},
        {2, 3, 64, Bar, 1, 0, ""},
        {2, 3, 2, Busy, 1, 0, ""},
        {2, 3, 2, NoBar, 1, 0, ""},
        {2, 7, 2, Bar, 1, 0, ""},
        {5, 3, 2, Bar, 1, 1, "bar measurement mode 7"},
        {6, 3, 2, Bar, 1, 1, "bar measurement mode 5"},
        {7, 4, 2, Bar, 1, 1, "bar measurement mode 3"},
        {8, 4, 2, Bar, 0, 1, "bar measurement mode 4"},
        {8, 3, 2, Busy, 1, 0, ""},
        {8, 3, 2, NoBar, 1, 0, ""},
        // Set-up steps: total station, free; no bar needed.
        {10, 3, 2, NoBar, 0, 1, "station setup"},
        {10, 3, 2, Busy, 1, 0, ""},
        {10, 3, 64, NoBar, 0, 0, ""},
        {10, 7, 2, Bar, 1, 0, ""},
        {11, 4, 3, Bar, 1, 1, "turn to backsight"},
        {11, 3, 16, Bar, 1, 0, ""},
        // Map tools: any instrument, free; a GNSS bar is never busy.
        {12, 3, 64, NoBar, 0, 1, "pick check point"},
        {12, 3, 2, Busy, 1, 0, ""},
        {12, 3, 4, Busy, 1, 1, "pick check point"},
        {13, 4, 2, Bar, 1, 1, "stake point"},
        {14, 3, 2, Bar, 1, 1, "stake list"},
        {15, 3, 2, Bar, 1, 1, "inverse"},
        {15, 18, 2, Bar, 1, 0, ""},
        {15, 4, 256, Busy, 1, 0, ""},
        {16, 4, 64, NoBar, 0, 1, "traverse"},
        {17, 3, 2, Bar, 1, 1, "offset"},
        {17, 7, 2, Bar, 1, 0, ""},
        // Application commands: modes 3 and 4 only, busy or not.
        {18, 3, 64, Busy, 0, 1, "calculator"},
        {18, 7, 2, Bar, 1, 0, ""},
        {19, 4, 2, Busy, 1, 1, "automap"},
        {20, 3, 2, Bar, 1, 1, "figure"},
        {22, 3, 2, Bar, 1, 1, "store point"},
        {23, 4, 4, NoBar, 0, 1, "undo point"},
        {24, 3, 2, Bar, 1, 1, "points database"},
        {25, 3, 2, Bar, 1, 1, "comment"},
        {26, 4, 2, Bar, 1, 1, "raw view"},
        {28, 3, 2, Bar, 1, 1, "menu home"},
        {28, 12, 2, Bar, 1, 0, ""},
        {42, 3, 2, Busy, 1, 1, "map layers"},
        {42, 8, 2, Bar, 1, 0, ""},
        {27, 3, 2, Busy, 1, 1, "cogo history", 'N'},
        {27, 8, 2, Bar, 1, 1, "cogo history", 'V'},
        {27, 18, 2, Bar, 1, 0, "", 'N'},
        {27, 5, 2, Bar, 1, 0, "", 'V'},
        // Never run: the dialogs' keys, the unused numbers, no entry.
        {29, 3, 2, Bar, 1, 0, ""},
        {51, 3, 2, Bar, 1, 0, ""},
        {52, 4, 2, Bar, 1, 0, ""},
        {9, 3, 2, Bar, 1, 0, ""},
        {21, 3, 2, Bar, 1, 0, ""},
        {0, 3, 2, Bar, 1, 0, ""},
        {55, 3, 2, Bar, 1, 0, ""},
        // Targets: total station, modes 3, 4 and 7, connected.
        {31, 3, 2, Bar, 1, 1, "current foresight 1;progress 100 Target;apply target;prism offset 0.02 1;progress end"},
        {31, 7, 256, Busy, 1, 1, "current foresight 1;progress 100 Target;apply target;prism offset 0.02 1;progress end"},
        {31, 3, 4, Bar, 1, 0, ""},
        // Not connected: the user is told, nothing is sent.
        {31, 3, 2, Bar, 0, 0, "told not connected"},
        {31, 12, 2, Bar, 1, 0, ""},
        // The target already current, and one the list does not hold: used, nothing done.
        {30, 3, 2, Bar, 1, 1, "current foresight 0"},
        {41, 4, 2, Bar, 1, 1, ""},
        // Prism search: bar, modes 3, 4, 7.
        {43, 7, 2, Bar, 0, 1, "bar command 1607"},
        {43, 3, 2, NoBar, 1, 0, ""},
        // Switches and instrument dialogs: the key is used whenever there is a
        // bar, the action needs the link.
        {44, 3, 2, Bar, 1, 1, "atr 1"},
        {45, 4, 2, Bar, 1, 1, "laser 1"},
        {46, 7, 2, Bar, 1, 1, "guide light 1"},
        {47, 3, 2, Busy, 1, 1, "joystick"},
        {48, 3, 2, Bar, 1, 1, "tracking 1"},
        {49, 3, 2, Bar, 1, 1, "level"},
        {44, 3, 2, Bar, 0, 1, ""},
        {49, 7, 4, Bar, 0, 1, ""},
        {45, 3, 2, NoBar, 1, 0, ""},
        {46, 8, 2, Bar, 1, 0, ""},
        // Target manager and measurement modes menu: bar and link.
        {50, 7, 2, Bar, 1, 1, "target manager"},
        {50, 3, 2, Bar, 0, 0, ""},
        {50, 3, 2, NoBar, 1, 0, ""},
        {53, 4, 2, Busy, 1, 1, "bar modes menu"},
        {53, 3, 2, Bar, 0, 0, ""},
        // Electronic bubble: a GNSS rover in any mode.
        {54, 12, 4, NoBar, 0, 1, "bubble"},
        {54, 3, 32, NoBar, 0, 0, ""},
        {54, 3, 16, Bar, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("command %1 mode %2 type %3 bar %4 connected %5")
                         .arg(c.command)
                         .arg(c.mode)
                         .arg(c.type)
                         .arg(c.bar)
                         .arg(c.connected)
                         .toStdString());
        // A new host for each case, since commands change it: command 44 turns a switch on and
        // command 31 moves the current target.
        HostGuard g;
        g.host.type = c.type;
        g.host.bar = c.bar != NoBar;
        // A busy bar sets both flags: it is present and locked.
        g.host.locked = c.bar == Busy;
        g.host.connected = c.connected;
        CKeyMapDlg map;
        // RunCommand takes the command number directly, so neither the key table nor the switch
        // plays a part. The map is still switched off here, and the commands run all the same.
        EXPECT_EQ(map.RunCommand(c.command, c.key, c.mode), c.result);
        EXPECT_EQ(Log(g.host), c.log);
    }
}

// The table above starts with the switches off and sees them turned on; this covers the opposite
// direction and instruments that lack the feature.
TEST(ShortcutDispatch, SwitchesToggleTheStateAndMissingCapabilitiesStillUseTheKey)
{
    // Commands 47 and 49 lie in the same range but open dialogs, so they have no state to toggle.
    for (int command : {44, 45, 46, 48}) {
        SCOPED_TRACE(command);
        HostGuard on;
        on.host.state = 1;
        CKeyMapDlg map;
        EXPECT_EQ(map.RunCommand(command, 0, 3), 1);
        // Fatal, because the next line reads the first entry and there must be one.
        ASSERT_EQ(on.host.log.size(), 1);
        EXPECT_TRUE(on.host.log[0].endsWith(" 0")) << on.host.log[0].toStdString();
    }
    for (int command = 44; command <= 49; ++command) {
        SCOPED_TRACE(command);
        HostGuard none;
        // Without the capability the key is still used up, so it does not reach the window as
        // typing.
        none.host.capabilities = 0;
        CKeyMapDlg map;
        EXPECT_EQ(map.RunCommand(command, 0, 3), 1);
        EXPECT_TRUE(none.host.log.isEmpty());
    }
    HostGuard bubble;
    bubble.host.type = 4;
    CKeyMapDlg map;
    // One condition is taken away at a time: first the receiver is offline, then it is online but
    // has no tilt. Either is enough to refuse the bubble.
    bubble.host.online = 0;
    EXPECT_EQ(map.RunCommand(54, 0, 3), 0);
    bubble.host.online = 1;
    bubble.host.tilt = 0;
    EXPECT_EQ(map.RunCommand(54, 0, 3), 0);
    EXPECT_TRUE(bubble.host.log.isEmpty());
}

// The index of a target is its command number less 30, so command 32 means target 2.
TEST(ShortcutDispatch, TargetKeysFollowTheSideTheBarMeasuresTo)
{
    HostGuard g;
    CKeyMapDlg map;
    // The backsight side: its own current target and offset slot.
    g.host.targetKind = 2;
    EXPECT_EQ(map.RunCommand(32, 0, 4), 1);
    // The order counts: the target becomes current first, then it and its offset are sent while
    // the progress window is open.
    EXPECT_EQ(Log(g.host), "current backsight 2;progress 100 Target;apply target;prism offset 0.03 2;progress end");
    // The foresight side keeps its own current target, which the key must leave alone.
    EXPECT_EQ(g.host.currentForesight, 0);
    // Pressed again: already current, no progress window.
    g.host.log.clear();
    EXPECT_EQ(map.RunCommand(32, 0, 4), 1);
    // The choice is still recorded, but nothing is sent to the instrument a second time.
    EXPECT_EQ(Log(g.host), "current backsight 2");
    // The connected model's family decides the list.
    g.host.log.clear();
    g.host.family = 5;
    EXPECT_EQ(map.RunCommand(31, 0, 3), 1);
    // The last number of the offset is the slot of the side, not the target's index: target 1 goes
    // to slot 2 here, and to slot 1 when the bar measures to the foresight.
    EXPECT_EQ(Log(g.host), "current backsight 1;progress 100 Target;apply target;prism offset 0.02 2;progress end");
}

// Two ways to ask about a key: HandleKey searches the table from the top and runs what it finds,
// while IsCommandKey looks just at the entry of the command it is given. That lets a dialog share
// a key with a command of the main window.
TEST(ShortcutDispatch, HandleKeyRunsTheHighestEntryAndIsCommandKeyAsksEachCommandsOwnKey)
{
    HostGuard g;
    CKeyMapDlg map;
    // A new map is switched off, and B would then do nothing at all.
    map.SetDisabled(0);
    // Positive shares the key of Inverse; Inverse is higher in the table.
    map.SetCommandKey(CKeyMapDlg::CommandPositive, 'B');
    // Inverse is at position 13 and Positive at 48, so the search meets Inverse first.
    EXPECT_EQ(map.HandleKey('B', 3), 1);
    EXPECT_EQ(Log(g.host), "inverse");
    EXPECT_EQ(map.IsCommandKey(CKeyMapDlg::CommandPositive, 'B'), 1);
    EXPECT_EQ(map.IsCommandKey(15, 'B'), 1);
    EXPECT_EQ(map.IsCommandKey(16, 'B'), 0);
    // A command bound lower than another with its key never runs through HandleKey.
    g.host.log.clear();
    map.SetCommandKey(26, 'B');
    EXPECT_EQ(map.HandleKey('B', 4), 1);
    EXPECT_EQ(Log(g.host), "inverse");
    // In a mode where the top entry does not run, the key goes to the window.
    g.host.log.clear();
    EXPECT_EQ(map.HandleKey('B', 18), 0);
    EXPECT_TRUE(g.host.log.isEmpty());
    // Keys without an entry, and the dialogs' own keys, go on to the window.
    map.SetCommandKey(CKeyMapDlg::CommandSip, 'G');
    // G does have an entry here, but RunCommand refuses the command, so the key is not used up.
    EXPECT_EQ(map.HandleKey('G', 3), 0);
    EXPECT_EQ(map.HandleKey(0x7A, 3), 0);
    // Entries without a key hold 0, as Delete Last Point does by default, so a key of 0 must not
    // be looked up like any other.
    EXPECT_EQ(map.HandleKey(0, 3), 0);
    EXPECT_TRUE(g.host.log.isEmpty());
    // A command with no entry compares with 0 and never matches.
    EXPECT_EQ(map.IsCommandKey(9, 'B'), 0);
    EXPECT_EQ(map.IsCommandKey(CKeyMapDlg::CommandNegative, 0), 0);
}

// Switching the map off silences the other keys but leaves Enter working, whichever command holds
// it.
TEST(ShortcutDispatch, ASwitchedOffMapStillRunsEnter)
{
    HostGuard g;
    CKeyMapDlg map;
    // Fatal, because the checks below mean nothing if the map starts switched on.
    ASSERT_EQ(map.IsDisabled(), 1);
    map.SetCommandKey(CKeyMapDlg::CommandPositive, 'K');
    EXPECT_EQ(map.HandleKey('B', 3), 0);
    // The switch counts for this question too, although the command's own entry does hold K.
    EXPECT_EQ(map.IsCommandKey(CKeyMapDlg::CommandPositive, 'K'), 0);
    EXPECT_EQ(map.HandleKey(0x0D, 3), 1);
    EXPECT_EQ(Log(g.host), "bar command 2587");
    // Enter bound to another command runs that one, map off or not.
    g.host.log.clear();
    // Measure Point has to give up Enter first: it stands at the top of the table and would win
    // over command 16.
    map.SetCommandKey(1, 0);
    map.SetCommandKey(16, 0x0D);
    EXPECT_EQ(map.HandleKey(0x0D, 4), 1);
    EXPECT_EQ(Log(g.host), "traverse");
}

// In modes 8 and 18 a key that can be part of a coordinate belongs to the entry field, so the
// history leaves it alone.
TEST(ShortcutDispatch, CogoHistoryKeyIsTypedWhileCoordinatesAreEntered)
{
    struct Case
    {
        int key;
        int mode;
        int runs;
    };
    // N, S, E, W and digits are held back in the entry modes, while V, 0x71 and 0xC3 still run. In
    // modes 3 and 4 even N runs, and in mode 12 the command does not run at all.
    const Case cases[] = {
        {'N', 3, 1}, {'N', 4, 1}, {'N', 8, 0}, {'N', 18, 0}, {'S', 8, 0}, {'E', 18, 0}, {'W', 8, 0},
        {'5', 8, 0}, {'V', 8, 1},  {'V', 18, 1}, {0x71, 8, 1}, {'N', 12, 0}, {0xC3, 18, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("key %1 mode %2").arg(c.key).arg(c.mode).toStdString());
        HostGuard g;
        CKeyMapDlg map;
        map.SetDisabled(0);
        map.SetCommandKey(11, 0); // N is free for the history
        map.SetCommandKey(13, 0);
        // A higher entry with the same key would be found before the history; command 5, for one,
        // holds E by default.
        map.SetCommandKey(5, 0);
        map.SetCommandKey(22, 0);
        map.SetCommandKey(27, c.key);
        EXPECT_EQ(map.HandleKey(c.key, c.mode), c.runs);
        EXPECT_EQ(Log(g.host), c.runs ? "cogo history" : "");
    }
}

// A value needs the prefix 0x in either case and hexadecimal digits up to 0xFF. Spaces around it
// and leading zeros are accepted, so "0x0042" is 0x42, but "0x100" is over the limit.
TEST(ShortcutSettings, KeyValuesAreTakenOnlyAsHexadecimalKeyCodes)
{
    struct Case
    {
        const char* text;
        // Kept apart from the code because 0 is a valid value: "0x00" is taken and means no key,
        // whereas an empty text is refused.
        bool taken;
        int code;
    };
    // The last two are traps for a lenient parser: digits from another script, and a number too
    // long for an integer whose low byte would look like a valid key.
    const Case cases[] = {
        {"0x1B", true, 0x1B}, {"0x0D", true, 0x0D}, {"0x00", true, 0},     {"0xc5", true, 0xC5},
        {"0X41", true, 0x41}, {"0x7", true, 7},     {" 0x42 ", true, 0x42}, {"0x0042", true, 0x42},
        {"0xFF", true, 0xFF}, {"", false, 0},       {"0x", false, 0},       {"0x1B0", false, 0},
        {"1B", false, 0},     {"0xZZ", false, 0},   {"0x-1", false, 0},     {"x1B", false, 0},
        {"0x1G", false, 0},   {"0x100", false, 0},  {"27", false, 0},       {"0x 1B", false, 0},
        {"0x\u0661\u0662", false, 0}, {"0xFFFFFFFFFFFFFFFFFFFF41", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value no key can have, so a refused text also shows that the output was left
        // untouched.
        int code = -1;
        EXPECT_EQ(CKeyMapDlg::ParseKeyValue(QString::fromUtf8(c.text), &code), c.taken);
        EXPECT_EQ(code, c.taken ? c.code : -1);
    }
    EXPECT_EQ(CKeyMapDlg::FormatKeyValue(27), "0x1B");
    EXPECT_EQ(CKeyMapDlg::FormatKeyValue(0), "0x00");
    EXPECT_EQ(CKeyMapDlg::FormatKeyValue(0xC1), "0xC1");
}

// Goes the whole way from file to map to file and back. The first file mixes good, empty and
// malformed values; the second has to hold what the map made of them.
TEST(ShortcutSettings, LoadSaveLoadGivesTheSameTables)
{
    App();
    qvtest::TempFolder dir;
    const QString path = dir.file("Korvath.ini");
    dir.write("Korvath.ini", "[SHORTCUTS]\nShortcutsDisable=NO\nUserButton=13\nMeasPnt=0x1B\nSideshot(Auto)=0x00\n"
                             "Sideshot=\nTempObs=0x1B0\nDistOffset=garbage\nInverse=0xC3\nEleBubble=0x70\n"
                             "Target12=0x\n");
    // ReadSettings works on the loaded items, so it has to come after loading and before they are
    // freed. A failed ASSERT leaves just this lambda; the test itself goes on with a map that was
    // not read.
    auto load = [&](CKeyMapDlg& map) {
        config_setIniFileName(path);
        ASSERT_EQ(config_openIniFile(), 1);
        ASSERT_EQ(config_loadAllGroups(), 1);
        map.ReadSettings();
        config_freeAll();
        config_closeFile();
    };
    CKeyMapDlg first;
    load(first);
    EXPECT_EQ(first.IsDisabled(), 0);
    EXPECT_EQ(first.GetUserButton(), 13);
    EXPECT_EQ(first.KeyOf(1), 0x1B);     // Escape
    EXPECT_EQ(first.KeyOf(2), 0);        // removed
    EXPECT_EQ(first.KeyOf(3), int('J')); // empty keeps the default
    EXPECT_EQ(first.KeyOf(4), int('K')); // too long keeps it
    EXPECT_EQ(first.KeyOf(5), int('E')); // malformed keeps it
    EXPECT_EQ(first.KeyOf(15), 0xC3);
    EXPECT_EQ(first.KeyOf(54), 0x70);
    // Target12 is command 41. Its "0x" has no digits, so the default stays, which is no key.
    EXPECT_EQ(first.KeyOf(41), 0);

    config_setIniFileName(path);
    // Puts the values into the config items; the file itself changes with the group write below,
    // so the items may not be freed in between.
    first.WriteSettings();
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtAllGroupsToIniFile(), 1);
    config_freeAll();
    config_closeFile();
    const QByteArray written = dir.read("Korvath.ini");
    EXPECT_TRUE(written.contains("MeasPnt=0x1B\n"));
    EXPECT_TRUE(written.contains("Sideshot(Auto)=0x00\n"));
    // The refused 0x1B0 is not carried over: the key that was kept, K, is written as 0x4B.
    EXPECT_TRUE(written.contains("TempObs=0x4B\n"));
    EXPECT_TRUE(written.contains("ShortcutsDisable=NO\n"));
    EXPECT_TRUE(written.contains("UserButton=13\n"));
    // One line for each real command. The empty slots are left out, and the switch and the user
    // button are not written in hexadecimal.
    EXPECT_EQ(written.count("=0x"), 52);

    CKeyMapDlg second;
    load(second);
    EXPECT_EQ(second.IsDisabled(), first.IsDisabled());
    EXPECT_EQ(second.GetUserButton(), first.GetUserButton());
    // Goes over the empty slots as well, so reading must not have put anything into them.
    for (int i = 0; i < CKeyMapDlg::SlotCount; ++i) {
        EXPECT_EQ(second.GetActiveShortcuts()[i].command, first.GetActiveShortcuts()[i].command) << i;
        EXPECT_EQ(second.GetActiveShortcuts()[i].keyCode, first.GetActiveShortcuts()[i].keyCode) << i;
    }
}

TEST(ShortcutSettings, AbsentOrUnreadableSwitchAndUserButtonKeepTheirValues)
{
    App();
    struct Case
    {
        const char* disable; // null: absent
        const char* user;
        int disabled;
        int userButton;
    };
    // YES and 1 switch the map off, NO and 0 switch it on, and other text changes nothing. For the
    // user button 0 counts as no value and keeps 24, while -3 is taken as it stands.
    const Case cases[] = {
        {nullptr, nullptr, 1, 24}, {"YES", "0", 1, 24}, {"NO", "7", 0, 7},
        {"maybe", "seven", 1, 24}, {"0", "", 0, 24},   {"1", "-3", 1, -3},
    };
    for (const Case& c : cases) {
        CKeyMapDlg map;
        // Absent has to mean absent: an item from the case before would be read as a value.
        config_freeAll();
        if (c.disable)
            config_setItemValue("SHORTCUTS", "ShortcutsDisable", c.disable);
        if (c.user)
            config_setItemValue("SHORTCUTS", "UserButton", c.user);
        map.ReadSettings();
        config_freeAll();
        EXPECT_EQ(map.IsDisabled(), c.disabled) << (c.disable ? c.disable : "absent");
        EXPECT_EQ(map.GetUserButton(), c.userButton) << (c.user ? c.user : "absent");
    }
}

TEST(ShortcutNames, KeysShowTheirNames)
{
    App();
    struct Case
    {
        int key;
        const char* name;
    };
    // Pairs stand at the edges of the ranges: 123 is F12 but 124 has no name and shows its code.
    // The app keys have two codes for one name, 193 and 203 for the first, yet 207 is not a second
    // code for the fifth. Letters have names in upper case alone.
    const Case cases[] = {
        {0, "(none)"},   {8, "Backspace"},  {9, "Tab"},      {13, "Enter"},    {16, "Shift"},      {17, "Ctrl"},
        {18, "Alt"},     {27, "Esc"},       {32, "Space"},   {33, "Page Up"},  {34, "Page Down"},  {35, "End"},
        {36, "Home"},    {37, "Left"},      {38, "Up"},      {39, "Right"},    {40, "Down"},       {45, "Insert"},
        {46, "Delete"},  {'0', "0"},        {'9', "9"},      {'A', "A"},       {'Z', "Z"},         {112, "F1"},
        {123, "F12"},    {124, "0x7C"},     {193, "App Key 1"}, {203, "App Key 1"}, {196, "App Key 4"},
        {206, "App Key 4"}, {197, "App Key 5"}, {207, "0xCF"}, {198, "0xC6"}, {0xBE, "0xBE"}, {'a', "0x61"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKeyMapDlg::GetKeyName(c.key), c.name) << c.key;
}

} // namespace
