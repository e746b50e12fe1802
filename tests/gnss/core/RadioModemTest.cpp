/*
 * Tests how the driver reads and sets radio modems, on two levels. The parser tests hand a command
 * and its reply directly to RadioDriver::feed, then look at the result, the verdict and the values
 * stored in the driver. The exchange tests run whole queries and settings over a simulated serial
 * device: ScriptedReceiver passes what the driver writes to RadioSim, which looks up the scripted
 * answer and records the command. They then compare the recorded commands in order and check that
 * the port is back in the state it had after opening. Port path, settling time and error callback
 * are process-wide, so the fixture sets them before a driver opens.
 */
#include <gtest/gtest.h>

#include <QMap>

#include <atomic>
#include <functional>
#include <condition_variable>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Base.h"
#include "platform/io/SerialPort.h"
#include "support/RadioSim.h"
#include "support/ScriptedReceiver.h"
#include "PortFixture.h"

using porttest::bytes;
using porttest::caret;
using porttest::PortState;
using porttest::stateOf;

namespace {

// An arbitrary port number that SetUp ties to the path of the simulated device. Opening and
// TearDown must use the same number, or the driver would look for a real port.
constexpr int kPort = 44;

// The driver under test without its waiting times. It inherits the constructors, so the parser
// tests can create it with no configuration and no port.
class RadioDriver : public G2Base
{
public:
    using G2Base::G2Base;
    // Shutdown runs here, while this class and its Pause still exist. In the base destructor a
    // virtual call would already reach the base version, with its real waits.
    ~RadioDriver() override { Shutdown(); }
    void Pause(int) override {}

    // One frame to the radio parser as the reader hands it over.
    std::pair<int, int> feed(int kind, const QByteArray& command, const QByteArray& reply)
    {
        // The parser goes by the kind of radio and the last command sent, so both have to be in
        // place first. The verdict starts at 2, which none of the expected outcomes sets: 0, 2
        // therefore reads as not an answer yet, 1, 0 as accepted and 1, 1 as refused or not
        // available.
        m_RadioKind = kind;
        SetLastCommand(command.constData(), int(command.size()));
        int verdict = 2;
        const int result = ParseRadioReply(reply.constData(), int(reply.size()), &verdict);
        return {result, verdict};
    }
};

using radiosim::pc;

QList<int> powers(const G2DataRadioConfig& rc)
{
    QList<int> v;
    for (int i = 0; i < rc.GetPowerCount(); ++i)
        v.append(rc.GetPower(i)->m_Value);
    return v;
}

// Compares the complete record since the radio was created, so an additional, missing or misplaced
// command fails the test. Tests that run two operations therefore expect the commands of both.
void expectSent(RadioSim& radio, const QList<QByteArray>& expected)
{
    EXPECT_EQ(radio.settled(expected.size()), expected);
}

class RadioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, opening and switching the port would wait for a real device to settle.
        CGPSSerial::SetSettleMilliseconds(0);
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        // Everything the driver writes goes through the simulated radio, which may answer it. The
        // lambda refers to the fixture, so radio has to outlive the receiver's use of it.
        rx.answerFrames([this](QByteArray& p) { return radio.take(p); });
        // The driver may report errors from a thread other than the test's, hence the lock here
        // and in waitErrors.
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(errorLock);
            errors.append(t);
        };
    }
    // The callback holds a pointer to this fixture and the path names a device about to vanish.
    // Either one left behind would reach into the next test.
    void TearDown() override
    {
        driverServices().setWaitError = nullptr;
        IoSerialPort::SetDevicePath(kPort, QString());
    }
    // Stores the port's state right after opening. Tests compare stateOf with it after success and
    // failure alike, because a radio exchange changes the port and has to put it back. A failed
    // assertion leaves only this function, not the calling test.
    void open(G2Base& d)
    {
        ASSERT_EQ(porttest::openUnlikeExchanges(d, kPort), 1);
        before = stateOf(d);
    }
    QStringList waitErrors()
    {
        std::lock_guard<std::mutex> g(errorLock);
        return errors;
    }

    // Declared before rx on purpose: members are destroyed in reverse order, so the receiver,
    // whose callback uses radio, goes first.
    RadioSim radio;
    ScriptedReceiver rx;
    CGPSConfig config;
    PortState before;
    std::mutex errorLock;
    QStringList errors;
};

} // namespace

// ------------------------------------------------------------------ parser

TEST(RadioReplies, PacificCrestBinaryRepliesByTable)
{
    RadioDriver d;
    struct Case { const char* name; int kind; QByteArray command; QByteArray reply; int result; int verdict; };
    const Case cases[] = {
        {"channels", 2, pc({1, 0x04}), bytes({1, 0x84, 3}), 1, 0},
        {"protocols", 2, pc({1, 0x08}), bytes({1, 0x88, 2}), 1, 0},
        {"scrambling above 1", 2, pc({1, 0x0C}), bytes({1, 0x8C, 5}), 1, 0},
        {"0x2A value", 2, pc({1, 0x2A}), bytes({1, 0xAA, 7}), 1, 0},
        {"0x59 value not 1", 2, pc({1, 0x59}), bytes({1, 0xD9, 2}), 1, 0},
        {"acknowledged", 2, pc({1, 0x1D, 0}), bytes({1, 0x9D, 0}), 1, 0},
        {"acknowledgement 1", 2, pc({1, 0x03, 4}), bytes({1, 0x83, 1}), 1, 1},
        {"no 0x01 first", 2, pc({1, 0x04}), bytes({2, 0x84, 3}), 0, 2},
        {"cut off", 2, pc({1, 0x04}), bytes({1, 0x84}), 0, 2},
        {"model on a PDL radio", 2, pc({1, 0x34}), bytes({1, 0xB4, 9}), 0, 2},
        {"unknown code", 2, pc({1, 0x04}), bytes({1, 0x99, 0}), 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.feed(c.kind, c.command, c.reply), std::make_pair(c.result, c.verdict)) << c.name;
    }
    const G2DataRadioConfig& rc = d.m_RadioConfig;
    EXPECT_EQ(rc.GetCaption(), QStringLiteral("Pacific Crest"));
    EXPECT_EQ(rc.GetChannelCount(), 16);
    // The 3 comes from the first row. Neither the reply with the wrong first byte nor the refused
    // command for channel 4 may change it.
    EXPECT_EQ(rc.GetSelectedChannel(), 3);
    EXPECT_EQ(rc.GetProtocolCount(), 7);
    EXPECT_EQ(rc.GetSelectedProtocolName(), QStringLiteral("Packet"));
    // Values are brought into range while they are stored: the 5 received for scrambling becomes 1
    // and the 2 received for 0x59 becomes 0, whereas the 7 received for 0x2A is kept as it is.
    EXPECT_EQ(rc.m_Pairs9[2][0], 1);
    EXPECT_EQ(rc.m_Pairs9[1][0], 7);
    EXPECT_EQ(rc.m_Pair10[0], 0);
    EXPECT_EQ(rc.m_Pair10[1], 1);
}

