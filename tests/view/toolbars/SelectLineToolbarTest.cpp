// The line selection bar in the running program: figures, segments, lines
// by points and their temporary figures, refusals, reversing, and the
// result the frame reads when the bar is left.

#include "app/PickBarsFixture.h"
#include "design/ChainQV.h"
#include "roads/ChainEditor.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/ModalScript.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"
#include "view/toolbars/SelectLineToolbar.h"

namespace {

class SelectLineBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so without this
        // check the code below would go on with a frame that may not be there.
        if (HasFatalFailure())
            return;
        bar = dynamic_cast<CSelectLineToolbar*>(frame->GetBar(FrameBar::SelectLine));
        ASSERT_NE(bar, nullptr);
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
        // The layout matters to the arc tests: 1, 2, 3 and 5 lie on one straight line at x = 0,
        // 10, 20 and 30, and 4 lies 10 to the side of 2. Point 2 is therefore 10 away from 1, 3
        // and 4 alike and can be the centre of an arc between any two of them. Moving a point
        // changes the expected nodes and the length of 20.
        const Pnt pts[] = {Pnt("1", 0, 0, 0), Pnt("2", 10, 0, 0), Pnt("3", 20, 0, 0), Pnt("4", 10, 10, 0),
                           Pnt("5", 30, 0, 0)};
        for (const Pnt& p : pts)
            JobPoint(p);
        line = JobFigure({{"1", 0}, {"2", 0}, {"3", 0}});
        frame->SetMode(FrameModes::Normal);
    }
    void Kind(int kind)
    {
        // The selection is made in the combo first and reported second, because a selection set by
        // code sends no CBN_SELCHANGE in Win32 and the handler must find the new entry in place.
        auto* combo = static_cast<CComboEx*>(bar->GetDlgItem(CSelectLineToolbar::IdKind));
        combo->SelectByData(kind, 1);
        Command(bar, CSelectLineToolbar::IdKind, CBN_SELCHANGE);
    }
    void PointKind(int kind)
    {
        auto* combo = static_cast<CComboEx*>(bar->GetDlgItem(CSelectLineToolbar::IdPointKind));
        combo->SelectByData(kind, 1);
        Command(bar, CSelectLineToolbar::IdPointKind, CBN_SELCHANGE);
    }
    void Type(UINT field, const char* name)
    {
        // The bar is told that the field was left, not that its text changed, so a name is looked
        // up once, when it is complete.
        bar->GetDlgItem(field)->SetWindowText(name);
        Command(bar, field, EN_KILLFOCUS);
    }
    // Writes a figure as one "name:type" text per node in chain order, so a single list comparison
    // covers names, order and segment types. A null figure gives an empty list, just like a figure
    // without nodes; a test that must tell the two apart checks the pointer first.
    QStringList Nodes(const FigInfo* f)
    {
        QStringList out;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out << n->pnt.GetIdTxt() + ":" + QString::number(n->type);
        return out;
    }

    CSelectLineToolbar* bar = nullptr;
    CFigures* figures = nullptr;
    FigInfo* line = nullptr;
};

