// Corrections from RTKLIB's str2str as the caster, over the controller's
// own internet link, reach the receiver as BaseDataPush calls whose bytes,
// read back from the frames, are the file.

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <QStandardPaths>

#include "PorvikBench.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

using namespace porvikbench;

// Gives an empty array when the log cannot be opened, so the caller's one isEmpty() check covers
// both a missing file and an empty one.
QByteArray sharedLog()
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PorvikCaster, TheControllersLinkPushesTheStreamUnchanged)
{
    const QByteArray file = sharedLog();
    // findExecutable() returns an empty string when the program is not on the search path. The
    // test is then skipped, not failed, before a caster is started.
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || file.isEmpty())
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";

    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    str2str::FedCaster<SdkReceiver> caster(file, b.receiver);
    ASSERT_TRUE(caster.Running());
    // The caster's port is known once it runs, and the profile must hold it before StartDataLink()
    // is called.
    str2str::UseCaster(b.config.WorkingProfile, caster.Port());

    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.Internet().ForwardMode.load(), 4);
    const std::vector<std::string> calls = b.receiver.calls();
    // The slice takes the first two calls and so needs at least two recorded. The calls between
    // them and the closing InterfaceSet are left open.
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
    // Counting stops at the first byte that is not 'P'. An RTCM3 frame opens with 0xD3, so none of
    // the stream's own frames is taken for a probe.
    qsizetype probes = 0;
    while (probes < pushed.size() && pushed[probes] == 'P')
        ++probes;
    pushed.remove(0, probes);
    ASSERT_GE(pushed.size(), file.size());
    // Only the first file.size() bytes are compared, so bytes after them do not matter.
    EXPECT_TRUE(pushed.left(file.size()) == file) << "the pushed bytes differ from the file";
    EXPECT_EQ(b.receiver.argumentsOf("RoverReferenceFormatSet").back(), "s:RTCM3");
    EXPECT_EQ(d.StopDataLink(), 1);
}

// A TCP server of corrections: its bytes are pushed as they come, and a
// server that is not there is no running link.
TEST(PorvikCaster, ATcpServerOfCorrections)
{
    // The length is given because the second byte is zero: built from the bare pointer, the array
    // would end after one byte.
    const QByteArray stream("\xD3\x00\x04\x4C\xE0\x00\x80\xED\xED\xD6", 10);
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    auto server = std::make_unique<FakeCaster>(
        [&](FakeCaster::Link& k, const QByteArray&) {
            k.Send(stream);
            // Holding the connection open keeps the link up while the test checks the flag and the
            // pushed bytes.
            k.ReadUntilClosed(5000);
        },
        0);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Correction.Message = 2;
    p.Internet.Mode = 4;
    std::strcpy(p.Network.IPAddress, "127.0.0.1");
    p.Network.Port = std::uint16_t(server->Port());
    d.Internet().Timing.ConnectWait = 5000;
    // Here StartDataLink() opens the connection itself; no ConnectNtripViaReceiver() follows as in
    // the test above.
    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    ASSERT_TRUE(b.receiver.WaitFor(stream.size(), 10000));
    EXPECT_EQ(b.receiver.Data(), stream);
    // calls() hands over the recorded calls and empties the record, so one copy is kept and the
    // searches below share its iterators.
    const std::vector<std::string> calls = b.receiver.calls();
    // The receiver's input is set before the first correction comes.
    const auto input = std::find(calls.begin(), calls.end(), "InterfaceSet(i:6,i:6)");
    // rfind(prefix, 0) == 0 means "starts with"; the pushed bytes follow the bracket as arguments.
    const auto first = std::find_if(calls.begin(), calls.end(),
                                    [](const std::string& c) { return c.rfind("BaseDataPush(", 0) == 0; });
    ASSERT_NE(input, calls.end());
    ASSERT_NE(first, calls.end());
    EXPECT_LT(input - calls.begin(), first - calls.begin());
    // Had the format call been missing, find() would give the end, whose index is not below that
    // of the first push, and the check would fail.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "RoverReferenceFormatSet(s:RTCM3)") - calls.begin(),
              first - calls.begin());
    EXPECT_EQ(d.StopDataLink(), 1);

    // The port is read while the server exists. After reset() nothing listens there, so the second
    // start meets a dead port and must clear the flag that a running link sets.
    const int port = server->Port();
    server.reset();
    p.Network.Port = std::uint16_t(port);
    d.Internet().Timing.ConnectWait = 500;
    d.Internet().Timing.RetryPause = 50;
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

TEST(PorvikCaster, LinkFieldsByRole)
{
    Bench b;
    Driver d(&b.config);
    EXPECT_EQ(d.GetLinkInfoFields(), 0x65u);
    // The instrument is changed after the driver was built, so the driver must look it up at the
    // call and not keep the earlier value.
    b.instrument = 16;
    EXPECT_EQ(d.GetLinkInfoFields(), 0u);
}

} // namespace
