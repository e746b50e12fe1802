// Name and definition checks, the projection set-ups and the grid factors.

#include "CsTestSupport.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

// CS_nampp works on the buffer itself: it trims blanks at both ends and returns 0, or returns -1
// for a name it refuses. Names of blanks alone fail just as the empty one does, and the longest
// accepted has 23 characters.
TEST(CsNames, KeyNameRules)
{
    struct Case {
        const char *in;
        int rc;
        // Null where the name is refused, since the buffer is then not compared.
        const char *out;
    } cases[] = {
        {"UTM83-11", 0, "UTM83-11"},
        {"  SITE:  ", 0, "SITE:"},
        {"A23456789012345678901234", -1, nullptr},   // 24 characters
        {"A2345678901234567890123", 0, "A2345678901234567890123"},
        {"", -1, nullptr},
        {"   ", -1, nullptr},
        {"-LEAD", -1, nullptr},
        {"HAS SPACE", -1, nullptr},
        {"QUOTE\"", -1, nullptr},
        {"SEMI;COLON", -1, nullptr},
    };
    for (const Case &c : cases) {
        // A writable copy is needed because the name is trimmed in place. Copying one byte less
        // than the zeroed buffer holds keeps the terminator.
        char buf[48] = {0};
        std::strncpy(buf, c.in, sizeof buf - 1);
        EXPECT_EQ(CS_nampp(buf), c.rc) << "'" << c.in << "'";
        if (c.rc == 0)
            EXPECT_STREQ(buf, c.out);
        else
            EXPECT_FALSE(cstest::lastMessage().empty());
    }
}

namespace {

// A definition that passes for TM as it stands, so a case reports only what its edit breaks. The
// ranges stay zero, which counts as no range given. Other projections need their own parameters
// from the edit, such as zone and hemisphere for UTM.
CsCsdef baseDef(const char *prj)
{
    CsCsdef d{};
    std::strcpy(d.key_nm, "CHECK:");
    std::strcpy(d.dat_knm, "NAD83");
    std::strcpy(d.elp_knm, "GRS1980");
    std::strcpy(d.prj_knm, prj);
    std::strcpy(d.unit, "METER");
    d.scl_red = 1.0;
    d.map_scl = 1.0;
    d.quad = 1;
    return d;
}

// The edit is applied to a fresh baseDef of prj; codes is the complete list expected, in the order
// reported, and empty for a good definition.
struct CheckCase {
    const char *name;
    const char *prj;
    std::function<void(CsCsdef &)> edit;
    std::vector<int> codes;
};

} // namespace

TEST(CsChecks, CodesForBadParameters)
{
    // Each edit fills in what the projection needs besides the fault under test: zone 61 comes
    // with a valid hemisphere, and hemisphere 0 with a valid zone. Parallels of 30 and -30 are
    // refused because the cone of a Lambert projection then degenerates to a cylinder.
    const std::vector<CheckCase> cases = {
        {"good TM", "TM", [](CsCsdef &d) { d.prj_prm1 = 9; d.scl_red = 0.9996; }, {}},
        {"TM origin latitude", "TM", [](CsCsdef &d) { d.org_lat = 95; }, {203}},
        {"TM central meridian", "TM", [](CsCsdef &d) { d.prj_prm1 = 300; }, {205}},
        {"TM scale", "TM", [](CsCsdef &d) { d.scl_red = 2.0; }, {227}},
        {"UTM zone", "UTM", [](CsCsdef &d) { d.prj_prm1 = 61; d.prj_prm2 = 1; }, {246}},
        {"UTM hemisphere", "UTM", [](CsCsdef &d) { d.prj_prm1 = 11; d.prj_prm2 = 0; }, {247}},
        {"LCC opposite parallels", "LM2SP", [](CsCsdef &d) { d.prj_prm1 = 30; d.prj_prm2 = -30; }, {217}},
        {"LCC parallel off range", "LM2SP", [](CsCsdef &d) { d.prj_prm1 = 95; d.prj_prm2 = 30; }, {213}},
        {"oblique azimuth", "RSKEWC", [](CsCsdef &d) { d.prj_prm2 = 45; d.prj_prm3 = 400; }, {201}},
        {"oblique azimuth due north", "RSKEWC", [](CsCsdef &d) { d.prj_prm2 = 45; d.prj_prm3 = 0; }, {202}},
        {"polar origin", "PSTRO", [](CsCsdef &d) { d.org_lat = 60; }, {244}},
        {"unknown projection", "NOPRJ", [](CsCsdef &) {}, {204}},
        {"unknown unit", "TM", [](CsCsdef &d) { std::strcpy(d.unit, "CUBIT"); }, {206}},
        {"range", "TM",
         [](CsCsdef &d) {
             // Three faults at once: longitude 10 to 5 and x 5 to 1 run backwards, and latitude 95
             // lies beyond the pole. The y range 0 to 10 is good and adds no code.
             d.ll_min[0] = 10; d.ll_max[0] = 5; d.ll_min[1] = 0; d.ll_max[1] = 95;
             d.xy_min[0] = 5; d.xy_max[0] = 1; d.xy_min[1] = 0; d.xy_max[1] = 10;
         },
         {238, 239, 241}},
        {"bad key", "TM", [](CsCsdef &d) { std::strcpy(d.key_nm, "BAD KEY"); }, {235}},
    };
    for (const CheckCase &c : cases) {
        CsCsdef d = baseDef(c.prj);
        c.edit(d);
        int codes[12] = {0};
        const int n = CS_cschk(&d, cs_CSCHK_REPORT, codes, 12);
        // The count must match before the loop, which indexes the expected list by n.
        ASSERT_EQ(n, static_cast<int>(c.codes.size())) << c.name;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(codes[i], c.codes[i]) << c.name;
    }
}

