// Datum-shift handles and key-to-key datum conversions against PROJ's cct
// running the Helmert, Molodensky and Molodensky-Badekas operations with the
// same parameters.  Our datums hold rotations in the coordinate-frame
// convention; the peer pipelines state their convention explicitly, some in
// the position-vector form, so a sign slip in either shows.

#include "CsTestSupport.h"
#include "ProjPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Builds a datum in memory from an equatorial radius and an inverse flattening, with translations
// in metres, rotations in arc seconds and scale in parts per million. The other ellipsoid values
// are derived: 6378388 and 297 give a polar radius of about 6356911.95 and an eccentricity of
// about 0.08199. Fields not set here stay zero, so a ten-parameter datum needs its xtra values
// filled in afterwards.
CsDatum makeDatum(double a, double invf, double dx, double dy, double dz, double rx, double ry, double rz,
                  double ppm, short technique)
{
    CsDatum d{};
    d.e_rad = a;
    // An inverse flattening of zero stands for a sphere: the flattening becomes 0 and the polar
    // radius equals the equatorial one.
    d.flat = invf > 0 ? 1.0 / invf : 0.0;
    d.p_rad = a * (1.0 - d.flat);
    d.ecent = std::sqrt(2 * d.flat - d.flat * d.flat);
    d.delta_X = dx;
    d.delta_Y = dy;
    d.delta_Z = dz;
    d.rot_X = rx;
    d.rot_Y = ry;
    d.rot_Z = rz;
    d.bwscale = ppm;
    d.to84_via = technique;
    return d;
}

// The target in the peer comparisons. Its shift is all zeros, so the whole movement comes from the
// source datum.
const CsDatum kWgs84 = makeDatum(6378137.0, 298.257223563, 0, 0, 0, 0, 0, 0, 0, 6);

// Selects both the function that creates the handle and the one that applies it. The two switches
// in the test must pair them alike, so a new value needs a case in each.
enum class Init { Bursa, Seven, Molodensky, Ten };

struct ShiftCase {
    const char *name;
    Init init;
    CsDatum src;
    // Holds just the middle steps, to be placed between kDegIn and kDegOut. Null means the test
    // composes the Molodensky step itself.
    const char *peer;   // the same shift as a PROJ pipeline on degrees
};

// The geodetic steps of PROJ work in radians, while the points are in degrees. The space that ends
// this text and the one that begins kDegOut keep the joined steps apart when the pipeline is split
// into arguments. Heights pass through the unit conversion unchanged.
const char *kDegIn = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad ";
const char *kDegOut = " +step +proj=unitconvert +xy_in=rad +xy_out=deg";

// Each row states its parameters twice, once for the library and once for PROJ, so a change must
// be made on both sides. BursaWolf uses the position-vector form, where rotations change sign:
// -0.202 in the datum is +rx=0.202 in the pipeline. The coordinate-frame rows carry the same signs
// on both sides.
std::vector<ShiftCase> shiftCases()
{
    CsDatum badekas = makeDatum(6378388.0, 297.0, -87.0, -98.0, -121.0, 0.4, -0.3, 1.1, 2.5, 29);
    // The point about which the rotation and scale are applied, given to the peer as +px, +py and
    // +pz.
    badekas.xtra[0] = 4200000.0;
    badekas.xtra[1] = 800000.0;
    badekas.xtra[2] = 4700000.0;
    return {
        {"BursaWolf", Init::Bursa,
         makeDatum(6377397.155, 299.1528128, 598.1, 73.7, 418.2, -0.202, -0.045, 2.455, 6.7, 3),
         "+step +proj=cart +ellps=bessel +step +proj=helmert +x=598.1 +y=73.7 +z=418.2 +rx=0.202 +ry=0.045 "
         "+rz=-2.455 +s=6.7 +convention=position_vector +step +inv +proj=cart +ellps=WGS84"},
        {"SevenParameter", Init::Seven,
         makeDatum(6377563.396, 299.3249646, 446.448, -125.157, 542.06, -0.15, -0.247, -0.842, -20.489, 9),
         "+step +proj=cart +ellps=airy +step +proj=helmert +x=446.448 +y=-125.157 +z=542.06 +rx=-0.15 "
         "+ry=-0.247 +rz=-0.842 +s=-20.489 +convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84"},
        {"Molodensky", Init::Molodensky, makeDatum(6378388.0, 297.0, -87.0, -98.0, -121.0, 0, 0, 0, 0, 1),
         nullptr},
        {"TenParameter", Init::Ten, badekas,
         "+step +proj=cart +ellps=intl +step +proj=molobadekas +x=-87 +y=-98 +z=-121 +rx=0.4 +ry=-0.3 +rz=1.1 "
         "+s=2.5 +px=4200000 +py=800000 +pz=4700000 +convention=coordinate_frame +step +inv +proj=cart "
         "+ellps=WGS84"},
    };
}

