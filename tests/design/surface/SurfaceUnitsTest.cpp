// A LandXML surface in feet reaches the engine in the job's unit, as the
// job's points and the positions it is asked at do, and with the file's
// triangles kept it is only those triangles: the hull the engine fills
// between them adds no area or volume.
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "design/surface/SurfaceQV.h"
#include "platform/surface/TwSurface.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// An L-shaped pad 10 units high (faces 1-2-3, 1-3-4, 1-4-6, 4-5-6: 7500
// square units, the notch 3-4-5 of 1250 left out) on a flat base below it.
QByteArray padOnBase(const QByteArray& units)
{
    return "<?xml version=\"1.0\"?><LandXML><Units>" + units
           + "</Units><Surfaces>"
             "<Surface name=\"Pad\"><Definition surfType=\"TIN\"><Pnts>"
             "<P id=\"1\">0 0 10</P><P id=\"2\">0 100 10</P><P id=\"3\">50 100 10</P>"
             "<P id=\"4\">50 50 10</P><P id=\"5\">100 50 10</P><P id=\"6\">100 0 10</P>"
             "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F><F>1 4 6</F><F>4 5 6</F></Faces></Definition></Surface>"
             "<Surface name=\"Base\"><Definition surfType=\"TIN\"><Pnts>"
             "<P id=\"1\">-10 -10 0</P><P id=\"2\">-10 110 0</P><P id=\"3\">110 110 0</P><P id=\"4\">110 -10 0</P>"
             "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface>"
             "</Surfaces></LandXML>";
}

// A job of a known length unit, metres unless a case says otherwise.
class UnitHost : public DesignHost
{
public:
    int baseUnit = 1;
    int jobBaseLengthUnit() const override { return baseUnit; }
};

class SurfaceUnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        twLoadTw("");
        surfaceServices() = SurfaceServices();
        setDesignHost(&host);
    }
    void TearDown() override
    {
        setDesignHost(nullptr);
        twClearManager();
        surfaceServices() = SurfaceServices();
    }
    UnitHost host;
    qvtest::TempFolder dir;
};

SurfaceQV* surfaceOf(LXDocQV& doc, const QString& name)
{
    auto* set = doc.GetSurfacesCollection()->findAs<SurfacesQV>(QStringLiteral("LandXML Surfaces"));
    return set ? set->GetSurfaceCollection()->findAs<SurfaceQV>(name) : nullptr;
}

} // namespace

TEST_F(SurfaceUnitsTest, VolumeBetweenFileSurfacesIsInTheJobsUnitOverTheFileTriangles)
{
    constexpr double kUsFoot = 1200.0 / 3937.0;
    struct Case
    {
        const char* units;
        int jobBaseUnit;
        double jobUnitsPerFileUnit;
    };
    const Case cases[] = {
        {"<Imperial linearUnit=\"foot\"/>", 1, 0.3048},
        {"<Imperial linearUnit=\"USSurveyFoot\"/>", 1, kUsFoot},
        {"<Metric linearUnit=\"meter\"/>", 1, 1.0},
        {"", 1, 1.0}, // no units declared: taken as the job's
        {"<Imperial linearUnit=\"USSurveyFoot\"/>", 4, 1.0},
        {"<Imperial linearUnit=\"foot\"/>", 4, 0.3048 / kUsFoot},
        {"<Metric linearUnit=\"meter\"/>", 2, 1.0 / 0.3048},
        {"<Imperial linearUnit=\"foot\"/>", 0, 1.0}, // a job of no known unit takes the file as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " in job unit " + std::to_string(c.jobBaseUnit));
        host.baseUnit = c.jobBaseUnit;
        twClearManager();
        dir.write(QStringLiteral("pad.xml"), padOnBase(c.units));
        QString error;
        std::unique_ptr<LXDocQV> doc = LandXML::LoadDocument(dir.file(QStringLiteral("pad.xml")), nullptr, &error);
        ASSERT_NE(doc, nullptr) << error.toStdString();
        for (const char* name : {"Pad", "Base"}) {
            SurfaceQV* s = surfaceOf(*doc, QString::fromLatin1(name));
            ASSERT_NE(s, nullptr) << name;
            s->addFlags(SurfaceQV::ShowTriangles);
            ASSERT_EQ(s->UpdateTin(1), 1) << name;
        }
        const double k = c.jobUnitsPerFileUnit;
        double r[5] = {};
        ASSERT_EQ(twVolSurface("Pad", "Base", 0.0, r), 1);
        EXPECT_NEAR(r[0], 75000.0 * k * k * k, 1e-6); // cut: 7500 x 10 units
        EXPECT_NEAR(r[1], 0.0, 1e-9);
        EXPECT_NEAR(r[3], 10.0 * k, 1e-9);            // mean depth
        EXPECT_NEAR(r[4], 7500.0 * k * k, 1e-6);      // the pad's own area

        // The notch is no part of the pad: no elevation there.
        double z = 0;
        EXPECT_EQ(twGetZ("Pad", 75.0 * k, 75.0 * k, &z), 0);
        ASSERT_EQ(twGetZ("Pad", 25.0 * k, 25.0 * k, &z), 1);
        EXPECT_NEAR(z, 10.0 * k, 1e-9);
    }
}

TEST_F(SurfaceUnitsTest, EngineTrianglesStandWhenTheFileTrianglesAreNotKept)
{
    surfaceServices().preserveTin = [] { return false; };
    dir.write(QStringLiteral("pad.xml"), padOnBase("<Imperial linearUnit=\"foot\"/>"));
    QString error;
    std::unique_ptr<LXDocQV> doc = LandXML::LoadDocument(dir.file(QStringLiteral("pad.xml")), nullptr, &error);
    ASSERT_NE(doc, nullptr) << error.toStdString();
    SurfaceQV* pad = surfaceOf(*doc, QStringLiteral("Pad"));
    ASSERT_NE(pad, nullptr);
    pad->addFlags(SurfaceQV::ShowTriangles);
    ASSERT_EQ(pad->UpdateTin(1), 1);
    double r[5] = {};
    ASSERT_EQ(twVolSurface("Pad", "", 0.0, r), 1);
    const double k = 0.3048;
    EXPECT_NEAR(r[4], 8750.0 * k * k, 1e-6); // the engine's hull, notch filled
}
