// A surveyor trying the program with the total-station demo: connected from
// the main menu, the instrument's menu opened from the instrument bar, the
// demo disconnected from that menu, and the bar's idle Instrument then
// opening the instrument choice.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

// The Demo kind on the Instrument screen (base pixels).
constexpr int kDemoX = 150, kDemoY = 73;
// The instrument bar's instrument button (main window, on the whole screen;
// base pixels from the right edge and the top).
constexpr int kInstrumentFromRight = 17, kInstrumentY = 17;

class InstrumentMenu : public ScenarioTest
{
};

TEST_F(InstrumentMenu, TheDemoIsDisconnectedFromItsMenu)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Demo")));
    const Window main = mainMenu();
    ASSERT_TRUE(main);
    pressMenuRow(main, 5, 10); // Connect Instrument
    SCREEN(choice, QStringLiteral("Instrument"));
    desktop.click(choice, sx(kDemoX), sy(kDemoY));
    // The demo list offers the GNSS demo first, then the total station's.
    const int shown = desktop.visibleCount();
    desktop.click(choice, 320, sy(121));
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > shown; })) << "the demo list did not open";
    desktop.key(QStringLiteral("End"));
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() == shown; }));
    shot(QStringLiteral("instrument"));
    pressBottom(choice, 1, 2); // Connect
    // The station set-up is offered; later.
    SCREEN(offer, QStringLiteral("Tarvolin Setup"));
    pressBottom(offer, 1, 2); // No
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("connected"));
    desktop.click(map, map.width - sx(kInstrumentFromRight), sy(kInstrumentY));
    SCREEN(menu, QStringLiteral("Instrument Functions"));
    shot(QStringLiteral("instrument-menu"));
    // The demo can do nothing but measure: its EDM page and Disconnect.
    pressMenuRow(menu, 1, 2); // Disconnect
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Instrument Functions")));
    SCREEN(after, kMainWindow);
    shot(QStringLiteral("disconnected"));
    // The bar's idle Instrument: without a link the instrument choice opens
    // in place of the menu.
    desktop.click(after, after.width - sx(33), sy(120));
    SCREEN(choiceAgain, QStringLiteral("Instrument"));
    shot(QStringLiteral("instrument-choice"));
    pressBottom(choiceAgain, 0, 2); // close
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Instrument")));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
