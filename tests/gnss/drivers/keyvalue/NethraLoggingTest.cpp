// Raw recording on a "#sic" receiver against a scripted one: the command
// sequence of each command set for memory, name, start, stop and mark, and
// what the answers leave in the driver.

#include <gtest/gtest.h>

#include "NethraTestSupport.h"

using namespace nethratest;

namespace {

using Lines = QList<QByteArray>;

// Sets 1, 3 and 4 put their start, stop, memory and name commands between these two: the first
// goes out before them, the second after them. Sets 2 and 5 send theirs without either.
const QByteArray kTo20 = "#sic,,set,device.sic_version,sic_2.0";
const QByteArray kTo12 = "#sic,,set,device.sic_version,sic_1.2";

// The profile model that goes with a command set. The default branch serves set 5 and also set 0,
// the state without a command set, so that test runs on set 5's model.
std::uint32_t modelOfSet(int set)
{
    switch (set) {
    case 1: return 0x30004;
    case 2: return 0x30008;
    case 3: return 0x80030008;
    case 4: return 0x80240008;
    default: return 0x30200;
    }
}

// Puts the version switch before the inner lines and the switch back after them, so the result is
// two lines longer: the two stop commands become four.
Lines bracketed(const Lines& inner)
{
    Lines l{kTo20};
    l << inner << kTo12;
    return l;
}

// A driver whose command set is already chosen, on a scripted receiver.
struct Recorder
{
    // Declared before the driver, which takes its address on construction. Members are destroyed
    // in reverse order, so the profile outlives the driver.
    CGPSConfig config;
    FakeNethra fake;
    Nethra d;
    explicit Recorder(int set) : d(&config)
    {
        config.WorkingProfile.Model = modelOfSet(set);
        config.WorkingProfile.Antenna.Model = 100; // user defined: no offsets
        // In metres. Sets that send the height in millimetres must give 1523: the last 0.4 mm is
        // dropped.
        config.WorkingProfile.Antenna.Height = 1.5234;
        // Assigned by hand, so a test picks its command syntax without any detection. 0 stands for
        // no set chosen.
        d.m_CommandSet = set;
        // EXPECT and not ASSERT, because a fatal gtest assertion returns from the function and
        // cannot be used in a constructor. After a failed open the test therefore runs on, and its
        // later checks fail too.
        EXPECT_TRUE(fake.open(d));
    }
    // Everything sent so far, in order. Tests compare this with a full sequence straight after
    // construction, so opening the driver must leave no lines in the list.
    Lines sent() const { return fake.lines(); }
};

} // namespace

