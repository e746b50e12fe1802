/*
 * Turns a chain's list of point names into geometry that can be measured, searched and drawn. The
 * names are resolved through the owning document on each call and cut into straight and arc
 * pieces, and a station calculator is set up per piece. Length, segments, placement, its inverse
 * and drawing all walk the same pieces, which keeps their distances and shapes in step. The start
 * and end directions and the existence check work on the raw names instead. Loading text appends
 * names and may draw the chain at once.
 */
#include "design/ChainQV.h"

#include "design/DesignHost.h"
#include "design/ElementScale.h"
#include "design/LXDocQV.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/End.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <cmath>

namespace {

enum Texts {
    TextTooLongTitle = 15113,
    TextTooLong = 15114,
};

// Texts this long are refused: the reader gives them no names.
constexpr int kMaxChainText = 16384;
// Allowance past the end of a segment when placing a distance on it.
constexpr double kPlaceTol = 0.001;

} // namespace

const CgPoint* ChainQV::find(const QString& name) const
{
    // A chain whose document parent is not an LXDocQV finds no points, so it has no pieces and a
    // length of 0.
    const auto* doc = dynamic_cast<const LXDocQV*>(GetLXDocParent());
    return doc ? doc->FindPoint(name) : nullptr;
}

std::vector<ChainQV::Node> ChainQV::resolved() const
{
    std::vector<Node> out;
    for (const QString& name : pointNames()) {
        if (const CgPoint* p = find(name)) {
            const Pnt pnt = p->getPnt();
            // Points without a defined plan position are dropped like unknown names. The
            // neighbours then join directly: with B dropped, A, B, C becomes one straight from A
            // to C.
            if (crds_xyDefined(pnt)) {
                out.push_back({pnt, p->getPointGeometry()});
            }
        }
    }
    return out;
}

namespace {

// One piece of a chain: a straight from a to b, or an arc a, m, b.
struct Piece
{
    Pnt a, m, b;
    bool arc = false;
    Pnt before, after; // neighbours of a straight, for the corner rule
    bool hasBefore = false, hasAfter = false;
};

// Straights between points, arcs through each arc-middle point and its two
// neighbours. An arc middle without a point after it ends the chain, so
// that length, placement and drawing agree.
template <typename NodeT>
std::vector<Piece> piecesOf(const std::vector<NodeT>& n)
{
    // With five points of which the third is an arc middle, the pieces are the straight 1-2, the
    // arc 2-3-4 and the straight 4-5. The index goes 0, 1, 3, 4, so each piece starts where the
    // last one ended. The geometry of the very first point is not looked at.
    std::vector<Piece> out;
    size_t i = 0;
    while (i + 1 < n.size()) {
        Piece p;
        p.a = n[i].pnt;
        if (n[i + 1].geometry == 2) {
            if (i + 2 >= n.size()) {
                break;
            }
            p.arc = true;
            p.m = n[i + 1].pnt;
            p.b = n[i + 2].pnt;
            i += 2;
        } else {
            p.b = n[i + 1].pnt;
            // Neighbours are the adjacent points in the list, so next to an arc the neighbour is
            // that arc's middle point.
            if (i > 0) {
                p.before = n[i - 1].pnt;
                p.hasBefore = true;
            }
            if (i + 2 < n.size()) {
                p.after = n[i + 2].pnt;
                p.hasAfter = true;
            }
            i += 1;
        }
        out.push_back(p);
    }
    return out;
}

// Sets up the calculator for a piece; a degenerate piece (coincident
// points, collinear arc) counts with its straight length and no stationing.
bool calcOf(const Piece& p, StaCalc& c)
{
    if (p.arc) {
        return stacalc_initWithPnts(c, 2, p.a, p.m, &p.b) != 0;
    }
    if (!stacalc_initWithPnts(c, 0, p.a, p.b)) {
        return false;
    }
    // Absent neighbours are passed as null, at the free ends of the chain. This comes after the
    // initialisation has succeeded.
    stacalc_initPrevNext(c, p.hasBefore ? &p.before : nullptr, p.hasAfter ? &p.after : nullptr);
    return true;
}

double lengthOf(const Piece& p)
{
    StaCalc c;
    if (calcOf(p, c)) {
        return stacalc_getTotallen(c);
    }
    // A collinear "arc" is walked as its two straights.
    const double d = p.arc ? dist(p.a, p.m) + dist(p.m, p.b) : dist(p.a, p.b);
    // A straight whose distance is NOVALUE counts as 0, so that the marker is not added into a
    // total.
    return d == NOVALUE ? 0.0 : d;
}

} // namespace

double ChainQV::GetChainLength() const
{
    ElementScaleGuard scale;
    double total = 0.0;
    for (const Piece& p : piecesOf(resolved())) {
        total += lengthOf(p);
    }
    return total;
}

std::vector<ChainQV::Segment> ChainQV::GetSegments() const
{
    ElementScaleGuard scale;
    std::vector<Segment> out;
    for (const Piece& p : piecesOf(resolved())) {
        out.push_back({lengthOf(p), p.arc});
    }
    return out;
}

int ChainQV::getPntAtDistanceOffset(Pnt& out, double distance, double offset) const
{
    // NOVALUE is an ordinary finite number, so the finite test alone would let it through as a
    // distance.
    if (!std::isfinite(distance) || !std::isfinite(offset) || distance == NOVALUE || offset == NOVALUE) {
        return 0;
    }
    double start = 0.0;
    for (const Piece& p : piecesOf(resolved())) {
        const double len = lengthOf(p);
        // With two pieces of length 10, distance 10.0005 still falls on the first and 10.5 falls
        // on the second, 0.5 from its start. On the last piece the allowance lets a rounded chain
        // length still be placed.
        if (distance < start + len + kPlaceTol) {
            StaCalc c;
            Pnt q;
            // Failure on the piece that holds the distance ends the search; later pieces are not
            // tried. out is written only on success.
            if (!calcOf(p, c) || !stacalc_xy(c, distance - start, offset, q)) {
                return 0;
            }
            out.SetX(q.X);
            out.SetY(q.Y);
            out.SetZ(q.Z);
            return 1;
        }
        start += len;
    }
    return 0;
}

