// A day on the controller mounted on the instrument: the robotic build
// started by its launcher as the surveyor starts it, the total-station
// build on its own. The instrument behind the controller's local service
// measures a small world: the station is set up by azimuth on a new point,
// a point keyed in is staked out and the staked point stored, a point on a
// wall is laid out from the staking menu's Wall Layout with the laser, and
// on the scanning instrument a small scan is defined by aiming at three
// corners and run through the wizard to its export (the robotic one opens
// the point scanning from the same entry). What the program leaves behind
// (the job's table read by GDAL's ogrinfo, the raw file's records, the
// export read by xmllint) is compared with the world's true positions and
// the directions to them, computed here.

#include "scenarios/OnboardScenario.h"
#include "support/Xmllint.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

using namespace scenario;

namespace {

struct Build
{
    const char* program;
    const char* launcher; // empty: started on its own
    bool scans;           // it learns the scanner and runs the scan wizard
};

const Build kBuilds[] = {
    {"tessaline", "lumenquay", false},
    {"corbilane", "", true},
};

// The point to stake, keyed in from the office's list, and the one the
// staked shot is stored as: the next point ID and the code last used.
const TruePoint kStakeTarget{5012.345, 5020.111, 100.777};
const QString kStakeId = QStringLiteral("SP1");
const QString kStakeCode = QStringLiteral("PEG");
const QString kStakedId = QStringLiteral("SP2");

// The wall east of the station, running north, and the point on it laid
// out with the laser: the telescope tilted to the point's height, the
// turn sets its direction.
const TruePoint kWallPoint{5008.5, 5001.0, 101.2};
const QString kWallId = QStringLiteral("WP1");
const QString kWallCode = QStringLiteral("WALL");
const QString kLaidOutId = QStringLiteral("WP2"); // the next ID after the wall point
const LaserWorld kRoom{95.0, 0.0, 0.0, true, 104.0, true, 5008.5, 5000.0, 0.0};

// The scan area's corners: a small facade north-east of the station, its
// two upper corners and a lower one between them.
const TruePoint kCorners[] = {
    {5005.209, 5029.544, 105.0},
    {5019.284, 5022.981, 105.0},
    {5012.679, 5027.189, 98.0},
};

class OnboardDay : public OnboardScenario, public ::testing::WithParamInterface<Build>
{
protected:
    QString project() const { return QStringLiteral("Scan1"); }
    QString job(const QString& ext) const
    {
        return program->projectsFolder() + u'/' + project() + u'/' + project() + ext;
    }
    QList<Record> table() const { return ogrRecords(job(QStringLiteral(".dbf"))); }

    // The direction from the instrument's trunnion axis to a point, as a
    // circle oriented to north reads it: azimuth and zenith angle, radians.
    static void directionTo(const TruePoint& p, double* hz, double* ze)
    {
        const double de = p.east - kStation.east, dn = p.north - kStation.north;
        const double dz = p.elev - (kStation.elev + kInstrumentHeight);
        *hz = std::fmod(std::atan2(de, dn) + 2.0 * M_PI, 2.0 * M_PI);
        *ze = std::atan2(std::hypot(de, dn), dz);
    }
    static double slopeDistance(const TruePoint& p)
    {
        return std::sqrt(std::pow(p.east - kStation.east, 2) + std::pow(p.north - kStation.north, 2)
                         + std::pow(p.elev - kStation.elev - kInstrumentHeight, 2));
    }

