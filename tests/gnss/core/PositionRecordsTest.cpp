#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "tools/base/QVBaseApp.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PositionRecords, NewRecordDefaults)
{
    G2Data d;
    EXPECT_EQ(d.m_Valid, 1);
    EXPECT_EQ(d.m_Position.m_SolutionType, 2);
    EXPECT_EQ(d.m_Position.m_ReceiverSolution, -1);
    EXPECT_EQ(d.m_Position.m_Speed, -99);
    EXPECT_EQ(d.m_Position.m_Course, -99);
    EXPECT_EQ(d.m_Correction.m_Age, -1);
    EXPECT_EQ(d.m_Position.GetTime().Format(), QStringLiteral("1980-01-06 00:00:00"));
    EXPECT_TRUE(d.m_Position.GetTime().IsValid());
    EXPECT_EQ(d.m_Position.m_TimeBase, 0);
    EXPECT_EQ(d.m_Position.m_Cart.m_ConvertResult, 4);
    EXPECT_EQ(d.m_Position.m_TiltEnabled, 1);
    EXPECT_EQ(d.m_Position.m_TiltOverLimit, 1);
    EXPECT_EQ(d.m_Position.m_AntennaHeightType, 1);
    EXPECT_EQ(d.m_Satellites.m_ListMarker, 1);
}

TEST(PositionRecords, TimeStampModesAndLeapSeconds)
{
    G2 manager;   // the manager holds the leap-second setting
    G2DataPosition p;
    const G2DateTime noon(2018, 1, 6, 12, 0, 0);
    p.SetTime(noon, 1);
    EXPECT_EQ(p.GetTime().Format(), QStringLiteral("2018-01-06 12:00:18"));
    EXPECT_EQ(p.m_TimeBase, 2);
    EXPECT_EQ(p.GetTimeBaseText(1), QStringLiteral("(GPS)"));
    EXPECT_EQ(p.GetTimeBaseText(0), QStringLiteral("GPS"));
    p.SetTime(noon, 2);
    EXPECT_EQ(p.GetTime().Format(), QStringLiteral("2018-01-06 12:00:00"));
    p.SetTime(noon, 0);
    EXPECT_EQ(p.GetTime().Format(), QStringLiteral("1980-01-06 00:00:00"));
    EXPECT_EQ(p.m_TimeBase, 0);
    EXPECT_EQ(p.GetTimeBaseText(1), QString());
    p.SetTime(G2DateTime(0.0, G2DateTime::invalid), 2);
    EXPECT_EQ(p.m_TimeBase, 0);
    p.m_TimeBase = 1;
    EXPECT_EQ(p.GetTimeBaseText(1), QStringLiteral("(UTC)"));

    // A newly announced leap second is a setting change, not a code change.
    G2::SetLeapSecondValue(19);
    p.SetTime(G2DateTime(2030, 7, 1, 23, 59, 50), 1);
    EXPECT_EQ(p.GetTime().Format(), QStringLiteral("2030-07-02 00:00:09"));
    G2::SetLeapSecondValue(G2::kDefaultLeapSeconds);
}

TEST(PositionRecords, TiltAngles)
{
    G2DataPosition p;
    p.SetTilt(0, 0, 1, 10);
    EXPECT_EQ(p.GetTotalTilt(), 0.0);
    EXPECT_EQ(p.GetTiltDirection(), 0.0);
    p.SetTilt(3, 4, 1, 100);
    const double total = p.GetTotalTilt();
    EXPECT_NEAR(total, std::acos(std::cos(3 * M_PI / 180) * std::cos(4 * M_PI / 180)) * 180 / M_PI, 1e-12);
    EXPECT_EQ(p.m_TiltOverLimit, 0);
    p.SetTilt(3, 4, 1, total);   // exactly at the limit counts as over
    EXPECT_EQ(p.m_TiltOverLimit, 1);
    p.SetTilt(30, 40, 0, 1);
    EXPECT_EQ(p.m_TiltOverLimit, 0);
    p.SetTilt(1, 0, 1, 10);
    EXPECT_NEAR(p.GetTiltDirection(), 270.0, 1e-12);
    p.SetTilt(0, -1, 1, 10);
    EXPECT_NEAR(p.GetTiltDirection(), 180.0, 1e-12);
}