// Finds the piece with the smallest absolute offset from the position and returns the distance
// along the whole chain. If the first piece is 10 long and the position lies 3 along the second,
// the distance is 13. Returns 0 when no piece accepts the position; either output pointer may be
// null.
int ChainQV::getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const
{
    ElementScaleGuard scale;
    double start = 0.0;
    bool have = false;
    double bestD = 0.0, bestO = 0.0;
    for (const Piece& p : piecesOf(resolved())) {
        StaCalc c;
        double d = 0.0, o = 0.0;
        // Only a strictly nearer piece replaces the best: at a corner the
        // earlier one keeps the point.
        if (calcOf(p, c) && stacalc_staoff(c, e, n, &d, &o) && (!have || std::fabs(o) < std::fabs(bestO))) {
            have = true;
            bestD = start + d;
            bestO = o;
        }
        // Advances for a piece that could not be calculated too, so later distances match those of
        // GetChainLength.
        start += lengthOf(p);
    }
    if (!have) {
        return 0;
    }
    if (distance) {
        *distance = bestD;
    }
    if (offset) {
        *offset = bestO;
    }
    return 1;
}

// Azimuth from the first named point to the second, so when the second is an arc's middle this is
// the chord to it. Fewer than two names, or a point that cannot be found, gives 0.0.
double ChainQV::GetStartDirection() const
{
    const QStringList& names = pointNames();
    if (names.size() < 2) {
        return 0.0;
    }
    const CgPoint* a = find(names[0]);
    const CgPoint* b = find(names[1]);
    const double az = a && b ? azm(a->getPnt(), b->getPnt()) : NOVALUE;
    return az == NOVALUE ? 0.0 : az;
}

double ChainQV::GetEndDirection() const
{
    const QStringList& names = pointNames();
    if (names.size() < 2) {
        return 0.0;
    }
    const CgPoint* a = find(names[names.size() - 2]);
    const CgPoint* b = find(names.last());
    const double az = a && b ? azm(a->getPnt(), b->getPnt()) : NOVALUE;
    return az == NOVALUE ? 0.0 : az;
}

End* ChainQV::GetEndPoint()
{
    if (pointNames().isEmpty() || !find(pointNames().last())) {
        return nullptr;
    }
    // The same End object is returned on each call and is pointed at the current last name, so a
    // pointer kept by a caller follows later calls.
    m_end->setPntRef(pointNames().last());
    return m_end;
}

int ChainQV::AllPointsExist() const
{
    // Without this test a chain with no names would report 1 outside a document, as the loop would
    // have nothing to check. Inside a document an empty chain does return 1.
    if (!dynamic_cast<const LXDocQV*>(GetLXDocParent())) {
        return 0;
    }
    for (const QString& name : pointNames()) {
        if (!find(name)) {
            return 0;
        }
    }
    return 1;
}

void ChainQV::DrawGeometry() const
{
    NDCModel* model = SceneModel();
    if (!model) {
        return;
    }
    ElementScaleGuard scale;
    // Takes its point by value, so the chain is flattened to the drawing elevation without
    // altering the pieces.
    auto at = [&](Pnt p) {
        p.SetZ(model->GetDrawingElevation());
        p.SetDefined(1);
        return p;
    };
    for (const Piece& p : piecesOf(resolved())) {
        StaCalc c;
        // The calculator serves only as a test here: an arc it cannot set up is drawn as two
        // straights, matching how lengthOf measures it.
        if (p.arc && calcOf(p, c)) {
            model->InsertArcThroughPnts(at(p.a), at(p.m), at(p.b));
        } else if (p.arc) {
            const Pnt a = at(p.a), m = at(p.m), b = at(p.b);
            model->InsertLine(&a, &m, 1);
            model->InsertLine(&m, &b, 1);
        } else if (!cogoCalc_samePnts(p.a, p.b)) {
            const Pnt a = at(p.a), b = at(p.b);
            model->InsertLine(&a, &b, 1);
        }
    }
}

void ChainQV::Draw()
{
    if (!SceneModel()) {
        return;
    }
    // Covers both a chain not yet drawn and one whose stored key is no longer valid; either way a
    // new segment is created.
    if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
        if (!CreateNDCSegment(getName()) || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
            return;
        }
    }
    hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
    // Clearing the old geometry first makes a redraw replace the lines instead of adding to them.
    // The segment has to be open for this and closed afterwards.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
    DrawGeometry();
    hk::CloseSegment();
}

void ChainQV::OnLoadText(const QString& text)
{
    // A text of 16383 characters is still read; at 16384 the chain gets no names from it and is
    // not drawn.
    if (text.size() >= kMaxChainText) {
        CPrompt prompt(designText(TextTooLongTitle));
        prompt.ShowMessage(designText(TextTooLong));
        return;
    }
    if (loadCache()) {
        setCache();
    }
    // Names keep every character but the separating spaces, however long.
    for (const QString& name : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Names are added to those already present, so a second text extends the chain. Repeated
        // spaces yield no empty names, but a tab or line break stays part of its name.
        pointNames().append(name);
    }
    if (isVisible() && !isDrawn()) {
        Draw();
        addFlags(FlagDrawn);
    }
}
