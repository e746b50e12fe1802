/*
 * Feeds single instrument lines to DispatchReply and checks both its result, 1 when the line
 * completes the pending request and 0 when it does not, and what the object holds afterwards. Most
 * cases are table rows that runRows plays on a fresh object: select the model, mark the status
 * with -1, run an optional earlier exchange, set the pending command, parse, check. That order
 * matters, because the parser judges a line by the model and by the command still waiting. Cases
 * that need a clock, a lock held by another thread or several lines in a row have their own test
 * bodies. The last two tests sweep the model table and the whole-number fields for input that must
 * leave nothing behind.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "EtxRecords.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"
#include "totalstation/T2.h"

namespace {

// A TC frame with its check character worked out here: the sum of "CT",
// STX, the word and ETX, modulo 64, plus 32.
QByteArray tcFrame(const QByteArray& word)
{
    // The leading SOH and the closing EOT stay out of body, because the check character covers
    // neither of them. STX and ETX are inside and count towards the sum.
    const QByteArray body = "CT" + STX + word + ETX;
    int sum = 0;
    // The cast below matters where char is signed: a byte above 0x7F would otherwise lower the sum
    // and give another check character.
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    // Modulo 64 plus 32 keeps the check character between 32 and 95, so it cannot be mistaken for
    // a control character of the frame. For ?BAT, with STX as 2 and ETX as 3, the sum is 434, the
    // remainder 50 and the character 82, which is R.
    return "\x01" + body + char(sum % 64 + 32) + "\x04\r\n";
}

// One exchange: the state to build, the line to parse and what must follow. It is an aggregate
// filled by position, so a new member belongs at the end with a default, or the existing rows
// shift.
struct Row
{
    const char* name;
    std::uint32_t model;
    // Goes to SetConnection before the line is parsed. With kind 3 some lines are treated
    // differently from kind 0, for instance a status record that arrives while nothing is pending.
    int radioKind;
    // The command as it was sent, including its terminator. An empty text means that nothing is
    // pending.
    QByteArray pending;
    QByteArray line;
    int expected;
    // Looks at the object after the line has been parsed. A row with nothing more to check passes
    // nullptr, which makes an empty function that runRows skips.
    std::function<void(T2&)> check;
    // Plays an earlier exchange or sets state the row depends on. The default lets a row leave it
    // out, and runRows then skips it.
    std::function<void(T2&)> before = {};
};

// The length is handed over explicitly, so lines with control or high bytes arrive whole. The
// array only has to live until the call returns, which holds for a temporary built from a literal.
// Channel 0 is the usual one; the remote handshake test passes 1.
int parse(T2& t, const QByteArray& line, int channel = 0)
{
    return t.DispatchReply(line.constData(), int(line.size()), channel);
}

// Plays the rows in order, each on its own object, so no row can lean on what an earlier one
// stored. Whatever a row needs from the past has to come from its own before function.
void runRows(const std::vector<Row>& rows)
{
    for (const Row& r : rows) {
        // Adds the row's name to a failure message, since a failing check inside a shared lambda
        // would not tell which row it belongs to.
        SCOPED_TRACE(r.name);
        T2 t;
        // A model that cannot be selected ends the whole table, not just this row, because ASSERT
        // returns from runRows.
        ASSERT_EQ(t.SelectModel(r.model, 1), 1);
        t.GetTsProfile()->GetRadio()->SetConnection(r.radioKind);
        // -1 marks a status the parser has not written. A check can then tell a success, which
        // stores 0, from a line that left the status alone. It must come before the before
        // function, as some rows set a status of their own there.
        t.SetReplyStatus(-1);
        if (r.before)
            r.before(t);
        // Set after the before function, which usually leaves its own command pending. In the
        // other order the line would be judged against that earlier command.
        t.SetCurrentCommand(r.pending.constData(), int(r.pending.size()));
        // EXPECT and not ASSERT, so the row's check still runs and shows what was stored when the
        // result is not the expected one.
        EXPECT_EQ(parse(t, r.line), r.expected);
        if (r.check)
            r.check(t);
    }
}

constexpr double kTol = 1e-6;

// Checks the three main values of the reply reading. Tilts, tracked values and the status are not
// looked at, so a row that cares about those needs checks of its own. NOVALUE is compared exactly
// because it is a marker and not a measured number.
void nothingRead(T2& t)
{
    const T2::Reading r = t.GetReplyReading();
    EXPECT_EQ(r.Hz, NOVALUE);
    EXPECT_EQ(r.V, NOVALUE);
    EXPECT_EQ(r.Sd, NOVALUE);
}

// Takes the text by its stored length, so a slot holding several commands in a row is compared as
// a whole, line ends included. It expects a length of 0 or more.
QByteArray slotText(const T2CommandSlot& s) { return QByteArray(s.Text, s.Length); }
QByteArray edmText(const T2& t, int i)
{
    // Lengths of -1 do occur in this table, as the older generation test shows. QByteArray takes a
    // negative size as "read up to the terminator", so anything not above 0 is turned into an
    // empty text here.
    const EdmModeEntry& e = t.GetModelRecord().EdmModes[i];
    return e.Length > 0 ? QByteArray(e.Command, e.Length) : QByteArray();
}

// Another thread holds the lock until Release (or the end of the scope).
class HeldElsewhere
{
public:
    // The worker thread both locks and unlocks, so the mutex is given back by the thread that took
    // it. The lambda keeps a reference to the mutex, which therefore has to outlive this object.
    explicit HeldElsewhere(CMutex& m)
        : m_thread([this, &m] {
              m.Lock();
              // Signalled after Lock has returned, so the waiting constructor cannot go on while
              // the mutex is still free.
              m_taken.set_value();
              m_release.get_future().wait();
              m.Unlock();
          })
    {
        // Without this wait the test could call the parser before the worker owns the lock, and
        // the outcome would depend on timing.
        m_taken.get_future().wait();
    }
    // Covers a test that leaves early through ASSERT: a std::thread destroyed while still joinable
    // would end the program.
    ~HeldElsewhere() { Release(); }
    void Release()
    {
        // After the first call the thread is joined and no longer joinable, so the destructor's
        // second call stops here. Setting the promise twice would throw.
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        // Waiting for the thread makes sure the unlock has happened before the caller goes on to
        // read the guarded values.
        m_thread.join();
    }

private:
    // The promises are declared before the thread because members are built in that order and the
    // thread uses both as soon as it starts.
    std::promise<void> m_taken, m_release;
    std::thread m_thread;
};

} // namespace

// Replies in the three-digit acknowledgement style and in fixed-length records. "006" completes a
// switch command but leaves a measurement request waiting for its record, and "021" refuses
// whatever is pending. The same record can answer, merely track or be ignored, depending on the
// pending command and the radio kind.
TEST(EtxRoboticReplies, Table)
{
    const std::uint32_t M = 0x20001;
    std::vector<Row> rows = {
        {"laser pointer found", M, 0, withBlockCheck("ZH00"), "006", 1,
         [](T2& t) {
             // One acknowledgement of ZH00 has to leave both the on and the off command in the
             // model record, although just one of them was sent.
             EXPECT_EQ(slotText(t.GetModelRecord().LaserPointerOnCommand), withBlockCheck("ZH01"));
             EXPECT_EQ(slotText(t.GetModelRecord().LaserPointerOffCommand), withBlockCheck("ZH00"));
             EXPECT_TRUE(t.HasLaserPointer());
         }},
        {"a measurement request waits for its record", M, 0, withBlockCheck("C32"), "006", 0, nothingRead},
        {"acknowledgement with nothing pending", M, 0, "", "006", 0, nullptr},
        {"refusal with nothing pending", M, 0, "", "021", 0,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), -1); }},
        {"refusal of a command", M, 0, withBlockCheck("C10"), "021", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 2); }},
        {"refused fast search falls back", M, 0, withBlockCheck("C56"), "021", 1,
         [](T2& t) { EXPECT_EQ(t.GetTsProfile()->GetSearch()->Mode, 1024); }},
        {"reflectorless found", M, 0, withBlockCheck("ZBA1"), "006", 1,
         [](T2& t) {
             // The acknowledged ZBA1 goes in front of mode 5, while modes 0 and 3 gain ZBA0 so
             // that choosing them switches the other state off again. Mode 7 stays empty because
             // it belongs to ZBA2, which has a row of its own.
             EXPECT_EQ(edmText(t, 0), withBlockCheck("ZBA0") + withBlockCheck("ZB23"));
             EXPECT_EQ(edmText(t, 3), withBlockCheck("ZBA0") + withBlockCheck("ZB22"));
             EXPECT_EQ(edmText(t, 5), withBlockCheck("ZBA1") + withBlockCheck("ZB23"));
             EXPECT_GT(t.GetModelRecord().EdmModes[6].Length, 0);
             EXPECT_EQ(t.GetModelRecord().EdmModes[7].Length, 0);
         }},
        {"reflectorless over the radio kind 3 is left off", M, 3, withBlockCheck("ZBA1"), "006", 1,
         [](T2& t) {
             // The same acknowledgement still completes the command over radio kind 3, but mode 0
             // gets no ZBA0 prefix and mode 5 stays empty.
             EXPECT_EQ(edmText(t, 0), withBlockCheck("ZB23"));
             EXPECT_EQ(t.GetModelRecord().EdmModes[5].Length, 0);
         }},
        {"long-range reflectorless found", M, 0, withBlockCheck("ZBA2"), "006", 1,
         [](T2& t) {
             // ZBA2 opens modes 7 and 8 and says nothing about mode 5, which stays empty until
             // ZBA1 is acknowledged too.
             EXPECT_GT(t.GetModelRecord().EdmModes[7].Length, 0);
             EXPECT_GT(t.GetModelRecord().EdmModes[8].Length, 0);
             EXPECT_EQ(t.GetModelRecord().EdmModes[5].Length, 0);
         }},
        {"angles with tilt in gon, minus sign", M, 0, withBlockCheck("C32"),
         rec39("10000000", '-', "10000000", '+', "00100", '-', "00200", 'g', ' '), 1,
         [](T2& t) {
             // The first group is V and the second is Hz. Eight gon digits carry five decimals:
             // 10000000 is 100 gon or 90 degrees, and the minus sign turns Hz into 360 - 90 = 270.
             // A tilt of 00100 is 0.001 gon, hence 0.0009 degrees.
             const T2::Reading r = t.GetReplyReading();
             EXPECT_NEAR(r.Hz, 270.0, kTol);
             EXPECT_NEAR(r.V, 90.0, kTol);
             EXPECT_NEAR(r.TiltAcross, 0.0009, kTol);
             EXPECT_NEAR(r.TiltAlong, -0.0018, kTol);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"angles with tilt in DMS", M, 0, withBlockCheck("C32"),
         rec39("09010005", '+', "04530000", '+', "01300", '+', "00005", 'd', '?'), 1,
         [](T2& t) {
             // In DMS the last digit is tenths of a second: 09010005 reads 90 degrees, 10 minutes,
             // 0.5 seconds. The tilt 01300 is 1 minute 30.0 seconds, which the expected value
             // writes as 300 tenths over 36000.
             const T2::Reading r = t.GetReplyReading();
             EXPECT_NEAR(r.V, 90.0 + 10.0 / 60 + 0.5 / 3600, kTol);
             EXPECT_NEAR(r.Hz, 45.5, kTol);
             EXPECT_NEAR(r.TiltAcross, 1.0 / 60 + 300.0 / 36000, kTol);
             // The closing character decides the status. With a question mark the record still
             // completes the request and its angles are stored, but the status becomes 4096 where
             // a blank gives 0.
             EXPECT_EQ(t.GetReplyStatus(), 4096);
         }},
        {"angles in mil", M, 0, withBlockCheck("C32"),
         rec39("16000000", '+', "32000000", '+', "00000", '+', "00000", 'm', ' '), 1,
         [](T2& t) {
             // Mil words carry four decimals where gon words carry five: 16000000 is 1600 mil, and
             // with 6400 to the circle that makes 90 degrees.
             EXPECT_NEAR(t.GetReplyReading().V, 90.0, kTol);
             EXPECT_NEAR(t.GetReplyReading().Hz, 180.0, kTol);
         }},
        {"unknown unit letter", M, 0, withBlockCheck("C32"),
         rec39("10000000", '+', "10000000", '+', "00100", '+', "00200", 'x', ' '), 0,
         [](T2& t) {
             // A unit letter that is not known stores 256 and returns 0, so the request stays open
             // and no angle is kept. Guessing a unit would give a plausible but false direction.
             EXPECT_EQ(t.GetReplyStatus(), 256);
             nothingRead(t);
         }},
        {"sign neither plus nor minus", M, 0, withBlockCheck("C32"),
         rec39("10000000", '*', "10000000", '+', "00100", '+', "00200", 'g', ' '), 0, nothingRead},
        {"letter in a digit group", M, 0, withBlockCheck("C32"),
         rec39("1000a000", '+', "10000000", '+', "00100", '+', "00200", 'g', ' '), 0, nothingRead},
        {"record one character long", M, 0, withBlockCheck("C32"),
         rec39("10000000", '+', "10000000", '+', "00100", '+', "00200", 'g', ' ') + "0", 0, nothingRead},
        {"record one character short", M, 0, withBlockCheck("C32"),
         rec39("10000000", '+', "10000000", '+', "00100", '+', "00200", 'g', ' ').chopped(1), 0, nothingRead},
        {"distance", M, 0, withBlockCheck("C10"), rec66("0000123456", 'm'), 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 12.3456, kTol); }},
        {"distance in feet", M, 0, withBlockCheck("F103"), rec66("0000100000", 'f'), 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 3.048, kTol); }},
        {"no distance measured", M, 0, withBlockCheck("C10"), rec66("0*00000000", 'm'), 0,
         [](T2& t) {
             // An asterisk among the distance digits is the record's way of saying there is no
             // distance. It stores 64 but does not complete the request, unlike the refusal line
             // "021", which returns 1.
             EXPECT_EQ(t.GetReplyStatus(), 64);
             nothingRead(t);
         }},
        {"distance with a strange unit", M, 0, withBlockCheck("C10"), rec66("0000123456", 'x'), 0, nothingRead},
        {"battery digit 2", M, 0, withBlockCheck("C51"), "Q2000", 1,
         [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery 50% (about 10 h)")); }},
        {"battery digit above 3", M, 0, withBlockCheck("C51"), "Q4000", 0,
         [](T2& t) { EXPECT_TRUE(t.GetBatteryText().isEmpty()); }},
        {"angles only", M, 0, withBlockCheck("C31"), rec32("09000000", '-', "04500000", 'd', '1'), 1,
         [](T2& t) {
             // The minus sign applies to the second angle: 45 degrees becomes 360 - 45 = 315. The
             // digit after the unit letter is the lock status, here 1.
             EXPECT_NEAR(t.GetReplyReading().V, 90.0, kTol);
             EXPECT_NEAR(t.GetReplyReading().Hz, 315.0, kTol);
             EXPECT_EQ(t.GetLockStatus(), 1);
         }},
        {"angles only with a strange unit", M, 0, withBlockCheck("C31"), rec32("09000000", '+', "04500000", 'q', '1'), 0,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 256); }},
        {"status record sets the lock", M, 0, withBlockCheck("C12"),
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'g', '2'), 1,
         [](T2& t) { EXPECT_EQ(t.GetLockStatus(), 2); }},
        {"radio: record while nothing is pending only tracks", M, 3, "",
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'g', '0'), 0,
         [](T2& t) {
             // Over radio kind 3 a record may arrive unasked. With tracking switched on in the
             // before function it fills the tracked reading and raises its new flag, yet returns 0
             // and leaves the reply reading alone, since no request was waiting for it.
             int isNew = 0;
             const T2::Reading tr = t.GetTrackedReading(&isNew);
             EXPECT_NEAR(tr.Hz, 45.0, kTol);
             EXPECT_NEAR(tr.V, 90.0, kTol);
             // The ten distance digits count tenths of a millimetre, so 0000010000 is 1.0 m.
             EXPECT_NEAR(tr.Sd, 1.0, kTol);
             EXPECT_EQ(isNew, 1);
             nothingRead(t);
         },
         [](T2& t) { t.SetTrackingMode(T2::Tracking::On); }},
        {"radio: record to an angle wait", M, 3, "Angle" + ETX,
         rec38("0*00000000", 'm', "10000000", '+', "05000000", 'g', '0'), 1,
         [](T2& t) {
             // An angle wait is satisfied by the angles alone, even though the distance part of
             // this record holds an asterisk.
             EXPECT_NEAR(t.GetReplyReading().Hz, 45.0, kTol);
             EXPECT_EQ(t.GetTrackedReading().Hz, NOVALUE); // no tracking, no distance
         }},
        {"radio: strange unit never answers an angle wait with zeros", M, 3, "Angle" + ETX,
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'x', '0'), 0, nothingRead},
        {"status record over a cable is not taken unasked", M, 0, "",
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'g', '0'), 0,
         [](T2& t) { EXPECT_EQ(t.GetTrackedReading().Hz, NOVALUE); }, [](T2& t) { t.SetTrackingMode(T2::Tracking::On); }},
        {"remote unit reports in", M, 0, withBlockCheck("C56"), "Q1000000", 0,
         [](T2& t) { EXPECT_EQ(t.GetRemoteUnitFlag(), 1); }},
        {"locked prism answers the lock query", M, 0, withBlockCheck("C56"), "Q0100000", 1,
         [](T2& t) {
             // The two leading digits after Q are separate reports. Q1000000 raises the remote
             // unit flag and leaves the query waiting, while Q0100000 sets the lock and completes
             // it with that flag at 0.
             EXPECT_EQ(t.GetLockStatus(), 1);
             EXPECT_EQ(t.GetRemoteUnitFlag(), 0);
         }},
        {"radio check passed", M, 0, withBlockCheck("ZRC000000"), "QR00003", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 0); }},
        {"radio check failed", M, 0, withBlockCheck("ZRC000000"), "QR00001", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 512); }},
        {"remote unit present", M, 0, STX + "I1072" + ETX, "I21", 1,
         [](T2& t) { EXPECT_EQ(t.GetRemoteUnitFlag(), 1); }},
        {"remote unit absent", M, 0, STX + "I1072" + ETX, STX + "I20" + ETX, 1,
         [](T2& t) { EXPECT_EQ(t.GetRemoteUnitFlag(), 0); }},
        {"remote unit battery", M, 0, STX + "T86" + ETX, "T3FF", 1,
         [](T2& t) { EXPECT_EQ(t.GetVersionText(), QStringLiteral("100%")); }},
        {"remote unit battery not hexadecimal", M, 0, STX + "T86" + ETX, "T3GZ", 0,
         [](T2& t) { EXPECT_TRUE(t.GetVersionText().isEmpty()); }},
        {"remote stop acknowledged", M, 0, STX + "Kn87" + ETX, "08", 1, nullptr},
        {"remote acknowledgement to an unrelated command", M, 0, withBlockCheck("C10"), "08", 0, nullptr},
        {"set-up line answered", M, 0, "@REG,1\r\n", "P0,1", 1, nullptr},
        {"set-up line refused", M, 0, "@REG,1\r\n", "P1,1", 0, nullptr},
    };
    runRows(rows);
}

// While a search is running, an answer counts once more than two seconds have passed since its
// start; before that it is ignored and the status stays -1. With no search running the answer is
// taken at once.
TEST(EtxRoboticReplies, SearchStatusWindowFollowsTheDriverClock)
{
    // Stands in for the tick counter. It is handed over through a callback, so the test can jump
    // past the window without sleeping.
    std::atomic<DWORD> now{100000};
    struct Step
    {
        // Searching and elapsed feed the clock and search state. Expected is the result of the
        // call, and status -1 means the line must leave the status untouched.
        int searching;
        DWORD elapsed;
        const char* line;
        int expected;
        int status;
    };
    // Trace of the first pair: the search starts at tick 100000. At 101500 the line "Q1;0000"
    // returns 0, and at 102001 the same line returns 1 with status 0. The last row shows that an
    // unknown digit is refused however long the search has run.
    const Step steps[] = {
        {1, 1500, "Q1;0000", 0, -1}, // found, but the instrument settles for 2 s
        {1, 2001, "Q1;0000", 1, 0},
        {1, 1999, "Q0;0000", 0, -1},
        {1, 2001, "Q0;0000", 1, 512},
        {0, 10, "Q;00000", 1, 512},
        {0, 10, "Q000000", 1, 0},
        {1, 5000, "Q500000", 0, -1},
    };
    // A new object per step, so a search that one step completes cannot affect the next one.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        T2 t;
        ASSERT_EQ(t.SelectModel(0x20001, 1), 1);
        t.SetTickSource([&] { return now.load(); });
        t.SetSearchState(s.searching, 100000);
        // The clock is moved after the search start has been set and before the parse, so the
        // difference the parser sees is exactly s.elapsed.
        now = 100000 + s.elapsed;
        t.SetReplyStatus(-1);
        const QByteArray pending = withBlockCheck("C50");
        t.SetCurrentCommand(pending.constData(), int(pending.size()));
        EXPECT_EQ(parse(t, s.line), s.expected);
        EXPECT_EQ(t.GetReplyStatus(), s.status);
    }
}

// Unlike the search test, all steps share one object and one pending command, because the outcome
// depends on the time since an earlier line. Reordering the steps changes the expected values.
TEST(EtxRoboticReplies, RemoteHandshakeWindowFollowsTheDriverClock)
{
    std::atomic<DWORD> now{5000};
    T2 t;
    ASSERT_EQ(t.SelectModel(0x20001, 1), 1);
    t.SetTickSource([&] { return now.load(); });
    const QByteArray pending = STX + "O81" + ETX;
    t.SetCurrentCommand(pending.constData(), int(pending.size()));
    struct Step
    {
        DWORD advance;
        const char* line;
        int expected;
        int status;
    };
    // The ticks run 5000, 6500, 9501, 9501 and 9511. "OK0" at 6500 is 1500 ms after the busy note
    // and keeps waiting; at 9501 it lies beyond the window and ends the wait with 512; at 9511, 10
    // ms after the ready note, it does the same.
    const Step steps[] = {
        {0, "OK1", 0, -1},    // busy: the handshake clock restarts
        {1500, "OK0", 0, -1}, // inside 1-3 s: keep waiting
        {3001, "OK0", 1, 512}, // too late: no remote unit
        {0, "OK2", 1, 0},     // ready
        {10, "OK0", 1, 512},  // too early after the last note
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        // The advances add up over the steps, so each one is the time since the previous line and
        // not since the start.
        now += s.advance;
        // Put back to -1 each time, or the 512 of one step would hide that a later line stored
        // nothing.
        t.SetReplyStatus(-1);
        EXPECT_EQ(parse(t, s.line, 1), s.expected);
        EXPECT_EQ(t.GetReplyStatus(), s.status);
    }
}

// The variable-length relatives of the robotic records. The first character fixes the layout: "<"
// takes seven digits per angle, an apostrophe eight, "?" gives a distance in millimetres and "("
// one with a further decimal. A record that is one character short or long is refused as a whole,
// because its digits could no longer be told apart.
TEST(EtxReplies, Table)
{
    const std::uint32_t M = 0x20002;
    const std::uint32_t M3 = 0x8000001; // distance records carry the angles
    const QByteArray C067 = withBlockCheck("C");
    std::vector<Row> rows = {
        {"angles in whole seconds", M, 0, C067, "<0901000-0450000", 1,
         [](T2& t) {
             // 0901000 is 90 degrees 10 minutes, and the minus before 0450000 turns Hz into 315. A
             // minus before zero must give 0, as the row further down checks, and not 360.
             EXPECT_NEAR(t.GetReplyReading().V, 90.166667, kTol);
             EXPECT_NEAR(t.GetReplyReading().Hz, 315.0, kTol);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"angles in tenths of seconds", M, 0, C067, "'09010005+04500100", 1,
         [](T2& t) {
             // The eighth digit is tenths of a second: 09010005 ends in 0.5 seconds and 04500100
             // in 10.0 seconds.
             EXPECT_NEAR(t.GetReplyReading().V, 90.0 + 10.0 / 60 + 0.5 / 3600, kTol);
             EXPECT_NEAR(t.GetReplyReading().Hz, 45.0 + 10.0 / 3600, kTol);
         }},
        {"minus before zero stays zero", M, 0, C067, "<0900000-0000000", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Hz, 0.0, kTol); }},
        {"angle record one short", M, 0, C067, "<0901000-045000", 0, nothingRead},
        {"angle record one long", M, 0, C067, "<0901000-04500000", 0, nothingRead},
        {"angle record with another sign", M, 0, C067, "<0901000*0450000", 0, nothingRead},
        {"angle record with a letter", M, 0, C067, "<09010O0-0450000", 0, nothingRead},
        {"distance in mm", M, 0, C067, "?000012345m", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 12.345, kTol); }},
        {"distance in 0.1 mm feet", M, 0, C067, "(0000123450f", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 12.345 * 0.3048, kTol); }},
        {"distance with a strange unit", M, 0, C067, "?000012345g", 0, nothingRead},
        {"distance with an asterisk", M, 0, C067, "?*00012345m", 0, nothingRead},
        {"distance with angles", M3, 0, C067, "?000012345m0901000+0450000", 1,
         [](T2& t) {
             // This model appends both angles to the distance. The three values stand or fall
             // together: a blank in place of the sign, as in the next row, discards the distance
             // as well.
             const T2::Reading r = t.GetReplyReading();
             EXPECT_NEAR(r.Sd, 12.345, kTol);
             EXPECT_NEAR(r.V, 90.166667, kTol);
             EXPECT_NEAR(r.Hz, 45.0, kTol);
         }},
        {"distance with angles and a bad sign", M3, 0, C067, "?000012345m0901000 0450000", 0, nothingRead},
        {"a measurement request waits for its record", M, 0, C067, "006", 0, nullptr},
        {"motorised", M, 0, withBlockCheck("TMP"), "006", 1,
         [](T2& t) {
             // A length of -1 does not mean an absent command: CanTurn must be true with it. Code
             // that looks for commands that were removed has to test for 0.
             EXPECT_EQ(t.GetModelRecord().PositionCommand.Length, -1);
             EXPECT_EQ(t.GetModelRecord().PositionTimeout, 30);
             EXPECT_TRUE(t.CanTurn());
         }},
        {"reflectorless", M, 0, withBlockCheck("ZB1"), "006", 1,
         [](T2& t) {
             // One acknowledged ZB1 builds both reflectorless modes, each made of the switch
             // command followed by its measuring mode.
             EXPECT_EQ(edmText(t, 2), withBlockCheck("ZB1") + withBlockCheck("Z34"));
             EXPECT_EQ(edmText(t, 3), withBlockCheck("ZB1") + withBlockCheck("Z32"));
         }},
        {"fine prism mode after reflectorless", M, 0, withBlockCheck("Z34"), "006", 1,
         [](T2& t) { EXPECT_EQ(edmText(t, 0), withBlockCheck("ZB0") + withBlockCheck("Z34")); },
         [](T2& t) {
             // The earlier ZB1 exchange is what makes the prism mode need ZB0 in front of Z34. The
             // next row skips it, and mode 1 then holds plain Z32.
             const QByteArray p = withBlockCheck("ZB1");
             t.SetCurrentCommand(p.constData(), int(p.size()));
             ASSERT_EQ(parse(t, "006"), 1);
         }},
        {"coarse prism mode without reflectorless", M, 0, withBlockCheck("Z32"), "006", 1,
         [](T2& t) { EXPECT_EQ(edmText(t, 1), withBlockCheck("Z32")); }},
        {"guide light", M, 0, withBlockCheck("ZA1"), "006", 1,
         [](T2& t) {
             // The light counts as present once ZA1 has been acknowledged, and the off command is
             // filled in at the same time. A refusal leaves it absent, as the row below checks.
             EXPECT_TRUE(t.HasGuideLight());
             EXPECT_EQ(slotText(t.GetModelRecord().GuideLightOffCommand), withBlockCheck("ZA0"));
         }},
        {"no guide light until it answers", M, 0, withBlockCheck("ZA1"), "021", 0,
         [](T2& t) { EXPECT_FALSE(t.HasGuideLight()); }},
        {"record with nothing pending", M, 0, "", "<0901000-0450000", 0, nothingRead},
    };
    runRows(rows);
}

// Tests the two static decoders without any pending command or model, which makes a wrong digit
// count easier to find than in a full record.
TEST(QuotedEtxReplies, Decoding)
{
    struct A
    {
        const char* text;
        char unit;
        int ok;
        double degrees;
    };
    // Seven DMS digits end in whole seconds and an eighth adds tenths. For gon the first three
    // digits are the whole part, so 1000000 and 10000000 are both 100 gon or 90 degrees. The
    // letter O, six or nine digits and a distance unit are refused.
    const A angles[] = {
        {"0901530", 'd', 1, 90.258333},  {"09015305", 'd', 1, 90.0 + 15.0 / 60 + 30.5 / 3600},
        {"10000000", 'g', 1, 90.0},      {"1000000", 'g', 1, 90.0},
        {"090153", 'd', 0, 0},           {"090153000", 'd', 0, 0},
        {"09O1530", 'd', 0, 0},          {"0901530", 'm', 0, 0},
    };
    for (const A& a : angles) {
        SCOPED_TRACE(a.text);
        // The value is compared when decoding succeeds and ignored otherwise, so these tests
        // promise nothing about the output after a failure.
        double deg = -1;
        EXPECT_EQ(T2::DecodeQuotedAngle(a.text, int(std::strlen(a.text)), a.unit, &deg), a.ok);
        if (a.ok)
            EXPECT_NEAR(deg, a.degrees, kTol);
    }
    struct D
    {
        const char* text;
        char unit;
        int ok;
        double metres;
    };
    // The first five digits are the whole part and the rest are decimals: 00123456 gives 123.456
    // and the shorter 001234 gives 123.4. The count of digits therefore sets the scale.
    const D distances[] = {
        {"00123456", 'm', 1, 123.456},
        {"00123456", 'f', 1, 123.456 * 0.3048},
        {"001234", 'm', 1, 123.4},
        {"0012a456", 'm', 0, 0},
        {"00123456", 'd', 0, 0},
    };
    for (const D& d : distances) {
        SCOPED_TRACE(d.text);
        double m = -1;
        EXPECT_EQ(T2::DecodeQuotedDistance(d.text, int(std::strlen(d.text)), d.unit, &m), d.ok);
        if (d.ok)
            EXPECT_NEAR(m, d.metres, kTol);
    }
}

// Here a further sign follows the second angle before the unit letter, and the characters after it
// are not part of the values. The records also feed the tracked reading, so each stored angle has
// a second place to check.
TEST(QuotedEtxReplies, Table)
{
    const std::uint32_t M = 0x2000001;
    const QByteArray C067 = withBlockCheck("C") + "\r\n";
    std::vector<Row> rows = {
        {"acknowledged", M, 0, withBlockCheck("Z10") + "\r\n", "006", 1, nullptr},
        {"angle record", M, 0, C067, "<0901530+0450000+d123", 1,
         [](T2& t) {
             // 0901530 is 90 degrees 15 minutes 30 seconds, or 90.258333. The same record without
             // its second sign is refused in a later row.
             EXPECT_NEAR(t.GetReplyReading().V, 90.258333, kTol);
             EXPECT_NEAR(t.GetReplyReading().Hz, 45.0, kTol);
             EXPECT_NEAR(t.GetTrackedReading().Hz, 45.0, kTol);
         }},
        {"angle record in gon", M, 0, C067, "'10000000+05000000+g123", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Hz, 45.0, kTol); }},
        {"angle record with one sign", M, 0, C067, "<0901530+0450000d123", 0, nothingRead},
        {"angle record with a strange unit", M, 0, C067, "<0901530+0450000+x123", 0, nothingRead},
        {"distance record", M, 0, C067, "?+00123456m0901530+0450000d+00", 1,
         [](T2& t) {
             // One record fills the reply reading and the tracked reading, and it raises the new
             // flag since it brings a distance. The separators are checked as strictly as the
             // digits: dropping the sign after the unit letter discards the record.
             const T2::Reading r = t.GetReplyReading();
             EXPECT_NEAR(r.Sd, 123.456, kTol);
             EXPECT_NEAR(r.V, 90.258333, kTol);
             EXPECT_NEAR(r.Hz, 45.0, kTol);
             int isNew = 0;
             EXPECT_NEAR(t.GetTrackedReading(&isNew).Sd, 123.456, kTol);
             EXPECT_EQ(isNew, 1);
         }},
        {"distance record in feet", M, 0, C067, "(+00100000f10000000+05000000g+00", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 30.48, kTol); }},
        {"distance record missing a separator", M, 0, C067, "?+00123456m0901530+0450000d00", 0, nothingRead},
        {"distance record with an asterisk", M, 0, C067, "?+0012*456m0901530+0450000d+00", 0, nothingRead},
    };
    runRows(rows);
}

// Identification takes three lines: the acknowledgement, the model and the serial number. The
// lines after the first are free text, so without the acknowledgement nothing would tell them from
// line noise.
TEST(QuotedEtxReplies, IdentificationNeedsTheAcknowledgementFirst)
{
    const QByteArray ident = "IZZZ" + ETX + "\r\n";
    // The second pass sends the same two text lines with no "006" before them and expects both
    // texts to stay empty.
    for (bool acknowledged : {true, false}) {
        SCOPED_TRACE(acknowledged);
        T2 t;
        ASSERT_EQ(t.SelectModel(0x2000001, 1), 1);
        t.SetCurrentCommand(ident.constData(), int(ident.size()));
        if (acknowledged)
            EXPECT_EQ(parse(t, "006"), 0);
        // The model name alone returns 0, because the serial number is still to come; the result
        // turns to 1 with the second text line.
        EXPECT_EQ(parse(t, "GX-7"), 0);
        EXPECT_EQ(parse(t, "A12345"), acknowledged ? 1 : 0);
        EXPECT_EQ(t.GetModelText(), acknowledged ? QStringLiteral("Model: GX-7") : QString());
        EXPECT_EQ(t.GetSerialText(), acknowledged ? QStringLiteral("Serial Number: A12345") : QString());
        // The exchange is over: further lines change nothing.
        EXPECT_EQ(parse(t, "B99"), 0);
        EXPECT_EQ(t.GetModelText(), acknowledged ? QStringLiteral("Model: GX-7") : QString());
    }
}

// Answers are recognised by the tag after TC, which has to fit the pending query: a VA line does
// not answer ?HAN. The character that closes a value is required but not part of it, so TCBAT:4 is
// refused while TCBAT:4R gives 80 percent, and the angle 123.45305 reads 123 45 30.5.
TEST(TcReplies, Table)
{
    const std::uint32_t M = 0x400001;
    std::vector<Row> rows = {
        {"battery", M, 0, tcFrame("?BAT"), "TCBAT:4R", 1,
         [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery 80%")); }},
        {"battery without its flag character", M, 0, tcFrame("?BAT"), "TCBAT:4", 0,
         [](T2& t) { EXPECT_TRUE(t.GetBatteryText().isEmpty()); }},
        {"battery with a letter", M, 0, tcFrame("?BAT"), "TCBAT:xR", 0, nullptr},
        {"serial number", M, 0, tcFrame("?SER"), "TCSER:40112%", 1,
         [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial number 40112")); }},
        {"horizontal angle", M, 0, tcFrame("?HAN"), "TC HA:123.45305R", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Hz, 123.758472, kTol); }},
        {"vertical angle with number signs", M, 0, tcFrame("?VAN"), "TC VA#090.30000 ", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().V, 90.5, kTol); }},
        {"angle of the other kind", M, 0, tcFrame("?HAN"), "TC VA:123.45305R", 0, nothingRead},
        {"angle with a letter", M, 0, tcFrame("?HAN"), "TC HA:123.4a305R", 0, nothingRead},
        {"distance before the conditions are known", M, 0, "DISTANCE", "TC SD:1234.5 X Y!", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 1.2345, kTol); }},
        {"distance in US survey feet", M, 0, "DISTANCE", "TC SD:10000 X Y!", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 3.048006096, 1e-9); },
         [](T2& t) {
             // The conditions have to be read first, as the distance line does not name its unit.
             // 10000 is then 10 US survey feet or 3.048006096 m; with the international foot it
             // would be 3.048, about 6 micrometres less.
             const QByteArray p = tcFrame("?CND");
             t.SetCurrentCommand(p.constData(), int(p.size()));
             ASSERT_EQ(parse(t, "TCCND:ABCDEFGH1F0P"), 1);
             EXPECT_EQ(t.GetTcDistanceUnit(), 1);
         }},
        {"distance without its SD tag", M, 0, "DISTANCE", "TC HD:10000 X Y!", 0, nothingRead},
        {"distance with three fields", M, 0, "DISTANCE", "TC SD:10000 X!", 0, nothingRead},
        {"measure mode acknowledged", M, 0, tcFrame("$MSR"), "TCR", 1, nullptr},
        {"reflectorless target accepted", M, 0, tcFrame("!TGTN"), "TC=", 1,
         [](T2& t) {
             // Accepting !TGTN rewrites prism modes as well: mode 0 begins with !TGTP to leave the
             // reflectorless target, and mode 3 chains the target commands before $DNX and $TRK.
             // An unknown !TGTR leaves mode 2 empty.
             EXPECT_EQ(edmText(t, 0), tcFrame("!TGTP") + tcFrame("$DNX") + tcFrame("$MSR"));
             EXPECT_EQ(edmText(t, 3), tcFrame("!TGTR") + tcFrame("!TGTN") + tcFrame("$DNX") + tcFrame("$TRK"));
         }},
        {"reflectorless target unknown", M, 0, tcFrame("!TGTR"), "TC?", 0,
         [](T2& t) { EXPECT_EQ(edmText(t, 2), QByteArray()); }},
    };
    runRows(rows);
}

// The unit is read from two characters near the end of the conditions line. An answer with another
// tag, or one too short to hold those characters, returns 0 and leaves the unit at 0.
TEST(TcReplies, DistanceUnitFromTheConditions)
{
    struct U
    {
        const char* line;
        int unit;
    };
    // The eight letters A to H are filler; the two characters after them vary. IF gives 1, both II
    // and 2N give 2, and IM gives 3.
    const U units[] = {{"TCCND:ABCDEFGHIF0P", 1}, {"TCCND:ABCDEFGHII0P", 2}, {"TCCND:ABCDEFGH2N0P", 2},
                       {"TCCND:ABCDEFGHIM0P", 3}, {"TCCNX:ABCDEFGHIF0P", 0}, {"TCCND:ABCP", 0}};
    for (const U& u : units) {
        SCOPED_TRACE(u.line);
        T2 t;
        ASSERT_EQ(t.SelectModel(0x400001, 1), 1);
        const QByteArray p = tcFrame("?CND");
        t.SetCurrentCommand(p.constData(), int(p.size()));
        EXPECT_EQ(parse(t, u.line), u.unit ? 1 : 0);
        EXPECT_EQ(t.GetTcDistanceUnit(), u.unit);
    }
}

// Values are found by their token and not by position, so the distance may come first and the unit
// word may follow either angle. The two information queries differ just in the case of their last
// letter: K00a asks for the serial number and K00A for the version.
TEST(KReplies, Table)
{
    const std::uint32_t M = 0x800001;
    std::vector<Row> rows = {
        {"angles in DMS", M, 0, "FMW\r\n", "Hz 123.4530 V1 90.0000 DMS", 1,
         [](T2& t) {
             // DMS values are written as degrees, a point and four digits: 123.4530 is 123 degrees
             // 45 minutes 30 seconds. An angle with just two digits after the point and no unit
             // word is refused further down.
             EXPECT_NEAR(t.GetReplyReading().Hz, 123.758333, kTol);
             EXPECT_NEAR(t.GetReplyReading().V, 90.0, kTol);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"angles in gon, bar separated", M, 0, "FMW\r\n", "Hz|100.0000|V1|50.0000|grd", 1,
         [](T2& t) {
             // The bar is accepted as a separator in place of the blank, and grd selects gon: 100
             // gives 90 degrees.
             EXPECT_NEAR(t.GetReplyReading().Hz, 90.0, kTol);
             EXPECT_NEAR(t.GetReplyReading().V, 45.0, kTol);
         }},
        {"angles in mil", M, 0, "FMW\r\n", "Hz 1600 V1 3200 mil", 1,
         [](T2& t) {
             EXPECT_NEAR(t.GetReplyReading().Hz, 90.0, kTol);
             EXPECT_NEAR(t.GetReplyReading().V, 180.0, kTol);
         }},
        {"angles and distance", M, 0, "FMS\r\n", "SD 12.345 m Hz 10.5 deg V1 80.25", 1,
         [](T2& t) {
             // "deg" stands after the first angle and still applies to V1, which has no unit of
             // its own. Decimal degrees are taken as they are, so 10.5 is not read as 10 degrees
             // 50 minutes.
             const T2::Reading r = t.GetReplyReading();
             EXPECT_NEAR(r.Sd, 12.345, kTol);
             EXPECT_NEAR(r.Hz, 10.5, kTol);
             EXPECT_NEAR(r.V, 80.25, kTol);
             EXPECT_NEAR(t.GetTrackedReading().Sd, 12.345, kTol);
         }},
        {"distance in feet", M, 0, "FMS\r\n", "SD 100 ft Hz 10.5 V1 80.25 deg", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 30.48, kTol); }},
        {"distance missing", M, 0, "FMS\r\n", "Hz 10.5 V1 80.25 deg", 0,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Hz, 10.5, kTol); }},
        {"angle that is not a number", M, 0, "FMW\r\n", "Hz 1x.5 V1 80.25 deg", 0,
         [](T2& t) { EXPECT_EQ(t.GetReplyReading().Hz, NOVALUE); }},
        {"DMS angle without its four digits", M, 0, "FMW\r\n", "Hz 123.45 V1 90.0000", 0, nullptr},
        {"serial number", M, 0, "?K00a\r\n", "!K00a|204711", 1,
         [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial number 204711")); }},
        {"version", M, 0, "?K00A\r\n", "!K00A|V2.13   ", 1,
         [](T2& t) { EXPECT_EQ(t.GetVersionText(), QStringLiteral("Version V2.13")); }},
        {"angle set", M, 0, "!KHz 0.0000\r\n", "Q", 1, nullptr},
        {"unknown answer", M, 0, "FMX\r\n", "Hz 1 V1 2 deg", 0, nothingRead},
    };
    runRows(rows);
}

// Guards the rule that completeness is judged by the present line and not by what the object
// already holds.
TEST(KReplies, StaleValuesNeverCompleteAMeasurement)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x800001, 1), 1);
    t.SetCurrentCommand("FMS\r\n", 5);
    // Leaves a complete reading with a distance of 5.0 behind, which is just what the next line
    // must not borrow.
    ASSERT_EQ(parse(t, "SD 5.0 m Hz 1.0 V1 2.0 deg"), 1);
    // The next answer lacks its distance: the old one must not fill it in.
    EXPECT_EQ(parse(t, "Hz 3.0 V1 4.0 deg"), 0);
    // The angles of the incomplete answer are still taken over. A caller therefore has to go by
    // the returned 0 before it treats the reading as one measurement.
    EXPECT_NEAR(t.GetReplyReading().Hz, 3.0, kTol);
}

namespace {

// The program with its job in international feet.
class FeetJobApp : public CQVBaseApp
{
public:
    // A member, so that it lives as long as the application whose m_pUtility points to it.
    CSurveyUtility units;
    void CreateUtility() override
    {
        // The unit is set before the pointer is published, so nobody can reach the utility while
        // it still has another unit.
        units.SetUnitLen(UL_IntlFoot, 0);
        m_pUtility = &units;
    }
};

} // namespace

TEST(JobUnitDistances, DistancesWithoutTheirUnitAreInTheJobUnit)
{
    // The application has to exist before any line is parsed, because the job unit is reached
    // through it. The next line makes sure that this object is the registered one; otherwise the
    // rows would test another unit.
    FeetJobApp app;
    ASSERT_EQ(QVGetBaseApp(), &app);
    // A distance that names no unit is read in job feet, and one that does keeps its own. Thus "SD
    // 10" becomes 3.048 m, while "SD 10 m" stays at 10.
    const std::vector<Row> rows = {
        {"TC before the conditions are known", 0x400001, 0, "DISTANCE", "TC SD:1234.5 X Y!", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 1.2345 * 0.3048, kTol); }},
        {"TC once the conditions name metres", 0x400001, 0, "DISTANCE", "TC SD:12345 X Y!", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 1.2345, kTol); },
         [](T2& t) {
             // Naming metres also changes the scale: 12345 is then read as 1.2345 m, in tenths of
             // a millimetre, whereas an earlier table reads 10000 as 10 feet, in thousandths.
             const QByteArray p = tcFrame("?CND");
             t.SetCurrentCommand(p.constData(), int(p.size()));
             ASSERT_EQ(parse(t, "TCCND:ABCDEFGHIM0P"), 1);
         }},
        {"!K without a unit token", 0x800001, 0, "FMS\r\n", "SD 10 Hz 1.0 V1 2.0 deg", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 3.048, kTol); }},
        {"!K in metres", 0x800001, 0, "FMS\r\n", "SD 10 m Hz 1.0 V1 2.0 deg", 1,
         [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 10.0, kTol); }},
    };
    runRows(rows);
}

namespace {

const QByteArray ACK("\x06", 1);
const QByteArray NAK("\x15", 1);
const QByteArray DC3("\x13", 1);

// A NOVALUE distance means the line must not have stored one, which is a check in its own right
// and not a value to be skipped.
void readingIs(T2& t, double hz, double v, double sd)
{
    const T2::Reading r = t.GetReplyReading();
    EXPECT_NEAR(r.Hz, hz, kTol);
    EXPECT_NEAR(r.V, v, kTol);
    if (sd == NOVALUE)
        EXPECT_EQ(r.Sd, NOVALUE);
    else
        EXPECT_NEAR(r.Sd, sd, kTol);
}

// Use it where a line must both update the tracked reading and announce it. For lines that update
// without announcing, test the flag directly.
void trackedIsNew(T2& t, double hz, double v, double sd)
{
    int isNew = 0;
    const T2::Reading r = t.GetTrackedReading(&isNew);
    EXPECT_EQ(isNew, 1);
    EXPECT_NEAR(r.Hz, hz, kTol);
    EXPECT_NEAR(r.V, v, kTol);
    EXPECT_NEAR(r.Sd, sd, kTol);
}

// Answers an angle-and-tilt command with the tilts given, as the /D
// instrument does before a measurement.
std::function<void(T2&)> tiltsFirst(const char* t1, const char* t2)
{
    // Captures the two pointers and not the text, so the arguments have to outlive the rows.
    // String literals do.
    return [t1, t2](T2& t) {
        t.SetCurrentCommand("Ee\r\n", 4);
        // The tilts stay in the object after this exchange, and the Ea line that follows is judged
        // against them. If the line is not accepted, ASSERT leaves just this lambda and the row
        // goes on.
        ASSERT_EQ(parse(t, QByteArray("Ee 0 0 0 0 90.0000 45.0000 ") + t1 + ' ' + t2), 1);
    };
}

} // namespace

// An Ef record changes meaning with its field count: 5 fields are tenths of a millimetre and of a
// second, 11 are metres and degrees. The order of angles differs too: Ef and the streamed line
// give V before Hz, while the answer to DC3 gives Hz first. A lone ACK completes a command and a
// lone NAK returns 0.
TEST(SlashDReplies, Table)
{
    const std::uint32_t M = 0x100004;
    std::vector<Row> rows = {
        {"lone ACK completes anything", M, 0, "/Dn 4,1\r\n", ACK, 1, nothingRead},
        {"NAK refuses", M, 0, "/Dn 4,1\r\n", NAK, 0, nothingRead},
        {"Ef of 5 fields in tenths of seconds", M, 0, "Ef\r\n", "Ef 123456 3240000 1620000 0", 1,
         [](T2& t) {
             // 123456 is 12.3456 m. 3240000 tenths of a second are 324000 seconds, which divided
             // by 3600 make 90 degrees; 1620000 make 45.
             readingIs(t, 45.0, 90.0, 12.3456);
             trackedIsNew(t, 45.0, 90.0, 12.3456);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"Ef with CR LF around and after the record", M, 0, "Ef\r\n", "\r\nEf 123456 3240000 1620000 0\r\nEf 9 9 9 9",
         1, [](T2& t) { readingIs(t, 45.0, 90.0, 12.3456); }},
        {"Ef of 11 fields in degrees and metres", M, 0, "Ef\r\n", "Ef,1,2,3,4,91.5,45.25,10.5,0,0,0", 1,
         [](T2& t) { readingIs(t, 45.25, 91.5, 10.5); }},
        {"Ef of 11 fields with a letter", M, 0, "Ef\r\n", "Ef,1,2,3,4,91.5,x,10.5,0,0,0", 0, nothingRead},
        {"streamed DDD.MMSS angles with nothing pending", M, 0, "", "12345 0901000 1234530", 1,
         [](T2& t) { readingIs(t, 123.758333, 90.166667, NOVALUE); }},
        {"angles in tenths of seconds answering DC3", M, 0, DC3, "1620000 3240000 0", 1,
         [](T2& t) { readingIs(t, 45.0, 90.0, NOVALUE); }},
        {"Ea measurement", M, 0, "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000 45.1500", 1,
         [](T2& t) {
             // Ea angles are degrees, a point, then minutes and seconds, V before Hz: 90.3000 is
             // 90.5 and 45.1500 is 45.25. Without an earlier tilt exchange the status is simply 0.
             readingIs(t, 45.25, 90.5, 12.345);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"Ea after a small tilt", M, 0, "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000 45.1500", 1,
         [](T2& t) {
             // Two minutes of tilt, 0.0200, stay within the limit; three minutes, in the next row,
             // go beyond it.
             EXPECT_EQ(t.GetTiltWarning(), 0);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         },
         tiltsFirst("0.0200", "0.0200")},
        {"Ea after a tilt beyond the limit", M, 0, "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000 45.1500", 1,
         [](T2& t) {
             // A tilt beyond the limit does not discard the measurement. The line still completes
             // the request, and the caller learns of it from the warning and status 4096.
             EXPECT_EQ(t.GetTiltWarning(), 1);
             EXPECT_EQ(t.GetReplyStatus(), 4096);
             T2Tilt tilt;
             t.GetTilt(tilt);
             // 0.0300 is three minutes or 0.05 degrees. Both inputs are the same and positive, so
             // the check also fixes that the second component is stored with its sign turned.
             EXPECT_NEAR(tilt.across, 0.05, kTol);
             EXPECT_NEAR(tilt.along, -0.05, kTol);
         },
         tiltsFirst("0.0300", "0.0300")},
        {"Ea without a distance", M, 0, "Ea\r\n", "Ea 0 0 0 0 ---- 90.3000 45.1500", 1,
         [](T2& t) {
             // Dashes in place of the distance complete the request with 64 and leave the distance
             // at NOVALUE. That differs from an Ea with a field too few, which returns 0.
             EXPECT_EQ(t.GetReplyStatus(), 64);
             EXPECT_EQ(t.GetReplyReading().Sd, NOVALUE);
         }},
        {"Ea of 7 fields", M, 0, "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000", 0, nothingRead},
        {"Ee without angles", M, 0, "Ee\r\n", "Ee 0 0 0 0 E E 0.0000 0.0000", 1,
         [](T2& t) {
             // E in place of the angles still completes the request. The status says there are no
             // angles, and a caller that ignores it would read this large negative number as a
             // direction.
             EXPECT_EQ(t.GetReplyStatus(), 4096);
             EXPECT_EQ(t.GetReplyReading().Hz, -99999999.0);
         }},
        {"serial number", M, 0, "A\r\n", "A 40112", 1,
         [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial Number: 40112")); }},
        {"capabilities switch off EDM modes, read modes and guide lights", M, 0, "Dq\r\n", "Dq 0 1 1", 1,
         [](T2& t) {
             // The answer "0 1 1" empties modes 3 to 8, both read modes and the guide light. In
             // the next row "1 0 0" keeps the read mode, so 1 does not mean "available" in each of
             // the fields.
             for (int i = 3; i <= 8; ++i)
                 EXPECT_EQ(t.GetModelRecord().EdmModes[i].Length, 0) << i;
             EXPECT_EQ(t.GetModelRecord().ReadModeCommand1.Length, 0);
             EXPECT_EQ(t.GetModelRecord().ReadModeCommand2.Length, 0);
             EXPECT_EQ(t.GetModelRecord().GuideLightHighCommand.Length, 0);
         }},
        {"capabilities that keep everything", M, 0, "Dq\r\n", "Dq 1 0 0", 1,
         [](T2& t) { EXPECT_GT(t.GetModelRecord().ReadModeCommand1.Length, 0); }},
        {"atmosphere", M, 0, "De\r\n", "De 0 0 20.5 1013.2 12", 1,
         [](T2& t) {
             // The first two fields after De are skipped: temperature, pressure and ppm are the
             // third to fifth.
             const T2InstrumentSettings s = t.GetInstrumentSettings();
             EXPECT_DOUBLE_EQ(s.Temperature, 20.5);
             EXPECT_DOUBLE_EQ(s.Pressure, 1013.2);
             EXPECT_DOUBLE_EQ(s.Ppm, 12);
         }},
        {"battery", M, 0, "/Dp 8\r\n", "Dp 8,12.6", 1,
         [](T2& t) {
             // The number after Dp chooses the meaning of the value: 8 is the battery voltage, and
             // 9 is a version in tenths, so 123 reads 12.3. A value that is not a number is still
             // accepted and stored as 0.
             EXPECT_DOUBLE_EQ(t.GetBatteryValue(), 12.6);
             EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery: 12.6 V"));
         }},
        {"software version in tenths", M, 0, "/Dp 9\r\n", "Dp 9,123", 1,
         [](T2& t) { EXPECT_EQ(t.GetVersionText(), QStringLiteral("Version: 12.3")); }},
        {"parameter that is not a number", M, 0, "/Dp 8\r\n", "Dp 8,x", 1,
         [](T2& t) { EXPECT_DOUBLE_EQ(t.GetBatteryValue(), 0.0); }},
        {"laser pointer reported on", M, 0, "/Dm 4\r\n", "Dm 4,0,0,0", 1,
         [](T2& t) {
             // The sense is reversed: a last value of 0 means the pointer is on, and 7 means it is
             // off.
             EXPECT_EQ(t.GetInstrumentSettings().Dn4Value, 0);
             EXPECT_EQ(t.GetLaserPointer(), 1);
         },
         [](T2& t) {
             // Begins with the pointer reported off, so the row sees a change and does not merely
             // find the state of a new object.
             t.SetCurrentCommand("/Dm 4\r\n", 7);
             ASSERT_EQ(parse(t, "Dm 4,0,0,7"), 1);
             EXPECT_EQ(t.GetInstrumentSettings().Dn4Value, 7);
             EXPECT_EQ(t.GetLaserPointer(), 0);
         }},
        {"tilt correction parameter", M, 0, "/Dm 1\r\n", "Dm 1,0,0,2", 1,
         [](T2& t) { EXPECT_EQ(t.GetInstrumentSettings().TiltCorrection, 2); }},
        {"answer of another command", M, 0, "De\r\n", "Dq 0 1 1", 0,
         [](T2& t) { EXPECT_GT(t.GetModelRecord().ReadModeCommand1.Length, 0); }},
    };
    runRows(rows);
}

// The last letter of the tag picks the unit. The function returns the angle itself, so 0.0 stands
// both for a real zero and for text it cannot read; a caller that must tell them apart has to
// check the text first.
TEST(NumericReplies, DecodeAngle)
{
    struct Case
    {
        const char* tag;
        const char* value;
        // In DMS the third group is seconds with an optional tenth: 305 is 30.5 seconds. "12.30"
        // lacks the group and gives 0.0, as does the tag HHX with its unknown unit letter.
        double degrees;
    } cases[] = {
        {"HHD", "123.45.30", 123.0 + 45.0 / 60 + 30.0 / 3600},
        {"VVD", "90.00.305", 90.0 + 30.5 / 3600},
        {"HHC", "45.5", 45.5},
        {"HHG", "100.0000", 100.0 * 360.0 / 400.0},
        {"VCG", "50.00.00", 50.0 * 360.0 / 400.0},
        {"HHM", "1600", 1600.0 * 360.0 / 6400.0},
        {"HHX", "12", 0.0},
        {"HHD", "12.30", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(T2::DecodeNumericAngle(c.tag, c.value), c.degrees, 1e-9) << c.tag << ' ' << c.value;
}

// Tagged values answer single-letter or numbered queries. The pending command says which tags are
// required: a needs angles and a distance, e just the angles. A second vertical tag makes the line
// ambiguous, so nothing of it is stored.
TEST(NumericReplies, Table)
{
    const std::uint32_t M = 0x100001;
    const double hz = 123.0 + 45.0 / 60 + 30.0 / 3600;
    std::vector<Row> rows = {
        {"angles and distance answering a", M, 0, "a", "HHD 123.45.30 VVD 90.00.00 SLM 12.345\r\n", 1,
         [hz](T2& t) {
             readingIs(t, hz, 90.0, 12.345);
             trackedIsNew(t, hz, 90.0, 12.345);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"distance in feet", M, 0, "02020\n", "HHD 123.45.30 VVD 90.00.00 SLF 10.0", 1,
         [hz](T2& t) { readingIs(t, hz, 90.0, 3.048); }},
        {"angles answering e", M, 0, "e", "HHD 123.45.30 VVD 90.00.00", 1,
         [hz](T2& t) { readingIs(t, hz, 90.0, NOVALUE); }},
        {"two vertical tags", M, 0, "e", "HHD 123.45.30 VVD 90.00.00 VCD 1.00.00", 0, nothingRead},
        {"a without a distance", M, 0, "a", "HHD 123.45.30 VVD 90.00.00", 0, nullptr},
        {"target too close", M, 0, "a", "Er:Target is too close", 1,
         [](T2& t) {
             // Error sentences complete the request with 1. The class goes to the first status and
             // the cause to the second, 2 for a target too close and 4 for sunlight, which is
             // found even with stray characters after the words.
             EXPECT_EQ(t.GetReplyStatus(), 64);
             EXPECT_EQ(t.GetReplyStatus2(), 2);
         }},
        {"sunlight followed by junk", M, 0, "a", "Er:Too strong Sunlight#~x", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus2(), 4); }},
        {"out of tilt range", M, 0, "e", "Wa:Out of tilt range", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 4096); }},
        {"i completes", M, 0, "03020\n", "i", 1, nullptr},
        {"j does not", M, 0, "03020\n", "j", 0, nullptr},
        {"atmosphere in Fahrenheit and mmHg", M, 0, "f", "TEF 68 PRM 760 PPM 0", 1,
         [](T2& t) {
             // Units are converted on the way in: 68 Fahrenheit is (68 - 32) / 1.8 = 20 degrees
             // Celsius, and 760 mmHg is 1013.25 hPa. A line with two temperatures stores nothing,
             // not even its pressure.
             const T2InstrumentSettings s = t.GetInstrumentSettings();
             EXPECT_NEAR(s.Temperature, 20.0, 1e-9);
             EXPECT_NEAR(s.Pressure, 1013.25, 1e-9);
             EXPECT_DOUBLE_EQ(s.Ppm, 0.0);
         }},
        {"atmosphere as ppm only", M, 0, "f", "PPM 12", 1,
         [](T2& t) {
             const T2InstrumentSettings s = t.GetInstrumentSettings();
             EXPECT_DOUBLE_EQ(s.Ppm, 12.0);
             EXPECT_DOUBLE_EQ(s.Temperature, 0.0);
         }},
        {"atmosphere with two temperatures", M, 0, "f", "TEC 20 TEF 68 PRB 1000 PPM 0", 0,
         [](T2& t) { EXPECT_DOUBLE_EQ(t.GetInstrumentSettings().Pressure, 0.0); }},
        {"battery", M, 0, "02240\n", "Battery:75%", 1,
         [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery Power: 75%")); }},
        {"serial number carries the version seen before", M, 0, "03900\n", "A12345", 1,
         [](T2& t) {
             // The serial answer completes the identity with the version from an earlier exchange.
             // That version arrived with two blanks and is shown with one.
             EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial Number: A12345"));
             EXPECT_EQ(t.GetVersionText(), QStringLiteral("Version: V1.23 beta"));
             EXPECT_TRUE(t.GetModelText().isEmpty());
         },
         [](T2& t) {
             // The version query has to come first. Its text is kept in the object until the
             // serial number arrives.
             t.SetCurrentCommand("03020\n", 6);
             ASSERT_EQ(parse(t, "V1.23  beta"), 1);
         }},
        {"model query with no known code", M, 0, "00101\n", "GT-1234", 1,
         [](T2& t) { EXPECT_TRUE(t.GetModelText().isEmpty()); }},
        {"settings line", M, 0, "03010\n", "Setting1:1:0:0:2:1", 1,
         [](T2& t) {
             // A letter in one field refuses the entire settings line, as the next row checks: the
             // fields before the letter are not kept either.
             const T2InstrumentSettings s = t.GetInstrumentSettings();
             EXPECT_EQ(s.AtmosphericMode, 1);
             EXPECT_EQ(s.Do6Value, 2);
             EXPECT_EQ(s.Compensator, 1);
         }},
        {"settings line with a letter", M, 0, "03010\n", "Setting1:1:0:0:x:1", 0,
         [](T2& t) { EXPECT_EQ(t.GetInstrumentSettings().AtmosphericMode, 0); }},
        {"temperature", M, 0, "02320\n", "21.5", 1,
         [](T2& t) { EXPECT_DOUBLE_EQ(t.GetInstrumentSettings().Temperature, 21.5); }},
        {"tilt correction", M, 0, "02214\n", "Tilt:1", 1,
         [](T2& t) { EXPECT_EQ(t.GetInstrumentSettings().TiltCorrection, 1); }},
        {"tilt line", M, 0, "e", "X_leveling_ 0\xDF" "01'305\"", 0,
         [](T2& t) {
             // The bytes read 0 degrees, 1 minute, 30.5 seconds. The literal is split after \xDF
             // because a hexadecimal escape would swallow the digits that follow. The line returns
             // 0, since the pending e is still waiting for its angles.
             T2Tilt tilt;
             t.GetTilt(tilt);
             EXPECT_NEAR(tilt.across, 1.0 / 60 + 30.5 / 3600, 1e-9);
             EXPECT_DOUBLE_EQ(tilt.factor, 0.6);
         }},
    };
    runRows(rows);
}

// Mode switches, settings, measurements and a status stream share one line format. ACK completes a
// mode switch but not the settings query, which needs its record. A NAK to *ST1 completes too,
// while a NAK to *GLOFF returns 0.
TEST(StReplies, Table)
{
    const std::uint32_t M = 0x40001;
    std::vector<Row> rows = {
        {"ACK answers a mode switch", M, 0, "*ST0\r\n", ACK, 1, nullptr},
        {"ACK does not answer the settings letter", M, 0, "B\r\n", ACK, 0, nullptr},
        {"NAK to a mode switch still completes", M, 0, "*ST1\r\n", NAK, 1, nullptr},
        {"NAK to guide light off drops the guide light", M, 0, "*GLOFF\r\n", NAK, 0,
         [](T2& t) {
             // Refusing just the off command removes the high one as well, so the light is no
             // longer offered.
             EXPECT_EQ(t.GetModelRecord().GuideLightOffCommand.Length, 0);
             EXPECT_EQ(t.GetModelRecord().GuideLightHighCommand.Length, 0);
         }},
        {"settings record in feet with prism offsets", M, 0, "B\r\n", "B 1 2 3 4 5 6 7 8 9 10 11", 1,
         [](T2& t) {
             // The settings are sent back as the target command, after *ST0. Values 4 to 7 are
             // replaced by zeros and a twelfth 0 is added; the others are kept, as the row's
             // numbers 1 to 11 make visible.
             EXPECT_EQ(slotText(t.GetModelRecord().TargetCommand),
                       QByteArray("*ST0\r\n/B 1,2,3,0,0,0,0,8,9,10,11,0\r\n"));
             // The first settings value picks the unit: 1 gives 2 here, and 0 gives 1 in the next
             // row.
             EXPECT_EQ(t.GetStDistanceUnit(), 2);
         },
         [](T2& t) { t.GetTsProfile()->ApplyPrismOffset = 1; }},
        {"settings record without prism offsets keeps the target command", M, 0, "B\r\n",
         "\r\nB 0 2 3 4 5 6 7 8 9 10 11\r\n", 1,
         [](T2& t) {
             // Without prism offsets the target command must not carry the settings, so the text
             // /B may not appear in it. The distance unit is read all the same.
             EXPECT_EQ(slotText(t.GetModelRecord().TargetCommand).indexOf("/B"), -1);
             EXPECT_EQ(t.GetStDistanceUnit(), 1);
         },
         [](T2& t) { t.GetTsProfile()->ApplyPrismOffset = 0; }},
        {"measurement in feet", M, 0, "Ea\r\n", "Ea 1 0 0 0 32.8084 90.3000 45.1500", 1,
         [](T2& t) {
             // The first value after Ea is 1, so the distance is in feet. 32.8084 feet are 10 m.
             readingIs(t, 45.25, 90.5, 32.8084 * 0.3048);
             trackedIsNew(t, 45.25, 90.5, 32.8084 * 0.3048);
         }},
        {"measurement without angles", M, 0, "Ea\r\n", "Ea 0 0 0 0 12.5 x x", 1,
         [](T2& t) {
             // The distance of 12.5 is readable, yet the missing angles decide the status, 4096.
             // The request still counts as answered.
             EXPECT_EQ(t.GetReplyStatus(), 4096);
             EXPECT_EQ(t.GetReplyReading().Hz, -99999999.0);
         }},
        {"angles and tilts", M, 0, "Ee\r\n", "Ee 0 0 0 0 90.0000 45.0000 0.0030 359.5930", 1,
         [](T2& t) {
             // The tilts are angles around zero: 359.5930 is 359 59 30 and has to become -30
             // seconds, not a tilt of almost a full circle.
             readingIs(t, 45.0, 90.0, NOVALUE);
             T2Tilt tilt;
             t.GetTilt(tilt);
             EXPECT_NEAR(tilt.across, -30.0 / 3600, kTol);
             EXPECT_NEAR(tilt.along, 30.0 / 3600, kTol);
         }},
        {"lock answered OK", M, 0, "*TBON\r\n", "OK", 1, [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 0); }},
        {"lock answered E575", M, 0, "*TBON\r\n", "E575", 1, [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 512); }},
        {"status record locks and reports the battery", M, 0, "*ST1\r\n", "*ST 5 80 45.0000 90.0000 12.5", 1,
         [](T2& t) {
             // Here Hz comes before V, the other way round from Ea. The first value 5 sets the
             // lock and 0 clears it; 80 is the battery and is shown later with the identity.
             EXPECT_EQ(t.GetLockStatus(), 1);
             trackedIsNew(t, 45.0, 90.0, 12.5);
         }},
        {"streamed status record unlocks and completes nothing", M, 0, "", "*ST 0 80 45.0000 90.0000 12.5", 0,
         [](T2& t) { EXPECT_EQ(t.GetLockStatus(), 0); },
         [](T2& t) { t.SetLockStatus(1); }},
        {"identity after a status record carries its battery", M, 0, "A\r\n", "A SX-10 40112 1.2 3.4", 1,
         [](T2& t) {
             // The identity answer has no battery field. The 80 percent come from the status
             // record played before it.
             EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery: 80%"));
             EXPECT_TRUE(t.GetModelText().endsWith("SX-10"));
             EXPECT_TRUE(t.GetFirmwareText().endsWith("3.4"));
         },
         [](T2& t) {
             // The status record has to be parsed before the identity, because the battery text is
             // put together when the identity arrives.
             t.SetCurrentCommand("*ST1\r\n", 6);
             ASSERT_EQ(parse(t, "*ST 5 80 45.0000 90.0000 12.5"), 1);
         }},
        {"remote key completes nothing", M, 0, "", "*RCA", 0, nullptr},
        {"streamed status record leaves the status of the last answer", M, 0, "", "*ST 5 80 x x 12.5", 0,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 512); },
         [](T2& t) { t.SetReplyStatus(512); }},
        {"status record with ACK in mid-line is no acknowledgement", M, 0, "*ST1\r\n",
         "*ST 5 8\x06" "0 45.0000 90.0000 12.5", 1,
         [](T2& t) {
             // The ACK byte sits inside the number 80. A search for ACK anywhere in the line would
             // take the record for an acknowledgement and lose its angles. The literal is split so
             // that the escape does not absorb the 0.
             EXPECT_EQ(t.GetReplyStatus(), 0);
             trackedIsNew(t, 45.0, 90.0, 12.5);
         }},
    };
    runRows(rows);
}

// The /B family, which separates with commas and states its units either in the measurement or in
// the settings answer. Unlike the *ST family, a refused measurement field is reported through the
// status while the line still returns 1.
TEST(SlashBReplies, Table)
{
    const std::uint32_t M = 0x40008;
    std::vector<Row> rows = {
        {"ACK completes", M, 0, "Xa\r\n", ACK, 1, [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 0); }},
        {"NAK refuses", M, 0, "Xa\r\n", NAK, 0, nullptr},
        {"settings answer with prism offsets", M, 0, "B\r\n", "B,0,1,0,0,0,0,0,0,2,0,0,0", 1,
         [](T2& t) {
             // With prism offsets on, the twelve settings values are sent back unchanged as the
             // target command.
             EXPECT_EQ(slotText(t.GetModelRecord().TargetCommand), QByteArray("/B 0,1,0,0,0,0,0,0,2,0,0,0\r\n"));
             EXPECT_GT(t.GetModelRecord().AngleTiltCommand.Length, 0);
         },
         [](T2& t) {
             // The tilt command is put in place by hand, so the row can tell a command that was
             // kept from one the model did not have. The second settings row does the same to see
             // it removed.
             t.GetTsProfile()->ApplyPrismOffset = 1;
             t.ModelRecord().AngleTiltCommand = T2CommandSlot{"Ee\r\n", 4};
         }},
        {"settings answer with blanks in odd places", M, 0, "B\r\n", "B,  0 , 1,0,0,3,0,0,0,1,0,0,0  ", 1,
         [](T2& t) {
             // Blanks around the commas do not shift the fields: the fifth value is still 3, the
             // angle unit. With this answer the tilt command is dropped, so it is not sent later.
             EXPECT_EQ(t.GetSlashBAngleUnit(), 3);
             EXPECT_EQ(t.GetSlashBDistanceUnit(), 0);
             EXPECT_EQ(t.GetModelRecord().AngleTiltCommand.Length, 0);
         },
         [](T2& t) { t.ModelRecord().AngleTiltCommand = T2CommandSlot{"Ee\r\n", 4}; }},
        {"settings answer too short", M, 0, "B\r\n", "B,0,1,0,0,3", 0,
         [](T2& t) { EXPECT_EQ(t.GetSlashBAngleUnit(), 0); }},
        {"measurement in US survey feet", M, 0, "Ea\r\n", "Ea,10,0,0,0,32.8083,90.3000,45.1500", 1,
         [](T2& t) {
             // The tight tolerance is the one that tells the two feet apart. The international
             // foot would give a value about 0.00002 m lower, which the looser check below would
             // let through.
             EXPECT_NEAR(t.GetReplyReading().Sd, 32.8083 * 1200.0 / 3937.0, 1e-9);
             EXPECT_NEAR(t.GetReplyReading().Sd, 10.0, 1e-4);
             // The two digits after Ea are separate units. The first is the distance: 0 metres, 1
             // US survey feet, 2 international feet. The second is the angle: 0 DMS, 1 gon, 2 mil.
             // So "10" still reads 90.3000 as 90.5, and "70" is refused with status 2.
             EXPECT_NEAR(t.GetReplyReading().V, 90.5, kTol);
         }},
        {"measurement in international feet and gon", M, 0, "Ea\r\n", "Ea,21,0,0,0,10,100,50", 1,
         [](T2& t) { readingIs(t, 50 * 360.0 / 400.0, 100 * 360.0 / 400.0, 3.048); }},
        {"measurement in mil", M, 0, "Ea\r\n", "Ea,02,0,0,0,10,1600,3200", 1,
         [](T2& t) { readingIs(t, 3200 * 360.0 / 6400.0, 1600 * 360.0 / 6400.0, 10.0); }},
        {"measurement of an unknown unit", M, 0, "Ea\r\n", "Ea,70,0,0,0,10,90,45", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 2); }},
        {"measurement without a distance", M, 0, "Ea\r\n", "Ea,00,0,0,0,,90,45", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 64); }},
        {"streamed gon angles", M, 0, "", "0,1000000,500000", 1,
         [](T2& t) { readingIs(t, 45.0, 90.0, NOVALUE); },
         [](T2& t) {
             // The streamed line names no unit, so the settings answer has to come first: its
             // fifth value 1 selects gon. 1000000 is then 100.0000 gon or 90 degrees, and V
             // precedes Hz.
             t.SetCurrentCommand("B\r\n", 3);
             ASSERT_EQ(parse(t, "B,0,1,0,0,1,0,0,0,2,0,0,0"), 1);
             // Clears the settings query, so that the streamed line meets no pending command.
             t.SetCurrentCommand(nullptr, 0);
         }},
        {"streamed angles leave the status of the last answer", M, 0, "", "0,1000000,500000", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 512); },
         [](T2& t) { t.SetReplyStatus(512); }},
        {"NAK in mid-line", M, 0, "Ea\r\n", "Ea,00,0,0,0,10\x15,90,45", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 64); }},
        {"tilts", M, 0, "Ee\r\n", "Ee,0,0,0,0,90,45,0.0030,359.5930", 1,
         [](T2& t) {
             // 0.0030 and 359.5930 are plus and minus 30 seconds. The *ST table expects the
             // opposite signs for the same two numbers, so the conversions of the two families
             // must not be merged.
             EXPECT_EQ(t.GetReplyStatus(), 0);
             T2Tilt tilt;
             t.GetTilt(tilt);
             EXPECT_NEAR(tilt.across, 30.0 / 3600, kTol);
             EXPECT_NEAR(tilt.along, -30.0 / 3600, kTol);
         }},
        {"tilt marked E", M, 0, "Ee\r\n", "Ee,0,0,0,0,90,45,0.0030,E", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 4096); }},
        {"EDM capability", M, 0, "C\r\n", "C,1", 1,
         [](T2& t) {
             // C,1 rebuilds the first six modes as /C 0 followed by a measuring command. /C 0 with
             // its line end is 6 characters and Xa with its own is 4, which gives the length of 10
             // checked below.
             EXPECT_EQ(edmText(t, 0), QByteArray("/C 0\r\nXa\r\n"));
             EXPECT_EQ(edmText(t, 1), QByteArray("/C 0\r\nXc\r\n"));
             for (int i = 0; i < 6; ++i)
                 EXPECT_EQ(t.GetModelRecord().EdmModes[i].Length, 10) << i;
         }},
    };
    runRows(rows);
}

// This model wants its settings back in a fixed layout, so the fourth value is replaced by a 0
// with two blanks in front. Trimming these blanks as the other /B model does with its answers
// would change the command.
TEST(SlashBReplies, OldModelKeepsItsBlanks)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x80000001, 1), 1);
    t.GetTsProfile()->ApplyPrismOffset = 1;
    t.SetCurrentCommand("B\r\n", 3);
    ASSERT_EQ(parse(t, "B 1 2 3 4 5 6 7 8 9 10 11 12"), 1);
    // From the answer 1 to 12, values 4, 6, 7 and 12 become zero and the fifth is kept. The *ST
    // model clears the fifth too.
    EXPECT_EQ(slotText(t.GetModelRecord().TargetCommand), QByteArray("/B 1,2,3,  0,5,0,0,8,9,10,11,0\r\n"));
}

// Three numbers without any tag: distance in millimetres, V and Hz as DDDMMSS. With nothing to
// mark such a line, it is taken when no command or the DC1 request is pending, and refused while Q
// waits.
TEST(LaserReplies, SpaceSeparated)
{
    std::vector<Row> rows = {
        {"record of the first family", 0x1000001, 0, "", "12345 0901000 1234530", 1,
         [](T2& t) { readingIs(t, 123.758333, 90.166667, 12.345); }},
        {"record of the second family answering DC1", 0x80040001, 0, "\x11", "  12345  0901000 1234530 ", 1,
         [](T2& t) { readingIs(t, 123.758333, 90.166667, 12.345); }},
        {"two fields", 0x1000001, 0, "", "12345 0901000", 0, nothingRead},
        {"angle with a letter", 0x1000001, 0, "", "12345 09010x0 1234530", 0, nothingRead},
        {"another command pending", 0x1000001, 0, "Q\r\n", "12345 0901000 1234530", 0, nothingRead},
    };
    runRows(rows);
}

// Each measuring word carries a unit code in its second group. The words return 0 even when their
// value is stored, so success has to be read from the laser reading and not from the result.
TEST(LaserReplies, LaserMeterWords)
{
    constexpr double ft = 0.3048; // the tests' job unit is the metre
    struct Case
    {
        const char* line;
        double distance; // metres; NOVALUE when the word stores none
    } cases[] = {
        {"31 000 00012345", 12.345},
        {"31 005 00012345", 123.45},
        {"31 006 00012345", 1.2345},
        {"31 008 00012345", 0.12345},
        {"31 001 00012345", 123.45 * ft},
        {"31 002 00000120", 1.0 * ft},
        {"31 007 00012345", 1.2345 * ft},
        {"31 003 00001216", (12.5 / 12.0) * ft},
        {"31 009 00051006", (5.0 + (10.0 + 6.0 / 32) / 12.0) * ft},
        {"31 00x 00051006", NOVALUE},
        {"31 009 0005100", NOVALUE},
        {"31 009 0005a006", NOVALUE},
    };
    // A new object per word, so the words that must store nothing are not helped or hidden by an
    // earlier distance.
    for (const Case& c : cases) {
        T2 t;
        ASSERT_EQ(t.SelectModel(0x20000002, 1), 1);
        EXPECT_EQ(parse(t, c.line), 0) << c.line;
        if (c.distance == NOVALUE)
            EXPECT_EQ(t.GetLaserReading().Distance, NOVALUE) << c.line;
        else
            EXPECT_NEAR(t.GetLaserReading().Distance, c.distance, 1e-9) << c.line;
    }
    // Checks the table's own formula against a number worked out separately, so an error in the
    // expression cannot pass on both sides.
    EXPECT_NEAR(5.0 + (10.0 + 6.0 / 32) / 12.0, 5.8489583, 1e-7);

    // A second object for lines that build on one another: the direction set by one code has to
    // survive a code that is not known.
    T2 t;
    ASSERT_EQ(t.SelectModel(0x20000002, 1), 1);
    EXPECT_EQ(parse(t, "?FARLO"), 1);
    EXPECT_EQ(t.GetLaserReading().Text, QStringLiteral("Farlo"));
    // The last word is a code and not an angle: 6 gives 90 degrees in mode 3 and 15 gives 135 in
    // mode 4. Code 5 is not in the list and leaves both as they were.
    EXPECT_EQ(parse(t, "50 000 00000006"), 0);
    EXPECT_EQ(t.GetLaserReading().Direction, 90.0);
    EXPECT_EQ(t.GetLaserReading().Mode, 3);
    EXPECT_EQ(parse(t, "50 000 00000005"), 0); // no such code: nothing changes
    EXPECT_EQ(t.GetLaserReading().Direction, 90.0);
    EXPECT_EQ(parse(t, "50 000 00000015"), 0);
    EXPECT_EQ(t.GetLaserReading().Direction, 135.0);
    EXPECT_EQ(t.GetLaserReading().Mode, 4);
}

// The two laser models differ in what completes a request. The first returns 1 for a range, the
// angle model returns 0 for a reading and 1 just for the answer to its wake command. The checksum
// may be missing, and an unknown unit stores no distance.
TEST(LaserReplies, PltitSentences)
{
    std::vector<Row> rows = {
        {"range in yards", 0x1000003, 0, "", "$PLTIT,HV,10.0,Y,45.0,D,5.0,D*3A", 1,
         [](T2& t) {
             // 10 yards are 9.144 m. Range and unit are separate fields, so a missing unit cannot
             // be confused with a bad number.
             EXPECT_NEAR(t.GetLaserReading().Distance, 9.144, 1e-9);
             EXPECT_DOUBLE_EQ(t.GetLaserReading().Direction, 45.0);
         }},
        {"range in feet without a checksum", 0x1000003, 0, "", "$PLTIT,HV,10.0,F", 1,
         [](T2& t) { EXPECT_NEAR(t.GetLaserReading().Distance, 3.048, 1e-9); }},
        {"range with an unknown unit", 0x1000003, 0, "", "$PLTIT,HV,10.0,Q,,*3A", 0,
         [](T2& t) { EXPECT_EQ(t.GetLaserReading().Distance, NOVALUE); }},
        {"missing fields", 0x1000003, 0, "", "$PLTIT,HV", 0, nullptr},
        {"identity answering the wake command", 0x1000003, 0, "$PLTIT,RQ,ID\r\n", "$ID,LT,TP360*12", 1,
         [](T2& t) { EXPECT_EQ(t.GetLaserReading().Text, QStringLiteral("TP360")); }},
        {"angle model answering its wake command", 0x1000002, 0, "$PLTIT,RQ,HV\r\n", "$PLTIT,HV,1,M", 1,
         [](T2& t) { EXPECT_EQ(t.GetLaserReading().Text, QStringLiteral("Impulse")); }},
        {"angle model reading in metres", 0x1000002, 0, "", "$PLTIT,HV,12.5,M,0,D*00", 0,
         [](T2& t) { EXPECT_DOUBLE_EQ(t.GetLaserReading().Distance, 12.5); }},
    };
    runRows(rows);
}

// Two devices share one line: answers starting with # come from the encoder and those starting
// with $ from the rangefinder. Their identities go to separate texts, and both can change the
// direction, so the later line wins.
TEST(LaserReplies, RangefinderOnAnAngleEncoder)
{
    const std::uint32_t M = 0x1000008;
    // Taken by copy into the rows that use it, as the lambdas are stored in functions and called
    // later.
    const auto trackedHz = [](T2& t) { return t.GetTrackedReading().Hz; };
    std::vector<Row> rows = {
        {"encoder identity answering the wake command", M, 0, "#ID\r\n", "#ID,TA-2,1.07,2019-05-01*4C", 1,
         [](T2& t) {
             // The model name, firmware and date come from consecutive fields, with the checksum
             // after the asterisk cut off.
             EXPECT_EQ(t.GetLaserReading().Text, QStringLiteral("TA-2"));
             EXPECT_EQ(t.GetExtraText(1), QStringLiteral("TruAngle Firmwave: 1.07"));
             EXPECT_EQ(t.GetExtraText(3), QStringLiteral("TruAngle FW Date: 2019-05-01"));
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"encoder identity with nothing pending and no date", M, 0, "", "#ID,TA-2,1.07", 1,
         [](T2& t) {
             // With nothing pending the firmware is still noted, but the reading's text stays
             // empty, as that text is the answer to the wake command. A missing date leaves its
             // text empty and does not refuse the line.
             EXPECT_TRUE(t.GetLaserReading().Text.isEmpty());
             EXPECT_EQ(t.GetExtraText(1), QStringLiteral("TruAngle Firmwave: 1.07"));
             EXPECT_TRUE(t.GetExtraText(3).isEmpty());
         }},
        {"rangefinder identity", M, 0, " $ID\r\n", "$ID,TP360B,2.10,2020-01-02*5A", 1,
         [](T2& t) {
             // The rangefinder's date goes to text 2 and the encoder's to text 3, so neither
             // overwrites the other.
             EXPECT_EQ(t.GetModelText(), QStringLiteral("Laser Model: TP360B"));
             EXPECT_EQ(t.GetVersionText(), QStringLiteral("Laser Firmware: 2.10"));
             EXPECT_EQ(t.GetExtraText(2), QStringLiteral("Laser FM Date: 2020-01-02"));
         }},
        {"serial number", M, 0, " $SN\r\n", "$SN,123456*00", 1,
         [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Laser SN: 123456")); }},
        {"encoder angle", M, 0, "#ANG\r\n", "#ANG,123.5", 1,
         [=](T2& t) {
             // The angle is in decimal degrees and has to reach three places: the laser reading,
             // the reply reading and the tracked reading.
             EXPECT_DOUBLE_EQ(t.GetLaserReading().Direction, 123.5);
             EXPECT_DOUBLE_EQ(t.GetReplyReading().Hz, 123.5);
             EXPECT_DOUBLE_EQ(trackedHz(t), 123.5);
         }},
        {"encoder angle that is no number", M, 0, "#ANG\r\n", "#ANG,1x", 1,
         [=](T2& t) {
             // The request is answered, so the driver does not go on waiting, but no direction is
             // stored from a text that is no number.
             EXPECT_EQ(t.GetLaserReading().Direction, NOVALUE);
             EXPECT_EQ(trackedHz(t), NOVALUE);
         }},
        {"encoder zeroed", M, 0, "", "#OK", 1,
         [=](T2& t) {
             // The encoder was at 10 before. Its #OK sets the direction to 0.0 in all three
             // places, which is a real angle and not NOVALUE.
             EXPECT_EQ(t.GetLaserReading().Direction, 0.0);
             EXPECT_EQ(t.GetReplyReading().Hz, 0.0);
             EXPECT_EQ(trackedHz(t), 0.0);
         },
         [](T2& t) { ASSERT_EQ(parse(t, "#ANG,10"), 1); }},
        {"range with inclination and slope distance", M, 0, "$GO,1\r\n", "$PLTIT,HV,10.0,Y,45.0,D,5.0,D,30.0,F*3A", 1,
         [](T2& t) {
             // The range of 10 yards and the slope distance of 30 feet are both 9.144 m. The
             // inclination of 5 degrees is measured from the horizon, so V is 90 - 5 = 85.
             EXPECT_NEAR(t.GetLaserReading().Distance, 9.144, 1e-9);
             readingIs(t, 45.0, 85.0, 9.144);
             trackedIsNew(t, 45.0, 85.0, 9.144);
             EXPECT_EQ(t.GetReplyStatus(), 0);
         }},
        {"inclination alone", M, 0, "", "$PLTIT,HV,,,,,5.0,D", 1,
         [](T2& t) {
             // The empty fields keep their places, so the inclination is still found in sixth
             // position behind the sentence name. An empty range is no fault and just leaves the
             // distance at NOVALUE.
             EXPECT_DOUBLE_EQ(t.GetReplyReading().V, 85.0);
             EXPECT_DOUBLE_EQ(t.GetTrackedReading().V, 85.0);
             EXPECT_EQ(t.GetLaserReading().Distance, NOVALUE);
         }},
        {"slope distance of an unknown unit", M, 0, "", "$PLTIT,HV,10.0,M,45.0,D,5.0,D,10.0,Q*00", 0,
         [](T2& t) {
             // An unknown unit on the slope distance refuses the sentence, though its range and
             // direction are readable. In the next row an unknown unit on the range merely drops
             // the range.
             EXPECT_EQ(t.GetReplyReading().Sd, NOVALUE);
             // Starting at -1 shows that the call really writes 0. An initial 0 would pass even if
             // the flag were left alone.
             int isNew = -1;
             t.GetTrackedReading(&isNew);
             EXPECT_EQ(isNew, 0);
         }},
        {"range of an unknown unit is dropped", M, 0, "", "$PLTIT,HV,10.0,Q,45.0,D", 1,
         [](T2& t) {
             EXPECT_EQ(t.GetLaserReading().Distance, NOVALUE);
             EXPECT_DOUBLE_EQ(t.GetLaserReading().Direction, 45.0);
         }},
        {"direction without its unit", M, 0, "", "$PLTIT,HV,,,45.0,X", 1,
         [](T2& t) { EXPECT_EQ(t.GetLaserReading().Direction, NOVALUE); }},
        {"sentence of another kind", M, 0, "", "$PLTIT,RQ,HV*00", 0, nothingRead},
        {"streamed sentence leaves the status of the last answer", M, 0, "", "$PLTIT,HV,10.0,M", 1,
         [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 512); },
         [](T2& t) { t.SetReplyStatus(512); }},
    };
    runRows(rows);
}

// The parser must not block forever on the tracking lock. An encoder angle that cannot be stored
// returns 0, while a full sentence still counts as an answer because its reply reading does not
// need that lock.
TEST(LaserReplies, EncoderAngleWaitsForTheTrackLock)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x1000008, 1), 1);
    // Taken after the model has been selected, so that the selection itself does not meet the held
    // lock.
    HeldElsewhere held(t.TrackDataMutex());
    t.SetCurrentCommand("#ANG\r\n", 6);
    EXPECT_EQ(parse(t, "#ANG,12.5"), 0); // the lock stays taken: nothing is stored
    EXPECT_EQ(parse(t, "$PLTIT,HV,10.0,M,45.0,D,5.0,D,10.0,M"), 1);
    // Released before the checks, because they read the tracked values that the lock protects.
    held.Release();
    // The sentence's own values are kept; its tracked part is skipped whole.
    readingIs(t, 45.0, 85.0, 10.0);
    int isNew = -1;
    const T2::Reading tracked = t.GetTrackedReading(&isNew);
    // Neither the angle nor the distance may reach the tracked reading: a half-updated pair would
    // mix two moments.
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(tracked.Hz, NOVALUE);
    EXPECT_EQ(tracked.Sd, NOVALUE);
}

// The Ralvex, ZRN, ZRN-8 and path-command families.
namespace ralvexzrn {

namespace {

constexpr std::uint32_t kRalvex = 0x10001;
constexpr double kHalfPi = 1.5707963267949;

// Compares the class and the code together, since the same code can mean different classes for
// different requests.
void statusIs(T2& t, int statusClass, int code)
{
    EXPECT_EQ(t.GetReplyStatus(), statusClass);
    EXPECT_EQ(t.GetReplyStatus2(), code);
}

// A refusal answers the request: the class and the code are the error.
void refusedWith(T2& t, int statusClass, int code)
{
    // Both the status and the stored last error have to agree, as callers may ask for either.
    statusIs(t, statusClass, code);
    int detail = 0;
    EXPECT_EQ(t.GetLastError(&detail), statusClass);
    EXPECT_EQ(detail, code);
}

void statusUntouched(T2& t)
{
    // Relies on the -1 that runRows or the test itself set before the line was parsed.
    EXPECT_EQ(t.GetReplyStatus(), -1);
}

// Fills in the model and radio kind shared by the Ralvex rows. The texts are taken up to their
// first zero byte, so a line with an embedded zero cannot be written this way.
Row ralvex(const char* name, const char* pending, const char* line, int expected, std::function<void(T2&)> check,
           std::function<void(T2&)> before = {})
{
    return {name, kRalvex, 0, QByteArray(pending), QByteArray(line), expected, std::move(check), std::move(before)};
}

} // namespace

// The class depends on the request as well as on the return code. 1284 is a warning for 2003 but
// counts as success for 2117, where the stored code is also cleared to 0; code 1 becomes 512 for
// request 9111.
TEST(RalvexReplies, StatusClassByReturnCode)
{
    const struct
    {
        const char* request;
        int code;
        int statusClass;
        int storedCode;
    } cases[] = {
        {"2008", 0, 0, 0},        {"2008", 27, 0x40000, 27},  {"2008", 1283, 256, 1283},
        {"2003", 1284, 4096, 1284}, {"2117", 1284, 0, 0},     {"2008", 1292, 64, 1292},
        {"2008", 8710, 512, 8710}, {"2008", 8713, 512, 8713}, {"2008", 8723, 0x20000, 8723},
        {"2008", 3077, 2, 3077},  {"9013", 8704, 512, 8704},  {"9111", 1, 512, 1},
        {"9013", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " / " + std::to_string(c.code));
        T2 t;
        ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
        // The request number doubles as the transaction number, as in "%R1Q,2008,2008:". The reply
        // repeats that number in its header, which is how the parser matches the two.
        const QByteArray pending = QByteArray("%R1Q,") + c.request + "," + c.request + ":\r\n";
        t.SetCurrentCommand(pending.constData(), int(pending.size()));
        const QByteArray line = QByteArray("%R1P,0,") + c.request + ":" + QByteArray::number(c.code);
        // The result is not checked, because these replies carry no values and the requests differ
        // in whether they need any. The status is what this table is about.
        parse(t, line);
        statusIs(t, c.statusClass, c.storedCode);
    }
}

// Rows run from the header checks through the angle requests to the single-value requests. A
// refusal still returns 1, because the request has been answered, whereas a successful reply with
// missing or unreadable angles returns 0. For the byte block, an odd last digit is dropped:
// 00ff7A1 gives the three bytes 00, ff and 7a.
TEST(RalvexReplies, Table)
{
    const std::vector<Row> rows = {
        ralvex("angles in radians", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1.5707963267949,1.5707963267949", 1,
               [](T2& t) {
                   // Angles arrive in radians: 1.5707963267949 times 180 / pi is 90 degrees.
                   EXPECT_NEAR(t.GetReplyReading().Hz, 90.0, kTol);
                   EXPECT_NEAR(t.GetReplyReading().V, 90.0, kTol);
                   EXPECT_NEAR(t.GetTrackedReading().Hz, 90.0, kTol);
                   statusIs(t, 0, 0);
               }),
        // A late answer to an earlier request neither completes nor re-labels the waiting one.
        ralvex("other transaction", "%R1Q,2107,2107:1\r\n", "%R1P,0,2108:1284,1.5707963267949,1.5707963267949", 0,
               [](T2& t) {
                   // The reply carries error 1284, but for transaction 2108 while 2107 is waiting.
                   // Storing that error would blame the pending request for an older one.
                   nothingRead(t);
                   statusUntouched(t);
               }),
        ralvex("exponent notation", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1.5E0,1.5", 0, nothingRead),
        ralvex("missing vertical angle", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1.5", 0, nothingRead),
        ralvex("nothing pending", "", "%R1P,0,2107:0,1.5,1.5", 0,
               [](T2& t) {
                   nothingRead(t);
                   statusUntouched(t);
               }),
        ralvex("empty line", "%R1Q,2107,2107:1\r\n", "", 0, statusUntouched),
        ralvex("no colon in the header", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107,1.5,1.5", 0, statusUntouched),
        ralvex("binary header", "%R1Q,2107,2107:1\r\n", "%R1P,0,\x7f\x01:0,1,1", 0, statusUntouched),
        ralvex("clear-buffer answer", "c\r\n", "?ABC", 1, statusUntouched),
        ralvex("question mark to a request", "%R1Q,2107,2107:1\r\n", "?ABC", 0, statusUntouched),
        ralvex("angles with tilt", "%R1Q,2003,2003:1\r\n",
               "%R1P,0,2003:0,1.5707963267949,0.5,0,0,0.001,0.002,1", 1,
               [](T2& t) {
                   // The tilts are the fifth and sixth values and are crossed over: the first one,
                   // 0.001, is the along tilt and the second, 0.002, the across tilt. Both are
                   // converted from radians like the angles.
                   const T2::Reading r = t.GetReplyReading();
                   EXPECT_NEAR(r.Hz, 90.0, kTol);
                   EXPECT_NEAR(r.V, 28.6478897565, kTol);
                   EXPECT_NEAR(r.TiltAcross, 0.002 * 57.29577951308232, kTol);
                   EXPECT_NEAR(r.TiltAlong, 0.001 * 57.29577951308232, kTol);
               }),
        ralvex("angles without tilt", "%R1Q,2003,2003:1\r\n", "%R1P,0,2003:1284,1,1,0,0,0.001,0.002,0,0,0", 1,
               [](T2& t) {
                   // With 1284 the line still holds tilt numbers, but they must not be used. The
                   // angles are kept, and 4096 tells the caller that they come without tilt.
                   const T2::Reading r = t.GetReplyReading();
                   EXPECT_EQ(r.TiltAcross, NOVALUE);
                   EXPECT_EQ(r.TiltAlong, NOVALUE);
                   EXPECT_NEAR(r.Hz, 57.29577951308232, kTol);
                   statusIs(t, 4096, 1284);
               }),
        ralvex("angles with a tilt that is no number", "%R1Q,2003,2003:1\r\n",
               "%R1P,0,2003:0,1,1,0,0,x,0.002,1", 0, nothingRead),
        ralvex("angles and distance", "%R1Q,2108,2108:1000,1\r\n", "%R1P,0,2108:0,0.5,1.0,123.456", 1,
               [](T2& t) {
                   // A full measurement raises the new flag, which the quick distance further down
                   // does not do.
                   int isNew = 0;
                   const T2::Reading r = t.GetTrackedReading(&isNew);
                   EXPECT_NEAR(r.Sd, 123.456, kTol);
                   EXPECT_NEAR(r.V, 57.29577951308232, kTol);
                   EXPECT_EQ(isNew, 1);
               }),
        ralvex("angles and distance without the distance", "%R1Q,2108,2108:1000,1\r\n", "%R1P,0,2108:0,0.5,1.0", 0,
               [](T2& t) {
                   // Both angles are readable, yet nothing is stored without the distance, so a
                   // caller cannot pair new angles with an old distance.
                   nothingRead(t);
                   int isNew = 0;
                   t.GetTrackedReading(&isNew);
                   EXPECT_EQ(isNew, 0);
               }),
        ralvex("quick distance despite 1284", "%R1Q,2117,2117:\r\n", "%R1P,0,2117:1284,1.5707963267949,x,12.5", 1,
               [](T2& t) {
                   // This request treats the values one by one: the unreadable V leaves its slot
                   // alone while Hz and distance are taken. The flag stays 0, and the code 1284 is
                   // hidden from the status.
                   int isNew = 0;
                   const T2::Reading r = t.GetTrackedReading(&isNew);
                   EXPECT_NEAR(r.Hz, 90.0, kTol);
                   EXPECT_EQ(r.V, NOVALUE); // not a number: the slot stays
                   EXPECT_NEAR(r.Sd, 12.5, kTol);
                   EXPECT_EQ(isNew, 0);
                   statusIs(t, 0, 0);
               }),
        ralvex("quick distance refused", "%R1Q,2117,2117:\r\n", "%R1P,0,2117:3077,1,1,12.5", 1,
               [](T2& t) { EXPECT_EQ(t.GetTrackedReading().Sd, NOVALUE); }),
        ralvex("set horizontal angle refused", "%R1Q,2113,2113:0\r\n", "%R1P,0,2113:3077", 1,
               [](T2& t) { refusedWith(t, 2, 3077); }),
        ralvex("angles refused", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:1283", 1,
               [](T2& t) { refusedWith(t, 256, 1283); }),
        ralvex("angles and tilt refused", "%R1Q,2003,2003:1\r\n", "%R1P,0,2003:1284", 1,
               [](T2& t) { refusedWith(t, 4096, 1284); }),
        ralvex("angles and distance refused", "%R1Q,2108,2108:1000,1\r\n", "%R1P,0,2108:1292", 1,
               [](T2& t) { refusedWith(t, 64, 1292); }),
        ralvex("instrument features refused", "%R1Q,5035,5035:\r\n", "%R1P,0,5035:3077", 1,
               [](T2& t) { refusedWith(t, 2, 3077); }),
        ralvex("set horizontal angle", "%R1Q,2113,2113:0\r\n", "%R1P,0,2113:0", 1, nullptr),
        ralvex("software version", "%R1Q,110,110:\r\n", "%R1P,0,110:0,3,12,0", 1,
               [](T2& t) { EXPECT_EQ(t.GetVersionText(), QStringLiteral("Software version 3.12")); }),
        ralvex("software version short", "%R1Q,110,110:\r\n", "%R1P,0,110:0,3,12", 1,
               [](T2& t) { EXPECT_TRUE(t.GetVersionText().isEmpty()); }),
        ralvex("serial number", "%R1Q,5003,5003:\r\n", "%R1P,0,5003:0,1234567", 1,
               [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial number 1234567")); }),
        ralvex("firmware", "%R1Q,5034,5034:\r\n", "%R1P,0,5034:0,7,25,3", 1,
               [](T2& t) {
                   // The third number is not used: 7, 25 and 3 give 7.25, both as text and as a
                   // number for comparisons.
                   EXPECT_EQ(t.GetFirmwareText(), QStringLiteral("Firmware 7.25"));
                   EXPECT_NEAR(t.GetFirmwareNumber(), 7.25, 1e-12);
               }),
        ralvex("battery voltage", "%R1Q,5009,5009:\r\n", "%R1P,0,5009:0,7.5,0,0", 1,
               [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery 7.5 V")); }),
        ralvex("power", "%R1Q,5039,5039:\r\n", "%R1P,0,5039:0,85,0,1", 1,
               [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery 85%")); }),
        ralvex("current model name", "%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"TS 16\\\\R\"", 1,
               [](T2& t) {
                   // The C++ literal holds two backslashes, and each one comes out as a double
                   // quote, while the quotes around the name are removed. This name is not one of
                   // the older generation, so the commands keep their newer form.
                   EXPECT_EQ(t.GetModelText(), QStringLiteral("Model: TS 16\"\"R"));
                   EXPECT_EQ(slotText(t.GetModelRecord().AtrStatusCommand).contains("9019"), false);
               }),
        ralvex("feature query", "%R1Q,5139,5139:\r\n", "%R1P,0,5139:0,1", 1,
               [](T2& t) { EXPECT_EQ(t.GetFeatureFlag(), 1); }),
        ralvex("feature query refused", "%R1Q,5139,5139:\r\n", "%R1P,0,5139:3077,1", 1,
               [](T2& t) { EXPECT_EQ(t.GetFeatureFlag(), 0); }, [](T2& t) {
                   // An accepted 9008 raises the flag first. Without it the row could not tell a
                   // refusal that clears the flag from one that does nothing.
                   const QByteArray p = "%R1Q,9008,9008:\r\n";
                   t.SetCurrentCommand(p.constData(), int(p.size()));
                   ASSERT_EQ(parse(t, "%R1P,0,9008:0"), 1);
                   ASSERT_EQ(t.GetFeatureFlag(), 1);
               }),
        ralvex("plummet intensity", "%R1Q,5041,5041:\r\n", "%R1P,0,5041:0,60", 1,
               [](T2& t) { EXPECT_EQ(t.GetLaserPlummetIntensity(), 60); }),
        ralvex("lock found", "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,1", 1,
               [](T2& t) {
                   // A lock that has been found also clears the guide light and ATR states, which
                   // the before function sets to 1 so the change can be seen.
                   EXPECT_EQ(t.GetLockStatus(), 1);
                   EXPECT_EQ(t.GetGuideLightOn(), 0);
                   EXPECT_EQ(t.GetAtrOn(), 0);
               },
               [](T2& t) {
                   t.SetGuideLightOn(1);
                   t.SetAtrOn(1);
               }),
        ralvex("lock searching", "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,2", 1,
               [](T2& t) { EXPECT_EQ(t.GetLockStatus(), 2); }),
        ralvex("lock status unknown", "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,7", 1,
               [](T2& t) { EXPECT_EQ(t.GetLockStatus(), 0); }),
        ralvex("lock status missing", "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0", 0,
               [](T2& t) { EXPECT_EQ(t.GetLockStatus(), 0); }),
        ralvex("lock refused", "%R1Q,6021,6021:\r\n", "%R1P,0,6021:3077,1", 1,
               [](T2& t) { EXPECT_EQ(t.GetLockStatus(), 0); }),
        ralvex("prism selected", "%R1Q,17030,17030:3\r\n", "%R1P,0,17030:27", 1,
               [](T2& t) { EXPECT_EQ(t.GetLastError(nullptr), 0); }),
        ralvex("prism not available", "%R1Q,17030,17030:3\r\n", "%R1P,0,17030:1", 1,
               [](T2& t) { EXPECT_EQ(t.GetLastError(nullptr), 0x10000); }),
        ralvex("measure program", "%R1Q,17018,17018:\r\n", "%R1P,0,17018:0,3", 1,
               [](T2& t) { EXPECT_EQ(t.GetMeasureProgram(), 3); }),
        ralvex("request 2026", "%R1Q,2026,2026:\r\n", "%R1P,0,2026:0,4", 1,
               [](T2& t) { EXPECT_EQ(t.GetRequestValue(2026), 4); }),
        ralvex("request 23313 without its value", "%R1Q,23313,23313:\r\n", "%R1P,0,23313:0,x", 1,
               [](T2& t) { EXPECT_EQ(t.GetRequestValue(23313), 0); }),
        ralvex("request 23313", "%R1Q,23313,23313:\r\n", "%R1P,0,23313:0,1500", 1,
               [](T2& t) { EXPECT_EQ(t.GetRequestValue(23313), 1500); }),
        ralvex("pair with one number", "%R1Q,23619,23619:\r\n", "%R1P,0,23619:0,2.5,?", 1,
               [](T2& t) {
                   // -1 is not a possible result here, so a 0.0 in the second place was written by
                   // the call: the unreadable number counts as zero while the first one is kept.
                   double a = -1, b = -1;
                   ASSERT_EQ(t.GetRequestPair(23619, &a, &b), 1);
                   EXPECT_DOUBLE_EQ(a, 2.5);
                   EXPECT_DOUBLE_EQ(b, 0.0);
               }),
        ralvex("block bytes", "%R1Q,23314,23314:\r\n", "%R1P,0,23314:0,00ff7A1", 1,
               [](T2& t) { EXPECT_EQ(t.GetHexBlock(), QByteArray("\x00\xff\x7a", 3)); }),
        ralvex("block refused", "%R1Q,23314,23314:\r\n", "%R1P,0,23314:3077,00ff", 1,
               [](T2& t) { EXPECT_TRUE(t.GetHexBlock().isEmpty()); }),
        ralvex("request the parser does not read", "%R1Q,2020,2020:1\r\n", "%R1P,0,2020:0", 1,
               [](T2& t) { statusIs(t, 0, 0); }),
    };
    runRows(rows);
}

// A line of 2000 characters or more is dropped before its fields are looked at, status included.
// This pins the limit from both sides.
TEST(RalvexReplies, LongLinesCarryNoFields)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    t.SetReplyStatus(-1);
    const QByteArray pending = "%R1Q,2107,2107:1\r\n";
    t.SetCurrentCommand(pending.constData(), int(pending.size()));
    QByteArray line = "%R1P,0,2107:0,1,1,";
    // The start of the line takes 18 characters, so 1982 zeros are added. They form a third value
    // that the request does not need, which keeps the shortened line valid.
    line += QByteArray(2000 - line.size(), '0');
    EXPECT_EQ(parse(t, line), 0);
    EXPECT_EQ(t.GetReplyStatus(), -1);
    line.chop(1);
    EXPECT_EQ(parse(t, line), 1); // 1999 characters still parse
}

// The model name in the answer to 5004 shows which generation is connected, and the parser then
// replaces commands in the object's copy of the model record. Each expected text below is the
// complete slot, line ends included, as several slots hold more than one request.
TEST(RalvexReplies, OlderGenerationTakesTheEarlierCommands)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    const QByteArray pending = "%R1Q,5004,5004:\r\n";
    t.SetCurrentCommand(pending.constData(), int(pending.size()));
    ASSERT_EQ(parse(t, "%R1P,0,5004:0,\"Q7KB 1100\""), 1);
    const T2ModelRecord& m = t.GetModelRecord();
    EXPECT_EQ(slotText(m.GuideLightMediumCommand), "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:1\r\n");
    EXPECT_EQ(slotText(m.LockOnCommand), "%R1Q,9020,9020:1\r\n%R1Q,9013,9013:\r\n");
    EXPECT_EQ(slotText(m.AtrStatusCommand), "%R1Q,9019,9019:\r\n");
    EXPECT_EQ(slotText(m.TargetCommand), "%R1Q,2024,2024:0\r\n");
    EXPECT_EQ(slotText(m.InfoCommand),
              "%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n%R1Q,5009,5009:\r\n");
    EXPECT_EQ(edmText(t, 2), "%R1Q,2020,2020:2\r\n");
    EXPECT_EQ(QString::fromUtf16(m.EdmModes[3].LongName), QStringLiteral("IR Tracking"));
    EXPECT_EQ(QString::fromUtf16(m.EdmModes[3].ShortName), QStringLiteral("IR Trk"));
    // Mode 3 is renamed and has length -1, so it must remain distinct from modes 4 to 6, which are
    // switched off with 0.
    EXPECT_EQ(m.EdmModes[3].Length, -1);
    EXPECT_EQ(QString::fromUtf16(m.EdmModes[4].LongName), QString());
    for (int i = 4; i <= 6; ++i)
        EXPECT_EQ(m.EdmModes[i].Length, 0) << i;

    // The table itself is untouched: choosing the model again brings its commands back.
    T2 fresh;
    ASSERT_EQ(fresh.SelectModel(kRalvex, 1), 1);
    // Makes sure the patch changed something. If the table had the older command already, the
    // comparison after the new selection would prove nothing.
    ASSERT_NE(slotText(fresh.GetModelRecord().LockOnCommand), slotText(m.LockOnCommand));
    // Selecting the same model again has to reload its record and not keep the patched one because
    // the code is unchanged.
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    EXPECT_EQ(slotText(t.GetModelRecord().LockOnCommand), slotText(fresh.GetModelRecord().LockOnCommand));
    EXPECT_EQ(QString::fromUtf16(t.GetModelRecord().EdmModes[3].LongName),
              QString::fromUtf16(fresh.GetModelRecord().EdmModes[3].LongName));
}

// The answer to 5035 holds a bit field. A function whose bit is clear loses its commands, and one
// whose bit is set keeps them exactly as the model table has them.
TEST(RalvexReplies, DeviceConfigurationDisablesWhatIsMissing)
{
    const struct
    {
        std::uint32_t model;
        int bits;
        bool search, rlModes, guide, pointer;
    } cases[] = {
        {0x10001, 0, false, false, false, false},
        {0x10040, 0, false, true, false, false},
        {0x10001, 0x800 | 0x400 | 0x10 | 0x200, true, true, true, true},
        {0x10001, 0x10, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " / " + std::to_string(c.bits));
        T2 t;
        ASSERT_EQ(t.SelectModel(c.model, 1), 1);
        // A copy, not a reference: it has to keep the values from before the reply changes the
        // record.
        const T2ModelRecord before = t.GetModelRecord();
        const int profileMode = t.GetTsProfile()->GetSearch()->Mode;
        const QByteArray pending = "%R1Q,5035,5035:\r\n";
        t.SetCurrentCommand(pending.constData(), int(pending.size()));
        // The reply writes the bits in decimal, so 0x10 is sent as 16 and the four bits together
        // as 3600.
        const QByteArray line = "%R1P,0,5035:0,1," + QByteArray::number(c.bits);
        ASSERT_EQ(parse(t, line), 1);
        const T2ModelRecord& m = t.GetModelRecord();
        // Without the search bit both the mask and the mode in the profile fall to 0x20. Changing
        // just the mask would leave a mode selected that the instrument does not have.
        EXPECT_EQ(m.SearchModeMask, c.search ? before.SearchModeMask : 0x20);
        EXPECT_EQ(t.GetTsProfile()->GetSearch()->Mode, c.search ? profileMode : 0x20);
        EXPECT_EQ(m.EdmModes[5].Length, c.rlModes ? before.EdmModes[5].Length : 0);
        EXPECT_EQ(m.EdmModes[6].Length, c.rlModes ? before.EdmModes[6].Length : 0);
        EXPECT_EQ(m.GuideLightHighCommand.Length, c.guide ? before.GuideLightHighCommand.Length : 0);
        EXPECT_EQ(m.LaserPointerOnCommand.Length, c.pointer ? before.LaserPointerOnCommand.Length : 0);
    }
    // A bit field that is no number must not be read as 0, since that would switch off every
    // function the bits control.
    T2 t;
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    const QByteArray pending = "%R1Q,5035,5035:\r\n";
    t.SetCurrentCommand(pending.constData(), int(pending.size()));
    EXPECT_EQ(parse(t, "%R1P,0,5035:0,1,x"), 0);
}

// Replies patch the model copy and the search mode on the reader thread
// while the screens and the status thread read them: a copy taken elsewhere
// never shows half a patch.
TEST(RalvexReplies, ModelPatchesBesideReadersOnAnotherThread)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    // Sets the pending command and parses its answer in one step, on the test's thread, which
    // plays the reader thread here.
    const auto answer = [&t](const char* pending, const char* line) {
        t.SetCurrentCommand(pending, int(std::strlen(pending)));
        return parse(t, line);
    };
    // The older generation's guide-light commands, all four.
    ASSERT_EQ(answer("%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"Q7KB 1100\""), 1);
    std::atomic<bool> done{false};
    // The screens thread only counts. The result is judged after the join, on the test's own
    // thread.
    std::atomic<int> reads{0}, torn{0};
    std::thread screens([&] {
        while (!done.load()) {
            // The copy is taken once and then examined. Calling GetModelRecord for each field
            // could see two different patches and report a tear that is none.
            const T2ModelRecord m = t.GetModelRecord();
            // Each patch sets or clears the four guide-light commands together, so a count of 1, 2
            // or 3 means that a copy was taken halfway through.
            const int set = (m.GuideLightOffCommand.Length > 0) + (m.GuideLightLowCommand.Length > 0)
                            + (m.GuideLightMediumCommand.Length > 0) + (m.GuideLightHighCommand.Length > 0);
            if (set != 0 && set != 4)
                ++torn;
            const int mode = t.GetSearchMode();
            // Also reads through the two narrower accessors, so that they run against the patches
            // as well. Neither a negative length nor a negative mode can come from the two replies
            // used here.
            if (t.GetModelSlot(&T2ModelRecord::GuideLightHighCommand).Length < 0 || mode < 0)
                ++torn;
            ++reads;
        }
    });
    // The thread sanitizer sees an unguarded access at its first overlap, and
    // there each copy of the model costs tens of milliseconds: fewer rounds.
#if defined(__SANITIZE_THREAD__)
    constexpr int kRounds = 60;
#else
    constexpr int kRounds = 2000;
#endif
    // The second condition keeps the loop going until the other thread has really read, as it may
    // start late and miss a short run.
    for (int i = 0; i < kRounds || reads.load() < 100; ++i) {
        // No guide light and no faster search: both dropped, then back.
        ASSERT_EQ(answer("%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,1,0"), 1);
        ASSERT_EQ(answer("%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"Q7KB 1100\""), 1);
        // Moves the mode away from 0x20, so the next 5035 answer has something to change.
        t.SetSearchMode(0x40);
    }
    // Has to be set before the join, or the thread would loop for ever.
    done = true;
    screens.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(t.GetModelRecord().SearchModeMask, 0x20);
}

// The measurement could not be stored as the values were locked elsewhere. The request is still
// answered, but the new flag must stay down, or a reader would take old values for a fresh point.
TEST(RalvexReplies, PulseValuesHeldElsewhereAreNotFlaggedNew)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    HeldElsewhere held(t.FarloPulseMutex());
    const QByteArray pending = "%R1Q,2108,2108:1000,1\r\n";
    t.SetCurrentCommand(pending.constData(), int(pending.size()));
    EXPECT_EQ(parse(t, "%R1P,0,2108:0,0.5,1.0,123.456"), 1);
    held.Release();
    int isNew = -1;
    const T2::Reading r = t.GetTrackedReading(&isNew);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(r.Sd, NOVALUE);
    // The reply reading stays empty too, so the result of 1 alone does not tell a caller that a
    // distance has arrived.
    nothingRead(t);
}

namespace {

constexpr std::uint32_t kZrn = 0x10002;
constexpr std::uint32_t kZrn8 = 0x10004;

// As the Ralvex helper, for the ZRN model. The before function is optional, since just a few rows
// need an earlier exchange.
Row zrn(const char* name, const char* pending, const char* line, int expected, std::function<void(T2&)> check,
        std::function<void(T2&)> before = {})
{
    return {name, kZrn, 0, QByteArray(pending), QByteArray(line), expected, std::move(check), std::move(before)};
}

Row zrn8(const char* name, const char* pending, const char* line, int expected, std::function<void(T2&)> check)
{
    return {name, kZrn8, 0, QByteArray(pending), QByteArray(line), expected, std::move(check)};
}

// Answers one pending line, as identification does one after another.
void answer(T2& t, const char* pending, const char* line, int expected = 1)
{
    // Leaves the command pending after the call, so a caller that parses a further line has to set
    // its own. A failing ASSERT ends this function but not the test that called it.
    t.SetCurrentCommand(pending, int(std::strlen(pending)));
    ASSERT_EQ(parse(t, line), expected) << pending << " / " << line;
}

} // namespace

// A word names its index in the first two digits and its unit in the character before the sign: 3
// is decimal degrees and 4 is DMS. Gon is refused in this table although the ZRN-8 table accepts
// it. An "@W127" often means a missing function, and the parser then removes the matching
// commands.
TEST(ZrnReplies, Table)
{
    // 12345678 read as DMS is 123 degrees, 45 minutes and 67.8 seconds. Seconds above 59 are not
    // refused but simply added up.
    const double dms = 123 + 45 / 60.0 + 67.8 / 3600.0;
    const std::vector<Row> rows = {
        zrn("decimal degrees", "GET/M/WI21\r\n", "21.103+12345678", 1,
            [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Hz, 123.45678, 1e-9); }),
        zrn("degrees minutes seconds", "GET/M/WI21\r\n", "21.104+12345678", 1,
            [dms](T2& t) { EXPECT_NEAR(t.GetReplyReading().Hz, dms, 1e-9); }),
        zrn("gon is not this family's", "GET/M/WI21\r\n", "21.102+12345678", 0, nothingRead),
        zrn("word of another index", "GET/M/WI21\r\n", "22.103+12345678", 0, nothingRead),
        zrn("missing digits", "GET/M/WI21\r\n", "21.103+1234567", 0, nothingRead),
        zrn("letter among the digits", "GET/M/WI21\r\n", "21.103+1234x678", 0, nothingRead),
        zrn("long vertical word after the horizontal", "GET/M/WI22\r\n", "*22..04+0000000009000000", 1,
            [](T2& t) {
                // The long word has an asterisk and sixteen digits, of which the last eight hold
                // the angle. The tracked reading is filled when V arrives, using the Hz from the
                // exchange before it.
                EXPECT_NEAR(t.GetReplyReading().V, 90.0, 1e-9);
                EXPECT_NEAR(t.GetTrackedReading().V, 90.0, 1e-9);
                EXPECT_NEAR(t.GetTrackedReading().Hz, 123.45678, 1e-9);
                EXPECT_EQ(t.GetReplyStatus(), 0);
            },
            [](T2& t) { answer(t, "GET/M/WI21\r\n", "21.103+12345678"); }),
        zrn("vertical alone tracks nothing", "GET/M/WI22\r\n", "22.104+09000000", 1,
            [](T2& t) {
                // V alone fills just the reply reading. The tracked pair stays empty and the
                // status stays at -1, because Hz has not been read.
                EXPECT_NEAR(t.GetReplyReading().V, 90.0, 1e-9);
                EXPECT_EQ(t.GetTrackedReading().V, NOVALUE);
                EXPECT_EQ(t.GetReplyStatus(), -1);
            }),
        zrn("distance in millimetres", "GET/M/WI31\r\n", "31..00+00012345", 1,
            [](T2& t) {
                // The unit characters set the scale: 00 is millimetres, 01 thousandths of a foot
                // and 06 tenths of a millimetre, so 00010000 is 1 m in the last case.
                EXPECT_NEAR(t.GetReplyReading().Sd, 12.345, 1e-9);
                EXPECT_NEAR(t.GetTrackedReading().Sd, 12.345, 1e-9);
            }),
        zrn("distance in thousandths of a foot", "GET/M/WI31\r\n", "31..01+00010000", 1,
            [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 10.0 * 0.3048, 1e-9); }),
        zrn("distance in a unit not known", "GET/M/WI31\r\n", "31..05+00010000", 0, nothingRead),
        zrn("distance after a refused read mode", "GET/M/WI31\r\n", "31..06+00010000", 1,
            [](T2& t) {
                // The refused read mode is remembered and reported as 2 with the next distance.
                // The distance itself is valid and is stored.
                EXPECT_NEAR(t.GetReplyReading().Sd, 1.0, 1e-9);
                EXPECT_EQ(t.GetReplyStatus(), 2);
            },
            [](T2& t) { answer(t, "SET/160/0\r\n", "@W127"); }),
        zrn("negative tilt", "GET/I/WI61\r\n", "61..04-00000300", 1,
            [](T2& t) { EXPECT_NEAR(t.GetReplyReading().TiltAcross, -30.0 / 3600.0, 1e-12); }),
        zrn("tilt in decimal degrees", "GET/I/WI62\r\n", "62..03-00000300", 0,
            [](T2& t) { EXPECT_EQ(t.GetReplyReading().TiltAlong, NOVALUE); }),
        zrn("battery", "CONF/90\r\n", "0090/0000000009", 1,
            [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery 100%")); }),
        zrn("answer to another setting", "CONF/90\r\n", "0091/0000000009", 0,
            [](T2& t) { EXPECT_TRUE(t.GetBatteryText().isEmpty()); }),
        zrn("serial number", "GET/I/WI12\r\n", "12....+00123456", 1,
            [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial number 123456")); }),
        zrn("warning 158", "GET/M/WI31\r\n", "@E158", 1,
            [](T2& t) {
                // The number after @E is kept as the second status while the first gets the class.
                // "@E" without a number is not accepted as an answer.
                EXPECT_EQ(t.GetReplyStatus(), 4096);
                EXPECT_EQ(t.GetReplyStatus2(), 158);
            }),
        zrn("warning without a number", "GET/M/WI31\r\n", "@E", 0, statusUntouched),
        zrn("laser pointer refused", "SET/36/0\r\n", "@W127", 1,
            [](T2& t) {
                // A refused pointer command hides both directions, so the function is not offered
                // again. The status is left alone, because a missing pointer is no measuring
                // error.
                EXPECT_EQ(t.GetModelRecord().LaserPointerOnCommand.Length, 0);
                EXPECT_EQ(t.GetModelRecord().LaserPointerOffCommand.Length, 0);
                statusUntouched(t);
            }),
        zrn("tilt refused", "GET/I/WI61\r\n", "@W127", 1,
            [](T2& t) { EXPECT_EQ(t.GetModelRecord().AngleTiltCommand.Length, 0); }),
        zrn("read mode taken", "SET/160/0\r\n", "?", 1, [](T2& t) { EXPECT_EQ(t.GetAngleRefusal(), 0); },
            [](T2& t) {
                // Starts from a refused read mode, so the row shows that a later "?" takes the
                // refusal back.
                answer(t, "SET/160/0\r\n", "@W127");
                ASSERT_EQ(t.GetAngleRefusal(), 1);
            }),
        zrn("question mark to the wake letter", "c\r\n", "?", 1, nullptr),
        zrn("question mark to a read", "GET/M/WI21\r\n", "?", 0, nothingRead),
        zrn("positioning refused", "POSIT/S/1\r\n", "@W127", 1,
            [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 512); }),
    };
    runRows(rows);
}

// The ATR and positioning commands go when both the password and the extension are refused. The
// order is that of identification: the refused password is remembered until the extension has
// answered.
TEST(ZrnReplies, RefusedStepsHideWhatTheInstrumentLacks)
{
    {
        // The control case: with no password exchange before it, the refused extension must leave
        // the commands in place.
        T2 t;
        ASSERT_EQ(t.SelectModel(kZrn, 1), 1);
        answer(t, "ZRN/EXTEND\r\n", "@W127");
        EXPECT_GT(t.GetModelRecord().AtrOnCommand.Length, 0) << "a refused extension alone hides nothing";
        EXPECT_NE(t.GetModelRecord().PositionCommand.Length, 0);
    }
    T2 t;
    ASSERT_EQ(t.SelectModel(kZrn, 1), 1);
    // The pending text is the sender's: the parser must not shorten it.
    const QByteArray pending = "PASSWORD\r\n";
    t.SetCurrentCommand(pending.constData(), int(pending.size()));
    ASSERT_EQ(parse(t, "@W127"), 1);
    // The parser may look at the pending command but not edit it, as the sender still compares and
    // repeats it.
    EXPECT_EQ(t.GetCurrentCommand(), QStringLiteral("PASSWORD\r\n"));
    answer(t, "ZRN/EXTEND\r\n", "@W127");
    const T2ModelRecord& m = t.GetModelRecord();
    EXPECT_EQ(m.AtrOnCommand.Length, 0);
    EXPECT_EQ(m.AtrOffCommand.Length, 0);
    EXPECT_EQ(m.PositionCommand.Length, 0);
    EXPECT_EQ(m.SearchCommand.Length, 0);
    EXPECT_EQ(m.SettingsFlag, 0);
    // Choosing the model again brings the table's commands back.
    ASSERT_EQ(t.SelectModel(kZrn, 1), 1);
    EXPECT_GT(t.GetModelRecord().AtrOnCommand.Length, 0);
    EXPECT_EQ(t.GetModelRecord().IdentifyCommand.Text[0], 'P');
}

// The type word for index 13 decides what the instrument can do. Reflectorless modes and ATR are
// judged separately, so the four words cover three of the four combinations.
TEST(ZrnReplies, InstrumentTypeHidesReflectorlessAndAtr)
{
    const struct
    {
        const char* word;
        // Whether each group must survive. The lengths are compared with those before the reply,
        // so the test does not depend on the exact commands in the table.
        bool reflectorless, atr;
    } cases[] = {
        {"13....+0001101R", true, false}, {"13....+00TCA11p", false, true}, {"13....+0001100u", false, true},
        {"13....+000TCRau", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        T2 t;
        ASSERT_EQ(t.SelectModel(kZrn, 1), 1);
        // Has to be a copy, since the reply changes the record it is compared with.
        const T2ModelRecord before = t.GetModelRecord();
        answer(t, "GET/I/WI13\r\n", c.word);
        const T2ModelRecord& m = t.GetModelRecord();
        EXPECT_EQ(m.EdmModes[2].Length, c.reflectorless ? before.EdmModes[2].Length : 0);
        EXPECT_EQ(m.EdmModes[3].Length, c.reflectorless ? before.EdmModes[3].Length : 0);
        EXPECT_EQ(m.AtrOnCommand.Length, c.atr ? before.AtrOnCommand.Length : 0);
        EXPECT_EQ(m.SearchCommand.Length, c.atr ? before.SearchCommand.Length : 0);
        EXPECT_TRUE(t.GetModelText().startsWith(QStringLiteral("Model: ")));
    }
}

// This model puts several words in one line. The p request needs both angles and the u request
// also takes a distance, which may be missing. A refused u falls back to the older read command B,
// and later answers to B are read the same way.
TEST(Zrn8Replies, Table)
{
    const std::vector<Row> rows = {
        zrn8("angles", "p\r\n", "21.103+12345678 22.104+09000000", 1,
             [](T2& t) {
                 // The answer to p fills the reply reading but not the tracked one; the answer to
                 // u, a few rows down, fills both.
                 EXPECT_NEAR(t.GetReplyReading().Hz, 123.45678, 1e-9);
                 EXPECT_NEAR(t.GetReplyReading().V, 90.0, 1e-9);
                 EXPECT_EQ(t.GetTrackedReading().Hz, NOVALUE);
                 EXPECT_EQ(t.GetReplyStatus(), 0);
             }),
        // 100 gon is 90 degrees.
        zrn8("angles in gon", "p\r\n", "21.102+10000000 22.102+05000000", 1,
             [](T2& t) {
                 // The unit character 2 selects gon: 10000000 is 100 gon and 05000000 is 50,
                 // giving 90 and 45 degrees.
                 EXPECT_NEAR(t.GetReplyReading().Hz, 90.0, 1e-9);
                 EXPECT_NEAR(t.GetReplyReading().V, 45.0, 1e-9);
             }),
        zrn8("horizontal angle only", "p\r\n", "21.103+12345678", 0, nothingRead),
        zrn8("angles and distance", "u\r\n", "21.103+12345678 22.104+09000000 31..00+00012345", 1,
             [](T2& t) {
                 EXPECT_NEAR(t.GetReplyReading().Sd, 12.345, 1e-9);
                 EXPECT_NEAR(t.GetTrackedReading().Hz, 123.45678, 1e-9);
             }),
        zrn8("distance missing", "u\r\n", "21.103+12345678 22.104+09000000", 1,
             [](T2& t) {
                 // A missing distance still completes the request with the angles stored, while
                 // one in an unknown unit refuses the whole line.
                 EXPECT_EQ(t.GetReplyReading().Sd, NOVALUE);
                 EXPECT_NEAR(t.GetReplyReading().V, 90.0, 1e-9);
             }),
        zrn8("distance in a unit not known", "u\r\n", "21.103+12345678 22.104+09000000 31..05+00012345", 0,
             nothingRead),
        zrn8("question mark", "p\r\n", "?", 0, statusUntouched),
        zrn8("warning 158", "u\r\n", "@E158", 1, [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 4096); }),
        zrn8("distance read refused", "u\r\n", "@E127", 1,
             [](T2& t) { EXPECT_EQ(slotText(t.GetModelRecord().DistanceReadCommand), "B\r\n"); }),
        zrn8("answer to the older distance read", "B\r\n", "21.103+12345678 22.104+09000000 31..06+00010000", 1,
             [](T2& t) { EXPECT_NEAR(t.GetReplyReading().Sd, 1.0, 1e-9); }),
    };
    runRows(rows);
}

namespace {

Row path(const char* name, const char* pending, const char* line, int expected, std::function<void(T2&)> check,
         std::function<void(T2&)> before = {})
{
    return {name, 0x10000004, 0, QByteArray(pending), QByteArray(line), expected, std::move(check), std::move(before)};
}

} // namespace

// Answers hold bare numbers, so the pending path alone tells what they mean and in which unit. For
// a setting "?" means success, and "@E" or "@W" with a number is a refusal. Numbers are cut
// towards zero where a whole value is wanted: 2.9 becomes 2 and -3.7 becomes -3.
TEST(PathCommandReplies, Table)
{
    const std::vector<Row> rows = {
        path("angles in gon", "meas/angle_gon\r\n", "100.0000,100.0000", 1,
             [](T2& t) {
                 EXPECT_NEAR(t.GetReplyReading().Hz, 90.0, 1e-9);
                 EXPECT_NEAR(t.GetReplyReading().V, 90.0, 1e-9);
                 EXPECT_NEAR(t.GetTrackedReading().V, 90.0, 1e-9);
                 EXPECT_EQ(t.GetReplyStatus(), 0);
             }),
        path("angles in gon with one field", "meas/angle_gon\r\n", "100.0000", 0, nothingRead),
        path("angles in degrees", "meas/angle_degree\r\n", "123.4530,-10.3000", 1,
             [](T2& t) {
                 // Values are degrees, then minutes and seconds after the point, and the sign
                 // applies to the whole: -10.3000 is -10.5. This request updates just the tracked
                 // angles.
                 EXPECT_NEAR(t.GetTrackedReading().Hz, 123.758333333, 1e-6);
                 EXPECT_NEAR(t.GetTrackedReading().V, -10.5, 1e-9);
                 nothingRead(t); // only the tracked angles
             }),
        path("measurement", "meas/all\r\n", "12.3456,100.0000,50.0000", 1,
             [](T2& t) {
                 // The distance comes first and the two angles follow in gon, so 100 and 50 give
                 // 90 and 45 degrees. Exponent notation and a missing field refuse the line.
                 int isNew = 0;
                 const T2::Reading r = t.GetTrackedReading(&isNew);
                 EXPECT_NEAR(r.Sd, 12.3456, 1e-9);
                 EXPECT_NEAR(r.Hz, 90.0, 1e-9);
                 EXPECT_NEAR(r.V, 45.0, 1e-9);
                 EXPECT_EQ(isNew, 1);
                 EXPECT_NEAR(t.GetReplyReading().Sd, 12.3456, 1e-9);
             }),
        path("measurement with two fields", "meas/all\r\n", "12.3456,98.7654", 0, nothingRead),
        path("measurement in exponent notation", "meas/all\r\n", "1.2E1,100,50", 0, nothingRead),
        path("no signal", "meas/all\r\n", "@E155", 1,
             [](T2& t) {
                 // The error number picks the status: 155 gives 64, 151 gives 4096 and, for the
                 // tilt request, 103 gives 2. Each of them completes the request.
                 EXPECT_EQ(t.GetReplyStatus(), 64);
                 nothingRead(t);
             }),
        path("no target", "meas/all\r\n", "@E151", 1, [](T2& t) { EXPECT_EQ(t.GetReplyStatus(), 4096); }),
        path("tilt", "meas/tilt_all\r\n", "0.001,-0.002", 1,
             [](T2& t) {
                 // Both tilts come in radians and both change their sign on the way in: 0.001 is
                 // stored as negative and -0.002 as positive.
                 EXPECT_NEAR(t.GetReplyReading().TiltAcross, -0.001 * 57.29577951308232, 1e-9);
                 EXPECT_NEAR(t.GetReplyReading().TiltAlong, 0.002 * 57.29577951308232, 1e-9);
             }),
        path("tilt out of range", "meas/tilt_all\r\n", "@E103", 1,
             [](T2& t) {
                 EXPECT_EQ(t.GetReplyReading().TiltAcross, NOVALUE);
                 EXPECT_EQ(t.GetReplyStatus(), 2);
             }),
        path("refused", "meas/angle_gon\r\n", "@W127", 0, nothingRead),
        path("setting taken", "set/edm_mode/7\r\n", "?", 1, statusUntouched),
        path("question mark to a value", "get/ppm\r\n", "?", 1,
             [](T2& t) { EXPECT_EQ(t.GetInstrumentSettings().Ppm, 0.0); },
             [](T2& t) { answer(t, "get/ppm\r\n", "12.5 "); ASSERT_EQ(t.GetInstrumentSettings().Ppm, 12.5); }),
        path("display illumination off reads as 5", "get/display_illumination\r\n", "0", 1,
             [](T2& t) { EXPECT_EQ(t.GetInstrumentSettings().DisplayIllumination, 5); }),
        path("compensator", "get/compensator\r\n", "2.9", 1,
             [](T2& t) { EXPECT_EQ(t.GetInstrumentSettings().Compensator, 2); }),
        path("temperature and pressure", "get/temp_pressure\r\n", "21.5,x", 1,
             [](T2& t) {
                 // The two fields are handled separately: an unreadable pressure becomes 0 and the
                 // temperature is still taken over.
                 EXPECT_EQ(t.GetInstrumentSettings().Temperature, 21.5);
                 EXPECT_EQ(t.GetInstrumentSettings().Pressure, 0.0);
             }),
        path("battery", "get/battery_level\r\n", "87", 1,
             [](T2& t) { EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery Power: 87%")); }),
        path("serial number", "get/SN\r\n", "A123", 1,
             [](T2& t) { EXPECT_EQ(t.GetSerialText(), QStringLiteral("Serial Number: A123")); }),
        path("plummet intensity", "get/laser_pl_intensity\r\n", "-3.7", 1,
             [](T2& t) { EXPECT_EQ(t.GetLaserPlummetIntensity(), -3); }),
    };
    runRows(rows);
}

} // namespace ralvexzrn

// Lines no instrument sends, fed to the parser of every model of the table
// with one of its own commands pending: nothing is read from them and no
// command counts as answered.
TEST(EveryFamily, BadLinesAnswerNothingAndStoreNothing)
{
    QByteArray binary;
    // The high bytes come first, so the line starts with a byte outside ASCII and has the control
    // characters, ACK and NAK among them, in the middle. Zero is left out.
    for (int c = 0x80; c < 0x100; ++c)
        binary += char(c);
    for (int c = 1; c < 0x80; ++c)
        binary += char(c);
    // Grows in steps of six characters to 2605, with both commas and blanks between plausible
    // numbers. A parser with a fixed field array or line buffer meets more than it can hold.
    QByteArray longFields = "Q";
    while (longFields.size() < 2600)
        longFields += ",1.5 7";
    // The lengths cover a line of exactly 2000 characters, a much longer one, a bare line end and
    // a single letter.
    const QList<QByteArray> lines = {QByteArray(2000, 'Z'), QByteArray(4096, 'Z'), longFields, binary, "\r\n", "Z"};

    // The models come from the table itself, so a model added later is covered without touching
    // this test.
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    int families = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t code = table[i].ModelCode;
        // Entries without a family have no parser to test and are not counted.
        if (T2FamilyOf(code) == T2Family::None)
            continue;
        ++families;
        for (const QByteArray& line : lines) {
            SCOPED_TRACE(QString::number(code, 16).toStdString() + " line of " + std::to_string(line.size()));
            T2 t;
            ASSERT_EQ(t.SelectModel(code, 1), 1);
            t.SetReplyStatus(-1);
            const T2ModelRecord& m = t.GetModelRecord();
            // A measurement where the model has one: answers to reads of
            // free text take any line.
            const T2CommandSlot* cmd = &m.WakeCommand;
            // A later non-empty command replaces an earlier one, so the second distance read is
            // preferred, then the distance, angle and information reads. The wake command is left
            // when a model has none of them.
            for (const T2CommandSlot* s : {&m.InfoCommand, &m.AngleReadCommand, &m.DistanceReadCommand,
                                           &m.DistanceRead2Command})
                if (s->Length > 0)
                    cmd = s;
            // A length of -1 is used in this record for some commands, so anything not above 0 is
            // passed on as nothing pending.
            t.SetCurrentCommand(cmd->Text, cmd->Length > 0 ? cmd->Length : 0);
            EXPECT_EQ(parse(t, line), 0);
            nothingRead(t);
            EXPECT_EQ(t.GetTrackedReading().Hz, NOVALUE);
            EXPECT_EQ(t.GetLaserReading().Distance, NOVALUE);
            EXPECT_EQ(t.GetLaserReading().Direction, NOVALUE);
        }
    }
    // A table that came back empty would let the loop pass without a single check.
    EXPECT_GT(families, 15);
}

// A whole-number field that an int cannot hold is line noise: the reply is
// refused and nothing of it is kept, in every family that reads one.
TEST(EveryFamily, WholeNumbersAnIntCannotHoldRefuseTheReply)
{
    // One whole-number field in one reply. The numbers below are put in the place of N, and the
    // state afterwards is compared as text.
    struct Family
    {
        const char* name;
        std::uint32_t model;
        QByteArray pending; // N stands for the number in both texts
        QByteArray line;
        // The expected result for a number that fits. One that does not fit has to return 0 in
        // each row.
        int accepted;
        // What the reply would change, as text; "echoes" when it holds the number.
        std::function<QString(T2&)> stored;
        // Set where the stored text shows the number itself. The other rows merely change state by
        // it, so a fitting number is checked by the result alone.
        bool echoes = false;
        std::function<void(T2&)> before = {};
    };
    // Turns a settings member into a function that reads it as text. The member pointer is copied
    // into the inner lambda, because the outer one has returned by the time it is called.
    const auto settings = [](int T2InstrumentSettings::*member) {
        return [member](T2& t) { return QString::number(t.GetInstrumentSettings().*member); };
    };
    const std::vector<Family> families = {
        {"Ralvex transaction number", 0x10001, "%R1Q,N,N:\r\n", "%R1P,0,N:0,1", 1,
         [](T2& t) { return QString::number(t.GetReplyStatus()); }},
        {"Ralvex return code", 0x10001, "%R1Q,5003,5003:\r\n", "%R1P,0,5003:N,1234", 1,
         [](T2& t) { return QString::number(t.GetReplyStatus()) + t.GetSerialText(); }},
        {"Ralvex serial number", 0x10001, "%R1Q,5003,5003:\r\n", "%R1P,0,5003:0,N", 1,
         [](T2& t) { return t.GetSerialText(); }, true},
        {"Ralvex feature bits", 0x10001, "%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,1,N", 1,
         [](T2& t) {
             const T2ModelRecord& m = t.GetModelRecord();
             return QStringLiteral("%1 %2 %3").arg(m.SearchModeMask).arg(m.EdmModes[5].Length)
                 .arg(m.GuideLightOffCommand.Length);
         }},
        {"/D capabilities", 0x100004, "Dq\r\n", "Dq N 1 1", 1,
         [](T2& t) { return QString::number(t.GetModelRecord().ReadModeCommand1.Length); }},
        {"/D settings parameter", 0x100004, "/Dm 1\r\n", "Dm 1,0,0,N", 1,
         settings(&T2InstrumentSettings::TiltCorrection), true},
        {"/D parameter number", 0x100004, "/Dm 1\r\n", "Dm N,0,0,1", 1,
         settings(&T2InstrumentSettings::TiltCorrection)},
        {"/D 3-value parameter", 0x100004, "/Dp 3\r\n", "Dp 3,N", 1, settings(&T2InstrumentSettings::Do3Value),
         true},
        {"/D compensator parameter", 0x100004, "/Dp 4\r\n", "Dp 4,N", 1,
         settings(&T2InstrumentSettings::Compensator), true},
        {"*ST status record", 0x40001, "*ST1\r\n", "*ST N 80 45.0000 90.0000 12.5", 1,
         [](T2& t) { return QString::number(t.GetLockStatus()); }, false,
         [](T2& t) { t.SetLockStatus(1); }},
        {"*ST identity", 0x40001, "A\r\n", "A SX-10 N 1.2 3.4", 1, [](T2& t) { return t.GetSerialText(); }, true},
        {"*ST settings record", 0x40001, "B\r\n", "B 1 2 3 4 5 6 7 8 N 10 11", 1,
         [](T2& t) { return QString::fromLatin1(slotText(t.GetModelRecord().TargetCommand)); }, true,
         [](T2& t) { t.GetTsProfile()->ApplyPrismOffset = 1; }},
        {"/B settings answer", 0x40008, "B\r\n", "B,0,1,0,0,N,0,0,0,2,0,0,0", 1,
         [](T2& t) { return QString::number(t.GetSlashBAngleUnit()); }, true},
        {"path compensator", 0x10000004, "get/compensator\r\n", "N", 1,
         settings(&T2InstrumentSettings::Compensator), true},
    };
    // The values lie on both sides of the int limits 2147483647 and -2147483648. 4294967296 is 2
    // to the power of 32 and would wrap to 0, and the longest ones do not fit in 64 bits either,
    // so widening before the check is not enough.
    const struct
    {
        const char* number;
        bool fits;
    } numbers[] = {
        {"999999999", true},          {"-999999999", true},           {"+999999999", true},
        {"2147483647", true},         {"-2147483648", true},          {"2147483648", false},
        {"-2147483649", false},       {"4294967296", false},          {"+9999999999", false},
        {"99999999999", false},       {"-99999999999", false},        {"99999999999999999999", false},
        {"-99999999999999999999", false},
    };
    for (const Family& f : families)
        for (const auto& n : numbers) {
            SCOPED_TRACE(std::string(f.name) + " with " + n.number);
            // Used for two objects, so that they start out equal and differ just by the reply.
            const auto prepare = [&f](T2& t) {
                ASSERT_EQ(t.SelectModel(f.model, 1), 1);
                t.SetReplyStatus(-1);
                if (f.before)
                    f.before(t);
            };
            // Shows what the state looks like without the reply. Comparing with it spares each row
            // from naming its own starting values.
            T2 untouched;
            prepare(untouched);
            T2 t;
            prepare(t);
            // Replaces each capital N in the text, so no row may contain that letter for another
            // purpose. The copy is needed because replace changes the array in place. The pending
            // text can carry the number too, as in the transaction row.
            const QByteArray pending = QByteArray(f.pending).replace('N', n.number);
            t.SetCurrentCommand(pending.constData(), int(pending.size()));
            const int result = parse(t, QByteArray(f.line).replace('N', n.number));
            if (n.fits) {
                EXPECT_EQ(result, f.accepted);
                if (f.echoes) {
                    // The number is parsed and written again before the search, so that
                    // "+999999999" is looked for without its plus sign.
                    EXPECT_TRUE(f.stored(t).contains(QString::number(QByteArray(n.number).toInt())))
                        << f.stored(t).toStdString();
                }
            } else {
                EXPECT_EQ(result, 0);
                // The result of 0 is not enough: a parser might store the fields in front of the
                // bad number and then give up. The state must match that of the object which got
                // no reply.
                EXPECT_EQ(f.stored(t), f.stored(untouched));
            }
        }
}