TEST(RadioReplies, PacificCrestAdlRepliesReadModelVersionChannelsAndRates)
{
    RadioDriver d;
    const int adl = 0x2000000;
    EXPECT_EQ(d.feed(adl, pc({1, 0x34}), bytes({1, 0xB4, 9})), std::make_pair(1, 0));
    // The bytes 2, 5 and 12 become the text 2.05.12, the middle number padded to two digits. The
    // shortened reply after it is rejected and must not disturb the text.
    EXPECT_EQ(d.feed(adl, pc({1, 0x33}), bytes({1, 0xB3, 0, 2, 0, 5, 0, 12})), std::make_pair(1, 0));
    EXPECT_EQ(d.feed(adl, pc({1, 0x33}), bytes({1, 0xB3, 0, 2, 0})), std::make_pair(0, 2)); // cut off
    // Channel 5 at 450 125 000 Hz = 0x1AD45CC8; a channel query answered 1 is not in use.
    EXPECT_EQ(d.feed(adl, pc({1, 0x38, 5}), bytes({1, 0xB8, 0, 0x1A, 0xD4, 0x5C, 0xC8})), std::make_pair(1, 0));
    EXPECT_EQ(d.feed(adl, pc({1, 0x38, 6}), bytes({1, 0xB8, 1})), std::make_pair(1, 0));
    EXPECT_EQ(d.feed(adl, pc({1, 0x04}), bytes({1, 0x84, 5})), std::make_pair(1, 0));
    EXPECT_EQ(d.feed(adl, pc({1, 0x36}), bytes({1, 0xB6, 1})), std::make_pair(1, 0));
    EXPECT_EQ(d.feed(adl, pc({1, 0x06}), bytes({1, 0x86, 3})), std::make_pair(1, 0));
    // The code 0xF0 does not match the command just sent, for which 0x9E would be the answer. The
    // parser still takes it as a reply, and its value 1 as a refusal.
    EXPECT_EQ(d.feed(adl, pc({1, 0x1E}), bytes({1, 0xF0, 1})), std::make_pair(1, 1));

    const G2DataRadioConfig& rc = d.m_RadioConfig;
    EXPECT_EQ(rc.m_Info1Value, QStringLiteral("ADL Vantage"));
    EXPECT_EQ(rc.m_Info2Value, QStringLiteral("2.05.12"));
    // Channel 6 was answered with 1 and is not listed, so the list holds channel 5 alone. The
    // selection 5 is a channel number and not an index into the list.
    ASSERT_EQ(rc.GetChannelCount(), 1);
    EXPECT_EQ(rc.GetChannel(0)->m_Name, QStringLiteral("5 - 450.1250 MHz"));
    EXPECT_DOUBLE_EQ(rc.GetChannel(0)->m_Frequency, 450125000.0);
    EXPECT_EQ(rc.GetSelectedChannel(), 5);
    EXPECT_EQ(rc.GetSelectedBandwidth(), 1);
    EXPECT_EQ(rc.GetSelectedLinkRate(), 3);
}