    // A number field of a raw record (its two-letter tag, then the value).
    static double rawField(const QString& line, const QString& tag)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(",%1 ?(-?[0-9.]+)").arg(QRegularExpression::escape(tag))).match(line);
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    }

    // An instrument that does not follow the prism is turned to the target
    // first: OK on the dialog that offers it, once the map shows again.
    void turnToTheTarget(const QString& id, const QString& step)
    {
        SCREEN(turn, QStringLiteral("Stake ") + id);
        shot(step);
        const QRect strip(0, 0, turn.width, sy(20));
        const QImage offer = desktop.grab(strip);
        pressBottom(turn, 0, 3); // OK
        SCREEN(map, kMainWindow);
        EXPECT_TRUE(waitUntil([&] { return desktop.grab(strip) != offer; })) << "the turn's dialog stays on the screen";
    }

    // The point keyed in and staked from the coordinate database, the
    // rodman on it; the staked point stored as the store screen names it.
    void stakeThePoint()
    {
        robot.AddPoint(kStakeId, kStakeTarget);
        {
            const Window db = pointsDatabase();
            ASSERT_TRUE(db);
            ASSERT_NO_FATAL_FAILURE(
                keyInPoint(db, kStakeId, kStakeCode, kStakeTarget.north, kStakeTarget.east, kStakeTarget.elev));
            ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
        }
        ASSERT_NO_FATAL_FAILURE(stakeFromTheDatabase(1)); // SP1, before ST1
        ASSERT_NO_FATAL_FAILURE(turnToTheTarget(kStakeId, QStringLiteral("turn-to-target")));
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("stake-bar"));
        ASSERT_TRUE(measureStake(map, kStakeId));
        const Window report = storeForReport(map, QStringLiteral("Point Stake Report"));
        ASSERT_TRUE(report);
        shot(QStringLiteral("stake-report"));
        ASSERT_NO_FATAL_FAILURE(storeFromTheReport(report, job(QStringLiteral(".dbf"))));
        ASSERT_NO_FATAL_FAILURE(backToMapFromStakeMenu());
        shot(QStringLiteral("staked"));
    }

    // A staked point in the table where the world has it, with the code the
    // store screen gave it, and its stake shot (the stakes-th of the day) in
    // the raw file with the distance the instrument measured.
    void checkTheStakedPoint(const QString& id, const QString& code, const TruePoint& truth, int stakes)
    {
        bool found = false;
        for (const Record& r : table()) {
            if (r.value(QStringLiteral("PNTID")) != id)
                continue;
            found = true;
            EXPECT_NEAR(r.value(QStringLiteral("NORTH")).toDouble(), truth.north, 0.001);
            EXPECT_NEAR(r.value(QStringLiteral("EAST")).toDouble(), truth.east, 0.001);
            EXPECT_NEAR(r.value(QStringLiteral("ELEV")).toDouble(), truth.elev, 0.001);
            EXPECT_EQ(r.value(QStringLiteral("CODE")), code);
        }
        EXPECT_TRUE(found) << "no " << id.toStdString() << " in the table";
        const QStringList sk = rawLinesOf(job(QStringLiteral(".raw")), {QStringLiteral("SK")});
        ASSERT_EQ(sk.size(), stakes);
        EXPECT_TRUE(sk.last().startsWith(QStringLiteral("SK,OPST1,FP%1,").arg(id))) << sk.last().toStdString();
        EXPECT_NEAR(rawField(sk.last(), QStringLiteral("SD")), slopeDistance(truth), 0.0001) << sk.last().toStdString();
    }

    // The wall point keyed in and laid out from the staking menu's Wall
    // Layout, the instrument measuring reflectorless onto the wall.
    void layOutTheWallPoint()
    {
        {
            const Window db = pointsDatabase();
            ASSERT_TRUE(db);
            ASSERT_NO_FATAL_FAILURE(
                keyInPoint(db, kWallId, kWallCode, kWallPoint.north, kWallPoint.east, kWallPoint.elev));
            ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
        }
        double hz = 0, ze = 0;
        directionTo(kWallPoint, &hz, &ze);
        robot.SetLaserWorld(kRoom, Aim{0.0, ze * 180.0 / M_PI});
        // The stake list is empty: the surveyor turns its use off, and the
        // nearest point, the wall's, is offered.
        ASSERT_NO_FATAL_FAILURE(layoutEntryWithoutAList(1, true)); // Wall Layout
        ASSERT_NO_FATAL_FAILURE(turnToTheTarget(kWallId, QStringLiteral("wall-turn-to-target")));
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("wall-stake-bar"));
        const QRect column(map.width - sx(64), 0, sx(64), map.height);
        const QImage staking = desktop.grab(column);
        ASSERT_TRUE(measureStake(map, kWallId));
        const Window report = storeForReport(map, QStringLiteral("Point Stake Report"));
        ASSERT_TRUE(report);
        shot(QStringLiteral("wall-report"));
        ASSERT_NO_FATAL_FAILURE(storeFromTheReport(report, job(QStringLiteral(".dbf"))));
        shot(QStringLiteral("wall-stored"));
        // The stakeout ends on the map with the instrument bar.
        SCREEN(left, kMainWindow);
        EXPECT_TRUE(waitUntil([&] { return desktop.grab(column) != staking; }))
            << "the stake bar stays after the wall point is stored";
        robot.LeaveLaserWorld();
        shot(QStringLiteral("wall-left"));
    }

    // The scan, the instrument aimed at each corner in turn (the rodman's
    // prism on it) to its export; the scan's records in the raw file and
    // the export against the directions to the corners.
    void scanTheFacade()
    {
        for (int i = 0; i < 3; ++i)
            robot.AddPoint(QStringLiteral("corner %1").arg(i), kCorners[i]);
        ASSERT_NO_FATAL_FAILURE(chooseScan());
        const QString xml =
            scanToTheExport(project(), [&](int corner) { robot.HoldPrismOn(QStringLiteral("corner %1").arg(corner)); });
        ASSERT_FALSE(xml.isEmpty());
        ASSERT_TRUE(QFile::exists(xml));

        const QString raw = job(QStringLiteral(".raw"));
        const QStringList sc = rawLinesOf(raw, {QStringLiteral("SC")});
        ASSERT_EQ(sc.size(), 1);
        EXPECT_TRUE(sc[0].startsWith(QStringLiteral("SC,TY1,FI\"\\SCANS\\SCAN0001.SDB\",NP-1,"))) << sc[0].toStdString();
        const QStringList setup = rawLinesOf(raw, {QStringLiteral("--scan_setup")});
        ASSERT_EQ(setup.size(), 1);
        EXPECT_TRUE(setup[0].startsWith(QLatin1String("--scan_setup,PNST1,"))) << setup[0].toStdString();
        EXPECT_NEAR(rawField(setup[0], QStringLiteral("N")), kStation.north, 0.0005) << setup[0].toStdString();
        EXPECT_NEAR(rawField(setup[0], QStringLiteral("E")), kStation.east, 0.0005) << setup[0].toStdString();
        EXPECT_NEAR(rawField(setup[0], QStringLiteral("EL")), kStation.elev, 0.0005) << setup[0].toStdString();
        const QStringList dirs = rawLinesOf(raw, {QStringLiteral("--scan_def_dir")});
        ASSERT_EQ(dirs.size(), 3) << dirs.join(u'\n').toStdString();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(dirs[i].toStdString());
            double hz = 0, ze = 0;
            directionTo(kCorners[i], &hz, &ze);
            EXPECT_NEAR(rawField(dirs[i], QStringLiteral("HZ")), hz, 1e-5);
            EXPECT_NEAR(rawField(dirs[i], QStringLiteral("ZE")), ze, 1e-5);
        }

        ASSERT_NO_FATAL_FAILURE(checkScanExport(xml, 3));
        if (IsSkipped())
            return;
        // The job's points in it where the world has them: the staked and
        // the laid-out point (north, east, elevation).
        for (const auto& [id, truth] : {std::pair{kStakedId, kStakeTarget}, std::pair{kLaidOutId, kWallPoint}}) {
            SCOPED_TRACE(id.toStdString());
            QString text;
            ASSERT_TRUE(qvtest::XmllintXPath(
                xml, QStringLiteral("string(//*[local-name()='CgPoint'][@name='%1'])").arg(id), &text));
            const QStringList neh = text.split(u' ', Qt::SkipEmptyParts);
            ASSERT_EQ(neh.size(), 3) << text.toStdString();
            EXPECT_NEAR(neh[0].toDouble(), truth.north, 0.001);
            EXPECT_NEAR(neh[1].toDouble(), truth.east, 0.001);
            EXPECT_NEAR(neh[2].toDouble(), truth.elev, 0.001);
        }
        // The export's corners in degrees, as the instrument saw them.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            double hz = 0, ze = 0;
            directionTo(kCorners[i], &hz, &ze);
            const QString corner = QStringLiteral("%1/*[local-name()='ScanDefPoints'][%2]").arg(kScanDefinition).arg(i + 1);
            QString horiz, zenith;
            ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("string(%1/@horizAngle)").arg(corner), &horiz));
            ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("string(%1/@zenithAngle)").arg(corner), &zenith));
            EXPECT_NEAR(horiz.toDouble(), hz * 180.0 / M_PI, 0.0005) << horiz.toStdString();
            EXPECT_NEAR(zenith.toDouble(), ze * 180.0 / M_PI, 0.0005) << zenith.toStdString();
        }
    }
};

