// The KQ GEO driver against a scripted receiver on a pseudo-terminal: the
// session commands, the correction-link set-ups and the NTRIP operations
// through the receiver's modem, with the frames the receiver got.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStandardPaths>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"
#include "platform/io/SerialPort.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/ScriptedReceiver.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

// Port number the driver opens; SetUp points it at the pseudo-terminal of the scripted receiver
// and TearDown takes the mapping away again.
constexpr int kPort = 51;

// A received frame cut down to what the tests compare: prefix, length word and checksum are left
// out.
struct Frame
{
    int command;
    QByteArray payload;
};

// Takes "$$KQ1" frames off the line and answers by command number. A
// reply list per number: the first one is used up, the last one repeats;
// an empty reply answers nothing.
class FrameReceiver
{
public:
    FrameReceiver()
    {
        // The callback holds this, so the object has to stay at its address for as long as rx can
        // call it.
        rx.answerFrames([this](QByteArray& pending) { return take(pending); });
    }
    // Replaces the whole reply list of a command and may be called in mid-test, as take() uses the
    // same script under the same lock. A command with no list is still recorded, just not
    // answered.
    void answer(int command, const QList<QByteArray>& replies)
    {
        std::lock_guard<std::mutex> g(lock);
        script[command] = replies;
    }
    // Returns a copy made under the lock, so a test can index it while further frames come in.
    QList<Frame> frames() const
    {
        std::lock_guard<std::mutex> g(lock);
        return got;
    }
    QList<int> numbers() const
    {
        QList<int> out;
        for (const Frame& f : frames())
            out << f.command;
        return out;
    }
    // Counts from the start of the test, not from the call, so a frame that has already arrived
    // satisfies it at once. Gives up with false after 10 seconds.
    bool waitFor(int command, int count = 1)
    {
        std::unique_lock<std::mutex> g(lock);
        return seen.wait_for(g, std::chrono::seconds(10), [&] {
            int n = 0;
            for (const Frame& f : got)
                n += f.command == command ? 1 : 0;
            return n >= count;
        });
    }

    // Waits until the correction frames carried at least n bytes.
    bool waitCorrections(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> g(lock);
        return seen.wait_for(g, std::chrono::milliseconds(ms), [&] { return correctionBytes(got) >= n; });
    }
    // Joins the payloads of the 109 frames in order of arrival, which gives back the byte stream
    // the driver cut into frames.
    QByteArray corrections() const
    {
        QByteArray out;
        for (const Frame& f : frames())
            if (f.command == 109)
                out += f.payload;
        return out;
    }

    ScriptedReceiver rx;

private:
    // Takes the list as an argument and does not lock: waitCorrections() calls it with the mutex
    // held, and frames() or corrections() would lock that mutex a second time.
    static qsizetype correctionBytes(const QList<Frame>& frames)
    {
        qsizetype n = 0;
        for (const Frame& f : frames)
            n += f.command == 109 ? f.payload.size() : 0;
        return n;
    }

