// Raw records as the ASCII export reads them: parsing line by line, the
// refresh from a job point, the columns of an output format and the list.
// Outside checks: GeographicLib's GeoConvert for packed DMS, the system's
// leap-second list and date(1) for GPS and UTC times.
#include "exchange/ascii/AsciiOutEngine.h"
#include "exchange/ascii/RawRecord.h"
#include "gnss/core/G2.h"
#include "job/RawTestSupport.h"
#include "job/points/db/JobPoint.h"
#include "measure/averaging/CoordAverager.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Line.h"
#include "tools/units/UnitCodes.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

namespace {

// The sentinel is checked with EXPECT_EQ in the tests below, so it must compare equal to itself; a
// NaN could not serve here.
constexpr double NV = CRawRecord::NoValue;

// Gives the trimmed standard output of an outside program, or an empty string when the program is
// not on the search path. Callers therefore treat an empty result, or a failed search of their
// own, as a reason to skip and not as a wrong value.
QString run(const QString& tool, const QStringList& args, const QByteArray& input = {})
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    // Closing the write channel sends the child end of file. Without it a tool that reads its
    // input to the end would sit until the 30 second wait runs out.
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Holds what a record needs to parse and format: the utility, the averaging manager and a format
// list. CRawRecord reaches the first two through static setters, so they are shared by all records
// of the process and must be installed before a test body and withdrawn after it.
class RawRecordFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test formats records
        // without its resource strings.
        ASSERT_TRUE(app.GetResourceModule());
        app.CreateUtility();
        CRawRecord::SetUtility(&app.utility);
        CRawRecord::SetAveragingManager(&manager);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown. Clearing the static pointers first
        // keeps CRawRecord from holding addresses of objects that no longer exist.
        CRawRecord::SetUtility(nullptr);
        CRawRecord::SetAveragingManager(nullptr);
    }
    // A format of the given columns, chosen by the export's output settings.
    CAsciiOutSpec& Spec(const QList<int>& codes, int timeStyle = 0, int prec = 3, int delim = 0, int angular = 0,
                        int averaged = 0)
    {
        // The counter gives each call its own format name (Test1, Test2 and so on). SetAll selects
        // the format by name, so a second call within one test cannot pick up the columns of the
        // first.
        auto* f = new CAsciiOutFormat;
        const QString name = QStringLiteral("Test%1").arg(++formats);
        f->Set(name, &codes, 0, 0, timeStyle);
        list.Add(f);
        // The previous spec is destroyed here, which ends the life of a reference returned by an
        // earlier call. Tests read the member again after each call.
        spec = std::make_unique<CAsciiOutSpec>(&list);
        QString error;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a reference.
        EXPECT_EQ(spec->SetAll(QString(), prec, delim, angular, 0, averaged, name, &list, &error), 1)
            << error.toStdString();
        return *spec;
    }
    // Formats one record and hands back the text. The starting text makes a FormatLine that
    // reports success without writing show up in the comparison.
    QString Line(CRawRecord& r, const CAsciiOutSpec& s)
    {
        QString out = QStringLiteral("untouched");
        EXPECT_TRUE(r.FormatLine(&s, &out));
        return out;
    }
    // Registers an averager for a point of the given name. The point itself stays owned by the
    // fixture's vector; since that holds pointers, its growth does not move the points the
    // averagers refer to.
    void AddAverager(const QString& id)
    {
        auto* point = new CgPoint;
        point->setName(id);
        points.emplace_back(point);
        auto* av = new CCoordAverager;
        av->SetPoint(point);
        manager.AddAverager(av);
    }

    // Declaration order matters: members are destroyed in reverse, so the spec goes before the
    // list it was built on, and the list before the settings store it was given.
    RawTestApp app;
    CCoordAv_CollectionManager manager;
    CSettingsXML store;
    CAsciiOutFormatCollection list{&store};
    std::unique_ptr<CAsciiOutSpec> spec;
    std::vector<std::unique_ptr<CgPoint>> points;
    int formats = 0;
};

