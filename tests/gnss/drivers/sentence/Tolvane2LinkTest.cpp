// The newer Tolvane driver's correction link set-up against a scripted
// receiver: the common preparation and each link's sentences, the modem's
// waits for the receiver's messages (the one-second steps stand in for the
// clock), the radio dialog's read and write, the Bluetooth network path,
// values that must never reach a sentence, and the take-down.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <cstring>
#include <functional>
#include <thread>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "Tolvane2Bench.h"

namespace {

using namespace tolvanetest;

// The driver with its sleeps counted instead of slept; onSecond runs at
// every one-second step of a wait, with the number of such steps so far.
class LinkDriver : public Tolvane
{
public:
    using Tolvane::Tolvane;
    // Called from Pause, so on the thread that is inside StartDataLink. The driver's wait stands
    // still until the hook returns, which lets a test send a receiver message and wait for the
    // reader to take it before the next step is counted. May stay empty.
    std::function<void(int)> onSecond;
    // Counts over the whole life of the driver and is not reset by a new StartDataLink, so two
    // waits in one set-up add up: 5 steps for the modem and 5 for the internet give 10.
    int seconds = 0;
    // Lets a test begin the closing of the driver in the middle of a wait, from inside onSecond.
    void Close() { BeginClosing(); }

protected:
    void Pause(int ms) override
    {
        // The base class only records the length, so no time passes here.
        Tolvane::Pause(ms);
        // A wait loop is recognised by its step of exactly 1000 ms. Longer single pauses, such as
        // 3000 for the radio or 20000 after dialling, end up in pauses but are not counted as
        // seconds.
        if (ms == 1000) {
            ++seconds;
            if (onSecond)
                onSecond(seconds);
        }
    }
};

// Waits (bounded) until the reader has taken what the receiver said.
bool until(const std::function<bool()>& done)
{
    // Real time is needed here, unlike in the driver's waits: the receiver's sentence travels
    // through the pseudo-terminal and is taken by the reader while the caller stands still. After
    // 5 s the answer is false, and the caller's ASSERT fails. Inside a lambda that ASSERT leaves
    // only the lambda, so the driver's wait goes on afterwards.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 5000)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The sentences of the preparation every link but "none" starts with.
Lines preparation(const QByteArray& port)
{
    // Eleven sentences, a number the cable test relies on when it compares sent.mid(0, 11). Only
    // the last one depends on the argument: port "2" ends the list with "$PTVQS,NET,100,2,0,0".
    // The first two also go out when there is no link at all.
    return {"$PTVQS,STP,0,0",    "$PTVQQ,MSG,0,201,0", "$PTVQQ,RTM,0,0,896", "$PTVQS,CTL,128,0",
            "$PTVQS,RTK,2,0,100", "$PTVQS,RTK,2,0,101", "$PTVQS,RTK,2,0,102", "$PTVQS,RTK,2,0,1",
            "$PTVQS,RTK,2,0,2",  "$PTVQS,RTK,2,0,3",  "$PTVQS,NET,100," + port + ",0,0"};
}

// The slice of sent that starts with first's first line, as long as first.
Lines slice(const Lines& sent, const Lines& first)
{
    // The start must match a whole line, and the first match counts. A missing start gives an
    // empty list, and a list that ends early gives a short one, so both show up as a difference in
    // the comparison. The argument first must hold at least one line, because its first element is
    // read unchecked.
    const qsizetype at = sent.indexOf(first.first());
    return at < 0 ? Lines{} : sent.mid(at, first.size());
}

// Adds the driver's progress texts and notices to what Bench collects. Tests declare it before the
// driver, so the driver is destroyed first, while the hooks, the configuration and the scripted
// receiver it uses still exist.
struct LinkBench : Bench
{
    QStringList texts, notices;
    LinkBench()
    {
        driverServices().setWaitText = [this](const QString& t) { texts.append(t); };
        driverServices().setWaitNotice = [this](const QString& t) { notices.append(t); };
    }
    // The hooks sit in the shared driver services and capture this object. Left in place, they
    // would write into destroyed lists when a later test runs a driver.
    ~LinkBench()
    {
        driverServices().setWaitText = nullptr;
        driverServices().setWaitNotice = nullptr;
    }
};

// Lists one modem and selects it. The name goes out unchanged in the DPM, CTL and NET,101
// sentences the tests expect, so it has to stay the same as in their lists. Without this call the
// device list stays empty, which is how the failing "no modem listed" case is made.
void addModem(G2Tolvane2& d, bool sim = true)
{
    G2DataMobileDeviceConfig m;
    m.m_Name = QStringLiteral("Int Modem");
    m.m_Int1 = 2;
    m.m_Ints[2] = sim ? 1 : 0;
    m.m_Selected = 1;
    d.m_MobileConfig.AddDevice(m);
}

// The radio counterpart of addModem: the name appears word for word in the expected DPM and DCT
// sentences and in the scripted DCT replies.
void addRadio(G2Tolvane2& d)
{
    G2DataRadioDeviceConfig r;
    r.m_Name = QStringLiteral("Pac Crest ADL");
    r.m_Int1 = 1;
    r.m_Selected = 1;
    d.m_RadioConfig.AddDevice(r);
}

// Fills every value the modem links can send, whichever mode is chosen, with different texts for
// the GSM and the NTRIP log-in and ports 2101 and 2102 for the plain and the caster address. A
// sentence built from the wrong field therefore does not match. The mobileMode is 2 for dial-up, 4
// for the TCP client, 8 for the NTRIP client and 16 for the NTRIP server.
void modemProfile(structProfileG2& p, int mobileMode)
{
    p.Correction.Mode = 8;
    p.Correction.Port.Port = 1;
    p.Mobile.Mode = mobileMode;
    std::strcpy(p.Mobile.GSM.PIN, "4711");
    std::strcpy(p.Mobile.GSM.PUK, "98765432");
    std::strcpy(p.Mobile.GSM.APN, "web.apn");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "Gp4ss");
    std::strcpy(p.Network.IPAddress, "10.1.2.3");
    p.Network.Port = 2101;
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2102;
    std::strcpy(p.NTRIP.Username, "ntripuser");
    std::strcpy(p.NTRIP.Password, "Np4ss");
    std::strcpy(p.NTRIP.CasterMountpoint, "BASE1");
}

TEST(Tolvane2Link, PortCodes)
{
    // port, link, model -> code; above 7 the code stays.
    struct Case
    {
        int port, link;
        std::uint32_t model;
        const char* code;
    };
    // Port 1 is the one whose code depends on link and model: with link 8 it is "3" for 0x101000
    // but "2" for 0x100040, and with link 2 it is "2" for 0x101000. The last argument of
    // PortCodeOf is the code in use so far; port 8 has none of its own, so the "7" passed in comes
    // back.
    const Case cases[] = {
        {0, 2, 0x100040, "1"},  {1, 2, 0x101000, "2"},  {1, 8, 0x101000, "3"}, {1, 8, 0x100040, "2"},
        {1, 8, 0x80010008, "3"}, {2, 2, 0x100040, "3"}, {3, 4, 0x100040, "4"}, {4, 4, 0x100040, "13"},
        {5, 4, 0x100040, "9"},  {6, 4, 0x100040, "10"}, {7, 4, 0x100040, "11"}, {8, 4, 0x100040, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G2Tolvane2::PortCodeOf(c.port, c.link, c.model, "7"), QByteArray(c.code))
            << c.port << " " << c.link << " " << c.model;
}

// Correction mode 1 skips the preparation apart from its first two sentences: the third line sent
// is already the query that brings the positions back. The start still counts as a success and
// raises m_AlertFlag.
TEST(Tolvane2Link, NoLinkSendsNothingButRestartsTheOutput)
{
    LinkBench b;
    b.config.WorkingProfile.Correction.Mode = 1;
    LinkDriver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    const Lines sent = b.rx.sent();
    EXPECT_EQ(sent.mid(0, 2), (Lines{"$PTVQS,STP,0,0", "$PTVQQ,MSG,0,201,0"}));
    EXPECT_EQ(sent[2], "$PTVQQ,TPV,0,4,0");
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    d.StopOutput();
}

TEST(Tolvane2Link, DevicePortAndNoSetUpLinks)
{
    struct Case
    {
        const char* name;
        int mode, type, instrument;
        int baud, parity, dataBits, stopBits, flow;
        Lines steps;
        const char* refuse;
        int result;
    };
    // The PRT fields are port code, baud code, parity, data bits, stop bits and flow. In the first
    // case 19200 becomes 7, parity 1 becomes 2, and 7, 2 and 2 stay, giving "2,7,2,7,2,2". In the
    // second, 38400 becomes 8 and parity 2 becomes 1, so the two parity values change places. A
    // rover uses DPM,102 and a reference DPM,101. Mode 16 sends neither DPM nor PRT.
    const Case cases[] = {
        {"rover on a cable, 19200 odd 7 2 hardware", 2, 1, 4, 19200, 1, 7, 2, 2,
         {"$PTVQS,DPM,102,|RS232,2", "$PTVQS,PRT,2,7,2,7,2,2", "$PTVQQ,RTM,0,0,896",
          "$PTVQS,RTK,1,1,2,12,65535,,0,0,0,1,0"}, nullptr, 1},
        {"reference on a cable, an odd baud rate", 2, 2, 16, 38400, 2, 8, 1, 0,
         {"$PTVQS,DPM,101,|RS232,2", "$PTVQS,PRT,2,8,1,8,1,0", "$PTVQS,RTK,0,1,2,12,7,7,0,0,0,"}, nullptr, 1},
        {"refused port set-up", 2, 1, 4, 9600, 0, 8, 1, 0, {"$PTVQS,DPM,102,|RS232,2", "$PTVQS,PRT,2,6,0,8,1,0"},
         "$PTVQS,PRT,2,6,0,8,1,0", 0},
        {"corrections without a set-up", 16, 1, 4, 9600, 0, 8, 1, 0, {"$PTVQS,RTK,1,1,0,14,65535,,0,0,0,1,0"},
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b;
        b.instrument = c.instrument;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = c.mode;
        p.Correction.Message = 8;
        p.Correction.Port.Port = 1;
        p.Correction.Port.Baud = c.baud;
        p.Correction.Port.Parity = c.parity;
        p.Correction.Port.DataBits = c.dataBits;
        p.Correction.Port.StopBits = c.stopBits;
        p.Correction.Port.Flow = c.flow;
        if (c.refuse)
            b.rx.refuse(c.refuse);
        LinkDriver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.type, 0, 47.5, -8.25, 512.3456, 7), c.result);
        const Lines sent = b.rx.sent();
        // Port 1 of the profile has the code 2 here. The preparation is the same in all four
        // cases, also for the one that sends no port set-up afterwards.
        EXPECT_EQ(text(sent.mid(0, 11)), text(preparation("2")));
        // The first step has to be a complete sentence, because slice looks for an equal line.
        // Later steps are compared as beginnings only, so the reference case can stop before the
        // part of its RTK sentence that is left open in the table.
        const Lines got = slice(sent, c.steps);
        ASSERT_EQ(got.size(), c.steps.size()) << text(sent);
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].startsWith(c.steps[i])) << got[i].constData();
        // The position output runs again whatever the branch did.
        EXPECT_TRUE(sent.contains("$PTVQQ,TPV,0,4,0"));
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        d.StopOutput();
    }
}

