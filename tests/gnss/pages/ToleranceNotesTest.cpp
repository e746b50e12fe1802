// The selected tolerance mode's two notes in the raw file: their wording for
// each setting, written ahead of a GNSS point only when they change, in the
// job's length unit, and tried again when a write failed. Read back with the
// raw file's own reader.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2.h"
#include "job/RawGnssNotes.h"
#include "job/RawTestSupport.h"
#include "support/TestSupport.h"

namespace {

class ToleranceNotes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("job.raw");
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        raw.SetProjectPath(dir.file("job"));
        rawGnssPointNotes() = [this](CTDSRaw& r) { config().LogToleranceNotes(r); };
        structProfileG2& p = config().WorkingProfile;
        p.Selected_Tolerance = 1;
        structToleranceG2& m = p.Tolerance[1];
        m.RealTime = 1;
        m.Observations = 5;
        m.Solution = 0x8000;
        m.SVElevation = 15;
        m.PDOP = 3.34;
        m.SVComputed = 6;
        m.StdDevHorz = 0.02;
        m.StdDevVert = 0.035;
        m.PostProcess = 1;
        m.PPUsage = 1;
        p.Reference.ID = 7;
        p.ElectronicBubble.Enable = 0;
    }
    void TearDown() override { rawGnssPointNotes() = nullptr; }

    CGPSConfig& config() { return g2.GetConfig(); }
    structToleranceG2& mode() { return config().WorkingProfile.Tolerance[1]; }
    // The notes the raw file holds now.
    QStringList notes() const
    {
        QStringList out;
        for (const QString& r : ReadAllRecords(path))
            if (r.startsWith(QLatin1String("--GNSS Profile Tolerance")))
                out << r;
        return out;
    }
    void measurePoint()
    {
        Pnt g("G1", 5000.0, 1000.0, 100.0, "CP");
        raw.WriteGnssPoint(g, 1.75, 1.8, 0.0, RawGnssStatistics(), RawAntenna(), 0, 90, 0, 0, 0, 0, 0, 0.0, 0.0);
    }

    RawTestApp app;
    qvtest::TempFolder dir;
    QString path;
    CTDSRaw raw;
    G2 g2;
};

const QString kPpDefault = QStringLiteral(
    "GNSS Profile Tolerance PP: Usage=Auto Start,TimeLessThan5SV=30,TimeLessThan6SV=25,TimeLessThan7SV=20,"
    "TimeLessThan8SV=15,Time8OrMoreSV=10");

} // namespace

TEST_F(ToleranceNotes, WordingFollowsTheSelectedMode)
{
    const QString rt = QStringLiteral("GNSS Profile Tolerance RT: Obs=5,Solution=Fixed,Elev=15,PDOP=3.3,SVs=6,"
                                      "RefID=0007,StdDevH=0.020m,StdDevV=0.035m");
    struct Case
    {
        const char* what;
        std::function<void(structProfileG2&)> set;
        QString realTime, postProcess;
    };
    const Case cases[] = {
        {"both on", [](structProfileG2&) {}, rt, kPpDefault},
        {"both off",
         [](structProfileG2& p) { p.Tolerance[1].RealTime = p.Tolerance[1].PostProcess = 0; },
         QStringLiteral("GNSS Profile Tolerance RT: Not Active"),
         QStringLiteral("GNSS Profile Tolerance PP: Not Active")},
        {"any reference", [](structProfileG2& p) { p.Reference.ID = -1; }, QString(rt).replace("0007", "Any"),
         kPpDefault},
        {"bubble, no rejection",
         [](structProfileG2& p) {
             p.ElectronicBubble.Enable = 1;
             p.ElectronicBubble.TiltReject = 0;
         },
         rt + ",Tilt=Off", kPpDefault},
        {"bubble, rejection at 0.5",
         [](structProfileG2& p) {
             p.ElectronicBubble.Enable = 1;
             p.ElectronicBubble.TiltReject = 1;
             p.ElectronicBubble.TiltRejectValue = 0.5;
         },
         rt + ",Tilt=0.50", kPpDefault},
        {"usage always", [](structProfileG2& p) { p.Tolerance[1].PPUsage = 0; }, rt,
         QString(kPpDefault).replace("Auto Start", "Always")},
        {"usage manual", [](structProfileG2& p) { p.Tolerance[1].PPUsage = 2; }, rt,
         QString(kPpDefault).replace("Auto Start", "Manual Start")},
        {"usage out of range", [](structProfileG2& p) { p.Tolerance[1].PPUsage = 3; }, rt,
         QString(kPpDefault).replace("Auto Start", "")},
        {"selected index out of range", [](structProfileG2& p) { p.Selected_Tolerance = 5; },
         QStringLiteral("GNSS Profile Tolerance RT: Not Active"),
         QStringLiteral("GNSS Profile Tolerance PP: Not Active")},
    };
    const structProfileG2 start = config().WorkingProfile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config().WorkingProfile = start;
        c.set(config().WorkingProfile);
        QString realTime, postProcess;
        config().GetToleranceNotes(raw, realTime, postProcess);
        EXPECT_EQ(realTime, c.realTime);
        EXPECT_EQ(postProcess, c.postProcess);
    }
}

TEST_F(ToleranceNotes, WrittenAheadOfAPointOnlyWhenChanged)
{
    measurePoint();
    measurePoint();
    const QStringList first = notes();
    ASSERT_EQ(first.size(), 2) << "two points with the same settings: one pair";
    EXPECT_TRUE(first[0].startsWith("--GNSS Profile Tolerance RT: Obs=5,")) << "real-time note first";
    EXPECT_EQ(first[1], "--" + kPpDefault);
    const QStringList all = ReadAllRecords(path);
    EXPECT_LT(all.indexOf(first[1]), all.indexOf(QRegularExpression("GS,PNG1,.*"))) << "the notes precede the point";

    mode().PPTime8SV = 12;
    measurePoint();
    const QStringList second = notes();
    ASSERT_EQ(second.size(), 4) << "a changed occupation time writes both notes again";
    EXPECT_EQ(second[2], first[0]);
    EXPECT_TRUE(second[3].endsWith(",Time8OrMoreSV=12"));
}

TEST_F(ToleranceNotes, FeetJobGivesFeet)
{
    app.utility.SetUnitLen(UL_UsFoot);
    QString realTime, postProcess;
    config().GetToleranceNotes(raw, realTime, postProcess);
    // 0.02 m and 0.035 m in US survey feet.
    EXPECT_TRUE(realTime.contains(",StdDevH=0.066")) << realTime.toStdString();
    EXPECT_TRUE(realTime.contains(",StdDevV=0.115")) << realTime.toStdString();
    EXPECT_FALSE(realTime.contains("m,")) << realTime.toStdString();
}

TEST_F(ToleranceNotes, NotesThatCouldNotBeWrittenAreWrittenWithTheNextPoint)
{
    CTDSRaw closed; // no file open: every write fails
    EXPECT_EQ(config().LogToleranceNotes(closed), 0);
    measurePoint();
    EXPECT_EQ(notes().size(), 2) << "the failed pair was not taken as written";
}
