// The instrument menu on scripted instruments: the entries each connected
// model is offered, the chosen entry's work and the neighbours it asks, the
// instrument information, a lost link, and how the menu looks.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "menus/MenuTestSupport.h"
#include "platform/io/SerialPort.h"
#include "support/FakeInstrument.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/dialogs/TextDlg.h"

using namespace menutest;

namespace {

// Drives the instrument menu of T2 against scripted instruments and checks what it offers and what
// a chosen entry sets off. The callbacks in t2Services append a short text to calls, so comparing
// that list checks both which neighbours were asked and in what order. A test connects the driver
// through the fixture's connect(), queues its answers and then calls RunInstrumentMenu. A chosen
// entry that opens a window needs a second queued answer for that window. The state left in the
// driver, such as the link, the guide light or the layout mode, is checked afterwards.
constexpr int kCom = 43;
constexpr std::uint32_t kRalvex = 0x10001;
constexpr std::uint32_t kFeatureRobot = 0x10040;

// The Ralvex robot's information answers.
QList<QByteArray> ralvexInfo(const QByteArray& cmd)
{
    if (cmd.startsWith("%R1Q,5004,"))
        return {"%R1P,0,5004:0,\"TS-16\"\r\n"};
    if (cmd.startsWith("%R1Q,5003,"))
        return {"%R1P,0,5003:0,40112\r\n"};
    // The feature number ends the command, so "5139:25" contains ":25" and is answered 0, while
    // "5139:23" matches neither text and is answered 1.
    if (cmd.startsWith("%R1Q,5139,5139:")) // features 23 and 35 only
        return {QByteArray("%R1P,0,5139:0,") + (cmd.contains(":25") || cmd.contains(":34") ? "0" : "1") + "\r\n"};
    // Other commands go to the shared robot script, so connecting works as with the plain robot.
    return ralvexRobotScript()(cmd);
}

// Fixture that records neighbour calls and holds what the queued answers read from the menu and
// the information window. The answers and callbacks write into its members, so a test can check
// them once the menu has returned.
class InstrumentMenu : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The file name is appended directly to the folder, hence the closing slash.
        host.helpFolder = helpDir.path() + u'/';
        QFile page(host.helpFolder + QStringLiteral("Instrument_Settings.htm"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        CGPSSerial::SetSettleMilliseconds(0);
        App().instrumentType = 2;
        t2Services() = T2ProgramServices();
        T2ProgramServices& s = t2Services();
        // The comma expression records the call first and then returns IDOK, so the page counts as
        // confirmed.
        s.runConfigurationPage = [this](int item, CWnd*) { return note("page " + std::to_string(item)), IDOK; };
        s.saveSettings = [this] { note("saveSettings"); };
        s.runLevelDialog = [this](CWnd*) { return note("level"), IDOK; };
        s.runInstrumentDialog = [this](int item, CWnd*) {
            note("dialog " + std::to_string(item));
            if (onDialog)
                onDialog(item);
            return IDOK;
        };
        s.makeSettingsPage = [this]() -> std::unique_ptr<CDialog> {
            // The null result means that no page is shown; the menu must still finish its held
            // work, as the "released" after it in the test table shows.
            note("makeSettingsPage");
            return nullptr;
        };
        s.runInstrumentChoice = [this](CWnd*) { note("choice"); };
        s.refreshInstrumentBar = [this] { note("refreshBar"); };
        s.drawStationSetup = [this] { note("drawSetup"); };
        s.setInstrumentType = [this](int type) { note("type " + std::to_string(type)); };
        // The work runs between the two notes, so calls made during it stand between "held" and
        // "released". Without the call to work() the entry would do nothing.
        s.withMapRedrawsHeld = [this](const std::function<void()>& work) {
            note("held");
            work();
            note("released");
        };
        // The flags are read when the menu asks, so a test can set onboard at any time before the
        // run.
        s.onboardFlag = [this] { return onboard[0]; };
        s.secondOnboardFlag = [this] { return onboard[1]; };
    }
    void TearDown() override
    {
        t2Services() = T2ProgramServices();
        // The port number is shared by the tests, so its path to this test's instrument is
        // removed.
        IoSerialPort::SetDevicePath(kCom, QString());
        MenuTest::TearDown();
    }
    int note(const std::string& what)
    {
        calls.push_back(what);
        return 0;
    }
    // The driver connected to the scripted instrument, its status thread still.
    void connect(T2& t, FakeInstrument& inst, std::uint32_t code, FakeInstrument::Script script)
    {
        // The order matters: the script is in place before the instrument starts, the path is
        // checked once it has started, and the port must lead to that path before Connect opens
        // it.
        inst.SetScript(std::move(script));
        inst.Start();
        ASSERT_FALSE(inst.Path().isEmpty());
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        ASSERT_EQ(t.SelectModel(code, 1), 1);
        // The profile's first port is sent to the scripted instrument and the second is set to 0.
        t.GetTsProfile()->GetPort(0)->Port = kCom;
        t.GetTsProfile()->GetPort(1)->Port = 0;
        // The wait ignores its timeout and ends only when the stop event is set. The status thread
        // thus sends no polls of its own that would mix with the commands a test causes, yet it
        // can still be stopped.
        t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
        // Pauses return at once, which keeps the tests quick.
        t.SetPauseFunction([](int) {});
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        calls.clear(); // the connect's own level check
    }
    // Records the entries of the next menu run and closes it.
    void QueueReadEntries(std::vector<int>* ids, std::vector<int>* bitmaps = nullptr, QStringList* labels = nullptr)
    {
        // The pointers are copied into the answer, which runs later; what they point to must live
        // until the menu has run. bitmaps and labels may be null and are then left out.
        QueueMenuAnswer([=, this](CMenu1Dlg& m) {
            for (int i = 0; i < m.GetItemCount(); ++i) {
                ids->push_back(m.GetItemId(i));
                if (bitmaps)
                    bitmaps->push_back(m.GetItemBitmap(i));
                if (labels)
                    labels->append(m.GetItemLabel(i));
            }
            title = m.GetTitle();
            help = m.GetHelpPage();
            twoColumns = m.GetTwoColumnOrder();
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
    }
    // Answers the information window with its title and text.
    void QueueReadText()
    {
        ModalScript::QueueAnswer([this](CDialog* dlg, const QString&) {
            // If another kind of dialog appears, the cast gives null: the test fails, but the
            // dialog is still closed and the run can end.
            auto* shown = dynamic_cast<CTextDlg*>(dlg);
            EXPECT_NE(shown, nullptr);
            if (shown) {
                infoTitle = shown->GetTitle();
                infoText = shown->GetText();
            }
            return IDCANCEL;
        });
    }

    QTemporaryDir helpDir;
    std::vector<std::string> calls;
    std::function<void(int)> onDialog;
    int onboard[2] = {0, 0};
    QString title, help, infoTitle, infoText;
    // -1 means that no menu has been read yet, so a check for 1 cannot pass by accident.
    int twoColumns = -1;
};

} // namespace

// The value column is set by the rightmost first colon. With "Model:" at 5 and "Serial number:" at
// 13, the model gets 13 - 5 = 8 spaces. Empty texts add no line, a later colon does not move the
// column, and a text without a colon is neither padded nor counted.
TEST(InstrumentInformation, ValuesStartInOneColumnAfterTheFirstColons)
{
    const struct
    {
        const char* name;
        QStringList texts;
        QString shown;
    } cases[] = {
        // Colons at 5 and 13: both values start at 14.
        {"two colons", {"Model:TS-16", "Serial number:40112"}, "Model:        TS-16\r\nSerial number:40112"},
        {"empty texts skipped", {"", "Model:A", "", "Battery:80", ""}, "Model:  A\r\nBattery:80"},
        {"a later colon is not the first", {"Ver:1:2", "Firmware:3"}, "Ver:     1:2\r\nFirmware:3"},
        {"a text without a colon stays", {"plain text", "Model:A"}, "plain text\r\nModel:A"},
        {"nothing", {"", "", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T2::JoinInformationTexts(c.texts), c.shown) << c.name;
}

TEST_F(InstrumentMenu, EntriesFollowTheConnectedModel)
{
    // Only the serial number gets a real answer, which is enough for this model to connect.
    const auto path = [](const QByteArray& cmd) -> QList<QByteArray> {
        return {cmd == "get/SN\r\n" ? QByteArray("40112\r\n") : QByteArray("?\r\n")};
    };
    const struct
    {
        const char* name;
        int type;
        std::uint32_t code;
        FakeInstrument::Script script;
        std::vector<int> ids;
    } cases[] = {
        // Lock and tracking but no lights: no switches for them.
        {"Ralvex robot", 2, kRalvex, ralvexRobotScript(),
         {T2::MenuAtrOn, T2::MenuMapFollowOn, T2::MenuLevel, T2::MenuBasicMeasure, T2::MenuSetAngle,
          T2::MenuInformation, T2::MenuEdm, T2::MenuSearch, T2::MenuAutoLayout, T2::MenuDisconnect}},
        // Guide light and laser pointer, no automatic locator.
        {"ETX robot", 2, 0x20001, etxRoboticScript(),
         {T2::MenuGuideLightOn, T2::MenuLaserOn, T2::MenuAtrOn, T2::MenuMapFollowOn, T2::MenuLevel,
          T2::MenuBasicMeasure, T2::MenuSetAngle, T2::MenuInformation, T2::MenuEdm, T2::MenuSearch,
          T2::MenuDisconnect}},
        // A laser pointer on an instrument that cannot turn.
        {"path-command", 2, 0x10000004, path,
         {T2::MenuLaserOn, T2::MenuLevel, T2::MenuBasicMeasure, T2::MenuInformation, T2::MenuEdm,
          T2::MenuDisconnect}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App().instrumentType = c.type;
        // Both command ends are accepted, a line feed and byte 3, so one kind of fake serves the
        // three models.
        FakeInstrument inst("\n\x03");
        // The driver is declared after the instrument and is therefore destroyed first.
        T2 t;
        connect(t, inst, c.code, c.script);
        std::vector<int> ids;
        QueueReadEntries(&ids);
        t.RunInstrumentMenu(nullptr);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(title, CLoadStr(25677));
        EXPECT_EQ(help, host.helpFolder + QStringLiteral("Instrument_Settings.htm"));
        EXPECT_EQ(twoColumns, 1);
        // Showing the entries and closing the menu must not ask a neighbour for anything.
        EXPECT_EQ(calls, std::vector<std::string>{});
        t.Disconnect();
    }
}

TEST_F(InstrumentMenu, TheInformationOfTheRobotWithItsFeatures)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, kFeatureRobot, ralvexInfo);
    // The first answer picks the entry, the second closes the information window that the entry
    // opens.
    QueueChooseId(T2::MenuInformation);
    QueueReadText();
    t.RunInstrumentMenu(nullptr);
    EXPECT_EQ(infoTitle, CLoadStr(25691));
    // Feature 23 answered yes: all three are on.
    const QStringList lines = infoText.split(QStringLiteral("\r\n"));
    // The checks below index the first line and the last three, so a short text has to stop the
    // test here.
    ASSERT_GE(lines.size(), 5) << infoText.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Model:"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("TS-16")));
    // Every value starts in the column after the rightmost first colon.
    int column = 0;
    for (const QString& line : lines)
        column = std::max(column, int(line.indexOf(u':')));
    for (const QString& line : lines) {
        const int colon = int(line.indexOf(u':'));
        // The stretch between a line's own colon and the value column must be blank. With the
        // colon at 5 and the column at 13 that is the 8 characters from 6 to 13.
        if (colon >= 0)
            EXPECT_TRUE(line.mid(colon + 1, column - colon).trimmed().isEmpty()) << line.toStdString();
    }
    // Feature 23 answered yes: all three are on.
    for (int i = 1; i <= 3; ++i) {
        // The features are the last three lines: with 5 lines, i = 1 to 3 gives the indexes 2 to
        // 4.
        const QString& line = lines[lines.size() - 4 + i];
        EXPECT_TRUE(line.startsWith(QStringLiteral("Feature %1:").arg(i))) << line.toStdString();
        // The text after the column still has its own leading space.
        EXPECT_EQ(line.mid(column + 1), QStringLiteral(" On"));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"held", "released"}));
    // Four feature commands give three lines. 25 and 34 are answered 0 here, yet the lines say On
    // because 23 alone is enough.
    const QList<QByteArray> sent = inst.Commands();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const QByteArray& c) { return c.startsWith("%R1Q,5139,"); }),
              4);
    t.Disconnect();
}

