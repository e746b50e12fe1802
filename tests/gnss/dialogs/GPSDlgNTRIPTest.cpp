// The NTRIP mountpoint dialog with a driver that fetches and connects through
// the controller's own link: against RTKLIB's str2str as caster fed a real
// receiver's RTCM 3 (checked afterwards with convbin), a scripted caster with
// names that must not reach the receiver, and scripted source tables.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/dialogs/GPSDlgNTRIP.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/FakeCaster.h"
#include "support/LinkDriver.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/settings/SettingsXML.h"

using namespace dlgtest;
using D = CGPSDlgNTRIP;

namespace {

// The profile's port and the device path set in SetUp share this number, so what the driver sends
// to the receiver ends up in the pty sink. TearDown clears the path again, because the mapping is
// static and outlives the fixture.
constexpr int kPort = 48;
constexpr std::uint32_t kModel = 0x00400001;
constexpr int kEnded = 99; // the dialog closed itself; a scripted OK would press it again

// findExecutable searches the PATH and returns an empty string when it finds nothing, so a test
// can skip or leave out the steps that need the tool.
bool Have(const char* tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// An unreadable file gives an empty array, which the str2str test takes as a reason to skip and
// not as a failure.
QByteArray CorrectionFile()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using str2str::Peer;

// Selects the data row of the mountpoint as a tap would.
void SelectRow(D& dlg, int row)
{
    // Row 0 holds the column headers, so the first mountpoint is row 1. The range covers columns 0
    // to Columns - 1, which is the full row.
    dlg.Grid().SetSelectedRange(row, 0, row, D::Columns - 1);
}

// Each test gets a G2 whose driver is a LinkDriver. SetUp changes process-wide state (services,
// environment, device path, static driver settings) and TearDown undoes it, so a new global set
// here needs its counterpart there. A test sets the port and table first, then calls Connect, then
// Run.
class GPSDlgNTRIPTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        saved = driverServices();
        savedPosition = positionServices();
        // The position services get a message function that does nothing, so their messages open
        // no box during a test. The saved set comes back in TearDown.
        positionServices().showMessage = [](const QString&, const QString&) {};
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        App().settingsXml = &settings;
        CGPSSerial::SetSettleMilliseconds(0);
        // The receiver port only collects what the driver writes.
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(sink.Path()));
        // This is a static of the driver class and must be set before Connect. TearDown puts it
        // back to 1 for the tests that follow.
        LinkDriver::s_handshake = 0;
        structProfileG2& p = profile();
        p.Model = kModel;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 115200;
        p.Correction.Message = 2;
        std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
        // "OLD" is a marker: a test that still finds it afterwards knows that the dialog stored no
        // mountpoint.
        std::strcpy(p.NTRIP.CasterMountpoint, "OLD");
        // The catalogue row of the model is copied, changed in one field and put back, so its
        // other properties stay as they were. The loop has no break, so the last row with this id
        // would win. The formats become 1 | 2 | 4 = 7.
        G2ReceiverModel row;
        for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
            if (r.ModelId == kModel)
                row = r;
        row.CorrectionFormats = 1 | 2 | 4;
        g2.GetConfig().ReplaceCatalogueRow(row);
    }
    void TearDown() override
    {
        // The driver is reached through g2, so its internet link is closed first, while g2 still
        // has the driver. After a failed or absent Connect the pointer is null and the step is
        // skipped.
        if (LinkDriver* d = driver())
            d->Internet().Disconnect();
        g2.Disconnect(1, 0);
        IoSerialPort::SetDevicePath(kPort, QString());
        LinkDriver::s_handshake = 1;
        LinkDriver::s_table.clear();
        driverServices() = saved;
        positionServices() = savedPosition;
        qunsetenv("QV_PROGRAM_FOLDER");
        DialogTest::TearDown();
    }
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }
    // The cast gives null both when g2 has no driver and when the driver is of another class, so
    // tests check the result of Connect before they use it.
    LinkDriver* driver() { return dynamic_cast<LinkDriver*>(g2.GetDriver()); }
    LinkDriver* Connect()
    {
        return g2.Connect(nullptr) == 1 ? driver() : nullptr;
    }
    // The script is queued before DoModal because it runs inside that call and gets the dialog by
    // reference. Its return value is the answer given to the dialog. The dialog is gone when Run
    // returns, so later checks can only look at the profile or the driver.
    void Run(const std::function<int(D&)>& act)
    {
        D dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return act(dlg); });
        dlg.DoModal();
    }

    G2DriverServices saved;
    PositionServices savedPosition;
    qvtest::TempFolder dir;
    CSettingsXML settings;
    LinkDriverClass driverClass{QStringLiteral("G2NMEA")};
    PtySink sink;
    // Members are destroyed in reverse order. With g2 last, it goes first, while the driver class,
    // the sink and the settings it may use still exist.
    G2 g2;
};

} // namespace

