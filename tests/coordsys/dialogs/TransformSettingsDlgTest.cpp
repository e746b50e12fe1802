// The transformation parameter dialogs driven as a user drives them: rows
// shown, hidden and locked by method, calculation and scale method; the
// Helmert unit conversions; solving on a change; the reset and scale-factor
// actions; OK and Cancel; the match dialog's similarity view and the choice
// of points to transform.
#include "TransformDialogTestSupport.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/TransHelmert.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformSettingsDlg.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"

#include <QImage>

#include <cmath>
#include <functional>

using namespace trdlgtest;

namespace {

// Drives the settings dialogs through scripted modal answers and checks both what the rows show
// and what reaches the caller. Run queues a callback that receives the open dialog, lets the test
// change rows through tree notifications, and takes the callback's return value as the button
// pressed. Rows are found by the address of the field they edit in the dialog's working copies, so
// a test can compare the typed text, the working value and the caller's transformation separately.
// Service hooks, the settings file and the raw record counter are shared with the base fixture and
// have to be set before the dialog runs.
class TransformSettingsDlgTest : public TransformDialogTest
{
protected:
    // Runs the dialog on t; act returns the button it presses.
    int Run(CTransform& t, std::function<int(CTransformSettingsDlg&)> act)
    {
        // The answer has to be queued before the dialog runs, because Run below blocks until the
        // script returns a button. The cast is unchecked, so the settings dialog must be the first
        // modal window to take this answer; questions raised from inside act need answers queued
        // by act itself.
        ModalScript::QueueAnswer([act](CDialog* dlg, const QString&) {
            auto& d = *static_cast<CTransformSettingsDlg*>(dlg);
            d.ShowWindow(SW_SHOW);
            return act(d);
        });
        // A new dialog for each call, so working copies and the changed flag do not carry over
        // between two runs on the same transformation.
        CTransformSettingsDlg dlg;
        return dlg.Run(&t);
    }
    // Selects by item data and then sends the notification by hand, which is what makes the dialog
    // react. A failed ASSERT leaves this helper only, and the test body carries on.
    static void Choose(CTransformSettingsDlg& d, COptionTreeItemComboBox* combo, int data)
    {
        ASSERT_NE(combo, nullptr);
        combo->SelectByData(data, TRUE);
        // Reads the selection back so that a value with no entry in the list fails here and not
        // later as a puzzling row state.
        ASSERT_EQ(int(combo->GetItemData(combo->GetCurSel())), data);
        d.Tree().SendNotify(OTN_ITEMCHANGED, combo);
    }
    // The field pointer must point into the dialog's working copy, since its address is the key to
    // the row; the same member of the caller's transformation would find nothing.
    static void Type(CTransformSettingsDlg& d, const double* field, const QString& text)
    {
        COptionTreeItemEdit* edit = d.EditOf(field);
        ASSERT_NE(edit, nullptr);
        edit->SetEditText(text);
        d.Tree().SendNotify(OTN_ITEMCHANGED, edit);
    }
    // A missing row gives a marker text, so a comparison fails with a readable message where a
    // null pointer would end the test run.
    static QString Shown(CTransformSettingsDlg& d, const double* field)
    {
        COptionTreeItemEdit* edit = d.EditOf(field);
        return edit ? edit->GetEditText() : QStringLiteral("<no row>");
    }
    // A null item counts as not shown. The table test needs this for the GNSS action, which is
    // null while the receiver is off line.
    static bool Shown(COptionTreeItem* item) { return item && !item->IsHidden(); }
};

TEST_F(TransformSettingsDlgTest, RowsShownAndLockedByMethodCalculationAndScaleMethod)
{
    struct Case
    {
        // The first four values are the input; the flags that follow are the expected visibility
        // and locks.
        int method, calculate, scaleMethod, online;
        bool similarity, checks, resetSimilarity, helmert, fromPoint, fromGnss, position, similarityLocked,
            factorsLocked;
    };
    // The lock on the similarity values follows the calculation switch alone: the Helmert row with
    // calculate 1 expects them locked although their category is hidden. Scale methods 1 and 2
    // both show the position and lock the factors, but 1 offers the job point and 2 the GNSS
    // action. With method 2 and calculate 0 the check boxes give way to the reset.
    const Case cases[] = {
        {0, 1, 0, 0, false, false, false, false, false, false, false, true, false},
        {2, 1, 0, 0, true, true, false, false, false, false, false, true, false},
        {2, 0, 1, 0, true, false, true, false, true, false, true, false, true},
        {3, 1, 2, 1, false, false, false, true, false, true, true, true, true},
        {3, 0, 1, 1, false, false, false, true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " calculate " << c.calculate << " scale "
                                        << c.scaleMethod << " online " << c.online);
        // Set before the dialog is built, because the answer decides how many scale methods are
        // listed and whether the GNSS action is created at all.
        transformDlgServices().receiverOnline = [&] { return c.online; };
        CTransform t;
        t.Method = c.method;
        t.Similarity.Calculate = c.calculate;
        t.ScaleFactors.Method = c.scaleMethod;
        Run(t, [&](CTransformSettingsDlg& d) {
            EXPECT_EQ(Shown(d.m_similarityCategory), c.similarity);
            EXPECT_EQ(Shown(d.m_calculateItem), c.similarity);
            EXPECT_EQ(Shown(d.m_calculateScaleItem), c.checks);
            EXPECT_EQ(Shown(d.m_calculateSlopeItem), c.checks);
            EXPECT_EQ(Shown(d.m_resetSimilarityItem), c.resetSimilarity);
            EXPECT_EQ(Shown(d.m_helmertCategory), c.helmert);
            EXPECT_EQ(Shown(d.m_resetHelmertItem), c.helmert);
            EXPECT_EQ(Shown(d.m_fromPointItem), c.fromPoint);
            EXPECT_EQ(Shown(d.m_fromGnssItem), c.fromGnss);
            EXPECT_EQ(Shown(d.m_latitudeItem), c.position);
            EXPECT_EQ(bool(d.EditOf(&d.WorkingSimilarity().Rotation)->IsItemReadOnly()), c.similarityLocked);
            EXPECT_EQ(bool(d.EditOf(&d.WorkingSimilarity().OriginY)->IsItemReadOnly()), c.similarityLocked);
            EXPECT_EQ(bool(d.EditOf(&d.WorkingScale().ScaleGrid)->IsItemReadOnly()), c.factorsLocked);
            EXPECT_EQ(bool(d.EditOf(&d.WorkingScale().ScaleElev)->IsItemReadOnly()), c.factorsLocked);
            // The combined factor is read-only in all of the cases, even where the grid and
            // elevation factors can be typed.
            EXPECT_TRUE(d.m_combinedItem->IsItemReadOnly());
            // The GNSS entry and action exist only with the receiver on line.
            EXPECT_EQ(d.m_scaleMethodItem->GetCount(), c.online ? 3 : 2);
            EXPECT_EQ(d.m_fromGnssItem != nullptr, bool(c.online));
            return IDCANCEL;
        });
    }
}

TEST_F(TransformSettingsDlgTest, ChoosingTheControlMethodSolvesThePairsAtOnce)
{
    CTransform t;
    addTurnedPairs(t.ControlPoints);
    // Solved apart from the dialog on the same pairs. The check for 30 degrees proves that the
    // pairs give a rotation well away from zero, so the comparisons below cannot pass on untouched
    // default values.
    CTransSimilarity expected;
    ASSERT_EQ(expected.Solve(&t.ControlPoints), 0);
    ASSERT_NEAR(expected.Rotation, 30.0, 0.01);

    Run(t, [&](CTransformSettingsDlg& d) {
        // Method 3 comes first to show that a change of method does not solve by itself; the
        // rotation has to stay zero until method 2 is chosen.
        Choose(d, d.m_methodItem, 3);
        EXPECT_EQ(d.WorkingSimilarity().Rotation, 0.0) << "the Helmert method solves nothing";
        Choose(d, d.m_methodItem, 2);
        EXPECT_DOUBLE_EQ(d.WorkingSimilarity().Rotation, expected.Rotation);
        EXPECT_DOUBLE_EQ(d.WorkingSimilarity().Scale, expected.Scale);
        EXPECT_DOUBLE_EQ(d.WorkingSimilarity().TransX, expected.TransX);
        // The row must show the solved value too, so the solve has to refresh the edits as well as
        // the working copy.
        EXPECT_EQ(Shown(d, &d.WorkingSimilarity().Scale), CSurveyUtility::FormatNumber(expected.Scale, 10));
        EXPECT_TRUE(Shown(d.m_similarityCategory));
        // Switching the calculation off unlocks the values and offers the reset.
        Choose(d, d.m_calculateItem, 0);
        EXPECT_FALSE(d.EditOf(&d.WorkingSimilarity().TransX)->IsItemReadOnly());
        EXPECT_TRUE(Shown(d.m_resetSimilarityItem));
        return IDCANCEL;
    });
    EXPECT_EQ(t.Method, 0) << "nothing reaches the job before OK";
    EXPECT_EQ(t.Similarity.Rotation, 0.0);
}

TEST_F(TransformSettingsDlgTest, HelmertEntriesAreStoredInTheirBaseUnits)
{
    CTransform t;
    t.Method = 3;
    Run(t, [&](CTransformSettingsDlg& d) {
        // A reference into the working copy: the addresses of its members find the rows, and
        // reading it after Type shows the value just stored.
        const CTransHelmert& h = d.WorkingHelmert();
        Type(d, &h.Scale, "1.5");
        // Compared exactly, so the expected value is written as the same product the entry should
        // go through: 1.5 typed is stored as 1.5 times 1e-9.
        EXPECT_EQ(h.Scale, 1.5 * 1e-9);
        Type(d, &h.Rx, "3600000");
        // Written as a multiplication by the reciprocal and not as a plain 1, because the
        // comparison is exact and the rounding has to be the same.
        EXPECT_EQ(h.Rx, 3600000 * (1.0 / 3600000));
        EXPECT_EQ(Shown(d, &h.Rx), "3600000.000");
        Type(d, &h.Tz, "-12.5");
        EXPECT_DOUBLE_EQ(h.Tz, -0.0125);
        // The row turns the stored value back into the unit of entry: -12.5 is stored as -0.0125
        // and shown as -12.5 again.
        EXPECT_EQ(Shown(d, &h.Tz), "-12.5");
        return IDOK;
    });
    EXPECT_EQ(t.Helmert.Scale, 1.5 * 1e-9);
    EXPECT_DOUBLE_EQ(t.Helmert.Tz, -0.0125);
}

TEST_F(TransformSettingsDlgTest, UntouchedParametersKeepTheirFullPrecision)
{
    CTransform t;
    t.Method = 2;
    t.Similarity.Calculate = 0;
    // These values have more digits than their rows show, so a dialog that read all rows back from
    // their text would lose some of them.
    t.Similarity.Rotation = 12.3456789012;
    t.Similarity.SlopeX = 1.23456789e-4;
    t.Similarity.OriginX = 1234.56789;
    Run(t, [&](CTransformSettingsDlg& d) {
        const CTransSimilarity& s = d.WorkingSimilarity();
        // 0.3456789012 degrees is 20.740734072 minutes, and 0.740734072 minutes is 44.444044
        // seconds, shown with five decimals. Reading that text back would give about
        // 12.3456789000, which the exact check on the rotation below would catch.
        EXPECT_EQ(Shown(d, &s.Rotation), QString::fromUtf8("12°20'44.44404\""));
        // A change in one row must store that row alone; the rotation is checked straight after it
        // for its old digits.
        Type(d, &s.TransX, "10.25");
        EXPECT_EQ(s.TransX, 10.25);
        EXPECT_EQ(s.Rotation, 12.3456789012);
        Type(d, &s.Rotation, QString::fromUtf8("12°30'00\""));
        EXPECT_DOUBLE_EQ(s.Rotation, 12.5);
        return IDOK;
    });
    EXPECT_DOUBLE_EQ(t.Similarity.Rotation, 12.5);
    EXPECT_EQ(t.Similarity.SlopeX, 1.23456789e-4);
    EXPECT_EQ(t.Similarity.OriginX, 1234.56789);
}

TEST_F(TransformSettingsDlgTest, OkHandsOverSavesAndLogsOnlyAfterAnAction)
{
    struct Case
    {
        bool act;
        int rawRecords;
    };
    // The same edits run twice, without and with an action, and only the count of raw records may
    // differ.
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        rawRecords = 0;
        // Removes what the previous pass saved, so that the check for a saved file speaks for this
        // pass.
        QFile::remove(settingsPath());
        CTransform t;
        t.ScaleFactors.Method = 1;
        t.ScaleFactors.Latitude = 40;
        t.ScaleFactors.Longitude = -105;
        t.ScaleFactors.Height = 1600;
        Run(t, [&](CTransformSettingsDlg& d) {
            // Method 0 hides the position and frees the factors for typing, so it has to be chosen
            // before the grid factor is entered. After OK the latitude, longitude and height of
            // the job are zero, not the old 40, -105 and 1600.
            Choose(d, d.m_scaleMethodItem, 0);
            EXPECT_FALSE(Shown(d.m_latitudeItem));
            Type(d, &d.WorkingScale().ScaleGrid, "0.9996");
            if (c.act) {
                // Queued before the click, because the reset asks while the notification is still
                // being handled. Even a refused reset counts as an action: this pass expects one
                // raw record.
                ModalScript::QueueAnswer(IDCANCEL); // keep the Helmert values
                d.Tree().SendNotify(OTN_CLICK, d.m_resetHelmertItem);
            }
            return IDOK;
        });
        EXPECT_EQ(t.ScaleFactors.Method, 0);
        EXPECT_EQ(t.ScaleFactors.ScaleGrid, 0.9996);
        EXPECT_EQ(t.ScaleFactors.Latitude, 0.0);
        EXPECT_EQ(t.ScaleFactors.Longitude, 0.0);
        EXPECT_EQ(t.ScaleFactors.Height, 0.0);
        EXPECT_TRUE(settingsSaved());
        EXPECT_EQ(rawRecords, c.rawRecords);
        // Loading into a fresh transformation shows that the factor went to the settings file and
        // not just into t.
        CTransform back;
        ASSERT_EQ(back.LoadSettings(QString()), 1);
        EXPECT_EQ(back.ScaleFactors.ScaleGrid, 0.9996);
    }
}

