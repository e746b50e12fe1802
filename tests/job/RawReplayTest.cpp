// The replay pass: modes and their switches, passes, consumers, the next
// point ID, and the services the interpreter and the editor use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

#include "ReplayTestSupport.h"
#include "job/RawOutputFile.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"

namespace {

// Four records of three kinds: a job header, two stored points and a note. The tests compare
// against the whole list, so the count and order matter: one full pass hands over these four, and
// two passes hand over eight.
const QStringList kRecords = {
    QStringLiteral("JB,NMjob,DT12-18-2026,TM10:11:12"),
    QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--A"),
    QStringLiteral("--a note"),
    QStringLiteral("SP,PN2,N 110.0000,E 210.0000,EL11.0000,--B"),
};

// Records what it is handed; optional actions per record.
class FakeInterpreter : public CRawRecordInterpreter
{
public:
    // Records the line and pass number before running the optional action, so an action that
    // changes the replay state cannot alter what was noted for its own record. The return value is
    // 1 for each record, so no test here exercises a refusing interpreter.
    int ReplayRecord(CTDSRaw& raw, const QString& line, DuzStat* stat) override
    {
        // Takes the snapshot only while the list is empty, so it must come before the append
        // below. A test that clears seen re-arms it for the next pass; without that clearing,
        // first would still describe an earlier one.
        if (seen.isEmpty())
            first = raw.ReplayState();
        seen << line;
        passes << raw.ReplayState().secondPassRunning;
        lastStat = stat;
        if (onRecord)
            onRecord(raw, line);
        return 1;
    }
    QStringList seen;
    QList<int> passes;
    // A copy, not a reference: the pass puts its switches back to 0 when it ends, so the live
    // state can no longer show what was on while records were being handed over.
    RawReplayState first;
    DuzStat* lastStat = nullptr;
    // Empty by default, which means no action. Tests replace it between passes and assign nullptr
    // to switch it off again.
    std::function<void(CTDSRaw&, const QString&)> onRecord;
};

// Collects the lines in arrival order, so a test can compare them with the records of the file in
// one step.
class GnssTarget : public CRawReportTarget
{
public:
    void AddRawLine(const QString& line) override { lines << line; }
    QStringList lines;
};

// Gives each test a raw file holding the four records, already opened once with the interpreter
// attached. The job is declared first, so it is constructed before the raw file object and
// destroyed after it.
class RawReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = job.rawFile(kRecords);
        raw.SetRecordInterpreter(&interp);
        // Opening for a job already replays the file, here in mode 1. A fatal failure in SetUp
        // makes gtest skip the test body, so no test runs on a file that did not open.
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        // Drops the four records seen while opening. Otherwise the first pass of a test would be
        // compared with eight records, and first would keep the snapshot taken during the open.
        interp.seen.clear();
        interp.passes.clear();
    }

    ReplayJob job;
    QString path;
    CTDSRaw raw;
    FakeInterpreter interp;
};

} // namespace

