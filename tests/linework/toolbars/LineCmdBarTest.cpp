// The line command bar: which commands a selection allows, where both
// layouts put the buttons, and in the running program each command on a
// real job with its questions answered, the figure table reopened after
// each one, and a selection whose node goes elsewhere.
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include "cogo/PointBarsFixture.h"
#include "linework/figures/CFigures.h"
#include "linework/figures/FigureListDlg.h"
#include "linework/toolbars/LineCmdBar.h"
#include "tools/EdFcfDocBase.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/TextDlg.h"

namespace {

using B = CLineCmdBar;

// The order matters: enabledFor() and jobSet() walk this array and their lists are compared
// element by element, so lists spelled out in the cases must follow the same order.
const UINT kAll[] = {B::IdClose,        B::IdOffsets,      B::IdFromDrawing, B::IdPartition, B::IdContinue,
                     B::IdReverse,      B::IdCloseFigure,  B::IdEnd,         B::IdDeleteSegment,
                     B::IdDeleteFigure, B::IdChoose,       B::IdSpline,      B::IdStake,     B::IdDrawing,
                     B::IdReport};

// The commands a job figure's segment offers, all but the drawing one.
QList<UINT> jobSet(bool partition, bool report)
{
    QList<UINT> out;
    for (UINT id : kAll) {
        // A job figure never offers the command for drawing figures. Partition drops out for
        // splines and arcs through a point, the report when its text is empty.
        if (id == B::IdFromDrawing || (id == B::IdPartition && !partition) || (id == B::IdReport && !report))
            continue;
        out << id;
    }
    return out;
}

// Asks the static rule alone, so it needs neither a window nor a job. A null segment stands for no
// selection.
QList<UINT> enabledFor(const SegmentPnt* s, const QString& report)
{
    QList<UINT> out;
    for (UINT id : kAll)
        if (B::IsCommandEnabled(id, s, report))
            out << id;
    return out;
}

} // namespace

