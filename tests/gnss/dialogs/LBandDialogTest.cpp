// The L-band service dialog on a receiver played on the pseudo-terminal: the
// test driver reads its L-band record from the script ("LBAND?") and sends
// the record and the profile's service values as one line ("LBAND SET ..."),
// so what reaches the receiver is what the dialog left in them.
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2SkelvarService.h"
#include "gnss/dialogs/GPSDlgLBand.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"
#include "gnss/dialogs/TreePageItems.h"
#include "gnss/pages/PageShots.h"
#include "gnss/tasks/TaskTestSupport.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using namespace tasktest;
using D = CGPSDlgLBand;
using treepage::SelectedData;

constexpr std::uint32_t kConnectModel = 0x400001; // connected; the layout's model is set after
// The layout table in the first test pairs these four with the beam, OmniSTAR, Skelvar and switch
// layouts. kConnectModel has no layout, which the test of bad starts relies on.
constexpr std::uint32_t kBeamModel = 0x00010001, kOmniModel = 0x00800008, kSkelvarModel = 0x20000001,
                        kSwitchModel = 0x00040002;

// What the receiver reports; read on the connection thread while the test
// waits, so it is set before the dialog runs.
struct LBandReceiver
{
    // Fills the driver's record after it has been reset, so fields it leaves alone keep their
    // reset values. An empty function is allowed and leaves the whole record reset. The two
    // counters are atomic because the connection thread raises them while the test thread reads
    // them; they count attempts, refused ones included.
    std::function<void(G2DataLBandConfig&)> record;
    std::atomic<int> reads{0};
    std::atomic<int> sends{0};
};

QByteArray Number(double v, int decimals = 0)
{
    // Fixed notation keeps all digits of a frequency: 1539882500 prints as such, where the default
    // format with six significant digits would give 1.53988e+09.
    return QByteArray::number(v, 'f', decimals);
}

// The record and the profile's service values as the receiver sees them.
QByteArray Describe(const G2DataLBandConfig& r, const structProfileG2& p)
{
    // The tests compare this line as a whole or by its start, middle or end, so a change in the
    // order, the spacing or the decimals breaks their expected strings. The lists keep a comma
    // after the last entry, as in "modes=0,0,0,0,0,", and an empty beam list leaves "beams="
    // followed directly by a blank.
    QByteArray line = "LBAND SET on=" + QByteArray::number(r.m_ServiceSwitch) + " modes=";
    for (int m : r.m_Modes)
        line += QByteArray::number(m) + ',';
    line += " fom=" + QByteArray::number(r.m_Recovery) + " code=" + r.m_AccessCode.toLatin1() +
            " beam=" + Number(r.m_SelectedBeam) + " rate=" + QByteArray::number(r.m_Ints5[0]) +
            " user=" + Number(r.m_Double7) + '/' + QByteArray::number(r.m_Int7) +
            " seed=" + QByteArray::number(r.m_AutoSeedMode) + " offset=" + Number(r.m_DatumOffset[0], 4) + ',' +
            Number(r.m_DatumOffset[1], 4) + ',' + Number(r.m_DatumOffset[2], 4) + " beams=";
    // Beams are written in record order as name and whole hertz, which lets a test see both a
    // changed frequency and an entry that was left alone.
    for (int i = 0; i < r.GetBeamCount(); ++i)
        line += r.GetBeam(i)->m_Name.toLatin1() + ':' + Number(r.GetBeam(i)->m_Frequency) + ',';
    const structLBandG2& l = p.LBand;
    line += " channel=" + QByteArray::number(l.ChannelSelection) + '/' + QByteArray::number(l.UserDefSatID) + '/' +
            Number(l.UserDefSatFreq, 4) + " mp=" + QByteArray::number(l.SourceMP) +
            " auto=" + QByteArray::number(l.SourceAutoSwitch) + " datum=" + QByteArray::number(l.DatumTransMode) +
            " omni=" + QByteArray::number(p.OmniSTAR.Mode);
    return line;
}

class LBandDriver : public TaskDriver
{
public:
    // rx is only borrowed: the receiver is a member of the fixture, shared by the test and the
    // driver, and has to outlive the driver.
    LBandDriver(const DriverScript& s, CallLog* log, LBandReceiver* rx) : TaskDriver(s, log), m_rx(rx) {}
    // Shutdown() is called here, while the overrides of this class are still in force. Once the
    // base destructor runs, virtual calls no longer reach GetLBandConfig() and the others below.
    ~LBandDriver() override { Shutdown(); }
    // The connection thread's pause after a task has nothing to wait for.
    void Pause(int) override {}
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        // Only a frame of exactly these three bytes counts as a refusal; other frames go to the
        // base class. The script answers ERR with CR LF, so the comparison relies on the line end
        // having been taken off.
        if (QByteArray(frame, length) != "ERR")
            return TaskDriver::ProcessReceivedData(frame, length, verdict);
        *verdict = kRefused;
        return 1;
    }
    int GetLBandConfig() override
    {
        // Counted before the command goes out, so a refused read counts too. On a refusal the
        // function returns before Reset() and the record keeps its former content.
        ++m_rx->reads;
        if (SendCommand("LBAND?\r\n", 0, 2, 1, 0) != kAccepted)
            return 0;
        m_LBandConfig.Reset();
        if (m_rx->record)
            m_rx->record(m_LBandConfig);
        return 1;
    }
    int SetLBandConfig() override
    {
        // The attempt is counted before the answer is known, as for reads. The line is built from
        // the record and the profile at this moment, so later changes in the dialog show only in
        // the next send.
        ++m_rx->sends;
        const QByteArray line = Describe(m_LBandConfig, *GetProfile()) + "\r\n";
        // line has to stay alive during the call, because constData() points into its buffer.
        return SendCommand(line.constData(), int(line.size()), 2, 1, 0) == kAccepted ? 1 : 0;
    }

private:
    LBandReceiver* m_rx;
};

// The records of the four families.
void BeamRecord(G2DataLBandConfig& r)
{
    r.m_ServiceSerial = QStringLiteral("PPP-4411");
    r.m_AccessCode = QStringLiteral("ab12");
    r.m_Text3 = QStringLiteral("Granted");
    r.m_ServiceSwitch = 1;
    // The last argument is the name that Describe() prints and the one the User bands are
    // recognised by. The extra entry "Other" stands between User2 and User3, so User3 has index 4
    // and not 3, and a band looked up by position would show the wrong frequency.
    r.AddBeam(QStringLiteral("AORE"), 1539882500.0, 1200, QStringLiteral("LBAS1|AORE"));
    r.AddBeam(QString(), 1545000000.0, 1200, QStringLiteral("User1"));
    r.AddBeam(QString(), 0.0, 1200, QStringLiteral("User2"));
    r.AddBeam(QStringLiteral("ignored"), 1.5e9, 600, QStringLiteral("Other"));
    r.AddBeam(QString(), 1546500000.0, 1200, QStringLiteral("User3"));
    // In this family the selected beam is an index into the list: 1 is User1. The OmniSTAR record
    // keeps a frequency in the same field.
    r.m_SelectedBeam = 1;
    r.m_AutoSeedMode = 2;
    // Offsets are in metres and shown in US survey feet of 1200/3937 m: 0.3048006096 shows as
    // 1.000' and -1.5 as -4.921'.
    r.m_DatumOffset[0] = 0.3048006096;
    r.m_DatumOffset[1] = -1.5;
    r.m_DatumOffset[2] = 0.0;
}