// Every mode sets its own switches for the interpreter, or hands the records
// to its own consumer; nothing stays switched on after the pass.
TEST_F(RawReplay, ModesSetTheirSwitchesAndConsumers)
{
    // One row per mode: the four switches expected during the pass, then whether the interpreter
    // gets the records at all. In rows with false, the switch columns are not checked.
    struct Case
    {
        int mode;
        int recalculate, overwrite, transformation, lookup;
        bool toInterpreter;
    };
    // Mode 3 is mode 2 with overwrite added, and modes 8 and 10 both turn on the two lookup
    // switches. The last row, 42, expects the outcome of mode 1: no switch on, and the records go
    // to the interpreter.
    const Case cases[] = {
        {1, 0, 0, 0, 0, true},  {2, 1, 0, 0, 0, true},  {3, 1, 1, 0, 0, true},  {4, 0, 0, 1, 0, true},
        {5, 0, 0, 0, 0, false}, {8, 0, 0, 0, 1, true},  {9, 0, 0, 0, 0, false}, {10, 0, 0, 0, 1, true},
        {42, 0, 0, 0, 0, true},
    };
    QStringList editor;
    rawReplayServices().addEditorLine = [&editor](const QString& l) { editor << l; };
    int dictionaries = 0;
    // Counts the calls over the whole loop, and checks the caller's name inside the callback
    // because the pass gives the test no other view of it.
    rawReplayServices().openGnssDictionaries = [&dictionaries](const QString& caller) {
        EXPECT_EQ(caller, QStringLiteral("Raw File"));
        ++dictionaries;
        return 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        interp.seen.clear();
        // Cleared for every mode, so after the loop the list holds only what the last mode added.
        // The editor check further down relies on that being nothing.
        editor.clear();
        ASSERT_EQ(raw.ProcessRawFile(c.mode), 1);
        // Leaves before the switch checks, because without a record no new snapshot was taken and
        // first would still hold the switches of the previous mode.
        if (!c.toInterpreter) {
            EXPECT_TRUE(interp.seen.isEmpty());
            continue;
        }
        EXPECT_EQ(interp.seen, kRecords);
        EXPECT_EQ(interp.lastStat, &job.stat);
        EXPECT_EQ(interp.first.recalculate, c.recalculate);
        EXPECT_EQ(interp.first.overwrite, c.overwrite);
        EXPECT_EQ(interp.first.transformationPass, c.transformation);
        EXPECT_EQ(interp.first.lookupFirst, c.lookup);
        EXPECT_EQ(interp.first.lookupSecond, c.lookup);
        // Adding the switches checks them in one go: with values of 0 or 1, the sum is 0 only if
        // none of them is on.
        EXPECT_EQ(interp.first.editorLoad + interp.first.stakeReport + interp.first.pxlExport
                      + interp.first.gnssReport,
                  0);
        // Refers to the live state after the pass, whereas first above is the copy taken at the
        // first record. Together they show the switches going on and off again.
        const RawReplayState& after = raw.ReplayState();
        EXPECT_EQ(after.recalculate + after.overwrite + after.transformationPass + after.lookupFirst
                      + after.lookupSecond + after.secondPassRunning,
                  0);
    }
    // Nine modes have run by now, so a count of 1 means exactly one opening of the dictionaries
    // across all of them.
    EXPECT_EQ(dictionaries, 1);
    // The editor load hands every record over in order, the interpreter none.
    interp.seen.clear();
    ASSERT_EQ(raw.ProcessRawFile(RawReplayEditorLoad), 1);
    EXPECT_EQ(editor, kRecords);
    EXPECT_TRUE(interp.seen.isEmpty());
    // The file stays closed as it was found.
    EXPECT_EQ(raw.IsOpen(), 0);
}

// The interpreter stays attached throughout, so its empty list shows that the report pass goes
// round it, with or without a target.
TEST_F(RawReplay, GnssReportGoesToItsTargetOnly)
{
    GnssTarget target;
    ASSERT_EQ(raw.ProcessRawFile(RawReplayGnssReport), 1); // no target: read, nothing done
    EXPECT_TRUE(interp.seen.isEmpty());
    raw.SetGnssReportTarget(&target);
    ASSERT_EQ(raw.ProcessRawFile(RawReplayGnssReport), 1);
    EXPECT_EQ(target.lines, kRecords);
    EXPECT_TRUE(interp.seen.isEmpty());
}

// A second pass runs only when recalculating and the interpreter asks.
TEST_F(RawReplay, SecondPassOnlyWhenRecalculatingAndAsked)
{
    // Asks again on every record, during the second pass as well. The expected list of four zeros
    // and four ones therefore also shows that a request made in the second pass does not start a
    // third.
    interp.onRecord = [](CTDSRaw& r, const QString&) { r.ReplayState().secondPassWanted = 1; };
    ASSERT_EQ(raw.ProcessRawFile(RawReplayRecalculate), 1);
    EXPECT_EQ(interp.seen, kRecords + kRecords);
    EXPECT_EQ(interp.passes, (QList<int>{0, 0, 0, 0, 1, 1, 1, 1}));

    interp.seen.clear();
    interp.passes.clear();
    // The callback still asks for a second pass here; only the mode differs, so the single run of
    // four records is down to the plain mode.
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    EXPECT_EQ(interp.seen, kRecords);

    interp.seen.clear();
    interp.onRecord = nullptr;
    // Overwrite mode recalculates too, but with the callback removed nobody asks, so one pass is
    // enough.
    ASSERT_EQ(raw.ProcessRawFile(RawReplayOverwrite), 1);
    EXPECT_EQ(interp.seen, kRecords);
}

