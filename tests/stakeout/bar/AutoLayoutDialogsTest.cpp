// The automatic layout dialogs in the running program: validation per
// dialog and mode, what OK writes into the pipe-and-wall record and hands
// the engine, Cancel, the refused and accepted lines, stepping and the
// nearest point with its messages, the line chosen through the frame's line
// selection, and how the three look in both orientations.

#include "app/MainFrame.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/AutoLocDlgBase.h"
#include "stakeout/AutoLocPipeDlg.h"
#include "stakeout/AutoLocPointDlg.h"
#include "stakeout/AutoLocWallDlg.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "view/toolbars/SelectLineToolbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

namespace {

// The engine with its three runs recorded instead of driving an instrument.
class RecordingLocator : public CAutoLocator
{
public:
    // One recorded call. Fields a run has no parameter for keep a filler, such as mode 0 for a
    // wall run. The pipe record is kept as a pointer, so a test that reads through it sees the
    // record's present state and not a copy from the time of the call.
    struct Run
    {
        char kind; // 'F' floor or ceiling, 'W' wall, 'P' pipe
        int cancel = 0, mode = 0, skipAim = 0;
        QString point; // "-" without one
        CAutoLocPipeData* pipe = nullptr;
    };
    int RunPointLayout(int cancel, int mode, int skipAim, const Pnt* p) override
    {
        // Only the point's ID is kept, so nothing depends on how long the caller's Pnt lives. The
        // "-" keeps a null point apart from a point whose ID is empty.
        runs.append({'F', cancel, mode, skipAim, p ? p->GetIdTxt() : "-", nullptr});
        return 1;
    }
    int RunWallLayout(int cancel, CAutoLocPipeData* pipe, const Pnt* p) override
    {
        runs.append({'W', cancel, 0, 0, p ? p->GetIdTxt() : "-", pipe});
        return 1;
    }
    int RunPipeLayout(int cancel, CAutoLocPipeData* pipe) override
    {
        runs.append({'P', cancel, 0, 0, "-", pipe});
        return 1;
    }
    // Grows with each run in call order. Tests clear it before a step so that the size and index 0
    // refer to that step alone.
    QList<Run> runs;
};

class LayoutDialogs : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would use an app that may not have been set up.
        if (HasFatalFailure())
            return;
        app->SetInstrumentType(2);
        stake->UseStakeList = 0;
        // The coordinates differ enough to show which point ended up where: X 100, 110 and 120
        // tell P1, P2 and P3 apart, and Y 210 and 212 tell the two wall points apart.
        for (const Pnt& p : {Pnt("P1", 100.0, 200.0, 50.0), Pnt("P2", 110.0, 200.0, 51.0),
                             Pnt("P3", 120.0, 200.0, 52.0), Pnt("W1", 100.0, 210.0, 50.0),
                             Pnt("W2", 110.0, 212.0, 50.5), Pnt("C", 105.0, 205.0, 50.0)})
            JobPoint(p);
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
        // These cover the kinds of line a dialog can be handed. The straight figure has two usable
        // segments, W1 to W2 and W2 to P3. In the arc the only nonzero code sits on P2, so the
        // segment to test is the one that starts at C, the second node. The two drawings differ in
        // the last argument, 6 and 7, and are refused with different texts.
        straight = JobFigure({{"W1", 0}, {"W2", 0}, {"P3", 0}});
        arc = JobFigure({{"P1", 0}, {"C", 0}, {"P2", 3}});
        drawing = JobFigure({{"P1", 0}, {"P2", 0}}, 6);
        otherDrawing = JobFigure({{"P2", 0}, {"P3", 0}}, 7);
        // This is the engine's own record, which the wall and pipe dialogs are both given. What
        // one dialog writes is therefore visible to the other and to the recorded runs.
        pipe = engine.GetPipeData();
    }
    void TearDown() override
    {
        // Answers left over from a failed test would otherwise reply to a message in the next one.
        // The engine is reset while the app still exists, because the base TearDown comes last.
        ModalScript::Clear();
        engine.Reset();
        StakeComputeApp::TearDown();
    }
    // Sends only the click notification. It does not change the state of a check box first, so a
    // test that needs a new state sets it before calling this.
    void Click(CWnd* d, UINT id) { Command(d, id, BN_CLICKED); }
    void Enter(CWnd* d, CEditEx& e, const QString& text)
    {
        // The text alone sends no focus change, so the notification that follows stands for the
        // user leaving the field.
        e.SetWindowText(text);
        Command(d, e.GetDlgCtrlID(), EN_KILLFOCUS);
    }
    static bool Shown(CWnd* d, UINT id)
    {
        CWnd* c = d->GetDlgItem(id);
        // isVisibleTo asks whether the control would show if the dialog did, so the answer does
        // not depend on the dialog being on screen. Visible below does need the dialog to be
        // really shown.
        return c && c->GetWidget() && c->GetWidget()->isVisibleTo(d->GetWidget());
    }
    static bool Checked(CWnd* d, UINT id)
    {
        // A missing ID or a control of another class also reads as not checked.
        auto* b = dynamic_cast<CBtn*>(d->GetDlgItem(id));
        return b && b->GetCheck() == 1;
    }
    static bool Visible(CWnd* d) { return d->GetWidget() && d->GetWidget()->isVisible(); }
    // The one-button message the next step shows, answered; its text.
    void ExpectMessage(QString* text, QString* title = nullptr)
    {
        // The answer has to be queued before the step that raises the message, since the modal
        // call returns only once it is answered. The lambda writes through the caller's pointers
        // at that later moment, so the strings must still be alive then.
        ModalScript::QueueAnswer([text, title](CDialog* d, const QString& t) {
            *text = t;
            if (title)
                if (auto* x = dynamic_cast<CXGDialog*>(d))
                    *title = x->GetTitle();
            return IDOK;
        });
    }
    // The shown controls lie inside the dialog and apart.
    static void ExpectApart(CWnd* d)
    {
        QWidget* top = d->GetWidget();
        std::vector<QWidget*> pieces;
        // findChildren descends into nested widgets, so the parent test keeps direct children
        // only. A control's inner parts lie on top of it by nature and would count as overlaps.
        for (QWidget* c : top->findChildren<QWidget*>())
            if (c->parentWidget() == top && c->isVisibleTo(top))
                pieces.push_back(c);
        // The minimum keeps a dialog that shows next to nothing from passing, because the loops
        // below would then have no pairs to compare.
        ASSERT_GE(pieces.size(), 6u);
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(top->rect().contains(pieces[i]->geometry())) << i;
            // Starting at i + 1 compares each pair once and never a control with itself. Controls
            // that only touch at their edges do not intersect.
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(pieces[i]->geometry().intersects(pieces[j]->geometry())) << i << " " << j;
        }
    }

    RecordingLocator engine;
    CAutoLocPipeData* pipe = nullptr;
    CFigures* figures = nullptr;
    FigInfo* straight = nullptr;
    FigInfo* arc = nullptr;
    FigInfo* drawing = nullptr;
    FigInfo* otherDrawing = nullptr;
};