TEST(RadioReplies, SatelTextRepliesByTable)
{
    RadioDriver d;
    const int direct = 8, link = 0x4000000;
    struct Case { const char* name; int kind; QByteArray command; QByteArray reply; int result; int verdict; };
    // The order of the rows counts, because the model reply decides which bandwidths and powers
    // are offered to the later ones. A frequency needs its unit: 438.12500 MHz is taken, a bare
    // 438.125 is not an answer.
    const Case cases[] = {
        {"OK to a frequency query", direct, "SL&F?\r\n", "OK\r\n", 1, 0},
        {"ERROR", direct, "SL@P=7\r\n", "ERROR\r\n", 1, 1},
        {"model", direct, "SL%D?\r\n", "M3-TR3\r\n", 1, 0},
        {"frequency", direct, "SL&F?\r\n", "TX 438.12500 MHz\r\n", 1, 0},
        {"frequency without unit", direct, "SL&F?\r\n", "438.125\r\n", 0, 2},
        {"bandwidth", direct, "SL&W?\r\n", "12.5 kHz\r\n", 1, 0},
        {"power", direct, "SL@P?\r\n", "  500 mW\r\n", 1, 0},
        {"no channels", link, "SL$C?\r\n", "0\r\n", 1, 1},
        {"three channels", link, "SL$C?\r\n", "3\r\n", 1, 0},
        {"channel line", link, "SL$L?01\r\n", "CH 01,TX 438.12500 MHz,RX 438.12500 MHz,W 12.5 kHz,P 500 mW\r\n", 1, 0},
        {"channel line without frequency", link, "SL$L?02\r\n", "junk\r\n", 1, 1},
        {"channel in use", link, "SL$F?\r\n", "1\r\n", 1, 0},
        {"protocols", link, "SL@E?\r\n", "0,20,4\r\n", 1, 0},
        {"protocol in use", link, "SL@S?\r\n", "20\r\n", 1, 0},
        {"fec", link, "SL%F?\r\n", "1\r\n", 1, 0},
        {"something else", link, "SL+X?\r\n", "1\r\n", 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.feed(c.kind, c.command, c.reply), std::make_pair(c.result, c.verdict)) << c.name;

    const G2DataRadioConfig& rc = d.m_RadioConfig;
    EXPECT_EQ(rc.GetCaption(), QStringLiteral("SATEL"));
    EXPECT_EQ(rc.m_Info1Value, QStringLiteral("M3-TR3"));
    EXPECT_DOUBLE_EQ(rc.m_CurrentFrequency, 438125000.0);
    EXPECT_EQ(rc.GetBandwidthCount(), 2); // this model offers no 20 kHz
    EXPECT_EQ(rc.GetSelectedBandwidth(), 12500);
    EXPECT_EQ(powers(rc), (QList<int>{100, 200, 500, 1000}));
    // The reply of 500 mW selects an entry from the list offered for the model; it does not add
    // one.
    EXPECT_EQ(rc.GetSelectedPower(), 500);
    EXPECT_EQ(rc.m_Ints2[2], 3); // the channel count, for this dialect
    ASSERT_EQ(rc.GetChannelCount(), 1);
    EXPECT_EQ(rc.GetChannel(0)->m_Name, QStringLiteral("01 - 438.12500 MHz"));
    EXPECT_EQ(rc.GetSelectedChannel(), 1);
    EXPECT_EQ(rc.GetProtocolCount(), 3);
    EXPECT_EQ(rc.GetSelectedProtocolName(), QStringLiteral("8FSK FEC OFF"));
    EXPECT_EQ(rc.m_Pairs9[0][0], 1);
    EXPECT_EQ(rc.m_Pairs9[0][1], 1);
}

// The numbers have to be compared as whole items of a comma list. A search for digits would find 0
// in 20 and 1 in 10 and offer protocols that the radio lacks. Blanks around an item are allowed,
// and unknown items are dropped without failing the reply.
TEST(RadioReplies, SatelProtocolNumbersAreMatchedWhole)
{
    struct Case { QByteArray reply; QStringList names; };
    const Case cases[] = {
        {"20", {"8FSK FEC OFF"}},
        {"21,22\r\n", {"8FSK FEC ON", "16FSK FEC ON"}},
        {"0, 1,5", {"Satel", "Pacific Crest 4FSK", "Pacific Crest FST"}},
        {"10,x", {}},
    };
    for (const Case& c : cases) {
        // A new driver per row, so that the protocols of one reply cannot stay in the list of the
        // next.
        RadioDriver d;
        EXPECT_EQ(d.feed(8, "SL@E?\r\n", c.reply), std::make_pair(1, 0));
        QStringList got;
        for (int i = 0; i < d.m_RadioConfig.GetProtocolCount(); ++i)
            got.append(d.m_RadioConfig.GetProtocol(i)->m_Name);
        EXPECT_EQ(got, c.names) << c.reply.constData();
    }
}

TEST(RadioReplies, PassLogsAreJoinedUntilTheAnswerIsWhole)
{
    const QByteArray query = "#PASS COM3,\"SL&F?\"\r\n";
    // Wraps a piece of the modem's answer as the receiver logs it: the length and the text stand
    // between the semicolon and the star. Line ends arrive spelled out, as a backslash followed by
    // x0d, and count as four characters each.
    const auto log = [](const QByteArray& text) { return "#PASSCOM3A,COM3,0;" + QByteArray::number(text.size()) + "," + text + "*1F\r\n"; };

    RadioDriver two;
    // Half an answer gives 0, 2, so the driver goes on reading, but its text is kept. The next log
    // completes it: TX 438.1 and 2500 MHz join to TX 438.12500 MHz, which is stored as 438125000
    // Hz.
    EXPECT_EQ(two.feed(32, query, log("TX 438.1")), std::make_pair(0, 2));
    EXPECT_EQ(two.feed(32, query, log("2500 MHz\\x0d\\x0a")), std::make_pair(1, 0));
    EXPECT_DOUBLE_EQ(two.m_ModemSetup.m_Frequency, 438125000.0);

    // Over three logs too: no piece of the answer is lost.
    RadioDriver three;
    EXPECT_EQ(three.feed(32, query, log("TX 4")), std::make_pair(0, 2));
    EXPECT_EQ(three.feed(32, query, log("38.12")), std::make_pair(0, 2));
    EXPECT_EQ(three.feed(32, query, log("500 MHz")), std::make_pair(1, 0));
    EXPECT_DOUBLE_EQ(three.m_ModemSetup.m_Frequency, 438125000.0);

    const QByteArray power = "#PASS COM3,\"SL@P?\"\r\n";
    // Uses the driver that has just finished a frequency. A finished answer must leave nothing
    // behind, or the power would be read from the old text with the new one appended.
    EXPECT_EQ(three.feed(32, power, log(" 1000 mW")), std::make_pair(1, 0));
    EXPECT_EQ(three.m_ModemSetup.m_Power, 1000);
    EXPECT_EQ(three.feed(32, power, log("\\\\OK")), std::make_pair(1, 0));
    EXPECT_EQ(three.feed(32, power, log("ERROR")), std::make_pair(1, 1));
    // These logs lack the marks between which the answer stands. The parser must reject them
    // without looking for text that is not there.
    EXPECT_EQ(three.feed(32, power, "#PASS without a semicolon"), std::make_pair(0, 2));
    EXPECT_EQ(three.feed(32, power, "#PASSCOM3A;no comma or star"), std::make_pair(0, 2));

    // Each driver keeps its own unfinished answer.
    RadioDriver other;
    // Leaves TX 43 waiting in the first driver. If the drivers shared that text, the other one
    // would read 439 MHz; on its own it reads 9 MHz.
    EXPECT_EQ(two.feed(32, query, log("TX 43")), std::make_pair(0, 2));
    EXPECT_EQ(other.feed(32, query, log("9.00000 MHz")), std::make_pair(1, 0));
    EXPECT_DOUBLE_EQ(other.m_ModemSetup.m_Frequency, 9000000.0);
}

// The same reply means different things for different commands and kinds: @00 acknowledges a
// channel change, but after state temp the parser still waits for the temperature. A result of 0
// does not mean that nothing was stored, as map lines and the firmware line add their values while
// more lines may follow.
TEST(RadioReplies, DigitalUhfAndOtherDialectsByTable)
{
    RadioDriver d;
    struct Case { const char* name; int kind; QByteArray command; QByteArray reply; int result; int verdict; };
    const Case cases[] = {
        {"@00 after state temp", 2048, "state temp\r\n", "@00", 0, 2},
        {"temperature", 2048, "state temp\r\n", "31 C", 1, 0},
        {"@00", 2048, "link chan 3\r\n", "@00", 1, 0},
        {"@03", 2048, "link chan 99\r\n", "@03", 1, 1},
        {"space 4", 2048, "link space\r\n", "4", 1, 0},
        {"map line", 2048, "map\r\n", "C7 F438.125 x y", 0, 2},
        {"map line of three fields", 2048, "map\r\n", "C8 F438.125 x", 0, 2},
        {"frequency", 2048, "state freq\r\n", "438.125", 1, 0},
        {"power", 2048, "link pwrw\r\n", "2000", 1, 0},
        {"second: map", 4096, "link map\r\n", "3,x,y", 0, 2},
        {"second: fec not asked", 4096, "link fec\r\n", "1", 0, 2},
        {"third: power 450", 0x40000, "link pwrw\r\n", "450", 1, 0},
        {"third: firmware", 0x40000, "ati\r\n", "Software = Version: 2.1", 0, 2},
        {"third: modulation", 0x40000, "link mod\r\n", "6", 1, 0},
        {"third: fec", 0x40000, "link fec\r\n", "1", 1, 0},
        {"first: scrambling", 2048, "link scram\r\n", "3", 1, 0},
        {"hopping OK", 256, "ato\r\n", "OK", 1, 0},
        {"hopping other", 256, "ato\r\n", "NO CARRIER", 0, 2},
        {"no exchange", 1, "ato\r\n", "OK", 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.feed(c.kind, c.command, c.reply), std::make_pair(c.result, c.verdict)) << c.name;
    const G2DataRadioConfig& rc = d.m_RadioConfig;
    EXPECT_EQ(rc.GetBandwidthCount(), 4);
    EXPECT_EQ(rc.GetSelectedBandwidth(), 0); // none selected
    // Channel 7 comes from the first dialect's map line and channel 3 from the second's. The line
    // for C8 has one field too few and adds nothing.
    ASSERT_EQ(rc.GetChannelCount(), 2);
    EXPECT_EQ(rc.GetChannel(0)->m_Number, 7);
    EXPECT_EQ(rc.GetChannel(1)->m_Number, 3);
    // The second dialect's map has no frequencies, so the driver works them out from the channel
    // number in steps of 6250 Hz: channel 3 lies two steps above the first, at 416172884 Hz.
    EXPECT_DOUBLE_EQ(rc.GetChannel(1)->m_Frequency, 416160384.0 + 2 * 6250.0);
    EXPECT_DOUBLE_EQ(rc.m_CurrentFrequency, 438125000.0);
    EXPECT_EQ(rc.GetSelectedPower(), 500);
    EXPECT_EQ(rc.m_Info1Value, QStringLiteral("2.1"));
    EXPECT_EQ(rc.GetSelectedModulation(), 6);
    EXPECT_EQ(rc.m_Pairs9[0][0], 1);
    EXPECT_EQ(rc.m_Pairs9[0][1], 1);
    EXPECT_EQ(rc.m_Pairs9[2][0], 3);
}

TEST(RadioReplies, InternalRadioFramesByCommand)
{
    RadioDriver d;
    // The last byte is the sum of those after the two leading ones: 0x03 + 0x24 = 0x27 for the
    // query, and 0x06 + 0x07 + 3 = 0x10 for setting channel 3.
    const QByteArray query = bytes({0x55, 0xAA, 0x03, 0x24, 0x00, 0x00, 0x27});
    const QByteArray set = bytes({0x55, 0xAA, 0x06, 0x07, 3, 0, 0, 0, 0, 0x10});
    const int kind = 0x80000;
    // The list has eight channels, so 9 is rejected, and so is a reply that ends before the
    // channel. A query's reply after a set command is no acknowledgement either. The accepted set
    // command does not change the stored channel, which stays 5.
    EXPECT_EQ(d.feed(kind, query, bytes({0x55, 0xAB, 0x03, 0x24, 9})), std::make_pair(0, 2));
    EXPECT_EQ(d.feed(kind, query, bytes({0x55, 0xAB, 0x03, 0x24})), std::make_pair(0, 2));
    EXPECT_EQ(d.feed(kind, query, bytes({0x55, 0xAB, 0x03, 0x24, 5})), std::make_pair(1, 0));
    EXPECT_EQ(d.feed(kind, set, bytes({0x55, 0xAB, 0x03, 0x24, 5})), std::make_pair(0, 2));
    EXPECT_EQ(d.feed(kind, set, bytes({0x55, 0xAB, 0x02, 0x20, 0x00})), std::make_pair(1, 0));
    EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), 8);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 5);
    EXPECT_EQ(d.m_RadioConfig.GetCaption(), QStringLiteral("Nethra"));
}