// The bytes travel from the file through the input caster into str2str, from there as an NTRIP
// stream to the driver's internet link, and on through the receiver port into the sink. The dialog
// in the middle picks the mountpoint and starts the stream.
TEST_F(GPSDlgNTRIPTest, Str2strCasterRowThenItsStreamReachesTheReceiver)
{
    const QByteArray file = CorrectionFile();
    if (!Have("str2str") || file.isEmpty())
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    // str2str's input: single 'P' bytes until the receiver hears one (a
    // caster drops bytes nobody subscribed to yet), then the file in blocks.
    auto fed = std::make_shared<std::atomic<bool>>(false);
    FakeCaster input(
        [&, fed](FakeCaster::Link& k, const QByteArray&) {
            // exchange returns the old value, so only the first connection feeds the file. A later
            // one is just held open; feeding it again would put the file's start into the stream a
            // second time and break the prefix check below.
            if (!fed->exchange(true)) {
                // Each round waits up to 100 ms for a first byte at the sink and sends another 'P'
                // if none came. A failed Send means that str2str has gone, and the handler ends.
                while (!sink.WaitFor(1, 100))
                    if (!k.Send("P"))
                        return;
                // The probes already received are counted out, so the waits refer to file bytes.
                // With base 3 the first block waits for 3 + 1000 = 1003 bytes. For a file of 20500
                // bytes the last block starts at 20000 and waits for base + 20500, not base +
                // 21000, which would never arrive.
                const qsizetype base = sink.Data().size();
                for (qsizetype at = 0; at < file.size(); at += 1000)
                    if (!k.Send(file.mid(at, 1000)) ||
                        !sink.WaitFor(base + std::min<qsizetype>(at + 1000, file.size()), 5000))
                        return;
            }
            // The link stays open after the last block, so str2str does not see its input close
            // while the test is still reading.
            k.ReadUntilClosed(30000);
        },
        0);
    // A caster that does nothing is started only to learn a free port number. It must be stopped
    // before str2str starts, since str2str listens on the same port.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    // These are the 17 fields that follow the mountpoint name in a source table row. Together with
    // the name they fill the grid's columns 0 to 17.
    const QString str = QStringLiteral(
        "Qv Test;RTCM 3.2;1004(1),1005(10),1012(1);2;GPS+GLO;QV;DEU;50.09;8.66;0;0;str2str;none;B;N;9600;test");
    Peer caster(QStringLiteral("str2str"),
                {QStringLiteral("-in"), QStringLiteral("tcpcli://127.0.0.1:%1").arg(input.Port()),
                 QStringLiteral("-out"), QStringLiteral("ntripc://:%1/QVTEST:%2").arg(port).arg(str),
                 QStringLiteral("-r"), QStringLiteral("100")});
    profile().NTRIP.Port = std::uint16_t(port);
    ASSERT_NE(Connect(), nullptr);
    // The caster may still be starting: the fetch is tried until it answers.
    ASSERT_TRUE(PumpUntil([&] { return driver()->GetNtripSourcetableViaReceiver(1) == 1; }, 10000));

    Run([&](D& dlg) {
        EXPECT_EQ(dlg.Stage(), 0);
        // One header row and one mountpoint.
        EXPECT_EQ(dlg.Grid().GetRowCount(), 2);
        // The first columns show the fields as sent, except column 4, where carrier code 2 is
        // turned into "RTK L1&L2".
        const QStringList want = {"QVTEST", "Qv Test", "RTCM 3.2", "1004(1),1005(10),1012(1)", "RTK L1&L2",
                                  "GPS+GLO", "QV", "DEU"};
        for (int c = 0; c < want.size(); ++c)
            EXPECT_EQ(dlg.Grid().GetItemText(1, c), want[c]) << "column " << c;
        EXPECT_FALSE(dlg.Grid().GetItemText(1, 8).isEmpty());
        // The two zeros after the position become words: no NMEA needed, and a single base
        // station.
        EXPECT_EQ(dlg.Grid().GetItemText(1, 10), CLoadStr(D::TextNo));
        EXPECT_EQ(dlg.Grid().GetItemText(1, 11), CLoadStr(D::TextSingleBase));
        // Columns 12 to 17. Here the codes "B" and "N" are shown as "Basic" and "No", the other
        // fields unchanged.
        const QStringList rest = {"str2str", "none", "Basic", "No", "9600", "test"};
        for (int c = 0; c < rest.size(); ++c)
            EXPECT_EQ(dlg.Grid().GetItemText(1, 12 + c), rest[c]) << "column " << 12 + c;
        // The record keeps the caster's codes.
        EXPECT_EQ(dlg.Chosen(), nullptr);
        EXPECT_EQ(driver()->m_Sourcetable.GetAt(0)->m_Authentication, QStringLiteral("B"));
        // No row is named "OLD", so the selection falls on the first data row.
        EXPECT_EQ(dlg.Grid().GetSelectedRange().minRow, 1);
        // The first OK accepts the row and only switches to the second stage. The second OK,
        // further down, connects, stores the choice and closes the dialog.
        dlg.OnOK();
        EXPECT_EQ(dlg.Stage(), 1);
        EXPECT_EQ(dlg.Caption().GetWindowText(), CLoadStr(D::TextCaption).arg("QVTEST"));
        EXPECT_EQ(dlg.FormatList().GetSelData(), 2);
        EXPECT_EQ(dlg.SecondList().GetSelData(), 0);
        dlg.OnOK();
        EXPECT_EQ(dlg.ClosedWith(), IDOK);
        return kEnded;
    });
    EXPECT_STREQ(profile().NTRIP.CasterMountpoint, "QVTEST");
    EXPECT_EQ(profile().NTRIP.CasterFormat, 2);
    EXPECT_EQ(profile().NTRIP.CasterNMEA, 0);

    ASSERT_TRUE(sink.WaitFor(20000, 30000)) << sink.Data().size();
    QByteArray got = sink.Data();
    // The probes come before the file and are cut off by counting leading 'P' bytes. RTCM 3 frames
    // begin with 0xD3, so the count stops where the corrections start.
    qsizetype probes = 0;
    while (probes < got.size() && got[probes] == 'P')
        ++probes;
    got = got.mid(probes);
    ASSERT_FALSE(got.isEmpty());
    // The stream may still be running when the data is taken, so the received bytes need only be a
    // beginning of the file, byte for byte, and not all of it.
    EXPECT_TRUE(file.startsWith(got.left(file.size())));
    // RTKLIB decodes what the receiver got into observations.
    if (Have("convbin")) {
        dir.write(QStringLiteral("got.rtcm3"), got);
        QProcess convbin;
        // RTCM 3 observation messages carry no full date, so convbin needs an approximate time
        // through -tr to find the right week.
        convbin.start(QStringLiteral("convbin"),
                      {QStringLiteral("-r"), QStringLiteral("rtcm3"), QStringLiteral("-tr"), QStringLiteral("2012/10/14"),
                       QStringLiteral("0:00:00"), QStringLiteral("-o"), dir.file(QStringLiteral("got.obs")),
                       dir.file(QStringLiteral("got.rtcm3"))});
        ASSERT_TRUE(convbin.waitForFinished(30000));
        const QByteArray obs = dir.read(QStringLiteral("got.obs"));
        // An epoch line in a RINEX 3 file starts with ">", so this text appears only if
        // observations were decoded and not just a header written.
        EXPECT_TRUE(obs.contains("\n> 2012 10 1")) << obs.left(400).constData();
    }
}

