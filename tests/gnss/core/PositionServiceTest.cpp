// The conversion service's job system, conversions against PROJ's cs2cs and
// cct, range checks, geoid models, the conversion lock and set-up faults.

#include "PositionFixture.h"
#include "gnss/core/PositionTexts.h"
#include "support/TestSupport.h"

#include <GeographicLib/UTMUPS.hpp>
#include <proj.h>

#include <cmath>
#include <latch>
#include <thread>

using namespace postest;

namespace {

// Put into an output before a call, so that an output still equal to it shows that the service did
// not write there. A double holds this whole number exactly, which makes the EXPECT_EQ checks
// valid, and no coordinate or height expected in these tests comes near it.
constexpr double kUntouched = -12345.0;

// One system as both sides know it: the key picks it in the service, the two EPSG codes pick it in
// cs2cs. If the key and the codes of a row named different zones or datums, the test would report
// that as a plain disagreement of coordinates.
struct GridCase
{
    const char* key;
    int geogEpsg;   // the receiver side: WGS 84, or NAD83(CSRS) for the Canadian group
    int projEpsg;
    // Tells the columns of cs2cs apart: where it is true, as for UPS84-N, the first column is the
    // northing. The flag is needed for reading grid output and again for writing grid input.
    bool northingFirst;   // axis order of the EPSG system
    double lat, lon;
};

const GridCase kGridCases[] = {
    {"UTM84-32N", 4326, 32632, false, 47.3, 9.5},
    {"UTM84-33S", 4326, 32733, false, -12.7, 15.2},
    {"UTMETRS89-32N", 4326, 25832, false, 52.4, 8.1},
    {"UTM83-11", 4326, 26911, false, 34.2, -117.5},
    {"UTMCSRS-18", 4617, 2959, false, 45.4, -75.7},
    {"UPS84-N", 4326, 32661, true, 86.0, 30.0},
    {"N83-3005", 4326, 3005, false, 50.0, -123.0},
};

class GridConversion : public PositionTest, public ::testing::WithParamInterface<GridCase>
{
};

// Builds nine points from three offsets each way, latitude first, the axis order of EPSG:4326 and
// EPSG:4617. For 47.3, 9.5 the first point is 47.0, 9.1 at 147 m. The height follows the latitude
// offset (147, 150, 152.1), so a height taken from a row of another latitude is noticed.
std::vector<std::vector<double>> PointsAround(double lat, double lon)
{
    std::vector<std::vector<double>> pts;
    for (double dlat : {-0.3, 0.0, 0.21})
        for (double dlon : {-0.4, 0.13, 0.35})
            pts.push_back({lat + dlat, lon + dlon, 150.0 + 10 * dlat});
    return pts;
}

} // namespace