TEST(RadioReplies, PowerListByLimits)
{
    struct Case { int low; int high; QList<int> values; };
    const Case cases[] = {
        {30, 1000, {100, 250, 500, 1000}},
        {100, 2000, {100, 250, 500, 1000, 2000}},
        {320, 35000, {500, 1000, 5000, 10000, 15000, 20000, 35000}},
        {10, 1000, {10, 20, 50, 100, 200, 500, 1000}},
        {1000, 10000, {1000, 2000, 5000, 10000}},
        {30, 1500, {30, 324, 618, 912, 1500}},
    };
    for (const Case& c : cases) {
        G2DataRadioConfig rc;
        G2Base::FillPowerList(rc, c.low, c.high);
        EXPECT_EQ(powers(rc), c.values) << c.low << "-" << c.high;
    }
    G2DataRadioConfig rc;
    G2Base::FillPowerList(rc, 30, 1500);
    EXPECT_EQ(rc.GetPower(1)->m_Name, QStringLiteral("324 mW"));
}

// ---------------------------------------------------------------- exchanges

TEST_F(RadioFixture, PacificCrestQueryAndApplyAreByteExact)
{
    radiosim::pacificCrestRead(radio);
    // The helper scripts the answers for the query; these are for the apply. They contain channel
    // 9 and protocol 1 because the apply writes back what the query has just read.
    radio.on(pc({1, 0x07, 1}), {bytes({1, 0x87, 0})});
    radio.on(pc({1, 0x03, 9}), {bytes({1, 0x83, 0})});
    radio.on(pc({1, 0x0B, 1}), {bytes({1, 0x8B, 0})});
    radio.on(pc({1, 0x29, 4}), {bytes({1, 0xA9, 0})});
    radio.on(pc({1, 0x58, 1}), {bytes({1, 0xD8, 0})});
    radio.on(pc({1, 0x1E}), {bytes({1, 0x9E, 0})});
    radio.setEscape("+++");
    rx.start();
    RadioDriver d(&config);
    open(d);
    ASSERT_EQ(d.QueryRadioModem(2), 1);
    EXPECT_EQ(stateOf(d), before);
    // Kind 1 means that no radio exchange is running. The kind has to return to it, as otherwise
    // later receiver data would go on being treated as replies of a radio.
    EXPECT_EQ(d.m_RadioKind.load(), 1);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 9);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedProtocol(), 1);
    ASSERT_EQ(d.ApplyRadioModemSettings(2), 1);
    EXPECT_EQ(stateOf(d), before);

    // The last byte of a frame is the complement of the sum of the bytes between it and the
    // leading 1: for channel 9, 0x03 + 9 = 0x0C gives 0xF3. The escape is sent again after the
    // protocol is set, before the channel. The 0x1D command ends the query and the apply alike.
    const QList<QByteArray> expected = {
        "+++", bytes({1, 0x08, 0xF7}), bytes({1, 0x04, 0xFB}), bytes({1, 0x0C, 0xF3}), bytes({1, 0x2A, 0xD5}),
        bytes({1, 0x59, 0xA6}), bytes({1, 0x1D, 0x00, 0xE2}),
        // apply
        "+++", bytes({1, 0x07, 1, 0xF7}), "+++", bytes({1, 0x03, 9, 0xF3}), bytes({1, 0x0B, 1, 0xF3}),
        bytes({1, 0x29, 4, 0xD2}), bytes({1, 0x58, 1, 0xA6}), bytes({1, 0x1E, 0xE1}), bytes({1, 0x1D, 0x00, 0xE2})};
    expectSent(radio, expected);
}

