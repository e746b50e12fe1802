#pragma once
// The instrument-mounted builds as a surveyor meets them on the controller of
// a scanning total station: started with the instrument behind its local
// service, the level and the basic measurement passed, a project made, and
// the station set up by azimuth from the instrument bar's mode button.

#include <QFile>
#include <QImage>
#include <QRect>

#include <cmath>
#include <functional>
#include <memory>

#include "onboard/ScanInstrument.h"
#include "scenarios/RobotScenario.h"
#include "support/LoopbackInstrument.h"
#include "support/Xmllint.h"

namespace scenario {

class OnboardScenario : public RobotScenario
{
protected:
    // The day's world: the station over its point, the instrument's
    // trunnion axis kInstrumentHeight above it, the prism on its pole's
    // foot.
    static constexpr TruePoint kStation{5000.0, 5000.0, 100.0};
    // The station set-up's height rows, where their fields have no text.
    static constexpr int kInstrumentHeightY = 164, kTargetHeightY = 190;
    static constexpr double kInstrumentHeight = 0.0;

    static constexpr TruePoint kBacksight{kStation.east, kStation.north + 50.0, kStation.elev};

    OnboardScenario() : RobotScenario(kStation, kInstrumentHeight) {}

    // The build's program file (or, when given, the launcher that starts
    // it); the instrument is the scanning one. Out of the world it answers
    // as scripted (scanner); in the world (inTheWorld) it measures the
    // robot's world and only the model text and the scan's own requests
    // are the scanner's.
    void startOn(const QString& build, const QString& launcher = QString())
    {
        program = std::make_unique<FieldProgram>(desktop, build);
        const FakeInstrument::Script scan = ScanInstrument::Script(scanner);
        robot.SetOverlay([this, scan](const QByteArray& cmd) -> std::optional<QList<QByteArray>> {
            if (cmd.startsWith("%R1Q,5004,"))
                return QList<QByteArray>{"%R1P,0,5004:0,\"PX72\"\r\n"}; // the scanner's model text
            if (inTheWorld) {
                const int call = cmd.mid(5).split(',').first().toInt();
                if (call >= kFirstScanCall && call <= kLastScanCall)
                    return scan(cmd);
                return std::nullopt;
            }
            // The circle reads what the set-up sets it to.
            if (const double set = CircleSetTo(cmd); !std::isnan(set)) {
                scanner->SetReadings({}, set);
                return QList<QByteArray>{"%R1P,0,2113:0\r\n"};
            }
            return scan(cmd);
        });
        // Aimed at the backsight the instrument's distance measurement
        // reports (its answer's circle reading).
        scanner->SetReadings({}, 0.5 * 180.0 / M_PI);
        service = std::make_unique<LoopbackInstrument>(robot.Instrument());
        ASSERT_NE(service->Port(), 0);
        program->installLocalService(service->Port());
        // The backsight, due north as the azimuth typed says.
        robot.AddPoint(QStringLiteral("BS"), kBacksight);
        if (launcher.isEmpty())
            ASSERT_TRUE(program->start());
        else
            ASSERT_TRUE(program->startThroughLauncher(launcher)) << program->output().toStdString();
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "the instrument heard:\n"
                      << robot.Instrument().Log().replace("%R1Q,2003,2003:1\r\n", "").right(1500).constData() << std::endl;
        RobotScenario::TearDown();
        service.reset();
    }

    // What a start connects and offers: the level and the basic measurement
    // before the project, the station set-up once the project is there to
    // take the station (later: it is set up by azimuth).
    void passTheStart()
    {
        SCREEN(level, QStringLiteral("Electronic Level"));
        shot(QStringLiteral("level"));
        pressBottom(level, 0, 1); // Next
        SCREEN(basic, QStringLiteral("Basic Measure"));
        pressBottom(basic, 0, 3); // OK
        ASSERT_TRUE(newProjectInMetres(QStringLiteral("Scan1"), QString(), QStringLiteral("Tarvolin Setup")));
        SCREEN(offer, QStringLiteral("Tarvolin Setup"));
        shot(QStringLiteral("station-offer"));
        pressBottom(offer, 1, 2); // No
        SCREEN(map, kMainWindow);
    }