using W = CAutoLocWallDlg;
using F = CAutoLocPointDlg;
using P = CAutoLocPipeDlg;

} // namespace

// The wall dialog's checks, first failure first; the dialog stays open and
// no run starts. A good entry starts the run with the record as OK left it.
TEST_F(LayoutDialogs, WallValidationAndWhatOkHandsTheEngine)
{
    W* dlg = engine.GetWallDlg();
    // The null point means that no target is preset; each case types its own.
    dlg->SetData(pipe, nullptr);
    ASSERT_TRUE(dlg->ShowModeless(1));
    struct Case
    {
        const char* name;
        UINT mode;
        const char *target, *wall1, *wall2;
        int text; // 0: accepted
    };
    // Each refused row has one entry at fault that decides the text. In the first row the target
    // and both wall points are empty, and the target's text must win. The measured wall is
    // accepted with both wall fields empty, since that mode does not use them.
    const Case cases[] = {
        {"no target", W::IdModeMeasure, "", "", "", 15701},
        {"unknown target", W::IdModeMeasure, "NOPE", "W1", "W2", 15701},
        {"first wall point missing", W::IdModePoints, "P1", "", "W2", 15702},
        {"second wall point unknown", W::IdModePoints, "P1", "W1", "X9", 15703},
        {"no line chosen", W::IdModeLine, "P1", "", "", 15679},
        {"measured wall", W::IdModeMeasure, "P1", "", "", 0},
        {"two wall points", W::IdModePoints, "P2", "W1", "W2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.runs.clear();
        // An accepted case hides the dialog, so every round shows it again before clicking.
        dlg->ShowModeless(1);
        Click(dlg, c.mode);
        dlg->TargetEdit().SetWindowText(c.target);
        dlg->Wall1Edit().SetWindowText(c.wall1);
        dlg->Wall2Edit().SetWindowText(c.wall2);
        QString message, title;
        if (c.text)
            ExpectMessage(&message, &title);
        dlg->OnOK();
        if (c.text) {
            EXPECT_EQ(message, CLoadStr(c.text));
            EXPECT_EQ(title, CLoadStr(15700));
            EXPECT_TRUE(engine.runs.isEmpty());
            EXPECT_TRUE(Visible(dlg));
            continue;
        }
        ASSERT_EQ(engine.runs.size(), 1);
        const RecordingLocator::Run r = engine.runs[0];
        EXPECT_EQ(r.kind, 'W');
        EXPECT_EQ(r.cancel, 0);
        EXPECT_EQ(r.point, c.target);
        EXPECT_EQ(r.pipe, pipe);
        EXPECT_FALSE(Visible(dlg));
        Pnt a, b;
        // X 100 belongs to W1 and Y 212 to W2, so the two checks together also prove that the ends
        // were not swapped.
        if (c.mode == W::IdModePoints) {
            ASSERT_EQ(pipe->GetWallPoints(&a, &b), 1);
            EXPECT_EQ(a.GetX(), 100.0);
            EXPECT_EQ(b.GetY(), 212.0);
        } else {
            EXPECT_EQ(pipe->GetWallPoints(&a, &b), 0) << "the run measures the wall itself";
        }
    }
    // Every queued answer has been used up. One left over would mean that a refusal came without
    // its message.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // Cancel still tells the engine, without a point.
    engine.runs.clear();
    dlg->ShowModeless(1);
    dlg->OnCancel();
    ASSERT_EQ(engine.runs.size(), 1);
    EXPECT_EQ(engine.runs[0].cancel, 1);
    EXPECT_EQ(engine.runs[0].point, "-");
    EXPECT_FALSE(Visible(dlg));
}

// Lines the wall and pipe dialogs refuse, each with its own text, leave the
// dialog in line mode without a line; a straight segment becomes the line,
// its two nodes the wall points or the pipe's ends.
TEST_F(LayoutDialogs, LinesRefusedAndTaken)
{
    W* wall = engine.GetWallDlg();
    P* pipeDlg = engine.GetPipeDlg();
    wall->SetData(pipe, nullptr);
    pipeDlg->SetData(pipe, nullptr);
    // Built by hand outside the figure's chain: it has a point and a figure but no following node,
    // so the refusal can only come from the missing end of the segment.
    SegmentPnt lone;
    lone.pnt = Pnt("W1", 100.0, 210.0, 50.0);
    lone.figure = straight;
    struct Case
    {
        const char* name;
        const SegmentPnt* segment;
        int wallText, pipeText; // 0: no message
    };
    const Case cases[] = {
        {"drawing", drawing->first, 15705, 15681},
        {"other drawing kind", otherDrawing->first, 15706, 15682},
        {"arc", arc->first->next, 15707, 15683},
        {"a node without a next one", &lone, 15704, 15680},
        {"none", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString message, title;
        if (c.wallText)
            ExpectMessage(&message, &title);
        // The dialog was given its data but never shown, so the visibility check below also proves
        // that SetLine brings it up, even for a refused or null line.
        wall->SetLine(c.segment);
        EXPECT_EQ(message, c.wallText ? CLoadStr(c.wallText) : QString());
        if (c.wallText)
            EXPECT_EQ(title, CLoadStr(15708));
        EXPECT_EQ(wall->GetWallMode(), W::WallByLine);
        EXPECT_EQ(wall->GetChosenLine(), nullptr);
        EXPECT_TRUE(Visible(wall));
        EXPECT_TRUE(Checked(wall, W::IdModeLine));
        EXPECT_EQ(wall->GetDlgItemText(W::IdLineText), CLoadStr(15673));
        // The string still holds the wall dialog's text. Without clearing it, the null line's
        // check for no message could not be trusted to speak for the pipe dialog alone.
        message.clear();
        if (c.pipeText)
            ExpectMessage(&message, &title);
        pipeDlg->SetLine(c.segment);
        EXPECT_EQ(message, c.pipeText ? CLoadStr(c.pipeText) : QString());
        if (c.pipeText)
            EXPECT_EQ(title, CLoadStr(15684));
        EXPECT_EQ(pipeDlg->GetPipeMode(), P::PipeByLine);
        EXPECT_EQ(pipeDlg->GetChosenLine(), nullptr);
    }
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // OK without a line says so.
    QString message;
    ExpectMessage(&message);
    // The target is checked before the line, so it needs a valid point here; left empty, OK would
    // answer with text 15701 instead of 15679.
    wall->TargetEdit().SetWindowText("P1");
    wall->OnOK();
    EXPECT_EQ(message, CLoadStr(15679));
    EXPECT_TRUE(engine.runs.isEmpty());

    // The straight segment W1 to W2.
    const SegmentPnt* segment = straight->first;
    wall->SetLine(segment);
    EXPECT_EQ(wall->GetChosenLine(), segment);
    // The two names are in the record as soon as the line is taken, before OK is pressed.
    EXPECT_EQ(pipe->GetFirstSource(), "W1");
    EXPECT_EQ(pipe->GetSecondSource(), "W2");
    // The line text tells the figure and the segment's two points.
    const QString lineText = wall->GetDlgItemText(W::IdLineText);
    EXPECT_NE(lineText, CLoadStr(15673));
    EXPECT_TRUE(lineText.contains("W1") && lineText.contains("W2")) << lineText.toStdString();
    // Line mode swaps the controls: the choose button shows and the wall point fields are hidden.
    EXPECT_TRUE(Shown(wall, W::IdChooseLine));
    EXPECT_FALSE(Shown(wall, W::IdWall1));
    wall->TargetEdit().SetWindowText("P1");
    wall->OnOK();
    ASSERT_EQ(engine.runs.size(), 1);
    Pnt a, b;
    ASSERT_EQ(pipe->GetWallPoints(&a, &b), 1);
    EXPECT_EQ(a.GetY(), 210.0);
    EXPECT_EQ(b.GetY(), 212.0);

    engine.runs.clear();
    // The pipe dialog refused every line above, so this also shows that a refusal does not keep a
    // later good line from being taken.
    pipeDlg->SetLine(segment);
    ASSERT_EQ(pipeDlg->GetChosenLine(), segment);
    pipeDlg->OnOK();
    ASSERT_EQ(engine.runs.size(), 1);
    EXPECT_EQ(engine.runs[0].kind, 'P');
    Pnt s, e;
    pipe->GetStart(&s);
    pipe->GetEnd(&e);
    EXPECT_EQ(s.GetX(), 100.0);
    EXPECT_EQ(e.GetX(), 110.0);
    EXPECT_EQ(e.GetZ(), 50.5);
    // The record remembers which figure node the pipe came from. Ends typed as points store -1
    // here instead, as the next test checks.
    EXPECT_EQ(pipe->GetFigureNodeId(), segment->graphicsKey);
}

// The pipe dialog by two points: its checks, and what OK stores. Button
// 1159 starts where the instrument points (no turn to the midpoint), 1153
// turns first.
TEST_F(LayoutDialogs, PipeByPointsStoresTheEndsAndTheStartOption)
{
    P* dlg = engine.GetPipeDlg();
    const Pnt p1("P1", 100.0, 200.0, 50.0);
    dlg->SetData(pipe, &p1);
    ASSERT_TRUE(dlg->ShowModeless(1));
    // The preset point goes into the start field only, and two-point entry is the mode the dialog
    // opens in.
    EXPECT_EQ(dlg->StartEdit().GetWindowText(), "P1");
    EXPECT_EQ(dlg->EndEdit().GetWindowText(), "");
    EXPECT_TRUE(Checked(dlg, P::IdModePoints));
    struct Case
    {
        const char *start, *end;
        UINT option;
        int text;
        int turnToMidpoint;
    };
    // In the refused rows turnToMidpoint is not looked at, because the loop moves on before that
    // check. Both accepted rows end at P3, which is why the end checks below can use the fixed
    // values 120 and 52.
    const Case cases[] = {
        {"", "P2", P::IdAsAimed, 15677, 0},
        {"P1", "ZZ", P::IdAsAimed, 15678, 0},
        {"P1", "P3", P::IdAsAimed, 0, 0},
        {"P2", "P3", P::IdAimFirst, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end);
        engine.runs.clear();
        dlg->ShowModeless(1);
        Enter(dlg, dlg->StartEdit(), c.start);
        Enter(dlg, dlg->EndEdit(), c.end);
        Click(dlg, c.option);
        // The option's text follows the click at once, before OK stores the choice.
        EXPECT_EQ(dlg->GetDlgItemText(P::IdOptionText), CLoadStr(c.option == P::IdAsAimed ? 15827 : 15828));
        QString message, title;
        if (c.text)
            ExpectMessage(&message, &title);
        dlg->OnOK();
        if (c.text) {
            EXPECT_EQ(message, CLoadStr(c.text));
            EXPECT_EQ(title, CLoadStr(15676));
            EXPECT_TRUE(engine.runs.isEmpty());
            continue;
        }
        ASSERT_EQ(engine.runs.size(), 1);
        EXPECT_EQ(engine.runs[0].pipe, pipe);
        EXPECT_EQ(pipe->GetTurnToMidpoint(), c.turnToMidpoint);
        EXPECT_EQ(pipe->GetFirstSource(), c.start);
        EXPECT_EQ(pipe->GetSecondSource(), c.end);
        EXPECT_EQ(pipe->GetFigureNodeId(), -1);
        Pnt e;
        pipe->GetEnd(&e);
        EXPECT_EQ(e.GetX(), 120.0);
        EXPECT_EQ(e.GetZ(), 52.0);
    }
    engine.runs.clear();
    dlg->ShowModeless(1);
    dlg->OnCancel();
    ASSERT_EQ(engine.runs.size(), 1);
    EXPECT_EQ(engine.runs[0].cancel, 1);
}

// Floor and ceiling: the surface picks the title, captions and texts; 1159
// passes skip-aim 1, 1153 skip-aim 0, and Cancel passes the same mode and
// option with no point.
TEST_F(LayoutDialogs, FloorAndCeilingPassTheirModeAndStartOption)
{
    F* dlg = engine.GetPointDlg();
    struct Case
    {
        int floor;
        UINT option;
        int mode, skipAim, optionText, noPointText;
    };
    // Floor or ceiling crossed with the two start options. The surface alone sets the mode (floor
    // 2, ceiling 3) and the text for a missing point, the button alone sets skipAim, and the
    // option text depends on both, hence four different IDs.
    const Case cases[] = {
        {1, F::IdAsAimed, 2, 1, 16275, 16266},
        {1, F::IdAimFirst, 2, 0, 16277, 16266},
        {0, F::IdAsAimed, 3, 1, 16276, 16267},
        {0, F::IdAimFirst, 3, 0, 16278, 16267},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.optionText);
        engine.runs.clear();
        // One dialog object serves both surfaces, so the title and caption have to change with the
        // data on every round and not only when the dialog is first built.
        dlg->SetData(c.floor, nullptr);
        ASSERT_TRUE(dlg->ShowModeless(1));
        EXPECT_EQ(dlg->GetTitle(), CLoadStr(c.floor ? 16269 : 16270));
        EXPECT_EQ(dlg->GetDlgItemText(F::IdCaption), CLoadStr(c.floor ? 16272 : 16274));
        Click(dlg, c.option);
        EXPECT_TRUE(Checked(dlg, c.option));
        EXPECT_EQ(dlg->GetDlgItemText(F::IdOptionText), CLoadStr(c.optionText));
        // The unknown ID is refused and records no run. That leaves exactly two runs per round: OK
        // at index 0 and Cancel at index 1.
        Enter(dlg, dlg->TargetEdit(), "NOPE");
        QString message, title;
        ExpectMessage(&message, &title);
        dlg->OnOK();
        EXPECT_EQ(message, CLoadStr(c.noPointText));
        EXPECT_EQ(title, CLoadStr(16268));
        Enter(dlg, dlg->TargetEdit(), "P2");
        dlg->OnOK();
        // OK has closed the dialog, so it is shown again for Cancel. The option is not clicked a
        // second time, so the skipAim check on the second run also proves that the choice survives
        // reopening.
        dlg->ShowModeless(1);
        dlg->OnCancel();
        ASSERT_EQ(engine.runs.size(), 2);
        EXPECT_EQ(engine.runs[0].mode, c.mode);
        EXPECT_EQ(engine.runs[0].skipAim, c.skipAim);
        EXPECT_EQ(engine.runs[0].point, "P2");
        EXPECT_EQ(engine.runs[1].cancel, 1);
        EXPECT_EQ(engine.runs[1].mode, c.mode);
        EXPECT_EQ(engine.runs[1].skipAim, c.skipAim);
        EXPECT_EQ(engine.runs[1].point, "-");
    }
}

// Previous and next step through the job's points and switch the nearest
// search off; nearest finds the point nearest the instrument's last
// measurement, or says that none was found, by whether the stake list is in
// use. IDs that name no point change nothing.
TEST_F(LayoutDialogs, SteppingAndTheNearestPoint)
{
    W* dlg = engine.GetWallDlg();
    const Pnt p2("P2", 110.0, 200.0, 51.0);
    // Starting at P2 leaves a neighbour on both sides: next gives P3 and previous leads back to
    // P2.
    dlg->SetData(pipe, &p2);
    ASSERT_TRUE(dlg->ShowModeless(1));
    // Switched on first, so that the check for 0 after the step proves that stepping cleared it.
    stake->SetFindNextNearest(1);
    Click(dlg, W::IdNext);
    EXPECT_EQ(dlg->GetTargetText(), "P3");
    EXPECT_EQ(stake->FindNextNearest, 0);
    EXPECT_FALSE(Checked(dlg, W::IdNearest));
    Click(dlg, W::IdPrevious);
    EXPECT_EQ(dlg->GetTargetText(), "P2");
    Enter(dlg, dlg->TargetEdit(), "NOPE");
    Click(dlg, W::IdNext);
    EXPECT_EQ(dlg->GetTargetText(), "NOPE");

    // The instrument measured near P3.
    FakeInstrument inst("\n");
    T2* t = Connect(inst, 0x10001, ralvexIdentifiedScript());
    ASSERT_NE(t, nullptr);
    // The expected P3 fits a shot of 10 along Y from the station: it lands near 119, 200, which in
    // plan is 1 from P3, 9 from P2 and 10 from S itself.
    Station(Pnt("S", 119.0, 190.0, 50.0));
    Shot shot(0.0, 90.0, 10.0, 0.0);
    Pnt measured;
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    // Computing the point from the shot also leaves it in the driver as the last measurement, as
    // the next line confirms. The nearest search reaches it through the driver given to the
    // engine, so both calls come before the click.
    ASSERT_EQ(t->ComputePointFromShot(shot, &measured, 0, &o), 1);
    ASSERT_EQ(t->GetLastMeasuredPoint(measured), 1);
    engine.SetDriver(t);
    // The target starts at P1, so P3 can only come from the search. The click both turns the
    // option on and searches at once.
    Enter(dlg, dlg->TargetEdit(), "P1");
    Click(dlg, W::IdNearest);
    EXPECT_EQ(stake->FindNextNearest, 1);
    EXPECT_TRUE(Checked(dlg, W::IdNearest));
    EXPECT_EQ(dlg->GetTargetText(), "P3");

    // Every point staked (role 3): none is found, and the message says
    // which search; the stake list is empty.
    for (const char* name : {"P1", "P2", "P3", "W1", "W2", "C", "S"})
        doc->GetPoints()->FindPoint(name)->setRole(3);
    for (int useList : {0, 1}) {
        SCOPED_TRACE(useList);
        dlg->ShowModeless(1);
        Enter(dlg, dlg->TargetEdit(), "P1");
        // Both rounds start with the search off, so the click on the nearest button means the same
        // thing each time.
        stake->SetFindNextNearest(0);
        // The box is set by hand because Click sends only the notification; the handler then finds
        // the state it would have after a real click.
        static_cast<CCheckBox*>(dlg->GetDlgItem(W::IdUseList))->SetCheck(useList);
        Click(dlg, W::IdUseList);
        QString message;
        ExpectMessage(&message);
        Click(dlg, W::IdNearest);
        // A search without a result leaves the target as it was, so P1 must still be there after
        // the message.
        EXPECT_EQ(message, CLoadStr(useList ? 32142 : 24920));
        EXPECT_EQ(dlg->GetTargetText(), "P1");
    }
    // The driver belongs to the local instrument's connection, so the engine lets go of it before
    // this scope ends.
    engine.SetDriver(nullptr);
}

// Choose a line: the dialog makes way for the frame's line selection,
// segments only; the chosen segment comes back to the dialog that asked.
// Closed without one, the dialog stays hidden and no run starts.
TEST_F(LayoutDialogs, TheFramesLineSelectionReturnsToTheAskingDialog)
{
    // The frame's line selection is part of the running program, so this test works on the app's
    // own engine and not on the recording one.
    CAutoLocator* programEngine = app->GetAutoLocator();
    ASSERT_NE(programEngine, nullptr);
    auto* lines = dynamic_cast<CSelectLineToolbar*>(frame->GetBar(FrameBar::SelectLine));
    ASSERT_NE(lines, nullptr);
    frame->SetMode(FrameModes::Normal);
    struct Case
    {
        const char* name;
        bool wall;
    };
    for (const Case& c : {Case{"wall", true}, Case{"pipe", false}}) {
        SCOPED_TRACE(c.name);
        // The two dialogs are different classes, so both branches are cast to their shared base.
        // SetData takes other arguments in other dialogs and is called on the concrete class
        // below.
        CAutoLocDlgBase* dlg = c.wall ? static_cast<CAutoLocDlgBase*>(programEngine->GetWallDlg())
                                      : static_cast<CAutoLocDlgBase*>(programEngine->GetPipeDlg());
        CAutoLocDlgBase* other = c.wall ? static_cast<CAutoLocDlgBase*>(programEngine->GetPipeDlg())
                                        : static_cast<CAutoLocDlgBase*>(programEngine->GetWallDlg());
        if (c.wall)
            programEngine->GetWallDlg()->SetData(programEngine->GetPipeData(), nullptr);
        else
            programEngine->GetPipeDlg()->SetData(programEngine->GetPipeData(), nullptr);
        ASSERT_TRUE(dlg->ShowModeless(1));
        Click(dlg, c.wall ? UINT(W::IdModeLine) : UINT(P::IdModeLine));
        Click(dlg, c.wall ? UINT(W::IdChooseLine) : UINT(P::IdChooseLine));
        EXPECT_FALSE(Visible(dlg));
        ASSERT_EQ(frame->GetActiveBar(), lines);
        EXPECT_EQ(lines->GetLineKind(), 2) << "segments only";
        // Picks the second segment, W2 to P3. A dialog that just fell back to the figure's first
        // node would fail the comparison below. The pick only marks the line; the accept command
        // hands it over.
        lines->OnPickNotify(2382, straight->first->next, 0, 3);
        Command(lines, CSelectLineToolbar::IdAccept);
        EXPECT_TRUE(Visible(dlg));
        const SegmentPnt* chosen = c.wall ? programEngine->GetWallDlg()->GetChosenLine()
                                          : programEngine->GetPipeDlg()->GetChosenLine();
        EXPECT_EQ(chosen, straight->first->next);
        // The other dialog may not have been created yet in the first round, so creation is tested
        // before visibility.
        EXPECT_FALSE(other->IsCreatedModeless() && Visible(other));

        // A line is already chosen at this point, and still closing the selection without a new
        // one does not bring the dialog back.
        Click(dlg, c.wall ? UINT(W::IdChooseLine) : UINT(P::IdChooseLine));
        Command(lines, CSelectLineToolbar::IdCancel);
        EXPECT_FALSE(Visible(dlg)) << "no line: the dialog stays hidden";
        dlg->HideModeless();
    }
}

// The three dialogs as a surveyor sees them, landscape and portrait.
TEST_F(LayoutDialogs, ScreenshotsInBothOrientations)
{
    // The pictures are written beside the test program for a person to look at. Nothing compares
    // them; what can fail here are the overlap and bounds checks.
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    const Pnt p1("P1", 100.0, 200.0, 50.0);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app->ScreenWidth = w;
        app->ScreenHeight = h;
        frame->MoveWindow(CRect(0, 0, w, h));
        // The screen size and scaling are set before any dialog exists in this round, and the new
        // engine below brings its own dialogs, so none is carried over from the other orientation.
        app->GetHiDpi()->InitScaling(w, h);
        RecordingLocator fresh;
        CAutoLocPipeData* record = fresh.GetPipeData();
        W* wall = fresh.GetWallDlg();
        wall->SetData(record, &p1);
        ASSERT_TRUE(wall->ShowModeless(1));
        Click(wall, W::IdModePoints);
        Enter(wall, wall->Wall1Edit(), "W1");
        Enter(wall, wall->Wall2Edit(), "W2");
        // Pending layout and paint events are worked off first, so the geometry checked and the
        // picture taken are the final ones.
        QCoreApplication::processEvents();
        // A fatal failure inside the helper ends only the helper. This wrapper reports it here and
        // lets the test go on, so the picture of a faulty layout is still saved.
        EXPECT_NO_FATAL_FAILURE(ExpectApart(wall));
        wall->GetWidget()->grab().toImage().save(dir + "/autolayout-wall-" + name + ".png");
        // Taking a line switches the open dialog to line mode, which shows other controls, so the
        // layout is checked a second time.
        wall->SetLine(straight->first);
        QCoreApplication::processEvents();
        EXPECT_NO_FATAL_FAILURE(ExpectApart(wall));
        wall->GetWidget()->grab().toImage().save(dir + "/autolayout-wall-line-" + name + ".png");
        wall->HideModeless();

        F* point = fresh.GetPointDlg();
        point->SetData(1, &p1);
        ASSERT_TRUE(point->ShowModeless(1));
        QCoreApplication::processEvents();
        EXPECT_NO_FATAL_FAILURE(ExpectApart(point));
        point->GetWidget()->grab().toImage().save(dir + "/autolayout-floor-" + name + ".png");
        point->HideModeless();

        P* pipeDlg = fresh.GetPipeDlg();
        pipeDlg->SetData(record, &p1);
        ASSERT_TRUE(pipeDlg->ShowModeless(1));
        // The start field is already filled from the preset P1, so only the end has to be typed to
        // show the dialog complete.
        Enter(pipeDlg, pipeDlg->EndEdit(), "P3");
        QCoreApplication::processEvents();
        EXPECT_NO_FATAL_FAILURE(ExpectApart(pipeDlg));
        pipeDlg->GetWidget()->grab().toImage().save(dir + "/autolayout-pipe-" + name + ".png");
        pipeDlg->HideModeless();
        fresh.Reset();
    }
}