// OK whose save the disk refuses tells it once, with the reason; the old
// settings file stays.
TEST_F(TransformSettingsDlgTest, OkWhoseSaveIsRefusedIsTold)
{
    EachRefusedSave(CTransformSettingsDlg::TextTitle, [this] {
        CTransform t;
        // Nothing is edited: OK alone has to attempt the save.
        Run(t, [](CTransformSettingsDlg&) { return IDOK; });
    });
}

TEST_F(TransformSettingsDlgTest, CancelAsksOnlyAfterAnAction)
{
    CTransform t;
    t.Method = 2;
    t.Similarity.Calculate = 0;
    t.Similarity.TransX = 5;
    // A typed value alone does not count as a change: no question.
    EXPECT_EQ(Run(t, [&](CTransformSettingsDlg& d) {
                  Type(d, &d.WorkingSimilarity().TransX, "7");
                  return IDCANCEL;
              }),
              IDCANCEL);
    // Reset taken, then Cancel refused once and accepted the second time.
    int asked = 0;
    // Queues one answer to the question about leaving. The answer is captured by value because the
    // parameter is gone by the time the question comes up, while the counter is shared by
    // reference.
    const auto leave = [&](int answer) {
        ModalScript::QueueAnswer([&asked, answer](CDialog*, const QString& text) {
            ++asked;
            EXPECT_TRUE(text.contains(CLoadStr(CTransformSettingsDlg::TextAskLeave)));
            return answer;
        });
    };
    EXPECT_EQ(Run(t, [&](CTransformSettingsDlg& d) {
                  // This first answer confirms the reset itself; the questions about leaving are
                  // queued separately afterwards.
                  ModalScript::QueueAnswer(IDOK);
                  d.Tree().SendNotify(OTN_CLICK, d.m_resetSimilarityItem);
                  EXPECT_EQ(d.WorkingSimilarity().TransX, 0.0);
                  EXPECT_EQ(d.IsChanged(), 1);
                  leave(IDCANCEL);
                  // Called directly so that the refusal can be seen while the script still holds
                  // the dialog: it must stay visible with its working values.
                  d.OnCancel();
                  EXPECT_TRUE(d.IsWindowVisible());
                  // Returning IDCANCEL makes the dialog ask once more, so the accepting answer
                  // must already be waiting.
                  leave(IDOK);
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_EQ(asked, 2);
    // Neither the typed 7 of the first run nor the reset to 0 of the second reaches the job.
    EXPECT_EQ(t.Similarity.TransX, 5.0);
    EXPECT_FALSE(settingsSaved());
}

TEST_F(TransformSettingsDlgTest, FactorsFromAJobPointOrTheGnssPosition)
{
    transformDlgServices().receiverOnline = [] { return 1; };
    // A point scale that depends on latitude alone makes the result easy to follow: latitude 40
    // gives 0.99996, and the grid factor is its reciprocal, about 1.00004.
    transformServices().pointScale = [](double lat, double) { return 1.0 - lat * 1e-6; };
    // Empty to begin with, which stands for a point choice that was given up. The hook reads it by
    // reference, so each later assignment changes what the next click picks.
    std::optional<TransformDlgPoint> picked;
    transformDlgServices().pickJobPoint = [&] { return picked; };
    int measured = 0;
    transformDlgServices().runMeasureCommand = [&](int command) {
        EXPECT_EQ(command, 33);
        // The first measurement reports 0 for failure and later ones report 1, so the two clicks
        // on the GNSS action take different paths.
        return ++measured == 1 ? 0 : 1;
    };
    transformDlgServices().measuredPosition = [](double* lat, double* lon, double* h) {
        *lat = 20;
        *lon = -100;
        *h = 50;
        return true;
    };
    CTransform t;
    t.ScaleFactors.Method = 1;
    Run(t, [&](CTransformSettingsDlg& d) {
        const CTransScale& s = d.WorkingScale();
        d.Tree().SendNotify(OTN_CLICK, d.m_fromPointItem); // nothing chosen
        EXPECT_EQ(s.Latitude, 0.0);
        // The false marks a point without a geodetic position: the dialog must say so and leave
        // the latitude at zero.
        picked = TransformDlgPoint{"P1", "", 1, 2, 3, false, 0, 0, 0};
        ModalScript::QueueAnswer([](CDialog*, const QString& text) {
            EXPECT_TRUE(text.contains(CLoadStr(CTransformSettingsDlg::TextNoGeodetic)));
            return IDOK;
        });
        d.Tree().SendNotify(OTN_CLICK, d.m_fromPointItem);
        EXPECT_EQ(s.Latitude, 0.0);
        picked = TransformDlgPoint{"P2", "", 1, 2, 3, true, 40, -105, 1600};
        d.Tree().SendNotify(OTN_CLICK, d.m_fromPointItem);
        EXPECT_EQ(s.Latitude, 40.0);
        EXPECT_EQ(s.Height, 1600.0);
        EXPECT_DOUBLE_EQ(s.ScaleGrid, 1.0 / (1.0 - 40e-6));
        EXPECT_EQ(d.m_latitudeItem->GetEditText(), QString::fromUtf8("N40°00'00.00000\""));

        // The method has to change first, since the GNSS action belongs to method 2. The position
        // from the job point is kept, as the check for 40 after the failed measurement shows.
        Choose(d, d.m_scaleMethodItem, 2);
        d.Tree().SendNotify(OTN_CLICK, d.m_fromGnssItem); // measurement failed
        EXPECT_EQ(s.Latitude, 40.0);
        d.Tree().SendNotify(OTN_CLICK, d.m_fromGnssItem);
        EXPECT_EQ(s.Latitude, 20.0);
        EXPECT_DOUBLE_EQ(s.ScaleGrid, 1.0 / (1.0 - 20e-6));
        return IDOK;
    });
    EXPECT_EQ(t.ScaleFactors.Latitude, 20.0);
    EXPECT_EQ(t.ScaleFactors.Method, 2);
}

TEST_F(TransformSettingsDlgTest, AFailedSolveIsNotCommitted)
{
    // Geodetic pairs whose conversion is busy cannot be solved.
    transformServices().wgsToGrid = [](double, double, double, double*, double*, double*) { return 4; };
    CTransform t;
    t.Similarity.Rotation = 7.5;
    CCtrlPnt p;
    // Y carries the latitude and X the longitude of the source point.
    p.SourceY = 40;
    p.SourceX = -105;
    for (int i = 0; i < 3; ++i)
        t.ControlPoints.Add(&p, 0);
    Run(t, [&](CTransformSettingsDlg& d) {
        Choose(d, d.m_methodItem, 2);
        // Queued after the method is chosen, so the message is expected when OK is pressed and not
        // at the choice.
        ModalScript::QueueAnswer([](CDialog*, const QString& text) {
            EXPECT_TRUE(text.contains(CLoadStr(CTransformSettingsDlg::TextSolveFailed)));
            return IDOK;
        });
        return IDOK;
    });
    // OK still commits the chosen method; just the unsolved similarity keeps its earlier rotation.
    EXPECT_EQ(t.Method, 2);
    EXPECT_EQ(t.Similarity.Rotation, 7.5);
}

TEST_F(TransformSettingsDlgTest, MatchSimilarityViewSolvesTheCallersCopy)
{
    // Without a similarity or without pairs Run returns 3 at once; no answer is queued here, so no
    // dialog may open.
    CTransformSettingsRTSDlg none;
    CTransControl pairs;
    EXPECT_EQ(none.Run(nullptr, &pairs), 3);
    CTransSimilarity rts;
    EXPECT_EQ(none.Run(&rts, nullptr), 3);

    addTurnedPairs(pairs);
    // With the scale calculation off, the solve holds the scale at exactly 1, which gives the
    // check box below something to change.
    rts.CalculateScale = 0;
    ASSERT_EQ(rts.Solve(&pairs), 0);
    EXPECT_EQ(rts.Scale, 1.0);
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto& d = *static_cast<CTransformSettingsRTSDlg*>(dlg);
        // Rows are looked up by addresses inside rts itself: this view edits the caller's object
        // directly, so new values can be read from it before OK.
        EXPECT_TRUE(d.EditOf(&rts.Rotation)->IsItemReadOnly());
        EXPECT_TRUE(d.EditOf(&rts.TransX)->IsItemReadOnly());
        // SetCheck alone changes the box; the notification is what stores the flag and solves
        // again, moving the scale from 1 to about 1.0002.
        d.m_rtsScaleItem->SetCheck(TRUE);
        d.Tree().SendNotify(OTN_ITEMCHANGED, d.m_rtsScaleItem);
        EXPECT_NEAR(rts.Scale, 1.0002, 1e-6);
        EXPECT_EQ(d.EditOf(&rts.Scale)->GetEditText(), CSurveyUtility::FormatNumber(rts.Scale, 10));
        return IDOK;
    });
    CTransformSettingsRTSDlg dlg;
    EXPECT_EQ(dlg.Run(&rts, &pairs), IDOK);
    EXPECT_EQ(rts.CalculateScale, 1);
}

TEST_F(TransformSettingsDlgTest, SelectDialogRangeFollowsTheSecondBox)
{
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto& d = *static_cast<CTransformSelectDlg*>(dlg);
        EXPECT_FALSE(d.RangeEdit().IsWindowEnabled());
        d.SecondBox().SetCheck(1);
        // Setting the check from code does not run the click handler, so it is called by hand
        // after each change of the box.
        d.OnSecondClicked();
        EXPECT_TRUE(d.RangeEdit().IsWindowEnabled());
        d.RangeEdit().SetWindowText("1-20");
        // Leaving the edit is what copies its text to the range. Clearing the second box must
        // empty both the text and the stored range, or an old range would outlive the choice.
        d.OnRangeLeft();
        EXPECT_EQ(d.m_range, "1-20");
        d.SecondBox().SetCheck(0);
        d.OnSecondClicked();
        EXPECT_EQ(d.m_range, "");
        EXPECT_EQ(d.RangeEdit().GetWindowText(), "");
        EXPECT_FALSE(d.RangeEdit().IsWindowEnabled());
        d.FirstBox().SetCheck(1);
        d.SecondBox().SetCheck(1);
        d.OnSecondClicked();
        // The handler for leaving the edit is not called this time, so the expected range 5,7
        // proves that OK reads the box itself.
        d.RangeEdit().SetWindowText("5,7");
        return IDOK;
    });
    CTransformSelectDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_first, 1);
    EXPECT_EQ(dlg.m_second, 1);
    EXPECT_EQ(dlg.m_range, "5,7");
}

