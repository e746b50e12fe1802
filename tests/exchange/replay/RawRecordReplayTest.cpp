// The record interpreter: field reading, the dispatch by code and switches,
// checks of typed records, and the conversion pass that builds the OsXML
// survey of a LandXML export.
#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include "coordsys/CtrlPnt.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "design/LXDocQV.h"
#include "exchange/osxml/OsXml.h"
#include "exchange/replay/RawRecordReplay.h"
#include "exchange/replay/RecordFields.h"
#include "job/ReplayTestSupport.h"
#include "job/TDSRaw.h"
#include "support/Xmllint.h"
#include "tools/QvConst.h"

namespace {

using H = RawHandler;

// Records the handlers reached and answers with a chosen result; it can also
// write into everything it is handed, to show what a handler could change.
class RecordingHooks : public CRawRecordHooks
{
public:
    int Handle(RawHandler handler, RawReplayContext& c, const QString&) override
    {
        reached << handler;
        if (scribble) {
            c.stat.ActiveFigure = 99;
            c.orientation.BacksightAzimuth = 123.0;
            c.state.nextPointText = QStringLiteral("scribbled");
            c.state.jobDate = QStringLiteral("scribbled");
            c.state.instrumentHeight = 77.0;
            c.state.averagingMethod = 2;
        }
        return result;
    }
    QList<RawHandler> reached;
    int result = 1;
    bool scribble = false;
};

// An interpreter over a design document with the OsXML survey, the job's
// points and a live orientation.
class SurveyHost : public ReplayJob::Rules
{
public:
    CSurvey* createOsSurvey(LXDocQV* doc) override { return NewOsSurvey(doc); }
    Object* createOsPointCollection(LXDocQV* doc) override { return NewOsPointCollection(doc); }
};

class RecordReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.job = job.rules.job;
        setDesignHost(&host);
        doc = std::make_unique<LXDocQV>();
        interp.SetServices(services());
        interp.SetHooks(&hooks);
        raw.SetRecordInterpreter(&interp);
        rawReplayServices().newSurveyData = [this] { doc->ResetOsSurvey(); };
        job.store(QStringLiteral("1"), 200.0, 100.0, 10.0);
    }
    void TearDown() override
    {
        doc.reset();
        setDesignHost(&job.rules);
    }

    // The survey and the live orientation; a test adds what it watches.
    CRawRecordReplay::Services services()
    {
        CRawRecordReplay::Services s;
        s.survey = [this] { return dynamic_cast<COsSurvey*>(doc->GetOsSurvey()); };
        s.orientation = [this] { return &orientation; };
        return s;
    }
    COsSurvey* survey() const { return dynamic_cast<COsSurvey*>(doc->GetOsSurvey()); }
    int replay(const QString& line) { return interp.ReplayRecord(raw, line, &job.stat); }

    ReplayJob job;
    SurveyHost host;
    std::unique_ptr<LXDocQV> doc;
    COrientate orientation;
    RecordingHooks hooks;
    CRawRecordReplay interp;
    CTDSRaw raw;
};

const COsScan* LastScanOf(COsSurvey* s)
{
    auto* setup = s ? dynamic_cast<COsInstrumentSetup*>(s->GetInstrumentSetups().Last()) : nullptr;
    return setup ? setup->GetScans().Last() : nullptr;
}

struct Switches
{
    int g = 0, s = 0, l = 0, survey = 0, value = 1, averaging = 0;
    const char* jobDate = "01-01-2020";
};

void apply(RawReplayState& r, const Switches& w)
{
    r.ClearSwitches();
    r.transformationPass = w.g;
    r.stakeReport = w.s;
    r.lookupFirst = r.lookupSecond = w.l;
    r.surveyData = w.survey;
    r.value = w.value;
    r.averagingMethod = w.averaging;
    r.jobDate = QString::fromLatin1(w.jobDate);
}

} // namespace

