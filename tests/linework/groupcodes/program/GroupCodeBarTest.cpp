// The group-code tool bar in the running program: the three code buttons
// around the current code with their shortcut images and scrolling limits,
// the toggles, the offset button, what entering and leaving keep, points
// stored through each storing routine, a figure picked on the map, and the
// code panel over the map view.
#include "GroupCodeFixture.h"

#include <QFile>

#include "design/AutomapCollectionQV.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "job/features/EdFcfDoc.h"
#include "linework/figures/FigureListDlg.h"
#include "linework/groupcodes/GroupCodeDlgs.h"
#include "setup/TraverseHost.h"
#include "setup/bars/TopoToolbar1.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/Offsets.h"
#include "ui/settings/SettingsXML.h"
#include "view/NDCPickOperators.h"

namespace {
using B = CGroupCodeToolbar;
} // namespace

TEST_F(GroupCodeApp, CodeButtonsFollowTheCurrentCodeAndScrollWithinTheGroup)
{
    struct Case
    {
        const char* what;
        int items, current;
        // Presses made after entering. The first visible index runs from 0 to the number of items
        // less 3, but never below 0, and a press beyond either end changes nothing.
        std::vector<int> scroll; // -1 left, +1 right
        QStringList codes;
        // The image is 2560 plus the index modulo 10: index 9 gives 2569, 10 gives 2560 again and
        // 11 gives 2561. A button without a code has 0.
        QList<int> images;
        // Which of the three buttons, 0 to 2, is checked, or -1 if the current code isn't among
        // those shown. Scrolling moves the view only: five codes with the first current, scrolled
        // to the end, show C2 to C4 and none is checked.
        int checked;
    };
    const Case cases[] = {
        {"five at the last: the current on the third", 5, 4, {}, {"C2", "C3", "C4"}, {2562, 2563, 2564}, 2},
        {"five at the first: the current on the first", 5, 0, {}, {"C0", "C1", "C2"}, {2560, 2561, 2562}, 0},
        {"five, scrolled right to its end", 5, 0, {1, 1, 1, 1}, {"C2", "C3", "C4"}, {2562, 2563, 2564}, -1},
        {"two: the third button empty, right never moves", 2, 0, {1, 1}, {"C0", "C1", ""}, {2560, 2561, 0}, 0},
        {"two: left never below the first", 2, 1, {-1, -1}, {"C0", "C1", ""}, {2560, 2561, 0}, 1},
        {"twelve at the last: indexes 10 and 11 wrap the images", 12, 11, {}, {"C9", "C10", "C11"},
         {2569, 2560, 2561}, 2},
        {"twelve, scrolled left past the start", 12, 11, std::vector<int>(12, -1), {"C0", "C1", "C2"},
         {2560, 2561, 2562}, -1},
        {"empty group: nothing shown", 0, -1, {1, -1}, {"", "", ""}, {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Group(c.items, c.current);
        // The group is set up before the bar comes up, which then chooses its first visible code
        // from the current one. Leaving at the end of each case makes the next one start afresh.
        Enter();
        for (int step : c.scroll)
            Press(step < 0 ? B::IdScrollLeft : B::IdScrollRight);
        const Codes shown = Shown();
        EXPECT_EQ(shown.codes, c.codes);
        EXPECT_EQ(shown.images, c.images);
        EXPECT_EQ(shown.checked, c.checked);
        Leave();
    }
}

TEST_F(GroupCodeApp, ToggleButtonsChangeTheCurrentCodeAndItsLineMode)
{
    // The codes start with toggle 0, so entering must bring line mode 0 and the text "No Line".
    CGroupCodeGroup* g = Group(3, 1, 1, 0, 0);
    Enter();
    EXPECT_EQ(app->LineMode, 0) << "a code without a line ends line work";
    EXPECT_EQ(bar->Button(B::IdCode1)->GetWindowText(), "C1\r\nNo Line");
    Press(B::IdLine);
    EXPECT_EQ(g->GetItemAt(1)->GetLineToggle(), 1);
    EXPECT_EQ(app->LineMode, CFigures::ActionLine);
    EXPECT_EQ(bar->Button(B::IdCode1)->GetWindowText(), "C1\r\nNew Line");
    EXPECT_EQ(bar->Button(B::IdLine)->GetCheck(), 1);
    // Line, arc and spline exclude each other: pressing another kind replaces the toggle. Only
    // pressing the kind that is already on switches the line off.
    Press(B::IdSpline);
    EXPECT_EQ(app->LineMode, CFigures::ActionSpline);
    EXPECT_EQ(bar->Button(B::IdSpline)->GetCheck(), 1);
    EXPECT_EQ(bar->Button(B::IdLine)->GetCheck(), 0);
    Press(B::IdArc);
    EXPECT_EQ(app->LineMode, CFigures::ActionArcPoint);

    // Switching the line off a linked code drops its figure.
    FigInfo* f = Figure({"1", "2"});
    // The link is made on the item itself, past the bar. It has to survive the change from arc to
    // line below and fall only with the step to no line.
    ASSERT_EQ(g->GetItemAt(1)->SetFigure(f->number, g), 1);
    Press(B::IdLine); // arc -> line
    Press(B::IdLine); // line -> none
    EXPECT_EQ(g->GetItemAt(1)->GetLineToggle(), 0);
    EXPECT_EQ(g->GetItemAt(1)->GetFigureNumber(), 0);
    EXPECT_EQ(bar->Button(B::IdCode1)->GetWindowText(), "C1\r\nNo Line");
    EXPECT_EQ(app->LineMode, 0);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
}

TEST_F(GroupCodeApp, OffsetButtonShowsTheNextPointsOffsetOrDashes)
{
    Group(3, 0);
    // The offsets belong to the application and outlive the bar, so they are set back to their
    // defaults here and again at the end.
    COffsets* offsets = app->GetOffsets();
    ASSERT_NE(offsets, nullptr);
    *offsets = COffsets();
    Enter();
    EXPECT_EQ(bar->Button(B::IdOffset)->GetWindowText(), "Offset\r\n- - -") << "total station, nothing set";
    offsets->SetRunningState(1);
    offsets->SetTsValues(0.0, 1.5, 0.0);
    // The values were changed behind the bar's back, so it has to be told to build the button's
    // text anew.
    bar->UpdateOffsetButton();
    QString summary;
    offsets->FormatSummary(&summary, 0);
    // An empty summary would let the comparison below pass with a blank second line.
    EXPECT_FALSE(summary.isEmpty());
    EXPECT_EQ(bar->Button(B::IdOffset)->GetWindowText(), "Offset\r\n" + summary);
    *offsets = COffsets();
}

TEST_F(GroupCodeApp, LeavingPutsBackTheTopoCodeLineModeAndActiveFigureAndSavesTheDefaults)
{
    // Figure, line mode and topo code are all set before entering, since what the bar finds then
    // is what leaving has to bring back.
    FigInfo* before = Figure({"1", "2"});
    figures->ActivateFigure(before);
    app->SetLineMode(CFigures::ActionSpline);
    app->SetCurrentCode(QStringLiteral("KERB"));
    CGroupCodeGroup* g = Group(3, 0);
    const FrameMode modeBefore = frame->GetMode();
    ASSERT_NE(CT2DialogBar::GetInstance(), nullptr) << "leaving has the instrument bar apply its mode";
    // A mode given just before entering serves as a mark: after leaving the instrument bar must no
    // longer be in it.
    CT2DialogBar::GetInstance()->SetMode(44);
    Enter();
    EXPECT_EQ(frame->GetMode(), FrameModes::GroupCodes);
    EXPECT_EQ(engine->IsEnabled(), 1);
    EXPECT_EQ(app->LineMode, CFigures::ActionLine) << "the current code's toggle";
    EXPECT_EQ(figures->GetActiveFigure(), nullptr) << "the current code has no figure yet";
    EXPECT_EQ(bar->Thickness(), app->GetHiDpi()->ScaleY(64));
    ASSERT_NE(g, nullptr);

    CGroupCodeEngine* defaults = app->GetSettingsXml()->GetGroupCodeDefaults();
    // Added to the defaults while the bar is up and saved by nobody in this test. Finding the name
    // in Settings.xml afterwards shows that leaving wrote the file.
    ASSERT_EQ(defaults->Groups().AddGroup(QStringLiteral("Kept at leave")), 1);
    // What changes while the bar is up goes back.
    app->SetCurrentCode(QStringLiteral("OTHER"));
    // A second figure is made active on purpose: leaving must return to the first one, not just
    // keep whatever is active.
    figures->ActivateFigure(Figure({"3", "4"}));
    app->SetLineMode(CFigures::ActionLine);
    // The count must rise by exactly one, so leaving may not end the bar twice on its way out.
    const int ends = bar->EndCount();
    Leave();
    EXPECT_EQ(bar->EndCount(), ends + 1);
    EXPECT_EQ(frame->GetMode(), modeBefore);
    EXPECT_NE(CT2DialogBar::GetInstance()->GetMode(), 44) << "the instrument bar's mode before the codes";
    EXPECT_EQ(engine->IsEnabled(), 0);
    EXPECT_EQ(app->LineMode, CFigures::ActionSpline);
    EXPECT_EQ(app->GetCurrentCode(), "KERB");
    EXPECT_EQ(figures->GetActiveFigure(), before);
    QFile file(CSettingsXML::DefaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << CSettingsXML::DefaultPath().toStdString();
    EXPECT_TRUE(file.readAll().contains("Kept at leave"));
}

namespace {

// Stores a new point through the store screen, as the topo bar's store does.
QString StoreThroughScreen(GroupCodeApp* fixture, CMainFrame* frame, double e)
{
    // Queued first, because EditPoint waits for its answer. No code is typed in: the description
    // that comes back is the one the screen filled in from the current group code.
    ModalScript::QueueAnswer(IDOK);
    CDlgEditPnts dialog(frame);
    Pnt p;
    p.SetXYZ(e, e / 2, 1.0);
    if (dialog.EditPoint(&p, 0, nullptr, nullptr, QString()) != IDOK)
        return QString();
    (void)fixture;
    // The stored description is read from the dialog's own working point while the dialog still
    // exists. A refused store gives an empty string, which shows up in the list of codes the
    // caller compares.
    return dialog.GetWorkingPoint().GetDesc();
}

} // namespace

TEST_F(GroupCodeApp, ThreeStoresAdvanceTheCodesLinkTheirFiguresAndLeavingRestores)
{
    FigInfo* before = Figure({"1", "2"});
    figures->ActivateFigure(before);
    app->SetLineMode(CFigures::ActionArcPoint);
    app->SetCurrentCode(QStringLiteral("FENCE"));
    CGroupCodeGroup* g = Group(3, 0);
    // The third code makes no line, so the run covers two codes that start a figure and one that
    // must not.
    g->GetItemAt(2)->SetLineToggle(0);
    Enter();
    QStringList stored;
    // Each store takes the current code and then moves on: the index goes 0, 1, 2 and stays at 2
    // after the third store, which is why the fourth gets C2 once more.
    for (int i = 0; i < 3; ++i)
        stored << StoreThroughScreen(this, frame, 100.0 + 10 * i);
    EXPECT_EQ(stored, QStringList({"C0", "C1", "C2"}));
    const int first = g->GetItemAt(0)->GetFigureNumber();
    const int second = g->GetItemAt(1)->GetFigureNumber();
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second) << "each code has its own figure";
    // The figure that was active before entering must not be drawn in: the first code starts one
    // of its own.
    EXPECT_NE(first, before->number);
    EXPECT_EQ(g->GetItemAt(2)->GetFigureNumber(), 0) << "no line: no figure";
    // Pattern 1 stays on the last code and turns back.
    EXPECT_EQ(g->GetCurrentIndex(), 2);
    EXPECT_EQ(g->GetCodePattern(), 2);
    const Codes shown = Shown();
    EXPECT_EQ(shown.codes, QStringList({"C0", "C1", "C2"}));
    EXPECT_EQ(shown.checked, 2);
    // Once a code is linked, the second line of its button shows the figure's name in place of
    // "New Line".
    const QString firstName = figures->FindFigure(first)->GetDisplayName();
    EXPECT_EQ(bar->Button(B::IdCode0)->GetWindowText(), "C0\r\n" + firstName);
    EXPECT_EQ(app->LineMode, 0);

    // The fourth store walks back to C1, whose figure becomes active again.
    stored.clear();
    stored << StoreThroughScreen(this, frame, 200.0);
    EXPECT_EQ(stored, QStringList({"C2"}));
    // The pattern has turned from 1 to 2 by now, so this store leaves index 2 for 1. C1 brings its
    // figure and its toggle back with it, and line work is on again after C2 had ended it.
    EXPECT_EQ(g->GetCurrentIndex(), 1);
    EXPECT_EQ(figures->GetActiveFigure(), figures->FindFigure(second));
    EXPECT_EQ(app->LineMode, CFigures::ActionLine);

    Leave();
    EXPECT_EQ(figures->GetActiveFigure(), before);
    EXPECT_EQ(app->LineMode, CFigures::ActionArcPoint);
    EXPECT_EQ(app->GetCurrentCode(), "FENCE");
}

TEST_F(GroupCodeApp, TheGnssAndInstrumentStoresMoveTheBarsButtonsToo)
{
    // Both routines reach the codes through a host's callback and not through the store screen.
    // They have to move the engine and refresh the bar by themselves.
    struct Case
    {
        const char* what;
        std::function<void()> advance;
    };
    const Case cases[] = {
        {"GNSS measure dialog", [] { g2MeasureHost().advanceGroupCodes(); }},
        {"instrument bar", [] { traverseHost().advanceGroupCodes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGroupCodeGroup* g = Group(5, 0, 3);
        Enter();
        ASSERT_TRUE(bool(c.advance));
        // Three steps take index 0 to 3. With five codes the first visible one can be C2 at most,
        // so C3 stands on the second button and checked is 1.
        for (int i = 0; i < 3; ++i)
            c.advance();
        EXPECT_EQ(g->GetCurrentIndex(), 3);
        const Codes shown = Shown();
        EXPECT_EQ(shown.codes, QStringList({"C2", "C3", "C4"}));
        EXPECT_EQ(shown.checked, 1);
        Leave();
    }
}

TEST_F(GroupCodeApp, AFigurePickedOnTheMapBecomesTheCurrentCodesFigure)
{
    FigInfo* picked = Figure({"1", "2"});
    FigInfo* other = Figure({"3", "4"});
    CGroupCodeGroup* g = Group(3, 1);
    // The first code already holds the other figure, which sets up the refusal at the end of the
    // test.
    ASSERT_EQ(g->GetItemAt(0)->SetFigure(other->number, g), 1);
    Enter();
    ASSERT_TRUE(bool(pickServices().codeBarFigure));
    QStringList asked;
    // The answer keeps the text of the question, so the test can tell that this very question was
    // asked, and asked once.
    ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
        asked << text;
        return IDOK;
    });
    // The callback takes a point of the figure, not the figure. Its last point is used here and
    // its first one below, and both must lead to the same figure.
    pickServices().codeBarFigure(picked->last);
    EXPECT_EQ(asked, QStringList({CLoadStr(B::TextPickQuestion)}));
    EXPECT_EQ(g->GetItemAt(1)->GetFigureNumber(), picked->number);
    EXPECT_EQ(figures->GetActiveFigure(), picked);
    EXPECT_EQ(bar->Button(B::IdCode1)->GetWindowText(), "C1\r\n" + picked->GetDisplayName());

    // The same figure again asks nothing (a question would find no answer).
    pickServices().codeBarFigure(picked->first);
    // Another code's figure is refused and said.
    QStringList told;
    // Two dialogs follow each other, and the answers are used in the order they were queued: OK to
    // the question first, then the message that the figure is taken.
    ModalScript::QueueAnswer(IDOK);
    ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
        told << text;
        return IDOK;
    });
    bar->AssignPickedFigure(other);
    EXPECT_EQ(told, QStringList({CLoadStr(groupcodes::TextFigureTaken)}));
    // The refusal leaves the former link in place; it isn't cleared first.
    EXPECT_EQ(g->GetItemAt(1)->GetFigureNumber(), picked->number);
}