TEST(CsChecks, ListIsCappedAndTextsFollowCodes)
{
    CsCsdef d = baseDef("KROVAK");
    std::strcpy(d.unit, "CUBIT");
    d.quad = 9;
    d.map_scl = -1;
    d.x_off = 1e12;
    d.y_off = -1e12;
    d.org_lng = 400;
    d.org_lat = 100;
    d.prj_prm1 = 100;
    d.prj_prm2 = 10;
    d.prj_prm3 = 100;
    d.scl_red = 3;
    // The maxima are still 0, so a minimum of 1 turns both ranges around on both axes.
    d.ll_min[0] = 1;
    d.ll_min[1] = 1;
    d.xy_min[0] = 1;
    d.xy_min[1] = 1;
    int codes[4] = {0};
    const int n = CS_cschk(&d, cs_CSCHK_REPORT, codes, 4);
    // The result counts all problems, 15, though only 4 codes have room. A new check that this
    // definition fails changes the number, and one placed early also changes the two codes below.
    EXPECT_EQ(n, 15);
    EXPECT_EQ(codes[0], 206);
    EXPECT_EQ(codes[1], 207);

    // Without the report flag only the first problem counts.
    EXPECT_EQ(CS_cschk(&d, 0, codes, 4), 1);

    // CS_erpt turns a code into the last message; 246 and 217 are the zone and opposite parallels
    // codes of the table above.
    CS_erpt(246);
    EXPECT_NE(cstest::lastMessage().find("zone"), std::string::npos);
    CS_erpt(217);
    EXPECT_NE(cstest::lastMessage().find("opposite"), std::string::npos);
}

// A datum name is looked up only on request: NODATUM passes with the report flag alone, and the
// two dictionary flags add one code each, datum first.
TEST(CsChecks, DictionaryFlagsLookUpDatumAndEllipsoid)
{
    qvtest::TempFolder user;
    cstest::useFolders(user);
    CsCsdef d = baseDef("TM");
    std::strcpy(d.dat_knm, "NODATUM");
    int codes[12];
    EXPECT_EQ(CS_cschk(&d, cs_CSCHK_REPORT, codes, 12), 0);
    ASSERT_EQ(CS_cschk(&d, cs_CSCHK_REPORT | cs_CSCHK_DATUM | cs_CSCHK_ELLPS, codes, 12), 2);
    EXPECT_EQ(codes[0], 236);
    EXPECT_EQ(codes[1], 237);
}

