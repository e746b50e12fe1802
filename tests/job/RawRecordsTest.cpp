// Golden lines of every record writer.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "RawTestSupport.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"

namespace {

// Records print angles as degrees, a point, then minutes and seconds packed together, so this
// value reads 12.30155 in the expected lines, not its decimal value of about 12.5043.
const double kHa = 12.0 + 30.0 / 60.0 + 15.5 / 3600.0; // 12°30'15.5"

// Gives each test a fresh raw file in a temporary folder plus a standard station, backsight and
// shot. The members are public because expectGolden, a free function, reads dir through the
// fixture.
class RawRecords : public ::testing::Test
{
public:
    void SetUp() override
    {
        path = dir.file("job.raw");
        // A fatal failure here makes gtest skip the test body, so no writer runs on a file that
        // did not open.
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        // This path comes back as the NM field of the JB record, which TimeStampAndJobHeader
        // checks.
        raw.SetProjectPath(dir.file("job"));
    }
    QStringList records() const { return ReadAllRecords(path); }

    RawTestApp app;
    // Declared before raw, so raw is destroyed first and the folder object outlives the writer
    // that has a file in it.
    qvtest::TempFolder dir;
    QString path;
    CTDSRaw raw;
    // Coordinates are given east first, then north, while records print north first: 5000 is E and
    // 1000 is N. Swapping them here would break nearly all position lines below.
    Pnt station{"1", 5000.0, 1000.0, 100.0, "STN"};
    Pnt backsight{"2", 5100.0, 1100.0, 101.0, "BS"};
    // Horizontal angle, zenith angle, slope distance and target height. The height of 1.5 shows up
    // as HR1.500 in RB and RF and in the LS records.
    Shot shot{kHa, 90.0, 25.1234, 1.5};
};

// One table row: a writer call and the exact lines it must append. An empty list states that the
// call must write nothing.
struct Golden
{
    const char* name;
    std::function<void(CTDSRaw&)> write;
    QStringList lines;
};

// Compares the whole file, not just its tail, so an extra record or a change to an earlier line
// fails too. The caller must pass in before all lines written so far, since the rows of a table
// share one file.
void expectGolden(const Golden& g, RawRecords& fx, CTDSRaw& raw, const QStringList& before = {})
{
    g.write(raw);
    EXPECT_EQ(ReadAllRecords(fx.dir.file("job.raw")), before + g.lines) << g.name;
}

TEST_F(RawRecords, ObservationAndPointRecords)
{
    Pnt p7("7", 5010.0, 1020.0, 101.25, "CP");
    Pnt noId;
    RawMeasurement m;
    m.shot = shot;
    m.rightAngleOffset = 90.0;
    // In decimal degrees, so OF prints 1.5 as ZE1.30000, that is 1 degree 30 minutes.
    m.verticalAngle = 1.5;
    m.offsetHorizontal = 1.5;
    m.offsetLeftRight = -0.25;
    m.offsetVertical = 0.1;
    m.pointA = "3";
    m.pointB = "4";
    m.designPoint = Pnt("D1", 5000.0, 1000.0, 100.0, "DES");
    // Lies 0.01 west, 0.02 north and 0.05 above the design point. SD is design minus staked, which
    // gives ND 1000.00 - 1000.02 = -0.020, ED 5000.00 - 4999.99 = 0.010 and LD 100.00 - 100.05 =
    // -0.050.
    m.stakedPoint = Pnt("S1", 4999.99, 1000.02, 100.05);
    m.station = 12.5;
    m.offsetDirection = 1;
    m.offset = 2.0;
    m.offsetElevation = 0.25;
    m.measuredElevation = 99.5;
    m.referenceElevation = 100.0;
    m.stationDifference = 0.5;
    m.slopeHorizontal = 3.0;
    m.slopeVertical = 1.5;
    m.geometryHorizontal = 4.0;
    m.alignmentVertical = -0.5;
    m.cutFill = 1;
    m.designSlope = 2.0;
    m.observedSlope = 2.0;
    const QString de = "DE,PND1,N 1000.000,E 5000.000,EL100.000,--DES";
    const QString sd = "SD,ND-0.020,ED0.010,LD-0.050";
    // Common body of the SL and SR records. The rows add the record code in front, and SR also
    // gets the OL field at the end.
    const QString sl = "ST12.500,OD1,EL99.500,GD100.000,AS0.500,HH3.000,VH1.500,HC4.000,VC-0.500,CF1,DS2.000000,"
                       "OB2.000000";

    // Rows run in order on one open file. Missing data is treated differently by record: without a
    // distance, RS drops both ZE and SD, while RB keeps ZE and an empty SD field; a missing
    // backsight prints as BP0. Values round to the width of their field, as when 123.4567 becomes
    // FE123.457.
    const Golden cases[] = {
        {"MO feet gon", [](CTDSRaw& r) { r.WriteModeRecord(1, UL_UsFoot, UA_Gon, 0.9996, 1); },
         {"MO,AD1,UN2,SF0.999600,EC1,EO0.0,AU1"}},
        {"MO metres dms", [](CTDSRaw& r) { r.WriteModeRecord(2, UL_Metre, UA_Dms, 1.0, 0); },
         {"MO,AD2,UN1,SF1.000000,EC0,EO0.0,AU0"}},
        {"MO intl feet radians", [](CTDSRaw& r) { r.WriteModeRecord(5, UL_IntlFeetInches, UA_Radian, 1.0, 0); },
         {"MO,AD0,UN0,SF1.000000,EC0,EO0.0,AU2"}},
        {"OB", [&](CTDSRaw& r) { r.WriteOBRecord(station, p7, shot); },
         {"OB,OP1,FP7,AZ12.30155,ZE90.00000,SD25.1234,--CP"}},
        {"RS with distance", [&](CTDSRaw& r) { r.WriteRSRecord("9", shot); },
         {"RS,PN9,CR12.30155,ZE90.00000,SD25.1234"}},
        {"RS without distance", [&](CTDSRaw& r) { r.WriteRSRecord("9", Shot(kHa, 90.0, NOVALUE)); },
         {"RS,PN9,CR12.30155"}},
        {"RB", [&](CTDSRaw& r) { r.WriteRBRecord(station, &backsight, shot); },
         {"RB,OP1,BP2,AR12.30155,ZE90.00000,SD25.1234,HR1.500,--BS"}},
        {"RB no backsight no distance",
         [&](CTDSRaw& r) { r.WriteRBRecord(station, nullptr, Shot(kHa, 90.0, NOVALUE, 1.5)); },
         {"RB,OP1,BP0,AR12.30155,ZE90.00000,SD,HR1.500,--"}},
        {"RF", [&](CTDSRaw& r) { r.WriteRFRecord(station, p7, shot); },
         {"RF,OP1,FP7,AR12.30155,ZE90.00000,SD25.1234,HR1.500,--CP"}},
        {"RE", [&](CTDSRaw& r) { r.WriteRERecord(station, shot, 123.4567); },
         {"RE,OP1,FE123.457,ZE90.00000,SD25.1234,--Remote elev"}},
        {"OF 2006", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2006); },
         {"OF,AR12.30155,ZE90.00000,SD25.1234", "OF,OL90.00000,--Right Angle Offset"}},
        {"OF 2007", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2007); },
         {"OF,AR12.30155,ZE90.00000,SD25.1234", "OF,ZE1.30000,--Vert Angle Offset"}},
        {"OF 2008", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2008); },
         {"OF,AR12.30155,ZE90.00000,SD25.1234", "OF,HD1.5000,--Horizontal Distance Offset",
          "OF,LR-0.2500,--Left / Right Offset", "OF,VD0.1000,--Elevation Offset"}},
        {"VS 2009", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2009); }, {"--VS,PA3,PB4"}},
        {"stake 2011", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2011); }, {"CF,EL100.0500,GD100.0000", de, sd}},
        {"stake 2013", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2013); },
         {"CF,ST12.500,OD1,OL2.000,EL100.0500,GD100.0000", "OE,ST12.500,OE0.250", de, sd}},
        {"slope 2014 with offset", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2014); },
         {"SR," + sl + ",OL2.000", de, sd}},
        {"slope 2014 without offset",
         [&](CTDSRaw& r) {
             // Works on a copy because m is captured by reference and later rows still need its
             // original values.
             RawMeasurement z = m;
             // The offset picks the record: 2.0 gives SR with OL2.000 followed by DE and SD, zero
             // gives a lone SL without OL.
             z.offset = 0.0;
             r.WriteOffsetRecords(z, 2014);
         },
         {"SL," + sl}},
        {"unknown mode", [&](CTDSRaw& r) { r.WriteOffsetRecords(m, 2010); }, {}},
        {"design without elevation, staked without elevation",
         [&](CTDSRaw& r) {
             // With both elevations at NOVALUE the CF record is left out, and EL and LD print as
             // 0.000. The north and east differences are still worked out from the positions.
             RawMeasurement z = m;
             z.designPoint.SetZ(NOVALUE);
             z.stakedPoint.SetZ(NOVALUE);
             r.WriteOffsetRecords(z, 2011);
         },
         {"DE,PND1,N 1000.000,E 5000.000,EL0.000,--DES", "SD,ND-0.020,ED0.010,LD0.000"}},
        {"design without position",
         [&](CTDSRaw& r) {
             RawMeasurement z = m;
             // A default point has no position, so DE prints -99999999.000 for N and E. SD carries
             // the same marker instead of a difference, although the staked point has coordinates.
             z.designPoint = Pnt();
             z.designPoint.SetIdTxt("D2");
             z.stakedPoint.SetZ(NOVALUE);
             r.WriteOffsetRecords(z, 2011);
         },
         {"DE,PND2,N -99999999.000,E -99999999.000,EL0.000,--", "SD,ND-99999999.000,ED-99999999.000,LD0.000"}},
        {"SP", [&](CTDSRaw& r) { r.WriteSPRecord(p7); }, {"SP,PN7,N 1020.0000,E 5010.0000,EL101.2500,--CP"}},
        {"AP", [&](CTDSRaw& r) { r.WriteAPRecord(p7); }, {"AP,PN7,N 1020.0000,E 5010.0000,EL101.2500,--CP"}},
        {"DP", [&](CTDSRaw& r) { r.WriteDPRecord("7"); }, {"DP,PN7"}},
        {"PA GNSS",
         [&](CTDSRaw& r) {
             // The method number 1 selects GNSS, and only then are the quality fields filled in.
             // PDOP is cut to two decimals, 1.234 to PD1.23, and the three deviations get a
             // trailing m.
             r.WriteAveragedPointRecord("20", "0", 1, Pnt("g1", 100.002, 200.001, 10.003), "2026-12-17T10:00:00",
                                        1.234, 12, 0.005, 0.006, 0.01, "RTK Fixed");
         },
         {"PA,PN20,TI0,MTGNSS,N 200.0010,E 100.0020,EL10.0030,DT2026-12-17T10:00:00,PD1.23,SV12,DN0.005m,DE0.006m,"
          "DZ0.010m,STRTK Fixed"}},
        {"PA TS and user",
         [&](CTDSRaw& r) {
             // Method 2 prints TS and 7 prints User. Both leave PD to ST empty even though values
             // are passed, but keep the field codes so the record has the same layout as the GNSS
             // one.
             r.WriteAveragedPointRecord("20", "1", 2, Pnt("t1", 1.0, 2.0, 3.0), "d", 1.0, 5, 1, 1, 1, "x");
             r.WriteAveragedPointRecord("20", "2", 7, Pnt("u1", 1.0, 2.0, 3.0), "d", 1.0, 5, 1, 1, 1, "x");
         },
         {"PA,PN20,TI1,MTTS,N 2.0000,E 1.0000,EL3.0000,DTd,PD,SV,DN,DE,DZ,ST",
          "PA,PN20,TI2,MTUser,N 2.0000,E 1.0000,EL3.0000,DTd,PD,SV,DN,DE,DZ,ST"}},
        {"coordinate averaging",
         [&](CTDSRaw& r) {
             // The flag beside each observation tells whether it took part in the average; the
             // third is false and gets no Obs line. Differences are average minus observation:
             // 200.000 - 200.001 gives dN=-0.001 for the first one.
             RawAverager av;
             av.weighted = 1;
             // With a point ID set, observations are numbered from it, 20 and then 20.1, and their
             // own names a and b are not shown.
             av.pointId = "20";
             av.observations = {{Pnt("a", 100.002, 200.001, 10.003), true},
                                {Pnt("b", 99.998, 199.999, 9.997), true},
                                {Pnt("c", 50.0, 50.0, 5.0), false}};
             r.WriteCoordinateAveraging(Pnt("20", 100.0, 200.0, 10.0), &av);
             av.weighted = 0;
             // Without a point ID the note falls back to the observation's own name, here a.
             av.pointId.clear();
             av.observations.resize(1);
             r.WriteCoordinateAveraging(Pnt("20", 100.0, 200.0, 10.0), &av);
             // A null averager writes nothing at all, not even the SP record. That is why the
             // expected list ends with the SP line of the call before.
             r.WriteCoordinateAveraging(Pnt("20", 100.0, 200.0, 10.0), nullptr);
         },
         {"--Coordinate Averaging (Method:Weighted)", "--Obs 20 dN=-0.001m dE=-0.002m dZ=-0.003m",
          "--Obs 20.1 dN=0.001m dE=0.002m dZ=0.003m", "SP,PN20,N 200.0000,E 100.0000,EL10.0000,--",
          "--Coordinate Averaging (Method:Standard)", "--Obs a dN=-0.001m dE=-0.002m dZ=-0.003m",
          "SP,PN20,N 200.0000,E 100.0000,EL10.0000,--"}},
        {"reference-line stake short note: the message cannot start a record of its own",
         [&](CTDSRaw& r) { r.WriteRefLineStakeNote(QStringLiteral("Bad, line\r\nSP,PN9\nEL1")); },
         {"--RefLineStake,Bad line  SPPN9 EL1"}},
        {"reference-line stake note",
         [&](CTDSRaw& r) {
             // Both texts at the end contain a comma. The writer removes it, since a comma
             // separates fields; the short note in the row above also turns each carriage return
             // and line feed into a space, hence the two blanks after "line".
             RawRefLineStake s{"10+00.000", "10+00.000", "1.234", "1.200", "0.5", "0.5", "0.1", "0.1", "55",
                               "1000.1", "1000.0", "2000.1", "2000.0", "99.9", "100.0", "-0.100",
                               "Kerb, left", "Main, Street"};
             r.WriteRefLineStakeNote(s);
         },
         {"--RefLineStake,SS10+00.000,DS10+00.000,SO1.234,DO1.200,SH0.5,DH0.5,SV0.1,DV0.1,PN55,SY1000.1,DY1000.0,"
          "SX2000.1,DX2000.0,SZ99.9,DZ100.0,CF-0.100,DEKerb left,NMMain Street"}},
    };
    // Collects the expected lines of the rows already run, so each row is checked against the
    // complete file up to that point.
    QStringList all;
    for (const Golden& g : cases) {
        expectGolden(g, *this, raw, all);
        all += g.lines;
    }
    // One line from the short note and one from the full note. A third would mean that a message
    // had been split over several records.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const QString& l) { return l.startsWith("--RefLine"); }), 2);
    // Eighteen commas give 19 fields: the note's tag and 18 coded values. A comma left in the
    // description or name would shift the fields after it.
    EXPECT_EQ(records().last().count(','), 18) << "a reference-line note has exactly 18 commas";
    (void)noId;
}

