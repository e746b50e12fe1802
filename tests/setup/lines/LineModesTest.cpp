// The line measurement modes on a job with a real raw file and point store:
// station 1 at (1000, 2000, 50), backsight due north, instrument height 1.5.

#include "../SetupFixture.h"

#include <QImage>
#include <QRegularExpression>
#include <cmath>

#include "setup/lines/LineAngOffsetDlg.h"
#include "setup/lines/LineDistOffsetDlg.h"
#include "setup/lines/LineIntersectDlg.h"
#include "setup/lines/LineModeDlg.h"
#include "setup/lines/LinePerpPntDlg.h"
#include "setup/lines/LineModes.h"
#include "tools/Cogo.h"
#include "tools/controls/GridCtrl.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"

using namespace setuptest;

namespace {

// ---- closed forms -------------------------------------------------------------------

TEST(LineElevation, FollowsTheLineOutsideAndBetweenItsPoints)
{
    // Points at elevations 10 and 20, 10 apart along the easting.
    const Pnt a("", 0, 0, 10), b("", 10, 0, 20);
    // The line climbs 1 per unit of easting, so each expected z is 10 plus the easting: 15 gives
    // 25, -5 gives 5 and 2.5 gives 12.5. The northing of 3 in the last row must change nothing.
    const struct
    {
        double e, n, z;
    } cases[] = {
        {15, 0, 25},   // beyond b: plan distances 15 and 5
        {-5, 0, 5},    // beyond a: 5 and 15
        {5, 0, 15},    // the midpoint, where the far-near rule divides by 0
        {2.5, 0, 12.5},
        {15, 3, 25},   // off the line: its projection counts
    };
    // The queried point has no elevation of its own, so the result can only come from the two line
    // points.
    for (const auto& c : cases)
        EXPECT_NEAR(LineElevationAt(a, b, Pnt("", c.e, c.n, NOVALUE)), c.z, 1e-9) << c.e << "," << c.n;
    // With one line point lacking an elevation there is no grade, and the answer is NOVALUE rather
    // than the other point's 10.
    EXPECT_EQ(LineElevationAt(a, Pnt("", 10, 0, NOVALUE), Pnt("", 1, 1, 0)), NOVALUE);
    // Two line points on one plan position give no direction to project on. The first point's 10
    // is expected, neither the second's 30 nor a mean of 20.
    EXPECT_EQ(LineElevationAt(a, Pnt("", 0, 0, 30), Pnt("", 4, 4, 0)), 10.0);
}

// The angle is counted from straight up, so 90 is level, less is rising and more is falling. A
// climb of 10 over a plan distance of 10 gives 45, the same drop gives 135.
TEST(LineElevation, VerticalAngleOfALeg)
{
    EXPECT_NEAR(CCogo::ComputeVerticalAngle(Pnt("", 0, 0, 0), Pnt("", 10, 0, 10)), 45.0, 1e-9);
    EXPECT_NEAR(CCogo::ComputeVerticalAngle(Pnt("", 0, 0, 10), Pnt("", 0, 10, 0)), 135.0, 1e-9);
    // A missing elevation counts as a level leg, and so do coincident points below. Only a point
    // without coordinates makes the result NOVALUE.
    EXPECT_EQ(CCogo::ComputeVerticalAngle(Pnt("", 0, 0, NOVALUE), Pnt("", 0, 10, 0)), 90.0);
    EXPECT_EQ(CCogo::ComputeVerticalAngle(Pnt("", 0, 0, 1), Pnt("", 0, 0, 1)), 90.0);
    EXPECT_EQ(CCogo::ComputeVerticalAngle(Pnt(), Pnt("", 0, 0, 1)), NOVALUE);
}

// ---- the dialogs in a job -------------------------------------------------------

constexpr double kE0 = 1000.0, kN0 = 2000.0, kZ0 = 50.0;

// Runs the line dialogs without a user or an instrument: each modal run is answered by a queued
// script, and the host's callbacks only record what the dialogs ask for. Tests then compare the
// offered points, the raw records added since set-up and these recordings.
class LineModes : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        // With the backsight due north a horizontal angle equals the azimuth, which shotTo relies
        // on when it uses the azimuth as the shot's angle.
        orientDueNorth();
        app.SetScreen(640, 480);
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(640, 480));
        // Every bitmap number yields the same small black picture, so markers can be drawn and
        // counted without image files.
        model.SetBitmapLoader([](int) {
            QImage img(4, 2, QImage::Format_RGB32);
            img.fill(Qt::black);
            return img;
        });
        app.view = &view;
        ctrl->SetNextPointId(QStringLiteral("100"), 0, 0);
        traverseHost().setLineMeasureContent = [this](int c) { contents << c; };
        traverseHost().postMeasure = [this] { ++measuresPosted; };
        // Taken last, so that records written by the set-up itself stay out of newRecords().
        rawMark = records().size();
    }
    void TearDown() override
    {
        // The view is a member of this fixture and dies with it, so the application must let go of
        // it here, before the base class tears down. The view services are reset as well, so that
        // nothing set up for this view carries over into the next test.
        app.view = nullptr;
        viewServices() = NDCViewServices();
        SetupTest::TearDown();
    }

    // The shot from the station that lands on (e, n, z) with target height
    // equal to the instrument height.
    static Shot shotTo(double e, double n, double z)
    {
        // Works from the station: the azimuth is atan2(east, north), clockwise from north, and the
        // vertical angle is counted from the zenith. For (990, 2020, 10) the differences are -10,
        // 20 and -40, giving a plan distance of 22.361, an angle of 333.435, a zenith angle of
        // 150.794 and a slope distance of 45.826.
        const double de = e - kE0, dn = n - kN0, dz = z - kZ0;
        const double h = std::hypot(de, dn);
        double ha = std::atan2(de, dn) / kRadPerDeg;
        // Points west of the station come out negative from atan2; -26.565 becomes 333.435.
        if (ha < 0)
            ha += 360.0;
        // The target height of 1.5 cancels the instrument height, so dz is the plain difference of
        // the two ground elevations.
        return Shot(ha, 90.0 - std::atan2(dz, h) / kRadPerDeg, std::hypot(h, dz), 1.5);
    }

    // One modal run of the dialog as the controller makes it; act drives it
    // once it is up and gives the answer.
    int run(CLineModeDlg& dlg, std::function<int(CLineModeDlg&)> act)
    {
        // The script has to be queued before DoModal, which does not return until the dialog has
        // been answered.
        ModalScript::QueueAnswer([&dlg, act](CDialog*, const QString&) { return act(dlg); });
        return int(dlg.DoModal());
    }
    // Fills the slots in turn as the measure-shot-reopen cycles do.
    void measure(CLineModeDlg& dlg, const std::vector<Shot>& shots)
    {
        // An opening comes before each shot because the opening settles which slot the shot will
        // fill. The last shot is not followed by an opening, so a test that looks at the grid has
        // to run the dialog once more.
        for (const Shot& s : shots) {
            run(dlg, [](CLineModeDlg&) { return IDOK; });
            dlg.SetShot(&s, 0);
        }
    }
    // Sends the button's command directly and does not look at whether the button is enabled;
    // tests ask middleEnabled for that.
    static void compute(CLineModeDlg& dlg) { dlg.SendMessage(WM_COMMAND, XGDlg::IdMiddle, 0); }
    static bool middleEnabled(CLineModeDlg& dlg) { return dlg.GetMiddleButton()->IsWindowEnabled(); }

    QStringList newRecords() { return records().mid(rawMark); }
    QString workArea() const { return hk::ShowSegment(view.GetWorkAreaKey()); }
    size_t count(const QString& seg, const QString& types) { return hk::FindContents(seg, types).size(); }

    // The model is declared before the view because the view's initializer takes its address, and
    // the view is then also destroyed first.
    NDCModel model;
    NDCView view{&model};
    QList<int> contents;
    int measuresPosted = 0;
    int rawMark = 0;
};

