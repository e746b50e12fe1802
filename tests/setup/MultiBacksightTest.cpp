// Multiple-backsight set-up: the list rules, the controller observing each
// backsight, the weighted solution and its texts, observing a row again,
// and accepting: afterwards a shot to a backsight lands on it.
#include <gtest/gtest.h>

#include <cmath>

#include "SetupFixture.h"
#include "setup/MultiBacksightDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"

using namespace setuptest;

namespace {

constexpr double kOffset = 12.3456;

class MultiBs : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        attachMapView();
        traverseHost().enterSelectPoint = [this](const QString& prompt, std::function<void(int, const Pnt*)> done) {
            pickPrompts << prompt;
            pending = std::move(done);
        };
        traverseHost().setBacksightMethod = [this](int m) { methods << m; };
        connect();
        store("S", 1000.0, 2000.0, 50.0);
        store("A", 1000.0, 2100.0, 50.0);                 // north, 100 m
        store("B", 1200.0, 2000.0, 50.0);                 // east, 200 m
        store("C", 1000.0 - 70.710678118654755, 2000.0 - 70.710678118654755, 50.0); // south-west, 100 m
    }
    CDlgMultiBacksight* open()
    {
        ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksight);
        return ctrl->GetMultiBacksightDialog();
    }
    void pick(CDlgMultiBacksight* dlg, const QString& id)
    {
        dlg->OnAddPoint();
        ASSERT_TRUE(pending);
        const Pnt p = points->FindPoint(id)->getPnt();
        auto done = pending;
        pending = nullptr;
        done(2382, &p);
    }
    // Station, height and the three backsights listed.
    CDlgMultiBacksight* listed()
    {
        CDlgMultiBacksight* dlg = open();
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return nullptr;
        dlg->StationEdit().SetWindowText("S");
        dlg->HeightEdit().SetWindowText("1.5");
        dlg->OnKillFocusInstrumentHeight();
        for (const char* id : {"A", "B", "C"})
            pick(dlg, id);
        return dlg;
    }
    static Shot reading(double azimuth, double error) { return Shot(normang(azimuth - kOffset + error), 90.0, NOVALUE, 1.5); }
    void observeAll(const double errors[3], double sd = NOVALUE)
    {
        const double azimuths[3] = {0.0, 90.0, 225.0};
        for (int i = 0; i < 3; ++i) {
            Shot s = reading(azimuths[i], errors[i]);
            s.SetSD(sd);
            ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksightShot, nullptr, &s);
        }
    }
    void select(CDlgMultiBacksight* dlg, int row) { dlg->Grid().SetSelectedRange(row, 0, row, 0); }

    QStringList pickPrompts;
    std::function<void(int, const Pnt*)> pending;
    QList<int> methods;
};

} // namespace

TEST_F(MultiBs, ListRulesAndMessages)
{
    store("b", 900.0, 1900.0, 50.0);
    CDlgMultiBacksight* dlg = listed();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(methods, QList<int>{16});
    EXPECT_EQ(pickPrompts.first(), CLoadStr(21841));
    EXPECT_EQ(dlg->GetRowCount(), 3);
    EXPECT_EQ(dlg->Solver().ReferenceFlags, (std::vector<int>{1, 0, 0}));
    // A duplicate pick is refused with the literal message.
    answerMessages(1);
    pick(dlg, "B");
    EXPECT_EQ(dlg->GetRowCount(), 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "The point you are trying to add is already in the list.");
    // List coordinates in the job unit as stored.
    EXPECT_EQ(dlg->Grid().GetItemText(2, 3), "1200.000m");
    // The reference moves by click; clicking it again keeps it.
    dlg->OnGridClick(3, 1);
    dlg->OnGridClick(3, 1);
    EXPECT_EQ(dlg->Solver().ReferenceFlags, (std::vector<int>{0, 0, 1}));
    // Deleting the reference makes the first row the reference.
    select(dlg, 3);
    dlg->OnDeletePoint();
    EXPECT_EQ(dlg->Solver().ReferenceFlags, (std::vector<int>{1, 0}));

    struct Case
    {
        const char* station;
        const char* height;
        int text;
    } cases[] = {
        {"NOPE", "1.5", 16000}, // not in the job
        {"b", "1.5", 15982},    // a backsight, case ignored
        {"S", "", 15985},       // no height
    };
    for (const Case& c : cases) {
        messages.clear();
        answerMessages(1);
        dlg->StationEdit().SetWindowText(c.station);
        dlg->HeightEdit().SetWindowText(c.height);
        dlg->OnOK();
        ASSERT_EQ(messages.size(), 1) << c.station;
        EXPECT_EQ(messages[0], CLoadStr(c.text));
        EXPECT_TRUE(mapPrompt().isEmpty()) << "observing did not start";
    }
    // Delete with no row selected.
    messages.clear();
    answerMessages(1);
    dlg->Grid().SetSelectedRange(-1, -1, -1, -1);
    dlg->OnDeletePoint();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(15995));
    // One row left: too few.
    select(dlg, 1);
    dlg->OnDeletePoint();
    messages.clear();
    answerMessages(1);
    dlg->StationEdit().SetWindowText("S");
    dlg->HeightEdit().SetWindowText("1.5");
    dlg->OnOK();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(15983));
    ctrl->RunStationSetup(TraverseCtrl::StepCancel);
}

