// The writing thread of bulk appends: order, refusals, finishing and the
// stop, on a recording "table" (a vector the thread alone fills while it
// runs, as a real table is the thread's).
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/codebase/DbfAppender.h"

namespace {

struct Rec
{
    int number = 0;
    CDbfHandedText text;
};

// Stores each record's number and text; refuses the number refuseAt.
struct Recorder
{
    std::vector<int> numbers;
    std::vector<QString> texts;
    std::vector<std::thread::id> threads;
    int refuseAt = -1;
    int finished = 0;
    // The number of records stored when finished ran.
    size_t storedAtFinish = 0;
    CDbfTextHeld held;

    CDbfAppender<Rec> appender{[this](Rec& r, QString& error) {
                                   if (r.number == refuseAt) {
                                       error = QStringLiteral("refused %1").arg(r.number);
                                       return false;
                                   }
                                   numbers.push_back(r.number);
                                   texts.push_back(held.Take(r.text));
                                   threads.push_back(std::this_thread::get_id());
                                   return true;
                               },
                               [this] {
                                   ++finished;
                                   storedAtFinish = numbers.size();
                               }};
};

std::vector<int> upTo(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

} // namespace

// More than one run and more than the waiting bound, fewer than a run, and
// none: all in order, off the caller's thread, each with its text.
TEST(DbfAppender, RecordsAreWrittenInTheirOrderOnTheThread)
{
    for (const int n : {0, 3, 300, 10000}) {
        SCOPED_TRACE(n);
        Recorder r;
        r.appender.Start();
        CDbfTextHand hand;
        for (int i = 0; i < n; ++i) {
            // Runs of ten records share their text, as a figure's code.
            const QString text = QStringLiteral("T%1").arg(i / 10);
            ASSERT_TRUE(r.appender.Push({i, hand.Hand(text)}));
        }
        r.appender.Wait();
        EXPECT_EQ(r.numbers, upTo(n));
        ASSERT_EQ(r.texts.size(), size_t(n));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(r.texts[size_t(i)], QStringLiteral("T%1").arg(i / 10)) << i;
        for (const std::thread::id& t : r.threads)
            ASSERT_NE(t, std::this_thread::get_id());
        EXPECT_FALSE(r.appender.TakeFailure(nullptr));
        r.appender.Stop();
        EXPECT_FALSE(r.appender.Running());
    }
}

// A text handed as "the same" is the one handed last: equal strings made
// apart go over whole, and after Forget (records were dropped) the next one
// does too.
TEST(DbfAppender, ATextGoesOverWholeUnlessItIsTheOneHandedLast)
{
    CDbfTextHand hand;
    CDbfTextHeld held;
    // Made apart at run time: equal literals may share their bytes.
    const QString a = QString::fromLatin1("EP");
    const QString b = QString::fromLatin1("EP");
    struct Step
    {
        const QString* text;
        bool forget;
        bool same;
    };
    const QString empty;
    const Step steps[] = {
        {&empty, false, false}, // the first is never "the same"
        {&empty, false, true},  {&a, false, false}, {&a, false, true},
        {&b, false, false},     // equal, but another string
        {&b, true, false},      // dropped records in between
        {&b, false, true},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.forget)
            hand.Forget();
        CDbfHandedText t = hand.Hand(*s.text);
        EXPECT_EQ(t.same, s.same);
        EXPECT_EQ(held.Take(t), *s.text);
    }
}

// A refused record: what follows it is dropped, hand-overs are refused until
// the error is taken, and then go on; the table's error text comes through.
TEST(DbfAppender, ARefusalDropsTheRestAndRefusesUntilTaken)
{
    Recorder r;
    r.refuseAt = 500;
    r.appender.Start();
    int refusedFrom = -1;
    for (int i = 0; i < 20000 && refusedFrom < 0; ++i)
        if (!r.appender.Push({i, {}}))
            refusedFrom = i;
    ASSERT_GT(refusedFrom, 500) << "a hand-over is refused only after the thread met the refusal";
    EXPECT_FALSE(r.appender.Push({refusedFrom + 1, {}}));
    r.appender.Wait();
    EXPECT_EQ(r.numbers, upTo(500)) << "nothing is written behind the refused record";
    QString error;
    ASSERT_TRUE(r.appender.TakeFailure(&error));
    EXPECT_EQ(error, QStringLiteral("refused 500"));
    EXPECT_FALSE(r.appender.TakeFailure(&error)) << "taken once";
    ASSERT_TRUE(r.appender.Push({7000, {}}));
    r.appender.Wait();
    EXPECT_EQ(r.numbers.back(), 7000);
    EXPECT_EQ(r.numbers.size(), 501u);
}

