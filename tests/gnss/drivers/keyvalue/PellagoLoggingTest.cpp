// The Pellago driver's raw recording against a scripted receiver: the start
// over the receiver's status answers with the message box it shows, the
// interval texts, the running recording's name, the memory format and the
// occupation marks.

#include <gtest/gtest.h>

#include "PellagoTestSupport.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Texts.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

namespace {

using pellago::Bench;
using pellago::Driver;
using pellago::Lines;

constexpr std::uint32_t kBinaryModel = 0x80010001;
// These texts serve twice: as keys under which the bench scripts or replaces the receiver's
// answers, and as the exact lines the driver is expected to send.
const QByteArray kStatus = "GET,DEVICE.RECORD.STATUS";
const QByteArray kStart = "SET,DEVICE.RECORD.STARTRECORD";
const QByteArray kStop = "SET,DEVICE.RECORD.STOPRECORD";

// Builds an accepted answer that carries a record status: status(502) gives
// "@GNSS,GET,DEVICE.RECORD.STATUS,OK,502".
QByteArray status(int code)
{
    return "@GNSS,GET,DEVICE.RECORD.STATUS,OK," + QByteArray::number(code);
}

// The driver's message box is the program's one, answered by script.
struct Prompts
{
    // Copied before the constructor body swaps the hook, because member initialisers run first.
    // The destructor therefore puts the earlier services back, even when a failed ASSERT leaves
    // the test early.
    G2DriverServices saved = driverServices();
    Prompts() { driverServices().showMessage = &G2::ShowDriverMessage; }
    ~Prompts() { driverServices() = saved; }
};

} // namespace

TEST(PellagoLogging, StartFollowsTheReceiversRecordStatus)
{
    struct Case
    {
        const char* name;
        Lines start;   // answers to the start (empty: accepted)
        Lines answers; // to the status question, the last repeats (empty: none)
        int result;
        int message; // 0: no box
        int questions;
        // Whether the driver must send a stop after the failed start.
        bool stopped;
    };
    // The two refusals differ only in the error field. With 107 the driver shows 35591 and asks no
    // status; with 0 it asks once and still fails, even though the answer is 502.
    const QByteArray refused107 = "@GNSS,SET,DEVICE.RECORD.STARTRECORD,ERROR,107,0";
    const QByteArray refused = "@GNSS,SET,DEVICE.RECORD.STARTRECORD,ERROR,0,0";
    // An accepted start is only provisional: the status decides. 503 means ask again, so 503, 503,
    // 503, 502 succeeds on the fourth question, while an endless 503 gives up after the seventh.
    // In these cases a failure after an accepted start also sends a stop.
    const Case cases[] = {
        {"a file of that name: no failure of its own", {}, {status(208)}, 1, 0, 1, false},
        {"recording", {}, {status(502)}, 1, 0, 1, false},
        {"no data logging", {}, {status(501)}, 0, 35588, 1, true},
        {"starting three times, then recording", {}, {status(503), status(503), status(503), status(502)}, 1, 0, 4,
         false},
        {"still starting after seven questions", {}, {status(503)}, 0, 35578, 7, true},
        {"a status question refused while starting", {}, {status(506), "@GNSS,GET,DEVICE.RECORD.STATUS,ERROR,1"}, 0,
         35578, 2, true},
        {"no kinematic logging", {}, {status(504)}, 0, 35589, 1, true},
        {"error while logging", {}, {status(507)}, 0, 35590, 1, true},
        {"rate needs an upgrade", {}, {status(508)}, 0, 35591, 1, true},
        {"an unknown code", {}, {status(999)}, 0, 35578, 1, true},
        {"no status at all", {}, {}, 0, 35578, 1, true},
        // A refused start began nothing here: no stop for a recording that
        // was started elsewhere.
        {"refused with 107", {refused107}, {status(502)}, 0, 35591, 0, false},
        {"refused while the receiver records elsewhere", {refused}, {status(502)}, 0, 35578, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts prompts;
        Bench b(kBinaryModel);
        if (!c.start.isEmpty())
            b.rx.script(kStart, c.start);
        if (c.answers.isEmpty())
            b.pellago.replies[kStatus] = "";
        else
            b.rx.script(kStatus, c.answers);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        QStringList shown;
        // The answer is queued only where a box is expected, and before the start, since the box
        // opens inside that call. It records title and text, so a case without a box must leave
        // the list empty.
        if (c.message)
            ModalScript::QueueAnswer([&shown](CDialog* dialog, const QString& text) {
                // The cast is unchecked, so it relies on the box being a CPrompt.
                shown << static_cast<CPrompt*>(dialog)->GetTitle() << text;
                return 0;
            });
        EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("RAW1"), 16, 0), c.result);
        const QStringList expected = c.message ? QStringList{G2Text(26804), G2Text(c.message)} : QStringList();
        EXPECT_EQ(shown, expected);
        // The stop is unwaited: a waited command lets it arrive.
        EXPECT_EQ(d.FormatMemory(), 1);
        // Taken after the waited format, so a late stop is included, and before IsRawLogging
        // below, so nothing that call might send can alter the counts.
        const Lines sent = b.lines();
        // Name, interval and cut angle must reach the receiver before the start, in this order.
        // Rate 16 becomes 1S, and the untouched profile gives a cut angle of 10.
        EXPECT_EQ(sent.mid(0, 4), (Lines{"SET,DEVICE.RECORD.POINTNAME,RAW1", "SET,DEVICE.RECORD.INTERVAL,1S",
                                         "SET,DEVICE.RECORD.CUTANGLE,10", kStart}));
        EXPECT_EQ(sent.count(kStatus), c.questions);
        EXPECT_EQ(sent.count(kStop), c.stopped ? 1 : 0);
        // The name is kept only when the start succeeded; after any failure it must be empty
        // again.
        EXPECT_EQ(d.m_RawFileName, c.result ? QStringLiteral("RAW1") : QString());
        EXPECT_EQ(d.IsRawLogging(), c.result);
    }
}

