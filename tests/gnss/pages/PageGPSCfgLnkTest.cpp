// The correction-link page on a made-up model row: what it offers, shows and
// stores for each profile mode and link type, and starting, stopping and the
// NTRIP menu against a receiver scripted on a pseudo-terminal.
#include <QImage>
#include <gtest/gtest.h>

#include "PageShots.h"
#include "TreeRows.h"
#include "gnss/config/pages/PageGPSCfgLnk.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structRTCMTransformationG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "link/CGPSSerial.h"
#include "menus/Menu1Dlg.h"
#include "menus/Menu2Dlg.h"
#include "menus/MenuLayout.h"
#include "platform/io/SerialPort.h"
#include "support/FakeCaster.h"
#include "support/LinkDriver.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/settings/SettingsXML.h"

using namespace dlgtest;
using P = CPageGPSCfgLnk;

namespace {

// A port number that stands for the scripted receiver: ConnectReceiver maps it to the
// pseudo-terminal and TearDown removes the mapping.
constexpr int kPort = 47;
constexpr std::uint32_t kModel = 0x00400001; // served by the class below
// The name under which the fixture registers its test driver class.
const QString kClass = QStringLiteral("G2NMEA");
// Radios and modems share the link type list with the plain types. Their entries are a base plus
// the model's bit, so M + 2 is modem model 2 and R + 0x10 is radio model 0x10, while 1024 is a
// link type as it stands.
constexpr int R = P::RadioEntry, M = P::ModemEntry;
// What a scripted run answers once the page has closed itself: a scripted
// OK would press the button once more.
constexpr int kEnded = 99;

// Fills one catalogue row so that each rule of the page has something to act on. Most fields are
// sets of bits, and for the ports bit n + 1 stands for port n, so 2 | 4 offers ports 0 and 1. The
// fields not set here stay as in the base row.
G2ReceiverModel LinkRow(const G2ReceiverModel& base)
{
    G2ReceiverModel r = base;
    // 512 is left out on purpose; a test uses it as a type the model does not offer.
    r.LinkTypes = 1 | 2 | 4 | 8 | 16 | 32 | 128 | 256 | 1024 | 4096;
    r.ModemModels = 2 | 8;
    r.RadioModels = 0x2 | 0x4 | 0x10 | 0x2000;
    // Of the four radios just model 0x2 is built in. That is why it may use port 1 as well, while
    // radio 0x10 is offered port 0 alone.
    r.BuiltInRadioModels = 0x2;
    r.ModemModes = 0;
    r.InternetModes = 0;
    r.RadioPorts = 2 | 4;       // ports 0 and 1
    r.BuiltInLinkPorts = 4;     // port 1 carries the built-in radio
    r.ModemPorts = 8;           // port 2
    r.InternetPorts = 16;       // port 3
    r.SerialLinkPorts = 2;
    r.PortNames[0] = QStringLiteral("A");
    r.PortNames[1] = QStringLiteral("B");
    // Three rates, of which 9600 is the first; it replaces a stored rate that isn't offered.
    r.BaudRates = 0x800 | 0x4000 | 0x20000;
    r.ParitySettable = r.DataBitsSettable = r.StopBitsSettable = 1;
    r.FlowControl = 1;
    r.CorrectionFormats = 1 | 2 | 4 | 8;
    r.Rtcm2Messages = 1 | 2 | 4;
    r.ReceiverLoggingKind = 8;
    // Limits the log name typed on the page, as the logging test shows with 30 characters.
    r.MaxFileNameLength = 20;
    r.BaseIdFilter = 1;
    r.NetworkModes = 1 | 2 | 4 | 8;
    r.ReferenceId = 1;
    return r;
}

using pagetest::Entries;
using pagetest::Selected;

// Chooses the entry as the user would; the page hears of it.
void Choose(P& page, P::Item item, int value)
{
    COptionTreeItemComboBox* c = page.Combo(item);
    // An ASSERT leaves just this helper and the calling test goes on, so a later check there may
    // fail as a consequence.
    ASSERT_NE(c, nullptr);
    c->SelectByData(value, TRUE);
    // Makes sure the value was really offered before the page is notified; otherwise the page
    // would react to a selection the test did not mean.
    ASSERT_EQ(Selected(c), value);
    page.Tree().SendNotify(OTN_ITEMCHANGED, page.GetItem(item));
}

// Sets the check box and then sends the notification a tap would send, since it is the page's
// handler that updates the profile and the rows.
void Toggle(P& page, P::Item item, bool on)
{
    page.Check(item)->SetCheck(on ? TRUE : FALSE);
    page.Tree().SendNotify(OTN_ITEMCHANGED, page.GetItem(item));
}

// Answers the next menu with the item of the id; its labels are kept.
void QueueMenuChoice(int id, QStringList* labels)
{
    // Runs when the menu opens, which is after this helper has returned, so the string list behind
    // the pointer has to live until then.
    ModalScript::QueueAnswer([id, labels](CDialog* dlg, const QString&) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
        if (!menu) {
            ADD_FAILURE() << "a menu was expected";
            return IDCANCEL;
        }
        for (int i = 0; i < menu->GetItemCount(); ++i)
            *labels << menu->GetItemLabel(i);
        // The buttons are looked up on the menu's surface, so the layout has to be complete before
        // they are searched.
        menu->EnsureLaidOut();
        CMenu2Dlg* s = menu->GetSurface();
        // A button's place need not be its item's index, so each button is mapped to its item and
        // that item's id is compared.
        for (int n = 0; s && n < s->GetButtonCount(); ++n)
            if (menu->GetItemId(s->MapButtonToItem(n)) == id) {
                // Presses the button by its command, which counts from the first button's id, so
                // the menu handles the choice itself.
                menu->SendMessage(WM_COMMAND, MenuGrid::FirstButtonId + UINT(n), 0);
                return CMenu1Dlg::ResultChosen;
            }
        ADD_FAILURE() << "no item with id " << id;
        return IDCANCEL;
    });
}

class PageGPSCfgLnkTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A copy of the driver services, taken before a test can change them and put back in
        // TearDown.
        saved = driverServices();
        // Sends whatever the settings write to a temporary folder.
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        App().settingsXml = &settings;
        // The instrument type and the profile's mode are kept the same here and in the tests that
        // switch to 16.
        App().instrumentType = 4;
        CGPSConfig& c = g2.GetConfig();
        for (const G2ReceiverModel& r : c.GetCatalogue())
            if (r.ModelId == kModel)
                c.ReplaceCatalogueRow(LinkRow(r));
        structProfileG2& p = profile();
        p.Model = kModel;
        p.Mode = 4;
        p.Port.Port = kPort;
        // The scripted receiver listens at the same rate; with another one here the connection
        // would not come about.
        p.Port.Baud = 9600;
        p.Correction.Message = 2;
        c.SelectModel(kModel, 0);
        LinkDriver::s_handshake = 1;
    }
    void TearDown() override
    {
        // The receiver is disconnected first, while its device path and the driver services are
        // still in place.
        g2.Disconnect(1, 0);
        IoSerialPort::SetDevicePath(kPort, QString());
        driverServices() = saved;
        qunsetenv("QV_PROGRAM_FOLDER");
        DialogTest::TearDown();
    }
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }
    // Runs the page; act gets it filled and says how the run ends.
    void Run(const std::function<int(P&)>& act)
    {
        P page(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return act(page); });
        page.DoModal();
    }
    // A receiver on the pty that answers the link commands, connected.
    LinkDriver* ConnectReceiver()
    {
        // Drops the waiting time for the line to settle, which a pseudo-terminal doesn't need.
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        // The answers are entered before the receiver starts. START 1 is what a rover sends and
        // START 2 what a reference sends.
        for (const char* c : {"HELLO", "LINK START 1", "LINK START 2", "LINK STOP"})
            rx.script(c, {"OK"});
        rx.listenAt(9600);
        rx.start();
        savedPosition = positionServices();
        // Keeps messages about the position from opening dialogs that no test has queued an answer
        // for.
        positionServices().showMessage = [](const QString&, const QString&) {};
        // Null tells the caller that the connection failed, as does the cast below when the driver
        // is of another class; the callers assert on it before going on.
        if (g2.Connect(nullptr) != 1)
            return nullptr;
        return dynamic_cast<LinkDriver*>(g2.GetDriver());
    }

    G2DriverServices saved;
    PositionServices savedPosition = positionServices();
    qvtest::TempFolder dir;
    CSettingsXML settings;
    LinkDriverClass driverClass{kClass};
    ScriptedReceiver rx;
    // Declared last and so destroyed first, while the receiver and the driver class it works with
    // still exist.
    G2 g2;
};