TEST_F(RadioFixture, PacificCrestAdlApplyGoesOnPastASilentCommandAndFails)
{
    radio.setEscape("+++");
    // Acknowledges everything but the bandwidth, which ends at its wait.
    radio.otherwise = [](const QByteArray& c) {
        return c.startsWith(char(1)) && c.at(1) != 0x70 ? bytes({1, c.at(1) | 0x80, 0}) : QByteArray();
    };
    rx.start();
    RadioDriver d(&config);
    open(d);
    G2DataRadioConfig& rc = d.m_RadioConfig;
    // The settings go straight into the configuration with no query before them. The last argument
    // of 1 selects the entry, and the apply sends selected values only.
    rc.AddChannel(4, QStringLiteral("4"), 0, 1);
    rc.AddProtocol(7, QStringLiteral("Satel"), 1);
    rc.AddBandwidth(0, QStringLiteral("25 kHz"), 1);
    rc.AddLinkRate(6, QStringLiteral("16000"), 1);
    // The unanswered bandwidth command makes the whole apply fail, but the commands after it are
    // still sent. The closing 0x1E and 0x1D above all must go out, so that the radio is not left
    // in its command mode.
    EXPECT_EQ(d.ApplyRadioModemSettings(0x2000000), 0);
    EXPECT_EQ(stateOf(d), before);
    EXPECT_EQ(d.m_RadioKind.load(), 1);
    const QList<QByteArray> expected = {"+++",
                                        bytes({1, 0x07, 7, 0xF1}),
                                        bytes({1, 0x03, 4, 0xF8}),
                                        bytes({1, 0x70, 0x04, 0, 0x8B}),
                                        bytes({1, 0x0B, 0, 0xF4}),
                                        bytes({1, 0x29, 0, 0xD6}),
                                        bytes({1, 0x58, 0, 0xA7}),
                                        bytes({1, 0x05, 6, 0xF4}),
                                        bytes({1, 0x1E, 0xE1}),
                                        bytes({1, 0x1D, 0x00, 0xE2})};
    expectSent(radio, expected);

    // With the bandwidth acknowledged too, the same settings succeed.
    radio.on(bytes({1, 0x70, 0x04, 0, 0x8B}), {bytes({1, 0xF0, 0})});
    EXPECT_EQ(d.ApplyRadioModemSettings(0x2000000), 1);
}

TEST_F(RadioFixture, SatelBehindALinkIsEnteredByTypedSignsAndReadsItsChannels)
{
    radiosim::satelLinkRead(radio);
    rx.start();
    RadioDriver d(&config);
    open(d);
    ASSERT_EQ(d.QueryRadioModem(0x4000000), 1);
    EXPECT_EQ(stateOf(d), before);
    const G2DataRadioConfig& rc = d.m_RadioConfig;
    EXPECT_EQ(rc.GetChannelCount(), 2);
    EXPECT_DOUBLE_EQ(rc.GetSelectedChannelFrequency(), 438025000.0);
    EXPECT_EQ(powers(rc), (QList<int>{10000, 20000, 25000, 35000}));
    EXPECT_EQ(rc.GetSelectedPower(), 20000);
    EXPECT_EQ(rc.GetSelectedProtocol(), 20);
    EXPECT_EQ(rc.GetSelectedBandwidth(), 25000);

    // The link is entered by six plus signs sent one at a time and left by three minus signs. The
    // count read by SL$C? sets how many channel lines are asked for, numbered from 00, so two
    // channels give 00 and 01.
    const QList<QByteArray> expected = {"+", "+", "+", "+", "+", "+", "SL%D?", "SL%V?", "SL$C?", "SL$L?00", "SL$L?01",
                                        "SL$F?", "SL@E?", "SL@S?", "SL@P?", "SL&W?", "SL%F?", "-", "-", "-"};
    expectSent(radio, expected);
}

TEST_F(RadioFixture, SatelRefusedFrequencyIsToldAndTheLinkIsLeft)
{
    radio.on("SL&F=438.12500", {"ERROR\r\n"});
    rx.start();
    RadioDriver d(&config);
    open(d);
    d.m_RadioConfig.m_CurrentFrequency = 438125000.0;
    d.m_RadioConfig.AddPower(500, QStringLiteral("500 mW"), 1);
    EXPECT_EQ(d.ApplyRadioModemSettings(0x4000000), 0);
    EXPECT_EQ(stateOf(d), before);
    // The refusal ends the apply at once, so the selected power of 500 mW is never sent. The minus
    // signs still follow, because the link has to be left on failure too.
    expectSent(radio, (QList<QByteArray>{"+", "+", "+", "+", "+", "+", "SL&F=438.12500", "-", "-", "-"}));
    ASSERT_EQ(waitErrors().size(), 1);
    EXPECT_TRUE(waitErrors().front().startsWith(QStringLiteral("An invalid frequency has been entered.")));
}