// Covers the whole cycle: an empty opening, two line shots, a sight with angles only, the
// computation inside the modal run, and the raw records that result.
TEST_F(LineModes, AngleOffsetMeetsTheLineOfSightAndWritesItsNotesInOrder)
{
    CLineAngOffsetDlg dlg;
    // A null shot with 1 starts the dialog afresh with empty slots. Passing 0 instead, as a later
    // test does, leaves the slots as they are.
    dlg.SetShot(nullptr, 1);
    // Opening: empty grid, row 1 selected, compute disabled.
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_EQ(d.GetCurrentSlot(), 0);
        EXPECT_TRUE(d.Grid().IsCellSelected(1, 0));
        EXPECT_FALSE(d.GetMiddleButton()->IsWindowEnabled());
        for (int r = 1; r <= 3; ++r)
            EXPECT_TRUE(d.Grid().GetItemText(r, 3).isEmpty());
        return IDOK;
    });
    EXPECT_EQ(contents, QList<int>{23});
    const Shot p1 = shotTo(990, 2020, 10), p2 = shotTo(1010, 2020, 20);
    dlg.SetShot(&p1, 0);
    run(dlg, [](CLineModeDlg&) { return IDOK; });
    dlg.SetShot(&p2, 0);
    // The sight: angles only, azimuth 45 from the station.
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_EQ(d.GetCurrentSlot(), 2);
        return IDOK;
    });
    // One request per opening: 23 while either line point is awaited, 16 once the sight's slot is
    // current.
    EXPECT_EQ(contents, (QList<int>{23, 23, 16}));
    // The sight has no distance, so it fixes a direction but no position, and its slot holds no
    // coordinates.
    Shot sight(45.0, 90.0, NOVALUE, 1.5);
    dlg.SetShot(&sight, 0);
    EXPECT_FALSE(dlg.Slot(2).point.HasXY());

    run(dlg, [this](CLineModeDlg& d) {
        EXPECT_TRUE(middleEnabled(d));
        EXPECT_TRUE(d.Grid().GetItemText(3, 3).isEmpty()); // no distance in the sight row
        EXPECT_FALSE(d.Grid().GetItemText(3, 1).isEmpty());
        compute(d);
        // Stored, cleared, ready for slot 1 again.
        EXPECT_FALSE(d.Slot(0).shot.HasDistance());
        EXPECT_EQ(d.GetCurrentSlot(), 0);
        EXPECT_FALSE(middleEnabled(d));
        return IDCANCEL;
    });
    // The sight at azimuth 45 from (1000, 2000) reaches northing 2020 at easting 1020. That is 30
    // along from point 1 on a line climbing 10 in 20, so the elevation is 10 + 15 = 25, beyond
    // point 2.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_NEAR(edited[0].GetX(), 1020.0, 1e-6);
    EXPECT_NEAR(edited[0].GetY(), 2020.0, 1e-6);
    EXPECT_NEAR(edited[0].GetZ(), 25.0, 1e-6);
    EXPECT_EQ(editFlags[0], 1);

    const QStringList raw = newRecords();
    // The heading note comes first, then the three shots in slot order, then the stored point.
    ASSERT_EQ(raw.size(), 5) << raw.join("\n").toStdString();
    EXPECT_TRUE(raw[0].contains("Line - Angle Offset"));
    EXPECT_TRUE(raw[1].contains(QRegularExpression("HI1\\.500,HR1\\.500,AR[^,]+,ZE[^,]+,SD\\d+\\.\\d{4},--Pnt 1 of Line$")))
        << raw[1].toStdString();
    EXPECT_TRUE(raw[2].endsWith("--Pnt 2 of Line"));
    // Since [^,]+ cannot cross a comma, the pattern fails if a slope distance stands between the
    // zenith angle and the note.
    EXPECT_TRUE(raw[3].contains(QRegularExpression("HI1\\.500,HR1\\.500,AR[^,]+,ZE[^,]+,--Angle Offset$")))
        << raw[3].toStdString();
    EXPECT_TRUE(raw[4].startsWith("SP,")) << raw[4].toStdString();
    EXPECT_TRUE(raw[4].contains("1020.0000"));
}