TEST_F(InstrumentMenu, AFailedInformationReadShowsTheFailureText)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, kRalvex, ralvexRobotScript());
    // The instrument stops answering its information requests.
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        // The prefix takes in 5003 and 5004. An empty list means no answer, so the driver has to
        // run into its timeout.
        if (cmd.startsWith("%R1Q,500") || cmd.startsWith("%R1Q,110,"))
            return {};
        return ralvexRobotScript()(cmd);
    });
    // A short timeout keeps the wait for the silent instrument brief.
    t.ModelRecord().InfoTimeout = 1;
    QueueChooseId(T2::MenuInformation);
    QueueReadText();
    t.RunInstrumentMenu(nullptr);
    EXPECT_EQ(infoText, CLoadStr(15638));
    // If the text resource were missing, both sides above could be empty and equal, so this check
    // is needed as well.
    EXPECT_FALSE(infoText.isEmpty());
    t.Disconnect();
}

TEST_F(InstrumentMenu, TheJoystickLeavesTheGuideLightOff)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    T2 t;
    connect(t, inst, 0x20001, etxRoboticScript());
    t.ModelRecord().SettingsFlag = 1; // as the motorised rows have it
    t.SetGuideLightOn(1);
    // -1 tells a dialog that never opened from a light that was off.
    int lightDuringDialog = -1;
    onDialog = [&](int) { lightDuringDialog = t.GetGuideLightOn(); };
    std::vector<int> ids;
    // Two runs: the first only reads the entries, the second chooses the joystick.
    QueueReadEntries(&ids);
    QueueChooseId(T2::MenuJoystick);
    t.RunInstrumentMenu(nullptr);
    t.RunInstrumentMenu(nullptr);
    EXPECT_EQ(ids.front(), T2::MenuGuideLightOff) << "the light was on";
    // The light still burns while the dialog is open and is off once the menu has returned.
    EXPECT_EQ(lightDuringDialog, 1);
    EXPECT_EQ(t.GetGuideLightOn(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"held", "dialog 10", "released"}));
    t.Disconnect();
}

