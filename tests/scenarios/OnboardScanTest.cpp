// The instrument-mounted builds as a surveyor meets them on the controller of
// a scanning total station: started with the instrument behind its local
// service, the level and the basic measurement passed, a project made, the
// station set up by azimuth, and the scan reached as every measuring mode
// is, from the instrument bar's mode button and its Measurement Modes page.
// On the total-station build, which learns the scanner from its model text,
// the scan wizard runs through its pages to a LandXML export that xmllint
// reads; the robotic build, whose instrument is no scanner, opens the point
// scanning from the same entry.

#include <QFile>
#include <QImage>
#include <QRect>

#include <cmath>
#include <memory>

#include "onboard/ScanInstrument.h"
#include "scenarios/ScenarioFixture.h"
#include "support/LoopbackInstrument.h"
#include "support/Xmllint.h"

using namespace scenario;

namespace {

// The instrument bar's measurement mode and Measure (base pixels, x from the
// right edge).
constexpr int kBarFromRight = 33, kModeY = 148, kMeasureY = 202;

class OnboardScan : public ScenarioTest
{
protected:
    // The build's program file; the instrument is the scanning one.
    void startOn(const QString& build)
    {
        program = std::make_unique<FieldProgram>(desktop, build);
        const FakeInstrument::Script scan = ScanInstrument::Script(scanner);
        instrument.SetScript([this, scan](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.startsWith("%R1Q,5004,"))
                return {"%R1P,0,5004:0,\"PX72\"\r\n"}; // the scanner's model text
            // The circle reads what the set-up sets it to.
            if (const double set = CircleSetTo(cmd); !std::isnan(set)) {
                scanner->SetReadings({}, set);
                return {"%R1P,0,2113:0\r\n"};
            }
            return scan(cmd);
        });
        // Aimed at the backsight the instrument's distance measurement
        // reports (its answer's circle reading).
        scanner->SetReadings({}, 0.5 * 180.0 / M_PI);
        instrument.Start();
        service = std::make_unique<LoopbackInstrument>(instrument);
        ASSERT_NE(service->Port(), 0);
        program->installLocalService(service->Port());
        ASSERT_TRUE(program->start());
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "the instrument heard:\n"
                      << instrument.Log().replace("%R1Q,2003,2003:1\r\n", "").right(1500).constData() << std::endl;
        ScenarioTest::TearDown();
        service.reset();
    }

    // What a start connects and offers before the project: the level, the
    // basic measurement, the station set-up (later: there is no project).
    void passTheStart()
    {
        SCREEN(level, QStringLiteral("Electronic Level"));
        shot(QStringLiteral("level"));
        pressBottom(level, 0, 1); // Next
        SCREEN(basic, QStringLiteral("Basic Measure"));
        pressBottom(basic, 0, 3); // OK
        SCREEN(offer, QStringLiteral("Tarvolin Setup"));
        pressBottom(offer, 1, 2); // No
        ASSERT_TRUE(newProjectInMetres(QStringLiteral("Scan1")));
    }

    // The bar's mode button from the map, until the page it opens is on top
    // (a tap while the map still settles is lost).
    void openModes(const QString& page)
    {
        SCREEN(map, kMainWindow);
        ASSERT_TRUE(tapUntil(map, map.width - sx(kBarFromRight), sy(kModeY),
                             [&] { return bool(desktop.waitOnTop(page, 0)); }))
            << desktop.describe().toStdString();
    }

    // Without a set-up the mode button offers the set-up page: a new station
    // point, a backsight by azimuth, measured and applied.
    void setUpByAzimuth()
    {
        ASSERT_NO_FATAL_FAILURE(openModes(QStringLiteral("Station Set-up")));
        SCREEN(setupModes, QStringLiteral("Station Set-up"));
        pressMenuRow(setupModes, 0, 4); // Station Set-up
        SCREEN(station, QStringLiteral("Store Point"));
        desktop.fill(station, 280, sy(33), QStringLiteral("ST1"));
        pressBottom(station, 0, 2); // Store
        SCREEN(setup, QStringLiteral("Station Setup"));
        desktop.click(setup, 478, sy(60)); // By azimuth
        desktop.fill(setup, 434, sy(111), QStringLiteral("0"));
        pressBottom(setup, 0, 2); // OK
        SCREEN(backsight, kMainWindow);
        desktop.click(backsight, backsight.width - sx(kBarFromRight), sy(kMeasureY));
        SCREEN(summary, QStringLiteral("Backsight Summary"));
        pressBottom(summary, 0, 3); // Apply
        SCREEN(storeBacksight, QStringLiteral("Station Setup"));
        pressBottom(storeBacksight, 1, 2); // No: the backsight is no point
    }

    // Measurement Modes, its Scan entry (the ninth of eleven).
    void chooseScan()
    {
        ASSERT_NO_FATAL_FAILURE(openModes(QStringLiteral("Measurement Modes")));
        SCREEN(modes, QStringLiteral("Measurement Modes"));
        shot(QStringLiteral("measurement-modes"));
        pressMenuRow(modes, 8, 11);
    }

    // A part of the screen changes after act, as a person sees it change.
    bool changes(const QRect& part, const std::function<void()>& act)
    {
        const QImage before = desktop.grab(part);
        act();
        return waitUntil([&] { return desktop.grab(part) != before; }, 10000);
    }

    std::shared_ptr<ScanInstrument> scanner = std::make_shared<ScanInstrument>();
    FakeInstrument instrument{"\n"};
    std::unique_ptr<LoopbackInstrument> service;
};

TEST_F(OnboardScan, TheScanWizardFromTheMeasurementModesToTheExport)
{
    ASSERT_NO_FATAL_FAILURE(startOn(QStringLiteral("corbilane")));
    ASSERT_NO_FATAL_FAILURE(passTheStart());
    ASSERT_NO_FATAL_FAILURE(setUpByAzimuth());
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
    SCREEN(control, QStringLiteral("Scan"));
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
    ASSERT_NO_FATAL_FAILURE(startOn(QStringLiteral("tessaline")));
    ASSERT_NO_FATAL_FAILURE(passTheStart());
    ASSERT_NO_FATAL_FAILURE(setUpByAzimuth());
    ASSERT_NO_FATAL_FAILURE(chooseScan());
    SCREEN(scanning, QStringLiteral("Point Scanning"));
    shot(QStringLiteral("point-scanning"));
    pressBottom(scanning, 2, 3); // close
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Point Scanning")));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
