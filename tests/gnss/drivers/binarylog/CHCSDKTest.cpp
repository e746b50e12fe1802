// The SDK-family driver: the factory makes it for its models, the port opens
// and the session never does, so every connection fails with its text.

#include <gtest/gtest.h>

#include <QDir>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/binarylog/G2CHCSDK.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

namespace {

constexpr int kPort = 44;

// SetUp points port 44 at the pseudo-terminal and swaps in quiet services; TearDown undoes this,
// since the services and the device path are shared by all tests in the process.
class ChcSdk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = driverServices();
        CGPSSerial::SetSettleMilliseconds(0);
        // A failure here skips the test body but TearDown still runs, so saved has to be filled
        // before this check.
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.start();
        QDir(CGPSPosition::MappingFolder()).removeRecursively();
        positionServices() = PositionServices();
        positionServices().showMessage = [](const QString&, const QString&) {};
        // The handler captures this, so it must not outlive the fixture; assigning saved back in
        // TearDown drops it.
        driverServices().endWait = [this](const QString& e) { errors << e; };
        G2RegisterBinaryLogDrivers();
    }
    void TearDown() override
    {
        G2UnregisterDriverClass(QStringLiteral("G2CHCSDK"));
        driverServices() = saved;
        positionServices() = PositionServices();
        IoSerialPort::SetDevicePath(kPort, QString());
    }

    G2DriverServices saved;
    ScriptedReceiver rx;
    QStringList errors;
};

} // namespace

TEST_F(ChcSdk, EveryConnectionFailsAtTheSessionAndLeavesNoDriver)
{
    for (std::uint32_t model : {0x10000020u, 0x80080004u, 0x80100008u, 0x80440001u, 0x80440004u, 0x80810001u}) {
        G2 g2;
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        // Each model starts with an empty list, so the comparison below proves exactly one text
        // per connection, not merely that the text occurred.
        errors.clear();
        EXPECT_EQ(g2.Connect(nullptr), 0) << std::hex << model;
        EXPECT_EQ(g2.GetDriver(), nullptr) << std::hex << model;
        EXPECT_EQ(g2.IsConnected(), 0) << std::hex << model;
        // The port opened (no port error); the receiver never answered.
        EXPECT_EQ(errors, QStringList{"The receiver does not answer."}) << std::hex << model;
    }
    EXPECT_TRUE(rx.received().isEmpty()); // nothing was ever sent to it
}

TEST_F(ChcSdk, EverySlotKeepsTheBaseAnswer)
{
    G2CHCSDK d;
    // Starting at 2 shows whether the call touches the verdict: it must still be 2 afterwards. The
    // 13 passed below counts the whole sentence with its CR and LF.
    int verdict = 2;
    EXPECT_EQ(d.ProcessReceivedData("$GPGGA,1*00\r\n", 13, &verdict), 0);
    EXPECT_EQ(verdict, 2);
    EXPECT_EQ(d.OpenSession(), 0);
    EXPECT_EQ(d.PowerOff(1, 0), 0);
    d.m_Constellations = 5;
    int systems = 0;
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    EXPECT_EQ(systems, 5);
    EXPECT_EQ(d.GetLinkInfoFields(), 0x7Fu);
    G2Base* made = G2MakeDriver(QStringLiteral("G2CHCSDK"));
    ASSERT_NE(made, nullptr);
    // The cast checks the object's real class, which the G2Base pointer alone would not show. The
    // caller owns what the factory makes, hence the delete.
    EXPECT_NE(dynamic_cast<G2CHCSDK*>(made), nullptr);
    delete made;
}
