// The observation controller: next point IDs, storing shots with and
// without the store screen, the raw records of each kind, the traverse leg,
// the set-up drawing and the point symbols.
#include <gtest/gtest.h>
#include <functional>
#include <vector>

#include "SetupFixture.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"

using namespace setuptest;

namespace {

// The tests judge controller output by counting the records before a step and looking only at what
// follows, so records written by the set-up itself do not disturb the comparison.
class Controller : public SetupTest
{
protected:
    // Leaves the instrument on point 1 at X 1000, Y 2000, Z 50 with an instrument height of 1.5,
    // and takes point 2, 100 to the north, as backsight unless withBacksight is false. Circle
    // readings then equal azimuths, and the expected coordinates below rest on that.
    void orient(bool withBacksight = true) { orientDueNorth(withBacksight); }
    // Records after the first n (the job header and what a test wrote before).
    QStringList recordsFrom(int n) { return records().mid(n); }
    // The record tags only ("SS", "LS", "--VS" ...).
    static QStringList tags(const QStringList& lines)
    {
        // A record with no comma comes back whole, so a plain note line is compared with its full
        // text while the others shrink to their tag.
        QStringList out;
        for (const QString& l : lines)
            out << l.section(u',', 0, 0);
        return out;
    }
};

} // namespace

TEST_F(Controller, NextPointIdFollowsTheRules)
{
    // Two neighbouring IDs are taken, so a search from 100 has to pass 101 as well and ends at
    // 102.
    store("100", 1, 1);
    store("101", 2, 2);
    struct Case
    {
        const char* name;
        const char* held;
        const char* given;
        bool alpha;
        const char* want;
    };
    const Case cases[] = {
        {"nothing held, no text: the range's lower bound", "", "", false, "1"},
        {"a taken ID moves on to the first free", "", "100", false, "102"},
        {"a free ID stays", "", "57", false, "57"},
        {"alphanumeric IDs off: A12 gives the held ID", "7", "A12", false, "7"},
        {"alphanumeric IDs on: A12 is taken", "7", "A12", true, "A12"},
        {"empty text keeps the held ID, moved past taken ones", "101", "", false, "102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.alpha = c.alpha;
        // The controller is shared by all cases. Without the reset, the ID left by one case would
        // count as the held ID of the next, and the first case could not show the lower bound of
        // the range.
        ctrl->ResetNextPointId();
        if (*c.held)
            ctrl->SetNextPointId(c.held, 0, 0);
        ctrl->SetNextPointId(c.given, 0, 1);
        EXPECT_EQ(ctrl->GetNextPointIdText(), QString::fromLatin1(c.want));
    }
    // With no range set and nothing held the ID stays empty rather than
    // inventing one.
    rangeMin.clear();
    ctrl->ResetNextPointId();
    EXPECT_TRUE(ctrl->GetNextPointIdText().isEmpty());
}

TEST_F(Controller, QuickStoreMovesTheIdOnAndNeverOverwrites)
{
    connect();
    orient();
    // Taken in advance so that the step on from 100 cannot simply add one.
    store("101", 5, 5, 5);
    ctrl->SetNextPointId("100", 0, 0);
    // The shot holds horizontal angle, zenith angle, slope distance and target height. A reading
    // of 90 points east, so X grows from 1000 to 1010 and Y stays. The sight is level and the
    // target height equals the instrument height of 1.5, so Z stays at 50.
    ASSERT_EQ(ctrl->QuickStoreShot(Shot(90.0, 90.0, 10.0, 1.5)), 1);
    CgPoint* p = points->FindPoint("100");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->getPnt().GetX(), 1010.0, 1e-6);
    EXPECT_NEAR(p->getPnt().GetY(), 2000.0, 1e-6);
    EXPECT_NEAR(p->getPnt().GetZ(), 50.0, 1e-6);
    EXPECT_EQ(ctrl->GetNextPointIdText(), "102") << "101 exists already";

    // Taken meanwhile (an import, another screen): the held ID is checked
    // at store time and the old point stays as it was.
    store("102", 7, 7, 7);
    // The held ID is 102, which now exists, so the shot has to go to 103. Its reading of 180
    // points south: Y is 2000 - 20 = 1980.
    ASSERT_EQ(ctrl->QuickStoreShot(Shot(180.0, 90.0, 20.0, 1.5)), 1);
    EXPECT_NEAR(points->FindPoint("102")->getPnt().GetX(), 7.0, 1e-9);
    ASSERT_NE(points->FindPoint("103"), nullptr);
    EXPECT_NEAR(points->FindPoint("103")->getPnt().GetY(), 1980.0, 1e-6);
    EXPECT_EQ(ctrl->GetNextPointIdText(), "104");
    // Each quick store wrote its side shot from the station.
    const QStringList ss = records().filter(QStringLiteral("SS,"));
    // The records must name the IDs the points really got. The second therefore says 103, not the
    // 102 that was held when the shot came in.
    ASSERT_EQ(ss.size(), 2);
    EXPECT_TRUE(ss[0].startsWith("SS,OP1,FP100,")) << ss[0].toStdString();
    EXPECT_TRUE(ss[1].startsWith("SS,OP1,FP103,")) << ss[1].toStdString();
}

