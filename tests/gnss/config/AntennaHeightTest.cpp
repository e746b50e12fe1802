// Reduction of the entered antenna height by the working profile's antenna
// and mark, and the catalogue's behaviour under concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structAntennaG2.h"

namespace {

// Checks GetAntennaHeight, which reduces an entered height in three ways: type 0 gives it as
// measured, type 1 up to the phase centre and type 2 up to the antenna reference point (ARP). A
// test builds a structAntennaG2 with the helpers here, hands it to SetWorkingAntenna and then asks
// for heights, so the antenna must be set before the height is read. Heights are in metres, while
// mark and phase-centre offsets are in millimetres. Later tests change the user antenna and
// receiver offsets on one config, at the end from several threads at once.
structAntennaG2 fields(int model, int mark, double height)
{
    structAntennaG2 a;
    a.Model = model;
    a.ModelOffset = mark;
    a.Height = height;
    return a;
}

// Uses id 100, the row that takes its values from the User0 fields of the working profile. There
// is one phase-centre value, and it serves for both L1 and L2.
structAntennaG2 user(double l1, double vert, double horz, int mark, double height)
{
    structAntennaG2 a = fields(100, mark, height);
    a.User0APCL1 = l1;
    a.User0OffsetDesc = QStringLiteral("Tape mark");
    a.User0OffsetVert = vert;
    a.User0OffsetHorz = horz;
    return a;
}

constexpr double kFail = -999.0; // expected value marks a failed reduction (0.0 returned)

// The three expected values stand in the order of the type argument, so the test can index them by
// type.
struct HeightCase
{
    const char* what;
    structAntennaG2 antenna;
    double measured, toApc, toArp; // types 0, 1, 2
};

TEST(AntennaHeight, ReducesByMarkAndPhaseCentre)
{
    // A slant height is first turned upright, then the mark's vertical offset is added, then L1
    // for type 1. For mark 1 of row 172: sqrt(1.5^2 - 0.1698^2) = 1.490358, less 0.0443 is
    // 1.446058 to the ARP, plus 0.0714 is 1.517458. A height of 0.080 against a radius of 0.089
    // makes no triangle, so only type 0 works. A height of 0 on a vertical mark is a valid result,
    // which only the flag tells from a failure.
    const HeightCase cases[] = {
        {"slant notch of 172", fields(172, 1, 1.500), 1.500, 1.517458, 1.446058},
        {"mount of 172", fields(172, 0, 2.000), 2.000, 2.0714, 2.000},
        {"choke ring edge of 138", fields(138, 0, 1.500), 1.500, 1.574672, 1.488172},
        {"mark below the ARP, no phase-centre offset", fields(140, 0, 1.500), 1.500, 1.511925, 1.511925},
        {"pole extension of 201", fields(201, 1, 1.800), 1.800, 2.1105, 2.050},
        {"user antenna", user(60.0, 0.0, 0.0, 0, 1.800), 1.800, 1.860, 1.800},
        {"user antenna has only mark 0", user(60.0, 0.0, 0.0, 1, 1.800), kFail, kFail, kFail},
        {"negative height turns the offsets", user(50.0, 0.0, 0.0, 0, -1.200), -1.200, -1.250, -1.200},
        {"height shorter than the radius", user(50.0, 0.0, 89.0, 0, 0.080), 0.080, kFail, kFail},
        {"height 0 on a vertical mark", user(60.0, 0.0, 0.0, 0, 0.0), 0.0, 0.060, 0.0},
        {"id below the table", fields(99, 0, 1.500), kFail, kFail, kFail},
        {"id above the table", fields(258, 0, 1.500), kFail, kFail, kFail},
        {"mark past the marks", fields(201, 3, 1.500), kFail, kFail, kFail},
        {"negative mark index", fields(172, -1, 1.500), kFail, kFail, kFail},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new config for each case, so that no antenna carries over from the one before.
        CGPSConfig config;
        config.SetWorkingAntenna(c.antenna);
        const double expected[] = {c.measured, c.toApc, c.toArp};
        for (int type = 0; type < 3; ++type) {
            SCOPED_TRACE(type);
            // Starts as true, so a failing call has to write false itself.
            bool reduced = true;
            const double h = config.GetAntennaHeight(type, &reduced);
            if (expected[type] == kFail) {
                EXPECT_EQ(h, 0.0);
                EXPECT_FALSE(reduced);
            } else {
                // The expected values are written to six decimals, and 5e-7 is half of the last
                // one.
                EXPECT_NEAR(h, expected[type], 5e-7);
                EXPECT_TRUE(reduced);
            }
        }
        // Types outside 0 to 2 fail in the same way, even with an antenna that reduces well.
        for (int type : {-1, 3}) {
            bool reduced = true;
            EXPECT_EQ(config.GetAntennaHeight(type, &reduced), 0.0);
            EXPECT_FALSE(reduced);
        }
    }
}

TEST(AntennaHeight, SlantReductionMatchesPythagoras)
{
    // Row 173's corner mark: 55.6 mm above the ARP at 125.0 mm from the axis.
    CGPSConfig config;
    config.SetWorkingAntenna(fields(173, 2, 1.234));
    // The entered height is the hypotenuse and the mark's distance from the axis one leg. The mark
    // lies above the ARP, so its 0.0556 m comes off. The flag argument is left out in the calls
    // below, which is allowed.
    const double arp = std::sqrt(1.234 * 1.234 - 0.125 * 0.125) - 0.0556;
    EXPECT_NEAR(config.GetAntennaHeight(2), arp, 1e-9);
    EXPECT_NEAR(config.GetAntennaHeight(1), arp + 0.0805, 1e-9);
}

TEST(AntennaHeight, UserAntennaFollowsTheWorkingProfile)
{
    CGPSConfig config;
    config.SetWorkingAntenna(user(60.0, 12.0, 0.0, 0, 1.0));
    // A copy of row 100 as the working profile has just filled it. It is kept until the end of the
    // test to show that later edits do not reach it.
    std::optional<G2Antenna> a = config.GetAntennaList().GetCurrentAntenna();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Id, 100);
    EXPECT_EQ(a->L1Offset, 60.0);
    EXPECT_EQ(a->L2Offset, 60.0);
    ASSERT_EQ(a->GetOffsetCount(), 1);
    EXPECT_EQ(*a->GetOffset(0), (G2AntennaOffset{QStringLiteral("Tape mark"), 12.0, 0.0}));
    // 1.0 entered + 0.012 for the mark + 0.060 for the phase centre = 1.072.
    EXPECT_NEAR(config.GetAntennaHeight(1), 1.072, 1e-9);