// The distance 28.2843 is 20 times the square root of 2, so the sight ends at the same crossing
// (1020, 2020) in plan. Only the note of the third shot tells this case from a sight with angles
// alone.
TEST_F(LineModes, ASightWithADistanceIsALinePointInTheNotes)
{
    CLineAngOffsetDlg dlg;
    dlg.SetShot(nullptr, 1);
    measure(dlg, {shotTo(990, 2020, 10), shotTo(1010, 2020, 20), Shot(45.0, 90.0, 28.2843, 1.5)});
    run(dlg, [](CLineModeDlg& d) {
        compute(d);
        return IDCANCEL;
    });
    const QStringList raw = newRecords();
    ASSERT_EQ(raw.size(), 5);
    EXPECT_TRUE(raw[3].endsWith("--Pnt 3 of Line")) << raw[3].toStdString();
}

TEST_F(LineModes, FailuresKeepTheSlotsAndStoreNothing)
{
    // A sight parallel to the line.
    CLineAngOffsetDlg dlg;
    dlg.SetShot(nullptr, 1);
    // Both line points have northing 2020, so the line runs due east, and a sight at azimuth 90
    // never meets it.
    Shot parallel(90.0, 90.0, NOVALUE, 1.5);
    measure(dlg, {shotTo(990, 2020, 10), shotTo(1010, 2020, 20), parallel});
    run(dlg, [this](CLineModeDlg& d) {
        // The answer to the message is prepared first, because the message appears inside compute.
        answerMessages(0);
        compute(d);
        return IDOK;
    });
    EXPECT_EQ(messages, QStringList{CLoadStr(22681)});
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_TRUE(dlg.Slot(0).shot.HasDistance());
    EXPECT_TRUE(newRecords().isEmpty());

    // A declined store writes nothing and keeps the slots.
    CLineIntersectDlg x;
    x.SetShot(nullptr, 1);
    measure(x, {shotTo(1000, 2010, 50), shotTo(1010, 2010, 50), shotTo(1005, 2020, 50), shotTo(1005, 2015, 50)});
    // The fixture's store now reports a refusal. The lines cross at (1005, 2010), so the
    // computation itself succeeds.
    storeAnswer = 0;
    run(x, [](CLineModeDlg& d) {
        compute(d);
        return IDOK;
    });
    // The point was offered once, but neither the heading nor the shots were written: records have
    // to wait until the store is accepted.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_TRUE(x.Slot(3).shot.HasDistance());
    EXPECT_TRUE(newRecords().isEmpty());

    // Parallel lines: notice 22907.
    CLineIntersectDlg p;
    p.SetShot(nullptr, 1);
    // Both lines run due east, at northings 2010 and 2020, and so have no crossing.
    measure(p, {shotTo(1000, 2010, 50), shotTo(1010, 2010, 50), shotTo(1000, 2020, 50), shotTo(1010, 2020, 50)});
    run(p, [this](CLineModeDlg& d) {
        answerMessages(0);
        compute(d);
        return IDOK;
    });
    // Only the last message is compared, since the list still holds the one from the parallel
    // sight above.
    EXPECT_EQ(messages.last(), CLoadStr(22907));
    EXPECT_TRUE(p.Slot(0).shot.HasDistance());
}

