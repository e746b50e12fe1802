// Reads against a scripted instrument whose answers come late or unasked:
// whatever the instrument sends, a read returns the values measured for it or
// fails. The driver's seconds are short here, so that reads give up and late
// answers come within tenths of a second.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/FakeInstrument.h"
#include "tools/Shot.h"
#include "totalstation/T2.h"

namespace {

// A read gives up after 0.35 s: the late answers below land inside reads,
// not on the edge between two.
constexpr int kWaitSecondMs = 70;
constexpr int kReadSeconds = 5;
constexpr int kReadTimeoutMs = kReadSeconds * kWaitSecondMs;
constexpr double kTol = 1e-6;
constexpr double kRadToDeg = 57.29577951308232;

constexpr std::uint32_t kRalvex = 0x10008;
constexpr std::uint32_t kSlashB = 0x40002;
const QByteArray kAck("\x06");
// Lines, the break (DC2) and the lone NUL that wakes the /B instrument.
const QByteArray kEnds = QByteArray("\n\x12") + '\0';

// What read number k (from 1) measured: a direction and a distance of its own.
double hzOf(int k) { return 10.0 * k; }
double sdOf(int k) { return 10.0 + k; }

// The /B record of read k: metres, DDD.MMSS angles.
QByteArray slashBRecord(int k)
{
    return "Ea,00,0,0,0," + QByteArray::number(sdOf(k), 'f', 3) + ",90.0000," + QByteArray::number(hzOf(k), 'f', 4)
           + "\r\n";
}

// The Ralvex answer of read k under the given transaction number.
QByteArray ralvexRecord(int k, const QByteArray& transaction)
{
    return "%R1P,0," + transaction + ":0," + QByteArray::number(hzOf(k) / kRadToDeg, 'f', 12) + ",1.5,"
           + QByteArray::number(sdOf(k), 'f', 3) + "\r\n";
}

// The read an answer's distance belongs to; 0 for none.
int readOf(const Shot& shot)
{
    const int k = int(std::lround(shot.GetSD() - 10.0));
    return k >= 1 && std::abs(shot.GetSD() - sdOf(k)) < kTol && std::abs(shot.GetHA() - hzOf(k)) < kTol ? k : 0;
}

// The /B instrument busy with its first measurement: that answer comes
// lateMs after the driver gave up waiting, and as an instrument does one
// thing at a time, every later measurement is answered after it, in turn.
// Everything else is acknowledged at once; the settings name DDD.MMSS.
struct BusyInstrument
{
    int lateMs = 0;
    int answerMs = 100;
    int reads = 0;
    qint64 lastDue = 0;
    QElapsedTimer clock;
};

FakeInstrument::Script busySlashB(FakeInstrument& inst, std::shared_ptr<BusyInstrument> busy)
{
    busy->clock.start();
    return [&inst, busy](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "B\r\n")
            return {"B 0 0 0 0 0 0 0 0 2 0 0 0\r"};
        if (cmd != "Ea\r\n")
            return {kAck};
        const int k = ++busy->reads;
        const qint64 now = busy->clock.elapsed();
        const qint64 due = k == 1 ? now + kReadTimeoutMs + busy->lateMs
                                  : std::max(now + busy->answerMs, busy->lastDue + 10);
        busy->lastDue = due;
        inst.SendAfter(slashBRecord(k), int(due - now));
        return {};
    };
}

class LateAnswerLink : public InstrumentLinkTest
{
protected:
    void connectFast(T2& t, FakeInstrument& inst, std::uint32_t code, FakeInstrument::Script script)
    {
        inst.SetScript(std::move(script));
        inst.Start();
        prepare(t, code, inst);
        t.GetTsProfile()->GetPort(1)->Port = 0; // no radio channel
        t.SetPauseFunction([](int) {});
        // A progress window that never shows: a shown one starts work on
        // Qt's pooled threads, which the thread checker cannot follow.
        ASSERT_EQ(t.Connect(&m_quiet), 1) << t.GetLastConnectError().toStdString();
        t.SetWaitSecond(kWaitSecondMs);
        t.SetEdmTimeout(kReadSeconds);
    }

private:
    CProgressWnd m_quiet;
};

} // namespace

// The first read's answer comes late by each of these; the reads that follow
// are answered after it. The first read fails, no read takes another's
// values, and once the late answer is in a read gets its own.
TEST_F(LateAnswerLink, SlashBReadsNeverTakeTheAnswerOfAReadThatGaveUp)
{
    for (const int lateMs : {50, 100, 750, 1200}) {
        SCOPED_TRACE(lateMs);
        FakeInstrument inst(kEnds);
        auto busy = std::make_shared<BusyInstrument>();
        busy->lateMs = lateMs;
        T2 t;
        connectFast(t, inst, kSlashB, busySlashB(inst, busy));

        bool ownAfterTheLateOne = false;
        for (int k = 1; k <= 20 && !ownAfterTheLateOne; ++k) {
            SCOPED_TRACE(k);
            Shot shot;
            const int r = t.MeasureAnglesAndDistance(&shot);
            if (k == 1) {
                EXPECT_EQ(r, 0);
                continue;
            }
            if (r == 1) {
                EXPECT_EQ(readOf(shot), k) << shot.GetHA() << " " << shot.GetSD();
                ownAfterTheLateOne = true;
            }
        }
        EXPECT_TRUE(ownAfterTheLateOne);
        ASSERT_TRUE(inst.WaitForLater(5000));
        t.Disconnect();
    }
}