// Takes the points to the grid, then gives the service's own grid values to both programs for the
// way back. As both inverses start from the same numbers, a small forward difference does not add
// to the one measured in the second half.
TEST_P(GridConversion, WgsToGridAndBackAgreeWithCs2cs)
{
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    const GridCase& c = GetParam();
    setJob(c.key);
    const auto pts = PointsAround(c.lat, c.lon);
    const auto peer = cstest::runTool(
        "cs2cs", {"-f", "%.6f", QString("EPSG:%1").arg(c.geogEpsg), QString("EPSG:%1").arg(c.projEpsg)}, pts);
    // The loop reads the peer's rows by point number, so a tool that printed fewer lines has to
    // end the test here, before a read past the end.
    ASSERT_EQ(peer.size(), pts.size());
    std::vector<std::vector<double>> grid;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        double n = kUntouched, e = kUntouched, z = kUntouched;
        ASSERT_EQ(pos->WgsToGrid(pts[i][0], pts[i][1], pts[i][2], &n, &e, &z), 1) << i;
        const double pe = c.northingFirst ? peer[i][1] : peer[i][0];
        const double pn = c.northingFirst ? peer[i][0] : peer[i][1];
        EXPECT_NEAR(e, pe, 0.001) << c.key << " point " << i;
        EXPECT_NEAR(n, pn, 0.001) << c.key << " point " << i;
        EXPECT_DOUBLE_EQ(z, pts[i][2]) << "no geoid: the elevation is the height";
        // Rows return to the axis order of the EPSG system, because cs2cs expects its input in
        // that order too. The second loop undoes this before GridToWgs, which takes the northing
        // first whatever the system.
        grid.push_back(c.northingFirst ? std::vector<double>{n, e, z} : std::vector<double>{e, n, z});
    }
    // Ten decimals of a degree are about a hundredth of a millimetre. The six decimals that do for
    // metres would round by up to 5e-7 degrees, far more than the 1e-8 allowed below.
    const auto back = cstest::runTool(
        "cs2cs", {"-f", "%.10f", QString("EPSG:%1").arg(c.projEpsg), QString("EPSG:%1").arg(c.geogEpsg)}, grid);
    ASSERT_EQ(back.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double e = c.northingFirst ? grid[i][1] : grid[i][0];
        const double n = c.northingFirst ? grid[i][0] : grid[i][1];
        double lat = kUntouched, lon = kUntouched, h = kUntouched;
        ASSERT_EQ(pos->GridToWgs(n, e, grid[i][2], &lat, &lon, &h), 1) << i;
        // 1e-8 degrees is about a millimetre.
        EXPECT_NEAR(lat, back[i][0], 1e-8) << c.key << " point " << i;
        EXPECT_NEAR(lon, back[i][1], 1e-8) << c.key << " point " << i;
        EXPECT_NEAR(h, pts[i][2], 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, GridConversion, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique, so UTM84-32N becomes UTM84_32N. Two keys
                             // that differ in punctuation alone would collide. The cast matters
                             // because std::isalnum is undefined for a negative char.
                             std::string name = info.param.key;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The last argument gives the direction: 1 reads the first triple and fills the second, 0 does the
// reverse. The range check looks at the system that is converted to, so the same two points give 1
// on the way to zone 33 and 2 on the way back to zone 32.
TEST_F(PositionTest, ConversionBetweenSystemsAgreesWithCs2csBothWays)
{
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    // East of 12 degrees: inside zone 33's range, outside zone 32's.
    const std::vector<std::vector<double>> pts = {{760000.0, 5300000.0, 80.0}, {800000.0, 5420000.0, 5.0}};
    const auto peer = cstest::runTool("cs2cs", {"-f", "%.6f", "EPSG:32632", "EPSG:32633"}, pts);
    ASSERT_EQ(peer.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        double n1 = pts[i][1], e1 = pts[i][0], h1 = pts[i][2];
        double n2 = kUntouched, e2 = kUntouched, h2 = kUntouched;
        ASSERT_EQ(pos->ConvertBetweenSystems("UTM84-32N", &n1, &e1, &h1, "UTM84-33N", &n2, &e2, &h2, 1), 1);
        EXPECT_NEAR(e2, peer[i][0], 0.001);
        EXPECT_NEAR(n2, peer[i][1], 0.001);
        EXPECT_DOUBLE_EQ(h2, h1) << "no geoid models: heights carry over";
        // The other direction fills the first triple from the second, and
        // checks it against the first system's range.
        double n0 = kUntouched, e0 = kUntouched, h0 = kUntouched;
        // Result 2 still comes with usable coordinates here, which is why the outputs are compared
        // although the call reports a point outside the range.
        ASSERT_EQ(pos->ConvertBetweenSystems("UTM84-32N", &n0, &e0, &h0, "UTM84-33N", &n2, &e2, &h2, 0), 2);
        EXPECT_NEAR(e0, pts[i][0], 0.001);
        EXPECT_NEAR(n0, pts[i][1], 0.001);
        EXPECT_DOUBLE_EQ(h0, h2);
    }
}

TEST_F(PositionTest, ConvergenceAndScaleAreThoseOfTheGridPoint)
{
    // UTM against GeographicLib's transverse Mercator.
    struct Case
    {
        double lat, lon;
    } const utm[] = {{47.3, 9.5}, {60.1, 11.9}, {10.0, 6.2}};
    // The points lie on both sides of zone 32's central meridian at 9 degrees, two east and one
    // west, so the convergence is tested with both signs. The 32 passed to Forward fixes the zone
    // instead of leaving the choice to GeographicLib. The service takes the northing first, hence
    // y before x.
    for (const Case& c : utm) {
        int zone;
        bool north;
        double x, y, gamma, k;
        GeographicLib::UTMUPS::Forward(c.lat, c.lon, zone, north, x, y, gamma, k, 32);
        double conv = kUntouched, scale = kUntouched;
        ASSERT_EQ(pos->GetConvergence("UTM84-32N", y, x, &conv), 1);
        ASSERT_EQ(pos->GetGridScale("UTM84-32N", y, x, &scale), 1);
        EXPECT_NEAR(conv, gamma, 1e-7) << c.lat << " " << c.lon;
        EXPECT_NEAR(scale, k, 1e-9) << c.lat << " " << c.lon;
    }
    // A Lambert system against PROJ's own factors.
    PJ* lambert = proj_create(PJ_DEFAULT_CTX, "EPSG:2154");
    ASSERT_NE(lambert, nullptr);
    const double lat = 43.6, lon = 7.1;
    // PROJ wants radians with the longitude first and gives the convergence in radians, which the
    // comparison below turns into degrees. The factors come back by value, so they remain valid
    // after proj_destroy.
    PJ_FACTORS f = proj_factors(lambert, proj_coord(lon * M_PI / 180, lat * M_PI / 180, 0, 0));
    proj_destroy(lambert);
    // The grid point comes straight from the mapping library, longitude in and easting out first,
    // so that the check concerns the two factor methods and not the service's own conversion.
    // CS_csloc hands over an allocated definition, which CS_free releases.
    double ll[3] = {lon, lat, 0}, xy[3];
    CsCsprm* prm = CS_csloc("RGF93.Lambert-93");
    ASSERT_NE(prm, nullptr);
    ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0);
    CS_free(prm);
    double conv = 0, scale = 0;
    ASSERT_EQ(pos->GetConvergence("RGF93.Lambert-93", xy[1], xy[0], &conv), 1);
    ASSERT_EQ(pos->GetGridScale("RGF93.Lambert-93", xy[1], xy[0], &scale), 1);
    EXPECT_NEAR(conv, f.meridian_convergence * 180 / M_PI, 1e-7);
    // A conformal Lambert projection has the same scale in all directions at a point, so PROJ's
    // scale along the parallel can stand against the service's single value.
    EXPECT_NEAR(scale, f.parallel_scale, 1e-9);

    // One variable serves both failing calls: a key that cannot be found and an empty key give 4,
    // and neither may store anything in the output.
    double untouched = kUntouched;
    EXPECT_EQ(pos->GetConvergence("NOSUCHKEY", 0, 0, &untouched), 4);
    EXPECT_EQ(pos->GetGridScale("", 0, 0, &untouched), 4);
    EXPECT_EQ(untouched, kUntouched);
}

// These two methods take latitude and longitude and no key, so they depend on the system set by
// setJob. The second returns the inverse of the scale, therefore it is compared with 1 / k and not
// with k.
TEST_F(PositionTest, JobFactorsFollowTheJobSystem)
{
    setJob("UTM84-32N");
    int zone;
    bool north;
    double x, y, gamma, k;
    GeographicLib::UTMUPS::Forward(47.3, 10.7, zone, north, x, y, gamma, k, 32);
    EXPECT_NEAR(pos->GetConvergenceAt(47.3, 10.7), gamma, 1e-7);
    EXPECT_NEAR(pos->GetInverseScaleAt(47.3, 10.7), 1.0 / k, 1e-9);
}

TEST_F(PositionTest, OutsideTheUsefulRangeGivesTwo)
{
    setJob("UTM84-32N");   // 6 to 12 degrees east
    double n = kUntouched, e = kUntouched, z = kUntouched;
    // At 15.5 degrees the point is 3.5 degrees past the zone's edge. In this direction the range
    // is checked before the outputs are written, so a caller gets no coordinates along with the 2.
    EXPECT_EQ(pos->WgsToGrid(47.0, 15.5, 100.0, &n, &e, &z), 2);
    EXPECT_EQ(n, kUntouched);
    EXPECT_EQ(e, kUntouched);
    EXPECT_EQ(z, kUntouched);

    // Grid to WGS84 and between systems write their outputs before the check.
    double lat = kUntouched, lon = kUntouched, h = kUntouched;
    // An easting of 1000000 is 500 km east of the central meridian, roughly 6.6 degrees at this
    // latitude, which puts the point near 15.6 degrees and outside the zone.
    EXPECT_EQ(pos->GridToWgs(5210000.0, 1000000.0, 10.0, &lat, &lon, &h), 2);
    EXPECT_NE(lon, kUntouched);
    double n1 = 5210000.0, e1 = 1000000.0, h1 = 10.0, n2 = kUntouched, e2 = kUntouched, h2 = kUntouched;
    EXPECT_EQ(pos->ConvertBetweenSystems("UTM84-33N", &n1, &e1, &h1, "UTM84-32N", &n2, &e2, &h2, 1), 2);
    EXPECT_NE(e2, kUntouched);
}

TEST_F(PositionTest, UserDefinedGroupsAreNotRangeChecked)
{
    // A copy of zone 32 in the user dictionary, in the group of user systems.
    QFile main(QV_SOURCE_DIR "/resources/csmap/Systems.csd");
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    const QByteArray all = main.readAll();
    // The search includes the line end, so a longer key that begins with the same text does not
    // match. indexOf gives -1 for a missing entry, which the assertion stops before mid uses it.
    const int at = all.indexOf("key_nm=UTM84-32N\n");
    ASSERT_GT(at, 0);
    QByteArray block = all.mid(at, all.indexOf("\n\n", at) - at);
    // Nothing but the key and the group differs from zone 32, so the different outcome below comes
    // from the group. The point at 15.5 degrees gives 2 with UTM84-32N and has to give 1 here.
    block.replace("key_nm=UTM84-32N", "key_nm=SITE32").replace("group=UTM84", "group=UDS");
    writeMapping("Map3_Systems", "QVCSMAP 1 SYSTEMS\n[SYSTEM]\n" + block + "\n");
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");   // read the dictionaries again
    ASSERT_EQ(pos->OpenDictionaries("Start"), 1);
    setJob("SITE32");
    double n = kUntouched, e = kUntouched, z = kUntouched;
    EXPECT_EQ(pos->WgsToGrid(47.0, 15.5, 100.0, &n, &e, &z), 1);
    EXPECT_NE(e, kUntouched);
    double lat, lon, h;
    EXPECT_EQ(pos->GridToWgs(n, e, z, &lat, &lon, &h), 1);
    EXPECT_NEAR(lon, 15.5, 1e-9);
}

// Shows that the two directions treat a null output differently: GridToWgs refuses the whole call
// and leaves the two valid outputs alone, while WgsToGrid fills whichever outputs it was given and
// still returns 1.
TEST_F(PositionTest, GridToWgsWithAMissingOutputWritesNothingAndFails)
{
    setJob("UTM84-32N");
    double lat = kUntouched, lon = kUntouched;
    EXPECT_EQ(pos->GridToWgs(5240000.0, 530000.0, 10.0, &lat, &lon, nullptr), 4);
    EXPECT_EQ(lat, kUntouched);
    EXPECT_EQ(lon, kUntouched);
    // WGS84 to grid skips each missing output alone.
    double e = kUntouched, z = kUntouched;
    EXPECT_EQ(pos->WgsToGrid(47.3, 9.5, 10.0, nullptr, &e, &z), 1);
    int zone;
    bool north;
    double x, y, gamma, k;
    GeographicLib::UTMUPS::Forward(47.3, 9.5, zone, north, x, y, gamma, k, 32);
    EXPECT_NEAR(e, x, 0.001);
    EXPECT_EQ(z, 10.0);
}

// setJob is left out on purpose. The service must return 4, leave the output alone and offer a
// text for the user, rather than convert with some default system.
TEST_F(PositionTest, WithoutAJobSystemConversionsFailWithTheLibrarysReason)
{
    double n = kUntouched;
    EXPECT_EQ(pos->WgsToGrid(47.3, 9.5, 10.0, &n, nullptr, nullptr), 4);
    EXPECT_EQ(n, kUntouched);
    EXPECT_FALSE(pos->GetErrorMessage().isEmpty());
}

TEST_F(PositionTest, ABusyLockGivesFourAndLeavesTheErrorText)
{
    double n = 0;
    // This failure plants an error text. Without it the text would be empty before and after, and
    // the later comparison would prove nothing. It must also outlive the successful setJob that
    // follows.
    ASSERT_EQ(pos->WgsToGrid(47.3, 9.5, 10.0, &n, nullptr, nullptr), 4);   // no job system yet
    const QString before = pos->GetErrorMessage();
    ASSERT_FALSE(before.isEmpty());
    setJob("UTM84-32N");

    // The held latch makes sure the other thread owns the mutex before the calls below start, and
    // done keeps it locked until both have returned. The lock has to belong to another thread,
    // because locking it twice from one thread would succeed or be undefined, depending on the
    // kind of mutex.
    std::latch held(1), done(1);
    std::thread holder([&] {
        std::lock_guard guard(pos->ConvertMutex());
        held.count_down();
        done.wait();   // holds the lock until the other thread has given up
    });
    held.wait();
    double e = kUntouched;
    // Both results are stored and checked after the join. A test that returned early with the
    // thread still joinable would end the whole program through std::terminate. The calls must
    // give up by themselves, since done is counted down after them.
    const int result = pos->WgsToGrid(47.3, 9.5, 10.0, nullptr, &e, nullptr);
    double lat = kUntouched, lon = kUntouched, h = kUntouched;
    const int back = pos->GridToWgs(5240000.0, 530000.0, 10.0, &lat, &lon, &h);
    done.count_down();
    holder.join();
    EXPECT_EQ(result, 4);
    EXPECT_EQ(back, 4);
    EXPECT_EQ(e, kUntouched);
    EXPECT_EQ(lat, kUntouched);
    EXPECT_EQ(pos->GetErrorMessage(), before);
    EXPECT_EQ(pos->WgsToGrid(47.3, 9.5, 10.0, nullptr, &e, nullptr), 1) << "the lock is free again";
}

// The key decides alone, whether or not a dictionary knows it: NOSUCHKEY and an empty key fall
// back to LL84. UTM83-11 gets LL84 as well, so being a NAD83 system is not enough for LLCSRS.
TEST_F(PositionTest, Wgs84KeyFollowsTheCanadianGroupOnly)
{
    struct Case
    {
        const char* key;
        const char* expected;
    } const cases[] = {
        {"UTMCSRS-18", "LLCSRS"}, {"UTM84-32N", "LL84"}, {"UTM83-11", "LL84"}, {"NOSUCHKEY", "LL84"}, {"", "LL84"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGPSPosition::GetWgs84SystemKey(c.key), c.expected) << c.key;
}

TEST_F(PositionTest, BadJobSystemsAndGeoidFilesKeepThePreviousSetUp)
{
    ASSERT_TRUE(cstest::writeSampleGrids(mapping + "sample")) << "gdal_translate could not write the grids";
    // A folder with the name of a grid file: the path exists, yet it has to be reported like a
    // missing file, with text 21199. The 90 bytes written next do form a file, which is opened but
    // is no grid, hence the other text, 21198.
    ASSERT_TRUE(QDir().mkpath(mapping + "folder.byn"));
    writeMapping("damaged.byn", QByteArray(90, '\7'));
    // Bounds whose node count wraps to nothing in 64 bits.
    QFile wrap(QStringLiteral(QV_SOURCE_DIR "/fuzz/regressions/geoid_byn/geoid-byn-wrap.byn"));
    ASSERT_TRUE(wrap.open(QIODevice::ReadOnly));
    writeMapping("wrap.byn", wrap.readAll());
    // A good grid just outside the mapping folder. As the file itself could be read, the failure
    // expected for ../outside/sample.byn can come only from the name leading out of the folder.
    QDir(mapping).mkpath("../outside");
    QFile::copy(mapping + "sample.byn", mapping + "../outside/sample.byn");
    setJob("UTM84-18N", 3, "sample.byn");
    double before = 0;
    ASSERT_EQ(pos->WgsToGrid(44.5, -75.5, 100.0, nullptr, nullptr, &before), 1);
    // The elevation is the ellipsoidal height minus the geoid height. The sample model gives
    // -35.05 m at this point, so 100 - (-35.05) = 135.05.
    EXPECT_NEAR(before, 135.05, 0.001);

    struct Case
    {
        const char* key;
        int choice;
        const char* file;
        int text;   // 0: no message
    } const cases[] = {
        {"", 0, "", 0},
        {"NOSUCHKEY", 0, "", 21200},
        {"UTM84-17N", 7, "", 0},
        {"UTM84-17N", 3, "", 21199},
        {"UTM84-17N", 3, "missing.byn", 21199},
        {"UTM84-17N", 3, "folder.byn", 21199},
        {"UTM84-17N", 3, "../outside/sample.byn", 21199},
        {"UTM84-17N", 3, "..", 21199},
        {"UTM84-17N", 3, ".", 21199},
        {"UTM84-17N", 3, "damaged.byn", 21198},
        {"UTM84-17N", 3, "wrap.byn", 21198},
    };
    for (const Case& c : cases) {
        // The text is filled beforehand to show that SetJobSystem clears it when it has nothing to
        // say, as the rows with text 0 require.
        QString message = "stale";
        EXPECT_EQ(pos->SetJobSystem(c.key, c.choice, c.file, message), 0) << c.key << " " << c.file;
        if (c.text == 0)
            EXPECT_TRUE(message.isEmpty()) << c.file;
        else if (c.text == 21200)
            EXPECT_TRUE(message.contains(c.key)) << message.toStdString();
        else
            EXPECT_TRUE(message.contains(c.file)) << message.toStdString();
        EXPECT_EQ(pos->GetJobSystemKey(), "UTM84-18N");
        EXPECT_EQ(pos->GetGeoidChoice(), 3);
        EXPECT_EQ(pos->GetGeoidFileName(), "sample.byn");
        double after = 0;
        ASSERT_EQ(pos->WgsToGrid(44.5, -75.5, 100.0, nullptr, nullptr, &after), 1);
        // Exact equality is intended: the same point through the same system and geoid gives the
        // same double. A failed call that had already replaced or released the old model would
        // show up here, even with the three getters still right.
        EXPECT_EQ(after, before) << "the previous geoid stays in force after " << c.file;
    }
    // The folder lies beside the mapping folder and not in it, so the test removes it itself.
    QDir(mapping + "../outside").removeRecursively();
}

TEST_F(PositionTest, ElevationsWithABynGeoidAgreeWithCct)
{
    if (!cstest::haveTool("cct"))
        GTEST_SKIP() << "cct of PROJ is not installed";
    ASSERT_TRUE(cstest::writeSampleGrids(mapping + "sample")) << "gdal_translate could not write the grids";
    setJob("UTM84-18N", 3, "sample.byn");
    // Rows for cct hold longitude, latitude, height and time, whereas the service takes the
    // latitude first. That is why the loop passes pts[i][1] before pts[i][0].
    const std::vector<std::vector<double>> pts = {
        {-75.5, 44.5, 100.0, 0}, {-75.13, 44.2, 52.25, 0}, {-74.9, 44.86, -3.0, 0}, {-75.8, 44.3, 1000.0, 0}};
    // The pipeline repeats the service's steps: degrees to radians, the geoid height taken off the
    // ellipsoidal height, then UTM zone 18. PROJ reads the sample model from the gtx file and the
    // service from the byn file, so the two grid readers are compared as well.
    const auto peer = cstest::runTool(
        "cct", {"-d", "6", "+proj=pipeline", "+step", "+proj=unitconvert", "+xy_in=deg", "+xy_out=rad", "+step",
                "+proj=vgridshift", "+grids=" + mapping + "sample.gtx", "+step", "+proj=utm", "+zone=18",
                "+ellps=WGS84"},
        pts);
    ASSERT_EQ(peer.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        double n = 0, e = 0, z = 0;
        ASSERT_EQ(pos->WgsToGrid(pts[i][1], pts[i][0], pts[i][2], &n, &e, &z), 1) << i;
        EXPECT_NEAR(e, peer[i][0], 0.001) << i;
        EXPECT_NEAR(n, peer[i][1], 0.001) << i;
        EXPECT_NEAR(z, peer[i][2], 0.001) << i;
        double lat = 0, lon = 0, h = 0;
        ASSERT_EQ(pos->GridToWgs(n, e, z, &lat, &lon, &h), 1);
        EXPECT_NEAR(h, pts[i][2], 0.001) << "the geoid height is added back";
    }
    // Off the grid the geoid fails, and nothing is written.
    double z = kUntouched;
    EXPECT_EQ(pos->WgsToGrid(46.0, -75.5, 100.0, nullptr, nullptr, &z), 4);
    EXPECT_EQ(z, kUntouched);
    EXPECT_FALSE(pos->GetErrorMessage().isEmpty());
}

TEST_F(PositionTest, TheSystemsOwnModelGivesTheElevationBothWays)
{
    ASSERT_TRUE(cstest::writeSampleGrids(mapping + "sample")) << "gdal_translate could not write the grids";
    // Choice 1 takes the model that this file names for the system, so setJob gets no file name.
    // CS_recvr makes the library drop what it holds, so it has to come after the file is written
    // and before the system is set.
    writeMapping("Vertical.csd", "QVCSMAP 1 VERTICAL\nUTM84-18N=sample.byn\n");
    CS_recvr();
    setJob("UTM84-18N", 1);
    double z = 0;
    ASSERT_EQ(pos->WgsToGrid(44.5, -75.5, 100.0, nullptr, nullptr, &z), 1);
    EXPECT_NEAR(z, 135.05, 0.001);
    double n = 0, e = 0;
    ASSERT_EQ(pos->WgsToGrid(44.5, -75.5, 100.0, &n, &e, nullptr), 1);
    double lat = 0, lon = 0, h = 0;
    ASSERT_EQ(pos->GridToWgs(n, e, z, &lat, &lon, &h), 1);
    EXPECT_NEAR(h, 100.0, 0.001);
    // Choice 0 keeps ellipsoidal heights on the same system.
    setJob("UTM84-18N", 0);
    ASSERT_EQ(pos->WgsToGrid(44.5, -75.5, 100.0, nullptr, nullptr, &z), 1);
    EXPECT_DOUBLE_EQ(z, 100.0);
}

TEST_F(PositionTest, PairModelsMoveHeightsBetweenSystems)
{
    ASSERT_TRUE(cstest::writeSampleGrids(mapping + "sample")) << "gdal_translate could not write the grids";
    // The first model belongs to the first system and the second to the second. They load
    // independently, so the missing file leaves the heights of the LL84 side ellipsoidal while the
    // UTM side holds elevations.
    pos->LoadGeoidModels("sample.byn", "missing.byn");   // only the first loads
    int zone;
    bool north;
    double x, y, gamma, k;
    GeographicLib::UTMUPS::Forward(44.5, -75.5, zone, north, x, y, gamma, k, 18);
    // The first height is an elevation, so the geoid height is added on the way to LL84: 100 -
    // 35.05 = 64.95. The opposite direction takes it off again: 20 + 35.05 = 55.05. As LL84 is a
    // geographic system, n2 receives the latitude.
    double n1 = y, e1 = x, h1 = 100.0, n2 = 0, e2 = 0, h2 = kUntouched;
    ASSERT_EQ(pos->ConvertBetweenSystems("UTM84-18N", &n1, &e1, &h1, "LL84", &n2, &e2, &h2, 1), 1);
    EXPECT_NEAR(n2, 44.5, 1e-9);
    EXPECT_NEAR(h2, 100.0 - 35.05, 0.001);
    h2 = 20.0;
    h1 = kUntouched;
    ASSERT_EQ(pos->ConvertBetweenSystems("UTM84-18N", &n1, &e1, &h1, "LL84", &n2, &e2, &h2, 0), 1);
    EXPECT_NEAR(h1, 20.0 + 35.05, 0.001);

    // Off the first model the height fails and is not written.
    pos->LoadGeoidModels("sample.byn", "");
    // 300 km north is about 2.7 degrees, which takes the point to roughly 47.2 degrees of
    // latitude. The sample grid already ends before 46. Once the models are freed the same point
    // converts, with its height unchanged.
    double far1 = y + 300000.0, farE = x, farH = 1.0, out = kUntouched;
    EXPECT_EQ(pos->ConvertBetweenSystems("UTM84-18N", &far1, &farE, &farH, "LL84", &n2, &e2, &out, 1), 4);
    EXPECT_EQ(out, kUntouched);
    pos->FreeGeoidModels();
    EXPECT_EQ(pos->ConvertBetweenSystems("UTM84-18N", &far1, &farE, &farH, "LL84", &n2, &e2, &out, 1), 1);
    EXPECT_DOUBLE_EQ(out, 1.0);
}

TEST_F(PositionTest, DictionariesThatCannotBeUsedAreReported)
{
    // With the mapping folder gone, all the missing dictionaries must be named in one message and
    // not in one message each. The count is asserted because shown[0] is read next.
    QDir(mapping).removeRecursively();
    EXPECT_EQ(pos->OpenDictionaries("Dictionaries"), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Dictionaries");
    for (const char* part : {"Map3_Systems", "Map3_Datums", "Map3_Ellipsoids", "Mapping/"})
        EXPECT_TRUE(shown[0].message.contains(part)) << shown[0].message.toStdString();

    // A folder without the WGS84 definitions gives the library's reason.
    QDir().mkpath(mapping);
    qvtest::TempFolder empty;
    CS_setMainDictionary(empty.path().toUtf8().constData());
    EXPECT_EQ(pos->OpenDictionaries("Dictionaries"), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].message.contains("LL84")) << shown[1].message.toStdString();
}

TEST_F(PositionTest, LoadingTheJobSystemTellsTheUserWhatIsMissing)
{
    QString selectedWith;
    int selections = 0;
    // Stands in for the selection dialog: it counts the calls, keeps the message and chooses
    // nothing. It refers to locals of this test, so it must not be called after the test has
    // ended.
    positionServices().selectCoordSys = [&](const QString& message, const QString&, int, const QString&) {
        ++selections;
        selectedWith = message;
    };
    // No system in the job.
    EXPECT_EQ(pos->LoadJobSystem(0, 0), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(pos->LoadJobSystem(1, 1), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Localization");
    EXPECT_EQ(shown[0].message, PositionText(26557) + PositionText(35599));
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(pos->LoadJobSystem(1, 0), 1) << "the selection was offered, whatever the user chose";
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(selectedWith, PositionText(26557));
    EXPECT_EQ(shown.size(), 1u);

    // A system the library does not know is offered for selection with its reason.
    positionServices().jobCoordSysName = [] { return QString("NOSUCHKEY"); };
    EXPECT_EQ(pos->LoadJobSystem(1, 0), 1);
    EXPECT_EQ(selections, 2);
    EXPECT_TRUE(selectedWith.contains("NOSUCHKEY"));

    // The job's system and vertical reference are set up.
    ASSERT_TRUE(cstest::writeSampleGrids(mapping + "sample")) << "gdal_translate could not write the grids";
    // The three services supply what setJob passes by hand elsewhere: key, choice and file name.
    // The selection count has to stay at 2, as a job that can be set up must not bother the user.
    positionServices().jobCoordSysName = [] { return QString("UTM84-18N"); };
    positionServices().verticalMode = [] { return 3; };
    positionServices().verticalModelName = [] { return QString("sample.byn"); };
    EXPECT_EQ(pos->LoadJobSystem(1, 0), 1);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(pos->GetJobSystemKey(), "UTM84-18N");
    EXPECT_EQ(pos->GetGeoidFileName(), "sample.byn");
}

TEST_F(PositionTest, ReceivedTransformationStepsAndTheirFailures)
{
    setJob("UTM84-32N");
    FakeRtcm rtcm;
    RtcmTransformationUse use;
    use.used = use.useProjection = use.useGeoid = use.useTransformation = true;
    bool linkUp = true;
    // Both lambdas look at the locals when they are called, so changing use or linkUp later in the
    // test takes effect without registering them again. A null source stands for a stopped link.
    positionServices().rtcmUse = [&] { return use; };
    positionServices().rtcmSource = [&]() -> RtcmTransformationSource* { return linkUp ? &rtcm : nullptr; };

    double n = 0, e = 0, z = 0;
    rtcm.geoUndulation = 1;
    rtcm.geoN = 40.0;
    rtcm.planeUndulation = 1;
    rtcm.planeN = 45.0;
    ASSERT_EQ(pos->WgsToGrid(47.0, 9.0, 100.0, &n, &e, &z), 1);
    EXPECT_DOUBLE_EQ(n, 1000.5);
    EXPECT_DOUBLE_EQ(e, 2000.25);
    // The fake's steps turn the height of 100 into 101, and the undulation is taken off after
    // that: 101 - 40 = 61. Had the plane value been used, the result would be 56.
    EXPECT_DOUBLE_EQ(z, 101.0 - 40.0) << "the geographic undulation wins";

    struct UndulationCase
    {
        int geo, plane;
        int result;
        double elevation;
    } const undulations[] = {
        {0, 1, 1, 101.0 - 45.0}, {-1, 1, 1, 101.0 - 45.0}, {0, 0, 1, 101.0}, {-1, 0, 1, 101.0},
        {0, -1, 1, 101.0},       {-1, -1, 4, 0.0},
    };
    for (const UndulationCase& c : undulations) {
        rtcm.geoUndulation = c.geo;
        rtcm.planeUndulation = c.plane;
        z = kUntouched;
        EXPECT_EQ(pos->WgsToGrid(47.0, 9.0, 100.0, nullptr, nullptr, &z), c.result) << c.geo << c.plane;
        EXPECT_EQ(z, c.result == 1 ? c.elevation : kUntouched) << c.geo << c.plane;
    }

    // Without undulations in play, a failure below can come only from the step that is switched
    // off.
    rtcm.geoUndulation = 0;
    rtcm.planeUndulation = 0;
    struct StepCase
    {
        bool FakeRtcm::*step;
        const char* text;
    } const steps[] = {
        {&FakeRtcm::datum, "coordinate transformation"},
        {&FakeRtcm::geoShift, "horizontal shift"},
        {&FakeRtcm::project, "map projection"},
        {&FakeRtcm::planeShift, "horizontal shift"},
    };
    for (const StepCase& s : steps) {
        // One step fails per pass and is switched on again at the end, so the passes do not affect
        // each other. The output must stay untouched even when the last step, the plane shift, is
        // the one that fails.
        rtcm.*s.step = false;
        n = kUntouched;
        EXPECT_EQ(pos->WgsToGrid(47.0, 9.0, 100.0, &n, nullptr, nullptr), 4) << s.text;
        EXPECT_TRUE(pos->GetErrorMessage().contains(s.text)) << pos->GetErrorMessage().toStdString();
        EXPECT_EQ(n, kUntouched);
        rtcm.*s.step = true;
    }

    // With the link stopped the library converts, and the range check stays
    // off while the profile uses the received transformation.
    linkUp = false;
    e = kUntouched;
    EXPECT_EQ(pos->WgsToGrid(47.0, 15.5, 100.0, nullptr, &e, nullptr), 1);
    // The point is 6.5 degrees east of the central meridian, so its easting lies near 994000.
    // Anything above 900000 shows that the library did the work, as the fake would give 2000.25.
    EXPECT_GT(e, 900000.0);
    // A default profile does not use the received transformation, so the range check is back and
    // the same point now gives 2.
    use = RtcmTransformationUse();
    EXPECT_EQ(pos->WgsToGrid(47.0, 15.5, 100.0, nullptr, &e, nullptr), 2);
}