// Each code under each set of switches reaches the handler of the first row
// that takes it, or none; the handler's result is the record's.
TEST_F(RecordReplay, DispatchByCodeAndSwitches)
{
    const Switches plain, G{1}, S{0, 1}, L{0, 0, 1}, GS{1, 1};
    Switches S24 = S;
    S24.value = 24;
    Switches averaging;
    averaging.averaging = 1;
    Switches GAveraging = G;
    GAveraging.averaging = 1;
    Switches survey;
    survey.survey = 1;
    Switches noDate;
    noDate.jobDate = "";
    struct Case { const char* line; Switches w; QList<H> reached; };
    const Case cases[] = {
        {"MO,UN0,SF1.0", plain, {H::Units}},
        {"MO,UN0,SF1.0", G, {}},
        {"MO,UN0,SF1.0", S, {}},
        {"EP,x", G, {H::GnssEpoch}},
        {"BP,x", S, {}},
        {"GO,x", plain, {H::GnssOffset}},
        {"GS,PN1", G, {H::GnssReadjust, H::GnssPointEnd}},
        {"GK,PN1", G, {H::GnssReadjust, H::GnssPointEnd}},
        {"GS,PN1", GS, {H::GnssPointEnd}},
        // A GNSS point ends its epoch in every pass, taken by a row or not.
        {"GK,PN1", plain, {H::GnssPointEnd}},
        {"GS,PN1", L, {H::StatisticsRecord, H::GnssPointEnd}},
        {"SP,PN1", L, {}},
        {"DP,PN1", plain, {H::DeletedPoint}},
        {"BR,x", plain, {H::BacksightReading}},
        // Whole records: the coordinate system's and the transformation's
        // own reading decide nothing.
        {"CS,CO3,ZGx,ZNy,DN", plain, {H::CoordinateSystem}},
        {"HA,N 1.0,E 2.0,TH3.0,TE4.0,RT5.0,SC1.0", plain, {H::HorizontalAdjust}},
        {"VA,PV3,N 1.0,E 2.0,LZ0.5,SO0.1,SA0.2,GN0:", plain, {H::VerticalAdjust}},
        {"CT,PN1,DM4", plain, {H::ControlPoint}},
        {"RP,PN1,N 1.0,E 2.0,EL3.0", plain, {H::ControlLocal}},
        {"SS,x", plain, {H::SideShot}},
        {"TR,x", plain, {H::TraverseShot}},
        {"OB,x", plain, {H::AzimuthShot}},
        {"SS,x", S, {}},
        {"CF,x", S, {H::StakeStatistics}},
        {"SK,x", S, {H::StakeStatistics}},
        {"GK,x", S, {H::StakeStatistics, H::GnssPointEnd}},
        {"SL,x", GS, {}},
        {"CF,x", plain, {}},
        {"PA,x", GS, {H::Averaging}},
        {"SC,TY0,FIa,NP-1,HS0,VS0", survey, {}},
        {"XX,unknown", plain, {}},
        {"", plain, {}},
        {"JB,NMa,DT01-01-2020,TM00:00:00", plain, {}},
        {"JB,NMa,DT01-01-2020,TM00:00:00", noDate, {H::JobDate}},
        {"JB,NMa,DT01-01-2020,TM00:00:00", S, {H::JobDay}},
        {"--GNSS Statistics RT: Fixed", L, {H::StatisticsNote}},
        {"--gnss statistics rt: Fixed", L, {H::StatisticsNote}},
        {"--GNSS Statistics RT: Fixed", plain, {}},
        {"--Coordinate Averaging", plain, {H::AveragingStart}},
        {"--Coordinate Averaging", survey, {}},
        {"--P12", averaging, {H::AveragingPoint}},
        {"--P12", plain, {}},
        {"--RefLineStake,x", S24, {H::RefLineStake}},
        {"--RefLineStake,x", S, {}},
        // The notes a re-adjustment passes over and the ones it still hands on.
        {"--GNSS Statistics RT: Fixed", G, {}},
        {"--Coordinate Averaging", G, {H::AveragingStart}},
        {"--COORDINATE AVERAGING,Weighted", G, {H::AveragingStart}},
        {"--Coordinate Averagin", G, {}},
        {"--P12", GAveraging, {H::AveragingPoint}},
        {"--P12", G, {}},
        {"--", G, {}},
    };
    for (const Case& c : cases) {
        for (int result : {1, 0}) {
            apply(raw.ReplayState(), c.w);
            hooks.reached.clear();
            hooks.result = result;
            const int got = replay(QString::fromLatin1(c.line));
            EXPECT_EQ(hooks.reached, c.reached) << c.line;
            // The first handler's result is the record's; the job date and
            // the end of an epoch decide nothing.
            const bool decided = !c.reached.isEmpty() && c.reached[0] != H::JobDate && c.reached[0] != H::GnssPointEnd;
            EXPECT_EQ(got, decided ? result : 1) << c.line << " hook result " << result;
        }
    }
}

// The handlers of the survey read their fields: an empty field shifts the
// later ones, a wrong tag fails the record but its value is used, a
// non-number keeps the height before it, and a short record changes nothing.
TEST_F(RecordReplay, FieldReadingThroughTheHeightRecord)
{
    struct Case { const char* line; int result; double hi, hr; };
    const Case cases[] = {
        {"LS,HI1.500,HR2.000", 1, 1.5, 2.0},
        {"LS,,HI1.500,,HR2.000", 1, 1.5, 2.0},
        {"LS,HR1.500,HI2.000", 0, 1.5, 2.0},
        {"LS,HIx,HR2.000", 0, 9.0, 2.0},
        {"LS,HI-,HRabc", 0, 9.0, 9.0},
        {"LS,HI1.500", 0, 9.0, 9.0},
        {"LS,HI1.5,HR2\r", 1, 1.5, 2.0},
        {"LS,HI1.5,H", 0, 1.5, 9.0},
        {"LS,HI+1.5,HR0x10", 1, 1.5, 16.0},
        {"LS,HI1.5,HR2,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r", 1, 1.5, 2.0},
        {"LS,HI1.5,HR2,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,\n", 1, 1.5, 2.0},
    };
    for (const Case& c : cases) {
        apply(raw.ReplayState(), Switches());
        raw.ReplayState().instrumentHeight = raw.ReplayState().targetHeight = 9.0;
        hooks.reached.clear();
        EXPECT_EQ(replay(QString::fromLatin1(c.line)), c.result) << c.line;
        EXPECT_EQ(raw.ReplayState().instrumentHeight, c.hi) << c.line;
        EXPECT_EQ(raw.ReplayState().targetHeight, c.hr) << c.line;
        EXPECT_EQ(hooks.reached, QList<H>{H::Heights}) << "the driver's height follows";
    }
}

