// The station set-up flow against a scripted instrument on a
// pseudo-terminal: setting the circle, applying the set-up and its raw
// records, the set-up dialog and the backsight summary.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "SetupFixture.h"
#include "setup/OrientateResultDlg.h"
#include "setup/OrientateSetupDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"

using namespace setuptest;

namespace {

// Base for the tests below. Its helpers build the same two-point geometry, a ready-made set-up,
// the typed dialog and an earlier set-up, so that a test states just what differs. The fixture's
// ctrl is driven directly, and its effects are read back from the commands sent, the raw records,
// the messages and the bar modes.
class Flow : public SetupTest
{
protected:
    // Station 1 and backsight 2, 45 degrees from north, 100 m apart in plan.
    void points2()
    {
        // The first coordinate is east and the second is north. A test calls this before
        // prepared(), which looks both points up by ID.
        store("1", 1000.0, 2000.0, 50.0);
        // 100 * sqrt(0.5) = 70.711 on both axes gives azimuth 45 and a plan distance of 100. The
        // elevation fits the level shot in prepared(): 50.0 + 1.5 instrument height - 1.3 target
        // height = 50.2.
        store("2", 1000.0 + 100.0 * std::sqrt(0.5), 2000.0 + 100.0 * std::sqrt(0.5), 50.2);
    }
    // The prepared set-up of station 1 and backsight 2, observed at circle
    // reading hz.
    StationSetup prepared(int circleMode, double hz)
    {
        // Built without the dialog, so the flags that typing and measuring would set are set by
        // hand here.
        StationSetup s;
        COrientate& o = s.Orientation;
        o.SetStationPoint("1");
        o.SetBacksightPoint("2");
        o.StationSet = o.HeightSet = o.BacksightObserved = 1;
        o.InstrumentHeight = 1.5;
        // Needs both points in place and follows the direction convention in force at this moment,
        // so a test that changes the convention must do so before calling prepared().
        o.ComputeBacksightAzimuth();
        // Circle reading, zenith angle, slope distance and target height. The circle setting
        // compares the instrument's present reading with this hz.
        o.BacksightShot = Shot(hz, 90.0, 100.0, 1.3);
        s.CircleMode = circleMode;
        return s;
    }
    // Step 0's dialog with station and backsight typed and left.
    COrientateSetupDlg* openTyped(const char* station, const char* backsight)
    {
        // Returns null when step 0 opens no dialog, so callers assert on the result before using
        // it.
        ctrl->RunStationSetup(TraverseCtrl::StepOpen);
        COrientateSetupDlg* dlg = ctrl->GetSetupDialog();
        if (!dlg)
            return nullptr;
        dlg->StationEdit().SetWindowText(station);
        // Setting the text does not take the ID over by itself; the handler for leaving the field
        // does, so it is called by hand after each entry.
        dlg->OnKillFocusStationId();
        dlg->BacksightEdit().SetWindowText(backsight);
        dlg->OnKillFocusBacksightId();
        return dlg;
    }
    // A set-up in force before, on station 2 at azimuth 77: an error must
    // leave it as it was.
    void oldSetupInForce()
    {
        // Station 2 and azimuth 77 both differ from the station 1 and azimuth 45 of prepared(), so
        // even a partly applied set-up would show in the checks. Point 2 must be stored first.
        COrientate before;
        before.SetStationPoint("2");
        before.BacksightAzimuth = 77.0;
        before.StationSet = before.HeightSet = before.BacksightObserved = 1;
        ctrl->GetCurrentOrientation() = before;
    }
    // Expected texts go through the application's own formatter, so the comparisons hold for the
    // job's units and decimals. The value is taken to be in the job's unit already.
    QString length(double v) { return app.utility.FormatLength(v, 0, UL_Job, UL_Job, -1); }
    QString angle(double v) { return app.utility.FormatAngle(v, 0, UA_DecDeg, UA_Job, -1); }
    static double radians(const QByteArray& setCommand)
    {
        // Takes the number after the first colon: "%R1Q,2113,2113:0.785398" gives 0.785398, which
        // is 45 degrees.
        return setCommand.mid(setCommand.indexOf(':') + 1).toDouble();
    }
};

} // namespace

