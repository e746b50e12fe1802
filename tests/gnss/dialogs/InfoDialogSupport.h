/*
 * Gives the receiver information tests a complete path from a played serial receiver to a GNSS
 * manager, plus ready-made data records. The fixture maps a port number to a pseudo-terminal,
 * registers a driver class that makes publishing drivers, and points the working profile at both.
 * A test may set the driver's preparation, then connects, then sends position lines, each of which
 * is awaited until published. Process-wide services are replaced during set-up and put back in
 * tear-down, after the manager has disconnected.
 */
#pragma once
// The receiver information dialogs on the GNSS manager connected to the
// publishing test driver on a receiver played on a pseudo-terminal, with the
// English texts of the source tree.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <unistd.h>

#include "gnss/core/CGPSPosition.h"
#include "gnss/core/ManagerSupport.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

namespace infotest {

// The device path and the profile's port both use this number; they must agree or the manager
// would not open the played receiver.
constexpr int kPort = 49;
constexpr std::uint32_t kModel = 0x00400001;

// A correction and radio record with every field the link status shows.
inline void FillLinkRecord(G2Data& d)
{
    G2DataCorrection& c = d.m_Correction;
    c.m_NetAddress = QStringLiteral("COM3");
    c.m_NetPort = 2101;
    c.m_Format = QStringLiteral("RTCM 3.2");
    c.m_Received = 1234;
    c.m_Age = 2.0;
    c.m_LinkValue = 97;
    c.m_Status = QStringLiteral("Connected");
    c.m_RefPos.m_Lat = 47.5;
    c.m_RefPos.m_Lon = 8.25;
    c.m_RefPos.m_Height = 512.25;
    c.m_RefAntenna = QStringLiteral("Roof");
    G2DataRadioInfo& r = d.m_Radio;
    r.m_Texts[0] = QStringLiteral("Protocol");
    r.m_Texts[1] = QStringLiteral("Transparent");
    r.m_Texts[2] = QStringLiteral("Mode");
    r.m_Texts[3] = QStringLiteral("Receive");
    r.m_Values[0] = 438125000;
    r.m_Values[1] = 12500;
    r.m_Values[2] = -87.4;
    r.m_Values[3] = -110.6;
    r.m_Values[4] = 500;
    r.m_Int = 3;
    r.m_Text5 = QStringLiteral("OK");
}

// An L-band status record with every field the satellite-service layouts show.
inline G2DataLBandInfo FullLBandRecord()
{
    G2DataLBandInfo l;
    l.m_Frequency = 1545515000;
    l.m_Frequency2 = 1545520000;
    l.m_BaudRate = 1200;
    l.m_CN0 = 42.34;
    l.m_LockTime = 120;
    l.m_SeedAge = 3.5;
    l.m_SeedKind = 2;
    l.m_TrackingState = QStringLiteral("Locked");
    l.m_ServiceName = QStringLiteral("OmniSTAR");
    l.m_ServiceId = QStringLiteral("ID7");
    l.m_ServiceSerial = QStringLiteral("SN123");
    l.m_Subscription1 = QStringLiteral("VBS");
    l.m_Expiry1 = G2DateTime(2027, 3, 1, 0, 0, 0);
    l.m_Subscription2 = QStringLiteral("HP");
    l.m_Expiry2 = G2DateTime(2027, 4, 2, 0, 0, 0);
    l.m_ServiceStatus2 = QStringLiteral("Converged");
    l.m_Convergence = QStringLiteral("0.10 m");
    l.m_StatusLast = 5;
    // Only the first slot and slot 11 are set, so the remaining entries keep the record's
    // defaults.
    l.m_HpSatellites[0] = 16;
    l.m_HpSatellites[11] = 9;
    l.m_ServiceStatus1 = QStringLiteral("Active");
    l.m_StatusValues[0] = 1;
    l.m_StatusValues[1] = 2;
    l.m_StatusValues[2] = 3;
    // The largest unsigned 32-bit value: formatted as a signed 32-bit number it would read -1.
    l.m_ServiceCounter = 4294967295u;
    l.m_PercentA = 99.5;
    l.m_PercentB = 12.345;
    l.m_ServiceState = QStringLiteral("2");
    l.m_AccuracyClass = QStringLiteral("A");
    l.m_PeriodKind = QStringLiteral("Trial");
    l.m_ServiceFlag = 1;
    l.m_Region = QStringLiteral("EU");
    l.m_Network = QStringLiteral("North");
    l.m_PeriodStart = G2DateTime(1999, 1, 2, 0, 0, 0);
    l.m_PeriodEnd = G2DateTime(2030, 12, 31, 0, 0, 0);
    l.m_ValuePair[0] = 3;
    l.m_ValuePair[1] = 8;
    return l;
}

class InfoTest : public dlgtest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Both service tables are shared by the whole process, so copies are kept before their
        // hooks are replaced with ones that do nothing.
        saved = driverServices();
        savedPosition = positionServices();
        positionServices().showMessage = [](const QString&, const QString&) {};
        driverServices().endWait = [](const QString&) {};
        CGPSSerial::SetSettleMilliseconds(0);
        // Without a pseudo-terminal there is nothing to map the port to; a fatal failure here
        // keeps the test body from running.
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        rx.start();
        // The factory runs when the manager connects, not here, so a test can still set prepare
        // after SetUp. It captures the fixture, which is why TearDown unregisters it.
        G2RegisterDriverClass(QStringLiteral("G2NMEA"), [this] {
            auto* d = new g2test::PublishingDriver(1, 1, &log);
            prepare(*d);
            return d;
        });
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = kModel;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        p.Correction.Mode = 4;
        dlgtest::App().SetUtility(&units);
        gnssInfoHost() = GnssInfoHost();
    }
    void TearDown() override
    {
        // Disconnecting comes first, while the port mapping, the driver class and the replaced
        // services are still in place.
        g2.Disconnect(1, 0);
        G2UnregisterDriverClass(QStringLiteral("G2NMEA"));
        IoSerialPort::SetDevicePath(kPort, QString());
        driverServices() = saved;
        positionServices() = savedPosition;
        gnssInfoHost() = GnssInfoHost();
        dlgtest::App().SetUtility(nullptr);
        DialogTest::TearDown();
    }

    // Set before connecting: what the driver is made with.
    std::function<void(g2test::PublishingDriver&)> prepare = [](g2test::PublishingDriver&) {};

    g2test::PublishingDriver* connect()
    {
        if (g2.Connect(nullptr) != 1)
            return nullptr;
        // The cast relies on the factory above, which makes no other driver type.
        return static_cast<g2test::PublishingDriver*>(g2.GetDriver());
    }
    // Sends position lines "P <station|-> <solution> <valid> [<lat> <lon>]"
    // and waits until the driver has published each.
    void send(const QList<QByteArray>& lines)
    {
        auto* d = static_cast<g2test::PublishingDriver*>(g2.GetDriver());
        ASSERT_NE(d, nullptr);
        // Counting starts from what was already published: with 3 before the call, the second line
        // waits for 5.
        const int start = d->published.load();
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i] + "\r\n";
            // Written to the terminal's master side, so the bytes reach the driver as if they came
            // over the serial line.
            ASSERT_EQ(::write(rx.masterFd(), line.constData(), size_t(line.size())), line.size());
            ASSERT_TRUE(g2test::waitFor([&] { return d->published.load() >= start + i + 1; })) << lines[i].constData();
        }
    }

    static QStringList column(CGridCtrl& grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid.GetRowCount(); ++r)
            out << grid.GetItemText(r, col);
        return out;
    }

    G2DriverServices saved;
    PositionServices savedPosition;
    ScriptedReceiver rx;
    std::vector<QString> log;
    CSurveyUtility units;
    // Declared last and so destroyed first, while the log, the receiver and the units it may still
    // use exist.
    G2 g2;
};

} // namespace infotest