    // Every byte is taken at once: the receiver's line reader would cut a
    // frame still incomplete at its line-feed bytes.
    QByteArray take(QByteArray& pending)
    {
        buffer += pending;
        pending.clear();
        QByteArray replies;
        for (;;) {
            const qsizetype at = buffer.indexOf("$$KQ1");
            if (at < 0) {
                // The prefix is five bytes long, so up to four of them may be waiting for the
                // rest. With "$$KQ" at the end of one read and "1" at the start of the next, the
                // frame is still found.
                buffer = buffer.right(4);
                return replies;
            }
            buffer.remove(0, at);
            // Ten bytes is the shortest frame: eight up to the end of the length word and two of
            // checksum. A shorter rest stays in the buffer for the next call.
            if (buffer.size() < 10)
                return replies;
            // Length word, low byte first. The casts keep bytes above 0x7F from turning negative:
            // 1000 arrives as E8 03, and a signed E8 would set the upper bits of the result.
            const int n = static_cast<unsigned char>(buffer[6]) | (static_cast<unsigned char>(buffer[7]) << 8);
            if (buffer.size() < n + 10)
                return replies;
            const Frame f{static_cast<unsigned char>(buffer[5]), buffer.mid(8, n)};
            // Removes just this frame, so a second one from the same read is handled by the next
            // turn of the loop.
            buffer.remove(0, n + 10);
            QByteArray reply;
            {
                std::lock_guard<std::mutex> g(lock);
                // Recorded before its reply is returned, so once the driver has seen an answer,
                // the frame behind it is already in frames() and a test need not wait for it.
                got.append(f);
                auto it = script.find(f.command);
                // With {gsm(2), gsm(5), gsm(6)} the polls get 2, 5, 6 and then 6 again, because
                // the last entry is read but not taken out.
                if (it != script.end() && !it->isEmpty())
                    reply = it->size() > 1 ? it->takeFirst() : it->first();
            }
            // Called after the lock is released, so a woken waiter can take the mutex straight
            // away.
            seen.notify_all();
            replies += reply;
        }
    }

    QByteArray buffer;
    mutable std::mutex lock;
    std::condition_variable seen;
    QMap<int, QList<QByteArray>> script;
    QList<Frame> got;
};

// The driver under test, with its waiting replaced by a counter. Shutdown() is called in this
// destructor because the object is still a Kq there; in the base destructor a virtual call would
// no longer reach the Pause() below.
class Kq : public G2KQGEO
{
public:
    using G2KQGEO::G2KQGEO;
    ~Kq() override { Shutdown(); }
    int pauses = 0;

protected:
    // Returns at once, so a test of sixty polls does not take the time of sixty waits, and the
    // count shows how often the driver wanted to wait.
    void Pause(int) override { ++pauses; }
};

QByteArray frame(int command, const QByteArray& payload)
{
    return kqgeo::BuildFrame(command, payload);
}
// An acceptance is a single zero byte. RefusedSetUpsAreReported sends two zero bytes instead, and
// the driver counts that as a refusal.
QByteArray ack(int command)
{
    return frame(command, QByteArray(1, '\0'));
}
// Modem state reply: four bytes with the state in the first. In these tests 6 ends the polling as
// connected, 2 and 5 let it go on, and 3 is shown as a missing SIM card.
QByteArray gsm(int state)
{
    QByteArray p(4, '\0');
    p[0] = char(state);
    return frame(202, p);
}

// Copies the bytes instead of casting the pointer, since a payload offset need not be aligned for
// a float.
float floatAt(const QByteArray& b, int at)
{
    float v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Connects the driver, the scripted receiver and the text callbacks. A test makes its Kq as a
// local, so the driver is shut down before TearDown() removes the port mapping and the callbacks
// it may still use.
class KQGEOLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // driverServices() is shared state outside the fixture, so it is kept whole here and put
        // back in TearDown().
        saved = driverServices();
        // Both callbacks hold this fixture and must not outlive it. The lock lets them be called
        // from a thread other than the test's.
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(textLock);
            texts << t;
        };
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(textLock);
            errors << t;
        };
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(r.rx.deviceName()));
        // Defaults for the tests. Those that need another model or link type change the profile
        // before they make their driver.
        structProfileG2& p = config.WorkingProfile;
        p.Model = G2KQGEO::kModelM8Mini;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        r.rx.start();
    }
    void TearDown() override
    {
        IoSerialPort::SetDevicePath(kPort, QString());
        // Drops the callbacks that point into this fixture; a later test would otherwise call into
        // a destroyed object.
        driverServices() = saved;
    }
    bool open(Kq& d)
    {
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        // Payloads are binary and may hold any byte value, line ends included, so the port must
        // not cut the stream into text lines.
        d.Port().SetFrameMode(Framing::Raw, 0);
        return true;
    }
    QStringList waitTexts()
    {
        std::lock_guard<std::mutex> g(textLock);
        return texts;
    }

    G2DriverServices saved;
    FrameReceiver r;
    CGPSConfig config;
    std::mutex textLock;
    QStringList texts, errors;
};

} // namespace

