/*
 * Exercises G2Base, the common base of the receiver drivers, through small test drivers. In the
 * command tests a ScriptedReceiver answers on a device path; the driver's reader thread passes
 * frames to a parser, whose verdict ends the waiting SendCommand. The publishing tests fill
 * m_Working, call PublishPosition and read the result with GetData. The program around the driver
 * is replaced by function objects in the shared driverServices(), which ServicesGuard puts back
 * afterwards. Drivers that override operations call Shutdown in their own destructor, so that no
 * thread calls into a half-destroyed object.
 */
#include <gtest/gtest.h>

#include <GeographicLib/UTMUPS.hpp>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

#include "BaseSlotTable.h"
#include "PositionFixture.h"
#include "coordsys/RtcmFrames.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "platform/io/SerialPort.h"
#include "support/Gpsfake.h"
#include "support/RecordedLogs.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"

#include <poll.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port numbers that the tests tie to a pseudo terminal with IoSerialPort::SetDevicePath, so that
// the normal opening by number reaches it.
constexpr int kPort = 41;
constexpr int kForwardPort = 42;

// Only the destructor: every slot keeps the base answer.
class BareDriver : public G2Base
{
public:
    using G2Base::G2Base;
    // Ends the driver's threads while the object is still whole. Once this body has run, a virtual
    // call from a running thread would land in the base class. Derived test drivers with overrides
    // of their own repeat the call for the same reason.
    ~BareDriver() override { Shutdown(); }
};

// Answers "OK" with acceptance and "NO" with refusal; identifies itself with
// HELLO and switches baud with BAUD <rate>.
class TextDriver : public G2Base
{
public:
    using G2Base::G2Base;
    ~TextDriver() override { Shutdown(); }
    // Returns 1 for a frame it recognises and sets the verdict, 0 for accepted and 1 for refused.
    // For any other frame it returns 0 and leaves the verdict alone, so a waiting command goes on
    // waiting.
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const QByteArray f(frame, length);
        if (f == "OK")
            *verdict = 0;
        else if (f == "NO")
            *verdict = 1;
        else
            return 0;
        return 1;
    }
    // One try with a wait of one second. The connection goes on only if the receiver answers OK,
    // which is also how the search for the baud rate notices that it has found the receiver.
    int OpenSession() override { return SendCommand("HELLO\r\n", 0, 1, 1, 0) == kAccepted ? 1 : 0; }
    // Success means that the receiver accepted the command, not that it really changed to this
    // rate; the automatic baud test contains a receiver that goes elsewhere.
    int SetPortBaudRate(int baud) override
    {
        const QByteArray c = "BAUD " + QByteArray::number(baud) + "\r\n";
        return SendCommand(c.constData(), 0, 1, 1, 0) == kAccepted ? 1 : 0;
    }
    int ConfigureReceiver() override { return 1; }
    int StartPositionOutput() override { return 1; }
    int StartRawLogging(const char*, int, int) override { return startResult; }
    int StopRawLogging() override { return stopResult; }
    int GetRawLogFileName(QString* name) override
    {
        // Counts the questions to the receiver, so that a test can tell a remembered logging state
        // from a newly asked one.
        ++asked;
        *name = QStringLiteral("RAW001");
        return 1;
    }
    // Does nothing, which spares the tests the driver's real pauses.
    void Pause(int) override {}
    int startResult = 1;
    int stopResult = 1;
    int asked = 0;
};

// Copies the shared services when it is created and puts them back when it is destroyed. The test
// lambdas capture locals by reference; left in place, they would reach into dead objects when a
// later test calls them.
class ServicesGuard
{
public:
    ServicesGuard() : m_saved(driverServices()) {}
    ~ServicesGuard() { driverServices() = m_saved; }

private:
    G2DriverServices m_saved;
};

} // namespace

TEST(DriverInterface, EverySlotOfADriverWithoutOverridesGivesTheBaseAnswer)
{
    CGPSConfig config;
    BareDriver d(&config);
    d.m_Constellations = 12;
    BaseSlotTable table(d);
    // Pins the size of the table, so an operation added to it or taken out is noticed here before
    // the answers are compared.
    ASSERT_EQ(table.operations.size(), 86u); // slot 0, the destructor, runs at the end
    for (const BaseSlot& sl : table.operations)
        EXPECT_EQ(sl.call(), sl.expected) << "slot " << sl.slot;
    // Without OpenSession the connection fails.
    ServicesGuard guard;
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Port.Port = 999; // no such device
    config.WorkingProfile.Port.Baud = 9600;
    EXPECT_EQ(d.StartConnectThread(1, QString()), 0);
    // A connect that fails while opening the port leaves the data-flow flag at its starting value
    // of 1.
    EXPECT_EQ(d.IsDataFlowing(), 1);
}

// ------------------------------------------------------------ connect requests

namespace {

// Records the driver operations the connection thread calls; every one of
// them answers `answer`.
class RequestDriver : public BareDriver
{
public:
    using BareDriver::BareDriver;
    ~RequestDriver() override { Shutdown(); }
    // The last word of the entry tells whether the old station had already been cleared when the
    // link was started, so the log also records the order of clearing and starting.
    int StartDataLink(int action, HWND, double lat, double lon, double h, int id) override
    {
        log << QStringLiteral("StartDataLink(%1,%2,%3,%4,%5,%6)").arg(action).arg(lat).arg(lon).arg(h).arg(id)
                   .arg(m_Working.m_Correction.m_StationId.isEmpty() ? QStringLiteral("reset") : QStringLiteral("kept"));
        return answer;
    }
    int StopDataLink() override { log << QStringLiteral("StopDataLink"); return answer; }
    int SetRoverCorrectionInput(int v) override { log << QStringLiteral("SetRoverCorrectionInput(%1)").arg(v); return answer; }
    int GetNtripSourcetableViaReceiver(int confirmed) override
    {
        log << QStringLiteral("GetNtripSourcetable(%1)").arg(confirmed);
        return answer;
    }
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int gga) override
    {
        log << QStringLiteral("ConnectNtrip(%1,%2,%3)").arg(QString::fromLatin1(mountpoint)).arg(format).arg(gga);
        return answer;
    }
    int FormatMemory() override { log << QStringLiteral("FormatMemory"); return answer; }
    int SetLBandConfig() override { log << QStringLiteral("SetLBandConfig"); return answer; }
    int GetLBandConfig() override { log << QStringLiteral("GetLBandConfig"); return answer; }
    // Logs the length instead of waiting, so the pauses become part of the expected sequence at no
    // cost in time.
    void Pause(int ms) override { log << QStringLiteral("Pause(%1)").arg(ms); }

    QStringList log;
    int answer = 1;
};

// A wait box that stays up until the connection thread ends it.
struct WaitBox
{
    // Stands in for the wait box. runWait blocks the calling thread on the event until the
    // connection thread reports through endWait, and then answers true if no error text came. The
    // limit of 30 seconds keeps a missing report from hanging the test.
    WaitBox()
    {
        driverServices().endWait = [this](const QString& e) {
            error = e;
            ended.Set();
        };
        driverServices().runWait = [this](const QString& t, const QString&) {
            title = t;
            ended.Wait(30000);
            return error.isEmpty();
        };
    }
    // Needed between two requests: the event stays set after the first, and the next wait would
    // return before its thread had done anything.
    void reset()
    {
        ended.Reset();
        error.clear();
        title.clear();
    }
    // Not set at first, and reset by hand, so a report that arrives before runWait begins to wait
    // is not lost.
    CEvent ended{false, true};
    QString error;
    QString title;
};

} // namespace

// The record a reader of the driver gets shares no text with the driver's
// own: the reader's thread lets go of its copy while the driver's thread
// replaces the texts it published, and neither waits for the other.
TEST(DriverInterface, TheDataHandedOutOwnsItsTexts)
{
    CGPSConfig config;
    BareDriver d(&config);
    G2DataCorrection& c = d.m_Working.m_Correction;
    c.m_StationId = QStringLiteral("0007");
    c.m_Format = QStringLiteral("RTCM 3.2");
    c.m_Status = QStringLiteral("Fixed");
    c.m_RefAntenna = QStringLiteral("TRM59800.00");
    c.m_NetAddress = QStringLiteral("caster.example");
    d.PublishPosition(1, 0);
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    const G2DataCorrection& got = out.m_Correction;
    // The rows refer to the texts instead of copying them. A copied QString shares its data with
    // the original, and isDetached() would then answer false although the record itself is in
    // order.
    const struct
    {
        const QString& text;
        const char* expected;
    } texts[] = {{got.m_StationId, "0007"},
                 {got.m_Format, "RTCM 3.2"},
                 {got.m_Status, "Fixed"},
                 {got.m_RefAntenna, "TRM59800.00"},
                 {got.m_NetAddress, "caster.example"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.expected);
        EXPECT_EQ(t.text, QLatin1String(t.expected));
        // True while nobody else holds the same text data, which is what lets two threads drop or
        // replace their texts independently.
        EXPECT_TRUE(t.text.isDetached());
    }
}