// Runs ApplyStationSetup over the circle modes (0 azimuth, 1 zero, 2 left alone), the relative
// flag and the instrument's answers. A failed row must leave the earlier set-up in force, and a
// good one must replace it.
TEST_F(Flow, CircleSettingByModeRelativeFlagAndAnswer)
{
    connect();
    points2();
    struct Case
    {
        const char* name;
        // With relative set, a turn since the backsight shot is added to the target; without it, a
        // turn beyond the tolerance is refused.
        int mode, relative;
        double instrumentHz;
        CircleInstrument::SetAnswer answer;
        bool anglesFail;
        int applied;
        double setTo;      // degrees; NOVALUE when no set command goes out
        double backsight;  // the backsight's circle reading afterwards
        const char* error;
    };
    const double no = NOVALUE;
    // The backsight was shot at 10.0. A circle now at 40.0 has turned 30, so the relative rows
    // send 45 + 30 = 75 and 0 + 30 = 30, while the backsight's own reading becomes 45 or 0. In the
    // 10.005 rows the small difference is not carried over: exactly 45 or 0 is sent.
    const Case cases[] = {
        {"to the azimuth, within 0.01", 0, 0, 10.005, CircleInstrument::Sets, false, 1, 45.0, 45.0, nullptr},
        {"to zero, within 0.01", 1, 0, 10.005, CircleInstrument::Sets, false, 1, 0.0, 0.0, nullptr},
        {"turned 0.03 to the right", 0, 0, 10.03, CircleInstrument::Sets, false, 0, no, 10.0, "no longer points"},
        {"turned 0.03 to the left", 0, 0, 9.97, CircleInstrument::Sets, false, 0, no, 10.0, "no longer points"},
        {"turned, relative: azimuth plus the turn", 0, 1, 40.0, CircleInstrument::Sets, false, 1, 75.0, 45.0,
         nullptr},
        {"turned, relative: zero plus the turn", 1, 1, 40.0, CircleInstrument::Sets, false, 1, 30.0, 0.0, nullptr},
        {"refused, yet the circle reads the target", 0, 0, 10.0, CircleInstrument::RefusesButSet, false, 1, 45.0,
         45.0, nullptr},
        {"refused and not matching", 0, 0, 10.0, CircleInstrument::RefusesStill, false, 0, 45.0, 10.0,
         "reading does not match"},
        {"the angle measurement fails", 0, 0, 10.0, CircleInstrument::Sets, true, 0, no, 10.0,
         "angles could not be measured"},
        {"circle left alone", 2, 0, 123.0, CircleInstrument::Sets, false, 1, no, 10.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Held for this block alone, so that the lock is free again when ApplyStationSetup
            // talks to the scripted instrument.
            QMutexLocker l(&circle.lock);
            circle.hz = c.instrumentHz;
            circle.set = c.answer;
            circle.anglesFail = c.anglesFail;
            circle.angleReads = 0;
        }
        // Renewed for each row, because an applied row has replaced it with station 1.
        oldSetupInForce();
        ctrl->GetPreparedSetup() = prepared(c.mode, 10.0);
        // Moves the start of the count past the commands of earlier rows; sentCalls then sees this
        // row's commands.
        mark = int(inst.Commands().size());
        messages.clear();
        // An answer is queued just for the rows that expect a message. A message in another row
        // finds no answer and shows up in the check of unanswered after the loop.
        if (c.error)
            answerMessages(0);
        EXPECT_EQ(ctrl->ApplyStationSetup(0, 0.0, c.relative), c.applied);
        // 2113 is the call that sets the circle, with the angle in radians.
        const QList<QByteArray> sets = sentCalls("2113");
        // An exact comparison is right here, as the table holds the constant itself and not a
        // computed value.
        if (c.setTo == NOVALUE) {
            EXPECT_TRUE(sets.isEmpty());
        } else {
            // ASSERT leaves the test at once, so sets[0] is not read from an empty list.
            ASSERT_EQ(sets.size(), 1);
            // The command carries radians to six decimals.
            EXPECT_NEAR(normang(radians(sets[0]) / kRadPerDeg), c.setTo, 1e-4);
        }
        // The row has the circle at 123 against a shot at 10 and is still applied: with the circle
        // left alone there is no check that the instrument still points at the backsight.
        if (c.mode == 2)
            EXPECT_EQ(circle.angleReads, 0) << "nothing is measured";
        const COrientate& now = ctrl->GetCurrentOrientation();
        if (c.applied) {
            EXPECT_EQ(now.StationPoint, points->FindPoint("1"));
            // The stored shot is turned along with the circle, so the reading kept for the
            // backsight matches what the instrument would now show there.
            EXPECT_NEAR(now.BacksightShot.GetHA(), c.backsight, 1e-4);
            // The azimuth is a matter of the two points and stays 45 in all the modes; just the
            // circle reading differs.
            EXPECT_NEAR(now.BacksightAzimuth, 45.0, 1e-9);
            EXPECT_TRUE(messages.isEmpty());
        } else {
            EXPECT_EQ(now.StationPoint, points->FindPoint("2")) << "the old set-up stays";
            // Compared exactly, since an untouched value must be the very 77.0 that was put in.
            EXPECT_EQ(now.BacksightAzimuth, 77.0);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.error))) << messages[0].toStdString();
        }
        // The bar goes to the default measurement mode in every case.
        ASSERT_FALSE(barModes.isEmpty());
        EXPECT_EQ(barModes.last(), 2);
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

TEST_F(Flow, AzimuthsFromSouthSetTheCircleInTheJobsConvention)
{
    connect();
    points2();
    // Set before prepared(), which computes the azimuth: 45 from north becomes 45 + 180 = 225 from
    // south.
    app.utility.SetDirection(DIR_ReversedAzimuth, 0);
    {
        QMutexLocker l(&circle.lock);
        circle.hz = 10.0;
    }
    ctrl->GetPreparedSetup() = prepared(0, 10.0);
    EXPECT_NEAR(ctrl->GetPreparedSetup().Orientation.BacksightAzimuth, 225.0, 1e-9);
    // Mode 0 sets the circle to the azimuth as the job counts it, so 225 and not 45 must go out.
    ASSERT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 1);
    const QList<QByteArray> sets = sentCalls("2113");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_NEAR(radians(sets[0]) / kRadPerDeg, 225.0, 1e-4);
    // A shot along the backsight's reading lands on the backsight point.
    Pnt p;
    driver.SetTargetHeight(1.5, 4);
    // Target and instrument height are both 1.5 and the shot is level. Reading 225 from south is
    // 45 from north, so the point lies 70.711 east and 70.711 north of station 1. A convention
    // applied on one side alone would put it on the opposite side of the station.
    ASSERT_EQ(driver.ComputePointFromShot(Shot(225.0, 90.0, 100.0, 1.5), &p, 0), 1);
    const Pnt bs = points->FindPoint("2")->getPnt();
    EXPECT_NEAR(p.GetX(), bs.GetX(), 1e-6);
    EXPECT_NEAR(p.GetY(), bs.GetY(), 1e-6);
}

