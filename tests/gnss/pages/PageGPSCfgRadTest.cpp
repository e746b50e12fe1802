// The radio and L-band page of the GNSS profile on a played receiver with a
// radio behind it: rows by radio model, the power list, the L-band beams and
// service boxes, the values written back on OK, a refused write and a failed
// read, and the row layout in both orientations.
#include <QWidget>
#include <gtest/gtest.h>

#include "PageShots.h"
#include "RadioDriver.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/config/pages/PageGPSCfgLnk.h"
#include "gnss/config/pages/PageGPSCfgRad.h"
#include "gnss/dialogs/GPSDlgRadio.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

using namespace pagetest;
using P = CPageGPSCfgRad;

namespace {

QStringList Texts(CComboEx& c)
{
    QStringList out;
    for (int i = 0; i < c.GetCount(); ++i)
        out << c.GetLBText(i);
    return out;
}

// Returns a null string when nothing is selected. QString treats null and empty as equal, so
// expecting QString() means "nothing chosen" as long as no entry has an empty text.
QString Selected(CComboEx& c)
{
    return c.GetCurSel() < 0 ? QString() : c.GetLBText(c.GetCurSel());
}

// Picks the entry by its data value, not its position, then sends the selection-change message by
// hand so that the page's own handler takes the value over as it would after a user's choice.
void Select(P& page, CComboEx& c, UINT id, int value)
{
    c.SelectByData(value, 1);
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(id), CBN_SELCHANGE), 0);
}

// Puts the text in and then reports the loss of focus, which is when the page reads the edit. Text
// set without that message stays unread until OK, and a test below relies on this.
void TypeFrequency(P& page, const QString& text)
{
    page.FrequencyEdit().SetWindowText(text);
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(P::IdFrequency), EN_KILLFOCUS), 0);
}

// Settings the played radio answers with. Two values fall outside the page's choices: power 700
// lies between two list entries and protocol id 99 yields no entry, so tests can see how the page
// rounds and filters. The frequency is in hertz.
RadioModemSetup Block2000()
{
    RadioModemSetup b;
    b.m_Kind = 0x2000;
    b.m_Frequency = 438125000;
    b.m_LowestPower = 100;
    b.m_HighestPower = 2000;
    b.m_Power = 700;
    b.m_ProtocolCount = 4;
    b.m_ProtocolIds[0] = 1;
    b.m_ProtocolIds[1] = 12;
    b.m_ProtocolIds[2] = 13;
    b.m_ProtocolIds[3] = 99;
    b.m_Protocol = 12;
    b.m_ChannelSpacing = 12500;
    b.m_Scrambling = 7;
    return b;
}

// Profile, radio block and page are set separately: a test connects, primes the profile and block,
// and opens the page through run(). Afterwards the profile, the block and the radio's counters
// show what closing the page did.
class PageRad : public RadioTest
{
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        App().SetUtility(&units);
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Correction.Mode = 4;
        p.Correction.Port.Port = 2;
        radio.block = Block2000();
    }
    // Takes the pointer to units back before the base fixture goes down: units dies with this
    // object, and App() would otherwise be left with a dangling pointer.
    void TearDown() override
    {
        App().SetUtility(nullptr);
        RadioTest::TearDown();
    }
    // ASSERT_EQ needs a function returning void and leaves only this helper, so a failed connect
    // is reported but the calling test goes on to its next line.
    void connect() { ASSERT_EQ(g2.Connect(nullptr), 1); }
    // Runs the page; the body acts on it and gives the run's answer.
    int run(int linkType, const std::function<int(P&)>& body)
    {
        P page(g2.GetConfig());
        // Queued before the page opens, because the body runs inside the modal call. Its return
        // value acts as the button that closes the page.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(page); });
        return page.DoModalForLink(linkType);
    }
    structRadioG2& profileRadio() { return g2.GetConfig().WorkingProfile.Radio; }
    CSurveyUtility units;
};