TEST_F(InstrumentMenu, EachEntryAsksItsNeighboursOnce)
{
    using Calls = std::vector<std::string>;
    // Most rows work while map redraws are held. Following the map, automatic layout and
    // disconnecting do not. The EDM and search pages are followed by saveSettings, still inside
    // the hold.
    const struct
    {
        int id;
        Calls calls;
        int connectedAfter;
    } cases[] = {
        {T2::MenuSetAngle, {"held", "dialog 0", "released"}, 1},
        {T2::MenuLevel, {"held", "level", "released"}, 1},
        {T2::MenuEdm, {"held", "page 1", "saveSettings", "released"}, 1},
        {T2::MenuSearch, {"held", "page 3", "saveSettings", "released"}, 1},
        {T2::MenuSettings, {"held", "makeSettingsPage", "released"}, 1},
        {T2::MenuMapFollowOn, {}, 1},
        {T2::MenuAutoLayout, {"refreshBar"}, 1},
        {T2::MenuDisconnect, {"refreshBar", "drawSetup"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FakeInstrument inst("\n");
        T2 t;
        connect(t, inst, kRalvex, ralvexRobotScript());
        t.ModelRecord().ReadSettingsAtConnect = 1;
        QueueChooseId(c.id);
        t.RunInstrumentMenu(nullptr);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(t.IsConnected(), c.connectedAfter);
        // This entry asks no neighbour, so its effect can be seen only in the driver.
        if (c.id == T2::MenuMapFollowOn)
            EXPECT_EQ(t.GetTrackMapOn(), 1);
        calls.clear();
        // After the disconnect entry this is a second call, on a driver that has no link any more.
        t.Disconnect();
    }
}

TEST_F(InstrumentMenu, OnboardFlagsSwitchToGnssInsteadOfDisconnecting)
{
    onboard[0] = onboard[1] = 1;
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, kRalvex, ralvexRobotScript());
    std::vector<int> ids;
    // The first run reads the list, where the switch takes the last place and no disconnect entry
    // is left; the second chooses it.
    QueueReadEntries(&ids);
    t.RunInstrumentMenu(nullptr);
    EXPECT_EQ(ids.back(), T2::MenuSwitchToGnss);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int(T2::MenuDisconnect)), 0);
    QueueChooseId(T2::MenuSwitchToGnss);
    t.RunInstrumentMenu(nullptr);
    // The type is changed before the instrument choice opens, and the link is down afterwards.
    EXPECT_EQ(calls, (std::vector<std::string>{"type 4", "choice"}));
    EXPECT_EQ(t.IsConnected(), 0);
}