// One set-up from start to end: the dialog typed, the backsight measured,
// the summary applied; what went to the instrument and to the raw file.
TEST_F(Flow, EndToEndForEachCircleMode)
{
    connect();
    points2();
    // The three passes share one fixture, so each later pass starts with the previous pass's
    // set-up in force. That is why the record count and the command mark are taken anew in each
    // pass.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        {
            // The circle is put back to 10.0, as the pass before may have set it to 45 or 0.
            QMutexLocker l(&circle.lock);
            circle.hz = 10.0;
            circle.v = 89.9;
            circle.sd = 100.0;
            circle.set = CircleInstrument::Sets;
        }
        barModes.clear();
        const int rawBefore = int(records().size());
        COrientateSetupDlg* dlg = openTyped("1", "2");
        ASSERT_NE(dlg, nullptr);
        dlg->HeightEdit().SetWindowText("1.6");
        dlg->OnKillFocusInstrumentHeight();
        // The distance comes from the coordinates of the two points as soon as both are typed,
        // before anything is measured.
        EXPECT_EQ(dlg->DistanceEdit().GetWindowText(), length(100.0));
        dlg->OnOK();
        EXPECT_EQ(ctrl->GetSetupDialog(), nullptr);
        ASSERT_FALSE(barModes.isEmpty());
        EXPECT_EQ(barModes.last(), 18) << "measure the backsight";

        // The bar measures the backsight and hands the shot to step 5.
        Shot shot;
        ASSERT_EQ(driver.Measure(&shot, 1), 1);
        ctrl->SuspendLock();
        QString summary;
        // Queued before step 5 runs, because the summary is shown and answered inside that call.
        // The lambda writes to summary by reference, which is sound as the call returns before
        // summary goes out of scope. A dialog of another type is cancelled, so nothing is applied
        // and the checks below fail.
        ModalScript::QueueAnswer([&summary, mode](CDialog* d, const QString& text) {
            summary = text;
            auto* result = dynamic_cast<COrientateResultDlg*>(d);
            if (!result)
                return IDCANCEL;
            // Chosen by the mode stored with the entry and not by its row. The change handler is
            // then called by hand so that the dialog takes the choice over.
            result->CircleList().SelectByData(mode, 1);
            result->OnCircleModeChange();
            return IDOK;
        });
        // Taken after the measurement, so that its commands stay out of the counts of reads and
        // sets below.
        mark = int(inst.Commands().size());
        ctrl->RunStationSetup(TraverseCtrl::StepBacksightShot, nullptr, &shot);
        EXPECT_TRUE(summary.startsWith("HA: " + angle(10.0))) << summary.toStdString();
        EXPECT_TRUE(summary.contains("HI: " + length(1.6))) << summary.toStdString();

        const QList<QByteArray> sets = sentCalls("2113");
        const QList<QByteArray> reads = sentCalls("2107");
        // Leaving the circle alone needs neither a reading (2107) nor a setting (2113).
        if (mode == 2) {
            EXPECT_TRUE(sets.isEmpty());
            EXPECT_TRUE(reads.isEmpty());
        } else {
            // One read, to see that the instrument still points at the backsight, then one set. An
            // accepted setting is not read again.
            ASSERT_EQ(reads.size(), 1);
            ASSERT_EQ(sets.size(), 1);
            EXPECT_NEAR(radians(sets[0]) / kRadPerDeg, mode == 0 ? 45.0 : 0.0, 1e-4);
            // The exact bytes are checked as well: 45 degrees is 0.785398 radians, and zero is
            // still written with six decimals.
            EXPECT_EQ(sets[0], mode == 0 ? QByteArray("%R1Q,2113,2113:0.785398") : QByteArray("%R1Q,2113,2113:0.000000"));
        }
        const COrientate& now = ctrl->GetCurrentOrientation();
        EXPECT_EQ(now.StationPoint, points->FindPoint("1"));
        EXPECT_EQ(now.BacksightPoint, points->FindPoint("2"));
        EXPECT_DOUBLE_EQ(now.InstrumentHeight, 1.6);
        EXPECT_EQ(now.BacksightObserved, 1);
        // The driver must end up with the typed height of 1.6 and not the 1.5 that other tests
        // use.
        EXPECT_NEAR(driver.GetTargetHeight(4), 1.6, 1e-9);
        EXPECT_EQ(driver.IsStationOriented(), 1);

        QStringList written = records().mid(rawBefore);
        // The raw writer adds an LS record only when a height changed: on
        // the first set-up.
        const QStringList ls = written.filter(QRegularExpression("^LS,"));
        if (mode == 0) {
            ASSERT_EQ(ls.size(), 1);
            EXPECT_TRUE(ls[0].startsWith("LS,HI1.600,HR1.300")) << ls[0].toStdString();
        } else {
            EXPECT_TRUE(ls.isEmpty());
        }
        // Drops the LS records, which depend on the pass, so that one expected order serves all
        // three modes.
        written = written.filter(QRegularExpression("^(?!LS,)"));
        QStringList tags;
        // Notes are cut to 12 characters, so "--Station setup" becomes "--Station se"; other
        // records keep the first field, so "BK,OP1,..." becomes "BK". This compares the order
        // without the changing values.
        for (const QString& r : written)
            tags << (r.startsWith("--") ? r.section(u',', 0, 0).left(12) : r.section(u',', 0, 0));
        const int first = int(tags.indexOf("--Station se"));
        // A missing header gives -1, and the offsets from first used below would then point at the
        // wrong records.
        ASSERT_GE(first, 0) << written.join('|').toStdString();
        // The offsets below count in this list: 3 is the BK record, 7 the orientation note and 9
        // the distance error. A record added or moved here changes them.
        const QStringList want = {"--Station se", "OC", "--setup_time", "BK", "BR", "--Setup summ",
                                  "--Backsight ", "--Orientatio", "--Computed H", "--HD error: ", "--Computed B",
                                  "--Elevation "};
        // Compared to the end of the list, so an extra record after the last note fails too.
        EXPECT_EQ(tags.mid(first), want) << written.join('|').toStdString();
        // The backsight's circle reading: the azimuth, zero, or as measured.
        const QString bk = written[first + 3];
        const char* bc[] = {"BC45.00000", "BC0.00000", "BC10.00000"};
        EXPECT_TRUE(bk.startsWith(QStringLiteral("BK,OP1,BP2,BS45.00000,") + bc[mode])) << bk.toStdString();
        EXPECT_EQ(written[first + 7], "--Orientation by: backsight point");
        // Zenith 89.9 over 100 m gives about 99.99985 m in plan, an error too small to show in the
        // formatted text.
        EXPECT_EQ(written[first + 9], "--HD error: " + length(0.0));
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
    }
}

