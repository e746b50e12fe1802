// The "#sic" driver's internal radio: reading it into the radio
// configuration and writing the choice back, per command set and radio.

#include <gtest/gtest.h>

#include <cstdlib>

#include "gnss/core/G2Texts.h"
#include "NethraLinkBench.h"
#include "support/TestSupport.h"

using namespace nethralink;

namespace {

// Eight channels in MHz, 1.125 MHz apart. The first and last are checked after reading as
// 450125000 and 458000000 Hz.
const QByteArray kEight = "450.125|451.250|452.375|453.500|454.625|455.750|456.875|458.000";
// The first command in reading and in writing, whatever the set or radio.
const QByteArray kUhfLink = "#sic,,set,device.cur_datalink,uhf";

// Names in list order, so a comparison also covers order and count.
QStringList channelNames(const G2DataRadioConfig& rc)
{
    QStringList out;
    for (int i = 0; i < rc.GetChannelCount(); ++i)
        out.append(rc.GetChannel(i)->m_Name);
    return out;
}

QStringList protocolNames(const G2DataRadioConfig& rc)
{
    QStringList out;
    for (int i = 0; i < rc.GetProtocolCount(); ++i)
        out.append(rc.GetProtocol(i)->m_Name);
    return out;
}

// Gives the fake receiver the values that are the same in the reading tests. The radio model and
// the "radio" protocol are left to the cases.
void radioValues(nethratest::FakeNethra& f)
{
    f.value("radio.frequency", kEight);
    f.value("radio.cur_channel", "3");
    f.value("uhf.frequency", kEight);
    // The part from '*' on has to be cut off for this to be read as channel 6.
    f.value("uhf.cur_channel", "6*1F");
    f.value("uhf.available_protocol", "NETHRA|TRIMTALK");
    f.value("uhf.protocol", "TRIMTALK");
    f.value("uhf.power", "middle");
}

} // namespace