// Set-ups filled by hand, as broadcast projections are, against PROJ with
// the same parameters.
TEST(CsSetups, ForwardMatchesProj)
{
    const double a = 6378137.0, f = 1.0 / 298.257222101;
    // ecent takes the first eccentricity itself, about 0.0818, not its square, about 0.0067.
    const double e = std::sqrt(2 * f - f * f);
    // fill and proj must state the same projection in two notations. For one parallel, org_lat is
    // both the origin and the standard parallel, hence lat_1 and lat_0 of 18; for the oblique
    // case, prj_prm3 is given as both alpha and gamma.
    struct Case {
        const char *name;
        unsigned short code;
        std::function<void(CsCsdef &)> fill;
        int (*setup)(CsCsprm *);
        int (*forward)(const CsProjection *, double[2], const double[2]);
        const char *proj;
    } cases[] = {
        {"transverse Mercator", cs_PRJCOD_TRMER,
         [](CsCsdef &d) { d.prj_prm1 = 15; d.org_lat = 0; d.x_off = 500000; d.y_off = 0; d.scl_red = 0.9999; },
         CStrmerS, CStrmerF, "+proj=tmerc +lon_0=15 +lat_0=0 +k_0=0.9999 +x_0=500000"},
        {"Lambert two parallels", cs_PRJCOD_LM2SP,
         [](CsCsdef &d) { d.prj_prm1 = 49; d.prj_prm2 = 44; d.org_lng = 3; d.org_lat = 46.5; d.x_off = 700000; d.y_off = 6600000; },
         CSlmbrtS, CSlmbrtF, "+proj=lcc +lat_1=49 +lat_2=44 +lon_0=3 +lat_0=46.5 +x_0=700000 +y_0=6600000"},
        {"Lambert one parallel", cs_PRJCOD_LM1SP,
         [](CsCsdef &d) { d.org_lng = -77; d.org_lat = 18; d.x_off = 750000; d.y_off = 650000; d.scl_red = 1.0; },
         CSlmbrtS, CSlmbrtF, "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=750000 +y_0=650000"},
        {"oblique Mercator", cs_PRJCOD_RSKEWC,
         [](CsCsdef &d) { d.prj_prm1 = 102.25; d.prj_prm2 = 4; d.prj_prm3 = 323.0257905; d.scl_red = 0.99984; d.x_off = 804671; d.y_off = 0; },
         CSoblqmS, CSoblqmF, "+proj=omerc +lonc=102.25 +lat_0=4 +alpha=323.0257905 +gamma=323.0257905 +k=0.99984 +x_0=804671"},
    };
    for (const Case &c : cases) {
        CsCsprm prm{};
        // The code must be set before the set-up runs, as the set-up checks it; both Lambert kinds
        // share one set-up function.
        prm.prj_code = c.code;
        c.fill(prm.csdef);
        prm.csdef.scale = 1.0;
        prm.datum.e_rad = a;
        prm.datum.ecent = e;
        // The set-up fills prm.proj, which is all that the forward function gets to read.
        ASSERT_EQ(c.setup(&prm), 0) << c.name << ": " << cstest::lastMessage();
        const std::string text = std::string(c.proj) + " +ellps=GRS80";
        PJ *pj = proj_create(PJ_DEFAULT_CTX, text.c_str());
        ASSERT_NE(pj, nullptr) << text;
        // The step moves longitude, latitude or both: 17.7, 18.2 and 18.9 north for one parallel,
        // 101.5 to 102.7 east for the oblique case. The others run from 3.5 east, 46.5 north to
        // 4.7 east, 47.7 north, which puts transverse Mercator over 10 degrees from its meridian
        // of 15.
        for (double dlat : {-0.5, 0.0, 0.7}) {
            const double ll[2] = {c.code == cs_PRJCOD_RSKEWC ? 102.0 + dlat : c.code == cs_PRJCOD_LM1SP ? -77.2 : 4.0 + dlat,
                                  c.code == cs_PRJCOD_RSKEWC ? 4.0 : c.code == cs_PRJCOD_LM1SP ? 18.2 + dlat : 47.0 + dlat};
            double xy[2];
            ASSERT_EQ(c.forward(&prm.proj, xy, ll), 0) << c.name;
            // PROJ takes radians here, while the forward functions take degrees; both want
            // longitude first.
            PJ_COORD in = proj_coord(proj_torad(ll[0]), proj_torad(ll[1]), 0, 0);
            PJ_COORD out = proj_trans(pj, PJ_FWD, in);
            // Within a tenth of a millimetre, as both sides are in metres.
            EXPECT_NEAR(xy[0], out.xy.x, 1e-4) << c.name;
            EXPECT_NEAR(xy[1], out.xy.y, 1e-4) << c.name;
        }
        proj_destroy(pj);
    }
    // A set-up refuses a projection that is not its own.
    CsCsprm wrong{};
    wrong.prj_code = cs_PRJCOD_LM2SP;
    // The ellipsoid is filled in so that a missing one cannot be the reason for the refusal.
    wrong.datum.e_rad = a;
    wrong.datum.ecent = e;
    EXPECT_EQ(CStrmerS(&wrong), -1);
}

TEST(CsGridFactors, ScaleConvergenceAndRange)
{
    qvtest::TempFolder user;
    cstest::useFolders(user);
    CsCsprm *prm = CS_csloc("UTM84-32N");
    ASSERT_NE(prm, nullptr);
    // Zone 32 has its central meridian at 6 * 32 - 183 = 9 degrees, where the scale is exactly the
    // zone's 0.9996 and grid north is true north.
    const double onMeridian[2] = {9.0, 48.0};
    EXPECT_NEAR(CS_scale(prm, onMeridian), 0.9996, 1e-9);
    EXPECT_NEAR(CS_cnvrg(prm, onMeridian), 0.0, 1e-9);
    const double east[2] = {11.0, 48.0};
    // Convergence grows with the longitude difference times the sine of the latitude.
    EXPECT_NEAR(std::fabs(CS_cnvrg(prm, east)), 2.0 * std::sin(48.0 * M_PI / 180.0), 0.01);
    EXPECT_GT(CS_scale(prm, east), 0.9996);

    const double inside[1][3] = {{500000.0, 5300000.0, 0.0}};
    // Northings of a northern zone start from 0 at the equator, so -100000 lies south of it and
    // out of range, while 5300000 is near 48 north.
    const double outside[1][3] = {{500000.0, -100000.0, 0.0}};
    EXPECT_EQ(CS_xychk(prm, 1, inside), 0);
    EXPECT_NE(CS_xychk(prm, 1, outside), 0);
    CS_free(prm);
}
