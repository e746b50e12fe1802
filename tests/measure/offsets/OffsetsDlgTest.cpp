// The total-station and GNSS offsets dialogs driven through their controls,
// and the offset texts and typed entries they rest on: values shown as the
// user entered them, entries formatted on leaving a field, the running state
// switched on by a typed value, reckoning and direction buttons, clearing,
// refused entries reported and returned to, and the caller's offsets
// touched only by a successful OK.

#include "../../ui/dialogs/DialogTestSupport.h"

#include "measure/offsets/OffsetsDlg.h"
#include "support/OffsetsCompare.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace dlgtest;

namespace {

// Fixture whose Run hands a dialog the caller's offsets and runs act while the dialog is up. The
// controls exist only during that time, so act gathers their texts and flags into locals and the
// test compares them after Run returns. Leave and Click are the two ways act works the controls.
class OffsetsDlgTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        units.SetUnitLen(UL_Metre, 0);
        units.SetPrecLen(3, 0);
        ASSERT_TRUE(help.isValid());
        QFile page(help.filePath("GroupCodes.htm"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
        host.helpFolder = help.path() + "/";
    }
    QString Len(double v) const { return units.FormatLength(v, 0, UL_Job, UL_Job, -1); }
    QString Ang(double v) const { return units.FormatAngle(v, 0, UA_DecDeg, UA_Job, -1); }

    // Runs the dialog on the caller's offsets; act drives it once it is up
    // and gives the answer.
    template <class Dlg>
    int Run(Dlg& dlg, COffsets& caller, std::function<int()> act)
    {
        // Units, offsets and the queued answer must all be in place before DoModal, which is the
        // call that uses them. The queue holds a copy of act, but whatever act captured by
        // reference has to live until DoModal returns.
        dlg.SetUnits(&units);
        dlg.SetOffsets(&caller);
        ModalScript::QueueAnswer([act](CDialog*, const QString&) { return act(); });
        return dlg.DoModal();
    }
    // The next message box: its text is kept, it is closed.
    void Record()
    {
        ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
            messages.append(text);
            return 0;
        });
    }
    static void Leave(COffsetsDlgBase& dlg, int index, const QString& typed)
    {
        dlg.Edit(index).SetWindowText(typed);
        dlg.Edit(index).OnFocusOut();
    }
    // The high word of the WM_COMMAND parameter is zero, which is BN_CLICKED, so passing the bare
    // id reads as a button click without focus or mouse.
    static void Click(CWnd& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, WPARAM(id), 0); }

    // Dialogs get a pointer to this object, so a unit change inside a test applies to the dialogs
    // run after it.
    CSurveyUtility units;
    // Filled by Record and kept for the whole test, so a test that loops over cases has to clear
    // it before the next case.
    QStringList messages;
    QTemporaryDir help;
};

