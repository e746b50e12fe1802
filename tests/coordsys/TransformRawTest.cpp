// The transformation's log in the raw file: comment lines in the job's
// unit, the HA and VA records in metres, and the settings file in metres.

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"

#include "job/RawTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFt = 0.3048;

// A job in international feet with three decimals, its raw file open, and
// a grid conversion that knows two positions and is busy for any other.
class TransformRaw : public ::testing::Test
{
protected:
    // The lambdas installed here capture the fixture and read its members when called, so they are
    // usable only while the fixture lives. Units are set before the raw file is opened.
    void SetUp() override
    {
        app.utility.SetUnitLen(UL_IntlFoot);
        app.utility.SetUnitAng(UA_Dms);
        path = dir.file("job.raw");
        ASSERT_EQ(raw.OpenForJob(path, 1), 1);
        TransformServices& s = transformServices();
        s.rawFile = [this] { return &raw; };
        s.geoidChoice = [] { return QStringLiteral("NGS:g2012bu0.bin"); };
        s.jobToMetres = [this](double v) { return app.utility.ConvertDistance(v, UL_Job, UL_Metre); };
        s.metresToJob = [this](double v) { return app.utility.ConvertDistance(v, UL_Metre, UL_Job); };
        // Looks at the latitude alone: 40.5 gives grid east 1100', north 2200' in metres and hands
        // the height through. Other latitudes return 4 with the outputs unwritten, while 1 means
        // converted.
        s.wgsToGrid = [](double lat, double, double h, double* n, double* e, double* z) {
            if (lat != 40.5)
                return 4;
            *e = 1100 * kFt;
            *n = 2200 * kFt;
            *z = h;
            return 1;
        };
    }
    // Drops the lambdas that hold this fixture before it is destroyed.
    void TearDown() override { transformServices() = TransformServices(); }

    // Lines written since the last call.
    QStringList newRecords()
    {
        // Reads the whole file again and cuts off the lines already handed out, so a test can look
        // at each write on its own.
        const QStringList all = ReadAllRecords(path);
        const QStringList fresh = all.mid(m_seen);
        m_seen = static_cast<int>(all.size());
        return fresh;
    }

    // Origin (1000', 2000'), shifts (10000', 20000', 10'), no turn, no scale.
    static void fillSimilarity(CTransform& t)
    {
        // Method 2 selects the similarity. Tests that want another method change it after this
        // call and publish again.
        t.Method = 2;
        CTransSimilarity& s = t.Similarity;
        s.CalculateSlope = 0;
        s.OriginX = 1000 * kFt;
        s.OriginY = 2000 * kFt;
        s.TransX = 10000 * kFt;
        s.TransY = 20000 * kFt;
        s.TransZ = 10 * kFt;
        // The list stores copies, so one object serves for both pairs. P2 inherits everything from
        // P1 except what is changed in between.
        CCtrlPnt p;
        p.DestId = "P1";
        // For these geodetic sources Y is the latitude and X the longitude, both in degrees, while
        // heights and local coordinates are in metres.
        p.SourceY = 40.5;
        p.SourceX = -105.25;
        p.SourceZ = 5000 * kFt;
        p.DestX = 10101 * kFt;
        p.DestY = 20198 * kFt;
        p.DestZ = 5010.5 * kFt;
        t.ControlPoints.Add(&p, 0);
        p.DestId = "P2";
        // Latitude 41 is one the fake conversion refuses, which makes P2 the pair without
        // residuals.
        p.SourceY = 41;
        p.UseVertical = 0;
        t.ControlPoints.Add(&p, 0);
        t.ScaleFactors.ScaleGrid = 0.9996;
        t.ScaleFactors.Latitude = 40.5;
        t.ScaleFactors.Longitude = -105.25;
        t.ScaleFactors.Height = 5000 * kFt;
        t.Publish();
    }

    RawTestApp app;
    qvtest::TempFolder dir;
    QString path;
    // Declared after the folder and therefore destroyed before it, so the raw file object is gone
    // when the folder is removed.
    CTDSRaw raw;

private:
    // Number of lines already returned by newRecords.
    int m_seen = 0;
};