TEST(DriverConnect, EachRequestRunsItsOperationsAndEndsTheWaitWithTheirVerdict)
{
    ServicesGuard guard;
    WaitBox box;
    CGPSConfig config;
    structProfileG2& profile = config.WorkingProfile;
    profile.Reference.Latitude = 47.5;
    profile.Reference.Longitude = 9.25;
    profile.Reference.Height = 500;
    profile.Reference.ID = 7;
    std::strcpy(profile.NTRIP.CasterMountpoint, "MOUNT1");
    profile.NTRIP.CasterFormat = 2;
    profile.NTRIP.CasterNMEA = 1;
    struct Case { int request; int answer; int result; QStringList log; bool correctionReset; };
    // A row holds the request, the answer of the operations, the expected result, the expected
    // calls and whether the station was cleared. Request 2 clears it before starting, so it is
    // gone even after a failure; request 6 clears it only on success. Request 3 succeeds although
    // its operations answer 0. Request 10 calls none of the logged operations and ends with
    // success.
    const Case cases[] = {
        {2, 1, 1, {"StartDataLink(1,47.5,9.25,500,7,reset)", "Pause(2000)"}, true},
        {2, 0, 0, {"StartDataLink(1,47.5,9.25,500,7,reset)", "StopDataLink"}, true},
        {3, 0, 1, {"SetRoverCorrectionInput(-1)", "StopDataLink"}, false},
        {4, 1, 1, {"StartDataLink(1,47.5,9.25,500,7,reset)", "Pause(2000)"}, true},
        {5, 1, 1, {"GetNtripSourcetable(0)"}, false},
        {5, 0, 0, {"GetNtripSourcetable(0)"}, false},
        {6, 1, 1, {"ConnectNtrip(MOUNT1,2,1)"}, true},
        {6, 0, 0, {"ConnectNtrip(MOUNT1,2,1)"}, false},
        {7, 1, 1, {"FormatMemory"}, false},
        {7, 0, 0, {"FormatMemory"}, false},
        {8, 1, 1, {"SetLBandConfig", "Pause(1000)"}, false},
        {8, 0, 0, {"SetLBandConfig"}, false},
        {9, 1, 1, {"GetLBandConfig", "Pause(1000)"}, false},
        {9, 0, 0, {"GetLBandConfig"}, false},
        {10, 0, 1, {}, false},
    };
    for (const Case& c : cases) {
        RequestDriver d(&config);
        d.answer = c.answer;
        d.m_DataLinkAction = 1;
        d.m_RestartConfirmed = 0;
        // A station left from an earlier link; what becomes of it tells whether the request
        // cleared the correction data.
        d.m_Working.m_Correction.m_StationId = QStringLiteral("OLD");
        box.reset();
        const QString name = QStringLiteral("request %1 answering %2").arg(c.request).arg(c.answer);
        EXPECT_EQ(d.StartConnectThread(c.request, QStringLiteral("Custom")), c.result) << name.toStdString();
        EXPECT_EQ(box.title, "Custom") << name.toStdString();
        // The error text and the result must agree: a failed request ends the wait with a text, a
        // successful one without.
        EXPECT_EQ(box.error.isEmpty(), c.result == 1) << name.toStdString();
        EXPECT_EQ(d.log.join(u' ').toStdString(), c.log.join(u' ').toStdString()) << name.toStdString();
        EXPECT_EQ(d.m_Working.m_Correction.m_StationId.isEmpty(), c.correctionReset) << name.toStdString();
    }
}

TEST(DriverConnect, AConnectionThreadThatCannotStartEndsTheWaitAtOnce)
{
    struct NoThreads : RequestDriver {
        using RequestDriver::RequestDriver;
        // Acts as a system that refuses a new thread. No thread exists then to end the wait, so
        // StartConnectThread has to do it itself, with an error text; the empty log shows that the
        // operation was not run on the caller's thread instead.
        bool LaunchConnectThread() override { return false; }
    };
    ServicesGuard guard;
    WaitBox box;
    CGPSConfig config;
    NoThreads d(&config);
    EXPECT_EQ(d.StartConnectThread(7, QString()), 0);
    EXPECT_FALSE(box.error.isEmpty());
    EXPECT_TRUE(d.log.isEmpty());
}

// Without a language module the wait still says what runs: a title for
// each request but the two whose caller names it, a status for every one,
// and no blank step on the way.
TEST(DriverConnect, EachRequestsWaitSaysWhatRunsWithoutALanguageModule)
{
    // The texts below are the built-in ones only while no application object exists, so this is
    // checked first.
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    ServicesGuard guard;
    QString title, status;
    QStringList steps;
    CEvent ended{false, true};
    driverServices().endWait = [&](const QString&) { ended.Set(); };
    driverServices().runWait = [&](const QString& t, const QString& s) {
        title = t;
        status = s;
        ended.Wait(30000);
        return true;
    };
    // Collects the progress texts. An empty one would blank the wait box on the way, which is
    // checked after each request.
    driverServices().setWaitText = [&](const QString& t) { steps.append(t); };
    CGPSConfig config;
    for (int request = 1; request <= 9; ++request) {
        SCOPED_TRACE(request);
        RequestDriver d(&config);
        ended.Reset();
        title.clear();
        status.clear();
        steps.clear();
        d.StartConnectThread(request, QString());
        // Requests 8 and 9 leave the title empty when the caller gives none; requests 1 to 7 bring
        // their own.
        EXPECT_EQ(title.isEmpty(), request >= 8) << title.toStdString();
        EXPECT_FALSE(status.isEmpty());
        EXPECT_FALSE(steps.contains(QString())) << steps.join(u'|').toStdString();
        // A started link says so.
        if (request == 2)
            EXPECT_EQ(steps.size(), 1);
    }
}

TEST(DriverConnect, BluetoothThatCannotConnectFailsWithItsText)
{
    ServicesGuard guard;
    WaitBox box;
    int saved = 0;
    driverServices().saveSettings = [&] { ++saved; return 1; };
    CGPSConfig config;
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Port.Port = -1;
    config.WorkingProfile.Port.Baud = 9600;
    BareDriver d(&config);
    EXPECT_EQ(d.StartConnectThread(1, QString()), 0);
    EXPECT_FALSE(box.error.isEmpty());
    EXPECT_EQ(saved, 1); // settings saved before the device is tried
    // The failed attempt leaves no Bluetooth port recorded in the driver.
    EXPECT_EQ(d.m_BluetoothPort, 0);
}

// ------------------------------------------------------------ send and wait

class SendFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGPSSerial::SetSettleMilliseconds(0);
        ASSERT_FALSE(rx.deviceName().isEmpty());
        // From here on, opening port 41 leads to the scripted receiver, so the driver uses its
        // normal serial code. TearDown removes the link again, because the mapping is shared by
        // the whole program.
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        config.WorkingProfile.Mode = 4;
        config.WorkingProfile.Port.Port = kPort;
        config.WorkingProfile.Port.Baud = 9600;
        // These counters are atomic because the services are called from the connection and reader
        // threads while the test reads them.
        driverServices().saveSettings = [this] { ++saves; return 1; };
        driverServices().postToolBarMove = [this] { ++moves; };
    }
    void TearDown() override { IoSerialPort::SetDevicePath(kPort, QString()); }
    void open(TextDriver& d)
    {
        // Switched off before opening, so that quiet times between commands do not take the
        // receiver offline. The inactivity tests switch it on again themselves.
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
    }

    // The reader posts its redraw after it gave the verdict that ended the
    // command: wait a bounded time for it.
    int movesReaching(int count) const
    {
        const std::uint32_t t0 = G2DataSatelliteList::TickCount();
        while (moves.load() < count && G2DataSatelliteList::TickCount() - t0 < 5000)
            std::this_thread::yield();
        return moves.load();
    }

    // The drivers are locals of the test bodies, so they are shut down before the receiver, the
    // configuration and the counters in this fixture are destroyed.
    ServicesGuard guard;
    ScriptedReceiver rx;
    CGPSConfig config;
    std::atomic<int> saves{0};
    std::atomic<int> moves{0};
};

TEST_F(SendFixture, VerdictsAndTriesDecideTheResultCode)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> replies;
        int wait;
        int tries;
        ReplyVerdict code;
        int written;
    };
    // The wait is in seconds and counts per try. A refusal uses up one try and the command is
    // written again: NO, NO, OK with three tries gives three writes and acceptance. With no tries
    // nothing is written; with no wait the command is written once per try and ends without a
    // verdict.
    const Case cases[] = {
        {"accepted", {"OK"}, 2, 1, kAccepted, 1},
        {"refused on the only try", {"NO"}, 2, 1, kRefused, 1},
        {"refused twice, then accepted", {"NO", "NO", "OK"}, 2, 3, kAccepted, 3},
        {"silent receiver", {}, 1, 2, kNoReply, 2},
        {"tries 0: nothing written", {"OK"}, 2, 0, kNoReply, 0},
        {"wait 0: written once per try, no answer awaited", {}, 0, 3, kNoReply, 3},
        {"foreign reply: no verdict", {"JUNK"}, 1, 1, kNoReply, 1},
    };
    rx.start();
    TextDriver d(&config);
    open(d);
    int n = 0;
    for (const Case& c : cases) {
        // A text of its own for each case, so that the receiver's count belongs to this case
        // alone.
        const QByteArray cmd = "CMD" + QByteArray::number(++n);
        rx.script(cmd, c.replies);
        EXPECT_EQ(d.SendCommand((cmd + "\r\n").constData(), 0, c.wait, c.tries, 10), c.code) << c.name;
        // Replies still travelling are drained before the next case.
        rx.script("SYNC", {"OK"});
        // SYNC travels behind everything written before it. Once it is answered, the receiver has
        // read the earlier writes and the count below is final.
        EXPECT_EQ(d.SendCommand("SYNC\r\n", 0, 2, 1, 0), kAccepted);
        EXPECT_EQ(rx.timesReceived(cmd), c.written) << c.name;
    }
}

TEST_F(SendFixture, AVerdictLeftFromAnEarlierCommandDoesNotEndTheNext)
{
    rx.script("EARLY", {"OK"});
    rx.start();
    TextDriver d(&config);
    open(d);
    const int before = moves;
    EXPECT_EQ(d.WritePort("EARLY\r\n", 7), 1);       // nobody waits for its reply
    // The redraw comes after the verdict, so waiting for it makes sure that the early OK has been
    // judged before the next command starts.
    ASSERT_EQ(movesReaching(before + 1), before + 1); // the reply has been taken
    // LATE has no scripted answer. If the earlier OK still counted, this would come back as
    // accepted.
    EXPECT_EQ(d.SendCommand("LATE\r\n", 0, 1, 1, 0), kNoReply);
}

// The reader reaches a verdict for a frame while no command waits, and is
// held there until the receiver has the next command: by then that verdict
// belongs to no waiting command and must not end the next one.
TEST_F(SendFixture, AVerdictReachedBeforeTheNextCommandDoesNotEndIt)
{
    // Two flags that go from false to true once, for steps that must happen in a fixed order on
    // different threads. The member pointer chooses the flag. Because wait checks the flag itself,
    // a set that came first is not missed, and after ten seconds it gives up with false.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, proceed = false;
        void set(bool Gate::*flag)
        {
            {
                std::lock_guard<std::mutex> g(lock);
                this->*flag = true;
            }
            changed.notify_all();
        }
        bool wait(bool Gate::*flag)
        {
            std::unique_lock<std::mutex> g(lock);
            return changed.wait_for(g, std::chrono::seconds(10), [&] { return this->*flag; });
        }
    };
    // Shared with the receiver's thread, which outlives this body.
    const auto gate = std::make_shared<Gate>();
    class Held : public TextDriver
    {
    public:
        Held(CGPSConfig* c, Gate& g) : TextDriver(c), m_gate(g) {}
        ~Held() override { Shutdown(); }
        // Holds the reader thread in the middle of judging STALE: it reports that it has entered,
        // then waits until the receiver has seen NEXT, and only then gives the accepting verdict.
        // Other frames take the normal way.
        int ProcessReceivedData(const char* frame, int length, int* verdict) override
        {
            if (QByteArray(frame, length) != "STALE")
                return TextDriver::ProcessReceivedData(frame, length, verdict);
            m_gate.set(&Gate::entered);
            m_gate.wait(&Gate::proceed);
            *verdict = 0;
            return 1;
        }
        Gate& m_gate;
    };
    // Runs on the receiver's thread. Seeing NEXT there proves that the second command has been
    // written, so the reader may now finish the old verdict. The empty return means that no answer
    // is sent.
    rx.answerOthers([gate](const QByteArray& line) {
        if (line == "NEXT")
            gate->set(&Gate::proceed);
        return QByteArray();
    });
    rx.start();
    Held d(&config, *gate);
    open(d);
    rx.send("STALE\r");
    // Without this wait NEXT could be sent before the reader has taken STALE, and the order under
    // test would not arise.
    ASSERT_TRUE(gate->wait(&Gate::entered));
    EXPECT_EQ(d.SendCommand("NEXT\r\n", 0, 1, 1, 0), kNoReply);
}