TEST_P(OnboardDay, SetUpStakeAPointLayOutAWallPointAndScan)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed (Debian package gdal-bin)";
    const Build& build = GetParam();
    inTheWorld = true;
    ASSERT_NO_FATAL_FAILURE(startOn(QLatin1String(build.program), QLatin1String(build.launcher)));
    ASSERT_NO_FATAL_FAILURE(passTheStart());
    ASSERT_NO_FATAL_FAILURE(setUpByAzimuth());
    ASSERT_NO_FATAL_FAILURE(stakeThePoint());
    ASSERT_NO_FATAL_FAILURE(checkTheStakedPoint(kStakedId, kStakeCode, kStakeTarget, 1));
    ASSERT_NO_FATAL_FAILURE(layOutTheWallPoint());
    // The laser dot met the wall on the point the instrument was turned to,
    // at the telescope's height.
    ASSERT_NO_FATAL_FAILURE(checkTheStakedPoint(kLaidOutId, kWallCode, kWallPoint, 2));
    if (build.scans) {
        ASSERT_NO_FATAL_FAILURE(scanTheFacade());
    } else {
        // The robotic instrument scans no area.
        ASSERT_NO_FATAL_FAILURE(pointScanningFromTheScanEntry());
    }
    EXPECT_EQ(exitThroughMenu(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, OnboardDay, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<Build>& info) {
                             return std::string(info.param.program);
                         });

} // namespace
