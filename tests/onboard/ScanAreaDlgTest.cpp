// The scan area pages: the measured area of rectangles, polygons and the
// full dome, and the typed partial dome, driven through their controls in
// real modal runs. The points an instrument would measure are put into the
// record here; the measuring itself is the instrument tests' business.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ScanDialogTestSupport.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanExtentsDlg.h"
#include "onboard/scan/dialogs/ScanManualDlg.h"
#include "ui/dialogs/BottomButton.h"

namespace {

// Stands in for the distance of a point that has only angles. The partial dome page stores the
// same value with its typed points, and the default donut test reads it back exactly.
constexpr double kNoDistance = -99999999.0;

// Each test puts corners into record behind the page's back and then watches the controls. The
// page works on the same record through a pointer, so both sides see one area.
class ScanExtents : public scandlgtest::ScanDialogTest
{
protected:
    // SetParameters empties the area on entry, so corners have to be added inside act; any added
    // before Show are gone when the page opens. The scan type survives.
    int Show(const std::function<void()>& act)
    {
        dlg.SetParameters(&record);
        return dlgtest::RunShown(dlg, act);
    }
    // A corner as the instrument would have measured it.
    void Corner(double hz, double v)
    {
        // AddPoint answers 1 when it takes the point, and message explains a refusal. The ASSERT
        // leaves only this helper, not the test that called it.
        QString message;
        ASSERT_EQ(record.AddPoint(hz, v, kNoDistance, 0, 0, message), 1) << message.toStdString();
        // The point went straight into the record, so the page has to be told to refresh its count
        // and its Next button.
        dlg.UpdateControls();
    }
    bool NextEnabled() { return dlg.GetRightButton()->IsWindowEnabled() != FALSE; }

    // Declared before dlg and so destroyed after it: the pointer the page holds stays good for the
    // page's whole life.
    CScanParameters record;
    CScanExtentsDlg dlg;
};

TEST_F(ScanExtents, EveryEntryStartsWithAnEmptyArea)
{
    QString message;
    record.SetScanType(CScanParameters::TypePolygon);
    for (int i = 0; i < 4; ++i)
        record.AddPoint(i * 20.0, 85.0, kNoDistance, 0, 0, message);
    dlg.SetParameters(&record);
    EXPECT_EQ(record.GetPointCount(), 0);
    EXPECT_EQ(record.GetScanType(), CScanParameters::TypePolygon);
}

// A rectangle opens Next at two points and a polygon at three, while the full dome and the Hz/V
// window need none. Each row is run as its own showing and left by the left button, which works
// whether or not Next is open.
TEST_F(ScanExtents, HintCountAndNextFollowTheTypeAndThePoints)
{
    // Type, points, hint text (0: none), and whether Next is open.
    const struct
    {
        int type;
        int points;
        int hint;
        bool next;
    } cases[] = {
        {CScanParameters::TypeRectangle, 0, 15729, false}, {CScanParameters::TypeRectangle, 1, 15729, false},
        {CScanParameters::TypeRectangle, 2, 15729, true},  {CScanParameters::TypePolygon, 2, 15730, false},
        {CScanParameters::TypePolygon, 3, 15730, true},    {CScanParameters::TypeFullDome, 0, 15965, true},
        {CScanParameters::TypeHzVWindow, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.points));
        // Assigned into the same object, so each row starts clean while the address handed to the
        // page stays the same.
        record = CScanParameters();
        record.SetScanType(c.type);
        const int result = Show([&] {
            // Zigzags the corners so that three of them do not lie on one line: 10/80, 25/85,
            // 40/80.
            for (int i = 0; i < c.points; ++i)
                Corner(10.0 + 15.0 * i, 80.0 + 5.0 * (i % 2));
            // Hint 0 means the label must be empty, not that it goes unchecked.
            EXPECT_EQ(dlg.Hint().GetWindowText(), c.hint ? CLoadStr(c.hint) : QString());
            EXPECT_EQ(dlg.Count().GetWindowText(), CLoadStr(15731).arg(c.points));
            EXPECT_EQ(NextEnabled(), c.next);
            PressLeft(dlg);
        });
        EXPECT_EQ(result, CScanExtentsDlg::ResultBack);
    }
}