TEST_F(LineModes, NoStationMeansAMessageAndNothingStored)
{
    CLineAngOffsetDlg a;
    CLineDistOffsetDlg d;
    a.SetShot(nullptr, 1);
    measure(a, {shotTo(990, 2020, 10), shotTo(1010, 2020, 20), Shot(45, 90, NOVALUE, 1.5)});
    d.SetShot(nullptr, 1);
    measure(d, {shotTo(990, 2020, 10), shotTo(1010, 2020, 20)});
    // The station is withdrawn only after both dialogs have their slots filled, so its absence is
    // the only thing that can stop the computation.
    ctrl->GetCurrentOrientation().StationSet = 0;
    for (CLineModeDlg* dlg : std::initializer_list<CLineModeDlg*>{&a, &d})
        run(*dlg, [this](CLineModeDlg& x) {
            answerMessages(0);
            compute(x);
            return IDOK;
        });
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_TRUE(newRecords().isEmpty());
}

TEST_F(LineModes, IntersectionOfTwoLinesWithTheMeanElevation)
{
    CLineIntersectDlg dlg;
    dlg.SetShot(nullptr, 1);
    // Line 1 through (0, 0) and (10, 0) at 10 and 20 seen from X = (5, 0)...
    // moved to the station's grid and beyond its end: X at plan distances 15
    // and 5 from line 1's points; line 2 level at 30.
    measure(dlg, {shotTo(985, 2010, 10), shotTo(995, 2010, 20), shotTo(1000, 2030, 30), shotTo(1000, 2020, 30)});
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_TRUE(middleEnabled(d));
        compute(d);
        return IDCANCEL;
    });
    ASSERT_EQ(edited.size(), 1);
    EXPECT_NEAR(edited[0].GetX(), 1000.0, 1e-6);
    EXPECT_NEAR(edited[0].GetY(), 2010.0, 1e-6);
    EXPECT_NEAR(edited[0].GetZ(), 27.5, 1e-6);
    const QStringList raw = newRecords();
    // A heading, four shots and the stored point. Each shot's note names both its line and its
    // place on it, so the slot order shows in the file.
    ASSERT_EQ(raw.size(), 6);
    EXPECT_TRUE(raw[0].contains("Two Line Intersection"));
    const char* tails[] = {"--Pnt 1 of Line 1", "--Pnt 2 of Line 1", "--Pnt 1 of Line 2", "--Pnt 2 of Line 2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(raw[1 + i].endsWith(tails[i])) << raw[1 + i].toStdString();
    EXPECT_TRUE(raw[5].startsWith("SP,"));
}