// Corrections from the base go on while a command waits for its reply: the
// receiver answers the command only once three correction frames, written
// after the command, have reached it. Behind the command's wait they would
// each be held two seconds and dropped, and the command would go unanswered.
TEST_F(SendFixture, CorrectionsFlowWhileACommandWaitsForItsReply)
{
    std::latch commandArrived(1);
    std::atomic<int> frames{0};
    // Takes complete frames of eight bytes from the front of the pending data and leaves an
    // incomplete one for the next call. The answer to the command goes out with the third frame.
    rx.answerFrames([&frames](QByteArray& pending) -> QByteArray {
        // A correction frame here: 0xD3, a length of 2, two bytes, three of CRC.
        if (pending.size() < 8 || quint8(pending[0]) != 0xD3)
            return {};
        pending.remove(0, 8);
        return ++frames == 3 ? QByteArray("OK\r\n") : QByteArray();
    });
    rx.answerOthers([&commandArrived](const QByteArray& line) {
        if (line == "SLOW")
            commandArrived.count_down();
        return QByteArray();
    });
    rx.start();
    TextDriver d(&config);
    open(d);
    std::atomic<int> written{0};
    std::thread base([&] {
        // Holds the frames back until the receiver has the command, so they are written while the
        // command is waiting and not before it.
        commandArrived.wait();
        for (char k = 1; k <= 3; ++k) {
            // The three CRC bytes are zero, which is enough here because the receiver above looks
            // at the first byte and the size only.
            const char frame[8] = {char(0xD3), 0, 2, k, k, 0, 0, 0};
            written += d.WritePort(frame, 8);
        }
    });
    EXPECT_EQ(d.SendCommand("SLOW\r\n", 0, 10, 1, 0), 0);
    base.join();
    // WritePort answers 1 per frame, so the sum 3 shows that none of them was dropped.
    EXPECT_EQ(written.load(), 3);
    EXPECT_EQ(frames.load(), 3);
}

TEST_F(SendFixture, OverlongCommandsAreRefusedUnwritten)
{
    rx.start();
    TextDriver d(&config);
    open(d);
    // One byte more than the 2000 that fit; 1998 characters with CR LF, further down, are exactly
    // 2000 and go out.
    const QByteArray big(2001, 'A');
    EXPECT_EQ(d.SendCommand(big.constData(), int(big.size()), 1, 1, 0), 2);
    rx.script("SYNC", {"OK"});
    EXPECT_EQ(d.SendCommand("SYNC\r\n", 0, 2, 1, 0), kAccepted);
    // The complete list of what arrived: not even the beginning of the long command was written.
    EXPECT_EQ(rx.received(), QList<QByteArray>{"SYNC"});
    // The largest command that fits is sent whole.
    const QByteArray fits = QByteArray(1998, 'B') + "\r\n";
    rx.script(fits.trimmed(), {"OK"});
    EXPECT_EQ(d.SendCommand(fits.constData(), int(fits.size()), 2, 1, 0), 0);
    EXPECT_EQ(rx.timesReceived(fits.trimmed()), 1);
}

TEST_F(SendFixture, LongWaitProducesNoInactivityNoticeAndRestoresTheSwitch)
{
    rx.script("SLOW", {});
    rx.start();
    TextDriver d(&config);
    open(d);
    d.Port().InactivitySeconds = 1;
    d.Port().InactivityCheck = 1;
    // The command waits three seconds although inactivity is reported after one, so the check has
    // to be off during the wait. The last line shows that it is put back afterwards.
    EXPECT_EQ(d.SendCommand("SLOW\r\n", 0, 3, 1, 0), kNoReply);
    EXPECT_EQ(d.IsDataFlowing(), 1);
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
}

TEST_F(SendFixture, PortDyingMidCommandEndsItWithNoAnswerAndDropsTheDataFlow)
{
    rx.script("WAIT", {});
    rx.start();
    TextDriver d(&config);
    open(d);
    std::latch written(1);
    std::thread killer([&] {
        written.wait();
        rx.hangUp();
    });
    rx.script("PING", {"OK"});
    written.count_down();
    EXPECT_EQ(d.SendCommand("WAIT\r\n", 0, 30, 1, 0), kNoReply);
    killer.join();
    // A timeout also ends in kNoReply; it is the cleared data flow that shows that the loss of the
    // port was noticed.
    EXPECT_EQ(d.IsDataFlowing(), 0);
    EXPECT_GE(moves.load(), 1);
}

