/*
 * Checks what the bar's mode buttons, menus and measurement-mode command do, by comparing the fake
 * host's log of calls and the bar's mode afterwards with tables. Most tests build a fresh fixture
 * for each row, so a mode or content chosen in one cannot reach the next. Menus and messages are
 * modal, so their answers are queued before the action that opens them. That queue outlives a
 * single fixture, and the tests that use it hold a guard to empty it.
 */
#include <gtest/gtest.h>

#include "T2BarTestSupport.h"

using namespace bartest;
using C = BarControllerCall;

namespace {

QString ctrl(C call)
{
    return FakeBarHost::ctrl(call);
}

// Empties the answer queue on every way out of a test, including an early return from a failed
// ASSERT. Otherwise a leftover answer would be given to the next test's dialog.
struct ScriptGuard
{
    ~ScriptGuard() { ModalScript::Clear(); }
};

} // namespace

// The mode button's menus, answered by script: each row presses the mode
// button in a mode, chooses an item and checks what followed.
TEST(T2BarMenus, ModeButtonMenusAndTheirItems)
{
    struct Case
    {
        int mode;
        // Position in the menu counted from 0; -1 closes it without choosing.
        int choice;
        int title;
        std::vector<int> items;
        std::vector<FakeBarHost::Call> calls;
        int modeAfter; // -1: unchanged
        // Contents expected afterwards. A row that names none expects the starting value 23 in all
        // three, so a choice that changes the wrong mode's content is caught.
        int multiSet = 23, resection = 23, backsight = 23;
    };
    // In modes 3, 4 and 18, item 1 only changes that mode's own content to 16: no host call, and
    // the mode stays. The other rows hand on to the host, and those with 8 in modeAfter also leave
    // the mode.
    const Case cases[] = {
        {3, 1, 28357, {28354, 28355, 28360}, {}, -1, 16},
        {3, 2, 28357, {28354, 28355, 28360}, {{ctrl(C::RunMultiSet), 3}}, -1},
        {4, 1, 28353, {28354, 28355, 28356}, {}, -1, 23, 16},
        {4, 2, 28353, {28354, 28355, 28356}, {{"resection", 0}}, 8},
        {5, 1, 28374, {28354, 28363}, {{ctrl(C::AngleOffsetResult), 0}}, -1},
        {6, 0, 28378, {28354, 28363}, {}, -1},
        {11, 1, 28361, {28354, 28363}, {{ctrl(C::LineIntersectResult), 0}}, -1},
        {13, 1, 28364, {28354, 28363}, {{ctrl(C::LineDistanceOffsetResult), 0}}, -1},
        {14, 1, 28371, {28354, 28363}, {{ctrl(C::LinePerpPointResult), 0}}, -1},
        {17, 0, 19026, {25700}, {{"endStaking", 0}}, 8},
        {18, 1, 28382, {28354, 28368, 28385}, {}, -1, 23, 23, 16},
        {20, 2, 28382, {28354, 28368, 28385}, {{ctrl(C::RunStationSetup), 8}}, 8},
        {21, 1, 16602, {28354, 16603}, {{ctrl(C::RoomSetupResult), 0}}, -1},
        {24, 1, 28389, {28354, 28391}, {{ctrl(C::BenchmarkResult), 0}}, 8},
        {25, 2, 28392, {28354, 28368, 28395}, {{ctrl(C::CheckBacksightResult), 0}}, 8},
        {26, 1, 28396, {28354, 28398}, {{ctrl(C::ClearPendingPoint), 0}}, 8},
        {27, 1, 28399, {28400, 28401}, {{ctrl(C::MoveInstrument), 0}}, -1},
        {31, 0, 28428, {28329}, {{"endReferenceLine", 0}}, 8},
        // Closed without a choice: nothing at all.
        {25, -1, 28392, {28354, 28368, 28395}, {}, -1},
    };
    ScriptGuard script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.choice);
        BarFixture f;
        CT2DialogBar& bar = f.make();
        // Mode 8 is set first so that the bar has a known mode behind it. The log is cleared after
        // both changes, leaving only what the button causes.
        bar.SetMode(8);
        bar.SetMode(c.mode);
        f.host.calls.clear();
        MenuSeen seen;
        QueueMenuChoice(c.choice, &seen);
        // Goes through the window's command message and not straight to the handler, so the
        // button's routing is tested too. The menu runs inside this call, which is why the choice
        // is already queued.
        bar.SendMessage(WM_COMMAND, T2BarCmd::Mode, 0);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        // Titles and items are compared by resource id through CLoadStr, so the test holds for
        // whatever text is loaded.
        EXPECT_EQ(seen.title, CLoadStr(c.title));
        QStringList items;
        for (int id : c.items)
            items << CLoadStr(id);
        EXPECT_EQ(seen.items, items);
        EXPECT_EQ(f.host.calls, c.calls);
        EXPECT_EQ(bar.GetMode(), c.modeAfter < 0 ? c.mode : c.modeAfter);
        EXPECT_EQ(bar.m_nMultiSetContent, c.multiSet);
        EXPECT_EQ(bar.m_nResectionContent, c.resection);
        EXPECT_EQ(bar.m_nBacksightContent, c.backsight);
    }
}

