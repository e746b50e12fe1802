// The NMEA output dialog on a receiver played on the pseudo-terminal: the
// driver reads the settings from the script and sends the chosen ones as
// one line, so what reaches the receiver is seen in the driver's order.
// The tree follows the model's capability words; the controller's own port
// is asked for and ends the connection.
#include <QFile>

#include "gnss/config/CGPSConfig.h"
#include "gnss/dialogs/GPSDlgNMEA.h"
#include "gnss/dialogs/TreePageItems.h"
#include "gnss/pages/PageShots.h"
#include "gnss/tasks/TaskTestSupport.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/Prompt.h"

namespace {

using namespace tasktest;
using N = CGPSDlgNMEA;

constexpr std::uint32_t kModel = 0x400001;

// What the receiver reports and whether it takes a change.
struct NmeaReceiver
{
    int readResult = 1;
    // version, port, baud, ZDA GGA GSA GSV VTG GLL GNS RMC GST
    int reported[12] = {1, 4, 0x4000, 0, 0x10, 0, 0x80, 0, 0, 0, 0x10, 0};
    bool refuse = false;
};

class NmeaDriver : public TaskDriver
{
public:
    NmeaDriver(const DriverScript& s, CallLog* log, NmeaReceiver* rx) : TaskDriver(s, log), m_rx(rx) {}
    ~NmeaDriver() override { Shutdown(); }

    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        if (QByteArray(frame, length) != "ERR")
            return TaskDriver::ProcessReceivedData(frame, length, verdict);
        *verdict = kRefused;
        return 1;
    }
    int GetNmeaOutput(int* a, int* b, int* c, int* d, int* e, int* f, int* g, int* h, int* i, int* j, int* k,
                      int* l) override
    {
        int* out[12] = {a, b, c, d, e, f, g, h, i, j, k, l};
        for (int n = 0; n < 12; ++n)
            *out[n] = m_rx->reported[n];
        return m_rx->readResult;
    }
    int SetNmeaOutput(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k, int l) override
    {
        QByteArray line = "NMEA";
        for (int v : {a, b, c, d, e, f, g, h, i, j, k, l})
            line += ' ' + QByteArray::number(v, 16);
        line += "\r\n";
        return SendCommand(line.constData(), 0, 2, 1, 0) == kAccepted ? 1 : 0;
    }

private:
    NmeaReceiver* m_rx;
};

// The model's NMEA words.
struct Words
{
    std::uint32_t messages = 0x1FF, versions = 3, ports = 0x0E, ownPort = 0, bauds = 0x66B40, rates = 0x7FFFFFF;
};

class NmeaOutput : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        for (const QString& c : kClasses)
            G2RegisterDriverClass(c, [this] { return new NmeaDriver(script, &calls, &receiver); });
        rx.answerOthers([this](const QByteArray& line) -> QByteArray {
            if (!line.startsWith("NMEA"))
                return {};
            {
                std::lock_guard<std::mutex> g(sentLock);
                sent << line;
            }
            return receiver.refuse ? "ERR" : "OK";
        });
    }
    bool connectWith(const Words& w)
    {
        return connect(kModel, 4, Row{0, 0, 0, 0, 0x1FF, [w](G2ReceiverModel& m) {
                                          m.NmeaMessages = w.messages;
                                          m.NmeaVersions = w.versions;
                                          m.NmeaPorts = w.ports;
                                          m.NmeaOwnPort = w.ownPort;
                                          m.NmeaBauds = w.bauds;
                                          m.NmeaRates = w.rates;
                                          const char* names[] = {"Port A", "Port B", "Port C", "Bluetooth",
                                                                 "USB", "Radio", "Modem"};
                                          for (int k = 0; k < 7; ++k)
                                              m.PortNames[k] = QString::fromLatin1(names[k]);
                                      }});
    }
    // Runs the dialog; body acts on it once it is up and gives the answer.
    int run(const std::function<int(N&)>& body)
    {
        N dialog(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(dialog); });
        return dialog.DoModal();
    }
    // The next prompt: its text is kept, answered with answer.
    void queuePrompt(int answer)
    {
        ModalScript::QueueAnswer([this, answer](CDialog* p, const QString&) {
            prompts << static_cast<CPrompt*>(p)->GetMessage();
            return answer;
        });
    }
    QList<QByteArray> sentLines()
    {
        std::lock_guard<std::mutex> g(sentLock);
        return sent;
    }
    static COptionTreeItemComboBox* Combo(N& d, N::Item which) { return treepage::Combo(d.ItemAt(which)); }
    // A list's entries as "label=value" and its selection (-1 none).
    static QString Entries(COptionTreeItemComboBox* c)
    {
        QStringList out;
        for (int i = 0; c && i < c->GetCount(); ++i)
            out << QStringLiteral("%1=%2").arg(c->GetLBText(i)).arg(c->GetItemData(i), 0, 16);
        return out.join(u',');
    }

    NmeaReceiver receiver;
    std::mutex sentLock;
    QList<QByteArray> sent;
    QStringList prompts;
};