TEST_F(RawRecords, SetupRecords)
{
    // The time of the run cannot be predicted, so only the shape of the line is checked. The
    // anchors at both ends reject extra text.
    const QRegularExpression setupTime("^--setup_time,DT\\d\\d-\\d\\d-\\d{4},TM\\d\\d:\\d\\d:\\d\\d$");
    // The last argument 0 asks for the full setup of four records: OC, setup time, BK and BR. With
    // 1, as used further down, only BK is written.
    raw.WriteSetup(&station, &backsight, 45.0, shot, 0);
    QStringList r = records();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0], "OC,OP1,N 1000.0000,E 5000.0000,EL100.0000,--STN");
    EXPECT_TRUE(setupTime.match(r[1]).hasMatch()) << r[1].toStdString();
    // BS is the backsight azimuth passed in and BC is the circle reading, taken from the
    // horizontal angle of the shot.
    EXPECT_EQ(r[2], "BK,OP1,BP2,BS45.00000,BC12.30155");
    EXPECT_EQ(r[3], "BR,OP1,BP2,AR12.30155,ZE90.00000,SD25.1234");
    // WriteSetup also stores both points in the writer, so later callers can ask for the current
    // setup.
    EXPECT_EQ(raw.GetStationPoint(), station);
    EXPECT_EQ(raw.GetBacksightPoint(), backsight);

    // A backsight without an ID prints as BP0, the same as a missing backsight, but the full set
    // of four records is still written.
    Pnt emptyId;
    raw.WriteSetup(&station, &emptyId, 45.0, shot, 0);
    r = records().mid(4);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2], "BK,OP1,BP0,BS45.00000,BC12.30155");
    EXPECT_EQ(r[3], "BR,OP1,BP0,AR12.30155,ZE90.00000,SD25.1234");

    raw.WriteSetup(&station, nullptr, 45.0, shot, 1);
    r = records().mid(8);
    EXPECT_EQ(r, QStringList{"BK,OP1,BP0,BS45.00000,BC12.30155"}) << "backsight only: BK alone";
    EXPECT_EQ(raw.GetBacksightPoint(), Pnt()) << "no backsight clears the remembered one";

    raw.WriteSetup(nullptr, &backsight, 45.0, shot, 0);
    // The nine lines are 4 + 4 + 1 from the three earlier calls; the call with a null station must
    // add none.
    EXPECT_EQ(records().size(), 9) << "no station, no records";
}

