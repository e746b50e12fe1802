// A surveyor's day with a robotic total station: a new project through the
// wizard, the control points keyed in, the instrument chosen and connected,
// a set-up on a known point with a backsight, five points measured and
// stored with their codes, the project closed and opened again. What the
// program leaves behind is read with GDAL's ogrinfo and compared with the
// simulator's true world.

#include "scenarios/RobotStation.h"
#include "scenarios/ScenarioFixture.h"

#include <QFile>
#include <QRegularExpression>

using namespace scenario;

namespace {

// The controller's one instrument profile: the robot on serial port 1 with
// no radio channel, searching in the mode the instrument offers.
const QByteArray kRobotProfile = R"(<?xml version="1.0" encoding="UTF-8" ?>
<KSettings Version="2.2">
    <TS_Profiles>
        <Selected_TS>0</Selected_TS>
        <Profile Index="0">
            <Description>Robot Sim</Description>
            <Model>65537</Model>
            <Port COMSetting="0"><Port>1</Port><Baud>9600</Baud></Port>
            <Port COMSetting="1"><Port>0</Port></Port>
            <Search><Mode>32</Mode></Search>
        </Profile>
    </TS_Profiles>
</KSettings>
)";

struct Shot
{
    const char* id;
    const char* code;
    TruePoint truth;
};

const TruePoint kStation{1000.000, 2000.000, 100.000};
const TruePoint kBacksight{1000.000, 2100.000, 100.800};
constexpr double kInstrumentHeight = 1.550;

const Shot kShots[] = {
    {"P1", "TREE", {1030.125, 2040.250, 101.234}},
    {"P2", "EP", {975.500, 2055.750, 99.512}},
    {"P3", "EP", {1012.345, 1960.111, 100.777}},
    {"P4", "MH", {1080.000, 2010.010, 102.002}},
    {"P5", "FH", {940.404, 1990.909, 98.765}},
};

class TotalStationDay : public ScenarioTest
{
protected:
    RobotStation robot{kStation, kInstrumentHeight, 0.0};

