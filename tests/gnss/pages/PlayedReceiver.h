#pragma once
// The GNSS manager with a test driver on a receiver played on a
// pseudo-terminal: the driver opens with "HELLO", which the receiver must
// answer at the profile's speed, and sends the elevation mask as a line the
// receiver sees. Settings are saved into a program folder of the test's own.

#include <QStringList>
#include <gtest/gtest.h>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/HelloDriver.h"
#include "support/ScriptedReceiver.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/settings/SettingsXML.h"

namespace pagetest {

using namespace dlgtest;

constexpr int kPort = 44;
constexpr std::uint32_t kModel = 0x00400001;
inline const QString kClass = QStringLiteral("G2NMEA");

// What the test tells the driver and what the driver did.
struct DriverScript
{
    int antennaRefusals = 0; // SetAntenna refuses this many times first
    QString antennaError;    // and says this
    int antennaCalls = 0;
    int tiltSensor = 0;
    int stopLinkCalls = 0;
};

class HelloDriver : public HelloProtocolDriver
{
public:
    explicit HelloDriver(DriverScript* script) : m_script(script) {}
    ~HelloDriver() override { Shutdown(); }
    int SetAntenna(QString* error) override
    {
        ++m_script->antennaCalls;
        if (m_script->antennaRefusals > 0) {
            --m_script->antennaRefusals;
            if (error)
                *error = m_script->antennaError;
            return 0;
        }
        return 1;
    }
    int SetElevationMask() override
    {
        const int mask = GetProfile() ? GetProfile()->Tolerance[GetProfile()->Selected_Tolerance].SVElevation : -1;
        const QByteArray line = "ELEV " + QByteArray::number(mask) + "\r\n";
        return SendCommand(line.constData(), 0, 1, 1, 0) == kAccepted ? 1 : 0;
    }
    int HasTiltSensor() override { return m_script->tiltSensor; }
    int StopDataLink() override
    {
        ++m_script->stopLinkCalls;
        return 1;
    }

private:
    DriverScript* m_script;
};

class PlayedReceiverTest : public dlgtest::DialogTest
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
        G2RegisterDriverClass(kClass, [this] { return new HelloDriver(&driver); });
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
    DriverScript driver;
    G2 g2;
};

} // namespace pagetest
