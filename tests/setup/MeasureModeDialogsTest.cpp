// The dialogs of the angle-offset, remote-height, vertical-plane, check
// backsight and check-shot modes, driven through the controller's hooks
// with scripted answers on a real job (points, raw file, driver).
#include <gtest/gtest.h>

#include <cmath>

#include "SetupFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "setup/AngleOffsetDlg.h"
#include "setup/CheckDialogs.h"
#include "setup/ModeDialogs.h"
#include "setup/PlanarProjDlg.h"
#include "setup/SetupCommon.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "ui/dialogs/XGDialog.h"

using namespace setuptest;

namespace {

class ModeDialogsTest : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        attachMapView();
        TraverseCtrlHost& h = traverseHost();
        // Only the three kinds driven here get a dialog. Another kind gets null, which the
        // controller treats as a mode without a dialog.
        h.makeModeDialog = [](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
            switch (kind) {
            case ModeDialogKind::AngleOffset: return std::make_unique<AngleOffsetModeDialog>(nullptr);
            case ModeDialogKind::PlanarProjection: return std::make_unique<PlanarProjModeDialog>(nullptr);
            case ModeDialogKind::CheckBacksight: return std::make_unique<CheckBacksightModeDialog>(nullptr);
            default: return nullptr;
            }
        };
        h.setAngleOffsetContent = [this](int c) { contents << c; };
        // The pick does not finish by itself. The callback is kept so that the test chooses the
        // moment and the point.
        h.enterSelectPoint = [this](const QString& prompt, std::function<void(int, const Pnt*)> done) {
            pickPrompts << prompt;
            pickDone = std::move(done);
        };
        // Sets the orientation the expected numbers rest on: station 1 at (1000, 2000, 50) and
        // backsight 2 at 100 m due north, with a circle reading of 0.
        orientDueNorth();
        // Fixes the id of the next stored point, which the golden records expect as FP100.
        ctrl->SetNextPointIdText("100", 0, 0);
    }

    // One showing of the angle-offset dialog: act runs on it, the answer
    // ends it.
    void answerOffset(std::function<int(CAngleOffsetDlg&)> act)
    {
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<CAngleOffsetDlg*>(d);
            // If some other dialog opens at this moment the cast gives null and the answer is a
            // cancel, so the test fails on its expectations and not on a null pointer.
            return dlg ? act(*dlg) : int(IDCANCEL);
        });
    }
    // Sight, then the sight's shot, Measure, then the reflector's shot; the
    // last showing is handed to last.
    void measureBoth(int mode, const Shot& sight, const Shot& reflector, std::function<int(CAngleOffsetDlg&)> last)
    {
        // Mode 0 is the horizontal offset. Any other value takes the vertical one, which gives the
        // remote height.
        auto start = [this, mode] { return mode == 0 ? ctrl->RunHorzAngleOffset() : ctrl->RunVertAngleOffset(); };
        auto shot = [this, mode](const Shot* s) {
            return mode == 0 ? ctrl->OnHorzAngleOffsetShot(s) : ctrl->OnVertAngleOffsetShot(s);
        };
        // OnSight chooses the slot that the next shot fills, and IDOK then closes the dialog so
        // that the shot can be taken.
        answerOffset([](CAngleOffsetDlg& d) { d.OnSight(); return int(IDOK); });
        ASSERT_EQ(start(), 1);
        answerOffset([](CAngleOffsetDlg& d) { d.OnMeasure(); return int(IDOK); });
        ASSERT_EQ(shot(&sight), 1);
        answerOffset(last);
        // The answer is not checked, because it depends on what the last script returns.
        shot(&reflector);
    }
    CAngleOffsetDlg* offsetDialog()
    {
        // Gives null when no angle-offset dialog has been made yet, so callers assert on it before
        // use.
        auto* h = dynamic_cast<AngleOffsetModeDialog*>(ctrl->GetModeDialog(ModeDialogKind::AngleOffset));
        return h ? &h->Dialog() : nullptr;
    }

    // The content codes in the order the controller sent them.
    QList<int> contents;
    QStringList pickPrompts;
    std::function<void(int, const Pnt*)> pickDone;
};

// The raw records after the first n.
QStringList after(const QStringList& all, int n) { return all.mid(n); }

} // namespace