TEST_F(RawReplay, LookupModesEmptyTheCollectedNames)
{
    // Position 5 is the first character after "SP,PN", so "SP,PN1,..." gives "1". One character is
    // enough because the IDs in the records have a single digit.
    interp.onRecord = [](CTDSRaw& r, const QString& line) {
        if (line.startsWith(QLatin1String("SP")))
            r.AppendCollectedName(line.mid(5, 1));
    };
    for (int mode : {RawReplayAverageLookup, RawReplayPointMatching}) {
        // Seeds the list with a name no record holds. If the pass did not empty the list first,
        // the result would begin with "old", or in the second round with "1,2,old".
        raw.AppendCollectedName(QStringLiteral("old"));
        ASSERT_EQ(raw.ProcessRawFile(mode), 1);
        EXPECT_EQ(raw.GetCollectedNames(), QStringLiteral("1,2")) << mode;
    }
    // Other modes leave the list as it is.
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    // The plain pass appends its "1,2" to the "1,2" left by the last lookup pass. Names are not
    // checked for duplicates, so both pairs stay.
    EXPECT_EQ(raw.GetCollectedNames(), QStringLiteral("1,2,1,2"));

    raw.SetPointQuery(QStringLiteral("7"));
    // Fills in the query result by hand, as a replay would, so that reading it back can be tested
    // without records that contain one.
    raw.ReplayState().query.found = 1;
    raw.ReplayState().query.solution = QStringLiteral("FIXED");
    QString solution;
    int sats = 0;
    double pdop = 0.0;
    EXPECT_EQ(raw.GetPointQueryResult(solution, sats, pdop), 1);
    EXPECT_EQ(solution, QStringLiteral("FIXED"));
    // Setting another query discards the previous result. The variable solution still holds
    // "FIXED" from the call before, so finding it empty shows that a failed read clears the
    // caller's text too.
    raw.SetPointQuery(QStringLiteral("8"));
    EXPECT_EQ(raw.GetPointQueryResult(solution, sats, pdop), 0);
    EXPECT_TRUE(solution.isEmpty());
}

TEST_F(RawReplay, NextPointIdFromTheReplayKeepsToTheRange)
{
    struct Case
    {
        const char *kept, *lower, *expected;
    };
    // The limit works by number: 25 is raised to 100, although as text "25" sorts after "100". An
    // empty lower limit leaves the kept ID alone, and 250 already lies above 100.
    const Case cases[] = {
        {"25", "", "25"},
        {"25", "100", "100"},
        {"250", "100", "250"},
        {"", "", "keep"}, // no name: the controller keeps its ID
    };
    for (const Case& c : cases) {
        // Set again for each row, so that the row without a name can tell an untouched ID from one
        // written by the row before.
        job.nextPointId = QStringLiteral("keep");
        job.rangeMin = QString::fromLatin1(c.lower);
        // The text has to be set during the pass, where a replayed record would set it. Each of
        // the four records writes the same value, and the ID is worked out from what stands at the
        // end.
        interp.onRecord = [&c](CTDSRaw& r, const QString&) { r.ReplayState().nextPointText = QString::fromLatin1(c.kept); };
        ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
        EXPECT_EQ(job.nextPointId, QString::fromLatin1(c.expected)) << c.kept << " " << c.lower;
    }
}

TEST_F(RawReplay, EmptyAndMissingRawFiles)
{
    // An empty file: one pass without records; the kept text still sets the
    // next point ID, and no second pass runs.
    const QString empty = job.dir.file("empty.raw");
    job.dir.write(QStringLiteral("empty.raw"), QByteArray());
    CTDSRaw e;
    e.SetRecordInterpreter(&interp);
    // Would ask for a second pass at the first record, but an empty file has none, so the request
    // is not made even though the mode recalculates.
    interp.onRecord = [](CTDSRaw& r, const QString&) { r.ReplayState().secondPassWanted = 1; };
    ASSERT_EQ(e.OpenForJob(empty, RawReplayRecalculate), 1);
    EXPECT_TRUE(interp.seen.isEmpty());
    // Set directly because no record can do it. The next point ID becoming 40 shows that the start
    // of a pass does not clear this text.
    e.ReplayState().nextPointText = QStringLiteral("40");
    ASSERT_EQ(e.ProcessRawFile(RawReplayRecalculate), 1);
    EXPECT_EQ(job.nextPointId, QStringLiteral("40"));
    EXPECT_TRUE(interp.seen.isEmpty());

    // A file that cannot be opened: 0, and the project goes on without one.
    CTDSRaw missing;
    // The folder does not exist, so the file can be neither opened nor created. The path stays
    // empty, and each later pass returns 0 instead of replaying.
    EXPECT_EQ(missing.OpenForJob(job.dir.file("no/such/folder/job.raw"), 1), 0);
    EXPECT_TRUE(missing.GetPath().isEmpty());
    EXPECT_EQ(missing.ProcessRawFile(RawReplayPlain), 0);
    // The export fails on the raw file and must not leave an empty output file behind, which the
    // next check confirms.
    EXPECT_EQ(missing.ProcessRawFile(RawReplayPxlExport, job.dir.file("out.pxl")), 0);
    EXPECT_FALSE(QFileInfo::exists(job.dir.file("out.pxl")));
}

