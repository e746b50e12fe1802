/*
 * Checks the frame's mode handling on two levels. The first tests call the table functions
 * directly with hand-filled BarVisibilityInput values and compare the results with bar sets
 * written out by hand. The later ones drive a live frame through its Show and Enter calls, then
 * compare the bars on screen with BarsToShow for the frame's current state. The table therefore
 * serves as the yardstick for the frame, and a wrong row in it is caught by the first group rather
 * than the second. Fixtures derived from FrameModes_ vary the starting conditions by setting
 * fixture fields before the base SetUp runs.
 */
#include <functional>

#include "FrameFixture.h"
#include "platform/mfc/ModalScript.h"
#include "linework/groupcodes/GroupCodes.h"
#include "totalstation/T2.h"

namespace {

using namespace frametest;
using B = FrameBar;
namespace M = FrameModes;

// The enum's integer value is the bit position. Naming a bar twice changes nothing, and an empty
// list gives the empty set, which the "no project yet" row uses.
FrameBarSet Set(std::initializer_list<FrameBar> bars)
{
    FrameBarSet s;
    for (FrameBar b : bars)
        s.set(int(b));
    return s;
}

// ---------------------------------------------------------------------------
// The mode table on its own

struct ShowCase
{
    const char* name;
    // Complete input for one row. The expected set is compared as a whole, so an extra bar fails
    // the row just as a lacking one does.
    BarVisibilityInput in;
    FrameBarSet expected;
};

// Fills in only the mode and the project flag; the other fields keep the defaults of
// BarVisibilityInput. The expectations lean on those defaults: In(3) must yield Topo3, In(4) must
// have both mini switches on, and no observation bar may appear. Changing a default there changes
// results here.
BarVisibilityInput In(int mode)
{
    BarVisibilityInput in;
    in.mode = mode;
    in.projectShown = 1;
    return in;
}

// Between them the two lists cover modes 5 to 32 except 15 and 22. Those two, along with 3 and 4,
// have rows that depend on more than one owning bar and are checked in SpecialRows.
TEST(ModeTable, EachModeShowsItsOwnBarAndItsFurtherBars)
{
    // mode -> owning bar; the view-control bar shows in all of these.
    const std::pair<int, FrameBar> owned[] = {
        {5, B::PointTool}, {6, B::LineCommand}, {8, B::Traverse}, {9, B::SelectPoint}, {10, B::SelectLine},
        {11, B::OffsetIntersection}, {12, B::Offset}, {13, B::View3D}, {14, B::InvertTool}, {16, B::Drawing},
        {17, B::Pattern}, {18, B::Inverse}, {20, B::ParcelTool}, {21, B::MapView}, {23, B::Area},
        {24, B::Baseline}, {25, B::Surface}, {27, B::LinePartition}, {28, B::TemplateExport},
        {29, B::TemplateImport}, {30, B::Road}, {31, B::SelectedAreaStaking},
    };
    for (auto [mode, bar] : owned) {
        EXPECT_EQ(BarsToShow(In(mode)), Set({bar, B::ViewControl})) << "mode " << mode;
        // Uninitialised until OwningBar returns true, so the ASSERT has to come before the
        // comparison that reads it.
        FrameBar owner;
        ASSERT_TRUE(OwningBar(mode, &owner)) << mode;
        EXPECT_EQ(owner, bar) << mode;
    }
    // Modes whose instrument bar shows as well.
    const std::pair<int, FrameBar> withInstrument[] = {
        {7, B::Staking}, {19, B::MapTool}, {26, B::Resection}, {32, B::GroupCode}};
    for (auto [mode, bar] : withInstrument)
        EXPECT_EQ(BarsToShow(In(mode)), Set({bar, B::ViewControl, B::Instrument})) << "mode " << mode;
}

TEST(ModeTable, SpecialRows)
{
    // Each variant below starts from a plain In() and changes just the fields its row is about, so
    // a failing row points at one input.
    BarVisibilityInput topo3 = In(3);
    BarVisibilityInput topo1 = In(3);
    topo1.topoBarKind = 0;
    BarVisibilityInput miniBare = In(4);
    miniBare.miniViewControl = 0;
    miniBare.miniInstrumentBar = 0;
    BarVisibilityInput stakeView = In(7);
    // With the stake view up the view-control bar drops out: mode 7 goes from Staking, ViewControl
    // and Instrument to Staking and Instrument.
    stakeView.stakeViewShown = 1;
    BarVisibilityInput noProject = In(3);
    noProject.projectShown = 0;
    BarVisibilityInput noInstrument = In(19);
    noInstrument.instrumentBarAllowed = 0;
    BarVisibilityInput observation = In(12);
    observation.observationState = 1;
    // Copied after observationState was set to 1, so withObservation is the only difference
    // between the two rows. That shows the flag overrides a state that is on.
    BarVisibilityInput observationHeld = observation;
    observationHeld.withObservation = 0;

    const ShowCase cases[] = {
        {"normal map, topo bar kind 1", topo3, Set({B::Topo3, B::ViewControl, B::Instrument})},
        {"normal map, other kind", topo1, Set({B::Topo1, B::ViewControl, B::Instrument})},
        {"mini bar with both switches", In(4), Set({B::Topo2, B::ViewControl, B::Instrument})},
        {"mini bar without them", miniBare, Set({B::Topo2})},
        {"staking with the stake view", stakeView, Set({B::Staking, B::Instrument})},
        {"slope staking", In(22), Set({B::SectionView, B::Staking, B::Instrument})},
        {"mode 15 has no bar", In(15), Set({B::ViewControl})},
        {"mode outside the table", In(40), Set({B::ViewControl})},
        {"no project yet", noProject, Set({})},
        {"instrument bar not allowed", noInstrument, Set({B::MapTool, B::ViewControl})},
        {"observation state on", observation, Set({B::Offset, B::ViewControl, B::Observation})},
        {"observation held back", observationHeld, Set({B::Offset, B::ViewControl})},
    };
    for (const ShowCase& c : cases)
        EXPECT_EQ(BarsToShow(c.in), c.expected) << c.name;
}

TEST(ModeTable, BarsKeepTheirIdsAndEdges)
{
    EXPECT_EQ(FrameBarInfoOf(B::Baseline).templateId, 2813u);
    EXPECT_EQ(FrameBarInfoOf(B::Baseline).barId, 2696u); // the area bar's number
    // Two bars can share one template, so a template id does not identify a bar by itself.
    EXPECT_EQ(FrameBarInfoOf(B::SelectedAreaStaking).templateId, FrameBarInfoOf(B::TemplateExport).templateId);
    // The second argument decides the side for the instrument bar: right for 1, left for 0. The
    // remaining bars are checked with 1 only.
    EXPECT_EQ(FrameBarEdge(B::Instrument, 1), DockEdge::Right);
    EXPECT_EQ(FrameBarEdge(B::Instrument, 0), DockEdge::Left);
    EXPECT_EQ(FrameBarEdge(B::ViewControl, 1), DockEdge::Top);
    EXPECT_EQ(FrameBarEdge(B::Observation, 1), DockEdge::Top);
    EXPECT_EQ(FrameBarEdge(B::SectionView, 1), DockEdge::Top);
    EXPECT_EQ(FrameBarEdge(B::Road, 1), DockEdge::Bottom);
}

TEST(ModeTable, CreationOrderDependsOnTheScreen)
{
    // With 1 the instrument, staking and view-control bars lead the order. With 0 the same three
    // come after the traverse bar and the others, and in reverse, at positions count-5 to count-3.
    // The observation and section-view bars close both orders.
    const auto land = FrameBarCreationOrder(1);
    EXPECT_EQ(land[0], B::Instrument);
    EXPECT_EQ(land[1], B::Staking);
    EXPECT_EQ(land[2], B::ViewControl);
    EXPECT_EQ(land[3], B::Traverse);
    const auto port = FrameBarCreationOrder(0);
    EXPECT_EQ(port[0], B::Traverse);
    EXPECT_EQ(port[kFrameBarCount - 5], B::ViewControl);
    EXPECT_EQ(port[kFrameBarCount - 4], B::Staking);
    EXPECT_EQ(port[kFrameBarCount - 3], B::Instrument);
    for (const auto& order : {land, port}) {
        EXPECT_EQ(order[kFrameBarCount - 2], B::Observation);
        EXPECT_EQ(order[kFrameBarCount - 1], B::SectionView);
        // Calling set() without arguments turns on all bits, so count() is the number of bits in a
        // FrameBarSet. The std::set drops repeats, so equality means the order names that many
        // different bars.
        EXPECT_EQ(FrameBarSet().set().count(), std::set<FrameBar>(order.begin(), order.end()).size());
    }
}

TEST(ModeTable, HelpPages)
{
    EXPECT_EQ(ModeHelpPageName(0, 1), "display_toolbar.htm");
    EXPECT_EQ(ModeHelpPageName(3, 1), "stakeout-mode.htm");
    // Kind 3 is the one checked with both values of the second argument, and it has a different
    // page for each.
    EXPECT_EQ(ModeHelpPageName(3, 0), "linework-mode.htm");
    EXPECT_EQ(ModeHelpPageName(26, 1), "measurement-mode-reference-point.htm");
    EXPECT_EQ(ModeHelpPageName(32, 1), "group_codes.htm");
    for (int kind : {15, 20, 21, 30, 31})
        EXPECT_TRUE(ModeHelpPageName(kind, 1).isEmpty()) << kind;
    // The cache index is not the mode number: 32 maps to 30. A kind without a page, such as 30,
    // and a negative kind both give -1, which callers must test before using it as an index.
    EXPECT_EQ(ModeHelpCacheIndex(32), 30);
    EXPECT_EQ(ModeHelpCacheIndex(30), -1);
    EXPECT_EQ(ModeHelpCacheIndex(-1), -1);
}

// ---------------------------------------------------------------------------
// Entering and leaving through the frame

struct ModeOpCase
{
    const char* name;
    int mode;
    int leaveTo; // 0: the mode it was entered from (saved), else this fixed mode
    // Called with 1 to enter and 0 to leave, so one row describes the whole round trip.
    std::function<void(CMainFrame*, int on)> run;
};

const std::vector<ModeOpCase>& OpCases()
{
    // Built once, on the first call, and handed out by reference. Mode 7 has five rows because
    // five calls enter it and they leave differently: elevation and free staking go to the normal
    // map, while the others return to the saved mode. ShowLineCmdBar is not listed, since it
    // enters from a few modes only and has its own test.
    static const std::vector<ModeOpCase> cases = {
        {"mini bar", 4, 3, [](CMainFrame* f, int on) { f->ShowMiniToolbar(on); }},
        {"point tool", 5, 0, [](CMainFrame* f, int on) { f->ShowPointTool(on, nullptr); }},
        {"stake alignment", 7, 0, [](CMainFrame* f, int on) { f->ShowStakeAlignmentBar(on, nullptr, 0); }},
        {"stake elevation", 7, 3, [](CMainFrame* f, int on) { f->ShowStakeElevationBar(on, 1.0, "x"); }},
        {"free staking", 7, 3, [](CMainFrame* f, int on) { f->ShowStakeBarFree(on); }},
        {"stake target", 7, 0, [](CMainFrame* f, int on) { Pnt p("9", 1, 2, 3); f->ShowStakeTargetBar(on, &p); }},
        {"stake point", 7, 0, [](CMainFrame* f, int on) { f->ShowStakePointBar(on, nullptr, nullptr); }},
        {"traverse", 8, 0, [](CMainFrame* f, int on) { f->ShowTravIntersect(on); }},
        {"point chooser", 9, 0, [](CMainFrame* f, int on) { f->EnterSelectPoint(on); }},
        {"line selection", 10, 0,
         [](CMainFrame* f, int on) { f->ShowSelectLineToolbar(on, CMainFrame::LineCaller::None, 0); }},
        {"offset intersection", 11, 0, [](CMainFrame* f, int on) { f->ShowOffsetIntersectBar(on); }},
        {"offset tool", 12, 0,
         [](CMainFrame* f, int on) { f->ShowOffsetToolbar(on, nullptr, nullptr, 0, nullptr, 0); }},
        {"3D bar", 13, 0, [](CMainFrame* f, int on) { f->Show3DBar(on); }},
        {"invert", 14, 0, [](CMainFrame* f, int on) { f->ShowInvertTool(on); }},
        {"drawing", 16, 0, [](CMainFrame* f, int on) { f->ShowDrawToolbar(on, nullptr, nullptr); }},
        {"patterns", 17, 0, [](CMainFrame* f, int on) { f->ShowPatternToolbar(on, "p"); }},
        {"pick into edit", 18, 0, [](CMainFrame* f, int on) { f->EnterPickIntoEdit(on, 0, nullptr, 2); }},
        {"map tool", 19, 0, [](CMainFrame* f, int on) { f->ShowMapToolbar(on, nullptr); }},
        {"parcel", 20, 0, [](CMainFrame* f, int on) { f->ShowParcelTool(on, nullptr); }},
        {"map view bar", 21, 3, [](CMainFrame* f, int on) { f->ShowMapViewBar(on, nullptr); }},
        {"section view", 22, 7, [](CMainFrame* f, int on) { f->ShowSectionViewBar(on); }},
        {"area", 23, 0, [](CMainFrame* f, int on) { f->ShowAreaToolbar(on); }},
        {"baseline", 24, 0, [](CMainFrame* f, int on) { f->ShowBaselineToolbar(on); }},
        {"volume", 25, 0, [](CMainFrame* f, int on) { f->ShowSurfaceToolbar(on); }},
        {"resection", 26, 0, [](CMainFrame* f, int on) { f->ShowResectionToolbar(on); }},
        {"line partition", 27, 0, [](CMainFrame* f, int on) { f->ShowLinePartitionToolbar(on, nullptr); }},
        {"template export", 28, 0, [](CMainFrame* f, int on) { f->ShowTemplateSaveToolbar(on); }},
        {"template import", 29, 0, [](CMainFrame* f, int on) { f->ShowTemplateOpenToolbar(on); }},
        {"road", 30, 0, [](CMainFrame* f, int on) { f->ShowRoadTool(on); }},
        {"selected-area staking", 31, 0, [](CMainFrame* f, int on) { f->ShowStakeAreaToolbar(on, nullptr); }},
        {"group codes", 32, 0, [](CMainFrame* f, int on) { f->ShowGroupCodeToolbar(on); }},
    };
    return cases;
}

class FrameModes_ : public FrameFixture
{
protected:
    // Collects the table's input from the live frame and application. The mini switches and
    // withObservation are left at their defaults, so comparing with this result is valid only
    // while the frame's mini switches are untouched and the last update did not hold the
    // observation bar back.
    BarVisibilityInput Current() const
    {
        BarVisibilityInput in;
        in.mode = frame->GetMode();
        in.topoBarKind = frame->GetTopoBarKind();
        in.projectShown = app->ProjectShown;
        // Instrument type 64 is the one that forbids the instrument bar; any other value allows
        // it.
        in.instrumentBarAllowed = app->InstrumentType == 64 ? 0 : 1;
        in.observationState = app->ObservationState;
        in.stakeViewShown = frame->IsStakeViewShown();
        return in;
    }
};

TEST_F(FrameModes_, EnteringAndLeavingEveryModeFromEveryMode)
{
    // Any type but 64 would do; with 64 the rows that contain the instrument bar would no longer
    // be exercised.
    app->InstrumentType = 2;
    for (const ModeOpCase& c : OpCases()) {
        for (int from = M::First; from <= M::Last; ++from) {
            // Without this, a mode saved in an earlier pass could make the leaving step land in
            // the right or wrong place by accident.
            ResetSavedModes();
            frame->SetMode(from);
            c.run(frame, 1);
            const std::string where = std::string(c.name) + " from mode " + std::to_string(from);
            ASSERT_EQ(frame->GetMode(), c.mode) << where;
            FrameBar owner;
            ASSERT_TRUE(OwningBar(c.mode, &owner));
            // For the mini bar and staking modes the active bar is not compared; that their owning
            // bar is visible is still checked below.
            if (c.mode != 4 && c.mode != 7)
                EXPECT_EQ(frame->GetActiveBar(), Bar(owner)) << where;
            EXPECT_EQ(ShownSet(), BarsToShow(Current())) << where;
            EXPECT_TRUE(Shown(owner)) << where;

            c.run(frame, 0);
            // A fixed target wins over everything else: stake elevation entered from 12 leaves to
            // 3. Otherwise the mode returns to where it came from, so the point tool entered from
            // 12 goes back to 12. Entered from its own mode 5 it goes to 3, because returning to 5
            // would mean never leaving.
            int expected = c.leaveTo ? c.leaveTo : (from == c.mode ? 3 : from);
            ASSERT_EQ(frame->GetMode(), expected) << where;
            EXPECT_EQ(ShownSet(), BarsToShow(Current())) << where;
            if (c.mode != 8) // the traverse bar stays active after leaving
                EXPECT_NE(frame->GetActiveBar(), Bar(owner)) << where;
        }
    }
}

TEST_F(FrameModes_, LineCommandsEnterOnlyFromTheMapAndPointModes)
{
    for (int from = M::First; from <= M::Last; ++from) {
        frame->SetMode(from);
        frame->ShowLineCmdBar(1, nullptr);
        // From other modes the call leaves the mode alone; from 12, for example, it stays 12.
        // Entering from 6 itself leaves to 3, the same rule as for the other operations.
        const bool enters = from == 3 || from == 5 || from == 6;
        EXPECT_EQ(frame->GetMode(), enters ? 6 : from) << from;
        if (enters) {
            frame->ShowLineCmdBar(0, nullptr);
            EXPECT_EQ(frame->GetMode(), from == 6 ? 3 : from) << from;
        }
    }
}

TEST_F(FrameModes_, NestingKeepsOneSavedModePerOperation)
{
    // Trace: 5, then 17 with 5 saved for the pattern operation, then 16 with 17 saved for drawing.
    // Leaving unwinds to 17 and then 5. With one slot shared by both operations the 5 would be
    // overwritten by 17 and the last step could not get back.
    frame->SetMode(M::PointTool);
    frame->ShowPatternToolbar(1, "p");
    frame->ShowDrawToolbar(1, nullptr, nullptr);
    EXPECT_EQ(frame->GetMode(), 16);
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(frame->GetMode(), 17);
    frame->ShowPatternToolbar(0, "p");
    EXPECT_EQ(frame->GetMode(), 5);

    // The same mode twice leaves through the normal map, not itself.
    frame->SetMode(M::Normal);
    frame->ShowDrawToolbar(1, nullptr, nullptr);
    frame->ShowDrawToolbar(1, nullptr, nullptr);
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(SavedMode(ModeOp::Draw), 3);
}

TEST_F(FrameModes_, LeavingTheTraverseBarKeepsItActiveAndPostsTheMenu)
{
    int menus = 0;
    frame->MapCommand(ID_SHOW_MAIN_MENU, [&] { ++menus; });
    frame->ShowTravIntersect(1);
    frame->ShowTravIntersect(0);
    EXPECT_EQ(frame->GetMode(), 3);
    // The mode is already 3 while the traverse bar is still active, so the active bar cannot be
    // used to work out the mode.
    EXPECT_EQ(frame->GetActiveBar(), Bar(B::Traverse));
    // The menu command is posted, not sent, so the count rises only once the message loop has run.
    EXPECT_TRUE(PumpUntil([&] { return menus == 1; }));
}

TEST_F(FrameModes_, InstrumentTypeNoneHidesTheInstrumentBar)
{
    app->InstrumentType = 64;
    // The table gives these modes an instrument bar, so its absence here comes from type 64 and
    // not from the mode.
    for (int mode : {3, 7, 19, 22, 26, 32}) {
        frame->SetMode(mode);
        frame->UpdateToolbars(1);
        EXPECT_FALSE(Shown(B::Instrument)) << mode;
    }
    // Counter-check on the same frame: with another type the bar does appear, so the loop above
    // did not pass merely because the bar never shows.
    app->InstrumentType = 4;
    frame->SetMode(M::MapSelection);
    frame->UpdateToolbars(1);
    EXPECT_TRUE(Shown(B::Instrument));
}

TEST_F(FrameModes_, UpdateWithoutObservationHidesTheObservationBar)
{
    app->ObservationState = 1;
    frame->UpdateToolbars(1);
    EXPECT_TRUE(Shown(B::Observation));
    // The state stays 1; only the argument holds the bar back, just as withObservation does in the
    // table.
    frame->UpdateToolbars(0);
    EXPECT_FALSE(Shown(B::Observation));
    // The ready flag is back to what it was.
    EXPECT_EQ(app->IsReady(), 1);
}

TEST_F(FrameModes_, MiniSwitchesAndStakeViewChangeTheBars)
{
    app->InstrumentType = 2;
    frame->ShowMiniToolbar(1);
    EXPECT_TRUE(Shown(B::ViewControl));
    frame->SetMiniViewControl(0);
    EXPECT_FALSE(Shown(B::ViewControl));
    frame->SetMiniInstrumentBar(0);
    EXPECT_FALSE(Shown(B::Instrument));
    // The view-control switch was set to 0 above and is not set again here, yet the bar returns,
    // because outside mode 4 the normal map's own row decides.
    frame->ShowMiniToolbar(0);
    EXPECT_TRUE(Shown(B::ViewControl));

    frame->ShowStakeBarFree(1);
    EXPECT_TRUE(Shown(B::ViewControl));
    // Opening the stake view does two things at once: it takes the view-control bar away and
    // starts tracking on the instrument. Closing it must undo both.
    frame->ShowStakeView(1, "view");
    EXPECT_FALSE(Shown(B::ViewControl));
    EXPECT_TRUE(Shown(B::Staking));
    EXPECT_EQ(app->GetT2()->IsTrackingActive(), 1);
    frame->ShowStakeView(0, QString());
    EXPECT_TRUE(Shown(B::ViewControl));
    EXPECT_EQ(app->GetT2()->IsTrackingActive(), 0);
}

TEST_F(FrameModes_, LeavingStakingSwitchesFollowModeBackAndEndsFreeStaking)
{
    frame->SetMode(M::PointTool);
    frame->ShowStakeBarFree(1);
    EXPECT_EQ(frame->IsFreeStaking(), 1);
    frame->ShowStakeTargetBar(1, nullptr);
    // The list is cumulative. After both entering calls it holds a single 0, and leaving appends a
    // 1, which gives {0, 1}.
    EXPECT_EQ(Bar(B::ViewControl)->trackModes, std::vector<int>({0}));
    EXPECT_EQ(frame->GetMapOperator(), 0);
    frame->ShowStakeTargetBar(0, nullptr);
    EXPECT_EQ(Bar(B::ViewControl)->trackModes, std::vector<int>({0, 1}));
    // Free staking was left too, which lands in the normal map.
    EXPECT_EQ(frame->IsFreeStaking(), 0);
    // The path began in mode 5, but free staking has the fixed target 3, so the saved point mode
    // is not restored.
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(frame->GetMapOperator(), 1);
    EXPECT_TRUE(map.log.contains("prompt '' 0"));
}

TEST_F(FrameModes_, TopoBarsFollowTheirKind)
{
    ASSERT_EQ(frame->GetMode(), 3);
    EXPECT_TRUE(Shown(B::Topo3));
    EXPECT_FALSE(Shown(B::Topo1));
    const int kind = 0;
    // The kind is passed by pointer. Handing in 0 changes the frame's stored kind, and that swaps
    // Topo3 for Topo1 while the mode stays the same.
    frame->ShowTopoToolbars(1, &kind);
    EXPECT_EQ(frame->GetTopoBarKind(), 0);
    EXPECT_TRUE(Shown(B::Topo1));
    EXPECT_FALSE(Shown(B::Topo3));
    EXPECT_EQ(frame->GetMapOperator(), 1);
    frame->ShowTopoToolbars(0, nullptr);
    EXPECT_FALSE(Shown(B::Topo1));
    EXPECT_EQ(frame->GetMapOperator(), 0);
}

TEST_F(FrameModes_, OffsetToolWithoutALineAsksForOneFirst)
{
    // A non-null marker, not a real line. The test only needs the selection bar to have something
    // chosen; code that dereferenced the pointer would crash.
    Bar(B::SelectLine)->chosenObject = reinterpret_cast<void*>(0x1234);
    // The fourth argument is 1 here, whereas the round-trip table passes 0 and reaches mode 12
    // directly. With 1 and no line, the frame detours through line selection in mode 10 and
    // remembers who asked in the line caller. Leaving the selection then enters 12 and resets the
    // caller to None.
    frame->ShowOffsetToolbar(1, nullptr, nullptr, 1, nullptr, 0);
    EXPECT_EQ(frame->GetMode(), 10);
    EXPECT_EQ(frame->GetLineCaller(), CMainFrame::LineCaller::OffsetBar);
    frame->ShowSelectLineToolbar(0, CMainFrame::LineCaller::None, 0);
    // The chosen line went to the offset bar.
    EXPECT_EQ(frame->GetMode(), 12);
    EXPECT_EQ(frame->GetLineCaller(), CMainFrame::LineCaller::None);
    // Exactly one start: the first request, made without a line, must not have started the offset
    // bar already.
    EXPECT_EQ(Bar(B::Offset)->StartCount(), 1);
}

TEST_F(FrameModes_, GroupCodesTakeTheMapWithOperatorThree)
{
    // The set in force is on only while its bar is up.
    CGroupCodeEngine* codes = app->GetGroupCodeEngine();
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->IsEnabled(), 0);
    frame->ShowGroupCodeToolbar(1);
    EXPECT_EQ(codes->IsEnabled(), 1);
    EXPECT_EQ(frame->GetMapOperator(), 3);
    EXPECT_EQ(Bar(B::GroupCode)->StartCount(), 1);
    frame->ShowGroupCodePanel(1);
    ASSERT_NE(frame->GetGroupCodePanel(), nullptr);
    frame->ShowGroupCodeToolbar(0);
    EXPECT_EQ(codes->IsEnabled(), 0);
    EXPECT_EQ(Bar(B::GroupCode)->EndCount(), 1);
    EXPECT_EQ(frame->GetMapOperator(), 1);
    // The panel is hidden along with its bar, not destroyed: the frame still returns it and its
    // widget can be queried.
    EXPECT_TRUE(frame->GetGroupCodePanel()->GetWidget()->isHidden());
}

