// A surveyor's day with a robotic total station: a new project through the
// wizard, the control points keyed in, the instrument chosen and connected,
// a set-up on a known point with a backsight, five points measured and
// stored with their codes, one of them staked out and the staked point
// stored, the points exported as ASCII, the project closed and opened
// again. What the program leaves behind is read with tools we did not write
// (GDAL's ogrinfo, python's csv module) and compared with the simulator's
// true world. Its variant loses the instrument's link halfway through the
// stakeout and reconnects as the surveyor would; another stores points on a
// small disk of its own until the disk is full (as root only).

#include "scenarios/RobotScenario.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QRegularExpression>

#include <cmath>

using namespace scenario;

namespace {

struct Shot
{
    const char* id;
    const char* code;
    TruePoint truth;
};

const TruePoint kStation{1000.000, 2000.000, 100.000};
const TruePoint kBacksight{1000.000, 2100.000, 100.800};
constexpr double kInstrumentHeight = 1.550;

const Shot kControl[] = {
    {"STN", "CTRL", kStation},
    {"BS", "CTRL", kBacksight},
};

const Shot kShots[] = {
    {"P1", "TREE", {1030.125, 2040.250, 101.234}},
    {"P2", "EP", {975.500, 2055.750, 99.512}},
    {"P3", "EP", {1012.345, 1960.111, 100.777}},
    {"P4", "MH", {1080.000, 2010.010, 102.002}},
    {"P5", "FH", {940.404, 1990.909, 98.765}},
};

// The point staked out, where the rodman stands first (0.4 m north and
// 0.3 m west of it: outside the tolerance), and the staked point as the
// store screen names it: the next point ID and the last code used.
const Shot& kStakeTarget = kShots[2];
const TruePoint kFirstStand{kStakeTarget.truth.east - 0.3, kStakeTarget.truth.north + 0.4, kStakeTarget.truth.elev};
const Shot kStaked{"P6", "FH", kStakeTarget.truth};

// A point on the wall 8.5 m east of the station, and the room the laser dot
// lands in: floor and ceiling level, the wall running north-south.
const Shot kWallPoint{"WP1", "WALL", {1008.500, 2001.000, 101.200}};
const LaserWorld kLaserRoom{kStation.elev, 0.0, 0.0, true, kStation.elev + 3.0, true, 1008.5, 2000.0, 0.0};

// The instrument bar, the right-hand column of the main window (base pixels
// wide, on the whole height), and its Connect, from the bottom, when no
// instrument is connected.
constexpr int kInstrumentBarWidth = 64;
constexpr int kConnectFromBottom = 20;
// The instrument's wake-up request, the first of a connection, and the
// program's message when the instrument does not answer it.
constexpr int kWakeUp = 111;
const QString kConnectProblem = QStringLiteral("Connection Error");

class TotalStationDay : public RobotScenario
{
protected:
    TotalStationDay() : RobotScenario(kStation, kInstrumentHeight) {}

    QRect instrumentBar() const { return QRect(640 - sx(kInstrumentBarWidth), 0, sx(kInstrumentBarWidth), 480); }

    void SetUp() override
    {
        RobotScenario::SetUp();
        for (const Shot& s : kControl)
            robot.AddPoint(QString::fromLatin1(s.id), s.truth);
        for (const Shot& s : kShots)
            robot.AddPoint(QString::fromLatin1(s.id), s.truth);
        robot.AddPoint(QStringLiteral("first stand"), kFirstStand);
    }

    QString job(const QString& ext) const
    {
        return program->projectsFolder() + QStringLiteral("/Day1/Day1") + ext;
    }
    // Lines of the raw file whose record code is one of codes.
    QStringList rawLines(const QStringList& codes) const { return rawLinesOf(job(QStringLiteral(".raw")), codes); }
    int rawRecords(const QString& code) const { return int(rawLines({code}).size()); }
    int jobOpenings() const { return rawRecords(QStringLiteral("JB")); }
    int storedPoints() const { return int(ogrRecords(job(QStringLiteral(".dbf"))).size()); }

    // The store screen's ID, code and coordinates typed in.
    void fillStoreScreen(const ::scenario::Window& store, const Shot& s)
    {
        ScenarioTest::fillStoreScreen(store, QString::fromLatin1(s.id), QString::fromLatin1(s.code), s.truth.north,
                                      s.truth.east, s.truth.elev);
    }

    // A point keyed into the coordinate database's store screen.
    void keyIn(const ::scenario::Window& db, const Shot& s)
    {
        keyInPoint(db, QString::fromLatin1(s.id), QString::fromLatin1(s.code), s.truth.north, s.truth.east,
                   s.truth.elev);
    }