TEST_F(KQGEOLink, OpenSessionRetriesTheVersionQuery)
{
    QByteArray id(48, '\0');
    // The serial number is read from offset 28 and ends at the first zero byte. Replacing six
    // bytes by six keeps the reply at 48 bytes.
    id.replace(28, 6, "SN0042");
    // The empty first entry leaves the first query unanswered, so the driver has to ask again; the
    // two 203 frames below prove that it did.
    r.answer(203, {QByteArray(), frame(203, id)});
    Kq d(&config);
    ASSERT_TRUE(open(d));
    EXPECT_EQ(d.OpenSession(), 1);
    EXPECT_EQ(r.numbers(), (QList<int>{203, 203}));
    EXPECT_EQ(d.m_Hardware.m_Info[0], "SN0042");
}

TEST_F(KQGEOLink, ConfigureReceiverOnTheSensorModel)
{
    QByteArray state(196, '\0');
    state[0] = 1;
    // Byte 66 of the state reply is the radio channel, which the driver reports below as selected
    // channel 4.
    state[66] = 4;
    r.answer(210, {frame(210, state)});
    r.answer(131, {ack(131)});
    r.answer(134, {ack(134)});
    config.WorkingProfile.Antenna.Height = 1.8;
    // The expected height is taken from the configuration, not from the 1.8 typed above, so the
    // test holds whatever the configuration makes of the entered height.
    const double antenna = config.GetAntennaHeight(1);
    Kq d(&config);
    ASSERT_TRUE(open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    const QList<Frame> got = r.frames();
    // State query first, then the antenna, then command 134. Being an ASSERT, it also guards the
    // indexing of got below.
    ASSERT_EQ(r.numbers(), (QList<int>{210, 131, 134}));
    EXPECT_TRUE(got[0].payload.isEmpty());
    ASSERT_EQ(got[1].payload.size(), 23);
    EXPECT_FLOAT_EQ(floatAt(got[1].payload, 0), float(antenna));
    EXPECT_EQ(got[1].payload.mid(4), QByteArray(19, '\0'));
    EXPECT_EQ(got[2].payload, QByteArray(1, '\x02'));
    EXPECT_EQ(d.m_LinkState.load(), 1);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 4);
}

TEST_F(KQGEOLink, ReceiverInfoAsksTheBatteryOfEachModel)
{
    struct Case
    {
        std::uint32_t model;
        int battery;
        QByteArray reply;
        const char* text;
    };
    // The M8 reports a voltage, low byte first from offset 1: CE 1C is 0x1CCE, or 7374 mV, which
    // the driver turns into 51%. The M8Mini sends the percentage itself, so its byte 77 is shown
    // as 77%.
    QByteArray volts(10, '\0');
    volts[1] = char(0xCE); // 7374 mV
    volts[2] = char(0x1C);
    const Case cases[] = {
        {G2KQGEO::kModelM8, 201, frame(201, volts), "51%"},
        {G2KQGEO::kModelM8Mini, 221, frame(221, QByteArray(1, char(77))), "77%"},
    };
    r.answer(203, {frame(203, QByteArray(48, 'x'))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battery);
        config.WorkingProfile.Model = c.model;
        r.answer(c.battery, {c.reply});
        // The receiver keeps its frames across the cases, so each case compares just what came
        // after this mark.
        const qsizetype before = r.frames().size();
        Kq d(&config);
        ASSERT_TRUE(open(d));
        EXPECT_EQ(d.RequestReceiverInfo(), 1);
        EXPECT_EQ(r.numbers().mid(before), (QList<int>{c.battery, 203}));
        EXPECT_EQ(d.m_Hardware.m_Battery[0], c.text);
    }
}