TEST_F(PageGPSCfgLnkTest, OffersShowsAndSelectsByModeAndLinkType)
{
    using I = P::Item;
    // The first fields go into the profile before the page opens; from offered on, they are what
    // the page must show.
    struct Case
    {
        const char* what;
        int mode;
        int linkType;
        int radioModel;
        int forwardPort;
        int message;
        QList<int> offered;
        int selected;
        QList<int> ports;
        QList<I> shown, hidden;
        int firstId, idCount;
    };
    // The order counts, because the lists are compared entry by entry: modems, then radios, then
    // the other types. The first entry is also the one taken when the stored type is not offered.
    const QList<int> roverTypes = {M + 2, M + 8, R + 2, R + 4, R + 0x10, R + 0x2000, 1024, 16, 32, 128, 4096,
                                   1, 256, 2};
    // A reference is offered the radios and the device on a port, but no modem, internet or
    // forwarding.
    const QList<int> referenceTypes = {R + 2, R + 4, R + 0x10, R + 0x2000, 2};
    // The last two numbers describe the list of reference ids. A rover has -1 in front of the ids:
    // format 2 gives -1 to 4095, 4097 entries, and format 4 gives -1 to 31, 33 entries. A
    // reference starts at 0, with 1024 entries for format 1 and 32 for format 4.
    const Case cases[] = {
        {"rover, type not offered: first entry", 4, 512, 1, 1, 2, roverTypes, M + 2, {2},
         {I::ItLinkType, I::ItLinkPort, I::ItLinkDevice, I::ItFormat, I::ItRefId, I::ItBaud},
         {I::ItForward, I::ItTrans, I::ItRtcm2}, -1, 4097},
        {"rover, no link", 4, 1, 1, 1, 2, roverTypes, 1, {},
         {I::ItLinkType, I::ItLog},
         {I::ItLinkPort, I::ItLinkDevice, I::ItSerial, I::ItForward, I::ItMessage, I::ItTrans}, -1, 4097},
        {"rover, radio without built-in device", 4, 4, 0x10, 1, 4, roverTypes, R + 0x10, {0},
         {I::ItLinkDevice, I::ItLinkPort, I::ItParity, I::ItFormat},
         {I::ItForward, I::ItTrans}, -1, 33},
        {"rover, built-in radio", 4, 4, 0x2, 1, 2, roverTypes, R + 2, {0, 1},
         {I::ItLinkDevice, I::ItLinkPort}, {I::ItForward, I::ItTrans}, -1, 4097},
        {"rover, forwarding by Bluetooth", 4, 256, 1, -1, 2, roverTypes, 256, {},
         {I::ItForward, I::ItForwardPort, I::ItBtSearch, I::ItBtDevice, I::ItFormat},
         {I::ItForwardBaud, I::ItLinkPort, I::ItBaud, I::ItLinkDevice, I::ItTrans}, -1, 4097},
        {"rover, forwarding by COM port", 4, 256, 1, 3, 2, roverTypes, 256, {},
         {I::ItForwardPort, I::ItForwardBaud}, {I::ItBtSearch, I::ItBtDevice}, -1, 4097},
        {"rover, internet without data port", 4, 1024, 1, 1, 2, roverTypes, 1024, {3},
         {I::ItLinkDevice, I::ItTrans, I::ItTransUse}, {I::ItLinkPort, I::ItSerial, I::ItForward}, -1, 4097},
        {"reference, modem not offered", 16, 8, 1, 1, 1, referenceTypes, R + 2, {0, 1},
         {I::ItRtcm2, I::ItRefId}, {I::ItTrans, I::ItForward}, 0, 1024},
        {"reference, device on a receiver port", 16, 2, 1, 1, 4, referenceTypes, 2, {0},
         {I::ItLinkPort, I::ItFormat, I::ItRefId}, {I::ItLinkDevice, I::ItRtcm2, I::ItTrans}, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().instrumentType = c.mode;
        structProfileG2& p = profile();
        p.Mode = c.mode;
        p.Correction.Mode = c.linkType;
        p.Radio.Model = c.radioModel;
        p.SerialRTK.Port = c.forwardPort;
        p.Correction.Message = c.message;
        // Port 0 is offered in some cases and not in others. Where it isn't, the first offered
        // port must replace it, and -1 if there is none.
        p.Correction.Port.Port = 0;
        // Without a data port an internet link has no port row; the transformation test sets one
        // and sees the row.
        p.Internet.DataPort = 0;
        // The id 5 lies in each of the id ranges, so it has to survive the fill in every case.
        p.Reference.ID = 5;
        // Switched on beforehand, so that the check at the end can see which cases clear it.
        p.RTCMTransformation.Enable = 1;
        Run([&](P& page) {
            EXPECT_EQ(page.IsFilled(), 1);
            EXPECT_EQ(Entries(page.Combo(I::ItLinkType)), c.offered);
            EXPECT_EQ(Selected(page.Combo(I::ItLinkType)), c.selected);
            EXPECT_EQ(Entries(page.Combo(I::ItLinkPort)), c.ports);
            for (I i : c.shown)
                EXPECT_TRUE(page.IsItemShown(i)) << "item " << i;
            for (I i : c.hidden)
                EXPECT_FALSE(page.IsItemShown(i)) << "item " << i;
            const QList<int> ids = Entries(page.Combo(I::ItRefId));
            EXPECT_EQ(ids.value(0), c.firstId);
            EXPECT_EQ(ids.size(), c.idCount);
            EXPECT_EQ(Selected(page.Combo(I::ItRefId)), 5);
            return IDCANCEL;
        });
        // The first offered value went into the profile, through the commit.
        const int type = c.selected >= M ? 8 : c.selected >= R ? 4 : c.selected;
        // An entry from M up is type 8 and one from R up is type 4. M + 2 therefore has to store
        // type 8 and modem model 2, and R + 0x10 type 4 and radio model 0x10. The page was
        // cancelled, so these values were stored while it was being filled.
        EXPECT_EQ(p.Correction.Mode, type);
        if (type == 8)
            EXPECT_EQ(p.Mobile.Model, c.selected - M);
        if (type == 4)
            EXPECT_EQ(p.Radio.Model, c.selected - R);
        EXPECT_EQ(p.Correction.Port.Port, c.ports.isEmpty() ? -1 : c.ports.first());
        // Only a reference, or a modem the receiver does not run itself, clears the switch.
        EXPECT_EQ(p.RTCMTransformation.Enable, c.mode == 16 || type == 8 ? 0 : 1);
    }
}

// Changing the format changes how many ids there are. An id that no longer fits falls back to -1
// on a rover and to 0 on a reference.
TEST_F(PageGPSCfgLnkTest, FormatChangeShrinksTheIdListAndFallsBackByMode)
{
    for (int mode : {4, 16}) {
        SCOPED_TRACE(mode);
        App().instrumentType = mode;
        structProfileG2& p = profile();
        p.Mode = mode;
        p.Correction.Mode = 2;
        // With format 2 the id 100 below is valid, so it is the later change of format that pushes
        // it out.
        p.Correction.Message = 2;
        p.Correction.Port.Baud = 1234; // not offered: the first rate
        p.Correction.MsgRTCM = 2;
        p.Reference.ID = 100;
        Run([&](P& page) {
            EXPECT_EQ(p.Correction.Port.Baud, 9600);
            // Format 4 allows ids 0 to 31, so 100 is no longer possible; the rover's extra -1
            // makes 33 entries against the reference's 32.
            Choose(page, P::ItFormat, 4);
            const QList<int> ids = Entries(page.Combo(P::ItRefId));
            EXPECT_EQ(ids.size(), mode == 4 ? 33 : 32);
            EXPECT_EQ(ids.last(), 31);
            EXPECT_EQ(p.Reference.ID, mode == 4 ? -1 : 0);
            // RTCM 2 takes the RTK kind, and a reference shows its list.
            Choose(page, P::ItFormat, 1);
            // Starts at 2 and is set to 1 by the change of format alone.
            EXPECT_EQ(p.Correction.MsgRTCM, 1);
            EXPECT_EQ(page.IsItemShown(P::ItRtcm2), mode == 16);
            EXPECT_EQ(Entries(page.Combo(P::ItRefId)).last(), 1023);
            return IDCANCEL;
        });
    }
}

TEST_F(PageGPSCfgLnkTest, TransformationAndLoggingSwitchesClearWhatHangsOnThem)
{
    structProfileG2& p = profile();
    p.Correction.Mode = 1024;
    // Port 3 is the one the row offers for internet.
    p.Internet.DataPort = 3;
    p.RTCMTransformation = {1, 1, 1, 1};
    p.RawLogging.Active = 0;
    Run([&](P& page) {
        for (P::Item i : {P::ItTransGeoid, P::ItTransTrans, P::ItTransProj})
            EXPECT_TRUE(page.IsItemShown(i));
        EXPECT_TRUE(page.IsItemShown(P::ItLinkPort)); // a data port: the serial items too
        Toggle(page, P::ItTransTrans, false);
        // The projection depends on the transformation, so switching the latter off clears and
        // hides it, while the geoid is independent and stays on.
        EXPECT_EQ(p.RTCMTransformation.UseProjection, 0);
        EXPECT_FALSE(page.IsItemShown(P::ItTransProj));
        EXPECT_EQ(p.RTCMTransformation.UseGeoid, 1);
        Toggle(page, P::ItTransUse, false);
        // The main switch clears the whole structure, so no hidden row leaves a value behind in
        // the profile.
        EXPECT_EQ(p.RTCMTransformation, (structRTCMTransformationG2{0, 0, 0, 0}));
        EXPECT_FALSE(page.IsItemShown(P::ItTransGeoid));

        EXPECT_FALSE(page.IsItemShown(P::ItLogName));
        Toggle(page, P::ItLogOn, true);
        EXPECT_TRUE(page.IsItemShown(P::ItLogName));
        // The edit takes the model's 20 characters; the field never more than 79.
        COptionTreeItemEdit* edit = page.LogNameEdit();
        // 30 characters are cut to the 20 that LinkRow allows.
        edit->SetEditText(QString(30, u'L'));
        page.Tree().SendNotify(OTN_ITEMCHANGED, edit);
        EXPECT_EQ(QByteArray(p.RawLogging.Filename), QByteArray(20, 'L'));
        return IDCANCEL;
    });
}

// OK is also the start button here, so with a link to start and no receiver it must show a message
// and leave the page open.
TEST_F(PageGPSCfgLnkTest, WithoutAReceiverNothingStartsAndNoDriverIsTouched)
{
    structProfileG2& p = profile();
    p.Correction.Mode = 2;
    QString told;
    Run([&](P& page) {
        // The button offers a start because no link is running; the missing receiver is noticed
        // when it is pressed.
        EXPECT_EQ(page.CanStart(), 1);
        // Queued before OnOK, since the message opens and is answered inside that call.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            told = text;
            return IDOK;
        });
        page.OnOK();
        // 0 means that the page has not been closed.
        EXPECT_EQ(page.ClosedWith(), 0);
        // Link type 1 needs nothing started: OK closes.
        Choose(page, P::ItLinkType, 1);
        page.OnOK();
        EXPECT_EQ(page.ClosedWith(), IDOK);
        return kEnded;
    });
    EXPECT_TRUE(told.contains(CLoadStr(P::TextNoReceiver))) << told.toStdString();
    // The type chosen last stays in the profile.
    EXPECT_EQ(p.Correction.Mode, 1);
}