void OmniRecord(G2DataLBandConfig& r)
{
    r.m_ServiceSerial = QStringLiteral("OMNI-77");
    r.m_ServiceSwitch = 1;
    // The odd 5 Hz do not show in the list, where 1557845005 Hz reads 1557.8450, but they must
    // survive when the choice is stored. The third beam has a rate of 300, which is neither 600
    // nor 1200.
    r.AddBeam(QString(), 1557845005.0, 1200, QStringLiteral("AM-Sat"));
    r.AddBeam(QString(), 1535137500.0, 600, QStringLiteral("EA-Sat"));
    r.AddBeam(QStringLiteral("Odd"), 1536000000.0, 300, QStringLiteral("X"));
    // Selected by frequency in hertz together with the rate in m_Ints5[0]; the pair has to match a
    // beam of the list. The user's own frequency and rate are kept apart in m_Double7 and m_Int7.
    r.m_SelectedBeam = 1557845005.0;
    r.m_Ints5[0] = 1200;
    r.m_Double7 = 1551489000.0;
    r.m_Int7 = 600;
}

void SkelvarRecord(G2DataLBandConfig& r)
{
    // The fields are pointers into r, so writing through them changes the record itself although f
    // is const. They are valid only as long as r is. The family has no members of its own in the
    // record: the value 9 set here, for example, is sent as "fom=9".
    const G2SkelvarRecord f = G2SkelvarFields(r);
    *f.On = 1;
    *f.Source = 0;
    *f.Vantix = 1;
    *f.VantixOtherBases = 0;
    *f.RapidRecovery = 1;
    *f.RapidRecoveryValue = 9;
    *f.PrimaryCaster = 1;
    *f.BackupCaster = 0;
}

void SwitchRecord(G2DataLBandConfig& r)
{
    r.m_ServiceSwitch = 0;
}

// Every row of the tree in order: "label=value".
QStringList Rows(D& d)
{
    QStringList out;
    // The walk is depth first, a heading before its children. It is a std::function captured by
    // reference because a lambda cannot otherwise name itself for the recursive call.
    std::function<void(COptionTreeItem*)> walk = [&](COptionTreeItem* item) {
        for (; item; item = item->GetNextSibling()) {
            out << item->GetLabel() + u'=' + D::ValueText(item);
            walk(item->GetFirstChild());
        }
    };
    // Starts below the root item, so the root does not appear in the list. Headings come out with
    // nothing after the equals sign.
    walk(d.Tree().GetRootItem()->GetFirstChild());
    return out;
}

// Fixture that joins the scripted receiver, the test driver and the dialog. A test calls
// connectAs() once, may change the profile or the receiver's record, and then opens dialogs with
// run(); sent() and the counters tell what reached the receiver.
class LBandDialog : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        // Each class name gets the same factory, so the driver made is an LBandDriver whichever
        // name is asked for. The factory hands out pointers to members of this fixture.
        for (const QString& c : kClasses)
            G2RegisterDriverClass(c, [this] { return new LBandDriver(script, &calls, &receiver); });
        driverServices().endWait = [this](const QString& e) { waitEnds << e; };
        // The flags are looked at for each line received, so a test can switch a refusal on or off
        // while a dialog is open. Lines other than the two commands get an empty array.
        rx.answerOthers([this](const QByteArray& line) -> QByteArray {
            if (line.startsWith("LBAND?"))
                return refuseRead.load() ? "ERR\r\n" : "OK\r\n";
            if (line.startsWith("LBAND SET"))
                return refuseSend.load() ? "ERR\r\n" : "OK\r\n";
            return QByteArray();
        });
        // US survey feet with three decimals give the offset texts the tests expect, such as
        // 1.000'.
        units.SetUnitLen(UL_UsFoot);
        units.SetPrecLen(3);
        App().SetUtility(&units);
    }
    void TearDown() override
    {
        // The application was given a pointer to the member units, so it is cleared before the
        // fixture is destroyed.
        App().SetUtility(nullptr);
        TaskTest::TearDown();
    }
    // Connects a plain receiver and gives the profile the layout's model.
    void connectAs(std::uint32_t model, std::function<void(G2DataLBandConfig&)> record)
    {
        receiver.record = std::move(record);
        // A failed assertion here leaves only connectAs(), not the test that called it. The
        // connection is made with the plain model and the layout's model is put in afterwards.
        ASSERT_TRUE(connect(kConnectModel, 4, Row{}));
        profile().Model = model;
        // Waits that ended while connecting are dropped, so tests see only those of the dialog.
        waitEnds.clear();
    }
    int run(const std::function<int(D&)>& body)
    {
        D dlg(g2.GetConfig());
        // The body runs while the dialog is open, after its record has been read and its tree
        // built, and its return value becomes the result of DoModal(). The answer has to be queued
        // first, because DoModal() does not return before it is given.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(dlg); });
        return dlg.DoModal();
    }
    QList<QByteArray> sent() const
    {
        // Refused lines are in the list too, since they are picked from what the receiver got and
        // not from what it accepted.
        QList<QByteArray> out;
        for (const QByteArray& l : rx.received())
            if (l.startsWith("LBAND SET"))
                out << l;
        return out;
    }
    // The next message box: its text noted.
    void noteMessage()
    {
        // Has to be queued just before the call that opens the message, as that call waits for the
        // answer. The cast relies on the next modal dialog being a CPrompt; any other kind would
        // need its own answer.
        ModalScript::QueueAnswer([this](CDialog* p, const QString&) {
            messages << static_cast<CPrompt*>(p)->GetMessage();
            return IDOK;
        });
    }
    static COptionTreeItemComboBox* Combo(D& d, int which) { return treepage::Combo(d.ItemAt(which)); }
    static COptionTreeItemEdit* Edit(D& d, int which) { return treepage::Edit(d.ItemAt(which)); }
    static void Choose(D& d, int which, int value)
    {
        // Selecting alone does not run the dialog's reaction to a change, so OnItemChanged() is
        // called by hand. Tests that only want a value read back use SelectExact() without it.
        treepage::SelectExact(Combo(d, which), value);
        d.OnItemChanged(d.ItemAt(which));
    }
    // The driver's own record and not a copy, so a test sees what the dialog has just stored. It
    // needs a connected driver.
    G2DataLBandConfig& record() { return g2.GetDriver()->m_LBandConfig; }
    structLBandG2& lband() { return profile().LBand; }

    LBandReceiver receiver;
    std::atomic<bool> refuseRead{false}, refuseSend{false};
    QStringList waitEnds, messages;
    CSurveyUtility units;
};

