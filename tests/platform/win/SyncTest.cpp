#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