TEST_F(OffsetsDlgTest, TsValuesShowAsEnteredAndComeBackUnchanged)
{
    EXPECT_EQ(Len(1.2), "1.200m") << "metres, three places: the job defaults";
    COffsets caller;
    caller.SetFromInst(0);
    caller.SetTsValues(-1.2, 2.0, -0.3);
    caller.SetRunningState(COffsets::EveryShot);
    COffsetsTSDlg dlg;
    QString entries[3], captions[3];
    int flags[3] = {};
    // Slots 0 to 2 hold the state buttons, slot 3 reckoning button 1 and slot 4 reckoning button
    // 0. EveryShot reckoned from the target therefore reads 1, 0, 0, 0, 1.
    int checked[5] = {};
    EXPECT_EQ(Run(dlg, caller,
                  [&] {
                      for (int i = 0; i < 3; ++i) {
                          entries[i] = dlg.Edit(i).GetWindowText();
                          flags[i] = dlg.GetDirectionFlag(i);
                          captions[i] = dlg.DirectionButton(i).GetWindowText();
                          checked[i] = dlg.StateButton(i).GetCheck();
                      }
                      checked[3] = dlg.ReckoningButton(1).GetCheck();
                      checked[4] = dlg.ReckoningButton(0).GetCheck();
                      return IDOK;
                  }),
              IDOK);
    // From the target: stored -1.2 is forward 1.2, stored 2.0 is left 2.
    EXPECT_EQ(entries[0], "1.200m");
    EXPECT_EQ(entries[1], "2.000m");
    EXPECT_EQ(entries[2], "0.300m");
    // Flag 1 means forward, right or up, and 0 means back, left or down. Reckoning from the target
    // turns the two horizontal signs round, so stored -1.2 gives 1 and stored 2.0 gives 0. The
    // height is not turned: stored -0.3 gives 0.
    EXPECT_EQ((std::vector<int>{flags[0], flags[1], flags[2]}), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(captions[0], CLoadStr(20969));
    EXPECT_EQ(captions[1], CLoadStr(20968));
    EXPECT_EQ(captions[2], CLoadStr(20972));
    EXPECT_EQ((std::vector<int>(checked, checked + 5)), (std::vector<int>{1, 0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(caller.StoredFwdBack(), -1.2);
    EXPECT_DOUBLE_EQ(caller.StoredRightLeft(), 2.0);
    EXPECT_DOUBLE_EQ(caller.StoredUpDown(), -0.3);
    EXPECT_EQ(dlg.GetTitle(), CLoadStr(COffsetsDlgBase::TextTitle));
    EXPECT_TRUE(dlg.GetHelpPage().endsWith("GroupCodes.htm"));

    // Feet and eighths of an inch round what they show; an entry left as
    // shown keeps the value it stands for.
    units.SetUnitLen(UL_IntlFeetInches, 0);
    COffsetsTSDlg feet;
    COffsetsGNSSDlg feetGnss;
    caller.SetGnssValues(12.3456789, 1.2, -0.3);
    // 1.2 m is 47.244 inches, which rounds to 47.25 at an eighth of an inch, or 1.20015 m. Storing
    // the shown text again would therefore fail the comparisons below. Both dialogs share one
    // caller, so the total-station values must also survive the GNSS dialog's OK.
    EXPECT_EQ(Run(feet, caller, [] { return IDOK; }), IDOK);
    EXPECT_EQ(Run(feetGnss, caller, [] { return IDOK; }), IDOK);
    EXPECT_DOUBLE_EQ(caller.StoredFwdBack(), -1.2);
    EXPECT_DOUBLE_EQ(caller.StoredRightLeft(), 2.0);
    EXPECT_DOUBLE_EQ(caller.StoredUpDown(), -0.3);
    EXPECT_DOUBLE_EQ(caller.GetDirection(), 12.3456789);
    EXPECT_DOUBLE_EQ(caller.GetHzDist(), 1.2);
    EXPECT_DOUBLE_EQ(caller.GetVtDist(), -0.3);
}

TEST_F(OffsetsDlgTest, LeavingAFieldFormatsItAndATypedValueSwitchesOffsetsOn)
{
    struct Case
    {
        const char* name;
        bool gnss;
        int field;
        // 2 is off and 0 is every shot, as the case names tell; 1 is the state a typed value moves
        // to from off. The same numbers index the state buttons, which lets onButton be compared
        // with stateAfter.
        int stateBefore;
        QString typed;
        QString shown; // empty: as typed
        int stateAfter;
    };
    // An accepted distance switches offsets on when they were off, but leaves a state that is
    // already on alone, so every shot stays 0. A refused entry changes neither the text nor the
    // state. The GNSS direction is accepted and formatted without switching anything on.
    const Case cases[] = {
        {"ts forward while off", false, 0, 2, "2.5", "2.500m", 1},
        {"ts up while off", false, 2, 2, "0.25", "0.250m", 1},
        {"ts while every shot", false, 1, 0, "1", "1.000m", 0},
        {"ts refused entry stays as typed", false, 0, 2, "abc", "", 2},
        {"gnss horizontal while off", true, 1, 2, "10", "10.000m", 1},
        {"gnss negative vertical keeps its sign", true, 2, 2, "-2", "-2.000m", 1},
        {"gnss direction does not switch on", true, 0, 2, "45", "", 2},
        {"gnss refused distance stays as typed", true, 1, 2, "1..2", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COffsets caller;
        caller.SetRunningState(c.stateBefore);
        COffsetsTSDlg ts;
        COffsetsGNSSDlg gnss;
        COffsetsDlgBase& dlg = c.gnss ? static_cast<COffsetsDlgBase&>(gnss) : ts;
        QString shown;
        // Starting at -1 makes the checks fail when act did not run or no state button is checked.
        int state = -1, onButton = -1;
        auto act = [&] {
            Leave(dlg, c.field, c.typed);
            shown = dlg.Edit(c.field).GetWindowText();
            state = dlg.GetWorkingCopy().GetRunningState();
            for (int i = 0; i < 3; ++i)
                if (dlg.StateButton(i).GetCheck())
                    onButton = i;
            return IDCANCEL;
        };
        if (c.gnss)
            Run(gnss, caller, act);
        else
            Run(ts, caller, act);
        const QString expected = QString(c.shown).isEmpty() ? c.typed : c.shown;
        // The direction row leaves shown empty although its entry is accepted, because the
        // formatted text depends on the job's angle unit. This condition picks out that row and
        // expects Ang(45.0); the other rows with an empty shown expect the text as typed.
        EXPECT_EQ(shown, c.gnss && c.field == 0 && QString(c.shown).isEmpty() && c.typed == "45" ? Ang(45.0) : expected);
        EXPECT_EQ(state, c.stateAfter);
        EXPECT_EQ(onButton, c.stateAfter) << "the button shown on follows the state";
        EXPECT_EQ(caller.GetRunningState(), c.stateBefore) << "cancel keeps the caller's state";
    }
}

TEST_F(OffsetsDlgTest, ButtonsSetStateClearFieldsAndFlipSigns)
{
    COffsets caller;
    caller.SetRunningState(COffsets::Off);
    caller.SetTsValues(1.0, 0.5, 0.2);
    COffsetsTSDlg dlg;
    QString cleared;
    int stateAfterClear = -1;
    ASSERT_EQ(Run(dlg, caller,
                  [&] {
                      Click(dlg, COffsetsTSDlg::IdClear[2]);
                      cleared = dlg.Edit(2).GetWindowText();
                      // Read straight after the clear, because the every-shot click below would
                      // hide a state change made by clearing.
                      stateAfterClear = dlg.GetWorkingCopy().GetRunningState();
                      Click(dlg, COffsetsDlgBase::IdEveryShot);
                      Click(dlg, COffsetsTSDlg::IdDirection[1]); // right becomes left
                      Click(dlg, COffsetsTSDlg::IdFromTarget);   // reckoned from the target
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(cleared, "0.000m");
    EXPECT_EQ(stateAfterClear, COffsets::Off) << "clearing does not switch offsets on";
    EXPECT_EQ(caller.GetRunningState(), COffsets::EveryShot);
    EXPECT_EQ(caller.GetFromInst(), 0);
    // Seen from the target, forward 1 and left 0.5 are back 1 and right 0.5
    // from the instrument.
    EXPECT_DOUBLE_EQ(caller.StoredFwdBack(), -1.0);
    EXPECT_DOUBLE_EQ(caller.StoredRightLeft(), 0.5);
    EXPECT_DOUBLE_EQ(caller.StoredUpDown(), 0.0);

    // The GNSS clear buttons; an emptied entry counts 0.
    COffsets g;
    g.SetGnssValues(30.0, 10.0, -2.0);
    COffsetsGNSSDlg gnss;
    QString direction;
    ASSERT_EQ(Run(gnss, g,
                  [&] {
                      Click(gnss, COffsetsGNSSDlg::IdClear[0]);
                      direction = gnss.Edit(0).GetWindowText();
                      // The field is emptied without being left, so OK itself has to read the
                      // empty text as 0. The vertical distance is untouched and keeps its minus
                      // sign.
                      gnss.Edit(1).SetWindowText(QString());
                      Click(gnss, COffsetsDlgBase::IdNextShot);
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(direction, Ang(0.0));
    EXPECT_EQ(g.GetDirection(), 0.0);
    EXPECT_EQ(g.GetHzDist(), 0.0);
    EXPECT_DOUBLE_EQ(g.GetVtDist(), -2.0);
    EXPECT_EQ(g.GetRunningState(), COffsets::NextShotOnly);
}

TEST_F(OffsetsDlgTest, RefusedEntryIsNamedReturnedToAndNothingIsStored)
{
    // A refused OK must leave the dialog standing, so this test drives a real modal run through
    // WhenModalUp instead of using Run, whose queued answer would end the dialog.
    RealModalRuns real;
    struct Case
    {
        const char* name;
        bool gnss;
        int field;
        QString typed;
    };
    const Case cases[] = {
        {"ts right/left", false, 1, "1.2.3"},
        {"gnss direction", true, 0, "north-ish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        COffsets caller;
        caller.SetTsValues(0.7, -0.1, 0.0);
        caller.SetGnssValues(12.0, 3.0, 1.0);
        const COffsets before = caller;
        COffsetsTSDlg ts;
        COffsetsGNSSDlg gnss;
        COffsetsDlgBase& dlg = c.gnss ? static_cast<COffsetsDlgBase&>(gnss) : ts;
        dlg.SetUnits(&units);
        dlg.SetOffsets(&caller);
        bool focused = false;
        int selStart = -1, selEnd = -1;
        WhenModalUp([&] {
            // In the total-station case the good 5 comes before the refused field 1, so storing
            // field by field would change the caller's 0.7. In the GNSS case field 0 is itself the
            // refused one, and the next line overwrites the 90.
            dlg.Edit(0).SetWindowText(c.gnss ? "90" : "5");
            dlg.Edit(c.field).SetWindowText(c.typed);
            Record();
            dlg.OnOK();
            focused = CWnd::GetFocus() == &dlg.Edit(c.field);
            dlg.Edit(c.field).GetSel(&selStart, &selEnd);
            dlg.OnCancel();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_FALSE(messages[0].isEmpty()) << "the entry's reason is shown";
        EXPECT_TRUE(focused);
        EXPECT_EQ(selStart, 0);
        // The whole entry is selected, 0 to 5 for "1.2.3", so the next key typed replaces it.
        EXPECT_EQ(selEnd, c.typed.size());
        qvtest::ExpectSameOffsets(caller, before);
    }
}

TEST_F(OffsetsDlgTest, CancelLeavesTheCallerAsItWas)
{
    COffsets caller;
    caller.SetRunningState(COffsets::Off);
    caller.SetTsValues(0.4, 0.0, 0.0);
    caller.SetGnssValues(5.0, 1.0, 0.0);
    const COffsets before = caller;
    // Each dialog: a typed value and a button, then Cancel.
    const std::function<int()> runs[] = {
        [&] {
            COffsetsTSDlg d;
            return Run(d, caller, [&] {
                // This changes the working copy twice, in its forward value and in its state,
                // which leaves Off. The reckoning click then adds a third difference that Cancel
                // must drop.
                Leave(d, 0, "9");
                Click(d, COffsetsTSDlg::IdFromTarget);
                return IDCANCEL;
            });
        },
        [&] {
            COffsetsGNSSDlg d;
            return Run(d, caller, [&] {
                Leave(d, 1, "9");
                Click(d, COffsetsDlgBase::IdEveryShot);
                return IDCANCEL;
            });
        },
    };
    for (const auto& run : runs) {
        EXPECT_EQ(run(), IDCANCEL);
        qvtest::ExpectSameOffsets(caller, before);
    }
}

TEST_F(OffsetsDlgTest, TemplateFollowsTheScreenOrientation)
{
    App().landscape = 1;
    // A new dialog is built for each check, so the result holds whether the id is picked on
    // construction or on the call.
    EXPECT_EQ(COffsetsTSDlg().GetTemplateId(), 3585u);
    EXPECT_EQ(COffsetsGNSSDlg().GetTemplateId(), 3599u);
    App().landscape = 0;
    EXPECT_EQ(COffsetsTSDlg().GetTemplateId(), 3584u);
    EXPECT_EQ(COffsetsGNSSDlg().GetTemplateId(), 3598u);
}

TEST_F(OffsetsDlgTest, ParseTsOffsetsOverSignsReckoningAndEmptyEntries)
{
    struct Case
    {
        const char* name;
        int fromInst;
        QString texts[3];
        int signs[3];
        double stored[3];
        // Given as seen from the chosen end: back 2 from the target is stored as +2 and still
        // reads 0. A stored 0 reads 1, even when back was chosen.
        int shownPositive; // forward/back sign flag the getter gives back
    };
    // Stored values are as seen from the instrument. Sign flag 1 keeps the typed value and 0
    // negates it; reckoning from the target then negates forward/back and right/left, but not
    // up/down. Forward 1.2, right 0.5 and down 0.1 from the target thus become -1.2, -0.5 and
    // -0.1.
    const Case cases[] = {
        {"all forward from instrument", 1, {"1", "2", "3"}, {1, 1, 1}, {1, 2, 3}, 1},
        {"back, left, down", 1, {"1", "2", "3"}, {0, 0, 0}, {-1, -2, -3}, 0},
        {"back 2 from the target is away from the instrument", 0, {"2.0", "", ""}, {0, 1, 1}, {2, 0, 0}, 0},
        {"forward 1.2 from the target", 0, {"1.2", "0.5", "0.1"}, {1, 1, 0}, {-1.2, -0.5, -0.1}, 1},
        {"empty entries are 0", 1, {"", " ", ""}, {0, 0, 0}, {0, 0, 0}, 1},
        {"a typed sign multiplies with the choice", 1, {"-1", "", ""}, {0, 1, 1}, {1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COffsets o;
        o.SetFromInst(c.fromInst);
        o.SetGnssValues(7.0, 8.0, 9.0);
        int failed = -1;
        QString error;
        ASSERT_EQ(o.ParseTsOffsets(c.texts[0], c.texts[1], c.texts[2], c.signs[0], c.signs[1], c.signs[2], &failed,
                                   &error, &units),
                  1)
            << error.toStdString();
        EXPECT_DOUBLE_EQ(o.StoredFwdBack(), c.stored[0]);
        EXPECT_DOUBLE_EQ(o.StoredRightLeft(), c.stored[1]);
        EXPECT_DOUBLE_EQ(o.StoredUpDown(), c.stored[2]);
        EXPECT_EQ(o.GetHzDist(), 8.0) << "the GNSS values are not touched";
        double magnitude = 0;
        int positive = -1;
        o.GetFwdBack(&magnitude, &positive);
        EXPECT_EQ(positive, c.shownPositive);
        EXPECT_DOUBLE_EQ(magnitude, std::fabs(c.stored[0]));
    }

    // The first refused entry is named; nothing is stored.
    COffsets o;
    o.SetTsValues(1, 1, 1);
    int failed = -1;
    QString error;
    // Fields 1 and 2 are both unreadable, and the index reported is that of the first. The good 2
    // ahead of them must not be stored either, so forward/back stays 1.
    EXPECT_EQ(o.ParseTsOffsets("2", "x", "y", 1, 1, 1, &failed, &error, &units), 0);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(o.StoredFwdBack(), 1.0);
    EXPECT_EQ(o.ParseTsOffsets("2", "3", "?", 1, 1, 1, nullptr, &error, &units), 0);
    EXPECT_EQ(o.StoredRightLeft(), 1.0);
    EXPECT_EQ(o.ParseGnssOffsets("10", "zz", "1", &failed, &error, &units), 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(o.GetDirection(), 0.0);
    ASSERT_EQ(o.ParseGnssOffsets("90", "", "-2", &failed, &error, &units), 1);
    EXPECT_DOUBLE_EQ(o.GetDirection(), 90.0);
    EXPECT_EQ(o.GetHzDist(), 0.0);
    EXPECT_DOUBLE_EQ(o.GetVtDist(), -2.0);
}

TEST_F(OffsetsDlgTest, ComponentAndSummaryTexts)
{
    COffsets o;
    o.SetFromInst(0);
    o.SetTsValues(2.0, -0.5, 0.0); // seen from the target: back 2, right 0.5
    QString t;
    // The fourth argument decides whether a colon follows the label. A width of 12 fills label and
    // colon with spaces up to 12 characters before the value starts, while -1 adds no padding.
    o.FormatComponent(&t, 0, COffsets::FwdBack, 1, 12, &units);
    const QString back = CLoadStr(16462) + ":";
    EXPECT_EQ(t, back + QString(12 - back.size(), ' ') + "2.000m");
    o.FormatComponent(&t, 0, COffsets::RightLeft, 0, -1, &units);
    EXPECT_EQ(t, CLoadStr(15107) + "0.500m");
    o.FormatComponent(&t, 0, COffsets::Orientation, 1, -1, &units);
    EXPECT_EQ(t, CLoadStr(16460) + ":");
    o.FormatComponent(&t, 0, COffsets::UpDown, 0, -1, &units);
    EXPECT_EQ(t, CLoadStr(16463) + "0.000m");
    o.FormatComponent(&t, 1, COffsets::FwdBack, 1, -1, &units);
    EXPECT_EQ(t, "") << "kind 1 has no components";
    // A component that is 0 leaves a dash in the summary, here the height. In the GNSS summary
    // below, the horizontal distance of 0 gives the dash, and the direction of 10 adds no text of
    // its own.
    o.FormatSummary(&t, 0);
    EXPECT_EQ(t, CLoadStr(16474) + " " + CLoadStr(16475) + " - ");
    o.SetGnssValues(10.0, 0.0, -1.0);
    o.FormatSummary(&t, 1);
    EXPECT_EQ(t, "- " + CLoadStr(16472));
    o.SetRunningState(COffsets::Off);
    o.FormatComponent(&t, 0, COffsets::FwdBack, 1, -1, &units);
    EXPECT_EQ(t, "") << "off: nothing to show";
    // The expected texts above are built from the same string resources as the results, so an
    // empty resource would match itself unnoticed. This loop rules that out.
    for (int id : {15107, 15108, 16459, 16460, 16461, 16462, 16463, 16464, 16471, 16472, 16473, 16474, 16475, 16476,
                   16477, 16478})
        EXPECT_FALSE(CLoadStr(id).isEmpty()) << id;
}

TEST_F(OffsetsDlgTest, Screenshots)
{
    COffsets caller;
    caller.SetRunningState(COffsets::NextShotOnly);
    caller.SetTsValues(1.25, -0.4, 0.1);
    caller.SetGnssValues(30.0, 10.0, -2.0);
    struct Shot
    {
        int w, h, landscape;
        const char* name;
    };
    for (const Shot& s : {Shot{640, 480, 1, "landscape"}, Shot{480, 640, 0, "portrait"}}) {
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        QImage ts, gnss;
        COffsetsTSDlg tsDlg;
        // The controls are measured while the dialog stands: they go with
        // its window.
        std::vector<QRect> rects;
        Run(tsDlg, caller, [&] {
            // The result of the first grab is dropped, so whatever its painting settles is in
            // place for the second, which is kept.
            tsDlg.GetWidget()->grab();
            ts = tsDlg.GetWidget()->grab().toImage();
            for (int i = 0; i < 3; ++i) {
                rects.push_back(tsDlg.Edit(i).GetWidget()->geometry());
                rects.push_back(tsDlg.StateButton(i).GetWidget()->geometry());
                rects.push_back(tsDlg.ClearButton(i).GetWidget()->geometry());
                rects.push_back(tsDlg.DirectionButton(i).GetWidget()->geometry());
            }
            rects.push_back(tsDlg.ReckoningButton(0).GetWidget()->geometry());
            rects.push_back(tsDlg.ReckoningButton(1).GetWidget()->geometry());
            return IDCANCEL;
        });
        COffsetsGNSSDlg gnssDlg;
        Run(gnssDlg, caller, [&] {
            gnssDlg.GetWidget()->grab();
            gnss = gnssDlg.GetWidget()->grab().toImage();
            return IDCANCEL;
        });
        for (QImage* img : {&ts, &gnss}) {
            ASSERT_FALSE(img->isNull());
            EXPECT_EQ(img->width(), s.w);
        }
        ts.save(ScreenshotFolder() + "/offsets_ts_" + s.name + ".png");
        gnss.save(ScreenshotFolder() + "/offsets_gnss_" + s.name + ".png");
        // Every entry and button lies inside the dialog, none over another.
        ASSERT_EQ(rects.size(), 14u);
        for (size_t i = 0; i < rects.size(); ++i) {
            // Needed beside the overlap check, because a null rectangle intersects nothing in Qt
            // and would pass it.
            EXPECT_FALSE(rects[i].isEmpty()) << s.name << " control " << i;
            EXPECT_TRUE(QRect(0, 0, s.w, s.h).contains(rects[i])) << s.name << " control " << i;
            // Starting at i + 1 compares each pair once, 91 pairs for 14 controls, and no control
            // with itself.
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << s.name << " controls " << i << " and " << j;
        }
    }
}

} // namespace
