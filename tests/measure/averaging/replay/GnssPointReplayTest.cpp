// A GNSS point's position and statistics as the raw file keeps them: the
// GNSS writer logs an occupation (statistics note, EP, GS); replaying the
// file gives the job point its geodetic position (deviations back in
// metres, also in a feet job), and the first averaging of the point finds
// the solution, satellites and PDOP of its last occupation in the file and
// counts the point's own coordinates as a GNSS observation.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ReplayAveragingJob.h"
#include "exchange/replay/GnssReplay.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"

namespace {

struct Occupation
{
    const char* id;
    double lat, lon, height; // degrees, metres
    double sigma;            // metres, north and east; vertical twice that
    const char* solution;
    int satellites;
    double pdop;
};

class GnssPointReplay : public ReplayAveragingJob
{
protected:
    void SetUp() override
    {
        for (const char* id : {"101", "102", "104"})
            ASSERT_EQ(job.store(id, 500000.0, 5300000.0, 400.0), 1);
        OpenJob(&gnss);
    }
    CgPoint* point(const char* name) { return job.points->FindPoint(QString::fromLatin1(name)); }

    // One occupation through the program's GNSS writer.
    void log(const Occupation& o)
    {
        RawGnssStatistics st;
        st.observations = 5;
        st.latitude = o.lat;
        st.longitude = o.lon;
        st.height = o.height;
        st.sigmaNorth = st.sigmaEast = o.sigma;
        st.sigmaVertical = 2 * o.sigma;
        st.solutionText = QString::fromLatin1(o.solution);
        st.satelliteMin = o.satellites;
        st.pdopMax = o.pdop;
        st.modeCode = 3;
        Pnt p(QString::fromLatin1(o.id), 500000.0, 5300000.0, 400.0);
        raw.WriteGnssPoint(p, 1.8, 1.8, 101112.0, st, RawAntenna(), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // Opening the job again: nothing in memory, the raw file replayed.
    void reopen()
    {
        manager.RemoveAll();
        for (const char* id : {"101", "102", "104"})
            point(id)->ClearGeodetic();
        raw.Close();
        ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
        raw.Open(1);
    }
    QStringList records()
    {
        raw.Close();
        const QStringList all = ReadAllRecords(rawPath);
        raw.Open(1);
        return all;
    }

    CGnssReplayHooks gnss;
};

TEST_F(GnssPointReplay, PositionComesBackAndTheFirstAveragingFindsTheLastStatistics)
{
    for (const int unit : {int(UL_Metre), int(UL_IntlFoot)}) {
        SCOPED_TRACE(unit);
        job.app.utility.SetUnitLen(unit);
        raw.Close();
        QFile::remove(rawPath);
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        ASSERT_EQ(raw.Open(1), 1);
        // 101 twice with another point between: the last occupation counts.
        log({"101", 48.1, 9.1, 410.0, 0.020, "RTK Float", 6, 3.25});
        log({"102", 47.0, 8.0, 300.0, 0.050, "DGPS", 5, 4.5});
        log({"101", 48.123456789, 9.210987654, 412.345, 0.012, "RTK Fixed", 14, 1.75});
        reopen();

        CgPoint* p101 = point("101");
        ASSERT_EQ(p101->HasGeodetic(), 1);
        EXPECT_NEAR(p101->GetLat(), 48.123456789, 1e-9);
        EXPECT_NEAR(p101->GetLon(), 9.210987654, 1e-9);
        // Written in the job's unit with four decimals, read back in metres.
        EXPECT_NEAR(p101->GetHgt(), 412.345, 1e-4);
        EXPECT_NEAR(p101->GetLatStdDev(), 0.012, 1e-4);
        EXPECT_NEAR(p101->GetLonStdDev(), 0.012, 1e-4);
        EXPECT_NEAR(p101->GetHgtStdDev(), 0.024, 1e-4);
        EXPECT_EQ(point("102")->HasGeodetic(), 1);
        EXPECT_NEAR(point("102")->GetLat(), 47.0, 1e-9);
        EXPECT_EQ(point("104")->HasGeodetic(), 0) << "a point without GNSS records has none";

        // The first averaging looks the statistics up in the file.
        CCoordAverager* av = manager.GetOrCreateAverager(p101);
        ExpectGnssFirstObservation(av, "RTK Fixed", 14, 1.75);
        ASSERT_NE(av, nullptr);
        EXPECT_NEAR(av->GetObservation(0)->GetSigmaNorth(), 0.012, 1e-4);
        EXPECT_NEAR(av->GetObservation(0)->GetSigmaHeight(), 0.024, 1e-4);
        const QStringList pa = records().filter(QRegularExpression("^PA,PN101,TI0,MTGNSS,"));
        ASSERT_EQ(pa.size(), 1);
        EXPECT_TRUE(pa[0].contains(",PD1.75,SV14,")) << pa[0].toStdString();

        // A point measured otherwise is no GNSS observation.
        CCoordAverager* other = manager.GetOrCreateAverager(point("104"));
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->GetObservation(0)->GetSource(), AvgSourceGnss);
        EXPECT_EQ(other->GetObservation(0)->GetSatellites(), 0);
    }
}

// The look-up and the epoch from hand-written lines: the satellite count is
// truncated, names match exactly, a GS without a note before it finds
// nothing, the short precision form fills north and east, an epoch without
// precisions is refused, and a typed record changes no point.
TEST_F(GnssPointReplay, StatisticsNotesAndEpochLines)
{
    raw.Close();
    const QString path = job.rawFile({
        "--GNSS Statistics RT: Obs=3,Solution=RTK Fixed,SolutionPyrlo=2,PDOPMax=2.40,SVMin=7.9,StdDevH=0.010m",
        "EP,TM10:11:12.0000,LA48.50000000000,LN9.25000000000,HT400.0000,RH0.0100,RV0.0200,DH1.0,DV1.5,GM3,CL1",
        "GS,PN101,N 5300000.0000,E 500000.0000,EL400.0000,--",
        "GS,PN102,N 5300000.0000,E 500000.0000,EL400.0000,--",
    });
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    EXPECT_EQ(point("101")->HasGeodetic(), 1) << "opening the job replays the file";
    point("101")->ClearGeodetic();
    struct Case
    {
        const char* query;
        int found;
        const char* solution;
        int satellites;
        double pdop;
    };
    for (const Case& c : {Case{"101", 1, "RTK Fixed", 7, 2.4}, Case{"102", 1, "RTK Fixed", 7, 2.4},
                          Case{"103", 0, "", 0, 0.0}}) {
        raw.SetPointQuery(QString::fromLatin1(c.query));
        ASSERT_EQ(raw.ProcessRawFile(RawReplayAverageLookup), 1);
        QString solution;
        int satellites = -1;
        double pdop = -1;
        EXPECT_EQ(raw.GetPointQueryResult(solution, satellites, pdop), c.found) << c.query;
        EXPECT_EQ(solution, c.solution) << c.query;
        EXPECT_EQ(satellites, c.satellites) << c.query;
        EXPECT_DOUBLE_EQ(pdop, c.pdop) << c.query;
    }
    // The look-up alone gives no point a position.
    EXPECT_EQ(point("101")->HasGeodetic(), 0);

    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    ASSERT_EQ(point("101")->HasGeodetic(), 1);
    EXPECT_DOUBLE_EQ(point("101")->GetLat(), 48.5);
    EXPECT_NEAR(point("101")->GetLatStdDev(), 0.01, 1e-12);
    EXPECT_NEAR(point("101")->GetLonStdDev(), 0.01, 1e-12);
    EXPECT_NEAR(point("101")->GetHgtStdDev(), 0.02, 1e-12);

    point("104")->ClearGeodetic();
    EXPECT_EQ(raw.ReplayRecord("GS,PN104,N 1.0000,E 2.0000,EL3.0000,--", nullptr), 1);
    EXPECT_EQ(point("104")->HasGeodetic(), 0) << "a typed record is only checked";
    EXPECT_EQ(raw.ReplayRecord("EP,TM10:11:12.0000,LA48.50000000000,LN9.25000000000,HT400.0000,DH1.0", nullptr), 0)
        << "an epoch without its precisions";
    EXPECT_EQ(raw.ReplayRecord("EP,TM10:11:12.0000,LA48.50000000000,LN9.25000000000,HT400.0000,RN0.01,RE0.02,RV0.03",
                               nullptr),
              1);
}

// An epoch gives its position to the GS stored after it only: a second
// point without epochs keeps what it had, in a replay and the next.
TEST_F(GnssPointReplay, AnEpochServesOnePoint)
{
    raw.Close();
    const QString path = job.rawFile({
        "EP,TM10:11:12.0000,LA48.50000000000,LN9.25000000000,HT400.0000,RH0.0100,RV0.0200,DH1.0,DV1.5,GM3,CL1",
        "GS,PN101,N 5300000.0000,E 500000.0000,EL400.0000,--",
        "GS,PN102,N 5300000.0000,E 500000.0000,EL400.0000,--",
    });
    ASSERT_EQ(raw.OpenForJob(path, 1), 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(point("101")->HasGeodetic(), 1);
        EXPECT_DOUBLE_EQ(point("101")->GetLat(), 48.5);
        EXPECT_EQ(point("102")->HasGeodetic(), 0) << "the first point's epoch";
        point("101")->ClearGeodetic();
        ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    }
}

} // namespace
