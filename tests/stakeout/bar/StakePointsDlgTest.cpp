// The stake points dialog and the tape layout dialog in the running
// program: offsets against a hand-computed traverse, what OK hands the
// staking bar, stepping, drawing and design points, the nearest search and
// its messages, the elevation field; the tape distances and their sketch.

#include "app/AppStakeHost.h"
#include "app/MainFrame.h"
#include "platform/mfc/ModalScript.h"
#include "setup/ModeDialogs.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeListDlg.h"
#include "stakeout/StkPntDlg.h"
#include "design/StakingListQV.h"
#include "app/QuorvexDoc.h"
#include "job/points/CSvPnts.h"
#include "stakeout/TapeDlg.h"
#include "stakeout/bar/ScriptedStakeHost.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/BottomButton.h"

#include <QApplication>
#include <cmath>

namespace {

// Passed to Connect by the tests that need a connected instrument; the receiver test does without
// one.
constexpr std::uint32_t kRobotic = 0x10001;
using D = CStkPntDlg;

// Fixture for the stake points dialog. Each test starts with the dialog already shown and three
// job points on one west-east line, 10 apart, so that stepping and nearest searches have answers
// that can be worked out by hand.
class StakePoints : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // asked for here before app and stake are used.
        if (HasFatalFailure())
            return;
        app->SetInstrumentType(2);
        // P1, P2 and P3 share north 200 and differ in east. P3 has no elevation on purpose: the
        // elevation field test needs a target without one.
        p1 = JobPoint(Pnt("P1", 100.0, 200.0, 50.0, "KERB"));
        JobPoint(Pnt("P2", 110.0, 200.0, 52.0));
        JobPoint(Pnt("P3", 120.0, 200.0, NOVALUE));
        // Off, so that the searches run over the job's points. The nearest test switches it on for
        // the case of an empty stake list.
        stake->UseStakeList = 0;
        dlg = stake->GetPointDlg();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->ShowModeless(1));
    }
    void TearDown() override
    {
        // Answers left over from a test that stopped early are dropped here, before they could
        // reply to a message box of the next test.
        ModalScript::Clear();
        StakeComputeApp::TearDown();
    }
    // Gives the point's values together with its address as the reference. That reference is how
    // the OK test tells the stored point from a position that merely carries the same ID.
    Pnt Record(CgPoint* p)
    {
        Pnt r = p->getPnt();
        r.SetRef(std::intptr_t(p));
        return r;
    }
    // Types into a field and leaves it. The offset and elevation fields are taken over on
    // EN_KILLFOCUS, so setting the text alone would not be enough; the notification is sent by
    // hand because no real focus change takes place.
    void Enter(CEditEx& field, const QString& text)
    {
        field.SetWindowText(text);
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(field.GetDlgCtrlID()), EN_KILLFOCUS), 0);
    }
    // A missing left button counts as disabled.
    bool OkEnabled() { return dlg->GetLeftButton() && dlg->GetLeftButton()->IsWindowEnabled(); }
    // isVisibleTo asks whether the control would show if the dialog did, so the answer concerns
    // the control's own state and holds even while the dialog is hidden.
    bool Shown(UINT id)
    {
        CWnd* c = dlg->GetDlgItem(id);
        return c && c->GetWidget() && c->GetWidget()->isVisibleTo(dlg->GetWidget());
    }
    // An ID without a control reads as disabled, the same as a greyed one.
    bool IsEnabled(UINT id)
    {
        CWnd* c = dlg->GetDlgItem(id);
        return c && c->IsWindowEnabled();
    }

    CStkPntDlg* dlg = nullptr;
    // The stored P1, whose address Record puts into the reference.
    CgPoint* p1 = nullptr;
};

} // namespace