// An LS record goes before a shot when the instrument or target height differs from the one last
// written. The test steps through small and large changes to pin down the tolerance and which
// calls check at all.
TEST_F(RawRecords, HeightsAreWrittenOnChangeOnly)
{
    double hi = 1.55;
    // The writer asks this callback for the height while writing, so changing hi later takes
    // effect without setting it again.
    raw.SetInstrumentHeightSource([&] { return hi; });
    Pnt p("7", 1.0, 2.0, 3.0, "CP");
    raw.WriteSSRecord(station, p, shot);
    raw.WriteSSRecord(station, p, shot);
    // 0.0002 away from the written 1.5, which is enough for a new LS record although both heights
    // print as HR1.500.
    shot.SetTH(1.5002);
    raw.WriteSSRecord(station, p, shot);
    // Only 0.00005 away from 1.5002, so no LS record follows. The comparison is with the height
    // last written: measured from the first value, 1.5, the change would be 0.00025 and would
    // count.
    shot.SetTH(1.50025);
    raw.WriteSSRecord(station, p, shot);
    hi = 1.6;
    // With the last argument 0, TR does not check heights, so the change of hi to 1.6 goes
    // unrecorded here. The next call passes 1 and writes the LS record first.
    raw.WriteTRRecord(station, p, shot, 0);
    raw.WriteTRRecord(station, p, shot, 1);
    // The last argument 1 forces the record even though these heights have just been written.
    raw.WriteLSRecord(1.6, 1.50025, 1);
    const QString ss = "SS,OP1,FP7,AR12.30155,ZE90.00000,SD25.1234,--CP";
    const QString tr = "TR,OP1,FP7,AR12.30155,ZE90.00000,SD25.1234,--CP";
    EXPECT_EQ(records(), (QStringList{"LS,HI1.550,HR1.500", ss, ss, "LS,HI1.550,HR1.500", ss, ss, tr,
                                      "LS,HI1.600,HR1.500", tr, "LS,HI1.600,HR1.500"}));
}

