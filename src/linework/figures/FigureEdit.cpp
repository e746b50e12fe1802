// Changing existing figures: ending, closing, deleting segments, nodes and
// figures, splitting and switching line nodes to spline nodes. Each change is
// written to the figure table as it is made, so that the project opens again
// with the figures as they are in memory.

#include "linework/figures/CFigures.h"

#include "linework/figures/FigureText.h"
#include "linework/figures/FiguresHost.h"
#include "tools/FeatureControl.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

bool isArcMiddle(int type)
{
    return type == CFigures::SegArcShort || type == CFigures::SegArcLong || type == CFigures::SegArcPoint;
}

// As loading computes it, so that memory and a reopened table agree.
void updateClosed(FigInfo* f)
{
    // Closed means that a second node at the end carries the first node's point name, and unnamed
    // points do not count. Points 1, 2, 3, 1 give 1; points 1, 2, 3 or a single node give 0.
    f->closed = f->first && f->last && f->last != f->first && !f->first->pnt.GetIdTxt().isEmpty() &&
                        f->last->pnt.GetIdTxt() == f->first->pnt.GetIdTxt()
                    ? 1
                    : 0;
}

// A figure of kind 6 lives in memory only. The edits below then skip the table and still count as
// done.
bool stored(const FigInfo* f, const FigureDB& db) { return f->kind != 6 && db.IsOpen(); }

} // namespace

int CFigures::SaveFigureEndState(FigInfo* figure, int open)
{
    if (!figure) {
        return 0;
    }
    // Kept so that a refused write can put memory back to what the table holds.
    const int was = figure->ended;
    figure->ended = open ? 0 : 1;
    if (stored(figure, m_db) && !SaveFigure(figure)) {
        figure->ended = was;
        return 0;
    }
    return 1;
}

int CFigures::CloseFigure(FigInfo* figure)
{
    if (!figure || !figure->first || CountNodes(figure) < 2) {
        return 0;
    }
    if (CountNodes(figure) == 2) {
        CPrompt prompt(FigureText(TextCloseTitle));
        prompt.ShowMessage(FigureText(TextCloseTwoNodes));
        return 0;
    }
    AddPointToFigure(figure->first->pnt, ActionLine, figure->feature, figure);
    // Success is read from the nodes themselves: the last one must be a different node that
    // carries the first one's point name.
    const SegmentPnt* last = GetLastSegment(figure);
    if (last == figure->first || last->pnt.GetIdTxt() != figure->first->pnt.GetIdTxt()) {
        return 0; // the closing node could not be stored
    }
    // The end state stored next is passed as open 0, which sets ended to 1.
    figure->closed = 1;
    // Stored here too: a caller that never sets the end state would
    // otherwise leave the table behind memory.
    SaveFigureEndState(figure, 0);
    DrawFigure(figure);
    return 1;
}

int CFigures::RemoveNode(SegmentPnt* node, int fromStore)
{
    if (!node || !node->figure) {
        return 0;
    }
    FigInfo* figure = node->figure;
    // The record goes first, so a refusal leaves the node, its drawing and its links untouched.
    if (fromStore && stored(figure, m_db) && !m_db.DeleteSegment(*node)) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    // Create is off, since removing a node must not make a segment. The graphics and the watchers
    // need a live node, so both come before the unlinking and the delete; afterwards the caller's
    // pointer is dead.
    forgetNodeGraphics(node, featureSegment(figure, false));
    OnNodeRemoved(node);
    unlinkNode(node);
    delete node;
    return 1;
}

