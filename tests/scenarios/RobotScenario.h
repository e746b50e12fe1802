#pragma once
// What the scenarios with the simulated robotic total station share: the
// robot on a serial port of the controller, its profile entered and the
// instrument connected on the program's own pages, and a station set up on
// a known point with a backsight.

#include "scenarios/ScenarioFixture.h"
#include "support/RobotStation.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>

namespace scenario {

// The controller's serial port the robot is on, beyond the make page's list
// of ports; its profile is entered on the program's own pages (a new
// profile, the port typed on its make page, the search mode the instrument
// offers).
inline constexpr int kRobotPort = 17;
inline const QString kRobotProfile = QStringLiteral("Robot Sim");

// The instrument bar's Measure and measurement mode, in the right-hand
// column of the main window (base pixels, x from the right edge).
inline constexpr int kMeasureFromRight = 33, kMeasureY = 202, kModeY = 148;
// The stake bar's Measure and Store, in the same column (base pixels).
inline constexpr int kStakeMeasureY = 213, kStakeStoreY = 159;
// The title of the window the instrument shows while it measures.
inline const QString kMeasuringTitle = QStringLiteral("Measuring");

// Lines of a raw file whose record code is one of codes.
inline QStringList rawLinesOf(const QString& rawFile, const QStringList& codes)
{
    QFile raw(rawFile);
    QStringList out;
    if (!raw.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(raw.readAll()).split(u'\n'))
        if (codes.contains(line.section(u',', 0, 0)))
            out.append(line.trimmed());
    return out;
}

class RobotScenario : public ScenarioTest
{
protected:
    RobotScenario(const TruePoint& station, double instrumentHeight) : robot(station, instrumentHeight, 0.0) {}

    void SetUp() override
    {
        ScenarioTest::SetUp();
        program->connectPort(kRobotPort, robot.Path());
    }

