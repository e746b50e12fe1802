// The stake report through a mode-6 pass: rows of every kind from stake
// records, read back with Python's csv module.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "ReplayTestSupport.h"
#include "job/RawOutputFile.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"

namespace {

// Stands in for the record interpreter's stake handling: a JB record moves
// the day, an SK record completes the next prepared stake, a reference-line
// note goes to its row writer.
class StakeInterpreter : public CRawRecordInterpreter
{
public:
    // Returns 1 for each record, whether or not it led to a row. Outside a stake report, or
    // without a station state, it touches nothing, so the same interpreter can sit in a pass of
    // another mode.
    int ReplayRecord(CTDSRaw& raw, const QString& line, DuzStat* stat) override
    {
        if (!stat || !raw.ReplayState().stakeReport)
            return 1;
        if (line.startsWith(QLatin1String("JB"))) {
            QString date;
            CTDSRaw::GetRecordField(line, 2, QStringLiteral("DT"), date, 1);
            stat->StakeDayCurrent = date;
            // The first JB record fixes StakeDayCounted. A later date sets the count back to 0 but
            // leaves StakeDayCounted at the older day. In the test's raw file three SK records
            // follow 12-18 and two follow 12-19, so the count reaches 3 and then 2, the numbers
            // that kind 20 expects.
            if (stat->StakeDayCounted.isEmpty()) {
                stat->StakeDayCounted = date;
                stat->StakeDayCount = 0;
            } else if (stat->StakeDayCounted != date) {
                stat->StakeDayCount = 0;
            }
        } else if (line.startsWith(QLatin1String("SK")) && next < stakes.size()) {
            // The fields of the SK record are not read: stakes are handed out in list order, and
            // an SK record beyond the end of the list is passed over. The day's count goes up
            // before the row is written, so the row sees its own stake counted. The stake is
            // cleared afterwards so that nothing of it is left for later records.
            stat->Stake = stakes.at(next++);
            ++stat->StakeDayCount;
            raw.WriteStakeReportRow(stat, 0);
            stat->Stake.InitStakeStat();
        } else if (line.startsWith(QLatin1String("--RefLineStake")) && raw.ReplayState().value == 24) {
            // Kind 24 takes its rows from these notes alone. For the other kinds the note falls
            // through, so one raw file can serve them all.
            raw.WriteRefLineStakeRow(raw.GetOutputFile(), line);
        }
        return 1;
    }
    // Prepared stakes in the order of the SK records that will use them. The index below never
    // goes back, so a second pass needs a new interpreter.
    QList<StakeStat> stakes;
    int next = 0;
};

// A plain point stake. The staked point has an ID but no coordinates, so a row that shows staked
// coordinates must get them from elsewhere.
StakeStat pointStake()
{
    StakeStat s;
    s.DesignPnt = Pnt(QStringLiteral("D1"), 1000.0, 5000.0, 100.0, QStringLiteral("DESIGN"));
    s.StakedPnt = Pnt(QStringLiteral("S1"), NOVALUE, NOVALUE, NOVALUE, QStringLiteral("ASBUILT"));
    // Design minus these differences gives the staked position: 5000 - 0.012 = 4999.988 north,
    // 1000 + 0.034 = 1000.034 east and 100 - 0.05 = 99.95 high. The job point S1 is stored with
    // the same numbers. The horizontal miss in kind 16 is the root of 0.012² + 0.034², or 0.036.
    s.ND = 0.012;
    s.ED = -0.034;
    s.LD = 0.05;
    return s;
}

// Form 2, a stake against an alignment. Side 1 reads as "Right" in the rows, and the station is
// kept as a plain length that some kinds print as it is and kind 18 prints as a station.
StakeStat alignmentStake()
{
    StakeStat s;
    s.StakeForm = 2;
    s.StakedPnt.SetIdTxt(QStringLiteral("S2"));
    s.StakedPnt.SetDesc(QStringLiteral("CURB"));
    s.ST = 123.456;
    s.OD = 1;
    s.OL = 5.5;
    s.LD = -0.1;
    s.EL = 99.9;
    s.GD = 100.0;
    return s;
}

// Forms 4 and 8 share most values and differ where the rows branch. Form 4 has side 2 and VH
// -1.25, which read as "Left" and "Cut"; form 8 has side 0 and VH 0, which read as "On Line" and
// "On Grade". Kind 12 also prints "N/A" for form 4 where form 8 shows the offset 12.000.
StakeStat slopeStake(int form)
{
    StakeStat s;
    s.StakeForm = form;
    s.StakedPnt.SetIdTxt(form == 4 ? QStringLiteral("S3") : QStringLiteral("S4"));
    s.StakedPnt.SetDesc(QStringLiteral("SLOPE"));
    s.ST = 200.0;
    s.OD = form == 4 ? 2 : 0;
    s.OL = 12.0;
    s.EL = 98.0;
    s.GD = 99.0;
    s.AS = 0.01;
    s.HH = 3.0;
    s.VH = form == 4 ? -1.25 : 0.0;
    s.HC = 10.0;
    s.VC = -0.5;
    s.DS = 2.0;
    s.OB = 1.5;
    return s;
}

// A point stake whose side is outside 0 to 2 and whose staked ID is no job
// point.
StakeStat strayStake()
{
    // Kind 18 leaves the side column empty for side 7, and the positive VH gives "Fill".
    StakeStat s = pointStake();
    s.StakedPnt.SetIdTxt(QStringLiteral("S9"));
    s.OD = 7;
    s.VH = 0.25;
    return s;
}

// A note with 18 tagged fields and so 18 commas. Each field is a two-letter tag with its value:
// "CF-0.010" gives -0.010, with its single minus kept, while "KERB--EDGE" loses the double dash
// and comes out as KERBEDGE.
const QString kRefLine = QStringLiteral(
    "--RefLineStake,SS1+00.000,DS1+00.010,SO2.000,DO2.010,SH0.500,DH0.510,SV0.100,DV0.110,PN20,SY5000.000,"
    "DY5000.010,SX1000.000,DX1000.010,SZ100.000,DZ100.010,CF-0.010,DEKERB--EDGE,NMMAIN");

QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The rows of each CSV file as Python's csv module reads them (one run of
// Python for all files: it starts slowly).
QList<QList<QStringList>> csvRows(const QStringList& paths)
{
    // The utf-8-sig codec drops a leading byte order mark, and the empty newline argument leaves
    // line ends to the csv module. The paths follow the script and arrive as sys.argv[1:], so the
    // result has one entry for each path, in the same order.
    QProcess p;
    p.start(python(), QStringList{QStringLiteral("-c"),
                                  QStringLiteral("import csv,json,sys\n"
                                                 "print(json.dumps([list(csv.reader(open(f, encoding='utf-8-sig', "
                                                 "newline=''))) for f in sys.argv[1:]]))")}
                          + paths);
    // Python prints once, at its end. If it fails or runs out of time the output does not parse,
    // the list stays empty, and the caller's size check fails instead of comparing nothing.
    p.waitForFinished(60000);
    QList<QList<QStringList>> files;
    for (const auto& f : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QList<QStringList> rows;
        for (const auto& r : f.toArray()) {
            QStringList row;
            for (const auto& v : r.toArray())
                row << v.toString();
            rows << row;
        }
        files << rows;
    }
    return files;
}

// Empty parts are kept, so ",,,D1" gives three empty columns before D1. The text is not unquoted,
// which suits expected values without commas.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u',');
}

} // namespace

