// The COGO tools as a surveyor opens them from the calculations menu of a
// new project: the inverse bar, an unknown point told, the empty history in
// the results window (not made on disk by looking), the area calculation
// with its bar and back to the menu; the rotate/translate/scale page, its
// pages and a confirm that asks for the point range and, with nothing to
// move, leaves the map.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

// The rotate/translate/scale page's translate tab (base pixels).
constexpr int kTranslateY = 32;

class CogoDay : public ScenarioTest
{
};

TEST_F(CogoDay, InverseAndAreaFromTheCalculationsMenu)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Cogo")));
    const QString history = program->projectsFolder() + QStringLiteral("/Cogo/CogoCalcs.txt");

    // The inverse bar over the map.
    const Window page = calculationsPage();
    ASSERT_TRUE(page);
    shot(QStringLiteral("calculations"));
    const Window map = inverseBar(page);
    ASSERT_TRUE(map);
    shot(QStringLiteral("inverse-bar"));
    // An id the job does not hold is told when the field is left, and the
    // field emptied.
    inverseField(map, kFromX, QStringLiteral("NOPE"));
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 2; }))
        << "no not-found message; shown: " << desktop.describe().toStdString();
    shot(QStringLiteral("inverse-unknown-point"));
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
    shot(QStringLiteral("inverse-field-emptied"));
    // The history button: the results window, empty, and no file made.
    desktop.click(map, barX(map, kHistoryX), map.height - sy(kHistoryFromBottom));
    SCREEN(results, QStringLiteral("Inverse"));
    shot(QStringLiteral("inverse-history"));
    EXPECT_FALSE(QFile::exists(history));
    pressBottom(results, 0, 1); // Back
    ASSERT_TRUE(desktop.waitOnTop(kMainWindow)) << desktop.describe().toStdString();
    // Close: no field waited for the bar, so the menu comes back.
    desktop.click(map, barX(map, kCloseX), map.height - sy(kCloseFromBottom));
    SCREEN(again, QStringLiteral("Calculations"));

    // The area: no boundary yet, Define to the bar, Done back, Cancel out.
    const Window picking = areaBar(again);
    ASSERT_TRUE(picking);
    shot(QStringLiteral("area-bar"));
    desktop.click(picking, barX(picking, kDoneX), picking.height - sy(kDoneFromBottom));
    SCREEN(results2, QStringLiteral("Area Calculation"));
    shot(QStringLiteral("area-again"));
    pressBottom(results2, 1, 2); // Back
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Area Calculation"))) << desktop.describe().toStdString();
    EXPECT_EQ(exitThroughMenu(), 0);
}

TEST_F(CogoDay, RotateTranslateScaleFromTheCalculationsMenu)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Moves")));
    const Window page = calculationsPage();
    ASSERT_TRUE(page);
    shot(QStringLiteral("calculations"));
    desktop.click(page, page.width / 4, sy(kRotTransY));
    SCREEN(moves, QStringLiteral("Rotate / Translate"));
    shot(QStringLiteral("rotate-translate-menu"));
    pressMenuRow(moves, 0, 2);
    SCREEN(rts, QStringLiteral("Rotate/Translate/Scale"));
    shot(QStringLiteral("rotate-translate-scale"));
    desktop.click(rts, rts.width / 2, sy(kTranslateY));
    shot(QStringLiteral("rotate-translate-scale-translate"));
    // Apply asks for the points by id; with nothing to move nothing is
    // told and the page closes.
    pressBottom(rts, 0, 3);
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 3; })) << desktop.describe().toStdString();
    shot(QStringLiteral("rotate-translate-scale-range"));
    desktop.type(QStringLiteral("1-10"));
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Rotate/Translate/Scale"))) << desktop.describe().toStdString();
    // The menu's pages were emptied with the run: the map is left.
    SCREEN(map, kMainWindow);
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
    shot(QStringLiteral("rotate-translate-scale-done"));
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