// ------------------------------------------------------------------ modem

struct ModemCase
{
    const char* name;
    int mobile;
    int instrument;
    std::uint32_t selectedModel; // the make decides the message's text
    int initialisedAfter;        // seconds; 0 never
    int internetAfter;           // seconds after the first; 0 never
    const char* receiverSays;    // its last message before a wait runs out
    int result;
    int seconds;                 // one-second steps waited in all
    Lines steps;                 // from the DPM on
    int errorText;               // 0: none
};

TEST(Tolvane2Link, ModemSetUpWaitsForTheReceiversMessages)
{
    // The TCP client takes address and port from the Network settings, and its list ends by
    // switching CTL,128 on.
    const Lines tcpSteps = {
        "$PTVQS,DPM,102,Int Modem,3", "$PTVQS,CTL,1024,Int Modem,1", "$PTVQS,NET,100,3,1,0,gsmuser,Gp4ss",
        "$PTVQS,NET,101,Int Modem,1,0,4711,98765432,web.apn,0,0", "$PTVQS,NET,102,100,0,0",
        "$PTVQS,PRT,100,2,0,10.1.2.3,2101,0", "$PTVQQ,RTM,0,0,896", "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,1,0,0,0",
        "$PTVQS,CTL,128,1"};
    // The client names "MP" as mountpoint although the profile holds another one, and NET,102
    // carries the password before the user name, the reverse of the order in NET,100. The first
    // four sentences equal those of the TCP client.
    const Lines ntripSteps = {
        "$PTVQS,DPM,102,Int Modem,3", "$PTVQS,CTL,1024,Int Modem,1", "$PTVQS,NET,100,3,1,0,gsmuser,Gp4ss",
        "$PTVQS,NET,101,Int Modem,1,0,4711,98765432,web.apn,0,0", "$PTVQS,NET,102,100,2,0,MP,Np4ss,ntripuser",
        "$PTVQS,PRT,100,2,0,caster.example,2102,0", "$PTVQQ,RTM,0,0,896",
        "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,1,0,0,0"};
    // The server sends as a reference, hence DPM,101. It does use the mountpoint of the profile,
    // gives a password but no user name, and ends its PRT sentence with 1 where the two clients
    // have 0.
    const Lines serverSteps = {
        "$PTVQS,DPM,101,Int Modem,3", "$PTVQS,CTL,1024,Int Modem,1", "$PTVQS,NET,100,3,1,0,gsmuser,Gp4ss",
        "$PTVQS,NET,101,Int Modem,1,0,4711,98765432,web.apn,0,0", "$PTVQS,NET,102,100,1,0,BASE1,Np4ss",
        "$PTVQS,PRT,100,2,0,caster.example,2102,1"};
    // Device mode, modem power, log-in and dial-in data go out before the first wait, so this is
    // as far as a set-up gets when the modem or the internet does not come up.
    const Lines upToTheWait = tcpSteps.mid(0, 4);
    // Two waits follow each other, each with its own limit: 40 s for the modem, then 40 s for the
    // internet with the TCP client or 120 s with the NTRIP client. So 5 + 5 gives 10 steps, a
    // modem that stays silent 40, a missing internet 5 + 40 = 45 or 5 + 120 = 125, and an internet
    // that comes after 100 s gives 105.
    const ModemCase cases[] = {
        {"TCP client", 4, 4, 0x100100, 5, 5, nullptr, 1, 10, tcpSteps, 0},
        {"TCP client, modem never initialised", 4, 4, 0x100100, 0, 0, "No SIM card", 0, 40, upToTheWait, 15614},
        {"TCP client, no internet in 40 s", 4, 4, 0x100100, 5, 0, "Searching network", 0, 45, upToTheWait, 15614},
        {"NTRIP client, internet after 100 s", 8, 4, 0x100100, 5, 100, nullptr, 1, 105, ntripSteps, 0},
        {"NTRIP client, no internet in 120 s", 8, 4, 0x100100, 5, 0, "Searching network", 0, 125, upToTheWait,
         15614},
        {"NTRIP client, other make's message", 8, 4, 0x80010002, 0, 0, "Modem off", 0, 40, upToTheWait, 15615},
        {"NTRIP server", 16, 16, 0x100100, 5, 5, nullptr, 1, 10, serverSteps, 0},
    };
    for (const ModemCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b;
        b.instrument = c.instrument;
        // The selected model and the model of the working profile are set apart from each other.
        // The profile is written second and is 0x100100 in every case, so the sentences stay the
        // same while the selected make decides between error texts 15614 and 15615.
        b.config.SelectModel(c.selectedModel, 0);
        structProfileG2& p = b.config.WorkingProfile;
        p.Model = 0x100100;
        modemProfile(p, c.mobile);
        LinkDriver d(&b.config);
        addModem(d);
        ASSERT_TRUE(b.open(d));
        // The receiver tells its state in MSG sentences of its own, the
        // words in whatever case its firmware writes them.
        int initialisedAt = 0;
        // Plays the receiver's side on the driver's own clock. Each message is sent and then
        // waited for until the driver has stored it, so it counts at a fixed step and the expected
        // number of seconds is exact.
        d.onSecond = [&](int second) {
            auto say = [&](const char* text, const std::function<bool()>& taken) {
                b.rx.rx.send(sentence(QByteArray("$PTVQR,MSG,0,1,0,0,") + text));
                ASSERT_TRUE(until(taken)) << text;
            };
            if (c.receiverSays && second == 2)
                say(c.receiverSays, [&] { return d.ExpectedReplyText() == QLatin1String(c.receiverSays); });
            if (c.initialisedAfter && second == c.initialisedAfter) {
                say("Device Initialised.", [&] { return d.m_ModemInitialised.load() == 1; });
                initialisedAt = second;
                // The error text quotes the last message before the time ran out, and "Device
                // Initialised." has just replaced it. In the case without internet in 40 s,
                // "Searching network" is said at second 2, overwritten at second 5 and said again
                // at once, so it is what the error at second 45 must show.
                if (c.receiverSays)
                    say(c.receiverSays, [&] { return d.ExpectedReplyText() == QLatin1String(c.receiverSays); });
            }
            // Counted from the moment the modem was ready: with 5 and 100 the message comes at
            // second 105. As long as initialisedAt is 0 nothing is said.
            if (initialisedAt && c.internetAfter && second == initialisedAt + c.internetAfter)
                say("CONNECTED to the Internet.", [&] { return d.m_InternetConnected.load() == 1; });
        };
        EXPECT_EQ(d.StartDataLink(c.instrument == 16 ? 2 : 1, 0, 47.5, -8.25, 512.3456, 7), c.result);
        EXPECT_EQ(d.seconds, c.seconds);
        const Lines sent = b.rx.sent();
        EXPECT_EQ(text(slice(sent, c.steps)), text(c.steps));
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        if (c.errorText) {
            ASSERT_FALSE(b.errors.isEmpty());
            // The expected text is the numbered one with the receiver's last words filled in, so
            // this also proves that the message reached the error and not only the driver.
            EXPECT_EQ(b.errors.last(), G2Text(c.errorText).arg(QLatin1String(c.receiverSays)));
        } else {
            EXPECT_TRUE(b.errors.isEmpty()) << b.errors.join(u'|').toStdString();
            EXPECT_TRUE(b.texts.contains(G2Text(15600)));
        }
        if (c.mobile == 16 && c.result == 1) {
            // The reference output goes out through the modem's port.
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                    [](const QByteArray& s) { return s.startsWith("$PTVQS,RTK,0,1,100,"); }));
        }
        d.StopOutput();
    }
}