TEST_F(RawReplay, ProjectOpenReplaysInItsMode)
{
    CTDSRaw other;
    other.SetRecordInterpreter(&interp);
    // Opens the same object three times in a row without closing it in between, as each open
    // leaves the file closed after its replay. Modes 2 and 3 both recalculate; only 3 overwrites.
    for (int mode : {1, 2, 3}) {
        interp.seen.clear();
        ASSERT_EQ(other.OpenForJob(path, mode), 1);
        EXPECT_EQ(interp.seen, kRecords);
        EXPECT_EQ(interp.first.recalculate, mode >= 2 ? 1 : 0);
        EXPECT_EQ(interp.first.overwrite, mode == 3 ? 1 : 0);
        EXPECT_EQ(other.IsOpen(), 0);
        EXPECT_EQ(other.GetPath(), path);
    }
}

// An output file that cannot be made: 0, nothing written, the raw file read,
// and the user told which file it was.
TEST_F(RawReplay, OutputFileThatCannotBeCreated)
{
    // The folder "missing" is not created, so making the report file in it fails while the raw
    // file itself stays readable.
    const QString out = job.dir.file("missing/report.csv");
    for (int mode : {RawReplayStakeReport, RawReplayPxlExport}) {
        interp.seen.clear();
        QString told;
        // The answer has to be queued before the pass, because the message comes up inside the
        // call. The callback keeps the text for comparison and returns 0 as the answer.
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told = text;
            return 0;
        });
        EXPECT_EQ(raw.ProcessRawFile(mode, out, 1), 0) << mode;
        EXPECT_EQ(told, CLoadStr(91391).arg(out)) << mode;
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(raw.GetOutputFile(), nullptr);
        // The stake report still replays (the interpreter keeps the job
        // state); the export has nothing to hand its records to.
        EXPECT_EQ(interp.seen, mode == RawReplayStakeReport ? kRecords : QStringList()) << mode;
    }
}

// A write that fails part-way is a failed pass, not a written file.
TEST_F(RawReplay, OutputWriteErrorFailsThePass)
{
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("SP,PN%1,N 1.0000,E 2.0000,EL3.0000,--X").arg(i);
    CTDSRaw big;
    // The raw file must be written before the size limit below takes effect. Its 2000 records have
    // at least 37 characters each, so it holds more than 74000 bytes and would hit the limit
    // itself.
    ASSERT_EQ(big.OpenForJob(job.rawFile(many, QStringLiteral("big.raw")), 1), 1);
    ModalScript::QueueAnswer(0);
    // In force until the end of the test. The output file can still be created and take its first
    // bytes, so the failure comes in the middle of writing, not at opening.
    qvtest::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(big.ProcessRawFile(RawReplayPxlExport, job.dir.file("big.pxl")), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0); // the user was told
}

TEST_F(RawReplay, NoticeAfterThePassWhenTheInterpreterAsks)
{
    // All four records raise the flag, but only one answer is queued: the flag is read once after
    // the pass and then put back to 0.
    interp.onRecord = [](CTDSRaw& r, const QString&) { r.ReplayState().showNotice = 1; };
    QString shown;
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown = text;
        return 0;
    });
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    EXPECT_EQ(shown, CLoadStr(25727));
    EXPECT_EQ(raw.ReplayState().showNotice, 0);
}

// The pass shows its progress window with the pass's texts while it reads.
TEST_F(RawReplay, ProgressWindowShowsThePass)
{
    QString title, text;
    bool barSeen = false;
    // Runs inside the pass, the only time the window is up. Once a title has been caught, later
    // records return at once.
    interp.onRecord = [&](CTDSRaw&, const QString&) {
        if (!title.isEmpty())
            return;
        // The window is recognised by being visible and containing a progress bar, as the test has
        // no pointer to it. If several labels have text, the last one found is kept.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->findChild<QProgressBar*>())
                continue;
            title = w->windowTitle();
            barSeen = true;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    text = l->text();
            // Pictures are saved only if the environment variable names a folder; the checks do
            // not depend on it. Pending events are processed first so that the window is painted
            // before it is grabbed.
            if (const QByteArray shot = qgetenv("QV_SCREENSHOT_DIR"); !shot.isEmpty()) {
                QApplication::processEvents();
                w->grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("/replay-progress.png"));
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(QString::fromLocal8Bit(shot) + QStringLiteral("/replay-screen.png"));
            }
        }
    };
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    EXPECT_TRUE(barSeen);
    EXPECT_EQ(title, CLoadStr(25721));
    EXPECT_EQ(text, CLoadStr(25724));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->findChild<QProgressBar*>()) << "the window is gone after the pass";
}