    // First start: the language, then a new project in metres.
    void startWithNewProject()
    {
        ASSERT_TRUE(program->start());
        // A name too long for any folder is refused before the wizard goes on.
        ASSERT_TRUE(newProjectInMetres(QStringLiteral("Day1"), QString(300, QLatin1Char('D'))));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));
    }

    // The control points, keyed in from the office's list.
    void keyInControlPoints()
    {
        const ::scenario::Window db = pointsDatabase();
        ASSERT_TRUE(db);
        for (const Shot& s : kControl)
            ASSERT_NO_FATAL_FAILURE(keyIn(db, s));
        shot(QStringLiteral("control-points"));
        ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
        ASSERT_EQ(storedPoints(), 2);
    }

    // The set-up on STN with the backsight on BS.
    void setUpOnStation()
    {
        RobotScenario::setUpOnStation(QStringLiteral("STN"), QStringLiteral("BS"), kInstrumentHeight,
                                      job(QStringLiteral(".raw")));
    }

    // Five points, each measured and stored with its code.
    void measureFivePoints()
    {
        int stored = storedPoints();
        for (const Shot& s : kShots) {
            SCREEN(map, kMainWindow);
            robot.HoldPrismOn(QString::fromLatin1(s.id));
            const int distances = robot.DistanceCount();
            desktop.click(map, map.width - sx(kMeasureFromRight), sy(kMeasureY));
            SCREEN(store, QStringLiteral("Store Point"));
            EXPECT_GT(robot.DistanceCount(), distances);
            desktop.fill(store, 230, sy(32), QString::fromLatin1(s.id));
            desktop.fill(store, 206, sy(55), QString::fromLatin1(s.code));
            if (s.id == kShots[0].id)
                shot(QStringLiteral("measuring"));
            pressBottom(store, 0, 3); // Store (of Store, Traverse, Cancel)
            ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
            // The point is in the job's table before the rodman walks on.
            ASSERT_TRUE(waitUntil([&] { return storedPoints() == stored + 1; })) << s.id;
            ++stored;
        }
        ASSERT_EQ(storedPoints(), 7);
        shot(QStringLiteral("measured"));
    }

    // From the map to the stake bar on P3 (rows sorted by point ID: BS, P1,
    // P2, P3...).
    void openStakeout() { stakeFromTheDatabase(4); }

    // The rodman stands at the world point stand; the surveyor measures and
    // taps Store until the stake report comes (the bar takes a moment to
    // go live, and a tap before then does nothing, as a person sees).
    // With the default method the graphical stake view's delta rows lie
    // over the map: crossed off the point, all ticked on it.
    ::scenario::Window measureAndReport(const QString& stand, const QString& step = QString())
    {
        const ::scenario::Window map = screen(kMainWindow);
        if (!map)
            return map;
        if (!measureStake(map, stand))
            return {};
        const bool onPoint = stand == QLatin1String(kStakeTarget.id);
        if (!waitUntil([&] { return mapPixelsOf(onPoint ? kTick : kCross) > 300; }, 10000))
            ADD_FAILURE() << "the stake view shows no " << (onPoint ? "ticks" : "crosses") << " over the map";
        if (onPoint)
            EXPECT_TRUE(waitUntil([&] { return mapPixelsOf(kCross) == 0; }, 10000)) << "a row is still crossed";
        shot(step.isEmpty() ? QStringLiteral("stake-view-on-point") : step);
        return storeForReport(map, QStringLiteral("Point Stake Report"));
    }

    // Pixels of exactly one colour on the map's part of the screen, where
    // the graphical stake view lies over the map.
    int mapPixelsOf(QRgb colour) const
    {
        const QImage image = desktop.grab(QRect(0, 0, instrumentBar().left(), instrumentBar().height()));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }
    static constexpr QRgb kTick = 0x008000, kCross = 0xCA0000;

    // The first stand is outside the tolerance: the report says so and the
    // surveyor goes on staking.
    void stakeFirstStand()
    {
        const ::scenario::Window report = measureAndReport(QStringLiteral("first stand"), QStringLiteral("stakeout"));
        ASSERT_TRUE(report);
        shot(QStringLiteral("stake-out-of-tolerance"));
        pressBottom(report, 1, 2); // Cancel
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Point Stake Report")));
    }

    // On the point: the staked point is stored under the name and code the
    // store screen suggests, and the surveyor leaves the stakeout.
    void stakeOnPointAndStore()
    {
        const ::scenario::Window report = measureAndReport(QString::fromLatin1(kStakeTarget.id));
        ASSERT_TRUE(report);
        shot(QStringLiteral("stake-within-tolerance"));
        ASSERT_NO_FATAL_FAILURE(storeFromTheReport(report, job(QStringLiteral(".dbf"))));
        ASSERT_TRUE(waitUntil([&] { return rawRecords(QStringLiteral("SK")) == 1; }));
        ASSERT_NO_FATAL_FAILURE(backToMapFromStakeMenu());
        shot(QStringLiteral("staked"));
    }

    // A note for the office, written from the measurement page, then read
    // back in the raw-file editor.
    void noteInTheRawFile()
    {
        const ::scenario::Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 2, 10); // Measure Modes
        SCREEN(modes, QStringLiteral("Measurement Modes"));
        shot(QStringLiteral("measurement-modes"));
        pressMenuRow(modes, 10, 11); // Add Comment
        SCREEN(prompt, QStringLiteral("Raw File Comment"));
        desktop.type(QStringLiteral("Fence corner"));
        desktop.key(QStringLiteral("Return"));
        ASSERT_TRUE(waitUntil([&] { return rawRecords(QStringLiteral("--Fence corner")) == 1; }));
        SCREEN(again, QStringLiteral("Measurement Modes"));
        pressMenuRow(again, 9, 11); // Raw File View
        SCREEN(editor, QStringLiteral("Raw File Editor"));
        shot(QStringLiteral("raw-file-editor"));
        desktop.key(QStringLiteral("Escape"));
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Raw File Editor")));
        // Closing the editor comes back to the page it was opened from.
        SCREEN(modesAgain, QStringLiteral("Measurement Modes"));
        ASSERT_NO_FATAL_FAILURE(pageToMap());
    }

    // Halfway through the stakeout the rodman walks out of the instrument's
    // radio range: the program shows the instrument bar without an
    // instrument (Instrument and Connect instead of the stake bar's
    // buttons), and every point stored so far stays in the job. The
    // surveyor taps Connect at once: the instrument does not wake, and the
    // program says so. The rodman walks back meanwhile; the second Connect
    // wakes the instrument and the stake bar's buttons come back.
    void loseAndRegainTheLink()
    {
        SCREEN(map, kMainWindow);
        const QImage linkedBar = settled(instrumentBar());
        ASSERT_FALSE(linkedBar.isNull());
        const int stored = storedPoints();
        robot.LoseLink();
        QImage lostBar;
        ASSERT_TRUE(waitUntil([&] {
            lostBar = settled(instrumentBar());
            return !lostBar.isNull() && lostBar != linkedBar;
        })) << "the program did not show the lost link; requests unanswered: " << robot.UnheardRequests();
        EXPECT_GT(robot.UnheardRequests(), 0);
        shot(QStringLiteral("link-lost"));
        EXPECT_EQ(storedPoints(), stored);

        desktop.click(map, map.width - sx(kMeasureFromRight), map.height - sy(kConnectFromBottom)); // Connect
        ASSERT_TRUE(waitUntil([&] { return robot.UnheardRequests(kWakeUp) > 0; }, 45000))
            << "no wake-up was sent; shown: " << desktop.describe().toStdString();
        robot.RestoreLink();
        SCREEN(told, kConnectProblem);
        shot(QStringLiteral("no-instrument"));
        EXPECT_EQ(storedPoints(), stored);
        pressBottom(told, 0, 1); // OK
        ASSERT_TRUE(desktop.waitGone(kConnectProblem));
        SCREEN(mapAgain, kMainWindow);
        EXPECT_TRUE(waitUntil([&] { return desktop.grab(instrumentBar()) == lostBar; }, 5000))
            << "the bar no longer shows the lost link once the message is gone";

        const int wakeUps = robot.Requests(kWakeUp);
        desktop.click(mapAgain, mapAgain.width - sx(kMeasureFromRight), mapAgain.height - sy(kConnectFromBottom)); // Connect
        // The connection's level screen and set-up offer, as in the morning.
        SCREEN(level, QStringLiteral("Electronic Level"));
        pressBottom(level, 0, 1); // Next
        SCREEN(offer, QStringLiteral("Tarvolin Setup"));
        pressBottom(offer, 1, 2); // No
        ASSERT_TRUE(waitUntil([&] { return desktop.grab(instrumentBar()) == linkedBar; }))
            << "the stake bar's instrument buttons did not come back; shown: " << desktop.describe().toStdString();
        EXPECT_GT(robot.Requests(kWakeUp), wakeUps);
        shot(QStringLiteral("link-regained"));
    }

    // The day ends: the program closed through its menu, started again
    // and the project opened from the project manager.
    void closeAndReopen()
    {
        const int opened = jobOpenings();
        ASSERT_EQ(exitThroughMenu(), 0);
        // The set-up of the day comes back from the raw file.
        ASSERT_TRUE(reopenFirstProject(true));
        // An opening starts a new job record in the raw file.
        EXPECT_EQ(jobOpenings(), opened + 1);
    }

    // The stake orders of the job's points as the table holds them, by ID;
    // points without one are left out.
    QMap<QString, int> stakeOrders() const
    {
        QMap<QString, int> out;
        for (const Record& r : ogrRecords(job(QStringLiteral(".dbf"))))
            if (const int order = r.value(QStringLiteral("STAKEORD")).toInt(); order > 0)
                out.insert(r.value(QStringLiteral("PNTID")), order);
        return out;
    }

    // The surveyor lists three of the day's points for staking: the stake
    // list from the staking menu, P2 to P4 found by their IDs, the list
    // sorted by path from the last one found, and the first point of the
    // path staked.
    void stakeListOfTheDay()
    {
        const ::scenario::Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 6, 10); // Stakeout
        SCREEN(page, QStringLiteral("Stakeout"));
        shot(QStringLiteral("staking-menu"));
        pressMenuRow(page, 7, 10); // Stake List, after the four layout modes
        SCREEN(list, QStringLiteral("Stake List"));
        shot(QStringLiteral("stake-list-empty"));
        // The buttons' rows: Find over Pick, Stake over the right button,
        // the sort buttons above them.
        const int findRow = list.height - sy(48), sortRow = list.height - sy(72);
        desktop.click(list, list.width / 8, findRow); // Find
        SCREEN(find, QStringLiteral("Find Points"));
        desktop.click(find, 60, sy(81)); // By IDs
        desktop.fill(find, 450, sy(81), QStringLiteral("P2-P4"));
        shot(QStringLiteral("stake-list-find"));
        pressBottom(find, 0, 2); // OK
        // The dialog tells how many it found.
        ::scenario::Window found;
        ASSERT_TRUE(waitUntil([&] {
            found = desktop.waitOnTop(QStringLiteral("Find Points"), 1000);
            return found && found.id != find.id;
        })) << desktop.describe().toStdString();
        desktop.key(QStringLiteral("Return"));
        SCREEN(listed, QStringLiteral("Stake List"));
        ASSERT_TRUE(waitUntil([&] { return stakeOrders().size() == 3; })) << stakeOrders().size();
        shot(QStringLiteral("stake-list-found"));
        desktop.click(listed, listed.width * 3 / 4, sortRow); // Sort by Path
        // From P4 the nearest is P3, then P2.
        const QMap<QString, int> path{{"P4", 1}, {"P3", 2}, {"P2", 3}};
        ASSERT_TRUE(waitUntil([&] { return stakeOrders() == path; }))
            << QStringList(stakeOrders().keys()).join(',').toStdString();
        shot(QStringLiteral("stake-list-by-path"));
        desktop.click(listed, listed.width * 7 / 8, findRow); // Stake
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake List"))) << desktop.describe().toStdString();
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("stake-list-staking"));
    }

    // A point on the wall east of the station, laid out with the laser: the
    // wall layout from the staking menu, the point typed on the wall
    // dialog, the wall measured by the run itself, and the located dot
    // stored from the results dialog.
    void layOutTheWallPoint()
    {
        {
            const ::scenario::Window db = pointsDatabase();
            ASSERT_TRUE(db);
            ASSERT_NO_FATAL_FAILURE(keyIn(db, kWallPoint));
            ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
        }
        // The laser dot from now on, on the wall where the instrument points.
        robot.SetLaserWorld(kLaserRoom, Aim{90.0, 88.0});
        const int stored = storedPoints();
        // The stake list is empty: the surveyor turns its use off.
        ASSERT_NO_FATAL_FAILURE(layoutEntryWithoutAList(1, true)); // Wall Layout
        // The wall dialog offers the nearest point; the surveyor types the
        // wall point and lets the run measure the wall.
        SCREEN(wall, QStringLiteral("Point on Wall"));
        desktop.fill(wall, 300, sy(35), QString::fromLatin1(kWallPoint.id));
        desktop.key(QStringLiteral("Tab"));
        shot(QStringLiteral("laser-wall-dialog"));
        const int distances = robot.DistanceCount();
        pressBottom(wall, 0, 2); // Start
        SCREEN(results, QStringLiteral("Store Wall Point"));
        // Two spots for the wall, then the dot walked onto the point.
        EXPECT_GE(robot.DistanceCount(), distances + 3);
        shot(QStringLiteral("laser-wall-results"));
        pressBottom(results, 0, 2); // Store
        ASSERT_TRUE(waitUntil([&] { return storedPoints() == stored + 1; })) << desktop.describe().toStdString();
        shot(QStringLiteral("laser-wall-stored"));
        // The stored dot lies on the wall, on the point within the tolerance.
        bool found = false;
        for (const Record& r : ogrRecords(job(QStringLiteral(".dbf")))) {
            const QString id = r.value(QStringLiteral("PNTID"));
            if (id == QLatin1String(kWallPoint.id) || id == QLatin1String("STN") || id == QLatin1String("BS"))
                continue;
            found = true;
            EXPECT_NEAR(r.value(QStringLiteral("EAST")).toDouble(), kWallPoint.truth.east, 0.003) << id.toStdString();
            EXPECT_NEAR(r.value(QStringLiteral("NORTH")).toDouble(), kWallPoint.truth.north, 0.03);
            EXPECT_NEAR(r.value(QStringLiteral("ELEV")).toDouble(), kWallPoint.truth.elev, 0.03);
        }
        EXPECT_TRUE(found);
    }

    // The day as far as the first stand of the stakeout.
    void upToTheFirstStakeStand()
    {
        ASSERT_NO_FATAL_FAILURE(startWithNewProject());
        ASSERT_NO_FATAL_FAILURE(keyInControlPoints());
        ASSERT_NO_FATAL_FAILURE(connectInstrument());
        ASSERT_NO_FATAL_FAILURE(setUpOnStation());
        ASSERT_NO_FATAL_FAILURE(measureFivePoints());
        ASSERT_NO_FATAL_FAILURE(openStakeout());
        ASSERT_NO_FATAL_FAILURE(stakeFirstStand());
    }

    // The points the instrument measured: five, then the staked one.
    static QList<Shot> measuredPoints()
    {
        QList<Shot> out(std::begin(kShots), std::end(kShots));
        out.append(kStaked);
        return out;
    }

    // The points as GDAL reads them, against the true world to 1 mm.
    void checkTable(const QList<Shot>& measured)
    {
        const QList<Record> records = ogrRecords(job(QStringLiteral(".dbf")));
        ASSERT_EQ(records.size(), 2 + measured.size());
        QMap<QString, Record> byId;
        for (const Record& r : records)
            byId.insert(r.value(QStringLiteral("PNTID")), r);
        for (const Shot& s : measured) {
            SCOPED_TRACE(s.id);
            ASSERT_TRUE(byId.contains(QString::fromLatin1(s.id)));
            const Record& r = byId[QString::fromLatin1(s.id)];
            EXPECT_NEAR(r.value(QStringLiteral("NORTH")).toDouble(), s.truth.north, 0.001);
            EXPECT_NEAR(r.value(QStringLiteral("EAST")).toDouble(), s.truth.east, 0.001);
            EXPECT_NEAR(r.value(QStringLiteral("ELEV")).toDouble(), s.truth.elev, 0.001);
            EXPECT_EQ(r.value(QStringLiteral("CODE")), QString::fromLatin1(s.code));
        }
    }

    // The ASCII export, read with python's csv module, against the CSV the
    // true world gives (the standard format: name, north, east, elevation,
    // code, three decimals, in the order the points came into the job),
    // read the same way.
    void checkExport(const QString& file, const QList<Shot>& points)
    {
        const QString expectedPath = program->root() + QStringLiteral("/expected.csv");
        {
            QFile expected(expectedPath);
            ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
            for (const Shot& s : points)
                expected.write(QStringLiteral("%1,%2,%3,%4,%5\r\n")
                                   .arg(QLatin1String(s.id))
                                   .arg(s.truth.north, 0, 'f', 3)
                                   .arg(s.truth.east, 0, 'f', 3)
                                   .arg(s.truth.elev, 0, 'f', 3)
                                   .arg(QLatin1String(s.code))
                                   .toUtf8());
        }
        const QList<QStringList> expected = csvRows(expectedPath);
        ASSERT_EQ(expected.size(), points.size());
        const QList<QStringList> exported = csvRows(program->projectsFolder() + QStringLiteral("/Day1/") + file);
        ASSERT_EQ(exported.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(exported[i], expected[i]) << "row " << i;
    }

    // The slope distance from the instrument to the prism on truth.
    static double slopeDistance(const TruePoint& truth)
    {
        const double de = truth.east - kStation.east, dn = truth.north - kStation.north;
        const double dz = truth.elev - (kStation.elev + kInstrumentHeight);
        return std::sqrt(de * de + dn * dn + dz * dz);
    }
    static void expectDistance(const QString& line, const TruePoint& truth)
    {
        const QRegularExpressionMatch sd = QRegularExpression(QStringLiteral(",SD([0-9.]+)")).match(line);
        ASSERT_TRUE(sd.hasMatch()) << line.toStdString();
        EXPECT_NEAR(sd.captured(1).toDouble(), slopeDistance(truth), 0.0001) << line.toStdString();
    }

    // A number field of a raw record (its two-letter tag, then the value).
    static double rawField(const QString& line, const QString& tag)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(",%1 ?(-?[0-9.]+)").arg(QRegularExpression::escape(tag))).match(line);
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    }

    // The raw file: the set-up, then the backsight, then one observation per
    // stored point in the order measured, then the stake of the target: its
    // results (cut or fill, the design point, the differences) and the
    // stake shot with the stored point. The stand outside the tolerance,
    // cancelled, left nothing.
    void checkRaw()
    {
        const QStringList lines = rawLines({QStringLiteral("LS"), QStringLiteral("OC"), QStringLiteral("BK"),
                                            QStringLiteral("SS"), QStringLiteral("CF"), QStringLiteral("DE"),
                                            QStringLiteral("SD"), QStringLiteral("SK")});
        const QString all = lines.join(u'\n');
        ASSERT_EQ(lines.size(), 3 + 5 + 4) << all.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("LS,HI%1").arg(kInstrumentHeight, 0, 'f', 3))) << all.toStdString();
        EXPECT_TRUE(lines[1].startsWith(QLatin1String("OC,OPSTN,"))) << all.toStdString();
        EXPECT_TRUE(lines[2].startsWith(QLatin1String("BK,OPSTN,BPBS,"))) << all.toStdString();
        for (int i = 0; i < 5; ++i) {
            const Shot& s = kShots[i];
            const QString& line = lines[3 + i];
            SCOPED_TRACE(line.toStdString());
            EXPECT_TRUE(line.startsWith(QStringLiteral("SS,OPSTN,FP%1,").arg(QLatin1String(s.id))));
            // The slope distance recorded is the one the instrument measured.
            expectDistance(line, s.truth);
            EXPECT_TRUE(line.endsWith(QStringLiteral("--%1").arg(QLatin1String(s.code))));
        }
        const TruePoint& design = kStakeTarget.truth;
        const QString& cutFill = lines[8];
        EXPECT_TRUE(cutFill.startsWith(QLatin1String("CF,"))) << all.toStdString();
        EXPECT_NEAR(rawField(cutFill, QStringLiteral("EL")), kStaked.truth.elev, 0.001) << cutFill.toStdString();
        EXPECT_NEAR(rawField(cutFill, QStringLiteral("GD")), design.elev, 0.001) << cutFill.toStdString();
        const QString& designed = lines[9];
        EXPECT_TRUE(designed.startsWith(QStringLiteral("DE,PN%1,").arg(QLatin1String(kStakeTarget.id))))
            << all.toStdString();
        EXPECT_NEAR(rawField(designed, QStringLiteral("N")), design.north, 0.001) << designed.toStdString();
        EXPECT_NEAR(rawField(designed, QStringLiteral("E")), design.east, 0.001) << designed.toStdString();
        EXPECT_TRUE(designed.endsWith(QStringLiteral("--%1").arg(QLatin1String(kStakeTarget.code))))
            << designed.toStdString();
        const QString& missed = lines[10];
        EXPECT_TRUE(missed.startsWith(QLatin1String("SD,"))) << all.toStdString();
        for (const char* tag : {"ND", "ED", "LD"})
            EXPECT_NEAR(rawField(missed, QLatin1String(tag)), 0.0, 0.001) << missed.toStdString();
        const QString& stake = lines[11];
        EXPECT_TRUE(stake.startsWith(QStringLiteral("SK,OPSTN,FP%1,").arg(QLatin1String(kStaked.id))))
            << all.toStdString();
        expectDistance(stake, kStaked.truth);
        EXPECT_TRUE(stake.endsWith(QStringLiteral("--%1").arg(QLatin1String(kStaked.code)))) << stake.toStdString();
    }
};

