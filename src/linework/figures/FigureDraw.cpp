// Figures in the map scene: each figure's pieces in its code's sub-segment,
// single segments with a direction arrow, and the active figure's highlight
// with its node markers.

#include "linework/figures/CFigures.h"

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "linework/figures/FigureText.h"
#include "linework/figures/FiguresHost.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/CgPoint.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

const QString kArrowLine = QStringLiteral("draw dc polyline = arrow_line");
const QString kArrowCw = QStringLiteral("draw dc polyline = arrow_cw");
const QString kArrowCcw = QStringLiteral("draw dc polyline = arrow_ccw");

// For SegArcShort and SegArcLong the node is the arc's centre, for SegArcPoint a point on the arc.
// The arc itself runs from the node before it to the node after it.
bool isArcMiddle(int type)
{
    return type == CFigures::SegArcShort || type == CFigures::SegArcLong || type == CFigures::SegArcPoint;
}

// The last node and the middle node of an arc start nothing; the drawing loops step over them one
// node at a time.
bool startsPiece(const SegmentPnt* n)
{
    return n && n->next && (n->type == CFigures::SegLine || n->type == CFigures::SegSpline);
}

// One piece inserted into the open segment: its key, the arrow callback that
// fits it, and the node the walk goes on from.
struct Piece
{
    hk::Key key = hk::InvalidKey;
    const QString* callback = nullptr;
    const SegmentPnt* end = nullptr;
    // The piece ends at the figure's last node.
    bool last = false;
};

// What the piece from the node is, before anything is inserted.
Piece planPiece(const SegmentPnt* n)
{
    // The node needs a successor. With nodes A (type 0), B (type 1) and C (type 0), the piece from
    // A passes the middle node B and ends at C, which is also the last node. Without C it ends at
    // B as a straight line.
    Piece p;
    const SegmentPnt* x = n->next;
    if (x->type == CFigures::SegLine) {
        p.end = x;
        p.callback = &kArrowLine;
    } else if (isArcMiddle(x->type)) {
        // An arc without its end node is a straight line to the middle node.
        p.end = x->next ? x->next : x;
        // Clockwise is provisional for an arc; insertPiece replaces it once the real turn is
        // known.
        p.callback = x->next ? &kArrowCw : &kArrowLine;
    } else if (x->type == CFigures::SegSpline) {
        p.end = NDCModel::SplineRunEnd(n);
        p.callback = &kArrowLine;
    } else {
        // Another type, such as SegCircle, gets no geometry and no arrow, but the walk still moves
        // on by one node.
        p.end = x;
    }
    p.last = p.end && !p.end->next;
    return p;
}

Piece insertPiece(NDCModel* model, const SegmentPnt* n)
{
    // The piece goes into whatever segment the caller has open. The branches below match those of
    // planPiece, so key, callback and end describe the same piece; the key stays InvalidKey when
    // no branch fits.
    Piece p = planPiece(n);
    const SegmentPnt* x = n->next;
    int turn = 0;
    if (x->type == CFigures::SegLine || (isArcMiddle(x->type) && !x->next)) {
        p.key = model->InsertLine(&n->pnt, &x->pnt, 1);
    } else if (x->type == CFigures::SegArcShort || x->type == CFigures::SegArcLong) {
        p.key = model->InsertFigureArcCentre(n, &turn);
        p.callback = turn ? &kArrowCcw : &kArrowCw;
    } else if (x->type == CFigures::SegArcPoint) {
        p.key = model->InsertFigureArc3Pnt(n, &turn);
        p.callback = turn ? &kArrowCcw : &kArrowCw;
    } else if (x->type == CFigures::SegSpline) {
        p.key = model->InsertFigureSpline(n);
    }
    return p;
}

// Marker kind and bitmap (legacy, current) of a node in the highlight.
struct NodeMarker
{
    int kind;
    int legacy;
    int bitmap;
};

NodeMarker markerOf(const SegmentPnt* n, bool activeLast)
{
    // This wins over the type, so an active figure that ends in a spline node still shows the
    // last-node marker there.
    if (activeLast)
        return {CFigures::MarkerLastNode, 3174, 346};
    switch (n->type) {
    case CFigures::SegArcShort:
    case CFigures::SegArcLong: return {CFigures::MarkerArcNode, 3182, 1978};
    case CFigures::SegArcPoint: return {CFigures::MarkerArcNode, 3180, 1972};
    case CFigures::SegSpline:
    case CFigures::SegCircle: return {CFigures::MarkerSplineNode, 3181, 1975};
    default: return {CFigures::MarkerLineNode, 3179, 1969};
    }
}

} // namespace