// The counts of received commands add up over the whole test, so each expected number includes the
// runs before it.
TEST_F(PageGPSCfgLnkTest, StartAndStopGoToTheReceiverAndOnlyAFilledPageStops)
{
    LinkDriver* d = ConnectReceiver();
    ASSERT_NE(d, nullptr);
    structProfileG2& p = profile();
    p.Correction.Mode = 2;
    // Start: the receiver hears it, the page closes with OK.
    Run([&](P& page) {
        EXPECT_EQ(page.CanStart(), 1);
        page.OnOK();
        EXPECT_EQ(page.ClosedWith(), IDOK);
        return kEnded;
    });
    EXPECT_EQ(rx.timesReceived("LINK START 1"), 1);
    EXPECT_EQ(d->m_AlertFlag.load(), 1);

    // A running link: the fill's own replacement does not stop it, the
    // user's change does; the left button stops and then starts again.
    p.Correction.Port.Baud = 1234;
    Run([&](P& page) {
        EXPECT_EQ(p.Correction.Port.Baud, 9600);
        EXPECT_EQ(rx.timesReceived("LINK STOP"), 0);
        // 0 while a link is running: the button then stands for stopping.
        EXPECT_EQ(page.CanStart(), 0);
        // The new rate doesn't fit the running link, so it is stopped and the button offers a
        // start again.
        Choose(page, P::ItBaud, 115200);
        EXPECT_EQ(rx.timesReceived("LINK STOP"), 1);
        EXPECT_EQ(page.CanStart(), 1);
        page.OnOK();
        EXPECT_EQ(rx.timesReceived("LINK START 1"), 2);
        return IDCANCEL;
    });
    Run([&](P& page) {
        page.OnOK(); // running: stops, the page stays
        // Stopping doesn't close the page, unlike a successful start, so the user can change the
        // link and start it again.
        EXPECT_EQ(page.ClosedWith(), 0);
        EXPECT_EQ(rx.timesReceived("LINK STOP"), 2);
        EXPECT_EQ(page.CanStart(), 1);
        return IDCANCEL;
    });

    // A reference may start only once its base position was set.
    App().instrumentType = 16;
    p.Mode = 16;
    // The driver keeps the flag that the base position was set; it is cleared here to hold the
    // start back.
    d->m_ReferencePositionSet = 0;
    Run([&](P& page) {
        EXPECT_EQ(page.CanStart(), 0);
        d->m_ReferencePositionSet = 1;
        // The flag changes in the driver without notice to the page, so the button has to be
        // brought up to date by hand.
        page.UpdateLinkButton();
        EXPECT_EQ(page.CanStart(), 1);
        page.OnOK();
        return IDCANCEL;
    });
    // The reference's start goes out under its own number, so the starts counted above for the
    // rover are not affected.
    EXPECT_EQ(rx.timesReceived("LINK START 2"), 1);
}