// The rodman's stands once the disk has filled: as many as it takes for the
// disk to refuse a write (a file grows into its last block first), then one
// for when space has come back.
TruePoint lateStand(int i)
{
    return {1010.0 + 3.0 * i, 2020.0 + 2.0 * i, 100.0 + 0.1 * i};
}
constexpr int kLateStands = 16;

class FullDiskDay : public TotalStationDay
{
protected:
    void SetUp() override
    {
        TotalStationDay::SetUp();
        if (HasFatalFailure())
            return;
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        // The controller's projects live on the small disk.
        ASSERT_TRUE(QDir(program->projectsFolder()).removeRecursively());
        ASSERT_TRUE(QFile::link(disk.path(), program->projectsFolder()));
        for (int i = 0; i < kLateStands; ++i)
            robot.AddPoint(QStringLiteral("late %1").arg(i), lateStand(i));
    }

    // The rodman on stand, measured and stored under the name and code the
    // store screen offers. False when the program told of a problem instead
    // (a message over the store screen): its title goes to told, it is
    // answered (Return) and the store screen is left open for another try.
    bool storeOffered(const QString& stand, QString* told)
    {
        const ::scenario::Window map = screen(kMainWindow);
        if (!map)
            return false;
        robot.HoldPrismOn(stand);
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kMeasureY));
        const ::scenario::Window store = screen(QStringLiteral("Store Point"));
        if (!store)
            return false;
        return pressStore(store, told);
    }
    // Store on the store screen: true once the point is in the table and the
    // map is back, false when a message came instead (as above).
    bool pressStore(const ::scenario::Window& store, QString* told)
    {
        const qsizetype withStore = desktop.windows().size();
        const int before = storedPoints();
        pressBottom(store, 0, 3); // Store (of Store, Traverse, Cancel)
        bool stored = false, message = false;
        waitUntil([&] {
            message = desktop.windows().size() > withStore;
            stored = !message && !desktop.find(QStringLiteral("Store Point")) && storedPoints() == before + 1;
            return message || stored;
        });
        if (!message) {
            if (!stored)
                ADD_FAILURE() << "neither stored nor told; shown: " << desktop.describe().toStdString();
            return stored;
        }
        const ::scenario::Window box = desktop.measured(desktop.windows().last());
        shot(QStringLiteral("disk-full-told"));
        if (told)
            *told = box.title;
        desktop.key(QStringLiteral("Return")); // OK
        if (!waitUntil([&] { return desktop.windows().size() == withStore; }, 10000))
            ADD_FAILURE() << "the message did not close; shown: " << desktop.describe().toStdString();
        return false;
    }

    qvtest::SmallDisk disk{4 * 1024 * 1024};
};