TEST(PellagoLogging, IntervalAndCutAngle)
{
    struct Case
    {
        int rate;
        const char* interval;
    };
    // The rates are codes that do not scale with the interval: 16 is 1S, but 64 is 5S and 512 is
    // 30S, and 2 is 10HZ where 1 is 20HZ. Each text therefore needs its own case.
    const Case cases[] = {{2, "10HZ"}, {1, "20HZ"}, {64, "5S"}, {16, "1S"}, {512, "30S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Bench b(kBinaryModel);
        structProfileG2& p = b.config.WorkingProfile;
        // The cut angle comes from the tolerance set that is selected: index 1 here, whose
        // elevation of 15 must appear as CUTANGLE,15.
        p.Selected_Tolerance = 1;
        p.Tolerance[1].SVElevation = 15;
        // 502 on the first question lets the start succeed at once, so the test turns on the
        // parameters alone.
        b.pellago.values["DEVICE.RECORD.STATUS"] = "502";
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartRawLogging("P1", c.rate, 0), 1);
        EXPECT_EQ(b.lines().mid(0, 3), (Lines{"SET,DEVICE.RECORD.POINTNAME,P1",
                                              QByteArray("SET,DEVICE.RECORD.INTERVAL,") + c.interval,
                                              "SET,DEVICE.RECORD.CUTANGLE,15"}));
    }
}

TEST(PellagoLogging, AFileNameThatWouldSplitTheLineIsRefused)
{
    // The comma separates the fields of a command, so a name holding one would be read as two
    // fields. The bar and the quote are refused in the same way.
    for (const char* name : {"A,B", "A|B", "A\"B"}) {
        SCOPED_TRACE(name);
        Prompts prompts;
        Bench b(kBinaryModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        QString shown;
        ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
            shown = text;
            return 0;
        });
        EXPECT_EQ(d.StartRawLogging(name, 16, 0), 0);
        EXPECT_TRUE(shown.contains(u"cannot be sent")) << shown.toStdString();
        EXPECT_EQ(d.FormatMemory(), 1);
        // The format is waited for, so anything sent earlier would be listed too. Its standing
        // alone shows that the name is checked before the first command, and not even POINTNAME
        // goes out.
        EXPECT_EQ(b.lines(), Lines{"SET,DEVICE.FORMAT"});
    }
}