TEST(PositionRecords, HeadingAndDeclination)
{
    struct Case
    {
        int apply, automatic;
        double manual, heading, expected;
        int valid;
    };
    const Case cases[] = {
        {1, 0, 2.0, 359.0, 1.0, 1},
        {0, 0, 2.0, -5.0, 355.0, 1},
        {0, 0, 0.0, 725.0, 5.0, 1},
        {1, 0, -10.0, 5.0, 355.0, 1},
    };
    for (const Case& c : cases) {
        G2DataPosition p;
        p.m_ApplyDeclination = c.apply;
        p.m_AutoDeclination = c.automatic;
        p.m_ManualDeclination = c.manual;
        p.m_WarningFlags = 2;
        p.m_ErrorFlags = 2;
        p.UpdateDeclination(c.heading);
        EXPECT_NEAR(p.m_Heading, c.expected, 1e-9) << c.heading;
        EXPECT_EQ(p.m_HeadingValid, c.valid);
        EXPECT_EQ(p.m_WarningFlags, 0);
        EXPECT_EQ(p.m_ErrorFlags, 0);
    }
}

TEST(PositionRecords, DeclinationFromTheModel)
{
    G2DataPosition p;
    p.m_ApplyDeclination = 1;
    p.m_AutoDeclination = 1;
    p.m_Geod.m_Lat = 48.0;
    p.m_Geod.m_Lon = 11.0;
    p.m_Geod.m_Height = 500.0;

    // No position yet: the heading stays and is not valid.
    p.UpdateDeclination(100.0);
    EXPECT_EQ(p.m_HeadingValid, 0);
    EXPECT_EQ(p.m_Heading, 100.0);

    GeomagneticModel model;
    double dec = 0, annual = 0;
    p.m_SolutionType = G2SolRtkFixed;
    p.SetTime(G2DateTime(2017, 5, 1, 10, 0, 0), 2);
    ASSERT_EQ(model.GetDeclination(2017, 5, 1, 48.0, 11.0, 500.0, &dec, &annual), 0);
    p.UpdateDeclination(100.0);
    EXPECT_EQ(p.m_HeadingValid, 1);
    EXPECT_NEAR(p.m_Heading, 100.0 + dec, 1e-9);
    EXPECT_EQ(p.m_WarningFlags & 2, 0);

    // Outside the published span: still usable, flagged so the screen can
    // say the declination is approximate.
    p.SetTime(G2DateTime(2026, 12, 17, 10, 0, 0), 2);
    ASSERT_EQ(model.GetDeclination(2026, 12, 17, 48.0, 11.0, 500.0, &dec, &annual), GeomagneticModel::StatusApproximate);
    p.UpdateDeclination(100.0);
    EXPECT_EQ(p.m_HeadingValid, 1);
    EXPECT_NEAR(p.m_Heading, 100.0 + dec, 1e-9);
    EXPECT_EQ(p.m_WarningFlags & 2, 2);
    EXPECT_EQ(p.GetWarningText(1), QStringLiteral("Declination Expired"));

    // A time stamp that is no date: no declination, warning set.
    p.SetTime(G2DateTime(0.0, G2DateTime::invalid), 2);
    p.m_WarningFlags = 0;
    p.UpdateDeclination(100.0);
    EXPECT_EQ(p.m_HeadingValid, 0);
    EXPECT_EQ(p.m_Heading, 100.0);
    EXPECT_EQ(p.m_WarningFlags & 2, 2);

    // At the pole: calculation error.
    p.SetTime(G2DateTime(2017, 5, 1, 10, 0, 0), 2);
    p.m_Geod.m_Lat = 90.0;
    p.UpdateDeclination(100.0);
    EXPECT_EQ(p.m_HeadingValid, 0);
    EXPECT_EQ(p.m_ErrorFlags & 2, 2);
    EXPECT_EQ(p.GetErrorText(0), QStringLiteral("Declination\r\nCalc Error"));
}

TEST(PositionRecords, WarningAndErrorTexts)
{
    G2DataPosition p;
    EXPECT_EQ(p.HasWarnings(), 0);
    p.m_WarningFlags = 6;
    EXPECT_EQ(p.HasWarnings(), 1);
    EXPECT_EQ(p.GetWarningText(0), QStringLiteral("Declination\r\nExpiredMagnetic\r\nInterference"));
    EXPECT_EQ(p.GetWarningText(1), QStringLiteral("Declination ExpiredMagnetic Interference"));
    p.m_ErrorFlags = 5;
    EXPECT_EQ(p.GetErrorText(1), QStringLiteral("Unknown ErrorInitialize IMU"));
}