TEST(PagePowerList, FixedPairsAndTheFiveStepFormula)
{
    struct Case
    {
        int low, high;
        QStringList names;
        QList<int> values;
    };
    // The first five pairs have lists of their own. Others are spread in fifths: for 10/5000 the
    // step is (5000 - 10) / 5 = 998, giving 10, 1008, 2006 and 3004, and the last entry is the
    // upper limit 5000, not 4002. Equal limits make the step 0 and repeat one value. A limit of 0
    // on either side gives an empty list.
    const Case cases[] = {
        {30, 1000, {"100 mW", "250 mW", "500 mW", "1 W"}, {100, 250, 500, 1000}},
        {100, 2000, {"100 mW", "250 mW", "500 mW", "1 W", "2 W"}, {100, 250, 500, 1000, 2000}},
        {320, 35000, {"500 mW", "1 W", "5 W", "10 W", "15 W", "20 W", "35 W"},
         {500, 1000, 5000, 10000, 15000, 20000, 35000}},
        {10, 1000, {"10 mW", "20 mW", "50 mW", "100 mW", "200 mW", "500 mW", "1 W"},
         {10, 20, 50, 100, 200, 500, 1000}},
        {1000, 10000, {"1 W", "2 W", "5 W", "10 W"}, {1000, 2000, 5000, 10000}},
        {1000, 1000, {"1000 mW", "1000 mW", "1000 mW", "1000 mW", "1000 mW"}, {1000, 1000, 1000, 1000, 1000}},
        {10, 5000, {"10 mW", "1008 mW", "2006 mW", "3004 mW", "5000 mW"}, {10, 1008, 2006, 3004, 5000}},
        {0, 1000, {}, {}},
        {100, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << "/" << c.high);
        QStringList names;
        QList<int> values;
        for (const auto& [n, v] : P::PowerEntries(c.low, c.high)) {
            names << n;
            values << v;
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(values, c.values);
    }
    // The radio's own list keeps its names in milliwatts.
    G2DataRadioConfig rc;
    G2Base::FillPowerList(rc, 100, 1000);
    EXPECT_EQ(rc.GetPower(3)->m_Name, "1000 mW");
}

// Opens the page once per radio model and cancels it. A case states which rows appear, what they
// hold and whether opening reads the radio; cancelling must never write to it.
TEST_F(PageRad, RowsByRadioModel)
{
    struct Case
    {
        const char* name;
        int model;
        bool reads;
        // Must follow the order of the Row enum, because the shown rows are gathered by counting
        // up from 0.
        QList<P::Row> rows;
        std::function<void(P&)> check;
    };
    auto channelNumbers = [](int from, int to) {
        QStringList out;
        for (int n = from; n <= to; ++n)
            out << QString::number(n);
        return out;
    };
    const Case cases[] = {
        {"0x4: channels 0-15", 0x4, false, {P::RowChannel},
         [&](P& p) {
             EXPECT_EQ(Texts(p.ChannelList()), channelNumbers(0, 15));
             // This model is not read, so the selection comes from the profile's Channel, set to 5
             // below.
             EXPECT_EQ(Selected(p.ChannelList()), "5");
         }},
        {"0x40: 161 channels", 0x40, false, {P::RowChannel},
         [&](P& p) { EXPECT_EQ(Texts(p.ChannelList()), channelNumbers(-80, 80)); }},
        {"0x80: 1-8", 0x80, false, {P::RowChannel}, [&](P& p) { EXPECT_EQ(Texts(p.ChannelList()), channelNumbers(1, 8)); }},
        {"0x100: 1-5", 0x100, false, {P::RowChannel},
         [&](P& p) { EXPECT_EQ(Texts(p.ChannelList()), channelNumbers(1, 5)); }},
        {"0x10: the profile's frequency", 0x10, false, {P::RowFrequency},
         [](P& p) { EXPECT_EQ(p.FrequencyEdit().GetWindowText(), "445.1250 MHz"); }},
        {"0x20: the block's frequency and powers, nearest selected", 0x20, true, {P::RowFrequency, P::RowPower},
         [](P& p) {
             EXPECT_EQ(p.FrequencyEdit().GetWindowText(), "438.1250 MHz");
             EXPECT_EQ(Texts(p.PowerList()), QStringList({"100 mW", "250 mW", "500 mW", "1 W", "2 W"}));
             // 700 mW has no entry of its own: 500 is 200 away and 1000 is 300 away, so 500 is
             // selected.
             EXPECT_EQ(Selected(p.PowerList()), "500 mW");
         }},
        {"0x20000: list P2", 0x20000, true, {P::RowFrequency, P::RowProtocol},
         [](P& p) {
             EXPECT_EQ(Texts(p.ProtocolList()), QStringList({"3AS", "4FSK", "GMSK", "TrimTalk"}));
             EXPECT_EQ(Selected(p.ProtocolList()), QString()); // 12 is none of them
         }},
        {"0x200000: the block's channel names", 0x200000, true, {P::RowChannel},
         [](P& p) {
             EXPECT_EQ(Texts(p.ChannelList()), QStringList({"North", "South", "East"}));
             // m_CurrentChannel counts from 0, so 1 is the second name; the profile's Channel of 5
             // plays no part.
             EXPECT_EQ(Selected(p.ChannelList()), "South");
         }},
        {"0x2000: P1 by the supported ids, spacings, scrambling, power", 0x2000, true,
         {P::RowFrequency, P::RowProtocol, P::RowSpacing, P::RowScrambling, P::RowPower},
         [](P& p) {
             // The radio reports ids 1, 12, 13 and 99. The first three have names and 99 is
             // dropped, which leaves three entries.
             EXPECT_EQ(Texts(p.ProtocolList()),
                       QStringList({"Simplex Rx", "Transprnt w/EOT Rx", "Transprnt w/EOT Tx"}));
             EXPECT_EQ(Selected(p.ProtocolList()), "Transprnt w/EOT Rx");
             EXPECT_EQ(Texts(p.SpacingList()), QStringList({"6.25kHz", "12.5kHz", "20kHz", "25kHz"}));
             EXPECT_EQ(Selected(p.SpacingList()), "12.5kHz");
             EXPECT_EQ(p.ScramblingList().GetCount(), 256);
             EXPECT_EQ(p.ScramblingList().GetLBText(0), "Off");
             EXPECT_EQ(Selected(p.ScramblingList()), "7");
         }},
        {"0x8: no rows of this page", 0x8, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        radio.reads = 0;
        radio.block = Block2000();
        radio.block.m_ChannelCount = 3;
        radio.block.m_Channels[0].m_Label = "North";
        radio.block.m_Channels[1].m_Label = "South";
        radio.block.m_Channels[2].m_Label = "East";
        radio.block.m_CurrentChannel = 1;
        connect();
        profileRadio().Model = c.model;
        profileRadio().Channel = 5;
        profileRadio().Frequency = 445.125;
        run(4, [&](P& p) {
            EXPECT_EQ(p.ReadBack(), c.reads ? 1 : 0);
            QList<P::Row> shown;
            for (int r = 0; r < P::RowCount; ++r)
                if (p.RowShown(P::Row(r)))
                    shown << P::Row(r);
            EXPECT_EQ(shown, c.rows);
            if (c.check)
                c.check(p);
            return IDCANCEL;
        });
        EXPECT_EQ(radio.reads, c.reads ? 1 : 0);
        EXPECT_EQ(radio.writes, 0);
        g2.Disconnect(1, 0);
    }
}

TEST_F(PageRad, OkWritesExactlyTheChosenValues)
{
    connect();
    profileRadio().Model = 0x2000;
    const int result = run(4, [&](P& p) {
        Select(p, p.ProtocolList(), P::IdProtocol, 13);
        Select(p, p.SpacingList(), P::IdSpacing, 25000);
        Select(p, p.ScramblingList(), P::IdScrambling, 200);
        Select(p, p.PowerList(), P::IdPower, 1000);
        // A bare number is taken as megahertz: 445.125 becomes 445125000 Hz in the block and is
        // shown again with four decimals and the unit.
        TypeFrequency(p, "445.125");
        EXPECT_EQ(p.FrequencyEdit().GetWindowText(), "445.1250 MHz");
        EXPECT_EQ(p.Block().m_Frequency, 445125000.0);
        // Leaving the edit without a change changes nothing.
        TypeFrequency(p, "445.1250 MHz");
        EXPECT_EQ(p.Block().m_Frequency, 445125000.0);
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // For this link type the profile holds megahertz, while the block and the command use hertz.
    EXPECT_DOUBLE_EQ(profileRadio().Frequency, 445.125);
    EXPECT_EQ(profileRadio().Protocol, 13);
    ASSERT_EQ(writesSeen().size(), 1);
    // One command carries all five changes. Channel and rate have no row for this model and go out
    // as 0.
    EXPECT_EQ(writesSeen()[0],
              "RADIO SET hz=445125000 channel=0 protocol=13 spacing=25000 scrambling=200 mw=1000 rate=0");
}

TEST_F(PageRad, ARefusedWriteKeepsThePageOpen)
{
    connect();
    profileRadio().Model = 0x20;
    refuseWrites = true;
    run(4, [&](P& p) {
        Select(p, p.PowerList(), P::IdPower, 250);
        // Called directly, so the body keeps running after the refusal and can look at the page
        // while it is still open.
        p.OnOK();
        EXPECT_EQ(radio.writes, 1);
        EXPECT_EQ(errorsShown(), 1);
        refuseWrites = false;
        return IDOK;
    });
    // The counter includes the refused attempt: one refused plus one accepted.
    EXPECT_EQ(radio.writes, 2);
    EXPECT_EQ(radio.block.m_Power, 250);
}

TEST_F(PageRad, UnreadableFrequencyIsRefusedAndNothingChanges)
{
    connect();
    profileRadio().Model = 0x20;
    QStringList notices;
    run(4, [&](P& p) {
        // The prompt opens inside TypeFrequency(), so its answer must be queued before the text is
        // typed. The cast relies on that dialog being a CPrompt.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            notices << static_cast<CPrompt*>(d)->GetMessage();
            return IDOK;
        });
        TypeFrequency(p, "four hundred");
        EXPECT_EQ(p.FrequencyEdit().GetWindowText(), "438.1250 MHz");
        EXPECT_EQ(p.Block().m_Frequency, 438125000.0);
        // OK with the bad text still there is refused the same way.
        ModalScript::QueueAnswer(IDOK);
        // No focus message is sent this time, so OnOK() itself has to find the unread text.
        p.FrequencyEdit().SetWindowText("x");
        p.OnOK();
        EXPECT_EQ(radio.writes, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(notices, QStringList{CLoadStr(P::TextBadFrequency)});
    EXPECT_EQ(profileRadio().Frequency, 0.0);
}

TEST_F(PageRad, NoDriverOrAFailedReadEndsTheOpeningWithCancel)
{
    RealModalRuns real;
    profileRadio().Model = 0x20;
    {
        // Not connected yet, so there is no driver to read from and the page ends before its rows
        // are shown.
        P page(g2.GetConfig());
        EXPECT_EQ(page.DoModalForLink(4), IDCANCEL);
        EXPECT_FALSE(page.RowShown(P::RowFrequency));
    }
    rx.script("RADIO?", {"ERR"});
    connect();
    {
        P page(g2.GetConfig());
        EXPECT_EQ(page.DoModalForLink(32), IDCANCEL);
        EXPECT_FALSE(page.RowShown(P::RowBeam));
    }
    // One read in total: the opening without a connection did not reach the radio.
    EXPECT_EQ(radio.reads, 1);
    EXPECT_EQ(errorsShown(), 1);
}

// Service bit 2 goes with box A and bit 4 with box B. With bit 2 alone there is nothing to choose,
// so box A is shown ticked but locked and the mode becomes 2.
TEST_F(PageRad, LBandBeamsRateAndServiceBoxes)
{
    struct Case
    {
        const char* name;
        std::uint32_t receiver;
        std::uint32_t services;
        int modeBefore;
        int beams;
        QString beam;
        bool boxA, boxAEnabled, boxB;
        int modeAfter;
    };
    const Case cases[] = {
        {"both services", kModel, 6, 4, 10, "1539.9725 MHz (AORE)", true, true, true, 4},
        {"VBS only: box A fixed on, mode exactly 2", kModel, 2, 6, 10, "1539.9725 MHz (AORE)", true, false, false,
         2},
        {"HP only", kModel, 4, 6, 10, "1539.9725 MHz (AORE)", false, true, true, 6},
        {"model 0x40004 has no beams", 0x40004, 6, 2, 0, QString(), true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        radio.block = RadioModemSetup();
        radio.block.m_Frequency = 1539972500;
        radio.block.m_LinkRate = 1200;
        connect();
        CGPSConfig& config = g2.GetConfig();
        config.WorkingProfile.Model = c.receiver;
        config.CurrentModel.LBandServices = c.services;
        config.WorkingProfile.OmniSTAR.Mode = c.modeBefore;
        run(32, [&](P& p) {
            EXPECT_EQ(p.GetTitle(), CLoadStr(P::TextLBandTitle));
            EXPECT_EQ(p.BeamList().GetCount(), c.beams);
            EXPECT_EQ(Selected(p.BeamList()), c.beam);
            EXPECT_EQ(Texts(p.RateList()), QStringList({"300", "600", "1200", "2400", "4800"}));
            EXPECT_EQ(Selected(p.RateList()), "1200");
            EXPECT_FALSE(p.RateList().IsWindowEnabled());
            EXPECT_EQ(p.RowShown(P::RowServiceA), c.boxA);
            EXPECT_EQ(p.RowShown(P::RowServiceB), c.boxB);
            if (c.boxA)
                EXPECT_EQ(bool(p.ServiceA().IsWindowEnabled()), c.boxAEnabled);
            // The tick follows the mode even for a hidden box: with "HP only" the mode stays 6,
            // and 6 & 2 leaves box A ticked though not shown.
            EXPECT_EQ(p.ServiceA().GetCheck(), (c.modeAfter & 2) ? 1 : 0);
            EXPECT_FALSE(p.RowShown(P::RowFrequency));
            return IDCANCEL;
        });
        // The page was cancelled, yet in the "VBS only" case the mode has still gone from 6 to 2.
        EXPECT_EQ(config.WorkingProfile.OmniSTAR.Mode, c.modeAfter);
        config.WorkingProfile.Model = kModel;
        g2.Disconnect(1, 0);
    }
}

TEST_F(PageRad, ChoosingABeamAndTheServicesWritesBack)
{
    radio.block.m_Frequency = 1539972500;
    connect();
    CGPSConfig& config = g2.GetConfig();
    config.CurrentModel.LBandServices = 6;
    config.WorkingProfile.OmniSTAR.Mode = 2;
    run(32, [&](P& p) {
        Select(p, p.BeamList(), P::IdBeam, 1535125000);
        // B is ticked before A is cleared, so the mode goes from 2 through 6 to 4 and a service is
        // chosen at each step.
        p.ServiceB().SetCheck(1);
        p.WindowProc(WM_COMMAND, MAKELONG(WORD(P::IdServiceB), BN_CLICKED), 0);
        p.ServiceA().SetCheck(0);
        p.WindowProc(WM_COMMAND, MAKELONG(WORD(P::IdServiceA), BN_CLICKED), 0);
        return IDOK;
    });
    EXPECT_EQ(config.WorkingProfile.OmniSTAR.Mode, 4);
    // For this link type the profile's frequency is in hertz, unlike the megahertz kept for link
    // type 4.
    EXPECT_DOUBLE_EQ(config.WorkingProfile.Radio.Frequency, 1535125000.0);
    EXPECT_EQ(radio.block.m_Frequency, 1535125000.0);
}

TEST_F(PageRad, RowPositionsInBothOrientations)
{
    for (int landscape : {1, 0}) {
        SCOPED_TRACE(landscape);
        if (landscape)
            App().SetScreen(640, 480, true);
        else
            App().SetScreen(480, 640, true);
        App().landscape = landscape;
        connect();
        profileRadio().Model = 0x2000;
        run(4, [&](P& p) {
            const QImage img = pageshots::ShootAndCheck(
                p, landscape ? "gnss_radio_page_640x480" : "gnss_radio_page_480x640",
                {&p.FrequencyEdit(), &p.ProtocolList(), &p.SpacingList(), &p.ScramblingList(), &p.PowerList()});
            const int labelX = DlgScaleX(landscape ? 10 : 5), fieldX = DlgScaleX(landscape ? 150 : 100);
            CWnd* fields[] = {&p.FrequencyEdit(), &p.ProtocolList(), &p.SpacingList(), &p.ScramblingList(),
                              &p.PowerList()};
            for (int row = 0; row < 5; ++row) {
                const QRect g = fields[row]->GetWidget()->geometry();
                EXPECT_EQ(g.left(), fieldX) << row;
                // Rows are 30 units apart and start at 35: 35, 65, 95, 125 and 155 before scaling.
                EXPECT_EQ(g.top(), DlgScaleY(35 + 30 * row)) << row;
            }
            const QRect label = p.FrequencyLabel().GetWidget()->geometry();
            EXPECT_EQ(label.left(), labelX);
            EXPECT_EQ(label.top(), DlgScaleY(37));
            return IDCANCEL;
        });
        g2.Disconnect(1, 0);
    }
    // The loop ends in portrait, so the screen is put back to landscape for the L-band page.
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    radio.block.m_Frequency = 1539972500;
    radio.block.m_LinkRate = 1200;
    connect();
    g2.GetConfig().CurrentModel.LBandServices = 6;
    g2.GetConfig().WorkingProfile.OmniSTAR.Mode = 6;
    run(32, [&](P& p) {
        pageshots::ShootAndCheck(p, "gnss_lband_page_640x480", {&p.BeamList(), &p.RateList(), &p.ServiceA(), &p.ServiceB()});
        return IDCANCEL;
    });
}

// The correction-link page's device item opens the page for a simple radio
// and the channel dialog for one that has it.
TEST_F(PageRad, OpenedFromTheCorrectionLinkPagesDeviceItem)
{
    // A receiver that offers radio links on its port 1.
    CGPSConfig& config = g2.GetConfig();
    for (const G2ReceiverModel& r : config.GetCatalogue())
        if (r.ModelId == kModel) {
            // The row is copied, changed and put back through ReplaceCatalogueRow(); SelectModel()
            // comes after that so the current model is taken from the changed row.
            G2ReceiverModel row = r;
            row.LinkTypes |= 4;
            row.RadioModels |= 0x2 | 0x20;
            row.RadioPorts = 2 | 4;
            config.ReplaceCatalogueRow(row);
        }
    config.SelectModel(kModel, 0);
    config.WorkingProfile.Correction.Port.Port = 1;
    connect();
    radio.record = [](G2DataRadioConfig& r) { r.AddProtocol(1, QStringLiteral("Transparent"), 1); };
    struct Case
    {
        int radioModel;
        const char* opened;
    };
    for (const Case& c : {Case{0x20, "page"}, Case{0x2, "dialog"}}) {
        SCOPED_TRACE(c.opened);
        profileRadio().Model = c.radioModel;
        CPageGPSCfgLnk link(g2);
        QString opened;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // Queued from inside the link page's own answer, because the click below opens the
            // second dialog at once and this answer has to be waiting for it.
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                opened = dynamic_cast<CPageGPSCfgRad*>(d) ? "page" : dynamic_cast<CGPSDlgRadio*>(d) ? "dialog" : "other";
                return IDCANCEL;
            });
            link.Tree().SendNotify(OTN_CLICK, link.GetItem(CPageGPSCfgLnk::ItLinkDevice));
            return IDCANCEL;
        });
        link.DoModal();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(config.WorkingProfile.Correction.Mode, 4);
    }
    EXPECT_EQ(radio.reads, 2);
}

} // namespace