TEST_F(Flow, SummaryAnswersCancelAndMeasureAgain)
{
    connect();
    points2();
    // Mode 2 keeps the circle out of this test, so the outcomes depend on the summary's answer
    // alone.
    ctrl->GetPreparedSetup() = prepared(2, 10.0);
    // A copy and not a reference, since the current orientation itself is what must not change.
    const COrientate before = ctrl->GetCurrentOrientation();
    // Measure again: back to bar mode 18, the set-up kept as edited.
    barModes.clear();
    ModalScript::QueueAnswer(COrientateResultDlg::ResultMeasureAgain);
    const Shot shot(10.0, 90.0, 100.0, 1.3);
    ctrl->RunStationSetup(TraverseCtrl::StepBacksightShot, nullptr, &shot);
    ASSERT_FALSE(barModes.isEmpty());
    EXPECT_EQ(barModes.last(), 18);
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint, before.StationPoint);
    // The new shot stays in the prepared set-up although nothing was applied.
    EXPECT_EQ(ctrl->GetPreparedSetup().Orientation.BacksightShot.GetHA(), 10.0);
    // Cancel: nothing applied, the bar not sent to the measuring mode.
    barModes.clear();
    ModalScript::QueueAnswer(IDCANCEL);
    ctrl->RunStationSetup(TraverseCtrl::StepBacksightShot, nullptr, &shot);
    EXPECT_TRUE(barModes.isEmpty());
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint, before.StationPoint);
    // The outside set-up's result: 1 applied, 0 cancelled, 2 neither.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(ctrl->RunSetupResult(prepared(2, 10.0), shot), 0);
    ModalScript::QueueAnswer(COrientateResultDlg::ResultMeasureAgain);
    EXPECT_EQ(ctrl->RunSetupResult(prepared(2, 10.0), shot), 2);
    ModalScript::QueueAnswer(IDOK);
    // Comes last, because it replaces the current orientation that the earlier checks expect
    // unchanged.
    EXPECT_EQ(ctrl->RunSetupResult(prepared(2, 10.0), shot), 1);
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint, points->FindPoint("1"));
}

TEST_F(Flow, LinkDroppingMidFlowGivesAMessage)
{
    connect();
    points2();
    ctrl->GetPreparedSetup() = prepared(0, 10.0);
    // Unplugged once everything is prepared, so the first thing to fail is the angle read that
    // comes before the circle is set. The user sees the same message as for a failed measurement.
    inst.Unplug();
    answerMessages(0);
    EXPECT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("angles could not be measured")) << messages[0].toStdString();
    // No set-up was in force before, so the station is still unset.
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint, nullptr);
}

TEST_F(Flow, ReciprocalStoreOnlyAfterTheSetupApplied)
{
    connect();
    points2();
    store("3", 1000.0, 1900.0, 49.0);
    // The last traverse leg: from 3 (backsight 1) to 1.
    DuzStat& s = *ctrl->GetDuzStat();
    s.curStation = points->FindPoint("3")->getPnt();
    s.TravBacksightPnt = Pnt();
    s.TravBacksightAzimuth = 0.0;
    s.TravBacksightShot = Shot(0.0, 90.0, 100.0, 1.5);
    s.TravInstHeight = 1.5;
    s.curForesight = points->FindPoint("1")->getPnt();
    // Zenith 89 over 100 m with equal heights rises 100 * cos(89) = 1.745 m, from 49.0 to 50.745.
    // Point 1 is stored at 50.0, so the mean height must differ from it.
    s.curForesightShot = Shot(0.0, 89.0, 100.0, 1.5);
    StationSetup setup = prepared(0, 10.0);
    // The look back along the same leg: zenith 91 drops the same 1.745 m, so both directions
    // agree. The reading of 180 is also what the circle is set to below, so the check for a turned
    // instrument passes.
    setup.Orientation.BacksightShot = Shot(180.0, 91.0, 100.0, 1.5);
    // Runs after the leg and the backsight shot are filled in, because both go into the reciprocal
    // values.
    ctrl->ComputeBacksightChecks(setup);
    ASSERT_EQ(setup.ReciprocalValid, 1);
    setup.StoreReciprocal = 1;
    // Copied now, since applying the set-up stores point 1 again.
    const Pnt original = points->FindPoint("1")->getPnt();

    // Refused circle: the traverse point is not touched.
    {
        QMutexLocker l(&circle.lock);
        circle.hz = 180.0;
        circle.set = CircleInstrument::RefusesStill;
    }
    // The local set-up is handed over anew for both attempts, so the second starts from the same
    // state as the first.
    ctrl->GetPreparedSetup() = setup;
    answerMessages(0);
    EXPECT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 0);
    EXPECT_DOUBLE_EQ(points->FindPoint("1")->getPnt().GetY(), original.GetY());
    EXPECT_TRUE(records().filter("reciprocal").isEmpty());

    // Applied: the point is stored again from the reciprocal mean.
    {
        QMutexLocker l(&circle.lock);
        circle.hz = 180.0;
        circle.set = CircleInstrument::Sets;
    }
    ctrl->GetPreparedSetup() = setup;
    EXPECT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 1);
    const QStringList all = records();
    // The refused attempt wrote no such note, so the first match belongs to the applied one.
    const int note = int(all.indexOf(QRegularExpression("^--Traverse point stored again.*")));
    ASSERT_GE(note, 0) << all.join('|').toStdString();
    EXPECT_TRUE(all[note + 1].startsWith("LS,HI1.500,")) << all[note + 1].toStdString();
    EXPECT_TRUE(all.mid(note).join('|').contains("TR,OP3,FP1,")) << all.mid(note).join('|').toStdString();
    // The traverse point is written before the station records, so in the raw file the set-up
    // follows the point it stands on. Both come after the circle has been set.
    EXPECT_LT(note, int(all.indexOf("--Station setup")));
    EXPECT_NE(points->FindPoint("1")->getPnt().GetZ(), original.GetZ()) << "the mean height moved it";
}

