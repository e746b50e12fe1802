// Datum shifts and projections of the received messages against PROJ's cct
// and GeographicLib's projection tools on the same points.

#include "RtcmFrames.h"

#include "../platform/csmap/ProjPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace rtcmtest;

namespace {

constexpr double kWgsA = 6378137.0, kWgsB = 6356752.314;
constexpr double kBesselA = 6377397.155, kBesselB = 6356078.963;

// Seventeen significant digits let a double survive the trip through text unchanged, so the peer
// computes with exactly the parameter used here.
std::string fmt(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Axes as the message carries them (whole millimetres).
double carriedMajor(double a) { return double(rawMajor(a)) * 0.001 + 6370000.0; }
double carriedMinor(double b) { return double(rawMinor(b)) * 0.001 + 6350000.0; }

// The peer gets the axes after the message's rounding, which keeps quantisation out of the
// comparison. The leading space lets the result be appended to any step.
std::string ellipsoid(double a, double b)
{
    return " +a=" + fmt(carriedMajor(a)) + " +b=" + fmt(carriedMinor(b));
}

// Longitude, latitude in degrees and height in metres, the order cct reads. The set's methods take
// latitude first, so the tests swap the first two.
const std::vector<std::vector<double>> kPoints = {
    {10.0, 51.0, 100.0}, {7.5, 48.2, 0.0}, {13.9, 53.8, 2500.0}, {9.1, 47.4, -30.0}};

// cct reads four columns, x, y, z and time; the time is fixed at zero.
std::vector<std::vector<double>> withTime(const std::vector<std::vector<double>>& pts)
{
    std::vector<std::vector<double>> out;
    for (const auto& p : pts)
        out.push_back({p[0], p[1], p[2], 0.0});
    return out;
}

std::vector<std::vector<double>> runCct(const std::string& pipeline, const std::vector<std::vector<double>>& pts)
{
    // PROJ's steps work in radians, so the pipeline converts degrees on entry and back on exit,
    // while the height passes through. The text is split at spaces, so no value may contain one;
    // SkipEmptyParts absorbs doubled spaces.
    const std::string text = "-d 12 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad " + pipeline +
                             " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
    return cstest::runTool("cct", QString::fromStdString(text).split(' ', Qt::SkipEmptyParts), withTime(pts));
}

struct DatumCase
{
    const char* name;
    int number;
    unsigned computation;
    unsigned height;
    const char* step;   // the peer's middle step; the values follow
};

// Only computation and height vary between cases. The rotation origin is set for each of them but
// reaches the wire only in a 1022, since datumBody leaves it out otherwise.
DatumRaw datumFor(const DatumCase& c)
{
    DatumRaw r = besselShift();
    r.computation = c.computation;
    r.height = c.height;
    r.xp = 3941000000;   // rotation origin near the points, mm
    r.yp = 693000000;
    r.zp = 4963000000;
    return r;
}

class RtcmDatum : public ::testing::TestWithParam<DatumCase>
{
};

// Sends one datum message through the decoder, rebuilds the same shift as a PROJ pipeline from the
// raw values and compares the shifted points.
TEST_P(RtcmDatum, ShiftAgreesWithCct)
{
    if (!cstest::haveTool("cct"))
        GTEST_SKIP() << "cct of PROJ is not installed";
    const DatumCase& c = GetParam();
    const DatumRaw r = datumFor(c);
    CRTCMTransformaitonMessages set;
    feed(set, frame(datumBody(c.number, r)));
    // Stops here if decoding failed, so that a refused message does not show up later as a wrong
    // coordinate.
    ASSERT_EQ(set.Received(), c.number == 1021 ? int(RtcmBit1021) : int(RtcmBit1022));

    // Raw units become the metres, arc-seconds and ppm that PROJ expects: dx -582000 gives -582 m,
    // r1 -51000 gives -1.02 and ds -829900 gives -8.299.
    const double dx = double(r.dx) * 0.001, dy = double(r.dy) * 0.001, dz = double(r.dz) * 0.001;
    const double r1 = double(r.r1) * 0.00002, r2 = double(r.r2) * 0.00002, r3 = double(r.r3) * 0.00002;
    const double ds = double(r.ds) * 0.00001;
    const std::string src = ellipsoid(kWgsA, kWgsB), dst = ellipsoid(kBesselA, kBesselB);
    std::string pipeline;
    const std::string step = c.step;
    // This step works directly on geographic coordinates and takes the ellipsoid change as target
    // minus source: da is 6377397.155 - 6378137 = -739.845 m and df about -1.004e-5. It has no
    // rotations or scale, so r1 to r3 and ds are not passed.
    if (step == "molodensky") {
        const double as = carriedMajor(kWgsA), bs = carriedMinor(kWgsB);
        const double at = carriedMajor(kBesselA), bt = carriedMinor(kBesselB);
        pipeline = "+step +proj=molodensky" + src + " +da=" + fmt(at - as) + " +df=" +
                   fmt((1 - bt / at) - (1 - bs / as)) + " +dx=" + fmt(dx) + " +dy=" + fmt(dy) + " +dz=" + fmt(dz);
    } else {
        // The convention fixes the sign of the rotations; under position_vector the same three
        // values would turn the other way.
        std::string shift = " +x=" + fmt(dx) + " +y=" + fmt(dy) + " +z=" + fmt(dz) + " +rx=" + fmt(r1) +
                            " +ry=" + fmt(r2) + " +rz=" + fmt(r3) + " +s=" + fmt(ds) + " +convention=coordinate_frame";
        // Here the rotation is about a point near the data instead of the geocentre, so its
        // coordinates are added, converted from millimetres.
        if (step == "molobadekas")
            shift += " +px=" + fmt(double(r.xp) * 0.001) + " +py=" + fmt(double(r.yp) * 0.001) + " +pz=" +
                     fmt(double(r.zp) * 0.001);
        // The shift acts on geocentric coordinates: the source axes lead into them and the target
        // axes lead back out. Swapping src and dst would give wrong latitudes and heights.
        pipeline = "+step +proj=cart" + src + " +step +proj=" + step + shift + " +step +inv +proj=cart" + dst;
    }
    const auto out = runCct(pipeline, kPoints);
    // The loop below indexes out by point, so a short answer from the tool must end the test
    // first.
    ASSERT_EQ(out.size(), kPoints.size()) << pipeline;
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        // ApplyDatumShift overwrites its arguments, so each point starts from fresh copies.
        double lat = kPoints[i][1], lon = kPoints[i][0], h = kPoints[i][2];
        ASSERT_EQ(set.ApplyDatumShift(lat, lon, h), 1) << c.name;
        EXPECT_NEAR(lon, out[i][0], 1e-8) << c.name << " point " << i;   // about 1 mm
        EXPECT_NEAR(lat, out[i][1], 1e-8) << c.name << " point " << i;
        // Indicators 0 and 2 shift the position only.
        const double expectedHeight = (c.height == 1 || c.height == 3) ? out[i][2] : kPoints[i][2];
        EXPECT_NEAR(h, expectedHeight, 0.001) << c.name << " point " << i;
    }
}

// Computations 0 and 1 are both checked against the full helmert step, and the six cases together
// use height indicators 0 to 3.
INSTANTIATE_TEST_SUITE_P(Methods, RtcmDatum,
                         ::testing::Values(DatumCase{"bursa_h0", 1021, 0, 0, "helmert"},
                                           DatumCase{"seven_h1", 1021, 1, 1, "helmert"},
                                           DatumCase{"seven_h2", 1021, 1, 2, "helmert"},
                                           DatumCase{"molodensky_h1", 1022, 2, 1, "molodensky"},
                                           DatumCase{"molodensky_h0", 1022, 2, 0, "molodensky"},
                                           DatumCase{"badekas_h3", 1022, 3, 3, "molobadekas"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtcmDatumRules, RefusedAndRepeatedMessages)
{
    DatumCase c{"", 1021, 5, 0, ""};
    DatumRaw r = datumFor(c);
    {
        // An unknown method is stored but not valid, and no bit is set.
        CRTCMTransformaitonMessages set;
        feed(set, frame(datumBody(1021, r)));
        EXPECT_EQ(set.m1021.valid, 0);
        EXPECT_EQ(set.m1021.values.computation, 5);
        EXPECT_EQ(set.Received(), 0);
        double lat = 50, lon = 10, h = 0;
        EXPECT_EQ(set.ApplyDatumShift(lat, lon, h), 0);
    }
    {
        // Target axes with b > a describe no ellipsoid.
        DatumRaw bad = datumFor({"", 1021, 1, 0, ""});
        // The raw values are 0 and 30000000, which still fit their 24 and 25 bits, so the axes
        // arrive intact and the refusal comes from their relation.
        bad.at = rawMajor(6370000.0);
        bad.bt = rawMinor(6380000.0);
        CRTCMTransformaitonMessages set;
        feed(set, frame(datumBody(1021, bad)));
        EXPECT_EQ(set.m1021.valid, 0);
        EXPECT_EQ(set.Received(), 0);
    }
    {
        // A second message of the same system is ignored while the first holds;
        // another system replaces it.
        CRTCMTransformaitonMessages set;
        DatumRaw first = datumFor({"", 1021, 1, 0, ""});
        feed(set, frame(datumBody(1021, first)));
        DatumRaw second = first;
        // The changed dx shows which message is held: -582.0 means the first one, 0.0 the second.
        second.dx = 0;
        feed(set, frame(datumBody(1021, second)));
        EXPECT_DOUBLE_EQ(set.m1021.values.dX, -582.0);
        second.id = 2;
        feed(set, frame(datumBody(1021, second)));
        EXPECT_DOUBLE_EQ(set.m1021.values.dX, 0.0);
        // A refused message of another system empties the object but keeps the bit.
        DatumRaw refused = first;
        refused.id = 3;
        refused.computation = 7;
        feed(set, frame(datumBody(1021, refused)));
        EXPECT_EQ(set.Received(), int(RtcmBit1021));
        EXPECT_EQ(set.m1021.valid, 0);
        double lat = 50, lon = 10, h = 0;
        EXPECT_EQ(set.ApplyDatumShift(lat, lon, h), 0);
        // A failed shift leaves the caller's latitude as it was.
        EXPECT_EQ(lat, 50.0);
    }
}

// --- projections --------------------------------------------------------------------

struct ProjectionCase
{
    const char* name;
    // The unframed message; the test adds the frame and also reads the message number from the
    // first bytes.
    std::vector<unsigned char> body;
    std::string cct;          // the peer's projection, on the Bessel axes
    const char* geographic;   // GeographicLib tool, or null
    std::vector<std::string> geographicArgs;
    double falseEasting, falseNorthing;
};

std::vector<ProjectionCase> projectionCases()
{
    const std::string ell = ellipsoid(kBesselA, kBesselB);
    // GeographicLib takes the major axis and the flattening, so f is derived from the same carried
    // axes that PROJ gets as a and b.
    const double a = carriedMajor(kBesselA), f = 1 - carriedMinor(kBesselB) / a;
    // Passes an angle through the message's rounding: 9 degrees comes back as 8.999999998, and the
    // peer must use that value too.
    auto deg = [](double d) { return double(rawAngle(d)) * 0.000000011; };
    const double k = (double(rawScale(0.9996)) * 0.00001 + 993000.0) * 0.000001;
    std::vector<ProjectionCase> v;
    v.push_back({"tmerc",
                 tmBody(1, 1, rawAngle(0.0), rawAngle(9.0), rawScale(0.9996), 3500000000, -1000),
                 "+proj=tmerc +lat_0=" + fmt(deg(0.0)) + " +lon_0=" + fmt(deg(9.0)) + " +k_0=" + fmt(k) +
                     " +x_0=3500000 +y_0=-1" + ell,
                 "TransverseMercatorProj",
                 {"-l", fmt(deg(9.0)), "-k", fmt(k), "-e", fmt(a), fmt(f)},
                 3500000.0, -1.0});
    v.push_back({"lcc",
                 lccBody(1, 4, rawAngle(51.0), rawAngle(10.5), rawAngle(48.666667), rawAngle(53.666667),
                         500000000, 200000),
                 "+proj=lcc +lat_0=" + fmt(deg(51.0)) + " +lon_0=" + fmt(deg(10.5)) + " +lat_1=" +
                     fmt(deg(48.666667)) + " +lat_2=" + fmt(deg(53.666667)) + " +x_0=500000 +y_0=200" + ell,
                 "ConicProj",
                 {"-c", fmt(deg(48.666667)), fmt(deg(53.666667)), "-l", fmt(deg(10.5)), "-e", fmt(a), fmt(f)},
                 500000.0, 200.0});
    // With no rectified difference sent, gamma equals alpha for the peer. There is no
    // GeographicLib tool for this case, so the two zero offsets at the end are never read.
    v.push_back({"omerc",
                 omBody(1, 7, 0, rawAngle(50.0), rawAngle(10.0), std::uint64_t(rawAngle(53.31582)), 0,
                        rawScale(0.99984), 590476870, 442857650),
                 "+proj=omerc +lat_0=" + fmt(deg(50.0)) + " +lonc=" + fmt(deg(10.0)) + " +alpha=" +
                     fmt(deg(53.31582)) + " +gamma=" + fmt(deg(53.31582)) + " +k_0=" + fmt(double(rawScale(0.99984)) * 0.00001 * 1e-6 + 0.993) +
                     " +x_0=590476.87 +y_0=442857.65" + ell,
                 nullptr,
                 {},
                 0, 0});
    // A Borneo-style rectified skew orthomorphic grid: the rectified grid
    // stands at 53.1301 degrees, the initial line at 53.3158; the message
    // sends the difference, which turns the grid by 0.19 degrees (some
    // 300 m at 100 km from the centre).
    const double alpha = 53.3158204722, gamma = 53.1301023611;
    // -0.1857181111 degrees gives -16883465 units, inside the 26 signed bits of the field. The
    // peer's gamma below is built from the carried alpha plus this rounded difference, as the
    // message conveys it.
    const std::int64_t diff = std::llround((gamma - alpha) / 0.000000011);
    v.push_back({"omerc_rectified",
                 omBody(1, 7, 1, rawAngle(50.0), rawAngle(10.0), std::uint64_t(rawAngle(alpha)), diff,
                        rawScale(0.99984), 590476870, 442857650),
                 "+proj=omerc +lat_0=" + fmt(deg(50.0)) + " +lonc=" + fmt(deg(10.0)) + " +alpha=" +
                     fmt(deg(alpha)) + " +gamma=" + fmt(deg(alpha) + double(diff) * 0.000000011) +
                     " +k_0=" + fmt(double(rawScale(0.99984)) * 0.00001 * 1e-6 + 0.993) +
                     " +x_0=590476.87 +y_0=442857.65" + ell,
                 nullptr,
                 {},
                 0, 0});
    return v;
}

class RtcmProjection : public ::testing::TestWithParam<ProjectionCase>
{
};

TEST_P(RtcmProjection, AgreesWithPeers)
{
    if (!cstest::haveTool("cct"))
        GTEST_SKIP() << "cct of PROJ is not installed";
    const ProjectionCase& c = GetParam();
    CRTCMTransformaitonMessages set;
    // The projection takes its ellipsoid from the target axes of a datum message, so one with the
    // Bessel axes used by the peers is fed as well.
    DatumRaw d = datumFor({"", 1021, 1, 0, ""});
    feed(set, frame(datumBody(1021, d)));
    feed(set, frame(c.body));
    // The message number fills the first 12 bits: 1025 is 0x401, 1026 is 0x402 and 1027 is 0x403.
    // The high half of the second byte therefore tells them apart.
    ASSERT_EQ(set.Received() & ~int(RtcmBit1021), int(c.body[0] == 0x40 && (c.body[1] >> 4) == 1 ? RtcmBit1025
                                                       : (c.body[1] >> 4) == 2 ? RtcmBit1026 : RtcmBit1027));

    // Given a single projection, cct accepts degrees itself, so the unit conversions of runCct are
    // not needed.
    const auto out = cstest::runTool("cct", QString::fromStdString("-d 6 " + c.cct).split(' ', Qt::SkipEmptyParts),
                                     withTime(kPoints));
    ASSERT_EQ(out.size(), kPoints.size()) << c.cct;
    std::vector<std::vector<double>> geo;
    // The second peer is optional: without the tool geo stays empty and only the comparison with
    // cct remains.
    if (c.geographic && cstest::haveTool(c.geographic)) {
        QStringList args;
        for (const auto& a : c.geographicArgs)
            args << QString::fromStdString(a);
        // These tools read latitude before longitude, the reverse of kPoints.
        std::vector<std::vector<double>> latLon;
        for (const auto& p : kPoints)
            latLon.push_back({p[1], p[0]});
        geo = cstest::runTool(c.geographic, args, latLon);
        ASSERT_EQ(geo.size(), kPoints.size());
    }
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        double n = 0, e = 0;
        // Results come back northing first, whereas both peers print easting first.
        ASSERT_EQ(set.ApplyProjection(kPoints[i][1], kPoints[i][0], n, e), 1) << c.name;
        EXPECT_NEAR(e, out[i][0], 0.001) << c.name << " point " << i;
        EXPECT_NEAR(n, out[i][1], 0.001) << c.name << " point " << i;
        if (!geo.empty()) {
            // GeographicLib's tools leave out the false origin; ConicProj
            // measures northing from the origin latitude.
            EXPECT_NEAR(e, geo[i][0] + c.falseEasting, 0.001) << c.name << " point " << i;
            // The northings are comparable here because the origin latitude is 0, leaving only the
            // false northing of -1 m to add.
            if (std::string(c.name) == "tmerc") {
                EXPECT_NEAR(n, geo[i][1] + c.falseNorthing, 0.001) << c.name << " point " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, RtcmProjection, ::testing::ValuesIn(projectionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtcmProjectionRules, SelectionAndRefusals)
{
    DatumRaw d = datumFor({"", 1021, 1, 0, ""});
    const auto lcc = frame(lccBody(1, 4, rawAngle(51.0), rawAngle(10.5), rawAngle(48.0), rawAngle(53.0), 0, 0));
    double n = 0, e = 0;
    {
        // Without a datum message there are no target axes.
        CRTCMTransformaitonMessages set;
        feed(set, lcc);
        EXPECT_EQ(set.ApplyProjection(51, 10, n, e), 0);
    }
    {
        // A 1026 of the one-parallel type carries no scale: refused.
        CRTCMTransformaitonMessages set;
        feed(set, frame(datumBody(1021, d)));
        feed(set, frame(lccBody(1, 3, rawAngle(51.0), rawAngle(10.5), 0, 0, 0, 0)));
        EXPECT_EQ(set.m1026.valid, 0);
        EXPECT_EQ(set.Received(), int(RtcmBit1021));
        EXPECT_EQ(set.ApplyProjection(51, 10, n, e), 0);
    }
    {
        // 1025 accepted, then replaced by a refused one of another system: it
        // still stands first and fails, although 1026 could project.
        CRTCMTransformaitonMessages set;
        feed(set, frame(datumBody(1021, d)));
        feed(set, frame(tmBody(1, 1, 0, rawAngle(9.0), rawScale(0.9996), 0, 0)));
        feed(set, lcc);
        ASSERT_EQ(set.ApplyProjection(51, 10, n, e), 1);
        feed(set, frame(tmBody(2, 2, 0, rawAngle(9.0), rawScale(0.9996), 0, 0)));
        EXPECT_EQ(set.Received(), int(RtcmBit1021 | RtcmBit1025 | RtcmBit1026));
        EXPECT_EQ(set.ApplyProjection(51, 10, n, e), 0);
        QString text;
        // The text passes over the invalid 1025 and names the 1026, unlike ApplyProjection, which
        // stops at the 1025.
        EXPECT_EQ(set.GetProjectionText(text), set.m1026.methodName + " (1026)");
    }
    {
        // With 1021 and 1022 both held, 1021's target axes drive the projection.
        CRTCMTransformaitonMessages one, both;
        DatumRaw other = datumFor({"", 1022, 2, 0, ""});
        // These axes are about a kilometre longer than the Bessel ones, so taking them by mistake
        // would change the northing clearly. The 1022 is also fed first, which shows that 1021 is
        // preferred whatever the order of arrival.
        other.at = rawMajor(6378388.0);
        other.bt = rawMinor(6356911.946);
        feed(one, frame(datumBody(1021, d)));
        feed(both, frame(datumBody(1022, other)));
        feed(both, frame(datumBody(1021, d)));
        for (auto* s : {&one, &both})
            feed(*s, frame(tmBody(1, 1, 0, rawAngle(9.0), rawScale(0.9996), 0, 0)));
        double n1, e1, n2, e2;
        ASSERT_EQ(one.ApplyProjection(51, 10, n1, e1), 1);
        ASSERT_EQ(both.ApplyProjection(51, 10, n2, e2), 1);
        // Exact equality is intended: both sets should run the same calculation on the same axes.
        EXPECT_EQ(n1, n2);
        EXPECT_EQ(e1, e2);
    }
}

} // namespace
