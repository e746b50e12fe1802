// The correction links of both GRIL-family drivers against a receiver
// scripted on a pseudo-terminal, with a radio or modem behind its
// pass-through: the bytes of every link type and action, the rover input and
// base output, the bounded polls and escapes, and what is refused before
// anything is sent.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <functional>

#include "GrilTestSupport.h"
#include "gnss/core/G2RadioEscape.h"
#include "gnss/drivers/other/GrilCommon.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"

using namespace griltest;

namespace {

// Model numbers for the working profile. They do not choose the driver class, which MakeDriver
// does by its own flag, so each case has to pair the two. Group A and the slots model are both run
// with the second class; group A differs in its power command and in how its modem data port is
// chosen.
constexpr std::uint32_t kJavadModel = 0x00080001, kMarvaneModel = 0x04000004, kGroupA = 0x1000001,
                        kSlotsModel = 0x4000002;

// The receiver's first port unless a case says otherwise.
struct LinkBench : Bench
{
    // The base bench is set up first, so the values here replace whatever it chose for the port.
    LinkBench(std::uint32_t model, int link) : Bench(model, link)
    {
        // Port index 0 is serial port a and 1 is b in both classes. Index 2 is d in the first
        // class but c in the second, so expected bytes cannot be shared between them for that
        // index.
        config.WorkingProfile.Correction.Port.Port = 0;
        config.WorkingProfile.Correction.Port.Baud = 9600;
        // The receiver's error texts and terminal port, so that no query
        // waits out its time.
        for (const char* path : {"/par/net/tcpcl/error", "/par/ntrip/error", "/par/modem/c/err", "/par/mobile/error",
                                 "/par/ppp/error"})
            gril.value(path, "none");
        // The second class asks for this port at each link start and, for group A, derives the
        // modem's data port from it. Tests that depend on the choice set their own value over this
        // one.
        gril.value("/cur/term", "/dev/ser/b");
    }
};

// Pauses counted, not waited: the try counts show, the clock does not.
template <class Driver>
class Linked : public Driver
{
public:
    using Driver::Driver;
    // Shutdown has to run here, while the counters still exist and Pause still resolves to this
    // class. In the base destructor the call would no longer reach the override.
    ~Linked() override { this->Shutdown(); }
    // Atomic, so that a count made on another thread can be read by the test.
    std::atomic<int> pauses{0};
    std::atomic<int> guards{0};

protected:
    // Returns at once. A guard pause adds to both counters, so guards is a part of pauses and not
    // a separate sum.
    void Pause(int ms) override
    {
        ++pauses;
        if (ms == kRadioGuardMs)
            ++guards;
    }
};
using Javad = Linked<G2Javad>;
using Marvane = Linked<G2Marvane>;

// The driver keeps the address of the configuration, which must outlive it; the benches ensure
// this by being declared first. Tests that read the counters or call functions of one class build
// that class directly instead.
std::unique_ptr<G2Base> MakeDriver(bool marvane, CGPSConfig& config)
{
    if (marvane)
        return std::make_unique<Marvane>(&config);
    return std::make_unique<Javad>(&config);
}

// Stops the output on the terminal port before a link is touched. Both classes send this same
// line, so the second class's tests use it too.
const Lines kJavadStop = {"%ack%dm,/cur/term"};
const Lines kJavadStart = {"%ack%em,/cur/term,/msg/jps/DL:1", "%ack%em,/cur/term,/msg/jps/AB:1",
                           "%ack%em,/cur/term,/msg/jps/AP:1", "%ack%em,/cur/term,/msg/jps/NP:1"};
// The same four messages as in the first class, but without the acknowledge prefix and with AP
// before AB. The tests compare whole byte sequences, so the order counts.
const Lines kMarvaneStart = {"em,/cur/term,/msg/jps/DL:1", "em,/cur/term,/msg/jps/AP:1", "em,/cur/term,/msg/jps/AB:1",
                             "em,/cur/term,/msg/jps/NP:1"};

// Sent between switching the base mode off and setting the correction input. Its last four lines
// put the ports and the TCP client back to command mode or no input, so the input mode must come
// after them; set earlier, it would be undone by this list.
const Lines kJavadRover = {
    "%ack%set,/par/rtcm/rover/ver,v2.3",  "%ack%set,/par/rtcm/rover/locdtm,off", "%ack%set,/par/rtcm/rover/usenm,on",
    "%ack%set,/par/rtcm/rover/seqnum,on", "%ack%set,/par/rtcm/rover/mmi,off",    "%ack%set,/par/rtcm/rover/full,def",
    "%ack%set,/par/cmr/rover/glo/type,3", "%ack%set,/par/pos/sp/meas,ca",        "%ack%set,/par/pos/cd/maxage,10",
    "%ack%set,/par/pos/cd/port,any",      "%ack%set,/par/pos/cd/src/mode,any",   "%ack%set,/par/pos/pd/mode,extrap",
    "%ack%set,/par/pos/pd/port,any",      "%ack%set,/par/pos/pd/aflevel,medium", "%ack%set,/par/pos/pd/fixpos,off",
    "%ack%set,/par/pos/pd/meas/ca,on",    "%ack%set,/par/pos/pd/meas/p1,on",     "%ack%set,/par/pos/pd/meas/p2,on",
    "%ack%set,/par/pos/pd/scale,1",       "%ack%set,/par/pos/pd/period,1",       "%ack%set,/par/pos/pd/ion,on",
    "%ack%set,/par/pos/pd/ionr,4000",     "%ack%set,/par/pos/pd/mem,0.9995",     "%ack%set,/par/pos/pd/si,{off,off}",
    "%ack%set,/par/pos/pd/se,on",         "%ack%set,/par/pos/pd/check,17",       "%ack%set,/par/pos/pd/minsat,4",
    "%ack%set,/par/pos/pd/dyn,1",         "%ack%set,/par/pos/pd/env,open",       "%ack%set,/par/pos/pd/ionf,4.0",
    "%ack%set,/par/pos/pd/ref/clean,on",  "%ack%set,/par/pos/pd/ref/keep,off",   "%ack%set,/par/pos/mode/sp,on",
    "%ack%set,/par/pos/mode/cd,on",       "%ack%set,/par/pos/mode/pf,on",        "%ack%set,/par/dev/ser/a/imode,cmd",
    "%ack%set,/par/dev/ser/b/imode,cmd",  "%ack%set,/par/dev/ser/d/imode,none",  "%ack%set,/par/dev/tcpcl/a/imode,none",
};
// Differs from the first class in more than order: a maximum age of 1 instead of 10, a reset of
// the engine, and no lines for the input modes of the ports.
const Lines kMarvaneRover = {
    "%ack%set,/par/rtcm/rover/ver,v2.3",   "%ack%set,/par/rtcm/rover/locdtm,off", "%ack%set,/par/rtcm/rover/usenm,on",
    "%ack%set,/par/rtcm/rover/seqnum,on",  "%ack%set,/par/rtcm/rover/mmi,off",    "%ack%set,/par/rtcm/rover/full,def",
    "%ack%set,/par/cmr/rover/glo/type,3",  "%ack%set,/par/pos/sp/meas,ca",        "%ack%set,/par/pos/cd/maxage,1",
    "%ack%set,/par/pos/pd/mode,extrap",    "%ack%set,/par/pos/pd/aflevel,medium", "%ack%set,/par/pos/pd/fixpos,off",
    "%ack%set,/par/pos/pd/meas/ca,on",     "%ack%set,/par/pos/pd/meas/p1,on",     "%ack%set,/par/pos/pd/meas/p2,on",
    "%ack%set,/par/pos/pd/scale,1",        "%ack%set,/par/pos/pd/period,1",       "%ack%set,/par/pos/pd/ion,on",
    "%ack%set,/par/pos/pd/ionr,4000",      "%ack%set,/par/pos/pd/mem,0.9995",     "%ack%set,/par/pos/pd/si,{off,off}",
    "%ack%set,/par/pos/pd/se,on",          "%ack%set,/par/pos/pd/check,17",       "%ack%set,/par/pos/pd/minsat,4",
    "%ack%set,/par/pos/pd/dyn,1",          "%ack%set,/par/pos/pd/env,open",       "%ack%set,/par/pos/pd/ionf,4.0",
    "%ack%set,/par/pos/pd/ref/clean,on",   "%ack%set,/par/pos/pd/ref/keep,off",   "%ack%set,/par/pos/pd/reset,on",
    "%ack%set,/par/pos/pd/port,any",       "%ack%set,/par/pos/mode/sp,on",        "%ack%set,/par/pos/mode/cd,on",
};

// Takes the whole path under /par/, such as "dev/ser/a". Parity and flow are the words the
// receiver expects, so a case with even parity passes "even".
Lines JavadPort(const char* path, int baud = 9600, const char* parity = "N", const char* flow = "off")
{
    const QByteArray p(path);
    return {"%ack%set,/par/" + p + "/rate," + QByteArray::number(baud), "%ack%set,/par/" + p + "/bits,8",
            "%ack%set,/par/" + p + "/stops,1", "%ack%set,/par/" + p + "/parity," + parity,
            "%ack%set,/par/" + p + "/rtscts," + flow};
}

// Takes the port's letter only. RTS/CTS is expected off in each test of this class, so there is no
// argument for it.
Lines MarvanePort(const char* letter, int baud = 9600, const char* parity = "N")
{
    const QByteArray p = QByteArray("%ack%set,/par/dev/ser/") + letter;
    return {p + "/rate," + QByteArray::number(baud), p + "/bits,8", p + "/stops,1", p + "/parity," + parity,
            p + "/rtscts,off"};
}

// Order matters. The radio's port is sent to the terminal first, then the text that ends the relay
// is set, and the terminal's echo points to /dev/null while its mode changes. The last line joins
// it to the radio's port, and from then on what the driver writes is meant for the radio.
Lines PassOn(const char* letter)
{
    const QByteArray l(letter);
    return {"%ack%set,/par/dev/ser/" + l + "/echo,/cur/term", "%ack%set,/par/dev/ser/" + l + "/imode,echo",
            "%ack%set,/par/cur/term/eoff,QUIT",           "%ack%set,/par/cur/term/echo,/dev/null",
            "%ack%set,/par/cur/term/imode,echo",          "%ack%set,/par/cur/term/echo,/dev/ser/" + l};
}

// The end text has to go first: while the relay is on, a command would be passed to the radio
// instead of being carried out by the receiver. Only then can the terminal and the port return to
// command mode.
Lines PassOff(const char* letter)
{
    const QByteArray l(letter);
    return {"QUIT", "%ack%set,/par/cur/term/imode,cmd", "%ack%set,/par/dev/ser/" + l + "/echo,/dev/null",
            "%ack%set,/par/dev/ser/" + l + "/imode,cmd"};
}

// The Marvane pass-through with RTS/CTS off and back.
Lines FlowPassOn(const char* letter)
{
    // Flow control goes off before the relay starts, since the receiver takes no commands while it
    // runs.
    return Lines{"%ack%set,/par/dev/ser/" + QByteArray(letter) + "/rtscts,off"} + PassOn(letter);
}
// The closing line gives the port back its link setting. That is RTS/CTS off in these tests, so it
// reads the same as the opening one.
Lines FlowPassOff(const char* letter)
{
    return PassOff(letter) + Lines{"%ack%set,/par/dev/ser/" + QByteArray(letter) + "/rtscts,off"};
}

// The second class opens a link with a stop, the question for its terminal port, the power
// commands and the port settings. The default is the pair for models outside group A; group A
// passes its single line.
Lines MarvaneLinkHead(const char* letter, const Lines& power = {"%ack%set,/par/pwr/slots,on",
                                                                  "%ack%set,/par/pwr/switch,{y,y,y}"})
{
    return Lines{"%ack%dm,/cur/term", "%req%print,/cur/term:on"} + power + MarvanePort(letter);
}

// Longer text is cut to the field. strncpy writes no terminator when the source fills the space,
// so the last byte is set by hand.
void SetText(char* field, std::size_t size, const char* value)
{
    std::strncpy(field, value, size - 1);
    field[size - 1] = 0;
}
// The field must be an array: on a pointer, sizeof would give the size of the pointer.
#define SET(field, value) SetText(field, sizeof field, value)

// A GSM modem with its settings and the NTRIP and TCP client targets.
void Modem(structProfileG2& p, int mode)
{
    p.Correction.Mode = 8;
    // Mode 8 leads to the NTRIP client and 4 to the plain TCP client. Both targets are filled in
    // whichever is asked for, with different hosts and ports, so a driver that takes the wrong one
    // shows it in its bytes.
    p.Mobile.Mode = mode;
    SET(p.Mobile.GSM.PIN, "4711");
    SET(p.Mobile.GSM.APN, "internet.example");
    SET(p.Mobile.GSM.Username, "gprsuser");
    SET(p.Mobile.GSM.Password, "Gprs5secret");
    SET(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    SET(p.NTRIP.Username, "casteruser");
    SET(p.NTRIP.Password, "Cast9secret");
    SET(p.Network.IPAddress, "10.1.2.3");
    p.Network.Port = 5017;
}

// Declare it before the bench and the driver. It is then destroyed last, and no callback of theirs
// can reach a box that is gone.
struct WaitBox
{
    // A copy of the global services, taken before the constructor's body replaces two of them and
    // put back whole at the end, so that the next test starts with the former callbacks.
    G2DriverServices saved = driverServices();
    // Guards both lists, as the driver may report from a thread other than the test's.
    std::mutex lock;
    QStringList texts, errors;
    WaitBox()
    {
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            texts.append(t);
        };
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            errors.append(t);
        };
    }
    ~WaitBox() { driverServices() = saved; }
    // Returns a copy made under the lock, so the caller can go through it while the driver still
    // reports.
    QStringList errorList()
    {
        std::lock_guard<std::mutex> g(lock);
        return errors;
    }
};

