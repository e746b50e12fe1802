#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstddef>

namespace {

struct Seen
{
    qulonglong stretch = 0;        // writable stretch a fresh allocation lands in
    qulonglong residentGrowth = 0; // memory the reserve left resident
};

// In a fresh process, so that no earlier thread's heap is taken up again.
Seen probe(qulonglong reserve)
{
    QProcess p;
    p.start(QStringLiteral(QV_WIN_PROBE), {QStringLiteral("heap"), QString::number(reserve)});
    Seen seen;
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return seen;
    const QStringList words = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
    if (words.size() == 2) {
        seen.stretch = words[0].toULongLong();
        seen.residentGrowth = words[1].trimmed().toULongLong();
    }
    return seen;
}

} // namespace

// A reserved heap is writable as far as asked at once, and holds no more
// memory than before; without the reserve it is writable only as far as used.
TEST(ThreadHeap, AReserveGrowsTheThreadsHeapWithoutKeepingTheMemory)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap layout checked is the GNU C library's";
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator has no thread heaps";
#endif
    constexpr qulonglong kAsked = qulonglong(24) << 20;
    constexpr qulonglong kLittle = qulonglong(4) << 20;
    const Seen plain = probe(0);
    ASSERT_GT(plain.stretch, 0u) << "no writable mapping holds a fresh allocation";
    EXPECT_LT(plain.stretch, kAsked);
    const Seen reserved = probe(kAsked);
    EXPECT_GE(reserved.stretch, kAsked);
    EXPECT_LT(reserved.residentGrowth, kLittle);
    // More than a heap holds is reserved as far as one heap goes.
    const Seen huge = probe(qulonglong(1) << 30);
    EXPECT_GE(huge.stretch, qulonglong(48) << 20);
    EXPECT_LT(huge.residentGrowth, kLittle);
}