// Whatever the reason for refusing, the store must leave the points, the records and the held ID
// as they were and give one message.
TEST_F(Controller, QuickStoreRefusals)
{
    connect();
    struct Case
    {
        const char* name;
        bool oriented;
        Shot shot;
        const char* rangeMax;
        const char* message;
    };
    const Case cases[] = {
        {"outside the range", true, Shot(0, 90, 10, 1.5), "50", "outside the point ID range 1 to 50"},
        {"no distance: cannot be reduced", true, Shot(0, 90, NOVALUE, 1.5), "", "cannot be reduced"},
        {"no set-up: cannot be reduced", false, Shot(0, 90, 10, 1.5), "", "cannot be reduced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the set-up made for the case before. Otherwise the last case, which needs a
        // controller with no set-up, would still find one and store its shot.
        ctrl->GetCurrentOrientation().Clear();
        if (c.oriented)
            orient();
        rangeMax = QString::fromLatin1(c.rangeMax);
        // 60 lies above the upper bound of 50 in the first case, yet it can be held: the range is
        // enforced when the shot is stored. With an empty upper bound, as in the other cases, 60
        // is not objected to.
        ctrl->SetNextPointId("60", 0, 0);
        // Both counts are taken after orient(), which stores points of its own.
        const int before = points->GetPointCount();
        const int rawBefore = int(records().size());
        messages.clear();
        answerMessages(0);
        EXPECT_EQ(ctrl->QuickStoreShot(c.shot), 0);
        EXPECT_EQ(points->GetPointCount(), before);
        EXPECT_EQ(int(records().size()), rawBefore) << "nothing written";
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.message))) << messages[0].toStdString();
        // A refused shot does not use up its ID, so the next attempt can still be stored under 60.
        EXPECT_EQ(ctrl->GetNextPointIdText(), "60");
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

