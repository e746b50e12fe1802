// The records of a complete scan in the job's raw file: the exact lines in a
// metre job and in a gon and US-feet job, enciphered files, what is left out
// or fixed, the record grammar of names, refusals; and the way back through
// the record interpreter into the LandXML export.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <QProcess>
#include <QStandardPaths>

#include "design/LXDocQV.h"
#include "exchange/osxml/OsXml.h"
#include "exchange/replay/RawRecordReplay.h"
#include "job/RawTestSupport.h"
#include "job/ReplayTestSupport.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/ScanRawRecords.h"
#include "ScanTestSupport.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/COrientate.h"

namespace {

// The observation controller's orientation, as the scan writer asks for it.
class OrientationSource : public CTraverseCtrlBase
{
public:
    // Returns whatever the test has put into current. Null stands for a controller without an
    // orientation, the state that the "no orientation" case sets up.
    COrientate* GetOrientation() override { return current; }
    COrientate* current = nullptr;
};

// The test application with an observation controller.
class ScanJobApp : public RawTestApp
{
public:
    // The control is a member of this class, so it is gone before the base part is destroyed.
    // Clearing the pointer keeps the base destructor from seeing a destroyed controller.
    ~ScanJobApp() override { m_pTraverseCtrl = nullptr; }
    // The base gets the address of a member, not a heap object, so it must never be deleted
    // through m_pTraverseCtrl.
    void CreateTraverseCtrl() override { m_pTraverseCtrl = &control; }
    OrientationSource control;
};

// A finished polygon scan of three points across north, its times, rate,
// filter and file name all set.
CScanParameters FinishedScan()
{
    CScanParameters s;
    s.SetScanType(CScanParameters::TypePolygon);
    s.SetScanRate(3);
    s.SetHzResolution(0.1);
    s.SetVResolution(0.05);
    s.SetDistFilter(1);
    s.SetMinDistance(12.5);
    s.SetMaxDistance(150.0);
    // The offset is added to each horizontal direction when the lines are written: 350 + 10 gives
    // 360 degrees, written as HZ6.283185 and not as zero, and 10 + 10 gives 20 degrees, written as
    // HZ0.349066. The zenith angles take no offset: 80 degrees is ZE1.396263.
    s.SetOrientationOffset(10.0);
    QString message;
    EXPECT_EQ(s.AddPoint(350.0, 80.0, -99999999.0, 0, 0, message), 1);
    EXPECT_EQ(s.AddPoint(10.0, 90.0, -99999999.0, 0, 0, message), 1);
    EXPECT_EQ(s.AddPoint(5.0, 100.0, -99999999.0, 0, 0, message), 1);
    // Month and day differ and several parts have one digit, so the expected text pins both the
    // month-day-year order and the zero padding: DT03-05-2026, TM09:07:03.
    s.SetStartTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    s.SetEndTime(QDateTime(QDate(2026, 3, 5), QTime(10, 11, 12)));
    // Backslashes, a blank and quotes are all part of the name, and the raw file has to carry them
    // unchanged.
    s.SetScanFileName(QStringLiteral("\\Scans\\\"job 1.xyz\""));
    // Only a scan at 100 is written. At 99 the writer leaves the file alone, as the case "aborted
    // at 99" shows.
    s.SetProgress(100);
    return s;
}

// The lines of FinishedScan in a metre job set up on ST1 toward BS9.
const QStringList kMetreLines = {
    QStringLiteral("SC,TY1,FI\\Scans\\\"job 1.xyz\",NP-1,HS0.100000,VS0.050000"),
    QStringLiteral("--scan_setup,PNST1,N 1000.250000,E 2000.500000,EL50.125000"),
    QStringLiteral("--scan_backsight,PNBS9,N 1100.000000,E 2000.000000,EL51.000000"),
    QStringLiteral("--scan_time,DT03-05-2026,TM09:07:03,DT03-05-2026,TM10:11:12"),
    QStringLiteral("--scan_mode_rate,MO1,RA3"),
    QStringLiteral("--scan_dist_filter,FL1,MN12.500000,MX150.000000"),
    QStringLiteral("--scan_def_dir,HZ6.283185,ZE1.396263"),
    QStringLiteral("--scan_def_dir,HZ0.349066,ZE1.570796"),
    QStringLiteral("--scan_def_dir,HZ0.261799,ZE1.745329"),
};

// Fixture for the writing side: a station and a backsight tied together by an orientation, which
// the test application hands out through its controller, and a raw file in a temporary folder.
// Each test opens the file itself, because units and enciphering have to be set before that.
class ScanRawFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pnt takes the easting before the northing, while the records put N first: 2000.5,
        // 1000.25 here becomes "N 1000.250000,E 2000.500000".
        station.setPnt(Pnt(QStringLiteral("ST1"), 2000.5, 1000.25, 50.125));
        station.setName(QStringLiteral("ST1"));
        backsight.setPnt(Pnt(QStringLiteral("BS9"), 2000.0, 1100.0, 51.0));
        backsight.setName(QStringLiteral("BS9"));
        orientation.StationPoint = &station;
        orientation.BacksightPoint = &backsight;
        app.control.current = &orientation;
        // Keeps only the reason of each notice. An empty list at the end of a test therefore means
        // that the raw writer reported no failure by itself.
        raw.SetWriteFailureNotice([this](const QString&, const QString& why) { told << why; });
    }
    bool Open(const QString& name = QStringLiteral("job.raw"))
    {
        // The path is kept even when opening fails, since Records and the tests that read or
        // replace the file on disk go by it.
        path = dir.file(name);
        return raw.OpenForJob(path, 1) == 1;
    }
    // Takes the enciphering state and the key from the raw file object, so the same comparison of
    // clear lines serves plain and enciphered files.
    QStringList Records() const { return ReadAllRecords(path, raw.IsEnciphered(), raw.GetCipherKey()); }

    // Declared first, so the application exists before the points, the orientation and the raw
    // file are built, and outlives them.
    ScanJobApp app;
    qvtest::TempFolder dir;
    CgPoint station, backsight;
    COrientate orientation;
    CTDSRaw raw;
    QString path;
    QStringList told;
};