TEST_F(LBandDialog, EachFamilyGetsItsLayoutTitleAndHelp)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<void(G2DataLBandConfig&)> record;
        D::Layout layout;
        int title;
        const char* help;
        QStringList rows;
    };
    // These values are shown only by the Skelvar layout; the other three cases must not be
    // affected by them.
    auto skelvarProfile = [this] {
        structLBandG2& l = lband();
        l.SourceAutoSwitch = 1;
        l.ChannelSelection = 1;
        l.UserDefSatID = 600;
        l.UserDefSatFreq = 1545.0;
        l.SourceMP = 3;
        l.DatumTransMode = G2DatumGda94;
    };
    // The rows are the complete tree in order, so an added, missing or moved row fails as well as
    // a wrong value. Some values are converted on the way: the code "ab12" shows in upper case, a
    // band of 0 Hz shows empty, and 1557845005 Hz shows as 1557.8450.
    const Case cases[] = {
        {"beam", kBeamModel, BeamRecord, D::LayoutBeam, D::TextTitleBeam, "gps_lband_configuration.htm",
         {"L-Band=", "Service=On", "User ID=PPP-4411", "Access Code=AB12", "Access Status=Granted", "Beam=User1",
          "Band - User1=1545.0000 MHz", "Band - User2=", "Band - User3=1546.5000 MHz", "Auto Seed=",
          "Seed Mode=RTK Fixed", "Datum Offset=", "Offset X=1.000'", "Offset Y=-4.921'", "Offset Z=0.000'"}},
        {"OmniSTAR", kOmniModel, OmniRecord, D::LayoutOmniStar, D::TextTitleOmniStar, "gps_lband_configuration.htm",
         {"L-Band=", "Service=On", "OmniSTAR ID=OMNI-77", "Frequency (MHz)=1557.8450 (AM-Sat)",
          "User Frequency (MHz)=1551.4890", "Data Rate=600", "VBS=1", "HP=0", "HP Reference Masks=",
          "Station 1=", "Station 2=", "Station 3=412", "Station 4=", "Station 5=", "Station 6="}},
        {"Skelvar", kSkelvarModel, SkelvarRecord, D::LayoutSkelvar, D::TextTitleSkelvar, "GPS_PyrloSkelvarSetup.htm",
         {"General=", "Service=On", "Source=Skelvar", "Auto Switch to Skelvar Over IP=1", "Vantix=On",
          "Vantix (3rd party)=Off", "Rapid Recovery=On", "Rapid Recovery FOM=9", "Skelvar=", "Channel=User Defined",
          "User Channel=600", "User Frequency (MHz)=1545.0000", "Skelvar Over IP=", "Primary Caster=Available",
          "Backup Caster=Not Available", "Mountpoint=FULL30", "Datum Transformation=", "Datum=GDA94",
          "Translation X (mm)=-45.9100", "Translation Y (mm)=-29.8500", "Translation Z (mm)=-20.3700",
          "Rotation X (mas)=-1.6705", "Rotation Y (mas)=0.4594", "Rotation Z (mas)=1.9356", "Scale (ppb)=7.0700",
          "Reference Epoch=1994", "Rate X (mm/yr)=-4.6600", "Rate Y (mm/yr)=3.5500", "Rate Z (mm/yr)=11.2400",
          "Rotation Rate X (mas/yr)=1.7454", "Rotation Rate Y (mas/yr)=1.4868", "Rotation Rate Z (mas/yr)=1.2240",
          "Scale Rate (ppb/yr)=0.2490"}},
        {"switch", kSwitchModel, SwitchRecord, D::LayoutSwitch, D::TextTitleSwitch, "", {"L-Band=", "Service=Off"}},
    };
    connectAs(kConnectModel, nullptr);
    // Mode 2 shows as VBS on and HP off. Masks count from 0 and stations from 1, so the mask at
    // index 2 appears in the row Station 3.
    profile().OmniSTAR.Mode = 2;
    profile().OmniSTAR.HPReferenceMask[2] = 412;
    skelvarProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.record = c.record;
        profile().Model = c.model;
        // Taken before each dialog opens, so the check after it proves exactly one read per
        // dialog.
        const int readsBefore = receiver.reads;
        run([&](D& d) {
            EXPECT_EQ(d.GetLayout(), c.layout);
            EXPECT_EQ(d.GetTitle(), CLoadStr(c.title));
            EXPECT_EQ(d.HelpPageName(), QString::fromLatin1(c.help));
            EXPECT_EQ(Rows(d), c.rows);
            return IDCANCEL;
        });
        EXPECT_EQ(receiver.reads, readsBefore + 1);
    }
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(LBandDialog, BadStartsEndWithCancelBeforeTheTreeShows)
{
    RealModalRuns real;
    // No layout for the model: nothing is read, no wait at all.
    connectAs(kConnectModel, BeamRecord);
    {
        // No answer is queued for this dialog: it has to end by itself with IDCANCEL, and an empty
        // list of labels shows that no tree was built.
        D d(g2.GetConfig());
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_EQ(d.GetTitle(), CLoadStr(D::TextTitle));
        EXPECT_TRUE(d.ShownLabels().isEmpty());
    }
    EXPECT_EQ(receiver.reads, 0);
    EXPECT_TRUE(waitEnds.isEmpty());
    // The receiver refuses the read: the wait ends with the problem.
    profile().Model = kBeamModel;
    // The model now has a layout, so the dialog goes as far as the read; the count rises to 1 even
    // though the receiver refuses.
    refuseRead = true;
    {
        D d(g2.GetConfig());
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_TRUE(d.ShownLabels().isEmpty());
    }
    EXPECT_EQ(receiver.reads, 1);
    EXPECT_EQ(waitEnds, QStringList{"Configuration problem."});
    // No driver counts as a failed read.
    g2.Disconnect(1, 0);
    {
        D d(g2.GetConfig());
        EXPECT_EQ(d.DoModal(), IDCANCEL);
    }
    // Still 1 from the refused read before: without a driver there was nothing to call.
    EXPECT_EQ(receiver.reads, 1);
}