void CFigures::refreshNodePoints(FigInfo* figure)
{
    if (!m_points)
        return;
    for (SegmentPnt* n = figure->first; n; n = n->next) {
        if (!n->pnt.GetRef())
            continue;
        // Looked up by name rather than resolved as a typed name: a record
        // that already carries the name would come back unchanged.
        if (const CgPoint* p = m_points->FindPoint(n->pnt.GetIdTxt())) {
            // The id is copied first because the assignment replaces the whole point, its id
            // included. The node must keep the name it was looked up by.
            const QString id = n->pnt.GetIdTxt();
            const auto* jp = dynamic_cast<const JobPoint*>(p);
            n->pnt = jp ? jp->getPnt() : p->getPnt();
            n->pnt.SetIdTxt(id);
        }
    }
}

std::intptr_t CFigures::featureSegment(const FigInfo* figure, bool create)
{
    CgPointsQV* group = m_points ? m_points->GetPointGroup() : nullptr;
    // Without a point group or a valid figures scene segment there is nowhere to file pieces.
    // DrawFigure then returns before it has deleted the old ones.
    if (!group || !m_sceneKey || !hk::IsValidKey(hk::Key(m_sceneKey)))
        return 0;
    FeatureControl* feature = figure->feature;
    const QString code = feature ? feature->GetCode() : figure->code;
    const QString noDescription = FigureTextOrEmpty(TextNoDescription);
    const bool isDefault =
        code.isEmpty() || code == QLatin1String(" ") || (!noDescription.isEmpty() && code == noDescription);
    // An empty code, a single blank and the "no description" text all lead to this one name, so
    // figures without a real code share a segment.
    const QString filed = isDefault ? FigureText(TextNoDescription) : code;
    std::intptr_t key = group->GetCodeSegment(filed);
    if (key && hk::IsValidKey(hk::Key(key)))
        return key;
    if (!create)
        return 0;
    if (isDefault) {
        if (CEdFcfDocBase* doc = figuresHost().featureDoc())
            feature = doc->FindFeat(QString());
    }
    hk::OpenSegmentByKey(hk::Key(m_sceneKey));
    key = hk::OpenSegment(QString());
    hk::Key style = hk::InvalidKey;
    // A style the segment already has is left alone. The feature's style is applied while the new
    // segment is still open, because it goes to the open one.
    if (!hk::ShowStyleSegment(&style) && feature && feature->GetStyleKey() &&
        hk::IsValidKey(hk::Key(feature->GetStyleKey())))
        hk::StyleSegmentByKey(hk::Key(feature->GetStyleKey()));
    hk::CloseSegment();
    hk::CloseSegment();
    // Filed under the name it was looked up by, so that the next call finds this segment and does
    // not make a second one.
    group->SetCodeSegment(filed, key);
    if (feature)
        feature->SetFigureSegmentKey(key);
    return key;
}

void CFigures::forgetNodeGraphics(SegmentPnt* node, std::intptr_t codeSegment)
{
    const hk::Key key = hk::Key(node->graphicsKey);
    if (key && hk::IsValidKey(key)) {
        // The owner has to be asked for while the piece still exists. It is deleted below only
        // when it is empty and lies directly under the code's segment; with codeSegment 0 it
        // stays.
        const hk::Key owner = hk::ShowOwnerByKey(key);
        DeleteGeometryByKey(key);
        // An arrowed piece has a sub-segment of its own, which goes with it.
        if (codeSegment && owner != hk::Key(codeSegment) && hk::IsValidKey(owner) &&
            hk::ShowOwnerByKey(owner) == hk::Key(codeSegment) &&
            hk::FindContents(hk::ShowSegment(owner), QStringLiteral("everything")).empty())
            DeleteGeometryByKey(owner);
    }
    // Done for a key that is no longer valid too. The nodes of a spline run share one key: the
    // first of them deletes the piece and the others only clear their key here.
    SetNodeGraphicsKey(node, 0);
}

