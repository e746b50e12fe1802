// The scan on the instrument-mounted builds, reached as every measuring mode
// is, from the instrument bar's mode button and its Measurement Modes page.
// On the total-station build, which learns the scanner from its model text,
// the scan wizard runs through its pages to a LandXML export that xmllint
// reads; the robotic build, whose instrument is no scanner, opens the point
// scanning from the same entry.

#include "scenarios/OnboardScenario.h"
#include "support/Xmllint.h"

using namespace scenario;

namespace {

class OnboardScan : public OnboardScenario
{
protected:
    // Measurement Modes, its Scan entry (the ninth of eleven).
    void chooseScan()
    {
        ASSERT_NO_FATAL_FAILURE(openModes(QStringLiteral("Measurement Modes")));
        SCREEN(modes, QStringLiteral("Measurement Modes"));
        shot(QStringLiteral("measurement-modes"));
        pressMenuRow(modes, 8, 11);
    }

};

TEST_F(OnboardScan, TheScanWizardFromTheMeasurementModesToTheExport)
{
    ASSERT_NO_FATAL_FAILURE(readyOnAnOrientedStation(QStringLiteral("corbilane")));
    ASSERT_NO_FATAL_FAILURE(chooseScan());

    SCREEN(settings, QStringLiteral("Scan Settings"));
    // Its four pages, each by its tab.
    const char* tabs[] = {"type", "resolution", "distance", "video"};
    for (int i = 3; i >= 0; --i) {
        EXPECT_TRUE(changes(QRect(0, sy(50), 640, sy(150)), [&] { desktop.click(settings, 78 + 153 * i, sy(37)); }))
            << tabs[i];
        shot(QStringLiteral("scan-settings-%1").arg(QLatin1String(tabs[i])));
    }
    pressBottom(settings, 1, 2); // Next

    // The area: three corners of the polygon the settings offer, aimed in
    // turn.
    SCREEN(area, QStringLiteral("Scan Area"));
    scanner->SetReadings({10.0, 40.0, 25.0}, 25.0);
    scanner->SetZeniths({80.0, 80.0, 95.0}, 95.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(changes(QRect(0, sy(65), 320, sy(25)), [&] { desktop.click(area, 112, sy(110)); })) << i;
    shot(QStringLiteral("scan-area"));
    pressBottom(area, 1, 2); // Next

    // The control page: started, the instrument's progress shown, and the
    // page gone by itself when the instrument has finished.
    SCREEN_NAMED(control, QStringLiteral("Scan"));
    shot(QStringLiteral("scan-control"));
    desktop.click(control, 112, sy(104)); // Start
    ASSERT_TRUE(waitUntil([&] { return scanner->ProgressQueries() > 0; })) << "the progress is never asked";
    EXPECT_TRUE(changes(QRect(0, sy(25), 640, sy(20)), [&] { scanner->SetProgress("50"); }));
    shot(QStringLiteral("scanning"));
    scanner->SetProgress("100");

    SCREEN(done, QStringLiteral("Scan Complete"));
    shot(QStringLiteral("scan-complete"));
    pressBottom(done, 0, 1); // OK: the export it offers
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Scan Complete")));
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("after-scan"));

    const QString xml = program->projectsFolder() + QStringLiteral("/Scan1/Scan1_Scan.xml");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(xml); })) << xml.toStdString();
    QString lint;
    const int code = qvtest::RunXmllint({QStringLiteral("--noout"), xml}, &lint);
    if (code == -1)
        GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(code, 0) << lint.toStdString();
    const QString def = QStringLiteral("//*[local-name()='Scan']/*[local-name()='ScanDefinition']/*");
    QString name, points;
    ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("local-name(%1)").arg(def), &name));
    ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("count(%1/*[local-name()='ScanDefPoints'])").arg(def), &points));
    EXPECT_EQ(name, QStringLiteral("ScanAreaPolygon"));
    EXPECT_EQ(points, QStringLiteral("3"));
    EXPECT_EQ(exitThroughMenu(), 0);
}

TEST_F(OnboardScan, TheRoboticBuildGetsThePointScanningFromTheSameEntry)
{
    ASSERT_NO_FATAL_FAILURE(readyOnAnOrientedStation(QStringLiteral("tessaline")));
    ASSERT_NO_FATAL_FAILURE(chooseScan());
    SCREEN(scanning, QStringLiteral("Point Scanning"));
    shot(QStringLiteral("point-scanning"));
    pressBottom(scanning, 2, 3); // close
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Point Scanning")));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
