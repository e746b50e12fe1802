// Pass-through to the devices inside a Pirella receiver, against a scripted
// receiver on a pseudo-terminal: the lines that join and part the ports,
// the kept port modes put back (or the defaults when none were reported),
// the device answers read in line-feed framing, and the port framing back
// to "$@" blocks whichever way the exchange ended.

#include <gtest/gtest.h>

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"
#include "G2PirellaTestDriver.h"

namespace {

// Bench ties this number to its pseudo-terminal and open() opens the same number. The tests share
// it, so one Bench has to be gone before the next is built, as the loops below arrange.
constexpr int kPort = 83;
using pirellatest::Driver;
using Lines = QList<QByteArray>;

// The reply lambda captures this, so a Bench must stay where it was built. It reads the port modes
// and deviceAnswers when a line arrives, which is why the tests set them before open() starts the
// receiver. A Driver is handed a pointer to config and is therefore declared after the Bench.
struct Bench
{
    CGPSConfig config;
    ScriptedReceiver rx;
    // Port modes the receiver reports; empty: it reports none.
    QByteArray com1Modes, com2Modes, com3Modes;
    bool deviceAnswers = true;

    Bench()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.answerOthers([this](const QByteArray& line) -> QByteArray {
            // Lines for the device get neither echo nor prompt, unlike receiver commands: the
            // answer line alone must release the wait.
            if (line.startsWith('#'))
                return deviceAnswers && line == "#BAFG" ? QByteArray("@BA,4400,2200,8123,0,1") : QByteArray();
            QByteArray reply = "$R: " + line + "\r\n";
            if (line.startsWith("getDataInOut, ")) {
                // 14 is the length of "getDataInOut, ", so "getDataInOut, COM1" leaves "COM1".
                const QByteArray port = line.mid(14);
                const QByteArray& modes = port == "COM1" ? com1Modes : port == "COM2" ? com2Modes : com3Modes;
                reply = "$R; " + line + "\r\n";
                // With no modes to report the command is still echoed and prompted, so it succeeds
                // and the driver simply learns nothing to put back.
                if (!modes.isEmpty())
                    reply += "  DataInOut, " + port + ", " + modes + "\r\n";
            }
            return reply + "COM3>";
        });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(Driver& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        // The block framing set here is what expectPortBack() later looks for.
        d.Port().SetFrameMode(Framing::DollarAt, 0);
        return true;
    }
};

void expectPortBack(Driver& d)
{
    // The terminator is checked besides the mode, because a line feed left over from text framing
    // would cut blocks apart even with the mode put back.
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::DollarAt);
    char t[5] = {};
    d.Port().GetTerminators(t);
    EXPECT_NE(t[0], '\n');
}

TEST(PirellaPassThrough, ControllerPortModesKeptOrDefaulted)
{
    struct Row
    {
        const char* what;
        QByteArray com1, com3;
        Lines closing;
    };
    // COM3 is put back before COM1. In the last row COM1 reports "CMD" with no output mode after
    // it; half a pair is not used, and both modes fall back to the defaults.
    const Row rows[] = {
        {"modes reported", "CMD, QBF", "CMD+RTCMv3, QBF+NMEA",
         {"SSSSSSSSSS", "setDataInOut, COM3, CMD+RTCMv3, QBF+NMEA", "setDataInOut, COM1, CMD, QBF"}},
        {"none reported", "", "",
         {"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM1, CMD, QBF+NMEA"}},
        {"only an input mode", "CMD", "",
         {"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM1, CMD, QBF+NMEA"}},
    };
    for (const Row& r : rows) {
        Bench b;
        b.com1Modes = r.com1;
        b.com3Modes = r.com3;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << r.what;
        // Starts at a mode the check does not expect, so a callback that never ran fails the test.
        Framing during = Framing::Raw;
        const int ok = d.WithControllerPort([&] {
            during = d.Port().GetFrameMode();
            return d.SendDeviceCommand("#BAFG\n") == kAccepted ? 1 : 0;
        });
        EXPECT_EQ(ok, 1) << r.what;
        EXPECT_EQ(during, Framing::TextLines) << r.what;
        // From the scripted "4400,2200,8123,0,1": 8123 gives 8.1 V, 2200 of 4400 gives 50%, and
        // state 1 gives "In Use".
        EXPECT_EQ(d.m_Hardware.m_Battery[0], QLatin1String("8.1 V (50%) In Use")) << r.what;
        expectPortBack(d);
        // Both ports' modes are asked for before DC1 and DC2 overwrite them; afterwards there
        // would be nothing left to restore. The two pairs cross, so what enters one port leaves by
        // the other.
        const Lines opening = {"getDataInOut, COM1", "getDataInOut, COM3", "setDataInOut, COM1, DC1, DC2",
                               "setDataInOut, COM3, DC2, DC1", "#BAFG"};
        EXPECT_EQ(b.rx.received(), opening + r.closing) << r.what;
    }
}