TEST_F(LBandDialog, BeamLayoutReadsBackAndReformatsWithoutRebuilding)
{
    connectAs(kBeamModel, BeamRecord);
    run([&](D& d) {
        // Kept to compare with the item after the change. If the tree were rebuilt, the row would
        // be another object and an edit in progress would be lost.
        COptionTreeItem* band2 = d.ItemAt(D::ItBand2);
        // Blanks around the number and the unit behind it are accepted, which matters because the
        // dialog itself writes the unit into the field.
        Edit(d, D::ItBand2)->SetEditText(" 1550.25 MHz ");
        Edit(d, D::ItOffsetZ)->SetEditText("2");
        Edit(d, D::ItAccessCode)->SetEditText("xk-9");
        treepage::SelectExact(Combo(d, D::ItBeam), 0);
        treepage::SelectExact(Combo(d, D::ItAutoSeed), 3);
        // One change reads the whole tree: only Band 2 is reported, yet the offset typed above is
        // stored and reformatted as well.
        d.OnItemChanged(band2);
        // The new text does not appear within the call, so events have to be pumped before it can
        // be checked.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return Edit(d, D::ItBand2)->GetEditText() == "1550.2500 MHz"; }));
        EXPECT_EQ(d.ItemAt(D::ItBand2), band2) << "the tree is kept";
        EXPECT_EQ(Edit(d, D::ItOffsetZ)->GetEditText(), "2.000'");
        // 2 US survey feet are 2 * 1200 / 3937 = 0.6096012 m.
        EXPECT_DOUBLE_EQ(record().m_DatumOffset[2], 2 * 1200.0 / 3937.0);
        EXPECT_EQ(record().GetBeam(2)->m_Frequency, 1550250000.0);
        // Cleared: 0 Hz, shown empty; not a number: kept.
        Edit(d, D::ItBand1)->SetEditText("");
        Edit(d, D::ItBand3)->SetEditText("fast");
        d.OnOK();
        return IDCANCEL;
    });
    ASSERT_EQ(sent().size(), 1);
    // Offsets are read back from the text shown, so the rounding to three decimals goes into the
    // record: Y came as -1.5, showed as -4.921' and is sent as -4.921 * 0.3048006 = -1.49992,
    // written -1.4999. User3 keeps its 1546500000 because "fast" is no number, and "Other" passes
    // through unchanged although it has no row.
    EXPECT_EQ(sent()[0], "LBAND SET on=1 modes=0,0,0,0,0, fom=7 code=XK-9 beam=0 rate=0 user=0/0 seed=3 "
                         "offset=0.3048,-1.4999,0.6096 beams=LBAS1|AORE:1539882500,User1:0,User2:1550250000,"
                         "Other:1500000000,User3:1546500000, channel=0/0/0.0000 mp=0 auto=0 datum=0 omni=1");
}

TEST_F(LBandDialog, BeamListWithoutUserBeamsLeavesTheBandsEmpty)
{
    connectAs(kBeamModel, [](G2DataLBandConfig& r) {
        r.AddBeam(QStringLiteral("AORE"), 1539882500.0, 1200, QStringLiteral("LBAS1|AORE"));
        r.m_SelectedBeam = 4; // no such entry: nothing selected
    });
    run([&](D& d) {
        for (int b : {D::ItBand1, D::ItBand2, D::ItBand3})
            EXPECT_EQ(Edit(d, b)->GetEditText(), "");
        // A beam that is not one of the User bands is still offered, labelled with its frequency
        // and text. The three band rows exist even when the record has no entry for them.
        EXPECT_EQ(Combo(d, D::ItBeam)->GetCount(), 1);
        EXPECT_EQ(Combo(d, D::ItBeam)->GetLBText(0), "1539.8825 MHz (AORE)");
        EXPECT_EQ(Combo(d, D::ItBeam)->GetCurSel(), -1);
        return IDCANCEL;
    });
}

// The access code shows in upper case as it is typed, the caret staying
// where the typing goes on; other fields keep the case they are given.
TEST_F(LBandDialog, TheAccessCodeTakesUpperCaseAsItIsTyped)
{
    connectAs(kBeamModel, BeamRecord);
    run([&](D& d) {
        // qobject_cast gives null if the editor is not a QLineEdit. The lambda returns int, so
        // ASSERT_NE, which needs a void function, cannot be used and the test leaves by hand.
        auto* line = qobject_cast<QLineEdit*>(Edit(d, D::ItAccessCode)->GetWidget());
        EXPECT_NE(line, nullptr);
        if (!line)
            return IDCANCEL;
        line->clear();
        QTest::keyClicks(line, "xk9");
        EXPECT_EQ(line->text(), "XK9");
        // Typing in the middle is the case that matters: setting a new text moves the caret of a
        // QLineEdit to the end. After "b" behind "XK" the caret must be at 3, between B and 9, and
        // not at 4.
        line->setCursorPosition(2);
        QTest::keyClicks(line, "b");
        EXPECT_EQ(line->text(), "XKB9");
        EXPECT_EQ(line->cursorPosition(), 3);
        auto* band = qobject_cast<QLineEdit*>(Edit(d, D::ItBand1)->GetWidget());
        EXPECT_NE(band, nullptr);
        if (band) {
            band->clear();
            QTest::keyClicks(band, "mhz");
            EXPECT_EQ(band->text(), "mhz");
        }
        return IDCANCEL;
    });
}

TEST_F(LBandDialog, AccessCodeWithCommandCharactersIsNotSent)
{
    struct Case
    {
        const char* code;
        bool sendable;
    };
    // An empty code may be sent. The refused ones contain a comma, semicolon, asterisk, dollar
    // sign, quote or control character.
    const Case cases[] = {{"AB12-CD", true}, {"", true},    {"A,B", false},   {"A;B", false},  {"A*1", false},
                          {"$JX", false},    {"A\"B", false}, {"A'B", false}, {"A\rB", false}, {"A\nB", false},
                          {"A\tB", false}};
    for (const Case& c : cases)
        EXPECT_EQ(D::IsSendableAccessCode(QString::fromLatin1(c.code)), c.sendable) << c.code;
    // The euro sign lies outside ASCII and Latin-1 and is refused as well.
    EXPECT_FALSE(D::IsSendableAccessCode(QString(QChar(0x20AC))));

    connectAs(kBeamModel, BeamRecord);
    run([&](D& d) {
        Edit(d, D::ItAccessCode)->SetEditText("abc;def");
        // Queued before OnOK(), which opens the message and waits for its answer.
        noteMessage();
        d.OnOK();
        EXPECT_EQ(messages, QStringList{CLoadStr(D::TextBadAccessCode)});
        // The row at fault is selected for the user, and the check comes before anything is
        // stored: the record still has the code in the lower case it arrived in.
        EXPECT_EQ(d.Tree().GetSelectedItem(), d.ItemAt(D::ItAccessCode));
        EXPECT_EQ(record().m_AccessCode, "ab12") << "the record keeps the code it had";
        return IDCANCEL;
    });
    EXPECT_EQ(receiver.sends, 0);
}

