// The store/edit point screen on the live dialog: which controls are
// shown, read-only and enabled per mode, coordinate and height entry,
// description completion with its hide timer, and the buttons.
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "EditPointsFixture.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/core/G2Data.h"
#include "job/editpoints/PntEditAdvanced.h"
#include "job/notes/NoteDlg.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"

using namespace edittest;

namespace {

// H hidden, D disabled, R read-only, E editable or enabled.
char EditState(CEditEx& e)
{
    // The order of the questions decides the letter: a hidden field reads 'H' even if it is also
    // disabled, and 'D' hides whether it is read-only. So 'R' and 'E' both imply a field that is
    // shown and enabled.
    if (!Shown(e))
        return 'H';
    if (!e.IsWindowEnabled())
        return 'D';
    return e.IsReadOnly() ? 'R' : 'E';
}

// Uses the same letters as EditState without 'R', since a button has no read-only state.
char ButtonState(CWnd& b)
{
    if (!Shown(b))
        return 'H';
    return b.IsWindowEnabled() ? 'E' : 'D';
}

// ID, description, the three coordinates, height, code lookup, note,
// advanced, line modes, store-mode list.
QString States(CDlgEditPnts& d)
{
    // Builds one letter per control, eleven in all, and the expected strings below depend on this
    // order. In "EEEEEHEEEEE" the sixth letter is the height, hidden, and everything else is
    // usable. A control added here shifts or lengthens every expected string.
    QString s;
    s += EditState(d.PointIdEdit());
    s += EditState(d.DescriptionEdit());
    for (int i = 0; i < 3; ++i)
        s += EditState(d.CoordEdit(i));
    s += EditState(d.HeightEdit());
    s += ButtonState(d.CodeLookupButton());
    s += ButtonState(d.NoteButton());
    s += ButtonState(d.AdvancedButton());
    // The line button stands in for the line modes as a group; spline and arc are not read here.
    s += ButtonState(d.LineButton());
    // The list is asked only whether it is shown, so 'E' here says nothing about its being
    // enabled.
    s += Shown(d.StoreModeList()) ? 'E' : 'H';
    return s;
}

// Sends a press and a release to whichever widget has the focus, so callers must first have the
// right field focused. The ASSERT leaves only this helper: a missing focus marks the test as
// failed, but the caller goes on with its next line.
void Key(int key, const QString& text = QString())
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // A Qt edit field inserts the event's text, not its key code, so a letter needs both
    // arguments. Keys such as Backspace and Down go without text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent returns after the widget has handled the event, so a caller can check the outcome
    // on its next line. The release goes to the same widget even if the press moved the focus.
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(focus, &release);
}

} // namespace