TEST_F(RawRecords, StakeRecordsAndNotes)
{
    raw.SetInstrumentHeightSource([] { return 1.5; });
    Pnt staked("8", 1.0, 2.0, 3.0, "ST");
    // The note follows its record as a comment line of its own. It is free text to the end of the
    // line, so its comma stays, unlike in the comma-separated notes.
    staked.SetNote("looks, fine");
    raw.WriteSKRecord(station, &staked, shot);
    // A null point still gives an SK record, with FP and the description left empty.
    raw.WriteSKRecord(station, nullptr, shot);
    // Switches note lines off for SK and SP alike; the records themselves are unchanged.
    raw.SetIncludeNotes(0);
    raw.WriteSKRecord(station, &staked, shot);
    raw.WriteSPRecord(staked);
    EXPECT_EQ(records(), (QStringList{"LS,HI1.500,HR1.500", "SK,OP1,FP8,AR12.30155,ZE90.00000,SD25.1234,--ST",
                                      "--looks, fine", "SK,OP1,FP,AR12.30155,ZE90.00000,SD25.1234,--",
                                      "SK,OP1,FP8,AR12.30155,ZE90.00000,SD25.1234,--ST",
                                      "SP,PN8,N 2.0000,E 1.0000,EL3.0000,--ST"}));
}