// ---- angle offset and remote height -----------------------------------------------------

TEST_F(ModeDialogsTest, CombinedShotClosedForms)
{
    struct Case
    {
        const char* name;
        int mode;
        // The arguments of a Shot are circle reading, zenith angle, slope distance and target
        // height. A sight has NOVALUE as distance because only its angles count.
        Shot sight, reflector;
        double slope;  // of the combined shot
        double result; // distance or height difference shown
    };
    const double d60 = 10.0 * std::sqrt(3.0); // the plan offset of a 60-degree sight at half distance
    // Horizontal cases drop a right angle from the reflector onto the sight line. With 60 degrees
    // between them and 20 m, the distance along the sight is 20 cos 60 = 10 and the offset 20 sin
    // 60 = 17.3205. Across north the angle from 359 to 1 must count as 2 degrees, giving 19.9878
    // and 0.6980. The remote height at zenith 45 keeps the horizontal 20 m, so the slope is
    // 28.2843, and the height is 20 plus the target height of 1.5.
    const Case cases[] = {
        {"equal readings", 0, Shot(30.0, 90.0, NOVALUE, 0.0), Shot(30.0, 90.0, 20.0, 1.5), 20.0, 0.0},
        {"60 degrees apart", 0, Shot(90.0, 90.0, NOVALUE, 0.0), Shot(30.0, 90.0, 20.0, 1.5), 10.0, d60},
        {"across north", 0, Shot(359.0, 90.0, NOVALUE, 0.0), Shot(1.0, 90.0, 20.0, 1.5),
         20.0 * std::cos(2.0 * M_PI / 180.0), 20.0 * std::sin(2.0 * M_PI / 180.0)},
        {"remote height 45", 1, Shot(0.0, 45.0, NOVALUE, 0.0), Shot(0.0, 90.0, 20.0, 1.5), 20.0 * std::sqrt(2.0),
         21.5},
        {"equal zeniths", 1, Shot(0.0, 80.0, NOVALUE, 0.0), Shot(0.0, 80.0, 20.0, 1.5), 20.0, 1.5},
    };
    // The cases share one fixture, so each also shows that nothing of the case before it leaks
    // into the next result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shot combined;
        QString text;
        bool storeOn = false;
        // The values are read while the dialog is showing. Capturing by reference works because
        // the script runs inside measureBoth, before these locals go out of scope.
        measureBoth(c.mode, c.sight, c.reflector, [&](CAngleOffsetDlg& d) {
            EXPECT_EQ(d.CombinedShot(combined), 1);
            text = d.GetResultText();
            storeOn = d.StoreButton().IsWindowEnabled();
            return int(IDCANCEL);
        });
        EXPECT_NEAR(combined.GetSD(), c.slope, 1e-9);
        // The sight gives a remote height its zenith only. The horizontal distance must stay that
        // of the reflector, since both points lie on one vertical.
        if (c.mode == 1)
            EXPECT_NEAR(hdist(combined), hdist(c.reflector), 1e-9);
        // A remote point carries no pole, so its target height is 0. The horizontal offset keeps
        // the reflector's 1.5.
        EXPECT_EQ(combined.GetTH(), c.mode == 1 ? 0.0 : 1.5);
        // Both sides go through lengthText, so the check holds for whatever unit and decimals the
        // job uses.
        EXPECT_EQ(text, CLoadStr(c.mode == 0 ? 20306 : 20307).arg(setupcommon::lengthText(c.result)));
        EXPECT_TRUE(storeOn);
    }
    // Only the first two codes are compared. Those of the later cases do not matter here.
    EXPECT_EQ(contents.mid(0, 2), (QList<int>{16, 23}));
}