TEST(StakeReport, RowsOfEveryKindReadByPythonCsv)
{
    if (python().isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    ReplayJob job;
    job.app.encoding = 2;
    job.app.utility.SetStationFormat(0); // stations as 1+23.456
    ASSERT_EQ(job.store(QStringLiteral("S1"), 1000.034, 4999.988, 99.95), 1);
    CgPoint* s1 = job.points->FindPoint(QStringLiteral("S1"));
    ASSERT_NE(s1, nullptr);
    QString stamp = s1->getTimeStamp();
    stamp.replace(u'T', u' ');
    // An empty stamp would make the expected column empty too, and a report that lost the time
    // would still pass.
    ASSERT_FALSE(stamp.isEmpty());

    const QString rawPath = job.rawFile({
        QStringLiteral("JB,NMjob,DT12-18-2026,TM08:00:00"),
        QStringLiteral("SK,OP1,FPS1"),
        QStringLiteral("SK,OP1,FPS2"),
        kRefLine,
        QStringLiteral("SK,OP1,FPS3"),
        QStringLiteral("JB,NMjob,DT12-19-2026,TM08:00:00"),
        QStringLiteral("SK,OP1,FPS4"),
        QStringLiteral("SK,OP1,FPS9"),
        // 17 and 19 commas: no row.
        QStringLiteral("--RefLineStake,SS1,DS2,SO3,DO4,SH5,DH6,SV7,DV8,PN9,SY1,DY2,SX3,DX4,SZ5,DZ6,CF7,DE8"),
        kRefLine + QStringLiteral(",XX1"),
    });
    // Kind 18 writes stations through the unit service, while kinds 2, 3 and 12 print the bare
    // length. The check on 1+23.456 pins the format itself, so the expected text does not rest on
    // the formatter alone.
    const QString station = job.app.utility.FormatLength(123.456, 1, UL_Job, UL_Job, -1);
    const QString station200 = job.app.utility.FormatLength(200.0, 1, UL_Job, UL_Job, -1);
    ASSERT_EQ(station, QStringLiteral("1+23.456"));

    struct Case
    {
        int kind;
        QList<QStringList> rows; // after the header
    };
    // Each kind picks the stakes it has a layout for: 1 and 16 the point stakes, 2 the alignment
    // stake, 3 both of these, 12 the slope stakes, and 18 all five. Kind 20 writes one row a day,
    // and 24 one for the well-formed reference-line note.
    const QList<Case> cases = {
        {1,
         {split("D1,S1,0.050,5000.000,1000.000,100.000,0.012,-0.034,DESIGN,ASBUILT"),
          split("D1,S9,0.050,5000.000,1000.000,100.000,0.012,-0.034,DESIGN,ASBUILT")}},
        {2, {split("123.456,Right,5.500,-0.100,99.900,100.000,CURB")}},
        {3,
         {split(",,,D1,S1,5000.000,1000.000,100.000,,0.050,0.012,-0.034,DESIGN,ASBUILT"),
          split("123.456,Right,5.500,,S2,,,,99.900,-0.100,,,,CURB"),
          split(",,,D1,S9,5000.000,1000.000,100.000,,0.050,0.012,-0.034,DESIGN,ASBUILT")}},
        {12,
         {split("200.000,Left,Cut,2.00:1,N/A,S3,98.000,99.000,0.010,3.000,-1.250,10.000,-0.500,1.50:1,SLOPE"),
          split("200.000,On Line,On Grade,2.00:1,12.000,S4,98.000,99.000,0.010,3.000,0.000,10.000,-0.500,1.50:1,"
                "SLOPE")}},
        {16,
         {split("D1,DESIGN,0.036,0.050,1000.000,5000.000,100.000,1000.0340,4999.9880,99.9500"),
          split("D1,DESIGN,0.036,0.050,1000.000,5000.000,100.000,1000.0340,4999.9880,99.9500")}},
        {18,
         {split(",0.000,On Line,S1,4999.9880,1000.0340,99.9500,,,DESIGN,0.012,-0.034,0.050,"),
          (QStringList() << station << split("5.500,Right,S2,,,,99.900,,,,,-0.100,")),
          (QStringList() << station200 << split("12.000,Left,S3,,,,98.000,Cut,,,,,")),
          (QStringList() << station200 << split("12.000,On Line,S4,,,,98.000,On Grade,,,,,")),
          split(",0.000,,S9,4999.9880,1000.0340,99.9500,,Fill,DESIGN,0.012,-0.034,0.050,")}},
        {20, {split("12-18-2026,3"), split("12-19-2026,2")}},
        {24,
         {split("1+00.000,1+00.010,2.000,2.010,0.500,0.510,0.100,0.110,20,5000.000,5000.010,1000.000,1000.010,"
                "100.000,100.010,-0.010,KERBEDGE,MAIN")}},
    };
    QStringList outputs;
    for (const Case& c : cases) {
        StakeInterpreter interp;
        interp.stakes = {pointStake(), alignmentStake(), slopeStake(4), slopeStake(8), strayStake()};
        CTDSRaw raw;
        raw.SetRecordInterpreter(&interp);
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        outputs << job.dir.file(QStringLiteral("cut%1.csv").arg(c.kind));
        ASSERT_EQ(raw.ProcessRawFile(RawReplayStakeReport, outputs.back(), c.kind), 1) << c.kind;
    }
    const QList<QList<QStringList>> files = csvRows(outputs);
    // The loop below indexes files by case, so the counts must agree first.
    ASSERT_EQ(files.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        QList<QStringList> rows = files[i];
        ASSERT_FALSE(rows.isEmpty());
        rows.removeFirst(); // the header
        QList<QStringList> expected = cases[i].rows;
        // Kind 18's first row ends with the time stamp of the job point S1.
        if (cases[i].kind == 18)
            expected[0].last() = stamp;
        EXPECT_EQ(rows, expected);
    }
}

TEST(StakeReport, HeadersOfEveryKind)
{
    ReplayJob job;
    job.app.utility.SetUnitLen(UL_UsFoot);
    struct Case
    {
        int kind;
        QString header;
    };
    const Case cases[] = {
        {1, CLoadStr(25728)},
        {2, CLoadStr(25729)},
        {3, CLoadStr(25731)},
        {12, CLoadStr(25730)},
        {16, "NAME,DESC,H-DELTA(usft-in),V-DELTA(usft-in),DESIGN-E(x),DESIGN-N(y),DESIGN-z,STAKED-E(x),STAKED-N(y),"
             "STAKED-z\n"},
        {18, "Actual Station, Actual Offset, OffsetDirection, Stored Po, Stored Northing, Stored Easting, Stored "
             "Elevation, Elevation from Surface, Cut(-)/Fill(+), As-Built Description, Standard Deviation Northing, "
             "Standard Deviation Easting, Standard Deviation Elevation, Time of Observation\n"},
        {20, "Date, Laid Out Points, Time of First Point, Time of Last Point, Timespan, Points//Hour\n"},
        {24, "Stored Station, Design Station, Stored Alignment Offset, Design Alignment OFfset, Stored Ref Line Offset "
             "(Hz), Design Ref Line Offset (Hz), Stored Ref Line Offset (Vt), Design Ref Line Offset (Vt), Stored "
             "Point #, Stored Northing, Design Northing, Stored Easting, Design Easting, Stored Elevation, Design "
             "Elevation, Cut(-)/Fill(+), As-Built Description, Alignment Name\n"},
    };
    // A job of staked points only gives kind 20 its header alone.
    const QString rawPath = job.rawFile({QStringLiteral("SK,OP1,FP1")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without its line feed a header from the string table would run into the first row.
        ASSERT_TRUE(c.header.endsWith(u'\n'));
        CTDSRaw raw;
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        // One file name serves all kinds: the comparison holds only if each pass replaces what the
        // previous one wrote.
        const QString out = job.dir.file(QStringLiteral("h.csv"));
        ASSERT_EQ(raw.ProcessRawFile(RawReplayStakeReport, out, c.kind), 1);
        EXPECT_EQ(QString::fromLatin1(job.dir.read(QStringLiteral("h.csv"))), c.header);
    }
}

// The reference-line row: exactly 18 commas and the note's name, values
// without their "--"; never more than its input holds.
TEST(StakeReport, ReferenceLineRows)
{
    qvtest::TempFolder dir;
    CRawOutputFile out;
    ASSERT_EQ(out.Create(dir.file(QStringLiteral("r.csv")), 1), 1);
    CTDSRaw raw;
    EXPECT_EQ(raw.WriteRefLineStakeRow(&out, kRefLine), 1);
    EXPECT_EQ(raw.WriteRefLineStakeRow(nullptr, kRefLine), 0);
    // Without the leading dashes the note still has 18 commas, so this refusal comes from the
    // name.
    EXPECT_EQ(raw.WriteRefLineStakeRow(&out, kRefLine.mid(2)), 0);
    EXPECT_EQ(raw.WriteRefLineStakeRow(&out, QStringLiteral("--RefLineStake")), 0);
    // 18 commas in a row: every field is missing, the row is empty columns.
    EXPECT_EQ(raw.WriteRefLineStakeRow(&out, QStringLiteral("--RefLineStake") + QString(18, u',')), 1);
    ASSERT_EQ(out.Close(), 1);
    const QStringList lines = OutputLines(dir.read(QStringLiteral("r.csv")));
    // Of the calls above two returned 1, and the refused ones must leave no line behind, not even
    // an empty one.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].split(u',').at(3), QStringLiteral("2.010")); // the design alignment offset
    EXPECT_EQ(lines[0].split(u',').at(16), QStringLiteral("KERBEDGE"));
    // 18 columns have 17 commas between them; the comma after the note's name is not carried over.
    EXPECT_EQ(lines[1], QString(17, u','));
}