TEST_F(KQGEOLink, PlainSetUpOnlyFromUnknownOrBaseState)
{
    struct Case
    {
        int state;
        bool sent;
    };
    // From 99, 0 and 5 the call sends command 101 and ends in state 1. From 1 and 6 it reports
    // success without sending and leaves the state as it was, so a running rover link is not
    // reset.
    const Case cases[] = {{99, true}, {0, true}, {5, true}, {1, false}, {6, false}};
    r.answer(101, {ack(101)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const qsizetype before = r.frames().size();
        Kq d(&config);
        ASSERT_TRUE(open(d));
        d.m_LinkState = c.state;
        EXPECT_EQ(d.SetRoverCorrectionInput(-1), 1);
        EXPECT_EQ(r.frames().size() - before, c.sent ? 1 : 0);
        EXPECT_EQ(d.m_LinkState.load(), c.sent ? 1 : c.state);
    }
}

TEST_F(KQGEOLink, RoverAndBaseSetUpsByLinkType)
{
    struct Case
    {
        const char* name;
        int linkType;
        std::uint32_t model;
        int format;
        bool base;
        QList<int> numbers;
        int linkByte; // offset of the link code in the first payload
        int linkCode;
        QByteArray formatText;
    };
    // The link code moves with the command: offset 6 in 104, 7 in 106 and 31 in 105. Internet is
    // coded 0 for the rover but 1 for the base, while link type 2 is coded 2 for both.
    const Case cases[] = {
        {"rover, internet, CMR+", 1024, G2KQGEO::kModelM8Mini, 8, false, {104}, 6, 0, "CMR"},
        {"rover, internet, RTCM 3, M8", 1024, G2KQGEO::kModelM8, 2, false, {104, 110}, 6, 0, "RTCM 3"},
        {"rover, internet, unknown format", 1024, G2KQGEO::kModelM8Mini, 16, false, {104}, 6, 0, ""},
        {"rover, radio", 4, G2KQGEO::kModelM8Mini, 2, false, {106}, 7, 1, {}},
        {"rover, link type 2", 2, G2KQGEO::kModelM8Mini, 2, false, {106}, 7, 2, {}},
        {"base, link type 2", 2, G2KQGEO::kModelM8Mini, 2, true, {105}, 31, 2, {}},
        {"base, internet", 1024, G2KQGEO::kModelM8Mini, 2, true, {105}, 31, 1, {}},
    };
    for (int n : {104, 105, 106, 110})
        r.answer(n, {ack(n)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.WorkingProfile.Model = c.model;
        config.WorkingProfile.Correction.Mode = c.linkType;
        const qsizetype before = r.frames().size();
        Kq d(&config);
        ASSERT_TRUE(open(d));
        EXPECT_EQ(c.base ? d.StartBaseOutput(1, 2, 3, 4) : d.SetRoverCorrectionInput(c.format), 1);
        const QList<Frame> got = r.frames().mid(before);
        ASSERT_EQ(r.numbers().mid(before), c.numbers);
        EXPECT_EQ(int(static_cast<unsigned char>(got[0].payload[c.linkByte])), c.linkCode);
        // Only 104 carries the format as text, in 21 bytes from offset 77 filled up with zeros. An
        // unknown format leaves them all zero and the set-up still succeeds.
        if (got[0].command == 104)
            EXPECT_EQ(got[0].payload.mid(77, 21), c.formatText.leftJustified(21, '\0'));
        // On the M8 an RTCM 3 rover set-up is followed by a second command, 110, with the single
        // byte 1.
        if (c.numbers.contains(110))
            EXPECT_EQ(got[1].payload, QByteArray(1, '\x01'));
        EXPECT_EQ(d.m_LinkState.load(), c.base ? 5 : 6);
    }
}

TEST_F(KQGEOLink, RefusedSetUpsAreReported)
{
    r.answer(106, {frame(106, QByteArray(2, '\0'))});
    r.answer(105, {frame(105, QByteArray(2, '\0'))});
    config.WorkingProfile.Correction.Mode = 4;
    Kq d(&config);
    ASSERT_TRUE(open(d));
    EXPECT_EQ(d.SetRoverCorrectionInput(2), 0);
    EXPECT_EQ(d.StartBaseOutput(1, 2, 3, 4), 0);
    // The data link does not count as up after a failed start.
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // Replaces the refusal, and the same driver then starts normally: a failed start leaves
    // nothing behind that blocks the next one.
    r.answer(106, {ack(106)});
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

TEST_F(KQGEOLink, ModemNtripRoverSendsEveryFieldOrRefusesALongText)
{
    structProfileG2& p = config.WorkingProfile;
    p.Correction.Mode = 8;
    p.Mobile.Mode = 8;
    std::strcpy(p.NTRIP.CasterMountpoint, "MOUNT1");
    std::strcpy(p.NTRIP.Password, "secret");
    r.answer(104, {ack(104)});
    r.answer(202, {gsm(2), gsm(5), gsm(6)});
    Kq d(&config);
    ASSERT_TRUE(open(d));
    // The rover start leaves the caster to the NTRIP connection.
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(r.frames().isEmpty());
    // The mountpoint argument does not reach the frame; offset 56 holds MOUNT1 from the profile.
    EXPECT_EQ(d.ConnectNtripViaReceiver("IGNORED", 2, 0), 1);
    ASSERT_EQ(r.numbers(), (QList<int>{104, 202, 202, 202}));
    EXPECT_EQ(r.frames()[0].payload.mid(56, 6), "MOUNT1");
    EXPECT_EQ(r.frames()[0].payload.mid(119, 6), "secret");
    EXPECT_TRUE(waitTexts().endsWith(QStringLiteral("Connected to internet")));

    // These 21 characters would just fill the field; the one added on the next line makes 22, so
    // the driver refuses before sending. The frame count stays at 4 and one error names the field.
    std::strcpy(p.NTRIP.Password, "a-password-of-22-char");
    std::strcat(p.NTRIP.Password, "s");
    EXPECT_EQ(d.ConnectNtripViaReceiver("", 2, 0), 0);
    EXPECT_EQ(r.frames().size(), 4);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("NTRIP.Password")));
}

TEST_F(KQGEOLink, ModemThatNeverConnectsFailsAfterSixtyPolls)
{
    structProfileG2& p = config.WorkingProfile;
    p.Correction.Mode = 8;
    p.Mobile.Mode = 8;
    r.answer(104, {ack(104)});
    // A list of one entry repeats without end, so the modem never leaves state 3 and the driver
    // has to stop by itself, after sixty polls with one pause each.
    r.answer(202, {gsm(3)});
    Kq d(&config);
    ASSERT_TRUE(open(d));
    EXPECT_EQ(d.ConnectNtripViaReceiver("", 2, 0), 0);
    EXPECT_EQ(r.numbers().count(202), 60);
    EXPECT_EQ(d.pauses, 60);
    EXPECT_EQ(waitTexts().last(), QStringLiteral("SIM card not present"));
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

TEST_F(KQGEOLink, SourcetableThroughTheModemArrivesDuringThePolls)
{
    structProfileG2& p = config.WorkingProfile;
    p.Correction.Mode = 8;
    std::strcpy(p.NTRIP.IPAddress, "10.1.2.3");
    p.NTRIP.Port = 2101;
    // No reply to the request itself; the table comes with the third poll.
    r.answer(202, {gsm(2), gsm(5), frame(211, "STR;MP1;RTCM 3;STR;MP2;CMR;") + gsm(6)});
    Kq d(&config);
    ASSERT_TRUE(open(d));
    // Set as if an earlier request had already brought a table. The driver must still poll for the
    // new one, as the three 202 frames show.
    d.m_SourcetableReceived = 1;
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(r.numbers(), (QList<int>{211, 202, 202, 202}));
    EXPECT_EQ(r.frames()[0].payload.mid(31, 8), "10.1.2.3");
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 2);
    EXPECT_EQ(d.m_LinkState.load(), 6);
}

TEST_F(KQGEOLink, CorrectionFramesPassWhileACommandWaitsAndReleaseNothing)
{
    r.answer(109, {ack(109)});
    Kq d(&config);
    ASSERT_TRUE(open(d));
    std::thread corrections([&] {
        // The arrival of 131 proves that the main thread has sent its command and is waiting. The
        // corrections then go out in the middle of that wait.
        if (r.waitFor(131))
            d.SendCorrectionData(QByteArray(1000, 'c').constData(), 1000);
    });
    const kqgeo::Payload antenna = kqgeo::AntennaPayload(1.0f);
    // 131 has no scripted reply. The acknowledgement of 109 comes in during the wait and must not
    // be taken for the missing one, so the result stays kNoReply.
    EXPECT_EQ(d.SendFrame(131, antenna.bytes.constData(), 23, 1, 1, 0), kNoReply);
    corrections.join();
    // Sending does not show that the receiver has read the frame yet, so the test waits before it
    // looks.
    ASSERT_TRUE(r.waitFor(109));
    const QList<Frame> got = r.frames();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].payload, QByteArray(1000, 'c'));
}