TEST_F(SendFixture, CredentialsAreMaskedInTheTraceAndTheTraceIsOwnerOnly)
{
    qvtest::TempFolder dir;
    rx.script("APN secret42", {"OK"});
    rx.start();
    // The setting holds for the whole program, not for one port, so it is set back to 0 below for
    // the tests that follow.
    CGPSSerial::SetTraceSetting(1);
    {
        TextDriver d(&config);
        // The path has to be set before the port is opened, so that the trace goes to the test's
        // folder from its first line.
        d.Port().SetTracePath(dir.file("TraceGNSS.txt"));
        open(d);
        // The last argument names the texts to hide. They reach the receiver unchanged, which its
        // answer to the full command proves; only the trace is masked.
        EXPECT_EQ(d.SendCommand("APN secret42\r\n", 0, 2, 1, 0, {"secret42"}), kAccepted);
        // Closed before the trace is read back.
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read("TraceGNSS.txt");
    EXPECT_TRUE(trace.contains("APN ")) << trace.constData();
    EXPECT_FALSE(trace.contains("secret42"));
    EXPECT_EQ(QFile::permissions(dir.file("TraceGNSS.txt")) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(SendFixture, CommandLinesGoOutWithCrLfAndKeepTheVerdictsOfTheirTries)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> replies;
        int wait;
        int tries;
        ReplyVerdict code;
        int written;
    };
    // The line form follows the same rules as SendCommand. An accepted try ends the command early,
    // so NO, OK with three tries is written twice, and a negative try count is treated like zero.
    const Case cases[] = {
        {"accepted", {"OK"}, 2, 1, kAccepted, 1},
        {"refused, refused, accepted", {"NO", "NO", "OK"}, 2, 3, kAccepted, 3},
        {"refused then accepted: no third try", {"NO", "OK"}, 2, 3, kAccepted, 2},
        {"refused on every try", {"NO"}, 2, 2, kRefused, 2},
        {"wait 0: sent, not waited for", {}, 0, 1, kNoReply, 1},
        {"no try asked: nothing sent", {"OK"}, 2, 0, kNoReply, 0},
        {"a negative try count: nothing sent", {"OK"}, 2, -1, kNoReply, 0},
    };
    rx.start();
    TextDriver d(&config);
    open(d);
    int n = 0;
    for (const Case& c : cases) {
        const QByteArray cmd = "LINE" + QByteArray::number(++n);
        rx.script(cmd, c.replies);
        EXPECT_EQ(d.SendCommandLine(cmd.constData(), 0, c.wait, c.tries, 10), c.code) << c.name;
        rx.script("SYNC", {"OK"});
        EXPECT_EQ(d.SendCommandLineOnce("SYNC", 0, 2), kAccepted);
        EXPECT_EQ(rx.timesReceived(cmd), c.written) << c.name;
    }
    // The line leaves with CR LF, once, and nothing more.
    QByteArray raw;
    std::mutex rawLock;
    // Now the receiver hands over the raw bytes up to and including CR LF, which the line scripts
    // do not show. The lock is needed because this runs on the receiver's thread.
    rx.answerFrames([&](QByteArray& pending) {
        const qsizetype end = pending.indexOf("\r\n");
        if (end < 0)
            return QByteArray();
        {
            std::lock_guard<std::mutex> g(rawLock);
            // A copy of its own: a slice of the whole buffer would share it,
            // and the remove below detaches inside Qt, out of the sanitizer's sight.
            raw = QByteArray(pending.constData(), end + 2);
        }
        pending.remove(0, end + 2);
        return QByteArray("OK\r\n");
    });
    // A wait of -1 still waits for the answer, unlike 0 in the table above, which ends without a
    // verdict.
    EXPECT_EQ(d.SendCommandLine("$JI", 0, -1, 1, 0), kAccepted);
    std::lock_guard<std::mutex> g(rawLock);
    EXPECT_EQ(raw, QByteArray("$JI\r\n"));
}

TEST_F(SendFixture, CommandLinesTooLongForTheBufferAreNotSent)
{
    rx.start();
    TextDriver d(&config);
    open(d);
    // CR LF is added to the line, so 1997 characters make 1999 bytes and are sent, while 1998 make
    // 2000 and are refused before anything is written.
    const QByteArray fits(1997, 'A'), over(1998, 'B');
    rx.script(fits, {"OK"});
    rx.script(over, {"OK"});
    EXPECT_EQ(d.SendCommandLine(fits.constData(), 0, 2, 1, 0), kAccepted);
    EXPECT_EQ(d.SendCommandLine(over.constData(), 0, 2, 1, 0), kNoReply);
    rx.script("SYNC", {"OK"});
    EXPECT_EQ(d.SendCommandLineOnce("SYNC", 0, 2), kAccepted);
    EXPECT_EQ(rx.timesReceived(fits), 1);
    EXPECT_EQ(rx.timesReceived(over), 0);
}

TEST_F(SendFixture, ACommandLineGivesNoVerdictWhileAnotherHoldsTheSendLock)
{
    rx.script("HOLD", {});
    rx.start();
    TextDriver d(&config);
    open(d);
    std::atomic<int> first{-1};
    // Takes the send lock on another thread and keeps it while waiting for an answer that the
    // script does not give.
    std::thread holder([&] { first = d.SendCommandLine("HOLD", 0, 30, 1, 0); });
    const std::uint32_t t0 = G2DataSatelliteList::TickCount();
    // The lock is held for certain once HOLD has reached the receiver, so the second command is
    // not sent before that.
    while (rx.timesReceived("HOLD") == 0 && G2DataSatelliteList::TickCount() - t0 < 10000)
        std::this_thread::yield();
    ASSERT_EQ(rx.timesReceived("HOLD"), 1);
    // Gives up without being written, as the count at the end shows, and does not disturb the
    // command that holds the lock.
    EXPECT_EQ(d.SendCommandLine("NEXT", 0, 1, 1, 0), kNoReply);
    // The waiting command gets its answer and ends as it should.
    rx.send("OK\r\n");
    holder.join();
    EXPECT_EQ(first.load(), int(kAccepted));
    EXPECT_EQ(rx.timesReceived("NEXT"), 0);
}

TEST_F(SendFixture, SecretsOfACommandLineAreStarredInTheTrace)
{
    qvtest::TempFolder dir;
    rx.script("$JRELAY,PORTC,$APNCFG,internet,user,pw9917", {"OK"});
    rx.start();
    CGPSSerial::SetTraceSetting(1);
    {
        TextDriver d(&config);
        d.Port().SetTracePath(dir.file("TraceGNSS.txt"));
        open(d);
        EXPECT_EQ(d.SendCommandLine("$JRELAY,PORTC,$APNCFG,internet,user,pw9917", 0, 2, 1, 0, {"pw9917"}), kAccepted);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read("TraceGNSS.txt");
    // The six characters of the password appear as four stars, not one star per character. The
    // other fields stay readable.
    EXPECT_TRUE(trace.contains("$APNCFG,internet,user,****")) << trace.constData();
    EXPECT_FALSE(trace.contains("pw9917"));
}

// ------------------------------------------------------------ automatic baud

TEST_F(SendFixture, AutomaticBaudFindsTheReceiverAndRecordsTheRateInUse)
{
    struct Case {
        const char* name; int profileBaud; QList<QByteArray> baudReplies; int expected; int listensAfter; int connects;
    };
    // A profile rate of 0 asks for the receiver's rate to be found; 1 asks in addition for a
    // change to the model's rate. If the change is refused, the rate found is recorded. In the
    // last row the receiver goes to 57600 while the driver expects 115200: the connect fails and
    // the profile keeps its 1, so the next connect searches again.
    const Case cases[] = {
        {"detect only", 0, {}, 38400, 38400, 1},
        {"switch-over accepted", 1, {"@SWITCH 115200"}, 115200, 115200, 1},
        {"switch refused: the detected rate stays", 1, {"NO"}, 38400, 38400, 1},
        {"receiver lost at a rate we do not follow", 1, {"@SWITCH 57600"}, 1, 57600, 0},
    };
    rx.script("HELLO", {"OK"});
    rx.start();
    for (const Case& c : cases) {
        // Brings the receiver back to 38400, because the case before may have left it at another
        // rate.
        rx.listenAt(38400);
        rx.script("BAUD 115200", c.baudReplies);
        config.WorkingProfile.Port.Baud = c.profileBaud;
        config.CurrentModel.SwitchBaud = 115200;
        config.CurrentModel.RawLoggingKind = 0;
        driverServices().instrumentType = [] { return 16; };
        // The counter runs on over the cases, so the difference is compared. Settings are saved
        // once after a successful connect and not at all after a failed one.
        const int before = saves;
        TextDriver d(&config);
        EXPECT_EQ(d.StartConnectThread(1, QString()), c.connects) << c.name;
        EXPECT_EQ(config.WorkingProfile.Port.Baud, c.expected) << c.name;
        EXPECT_EQ(rx.listening(), c.listensAfter) << c.name;
        EXPECT_EQ(saves - before, c.connects) << c.name;
        d.Port().Close();
    }
}

TEST_F(SendFixture, FixedRateConnectRunsTheDriverStepsInOrderAndTracesIntoTheProgramFolder)
{
    struct SequenceDriver : TextDriver {
        using TextDriver::TextDriver;
        ~SequenceDriver() override { Shutdown(); }
        // Logs the step and then really opens the session, so the fixed-rate connect still depends
        // on the receiver's answer to HELLO.
        int OpenSession() override
        {
            log << QStringLiteral("OpenSession");
            return TextDriver::OpenSession();
        }
        int ConfigureReceiver() override { log << QStringLiteral("ConfigureReceiver"); return 1; }
        int GetRawLogFileName(QString* name) override
        {
            log << QStringLiteral("GetRawLogFileName");
            // An empty name stands for a receiver that is not logging, which is why IsRawLogging
            // answers 0 after the connect.
            name->clear();
            return 1;
        }
        int SetRoverCorrectionInput(int v) override
        {
            log << QStringLiteral("SetRoverCorrectionInput(%1)").arg(v);
            return 1;
        }
        int StartPositionOutput() override { log << QStringLiteral("StartPositionOutput"); return 1; }
        int SupportsCorrectionLink() override { return 1; }
        void Pause(int ms) override { log << QStringLiteral("Pause(%1)").arg(ms); }
        QStringList log;
    };
    qvtest::TempFolder dir;
    QStringList texts;
    // No trace path is set in this test, so the trace has to end up in the folder that this
    // service names.
    driverServices().programFolder = [&] { return dir.path(); };
    driverServices().instrumentType = [] { return 4; };
    driverServices().skipModemSetting = [] { return 1; };
    driverServices().setWaitText = [&](const QString& t) { texts << t; };
    config.CurrentModel.RawLoggingKind = 1;
    config.CurrentModel.KeepLink = 1;
    rx.script("HELLO", {"OK"});
    rx.start();
    CGPSSerial::SetTraceSetting(1);
    {
        SequenceDriver d(&config);
        EXPECT_EQ(d.StartConnectThread(1, QString()), 1);
        // The tracing notice pauses in the wait box before the session opens.
        EXPECT_EQ(d.log.join(u' ').toStdString(),
                  "Pause(2000) OpenSession ConfigureReceiver GetRawLogFileName SetRoverCorrectionInput(-1) "
                  "StartPositionOutput Pause(3000)");
        EXPECT_EQ(d.IsRawLogging(), 0);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    // Accepts the text of the language module if there is one and otherwise the built-in sentence.
    EXPECT_TRUE(texts.contains(CLoadStr(27087).isEmpty() ? QStringLiteral("Tracing of the instrument link is on.")
                                                          : CLoadStr(27087)))
        << texts.join(u'|').toStdString();
    EXPECT_EQ(config.WorkingProfile.Port.Baud, 9600); // a fixed rate is kept as it is
    // With a fixed rate the connect changes nothing in the profile, so nothing is saved.
    EXPECT_EQ(saves.load(), 0);
    EXPECT_TRUE(dir.read(QStringLiteral("TraceGNSS.txt")).contains("HELLO"));
    EXPECT_EQ(QFile::permissions(dir.file(QStringLiteral("TraceGNSS.txt"))) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);
}

TEST_F(SendFixture, DestroyingADriverEndsTheCommandItsCyclicThreadWaitsFor)
{
    rx.start(); // SILENT is never answered
    {
        TextDriver d(&config);
        open(d);
        // The cycle has eight places; the unused ones are null with length 0.
        const char* commands[8] = {"SILENT\r\n", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        const int lengths[8] = {8, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(d.SetCycleCommands(commands, lengths), 1);
        // A wait far beyond the test's time limit: only a woken wait lets the
        // destructor's join return.
        ASSERT_EQ(d.StartCycleCommands(1, 3600), 1);
        const std::uint32_t t0 = G2DataSatelliteList::TickCount();
        while (rx.timesReceived("SILENT") == 0 && G2DataSatelliteList::TickCount() - t0 < 10000)
            std::this_thread::yield();
        // The command is now out and its wait has begun, so the destructor at the end of the block
        // meets a command in progress.
        ASSERT_EQ(rx.timesReceived("SILENT"), 1);
    }
    // The woken command is not repeated on its way out.
    EXPECT_EQ(rx.timesReceived("SILENT"), 1);
}

TEST_F(SendFixture, NoAnsweringRateEndsTheConnectWithAnError)
{
    rx.listenAt(4800);
    rx.start(); // HELLO unscripted: nobody answers
    config.WorkingProfile.Port.Baud = 0;
    QString error;
    driverServices().endWait = [&](const QString& e) { error = e; };
    TextDriver d(&config);
    EXPECT_EQ(d.StartConnectThread(1, QString()), 0);
    EXPECT_FALSE(error.isEmpty());
    // The profile still asks for a search, so a later connect tries to find the receiver again.
    EXPECT_EQ(config.WorkingProfile.Port.Baud, 0);
    // OpenSession sends HELLO once per call, so six arrivals mean that the search opened the
    // session six times before it gave up.
    EXPECT_EQ(rx.timesReceived("HELLO"), 6);
}

TEST_F(SendFixture, DemoProfilePlaysBackTheDemoFileOrFailsWithoutIt)
{
    qvtest::TempFolder dir;
    driverServices().programFolder = [&] { return dir.path(); };
    driverServices().instrumentType = [] { return 16; };
    config.WorkingProfile.Mode = 32;
    config.CurrentModel.RawLoggingKind = 0;
    TextDriver missing(&config);
    EXPECT_EQ(missing.StartConnectThread(1, QString()), 0);
    // The file takes the place of the receiver: its OK answers the HELLO of OpenSession. The first
    // driver had no file and failed.
    dir.write("DemoNMEA.txt", "OK\r\n");
    TextDriver d(&config);
    EXPECT_EQ(d.StartConnectThread(1, QString()), 1);
}

// ------------------------------------------------------------ reader thread

TEST_F(SendFixture, InactivityTakesTheReceiverOfflineAndTheNextFrameBringsItBack)
{
    rx.start();
    TextDriver d(&config);
    open(d);
    d.Port().InactivitySeconds = 1;
    d.Port().InactivityCheck = 1;
    // The silent wait outlasts the inactivity period without the long-wait
    // switch (wait 1 is not above 1 s).
    for (int i = 0; i < 5 && d.IsDataFlowing(); ++i)
        d.SendCommand("X\r\n", 0, 1, 1, 0);
    EXPECT_EQ(d.IsDataFlowing(), 0);
    // Taken after the receiver has gone offline, so the redraw for that is not counted among the
    // two expected below.
    const int offline = moves;
    rx.script("BACK", {"OK"});
    EXPECT_EQ(d.SendCommand("BACK\r\n", 0, 2, 1, 0), kAccepted);
    EXPECT_EQ(d.IsDataFlowing(), 1);
    EXPECT_GE(movesReaching(offline + 2) - offline, 2); // back online, then the handled frame
}

namespace {

// Takes "RADIO", "^CARET" and "MODULE" only on the route of their parser.
class RoutedDriver : public TextDriver
{
public:
    using TextDriver::TextDriver;
    // Its own parsers go with it: the reader must stop first.
    ~RoutedDriver() override { Shutdown(); }
    // On its own route a parser sees every frame, so it must refuse what is not meant for it. The
    // three overrides differ in the one text they accept, which makes a wrong route show up as a
    // missing verdict.
    int ParseRadioReply(const char* frame, int length, int* verdict) override
    {
        return accept(QByteArray(frame, length) == "RADIO", verdict);
    }
    int ParseCaretReply(const char* frame, int length, int* verdict) override
    {
        return accept(QByteArray(frame, length) == "^CARET", verdict);
    }
    int ParseModuleTextReply(const char* frame, int length, int* verdict) override
    {
        return accept(QByteArray(frame, length) == "MODULE", verdict);
    }

private:
    // Follows the rule of the base class: 0 with the verdict untouched for a foreign frame, 1 with
    // verdict 0 for its own.
    static int accept(bool ours, int* verdict)
    {
        if (!ours)
            return 0;
        *verdict = 0;
        return 1;
    }
};

} // namespace

TEST_F(SendFixture, RouteDecidesTheParserAndOnlyTheDriverParserRedraws)
{
    rx.script("R", {"RADIO"});
    rx.script("D", {"OK"});
    rx.start();
    RoutedDriver d(&config);
    open(d);
    // Route 1 leads to ParseRadioReply and route 0 to ProcessReceivedData. While route 1 is set,
    // the OK that answers D reaches a parser that does not know it, and the command times out.
    d.m_ReaderRoute = 1;
    const int before = moves;
    EXPECT_EQ(d.SendCommand("R\r\n", 0, 2, 1, 0), kAccepted);
    EXPECT_EQ(d.SendCommand("D\r\n", 0, 1, 1, 0), kNoReply); // the driver parser is not asked
    // Neither the accepted radio reply nor the unknown OK asked for a redraw.
    EXPECT_EQ(moves.load(), before);
    d.m_ReaderRoute = 0;
    EXPECT_EQ(d.SendCommand("D\r\n", 0, 2, 1, 0), kAccepted);
    EXPECT_EQ(movesReaching(before + 1) - before, 1);
}

TEST_F(SendFixture, ModuleRoutesReachOnlyTheirOwnParsers)
{
    rx.script("C", {"^CARET"});
    rx.script("M", {"MODULE"});
    rx.start();
    RoutedDriver d(&config);
    open(d);
    const int before = moves;
    struct Case
    {
        int route;
        const char* command;
        ReplyVerdict code;
    };
    // Route 2 belongs to the caret parser and route 3 to the module text parser. The crossed pairs
    // get their answer from the receiver too, but it goes to the wrong parser and the command ends
    // without a verdict.
    const Case cases[] = {
        {2, "C\r\n", kAccepted}, {2, "M\r\n", kNoReply}, {3, "M\r\n", kAccepted}, {3, "C\r\n", kNoReply}};
    for (const Case& c : cases) {
        d.m_ReaderRoute = c.route;
        EXPECT_EQ(d.SendCommand(c.command, 0, 1, 1, 0), c.code) << c.route << " " << c.command;
    }
    EXPECT_EQ(moves.load(), before); // module replies do not redraw the tool bar
}

TEST_F(SendFixture, CyclicCommandsRepeatUntilStopped)
{
    rx.script("POLL", {"OK"});
    rx.start();
    TextDriver d(&config);
    open(d);
    const char* commands[8] = {"POLL\r\n", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const int lengths[8] = {6, 0, 0, 0, 0, 0, 0, 0};
    const int tooLong[8] = {2001, 0, 0, 0, 0, 0, 0, 0};
    // One length above 2000 makes the whole set refused, and the valid set below is then taken as
    // usual.
    EXPECT_EQ(d.SetCycleCommands(commands, tooLong), 0);
    ASSERT_EQ(d.SetCycleCommands(commands, lengths), 1);
    ASSERT_EQ(d.StartCycleCommands(20, -1), 1);
    const std::uint32_t t0 = G2DataSatelliteList::TickCount();
    // Waits for the third repetition instead of a fixed time, so a slow machine makes the test
    // longer but not wrong.
    while (rx.timesReceived("POLL") < 3 && G2DataSatelliteList::TickCount() - t0 < 10000)
        std::this_thread::yield();
    EXPECT_EQ(d.StopCycleCommands(), 1);
    const int sent = rx.timesReceived("POLL");
    EXPECT_GE(sent, 3);
    rx.script("SYNC", {"OK"});
    EXPECT_EQ(d.SendCommand("SYNC\r\n", 0, 2, 1, 0), kAccepted);
    // The answered SYNC lies between the stop and this count, so a further POLL written in the
    // meantime would have been seen.
    EXPECT_EQ(rx.timesReceived("POLL"), sent); // nothing after the stop
}

// ---------------------------------------------------------------- publishing

// Publishing through a real conversion service whose job system is UTM zone
// 32 north (6 to 12 degrees east).
class DriverGrid : public postest::PositionTest
{
protected:
    void SetUp() override
    {
        // Runs first because it prepares the conversion service that setJob and the lambda below
        // use.
        postest::PositionTest::SetUp();
        setJob(QStringLiteral("UTM84-32N"));
        driverServices().positionService = [this] { return pos.get(); };
    }
    // Gives reference coordinates from GeographicLib, independent of the service under test. The
    // zone is forced to 32, so a point is not moved to the zone it would naturally fall in. The
    // library delivers east before north, the parameters here are the other way round.
    static void utm(double lat, double lon, double* north, double* east)
    {
        int zone;
        bool northp;
        double gamma, k;
        GeographicLib::UTMUPS::Forward(lat, lon, zone, northp, *east, *north, gamma, k, 32);
    }
    // Lets time pass on the same tick counter that the speed limits are taken from, so the wait
    // and the measurement agree.
    static void waitTicks(std::uint32_t ms)
    {
        const std::uint32_t t0 = G2DataSatelliteList::TickCount();
        while (G2DataSatelliteList::TickCount() - t0 < ms)
            std::this_thread::yield();
    }

    ServicesGuard guard;
};

TEST_F(DriverGrid, PublishedPositionsCarryTheJobGridInTheJobUnit)
{
    constexpr double kFoot = 0.3048;
    // Makes the foot the job's unit: the conversion result is in metres and must be divided by
    // 0.3048 before it is published. The comparisons multiply by it again.
    driverServices().metresToJob = [](double v) { return v / kFoot; };
    driverServices().jobToMetres = [](double v) { return v * kFoot; };
    CGPSConfig config;
    BareDriver d(&config);
    G2DataPosition& p = d.m_Working.m_Position;
    p.m_SolutionType = G2SolRtkFixed;
    p.m_Geod = {};
    p.m_Geod.m_Lat = 47.3;
    p.m_Geod.m_Lon = 9.5;
    p.m_Geod.m_Height = 512.0;
    p.m_Geod.m_SdLat = 0.01;
    p.m_Geod.m_SdLon = 0.02;
    p.m_Geod.m_SdHeight = 0.03;
    d.PublishPosition(1, 0);
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    const G2DataPosCart& grid = out.m_Position.m_Cart;
    double n, e, z;
    utm(47.3, 9.5, &n, &e);
    EXPECT_EQ(grid.m_ConvertResult, 1);
    EXPECT_NEAR(grid.m_North * kFoot, n, 0.001);
    EXPECT_NEAR(grid.m_East * kFoot, e, 0.001);
    // The reference for the height comes from the service itself, because the projection in utm()
    // gives none.
    ASSERT_EQ(pos->WgsToGrid(47.3, 9.5, 512.0, &n, &e, &z), 1);
    EXPECT_NEAR(grid.m_Elev * kFoot, z, 1e-6);
    // Deviations stay in metres, northing with latitude.
    EXPECT_EQ(grid.m_SdNorth, 0.01);
    EXPECT_EQ(grid.m_SdEast, 0.02);
    EXPECT_EQ(grid.m_SdElev, 0.03);
}

TEST_F(DriverGrid, SpeedAndCourseFollowTheGridPointsAndSameMillisecondKeepsTheLast)
{
    // Job in feet: the derived speed must still be in metres per second.
    driverServices().metresToJob = [](double v) { return v / 0.3048; };
    driverServices().jobToMetres = [](double v) { return v * 0.3048; };
    CGPSConfig config;
    BareDriver d(&config);
    G2DataPosition& p = d.m_Working.m_Position;
    p.m_SolutionType = G2SolRtkFixed;
    // Due north along the zone's central meridian: grid course 0.
    p.m_Geod.m_Lat = 47.0;
    p.m_Geod.m_Lon = 9.0;
    // The moment of publication is not known, but it lies between the readings before and after
    // the call. The time between the two publications is thus at least before2 - after1 and at
    // most after2 - before1, which gives the upper and lower limit of the speed.
    const std::uint32_t before1 = G2DataSatelliteList::TickCount();
    d.PublishPosition(1, 0);
    const std::uint32_t after1 = G2DataSatelliteList::TickCount();
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    // The first grid point has nothing to be compared with, so speed and course are 0.
    EXPECT_EQ(out.m_Position.m_Speed, 0);
    EXPECT_EQ(out.m_Position.m_Course, 0);
    waitTicks(50);
    // This step is about 1.1 m, so after 50 ms the speed is near 22 m/s. Taking the feet of the
    // job for metres would give more than three times as much.
    p.m_Geod.m_Lat = 47.00001;
    const std::uint32_t before2 = G2DataSatelliteList::TickCount();
    d.PublishPosition(1, 0);
    const std::uint32_t after2 = G2DataSatelliteList::TickCount();
    ASSERT_EQ(d.GetData(out), 1);
    double n1, e1, n2, e2;
    utm(47.0, 9.0, &n1, &e1);
    utm(47.00001, 9.0, &n2, &e2);
    const double metres = std::hypot(n2 - n1, e2 - e1);
    EXPECT_GE(out.m_Position.m_Speed, metres / ((after2 - before1) * 0.001) - 1e-9);
    EXPECT_LE(out.m_Position.m_Speed, metres / ((before2 - after1) * 0.001) + 1e-9);
    // The remainder takes a course just below 360 as a small deviation from 0.
    EXPECT_NEAR(std::remainder(out.m_Position.m_Course, 360.0), 0.0, 1e-6);
    // A publication in the same millisecond as the one before keeps that
    // speed and course instead of dividing by zero.
    bool sameMillisecond = false;
    // Two publications do not fall into the same millisecond on demand, so the pair is repeated
    // until they do, at most 1000 times. The two steps differ, 0.00001 and 0.00005 degrees, so
    // that a newly derived speed would not equal the kept one by accident.
    for (int i = 0; i < 1000 && !sameMillisecond; ++i) {
        p.m_Geod.m_Lat += 0.00001;
        const std::uint32_t first = G2DataSatelliteList::TickCount();
        d.PublishPosition(1, 0);
        ASSERT_EQ(d.GetData(out), 1);
        const double kept = out.m_Position.m_Speed;
        const double keptCourse = out.m_Position.m_Course;
        p.m_Geod.m_Lat += 0.00005;
        d.PublishPosition(1, 0);
        // The tick is read after the second publication: if it still equals the first reading,
        // both calls lay in the same millisecond. Otherwise the pair proves nothing and is
        // skipped.
        if (G2DataSatelliteList::TickCount() != first)
            continue;
        sameMillisecond = true;
        ASSERT_EQ(d.GetData(out), 1);
        EXPECT_EQ(out.m_Position.m_Speed, kept);
        EXPECT_EQ(out.m_Position.m_Course, keptCourse);
    }
    EXPECT_TRUE(sameMillisecond);
}

TEST_F(DriverGrid, NoGridPositionOutsideTheRangeOrWithoutAService)
{
    CGPSConfig config;
    BareDriver d(&config);
    G2DataPosition& p = d.m_Working.m_Position;
    p.m_SolutionType = G2SolRtkFixed;
    p.m_Geod.m_Lat = 47.0;
    p.m_Geod.m_Lon = 9.0;
    d.PublishPosition(1, 0); // a grid point to derive speed from
    waitTicks(5);
    struct Case { const char* name; double lon; bool service; int code; };
    // 15.5 degrees lies outside the 6 to 12 degrees of zone 32 and gives result 2. Without a
    // service the result is 4, even for a longitude inside the zone.
    const Case cases[] = {
        {"east of the zone", 15.5, true, 2},
        {"no conversion service", 9.0, false, 4},
    };
    for (const Case& c : cases) {
        p.m_Geod.m_Lon = c.lon;
        if (!c.service)
            driverServices().positionService = nullptr;
        d.PublishPosition(1, 0);
        G2Data out;
        ASSERT_EQ(d.GetData(out), 1);
        const G2DataPosCart& grid = out.m_Position.m_Cart;
        EXPECT_EQ(grid.m_ConvertResult, c.code) << c.name;
        EXPECT_EQ(grid.m_North, NOVALUE) << c.name;
        EXPECT_EQ(grid.m_East, NOVALUE) << c.name;
        EXPECT_EQ(grid.m_Elev, NOVALUE) << c.name;
        EXPECT_EQ(out.m_Position.m_Speed, -99) << c.name; // no grid point, no derived speed
        EXPECT_EQ(out.m_Position.m_Course, -99) << c.name;
        // The geodetic position is still published; only the values derived from the grid are
        // missing.
        EXPECT_EQ(out.m_Position.m_Geod.m_Lon, c.lon) << c.name;
    }
    // Back in range: speed starts afresh instead of spanning the gap.
    driverServices().positionService = [this] { return pos.get(); };
    p.m_Geod.m_Lon = 9.1;
    d.PublishPosition(1, 0);
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    EXPECT_EQ(out.m_Position.m_Cart.m_ConvertResult, 1);
    // The new point lies about 7.6 km from the last valid one, so a speed taken across the gap
    // would be very large. Zero shows that the old point was forgotten.
    EXPECT_EQ(out.m_Position.m_Speed, 0);
}

TEST_F(DriverGrid, ABusyDataLockDropsThePublicationAndGetDataGivesZero)
{
    // The first conversion parks the publisher inside the data lock until
    // the other thread has tried.
    CEvent inside(false, true), tried(false, true);
    std::atomic<int> calls{0};
    // The service is called during the conversion, when the publisher already holds the data lock.
    // The first call stops there; later calls pass straight through, so the final check is not
    // held up.
    driverServices().positionService = [&] {
        if (calls++ == 0) {
            inside.Set();
            tried.Wait(30000);
        }
        return pos.get();
    };
    std::atomic<int> notified{0};
    driverServices().onPositionPublished = [&](G2Base&, const G2Data&, int, int) { ++notified; };
    CGPSConfig config;
    BareDriver d(&config);
    d.m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
    d.m_Working.m_Position.m_Geod.m_Lat = 47.0;
    d.m_Working.m_Position.m_Geod.m_Lon = 9.0;
    std::thread publisher([&] { d.PublishPosition(1, 0); });
    // From here on the lock is known to be held, so the two calls below really meet a busy lock.
    ASSERT_EQ(inside.Wait(30000), WAIT_OBJECT_0);
    G2Data out;
    out.m_Position.m_Geod.m_Lat = 12.5;
    // GetData does not wait for the lock: it answers 0 and leaves the caller's record as it was,
    // so a caller has to look at the result before using the data.
    EXPECT_EQ(d.GetData(out), 0);
    EXPECT_EQ(out.m_Position.m_Geod.m_Lat, 12.5); // untouched
    d.m_Working.m_Position.m_Geod.m_Lat = 10.0;
    d.PublishPosition(0, 1); // dropped, and not told either
    tried.Set();
    publisher.join();
    ASSERT_EQ(d.GetData(out), 1);
    // Still the first latitude, although the working record has changed since: the publisher took
    // its copy before the conversion, and the dropped call added nothing.
    EXPECT_EQ(out.m_Position.m_Geod.m_Lat, 47.0);
    EXPECT_EQ(out.m_Position.m_Cart.m_ConvertResult, 1);
    EXPECT_EQ(notified.load(), 1);
}

TEST(DriverPublishing, ModeZeroKeepsTheSolutionAndTakesTheRest)
{
    ServicesGuard guard;
    int notified = 0;
    driverServices().onPositionPublished = [&](G2Base&, const G2Data&, int, int) { ++notified; };
    CGPSConfig config;
    BareDriver d(&config);
    d.m_Working.m_Position.m_Geod.m_Lat = 48.5;
    d.m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
    d.PublishPosition(1, 0);
    d.m_Working.m_Position.m_Geod.m_Lat = 10;
    d.m_Working.m_Position.m_SolutionType = G2SolNone;
    d.m_Working.m_Satellites.m_Pdop = 2.5;
    // Mode 0 publishes the satellite data but leaves position and solution type as the last call
    // with mode 1 set them. The listener is told about mode 1 alone, so the count stays at 1.
    d.PublishPosition(0, 0);
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    EXPECT_EQ(out.m_Position.m_Geod.m_Lat, 48.5);
    EXPECT_EQ(out.m_Position.m_SolutionType, G2SolRtkFixed);
    EXPECT_EQ(out.m_Satellites.m_Pdop, 2.5);
    EXPECT_EQ(notified, 1);
}

TEST(DriverPublishing, PublishingWhileTwoThreadsCopyKeepsEveryCopyWhole)
{
    CGPSConfig config;
    BareDriver d(&config);
    std::atomic<bool> done{false};
    std::latch go(3);
    std::atomic<int> torn{0};
    // Latitude and longitude are always set to the same number before publishing, so a copy in
    // which they differ mixes two epochs. A 0 from GetData means that the lock was busy and gives
    // nothing to compare.
    auto reader = [&] {
        go.arrive_and_wait();
        G2Data out;
        while (!done)
            if (d.GetData(out) == 1 && out.m_Position.m_Geod.m_Lat != out.m_Position.m_Geod.m_Lon)
                ++torn;
    };
    std::thread a(reader), b(reader);
    // The two readers and this thread start together, so copying and publishing overlap from the
    // first round.
    go.arrive_and_wait();
    for (int i = 0; i < 2000; ++i) {
        d.m_Working.m_Position.m_Geod.m_Lat = i;
        d.m_Working.m_Position.m_Geod.m_Lon = i;
        // Both modes are used because they replace different parts of the published record, and a
        // reader may come between them.
        d.PublishPosition(0, 0);
        d.PublishPosition(1, 0);
    }
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(torn.load(), 0);
}

// --------------------------------------------------------------- raw logging

TEST(DriverRawLogging, NotesFollowWhatTheReceiverAccepted)
{
    ServicesGuard guard;
    QStringList notes;
    driverServices().writeRawNote = [&](const QString& t) { notes << t; return 1; };
    CGPSConfig config;
    TextDriver d(&config);
    EXPECT_EQ(d.IsRawLogging(), 1);
    EXPECT_EQ(d.IsRawLogging(), 1);
    // The first question goes to the receiver and its answer is remembered; the second is served
    // from memory.
    EXPECT_EQ(d.asked, 1);

    EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("PT01"), 16, 0), 1);
    QString file;
    d.GetRawLogFile(file);
    EXPECT_EQ(file, "PT01");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0], "GNSS Raw Data Logging Started: File=PT01,Rate=1000mSec");

    // If the receiver refuses to stop, the state stays at logging and no note is written, so the
    // notes describe what really happened.
    d.stopResult = 0;
    EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("PT01")), 0);
    EXPECT_EQ(d.IsRawLogging(), 1);
    EXPECT_EQ(notes.size(), 1);

    d.stopResult = 1;
    EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("PT01")), 1);
    EXPECT_EQ(d.IsRawLogging(), 0);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[1], "GNSS Raw Data Logging Stopped: File=PT01");

    // startResult is still 1 here, so the refusal comes from the length of the name and not from
    // the receiver.
    EXPECT_EQ(d.StartRawLoggingWithNote(QString(100, 'A'), 16, 0), 0);
    EXPECT_EQ(notes.size(), 2);
    d.startResult = 0;
    EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("PT02"), 16, 0), 0);
    EXPECT_EQ(d.IsRawLogging(), 0);
    EXPECT_EQ(d.asked, 1);
    // Setting the state counts as knowing it, so the question after it does not go to the receiver
    // either.
    d.SetRawLoggingState(0);
    EXPECT_EQ(d.IsRawLogging(), 0);
    EXPECT_EQ(d.asked, 1);
}