// A point that still has the program's default description is written with an empty one. The
// writers take the point by reference and clear it there too, so the caller can see the change; SP
// leaves it alone.
TEST_F(RawRecords, DefaultDescriptionIsDroppedExceptInSP)
{
    const QString def = CLoadStr(22087);
    // With an empty default the rows that expect a cleared description would pass without proving
    // anything.
    ASSERT_FALSE(def.isEmpty());
    struct Case { const char* code; std::function<void(Pnt&)> write; bool cleared; };
    const Case cases[] = {
        {"SS", [&](Pnt& p) { raw.WriteSSRecord(station, p, shot); }, true},
        {"TR", [&](Pnt& p) { raw.WriteTRRecord(station, p, shot, 0); }, true},
        {"SK", [&](Pnt& p) { raw.WriteSKRecord(station, &p, shot); }, true},
        {"OB", [&](Pnt& p) { raw.WriteOBRecord(station, p, shot); }, true},
        {"AP", [&](Pnt& p) { raw.WriteAPRecord(p); }, true},
        {"GS", [&](Pnt& p) { raw.WriteGSRecord(p); }, true},
        {"GK", [&](Pnt& p) { raw.WriteGKRecord(p); }, true},
        {"SP", [&](Pnt& p) { raw.WriteSPRecord(p); }, false},
    };
    for (const Case& c : cases) {
        // A new point for each row, because the previous writer may have cleared the description
        // of the one it was given.
        Pnt p("5", 1.0, 2.0, 3.0, def);
        c.write(p);
        // The last record is the one of interest, as an LS record may have been written before it.
        const QString last = records().last();
        EXPECT_TRUE(last.startsWith(c.code)) << c.code;
        EXPECT_EQ(last.endsWith(",--"), c.cleared) << c.code << " " << last.toStdString();
        EXPECT_EQ(p.GetDesc().isEmpty(), c.cleared) << "the caller's point follows the record: " << c.code;
    }
}

// This path differs from WriteSPRecord: a stored point whose code equals the default description
// gets an empty description in its SP record.
TEST_F(RawRecords, StoredJobPointAsSP)
{
    CgPoint stored;
    stored.setName("12");
    stored.setCode(CLoadStr(22087));
    // The text holds north, east and elevation in that order, the reverse of the first two Pnt
    // arguments.
    stored.parseCoordinates("1020.5 5010.25 101.125");
    raw.WriteSPFromCgPoint(stored);
    stored.setCode("CP");
    // A missing elevation is printed as the marker -99999999.0000, not as 0 as in the DE record.
    stored.resetValue_Elevation();
    raw.WriteSPFromCgPoint(stored);
    EXPECT_EQ(records(), (QStringList{"SP,PN12,N 1020.5000,E 5010.2500,EL101.1250,--",
                                      "SP,PN12,N 1020.5000,E 5010.2500,EL-99999999.0000,--CP"}));
}

TEST_F(RawRecords, TimeStampAndJobHeader)
{
    // Writes two lines, the program version and a JB record. With the time stamp on, a further JB
    // line goes in front of the SP record, which makes five lines in all.
    raw.WriteJobHeader(1);
    raw.SetTimeStamp(1);
    Pnt p("5", 1.0, 2.0, 3.0, "X");
    raw.WriteSPRecord(p);
    raw.WriteAPRecord(p);
    const QStringList r = records();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0], "--Varnholt Tarvolin v 3.1.23.0 (2018-02-06)");
    // The path is escaped because it can contain characters with a meaning in a regular
    // expression, such as a dot or a backslash.
    const QRegularExpression jb("^JB,NM" + QRegularExpression::escape(dir.file("job"))
                                + ",DT\\d\\d-\\d\\d-\\d{4},TM\\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(jb.match(r[1]).hasMatch()) << r[1].toStdString();
    EXPECT_TRUE(jb.match(r[2]).hasMatch()) << "time stamp before a stored point";
    EXPECT_EQ(r[3], "SP,PN5,N 2.0000,E 1.0000,EL3.0000,--X");
    EXPECT_EQ(r[4], "AP,PN5,N 2.0000,E 1.0000,EL3.0000,--X") << "AP has no time stamp";
}

TEST_F(RawRecords, TargetConstantNote)
{
    RawTargetConstant t;
    // In metres, while the note prints millimetres: -0.0344 becomes -34.4mm. The prism constant
    // set further down is already in millimetres and is printed as it stands.
    t.prismOffset = -0.0344;
    raw.WriteTargetConstantNote(t);
    raw.WriteTargetConstantNote(t); // unchanged: nothing
    // The flag changes the wording from "applied by the instrument" to the amount applied, here
    // 0.0mm.
    t.modelFlag = 1;
    t.prismOffset = -0.03;
    raw.WriteTargetConstantNote(t);
    t.modelFlag = 0;
    t.applyOffset = 0;
    // Once a target is present the note names it and gives its constant; the prism offset of -0.03
    // still held in t is no longer mentioned.
    t.hasTarget = 1;
    t.targetType = 1;
    t.targetName = "Mini";
    t.prismConstantMm = -17.5;
    raw.WriteTargetConstantNote(t);
    t.applyOffset = 1;
    // Type 3 is worded as a reflector, type 1 as a prism. The changed wording is enough for a new
    // note although name and constant are the same.
    t.targetType = 3;
    raw.WriteTargetConstantNote(t);
    EXPECT_EQ(records(), (QStringList{"--Prism offset -34.4mm applied by the instrument",
                                      "--Prism offset -30.0mm applied 0.0mm", "--Target: Mini  Prism constant -17.5mm",
                                      "--Target: Mini  Reflector constant -17.5mm"}));
}

// ------------------------------------------------------------------ GNSS

