// The scan on the instrument-mounted builds, reached as every measuring mode
// is, from the instrument bar's mode button and its Measurement Modes page.
// On the total-station build, which learns the scanner from its model text,
// the scan wizard runs through its pages to a LandXML export that xmllint
// reads, the scan at the full rate the settings offer; the robotic build, whose instrument is no scanner, opens the point
// scanning from the same entry.

#include "scenarios/OnboardScenario.h"

using namespace scenario;

namespace {

class OnboardScan : public OnboardScenario
{
};

TEST_F(OnboardScan, TheScanWizardFromTheMeasurementModesToTheExport)
{
    ASSERT_NO_FATAL_FAILURE(readyOnAnOrientedStation(QStringLiteral("corbilane")));
    ASSERT_NO_FATAL_FAILURE(chooseScan());

    // The area: three corners of the polygon the settings offer, the
    // instrument's readings for them set as the area page comes.
    const QString xml = scanToTheExport(QStringLiteral("Scan1"), [&](int corner) {
        if (corner > 0)
            return;
        scanner->SetReadings({10.0, 40.0, 25.0}, 25.0);
        scanner->SetZeniths({80.0, 80.0, 95.0}, 95.0);
    });
    ASSERT_FALSE(xml.isEmpty());
    ASSERT_TRUE(QFile::exists(xml)) << xml.toStdString();
    ASSERT_NO_FATAL_FAILURE(checkScanExport(xml, 3));
    if (IsSkipped())
        return;
    EXPECT_EQ(exitThroughMenu(), 0);
}

TEST_F(OnboardScan, TheRoboticBuildGetsThePointScanningFromTheSameEntry)
{
    ASSERT_NO_FATAL_FAILURE(readyOnAnOrientedStation(QStringLiteral("tessaline")));
    ASSERT_NO_FATAL_FAILURE(pointScanningFromTheScanEntry());
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