TEST_F(RadioFixture, SatelDirectApplySendsFrequencyPowerBandwidthAndProtocol)
{
    for (const char* c : {"SL&F=438.12500", "SL@P=1000", "SL&W=1250", "SL@S=4", "SL**>"})
        radio.on(c, {"OK\r\n"});
    // Replaces the plain OK that the loop has just scripted for this command. The answers are used
    // in turn: the first apply is refused at the power, the second gets through.
    radio.on("SL@P=1000", {"ERROR\r\n", "OK\r\n"});
    rx.start();
    RadioDriver d(&config);
    open(d);
    G2DataRadioConfig& rc = d.m_RadioConfig;
    rc.m_CurrentFrequency = 438125000.0;
    rc.AddPower(1000, QStringLiteral("1 W"), 1);
    rc.AddBandwidth(12500, QStringLiteral("12.5 kHz"), 1);
    rc.AddProtocol(4, QStringLiteral("Trimtalk GMSK (Trimble)"), 1);
    EXPECT_EQ(d.ApplyRadioModemSettings(8), 0); // power refused the first time
    EXPECT_EQ(waitErrors().size(), 1);
    EXPECT_EQ(d.ApplyRadioModemSettings(8), 1);
    // Reached directly, the radio needs no signs for entering or leaving. The frequency goes out
    // in MHz with five decimals, while the bandwidth of 12500 Hz is sent as 1250, in tens of
    // hertz.
    EXPECT_EQ(stateOf(d), before);
    expectSent(radio, (QList<QByteArray>{"SL&F=438.12500", "SL@P=1000", "SL&F=438.12500", "SL@P=1000",
                                                "SL&W=1250", "SL@S=4", "SL**>"}));
}

TEST_F(RadioFixture, DigitalUhfQueryProbesPowerPutsItBackAndScansChannels)
{
    radiosim::digitalUhfRead(radio);
    rx.start();
    RadioDriver d(&config);
    open(d);
    ASSERT_EQ(d.QueryRadioModem(2048), 1);
    EXPECT_EQ(stateOf(d), before);
    const G2DataRadioConfig& rc = d.m_RadioConfig;
    // The probing finds the limits: 30 is refused and 100 taken at the lower end, 35000 and 15000
    // are refused and 2000 taken at the upper. The limits 100 and 2000 then give this list.
    EXPECT_EQ(powers(rc), (QList<int>{100, 250, 500, 1000, 2000}));
    EXPECT_EQ(rc.GetSelectedPower(), 500);
    ASSERT_EQ(rc.GetChannelCount(), 3);
    EXPECT_EQ(rc.GetSelectedChannel(), 2);
    EXPECT_EQ(rc.GetSelectedBandwidth(), 12500);
    EXPECT_EQ(rc.GetSelectedProtocolName(), QStringLiteral("Simplex Tx"));

    // The query changes the radio while it reads. It sets powers to find the limits and then
    // restores the 500 read first; it steps through the channels until number 4 is refused and
    // then returns to channel 2. Leaving out either step back would alter the user's settings.
    const QList<QByteArray> expected = {
        "+++", "state temp", "info sw", "link pwrw", "link pwrw 30", "link pwrw 100", "link pwrw 35000",
        "link pwrw 15000", "link pwrw 2000", "link pwrw 500", "map", "state freq", "link chan 1", "state freq",
        "link chan 2", "state freq", "link chan 3", "state freq", "link chan 4", "link chan 2", "link prot",
        "link mod", "link scram", "link space", "link fec", "datamode"};
    expectSent(radio, expected);
}

TEST_F(RadioFixture, DigitalUhfPowerNotTakenBackFailsAndSaysSo)
{
    // The second dialect reads the limits back: 30 -> 30, 35000 -> 1500.
    radio.setEscape("++++");
    radio.on("++++", {"@00"});
    radio.on("state temp", {"35 C"});
    // Three reads in turn: the power in use, the lower limit after 30 was set, and the upper limit
    // after 35000 was cut down to 1500.
    radio.on("link pwrw", {"1000", "30", "1500"});
    radio.on("link pwrw 30", {"@00"});
    radio.on("link pwrw 35000", {"@00"});
    // The first query gets its power back with @00, the second is refused with @05.
    radio.on("link pwrw 1000", {"@00", "@05"});
    radio.on("link map", {"1,a,b\r\n2,a,b\r\n@00"});
    radio.on("link chan", {"2"});
    radio.on("link prot", {"1"});
    radio.on("link scram", {"0"});
    radio.on("info sw", {"FW 2.0"});
    rx.start();
    RadioDriver d(&config);
    open(d);
    ASSERT_EQ(d.QueryRadioModem(4096), 1);
    const G2DataRadioConfig& rc = d.m_RadioConfig;
    EXPECT_EQ(powers(rc), (QList<int>{30, 324, 618, 912, 1500}));
    // The old 1000 mW is not in the even list. 912 is 88 away and 1500 is 500 away, so 912 is
    // selected for display, while the radio itself is given back the exact 1000.
    EXPECT_EQ(rc.GetSelectedPower(), 912); // nearest to the 1000 mW read first
    EXPECT_EQ(rc.GetChannelCount(), 2);
    EXPECT_EQ(rc.GetSelectedChannel(), 2);
    EXPECT_TRUE(waitErrors().isEmpty());
    const QList<QByteArray> first = {"++++", "state temp", "info sw", "link pwrw", "link pwrw 30", "link pwrw",
                                     "link pwrw 35000", "link pwrw", "link pwrw 1000", "link map", "link chan",
                                     "link prot", "link scram", "datamode"};
    expectSent(radio, first);
    const qsizetype firstRun = first.size();

    // Now the radio refuses its own power back: it may be left at 1500 mW.
    radio.on("link pwrw", {"1000", "30", "1500"});
    EXPECT_EQ(d.QueryRadioModem(4096), 0);
    EXPECT_EQ(stateOf(d), before);
    ASSERT_EQ(waitErrors().size(), 1);
    EXPECT_TRUE(waitErrors().front().contains(QStringLiteral("power may have changed")));
    const QList<QByteArray> expected = {"++++",      "state temp",      "info sw",   "link pwrw",
                                        "link pwrw 30", "link pwrw",    "link pwrw 35000", "link pwrw",
                                        "link pwrw 1000", "datamode"};
    // The record still begins with the first query, so its commands are cut off before comparing.
    // After the refusal the query skips the channels and protocol but still sends datamode.
    EXPECT_EQ(radio.settled(firstRun + expected.size()).mid(firstRun), expected);
}