TEST_F(GroupCodeApp, PressingTheCheckedCodeLinksAFigureFromTheList)
{
    FigInfo* f = Figure({"1", "2"});
    CGroupCodeGroup* g = Group(3, 1);
    Enter();
    // A press on a code that isn't current selects it. A press on the checked one opens the figure
    // list, so an answer has to be waiting.
    ModalScript::QueueAnswer(IDCANCEL);
    Press(B::IdCode1);
    EXPECT_EQ(g->GetItemAt(1)->GetFigureNumber(), 0) << "cancelled: nothing changes";
    EXPECT_EQ(Shown().checked, 1);
    ModalScript::QueueAnswer([f](CDialog* d, const QString&) {
        auto* list = dynamic_cast<CFigureListDlg*>(d);
        if (!list)
            return IDCANCEL;
        // The row is looked up from the figure, so the order of the list doesn't matter. Selection
        // and focus are both set, as a tap on the row would do.
        const int row = list->RowOf(f);
        list->Grid().SetSelectedRange(row, 0, row, CFigureListDlg::Columns - 1);
        list->Grid().SetFocusCell(row, 0);
        return IDOK;
    });
    Press(B::IdCode1);
    EXPECT_EQ(g->GetItemAt(1)->GetFigureNumber(), f->number);
    EXPECT_EQ(figures->GetActiveFigure(), f);
    // A button past the group's end does nothing.
    Group(2, 0);
    // The group was exchanged while the bar is up. The bar must find its first visible code before
    // it fills the buttons, or it would fill them from the old position.
    bar->UpdateFirstVisibleCode();
    bar->UpdateCodeButtons();
    Press(B::IdCode2);
    // The third button lies past the two codes, and pressing it must leave the index at 0.
    EXPECT_EQ(engine->GetCurrentGroup()->GetCurrentIndex(), 0);
}