    // The copy handed out is not the row: the next look-up sees new values.
    config.SetWorkingAntenna(user(30.0, 0.0, 0.0, 0, 1.0));
    EXPECT_NEAR(config.GetAntennaHeight(1), 1.030, 1e-9);
    EXPECT_EQ(a->L1Offset, 60.0);
}

TEST(AntennaHeight, ReceiverOffsetsOnlyForRowsTheReceiverCalibrates)
{
    CGPSConfig config;
    G2AntennaList& list = config.GetAntennaList();
    // Row 217 is flagged as receiver-supplied, so the new values are taken and 1 comes back.
    EXPECT_EQ(list.SetReceiverOffsets(217, 90.0, 88.0), 1);
    EXPECT_EQ(list.FindAntenna(217)->L1Offset, 90.0);
    EXPECT_EQ(list.FindAntenna(217)->L2Offset, 88.0);
    config.SetWorkingAntenna(fields(217, 0, 1.0));
    // Mark 0 of this row is the mount with no offset, so only the new 90 mm is added to 1.0.
    EXPECT_NEAR(config.GetAntennaHeight(1), 1.090, 1e-9);

    // Row 172 has fixed calibration values: the call returns 0 and L1 stays at 71.4. An id without
    // a row gives 0 as well.
    EXPECT_EQ(list.SetReceiverOffsets(172, 1.0, 1.0), 0);
    EXPECT_EQ(list.FindAntenna(172)->L1Offset, 71.4);
    EXPECT_EQ(list.SetReceiverOffsets(99, 1.0, 1.0), 0);
}

// The UI thread edits the user antenna while a driver thread reduces heights
// and another stores receiver offsets. Each height must come from one whole
// set of values; built with -fsanitize=thread this also shows data races.
TEST(AntennaHeight, ConcurrentEditAndReduction)
{
    CGPSConfig config;
    // The two antennas differ in both height and offset, so a mix shows: 1.800 with 40 mm gives
    // 1.840 and 2.000 with 60 mm gives 2.060, and neither is accepted.
    const structAntennaG2 a = user(60.0, 0.0, 0.0, 0, 1.800); // type 1: 1.860
    const structAntennaG2 b = user(40.0, 0.0, 0.0, 0, 2.000); // type 1: 2.040
    config.SetWorkingAntenna(a);
    constexpr int kRounds = 3000;
    // Atomic because both threads may add to it.
    std::atomic<int> torn{0};
    std::thread driver([&] {
        for (int i = 0; i < kRounds; ++i) {
            bool ok = false;
            const double h = config.GetAntennaHeight(1, &ok);
            if (!ok || (std::abs(h - 1.860) > 1e-9 && std::abs(h - 2.040) > 1e-9))
                ++torn;
        }
    });
    std::thread receiver([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Writes to a different row than the one being edited, with L1 moving between 90 and
            // 96, so that the list has a second writer.
            config.GetAntennaList().SetReceiverOffsets(217, 90.0 + i % 7, 88.0);
            const std::optional<G2Antenna> row = config.GetAntennaList().FindAntenna(100);
            // Row 100 gets L1 and L2 from one value, so a difference means the row was read half
            // written.
            if (!row || row->L1Offset != row->L2Offset)
                ++torn;
        }
    });
    // The first round sets b, which differs from the a set before the threads began, and each
    // later round switches again.
    for (int i = 0; i < kRounds; ++i)
        config.SetWorkingAntenna(i % 2 ? a : b);
    // Both threads use config and torn by reference, so they must end before the total is read and
    // the locals go away.
    driver.join();
    receiver.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