TEST_F(Controller, StoreShotOffersTheScreenWithItsFlags)
{
    connect();
    struct Case
    {
        int kind;
        int flags;
    };
    // Every measured shot may be stored as a traverse point.
    constexpr int traverse = TraverseCtrl::StoreFlagTraverseOffered;
    // The two values differ by 256, so the vertical angle offset and the vertical plane pass one
    // flag more than a plain shot or a distance offset. The traverse flag is added to all four.
    const Case cases[] = {{MK_Plain, 17 | traverse}, {MK_AngleOffsetVertical, 273 | traverse},
                          {MK_VerticalPlane, 273 | traverse}, {MK_DistanceOffset, 17 | traverse}};
    orient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Emptied for each kind so that a size of one proves the screen was offered exactly once
        // for this shot.
        editFlags.clear();
        // The screen answers as cancelled, so no case stores a point and the same shot can be
        // offered for the next kind.
        storeAnswer = 0;
        EXPECT_EQ(ctrl->StoreShot(Shot(0, 90, 10, 1.5), c.kind), 0) << "cancelled is not stored";
        ASSERT_EQ(editFlags.size(), 1);
        EXPECT_EQ(editFlags[0], c.flags);
    }
    // A shot that cannot be reduced still reaches the screen, with its
    // coordinates at no value (never zeros), under the next ID and code.
    ctrl->GetCurrentOrientation().Clear();
    ctrl->SetNextPointId("40", 0, 0);
    edited.clear();
    EXPECT_EQ(ctrl->StoreShot(Shot(0, 90, 10, 1.5), MK_Plain), 0);
    ASSERT_EQ(edited.size(), 1);
    // Compared exactly, without a tolerance, because no value is a marker and not a measured
    // coordinate.
    EXPECT_EQ(edited[0].GetX(), NOVALUE);
    EXPECT_EQ(edited[0].GetY(), NOVALUE);
    EXPECT_EQ(edited[0].GetIdTxt(), "40");
    EXPECT_EQ(edited[0].GetDesc(), "TREE");
}

// With group coding on the codes move on once for each stored shot: by the
// store screen when it moves them itself, else by the controller; nothing
// moves them for a shot that was not stored.
TEST_F(Controller, GroupCodesMoveOnOnceForEachStoredShot)
{
    connect();
    orient();
    struct Case
    {
        const char* what;
        bool screenAdvances;
        int answer; // of the store screen: 0 cancelled
        int advances;
    };
    const Case cases[] = {
        {"the screen moves them on", true, 1, 1},
        {"the screen leaves them", false, 1, 1},
        {"cancelled", true, 0, 0},
    };
    int advances = 0;
    TraverseCtrlHost& h = traverseHost();
    h.groupCodingOn = [] { return 1; };
    h.advanceGroupCodes = [&advances] { ++advances; };
    h.groupCodeAdvances = [&advances] { return advances; };
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the fixture's screen function, which the wrapper below calls and which is put
        // back at the end of the pass. Without putting it back, the next pass would wrap the
        // wrapper, and an earlier case's advance would be counted again.
        const auto store = h.editPoint;
        h.editPoint = [&, store](Pnt& p, int flags, Shot* shot, const QString& title, int* side) {
            const int r = store(p, flags, shot, title, side);
            // A screen moves the codes only for a shot it stored, so the cancelled case adds
            // nothing although its screenAdvances is true.
            if (c.screenAdvances && r == 1)
                ++advances;
            return r;
        };
        storeAnswer = c.answer;
        advances = 0;
        // Each case gets an ID of its own, 70, 71 and 72, so that no case depends on whether the
        // one before stored its point.
        ctrl->SetNextPointId(QString::number(id++), 0, 0);
        EXPECT_EQ(ctrl->StoreShot(Shot(45, 90, 10, 1.5), MK_Plain), c.answer);
        EXPECT_EQ(advances, c.advances);
        h.editPoint = store;
    }
}

