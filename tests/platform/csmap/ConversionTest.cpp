// Conversions of dictionary systems against PROJ run as a peer (cs2cs), and
// every EPSG-coded dictionary entry against PROJ's database.

#include "CsTestSupport.h"
#include "ProjPeer.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One row of the grid test: a dictionary key paired with the EPSG codes that cs2cs is given for
// the same system. The position is in degrees, longitude first, while the metresPerUnit value only
// scales the tolerance and never the coordinates.
struct GridCase {
    const char *key;
    const char *llKey;    // geographic system on the same datum, or ""
    int geogEpsg;
    int projEpsg;
    // True where the EPSG definition lists northing before easting, as in the DHDN.GK3 row. The
    // library's own results are read as easting then northing in both cases, so this flag decides
    // when the peer's columns are swapped.
    bool northingFirst;   // axis order of the EPSG system
    double lon, lat;
    double metresPerUnit;
};

const GridCase kGridCases[] = {
    {"UTM83-11", "LL83", 4269, 26911, false, -117.5, 34.2, 1.0},
    {"UTM84-32N", "LL84", 4326, 32632, false, 9.5, 47.3, 1.0},
    {"UTM84-33S", "LL84", 4326, 32733, false, 15.2, -12.7, 1.0},
    {"UTM27-14", "LL27", 4267, 26714, false, -99.1, 30.5, 1.0},
    {"UTMETRS89-32N", "LLETRS89", 4258, 25832, false, 8.1, 52.4, 1.0},
    {"RGF93.Lambert-93", "", 4171, 2154, false, 2.35, 48.85, 1.0},
    {"DHDN.GK3", "LLDHDN", 4314, 31467, true, 9.2, 50.1, 1.0},
    {"BritishNatGrid", "LLOSGB36", 4277, 27700, false, -1.5, 52.0, 1.0},
    {"Amersfoort.RDNew", "", 4289, 28992, false, 5.4, 52.1, 1.0},
    {"N83-26931", "LL83", 4269, 26931, false, -134.0, 57.5, 1.0},
    {"CH1903Plus.LV95", "", 4150, 2056, false, 7.5, 46.9, 1.0},
    {"JAD2001.JMG", "", 4758, 3448, false, -77.3, 18.1, 1.0},
    {"N83-3005", "LL83", 4269, 3005, false, -123.0, 50.0, 1.0},
    {"N83-2230", "LL83", 4269, 2230, false, -117.1, 32.7, 1200.0 / 3937.0},
};

// GoogleTest builds a new fixture for each row, so each row gets its own user folder, and the
// dictionaries are set before the body looks up a key.
class GridConversion : public ::testing::TestWithParam<GridCase> {
protected:
    void SetUp() override { cstest::useFolders(m_user); }
    qvtest::TempFolder m_user;
};

} // namespace