TEST_F(TotalStationDay, NewProjectSetUpFivePointsStakeExportAndReopen)
{
    ASSERT_NO_FATAL_FAILURE(upToTheFirstStakeStand());
    ASSERT_NO_FATAL_FAILURE(stakeOnPointAndStore());
    ASSERT_NO_FATAL_FAILURE(noteInTheRawFile());
    ASSERT_NO_FATAL_FAILURE(exportAscii(QStringLiteral("Day1"), QStringLiteral("Day1.csv")));
    ASSERT_NO_FATAL_FAILURE(closeAndReopen());

    ASSERT_NO_FATAL_FAILURE(checkTable(measuredPoints()));
    ASSERT_NO_FATAL_FAILURE(checkRaw());
    QList<Shot> all(std::begin(kControl), std::end(kControl));
    all.append(measuredPoints());
    ASSERT_NO_FATAL_FAILURE(checkExport(QStringLiteral("Day1.csv"), all));
}

// A fresh job without a single point: the station is set up on a new point
// from the instrument bar. The bar's set-up stores the station first, with
// the coordinates the surveyor keys in, then opens the set-up on it.
TEST_F(TotalStationDay, AFreshJobIsSetUpOnANewPointFromTheInstrumentBar)
{
    ASSERT_NO_FATAL_FAILURE(startWithNewProject());
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    ASSERT_EQ(storedPoints(), 0);
    // Each screen the connection and the set-up open, and the map they
    // leave, is on top with the keys.
    SCREEN_WITH_KEYS(map, kMainWindow);
    desktop.click(map, map.width - sx(kMeasureFromRight), sy(kModeY)); // the measurement mode
    SCREEN_WITH_KEYS(modes, QStringLiteral("Station Set-up"));
    pressMenuRow(modes, 0, 4); // Station Set-up
    SCREEN_WITH_KEYS(store, QStringLiteral("Store Point"));
    shot(QStringLiteral("new-station-point"));
    const Shot& station = kControl[0];
    fillStoreScreen(store, station);
    pressBottom(store, 0, 2); // Store
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
    // The set-up opens on the point just stored.
    SCREEN_WITH_KEYS(setup, QStringLiteral("Station Setup"));
    shot(QStringLiteral("setup-on-new-point"));
    ASSERT_TRUE(waitUntil([&] { return storedPoints() == 1; }));
    const QList<Record> table = ogrRecords(job(QStringLiteral(".dbf")));
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].value(QStringLiteral("PNTID")), QString::fromLatin1(station.id));
    EXPECT_NEAR(table[0].value(QStringLiteral("NORTH")).toDouble(), station.truth.north, 0.001);
    EXPECT_NEAR(table[0].value(QStringLiteral("EAST")).toDouble(), station.truth.east, 0.001);
    EXPECT_NEAR(table[0].value(QStringLiteral("ELEV")).toDouble(), station.truth.elev, 0.001);
    const QStringList sp = rawLines({QStringLiteral("SP")});
    ASSERT_EQ(sp.size(), 1) << sp.join(u'\n').toStdString();
    EXPECT_TRUE(sp[0].contains(QStringLiteral("PN") + QString::fromLatin1(station.id) + u',')) << sp[0].toStdString();
    pressBottom(setup, 1, 2); // Cancel
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Station Setup")));
}