TEST_F(Controller, RecordsOfEachKindInOrder)
{
    connect();
    orient();
    // The vertical plane kind needs two plane points, and the offset kinds need the offset shot
    // and offset values set below. All are filled in once because the cases differ only in kind
    // and in whether offsets are in force.
    ctrl->GetDuzStat()->planePoint1 = Pnt("2", 0, 0, 0);
    ctrl->GetDuzStat()->planePoint2 = Pnt("3", 0, 0, 0);
    DuzStat& stat = *ctrl->GetDuzStat();
    stat.OffsetShot = Shot(45, 90, 10, 1.5);
    stat.OffsetHorizontalAngle = 3.0;
    stat.OffsetForward = 0.5;
    stat.OffsetRight = 0.2;
    stat.OffsetUp = 0.1;
    struct Case
    {
        int kind;
        bool offsets;
        QStringList tags;
    };
    const QStringList distanceOffsets = {"OF", "OF", "OF", "OF"};
    // The expected lists are exact and ordered: supplementary records come first and the side shot
    // closes the group. In the last case that makes 2 + 4 + 1 = 7 records for a single shot.
    const QList<Case> cases = {
        {MK_Plain, false, {"SS"}},
        {MK_NotedMode, false, {"--Measured in the noted mode", "SS"}},
        {MK_VerticalPlane, false, {"--VS", "SS"}},
        {MK_AngleOffsetHorizontal, false, {"OF", "OF", "SS"}},
        {MK_DistanceOffset, false, distanceOffsets + QStringList{"SS"}},
        // Offsets in force add their records after the kind's own.
        {MK_Plain, true, distanceOffsets + QStringList{"SS"}},
        {MK_AngleOffsetHorizontal, true, QStringList{"OF", "OF"} + distanceOffsets + QStringList{"SS"}},
    };
    int id = 10;
    // The first shot brings the raw writer's own LS record (a new height).
    ctrl->SetNextPointId("9", 0, 0);
    // Stored ahead of the loop so that its LS record falls before the first count. The cases keep
    // the same target height of 1.5 and so bring no further LS.
    ASSERT_EQ(ctrl->StoreShot(Shot(45, 90, 10, 1.5), MK_Plain), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = int(records().size());
        ctrl->SetNextPointId(QString::number(id++), 0, 0);
        offsetsActive = c.offsets;
        offsetsAdvanced = 0;
        ASSERT_EQ(ctrl->StoreShot(Shot(45, 90, 10, 1.5), c.kind), 1);
        EXPECT_EQ(tags(recordsFrom(before)), c.tags) << recordsFrom(before).join('|').toStdString();
        EXPECT_EQ(ctrl->GetDuzStat()->LastKind, c.kind);
        // Offsets in force are advanced once for each stored shot, not once for each of the four
        // records they write, and not at all when they are off.
        EXPECT_EQ(offsetsAdvanced, c.offsets ? 1 : 0);
    }
}

TEST_F(Controller, TraverseStoreThenSetupMovesForward)
{
    connect();
    orient();
    // Makes the store screen answer with a traverse point instead of a side shot, so the shot is
    // written as TR and becomes the foresight of the leg.
    storeAsSideShot = 0;
    ctrl->SetNextPointId("5", 0, 0);
    const int before = int(records().size());
    Pnt stored;
    ASSERT_EQ(ctrl->StoreShot(Shot(90.0, 90.0, 50.0, 1.7), MK_Plain, QString(), &stored), 1);
    const QStringList written = recordsFrom(before);
    // The order matters: LS states the instrument and target heights that apply to the TR record
    // after it.
    ASSERT_EQ(tags(written), (QStringList{"LS", "TR"})) << written.join('|').toStdString();
    EXPECT_TRUE(written[0].startsWith("LS,HI1.500,HR1.700")) << written[0].toStdString();
    EXPECT_TRUE(written[1].startsWith("TR,OP1,FP5,")) << written[1].toStdString();
    // Storing the foresight does not move the instrument. The leg still has station 1 with
    // backsight 2 and now foresight 5; only the set-up opened further down turns 5 into the
    // station and 1 into the backsight.
    const DuzStat& s = *ctrl->GetDuzStat();
    EXPECT_EQ(s.curStation.GetIdTxt(), "1");
    EXPECT_EQ(s.curForesight.GetIdTxt(), "5");
    EXPECT_EQ(s.TravBacksightPnt.GetIdTxt(), "2");
    EXPECT_DOUBLE_EQ(s.TravInstHeight, 1.5);
    EXPECT_DOUBLE_EQ(s.curForesightShot.GetTH(), 1.7);

    // The next set-up offered stands on the traverse point, looking back.
    answerMessages(IDCANCEL); // the set-up dialog is modeless; nothing modal
    ModalScript::Clear();
    ctrl->RunStationSetup(TraverseCtrl::StepOpen);
    const StationSetup& prepared = ctrl->GetPreparedSetup();
    // Asserted, not merely expected, because the names are read through these pointers next.
    ASSERT_NE(prepared.Orientation.StationPoint, nullptr);
    ASSERT_NE(prepared.Orientation.BacksightPoint, nullptr);
    EXPECT_EQ(prepared.Orientation.StationPoint->getName(), "5");
    EXPECT_EQ(prepared.Orientation.BacksightPoint->getName(), "1");
    EXPECT_EQ(prepared.OfferBacksightStore, 0);

    // Its backsight to the old station yields the reciprocal shot.
    StationSetup s2 = prepared;
    // The heights and the shot go into a copy, so computing the checks leaves the controller's
    // prepared set-up as it was offered.
    s2.Orientation.InstrumentHeight = 1.6;
    s2.Orientation.BacksightShot = Shot(270.0, 90.0, 50.0, 1.5);
    ctrl->ComputeBacksightChecks(s2);
    // Point 5 lies 50 east of point 1, so the view back reads 270. Turned round, that is 270 - 180
    // = 90, the direction of the forward shot. The distance has a wide tolerance because the
    // instrument and target heights differ a little between the two sights.
    EXPECT_EQ(s2.ReciprocalValid, 1);
    EXPECT_NEAR(s2.ReciprocalShot.GetSD(), 50.0, 0.05);
    EXPECT_DOUBLE_EQ(s2.ReciprocalShot.GetHA(), 90.0);
    // Ends the set-up begun with StepOpen so that it is not still in progress when the test
    // finishes.
    ctrl->RunStationSetup(TraverseCtrl::StepCancel);
}