// The traverse by hand: 10 at 30 degrees from (100, 200) is
// (100 + 10 sin 30, 200 + 10 cos 30).
TEST_F(StakePoints, OffsetsShiftTheTargetAlongTheHandComputedTraverse)
{
    // P1 lies at (100, 200, 50), the start of every traverse in the table.
    const Pnt target = Record(p1);
    dlg->SetTarget(&target);
    EXPECT_FALSE(dlg->HasOffsets());
    EXPECT_TRUE(IsEnabled(D::IdDontShow));
    struct Case
    {
        const char* name;
        const char* direction;
        const char* distance;
        double east, north;
        bool offsets;
    };
    // Directions run clockwise from north: 180 with 2.5 gives north 200 - 2.5 = 197.5. The last
    // three cases mark the limit of HasOffsets: direction 45 with distance 0 moves nothing yet
    // counts, while empty fields, or direction 0 with a distance read as 0, do not.
    const Case cases[] = {
        {"30 degrees, 10", "30", "10", 105.0, 200.0 + 10.0 * std::cos(M_PI / 6), true},
        {"due south, 2.5", "180", "2.5", 100.0, 197.5, true},
        {"a direction without distance counts as an offset", "45", "0", 100.0, 200.0, true},
        {"empty fields are no offset", "", "", 100.0, 200.0, false},
        {"an unreadable distance is 0", "0", "ten", 100.0, 200.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The queued answer is for a case such as "ten", where a message may appear. Cases without
        // a message leave it unused, so the queue is cleared right after the input.
        ModalScript::QueueAnswer(IDOK); // the unit service's message, when it has one
        Enter(dlg->DirectionEdit(), c.direction);
        Enter(dlg->DistanceEdit(), c.distance);
        ModalScript::Clear();
        // A tolerance is needed because the sine of 180 degrees is not exactly 0 in floating
        // point.
        EXPECT_NEAR(dlg->GetOffsetTarget().GetX(), c.east, 1e-9);
        EXPECT_NEAR(dlg->GetOffsetTarget().GetY(), c.north, 1e-9);
        // A plan offset leaves the height alone, so P1's 50 comes back exactly.
        EXPECT_EQ(dlg->GetOffsetTarget().GetZ(), 50.0);
        EXPECT_EQ(dlg->HasOffsets(), c.offsets);
        EXPECT_EQ(IsEnabled(D::IdDontShow), !c.offsets);
        EXPECT_EQ(stake->HasStakeOffsets(), c.offsets);
        // The unit service is loaded with the shifted target first; the two GetCoordValue calls
        // below then return its formatted coordinates. Comparing with them keeps the test free of
        // assumptions about decimals and number format.
        units->SetCoordValue(dlg->GetOffsetTarget());
        EXPECT_EQ(dlg->GetDlgItemText(D::IdValue0), units->GetCoordValue(0));
        EXPECT_EQ(dlg->GetDlgItemText(D::IdValue1), units->GetCoordValue(1));
        EXPECT_EQ(dlg->GetDlgItemText(D::IdDescription), "KERB");
    }
}

// OK hands the staking bar the stored point itself, or a position that
// names no stored point once it is shifted in plan or height.
TEST_F(StakePoints, OkStakesThePointItselfOrAShiftedPositionOfNoStoredPoint)
{
    struct Case
    {
        const char* name;
        const char* distance;
        const char* elevation; // nullptr: left alone
        bool named;
        double east, elevationStaked;
    };
    // The direction is 0 in each case, so a distance of 3 goes wholly into north and east stays
    // 100. An elevation of 51 on a target at 50 is a shift too, even with no plan offset, and
    // takes the reference away.
    const Case cases[] = {
        {"no offset", "0", nullptr, true, 100.0, 50.0},
        {"shifted 3 north", "3", nullptr, false, 100.0, 50.0},
        {"raised to 51", "0", "51", false, 100.0, 51.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pnt target = Record(p1);
        // OK hid the dialog in the case before, so it is shown again before a target is set.
        dlg->ShowModeless(1);
        dlg->SetTarget(&target);
        Enter(dlg->DirectionEdit(), "0");
        Enter(dlg->DistanceEdit(), c.distance);
        // A null pointer leaves the elevation field untouched; an empty string would be typed in
        // as an empty field.
        if (c.elevation)
            Enter(dlg->ElevationEdit(), c.elevation);
        ASSERT_TRUE(OkEnabled());
        dlg->OnOK();
        EXPECT_EQ(frame->GetMode(), 7);
        const Pnt staked = bar->TargetPnt();
        // Compares two truth values: the reference must match for an unshifted point and must
        // differ for a shifted one. The ID is P1 either way, so it cannot tell them apart.
        EXPECT_EQ(staked.GetRef() == std::intptr_t(p1), c.named);
        EXPECT_EQ(staked.GetIdTxt(), "P1");
        EXPECT_DOUBLE_EQ(staked.GetX(), c.east);
        EXPECT_DOUBLE_EQ(staked.GetZ(), c.elevationStaked);
        EXPECT_FALSE(dlg->GetWidget()->isVisible());
        // The bar is put away here, since the next case checks again that OK brings it up.
        frame->ShowStakeTargetBar(0, nullptr);
        // Cancel clears the offsets for the next case.
        dlg->OnCancel();
    }
}

TEST_F(StakePoints, PreviousAndNextKeepThePlanOffsetAndDropTheHeightOffset)
{
    const Pnt target = Record(p1);
    dlg->SetTarget(&target);
    Enter(dlg->DirectionEdit(), "90");
    Enter(dlg->DistanceEdit(), "1");
    Enter(dlg->ElevationEdit(), "49");
    // The height offset is the typed elevation less the target's own: 49 - 50 = -1.
    EXPECT_DOUBLE_EQ(dlg->GetHeightOffset(), -1.0);
    dlg->SendMessage(WM_COMMAND, D::IdNext, 0);
    EXPECT_EQ(dlg->GetTarget().GetIdTxt(), "P2");
    EXPECT_EQ(dlg->GetDlgItemText(D::IdPoint), "P2");
    // P2's east of 110 plus the kept offset of 1 gives 111. Its height is its own 52, where a kept
    // height offset would have given 51.
    EXPECT_DOUBLE_EQ(dlg->GetOffsetTarget().GetX(), 111.0);
    EXPECT_DOUBLE_EQ(dlg->GetOffsetTarget().GetZ(), 52.0);
    EXPECT_DOUBLE_EQ(dlg->GetHeightOffset(), 0.0);
    // Stepping goes by order, so the flag for searching the nearest point must be off afterwards.
    EXPECT_EQ(stake->FindNextNearest, 0);
    dlg->SendMessage(WM_COMMAND, D::IdPrevious, 0);
    EXPECT_EQ(dlg->GetTarget().GetIdTxt(), "P1");
    // Back on P1 the plan offset still applies, 100 + 1, while the 49 typed earlier is gone and
    // the height is 50 again.
    EXPECT_DOUBLE_EQ(dlg->GetOffsetTarget().GetX(), 101.0);
    EXPECT_DOUBLE_EQ(dlg->GetOffsetTarget().GetZ(), 50.0);
}

// An empty elevation field is no height offset: the target's own elevation,
// or none when it has none; a typed one on a target without elevation is
// staked as typed.
TEST_F(StakePoints, TheElevationField)
{
    struct Case
    {
        const char* name;
        const char* point;
        const char* typed;
        double staked; // NOVALUE: none, and an empty field
    };
    // P1 has elevation 50 and P3 has none. With P3 there is nothing to measure a height offset
    // from, so the typed 12 itself must come out as the staked elevation.
    const Case cases[] = {
        {"empty on a target with elevation", "P1", "", 50.0},
        {"typed on a target with elevation", "P1", "48.5", 48.5},
        {"empty on a target without elevation", "P3", "", NOVALUE},
        {"typed on a target without elevation", "P3", "12", 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pnt target = Record(doc->GetPoints()->FindPoint(c.point));
        dlg->SetTarget(&target);
        Enter(dlg->ElevationEdit(), c.typed);
        // Exact comparison is intended: NOVALUE has to come through unchanged, and 48.5, 50 and 12
        // are exact in binary.
        EXPECT_EQ(dlg->GetOffsetTarget().GetZ(), c.staked);
        // After the input the field holds the value formatted in job units, not the raw typed
        // text. Without an elevation it must be empty; a null QString compares equal to an empty
        // one.
        EXPECT_EQ(dlg->ElevationEdit().GetWindowText(),
                  c.staked == NOVALUE ? QString() : units->FormatLength(c.staked, 0, UL_Job, UL_Job, -1));
        // The next target starts from its own elevation.
        dlg->SendMessage(WM_COMMAND, D::IdNext, 0);
        // One step forward and one back return to the same target with the typed height dropped:
        // P1 reads 50 again after 48.5, and P3 reads NOVALUE again after 12.
        dlg->SendMessage(WM_COMMAND, D::IdPrevious, 0);
        EXPECT_EQ(dlg->GetOffsetTarget().GetZ(), target.GetZ());
    }
}

TEST_F(StakePoints, DrawingAndDesignPointsHideTheListAndCloseWithoutATarget)
{
    // A design point has no place in the job's order or in the stake list, so the step buttons are
    // disabled and the list controls hidden while it is the target.
    CgPoint* design = DesignPoint(Pnt("D1", 30, -10, 5, "DESIGN"));
    const Pnt record = Record(design);
    dlg->SetTarget(&record);
    // The source is 3 for this design point and changes to 1 below, once a job ID is typed.
    EXPECT_EQ(dlg->TargetSource(), 3);
    EXPECT_FALSE(IsEnabled(D::IdPrevious));
    EXPECT_FALSE(IsEnabled(D::IdNext));
    EXPECT_FALSE(Shown(D::IdStakeList));
    EXPECT_FALSE(Shown(D::IdUseList));
    EXPECT_TRUE(OkEnabled()) << "any ID will do";
    // A typed job ID takes over; the buttons come back.
    dlg->PointEdit().SetWindowText("P2");
    // The ID field is looked up on EN_CHANGE, with each edit, unlike the offset fields, which wait
    // for EN_KILLFOCUS.
    dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(D::IdPoint), EN_CHANGE), 0);
    EXPECT_EQ(dlg->TargetSource(), 1);
    EXPECT_TRUE(IsEnabled(D::IdPrevious));
    EXPECT_TRUE(Shown(D::IdStakeList));
    // A name of no job point: no target, no OK.
    dlg->PointEdit().SetWindowText("nosuch");
    dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(D::IdPoint), EN_CHANGE), 0);
    EXPECT_FALSE(dlg->GetTarget().HasXY());
    EXPECT_TRUE(dlg->GetDlgItemText(D::IdValue0).isEmpty());
    EXPECT_FALSE(OkEnabled());
    // Without a point, a design target closes the dialog as Cancel does.
    dlg->SetTarget(&record);
    // A null target acts on the target already set, so the design point has to be set again first.
    // With a job point as target the same call keeps it, which the nearest test relies on.
    dlg->SetTarget(nullptr);
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
    EXPECT_FALSE(dlg->GetTarget().IsDefined());
}