    // Pixels of the level's green, the bubble inside its tolerance.
    static int greenPixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.green() > 120 && c.red() < 90 && c.blue() < 90;
            }
        return n;
    }

    // The robot's profile as the surveyor enters it on the instrument
    // screen: New, its name, then Edit for the configuration menu. The make
    // page offers the robot's make and model first; its port is typed (the
    // controller maps the number to the instrument). The search page takes
    // the mode the instrument searches in.
    void enterRobotProfile(const Window& choice)
    {
        desktop.click(choice, 108, sy(153)); // New
        SCREEN(name, QStringLiteral("New Profile"));
        shot(QStringLiteral("new-profile"));
        desktop.key(QStringLiteral("ctrl+a")); // the entry has the keys, its offer selected
        desktop.type(kRobotProfile);
        pressBottom(name, 0, 2); // OK
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("New Profile")));
        SCREEN(back, QStringLiteral("Instrument"));
        desktop.click(back, 528, sy(153)); // Edit
        SCREEN(setup, QStringLiteral("Instrument Setup"));
        pressMenuRow(setup, 0, 5); // Make and Port
        SCREEN(make, QStringLiteral("Model and Communication"));
        shot(QStringLiteral("make-page"));
        const int shown = desktop.visibleCount();
        desktop.click(make, 410, sy(78)); // the port list
        ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > shown; })) << "the port list did not open";
        desktop.key(QStringLiteral("End"));
        desktop.key(QStringLiteral("Return")); // COMXX
        ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() == shown; }));
        desktop.fill(make, 606, sy(78), QString::number(kRobotPort)); // the typed port
        desktop.key(QStringLiteral("Tab"));
        shot(QStringLiteral("make-page-typed-port"));
        pressBottom(make, 2, 3); // Back
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Model and Communication")));
        SCREEN(setupAgain, QStringLiteral("Instrument Setup"));
        pressMenuRow(setupAgain, 4, 5); // Search
        SCREEN(search, QStringLiteral("Search Settings"));
        const int before = desktop.visibleCount();
        desktop.click(search, 440, sy(33)); // the mode list
        ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > before; })) << "the mode list did not open";
        desktop.key(QStringLiteral("Home"));
        desktop.key(QStringLiteral("Return")); // Range Search
        ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() == before; }));
        shot(QStringLiteral("search-page"));
        pressBottom(search, 0, 1); // Back
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Search Settings")));
        SCREEN(setupLast, QStringLiteral("Instrument Setup"));
        desktop.key(QStringLiteral("Escape"));
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Instrument Setup")));
        SCREEN(choiceAgain, QStringLiteral("Instrument"));
    }

    // The instrument: chosen and connected over its serial port.
    void connectInstrument()
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 5, 10); // Connect Instrument
        SCREEN(choice, QStringLiteral("Instrument"));
        desktop.click(choice, sx(20), sy(53)); // Total Station
        ASSERT_NO_FATAL_FAILURE(enterRobotProfile(choice));
        shot(QStringLiteral("instrument"));
        pressBottom(choice, 1, 2); // Connect
        SCREEN(level, QStringLiteral("Electronic Level"));
        // The level's bubble is drawn, green inside the tolerance, once the
        // instrument's first tilt reading has come.
        EXPECT_TRUE(waitUntil([&] { return greenPixels(desktop.grab(QRect(0, sy(20), sx(160), sy(160)))) > 20; }, 10000))
            << "the level never showed the instrument's tilt";
        shot(QStringLiteral("level"));
        pressBottom(level, 0, 1); // Next
        // The offer to store the occupied point as a new one: the station
        // is known already.
        SCREEN(offer, QStringLiteral("Tarvolin Setup"));
        shot(QStringLiteral("setup-offer"));
        pressBottom(offer, 1, 2); // No
    }

    // The set-up on the station with the backsight, the instrument height
    // typed; applied once the job's raw file holds one more backsight.
    void setUpOnStation(const QString& station, const QString& backsight, double instrumentHeight,
                        const QString& rawFile)
    {
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("connected"));
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kModeY)); // the measurement mode
        SCREEN(modes, QStringLiteral("Station Set-up"));
        pressMenuRow(modes, 0, 4); // Station Set-up
        ASSERT_NO_FATAL_FAILURE(fillStationSetup(station, backsight, instrumentHeight, rawFile));
    }

    // The measurement modes page from the instrument bar's mode button, once
    // the station is oriented.
    Window measurementModes()
    {
        const Window map = screen(kMainWindow);
        if (!map)
            return map;
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kModeY));
        return screen(QStringLiteral("Measurement Modes"));
    }

    // A new set-up while one stands: the measurement modes, their station
    // set-up page and its first entry; the station and backsight as the
    // set-up offers them (a traverse point stored last moves it forward),
    // the instrument height typed.
    void setUpAgain(double instrumentHeight, const QString& backsight, const QString& rawFile)
    {
        const Window modes = measurementModes();
        ASSERT_TRUE(modes);
        pressMenuRow(modes, 0, 11); // Station Set-up
        SCREEN(page, QStringLiteral("Station Set-up"));
        pressMenuRow(page, 0, 6); // Station Setup
        ASSERT_NO_FATAL_FAILURE(fillStationSetup(QString(), backsight, instrumentHeight, rawFile, false));
    }

    // The set-up dialog: station and backsight typed where given (typed
    // false: only the prism is held on the backsight), the instrument
    // height typed, the target kept, the backsight measured and applied.
    void fillStationSetup(const QString& station, const QString& backsight, double instrumentHeight,
                          const QString& rawFile, bool typed = true)
    {
        const int backsights = int(rawLinesOf(rawFile, {QStringLiteral("BK")}).size());
        SCREEN(setup, QStringLiteral("Station Setup"));
        if (typed) {
            desktop.fill(setup, 376, sy(33), station);
            desktop.fill(setup, 376, sy(85), backsight);
        }
        desktop.fill(setup, 376, sy(163), QString::number(instrumentHeight, 'f', 3));
        shot(QStringLiteral("setup"));
        // The target button beside the target height: the manager opens on
        // the backsight, and the surveyor keeps the target it shows.
        desktop.click(setup, setup.width - sx(20), sy(190));
        SCREEN(targets, QStringLiteral("Target Manager"));
        shot(QStringLiteral("target-manager"));
        pressBottom(targets, 0, 3); // OK
        SCREEN(setupAgain, QStringLiteral("Station Setup"));
        pressBottom(setup, 0, 2); // OK
        SCREEN(measuring, kMainWindow);
        robot.HoldPrismOn(backsight);
        desktop.click(measuring, measuring.width - sx(kMeasureFromRight), sy(kMeasureY));
        SCREEN(bsSummary, QStringLiteral("Backsight Summary"));
        shot(QStringLiteral("backsight"));
        pressBottom(bsSummary, 0, 3); // Apply
        // The set-up is applied once its backsight record is written.
        ASSERT_TRUE(waitUntil([&] { return rawLinesOf(rawFile, {QStringLiteral("BK")}).size() == backsights + 1; }));
    }

    // The rodman on stand, measured from the stake bar; false, with a
    // failure added, when the instrument measured no distance.
    bool measureStake(const Window& map, const QString& stand)
    {
        robot.HoldPrismOn(stand);
        const int distances = robot.DistanceCount();
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kStakeMeasureY));
        if (waitUntil([&] { return robot.DistanceCount() > distances; }))
            return true;
        ADD_FAILURE() << "the stake measurement measured no distance";
        return false;
    }
    // The rodman on stand, measured from the stake bar while the instrument
    // takes its time over the distance: the window that tells of the
    // measurement, as it shows on top of the map meanwhile (its screenshot
    // taken as step), then the distance measured. An empty Window, with a
    // failure added, when no such window showed or no distance came.
    Window measureStakeWatched(const Window& map, const QString& stand, const QString& step)
    {
        robot.HoldPrismOn(stand);
        robot.HoldDistances(true);
        const int asked = robot.DistancesAsked(), distances = robot.DistanceCount();
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kStakeMeasureY));
        Window progress;
        if (waitUntil([&] { return robot.DistancesAsked() > asked; }))
            progress = desktop.measured(desktop.waitOnTop(kMeasuringTitle, 10000));
        if (progress)
            shot(step);
        else
            ADD_FAILURE() << "no measuring window; shown: " << desktop.describe().toStdString();
        robot.HoldDistances(false);
        if (!waitUntil([&] { return robot.DistanceCount() > distances; })) {
            ADD_FAILURE() << "the stake measurement measured no distance";
            return {};
        }
        return progress;
    }
    // Store on the stake bar, tapped until the stake report of that title
    // comes (the bar takes a moment to go live, and a tap before then does
    // nothing, as a person sees); an empty Window, with a failure added,
    // when it never does.
    Window storeForReport(const Window& map, const QString& title)
    {
        Window report;
        waitUntil([&] {
            desktop.click(map, map.width - sx(kMeasureFromRight), sy(kStakeStoreY));
            return bool(report = desktop.waitOnTop(title, 1500));
        });
        if (!report)
            ADD_FAILURE() << "no " << title.toStdString() << "; shown: " << desktop.describe().toStdString();
        return report;
    }

    // The coordinate database's rows are as high as the scaled font with its
    // padding, under the header strip and the column titles.
    static constexpr int kDbRowHeight = 33;

    // From the map towards the stake bar: the target chosen in the
    // coordinate database by its row (sorted by point ID; the column titles
    // are row 0), up to the map or what the staking asks first.
    void stakeFromTheDatabase(int row)
    {
        const Window db = pointsDatabase();
        ASSERT_TRUE(db);
        desktop.click(db, 30, sy(20) + row * kDbRowHeight + kDbRowHeight / 2);
        pressBottom(db, 0, 6); // the other buttons
        shot(QStringLiteral("stake-choice"));
        pressBottom(db, 1, 6); // Stake
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Coordinate Database")));
        // The stake points dialog: the point itself, no offset.
        shot(QStringLiteral("stake-points"));
        SCREEN(points, QStringLiteral("Stake Points"));
        pressBottom(points, 0, 2); // Stake
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake Points")));
    }

    // A layout entry of the staking menu (index of its ten) with the stake
    // list empty: the program says so, and the surveyor turns the list's
    // use off (the box ticked) or leaves it on for the list to open.
    void layoutEntryWithoutAList(int entry, bool turnTheListOff)
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 6, 10); // Stakeout
        SCREEN(page, QStringLiteral("Stakeout"));
        shot(QStringLiteral("staking-menu"));
        pressMenuRow(page, entry, 10);
        SCREEN(told, QStringLiteral("Staking"));
        shot(QStringLiteral("empty-stake-list"));
        if (turnTheListOff)
            desktop.click(told, sx(12), told.height - sy(50)); // Turn off 'Use Layout List'
        pressBottom(told, 0, 1); // OK
    }

    // On the stake report: the staked point stored under the name and code
    // the store screen suggests, once it is in the job's table (dbf).
    void storeFromTheReport(const Window& report, const QString& dbf)
    {
        const qsizetype stored = ogrRecords(dbf).size();
        pressBottom(report, 0, 2); // Store
        SCREEN(store, QStringLiteral("Store Point"));
        shot(QStringLiteral("stake-store"));
        pressBottom(store, 0, 2); // Store
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
        ASSERT_TRUE(waitUntil([&] { return ogrRecords(dbf).size() == stored + 1; }));
    }

    // A stored staked point ends the stakeout: the stake points dialog
    // offers the next point, the surveyor leaves it for the menus (the one
    // staking was started from, when it comes) and goes back to the map.
    void backToMapFromStakeMenu()
    {
        SCREEN(points, QStringLiteral("Stake Points"));
        shot(QStringLiteral("stake-next-point"));
        pressBottom(points, 1, 2); // Back
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake Points")));
        auto onTop = [&](const char* title) {
            const QList<Window> all = desktop.windows();
            return !all.isEmpty() && all.last().title.startsWith(QLatin1String(title));
        };
        ASSERT_TRUE(waitUntil([&] { return onTop("Data Management") || onTop("Main Menu - "); }))
            << desktop.describe().toStdString();
        if (onTop("Data Management"))
            desktop.key(QStringLiteral("Escape"));
        SCREEN(menu, QStringLiteral("Main Menu - "));
        pressBottom(menu, 0, 2); // Map
        SCREEN(back, kMainWindow);
    }

    RobotStation robot;
};

} // namespace scenario