// A height that does not read leaves the heights before it for the later
// points, and the user learns which record it was, once for the replay.
TEST_F(RecordReplay, UnreadableHeightsAreKeptOutAndReported)
{
    QStringList prompts;
    rawReplayServices().prompt = [&prompts](int, const QString&, const QString& text) {
        prompts << text;
        return 0;
    };
    const QString rawPath = job.rawFile({
        QStringLiteral("JB,NMjob,DT03-15-2011,TM14:05:09"),
        QStringLiteral("LS,HI1.500,HR2.000"),
        QStringLiteral("LS,HIabc,HR2.500"),
        QStringLiteral("LS,HI1.600,HR"),
    });
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    EXPECT_EQ(raw.ReplayState().instrumentHeight, 1.6);
    EXPECT_EQ(raw.ReplayState().targetHeight, 2.5);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("LS,HIabc,HR2.500")) << prompts[0].toStdString();
    EXPECT_FALSE(prompts[0].contains("LS,HI1.500")) << prompts[0].toStdString();
    EXPECT_FALSE(prompts[0].contains("LS,HI1.600")) << "an empty field is no unread value";

    prompts.clear();
    ASSERT_EQ(raw.ProcessRawFile(RawReplayAverageLookup), 1);
    EXPECT_TRUE(prompts.isEmpty()) << "a look-up changes no point and tells nothing";
}

// A record typed into the raw-file editor is checked without a station
// state: the result tells whether it is whole, and nothing changes.
TEST_F(RecordReplay, CheckingATypedRecordChangesNothing)
{
    struct Case { const char* line; int result; };
    const Case cases[] = {
        {"OC,OP1,N 100.0000,E 200.0000,EL10.0000,--stn", 1},
        {"OC,OP1,N 100.0000,X 200.0000,EL10.0000,--stn", 0},
        {"OC,OP1,N 100.0000,E 200.0000,EL10.0000", 0},
        {"SP,PN1,N abc,E 200.0000,EL10.0000,--a", 0},
        {"BK,OP1,BP0,BS90.3000,BC0.0000", 1},
        {"BK,OP1,BX0,BS90.3000,BC0.0000", 0},
        {"BK,OP1,BP0,BS90.3000", 0},
        {"LS,HI1.500,HR2.000", 1},
        {"LS,HI1.500,HX2.000", 0},
        {"JB,NMjob,DT01-01-2020,TM00:00:00", 1},
        {"MO,AD0,UN0", 1},
        {"SS,OP1,FP2", 1},
        {"--Coordinate Averaging", 1},
    };
    hooks.scribble = true;
    orientation.BacksightAzimuth = 5.0;
    for (const Case& c : cases) {
        apply(raw.ReplayState(), Switches());
        raw.ReplayState().instrumentHeight = 1.25;
        const RawReplayState before = raw.ReplayState();
        job.stat.ActiveFigure = 4;
        const int setups = survey()->GetInstrumentSetups().GetCount();
        EXPECT_EQ(interp.ReplayRecord(raw, QString::fromLatin1(c.line), nullptr), c.result) << c.line;
        EXPECT_EQ(raw.ReplayState().instrumentHeight, before.instrumentHeight) << c.line;
        EXPECT_EQ(raw.ReplayState().nextPointText, before.nextPointText) << c.line;
        EXPECT_EQ(raw.ReplayState().jobDate, before.jobDate) << c.line;
        EXPECT_EQ(raw.ReplayState().averagingMethod, before.averagingMethod) << c.line;
        EXPECT_EQ(orientation.BacksightAzimuth, 5.0) << c.line;
        EXPECT_EQ(job.stat.ActiveFigure, 4) << c.line;
        EXPECT_EQ(survey()->GetInstrumentSetups().GetCount(), setups) << c.line;
    }
    // The same records in a live replay do reach the job's state.
    apply(raw.ReplayState(), Switches());
    replay(QStringLiteral("LS,HI1.500,HR2.000"));
    EXPECT_EQ(job.stat.ActiveFigure, 99);
    EXPECT_EQ(orientation.BacksightAzimuth, 123.0);
}