// The nearest search from the occupied station: found, or the message of
// the list in use or of the job.
TEST_F(StakePoints, NearestFromTheStationOrItsMessages)
{
    // From (118, 201) P3 is about 2.2 away, P2 about 8.1 and P1 about 18. The station S1 is at
    // distance 0 but is not an answer, not even when the other three are staked.
    Station(Pnt("S1", 118.0, 201.0, 50.0), 1.5);
    FakeInstrument inst("\n");
    // With an instrument connected the search starts from the occupied station; the receiver test
    // below covers the other start.
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    const Pnt target = Record(p1);
    dlg->SetTarget(&target);
    struct Case
    {
        const char* name;
        int useList;
        bool allStaked;
        const char* found; // nullptr: a message
        int message;
    };
    const Case cases[] = {
        {"nearest job point", 0, false, "P3", 0},
        {"the stake list is empty", 1, false, nullptr, D::TextNoListPoint},
        {"every job point staked", 0, true, nullptr, D::TextNoPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The roles are set anew in each case, since they live in the job and would otherwise
        // carry over from the case before. Role 3 marks a staked point.
        for (const char* id : {"P1", "P2", "P3"})
            doc->GetPoints()->FindPoint(id)->setRole(c.allStaked ? 3 : 0);
        dlg->SetTarget(&target);
        // Has to be set before the null SetTarget below, which is what brings the flag into the
        // dialog.
        stake->UseStakeList = c.useList;
        dlg->SetTarget(nullptr); // takes the manager's flags
        // Cleared first, so that the 1 checked after the button press can come from the button
        // alone.
        stake->SetFindNextNearest(0);
        QString told;
        if (!c.found)
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told = text;
                return IDOK;
            });
        // SendMessage returns after the handler has finished, message box included. The result can
        // therefore be checked at once, and the answer's reference to told is still valid when it
        // is used.
        dlg->SendMessage(WM_COMMAND, D::IdNearest, 0);
        EXPECT_EQ(stake->FindNextNearest, 1);
        // A search that finds nothing leaves the old target P1 in place.
        EXPECT_EQ(dlg->GetTarget().GetIdTxt(), c.found ? c.found : "P1");
        EXPECT_EQ(told, c.message ? CLoadStr(c.message) : QString());
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
}