TEST_F(PageGPSCfgLnkTest, NtripMenuEntryOneStoresAndConnectsTheStoredMountpoint)
{
    std::atomic<int> served{0};
    // Answers a request as an NTRIP caster would, with the status line and then data, and holds
    // the connection for up to three seconds so the data can be passed on.
    FakeCaster caster([&](FakeCaster::Link& k, const QByteArray&) {
        k.Send("ICY 200 OK\r\n\r\n");
        k.Send("CORRECTIONS\r\n");
        ++served;
        k.ReadUntilClosed(3000);
    });
    LinkDriver* d = ConnectReceiver();
    ASSERT_NE(d, nullptr);
    structProfileG2& p = profile();
    // Type 8 with modem model 2 and mobile mode 8 is the combination for which OK opens the NTRIP
    // menu instead of starting at once.
    p.Correction.Mode = 8;
    p.Mobile.Model = 2;
    p.Mobile.Mode = 8;
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    // The caster picks its port when the test runs, so the profile has to take it from there.
    p.NTRIP.Port = std::uint16_t(caster.Port());
    std::strcpy(p.NTRIP.CasterMountpoint, "MNT1");
    // The format kept with the mountpoint; connecting must copy it over the 2 that SetUp stored as
    // the message.
    p.NTRIP.CasterFormat = 4;
    p.NTRIP.CasterNMEA = 0;
    QStringList labels;
    Run([&](P& page) {
        // The menu opens inside OnOK, so its answer has to be queued first.
        QueueMenuChoice(1, &labels);
        page.OnOK();
        EXPECT_EQ(page.ClosedWith(), IDOK);
        return kEnded;
    });
    // The second label is made of the text, the name of the stored mountpoint and the closing
    // quote mark.
    EXPECT_EQ(labels, (QStringList{CLoadStr(P::TextChooseMountpoint), CLoadStr(P::TextConnectTo) + "MNT1'"}));
    EXPECT_EQ(rx.timesReceived("LINK START 1"), 1);
    // Stops the test before first() is called on an empty list.
    ASSERT_FALSE(caster.Requests().isEmpty());
    EXPECT_TRUE(caster.Requests().first().startsWith("GET /MNT1 HTTP/1.")) << caster.Requests().first().constData();
    EXPECT_EQ(p.Correction.Message, 4);
    // The corrections travel from the caster through the link to the receiver while events are
    // processed, so the test pumps them until the text arrives or ten seconds have passed.
    EXPECT_TRUE(PumpUntil([&] { return rx.received().contains("CORRECTIONS"); }, 10000));
    // The caster is a local of this test and is destroyed before the fixture's manager, so the
    // connection is closed while both ends exist.
    d->Internet().Disconnect();
}