TEST_F(LBandDialog, OmniStarChoicePacksTheRateAndGivesItBack)
{
    // Packing: +2 for 1200, +1 for 600, +0 for any other rate.
    struct Pack
    {
        double hz;
        int rate;
        int data;
    };
    // The packed value has to fit an int: 3e9 is above 2147483647, so it gives 0, the same value
    // as the entry Auto Select.
    const Pack packs[] = {{1557845000.0, 1200, 1557845002},
                          {1557845000.0, 600, 1557845001},
                          {1557845000.0, 300, 1557845000},
                          {1557845005.0, 1200, 1557845007},
                          {3e9, 1200, 0}};
    for (const Pack& p : packs)
        EXPECT_EQ(D::PackedBeam(p.hz, p.rate), p.data) << p.hz << ' ' << p.rate;

    // Choosing each entry stores the beam as it came, with 600 or else 1200.
    // A beam of another rate comes back as 1200, which is no entry.
    struct Choice
    {
        int data;
        double beam;
        int rate;
        bool userEditable;
        int reselected;
    };
    // The first row traced: 1557845005 Hz at 1200 packs to 1557845007, is stored as 1557845005 and
    // 1200, and packs to the same entry again. The third: the entry 1536000000 is stored with
    // 1200, which packs to 1536000002; no entry has that value, so User Defined (1) is selected.
    const Choice choices[] = {{1557845007, 1557845005.0, 1200, false, 1557845007},
                              {1535137501, 1535137500.0, 600, false, 1535137501},
                              {1536000000, 1536000000.0, 1200, false, 1},
                              {0, 0.0, 1200, false, 0},
                              {1, 1.0, 1200, true, 1}};
    connectAs(kOmniModel, OmniRecord);
    run([&](D& d) {
        QStringList entries;
        for (int i = 0; i < Combo(d, D::ItFrequency)->GetCount(); ++i)
            entries << Combo(d, D::ItFrequency)->GetLBText(i);
        // The beams come first in record order, followed by the two fixed entries. A beam without
        // a text of its own is labelled with its name.
        EXPECT_EQ(entries, QStringList({"1557.8450 (AM-Sat)", "1535.1375 (EA-Sat)", "1536.0000 (Odd)", "Auto Select",
                                        "User Defined"}));
        for (const Choice& c : choices) {
            SCOPED_TRACE(c.data);
            // Set back for each pass, so the 600 expected for EA-Sat can come only from the choice
            // and does not carry over to the next entry.
            record().m_Ints5[0] = 1200;
            Choose(d, D::ItFrequency, c.data);
            // The frequency and rate rows can be edited only while User Defined is chosen.
            EXPECT_EQ(d.ItemAt(D::ItUserFrequency)->IsItemReadOnly(), !c.userEditable);
            EXPECT_EQ(d.ItemAt(D::ItDataRate)->IsItemReadOnly(), !c.userEditable);
            d.ReadItems();
            EXPECT_EQ(record().m_SelectedBeam, c.beam);
            EXPECT_EQ(record().m_Ints5[0], c.rate);
            // And the stored value selects the same entry again.
            d.BuildTree();
            // BuildTree() may replace the items, so the combo box is fetched again instead of
            // being kept from before.
            EXPECT_EQ(SelectedData(Combo(d, D::ItFrequency)), c.reselected);
        }
        return IDCANCEL;
    });
}

TEST_F(LBandDialog, OmniStarStoredChoicesSelectTheirEntry)
{
    struct Case
    {
        double selected;
        int rate;
        const char* shown;
    };
    // 0 and 1 are matched exactly, so 0.5 counts as a frequency that no beam has. EA-Sat exists at
    // 600 only: with 1200 it packs to 1535137502 instead of 1535137501, and User Defined is shown.
    const Case cases[] = {{0.0, 0, "Auto Select"},
                          {1.0, 0, "User Defined"},
                          {1535137500.0, 600, "1535.1375 (EA-Sat)"},
                          {1535137500.0, 1200, "User Defined"}, // no beam at that rate
                          {1499000000.0, 1200, "User Defined"},
                          {0.5, 0, "User Defined"}};
    connectAs(kOmniModel, OmniRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // The case is captured by value, because the function stays in the receiver after this
        // pass of the loop has ended.
        receiver.record = [c](G2DataLBandConfig& r) {
            OmniRecord(r);
            r.m_SelectedBeam = c.selected;
            r.m_Ints5[0] = c.rate;
        };
        run([&](D& d) {
            EXPECT_EQ(D::ValueText(d.ItemAt(D::ItFrequency)), c.shown);
            return IDCANCEL;
        });
    }
}

TEST_F(LBandDialog, OmniStarWritesTheSettingsEvenWhenTheSendFails)
{
    connectAs(kOmniModel, OmniRecord);
    profile().OmniSTAR.Mode = 2;
    refuseSend = true;
    const QString file = dir.file("Settings.xml");
    // Removed first, so that finding the file later proves it was written by the OK below.
    QFile::remove(file);
    run([&](D& d) {
        // User Defined comes first, since it is what opens the frequency and rate rows for
        // editing.
        Choose(d, D::ItFrequency, 1);
        Edit(d, D::ItUserFrequency)->SetEditText("1545.5");
        treepage::SelectExact(Combo(d, D::ItDataRate), 1200);
        treepage::Check(d.ItemAt(D::ItVbs))->SetCheck(FALSE);
        treepage::Check(d.ItemAt(D::ItHp))->SetCheck(TRUE);
        Edit(d, D::ItStation1)->SetEditText("17");
        Edit(d, D::ItStation1 + 1)->SetEditText("x9"); // no number: kept
        d.OnOK();
        // The settings are on disk although the receiver has refused the send, and the dialog is
        // still open for another try.
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(waitEnds.last(), "Configuration problem.");
        // A second OK sends the same values again.
        refuseSend = false;
        d.OnOK();
        return IDCANCEL;
    });
    // Mode 2 meant VBS alone; with VBS off and HP on it becomes 4.
    EXPECT_EQ(profile().OmniSTAR.Mode, 4);
    EXPECT_EQ(profile().OmniSTAR.HPReferenceMask[0], 17);
    ASSERT_EQ(sent().size(), 2);
    // Both attempts are in the list, the refused one too. Equal lines show that a failed send
    // changes none of the values.
    EXPECT_EQ(sent()[0], sent()[1]);
    // 1545.5 MHz goes out as 1545500000 Hz in the user part, while beam=1 marks the choice User
    // Defined.
    EXPECT_TRUE(sent()[1].contains(" beam=1 rate=1200 user=1545500000/1200 ")) << sent()[1].constData();
    EXPECT_TRUE(sent()[1].endsWith(" omni=4")) << sent()[1].constData();
}

TEST_F(LBandDialog, StationMasksLeftEmptyAreZero)
{
    connectAs(kOmniModel, OmniRecord);
    profile().OmniSTAR.HPReferenceMask[4] = 31;
    run([&](D& d) {
        EXPECT_EQ(Edit(d, D::ItStation1 + 4)->GetEditText(), "31");
        // Blanks count as empty and store 0, and 0 is shown as empty again. That differs from text
        // that is no number, which leaves the stored mask alone.
        Edit(d, D::ItStation1 + 4)->SetEditText("  ");
        d.ReadItems();
        EXPECT_EQ(profile().OmniSTAR.HPReferenceMask[4], 0);
        d.BuildTree();
        EXPECT_EQ(Edit(d, D::ItStation1 + 4)->GetEditText(), "");
        return IDCANCEL;
    });
}