// HA, VA, CT and RP rebuild the job transformation in a live replay only;
// a wrongly tagged field fails the record but its neighbours are used.
TEST_F(RecordReplay, TransformationRecordsReachTheJobTransformationOnlyLive)
{
    CTransform transform;
    CRawRecordReplay::Services s;
    s.orientation = [this] { return &orientation; };
    s.transform = [&transform] { return &transform; };
    interp.SetServices(s);
    transformServices().jobPoint = [](const QString& name, QString* desc, double* n, double* e, double* z) {
        if (name != "1")
            return false;
        *desc = "stn";
        *n = 200;
        *e = 100;
        *z = 10;
        return true;
    };
    transformServices().gridToWgs = [](double n, double e, double z, double* lat, double* lon, double* h) {
        *lat = n / 1000;
        *lon = e / 1000;
        *h = z;
        return 1;
    };
    const QString ha = "HA,N 4000000.0000,E 500000.0000,TH2000.0000,TE1000.0000,RT12.500000000,SC1.0001000000";
    const QStringList records = {ha, "VA,PV3,N 0.0,E 0.0,LZ1.2500,SO0.00100,SA-0.00200,GN0:", "CT,PN1,DM3",
                                 "RP,PN1,N 300.0,E 400.0,EL50.0"};
    apply(raw.ReplayState(), Switches());
    for (const QString& r : records)
        EXPECT_EQ(interp.ReplayRecord(raw, r, nullptr), 1) << r.toStdString();
    EXPECT_EQ(transform.Method, 0) << "a typed record checked changes nothing";
    EXPECT_EQ(transform.ControlPoints.GetCount(), 0);
    for (const QString& r : records)
        EXPECT_EQ(replay(r), 1) << r.toStdString();
    EXPECT_EQ(transform.Method, 2);
    EXPECT_EQ(transform.Similarity.Calculate, 0);
    EXPECT_EQ(transform.Similarity.OriginY, 4000000);
    EXPECT_EQ(transform.Similarity.TransX, 1000);
    EXPECT_EQ(transform.Similarity.Rotation, 12.5);
    EXPECT_EQ(transform.Similarity.Scale, 1.0001);
    EXPECT_EQ(transform.Similarity.TransZ, 1.25);
    EXPECT_EQ(transform.Similarity.SlopeY, 0.001);
    EXPECT_EQ(transform.Similarity.SlopeX, -0.002);
    ASSERT_EQ(transform.ControlPoints.GetCount(), 1);
    const CCtrlPnt* p = transform.ControlPoints.GetAt(0);
    EXPECT_EQ(p->DestId, "1");
    EXPECT_EQ(p->DestY, 200);
    EXPECT_EQ(p->UseHorizontal, 1);
    EXPECT_EQ(p->UseVertical, 0);
    EXPECT_DOUBLE_EQ(p->SourceY, 0.3);
    EXPECT_DOUBLE_EQ(p->SourceX, 0.4);

    // A wrong tag: the record fails, the other fields still apply.
    EXPECT_EQ(replay("HA,N 1.0,X 2.0,TH3.0,TE4.0,RT5.0,SC1.0"), 0);
    EXPECT_EQ(transform.Similarity.OriginY, 1);
    EXPECT_EQ(transform.Similarity.TransX, 4);
    transformServices() = TransformServices();
}

// Fields are found past characters of any script, blanks and control
// characters, long or short, the same as past plain letters.
TEST_F(RecordReplay, ScanFieldsAfterNamesOfAnyScript)
{
    struct Case { const char* name; };
    const Case cases[] = {{"plain"}, {"日本語の走査ファイル名"}, {"a b\tc\x01d"}, {"Ωmega_Ünïcödé_名前_long_name"},
                          {"한국어_스캔_파일_이름"}, {"ＦＵＬＬＷＩＤＴＨ"}};
    apply(raw.ReplayState(), Switches{0, 0, 0, 1});
    ASSERT_EQ(replay(QStringLiteral("OC,OP1,N 1.0,E 2.0,EL3.0,--x")), 1);
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(replay(QStringLiteral("SC,TY1,FI/s/") + name + QStringLiteral(".pts,NP-1,HS0.125,VS0.25")), 1)
            << c.name;
        const COsScan* scan = LastScanOf(survey());
        ASSERT_NE(scan, nullptr);
        EXPECT_EQ(scan->GetScanFile(), name) << c.name;
        EXPECT_EQ(scan->GetAngleResolutionHz(), 0.125) << c.name;
        EXPECT_EQ(scan->GetAngleResolutionV(), 0.25) << c.name;
        EXPECT_EQ(scan->GetAreaType(), QStringLiteral("ScanAreaPolygon")) << c.name;
    }
}

// A record short of a field its handler reads gives 0 and leaves the job
// transformation as it was, even in a live replay.
TEST_F(RecordReplay, ShortTransformationRecordsChangeNothing)
{
    CTransform transform;
    CRawRecordReplay::Services s;
    s.transform = [&transform] { return &transform; };
    interp.SetServices(s);
    transformServices().jobPoint = [](const QString&, QString* desc, double* n, double* e, double* z) {
        *desc = "stn";
        *n = *e = *z = 1;
        return true;
    };
    const char* const records[] = {
        "HA,N 4000000.0000,E 500000.0000,TH2000.0000,TE1000.0000,RT12.5",
        "VA,PV3,N 0.0,E 0.0,LZ1.2500,SO0.00100",
        "CT,PN1",
        "RP,PN1,N 300.0,E 400.0",
    };
    apply(raw.ReplayState(), Switches());
    for (const char* r : records) {
        EXPECT_EQ(replay(QString::fromLatin1(r)), 0) << r;
        EXPECT_EQ(transform.Method, 0) << r;
        EXPECT_EQ(transform.Similarity.OriginY, 0) << r;
        EXPECT_EQ(transform.Similarity.TransZ, 0) << r;
        EXPECT_EQ(transform.ControlPoints.GetCount(), 0) << r;
    }
    transformServices() = TransformServices();
}