// On the instrument's own controller there is no laser layout: the item
// only redraws the bar, however often it is chosen.
TEST_F(InstrumentMenu, OnboardAutoLocationOnlyRedrawsTheBar)
{
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        onboard[0] = flag;
        FakeInstrument inst("\n");
        T2 t;
        connect(t, inst, kRalvex, ralvexRobotScript());
        // The mode is compared with its earlier value, so the test does not depend on how it
        // starts. From 0, the entry gives 1 with the flag at 0 and leaves 0 with the flag at 1.
        const int before = t.IsLaserLayoutMode();
        QueueChooseId(T2::MenuAutoLayout);
        t.RunInstrumentMenu(nullptr);
        EXPECT_EQ(calls, std::vector<std::string>{"refreshBar"});
        EXPECT_EQ(t.IsLaserLayoutMode(), flag == 1 ? before : 1 - before);
        calls.clear();
        t.Disconnect();
    }
}

TEST_F(InstrumentMenu, WithoutALinkTheInstrumentChoiceOpensInstead)
{
    T2 t;
    // A model is selected but Connect is not called, so the driver has no link.
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    t.RunInstrumentMenu(nullptr); // no menu answer queued: none may show
    EXPECT_EQ(calls, (std::vector<std::string>{"choice"}));
}