namespace {
G2DataPosition RoverAt(double lat, double lon, double h, double antenna)
{
    G2DataPosition p;
    p.m_Geod.m_Lat = lat;
    p.m_Geod.m_Lon = lon;
    p.m_Geod.m_Height = h;
    p.m_AntennaHeight = antenna;
    p.m_RoverMode = 1;
    p.m_HeadingValid = 1;
    return p;
}
} // namespace

TEST(PositionRecords, TiltCorrectionMovesToThePoleTip)
{
    // No tilt: the position stays and the correction counts as applied.
    G2DataPosition flat = RoverAt(48.0, 11.0, 500.0, 2.0);
    flat.ApplyTiltCorrection(1, 0.0);
    EXPECT_EQ(flat.m_TiltCorrected, 1);
    EXPECT_NEAR(flat.m_Geod.m_Lat, 48.0, 1e-10);
    EXPECT_NEAR(flat.m_Geod.m_Lon, 11.0, 1e-10);
    EXPECT_NEAR(flat.m_Geod.m_Height, 500.0, 1e-6);

    // Pole leaning 10 degrees; heading 0, lean direction from the sensor.
    G2DataPosition p = RoverAt(48.0, 11.0, 500.0, 2.0);
    p.m_TiltX = 0.0;
    p.m_TiltY = 10.0;
    p.m_Heading = 0.0;
    const double before[3] = {p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height};
    p.ApplyTiltCorrection(1, 0.0);
    ASSERT_EQ(p.m_TiltCorrected, 1);
    double e, n, u;
    ASSERT_EQ(CGPSPosition::LocalOffset(before[0], before[1], p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height, &e,
                                        &n, &u),
              1);
    const double s = 2.0 * std::sin(10 * M_PI / 180);
    const double b = (p.GetTiltDirection() + 180.0) * M_PI / 180.0;
    EXPECT_NEAR(e, s * std::sin(b), 1e-6);
    EXPECT_NEAR(n, s * std::cos(b), 1e-6);
    EXPECT_NEAR(p.m_Geod.m_Height, 500.0 + 2.0 * (1 - std::cos(10 * M_PI / 180)), 1e-5);

    // A second call in the same epoch never moves the position again.
    const double lat = p.m_Geod.m_Lat;
    p.ApplyTiltCorrection(1, 0.0);
    p.ApplyTiltCorrection(1, 0.0);
    EXPECT_EQ(p.m_Geod.m_Lat, lat);
    EXPECT_EQ(p.m_TiltCorrected, 1);

    // Not in rover mode, no valid heading or not enabled: nothing moves.
    for (int which = 0; which < 3; ++which) {
        G2DataPosition q = RoverAt(48.0, 11.0, 500.0, 2.0);
        q.m_TiltY = 10.0;
        if (which == 0)
            q.m_RoverMode = 0;
        if (which == 1)
            q.m_HeadingValid = 0;
        q.ApplyTiltCorrection(which == 2 ? 0 : 1, 0.0);
        EXPECT_EQ(q.m_TiltCorrected, 0);
        EXPECT_EQ(q.m_Geod.m_Lat, 48.0);
    }

    // The receiver's own tip position wins.
    G2DataPosition r = RoverAt(48.0, 11.0, 500.0, 2.0);
    r.SetTiltValues(48.1, 11.1, 400.0);
    r.ApplyTiltCorrection(1, 0.25);
    EXPECT_EQ(r.m_Geod.m_Lat, 48.1);
    EXPECT_EQ(r.m_Geod.m_Lon, 11.1);
    EXPECT_EQ(r.m_Geod.m_Height, 400.25);
}

TEST(PositionRecords, CorrectionAgeCheck)
{
    struct Case
    {
        int kind, type;
        double age, allowed;
        int exempt1, exempt2;
        int result, typeAfter;
    };
    const Case cases[] = {
        {2048, 0x8000, 12, 10, 0, 0, 1, 16},
        {2048, 0x8000, 10, 10, 0, 0, 0, 0x8000},
        {2048, 512, 12, 10, 1, 0, 1, 512},
        {2048, 512, 12, 10, 0, 1, 1, 16},
        {0x8000, 0x20000, 12, 10, 0, 1, 1, 0x20000},
        {8, 0x8000, 12, 10, 0, 0, 1, 0x8000},   // other kinds never lower
        {32, 2, 12, 10, 0, 0, 1, 2},            // no solution: compared only
    };
    for (const Case& c : cases) {
        G2Data d;
        d.m_Position.m_SolutionType = c.type;
        d.m_Correction.m_Age = c.age;
        EXPECT_EQ(d.CheckCorrectionAge(c.kind, c.allowed, c.exempt1, c.exempt2), c.result) << c.kind << " " << c.type;
        EXPECT_EQ(d.m_Position.m_SolutionType, c.typeAfter) << c.kind << " " << c.type;
    }
}