// No dictionary folders are set up, because these datums are built in memory and not looked up by
// key.
class DatumShift : public ::testing::TestWithParam<ShiftCase> {};

} // namespace

TEST_P(DatumShift, HandleAgreesWithCct)
{
    if (!cstest::haveTool("cct"))
        GTEST_SKIP() << "cct of PROJ is not installed";
    const ShiftCase &c = GetParam();
    std::string peer = std::string(kDegIn) + (c.peer ? c.peer : "") + kDegOut;
    if (!c.peer) {
        // The peer needs the flattening difference to full precision.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", 1.0 / 298.257223563 - 1.0 / 297.0);
        // Both differences are target minus source: 6378137 - 6378388 = -251 for the radius, and
        // about -1.4193e-5 for the flattening.
        peer = std::string(kDegIn) + "+step +proj=molodensky +ellps=intl +da=-251 +df=" + buf +
               " +dx=-87 +dy=-98 +dz=-121" + kDegOut;
    }

    CsDtShift *h = nullptr;
    switch (c.init) {
    case Init::Bursa: h = CS_bwInit(&c.src, &kWgs84); break;
    case Init::Seven: h = CS_7pInit(&c.src, &kWgs84); break;
    case Init::Molodensky: h = CS_moInit(&c.src, &kWgs84); break;
    case Init::Ten: h = CS_10pInit(&c.src, &kWgs84); break;
    }
    ASSERT_NE(h, nullptr) << cstest::lastMessage();

    // Longitude, latitude and height, in that order. The pipeline contains no axis swap, so cct
    // reads and writes the same order.
    const std::vector<std::vector<double>> pts = {
        {9.5, 50.1, 120.0}, {-1.5, 52.0, 0.0}, {13.4, 45.2, 1500.0}, {2.1, 41.4, -20.0}};
    QStringList args = QString::fromStdString(peer).split(' ', Qt::SkipEmptyParts);
    // Prepending works backwards: the number goes in first so that the arguments begin with -d 12,
    // which asks for twelve decimals.
    args.prepend("12");
    args.prepend("-d");
    std::vector<std::vector<double>> in;
    // cct reads four columns by default, the fourth being time, which these shifts do not use.
    for (const auto &p : pts)
        in.push_back({p[0], p[1], p[2], 0.0});
    const auto out = cstest::runTool("cct", args, in);
    ASSERT_EQ(out.size(), pts.size()) << peer;

    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double ll[3] = {pts[i][0], pts[i][1], pts[i][2]};
        double res[3];
        // Starts as a failure, so a kind without a case below cannot pass on an unset result.
        int rc = -1;
        switch (c.init) {
        case Init::Bursa: rc = CS_bw3dFowrd(res, ll, h); break;
        case Init::Seven: rc = CS_7p3dFowrd(res, ll, h); break;
        case Init::Molodensky: rc = CS_mo3dFowrd(res, ll, h); break;
        case Init::Ten: rc = CS_10p3dFowrd(res, ll, h); break;
        }
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(res[0], out[i][0], 1e-8) << c.name << " point " << i;   // about 1 mm
        EXPECT_NEAR(res[1], out[i][1], 1e-8) << c.name << " point " << i;
        EXPECT_NEAR(res[2], out[i][2], 0.001) << c.name << " point " << i;
    }
    CS_free(h);
}

// The names go to GoogleTest unchanged, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Techniques, DatumShift, ::testing::ValuesIn(shiftCases()),
                         [](const ::testing::TestParamInfo<ShiftCase> &info) { return std::string(info.param.name); });

TEST(DatumShiftHandles, MissingDatumGivesNoHandle)
{
    EXPECT_EQ(CS_bwInit(nullptr, &kWgs84), nullptr);
    // A zeroed datum has an equatorial radius of 0, which must be refused when the handle is
    // created.
    CsDatum noEllipsoid{};
    EXPECT_EQ(CS_7pInit(&noEllipsoid, &kWgs84), nullptr);
    double res[3];
    const double ll[3] = {1, 2, 3};
    // A null handle must be reported through the return code.
    EXPECT_EQ(CS_bw3dFowrd(res, ll, nullptr), -1);
}

