#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/Sync.h"

// Margins are generous: these tests check wake-up and time-out behaviour,
// never speed.

TEST(Event, SetFromAnotherThreadWakesWaiter)
{
    for (bool manual : {false, true}) {
        CEvent ev(false, manual);
        std::thread t([&] {
            Sleep(50);
            ev.Set();
        });
        EXPECT_EQ(ev.Wait(10000), WAIT_OBJECT_0) << "manual=" << manual;
        t.join();
        // Auto-reset clears itself on release; manual-reset stays set.
        EXPECT_EQ(ev.IsSet(), manual);
    }
}

TEST(Event, TimeoutWhenNeverSet)
{
    CEvent ev;
    const DWORD start = GetTickCount();
    EXPECT_EQ(ev.Wait(100), WAIT_TIMEOUT);
    EXPECT_GE(DWORD(GetTickCount() - start), 90u);
    EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, ResetClearsAndInitialStateHonoured)
{
    CEvent ev(true, true);
    EXPECT_EQ(ev.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(ev.Wait(0), WAIT_OBJECT_0);
    ev.Reset();
    EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    CEvent ev(false, false);
    std::atomic<int> released{0};
    std::thread a([&] { if (ev.Wait(3000) == WAIT_OBJECT_0) ++released; });
    std::thread b([&] { if (ev.Wait(3000) == WAIT_OBJECT_0) ++released; });
    Sleep(100);
    ev.Set();
    Sleep(300);
    EXPECT_EQ(released.load(), 1);
    ev.Set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(Event, ManualResetReleasesAllWaiters)
{
    CEvent ev(false, true);
    std::atomic<int> released{0};
    std::thread a([&] { if (ev.Wait(5000) == WAIT_OBJECT_0) ++released; });
    std::thread b([&] { if (ev.Wait(5000) == WAIT_OBJECT_0) ++released; });
    Sleep(100);
    ev.Set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(Event, WaitForAnyGivesIndexOfSetEvent)
{
    CEvent pass(false, false), fail(false, false);
    std::thread t([&] {
        Sleep(50);
        fail.Set();
    });
    EXPECT_EQ(WaitForMultipleEvents({&pass, &fail}, false, 10000), WAIT_OBJECT_0 + 1);
    t.join();
    EXPECT_FALSE(fail.IsSet()) << "auto-reset event must be consumed by the wait";
    EXPECT_EQ(WaitForMultipleEvents({&pass, &fail}, false, 50), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleEvents({}, false, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleEvents({&pass, nullptr}, false, 0), WAIT_FAILED);
}

TEST(Event, WaitForAllNeedsEveryEvent)
{
    CEvent a(true, false), b(false, true);
    EXPECT_EQ(WaitForMultipleEvents({&a, &b}, true, 50), WAIT_TIMEOUT);
    EXPECT_TRUE(a.IsSet()) << "a failed wait-all must not consume anything";
    b.Set();
    EXPECT_EQ(WaitForMultipleEvents({&a, &b}, true, 1000), WAIT_OBJECT_0);
    EXPECT_FALSE(a.IsSet());
    EXPECT_TRUE(b.IsSet());
}

// A waiter may end the event's life as soon as its wait returns, as an
// event on the waiting function's stack does: by then Set must be done with
// it. The waiter here takes the set state without sleeping, so it returns
// between the setter's store and anything the setter does afterwards; under
// the thread sanitizer a Set that still touches the event then is reported
// (its wake-up against the event's destruction).
TEST(Event, AWaiterMayDestroyTheEventAsSoonAsItsWaitReturns)
{
    for (bool manual : {false, true}) {
        for (int i = 0; i < 200; ++i) {
            auto ev = std::make_unique<CEvent>(false, manual);
            std::atomic<bool> go{false};
            std::thread setter([&go, e = ev.get()] {
                while (!go.load())
                    std::this_thread::yield();
                e->Set();
            });
            go = true;
            while (ev->Wait(0) != WAIT_OBJECT_0)
                std::this_thread::yield();
            ev.reset();
            setter.join();
        }
        // The same with the waiter asleep in its wait when the Set comes.
        for (int i = 0; i < 50; ++i) {
            auto ev = std::make_unique<CEvent>(false, manual);
            std::thread setter([e = ev.get()] { e->Set(); });
            ASSERT_EQ(ev->Wait(10000), WAIT_OBJECT_0) << "manual=" << manual;
            ev.reset();
            setter.join();
        }
    }
}

// Setters, resets and timed waiters (one event alone and beside another) all
// at once: an auto-reset event gives each Set to one waiter at most, and the
// sanitizer sees every access of the event's state under its lock.
TEST(Event, SetsResetsAndTimedWaitsFromSeveralThreadsTakeEachSetOnceAtMost)
{
    CEvent ev(false, false);
    CEvent done(false, true);
    std::atomic<int> sets{0}, taken{0};
    std::vector<std::thread> takers;
    for (int k = 0; k < 4; ++k)
        takers.emplace_back([&, k] {
            for (;;) {
                if (k % 2 == 0) {
                    const DWORD r = WaitForMultipleEvents({&ev, &done}, false, 1);
                    if (r == WAIT_OBJECT_0)
                        ++taken;
                    else if (r == WAIT_OBJECT_0 + 1)
                        return;
                } else {
                    if (ev.Wait(1) == WAIT_OBJECT_0)
                        ++taken;
                    if (done.IsSet())
                        return;
                }
            }
        });
    std::vector<std::thread> setters;
    for (int k = 0; k < 2; ++k)
        setters.emplace_back([&, k] {
            for (int i = 0; i < 2000; ++i) {
                ++sets;
                ev.Set();
                if ((i + k) % 7 == 0)
                    ev.Reset();
                else
                    std::this_thread::yield();
            }
        });
    for (std::thread& t : setters)
        t.join();
    done.Set();
    for (std::thread& t : takers)
        t.join();
    const int left = ev.IsSet() ? 1 : 0;
    EXPECT_GT(taken.load(), 0);
    EXPECT_LE(taken.load() + left, sets.load());
}

// The mutex's next owner may destroy it as soon as it has it: the unlock
// that let it in must be done with the mutex by then.
TEST(Mutex, TheNextOwnerMayDestroyTheMutexAsSoonAsItHasIt)
{
    for (int i = 0; i < 200; ++i) {
        auto m = std::make_unique<CMutex>();
        std::atomic<bool> held{false};
        std::thread owner([&held, mx = m.get()] {
            mx->Lock();
            held = true;
            mx->Unlock();
        });
        while (!held.load())
            std::this_thread::yield();
        while (!m->Lock(0))
            std::this_thread::yield();
        m->Unlock();
        m.reset();
        owner.join();
    }
}

TEST(Mutex, TimedLockFromTwoThreads)
{
    CMutex m;
    CEvent held(false, true), release(false, true);
    std::thread owner([&] {
        ASSERT_TRUE(m.Lock(1000));
        held.Set();
        release.Wait(10000);
        m.Unlock();
    });
    ASSERT_EQ(held.Wait(10000), WAIT_OBJECT_0);
    EXPECT_FALSE(m.Lock(100)) << "lock held by another thread must time out";
    std::thread freeLater([&] {
        Sleep(50);
        release.Set();
    });
    EXPECT_TRUE(m.Lock(10000)) << "lock must be granted once the owner lets go";
    m.Unlock();
    owner.join();
    freeLater.join();
}

TEST(Mutex, SameThreadMayLockAgainAndSingleLockReleases)
{
    CMutex m;
    ASSERT_TRUE(m.Lock(0));
    EXPECT_TRUE(m.Lock(0));
    m.Unlock();
    m.Unlock();
    {
        CSingleLock lock(m, 100);
        EXPECT_TRUE(lock.IsLocked());
        bool otherGot = true;
        std::thread t([&] { otherGot = m.Lock(50); if (otherGot) m.Unlock(); });
        t.join();
        EXPECT_FALSE(otherGot);
    }
    bool otherGot = false;
    std::thread t([&] { otherGot = m.Lock(1000); if (otherGot) m.Unlock(); });
    t.join();
    EXPECT_TRUE(otherGot);
}

TEST(Event, WaitersOnSeveralEventsAreEachWokenByTheirOwnSet)
{
    // Two threads wait on a shared auto-reset event and a manual stop event:
    // one Set of the shared event releases exactly one of them, the stop
    // releases the other.
    CEvent shared(false, false), stop(false, true);
    std::atomic<int> gotShared{0}, gotStop{0}, other{0};
    auto waiter = [&] {
        switch (WaitForMultipleEvents({&shared, &stop}, false, 10000)) {
        case WAIT_OBJECT_0: ++gotShared; break;
        case WAIT_OBJECT_0 + 1: ++gotStop; break;
        default: ++other; break;
        }
    };
    std::thread a(waiter), b(waiter);
    shared.Set();
    while (gotShared.load() + other.load() == 0)
        std::this_thread::yield();
    stop.Set();
    a.join();
    b.join();
    EXPECT_EQ(gotShared.load(), 1);
    EXPECT_EQ(gotStop.load(), 1);
    EXPECT_EQ(other.load(), 0);
    EXPECT_FALSE(shared.IsSet());
    // A wait for all returns once the last of them is set from elsewhere.
    CEvent x(false, false), y(false, false);
    std::thread setter([&] {
        x.Set();
        y.Set();
    });
    EXPECT_EQ(WaitForMultipleEvents({&x, &y, &x}, true, 10000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(x.IsSet());
    EXPECT_FALSE(y.IsSet());
}

TEST(Mutex, RecursiveTimedMutexServesStandardLocksAndOnlyItsOwnerUnlocks)
{
    RecursiveTimedMutex m;
    CEvent held(false, true), release(false, true);
    std::thread owner([&] {
        std::lock_guard<RecursiveTimedMutex> outer(m);
        std::lock_guard<RecursiveTimedMutex> inner(m);
        held.Set();
        release.Wait(10000);
    });
    ASSERT_EQ(held.Wait(10000), WAIT_OBJECT_0);
    {
        std::unique_lock<RecursiveTimedMutex> timed(m, std::chrono::milliseconds(20));
        EXPECT_FALSE(timed.owns_lock());
    }
    m.unlock(); // not ours: ignored
    EXPECT_FALSE(m.try_lock());
    EXPECT_FALSE(m.try_lock_until(std::chrono::system_clock::now()));
    release.Set();
    std::unique_lock<RecursiveTimedMutex> later(m, std::chrono::seconds(10));
    EXPECT_TRUE(later.owns_lock());
    owner.join();
}