// At zenith 0 or 180 the sight has no horizontal part, so the reflector's distance cannot be
// carried onto it and the height would have no bound. The dialog must then show its no-result text
// and refuse to store.
TEST_F(ModeDialogsTest, VerticalSightGivesNoRemoteHeight)
{
    for (double zenith : {0.0, 180.0}) {
        SCOPED_TRACE(zenith);
        QString text;
        // Starts as true so that the later check for false also proves that the script ran.
        bool storeOn = true;
        Shot combined;
        measureBoth(1, Shot(0.0, zenith, NOVALUE, 0.0), Shot(0.0, 90.0, 20.0, 1.5), [&](CAngleOffsetDlg& d) {
            text = d.GetResultText();
            storeOn = d.StoreButton().IsWindowEnabled();
            EXPECT_EQ(d.CombinedShot(combined), 0);
            // Called directly although the button is disabled, to show that the handler itself
            // refuses and does not rely on the button.
            d.OnStore();
            return int(IDCANCEL);
        });
        EXPECT_EQ(text, CLoadStr(20301));
        EXPECT_FALSE(storeOn);
        EXPECT_TRUE(edited.isEmpty());
    }
}

// With the sight measured and the reflector still open there is nothing to combine. The distance
// and target height cells must show dashes even though this sight came with both values.
TEST_F(ModeDialogsTest, OnlyOneSlotShowsNoResult)
{
    QString text, sd, th;
    answerOffset([](CAngleOffsetDlg& d) { d.OnSight(); return int(IDOK); });
    ctrl->RunHorzAngleOffset();
    answerOffset([&](CAngleOffsetDlg& d) {
        text = d.GetResultText();
        sd = d.Grid().GetItemText(3, 1);
        th = d.Grid().GetItemText(4, 1);
        return int(IDCANCEL);
    });
    // Differs from the 2.0 in the shot on purpose, so that the slot height below tells which of
    // the two sources was used.
    driver.SetTargetHeight(1.62, 4);
    const Shot sight(10.0, 90.0, 55.0, 2.0);
    ctrl->OnHorzAngleOffsetShot(&sight);
    EXPECT_EQ(text, CLoadStr(20301));
    // The sight's distance and target height are never shown.
    EXPECT_EQ(sd, "--");
    EXPECT_EQ(th, "--");
    ASSERT_NE(offsetDialog(), nullptr);
    // Slot 0 holds the sight. Its height is the driver's 1.62 and not the shot's 2.0.
    EXPECT_NEAR(offsetDialog()->GetSlotHeight(0), 1.62, 1e-12);
    EXPECT_GE(barRestores, 1);
}