// Recomputed points: mode 2 keeps existing points, mode 3 replaces them,
// and a point recomputed from an observation is not replaced by a later
// plain record of the same pass.
TEST_F(RawReplay, StoringRecomputedPoints)
{
    // Coordinates are given easting first, then northing. Points 1 and 2 exist before the replay
    // with northings 1 and 2, while point 3 is left for the replay to create.
    ASSERT_EQ(job.store(QStringLiteral("1"), 1.0, 1.0, 1.0, QStringLiteral("OLD")), 1);
    ASSERT_EQ(job.store(QStringLiteral("2"), 2.0, 2.0, 2.0, QStringLiteral("OLD")), 1);
    // "SP" lines store plainly, "SS" lines as observed (type 3).
    interp.onRecord = [](CTDSRaw& r, const QString& line) {
        QString code, id;
        double n = 0, e = 0;
        CTDSRaw::GetRecordField(line, 0, QString(), code, 0);
        CTDSRaw::GetRecordField(line, 1, QStringLiteral("PN"), id, 1);
        CTDSRaw::GetRecordDouble(line, 2, QStringLiteral("N "), n, 1);
        CTDSRaw::GetRecordDouble(line, 3, QStringLiteral("E "), e, 1);
        // The ID is padded with blanks on purpose, yet the point is looked up below as plain "3",
        // so storing must trim it. The note is set to show that it is not carried into the stored
        // point.
        Pnt p(QStringLiteral("  ") + id + QStringLiteral(" "), e, n, 5.0, code);
        p.SetNote(QStringLiteral("dropped"));
        p.SetRef(77);
        r.StoreReplayedPoint(p, code == QLatin1String("SS") ? 1 : 0, 0, 4);
    };
    // Point 1 comes twice, first observed and then plain; the order matters, because the plain
    // record must find the observed value already stored in the same pass.
    const QString file = job.rawFile({QStringLiteral("SS,PN1,N 10.0000,E 11.0000"),
                                      QStringLiteral("SP,PN1,N 20.0000,E 21.0000"),
                                      QStringLiteral("SP,PN2,N 30.0000,E 31.0000"),
                                      QStringLiteral("SP,PN3,N 40.0000,E 41.0000")},
                                     QStringLiteral("re.raw"));
    CTDSRaw r;
    r.SetRecordInterpreter(&interp);
    // Looks the point up afresh on each call, so no pointer is held across a replay that may
    // replace points. A missing point gives NOVALUE, which fails the comparison without a null
    // access.
    auto north = [this](const char* id) {
        CgPoint* p = job.points->FindPoint(QString::fromLatin1(id));
        return p ? p->getNorthing() : NOVALUE;
    };

    ASSERT_EQ(r.OpenForJob(file, RawReplayRecalculate), 1);
    EXPECT_EQ(north("1"), 1.0);
    EXPECT_EQ(north("2"), 2.0);
    EXPECT_EQ(north("3"), 40.0); // new names are stored
    auto* p3 = dynamic_cast<JobPoint*>(job.points->FindPoint(QStringLiteral("3")));
    ASSERT_NE(p3, nullptr);
    EXPECT_TRUE(p3->GetNote().isEmpty());

    // Traced through the file: the observed record sets northing 1 to 10, the plain record with 20
    // is then refused, and point 2 goes from 2 to 30 because it has no observation.
    ASSERT_EQ(r.OpenForJob(file, RawReplayOverwrite), 1);
    EXPECT_EQ(north("1"), 10.0); // the observed value, not the later plain one
    EXPECT_EQ(north("2"), 30.0);
    EXPECT_EQ(int(job.points->FindPoint(QStringLiteral("1"))->getPntSurv()), 3);

    // Outside a recalculating pass nothing is stored.
    Pnt p(QStringLiteral("9"), 1, 1, 1);
    // The switches are off again after the pass, so the call returns 0 and the new name 9 is not
    // added.
    EXPECT_EQ(r.StoreReplayedPoint(p, 0, 0, 4), 0);
    EXPECT_EQ(job.points->FindPoint(QStringLiteral("9")), nullptr);
}