// ------------------------------------------------------------ NMEA satellites

TEST(DriverSatellites, GsvGroupAndGsaBuildThePublishedSky)
{
    CGPSConfig config;
    BareDriver d(&config);
    int verdict = 2;
    // Satellites 4, 40 and 70 are the ones in use, and the first of the last three values is the
    // PDOP. The list is kept and applied when the GSV group below is complete.
    EXPECT_EQ(d.ParseGsaGsv("$GPGSA,A,3,04,40,70,,,,,,,,,,2.5,1.3,2.1*39", 0, &verdict), 1);
    EXPECT_EQ(verdict, 0);
    const char* group[] = {
        "$GPGSV,3,1,10,04,40,083,46,40,30,200,40,70,11,300,35,200,10,010,20*7F",
        "$GPGSV,3,2,10,05,,083,46,06,12,100,,07,13,101,30,08,14,102,31*7F",
        "$GPGSV,3,3,10,09,15,103,32,10,16,104,33,11,17,105*7F",
    };
    verdict = 2;
    // A sentence in the middle of a group is collected but gives back the value passed in, here 0.
    // The sky is published with the last sentence, so a reader does not see half a group.
    EXPECT_EQ(d.ParseGsaGsv(group[0], 0, &verdict), 0);
    EXPECT_EQ(d.ParseGsaGsv(group[1], 0, &verdict), 0);
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    EXPECT_EQ(out.m_Satellites.GetCount(G2SysAll), 0); // not yet published
    EXPECT_EQ(d.ParseGsaGsv(group[2], 0, &verdict), 1);
    EXPECT_EQ(verdict, 0);
    ASSERT_EQ(d.GetData(out), 1);
    const G2DataSatelliteList& sky = out.m_Satellites;
    // 10 blocks: one without elevation skipped, 11 has no signal but counts.
    EXPECT_EQ(sky.GetCount(G2SysAll), 10);
    EXPECT_EQ(sky.GetCount(G2SysGlonass), 1);
    EXPECT_EQ(sky.GetCount(G2SysSbas), 1);
    EXPECT_EQ(sky.GetCount(G2SysNone), 1);
    EXPECT_EQ(sky.m_Pdop, 2.5);
    EXPECT_EQ(sky.m_SatsUsed, 3);
    struct Want { int prn; int system; int used; };
    // Satellite 40 comes out as 127, which is 40 + 87 in the SBAS numbering, and is still
    // recognised as used although the GSA named it 40. Satellite 70 is sorted under GLONASS, and
    // 200 fits no system and is kept without one.
    const Want wants[] = {{4, G2SysGps, 1}, {127, G2SysSbas, 1}, {70, G2SysGlonass, 1},
                          {200, G2SysNone, 0}, {6, G2SysGps, 0}};
    for (const Want& w : wants) {
        bool found = false;
        for (int i = 0; i < sky.GetCount(G2SysAll); ++i) {
            const G2DataSatellite* s = sky.GetAt(i);
            if (s->m_Prn == w.prn) {
                found = true;
                EXPECT_EQ(s->m_System, w.system) << w.prn;
                EXPECT_EQ(s->m_Used, w.used) << w.prn;
            }
        }
        EXPECT_TRUE(found) << w.prn;
    }
}