TEST_F(InstrumentMenu, ALinkLostWhileTheMenuIsOpenSendsNothing)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    T2 t;
    connect(t, inst, 0x20001, etxRoboticScript());
    QueueMenuAnswer([&](CMenu1Dlg& m) {
        inst.Unplug();
        // The entry is pressed only after the driver has noticed the loss; pressing earlier would
        // test a link that still counts as connected.
        EXPECT_TRUE(qvtest::WaitUntil([&] { return t.IsConnected() == 0; }));
        return PressItem(m, T2::MenuGuideLightOn);
    });
    t.RunInstrumentMenu(nullptr);
    // The chosen light entry is dropped, and the instrument choice opens in its place.
    EXPECT_EQ(t.GetGuideLightOn(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"choice"}));
}

TEST_F(InstrumentMenu, ScreenshotAt640x480)
{
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    FakeInstrument inst(QByteArray("\x03", 1));
    T2 t;
    connect(t, inst, 0x20001, etxRoboticScript());
    // Set before the run, because the menu builds its entries when it opens.
    t.ModelRecord().SettingsFlag = 1;
    QueueMenuAnswer([&](CMenu1Dlg& m) -> int {
        m.ShowWindow(SW_SHOW);
        m.GetWidget()->grab();
        const QImage img = m.GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + QStringLiteral("/ts_instrument_menu_640x480.png"));
        EXPECT_EQ(img.size(), QSize(640, 480));
        CMenu2Dlg* surface = m.GetSurface();
        EXPECT_EQ(surface->GetButtonCount(), m.GetItemCount());
        const QRect area = surface->GetWidget()->rect();
        for (int n = 0; n < surface->GetButtonCount(); ++n) {
            if (QToolButton* b = SurfaceToolButton(m, n)) {
                // Twelve entries scroll in rows; none is cut at the sides.
                EXPECT_GE(b->geometry().left(), area.left()) << n;
                // The bottom edge is left unchecked, since rows further down may lie outside the
                // visible area.
                EXPECT_LE(b->geometry().right(), area.right()) << n;
                ExpectButtonReadable(*b);
            }
        }
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
    t.RunInstrumentMenu(nullptr);
    t.Disconnect();
}