TEST_F(EditPoints, ControlStatesFollowFlagsPointStoreModeAndRole)
{
    using D = CDlgEditPnts;
    // The rows marked as stored load this point. It also makes up the whole expected count at the
    // end.
    Stored("S", 1.0, 2.0, 3.0);
    struct Case
    {
        const char* what;
        int flags;
        bool stored;
        bool average; // averaging chosen in the list
        // Decides which pointer Run receives: 1 passes the shot, 2 the GNSS record, 0 neither.
        int source;   // 0 none, 1 observation, 2 GNSS record
        int laser;
        const char* states;
    };
    // The rows are best read against the first one. Adding an observation turns only the sixth
    // letter from H to E. Choosing averaging makes ID and description R, disables the lookup, note
    // and advanced buttons and hides the line modes, giving "RREEEEDDDHE".
    const Case cases[] = {
        {"new point, role 0", 0, false, false, 0, 0, "EEEEEHEEEEE"},
        {"store loop, role 6", D::FlagRole6, false, false, 0, 0, "EEEEEHEEEEE"},
        {"role 1 fixes the coordinates", D::FlagRole1, false, false, 0, 0, "EERRRHEEEEE"},
        {"coordinates read-only", D::FlagCoordsReadOnly, false, false, 0, 0, "EERRRHEEEEE"},
        {"observation", 0, false, false, 1, 0, "EEEEEEEEEEE"},
        {"GNSS record", 0, false, false, 2, 0, "EEEEEEEEEEE"},
        {"height disabled", D::FlagHeightDisabled, false, false, 1, 0, "EEEEEDEEEEE"},
        {"no height, advanced or lines", D::FlagNoHeight, false, false, 1, 0, "EEEEEHEEHHE"},
        {"laser layout hides the height", 0, false, false, 1, 1, "EEEEEHEEEEE"},
        {"view only", D::FlagViewOnly, false, false, 1, 0, "RRRRRRDDDHE"},
        {"ID and code read-only", D::FlagIdAndCodeReadOnly, false, false, 0, 0, "RREEEHDEEEE"},
        {"no coordinates", D::FlagNoCoordinates, false, false, 0, 0, "EEHHHHEEEEE"},
        {"averaging chosen", D::FlagAveragingAllowed, false, true, 1, 0, "RREEEEDDDHE"},
        {"stored point", 0, true, false, 1, 0, "REEEEHEEEHH"},
        {"stored point with flag 2", D::FlagRole4, true, false, 0, 0, "RERRRHEEEHH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host outlives the rows, so the laser mode is set for each of them; otherwise the
        // laser row would affect those after it.
        host.laser = c.laser;
        // Both kinds start from the same coordinates, so a stored row differs from a new one by
        // its ID being in the store.
        Pnt pnt = c.stored ? StoredPnt("S") : Pnt("9", 1.0, 2.0, 3.0);
        Shot shot(0.0, 90.0, 10.0, 1.5);
        G2DataPosition gnss;
        CDlgEditPnts dlg;
        QString states, heightLabel;
        Run(
            dlg, pnt, c.flags | D::FlagKeepIdAndCode,
            [&](CDlgEditPnts& d) {
                // An MFC list sends no change notice for a selection made from code, so the test
                // calls the handler itself. It must run before the states are read, because it
                // changes them.
                if (c.average) {
                    d.StoreModeList().SetCurSel(1);
                    d.OnStoreModeChanged();
                }
                // Read before the completion list opens, as the later comparison needs the states
                // from before it.
                states = States(d);
                heightLabel = d.HeightLabel().GetWindowText();
                // The completion list covers the lower fields and gives them back.
                d.ShowCodeList(1);
                EXPECT_FALSE(Shown(d.CoordEdit(0)));
                EXPECT_FALSE(Shown(d.NoteButton()));
                d.ShowCodeList(0);
                // Comparing with the full earlier string catches a field that comes back merely
                // shown when the mode had it hidden, disabled or read-only.
                EXPECT_EQ(States(d), states);
                return IDCANCEL;
            },
            c.source == 1 ? &shot : nullptr, c.source == 2 ? &gnss : nullptr);
        // The strings were copied out while the dialog was up, so they can be checked after it has
        // closed.
        EXPECT_EQ(states, c.states);
        // The label is checked whenever there is a source, including the laser row, where the
        // height field itself is hidden but the text is still "Target height".
        if (c.source) {
            EXPECT_EQ(heightLabel, c.source == 1 ? "Target height" : "Antenna height");
        }
    }
    // Each run ended in IDCANCEL, so the store must still hold just the point put there at the
    // start.
    EXPECT_EQ(store->GetPointCount(), 1);
}

TEST_F(EditPoints, BottomButtonsPerMode)
{
    using D = CDlgEditPnts;
    struct Case
    {
        const char* what;
        int flags;
        bool shot;
        int layout;
        // A null pointer means the left button carries the dialog's alternative text. The empty
        // string of the view-only row is not compared, because its layout 2 is skipped below.
        const char* left;
        // Left out in most rows, and null then means that no middle button is wanted.
        const char* middle = nullptr;
    };
    const Case cases[] = {
        {"plain", 0, false, 1, "Store"},
        {"observation", 0, true, 1, "Store"},
        {"view only", D::FlagViewOnly, false, 2, ""},
        {"no coordinates", D::FlagNoCoordinates, false, 1, nullptr}, // the base's alternative
        // Only a measured shot can be a traverse point.
        {"observation offered as a traverse point", D::FlagTraverseOffered, true, 3, "Store", "Traverse"},
        {"traverse offered without an observation", D::FlagTraverseOffered, false, 1, "Store"},
        {"traverse offered with the plain left button", D::FlagTraverseOffered | D::FlagPlainLeftButton, true, 1,
         "Store"},
    };
    // The page is written before the dialog runs, and the folder is handed over with its trailing
    // slash. The help path expected below is this very file.
    dir.write("store_edit_points.htm", "<html></html>");
    dlgtest::DialogTest::host.helpFolder = dir.path() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shot shot(0, 90, 5, 1.5);
        Pnt pnt("9", 1, 2, 3);
        CDlgEditPnts dlg;
        Run(dlg, pnt, c.flags | D::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
            EXPECT_EQ(d.GetButtonLayout(), c.layout);
            // The left button is read for layouts 1 and 3 alone, so the pointer is not touched in
            // the view-only row.
            if (c.layout == 1 || c.layout == 3) {
                EXPECT_EQ(d.GetLeftButton()->GetWindowText(), c.left ? QString(c.left) : d.GetAltLeftButtonText());
            }
            EXPECT_EQ(d.IsMiddleWanted(), c.middle != nullptr);
            if (c.middle) {
                EXPECT_NE(d.GetMiddleButton(), nullptr);
                // EXPECT_NE does not stop the test, so the pointer is asked again before it is
                // used.
                if (d.GetMiddleButton())
                    EXPECT_EQ(d.GetMiddleButton()->GetWindowText(), QString(c.middle));
            }
            EXPECT_EQ(d.GetHelpPage(), dir.file("store_edit_points.htm"));
            // These three buttons stay hidden in all the rows, whatever the flags.
            EXPECT_FALSE(Shown(d.DetailsButton()));
            EXPECT_FALSE(Shown(d.GisButton()));
            EXPECT_FALSE(Shown(d.AveragingInfoButton()));
            return IDCANCEL;
        }, c.shot ? &shot : nullptr);
    }
}

