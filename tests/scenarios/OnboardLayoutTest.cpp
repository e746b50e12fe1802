// Pipe Layout on an instrument-mounted build, which carries no automatic
// layout, with nothing left to stake: the entry says so and opens the stake
// list, as Wall, Floor and Ceiling Layout do, instead of a stake screen that
// waits for a position no one gives and cannot be left.

#include "scenarios/OnboardScenario.h"

using namespace scenario;

namespace {

class OnboardLayout : public OnboardScenario
{
};

TEST_F(OnboardLayout, PipeLayoutWithNothingToStakeOpensTheStakeList)
{
    ASSERT_NO_FATAL_FAILURE(readyOnAnOrientedStation(QStringLiteral("corbilane")));
    ASSERT_NO_FATAL_FAILURE(layoutEntryWithoutAList(2, false)); // Pipe Layout, the box left clear
    SCREEN(list, QStringLiteral("Stake List"));
    shot(QStringLiteral("stake-list"));
    pressBottom(list, 3, 4); // Back
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake List")));
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("map"));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