TEST_F(LineModes, SlotsCycleWrapAndFollowGridClicks)
{
    CLineIntersectDlg dlg;
    dlg.SetShot(nullptr, 1);
    // A shot while no slot is current goes to slot 1.
    Shot s = shotTo(1000, 2010, 50);
    dlg.SetShot(&s, 0);
    EXPECT_TRUE(dlg.Slot(0).shot.HasDistance());
    // The opening moves on to slot 2; reopening without a shot keeps it.
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_EQ(d.GetCurrentSlot(), 1);
        return IDOK;
    });
    // A null shot with 0 stands for a reopening without a measurement. It keeps the slots and
    // makes the next opening stay on the current one.
    dlg.SetShot(nullptr, 0);
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_EQ(d.GetCurrentSlot(), 1);
        return IDOK;
    });
    // Slots 3, 4 and then, wrapped, 1 again.
    measure(dlg, {s, s, s});
    // The first opening in measure moves on from slot 2 although nothing was shot for it. The
    // three shots therefore land in slots 3, 4 and 1, and slot 2 stays empty.
    EXPECT_TRUE(dlg.Slot(2).shot.HasDistance());
    EXPECT_TRUE(dlg.Slot(3).shot.HasDistance());
    EXPECT_FALSE(dlg.Slot(1).shot.HasDistance());
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_EQ(d.GetCurrentSlot(), 1);
        // A click on row 3: the next shot fills slot 3.
        NM_GRIDVIEW nm;
        nm.hdr.idFrom = XGDlg::IdMainGrid;
        nm.hdr.code = NM_CLICK;
        // Grid rows count from 1 and slots from 0, so row 3 is slot index 2.
        nm.iRow = 3;
        d.SendMessage(WM_NOTIFY, XGDlg::IdMainGrid, LPARAM(&nm));
        return IDOK;
    });
    run(dlg, [](CLineModeDlg& d) {
        EXPECT_EQ(d.GetCurrentSlot(), 2);
        return IDOK;
    });
    // A shot without angles empties its slot.
    Shot bad(NOVALUE, 90.0, 10.0, 1.5);
    // The slot was filled before, so this shows that a shot with a distance but no horizontal
    // angle clears the old content instead of leaving it. The neighbouring slot is untouched.
    dlg.SetShot(&bad, 0);
    EXPECT_FALSE(dlg.Slot(2).shot.HasDistance());
    EXPECT_TRUE(dlg.Slot(3).shot.HasDistance());
}

TEST_F(LineModes, SketchOfMarkersAndConstructionLines)
{
    CLineIntersectDlg dlg;
    dlg.SetShot(nullptr, 1);
    measure(dlg, {shotTo(1000, 2010, 50), shotTo(1010, 2010, 50), shotTo(1005, 2020, 50)});
    // The last shot needs this further run. The sketch is counted after the dialog has closed with
    // OK, while the check further down looks from inside an open dialog and finds it empty.
    run(dlg, [](CLineModeDlg&) { return IDOK; });
    const QString markers = workArea() + "/markers/1/521";
    EXPECT_EQ(count(markers, "image"), 3u);
    // Only line 1 has both its points.
    EXPECT_EQ(count(workArea() + "/constructionlines/1", "polyline"), 1u);
    // The next opening clears the sketch.
    ModalScript::QueueAnswer([this](CDialog*, const QString&) {
        EXPECT_EQ(count(workArea() + "/markers/1", "image"), 0u);
        EXPECT_EQ(count(workArea() + "/constructionlines/1", "polyline"), 0u);
        return IDCANCEL;
    });
    dlg.DoModal();
}

// The offsets start from slot 1's point, but their senses depend on how the station sees the line,
// not on the order of measurement alone. The table therefore repeats cases with the two shots
// exchanged.
TEST_F(LineModes, DistanceOffsetBySignsStationSideAndSlotOrder)
{
    // Line points (1000, 2010) and (1010, 2010), level at 50; the station
    // lies south of the line. Shot HAs: 0 and 45, so difazm(h1, h2) < 0 and
    // A is slot 2; the second table swaps the shots.
    struct Case
    {
        // L goes along the line, W across it and H up or down. Each is a size with its own sign of
        // 1 or -1, passed to SetOffset under 0, 1 and 2.
        double L, sL, W, sW, H, sH;
        bool swapSlots;
        double e, n, z;
    };
    // Plus along the line goes from A towards B, which is west in both slot orders: 5 from slot 1
    // at 1000 gives 995, and 5 from slot 1 at 1010 gives 1005.
    const Case cases[] = {
        {0, 1, 0, 1, 0, 1, false, 1000, 2010, 50},
        // A = slot 2 (1010): along +5 runs from slot 1 away from slot 2.
        {5, 1, 0, 1, 0, 1, false, 995, 2010, 50},
        {5, -1, 0, 1, 0, 1, false, 1005, 2010, 50},
        // Slots swapped: slot 1 is (1010), A = slot 1, B = slot 2 (1000).
        {5, 1, 0, 1, 0, 1, true, 1005, 2010, 50},
        // W +1 always away from the station (north), -1 towards it.
        {0, 1, 3, 1, 0, 1, false, 1000, 2013, 50},
        {0, 1, 3, -1, 0, 1, false, 1000, 2007, 50},
        {0, 1, 3, 1, 0, 1, true, 1010, 2013, 50},
        {0, 1, 3, -1, 0, 1, true, 1010, 2007, 50},
        {0, 1, 0, 1, 2, 1, false, 1000, 2010, 52},
        {0, 1, 0, 1, 2, -1, false, 1000, 2010, 48},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps offsets and signs of the previous one from leaking in.
        CLineDistOffsetDlg dlg;
        dlg.SetShot(nullptr, 1);
        Shot s1 = shotTo(1000, 2010, 50), s2 = shotTo(1010, 2010, 50);
        if (c.swapSlots)
            std::swap(s1, s2);
        measure(dlg, {s1, s2});
        dlg.SetOffset(0, c.L, c.sL);
        dlg.SetOffset(1, c.W, c.sW);
        dlg.SetOffset(2, c.H, c.sH);
        Pnt out;
        // The computation is called directly, without a modal run or a store; it returns 1 on
        // success and fills out.
        ASSERT_EQ(dlg.ComputeOffsetPoint(out, ctrl->GetCurrentOrientation()), 1);
        EXPECT_NEAR(out.GetX(), c.e, 1e-6) << c.L << " " << c.sL << " " << c.W << " " << c.sW << " " << c.swapSlots;
        EXPECT_NEAR(out.GetY(), c.n, 1e-6) << c.L << " " << c.sL << " " << c.W << " " << c.sW << " " << c.swapSlots;
        EXPECT_NEAR(out.GetZ(), c.z, 1e-6);
    }
    // The station north of the line: W +1 now ends south of it.
    CLineDistOffsetDlg dlg;
    dlg.SetShot(nullptr, 1);
    measure(dlg, {shotTo(1000, 1990, 50), shotTo(1010, 1990, 50)});
    // Only the perpendicular offset is set; the other two keep their starting value of 0. The line
    // is at northing 1990, so 3 away from the station at 2000 is 1987.
    dlg.SetOffset(1, 3, 1);
    Pnt out;
    ASSERT_EQ(dlg.ComputeOffsetPoint(out, ctrl->GetCurrentOrientation()), 1);
    EXPECT_NEAR(out.GetY(), 1987.0, 1e-6);
}

