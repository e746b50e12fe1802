// Reads against a scripted instrument whose answers come late or unasked:
// whatever the instrument sends, a read returns the values measured for it or
// fails. The driver's seconds are short here, so that reads give up and late
// answers come within tenths of a second.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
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
constexpr std::uint32_t kSlashD = 0x4000001;
constexpr std::uint32_t kZrn = 0x10002;
constexpr std::uint32_t kEtx = 0x20002;
constexpr std::uint32_t kNumeric = 0x100001;
const QByteArray kAck("\x06");
// Lines, the break (DC2) and the lone NUL that wakes the /B instrument.
const QByteArray kEnds = QByteArray("\n\x12") + '\0';

// What read number k (from 1) measured: a direction and a distance of its own.
double hzOf(int k) { return 10.0 * k; }
double sdOf(int k) { return 10.0 + k; }

// The record of read k (/B and /D alike): metres, DDD.MMSS angles.
QByteArray slashBRecord(int k)
{
    return "Ea,00,0,0,0," + QByteArray::number(sdOf(k), 'f', 3) + ",90.0000," + QByteArray::number(hzOf(k), 'f', 4)
           + "\r\n";
}

// The distance of read k in millimetres, zero-filled to the width given.
QByteArray millimetres(int k, int width)
{
    return QByteArray::number(qlonglong(std::llround(sdOf(k) * 1000))).rightJustified(width, '0');
}

// The Ralvex answer of read k under the given transaction number.
QByteArray ralvexRecord(int k, const QByteArray& transaction)
{
    return "%R1P,0," + transaction + ":0," + QByteArray::number(hzOf(k) / kRadToDeg, 'f', 12) + ",1.5,"
           + QByteArray::number(sdOf(k), 'f', 3) + "\r\n";
}

// The read an answer belongs to, by its distance and, where the read
// returns them, its angles; 0 for none.
int readOf(const Shot& shot, bool angles = true)
{
    const int k = int(std::lround(shot.GetSD() - 10.0));
    const bool own = k >= 1 && std::abs(shot.GetSD() - sdOf(k)) < kTol;
    return own && (!angles || std::abs(shot.GetHA() - hzOf(k)) < kTol) ? k : 0;
}

// An instrument of a family whose answers carry no request number: it
// answers its measurement read with the record of the read, and everything
// else as the row says.
struct ScriptedFamily
{
    const char* name;
    std::uint32_t code;
    QByteArray ends;
    QByteArray read; // the command the records answer
    std::function<QByteArray(int k)> record;
    std::function<QList<QByteArray>(const QByteArray& cmd)> other;
    bool angles; // whether the read returns angles beside the distance
};

const std::vector<ScriptedFamily>& scriptedFamilies()
{
    static const QByteArray etx("\x03", 1);
    static const std::vector<ScriptedFamily> rows = {
        {"/B", kSlashB, kEnds, "Ea\r\n", slashBRecord,
         [](const QByteArray& cmd) -> QList<QByteArray> {
             if (cmd == "B\r\n")
                 return {"B 0 0 0 0 0 0 0 0 2 0 0 0\r"};
             return {kAck};
         },
         true},
        // The distance start is answered by the angles and tilt: they are
        // not what the read returns.
        {"/D", kSlashD, kEnds, "Ea\r\n", slashBRecord,
         [](const QByteArray& cmd) -> QList<QByteArray> {
             if (cmd == "Ee\r\n")
                 return {"Ee,0,0,0,0,45.0000,300.0000,0.0000,0.0000\r\n"};
             return {kAck};
         },
         true},
        // The distance word after the read mode's line; the identity read at
        // the connect, everything else refused.
        {"ZRN", kZrn, "\n", "GET/M/WI31\r\n", [](int k) { return "31..00+" + millimetres(k, 8) + "\r\n"; },
         zrnIdentifiedScript(), false},
        // The driver's own acknowledgements of records go unanswered.
        {"ETX", kEtx, etx + '\0', "C067" + etx, [](int k) { return "?" + millimetres(k, 9) + "m" + etx; },
         [](const QByteArray& cmd) -> QList<QByteArray> {
             if (cmd.startsWith("TFA"))
                 return {"TMS" + etx};
             if (cmd.startsWith('\x06'))
                 return {};
             return {"006" + etx};
         },
         false},
        // Commands of one letter: the wake (angles alone) and the read.
        {"numeric code", kNumeric, "ae\n", "a",
         [](int k) {
             return "HHD " + QByteArray::number(int(hzOf(k))) + ".00.00 VVD 90.00.00 SLM "
                    + QByteArray::number(sdOf(k), 'f', 3) + "\r";
         },
         [](const QByteArray&) -> QList<QByteArray> { return {"HHD 0.00.00 VVD 90.00.00\r"}; }, true},
    };
    return rows;
}