// The search row at the top of the instrument bar while the robot is locked
// on the prism: the first tap switches the lock off, the next one searches
// with the lock request, and the robot locks on again.
TEST_F(TotalStationDay, TheSearchButtonUnlocksAndTheNextTapLocksOnAgain)
{
    ASSERT_NO_FATAL_FAILURE(startWithNewProject());
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    SCREEN(map, kMainWindow);
    // The search row's left button: the bar's top row, its left half.
    const int x = map.width - sx(kInstrumentBarWidth) + sx(16), y = sy(17);
    const int offs = robot.Requests(18007), lockIns = robot.Requests(9013);
    desktop.click(map, x, y);
    ASSERT_TRUE(waitUntil([&] { return robot.Requests(18007) > offs; })) << "the tap did not unlock";
    EXPECT_EQ(robot.Requests(9013), lockIns) << "the first tap only unlocks";
    // The status poll hears that the lock is off.
    const int polls = robot.Requests(6021);
    ASSERT_TRUE(waitUntil([&] { return robot.Requests(6021) > polls + 1; }));
    desktop.click(map, x, y);
    ASSERT_TRUE(waitUntil([&] { return robot.Requests(9013) > lockIns; })) << "the next tap did not search";
    shot(QStringLiteral("search-locked-again"));
}