TEST_F(EditPoints, CoordinatesGoWhereTheCoordinateOrderPutsThem)
{
    struct Case
    {
        int order;
        QString typed[3];
        double east, north, elev;
        int messages;
    };
    // With order 1 the first field is the north and the second the east; order 2 swaps them. Sums
    // are worked out: "200+10" gives north 210, "100*2" east 200 and "5/2" elevation 2.5. In the
    // last row north stays 2 and east stays 1, while the readable "5" is still taken, and the
    // three entries give one message between them.
    const Case cases[] = {
        {1, {"200", "100", "5"}, 100.0, 200.0, 5.0, 0},
        {2, {"100", "200", "5"}, 100.0, 200.0, 5.0, 0},
        {1, {"200+10", "100*2", "5/2"}, 200.0, 210.0, 2.5, 0},
        // Unreadable entries keep what the point had and say why once left.
        {1, {"12x", "", "5"}, 1.0, 2.0, 5.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        util.SetCoordinateOrder(c.order);
        // The fixture's hook keeps adding to this list for the whole test, so each row must start
        // from an empty one to count its own messages.
        unitMessages.clear();
        Pnt pnt("9", 1.0, 2.0, 3.0);
        CDlgEditPnts dlg;
        Pnt seen;
        QString label0;
        Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
            for (int i = 0; i < 3; ++i) {
                d.CoordEdit(i).SetWindowText(c.typed[i]);
                // No focus moves here, so the leave handler is called directly. It runs after each
                // field, before the next one is filled.
                d.OnCoordinateLeft(i);
            }
            // The working point is read while the dialog is up, because the run is then cancelled.
            seen = d.GetWorkingPoint();
            label0 = d.CoordLabel(0).GetWindowText();
            return IDCANCEL;
        });
        EXPECT_DOUBLE_EQ(seen.GetX(), c.east);
        EXPECT_DOUBLE_EQ(seen.GetY(), c.north);
        EXPECT_DOUBLE_EQ(seen.GetZ(), c.elev);
        EXPECT_EQ(unitMessages.size(), c.messages);
        // The first label has to follow the order as well, or the user would type a north under an
        // east heading.
        EXPECT_EQ(label0, util.GetCoordLabel(0));
    }
    util.SetCoordinateOrder(1);
}