// A shift from source to target expressed as the two datums' shifts to WGS 84:
// a target holding the shift with reversed signs undoes it exactly when only
// translations are involved.
TEST(DatumShiftHandles, ReversedTargetShiftUndoesTranslation)
{
    // All three datums share one ellipsoid, so the translation alone can move the point.
    const CsDatum grs = makeDatum(6378137.0, 298.257222101, 0, 0, 0, 0, 0, 0, 0, 9);
    const CsDatum there = makeDatum(6378137.0, 298.257222101, 100.0, -50.0, 25.0, 0, 0, 0, 0, 9);
    const CsDatum back = makeDatum(6378137.0, 298.257222101, -100.0, 50.0, -25.0, 0, 0, 0, 0, 9);
    // A target's shift is taken away and a source's is added. Going into back gives 0 - (-100) =
    // +100 in X, and coming out of there gives +100 as well, so both handles must move the point
    // alike.
    CsDtShift *a = CS_bwInit(&grs, &back);
    CsDtShift *b = CS_bwInit(&there, &grs);
    ASSERT_TRUE(a && b);
    const double ll[3] = {-117.0, 34.0, 100.0};
    double ra[3], rb[3];
    ASSERT_EQ(CS_bw3dFowrd(ra, ll, a), 0);
    ASSERT_EQ(CS_bw3dFowrd(rb, ll, b), 0);
    EXPECT_NEAR(ra[0], rb[0], 1e-11);
    EXPECT_NEAR(ra[1], rb[1], 1e-11);
    EXPECT_NEAR(ra[2], rb[2], 1e-6);
    // Two handles that did nothing would also agree. Here the point moves about 112 m east, or
    // roughly 0.0012 degrees of longitude, well above this limit.
    EXPECT_GT(std::fabs(ra[0] - ll[0]), 1e-4);   // the shift did move the point
    CS_free(a);
    CS_free(b);
}

// Key-to-key conversion applies each datum's own technique.
TEST(DatumShiftHandles, KeyConversionUsesDatumTechnique)
{
    if (!cstest::haveTool("cct"))
        GTEST_SKIP() << "cct of PROJ is not installed";
    qvtest::TempFolder user;
    cstest::useFolders(user);
    // The two rows need different operations: the first has rotations and scale, the second three
    // translations alone, so one technique applied to both datums would show.
    struct Row {
        const char *from;
        const char *peer;
    } rows[] = {
        {"LLDHDN", "+step +proj=cart +ellps=bessel +step +proj=helmert +x=598.1 +y=73.7 +z=418.2 +rx=0.202 "
                   "+ry=0.045 +rz=-2.455 +s=6.7 +convention=position_vector +step +inv +proj=cart +ellps=WGS84"},
        {"LL27", "+step +proj=cart +ellps=clrk66 +step +proj=helmert +x=-8 +y=160 +z=176 +step +inv +proj=cart "
                 "+ellps=WGS84"},
    };
    for (const Row &r : rows) {
        QStringList args = QString::fromStdString(std::string(kDegIn) + r.peer + kDegOut).split(' ', Qt::SkipEmptyParts);
        args.prepend("12");
        args.prepend("-d");
        const auto out = cstest::runTool("cct", args, {{9.5, 50.1, 100.0, 0.0}});
        ASSERT_EQ(out.size(), 1u) << r.from;
        double c[3] = {9.5, 50.1, 100.0};
        // The array is overwritten with the result, height included.
        ASSERT_EQ(CS_cnvrt3D(r.from, "LL84", c), 0) << cstest::lastMessage();
        EXPECT_NEAR(c[0], out[0][0], 1e-8) << r.from;
        EXPECT_NEAR(c[1], out[0][1], 1e-8) << r.from;
        EXPECT_NEAR(c[2], out[0][2], 0.001) << r.from;
        // The two-dimensional form keeps the height.
        double d[3] = {9.5, 50.1, 100.0};
        ASSERT_EQ(CS_cnvrt(r.from, "LL84", d), 0);
        EXPECT_EQ(d[2], 100.0);
        // Dropping the height change must not alter the horizontal result, so both forms have to
        // agree in longitude.
        EXPECT_NEAR(d[0], c[0], 1e-12);
    }
    // Datums realised by the correction service carry no shift.
    double n[3] = {-117.0, 34.0, 5.0};
    ASSERT_EQ(CS_cnvrt3D("LL83", "LL84", n), 0);
    // Exact equality, unlike the tolerances above: the position must come through without even a
    // rounding difference.
    EXPECT_EQ(n[0], -117.0);
    EXPECT_EQ(n[1], 34.0);
    // An unknown target key must be reported as -1.
    EXPECT_EQ(CS_cnvrt("LL84", "NOSUCH", n), -1);
}