TEST_F(GroupCodeApp, ThePanelShowsTwelveCodesOverTheMapInBothOrientations)
{
    // Fourteen codes are two more than the panel can show, which the step past the twelfth code
    // below needs.
    CGroupCodeGroup* g = Group(14, 0, 3, 1);
    Enter();
    auto* panel = dynamic_cast<CGroupCodePanel*>(frame->GetGroupCodePanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsWindowVisible());
    // Half the 64 of the bar without the panel: the code row is gone and only the tools row is
    // left.
    EXPECT_EQ(bar->Thickness(), app->GetHiDpi()->ScaleY(32));
    EXPECT_FALSE(bar->Button(B::IdCode0)->IsWindowVisible()) << "the panel stands for the code row";
    for (int i = 0; i < CGroupCodePanel::Buttons; ++i) {
        EXPECT_EQ(panel->Button(i).GetWindowText(), QStringLiteral("C%1\r\nNew Line").arg(i));
        EXPECT_TRUE(panel->Button(i).IsWindowEnabled());
        EXPECT_EQ(panel->Button(i).GetCheck(), i == 0 ? 1 : 0);
    }
    // Left alone it paints no more: laying out at a paint must not move it
    // again and again.
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Counts and lets the event go on: returning false leaves the widget to paint as it
            // would without the filter.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    // Paints and layouts still waiting from entering are worked off first, so that the count
    // starts from rest.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    panel->GetWidget()->installEventFilter(&count);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The counter is a local object, so it is taken off the panel as soon as the counting is done.
    panel->GetWidget()->removeEventFilter(&count);
    EXPECT_EQ(count.paints, 0);

    Click(&panel->Button(4));
    EXPECT_EQ(g->GetCurrentIndex(), 4);
    EXPECT_EQ(panel->Button(4).GetCheck(), 1);
    EXPECT_EQ(panel->Button(0).GetCheck(), 0);
    EXPECT_EQ(Shown().checked, -1) << "the hidden code row follows too";
    // Codes past the twelfth come only by the pattern.
    g->SetCurrentIndex(11);
    // Advancing moves the engine only; the refresh after it brings bar and panel up to date. Index
    // 12 lies past the twelve buttons, so none of them may stay checked.
    engine->AdvanceAfterStore();
    CGroupCodeToolbar::RefreshAfterStore();
    EXPECT_EQ(g->GetCurrentIndex(), 12);
    for (int i = 0; i < CGroupCodePanel::Buttons; ++i)
        EXPECT_EQ(panel->Button(i).GetCheck(), 0) << i;

    // Landscape: 4 rows of 3; the margin is 5 (scaled) at this width.
    panel->LayOut();
    const int m = app->GetHiDpi()->ScaleX(5);
    auto at = [&](int i) { return panel->Button(i).GetWidget()->geometry(); };
    const QRect view = panel->GetWidget()->geometry();
    ASSERT_LT(view.height(), view.width());
    EXPECT_EQ(at(0).topLeft(), QPoint(m, m));
    EXPECT_EQ(at(2).top(), at(0).top()) << "three in a row";
    EXPECT_GT(at(3).top(), at(0).top());
    EXPECT_EQ(at(3).left(), at(0).left());
    // Button 11 is in the fourth row: four heights and three margins below the top of the first.
    // The -1 is there because QRect::bottom() is top + height - 1.
    EXPECT_EQ(at(11).bottom(), at(0).top() + 4 * at(0).height() + 3 * m - 1);
    EXPECT_LE(at(2).right(), view.width() - m);

    // Portrait: 6 rows of 2.
    frame->MoveWindow(CRect(0, 0, 480, 640));
    QCoreApplication::processEvents();
    // Laid out again for the new shape before anything is measured; the rectangles taken in
    // landscape no longer hold.
    panel->LayOut();
    const QRect tall = panel->GetWidget()->geometry();
    ASSERT_GE(tall.height(), tall.width());
    EXPECT_EQ(at(1).top(), at(0).top());
    EXPECT_EQ(at(2).left(), at(0).left()) << "two in a row";
    EXPECT_GT(at(2).top(), at(0).top());
    // With two in a row, button 11 is in row 11 / 2 = 5, five heights and five margins below the
    // first.
    EXPECT_EQ(at(11).top(), at(0).top() + 5 * (at(0).height() + m));

    Leave();
    EXPECT_FALSE(panel->IsWindowVisible());
}

