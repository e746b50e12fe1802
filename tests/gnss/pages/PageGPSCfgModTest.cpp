// The modem and internet page on made-up capability words: the connection
// modes it offers and what each shows, the data ports, the modem makes (also
// the list a played receiver reports), the server groups, the checks on
// closing and the values it refuses.
#include <QImage>
#include <gtest/gtest.h>

#include "PageShots.h"
#include "PlayedReceiver.h"
#include "TreeRows.h"
#include "gnss/config/CharText.h"
#include "gnss/config/GPSConfigSettings.h"
#include "gnss/config/pages/PageGPSCfgLnk.h"
#include "gnss/config/pages/PageGPSCfgMod.h"
#include "gnss/core/G2CorrectionServers.h"
#include "gnss/dialogs/GPSDlgCorrectionServers.h"
#include "support/Xmllint.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"

using namespace dlgtest;
using P = CPageGPSCfgMod;
using I = P::Item;

namespace {

constexpr int kEnded = 99; // the page closed itself

using pagetest::Entries;
using pagetest::Selected;

// Puts a value into a combo the way a user would: SelectByData changes the control, and the
// notification tells the page about it. The check in between catches a value the list does not
// offer. A failed ASSERT leaves only this helper, so the calling test runs on.
void Choose(P& page, I item, int value)
{
    COptionTreeItemComboBox* c = page.Combo(item);
    ASSERT_NE(c, nullptr);
    c->SelectByData(value, TRUE);
    ASSERT_EQ(Selected(c), value);
    page.Tree().SendNotify(OTN_ITEMCHANGED, page.GetItem(item));
}

// Changes the edit's text and sends no notification. The page learns of it when the test sends
// OTN_ITEMCHANGED itself, or when closing reads the edits; the refusal test below uses both ways.
void Type(P& page, I item, const QString& text)
{
    COptionTreeItemEdit* e = page.Edit(item);
    ASSERT_NE(e, nullptr) << item;
    e->SetEditText(text);
}

// Picks the row of the next server list with a double tap; the list's type is kept.
void QueuePick(int row, int* type)
{
    ModalScript::QueueAnswer([row, type](CDialog* d, const QString&) {
        // Some other dialog in this place is recorded as a failure and cancelled, so the run can
        // still come to an end.
        auto* list = dynamic_cast<CGPSDlgCorrectionServers*>(d);
        if (!list) {
            ADD_FAILURE() << "the server list was expected";
            return IDCANCEL;
        }
        *type = list->GetType();
        if (row < 0) {
            list->OnCancel();
            return list->ClosedWith();
        }
        list->Grid().SetSelectedRange(row, 0, row, list->Grid().GetColumnCount() - 1);
        list->OnGridClick(row, true);
        return list->ClosedWith();
    });
}

// Answers the next message and appends its text to the list. A test compares the whole list
// afterwards, so a missing message is noticed as well as a wrong text. The list must outlive the
// queued answer.
void QueueText(QStringList* texts, int answer)
{
    ModalScript::QueueAnswer([texts, answer](CDialog*, const QString& text) {
        *texts << text;
        return answer;
    });
}

// Each test describes a receiver by setting option words in the current model and a link in the
// working profile, then opens the page on both. The page and the test work on the same g2, so what
// the page stores can be read at once through profile().
class PageGPSCfgModTest : public pagetest::PlayedReceiverTest
{
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown: both sections handed to the settings
        // belong to g2 and must be unregistered before the base takes its parts down.
        PlayedReceiverTest::SetUp();
        settings.RegisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName),
                                 &g2.GetCorrectionServers());
        settings.RegisterSection(CGPSProfilesSection::Name(), g2.GetConfig().GetSettingsSection(&settings));
        // With each of these words at zero, a test sets just the bits it is about and gets no
        // items from the played receiver's own model.
        model().ModemModes = 0;
        model().InternetModes = 0;
        model().ModemOptions = 0;
        model().ExternalAntennaOption = 0;
        model().RoverDataPortOptions = 0;
        model().ReferenceDataPortOptions = 0;
    }
    void TearDown() override
    {
        settings.UnregisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName));
        settings.UnregisterSection(CGPSProfilesSection::Name());
        PlayedReceiverTest::TearDown();
    }
    // A reference to the live profile, not a copy. A test that needs the state before a run has to
    // copy it, as the cancelled list test does.
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }
    G2ReceiverModel& model() { return g2.GetConfig().CurrentModel; }
    // Type 8 is the modem link and keeps its mode under Mobile; the other type used here, 1024, is
    // internet and keeps it under Internet. The role is 4 for a rover and 16 for a reference. The
    // mode of the other link is left as it was.
    void Link(int type, int role, int mode)
    {
        structProfileG2& p = profile();
        p.Correction.Mode = type;
        p.Mode = role;
        if (type == 8)
            p.Mobile.Mode = mode;
        else
            p.Internet.Mode = mode;
    }
    // Runs the page; act gets it built and says how the run ends.
    int Run(const std::function<int(P&)>& act)
    {
        // A new page for each run, so its items are built from the profile and model as they stand
        // now. Words changed after this point would come too late for the building.
        P page(g2.GetConfig());
        // kEnded presses nothing more: the page has closed itself or stays open.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return act(page); });
        const int r = page.DoModal();
        // ClosedWith is 0 while the page is still open, so a result of 0 means that closing was
        // refused. Any other answer from act is returned as DoModal gives it.
        return r == kEnded ? page.ClosedWith() : r;
    }
    // UserID and StationID are the same for each server. Only the intRTK check reads them back, to
    // see that a picked server brings more than its address and port.
    void AddServer(int type, const char* address, int port, const char* user = "", const char* password = "")
    {
        G2CorrectionServer s;
        s.Type = type;
        s.Description = QStringLiteral("Server %1").arg(address);
        s.Address = address;
        s.Port = port;
        s.Username = user;
        s.Password = password;
        s.UserID = "ABCD012";
        s.StationID = "012";
        g2.GetCorrectionServers().AddCopy(&s);
    }
};