// How GNU units converts metres into US survey feet, six decimals.
QString UnitsSurveyFeet(double metres)
{
    // An empty result means that there is no peer to compare with. The caller then skips its test
    // instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("units")).isEmpty())
        return QString();
    QProcess p;
    // With -t the program prints the bare number, and -o sets the same six decimals as the records
    // have, so the output can be compared as text.
    p.start(QStringLiteral("units"), {QStringLiteral("-t"), QStringLiteral("-o"), QStringLiteral("%.6f"),
                                      QStringLiteral("%1 m").arg(metres, 0, 'f', 6), QStringLiteral("surveyfoot")});
    // The wait also fails when the program cannot be started, and it ends after 20 seconds so that
    // a hanging program cannot block the test run.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_F(ScanRawFile, TheLinesOfAMetreJob)
{
    ASSERT_TRUE(Open());
    const CScanParameters scan = FinishedScan();
    // A text left from an earlier call must not survive a success, so the string starts filled and
    // has to come back empty.
    QString error = QStringLiteral("stale");
    ASSERT_EQ(WriteScanDefinition(raw, scan, &error), 1);
    EXPECT_TRUE(error.isEmpty());
    // Compares the whole file, which fixes the order of the lines and rules out extra ones before,
    // between or after them.
    EXPECT_EQ(Records(), kMetreLines);
    EXPECT_TRUE(told.isEmpty());
}

// Resolutions follow the job's angle unit and the limits its length unit;
// the directions are radians whatever the units.
TEST_F(ScanRawFile, TheLinesOfAGonAndUsFeetJob)
{
    // Both units are set before the file is opened and the scan is written, so the whole job runs
    // in gon and US survey feet.
    app.utility.SetUnitAng(UA_Gon);
    app.utility.SetUnitLen(UL_UsFoot);
    ASSERT_TRUE(Open());
    CScanParameters scan = FinishedScan();
    // A gon is 0.9 degrees, so 0.09 degrees is 0.1 gon and 0.045 degrees is 0.05 gon. The first
    // line then has the same text as in the metre job, although the scan holds other values.
    scan.SetHzResolution(0.09);
    scan.SetVResolution(0.045);
    ASSERT_EQ(WriteScanDefinition(raw, scan), 1);
    // The second scan goes into the same file behind the first, so its lines start at index 9 and
    // its distance filter is at 9 + 5 = 14. The negative value must pass unconverted, while the
    // positive one is an ordinary length and is converted to feet.
    scan.SetMinDistance(-99999999.0);
    scan.SetMaxDistance(99999999.0);
    ASSERT_EQ(WriteScanDefinition(raw, scan), 1);
    const QStringList lines = Records();
    ASSERT_EQ(lines.size(), 2 * kMetreLines.size());
    EXPECT_EQ(lines[0], QStringLiteral("SC,TY1,FI\\Scans\\\"job 1.xyz\",NP-1,HS0.100000,VS0.050000"));
    // Index 0 is checked above and index 5, the distance limits, below. What remains has to match
    // the metre job letter for letter.
    for (int i : {1, 2, 3, 4, 6, 7, 8})
        EXPECT_EQ(lines[i], kMetreLines[i]) << "set-up, times, mode and directions do not depend on units";

    // The expected feet come from another program, so the test does not repeat the conversion it
    // checks. 12.5 m is 41.010417 US survey feet but 41.010499 international feet, so six decimals
    // tell the two apart.
    const QString mn = UnitsSurveyFeet(12.5), mx = UnitsSurveyFeet(150.0), far = UnitsSurveyFeet(99999999.0);
    // The skip comes after the checks that need no peer, so those run on every machine.
    if (mn.isEmpty())
        GTEST_SKIP() << "GNU units is not installed";
    EXPECT_EQ(mn, QStringLiteral("41.010417")) << "the peer itself";
    EXPECT_EQ(lines[5], QStringLiteral("--scan_dist_filter,FL1,MN%1,MX%2").arg(mn, mx));
    // The missing nearest distance stays the marker of no value.
    EXPECT_EQ(lines[kMetreLines.size() + 5],
              QStringLiteral("--scan_dist_filter,FL1,MN-99999999.000000,MX%1").arg(far));
}

TEST_F(ScanRawFile, AnEncipheredRawFileReadsBackTheSameLines)
{
    // Set before the file is opened, like the units in the test above.
    raw.SetEnciphered(1);
    ASSERT_TRUE(Open(QStringLiteral("job.rae")));
    ASSERT_EQ(WriteScanDefinition(raw, FinishedScan()), 1);
    // Reads the bytes as they lie on disk, without deciphering, to look for a tag in clear text.
    const QByteArray bytes = qvtest::ReadAll(path);
    EXPECT_FALSE(bytes.contains("scan_def_dir")) << "nothing in clear";
    // Says outright that the file is enciphered instead of asking the raw object, so the test
    // would notice if the setting had been lost on opening.
    EXPECT_EQ(ReadAllRecords(path, 1, raw.GetCipherKey()), kMetreLines);
}

// What the set-up and the scan leave out or write in a fixed form.
TEST_F(ScanRawFile, WhatIsLeftOutAndWhatIsFixed)
{
    // An empty want means that nothing may be written and the result is 0. A null file keeps the
    // name from FinishedScan, while an empty string clears it.
    struct Case
    {
        const char* what;
        bool station, backsight, orientation;
        int type, progress;
        const char* file;
        QStringList want;
    };
    // A missing backsight still gets its line, with the name 0 and zero coordinates. A missing
    // station has its line dropped altogether.
    const QString fixedBacksight = QStringLiteral("--scan_backsight,PN0,N 0.0,E 0.0,EL0.0");
    auto except = [](std::initializer_list<int> drop, std::initializer_list<std::pair<int, QString>> put = {}) {
        QStringList out;
        for (int i = 0; i < kMetreLines.size(); ++i) {
            if (std::find(drop.begin(), drop.end(), i) != drop.end())
                continue;
            QString l = kMetreLines[i];
            for (const auto& [at, text] : put)
                if (at == i)
                    l = text;
            out << l;
        }
        return out;
    };
    const QString dome = QStringLiteral("SC,TY2,FI\\Scans\\\"job 1.xyz\",NP-1,HS0.100000,VS0.050000");
    // The case without an orientation expects the sum of two others: no station line and the fixed
    // backsight line.
    const Case cases[] = {
        {"everything", true, true, true, 2, 100, nullptr, kMetreLines},
        {"no backsight", true, false, true, 2, 100, nullptr, except({}, {{2, fixedBacksight}})},
        {"no station", false, true, true, 2, 100, nullptr, except({1})},
        {"no orientation", false, false, false, 2, 100, nullptr, except({1}, {{2, fixedBacksight}})},
        {"a full dome", true, true, true, 1, 100, nullptr, except({6, 7, 8}, {{0, dome}})},
        {"aborted at 99", true, true, true, 2, 99, nullptr, {}},
        {"no file name", true, true, true, 2, 100, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a file of its own, so Records returns only what this case wrote.
        ASSERT_TRUE(Open(QString::fromLatin1(c.what) + QStringLiteral(".raw")));
        orientation.StationPoint = c.station ? &station : nullptr;
        orientation.BacksightPoint = c.backsight ? &backsight : nullptr;
        app.control.current = c.orientation ? &orientation : nullptr;
        CScanParameters scan = FinishedScan();
        // A full dome has no area to outline. Clearing the points is what takes the scan_def_dir
        // lines out of the record.
        if (c.type == CScanParameters::TypeFullDome) {
            scan.SetScanType(c.type);
            scan.ClearArea();
        }
        scan.SetProgress(c.progress);
        if (c.file)
            scan.SetScanFileName(QString::fromLatin1(c.file));
        // Taken after the case has set up its scan. The comparison at the end shows that writing
        // leaves the scan unchanged, whether or not anything was written.
        const ScanSnapshot before(scan);
        QString error = QStringLiteral("stale");
        // A result of 0 has two meanings: nothing to write, with an empty error, and a refusal,
        // with a text. A caller has to look at the error to tell them apart.
        EXPECT_EQ(WriteScanDefinition(raw, scan, &error), c.want.isEmpty() ? 0 : 1);
        EXPECT_TRUE(error.isEmpty()) << "nothing to write is no error";
        EXPECT_EQ(Records(), c.want);
        EXPECT_TRUE(ScanSnapshot(scan) == before);
    }
}

TEST_F(ScanRawFile, ATimeWithoutADateWritesMinusOneInEachPlace)
{
    ASSERT_TRUE(Open());
    CScanParameters scan = FinishedScan();
    // A null time gives -1 in each of the six places, joined by the usual separators, hence
    // "DT-1--1--1". The end time in the same line is not touched by it.
    scan.SetStartTime(QDateTime());
    ASSERT_EQ(WriteScanDefinition(raw, scan), 1);
    scan.SetStartTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    // The time of day is valid here, but without a date the whole value counts as missing: the
    // line has TM-1:-1:-1, not 10:00:00.
    scan.SetEndTime(QDateTime(QDate(), QTime(10, 0, 0)));
    ASSERT_EQ(WriteScanDefinition(raw, scan), 1);
    const QStringList lines = Records();
    ASSERT_EQ(lines.size(), 2 * kMetreLines.size());
    EXPECT_EQ(lines[3], QStringLiteral("--scan_time,DT-1--1--1,TM-1:-1:-1,DT03-05-2026,TM10:11:12"));
    EXPECT_EQ(lines[kMetreLines.size() + 3],
              QStringLiteral("--scan_time,DT12-31-2026,TM23:59:59,DT-1--1--1,TM-1:-1:-1"));
}

// The instrument's file name and the point names are values of tagged
// fields: no comma may shift the fields after them, no line break split the
// record.
TEST_F(ScanRawFile, NamesKeepTheRecordGrammar)
{
    // The comma is dropped and the line break becomes a blank, so "ST,1\n" is written as "ST1 "
    // with the blank kept at the end.
    station.setName(QStringLiteral("ST,1\n"));
    ASSERT_TRUE(Open());
    CScanParameters scan = FinishedScan();
    // Carriage return and line feed are replaced one by one, which is why two blanks stand between
    // "ab" and "c".
    scan.SetScanFileName(QStringLiteral("\\Scans\\a,b\r\nc.xyz"));
    ASSERT_EQ(WriteScanDefinition(raw, scan), 1);
    const QStringList lines = Records();
    ASSERT_EQ(lines.size(), kMetreLines.size());
    EXPECT_EQ(lines[0], QStringLiteral("SC,TY1,FI\\Scans\\ab  c.xyz,NP-1,HS0.100000,VS0.050000"));
    EXPECT_EQ(lines[1], QStringLiteral("--scan_setup,PNST1 ,N 1000.250000,E 2000.500000,EL50.125000"));
    double hs = 0;
    // Fields count from 0 with SC as the first, so HS is field 4. A comma left in the file name
    // would have moved it to 5.
    EXPECT_EQ(CTDSRaw::GetRecordDouble(lines[0], 4, QStringLiteral("HS"), hs, 1), 1);
    EXPECT_EQ(hs, 0.1);
}

// A record longer than the raw file takes is refused before anything of the
// scan is written; one of exactly the greatest length is written whole. An
// enciphered record is limited in its UTF-8 bytes as well.
TEST_F(ScanRawFile, ALineTooLongIsRefusedWholeNeverCut)
{
    // The length of the first line without its file name, 36 characters. A name of MaxRecordChars
    // - 36 therefore fills the record exactly, and one character more is too many.
    const int rest = QStringLiteral("SC,TY1,FI,NP-1,HS0.100000,VS0.050000").size();
    struct Case { const char* what; int enciphered; QString name; int written; };
    // The wide character takes three bytes in UTF-8. 400 of them make a line of 436 characters but
    // 1236 bytes, which passes in a plain file and is refused in an enciphered one. In the last
    // case characters and bytes are equal in number, so the full length passes there too.
    const Case cases[] = {
        {"longest", 0, QString(CTDSRaw::MaxRecordChars - rest, u'n'), 1},
        {"one more", 0, QString(CTDSRaw::MaxRecordChars - rest + 1, u'n'), 0},
        {"wide plain", 0, QString(400, QChar(0x540D)), 1},
        {"wide enciphered", 1, QString(400, QChar(0x540D)), 0},
        {"longest enciphered", 1, QString(CTDSRaw::MaxRecordChars - rest, u'n'), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw.SetEnciphered(c.enciphered);
        ASSERT_TRUE(Open(QString::fromLatin1(c.what) + QStringLiteral(".raw")));
        // An earlier record stands in the file first, so a refusal has to leave exactly this line
        // and not merely an empty file.
        ASSERT_EQ(raw.WriteRecordText(QStringLiteral("OC,OP1,N 1.0,E 2.0,EL3.0,--stn")), 1);
        CScanParameters scan = FinishedScan();
        scan.SetScanFileName(c.name);
        QString error;
        EXPECT_EQ(WriteScanDefinition(raw, scan, &error), c.written);
        const QStringList lines = Records();
        if (c.written) {
            ASSERT_EQ(lines.size(), 1 + kMetreLines.size());
            EXPECT_EQ(lines[1], QStringLiteral("SC,TY1,FI%1,NP-1,HS0.100000,VS0.050000").arg(c.name));
            EXPECT_TRUE(error.isEmpty());
        } else {
            // The line that is too long is the first of the scan. None of the shorter lines after
            // it may be written either, or they would stand without their SC record.
            EXPECT_EQ(lines, QStringList{QStringLiteral("OC,OP1,N 1.0,E 2.0,EL3.0,--stn")}) << "no part of the scan";
            EXPECT_EQ(error, CLoadStr(93080).arg(CTDSRaw::MaxRecordChars));
            // The comparison above would also hold for two empty texts, so this makes sure that
            // there really is a message.
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_TRUE(told.isEmpty()) << "a refused record is the caller's to tell";
}

TEST_F(ScanRawFile, ARawFileThatCannotBeWrittenIsReported)
{
    // Without a job there is no raw file.
    CScanParameters scan = FinishedScan();
    QString error;
    // The raw file was never opened here, so the result is 0 with a message of its own.
    EXPECT_EQ(WriteScanDefinition(raw, scan, &error), 0);
    EXPECT_EQ(error, CLoadStr(93081));
    EXPECT_FALSE(error.isEmpty());

    // The job's raw file has become a folder: no open can append to it.
    ASSERT_TRUE(Open());
    // Opening has already created the file, so it has to go before a folder can take its name.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    const ScanSnapshot before(scan);
    EXPECT_EQ(WriteScanDefinition(raw, scan, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    // The caller gets the raw writer's own reason, not a second wording of it.
    EXPECT_EQ(error, raw.GetLastWriteError());
    // The list has been collecting since SetUp, so this covers both failed calls: one notice in
    // all.
    EXPECT_EQ(told.size(), 1) << "the raw writer tells its refusal once";
    EXPECT_TRUE(ScanSnapshot(scan) == before) << "the scan is kept";
    // The failure does not reset the scan's progress, so it still counts as finished.
    EXPECT_EQ(scan.IsScanComplete(), 1);
}

namespace {

// An interpreter over a design document with the OsXML survey, as the
// LandXML export runs it.
class SurveyHost : public ReplayJob::Rules
{
public:
    // These two factories make the document work with the OsXML survey and point classes, whose
    // set-ups hold the scans that the tests read back.
    CSurvey* createOsSurvey(LXDocQV* doc) override { return NewOsSurvey(doc); }
    Object* createOsPointCollection(LXDocQV* doc) override { return NewOsPointCollection(doc); }
};

class ScanRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host shares the replay job of the fixture's own rules, so both work on the same job
        // data.
        host.job = job.rules.job;
        // The host is in place before the document is built, so that the document can get its
        // OsXML objects from this host.
        setDesignHost(&host);
        doc = std::make_unique<LXDocQV>();
        CRawRecordReplay::Services s;
        // Looks up the survey at each call instead of keeping a pointer, because newSurveyData
        // resets the document's survey. The cast gives null if the survey is of another class.
        s.survey = [this] { return dynamic_cast<COsSurvey*>(doc->GetOsSurvey()); };
        s.orientation = [this] { return &orientation; };
        interp.SetServices(s);
        raw.SetRecordInterpreter(&interp);
        rawReplayServices().newSurveyData = [this] { doc->ResetOsSurvey(); };
    }
    void TearDown() override
    {
        // The document goes while its own host is still set. Then the design host returns to the
        // job's rules, because host is destroyed before job and must not stay registered.
        doc.reset();
        setDesignHost(&job.rules);
    }
    // The scans of the survey's last set-up.
    const COsScanCollection* Scans() const
    {
        // Null when there is no OsXML survey or its last entry is not an instrument set-up, so the
        // caller has to check before it counts scans.
        auto* survey = dynamic_cast<COsSurvey*>(doc->GetOsSurvey());
        auto* setup = survey ? dynamic_cast<COsInstrumentSetup*>(survey->GetInstrumentSetups().Last()) : nullptr;
        return setup ? &setup->GetScans() : nullptr;
    }

    ReplayJob job;
    SurveyHost host;
    std::unique_ptr<LXDocQV> doc;
    COrientate orientation;
    CRawRecordReplay interp;
    CTDSRaw raw;
};

QString XPath(const QString& file, const QString& expr)
{
    QString out;
    // A failed query gives a text that no expected value matches and that does not convert to a
    // number, so it cannot pass for an empty result.
    return qvtest::XmllintXPath(file, expr, &out) ? out : QStringLiteral("<xpath failed>");
}

} // namespace

// Each type's lines, replayed by the interpreter into the scans of the
// set-up, and the LandXML export of them as xmllint reads it.
TEST_F(ScanRoundTrip, TheLinesComeBackThroughTheInterpreterAndTheExport)
{
    // Types 0 and 4 both come back as a rectangular area, so the area name alone does not give the
    // type back. In these cases rate 3 goes with StopNGo and the others with Continuous.
    struct Case { int type, rate; const char* area; const char* mode; const char* rateName; };
    const Case cases[] = {
        {0, 0, "ScanAreaRectangular", "Continuous", "Full"},
        {1, 1, "ScanAreaFullDome", "Continuous", "Middle"},
        {2, 3, "ScanAreaPolygon", "StopNGo", "Adaptive"},
        {3, 2, "ScanAreaHzV", "Continuous", "Low"},
        {4, 3, "ScanAreaRectangular", "StopNGo", "Adaptive"},
    };
    // The file starts with an occupation record, which gives the replay a set-up to hang the scans
    // on.
    const QString rawPath = job.rawFile({QStringLiteral("OC,OP1,N 200.0000,E 100.0000,EL10.0000,--stn")});
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    for (const Case& c : cases) {
        CScanParameters scan;
        scan.SetScanType(c.type);
        scan.SetScanRate(c.rate);
        // The resolutions and the limits are exact in binary and fit into six decimals, so they
        // survive the way through the text and can be compared for equality below.
        scan.SetHzResolution(0.125);
        scan.SetVResolution(0.25);
        scan.SetDistFilter(1);
        scan.SetMinDistance(0.5);
        scan.SetMaxDistance(300.0);
        scan.SetOrientationOffset(90.0);
        QString message;
        // Offset 90 takes the first direction past a whole turn.
        if (c.type != 1 && c.type != 3) {
            ASSERT_EQ(scan.AddPoint(300.0, 60.0, 0, 0, 0, message), 1);
            ASSERT_EQ(scan.AddPoint(330.0, 100.0, 0, 0, 0, message), 1);
        }
        scan.SetStartTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        scan.SetEndTime(QDateTime(QDate(2026, 1, 2), QTime(4, 5, 6)));
        scan.SetScanFileName(QStringLiteral("\\Scans\\\"s%1.xyz\"").arg(c.type));
        scan.SetProgress(100);
        ASSERT_EQ(WriteScanDefinition(raw, scan), 1) << c.type;
    }
    // Reads the records just written back through the interpreter set in SetUp. Everything checked
    // from here on comes from the raw file, not from the scan objects above.
    ASSERT_EQ(raw.RebuildSurveyData(), 1);

    const COsScanCollection* scans = Scans();
    ASSERT_NE(scans, nullptr);
    // All five scans belong to the one set-up and keep the order in which they were written, so
    // index i matches cases[i].
    ASSERT_EQ(scans->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        const COsScan* s = scans->GetAt(i);
        EXPECT_EQ(s->GetAreaType(), QString::fromLatin1(c.area));
        EXPECT_EQ(s->GetScanMode(), QString::fromLatin1(c.mode));
        EXPECT_EQ(s->GetScanRate(), QString::fromLatin1(c.rateName));
        // The folder, the quotes and the extension are gone: \Scans\"s0.xyz" comes back as s0.
        EXPECT_EQ(s->GetScanFile(), QStringLiteral("s%1").arg(c.type));
        EXPECT_EQ(s->GetAngleResolutionHz(), 0.125);
        EXPECT_EQ(s->GetAngleResolutionV(), 0.25);
        EXPECT_EQ(s->GetDistanceFilter(), 1);
        EXPECT_EQ(s->GetMinDistance(), 0.5);
        EXPECT_EQ(s->GetMaxDistance(), 300.0);
        EXPECT_EQ(s->GetTimeCreated(), QStringLiteral("2026-01-02T03:04:05"));
        EXPECT_EQ(s->GetTimeModified(), QStringLiteral("2026-01-02T04:05:06"));
        const bool area = c.type != 1 && c.type != 3;
        // Asserted, not just expected, because the checks that follow index into the lists.
        ASSERT_EQ(s->GetHorizontalAngles().size(), area ? 2 : 0);
        if (area) {
            // 300 + 90 = 390 degrees, about 6.806784 radians. Six decimals in the record can be
            // off by 5e-7, which the tolerance covers.
            EXPECT_NEAR(s->GetHorizontalAngles()[0], 390.0 * M_PI / 180.0, 1e-6) << "radians, not reduced";
            EXPECT_NEAR(s->GetZenithAngles()[1], 100.0 * M_PI / 180.0, 1e-6);
        }
    }

    qvtest::TempFolder out;
    const QString xml = out.file(QStringLiteral("job_Scan.xml"));
    ASSERT_EQ(doc->SaveToFile(xml, 1, 0, 0, 1, 1, 1), 1);
    QString lint;
    // A code of -1 means that xmllint could not be run, which skips the rest. Any other code
    // except 0 means that the export does not parse.
    const int code = qvtest::RunXmllint({QStringLiteral("--noout"), xml}, &lint);
    if (code == -1)
        GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(code, 0) << lint.toStdString();
    // Elements are matched by local-name() because an unprefixed name in XPath 1.0 does not match
    // an element in a namespace.
    EXPECT_EQ(XPath(xml, QStringLiteral("count(//*[local-name()='Scan'])")), QStringLiteral("5"));
    const QString scan = QStringLiteral("(//*[local-name()='Scan'])");
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        // XPath counts from 1, hence i + 1. The brackets around the Scan path make the index count
        // over the whole document and not within each parent.
        const QString def = QStringLiteral("%1[%2]/*[local-name()='ScanDefinition']/*").arg(scan).arg(i + 1);
        EXPECT_EQ(XPath(xml, QStringLiteral("local-name(%1)").arg(def)), QString::fromLatin1(c.area));
        EXPECT_EQ(XPath(xml, QStringLiteral("string(%1/@ScanMode)").arg(def)), QString::fromLatin1(c.mode));
        EXPECT_EQ(XPath(xml, QStringLiteral("string(%1/@ScanRate)").arg(def)), QString::fromLatin1(c.rateName));
        EXPECT_EQ(XPath(xml, QStringLiteral("string(%1/@DistanceFilter)").arg(def)), QStringLiteral("Min_Max"));
        const QString points = def + QStringLiteral("/*[local-name()='ScanDefPoints']");
        const bool area = c.type != 1 && c.type != 3;
        EXPECT_EQ(XPath(xml, QStringLiteral("count(%1)").arg(points)), area ? QStringLiteral("2") : QStringLiteral("0"));
        if (area) {
            // 390 and 420 degrees in the raw file, brought into one turn.
            bool ok1 = false, ok2 = false, ok3 = false;
            // The export reduces what the raw file does not: 390 - 360 = 30 and 420 - 360 = 60
            // degrees. Half a unit in the sixth decimal of a radian is about 0.00003 degrees, well
            // inside the tolerance of 1e-4.
            const double first = XPath(xml, QStringLiteral("string(%1[1]/@horizAngle)").arg(points)).toDouble(&ok1);
            const double second = XPath(xml, QStringLiteral("string(%1[2]/@horizAngle)").arg(points)).toDouble(&ok2);
            const double zenith = XPath(xml, QStringLiteral("string(%1[2]/@zenithAngle)").arg(points)).toDouble(&ok3);
            // A text that is no number would convert to 0, so the flags are checked before the
            // values.
            ASSERT_TRUE(ok1 && ok2 && ok3);
            EXPECT_NEAR(first, 30.0, 1e-4);
            EXPECT_NEAR(second, 60.0, 1e-4);
            EXPECT_NEAR(zenith, 100.0, 1e-4);
        }
        // The file name has to reach the export as well, in the reference that belongs to the same
        // scan.
        EXPECT_EQ(XPath(xml, QStringLiteral("string(%1[%2]/*[local-name()='DocFileRef']/@name)").arg(scan).arg(i + 1)),
                  QStringLiteral("s%1").arg(c.type));
    }
}
