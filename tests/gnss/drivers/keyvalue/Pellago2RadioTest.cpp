// The extended Pellago receivers' internal radio: RADIO answers turned into
// the radio record by kind of radio, and the read and the write of the radio
// dialog's jobs against a receiver scripted on a pseudo-terminal.

#include <gtest/gtest.h>

#include <functional>

#include "PellagoTestSupport.h"

namespace {

using pellago::Bench;
using pellago::Driver2;
using pellago::Lines;
using pellago::Parser2;
using pellago::flushed;

// With this model the read and write jobs end by starting the messages of kNmeaOut again, so both
// job tests build their Bench on it.
constexpr std::uint32_t kNmeaModel = 0x02000004;
constexpr int kInternalRadio = 0x1000000;

// Position output that follows the radio commands in both job tests. The jobs begin with UNLOGALL,
// so these lines must come back even after a refused step. No test here sets a rate, so 2HZ is
// what the driver starts with.
const Lines kNmeaOut = {"SET,SENSOR.FREQUENCY,5", "LOG,VXPOSE,ONTIME,5HZ", "LOG,VXLBD,ONTIME,1HZ",
                        "LOG,GGA,ONTIME,2HZ",     "LOG,GSA,ONTIME,2HZ",    "LOG,GSV,ONTIME,2HZ",
                        "LOG,GST,ONTIME,2HZ",     "LOG,VTG,ONTIME,2HZ",    "LOG,ZDA,ONTIME,2HZ",
                        "LOG,VXVCV,ONTIME,2HZ",   "LOG,VXREF,ONTIME,2HZ"};

// Builds one accepted answer as the receiver would send it: the key RADIO.MODE with the value 20
// becomes "@GNSS,GET,RADIO.MODE,OK,20" and the line end.
QByteArray answer(const QByteArray& key, const QByteArray& value)
{
    return "@GNSS,GET," + key + ",OK," + value + "\r\n";
}

// Plays questions and answers straight into the parser, without a port or a driver. The pairs go
// in as listed, and the tests put a list before the choice made from it, such as
// RADIO.AVAILABLE_MODE before RADIO.MODE.
void feed(Parser2& p, const QList<QPair<QByteArray, QByteArray>>& answers)
{
    for (const auto& a : answers) {
        // The question is noted as pending first, so that the answer fed next belongs to one that
        // was asked.
        p.pend("GET," + a.first);
        EXPECT_EQ(p.feed(answer(a.first, a.second)), 0) << a.first.constData();
    }
}

// Collects m_Value of the entries through two member pointers, so one helper serves bandwidths,
// powers, link rates and protocols. The entries keep their index order, and the QList comparisons
// in the tests therefore check the order as well as the content.
template <class Get, class Count> QList<int> values(const G2DataRadioConfig& r, Get get, Count count)
{
    QList<int> out;
    for (int i = 0; i < (r.*count)(); ++i)
        out << (r.*get)(i)->m_Value;
    return out;
}

// The radio modes are held in the record as its protocol list, so this is what the mode tests
// compare.
QList<int> protocols(const G2DataRadioConfig& r)
{
    return values(r, &G2DataRadioConfig::GetProtocol, &G2DataRadioConfig::GetProtocolCount);
}

} // namespace