TEST_F(Flow, MissingSetupAndTurning)
{
    // GNSS instrument kinds need no set-up and ask nothing.
    app.instrumentType = 4;
    EXPECT_EQ(ctrl->CheckStationSetup(0), 1);
    app.instrumentType = 2;
    // Answers the message of the next call with 0. An answer has to be queued before the call that
    // shows the message.
    answerMessages(0);
    EXPECT_EQ(ctrl->CheckStationSetup(1), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Set up the station first"));
    // No: nothing opens.
    answerMessages(0);
    EXPECT_EQ(ctrl->CheckStationSetup(0), 0);
    EXPECT_EQ(ctrl->GetSetupDialog(), nullptr);
    // Turning without a set-up: the message, no mode change.
    barModes.clear();
    answerMessages(0);
    ctrl->TurnToBacksight();
    // Looks at the last entry, because the messages of the earlier steps are still in the list.
    EXPECT_TRUE(messages.last().contains("no backsight to turn to"));
    EXPECT_TRUE(barModes.isEmpty());
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

// ---- the set-up dialog ------------------------------------------------------------

TEST_F(Flow, SetupDialogEntriesAndRefusals)
{
    // The steps below build on one another in a single dialog: the station, backsight and mode
    // left by one step are the start of the next, so their order matters.
    connect();
    points2();
    ctrl->RunStationSetup(TraverseCtrl::StepOpen);
    COrientateSetupDlg* dlg = ctrl->GetSetupDialog();
    ASSERT_NE(dlg, nullptr);
    auto typeStation = [dlg](const char* id) {
        dlg->StationEdit().SetWindowText(id);
        dlg->OnKillFocusStationId();
    };
    auto typeBacksight = [dlg](const char* id) {
        dlg->BacksightEdit().SetWindowText(id);
        dlg->OnKillFocusBacksightId();
    };
    // Nothing entered: the two unset points count as the same.
    answerMessages(0);
    dlg->OnOK();
    EXPECT_TRUE(messages.last().contains("must be different")) << messages.last().toStdString();
    EXPECT_NE(ctrl->GetSetupDialog(), nullptr) << "the dialog stays";

    // A backsight without a station: 28717.
    typeBacksight("2");
    answerMessages(0);
    dlg->OnOK();
    EXPECT_TRUE(messages.last().contains("Enter the station point")) << messages.last().toStdString();
    // Switching to azimuth drops the backsight typed above, and switching back does not restore
    // it. The later step without a backsight depends on this.
    dlg->OnByAzimuth();
    dlg->OnByPoint();
    typeStation("1");
    // An unreadable height (the unit service tells the user itself): 0.
    dlg->HeightEdit().SetWindowText("1.2");
    dlg->OnKillFocusInstrumentHeight();
    EXPECT_EQ(dlg->GetSetup().Orientation.InstrumentHeight, 1.2);
    dlg->HeightEdit().SetWindowText("abc");
    dlg->OnKillFocusInstrumentHeight();
    EXPECT_EQ(dlg->GetSetup().Orientation.InstrumentHeight, 0.0);
    EXPECT_EQ(dlg->HeightEdit().GetWindowText(), app.utility.FormatLength(0.0, 0, UL_Job, UL_Job, -1));
    // An unknown ID: the message, the station kept, its text selected.
    answerMessages(0);
    // The message comes up while the field is being left, so the answer is queued before the text
    // is typed.
    typeStation("99");
    EXPECT_TRUE(messages.last().contains("station point ID was not found"));
    EXPECT_EQ(dlg->GetSetup().Orientation.StationPoint, points->FindPoint("1"));
    // The field shows the kept station again, selected for the next try.
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1");
    int start = 0, end = 0;
    dlg->StationEdit().GetSel(&start, &end);
    // The field holds "1", so a selection of one character is the whole text, and the next key
    // typed replaces it.
    EXPECT_EQ(end - start, 1);
    // Cleared: the earlier station again.
    typeStation("");
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1");
    answerMessages(0);
    typeBacksight("98");
    EXPECT_TRUE(messages.last().contains("backsight point ID was not found"));
    // By point, without a backsight: 28718.
    answerMessages(0);
    dlg->OnOK();
    EXPECT_TRUE(messages.last().contains("Enter the backsight point")) << messages.last().toStdString();
    // Same point twice: the earlier azimuth and distance texts stay.
    typeBacksight("2");
    const QString azimuth = dlg->AzimuthEdit().GetWindowText();
    // Written out in full because the azimuth field is formatted with 1 as the second argument,
    // where the angle() helper passes 0.
    EXPECT_EQ(azimuth, app.utility.FormatAngle(45.0, 1, UA_DecDeg, UA_Job, -1));
    // Station and backsight are now both point 2. There is no direction between them, so the texts
    // are not recomputed, and the refusal comes with OnOK.
    typeStation("2");
    EXPECT_EQ(dlg->AzimuthEdit().GetWindowText(), azimuth);
    answerMessages(0);
    dlg->OnOK();
    EXPECT_TRUE(messages.last().contains("must be different"));
    // Puts the station back, as the steps by azimuth below need a valid one.
    typeStation("1");
    // By azimuth: the backsight goes; an empty azimuth and height are 0.
    dlg->OnByAzimuth();
    EXPECT_EQ(dlg->GetSetup().Orientation.BacksightPoint, nullptr);
    EXPECT_EQ(dlg->BacksightEdit().GetWindowText(), "");
    dlg->AzimuthEdit().SetWindowText("");
    // An empty field is read as zero without a message; one shown here would turn up in unanswered
    // at the end.
    dlg->OnKillFocusAzimuth();
    dlg->HeightEdit().SetWindowText("");
    dlg->OnKillFocusInstrumentHeight();
    EXPECT_EQ(dlg->GetSetup().Orientation.BacksightAzimuth, 0.0);
    EXPECT_EQ(dlg->GetSetup().Orientation.InstrumentHeight, 0.0);
    // A height of zero counts as entered, so the flag is set and the value is not taken for
    // missing.
    EXPECT_EQ(dlg->GetSetup().Orientation.HeightSet, 1);
    // Back to by point: the backsight must be typed again.
    dlg->OnByPoint();
    answerMessages(0);
    dlg->OnOK();
    EXPECT_TRUE(messages.last().contains("Enter the backsight point"));
    // By azimuth with a station: accepted without any backsight.
    dlg->OnByAzimuth();
    dlg->AzimuthEdit().SetWindowText("123.5");
    dlg->OnKillFocusAzimuth();
    barModes.clear();
    dlg->OnOK();
    EXPECT_EQ(ctrl->GetSetupDialog(), nullptr);
    ASSERT_FALSE(barModes.isEmpty());
    EXPECT_EQ(barModes.last(), 18);
    EXPECT_DOUBLE_EQ(ctrl->GetPreparedSetup().Orientation.BacksightAzimuth, 123.5);
    // A set-up by azimuth has no backsight point, so storing the observed backsight as a new point
    // is offered when the set-up is applied.
    EXPECT_EQ(ctrl->GetPreparedSetup().OfferBacksightStore, 1);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
    // Accepting the dialog left the flow waiting for the backsight shot; this ends it with nothing
    // applied.
    ctrl->RunStationSetup(TraverseCtrl::StepCancel);
}

TEST_F(Flow, SetupDialogKeepsTheJobsDirectionConvention)
{
    connect();
    store("1", 1000.0, 2000.0, 50.0);
    store("2", 1000.0, 2100.0, 50.0); // due north
    app.utility.SetDirection(DIR_ReversedAzimuth, 0);
    app.utility.SetUnitLen(UL_IntlFoot, 0);
    // Convention, unit and target height are all set before the dialog opens, so the fields are
    // filled with them in force.
    backsightHeight = 1.5;
    COrientateSetupDlg* dlg = openTyped("1", "2");
    ASSERT_NE(dlg, nullptr);
    // Due north is azimuth 0 from north, hence 180 from south.
    EXPECT_DOUBLE_EQ(dlg->GetSetup().Orientation.BacksightAzimuth, 180.0) << "stored from south";
    // The backsight target of 1.5 m shown in the job's feet.
    EXPECT_EQ(dlg->TargetHeightEdit().GetWindowText(), length(1.5 / 0.3048));
    // A check that does not compare the formatter with itself: 1.5 / 0.3048 = 4.9213 feet.
    EXPECT_TRUE(length(1.5 / 0.3048).startsWith("4.921"));
    ctrl->RunStationSetup(TraverseCtrl::StepCancel);
}

// ---- the backsight summary --------------------------------------------------------

TEST_F(Flow, SummaryColoursAtTheTolerances)
{
    connect();
    store("1", 1000.0, 2000.0, 50.0);
    store("2", 1000.0, 2100.0, 50.0);
    struct Case
    {
        const char* name;
        double distError, elevError, distTol, angleTol;
        bool distBold, elevBold;
    };
    // The distance error is compared by size, so -0.05 exceeds 0.02. The height error is judged as
    // an angle over the distance: 0.01 m at 100 m is 0.0001 radians or 20.6 seconds, above 20 and
    // below 25. In each row the other error is zero and cannot turn bold.
    const Case cases[] = {
        {"-0.05 m against 0.02 m", -0.05, 0.0, 0.02, 60.0, true, false},
        {"+0.01 m against 0.02 m", 0.01, 0.0, 0.02, 60.0, false, false},
        {"20.6 seconds against 20", 0.0, 0.01, 1.0, 20.0, false, true},
        {"20.6 seconds against 25", 0.0, 0.01, 1.0, 25.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 6 holds the distance tolerance in metres and index 5 the angle tolerance in
        // seconds.
        driver.SetEdmTolerance(c.distTol, 6);
        driver.SetEdmTolerance(c.angleTol, 5);
        StationSetup s;
        s.Orientation.SetStationPoint("1");
        s.Orientation.SetBacksightPoint("2");
        s.Orientation.BacksightShot = Shot(0.0, 90.0, 100.0, 1.5);
        // The check values are filled in by hand and not computed, so each row has exactly the
        // errors it names.
        s.CalcHorzDist = 100.0;
        s.HorzDistError = c.distError;
        s.CalcBacksightElev = 50.0 + c.elevError;
        s.ElevError = c.elevError;
        bool distBold = false, elevBold = false;
        QString elevText;
        // Reads the dialog while it is open. The locals are captured by reference, which holds
        // because the answer runs inside DoModal below.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* r = dynamic_cast<COrientateResultDlg*>(d);
            if (r) {
                distBold = r->DistBold();
                elevBold = r->ElevBold();
                elevText = r->ElevErrorText();
                // A COLORREF keeps red in its lowest byte, so 255 is pure red.
                if (distBold)
                    EXPECT_EQ(r->DistCheck().GetTextColor(), COLORREF(255));
                if (elevBold)
                    EXPECT_EQ(r->ElevCheck().GetTextColor(), COLORREF(255));
            }
            return IDCANCEL;
        });
        COrientateResultDlg dlg;
        dlg.SetSetup(s);
        dlg.DoModal();
        EXPECT_EQ(distBold, c.distBold);
        EXPECT_EQ(elevBold, c.elevBold);
        // Would also fail if the dialog had not been shown, as the text would still be empty.
        EXPECT_EQ(elevText, length(c.elevError));
    }
}

TEST_F(Flow, SummaryOfAnAnglesOnlyBacksight)
{
    // Nothing is connected in this test, so there is no instrument whose circle could be set.
    store("1", 1000.0, 2000.0, 50.0);
    store("2", 1000.0, 2100.0); // no elevation
    StationSetup s;
    s.Orientation.SetStationPoint("1");
    s.Orientation.SetBacksightPoint("2");
    // A shot without a distance: the summary has no slope distance to show and no distance error
    // to work out. The height error is missing too, here also because point 2 has no elevation.
    s.Orientation.BacksightShot = Shot(12.5, 90.0, NOVALUE, 1.5);
    // Asks for the circle at zero, so that the 2 expected at the end shows that the dialog changed
    // the choice itself.
    s.CircleMode = 1;
    ctrl->ComputeBacksightChecks(s);
    QString summary, dist, elev, circleText;
    int mode = -1;
    ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
        auto* r = dynamic_cast<COrientateResultDlg*>(d);
        summary = text;
        if (r) {
            dist = r->DistErrorText();
            elev = r->ElevErrorText();
            circleText = r->CircleText();
        }
        return IDOK;
    });
    COrientateResultDlg dlg;
    dlg.SetSetup(s);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    mode = dlg.GetSetup().CircleMode;
    EXPECT_FALSE(summary.contains("SD:")) << summary.toStdString();
    EXPECT_EQ(dist, "N/A");
    EXPECT_EQ(elev, "N/A");
    // No instrument that can set its circle: the circle is left.
    EXPECT_EQ(mode, 2);
    // As the circle is left, the text is the measured reading of 12.5 and not the zero asked for.
    EXPECT_EQ(circleText, app.utility.FormatAngle(12.5, 1, UA_DecDeg, UA_Job, -1));
}