FigInfo* CFigures::SplitFigureAt(SegmentPnt* node)
{
    if (!node || !node->figure || !node->prev) {
        return nullptr;
    }
    FigInfo* old = node->figure;
    // The number is taken before anything changes, so running out of numbers leaves the old figure
    // whole.
    const short number = freeNumberFrom(old->number);
    if (number == 0) {
        return nullptr;
    }
    FigInfo* g = CreateFigInfo();
    g->number = number;
    g->feature = old->feature;
    g->code = old->code;
    g->ended = old->ended;
    g->kind = old->kind;
    g->name = old->name;
    g->closed = 0;
    g->featureSequence = NextFeatureSequence(old->feature);

    SegmentPnt* before = node->prev;
    before->next = nullptr;
    node->prev = nullptr;
    old->last = before;
    old->closed = 0;
    // As a first node it has no segment before it to describe, and an arc type would keep a piece
    // from starting here.
    node->type = SegLine;
    g->first = node;
    const bool write = stored(old, m_db);
    bool ok = true;
    int moved = 0;
    for (SegmentPnt* m = node; m; m = m->next) {
        // The table still files the record under the old figure number and this sequence, so it
        // must be kept for the search below. Splitting nodes 1 to 5 at node 4 renumbers 4 and 5 to
        // 1 and 2, and the counts become 3 and 2.
        const int oldSequence = m->sequence;
        m->figure = g;
        m->sequence = ++moved;
        g->last = m;
        if (write && ok) {
            ok = m_db.RecFind(old->number, oldSequence) ? m_db.RecUpdate(*m) : m_db.UpdateSegment(*m);
            if (!ok) {
                OnWriteFailed(m_db.ErrorText());
            }
        }
    }
    g->nodeCount = moved;
    old->nodeCount -= moved;
    if (write && ok) {
        flushIfImmediate();
    }
    InsertFigure(g, 1);
    // The old figure's pieces ran on into the moved nodes.
    DrawFigure(old);
    figuresHost().newFigureStarted(g);
    return g;
}

int CFigures::DeleteNode(SegmentPnt* n)
{
    if (!n || !n->next || !n->figure) {
        return 0;
    }
    FigInfo* f = n->figure;
    SegmentPnt* x = n->next;
    int ok = 1;
    // With line nodes A, B, C, D: deleting at A removes A, deleting at B splits at C into A-B and
    // C-D, and deleting at C removes D.
    if (!isArcMiddle(x->type)) {
        if (n == f->first) {
            ok = RemoveNode(n, 1);
        } else if (x->next) {
            ok = SplitFigureAt(x) ? 1 : 0;
        } else {
            ok = RemoveNode(x, 1);
        }
    } else {
        // An arc takes its middle node x with it, and the order matters because RemoveNode takes
        // end nodes only. The end y goes before x, the first node n goes before x, and in the
        // middle of a figure the split at y is what makes x the last node of the old one.
        SegmentPnt* y = x->next;
        if (!y) {
            ok = RemoveNode(x, 1);
        } else if (!y->next) {
            ok = RemoveNode(y, 1) && RemoveNode(x, 1);
        } else if (n == f->first) {
            ok = RemoveNode(n, 1) && RemoveNode(x, 1);
        } else {
            ok = SplitFigureAt(y) && RemoveNode(x, 1);
        }
    }
    // Losing an end node or the part behind a split can open a closed figure, so the flag is
    // worked out again from the nodes that are left.
    updateClosed(f);
    if (CountNodes(f) <= 1) {
        DeleteFigure(f, 1);
    } else {
        DrawFigure(f);
    }
    if (stored(f, m_db)) {
        flushIfImmediate();
    }
    return ok;
}

int CFigures::DeleteFigure(FigInfo* figure, int fromStore)
{
    if (!figure) {
        return 0;
    }
    // Every record of the number goes, those of nodes whose points were
    // missing at loading too, so that none comes back as a figure later.
    if (fromStore && stored(figure, m_db) && !m_db.DeleteFigure(figure->number)) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    // Done before the nodes are freed, so that the active figure does not point to a dying one.
    if (figure == m_active) {
        SetActiveFigure(0);
    }
    while (SegmentPnt* last = GetLastSegment(figure)) {
        // The records were dealt with above, hence 0. Going from the back keeps each node an end
        // node when its turn comes.
        RemoveNode(last, 0);
    }
    // A listed figure is unlinked whatever the caller said, so that the list
    // never holds a freed record.
    bool listed = false;
    for (const FigInfo* f = m_first; f && !listed; f = f->next) {
        listed = f == figure;
    }
    if (listed) {
        // Watchers hear of it while the pointer is still valid. A temporary figure that was never
        // listed is freed without this call.
        OnFigureRemoved(figure);
        removeFromList(figure);
    }
    delete figure;
    if (fromStore && m_db.IsOpen()) {
        flushIfImmediate();
    }
    return 1;
}

