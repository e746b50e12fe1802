#pragma once

// The Pellago drivers against outside tools: a live str2str caster feeding
// the controller's internet link, the frames the receiver takes checked by
// python3-crcmod and their data decoded by RTKLIB's convbin.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "PellagoTestSupport.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace pellago {

// Every frame's head, length and CRC as the receiver reads them.
inline void expectWholeFrames(const QList<FrameTaker::Frame>& frames)
{
    for (const auto& f : frames) {
        EXPECT_EQ(f.whole.left(6), QByteArray("\xCC\x33\x00\x00\x01\x00", 6));
        EXPECT_EQ(f.crc, G2BaseHelpers::Crc32(f.data));
        EXPECT_LE(f.data.size(), kMaxFrameData);
    }
}

// A rover of the model on the controller's internet link to a caster that
// serves the shared RTCM 3 log: what reaches the receiver, in frames, is the
// caster's probes and then the log itself.
template <class D> void InternetCorrectionsReachTheReceiverInFrames(std::uint32_t model, Framing framing)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    Bench b(model);
    FrameSink sink{b.frames};
    str2str::FedCaster<FrameSink> caster(file, sink);
    ASSERT_TRUE(caster.Running());
    str2str::UseCaster(b.config.WorkingProfile, caster.Port());
    D d(&b.config);
    ASSERT_TRUE(b.open(d, framing));
    G2Internet& link = d.Internet();
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&d] { return d.StartDataLink(1, 0, 0, 0, 0, 0); }), 1);
    EXPECT_EQ(link.ForwardMode.load(), 4);
    EXPECT_GT(d.m_Sourcetable.GetCount(), 0);
    EXPECT_TRUE(b.lines().contains("SET,DEVICE.CUR_DATALINK,BLUE"));
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 0), 1);
    ASSERT_TRUE(b.frames.waitBytes(file.size() + 1, 30000)) << b.frames.data().size();
    d.StopDataLink();
    const auto frames = b.frames.frames();
    ASSERT_FALSE(frames.isEmpty());
    expectWholeFrames(frames);
    const QByteArray got = b.frames.data();
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    if (haveCrcmod()) {
        QList<QByteArray> chunks;
        for (const auto& fr : frames)
            chunks << fr.data;
        const QList<quint32> theirs = peerCrcs(chunks);
        ASSERT_EQ(theirs.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].crc, theirs[i]) << i;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), theirs);
}

} // namespace pellago