// The first item depends on the mode's current content: 16 gives 28368 and 23 gives 28354. Both
// content fields are set, so a row need not know which one its mode reads.
TEST(T2BarMenus, FirstItemNamesTheContentChoice)
{
    ScriptGuard script;
    struct Case
    {
        int mode, content, first;
    };
    for (const Case& c : {Case{5, 16, 28368}, Case{6, 23, 28354}, Case{12, 16, 28368}, Case{12, 23, 28354}}) {
        SCOPED_TRACE(c.mode * 100 + c.content);
        BarFixture f;
        CT2DialogBar& bar = f.make();
        bar.m_nMode5Content = bar.m_nMode12Content = c.content;
        bar.SetMode(c.mode);
        MenuSeen seen;
        QueueMenuChoice(0, &seen);
        bar.OnModeButton();
        ASSERT_EQ(seen.items.size(), 2);
        EXPECT_EQ(seen.items[0], CLoadStr(c.first));
    }
}

// These modes open menu page 8 directly. Mode 19 has no menu either, but goes to the station setup
// with argument 1.
TEST(T2BarMenus, ModesWithoutAMenuOpenTheModesPage)
{
    for (int mode : {0, 1, 2, 7, 8, 9, 10, 47}) {
        SCOPED_TRACE(mode);
        BarFixture f;
        CT2DialogBar& bar = f.make();
        bar.SetMode(mode);
        bar.OnModeButton();
        EXPECT_EQ(f.host.calls, (std::vector<FakeBarHost::Call>{{"menuPage", 8}}));
    }
    BarFixture f;
    CT2DialogBar& bar = f.make();
    bar.SetMode(19);
    bar.OnModeButton();
    EXPECT_EQ(f.host.calls, (std::vector<FakeBarHost::Call>{{ctrl(C::RunStationSetup), 1}}));
    // The GNSS mode button keeps staking alone.
    f.host.calls.clear();
    bar.SetMode(17);
    bar.OnGnssModeButton();
    EXPECT_TRUE(f.host.calls.empty());
    bar.SetMode(32);
    bar.OnGnssModeButton();
    EXPECT_EQ(f.host.calls, (std::vector<FakeBarHost::Call>{{"menuPage", 8}}));
}