// Storing must write two offset records, the reflector's raw reading and then the sight's angle,
// followed by the computed point. Afterwards both slots are empty, so a second press has nothing
// left to store.
TEST_F(ModeDialogsTest, StoreWritesTheOffsetRecordsAndClearsTheSlots)
{
    struct Case
    {
        int mode;
        Shot sight;
        QString tail;
    };
    // The tail names only the angle that the mode takes from the sight: the circle reading 40 for
    // the horizontal offset, with zenith 95 left out, and the zenith 60 for the vertical one, with
    // reading 30 left out.
    const Case cases[] = {
        {0, Shot(40.0, 95.0, NOVALUE, 0.0), "OF,OL" + raw.FormatAngle(40.0) + ",--Right Angle Offset"},
        {1, Shot(30.0, 60.0, NOVALUE, 0.0), "OF,ZE" + raw.FormatAngle(60.0) + ",--Vert Angle Offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The record list keeps growing over the cases, so the mark limits the search to what this
        // case wrote.
        const int mark = int(records().size());
        const int storedBefore = int(edited.size());
        bool clearedAfter = false;
        QString textAfter;
        const Shot reflector(30.0, 90.0, 20.0, 1.5);
        measureBoth(c.mode, c.sight, reflector, [&](CAngleOffsetDlg& d) {
            d.OnStore();
            // Checked inside the script, right after OnStore and before the dialog closes, so the
            // clearing is the work of the store and not of the cancel.
            clearedAfter = !defined(d.GetSlot(0).GetHA()) && !defined(d.GetSlot(1).GetHA());
            textAfter = d.GetResultText();
            return int(IDCANCEL);
        });
        ASSERT_EQ(int(edited.size()), storedBefore + 1);
        EXPECT_TRUE(clearedAfter);
        EXPECT_EQ(textAfter, CLoadStr(20301));
        const QStringList recs = after(records(), mark);
        // The first record holds the reflector's reading as measured, not the combined shot.
        const QString head = "OF,AR" + raw.FormatAngle(30.0) + ",ZE" + raw.FormatAngle(90.0) + ",SD20.0000";
        const int at = int(recs.indexOf(head));
        ASSERT_GE(at, 0) << recs.join('\n').toStdString();
        // Guards the index below. Without it a list that ends at the first record would be read
        // past its end.
        ASSERT_LT(at + 1, recs.size());
        EXPECT_EQ(recs[at + 1], c.tail);
        // The point's own records follow the offset records.
        ASSERT_LT(at + 2, recs.size());
        EXPECT_FALSE(recs[at + 2].startsWith("OF,"));
        const QString id = edited.last().GetIdTxt();
        bool pointAfter = false;
        // The comma closes the id, so that a search for point 10 does not match FP100. Any
        // position after the two offset records will do.
        for (int i = at + 2; i < recs.size(); ++i)
            pointAfter = pointAfter || recs[i].contains("FP" + id + ",");
        EXPECT_TRUE(pointAfter) << recs.join('\n').toStdString();
    }
}

// Compares against literal text, while the test above builds its expectation with FormatAngle. A
// change of number format passes there and fails here. The shot is 10 m at 45 degrees from the
// sight, so the stored slope is 10 cos 45 = 7.0711, and the circle reading is the sight's 45.
TEST_F(ModeDialogsTest, GoldenOffsetRecords)
{
    const int mark = int(records().size());
    measureBoth(0, Shot(45.0, 90.0, NOVALUE, 0.0), Shot(0.0, 90.0, 10.0, 1.5), [](CAngleOffsetDlg& d) {
        d.OnStore();
        return int(IDCANCEL);
    });
    const QStringList recs = after(records(), mark);
    const QStringList expected = {
        "OF,AR0.00000,ZE90.00000,SD10.0000",
        "OF,OL45.00000,--Right Angle Offset",
        "LS,HI1.500,HR1.500",
        "SS,OP1,FP100,AR45.00000,ZE90.00000,SD7.0711,--TREE",
    };
    const int at = int(recs.indexOf(expected[0]));
    ASSERT_GE(at, 0) << recs.join('\n').toStdString();
    // Compares four records in a row, so a record slipped in between fails as well. If fewer
    // remain, mid returns a shorter list and the comparison fails without an index error.
    EXPECT_EQ(recs.mid(at, 4), expected);
}

// ---- vertical plane ------------------------------------------------------------------------

TEST_F(ModeDialogsTest, PlanePointsTypedAndPicked)
{
    // A and B differ only in Y, so the plane stands at X = 1010, 10 m from the station, and has a
    // defined direction.
    store("A", 1010.0, 2000.0, 50.0);
    store("B", 1010.0, 2010.0, 50.0);
    DuzStat* state = ctrl->GetDuzStat();
    // Typed: a job point fills its slot, a name that is none clears it.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CPlanarProjDlg*>(d);
        dlg->PointEdit(0).SetWindowText("A");
        // Setting the text by code does not move the focus, so the handler that looks the name up
        // is called by hand.
        dlg->OnKillFocusPoint(CPlanarProjDlg::IdPoint1);
        dlg->PointEdit(1).SetWindowText("NOPE");
        dlg->OnKillFocusPoint(CPlanarProjDlg::IdPoint2);
        EXPECT_EQ(dlg->PointEdit(1).GetWindowText(), QString());
        return int(IDOK);
    });
    const int restores = barRestores;
    ctrl->RunPlanarProjection();
    EXPECT_EQ(state->planePoint1.GetIdTxt(), "A");
    // With one slot empty there is no plane. OK then has to restore the measure bar, as a cancel
    // would.
    EXPECT_FALSE(state->planePoint2.HasXY());
    EXPECT_EQ(barRestores, restores + 1);

    // Pick the second point: the dialog reopens with both names; a pick
    // while both are set draws the dashed line first.
    state->planePoint2 = Pnt("A", 1010.0, 2000.0, 50.0);
    QStringList namesOnReopen;
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        // OnPick names the button and the returned result tells the controller which of the two
        // points to ask for.
        dynamic_cast<CPlanarProjDlg*>(d)->OnPick(CPlanarProjDlg::IdPick2);
        return CPlanarProjDlg::ResultPickSecond;
    });
    ctrl->RunPlanarProjection();
    // The line is looked up after the dialog has closed and while the pick is still open, which is
    // when the user needs to see it on the map.
    const QString lines = hk::ShowSegment(mapView.GetWorkAreaKey()) + "/constructionlines";
    EXPECT_EQ(hk::FindContents(lines, "polyline").size(), 1u);
    // Group 0 draws into the construction lines' own segment.
    const hk::NetAttributes style = hk::ShowNetAttributes(hk::KeyOfSegment(lines));
    EXPECT_EQ(style.linePattern, "- -");
    ASSERT_EQ(pickPrompts.size(), 1);
    EXPECT_EQ(pickPrompts[0], CLoadStr(25979));
    // Queued before the pick is ended, because ending it reopens the dialog within the same call.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CPlanarProjDlg*>(d);
        namesOnReopen << dlg->PointEdit(0).GetWindowText() << dlg->PointEdit(1).GetWindowText();
        return int(IDOK);
    });
    const Pnt b("B", 1010.0, 2010.0, 50.0);
    // Moved out first, since the callback may lead to a new pick and assign pickDone while it is
    // still running.
    auto done = std::move(pickDone);
    // Command 2382 hands over the picked point. The first name must still be A from the typed
    // round, and the second becomes B.
    done(2382, &b);
    EXPECT_EQ(namesOnReopen, (QStringList{"A", "B"}));
    // Two different points give the plane a direction, so OK now enters mode 10.
    EXPECT_EQ(barModes.last(), 10);
    // OK cleared the line.
    EXPECT_EQ(hk::FindContents(lines, "polyline").size(), 0u);
}