TEST(Tolvane2Link, ModemWaitsEndAtOnceWhenTheDriverGoes)
{
    LinkBench b;
    modemProfile(b.config.WorkingProfile, 8);
    LinkDriver d(&b.config);
    addModem(d);
    ASSERT_TRUE(b.open(d));
    // The receiver says nothing, so without the closing the first wait would run its full 40
    // steps. The driver must notice at the step in which closing began, not one later.
    d.onSecond = [&](int second) {
        if (second == 3)
            d.Close();
    };
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.seconds, 3);
    d.StopOutput();
}

// The driver's own sleeps (not the counted ones above) end when it goes.
class SleepingDriver : public G2Tolvane2
{
public:
    using G2Tolvane2::G2Tolvane2;
    void Sleep(int ms) { Pause(ms); }
    void Close() { BeginClosing(); }
};

// The sleep is real here and would last 50 s, so a result below 20 s shows that it was cut short.
// Close may run before the thread has reached Pause or while it sleeps; a pause that starts after
// closing has begun must therefore end early too.
TEST(Tolvane2Link, ASleepOfTheSetUpEndsWhenTheDriverGoes)
{
    CGPSConfig config;
    SleepingDriver d(&config);
    QElapsedTimer clock;
    clock.start();
    std::thread sleeper([&d] { d.Sleep(50000); });
    d.Close();
    sleeper.join();
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST(Tolvane2Link, ModemWithoutADeviceOrWithARefusedStepFails)
{
    struct Case
    {
        const char* name;
        bool device;
        const char* refuse;
        Lines last; // the last set-up sentences before the output restarts
    };
    // Without a modem the last line before the restart is the end of the preparation for port code
    // 3, so no modem sentence went out at all. With a refused step that step itself is the last
    // line, which shows that nothing was sent after the refusal.
    const Case cases[] = {
        {"no modem listed", false, nullptr, {"$PTVQS,NET,100,3,0,0"}},
        {"device mode refused", true, "$PTVQS,DPM,102,Int Modem,3", {"$PTVQS,DPM,102,Int Modem,3"}},
        {"log-in refused", true, "$PTVQS,NET,100,3,1,0,gsmuser,Gp4ss", {"$PTVQS,NET,100,3,1,0,gsmuser,Gp4ss"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b;
        modemProfile(b.config.WorkingProfile, 4);
        if (c.refuse)
            b.rx.refuse(c.refuse);
        LinkDriver d(&b.config);
        if (c.device)
            addModem(d);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        // The failure comes before the first wait, so no second may have been counted.
        EXPECT_EQ(d.seconds, 0);
        const Lines sent = b.rx.sent();
        // Refused sentences are tried three times, two for the log-in.
        const qsizetype tpv = sent.indexOf("$PTVQQ,TPV,0,4,0");
        // Rejects both a missing query, which gives -1, and one at the very front, so that reading
        // the line before it is valid.
        ASSERT_GT(tpv, 0);
        EXPECT_EQ(sent[tpv - 1], c.last.last());
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        d.StopOutput();
    }
}

TEST(Tolvane2Link, ModemValuesThatWouldSplitASentenceSendNothing)
{
    struct Case
    {
        const char* name;
        int mobile;
        std::function<void(structProfileG2&)> spoil;
    };
    // Each value holds a character with a meaning in the sentence format: a comma separates
    // fields, a star introduces the checksum, a dollar starts a sentence and a line break ends
    // one. The PUK case would even turn one sentence into two. Together the cases cover all four
    // mobile modes.
    const Case cases[] = {
        {"PIN with a comma", 4, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.PIN, "47,11"); }},
        {"PUK with a line break", 8, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.PUK, "1\r\n$PTVQS,PWR,0"); }},
        {"APN with a star", 4, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.APN, "web*"); }},
        {"APN password with a dollar", 16, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "a$b"); }},
        {"NTRIP password with a comma", 8, [](structProfileG2& p) { std::strcpy(p.NTRIP.Password, "a,b"); }},
        {"server mountpoint with a comma", 16,
         [](structProfileG2& p) { std::strcpy(p.NTRIP.CasterMountpoint, "BASE,1"); }},
        {"dial number with a comma", 2, [](structProfileG2& p) { std::strcpy(p.Mobile.DialNumber, "0123,9"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b;
        modemProfile(b.config.WorkingProfile, c.mobile);
        c.spoil(b.config.WorkingProfile);
        LinkDriver d(&b.config);
        addModem(d);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        const Lines sent = b.rx.sent();
        // Only the output's stop and restart went out.
        EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const QByteArray& s) {
            // The preparation contains NET and RTK sentences as well, so finding none of these
            // three shows that the values are checked before the preparation and not just before
            // the sentence that would carry them.
            return s.startsWith("$PTVQS,NET") || s.startsWith("$PTVQS,DPM") || s.startsWith("$PTVQS,RTK");
        })) << text(sent);
        ASSERT_EQ(b.errors.size(), 1);
        EXPECT_TRUE(b.errors[0].contains(u"cannot be sent")) << b.errors[0].toStdString();
        d.StopOutput();
    }
}