// The dome has no corners to measure, so the controls for points are hidden and Next is taken with
// an empty record, without any box.
TEST_F(ScanExtents, AFullDomeShowsOnlyItsHintAndGoesOnAtOnce)
{
    record.SetScanType(CScanParameters::TypeFullDome);
    const int result = Show([&] {
        EXPECT_EQ(dlg.GetTitle(), CLoadStr(15726));
        EXPECT_EQ(dlg.GetHelpPage(), help.filePath("scan_extents.htm"));
        EXPECT_TRUE(dlg.Hint().IsWindowVisible());
        for (CWnd* w : std::initializer_list<CWnd*>{&dlg.Count(), &dlg.AddButton(), &dlg.ClearButton(), &dlg.LaserButton()})
            EXPECT_FALSE(w->IsWindowVisible()) << w->GetDlgCtrlID();
        PressRight(dlg);
    });
    EXPECT_EQ(result, CScanExtentsDlg::ResultNext);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScanExtents, NextRefusesAnAreaThatIsNotWhatTheTypeNeeds)
{
    struct Case
    {
        const char* name;
        int type;
        std::vector<std::pair<double, double>> points;
        // Empty when the text is not a fixed string; the loop then gets it from the record's own
        // resolution check.
        QString message;
        // Tells the two kinds of refusal apart: a rectangle with three points is emptied, while
        // the other refused areas keep their points for the user to go on from.
        int pointsAfter;
    };
    // The last two rows have the right number of points and fail on geometry. Corners at 10 and
    // 10.001 are too close horizontally although 15 degrees apart vertically; a field of 0.05 by
    // 0.05 degrees passes the area check but not the resolution check.
    const Case cases[] = {
        {"rectangle of three", CScanParameters::TypeRectangle, {{10, 80}, {40, 95}, {70, 85}}, CLoadStr(15733), 0},
        {"rectangle of one", CScanParameters::TypeRectangle, {{10, 80}}, CLoadStr(15734), 1},
        {"polygon of two", CScanParameters::TypePolygon, {{10, 80}, {40, 95}}, CLoadStr(15735), 2},
        {"corners too close", CScanParameters::TypeRectangle, {{10, 80}, {10.001, 95}}, CLoadStr(16145), 2},
        {"resolution past the area", CScanParameters::TypeRectangle, {{10, 80}, {10.05, 80.05}}, QString(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record = CScanParameters();
        record.SetScanType(c.type);
        boxes.clear();
        QString expected = c.message;
        if (expected.isEmpty()) {
            // A copy with the same type and points is asked for the text, leaving the record under
            // test alone. CheckArea has to pass first, or the page would stop there and show
            // another message.
            CScanParameters probe(record);
            QString m;
            for (auto [hz, v] : c.points)
                probe.AddPoint(hz, v, kNoDistance, 0, 0, m);
            ASSERT_EQ(probe.CheckArea(m), 1);
            ASSERT_EQ(probe.CheckResolution(m), 0);
            expected = m;
        }
        const int result = Show([&] {
            for (auto [hz, v] : c.points)
                Corner(hz, v);
            // The answer is lined up before the call, because the box opens inside OnNext and
            // holds it until answered.
            AnswerBox();
            // The button may be shut for these; the check holds all the same.
            dlg.OnNext();
            EXPECT_FALSE(dlg.IsEnding());
            EXPECT_EQ(record.GetPointCount(), c.pointsAfter);
            EXPECT_EQ(dlg.Count().GetWindowText(), CLoadStr(15731).arg(c.pointsAfter));
            PressLeft(dlg);
        });
        EXPECT_EQ(result, CScanExtentsDlg::ResultBack);
        // One box in the whole showing also proves that leaving by Back after the refusal raised
        // no second one.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, CLoadStr(15732));
        EXPECT_EQ(boxes[0].text, expected);
    }
}

TEST_F(ScanExtents, TwoGoodCornersGoOn)
{
    record.SetScanType(CScanParameters::TypeRectangle);
    const int result = Show([&] {
        Corner(10, 80);
        Corner(40, 100);
        ASSERT_TRUE(NextEnabled());
        dlg.GetRightButton()->Click();
    });
    EXPECT_EQ(result, CScanExtentsDlg::ResultNext);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(record.GetPointCount(), 2);
}

// With two corners the rectangle is full, so Add asks before going further. Answer 1 turns the
// type into a polygon, 0 leaves the rectangle; the two existing corners stay in both cases.
TEST_F(ScanExtents, AThirdCornerAsksWhetherTheRectangleBecomesAPolygon)
{
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        record = CScanParameters();
        record.SetScanType(CScanParameters::TypeRectangle);
        boxes.clear();
        Show([&] {
            Corner(10, 80);
            Corner(40, 100);
            AnswerBox(answer);
            dlg.AddButton().Click();
            PressLeft(dlg);
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, CLoadStr(15769));
        EXPECT_EQ(boxes[0].text, CLoadStr(15768));
        EXPECT_EQ(record.GetScanType(), answer == 1 ? CScanParameters::TypePolygon : CScanParameters::TypeRectangle);
        // No instrument here: nothing was measured either way.
        EXPECT_EQ(record.GetPointCount(), 2);
    }
}

// Three polygon corners open Next first, so finding it shut afterwards is the work of Clear and
// not just the starting state.
TEST_F(ScanExtents, ClearEmptiesTheArea)
{
    record.SetScanType(CScanParameters::TypePolygon);
    Show([&] {
        for (int i = 0; i < 3; ++i)
            Corner(10.0 + 20 * i, 80.0 + 5 * i);
        EXPECT_TRUE(NextEnabled());
        dlg.ClearButton().Click();
        EXPECT_EQ(record.GetPointCount(), 0);
        EXPECT_FALSE(NextEnabled());
        EXPECT_EQ(dlg.Count().GetWindowText(), CLoadStr(15731).arg(0));
        PressLeft(dlg);
    });
}

// ---------------------------------------------------------------------------

class ScanManual : public scandlgtest::ScanDialogTest
{
protected:
    // The wizard shows this page for the partial dome only.
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the base one has to be called by hand.
        ScanDialogTest::SetUp();
        record.SetScanType(CScanParameters::TypePartialDome);
    }
    // Unlike the extents page, this one leaves two points in the record after SetParameters, so
    // act may call Point(0) and Point(1) at once.
    int Show(const std::function<void()>& act)
    {
        dlg.SetParameters(&record);
        return dlgtest::RunShown(dlg, act);
    }
    // Horizontal angle first, zenith second, in decimal degrees whatever unit the job shows.
    std::pair<double, double> Point(int i)
    {
        double hz = 0, v = 0;
        record.GetPointData(i, &hz, &v);
        return {hz, v};
    }
    // Gives the text a field should show: decimal degrees in, the job's unit out. The expected
    // text therefore follows a change made with SetUnitAng.
    QString Angle(double deg) { return units.FormatAngle(deg, 0, UA_DecDeg, UA_Job, -1); }

    CScanParameters record;
    CScanManualDlg dlg;
};

TEST_F(ScanManual, StartsFromTheDefaultDonutWithTheFullCircle)
{
    const int result = Show([&] {
        EXPECT_EQ(dlg.GetHelpPage(), help.filePath("scan_extents_partial_dome.htm"));
        EXPECT_EQ(dlg.FullCircleBox().GetCheck(), 1);
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldHzStart).GetWindowText(), Angle(0.0));
        // The full circle ends one arc minute short of 360: 360 - 1/60 = 359.983333.
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldHzEnd).GetWindowText(), Angle(359.983333));
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldZenithStart).GetWindowText(), Angle(90.0));
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldZenithEnd).GetWindowText(), Angle(130.0));
        for (auto f : {CScanManualDlg::FieldHzStart, CScanManualDlg::FieldHzEnd}) {
            EXPECT_FALSE(dlg.Edit(f).IsWindowEnabled());
            EXPECT_FALSE(dlg.Label(f).IsWindowEnabled());
        }
        EXPECT_TRUE(dlg.Edit(CScanManualDlg::FieldZenithStart).IsWindowEnabled());
        PressRight(dlg);
    });
    EXPECT_EQ(result, CScanManualDlg::ResultNext);
    ASSERT_EQ(record.GetPointCount(), 2);
    double d = 0;
    // Null pointers skip the values that are not wanted; only the distance is read.
    record.GetPointData(0, nullptr, nullptr, &d);
    EXPECT_DOUBLE_EQ(d, kNoDistance);
    EXPECT_NEAR(Point(1).first, 359.983333, 1e-6);
    EXPECT_NEAR(Point(1).second, 130.0, 1e-6);
}