TEST(PositionRecords, PublishingCopyAndBaselineLength)
{
    for (int type : {8, 32, 2048, 0x8000, 0x10000, 1024}) {
        G2Data src;
        src.m_Position.m_SolutionType = type;
        src.m_Position.m_Geod.m_Lat = 12.5;
        src.m_Position.m_TiltX = 3.0;
        src.m_Position.SetTiltValues(1, 2, 3);
        src.m_Correction.SetBaselineLength(3, 4, 12);
        src.m_Correction.m_StationId = QStringLiteral("0042");
        G2DataSatellite s;
        s.m_Prn = 7;
        s.m_System = G2SysGps;
        s.m_Used = 1;
        src.m_Satellites.AddOrUpdate(s, 0);
        src.m_Satellites.m_Pdop = 1.7;
        src.m_Valid = 0;

        G2Data dst;
        dst.CopyFrom(src);
        const bool keeps = type == 32 || type >= 2048;
        EXPECT_EQ(src.m_Correction.m_BaselineLengthValid, keeps ? 1 : 0) << type;
        EXPECT_EQ(dst.m_Correction.m_BaselineLength, keeps ? 13.0 : 0.0) << type;
        EXPECT_EQ(dst.m_Valid, 0);
        EXPECT_EQ(dst.m_Position.m_Geod.m_Lat, 12.5);
        EXPECT_EQ(dst.m_Position.m_TiltX, 3.0);
        EXPECT_EQ(dst.m_Position.m_TipPresent, 0);   // the receiver's tip is never copied
        EXPECT_EQ(dst.m_Position.m_TipLat, 0.0);
        EXPECT_EQ(dst.m_Correction.m_StationId, QStringLiteral("0042"));
        ASSERT_EQ(dst.m_Satellites.GetCount(G2SysAll), 1);
        EXPECT_EQ(dst.m_Satellites.GetAt(0)->m_Used, 1);
        EXPECT_EQ(dst.m_Satellites.m_Pdop, 1.7);
        // Deep copy: changing the copy leaves the source alone.
        dst.m_Satellites.GetAt(0)->m_Prn = 99;
        EXPECT_EQ(src.m_Satellites.GetAt(0)->m_Prn, 7);
    }
}

TEST(PositionRecords, PositionCopyKeepingTheSensorGroup)
{
    G2DataPosition src;
    src.m_SolutionType = 0x8000;
    src.m_TiltX = 5;
    src.m_Heading = 90;
    G2DataPosition dst;
    dst.m_TiltX = 1;
    dst.m_Heading = 45;
    dst.CopyFrom(src, 1);
    EXPECT_EQ(dst.m_SolutionType, 0x8000);
    EXPECT_EQ(dst.m_TiltX, 1);
    EXPECT_EQ(dst.m_Heading, 45);
    dst.CopyFrom(src, 0);
    EXPECT_EQ(dst.m_TiltX, 5);
    EXPECT_EQ(dst.m_Heading, 90);
    dst.Reset(1);
    EXPECT_EQ(dst.m_SolutionType, 2);
    EXPECT_EQ(dst.m_TiltX, 5);
    dst.Reset(0);
    EXPECT_EQ(dst.m_TiltX, 0);
}

TEST(PositionRecords, CorrectionHelpers)
{
    G2DataCorrection c;
    EXPECT_EQ(c.HasBasePosition(), 0);
    c.m_RefPos.m_Height = 0.001;
    EXPECT_EQ(c.HasBasePosition(), 1);
    EXPECT_EQ(c.SetBaselineLength(2, 3, 6), 7.0);
    EXPECT_EQ(c.m_BaselineLengthValid, 1);
    c.ClearBaselineLength();
    EXPECT_EQ(c.m_BaselineLength, 0.0);
    EXPECT_EQ(c.m_BaselineLengthValid, 0);
    c.m_Format = QStringLiteral("RTCM3");
    c.Reset();
    EXPECT_EQ(c.m_Age, -1);
    EXPECT_TRUE(c.m_Format.isEmpty());
}