// Each case feeds its lines in order to one fresh record and then looks at the fields, so a case
// with several lines also shows what a later line overwrites and what it leaves alone.
TEST_F(RawRecordFixture, LinesFillTheFieldsTheirCodesAndTagsName)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        std::function<void(const CRawRecord&)> check;
    };
    const Case cases[] = {
        {"GS point", {"GS,PN12,N 5012.3456,E 3021.6543,EL101.2345,--CP"},
         [&](const CRawRecord& r) {
             // The tag is cut off and the rest is the value: PN12 gives 12, and "N 5012.3456"
             // gives 5012.3456 with the blank skipped.
             EXPECT_EQ(r.m_name, "12");
             EXPECT_DOUBLE_EQ(r.m_north, 5012.3456);
             EXPECT_DOUBLE_EQ(r.m_east, 3021.6543);
             EXPECT_DOUBLE_EQ(r.m_elev, 101.2345);
             EXPECT_EQ(r.m_desc, "CP");
             EXPECT_EQ(r.m_kind, CLoadStr(16044));
             EXPECT_EQ(r.IsPointRecord(), 1);
         }},
        {"free text keeps its commas", {"GS,PN12,N 1,E 2,EL3,--Fence, north side"},
         [](const CRawRecord& r) { EXPECT_EQ(r.m_desc, "Fence, north side"); }},
        {"GK kind", {"GK,PN7,N 1,E 2,EL3,--"},
         [](const CRawRecord& r) {
             EXPECT_EQ(r.m_kind, CLoadStr(16045));
             EXPECT_EQ(r.m_desc, "");
         }},
        {"SP gives only the name", {"SP,PN12,N 1.5,E 2.5,EL3.5,--X"},
         [](const CRawRecord& r) {
             // The SP line does carry coordinates and a description, yet they are not taken. It
             // still counts as a point record, so it ends the group of lines that belongs to it.
             EXPECT_EQ(r.m_name, "12");
             EXPECT_EQ(r.m_north, NV);
             EXPECT_EQ(r.m_desc, "");
             EXPECT_EQ(r.m_kind, CLoadStr(16046));
             EXPECT_EQ(r.IsPointRecord(), 1);
         }},
        {"AP, SS and TR kinds", {"AP,PN3", "SS,OP1,FP44,AR0,ZE90,SD1"},
         [](const CRawRecord& r) {
             // Both lines go into the same record: the name 3 from AP is replaced by the foresight
             // name in FP44, and the kind is that of the last line.
             EXPECT_EQ(r.m_name, "44");
             EXPECT_EQ(r.m_kind, CLoadStr(16048));
         }},
        {"TR kind", {"TR,OP1,FP45"}, [](const CRawRecord& r) { EXPECT_EQ(r.m_kind, CLoadStr(16049)); }},
        {"empty field keeps its place", {"BL,DCROVER,,DX1"}, [](const CRawRecord& r) { EXPECT_EQ(r.Notes().dx, "1"); }},
        {"baseline as the writer puts it",
         {"BL,DCROVER,PNG1,DX1.0000,DY-2.0000,DZ0.5000,--Fence north,GM3,CL1,HP0.005,VP0.008"},
         [](const CRawRecord& r) {
             // Baseline values stay as text, so the trailing zeros of 1.0000 survive. HP and VP
             // are found although they stand behind the free-text field.
             EXPECT_EQ(r.Notes().dx, "1.0000");
             EXPECT_EQ(r.Notes().dy, "-2.0000");
             EXPECT_EQ(r.Notes().dz, "0.5000");
             EXPECT_EQ(r.Notes().hp, "0.005");
             EXPECT_EQ(r.Notes().vp, "0.008");
         }},
        {"codes are case-sensitive, tags are not", {"gs,PN12", "GS,pn13,n 1,e 2,el3"},
         [](const CRawRecord& r) {
             // The first line has a lower-case code and is passed over, so 12 never arrives. The
             // second has a proper code with lower-case tags and is read in full.
             EXPECT_EQ(r.m_name, "13");
             EXPECT_DOUBLE_EQ(r.m_elev, 3.0);
         }},
        {"not a number stays without value", {"GS,PN1,N abc,E 2,EL"},
         [](const CRawRecord& r) {
             // A field that fails to convert does not stop the line: north has no number and EL
             // has nothing after its tag, but east between them is still read.
             EXPECT_EQ(r.m_north, NV);
             EXPECT_DOUBLE_EQ(r.m_east, 2.0);
             EXPECT_EQ(r.m_elev, NV);
         }},
        {"EP horizontal precision", {"EP,TM01:02:03.2500,LA1.5,LN-2.5,HT3.0000,RH0.0120,RV0.0250,DH0.9"},
         [](const CRawRecord& r) {
             EXPECT_EQ(r.m_epochTime, "01:02:03.2500");
             EXPECT_DOUBLE_EQ(r.m_lat, 1.5);
             EXPECT_DOUBLE_EQ(r.m_lon, -2.5);
             // A single horizontal precision RH serves for both north and east, so slots 0 and 1
             // hold the same text; RV goes to slot 2.
             EXPECT_EQ(r.m_prec[0], "0.0120");
             EXPECT_EQ(r.m_prec[1], "0.0120");
             EXPECT_EQ(r.m_prec[2], "0.0250");
         }},
        {"EP north and east precision", {"EP,TM1,LA1,LN2,HT3,RN0.0030,RE0.0040,RV0.0080"},
         [](const CRawRecord& r) {
             EXPECT_EQ(r.m_prec[0], "0.0030");
             EXPECT_EQ(r.m_prec[1], "0.0040");
             EXPECT_EQ(r.m_prec[2], "0.0080");
         }},
        {"covariance", {"CV,DCROVER,SV11,SC1,XX1e-5,XY2,XZ3,YY4,YZ5,ZZ6"},
         [](const CRawRecord& r) {
             // The scale comes from SC1 and not from SV11 beside it. The six terms are stored in
             // the order XX, XY, XZ, YY, YZ, ZZ, so slot 0 is XX and slot 5 is ZZ.
             EXPECT_EQ(r.Notes().covScale, "1");
             EXPECT_EQ(r.Notes().cov[0], "1e-5");
             EXPECT_EQ(r.Notes().cov[5], "6");
         }},
        {"job date", {"JB,NMjob,DT03-15-2024,TM10:11:12"}, [](const CRawRecord& r) { EXPECT_EQ(r.m_jobDate, "03-15-2024"); }},
        {"statistics not active empties Obs only",
         {"--GNSS Statistics RT: Obs=5,Solution=FIXED", "--GNSS Statistics RT: Not Active", "--GNSS Statistics RT:"},
         [](const CRawRecord& r) {
             // "Not Active" clears the observation count but leaves the solution from the earlier
             // line, and a line with nothing after the colon changes neither.
             EXPECT_EQ(r.Notes().stats[0], "");
             EXPECT_EQ(r.Notes().stats[1], "FIXED");
         }},
        {"keys found where optional parts are left out",
         {"--GNSS Statistics RT: Obs=5,Solution=FIXED,PDOPMax=2.10,SVMin=6,StdDevH=0.010,StdDevV=0.020,"
          "MountPoint=RTCM3"},
         [](const CRawRecord& r) {
             // Slots follow the key and not the position in the line: StdDevV lands in slot 5
             // whichever optional keys are absent. The mount point is stored apart, among the
             // fields handed on to later records.
             EXPECT_EQ(r.Notes().stats[5], "0.020");
             EXPECT_EQ(r.Carried().mountPoint, "RTCM3");
         }},
        {"antenna, times, satellites, logging, instrument",
         {"--Antenna: Desc=ANTX,True=1.750m,Meas=1.800m,ARP_V=0.0mm,ARP_H=0.0mm,NGS_ID=\"AB\",NGS_L1=90.2mm,"
          "NGS_L2=87.1mm",
          "--PP Time: StartWeek=2300,StartSec=100.0,StopWeek=2300,StopSec=200.0", "--GNSS Sat: GPS=8,GLONASS=5",
          "--GNSS Raw Data Logging Started: File=x.T02,Rate=1", "--Instrument Selected: Type=1,Profile=2,Model=Z9"},
         [](const CRawRecord& r) {
             // The eight antenna keys fill slots 0 to 7 in the order written here, and units
             // remain part of the text, as in 87.1mm.
             EXPECT_EQ(r.Carried().antenna[0], "ANTX");
             EXPECT_EQ(r.Carried().antenna[7], "87.1mm");
             EXPECT_EQ(r.Notes().startWeek, "2300");
             EXPECT_EQ(r.Notes().stopSec, "200.0");
             EXPECT_EQ(r.Notes().satGlonass, "5");
             EXPECT_EQ(r.Carried().rate, "1");
             EXPECT_EQ(r.Notes().model, "Z9");
         }},
        {"unknown codes and notes change nothing", {"XX,PN1", "--Something: Obs=3", "G", ""},
         [](const CRawRecord& r) {
             // Neither an unknown two-letter code nor an unknown note touches the record, and it
             // does not become a point record either.
             EXPECT_EQ(r.m_name, "");
             EXPECT_EQ(r.Notes().stats[0], "");
             EXPECT_EQ(r.IsPointRecord(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRawRecord r;
        // ParseLine's result tells whether the line was long enough to hold a code, not whether
        // the code was known: "XX,PN1" gives true, while "G" and the empty line give false.
        for (const QString& l : c.lines)
            EXPECT_EQ(r.ParseLine(l), l.size() >= 2);
        c.check(r);
    }
}

TEST_F(RawRecordFixture, LongLinesAreReadWhole)
{
    // At 1500 characters the description goes well past common fixed line buffers, so a cut
    // anywhere along the way would show as a shorter string.
    const QString desc = QString(1500, QLatin1Char('x'));
    CRawRecord r;
    ASSERT_TRUE(r.ParseLine("GS,PN1,N 1,E 2,EL3,--" + desc));
    EXPECT_EQ(r.m_desc, desc);
}

// Follows a PA line in its two roles. With index 0 it changes the previous record, moving the name
// into the averaging name; with a higher index it marks the record being read and leaves the
// previous one alone.
TEST_F(RawRecordFixture, AveragingIndexZeroMovesTheNameOfThePreviousRecord)
{
    AddAverager("12");
    CRawRecord previous;
    previous.ParseLine("GS,PN12,N 1,E 2,EL3,--CP");
    CRawRecord other;
    other.ParseLine("GS,PN99,N 1,E 2,EL3");

    CRawRecord next;
    next.ParseLine("PA,PN12,TI0", &other); // another name: nothing changes
    EXPECT_EQ(other.m_name, "99");
    EXPECT_EQ(next.m_avgName, "");
    // Here the names match, so previous goes from name 12 to no name and averaging name 12. The
    // record being read gains nothing, which is why next still has an empty averaging name.
    next.ParseLine("PA,PN12,TI0", &previous);
    EXPECT_EQ(previous.m_name, "");
    EXPECT_EQ(previous.m_avgName, "12");
    EXPECT_EQ(next.m_avgName, "");

    // The last argument switches averaging on. It turns the name column into a tag and appends
    // three columns for the averaged coordinates, although the format asks for just 1, 54 and 55.
    Spec({1, 54, 55}, 0, 3, 0, 0, 1);
    EXPECT_EQ(previous.GetAverageTag(spec.get()), "12 AVGMEAS:0");
    EXPECT_EQ(previous.GetAverageTag(nullptr), "");

    CRawRecord third;
    third.ParseLine("PA,PN12,TI3", &previous);
    // The PA line comes before the point line of its group, so the averaging index is already
    // stored when SP supplies the name.
    third.ParseLine("SP,PN12");
    EXPECT_EQ(third.m_avgIndex, 3);
    // Column 1 is the tag, 54 the averaging name and 55 the index. The three appended columns are
    // empty but keep their delimiters until averaged coordinates are set.
    EXPECT_EQ(Line(third, *spec), "12 AVGMEAS:3,12,3,,,");
    // The first two arguments come out swapped: 2.0 and 1.0 print as 1.000,2.000, because the call
    // takes east before north while the line puts north first.
    third.SetAveragedCoords(2.0, 1.0, 3.0);
    EXPECT_EQ(Line(third, *spec), "12 AVGMEAS:3,12,3,1.000,2.000,3.000");
    // With averaging off, column 1 is the plain name again and the three extra columns are gone,
    // though the averaged coordinates are still in the record.
    Spec({1, 54}, 0, 3, 0, 0, 0);
    EXPECT_EQ(Line(third, *spec), "12,12");
}

// Two ways a record gets values other than by parsing: from the record before it, and from the job
// point of its name.
TEST_F(RawRecordFixture, CarriedFieldsAndRefreshFromThePoint)
{
    CRawRecord first;
    first.ParseLine("--Antenna: Desc=ANTX,True=1.750m,Meas=1.800m");
    first.ParseLine("JB,NMjob,DT03-15-2024");
    first.ParseLine("--GNSS Statistics RT: Obs=5,MountPoint=MP1");
    first.ParseLine("EP,TM1,LA1,LN2,HT3,RH0.01,RV0.02");
    first.ParseLine("GS,PN1,N 100,E 200,EL10,--A");
    CRawRecord next;
    next.CopyCarriedFields(&first);
    // A null source is accepted and leaves alone what the call before has copied; the checks below
    // depend on that.
    next.CopyCarriedFields(nullptr);
    // Antenna, job date and mount point describe the session and pass on. The observation count
    // and the epoch time belong to one point and do not.
    EXPECT_EQ(next.Carried().antenna[2], "1.800m");
    EXPECT_EQ(next.m_jobDate, "03-15-2024");
    EXPECT_EQ(next.Carried().mountPoint, "MP1");
    EXPECT_EQ(next.Notes().stats[0], "");
    EXPECT_EQ(next.m_epochTime, "");

    EXPECT_FALSE(first.UpdateFromPoint(nullptr));
    CgPoint p;
    p.setName("1");
    p.setCode("CODE");
    p.setDesc("a note");
    // Half a millimetre off the file's 100: the record takes the new northing but still counts as
    // the same position.
    p.setNorthing(100.0005);
    p.setEasting(200.0);
    p.setElevation(10.0);
    ASSERT_TRUE(first.UpdateFromPoint(&p));
    EXPECT_EQ(first.m_desc, "CODE");
    EXPECT_EQ(first.m_note, "a note");
    EXPECT_DOUBLE_EQ(first.m_north, 100.0005);
    EXPECT_DOUBLE_EQ(first.m_lat, 1.0); // within the tolerance: the GNSS values stay
    EXPECT_EQ(first.m_prec[0], "0.01");
    // Now the elevation alone is off by half a unit. That is enough to drop the latitude, height
    // and precisions together, since they describe a position the point no longer has.
    p.setElevation(10.5);
    ASSERT_TRUE(first.UpdateFromPoint(&p));
    EXPECT_EQ(first.m_lat, NV);
    EXPECT_EQ(first.m_height, NV);
    EXPECT_EQ(first.m_prec[2], "");
}

// A job point's note is its own field (its description is the code), and
// the geodetic position a GNSS occupation gave it replaces the file's; the
// record keeps heights in the job's unit, the point in metres.
TEST_F(RawRecordFixture, JobPointsGiveTheirNoteAndGeodeticPosition)
{
    app.utility.SetUnitLen(UL_UsFoot);
    JobPoint p;
    // Pnt takes east before north, so 200 is the easting and 100 the northing, matching the GS
    // lines below.
    p.Init(Pnt("7", 200.0, 100.0, 10.0, "KERB"), 0);
    p.SetNote("by the gate");
    // 45 / 0.3048006096012192 is 147.6375, the number written after HT, because the file's height
    // is in the job's unit.
    const double hgtFt = 45.0 / 0.3048006096012192; // 45 m in US feet
    struct Case
    {
        const char* ep;
        double lat, lon, hgtMetres;
        bool precKept;
    };
    // The latitude differs by 4e-10 degree and the height by 0.4 mm in the first case, so the
    // precisions stay. In the second the latitude is off by 2e-6 degree, about 0.2 m on the
    // ground, and in the third the height by 2 mm; either one drops them.
    const Case cases[] = {
        // The same position (height within 1 mm once in metres): precisions kept.
        {"EP,TM1,LA49.5,LN-123.25,HT%1,RH0.01,RV0.02", 49.5000000004, -123.25, 45.0004, true},
        {"EP,TM1,LA49.5,LN-123.25,HT%1,RH0.01,RV0.02", 49.500002, -123.25, 45.0, false},
        {"EP,TM1,LA49.5,LN-123.25,HT%1,RH0.01,RV0.02", 49.5, -123.25, 45.002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat);
        CRawRecord r;
        r.ParseLine(QString::fromLatin1(c.ep).arg(hgtFt, 0, 'f', 6));
        r.ParseLine("GS,PN7,N 100,E 200,EL10,--KERB");
        // The precisions given to the point here do not fill the gap when the file's are dropped:
        // slot 0 is expected to be empty then.
        p.SetGeodetic(c.lat, c.lon, c.hgtMetres, 0.01, 0.01, 0.02);
        ASSERT_TRUE(r.UpdateFromPoint(&p));
        EXPECT_EQ(r.m_desc, "KERB");
        EXPECT_EQ(r.m_note, "by the gate");
        // The point's position replaces the file's in all three cases, even where the two agree
        // within the tolerance; what differs between the cases is the fate of the precisions.
        EXPECT_DOUBLE_EQ(r.m_lat, c.lat);
        EXPECT_DOUBLE_EQ(r.m_lon, c.lon);
        EXPECT_NEAR(r.m_height, c.hgtMetres / 0.3048006096012192, 1e-9);
        EXPECT_EQ(r.m_prec[0].isEmpty(), !c.precKept);
    }
    // Without a geodetic position the file's stays.
    p.ClearGeodetic();
    // The file's height of 3 is already in the job's unit, so it must come through as 3 and not be
    // converted as a point's metres would be.
    CRawRecord r;
    r.ParseLine("EP,TM1,LA1,LN2,HT3,RH0.01,RV0.02");
    r.ParseLine("GS,PN7,N 100,E 200,EL10,--KERB");
    ASSERT_TRUE(r.UpdateFromPoint(&p));
    EXPECT_DOUBLE_EQ(r.m_lat, 1.0);
    EXPECT_DOUBLE_EQ(r.m_height, 3.0);
    app.utility.SetUnitLen(UL_Metre);
}

TEST_F(RawRecordFixture, ColumnsDelimitersAndFailures)
{
    CRawRecord r;
    r.ParseLine("GS,PN5,N 10,E 20,EL,--D");
    // With no format, a single column gives an empty text, while a whole line reports failure.
    EXPECT_EQ(r.FormatField(1, nullptr), "");
    QString out = "x";
    EXPECT_FALSE(r.FormatLine(nullptr, &out));

    // Column 99 is unknown and the elevation has no value. Both come out empty but keep their
    // delimiters, so the columns after them do not shift.
    Spec({1, 2, 3, 4, 5, 99});
    EXPECT_EQ(Line(r, *spec), "5,10.000,20.000,,D,");
    // The precision argument is a setting and not a count of decimals: 7 yields twelve. Delimiter
    // 1 is a blank, which leaves two blanks in a row where the elevation is missing.
    Spec({1, 2, 3, 4, 5}, 0, 7, 1);
    EXPECT_EQ(Line(r, *spec), "5 10.000000000000 20.000000000000  D");
    // Under order 2 the axes may trade places. The expectation asks the utility which axis comes
    // first, with 1 standing for east, so 20.0 leads in that case.
    app.utility.SetCoordinateOrder(2);
    Spec({2, 3}, 0, 1);
    const int first = app.utility.AxisAt(0);
    EXPECT_EQ(Line(r, *spec), first == 1 ? "20.0,10.0" : "10.0,20.0");
    // The order is put back because the checks below expect north first again.
    app.utility.SetCoordinateOrder(1);

    // The built-in format of text 21328 shows the note with the description.
    r.m_note = "n";
    CAsciiOutSpec standard(&list);
    ASSERT_EQ(standard.SetAll(QString(), 0, 0, 0, 0, 0, CLoadStr(21328), &list), 1);
    EXPECT_EQ(Line(r, standard), "5,10,20,,D:n");

    // A format that is gone gives no line.
    CAsciiOutSpec missing(&list);
    missing.SetFormatList(&list);
    CAsciiOutFormatCollection other(&store);
    // The format is selected while the list is attached, and the list is then taken away.
    // FormatLine must notice at the time of writing that its format cannot be found, and must also
    // clear the old text from the output.
    ASSERT_EQ(missing.SetAll(QString(), 0, 0, 0, 0, 0, CLoadStr(21328), &list), 1);
    missing.SetFormatList(nullptr);
    out = "x";
    EXPECT_FALSE(r.FormatLine(&missing, &out));
    EXPECT_EQ(out, "");
}

TEST_F(RawRecordFixture, ValuesOutliveTheLineBufferAndEdgeTokens)
{
    // An export reads every line into one buffer: what a record keeps must
    // be its own copy, not a view of that buffer.
    QString buffer = "--Antenna: Desc=ANTX,True=1.750m";
    CRawRecord first;
    first.ParseLine(buffer);
    buffer = "GS,PN12,N 1,E 2,EL3,--Fence, north ,";
    first.ParseLine(buffer);
    // Overwriting the characters exposes a record that kept views, which would now read as a run
    // of x. A QString copy is unharmed even if it shared the data, since fill detaches first.
    buffer.fill(QLatin1Char('x'));
    CRawRecord next;
    next.CopyCarriedFields(&first);
    buffer = "BL,DCROVER,PNG1,DX1,DY2,DZ3,--x,GM3,CL1,HP4,VP";
    next.ParseLine(buffer, &first);
    buffer.fill(QLatin1Char('y'));
    EXPECT_EQ(first.m_name, "12");
    // The description runs to the end of the line, so the blank and the closing comma belong to it
    // and are not taken for a separator.
    EXPECT_EQ(first.m_desc, "Fence, north ,");
    EXPECT_EQ(next.Carried().antenna[1], "1.750m");
    EXPECT_EQ(next.Notes().hp, "4");
    EXPECT_EQ(next.Notes().vp, ""); // a tag with nothing after it at the end of the line

    struct Case
    {
        const char* line;
        std::function<void(const CRawRecord&)> check;
    };
    const Case cases[] = {
        {"GS", [](const CRawRecord& r) { EXPECT_EQ(r.IsPointRecord(), 1); }},
        {"GS,PN7,,N 1,E 2", [](const CRawRecord& r) {
             EXPECT_EQ(r.m_name, "7");
             EXPECT_EQ(r.m_north, NV); // the empty field moved N off its place
         }},
        {"GS,PN7,N 1,E 2,EL3,--", [](const CRawRecord& r) { EXPECT_EQ(r.m_desc, ""); }},
        {"EP,TM1,LA2,LN3,HT4,RH5", [](const CRawRecord& r) {
             // With RH alone, the one value still serves north and east, and the vertical slot
             // stays empty.
             EXPECT_EQ(r.m_prec[1], "5");
             EXPECT_EQ(r.m_prec[2], "");
         }},
        {"--GNSS Sat: GPS=8,", [](const CRawRecord& r) { EXPECT_EQ(r.Notes().satGps, "8"); }},
        {"--GNSS Sat: GPS=8,GLONASS=", [](const CRawRecord& r) { EXPECT_EQ(r.Notes().satGlonass, ""); }},
        {"--PP Time: ,,StartWeek=1", [](const CRawRecord& r) { EXPECT_EQ(r.Notes().startWeek, "1"); }},
        {"PA,PN4,TI2", [](const CRawRecord& r) {
             EXPECT_EQ(r.m_avgName, "4");
             EXPECT_EQ(r.m_avgIndex, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CRawRecord r;
        // Planted so that the case "GLONASS=" proves something: a key with an empty value must
        // overwrite the old text. In a fresh record the field would be empty either way.
        r.NotesToWrite().satGlonass = "old";
        ASSERT_TRUE(r.ParseLine(c.line));
        c.check(r);
    }
}

// Compares the record's own number writer with Qt's for the height column, whose decimals follow
// the format, and the latitude column, which has eleven decimals whatever the format says.
TEST_F(RawRecordFixture, NumberColumnsAreQtsFixedNotation)
{
    // Halves of the last place round away from zero, a negative zero has no
    // sign, large values keep every digit.
    std::vector<double> values = {0.0625, -0.0625, 100.0625, 0.5, 2.5, -2.5, 9.9995, 99.5, -99.5, 0.0, -0.0,
                                  -0.0004, 1e15 + 0.5, 123456.789, 0.125, 5012.3456, 1e300, -7.25e-13};
    // Sixteenths are exact in binary and have up to four decimals, so they give true ties: k = 1
    // is 1000.0625, which lies exactly halfway at three decimals.
    for (int k = -40; k <= 40; ++k)
        values.push_back(k / 16.0 + 1000.0 * k);
    unsigned seed = 12345;
    for (int i = 0; i < 400; ++i) {
        // Unsigned arithmetic wraps by definition and the seed is fixed, so each run tests the
        // same values. They lie between -1000000 and 1000000 before being divided by a power of
        // ten from 0 to 8.
        seed = seed * 1103515245u + 12345u;
        values.push_back((double(seed % 2000001) - 1000000.0) / std::pow(10.0, seed % 9));
    }
    for (int prec = 0; prec <= 7; ++prec) {
        Spec({9, 7}, 0, prec);
        // Asked of the spec because the setting does not equal the number of decimals; setting 7,
        // for one, means twelve.
        const int decimals = spec->GetDecimalPlaces();
        for (double v : values) {
            CRawRecord r;
            r.m_height = v;
            r.m_lat = v;
            ASSERT_EQ(r.FormatField(9, spec.get()), QString::number(v, 'f', decimals)) << v << " " << decimals;
            ASSERT_EQ(r.FormatField(7, spec.get()), QString::asprintf("%.11f", v)) << v;
        }
    }
}

// Numbers are written from their binary value by integer arithmetic where
// it fits and by the general conversion elsewhere: across every magnitude
// either side of that border, near-ties of the last place and the tiny and
// huge, the text stays Qt's fixed notation.
TEST_F(RawRecordFixture, NumbersOfEveryMagnitudeAreQtsFixedNotation)
{
    // Includes decimals that only look like ties, such as 2.675, whose binary value is slightly
    // below it and so rounds to 2.67; whole numbers around 2^53 and 2^63; and the smallest
    // positive double, 4.9e-324.
    std::vector<double> values = {2.675, 1.005, 1.0005, 0.0005000000000000001, 0.1235, 1e-5, 4.35, 0.045,
                                  9007199254740991.0, 9007199254740993.0, 9223372036854775807.0, 1.8e19,
                                  9.223372036854775e21, 1e22, 7.5e-37, 6e-38, 4.9e-324, -1e-300, 0.9999999999995};
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    // A xorshift generator with a fixed seed, so a failure can be repeated. The seed must not be
    // zero, since zero would yield nothing but zeros.
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 4000; ++i) {
        // The shift leaves 53 bits, as many as a double holds, so the division by 2^53 is exact.
        const double mantissa = double(next() >> 11) / double(1ull << 53); // [0, 1)
        const int exponent = int(next() % 220) - 140;                      // 2^-140 .. 2^79
        values.push_back((next() & 1 ? -1.0 : 1.0) * std::ldexp(1.0 + mantissa, exponent));
    }
    for (int prec = 0; prec <= 7; ++prec) {
        Spec({9}, 0, prec);
        const int decimals = spec->GetDecimalPlaces();
        for (double v : values) {
            CRawRecord r;
            r.m_height = v;
            ASSERT_EQ(r.FormatField(9, spec.get()), QString::number(v, 'f', decimals)) << v << " " << decimals;
        }
    }
    // Style 0 writes plain degrees. Values far outside the range of an angle go through as well,
    // so the call neither limits nor wraps its input.
    for (double v : values)
        ASSERT_EQ(CRawRecord::FormatLatLon(v, 0), QString::number(v, 'f', 11)) << v;
}

TEST_F(RawRecordFixture, TheLineBufferIsReusedButCopiesStayAsTheyWere)
{
    CRawRecord longer, shorter;
    longer.ParseLine("GS,PN1000,N 12345.678,E 23456.789,EL345.678,--a long description");
    shorter.ParseLine("GS,PN2,N 1,E 2,EL3,--b");
    Spec({1, 5, 9});
    QString out;
    ASSERT_TRUE(longer.FormatLine(spec.get(), &out));
    // Takes a copy that may share its data with the buffer. Writing the shorter line into the
    // buffer next must not alter this copy, nor leave the tail of the longer line behind in the
    // output.
    const QString kept = out;
    ASSERT_TRUE(shorter.FormatLine(spec.get(), &out));
    EXPECT_EQ(out, "2,b,");
    EXPECT_EQ(kept, "1000,a long description,");
    EXPECT_FALSE(shorter.FormatLine(nullptr, &out));
    EXPECT_EQ(out, "");
}

// Packed form is degrees, a point, two digits of minutes, two of seconds and five decimals of the
// seconds. For 49.123456: 0.123456 x 60 is 7.40736 minutes and 0.40736 x 60 is 24.4416 seconds,
// giving 49.072444160.
TEST_F(RawRecordFixture, PackedDmsMatchesGeoConvert)
{
    // 12.999999999 tests the carry: its seconds are 59.9999964, which round to 60.00000 at five
    // decimals and must move on through the minutes to 13 degrees.
    const double angles[] = {49.123456, -0.123456, 0.0, 12.999999999, -45.5, 89.9999999, 7.00000139, -33.8765432};
    const bool haveTool = !QStandardPaths::findExecutable("GeoConvert").isEmpty();
    EXPECT_EQ(CRawRecord::FormatLatLon(49.123456, 1), "49.072444160");
    EXPECT_EQ(CRawRecord::FormatLatLon(-0.123456, 1), "-0.072444160");
    EXPECT_EQ(CRawRecord::FormatLatLon(NV, 1), "");
    EXPECT_EQ(CRawRecord::FormatLatLon(-0.5, 0), "-0.50000000000");
    // The fixed expectations above have run by now, so a machine without the tool still checks the
    // basic cases.
    if (!haveTool)
        GTEST_SKIP() << "GeoConvert is not installed";
    for (double a : angles) {
        // The tool wants a pair of coordinates, so a longitude of 0 is added and the first word of
        // the answer is kept.
        const QString dms =
            run("GeoConvert", {"-:", "-p", "4"}, QByteArray::number(a, 'f', 10) + " 0\n").split(' ').value(0);
        // DD:MM:SS.sssss followed by the hemisphere.
        const QStringList parts = dms.left(dms.size() - 1).split(':');
        ASSERT_EQ(parts.size(), 3) << dms.toStdString();
        // The hemisphere letter becomes the sign, except that an angle shown as zero gets no
        // minus.
        const QString sign = dms.endsWith('S') && dms != QStringLiteral("00:00:00.00000S") ? "-" : "";
        QString seconds = parts[2];
        seconds.remove('.');
        // Passing the degrees through a number drops their leading zero, while minutes and seconds
        // keep theirs: 00:07:24.44160S becomes -0.072444160.
        const QString expected = sign + QString::number(parts[0].toInt()) + "." + parts[1] + seconds;
        EXPECT_EQ(CRawRecord::FormatLatLon(a, 1), expected) << a;
    }
}

TEST_F(RawRecordFixture, GpsWeekAndSecondsFollowTheLeapSecondList)
{
    int week = -1, seconds = -1;
    // The GPS epoch itself is week 0, second 0. One second earlier is refused, and so is a day
    // that the calendar does not have.
    ASSERT_TRUE(CRawRecord::ToGpsWeekSeconds(1980, 1, 6, 0, 0, 0, &week, &seconds));
    EXPECT_EQ(week, 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_FALSE(CRawRecord::ToGpsWeekSeconds(1980, 1, 5, 23, 59, 59, &week, &seconds));
    EXPECT_FALSE(CRawRecord::ToGpsWeekSeconds(2023, 2, 29, 0, 0, 0, &week, &seconds));

    QFile list("/usr/share/zoneinfo/leap-seconds.list");
    if (!list.open(QIODevice::ReadOnly) || QStandardPaths::findExecutable("date").isEmpty())
        GTEST_SKIP() << "no leap-second list or date(1)";
    // Unix seconds from which TAI - UTC takes each value.
    std::vector<std::pair<qint64, int>> steps;
    for (const QByteArray& raw : list.readAll().split('\n')) {
        if (raw.startsWith('#') || raw.trimmed().isEmpty())
            continue;
        const QList<QByteArray> f = raw.simplified().split(' ');
        // The list counts seconds from 1900; subtracting 2208988800 turns them into Unix seconds.
        // The second field is TAI - UTC from that moment on.
        steps.push_back({f[0].toLongLong() - 2208988800LL, f[1].toInt()});
    }
    ASSERT_FALSE(steps.empty());
    // The last step not later than the moment wins, which relies on the list being in ascending
    // order. TAI is 19 s ahead of GPS time, so 37 gives 18.
    auto gpsMinusUtc = [&](qint64 unix) {
        int tai = 10;
        for (const auto& s : steps)
            if (unix >= s.first)
                tai = s.second;
        return tai - 19;
    };
    // Moments after the record's built-in table take this value, so it is set to the last step of
    // the system's list; otherwise the two could differ for recent dates.
    CRawRecord::SetLeapSecondsAfterTable(steps.back().second - 19);
    QStringList moments;
    // The June and July moments stand one second apart on either side of a possible leap second;
    // the December one lies away from such a change.
    for (int y = 1980; y <= 2026; y += 3)
        moments << QString("%1-06-30 23:59:59").arg(y) << QString("%1-07-01 00:00:00").arg(y)
                << QString("%1-12-31 12:34:56").arg(y);
    moments << "1980-01-06 00:00:00" << "2016-12-31 23:59:59" << "2017-01-01 00:00:00" << "2024-02-29 08:09:10";
    for (const QString& m : moments) {
        const QStringList dt = m.split(' ');
        const QStringList d = dt[0].split('-'), t = dt[1].split(':');
        const qint64 unix = run("date", {"-u", "-d", m, "+%s"}).toLongLong();
        // 315964800 is the Unix time of the GPS epoch. For 2017-01-01 00:00:00 this is 1483228800
        // - 315964800 + 18 = 1167264018, which is week 1930, second 18; one second of UTC earlier
        // gives second 16, as the leap second lies between.
        const qint64 gps = unix - 315964800LL + gpsMinusUtc(unix);
        ASSERT_TRUE(CRawRecord::ToGpsWeekSeconds(d[0].toInt(), d[1].toInt(), d[2].toInt(), t[0].toInt(), t[1].toInt(),
                                                 t[2].toInt(), &week, &seconds))
            << m.toStdString();
        EXPECT_EQ(week, gps / 604800) << m.toStdString();
        EXPECT_EQ(seconds, gps % 604800) << m.toStdString();
    }
    // After the table the program's setting holds.
    CRawRecord::SetLeapSecondsAfterTable(-1);
    const int saved = G2::GetLeapSecondValue();
    // A moment in 2040 is converted once with the setting at 19 and once with the saved value, so
    // the results must differ by exactly the change in the setting.
    G2::SetLeapSecondValue(19);
    int w2 = 0, s2 = 0;
    ASSERT_TRUE(CRawRecord::ToGpsWeekSeconds(2040, 1, 6, 0, 0, 0, &week, &seconds));
    G2::SetLeapSecondValue(saved);
    ASSERT_TRUE(CRawRecord::ToGpsWeekSeconds(2040, 1, 6, 0, 0, 0, &w2, &s2));
    // Compared as total seconds, so the check holds even if the shift were to cross into another
    // week.
    EXPECT_EQ(week * 604800LL + seconds - (w2 * 604800LL + s2), 19 - saved);
}

// GPS style writes weeks and seconds, UTC style dates and clock times. The parsed record is
// changed step by step, so the order of the checks matters.
TEST_F(RawRecordFixture, TimeColumnsUnderBothStyles)
{
    CRawRecord r;
    r.ParseLine("JB,NMjob,DT01-06-1980");
    r.ParseLine("EP,TM00:00:10,LA1,LN2,HT3");
    r.ParseLine("--PP Time: StartWeek=2300,StartSec=200000.0,StopWeek=2300,StopSec=200100.0");
    r.ParseLine("--GNSS Statistics RT: Obs=50");
    Spec({32, 33, 34, 35, 36, 37, 60}, CRawRecord::GpsTime, 2);
    // Ten seconds into 01-06-1980 is second 10 of week 0. The last column is observations over the
    // time span: 50 in 100 s gives 0.50.
    EXPECT_EQ(Line(r, *spec), "10,0,2300,200000.0,2300,200100.0,0.50");
    r.NotesToWrite().stats[0] = "250";
    // 250 observations in 100 s are 2.5 per second; a rate of this size is written as a whole
    // number, rounded up to 3.
    EXPECT_EQ(Line(r, *spec), "10,0,2300,200000.0,2300,200100.0,3");
    // Start and stop now coincide. The rate column must stay empty, as a zero span has no
    // quotient.
    r.NotesToWrite().stopSec = "200000.0"; // no span, no rate
    EXPECT_EQ(Line(r, *spec), "10,0,2300,200000.0,2300,200000.0,");
    r.NotesToWrite().stopSec = "200100.0";

    Spec({32, 33, 34, 35}, CRawRecord::UtcTime);
    // Second 200000 of the week is two full days (172800 s) and 27200 s, hence the + 2 and the
    // time 7:33:20. No leap-second shift enters this column.
    const QString date = run("date", {"-u", "-d", "1980-01-06 + " + QString::number(2300 * 7 + 2) + " days",
                                      "+%-m-%-d-%Y"});
    if (date.isEmpty())
        GTEST_SKIP() << "date(1) is not installed";
    EXPECT_EQ(Line(r, *spec), "00:00:10,01-06-1980," + date + ",7:33:20");
    // Without an epoch time both the time and the date column are empty, although the job date is
    // still there; the start columns do not depend on it. The GPS style below behaves alike.
    r.m_epochTime.clear();
    EXPECT_EQ(Line(r, *spec), ",," + date + ",7:33:20");
    Spec({32, 33}, CRawRecord::GpsTime);
    EXPECT_EQ(Line(r, *spec), ",");
}

TEST_F(RawRecordFixture, UtcDatesOfWeeksMatchDate)
{
    if (QStandardPaths::findExecutable("date").isEmpty())
        GTEST_SKIP() << "date(1) is not installed";
    // Chosen around year ends and leap years: 360 days after the epoch is 1980-12-31, as 1980 has
    // 366 days, and 7305 days is 2000-01-06.
    for (long long days : {0LL, 1LL, 360LL, 7305LL, 7306LL, 16000LL, 16436LL, 17000LL}) {
        int y = 0, m = 0, d = 0;
        CRawRecord::DateFromGpsDays(days, &y, &m, &d);
        const QString expected = run("date", {"-u", "-d", "1980-01-06 + " + QString::number(days) + " days", "+%Y-%-m-%-d"});
        EXPECT_EQ(QString("%1-%2-%3").arg(y).arg(m).arg(d), expected) << days;
    }
}

// A point measured again replaces its record, a late SP does not, an
// averaging line of index 0 takes the name of the record before it (which a
// later point of that name then does not replace), and records without a
// name all stay.
TEST_F(RawRecordFixture, ReadingTheRawFileKeepsTheRecordsOfTheNameRules)
{
    qvtest::TempFolder dir;
    // Traced for name 1: b replaces a, the SP is dropped, PA moves the name away so b stays
    // nameless, and c is then added as a new record. For name 3 the same happens to e, after which
    // j replaces i.
    const QByteArray lines[] = {
        "GS,PN1,N 1,E 1,EL1,--a", "GS,PN1,N 2,E 2,EL2,--b", "SP,PN1",  "PA,PN1,TI0",
        "GS,PN1,N 3,E 3,EL3,--c", "GS,PN2,N 4,E 4,EL4,--d", "GS,PN3,N 5,E 5,EL5,--e", "PA,PN3,TI0",
        "GS,PN,N 6,E 6,EL6,--f",  "GS,PN,N 7,E 7,EL7,--g",  "SP,PN",   "GS,PN2,N 8,E 8,EL8,--h",
        "GS,PN3,N 9,E 9,EL9,--i", "GS,PN3,N 0,E 0,EL0,--j",
    };
    QByteArray raw;
    for (const QByteArray& l : lines)
        raw += l + "\n";
    dir.write("job.raw", raw);
    CAsciiOutEngine engine;
    CRawRecordCollection list;
    ASSERT_EQ(engine.ReadRawFile(dir.file("job.raw"), nullptr, &list), 1);
    QStringList kept;
    for (int i = 0; i < list.GetCount(); ++i)
        kept << list.GetAt(i)->m_name + ":" + list.GetAt(i)->m_desc;
    // A replacement goes to the end and does not take the old place: 2:h follows the nameless f
    // and g, though d stood before them.
    EXPECT_EQ(kept, QStringList({":b", "1:c", ":e", ":f", ":g", "2:h", "3:j"}));
    int index = -1;
    EXPECT_EQ(list.FindRecord("1", &index)->m_desc, "c");
    EXPECT_EQ(index, 1);
    // An empty name can be looked up like another one and gives the first nameless record.
    EXPECT_EQ(list.FindRecord("", &index)->m_desc, "b");
    EXPECT_EQ(list.FindRecord("3")->m_desc, "j");
    EXPECT_EQ(list.GetAt(0)->m_avgName, "1");
}

// Closes the circle between the raw file writer and the parser, so a change of tags, order or
// decimals on one side alone fails here.
TEST_F(RawRecordFixture, WriterLinesReadBackRecordByRecord)
{
    qvtest::TempFolder dir;
    const QString path = dir.file("job.raw");
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    raw.SetProjectPath(dir.file("job"));
    // The time is packed as hhmmss.s, so 123456.5 is read back as 12:34:56.5000.
    raw.WriteEPRecord(123456.5, 49.123456789, -123.5, 100.1234, 0.003, 0.004, 0.008, 0.9, 1.4, 3);
    Pnt g("G1", 5000.0, 1000.0, 100.0, "Fence, north");
    raw.WriteBLRecord(g, 1.0, -2.0, 0.5, 0.003, 0.004, 0.008, 3);
    raw.WriteCVRecord(1e-5, 2e-6, -3e-6, 4e-5, 5e-6, 6e-5, 11);
    raw.WriteGSRecord(g);
    Pnt s("S2", 10.0, 20.0, 30.0, "x");
    raw.WriteSPRecord(s);

    CRawRecordCollection records;
    auto* current = new CRawRecord;
    for (const QString& line : ReadAllRecords(path)) {
        // The last finished record goes along as the previous one, which a PA line of index 0
        // would need in order to move its name.
        current->ParseLine(line, records.GetCount() ? records.GetAt(records.GetCount() - 1) : nullptr);
        // Lines gather in one record until a point line completes it. The finished record goes to
        // the list, and its successor starts with just the carried fields.
        if (current->IsPointRecord()) {
            records.Add(current);
            auto* next = new CRawRecord;
            next->CopyCarriedFields(current);
            current = next;
        }
    }
    // The loop leaves one started record that was never added to the list, so it has to be freed
    // here.
    delete current;
    ASSERT_EQ(records.GetCount(), 2);
    const CRawRecord* gs = records.FindRecord("G1");
    ASSERT_TRUE(gs);
    EXPECT_EQ(gs->m_desc, "Fence, north");
    EXPECT_DOUBLE_EQ(gs->m_north, 1000.0);
    EXPECT_DOUBLE_EQ(gs->m_east, 5000.0);
    EXPECT_DOUBLE_EQ(gs->m_lat, 49.123456789);
    EXPECT_EQ(gs->m_epochTime, "12:34:56.5000");
    EXPECT_EQ(gs->m_prec[0], "0.0030");
    EXPECT_EQ(gs->Notes().dx, "1.0000");
    // The horizontal precision is the length of the north and east parts: the root of 0.003² +
    // 0.004² is 0.005.
    EXPECT_EQ(gs->Notes().hp, "0.005");
    EXPECT_EQ(gs->Notes().cov[1], "0.00000200000");
    int index = -1;
    const CRawRecord* sp = records.FindRecord("S2", &index);
    ASSERT_TRUE(sp);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(sp->m_kind, CLoadStr(16046));
    // The epoch time was used up by G1 and is not carried, so the SP point after it has none.
    EXPECT_EQ(sp->m_epochTime, "");
}

// The list's index against the rule it keeps: a name's first position as of
// the last indexing, looked at afresh once a hit finds its record renamed.
// Adds, renames (to names old and new), removals and look-ups in a long run
// that grows the index many times.
TEST(RawRecordList, IndexAgreesWithTheRuleThroughAddsRenamesAndRemovals)
{
    // A plain model of the list's look-up. It shares the record pointers with the list, so a
    // rename made through one is seen by both, while neither index is told of it.
    struct Rule
    {
        std::vector<CRawRecord*> records;
        QHash<QString, int> first;
        void reindex()
        {
            first.clear();
            for (int i = 0; i < int(records.size()); ++i)
                if (!first.contains(records[size_t(i)]->m_name))
                    first.insert(records[size_t(i)]->m_name, i);
        }
        void add(CRawRecord* r)
        {
            // A name already in the index keeps its earlier position, so duplicates do not
            // displace the first.
            records.push_back(r);
            if (!first.contains(r->m_name))
                first.insert(r->m_name, int(records.size()) - 1);
        }
        CRawRecord* find(const QString& key, int* index)
        {
            auto it = first.constFind(key);
            // A hit whose record now has another name proves the index stale and rebuilds it. A
            // miss does not: after A is renamed to B, looking up B fails until a look-up of A has
            // forced the rebuild.
            if (it != first.constEnd() && records[size_t(it.value())]->m_name != key) {
                reindex();
                it = first.constFind(key);
            }
            if (it == first.constEnd())
                return nullptr;
            *index = it.value();
            return records[size_t(it.value())];
        }
    };
    CRawRecordCollection list;
    Rule rule;
    // The fixed seed and the sequence laid down by the standard make each run perform the same
    // steps.
    std::mt19937 random(11);
    auto name = [&](int spread) { return QString::number(int(random() % unsigned(spread))); };
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 10;
        if (what < 4 || rule.records.empty()) {
            auto* r = new CRawRecord;
            // Names are drawn from 3000 and there are thousands of adds, so duplicates are common;
            // one step in seven that adds gives a nameless record.
            r->m_name = step % 7 == 0 ? QString() : name(3000);
            list.Add(r);
            rule.add(r);
        } else if (what < 6) {
            // The wider range of 3500 also brings names that no add uses. The list gets no notice
            // of the change, as in real use through the public field.
            rule.records[random() % rule.records.size()]->m_name = name(3500);
        } else if (what == 6 && step % 50 == 0) {
            // Removal rebuilds the whole index, which brings it up to date, so it is kept rare to
            // leave long stretches in which stale entries can gather. At the other steps this draw
            // becomes a look-up.
            const int at = int(random() % rule.records.size());
            rule.records.erase(rule.records.begin() + at);
            rule.reindex();
            ASSERT_TRUE(list.RemoveAt(at));
        } else {
            const QString key = what == 9 ? QString() : name(3500);
            int expected = -1, got = -1;
            CRawRecord* want = rule.find(key, &expected);
            ASSERT_EQ(list.FindRecord(key, &got), want) << "step " << step << " key " << key.toStdString();
            // The position is compared on a hit alone, since the model leaves it unwritten on a
            // miss.
            if (want)
                ASSERT_EQ(got, expected);
        }
    }
    ASSERT_EQ(list.GetCount(), int(rule.records.size()));
}

TEST(RawRecordList, FindRemoveAndDetach)
{
    CRawRecordCollection list;
    for (const char* name : {"A", "B", "A", "C"}) {
        auto* r = new CRawRecord;
        r->m_name = name;
        list.Add(r);
    }
    int index = -1;
    // Of the two records named A the first is found. The look-up minds case, and positions outside
    // the list are refused without change.
    EXPECT_EQ(list.FindRecord("A", &index), list.GetAt(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.FindRecord("a"), nullptr);
    EXPECT_FALSE(list.RemoveAt(4));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_TRUE(list.RemoveAt(0));
    // With the first A gone the list is B, A, C, so the same name must now lead to the second A,
    // at position 1.
    EXPECT_EQ(list.FindRecord("A", &index), list.GetAt(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.FindRecord("C", &index), list.GetAt(2));
    // A rename of an indexed record is seen.
    list.GetAt(1)->m_name = "Z";
    // Looked up before Z on purpose: this stale hit is what makes the list index afresh and so
    // learn the new name.
    EXPECT_EQ(list.FindRecord("A"), nullptr);
    EXPECT_EQ(list.FindRecord("Z"), list.GetAt(1));

    // Several at once: the rest keep their order and are found by name.
    for (const char* name : {"D", "E", "D", "F"}) {
        auto* r = new CRawRecord;
        r->m_name = name;
        list.Add(r);
    }
    // The list stands at B, Z, C, D, E, D, F. The set names B, the first D and F, so the second D
    // must survive and take over the name at position 3.
    QSet<CRawRecord*> gone{list.GetAt(0), list.FindRecord("D"), list.FindRecord("F")};
    list.RemoveRecords(gone);
    QStringList left;
    for (int i = 0; i < list.GetCount(); ++i)
        left << list.GetAt(i)->m_name;
    EXPECT_EQ(left, QStringList({"Z", "C", "E", "D"}));
    EXPECT_EQ(list.FindRecord("D", &index), list.GetAt(3));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.FindRecord("B"), nullptr);
    EXPECT_EQ(list.FindRecord("F"), nullptr);

    // A borrowing list gives its records back untouched.
    CRawRecord kept;
    {
        CRawRecordCollection borrowed;
        borrowed.Add(&kept);
        // The record lives on the stack. It has to leave the list before the list's destructor
        // runs, which must not free it.
        borrowed.DetachAll();
        EXPECT_EQ(borrowed.GetAt(0), nullptr);
    }
    // Writing to the record after the list is gone shows that it is still alive and usable.
    kept.m_name = "still here";
    EXPECT_EQ(kept.m_name, "still here");
}

} // namespace