TEST_F(LineModes, DistanceOffsetAlongTheGradeOfTheLine)
{
    CLineDistOffsetDlg dlg;
    dlg.SetShot(nullptr, 1);
    // Rising 1 in 1 from slot 1 to slot 2 (slot 1 HA larger: A is slot 1).
    measure(dlg, {shotTo(1010, 2010, 50), shotTo(1000, 2010, 60)});
    // The offset is measured on the slope, not in plan. On a 45 degree grade 2.828 splits into 2
    // across and 2 up: easting 1010 - 2 = 1008 and elevation 50 + 2 = 52. Taken in plan it would
    // end near 1007.17.
    dlg.SetOffset(0, std::sqrt(2.0) * 2, 1);
    Pnt out;
    ASSERT_EQ(dlg.ComputeOffsetPoint(out, ctrl->GetCurrentOrientation()), 1);
    EXPECT_NEAR(out.GetX(), 1008.0, 1e-6);
    EXPECT_NEAR(out.GetZ(), 52.0, 1e-6);
}

TEST_F(LineModes, DistanceOffsetControlsAndNotes)
{
    CLineDistOffsetDlg dlg;
    dlg.SetShot(nullptr, 1);
    measure(dlg, {shotTo(1000, 2010, 50), shotTo(1010, 2010, 50)});
    run(dlg, [this](CLineModeDlg& base) {
        // The cast is sound because run hands back the very dialog it was given, here dlg.
        auto& d = static_cast<CLineDistOffsetDlg&>(base);
        // The button's plus text is remembered so that two presses can be shown to bring it back.
        const QString plusW = d.SignButton(1).GetWindowText();
        d.SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdSignW, 0);
        EXPECT_EQ(d.GetSign(1), -1.0);
        EXPECT_EQ(d.SignButton(1).GetWindowText(), CLoadStr(22820));
        d.SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdSignW, 0);
        EXPECT_EQ(d.GetSign(1), 1.0);
        EXPECT_EQ(d.SignButton(1).GetWindowText(), plusW);
        // A negative typed value is kept as its size.
        d.Edit(0).SetWindowText("-3");
        // The typed text becomes a value when the edit loses focus. Its minus is dropped, since
        // direction is held by the sign button alone.
        d.Edit(0).OnFocusOut();
        EXPECT_EQ(d.GetOffset(0), 3.0);
        d.SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdSignL, 0);
        d.Edit(2).SetWindowText("1.25");
        // L and H are now both negative, with sizes 3 and 1.25; the notes below combine size and
        // sign into -3.0000 and -1.2500.
        d.SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdSignH, 0);
        EXPECT_EQ(d.GetOffset(2), 1.25);
        EXPECT_TRUE(middleEnabled(d));
        compute(d);
        // A successful store also resets offsets and signs, so the next line does not inherit
        // them.
        EXPECT_EQ(d.GetOffset(0), 0.0);
        EXPECT_EQ(d.GetSign(0), 1.0);
        return IDCANCEL;
    });
    ASSERT_EQ(edited.size(), 1);
    const QStringList raw = newRecords();
    // A heading, two shots, one note for each of the three offsets and the stored point. An offset
    // of 0 is written too.
    ASSERT_EQ(raw.size(), 7) << raw.join("\n").toStdString();
    EXPECT_TRUE(raw[0].contains("Line - Distance Offset"));
    EXPECT_TRUE(raw[1].endsWith("--Pnt 1 of Line"));
    EXPECT_TRUE(raw[2].endsWith("--Pnt 2 of Line"));
    EXPECT_TRUE(raw[3].contains("Along line offset -3.0000")) << raw[3].toStdString();
    EXPECT_TRUE(raw[4].contains("Perpendicular offset 0.0000"));
    EXPECT_TRUE(raw[5].contains("Vertical offset -1.2500"));
    EXPECT_TRUE(raw[6].startsWith("SP,"));
}