TEST_F(GroupCodeApp, PanelButtonsWithoutACodeAreOffAndDoNothing)
{
    CGroupCodeGroup* g = Group(5, 2, 1, 1);
    Enter();
    auto* panel = dynamic_cast<CGroupCodePanel*>(frame->GetGroupCodePanel());
    ASSERT_NE(panel, nullptr);
    // The group has five codes, so buttons 5 to 11 are blank.
    for (int i = 5; i < CGroupCodePanel::Buttons; ++i) {
        EXPECT_FALSE(panel->Button(i).IsWindowEnabled()) << i;
        EXPECT_TRUE(panel->Button(i).GetWindowText().isEmpty()) << i;
    }
    // A disabled button takes no tap, so the command is sent straight to the panel. Its handler
    // must check the index against the group itself: 8 is a button of the panel but not one of the
    // five codes.
    panel->SendMessage(WM_COMMAND, CGroupCodePanel::IdFirst + 8);
    EXPECT_EQ(g->GetCurrentIndex(), 2);
    EXPECT_EQ(panel->Button(2).GetCheck(), 1);
}

// A point quick-stored from the instrument bar joins its figure; a group
// code that is no feature of the list is first offered to the automap
// library, which keeps it only when the surveyor says yes.
TEST_F(GroupCodeApp, AQuickStoredCodeWithoutAFeatureIsOfferedToTheAutomapLibrary)
{
    CEdFcfDoc* features = app->GetFeatureDoc();
    ASSERT_NE(features, nullptr);
    // C1 becomes a feature without entering the automap library. That is how the last case can
    // expect no question and still no library entry.
    features->AddFeature(QStringLiteral("C1"));
    AutomapCollectionQV* library = doc->GetAutomapCollection();
    ASSERT_NE(library, nullptr);
    struct Case
    {
        const char* what;
        int current;   // C0 and C2 are no features, C1 is one
        int answer;    // 1 yes, 2 no; 0 nothing asked
        bool kept;
    };
    // The cases share one library and depend on their order. A yes leaves its code there for good,
    // so each case uses a code of its own.
    const Case cases[] = {
        {"no feature, yes: kept in the library", 0, 1, true},
        // C0 is a feature now: the library's entries are.
        {"no feature, no: not kept", 2, 2, false},
        {"a feature of its own: nothing asked", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Group(3, c.current);
        Enter();
        const QString code = QStringLiteral("C%1").arg(c.current);
        QStringList asked;
        // An answer is queued only where a question is due. If the question then fails to come,
        // the answer stays pending and the count below isn't 0.
        if (c.answer)
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                asked << text;
                return c.answer;
            });
        traverseHost().addPointToFigure(Pnt("900", 10.0, 20.0, 1.0), CFigures::ActionLine);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
        ASSERT_EQ(asked.size(), c.answer ? 1 : 0);
        if (c.answer)
            EXPECT_TRUE(asked[0].contains(CLoadStr(21264).arg(code))) << asked[0].toStdString();
        // The library is the judge, whatever was answered: C0 is found after the yes, C2 isn't
        // after the no, and neither is C1, which was never offered.
        EXPECT_EQ(library->Find(code) != nullptr, c.kept);
        Leave();
    }
}