// ---- backsight stored as a point, turning, lock ------------------------------------

TEST_F(Flow, BacksightOfAnAzimuthSetupStoredAsAPoint)
{
    connect();
    store("1", 1000.0, 2000.0, 50.0);
    struct Case
    {
        const char* name;
        double sd;
        int answer;
        bool asked, stored;
    };
    // Without a distance the observation cannot give coordinates, so the question is not asked.
    // Declining still applies the set-up, as an orientation by azimuth alone.
    const Case cases[] = {
        {"no distance: nothing asked", NOVALUE, 0, false, false},
        {"declined", 80.0, 0, true, false},
        {"stored under the next ID", 80.0, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StationSetup s;
        COrientate& o = s.Orientation;
        o.SetStationPoint("1");
        o.StationSet = o.HeightSet = 1;
        o.InstrumentHeight = 1.5;
        o.BacksightAzimuth = 90.0;
        // A level shot of 80 m along azimuth 90 from station 1 puts the new point at 1000 + 80 =
        // 1080 east.
        o.BacksightShot = Shot(0.0, 90.0, c.sd, 1.5);
        o.BacksightObserved = 1;
        s.OfferBacksightStore = 1;
        s.CircleMode = 2;
        ctrl->GetPreparedSetup() = s;
        // Set anew for each row, so the point stored in the last row gets the ID 20.
        ctrl->SetNextPointId("20", 0, 0);
        messages.clear();
        editFlags.clear();
        if (c.asked)
            answerMessages(c.answer);
        const int before = int(records().size());
        ASSERT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 1);
        EXPECT_EQ(messages.size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_TRUE(messages[0].contains("Store the backsight observation")) << messages[0].toStdString();
        const QStringList written = records().mid(before);
        const COrientate& now = ctrl->GetCurrentOrientation();
        if (c.stored) {
            ASSERT_EQ(editFlags.size(), 1);
            EXPECT_EQ(editFlags[0], 1041);
            CgPoint* p = points->FindPoint("20");
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(p->getPnt().GetX(), 1080.0, 1e-6) << "east of the station, along the azimuth";
            // The stored point also becomes the backsight of the set-up, so the BK record can name
            // it as BP20.
            EXPECT_EQ(now.BacksightPoint, p);
            EXPECT_EQ(written.filter(QRegularExpression("^SS,OP1,FP20,")).size(), 1) << written.join('|').toStdString();
            EXPECT_EQ(written.filter(QRegularExpression("^BK,OP1,BP20,")).size(), 1) << written.join('|').toStdString();
            EXPECT_TRUE(written.contains("--Orientation by: new point from the backsight observation"));
        } else {
            EXPECT_TRUE(editFlags.isEmpty());
            EXPECT_EQ(now.BacksightPoint, nullptr);
            EXPECT_TRUE(written.contains("--Orientation by: azimuth only")) << written.join('|').toStdString();
        }
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}

TEST_F(Flow, TurningToTheBacksightOfARoboticInstrument)
{
    connect();
    points2();
    // The test depends on both abilities: one for the turn and one for the question about
    // searching for the prism.
    ASSERT_TRUE(driver.CanTurn());
    ASSERT_TRUE(driver.CanSearch());
    // Mode 2 keeps the circle as it is, so the backsight stays at reading 33, and that is where
    // the turn must go.
    ctrl->GetPreparedSetup() = prepared(2, 33.0);
    ASSERT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), 1);
    T2SearchSettings search = driver.GetSearchSettings();
    // A value picked to be recognised afterwards: the turn may use settings of its own for the
    // search but must put this one back.
    search.Mode = 4;
    driver.SetSearchSettings(search);
    barModes.clear();
    mark = int(inst.Commands().size());
    answerMessages(1);
    ctrl->TurnToBacksight();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("search for the prism")) << messages[0].toStdString();
    const QList<QByteArray> turns = sentCalls("9027");
    ASSERT_EQ(turns.size(), 1) << sent().join('|').constData();
    // The first parameter after the colon is the horizontal angle in radians; 33 degrees is
    // 0.575959.
    EXPECT_NEAR(turns[0].mid(turns[0].indexOf(':') + 1).split(',').first().toDouble() / kRadPerDeg, 33.0, 1e-4);
    EXPECT_EQ(driver.GetSearchSettings().Mode, 4) << "the search settings are put back";
    ASSERT_FALSE(barModes.isEmpty());
    EXPECT_EQ(barModes.last(), 25);
}

