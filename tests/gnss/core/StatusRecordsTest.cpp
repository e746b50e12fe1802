/*
 * Checks the plain records that hold receiver status and radio settings: what a fresh record
 * contains, what a getter answers before a value is set, how a selection moves, and what a reset
 * or a copy carries over. Each test builds its own records on the stack, so the tests can run in
 * any order. What they share is the lock behind G2MutexForData, and two tests take it from a
 * second thread to see a setter give up and a reader let go. Setters and getters are judged by
 * their 1 or 0 result together with the value left in the caller's variable.
 */
#include "gnss/core/G2DataRadioConfig.h"
#include "gnss/core/G2DataStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(FileList, SpacesAreValidOnlyOnceSet)
{
    G2DataFileList l;
    EXPECT_EQ(l.m_ColumnMask, 15);
    std::uint64_t v = 77;
    // A refused read returns 0 and does not write, so the 77 stays; a caller may preset its own
    // default.
    EXPECT_EQ(l.GetFreeSpace(&v), 0);
    EXPECT_EQ(v, 77u);
    l.SetFreeSpace(5000000ull);
    ASSERT_EQ(l.GetFreeSpace(&v), 1);
    EXPECT_EQ(v, 5000000ull);
    l.SetTotalSpace(0x1'0000'0001ull);   // beyond 32 bits
    ASSERT_EQ(l.GetTotalSpace(&v), 1);
    EXPECT_EQ(v, 0x1'0000'0001ull);
    // Clearing makes the value unset, not zero: the getter refuses again and v keeps its 1.
    l.ClearFreeSpace();
    v = 1;
    EXPECT_EQ(l.GetFreeSpace(&v), 0);
    EXPECT_EQ(v, 1u);
    l.ClearTotalSpace();
    EXPECT_EQ(l.GetTotalSpace(&v), 0);
}