namespace {

// A widget's box in the main window's coordinates.
QRect InFrame(CWnd* w, CWnd* frame)
{
    // The two menu buttons have different parents, so their own geometry can't be compared.
    // Mapping the corner to the main window gives both boxes one origin.
    QWidget* widget = w->GetWidget();
    return QRect(widget->mapTo(frame->GetWidget(), QPoint(0, 0)), widget->size());
}

} // namespace

// While the bar is up the program's Menu is where the topo bar has it, left
// of the tools row, in both orientations, with the code panel or without:
// the editor no longer sits there, the buttons lie inside the bar without
// covering each other, and a tap on Menu opens the main menu with the bar
// still up.
TEST_F(GroupCodeApp, TheMenuStaysWhereTheTopoBarHasItAndOpensTheMainMenu)
{
    struct Case
    {
        int w, h, panel;
    };
    const Case cases[] = {{640, 480, 0}, {480, 640, 0}, {640, 480, 1}, {480, 640, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.panel ? " with the panel" : ""));
        frame->MoveWindow(CRect(0, 0, c.w, c.h));
        // Scaling follows the window size, so it is set up anew for each case before the topo
        // bar's menu is measured.
        app->GetHiDpi()->InitScaling(c.w, c.h);
        QCoreApplication::processEvents();
        CWnd* topo = frame->GetBar(FrameBar::Topo1);
        ASSERT_NE(topo, nullptr);
        CWnd* topoMenu = topo->GetDlgItem(CTopoToolbar1::IdMainMenu);
        ASSERT_NE(topoMenu, nullptr);
        ASSERT_TRUE(topoMenu->IsWindowVisible());
        // Measured from the window's bottom: the bars stand on it.
        const QRect before = InFrame(topoMenu, frame).translated(0, -c.h);

        Group(5, 2, 1, c.panel);
        Enter();
        ASSERT_EQ(frame->GetMode(), FrameModes::GroupCodes);
        // Laid out explicitly, so that the places measured below belong to this window size.
        bar->LayOut();
        CBtn* menu = bar->Button(B::IdMenu);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->IsWindowVisible());
        const QRect now = InFrame(menu, frame).translated(0, -c.h);
        // Only the centre has to fall into the old box, so the two buttons may differ in size as
        // long as a tap on the old place still hits Menu.
        EXPECT_TRUE(before.contains(now.center())) << "the menu moved from its place";
        if (!c.panel)
            EXPECT_FALSE(InFrame(bar->Button(B::IdEditor), frame).translated(0, -c.h).contains(before.center()))
                << "the editor sits where Menu was";
        QList<QRect> shown;
        // The bar's own rectangle starts at (0, 0), as do the buttons' geometries, which are
        // relative to the bar as their parent.
        const QRect inside = bar->GetWidget()->rect();
        for (UINT id : {B::IdMenu, B::IdEditor, B::IdLine, B::IdArc, B::IdSpline, B::IdOffset, B::IdClose,
                        B::IdScrollLeft, B::IdCode0, B::IdCode1, B::IdCode2, B::IdScrollRight}) {
            CBtn* b = bar->Button(id);
            if (!b->IsWindowVisible())
                continue;
            // Each visible button is compared with those collected before it, so every pair is
            // tested once.
            const QRect r = b->GetWidget()->geometry();
            EXPECT_TRUE(inside.contains(r)) << id;
            for (const QRect& o : shown)
                EXPECT_FALSE(o.intersects(r)) << id;
            shown << r;
        }
        // The panel stands for the code row: three code buttons and two scroll buttons are hidden,
        // which leaves 12 - 5 = 7.
        EXPECT_EQ(shown.size(), c.panel ? 7 : 12);
        ShootFrame(QStringLiteral("group-code-bar-menu-%1x%2%3").arg(c.w).arg(c.h).arg(c.panel ? "-panel" : ""));

        QStringList opened;
        // The answer notes the title if a dialog comes, or else the text of the prompt, so a wrong
        // window is named when the check on "Main Menu" fails.
        ModalScript::QueueAnswer([&opened](CDialog* d, const QString& text) {
            opened << (d ? d->GetWidget()->windowTitle() : text);
            return IDOK; // its left button: back to the map
        });
        Press(B::IdMenu);
        QCoreApplication::processEvents();
        ASSERT_EQ(opened.size(), 1) << opened.join(" | ").toStdString();
        EXPECT_TRUE(opened[0].startsWith("Main Menu")) << opened[0].toStdString();
        EXPECT_EQ(frame->GetMode(), FrameModes::GroupCodes) << "the bar stays up under the menu";
        // An answer left over here would be given to the first dialog of the next case.
        ModalScript::Clear();
        Leave();
    }
}