// 141.3 is the last zenith angle taken, and 141.31 gets text 16199. Angles such as -1 and 181, and
// text that is no number, get 16200. Point 0 is checked first: in the row 141.31/-5 both are
// wrong, and the message is the one for 141.31.
TEST_F(ScanManual, ZenithAnglesBeyondTheLimitsAreRefusedAndThePageStays)
{
    // Zenith typed for point 0 and for point 1, and the refusal (0: none).
    const struct
    {
        const char* first;
        const char* second;
        int message;
    } cases[] = {
        {"80", "141.3", 0},      {"80", "141.31", 16199}, {"-1", "120", 16200},
        {"80", "181", 16200},    {"abc", "120", 16200},   {"141.31", "-5", 16199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        record = CScanParameters();
        record.SetScanType(CScanParameters::TypePartialDome);
        boxes.clear();
        bool stayed = false;
        std::pair<double, double> p0, p1;
        const int result = Show([&] {
            TypeAndLeave(dlg.Edit(CScanManualDlg::FieldZenithStart), c.first);
            // Typed without leaving the field, so the press of Next itself has to take in the
            // text.
            Type(dlg.Edit(CScanManualDlg::FieldZenithEnd), c.second);
            AnswerBox();
            PressRight(dlg);
            stayed = !dlg.IsEnding();
            // An answer nobody used would otherwise wait and be given to a box of a later row.
            if (!c.message)
                ModalScript::Clear(); // no box was due
            if (stayed) {
                // Read while the page is still open, before Back checks the fields again.
                p0 = Point(0);
                p1 = Point(1);
                // Back tells the same refusal once more and leaves.
                AnswerBox();
                PressLeft(dlg);
                EXPECT_EQ(boxes.size(), 2u);
                // The EXPECT above does not stop the run, so the size is tested again before
                // indexing. Dropping the second box lets the checks after the showing count just
                // the first.
                if (boxes.size() == 2) {
                    EXPECT_EQ(boxes[1].text, boxes[0].text);
                    boxes.pop_back();
                }
            }
        });
        if (c.message) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(result, CScanManualDlg::ResultBack);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, CLoadStr(15732));
            EXPECT_EQ(boxes[0].text, CLoadStr(c.message));
            // A refused point 0 leaves point 1 as it was.
            if (std::string(c.first) == "-1" || std::string(c.first) == "abc" || std::string(c.first) == "141.31") {
                EXPECT_DOUBLE_EQ(p1.second, 130.0);
            }
        } else {
            EXPECT_FALSE(stayed);
            EXPECT_EQ(result, CScanManualDlg::ResultNext);
            EXPECT_TRUE(boxes.empty());
            EXPECT_NEAR(Point(1).second, 141.3, 1e-9);
            EXPECT_NEAR(Point(0).second, 80.0, 1e-9);
        }
    }
}