TEST(RawReplayServices, IsoDateTimeNeverReadsPastItsInput)
{
    struct Case
    {
        const char *date, *time, *expected;
    };
    // The expected texts follow from the last four characters, the first two, then two from
    // position 3. For "1-2" these are "1-2", "1-" and nothing, giving "1-2-1--" before the T.
    // Short input yields short parts, not an error.
    const Case cases[] = {
        {"12-18-2026", "10:11:12", "2026-12-18T10:11:12"},
        {"01-02-1999", "", "1999-01-02T"},
        {"1-2", "t", "1-2-1--Tt"},
        {"", "", "--T"},
        {"7", "x", "7-7-Tx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTDSRaw::ToIsoDateTime(QString::fromLatin1(c.date), QString::fromLatin1(c.time)),
                  QString::fromLatin1(c.expected))
            << c.date;
}

TEST_F(RawReplay, RecordPointsForTheEditor)
{
    // Only points 1, 2 and 7 exist. The rows use 8 and 9 as names that cannot be found.
    ASSERT_EQ(job.store(QStringLiteral("1"), 1000.0, 5000.0, 100.0), 1);
    ASSERT_EQ(job.store(QStringLiteral("2"), 1100.0, 5100.0, 101.0), 1);
    ASSERT_EQ(job.store(QStringLiteral("7"), 1020.0, 5010.0, 101.0), 1);
    const QString bk = QStringLiteral("BK,OP1,BP2,BS45.3000,BC0.0000");
    const QString bk0 = QStringLiteral("BK,OP1,BP0,BS45.3000,BC0.0000");
    struct Case
    {
        QString line, backsightLine;
        int result;
        const char *station, *backsight, *stored, *foresight;
    };
    // Points found before a failure stay filled in: a backsight to the missing point 8 returns 0
    // but still gives station 1. Backsight point 0 means there is none and is no error. A TR
    // record returns its target as the stored point, SS and SK as the foresight. For SP the two
    // letters before the ID are not checked, so XX7 finds point 7.
    const Case cases[] = {
        {"OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--", "", 1, "1", "", "", ""},
        {"OC,OQ1,N 5000.0000", "", 0, "", "", "", ""},
        {"OC,OP9", "", 0, "", "", "", ""},
        {bk, "", 1, "1", "2", "", ""},
        {bk0, "", 1, "1", "", "", ""},
        {"BK,OP1,BP8,BS1,BC0", "", 0, "1", "", "", ""},
        {"BK,OP1", "", 0, "", "", "", ""},
        {"SS,OP1,FP7,AR1,ZE90,SD5,--", "", 1, "1", "", "", "7"},
        {"SK,OP1,FP7,AR1,ZE90,SD5,--", bk, 1, "1", "2", "", "7"},
        {"SS,OP1,FP7,AR1,ZE90,SD5,--", bk0, 1, "1", "", "", "7"},
        {"SS,OP1,FP7,AR1,ZE90,SD5,--", "BK,OP1,BP8,BS45", 0, "1", "", "", "7"},
        {"SS,OP1,FP7,AR1,ZE90,SD5,--", "BK,OP1,BP2", 0, "1", "2", "", "7"},
        {"TR,OP1,FP7,AR1,ZE90,SD5,--", "", 1, "1", "", "7", ""},
        {"SS,OP1,FP8,AR1", "", 0, "1", "", "", ""},
        {"SP,XX7,N 1,E 2", "", 1, "", "", "7", ""},
        {"GS,PN8,N 1,E 2", "", 0, "", "", "", ""},
        {"AP", "", 0, "", "", "", ""},
        {"DP,PN7", "", 0, "", "", "", ""},
        {"", "", 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Pnt bs, st, stored, fs;
        // A leftover name shows that the call clears its results: rows expecting no backsight
        // would otherwise get "stale" back.
        bs.SetIdTxt(QStringLiteral("stale"));
        double az = NOVALUE;
        EXPECT_EQ(raw.ResolveRecordPoints(c.line, c.backsightLine, bs, az, st, stored, fs), c.result);
        EXPECT_EQ(st.GetIdTxt(), QString::fromLatin1(c.station));
        EXPECT_EQ(bs.GetIdTxt(), QString::fromLatin1(c.backsight));
        EXPECT_EQ(stored.GetIdTxt(), QString::fromLatin1(c.stored));
        EXPECT_EQ(fs.GetIdTxt(), QString::fromLatin1(c.foresight));
        // The azimuth is checked only where a separate backsight line was given and resolved.
        // 45.3000 reads as 45 degrees 30 minutes, so 45 + 30/60 = 45.5, and the row with backsight
        // point 0 gets it as well.
        if (c.result && !c.backsightLine.isEmpty())
            EXPECT_NEAR(az, 45.5, 1e-9); // 45°30' in the job's degrees-minutes-seconds
    }
    // A found point refers to the stored one.
    Pnt bs, st, stored, fs;
    double az = 0;
    ASSERT_EQ(raw.ResolveRecordPoints(QStringLiteral("OC,OP1"), QString(), bs, az, st, stored, fs), 1);
    EXPECT_NE(st.GetRef(), 0);
    EXPECT_EQ(st.GetY(), 5000.0);
}

// The memory check runs at each 5 % step of the file, with its limit and
// the warning on; never per record.
TEST_F(RawReplay, LowMemoryCheckAtEachStep)
{
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << QStringLiteral("SP,PN%1,N 1.0000,E 2.0000,EL3.0000,--X").arg(i);
    CTDSRaw r;
    ASSERT_EQ(r.OpenForJob(job.rawFile(many, QStringLiteral("mem.raw")), 1), 1);
    int checks = 0;
    // Installed after opening, since the replay done by the open would add its own checks to the
    // count.
    rawReplayServices().checkLowMemory = [&checks](double limit, int warn) {
        EXPECT_EQ(limit, 1024.0);
        EXPECT_EQ(warn, 1);
        ++checks;
        return 1;
    };
    ASSERT_EQ(r.ProcessRawFile(RawReplayPlain), 1);
    // Steps of 5 % make 20 for the whole file, about one per 20 records here. The range leaves
    // room for the first and last step, while a check per record would give 400.
    EXPECT_GE(checks, 18);
    EXPECT_LE(checks, 20);
}

// Survey data: a fresh survey object, one pass with only its own switch on.
TEST_F(RawReplay, RebuildSurveyDataRunsOnePass)
{
    int fresh = 0;
    rawReplayServices().newSurveyData = [&fresh] { ++fresh; };
    // Asks for a second pass on every record. The survey switch alone does not recalculate, so the
    // records are still seen just once.
    interp.onRecord = [](CTDSRaw& r, const QString&) { r.ReplayState().secondPassWanted = 1; };
    EXPECT_EQ(raw.RebuildSurveyData(), 1);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(interp.seen, kRecords);
    EXPECT_EQ(interp.first.surveyData, 1);
    EXPECT_EQ(interp.first.recalculate + interp.first.stakeReport + interp.first.pxlExport, 0);
    EXPECT_EQ(raw.ReplayState().surveyData, 0);
    EXPECT_EQ(raw.IsOpen(), 0);

    CTDSRaw missing;
    EXPECT_EQ(missing.RebuildSurveyData(), 0);
}

namespace {

// Hands over only what the pass must see: its unseen codes are SP and GS.
class SkippingInterpreter : public FakeInterpreter
{
public:
    SkippingInterpreter()
    {
        // The table has one entry per pair of capitals, at first letter times 26 plus second
        // letter, counting from A = 0. SP is 18 * 26 + 15 = 483 and GS is 6 * 26 + 18 = 174, out
        // of 676 entries.
        codes[('S' - 'A') * 26 + ('P' - 'A')] = true;
        codes[('G' - 'A') * 26 + ('S' - 'A')] = true;
    }
    const bool* UnseenCodes(CTDSRaw&) override { return codes; }
    // Starts out all false, so any code not marked in the constructor is handed over. The pass
    // gets a pointer to this array, not a copy.
    bool codes[26 * 26] = {};
};

} // namespace

// Records of unseen codes never reach the interpreter, whatever their bytes;
// a code is two capitals alone or before a comma. Reading outside a pass
// still returns every record, and a cut-off last line is still counted.
TEST(RawReplayUnseen, PassSkipsOnlyTheUnseenCodes)
{
    ReplayJob job;
    // Starts with a UTF-8 byte order mark, which must not become part of the first record, and
    // mixes both line endings. Around the real SP and GS lines stand near misses: a third letter,
    // lower case, a single letter, an empty line and a note. The last line has no line end.
    const QByteArray bytes = "\xEF\xBB\xBF"
                             "JB,NMjob\n"
                             "SP,PN1,N 1.0\n"
                             "SP\n"
                             "SP,PN\xC3\xA9,N 2.0\r\n"
                             "SPX,PN3\n"
                             "sp,PN4\n"
                             "S\n"
                             "\n"
                             "GS,PN5\r\n"
                             "GSS\n"
                             "--SP,note\n"
                             "SS,OP1\n"
                             "SP,PN6,cut";
    job.dir.write(QStringLiteral("unseen.raw"), bytes);
    const QString path = job.dir.file(QStringLiteral("unseen.raw"));
    const QStringList handed = {QStringLiteral("JB,NMjob"), QStringLiteral("SPX,PN3"), QStringLiteral("sp,PN4"),
                                QStringLiteral("S"),        QString(),                 QStringLiteral("GSS"),
                                QStringLiteral("--SP,note"), QStringLiteral("SS,OP1")};
    CTDSRaw raw;
    SkippingInterpreter interp;
    raw.SetRecordInterpreter(&interp);
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    EXPECT_EQ(interp.seen, handed);
    // The cut-off line is itself an SP record, so the count shows that damage is noticed even for
    // a code the pass skips.
    EXPECT_EQ(raw.GetDamagedRecordCount(), 1);

    ASSERT_EQ(raw.Open(1), 1);
    raw.RewindRecords();
    QStringList all;
    QString line;
    while (raw.ReadRecord(line))
        all << line;
    raw.Close();
    // Twelve records against the eight handed over: the three SP lines and the GS line are back,
    // without their carriage returns. The cut-off last line is not returned.
    const QStringList expected = {QStringLiteral("JB,NMjob"),       QStringLiteral("SP,PN1,N 1.0"),
                                  QStringLiteral("SP"),             QString::fromUtf8("SP,PN\xC3\xA9,N 2.0"),
                                  QStringLiteral("SPX,PN3"),        QStringLiteral("sp,PN4"),
                                  QStringLiteral("S"),              QString(),
                                  QStringLiteral("GS,PN5"),         QStringLiteral("GSS"),
                                  QStringLiteral("--SP,note"),      QStringLiteral("SS,OP1")};
    EXPECT_EQ(all, expected);
    // Without an interpreter the pass makes no record's text at all, and the
    // reading after it is whole.
    CTDSRaw bare;
    ASSERT_EQ(bare.OpenForJob(path, 1), 1);
    ASSERT_EQ(bare.Open(1), 1);
    bare.RewindRecords();
    QStringList again;
    while (bare.ReadRecord(line))
        again << line;
    EXPECT_EQ(again, expected);
}

// The same of an enciphered file, whose pass deciphers every block: the
// records it passes over are still kept for the reading after it, and a
// text outside ASCII is made as before.
TEST(RawReplayUnseen, EncipheredPassSkipsTheSameAndKeepsEveryRecord)
{
    ReplayJob job;
    const QString path = job.dir.file(QStringLiteral("unseen.rae"));
    // No empty or cut-off record here, so the damage count stays 0. Four of the eleven are skipped
    // by the pass: three SP and one GS.
    const QStringList records = {QStringLiteral("JB,NMjob"),  QStringLiteral("SP,PN1,N 1.0"),
                                 QStringLiteral("SP"),        QString::fromUtf8("SP,PN\xC3\xA9,N 2.0"),
                                 QStringLiteral("SPX,PN3"),   QStringLiteral("sp,PN4"),
                                 QStringLiteral("S"),         QStringLiteral("GS,PN5"),
                                 QStringLiteral("GSS"),       QStringLiteral("--SP,note"),
                                 QStringLiteral("SS,OP1")};
    {
        CTDSRaw writer;
        // Must be set before opening, for the writer as for the reader below, as the open already
        // works on the file.
        writer.SetEnciphered(1);
        ASSERT_EQ(writer.OpenForJob(path, 1), 1);
        ASSERT_EQ(writer.Open(1), 1);
        for (const QString& r : records)
            ASSERT_EQ(writer.WriteRecordText(r), 1);
        writer.Close();
    }
    // Runs with and without an interpreter, because each way the pass handles the record texts
    // differently, while the later reading must return the same eleven.
    for (bool withInterpreter : {true, false}) {
        CTDSRaw raw;
        raw.SetEnciphered(1);
        SkippingInterpreter interp;
        if (withInterpreter)
            raw.SetRecordInterpreter(&interp);
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        if (withInterpreter)
            EXPECT_EQ(interp.seen,
                      (QStringList{QStringLiteral("JB,NMjob"), QStringLiteral("SPX,PN3"), QStringLiteral("sp,PN4"),
                                   QStringLiteral("S"), QStringLiteral("GSS"), QStringLiteral("--SP,note"),
                                   QStringLiteral("SS,OP1")}));
        EXPECT_EQ(raw.GetDamagedRecordCount(), 0);
        ASSERT_EQ(raw.Open(1), 1);
        EXPECT_EQ(ReadRecordsAgain(raw), records) << (withInterpreter ? "with" : "without") << " an interpreter";
        raw.Close();
    }
}