    QString job(const QString& ext) const
    {
        return program->projectsFolder() + QStringLiteral("/Day1/Day1") + ext;
    }
    // Records of the raw file with the code (its first field and comma).
    int rawRecords(const QString& code) const
    {
        QFile raw(job(QStringLiteral(".raw")));
        if (!raw.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        for (const QByteArray& line : raw.readAll().split('\n'))
            n += line.startsWith(code.toLatin1()) ? 1 : 0;
        return n;
    }
    int jobOpenings() const { return rawRecords(QStringLiteral("JB,")); }
    int storedPoints() const { return int(ogrRecords(job(QStringLiteral(".dbf"))).size()); }

    // Main menu, from the map.
    ::scenario::Window mainMenu()
    {
        const ::scenario::Window map = screen(kMainWindow);
        if (!map)
            return map;
        desktop.click(map, 15, map.height - 17);
        return screen(QStringLiteral("Main Menu - "));
    }

    // A point keyed into the coordinate database's store screen.
    void keyIn(const ::scenario::Window& db, const char* id, const char* code, const TruePoint& p)
    {
        pressBottom(db, 3, 6); // Add
        SCREEN(store, QStringLiteral("Store Point"));
        desktop.fill(store, 230, 32, QString::fromLatin1(id));
        desktop.fill(store, 206, 55, QString::fromLatin1(code));
        desktop.fill(store, 230, 78, QString::number(p.north, 'f', 3));
        desktop.fill(store, 230, 101, QString::number(p.east, 'f', 3));
        desktop.fill(store, 230, 124, QString::number(p.elev, 'f', 3));
        pressBottom(store, 0, 2); // Store
        // The store screen comes again for the next point; the surveyor is done.
        ASSERT_TRUE(waitUntil([&] {
            const ::scenario::Window next = desktop.find(QStringLiteral("Store Point"));
            return next && next.id != store.id;
        })) << desktop.describe().toStdString();
        SCREEN(next, QStringLiteral("Store Point"));
        pressBottom(next, 1, 2); // Cancel
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point")));
    }
};

TEST_F(TotalStationDay, NewProjectSetUpFivePointsAndReopen)
{
    robot.AddPoint(QStringLiteral("STN"), kStation);
    robot.AddPoint(QStringLiteral("BS"), kBacksight);
    for (const Shot& s : kShots)
        robot.AddPoint(QString::fromLatin1(s.id), s.truth);
    program->installSettings(kRobotProfile);
    program->connectPort(1, robot.Path());
    ASSERT_TRUE(program->start());

    // First start: the language, then the project manager.
    SCREEN(language, QStringLiteral("Choose a Language"));
    desktop.click(language, 161, 71); // English
    SCREEN(manager, QStringLiteral("Project Manager"));
    pressBottom(manager, 1, 4); // New

    // The new project, in metres.
    SCREEN(wizard, QStringLiteral("New Project"));
    desktop.fill(wizard, 320, 34, QStringLiteral("Day1"));
    pressBottom(wizard, 1, 3); // Project Settings
    SCREEN(settings, QStringLiteral("Project Settings"));
    pressMenuRow(settings, 0, 4); // Units and Scale
    SCREEN(units, QStringLiteral("Units and Scale"));
    const int shown = desktop.visibleCount();
    desktop.click(units, 214, 34); // the distance unit's list
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > shown; })) << "the list did not open";
    desktop.key(QStringLiteral("Home"));
    desktop.key(QStringLiteral("Return")); // Meters
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() == shown; })) << "the list did not close";
    SCREEN(unitsChosen, QStringLiteral("Units and Scale"));
    shot(QStringLiteral("new-project-units"));
    pressBottom(units, 0, 3); // OK
    SCREEN(settingsAgain, QStringLiteral("Project Settings"));
    pressBottom(settingsAgain, 0, 2); // OK
    SCREEN(summary, QStringLiteral("New Project"));
    shot(QStringLiteral("new-project"));
    pressBottom(summary, 0, 3); // OK
    SCREEN(automap, QStringLiteral("Automap Template"));
    pressBottom(automap, 1, 2); // No: no project files now
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));

    // The control points, keyed in from the office's list.
    {
        const ::scenario::Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 8, 10); // Data Management
        SCREEN(data, QStringLiteral("Data Management"));
        pressMenuRow(data, 0, 3); // Points Database
        SCREEN(db, QStringLiteral("Coordinate Database"));
        keyIn(db, "STN", "CTRL", kStation);
        keyIn(db, "BS", "CTRL", kBacksight);
        ASSERT_FALSE(HasFailure());
        shot(QStringLiteral("control-points"));
        pressBottom(db, 5, 6); // close
        SCREEN(dataAgain, QStringLiteral("Data Management"));
        desktop.key(QStringLiteral("Escape"));
        SCREEN(mainAgain, QStringLiteral("Main Menu - "));
        pressBottom(mainAgain, 0, 2); // Map
    }
    ASSERT_EQ(storedPoints(), 2);

    // The instrument: chosen and connected over its serial port.
    {
        const ::scenario::Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 5, 10); // Connect Instrument
        SCREEN(choice, QStringLiteral("Instrument"));
        desktop.click(choice, 20, 53); // Total Station
        shot(QStringLiteral("instrument"));
        pressBottom(choice, 1, 2); // Connect
        SCREEN(level, QStringLiteral("Electronic Level"));
        shot(QStringLiteral("level"));
        pressBottom(level, 0, 1); // Next
        // The offer to store the occupied point as a new one: the station
        // is known already.
        SCREEN(offer, QStringLiteral("Tarvolin Setup"));
        shot(QStringLiteral("setup-offer"));
        pressBottom(offer, 1, 2); // No
    }

    // The set-up on STN with the backsight on BS.
    {
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("connected"));
        desktop.click(map, 607, 147); // the measurement mode
        SCREEN(modes, QStringLiteral("Station Set-up"));
        pressMenuRow(modes, 0, 4); // Station Set-up
        SCREEN(setup, QStringLiteral("Station Setup"));
        desktop.fill(setup, 376, 33, QStringLiteral("STN"));
        desktop.fill(setup, 376, 85, QStringLiteral("BS"));
        desktop.fill(setup, 376, 163, QString::number(kInstrumentHeight, 'f', 3));
        shot(QStringLiteral("setup"));
        pressBottom(setup, 0, 2); // OK
        SCREEN(backsight, kMainWindow);
        robot.HoldPrismOn(QStringLiteral("BS"));
        desktop.click(backsight, 607, 322); // Measure
        SCREEN(bsSummary, QStringLiteral("Backsight Summary"));
        shot(QStringLiteral("backsight"));
        pressBottom(bsSummary, 0, 3); // Apply
        // The set-up is applied once its backsight record is written.
        ASSERT_TRUE(waitUntil([&] { return rawRecords(QStringLiteral("BK,")) == 1; }));
    }

    // Five points, each measured and stored with its code.
    int stored = storedPoints();
    for (const Shot& s : kShots) {
        SCREEN(map, kMainWindow);
        robot.HoldPrismOn(QString::fromLatin1(s.id));
        const int distances = robot.DistanceCount();
        desktop.click(map, 607, 322); // Measure
        SCREEN(store, QStringLiteral("Store Point"));
        EXPECT_GT(robot.DistanceCount(), distances);
        desktop.fill(store, 230, 32, QString::fromLatin1(s.id));
        desktop.fill(store, 206, 55, QString::fromLatin1(s.code));
        if (s.id == kShots[0].id)
            shot(QStringLiteral("measuring"));
        pressBottom(store, 0, 2); // Store
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
        // The point is in the job's table before the rodman walks on.
        ASSERT_TRUE(waitUntil([&] { return storedPoints() == stored + 1; })) << s.id;
        ++stored;
    }
    ASSERT_EQ(storedPoints(), 7);
    shot(QStringLiteral("measured"));

    // The day ends: the program closed through its menu, started again
    // and the project opened from the project manager.
    const int opened = jobOpenings();
    {
        const ::scenario::Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressBottom(menu, 1, 2); // Exit
        // The question is a small box over the map, Yes taking the keys.
        ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 2; })) << desktop.describe().toStdString();
        shot(QStringLiteral("exit"));
        desktop.key(QStringLiteral("Return")); // Yes
        ASSERT_EQ(program->waitForEnd(), 0);
    }
    ASSERT_TRUE(program->start());
    {
        SCREEN(projects, QStringLiteral("Project Manager"));
        shot(QStringLiteral("project-manager"));
        desktop.click(projects, 200, 87); // Day1
        pressBottom(projects, 3, 4);      // Open
        // An opening starts a new job record in the raw file.
        ASSERT_TRUE(waitUntil([&] { return jobOpenings() == opened + 1; })) << jobOpenings();
        // The instrument is offered again; the day's work is done.
        SCREEN(offer, QStringLiteral("Connect"));
        shot(QStringLiteral("connect-offer"));
        pressBottom(offer, 0, 1); // Continue
        SCREEN(reopened, kMainWindow);
        shot(QStringLiteral("reopened"));
    }

    // The points as GDAL reads them, against the true world to 1 mm.
    const QList<Record> records = ogrRecords(job(QStringLiteral(".dbf")));
    ASSERT_EQ(records.size(), 7);
    QMap<QString, Record> byId;
    for (const Record& r : records)
        byId.insert(r.value(QStringLiteral("PNTID")), r);
    for (const Shot& s : kShots) {
        SCOPED_TRACE(s.id);
        ASSERT_TRUE(byId.contains(QString::fromLatin1(s.id)));
        const Record& r = byId[QString::fromLatin1(s.id)];
        EXPECT_NEAR(r.value(QStringLiteral("NORTH")).toDouble(), s.truth.north, 0.001);
        EXPECT_NEAR(r.value(QStringLiteral("EAST")).toDouble(), s.truth.east, 0.001);
        EXPECT_NEAR(r.value(QStringLiteral("ELEV")).toDouble(), s.truth.elev, 0.001);
        EXPECT_EQ(r.value(QStringLiteral("CODE")), QString::fromLatin1(s.code));
    }

    // The raw file: the set-up, then the backsight, then one observation per
    // stored point, in the order measured.
    QFile raw(job(QStringLiteral(".raw")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    QStringList records2;
    for (const QString& line : QString::fromUtf8(raw.readAll()).split(u'\n'))
        if (line.startsWith(QLatin1String("LS,")) || line.startsWith(QLatin1String("OC,"))
            || line.startsWith(QLatin1String("BK,")) || line.startsWith(QLatin1String("SS,")))
            records2.append(line.trimmed());
    ASSERT_EQ(records2.size(), 3 + 5) << records2.join(u'\n').toStdString();
    EXPECT_TRUE(records2[0].startsWith(QStringLiteral("LS,HI%1").arg(kInstrumentHeight, 0, 'f', 3)))
        << records2[0].toStdString();
    EXPECT_TRUE(records2[1].startsWith(QLatin1String("OC,OPSTN,"))) << records2[1].toStdString();
    EXPECT_TRUE(records2[2].startsWith(QLatin1String("BK,OPSTN,BPBS,"))) << records2[2].toStdString();
    for (int i = 0; i < 5; ++i) {
        const Shot& s = kShots[i];
        const QString& line = records2[3 + i];
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(QStringLiteral("SS,OPSTN,FP%1,").arg(QLatin1String(s.id))));
        // The slope distance recorded is the one the instrument measured.
        const QRegularExpressionMatch sd = QRegularExpression(QStringLiteral(",SD([0-9.]+)")).match(line);
        ASSERT_TRUE(sd.hasMatch());
        const double de = s.truth.east - kStation.east, dn = s.truth.north - kStation.north;
        const double dz = s.truth.elev - (kStation.elev + kInstrumentHeight);
        EXPECT_NEAR(sd.captured(1).toDouble(), std::sqrt(de * de + dn * dn + dz * dz), 0.0001);
        EXPECT_TRUE(line.endsWith(QStringLiteral("--%1").arg(QLatin1String(s.code))));
    }
}

} // namespace