TEST(LineCmdBarRules, EnabledCommandsBySelectionKindAndReport)
{
    struct Case
    {
        const char* what;
        bool selected;
        int kind;       // figure kind
        int secondKind; // of the selected node
        // A segment takes its type from the node at its end, so the rule has to look one node past
        // the selected one.
        int nextType;   // segment type of the node after it
        bool report;
        QList<UINT> enabled;
    };
    const QList<UINT> closeOnly = {B::IdClose};
    const Case cases[] = {
        {"nothing selected", false, 0, 0, 0, true, closeOnly},
        {"job line", true, 0, 0, CFigures::SegLine, true, jobSet(true, true)},
        {"job line, empty report", true, 0, 0, CFigures::SegLine, false, jobSet(true, false)},
        {"job arc centre", true, 0, 0, CFigures::SegArcShort, true, jobSet(true, true)},
        {"job spline: no partition", true, 0, 0, CFigures::SegSpline, true, jobSet(false, true)},
        {"job arc through a point: no partition", true, 0, 0, CFigures::SegArcPoint, false, jobSet(false, false)},
        {"drawing figure", true, 6, 0, CFigures::SegLine, true,
         {B::IdClose, B::IdOffsets, B::IdFromDrawing, B::IdStake, B::IdReport}},
        {"drawing figure, circle node", true, 6, 7, CFigures::SegLine, true,
         {B::IdClose, B::IdFromDrawing, B::IdReport}},
        {"other drawing kind", true, 7, 0, CFigures::SegLine, false, {B::IdClose, B::IdOffsets, B::IdStake}},
        {"other drawing kind, circle node", true, 7, 7, CFigures::SegLine, true, {B::IdClose, B::IdReport}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FigInfo f;
        f.kind = short(c.kind);
        // Two linked nodes are enough: the selected one and the one whose type describes the
        // segment between them. Both need the figure, which holds the kind.
        SegmentPnt s, x;
        s.figure = &f;
        x.figure = &f;
        s.arc = c.secondKind;
        s.next = &x;
        x.prev = &s;
        x.type = short(c.nextType);
        // An empty string means there is no report. With nothing selected only Close remains, even
        // though that case passes a report text.
        EXPECT_EQ(enabledFor(c.selected ? &s : nullptr, c.report ? QStringLiteral("report") : QString()), c.enabled);
    }
}

namespace {

class LineBar : public PointBarsApp
{
protected:
    void SetUp() override
    {
        PointBarsApp::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below would run on an application that may not be there.
        if (HasFatalFailure())
            return;
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
        bar = dynamic_cast<CLineCmdBar*>(frame->GetBar(FrameBar::LineCommand));
        ASSERT_NE(bar, nullptr);
        curb = app->GetFeatDoc_Base()->AddFeature("CURB");
    }
    struct Node
    {
        const char* id;
        double e, n;
        int action = CFigures::ActionLine;
    };
    // A figure of the CURB feature through new job points.
    FigInfo* Figure(std::initializer_list<Node> nodes)
    {
        FigInfo* f = nullptr;
        for (const Node& n : nodes) {
            // The point is put into the job first and then fetched back, so the figure gets the
            // job's own version of it and not the typed coordinates.
            JobPoint(Pnt(n.id, n.e, n.n, 5));
            const Pnt p = doc->GetPoints()->FindPoint(n.id)->getPnt();
            // The null figure of the first call starts a new one, and its action is always a line,
            // whatever the node says. Each later call extends the figure returned before.
            f = figures->AddPointToFigure(p, f ? n.action : CFigures::ActionLine, curb, f);
        }
        // EXPECT, because ASSERT returns without a value and can't be used in a function that
        // returns a pointer.
        EXPECT_NE(f, nullptr);
        return f;
    }
    static SegmentPnt* NodeOf(FigInfo* f, const QString& id)
    {
        // Gives the first match. In a closed figure the start point is there twice, and this
        // returns the node at the start.
        for (SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            if (n->pnt.GetIdTxt() == id)
                return n;
        return nullptr;
    }
    // A tap on the figure's node, as picking hands it over.
    void Pick(FigInfo* f, const QString& id)
    {
        SegmentPnt* node = NodeOf(f, id);
        ASSERT_NE(node, nullptr);
        // This call alone must bring up the bar and hand it the node; the two checks after it hold
        // the whole path from picking to selection. It can't be used for a figure's last node,
        // which the bar does not take.
        figures->SetPickedNode(node);
        ASSERT_EQ(frame->GetMode(), FrameModes::LineCommands);
        ASSERT_EQ(bar->GetSelectedNode(), node);
    }
    // The figures in memory and as a second reading of the table gives
    // them; callers compare the two.
    QString Memory() const { return Dump(*figures); }
    QString Table() const
    {
        // A new object knows only what it reads from the stored table. Where Memory() equals
        // Table(), the change was saved and not just made in the list.
        CFigures fresh;
        fresh.Open(doc->GetPoints());
        return Dump(fresh);
    }
    static QString Dump(const CFigures& figs)
    {
        QStringList lines;
        for (const FigInfo* f = figs.GetFirstFigure(); f; f = f->next) {
            QString line = QStringLiteral("%1 e%2 c%3:").arg(f->number).arg(f->ended).arg(f->closed);
            for (const SegmentPnt* n = f->first; n; n = n->next)
                line += QStringLiteral(" %1/%2").arg(n->pnt.GetIdTxt()).arg(n->type);
            lines << line;
        }
        // The two lists need not be in the same order, so lines are sorted by figure number. The
        // comparison is numeric, since as text 10 would come before 9.
        std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
            return a.section(' ', 0, 0).toInt() < b.section(' ', 0, 0).toInt();
        });
        return lines.join('\n');
    }
    QString TablePath() const { return CFigures::FigureTablePath(doc->GetCgPoints()->GetDatabasePath()); }

    CFigures* figures = nullptr;
    CLineCmdBar* bar = nullptr;
    FeatureControl* curb = nullptr;
};

} // namespace

TEST_F(LineBar, PickingShowsTheSegmentAndTheLastNodeChangesNothing)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 10, 0}, {"3", 10, 10, CFigures::ActionArcPoint}, {"4", 0, 10}});
    Pick(f, "1");
    EXPECT_EQ(view->GetPromptText(), CLoadStr(B::TextLine).arg(f->GetDisplayName(), "1", "2"));
    Pick(f, "2");
    // Point 3 is on the arc and does not end it, so the segment picked at 2 runs to 4 and the
    // prompt names three points.
    EXPECT_EQ(view->GetPromptText(), CLoadStr(B::TextArcPoint).arg(f->GetDisplayName(), "2", "3", "4"));
    EXPECT_FALSE(bar->GetReport().isEmpty());
    // The last node starts no segment.
    figures->SetPickedNode(NodeOf(f, "4"));
    EXPECT_EQ(bar->GetSelectedNode(), NodeOf(f, "2"));
    EXPECT_TRUE(bar->ButtonsCreated());
    EXPECT_TRUE(Enabled(bar, B::IdReverse));
    EXPECT_FALSE(Enabled(bar, B::IdPartition)) << "an arc through a point is not divided here";
    EXPECT_FALSE(Enabled(bar, B::IdFromDrawing));
    // Closing the bar leaves the line command mode and must also drop the node, so that no pointer
    // into the figure is kept while the bar is away.
    Command(bar, B::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::LineCommands);
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
}