// Shared by the tests because the scale line does not depend on the method. Combined is grid times
// elevation, here 0.9996 x 1, the elevation factor being left at its reset value.
const QString kScaleLine = QString::fromUtf8("--  Scale: Grid=0.9996000000000,Elev=1.0000000000000,Combined=0.9996000000000,"
                                             "Lat=N40°30'00.00000\",Lon=W105°15'00.00000\",Hgt=5000.000'");

TEST_F(TransformRaw, SimilarityInAFeetJobWritesFeetAndTheFileStaysInMetres)
{
    CTransform t;
    fillSimilarity(t);
    t.WriteRawRecord();
    // P1 worked through in feet: source (1100, 2200, 5000) less origin (1000, 2000) is (100, 200),
    // and the shifts make it (10100, 20200, 5010). In the HA record the same origin north of 2000'
    // appears as 609.6 m and the shift of 20000' as 6096 m.
    const QStringList expected{
        "--Local Transformation",
        QString::fromUtf8("--  Similarity: Calculate=Yes,CalcScale=Yes,CalcSlope=No,OriginX=1000.000',"
                          "OriginY=2000.000',TransX=10000.000',TransY=20000.000',Rotation=0.000000°,"
                          "Scale=1.0000000000000,TransZ=10.000',SlopeX=0.000000,SlopeY=0.000000"),
        // Transformed source (10100', 20200', 5010') minus the local point.
        QString::fromUtf8("--  Control: ID=P1,Horz=Yes,Vert=Yes,ResidualX=-1.000',ResidualY=2.000',"
                          "ResidualZ=-0.500',LocalX=10101.000',LocalY=20198.000',LocalZ=5010.500',"
                          "Lat=N40°30'00.00000\",Lon=W105°15'00.00000\",Hgt=5000.000'"),
        // Its source cannot be converted; the rest of the line still follows.
        QString::fromUtf8("--  Control: ID=P2,Horz=Yes,Vert=No,ResidualX=Invalid,ResidualY=Invalid,"
                          "ResidualZ=Invalid,LocalX=10101.000',LocalY=20198.000',LocalZ=5010.500',"
                          "Lat=N41°00'00.00000\",Lon=W105°15'00.00000\",Hgt=5000.000'"),
        kScaleLine,
        "HA,N 609.6000,E 304.8000,TH6096.0000,TE3048.0000,RT0.000000000,SC1.0000000000",
        "VA,PV3,N 609.6000,E 304.8000,LZ3.0480,SO0.00000,SA0.00000,GNNGS:g2012bu0.bin",
    };
    EXPECT_EQ(newRecords(), expected);

    // The same transformation saved as settings: the local easting of 10101' is 3078.7848 m, and
    // the height of 5000' is 1524 m.
    ASSERT_TRUE(t.SaveSettings(dir.file("job.loc")));
    const QByteArray loc = dir.read("job.loc");
    EXPECT_TRUE(loc.contains("<value name=\"Local_X\" value=\"3078.7848\""));
    EXPECT_TRUE(loc.contains("<value name=\"Ellipsoid_Elv\" value=\"1524.0000\""));
    EXPECT_TRUE(loc.contains("OriginX=\"304.8000\""));
    EXPECT_TRUE(loc.contains("TransZ=\"3.0480\""));
}