namespace {

// A log with the cases of the conversion: records before any set-up or scan,
// LS before and after OC, orientation by azimuth and by a known point, a
// set-up time in capitals, scans of several types with their notes.
const QStringList kSurveyLog = {
    QStringLiteral("JB,NMSite & <North>,DT03-15-2011,TM14:05:09"),
    QStringLiteral("--setup_time,DT01-01-2011,TM00:00:00"),
    QStringLiteral("BK,OP1,BP1,BS10.0000,BC0.0000"),
    QStringLiteral("SC,TY0,FI\\early.pts,NP-1,HS0.01,VS0.01"),
    QStringLiteral("OC,OP1,N 100.0000,E 200.0000,EL10.0000,--stn"),
    QStringLiteral("--scan_mode_rate,MO1,RA1"),
    QStringLiteral("LS,HI1.500,HR2.000"),
    QStringLiteral("BK,OP1,BP0,BS90.3000,BC0.0000"),
    QStringLiteral("--SETUP_TIME,DT01-02-2012,TM08:00:00"),
    QStringLiteral("SS,OP1,FP5,AR0.0000,ZE90.0000,SD10.000,--x"),
    QStringLiteral("LS,HI1.650,HR2.000"),
    QStringLiteral("OC,OP2,N 110.0000,E 210.0000,EL,--stn2"),
    QStringLiteral("BK,OP2,BP1,BS45.0000,BC0.0000"),
    QStringLiteral("--setup_time,DT03-15-2011,TM14:05:09"),
    QStringLiteral("SC,TY1,FI\\Data\\Scans\\Job1_3.xyz,NP-1,HS0.010000,VS0.020000"),
    QStringLiteral("--scan_time,DT03-15-2011,TM14:05:09,DT03-15-2011,TM14:10:00"),
    QStringLiteral("--scan_mode_rate,MO1,RA3"),
    QStringLiteral("--scan_dist_filter,FL1,MN0.500000,MX90000.001000"),
    QStringLiteral("--scan_def_dir,HZ7.000000,ZE1.500000"),
    QStringLiteral("--scan_def_dir,HZ-0.500000,ZE7.000000"),
    QStringLiteral("SC,TY2,FI/home/u/scans/dome.pts,NP-1,HS0.1,VS0.1"),
    QStringLiteral("--scan_def_dir,HZ1.000000,ZE1.000000"),
    QStringLiteral("SC,TY3"),
    QStringLiteral("--a note that builds nothing"),
};

QString xpath(const QString& path, const char* expr)
{
    QString out;
    if (qvtest::RunXmllint({QStringLiteral("--xpath"), QString::fromLatin1(expr), path}, &out) != 0)
        return QStringLiteral("<xpath failed: %1>").arg(out);
    return out.trimmed();
}

} // namespace

TEST_F(RecordReplay, ConversionBuildsTheSurveyOfTheLog)
{
    const QString rawPath = job.rawFile(kSurveyLog);
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    ASSERT_EQ(raw.RebuildSurveyData(), 1);

    COsSurvey* s = survey();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), QStringLiteral("Site & <North>"));
    ASSERT_EQ(s->GetInstrumentSetups().GetCount(), 2);
    auto* first = dynamic_cast<COsInstrumentSetup*>(s->GetInstrumentSetups().GetAt(0));
    auto* second = dynamic_cast<COsInstrumentSetup*>(s->GetInstrumentSetups().GetAt(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetInstrumentHeight(), NOVALUE) << "OC before any LS";
    EXPECT_EQ(second->GetInstrumentHeight(), 1.65) << "the last LS before the OC";
    EXPECT_EQ(first->GetSetupMethod(), QStringLiteral("setOrientation")) << "BP0";
    EXPECT_EQ(second->GetSetupMethod(), QStringLiteral("knownBacksight"));
    EXPECT_DOUBLE_EQ(first->GetOrientationAzimuth(), 90.5) << "packed degrees";
    EXPECT_EQ(first->GetTimeStamp(), QStringLiteral("2012-01-02T08:00:00"));
    EXPECT_EQ(second->GetTimeStamp(), QStringLiteral("2011-03-15T14:05:09"));
    EXPECT_FALSE(second->GetInstrumentPoint().hasValue_Elevation()) << "a 2D station";
    EXPECT_EQ(first->GetScans().GetCount(), 0) << "scan and notes before the set-up find no target";
    ASSERT_EQ(second->GetScans().GetCount(), 2) << "a short SC record makes no scan";
    const COsScan* polygon = second->GetScans().GetAt(0);
    const COsScan* dome = second->GetScans().GetAt(1);
    EXPECT_EQ(polygon->GetName(), QStringLiteral("2_1"));
    EXPECT_EQ(dome->GetName(), QStringLiteral("2_2"));
    EXPECT_EQ(polygon->GetAreaType(), QStringLiteral("ScanAreaPolygon"));
    EXPECT_EQ(dome->GetAreaType(), QStringLiteral("ScanAreaFullDome"));
    EXPECT_EQ(polygon->GetScanFile(), QStringLiteral("Job1_3"));
    EXPECT_EQ(dome->GetScanFile(), QStringLiteral("dome"));
    EXPECT_EQ(polygon->GetTimeModified(), QStringLiteral("2011-03-15T14:10:00"));
    EXPECT_EQ(polygon->GetScanRate(), QStringLiteral("Adaptive"));
    EXPECT_EQ(polygon->GetMinDistance(), 0.5);
    EXPECT_EQ(polygon->GetMaxDistance(), 0.0) << "out of range";
    EXPECT_EQ(polygon->GetHorizontalAngles().size(), 2);
    EXPECT_EQ(dome->GetHorizontalAngles().size(), 1) << "notes go to the scan just made";

    // The exported file, read back by xmllint.
    qvtest::TempFolder out;
    const QString path = out.file(QStringLiteral("export.xml"));
    ASSERT_EQ(doc->SaveToFile(path, 1, 0, 0, 1, 1, 1), 1);
    QString lint;
    const int code = qvtest::RunXmllint({QStringLiteral("--noout"), path}, &lint);
    if (code == -1)
        GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(code, 0) << lint.toStdString();
    struct Query { const char* xpath; const char* want; };
    const Query queries[] = {
        {"count(/*[local-name()='LandXML']/*[local-name()='Survey']/*[local-name()='InstrumentSetup'])", "2"},
        {"count(//*[local-name()='OstrelLandXML']//*[local-name()='Scan'])", "2"},
        {"count(//*[local-name()='OstrelLandXML']//*[local-name()='ScanDefPoints'])", "3"},
        {"string(//*[local-name()='OstrelLandXML']//*[local-name()='InstrumentSetup'][1]/@tpsSetupMethod)",
         "setOrientation"},
        {"string(//*[local-name()='OstrelLandXML']//*[local-name()='InstrumentSetup'][2]/@uniqueID)", "TPSSetupID_2"},
        {"string(//*[local-name()='InstrumentSetup'][@id='TPSSetupID_1']/*[local-name()='InstrumentPoint']/@timeStamp)",
         "2012-01-02T08:00:00"},
        {"string(//*[local-name()='InstrumentSetup'][@id='TPSSetupID_2']/@instrumentHeight)", "1.65"},
        {"string(//*[local-name()='Scan'][@name='2_1']/@TimeEnded)", "2011-03-15T14:10:00"},
        {"string(//*[local-name()='OstrelLandXML']/*[local-name()='Survey']/@name)", "Site & <North>"},
    };
    for (const Query& q : queries)
        EXPECT_EQ(xpath(path, q.xpath), QString::fromLatin1(q.want)) << q.xpath;
}