TEST_F(ScanManual, TheFullCircleOptionResetsTheRangeAndUntickingKeepsIt)
{
    Show([&] {
        // Off: the horizontal range is typed.
        dlg.FullCircleBox().SetCheck(0);
        // SetCheck only sets the mark here, so the handler is called by hand to do what a click
        // would.
        dlg.OnFullCircleClicked();
        ASSERT_TRUE(dlg.Edit(CScanManualDlg::FieldHzStart).IsWindowEnabled());
        TypeAndLeave(dlg.Edit(CScanManualDlg::FieldHzStart), "30");
        Type(dlg.Edit(CScanManualDlg::FieldHzEnd), "120");
        // On again: back to the whole circle, fields shut.
        dlg.FullCircleBox().SetCheck(1);
        dlg.OnFullCircleClicked();
        // The typed 30 and 120 are thrown away for 0 and 359.983333.
        EXPECT_NEAR(Point(0).first, 0.0, 1e-9);
        EXPECT_NEAR(Point(1).first, 359.983333, 1e-9);
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldHzStart).GetWindowText(), Angle(0.0));
        EXPECT_FALSE(dlg.Edit(CScanManualDlg::FieldHzEnd).IsWindowEnabled());
        // Off once more: the last values stay, the fields open.
        dlg.FullCircleBox().SetCheck(0);
        dlg.OnFullCircleClicked();
        EXPECT_NEAR(Point(0).first, 0.0, 1e-9);
        EXPECT_NEAR(Point(1).first, 359.983333, 1e-6);
        EXPECT_TRUE(dlg.Edit(CScanManualDlg::FieldHzEnd).IsWindowEnabled());
        TypeAndLeave(dlg.Edit(CScanManualDlg::FieldHzEnd), "200");
        PressRight(dlg);
    });
    EXPECT_NEAR(Point(1).first, 200.0, 1e-9);
    // The option and the points outlive the showing.
    EXPECT_EQ(dlg.GetFullCircle(), 0);
    // The second showing goes through SetParameters again. With the option off the stored range is
    // kept, so 200 is still there; with it on, the whole circle would have replaced it.
    Show([&] {
        EXPECT_EQ(dlg.FullCircleBox().GetCheck(), 0);
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldHzEnd).GetWindowText(), Angle(200.0));
        PressLeft(dlg);
    });
}