TEST(PirellaPassThrough, DeviceSilentFramingStillRestored)
{
    Bench b;
    b.deviceAnswers = false;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Preset to the opposite of the expected outcome, so kNoReply can only come from the call
    // inside the callback.
    ReplyVerdict got = kAccepted;
    const int ok = d.WithControllerPort([&] {
        got = d.SendDeviceCommand("#BAFG\n");
        return got == kAccepted ? 1 : 0;
    });
    EXPECT_EQ(got, kNoReply);
    EXPECT_EQ(ok, 0);
    expectPortBack(d);
    const Lines got_ = b.rx.received();
    ASSERT_GE(got_.size(), 3);
    EXPECT_EQ(got_.mid(got_.size() - 3),
              (Lines{"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM1, CMD, QBF+NMEA"}));
}

TEST(PirellaPassThrough, ModemPortOpeningAndClosing)
{
    struct Row
    {
        std::uint32_t model;
        QByteArray com2;
        Lines lines;
    };
    // COM2 is given ordinary modes before it is joined to COM3, a step the controller port's
    // opening does not have.
    const Lines open = {"getDataInOut, COM2", "getDataInOut, COM3", "setDataInOut, COM2, CMD, QBF+NMEA",
                        "setDataInOut, COM2, DC1, DC2", "setDataInOut, COM3, DC2, DC1"};
    // With nothing reported, COM2 closes to "none, none" while COM3 still gets its usual defaults.
    // Model 0x10008 sends one more line ahead of the opening and gets its reported "MDM, MDM"
    // back.
    const Row rows[] = {
        {0x10001, "", open + Lines{"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM2, none, none"}},
        {0x10008, "MDM, MDM",
         Lines{"setDaisyChainMode, all, Raw"} + open +
             Lines{"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM2, MDM, MDM"}},
    };
    for (const Row& r : rows) {
        Bench b;
        b.com2Modes = r.com2;
        b.config.WorkingProfile.Model = r.model;
        Driver d(&b.config);
        d.m_ModelId = r.model;
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ChainModemPort(1), 1);
        // The modem is driven in block framing: its lines end with CR.
        EXPECT_EQ(d.Port().GetFrameMode(), Framing::DollarAt);
        EXPECT_EQ(d.ChainModemPort(0), 1);
        EXPECT_EQ(b.rx.received(), r.lines) << std::hex << r.model;
    }
}

TEST(PirellaPassThrough, SendLineIsReleasedAtThePrompt)
{
    Bench b;
    b.rx.script("setElevationMask, all, 10", {"$R: setElevationMask, all, 10\r\nCOM3>"});
    b.rx.script("setFoo", {"$R? setFoo: Invalid command!\r\nCOM3>"});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SendLine("setElevationMask, all, 10"), kAccepted);
    EXPECT_EQ(d.SendLine("setFoo"), kRefused);
    // The state still holds the refusal, 1, after SendLine has returned it.
    EXPECT_EQ(d.m_ReplyState.load(), 1);
}

} // namespace