// The Ralvex answers carry their request's number: a late answer lands in
// the next read, which still gets its own at once.
TEST_F(LateAnswerLink, RalvexReadsTakeOnlyTheAnswerToTheirOwnRequest)
{
    for (const int lateMs : {50, 100, 750, 1200}) {
        SCOPED_TRACE(lateMs);
        FakeInstrument inst("\n");
        auto reads = std::make_shared<int>(0);
        const FakeInstrument::Script identified = ralvexIdentifiedScript();
        T2 t;
        connectFast(t, inst, kRalvex, [&inst, reads, identified, lateMs](const QByteArray& cmd) -> QList<QByteArray> {
            if (!cmd.startsWith("%R1Q,2108,"))
                return identified(cmd);
            const int k = ++*reads;
            // The instrument echoes the request's own number; each
            // measurement takes a while, so the late answer lands in one.
            inst.SendAfter(ralvexRecord(k, FakeInstrument::RalvexTransaction(inst.RawCommands().last())),
                           k == 1 ? kReadTimeoutMs + lateMs : 40);
            return {};
        });

        Shot first;
        EXPECT_EQ(t.MeasureAnglesAndDistance(&first), 0);
        QElapsedTimer since;
        since.start();
        // Reads keep coming until well after the late answer went out.
        for (int k = 2; since.elapsed() < lateMs + 200; ++k) {
            SCOPED_TRACE(k);
            Shot shot;
            ASSERT_EQ(t.MeasureAnglesAndDistance(&shot), 1);
            EXPECT_EQ(readOf(shot), k) << shot.GetHA() << " " << shot.GetSD();
        }
        EXPECT_TRUE(inst.WaitForLater(5000));
        t.Disconnect();
    }
}

// Lines nobody asked for stream in while the reads run: answers under the
// table's own request number and under the numbers of requests long done,
// for Ralvex; acknowledgements, refusals, records of other reads, streamed
// angles and a line led by NUL, for /B. Every read gets its own values.
TEST_F(LateAnswerLink, FloodsOfUnaskedLinesNeverBecomeAReading)
{
    struct Row
    {
        const char* name;
        std::uint32_t code;
        QByteArray flood;
    };
    const std::vector<Row> rows = {
        {"Ralvex", kRalvex,
         ralvexRecord(90, "2108") + ralvexRecord(91, "1") + ralvexRecord(92, "2") + ralvexRecord(93, "0")},
        {"/B", kSlashB,
         kAck + "\x15" + "Ee,0,0,0,0,90,45,0.0030,359.5930\r\nA,GTS-3,12345,,9\r\n0,1234530,0900000\r\n"
             + QByteArray("\0\0\x01\r\n", 5) + "Ea 0 0 0 0 x\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeInstrument inst(kEnds);
        auto reads = std::make_shared<int>(0);
        const FakeInstrument::Script plain = row.code == kRalvex ? ralvexIdentifiedScript() : FakeInstrument::Script();
        const std::uint32_t code = row.code;
        T2 t;
        connectFast(t, inst, code, [&inst, reads, plain, code](const QByteArray& cmd) -> QList<QByteArray> {
            if (code == kRalvex && !cmd.startsWith("%R1Q,2108,"))
                return plain(cmd);
            if (code == kSlashB && cmd == "B\r\n")
                return {"B 0 0 0 0 0 0 0 0 2 0 0 0\r"};
            if (code == kSlashB && cmd != "Ea\r\n")
                return {kAck};
            // The measurement takes a while: the flood runs meanwhile.
            const int k = ++*reads;
            inst.SendAfter(code == kRalvex ? ralvexRecord(k, FakeInstrument::RalvexTransaction(inst.RawCommands().last()))
                                           : slashBRecord(k),
                           60);
            return {};
        });
        inst.SetChatter(true, row.flood, 2);
        for (int k = 1; k <= 8; ++k) {
            SCOPED_TRACE(k);
            Shot shot;
            ASSERT_EQ(t.MeasureAnglesAndDistance(&shot), 1);
            EXPECT_EQ(readOf(shot), k) << shot.GetHA() << " " << shot.GetSD();
        }
        inst.SetChatter(false);
        EXPECT_GE(inst.ChatterSent(), 8); // the flood ran while the reads did
        EXPECT_TRUE(inst.WaitForLater(5000));
        t.Disconnect();
    }
}