TEST(NethraRadio, ReadingPerSetAndRadio)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int set;
        // Offered under the "radio" and the "uhf" key alike; which of the two is asked depends on
        // the command set.
        const char* radio; // the model reply
        const char* protocol;
        Lines sent;        // after the data-link choice
        // 0 stands for a radio the driver does not know.
        int radioModel;
        QStringList protocols;
        int selectedProtocol;
        int selectedChannel;
        // True when a channel's name is its bare number, false when the frequency is part of it,
        // as in "2 - 451.250 MHz".
        bool numbered;
    };
    const QStringList all = {"Nethra", "TRIMTALK 450S", "TT450 (HW)", "TRIMMARK3", "TRIMTALKll", "SATEL"};
    const QStringList two = {"Nethra", "TRIMTALK 450S"};
    const Lines older = {"#sic,,get,radio.info.model", "#sic,,get,radio.frequency", "#sic,,get,radio.protocol",
                         "#sic,,get,radio.cur_channel"};
    const Lines olderNoProtocol = {"#sic,,get,radio.info.model", "#sic,,get,radio.frequency",
                                   "#sic,,get,radio.cur_channel"};
    // "TT450" selects index 2 of the six protocols and "TRIMTALK" index 1 of the two. "HXI*4C" is
    // recognised once the "*4C" is cut off. An unknown radio fails the read, yet its frequencies
    // and channel are still asked for and filled in.
    const Case cases[] = {
        {"set 1 XDL", 0x30004, 1, "XDL", "TT450", older, 2, all, 2, 3, true},
        {"set 3 HXI, two protocols", 0x80030008, 3, "HXI*4C", "TRIMTALK", older, 3, two, 1, 3, true},
        {"set 1 own radio", 0x30004, 1, "NETHRA", "SATEL", olderNoProtocol, 1, {}, -1, 3, false},
        {"set 1 SDL400", 0x30004, 1, "SDL400", "SATEL", olderNoProtocol, 4, {}, -1, 3, true},
        // HARXON is the radio key's name only under "uhf".
        {"set 1 HARXON unknown", 0x30004, 1, "HARXON", "SATEL", olderNoProtocol, 0, {}, -1, 3, false},
        {"set 5 HARXON", 0x30200, 5, "HARXON", "",
         {"#sic,,get,uhf.info.model", "#sic,,get,uhf.frequency", "#sic,,get,uhf.cur_channel",
          "#sic,,get,uhf.available_protocol", "#sic,,get,uhf.protocol", "#sic,,get,uhf.power"},
         3, {"NETHRA", "TRIMTALK"}, 1, 6, true},
        {"set 4: no radio keys", 0x30080, 4, "XDL", "", {}, 0, {}, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model, c.set);
        b.profile().Correction.Mode = 4;
        b.fake.value("radio.info.model", c.radio);
        b.fake.value("uhf.info.model", c.radio);
        b.fake.value("radio.protocol", c.protocol);
        radioValues(b.fake);
        ASSERT_TRUE(b.open());
        // The unknown radio's refusal fails the read.
        const int expected = c.radioModel == 0 && c.set != 4 ? 0 : 1;
        // The first argument chooses the action: 3 reads the radio and 4, in the writing test,
        // sends the choice to it.
        EXPECT_EQ(b.d.StartDataLink(3, 0, 0, 0, 0, 0), expected);
        // Set 4 sends the data-link choice too, but nothing after it.
        EXPECT_EQ(b.lines(), Lines{kUhfLink} + c.sent);
        EXPECT_TRUE(b.box.texts.contains(G2Text(15143)));
        // A radio on its "uhf" link counts as the link, without a rover step.
        EXPECT_EQ(b.d.m_AlertFlag.load(), expected);
        const G2DataRadioConfig& rc = b.d.m_RadioConfig;
        EXPECT_EQ(b.d.m_RadioModel.load(), c.radioModel);
        EXPECT_EQ(protocolNames(rc), c.protocols);
        EXPECT_EQ(rc.GetSelectedProtocol(), c.selectedProtocol);
        EXPECT_EQ(rc.GetSelectedChannel(), c.selectedChannel);
        // Set 4 reads nothing, so there are no labels or channels to check.
        if (c.set == 4)
            continue;
        EXPECT_EQ(rc.GetInfoLabel1(), QStringLiteral("Model"));
        EXPECT_EQ(rc.GetInfoValue1(), QString::fromLatin1(c.radio).section(u'*', 0, 0));
        // Stops the test on a wrong count, because entries 0 to 7 are read next.
        ASSERT_EQ(rc.GetChannelCount(), 8);
        EXPECT_DOUBLE_EQ(rc.GetChannel(0)->m_Frequency, 450125000.0);
        EXPECT_DOUBLE_EQ(rc.GetChannel(7)->m_Frequency, 458000000.0);
        EXPECT_EQ(rc.GetChannel(1)->m_Name, c.numbered ? QStringLiteral("2") : QStringLiteral("2 - 451.250 MHz"));
        if (c.set == 5) {
            EXPECT_EQ(rc.GetPowerCount(), 3);
            // "middle" is the second of the three levels, hence index 1.
            EXPECT_EQ(rc.GetSelectedPower(), 1);
            EXPECT_EQ(rc.GetPower(2)->m_Name, QStringLiteral("High"));
        }
    }
}