TEST_F(Controller, TargetHeightChangedOnTheScreenGoesToTheDriver)
{
    connect();
    orient();
    // The driver starts with the same height as the shot, so the 2.25 found at the end can only
    // have come from the store screen.
    driver.SetTargetHeight(1.5, 1);
    editedTargetHeight = 2.25;
    ctrl->SetNextPointId("8", 0, 0);
    ASSERT_EQ(ctrl->StoreShot(Shot(0, 90, 10, 1.5), MK_Plain), 1);
    EXPECT_DOUBLE_EQ(driver.GetTargetHeight(1), 2.25);
}

TEST_F(Controller, PointSymbols)
{
    connect();
    orient();
    struct Case
    {
        const char* name;
        int role;
        int want;
    };
    const Case cases[] = {{"staking list", 2, 16}, {"staked", 3, 35}, {"never next", 8, 34}, {"kind 7", 7, 36},
                          {"kind 1", 1, 39},       {"measured", 4, 38}, {"kind 6", 6, 40}, {"other", 5, -1}};
    // This point is neither station nor backsight, so its role alone decides the symbol. Role 5
    // has none and gives -1, the same answer as for a null point.
    CgPoint other;
    other.setName("77");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.setRole(c.role);
        EXPECT_EQ(ctrl->GetPointSymbol(&other), c.want);
    }
    EXPECT_EQ(ctrl->GetPointSymbol(nullptr), -1);
    EXPECT_EQ(ctrl->GetPointSymbol(points->FindPoint("1")), 10);
    EXPECT_EQ(ctrl->GetPointSymbol(points->FindPoint("2")), 11);
    // One point both station and backsight: the backsight wins.
    ctrl->GetCurrentOrientation().SetBacksightPoint("1");
    EXPECT_EQ(ctrl->GetPointSymbol(points->FindPoint("1")), 11);
    // Without an observed set-up the roles alone count.
    ctrl->GetCurrentOrientation().BacksightObserved = 0;
    // Point 1 is still the station here, but its role has no symbol. The -1 shows that symbols 10
    // and 11 depend on the observed flag and not on the point references alone.
    EXPECT_EQ(ctrl->GetPointSymbol(points->FindPoint("1")), -1);
}

// ---- the "orientation" overlay --------------------------------------------------