TEST_F(LineBar, CloseFigureWithYesNoAndTheRightButton)
{
    struct Case
    {
        const char* what;
        int answer;
        bool active;
        // Five nodes mean the figure was closed by repeating its first point. No also closes it
        // but doesn't end it; only yes on the active figure sets the line mode back to 0. The
        // right button leaves the figure alone and drops the selection.
        int nodes, ended, lineMode;
        bool selection;
    };
    const Case cases[] = {
        {"yes on the active figure", 1, true, 5, 1, 0, true},
        {"yes on another figure", 1, false, 5, 1, CFigures::ActionLine, true},
        {"no", int(XGDlg::IdMiddle), true, 5, 0, CFigures::ActionLine, true},
        {"right button", IDCANCEL, true, 4, 0, CFigures::ActionLine, false},
    };
    int base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round has its own names and position, 10a to 10d, then 20a to 20d and so on, so no
        // round runs into the points of an earlier one.
        const QString p = QString::number(base += 10);
        // A Node holds only a char pointer. The temporary texts live until the end of this full
        // statement, which is long enough for the call; a list stored beforehand would point to
        // freed memory.
        FigInfo* f = Figure({{qPrintable(p + "a"), base, 0.0}, {qPrintable(p + "b"), base + 5.0, 0.0},
                             {qPrintable(p + "c"), base + 5.0, 5.0}, {qPrintable(p + "d"), double(base), 5.0}});
        // Set anew each round, because the first case leaves the mode at 0.
        app->SetLineMode(CFigures::ActionLine);
        if (c.active)
            figures->SetActiveFigure(f->number);
        Pick(f, p + "a");
        // The question is modal and is answered while the command runs, so the answer must be
        // queued before it.
        ModalScript::QueueAnswer(c.answer);
        Command(bar, B::IdCloseFigure);
        EXPECT_EQ(f->nodeCount, c.nodes);
        EXPECT_EQ(f->ended, c.ended);
        EXPECT_EQ(f->closed, c.nodes == 5 ? 1 : 0);
        EXPECT_EQ(app->LineMode, c.lineMode);
        EXPECT_EQ(bar->GetSelectedNode() != nullptr, c.selection);
        EXPECT_EQ(Memory(), Table());
        frame->ShowLineCmdBar(0, nullptr);
    }
}

TEST_F(LineBar, TwoNodesAreNotClosedAndAClosedFigureIsNotReversed)
{
    FigInfo* two = Figure({{"1", 0, 0}, {"2", 10, 0}});
    Pick(two, "1");
    QStringList told;
    // Two dialogs follow each other: the yes or no question gets the 1, then the message about the
    // two nodes is caught by the function, which keeps its text. The queue is used in this order.
    ModalScript::QueueAnswer(1);
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told << text;
        return IDOK;
    });
    Command(bar, B::IdCloseFigure);
    EXPECT_EQ(told, QStringList({CLoadStr(CFigures::TextCloseTwoNodes)}));
    EXPECT_EQ(two->nodeCount, 2);
    EXPECT_EQ(two->ended, 0) << "a refused close ends nothing";

    FigInfo* square = Figure({{"3", 0, 20}, {"4", 10, 20}, {"5", 10, 30}});
    // Closed directly through CFigures, so no question is asked. The figure then has the same
    // point at both ends, and reversing it must leave memory as it was.
    ASSERT_EQ(figures->CloseFigure(square), 1);
    const QString before = Memory();
    Pick(square, "3");
    Command(bar, B::IdReverse);
    EXPECT_EQ(Memory(), before);

    Pick(two, "1");
    Command(bar, B::IdReverse);
    // The open figure ran from 1 to 2; after the reversal its list starts at 2.
    EXPECT_EQ(two->first->pnt.GetIdTxt(), "2");
    EXPECT_EQ(Memory(), Table());
}

