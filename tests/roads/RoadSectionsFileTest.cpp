// Alignment staking on cross sections read from a LandXML file (checked by
// xmllint): the stations of one label, the elevations across a section and
// the outermost point of a shorter one.

#include "design/AlignmentQV.h"
#include "design/CrossSectsQV.h"
#include "design/DesignTestHost.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "roads/AlignStakeCalc.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Built by joining the QV_TEST_DATA macro to the path at compile time, so that macro has to be a
// string literal.
const QString kFile = QStringLiteral(QV_TEST_DATA "/roads/road_sections.xml");

// SetUp loads the file anew for each test and finds the alignment CL in it. The road pointer leads
// into doc, so it may be used only while doc lives.
class RoadSectionsFile : public DesignTest
{
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        QString error;
        LandXML reader;
        ASSERT_EQ(reader.Load(kFile, &doc, nullptr, error), 1) << error.toStdString();
        road = doc.FindAlignment(QStringLiteral("CL"));
        ASSERT_NE(road, nullptr);
        road->SelectFirstProfile();
        // The calculator is handed only the alignment, so the mode and the label EG have to stand
        // in its staking fields beforehand.
        RoadStakeFields& f = road->RoadStaking();
        f.crossSectMode = 1;
        f.sectionLabel = QStringLiteral("EG");
    }
    LXDocQV doc;
    AlignmentQV* road = nullptr;
};

TEST_F(RoadSectionsFile, TheFixtureIsWellFormedLandXml)
{
    QString out;
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), kFile}, &out);
    // Here -1 means that the tool could not be run, which skips the test. Other results are judged
    // by the check below.
    if (rc == -1)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(rc, 0) << out.toStdString();
}

TEST_F(RoadSectionsFile, StationsStepBetweenTheSectionsOfTheLabel)
{
    CAlignStakeCalc calc;
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(1040.0);
    ASSERT_NE(calc.Section(), nullptr);
    calc.EnterOffset(6.0);
    ASSERT_EQ(calc.HingeIndex(), 4);
    EXPECT_NEAR(calc.DesignElevation(), 49.2, 1e-9);
    // Each row starts from where the row before it left the calculator, so the order matters. The
    // offset stays at 6.0 throughout.
    struct Step
    {
        bool next;
        double station, elevation;
    } steps[] = {
        {true, 1060.0, 50.2},  // shorter: its outermost point on the right
        {true, 1150.0, 52.6},
        {true, 1150.0, 52.6},  // the last stays
        {false, 1060.0, 50.2},
        {false, 1040.0, 49.2},
        {false, 1040.0, 49.2}, // the first stays
    };
    for (const Step& s : steps) {
        s.next ? calc.NextStation() : calc.PreviousStation();
        EXPECT_EQ(calc.Station(), s.station);
        EXPECT_NEAR(calc.SectionElevation(), s.elevation, 1e-9) << s.station;
    }
    // The steps ended at station 1040, so this is read from that section, halfway between its
    // points at -3 and 0.
    calc.EnterOffset(-1.5);
    EXPECT_NEAR(calc.SectionElevation(), 49.75, 1e-9) << "between -3 and 0";
    calc.EnterStation(1050.0);
    EXPECT_EQ(calc.Section(), nullptr) << "no section at 1050";
    EXPECT_NEAR(calc.SectionElevation(), 51.0, 1e-9) << "the profile then";
}

} // namespace