TEST_F(PageGPSCfgModTest, ModesOfferedInOrderAndWhatEachShows)
{
    // A mode's value is also its bit in the mode word. The first case sets 2, 4, 8, 16, 32 and
    // 4096; the rover is offered 8, 4, 32, 2, 4096, so 16 drops out as a reference mode and the
    // order is the page's own, not numeric.
    struct Case
    {
        const char* what;
        int linkType, role;
        // Only the word of the link type counts: the internet cases with 0xFFFF in the modem word
        // still offer just what the internet word holds.
        std::uint32_t modemModes, internetModes;
        // A stored mode that is not offered is replaced by the first entry: 16 on a rover with 8
        // and 2 becomes 8. With no entries at all there is nothing to replace it with, and the
        // stored 8 stays.
        int stored;
        QList<int> entries;
        int after; // the stored mode once the page is open
        // Items in neither list are not checked, so a case names only those that tell its mode
        // from the others.
        QList<I> shown, hidden;
    } cases[] = {
        {"rover modem, caster", 8, 4, 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x1000, 0, 8, {8, 4, 32, 2, 4096}, 8,
         {I::ItMode, I::ItCaster, I::ItCasterAddress},
         {I::ItNetwork, I::ItNtripAddress, I::ItPppAddress, I::ItDialNumber, I::ItIntRtk, I::ItNetworkRtk}},
        {"a reference-only mode gives way to the first", 8, 4, 0x2 | 0x8 | 0x10, 0, 16, {8, 2}, 8,
         {I::ItCaster}, {I::ItNtripAddress}},
        {"dial-up", 8, 4, 0x2 | 0x8, 0, 2, {8, 2}, 2,
         {I::ItDialNumber, I::ItProtocol, I::ItDataRate, I::ItElement, I::ItDialRetry}, {I::ItCaster}},
        {"reference NTRIPv2", 8, 16, 0x8 | 0x10 | 0x200 | 0x2000 | 0x80 | 0x100 | 0x800, 0, 512,
         {16, 512, 8192, 128, 2048, 256}, 512,
         {I::ItNtripAddress, I::ItNtripPort, I::ItNtripMountpoint, I::ItNtripUser, I::ItNtripPassword},
         {I::ItCaster, I::ItDialNumber, I::ItDdnsHost, I::ItBaseAddress}},
        {"reference NTRIPv1 has no user", 8, 16, 0x10 | 0x200, 0, 16, {16, 512}, 16,
         {I::ItNtripAddress, I::ItNtripMountpoint, I::ItNtripPassword}, {I::ItNtripUser}},
        {"dynamic DNS", 8, 16, 0x100, 0, 256, {256}, 256,
         {I::ItDdnsProvider, I::ItDdnsHost, I::ItDdnsPort, I::ItDdnsUser, I::ItDdnsPassword},
         {I::ItNtripAddress}},
        {"rover base server with id", 8, 4, 0x400, 0, 1024, {1024}, 1024, {I::ItBaseAddress, I::ItBaseId}, {}},
        {"reference base server without id", 8, 16, 0x400, 0, 1024, {1024}, 1024, {I::ItBaseAddress},
         {I::ItBaseId}},
        {"intRTK", 8, 4, 0x1000, 0, 4096, {4096}, 4096, {I::ItIntRtk, I::ItIntRtkUserId}, {I::ItCaster}},
        {"internet rover network server", 1024, 4, 0xFFFF, 0x4 | 0x8 | 0x10, 4, {8, 4}, 4, {I::ItNetwork},
         {I::ItCaster, I::ItModem}},
        {"internet reference", 1024, 16, 0, 0x4 | 0x10 | 0x80 | 0x200, 128, {16, 512, 128}, 128, {},
         {I::ItNetworkPort, I::ItNtripAddress}},
        {"no mode bit: no entries, no mode items", 8, 4, 0, 0, 8, {}, 8, {I::ItMode},
         {I::ItCaster, I::ItNetwork, I::ItNtripAddress, I::ItDialNumber}},
        {"internet without a mode bit", 1024, 4, 0xFFFF, 0, 8, {}, 8, {}, {I::ItCaster}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Link(k.linkType, k.role, k.stored);
        model().ModemModes = k.modemModes;
        model().InternetModes = k.internetModes;
        model().ModemOptions = 0x8 | 0x10 | 0x20 | 0x200;
        // The entries are worked out without a page first and compared with the combo afterwards,
        // so a failure shows whether the rule or the filling of the combo is wrong.
        const std::vector<int> entries = P::ModeEntries(k.linkType, k.role, model());
        EXPECT_EQ(QList<int>(entries.begin(), entries.end()), k.entries);
        Run([&](P& page) {
            EXPECT_EQ(Entries(page.Combo(I::ItMode)), k.entries);
            // Read inside the run, since the replacement of a mode that is not offered has to
            // happen on opening and not on closing.
            const int mode = k.linkType == 8 ? profile().Mobile.Mode : profile().Internet.Mode;
            EXPECT_EQ(mode, k.after) << "the stored mode right after opening";
            for (I i : k.shown)
                EXPECT_TRUE(page.IsItemShown(i)) << "shown " << i;
            for (I i : k.hidden)
                EXPECT_FALSE(page.IsItemShown(i)) << "hidden " << i;
            return IDCANCEL;
        });
    }
}

TEST_F(PageGPSCfgModTest, CommittedModeOnlyChangesWhatIsShown)
{
    Link(8, 16, 2048);
    model().ModemModes = 0x800 | 0x10;
    Run([&](P& page) {
        EXPECT_TRUE(page.IsItemShown(I::ItBaseId));
        EXPECT_TRUE(page.Edit(I::ItBaseId)->IsReadOnly()) << "a reference's fixed id is shown, not edited";
        // The choice reaches the profile at once, while the page is open, and the same page then
        // swaps the items of mode 2048 for those of mode 16.
        Choose(page, I::ItMode, 16);
        EXPECT_EQ(profile().Mobile.Mode, 16);
        EXPECT_FALSE(page.IsItemShown(I::ItBaseId));
        EXPECT_TRUE(page.IsItemShown(I::ItNtripAddress));
        return IDCANCEL;
    });
}

TEST_F(PageGPSCfgModTest, NetworkRtkMethodBelongsToTheMarkedMake)
{
    model().ModemModes = 0x4 | 0x8;
    // The first two receiver codes show the method and the third does not. Each is tried in both
    // modes, because the method must depend on the receiver alone while the server items follow
    // the mode.
    for (std::uint32_t receiver : {0x100004u, 0x80010002u, 0x400001u})
        for (int mode : {4, 8}) {
            SCOPED_TRACE(QString::asprintf("%x mode %d", receiver, mode).toStdString());
            Link(8, 4, mode);
            profile().Model = receiver;
            profile().Correction.Network = 4;
            Run([&](P& page) {
                EXPECT_EQ(page.IsItemShown(I::ItNetworkRtk), receiver != 0x400001u);
                // Holds for the third receiver too: its item is hidden but still there, with the
                // stored value selected.
                EXPECT_EQ(Selected(page.Combo(I::ItNetworkRtk)), 4);
                EXPECT_EQ(page.IsItemShown(I::ItNetwork), mode == 4);
                EXPECT_EQ(page.IsItemShown(I::ItCaster), mode == 8);
                return IDCANCEL;
            });
        }
}

TEST_F(PageGPSCfgModTest, DataPortsLeaveOutTheReceiversOwnPort)
{
    // The role picks the word: the second case has 0x2 only in the reference word, so the rover
    // gets no entry 0. Bit 0x1 brings the ports and 0x2 adds entry 0 to them; 0x2 alone brings
    // nothing.
    struct Case
    {
        int role;
        std::uint32_t rover, reference;
        QList<int> ports;
    } cases[] = {
        {4, 0x3, 0, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {4, 0x1, 0x3, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {16, 0x3, 0x1, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {4, 0x2, 0x3, {}}, // no group without 0x1
    };
    profile().Port.Port = 3; // the receiver's own controller port
    for (const Case& k : cases) {
        Link(1024, k.role, 8);
        model().InternetModes = 0x8 | 0x10;
        model().RoverDataPortOptions = k.rover;
        model().ReferenceDataPortOptions = k.reference;
        // Port 7 is in each list that is not empty, so it must come up selected whether or not
        // entry 0 stands before it.
        profile().Internet.DataPort = 7;
        Run([&](P& page) {
            EXPECT_EQ(Entries(page.Combo(I::ItDataPort)), k.ports);
            EXPECT_EQ(page.GetItem(I::ItDataPortGroup) != nullptr, !k.ports.isEmpty());
            // The last case has no data port item, so there is no combo to look into.
            if (COptionTreeItemComboBox* c = page.Combo(I::ItDataPort)) {
                EXPECT_EQ(Selected(c), 7);
                // Entry 0 has a text of its own from the resources; without it the list starts at
                // port 1, shown as COM1.
                EXPECT_EQ(c->GetLBText(0), k.ports.first() == 0 ? CLoadStr(15934) : QStringLiteral("COM1"));
            }
            return IDCANCEL;
        });
    }
}

TEST_F(PageGPSCfgModTest, ModemItemsByOptionWordMakesAndListVariants)
{
    // Mode 2 is dial-up, the mode that shows the protocol and data rate lists checked below.
    Link(8, 4, 2);
    model().ModemModes = 0x2;
    model().ModemOptions = 0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x400;
    model().ExternalAntennaOption = 1;
    profile().Mobile.Model = 2;
    profile().Model = 0x100001;
    // The make is stored as a code, not as a position: 14 is the eighth entry of the list and must
    // still be the one selected.
    profile().Mobile.ModelSubType = 14;
    CharText::Set(profile().Mobile.GSM.PIN, QStringLiteral("1234"));
    Run([&](P& page) {
        EXPECT_EQ(Entries(page.Combo(I::ItMake)), QList<int>({50, 51, 13, 12, 15, 52, 9, 14, 53}));
        EXPECT_EQ(Selected(page.Combo(I::ItMake)), 14);
        for (I i : {I::ItBand, I::ItUmts, I::ItPin, I::ItPuk, I::ItApn, I::ItGsmUser, I::ItGsmPassword, I::ItAntenna})
            EXPECT_TRUE(page.IsItemShown(i)) << i;
        EXPECT_EQ(page.Edit(I::ItPin)->GetShownText(), "****") << "the PIN is masked";
        EXPECT_EQ(Entries(page.Combo(I::ItProtocol)), QList<int>({0, 1, 2}));
        EXPECT_EQ(Entries(page.Combo(I::ItDataRate)).last(), 11);
        // Like the mode, the make is stored as soon as it is chosen.
        Choose(page, I::ItMake, 52);
        EXPECT_EQ(profile().Mobile.ModelSubType, 52);
        return IDCANCEL;
    });
    // The short lists of one model; no make item without its option bit.
    profile().Model = 0x80010001;
    // Without 0x400 there is no make item and without 0x4 no PIN. Both are then missing from the
    // tree, not just hidden, so the checks ask for a null item.
    model().ModemOptions = 0x8 | 0x20;
    Run([&](P& page) {
        EXPECT_EQ(Entries(page.Combo(I::ItProtocol)), QList<int>({0, 1}));
        EXPECT_EQ(Entries(page.Combo(I::ItDataRate)), QList<int>({0, 5, 6, 7, 17}));
        EXPECT_EQ(page.GetItem(I::ItMake), nullptr);
        EXPECT_EQ(page.GetItem(I::ItPin), nullptr);
        EXPECT_TRUE(page.IsItemShown(I::ItApn));
        return IDCANCEL;
    });
    // A modem kind without GSM settings has none of them.
    profile().Mobile.Model = 8;
    Run([&](P& page) {
        EXPECT_EQ(page.GetItem(I::ItApn), nullptr);
        return IDCANCEL;
    });
}

TEST_F(PageGPSCfgModTest, ReceiverReportedModemsAreReadFromACopyAndMarkedInTheDriver)
{
    Link(8, 4, 8);
    model().ModemModes = 0x8;
    model().ModemOptions = 0x400;
    profile().Mobile.Model = 2;
    profile().Mobile.ModelSubType = 33;
    // Without a driver the list is empty, the GSM items hidden, no make stored.
    profile().Model = 0x100040;
    Run([&](P& page) {
        EXPECT_TRUE(Entries(page.Combo(I::ItMake)).isEmpty());
        EXPECT_FALSE(page.IsItemShown(I::ItApn));
        // Closes through the page's own OnCancel so that its closing steps run too; the make code
        // 33 must survive them.
        page.OnCancel();
        return kEnded;
    });
    EXPECT_EQ(profile().Mobile.ModelSubType, 33);

    // The connection is made with the model the played receiver stands for. The code is switched
    // back below while the driver stays connected.
    profile().Model = pagetest::kModel;
    ASSERT_EQ(g2.Connect(nullptr), 1);
    G2Base* driver = g2.GetDriver();
    ASSERT_NE(driver, nullptr);
    // An entry's value is the device's index among all devices, not its place in the list. Spare
    // has index 1 and is not listed, so the combo holds 0 and 2, and WiFi is selected as 2.
    const struct
    {
        const char* name;
        int listed, sim, selected;
    } devices[] = {{"GSM", 1, 1, 0}, {"Spare", 0, 1, 0}, {"WiFi", 1, 0, 1}};
    for (const auto& d : devices) {
        G2DataMobileDeviceConfig c;
        c.m_Name = d.name;
        c.m_Ints[1] = d.listed;
        c.m_Ints[2] = d.sim;
        c.m_Selected = d.selected;
        driver->m_MobileConfig.AddDevice(c);
    }
    profile().Model = 0x100040;
    model().ModemOptions = 0x400 | 0x4;
    Run([&](P& page) {
        EXPECT_EQ(Entries(page.Combo(I::ItMake)), QList<int>({0, 2}));
        EXPECT_EQ(Selected(page.Combo(I::ItMake)), 2);
        EXPECT_FALSE(page.IsItemShown(I::ItPin)) << "the selected device takes no SIM";
        Choose(page, I::ItMake, 0);
        // The mark moves in the driver while the page is open, and the PIN item follows the newly
        // selected device, which takes a SIM.
        EXPECT_EQ(driver->m_MobileConfig.GetSelectedDeviceIndex(), 0);
        EXPECT_TRUE(page.IsItemShown(I::ItPin));
        EXPECT_TRUE(page.IsItemShown(I::ItApn));
        return IDCANCEL;
    });
    EXPECT_EQ(profile().Mobile.ModelSubType, 33) << "the receiver's list never writes the make code";
}

TEST_F(PageGPSCfgModTest, SameCasterKeepsTheMountPointAnotherEmptiesIt)
{
    Link(8, 4, 8);
    model().ModemModes = 0x8;
    // The first two servers differ only in their port. The third has another type and must not
    // turn up among the casters.
    AddServer(1, "192.0.2.1", 2101, "crew", "casterpw");
    AddServer(1, "192.0.2.1", 2102, "crew", "casterpw");
    AddServer(2, "203.0.113.9", 3000);
    structProfileG2& p = profile();
    CharText::Set(p.NTRIP.IPAddress, QStringLiteral("192.0.2.1"));
    p.NTRIP.Port = 2101;
    CharText::Set(p.NTRIP.CasterMountpoint, QStringLiteral("MP1"));
    int type = 0;
    QString keptMountpoint, summaryAddress, summaryPassword;
    QStringList messages;
    Run([&](P& page) {
        // Row 1 is the server already in the profile, address and port alike, so the mount point
        // stays. Row 2 has the same address with port 2102, which counts as another caster and
        // empties it.
        QueuePick(1, &type);
        page.Tree().SendNotify(OTN_CLICK, page.GetItem(I::ItCaster));
        // Read between the two picks, because the second one empties the mount point.
        keptMountpoint = CharText::Get(p.NTRIP.CasterMountpoint);
        summaryAddress = page.Static(I::ItCasterAddress)->GetStaticText();
        summaryPassword = page.Static(I::ItCasterPassword)->GetStaticText();
        QueuePick(2, &type);
        page.Tree().SendNotify(OTN_CLICK, page.GetItem(I::ItCaster));
        // A summary tells where the server is changed.
        QueueText(&messages, IDOK);
        page.Tree().SendNotify(OTN_CLICK, page.GetItem(I::ItCasterPort));
        // The hidden NTRIP edits still hold the old values: they must not win.
        page.OnCancel();
        return kEnded;
    });
    EXPECT_EQ(type, 1);
    EXPECT_EQ(keptMountpoint, "MP1");
    EXPECT_EQ(summaryAddress, "192.0.2.1");
    EXPECT_EQ(summaryPassword, "********");
    // Exactly one message: neither the picks nor the closing brought up another.
    EXPECT_EQ(messages, QStringList({CLoadStr(P::TextCasterSummary)}));
    EXPECT_EQ(CharText::Get(p.NTRIP.CasterMountpoint), "");
    EXPECT_EQ(p.NTRIP.Port, 2102);
    EXPECT_EQ(CharText::Get(p.NTRIP.Password), "casterpw");
    // The settings file was written, servers and profiles in it, and holds
    // no password in the clear.
    QFile file(CSettingsXML::DefaultPath());
    // An ASSERT, since the checks on the content mean nothing without a file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("192.0.2.1"));
    EXPECT_TRUE(written.contains(CGPSProfilesSection::Name()));
    EXPECT_FALSE(written.contains("casterpw"));
    QString complaint;
    const int lint = qvtest::RunXmllint({"--noout", CSettingsXML::DefaultPath()}, &complaint);
    // Comes after the other checks, so a machine without xmllint still runs all of those and skips
    // only the check of the XML form.
    if (lint == -1)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint, 0) << complaint.toStdString();
}

TEST_F(PageGPSCfgModTest, CancelledServerListLeavesTheProfileButSavesTheList)
{
    Link(8, 4, 4);
    model().ModemModes = 0x4 | 0x1000;
    AddServer(2, "203.0.113.9", 3000);
    // A full copy, so the comparison after the cancelled list covers the whole profile and not
    // only the network server.
    const structProfileG2 before = profile();
    int type = 0;
    Run([&](P& page) {
        QueuePick(-1, &type);
        page.Tree().SendNotify(OTN_CLICK, page.GetItem(I::ItNetwork));
        return IDCANCEL;
    });
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(profile() == before);
    EXPECT_TRUE(QFile::exists(CSettingsXML::DefaultPath()));
    // The network server and the intRTK server come across whole.
    profile().Mobile.Mode = 4;
    AddServer(3, "198.51.100.3", 5000);
    Run([&](P& page) {
        // Row 1 both times, though two servers are stored: the network list shows type 2 and the
        // intRTK list type 3, each with one server.
        QueuePick(1, &type);
        page.Tree().SendNotify(OTN_CLICK, page.GetItem(I::ItNetwork));
        // The intRTK item belongs to mode 4096, so the mode has to change before its list can be
        // opened.
        Choose(page, I::ItMode, 4096);
        QueuePick(1, &type);
        page.Tree().SendNotify(OTN_CLICK, page.GetItem(I::ItIntRtk));
        return IDCANCEL;
    });
    EXPECT_EQ(type, 3);
    EXPECT_EQ(CharText::Get(profile().Network.IPAddress), "203.0.113.9");
    EXPECT_EQ(profile().Network.Port, 3000);
    EXPECT_EQ(CharText::Get(profile().intRTK.IPAddress), "198.51.100.3");
    EXPECT_EQ(CharText::Get(profile().intRTK.UserID), "ABCD012");
    EXPECT_EQ(CharText::Get(profile().intRTK.StationID), "012");
}

TEST_F(PageGPSCfgModTest, ClosingChecksAddressesAndBaseIdWithAQuestion)
{
    struct Case
    {
        const char* what;
        int mode;
        // Bit 0x1 lets a host name pass as an address; without it the same text brings the
        // question.
        std::uint32_t options;
        const char* value;
        int question; // 0: closes without one
    } cases[] = {
        {"base id with a digit", 64, 0, "12AB", 0},
        {"base id with a letter", 64, 0, "A12", P::TextBadBaseId},
        {"empty base id", 64, 0, "", P::TextBadBaseId},
        {"host name allowed", 4, 0x1, "caster.example", 0},
        {"host name not allowed", 4, 0, "caster.example", P::TextBadAddress},
        {"five fields", 32, 0, "1.2.3.4.5", P::TextBadAddress},
        {"an address", 32, 0, "10.1.2.3", 0},
        {"empty address", 32, 0, "", 0},
        {"caster address", 8, 0, "256.1.1.1", P::TextBadAddress},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Link(8, 4, k.mode);
        model().ModemModes = 0x4 | 0x8 | 0x20 | 0x40;
        model().ModemOptions = k.options;
        structProfileG2& p = profile();
        // The value goes into all four fields, so fields of other modes must be left alone on
        // closing: 12AB is a good base id but no address, and mode 64 still closes without a
        // question.
        CharText::Set(p.Network.IPAddress, QString::fromLatin1(k.value));
        CharText::Set(p.NTRIP.IPAddress, QString::fromLatin1(k.value));
        CharText::Set(p.PPP.IPAddress, QString::fromLatin1(k.value));
        CharText::Set(p.NetServer.BaseID, QString::fromLatin1(k.value));
        for (int answer : {IDOK, IDCANCEL}) {
            QStringList asked;
            // -1 is neither open (0) nor a closing result, so it shows if the page was never run.
            int closedFirst = -1;
            const int result = Run([&](P& page) {
                // An answer is queued only where a question is expected; one left over would be
                // taken by the next dialog.
                if (k.question)
                    QueueText(&asked, answer);
                page.OnCancel();
                closedFirst = page.ClosedWith();
                return kEnded;
            });
            if (!k.question) {
                EXPECT_TRUE(asked.isEmpty());
                EXPECT_EQ(result, IDOK);
                // Without a question the answer makes no difference, so a second run would repeat
                // the first.
                break;
            }
            EXPECT_EQ(result, closedFirst);
            EXPECT_EQ(asked, QStringList({CLoadStr(k.question) + CLoadStr(P::TextCorrect)}));
            // Yes: correct it, the page stays; No: the value is kept and the page closes.
            EXPECT_EQ(closedFirst, answer == IDOK ? 0 : IDOK);
        }
    }
}

TEST_F(PageGPSCfgModTest, PortsAndCommandTextsAreRefusedAsTypedAndOnClosing)
{
    Link(8, 4, 2);
    model().ModemModes = 0x2 | 0x20 | 0x10;
    structProfileG2& p = profile();
    CharText::Set(p.Mobile.DialNumber, QStringLiteral("0123"));
    QStringList messages;
    QString restored;
    int stayedOpen = -1;
    Run([&](P& page) {
        // As typed: the message, and the field shows the stored value again.
        Type(page, I::ItDialNumber, "0123\r\nATH0");
        QueueText(&messages, IDOK);
        page.Tree().SendNotify(OTN_ITEMCHANGED, page.GetItem(I::ItDialNumber));
        restored = page.Edit(I::ItDialNumber)->GetEditText();
        // On closing: a port out of range keeps the page open, nothing wrapped.
        Choose(page, I::ItMode, 32);
        Type(page, I::ItPppAddress, "10.0.0.1");
        // The highest port is 65535; cut down to 16 bits, 70000 would turn into 4464 and look like
        // a proper port.
        Type(page, I::ItPppPort, "70000");
        QueueText(&messages, IDOK);
        page.OnCancel();
        stayedOpen = page.ClosedWith() == 0;
        // The highest port allowed. The page then closes without a further message, so the list of
        // messages ends at two.
        Type(page, I::ItPppPort, "65535");
        page.OnCancel();
        return kEnded;
    });
    EXPECT_EQ(messages, QStringList({CLoadStr(CGPSDlgCorrectionServers::TextControlRefused),
                                     CLoadStr(CGPSDlgCorrectionServers::TextPortRefused)}));
    EXPECT_EQ(restored, "0123");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(p.PPP.Port, 65535);
    EXPECT_EQ(CharText::Get(p.PPP.IPAddress), "10.0.0.1");
    EXPECT_EQ(CharText::Get(p.Mobile.DialNumber), "0123");
    EXPECT_EQ(p.Mobile.Mode, 32);
}

TEST_F(PageGPSCfgModTest, TheLinkPagesDeviceItemOpensItForModemAndInternet)
{
    // Both link types must lead from the same item of the link page to the same modem and internet
    // page.
    for (int type : {8, 1024}) {
        SCOPED_TRACE(type);
        model().LinkTypes = 8 | 1024;
        model().ModemModels = 2;
        model().ModemModes = 0x8;
        model().InternetModes = 0x8;
        model().ModemPorts = 8;
        model().InternetPorts = 16;
        Link(type, 4, 8);
        profile().Mobile.Model = 2;
        QString title;
        QList<int> modes;
        CPageGPSCfgLnk link(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // Queued from inside the link page's answer, so it is waiting when the click below
            // opens the second page within the first.
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                auto* page = dynamic_cast<P*>(d);
                // If another dialog opens, title and modes stay empty and the checks at the end
                // fail.
                if (!page)
                    return IDCANCEL;
                title = page->GetTitle();
                modes = Entries(page->Combo(I::ItMode));
                page->OnCancel();
                return page->ClosedWith();
            });
            link.Tree().SendNotify(OTN_CLICK, link.GetItem(CPageGPSCfgLnk::ItLinkDevice));
            return IDCANCEL;
        });
        link.DoModal();
        EXPECT_EQ(title, CLoadStr(P::TextTitle));
        EXPECT_EQ(modes, QList<int>({8}));
    }
}