TEST_F(MultiBs, WeightedSolutionObserveAgainAndAccept)
{
    CDlgMultiBacksight* dlg = listed();
    ASSERT_NE(dlg, nullptr);
    dlg->OnOK();
    EXPECT_EQ(mapPrompt(), "Observe BS: A");
    EXPECT_EQ(barModes.last(), 20);
    const double errors[3] = {0.001, -0.002, 0.0005};
    const double azimuths[3] = {0.0, 90.0, 225.0};
    for (int i = 0; i < 3; ++i) {
        Shot s = reading(azimuths[i], errors[i]);
        ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksightShot, nullptr, &s);
        if (i < 2)
            EXPECT_EQ(mapPrompt(), QString("Observe BS: ") + "ABC"[i + 1]);
    }
    ASSERT_EQ(dlg->GetStage(), 1);
    // By hand: mean = 12.3456 - (0.1 - 0.4 + 0.05) / 400.
    EXPECT_NEAR(dlg->MeanCorrection, 12.346225, 1e-9);
    const double residuals[3] = {0.001625, -0.001375, 0.001125};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(dlg->Solver().Residuals[size_t(i)], residuals[i], 1e-9) << i;
    EXPECT_NEAR(dlg->Deviation, 0.0013900689, 1e-9);
    EXPECT_EQ(dlg->Grid().GetItemText(1, 6), "N/A") << "angles only";
    EXPECT_FALSE(dlg->CorrectionText().isEmpty());

    // Only row 1 used: residual 0, deviation 0.
    for (int r : {2, 3}) {
        static_cast<CGridCellCheck*>(dlg->Grid().GetCell(r, 1))->SetCheck(FALSE);
        dlg->OnGridClick(r, 1);
    }
    EXPECT_NEAR(dlg->Solver().Residuals[0], 0.0, 1e-12);
    EXPECT_EQ(dlg->Deviation, 0.0);
    // No row used: accepting is refused.
    static_cast<CGridCellCheck*>(dlg->Grid().GetCell(1, 1))->SetCheck(FALSE);
    dlg->OnGridClick(1, 1);
    answerMessages(1);
    dlg->OnOK();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(ctrl->GetMultiBacksightDialog(), dlg) << "still open";
    for (int r : {1, 2, 3}) {
        static_cast<CGridCellCheck*>(dlg->Grid().GetCell(r, 1))->SetCheck(TRUE);
        dlg->OnGridClick(r, 1);
    }

    // Row 2 observed again, without its error: only that row changes.
    const Shot before0 = dlg->Solver().Observations[0];
    select(dlg, 2);
    dlg->OnReobserve();
    EXPECT_EQ(mapPrompt(), "Observe BS: B");
    Shot exact = reading(90.0, 0.0);
    exact.SetSD(200.01);
    ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksightShot, nullptr, &exact);
    EXPECT_EQ(dlg->Solver().Observations.size(), 3u);
    EXPECT_DOUBLE_EQ(dlg->Solver().Observations[1].GetHA(), exact.GetHA());
    EXPECT_DOUBLE_EQ(dlg->Solver().Observations[0].GetHA(), before0.GetHA());
    EXPECT_EQ(dlg->Grid().GetItemText(2, 6), "-0.010m");
    // mean = 12.3456 - (0.1 + 0.05) / 400
    EXPECT_NEAR(dlg->MeanCorrection, 12.345225, 1e-9);

    // Accept with the circle left as it is: the result dialog answered
    // OK, the set-up applied with the mean correction.
    ctrl->GetPreparedSetup().CircleMode = 2;
    circle.setTo.clear();
    ModalScript::QueueAnswer(IDOK);
    dlg->OnOK();
    EXPECT_EQ(ctrl->GetMultiBacksightDialog(), nullptr);
    COrientate& o = ctrl->GetCurrentOrientation();
    ASSERT_NE(o.StationPoint, nullptr);
    EXPECT_EQ(o.StationPoint->getName(), "S");
    ASSERT_NE(o.BacksightPoint, nullptr);
    EXPECT_EQ(o.BacksightPoint->getName(), "A");
    EXPECT_TRUE(circle.setTo.isEmpty());
    EXPECT_NEAR(o.GetOrientationCorrection(), 12.345225, 1e-9);
    // A new shot to B with the mean orientation lands on B.
    Pnt p;
    ASSERT_EQ(driver.ComputePointFromShot(Shot(normang(90.0 - 12.345225), 90.0, 200.0, 1.5), &p, 0), 1);
    EXPECT_NEAR(p.GetX(), 1200.0, 1e-6);
    EXPECT_NEAR(p.GetY(), 2000.0, 1e-6);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

TEST(MultiBacksightWrap, DifferencesAcrossNorthAndSouth)
{
    // Equal distances: corrections 359.9 and 0.1 average to 0; 179.9 and
    // 180.1 (differences either side of 180) to 180.
    struct Case
    {
        double c1, c2, mean;
    } cases[] = {{359.9, 0.1, 0.0}, {179.9, 180.1, 180.0}, {0.1, 359.9, 0.0}};
    for (const Case& c : cases) {
        MultiBacksightSolver s;
        s.Station = Pnt("S", 0.0, 0.0, 0.0);
        s.Points = {Pnt("A", 0.0, 100.0, 0.0), Pnt("B", 100.0, 0.0, 0.0)};
        s.Observations = {Shot(normang(0.0 - c.c1), 90.0, NOVALUE, 0.0), Shot(normang(90.0 - c.c2), 90.0, NOVALUE, 0.0)};
        s.UseFlags = {1, 1};
        s.ReferenceFlags = {1, 0};
        double mean = -1.0, dev = -1.0;
        s.Solve(1, mean, dev);
        const double off = std::fabs(std::remainder(mean - c.mean, 360.0));
        EXPECT_NEAR(off, 0.0, 1e-9) << c.c1 << " " << c.c2 << " gave " << mean;
        EXPECT_NEAR(dev, 0.1, 1e-9);
    }
}