TEST_F(TotalStationDay, TheDaysPointsListedForStakingAndStakedByPath)
{
    ASSERT_NO_FATAL_FAILURE(startWithNewProject());
    ASSERT_NO_FATAL_FAILURE(keyInControlPoints());
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    ASSERT_NO_FATAL_FAILURE(setUpOnStation());
    ASSERT_NO_FATAL_FAILURE(measureFivePoints());
    ASSERT_NO_FATAL_FAILURE(stakeListOfTheDay());
}

// The instrument's replies come at once, so its model's 7 s reply wait only
// lengthens the day: every wait of the loss (the silence that tells it, the
// unanswered request and wake-up) is one such wait. 3 s tells them apart and
// still leaves a busy machine time to answer (2 s was missed at twice the
// cores' load, and the program rightly took the link for lost).
TEST_F(TotalStationDay, LinkLostHalfwayThroughTheStakeoutIsRegained)
{
    program->setEnvironment(QStringLiteral("QV_INSTRUMENT_REPLY_SECONDS"), QStringLiteral("3"));
    ASSERT_NO_FATAL_FAILURE(upToTheFirstStakeStand());
    ASSERT_NO_FATAL_FAILURE(loseAndRegainTheLink());
    ASSERT_NO_FATAL_FAILURE(stakeOnPointAndStore());

    ASSERT_NO_FATAL_FAILURE(checkTable(measuredPoints()));
    ASSERT_NO_FATAL_FAILURE(checkRaw());
}