TEST_F(PageGPSCfgLnkTest, Screenshot)
{
    struct Shot
    {
        // The type is 4 for the radio or 8 for the modem; the mobile mode matters for the modem
        // pictures.
        int w, h, type, mobileMode;
        const char* name;
    };
    for (const Shot shot : {Shot{640, 480, 4, 1, "link_radio_640x480"}, Shot{480, 640, 4, 1, "link_radio_480x640"},
                            Shot{640, 480, 8, 8, "link_modem_ntrip_640x480"},
                            Shot{480, 640, 8, 8, "link_modem_ntrip_480x640"}}) {
        SCOPED_TRACE(shot.name);
        App().SetScreen(shot.w, shot.h, true);
        App().landscape = shot.w > shot.h;
        structProfileG2& p = profile();
        p.Correction.Mode = shot.type;
        // Both models are set for each picture, and the link type decides which of them the page
        // shows.
        p.Radio.Model = 0x10;
        p.Mobile.Model = 2;
        p.Mobile.Mode = shot.mobileMode;
        QImage img;
        Run([&](P& page) {
            img = pageshots::ShootAndCheck(page, shot.name, {&page.Tree()});
            // Cancel closes the page without pressing its start button, which OK would do.
            return IDCANCEL;
        });
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
    }
}

} // namespace
