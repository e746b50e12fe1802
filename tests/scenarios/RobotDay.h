#pragma once
// A day with the simulated robotic total station: points keyed into the
// coordinate database, the robot's profile entered on the program's
// instrument pages and connected, a set-up on a known point with a
// backsight, and what the job's table and raw file hold afterwards.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>

#include "scenarios/ScenarioFixture.h"
#include "support/RobotStation.h"

namespace scenario {

// A point of the day: its ID, its code and where it truly is.
struct Shot
{
    const char* id;
    const char* code;
    TruePoint truth;
};

// The office's control of the robot's days: the point the robot stands on
// and its backsight, keyed in before the instrument is connected.
inline const TruePoint kStation{1000.000, 2000.000, 100.000};
inline const TruePoint kBacksight{1000.000, 2100.000, 100.800};
inline const Shot kControl[] = {
    {"STN", "CTRL", kStation},
    {"BS", "CTRL", kBacksight},
};

// The main window's bars, in base pixels: the instrument bar's Measure and
// measurement mode, and the stake bar's Measure and Store, in the
// right-hand column (x from the right edge).
constexpr int kMeasureFromRight = 33, kMeasureY = 202, kModeY = 148;
constexpr int kStakeMeasureY = 213, kStakeStoreY = 159;

class RobotDay : public ScenarioTest
{
protected:
    // The robot stands over station, its trunnion axis instrumentHeight
    // above it; the day's job is the project of that name.
    RobotDay(const QString& project, const TruePoint& station, double instrumentHeight)
        : robot(station, instrumentHeight, 0.0), m_project(project)
    {
    }

    // The controller's serial port the robot is on, beyond the make page's
    // list of ports; its profile is entered on the program's own pages (a
    // new profile, the port typed on its make page, the search mode the
    // instrument offers).
    static constexpr int kRobotPort = 17;
    static inline const QString kRobotProfile = QStringLiteral("Robot Sim");

    RobotStation robot;

    void SetUp() override
    {
        ScenarioTest::SetUp();
        if (HasFatalFailure())
            return;
        program->connectPort(kRobotPort, robot.Path());
        // The rodman can hold the prism on the control points.
        for (const Shot& s : kControl)
            robot.AddPoint(QString::fromLatin1(s.id), s.truth);
    }

    QString job(const QString& ext) const
    {
        return program->projectsFolder() + QStringLiteral("/%1/%1").arg(m_project) + ext;
    }
    // Lines of the raw file whose record code is one of codes.
    QStringList rawLines(const QStringList& codes) const
    {
        QFile raw(job(QStringLiteral(".raw")));
        QStringList out;
        if (!raw.open(QIODevice::ReadOnly))
            return out;
        for (const QString& line : QString::fromUtf8(raw.readAll()).split(u'\n'))
            if (codes.contains(line.section(u',', 0, 0)))
                out.append(line.trimmed());
        return out;
    }
    int rawRecords(const QString& code) const { return int(rawLines({code}).size()); }
    int storedPoints() const { return int(ogrRecords(job(QStringLiteral(".dbf"))).size()); }

    // The coordinate database, from the map through the main menu.
    Window pointsDatabase()
    {
        const Window menu = mainMenu();
        if (!menu)
            return menu;
        pressMenuRow(menu, 8, 10); // Data Management
        const Window data = screen(QStringLiteral("Data Management"));
        if (!data)
            return data;
        pressMenuRow(data, 0, 3); // Points Database
        return screen(QStringLiteral("Coordinate Database"));
    }

    // The store screen's ID, code and coordinates typed in.
    void fillStoreScreen(const Window& store, const Shot& s)
    {
        desktop.fill(store, 230, sy(32), QString::fromLatin1(s.id));
        desktop.fill(store, 206, sy(55), QString::fromLatin1(s.code));
        desktop.fill(store, 230, sy(78), QString::number(s.truth.north, 'f', 3));
        desktop.fill(store, 230, sy(101), QString::number(s.truth.east, 'f', 3));
        desktop.fill(store, 230, sy(124), QString::number(s.truth.elev, 'f', 3));
    }

    // A point keyed into the coordinate database's store screen.
    void keyIn(const Window& db, const Shot& s)
    {
        pressBottom(db, 3, 6); // Add
        SCREEN(store, QStringLiteral("Store Point"));
        fillStoreScreen(store, s);
        pressBottom(store, 0, 2); // Store
        // The store screen comes again for the next point; the surveyor is done.
        ASSERT_TRUE(waitUntil([&] {
            const Window next = desktop.find(QStringLiteral("Store Point"));
            return next && next.id != store.id;
        })) << desktop.describe().toStdString();
        SCREEN(next, QStringLiteral("Store Point"));
        pressBottom(next, 1, 2); // Cancel
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point")));
    }

    // The office's points keyed in, from the map back to the map.
    void keyInPoints(const QList<Shot>& points)
    {
        const Window db = pointsDatabase();
        ASSERT_TRUE(db);
        for (const Shot& s : points)
            ASSERT_NO_FATAL_FAILURE(keyIn(db, s));
        shot(QStringLiteral("control-points"));
        pressBottom(db, 5, 6); // close
        SCREEN(dataAgain, QStringLiteral("Data Management"));
        desktop.key(QStringLiteral("Escape"));
        SCREEN(mainAgain, QStringLiteral("Main Menu - "));
        pressBottom(mainAgain, 0, 2); // Map
        SCREEN(map, kMainWindow);
    }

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

    // The instrument: its profile entered, then connected over its serial
    // port, through the level screen and past the offer to store the
    // occupied point (the station is known already).
    void connectInstrument()
    {
        ASSERT_TRUE(ScenarioTest::connectInstrument(sx(20), sy(53), // Total Station
                                                    [this](const Window& choice) { enterRobotProfile(choice); }));
        SCREEN(level, QStringLiteral("Electronic Level"));
        // The level's bubble is drawn, green inside the tolerance, once the
        // instrument's first tilt reading has come.
        EXPECT_TRUE(waitUntil([&] { return greenPixels(desktop.grab(QRect(0, sy(20), sx(160), sy(160)))) > 20; }, 10000))
            << "the level never showed the instrument's tilt";
        shot(QStringLiteral("level"));
        pressBottom(level, 0, 1); // Next
        SCREEN(offer, QStringLiteral("Tarvolin Setup"));
        shot(QStringLiteral("setup-offer"));
        pressBottom(offer, 1, 2); // No
    }

    // The set-up on the station point with the backsight on another, the
    // instrument height typed; applied once its backsight record is written.
    void setUpOnStation(const QString& station, const QString& backsight, double instrumentHeight)
    {
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("connected"));
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kModeY)); // the measurement mode
        SCREEN(modes, QStringLiteral("Station Set-up"));
        pressMenuRow(modes, 0, 4); // Station Set-up
        SCREEN(setup, QStringLiteral("Station Setup"));
        desktop.fill(setup, 376, sy(33), station);
        desktop.fill(setup, 376, sy(85), backsight);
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
        SCREEN(bsMap, kMainWindow);
        const int backsights = rawRecords(QStringLiteral("BK"));
        robot.HoldPrismOn(backsight);
        desktop.click(bsMap, bsMap.width - sx(kMeasureFromRight), sy(kMeasureY));
        SCREEN(bsSummary, QStringLiteral("Backsight Summary"));
        shot(QStringLiteral("backsight"));
        pressBottom(bsSummary, 0, 3); // Apply
        ASSERT_TRUE(waitUntil([&] { return rawRecords(QStringLiteral("BK")) == backsights + 1; }));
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

private:
    QString m_project;
};

} // namespace scenario