TEST_F(TotalStationDay, AWallPointLaidOutWithTheLaser)
{
    robot.OfferLaserPointer(true);
    ASSERT_NO_FATAL_FAILURE(startWithNewProject());
    ASSERT_NO_FATAL_FAILURE(keyInControlPoints());
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    ASSERT_NO_FATAL_FAILURE(setUpOnStation());
    ASSERT_NO_FATAL_FAILURE(layOutTheWallPoint());
}

// The instrument's basic measurement from its menu, looked at on the
// controller's screen: its plate angle caption and its buttons.
TEST_F(TotalStationDay, TheBasicMeasurementFromTheInstrumentMenu)
{
    ASSERT_NO_FATAL_FAILURE(startWithNewProject());
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    SCREEN(map, kMainWindow);
    desktop.click(map, map.width - sx(31), sy(50)); // the instrument's menu
    SCREEN(menu, QStringLiteral("Instrument Functions"));
    shot(QStringLiteral("instrument-menu"));
    pressMenuRow(menu, 6, 10); // Basic Measure
    SCREEN(basic, QStringLiteral("Basic Measure"));
    shot(QStringLiteral("basic-measure"));
    pressBottom(basic, 0, 3); // OK
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Basic Measure"))) << desktop.describe().toStdString();
    SCREEN(back, kMainWindow);
}