TEST_F(LBandDialog, SkelvarDatumSwitchKeepsTheUserValues)
{
    connectAs(kSkelvarModel, SkelvarRecord);
    lband().ChannelSelection = 0;
    lband().UserDefSatID = 500;
    lband().UserDefSatFreq = 1540.0;
    lband().DatumTransMode = G2DatumUser;
    // The profile holds metres and arc seconds, the rows show millimetres and milliarcseconds:
    // 0.0123 becomes 12.3000 and 0.0021 becomes 2.1000.
    lband().DatumTransX = 0.0123;
    lband().DatumTransRz = 0.0021;
    lband().DatumTransScale = 1.5;
    lband().DatumRefYear = 2010;
    auto datumTexts = [](D& d) {
        QStringList out;
        // Relies on the item numbers from ItDatumFirst to ItDatumLast being consecutive and in row
        // order: 0 to 2 translations, 3 to 5 rotations, 6 scale, 7 epoch, then their rates, with
        // the scale rate at 14.
        for (int k = D::ItDatumFirst; k <= D::ItDatumLast; ++k)
            out << Edit(d, k)->GetEditText();
        return out;
    };
    auto editable = [](D& d) {
        COptionTreeItemEdit* e = Edit(d, D::ItDatumFirst);
        // Both conditions are needed: with a fixed datum the row is not read-only, but its edit
        // window is disabled.
        return !e->IsItemReadOnly() && e->IsWindowEnabled();
    };
    run([&](D& d) {
        EXPECT_TRUE(editable(d));
        EXPECT_EQ(datumTexts(d)[0], "12.3000");
        EXPECT_EQ(datumTexts(d)[5], "2.1000");
        Edit(d, D::ItDatumFirst)->SetEditText("45.5");
        Edit(d, D::ItDatumFirst + 7)->SetEditText("2015");
        // The choice that is being left decides what happens to the rows: the user's values are
        // stored first, 45.5 mm as 0.0455 m, and only then are the rows filled with the fixed set.
        // In the reverse order the NAD83 numbers would overwrite them.
        Choose(d, D::ItDatum, G2DatumNad83);
        EXPECT_EQ(lband().DatumTransMode, G2DatumNad83);
        EXPECT_DOUBLE_EQ(lband().DatumTransX, 0.0455);
        EXPECT_EQ(lband().DatumRefYear, 2015);
        EXPECT_EQ(datumTexts(d).mid(0, 8), QStringList({"995.6000", "-1901.3000", "-521.4000", "25.9150", "9.4260",
                                                         "11.5990", "0.6150", "1997"}));
        EXPECT_FALSE(d.ItemAt(D::ItDatumFirst)->IsItemReadOnly());
        EXPECT_FALSE(Edit(d, D::ItDatumFirst)->IsWindowEnabled()) << "shown, not typed into";
        // Typing into the fixed set stores nothing.
        Edit(d, D::ItDatumFirst)->SetEditText("1");
        // Now a fixed set is being left, so the "1" in the row is dropped and the stored user
        // values come back.
        Choose(d, D::ItDatum, G2DatumUser);
        EXPECT_DOUBLE_EQ(lband().DatumTransX, 0.0455);
        EXPECT_EQ(datumTexts(d)[0], "45.5000");
        EXPECT_EQ(datumTexts(d)[7], "2015");
        EXPECT_TRUE(editable(d));
        // Choice 0 writes nothing and locks the rows.
        Choose(d, D::ItDatum, G2DatumNone);
        EXPECT_EQ(datumTexts(d)[0], "45.5000");
        EXPECT_TRUE(d.ItemAt(D::ItDatumFirst)->IsItemReadOnly());
        return IDCANCEL;
    });
    // Cancel keeps the choice in the profile; nothing was sent.
    EXPECT_EQ(lband().DatumTransMode, G2DatumNone);
    EXPECT_EQ(receiver.sends, 0);
}

TEST_F(LBandDialog, SkelvarRowsFollowTheirSwitches)
{
    connectAs(kSkelvarModel, SkelvarRecord);
    lband().ChannelSelection = 0;
    lband().UserDefSatID = 600;
    lband().UserDefSatFreq = 1545.0;
    run([&](D& d) {
        // Asks for the item anew at each call, so the answer is current even if a choice has
        // rebuilt the tree.
        auto ro = [&](int which) { return bool(d.ItemAt(which)->IsItemReadOnly()); };
        EXPECT_FALSE(ro(D::ItAutoSwitch));
        EXPECT_TRUE(ro(D::ItUserChannel));
        EXPECT_TRUE(ro(D::ItUserChannelFrequency));
        EXPECT_FALSE(ro(D::ItFigureOfMerit));
        // Source 1 locks the automatic switch and turning Rapid Recovery off locks its figure of
        // merit; neither choice touches the channel rows.
        Choose(d, D::ItSource, 1);
        EXPECT_TRUE(ro(D::ItAutoSwitch));
        Choose(d, D::ItRapidRecovery, 0);
        EXPECT_TRUE(ro(D::ItFigureOfMerit));
        // The text is set by code while the row is still read-only. The choice of channel that
        // follows reads it, which is why 610 and not 600 is stored.
        Edit(d, D::ItUserChannel)->SetEditText("610");
        Choose(d, D::ItChannel, 1);
        EXPECT_FALSE(ro(D::ItUserChannel));
        EXPECT_FALSE(ro(D::ItUserChannelFrequency));
        // The satellite choice reads the items into the record and profile.
        EXPECT_EQ(lband().ChannelSelection, 1);
        EXPECT_EQ(lband().UserDefSatID, 610);
        EXPECT_EQ(*G2SkelvarFields(record()).Source, 1);
        return IDCANCEL;
    });
}

