// The controller's internet passed to the receiver's socket behind the
// Bluetooth network, against a scripted BlueZ on a private bus: the network
// is joined through the device of the profile's port, the corrections take
// the socket, and a network client's bytes reach the receiver unchanged.

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "platform/io/Bluez.h"
#include "support/FakeCaster.h"
#include "support/ScriptedBluez.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "tools/IniConfig.h"
#include "Tolvane2Bench.h"

namespace {

using namespace tolvanetest;

class Tolvane2Pan : public scriptedbluez::Fixture
{
protected:
    void TearDown() override
    {
        CGPSSerial::SetPanProbe(QStringLiteral("192.168.253.2"), 48888);
        for (const char* key : {"ReceiverSocketHost", "ReceiverSocketPort", "ReceiverSocketLocalPort"})
            config_setItemValue(QStringLiteral("Tolvane2"), QString::fromLatin1(key), QString());
        scriptedbluez::Fixture::TearDown();
    }
};

TEST_F(Tolvane2Pan, NetworkClientBytesReachTheReceiversSocket)
{
    QByteArray file = QByteArray(4000, '\xd3');
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (f.open(QIODevice::ReadOnly))
        file = f.readAll();
    ASSERT_TRUE(bluez->addNetwork(false));
    SocketSink sink;
    // The network client's server: it sends once the far end takes bytes.
    FakeCaster server(str2str::feeder(file, sink), 0);
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int localPort = probe.Port();
    probe.Stop();
    CGPSSerial::SetPanProbe(QStringLiteral("127.0.0.1"), sink.server.Port());
    config_setItemValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketHost"), QStringLiteral("127.0.0.1"));
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketPort"), sink.server.Port());
    config_setItemIntValue(QStringLiteral("Tolvane2"), QStringLiteral("ReceiverSocketLocalPort"), localPort);

    Bench b;
    QStringList texts;
    driverServices().setWaitText = [&texts](const QString& t) { texts.append(t); };
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Correction.Message = 2;
    p.Internet.Mode = 4;
    p.Internet.DataPort = 2;
    b.config.ReceiverLinkMode = 2;
    p.Port.SetBluetooth(QStringLiteral("Rover"), QStringLiteral("Rover"), scriptedbluez::kAddressText, QString(),
                        QString());
    std::strcpy(p.Network.IPAddress, "127.0.0.1");
    p.Network.Port = static_cast<std::uint16_t>(server.Port());
    {
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.Internet().Timing.RetryPause = 100;
        ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1) << b.errors.join(u'|').toStdString();
        EXPECT_EQ(d.Internet().ForwardMode.load(), 4);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        const Lines sent = b.rx.sent();
        for (const QByteArray& s : {QByteArray("$PTVQS,PRT,100,1,0,"), QByteArray("$PTVQS,NET,102,100,0,0"),
                                    QByteArray("$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,0")})
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QByteArray& l) { return l.startsWith(s); }))
                << s.constData();
        EXPECT_TRUE(texts.contains(G2Text(15603)));
        EXPECT_TRUE(texts.contains(G2Text(15599)));
        ASSERT_TRUE(sink.WaitFor(file.size() + 1, 30000)) << sink.Data().size();
        d.StopDataLink();
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        d.StopOutput();
    }
    driverServices().setWaitText = nullptr;
    const QByteArray got = sink.Data();
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    EXPECT_TRUE(b.errors.isEmpty());
}

TEST_F(Tolvane2Pan, ARefusedNetworkLeavesItsTextAndNoForwarding)
{
    ASSERT_TRUE(bluez->addNetwork(true));
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Internet.Mode = 4;
    p.Internet.DataPort = 0;
    p.Port.SetBluetooth(QStringLiteral("Rover"), QStringLiteral("Rover"), scriptedbluez::kAddressText, QString(),
                        QString());
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(b.errors, QStringList{G2Text(15862)});
    EXPECT_EQ(d.Internet().ForwardMode.load(), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    d.StopOutput();
}

} // namespace