TEST_F(ScanManual, AnglesAreShownAndReadInTheJobsFormat)
{
    // Set before the showing, because the fields are filled in the job's unit.
    units.SetUnitAng(UA_Dms);
    Show([&] {
        EXPECT_EQ(dlg.Edit(CScanManualDlg::FieldZenithEnd).GetWindowText(), Angle(130.0));
        TypeAndLeave(dlg.Edit(CScanManualDlg::FieldZenithStart), "85.3000"); // 85 deg 30'
        PressRight(dlg);
    });
    // 85 + 30/60 = 85.5: the record holds decimal degrees, not the digits as typed.
    EXPECT_NEAR(Point(0).second, 85.5, 1e-9);
    // A grad job reads grads.
    units.SetUnitAng(UA_Gon);
    Show([&] {
        TypeAndLeave(dlg.Edit(CScanManualDlg::FieldZenithStart), "100");
        PressRight(dlg);
    });
    // 100 grads are a right angle: 100 * 0.9 = 90 degrees.
    EXPECT_NEAR(Point(0).second, 90.0, 1e-9);
}

TEST_F(ScanManual, ATwoPointAreaIsKeptAndAnyOtherBecomesTheDonut)
{
    QString m;
    record.AddPoint(10.0, 70.0, kNoDistance, 0, 0, m);
    record.AddPoint(50.0, 100.0, kNoDistance, 0, 0, m);
    // Called without a showing, since entry alone decides what happens to the area. Zeniths 70 and
    // 100 stay, but horizontals 10 and 50 give way to the whole circle.
    dlg.SetParameters(&record);
    ASSERT_EQ(record.GetPointCount(), 2);
    // The zenith angles of the last run stay; the option, on when the
    // dialog is made, sets the whole circle.
    EXPECT_NEAR(Point(0).second, 70.0, 1e-9);
    EXPECT_NEAR(Point(1).second, 100.0, 1e-9);
    EXPECT_NEAR(Point(0).first, 0.0, 1e-9);
    EXPECT_NEAR(Point(1).first, 359.983333, 1e-9);
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        // The entry before left two points behind, so each round has to start from an empty area.
        record.ClearArea();
        for (int i = 0; i < n; ++i)
            record.AddPoint(10.0 * i, 70.0, kNoDistance, 0, 0, m);
        dlg.SetParameters(&record);
        ASSERT_EQ(record.GetPointCount(), 2);
        EXPECT_NEAR(Point(0).second, 90.0, 1e-9);
        EXPECT_NEAR(Point(1).second, 130.0, 1e-9);
    }
}

TEST_F(ScanExtents, ScreenshotsOfTheAreaPages)
{
    app->SetScreen(640, 480, true);
    // Kept as a local so that it lasts through both showings.
    const scandlgtest::ProgramScreen screen(app.get(), 640, 480);
    record.SetScanType(CScanParameters::TypeRectangle);
    Show([&] {
        dlg.GetWidget()->resize(640, 480);
        Corner(10, 80);
        const QImage img = dlgtest::Shoot(&dlg, "scan_extents");
        EXPECT_FALSE(img.isNull());
        const QStringList faults = dlgtest::LayoutFaults(&dlg);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
        PressLeft(dlg);
    });
    // The fixture's Show drives only the extents page, so the second page gets its own record,
    // made before the page and outliving it.
    CScanParameters r;
    r.SetScanType(CScanParameters::TypePartialDome);
    CScanManualDlg manual;
    manual.SetParameters(&r);
    dlgtest::RunShown(manual, [&] {
        manual.GetWidget()->resize(640, 480);
        const QImage img = dlgtest::Shoot(&manual, "scan_manual");
        EXPECT_FALSE(img.isNull());
        const QStringList faults = dlgtest::LayoutFaults(&manual);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
        manual.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0);
    });
}

} // namespace