TEST_F(RadioFixture, DigitalUhfApplyWritesOnlyKnownChannelSpacings)
{
    radio.setEscape("+++");
    radio.on("+++", {"@00"});
    radio.on("state temp", {"35 C"});
    for (const char* c : {"link chan 2", "link prot 8", "link scram 1", "link fec 0", "link space 1", "link pwrw 500",
                          "save"})
        radio.on(c, {"@00"});
    rx.start();
    RadioDriver d(&config);
    open(d);
    G2DataRadioConfig& rc = d.m_RadioConfig;
    rc.AddChannel(2, QStringLiteral("2"), 0, 1);
    rc.AddProtocol(8, QStringLiteral("Trimble Tx"), 1);
    rc.m_Pairs9[2][0] = 1;
    rc.AddPower(500, QStringLiteral("500 mW"), 1);
    // There is no link space number for 10 kHz, so the first apply leaves that command out and
    // still succeeds. With 12.5 kHz selected the command appears with the value 1, just before the
    // power.
    rc.AddBandwidth(10000, QStringLiteral("10 kHz"), 1);
    EXPECT_EQ(d.ApplyRadioModemSettings(2048), 1);
    rc.AddBandwidth(12500, QStringLiteral("12.5 kHz"), 0);
    rc.SelectBandwidth(12500);
    EXPECT_EQ(d.ApplyRadioModemSettings(2048), 1);
    EXPECT_EQ(stateOf(d), before);
    const QList<QByteArray> once = {"+++", "state temp", "link chan 2", "link prot 8", "link scram 1", "link fec 0"};
    const QList<QByteArray> tail = {"link pwrw 500", "save", "datamode"};
    // The settings have to be stored by save before datamode ends the command mode. The two runs
    // differ in the link space command alone.
    expectSent(radio, once + tail + once + QList<QByteArray>{"link space 1"} + tail);
}

TEST_F(RadioFixture, EscapeThatNeverSucceedsSendsNothingFurther)
{
    radio.setEscape("++++");
    radio.on("++++", {"@01"});
    radio.on("datamode", {"@01"});
    rx.start();
    RadioDriver d(&config);
    open(d);
    EXPECT_EQ(d.ApplyRadioModemSettings(4096), 0);
    EXPECT_EQ(stateOf(d), before);
    QList<QByteArray> expected;
    // This dialect sends datamode after every refused escape, so the eight tries give sixteen
    // commands. No setting may follow, because a radio outside its command mode would take it as
    // data for transmission.
    for (int i = 0; i < 8; ++i)
        expected << "++++" << "datamode";
    expectSent(radio, expected);

    // The first dialect cleans up once, before its fifth try.
    radio.setEscape("+++");
    radio.on("+++", {"@01"});
    EXPECT_EQ(d.QueryRadioModem(2048), 0);
    EXPECT_EQ(stateOf(d), before);
    // The counter starts at 0, so i == 4 is the fifth try. The list grows on top of the one above,
    // since the radio's record runs on through both operations.
    for (int i = 0; i < 8; ++i)
        expected << (i == 4 ? QList<QByteArray>{"datamode", "+++"} : QList<QByteArray>{"+++"});
    expectSent(radio, expected);
}

// A modem takes "+++" only after a second of silence: tries that follow
// each other at once would all be data to it.
TEST_F(RadioFixture, EscapeRetriesWaitTheModemsGuardTime)
{
    // Replaces the empty Pause by one that counts the pauses of the guard's length. It does not
    // sleep either, so the test checks that the driver asks for the wait, not that time passes.
    struct Timed : RadioDriver
    {
        using RadioDriver::RadioDriver;
        std::atomic<int> guards{0};
        // The dialects' own settling pauses are whole seconds; the guard
        // is a little over one.
        void Pause(int ms) override
        {
            if (ms > 1000 && ms < 2000)
                ++guards;
        }
    };
    radio.setEscape("++++");
    radio.on("++++", {"@01"});
    radio.on("datamode", {"@01"});
    rx.start();
    Timed d(&config);
    open(d);
    EXPECT_EQ(d.ApplyRadioModemSettings(4096), 0);
    // Eight tries: a guard before each of the seven after the first.
    EXPECT_EQ(d.guards.load(), 7);
}

TEST_F(RadioFixture, InternalRadioChannelQueryAndSetting)
{
    const QByteArray query = bytes({0x55, 0xAA, 0x03, 0x24, 0x00, 0x00, 0x27});
    radio.on(query, {bytes({0x55, 0xAB, 0x03, 0x24, 6})});
    radio.on(bytes({0x55, 0xAA, 0x06, 0x07, 3, 0, 0, 0, 0, 0x10}), {bytes({0x55, 0xAB, 0x02, 0x20, 0x00})});
    rx.start();
    RadioDriver d(&config);
    open(d);
    ASSERT_EQ(d.QueryRadioModem(0x80000), 1);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 6);
    EXPECT_EQ(stateOf(d), before);
    // Selecting channel 3 must produce exactly the frame scripted above, with its sum of 0x10. Any
    // other frame would get no answer, and the apply would fail.
    d.m_RadioConfig.SelectChannel(3);
    EXPECT_EQ(d.ApplyRadioModemSettings(0x80000), 1);
    // A channel the radio does not have is a failure, and nothing is sent.
    d.m_RadioConfig.AddChannel(9, QStringLiteral("9"), 0, 0);
    d.m_RadioConfig.SelectChannel(9);
    EXPECT_EQ(d.ApplyRadioModemSettings(0x80000), 0);
    EXPECT_EQ(stateOf(d), before);
    expectSent(radio, (QList<QByteArray>{query, bytes({0x55, 0xAA, 0x06, 0x07, 3, 0, 0, 0, 0, 0x10})}));
    // A kind that the driver does not know is turned down with 0.
    EXPECT_EQ(d.QueryRadioModem(12345), 0);
}