TEST_F(TransformSettingsDlgTest, Screenshots)
{
    transformDlgServices().receiverOnline = [] { return 1; };
    // One picture each for the similarity and the Helmert rows; calculation off and scale method 1
    // bring up the reset, the position rows and the job point action as well.
    for (int method : {2, 3}) {
        dlgtest::App().SetScreen(480, 640, true);
        CTransform t;
        t.Method = method;
        t.Similarity.Calculate = 0;
        t.ScaleFactors.Method = 1;
        Run(t, [&](CTransformSettingsDlg& d) {
            d.MoveWindow(0, 0, 480, 640);
            // Lets pending layout and paint events run, since a grab straight after the move could
            // catch the old layout.
            dlgtest::Pump(50);
            d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() +
                                                 QString("/transform_settings_method%1.png").arg(method));
            EXPECT_TRUE(d.Tree().IsWindowVisible());
            // Guards against a collapsed layout: the tree has to take more than 300 of the 640
            // pixels of height.
            EXPECT_GT(d.Tree().GetWindowRect().Height(), 300);
            return IDCANCEL;
        });
    }
    dlgtest::App().SetScreen(480, 640, true);
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto& d = *static_cast<CTransformSelectDlg*>(dlg);
        d.MoveWindow(0, 0, 480, 640);
        dlgtest::Pump(50);
        d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/transform_select.png");
        EXPECT_GT(d.RangeEdit().GetWindowRect().Width(), 400);
        return IDCANCEL;
    });
    CTransformSelectDlg select;
    select.DoModal();
}

} // namespace