TEST_F(LineBar, EndAsksAndLeavesTheBarWithNothingSelected)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 10, 0}, {"3", 10, 10}});
    app->SetLineMode(CFigures::ActionLine);
    figures->SetActiveFigure(f->number);
    // Cancel comes first because OK ends the figure. Either answer empties the selection, so the
    // figure is picked again in each round.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        Pick(f, "1");
        ModalScript::QueueAnswer(answer);
        Command(bar, B::IdEnd);
        EXPECT_EQ(f->ended, answer == IDOK ? 1 : 0);
        EXPECT_EQ(bar->GetSelectedNode(), nullptr);
        EXPECT_FALSE(Enabled(bar, B::IdEnd));
    }
    // The ended figure was the active one, so line drawing is switched off with it.
    EXPECT_EQ(app->LineMode, 0);
    EXPECT_EQ(Memory(), Table());
    // Continue reopens it and makes it active again.
    Pick(f, "2");
    Command(bar, B::IdContinue);
    EXPECT_EQ(f->ended, 0);
    EXPECT_EQ(figures->GetActiveFigure(), f);
    EXPECT_EQ(Memory(), Table());
}

TEST_F(LineBar, DeletingASegmentSplitsTheFigureInTheTable)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 10, 0}, {"3", 20, 0}, {"4", 30, 0}});
    const int number = f->number;
    // Node 2 stands for the segment from 2 to 3. Taking it out leaves 1-2 and 3-4, two figures
    // with two nodes each and no point lost.
    Pick(f, "2");
    ModalScript::QueueAnswer(IDCANCEL);
    Command(bar, B::IdDeleteSegment);
    EXPECT_EQ(figures->FigureCount(), 1);
    // No new pick is needed here: after a cancelled question the selection is still there, unlike
    // with the End command.
    ModalScript::QueueAnswer(IDOK);
    Command(bar, B::IdDeleteSegment);
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
    ASSERT_EQ(figures->FigureCount(), 2);
    // The front part keeps the old number and the rest gets a new, higher one, which is why it is
    // on the second line of the sorted dump.
    EXPECT_EQ(Dump(*figures).section('\n', 0, 0), QStringLiteral("%1 e0 c0: 1/0 2/0").arg(number));
    EXPECT_TRUE(Dump(*figures).section('\n', 1, 1).endsWith(": 3/0 4/0"));
    EXPECT_EQ(Memory(), Table());

    const QString dbfdump = QStandardPaths::findExecutable("dbfdump");
    // The split has been checked in memory and through CFigures by now. What follows reads the
    // table with an outside program and is left out where that is not installed.
    if (dbfdump.isEmpty())
        GTEST_SKIP() << "dbfdump (shapelib) is not installed";
    QProcess run;
    run.start(dbfdump, {TablePath()});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QStringList rows = QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5) << "a header and one record per node";
    QStringList points;
    // The first column is the figure number and the fourth the point. simplified() reduces the
    // padding between columns to single blanks, so they can be counted.
    for (const QString& r : rows.mid(1))
        points << r.simplified().section(' ', 0, 0) + ":" + r.simplified().section(' ', 3, 3);
    points.sort();
    // The new number is not assumed: it is taken from whichever of the two figures does not have
    // the old one, wherever it stands in the list.
    const QString other = QString::number(figures->GetFirstFigure()->number == number
                                              ? figures->GetFirstFigure()->next->number
                                              : figures->GetFirstFigure()->number);
    QStringList expected = {QString::number(number) + ":1", QString::number(number) + ":2", other + ":3",
                            other + ":4"};
    // Both lists are sorted, so the order of the records in the table does not matter here.
    expected.sort();
    EXPECT_EQ(points, expected);
}