// Both slots get point A, which leaves the plane without a direction. The dialog accepts the
// names, but the controller must restore the bar and not enter mode 10.
TEST_F(ModeDialogsTest, SamePlanePointTwiceKeepsThePreviousMode)
{
    store("A", 1010.0, 2000.0, 50.0);
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CPlanarProjDlg*>(d);
        for (UINT id : {CPlanarProjDlg::IdPoint1, CPlanarProjDlg::IdPoint2}) {
            dlg->PointEdit(id == CPlanarProjDlg::IdPoint1 ? 0 : 1).SetWindowText("A");
            dlg->OnKillFocusPoint(id);
        }
        return int(IDOK);
    });
    const int restores = barRestores;
    ctrl->RunPlanarProjection();
    EXPECT_EQ(barRestores, restores + 1);
    // The set-up may have left earlier modes in the list, so either an empty list or a different
    // last mode is accepted.
    EXPECT_TRUE(barModes.isEmpty() || barModes.last() != 10);
}

// ---- check backsight -----------------------------------------------------------------------

namespace {

// The "--" notes among the records after mark.
QStringList notesAfter(const QStringList& all, int mark)
{
    // Only records that begin with the dashes count. A description at the end of a record, as in
    // "SS,...,--TREE", is not a note. The two dashes are cut off so that the rest can be compared
    // with the string resources.
    QStringList out;
    for (const QString& r : all.mid(mark))
        if (r.startsWith("--"))
            out << r.mid(2);
    return out;
}

} // namespace

