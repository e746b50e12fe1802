// The GNSS survey report from replays of small raw files: golden lines for a
// base-point session and an RTK session, the edge cases as one table, the
// coordinate-system sections beside PROJ's own definition, and the page as
// HTML checkers read it.
#include "exchange/gnssreport/ExportGnssReport.h"
#include "job/ReplayTestSupport.h"
#include "job/RawValues.h"
#include "platform/csmap/CsMap.h"
#include "support/BrowserShot.h"
#include "support/Xmllint.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Fills up on the right and never shortens: a text that already has the width or more comes back
// unchanged, so a long value pushes the next column along.
QString Pad(const QString& text, int width, QChar fill = ' ')
{
    return text.size() >= width ? text : text + QString(width - text.size(), fill);
}
// The layout of the project, reference and coordinate-system lines: the value starts in column 26,
// counted from 0. "Zone:" is thus followed by 21 blanks.
QString Wide(const QString& label, const QString& value)
{
    return Pad(label, 26) + value;
}
// Headings are filled with dashes to 61 characters: "--Project Information" has 21, so 40 dashes
// follow. The two leading dashes belong to the text passed in.
QString Heading(const QString& text)
{
    return Pad(text, 61, '-');
}

// Replays records through a CTDSRaw into a CExportGnssReport and compares the finished lines.
// Expected lines are built with the padding helpers above, so a shift of one column in the report
// fails the tests.
class GnssReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The coordinate-system sections are read from this dictionary, so its folder has to be
        // set before a replay starts.
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        job.app.SetUnattended(1);
    }
    // The context holds plain pointers to the raw file and to the fixture's units, so the caller
    // must keep the raw file alive as long as the context is in use.
    GnssReportContext context(CTDSRaw& raw, const QString& system = "UTM83-11")
    {
        GnssReportContext ctx;
        ctx.raw = &raw;
        ctx.coordSysName = system;
        ctx.verticalText = "Ellipsoid";
        ctx.units = &job.app.utility;
        return ctx;
    }
    // The report's lines after a replay of these records; the raw file is
    // written as the job's raw writer writes it.
    QStringList Lines(const QStringList& records, const QString& system = "UTM83-11")
    {
        CTDSRaw raw;
        // This function returns a value, which rules out a fatal assertion; a failed open is
        // recorded and the replay still runs.
        EXPECT_EQ(raw.OpenForJob(job.rawFile(records), 1), 1);
        const GnssReportContext ctx = context(raw, system);
        CExportGnssReport report(ctx);
        // The raw file sends its records to the target during the pass, so the target is set
        // before ProcessRawFile.
        raw.SetGnssReportTarget(&report);
        raw.ProcessRawFile(RawReplayGnssReport, QString(), 1);
        // The report is destroyed before the raw file, being declared after it, so the raw file
        // must give up the pointer first.
        raw.SetGnssReportTarget(nullptr);
        return report.GetLines();
    }
    // The lines from the first line equal to the heading up to the next
    // empty line followed by a heading (or the end).
    static QStringList Section(const QStringList& lines, const QString& heading)
    {
        // The comparison is with the whole padded heading, and the first section of that name is
        // taken. A missing heading gives an empty list, which the callers' size checks then catch.
        const int at = lines.indexOf(Heading(heading));
        if (at < 0)
            return {};
        // An empty line ends the section only if a heading follows it. The one right under the
        // section's own heading is kept, so entry 0 is the heading, entry 1 is empty and the
        // values start at entry 2.
        int end = at + 1;
        while (end < lines.size() && !(lines[end].isEmpty() && end + 1 < lines.size() && lines[end + 1].startsWith("--")))
            ++end;
        return lines.mid(at, end - at);
    }
    ReplayJob job;
};

const QString kJob = "JB,NMSite 12,DT03-15-2024,TM10:11:12";
// UN1 is what the reports below print as Meters.
const QString kMode = "MO,AD0,UN1,SF1.00000000,EC0,EO0.0,AU0";

