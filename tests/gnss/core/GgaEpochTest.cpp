/*
 * Runs GGA sentences through ApplyGgaEpoch and checks what it leaves in a G2Data record. The gga
 * helper fills quality, altitude and age into one fixed sentence, so each test varies only the
 * field it is about. GgaRules lets a caller keep its own time and age and choose the solution for
 * quality 7.
 */
#include "gnss/core/GgaEpoch.h"

#include <gtest/gtest.h>

namespace {

// Field 2 time, 3-6 position, 7 quality, 8 satellites, 10 and 12 altitude and
// geoid separation, 14 age, 15 station.
QString gga(const char* quality, const char* altitude = "545.4", const char* age = "2.0")
{
    // The multi-argument arg fills all three places in one pass. The checksum stays 47 whatever is
    // filled in, so it does not follow the fields.
    return QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,W,%1,08,0.9,%2,M,46.9,M,%3,0012*47")
        .arg(QLatin1String(quality), QLatin1String(altitude), QLatin1String(age));
}

} // namespace

TEST(GgaEpoch, TheFieldsEveryDriverReadsAlike)
{
    G2Data w;
    const GgaQuality& row = ApplyGgaEpoch(gga("4"), QStringLiteral("230394"), 2.0, w);
    const G2DataPosition& pos = w.m_Position;
    // 4807.038 is degrees and minutes run together: 48 degrees and 7.038 minutes, or 48.1173. W
    // makes the longitude negative.
    EXPECT_NEAR(pos.m_Geod.m_Lat, 48.0 + 7.038 / 60.0, 1e-12);
    EXPECT_NEAR(pos.m_Geod.m_Lon, -(11.0 + 31.0 / 60.0), 1e-12);
    EXPECT_EQ(pos.m_SolutionType, G2SolRtkFixed);
    EXPECT_EQ(row.quality, 4);
    EXPECT_EQ(w.m_Satellites.m_SatsUsed, 8);
    // Altitude plus separation, the antenna taken off.
    EXPECT_NEAR(pos.m_Geod.m_Height, 545.4 + 46.9 - 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(pos.m_AntennaHeight, 2.0);
    EXPECT_EQ(pos.m_AntennaHeightType, 1);
    EXPECT_DOUBLE_EQ(w.m_Correction.m_Age, 2.0);
    EXPECT_EQ(w.m_Correction.m_StationId, QStringLiteral("0012"));
    EXPECT_EQ(pos.m_TimeBase, 2);
}

TEST(GgaEpoch, QualitiesAndWhatAReceiverMakesOfSeven)
{
    struct Case
    {
        const char* quality;
        // Decides the result for quality 7 alone: with G2SolAutonomous, 7 gives that type but 8
        // still gives none.
        int manualSolution;
        int solution;
    };
    const Case cases[] = {
        {"0", G2SolNone, G2SolNone},
        {"1", G2SolNone, G2SolAutonomous},
        {"2", G2SolNone, G2SolDifferential},
        {"3", G2SolNone, G2SolRtkFixed},
        {"5", G2SolNone, G2SolRtkFloat},
        {"6", G2SolNone, G2SolNone},
        {"7", G2SolNone, G2SolNone},
        {"7", G2SolManual, G2SolManual},
        {"7", G2SolAutonomous, G2SolAutonomous},
        {"8", G2SolAutonomous, G2SolNone},
        {"9", G2SolNone, G2SolType64},
        {"", G2SolManual, G2SolNone},
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so no solution type is left over from the row before.
        G2Data w;
        GgaRules rules;
        rules.manualSolution = c.manualSolution;
        ApplyGgaEpoch(gga(c.quality), QString(), 0.0, w, rules);
        EXPECT_EQ(w.m_Position.m_SolutionType, c.solution) << "quality '" << c.quality << "'";
    }
}

TEST(GgaEpoch, ADriverTimingOrCountingItselfKeepsTimeAndAge)
{
    G2Data w;
    // A value the sentence cannot give: its own age, 2.0, would show at once.
    w.m_Correction.m_Age = -1;
    GgaRules rules;
    rules.time = false;
    rules.age = false;
    ApplyGgaEpoch(gga("2"), QString(), 0.0, w, rules);
    EXPECT_EQ(w.m_Position.m_TimeBase, 0);
    EXPECT_DOUBLE_EQ(w.m_Correction.m_Age, -1);
    // The station is read all the same.
    EXPECT_EQ(w.m_Correction.m_StationId, QStringLiteral("0012"));
    EXPECT_EQ(w.m_Position.m_SolutionType, G2SolDifferential);
}

TEST(GgaEpoch, WithoutAnAltitudeTheHeightStays)
{
    G2Data w;
    ApplyGgaEpoch(gga("1"), QString(), 2.0, w);
    // 545.4 + 46.9 - 2.0 = 590.3; three more subtractions would leave 584.3.
    const double height = w.m_Position.m_Geod.m_Height;
    // Taking the antenna off the kept height again would sink the mark.
    for (int i = 0; i < 3; ++i)
        ApplyGgaEpoch(gga("1", ""), QString(), 2.0, w);
    EXPECT_DOUBLE_EQ(w.m_Position.m_Geod.m_Height, height);
}