// Capability words decide rows and entries; entries keep the table's order.
TEST_F(NmeaOutput, TheTreeFollowsTheCapabilityWords)
{
    struct Case
    {
        const char* name;
        Words words;
        const char* labels;
        const char* version;
        const char* port;
        const char* baud;
        const char* rates;
    };
    const QString off = CLoadStr(N::TextOff);
    const Case cases[] = {
        {"everything", {},
         "Settings|Version|Port|Baud|Messages|GGA|GLL|GNS|GSA|GST|GSV|RMC|VTG|ZDA",
         "4.0=1,4.1=2", "Port A=2,Port B=4,Port C=8",
         "1200=40,2400=100,4800=200,9600=800,19200=2000,38400=4000,57600=40000,115200=20000", nullptr},
        {"no version, no baud, no GLL and GNS",
         {0x19F, 0, 0x0E, 0, 0, 0x7FFFFFF},
         "Settings|Port|Messages|GGA|GSA|GST|GSV|RMC|VTG|ZDA", "", "Port A=2,Port B=4,Port C=8", "", nullptr},
        {"ports by bit, rates from fastest to slowest",
         {0x1FF, 2, 0x90, 0, 0x4800, 0x800 | 0x40 | 0x10 | 0x1 | 0x4000000 | 0x1000},
         "Settings|Version|Port|Baud|Messages|GGA|GLL|GNS|GSA|GST|GSV|RMC|VTG|ZDA", "4.1=2", "Bluetooth=10,Modem=80",
         "9600=800,38400=4000", "20 Hz=1,1 sec=10,3 sec=800,4 sec=1000,5 sec=40,1 hour=4000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connectWith(c.words));
        run([&](N& d) {
            EXPECT_EQ(treepage::ShownLabels(d.Tree()).join(u'|'), QString::fromLatin1(c.labels));
            EXPECT_EQ(Entries(Combo(d, N::ItVersion)), QString::fromLatin1(c.version));
            EXPECT_EQ(Entries(Combo(d, N::ItPort)), QString::fromLatin1(c.port));
            EXPECT_EQ(Entries(Combo(d, N::ItBaud)), QString::fromLatin1(c.baud));
            if (c.rates)
                EXPECT_EQ(Entries(Combo(d, N::ItGga)), off + "=0," + QString::fromLatin1(c.rates));
            else
                EXPECT_EQ(Combo(d, N::ItGga)->GetCount(), 28);
            return IDCANCEL;
        });
        g2.Disconnect(0, 0);
    }
}

// The receiver's values are selected exactly; one the model lacks is no
// selection, and OK then sends what the receiver reported for it.
TEST_F(NmeaOutput, ReportedValuesAreSelectedAndUnofferedOnesSentBack)
{
    Words w;
    w.rates = 0x7FF; // up to 1 min: RMC's 0x800 (3 sec) is not offered
    receiver.reported[10] = 0x800;
    receiver.reported[2] = 0x10; // 300 baud: not in the table
    ASSERT_TRUE(connectWith(w));
    const int result = run([&](N& d) {
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItVersion)), 1);
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItPort)), 4);
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItBaud)), -1);
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItGga)), 0x10);
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItGsv)), 0x80);
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItZda)), 0);
        EXPECT_EQ(treepage::SelectedData(Combo(d, N::ItRmc)), -1);
        treepage::SelectExact(Combo(d, N::ItZda), 0x400);
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(sentLines().size(), 1);
    // version port baud, ZDA GGA GSA GSV VTG GLL GNS RMC GST
    EXPECT_EQ(sentLines()[0], "NMEA 1 4 10 400 10 0 80 0 0 0 800 0");
    EXPECT_TRUE(QFile::exists(dir.file("Settings.xml")));
}