TEST_F(RawRecords, GnssRecords)
{
    RawAntenna antenna;
    antenna.hasAntenna = 1;
    antenna.hasMark = 1;
    // The comma is removed in the note, which gives ANTX.
    antenna.description = "ANT,X";
    // 26 letters, to show that the note cuts the ID after 20, at T.
    antenna.ngsId = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    antenna.ngsL1Mm = 90.2;
    antenna.ngsL2Mm = 87.1;
    RawTransformValues tf;
    // HA takes its values from the transform for method 2. For method 1 it writes a neutral
    // transform, zeros with scale 1, whatever the other fields hold.
    tf.method = 2;
    tf.originNorth = 1000.0;
    tf.originEast = 2000.0;
    tf.translationNorth = 1.5;
    tf.translationEast = -2.5;
    tf.rotation = 0.000123456;
    tf.scale = 1.0000123;
    tf.verticalConstant = 0.1234;
    tf.slopeNorth = 0.00001;
    tf.slopeEast = -0.00002;
    // BL drops the comma from this description because more fields follow it. GS keeps it, as its
    // description runs to the end of the line.
    Pnt g("G1", 5000.0, 1000.0, 100.0, "Fence, north");
    const QString antNote = "--Antenna: Desc=ANTX,True=1.750m,Meas=1.800m,ARP_V=0.0mm,ARP_H=0.0mm,"
                            "NGS_ID=\"ABCDEFGHIJKLMNOPQRST\",NGS_L1=90.2mm,NGS_L2=87.1mm";

    // Times are packed as hhmmss.s, so 123456.5 prints as 12:34:56.5000. BL, CV and GO write
    // nothing when their vector, covariances or distance are zero. HP in BL is the combined north
    // and east deviation: the root of 0.003² + 0.004² is 0.005.
    const Golden cases[] = {
        {"EP long", [](CTDSRaw& r) { r.WriteEPRecord(123456.5, 49.123456789, -123.5, 100.1234, 0.003, 0.004, 0.008, 0.9, 1.4, 3); },
         {"EP,TM12:34:56.5000,LA49.12345678900,LN-123.50000000000,HT100.1234,RN0.0030,RE0.0040,RV0.0080,DH0.9,DV1.4,"
          "GM3,CL1"}},
        {"EP short",
         [](CTDSRaw& r) {
             // The short form replaces RN and RE by one horizontal value, RH0.0050. The setting
             // stays in the writer shared by all rows, so it has to be switched back afterwards.
             r.SetEPLongForm(0);
             r.WriteEPRecord(10203.25, 1.0, 2.0, 3.0, 0.003, 0.004, 0.008, 0.9, 1.4, 0);
             r.SetEPLongForm(1);
         },
         {"EP,TM01:02:03.2500,LA1.00000000000,LN2.00000000000,HT3.0000,RH0.0050,RV0.0080,DH0.9,DV1.4,GM0,CL1"}},
        {"BL", [&](CTDSRaw& r) { r.WriteBLRecord(g, 1.0, -2.0, 0.5, 0.003, 0.004, 0.008, 3); },
         {"BL,DCROVER,PNG1,DX1.0000,DY-2.0000,DZ0.5000,--Fence north,GM3,CL1,HP0.005,VP0.008"}},
        {"BL zero", [&](CTDSRaw& r) { r.WriteBLRecord(g, 0.0, 0.0, 0.0, 0.003, 0.004, 0.008, 3); }, {}},
        {"CV", [](CTDSRaw& r) { r.WriteCVRecord(1e-5, 2e-6, -3e-6, 4e-5, 5e-6, 6e-5, 11); },
         {"CV,DCROVER,SV11,SC1,XX0.00001000000,XY0.00000200000,XZ-0.00000300000,YY0.00004000000,YZ0.00000500000,"
          "ZZ0.00006000000"}},
        {"CV zero", [](CTDSRaw& r) { r.WriteCVRecord(0, 0, 0, 0, 0, 0, 11); }, {}},
        {"GO", [&](CTDSRaw& r) { r.WriteGORecord(g, 45.0, 90.0, 2.0, 1.5, 1.6); },
         {"GO,PNG1,AZ45.00000,ZE90.00000,SD2.0000,HI1.500,HR1.600,--"}},
        {"GO zero", [&](CTDSRaw& r) { r.WriteGORecord(g, 45.0, 90.0, 0.0, 1.5, 1.6); }, {}},
        {"GS", [&](CTDSRaw& r) { r.WriteGSRecord(g); }, {"GS,PNG1,N 1000.0000,E 5000.0000,EL100.0000,--Fence, north"}},
        {"GK without ID",
         [&](CTDSRaw& r) {
             // An empty ID leaves PN without a value; it does not become 0 as it does for a base
             // without a point.
             Pnt n("", 1.0, 2.0, 3.0, "d");
             r.WriteGKRecord(n);
         },
         {"GK,PN,N 2.0000,E 1.0000,EL3.0000,--d"}},
        {"antenna once, again on change, always for a base",
         [&](CTDSRaw& r) {
             r.WriteAntennaRecord(1.75, 1.8, 1, antenna);
             // Same antenna and heights as the call before, so nothing is written. The next call
             // changes the heights and gets both the note and the AH record again.
             r.WriteAntennaRecord(1.75, 1.8, 1, antenna);
             r.WriteAntennaRecord(1.70, 1.75, 1, antenna);
             // A base setup repeats its antenna lines on each call. It prints DC1 where the rover
             // has DC2, and a null point gives PN0 in BP and no GS record.
             r.WriteBaseSetup(nullptr, 1.70, 1.75, RawAntenna(), 49.5, -123.25, 50.0);
             r.WriteBaseSetup(nullptr, 1.70, 1.75, RawAntenna(), 49.5, -123.25, 50.0);
         },
         {antNote, "AH,DC2,MA1.800,ME2,RA1.750",
          "--Antenna: Desc=ANTX,True=1.700m,Meas=1.750m,ARP_V=0.0mm,ARP_H=0.0mm,NGS_ID=\"ABCDEFGHIJKLMNOPQRST\","
          "NGS_L1=90.2mm,NGS_L2=87.1mm",
          "AH,DC2,MA1.750,ME2,RA1.700", "--Antenna: No information", "AH,DC1,MA1.750,ME2,RA1.700",
          "BP,PN0,LA49.50000000000,LN-123.25000000000,HT50.0000,SG0", "--Antenna: No information",
          "AH,DC1,MA1.750,ME2,RA1.700", "BP,PN0,LA49.50000000000,LN-123.25000000000,HT50.0000,SG0"}},
        {"antenna without mark",
         [&](CTDSRaw& r) {
             RawAntenna a = antenna;
             // Without the mark flag the note shrinks to a bare "--" although a description is
             // set; the AH record still follows in full.
             a.hasMark = 0;
             a.description = "other";
             r.WriteAntennaRecord(1.7, 1.75, 1, a);
         },
         {"--", "AH,DC2,MA1.750,ME2,RA1.700"}},
        {"antenna height not reduced shows no height",
         [&](CTDSRaw& r) {
             RawAntenna a = antenna;
             // Only the True field of the note is left empty. AH still prints the number it was
             // given, as RA0.000.
             a.hasHeight = 0;
             r.WriteAntennaRecord(0.0, 0.08, 1, a);
         },
         {"--Antenna: Desc=ANTX,True=,Meas=0.080m,ARP_V=0.0mm,ARP_H=0.0mm,NGS_ID=\"ABCDEFGHIJKLMNOPQRST\","
          "NGS_L1=90.2mm,NGS_L2=87.1mm",
          "AH,DC2,MA0.080,ME2,RA0.000"}},
        {"base with point",
         [&](CTDSRaw& r) {
             // With a base point given, its ID goes into BP and a GS record with its coordinates
             // is added at the end.
             Pnt b("B1", 1.0, 2.0, 3.0, "base");
             r.WriteBaseSetup(&b, 2.0, 2.1, RawAntenna(), 49.5, -123.25, 50.0);
         },
         {"--Antenna: No information", "AH,DC1,MA2.100,ME2,RA2.000",
          "BP,PNB1,LA49.50000000000,LN-123.25000000000,HT50.0000,SG0", "GS,PNB1,N 2.0000,E 1.0000,EL3.0000,--base"}},
        {"CS", [](CTDSRaw& r) { r.WriteCSRecord("UTM, NAD83", "UTM83-11,x"); }, {"CS,CO3,ZGUTM NAD83,ZNUTM83-11x,DN"}},
        {"HA similarity", [&](CTDSRaw& r) { r.WriteHARecord(tf); },
         {"HA,N 1000.0000,E 2000.0000,TH1.5000,TE-2.5000,RT0.000123456,SC1.0000123000"}},
        {"HA other method",
         [&](CTDSRaw& r) {
             // The copy keeps all the values of tf, so the zeros expected below can only come from
             // the method.
             RawTransformValues o = tf;
             o.method = 1;
             r.WriteHARecord(o);
         },
         {"HA,N 0.0000,E 0.0000,TH0.0000,TE0.0000,RT0.000000000,SC1.0000000000"}},
        {"VA", [&](CTDSRaw& r) { r.WriteVerticalAdjustmentRecord(tf, "geoid12b"); },
         {"VA,PV3,N 1000.0000,E 2000.0000,LZ0.1234,SO0.00001,SA-0.00002,GNgeoid12b"}},
        {"VA other method",
         [&](CTDSRaw& r) { r.WriteVerticalAdjustmentRecord(RawTransformValues(), "geoid12b"); },
         {"VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GNgeoid12b"}},
    };
    QStringList all;
    for (const Golden& g : cases) {
        expectGolden(g, *this, raw, all);
        all += g.lines;
    }
}