// A bar whose allocation failed.
class FrameWithoutBars : public FrameModes_
{
protected:
    void SetUp() override
    {
        // Has to be filled before the base SetUp, which relies on it when the frame's bars are
        // made. The three bars cover both behaviours: modes that refuse to start without their bar
        // and one that carries on.
        missing = {int(B::Drawing), int(B::Area), int(B::SelectedAreaStaking)};
        FrameModes_::SetUp();
    }
};

TEST_F(FrameWithoutBars, GuardedModesDoNothingAndOthersGoOnWithoutTheBar)
{
    EXPECT_EQ(frame->GetBar(B::Drawing), nullptr);
    frame->SetMode(M::PointTool);
    // Drawing and selected-area staking refuse, so the mode stays 5. The area mode is entered all
    // the same: it goes to 23 with a null active bar and still returns to 5. Code that reads the
    // active bar must therefore allow for null.
    frame->ShowDrawToolbar(1, nullptr, nullptr);
    EXPECT_EQ(frame->GetMode(), 5);
    frame->ShowStakeAreaToolbar(1, nullptr);
    EXPECT_EQ(frame->GetMode(), 5);
    frame->ShowAreaToolbar(1);
    EXPECT_EQ(frame->GetMode(), 23);
    EXPECT_EQ(frame->GetActiveBar(), nullptr);
    frame->ShowAreaToolbar(0);
    EXPECT_EQ(frame->GetMode(), 5);
    // The creation order skips the missing bars.
    for (FrameBar b : frame->BarCreationOrder())
        EXPECT_NE(frame->GetBar(b), nullptr);
    EXPECT_EQ(int(frame->BarCreationOrder().size()), kFrameBarCount - 3);
}