TEST_F(SelectLineBar, AWholeFigureIsSummarisedAndHandedBack)
{
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    EXPECT_EQ(frame->GetMode(), 10);
    EXPECT_EQ(bar->GetLineKind(), 1);
    EXPECT_EQ(frame->GetMapOperator(), 3);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(32071));
    EXPECT_FALSE(Enabled(bar, CSelectLineToolbar::IdAccept));

    // The middle node is passed on purpose: with kind 1 a hit anywhere on the figure stands for
    // all of it, so the summary must still run from 1 to 3 and give the full length, 10 + 10 = 20.
    bar->OnPickNotify(2382, line->first->next, 0, 3);
    EXPECT_EQ(bar->IsValid(), 1);
    EXPECT_TRUE(Enabled(bar, CSelectLineToolbar::IdAccept));
    EXPECT_TRUE(Enabled(bar, CSelectLineToolbar::IdReverse));
    const QString summary = bar->GetSummary();
    EXPECT_TRUE(summary.contains(CLoadStr(32061).arg(CLoadStr(32058)))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(CLoadStr(32062).arg("1"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(CLoadStr(32063).arg("3"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(CLoadStr(32064).arg(app->GetUtility()->FormatLength(20, 0, 1, 0, -1))))
        << summary.toStdString();
    EXPECT_GT(SketchMarkers("selectline"), -1);

    frame->GetWidget()->show();
    frame->UpdateToolbars(1);
    frame->RecalcLayout();
    // The picture is not compared with anything; the test only demands that one could be taken.
    // The layout is brought up to date first so that the bar appears in its final place.
    const QImage shot = frame->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(cmdtest::ScreenshotPath("select-line-bar-640x480"));

    Command(bar, CSelectLineToolbar::IdAccept);
    EXPECT_EQ(frame->GetMode(), 3);
    // The bar has been left by now, but its result must still be readable. For a whole figure that
    // is the stored object, so no temporary copy may exist.
    EXPECT_EQ(bar->GetChosenObject(), line);
    EXPECT_EQ(bar->GetTemporaryFigure(), nullptr);
}

TEST_F(SelectLineBar, SplinesAndDrawingSegmentsAreRefused)
{
    FigInfo* spline = JobFigure({{"1", 0}, {"2", 6}, {"3", 6}});
    // The 6 here is an argument for the figure as a whole, unlike the 6 given to the spline's
    // nodes above; this figure's own nodes are of type 0.
    FigInfo* drawing = JobFigure({{"1", 0}, {"5", 0}}, 6);
    struct Case
    {
        const char* name;
        int kind;
        FigInfo* figure;
        int text;
        // A refused whole figure keeps the picked segment, while a refused segment is dropped. In
        // both cases there is no chosen object and Accept stays off.
        bool segmentStays;
    };
    const Case cases[] = {
        {"whole figure with splines", 1, spline, 32080, true},
        {"segment of a figure with splines", 2, spline, 32080, false},
        {"segment of a drawing figure", 2, drawing, 32082, false},
    };
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is not reopened between the cases, so the second one also shows that the segment
        // kept by the first refusal is cleared.
        Kind(c.kind);
        bar->OnPickNotify(2382, c.figure->first, 0, 3);
        EXPECT_EQ(bar->GetChosenObject(), nullptr);
        EXPECT_EQ(bar->GetSegment() != nullptr, c.segmentStays);
        EXPECT_TRUE(bar->GetSummary().endsWith(CLoadStr(c.text)));
        EXPECT_FALSE(Enabled(bar, CSelectLineToolbar::IdAccept));
    }
    // The whole drawing figure is fine.
    Kind(1);
    // The same figure was refused a moment ago as a segment. Taken whole it is accepted, and the
    // summary names it with a different text from the one used for the job line.
    bar->OnPickNotify(2382, drawing->first, 0, 3);
    EXPECT_EQ(bar->GetChosenObject(), drawing);
    EXPECT_TRUE(bar->GetSummary().contains(CLoadStr(32061).arg(CLoadStr(32060))));
}

TEST_F(SelectLineBar, LinesByPointsBecomeTemporaryFigures)
{
    struct Case
    {
        const char* name;
        // The kind decides what the third point means: 0 has none, 1 and 2 take it as the centre,
        // and 3 takes it as a point on the arc. For the half circles, centre 2 lies midway between
        // 1 and 3, so the radius is 10. In the last case 1, 3 and 5 are in line, so no circle
        // passes through them, yet type 3 must survive in the node.
        int pointKind;
        const char *start, *end, *third;
        QStringList nodes;
    };
    const Case cases[] = {
        {"straight", 0, "1", "3", "", {"1:0", "3:0"}},
        {"half circle clockwise", 1, "1", "3", "2", {"1:0", "2:1", "3:0"}},
        // The half circle the other way round keeps its direction only as
        // the long arc.
        {"half circle counter-clockwise", 2, "1", "3", "2", {"1:0", "2:2", "3:0"}},
        {"collinear arc through a point", 3, "1", "5", "3", {"1:0", "3:3", "5:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accept ended the previous case, so the bar has to be opened again, and the line kind set
        // again, before any point is typed.
        frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
        Kind(3);
        EXPECT_EQ(frame->GetMapOperator(), 1);
        // The point kind goes before the names because it decides whether the third field can be
        // used at all.
        PointKind(c.pointKind);
        EXPECT_EQ(bar->GetDlgItem(CSelectLineToolbar::IdThird)->IsWindowEnabled(), c.pointKind != 0);
        Type(CSelectLineToolbar::IdStart, c.start);
        Type(CSelectLineToolbar::IdEnd, c.end);
        // An empty text means that the case has no third point; its field is disabled then and is
        // left alone.
        if (*c.third)
            Type(CSelectLineToolbar::IdThird, c.third);
        EXPECT_EQ(bar->IsValid(), 1); // drawn, the collinear arc as a straight line
        if (c.pointKind == 1) {
            frame->GetWidget()->show();
            frame->UpdateToolbars(1);
            frame->RecalcLayout();
            const QImage shot = frame->GetWidget()->grab().toImage();
            ASSERT_FALSE(shot.isNull());
            shot.save(cmdtest::ScreenshotPath("select-line-bar-points-640x480"));
        }
        Command(bar, CSelectLineToolbar::IdAccept);
        EXPECT_EQ(frame->GetMode(), 3);
        ASSERT_NE(bar->GetTemporaryFigure(), nullptr);
        // Here the chosen object and the temporary figure are one and the same, so a caller may
        // read either.
        EXPECT_EQ(bar->GetChosenObject(), bar->GetTemporaryFigure());
        EXPECT_EQ(Nodes(bar->GetTemporaryFigure()), c.nodes);
    }

    // A quarter arc is short one way round and long the other.
    QStringList middle;
    // Both turns use 1 and 4 with centre 2, which makes 90 degrees one way and 270 the other. Each
    // turn must leave its own type at the middle node.
    for (int kind : {1, 2}) {
        frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
        Kind(3);
        PointKind(kind);
        Type(CSelectLineToolbar::IdStart, "1");
        Type(CSelectLineToolbar::IdEnd, "4");
        Type(CSelectLineToolbar::IdThird, "2");
        Command(bar, CSelectLineToolbar::IdAccept);
        // value(1) gives an empty text when the list is too short, so a missing node shows up as a
        // failed comparison below and not as a read past the end.
        middle << Nodes(bar->GetTemporaryFigure()).value(1);
    }
    // Sorting leaves open which turn yields which type; the two only have to differ and be 1 and
    // 2.
    middle.sort();
    EXPECT_EQ(middle, QStringList({"2:1", "2:2"}));
}

TEST_F(SelectLineBar, AnUnknownTypedNameIsSaidAndKeptInItsField)
{
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    Kind(3);
    QString told;
    // The answer has to be queued before the name is typed, because the message appears while Type
    // is still running.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    Type(CSelectLineToolbar::IdStart, "nosuch");
    EXPECT_FALSE(told.isEmpty());
    // The unknown name makes the line invalid but is not wiped, so the user can correct it in
    // place.
    EXPECT_EQ(bar->IsValid(), 0);
    EXPECT_EQ(bar->GetDlgItem(CSelectLineToolbar::IdStart)->GetWindowText(), "nosuch");
}

TEST_F(SelectLineBar, SegmentsAndReversing)
{
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    Kind(2);
    bar->OnPickNotify(2382, line->first->next, 0, 3); // the segment 2 to 3
    EXPECT_TRUE(bar->GetSummary().contains(CLoadStr(32062).arg("2")));
    EXPECT_TRUE(bar->GetSummary().contains(CLoadStr(32063).arg("3")));
    // Reversing a segment turns the whole stored figure, not just the picked stretch. The bar must
    // then move its segment to the other end: 2 to 3 becomes 3 to 2, which now starts at node 3.
    Command(bar, CSelectLineToolbar::IdReverse);
    EXPECT_EQ(Nodes(line), QStringList({"3:0", "2:0", "1:0"})); // the stored figure turned
    ASSERT_NE(bar->GetSegment(), nullptr);
    EXPECT_EQ(bar->GetSegment()->pnt.GetIdTxt(), "3");
    Command(bar, CSelectLineToolbar::IdAccept);
    EXPECT_EQ(Nodes(bar->GetTemporaryFigure()), QStringList({"3:0", "2:0"}));

    // Reversing a line by points swaps the names only.
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    Kind(3);
    PointKind(0);
    Type(CSelectLineToolbar::IdStart, "1");
    Type(CSelectLineToolbar::IdEnd, "5");
    Command(bar, CSelectLineToolbar::IdReverse);
    EXPECT_EQ(bar->GetDlgItem(CSelectLineToolbar::IdStart)->GetWindowText(), "5");
    EXPECT_EQ(bar->GetDlgItem(CSelectLineToolbar::IdEnd)->GetWindowText(), "1");
    // Still the order left by the first reversal above; a second turn of the stored figure would
    // have brought back 1, 2, 3.
    EXPECT_EQ(Nodes(line), QStringList({"3:0", "2:0", "1:0"}));
}

TEST_F(SelectLineBar, SegmentsOnlyOffersOneKindAndNoReverse)
{
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::LocatorPicker1, 1);
    auto* combo = static_cast<CComboEx*>(bar->GetDlgItem(CSelectLineToolbar::IdKind));
    // With the last argument set to 1 the combo holds a single entry, and kind 2 is in force
    // without being selected by hand.
    ASSERT_EQ(combo->GetCount(), 1);
    EXPECT_EQ(combo->GetLBText(0), CLoadStr(32052));
    EXPECT_EQ(bar->GetLineKind(), 2);
    bar->OnPickNotify(2382, line->first, 0, 3);
    EXPECT_TRUE(Enabled(bar, CSelectLineToolbar::IdAccept));
    // The pick is valid, as Accept shows, so it is the segments-only start that keeps Reverse off.
    EXPECT_FALSE(Enabled(bar, CSelectLineToolbar::IdReverse));
    Command(bar, CSelectLineToolbar::IdCancel);
    // Cancel drops a pick that could have been accepted.
    EXPECT_EQ(bar->GetChosenObject(), nullptr);
    // A later start for every caller offers the four kinds again.
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    EXPECT_EQ(combo->GetCount(), 4);
}

TEST_F(SelectLineBar, ASegmentWhoseFigureIsGoneIsNotFollowed)
{
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    Kind(2);
    FigInfo* doomed = JobFigure({{"4", 0}, {"5", 0}});
    bar->OnPickNotify(2382, doomed->first, 0, 3);
    EXPECT_EQ(bar->IsValid(), 1);
    // From here on doomed and its nodes must not be read by the test, while the bar has been given
    // one of those nodes.
    ASSERT_EQ(figures->DeleteFigure(doomed), 1);
    Command(bar, CSelectLineToolbar::IdAccept);
    // Accept still yields a figure, but an empty one. The pointer is checked first because Nodes
    // would return an empty list for null as well.
    ASSERT_NE(bar->GetTemporaryFigure(), nullptr);
    EXPECT_TRUE(Nodes(bar->GetTemporaryFigure()).isEmpty());
}

} // namespace

namespace {

TEST_F(SelectLineBar, TakingAKindComboInHandStopsPointPicking)
{
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::None, 0);
    Kind(3);
    for (UINT combo : {UINT(CSelectLineToolbar::IdKind), UINT(CSelectLineToolbar::IdPointKind)})
        for (WORD code : {CBN_SETFOCUS, CBN_DROPDOWN}) {
            SCOPED_TRACE(testing::Message() << combo << " " << code);
            // Every round has to start from point picking again, since the one before ended with
            // operator 1. The two ASSERTs make sure there is something to stop; otherwise the
            // checks after them could pass without any effect of the combo.
            Command(bar, CSelectLineToolbar::IdStart, EN_SETFOCUS);
            ASSERT_EQ(frame->GetMapOperator(), 2);
            ASSERT_FALSE(view->GetPromptText().isEmpty());
            Command(bar, combo, code);
            EXPECT_EQ(frame->GetMapOperator(), 1);
            EXPECT_EQ(view->GetPromptText(), "");
        }
    // Picking a whole figure goes on while its combo is open.
    Kind(1);
    ASSERT_EQ(frame->GetMapOperator(), 3);
    Command(bar, CSelectLineToolbar::IdKind, CBN_DROPDOWN);
    EXPECT_EQ(frame->GetMapOperator(), 3);
}

} // namespace

// The alignment editor's chain editor takes the chosen line's points in
// order, and comes back as it was when no line is chosen.
TEST_F(SelectLineBar, TheChainEditorTakesTheChosenLinesPoints)
{
    // The chain is declared before the editor and so outlives it, which matters because the editor
    // is given only its address.
    ChainQV chain;
    chain.pointNames() << "3";
    CChainEditor chainEditor;
    chainEditor.SetChain(&chain, nullptr, nullptr);
    // The frame is never handed this editor, so it has to be the current one before the bar opens
    // for AlignEditor.
    ASSERT_EQ(CChainEditor::Current(), &chainEditor);

    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::AlignEditor, 0);
    bar->OnPickNotify(2382, line->first->next, 0, 3);
    Command(bar, CSelectLineToolbar::IdAccept);
    // The line runs 1, 2, 3 and the chain already held 3. That name stays in its old place and is
    // not repeated, and 1 and 2 follow it.
    EXPECT_EQ(chain.pointNames(), QStringList({"3", "1", "2"}));
    EXPECT_TRUE(chainEditor.IsWindowVisible());

    // Hidden by hand so that the visibility check after Cancel proves the editor was brought back,
    // and was not simply left open by the first round.
    chainEditor.HideModeless();
    frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::AlignEditor, 0);
    Command(bar, CSelectLineToolbar::IdCancel);
    EXPECT_EQ(chain.pointNames(), QStringList({"3", "1", "2"}));
    EXPECT_TRUE(chainEditor.IsWindowVisible());
    EXPECT_EQ(frame->GetLineCaller(), CMainFrame::LineCaller::None);
    chainEditor.HideModeless();
}
