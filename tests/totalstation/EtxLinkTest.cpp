#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>

#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/TestSupport.h"
#include "totalstation/T2.h"
#include "support/FakeInstrument.h"

namespace {

const QByteArray ETX("\x03", 1);
const QByteArray STX("\x02", 1);
const QByteArray kEtxAck("\x06" "006\x03", 5);
const QByteArray kRemoteAck("\x02\x06" "08\x03", 5);

class EtxLink : public InstrumentLinkTest
{
protected:
    // The robotic instrument with its remote unit, connected.
    void connectRobotic(T2& t, FakeInstrument& inst, FakeInstrument& radio)
    {
        inst.SetScript(etxRoboticScript());
        inst.Start();
        radio.SetScript(remoteUnitScript());
        radio.Start();
        prepare(t, 0x20001, inst);
        prepareRadio(t, radio);
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    }
};

// Answers "006" to every command and stays silent to the driver's own
// acknowledgements.
QList<QByteArray> etxAcknowledges(const QByteArray& cmd)
{
    if (cmd.startsWith('\x06'))
        return {};
    return {"006\x03"};
}

int count(const QList<QByteArray>& frames, const QByteArray& frame)
{
    int n = 0;
    for (const QByteArray& f : frames)
        n += f == frame ? 1 : 0;
    return n;
}

} // namespace

TEST_F(EtxLink, DistanceRecordIsAcknowledgedOnceAndAMalformedOneNot)
{
    FakeInstrument inst(ETX);
    QByteArray distanceReply = "?000012345m\x03";
    inst.SetScript([&](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C067\x03")
            return {distanceReply.left(5), distanceReply.mid(5)}; // split across reads
        return etxAcknowledges(cmd);
    });
    inst.Start();
    T2 t;
    prepare(t, 0x20002, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(count(inst.Commands(), kEtxAck), 0);

    EXPECT_EQ(t.SendAndWait("C067\x03", 0, '\x03'), 1);
    EXPECT_NEAR(t.GetReplyReading().Sd, 12.345, 1e-9);
    // A later exchange proves the acknowledgement was taken before it.
    EXPECT_EQ(t.SendAndWait("Z10091\x03", 0, '\x03'), 1);
    QList<QByteArray> cmds = inst.Commands();
    ASSERT_GE(cmds.size(), 3);
    EXPECT_EQ(cmds[cmds.size() - 3], QByteArray("C067\x03"));
    EXPECT_EQ(cmds[cmds.size() - 2], kEtxAck);
    EXPECT_EQ(count(cmds, kEtxAck), 1);

    distanceReply = "?00001234Xm\x03"; // a letter among the digits
    int timedOut = 0;
    EXPECT_EQ(t.SendAndWait("C067\x03", 0, '\x03', 1, nullptr, QString(), nullptr, 1, &timedOut), 0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(t.SendAndWait("Z10091\x03", 0, '\x03'), 1);
    EXPECT_EQ(count(inst.Commands(), kEtxAck), 1);
    t.Disconnect();
}

TEST_F(EtxLink, AcknowledgementsNeverLandInsideACommand)
{
    FakeInstrument inst(ETX);
    inst.SetScript(etxAcknowledges);
    // Long commands of one letter: any foreign byte inside one shows.
    const QByteArray longCommand = "J" + QByteArray(900, 'x') + ETX;
    inst.SetFrameCheck([&](const QByteArray& frame) {
        if (frame == kEtxAck || frame == longCommand)
            return true;
        for (const char* c : {"<060", "ZB1041", "ZB0040", "Z34093", "Z32091", "ZA1042", "TMP073", "ZA0043"})
            if (frame == QByteArray(c) + ETX)
                return true;
        return false;
    });
    inst.Start();
    T2 t;
    prepare(t, 0x20002, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    // Records the operator triggers arrive all the time; each one that finds
    // nothing pending is acknowledged from the reader thread, while the next
    // command is already on its way.
    inst.SetChatter(true, "?000012345m\x03", 5);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(t.SendAndWait(longCommand.constData(), int(longCommand.size()), '\x03'), 1) << i;
        const int acks = count(inst.Commands(), kEtxAck);
        ASSERT_TRUE(inst.WaitForFrames(kEtxAck, acks + 1, 5000)) << i;
    }
    inst.SetChatter(false);
    ASSERT_EQ(t.SendAndWait(longCommand.constData(), int(longCommand.size()), '\x03'), 1);
    t.Disconnect();
    EXPECT_TRUE(inst.BadFrames().isEmpty()) << inst.BadFrames().first().left(40).toStdString();
    EXPECT_GE(count(inst.Commands(), kEtxAck), 40);
    EXPECT_EQ(count(inst.Commands(), longCommand), 41);
}

TEST_F(EtxLink, RemoteUnitFramesAreAcknowledgedOnTheirChannel)
{
    FakeInstrument inst(ETX);
    FakeInstrument radio(ETX);
    radio.SetFrameCheck([](const QByteArray& f) { return f.startsWith(STX) && f.endsWith(ETX); });
    T2 t;
    ASSERT_NO_FATAL_FAILURE(connectRobotic(t, inst, radio));
    EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery 50% (about 10 h)"));
    EXPECT_EQ(t.GetLockStatus(), 1);

    struct Exchange
    {
        const char* frame;
        bool acknowledged;
    };
    const Exchange exchanges[] = {{"O81", true}, {"I1072", true}, {"T86", true}, {"Kt93", false}, {"V440", true}};
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.frame);
        const QByteArray f = STX + e.frame + ETX;
        t.SetReplyStatus(-1);
        ASSERT_EQ(t.SendAndWaitRaw(f.constData(), int(f.size()), '\x03'), 1);
    }
    EXPECT_EQ(t.GetReplyStatus(), -1);
    EXPECT_EQ(t.GetRemoteUnitFlag(), 1);
    EXPECT_EQ(t.GetVersionText(), QStringLiteral("Remote unit 2.1050%"));
    // A last exchange on the radio so that every earlier frame has been read.
    const QByteArray sync = STX + "Kn87" + ETX;
    ASSERT_EQ(t.SendAndWaitRaw(sync.constData(), int(sync.size()), '\x03'), 1);

    QList<QByteArray> expected = {STX + "Y91" + ETX, kRemoteAck, STX + "I0172" + ETX};
    for (const Exchange& e : exchanges) {
        expected.append(STX + e.frame + ETX);
        if (e.acknowledged)
            expected.append(kRemoteAck);
    }
    expected.append(sync);
    EXPECT_EQ(radio.Commands(), expected);
    EXPECT_TRUE(radio.BadFrames().isEmpty());
    // Nothing meant for the radio went to the instrument.
    EXPECT_EQ(count(inst.Commands(), kRemoteAck), 0);
    t.Disconnect();
}

