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
#include "scenarios/ScenarioFixture.h"
#include "support/LoopbackInstrument.h"

namespace scenario {

class OnboardScenario : public ScenarioTest
{
protected:
    // The instrument bar's measurement mode and Measure (base pixels, x from
    // the right edge).
    static constexpr int kBarFromRight = 33, kModeY = 148, kMeasureY = 202;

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
        shot(QStringLiteral("station-setup"));
        desktop.click(setup, 478, sy(60)); // By azimuth
        desktop.fill(setup, 434, sy(111), QStringLiteral("0"));
        pressBottom(setup, 0, 2); // OK
        SCREEN(backsight, kMainWindow);
        desktop.click(backsight, backsight.width - sx(kBarFromRight), sy(kMeasureY));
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

} // namespace scenario