// A pass hands installed hooks every record; with the default hooks the
// shots and points are not handed over at all, and the export is the same.
TEST_F(RecordReplay, ConversionIsTheSameWhetherShotsReachTheHooksOrNot)
{
    QStringList log = kSurveyLog;
    log << QStringLiteral("SP,PN7,N 1.0,E 2.0,EL3.0,--a") << QStringLiteral("MO,AD0,UN0")
        << QStringLiteral("TR,OP1,FP8,AR0,ZE90,SD5") << QStringLiteral("OB,OP1,FP9,AZ0,ZE90,SD5")
        << QStringLiteral("DP,PN7") << QStringLiteral("OC,OP3,N 5.0,E 6.0,EL7.0,--late")
        << QStringLiteral("SC,TY0,FI/s/late.pts,NP-1,HS0.1,VS0.1") << QStringLiteral("--scan_mode_rate,MO0,RA0");
    const QString rawPath = job.rawFile(log);
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    qvtest::TempFolder out;
    const QString heard = out.file(QStringLiteral("heard.xml"));
    const QString unheard = out.file(QStringLiteral("unheard.xml"));

    hooks.reached.clear();
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    for (H h : {H::SideShot, H::PointStore, H::Units, H::TraverseShot, H::AzimuthShot, H::DeletedPoint})
        EXPECT_TRUE(hooks.reached.contains(h)) << "handler " << int(h);
    ASSERT_EQ(doc->SaveToFile(heard, 1, 0, 0, 1, 1, 1), 1);

    interp.SetHooks(nullptr);
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    ASSERT_EQ(survey()->GetInstrumentSetups().GetCount(), 3);
    ASSERT_EQ(doc->SaveToFile(unheard, 1, 0, 0, 1, 1, 1), 1);
    QFile a(heard), b(unheard);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The header's time of writing may tick between the two saves.
    const auto withoutWritingTime = [](QByteArray text) {
        return QString::fromUtf8(text).replace(QRegularExpression(QStringLiteral(" time=\"[0-9:]*\"")), QString());
    };
    const QByteArray heardText = a.readAll();
    EXPECT_TRUE(heardText.contains("late")) << "the set-up after the shots is written";
    EXPECT_TRUE(heardText.contains(" time=\"")) << "the header carries its time";
    EXPECT_EQ(withoutWritingTime(heardText), withoutWritingTime(b.readAll()));
}

// An export reads the job and leaves it as it was: raw file, point file,
// replay state, station state, orientation and next point ID.
TEST_F(RecordReplay, ConversionLeavesTheJobAsItWas)
{
    const QString rawPath = job.rawFile(kSurveyLog);
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    job.nextPointId = QStringLiteral("unchanged");
    RawReplayState& r = raw.ReplayState();
    r.instrumentHeight = 3.0;
    r.nextPointText = QStringLiteral("41");
    r.jobDate = QStringLiteral("12-31-2025");
    r.lookupSecond = 1;
    job.stat.ActiveFigure = 4;
    orientation.BacksightAzimuth = 5.0;
    const QByteArray rawBefore = job.dir.read(QStringLiteral("job.raw"));
    const QByteArray pointsBefore = job.dir.read(QStringLiteral("job.dbf"));

    hooks.scribble = true;
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    EXPECT_FALSE(hooks.reached.isEmpty()) << "the handlers ran, on copies";
    EXPECT_EQ(survey()->GetInstrumentSetups().GetCount(), 2);

    EXPECT_EQ(r.instrumentHeight, 3.0);
    EXPECT_EQ(r.nextPointText, QStringLiteral("41"));
    EXPECT_EQ(r.jobDate, QStringLiteral("12-31-2025"));
    EXPECT_EQ(r.averagingMethod, 0);
    EXPECT_EQ(r.lookupSecond, 1) << "the touched-ids switch stays as the last pass left it";
    EXPECT_EQ(r.surveyData, 0);
    EXPECT_EQ(job.stat.ActiveFigure, 4);
    EXPECT_EQ(orientation.BacksightAzimuth, 5.0);
    EXPECT_EQ(job.nextPointId, QStringLiteral("unchanged"));
    EXPECT_EQ(job.dir.read(QStringLiteral("job.raw")), rawBefore);
    EXPECT_EQ(job.dir.read(QStringLiteral("job.dbf")), pointsBefore);

    // A second export starts from an empty survey.
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    EXPECT_EQ(survey()->GetInstrumentSetups().GetCount(), 2);
}