// With a method other than the similarity, HA and VA must carry zero shifts and scale 1 even
// though the similarity fields are still filled in, or a replay would apply a similarity that was
// not in use.
TEST_F(TransformRaw, OtherMethodsWriteTheirOwnLineAndNeutralRecords)
{
    const QString neutralHa = "HA,N 0.0000,E 0.0000,TH0.0000,TE0.0000,RT0.000000000,SC1.0000000000";
    const QString neutralVa = "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GNNGS:g2012bu0.bin";
    // Without the similarity the residual is the grid position (1100',
    // 2200', 5000') minus the local one; a refused method has none.
    const QString gridResiduals = "ResidualX=-9001.000',ResidualY=-17998.000',ResidualZ=-10.500'";
    // The grid residuals come from the unscaled position: 1100 - 10101 = -9001. With the grid
    // factor 0.9996 applied, the east residual would be -9001.440 instead.
    const QString invalid = "ResidualX=Invalid,ResidualY=Invalid,ResidualZ=Invalid";
    // Methods 0 and 7 write the same method line and differ in the residuals: 0 is a valid choice
    // that leaves points unshifted, 7 is refused.
    const struct
    {
        int method;
        QString methodLine;
        QString residuals;
    } cases[] = {
        {3,
         QString::fromUtf8("--  Helmert: Tx=1.500m,Ty=-2.000m,Tz=0.250m,Rx=0.000100°,Ry=-0.000200°,"
                           "Rz=0.000300°,Scale=0.0000015000000"),
         gridResiduals},
        {0, "--  Transformation not applied", gridResiduals},
        {7, "--  Transformation not applied", invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        CTransform t;
        fillSimilarity(t);
        // fillSimilarity has already published method 2, so the new method and the Helmert values
        // need the second Publish below.
        t.Method = c.method;
        t.Helmert.Tx = 1.5;
        t.Helmert.Ty = -2;
        t.Helmert.Tz = 0.25;
        t.Helmert.Rx = 0.0001;
        t.Helmert.Ry = -0.0002;
        t.Helmert.Rz = 0.0003;
        t.Helmert.Scale = 1.5e-6;
        t.Publish();
        t.WriteRawRecord();
        const QStringList lines = newRecords();
        // Heading, method, two control pairs, scale, HA and VA. The indexes below depend on this
        // order.
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[0], "--Local Transformation");
        EXPECT_EQ(lines[1], c.methodLine);
        EXPECT_TRUE(lines[2].contains(",Vert=Yes," + c.residuals + ",LocalX=10101.000'")) << lines[2].toStdString();
        // P2 has no grid position, so its residuals are invalid whatever the method.
        EXPECT_TRUE(lines[3].contains(invalid)) << lines[3].toStdString();
        EXPECT_EQ(lines[4], kScaleLine);
        EXPECT_EQ(lines[5], neutralHa);
        EXPECT_EQ(lines[6], neutralVa);
    }
}

TEST_F(TransformRaw, RefusedResetStillLogsTheUnchangedTransformation)
{
    const QString own = dir.file("project.loc");
    transformServices().projectSettingsPath = [own] { return own; };
    // Captured by reference, so the same installed question can be refused first and accepted
    // later.
    bool answer = false;
    transformServices().askYesNo = [&](int, int) { return answer; };
    CTransform t;
    fillSimilarity(t);
    // The first argument asks the question, the second saves and logs. A refusal cancels the
    // clearing but not the saving.
    t.Reset(1, 1);
    EXPECT_EQ(t.Method, 2);
    QStringList lines = newRecords();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[1].startsWith("--  Similarity: ")) << lines[1].toStdString();
    // Reading the project file into a fresh object shows that the refused reset wrote the settings
    // as well as the log.
    CTransform back;
    ASSERT_EQ(back.LoadSettings(own), 1);
    EXPECT_EQ(back.Method, 2);

    answer = true;
    t.Reset(1, 1);
    EXPECT_EQ(t.Method, 0);
    lines = newRecords();
    // Without control lines HA moves up to index 3.
    ASSERT_EQ(lines.size(), 5);   // no pairs left
    EXPECT_EQ(lines[1], "--  Transformation not applied");
    EXPECT_EQ(lines[3], "HA,N 0.0000,E 0.0000,TH0.0000,TE0.0000,RT0.000000000,SC1.0000000000");
}

// Covers both ways to have no raw file: a service that returns null and no service at all. Neither
// may crash or write.
TEST_F(TransformRaw, NothingIsWrittenWithoutARawFile)
{
    transformServices().rawFile = [] { return static_cast<CTDSRaw*>(nullptr); };
    CTransform t;
    fillSimilarity(t);
    t.WriteRawRecord();
    transformServices().rawFile = nullptr;
    t.WriteRawRecord();
    EXPECT_TRUE(newRecords().isEmpty());
}

}   // namespace
