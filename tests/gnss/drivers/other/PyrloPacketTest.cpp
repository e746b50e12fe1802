// The "[PACKB]" correction packets: their check value against an independent
// CRC-16/XMODEM, their layout, how a stream is cut into them and how the
// writer fares with receivers that acknowledge packets and ones that do not.

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

#include "PyrloTestSupport.h"

using namespace pyrlo;

namespace {

QByteArray bytesOf(int n, int seed = 7)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

// What the receiver finds in a packet: L, its complement, the format code,
// the correction bytes unscrambled, and whether the check value holds.
struct Unpacked
{
    unsigned length = 0, inverted = 0;
    int format = -1;
    QByteArray corrections;
    bool checked = false;
};

Unpacked unpack(const QByteArray& p)
{
    Unpacked u;
    if (!p.startsWith("[PACKB]") || p.size() < 25)
        return u;
    u.length = H::ReadUInt16(p, 7, ByteOrder::Little);
    u.inverted = H::ReadUInt16(p, 9, ByteOrder::Little);
    u.format = static_cast<unsigned char>(p[16]);
    for (qsizetype i = 18; i < 7 + qsizetype(u.length); ++i)
        u.corrections += char(static_cast<unsigned char>(p[i]) ^ G2Pyrlo::kPacketMask);
    const QByteArray hex = p.mid(7 + u.length + 1, 4);
    u.checked = p.at(7 + u.length) == '*' && hex == hex.toUpper() &&
                hex.toUInt(nullptr, 16) == H::Crc16Xmodem(QByteArrayView(p).sliced(7, u.length)) &&
                p.endsWith("\r\n") && p.size() == qsizetype(u.length) + 14;
    return u;
}

} // namespace

TEST(PyrloPacket, CrcMatchesTheXmodemCheckValue)
{
    EXPECT_EQ(H::Crc16Xmodem("123456789"), 0x31C3);
    EXPECT_EQ(H::Crc16Xmodem(QByteArrayView()), 0);
    // One bit flipped changes the value.
    EXPECT_NE(H::Crc16Xmodem("123456789"), H::Crc16Xmodem("123456788"));
}

TEST(PyrloPacket, EveryPacketAndMessageChecksAgainstCrcmod)
{
    if (crcmodXmodem("123456789") != 0x31C3)
        GTEST_SKIP() << "python3-crcmod is not installed";
    QList<QByteArray> checked;
    for (int k : {0, 1, 3, 17, 255, 480})
        checked.append(G2Pyrlo::MakePacket(3, bytesOf(k, k)));
    checked.append(message("PVT1B", pvtPayload(Pvt{})));
    checked.append(message("ZRSTATUS1B", QByteArray(35, '\x5A')));
    checked.append(message("ECHODGPSB", QByteArray::fromHex("70d300136e0263")));
    for (const QByteArray& frame : checked) {
        const qsizetype n = frame.indexOf(']') + 1;
        const unsigned length = H::ReadUInt16(frame, n, ByteOrder::Little);
        const int independent = crcmodXmodem(frame.mid(n, length));
        ASSERT_GE(independent, 0);
        EXPECT_EQ(frame.mid(n + length + 1, 4).toUInt(nullptr, 16), unsigned(independent)) << frame.toHex().constData();
    }
}

TEST(PyrloPacket, ThreeBytesMakeTheWorkedPacket)
{
    const QByteArray p = G2Pyrlo::MakePacket(3, QByteArray("\x01\x02\x03", 3));
    ASSERT_EQ(p.size(), 28);
    EXPECT_EQ(p.left(7), "[PACKB]");
    EXPECT_EQ(H::ReadUInt16(p, 7, ByteOrder::Little), 14u);
    EXPECT_EQ(static_cast<unsigned char>(p[9]), 0xF1);
    EXPECT_EQ(static_cast<unsigned char>(p[10]), 0xFF);
    EXPECT_EQ(p.mid(11, 5), QByteArray(5, '\0'));
    EXPECT_EQ(p[16], '\x03');
    EXPECT_EQ(p[17], '\0');
    const Unpacked u = unpack(p);
    EXPECT_TRUE(u.checked);
    EXPECT_EQ(u.corrections, QByteArray("\x01\x02\x03", 3));
}