// The answer decides which modes are listed, but their order is fixed: the last row sends 0 to 12
// and then 20 to 22, and gets 20, 21 and 22 right after 0.
TEST(Pellago2Radio, ModesListInTheirOrderAndTheAnsweredOneIsSelected)
{
    struct Case
    {
        const char* name;
        QByteArray available;
        QByteArray mode;
        // Modes 0 to 12 use the bit of their own number, and 20, 21 and 22 use bits 13, 14 and 15.
        // "0|20|3" thus gives 1 + 8192 + 8 = 8201, and all sixteen modes give 0xFFFF.
        int mask;
        QList<int> entries;
        // Value of the selected mode, not its index; -1 when the answered mode is not in the list.
        int selected;
    };
    // In the second row 13 must be dropped as a mode number, although bit 13 exists: that bit
    // belongs to mode 20. The 99 and the X are dropped too, without spoiling the numbers around
    // them.
    const Case cases[] = {
        {"modes 0, 20 and 3 with mode 20", "0|20|3", "20", 1 | 1 << 13 | 1 << 3, {0, 20, 3}, 20},
        {"bars and commas alike, numbers without a bit ignored", "22|1,4|13|99|6|X", "4",
         1 << 15 | 1 << 1 | 1 << 4 | 1 << 6, {22, 1, 4, 6}, 4},
        {"a mode not offered selects nothing", "2|12", "7", 1 << 2 | 1 << 12, {2, 12}, -1},
        {"every mode", "0|1|2|3|4|5|6|7|8|9|10|11|12|20|21|22", "12", 0xFFFF,
         {0, 20, 21, 22, 1, 2, 12, 3, 5, 8, 9, 11, 4, 10, 6, 7}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parser2 p;
        feed(p, {{"RADIO.AVAILABLE_MODE", c.available}, {"RADIO.MODE", c.mode}});
        EXPECT_EQ(p.m_RadioModeMask, c.mask);
        EXPECT_EQ(protocols(p.m_RadioConfig), c.entries);
        EXPECT_EQ(p.m_RadioConfig.GetSelectedProtocol(), c.selected);
    }
    // A fresh parser shows that the selected name follows from these two answers alone.
    Parser2 p;
    feed(p, {{"RADIO.AVAILABLE_MODE", "0|20"}, {"RADIO.MODE", "20"}});
    EXPECT_EQ(p.m_RadioConfig.GetSelectedProtocolName(), QStringLiteral("SATEL 8FSK (FEC Off)"));
}

// Frequencies arrive in MHz, in quotes or without, and are kept in Hz. A channel's number is its
// place in the answer counted from one, so it is one more than the index for as long as no field
// was skipped.
TEST(Pellago2Radio, FrequenciesBecomeChannelsByTheirPlace)
{
    Parser2 p;
    feed(p, {{"RADIO.FREQUENCY", "\"450.125|451.000|452.5|453.0125|454|455.2|456.3|457.4|458.5|469.975\""},
             {"RADIO.CHANNEL", "4"},
             {"RADIO.FREQ_UPPER_LIMIT", "470"},
             {"RADIO.FREQ_LOWER_LIMIT", "403.5"}});
    const G2DataRadioConfig& r = p.m_RadioConfig;
    // Stops the test on a wrong count, because GetChannel(9) is dereferenced below.
    ASSERT_EQ(r.GetChannelCount(), 10);
    EXPECT_EQ(r.GetChannel(0)->m_Name, QStringLiteral("1: 450.1250MHz"));
    EXPECT_EQ(r.GetChannel(9)->m_Name, QStringLiteral("10: 469.9750MHz"));
    EXPECT_EQ(r.GetChannel(9)->m_Number, 10);
    // The selection is a channel number, so 4 means the fourth field: 453.0125 MHz, or 453012500
    // Hz.
    EXPECT_EQ(r.GetSelectedChannel(), 4);
    EXPECT_DOUBLE_EQ(r.GetSelectedChannelFrequency(), 453012500.0);
    // The lower limit goes to the first place and the upper one to the second, although the upper
    // limit was answered first.
    EXPECT_EQ(r.m_Doubles8[0], 403500000.0);
    EXPECT_EQ(r.m_Doubles8[1], 470000000.0);
    // Set once the limits were read as numbers; the second parser below, given only "HIGH", leaves
    // it at 0.
    EXPECT_EQ(r.m_Int8, 1);

    // A field that is no number keeps its place; an unknown channel selects nothing.
    Parser2 q;
    // Three fields give two channels, numbered 1 and 3. Renumbering the third field as 2 would
    // make the driver name another frequency than the receiver does.
    feed(q, {{"RADIO.FREQUENCY", "450.0,X,451.5"}, {"RADIO.CHANNEL", "2"}, {"RADIO.FREQ_UPPER_LIMIT", "HIGH"}});
    const G2DataRadioConfig& s = q.m_RadioConfig;
    ASSERT_EQ(s.GetChannelCount(), 2);
    EXPECT_EQ(s.GetChannel(1)->m_Number, 3);
    EXPECT_EQ(s.GetChannel(1)->m_Name, QStringLiteral("3: 451.5000MHz"));
    // Channel 2 was the unreadable field, so the answered number matches no entry.
    EXPECT_EQ(s.GetSelectedChannel(), -1);
    EXPECT_EQ(s.m_Int8, 0);
}

// The kind found from the model name shapes the lists: kind 3 has no 20000 bandwidth and no power
// 2, while the other kinds, 0 included, get all three of each.
TEST(Pellago2Radio, KindOfRadioDecidesItsLists)
{
    struct Case
    {
        QByteArray model;
        int kind;
        QByteArray spacing;
        QList<int> bandwidths;
        // In Hz, so "12.5" becomes 12500. No match is 0 here, unlike the -1 of modes, channels and
        // link rates.
        int bandwidth;
        QByteArray power;
        QList<int> powers;
        int selectedPower;
    };
    // HIGH, MID and LOW are the powers 1, 2 and 3. TRM501 has no power 2, so its MID ends at 3,
    // while the unknown word FULL selects 0. Spacing 20 is likewise not in the TRM501 list and
    // selects nothing.
    const Case cases[] = {
        {"XDL MICRO", 1, "12.5", {12500, 20000, 25000}, 12500, "MID", {1, 2, 3}, 2},
        {"SATEL EASY", 2, "20.0", {12500, 20000, 25000}, 20000, "HIGH", {1, 2, 3}, 1},
        {"TRM501", 3, "20", {12500, 25000}, 0, "MID", {1, 3}, 3},
        {"TRM501", 3, "25", {12500, 25000}, 25000, "LOW", {1, 3}, 3},
        {"OTHER", 0, "KHZ", {12500, 20000, 25000}, 0, "FULL", {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.constData());
        Parser2 p;
        // The model goes in first, so that the kind is known when the spacing and the power are
        // matched against their lists.
        feed(p, {{"RADIO.INFO.MODEL", c.model},
                 {"RADIO.INFO.FIRMWARE_VER", "2.1"},
                 {"RADIO.CHANNEL_SPACING", c.spacing},
                 {"RADIO.POWER", c.power}});
        const G2DataRadioConfig& r = p.m_RadioConfig;
        // The 0 in the OTHER row is the parser's starting value, as a model of no known kind does
        // not set it.
        EXPECT_EQ(p.m_RadioKind.load(), c.kind);
        EXPECT_EQ(r.GetInfoLabel1(), QStringLiteral("Model"));
        EXPECT_EQ(r.GetInfoValue1(), QString::fromLatin1(c.model));
        EXPECT_EQ(r.GetInfoLabel2(), QStringLiteral("Firmware"));
        EXPECT_EQ(r.GetInfoValue2(), QStringLiteral("2.1"));
        // The model name is kept a second time among the hardware options, apart from the radio
        // record.
        EXPECT_EQ(p.m_Hardware.m_Options[1], QString::fromLatin1(c.model));
        EXPECT_EQ(values(r, &G2DataRadioConfig::GetBandwidth, &G2DataRadioConfig::GetBandwidthCount), c.bandwidths);
        EXPECT_EQ(r.GetSelectedBandwidth(), c.bandwidth);
        EXPECT_EQ(values(r, &G2DataRadioConfig::GetPower, &G2DataRadioConfig::GetPowerCount), c.powers);
        EXPECT_EQ(r.GetSelectedPower(), c.selectedPower);
    }
    // A model of no known kind leaves the kind as it was.
    Parser2 p;
    feed(p, {{"RADIO.INFO.MODEL", "SATEL"}, {"RADIO.INFO.MODEL", "NONAME"}});
    EXPECT_EQ(p.m_RadioKind.load(), 2);
}

// Each row feeds only the answers it is about and checks the record with its own function, since
// the fields touched differ from row to row.
TEST(Pellago2Radio, LinkRateModulationScramblerFecAndCallSign)
{
    struct Case
    {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> answers;
        std::function<void(const G2DataRadioConfig&)> check;
    };
    const Case cases[] = {
        {"link rate and 4FSK",
         {{"RADIO.LINKSPEED", "9600"}, {"RADIO.MODULATION", "4FSK"}},
         [](const G2DataRadioConfig& r) {
             // The link rates are a fixed list with 16000 last, not sorted by size. The answer
             // 9600 only selects from it.
             EXPECT_EQ(values(r, &G2DataRadioConfig::GetLinkRate, &G2DataRadioConfig::GetLinkRateCount),
                       (QList<int>{4800, 9600, 19200, 16000}));
             EXPECT_EQ(r.GetSelectedLinkRate(), 9600);
             EXPECT_EQ(r.GetModulationCount(), 2);
             EXPECT_EQ(r.GetSelectedModulation(), 2);
         }},
        {"GMSK, a link rate not listed",
         {{"RADIO.LINKSPEED", "38400"}, {"RADIO.MODULATION", "GMSK"}},
         [](const G2DataRadioConfig& r) {
             EXPECT_EQ(r.GetSelectedLinkRate(), -1);
             EXPECT_EQ(r.GetSelectedModulation(), 1);
         }},
        {"unknown modulation", {{"RADIO.MODULATION", "QPSK"}},
         [](const G2DataRadioConfig& r) { EXPECT_EQ(r.GetSelectedModulation(), -1); }},
        {"scrambler off, FEC on",
         {{"RADIO.SCRAMBLER", "OFF"}, {"RADIO.FEC", "ON"}},
         [](const G2DataRadioConfig& r) {
             // The first number of a pair is the state, 0 for OFF and 1 for ON. The second is 1 in
             // both pairs, so it does not tell on from off.
             EXPECT_EQ(r.m_Pairs9[2][0], 0);
             EXPECT_EQ(r.m_Pairs9[2][1], 1);
             EXPECT_EQ(r.m_Pairs9[0][0], 1);
             EXPECT_EQ(r.m_Pairs9[0][1], 1);
         }},
        {"call sign on every 5 min",
         {{"RADIO.CALLSIGN", "1|5|text"}},
         [](const G2DataRadioConfig& r) {
             // "1|5|text" reads as on, every 5 minutes, with the message put in capitals.
             EXPECT_EQ(r.m_CallSignPresent, 1);
             EXPECT_EQ(r.GetCallSignMessage(), QStringLiteral("TEXT"));
             EXPECT_EQ(r.m_Words12[0], 5);
             EXPECT_EQ(r.m_Words12[1], 30);
         }},
        {"call sign off keeps its message",
         {{"RADIO.CALLSIGN", "0|5|HELLO"}},
         [](const G2DataRadioConfig& r) {
             EXPECT_EQ(r.GetCallSignMessage(), QStringLiteral("HELLO"));
             // Switched off is kept as interval 0, so the 5 of the answer is dropped while the
             // message stays for the dialog.
             EXPECT_EQ(r.m_Words12[0], 0);
             EXPECT_EQ(r.m_Words12[1], 30);
         }},
        {"no call sign",
         {{"RADIO.CALLSIGN", "0"}},
         [](const G2DataRadioConfig& r) {
             // A bare "0" is still an answer about the call sign, so it counts as present, with an
             // empty message.
             EXPECT_EQ(r.m_CallSignPresent, 1);
             EXPECT_TRUE(r.GetCallSignMessage().isEmpty());
             EXPECT_EQ(r.m_Words12[0], 0);
             EXPECT_EQ(r.m_Words12[1], 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parser2 p;
        feed(p, c.answers);
        c.check(p.m_RadioConfig);
    }
}

// The model is asked first because its answer decides which questions follow the common ten. A
// refused question does not end the read: the rest are still asked and only the result becomes 0,
// except for the call sign, whose refusal is forgiven.
TEST(Pellago2Radio, ReadAsksTheKeysOfItsKind)
{
    const Lines common = {"GET,RADIO.INFO.MODEL",      "GET,RADIO.INFO.FIRMWARE_VER", "GET,RADIO.FREQ_UPPER_LIMIT",
                          "GET,RADIO.FREQ_LOWER_LIMIT", "GET,RADIO.FREQUENCY",        "GET,RADIO.CHANNEL",
                          "GET,RADIO.CHANNEL_SPACING",  "GET,RADIO.AVAILABLE_MODE",   "GET,RADIO.MODE",
                          "GET,RADIO.POWER"};
    struct Case
    {
        const char* name;
        QByteArray model;
        // Full answers by command line, used in place of the answer made from the values table.
        QMap<QByteArray, QByteArray> replies;
        int result;
        Lines extra;
    };
    const Case cases[] = {
        {"XDL", "XDL MICRO", {}, 1,
         {"GET,RADIO.LINKSPEED", "GET,RADIO.MODULATION", "GET,RADIO.SCRAMBLER", "GET,RADIO.FEC"}},
        {"XDL with a refused FEC question", "XDL MICRO",
         {{"GET,RADIO.FEC", "@GNSS,GET,RADIO.FEC,ERROR,1"}}, 0,
         {"GET,RADIO.LINKSPEED", "GET,RADIO.MODULATION", "GET,RADIO.SCRAMBLER", "GET,RADIO.FEC"}},
        {"SATEL: the call sign does not count", "SATEL EASY",
         {{"GET,RADIO.CALLSIGN", "@GNSS,GET,RADIO.CALLSIGN,ERROR,1"}}, 1, {"GET,RADIO.CALLSIGN"}},
        {"TRM with a refused channel: the rest still asked", "TRM501",
         {{"GET,RADIO.CHANNEL", "@GNSS,GET,RADIO.CHANNEL,ERROR,1"}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kNmeaModel);
        b.config.WorkingProfile.Correction.Mode = 4;
        b.config.WorkingProfile.Radio.Model = kInternalRadio;
        b.pellago.values = {{"RADIO.INFO.MODEL", c.model},  {"RADIO.FREQUENCY", "450.125|451.25"},
                            {"RADIO.CHANNEL", "2"},          {"RADIO.CHANNEL_SPACING", "25"},
                            {"RADIO.AVAILABLE_MODE", "0|3"}, {"RADIO.MODE", "3"},
                            {"RADIO.POWER", "LOW"},          {"RADIO.LINKSPEED", "19200"}};
        b.pellago.replies = c.replies;
        Driver2 d(&b.config);
        d.m_UhfRetryMs = 0;
        // What an earlier read left goes first.
        d.m_RadioConfig.AddChannel(9, QStringLiteral("9: 1.0000MHz"), 1e6, 1);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        // Job 3 reads the radio settings into m_RadioConfig; the write test below uses job 4.
        EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), c.result);
        // One exact sequence: output stopped, data link set to UHF, the questions, then the output
        // started again, also for the rows whose result is 0.
        EXPECT_EQ(flushed(b, d), (Lines{"UNLOGALL", "SET,DEVICE.CUR_DATALINK,UHF"} + common + c.extra + kNmeaOut));
        const G2DataRadioConfig& r = d.m_RadioConfig;
        // Exactly the two answered frequencies, so the channel 9 put in before is gone.
        EXPECT_EQ(r.GetChannelCount(), 2);
        // With the channel question refused the channels are listed but none is selected.
        EXPECT_EQ(r.GetSelectedChannel(), c.replies.contains("GET,RADIO.CHANNEL") ? -1 : 2);
        EXPECT_EQ(protocols(r), (QList<int>{0, 3}));
        EXPECT_EQ(r.GetSelectedProtocol(), 3);
        EXPECT_EQ(r.GetSelectedBandwidth(), 25000);
        EXPECT_EQ(r.GetSelectedPower(), 3);
        // The scripted receiver has a LINKSPEED value for each row, but only the XDL kind asks for
        // it.
        EXPECT_EQ(r.GetSelectedLinkRate(), c.model.startsWith("XDL") ? 19200 : -1);
    }
}

// The steps run in a fixed order: channel, spacing, the four link settings of kind 1, mode, power
// and, for kind 2, the call sign. A step still refused after its last try ends the write, so later
// settings are never sent on top of a failed one.
TEST(Pellago2Radio, WriteSendsTheStepsOfItsKindAndStopsAtARefusal)
{
    struct Case
    {
        const char* name;
        int kind;
        bool callSign;
        QMap<QByteArray, QByteArray> replies;
        int result;
        Lines commands;
    };
    const QByteArray channel = "SET,RADIO.CHANNEL,3";
    const QByteArray mode = "SET,RADIO.MODE,20";
    const QByteArray power = "SET,RADIO.POWER,MID";
    const Lines xdl = {"SET,RADIO.LINKSPEED,9600", "SET,RADIO.MODULATION,4FSK", "SET,RADIO.SCRAMBLER,ON",
                       "SET,RADIO.FEC,OFF"};
    const Lines head = {channel, "SET,RADIO.CHANNEL_SPACING,12.5"};
    // Turns a command into its refusal, for example "@GNSS,SET,RADIO.MODE,20,ERROR,0".
    const auto no = [](const QByteArray& line) { return "@GNSS," + line + ",ERROR,0"; };
    // The number of tries differs by step: four for channel, modulation and mode, five for power,
    // one for the call sign.
    const Case cases[] = {
        {"XDL", 1, false, {}, 1, head + xdl + Lines{mode, power}},
        {"SATEL with a call sign", 2, true, {}, 1, head + Lines{mode, power, "SET,RADIO.CALLSIGN,1|10|BASE 7"}},
        {"TRM without one", 3, false, {}, 1, head + Lines{mode, power}},
        {"channel refused four times: nothing else", 2, true, {{channel, no(channel)}}, 0, Lines(4, channel)},
        {"modulation refused: no scrambler, FEC, mode or power", 1, false,
         {{"SET,RADIO.MODULATION,4FSK", no("SET,RADIO.MODULATION,4FSK")}}, 0,
         head + xdl.mid(0, 1) + Lines(4, "SET,RADIO.MODULATION,4FSK")},
        {"mode refused: four tries, no power", 2, true, {{mode, no(mode)}}, 0, head + Lines(4, mode)},
        {"power refused: five tries, no call sign", 2, true, {{power, no(power)}}, 0,
         head + Lines{mode} + Lines(5, power)},
        {"call sign refused: one try", 2, true,
         {{"SET,RADIO.CALLSIGN,1|10|BASE 7", no("SET,RADIO.CALLSIGN,1|10|BASE 7")}}, 0,
         head + Lines{mode, power, "SET,RADIO.CALLSIGN,1|10|BASE 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kNmeaModel);
        b.config.WorkingProfile.Correction.Mode = 4;
        b.config.WorkingProfile.Radio.Model = kInternalRadio;
        b.pellago.replies = c.replies;
        Driver2 d(&b.config);
        // Zero pauses let the rows with four or five tries run without waiting.
        d.m_UhfRetryMs = 0;
        d.m_RadioRetryMs = 0;
        // A write does not ask for the model, so the kind an earlier read would have found is set
        // by hand.
        d.m_RadioKind = c.kind;
        G2DataRadioConfig& r = d.m_RadioConfig;
        // The record is filled as the dialog would leave it: an entry is added, then selected.
        // Values are turned into the receiver's words when sent, such as 12500 into 12.5 and power
        // 2 into MID.
        r.AddChannel(3, QStringLiteral("3: 450.0000MHz"), 450e6, 0);
        r.SelectChannel(3);
        r.AddBandwidth(12500, QStringLiteral("12.5kHz"), 0);
        r.SelectBandwidth(12500);
        r.AddProtocol(20, QStringLiteral("SATEL 8FSK (FEC Off)"), 0);
        r.SelectProtocol(20);
        r.AddPower(2, QStringLiteral("Medium"), 0);
        r.SelectPower(2);
        // The last argument 1 selects the entry while adding it, which is why no Select call
        // follows for the link rate and the modulation.
        r.AddLinkRate(9600, QStringLiteral("9600"), 1);
        r.AddModulation(2, QStringLiteral("4FSK"), 1);
        // Scrambler on. The FEC pair is left alone and is therefore sent as OFF.
        r.m_Pairs9[2][0] = 1;
        // Interval 10 and the message are sent as "1|10|BASE 7"; without a call sign the record
        // stays empty.
        if (c.callSign)
            r.SetCallSign(QStringLiteral("BASE 7"), 10, 0);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(flushed(b, d), (Lines{"UNLOGALL", "SET,DEVICE.CUR_DATALINK,UHF"} + c.commands + kNmeaOut));
        // A write leaves the record as the dialog set it.
        EXPECT_EQ(r.GetSelectedChannel(), 3);
        EXPECT_EQ(r.GetCallSignMessage(), c.callSign ? QStringLiteral("BASE 7") : QString());
    }
}