TEST_F(EtxLink, LinkValuesStartAfreshAtEveryConnect)
{
    FakeInstrument inst(ETX);
    FakeInstrument radio(ETX);
    T2 t;
    ASSERT_NO_FATAL_FAILURE(connectRobotic(t, inst, radio));
    const QByteArray reportIn = STX + "I1072" + ETX;
    ASSERT_EQ(t.SendAndWaitRaw(reportIn.constData(), int(reportIn.size()), '\x03'), 1);
    ASSERT_EQ(t.GetRemoteUnitFlag(), 1);
    // Values other families keep on the same driver.
    const QByteArray cnd = T2::TcFrame("?CND");
    t.SetCurrentCommand(cnd.constData(), int(cnd.size()));
    ASSERT_EQ(t.TakeReply(T2Family::Tc, "TCCND:ABCDEFGHIF0P", 18), 1);
    ASSERT_EQ(t.GetTcDistanceUnit(), 1);
    const QByteArray ident = "IZZZ" + ETX + "\r\n";
    t.SetCurrentCommand(ident.constData(), int(ident.size()));
    t.TakeReply(T2Family::QuoteEtx, "006", 3);
    t.SetCurrentCommand(nullptr, 0);

    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(t.GetRemoteUnitFlag(), 0);
    EXPECT_EQ(t.GetTcDistanceUnit(), 0);
    t.SetCurrentCommand(ident.constData(), int(ident.size()));
    EXPECT_EQ(t.TakeReply(T2Family::QuoteEtx, "GX-7", 4), 0);
    EXPECT_TRUE(t.GetModelText().isEmpty()); // the identification starts over
    t.SetCurrentCommand(nullptr, 0);
    t.Disconnect();
}

TEST_F(EtxLink, RemoteUnitSwitchFramesGoToTheRadioChannel)
{
    FakeInstrument inst(ETX);
    FakeInstrument radio(ETX);
    T2 t;
    ASSERT_NO_FATAL_FAILURE(connectRobotic(t, inst, radio));
    const int before = int(radio.Commands().size());
    // The lock query's record tells that the remote unit came (1) or went (2);
    // without the locked digit it completes nothing, so each wait times out.
    const QByteArray records[] = {"Q1200000", "Q2200000"};
    std::atomic<int> which{0};
    inst.SetScript([&](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C56064\x03")
            return {records[which] + ETX};
        return {"006\x03"};
    });
    const char* query = "C56064\x03";
    EXPECT_EQ(t.SendAndWait(query, 0, '\x03', 1), 0);
    EXPECT_EQ(t.GetRemoteUnitFlag(), 1);
    EXPECT_EQ(t.GetLockStatus(), 2);
    // Already known: nothing more is sent.
    EXPECT_EQ(t.SendAndWait(query, 0, '\x03', 1), 0);
    which = 1;
    EXPECT_EQ(t.SendAndWait(query, 0, '\x03', 1), 0);
    EXPECT_EQ(t.GetRemoteUnitFlag(), 0);
    const QByteArray sync = STX + "Kn87" + ETX;
    ASSERT_EQ(t.SendAndWaitRaw(sync.constData(), int(sync.size()), '\x03'), 1);
    const QList<QByteArray> sent = radio.Commands().mid(before);
    // Each switch frame is followed by the unit's acknowledgement, which
    // answers nothing here.
    EXPECT_EQ(sent, (QList<QByteArray>{STX + "I0172" + ETX, STX + "I0071" + ETX, sync}));
    EXPECT_EQ(count(inst.Commands(), STX + "I0172" + ETX), 0);
    t.Disconnect();
}