// A coordinate the point table's 20-character fields cannot hold is
// refused when the field is left, with its range, and the point keeps its
// value; the widest that fits is taken.
TEST_F(EditPoints, CoordinatesThePointTableCannotHoldAreRefusedWhenTyped)
{
    struct Case
    {
        const char* typed;
        double north; // what the point holds afterwards
        bool refused; // with the range message; the parser's own comes for what it cannot read
        int parserMessages = 0;
    };
    // The decimals take seven characters, the point and six digits. Thirteen digits make 20 and
    // fit; a sign with twelve digits also makes 20, so -999999999999.5 is taken. A sign with
    // thirteen digits makes 21. "1e308" gives one parser message and no range message.
    const Case cases[] = {
        {"1e308", 2.0, false, 1},
        {"99999999999999", 2.0, true},     // 14 digits: 21 characters with the decimals
        {"-1000000000000", 2.0, true},     // the sign takes the 20th
        {"9999999999999", 9999999999999.0, false},
        {"-999999999999.5", -999999999999.5, false},
    };
    util.SetCoordinateOrder(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        unitMessages.clear();
        Pnt pnt("9", 1.0, 2.0, 3.0);
        CDlgEditPnts dlg;
        QStringList told;
        Pnt seen;
        Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
            // Queued inside the script, when the screen has already used up Run's own answer, so
            // this one goes to the range message. The other rows expect no box and queue nothing.
            if (c.refused)
                ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
                    told << text;
                    return IDOK;
                });
            // The first field is the north because order 1 was set above, which is why the check
            // below looks at Y.
            d.CoordEdit(0).SetWindowText(c.typed);
            d.OnCoordinateLeft(0);
            seen = d.GetWorkingPoint();
            return IDCANCEL;
        });
        EXPECT_DOUBLE_EQ(seen.GetY(), c.north);
        EXPECT_EQ(unitMessages.size(), c.parserMessages);
        // Must be an ASSERT, since the lines below read the first entry and the list could be
        // empty.
        ASSERT_EQ(told.size(), c.refused ? 1 : 0);
        if (c.refused) {
            // The message has to open with the text as typed, so the user sees which entry was
            // refused, and name the 13-digit limit.
            EXPECT_TRUE(told[0].startsWith(QString::fromLatin1(c.typed))) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains("9999999999999")) << told[0].toStdString();
        }
    }
}

TEST_F(EditPoints, TypingATargetHeightMovesThePointOnEveryKeystroke)
{
    // The shot and the point agree under the host's formula: north 5000 + 25 = 5025 and elevation
    // 101.5 - 1.5 = 100. Any change seen later therefore comes from the typed height.
    Shot shot(0.0, 90.0, 25.0, 1.5);
    Pnt pnt("9", 1000.0, 5025.0, 100.0);
    CDlgEditPnts dlg;
    std::vector<double> elevations;
    QString shownFirst, shownAfter;
    Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
        shownFirst = d.HeightEdit().GetWindowText();
        // Each text stands for one more keystroke. "2" and "2." both give 101.5 - 2 = 99.5, "2.2"
        // gives 99.3, and "2.2x" cannot be read and leaves 99.3 in place.
        for (const char* typed : {"2", "2.", "2.2", "2.2x"}) {
            d.HeightEdit().SetWindowText(typed);
            // The argument is false while typing and true once the field is left. While typing,
            // the text must stay exactly as entered, or a half-typed "2." would be rewritten under
            // the user's hands.
            d.OnHeightChanged(false);
            EXPECT_EQ(d.HeightEdit().GetWindowText(), typed);
            elevations.push_back(d.GetWorkingPoint().GetZ());
        }
        // An unreadable text is tolerated during typing; the complaint waits for the call below.
        EXPECT_TRUE(unitMessages.isEmpty());
        // Leaving the field reports the "2.2x" and puts back the last height that could be read,
        // now formatted with its unit.
        d.OnHeightChanged(true);
        shownAfter = d.HeightEdit().GetWindowText();
        // OK is needed here, because the height in the shot and the elevation in the caller's
        // point are checked after the run.
        return IDOK;
    }, &shot);
    EXPECT_EQ(shownFirst, "1.500m");
    EXPECT_EQ(elevations, std::vector<double>({99.5, 99.5, 99.3, 99.3}));
    EXPECT_EQ(unitMessages.size(), 1); // the unreadable text, once left
    EXPECT_EQ(shownAfter, "2.200m");
    EXPECT_DOUBLE_EQ(shot.GetTH(), 2.2);
    EXPECT_DOUBLE_EQ(pnt.GetZ(), 99.3);
}