// The scripted family of the model code given (one of the rows above).
const ScriptedFamily& scriptedFamily(std::uint32_t code)
{
    return *std::find_if(scriptedFamilies().begin(), scriptedFamilies().end(),
                         [code](const ScriptedFamily& f) { return f.code == code; });
}

// The instrument busy with its first measurement: that answer comes lateMs
// after the driver gave up waiting, and as an instrument does one thing at
// a time, every later measurement is answered after it, in turn.
struct BusyInstrument
{
    int lateMs = 0;
    int answerMs = 100;
    int reads = 0;
    qint64 lastDue = 0;
    QElapsedTimer clock;
};

FakeInstrument::Script busyFamily(FakeInstrument& inst, const ScriptedFamily& row,
                                  std::shared_ptr<BusyInstrument> busy)
{
    busy->clock.start();
    return [&inst, row, busy](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd != row.read)
            return row.other(cmd);
        const int k = ++busy->reads;
        const qint64 now = busy->clock.elapsed();
        const qint64 due = k == 1 ? now + kReadTimeoutMs + busy->lateMs
                                  : std::max(now + busy->answerMs, busy->lastDue + 10);
        busy->lastDue = due;
        inst.SendAfter(row.record(k), int(due - now));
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

class LateAnswerFamily : public LateAnswerLink, public ::testing::WithParamInterface<std::size_t>
{
};

// The first read's answer comes late by each of these; the reads that follow
// are answered after it. The first read fails, no read takes another's
// values, and once the late answer is in a read gets its own.
TEST_P(LateAnswerFamily, ReadsNeverTakeTheAnswerOfAReadThatGaveUp)
{
    const ScriptedFamily& row = scriptedFamilies()[GetParam()];
    for (const int lateMs : {50, 100, 750, 1200}) {
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(lateMs);
        FakeInstrument inst(row.ends);
        auto busy = std::make_shared<BusyInstrument>();
        busy->lateMs = lateMs;
        T2 t;
        connectFast(t, inst, row.code, busyFamily(inst, row, busy));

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
                EXPECT_EQ(readOf(shot, row.angles), k) << shot.GetHA() << " " << shot.GetSD();
                ownAfterTheLateOne = true;
            }
        }
        EXPECT_TRUE(ownAfterTheLateOne);
        ASSERT_TRUE(inst.WaitForLater(5000));
        t.Disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutRequestNumbers, LateAnswerFamily,
                         ::testing::Range(std::size_t(0), scriptedFamilies().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char c : std::string(scriptedFamilies()[info.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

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
// for Ralvex; for the others, lines of the family that answer another
// command or none (acknowledgements, refusals, records of other reads,
// streamed angles, malformed records, a line led by NUL). Every read gets
// its own values.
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
        {"/D", kSlashD,
         kAck + "\x15" + "Ee,0,0,0,0,90,45,0.0030,359.5930\r\nA,12345\r\nEf,0280000,3240000,1620000,0\r\n"
             + QByteArray("\0\0\x01\r\n", 5) + "Ea 0 0 0 0 x\r\nDq,1,0,0\r\n"},
        {"ZRN", kZrn, "?\r\n21.103+01432000\r\n31..05+00010000\r\n0151/0000001\r\n"},
        {"ETX", kEtx, "006\x03TMS\x03?00001234Xm\x03(000012345m\x03"},
        {"numeric code", kNumeric,
         "HHD 123.45.30 VVD 90.00.00 VCD 1.00.00\rHHD 123.45.30 VVD 90.00.00\rHHD 1.00.00 VVD 90.00.00 SLX 3\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto family = std::find_if(scriptedFamilies().begin(), scriptedFamilies().end(),
                                         [&row](const ScriptedFamily& f) { return f.code == row.code; });
        const ScriptedFamily* scripted = family == scriptedFamilies().end() ? nullptr : &*family;
        FakeInstrument inst(scripted ? scripted->ends : QByteArray("\n"));
        auto reads = std::make_shared<int>(0);
        const FakeInstrument::Script plain = scripted ? FakeInstrument::Script() : ralvexIdentifiedScript();
        T2 t;
        connectFast(t, inst, row.code, [&inst, reads, plain, scripted](const QByteArray& cmd) -> QList<QByteArray> {
            if (!scripted && !cmd.startsWith("%R1Q,2108,"))
                return plain(cmd);
            if (scripted && cmd != scripted->read)
                return scripted->other(cmd);
            // The measurement takes a while: the flood runs meanwhile.
            const int k = ++*reads;
            inst.SendAfter(scripted ? scripted->record(k)
                                    : ralvexRecord(k, FakeInstrument::RalvexTransaction(inst.RawCommands().last())),
                           60);
            return {};
        });
        inst.SetChatter(true, row.flood, 2);
        for (int k = 1; k <= 8; ++k) {
            SCOPED_TRACE(k);
            Shot shot;
            ASSERT_EQ(t.MeasureAnglesAndDistance(&shot), 1);
            EXPECT_EQ(readOf(shot, !scripted || scripted->angles), k) << shot.GetHA() << " " << shot.GetSD();
        }
        inst.SetChatter(false);
        EXPECT_GE(inst.ChatterSent(), 8); // the flood ran while the reads did
        EXPECT_TRUE(inst.WaitForLater(5000));
        t.Disconnect();
    }
}

// A /D record that lacks a value fails its read with that value's class,
// though the break sent after it is acknowledged as every command is: the
// acknowledgement says nothing of the record. A record after it is read whole.
TEST_F(LateAnswerLink, ARecordLackingAValueFailsThoughTheBreakAfterItIsAcknowledged)
{
    struct Row
    {
        const char* name;
        QByteArray record;
        int errorClass;
    };
    const std::vector<Row> rows = {
        {"no direction", "Ea,00,0,0,0,16.000,90.0000,-------\r\n", 4096},
        {"no zenith angle", "Ea,00,0,0,0,16.000,-------,60.0000\r\n", 4096},
        {"no distance", "Ea,00,0,0,0,-------,90.0000,60.0000\r\n", 64},
    };
    const ScriptedFamily& slashD = scriptedFamily(kSlashD);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeInstrument inst(slashD.ends);
        auto reads = std::make_shared<int>(0);
        T2 t;
        connectFast(t, inst, kSlashD, [&slashD, &row, reads](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd != slashD.read)
                return slashD.other(cmd);
            return {++*reads == 1 ? row.record : slashBRecord(2)};
        });
        Shot shot;
        EXPECT_EQ(t.MeasureAnglesAndDistance(&shot), 0);
        EXPECT_EQ(t.GetLastError(nullptr), row.errorClass);
        EXPECT_TRUE(inst.Commands().contains(QByteArray("\x12"))); // the break went and was acknowledged
        Shot next;
        ASSERT_EQ(t.MeasureAnglesAndDistance(&next), 1);
        EXPECT_EQ(readOf(next), 2) << next.GetHA() << " " << next.GetSD();
        t.Disconnect();
    }
}