// Checks the order of a complete stored point: statistics, tolerance note, antenna, EP, BL, GO,
// offset note and finally the point itself.
TEST_F(RawRecords, GnssPointSequence)
{
    RawGnssStatistics st;
    st.observations = 5;
    st.solutionText = "Fixed";
    st.solutionType = 16;
    st.modeCode = 2;
    st.pdopMax = 1.8;
    st.satelliteMin = 9;
    st.sigmaNorth = 0.003;
    st.sigmaEast = 0.004;
    st.sigmaVertical = 0.008;
    st.latitude = 49.25;
    st.longitude = -123.125;
    st.height = 80.5;
    st.hdop = 0.8;
    st.vdop = 1.2;
    st.baseline[0] = 10.0;
    st.baseline[1] = 20.0;
    st.baseline[2] = 30.0;
    st.mountPoint = "MP,1";
    Pnt g("G1", 5000.0, 1000.0, 100.0, "CP");
    // After the GO values come the flag choosing GK over GS, the tolerance override flag and two
    // entered offsets. Both offsets are zero here, so HD2.0000 and VD0.0000 in the offset note
    // come from the slope distance of 2 at zenith 90.
    raw.WriteGnssPoint(g, 1.75, 1.8, 123456.5, st, RawAntenna(), 45.0, 90.0, 2.0, 1.5, 1.6, 0, 1, 0.0, 0.0);
    EXPECT_EQ(records(),
              (QStringList{
                  "--GNSS Statistics RT: Obs=5,Solution=Fixed,PDOPMax=1.80,SVMin=9,StdDevH=0.005m,StdDevV=0.008m,"
                  "MountPoint=MP1",
                  "--GNSS Statistics PP: Not Active",
                  "--GNSS stored point exceeds tolerance - user overrode tolerance control",
                  "--Antenna: No information", "AH,DC2,MA1.800,ME2,RA1.750",
                  "EP,TM12:34:56.5000,LA49.25000000000,LN-123.12500000000,HT80.5000,RN0.0030,RE0.0040,RV0.0080,DH0.8,"
                  "DV1.2,GM2,CL1",
                  "BL,DCROVER,PNG1,DX10.0000,DY20.0000,DZ30.0000,--CP,GM2,CL1,HP0.005,VP0.008",
                  "GO,PNG1,AZ45.00000,ZE90.00000,SD2.0000,HI1.500,HR1.600,--",
                  "--User Entered GNSS Offset,PNG1,AZ45.00000,HD2.0000,VD0.0000,--",
                  "GS,PNG1,N 1000.0000,E 5000.0000,EL100.0000,--CP"}));
}