int CFigures::AskDeleteFigure(FigInfo* figure)
{
    if (!figure) {
        return 0;
    }
    const SegmentPnt* last = GetLastSegment(figure);
    const QString message =
        figure->first ? FigureText(TextDeleteFigure)
                            .arg(figure->first->pnt.GetIdTxt(), last->pnt.GetIdTxt(),
                                 QString::number(CountNodes(figure) - 1))
                      : FigureText(TextDeleteEmptyFigure);
    CPrompt prompt(FigureText(TextDeleteFigureTitle));
    int done = 0;
    if (prompt.AskYesNo(message) == 1) {
        // Has to be tested before the deletion, which resets the active figure and frees this one.
        if (figure == m_active) {
            figuresHost().setLineMode(0);
        }
        done = DeleteFigure(figure, 1);
    }
    RefreshSceneView();
    return done;
}

int CFigures::AskDeleteNode(SegmentPnt* node)
{
    if (!node || !node->figure || !node->next) {
        return 0;
    }
    if (NDCView* view = SceneView()) {
        view->ClearSelection();
    }
    const FigInfo* f = node->figure;
    const QString code = f->feature ? f->feature->GetCode() : f->code;
    const QString header = FigureText(TextSegmentFigure).arg(code, QString::number(f->featureSequence), f->name);
    const SegmentPnt* x = node->next;
    const QString from = node->pnt.GetIdTxt();
    QString line;
    if (x->type == SegLine) {
        line = FigureText(TextSegmentLine).arg(from, x->pnt.GetIdTxt());
    } else if (x->type == SegArcShort || x->type == SegArcLong) {
        line = x->next ? FigureText(TextSegmentArcCentre).arg(from, x->next->pnt.GetIdTxt())
                       : FigureText(TextSegmentArcCentreOpen).arg(from, x->pnt.GetIdTxt());
    } else if (x->type == SegArcPoint) {
        line = x->next ? FigureText(TextSegmentArcPoint).arg(from, x->pnt.GetIdTxt(), x->next->pnt.GetIdTxt())
                       : FigureText(TextSegmentArcPointOpen).arg(from, x->pnt.GetIdTxt());
    }
    // One call fills all three places in a single pass, so a "%1" inside a figure name is not
    // taken for a placeholder.
    const QString message = QStringLiteral("%1\n%2\n%3").arg(FigureText(TextDeleteSegment), header, line);
    CPrompt prompt(FigureText(TextDeleteSegmentTitle));
    if (prompt.AskYesNo(message) != 1) {
        return 0;
    }
    const int done = DeleteNode(node);
    RefreshSceneView();
    return done;
}

int CFigures::SetSplineNodes(FigInfo* figure, int on)
{
    if (!figure) {
        return 0;
    }
    const std::intptr_t codeSegment = featureSegment(figure, false);
    const short from = on ? SegLine : SegSpline;
    const short to = on ? SegSpline : SegLine;
    const bool write = stored(figure, m_db);
    bool ok = true;
    for (SegmentPnt* n = figure->first; n; n = n->next) {
        // Only nodes of the opposite type switch; the middle nodes of arcs keep theirs. After a
        // refused write no further node switches, while those before it stay switched, as their
        // records are.
        if (ok && n->type == from) {
            n->type = to;
            if (write && !m_db.UpdateSegment(*n)) {
                // Memory keeps what the table holds.
                n->type = from;
                OnWriteFailed(m_db.ErrorText());
                ok = false;
            }
        }
        // Each node loses its drawn piece, after a refused write too, so the caller has to draw
        // the figure again.
        forgetNodeGraphics(n, codeSegment);
    }
    if (write && ok) {
        ok = flushIfImmediate() != 0;
    }
    return ok ? 1 : 0;
}

int CFigures::MakeSpline(FigInfo* figure)
{
    const int ok = SetSplineNodes(figure, 1);
    // Drawn whatever the result, because the old pieces are gone by now.
    DrawFigure(figure);
    return ok;
}

int CFigures::MakeTangent(FigInfo* figure)
{
    const int ok = SetSplineNodes(figure, 0);
    DrawFigure(figure);
    return ok;
}
