/*
 * Checks the fixed and user-defined datum sets and the caster settings of the Skelvar service. A
 * G2DatumSet holds metres, radians and plain ratios, while the structLBandG2 profile holds the
 * units a user types, so most of the datum tests convert between the two and compare. The mode in
 * the profile decides which set applies, and a set is then applied to a point and undone again.
 * The caster test works through the shared configuration, so it empties its keys before and after.
 */
#include "gnss/config/structLBandG2.h"
#include "gnss/core/G2SkelvarService.h"
#include "tools/IniConfig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sets as the set-up dialog shows them: mm, milli-arc-seconds, ppb, the
// year, then the rates per year. Published beside the radian form; both
// must agree to the shown digits.
struct Shown
{
    // The key that G2FixedDatumSet looks the set up by; the numbers below are compared with what
    // it returns.
    int mode;
    double t[3], r[3], scale, year, tRate[3], rRate[3], scaleRate;
};

const Shown kShown[] = {
    {G2DatumNad83, {995.6, -1901.3, -521.4}, {25.915, 9.426, 11.599}, 0.615, 1997, {0.7, -0.7, 0.5},
     {0.067, -0.757, -0.051}, -0.182},
    {G2DatumGda94, {-45.91, -29.85, -20.37}, {-1.6705, 0.4594, 1.9356}, 7.07, 1994, {-4.66, 3.55, 11.24},
     {1.7454, 1.4868, 1.224}, 0.249},
    {G2DatumEtrs89, {52.1, 49.3, -58.5}, {-0.891, -5.39, 8.712}, 1.34, 2000, {0.1, 0.1, -1.8},
     {-0.081, -0.49, 0.792}, 0.08},
};

// Rounds to four decimals, the most that the table gives. The comparison is then between two
// values that should be the same double, and the digits beyond the shown ones don't count.
double shown4(double v) { return std::round(v * 10000.0) / 10000.0; }

} // namespace

TEST(SkelvarDatumSets, FixedSetsAgreeWithTheirShownForm)
{
    for (const Shown& s : kShown) {
        const G2DatumSet* set = G2FixedDatumSet(s.mode);
        ASSERT_NE(set, nullptr) << s.mode;
        structLBandG2 p;
        // Goes through the profile instead of reading the set, so the unit conversion is tested
        // along with the constants.
        G2DatumSetToProfile(*set, &p);
        // The dialog shows translations, rotations and rotation rates x1000.
        const double t[3] = {p.DatumTransX, p.DatumTransY, p.DatumTransZ};
        const double r[3] = {p.DatumTransRx, p.DatumTransRy, p.DatumTransRz};
        const double tr[3] = {p.DatumTransXRate, p.DatumTransYRate, p.DatumTransZRate};
        const double rr[3] = {p.DatumTransRxRate, p.DatumTransRyRate, p.DatumTransRzRate};
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(shown4(t[i] * 1000.0), s.t[i]) << s.mode << " T" << i;
            EXPECT_DOUBLE_EQ(shown4(r[i] * 1000.0), s.r[i]) << s.mode << " R" << i;
            // Not multiplied by 1000 like the others: the profile holds translation rates in mm
            // per year already, though the translations themselves are in metres.
            EXPECT_DOUBLE_EQ(shown4(tr[i]), s.tRate[i]) << s.mode << " TRate" << i;
            EXPECT_DOUBLE_EQ(shown4(rr[i] * 1000.0), s.rRate[i]) << s.mode << " RRate" << i;
        }
        EXPECT_DOUBLE_EQ(shown4(p.DatumTransScale), s.scale) << s.mode;
        EXPECT_DOUBLE_EQ(shown4(p.DatumTransScaleRate), s.scaleRate) << s.mode;
        EXPECT_EQ(p.DatumRefYear, s.year) << s.mode;
    }
}

TEST(SkelvarDatumSets, TheProfileModeSelectsTheSet)
{
    structLBandG2 p;
    p.DatumRefYear = 2010;
    p.DatumTransX = 1.5;
    p.DatumTransYRate = 2.0;         // mm per year
    p.DatumTransRz = 0.5;            // arc-seconds
    p.DatumTransRxRate = -0.25;      // arc-seconds per year
    p.DatumTransScale = 3.0;         // ppb
    p.DatumTransScaleRate = 0.1;     // ppb per year

    struct Case { int mode; bool applies; double epoch; };
    // Mode 2 takes the values typed into the profile, hence its epoch 2010, and 3 to 5 take the
    // fixed sets, whose own epochs override the profile's year. Any other mode tried here, -1
    // included, selects nothing.
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, true, 2010}, {3, true, 1997},
                          {4, true, 1994}, {5, true, 2000}, {6, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        p.DatumTransMode = c.mode;
        G2DatumSet set;
        // A marker no set has as its epoch: when no set applies, the output must be left as it
        // was.
        set.Epoch = -7;
        EXPECT_EQ(G2SelectDatumSet(p, &set), c.applies) << c.mode;
        if (c.applies)
            EXPECT_EQ(set.Epoch, c.epoch) << c.mode;
        else
            EXPECT_EQ(set.Epoch, -7) << c.mode;
    }

    // Each value is converted by its own factor: the 2 mm per year become 0.002 m, arc-seconds
    // become radians, and 3 ppb become 3e-9. The translation stays in metres.
    const G2DatumSet user = G2UserDatumSet(p);
    EXPECT_DOUBLE_EQ(user.T[0], 1.5);
    EXPECT_DOUBLE_EQ(user.TRate[1], 0.002);
    EXPECT_DOUBLE_EQ(user.R[2], 0.5 * G2RadiansPerArcSecond);
    EXPECT_DOUBLE_EQ(user.RRate[0], -0.25 * G2RadiansPerArcSecond);
    EXPECT_DOUBLE_EQ(user.Scale, 3e-9);
    EXPECT_DOUBLE_EQ(user.ScaleRate, 1e-10);

    // Shown and stored again, the user's values come back as typed.
    structLBandG2 back;
    G2DatumSetToProfile(user, &back);
    back.DatumTransMode = p.DatumTransMode;
    EXPECT_NEAR(back.DatumTransYRate, 2.0, 1e-12);
    EXPECT_NEAR(back.DatumTransRz, 0.5, 1e-12);
    EXPECT_NEAR(back.DatumTransRxRate, -0.25, 1e-12);
    EXPECT_NEAR(back.DatumTransScale, 3.0, 1e-9);
    EXPECT_EQ(back.DatumRefYear, 2010);
}