// Bars the program has no screen for yet: the frame makes its empty bar.
class FrameWithEmptyBars : public FrameModes_
{
protected:
    void SetUp() override
    {
        // Names the bars for which MakeRealBar below is asked; it must be set before the base
        // SetUp makes the frame.
        realBars = {int(B::Pattern), int(B::Inverse), int(B::TemplateExport), int(B::TemplateImport)};
        FrameModes_::SetUp();
    }
    // Yields the frame's own placeholder in place of a test bar. The pointer is not null, so a
    // null check does not tell such a bar from a usable one.
    CXGToolbar* MakeRealBar(FrameBar which, DockEdge edge) override { return new CEmptyToolbar(which, edge); }
};

// A refused mode must leave no trace: the mode, the active bar and the visible bars are all
// compared with the state before the call.
TEST_F(FrameWithEmptyBars, AModeWithoutItsBarSaysSoAndStaysWhereItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(CMainFrame*)> enter;
        QString message;
    };
    const std::vector<Case> cases = {
        {"inverse", [](CMainFrame* f) { f->EnterPickIntoEdit(1, 0, nullptr, 0); }, "Inverse cannot be opened: this program has no tool bar for it."},
        {"point pattern", [](CMainFrame* f) { f->ShowPatternToolbar(1, QString()); },
         "Point Pattern cannot be opened: this program has no tool bar for it."},
        {"import templates", [](CMainFrame* f) { EXPECT_EQ(f->ShowTemplateOpenToolbar(1), 0); },
         "Import Templates cannot be opened: this program has no tool bar for it."},
        {"export templates", [](CMainFrame* f) { f->ShowTemplateSaveToolbar(1); },
         "Export Templates cannot be opened: this program has no tool bar for it."},
    };
    for (const Case& c : cases) {
        frame->SetMode(M::Normal);
        CXGToolbar* before = frame->GetActiveBar();
        QString told;
        // Queued before the call because the message box is modal and needs its answer while enter
        // is still running. The lambda stores the box's text so that it can be compared
        // afterwards.
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told = text;
            return IDOK;
        });
        c.enter(frame);
        EXPECT_EQ(told, c.message) << c.name;
        // Nothing left in the queue shows that the box really opened and consumed the answer.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << c.name;
        EXPECT_EQ(frame->GetMode(), M::Normal) << c.name;
        EXPECT_EQ(frame->GetActiveBar(), before) << c.name;
        EXPECT_EQ(ShownSet(), BarsToShow(Current())) << c.name;
        // Drops an answer that was not used. It would otherwise be given to the next row's box,
        // and it refers to this pass's local string, which is about to go out of scope.
        ModalScript::Clear();
    }
}

// Before the first project the map controls stay hidden even in mode 3.
class FrameBeforeProject : public FrameModes_
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp so that the frame starts out without a project, instead of
        // losing one later.
        projectShown = 0;
        FrameModes_::SetUp();
    }
};

TEST_F(FrameBeforeProject, NoTopoViewControlOrInstrumentBar)
{
    // A type that allows the instrument bar, so the empty set below is due to the absent project
    // alone. The mode is still 3, whose row would otherwise show three bars.
    app->InstrumentType = 2;
    frame->UpdateToolbars(1);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(ShownSet(), FrameBarSet());
}

} // namespace