TEST_F(EditPoints, AnAntennaHeightChangesTheWorkingProfileAndTheRecord)
{
    CGPSConfig config;
    structAntennaG2 antenna;
    antenna.Model = 172;
    antenna.ModelOffset = 0;
    // The height the screen starts from. Typing 1.5 lowers the antenna by 0.5, so the same
    // measurement puts the ground point 0.5 higher: 50 becomes 50.5 and 60 becomes 60.5.
    antenna.Height = 2.0;
    config.SetWorkingAntenna(antenna);
    config.AddProfile("Rover", 4);
    // The host keeps just the address, so the configuration is declared before the run and
    // outlives it.
    host.gnss = &config;
    host.online = 1;
    G2DataPosition gnss;
    gnss.m_AntennaHeightType = 1;
    gnss.m_Geod.m_Height = 50.0;
    gnss.m_Cart.m_Elev = 60.0;
    Pnt pnt("9", 1.0, 2.0, 60.0);
    CDlgEditPnts dlg;
    QString shown;
    Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
        shown = d.HeightEdit().GetWindowText();
        d.HeightEdit().SetWindowText("1.5");
        d.OnHeightChanged(false);
        // Unlike the target height, typing alone must not count as a change of the antenna height;
        // the flag goes up after the field is left.
        EXPECT_EQ(d.m_bAntennaHeightChanged, 0);
        d.OnHeightChanged(true);
        return IDOK;
    }, nullptr, &gnss);
    EXPECT_EQ(shown, "2.000m");
    EXPECT_NEAR(gnss.m_Geod.m_Height, 50.5, 1e-9);
    EXPECT_NEAR(gnss.m_Cart.m_Elev, 60.5, 1e-9);
    EXPECT_NEAR(pnt.GetZ(), 60.5, 1e-9);
    EXPECT_EQ(dlg.m_bAntennaHeightChanged, 1);
    // Later points measure with the new height too.
    ASSERT_NE(config.GetProfile(0), nullptr);
    EXPECT_DOUBLE_EQ(config.GetProfile(0)->Antenna.Height, 1.5);
    Pnt out;
    // Starts at 0 so that the 1 expected below can only have come from the call.
    int source = 0;
    dlg.GetResultPoint(&out, &source);
    EXPECT_EQ(source, 1);
}