// Four of the five names must be refused: one with a carriage return, one with a quote, one of 150
// characters and one with a blank. "GOOD" shows that the table itself is readable.
TEST_F(GPSDlgNTRIPTest, NamesThatWouldChangeAReceiverCommandAreRefused)
{
    const QByteArray tail = ";x;RTCM 3;;2;GPS;N;DEU;1;2;0;0;g;none;N;N;0;m\r\n";
    const QByteArray table = "SOURCETABLE 200 OK\r\n\r\n"
                             "STR;BAD\rNAME" + tail +
                             "STR;Q\"UOTE" + tail + "STR;" + QByteArray(150, 'L') + tail + "STR;WITH BLANK" + tail +
                             "STR;GOOD" + tail + "ENDSOURCETABLE\r\n";
    FakeCaster caster([&](FakeCaster::Link& k, const QByteArray&) { k.Send(table); });
    profile().NTRIP.Port = std::uint16_t(caster.Port());
    ASSERT_NE(Connect(), nullptr);
    QStringList told;
    Run([&](D& dlg) {
        const int rows = dlg.Grid().GetRowCount() - 1;
        // Five rows also show that the lone carriage return inside the first name does not split
        // its line in two.
        EXPECT_EQ(rows, 5);
        for (int row = 1; row <= rows; ++row) {
            const QString name = dlg.Grid().GetItemText(row, 0);
            if (name == u"GOOD")
                continue;
            SCOPED_TRACE(name.toStdString());
            // The message box opens inside OnOK, so its answer has to be queued just before. After
            // the refusal the dialog is still in its first stage with nothing chosen, which lets
            // the loop go on to the next row.
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told << text;
                return IDOK;
            });
            SelectRow(dlg, row);
            dlg.OnOK();
            EXPECT_EQ(dlg.Stage(), 0);
            EXPECT_EQ(dlg.Chosen(), nullptr);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(told.size(), 4);
    for (const QString& t : told)
        EXPECT_TRUE(t.contains(CLoadStr(D::TextBadName))) << t.toStdString();
    EXPECT_STREQ(profile().NTRIP.CasterMountpoint, "OLD");
}

TEST_F(GPSDlgNTRIPTest, GridWordsEmptyCellsAndTheLastMatchingRow)
{
    profile().NTRIP.Port = 0; // the scripted table below
    // The stored name matches the second data row, so the dialog opens with row 2 selected and not
    // row 1.
    std::strcpy(profile().NTRIP.CasterMountpoint, "mp2");
    LinkDriver::s_table = "SOURCETABLE 200 OK\r\n"
                          "STR;MP1;a;RTCM 3;;3;GPS;N;DEU;0;0;2;2;g;none;D;Y;0;m\r\n"
                          "STR;mp2;b;CMR;;0;GPS;N;DEU;47.5;8.25;1;1;g;none;X;Z;0;m\r\n"
                          "ENDSOURCETABLE\r\n";
    LinkDriver* d = Connect();
    ASSERT_NE(d, nullptr);
    d->askRestart = 1;
    // Run queues its own script later, so this answer is used first, by the question that comes up
    // while the table is fetched. The script then finds restartAnswer at 0.
    ModalScript::QueueAnswer(IDCANCEL); // "no" to the restart question
    Run([&](D& dlg) {
        EXPECT_EQ(d->restartAnswer.load(), 0);
        CGridCtrl& g = dlg.Grid();
        EXPECT_EQ(g.GetColumnCount(), D::Columns);
        EXPECT_EQ(g.GetItemText(0, 0), CLoadStr(D::TextHeaders));
        EXPECT_EQ(g.GetItemText(0, 17), CLoadStr(D::TextMoreHeaders + 5));
        // carrier 3, NMEA 2, solution 2, latitude 0: empty
        for (int c : {4, 8, 9, 10, 11})
            EXPECT_TRUE(g.GetItemText(1, c).isEmpty()) << c;
        // Known letters are turned into words for display only: "D" into "Digest" and "Y" into
        // "Yes". The record checked below keeps the letters.
        EXPECT_EQ(g.GetItemText(1, 14), QStringLiteral("Digest"));
        EXPECT_EQ(g.GetItemText(1, 15), QStringLiteral("Yes"));
        EXPECT_EQ(g.GetItemText(2, 4), QStringLiteral("DGPS"));
        EXPECT_EQ(g.GetItemText(2, 10), CLoadStr(D::TextYes));
        EXPECT_EQ(g.GetItemText(2, 11), CLoadStr(D::TextNetwork));
        // An authentication letter with no word of its own is shown as it came, while an unknown
        // carrier or NMEA code leaves its cell empty.
        EXPECT_EQ(g.GetItemText(2, 14), QStringLiteral("X"));
        EXPECT_EQ(d->m_Sourcetable.GetAt(0)->m_Authentication, QStringLiteral("D"));
        EXPECT_EQ(d->m_Sourcetable.GetAt(0)->m_Fee, QStringLiteral("Y"));
        EXPECT_EQ(g.GetSelectedRange().minRow, 2);
        // Transformation use fixes the GGA choice at "yes".
        g2.GetConfig().WorkingProfile.RTCMTransformation = {1, 1, 1, 1};
        dlg.OnOK();
        EXPECT_EQ(dlg.Stage(), 1);
        EXPECT_EQ(dlg.SecondList().GetSelData(), 1);
        EXPECT_FALSE(dlg.SecondList().IsWindowEnabled());
        // No position for the GGA upload: no connect, the dialog stays.
        ModalScript::QueueAnswer(IDOK);
        dlg.OnOK();
        EXPECT_EQ(dlg.ClosedWith(), 0);
        EXPECT_EQ(dlg.Stage(), 1);
        return IDCANCEL;
    });
    EXPECT_STREQ(profile().NTRIP.CasterMountpoint, "mp2");
    EXPECT_EQ(profile().NTRIP.CasterFormat, 0);
}

// One connected driver serves three runs. The table is a static that is fetched again for each
// dialog, so changing it between the runs is enough.
TEST_F(GPSDlgNTRIPTest, EmptyTableFailedFetchAndFailedConnect)
{
    profile().NTRIP.Port = 0;
    LinkDriver::s_table = "SOURCETABLE 200 OK\r\nENDSOURCETABLE\r\n";
    ASSERT_NE(Connect(), nullptr);
    Run([&](D& dlg) {
        EXPECT_EQ(dlg.Grid().GetRowCount(), 1);
        // With only the header row there is nothing to accept, so OK neither changes the stage nor
        // closes the dialog.
        dlg.OnOK();
        EXPECT_EQ(dlg.Stage(), 0);
        EXPECT_EQ(dlg.ClosedWith(), 0);
        return IDCANCEL;
    });
    // A caster that closes mid-table: the fetch fails and the dialog ends.
    LinkDriver::s_table = "SOURCETABLE 200 OK\r\nSTR;A;x;RTCM 3;;2;GPS;N;DEU;1;2;0;0\r\n";
    Run([&](D& dlg) {
        // The dialog has already ended itself by the time the script runs, so the script only
        // checks the result and returns kEnded.
        EXPECT_EQ(dlg.ClosedWith(), IDCANCEL);
        return kEnded;
    });
    // Job 6 fails (no caster listens): the dialog stays in its second stage.
    LinkDriver::s_table = "SOURCETABLE 200 OK\r\nSTR;A;x;RTCM 3;;2;GPS;N;DEU;1;2;0;0\r\nENDSOURCETABLE\r\n";
    Run([&](D& dlg) {
        dlg.OnOK();
        EXPECT_EQ(dlg.Stage(), 1);
        // The wait for a connection is shortened after the fetch and before the second OK, so the
        // expected failure comes quickly.
        driver()->Internet().Timing.ConnectWait = 500;
        dlg.OnOK();
        EXPECT_EQ(dlg.ClosedWith(), 0);
        EXPECT_EQ(dlg.Stage(), 1);
        return IDCANCEL;
    });
}

TEST_F(GPSDlgNTRIPTest, AFailedFetchEndsARealModalRunAtOnce)
{
    profile().NTRIP.Port = 0;
    LinkDriver::s_table = "SOURCETABLE 200 OK\r\n"; // never ended
    ASSERT_NE(Connect(), nullptr);
    // While this object lives, DoModal runs its own event loop and takes no queued answer. This
    // shows that a failed fetch ends the loop itself and not merely sets a result.
    RealModalRuns real;
    D dlg(g2);
    // Ends a run the dialog left open, so the test fails instead of waiting.
    QTimer guard;
    guard.setSingleShot(true);
    // The guard ends the dialog with kEnded, which differs from the expected IDCANCEL, so a dialog
    // left open for 15 seconds shows up as a failed comparison.
    QObject::connect(&guard, &QTimer::timeout, [&] { dlg.EndDialog(kEnded); });
    guard.start(15000);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// For this model the second list offers the reference network types 0 to 5 in place of the GGA
// choice, with the profile's value 4 preselected. The model is changed after Connect, so the
// driver is still the one made for kModel.
TEST_F(GPSDlgNTRIPTest, ReferenceNetworkReceiversChooseTheNetworkType)
{
    profile().NTRIP.Port = 0;
    LinkDriver::s_table = "SOURCETABLE 200 OK\r\nSTR;NET;x;RTCM 3;;2;GPS;N;DEU;1;2;1;1\r\nENDSOURCETABLE\r\n";
    ASSERT_NE(Connect(), nullptr);
    profile().Model = 0x80010002;
    profile().Correction.Network = 4;
    Run([&](D& dlg) {
        EXPECT_EQ(dlg.IsReferenceNetwork(), 1);
        dlg.OnOK();
        EXPECT_EQ(dlg.SecondLabel().GetWindowText(), QStringLiteral("Reference Network"));
        EXPECT_EQ(ComboData(dlg.SecondList()), (QList<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(dlg.SecondList().GetSelData(), 4);
        return IDCANCEL;
    });
}

TEST_F(GPSDlgNTRIPTest, Screenshot)
{
    profile().NTRIP.Port = 0;
    QByteArray table = "SOURCETABLE 200 OK\r\n";
    for (int i = 0; i < 30; ++i)
        table += "STR;MOUNT" + QByteArray::number(i) +
                 ";Station;RTCM 3.2;1004(1),1005(10);2;GPS+GLO;NET;DEU;50.09;8.66;1;0;str2str;none;B;N;9600;x\r\n";
    LinkDriver::s_table = table + "ENDSOURCETABLE\r\n";
    ASSERT_NE(Connect(), nullptr);
    // Both orientations are combined with both stages, which gives four images. The screen is set
    // before the dialog is created, since the dialog takes its size from it.
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
        App().SetScreen(w, h, true);
        App().landscape = w > h;
        for (int stage : {0, 1}) {
            const QString name = QStringLiteral("ntrip_stage%1_%2x%3").arg(stage).arg(w).arg(h);
            Run([&](D& dlg) {
                if (stage == 1)
                    dlg.OnOK();
                dlg.ShowWindow(SW_SHOW);
                dlg.GetWidget()->grab();
                const QImage img = dlg.GetWidget()->grab().toImage();
                img.save(ScreenshotFolder() + "/" + name + ".png");
                EXPECT_EQ(img.size(), QSize(w, h));
                // The control to check depends on the stage: the grid in the first, the second
                // list after OK. It must lie wholly inside the image, start below the header and
                // be more than 10 pixels high.
                CWnd* shown = stage == 0 ? static_cast<CWnd*>(&dlg.Grid()) : static_cast<CWnd*>(&dlg.SecondList());
                const QRect g = shown->GetWidget()->geometry();
                EXPECT_TRUE(QRect(QPoint(0, 0), img.size()).contains(g)) << name.toStdString();
                EXPECT_GE(g.top(), dlg.GetHeaderHeight());
                EXPECT_GT(g.height(), 10);
                return IDCANCEL;
            });
        }
    }
}