// Items the model has not: version 0, baud 0 and rate 0 go out; messages
// not offered are off.
TEST_F(NmeaOutput, MissingItemsSendTheirDefaults)
{
    ASSERT_TRUE(connectWith({0x02, 0, 0x04, 0, 0, 0x10}));
    run([&](N& d) {
        EXPECT_EQ(d.ItemAt(N::ItVersion), nullptr);
        EXPECT_EQ(d.ItemAt(N::ItBaud), nullptr);
        EXPECT_EQ(d.ItemAt(N::ItGsv), nullptr);
        return IDOK;
    });
    ASSERT_EQ(sentLines().size(), 1);
    EXPECT_EQ(sentLines()[0], "NMEA 0 4 0 0 10 0 0 0 0 0 0 0");
}

// The controller's own port: No sends nothing and keeps the dialog; Yes
// sends and disconnects, also when the receiver refused.
TEST_F(NmeaOutput, TheControllersPortIsAskedForBothWays)
{
    Words w;
    w.ownPort = 0x4;
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        receiver.refuse = refuse;
        prompts.clear();
        {
            std::lock_guard<std::mutex> g(sentLock);
            sent.clear();
        }
        ASSERT_TRUE(connectWith(w));
        const int result = run([&](N& d) {
            queuePrompt(0);
            d.OnOK();
            EXPECT_TRUE(sentLines().isEmpty());
            EXPECT_NE(g2.GetDriver(), nullptr);
            EXPECT_FALSE(d.HasScriptedRunEnded());
            // The scripted OK asks again and is told yes.
            queuePrompt(1);
            if (refuse)
                queuePrompt(1); // the refusal's notice
            return IDOK;
        });
        ASSERT_EQ(prompts.size(), refuse ? 3 : 2);
        EXPECT_EQ(prompts[1], CLoadStr(N::TextOwnPort));
        EXPECT_EQ(prompts[0], CLoadStr(N::TextOwnPort));
        EXPECT_EQ(sentLines().size(), 1);
        EXPECT_EQ(g2.GetDriver(), nullptr) << "disconnected after the change";
        EXPECT_EQ(result, refuse ? IDCANCEL : IDOK);
        if (refuse)
            EXPECT_EQ(prompts.last(), CLoadStr(N::TextNotSent));
    }
}

// A refused change keeps the dialog open with its notice; another port
// than the controller's is not asked for and keeps the connection.
TEST_F(NmeaOutput, ARefusedChangeKeepsTheDialog)
{
    ASSERT_TRUE(connectWith({}));
    receiver.refuse = true;
    run([&](N& d) {
        queuePrompt(1);
        d.OnOK();
        EXPECT_EQ(prompts, QStringList{CLoadStr(N::TextNotSent)});
        EXPECT_FALSE(d.HasScriptedRunEnded());
        receiver.refuse = false;
        return IDOK;
    });
    EXPECT_EQ(sentLines().size(), 2);
    EXPECT_NE(g2.GetDriver(), nullptr);
}

// Unreadable settings, or no receiver at all: the notice, then Cancel.
TEST_F(NmeaOutput, UnreadableSettingsEndWithCancel)
{
    RealModalRuns real;
    {
        queuePrompt(1);
        N d(g2);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
    }
    ASSERT_TRUE(connectWith({}));
    receiver.readResult = 0;
    {
        queuePrompt(1);
        N d(g2);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(prompts, QStringList(2, CLoadStr(N::TextNotRead)));
    EXPECT_TRUE(sentLines().isEmpty());
}

TEST_F(NmeaOutput, OpenedFromTheTaskMenu)
{
    g2TaskServices().nmeaDialog = [this] { return RunNmeaOutputDialog(g2, nullptr); };
    ASSERT_TRUE(connectWith({}));
    QueueMenu(nullptr, 26);
    bool seen = false;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        seen = dynamic_cast<N*>(d) && treepage::Combo(static_cast<N*>(d)->ItemAt(N::ItPort));
        return IDOK;
    });
    g2.ShowTaskMenu();
    EXPECT_TRUE(seen);
    EXPECT_EQ(sentLines().size(), 1);
}

TEST_F(NmeaOutput, Screenshot)
{
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    ASSERT_TRUE(connectWith({}));
    run([&](N& d) {
        pageshots::ShootAndCheck(d, "gnss_nmea_output_640x480", {&d.Tree()});
        const QRect g = d.Tree().GetWidget()->geometry();
        EXPECT_EQ(g.left(), 1);
        EXPECT_EQ(g.top(), d.GetHeaderHeight() + 1);
        return IDCANCEL;
    });
}

} // namespace