// The disk fills during the day: the surveyor is told when a store is
// refused, every point stored before stays in the table and the raw file as
// it was measured, and once space is freed the next point is stored.
TEST_F(FullDiskDay, TheDiskFillsTheSurveyorIsToldAndStoringResumes)
{
    ASSERT_NO_FATAL_FAILURE(startWithNewProject());
    ASSERT_NO_FATAL_FAILURE(keyInControlPoints());
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    ASSERT_NO_FATAL_FAILURE(setUpOnStation());
    const QList<Record> tableBefore = ogrRecords(job(QStringLiteral(".dbf")));
    ASSERT_EQ(tableBefore.size(), 2);

    // Points stored while the table still grows into its last block, up
    // to the one the disk refuses.
    ASSERT_TRUE(disk.fill()) << "the small disk did not fill";
    QString told;
    int stand = 0;
    while (stand < kLateStands - 1 && storeOffered(QStringLiteral("late %1").arg(stand), &told))
        ++stand;
    ASSERT_FALSE(told.isEmpty()) << "no store was refused on the full disk";
    EXPECT_EQ(told, QStringLiteral("Point Not Saved"));
    const QList<Record> tableFull = ogrRecords(job(QStringLiteral(".dbf")));
    const QStringList shotsFull = rawLines({QStringLiteral("SS")});
    EXPECT_EQ(tableFull.size(), 2 + stand);
    EXPECT_EQ(shotsFull.size(), stand) << "one observation for each point stored";

    // Space freed, the refused point is stored from the screen left open,
    // and the next one as ever.
    disk.release();
    SCREEN(again, QStringLiteral("Store Point"));
    QString toldAgain;
    ASSERT_TRUE(pressStore(again, &toldAgain)) << toldAgain.toStdString();
    ASSERT_TRUE(storeOffered(QStringLiteral("late %1").arg(kLateStands - 1), &toldAgain)) << toldAgain.toStdString();
    shot(QStringLiteral("stored-again"));

    // Nothing stored before is lost, and table and raw file stay in step.
    const QList<Record> tableAfter = ogrRecords(job(QStringLiteral(".dbf")));
    ASSERT_EQ(tableAfter.size(), tableFull.size() + 2);
    for (int i = 0; i < tableFull.size(); ++i)
        EXPECT_EQ(tableAfter[i], tableFull[i]) << "record " << i;
    for (int i = 0; i < tableBefore.size(); ++i)
        EXPECT_EQ(tableAfter[i], tableBefore[i]) << "record " << i;
    const QStringList shotsAfter = rawLines({QStringLiteral("SS")});
    EXPECT_EQ(shotsAfter.mid(0, shotsFull.size()), shotsFull);
    EXPECT_EQ(shotsAfter.size(), tableAfter.size() - 2) << shotsAfter.join(u'\n').toStdString();
    // The refused point once space came back, then the next one.
    for (const auto& [record, truth] : {std::pair{tableAfter[tableAfter.size() - 2], lateStand(stand)},
                                        std::pair{tableAfter.last(), lateStand(kLateStands - 1)}}) {
        SCOPED_TRACE(record.value(QStringLiteral("PNTID")).toStdString());
        EXPECT_NEAR(record.value(QStringLiteral("NORTH")).toDouble(), truth.north, 0.001);
        EXPECT_NEAR(record.value(QStringLiteral("EAST")).toDouble(), truth.east, 0.001);
        EXPECT_NEAR(record.value(QStringLiteral("ELEV")).toDouble(), truth.elev, 0.001);
    }
}

} // namespace