TEST(DriverSatellites, MalformedSentencesChangeNothing)
{
    CGPSConfig config;
    BareDriver d(&config);
    const char* bad[] = {"", "$GPGSV", "$GPGSV,1,1", "$GPGSV,,,5,04,40,083,46", "$GPXXX,1,1,1"};
    // The second argument is the answer for sentences that are not taken. Using 7 shows that it is
    // handed back unchanged, and the 2 in the verdict shows that the verdict is not touched.
    for (const char* s : bad) {
        int verdict = 2;
        EXPECT_EQ(d.ParseGsaGsv(QString::fromLatin1(s), 7, &verdict), 7) << s;
        EXPECT_EQ(verdict, 2) << s;
    }
}

TEST(DriverSatellites, ShortGsaTakesWhatItHas)
{
    CGPSConfig config;
    BareDriver d(&config);
    int verdict = 2;
    ASSERT_EQ(d.ParseGsaGsv("$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1*39", 0, &verdict), 1);
    verdict = 2;
    // The sentence ends after its first satellite. The list of used satellites is replaced, from
    // two to one, while the DOP values that it does not carry stay as they were.
    EXPECT_EQ(d.ParseGsaGsv("$GPGSA,A,3,07", 0, &verdict), 1);
    EXPECT_EQ(verdict, 0);
    G2Data out;
    ASSERT_EQ(d.GetData(out), 1);
    EXPECT_EQ(out.m_Satellites.m_SatsUsed, 1);
    EXPECT_EQ(out.m_Satellites.m_Pdop, 2.5); // absent values keep the last ones
    EXPECT_EQ(out.m_Satellites.m_Vdop, 2.1);
}