// Closing with OK and no reset must write the notes and leave the orientation alone. Angle
// differences go from stored to measured, the distance difference is computed minus measured, and
// the height difference is new minus stored.
TEST_F(ModeDialogsTest, CheckBacksightTextsAndNotesWithoutReset)
{
    // The stored backsight is 100 m due north, level; the check reads 10"
    // more and 0.02 m shorter, 0.01 degrees lower.
    const Shot check(0.0028, 90.01, 99.98, 1.5);
    const int mark = int(records().size());
    CDlgCheckBs* seen = nullptr;
    // The texts are copied out while the dialog is showing, and the checks after the call use the
    // copies.
    QString texts[CDlgCheckBs::TextCount];
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        seen = dynamic_cast<CDlgCheckBs*>(d);
        for (int i = 0; i < CDlgCheckBs::TextCount; ++i)
            texts[i] = seen->GetText(CDlgCheckBs::Text(i));
        return int(IDOK);
    });
    ctrl->OnCheckBacksightShot(&check);
    using T = CDlgCheckBs;
    const QString hz = "Hz ", v = "V ";
    EXPECT_EQ(texts[T::StoredHz], hz + setupcommon::angleText(0.0, 0));
    EXPECT_EQ(texts[T::MeasuredHz], hz + setupcommon::angleText(0.0028, 0));
    EXPECT_EQ(texts[T::DiffHz], hz + setupcommon::angleText(difazm(0.0, 0.0028), 0));
    EXPECT_EQ(texts[T::DiffV], v + setupcommon::angleText(difazm(90.0, 90.01), 0));
    // Computed from the coordinates of station and backsight, not from the stored observation.
    EXPECT_EQ(texts[T::ComputedDist], setupcommon::lengthText(100.0));
    EXPECT_EQ(texts[T::MeasuredDist], setupcommon::lengthText(hdist(check)));
    // The measured value is the horizontal distance 99.98 sin 90.01 = 99.979998, so the difference
    // is about 0.0200. The height difference below is 99.98 cos 90.01, about -0.0174.
    EXPECT_EQ(texts[T::DiffDist], setupcommon::lengthText(100.0 - hdist(check)));
    // Lower than the stored one: new minus stored is negative.
    EXPECT_EQ(texts[T::HeightDiff], setupcommon::lengthText(99.98 * std::cos(90.01 * M_PI / 180.0)));
    const QStringList notes = notesAfter(records(), mark);
    // Nine notes for one check. The order matters, as the checks below go by position.
    ASSERT_EQ(notes.size(), 9) << notes.join('\n').toStdString();
    EXPECT_EQ(notes[0], CLoadStr(21165));
    EXPECT_EQ(notes[1], CLoadStr(21166) + CLoadStr(21156) + setupcommon::angleText(0.0028, 0) + CLoadStr(21157)
                            + setupcommon::angleText(90.01, 0) + CLoadStr(21158) + setupcommon::lengthText(99.98)
                            + CLoadStr(21159) + setupcommon::lengthText(1.5));
    // String 21163 reports that the backsight was not reset. The test with a reset expects 21164
    // in its place.
    EXPECT_EQ(notes[2], CLoadStr(21167) + CLoadStr(21163));
    EXPECT_EQ(notes[8], CLoadStr(21173) + texts[T::DiffDist]);
    // No reset: the set-up keeps its backsight observation.
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightShot.GetHA(), 0.0);
}

// The reset happens inside the dialog, and closing with OK follows it. The notes must still appear
// only once, and the set-up record must carry the new reading of 0.5.
TEST_F(ModeDialogsTest, CheckBacksightResetWritesSetupAndNotesOnce)
{
    const Shot check(0.5, 90.0, 100.0, 1.5);
    const int mark = int(records().size());
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgCheckBs*>(d);
        dlg->OnResetBacksight();
        // A disabled button with a changed caption keeps the user from resetting twice in one
        // showing.
        EXPECT_FALSE(dlg->ResetButton().IsWindowEnabled());
        EXPECT_EQ(dlg->ResetButton().GetWindowText(), CLoadStr(21155));
        return int(IDOK);
    });
    ctrl->OnCheckBacksightShot(&check);
    const QStringList recs = after(records(), mark);
    const QStringList notes = notesAfter(recs, 0);
    // Counts the heading note, because writing the notes both at the reset and at OK would show as
    // 2.
    ASSERT_EQ(notes.count(CLoadStr(21165)), 1) << recs.join('\n').toStdString();
    EXPECT_TRUE(notes.contains(CLoadStr(21167) + CLoadStr(21164)));
    // The set-up records come again with the new reading.
    bool bk = false;
    // The reading is matched within the set-up record itself, so a note that mentions the same
    // angle does not satisfy the check.
    for (const QString& r : recs)
        bk = bk || (r.startsWith("BK,") && r.contains(",BC" + raw.FormatAngle(0.5)));
    EXPECT_TRUE(bk) << recs.join('\n').toStdString();
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightShot.GetHA(), 0.5);
}