TEST(SkelvarDatumSets, ApplyingAndGoingBackReturnsThePoint)
{
    // A point near the Earth's surface, in metres from its centre. Its distance of some 6400 km
    // makes even tiny rotations and scales visible.
    const double x0 = -2694045.0, y0 = -4293642.0, z0 = 3857878.0;
    for (int mode : {int(G2DatumNad83), int(G2DatumGda94), int(G2DatumEtrs89)}) {
        const G2DatumSet& set = *G2FixedDatumSet(mode);
        double x = x0, y = y0, z = z0;
        G2ApplyDatumSet(set, 2026.5, 0, &x, &y, &z);
        const double moved = std::hypot(x - x0, y - y0, z - z0);
        // Without the lower bound, a function that did nothing would pass the round trip below.
        // The upper bound catches a wrong unit, which would move the point much farther.
        EXPECT_GT(moved, 0.01) << mode;
        EXPECT_LT(moved, 3.0) << mode;
        G2ApplyDatumSet(set, 2026.5, 1, &x, &y, &z);
        // The way back needn't be exact, so a tenth of a millimetre is allowed.
        EXPECT_LT(std::hypot(x - x0, y - y0, z - z0), 1e-4) << mode;
    }
}

TEST(SkelvarCaster, SettingsWithTheirDefaults)
{
    const QString g = QStringLiteral("Skelvar");
    // An empty value counts as not set, so writing empty strings brings the defaults back.
    // Mountpoint keys are numbered from 1, while the list that is read starts at 0.
    const auto clear = [&] {
        config_setItemValue(g, QStringLiteral("CasterHost"), QString());
        config_setItemValue(g, QStringLiteral("CasterPort"), QString());
        for (int i = 1; i <= G2SkelvarMountpointCount; ++i)
            config_setItemValue(g, QStringLiteral("Mountpoint%1").arg(i), QString());
    };
    clear();
    G2SkelvarCaster c = G2ReadSkelvarCaster();
    EXPECT_TRUE(c.Host.isEmpty());
    EXPECT_EQ(c.Port, 2101);
    ASSERT_EQ(c.Mountpoints.size(), G2SkelvarMountpointCount);
    // Compact at 1 s, then the full stream at 1, 15, 30 and 60 s.
    const char* ends[] = {"1", "1", "15", "30", "60"};
    for (int i = 0; i < G2SkelvarMountpointCount; ++i) {
        EXPECT_FALSE(c.Mountpoints[i].isEmpty());
        EXPECT_TRUE(c.Mountpoints[i].endsWith(ends[i])) << c.Mountpoints[i].constData();
    }
    // The first two names both end in "1", so the loop above can't tell them apart; this shows
    // they are two different streams.
    EXPECT_NE(c.Mountpoints[0], c.Mountpoints[1]);

    // The blanks around the host must be gone when it is read.
    config_setItemValue(g, QStringLiteral("CasterHost"), QStringLiteral("  caster.example.net "));
    config_setItemValue(g, QStringLiteral("CasterPort"), QStringLiteral("2102"));
    config_setItemValue(g, QStringLiteral("Mountpoint3"), QStringLiteral("MINE15"));
    c = G2ReadSkelvarCaster();
    EXPECT_EQ(c.Host, QByteArray("caster.example.net"));
    EXPECT_EQ(c.Port, 2102);
    EXPECT_EQ(c.Mountpoints[2], QByteArray("MINE15"));

    // The numbers 0 and 65536 lie just outside the range of TCP ports. Each bad value falls back
    // to 2101, and not to the 2102 that was set before.
    for (const char* bad : {"0", "65536", "-4", "port"}) {
        config_setItemValue(g, QStringLiteral("CasterPort"), QString::fromLatin1(bad));
        EXPECT_EQ(G2ReadSkelvarCaster().Port, 2101) << bad;
    }
    clear();
}