TEST_F(EditPoints, TypedCodesCompleteFromTheLibrary)
{
    dlgtest::RealModalRuns real;
    CDlgEditPnts dlg;
    Pnt pnt("9", 1.0, 2.0, 3.0);
    QStringList list;
    // Set up before EditPoint is called, since EditPoint does not return while the dialog is up.
    // The script must close the dialog itself, which is the reason for OnCancel at its end.
    dlgtest::WhenModalUp([&] {
        for (int i = 0; i < dlg.CodeList().GetCount(); ++i)
            list << dlg.CodeList().GetText(i);
        // Key sends to the focused widget, so the typing below relies on the screen opening with
        // the description focused.
        EXPECT_EQ(CWnd::GetFocus(), &dlg.DescriptionEdit());
        Key(Qt::Key_M, "m");
        Key(Qt::Key_H, "h");
        // The completed part is left selected, so the next key replaces it. After "m" and "h" the
        // text is "MH100" with the selection from 2 to 5, which is "100". The typed letters have
        // also become capitals.
        int start = -1, end = -1;
        dlg.DescriptionEdit().GetSel(&start, &end);
        EXPECT_EQ(dlg.DescriptionEdit().GetWindowText(), "MH100");
        EXPECT_EQ(dlg.DescriptionEdit().GetWindowText().mid(start, end - start), "100");
        EXPECT_TRUE(dlg.IsCodeListShown());
        EXPECT_EQ(dlg.CodeList().GetCurSel(), 0);
        // Deleting does not complete again.
        Key(Qt::Key_Backspace);
        EXPECT_EQ(dlg.DescriptionEdit().GetWindowText(), "MH");
        EXPECT_EQ(dlg.CodeList().GetCurSel(), LB_ERR);
        // Down walks the list when it has a choice.
        Key(Qt::Key_1, "1");
        EXPECT_EQ(dlg.DescriptionEdit().GetWindowText(), "MH100");
        Key(Qt::Key_Down);
        EXPECT_EQ(dlg.DescriptionEdit().GetWindowText(), "MH200");
        EXPECT_EQ(dlg.GetWorkingPoint().GetDesc(), "MH200");
        // Leaving hides the list on the list's own timer; the dialog's
        // status timer keeps running.
        dlg.PointIdEdit().SetFocus();
        EXPECT_TRUE(dlg.IsHidePending());
        EXPECT_TRUE(dlg.IsTimerSet(CDlgEditPnts::HideTimerId));
        EXPECT_TRUE(dlg.IsCodeListShown());
        dlg.OnTimer(CDlgEditPnts::HideTimerId);
        EXPECT_FALSE(dlg.IsCodeListShown());
        EXPECT_FALSE(dlg.IsTimerSet(CDlgEditPnts::HideTimerId));
        EXPECT_TRUE(dlg.IsTimerSet(XGDlg::StatusTimerId));
        dlg.OnCancel();
    });
    dlg.EditPoint(&pnt, CDlgEditPnts::FlagKeepIdAndCode, nullptr, nullptr, QString());
    // TREE has no feature, so it is not offered.
    EXPECT_EQ(list, QStringList({"MH100", "MH200"}));
}

TEST_F(EditPoints, TheSecondTopoBarTakesTheCodeAsTyped)
{
    dlgtest::RealModalRuns real;
    // Set before the dialog exists, so the screen opens in this mode.
    host.topoKind = 1;
    CDlgEditPnts dlg;
    Pnt pnt("9", 1.0, 2.0, 3.0);
    dlgtest::WhenModalUp([&] {
        EXPECT_FALSE(Shown(dlg.CodeLookupButton()));
        // The same two keys give "MH100" in the test above; here they stay "mh", neither completed
        // nor turned into capitals, and reach the point that way.
        Key(Qt::Key_M, "m");
        Key(Qt::Key_H, "h");
        EXPECT_EQ(dlg.DescriptionEdit().GetWindowText(), "mh");
        EXPECT_FALSE(dlg.IsCodeListShown());
        EXPECT_EQ(dlg.GetWorkingPoint().GetDesc(), "mh");
        dlg.OnCancel();
    });
    dlg.EditPoint(&pnt, CDlgEditPnts::FlagKeepIdAndCode, nullptr, nullptr, QString());
}