TEST_F(LBandDialog, SkelvarReadsEveryItemBack)
{
    struct Case
    {
        const char* name;
        std::function<void(D&)> set;
        std::function<int(LBandDialog&)> stored;
        int expected;
    };
    // These helpers return functions that run later inside the dialog, so the arguments are
    // captured by value. The selection or text is set without reporting a change; ReadItems()
    // alone has to pick it up.
    auto choose = [](int which, int value) { return [=](D& d) { treepage::SelectExact(Combo(d, which), value); }; };
    auto type = [](int which, const char* text) { return [=](D& d) { Edit(d, which)->SetEditText(text); }; };
    // Takes a plain function pointer, which the lambdas in the table convert to because they
    // capture nothing. The record is looked up only when the result is checked, after the dialog
    // has read it.
    auto field = [](int* (*pick)(G2SkelvarRecord&)) {
        return [=](LBandDialog& t) {
            G2SkelvarRecord f = G2SkelvarFields(t.record());
            return *pick(f);
        };
    };
    // Expected values are integers, so fractions are scaled and rounded before the comparison:
    // -3.25 mas is stored as -0.00325 and compared as -3250, and 1533.125 MHz as 1533125. The
    // scale rate is stored as typed, so 0.5 gives 500.
    const Case cases[] = {
        {"service", choose(D::ItService, 0), field([](G2SkelvarRecord& f) { return f.On; }), 0},
        {"source", choose(D::ItSource, 1), field([](G2SkelvarRecord& f) { return f.Source; }), 1},
        {"Vantix", choose(D::ItVantix, 0), field([](G2SkelvarRecord& f) { return f.Vantix; }), 0},
        {"Vantix 3rd party", choose(D::ItVantixOtherBases, 1),
         field([](G2SkelvarRecord& f) { return f.VantixOtherBases; }), 1},
        {"Rapid Recovery", choose(D::ItRapidRecovery, 0), field([](G2SkelvarRecord& f) { return f.RapidRecovery; }),
         0},
        {"FOM", choose(D::ItFigureOfMerit, 200), field([](G2SkelvarRecord& f) { return f.RapidRecoveryValue; }), 200},
        {"auto switch", [](D& d) { treepage::Check(d.ItemAt(D::ItAutoSwitch))->SetCheck(TRUE); },
         [](LBandDialog& t) { return t.lband().SourceAutoSwitch; }, 1},
        {"channel", choose(D::ItChannel, 1), [](LBandDialog& t) { return t.lband().ChannelSelection; }, 1},
        {"user channel", type(D::ItUserChannel, "455"), [](LBandDialog& t) { return t.lband().UserDefSatID; }, 455},
        {"user channel, no number", type(D::ItUserChannel, "4x"),
         [](LBandDialog& t) { return t.lband().UserDefSatID; }, 600},
        {"user MHz", type(D::ItUserChannelFrequency, "1533.125"),
         [](LBandDialog& t) { return int(std::lround(t.lband().UserDefSatFreq * 1000)); }, 1533125},
        {"mountpoint", choose(D::ItMountpoint, 4), [](LBandDialog& t) { return t.lband().SourceMP; }, 4},
        {"datum", choose(D::ItDatum, G2DatumEtrs89), [](LBandDialog& t) { return t.lband().DatumTransMode; },
         G2DatumEtrs89},
        // The user set is stored while the stored choice is 2, in the profile's units.
        {"user epoch", type(D::ItDatumFirst + 7, "2011"), [](LBandDialog& t) { return t.lband().DatumRefYear; },
         2011},
        {"user Ry", type(D::ItDatumFirst + 4, "-3.25"),
         [](LBandDialog& t) { return int(std::lround(t.lband().DatumTransRy * 1e6)); }, -3250},
        {"user scale rate", type(D::ItDatumFirst + 14, "0.5"),
         [](LBandDialog& t) { return int(std::lround(t.lband().DatumTransScaleRate * 1000)); }, 500},
    };
    connectAs(kSkelvarModel, SkelvarRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty profile, so a value stored by the one before cannot make
        // it pass. The 600 set next is what the case "4x" must leave in place.
        lband() = structLBandG2();
        lband().UserDefSatID = 600;
        // Without the user choice, the rows typed into by the last three cases would not be read
        // back.
        lband().DatumTransMode = G2DatumUser;
        run([&](D& d) {
            c.set(d);
            d.ReadItems();
            EXPECT_EQ(c.stored(*this), c.expected);
            return IDCANCEL;
        });
    }
}

// Commits reach the dialog through the tree's notification, as a tap does.
TEST_F(LBandDialog, CommitsThroughTheTreeReachTheDialog)
{
    connectAs(kBeamModel, BeamRecord);
    run([&](D& d) {
        COptionTreeItem* band = d.ItemAt(D::ItBand1);
        // BeginEdit() and CommitChanges() take the path of a real edit, whereas Choose() calls the
        // dialog directly. The reformatted text again arrives only after events have been pumped.
        band->BeginEdit();
        Edit(d, D::ItBand1)->SetEditText("1548");
        band->CommitChanges();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return Edit(d, D::ItBand1)->GetEditText() == "1548.0000 MHz"; }));
        EXPECT_EQ(record().GetBeam(1)->m_Frequency, 1548000000.0);
        return IDCANCEL;
    });
    // The record function and the model are changed together before the next dialog opens; it
    // reads the record again on the same connection.
    receiver.record = SkelvarRecord;
    profile().Model = kSkelvarModel;
    lband().DatumTransMode = G2DatumNone;
    run([&](D& d) {
        COptionTreeItem* datum = d.ItemAt(D::ItDatum);
        datum->BeginEdit();
        treepage::SelectExact(Combo(d, D::ItDatum), G2DatumEtrs89);
        datum->CommitChanges();
        // Checked at once without pumping: the choice is stored and the fixed values are filled in
        // during the commit itself.
        EXPECT_EQ(lband().DatumTransMode, G2DatumEtrs89);
        EXPECT_EQ(Edit(d, D::ItDatumFirst + 3)->GetEditText(), "-0.8910");
        EXPECT_EQ(Edit(d, D::ItDatumFirst + 7)->GetEditText(), "2000");
        return IDCANCEL;
    });
}

TEST_F(LBandDialog, SkelvarSatelliteChoiceOffersTheTrackedSatellites)
{
    connectAs(kSkelvarModel, SkelvarRecord);
    auto entries = [this] {
        QStringList out;
        run([&](D& d) {
            for (int i = 0; i < Combo(d, D::ItChannel)->GetCount(); ++i)
                out << Combo(d, D::ItChannel)->GetLBText(i);
            return IDCANCEL;
        });
        return out;
    };
    // The two fixed entries come first and are there even without any satellites; tracked ones are
    // added after them.
    const QStringList fixed = {CLoadStr(15342), CLoadStr(15343)};
    EXPECT_EQ(entries(), fixed) << "no satellites published";
    {
        G2Base* driver = g2.GetDriver();
        driver->m_Working.m_LBand.m_HpSatellites[0] = 601;
        // A zero between two satellites is an empty slot: it is skipped and does not end the list,
        // so 643 is still offered.
        driver->m_Working.m_LBand.m_HpSatellites[1] = 0;
        driver->m_Working.m_LBand.m_HpSatellites[2] = 643;
        // The working data reaches the dialog only once it is published; before this call the list
        // had just the fixed entries.
        driver->PublishPosition(0, 0);
    }
    lband().ChannelSelection = 643;
    EXPECT_EQ(entries(), fixed + QStringList({"601", "643"}));
    run([&](D& d) {
        EXPECT_EQ(D::ValueText(d.ItemAt(D::ItChannel)), "643");
        return IDCANCEL;
    });
    // A stored channel that is no entry selects nothing; an unknown
    // mountpoint index falls back to the first.
    lband().ChannelSelection = 999;
    lband().SourceMP = 7;
    run([&](D& d) {
        EXPECT_EQ(Combo(d, D::ItChannel)->GetCurSel(), -1);
        EXPECT_EQ(SelectedData(Combo(d, D::ItMountpoint)), 0);
        EXPECT_EQ(D::ValueText(d.ItemAt(D::ItMountpoint)), "COMPACT1");
        return IDCANCEL;
    });
}