// A check without a distance can still compare angles. What depends on the distance must show the
// placeholder text and not a number, and a cancel leaves nothing in the raw file.
TEST_F(ModeDialogsTest, CheckBacksightAnglesOnlyAndKeyboardCancel)
{
    const Shot anglesOnly(0.001, 90.0, NOVALUE, 1.5);
    int mark = int(records().size());
    QString texts[CDlgCheckBs::TextCount], summary;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgCheckBs*>(d);
        for (int i = 0; i < CDlgCheckBs::TextCount; ++i)
            texts[i] = dlg->GetText(CDlgCheckBs::Text(i));
        summary = dlg->GetSummary();
        return int(IDOK);
    });
    ctrl->OnCheckBacksightShot(&anglesOnly);
    const QString none = CLoadStr(21160);
    EXPECT_EQ(texts[CDlgCheckBs::MeasuredDist], none);
    EXPECT_EQ(texts[CDlgCheckBs::DiffDist], none);
    EXPECT_EQ(texts[CDlgCheckBs::HeightDiff], none);
    // 21158 is the label that precedes the distance in the observation line, so its absence shows
    // that the whole distance part is left out.
    EXPECT_FALSE(summary.contains(CLoadStr(21158)));
    EXPECT_TRUE(notesAfter(records(), mark).contains(CLoadStr(21172) + none));

    // Cancel from the keyboard: no notes at all.
    mark = int(records().size());
    ModalScript::QueueAnswer(IDCANCEL);
    ctrl->OnCheckBacksightShot(&anglesOnly);
    EXPECT_TRUE(notesAfter(records(), mark).isEmpty());
}

// Two separate gaps: without a backsight point there is no computed distance, and without a driver
// no shot can be reduced to a height. Both must end in the placeholder.
TEST_F(ModeDialogsTest, CheckBacksightWithoutBacksightPointOrPoint)
{
    ctrl->GetCurrentOrientation().BacksightPoint = nullptr;
    const Shot check(0.0, 90.0, 100.0, 1.5);
    QString computed;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        computed = dynamic_cast<CDlgCheckBs*>(d)->GetText(CDlgCheckBs::ComputedDist);
        return int(IDCANCEL);
    });
    ctrl->OnCheckBacksightShot(&check);
    EXPECT_EQ(computed, CLoadStr(21160));
    // No driver: no point from either observation, and no difference of 0.
    app.driver = nullptr;
    double dz = 5.0;
    // Comparing a shot with itself would give 0 if it were reduced, so the returned 0 status is
    // what tells failure from a true difference of zero.
    EXPECT_EQ(CDlgCheckBs::ComputeElevationDifference(check, check, dz), 0);
    // Filled and built without being shown. The texts do not need a modal run.
    CDlgCheckBs dlg;
    dlg.SetObservation(check);
    dlg.BuildTexts();
    EXPECT_EQ(dlg.GetText(CDlgCheckBs::HeightDiff), CLoadStr(21160));
}

// The difference is 100 cos 90.0005, about -0.00087 m. It is small enough for a tolerance on the
// zenith to swallow, so the sign has to come from the two computed heights.
TEST_F(ModeDialogsTest, CheckBacksightSignFollowsTheElevations)
{
    // A zenith 0.0005 degrees larger with a lower computed point: negative,
    // whatever a zenith rule with its tolerance would say.
    const Shot& stored = ctrl->GetCurrentOrientation().BacksightShot;
    const Shot check(0.0, 90.0005, 100.0, 1.5);
    double dz = 0.0;
    ASSERT_EQ(CDlgCheckBs::ComputeElevationDifference(stored, check, dz), 1);
    EXPECT_LT(dz, 0.0);
    EXPECT_NEAR(dz, 100.0 * std::cos(90.0005 * M_PI / 180.0), 1e-9);
}

// ---- check shot ----------------------------------------------------------------------------