    // The bar's mode button from the map, until the page it opens is on top
    // (a tap while the map still settles is lost).
    void openModes(const QString& page)
    {
        SCREEN(map, kMainWindow);
        ASSERT_TRUE(tapUntil(map, map.width - sx(kMeasureFromRight), sy(kModeY),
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
        if (inTheWorld)
            fillStoreScreen(station, QStringLiteral("ST1"), QString(), kStation.north, kStation.east, kStation.elev);
        else
            desktop.fill(station, 280, sy(33), QStringLiteral("ST1"));
        pressBottom(station, 0, 2); // Store
        SCREEN(setup, QStringLiteral("Station Setup"));
        shot(QStringLiteral("station-setup"));
        // The target height is set through Target: its field shows the
        // value on the dialog's face, as the azimuth and distance fields
        // that take nothing here, not on an entry's white.
        {
            const QImage face = desktop.grab(QRect(setup.x + 225, setup.y + sy(kTargetHeightY), 1, 1));
            const QImage targetHeight = desktop.grab(QRect(setup.x + 450, setup.y + sy(kTargetHeightY), 1, 1));
            const QImage entry = desktop.grab(QRect(setup.x + 450, setup.y + sy(kInstrumentHeightY), 1, 1));
            ASSERT_FALSE(face.isNull() || targetHeight.isNull() || entry.isNull());
            EXPECT_EQ(targetHeight.pixel(0, 0), face.pixel(0, 0)) << "the target height looks like an entry";
            EXPECT_NE(entry.pixel(0, 0), face.pixel(0, 0)) << "the instrument height is an entry";
        }
        desktop.click(setup, 478, sy(60)); // By azimuth
        desktop.fill(setup, 434, sy(111), QStringLiteral("0"));
        pressBottom(setup, 0, 2); // OK
        SCREEN(backsight, kMainWindow);
        robot.HoldPrismOn(QStringLiteral("BS"));
        desktop.click(backsight, backsight.width - sx(kMeasureFromRight), sy(kMeasureY));
        SCREEN(summary, QStringLiteral("Backsight Summary"));
        shot(QStringLiteral("backsight-summary"));
        pressBottom(summary, 0, 3); // Apply
        // The wait note of the set-up carries the same title.
        SCREEN_DIALOG(storeBacksight, QStringLiteral("Station Setup"));
        shot(QStringLiteral("store-backsight"));
        pressBottom(storeBacksight, 1, 2); // No: the backsight is no point
    }

    // The build started, through its start and a new project to the map with
    // the station set up.
    void readyOnAnOrientedStation(const QString& build)
    {
        ASSERT_NO_FATAL_FAILURE(startOn(build));
        ASSERT_NO_FATAL_FAILURE(passTheStart());
        ASSERT_NO_FATAL_FAILURE(setUpByAzimuth());
    }

    // Measurement Modes from the bar's mode button, its Scan entry (the
    // tenth of twelve).
    void chooseScan()
    {
        ASSERT_NO_FATAL_FAILURE(openModes(QStringLiteral("Measurement Modes")));
        SCREEN(modes, QStringLiteral("Measurement Modes"));
        shot(QStringLiteral("measurement-modes"));
        pressMenuRow(modes, 9, 12);
    }

    // On an instrument that is no scanner the scan entry opens the point
    // scanning, closed again.
    void pointScanningFromTheScanEntry()
    {
        ASSERT_NO_FATAL_FAILURE(chooseScan());
        SCREEN(scanning, QStringLiteral("Point Scanning"));
        shot(QStringLiteral("point-scanning"));
        pressBottom(scanning, 2, 3); // close
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Point Scanning")));
    }

    // The scan wizard from its settings page to the export the completion
    // offers, taken: the settings as offered, a polygon of three corners
    // (aim(i) points the instrument at corner i before it is measured), the
    // scan started, the instrument's progress shown, and the control page
    // gone by itself when the instrument has finished. The export's path.
    QString scanToTheExport(const QString& project, const std::function<void(int)>& aim)
    {
        const Window settings = screen(QStringLiteral("Scan Settings"));
        if (!settings)
            return {};
        // Its four pages, each by its tab.
        const char* tabs[] = {"type", "resolution", "distance", "video"};
        for (int i = 3; i >= 0; --i) {
            EXPECT_TRUE(changes(QRect(0, sy(50), 640, sy(150)), [&] { desktop.click(settings, 78 + 153 * i, sy(37)); }))
                << tabs[i];
            shot(QStringLiteral("scan-settings-%1").arg(QLatin1String(tabs[i])));
        }
        pressBottom(settings, 1, 2); // Next

        const Window area = screen(QStringLiteral("Scan Area"));
        if (!area)
            return {};
        for (int i = 0; i < 3; ++i) {
            aim(i);
            EXPECT_TRUE(changes(QRect(0, sy(65), 320, sy(25)), [&] { desktop.click(area, 112, sy(110)); })) << i;
        }
        shot(QStringLiteral("scan-area"));
        pressBottom(area, 1, 2); // Next

        const Window control = namedScreen(QStringLiteral("Scan"));
        if (!control)
            return {};
        shot(QStringLiteral("scan-control"));
        desktop.click(control, 112, sy(104)); // Start
        if (!waitUntil([&] { return scanner->ProgressQueries() > 0; })) {
            ADD_FAILURE() << "the progress is never asked";
            return {};
        }
        EXPECT_TRUE(changes(QRect(0, sy(25), 640, sy(20)), [&] { scanner->SetProgress("50"); }));
        shot(QStringLiteral("scanning"));
        scanner->SetProgress("100");

        const Window done = screen(QStringLiteral("Scan Complete"));
        if (!done)
            return {};
        shot(QStringLiteral("scan-complete"));
        const QRect strip(0, 0, done.width, sy(20));
        const QImage completion = desktop.grab(strip);
        pressBottom(done, 0, 1); // OK: the export it offers
        if (!desktop.waitGone(QStringLiteral("Scan Complete"))) {
            ADD_FAILURE() << "the completion stays; shown: " << desktop.describe().toStdString();
            return {};
        }
        if (!screen(kMainWindow))
            return {};
        const QString xml = program->projectsFolder() + u'/' + project + u'/' + project + QStringLiteral("_Scan.xml");
        if (!waitUntil([&] { return QFile::exists(xml); }))
            ADD_FAILURE() << "no export " << xml.toStdString();
        // The map is drawn again once the export is written.
        EXPECT_TRUE(waitUntil([&] { return desktop.grab(strip) != completion; })) << "the completion stays drawn";
        shot(QStringLiteral("after-scan"));
        return xml;
    }

    // The scan's definition in the export, any of its area's kinds.
    inline static const QString kScanDefinition =
        QStringLiteral("//*[local-name()='Scan']/*[local-name()='ScanDefinition']/*");

    // The rate the settings page offers a new scan (its first, shown as
    // "Full"), as the export names it.
    inline static const QString kOfferedRate = QStringLiteral("Full");

    // The export as xmllint reads it: well formed, the scan's area a
    // polygon of that many corners at the rate offered. Skipped without
    // xmllint.
    void checkScanExport(const QString& xml, int corners)
    {
        QString lint;
        const int code = qvtest::RunXmllint({QStringLiteral("--noout"), xml}, &lint);
        if (code == -1)
            GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
        ASSERT_EQ(code, 0) << lint.toStdString();
        QString name, points;
        ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("local-name(%1)").arg(kScanDefinition), &name));
        ASSERT_TRUE(qvtest::XmllintXPath(
            xml, QStringLiteral("count(%1/*[local-name()='ScanDefPoints'])").arg(kScanDefinition), &points));
        EXPECT_EQ(name, QStringLiteral("ScanAreaPolygon"));
        ASSERT_EQ(points, QString::number(corners));
        QString rate;
        ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("string(%1/@ScanRate)").arg(kScanDefinition), &rate));
        EXPECT_EQ(rate, kOfferedRate);
    }

    // A part of the screen changes after act, as a person sees it change.
    bool changes(const QRect& part, const std::function<void()>& act)
    {
        const QImage before = desktop.grab(part);
        act();
        return waitUntil([&] { return desktop.grab(part) != before; }, 10000);
    }

    // The scan's own requests, from creating a scan to its last setting.
    static constexpr int kFirstScanCall = 23808, kLastScanCall = 23829;

    std::shared_ptr<ScanInstrument> scanner = std::make_shared<ScanInstrument>();
    bool inTheWorld = false;
    std::unique_ptr<LoopbackInstrument> service;
};

} // namespace scenario