TEST_F(LineBar, SplineOnAndOff)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 10, 3}, {"3", 20, 0}});
    Pick(f, "1");
    // The node types at the start, after the first use and after the second. The command toggles
    // the whole figure, its first node included.
    const QStringList types = {"0 0 0", "6 6 6", "0 0 0"};
    auto nodeTypes = [&] {
        QStringList t;
        for (const SegmentPnt* n = f->first; n; n = n->next)
            t << QString::number(n->type);
        return t.join(' ');
    };
    EXPECT_EQ(nodeTypes(), types[0]);
    for (int i = 1; i < 3; ++i) {
        ModalScript::QueueAnswer(IDOK);
        Command(bar, B::IdSpline);
        EXPECT_EQ(nodeTypes(), types[i]);
        EXPECT_EQ(Memory(), Table());
    }
    // Cancel must leave the types of the last round in place.
    ModalScript::QueueAnswer(IDCANCEL);
    Command(bar, B::IdSpline);
    EXPECT_EQ(nodeTypes(), types[2]);
}

TEST_F(LineBar, ChoosingFromTheListShowsThatFigure)
{
    FigInfo* a = Figure({{"1", 0, 0}, {"2", 10, 0}});
    FigInfo* b = Figure({{"3", 0, 20}, {"4", 10, 20}, {"5", 20, 20}});
    Pick(a, "1");
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        // If another dialog comes up it is cancelled, so the test fails at the checks below and
        // doesn't act on the wrong window.
        auto* list = dynamic_cast<CFigureListDlg*>(d);
        if (!list)
            return IDCANCEL;
        const int row = list->RowOf(b);
        // The row is looked up by figure, since its place in the list is not known here. All
        // columns are selected, as for a full row.
        list->Grid().SetSelectedRange(row, 0, row, CFigureListDlg::Columns - 1);
        return IDOK;
    });
    Command(bar, B::IdChoose);
    // A figure chosen from the list has no tapped segment, so the bar starts at its first node.
    EXPECT_EQ(bar->GetSelectedNode(), b->first);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(B::TextLine).arg(b->GetDisplayName(), "3", "4"));
}

TEST_F(LineBar, DeletingTheFigureOrThePointUnderTheSelectionEmptiesIt)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 10, 0}, {"3", 20, 0}});
    Pick(f, "2");
    // The point of the selected node goes with its nodes.
    ASSERT_EQ(doc->GetPoints()->DeletePoint(doc->GetPoints()->FindPoint("2"), 0), 1);
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
    EXPECT_FALSE(Enabled(bar, B::IdReverse));
    // No answer is queued for these two: without a selection they must return before asking
    // anything.
    Command(bar, B::IdReverse); // nothing to work on
    Command(bar, B::IdDeleteSegment);

    FigInfo* g = Figure({{"4", 0, 30}, {"5", 10, 30}});
    Pick(g, "4");
    ModalScript::QueueAnswer(IDOK);
    Command(bar, B::IdDeleteFigure);
    EXPECT_EQ(figures->FindFigure(g->number), nullptr);
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);

    // Deleted from the list: the list drops the bar's selection.
    FigInfo* h = Figure({{"6", 0, 40}, {"7", 10, 40}});
    Pick(h, "6");
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* list = dynamic_cast<CFigureListDlg*>(d);
        if (!list)
            return IDCANCEL;
        const int row = list->RowOf(h);
        list->Grid().SetSelectedRange(row, 0, row, CFigureListDlg::Columns - 1);
        // SendMessage returns only after the delete command is done, and the question comes up
        // inside it, so this answer has to be queued first.
        ModalScript::QueueAnswer(IDOK);
        list->SendMessage(WM_COMMAND, CFigureListDlg::IdDelete, 0);
        // The list is left without choosing a figure, so the empty selection checked below comes
        // from the deletion.
        return IDCANCEL;
    });
    Command(bar, B::IdChoose);
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
    EXPECT_EQ(Memory(), Table());
}

TEST_F(LineBar, ReportShowsTheSegmentText)
{
    // East 30 and north 40 make a 3-4-5 triangle, so the length looked for in the report is
    // exactly 50.
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 30, 40}});
    Pick(f, "1");
    QString shown;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        // Only a text dialog fills the title. Any other dialog leaves it empty and the comparison
        // below fails.
        if (auto* text = dynamic_cast<CTextDlg*>(d))
            shown = text->GetTitle();
        return IDCANCEL;
    });
    Command(bar, B::IdReport);
    EXPECT_EQ(shown, CLoadStr(B::TextReportTitle));
    EXPECT_TRUE(bar->GetReport().contains(Length(50.0))) << bar->GetReport().toStdString();
}