// A receiver online and no total station: the receiver's position.
TEST_F(StakePoints, NearestFromTheReceiversPosition)
{
    // Reports a receiver online at (111, 199). P2 is then about 1.4 away, P3 about 9.1 and P1
    // about 11, so the expected point differs from the one found from the station.
    struct ReceiverHost : ScriptedStakeHost
    {
        using ScriptedStakeHost::ScriptedStakeHost;
        int IsReceiverOnline() override { return 1; }
        int GnssPosition(Pnt* p) override
        {
            *p = Pnt(QString(), 111.0, 199.0, 50.0);
            return 1;
        }
    } host(app.get());
    // No total station: with one connected, the occupied station would be the start.
    host.connected = 0;
    SetStakeHost(&host);
    const Pnt target = Record(p1);
    dlg->SetTarget(&target);
    stake->SetFindNextNearest(0);
    dlg->SendMessage(WM_COMMAND, D::IdNearest, 0);
    EXPECT_EQ(dlg->GetTarget().GetIdTxt(), "P2");
    // The host above is a local object, so the program's own host must be back before the test
    // ends. An ASSERT that returns earlier would skip this line.
    InstallStakeHost(app.get());
}

TEST_F(StakePoints, StakingAPointShowsTheDialogWithIt)
{
    Station(Pnt("S1", 0.0, 0.0, 50.0), 1.5);
    FakeInstrument inst("\n");
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    // With this flag on, StakePoint opens the dialog with the point first, and staking starts with
    // OK.
    stake->ShowPointLayoutDlg = 1;
    const Pnt target = Record(p1);
    // SetUp has already shown the dialog. It is hidden here so that its being visible afterwards
    // proves that StakePoint showed it.
    dlg->HideModeless();
    ASSERT_EQ(stake->StakePoint(&target, 0), 1);
    EXPECT_TRUE(dlg->GetWidget()->isVisible());
    EXPECT_EQ(dlg->GetTarget().GetIdTxt(), "P1");
    EXPECT_NE(frame->GetMode(), 7) << "the bar waits for OK";
    // Cancel: no offsets, no target, the main menu.
    Enter(dlg->DistanceEdit(), "2");
    dlg->OnCancel();
    EXPECT_FALSE(dlg->HasOffsets());
    EXPECT_FALSE(dlg->GetTarget().IsDefined());
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
}

