// Connecting from the receiver page to a receiver played on a
// pseudo-terminal: a receiver that answers at the page's speed is connected
// and the page closes; one that does not leaves the page open and offline.
#include <QStringList>
#include <gtest/gtest.h>

#include "gnss/config/pages/PageGPSCfgSen.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/port/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/settings/SettingsXML.h"

using namespace dlgtest;

namespace {

constexpr int kPort = 44;
constexpr std::uint32_t kModel = 0x00400001;
const QString kClass = QStringLiteral("G2NMEA");

// Opens its session with one word the receiver must answer.
class HelloDriver : public G2Base
{
public:
    ~HelloDriver() override { Shutdown(); }
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        if (QByteArray(frame, length) != "OK")
            return 0;
        *verdict = 0;
        return 1;
    }
    int OpenSession() override { return SendCommand("HELLO\r\n", 0, 1, 1, 0) == 0 ? 1 : 0; }
    int ConfigureReceiver() override { return 1; }
    int StartPositionOutput() override { return 1; }
};

// Records the close, which a successful connect asks for itself.
class RecordingPage : public CPageGPSCfgSen
{
public:
    using CPageGPSCfgSen::CPageGPSCfgSen;
    void OnCancel() override
    {
        ++closes;
        CPageGPSCfgSen::OnCancel();
    }
    int closes = 0;
};

class PageGPSCfgSenConnectTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        saved = driverServices();
        driverServices().endWait = [this](const QString& e) { waitErrors << e; };
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        App().settingsXml = &settings;
        CGPSSerial::SetSettleMilliseconds(0);
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.script("HELLO", {"OK"});
        rx.listenAt(9600);
        rx.start();
        // No coordinate-system files here: the position service's complaint is recorded.
        savedPosition = positionServices();
        positionServices().showMessage = [this](const QString&, const QString& m) { positionMessages << m; };
        G2RegisterDriverClass(kClass, [] { return new HelloDriver; });
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = kModel;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
    }
    void TearDown() override
    {
        g2.Disconnect(1, 0);
        G2UnregisterDriverClass(kClass);
        IoSerialPort::SetDevicePath(kPort, QString());
        driverServices() = saved;
        positionServices() = savedPosition;
        qunsetenv("QV_PROGRAM_FOLDER");
        DialogTest::TearDown();
    }

    G2DriverServices saved;
    PositionServices savedPosition;
    QStringList positionMessages;
    QStringList waitErrors;
    qvtest::TempFolder dir;
    CSettingsXML settings;
    ScriptedReceiver rx;
    G2 g2;
};

TEST_F(PageGPSCfgSenConnectTest, ConnectClosesThePageOnlyWhenTheReceiverAnswers)
{
    struct Case
    {
        const char* what;
        int receiverBaud;
        bool connected;
    };
    const Case cases[] = {
        {"receiver at the page's speed", 9600, true},
        {"receiver at another speed", 38400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        waitErrors.clear();
        rx.listenAt(c.receiverBaud);
        RecordingPage page(g2);
        QString offlineText, statusAfter;
        int closesByConnect = -1;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            offlineText = page.GetStatusText();
            page.OnOK();
            statusAfter = page.GetStatusText();
            closesByConnect = page.closes;
            return IDCANCEL;
        });
        page.DoModal();
        EXPECT_EQ(g2.IsConnected(), c.connected ? 1 : 0);
        EXPECT_EQ(closesByConnect, c.connected ? 1 : 0);
        EXPECT_GE(rx.timesReceived("HELLO"), 1);
        if (!c.connected) {
            // Still offline, and the connect said why.
            EXPECT_EQ(statusAfter, offlineText);
            EXPECT_FALSE(waitErrors.isEmpty());
        }
        g2.Disconnect(1, 0);
    }
}

TEST_F(PageGPSCfgSenConnectTest, OnlineOnlyDataBitsKeepTheConnection)
{
    // One receiver port and one paired device: lists of one entry announce
    // it when filled, which must not count as a change.
    G2ReceiverModel row;
    for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
        if (r.ModelId == kModel)
            row = r;
    row.ReceiverPorts = 4;
    g2.GetConfig().ReplaceCatalogueRow(row);
    g2.GetConfig().WorkingProfile.PortID = 1;
    ASSERT_EQ(g2.Connect(nullptr), 1);
    RecordingPage page(g2);
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        const QString online = page.GetStatusText();
        ChooseInList(page, page.DataBitsList(), CPageGPSCfgSen::IdDataBits, 7);
        EXPECT_EQ(g2.IsConnected(), 1);
        EXPECT_EQ(g2.GetConfig().WorkingProfile.Port.DataBits, 7);
        ChooseInList(page, page.StopBitsList(), CPageGPSCfgSen::IdStopBits, 2);
        EXPECT_EQ(g2.IsConnected(), 0);
        EXPECT_NE(page.GetStatusText(), online);
        // Connected again, the left button disconnects and the page stays.
        EXPECT_EQ(g2.Connect(nullptr), 1);
        page.UpdateControls();
        page.OnOK();
        EXPECT_EQ(g2.IsConnected(), 0);
        EXPECT_EQ(page.closes, 0);
        return IDCANCEL;
    });
    page.DoModal();
}

} // namespace
