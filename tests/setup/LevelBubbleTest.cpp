/*
 * Checks how a tilt reading becomes bubble and tube pixels, tolerance flags, angle texts and a go
 * or no-go for measuring. A fake source supplies the tilt and the instrument's properties, and
 * CLevelBubbleLogic works on a pointer to it. The tilt is taken over by ReadTilt, or by Update on
 * a fresh object, and the other results build on that stored reading. Throughout, the second tilt
 * component drives the horizontal direction and the first the vertical one.
 */
#include <gtest/gtest.h>

#include "setup/CLevelBubbleLogic.h"
#include "support/TestSupport.h"

namespace {

// An instrument that reports a chosen tilt.
class FakeLevel : public CLevelBubbleLogic::Source
{
public:
    int HasTiltRead() override { return tiltRead; }
    void GetTilt(T2Tilt& out) override
    {
        // Counting the calls lets a test prove that the tilt was fetched exactly once, or not at
        // all.
        ++reads;
        out = tilt;
    }
    int HasCompensatorSwitch() override { return canSwitch; }
    int GetCompensatorState() override { return compensator; }
    std::uint32_t GetModelCode() override { return model; }
    int GetLevelSecDiv() override { return secDiv; }
    double GetLevelTolerance() override { return tolerance; }

    // Both components are in degrees. A source on which this was never called keeps its default
    // tilt, which the tests use as the case without a reading.
    void set(double first, double second, int status = 0)
    {
        tilt.status = status;
        tilt.across = first;
        tilt.along = second;
    }

    T2Tilt tilt;
    int tiltRead = 1;
    int canSwitch = 0;
    int compensator = 1;
    std::uint32_t model = 0x100004;
    int secDiv = 30;
    double tolerance = 1.0;
    int reads = 0;
};

// One arc second in degrees.
constexpr double kSec = 1.0 / 3600.0;

} // namespace

