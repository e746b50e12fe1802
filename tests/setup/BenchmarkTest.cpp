// Benchmark measurement: the station elevation from a typed or a job
// benchmark, the pick and reopening, confirmation, and what the job and the
// raw file hold afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "SetupFixture.h"
#include "setup/ShootBmDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/XGDialog.h"

using namespace setuptest;

namespace {

// Zenith 60 and slope 4 give a vertical component of 2.000.
const Shot kShot{30.0, 60.0, 4.0, 1.5};

// The station is point 1 at elevation 50 with an instrument height of 1.6, and each test sends one
// shot through ctrl->OnBenchmarkShot. That call runs the dialog, so its scripted answer and the
// reply to the confirmation question have to be queued first.
class Benchmark : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        TraverseCtrlHost& h = traverseHost();
        // Only the benchmark kind gets a dialog here; a request for another kind receives null.
        h.makeModeDialog = [](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
            if (kind == ModeDialogKind::Benchmark)
                return std::make_unique<BenchmarkModeDialog>();
            return nullptr;
        };
        // The pick is not answered on the spot. The callback is parked in pending, so a test can
        // first check the prompt, queue the answer for the reopened dialog, and then deliver the
        // point itself.
        h.enterSelectPoint = [this](const QString& prompt, std::function<void(int, const Pnt*)> done) {
            pickPrompts << prompt;
            pending = std::move(done);
        };
        orientDueNorth();
        // This is the value the dialog later shows as its instrument height, 1.600m. The target
        // height it shows comes from the shot instead.
        driver.SetTargetHeight(1.6, 4);
        ctrl->StartBenchmark();
    }
    // Runs the dialog once through fill, which answers it.
    void run(std::function<int(CDlgShootBm&)> fill)
    {
        // One call queues one answer, so a dialog that opens twice needs two calls. A dialog of
        // another type is cancelled. The fill functions capture the test's locals by reference, so
        // the dialog has to run before those locals go out of scope.
        ModalScript::QueueAnswer([fill](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<CDlgShootBm*>(d);
            return dlg ? fill(*dlg) : int(IDCANCEL);
        });
    }
    // Setting the text alone imitates only the typing; the focus-loss handler for the same control
    // has to follow so that the dialog takes the value over and recomputes.
    static void type(CDlgShootBm& dlg, CEditEx& edit, UINT id, const QString& text)
    {
        edit.SetWindowText(text);
        dlg.OnKillFocus(id);
    }
    static bool okEnabled(CDlgShootBm& dlg)
    {
        return dlg.GetLeftButton() && dlg.GetLeftButton()->IsWindowEnabled();
    }
    double stationZ()
    {
        CgPoint* p = points->FindPoint("1");
        // A missing station gives NOVALUE, which fails the comparison in the test instead of
        // dereferencing null.
        return p ? p->getPnt().GetZ() : NOVALUE;
    }
    QStringList pickPrompts;
    std::function<void(int, const Pnt*)> pending;
};

} // namespace

// Station elevation is benchmark plus target height, minus the vertical component, minus
// instrument height. The first case gives 100 + 1.5 - 2 - 1.6 = 97.9. At zenith 120 the cosine is
// negative, so the 2 is added and the result is 101.9. A shot without a slope distance yields
// NOVALUE rather than a number.
TEST(BenchmarkFormula, StationElevationFromTheBenchmark)
{
    struct Case
    {
        double benchmark, target, zenith, slope, height, expected;
    } cases[] = {
        {100.0, 1.5, 60.0, 4.0, 1.6, 97.9},
        {100.0, 1.5, 120.0, 4.0, 1.6, 101.9}, // sighting down
        {0.0, 0.0, 90.0, 25.0, 0.0, 0.0},     // level sight
    };
    for (const Case& c : cases) {
        const Shot s(0.0, c.zenith, c.slope, c.target);
        EXPECT_NEAR(CDlgShootBm::StationElevation(c.benchmark, s, c.height), c.expected, 1e-9) << c.zenith;
    }
    // Angles only: nothing to compute from.
    EXPECT_EQ(CDlgShootBm::StationElevation(100.0, Shot(0.0, 60.0, NOVALUE, 1.5), 1.6), NOVALUE);
}

