// The conversion service on a receiver's real message set.

#include "PositionFixture.h"
#include "coordsys/RtcmFrames.h"
#include "gnss/core/RtcmMessageSetSource.h"

#include <gtest/gtest.h>

using namespace postest;
using namespace rtcmtest;

namespace {

constexpr double kUntouched = -12345.0;

TEST_F(PositionTest, ReceivedMessagesDriveTheConversion)
{
    setJob("UTM84-32N");
    CRTCMTransformaitonMessages set;
    RtcmMessageSetSource source(set);
    RtcmTransformationUse use;
    use.used = use.useProjection = use.useGeoid = use.useTransformation = true;
    positionServices().rtcmUse = [&] { return use; };
    positionServices().rtcmSource = [&]() -> RtcmTransformationSource* { return &source; };

    const DatumRaw d = besselShift();
    feed(set, frame(datumBody(1021, d)));
    feed(set, frame(tmBody(1, 1, 0, rawAngle(9.0), rawScale(1.0), 3500000000, 0)));

    // No height grid received: the conversion fails on the undulation.
    double n = kUntouched, e = kUntouched, z = kUntouched;
    EXPECT_EQ(pos->WgsToGrid(47.0, 9.0, 100.0, &n, &e, &z), 4);
    EXPECT_EQ(z, kUntouched);

    GridRaw g;
    g.origin1 = 47 * 7200;
    g.origin2 = 9 * 7200;
    g.spacing1 = g.spacing2 = 240;
    g.horizontal = 0;
    for (int i = 0; i < 16; ++i)
        g.rh[i] = 0;
    g.meanHeight = 4750;   // 47.5 m
    feed(set, frame(gridBody(1023, g)));

    ASSERT_EQ(pos->WgsToGrid(47.0, 9.0, 100.0, &n, &e, &z), 1) << pos->GetErrorMessage().toStdString();
    // The same steps taken on the set directly.
    double lat = 47.0, lon = 9.0, h = 100.0, n2 = 0, e2 = 0, u = 0;
    ASSERT_EQ(set.ApplyDatumShift(lat, lon, h), 1);
    ASSERT_EQ(set.ApplyProjection(lat, lon, n2, e2), 1);
    ASSERT_EQ(set.GetEllipsoidalHeightResidual(lat, lon, u), 1);
    EXPECT_NEAR(n, n2, 1e-6);
    EXPECT_NEAR(e, e2, 1e-6);
    EXPECT_NEAR(z, h - 47.5, 1e-6);
    EXPECT_GT(e, 3400000.0);

    // Off the grid the residual step fails the conversion.
    EXPECT_EQ(pos->WgsToGrid(47.5, 9.0, 100.0, &n, &e, &z), 4);
    positionServices().rtcmSource = nullptr;
    positionServices().rtcmUse = nullptr;
}

} // namespace
