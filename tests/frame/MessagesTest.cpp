/*
 * Drives the frame's message routes end to end: a worker stores a value in a shared payload slot
 * and posts a message, and the frame's handler later reads the slot on the UI thread and passes it
 * to the map, a bar or the observers. Because the slot is read when the message is handled, a
 * handler may see a newer value than the one posted with it. Power notices take a similar path,
 * from a blocking source through the power thread to a window. Handlers run only while messages
 * are pumped, so the tests wait with PumpUntil before checking posted results.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <atomic>
#include <thread>

#include "FrameFixture.h"
#include "support/PrivateBus.h"
#include "messages/RegisteredMessages.h"
#include "tools/Subject.h"
#include "totalstation/T2.h"

namespace {

using namespace frametest;
using B = FrameBar;

using FrameMessages = FrameFixture;

// The members are plain, not atomic, because updates are expected on the UI thread, which also
// reads them while pumping.
class CountingObserver : public CObserver
{
public:
    void Update(unsigned a, unsigned b, unsigned c) override
    {
        ++count;
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        last = {a, b, c};
    }
    int count = 0;
    bool onUiThread = true;
    // Starts at nines so that the zeros checked later can only have come from an Update call.
    std::array<unsigned, 3> last{9, 9, 9};
};

// The worker is joined before anything is pumped, so both stores into each slot are finished
// before the first handler runs. The first value is overwritten, yet its message still counts: two
// posts give two handler runs, both with the later value.
TEST_F(FrameMessages, ASlotPostedTwiceGivesBothHandlerRunsTheLaterValue)
{
    const TrackValues first = TrackValues::From(1, 2, 3, 4, 5, 6, 7);
    const TrackValues second = TrackValues::From(10.5, -20.25, 30, -1, 0, 1, 2);
    std::thread worker([&] {
        frame->PostTrackUpdate(first);
        frame->PostTrackUpdate(second);
        frame->PostViewRecenter(Pnt("A", 1, 1, 1));
        frame->PostViewRecenter(Pnt("B", 2, 2, 2));
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return map.tracks.size() == 2 && map.centres.size() == 2; }));
    EXPECT_EQ(map.tracks[0], second);
    EXPECT_EQ(map.tracks[1], second);
    // Indexes count from zero: of the seven arguments, the second is Coordinate(1), and the
    // fourth, after three coordinates, is Extra(0).
    EXPECT_EQ(map.tracks[0].Coordinate(1), -20.25);
    EXPECT_EQ(map.tracks[0].Extra(0), -1);
    EXPECT_EQ(map.centres[0].GetIdTxt(), "B");
    EXPECT_EQ(map.centres[1].GetIdTxt(), "B");
    EXPECT_EQ(map.log, QStringList({"track", "track", "centre", "centre"}));
}

TEST_F(FrameMessages, PostsFromSeveralThreadsAreHandledOnTheUiThreadInOrder)
{
    CountingObserver observer;
    frame->GetMeasureSubject()->Attach(&observer);
    const UINT measure = QvMessages().T2_Measure;
    constexpr int kThreads = 4, kRounds = 50;
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            ++started;
            // Holds each thread until all four have started, so that their posts interleave
            // instead of running one thread after another.
            while (started < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                frame->PostTrackUpdate(TrackValues::From(t, i, 0, 0, 0, 0, 0));
                frame->PostMessage(measure);
                // X carries the thread and Y the round, which the order check reads back. The id
                // is unique while rounds stay below 1000: thread 2 in round 7 gives 2007.
                frame->PostViewRecenter(Pnt(QString::number(t * 1000 + i), t, i, 0));
            }
        });
    }
    for (auto& w : workers)
        w.join();
    const size_t total = kThreads * kRounds;
    // Tracks need no wait of their own: each thread posts a track before its recentre, so once all
    // 200 recentres are handled the tracks are too.
    ASSERT_TRUE(PumpUntil([&] { return map.centres.size() == total && observer.count == int(total); }));
    EXPECT_EQ(map.tracks.size(), total);
    for (bool ui : map.onUiThread)
        EXPECT_TRUE(ui);
    EXPECT_TRUE(observer.onUiThread);
    EXPECT_EQ(observer.last, (std::array<unsigned, 3>{0, 0, 0}));
    // Each thread posts track before recentre, so no recentre can run
    // before the first track; and once all are handled, both slots hold the
    // last value written.
    EXPECT_EQ(map.log.first(), "track");
    // Handlers run in posting order, so what they see of one thread's
    // values never goes back.
    std::array<int, kThreads> lastSeen;
    // One below the first round, so whichever round is seen first for a thread passes.
    lastSeen.fill(-1);
    for (const Pnt& p : map.centres) {
        const int t = int(p.GetX()), i = int(p.GetY());
        // Equal is allowed, because a slot can be overwritten before its message is handled. If a
        // thread stores rounds 3 and 4 before the handler runs, both runs see 4; seeing 3 after 4
        // would fail.
        EXPECT_GE(i, lastSeen[t]);
        lastSeen[t] = i;
    }

    EXPECT_EQ(map.tracks.back(), frame->Payloads().CopyTrack());
    EXPECT_EQ(map.centres.back(), frame->Payloads().CopyRecentre());
    // The observer is a local while the subject belongs to the frame, so it must be detached
    // before this scope ends.
    frame->GetMeasureSubject()->Remove(&observer);
}

TEST_F(FrameMessages, StakeBarShotTakesTheReferenceDistance)
{
    const Shot shot(10, 90, 5, 1.5);
    const Shot reference(0, 0, 42.25);
    // The shot's own slope distance is 5 and the reference's is 42.25, so the result tells which
    // one was used; angles and target height still come from the shot.
    std::thread([&] { frame->PostStakeBarUpdate(&shot, &reference); }).join();
    ASSERT_TRUE(PumpUntil([&] { return Bar(B::Staking)->shots.size() == 1; }));
    const Shot got = Bar(B::Staking)->shots[0];
    EXPECT_EQ(got.GetHA(), 10);
    EXPECT_EQ(got.GetZA(), 90);
    EXPECT_EQ(got.GetTH(), 1.5);
    EXPECT_EQ(got.GetSD(), 42.25);

    // Without a shot nothing is posted; without a reference the shot keeps
    // its own distance.
    frame->PostStakeBarUpdate(nullptr, &reference);
    frame->PostStakeBarUpdate(&shot, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Bar(B::Staking)->shots.size() == 2; }));
    // Gives a message wrongly posted for the null shot time to arrive, which would make the count
    // 3.
    Pump(50);
    ASSERT_EQ(Bar(B::Staking)->shots.size(), 2u);
    EXPECT_EQ(Bar(B::Staking)->shots[1].GetSD(), 5);
}

TEST_F(FrameMessages, LaserShotGoesToTheInstrumentBar)
{
    // The message carries no shot, so the slot has to be filled before posting.
    frame->Payloads().StoreLaserShot(Shot(1, 2, 3));
    frame->PostMessage(QvMessages().T2_UpdateFarlo);
    ASSERT_TRUE(PumpUntil([&] { return Bar(B::Instrument)->shots.size() == 1; }));
    EXPECT_EQ(Bar(B::Instrument)->shots[0], Shot(1, 2, 3));
}

// Handling the message with nobody attached must leave a subject with no observers, and asking
// again must return the same one, or observers attached earlier would be lost.
TEST_F(FrameMessages, MeasureBeforeAnyObserverMakesTheSubject)
{
    frame->PostMessage(QvMessages().T2_Measure);
    Pump(50);
    CSubject* subject = frame->GetMeasureSubject();
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->GetCount(), 0);
    EXPECT_EQ(frame->GetMeasureSubject(), subject);
}

TEST_F(FrameMessages, EveryRegisteredRouteAnswersWithoutHarm)
{
    const RegisteredMessages& m = QvMessages();
    // SendMessage returns only after the handler has run, so no pumping is needed here.
    for (UINT msg : {m.T2_ScanProgress, m.T2_SetTrackMapOn, m.G2_Pan, m.G2_SetTrack, m.TransformControlClose,
                     m.TransformControlRTSClose, m.CGPSSerial_T2_STOPTS})
        EXPECT_EQ(frame->SendMessage(msg, 0, 0), 0);
    EXPECT_EQ(app->GetT2()->IsConnected(), 0);
}

// ---------------------------------------------------------------------------
// Power notices

TEST_F(FrameMessages, SuspendAndResumeReachTheApplicationOthersAreIgnored)
{
    std::vector<QString> calls;
    frame->SetPowerHandlers(
        [&] {
            calls.push_back("suspend");
            return 1;
        },
        [&] { calls.push_back("resume"); });
    ASSERT_TRUE(frame->PowerThread().IsStarted());
    // The flags matter as a whole. The last entry has the suspend bit plus a low bit and must not
    // suspend; a test of the bit alone would add a second "suspend" after "resume".
    const PowerNotice notices[] = {
        {1, 0x00200000}, // suspend
        {1, 0x00010000}, // another power state
        {2, 1},          // resume with flags
        {3, 0},          // another code
        {2, 0},          // resume
        {1, 0x00200001},
    };
    for (const PowerNotice& n : notices)
        power->Push(n);
    // The thread counts ignored notices as well, since the choice is made later in the frame. The
    // count shows posting, not handling, hence the extra pump.
    ASSERT_TRUE(PumpUntil([&] { return frame->PowerThread().NoticesPosted() == 6; }));
    Pump(50);
    EXPECT_EQ(calls, std::vector<QString>({"suspend", "resume"}));
}

TEST_F(FrameMessages, ThePowerThreadStopsBeforeTheFrameGoes)
{
    const int before = stops();
    ASSERT_TRUE(frame->PowerThread().IsStarted());
    EXPECT_FALSE(frame->PowerThread().HasEnded());
    app->ShutDown(); // the source blocks in its read until stopped
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    EXPECT_EQ(stops(), before + 1);
}

class FrameWithoutPower : public FrameFixture
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, which brings up the frame and its power thread.
        powerOpens = false;
        FrameFixture::SetUp();
    }
};

TEST_F(FrameWithoutPower, AFailedNoticeRequestLeavesTheProgramRunning)
{
    ASSERT_TRUE(PumpUntil([&] { return frame->PowerThread().HasEnded(); }));
    EXPECT_EQ(app->IsReady(), 1);
    frame->ShowAreaToolbar(1);
    EXPECT_EQ(frame->GetMode(), 23);
}

TEST(PowerSource, SleepSignalsBecomeNotices)
{
    const PowerNotice sleep = CLogindPowerSource::NoticeForSleep(true);
    EXPECT_EQ(sleep.code, PBT_TRANSITION);
    EXPECT_EQ(sleep.flags, POWER_STATE_SUSPEND);
    const PowerNotice wake = CLogindPowerSource::NoticeForSleep(false);
    EXPECT_EQ(wake.code, PBT_RESUMESUSPEND);
    EXPECT_EQ(wake.flags, 0u);
}

// Takes the place of the frame as the thread's target: the code arrives in the first message
// parameter and the flags in the second.
class PowerRecorder : public CWnd
{
public:
    PowerRecorder()
    {
        MapMessage(WM_QV_POWER_NOTIFY, [this](WPARAM w, LPARAM l) {
            notices.push_back({DWORD(w), DWORD(l)});
            return LRESULT(0);
        });
    }
    std::vector<PowerNotice> notices;
};

TEST(PowerSource, LogindSleepAndResumeSignalsBecomeNotices)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon to stand in for the system bus";
    // The system bus is looked up once per process; this is its first use.
    EnvGuard system("DBUS_SYSTEM_BUS_ADDRESS", bus.address());

    // No login manager on the bus: the thread ends by itself.
    PowerRecorder target;
    {
        // Must run before the login manager's name is registered below; the scope also destroys
        // this thread before the next one starts.
        CPowerThread thread;
        ASSERT_TRUE(thread.Start(target.GetSafeHwnd(), [] { return std::make_unique<CLogindPowerSource>(); }));
        ASSERT_TRUE(PumpUntil([&] { return thread.HasEnded(); }, 20000));
    }

    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("qv-fake-logind"));
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    auto emitSleep = [&](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        logind.send(signal);
    };

    CPowerThread thread;
    ASSERT_TRUE(thread.Start(target.GetSafeHwnd(), [] { return std::make_unique<CLogindPowerSource>(); }));
    // The thread subscribes in its own time; repeat until it hears one.
    QElapsedTimer t;
    t.start();
    // A signal sent before the subscription is lost, so several may be sent and more than one
    // suspend recorded. That is why suspend is checked at the front of the list and resume at the
    // back.
    while (target.notices.empty() && t.elapsed() < 20000) {
        emitSleep(true);
        Pump(50);
    }
    ASSERT_FALSE(target.notices.empty());
    EXPECT_EQ(target.notices.front().code, PBT_TRANSITION);
    EXPECT_EQ(target.notices.front().flags, POWER_STATE_SUSPEND);
    emitSleep(false);
    ASSERT_TRUE(PumpUntil([&] { return target.notices.back().code == PBT_RESUMESUSPEND; }));
    EXPECT_EQ(target.notices.back().flags, 0u);
    EXPECT_FALSE(thread.HasEnded());
    thread.Stop();
    // Checked without pumping, so Stop itself has to wait for the thread to end.
    EXPECT_TRUE(thread.HasEnded());
}

TEST(PowerSource, StopWakesABlockedRead)
{
    CWnd target;
    auto source = std::make_shared<CQueuedPowerSource>();
    CPowerThread thread;
    // The thread owns the source it is given, but the test must still push into it. This wrapper
    // is handed over while the queue itself stays shared.
    struct Forward : IPowerNoticeSource
    {
        std::shared_ptr<CQueuedPowerSource> s;
        bool Open() override { return s->Open(); }
        bool Read(PowerNotice* n) override { return s->Read(n); }
        void Stop() override { s->Stop(); }
    };
    ASSERT_TRUE(thread.Start(target.GetSafeHwnd(), [source] {
        auto f = std::make_unique<Forward>();
        f->s = source;
        return std::unique_ptr<IPowerNoticeSource>(std::move(f));
    }));
    // A second Start is refused while the thread runs, and the notice pushed next shows that the
    // first source is still being read.
    EXPECT_FALSE(thread.Start(target.GetSafeHwnd(), [] { return std::make_unique<CQueuedPowerSource>(); }));
    source->Push({2, 0});
    ASSERT_TRUE(PumpUntil([&] { return thread.NoticesPosted() == 1; }));
    thread.Stop();
    EXPECT_TRUE(thread.HasEnded());
}

} // namespace

namespace {

using namespace frametest;

TEST(FrameStart, AStartUpThatShutsDownLeavesNoPowerThreadBehind)
{
    apptest::ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    int factoryCalls = 0;
    CMainFrame::SetPowerSourceFactory([&] {
        ++factoryCalls;
        return std::unique_ptr<IPowerNoticeSource>(new CQueuedPowerSource());
    });
    bool ran = false;
    CMainFrame::SetStartUpRunner([&](CQuorvexApp* a) {
        ran = true;
        // Shuts down from inside the start-up step, before the frame has asked for a power source,
        // so the factory count stays 0.
        a->ShutDown(); // as when the start dialog is cancelled
    });
    {
        CQuorvexApp app;
        app.FirstLoadLanguage = 0;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(PumpUntil([&] { return ran; }));
        Pump(50);
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        EXPECT_EQ(QVGetMainFrame(), nullptr);
        app.ExitInstance();
    }
    // Both hooks are static and capture locals of this test by reference, so they are cleared
    // before those locals go, and after the application has been destroyed.
    CMainFrame::SetStartUpRunner(nullptr);
    CMainFrame::SetPowerSourceFactory(nullptr);
    EXPECT_EQ(factoryCalls, 0);
}

} // namespace