TEST_F(GnssReport, ABasePointSessionGivesTheReferenceAndShortPoints)
{
    // BP opens the reference section. The GS after it has no RTK statistics, so it adds its
    // coordinates and description there in the short form with unit letters, and starts no
    // measured-points section.
    const QStringList lines = Lines({kJob, kMode, "--Antenna: Desc=Zephyr,NGS_ID=TRM57971.00    NONE,NGS_L1=0.0655",
                                     "AH,HR1.8,MA1.80049", "BP,PNBASE1,LA45.5,LN-122.25,HT120.5,AN0.0",
                                     "GS,PN101,N 5000.12345,E 1000.5,EL100.25,--TOPO"});
    const QStringList top = lines.mid(0, 8);
    EXPECT_EQ(top, QStringList({Heading("--Project Information"), "", Wide("Project Name:", "Site 12"),
                                Wide("Creation Date:", "03-15-2024"), Wide("Creation Time:", "10:11:12"),
                                Wide("Horizontal System:", "UTM83-11"), Wide("Vertical System:", "Ellipsoid"),
                                Wide("Distance Unit:", "Meters")}));
    const QStringList reference = Section(lines, "--Reference Information");
    // Heading, empty line and ten values. The entries are indexed below, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(reference.size(), 12) << lines.join('\n').toStdString();
    EXPECT_EQ(reference[2], Wide("Reference ID:", "BASE1"));
    EXPECT_EQ(reference[3], Wide("Latitude:", job.app.utility.FormatAngle(45.5, 0, 6, 9, -1)));
    // The expected text above comes from the same formatter the report may use, so this line makes
    // sure that it holds the degrees at all.
    EXPECT_TRUE(reference[3].contains("45")) << reference[3].toStdString();
    EXPECT_EQ(reference[4], Wide("Longitude:", job.app.utility.FormatAngle(-122.25, 0, 6, 10, -1)));
    // The height stays as the record has it, 120.5, while the antenna height gets three decimals
    // and the coordinates four: 5000.12345 becomes 5000.1235. The run of blanks in the antenna id
    // shrinks to one.
    EXPECT_EQ(reference.mid(5), QStringList({Wide("Ellipsoid Height:", "120.5m"), Wide("Antenna Height:", "1.800m"),
                                             Wide("Antenna NGS_ID:", "TRM57971.00 NONE"),
                                             Wide("Northing:", "5000.1235m"), Wide("Easting:", "1000.5000m"),
                                             Wide("Elevation:", "100.2500m"), Wide("Description:", "TOPO")}));
}

