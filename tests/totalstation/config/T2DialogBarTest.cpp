/*
 * Checks the instrument bar against the fixture's driver, application and host: where its buttons
 * lie, which set is built, how modes change and come back, and when measuring is allowed. Most
 * tests walk a table, with a new fixture for each row so that no mode or flag carries over. The
 * usual order is to set type, link and orientation, make the bar, call Refresh, and then set a
 * mode, since Refresh chooses a mode of its own. Enabled states, captions and images are read
 * after RunCommandUpdates where they depend on the mode or the driver's state. Expected values are
 * written out in the tables, not computed by the bar.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <algorithm>
#include <map>
#include <optional>

#include "T2BarTestSupport.h"
#include "totalstation/T2ModelRecord.h"

using namespace bartest;

namespace {

// The first model of the table that can (1) or cannot (0) search and track;
// -1 takes either.
std::uint32_t findModel(int search, int tracking)
{
    // The table is the program's own, so the tests follow its contents and need no fixed model
    // code here.
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        T2 probe;
        // A new probe for each record keeps one model's settings out of the next one's answers.
        // Records without a model code, or that the driver does not accept, are passed over.
        if (table[i].ModelCode == T2_NO_MODEL || probe.SelectModel(table[i].ModelCode, 0) != 1)
            continue;
        // Comparing truth values lets any nonzero answer match a wanted 1. Laser models are left
        // out because they change the images the other tests expect.
        if ((search < 0 || (probe.CanSearch() != 0) == (search != 0))
            && (tracking < 0 || (probe.HasTrackingMeasure() != 0) == (tracking != 0)) && !probe.IsLaserModel())
            return table[i].ModelCode;
    }
    // Stands for "no match"; a caller should check for it before selecting the model.
    return T2_NO_MODEL;
}

// A missing button gives an empty rectangle, so a comparison fails with a readable message instead
// of reading through a null pointer. The geometry is relative to the bar.
QRect rectOf(CT2DialogBar& bar, unsigned command)
{
    CBtn* b = bar.GetButton(command);
    return b && b->GetWidget() ? b->GetWidget()->geometry() : QRect();
}

bool visible(CT2DialogBar& bar, unsigned command)
{
    // isHidden() asks whether the button itself was hidden. isVisible() would also be false
    // whenever a parent window is not on the screen, which says nothing about the bar's choice.
    CBtn* b = bar.GetButton(command);
    return b && b->GetWidget() && !b->GetWidget()->isHidden();
}

using namespace T2BarCmd;

} // namespace

// ---- layout ---------------------------------------------------------------------------

// Rectangles worked out by hand from the bar's arithmetic: cells of gx / gx2
// margins, rows of B (32 scaled) or Bn (29 scaled on portrait screens), gy
// between rows.
TEST(T2BarLayout, EverySetInBothOrientationsAtTwoScales)
{
    // Rectangles are x, y, width, height. In the first case the rows start at 1, 34, 67 and 132,
    // one pixel apart, with Target two rows high (64). Measure starts at 165 and takes what is
    // left: 165 + 54 = 219, one margin short of 220. On a bar too short for that the search and
    // target rows shrink, as in the 300 high case, where Search is 38 instead of 64 and Target 76
    // instead of 128.
    struct Case
    {
        const char* name;
        int type;
        int screenW, screenH, W, H;
        bool farlo, canSearch, laserLayout, mode17;
        std::map<unsigned, QRect> shown;
        // Buttons that are built but not shown, such as StoreStake outside staking, as opposed to
        // buttons that do not exist.
        std::vector<unsigned> hidden;
    };
    // The search button shares its row with the two variants; while the
    // instrument is not searching the variants show and it waits hidden in
    // its place.
    const Case cases[] = {
        {"total station, landscape x1, tall enough", 2, 320, 240, 56, 220, false, true, false, false,
         {{Search, {1, 1, 54, 32}}, {SearchLeft, {1, 1, 26, 32}}, {SearchRight, {28, 1, 27, 32}},
          {Track, {1, 34, 26, 32}}, {Instrument, {28, 34, 27, 32}}, {Target, {1, 67, 54, 64}},
          {Mode, {1, 132, 54, 32}}, {Measure, {1, 165, 54, 54}}},
         {StoreStake}},
        {"total station, portrait x1, short bar, staking", 2, 240, 320, 56, 150, false, true, false, true,
         {{Search, {1, 2, 54, 19}}, {SearchLeft, {1, 2, 26, 19}}, {SearchRight, {28, 2, 27, 19}},
          {Track, {1, 22, 26, 32}}, {Instrument, {28, 22, 27, 32}}, {Target, {1, 55, 54, 38}},
          {StoreStake, {1, 94, 54, 28}}, {Measure, {1, 123, 54, 26}}},
         {Mode}},
        {"total station, landscape x2, short bar", 2, 640, 480, 112, 300, false, true, false, false,
         {{Search, {2, 2, 108, 38}}, {SearchLeft, {2, 2, 52, 38}}, {SearchRight, {56, 2, 54, 38}},
          {Track, {2, 42, 52, 64}}, {Instrument, {56, 42, 54, 64}}, {Target, {2, 108, 108, 76}},
          {Mode, {2, 186, 108, 64}}, {Measure, {2, 252, 108, 46}}},
         {StoreStake}},
        {"total station, laser layout, landscape x2", 2, 640, 480, 112, 440, false, true, true, false,
         {{Track, {2, 2, 52, 64}}, {Instrument, {56, 2, 54, 64}}, {Target, {2, 68, 108, 64}},
          {Mode, {2, 134, 108, 64}}, {Measure, {2, 200, 108, 238}}},
         {StoreStake}},
        {"laser meter, portrait x2", 256, 480, 640, 112, 600, true, false, false, false,
         {{Track, {2, 4, 52, 64}}, {Instrument, {56, 4, 54, 64}}, {Target, {2, 70, 108, 32}},
          {LaserPointer, {2, 104, 52, 64}}, {FarloAux1, {56, 104, 54, 64}}, {FarloMinus, {2, 170, 52, 32}},
          {FarloPlus, {56, 170, 54, 32}}, {FarloAux2, {2, 204, 52, 64}}, {FarloAux3, {56, 204, 54, 64}},
          {Mode, {2, 270, 108, 64}}, {Measure, {2, 336, 108, 262}}},
         {StoreStake}},
        {"GNSS rover, landscape x1", 4, 320, 240, 56, 220, false, false, false, false,
         {{GnssTrack, {1, 1, 27, 32}}, {GnssMenu, {29, 1, 26, 32}}, {GnssInfo, {1, 34, 54, 32}},
          {SkyPlot, {1, 67, 54, 32}}, {AntennaHeight, {1, 100, 54, 32}}, {GnssMode, {1, 133, 54, 32}},
          {GnssMeasure, {1, 166, 54, 53}}},
         {}},
        {"GNSS rover staking, landscape x1", 4, 320, 240, 56, 220, false, false, false, true,
         {{GnssTrack, {1, 1, 27, 32}}, {GnssMenu, {29, 1, 26, 32}}, {GnssInfo, {1, 34, 54, 32}},
          {SkyPlot, {1, 67, 54, 32}}, {AntennaHeight, {1, 100, 54, 32}}, {GnssMeasure, {1, 133, 54, 86}}},
         {GnssMode}},
        {"GNSS reference, portrait x2", 16, 480, 640, 112, 600, false, false, false, false,
         {{GnssTrack, {2, 2, 54, 64}}, {GnssMenu, {58, 2, 52, 64}}, {GnssInfo, {2, 68, 108, 58}},
          {SkyPlot, {2, 128, 108, 64}}, {GnssMode, {2, 194, 108, 58}}, {GnssMeasure, {2, 254, 108, 344}}},
         {}},
        {"nothing connected, landscape x1", 2, 320, 240, 56, 220, false, false, false, false,
         {{IdleInstrument, {1, 1, 54, 110}}, {Connect, {1, 112, 54, 107}}},
         {}},
    };
    // A model that can both search and track, so the total station cases have the search row as
    // well as the tracking button.
    const std::uint32_t searching = findModel(1, 1);
    ASSERT_NE(searching, T2_NO_MODEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarFixture f;
        f.screen(c.screenW, c.screenH);
        f.app.type = c.type;
        f.host.oriented = 1;
        f.host.laserLayout = c.laserLayout ? 1 : 0;
        f.host.receiverOnline = (c.type == 4 || c.type == 16) ? 1 : 0;
        // The link is read from the case's name: a name containing "nothing" means no link.
        // Renaming a case can therefore change what it tests. The GNSS cases also get a connected
        // driver, but their set depends on receiverOnline.
        f.driver.connected = std::string(c.name).find("nothing") == std::string::npos ? 1 : 0;
        f.driver.SelectModel(searching, 0);
        // Without a laser model in this profile, type 256 would get the total station's buttons.
        if (c.farlo)
            f.driver.GetLaserProfile()->SetModel(0x20000008);
        CT2DialogBar& bar = f.make(c.W, c.H);
        // Staking is set after the refresh, which would otherwise pick the measuring mode. The
        // redraw and the layout then swap Mode for StoreStake, or for a rover drop GnssMode, and
        // Measure moves with them: to 133 with height 86 in the rover case, where it was 166 with
        // 53.
        if (c.mode17) {
            bar.Refresh();
            bar.SetMode(17);
            bar.Redraw();
            bar.LayoutButtons();
        } else {
            bar.Refresh();
        }
        EXPECT_EQ(bar.IsLayoutDirty(), 0);
        for (const auto& [command, rect] : c.shown) {
            SCOPED_TRACE(command);
            EXPECT_EQ(rectOf(bar, command), rect);
            // Search has its place in the row but is expected to be hidden, since the driver is
            // not searching here and the two variants are shown instead.
            EXPECT_EQ(visible(bar, command), command != Search);
        }
        for (unsigned command : c.hidden) {
            SCOPED_TRACE(command);
            // visible() is also false for a button that does not exist, so its existence has to be
            // established first.
            ASSERT_NE(bar.GetButton(command), nullptr);
            EXPECT_FALSE(visible(bar, command));
        }
        // Nothing beyond the set is built.
        int built = 0;
        // Counts over the bar's whole list of commands, so a button from another set is noticed.
        // The first case expects 9: eight with rectangles and the hidden StoreStake. A command
        // added to the bar needs adding here too, or an extra one goes unseen.
        for (unsigned id : {Instrument, Search, Track, Target, Mode, Measure, SearchLeft, SearchRight, StoreStake,
                            GnssMenu, SkyPlot, GnssInfo, GnssTrack, AntennaHeight, GnssMeasure, GnssMode,
                            IdleInstrument, Connect, LaserPointer, FarloAux1, FarloAux2, FarloAux3, FarloPlus,
                            FarloMinus})
            built += bar.GetButton(id) != nullptr;
        EXPECT_EQ(built, int(c.shown.size() + c.hidden.size()));
    }
}

// Refresh builds the buttons even when the bar has no width, but cannot place them. The flag stays
// set, so a later LayoutButtons does the placing without a second Refresh.
TEST(T2BarLayout, ZeroWidthKeepsTheLayoutDirtyUntilAWiderPaint)
{
    BarFixture f;
    f.screen(320, 240);
    CT2DialogBar& bar = f.make(0, 220);
    bar.Refresh();
    EXPECT_EQ(bar.IsLayoutDirty(), 1);
    EXPECT_NE(bar.GetButton(Connect), nullptr);
    bar.MoveWindow(CRect(0, 0, 56, 220), FALSE);
    bar.LayoutButtons();
    EXPECT_EQ(bar.IsLayoutDirty(), 0);
    // The same rectangle as in the idle case of the layout table, so the delayed layout ends where
    // a direct one does.
    EXPECT_EQ(rectOf(bar, Connect), QRect(1, 112, 54, 107));
}

// The buttons are created here without Refresh, and then neither Redraw nor LayoutButtons places
// them. Code that builds a set by hand still needs a Refresh before it has a layout.
TEST(T2BarLayout, NoLayoutBeforeTheFirstRefresh)
{
    BarFixture f;
    CT2DialogBar& bar = f.make();
    bar.CreateIdleButtons();
    bar.Redraw();
    bar.LayoutButtons();
    EXPECT_EQ(bar.IsLayoutDirty(), 1);
}

// The two search variants side by side show captions of their own, each
// whole in its half of the row; the single search button says "Find".
TEST(T2BarSearch, TheTwoVariantsHaveCaptionsThatTellThemApart)
{
    // The model has to be able to search, or the three buttons compared below would not be built.
    const std::uint32_t searching = findModel(1, 1);
    ASSERT_NE(searching, T2_NO_MODEL);
    for (const QSize screen : {QSize(320, 240), QSize(640, 480)}) {
        SCOPED_TRACE(screen.width());
        BarFixture f;
        f.screen(screen.width(), screen.height());
        f.app.type = 2;
        f.host.oriented = 1;
        f.driver.connected = 1;
        f.driver.SelectModel(searching, 0);
        // The division comes first: 320 gives a width of 56 and 640 gives 112, so the bar grows
        // with the scaling. The heights are 220 and 460.
        CT2DialogBar& bar = f.make(screen.width() / 320 * 56, screen.height() - 20);
        bar.Refresh();
        CBtn* left = bar.GetButton(SearchLeft);
        CBtn* right = bar.GetButton(SearchRight);
        CBtn* single = bar.GetButton(Search);
        ASSERT_TRUE(left && right && single);
        EXPECT_FALSE(left->GetWindowText().isEmpty());
        EXPECT_FALSE(right->GetWindowText().isEmpty());
        EXPECT_NE(left->GetWindowText(), right->GetWindowText());
        EXPECT_NE(left->GetWindowText(), single->GetWindowText());
        // The text is measured in the button's own font, which may differ with the scaling, and
        // compared with the button's width of about half a row.
        for (CBtn* b : {left, right}) {
            const QFontMetrics metrics(b->GetWidget()->font());
            EXPECT_LE(metrics.horizontalAdvance(b->GetWindowText()), rectOf(bar, b == left ? SearchLeft : SearchRight).width())
                << b->GetWindowText().toStdString();
        }
    }
}

// Refresh comes first because it builds the three buttons; ShowSearchButtons is then called
// directly to choose between them for each state.
TEST(T2BarSearch, StatusChoosesTheSearchButtonOrTheTwoVariants)
{
    BarFixture f;
    f.screen(320, 240);
    f.driver.SelectModel(findModel(1, -1), 0);
    f.driver.connected = 1;
    CT2DialogBar& bar = f.make();
    bar.Refresh();
    struct Case
    {
        int lock, requested;
        bool single;
    };
    // The single button shows when the lock status is 2 or when a search was requested, even at
    // status 0. Status 1 without a request still shows the two variants.
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{2, 0, true}, Case{0, 1, true}}) {
        SCOPED_TRACE(c.lock * 10 + c.requested);
        f.driver.SetLockStatus(c.lock);
        bar.m_bSearchRequested = c.requested;
        bar.ShowSearchButtons();
        EXPECT_EQ(visible(bar, Search), c.single);
        EXPECT_EQ(visible(bar, SearchLeft), !c.single);
        EXPECT_EQ(visible(bar, SearchRight), !c.single);
    }
}

// ---- button sets ---------------------------------------------------------------------

TEST(T2BarSets, ChosenByTypeLinkAndModel)
{
    // Naming one button that must exist and one that must not is enough to tell the sets apart;
    // the layout test checks them in full.
    struct Case
    {
        const char* name;
        int type, connected, online;
        std::uint32_t laserModel;
        unsigned present, absent;
    };
    // The link that counts depends on the type: "rover offline" has a connected driver and still
    // gets Connect, while "rover online" needs no driver. Type 256 needs a laser model as well;
    // without one it gets the total station's set.
    const Case cases[] = {
        {"total station", 2, 1, 0, T2_NO_MODEL, Measure, LaserPointer},
        {"demo", 3, 1, 0, T2_NO_MODEL, Measure, Connect},
        {"total station off", 2, 0, 0, T2_NO_MODEL, Connect, Measure},
        {"laser meter", 256, 1, 0, 0x20000004, LaserPointer, Search},
        {"laser type, total-station model", 256, 1, 0, T2_NO_MODEL, Track, LaserPointer},
        {"rover online", 4, 0, 1, T2_NO_MODEL, AntennaHeight, Measure},
        {"rover demo online", 32, 0, 1, T2_NO_MODEL, GnssMeasure, Connect},
        {"rover offline", 4, 1, 0, T2_NO_MODEL, Connect, GnssMeasure},
        {"reference online", 16, 0, 1, T2_NO_MODEL, GnssMode, AntennaHeight},
        {"no instrument", 64, 0, 0, T2_NO_MODEL, IdleInstrument, Measure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarFixture f;
        f.app.type = c.type;
        f.driver.connected = c.connected;
        f.host.receiverOnline = c.online;
        f.driver.GetLaserProfile()->SetModel(c.laserModel);
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        EXPECT_NE(bar.GetButton(c.present), nullptr);
        EXPECT_EQ(bar.GetButton(c.absent), nullptr);
        // Rebuilding replaces the set; no button is left twice.
        bar.Refresh();
        EXPECT_NE(bar.GetButton(c.present), nullptr);
        // The station's setup is drawn when a type that is not GNSS has no driver link, which here
        // is "total station off" and "no instrument". Both refreshes are in the log, so the test
        // asks whether the call came and not how often.
        EXPECT_EQ(f.host.called(FakeBarHost::ctrl(BarControllerCall::DrawSetup)),
                  c.connected == 0 && c.type != 4 && c.type != 16 && c.type != 32);
    }
}

// The idle set's Connect is the way back after a lost link: it connects the
// instrument of the current kind, and only a link that came up redraws the
// station.
TEST(T2BarSets, IdleConnectReconnectsTheInstrument)
{
    // Runs once with a failed and once with a successful connection. The fake host leaves the
    // driver's flag at 0 both times, so the difference comes from the answer alone.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        BarFixture f;
        f.driver.connected = 0;
        f.host.connectAnswer = answer;
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        ASSERT_NE(bar.GetButton(Connect), nullptr);
        // The enabled state is set by the command updates, so they have to run before it is read.
        bar.RunCommandUpdates();
        EXPECT_TRUE(bar.GetButton(Connect)->IsWindowEnabled());
        // The refresh without a link has already logged a DrawSetup; left in the log, it would
        // make the failed connection look as if it had redrawn the station.
        f.host.calls.clear();
        EXPECT_EQ(bar.SendMessage(WM_COMMAND, Connect, 0), TRUE);
        EXPECT_TRUE(f.host.called("connect"));
        EXPECT_EQ(f.host.called(FakeBarHost::ctrl(BarControllerCall::DrawSetup)), answer == 1);
    }
}

// One button serves two purposes: with tracking measurement it has a caption and no image,
// otherwise image 422 and no caption. Pressing it sets a different flag of the driver in each
// case.
TEST(T2BarSets, TrackingButtonFollowsTheModelsTrackingMeasurement)
{
    struct Case
    {
        bool tracking;
        QString caption;
        int image;
    };
    for (const Case& c : {Case{true, QStringLiteral("Trk"), 0}, Case{false, QString(), 422}}) {
        SCOPED_TRACE(c.tracking);
        BarFixture f;
        // Search takes either value here, so whether the Search button is there is compared below
        // with the driver's own answer.
        const std::uint32_t model = findModel(-1, c.tracking);
        ASSERT_NE(model, T2_NO_MODEL);
        f.driver.SelectModel(model, 0);
        f.driver.connected = 1;
        f.host.oriented = 1;
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        CBtn* track = bar.GetButton(Track);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->GetWindowText(), c.caption);
        EXPECT_EQ(track->GetImageId(), c.image);
        EXPECT_EQ(track->GetDisabledImageId(), 3101);
        EXPECT_TRUE(track->IsCheckStyle());
        EXPECT_EQ(bar.GetButton(Search) != nullptr, f.driver.CanSearch() != 0);

        // The press toggles tracking or the map's following, never both.
        track->SetCheck(1);
        bar.SendMessage(WM_COMMAND, Track, 0);
        EXPECT_EQ(f.driver.GetTrackingMode(), c.tracking ? 1 : 0);
        EXPECT_EQ(f.driver.GetTrackMapOn(), c.tracking ? 0 : 1);
        // The update follows the flag the model uses.
        if (c.tracking)
            f.driver.SetTrackingMode(T2::Tracking::Off);
        else
            f.driver.SetTrackMapOn(0);
        // The flag has just been cleared in the driver behind the button's back, so the check mark
        // can go off only if the update reads the flag.
        bar.RunCommandUpdates();
        EXPECT_EQ(track->GetCheck(), 0);
    }
}

// The five buttons take the command and stay enabled but change neither the mode nor the program.
// Handling the command still matters: the message returns TRUE.
TEST(T2BarSets, LaserMeterExtraButtonsDoNothing)
{
    BarFixture f;
    f.app.type = 256;
    f.driver.connected = 1;
    f.driver.GetLaserProfile()->SetModel(0x20000004);
    CT2DialogBar& bar = f.make();
    bar.Refresh();
    EXPECT_EQ(bar.GetButton(FarloPlus)->GetWindowText(), QStringLiteral("+"));
    EXPECT_EQ(bar.GetButton(FarloMinus)->GetWindowText(), QStringLiteral("-"));
    const int mode = bar.GetMode();
    for (unsigned id : {FarloAux1, FarloAux2, FarloAux3, FarloPlus, FarloMinus}) {
        EXPECT_EQ(bar.SendMessage(WM_COMMAND, id, 0), TRUE); // handled, and nothing more
        EXPECT_TRUE(bar.GetButton(id)->IsWindowEnabled());
    }
    EXPECT_EQ(bar.GetMode(), mode);
    // The log has not been cleared since the fixture was built, so this also shows that refreshing
    // a connected laser meter asks nothing of the host that is logged.
    EXPECT_TRUE(f.host.calls.empty());
}

// The station is not oriented, so the bar is in mode 47 and not staking. StoreStake already has
// its caption and image there, and its command reaches the host.
TEST(T2BarSets, StoreStakeCaptionFollowsTheStakeMode)
{
    BarFixture f;
    f.driver.connected = 1;
    CT2DialogBar& bar = f.make();
    bar.Refresh();
    EXPECT_EQ(bar.GetButton(StoreStake)->GetWindowText(), CLoadStr(24610));
    EXPECT_EQ(bar.GetButton(StoreStake)->GetImageId(), 3055);
    bar.SendMessage(WM_COMMAND, StoreStake, 0);
    EXPECT_TRUE(f.host.called(QStringLiteral("storeStake")));
}

// ---- modes ----------------------------------------------------------------------------

// Target kinds of codes 0-47 as the mode table gives them (mode 3 with a
// foresight last recorded).
constexpr char kTargets[] = "1111" "11111111111111" "2" "1" "2" "1111" "2" "111111" "000000000000" "11" "0" "1";
// 48 codes and the closing null character. Adding or dropping a digit would shift the kinds of all
// later codes, and this stops the build when the count changes. Code 18, for example, is the first
// '2'.
static_assert(sizeof(kTargets) == 49);

// Sets each code on a new bar, checks what it leaves in the driver and the host, and then
// restores. Codes that cannot be restored leave the last total station mode at its starting value,
// 2, and so lead back there.
TEST(T2BarModes, SetThenRestoreOverEveryCode)
{
    // Runs two codes beyond each end of the table, so the bar's handling of unknown codes is
    // covered as well.
    for (int code = -2; code <= 49; ++code) {
        SCOPED_TRACE(code);
        BarFixture f;
        // The bar asks to leave group codes only if they are active, so without this the check on
        // the "groupCodes" call below would have nothing to see.
        f.host.groupCodeActive = 1;
        CT2DialogBar& bar = f.make();
        const bool restorable = code == 0 || code == 1 || code == 2 || code == 7 || code == 8 || code == 9 || code == 47;
        // Codes outside the table get kind 0 without being looked up, which keeps the index in
        // range. Inside it the digit is turned into a number: '2' - '0' is 2.
        const int kind = code >= 0 && code <= 47 ? kTargets[code] - '0' : 0;
        bar.SetMode(code);
        EXPECT_EQ(bar.GetMode(), code);
        // The mode itself is taken over for any code, even one that is unknown; just the mode to
        // go back to is limited to the restorable ones.
        EXPECT_EQ(bar.GetLastTsMode(), restorable ? code : 2);
        EXPECT_EQ(bar.GetTargetKindForMode(code), kind);
        // The driver records a foresight for kind 1, a backsight otherwise.
        EXPECT_EQ(f.driver.GetLastTargetKind(), kind == 1 ? 1 : 2);
        EXPECT_EQ(f.driver.GetTargetSelection(), kind == 1 ? 1 : 2);
        // The group-code bar is left unless the mode measures group codes.
        EXPECT_EQ(f.host.called(QStringLiteral("groupCodes")), code != 44 && code != 45);
        bar.RestoreMode();
        EXPECT_EQ(bar.GetMode(), restorable ? code : 2);
        EXPECT_EQ(f.driver.GetLastTargetKind(), 1); // every restorable mode is a foresight mode
    }
}

TEST(T2BarModes, RestoreReturnsToTheLastPlainModeNeverADialogMode)
{
    BarFixture f;
    CT2DialogBar& bar = f.make();
    // Of these four only 8 can be restored; 5, 24 and 27 pass without replacing it, so RestoreMode
    // goes back to 8.
    for (int mode : {8, 5, 24, 27})
        bar.SetMode(mode);
    bar.RestoreMode();
    EXPECT_EQ(bar.GetMode(), 8);
    f.app.type = 4; // a GNSS type restores its rover mode
    bar.SetMode(36);
    bar.RestoreMode();
    EXPECT_EQ(bar.GetMode(), 32);
    // The GNSS modes are kept apart from the total station's: going through 36 and 32 leaves 8 in
    // place for a return to the total station.
    EXPECT_EQ(bar.GetLastTsMode(), 8);
}

// Mode 3 has no fixed target kind. It takes the kind the driver recorded last, so setting 18 makes
// it a backsight (2) and setting 0 turns it back into a foresight (1).
TEST(T2BarModes, MultiSetFollowsTheLastRecordedTargetKind)
{
    BarFixture f;
    CT2DialogBar& bar = f.make();
    bar.SetMode(18); // a backsight recorded
    EXPECT_EQ(bar.GetTargetKindForMode(3), 2);
    bar.SetMode(3);
    // Entering mode 3 keeps the recorded backsight and selects its target; a fixed kind for mode 3
    // would have put 1 here.
    EXPECT_EQ(f.driver.GetTargetSelection(), 2);
    bar.SetMode(0);
    EXPECT_EQ(bar.GetTargetKindForMode(3), 1);
}

TEST(T2BarModes, GnssTypesLeaveTheDriverAlone)
{
    BarFixture f;
    f.app.type = 4;
    CT2DialogBar& bar = f.make();
    // For a total station SetMode writes 1 or 2 here, so 3 can survive only if the bar does not
    // touch the selection.
    f.driver.SetTargetSelection(3);
    bar.SetMode(18);
    EXPECT_EQ(f.driver.GetTargetSelection(), 3);
    // With a GNSS type there is no total station target to apply, so the call reports 0.
    EXPECT_EQ(bar.ApplyCurrentTarget(0, nullptr), 0);
}

TEST(T2BarModes, RefreshChoosesTheModeByTypeOrientationAndStaking)
{
    // The state is the link found at the refresh: in these rows 2 with the driver's link, 3 with a
    // receiver online and 1 for the rover demo without a receiver.
    struct Case
    {
        int type, oriented, defaultMode, online;
        int mode, state;
    };
    // For types 2, 3 and 256 the host's default mode counts only once the station is oriented. A
    // rover gets 32 and a reference 41 without regard to it, and the types without a set of their
    // own, 64 and 1, get 47 even when oriented.
    const Case cases[] = {
        {2, 0, 1, 0, 47, 2}, {2, 1, 1, 0, 1, 2}, {3, 1, 2, 0, 2, 2}, {256, 1, 2, 0, 2, 2},
        {4, 0, 1, 1, 32, 3}, {32, 0, 1, 0, 32, 1}, {16, 1, 1, 1, 41, 3}, {64, 1, 1, 0, 47, 2},
        {1, 1, 1, 0, 47, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.oriented);
        BarFixture f;
        f.app.type = c.type;
        f.host.oriented = c.oriented;
        f.host.defaultMode = c.defaultMode;
        f.host.receiverOnline = c.online;
        f.driver.connected = 1;
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        EXPECT_EQ(bar.GetMode(), c.mode);
        EXPECT_EQ(bar.GetInstrumentStateAtRefresh(), c.state);
    }
}

// Follows a bar through a lost link, its return, a refresh and the end of staking. The wish to
// stake is kept apart from the current mode: in the unoriented case the mode falls to 47 while the
// wish stays 1.
TEST(T2BarModes, ADroppedLinkDuringStakeoutKeepsStaking)
{
    struct Case
    {
        int type, mode, oriented;
        int after;
    };
    const Case cases[] = {
        {2, 17, 1, 17}, // staking goes on once the link is back
        {2, 17, 0, 47}, // without a station there is nothing to stake
        {2, 1, 1, 2},   // any other mode: the default measure mode
        {4, 17, 0, 17}, // a rover keeps staking too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.mode);
        BarFixture f;
        f.app.type = c.type;
        f.host.oriented = c.oriented;
        f.host.receiverOnline = c.type == 4;
        // Only the link belonging to the type is up, so clearing both below means one real change
        // for the bar.
        f.driver.connected = c.type == 2;
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        bar.SetMode(c.mode);
        // The bar compares the link with the state kept at its last refresh. Without a change it
        // must not set itself up again, or moving the window would lose the chosen mode.
        bar.OnMove(); // same state: nothing
        EXPECT_EQ(bar.GetMode(), c.mode);
        f.driver.connected = 0;
        f.host.receiverOnline = 0;
        // The move message is what makes the bar notice the changed link. It then builds the idle
        // set, which is why Connect is expected, and chooses the mode again.
        bar.SendMessage(WM_MOVE, 0, 0);
        // Mode 1 comes back as 2 because the fake host's default mode is 2: a lost link does not
        // keep an ordinary mode, just staking.
        EXPECT_EQ(bar.GetMode(), c.after);
        EXPECT_EQ(bar.IsStakeMode17Wanted(), c.mode == 17 ? 1 : 0);
        EXPECT_NE(bar.GetButton(Connect), nullptr);
        // The link comes back: a bar that still stakes goes on staking (its
        // Store shows in mode 17 only); any other goes to its mode as a new
        // link does.
        f.driver.connected = c.type == 2;
        f.host.receiverOnline = c.type == 4;
        bar.SendMessage(WM_MOVE, 0, 0);
        // In the unoriented case this is still 47: the wish to stake is there, but the station it
        // needs is not.
        EXPECT_EQ(bar.GetMode(), c.after);
        bar.Refresh(); // a refresh of the bar, as a connection makes, keeps it
        EXPECT_EQ(bar.GetMode(), c.after);
        // The stakeout's end clears the wish; the next refresh measures.
        bar.RestoreMode();
        EXPECT_EQ(bar.IsStakeMode17Wanted(), 0);
        bar.Refresh();
        EXPECT_NE(bar.GetMode(), 17);
    }
}

// The counterpart of the test above: there the bar's own mode change on a lost link keeps the
// wish, here a mode set while linked drops it.
TEST(T2BarModes, AnotherModeChosenWhileLinkedEndsTheWishToStake)
{
    BarFixture f;
    f.host.oriented = 1;
    f.driver.connected = 1;
    CT2DialogBar& bar = f.make();
    bar.Refresh();
    bar.SetMode(17);
    f.driver.connected = 0;
    bar.SendMessage(WM_MOVE, 0, 0);
    f.driver.connected = 1;
    bar.SendMessage(WM_MOVE, 0, 0);
    ASSERT_EQ(bar.GetMode(), 17);
    // The link is up, so this counts as the user's choice and not as a fallback. If the wish
    // outlived it, the next refresh would jump back to 17.
    bar.SetMode(2);
    EXPECT_EQ(bar.IsStakeMode17Wanted(), 0);
    bar.Refresh();
    EXPECT_EQ(bar.GetMode(), 2);
}

TEST(T2BarModes, LockedModesForTheShortcuts)
{
    const std::vector<int> locked = {3, 4, 5, 6, 11, 12, 13, 14, 15, 17, 18, 20, 21, 24, 25, 26, 27};
    // Goes one past each end of the codes, where a mode is expected to be unlocked.
    for (int mode = -1; mode <= 48; ++mode)
        EXPECT_EQ(CT2DialogBar::IsModeLocked(mode),
                  std::find(locked.begin(), locked.end(), mode) != locked.end() ? 1 : 0)
            << mode;
    BarFixture f;
    CT2DialogBar& bar = f.make();
    EXPECT_EQ(bar.ShowMeasurementModesMenu(), 1);
    // Comparing the whole log shows that opening page 8 is all that was asked of the host, with
    // nothing logged by make() before it.
    EXPECT_EQ(f.host.calls, (std::vector<FakeBarHost::Call>{{"menuPage", 8}}));
}

// The program's host asks the driver itself, not a stored copy.
TEST(T2BarModes, TheProgramsHostAsksTheDriverForLaserLayoutAndOrientation)
{
    BarFixture f;
    // The program's own host class is used directly here and is not registered, so its answers
    // come from the application's driver and not from the fixture's fake fields.
    CT2BarHost programHost;
    EXPECT_EQ(programHost.GetDriver(), &f.driver);
    EXPECT_EQ(programHost.IsLaserLayoutMode(), 0);
    // Switched on and off with the same host object, so a value remembered from the first question
    // would be noticed.
    f.driver.SetLaserLayoutMode(1);
    EXPECT_EQ(programHost.IsLaserLayoutMode(), 1);
    f.driver.SetLaserLayoutMode(0);
    EXPECT_EQ(programHost.IsLaserLayoutMode(), 0);
    // No observation controller: no station counts as oriented.
    EXPECT_EQ(programHost.IsStationOriented(), 0);
    // Without a driver both questions have to answer 0 and not reach through the null pointer.
    f.app.driver = nullptr;
    EXPECT_EQ(programHost.IsLaserLayoutMode(), 0);
    EXPECT_EQ(programHost.IsStationOriented(), 0);
}

// ---- measure enabling ------------------------------------------------------------------

TEST(T2BarMeasure, EnabledByModeOrientationAndLink)
{
    // Modes 0, 3, 21 and 31 may measure before the station is oriented, while mode 1 needs the
    // orientation. Mode 4 goes by the host's resection answer instead, and 47 refuses even on an
    // oriented station. No mode measures without a link, as the row with mode 0 and connected 0
    // shows.
    struct Case
    {
        int mode, oriented, connected, resection;
        bool enabled;
    };
    const Case cases[] = {
        {0, 0, 1, 0, true},   {3, 0, 1, 0, true},   {21, 0, 1, 0, true},  {31, 0, 1, 0, true},
        {1, 0, 1, 0, false},  {1, 1, 1, 0, true},   {47, 1, 1, 0, false}, {4, 1, 1, 0, false},
        {4, 0, 1, 1, true},   {0, 1, 0, 0, false},  {17, 1, 1, 0, true},
        // Trilateration measures nothing from the bar.
        {15, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.oriented);
        BarFixture f;
        // The link is up for the refresh so that the measuring set is built. It is dropped
        // afterwards without a move message, which leaves the buttons in place so that their
        // disabled state can be read.
        f.driver.connected = 1;
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        f.driver.connected = c.connected;
        f.host.oriented = c.oriented;
        f.host.resectionCanMeasure = c.resection;
        // Comes after the refresh, which would have replaced it with a mode of the bar's choice.
        bar.SetMode(c.mode);
        f.driver.SetAtrOn(1);
        bar.RunCommandUpdates();
        EXPECT_EQ(bar.GetButton(Measure)->IsWindowEnabled() == TRUE, c.enabled);
        // The ATR caption goes with the enabled state: with ATR on, a disabled Measure button
        // still has an empty caption.
        EXPECT_EQ(bar.GetButton(Measure)->GetWindowText(), c.enabled ? QStringLiteral("ATR") : QString());
        // Mode and StoreStake follow the link alone, so the user can leave a mode in which Measure
        // is disabled.
        EXPECT_EQ(bar.GetButton(Mode)->IsWindowEnabled() == TRUE, c.connected == 1);
        EXPECT_EQ(bar.GetButton(StoreStake)->IsWindowEnabled() == TRUE, c.connected == 1);
    }
}

// Disabling Measure during the updates must not take the keyboard from a field the user is typing
// in.
TEST(T2BarMeasure, UpdateHandlersGiveTheFocusBack)
{
    BarFixture f;
    f.driver.connected = 1;
    CT2DialogBar& bar = f.make();
    bar.ShowWindow(SW_SHOW);
    bar.Refresh();
    CEdit edit;
    edit.Create(&f.parent, CRect(200, 10, 300, 40), 77);
    f.parent.ShowWindow(SW_SHOW);
    edit.SetFocus();
    // Lets the window system deliver the showing and the focus change before the focus is read.
    QApplication::processEvents();
    // Some platforms, such as one without a real display, give no window the focus; there the
    // check below would fail for reasons that have nothing to do with the bar.
    if (CWnd::GetFocus() != &edit)
        GTEST_SKIP() << "no focus on this platform";
    bar.SetMode(BarMode::NoMeasurement);
    bar.RunCommandUpdates();
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    // The field is a child of the fixture's window, so it goes first, before the fixture destroys
    // that window.
    edit.DestroyWindow();
}

// ---- captions and images ------------------------------------------------------------

TEST(T2BarCaptions, ModeButtonAndMeasureImagesPerModeAndContent)
{
    // Caption, suffix and images are resource numbers, with 0 for none. The suffix depends on the
    // content: mode 3 with content 16 reads 28328 followed by 28324, while 23, 5 and the starting
    // value give 28323. Mode 25 has no suffix whatever the content.
    struct Case
    {
        int mode;
        int content; // -1 leaves the choices as they start
        bool laser;
        int caption, suffix, image, disabled;
    };
    const Case cases[] = {
        {0, -1, false, 28433, 0, 2819, 3149},   {0, -1, true, 28433, 0, 3634, 3635},
        {3, 16, false, 28328, 28324, 2825, 3143}, {3, 23, false, 28328, 28323, 2825, 3143},
        {3, 5, false, 28328, 28323, 2825, 3143}, {3, -1, true, 28328, 28323, 2825, 3143},
        {4, 99, true, 28326, 28323, 3628, 3629}, {18, 16, false, 28322, 28324, 2931, 2931},
        {20, 23, false, 28322, 28323, 2931, 2931}, {25, 7, false, 28331, 0, 2816, 3133},
        {19, -1, false, 0, 0, 3634, 3635},      {17, -1, false, 24886, 0, 637, 3103},
        {47, -1, false, 28429, 0, 665, 3100},   {46, -1, false, 0, 0, 0, 0},
        {-1, -1, false, 0, 0, 0, 0},            {45, -1, false, 16467, 0, 395, 3290},
    };
    const std::uint32_t laserModel = 0x1000001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.content);
        BarFixture f;
        f.driver.connected = 1;
        if (c.laser) {
            ASSERT_EQ(f.driver.SelectModel(laserModel, 0), 1);
            // The driver's selection and the profile are both set to the laser model, so the bar
            // finds the same model whichever of them it asks.
            f.driver.GetTsProfile()->SetModel(laserModel);
        }
        CT2DialogBar& bar = f.make();
        bar.Refresh();
        // The three modes' contents are set alike because a case names just one value, and its
        // mode reads the one that belongs to it. They are set before SetMode and the updates,
        // which make the caption.
        if (c.content >= 0) {
            bar.m_nMultiSetContent = bar.m_nResectionContent = c.content;
            bar.m_nBacksightContent = c.content;
        }
        bar.SetMode(c.mode);
        bar.RunCommandUpdates();
        // An unknown resource number could load as an empty text on both sides and compare as
        // equal, so the text is first shown to exist.
        if (c.caption)
            EXPECT_FALSE(CLoadStr(c.caption).isEmpty()); // the text exists
        const QString caption = (c.caption ? CLoadStr(c.caption) : QString()) + (c.suffix ? CLoadStr(c.suffix) : QString());
        EXPECT_EQ(bar.GetButton(Mode)->GetWindowText(), caption);
        EXPECT_EQ(bar.GetButton(Measure)->GetImageId(), c.image);
        EXPECT_EQ(bar.GetButton(Measure)->GetDisabledImageId(), c.disabled);
    }
}
