// Corrections from RTKLIB's str2str as the caster, over the controller's
// own internet link, reach the receiver as BaseDataPush calls whose bytes,
// read back from the frames, are the file.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "PorvikBench.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

using namespace porvikbench;

QByteArray sharedLog()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PorvikCaster, TheControllersLinkPushesTheStreamUnchanged)
{
    const QByteArray file = sharedLog();
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || file.isEmpty())
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";

    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    str2str::FedCaster<SdkReceiver> caster(file, b.receiver);
    ASSERT_TRUE(caster.Running());
    str2str::UseCaster(b.config.WorkingProfile, caster.Port());

    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.Internet().ForwardMode.load(), 4);
    const std::vector<std::string> calls = b.receiver.calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
              (std::vector<std::string>{"RadioPowerSet(i:0)", "ModemPowerSet(i:0)"}));
    EXPECT_EQ(calls.back(), "InterfaceSet(i:6,i:6)");

    d.Internet().Timing.RetryPause = 100;
    d.Internet().Timing.ConnectWait = 15000;
    ASSERT_EQ(str2str::StartWhileCasterStarts(d.Internet(), [&] { return d.ConnectNtripViaReceiver("MNT", 2, 0); }),
              1);
    ASSERT_TRUE(b.receiver.WaitFor(file.size(), 30000)) << b.receiver.Data().size() << " of " << file.size();
    // The probes str2str relayed before the stream, then the stream itself.
    QByteArray pushed = b.receiver.Data();
    qsizetype probes = 0;
    while (probes < pushed.size() && pushed[probes] == 'P')
        ++probes;
    pushed.remove(0, probes);
    ASSERT_GE(pushed.size(), file.size());
    EXPECT_TRUE(pushed.left(file.size()) == file) << "the pushed bytes differ from the file";
    EXPECT_EQ(b.receiver.argumentsOf("RoverReferenceFormatSet").back(), "s:RTCM3");
    EXPECT_EQ(d.StopDataLink(), 1);
}

} // namespace