TEST_F(LineModes, PerpendicularFootFromAMeasuredPoint)
{
    CLinePerpPntDlg dlg;
    dlg.SetShot(nullptr, 1);
    // This dialog is on slot 1 before it has opened at all, and it is back there as soon as the
    // third shot lands, without another opening.
    EXPECT_EQ(dlg.GetCurrentSlot(), 0);
    // Line through (0, 0) and (10, 0), third point (4, 7), moved to the grid.
    measure(dlg, {shotTo(1000, 2010, 40), shotTo(1010, 2010, 60), shotTo(1004, 2017, 50)});
    EXPECT_EQ(dlg.GetCurrentSlot(), 0);
    run(dlg, [](CLineModeDlg& base) {
        auto& d = static_cast<CLinePerpPntDlg&>(base);
        EXPECT_TRUE(d.PointIdEdit().GetWindowText().isEmpty());
        EXPECT_FALSE(d.Grid().GetItemText(3, 3).isEmpty());
        EXPECT_TRUE(middleEnabled(d));
        compute(d);
        return IDCANCEL;
    });
    ASSERT_EQ(edited.size(), 1);
    // The foot lies 4 along a line of length 10 that climbs from 40 to 60, so its elevation is 40
    // + 0.4 * 20 = 48. The third point's own 50 plays no part.
    EXPECT_NEAR(edited[0].GetX(), 1004.0, 1e-6);
    EXPECT_NEAR(edited[0].GetY(), 2010.0, 1e-6);
    EXPECT_NEAR(edited[0].GetZ(), 48.0, 1e-6);
    const QStringList raw = newRecords();
    ASSERT_EQ(raw.size(), 5);
    EXPECT_TRUE(raw[0].contains("Line - Perpendicular Point"));
    EXPECT_TRUE(raw[1].endsWith("--Pnt 1 of Line"));
    EXPECT_TRUE(raw[2].endsWith("--Pnt 2 of Line"));
    // A measured third point is recorded as a full shot with its slope distance; the stored point
    // in the next test is written differently.
    EXPECT_TRUE(raw[3].contains(QRegularExpression("^.*HI1\\.500,HR1\\.500,.*SD\\d+\\.\\d{4},--Offset Point$")))
        << raw[3].toStdString();
}