// The receiver port as the driver had it before the link.
void ExpectPortBack(G2Base& d)
{
    // Used after failed links as well as good ones: a start that returns 0 must still give back
    // the line ends, the framing, the reader's route and the inactivity check. The alert flag is 1
    // in both cases; it falls to 0 with StopDataLink.
    char t[5] = {};
    d.Port().GetTerminators(t);
    EXPECT_EQ(QByteArray(t), QByteArray("\r\n"));
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::TextLines);
    EXPECT_EQ(d.m_ReaderRoute.load(), 0);
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

} // namespace

// ------------------------------------------------------------ rover input

TEST(GrilLink, RoverInputByClassPathAndFormat)
{
    struct Case
    {
        const char* name;
        bool marvane;
        // The correction port is known only after a link start. Without one, the driver switches
        // the base mode off, sends nothing more and still returns 1.
        bool linked; // a link set the correction port first
        // -1 asks for no input at all and 0 for the rover switched off. 1 gives the input mode
        // rtcm, 2 gives rtcm3, and both 4 and 8 give cmr.
        int format;
        // Commands the receiver refuses, each with its reply. They are set after the link start,
        // so they cannot disturb the preparation.
        QMap<QByteArray, QByteArray> refusals;
        int result;
        Lines lines;
    };
    const QByteArray refused = reply("%ack%", "", "ER");
    // The classes count refusals differently. A refused input mode leaves the first class's result
    // at 1 but makes the second class's 0. A refused base mode gives 0, yet the rest of the list
    // is still sent, so a refusal does not end the sequence.
    const QList<Case> cases = {
        {"only base mode off", false, true, -1, {}, 1, {"%ack%set,/par/base/mode/,off"}},
        {"no port yet", false, false, 2, {}, 1, {"%ack%set,/par/base/mode/,off"}},
        {"no port yet, second class", true, false, 2, {}, 1, {"%ack%set,/par/base/mode/,off"}},
        {"rover off counts", false, true, 0, {}, 1,
         Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover + Lines{"%ack%set,/par/rover/mode/,off"}},
        {"rover off refused", false, true, 0, {{"%ack%set,/par/rover/mode/,off", refused}}, 0,
         Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover + Lines{"%ack%set,/par/rover/mode/,off"}},
        {"RTCM 2 on the port path", false, true, 1, {}, 1,
         Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover + Lines{"%ack%set,/par/dev/ser/b/imode,rtcm"}},
        {"a refused input mode is not counted", false, true, 4, {{"%ack%set,/par/dev/ser/b/imode,cmr", refused}}, 1,
         Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover + Lines{"%ack%set,/par/dev/ser/b/imode,cmr"}},
        {"an unknown format sets no input", false, true, 16, {}, 1,
         Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover},
        {"refused base mode", false, true, 2, {{"%ack%set,/par/base/mode/,off", refused}}, 0,
         Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover + Lines{"%ack%set,/par/dev/ser/b/imode,rtcm3"}},
        {"second class: RTCM 3 on its letter", true, true, 2, {}, 1,
         Lines{"%ack%set,/par/base/mode/,off", "%ack%dm,dev/ser/b\r\n"} + kMarvaneRover +
             Lines{"%ack%set,/par/dev/ser/b/imode,rtcm3"}},
        {"second class: CMR+ refused counts", true, true, 8, {{"%ack%set,/par/dev/ser/b/imode,cmr", refused}}, 0,
         Lines{"%ack%set,/par/base/mode/,off", "%ack%dm,dev/ser/b\r\n"} + kMarvaneRover +
             Lines{"%ack%set,/par/dev/ser/b/imode,cmr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b(c.marvane ? kMarvaneModel : kJavadModel, 2);
        // Index 1 is serial port b in both classes, which is why each expected input mode names
        // that port.
        b.config.WorkingProfile.Correction.Port.Port = 1;
        const std::unique_ptr<G2Base> d = MakeDriver(c.marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        if (c.linked)
            ASSERT_EQ(d->StartDataLink(0, 0, 0, 0, 0, 0), 1);
        // Waits until the receiver has taken all that was written; a mark set earlier could leave
        // late bytes of the link start in the part compared.
        ASSERT_TRUE(b.synced(*d));
        const qsizetype mark = b.bytes().size();
        for (auto it = c.refusals.begin(); it != c.refusals.end(); ++it)
            b.gril.reply(it.key(), it.value());
        EXPECT_EQ(d->SetRoverCorrectionInput(c.format), c.result);
        ASSERT_TRUE(b.synced(*d));
        const QByteArray got = b.since(mark);
        // The wire bytes after the last sync of the set-up.
        const qsizetype sync = got.indexOf("%ack%sync\n\r");
        // The sync command is 9 characters and its line end 2, so 11 are skipped. Without a sync
        // in the slice, the whole of it is compared.
        EXPECT_EQ(sync < 0 ? got : got.mid(sync + 11), wire(c.lines));
    }
}

TEST(GrilLink, JavadModemInputPathTakesTheCorrections)
{
    LinkBench b(kJavadModel, 8);
    Modem(b.config.WorkingProfile, 8);
    b.config.WorkingProfile.Correction.Message = 1;
    Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    // With a modem the corrections arrive over the receiver's TCP client, while the modem itself
    // stays on its serial port. The two paths therefore differ, and the input mode must go to the
    // first.
    EXPECT_EQ(d.CorrectionInput(), QByteArray("dev/tcpcl/a"));
    EXPECT_EQ(d.CorrectionPort(), QByteArray("dev/ser/a"));
    const Lines lines = b.lines();
    // This line closes the rover list, so the one after it is the input mode. Were nothing to
    // follow, value() would give an empty text and the check would fail without reading past the
    // list.
    const qsizetype at = lines.indexOf("%ack%set,/par/dev/tcpcl/a/imode,none");
    ASSERT_GE(at, 0);
    // The rover list, then the input mode on the modem's path.
    EXPECT_EQ(lines.value(at + 1), QByteArray("%ack%set,/par/dev/tcpcl/a/imode,rtcm"));
}

// ------------------------------------------------------------ base output

TEST(GrilLink, BaseOutputAtASouthernEasternStation)
{
    for (const bool marvane : {false, true}) {
        SCOPED_TRACE(marvane ? "second class" : "first class");
        LinkBench b(marvane ? kMarvaneModel : kJavadModel, 2);
        b.config.WorkingProfile.Correction.Message = 2;
        const std::unique_ptr<G2Base> d = MakeDriver(marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        // Gives the driver its correction port, a, which the base output then names.
        ASSERT_EQ(d->StartDataLink(0, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(*d));
        const qsizetype mark = b.lines().size();
        // South and east, below zero height: -33.5 becomes S33d30m, 151.25 becomes E151d15m, and
        // -12.34567 is rounded to -12.346. The last argument is the station number, expected in
        // each station field.
        EXPECT_EQ(d->StartBaseOutput(-33.5, 151.25, -12.34567, 7), 1);
        ASSERT_TRUE(b.synced(*d));
        const Lines got = b.lines().mid(mark);
        // Rover and base mode go off and the port's old output is stopped before any parameter
        // changes. The new output comes last, when the station number and the position are in
        // place.
        Lines expected = {"%ack%set,/par/rover/mode/,off", "%ack%set,/par/base/mode/,off",
                          marvane ? "%ack%dm,dev/ser/a" : "%ack%dm,dev/ser/a",
                          "%ack%set,/par/rtcm/base/ver,v2.3", "%ack%set,/par/rtcm/base/locdtm,off",
                          "%ack%set,/par/rtcm/base/sys,{on,on}", "%ack%set,/par/rtcm/base/svm,0",
                          "%ack%set,/par/rtcm/base/health,good", "%ack%set,/par/rtcm/base/meas/ca,on",
                          "%ack%set,/par/rtcm/base/meas/p1,off", "%ack%set,/par/rtcm/base/meas/p2,off",
                          "%ack%set,/par/cmr/base/motion,unknown", "%ack%set,/par/cmr/base/meas/p2,on",
                          "%ack%set,/par/cmr/base/pcode,off", "%ack%set,/par/cmr/base/glo/type,3",
                          "%ack%set,/par/ref/avg/mode,off", "%ack%set,/par/rtcm/base/stid,7"};
        // The second class also sets the station number for RTCM 3 by a command of its own.
        if (marvane)
            expected << "%ack%set,/par/rtcm3/base/stid,7";
        expected << "%ack%set,/par/cmr/base/desc,{\"7\",\"7\",\"7\"}" << "%ack%set,/par/cmr/base/stid,7";
        // The same position goes to four parameters: GPS and GLONASS, each for the marker and the
        // antenna reference point.
        for (const char* parameter :
             {"/par/ref/pos/gps/geo", "/par/ref/pos/glo/geo", "/par/ref/arp/gps/geo", "/par/ref/arp/glo/geo"})
            expected << "%ack%set," + QByteArray(parameter) + ",{W84,S33d30m00.00000s,E151d15m00.00000s,-12.346}";
        expected << (marvane ? "%ack%em,/dev/ser/a,/msg/rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}"
                             : "%ack%em,/dev/ser/a,/msg/rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}");
        EXPECT_EQ(got, expected);
    }
}

TEST(GrilLink, BaseOutputCommandByFormatAndMessageSet)
{
    struct Case
    {
        bool marvane;
        // The format is the link's message type. The set matters for RTCM 2 alone: 4 is the
        // messages of 1 followed by those of 2, and 3 has no output.
        int format, set;
        QByteArray output; // empty: none sent
    };
    const QList<Case> cases = {
        {false, 1, 1, "%ack%em,/dev/ser/a,/msg/rtcm{/18:1,/19:1,/22:15,/3:15}"},
        {false, 1, 2, "%ack%em,/dev/ser/a,/msg/rtcm{/1:1,/31:1,/3:15}"},
        {false, 1, 4, "%ack%em,/dev/ser/a,/msg/rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}"},
        {false, 1, 3, ""},
        {false, 4, 1, "%ack%em,/dev/ser/a,/msg/cmr{/10:1,/0:1,/1:10}"},
        {false, 8, 1, "%ack%em,/dev/ser/a,/msg/cmr{/10:1,/0:1,/9:1}"},
        {false, 16, 1, ""},
        // The second class's RTCM 2 and CMR texts carry no "/msg/".
        {true, 1, 1, "%ack%em,/dev/ser/a,rtcm{/18:1,/19:1,/22:15,/3:15}"},
        {true, 1, 2, "%ack%em,/dev/ser/a,rtcm{/1:1,/31:1,/3:15}"},
        {true, 1, 4, "%ack%em,/dev/ser/a,rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}"},
        {true, 1, 3, ""},
        {true, 4, 1, "%ack%em,/dev/ser/a,cmr{/10:1,/0:1,/1:10}"},
        {true, 8, 1, "%ack%em,/dev/ser/a,cmr{/10:1,/0:1,/9:1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::asprintf("%d %d %d", c.marvane, c.format, c.set).toStdString());
        LinkBench b(c.marvane ? kMarvaneModel : kJavadModel, 2);
        b.config.WorkingProfile.Correction.Message = c.format;
        b.config.WorkingProfile.Correction.MsgRTCM = c.set;
        const std::unique_ptr<G2Base> d = MakeDriver(c.marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        ASSERT_EQ(d->StartDataLink(0, 0, 0, 0, 0, 0), 1);
        // The output is refused on purpose. A result of 0 then proves that the driver sent it and
        // counted the answer, while a case without output is left at 1.
        if (!c.output.isEmpty())
            b.gril.reply(c.output, reply("%ack%", "", "ER"));
        // A refused output fails the start; with none to send, the modes decide.
        EXPECT_EQ(d->StartBaseOutput(10, 20, 30, 1), c.output.isEmpty() ? 1 : 0);
        ASSERT_TRUE(b.synced(*d));
        const Lines lines = b.lines();
        const QByteArray last = lines.value(lines.size() - 1);
        // With no output to send, the last command is the last of the four position parameters.
        // This shows that the sequence ran to its end and was not broken off.
        if (c.output.isEmpty())
            EXPECT_TRUE(last.startsWith("%ack%set,/par/ref/arp/glo/geo,")) << last.toStdString();
        else
            EXPECT_EQ(last, c.output);
    }
}

// The position texts against GeographicLib's own DMS conversion, including
// seconds that round up to a whole minute.
TEST(GrilLink, ReferencePositionDmsMatchesGeoConvert)
{
    if (QStandardPaths::findExecutable(QStringLiteral("GeoConvert")).isEmpty())
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    // The fourth latitude has 59.999996 seconds, which five decimals round to 60.00000. The carry
    // has to pass through its 59 minutes and give 13 degrees, 0 minutes. The tiny negative values
    // test that the letter follows the sign even where degrees and minutes are 0.
    const QList<QPair<double, double>> positions = {
        {-33.5, 151.25},
        {55.758333333333, 37.62},
        {47.999999999, -122.999999999},          // 59.9999964" rounds up to the next degree
        {12.0 + 59.0 / 60 + 59.999996 / 3600, -0.000001},
        {-0.0000001, 179.9999999},
        {89.123456789, -45.54321},
    };
    QByteArray input;
    // Twelve decimals, so the text handed over does not itself move a value across a rounding
    // limit.
    for (const auto& p : positions)
        input += QByteArray::number(p.first, 'f', 12) + ' ' + QByteArray::number(p.second, 'f', 12) + '\n';
    QProcess geo;
    geo.start(QStringLiteral("GeoConvert"), {QStringLiteral("-d"), QStringLiteral("-p"), QStringLiteral("4")});
    ASSERT_TRUE(geo.waitForStarted(5000));
    geo.write(input);
    // GeoConvert reads until its input ends; without this it would keep waiting and the next line
    // would run into its time limit.
    geo.closeWriteChannel();
    ASSERT_TRUE(geo.waitForFinished(10000));
    const QList<QByteArray> theirs = geo.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(theirs.size(), positions.size());
    // GeoConvert: 33d30'00.00000"S 151d15'00.00000"E.
    const auto normal = [](QByteArray dms) {
        // Turns 33d30'00.00000"S into S33d30m00.00000s. The letter moves to the front, and the
        // last two characters, the quote and the letter, are cut off. Degrees and minutes pass
        // through a number, which drops leading zeros as the driver does (00' becomes 0m); the
        // seconds stay as text, so their digits are compared as printed.
        const char letter = dms.at(dms.size() - 1);
        dms.chop(2);
        const qsizetype d = dms.indexOf('d'), m = dms.indexOf('\'');
        return QByteArray(1, letter) + QByteArray::number(dms.left(d).toInt()) + 'd' +
               QByteArray::number(dms.mid(d + 1, m - d - 1).toInt()) + 'm' + dms.mid(m + 1) + 's';
    };
    for (int i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(theirs[i].toStdString());
        const QList<QByteArray> pair = theirs[i].trimmed().split(' ');
        ASSERT_EQ(pair.size(), 2);
        const QByteArray ours =
            gril::ReferencePosition("/par/ref/pos/gps/geo", positions[i].first, positions[i].second, 1.5);
        // The height carries a plus sign when it is positive and has three decimals.
        EXPECT_EQ(ours, "%ack%set,/par/ref/pos/gps/geo,{W84," + normal(pair[0]) + ',' + normal(pair[1]) + ",+1.500}");
        EXPECT_FALSE(ours.contains("60.00000"));
    }
}

// ------------------------------------------------------------- data links

TEST(GrilLink, NoLinkOnlyStopsAndRestartsTheOutput)
{
    {
        LinkBench b(kJavadModel, 1);
        Javad d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(d));
        // Link type 1 touches neither port nor radio, so the whole traffic is the stop and the
        // start of the output.
        EXPECT_EQ(b.bytes(), wire(kJavadStop + kJavadStart));
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        // A started link holds the alert flag at 1 even when it is no link at all; stopping is
        // what clears it.
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
    {
        LinkBench b(kMarvaneModel, 1);
        Marvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The action makes no difference without a link: this one asks for 2 and gets the same
        // short sequence, with the second class's start lines.
        EXPECT_EQ(d.StartDataLink(2, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.bytes(), wire(kJavadStop + kMarvaneStart));
    }
}

// Golden sequences of the first class: link type, radio kind, action, port.
TEST(GrilLink, JavadLinksSendTheirBytes)
{
    struct Case
    {
        const char* name;
        // Action 1 prepares a rover and so adds the rover list and the input mode; 0 sets up the
        // link alone. The port is an index: 0 to 2 are a, b and d, and anything beyond the table,
        // such as 7, falls back to a.
        int link, radio, action, port;
        int result;
        Lines lines;
    };
    const Lines uhfOff = {"%ack%set,/par/modem/c/mode,off", "%req-off%print,/par/modem/c/state:on"};
    const Lines rover = Lines{"%ack%set,/par/base/mode/,off"} + kJavadRover;
    // Radio 8192 on index 2 is the receiver's own modem: it is asked whether it is ready, and
    // there are no port settings and no pass-through. Radio 2 is an outside one, reached through
    // the relay even where there is nothing to set, and radio 16 gets no commands at all.
    const QList<Case> cases = {
        {"receiver port only, an index beyond the table is port a", 2, 1, 0, 7, 1,
         kJavadStop + JavadPort("dev/ser/a") + kJavadStart},
        {"outside radio, rover: pass-through on and off", 4, 2, 1, 1, 1,
         kJavadStop + JavadPort("dev/ser/b") + PassOn("b") + PassOff("b") + rover +
             Lines{"%ack%set,/par/dev/ser/b/imode,rtcm3"} + kJavadStart},
        {"internal UHF for a rover: the modem's port has no settings", 4, 8192, 1, 2, 1,
         kJavadStop + Lines{"%req-ready%print,/par/modem/c/state:on"} + rover +
             Lines{"%ack%set,/par/dev/ser/d/imode,rtcm3"} + kJavadStart},
        {"another radio kind: no radio commands", 4, 16, 0, 0, 1, kJavadStop + JavadPort("dev/ser/a") + kJavadStart},
        {"flow control and parity", 2, 1, 0, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b(kJavadModel, c.link);
        structProfileG2& p = b.config.WorkingProfile;
        p.Radio.Model = c.radio;
        p.Correction.Port.Port = c.port;
        p.Correction.Message = 2;
        Lines expected = c.lines;
        // The case with empty lines changes the port settings and builds its expectation here:
        // parity 2 is sent as "even" and flow 2 as "on".
        if (expected.isEmpty()) {
            p.Correction.Port.Parity = 2;
            p.Correction.Port.Flow = 2;
            p.Correction.Port.Baud = 38400;
            expected = kJavadStop + JavadPort("dev/ser/b", 38400, "even", "on") + kJavadStart;
        }
        Javad d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The position and station number belong to a base. No case here starts one, so none of
        // these values may appear in the bytes.
        EXPECT_EQ(d.StartDataLink(c.action, 0, -33.5, 151.25, 10, 7), c.result);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.bytes(), wire(expected)) << b.bytes().toStdString();
        ExpectPortBack(d);
        EXPECT_FALSE(b.gril.relaying());
    }
}

TEST(GrilLink, JavadInternalUhfIsReadIntoTheAttachedRecord)
{
    LinkBench b(kJavadModel, 4);
    structProfileG2& p = b.config.WorkingProfile;
    p.Radio.Model = 8192;
    p.Correction.Port.Port = 2;
    b.gril.value("/par/modem/c/uhf/link/freq", "438125");
    // The modem reports dBm and the record holds milliwatts: 10 to the power of 2.7 is 501.19,
    // stored as 501.
    b.gril.value("/par/modem/c/uhf/link/pwr", "27");
    b.gril.value("/par/modem/c/uhf/link/prot", "tmotx");
    b.gril.value("/par/modem/c/uhf/link/protst/tmo/scr", "5");
    b.gril.value("/par/modem/c/uhf/link/protst/tmo/space", "12500");
    Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    RadioModemSetup record;
    // Action 3 reads the radio's settings. The record travels in the window handle argument, so it
    // has to stay alive for the whole call.
    EXPECT_EQ(d.StartDataLink(3, reinterpret_cast<HWND>(&record), 0, 0, 0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    // Reading sends questions only. The modem is neither switched nor set, unlike when the record
    // is written.
    EXPECT_EQ(b.bytes(), wire(kJavadStop +
                              Lines{"%req%print,/par/modem/c/uhf/link/freq:on", "%req%print,/par/modem/c/uhf/link/pwr:on",
                                    "%req%print,/par/modem/c/uhf/link/prot:on",
                                    "%req%print,/par/modem/c/uhf/link/protst/tmo/scr:on",
                                    "%req%print,/par/modem/c/uhf/link/protst/tmo/space:on"} +
                              kJavadStart));
    EXPECT_EQ(record.m_Frequency, 438125.0);
    EXPECT_EQ(record.m_Power, 501);
    EXPECT_EQ(record.m_Protocol, 13);
    // None of the five questions asks for a list of protocols, so these numbers come from the
    // driver. Only the first m_ProtocolCount entries are compared.
    EXPECT_EQ(QList<int>(record.m_ProtocolIds, record.m_ProtocolIds + record.m_ProtocolCount),
              QList<int>({1, 2, 7, 8, 12, 13}));
    EXPECT_EQ(record.m_Scrambling, 5);
    EXPECT_EQ(record.m_ChannelSpacing, 12500);
}

TEST(GrilLink, JavadInternalUhfIsWrittenInDbmAndProtocolCodes)
{
    struct Case
    {
        // Written as whole dBm between 15 and 30. 500 mW is 26.99 and is cut to 26; 5 mW is 6.99
        // and is raised to 15; 2000 mW is 33.01 and is lowered to 30. 0 has no logarithm and must
        // also end at 15.
        int milliwatts, protocol;
        Lines writes;
    };
    const QList<Case> cases = {
        {500, 13,
         {"%ack%set,/par/modem/c/uhf/link/pwr,26", "%ack%set,/par/modem/c/uhf/link/prot,tmotx",
          "%ack%set,/par/modem/c/uhf/link/protst/tmo/scr,3", "%ack%set,/par/modem/c/uhf/link/protst/tmo/space,25000"}},
        // Below and above the modem's range: raised and lowered.
        {5, 1,
         {"%ack%set,/par/modem/c/uhf/link/pwr,15", "%ack%set,/par/modem/c/uhf/link/prot,simrx",
          "%ack%set,/par/modem/c/uhf/link/protst/sim/scr,3", "%ack%set,/par/modem/c/uhf/link/protst/sim/space,25000"}},
        {2000, 8,
         {"%ack%set,/par/modem/c/uhf/link/pwr,30", "%ack%set,/par/modem/c/uhf/link/prot,trmtx",
          "%ack%set,/par/modem/c/uhf/link/protst/trm/scr,3", "%ack%set,/par/modem/c/uhf/link/protst/trm/space,25000"}},
        // The last family has no protocol command and only a spacing.
        {1000, 15, {"%ack%set,/par/modem/c/uhf/link/pwr,30", "%ack%set,/par/modem/c/uhf/link/protst/stl/space,25000"}},
        {0, 0, {"%ack%set,/par/modem/c/uhf/link/pwr,15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliwatts);
        LinkBench b(kJavadModel, 4);
        b.config.WorkingProfile.Radio.Model = 8192;
        b.config.WorkingProfile.Correction.Port.Port = 2;
        Javad d(&b.config);
        ASSERT_TRUE(b.open(d));
        RadioModemSetup record;
        record.m_Frequency = 438125;
        record.m_Power = c.milliwatts;
        // The protocol decides which family's scrambling and spacing commands follow. 1, 8 and 13
        // each send their name and both values; 0 sends none of the three.
        record.m_Protocol = c.protocol;
        record.m_Scrambling = 3;
        record.m_ChannelSpacing = 25000;
        // Action 4 writes the record, passed through the window handle argument as for reading.
        EXPECT_EQ(d.StartDataLink(4, reinterpret_cast<HWND>(&record), 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(d));
        // The modem is switched off, and its state asked for, before the frequency and the other
        // values are written.
        EXPECT_EQ(b.bytes(), wire(kJavadStop +
                                  Lines{"%ack%set,/par/modem/c/mode,off", "%req-off%print,/par/modem/c/state:on",
                                        "%ack%set,/par/modem/c/uhf/link/freq,438125"} +
                                  c.writes + kJavadStart));
    }
}

// A modem that never reaches its state: the poll's tries, a pause between
// each two, and a failure.
TEST(GrilLink, StatePollsAreBoundedByTheirTries)
{
    LinkBench b(kJavadModel, 1);
    // The state stays at ready whatever the driver sets, so waiting for off cannot succeed.
    b.gril.value("/par/modem/c/state", "ready");
    Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The return value runs the other way round from StartDataLink's: here 1 is the failure, and 0
    // says that the modem is in the state asked for.
    EXPECT_EQ(d.SetUhfModemMode(0), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived("%req-off%print,/par/modem/c/state:on"), 25);
    // 25 tries have 24 gaps. A pause after the last try would only delay the failure.
    EXPECT_EQ(d.pauses.load(), 24);
    // Already ready: one look and nothing switched.
    EXPECT_EQ(d.SetUhfModemMode(1), 0);
    EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/modem/c/mode,uhf"), 0);
}

// An outside radio behind the pass-through that stops answering in the
// middle of its read: the link fails, and the receiver, the port and the
// output are back as before.
TEST(GrilLink, PassThroughEndsWhenTheRadioFallsSilent)
{
    LinkBench b(kJavadModel, 4);
    b.config.WorkingProfile.Radio.Model = 2;
    b.config.WorkingProfile.Correction.Port.Port = 1;
    radiosim::pacificCrestRead(b.radio);
    // Has to follow the scripted read, since it replaces one of its answers: the radio takes this
    // command and says nothing.
    b.radio.on(radiosim::pc({1, 0x2A}), {});
    Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    // One unanswered command fails the whole link, but the cleanup below is the same as after a
    // good one.
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(b.synced(d));
    // The radio heard only what the relay passed: its own commands.
    const QList<QByteArray> heard = b.radio.taken();
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first(), QByteArray("+++"));
    EXPECT_TRUE(heard.contains(radiosim::pc({1, 0x2A})));
    EXPECT_FALSE(b.gril.relaying());
    // Exactly one end text for the one relay that was opened.
    EXPECT_EQ(b.gril.quits(), 1);
    const Lines lines = b.lines();
    // Three lines put the terminal and port b back into command mode and four restart the output.
    // The end text before them is not among these seven; the count of quits covers it.
    EXPECT_EQ(lines.mid(lines.size() - 7), Lines({"%ack%set,/par/cur/term/imode,cmd",
                                                  "%ack%set,/par/dev/ser/b/echo,/dev/null",
                                                  "%ack%set,/par/dev/ser/b/imode,cmd"}) + kJavadStart);
    ExpectPortBack(d);
    EXPECT_EQ(d.IsOutputOn(), 1);
}

TEST(GrilLink, JavadUhfRadioOnAnotherPortIsAnOutsideDigitalRadio)
{
    LinkBench b(kJavadModel, 4);
    b.config.WorkingProfile.Radio.Model = 8192;
    // The port decides what radio 8192 is: on index 2 it is the built-in modem, on any other, as
    // here on a, a radio reached through the pass-through.
    b.config.WorkingProfile.Correction.Port.Port = 0;
    radiosim::digitalUhfRead(b.radio);
    Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    // No record is handed over, so the settings read go to the driver's own radio configuration,
    // checked below by its channel count.
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    const QList<QByteArray> heard = b.radio.taken();
    // The first digital dialect: its escape, then its temperature and version.
    EXPECT_EQ(heard.mid(0, 3), QList<QByteArray>({"+++", "state temp", "info sw"}));
    // The radio has to be returned to passing data, or it would stay in command mode after the
    // relay ends.
    EXPECT_EQ(heard.last(), QByteArray("datamode"));
    EXPECT_GT(d.m_RadioConfig.GetChannelCount(), 0);
    const Lines head = kJavadStop + JavadPort("dev/ser/a") + PassOn("a");
    EXPECT_EQ(b.lines().mid(0, head.size()), head);
    ExpectPortBack(d);
}

// ------------------------------------------------------- the second class

TEST(GrilLink, MarvaneRadioSwitchByWhatItReports)
{
    struct Case
    {
        const char* name;
        // What the radio answers to the question for its switch. The driver compares it with the
        // wanted position and writes only when they differ, so a switch already in place costs no
        // save.
        QByteArray reported;
        int position;
        int result;
        QByteArray radioBytes; // between the pass-through's on and off
    };
    // The escape "++++" has no line end and therefore runs into the next command in the raw bytes.
    // "datamode" closes each case, also the failed one, where the answer 7 leads to no setting at
    // all.
    const QList<Case> cases = {
        {"already there: nothing set or saved", "1", 1, 1, "++++state temp\r\nlink rfsw\r\ndatamode\r\n"},
        {"the other way: set and saved", "0", 1, 1,
         "++++state temp\r\nlink rfsw\r\nlink rfsw 1\r\nsave\r\ndatamode\r\n"},
        {"to position 0", "1", 0, 1, "++++state temp\r\nlink rfsw\r\nlink rfsw 0\r\nsave\r\ndatamode\r\n"},
        {"a reply other than 0 or 1", "7", 1, 0, "++++state temp\r\nlink rfsw\r\ndatamode\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b(kMarvaneModel, 2);
        b.radio.on("++++", {"@00"});
        b.radio.on("state temp", {"31 C"});
        b.radio.on("link rfsw", {c.reported});
        b.radio.on("link rfsw 0", {"@00"});
        b.radio.on("link rfsw 1", {"@00"});
        b.radio.on("save", {"@00"});
        Marvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The link start gives the driver the port, a, that the pass-through then uses. Its bytes
        // are kept out of the comparison by the mark.
        ASSERT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(d));
        const qsizetype mark = b.bytes().size();
        EXPECT_EQ(d.SetRadioSwitch(c.position), c.result);
        ASSERT_TRUE(b.synced(d));
        QByteArray got = b.since(mark);
        got = got.mid(got.indexOf("%ack%sync\n\r") + 11);
        // The radio's texts must lie wholly between the two halves of the pass-through: a byte
        // sent earlier would reach the receiver as a command.
        EXPECT_EQ(got, wire(FlowPassOn("a")) + c.radioBytes + wire(FlowPassOff("a"))) << got.toStdString();
        EXPECT_FALSE(b.gril.relaying());
    }
}

// A radio that never takes "++++": eight tries a guard time apart, each
// followed by "datamode"; the GSM link fails and the pass-through ends.
TEST(GrilLink, MarvaneRadioThatNeverAnswersEndsTheModemLink)
{
    // Nothing is scripted for the radio here, so each escape goes unanswered.
    LinkBench b(kGroupA, 8);
    Modem(b.config.WorkingProfile, 8);
    Marvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(b.synced(d));
    QList<QByteArray> expected;
    // "datamode" follows every failed escape, so a radio that did hear it without answering is not
    // left in command mode.
    for (int i = 0; i < 8; ++i)
        expected << "++++" << "datamode";
    EXPECT_EQ(b.radio.taken(), expected);
    // Guard times lie between the tries only: eight tries make seven.
    EXPECT_EQ(d.guards.load(), 7);
    EXPECT_FALSE(b.gril.relaying());
    // The link gives up at the radio switch; not one setting of the modem connection may have been
    // sent.
    EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/ppp/modem,arwest"), 0);
    ExpectPortBack(d);
}

namespace {

// The receiver's radio and GSM modem as they answer a good start.
void RadioAndModem(RadioSim& radio, const QByteArray& signal = "+CSQ: 17,99\r\nOK")
{
    // One simulated device plays both parts: "++++" is the radio's escape and "+++" the modem's.
    // The switch already reports 1, the position for the modem, so a good start sends neither a
    // set nor a save for it.
    radio.on("++++", {"@00"});
    radio.on("state temp", {"31 C"});
    radio.on("link rfsw", {"1"});
    radio.on("+++", {"OK"});
    radio.on("ate0", {"OK"});
    // The first number of the answer is the signal. 17 lets the start go on; a test passes 99 to
    // stand for no signal.
    radio.on("at+csq", {signal});
}

} // namespace

TEST(GrilLink, MarvaneModemWithoutSignalFailsAfterItsTries)
{
    // Comes before the bench and the driver, so it is still there for whatever they report while
    // closing.
    WaitBox box;
    LinkBench b(kMarvaneModel, 8);
    Modem(b.config.WorkingProfile, 4);
    RadioAndModem(b.radio, "+CSQ: 99,99\r\nOK");
    Marvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(b.synced(d));
    // The signal is asked for twenty times before the driver gives up.
    EXPECT_EQ(b.radio.taken().count("at+csq"), 20);
    // The last value read is kept even though the link failed, and the published status says so in
    // words.
    EXPECT_EQ(d.SignalQuality(), 99);
    G2Data data;
    d.GetData(data);
    EXPECT_EQ(data.m_Correction.m_Status, QStringLiteral("No signal"));
    EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/ppp/modem,arwest"), 0);
    EXPECT_FALSE(b.gril.relaying());
    // Two relays were opened and both ended: one for the radio's switch and one for the modem's
    // signal.
    EXPECT_EQ(b.gril.quits(), 2);
    ExpectPortBack(d);
}

// A whole GSM start of a group A receiver on its modem port, raw radio and
// modem texts included: the forced port values, the data port chosen by
// the terminal port, the TCP client and its rover input.
TEST(GrilLink, MarvaneGsmTcpStartSendsItsBytes)
{
    LinkBench b(kGroupA, 8);
    structProfileG2& p = b.config.WorkingProfile;
    Modem(p, 4);
    // The modem's port, c in this class. The baud rate, parity and flow set next are deliberately
    // not those of the modem, so that the driver has to replace them.
    p.Correction.Port.Port = 2;
    p.Correction.Port.Baud = 9600;
    p.Correction.Port.Parity = 2;
    p.Correction.Port.Flow = 2;
    p.Correction.Message = 2;
    p.Network.NMEA = 1;
    // Replaces the bench's terminal port b. For a group A receiver, terminal a leads to data port
    // d.
    b.gril.value("/cur/term", "/dev/ser/a");
    RadioAndModem(b.radio);
    Marvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    // The working profile keeps the modem port's values.
    EXPECT_EQ(p.Correction.Port.Baud, 38400);
    EXPECT_EQ(p.Correction.Port.Parity, 0);
    EXPECT_EQ(p.Correction.Port.Flow, 0);
    EXPECT_EQ(d.CorrectionPort(), QByteArray("d"));
    // The radio's texts stand outside wire() because they keep their own line ends. The first
    // three lines of the head are taken and its port lines left out, as those assume 9600 baud.
    // The relay is opened twice, for the radio and for the modem. Each client is switched off and
    // polled before it is set, and the rover input on port d is ready before the TCP client is
    // switched on.
    const QByteArray expected =
        wire(MarvaneLinkHead("c", {"%ack%set,/par/pwr/switch/2,y"}).mid(0, 3)) +
        wire(MarvanePort("c", 38400) + Lines{"%ack%set,/par/rover/mode/,off"} + FlowPassOn("c")) +
        "++++state temp\r\nlink rfsw\r\ndatamode\r\n" + wire(FlowPassOff("c") + FlowPassOn("c")) +
        "+++ate0\r\nat+csq\r\n" + wire(FlowPassOff("c")) +
        wire({"%ack%set,/par/modem/c/pin,\"4711\"", "%ack%set,/par/ppp/modem,arwest", "%ack%set,/par/ppp/debug,off",
              "%ack%set,/par/ppp/speed,115200", "%ack%set,/par/ppp/gprs/dial,\"*99***1#\"",
              "%ack%set,/par/modem/c/mode,off", "%req-off%print,/par/ppp/state:on",
              "%ack%set,/par/ppp/gprs/pdp/apn,\"internet.example\"", "%ack%set,/par/ppp/gprs/user,\"gprsuser\"",
              "%ack%set,/par/ppp/gprs/passwd,\"Gprs5secret\"", "%ack%set,/par/modem/c/mode,gprs",
              "%req-connected%print,/par/ppp/state:on", "%ack%set,/par/ntrip/mode,off",
              "%req-off%print,/par/ntrip/state:on", "%ack%set,/par/mobile/debug,off", "%ack%set,/par/mobile/mode,off",
              "%req-off%print,/par/mobile/state:on", "%ack%set,/par/mobile/service,ip",
              "%ack%set,/par/mobile/ip/addr,10.1.2.3", "%ack%set,/par/mobile/ip/port,5017",
              "%ack%set,/par/mobile/ip/user,\"\"", "%ack%set,/par/mobile/ip/passwd,\"\"",
              "%ack%set,/par/mobile/data/port,/dev/ser/d", "%ack%set,/par/mobile/ip/gga,10",
              "%ack%set,/par/base/mode/,off", "%ack%dm,dev/ser/d\r\n"}) +
        wire(kMarvaneRover + Lines{"%ack%set,/par/dev/ser/d/imode,rtcm3", "%ack%set,/par/mobile/mode,on",
                                   "%req-available%print,/par/mobile/state:on", "%req%print,/par/mobile/error:on"} +
             kMarvaneStart);
    EXPECT_EQ(b.bytes(), expected) << b.bytes().toStdString();
    ExpectPortBack(d);
}

TEST(GrilLink, MarvaneModemDataPortByModelAndTerminal)
{
    struct Case
    {
        std::uint32_t model;
        // The receiver's answer to the question for its terminal port.
        QByteArray terminal;
        QByteArray port;
    };
    // Group A takes a data port away from the terminal: d for a, a for d, and c for b. The other
    // two models use b for the terminals tried here.
    const QList<Case> cases = {
        {kGroupA, "/dev/ser/a", "d"}, {kGroupA, "/dev/ser/d", "a"}, {kGroupA, "/dev/ser/b", "c"},
        {kMarvaneModel, "/dev/ser/a", "b"}, {kSlotsModel, "/dev/ser/d", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::asprintf("%x %s", c.model, c.terminal.constData()).toStdString());
        LinkBench b(c.model, 8);
        Modem(b.config.WorkingProfile, 8);
        b.config.WorkingProfile.Correction.Port.Port = 2;
        b.gril.value("/cur/term", c.terminal);
        RadioAndModem(b.radio);
        Marvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        // After the start, the correction port is the data port by its letter and no longer the
        // modem's own port, index 2 of the profile.
        EXPECT_EQ(d.CorrectionPort(), c.port);
        // The NTRIP client leaves its rover input to the connection.
        EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/base/mode/,off"), 0);
        // Now the rover input is set, on that same data port. The client's data port and the input
        // mode must name the same letter, or the corrections would arrive where nothing reads
        // them.
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 1), 1);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/ntrip/data/port,/dev/ser/" + c.port), 1);
        EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/dev/ser/" + c.port + "/imode,cmr"), 1);
    }
}

TEST(GrilLink, MarvaneRadioKindsThroughThePassThrough)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int radio, action;
        // Exactly what the radio took, in order. An empty list means that no relay text reached
        // it.
        QList<QByteArray> heard; // by the radio
        int result;
    };
    // The hopping radio gets the profile's channel, 3, as its base and is sent back to data with
    // "ato". Group A's own radio needs the switch at 0 while it reports 1, so it is set and saved.
    // Outside group A, the radio kind of the last case sends nothing and the start still succeeds.
    const QList<Case> cases = {
        {"frequency hopping, rover", kMarvaneModel, 256, 1,
         {"+++", "%%set,modem/fh/type,1", "%%set,modem/fh/base,3", "ato"}, 1},
        {"own radio of group A, rover: the switch to the radio", kGroupA, 4096, 1,
         {"++++", "state temp", "link rfsw", "link rfsw 0", "save", "datamode"}, 1},
        {"own radio outside group A: nothing", kMarvaneModel, 0x40000, 2, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b(c.model, 4);
        b.config.WorkingProfile.Radio.Model = c.radio;
        b.config.WorkingProfile.Radio.Channel = 3;
        // A format with no input mode, so that these cases are about the radio alone.
        b.config.WorkingProfile.Correction.Message = 16;
        b.radio.on("+++", {"OK"});
        for (const char* t : {"%%set,modem/fh/type,1", "%%set,modem/fh/base,3", "ato"})
            b.radio.on(t, {"OK"});
        RadioAndModem(b.radio);
        // Added after RadioAndModem, which has no answers for setting position 0 or for saving.
        for (const char* t : {"link rfsw 0", "save"})
            b.radio.on(t, {"@00"});
        Marvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.action, 0, 1, 2, 3, 4), c.result);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.radio.taken(), c.heard);
        EXPECT_FALSE(b.gril.relaying());
        ExpectPortBack(d);
    }
}

// ------------------------------------------------- NTRIP through the modem

TEST(GrilLink, NtripConnectAndDisconnectThroughTheReceiver)
{
    struct Case
    {
        const char* name;
        bool marvane;
        // An empty name is the request to disconnect: the client is switched off and polled, and
        // no rover input is set.
        const char* mountpoint;
        Lines lines;
    };
    // The classes differ in order. The first switches its client on, waits for the connection and
    // then sets the rover input. The second sets the input first and switches the client on
    // afterwards. The second also finishes with two reference settings, even when it disconnects.
    const QList<Case> cases = {
        {"first class, connect", false, "MNT",
         kJavadStop +
             Lines{"%ack%set,/par/net/tcpcl/mode,off", "%req-off%print,/par/net/tcpcl/state:on",
                   "%ack%set,/par/net/tcpcl/ntrip/nmea,10", "%ack%set,/par/net/tcpcl/ntrip/mountpt,MNT",
                   "%ack%set,/par/net/tcpcl/mode,ntrip", "%req-connected%print,/par/net/tcpcl/state:on",
                   "%ack%set,/par/base/mode/,off"} +
             kJavadRover +
             Lines{"%ack%set,/par/dev/tcpcl/a/imode,rtcm3", "%req%print,/par/net/tcpcl/error:on"} + kJavadStart},
        {"first class, an empty mountpoint disconnects", false, "",
         kJavadStop +
             Lines{"%ack%set,/par/net/tcpcl/mode,off", "%req-off%print,/par/net/tcpcl/state:on",
                   "%req%print,/par/net/tcpcl/error:on"} +
             kJavadStart},
        {"second class, connect", true, "MNT",
         kJavadStop +
             Lines{"%ack%set,/par/ntrip/mode,off", "%req-off%print,/par/ntrip/state:on",
                   "%ack%set,/par/ntrip/data/port,/dev/ser/b", "%ack%set,/par/ntrip/caster/nmea,10",
                   "%ack%set,/par/ntrip/caster/mountpt,MNT", "%ack%set,/par/base/mode/,off", "%ack%dm,dev/ser/b\r\n"} +
             kMarvaneRover +
             Lines{"%ack%set,/par/dev/ser/b/imode,rtcm3", "%ack%set,/par/ntrip/mode,on",
                   "%req-data%print,/par/ntrip/state:on", "%req%print,/par/ntrip/error:on",
                   "%ack%set,/par/pos/pd/ref/clean,on", "%ack%set,/par/pos/pd/ref/keep,off"} +
             kMarvaneStart},
        {"second class, an empty mountpoint disconnects", true, "",
         kJavadStop +
             Lines{"%ack%set,/par/ntrip/mode,off", "%req-off%print,/par/ntrip/state:on",
                   "%req%print,/par/ntrip/error:on", "%ack%set,/par/pos/pd/ref/clean,on",
                   "%ack%set,/par/pos/pd/ref/keep,off"} +
             kMarvaneStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench b(c.marvane ? kMarvaneModel : kJavadModel, 8);
        Modem(b.config.WorkingProfile, 8);
        b.config.WorkingProfile.Correction.Message = 2;
        RadioAndModem(b.radio);
        const std::unique_ptr<G2Base> d = MakeDriver(c.marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        // The connection needs the link's ports, so the link is started first and its bytes are
        // left out by the mark.
        ASSERT_EQ(d->StartDataLink(1, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(*d));
        const qsizetype mark = b.bytes().size();
        EXPECT_EQ(d->ConnectNtripViaReceiver(c.mountpoint, 0, 1), 1);
        ASSERT_TRUE(b.synced(*d));
        QByteArray got = b.since(mark);
        got = got.mid(got.indexOf("%ack%sync\n\r") + 11);
        EXPECT_EQ(got, wire(c.lines)) << got.toStdString();
    }
}

// The first class's GSM start: a modem already online is not restarted; one
// that is not goes off and back online, each poll within its tries.
TEST(GrilLink, JavadGsmModemRestartsOnlyWhenNotOnline)
{
    // Ends with a single look at the modem's state, and that answer decides whether the restart
    // below is sent.
    const Lines head = kJavadStop + JavadPort("dev/ser/a") +
                       Lines{"%ack%set,/par/net/tcpcl/mode,off", "%ack%set,/par/modem/c/type,gsm",
                             "%ack%set,/par/net/ppp/gprs/user,gprsuser",
                             "%ack%set,/par/net/ppp/gprs/passwd,Gprs5secret",
                             "%ack%set,/par/net/ppp/gprs/pdp/apn,internet.example",
                             "%ack%set,/par/modem/c/pin,\"4711\"", "%req-connect%print,/par/modem/c/state:on"};
    const Lines restart = {"%ack%set,/par/modem/c/mode,off", "%req-off%print,/par/modem/c/state:on",
                           "%ack%set,/par/modem/c/mode,gprs", "%req-connect%print,/par/modem/c/state:on"};
    // Common to both ways. The caster's data are written once the TCP client is off, with an empty
    // mountpoint, since that is set only when the user connects.
    const Lines tail = Lines{"%req%print,/par/modem/c/err:on", "%ack%set,/par/net/tcpcl/mode,off",
                             "%req-off%print,/par/net/tcpcl/state:on", "%ack%set,/par/net/tcpcl/ntrip/name,\"\"",
                             "%ack%set,/par/net/tcpcl/ntrip/addr,caster.example",
                             "%ack%set,/par/net/tcpcl/ntrip/port,2101",
                             "%ack%set,/par/net/tcpcl/ntrip/user,\"casteruser\"",
                             "%ack%set,/par/net/tcpcl/ntrip/passwd,\"Cast9secret\"",
                             "%ack%set,/par/net/tcpcl/ntrip/mountpt,\"\"", "%req%print,/par/net/tcpcl/error:on",
                             "%ack%set,/par/base/mode/,off"} +
                       kJavadRover + Lines{"%ack%set,/par/dev/tcpcl/a/imode,rtcm3"} + kJavadStart;
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "searching");
        WaitBox box;
        LinkBench b(kJavadModel, 8);
        Modem(b.config.WorkingProfile, 8);
        b.config.WorkingProfile.Correction.Message = 2;
        // Three answers for three questions: the first "detect" causes the restart, the second is
        // the first poll after it, and "connect" ends the poll at its second try.
        if (!online)
            b.rx.script("%req-connect%print,/par/modem/c/state:on",
                        {reply("%req-connect%", "/par/modem/c/state=detect"),
                         reply("%req-connect%", "/par/modem/c/state=detect"),
                         reply("%req-connect%", "/par/modem/c/state=connect")});
        Javad d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(b.synced(d));
        Lines expected = head;
        // The restart list already holds one question for the state; the extra one is the second
        // try.
        if (!online)
            expected += restart + Lines{"%req-connect%print,/par/modem/c/state:on"};
        EXPECT_EQ(b.bytes(), wire(expected + tail)) << b.bytes().toStdString();
        // One pause, between the two polls after the restart. A modem already online needs none.
        EXPECT_EQ(d.pauses.load(), online ? 0 : 1);
    }
}

TEST(GrilLink, SourcetableOnlyForModemAndInternetLinks)
{
    for (const bool marvane : {false, true}) {
        LinkBench b(marvane ? kMarvaneModel : kJavadModel, 4);
        const std::unique_ptr<G2Base> d = MakeDriver(marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        // With a radio link both calls return 1 and write nothing: there is nothing to ask, which
        // is not a failure.
        EXPECT_EQ(d->GetNtripSourcetableViaReceiver(0), 1);
        EXPECT_EQ(d->ConnectNtripViaReceiver("MNT", 0, 0), 1);
        ASSERT_TRUE(b.synced(*d));
        EXPECT_EQ(b.bytes(), QByteArray());
    }
}

// The receiver's modem relays a live caster's table line by line; the
// driver's table is the one the controller reads from the same caster.
TEST(GrilLink, SourcetableThroughTheReceiverEqualsTheCastersOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable own;
    // The table as the controller reads it straight from the caster is the measure for the one
    // relayed by the receiver.
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    ASSERT_GT(own.GetCount(), 0);
    const QByteArray raw = str2str::RawSourcetable(caster.Port());
    // Without its end mark the driver's read would run to its time limit and fail, so this is
    // checked before the table is used.
    ASSERT_TRUE(raw.contains("ENDSOURCETABLE"));
    for (const bool marvane : {false, true}) {
        SCOPED_TRACE(marvane ? "second class" : "first class");
        const QByteArray id = marvane ? "%req-sourcetable%" : "%req%";
        const QByteArray path = marvane ? "/par/ntrip/caster/table=" : "/par/net/tcpcl/ntrip/table=";
        QList<QByteArray> frames;
        // Each line that is not blank becomes one receiver reply of its own, with the identifier
        // and path the class uses. Blank lines are left out.
        for (const QByteArray& line : str2str::AsRelayed(raw).split('\n'))
            if (!line.trimmed().isEmpty())
                frames << reply(id, path + line.trimmed());
        LinkBench b(marvane ? kMarvaneModel : kJavadModel, 8);
        b.gril.reply(marvane ? "%req-sourcetable%print,/par/ntrip/caster/table:on"
                             : "%req%print,/par/net/tcpcl/ntrip/table:on",
                     frames.join("\r\n"));
        const std::unique_ptr<G2Base> d = MakeDriver(marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        EXPECT_EQ(d->GetNtripSourcetableViaReceiver(0), 1);
        // The comparison gives a list of differences, so a failure prints what differs and not
        // just that something does.
        EXPECT_EQ(str2str::TableDifferences(d->m_Sourcetable, own), QStringList());
    }
}

// A caster that never sends its end mark: the read gives up at its wait,
// fails, and the driver asks the receiver for the link's error as after
// any failed table.
TEST(GrilLink, ATableWithoutItsEndMarkFailsAtTheWait)
{
    for (const bool marvane : {false, true}) {
        SCOPED_TRACE(marvane ? "second class" : "first class");
        const QByteArray id = marvane ? "%req-sourcetable%" : "%req%";
        const QByteArray path = marvane ? "/par/ntrip/caster/table=" : "/par/net/tcpcl/ntrip/table=";
        const QByteArray request = marvane ? "%req-sourcetable%print,/par/ntrip/caster/table:on"
                                           : "%req%print,/par/net/tcpcl/ntrip/table:on";
        const QByteArray errorQuery = marvane ? "%req%print,/par/ntrip/error:on" : "%req%print,/par/net/tcpcl/error:on";
        LinkBench b(marvane ? kMarvaneModel : kJavadModel, 8);
        // A good opening and one complete entry, but no end mark: having read an entry is not
        // enough for success.
        b.gril.reply(request, reply(id, path + "SOURCETABLE 200 OK") + "\r\n" +
                                  reply(id, path + "STR;MNT;Place;RTCM 3;1004(1);2;GPS;NET;DEU;50.1;8.5;0;0;gen;none;B;N;9600;"));
        const std::unique_ptr<G2Base> d = MakeDriver(marvane, b.config);
        // The wait is a member of each class and not of their base. The cast is valid because
        // MakeDriver built exactly that class from the same flag. 300 ms keep the test short.
        if (marvane)
            static_cast<G2Marvane&>(*d).m_SourcetableWaitMs = 300;
        else
            static_cast<G2Javad&>(*d).m_SourcetableWaitMs = 300;
        ASSERT_TRUE(b.open(*d));
        EXPECT_EQ(d->GetNtripSourcetableViaReceiver(0), 0);
        ASSERT_TRUE(b.synced(*d));
        const QByteArray sent = b.bytes();
        ASSERT_TRUE(sent.contains(request)) << sent.toStdString();
        // Were the error question missing, its index would be -1 and the comparison would fail as
        // well, so this one line checks both presence and order.
        EXPECT_GT(sent.indexOf(errorQuery), sent.indexOf(request)) << sent.toStdString();
    }
}

// --------------------------------------------- the controller's internet

TEST(GrilLink, InternetCasterThatFailsLeavesTheRoverInputAlone)
{
    // Started only to be given a free port number. Once it is stopped nothing listens there, and a
    // connection to that port fails.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int closed = probe.Port();
    probe.Stop();
    for (const bool marvane : {false, true}) {
        LinkBench b(marvane ? kMarvaneModel : kJavadModel, 1024);
        structProfileG2& p = b.config.WorkingProfile;
        str2str::UseCaster(p, closed);
        const std::unique_ptr<G2Base> d = MakeDriver(marvane, b.config);
        // Short times for connecting and retrying, as the failure has to be waited out in both
        // classes.
        d->Internet().Timing.ConnectWait = 300;
        d->Internet().Timing.RetryPause = 50;
        ASSERT_TRUE(b.open(*d));
        EXPECT_EQ(d->ConnectNtripViaReceiver("MNT", 0, 0), 0);
        ASSERT_TRUE(b.synced(*d));
        // Not one byte to the receiver: its present correction input stays as it was when the
        // caster cannot be reached.
        EXPECT_EQ(b.bytes(), QByteArray());
        d->Internet().Disconnect();
    }
}

// Starts str2str, so it stays out of the thread-sanitizer run.
TEST(GrilLinkPeer, InternetCorrectionsReachTheForwardPortUnchanged)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    // A pseudo-terminal that stands for the port to which the corrections are forwarded; the next
    // lines bind it to a port number the driver can open.
    PtySink forward;
    constexpr int kForwardPort = 86;
    IoSerialPort::SetDevicePath(kForwardPort, QString::fromLocal8Bit(forward.Path()));
    str2str::FedCaster<PtySink> caster(file, forward);
    ASSERT_TRUE(caster.Running());
    LinkBench b(kMarvaneModel, 1024);
    structProfileG2& p = b.config.WorkingProfile;
    str2str::UseCaster(p, caster.Port());
    p.Internet.DataPort = kForwardPort;
    p.Correction.Port.Baud = 115200;
    Marvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    G2Internet& link = d.Internet();
    // The caster may still be starting, so the start is handed over as a function that can be
    // called again.
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&d] { return d.StartDataLink(1, 0, 0, 0, 0, 0); }), 1);
    EXPECT_EQ(link.ForwardMode.load(), 1);
    // The NTRIP client's rover input waits for the connection.
    EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/base/mode/,off"), 0);
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    // At least one probe byte comes ahead of the file, hence one more than its size. The wait ends
    // after 30 seconds at the latest.
    ASSERT_TRUE(forward.WaitFor(file.size() + 1, 30000)) << forward.Data().size();
    const QByteArray got = forward.Data();
    // How many probe bytes arrive is not fixed, so their number is what exceeds the file. All of
    // them must come before the first correction byte: one in the middle would change the data.
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    EXPECT_EQ(b.rx.timesReceived("%ack%set,/par/dev/ser/a/imode,rtcm3"), 1);
    // The link is ended before the port number loses its path, so the driver is not left
    // forwarding to it.
    d.StopDataLink();
    IoSerialPort::SetDevicePath(kForwardPort, QString());
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    // A second judge: convbin must count the same messages of each type in what was forwarded as
    // in the file itself.
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), theirs);
}

// ------------------------------------------------------- unsafe settings

TEST(GrilLink, UnsafeSettingsAreRefusedBeforeAnyCommand)
{
    struct Case
    {
        const char* name;
        bool marvane;
        // The client must be the one that uses the setting: the caster's host and password are
        // tested with 8 and the TCP host with 4. The SIM and GPRS settings serve both.
        int mode;
        std::function<void(structProfileG2&)> spoil;
        const char* setting;
    };
    // Each character has a meaning in the receiver's commands: a comma parts path and value,
    // braces enclose a list, quotes a text and percent signs a command's identifier, and a line
    // end closes the command. Within a value it would change how the line is read.
    const QList<Case> cases = {
        {"PIN with a quote", false, 8, [](structProfileG2& p) { SET(p.Mobile.GSM.PIN, "12\"4"); }, "SIM PIN"},
        {"APN with a comma", true, 8, [](structProfileG2& p) { SET(p.Mobile.GSM.APN, "a,b"); }, "APN"},
        {"GPRS user with a brace", false, 4, [](structProfileG2& p) { SET(p.Mobile.GSM.Username, "u}"); },
         "GPRS user"},
        {"GPRS password with a line end", true, 4, [](structProfileG2& p) { SET(p.Mobile.GSM.Password, "p\r\nx"); },
         "GPRS password"},
        {"caster host with a percent sign", false, 8, [](structProfileG2& p) { SET(p.NTRIP.IPAddress, "h%ack%"); },
         "Caster host"},
        {"caster password with a tab", true, 8, [](structProfileG2& p) { SET(p.NTRIP.Password, "a\tb"); },
         "Caster password"},
        {"TCP host with a comma", true, 4, [](structProfileG2& p) { SET(p.Network.IPAddress, "1.2.3.4,x"); },
         "TCP host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        LinkBench b(c.marvane ? kMarvaneModel : kJavadModel, 8);
        Modem(b.config.WorkingProfile, c.mode);
        // After Modem, which would otherwise write its good value over the spoilt one.
        c.spoil(b.config.WorkingProfile);
        const std::unique_ptr<G2Base> d = MakeDriver(c.marvane, b.config);
        ASSERT_TRUE(b.open(*d));
        EXPECT_EQ(d->StartDataLink(1, 0, 0, 0, 0, 0), 0);
        ASSERT_TRUE(b.synced(*d));
        EXPECT_EQ(b.bytes(), QByteArray());
        const QStringList errors = box.errorList();
        // One message and no more, and it names the setting at fault so that the user knows which
        // field to change.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QLatin1String(c.setting))) << errors.first().toStdString();
    }
    // Mountpoints from a caster's table, on both link types.
    for (const char* name : {"MNT,x", "MNT\r\n%ack%set,/par/reset,yes", "M{1}", "M%20", "M\"", "with space"}) {
        // The name is checked for the receiver's modem and for the controller's own internet link,
        // although only the first writes it to the receiver.
        for (const int link : {8, 1024}) {
            SCOPED_TRACE(QString::asprintf("%s %d", name, link).toStdString());
            WaitBox box;
            LinkBench b(kJavadModel, link);
            Javad d(&b.config);
            ASSERT_TRUE(b.open(d));
            EXPECT_EQ(d.ConnectNtripViaReceiver(name, 0, 0), 0);
            ASSERT_TRUE(b.synced(d));
            EXPECT_EQ(b.bytes(), QByteArray());
            EXPECT_EQ(box.errorList().size(), 1);
        }
    }
}

// ----------------------------------------------------------------- trace

TEST(GrilLink, NoSecretReachesTheTrace)
{
    for (const bool marvane : {false, true}) {
        SCOPED_TRACE(marvane ? "second class" : "first class");
        // A new folder for each class, so the second run cannot read the first one's trace.
        qvtest::TempFolder dir;
        CGPSSerial::SetTraceSetting(1);
        {
            LinkBench b(marvane ? kMarvaneModel : kJavadModel, 8);
            Modem(b.config.WorkingProfile, 8);
            RadioAndModem(b.radio);
            const std::unique_ptr<G2Base> d = MakeDriver(marvane, b.config);
            // Set before the port is opened, so that the trace goes to this file from the first
            // command on.
            d->Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
            ASSERT_TRUE(b.open(*d));
            EXPECT_EQ(d->StartDataLink(1, 0, 0, 0, 0, 0), 1);
            EXPECT_EQ(d->ConnectNtripViaReceiver("MNT", 0, 0), 1);
            ASSERT_TRUE(b.synced(*d));
            // The receiver got them in the clear.
            EXPECT_TRUE(b.bytes().contains("Gprs5secret"));
            EXPECT_TRUE(b.bytes().contains("Cast9secret"));
            // Closed before the file is read below.
            d->Port().Close();
        }
        // The setting is shared by all ports and is put back, so that later tests do not write
        // traces.
        CGPSSerial::SetTraceSetting(0);
        const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
        // The user name is expected in the file. This proves that the commands were traced at all:
        // in an empty trace the checks below would pass without meaning anything.
        EXPECT_TRUE(trace.contains("casteruser")) << trace.left(400).constData();
        // The PIN is looked for together with its command, because four digits alone could turn up
        // elsewhere by chance.
        for (const char* secret : {"Gprs5secret", "Cast9secret", "pin,\"4711"})
            EXPECT_FALSE(trace.contains(secret)) << secret;
    }
}