TEST_F(ModeDialogsTest, CheckShotOnThePointShowsZeros)
{
    // The point 100 m due north at the instrument's height less the target's.
    const Pnt check("2", 1000.0, 2100.0, 50.0);
    // Instrument and target are both 1.5 high and cancel at zenith 90, so the shot reduces exactly
    // to (1000, 2100, 50).
    const Shot onIt(0.0, 90.0, 100.0, 1.5);
    const int mark = int(records().size());
    CDlgCheckShot dlg;
    QString diffs[3], hd;
    // The script reads dlg by reference and ignores its argument, since the test owns the dialog
    // here and no controller is involved.
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        for (int i = 0; i < 3; ++i)
            diffs[i] = dlg.GetDifference(i);
        hd = dlg.GetHorizontalDistance();
        return int(IDCANCEL);
    });
    // Run passes the modal result through, 2 for a cancel. The notes are written all the same,
    // unlike those of the check backsight dialog.
    EXPECT_EQ(dlg.Run(check, &onIt, nullptr), 2);
    for (const QString& d : diffs)
        EXPECT_EQ(d, app.utility.FormatLength(0.0, 0, UL_Job, UL_Job, -1));
    EXPECT_EQ(hd, setupcommon::lengthText(0.0));
    const QStringList notes = notesAfter(records(), mark);
    // Ten notes, because an observation was given and has its own line at position 6.
    ASSERT_EQ(notes.size(), 10) << notes.join('\n').toStdString();
    EXPECT_EQ(notes[1], CLoadStr(21211) + "2");
    EXPECT_EQ(notes[6], CLoadStr(21216) + CDlgCheckShot::FormatShot(onIt));
}

// The order setting may swap the rows and their labels, but each difference stays check minus
// measured: 2020 - 2017 = 3 north and 1010 - 1009 = 1 east.
TEST_F(ModeDialogsTest, CheckShotCoordinateOrderChangesRowsNotSigns)
{
    const Pnt check("C", 1010.0, 2020.0, 51.0);
    const Pnt measured("", 1009.0, 2017.0, 50.5); // dE +1, dN +3, dZ +0.5
    struct Case
    {
        int order;
        QString first, second;
    };
    for (const Case& c : {Case{1, "North", "East"}, Case{2, "East", "North"}}) {
        SCOPED_TRACE(c.order);
        ASSERT_TRUE(app.utility.SetCoordinateOrder(c.order));
        const int mark = int(records().size());
        CDlgCheckShot dlg;
        QString d[3], labels[3];
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            for (int i = 0; i < 3; ++i) {
                d[i] = dlg.GetDifference(i);
                labels[i] = dlg.GetDifferenceLabel(i);
            }
            return int(IDOK);
        });
        EXPECT_EQ(dlg.Run(check, nullptr, &measured), 1);
        const double dn = 3.0, de = 1.0;
        EXPECT_EQ(labels[0], CLoadStr(21202) + c.first);
        EXPECT_EQ(labels[1], CLoadStr(21202) + c.second);
        EXPECT_EQ(d[0], setupcommon::lengthText(c.order == 1 ? dn : de));
        EXPECT_EQ(d[1], setupcommon::lengthText(c.order == 1 ? de : dn));
        EXPECT_EQ(d[2], setupcommon::lengthText(0.5));
        // The square root of 1 + 9 is 3.1623. The height difference of 0.5 does not enter, and the
        // order of the rows makes no difference.
        EXPECT_EQ(dlg.GetHorizontalDistance(), setupcommon::lengthText(std::sqrt(10.0)));
        // Coordinates only: no observation line.
        const QStringList notes = notesAfter(records(), mark);
        ASSERT_EQ(notes.size(), 9) << notes.join('\n').toStdString();
        for (const QString& n : notes)
            EXPECT_FALSE(n.startsWith(CLoadStr(21216)));
    }
    // Puts north first again, so that the order set by the last case does not stay behind in the
    // application settings.
    app.utility.SetCoordinateOrder(1);
}

// Without a slope distance the shot gives no point. Differences and distance must then read as
// missing, since a formatted 0 would look like a perfect check.
TEST_F(ModeDialogsTest, CheckShotWithoutReductionShowsNoDifferences)
{
    const Pnt check("2", 1000.0, 2100.0, 50.0);
    const Shot anglesOnly(0.0, 90.0, NOVALUE, 1.5);
    const int mark = int(records().size());
    CDlgCheckShot dlg;
    ModalScript::QueueAnswer(IDOK);
    EXPECT_EQ(dlg.Run(check, &anglesOnly, nullptr), 1);
    const QString none = CLoadStr(21201);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg.GetDifference(i), none);
    EXPECT_EQ(dlg.GetHorizontalDistance(), none);
    const QStringList notes = notesAfter(records(), mark);
    // The observation line is still written, because a shot was given even though it could not be
    // reduced.
    ASSERT_EQ(notes.size(), 10);
    EXPECT_TRUE(notes[2].endsWith(none));
    EXPECT_EQ(notes[5], CLoadStr(21215) + none);
}