TEST_F(EditPoints, TheButtonsOpenTheirDialogsAndKeepTheResults)
{
    // With this set, the host turns any code into MH200, so the lookup replaces "mh2". The zone 17
    // checked after it belongs to the MH200 feature made in SetUp.
    host.translated = "MH200";
    Pnt pnt("9", 1.0, 2.0, 3.0, "mh2");
    CDlgEditPnts dlg;
    const int r = Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
        d.OnCodeLookup();
        EXPECT_EQ(d.DescriptionEdit().GetWindowText(), "MH200");
        EXPECT_EQ(d.m_nZone, 17);
        // The note screen, with the note repeated for the next points.
        ModalScript::QueueAnswer([](CDialog* p, const QString&) {
            auto* note = static_cast<CNoteDlg*>(p);
            note->NoteEdit().SetWindowText("cracked");
            note->RepeatBox().SetCheck(1);
            return IDOK;
        });
        Click(d.NoteButton());
        EXPECT_EQ(d.NoteButton().GetWindowText(), "cracked");
        // The advanced attributes come back on OK only.
        ModalScript::QueueAnswer([](CDialog* p, const QString&) {
            auto* adv = static_cast<CPntEditAdvanced*>(p);
            EXPECT_EQ(adv->TimeStampLabel().GetWindowText(), "");
            adv->RoleList().SetCurSel(1); // role 5
            // A zone is a whole number: the fraction is dropped, not rounded, so 12.9 ends as 12.
            adv->ZoneEdit().SetWindowText("12.9");
            return IDOK;
        });
        Click(d.AdvancedButton());
        // The second visit picks another role and cancels. Role and zone must keep the values from
        // the first visit.
        ModalScript::QueueAnswer([](CDialog* p, const QString&) {
            static_cast<CPntEditAdvanced*>(p)->RoleList().SetCurSel(8);
            return IDCANCEL;
        });
        Click(d.AdvancedButton());
        EXPECT_EQ(d.m_nRole, 5);
        EXPECT_EQ(d.m_nZone, 12);
        // Role 5 shows the coordinates read-only.
        EXPECT_TRUE(d.CoordEdit(0).IsReadOnly());
        return IDOK;
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(host.repeat, 1);
    EXPECT_EQ(host.repeatedNote, "cracked");
    // The attributes below belong to JobPoint, so the stored point is cast to it. The ASSERT fails
    // both when "9" was not stored and when it is of another type.
    const auto* job = dynamic_cast<const JobPoint*>(store->FindPoint("9"));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->getRoleValue(), 5);
    EXPECT_EQ(job->getZoneNumber(), 12);
    EXPECT_EQ(job->GetNote(), "cracked");
    EXPECT_EQ(job->getCode(), "MH200");
}

TEST_F(EditPoints, LineModeButtonsToggleTheModeAndGuardTheArc)
{
    Stored("S", 1.0, 2.0, 3.0);
    struct Case
    {
        const char* what;
        QString id;
        int before;
        UINT click;
        int after;
        bool arcEnabled;
    };
    // Clicking the mode that is already on turns it off to 0, and clicking another one replaces
    // it. The first and last rows differ only in the ID, which shows that the stored ID is what
    // disables the arc.
    const Case cases[] = {
        {"line on", "9", 0, CDlgEditPnts::IdLine, CDlgEditPnts::LineModeLine, true},
        {"line off again", "9", CDlgEditPnts::LineModeLine, CDlgEditPnts::IdLine, 0, true},
        {"spline over line", "9", CDlgEditPnts::LineModeLine, CDlgEditPnts::IdSpline, CDlgEditPnts::LineModeSpline, true},
        {"a stored ID takes no arc", "S", 0, CDlgEditPnts::IdLine, CDlgEditPnts::LineModeLine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode lives in the host and not in the dialog, so each row sets it before the screen
        // opens.
        host.lineMode = c.before;
        Pnt pnt(c.id, 5.0, 6.0, 7.0);
        CDlgEditPnts dlg;
        Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
            // Sends the command with its ID as a message, so the dialog's own routing from ID to
            // handler is tested too.
            d.SendMessage(WM_COMMAND, c.click, 0);
            EXPECT_EQ(host.lineMode, c.after);
            // Both buttons are checked after each click, so that a spline chosen over a line must
            // also release the line button.
            EXPECT_EQ(d.LineButton().GetCheck(), c.after == CDlgEditPnts::LineModeLine ? 1 : 0);
            EXPECT_EQ(d.SplineButton().GetCheck(), c.after == CDlgEditPnts::LineModeSpline ? 1 : 0);
            EXPECT_EQ(d.ArcButton().IsWindowEnabled(), c.arcEnabled);
            return IDCANCEL;
        });
    }
}