TEST_F(LineModes, PerpendicularFromAStoredPointTypedPickedOrUnknown)
{
    // Same plan position as the measured point of the previous test, so the same foot is expected.
    // The elevation of 99 differs from the line's, to show whose elevation the note carries.
    store("P7", 1004, 2017, 99);
    CLinePerpPntDlg dlg;
    dlg.SetShot(nullptr, 1);
    measure(dlg, {shotTo(1000, 2010, 40), shotTo(1010, 2010, 60)});
    run(dlg, [](CLineModeDlg& base) {
        auto& d = static_cast<CLinePerpPntDlg&>(base);
        // Two line points are not enough; the third has to come from a shot, a typed id or the
        // map.
        EXPECT_FALSE(middleEnabled(d));
        // An unknown id clears slot 3 and the field.
        d.PointIdEdit().SetWindowText("NOPE");
        d.PointIdEdit().OnFocusOut();
        EXPECT_FALSE(d.Slot(2).point.HasXY());
        EXPECT_TRUE(d.PointIdEdit().GetWindowText().isEmpty());
        d.PointIdEdit().SetWindowText("P7");
        d.PointIdEdit().OnFocusOut();
        EXPECT_EQ(d.PointIdEdit().GetWindowText(), "P7");
        // A stored point was not measured from the station, so its row shows no distance.
        EXPECT_TRUE(d.Grid().GetItemText(3, 3).isEmpty());
        EXPECT_TRUE(middleEnabled(d));
        compute(d);
        return IDCANCEL;
    });
    ASSERT_EQ(edited.size(), 1);
    EXPECT_NEAR(edited[0].GetX(), 1004.0, 1e-6);
    EXPECT_NEAR(edited[0].GetY(), 2010.0, 1e-6);
    const QStringList raw = newRecords();
    ASSERT_EQ(raw.size(), 5);
    // With no shot to write, the note holds the coordinates of P7 itself, including its elevation
    // of 99, and not those of the computed foot.
    EXPECT_TRUE(raw[3].endsWith("SP,PNP7,N 2017.0000,E 1004.0000,EL99.0000,--Offset Point")) << raw[3].toStdString();

    // The controller's pick: end code 3, the point picked on the map, the
    // dialog again with it in slot 3.
    CLineModes modes;
    // The controller keeps one dialog per mode number, so this pointer still shows the slots after
    // Start has returned.
    CLineModeDlg* perp = modes.Dialog(14);
    Pnt picked = points->FindPoint("P7")->getPnt();
    int picks = 0;
    // The pick reports through a callback. It is called at once here, so the second opening takes
    // place before Start returns, and picked has to live until then.
    traverseHost().pickPoint = [&](const QString& prompt, std::function<void(const Pnt*)> done) {
        ++picks;
        EXPECT_EQ(prompt, CLoadStr(25983));
        done(&picked);
    };
    ModalScript::QueueAnswer(int(CLinePerpPntDlg::IdPick));
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        EXPECT_EQ(static_cast<CLinePerpPntDlg*>(d)->PointIdEdit().GetWindowText(), "P7");
        return IDOK;
    });
    // The return value is that of the final opening, which ended with OK; the pick in between does
    // not end the run.
    EXPECT_EQ(modes.Start(14), 1);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(perp->Slot(2).point.GetIdTxt(), "P7");
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(LineModes, AGivenUpPickOrNoMapBringsThePerpendicularDialogBack)
{
    // With quick measure on, closing with OK posts a measurement. That makes a wrongly posted one
    // visible during the pick.
    ctrl->QuickMeasureMode = 1;
    CLineModes modes;
    int picks = 0;
    traverseHost().pickPoint = [&](const QString& prompt, std::function<void(const Pnt*)> done) {
        ++picks;
        EXPECT_EQ(prompt, CLoadStr(25983));
        EXPECT_EQ(measuresPosted, 0) << "no measuring while the user picks";
        // A null point means the user gave up; slot 3 stays empty and the dialog returns.
        done(nullptr);
    };
    ModalScript::QueueAnswer(int(CLinePerpPntDlg::IdPick));
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        EXPECT_TRUE(static_cast<CLinePerpPntDlg*>(d)->PointIdEdit().GetWindowText().isEmpty());
        return IDOK;
    });
    EXPECT_EQ(modes.Start(14), 1);
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(modes.Dialog(14)->Slot(2).point.HasXY());
    // The single measurement belongs to the OK of the second opening.
    EXPECT_EQ(measuresPosted, 1);

    // Without a map to pick on, the dialog comes back at once.
    traverseHost().pickPoint = nullptr;
    ModalScript::QueueAnswer(int(CLinePerpPntDlg::IdPick));
    ModalScript::QueueAnswer(IDCANCEL);
    // The first answer asks for a pick, which no host can carry out, and the second cancels the
    // dialog that comes back. The result is 0, with the bar restored once and no further
    // measurement posted.
    EXPECT_EQ(modes.Continue(14, nullptr), 0);
    EXPECT_EQ(barRestores, 1);
    EXPECT_EQ(measuresPosted, 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(LineModes, TheControllerRunsStartShotAndEndCodes)
{
    CLineModes modes;
    // A mode number without a dialog gives a null pointer.
    EXPECT_EQ(modes.Dialog(5), nullptr);
    // Cancel restores the bar's mode and clears the slots.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(modes.Start(11), 0);
    EXPECT_EQ(barRestores, 1);
    // OK without quick measure: nothing posted.
    ModalScript::QueueAnswer(IDOK);
    EXPECT_EQ(modes.Start(12), 1);
    EXPECT_EQ(measuresPosted, 0);
    ctrl->QuickMeasureMode = 1;
    Shot s = shotTo(990, 2020, 10);
    ModalScript::QueueAnswer(IDOK);
    // Continue hands the shot to the dialog and opens it again; OK with quick measure on then
    // posts the next measurement.
    EXPECT_EQ(modes.Continue(12, &s), 1);
    EXPECT_EQ(measuresPosted, 1);
    EXPECT_TRUE(modes.Dialog(12)->Slot(0).shot.HasDistance());
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(modes.Continue(12, nullptr), 0);
    // The cancel above cleared the shot taken before it, so a later start does not meet old
    // points.
    EXPECT_FALSE(modes.Dialog(12)->Slot(0).shot.HasDistance());
    EXPECT_EQ(barRestores, 2);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(";").toStdString();
}

} // namespace