TEST_F(Flow, LockIsSuspendedForTheBacksightAndSearchedAfter)
{
    connect();
    driver.SetLockStatus(0);
    mark = int(inst.Commands().size());
    ctrl->SuspendLock();
    // With the lock off there is nothing to suspend, so neither the flag nor the instrument is
    // touched.
    EXPECT_EQ(ctrl->GetLockSuspended(), 0);
    EXPECT_TRUE(sent().isEmpty());
    driver.SetLockStatus(1);
    ctrl->SuspendLock();
    EXPECT_EQ(ctrl->GetLockSuspended(), 1);
    EXPECT_FALSE(sent().isEmpty()) << "lock switched off";
}

// Both angle reads of the circle setting (the reading, and the reading again
// after a refused setting) wait in the driver's window with Cancel while the
// instrument is silent: Cancel ends the wait with nothing applied or
// written, and the answer closes the window.
TEST_F(Flow, AngleReadsWaitInAWindowWithCancel)
{
    connect();
    points2();
    struct Case
    {
        const char* name;
        CircleInstrument::SetAnswer answer;
        int heldRead; // which angle read waits in the window
        bool cancel;
        int applied;
        const char* error;
    };
    // An accepted setting needs one angle read, so read 1 is held there. The second read happens
    // only after a refusal, so read 2 is held in the rows with RefusesButSet, whose circle does
    // hold the target: answered, that read lets the set-up apply.
    const Case cases[] = {
        {"the reading, answered", CircleInstrument::Sets, 1, false, 1, nullptr},
        {"the reading, cancelled", CircleInstrument::Sets, 1, true, 0, "angles could not be measured"},
        {"the reading after a refusal, answered", CircleInstrument::RefusesButSet, 2, false, 1, nullptr},
        {"the reading after a refusal, cancelled", CircleInstrument::RefusesButSet, 2, true, 0,
         "reading does not match"},
    };
    WaitWindowProbe probe;
    probe.Attach(driver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker l(&circle.lock);
            circle.hz = 10.0;
            circle.set = c.answer;
            circle.anglesFail = false;
            circle.angleReads = 0;
        }
        oldSetupInForce();
        ctrl->GetPreparedSetup() = prepared(0, 10.0);
        probe.cancel = c.cancel;
        probe.looks = probe.shownWithCancel = 0;
        // The count is shared by all copies of the predicate and lives as long as the script that
        // holds it, which stays installed after this pass of the loop has ended. It is atomic so
        // that it can be counted up on one thread while another is waiting.
        auto reads = std::make_shared<std::atomic<int>>(0);
        const int held = c.heldRead;
        // Wraps the circle's usual script and holds back the one command the predicate picks. The
        // test for 2107 comes first, so other commands do not move the count.
        inst.SetScript(probe.Hold(inst, circle.script(), [reads, held](const QByteArray& cmd) {
            return cmd.startsWith("%R1Q,2107,") && ++*reads == held;
        }));
        const int recordsBefore = int(records().size());
        mark = int(inst.Commands().size());
        messages.clear();
        if (c.error)
            answerMessages(0);
        EXPECT_EQ(ctrl->ApplyStationSetup(0, 0.0, 0), c.applied);
        EXPECT_EQ(probe.looks, 1);
        EXPECT_EQ(probe.shownWithCancel, 1) << "the wait is on screen with Cancel";
        EXPECT_FALSE(probe.Shown()) << "and gone once it is over";
        const COrientate& now = ctrl->GetCurrentOrientation();
        if (c.applied) {
            EXPECT_EQ(now.StationPoint, points->FindPoint("1"));
            EXPECT_TRUE(messages.isEmpty());
        } else {
            int detail = 0;
            EXPECT_EQ(driver.GetLastError(&detail), 1) << "cancelled, not timed out";
            EXPECT_EQ(now.StationPoint, points->FindPoint("2")) << "the old set-up stays";
            EXPECT_EQ(now.BacksightAzimuth, 77.0);
            EXPECT_EQ(int(records().size()), recordsBefore);
            // In the row with the second read held, the set command has already gone out and been
            // refused, so its absence can be checked for the first read only.
            if (c.heldRead == 1)
                EXPECT_TRUE(sentCalls("2113").isEmpty()) << "the circle is not set";
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.error))) << messages[0].toStdString();
        }
    }
    // Puts the plain script back, since the probe is local to this test while the instrument
    // belongs to the fixture and outlives it.
    inst.SetScript(circle.script());
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
}