namespace {

// Adds a model and a view to the controller fixture, so that the tests can read back what
// DrawSetup really put into the drawing instead of trusting a return value.
class Overlay : public Controller
{
protected:
    void SetUp() override
    {
        Controller::SetUp();
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(640, 480));
        // Published only after the view is initialised and has a size, since drawing goes through
        // this pointer.
        app.view = &view;
    }
    void TearDown() override
    {
        // The view is a member of this fixture and dies with it, so the shared pointer is cleared
        // before the base class is torn down. The view services are shared as well and go back to
        // their defaults for the next test.
        app.view = nullptr;
        viewServices() = NDCViewServices();
        Controller::TearDown();
    }
    // The lines of the overlay, in world units.
    std::vector<std::pair<hk::DPt, hk::DPt>> lines() const
    {
        std::vector<std::pair<hk::DPt, hk::DPt>> out;
        // Drawn points are held relative to the model origin. Adding the origin back gives job
        // coordinates, which the tests can compare with the station at 1000, 2000.
        auto world = [this](const hk::Pt& p) {
            return hk::DPt{p.x + model.OriginX(), p.y + model.OriginY(), p.z + model.OriginZ()};
        };
        // Each styled line lies in a sub-segment of its own.
        std::function<void(hk::Key)> walk = [&](hk::Key segment) {
            for (const hk::Found& f : hk::FindContents(hk::ShowSegment(segment), "everything")) {
                if (f.type == QLatin1String("segment")) {
                    walk(f.key);
                    continue;
                }
                hk::GeometryInfo g;
                if ((f.type == QLatin1String("line") || f.type == QLatin1String("polyline"))
                    && hk::ShowGeometry(f.key, &g) && g.points.size() >= 2)
                    out.push_back({world(g.points.front()), world(g.points.back())});
            }
        };
        walk(view.GetOrientationKey());
        return out;
    }
    int contentCount() const
    {
        // Counts only what lies directly in the overlay segment, sub-segments included as one item
        // each. Zero therefore means that nothing is left, neither lines nor symbols.
        return int(hk::FindContents(hk::ShowSegment(view.GetOrientationKey()), "everything").size());
    }
    // Members are built in this order and destroyed in reverse. The view takes the address of the
    // model, so the model has to be declared before it and outlive it.
    HDB db;
    NDCModel model;
    NDCView view{&model};
};

} // namespace