TEST(NethraRadio, TheNumberedChannelModelAsksOnlyForTheChannel)
{
    // The fake receiver could supply frequencies, but for this model they must not be asked for.
    // The channels are just the numbers 1 to 8 with a frequency of 0.
    Bench b(0x30008, 2);
    b.profile().Correction.Mode = 4;
    radioValues(b.fake);
    ASSERT_TRUE(b.open());
    EXPECT_EQ(b.d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.lines(), (Lines{kUhfLink, "#sic,,get,radio.cur_channel"}));
    const G2DataRadioConfig& rc = b.d.m_RadioConfig;
    EXPECT_EQ(channelNames(rc), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_DOUBLE_EQ(rc.GetChannel(4)->m_Frequency, 0.0);
    EXPECT_EQ(rc.GetSelectedChannel(), 3);
}

TEST(NethraRadio, WritingPerSetAndRadio)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int set;
        int radioModel;
        int channels; // entries in the list, 450.125 MHz + 1 MHz each
        int selected; // channel; 0 none
        int protocol; // selected id; -1 none, -2 no list
        int power;    // selected; -1 none, -2 no list
        Lines sent;
        int result;
    };
    // With eight entries i runs from 0 to 7, which gives 450.125 to 457.125, written with three
    // decimals.
    const QByteArray freqs = "#sic,,set,radio.frequency,450.125|451.125|452.125|453.125|454.125|455.125|456.125|457.125";
    // Seven channels still make eight fields: the missing one is sent as 0.000.
    const QByteArray seven = "#sic,,set,uhf.frequency,450.125|451.125|452.125|453.125|454.125|455.125|456.125|0.000";
    // The same protocol id is spelled by key: id 1 is "trimtalk 450s" under "radio" and "trimtalk"
    // under "uhf". With no channel selected, the older set sends -1. Under set 5 an empty list
    // sends no command, and a protocol id other than the two it has fails without sending one.
    const Case cases[] = {
        {"set 1 XDL", 0x30004, 1, 2, 8, 5, 3, -2,
         {"#sic,,set,radio.cur_channel,5", "#sic,,set,radio.protocol,trimmark3", freqs}, 1},
        {"set 3 HXI", 0x80030008, 3, 3, 8, 2, 1, -2,
         {"#sic,,set,radio.cur_channel,2", "#sic,,set,radio.protocol,trimtalk 450s", freqs}, 1},
        // The SDL400 gets its channel only.
        {"set 1 SDL400", 0x30004, 1, 4, 8, 5, 3, -2, {"#sic,,set,radio.cur_channel,5"}, 1},
        {"set 1 nothing selected", 0x30004, 1, 1, 8, 0, -2, -2, {"#sic,,set,radio.cur_channel,-1"}, 1},
        // An id outside the table counts and sends nothing; the rest still goes.
        {"set 1 unknown protocol", 0x30004, 1, 2, 8, 5, 9, -2, {"#sic,,set,radio.cur_channel,5", freqs}, 0},
        {"set 5 all lists", 0x30200, 5, 3, 7, 4, 1, 2,
         {"#sic,,set,uhf.cur_channel,4", seven, "#sic,,set,uhf.protocol,trimtalk", "#sic,,set,uhf.power,high"}, 1},
        // No power chosen: the lowest.
        {"set 5 no power chosen", 0x30200, 5, 3, 0, 0, 0, -1,
         {"#sic,,set,uhf.protocol,nethra", "#sic,,set,uhf.power,low"}, 1},
        {"set 5 protocol outside the two", 0x30200, 5, 3, 0, 0, 3, -2, {}, 0},
        {"set 5 empty lists", 0x30200, 5, 3, 0, 0, -2, -2, {}, 1},
        {"set 4", 0x30080, 4, 2, 8, 5, 3, 2, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model, c.set);
        b.profile().Correction.Mode = 4;
        ASSERT_TRUE(b.open());
        // Filled in by hand after open(), in place of a read, so that each case decides what the
        // driver finds.
        b.d.m_RadioModel = c.radioModel;
        G2DataRadioConfig& rc = b.d.m_RadioConfig;
        // Channel numbers start at 1, so a selected value of 0 matches no entry.
        for (int i = 0; i < c.channels; ++i)
            rc.AddChannel(i + 1, QString::number(i + 1), (450.125 + i) * 1e6, i + 1 == c.selected ? 1 : 0);
        if (c.protocol != -2) {
            // The list includes id 9, so the case with an unknown protocol has an entry that is
            // really selected.
            for (int id : {0, 1, 2, 3, 9})
                rc.AddProtocol(id, QString::number(id), id == c.protocol ? 1 : 0);
        }
        if (c.power != -2) {
            // A power of -1 builds the list with nothing selected, which the driver has to turn
            // into "low".
            for (int v = 0; v < 3; ++v)
                rc.AddPower(v, QString::number(v), v == c.power ? 1 : 0);
        }
        EXPECT_EQ(b.d.StartDataLink(4, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(b.lines(), Lines{kUhfLink} + c.sent);
        EXPECT_TRUE(b.box.texts.contains(G2Text(15144)));
    }
}

TEST(NethraRadio, RepliesAsATable)
{
    struct Case
    {
        const char* name;
        const char* pending;
        const char* line;
        int verdict; // 2: none given
        // The expected number of channels afterwards; -1 leaves it unchecked.
        int channels;
        // The number of the text, converted with atoi and looked up through G2Text below.
        const char* error; // on the wait box; null none
    };
    const Case cases[] = {
        {"eight", "#sic,,get,radio.frequency", "@SIC,,GET,RADIO.FREQUENCY,OK,1|2|3|4|5|6|7|8", 0, 8, nullptr},
        // Nine: the first eight are the channels.
        {"nine", "#sic,,get,uhf.frequency", "@SIC,,GET,UHF.FREQUENCY,OK,1|2|3|4|5|6|7|8|9", 0, 8, nullptr},
        {"seven", "#sic,,get,radio.frequency", "@SIC,,GET,RADIO.FREQUENCY,OK,1|2|3|4|5|6|7", 1, 0, "15822"},
        {"an empty one among them", "#sic,,get,uhf.frequency", "@SIC,,GET,UHF.FREQUENCY,OK,1|2||4|5|6|7|8", 1, 0,
         "15822"},
        {"power low", "#sic,,get,uhf.power", "@SIC,,GET,UHF.POWER,OK,LOW", 0, -1, nullptr},
        {"power beyond the three", "#sic,,get,uhf.power", "@SIC,,GET,UHF.POWER,OK,MAX", 1, -1, nullptr},
        // No value: the line settles nothing.
        {"power without a value", "#sic,,get,uhf.power", "@SIC,,GET,UHF.POWER,OK,", 2, -1, nullptr},
        {"uhf protocol other", "#sic,,get,uhf.protocol", "@SIC,,GET,UHF.PROTOCOL,OK,SATEL", 1, -1, nullptr},
        {"radio protocol other", "#sic,,get,radio.protocol", "@SIC,,GET,RADIO.PROTOCOL,OK,FM", 1, -1, nullptr},
        {"channel without a value", "#sic,,get,radio.cur_channel", "@SIC,,GET,RADIO.CUR_CHANNEL,OK,", 1, -1, nullptr},
        {"unknown radio", "#sic,,get,uhf.info.model", "@SIC,,GET,UHF.INFO.MODEL,OK,HXI", 1, -1, nullptr},
    };
    CGPSConfig config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        nethratest::Nethra d(&config);
        // A known radio and one old channel are put in first. A refused frequency list then shows
        // as 0 channels, because the old entry has to go as well.
        d.m_RadioModel = 2;
        d.m_RadioConfig.AddChannel(1, QStringLiteral("1"), 1.0, 1);
        d.pend(c.pending);
        int verdict = 2;
        // feed() returns 1 here even for the power line without a value; only the verdict, still
        // 2, shows that it decided nothing.
        EXPECT_EQ(d.feed(c.line, &verdict), 1);
        EXPECT_EQ(verdict, c.verdict);
        if (c.channels >= 0) {
            EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), c.channels);
        }
        EXPECT_EQ(box.errors, c.error ? QStringList{G2Text(std::atoi(c.error))} : QStringList{});
    }
    // The power list is offered whatever the answer; "LOW" selects 0.
    nethratest::Nethra d(&config);
    d.pend("#sic,,get,uhf.power");
    // An old entry that is selected. Three entries with index 0 selected afterwards show that the
    // list was built anew and not added to.
    d.m_RadioConfig.AddPower(2, QStringLiteral("High"), 1);
    d.feed("@SIC,,GET,UHF.POWER,OK,LOW");
    ASSERT_EQ(d.m_RadioConfig.GetPowerCount(), 3);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedPower(), 0);
    EXPECT_EQ(d.m_RadioConfig.GetPower(0)->m_Name, QStringLiteral("Low"));
    // An unknown radio is no radio, but its name is shown.
    d.m_RadioModel = 2;
    // The model is set to 2 just before, so the 0 below must come from this reply.
    d.pend("#sic,,get,radio.info.model");
    d.feed("@SIC,,GET,RADIO.INFO.MODEL,OK,TR9");
    EXPECT_EQ(d.m_RadioModel.load(), 0);
    EXPECT_EQ(d.m_RadioConfig.GetInfoValue1(), QStringLiteral("TR9"));
}