TEST(Statistics, SingleEpochAndTiltSamples)
{
    G2Data d;
    d.m_Position.m_SolutionType = 0x8000;
    d.m_Position.m_ReceiverSolution = 3;
    d.m_Position.m_Geod.m_Lat = 10;
    d.m_Position.m_AntennaHeight = 1.8;
    d.m_Position.m_Baseline[1] = 5.5;
    d.m_Position.m_BaselineMatrix[8] = 0.01;
    d.m_Position.SetTime(G2DateTime(2019, 3, 3, 3, 3, 3), 2);
    d.m_Satellites.m_Pdop = 2.1;
    d.m_Satellites.m_Hdop = 1.1;
    d.m_Satellites.m_Vdop = 1.9;
    d.m_Satellites.m_SatsUsed = 14;
    d.m_Correction.m_StationId = QStringLiteral("7");

    G2DataStatistics s;
    s.m_Rejected = 9;
    s.m_RawLogFile = QStringLiteral("old");
    d.MakeStatistics(s);
    EXPECT_EQ(s.m_Observations, 1);
    EXPECT_EQ(s.m_SingleEpoch, 1);
    EXPECT_EQ(s.m_Geod.m_Lat, 10);
    EXPECT_EQ(s.m_AntennaHeight, 1.8);
    EXPECT_EQ(s.m_Baseline[1], 5.5);
    EXPECT_EQ(s.m_BaselineMatrix[8], 0.01);
    EXPECT_EQ(s.m_MaxPdop, 2.1);
    EXPECT_EQ(s.m_MinSatsUsed, 14);
    EXPECT_EQ(s.m_LowestSolution, 0x8000);
    EXPECT_EQ(s.m_ReceiverSolution, 3);
    EXPECT_EQ(s.m_Correction.m_StationId, QStringLiteral("7"));
    EXPECT_EQ(s.m_RtComplete, 1);
    EXPECT_EQ(s.m_PpComplete, 0);
    EXPECT_EQ(s.m_Rejected, 0);
    EXPECT_TRUE(s.m_RawLogFile.isEmpty());
    EXPECT_EQ(s.m_StartTime, d.m_Position.GetTime());
    EXPECT_EQ(s.m_EndTime, d.m_Position.GetTime());

    s.AddTiltSample(2);
    s.AddTiltSample(4);
    EXPECT_EQ(s.m_MaxTilt, 4);
    EXPECT_EQ(s.m_MeanTilt, 3);
    EXPECT_EQ(s.m_TiltSamples, 2);
    EXPECT_EQ(s.m_TiltUsed, 1);
    s.MarkTiltCompensated();
    EXPECT_EQ(s.m_TiltCompensated, 1);

    s.Reset();
    EXPECT_EQ(s.m_MaxPdop, 0);
    EXPECT_EQ(s.m_Observations, 0);
    EXPECT_EQ(s.m_LowestSolution, 2);
    EXPECT_EQ(s.m_ReceiverSolution, -1);
    EXPECT_EQ(s.m_Cart.m_ConvertResult, 4);
    EXPECT_EQ(s.m_Cart2.m_ConvertResult, 4);
    EXPECT_EQ(s.m_StartTime.Format(), QStringLiteral("1980-01-06 00:00:00"));

    d.ClearSolution();
    EXPECT_EQ(d.m_Position.m_SolutionType, 2);
    EXPECT_EQ(d.m_Position.m_ReceiverSolution, -1);
    EXPECT_EQ(d.m_Satellites.m_Pdop, 0);
    EXPECT_EQ(d.m_Satellites.m_SatsUsed, 0);
}

namespace {
class InstrumentApp : public CQVBaseApp
{
public:
    int m_Type = 4;
    int GetInstrumentType() override { return m_Type; }
};
} // namespace

TEST(PositionRecords, RoverModeFollowsTheActiveInstrument)
{
    G2DataPosition p;
    p.SetTilt(1, 1, 1, 5);
    EXPECT_EQ(p.m_RoverMode, 0);   // no application: not a rover
    {
        InstrumentApp app;
        p.SetTilt(1, 1, 1, 5);
        EXPECT_EQ(p.m_RoverMode, 1);
        app.m_Type = 16;   // reference receiver
        p.SetTilt(1, 1, 1, 5);
        EXPECT_EQ(p.m_RoverMode, 0);
    }
}