TEST(DriverSatellites, AccumulatorsKeepTheirBounds)
{
    DataGSA gsa;
    for (int i = 0; i < 40; ++i)
        gsa.Add(i + 1);
    // Forty are offered and thirty kept: the surplus is dropped at the end, so index 29 still
    // holds 30, and an index beyond that gives 0.
    EXPECT_EQ(gsa.GetCount(), DataGSA::kCapacity);
    EXPECT_EQ(gsa.GetAt(29), 30);
    EXPECT_EQ(gsa.GetAt(30), 0);
    DataGSV gsv;
    // Before a system has been marked, GPS counts as the newest. After that it is the one marked
    // last.
    EXPECT_EQ(gsv.IsNewestSystem(G2SysGps), 1);
    EXPECT_EQ(gsv.IsNewestSystem(G2SysGlonass), 0);
    gsv.MarkSystem(G2SysGps);
    gsv.MarkSystem(G2SysGlonass);
    EXPECT_EQ(gsv.IsNewestSystem(G2SysGlonass), 1);
    EXPECT_EQ(gsv.IsNewestSystem(G2SysGps), 0);
}

// ------------------------------------------------------------- small helpers

TEST(DriverHelpers, SatelliteSystemsAndProfileDevice)
{
    ServicesGuard guard;
    int saved = 0;
    driverServices().saveSettings = [&] { ++saved; return 1; };
    CGPSConfig config;
    BareDriver d(&config);
    struct Case { int have; int mask; int expected; };
    // A mask of 0 asks whether there are no additional systems at all, so it is true for 0 and
    // false for 8. Any other mask needs all its bits: 8 is contained in 8 | 16, but 8 | 16 is not
    // contained in 8.
    const Case cases[] = {{0, 0, 1}, {8, 0, 0}, {8 | 16, 8, 1}, {8, 8 | 16, 0}, {0, 8, 0}};
    for (const Case& c : cases) {
        d.m_AdditionalSystems = c.have;
        EXPECT_EQ(d.HasSatelliteSystems(c.mask), c.expected) << c.have << " " << c.mask;
    }
    EXPECT_EQ(d.StoreProfileDevice("MOUNT1", 2, 1), 1);
    EXPECT_STREQ(config.WorkingProfile.NTRIP.CasterMountpoint, "MOUNT1");
    EXPECT_EQ(config.WorkingProfile.NTRIP.CasterFormat, 2);
    // The format is stored twice, for the caster and as the message type of the corrections, and
    // the two must stay equal.
    EXPECT_EQ(config.WorkingProfile.Correction.Message, 2);
    EXPECT_EQ(config.WorkingProfile.NTRIP.CasterNMEA, 1);
    // The field holds 101 characters; longer names and names that would
    // change a receiver command are refused, never cut.
    for (const std::string bad : {std::string(102, 'M'), std::string("A B"), std::string("A\r\nB"),
                                  std::string("A\"B"), std::string("A,B"), std::string("A;B"), std::string("A*B"),
                                  std::string("A$B"), std::string()}) {
        EXPECT_EQ(d.StoreProfileDevice(bad.c_str(), 4, 0), 0) << bad;
        // A refused name leaves the stored one whole, and the count below shows that the settings
        // were not saved for it.
        EXPECT_STREQ(config.WorkingProfile.NTRIP.CasterMountpoint, "MOUNT1") << bad;
    }
    EXPECT_EQ(saved, 1);
    const std::string longest(101, 'M');
    EXPECT_EQ(d.StoreProfileDevice(longest.c_str(), 2, 1), 1);
    EXPECT_EQ(config.WorkingProfile.NTRIP.CasterMountpoint, longest);
    EXPECT_EQ(d.StoreProfileDevice("MOUNT1", 2, 1), 1);
    // The profile's own name stored again stays whole.
    EXPECT_EQ(d.StoreProfileDevice(config.WorkingProfile.NTRIP.CasterMountpoint, 2, 1), 1);
    EXPECT_STREQ(config.WorkingProfile.NTRIP.CasterMountpoint, "MOUNT1");

    // Received correction bytes feed the driver's own transformation
    // messages, split anywhere.
    const std::vector<unsigned char> message = rtcmtest::frame(rtcmtest::datumBody(1021, rtcmtest::besselShift()));
    const char* bytes = reinterpret_cast<const char*>(message.data());
    const int half = int(message.size() / 2);
    EXPECT_EQ(d.ForwardRtcmTransformation(nullptr, 0), 1);
    EXPECT_EQ(d.ForwardRtcmTransformation(bytes, half), 1);
    // Half a frame yields no message yet; the bytes are kept, and the second half completes it.
    EXPECT_EQ(d.RtcmMessages().Received(), 0);
    EXPECT_EQ(d.ForwardRtcmTransformation(bytes + half, int(message.size()) - half), 1);
    EXPECT_NE(d.RtcmMessages().Received(), 0);
    double lat = 47.0, lon = 9.0, h = 500.0;
    // Shifts the three coordinates in place, so the changed latitude shows that the received
    // parameters were used.
    EXPECT_EQ(d.RtcmMessages().ApplyDatumShift(lat, lon, h), 1);
    EXPECT_NE(lat, 47.0);
}

// ----------------------------------------------------------------- forwarder