// Three calls reuse one statistics object with different switches, to show which parts of the
// notes each switch adds or removes.
TEST_F(RawRecords, GnssStatisticsParts)
{
    RawGnssStatistics st;
    // This type brings the second solution and the reference station fields into the RT line. With
    // type 16 in the next call RefID is gone although baseId is still set.
    st.solutionType = 32;
    st.secondSolution = 4;
    st.baseId = "BASE1";
    st.correctionFormat = "RTCM3";
    st.tiltPresent = 1;
    st.tiltCompensated = 1;
    st.tiltAngle = 2.5;
    st.ppStatistics = 1;
    st.ppFile = "log.t02";
    // Milliseconds, printed in minutes: 90000 / 60000 = 1.5min.
    st.ppDurationMs = 90000;
    st.ppSatelliteMin = 7;
    st.startWeek = 2345;
    // Exactly halfway between two tenths. The expected text has 100.2, so a change to rounding
    // halves up, giving 100.3, would fail here.
    st.startSeconds = 100.25;
    st.stopWeek = 2345;
    st.stopSeconds = 190.25;
    Pnt g("G2", 1.0, 2.0, 3.0);
    // The flag 1 after the GO values makes the final record GK instead of GS.
    raw.WriteGnssPoint(g, 1.75, 1.8, 0.0, st, RawAntenna(), 0, 90, 0, 0, 0, 1, 0, 0.0, 0.0);
    QStringList r = records();
    ASSERT_GE(r.size(), 4);
    EXPECT_TRUE(r[0].contains(",SolutionPyrlo=4,")) << r[0].toStdString();
    EXPECT_TRUE(r[0].contains(",RefID=BASE1,RefLat=")) << r[0].toStdString();
    EXPECT_TRUE(r[0].contains(",RefFormat=RTCM3,MountPoint=,Tilt=2.50,TiltCompensated=Yes")) << r[0].toStdString();
    EXPECT_EQ(r[1], "--GNSS Statistics PP: File=log.t02,Time=1.5min,SVMin=7");
    EXPECT_EQ(r[2], "--PP Time: StartWeek=2345,StartSec=100.2,StopWeek=2345,StopSec=190.2");
    EXPECT_TRUE(r.last().startsWith("GK,PNG2,")) << "GK flag";
    EXPECT_FALSE(r.join('\n').contains("User Entered")) << "no offset, no offset note";

    // Takes precedence over the tilt fields: the angle of 2.5 is still set, but the line shows
    // only TiltCompensated=NethraSMC.
    st.nethraTilt = 1;
    st.ppStatistics = 0;
    st.onPozTagging = 0;
    st.rtStatistics = 1;
    st.solutionType = 16;
    // The second offset alone, 0.25, is enough for the offset note, with HD0.0000 and VD0.2500.
    raw.WriteGnssPoint(g, 1.75, 1.8, 0.0, st, RawAntenna(), 0, 90, 0, 0, 0, 0, 0, 0.0, 0.25);
    // The argument uses the size of the old list before r is replaced, so r then holds only the
    // lines added by the second call.
    r = records().mid(r.size());
    EXPECT_TRUE(r[0].endsWith(",MountPoint=,TiltCompensated=NethraSMC")) << r[0].toStdString();
    EXPECT_FALSE(r[0].contains("RefID"));
    EXPECT_EQ(r[1], "--GNSS Statistics PP: Not Active");
    EXPECT_FALSE(r[2].startsWith("--PP Time")) << "no time text without PP and tagging";
    EXPECT_TRUE(r.contains("--User Entered GNSS Offset,PNG2,AZ0.00000,HD0.0000,VD0.2500,--"));

    st.rtStatistics = 0;
    st.onPozTagging = 1;
    raw.WriteGnssPoint(g, 1.75, 1.8, 0.0, st, RawAntenna(), 0, 90, 0, 0, 0, 0, 0, 0.0005, 0.0);
    const int before = static_cast<int>(r.size()) + 0;
    r = records();
    // The first two calls had RT statistics, so this line first appears in the third call and
    // marks where its output begins. The time text comes third, after the RT and PP lines.
    const QStringList tail = r.mid(r.indexOf("--GNSS Statistics RT: Not Active"));
    ASSERT_GE(tail.size(), 3);
    EXPECT_TRUE(tail[2].startsWith("--PP Time: StartWeek=2345")) << "tagging alone makes the time text";
    EXPECT_FALSE(tail.join('\n').contains("User Entered")) << "offsets below a millimetre count as zero";
    (void)before;
}

} // namespace