void CFigures::DrawFigure(FigInfo* figure, std::intptr_t target, int arrow)
{
    NDCModel* model = SceneModel();
    if (!figure || !model)
        return;
    std::intptr_t codeSegment = 0;
    if (target) {
        if (!hk::IsValidKey(hk::Key(target)))
            return;
        hk::OpenSegmentByKey(hk::Key(target));
    } else {
        codeSegment = featureSegment(figure, true);
        if (!codeSegment)
            return;
        // Two segments are opened on this path and one for a target, which is why the end of the
        // method closes a second one only without a target.
        hk::OpenSegmentByKey(hk::Key(m_sceneKey));
        hk::OpenSegmentByKey(hk::Key(codeSegment));
        // Picking finds the owner of a piece here.
        hk::SetUserIndex(0, m_points->GetPointGroup());
        // Every old piece goes first, so that no key outlives its geometry
        // however the nodes changed since the last drawing.
        for (SegmentPnt* n = figure->first; n; n = n->next)
            if (n->graphicsKey)
                forgetNodeGraphics(n, codeSegment);
    }
    // Coordinates are read again from the store before the first insert, so a redraw is enough to
    // show moved points.
    refreshNodePoints(figure);

    for (SegmentPnt* n = figure->first; n;) {
        if (!startsPiece(n)) {
            n = n->next;
            continue;
        }
        // Planned before it is inserted, because an arrowed piece needs a sub-segment opened
        // around it; otherwise the callback would apply to the other pieces of the figure as well.
        const Piece plan = planPiece(n);
        const bool arrowed = arrow == 1 && plan.last && plan.callback;
        if (arrowed)
            hk::OpenSegment(QString());
        const Piece p = insertPiece(model, n);
        if (arrowed) {
            hk::SetCallback(*p.callback);
            hk::CloseSegment();
        }
        if (!target) {
            // Nodes use 0 for "nothing drawn", so an invalid key must not be stored as it is.
            const std::intptr_t key = p.key != hk::InvalidKey ? p.key : 0;
            SetNodeGraphicsKey(n, key);
            if (n->next->type == SegSpline) {
                // All nodes of the run get its one key. If A, B, C and D form a spline that ends
                // the figure, A, B and C hold the key and D, which starts nothing, holds 0. If the
                // figure goes on from D, the next round gives D the key of its own piece.
                for (SegmentPnt* m = n->next; m; m = m->next) {
                    SetNodeGraphicsKey(m, m->next ? key : 0);
                    if (m == p.end)
                        break;
                }
            }
        }
        // An unfinished arc ends the figure.
        n = p.end && p.end != n ? const_cast<SegmentPnt*>(p.end) : nullptr;
        if (n && !n->next)
            break;
    }
    hk::CloseSegment();
    if (!target)
        hk::CloseSegment();
}

void CFigures::RedrawAllFigures()
{
    for (FigInfo* f = GetFirstFigure(); f; f = f->next)
        DrawFigure(f);
}

void CFigures::DrawSegmentArrow(const SegmentPnt* node, std::intptr_t segment, int arrow)
{
    NDCModel* model = SceneModel();
    if (!model || !node || !node->next || !segment || !hk::IsValidKey(hk::Key(segment)))
        return;
    // A type that insertPiece would not draw is turned away before the segment is opened.
    const int type = node->next->type;
    if (type != SegLine && type != SegSpline && !isArcMiddle(type))
        return;
    hk::OpenSegmentByKey(hk::Key(segment));
    const Piece p = insertPiece(model, node);
    // The callback is set on the caller's segment itself, so it applies to everything in it.
    // Unlike in DrawFigure, the piece need not be the figure's last to get an arrow.
    if (arrow == 1 && p.callback)
        hk::SetCallback(*p.callback);
    hk::CloseSegment();
}

void CFigures::DrawActiveFigure(const SegmentPnt* node)
{
    NDCView* view = SceneView();
    NDCModel* model = SceneModel();
    if (!view || !model || !hk::IsValidKey(model->GetSceneKey()))
        return;
    const FigInfo* figure = node ? node->figure : nullptr;
    hk::OpenSegmentByKey(model->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("activefig"));
    // The old highlight goes before the figure is looked at, so a call without a node leaves the
    // segment empty.
    FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    if (figure) {
        hk::SetColorByIndex(QStringLiteral("geometry"), 8);
        hk::SetLinePattern(QStringLiteral("----"));
        hk::SetLineWeight(2.0);
        hk::SetVisibility(QStringLiteral("lines=on,markers=on"));
        for (const SegmentPnt* n = figure->first; n;) {
            if (!startsPiece(n)) {
                n = n->next;
                continue;
            }
            // A segment of its own keeps colour 5 on the piece at the node; the other pieces
            // inherit colour 8 from "activefig".
            hk::OpenSegment(QString());
            if (n == node)
                hk::SetColorByIndex(QStringLiteral("geometry"), 5);
            // The new key is dropped, so the nodes keep the keys of their normal drawing.
            const Piece p = insertPiece(model, n);
            hk::CloseSegment();
            n = p.end && p.end != n ? p.end : nullptr;
        }
    }
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    // All four kinds are cleared, since the figure highlighted before may have used other kinds
    // than this one.
    for (int kind : {MarkerLastNode, MarkerLineNode, MarkerArcNode, MarkerSplineNode})
        model->ClearWorkAreaMarkers(kind);
    if (figure) {
        const bool legacy = viewServices().useLegacyBitmap() == 1;
        for (const SegmentPnt* n = figure->first; n; n = n->next) {
            const NodeMarker m = markerOf(n, figure == m_active && !n->next);
            model->DrawWorkAreaMarker(n->pnt, legacy ? m.legacy : m.bitmap, m.kind, 1, nullptr, NOVALUE, NOVALUE, 0);
        }
    }
    view->SafeUpdate(0);
}