TEST(PyrloPacket, FormatCodesFollowTheProfile)
{
    const struct
    {
        int profile, code;
    } cases[] = {{1, 2}, {2, 3}, {4, 4}, {8, 4}, {128, 1}, {16, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(G2Pyrlo::FormatCode(c.profile), c.code) << c.profile;
}

TEST(PyrloPacket, NothingToSendIsRefusedWithoutWriting)
{
    Driver d;
    EXPECT_EQ(d.SendCorrectionData(nullptr, 10), 0);
    EXPECT_EQ(d.SendCorrectionData("abc", 0), 0);
    EXPECT_EQ(d.SendNativeCorrectionData(nullptr, 3), 0);
}

// Both kinds of receiver: a thousand bytes leave as three packets of 480,
// 480 and 40, in order, the format code by slot.
TEST(PyrloPacket, AThousandBytesLeaveAsThreePacketsInOrder)
{
    for (bool acknowledging : {true, false}) {
        Bench b(0x20000001, 2);
        b.config.WorkingProfile.Correction.Message = 2; // RTCM 3
        b.pyrlo.acknowledge = acknowledging;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        const QByteArray data = bytesOf(1000);
        EXPECT_EQ(d.SendCorrectionData(data.constData(), int(data.size())), 1);
        EXPECT_EQ(d.SendNativeCorrectionData("xyz", 3), 1);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return b.pyrlo.packetCount() == 4; }, 10000)) << acknowledging;
        const QList<QByteArray> got = b.pyrlo.receivedPackets();
        QByteArray joined;
        const int sizes[] = {480, 480, 40, 3};
        for (int i = 0; i < 4; ++i) {
            const Unpacked u = unpack(got[i]);
            EXPECT_TRUE(u.checked) << i;
            EXPECT_EQ(u.corrections.size(), sizes[i]) << i;
            EXPECT_EQ(u.length, unsigned(sizes[i] + 11)) << i;
            EXPECT_EQ(u.inverted, ~u.length & 0xFFFFu) << i;
            EXPECT_EQ(u.format, i < 3 ? 3 : 1) << i;
            if (i < 3)
                joined += u.corrections;
        }
        EXPECT_EQ(joined, data);
        // A silent receiver costs one wait, not one per packet.
        EXPECT_EQ(d.PacketsUnanswered(), acknowledging ? 0 : 1);
    }
}

// A late acknowledgement of a packet arrives while a command waits: it must
// not pass for that command's answer.
TEST(PyrloPacket, APacketAcknowledgementNeverEndsAnotherWait)
{
    Driver d;
    d.pend("[COLDSTART]\r\n");
    EXPECT_EQ(d.feed("[OK]PACKB"), -1);
    EXPECT_EQ(d.feed("[OK]COLDSTART"), 0);
    d.pend("[OUTPUT]PVT1B,ONCE\r\n");
    EXPECT_EQ(d.feed("[OK] PACKB"), -1);
    EXPECT_EQ(d.PacketAcknowledgements(), 2);
}

// The writer goes back to waiting once a receiver acknowledges again, so a
// receiver that only missed one answer keeps pacing the stream.
TEST(PyrloPacket, AnAcknowledgementAfterSilenceBringsThePacingBack)
{
    Bench b(0x20000001, 2);
    b.pyrlo.acknowledge = false;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    const QByteArray data = bytesOf(960);
    EXPECT_EQ(d.SendCorrectionData(data.constData(), int(data.size())), 1);
    EXPECT_EQ(d.PacketsUnanswered(), 1);
    // The second packet went without a wait: it is in before the change.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.pyrlo.packetCount() == 2; }, 5000));
    b.pyrlo.acknowledge = true;
    // The first packet after the change goes without a wait; once its
    // answer is in, the next one waits again.
    EXPECT_EQ(d.SendCorrectionData(data.constData(), 480), 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return d.PacketAcknowledgements() == 1; }, 5000));
    b.pyrlo.acknowledge = false;
    EXPECT_EQ(d.SendCorrectionData(data.constData(), 480), 1);
    // That packet was waited for, and went unanswered.
    EXPECT_EQ(d.PacketsUnanswered(), 2);
}

// A command that waits for its reply holds the send lock; packets pass it,
// and their acknowledgements do not end its wait.
TEST(PyrloPacket, PacketsPassWhileACommandWaitsForItsReply)
{
    Bench b(0x20000001, 2);
    b.pyrlo.replies["[SLOW]"] = {""};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    std::atomic<bool> done{false};
    std::atomic<int> result{-1};
    std::thread command([&] {
        result = d.SendCommandLine("[SLOW]", 0, 4, 1, 0);
        done = true;
    });
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.timesReceived("[SLOW]") == 1; }, 5000));
    const QByteArray data = bytesOf(960);
    EXPECT_EQ(d.SendCorrectionData(data.constData(), int(data.size())), 1);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return b.pyrlo.packetCount() == 2 && d.PacketAcknowledgements() == 2; }, 3000));
    EXPECT_FALSE(done.load());
    command.join();
    EXPECT_EQ(result.load(), int(kNoReply));
    EXPECT_EQ(d.PacketsUnanswered(), 0);
}