TEST(SerialForwarder, RealCorrectionStreamReachesTheReceiverUnchanged)
{
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3"));
    if (path.isEmpty())
        GTEST_SKIP() << "the recorded correction stream is not beside the project";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray stream = f.read(64 * 1024);
    ASSERT_GT(stream.size(), 1000);

    CGPSSerial::SetSettleMilliseconds(0);
    // Two pseudo terminal pairs: one stands for the correction source, the other for the receiver.
    // The test works on the master sides, while the forwarder and the driver open the slave sides
    // by name under the two port numbers.
    int inM, inS, outM, outS;
    char inName[256], outName[256];
    ASSERT_EQ(openpty(&inM, &inS, inName, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&outM, &outS, outName, nullptr, nullptr), 0);
    IoSerialPort::SetDevicePath(kForwardPort, QString::fromLocal8Bit(inName));
    IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(outName));
    QByteArray got;
    {
        CGPSConfig config;
        BareDriver d(&config);
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kPort, 115200, 8, 1, 0, 0, 1, 0, nullptr), 1);
        ASSERT_EQ(d.SerialForwarder().Start(kForwardPort, 38400, 8, 1, 0, {}, {}, {}, 1), 1);
        // Writing needs its own thread, because a pseudo terminal buffers little and the writer
        // would block if nobody read the other end. The pieces of 700 bytes do not respect message
        // limits, so messages are cut anywhere.
        std::thread feeder([&] {
            for (qsizetype at = 0; at < stream.size(); at += 700)
                (void)!::write(inM, stream.constData() + at, size_t(std::min<qsizetype>(700, stream.size() - at)));
        });
        while (got.size() < stream.size()) {
            pollfd p{outM, POLLIN, 0};
            // Five seconds without data end the loop; a lost piece then shows up in the size
            // comparison instead of hanging the test.
            if (::poll(&p, 1, 5000) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::read(outM, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        feeder.join();
        d.SerialForwarder().Stop();
        EXPECT_EQ(d.SerialForwarder().IsForwarding(), 0);
    }
    IoSerialPort::SetDevicePath(kPort, QString());
    IoSerialPort::SetDevicePath(kForwardPort, QString());
    for (int fd : {inM, inS, outM, outS})
        ::close(fd);
    EXPECT_EQ(got.size(), stream.size());
    EXPECT_TRUE(got == stream);

    // An independent decoder reads the same observations from both streams.
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        return;
    qvtest::TempFolder dir;
    // Converts a stream to a RINEX observation file and returns its text. The header lines with
    // the program run and the comments are left out, since they can differ between two runs over
    // the same data.
    auto decode = [&](const QString& name, const QByteArray& bytes) {
        dir.write(name + QStringLiteral(".rtcm3"), bytes);
        QProcess p;
        // The date is passed because RTCM 3 messages give the time within the week or day but not
        // the date.
        p.start(QStringLiteral("convbin"), {QStringLiteral("-r"), QStringLiteral("rtcm3"), QStringLiteral("-tr"),
                                            QStringLiteral("2012/10/14"), QStringLiteral("00:00:00"),
                                            QStringLiteral("-o"), dir.file(name + QStringLiteral(".obs")),
                                            dir.file(name + QStringLiteral(".rtcm3"))});
        EXPECT_TRUE(p.waitForFinished(30000));
        QByteArray obs;
        for (const QByteArray& line : dir.read(name + QStringLiteral(".obs")).split('\n'))
            if (!line.contains("PGM / RUN BY") && !line.contains("COMMENT"))
                obs += line + '\n';
        return obs;
    };
    const QByteArray sent = decode(QStringLiteral("sent"), stream);
    // In RINEX 3 an epoch line begins with '>', so this makes sure that the comparison below is
    // not between two empty files.
    EXPECT_GT(sent.count('>'), 10); // epochs were decoded
    EXPECT_EQ(decode(QStringLiteral("forwarded"), got), sent);
}

TEST(SerialForwarder, ModesChooseTheDriverOperationAndFailedStartsLeaveNoThread)
{
    struct FramingDriver : BareDriver {
        using BareDriver::BareDriver;
        ~FramingDriver() override { Shutdown(); }
        int SendCorrectionData(const char* b, int n) override { return take("framed", b, n); }
        int SendNativeCorrectionData(const char* b, int n) override { return take("native", b, n); }
        // Called from the forwarder's thread, so the bytes are collected under the lock. The route
        // is recorded to show which of the two driver operations was chosen.
        int take(const char* how, const char* b, int n)
        {
            std::lock_guard<std::mutex> g(lock);
            route = how;
            got.append(b, n);
            return 1;
        }
        QByteArray taken()
        {
            std::lock_guard<std::mutex> g(lock);
            return got;
        }
        std::mutex lock;
        QByteArray route;
        QByteArray got;
    };
    CGPSSerial::SetSettleMilliseconds(0);
    int inM, inS, outM, outS;
    char inName[256], outName[256];
    ASSERT_EQ(openpty(&inM, &inS, inName, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&outM, &outS, outName, nullptr, nullptr), 0);
    IoSerialPort::SetDevicePath(kForwardPort, QString::fromLocal8Bit(inName));
    IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(outName));
    // The length is given because the block contains a zero byte. The literal is split because the
    // c of "correction" is a hex digit and would otherwise become part of the escape before it.
    const QByteArray block("\xD3\x00\x13" "correction", 13);
    struct Case { int mode; const char* route; };
    // Mode 4 goes through SendCorrectionData and mode 8 through SendNativeCorrectionData. Mode 1,
    // in the test before, writes the bytes to the port as they are.
    for (const Case& c : {Case{4, "framed"}, Case{8, "native"}}) {
        CGPSConfig config;
        FramingDriver d(&config);
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kPort, 115200, 8, 1, 0, 0, 1, 0, nullptr), 1);
        ASSERT_EQ(d.SerialForwarder().Start(kForwardPort, 38400, 8, 1, 0, {}, {}, {}, c.mode), 1);
        ASSERT_EQ(::write(inM, block.constData(), size_t(block.size())), block.size());
        const std::uint32_t t0 = G2DataSatelliteList::TickCount();
        while (d.taken().size() < block.size() && G2DataSatelliteList::TickCount() - t0 < 5000)
            std::this_thread::yield();
        EXPECT_EQ(d.taken(), block) << c.mode;
        EXPECT_EQ(d.route, QByteArray(c.route)) << c.mode;
        d.SerialForwarder().Stop();
        pollfd p{outM, POLLIN, 0};
        // The forwarder is stopped first, so nothing can follow; a poll without waiting then shows
        // that the bytes did not also go straight to the port.
        EXPECT_EQ(::poll(&p, 1, 0), 0) << c.mode << ": nothing written raw to the receiver";
    }
    {
        CGPSConfig config;
        BareDriver d(&config);
        G2Serial& f = d.SerialForwarder();
        // A Bluetooth device that cannot be reached, a port that does not exist.
        EXPECT_EQ(f.Start(-1, 9600, 8, 1, 0, QStringLiteral("not an address"), {}, {}, 1), 0);
        EXPECT_EQ(f.IsForwarding(), 0);
        EXPECT_EQ(f.Start(999, 9600, 8, 1, 0, {}, {}, {}, 1), 0);
        EXPECT_EQ(f.IsForwarding(), 0);
        // Stop has to be harmless when no forwarding runs, and also when it is called twice in a
        // row.
        f.Stop();
        f.Stop();
        EXPECT_EQ(f.IsForwarding(), 0);
    }
    IoSerialPort::SetDevicePath(kPort, QString());
    IoSerialPort::SetDevicePath(kForwardPort, QString());
    for (int fd : {inM, inS, outM, outS})
        ::close(fd);
}

// ------------------------------------------------- satellites against gpsd

namespace {

// "prn:used" of every satellite, sorted: one sky picture.
QString signature(QList<QPair<int, bool>> sats)
{
    std::sort(sats.begin(), sats.end());
    QStringList parts;
    for (const auto& s : sats)
        parts << QStringLiteral("%1:%2").arg(s.first).arg(s.second ? 1 : 0);
    return parts.join(u' ');
}

} // namespace

TEST(DriverSatellites, SkyOfARealLogMatchesGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx"));
    if (path.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw receiver log is turned into NMEA sentences once, and the same 400 sentences go to
    // both sides, so differences can only come from reading them.
    const QStringList sentences = qvtest::NmeaSentencesOf(f.readAll(), 400);
    ASSERT_EQ(sentences.size(), 400);

    // Ours: the sky published at the end of each GSV group.
    QSet<QString> ours;
    {
        CGPSConfig config;
        BareDriver d(&config);
        for (const QString& s : sentences) {
            if (!s.startsWith(u"$GPGSV") && !s.startsWith(u"$GPGSA"))
                continue;
            int verdict = 2;
            // A GSA sentence is taken too and also answers 1, but it completes no group. A picture
            // is recorded after the last sentence of a GSV group only.
            if (d.ParseGsaGsv(s, 0, &verdict) != 1 || !s.startsWith(u"$GPGSV"))
                continue;
            G2Data out;
            ASSERT_EQ(d.GetData(out), 1);
            QList<QPair<int, bool>> sats;
            for (int i = 0; i < out.m_Satellites.GetCount(G2SysAll); ++i) {
                const G2DataSatellite* sat = out.m_Satellites.GetAt(i);
                sats.append({sat->m_Prn, sat->m_Used != 0});
            }
            ours.insert(signature(sats));
        }
    }
    ASSERT_FALSE(ours.isEmpty());

    // gpsd's SKY reports of the same sentences, once it has seen a GSA.
    qvtest::TempFolder dir;
    // Written with CR LF, as NMEA requires at the end of a sentence.
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.005, 45000,
                                              [](const QByteArray& o) { return o.contains("\"class\":\"SKY\""); });
    QSet<QString> theirs;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Reports without a used satellite are skipped, since they come from the time before the
        // first GSA and have nothing to compare.
        if (o.value(u"class").toString() != u"SKY" || o.value(u"uSat").toInt() == 0)
            continue;
        QList<QPair<int, bool>> sats;
        for (const QJsonValue v : o.value(u"satellites").toArray()) {
            const QJsonObject s = v.toObject();
            // gpsd numbers SBAS by its svid (PRN + 87), as we do.
            const int prn = s.value(u"gnssid").toInt() == 1 ? s.value(u"svid").toInt() : s.value(u"PRN").toInt();
            sats.append({prn, s.value(u"used").toBool()});
        }
        theirs.insert(signature(sats));
    }
    ASSERT_FALSE(theirs.isEmpty()) << "gpsfake gave no sky reports";
    // The comparison runs in one direction: each sky of gpsd must be among ours, while we may have
    // published skies that gpsd did not report.
    for (const QString& sky : theirs)
        EXPECT_TRUE(ours.contains(sky)) << "gpsd sky not published by us: " << sky.toStdString();
}

namespace {

// Records the order of the output operations a rate change runs, and the rate code
// each one sees.
class RateDriver : public G2Base
{
public:
    using G2Base::G2Base;
    ~RateDriver() override { Shutdown(); }
    // Hands over to the base helper under test, which stores the code and runs the two output
    // operations below.
    int SetPositionRate(int code) override { return ApplyPositionRate(code); }
    int StopOutput() override
    {
        // Writes down the rate code that is in force at this moment, so the list shows the order
        // of the calls and also whether the code was stored before them.
        calls << QStringLiteral("stop %1").arg(m_PositionRate.load());
        return 1;
    }
    int StartPositionOutput() override
    {
        calls << QStringLiteral("start %1").arg(m_PositionRate.load());
        return 1;
    }
    QStringList calls;
};

} // namespace

TEST(DriverBase, ARateChangeKeepsTheCodeBeforeStoppingAndRestartingTheOutput)
{
    RateDriver driver;
    for (const int code : {1, 2, 4}) {
        driver.calls.clear();
        EXPECT_EQ(driver.SetPositionRate(code), 1);
        EXPECT_EQ(driver.m_PositionRate.load(), code);
        // For code 2 the list must be "stop 2", "start 2". If the code were stored after stopping,
        // the first entry would still show the code of the round before.
        EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("stop %1").arg(code), QStringLiteral("start %1").arg(code)}));
    }
}