// The measurement-mode command as the menu pages call it.
TEST(T2BarMenus, MeasurementModeItems)
{
    struct Case
    {
        int item;
        int controllerAnswer;
        std::vector<FakeBarHost::Call> calls;
        int modeAfter;
    };
    // Every row starts in mode 8, so 8 in modeAfter means the command left the mode alone.
    // Acceptance by the controller is not enough to change it: items 5 and 15 enter their modes,
    // while item 10 is accepted and stays. Items 16, 23 and 99 do nothing at all.
    const Case cases[] = {
        {0, 0, {}, 0},
        {9, 0, {}, 9},
        {3, 0, {{ctrl(C::RunMultiSet), 0}}, 8},
        {4, 0, {{"resection", 1}}, 4},
        {5, 1, {{ctrl(C::StartAngleOffset), 0}}, 5},
        {5, 0, {{ctrl(C::StartAngleOffset), 0}}, 8}, // refused: the mode stays
        {15, 1, {{ctrl(C::StartTrilateration), 0}}, 15},
        {10, 1, {{ctrl(C::StartPlanarProjection), 0}}, 8},
        {18, 0, {{"newPointSetup", 0}}, 18},
        {20, 0, {{ctrl(C::RunStationSetup), 1}}, 20},
        {22, 0, {{"newPointSetup", 9}}, 22},
        {24, 0, {{ctrl(C::StartBenchmark), 0}}, 8},
        {25, 0, {{ctrl(C::TurnToBacksight), 0}}, 8},
        {26, 0, {{ctrl(C::StartPickBacksightPoint), 0}}, 26},
        {27, 0, {{ctrl(C::MoveInstrument), 1}}, 8},
        {28, 0, {{"scan", 0}}, 8},
        {29, 0, {{"invert", 0}}, 8},
        {30, 0, {{"baseline", 0}}, 8},
        {31, 0, {{"referenceLineDialog", 0}}, 31},
        {32, 0, {{"continuous", 0}, {ctrl(C::ClearPendingPoint), 0}}, 32},
        {36, 0, {}, 36},
        {44, 0, {{"continuous", 0}, {ctrl(C::ClearPendingPoint), 0}, {"groupCodes", 1}}, 44},
        {16, 0, {}, 8},
        {23, 0, {}, 8},
        {99, 0, {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item * 10 + c.controllerAnswer);
        BarFixture f;
        CT2DialogBar& bar = f.make();
        bar.SetMode(8);
        f.host.controllerAnswer = c.controllerAnswer;
        f.host.calls.clear();
        bar.RunMeasurementMode(c.item, QString());
        EXPECT_EQ(f.host.calls, c.calls);
        EXPECT_EQ(bar.GetMode(), c.modeAfter);
    }
}

// With three points in the job, items 18 and 22 run the station setup with 0 and 9. In the table
// above, without points, the same items ask for a new point with the same numbers. The room's
// title travels behind a colon in the logged call.
TEST(T2BarMenus, StationSetupWithPointsAndRoomSetupTitle)
{
    BarFixture f;
    CT2DialogBar& bar = f.make();
    f.host.pointCount = 3;
    bar.RunMeasurementMode(18, QString());
    bar.RunMeasurementMode(22, QString());
    bar.RunMeasurementMode(21, QStringLiteral("Kitchen"));
    EXPECT_EQ(f.host.calls, (std::vector<FakeBarHost::Call>{{ctrl(C::RunStationSetup), 0},
                                                            {ctrl(C::RunStationSetup), 9},
                                                            {ctrl(C::StartRoomSetup) + QStringLiteral(":Kitchen"), 0}}));
}

TEST(T2BarMenus, AutoRecordPageOncePerBar)
{
    BarFixture f;
    f.app.type = 4;
    CT2DialogBar& bar = f.make();
    // The second run must find the page already shown and not open it again; the mode is 34 either
    // way.
    bar.RunMeasurementMode(34, QString());
    bar.RunMeasurementMode(34, QString());
    int pages = 0;
    for (const auto& c : f.host.calls)
        pages += c.what == QStringLiteral("autoRecordPage");
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(bar.GetMode(), 34);
    EXPECT_EQ(bar.IsAutoRecordPageShown(), 1);
}

TEST(T2BarMenus, ReferencePointCheckRestoresUnlessConfirmed)
{
    ScriptGuard script;
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        BarFixture f;
        f.app.type = 16;
        CT2DialogBar& bar = f.make();
        // Only IDOK keeps mode 40. After a cancel the bar stands in mode 32.
        ModalScript::QueueAnswer(answer);
        bar.RunMeasurementMode(40, QString());
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(bar.GetMode(), answer == IDOK ? 40 : 32);
    }
}

TEST(T2BarMenus, ScanningRefusedOnTheModelWithoutIt)
{
    ScriptGuard script;
    BarFixture f;
    // The model is set in the driver and in its profile before the bar is made. The same item 28
    // reaches the host's "scan" call in the table above; here message 16351 takes its place.
    ASSERT_EQ(f.driver.SelectModel(0x10040, 0), 1);
    f.driver.GetTsProfile()->SetModel(0x10040);
    CT2DialogBar& bar = f.make();
    QString said;
    ModalScript::QueueAnswer([&said](CDialog*, const QString& text) {
        said = text;
        return IDOK;
    });
    bar.RunMeasurementMode(28, QString());
    EXPECT_EQ(said, CLoadStr(16351));
    EXPECT_FALSE(f.host.called(QStringLiteral("scan")));
}

TEST(T2BarCaptions, GnssModeButtonAndMeasureImages)
{
    struct Case
    {
        int type, mode, online, reference;
        bool enabled;
        int caption, image, disabled;
    };
    // The caption belongs to the mode button, the two images to the measure button. The two rows
    // for mode 41 differ only in the reference, which alone decides whether the button is enabled.
    const Case cases[] = {
        {4, 32, 1, 0, true, 28301, 3242, 3246},  {4, 17, 1, 0, true, 19026, 637, 3103},
        {4, 44, 0, 0, false, 16411, 386, 3290},  {16, 41, 1, 0, false, 28439, 3252, 3261},
        {16, 41, 1, 1, true, 28439, 3252, 3261}, {4, 2, 1, 0, true, 28429, 665, 3100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.reference);
        BarFixture f;
        f.app.type = c.type;
        f.host.receiverOnline = 1;
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        // The receiver is online while the bar refreshes, and the row's own state is set
        // afterwards. The enabled state must therefore come from the command updates, not from the
        // refresh.
        f.host.receiverOnline = c.online;
        f.host.referenceSet = c.reference;
        bar.SetMode(c.mode);
        bar.RunCommandUpdates();
        CBtn* mode = bar.GetButton(T2BarCmd::GnssMode);
        CBtn* measure = bar.GetButton(T2BarCmd::GnssMeasure);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->IsWindowEnabled() == TRUE, c.enabled);
        EXPECT_EQ(mode->GetWindowText(), CLoadStr(c.caption));
        EXPECT_EQ(measure->GetImageId(), c.image);
        EXPECT_EQ(measure->GetDisabledImageId(), c.disabled);
    }
}