TEST_F(StakePoints, ScreenshotWithAnOffset)
{
    const Pnt target = Record(p1);
    dlg->SetTarget(&target);
    Enter(dlg->DirectionEdit(), "30");
    Enter(dlg->DistanceEdit(), "10");
    Enter(dlg->ElevationEdit(), "51.25");
    // Lets pending layout and paint events run, so that the picture shows the values just entered.
    QApplication::processEvents();
    const QImage img = dlg->GetWidget()->grab().toImage();
    ASSERT_FALSE(img.isNull());
    img.save(cmdtest::ScreenshotPath("stake-points-offset"));
    // The count makes sure that the check for overlapping controls really had controls to compare.
    EXPECT_GE(ExpectControlsApart(dlg->GetWidget()), 15u);
}

// ------------------------------------------------------------------ tape

class TapeLayout : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        if (HasFatalFailure())
            return;
        JobPoint(Pnt("A", 0.0, 0.0, 10.0));
        JobPoint(Pnt("B", 30.0, 0.0, 12.0));
        JobPoint(Pnt("C", 10.0, 20.0, 11.0));
        // The handle offers the general dialog interface and not the tape dialog's fields. The
        // dialog is therefore shown through it and then looked up among the top-level windows by
        // its type.
        TraverseModeDialog* handle = app->GetTraverseCtrl()->GetTapeDlg();
        ASSERT_NE(handle, nullptr);
        handle->ShowModeless();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CTapeDlg*>(CWnd::FromWidget(w)))
                dlg = d;
        ASSERT_NE(dlg, nullptr);
    }
    // Fills field 0, 1 or 2 (A, B, C) and reports the change. The dialog works out distances and
    // sketch from whatever the three fields hold at that moment, so earlier entries count until
    // they are replaced.
    void Set(int which, const QString& id)
    {
        dlg->Field(which).SetWindowText(id);
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(dlg->Field(which).GetDlgCtrlID()), EN_CHANGE), 0);
    }
    QString Length(double d) { return units->FormatLength(d, 0, UL_Job, UL_Job, -1); }
    // Polylines below the sketch segment.
    int Lines()
    {
        const QString path = hk::ShowSegment(view->GetWorkAreaKey()) + "/sketch/" + CTapeDlg::Sketch;
        // -1 means that the sketch is not there at all, as after Cancel; 0 means that it exists
        // without a line.
        if (!hk::SegmentExists(path))
            return -1;
        // Counts the polylines of a segment and of the segments nested in it. A std::function is
        // used because the lambda calls itself by name.
        std::function<int(const QString&)> count = [&](const QString& p) {
            int n = int(hk::FindContents(p, "polyline").size());
            for (const hk::Found& f : hk::FindContents(p, "segment"))
                n += count(hk::ShowSegment(f.key));
            return n;
        };
        return count(path);
    }

    CTapeDlg* dlg = nullptr;
};