// Positive components move the bubble left and down in pixel terms: x is negative, y positive. The
// mirrored model flips x only, while inversion flips both axes, so with both x is back to its
// normal sign and y stays flipped.
TEST(LevelBubble, BubblePixels)
{
    struct Case {
        const char* name;
        double first, second; // degrees
        std::uint32_t model;
        int inverted;
        int secDiv;
        int bx, by, tx, ty;
    };
    // Beyond the range the bubble keeps its direction: 0.3 and 0.4 have length 0.5, so x is 45 *
    // 0.4 / 0.5 = 36 and y is 45 * 0.3 / 0.5 = 27. The tubes are limited separately, each at 8 * 5
    // = 40 px.
    const Case cases[] = {
        // 0.01 degrees is 36 seconds: 6 px on a 30"-vial, 1.2 divisions;
        // 3 px of the 45 px circle (0.01 / 0.15 * 45).
        {"second component left", 0.0, 0.01, 0x100004, 0, 30, -3, 0, -6, 0},
        {"mirrored model", 0.0, 0.01, 0x100008, 0, 30, 3, 0, 6, 0},
        {"inverted", 0.0, 0.01, 0x100004, 1, 30, 3, 0, 6, 0},
        {"inverted mirrored", 0.02, 0.01, 0x100008, 1, 30, -3, -6, -6, -12},
        {"first component is y", 0.01, 0.0, 0x100004, 0, 30, 0, 3, 0, 6},
        // Half a division (15") of a 30"-vial: 2.5 px becomes 3.
        {"half division rounds up", 1.0 / 240.0, 0.0, 0x100004, 0, 30, 0, 1, 0, 3},
        // Beyond the range: the bubble on the circle's edge, tubes at 8 divisions.
        {"bubble on the edge", 0.0, -0.5, 0x100004, 0, 30, 45, 0, 40, 0},
        {"tubes stop, 20s vial", 0.3, 0.4, 0x100004, 0, 20, -36, 27, -40, 40},
        {"tubes stop, 60s vial", -1.0, 1.0, 0x100004, 0, 60, -32, -32, -40, -40},
    };
    for (const Case& c : cases) {
        FakeLevel src;
        src.set(c.first, c.second);
        src.model = c.model;
        src.secDiv = c.secDiv;
        CLevelBubbleLogic logic(&src);
        logic.SetInverted(c.inverted);
        logic.ReadTilt();
        // No case expects 99, so an output that was not written shows up.
        int bx = 99, by = 99, tx = 99, ty = 99;
        ASSERT_EQ(logic.ComputeBubble(&bx, &by, &tx, &ty), 1) << c.name;
        EXPECT_EQ(bx, c.bx) << c.name;
        EXPECT_EQ(by, c.by) << c.name;
        EXPECT_EQ(tx, c.tx) << c.name;
        EXPECT_EQ(ty, c.ty) << c.name;
    }
    FakeLevel none;
    CLevelBubbleLogic logic(&none);
    logic.ReadTilt();
    int bx = 99;
    // Without a tilt the result is 0 and the output keeps its old value, so a caller has to check
    // the return before using the pixels.
    EXPECT_EQ(logic.ComputeBubble(&bx, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(bx, 99);
}

// The tolerance is given in minutes and the tilt in degrees, so 1.0 corresponds to 1/60 degree.
// The limit itself still passes, the sign does not matter, and 1e-9 degrees more fails. Each
// component sets its own flag, and one of them is enough to fail the check.
TEST(LevelBubble, ToleranceBoundaryIsWithin)
{
    struct Case { const char* name; double first, second; int ok, horizontalOut, verticalOut; };
    const Case cases[] = {
        {"exactly the tolerance", 1.0 / 60.0, -1.0 / 60.0, 1, 0, 0},
        {"second just beyond", 0.0, 1.0 / 60.0 + 1e-9, 0, 1, 0},
        {"first just beyond", -1.0 / 60.0 - 1e-9, 0.0, 0, 0, 1},
        {"both beyond", 0.1, 0.1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        FakeLevel src;
        src.set(c.first, c.second);
        CLevelBubbleLogic logic(&src);
        logic.ReadTilt();
        EXPECT_EQ(logic.CheckTolerance(1.0), c.ok) << c.name;
        EXPECT_EQ(logic.GetHorizontalStatus(), c.horizontalOut) << c.name;
        EXPECT_EQ(logic.GetStatus(), c.verticalOut) << c.name;
    }
    FakeLevel none;
    CLevelBubbleLogic logic(&none);
    // Set by hand to 1, so that an untouched flag can be told from one reset to 0.
    logic.m_horizontalOut = 1;
    logic.ReadTilt();
    EXPECT_EQ(logic.CheckTolerance(1.0), 0);
    EXPECT_EQ(logic.GetHorizontalStatus(), 1) << "flags stay without a tilt";
}

TEST(LevelBubble, DmsTexts)
{
    struct Case { const char* name; double value; int format; QString want; };
    const Case cases[] = {
        {"negative 45 seconds", -0.0125, 1, QString::fromUtf8("-0°00'45.0\"")},
        {"59.8 seconds carries", 0.0166111, 1, QString::fromUtf8("0°01'00.0\"")},
        {"59.7 seconds is 59.5", 59.7 * kSec, 1, QString::fromUtf8("0°00'59.5\"")},
        {"10.3 seconds is 10.5", 10.3 * kSec, 1, QString::fromUtf8("0°00'10.5\"")},
        {"10.2 seconds is 10.0", 10.2 * kSec, 1, QString::fromUtf8("0°00'10.0\"")},
        {"carry into degrees", 1.0 - 0.1 * kSec, 1, QString::fromUtf8("1°00'00.0\"")},
        {"three decimals", 0.0125, 0, QString::fromUtf8("0°00'45.000\"")},
        {"three decimals, minutes", 0.5 + 1.234 * kSec, 2, QString::fromUtf8("0°30'01.234\"")},
    };
    for (const Case& c : cases) {
        FakeLevel src;
        CLevelBubbleLogic logic(&src);
        // Only the last argument varies; it selects the text format. FormatTilt works on the value
        // passed in, so no reading is needed.
        logic.SetParameters(0.15, 1.0 / 15.0, 45, 5, c.format);
        EXPECT_EQ(logic.FormatTilt(c.value), c.want) << c.name;
    }
}

TEST(LevelBubble, TextsAndTheMeasurementCheck)
{
    struct Case {
        const char* name;
        double first, second;
        int status;
        int canSwitch, compensator, tiltRead;
        QString horizontal, vertical;
        int update;
        QString message;
    };
    const QString invalid = "Invalid Level Data", off = "Compensator Off";
    const QString range = "Tilt out of range";
    // Update returns 1 when measuring may go on and 0 together with a message when it may not. A
    // compensator that is off, or a model without a tilt command, does not block, although the
    // texts report it. Status 4096 blocks even though 0.001 and 0.002 degrees, 3.6 and 7.2
    // seconds, are within tolerance.
    const Case cases[] = {
        {"level", 0.001, 0.002, 0, 0, 1, 1, QString::fromUtf8("0°00'07.0\""), QString::fromUtf8("0°00'03.5\""), 1, ""},
        {"not level", 0.5, 0.0, 0, 0, 1, 1, QString::fromUtf8("0°00'00.0\""), QString::fromUtf8("0°30'00.0\""), 0,
         range},
        {"no tilt values", NOVALUE, NOVALUE, 0, 0, 1, 1, invalid, invalid, 0, invalid},
        {"out-of-range status", 0.001, 0.002, 4096, 0, 1, 1, range, range, 0, range},
        {"compensator off", NOVALUE, NOVALUE, 0, 1, 0, 1, off, off, 1, ""},
        {"no tilt command", 0.5, 0.5, 0, 0, 1, 0, invalid, invalid, 1, ""},
    };
    for (const Case& c : cases) {
        FakeLevel src;
        src.set(c.first, c.second, c.status);
        src.canSwitch = c.canSwitch;
        src.compensator = c.compensator;
        src.tiltRead = c.tiltRead;
        CLevelBubbleLogic logic(&src);
        QString message;
        EXPECT_EQ(logic.Update(&message), c.update) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        QString h, v;
        // Uses the reading that Update fetched; the count below would be 2 if this read again.
        logic.GetTexts(h, v);
        EXPECT_EQ(h, c.horizontal) << c.name;
        EXPECT_EQ(v, c.vertical) << c.name;
        // A fresh object reads the tilt itself, unless there is none to read.
        EXPECT_EQ(src.reads, c.tiltRead) << c.name;
        EXPECT_EQ(logic.m_tiltRead, c.tiltRead) << c.name;
    }
}

// Follows one object through changing conditions, so the order of the steps matters. Before the
// first reading the compensator counts as off, even for a model without a switch.
TEST(LevelBubble, CompensatorAndValidity)
{
    FakeLevel src;
    CLevelBubbleLogic logic(&src);
    EXPECT_EQ(logic.IsCompensatorOn(), 0) << "nothing read yet";
    EXPECT_EQ(logic.IsValid(), 0);
    src.set(0.0, 0.0);
    logic.ReadTilt();
    EXPECT_EQ(logic.IsCompensatorOn(), 1) << "a model without a switch is always on";
    EXPECT_EQ(logic.CanDraw(), 1);
    // No new ReadTilt follows, so the changed switch state has to be picked up from the source on
    // the next query. The stored tilt stays valid, but drawing needs the compensator on as well.
    src.canSwitch = 1;
    src.compensator = 0;
    EXPECT_EQ(logic.IsCompensatorOn(), 0);
    EXPECT_EQ(logic.IsValid(), 1);
    EXPECT_EQ(logic.CanDraw(), 0);
    // SetParameters was not called here, so these are the defaults behind the pixel values of the
    // bubble test.
    EXPECT_EQ(logic.m_circleRadius, 45);
    EXPECT_EQ(logic.m_pixelsPerDivision, 5);
}