TEST_F(LBandDialog, UserChannelIsCheckedBeforeSending)
{
    const QString channelText = G2FillText(CLoadStr(D::TextChannelRange), {{"low", "320"}, {"high", "680"}});
    const QString frequencyText =
        G2FillText(CLoadStr(D::TextFrequencyRange), {{"low", "1525.0"}, {"high", "1560.0"}}) +
        " Please confirm the frequency of User-Defined Skelvar channel is within this range.";
    struct Case
    {
        const char* channel;
        const char* mhz;
        int choice;
        int focus; // 0: valid, sent
    };
    // Both limits belong to the range: 320 and 680 pass, 319 and 681 do not, and likewise 1525.0
    // and 1560.0 MHz. One value is out of range in each refused case, so it is clear which row has
    // to be selected.
    const Case cases[] = {
        {"320", "1525.0", 1, 0},
        {"680", "1560.0", 1, 0},
        {"319", "1545.0", 1, D::ItUserChannel},
        {"681", "1545.0", 1, D::ItUserChannel},
        {"500", "1524.9", 1, D::ItUserChannelFrequency},
        {"500", "1560.1", 1, D::ItUserChannelFrequency},
        {"700", "1545.0", 0, D::ItUserChannel}, // checked whatever the choice
    };
    connectAs(kSkelvarModel, SkelvarRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.mhz);
        messages.clear();
        const int sendsBefore = receiver.sends;
        const int waitsBefore = int(waitEnds.size());
        lband().ChannelSelection = c.choice;
        run([&](D& d) {
            Edit(d, D::ItUserChannel)->SetEditText(QString::fromLatin1(c.channel));
            Edit(d, D::ItUserChannelFrequency)->SetEditText(QString::fromLatin1(c.mhz));
            // Queued only where a message is expected; an answer left over from a valid case would
            // be taken by a later dialog.
            if (c.focus)
                noteMessage();
            d.OnOK();
            if (c.focus) {
                EXPECT_EQ(d.Tree().GetSelectedItem(), d.ItemAt(c.focus));
                EXPECT_EQ(messages, QStringList{c.focus == D::ItUserChannel ? channelText : frequencyText});
            }
            return IDCANCEL;
        });
        EXPECT_EQ(receiver.sends, sendsBefore + (c.focus ? 0 : 1));
        // Reading the record when the dialog opens is one wait and sending is the second. A
        // refused channel stops before the second starts.
        EXPECT_EQ(int(waitEnds.size()), waitsBefore + (c.focus ? 1 : 2)) << "no wait for a refused channel";
    }
}

TEST_F(LBandDialog, SwitchLayoutSendsTheSwitchFromTheTaskMenu)
{
    connectAs(kSwitchModel, SwitchRecord);
    run([&](D& d) {
        Choose(d, D::ItService, 1);
        // G2_Message reads the tree back and rebuilds it from the record.
        d.OnG2Message(0, 0);
        EXPECT_EQ(record().m_ServiceSwitch, 1);
        EXPECT_EQ(D::ValueText(d.ItemAt(D::ItService)), "On");
        d.OnOK();
        return IDCANCEL;
    });
    ASSERT_EQ(sent().size(), 1);
    EXPECT_TRUE(sent()[0].startsWith("LBAND SET on=1 "));
}

// The task menu runs the dialog (through the program's host) and saves the
// settings after it, whatever the result.
TEST_F(LBandDialog, ReadAndSendThroughTheTaskMenu)
{
    // Stands in for the program's host: the menu calls this function, so the dialog is created
    // here and the test never holds it by name.
    g2TaskServices().lbandDialog = [this] {
        D d(g2.GetConfig());
        return int(d.DoModal());
    };
    receiver.record = SkelvarRecord;
    // Connects directly with the Skelvar model and not through connectAs(), so the profile has it
    // from the start.
    ASSERT_TRUE(connect(kSkelvarModel, 4, Row{}));
    lband().ChannelSelection = 1;
    lband().UserDefSatID = 640;
    lband().UserDefSatFreq = 1550.0;
    refuseSend = true;
    // Answers are taken in the order in which the modal windows open: the menu first, then the
    // dialog.
    QueueMenu(nullptr, 21);
    bool stayedOpen = false;
    ModalScript::QueueAnswer([&](CDialog* p, const QString&) {
        // The dialog lives in the host function above, so it is reached through the pointer passed
        // in; the cast relies on this answer going to that dialog.
        auto& d = *static_cast<D*>(p);
        Choose(d, D::ItVantix, 0);
        treepage::SelectExact(Combo(d, D::ItMountpoint), 2);
        d.OnOK();
        // Noted while the dialog is still open: one send was tried and refused, and control came
        // back here. Only then is the refusal lifted for the second OK.
        stayedOpen = receiver.sends == 1;
        refuseSend = false;
        d.OnOK();
        return IDCANCEL;
    });
    g2.ShowTaskMenu();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(receiver.reads, 1);
    ASSERT_EQ(sent().size(), 2);
    // The figure of merit 9 and the channel values come through unchanged, and mp=2 is the
    // mountpoint chosen in the dialog. The second line is checked because the first one was
    // refused.
    EXPECT_EQ(sent()[1], "LBAND SET on=0 modes=1,0,0,0,0, fom=9 code= beam=0 rate=1 user=0/0 seed=0 "
                         "offset=0.0000,0.0000,0.0000 beams= channel=1/640/1550.0000 mp=2 auto=0 datum=0 omni=1");
    EXPECT_TRUE(opened.contains("settings saved"));
}

TEST_F(LBandDialog, ScreenshotsOfTheFourLayouts)
{
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    const std::pair<std::uint32_t, std::function<void(G2DataLBandConfig&)>> layouts[] = {
        {kBeamModel, BeamRecord}, {kOmniModel, OmniRecord}, {kSkelvarModel, SkelvarRecord}, {kSwitchModel, SwitchRecord}};
    const char* names[] = {"gnss_lband_beam_640x480", "gnss_lband_omnistar_640x480", "gnss_lband_skelvar_640x480",
                           "gnss_lband_switch_640x480"};
    // The last row of each tree in the order of the layouts. 0 stands for no second picture, as
    // the switch layout has just one row under its heading.
    const int lastRows[] = {D::ItOffsetZ, D::ItStation6, D::ItDatumLast, 0};
    connectAs(kConnectModel, nullptr);
    // Only the Skelvar layout shows this choice; it opens the datum rows for editing in the
    // picture.
    lband().DatumTransMode = G2DatumUser;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        receiver.record = layouts[i].second;
        profile().Model = layouts[i].first;
        run([&](D& d) {
            pageshots::ShootAndCheck(d, names[i], {&d.Tree()});
            const QRect g = d.Tree().GetWidget()->geometry();
            // The tree keeps a margin of one pixel to the left edge and below the header.
            EXPECT_EQ(g.left(), 1);
            EXPECT_EQ(g.top(), d.GetHeaderHeight() + 1);
            // The end of the longer trees, scrolled to their last row.
            if (lastRows[i]) {
                d.Tree().EnsureVisible(d.ItemAt(lastRows[i]));
                pageshots::ShootAndCheck(d, (std::string(names[i]) + "_end").c_str(), {&d.Tree()});
                // An offset above 0 proves that the tree is longer than its window and has really
                // been scrolled; otherwise the second picture would repeat the first.
                EXPECT_GT(d.Tree().GetScrollOffset(), 0);
            }
            return IDCANCEL;
        });
    }
}

} // namespace