// A /D instrument streaming its angles without pause while records answer
// the reads: a streamed line that lands between a read's answer and the
// read taking it (or the break after it) must not stand in for the record.
// The window is narrow; under load some hundred reads reach it.
TEST_F(LateAnswerLink, StreamedAnglesBetweenARecordAndItsReadNeverStandInForIt)
{
    const ScriptedFamily& slashD = scriptedFamily(kSlashD);
    FakeInstrument inst(slashD.ends);
    auto reads = std::make_shared<int>(0);
    T2 t;
    connectFast(t, inst, kSlashD, [&slashD, &inst, reads](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd != slashD.read)
            return slashD.other(cmd);
        inst.SendAfter(slashBRecord(++*reads), 3);
        return {};
    });
    inst.SetChatter(true, "Ee,0,0,0,0,90,45,0.0030,359.5930\r\n", 0);
    for (int k = 1; k <= 300; ++k) {
        SCOPED_TRACE(k);
        Shot shot;
        ASSERT_EQ(t.MeasureAnglesAndDistance(&shot), 1);
        ASSERT_EQ(readOf(shot), k) << shot.GetHA() << " " << shot.GetSD();
    }
    inst.SetChatter(false);
    EXPECT_TRUE(inst.WaitForLater(5000));
    t.Disconnect();
}
