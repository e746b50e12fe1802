/*
 * Checks two services that work by name: the numbers given to registered messages, and a guard
 * that tells whether a name is already held, in this process or another. The message tests need no
 * set-up. The guard tests share a fixture that points QV_RUNTIME_DIR at a temporary folder and
 * runs a probe program as the other process; its first output line says whether it became the
 * owner.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/NamedObjects.h"
#include "support/TestSupport.h"

TEST(RegisteredMessages, OneNumberPerNameInRange)
{
    const UINT a = RegisterWindowMessageW("T2_Message");
    const UINT b = RegisterWindowMessageW("QV_StartApp");
    EXPECT_NE(a, b);
    for (UINT n : {a, b}) {
        // Windows gives registered messages the numbers 0xC000 to 0xFFFF; the 0 expected below for
        // an empty name lies outside and means failure.
        EXPECT_GE(n, 0xC000u);
        EXPECT_LE(n, 0xFFFFu);
    }
    EXPECT_EQ(RegisterWindowMessageW("T2_Message"), a);
    EXPECT_EQ(RegisterWindowMessage("QV_StartApp"), b);
    // The system's registration ignores case.
    EXPECT_EQ(RegisterWindowMessageW("t2_message"), a);
    EXPECT_EQ(RegisterWindowMessageW(""), 0u);
}

TEST(RegisteredMessages, SameNumbersFromManyThreads)
{
    const QStringList names = {"G2_Message", "G2_Pan", "G2_SetTrack", "WaitUpdate", "T2_Measure",
                               "OptionTreeUpdate", "GNSS_Measure_Message", "GNSS_Reference_Message"};
    std::mutex lock;
    std::vector<std::vector<UINT>> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::vector<UINT> mine;
            // Each thread walks the names in its own order.
            for (int i = 0; i < names.size(); ++i)
                mine.push_back(0);
            for (int i = 0; i < names.size(); ++i) {
                // With eight names, thread 3 starts at index 3 and wraps from 7 to 0. Storing at
                // k, not i, puts the results back in the order of names, so the lists can be
                // compared.
                const int k = (i + t) % names.size();
                mine[k] = RegisterWindowMessageW(names[k]);
            }
            // Only the shared list needs the lock; registration itself runs unguarded, which is
            // what is being tested.
            std::lock_guard<std::mutex> g(lock);
            seen.push_back(mine);
        });
    }
    for (auto& th : threads)
        th.join();
    ASSERT_EQ(seen.size(), 8u);
    QSet<UINT> distinct;
    for (UINT n : seen[0]) {
        EXPECT_GE(n, 0xC000u);
        distinct.insert(n);
    }
    EXPECT_EQ(distinct.size(), names.size());
    for (const auto& s : seen)
        EXPECT_EQ(s, seen[0]);
}

class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldRuntime = qgetenv("QV_RUNTIME_DIR");
        qputenv("QV_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        for (QProcess* p : m_procs) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
        // A null array means the variable was not set, which differs from set but empty, so it is
        // removed again instead of being set to nothing.
        if (m_oldRuntime.isNull())
            qunsetenv("QV_RUNTIME_DIR");
        else
            qputenv("QV_RUNTIME_DIR", m_oldRuntime);
    }
    // Starts the probe holding the guard; returns what it reported.
    QByteArray startHolder(const QString& name, QProcess** out = nullptr)
    {
        auto* p = new QProcess;
        // Recorded before the start, so TearDown also frees a process that failed to start or
        // answer.
        m_procs.push_back(p);
        p->start(QStringLiteral(QV_WIN_PROBE), {"guard", name});
        if (!p->waitForStarted(10000))
            return "not started";
        if (!p->waitForReadyRead(10000))
            return "no answer";
        // Filled in only after an answer; callers check for "owner" before they use the pointer.
        if (out)
            *out = p;
        return p->readLine().trimmed();
    }

    qvtest::TempFolder m_dir;
    QByteArray m_oldRuntime;
    std::vector<QProcess*> m_procs;
};

TEST_F(SingleInstance, SecondProcessSeesFirst)
{
    QProcess* first = nullptr;
    ASSERT_EQ(startHolder("AppAlreadyRunningQV", &first), "owner");
    EXPECT_EQ(startHolder("AppAlreadyRunningQV"), "exists");
    {
        CSingleInstanceGuard here("AppAlreadyRunningQV");
        EXPECT_TRUE(here.AlreadyExists());
    }
    // Another name is not affected.
    CSingleInstanceGuard other("SomethingElseQV");
    EXPECT_FALSE(other.AlreadyExists());
}

TEST_F(SingleInstance, ReleasedWhenHolderCrashes)
{
    QProcess* first = nullptr;
    ASSERT_EQ(startHolder("AppAlreadyRunningQV", &first), "owner");
    first->kill(); // no clean-up runs in the holder
    // The kill takes effect asynchronously, so the guard is tried only once the process has really
    // ended.
    ASSERT_TRUE(first->waitForFinished(10000));
    CSingleInstanceGuard here("AppAlreadyRunningQV");
    EXPECT_FALSE(here.AlreadyExists());
    EXPECT_TRUE(here.IsValid());
    // Now this process holds the name through "here", and the new probe must see that.
    EXPECT_EQ(startHolder("AppAlreadyRunningQV"), "exists");
}

TEST_F(SingleInstance, ReleasedWhenGuardGoesAndNameCannotEscapeFolder)
{
    {
        CSingleInstanceGuard a("../../evil/name");
        EXPECT_FALSE(a.AlreadyExists());
        EXPECT_TRUE(a.LockFilePath().startsWith(m_dir.path() + "/"));
        // Skipping the folder and its separator leaves the bare file name; a slash in it would
        // mean a subfolder.
        EXPECT_FALSE(a.LockFilePath().mid(m_dir.path().size() + 1).contains('/'));
        CSingleInstanceGuard b("../../evil/name");
        EXPECT_TRUE(b.AlreadyExists());
    }
    // Both earlier guards went at the end of the block, so the name must be free again.
    CSingleInstanceGuard c("../../evil/name");
    EXPECT_FALSE(c.AlreadyExists());
}