TEST_F(Benchmark, TypedElevationStoresTheStationAndWritesItsRecords)
{
    // The set-up in the fixture may already have written records, so only those after this count
    // belong to the benchmark.
    const int before = int(records().size());
    int source = -1;
    QString newText, currentText, changeText, thText, ihText;
    // The texts are copied out while the dialog is open and compared after the call has returned.
    run([&](CDlgShootBm& dlg) {
        source = dlg.GetSource();
        thText = dlg.TargetHeightEdit().GetWindowText();
        ihText = dlg.InstrumentHeightEdit().GetWindowText();
        type(dlg, dlg.ElevationEdit(), CDlgShootBm::IdElevation, "100");
        newText = dlg.NewElevationText();
        currentText = dlg.CurrentElevationText();
        changeText = dlg.ChangeText();
        return int(IDOK);
    });
    answerMessages(1); // confirmed
    ctrl->OnBenchmarkShot(&kShot);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(thText, "1.500m");
    EXPECT_EQ(ihText, "1.600m");
    EXPECT_EQ(newText, "97.900m");
    EXPECT_EQ(currentText, "50.000m");
    // The change is new minus current elevation: 97.9 - 50 = 47.9.
    EXPECT_EQ(changeText, "47.900m");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(21681));
    EXPECT_NEAR(stationZ(), 97.9, 1e-9);

    const QStringList all = records();
    const QStringList written = all.mid(before);
    // No LS record was written before: the heights are new.
    ASSERT_GE(written.size(), 3) << written.join('|').toStdString();
    // The order matters: the heights come first, then the sight to the benchmark with its
    // elevation of 100, and last the station point with the elevation computed from them.
    EXPECT_EQ(written[0], "LS,HI1.600,HR1.500");
    EXPECT_EQ(written[1], "RE,OP1,FE100.000,ZE60.00000,SD4.0000,--Remote elev");
    EXPECT_TRUE(written[2].startsWith("SP,PN1,N 2000.0000,E 1000.0000,EL97.9000,--")) << written[2].toStdString();
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

TEST_F(Benchmark, LsOnlyAfterAHeightChange)
{
    // Gives the raw file a last LS record with the same heights. The typed 1.60005 differs from
    // 1.6 by 0.00005, below the 0.0001 limit, so the first new record has to be the RE record.
    raw.WriteLSRecord(1.6, 1.5, 1);
    const int before = int(records().size());
    run([&](CDlgShootBm& dlg) {
        // Within 0.0001 of the last LS record: no new one.
        type(dlg, dlg.InstrumentHeightEdit(), CDlgShootBm::IdInstrumentHeight, "1.60005");
        type(dlg, dlg.ElevationEdit(), CDlgShootBm::IdElevation, "100");
        return int(IDOK);
    });
    answerMessages(1);
    ctrl->OnBenchmarkShot(&kShot);
    const QStringList written = records().mid(before);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written[0].startsWith("RE,OP1,")) << written.join('|').toStdString();
}

TEST_F(Benchmark, DecliningTheQuestionChangesNothing)
{
    const int before = int(records().size());
    run([&](CDlgShootBm& dlg) {
        type(dlg, dlg.ElevationEdit(), CDlgShootBm::IdElevation, "100");
        return int(IDOK);
    });
    // The dialog itself was accepted; only the question after it is refused, and neither the
    // station nor the raw file may change by then.
    answerMessages(0);
    ctrl->OnBenchmarkShot(&kShot);
    EXPECT_DOUBLE_EQ(stationZ(), 50.0);
    EXPECT_EQ(int(records().size()), before);
}