// Names with every XML special character and characters XML cannot carry
// still give a file xmllint reads, with the names intact.
TEST_F(RecordReplay, HostileNamesAreEscaped)
{
    const QString name = QStringLiteral("A&B<C>\"D\"'E'") + QChar(0x01) + QStringLiteral("F");
    const QString rawPath = job.rawFile({
        QStringLiteral("JB,NM") + name + QStringLiteral(",DT03-15-2011,TM14:05:09"),
        QStringLiteral("OC,OP") + name + QStringLiteral(",N 1.0,E 2.0,EL3.0,--x"),
        QStringLiteral("SC,TY0,FI/x/") + name + QStringLiteral(".pts,NP-1,HS0.1,VS0.1"),
    });
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    qvtest::TempFolder out;
    const QString path = out.file(QStringLiteral("export.xml"));
    ASSERT_EQ(doc->SaveToFile(path, 1, 0, 0, 1, 1, 1), 1);
    QString lint;
    const int code = qvtest::RunXmllint({QStringLiteral("--noout"), path}, &lint);
    if (code == -1)
        GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(code, 0) << lint.toStdString();
    EXPECT_EQ(xpath(path, "string(//*[local-name()='InstrumentSetup']/@stationName)"),
              QStringLiteral("A&B<C>\"D\"'E'F"));
    EXPECT_EQ(xpath(path, "string(//*[local-name()='Scan']/@name)"), QStringLiteral("1_1"));
}

// A file that is not a raw file at all gives an empty survey, not a crash;
// one that cannot be opened leaves the survey empty and says so.
TEST_F(RecordReplay, UnreadableFilesGiveAnEmptySurvey)
{
    job.dir.write(QStringLiteral("junk.raw"), QByteArray("\x00\xff\x13,,,,OC\n\n\n--\nSC,TY", 24));
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(job.dir.file(QStringLiteral("junk.raw")), 1), 1);
    EXPECT_EQ(raw.RebuildSurveyData(), 1);
    EXPECT_EQ(survey()->GetInstrumentSetups().GetCount(), 0);

    CTDSRaw missing;
    missing.SetRecordInterpreter(&interp);
    EXPECT_EQ(missing.OpenForJob(job.dir.file(QStringLiteral("no/such/folder/job.raw")), 1), 0);
    EXPECT_EQ(missing.RebuildSurveyData(), 0);
    EXPECT_EQ(survey()->GetInstrumentSetups().GetCount(), 0) << "the export goes on with the empty survey";
}

// A line longer than any record buffer is one record: its tail never reads
// as a record of its own.
// A description runs to the end of the record, commas and all, whether the
// line is split at once or read through the shared field reader.
TEST(RecordPoint, DescriptionKeepsItsCommas)
{
    struct Case { const char* line; const char* desc; };
    const Case cases[] = {
        {"SP,PN5,N 1.0,E 2.0,EL3.0,--oak, old", "oak, old"},
        {"SP,PN5,N 1.0,E 2.0,EL3.0,--oak, old\r\n", "oak, old"},
        {"SP,PN5,N 1.0,E 2.0,EL3.0,--a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q"},
        {"SP,PN5,N 1.0,E 2.0,EL3.0,--", ""},
    };
    for (const Case& c : cases) {
        Pnt p;
        EXPECT_EQ(CRawRecordReplay::ReadRecordPoint(QString::fromLatin1(c.line), p), 1) << c.line;
        EXPECT_EQ(p.GetDesc(), QString::fromLatin1(c.desc)) << c.line;
        EXPECT_EQ(p.GetZ(), 3.0) << c.line;
    }
}

// The head of a record read alone reads as it does in the whole split,
// whatever comes after it; a field past the head is a short record.
TEST(RecordFieldsHead, ReadsAsTheWholeRecord)
{
    constexpr int kHead = 5;
    const char* const lines[] = {
        "EP,TM10:11:12.0000,LA34.00000000000,LN-119.80000000000,HT100.0000,RN0.0100,RE0.0100,RV0.0200,DH1.0",
        "EP,TM1,LA2,LN3,HT4,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s",
        "EP,TM1,LA2,LN3,HT4,RN0.1\r\n,RE0.2",
        "EP,TM1,LA2\r,LN3,HT4",
        "EP,,,TM1,,LA2,LN3,HT4",
        "EP,TM1,LAx,LN3,HT4",
        "EP,TM1,LA2",
        "EP,TM1,LA2,LN3,HT",
        // Commas and line ends on either side of a step of the split.
        "EP,TM10:11:12.000,LA34.00000000000,LN-119.80000000000,,,,HT100.0000",
        "EP,TM10:11:12.0000,LA34.0000000000\n,LN-119.8,HT100.0",
        "EP,TM10:11:12.00,,LA3,LN4,HT5\r",
        "EP,TM1,LA2,LN3,HT4,a,b,c,d,e,f,g,h,i,j,k",
        "EP,TM1,LA2,LN3,HT4,a,b,c,d,e,f,g,h,i,j,k,l",
        ",,,,,,,,,,,,,,,,EP,TM1,LA2,LN3,HT4",
        "EP",
        "EP,",
    };
    for (const char* text : lines) {
        const QString line = QString::fromLatin1(text);
        SCOPED_TRACE(text);
        RecordFields whole(line), head(line, kHead);
        for (int i = 0; i < kHead; ++i) {
            // The shared field reader is the rule.
            QStringView byReader;
            QString readerHolder;
            const bool there = CTDSRaw::GetFieldView(line, i, QStringView(), byReader, readerHolder, 1) == 1;
            double byReaderNumber = -1.0;
            const bool number = CTDSRaw::GetFieldDouble(line, i, u"LA", byReaderNumber, 1) == 1;
            QString a, b;
            const QStringView wholeView = whole.view(i, u"", a);
            EXPECT_EQ(head.view(i, u"", b), wholeView) << i;
            if (there)
                EXPECT_EQ(wholeView, byReader) << i;
            double x = -1.0, y = -1.0;
            EXPECT_EQ(whole.read(i, u"LA", x), number) << i;
            EXPECT_EQ(head.read(i, u"LA", y), number) << i;
            EXPECT_EQ(x, byReaderNumber) << i;
            EXPECT_EQ(y, byReaderNumber) << i;
        }
        EXPECT_EQ(head.complete(), whole.complete());
        EXPECT_EQ(head.result(), whole.result());
        QString holder;
        head.view(kHead, u"", holder);
        EXPECT_FALSE(head.complete()) << "nothing past the head is read";
    }
}