TEST(Tolvane2Link, DialUpReadsTheDialSettingsBackAndWaitsForTheConnection)
{
    struct Case
    {
        const char* name;
        int type;
        const char* dcfReply;
        bool connects;
        int result;
        Lines steps;
    };
    const char* seven = "$PTVQR,DCF,0,200,11,12,13,14,15,16,17";
    // The driver reads seven dial values and sends them back changed: 12 to 15 and 17 keep their
    // places, 11 is replaced by 2 and 16 by 13. A reply with only six values ends the set-up
    // before any DCF is written. A rover dials the number and then waits for the connection; a
    // reference sends an empty number, has no CNT sentence and succeeds without waiting.
    const Case cases[] = {
        {"rover", 1, seven, true, 1,
         {"$PTVQS,DPM,102,Int Modem,3", "$PTVQS,DCF,1,Int Modem,2,12,13,14,15,13,17,4711,98765432",
          "$PTVQQ,RTM,0,0,896", "$PTVQS,RTK,1,1,3,12,65535,,0,0,0,1,0",
          "$PTVQS,DCT,3,Int Modem,2,0123456,2,0,3,1,0", "$PTVQS,CNT,1,3,1"}},
        {"rover, no connection in 30 s", 1, seven, false, 0, {"$PTVQS,CNT,1,3,1"}},
        {"reference", 2, seven, false, 1,
         {"$PTVQS,DPM,101,Int Modem,3", "$PTVQS,DCF,1,Int Modem,2,12,13,14,15,13,17,4711,98765432",
          "$PTVQS,DCT,3,Int Modem,2,,2,0,3,1,0"}},
        {"six dial values", 1, "$PTVQR,DCF,0,200,11,12,13,14,15,16", false, 0,
         {"$PTVQQ,DCF,0,200,Int Modem", "$PTVQS,CTL,1024,Int Modem,1", "$PTVQQ,TPV,0,4,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b;
        b.instrument = c.type == 2 ? 16 : 4;
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, 2);
        std::strcpy(p.Mobile.DialNumber, "0123456");
        p.Mobile.GSM.Protocol = 2;
        p.Mobile.GSM.DataRate = 7;
        p.Mobile.GSM.Element = 1;
        // A script with a single reply is not used up, so a repeated query gets the same answer.
        b.rx.reply("$PTVQQ,DCF,0,200,Int Modem", {c.dcfReply});
        LinkDriver d(&b.config);
        addModem(d);
        ASSERT_TRUE(b.open(d));
        d.onSecond = [&](int second) {
            if (c.connects && second == 4) {
                b.rx.rx.send(sentence("$PTVQR,MSG,0,1,0,0,Connection established."));
                ASSERT_TRUE(until([&] { return d.m_ConnectionEstablished.load() == 1; }));
            }
        };
        EXPECT_EQ(d.StartDataLink(c.type, 0, 47.5, -8.25, 512.3456, 7), c.result);
        const Lines sent = b.rx.sent();
        EXPECT_EQ(text(slice(sent, c.steps)), text(c.steps));
        // The message comes at the fourth step and ends the wait there. The pause of 20000 ms is a
        // single one and does not add to the seconds.
        if (c.type == 1 && c.result == 1) {
            EXPECT_EQ(d.seconds, 4);
            EXPECT_TRUE(d.pauses.contains(20000));
            EXPECT_TRUE(b.texts.contains(G2Text(15601)));
        }
        // Picks the one case that waits in vain: the text comparison leaves out the rover with six
        // values, which fails before it dials. The limit for the connection is 30 steps.
        if (c.type == 1 && !c.connects && QByteArray(c.dcfReply) == seven) {
            EXPECT_EQ(d.seconds, 30);
        }
        d.StopOutput();
    }
}

TEST(Tolvane2Link, TheTraceHoldsNoPinPukOrPassword)
{
    LinkBench b;
    modemProfile(b.config.WorkingProfile, 8);
    const QByteArray trace = traceOf<LinkDriver>(b, [&b](LinkDriver& d) {
        addModem(d);
        // Both messages arrive in the first second, while the driver is still waiting for the
        // modem. The internet message must therefore be remembered until the second wait looks for
        // it, otherwise the start would fail.
        d.onSecond = [&](int second) {
            if (second == 1) {
                b.rx.rx.send(sentence("$PTVQR,MSG,0,1,0,0,Device initialised."));
                ASSERT_TRUE(until([&] { return d.m_ModemInitialised.load() == 1; }));
                b.rx.rx.send(sentence("$PTVQR,MSG,0,1,0,0,Connected to the internet."));
                ASSERT_TRUE(until([&] { return d.m_InternetConnected.load() == 1; }));
            }
        };
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        d.StopOutput();
    });
    // Shows first that the trace was written and holds the sentence that carries PIN and PUK. In
    // an empty trace the search below would find nothing and prove nothing.
    EXPECT_TRUE(trace.contains("NET,101")) << trace.left(400).constData();
    for (const char* secret : {"4711", "98765432", "Gp4ss", "gsmuser", "Np4ss", "ntripuser"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
}

// ------------------------------------------------------------------ radio

// A radio with three channels, as the receiver reports it.
const char kThreeChannels[] =
    "$PTVQR,CFG,32768,22,5,3,1,3,1,440.125,440.125,2,500,2,441.5,441.5,2,500,3,446.07,446.07,2,500";

// Reads the radio and writes the result back unchanged, so the two runs check each other. Each
// channel of the reply takes five fields: number, two frequencies in MHz and two more values. The
// driver keeps the frequency in Hz, so 446.07 becomes 446070000, and it writes three decimals, so
// 441.5 goes out as 441.500.
TEST(Tolvane2Link, RadioSettingsAreReadAndWrittenBack)
{
    LinkBench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Port = 2;
    p.Model = 0x100040;
    b.config.RadioAntennaSwitch = 1;
    b.rx.reply("$PTVQQ,CFG,0,200,32768,3", {kThreeChannels});
    b.rx.reply("$PTVQQ,DCT,0,200,3", {"$PTVQR,DCT,3,Pac Crest ADL,1,2"});
    b.rx.reply("$PTVQQ,CTL,0,200,512", {"$PTVQR,CTL,512,1"});
    LinkDriver d(&b.config);
    addRadio(d);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    const G2DataRadioConfig& rc = d.m_RadioConfig;
    ASSERT_EQ(rc.GetChannelCount(), 3);
    // GetChannel counts from 0, so index 2 is the channel with number 3. The selected channel
    // below is a channel number instead, the 2 at the end of the DCT reply.
    EXPECT_NEAR(rc.GetChannel(2)->m_Frequency, 446070000.0, 1e-3);
    EXPECT_EQ(rc.GetSelectedChannel(), 2);
    EXPECT_EQ(rc.GetSelectedProtocol(), 3);
    EXPECT_EQ(rc.m_Pairs9[1][0], 1); // the external antenna
    const Lines read = {"$PTVQS,DPM,102,Pac Crest ADL,3", "$PTVQS,RTK,1,1,3,9,65535,,0,0,0,1,0",
                        "$PTVQQ,CFG,0,200,32768,3", "$PTVQQ,DCT,0,200,3", "$PTVQQ,CTL,0,200,512"};
    EXPECT_EQ(text(slice(b.rx.sent(), read)), text(read));
    EXPECT_TRUE(b.texts.contains(G2Text(15143)));
    EXPECT_EQ(d.pauses.mid(0, 2), (QList<int>{3000, 3000}));

    // Works from the table the read has just filled, so it has to be the same driver. The read's
    // sentences were already fetched with sent(), which matters because both lists begin with the
    // same two lines and slice would otherwise find the earlier run.
    EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
    const Lines write = {"$PTVQS,DPM,102,Pac Crest ADL,3", "$PTVQS,RTK,1,1,3,9,65535,,0,0,0,1,0",
                         "$PTVQS,CFG,32768,22,5,3,1,3,1,440.125,440.125,2,500,2,441.500,441.500,2,500,3,446.070,"
                         "446.070,2,500",
                         "$PTVQS,DCT,3,Pac Crest ADL,1,2", "$PTVQS,CTL,512,1"};
    EXPECT_EQ(text(slice(b.rx.sent(), write)), text(write));
    EXPECT_TRUE(b.texts.contains(G2Text(15144)));
    EXPECT_TRUE(b.notices.isEmpty());
    d.StopOutput();
}

TEST(Tolvane2Link, RadioThatDoesNotAnswerAsTheModelGivesTheNoticeAndFails)
{
    const QString notice =
        QStringLiteral("Radio settings are incompatible. Please ensure the correct model has been selected.");
    struct Case
    {
        const char* name;
        int type;
        const char* refuse;
        bool device;
        int channels; // after the run
    };
    // The last column shows what a failure leaves behind. In the third case the channel list has
    // already been answered when the channel query is refused, and the count must still be 0. A
    // failed write keeps the three channels it was given.
    const Case cases[] = {
        {"read, device mode refused", 3, "$PTVQS,DPM,102,Pac Crest ADL,3", true, 0},
        {"write, device mode refused", 4, "$PTVQS,DPM,102,Pac Crest ADL,3", true, 3},
        {"read, channel query refused", 3, "$PTVQQ,DCT,0,200,3", true, 0},
        {"write, channel choice refused", 4, "$PTVQS,DCT,3,Pac Crest ADL,1,2", true, 3},
        {"read, no radio listed", 3, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b;
        b.config.WorkingProfile.Correction.Mode = 4;
        b.config.WorkingProfile.Correction.Port.Port = 2;
        b.rx.reply("$PTVQQ,CFG,0,200,32768,3", {kThreeChannels});
        if (c.refuse)
            b.rx.refuse(c.refuse);
        LinkDriver d(&b.config);
        if (c.device)
            addRadio(d);
        ASSERT_TRUE(b.open(d));
        // A write needs a filled table and no read has run here. The channels get 440.125, 441.5
        // and 442.875 MHz, and number 2 is the selected one, so the DCT sentence ends in "1,2" and
        // is the one the refusal was scripted for.
        if (c.type == 4) {
            d.m_RadioConfig.Reset();
            d.m_RadioConfig.AddProtocol(3, QStringLiteral("PacCrest 4-FSK"), 1);
            for (int n = 1; n <= 3; ++n)
                d.m_RadioConfig.AddChannel(n, QString::number(n), 440125000.0 + 1375000.0 * (n - 1), n == 2);
        }
        EXPECT_EQ(d.StartDataLink(c.type, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(b.notices, QStringList{notice});
        EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), c.channels);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        d.StopOutput();
    }
}

TEST(Tolvane2Link, RadioWithoutChannelsWritesNoChannelList)
{
    LinkBench b;
    b.config.WorkingProfile.Correction.Mode = 4;
    b.config.WorkingProfile.Correction.Port.Port = 2;
    // A radio reply that names the radio but lists no channel.
    b.rx.reply("$PTVQQ,CFG,0,200,32768,3", {"$PTVQR,CFG,32768,22,5,3,1"});
    // Without this script the receiver would answer the query with a plain ACK, which names
    // neither radio nor channel.
    b.rx.reply("$PTVQQ,DCT,0,200,3", {"$PTVQR,DCT,3,Pac Crest ADL,1,2"});
    LinkDriver d(&b.config);
    addRadio(d);
    ASSERT_TRUE(b.open(d));
    // Leaves a table without channels for the write below, which must then succeed and leave the
    // channel sentence out.
    d.StartDataLink(3, 0, 0, 0, 0, 0);
    EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
    const Lines sent = b.rx.sent();
    // Covers both runs, as sent() was not called in between. The read's own query begins with
    // $PTVQQ and is not caught by this search.
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const QByteArray& s) {
        return s.startsWith("$PTVQS,CFG,32768");
    })) << text(sent);
    d.StopOutput();
}

TEST(Tolvane2Link, RadioLinkStartsTheRoverInputOnlyAfterTheDeviceMode)
{
    struct Case
    {
        int type, instrument;
        const char* refuse;
        const char* last;
        int result;
    };
    // The sentence just before the position query tells how far the start got: the RTK input for a
    // rover, the INI sentence for a reference, and the device mode itself when that was refused.
    const Case cases[] = {
        {1, 4, nullptr, "$PTVQS,RTK,1,1,3,12,65535,,0,0,0,1,0", 1},
        {2, 16, nullptr, "$PTVQS,INI,16,", 1},
        {1, 4, "$PTVQS,DPM,102,Pac Crest ADL,3", "$PTVQS,DPM,102,Pac Crest ADL,3", 0},
    };
    for (const Case& c : cases) {
        LinkBench b;
        b.instrument = c.instrument;
        b.config.WorkingProfile.Correction.Mode = 4;
        b.config.WorkingProfile.Correction.Port.Port = 2;
        b.config.WorkingProfile.Correction.Message = 8;
        if (c.refuse)
            b.rx.refuse(c.refuse);
        LinkDriver d(&b.config);
        addRadio(d);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.type, 0, 47.5, -8.25, 512.3456, 7), c.result);
        const Lines sent = b.rx.sent();
        const qsizetype tpv = sent.indexOf("$PTVQQ,TPV,0,4,0");
        ASSERT_GT(tpv, 0);
        EXPECT_TRUE(sent[tpv - 1].startsWith(c.last)) << sent[tpv - 1].constData();
        // The notice about incompatible settings belongs to reading and writing the radio, types 3
        // and 4. Starting the link fails without it.
        EXPECT_TRUE(b.notices.isEmpty());
        d.StopOutput();
    }
}