TEST_F(Benchmark, AngleOnlyShotCannotBeConfirmed)
{
    // Both start values are the opposite of what is expected, so the test fails if the dialog
    // never runs.
    bool enabled = true;
    QString newText = "x";
    run([&](CDlgShootBm& dlg) {
        type(dlg, dlg.ElevationEdit(), CDlgShootBm::IdElevation, "100");
        enabled = okEnabled(dlg);
        newText = dlg.NewElevationText();
        // The script returns IDOK although the button is disabled. The missing question afterwards
        // shows that the result is refused on this path too, not just at the button.
        return int(IDOK);
    });
    const Shot anglesOnly(30.0, 60.0, NOVALUE, 1.5);
    ctrl->OnBenchmarkShot(&anglesOnly);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(newText.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << "no confirmation was asked";
    EXPECT_DOUBLE_EQ(stationZ(), 50.0);
}

TEST_F(Benchmark, TypedJobPointWithANonNumericId)
{
    // The elevation of 100 equals the typed one in the other tests, so the same 97.9 must come out
    // when it is taken from a job point.
    store("BM-A", 900.0, 1900.0, 100.0);
    bool enabledMissing = true, enabledFound = false;
    QString newText;
    run([&](CDlgShootBm& dlg) {
        // The source has to be switched to the point before an ID is entered. The unknown ID goes
        // first, which also shows that a failed lookup does not keep a later valid one from
        // enabling the button.
        dlg.OnSourcePoint();
        type(dlg, dlg.PointIdEdit(), CDlgShootBm::IdPointId, "NOPE");
        enabledMissing = okEnabled(dlg);
        type(dlg, dlg.PointIdEdit(), CDlgShootBm::IdPointId, "BM-A");
        enabledFound = okEnabled(dlg);
        newText = dlg.NewElevationText();
        return int(IDOK);
    });
    answerMessages(1);
    ctrl->OnBenchmarkShot(&kShot);
    EXPECT_FALSE(enabledMissing);
    EXPECT_TRUE(enabledFound);
    EXPECT_EQ(newText, "97.900m");
    EXPECT_NEAR(stationZ(), 97.9, 1e-9);
}

// The first run ends with the pick button, which leads to enterSelectPoint. The callback then
// reopens the dialog, and the height typed in the first run must still be there.
TEST_F(Benchmark, PickReopensWithThePointAndTheTypedHeight)
{
    run([&](CDlgShootBm& dlg) {
        type(dlg, dlg.InstrumentHeightEdit(), CDlgShootBm::IdInstrumentHeight, "1.7");
        return int(CDlgShootBm::IdPick);
    });
    ctrl->OnBenchmarkShot(&kShot);
    ASSERT_EQ(pickPrompts, QStringList{CLoadStr(25994)});
    ASSERT_TRUE(pending);

    int source = -1, radio = 0;
    QString ihText, elevText, newText;
    // Has to be queued before the callback is called, because the dialog reopens inside that call.
    run([&](CDlgShootBm& dlg) {
        source = dlg.GetSource();
        radio = dlg.PointRadio().GetCheck();
        ihText = dlg.InstrumentHeightEdit().GetWindowText();
        elevText = dlg.ElevationEdit().GetWindowText();
        newText = dlg.NewElevationText();
        return int(IDCANCEL);
    });
    const Pnt bm("BM7", 10.0, 20.0, 100.0);
    // The copy keeps the callable alive during its own call, since a further pick from the
    // reopened dialog would assign a new one to pending.
    auto done = pending;
    done(2382, &bm);
    EXPECT_EQ(source, 0);
    EXPECT_EQ(radio, 1);
    EXPECT_EQ(ihText, "1.700m");
    EXPECT_EQ(elevText, "100.000m");
    // Computed with the height typed before the pick: 100 + 1.5 - 2 - 1.7 = 97.8.
    EXPECT_EQ(newText, "97.800m");
    // The cancel discards the new elevation, but the controller still holds the typed height.
    EXPECT_DOUBLE_EQ(ctrl->GetBenchmarkHeight(), 1.7);
    EXPECT_DOUBLE_EQ(stationZ(), 50.0) << "cancelled";
}