TEST_P(GridConversion, AgreesWithCs2csBothWays)
{
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    const GridCase &c = GetParam();
    CsCsprm *prm = CS_csloc(c.key);
    ASSERT_NE(prm, nullptr) << c.key << ": " << cstest::lastMessage();

    // Points around the case's position, a few kilometres apart.
    std::vector<std::vector<double>> geo;
    // Three latitudes by three longitudes give nine points. For UTM84-32N they run from 47.0 to
    // 47.57 north and from 9.1 to 9.85 east. Latitude is stored first because cs2cs follows the
    // axis order of the EPSG geographic system.
    for (double dlat : {-0.3, 0.0, 0.27})
        for (double dlon : {-0.4, 0.0, 0.35})
            geo.push_back({c.lat + dlat, c.lon + dlon, 0.0});

    const auto peer = cstest::runTool("cs2cs", {"-d", "6", QString("EPSG:%1").arg(c.geogEpsg),
                                                QString("EPSG:%1").arg(c.projEpsg)}, geo);
    // The loop below indexes the peer's rows by point number, so a short answer has to stop the
    // test here.
    ASSERT_EQ(peer.size(), geo.size()) << "cs2cs gave no answer for " << c.key;

    // The comparison is made in the system's own units. For N83-2230 one unit is about 0.3048 m,
    // so the tolerance becomes about 0.00164 units.
    const double tol = 0.0005 / c.metresPerUnit;   // half a millimetre
    std::vector<std::vector<double>> ours;
    for (std::size_t i = 0; i < geo.size(); ++i) {
        // The library takes longitude first, so the two values change places here.
        const double ll[3] = {geo[i][1], geo[i][0], 0.0};
        double xy[3];
        ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0) << cstest::lastMessage();
        const double e = c.northingFirst ? peer[i][1] : peer[i][0];
        const double n = c.northingFirst ? peer[i][0] : peer[i][1];
        EXPECT_NEAR(xy[0], e, tol) << c.key << " point " << i;
        EXPECT_NEAR(xy[1], n, tol) << c.key << " point " << i;
        // These points become input to cs2cs, which expects the EPSG axis order, so a
        // northing-first system gets its pair swapped back.
        ours.push_back(c.northingFirst ? std::vector<double>{xy[1], xy[0], 0.0} : std::vector<double>{xy[0], xy[1], 0.0});

        // Back again through our own inverse.
        double back[3];
        ASSERT_EQ(CS_cs2ll(prm, back, xy), 0);
        // 1e-9 degrees is about 0.1 mm of latitude, tighter than the comparison with the peer
        // because both directions are the library's own.
        EXPECT_NEAR(back[0], ll[0], 1e-9);
        EXPECT_NEAR(back[1], ll[1], 1e-9);

        // Key-to-key conversion from the geographic system of the same datum.
        if (c.llKey[0]) {
            // The conversion overwrites the array in place. The height of 12 must come back
            // exactly, since this form converts the horizontal position alone.
            double coord[3] = {ll[0], ll[1], 12.0};
            ASSERT_EQ(CS_cnvrt(c.llKey, c.key, coord), 0) << cstest::lastMessage();
            EXPECT_NEAR(coord[0], xy[0], tol);
            EXPECT_NEAR(coord[1], xy[1], tol);
            EXPECT_EQ(coord[2], 12.0);
        }
    }

    // Grid to geodetic by PROJ, compared with our inverse.
    const auto peerBack = cstest::runTool("cs2cs", {"-f", "%.12f", QString("EPSG:%1").arg(c.projEpsg),
                                                    QString("EPSG:%1").arg(c.geogEpsg)}, ours);
    ASSERT_EQ(peerBack.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // Undoes the axis swap made when the point was stored, because the library's inverse wants
        // easting first.
        const double xy[3] = {c.northingFirst ? ours[i][1] : ours[i][0], c.northingFirst ? ours[i][0] : ours[i][1], 0};
        double ll[3];
        ASSERT_EQ(CS_cs2ll(prm, ll, xy), 0);
        EXPECT_NEAR(ll[1], peerBack[i][0], 5e-9) << c.key;   // about 0.5 mm
        EXPECT_NEAR(ll[0], peerBack[i][1], 5e-9) << c.key;
    }
    CS_free(prm);
}