TEST(PellagoLogging, NameOfTheRunningRecording)
{
    Bench b(kBinaryModel);
    // 505 counts as recording and 0 as not recording. Three questions follow but only two answers
    // are scripted, so the last one, 0, also serves the question after the stop.
    b.rx.script(kStatus, {status(505), status(0)});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Recording under a name this driver did not set.
    QString name;
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, QStringLiteral("*unknown*"));
    EXPECT_EQ(d.IsRawLogging(), 1);
    EXPECT_EQ(d.StopRawLoggingWithNote(name), 1);
    // The call returns 1 here too, with the old text replaced by an empty one. The return value
    // alone does not tell whether a recording runs; the name does.
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(d.IsRawLogging(), 0);
    // The base's first look asks once more; the name stays until the stop.
    EXPECT_EQ(b.lines(), (Lines{kStatus, kStatus, kStop, kStatus}));

    // A refused stop leaves the state as it was.
    b.pellago.replies[kStop] = "@GNSS," + kStop + ",ERROR,0";
    EXPECT_EQ(d.StopRawLogging(), 0);
}

TEST(PellagoLogging, MemoryFormatAndOccupationMarks)
{
    struct Case
    {
        const char* name;
        // Takes the driver as an argument because the table is built before any driver exists;
        // each case gets a fresh one.
        std::function<int(Driver&)> run;
        // Answers that replace the receiver's own, by command. An empty answer means silence,
        // which a format still counts as success: only an ERROR makes it return 0.
        QMap<QByteArray, QByteArray> replies;
        int result;
        Lines commands;
    };
    const QByteArray stopMark = "SET,DEVICE.RECORD.MARKER_STOP";
    // Kind 0 starts, 1 stops, 2 cancels; any other kind sends nothing and still returns 1. Only
    // the stop mark carries information, as a second command after the mark. That command follows
    // even a refused mark, though the result stays 0. With "PT,1" the mark goes out, the
    // information is held back, and the result is 0.
    const Case cases[] = {
        {"format", [](Driver& d) { return d.FormatMemory(); }, {}, 1, {"SET,DEVICE.FORMAT"}},
        {"format refused", [](Driver& d) { return d.FormatMemory(); },
         {{"SET,DEVICE.FORMAT", "@GNSS,SET,DEVICE.FORMAT,ERROR,0"}}, 0, {"SET,DEVICE.FORMAT"}},
        {"format unanswered", [](Driver& d) { return d.FormatMemory(); }, {{"SET,DEVICE.FORMAT", ""}}, 1,
         {"SET,DEVICE.FORMAT"}},
        {"start mark", [](Driver& d) { return d.MarkOccupation(0, "PT1", nullptr); }, {}, 1,
         {"SET,DEVICE.RECORD.MARKER_START"}},
        {"stop mark without text", [](Driver& d) { return d.MarkOccupation(1, nullptr, nullptr); }, {}, 1,
         {stopMark}},
        {"stop mark with empty text", [](Driver& d) { return d.MarkOccupationText(1, {}, {}); }, {}, 1, {stopMark}},
        {"stop mark with its information", [](Driver& d) { return d.MarkOccupationText(1, "PT1", "kerb"); }, {}, 1,
         {stopMark, "SET,DEVICE.RECORD.MARKER_INFO,PT1"}},
        {"stop mark refused", [](Driver& d) { return d.MarkOccupation(1, "PT1", nullptr); },
         {{stopMark, "@GNSS," + stopMark + ",ERROR,0"}}, 0, {stopMark, "SET,DEVICE.RECORD.MARKER_INFO,PT1"}},
        {"information that would split the line", [](Driver& d) { return d.MarkOccupation(1, "PT,1", nullptr); }, {},
         0, {stopMark}},
        {"cancel mark", [](Driver& d) { return d.MarkOccupation(2, nullptr, nullptr); }, {}, 1,
         {"SET,DEVICE.RECORD.MARKER_CANCEL"}},
        {"another kind", [](Driver& d) { return d.MarkOccupation(5, "PT1", nullptr); }, {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kBinaryModel);
        b.pellago.replies = c.replies;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(c.run(d), c.result);
        // Compares the whole list, so an extra, missing or reordered command fails. For the
        // unknown kind it must be empty.
        EXPECT_EQ(b.lines(), c.commands);
    }
}
