// The radio modem behind a Pirella receiver's COM2: read and written through
// the pass-through for the four radio models the driver knows, with a radio
// simulator on the far side of the receiver.

#include <gtest/gtest.h>

#include "gnss/core/G2Texts.h"
#include "PirellaBench.h"

namespace {

using namespace pirellabench;
using radiosim::bytes;

// Writing takes fewer frames than the 32-channel read, each of which waits
// out the dialect's read delay.
void pacificCrestAdl(RadioSim& radio)
{
    radio.setEscape("+++");
    radio.on("+++", {"OK\r\n"});
    // Answers a frame by echoing its second byte with the top bit set: 01 05 xx yields 01 85 00.
    // The size check keeps at(1) within the command, and whatever is no such frame gets an empty
    // answer.
    radio.otherwise = [](const QByteArray& c) -> QByteArray {
        if (!c.startsWith(char(1)) || c.size() < 3)
            return {};
        return bytes({1, static_cast<unsigned char>(c.at(1)) | 0x80, 0});
    };
}

void adlSettings(G2DataRadioConfig& rc)
{
    // A write sends what the configuration holds, and here no read has filled it first, so each
    // list gets one entry. Channel 4 is the one the test expects to find selected afterwards.
    rc.AddChannel(4, QStringLiteral("4"), 0, 1);
    rc.AddProtocol(7, QStringLiteral("Satel"), 1);
    rc.AddBandwidth(0, QStringLiteral("25 kHz"), 1);
    rc.AddLinkRate(6, QStringLiteral("16000"), 1);
}

// The text in what becomes the test's name, so it must be unique and free of spaces and
// punctuation, as GoogleTest demands. A null settings pointer leaves the driver's radio
// configuration as it was, which suits the read cases.
struct RadioCase
{
    const char* what;
    int radio;
    void (*script)(RadioSim&);
    int mode; // 3 read, 4 write
    void (*settings)(G2DataRadioConfig&);
    int instrument;
    // The Pacific Crest cases expect gpio(true, true, true), the other radios gpio(true, false,
    // false).
    Lines gpioLines;
    QByteArray firstToRadio;
    int selectedChannel;
    bool powersListed;
};

class PirellaRadio : public ::testing::TestWithParam<RadioCase>
{
};

// One model per test: the dialects' own waits make some of them slow, and
// apart they run side by side.
TEST_P(PirellaRadio, SettingsThroughTheModemPort)
{
    const RadioCase& c = GetParam();
    Bench b;
    RadioSim radio;
    // The dialect is installed before the radio is attached and the link started, so the first
    // escape already meets a radio that answers.
    c.script(radio);
    b.receiver.radioOnCom2(&radio);
    b.instrument(c.instrument);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Port = 2;
    p.Radio.Model = c.radio;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Goes into the driver's own radio configuration, so it has to come after the Driver is built
    // and before StartDataLink uses it.
    if (c.settings)
        c.settings(d.m_RadioConfig);
    EXPECT_EQ(d.StartDataLink(c.mode, 0, 0, 0, 0, 0), 1);
    // The list is compared whole, so order counts: stop, silence Stream8, set COM2's speed, switch
    // power off and set the GPIO lines, then open and close the pass-through. The RTK modes follow
    // once the port is back, and the start lines come last.
    const Lines expected = kStop +
                           Lines{"setNMEAOutput, Stream8, none, none, off",
                                 "setCOMSettings, COM2, baud115200, bits8, No, bit1, none"} +
                           kPowerOff + c.gpioLines + kModemOpen + kModemClose + kRtkModes + kStart;
    EXPECT_EQ(b.receiver.sent(), expected);
    const Lines toRadio = radio.taken();
    // first() must not be called on an empty list, so the test stops here if nothing reached the
    // radio.
    ASSERT_FALSE(toRadio.isEmpty());
    EXPECT_EQ(toRadio.first(), c.firstToRadio);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), c.selectedChannel);
    // A rover cannot set the linked SATEL's power: its list is emptied.
    EXPECT_EQ(d.m_RadioConfig.GetPowerCount() > 0, c.powersListed);
    EXPECT_TRUE(b.waitTexts.contains(G2Text(c.mode == 3 ? 15143 : 15144)));
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::DollarAt);
    // 1 goes with a link that came up; the silent radio below leaves 0.
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

// The two SATEL link cases differ in the instrument alone, 16 against 4, and that decides whether
// the power list survives. Instrument 4 by itself does not empty it: DigitalUhf uses it too and
// keeps its powers.
INSTANTIATE_TEST_SUITE_P(
    Models, PirellaRadio,
    ::testing::Values(
        RadioCase{"PacificCrest", 2, radiosim::pacificCrestRead, 3, nullptr, 16, gpio(true, true, true), "+++", 9, false},
        RadioCase{"PacificCrestAdlWritten", 0x2000000, pacificCrestAdl, 4, adlSettings, 16, gpio(true, true, true),
                  "+++", 4, false},
        RadioCase{"DigitalUhf", 2048, radiosim::digitalUhfRead, 3, nullptr, 4, gpio(true, false, false), "+++", 2, true},
        RadioCase{"SatelLinkReference", 0x4000000, radiosim::satelLinkRead, 3, nullptr, 16, gpio(true, false, false), "+", 1, true},
        RadioCase{"SatelLinkRover", 0x4000000, radiosim::satelLinkRead, 3, nullptr, 4, gpio(true, false, false), "+", 1, false}),
    [](const ::testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.what); });

TEST(PirellaRadioLink, SilentRadioFailsTheLinkAndClosesThePassThrough)
{
    Bench b;
    RadioSim radio; // answers nothing
    b.receiver.radioOnCom2(&radio);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Port = 2;
    p.Radio.Model = 2048;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    const Lines sent = b.receiver.sent();
    // The failure does not skip the closing: COM2 is parted again although the radio never
    // answered.
    EXPECT_TRUE(sent.contains("setDataInOut, COM2, none, none"));
    // kStart is four lines long, so the receiver is started again at the very end even when the
    // link fails.
    EXPECT_EQ(sent.mid(sent.size() - 4), kStart);
    EXPECT_TRUE(b.waitTexts.contains(G2Text(15144)));
}

TEST(PirellaRadioLink, OtherRadiosAreLeftAlone)
{
    Bench b;
    RadioSim radio;
    b.receiver.radioOnCom2(&radio);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Port = 2;
    // A model without a dialect here: the link still succeeds with 1, but no pass-through is
    // opened, the GPIO line is not sent and the radio hears nothing.
    p.Radio.Model = 8;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    const Lines sent = b.receiver.sent();
    EXPECT_FALSE(sent.contains("setDataInOut, COM2, DC1, DC2"));
    EXPECT_FALSE(sent.contains(gpio(true, true, true).first()));
    EXPECT_TRUE(radio.taken().isEmpty());
}

} // namespace