TEST_F(Overlay, AzimuthLineReachesTheBackgroundEdge)
{
    connect();
    orient(false);
    ctrl->GetCurrentOrientation().BacksightAzimuth = 90.0; // due east
    struct Case
    {
        const char* name;
        bool extent;
        double rect[4];
        double want;
    };
    // The rectangles are lowest X, lowest Y, highest X, highest Y. From the station at X 1000, the
    // first reaches its east edge after 1500 - 1000 = 500. In the third the edge is only 5 away,
    // so the minimum of 20 applies.
    const Case cases[] = {
        {"station inside a large background: to its east edge", true, {0, 0, 1500, 3000}, 500.0},
        {"station outside the background: 20 m", true, {2000, 0, 3000, 3000}, 20.0},
        {"edge nearer than 20 m: 20 m", true, {0, 0, 1005, 3000}, 20.0},
        {"no background: 20 m", false, {0, 0, 0, 0}, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        extent = c.extent;
        std::copy(std::begin(c.rect), std::end(c.rect), extentRect);
        ctrl->DrawSetup();
        const auto l = lines();
        // Each pass draws over the one before, so a single line also shows that the previous
        // azimuth line was removed.
        ASSERT_EQ(l.size(), 1u);
        EXPECT_NEAR(l[0].first.x, 1000.0, 1e-3);
        EXPECT_NEAR(l[0].first.y, 2000.0, 1e-3);
        EXPECT_NEAR(l[0].second.x - l[0].first.x, c.want, 1e-3);
        EXPECT_NEAR(l[0].second.y, 2000.0, 1e-3);
    }
    // South-west through a corner region: the bottom side, by |dN / cos|.
    ctrl->GetCurrentOrientation().BacksightAzimuth = 200.0;
    extent = true;
    const double rect[4] = {0, 1000, 3000, 3000};
    std::copy(std::begin(rect), std::end(rect), extentRect);
    ctrl->DrawSetup();
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    // The bottom edge is 1000 south of the station, so the line is 1000 / |cos 200| = about 1064
    // long. It drifts about 364 west on the way, to X 636, still inside the rectangle, so it meets
    // the bottom before the west side.
    EXPECT_NEAR(l[0].second.y, 1000.0, 1e-3);
}

TEST_F(Overlay, StationAndBacksightJoinedOnlyWhileConnected)
{
    orient();
    ctrl->DrawSetup();
    EXPECT_EQ(contentCount(), 0) << "disconnected: nothing drawn";
    connect();
    ctrl->DrawSetup();
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    // The line runs from the station to the backsight point itself, 100 to the north, and not to
    // the background edge as with an azimuth alone.
    EXPECT_NEAR(l[0].second.y - l[0].first.y, 100.0, 1e-3);
    // Drawing again replaces the drawing.
    ctrl->DrawSetup();
    EXPECT_EQ(lines().size(), 1u);
    // Disconnecting is followed by another DrawSetup, which must take away the existing drawing
    // and not merely skip making a new one.
    driver.Disconnect();
    ctrl->DrawSetup();
    EXPECT_EQ(contentCount(), 0);
}

TEST_F(Controller, InitLeavesNoPointReferenceBehind)
{
    orient();
    // The point references are copied into all three orientations, so a reset that cleared only
    // the current one would be caught by the loop below.
    ctrl->GetPreparedSetup().Orientation = ctrl->GetCurrentOrientation();
    ctrl->GetMultiSetOrientation() = ctrl->GetCurrentOrientation();
    ctrl->GetDuzStat()->LastKind = MK_Plain;
    ctrl->Init();
    for (COrientate* o : {&ctrl->GetCurrentOrientation(), &ctrl->GetPreparedSetup().Orientation,
                          &ctrl->GetMultiSetOrientation()}) {
        EXPECT_EQ(o->StationPoint, nullptr);
        EXPECT_EQ(o->BacksightPoint, nullptr);
        EXPECT_EQ(o->IsSetUp(0), 0);
    }
    EXPECT_EQ(ctrl->GetDuzStat()->LastKind, 0);
}

TEST_F(Controller, SetupStateComesFromTheOrientationAndTheJob)
{
    struct Case
    {
        const char* name;
        // Run inside the loop after the common clean-up, not while the table is built, so each
        // case arranges its own state from the same start.
        std::function<void()> arrange;
        int want;
    };
    const std::vector<Case> cases = {
        {"nothing set up", [] {}, TraverseCtrl::SetupNone},
        {"station, height and backsight observed", [this] { orient(); }, TraverseCtrl::SetupComplete},
        {"without a backsight point it is complete too", [this] { orient(false); },
         TraverseCtrl::SetupComplete},
        {"backsight not yet observed",
         [this] {
             orient();
             ctrl->GetCurrentOrientation().BacksightObserved = 0;
         },
         TraverseCtrl::SetupStationOnly},
        // Straight from the point group: no store routine cleared the
        // orientation, which still points at the freed point.
        {"station point deleted from the job",
         [this] {
             orient();
             points->GetPointGroup()->DeletePoint(points->FindPoint("1"));
         },
         TraverseCtrl::SetupNone},
        {"backsight point deleted: the station still stands",
         [this] {
             // The backsight was observed before its point went, so the orientation remains
             // usable. Losing the station point, as in the case above, takes the whole set-up
             // away.
             orient();
             points->GetPointGroup()->DeletePoint(points->FindPoint("2"));
         },
         TraverseCtrl::SetupComplete},
        {"job closed",
         [this] {
             orient();
             traverseHost().pointStore = [] { return static_cast<CSvPnts*>(nullptr); };
         },
         TraverseCtrl::SetupNone},
        {"controller reset", [this] {
             orient();
             ctrl->Init();
         },
         TraverseCtrl::SetupNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the points are deleted, so the controller holds no reference to
        // them when they go. The store function is restored because the closed-job case replaced
        // it with one returning null, and points 1 and 2 are removed so that every case begins
        // without them.
        ctrl->Init();
        traverseHost().pointStore = [this] { return points.get(); };
        for (const char* id : {"1", "2"})
            if (CgPoint* p = points->FindPoint(id))
                points->GetPointGroup()->DeletePoint(p);
        c.arrange();
        EXPECT_EQ(ctrl->GetSetupState(), c.want);
    }
}

// The station leaves the job straight from the point group, and the next
// points stored take the freed memory: none of them is taken for the held
// station, nor drawn as it.
TEST_F(Controller, APointStoredWhereTheDeletedStationLayIsNotTheStation)
{
    for (const bool withBacksight : {true, false}) {
        SCOPED_TRACE(withBacksight ? "with a backsight point" : "station only");
        ctrl->Init();
        traverseHost().pointStore = [this] { return points.get(); };
        orient(withBacksight);
        ASSERT_EQ(ctrl->GetSetupState(), TraverseCtrl::SetupComplete);
        CgPoint* station = points->FindPoint("1");
        // Kept as a plain address for comparison only. The point is deleted on the next line, and
        // this pointer is never read through afterwards.
        const void* freed = station;
        points->GetPointGroup()->DeletePoint(station);
        bool reused = false;
        // Stores up to 50 points, 10 to 59, and stops as soon as one lands at the old station's
        // address.
        for (int i = 10; i < 60 && !reused; ++i)
            reused = store(QString::number(i), 500.0 + i, 700.0, 10.0) == freed;
        // If the block was reused, the held address now belongs to a live point of the job. A test
        // on the address alone would accept it as the station, so the state must come from
        // something more.
        EXPECT_EQ(ctrl->GetSetupState(), TraverseCtrl::SetupNone);
        // What the set-up flow keeps of a held station.
        EXPECT_FALSE(TraverseCtrl::JobHolds(ctrl->GetCurrentOrientation().StationPoint));
#if !defined(__SANITIZE_ADDRESS__)
        // The allocator hands the freed block to the next point of its size
        // (a sanitizer's quarantine does not): the case the check is for.
        EXPECT_TRUE(reused) << "no new point took the station's memory";
#endif
        // Removes what this pass stored so that the second pass finds its IDs free. Point 1 is
        // already gone, and point 2 exists only in the pass with a backsight.
        for (int i = 10; i < 60; ++i)
            if (CgPoint* p = points->FindPoint(QString::number(i)))
                points->GetPointGroup()->DeletePoint(p);
        if (CgPoint* p = points->FindPoint("2"))
            points->GetPointGroup()->DeletePoint(p);
    }
}

TEST_F(Controller, ResetFlagStandsUntilASetupIsApplied)
{
    EXPECT_EQ(ctrl->GetResetFlag(), 0);
    ctrl->Init();
    EXPECT_EQ(ctrl->GetResetFlag(), 1);
    store("1", 1000.0, 2000.0, 50.0);
    // A reference into the prepared set-up, so the values filled in here are the ones
    // ApplyStationSetup takes over.
    COrientate& o = ctrl->GetPreparedSetup().Orientation;
    // The station is named by its ID, so the point has to be in the job first.
    o.SetStationPoint("1");
    o.StationSet = o.HeightSet = o.BacksightObserved = 1;
    o.BacksightShot = Shot(0.0, 90.0, 100.0, 1.5);
    ctrl->GetPreparedSetup().CircleMode = 2;
    ASSERT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 1);
    // The flag falls only once the set-up is applied. The complete state checked next shows that
    // the prepared values have reached the current orientation.
    EXPECT_EQ(ctrl->GetResetFlag(), 0);
    EXPECT_EQ(ctrl->GetSetupState(), TraverseCtrl::SetupComplete);
}