TEST_F(KQGEOLink, SendFrameArgumentChecks)
{
    Kq d(&config);
    ASSERT_TRUE(open(d));
    // One byte over the limit: 1025 is refused, while 1024 is sent further down. A zero length and
    // a null pointer with a length are refused too.
    const QByteArray big(1025, 'x');
    EXPECT_EQ(d.SendFrame(104, big.constData(), 1025, 0, 1, 0), kRefused);
    EXPECT_EQ(d.SendFrame(104, big.constData(), 0, 0, 1, 0), kRefused);
    EXPECT_EQ(d.SendFrame(104, nullptr, 3, 0, 1, 0), kRefused);
    EXPECT_EQ(d.SendFrame(104, big.constData(), 1024, 0, 1, 0), kNoReply);
    ASSERT_TRUE(r.waitFor(104));
    // One frame in total, so the three refused calls put nothing on the line.
    EXPECT_EQ(r.frames().size(), 1);
    EXPECT_EQ(r.frames()[0].payload.size(), 1024);
}

namespace {
// Starts str2str, so it stays out of the thread-sanitizer run.
class KQGEOPeer : public KQGEOLink
{
};
} // namespace

// Link type 1024: str2str serves the recorded corrections, the controller's
// internet link takes them, and the receiver gets them in correction frames.
TEST_F(KQGEOPeer, InternetCorrectionsReachTheReceiverInFrames)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    r.answer(104, {ack(104)});
    r.answer(109, {ack(109)});
    // Gives the caster helper a view of what the receiver has got so far. It is declared before
    // the caster and so outlives it.
    struct Sink
    {
        FrameReceiver& r;
        bool WaitFor(qsizetype n, int ms) { return r.waitCorrections(n, ms); }
        QByteArray Data() const { return r.corrections(); }
    } sink{r};
    str2str::FedCaster<Sink> caster(file, sink);
    ASSERT_TRUE(caster.Running());
    str2str::UseCaster(config.WorkingProfile, caster.Port());
    Kq d(&config);
    ASSERT_TRUE(open(d));
    G2Internet& link = d.Internet();
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&d] { return d.StartDataLink(1, 0, 0, 0, 0, 0); }), 1);
    EXPECT_EQ(link.ForwardMode.load(), 4);
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 0), 1);
    // The caster sends probe bytes 'P' ahead of the file. One byte more than the file means that
    // at least one probe and as many bytes as the file holds have arrived.
    ASSERT_TRUE(r.waitCorrections(file.size() + 1, 30000)) << r.corrections().size();
    const QByteArray got = r.corrections();
    // What exceeds the file size must be probes at the front. A byte lost or doubled on the way
    // would shift the file and fail one of the two comparisons.
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    for (const Frame& fr : r.frames())
        if (fr.command == 109)
            EXPECT_LE(fr.payload.size(), 1000);
    d.StopDataLink();
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    // Guards the comparison below: two empty maps would be equal and prove nothing.
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), theirs);
}