TEST_F(RadioFixture, InternalSatelIsReadThroughThePassCommandAndGetsItsPowerBack)
{
    const auto pass = [](const QByteArray& text) { return "#PASSCOM3A,COM3,0;9," + text + "*1F\r\n"; };
    radio.on("PASS COM3,\"SL&F?\"", {pass("438.12500 MHz")});
    radio.on("PASS COM3,\"SL@P?\"", {pass("  500 mW")});
    // The query tries powers to learn the limits: 10 is refused, so the lowest is 1000, and 10000
    // is accepted, so the highest is 10000. Each try that succeeds changes the modem, which is why
    // the 500 read first is sent once more at the end.
    radio.on("PASS COM3,\"SL@P=10\"", {pass("ERROR")});
    radio.on("PASS COM3,\"SL@P=10000\"", {pass("OK")});
    radio.on("PASS COM3,\"SL@P=500\"", {pass("OK"), pass("ERROR")});
    rx.start();
    RadioDriver d(&config);
    open(d);
    RadioModemSetup out;
    ASSERT_EQ(d.QueryModemSettings(32, "PASS COM3,", &out), 1);
    EXPECT_EQ(stateOf(d), before);
    EXPECT_DOUBLE_EQ(out.m_Frequency, 438125000.0);
    EXPECT_EQ(out.m_LowestPower, 1000);
    EXPECT_EQ(out.m_HighestPower, 10000);
    EXPECT_EQ(out.m_Power, 500);
    EXPECT_EQ(out.m_Kind, 32);
    // The last command of all must be the one that restores the power; anything after it could
    // mean that another value remained.
    EXPECT_EQ(radio.taken().last(), QByteArray("PASS COM3,\"SL@P=500\""));
    EXPECT_TRUE(waitErrors().isEmpty());
    // Refused the second time: the modem may be left at 10 W.
    EXPECT_EQ(d.QueryModemSettings(32, "PASS COM3,", &out), 0);
    EXPECT_EQ(waitErrors().size(), 1);
}

TEST_F(RadioFixture, CaretModemsAreReadAndWrittenThroughModuleFrames)
{
    struct Case { const char* name; int kind; QByteArray reply; int result; };
    // 450.125 MHz as a float is 0x43E11000.
    const Case cases[] = {
        {"channel radio", 0x10000, caret(66, bytes({2, 3, 11})), 1},
        {"unknown type", 0x10000, caret(66, bytes({5, 3, 11})), 0},
        {"type 2 with a short reply", 0x10000, caret(66, bytes({2, 3})), 0},
        {"frequency radio", 0x20000, caret(66, bytes({32, 1, 0x43, 0xE1, 0x10, 0x00})), 1},
    };
    rx.start();
    RadioDriver d(&config);
    open(d);
    RadioModemSetup setup;
    for (const Case& c : cases) {
        // All rows script the same request, so each one replaces the answer of the row before. The
        // setup is shared too, and the values checked after the loop come from the last row.
        radio.on(caret(66, {}), {c.reply});
        EXPECT_EQ(d.QueryModemSettings(c.kind, nullptr, &setup), c.result) << c.name;
        EXPECT_EQ(stateOf(d), before) << c.name;
    }
    EXPECT_EQ(setup.m_Protocol, 1);
    EXPECT_DOUBLE_EQ(setup.m_Frequency, 450125000.0);

    // The two writes are acknowledged differently: the frequency by the bytes 1, 1 and the channel
    // by a single 0. The frequency sent is the one read in the last row above.
    radio.on(caret(68, bytes({209, 0x43, 0xE1, 0x10, 0x00})), {caret(68, bytes({1, 1}))});
    EXPECT_EQ(d.SetFrequencyHoppingModem(0x20000, nullptr, 0, 0, 0, 0, &setup), 1);
    setup.m_CurrentChannel = 16;
    EXPECT_EQ(d.SetFrequencyHoppingModem(0x10000, nullptr, 0, 0, 0, 0, &setup), 0);
    setup.m_CurrentChannel = 7;
    radio.on(caret(67, bytes({7})), {caret(67, bytes({0}))});
    EXPECT_EQ(d.SetFrequencyHoppingModem(0x10000, nullptr, 0, 0, 0, 0, &setup), 1);
    EXPECT_EQ(d.SetFrequencyHoppingModem(0x10000, nullptr, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(stateOf(d), before);
    // The two refused calls, one with channel 16 and one with no setup, came after the frequency
    // frame. That frame and the one for channel 7 being the last two shows that neither refused
    // call sent anything.
    const QList<QByteArray> sent = radio.taken();
    EXPECT_EQ(sent.mid(sent.size() - 2),
              (QList<QByteArray>{caret(68, bytes({209, 0x43, 0xE1, 0x10, 0x00})), caret(67, bytes({7}))}));
}

TEST_F(RadioFixture, HoppingModemTakesOnlyValuesOneToFive)
{
    radio.on("+++", {"OK\r\n"});
    radio.on("%%set,modem/fh/type,2", {"OK\r\n"});
    radio.on("%%set,modem/fh/base,3", {"OK\r\n"});
    radio.on("ato", {"OK\r\n"});
    radio.setEscape("+++");
    rx.start();
    RadioDriver d(&config);
    open(d);
    // The 6 is turned down before the escape is sent, so the modem stays in its data mode and the
    // record is empty.
    EXPECT_EQ(d.SetFrequencyHoppingModem(256, nullptr, 0, 6, 0, 0, nullptr), 0);
    EXPECT_TRUE(radio.taken().isEmpty());
    RadioModemSetup setup;
    // A label in the last of the channel entries shows that the driver takes over the complete
    // setup, up to index 59, and not just its first part.
    setup.m_Channels[59].m_Label = QStringLiteral("last");
    EXPECT_EQ(d.SetFrequencyHoppingModem(256, nullptr, 7, 3, 0, 0, &setup), 1);
    EXPECT_EQ(d.m_ModemSetup.m_Channels[59].m_Label, QStringLiteral("last"));
    EXPECT_EQ(stateOf(d), before);
    expectSent(radio, (QList<QByteArray>{"+++", "%%set,modem/fh/type,2", "%%set,modem/fh/base,3", "ato"}));
}