// Finish writes what was handed over and then runs finished, without the
// caller waiting; a refusal before it skips finished.
TEST(DbfAppender, FinishRunsAfterTheRecordsHandedOverBeforeIt)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "a refusal" : "all written");
        Recorder r;
        r.refuseAt = refuse ? 2 : -1;
        r.appender.Start();
        for (int i = 0; i < 5; ++i)
            r.appender.Push({i, {}});
        r.appender.Finish();
        r.appender.Wait();
        EXPECT_EQ(r.finished, refuse ? 0 : 1);
        if (!refuse)
            EXPECT_EQ(r.storedAtFinish, 5u);
    }
}

// Finish's work touches the table as the records do: a Wait just after it
// returns only once it is done, with or without records before it.
TEST(DbfAppender, AWaitAfterAFinishWaitsForIt)
{
    Recorder r;
    r.appender.Start();
    for (int i = 0; i < 200; ++i) {
        if (i % 2)
            ASSERT_TRUE(r.appender.Push({i, {}}));
        r.appender.Finish();
        r.appender.Wait();
        ASSERT_EQ(r.finished, i + 1) << "the finish of round " << i << " ran after the Wait";
    }
    r.appender.Stop();
}

// The stop (and the destruction, which stops) writes every record handed
// over; a refusal met on the way stays to be taken.
TEST(DbfAppender, TheStopWritesWhatWasHandedOver)
{
    Recorder r;
    r.appender.Start();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(r.appender.Push({i, {}}));
    r.appender.Stop();
    EXPECT_FALSE(r.appender.Running());
    EXPECT_EQ(r.numbers, upTo(1000));
    r.refuseAt = 1003;
    r.appender.Start();
    for (int i = 1000; i < 1010; ++i)
        r.appender.Push({i, {}});
    r.appender.Stop();
    EXPECT_TRUE(r.appender.TakeFailure(nullptr));
    EXPECT_EQ(r.numbers.size(), 1003u);

    std::vector<int> kept;
    {
        CDbfAppender<Rec> going(
            [&](Rec& rec, QString&) {
                kept.push_back(rec.number);
                return true;
            },
            nullptr);
        going.Start();
        for (int i = 0; i < 300; ++i)
            going.Push({i, {}});
    }
    EXPECT_EQ(kept, upTo(300));
}

// Hand-overs wait while the thread is behind, rather than gather without
// bound: a slow table gets every record, in order, and the caller is never
// far ahead of it.
TEST(DbfAppender, ASlowTableHoldsTheCallerBack)
{
    std::atomic<int> pushed{0};
    int furthestAhead = 0;
    std::vector<int> numbers;
    CDbfAppender<Rec> appender(
        [&](Rec& r, QString&) {
            numbers.push_back(r.number);
            furthestAhead = std::max(furthestAhead, pushed.load() - int(numbers.size()));
            // Busy work instead of a sleep: the thread is only slower.
            for (volatile int k = 0; k < 2000; ++k) {
            }
            return true;
        },
        nullptr);
    appender.Start();
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(appender.Push({i, {}}));
        ++pushed;
    }
    appender.Stop();
    EXPECT_EQ(numbers, upTo(20000));
    // The waiting records, the run the thread took and the caller's few.
    const int bound = int(2 * (CDbfAppender<Rec>::MostWaiting + CDbfAppender<Rec>::Gathered) + CDbfAppender<Rec>::Gathered);
    EXPECT_LE(furthestAhead, bound);
}

// The caller's side of a table: Settle keeps a refusal for the next write to
// take (once) and runs refused at once, and the record numbers go on from
// the table's count after it.
TEST(DbfAppender, SettleKeepsTheRefusalAndTheNumbersFollowTheTable)
{
    struct Table
    {
        int count = 0;
        int RecordCount() const { return count; }
    } table;
    int refusedRuns = 0;
    CDbfAppender<Rec> appender(
        [&](Rec& r, QString& error) {
            if (r.number < 0) {
                error = QStringLiteral("no room");
                return false;
            }
            ++table.count;
            return true;
        },
        nullptr, [&] { ++refusedRuns; });
    appender.Start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(appender.NextRecord(table), i);
        ASSERT_TRUE(appender.Push({i, {}}));
        appender.Handed();
    }
    ASSERT_TRUE(appender.Push({-1, {}}));
    appender.Settle();
    EXPECT_EQ(refusedRuns, 1);
    QString error;
    ASSERT_TRUE(appender.TakeRefusal(error));
    EXPECT_EQ(error, QStringLiteral("no room"));
    EXPECT_FALSE(appender.TakeRefusal(error));
    // The table lost a record meanwhile: numbering starts from what it holds.
    table.count = 2;
    EXPECT_EQ(appender.NextRecord(table), 2);
    ASSERT_TRUE(appender.Push({2, {}}));
    appender.Handed();
    appender.End();
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(refusedRuns, 1);
    EXPECT_FALSE(appender.TakeRefusal(error));
}