TEST_F(LineBar, BothLayoutsToThePixel)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 10, 0}});
    struct Place
    {
        UINT id;
        int x, y, w, h;
    };
    struct Case
    {
        int topoKind;
        int height; // of the bar
        // Buttons are 2 pixels apart and the last in a row takes what is left of the 640. Six in a
        // row: a step of 106, the last from 530 with 110. Seven in a row: a step of 91, the last
        // from 546 with 94. The heights are 2 + 78 + 2 = 82 and 2 * (74 + 2) = 152.
        QList<Place> places;
    };
    // At 640 x 480 every base pixel is two; 400 base pixels are more than
    // the bar's 640, so the whole width is used.
    const Case cases[] = {
        {1, 82,
         {{B::IdClose, 0, 2, 104, 78}, {B::IdPartition, 106, 2, 104, 78}, {B::IdDeleteFigure, 212, 2, 104, 78},
          {B::IdDeleteSegment, 318, 2, 104, 78}, {B::IdOffsets, 424, 2, 104, 78}, {B::IdStake, 530, 2, 110, 78}}},
        {0, 152,
         {{B::IdContinue, 0, 0, 89, 74}, {B::IdEnd, 91, 0, 89, 74}, {B::IdReverse, 182, 0, 89, 74},
          {B::IdPartition, 273, 0, 89, 74}, {B::IdDeleteSegment, 364, 0, 89, 74},
          {B::IdDeleteFigure, 455, 0, 89, 74}, {B::IdCloseFigure, 546, 0, 94, 74},
          {B::IdClose, 0, 76, 89, 74}, {B::IdDrawing, 91, 76, 89, 74}, {B::IdSpline, 182, 76, 89, 74},
          {B::IdOffsets, 273, 76, 89, 74}, {B::IdStake, 364, 76, 89, 74}, {B::IdReport, 455, 76, 89, 74},
          {B::IdChoose, 546, 76, 94, 74}}},
    };
    // Visibility is checked per button below, and a child of a hidden window doesn't count as
    // visible.
    frame->GetWidget()->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topoKind);
        // The bar is put away before the layout kind changes, and the pick then brings it up again
        // under the new kind.
        frame->ShowLineCmdBar(0, nullptr);
        frame->ShowTopoToolbars(1, &c.topoKind);
        Pick(f, "1");
        frame->RecalcLayout();
        bar->LayOut();
        EXPECT_EQ(bar->Thickness(), c.height);
        // All positions in the table hold for this width only, so another width stops the test
        // here and doesn't fail button by button.
        ASSERT_EQ(bar->GetClientRect().Width(), 640);
        int shown = 0;
        for (UINT id : kAll) {
            CBtn* b = bar->Button(id);
            // Each command has a button even where the layout does not show it. The count of
            // visible ones then proves that no button beyond the listed places is up.
            ASSERT_NE(b, nullptr);
            shown += b->IsWindowVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, c.places.size());
        for (const Place& p : c.places) {
            SCOPED_TRACE(p.id);
            CBtn* b = bar->Button(p.id);
            EXPECT_TRUE(b->IsWindowVisible());
            const QRect r = b->GetWidget()->geometry();
            EXPECT_EQ(QList<int>({r.x(), r.y(), r.width(), r.height()}), QList<int>({p.x, p.y, p.w, p.h}));
        }
    }
}

TEST_F(LineBar, ScreenshotsOfBothLayoutsOverADrawnJob)
{
    FigInfo* f = Figure({{"1", 0, 0}, {"2", 30, 5}, {"3", 40, 30, CFigures::ActionArcPoint}, {"4", 20, 45},
                         {"5", 0, 35}});
    // A second figure with spline nodes is drawn but never picked, so the picture shows a selected
    // figure beside an unselected one.
    Figure({{"6", 5, 10}, {"7", 25, 15}, {"8", 30, 25, CFigures::ActionSpline}, {"9", 20, 35, CFigures::ActionSpline}});
    for (int kind : {1, 0}) {
        frame->ShowLineCmdBar(0, nullptr);
        frame->ShowTopoToolbars(1, &kind);
        // Picks the arc from 2 through 3 to 4. It has to be done in each round, because putting
        // the bar away drops the selection.
        Pick(f, "2");
        ScreenShot(kind == 1 ? "line_command_bar_compact" : "line_command_bar", doc->GetPoints()->FindPoint("1")->getPnt(),
                   doc->GetPoints()->FindPoint("3")->getPnt());
    }
}