TEST_F(PageGPSCfgModTest, NtripClientScreenshot)
{
    // Set before the page is built, so that it is laid out for this screen size.
    App().SetScreen(640, 480, true);
    Link(8, 4, 8);
    model().ModemModes = 0x4 | 0x8 | 0x2;
    model().ModemOptions = 0x4 | 0x40 | 0x80 | 0x400;
    model().ExternalAntennaOption = 1;
    profile().Mobile.Model = 2;
    CharText::Set(profile().Mobile.GSM.APN, QStringLiteral("internet.example"));
    CharText::Set(profile().NTRIP.IPAddress, QStringLiteral("192.0.2.1"));
    CharText::Set(profile().NTRIP.Description, QStringLiteral("Regional caster"));
    CharText::Set(profile().NTRIP.Password, QStringLiteral("pw"));
    profile().NTRIP.Port = 2101;
    Run([&](P& page) {
        const QImage shot = pageshots::ShootAndCheck(page, "modem_page_ntrip_client", {&page.Tree()});
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(page.IsItemShown(I::ItCaster));
        // The connection rows below, with the caster group and its summaries.
        page.Tree().EnsureVisible(page.GetItem(I::ItCasterPassword));
        page.Tree().RefreshList();
        EXPECT_FALSE(pageshots::ShootAndCheck(page, "modem_page_ntrip_caster", {&page.Tree()}).isNull());
        return IDCANCEL;
    });
}

} // namespace