TEST_F(GnssReport, AnRtkSessionWithTwoMountPointsAndAdjustedPoints)
{
    // A point is built from several records: the statistics note and EP come first, and the GS or
    // GK after them prints the point with what they gave. Moving a note behind its point would
    // attach the figures to the next one.
    const QStringList lines = Lines({
        kJob,
        kMode,
        "--Antenna: Desc=Zephyr,NGS_ID=TRM57971.00 NONE,NGS_L1=0.0655,NGS_L2=0.0570,ARP_V=0.1",
        "AH,HR2.0,MA2.0",
        "--GNSS Statistics RT: Obs=5,Solution=FIXED,PDOPMax=1.8,SVMin=12,RefID=BASE1,RefLat=45.1,RefLon=-122.5,"
        "RefHgt=100.0,RefFormat=RTCM3,MountPoint=MP1",
        "EP,TM10:15:30.1234,LA45.1,LN-122.5,HT100.0,RN0.010,RE0.011,RV0.020,DH0.9,DV1.4",
        "GS,PN101,N 5000.12345,E 1000.5,EL100.25,--TOPO",
        "--GNSS Statistics RT: Obs=10,Solution=FLOAT,PDOPMax=2.256,SVMin=9.7,MountPoint=MP2",
        "EP,TM10:20:00,LA45.1,LN-122.5,HT100.0,RH0.015,RV0.025,DH1.0,DV1.5",
        "GK,PN102,N 5010,E 1010,EL101,--KERB",
        "AP,PN101,N 5000.1200,E 1000.5000,EL100.2500,--TOPO",
        "AP,PN102,N 5010.0000,E 1010.0000,EL101.0000,--KERB",
        "GS,PN103,N 5020,E 1020,EL102,--TOPO",
    });
    const int first = lines.indexOf(Heading("--Reference Information"));
    ASSERT_GE(first, 0);
    // Starts one line early to check the empty line before the heading. The position comes as 45.1
    // and -122.5, just as the note has it, and not as the formatted angle a BP record gives.
    EXPECT_EQ(lines.mid(first - 1, 9),
              QStringList({"", Heading("--Reference Information"), "", Wide("Reference ID:", "BASE1"),
                           Wide("Mount Point:", "MP1"), Wide("Reference Format:", "RTCM3"),
                           Wide("Latitude:", "45.1"), Wide("Longitude:", "-122.5"), Wide("Ellipsoid Height:", "100.0")}));
    const int measured = lines.indexOf(Heading("--Measured Points"));
    ASSERT_GT(measured, first);
    // Two labelled values on a line, in columns of 16, 20 and 16 characters; the last value is not
    // padded, so no blanks trail after it.
    const auto two = [](const QString& a, const QString& b, const QString& c, const QString& d) {
        return Pad(a, 16) + Pad(b, 20) + Pad(c, 16) + d;
    };
    // The start time loses its fraction, 10:15:30.1234 becoming 10:15:30. PDOPMax=1.8 from the
    // note gets two decimals, while 0.9 and 1.4 come from DH and DV of EP.
    EXPECT_EQ(lines.mid(measured, 13),
              QStringList({Heading("--Measured Points"), "", Pad("Antenna NGS_ID:", 16) + "TRM57971.00 NONE",
                           two("NGS_L1:", "0.0655", "NGS_L2:", "0.0570"), "",
                           two("Point ID:", "101", "Description:", "TOPO"),
                           two("Antenna Height:", "2.000", "Solution:", "FIXED"),
                           two("No. Satellites:", Pad("12", 20), "No. Epochs:", "5"),
                           Pad("GPS Start Time:", 16) + "10:15:30",
                           Pad("Northing:", 16) + Pad("5000.1235", 20) + Pad("RMS North:", 16) + "0.010",
                           Pad("Easting:", 16) + Pad("1000.5000", 20) + Pad("RMS East:", 16) + "0.011",
                           Pad("Elevation:", 16) + Pad("100.2500", 20) + Pad("RMS Elev:", 16) + "0.020",
                           "    " + Pad("HDOP:", 8) + "0.9" + "       " + Pad("VDOP:", 8) + "1.4" + "      "
                               + Pad("PDOP:", 8) + "1.80"}));
    // The second mount point starts its own reference section and measured
    // heading; the RH form leaves the east RMS empty; no antenna lines again.
    EXPECT_EQ(lines.count(Heading("--Reference Information")), 2);
    // The search starts one line after the first heading, as it would otherwise find that one
    // again.
    const int second = lines.indexOf(Heading("--Measured Points"), measured + 1);
    const int adjusted = lines.indexOf(Heading("--Adjusted Points"));
    ASSERT_GT(adjusted, second);
    const QStringList p102 = lines.mid(second, adjusted - second);
    EXPECT_FALSE(p102.join('\n').contains("NGS_ID")) << p102.join('\n').toStdString();
    // The least number of satellites, 9.7, is cut to 9 and not rounded to 10.
    EXPECT_TRUE(p102.contains(two("No. Satellites:", Pad("9", 20), "No. Epochs:", "10")));
    // The whole line is compared, so the blanks that pad the label must be there even though no
    // value follows them.
    EXPECT_TRUE(p102.contains(Pad("Easting:", 16) + Pad("1010.0000", 20) + Pad("RMS East:", 16)));
    // The single horizontal figure RH0.015 is printed beside the northing.
    EXPECT_TRUE(p102.contains(Pad("Northing:", 16) + Pad("5010.0000", 20) + Pad("RMS North:", 16) + "0.015"));
    ASSERT_GE(p102.size(), 2);
    // The block ends with the empty line before the next heading, so the last line with text is
    // the one before it. 2.256 is rounded to 2.26.
    EXPECT_TRUE(p102[p102.size() - 2].endsWith(Pad("PDOP:", 8) + "2.26")) << "the line before the empty one";
    // Adjusted points use the wide layout under one shared heading, with an empty line between
    // them: two lines, five for 101, one empty, five for 102, 13 in all.
    EXPECT_EQ(lines.mid(adjusted, 13),
              QStringList({Heading("--Adjusted Points"), "", Wide("Point ID:", "101"), Wide("Northing:", "5000.1200"),
                           Wide("Easting:", "1000.5000"), Wide("Elevation:", "100.2500"), Wide("Description:", "TOPO"),
                           "", Wide("Point ID:", "102"), Wide("Northing:", "5010.0000"), Wide("Easting:", "1010.0000"),
                           Wide("Elevation:", "101.0000"), Wide("Description:", "KERB")}));
    // A measured point after the adjusted ones: a third heading.
    EXPECT_EQ(lines.count(Heading("--Measured Points")), 3);
}