TEST_F(TapeLayout, TheThreeDistancesAndTheSketchForEachSetOfPoints)
{
    // By Pythagoras AC is about 22.36 and BC about 28.28. All three lengths differ, so a swapped
    // pair of fields would show.
    const double ab = 30.0, ac = std::hypot(10.0, 20.0), bc = std::hypot(20.0, 20.0);
    struct Case
    {
        const char* name;
        const char* a;
        const char* b;
        const char* c;
        QString texts[3];
        int markers, lines;
    };
    // Each point in use gives two markers and each distance one line. A point counts only if the
    // fields before it are filled: C without B leaves A's two markers, and C alone draws nothing.
    // With the names in the order C, B, A the first distance is BC and the last one AB. Only the
    // first text is wrapped in a string from the resources.
    const Case cases[] = {
        {"A and B", "A", "B", "", {CLoadStr(15098).arg(Length(ab)), "", ""}, 4, 1},
        {"all three", "A", "B", "C", {CLoadStr(15098).arg(Length(ab)), Length(ac), Length(bc)}, 6, 3},
        {"C without B", "A", "", "C", {"", "", ""}, 2, 0},
        {"C alone", "", "", "C", {"", "", ""}, 0, 0},
        {"A changed after C", "C", "B", "A", {CLoadStr(15098).arg(Length(bc)), Length(ac), Length(ab)}, 6, 3},
        {"a name of no point", "A", "nosuch", "C", {"", "", ""}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(0, c.a);
        Set(1, c.b);
        Set(2, c.c);
        EXPECT_EQ(dlg->GetDlgItemText(CTapeDlg::IdAB), c.texts[0]);
        EXPECT_EQ(dlg->GetDlgItemText(CTapeDlg::IdAC), c.texts[1]);
        EXPECT_EQ(dlg->GetDlgItemText(CTapeDlg::IdBC), c.texts[2]);
        EXPECT_EQ(SketchMarkers(CTapeDlg::Sketch), c.markers);
        EXPECT_EQ(Lines(), c.lines);
    }
    // Cancel erases the sketch; OK leaves it for the map view bar.
    Set(0, "A");
    // Field C still holds "C" from the last case, so naming B completes the triangle and three
    // lines are expected after OK.
    Set(1, "B");
    dlg->OnOK();
    EXPECT_EQ(frame->GetMode(), 21);
    EXPECT_EQ(Lines(), 3);
    frame->ShowMapViewBar(0, nullptr);
    dlg->OnCancel();
    // Cancel removes the whole sketch segment, not just its lines, hence -1 and not 0.
    EXPECT_EQ(Lines(), -1);
}

TEST_F(TapeLayout, ScreenshotOfTheTriangle)
{
    Set(0, "A");
    Set(1, "B");
    Set(2, "C");
    QApplication::processEvents();
    const QImage img = dlg->GetWidget()->grab().toImage();
    ASSERT_FALSE(img.isNull());
    img.save(cmdtest::ScreenshotPath("tape-layout-dialog"));
    EXPECT_GE(ExpectControlsApart(dlg->GetWidget()), 11u);
    // The triangle on the map.
    LookAt(15, 10, 60);
    // OK keeps the sketch for the map picture, where Cancel would erase it. The view was centred
    // on (15, 10), the middle of the triangle's extent of 30 by 20.
    dlg->OnOK();
    Screenshot("tape-layout-triangle-640x480");
}

// The stake list button hands over to the stake list: this dialog hides,
// the list opens on the target's row with this dialog as its caller, and
// closing the list shows this dialog again.
TEST_F(StakePoints, TheStakeListButtonOpensTheListForThisDialogAndItsTarget)
{
    StakingListQV* list = app->GetProjDoc()->GetStakingList();
    ASSERT_NE(list, nullptr);
    // All three points are listed and the middle one, P2, is the target, so a list that merely
    // selected its first or last row would be noticed.
    for (const char* id : {"P1", "P2", "P3"})
        ASSERT_EQ(list->AddPoint(app->GetProjDoc()->GetPoints()->FindPoint(id), nullptr), 1) << id;
    CgPoint* p2 = app->GetProjDoc()->GetPoints()->FindPoint("P2");
    const Pnt target = Record(p2);
    dlg->SetTarget(&target);
    ASSERT_TRUE(Shown(D::IdStakeList));
    dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(D::IdStakeList), BN_CLICKED), 0);
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
    CStakeListDlg* stakeList = app->GetStakeListDlg();
    ASSERT_NE(stakeList, nullptr);
    EXPECT_TRUE(stakeList->GetWidget()->isVisible());
    // The caller is the dialog that the list shows again when it closes, as checked at the end.
    EXPECT_EQ(stakeList->GetCaller(), dlg);
    // Row 0 is the header, so a selected point has a row of at least 1.
    const int row = stakeList->Grid().GetSelectedRange().minRow;
    ASSERT_GE(row, 1);
    // The first column's item data holds the address of the row's point. Comparing addresses keeps
    // the check independent of how the list is sorted.
    EXPECT_EQ(reinterpret_cast<CgPoint*>(stakeList->Grid().GetItemData(row, 0)), p2) << "the target's row";
    stakeList->OnCancel();
    EXPECT_FALSE(stakeList->GetWidget()->isVisible());
    EXPECT_TRUE(dlg->GetWidget()->isVisible()) << "shown again by the list";
}