TEST(NethraLogging, StartSendsTheSequenceOfEachSetRateAndFormat)
{
    struct Case
    {
        int set;
        // A code, not a frequency or a length: 4 is sent as 0.2, 8 as 0.5, 16 as 1, 32 as 2, 256
        // as 15 and 1024 as 60.
        int rate;
        // Changes the commands in set 5 alone, where 1 gives STH, 2 gives RINEX2.10 and 4 gives
        // RINEX3.02. The value 3 is not read as 1 and 2 combined.
        int format;
        Lines expected;
    };
    // In set 5 automatic recording is switched off before the file is named, and in each set the
    // command that starts recording comes last, after the name and interval are in place. The
    // lists are compared whole, so a changed order fails as well as a missing line.
    const Case cases[] = {
        {1, 16, 1,
         bracketed({"#sic,,set,device.record.file_name,A01", "#sic,,set,device.record.point_name,A01",
                    "#sic,,set,device.record.interval,1", "#sic,,set,device.record.rtk_record,on",
                    "#sic,,set,device.record.start_record"})},
        // A rate outside the table sends an empty interval.
        {3, 2, 0,
         bracketed({"#sic,,set,device.record.file_name,A01", "#sic,,set,device.record.point_name,A01",
                    "#sic,,set,device.record.interval,", "#sic,,set,device.record.rtk_record,on",
                    "#sic,,set,device.record.start_record"})},
        {4, 256, 2,
         bracketed({"#sic,,set,device.record.file_name,A01", "#sic,,set,device.record.point_name,A01",
                    "#sic,,set,device.record.interval,15", "#sic,,set,device.record.rtk_record,on",
                    "#sic,,set,device.record.start_record"})},
        // Set two spells the interval with its decimal and sends the height in mm.
        {2, 16, 1,
         {"#sic,,set,device.record.pointname,A01", "#sic,,set,gnss.static.interval,1.0",
          "#sic,,set,gnss.static.ant_height,1523", "#sic,,set,gnss.static.ant_measurement,1",
          "#sic,,set,device.record.status,on"}},
        {2, 4, 0,
         {"#sic,,set,device.record.pointname,A01", "#sic,,set,gnss.static.interval,0.2",
          "#sic,,set,gnss.static.ant_height,1523", "#sic,,set,gnss.static.ant_measurement,1",
          "#sic,,set,device.record.status,on"}},
        {5, 16, 1,
         {"#sic,,set,device.record.auto_rec,off", "#sic,,set,device.record.file_name,A01",
          "#sic,,set,device.record.point_name,A01", "#sic,,set,device.record.file_type,STH",
          "#sic,,set,device.record.interval,1", "#sic,,set,device.record.rtk_record,on",
          "#sic,,set,device.record.start_record"}},
        {5, 1024, 2,
         {"#sic,,set,device.record.auto_rec,off", "#sic,,set,device.record.file_name,A01",
          "#sic,,set,device.record.point_name,A01", "#sic,,set,device.record.file_type,RINEX2.10",
          "#sic,,set,device.record.interval,60", "#sic,,set,device.record.rtk_record,on",
          "#sic,,set,device.record.start_record"}},
        {5, 8, 4,
         {"#sic,,set,device.record.auto_rec,off", "#sic,,set,device.record.file_name,A01",
          "#sic,,set,device.record.point_name,A01", "#sic,,set,device.record.file_type,RINEX3.02",
          "#sic,,set,device.record.interval,0.5", "#sic,,set,device.record.rtk_record,on",
          "#sic,,set,device.record.start_record"}},
        // A format choice outside the three sends no file type.
        {5, 32, 3,
         {"#sic,,set,device.record.auto_rec,off", "#sic,,set,device.record.file_name,A01",
          "#sic,,set,device.record.point_name,A01", "#sic,,set,device.record.interval,2",
          "#sic,,set,device.record.rtk_record,on", "#sic,,set,device.record.start_record"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " rate " << c.rate << " format " << c.format);
        // A new receiver and driver for each case, so the sent lines start empty and no refusal or
        // value carries over.
        Recorder r(c.set);
        EXPECT_EQ(r.d.StartRawLogging("A01", c.rate, c.format), 1);
        EXPECT_EQ(r.sent(), c.expected);
    }
}

TEST(NethraLogging, StopMemoryAndNameQueriesOfEachSet)
{
    struct Case
    {
        int set;
        Lines stop;
        Lines memory;
        Lines name;
        bool total; // the set reports the total memory too
    };
    // Sets 1, 3 and 4 behave alike. Set 2 has one command for each task, and sets 2 and 5 spell
    // the memory keys without the second underscore.
    const Case cases[] = {
        {1, bracketed({"#sic,,set,device.record.stop_record", "#sic,,set,device.record.rtk_record,off"}),
         bracketed({"#sic,,get,disk.info.free_memory", "#sic,,get,disk.info.total_memory"}),
         bracketed({"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}), true},
        {2, {"#sic,,set,device.record.status,off"}, {"#sic,,get,disk.info.freememory"},
         {"#sic,,get,device.record.filename"}, false},
        {3, bracketed({"#sic,,set,device.record.stop_record", "#sic,,set,device.record.rtk_record,off"}),
         bracketed({"#sic,,get,disk.info.free_memory", "#sic,,get,disk.info.total_memory"}),
         bracketed({"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}), true},
        {4, bracketed({"#sic,,set,device.record.stop_record", "#sic,,set,device.record.rtk_record,off"}),
         bracketed({"#sic,,get,disk.info.free_memory", "#sic,,get,disk.info.total_memory"}),
         bracketed({"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}), true},
        {5,
         {"#sic,,set,device.record.stop_record", "#sic,,set,device.record.auto_rec,off",
          "#sic,,set,device.record.rtk_record,off"},
         {"#sic,,get,disk.info.freememory", "#sic,,get,disk.info.totalmemory"},
         {"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set);
        Recorder r(c.set);
        // Both spellings are loaded, so one setup serves each set. The comparison of the sent
        // lines is what proves that the right key was asked.
        for (const char* key : {"disk.info.free_memory", "disk.info.freememory"})
            r.fake.value(key, "2048");
        for (const char* key : {"disk.info.total_memory", "disk.info.totalmemory"})
            r.fake.value(key, "8388608");
        r.fake.value("device.record.point_name", "PT7");
        r.fake.value("device.record.filename", "PT7");
        // Set 5 reports recording as a number, the bracketed sets as a word. Set 2 never asks for
        // the status, so its value here has no effect.
        r.fake.value("device.record.status", c.set == 2 || c.set == 5 ? "1" : "RECORDING");

        EXPECT_EQ(r.d.StopRawLogging(), 1);
        // Marks where the stop commands end, so that the next comparison sees the memory queries
        // alone. For set 1 that is index 4, for set 2 index 1. It is moved on again before the
        // name query.
        qsizetype from = r.sent().size();
        EXPECT_EQ(r.sent(), c.stop);

        EXPECT_EQ(r.d.GetMemoryInfo(), 1);
        EXPECT_EQ(r.sent().mid(from), c.memory);
        from = r.sent().size();
        // The receiver counts in kilobytes, as the file list and its dialog do.
        std::uint64_t kb = 0;
        EXPECT_EQ(r.d.m_FileList.GetFreeSpace(&kb), 1);
        EXPECT_EQ(kb, 2048u);
        // Cleared because set 2 has no total to give and the call then leaves the variable alone;
        // the 2048 from the free space would otherwise still be there and fail the check for 0.
        kb = 0;
        EXPECT_EQ(r.d.m_FileList.GetTotalSpace(&kb), c.total ? 1 : 0);
        EXPECT_EQ(kb, c.total ? 8388608u : 0u);

        // A non-empty start value shows that the call really writes the name.
        QString name = QStringLiteral("stale");
        EXPECT_EQ(r.d.GetRawLogFileName(&name), 1);
        EXPECT_EQ(r.sent().mid(from), c.name);
        EXPECT_EQ(name, QStringLiteral("PT7"));
    }
}

TEST(NethraLogging, AStatusOtherThanRecordingEmptiesTheName)
{
    struct Case
    {
        int set;
        const char* status;
        const char* name; // out text
    };
    // The query succeeds in each of these cases: an empty name with result 1 means the receiver
    // answered and is not recording. A missing answer gives result 0 instead.
    const Case cases[] = {
        {3, "RECORDING", "PT7"}, {3, "STOPPED", ""}, {3, "0", ""},
        // The newest set reports a number: 0 is not recording.
        {5, "1", "PT7"},         {5, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " status " << c.status);
        Recorder r(c.set);
        r.fake.value("device.record.point_name", "PT7");
        r.fake.value("device.record.status", c.status);
        QString name = QStringLiteral("stale");
        EXPECT_EQ(r.d.GetRawLogFileName(&name), 1);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
    }
}

TEST(NethraLogging, RefusalsAndMissingValuesFailWithoutCuttingTheSequence)
{
    {
        SCOPED_TRACE("a refused start still closes the version bracket");
        Recorder r(3);
        // The first command inside the bracket is refused. The remaining ones still go out, and
        // the single refusal is enough to turn the result to 0.
        r.fake.refuse("#sic,,set,device.record.file_name,A01");
        EXPECT_EQ(r.d.StartRawLogging("A01", 16, 0), 0);
        EXPECT_EQ(r.sent(), bracketed({"#sic,,set,device.record.file_name,A01", "#sic,,set,device.record.point_name,A01",
                                       "#sic,,set,device.record.interval,1", "#sic,,set,device.record.rtk_record,on",
                                       "#sic,,set,device.record.start_record"}));
    }
    {
        SCOPED_TRACE("the closing version command counts");
        Recorder r(1);
        r.fake.refuse(kTo12);
        EXPECT_EQ(r.d.StopRawLogging(), 0);
        // The opening switch, two stop commands and the closing switch: the refused closing line
        // is sent once and not repeated.
        EXPECT_EQ(r.sent().size(), 4);
    }
    {
        SCOPED_TRACE("a memory answer without its value marks the value unknown");
        Recorder r(5);
        r.fake.value("disk.info.freememory", "2048");
        r.fake.value("disk.info.totalmemory", "4096");
        // A complete answer first, so both values are known before one of them goes missing.
        ASSERT_EQ(r.d.GetMemoryInfo(), 1);
        r.fake.value("disk.info.freememory", "");
        EXPECT_EQ(r.d.GetMemoryInfo(), 0);
        // The 7 is a marker: an unknown value must return 0 and leave the caller's variable
        // untouched. The total, answered in the same round, stays readable.
        std::uint64_t kb = 7;
        EXPECT_EQ(r.d.m_FileList.GetFreeSpace(&kb), 0);
        EXPECT_EQ(kb, 7u);
        EXPECT_EQ(r.d.m_FileList.GetTotalSpace(&kb), 1);
        EXPECT_EQ(kb, 4096u);
    }
    // A name or status answer without its value gives no name; the other
    // queries and the closing command still go.
    const struct
    {
        int set;
        // The key left out is the silent one: the point name for set 1, the status for set 5. Set
        // 2 never asks for the status, so there its file name query goes unanswered.
        const char* answered; // the other query's key and value
        const char* value;
        Lines expected;
    } silentValues[] = {
        {1, "device.record.status", "RECORDING",
         bracketed({"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"})},
        {5, "device.record.point_name", "PT7",
         {"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}},
        {2, "device.record.status", "1", {"#sic,,get,device.record.filename"}},
    };
    for (const auto& c : silentValues) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << ", no value beside " << c.answered);
        Recorder r(c.set);
        r.fake.value(c.answered, c.value);
        QString name = QStringLiteral("stale");
        EXPECT_EQ(r.d.GetRawLogFileName(&name), 0);
        // The old text is cleared on failure, so a caller that ignores the result does not go on
        // showing an outdated name.
        EXPECT_EQ(name, QString());
        EXPECT_EQ(r.sent(), c.expected);
    }
}

TEST(NethraLogging, AnOccupationMarkCountsTheEpochsOfTheRecordingRate)
{
    struct Case
    {
        int observations;
        int rate;
        const char* expected;
    };
    // The third field is the observation count times the epochs per second, cut to a whole number.
    // Rate 4 records every 0.2 s, so 5 x 5 = 25; rate 32 records every 2 s, so 7 x 0.5 = 3.5 gives
    // 3. The case of 1000 at rate 256 tells the rounded factor from the exact one: 1000 x 0.067 =
    // 67, while 1000 / 15 would be cut to 66.
    const Case cases[] = {
        {60, 256, "#sic,,set,device.record.mark,P100|1523|4|start"},  // 60 x 0.067 = 4.02
        {60, 1024, "#sic,,set,device.record.mark,P100|1523|1|start"}, // 60 x 0.017 = 1.02
        {5, 4, "#sic,,set,device.record.mark,P100|1523|25|start"},
        {7, 32, "#sic,,set,device.record.mark,P100|1523|3|start"},    // truncated, not rounded
        {9, 2, "#sic,,set,device.record.mark,P100|1523|9|start"},     // outside the table: one a second
        // The factors of the slow rates are the receiver's rounded ones.
        {1000, 256, "#sic,,set,device.record.mark,P100|1523|67|start"},
        {1000, 512, "#sic,,set,device.record.mark,P100|1523|33|start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Recorder r(5);
        // The count is taken from the tolerance entry that this index selects, so both must be
        // set. The rate also comes from the profile here, whereas a recording start gets it as an
        // argument.
        r.config.WorkingProfile.Selected_Tolerance = 1;
        r.config.WorkingProfile.Tolerance[1].Observations = c.observations;
        r.config.WorkingProfile.RawLogging.Rate = c.rate;
        EXPECT_EQ(r.d.MarkOccupation(0, "P100", "desc"), 1);
        EXPECT_EQ(r.sent(), Lines{c.expected});
    }
    // Set 3 sends the mark without the version bracket that its start and stop need. The tolerance
    // and rate are left as a new profile has them, which gives the 5 in the command.
    Recorder r(3);
    EXPECT_EQ(r.d.SupportsOccupationNames(), 1);
    // Only the start of an occupation is marked.
    EXPECT_EQ(r.d.MarkOccupation(1, "P100", ""), 1);
    EXPECT_EQ(r.d.MarkOccupation(2, "P100", ""), 1);
    r.fake.refuse("#sic,,set,device.record.mark,P100|1523|5|start");
    EXPECT_EQ(r.d.MarkOccupation(0, "P100", ""), 0);
    // One line in total: the two calls with 1 and 2 succeeded without sending, and the refused
    // mark was not repeated.
    EXPECT_EQ(r.sent(), Lines{"#sic,,set,device.record.mark,P100|1523|5|start"});
}

TEST(NethraLogging, NamesThatWouldSplitACommandAreRefusedBeforeSending)
{
    // A comma separates the fields of a command, a bar separates the parts of a mark, and a line
    // end would begin a second command. Tab and 0x7f stand for the other control characters. The
    // start refuses the bar too, although its own commands contain none.
    const char* names[] = {"A,01", "A|01", "A01\r\n#sic,,set,device.record.stop_record", "A\t01", "A\x7f"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        Recorder r(5);
        EXPECT_EQ(r.d.StartRawLogging(n, 16, 1), 0);
        EXPECT_EQ(r.d.MarkOccupation(0, n, ""), 0);
        // The call that also keeps the logging state must fail the same way and leave that state
        // at not logging.
        EXPECT_EQ(r.d.StartRawLoggingWithNote(QString::fromLatin1(n), 16, 1), 0);
        EXPECT_EQ(r.d.IsRawLogging(), 0);
        EXPECT_TRUE(r.sent().isEmpty());
    }
}

TEST(NethraLogging, TheBaseKeepsTheLoggingStateByTheReceiversVerdicts)
{
    Recorder r(5);
    QStringList notes;
    // The callback holds a reference to the local list and sits in services that outlive this
    // test, so it has to be removed before the test ends.
    driverServices().writeRawNote = [&notes](const QString& t) {
        notes << t;
        return 1;
    };
    EXPECT_EQ(r.d.StartRawLoggingWithNote(QStringLiteral("A01"), 16, 1), 1);
    QString file;
    r.d.GetRawLogFile(file);
    EXPECT_EQ(file, QStringLiteral("A01"));
    r.fake.refuse("#sic,,set,device.record.stop_record");
    EXPECT_EQ(r.d.StopRawLoggingWithNote(QStringLiteral("A01")), 0);
    // A refused stop leaves the state at logging, since the receiver may still be recording; the
    // accepted stop below clears it.
    EXPECT_EQ(r.d.IsRawLogging(), 1);
    r.fake.accept("#sic,,set,device.record.stop_record");
    EXPECT_EQ(r.d.StopRawLoggingWithNote(QStringLiteral("A01")), 1);
    EXPECT_EQ(r.d.IsRawLogging(), 0);
    // Removed before the ASSERT, which returns at once on failure and would otherwise leave the
    // callback pointing at a destroyed list.
    driverServices().writeRawNote = nullptr;
    // Two notes from three calls: the refused stop wrote none. The size must hold before the list
    // is indexed.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("GNSS Raw Data Logging Started: File=A01")));
    EXPECT_EQ(notes[1], QStringLiteral("GNSS Raw Data Logging Stopped: File=A01"));
}

TEST(NethraLogging, WithoutACommandSetNothingIsSent)
{
    Recorder r(0);
    QString name = QStringLiteral("kept");
    EXPECT_EQ(r.d.GetMemoryInfo(), 0);
    EXPECT_EQ(r.d.GetRawLogFileName(&name), 0);
    // Without a command set the call returns before it touches the name, unlike an unanswered
    // query, which empties it.
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(r.d.StartRawLogging("A01", 16, 1), 0);
    EXPECT_EQ(r.d.StopRawLogging(), 0);
    EXPECT_TRUE(r.sent().isEmpty());
}