// A session as the job's raw writers record it: the base set-up, then an
// RTK point with its statistics, antenna and epoch.
TEST_F(GnssReport, RecordsOfTheRawWritersAreRead)
{
    CTDSRaw raw;
    raw.SetProjectPath(job.dir.file("job"));
    // Here the records are made by the job's own writing functions and then replayed from the same
    // object, so a change of form on the writing side shows up in the report.
    ASSERT_EQ(raw.OpenForJob(job.dir.file("job.raw"), 1), 1);
    ASSERT_EQ(raw.Open(1), 1);
    raw.WriteLine("JB,NM%s,DT%s,TM%s", "Quarry", "03-15-2024", "10:11:12");
    raw.WriteLine("MO,AD0,UN%d,SF1.00000000,EC0,EO0.0,AU0", 1);
    RawAntenna antenna;
    antenna.hasAntenna = antenna.hasMark = 1;
    antenna.description = "Zephyr 3";
    antenna.ngsId = "TRM115000.00    NONE";
    antenna.ngsL1Mm = 65.5;
    antenna.ngsL2Mm = 57.0;
    Pnt base("BASE1", 1000, 5000, 100);
    // Gives the records from which the reference section and the short base point are made, with
    // latitude 45.5, longitude -122.25 and height 120.5.
    raw.WriteBaseSetup(&base, 1.8, 1.8, antenna, 45.5, -122.25, 120.5);
    RawGnssStatistics st;
    st.observations = 7;
    st.solutionText = "FIXED";
    st.solutionType = 32;
    st.pdopMax = 1.75;
    st.satelliteMin = 14;
    st.baseId = "BASE1";
    st.baseLatitude = 45.5;
    st.baseLongitude = -122.25;
    st.baseHeight = 120.5;
    st.correctionFormat = "RTCM3";
    st.mountPoint = "MP1";
    st.sigmaNorth = 0.008;
    st.sigmaEast = 0.006;
    st.sigmaVertical = 0.015;
    st.hdop = 0.8;
    st.vdop = 1.2;
    Pnt rover("101", 1010.123456, 5020.5, 101.25, "TOPO");
    // The time is a number with hours, minutes and seconds run together: 101530.1234 is listed as
    // 10:15:30.
    raw.WriteGnssPoint(rover, 2.0, 2.0, 101530.1234, st, antenna, 0, 90, 0, 0, 0, 0, 0, 0, 0);
    // Writing ends here; the file is closed before the pass reads it back.
    raw.Close();

    GnssReportContext ctx;
    ctx.raw = &raw;
    ctx.coordSysName = "UTM83-11";
    ctx.units = &job.app.utility;
    CExportGnssReport report(ctx);
    // The same steps as in Lines, written out because the raw file already exists and must not be
    // built from a list of records.
    raw.SetGnssReportTarget(&report);
    raw.ProcessRawFile(RawReplayGnssReport, QString(), 1);
    raw.SetGnssReportTarget(nullptr);
    const QStringList lines = report.GetLines();
    const QString text = lines.join('\n');
    // The base set-up: its reference section, then the base point short.
    EXPECT_TRUE(lines.contains(Wide("Reference ID:", "BASE1"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(Wide("Antenna NGS_ID:", "\"TRM115000.00 NONE\""))) << "quotes stay, spaces collapse";
    EXPECT_TRUE(lines.contains(Wide("Northing:", "5000.0000m")));
    // The statistics note's reference and mount point.
    EXPECT_TRUE(lines.contains(Wide("Mount Point:", "MP1")));
    EXPECT_TRUE(lines.contains(Wide("Reference Format:", "RTCM3")));
    const auto two = [](const QString& a, const QString& b, const QString& c, const QString& d) {
        return Pad(a, 16) + Pad(b, 20) + Pad(c, 16) + d;
    };
    EXPECT_TRUE(lines.contains(two("Point ID:", "101", "Description:", "TOPO"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(two("Antenna Height:", "2.000", "Solution:", "FIXED")));
    // satelliteMin of 14 and observations of 7 come back as the satellite and epoch counts, so
    // both survive the trip through the note's text.
    EXPECT_TRUE(lines.contains(two("No. Satellites:", Pad("14", 20), "No. Epochs:", "7")));
    EXPECT_TRUE(lines.contains(Pad("GPS Start Time:", 16) + "10:15:30"));
    // The RMS has four decimals here and three in the test with hand-written records: it follows
    // the record's text, unlike the coordinates, which get four in both.
    EXPECT_TRUE(lines.contains(Pad("Northing:", 16) + Pad("5020.5000", 20) + Pad("RMS North:", 16) + "0.0080"))
        << text.toStdString();
    EXPECT_TRUE(lines.contains(Pad("Easting:", 16) + Pad("1010.1235", 20) + Pad("RMS East:", 16) + "0.0060"));
    EXPECT_TRUE(lines.contains("    " + Pad("HDOP:", 8) + "0.8       " + Pad("VDOP:", 8) + "1.2      " + Pad("PDOP:", 8) + "1.75"));
}

// The replay reads every form of the raw file; the report is the same.
TEST_F(GnssReport, EveryFormOfTheRawFileGivesTheSameReport)
{
    // The ß is the telling character: it is two bytes in UTF-8, DF 00 in UTF-16LE and the single
    // byte DF in the 8-bit file, so a wrong guess of the form changes the description.
    const QStringList records = {kJob, kMode, "AH,HR2.0,MA2.0", "EP,TM10:15:30,RN0.010,RE0.011,RV0.020,DH0.9,DV1.4",
                                 QString::fromUtf8("GS,PN101,N 5000,E 1000,EL100,--Straße")};
    const QStringList plain = Lines(records);
    // Makes sure the reference itself holds the ß. Otherwise the comparisons below could agree on
    // a report in which it is already lost.
    ASSERT_TRUE(plain.contains(Pad("Point ID:", 16) + Pad("101", 20) + Pad("Description:", 16) + QString::fromUtf8("Straße")));
    QByteArray wide("\xFF\xFE"), eight;
    for (const QString& r : records) {
        // Each character is written low byte first, after the FF FE mark that the array starts
        // with; the line end goes through the same loop.
        for (QChar c : r + u'\n')
            wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        // This form has no mark and ends its lines with CR and LF, so the reader has to cope with
        // both.
        eight += r.toLatin1() + "\r\n";
    }
    const QString encipheredPath = job.dir.file("job.rae");
    {
        // The writer is told to encipher before it opens the file, and is closed at the end of
        // this block, so the file is complete before the loop below reads it.
        CTDSRaw writer;
        writer.SetEnciphered(1);
        writer.OpenForJob(encipheredPath, 1);
        writer.Open(1);
        for (const QString& r : records)
            writer.WriteRecordText(r);
        writer.Close();
    }
    job.dir.write("wide.raw", wide);
    job.dir.write("old.raw", eight);
    struct Case
    {
        const char* what;
        QString path;
        bool enciphered;
    } cases[] = {{"UTF-16LE", job.dir.file("wide.raw"), false},
                 {"8-bit", job.dir.file("old.raw"), false},
                 {"enciphered", encipheredPath, true}};
    for (const Case& c : cases) {
        CTDSRaw raw;
        // Set before opening, as for the writer. The other two files are opened with the flag off.
        raw.SetEnciphered(c.enciphered);
        ASSERT_EQ(raw.OpenForJob(c.path, 1), 1) << c.what;
        const GnssReportContext ctx = context(raw);
        CExportGnssReport report(ctx);
        raw.SetGnssReportTarget(&report);
        raw.ProcessRawFile(RawReplayGnssReport, QString(), 1);
        raw.SetGnssReportTarget(nullptr);
        // Compares the complete reports, so a lost, doubled or altered line in any form fails.
        EXPECT_EQ(report.GetLines(), plain) << c.what;
    }
}

TEST_F(GnssReport, TransformationsAndScaleFactors)
{
    const QStringList lines = Lines({kJob, kMode,
                                     "--  Similarity: OriginX=1000.0,OriginY=5000.0,TransX=1.5,TransY=-2.5,Rotation=0.001,"
                                     "Scale=1.0000125,TransZ=0.3,SlopeX=0.0001,SlopeY=-0.0002",
                                     "--  Scale: Grid=0.9996,Elev=0.99998,Combined=0.99958", "--  HELMERT: Tx=1,Ty=2,Tz=3,"
                                     "Rx=0.1,Ry=0.2,Rz=0.3,Scale=1.5,Other=9"});
    const int at = lines.indexOf(Heading("--Local Transformation"));
    ASSERT_GE(at, 0);
    // The scale note adds its three factors to the section the similarity note opened, with no
    // heading of its own: heading, empty line, ten values and three factors make 15. Values appear
    // as written, such as 1.0000125.
    EXPECT_EQ(lines.mid(at, 15),
              QStringList({Heading("--Local Transformation"), "", Wide("Method:", "Similarity"), Wide("Origin X:", "1000.0"),
                           Wide("Origin Y:", "5000.0"), Wide("Trans X:", "1.5"), Wide("Trans Y:", "-2.5"),
                           Wide("Rotation:", "0.001"), Wide("Scale:", "1.0000125"), Wide("Trans Z:", "0.3"),
                           Wide("Slope X:", "0.0001"), Wide("Slope Y:", "-0.0002"), Wide("Grid Factor:", "0.9996"),
                           Wide("Elev Factor:", "0.99998"), Wide("Combined Factor:", "0.99958")}));
    const int helmert = lines.lastIndexOf(Heading("--Local Transformation"));
    ASSERT_GT(helmert, at) << "a prefix in other letter case is the same note";
    // Taken to the end of the report, so the unknown key Other=9 would show up as an extra line.
    // The method is printed as Helmert although the note has capitals.
    EXPECT_EQ(lines.mid(helmert + 2),
              QStringList({Wide("Method:", "Helmert"), Wide("Tx:", "1"), Wide("Ty:", "2"), Wide("Tz:", "3"),
                           Wide("Rx:", "0.1"), Wide("Ry:", "0.2"), Wide("Rz:", "0.3"), Wide("Scale:", "1.5")}));
}

TEST_F(GnssReport, EdgeCasesOfTheRecordOrder)
{
    // Ends in an open MountPoint=, so a case adds the name it wants or leaves it empty.
    const QString stats = "--GNSS Statistics RT: Obs=1,RefID=R1,MountPoint=";
    struct Case
    {
        const char* what;
        QStringList records;
        // The number of times each heading or line must appear. A reference section starts when
        // the mount point differs from the last one, which is empty at first: an empty one gives
        // 0, A twice gives 1, and A followed by none gives 2.
        int projectSections, unitLines, datumSections, referenceSections;
    } cases[] = {
        {"no JB", {kMode, kMode}, 0, 1, 0, 0},
        {"no MO", {kJob}, 1, 0, 0, 0},
        {"MO before JB", {kMode, kJob, kMode}, 1, 1, 1, 0},
        {"a second JB", {kJob, kMode, kJob, kMode}, 1, 1, 1, 0},
        {"an empty mount point first", {kJob, stats}, 1, 0, 0, 0},
        {"one mount point twice", {kJob, stats + "A", stats + "A"}, 1, 0, 0, 1},
        {"a mount point, then none", {kJob, stats + "A", stats}, 1, 0, 0, 2},
        {"damaged records", {"JB", "MO", "GS,PN1", "EP", "AP", "BP", "AH", "--GNSS Statistics RT: Obs"}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case is replayed with a new raw file and a new report, so nothing carries over from
        // one row of the table to the next.
        const QStringList lines = Lines(c.records);
        EXPECT_EQ(lines.count(Heading("--Project Information")), c.projectSections) << c.what;
        // Counted by the label alone, since the damaged MO record names no unit and still gives
        // the line.
        EXPECT_EQ(lines.filter(QRegularExpression("^Distance Unit:")).size(), c.unitLines) << c.what;
        EXPECT_EQ(lines.count(Heading("--Datum Parameters")), c.datumSections) << c.what;
        EXPECT_EQ(lines.count(Heading("--Reference Information")), c.referenceSections) << c.what;
    }
    // MO before JB: the unit line comes before the project section, and the
    // coordinate-system sections only after the JB.
    const QStringList lines = Lines({kMode, kJob, kMode});
    EXPECT_LT(lines.indexOf(Wide("Distance Unit:", "Meters")), lines.indexOf(Heading("--Project Information")));
    EXPECT_GT(lines.indexOf(Heading("--Datum Parameters")), lines.indexOf(Heading("--Project Information")));
    // Reference keys carry over from an earlier note.
    const QStringList carried = Lines({kJob, stats + "A,RefFormat=CMR", "--GNSS Statistics RT: MountPoint=B"});
    // Cuts out the last reference section, the one for mount point B. Its note holds nothing but
    // the mount point, so R1 and CMR must have been kept from the note for A.
    const QStringList second = carried.mid(carried.lastIndexOf(Heading("--Reference Information")));
    EXPECT_TRUE(second.contains(Wide("Reference ID:", "R1")));
    EXPECT_TRUE(second.contains(Wide("Reference Format:", "CMR")));
    EXPECT_TRUE(second.contains(Wide("Mount Point:", "B")));
}

// The sections of UTM zone 11 hold what PROJ's definition of the same
// system holds.
TEST_F(GnssReport, CoordinateSystemSectionsMatchProj)
{
    const QStringList lines = Lines({kJob, kMode});
    const QStringList datum = Section(lines, "--Datum Parameters");
    const QStringList projection = Section(lines, "--Projection Parameters");
    const QStringList ellipsoid = Section(lines, "--Ellipsoid Parameters");
    // These size checks need only the dictionary and therefore come before the skip, so they also
    // run on a machine without projinfo.
    ASSERT_GE(projection.size(), 4) << lines.join('\n').toStdString();
    ASSERT_GE(ellipsoid.size(), 3) << lines.join('\n').toStdString();
    EXPECT_GE(datum.size(), 2);
    if (QStandardPaths::findExecutable("projinfo").isEmpty())
        GTEST_SKIP() << "projinfo (proj-bin) is not installed";
    QProcess p;
    // EPSG:26911 is NAD83 / UTM zone 11N, the same system as UTM83-11 in the dictionary.
    p.start("projinfo", {"-o", "PROJJSON", "-q", "EPSG:26911"});
    // Waits 30 seconds at most. If the tool fails or gives nothing, the parsed object is empty and
    // the assertion on the ellipsoid ends the test.
    p.waitForFinished(30000);
    const QJsonObject crs = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject ellps = crs["base_crs"].toObject()["datum"].toObject()["ellipsoid"].toObject();
    ASSERT_FALSE(ellps.isEmpty());
    const double a = ellps["semi_major_axis"].toDouble(), rf = ellps["inverse_flattening"].toDouble();
    EXPECT_TRUE(ellipsoid.contains(Wide("Semi-Major Axis:", QString::number(a, 'f', 6)))) << ellipsoid.join('\n').toStdString();
    EXPECT_TRUE(ellipsoid.contains(Wide("Inverse Flattening:", QString::number(rf, 'f', 6)))) << ellipsoid.join('\n').toStdString();
    // The minor axis is worked out from the two values read: with a = 6378137 and an inverse
    // flattening of 298.257222101 it is about 6356752.314.
    const double b = a * (1 - 1 / rf);
    EXPECT_TRUE(ellipsoid.contains(Wide("Semi-Minor Axis:", QString::number(b, 'f', 6)))) << ellipsoid.join('\n').toStdString();
    // UTM zone 11 north: PROJ's conversion names the zone.
    const QString conversion = crs["conversion"].toObject()["name"].toString();
    EXPECT_EQ(conversion, "UTM zone 11N");
    EXPECT_TRUE(projection.contains(Wide("Zone:", "11"))) << projection.join('\n').toStdString();
    EXPECT_TRUE(projection.contains(Wide("Hemisphere:", "North")));
    // NAD 83 to WGS 84 without a shift, as PROJ's +towgs84=0,... has it.
    for (const QString& l : datum.mid(2))
        EXPECT_TRUE(l.endsWith(" 0.000000")) << l.toStdString();
}

// A transverse Mercator system on a seven-parameter datum: the values PROJ
// gives for the same system, the rotations in the dictionary's
// coordinate-frame sense (PROJ's +towgs84 is position-vector).
TEST_F(GnssReport, ASevenParameterDatumMatchesProj)
{
    // Nearly everything here is compared with the tool's output, so the test is skipped at once
    // when the tool is missing.
    if (QStandardPaths::findExecutable("projinfo").isEmpty())
        GTEST_SKIP() << "projinfo (proj-bin) is not installed";
    const QStringList lines = Lines({kJob, kMode}, "DHDN.GK3");
    QProcess p;
    // EPSG:31467 is the German Gauss-Kruger system, zone 3; the PROJ form lists its parameters as
    // +key=value, separated by blanks.
    p.start("projinfo", {"-o", "PROJ", "-q", "EPSG:31467"});
    p.waitForFinished(30000);
    const QString proj = QString::fromUtf8(p.readAllStandardOutput());
    auto param = [&proj](const QString& key) {
        // The plus sign before the key and the equals sign after it keep a short key like k from
        // matching inside a longer one. The value runs to the next blank, and a missing key gives
        // an empty text.
        const QRegularExpressionMatch m = QRegularExpression("\\+" + key + "=([^ ]+)").match(proj);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QStringList towgs84 = param("towgs84").split(',');
    // Three shifts, three rotations and a scale. The entries are indexed below, so a shorter list
    // has to stop the test.
    ASSERT_EQ(towgs84.size(), 7) << proj.toStdString();
    // Finds a line by its complete label, colon and padding included, so a label that merely
    // starts the same is not taken. The section has to be named because Scale occurs under both
    // datum and projection.
    auto value = [&lines](const QString& section, const QString& label) {
        const QStringList part = Section(lines, section);
        for (const QString& l : part)
            if (l.startsWith(Pad(label + ':', 26)))
                return l.mid(26).remove('"').toDouble();
        // A missing line is a failure by itself, and the NaN returned then makes the caller's
        // comparison fail as well, since NaN is near no number.
        ADD_FAILURE() << label.toStdString() << " missing in " << part.join('\n').toStdString();
        return std::nan("");
    };
    const char* shifts[] = {"Shift X", "Shift Y", "Shift Z"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(value("--Datum Parameters", shifts[i]), towgs84[i].toDouble(), 1e-6) << shifts[i];
    // Rotations are entries 3 to 5 of the list and are compared with the sign turned: 0.2 in PROJ
    // must be listed as -0.2. The shifts above and the scale below keep their sign.
    const char* rotations[] = {"Rotation X", "Rotation Y", "Rotation Z"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(value("--Datum Parameters", rotations[i]), -towgs84[3 + i].toDouble(), 1e-6) << rotations[i];
    EXPECT_NEAR(value("--Datum Parameters", "Scale"), towgs84[6].toDouble(), 1e-6);
    EXPECT_NEAR(value("--Projection Parameters", "Scale"), param("k").toDouble(), 1e-9);
    EXPECT_NEAR(value("--Projection Parameters", "False Easting"), param("x_0").toDouble(), 1e-6);
    EXPECT_NEAR(value("--Projection Parameters", "False Northing"), param("y_0").toDouble(), 1e-6);
    EXPECT_TRUE(Section(lines, "--Projection Parameters").contains(Wide("Origin Longitude:", "E9\u00b000'00.00000\"")))
        << "+lon_0=" << param("lon_0").toStdString();
    // Bessel 1841, as PROJ's +ellps=bessel defines it.
    ASSERT_EQ(param("ellps"), "bessel");
    // PROJ's text only names the ellipsoid here, so its axis and flattening are given as numbers.
    EXPECT_NEAR(value("--Ellipsoid Parameters", "Semi-Major Axis"), 6377397.155, 1e-6);
    EXPECT_NEAR(value("--Ellipsoid Parameters", "Inverse Flattening"), 299.1528128, 1e-6);
}

TEST_F(GnssReport, AnUnreadableSystemListsNoValuesAndTheReportGoesOn)
{
    const QStringList lines = Lines({kJob, kMode, "GS,PN1,N 1,E 2,EL3,--X"}, "NO-SUCH-SYSTEM");
    // Both headings are still printed once for the unknown system, and the point that follows in
    // the raw file is still listed.
    EXPECT_EQ(lines.count(Heading("--Datum Parameters")), 1);
    EXPECT_EQ(lines.count(Heading("--Ellipsoid Parameters")), 1);
    EXPECT_TRUE(lines.contains(Wide("Description:", "X")));
}

TEST_F(GnssReport, ThePageIsValidHtmlAndAFailedWriteKeepsTheOldOne)
{
    CTDSRaw raw;
    // The description holds markup characters and something that looks like an entity. The page
    // must show it literally, so <b>&amp has to become &lt;b&gt;&amp;amp.
    ASSERT_EQ(raw.OpenForJob(job.rawFile({kJob, kMode, "GS,PN1,N 1,E 2,EL3,--<b>&amp"}), 1), 1);
    GnssReportContext ctx;
    ctx.raw = &raw;
    ctx.coordSysName = "UTM83-11";
    ctx.units = &job.app.utility;
    CExportGnssReport report(ctx);
    const QString path = job.dir.file("report.html");
    // Write runs the replay itself, on the raw file in the context; that is why no target is set
    // and ProcessRawFile is not called here.
    ASSERT_EQ(report.Write(path, "GNSS Survey Report", 0), 1);
    EXPECT_TRUE(report.GetLines().isEmpty()) << "empty again after the write";
    // Kept as the reference for the end of the test, where the file must still have exactly these
    // bytes.
    const QByteArray page = job.dir.read("report.html");
    EXPECT_TRUE(page.contains(">&lt;b&gt;&amp;amp\n") || page.contains(" &lt;b&gt;&amp;amp\n")) << page.constData();
    QString out;
    EXPECT_EQ(qvtest::RunXmllint({"--html", "--noout", path}, &out), 0) << out.toStdString();
    // An extra check where tidy is installed. Only errors count; its warnings do not fail the
    // test.
    if (!QStandardPaths::findExecutable("tidy").isEmpty()) {
        QProcess tidy;
        tidy.start("tidy", {"-q", "-e", path});
        tidy.waitForFinished(30000);
        EXPECT_FALSE(QString::fromUtf8(tidy.readAllStandardError()).contains("Error:"));
    }
    EXPECT_EQ(report.Write(path, "GNSS Survey Report", 1), 0) << "flag 1 writes nothing";
    {
        // The limit holds for this block only. 200 bytes are too few for the page, so the write
        // breaks off and must return 0.
        qvtest::FileSizeLimit limit(200);
        EXPECT_EQ(report.Write(path, "GNSS Survey Report", 0), 0);
    }
    // Covers both refused writes at once, the one with flag 1 and the one that ran out of room.
    EXPECT_EQ(job.dir.read("report.html"), page);
}

// The page as a browser draws it: the heading and the lines below it, all
// inside the centred column the page's style sets.
TEST_F(GnssReport, ABrowserDrawsTheHeadingAndTheLinesInTheColumn)
{
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(job.rawFile({kJob, kMode, "AH,HR1.8,MA1.80049", "BP,PNBASE1,LA45.5,LN-122.25,HT120.5,AN0.0",
                                          "GS,PN101,N 5000.12345,E 1000.5,EL100.25,--TOPO"}),
                             1),
              1);
    const GnssReportContext ctx = context(raw);
    CExportGnssReport report(ctx);
    const QString path = job.dir.file("report.html");
    // The page must be on disk before the browser is started, so a failed write ends the test
    // here.
    ASSERT_EQ(report.Write(path, "GNSS Survey Report", 0), 1);
    const qvtest::BrowserShot shot = qvtest::ShootInBrowser(path, qvtest::BrowserShotPath("gnss-survey-report"));
    // The browser's log goes into the message, as a missing picture tells nothing about its cause.
    ASSERT_FALSE(shot.image.isNull()) << shot.log.toStdString();
    EXPECT_EQ(shot.image.size(), QSize(1024, 768));
    // The check returns a description of what is wrong with the picture; an empty text means that
    // it found nothing.
    EXPECT_EQ(qvtest::ReportPageFaults(shot.image), QString());
}

} // namespace