// ------------------------------------------------------------ take-down

TEST(Tolvane2Link, StopSwitchesEverythingOffAndFreesTheDataPort)
{
    struct Case
    {
        int mode, dataPort;
        bool plainPort;
    };
    // The data port is put back for mode 2, and for mode 1024 only when a data port is set. With
    // DataPort 0, or in modes 16 and 8, there is no port to free.
    const Case cases[] = {{2, 0, true}, {1024, 2, true}, {1024, 0, false}, {16, 0, false}, {8, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LinkBench b;
        b.config.WorkingProfile.Correction.Mode = c.mode;
        b.config.WorkingProfile.Internet.DataPort = c.dataPort;
        LinkDriver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // No link was started here, so the flag is raised by hand to see that the stop clears it.
        d.m_AlertFlag = 1;
        EXPECT_EQ(d.StopDataLink(), 1);
        Lines expected = {"$PTVQQ,RTM,0,0,896", "$PTVQS,CTL,128,0",  "$PTVQS,RTK,2,0,100", "$PTVQS,RTK,2,0,101",
                          "$PTVQS,RTK,2,0,102", "$PTVQS,RTK,2,0,0", "$PTVQS,RTK,2,0,1",  "$PTVQS,RTK,2,0,2",
                          "$PTVQS,RTK,2,0,3",  "$PTVQS,NET,100,3,0,0"};
        if (c.plainPort)
            expected += Lines{"$PTVQS,PRT,1,10,0,8,1,0", "$PTVQS,DPM,106,RS232,1"};
        // The whole output is compared, so order counts and an additional sentence fails the test
        // as well. The RTK line with port 0 is one the preparation does not send.
        EXPECT_EQ(text(b.rx.sent()), text(expected));
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

// ------------------------------------------------------- controller internet

TEST(Tolvane2Link, BluetoothNetworkThatCannotBeJoinedFails)
{
    LinkBench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Internet.Mode = 4;
    p.Internet.DataPort = 0;
    // No such device: the network cannot be joined.
    p.Port.SetBluetooth(QStringLiteral("Rover"), QStringLiteral("Rover"), QStringLiteral("not an address"), QString(),
                        QString());
    LinkDriver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    // These sentences go out although the start fails, and the position query still follows them,
    // so the receiver goes on reporting positions after a failed join.
    const Lines steps = {"$PTVQS,PRT,100,1,0,48888,1,0", "$PTVQS,NET,102,100,0,0",
                         "$PTVQS,RTK,1,1,100,12,65535,,0,0,0,1,0", "$PTVQQ,TPV,0,4,0"};
    EXPECT_EQ(text(slice(b.rx.sent(), steps)), text(steps));
    EXPECT_EQ(b.errors, QStringList{G2Text(15862)});
    EXPECT_TRUE(b.texts.contains(G2Text(15603)));
    EXPECT_EQ(d.Internet().ForwardMode.load(), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    d.StopOutput();
}

TEST(Tolvane2Link, InternetThroughADataPortSetsUpThePortAndTheForwarding)
{
    LinkBench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Correction.Port.Port = 0;
    p.Correction.Port.Baud = 115200;
    p.Internet.Mode = 8;
    p.Internet.DataPort = 3;
    // Nothing listens there: the source table cannot be read.
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = 1;
    LinkDriver d(&b.config);
    ASSERT_TRUE(b.open(d));
    d.Internet().Timing.ConnectWait = 500;
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    // Port 0 has the code 1, and 115200 baud appears as 10 in the PRT sentence.
    const Lines steps = {"$PTVQS,DPM,102,|RS232,1", "$PTVQS,PRT,1,10,0,8,1,0", "$PTVQQ,TPV,0,4,0"};
    EXPECT_EQ(text(slice(b.rx.sent(), steps)), text(steps));
    // The forwarding is already switched on although the start returns 0 because the source table
    // could not be read.
    EXPECT_EQ(d.Internet().ForwardMode.load(), 1);
    EXPECT_TRUE(b.texts.contains(G2Text(15599)));
    // The Bluetooth network is chosen by the link mode even with a data port.
    b.config.ReceiverLinkMode = 2;
    // The first run may have left errors of its own; cleared, the list shows those of the second
    // run alone.
    b.errors.clear();
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(b.rx.sent().contains("$PTVQS,PRT,100,1,0,48888,1,0"));
    EXPECT_EQ(b.errors, QStringList{G2Text(15862)});
    d.StopOutput();
}

// ------------------------------------------------------- modem and a caster

// The receiver's modem as a scripted receiver would run it: it opens the
// caster the driver's sentences name, with their mountpoint and log-in, and
// keeps the stream.
struct ModemStream
{
    // The feeder of str2str is given this same object, so data may only be touched with its lock
    // held, and each addition wakes whoever waits for it.
    SocketSink got;
    bool Run(const QByteArray& host, int port, const QByteArray& mount, const QByteArray& user,
             const QByteArray& password, qsizetype wanted)
    {
        QElapsedTimer clock;
        // The 20 s limit only applies to starting a new attempt. Once the caster has accepted the
        // request, the stream is read to its end and the method returns from inside the loop.
        clock.start();
        // str2str may still be starting: the modem dials again.
        while (clock.elapsed() < 20000) {
            QTcpSocket s;
            s.connectToHost(QString::fromLatin1(host), quint16(port));
            if (!s.waitForConnected(2000)) {
                QThread::msleep(100);
                continue;
            }
            s.write("GET /" + mount + " HTTP/1.0\r\nUser-Agent: NTRIP modem\r\nAuthorization: Basic " +
                    (user + ":" + password).toBase64() + "\r\n\r\n");
            QByteArray head;
            // Reads until the status line is complete. The same read may already have brought the
            // beginning of the stream, so what follows the line is kept below.
            while (!head.contains("\r\n") && s.waitForReadyRead(3000))
                head += s.readAll();
            if (!head.startsWith("ICY 200")) {
                QThread::msleep(100);
                continue;
            }
            QByteArray rest = head.mid(head.indexOf("\r\n") + 2);
            if (rest.startsWith("\r\n"))
                rest = rest.mid(2);
            auto keep = [this](const QByteArray& bytes) {
                std::lock_guard<std::mutex> g(got.lock);
                got.data += bytes;
                got.grown.notify_all();
            };
            keep(rest);
            // Ends when enough bytes are there or when nothing has come for 10 s. Data() takes the
            // lock that keep also takes, so neither may be called with it held.
            while (got.Data().size() < wanted && s.waitForReadyRead(10000))
                keep(s.readAll());
            return got.Data().size() >= wanted;
        }
        return false;
    }
};

// Gives the fields behind head in the first sentence that starts with it, or an empty list if
// there is none. A head that ends in a comma makes the next field number 0: behind
// "$PTVQS,PRT,100,2,0," come the host, the port and one more value.
QList<QByteArray> fieldsOf(const Lines& sent, const QByteArray& head)
{
    for (const QByteArray& s : sent)
        if (s.startsWith(head))
            return s.mid(head.size()).split(',');
    return {};
}

// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(Tolvane2LinkPeer, NtripClientThroughTheModemReachesTheCastersStream)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    // Declared before the feeder that refers to it, so it is destroyed after it.
    ModemStream modem;
    FakeCaster input(str2str::feeder(file, modem.got), 0);
    // Serves only to obtain a free port number. It has to be stopped before str2str is started,
    // which listens on that port itself.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int casterPort = probe.Port();
    probe.Stop();
    str2str::Peer caster(QStringLiteral("str2str"),
                         str2str::casterArgs(input.Port(), casterPort, QStringLiteral("ntripuser"),
                                             QStringLiteral("Np4ss"), QStringLiteral("MNT")));
    ASSERT_TRUE(caster.Running());

    LinkBench b;
    structProfileG2& p = b.config.WorkingProfile;
    modemProfile(p, 8);
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = static_cast<std::uint16_t>(casterPort);
    // The leading @ makes the scripted receiver send the text as it stands. It holds two complete
    // sentences with their own checksums, the ACK and the message that the caster is connected,
    // which the usual path would wrap into one.
    b.rx.reply("$PTVQS,CTL,128,1",
               {"@" + sentence("$PTVQR,ACK,CTL,0") + sentence("$PTVQR,MSG,0,1,0,0,Connected to NTRIP caster.")});
    LinkDriver d(&b.config);
    addModem(d);
    ASSERT_TRUE(b.open(d));
    d.onSecond = [&](int second) {
        if (second == 1) {
            b.rx.rx.send(sentence("$PTVQR,MSG,0,1,0,0,Device initialised.") +
                         sentence("$PTVQR,MSG,0,1,0,0,Connected to the internet."));
            ASSERT_TRUE(until([&] { return d.m_InternetConnected.load() == 1; }));
        }
    };
    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 0), 1);
    const Lines sent = b.rx.sent();
    // Where the caster is comes from the link set-up, the stream and the
    // log-in from the mountpoint's connection.
    const QList<QByteArray> prt = fieldsOf(sent, "$PTVQS,PRT,100,2,0,");
    // Including the mountpoint in the head passes over the NET sentence of the link set-up, which
    // names another one. The two fields left are the password and then the user name, hence net[1]
    // before net[0] in the call of Run.
    const QList<QByteArray> net = fieldsOf(sent, "$PTVQS,NET,102,100,2,0,MNT,");
    ASSERT_EQ(prt.size(), 3) << text(sent);
    ASSERT_EQ(net.size(), 2) << text(sent);
    // One byte more than the file, because the feeder sends at least one P ahead of it.
    ASSERT_TRUE(modem.Run(prt[0], prt[1].toInt(), "MNT", net[1], net[0], file.size() + 1));
    const QByteArray got = modem.got.Data();
    // The number of leading P bytes is not fixed, so it is worked out from the total. Everything
    // before the file must be a P, and the rest must equal the file byte for byte.
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    if (!QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty()) {
        const QMap<int, int> fromFile = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
        // Two empty results would be equal as well, so the file itself must yield message types
        // before the comparison means anything.
        EXPECT_FALSE(fromFile.isEmpty());
        EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), fromFile);
    }
    d.StopOutput();
}

} // namespace