INSTANTIATE_TEST_SUITE_P(Dictionary, GridConversion, ::testing::ValuesIn(kGridCases),
                         [](const ::testing::TestParamInfo<GridCase> &info) {
                             std::string name = info.param.key;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // UTM83-11 becomes UTM83_11. Two keys that differ only in punctuation
                             // would collide. The cast matters because isalnum is undefined for
                             // negative char values.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Every system that carries an EPSG code must convert as PROJ's database
// definition of that code does.
TEST(CsDictionary, EveryEpsgSystemAgreesWithProjDatabase)
{
    qvtest::TempFolder user;
    cstest::useFolders(user);
    PJ_CONTEXT *ctx = proj_context_create();
    int checked = 0;
    char group[48], descr[64];
    // Both enumerations return 1 while there is an entry, and any other result ends the loop.
    for (int g = 0; CS_csGrpEnum(g, group, sizeof group, descr, sizeof descr) == 1; ++g) {
        CsCsgrplst entry;
        for (int i = 0; CS_csEnumByGroup(i, group, &entry) == 1; ++i) {
            CsCsprm *prm = CS_csloc(entry.key_nm);
            ASSERT_NE(prm, nullptr) << entry.key_nm << ": " << cstest::lastMessage();
            // Without a code there is no peer definition to compare. The system is freed here
            // because continue skips the release at the end of the loop.
            if (prm->csdef.epsg == 0) {
                CS_free(prm);
                continue;
            }
            const std::string code = "EPSG:" + std::to_string(prm->csdef.epsg);
            PJ *crs = proj_create(ctx, code.c_str());
            ASSERT_NE(crs, nullptr) << code;
            // For a projected system this is its base geographic system, which supplies the
            // ellipsoid and also the source of the conversion below.
            PJ *geod = proj_crs_get_geodetic_crs(ctx, crs);
            PJ *ell = proj_get_ellipsoid(ctx, geod ? geod : crs);
            double a = 0, b = 0, invf = 0;
            int computed = 0;
            proj_ellipsoid_get_parameters(ctx, ell, &a, &b, &computed, &invf);
            EXPECT_NEAR(prm->datum.e_rad, a, 1e-6) << entry.key_nm;
            EXPECT_NEAR(prm->datum.p_rad, b, 1e-4) << entry.key_nm;
            // Systems with the unity projection code have just their ellipsoid compared, but they
            // still count as checked.
            if (prm->prj_code != cs_PRJCOD_UNITY) {
                PJ *op = proj_create_crs_to_crs_from_pj(ctx, geod, crs, nullptr, nullptr);
                // Normalizing gives longitude, latitude in and easting, northing out whatever axis
                // order EPSG defines, so no swap flag is needed here. It returns a second object,
                // and both must be destroyed.
                PJ *norm = op ? proj_normalize_for_visualization(ctx, op) : nullptr;
                ASSERT_NE(norm, nullptr) << code;
                // The test point is the middle of the system's stored range: longitudes from -120
                // to -114 would give -117.
                const double lon = (prm->csdef.ll_min[0] + prm->csdef.ll_max[0]) / 2.0;
                const double lat = (prm->csdef.ll_min[1] + prm->csdef.ll_max[1]) / 2.0;
                PJ_COORD in = proj_coord(lon, lat, 0, 0);
                PJ_COORD out = proj_trans(norm, PJ_FWD, in);
                const double ll[3] = {lon, lat, 0};
                double xy[3];
                ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0) << entry.key_nm;
                // This tolerance is in system units and is not scaled: in a system in feet, 0.0005
                // is about 0.15 mm.
                EXPECT_NEAR(xy[0], out.xy.x, 0.0005) << entry.key_nm << " " << code;
                EXPECT_NEAR(xy[1], out.xy.y, 0.0005) << entry.key_nm << " " << code;
                proj_destroy(norm);
                proj_destroy(op);
            }
            ++checked;
            proj_destroy(ell);
            proj_destroy(geod);
            proj_destroy(crs);
            CS_free(prm);
        }
    }
    // The context goes last, after the objects created in it.
    proj_context_destroy(ctx);
    // An enumeration that ended at once would compare nothing and still pass, so this lower bound
    // makes such a run fail.
    EXPECT_GT(checked, 500);
}

// Conversions find their systems among those already in use by the whole
// key, in whatever case it is written: a key that only begins like a cached
// one is another system.
TEST(CsKeys, CachedSystemsAreFoundByTheirWholeKeyInAnyCase)
{
    qvtest::TempFolder user;
    cstest::useFolders(user);
    double zone11[3] = {-117.5, 34.2, 0.0};
    // This first conversion brings both systems into use, so the lookups that follow can meet them
    // in the cache.
    ASSERT_EQ(CS_cnvrt("LL83", "UTM83-11", zone11), 0) << cstest::lastMessage();

    double lower[3] = {-117.5, 34.2, 0.0};
    ASSERT_EQ(CS_cnvrt("ll83", "utm83-11", lower), 0) << cstest::lastMessage();
    // Equality is exact because the same definitions must run the same arithmetic.
    EXPECT_EQ(lower[0], zone11[0]);
    EXPECT_EQ(lower[1], zone11[1]);

    // Zone 1 lies 60 degrees of longitude away: the same point is far off
    // its central meridian there.
    double zone1[3] = {-117.5, 34.2, 0.0};
    // UTM83-1 is a prefix of the cached UTM83-11. A comparison that stopped at the end of the
    // shorter key would return the zone 11 easting.
    ASSERT_EQ(CS_cnvrt("LL83", "UTM83-1", zone1), 0) << cstest::lastMessage();
    EXPECT_GT(std::fabs(zone1[0] - zone11[0]), 1000.0);

    double none[3] = {-117.5, 34.2, 0.0};
    // The opposite case: a key that extends a cached one must fail and not settle for the shorter
    // match.
    EXPECT_NE(CS_cnvrt("LL83", "UTM83-11X", none), 0);
}