TEST(FileList, SpaceIsNotTouchedWhileAnotherThreadHoldsTheSharedLock)
{
    G2DataFileList l;
    // The flags put the threads in order. Without the wait for held, the setter could run before
    // the lock is taken and store its value.
    std::atomic<bool> held{false}, release{false};
    std::thread other([&] {
        std::lock_guard<RecursiveTimedMutex> lock(G2MutexForData());
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    l.SetFreeSpace(10);   // gives up after 100 ms
    release = true;
    // Joined before the read, so that the lock is free again. A 0 from the getter then means that
    // nothing was stored, not that the read itself timed out.
    other.join();
    std::uint64_t v = 0;
    EXPECT_EQ(l.GetFreeSpace(&v), 0);
}

TEST(FileList, CurrentFile)
{
    G2DataFileList l;
    for (const char* n : {"LOG0001", "LOG0002"}) {
        G2DataFile f;
        f.m_Name = QString::fromLatin1(n);
        l.AddFile(f);
    }
    l.SetCurrentFile(QStringLiteral("LOG0001"));
    EXPECT_EQ(l.GetFile(0)->m_Current, 1);
    EXPECT_EQ(l.GetFile(1)->m_Current, 0);
    EXPECT_EQ(l.GetCurrentFile(), QStringLiteral("LOG0001"));
    // No entry matches, so the old flag is dropped, yet the name is kept as given. The current
    // name may therefore belong to no file in the list.
    l.SetCurrentFile(QStringLiteral("log0001"));   // case matters
    EXPECT_EQ(l.GetFile(0)->m_Current, 0);
    EXPECT_EQ(l.GetCurrentFile(), QStringLiteral("log0001"));
    l.RemoveAllFiles();
    EXPECT_EQ(l.GetFileCount(), 0);
    EXPECT_EQ(l.GetFile(0), nullptr);
    // Only the entries were removed; the current name is held apart from them and stays.
    EXPECT_EQ(l.GetCurrentFile(), QStringLiteral("log0001"));
}

TEST(MobileConfig, SelectByIndex)
{
    G2DataMobileConfig m;
    for (int i = 0; i < 3; ++i) {
        G2DataMobileDeviceConfig d;
        d.m_Name = QStringLiteral("dev%1").arg(i);
        m.AddDevice(d);
    }
    EXPECT_EQ(m.SelectDevice(1), 1);
    EXPECT_EQ(m.GetSelectedDeviceIndex(), 1);
    // An index past the end does more than fail: it also drops the earlier selection, so the index
    // goes from 1 to -1.
    EXPECT_EQ(m.SelectDevice(5), 0);
    EXPECT_EQ(m.GetSelectedDeviceIndex(), -1);
    EXPECT_EQ(m.GetDevice(3), nullptr);
    EXPECT_EQ(m.GetDevice(2)->m_Name, QStringLiteral("dev2"));
}

TEST(TiltCompass, MinimumAndMaximumOfSamples)
{
    G2DataTiltCompass t;
    int v[6] = {9, 9, 9, 9, 9, 9};
    t.Reset();
    t.AddSample(3, -2, 7);   // state 0: ignored
    // With no samples taken the read still succeeds and writes zeros over the 9s.
    ASSERT_EQ(t.GetMinMax(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 1);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    t.SetState(1);
    t.AddSample(3, -2, 7);
    t.AddSample(1, 5, 7);
    EXPECT_EQ(t.GetMinMax(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);   // still collecting
    // The lock is free again right after a refused read.
    std::atomic<bool> got{false};
    std::thread other([&] {
        // The lock must be tried from another thread: the mutex is recursive, so this thread could
        // take it again even if GetMinMax had left it held.
        std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), std::chrono::milliseconds(50));
        got = lock.owns_lock();
    });
    other.join();
    EXPECT_TRUE(got);
    // Going back to state 0 ends the collecting and makes the result readable.
    t.SetState(0);
    ASSERT_EQ(t.GetMinMax(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 1);
    // Pairs of minimum and maximum for each of the three values: 3 and 1 give 1, 3; -2 and 5 give
    // -2, 5; 7 twice gives 7, 7.
    const int expected[6] = {1, 3, -2, 5, 7, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
}

TEST(StatusRecords, ResetsRestoreDefaults)
{
    G2DataHardware h;
    h.m_PowerState = 1;
    h.m_Battery[2] = QStringLiteral("7.4V");
    h.m_Options[14] = QStringLiteral("RTK");
    h.Reset();
    EXPECT_EQ(h.m_PowerState, 0);
    EXPECT_TRUE(h.m_Battery[2].isEmpty());
    EXPECT_TRUE(h.m_Options[14].isEmpty());

    G2DataLBandInfo li;
    li.m_Frequency = 1545.0e6;
    li.m_TrackingState = QStringLiteral("Tracking - Locked");
    li.m_SatValues[3][11] = 5;
    li.m_Expiry2 = G2DateTime(2030, 1, 1, 0, 0, 0);
    G2DataLBandInfo copy;
    // The copy is compared before li is reset, while both sides still hold the set values.
    copy.CopyFrom(li);
    EXPECT_EQ(copy.m_TrackingState, li.m_TrackingState);
    EXPECT_EQ(copy.m_SatValues[3][11], 5);
    EXPECT_EQ(copy.m_Expiry2, li.m_Expiry2);
    li.Reset();
    EXPECT_EQ(li.m_Frequency, 0);
    EXPECT_TRUE(li.m_TrackingState.isEmpty());
    // A reset time is the start of GPS time, not an empty date, so code that looks for "no expiry"
    // must compare with that.
    EXPECT_EQ(li.m_Expiry2.Format(), QStringLiteral("1980-01-06 00:00:00"));

    G2DataLBandConfig lc;
    // Some defaults are not zero, so Reset has to put 7 back and cannot simply zero the record.
    EXPECT_EQ(lc.m_Recovery, 7);
    EXPECT_EQ(lc.m_Int2000, 2000);
    lc.AddBeam(QStringLiteral("x"), 1545.5e6, 1200, QStringLiteral("User1"));
    G2DataLBandBeamConfig b;
    b.m_Name = QStringLiteral("User2");
    lc.AddBeam(b);
    EXPECT_EQ(lc.GetBeamCount(), 2);
    EXPECT_EQ(lc.GetBeam(0)->m_BaudRate, 1200);
    EXPECT_EQ(lc.GetBeam(2), nullptr);
    lc.m_Recovery = 1;
    lc.m_AutoSeedMode = 3;
    lc.Reset();
    EXPECT_EQ(lc.m_Recovery, 7);
    EXPECT_EQ(lc.m_AutoSeedMode, 0);
    EXPECT_EQ(lc.GetBeamCount(), 0);

    G2DataRadioInfo ri;
    ri.m_Values[0] = 450.125e6;
    ri.m_Texts[3] = QStringLiteral("ok");
    G2DataRadioInfo rc;
    rc.CopyFrom(ri);
    EXPECT_EQ(rc.m_Values[0], 450.125e6);
    ri.Reset();
    EXPECT_TRUE(ri.m_Texts[3].isEmpty());
}

TEST(RadioConfig, NearestPower)
{
    struct Case
    {
        // The powers on offer in list order, the power asked for, the return value expected, and
        // the power that should be selected afterwards.
        std::vector<int> powers;
        int asked;
        int result;
        int selected;
    };
    // 700 is 200 away from 500 but 300 from 1000, so 500 wins. 200 is 100 away from both 100 and
    // 300, and the earlier entry wins. 20000 is 15000 from 35000 and 19000 from 1000, so the list
    // need not be sorted. With no powers the call returns 0.
    const Case cases[] = {
        {{100, 500, 1000}, 700, 1, 500},
        {{100, 300}, 200, 1, 100},
        {{35000, 10, 1000}, 20000, 1, 35000},
        {{}, 500, 0, 0},
    };
    for (const Case& c : cases) {
        G2DataRadioConfig r;
        for (int p : c.powers)
            r.AddPower(p, QStringLiteral("%1 mW").arg(p), 1);
        EXPECT_EQ(r.SelectNearestPower(c.asked), c.result);
        EXPECT_EQ(r.GetSelectedPower(), c.selected);
        // Counts the flags themselves, because GetSelectedPower would answer with one value even
        // if several entries were marked.
        int selectedCount = 0;
        for (int i = 0; i < r.GetPowerCount(); ++i)
            selectedCount += r.GetPower(i)->m_Selected;
        EXPECT_EQ(selectedCount, c.powers.empty() ? 0 : 1);
    }
}

TEST(RadioConfig, SelectionsAndNoneValues)
{
    G2DataRadioConfig r;
    // The value for "none" differs by kind: 0 for power, bandwidth and sensitivity, -1 for link
    // rate and protocol.
    EXPECT_EQ(r.GetSelectedPower(), 0);
    EXPECT_EQ(r.GetSelectedLinkRate(), -1);
    EXPECT_EQ(r.GetSelectedProtocol(), -1);
    EXPECT_EQ(r.GetSelectedBandwidth(), 0);
    EXPECT_EQ(r.GetSelectedSensitivity(), 0);
    EXPECT_EQ(r.GetSelectedProtocolName(), QString());

    r.AddChannel(1, QStringLiteral("Ch 1"), 450.1, 0);
    r.AddChannel(2, QStringLiteral("Ch 2"), 450.2, 0);
    // The last argument 1 marks the entry as selected while it is added.
    r.AddChannel(3, QStringLiteral("Ch 3"), 450.3, 1);
    EXPECT_EQ(r.GetSelectedChannel(), 3);
    // An unknown key clears the selection, as an index past the end does for devices; the
    // frequency then reads 0.
    EXPECT_EQ(r.SelectChannel(9), 0);
    EXPECT_EQ(r.GetSelectedChannel(), -1);
    EXPECT_EQ(r.GetSelectedChannelFrequency(), 0);
    r.SelectChannel(3);
    // RemoveChannelAt takes a list index while SelectChannel takes the key: index 2 is channel 3.
    r.RemoveChannelAt(2);   // the selected last channel goes: the first is chosen
    EXPECT_EQ(r.GetChannelCount(), 2);
    EXPECT_EQ(r.GetSelectedChannel(), 1);
    EXPECT_EQ(r.GetSelectedChannelFrequency(), 450.1);
    r.RemoveChannelAt(7);   // nothing there, the first stays chosen
    EXPECT_EQ(r.GetChannelCount(), 2);

    r.AddProtocol(2, QStringLiteral("Packet"), 0);
    r.AddProtocol(5, QStringLiteral("Transparent"), 0);
    EXPECT_EQ(r.SelectProtocol(2), 1);
    EXPECT_EQ(r.GetSelectedProtocolName(), QStringLiteral("Packet"));
    // Two entries with one key: the last in list order answers.
    r.AddLinkRate(9600, QStringLiteral("9600 a"), 0);
    r.AddLinkRate(9600, QStringLiteral("9600 b"), 0);
    EXPECT_EQ(r.SelectLinkRate(9600), 1);
    EXPECT_EQ(r.GetLinkRate(1)->m_Selected, 1);
    // Selecting goes by key, so both 9600 entries are marked. Code that walks the list may meet
    // more than one selected entry.
    EXPECT_EQ(r.GetLinkRate(0)->m_Selected, 1);
    EXPECT_EQ(r.GetLinkRate(2), nullptr);

    for (int i = 0; i < 3; ++i) {
        G2DataRadioDeviceConfig d;
        d.m_Name = QStringLiteral("d%1").arg(i);
        r.AddDevice(d);
    }
    EXPECT_EQ(r.SelectDevice(1), 1);
    EXPECT_EQ(r.GetSelectedDeviceIndex(), 1);
    EXPECT_EQ(r.GetDevice(0)->m_Selected, 0);
    EXPECT_EQ(r.SelectDevice(3), 0);
    EXPECT_EQ(r.GetSelectedDeviceIndex(), -1);
    // Gives the reset below a device selection to keep.
    r.SelectDevice(2);

    r.SetCaption(QStringLiteral("Internal UHF"));
    r.SetInfoLine1(QStringLiteral("Model"), QStringLiteral("XDL"));
    r.SetInfoLine2(QStringLiteral("Firmware"), QStringLiteral("1.2"));
    EXPECT_EQ(r.m_Info1Present, 1);
    EXPECT_EQ(r.GetInfoValue1(), QStringLiteral("XDL"));
    r.Reset();
    // The caption returns to a default text, not to an empty one.
    EXPECT_EQ(r.GetCaption(), QStringLiteral("Radio Setup"));
    EXPECT_EQ(r.m_Info1Present, 0);
    EXPECT_EQ(r.m_Info2Present, 0);
    EXPECT_TRUE(r.m_Info2Value.isEmpty());
    EXPECT_EQ(r.GetChannelCount(), 0);
    EXPECT_EQ(r.GetProtocolCount(), 0);
    EXPECT_EQ(r.GetLinkRateCount(), 0);
    EXPECT_EQ(r.GetDeviceCount(), 3);   // devices survive a reset
    EXPECT_EQ(r.GetSelectedDeviceIndex(), 2);
}