TEST_F(RecordReplay, LongLineIsOneRecord)
{
    QString line = QStringLiteral("OC,OP1,N 1.0,E 2.0,EL3.0,--");
    line += QString(2047 - line.size(), u'x');
    line += QStringLiteral("OC,OP2,N 1.0,E 2.0,EL3.0,--y");
    raw.Close();
    ASSERT_EQ(raw.OpenForJob(job.rawFile({line}), 1), 1);
    ASSERT_EQ(raw.RebuildSurveyData(), 1);
    ASSERT_EQ(survey()->GetInstrumentSetups().GetCount(), 1);
    EXPECT_EQ(survey()->GetInstrumentSetups().GetAt(0)->GetStationName(), QStringLiteral("1"));
}

// The last CS record of a live replay decides the reopened job's
// coordinate system; checks, exports, transformation passes and stake
// reports leave it, and so does a record without its key field.
TEST_F(RecordReplay, CoordinateSystemRecordSetsTheJobKeyOnlyLive)
{
    QStringList keys;
    int reloads = 0;
    CRawRecordReplay::Services s = services();
    s.setCoordSysKey = [&keys](const QString& key) { keys << key; };
    s.reloadGnssJobSystem = [&reloads] { ++reloads; };
    interp.SetServices(s);

    struct Case { const char* line; Switches switches; bool checked; int result; QStringList keys; };
    const Case cases[] = {
        {"CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN", {}, false, 1, {"UTM83-11"}},
        {"CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN", {}, true, 1, {}},
        {"CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN", {.g = 1}, false, 1, {}},
        {"CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN", {.s = 1}, false, 1, {}},
        {"CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN", {.survey = 1}, false, 1, {}},
        {"CS,CO3,ZGUTM NAD83,ZXUTM83-11,DN", {}, false, 0, {"UTM83-11"}},
        {"CS,CO3,ZGUTM NAD83", {}, false, 0, {}},
    };
    for (const Case& c : cases) {
        keys.clear();
        reloads = 0;
        hooks.reached.clear();
        apply(raw.ReplayState(), c.switches);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(c.checked ? interp.ReplayRecord(raw, line, nullptr) : replay(line), c.result) << c.line;
        EXPECT_EQ(keys, c.keys) << c.line;
        EXPECT_EQ(reloads, int(c.keys.size())) << c.line << ": the GNSS conversion follows each key";
    }

    // Two records in one pass: the second one's key is the job's.
    keys.clear();
    apply(raw.ReplayState(), Switches());
    replay(QStringLiteral("CS,CO3,ZGUTM NAD83,ZNUTM83-11,DN"));
    replay(QStringLiteral("CS,CO3,ZGUTM WGS84,ZNUTM84-32N,DN"));
    EXPECT_EQ(keys.last(), QStringLiteral("UTM84-32N"));
}

// A VA record's GN text is the reopened job's vertical reference, in a live
// replay with a station state only; an older record without it is judged as
// before and changes no reference.
TEST_F(RecordReplay, VerticalAdjustRecordSetsTheJobsVerticalReferenceOnlyLive)
{
    QStringList datums;
    int reloads = 0;
    CRawRecordReplay::Services s = services();
    s.setVerticalDatum = [&datums](const QString& text) { datums << text; };
    s.reloadGnssJobSystem = [&reloads] { ++reloads; };
    interp.SetServices(s);

    const char* full = "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GN3:g2012a.bin";
    struct Case { const char* line; Switches switches; bool checked; int result; QStringList datums; };
    const Case cases[] = {
        {full, {}, false, 1, {"3:g2012a.bin"}},
        {full, {}, true, 1, {}},
        {full, {.survey = 1}, false, 1, {}},
        {"VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000", {}, false, 1, {}},
        {"VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GN", {}, false, 1, {""}},
    };
    for (const Case& c : cases) {
        datums.clear();
        reloads = 0;
        apply(raw.ReplayState(), c.switches);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(c.checked ? interp.ReplayRecord(raw, line, nullptr) : replay(line), c.result) << c.line;
        EXPECT_EQ(datums, c.datums) << c.line;
        EXPECT_EQ(reloads, int(c.datums.size())) << c.line;
    }
}
