// Drawing, picking, coordinate conversion and windows. Drawing and picking
// walk the tree the same way, so what is picked is exactly what is drawn.

#include "platform/graphics/KitIndex.h"
#include "platform/graphics/KitViewIndex.h"
#include "platform/graphics/KitState.h"
#include "platform/graphics/KitStrokes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace hk::detail {

// Turns the segment tree into pictures and hit lists. Drawing and selection calls fill a Walk and
// hand it to StartWalk; WalkSegment, WalkContents and DrawGeom then carry a Net of inherited
// attributes down the tree and paint items or test them against the pick. The Walk remembers the
// pen, the font and a batch of marker strokes, so code that uses the painter directly must flush
// the batch first and clear havePen afterwards. WalkInclude keeps pictures of large includes
// between frames, and RenderImage keeps each window's finished picture with the version it was
// drawn at.
struct Projector
{
    Camera cam;
    double W = 1, H = 1;
    // The view's axes in world coordinates: ax points right, ay up, and az from the target back
    // towards the camera. Setup leaves them at unit length and at right angles, so a dot product
    // with one of them is already a view coordinate.
    DPt ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    double halfW = 1, halfH = 1, dist = 1;

    // Has to run before any conversion. Sizes under one pixel are raised to one, so the later
    // divisions by W and H are defined for an empty window too.
    void Setup(const Camera& c, double w, double h)
    {
        cam = c;
        W = std::max(1.0, w);
        H = std::max(1.0, h);
        DPt view{c.position.x - c.target.x, c.position.y - c.target.y, c.position.z - c.target.z};
        dist = ComputeVectorLength(view);
        // A camera that sits on its own target has no direction; it then looks along z from a
        // distance of one, which keeps the axes and the perspective scale finite.
        if (dist <= 0) {
            view = {0, 0, 1};
            dist = 1;
        }
        az = ComputeNormalizedVector(view);
        ax = ComputeNormalizedVector(ComputeCrossProduct(c.up, az));
        if (ComputeVectorLength(ax) == 0) {
            // up along the view direction: any perpendicular will do
            DPt alt = std::fabs(az.x) < 0.9 ? DPt{1, 0, 0} : DPt{0, 1, 0};
            ax = ComputeNormalizedVector(ComputeCrossProduct(alt, az));
        }
        ay = ComputeCrossProduct(az, ax);
        halfW = c.width / 2;
        halfH = c.height / 2;
        // With a 200 by 100 window and a 2 by 2 field, wa is 2 and fa is 1, so halfW grows from 1
        // to 2 and halfH stays 1. A stretched camera skips this and fills the window with its
        // field as given.
        if (c.projection != Projection::Stretched && halfW > 0 && halfH > 0) {
            // the field is the least that shows; the window's shape adds the rest
            const double wa = W / H, fa = halfW / halfH;
            if (wa > fa)
                halfW = halfH * wa;
            else
                halfH = halfW / wa;
        }
        if (halfW <= 0)
            halfW = 1;
        if (halfH <= 0)
            halfH = 1;
    }

    // world -> local window (-1..1) with the depth from the target plane
    bool ToWindow(const DPt& p, DPt* out) const
    {
        DPt d{p.x - cam.target.x, p.y - cam.target.y, p.z - cam.target.z};
        double vx = ComputeDotProduct(d, ax), vy = ComputeDotProduct(d, ay), vz = ComputeDotProduct(d, az);
        // Points in the target plane keep their size, and nearer ones grow: at a distance of 10, a
        // point 5 in front of the plane has depth 5 and is scaled by 2.
        if (cam.projection == Projection::Perspective) {
            double depth = dist - vz;
            // At or behind the eye there is no picture point, and dividing by the depth would flip
            // or blow up the coordinates. Callers must check the result, since out is left
            // unwritten.
            if (depth <= dist * 1e-6)
                return false;
            double s = dist / depth;
            vx *= s;
            vy *= s;
        }
        *out = {vx / halfW, vy / halfH, vz};
        return true;
    }

    // Inverse of ToWindow. It relies on z still holding the unscaled depth from the target plane,
    // from which the same perspective scale is worked out again and divided away.
    DPt FromWindow(const DPt& w) const
    {
        double vx = w.x * halfW, vy = w.y * halfH, vz = w.z;
        if (cam.projection == Projection::Perspective) {
            double s = dist / (dist - vz);
            vx /= s;
            vy /= s;
        }
        return {cam.target.x + ax.x * vx + ay.x * vy + az.x * vz, cam.target.y + ax.y * vx + ay.y * vy + az.y * vz,
                cam.target.z + ax.z * vx + ay.z * vy + az.z * vz};
    }

    // Pixel y runs downwards while window y runs upwards, hence the flip: window (-1, 1) is pixel
    // (0, 0). Depth passes through unchanged, so PixelToWindow can undo this exactly.
    DPt WindowToPixel(const DPt& w) const { return {(w.x + 1) * W / 2, (1 - w.y) * H / 2, w.z}; }
    DPt PixelToWindow(const DPt& p) const { return {p.x * 2 / W - 1, 1 - p.y * 2 / H, p.z}; }

    bool ToPixel(const DPt& p, QPointF* out) const
    {
        DPt w;
        if (!ToWindow(p, &w))
            return false;
        *out = QPointF((w.x + 1) * W / 2, (1 - w.y) * H / 2);
        return true;
    }
};

// What a segment's attributes come to once, so geometry does not work them
// out again item by item.
struct Resolved
{
    std::array<QColor, ChCount> col;
    Qt::PenStyle style = Qt::SolidLine;
    int symbol = 0;
    // Fonts are made on first use, since many segments draw no text. World-sized text remakes the
    // font whenever worldPixels changes; the other units make it once, in ReadyFont.
    bool fontReady = false;
    QFont font;
    QString fontKey;
    double ascent = 0;
    // a font sized in world units: capital height per pixel size, and the
    // pixel size the font was last made for
    double capRatio = 0;
    int worldPixels = 0;
};

// The attributes in force at one place of the tree. It is passed down by value, so what a segment
// sets reaches its own contents and children but not its siblings.
struct Net
{
    unsigned vis = 0, sel = 0;
    std::array<ColourVal, ChCount> col{};
    std::shared_ptr<const QVector<QRgb>> cmap;
    QString pattern = QStringLiteral("----");
    double weight = 1;
    QString sym = QStringLiteral("(*)");
    double msize = 1;
    TextFont font;
    QString align = QStringLiteral("<v");
    std::optional<DPt> textPath;
    QString cbM, cbP;
    bool lock = false;
    Matrix model;
    bool modelId = true;
    // Index into Walk::projs; -1 means no camera has been set up, in which case ArcPoints falls
    // back to a fixed number of steps.
    int proj = -1;
    QString userOptions;
    // texts of one group leave out those that would overlap one drawn
    QString declutter;
    // Shared by the copies of this Net until WalkSegment applies the next segment's attributes and
    // puts a fresh one in its place.
    std::shared_ptr<Resolved> res;
};

// Lays one attribute set over what was inherited; whatever the set leaves open stays as it was.
// Callers must go from the root downwards, because the last value applied wins.
static void ApplyOne(Net& n, const Attrs& a, bool withModelling)
{
    // Bits named in visSet take their value from visVal and the others are inherited: 0110 with
    // visSet 0011 and visVal 0001 becomes 0101.
    n.vis = (n.vis & ~a.visSet) | (a.visVal & a.visSet);
    n.sel = (n.sel & ~a.selSet) | (a.selVal & a.selSet);
    // The lock is read further down, after the colours, so a segment that sets it still gets its
    // own colours; the sets applied after it can no longer change them.
    if (!n.lock)
        for (int ch = 0; ch < ChCount; ++ch)
            if (a.colour[ch])
                n.col[ch] = *a.colour[ch];
    if (a.colourMap)
        n.cmap = a.colourMap;
    if (a.linePattern)
        n.pattern = *a.linePattern;
    if (a.lineWeight)
        n.weight = *a.lineWeight;
    if (a.markerSymbol)
        n.sym = *a.markerSymbol;
    if (a.markerSize)
        n.msize = *a.markerSize;
    if (a.font)
        n.font = *a.font;
    if (a.textAlignment)
        n.align = *a.textAlignment;
    if (a.textPath)
        n.textPath = a.textPath;
    if (a.cbMarker)
        n.cbM = *a.cbMarker;
    if (a.cbPolyline)
        n.cbP = *a.cbPolyline;
    // The whole inherited option string is replaced, not merged key by key.
    if (!a.userOptions.isEmpty())
        n.userOptions = JoinOptions(a.userOptions);
    if (a.renderingOptions && a.renderingOptions->value(QStringLiteral("attribute lock")).contains(QLatin1String("col")))
        n.lock = true;
    if (a.renderingOptions && a.renderingOptions->contains(QStringLiteral("text declutter"))) {
        const QString group = a.renderingOptions->value(QStringLiteral("text declutter"));
        // The word "off" ends an inherited group, since an empty name means that texts are not
        // tested against each other.
        n.declutter = group == QLatin1String("off") ? QString() : group;
    }
    // The inherited matrix stands on the left, so points go through the inner segment's modelling
    // first. The identity flag lets ToWorld skip the multiplication.
    if (withModelling && a.modelling) {
        n.model = n.model * *a.modelling;
        n.modelId = n.model.IsIdentity();
    }
}

// The style goes in first so that the segment's own attributes win over it. Modelling is not taken
// from a style, a style's own style is not followed, and a segment naming itself as style is
// ignored.
static void Apply(Net& n, const Segment* seg)
{
    if (const Segment* st = SegOf(seg->attrs.style); st && st != seg)
        ApplyOne(n, st->attrs, false);
    ApplyOne(n, seg->attrs, true);
}

// Collects the owners up to the root and applies them in reverse, the same order in which
// WalkSegment would meet them on the way down.
static Net NetAt(const Segment* seg)
{
    std::vector<const Segment*> chain;
    for (const Segment* s = seg; s; s = SegOf(s->owner))
        chain.push_back(s);
    Net n;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        Apply(n, *it);
    return n;
}

// An indexed colour is looked up in the map in force here, so one index can give different colours
// in different places. Without a map, or with an index outside it, the stored rgb value is used.
static QColor ColourOf(const Net& n, int ch)
{
    const ColourVal& v = n.col[ch];
    if (v.byIndex && n.cmap && v.index >= 0 && v.index < n.cmap->size())
        return QColor::fromRgb((*n.cmap)[v.index]);
    return QColor::fromRgba(v.rgb);
}

// A pattern that matches none of the listed ones, the default of four dashes among them, draws
// solid.
static Qt::PenStyle PenStyleOf(const QString& p)
{
    QString t = p.simplified();
    if (t == QLatin1String("- -") || t == QLatin1String("--  --") || t == QLatin1String("- - -"))
        return Qt::DashLine;
    if (t == QLatin1String("....") || t == QLatin1String("..."))
        return Qt::DotLine;
    if (t == QLatin1String("-.-.") || t == QLatin1String("-.-"))
        return Qt::DashDotLine;
    if (t == QLatin1String("-..-..") || t == QLatin1String("-..-"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

static double Dist2Seg(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, clamped to its ends. For a
    // (0,0), b (4,0) and p (5,3) it is 1.25, cut to 1, so the distance is measured to b. A segment
    // of no length uses t = 0, the distance to a.
    double t = l2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = a.x() + t * dx - p.x(), qy = a.y() + t * dy - p.y();
    return std::sqrt(qx * qx + qy * qy);
}

// Circle through three points: centre, radius and plane basis. False when
// the points lie on one line.
static bool Circle3(const DPt& a, const DPt& b, const DPt& c, DPt* centre, double* r, DPt* u, DPt* v, double* sweepToC,
                    double* angleB)
{
    DPt ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
    DPt n = ComputeCrossProduct(ab, ac);
    double n2 = ComputeDotProduct(n, n);
    // The squared length of the normal is compared with the squared product of the two sides, so
    // the test for points in a line does not loosen as coordinates grow.
    if (n2 <= 1e-24 * std::max(1.0, ComputeDotProduct(ab, ab) * ComputeDotProduct(ac, ac)))
        return false;
    DPt t1 = ComputeCrossProduct(n, ab), t2 = ComputeCrossProduct(ac, n);
    double s1 = ComputeDotProduct(ac, ac) / (2 * n2), s2 = ComputeDotProduct(ab, ab) / (2 * n2);
    DPt off{t1.x * s1 + t2.x * s2, t1.y * s1 + t2.y * s2, t1.z * s1 + t2.z * s2};
    *centre = {a.x + off.x, a.y + off.y, a.z + off.z};
    *r = ComputeVectorLength(off);
    *u = ComputeNormalizedVector({-off.x, -off.y, -off.z});
    *v = ComputeCrossProduct(ComputeNormalizedVector(n), *u);
    // Angles are counted from a, in the direction from a through b to c, because v is built from
    // the normal of that same triangle. Lifting negative angles by a full turn makes the sweep to
    // c run past b instead of taking the short way round.
    auto ang = [&](const DPt& p) {
        DPt d{p.x - centre->x, p.y - centre->y, p.z - centre->z};
        double t = std::atan2(ComputeDotProduct(d, *v), ComputeDotProduct(d, *u));
        return t < 0 ? t + 2 * M_PI : t;
    };
    *angleB = ang(b);
    *sweepToC = ang(c);
    return true;
}

// A hit with its place in the drawing order, which Finish needs to put the topmost of equally near
// items first.
struct RawHit
{
    Hit hit;
    int order = 0;
};

// State of one pass over the tree, whether drawing, picking or highlighting. It is filled by the
// caller, used for one StartWalk and then dropped; painter stays null when picking.
struct Walk
{
    QPainter* painter = nullptr;
    QSize size;
    // A deque, because Projector references from ProjOf are held while deeper segments or
    // ShiftLayer append more. Entries are not removed during a walk, so the indices kept in
    // Net::proj stay good.
    std::deque<Projector> projs;
    bool picking = false;
    bool rectMode = false;
    QPointF pick;
    QRectF rect;
    double proximity = 0;
    std::vector<RawHit> hits;
    int order = 0;
    // Keys of the segments and include items leading to the current place. AddHit copies it, so
    // one geometry reached through two includes gives hits with different paths.
    std::vector<Key> path;
    int depth = 0;
    // pen state kept to avoid needless changes
    bool havePen = false;
    QRgb penRgba = 0;
    double penWidth = 0;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QString fontKey;
    // marker strokes of one pen, drawn in one call
    std::vector<QLineF> lines;
    // layers of large includes
    Key window = InvalidKey;
    // Set while a layer is being drawn, to gather the segments and styles whose change must make
    // that layer stale.
    std::vector<Key>* deps = nullptr;
    // Above zero while drawing into a layer; includes met then are drawn straight in, so layers do
    // not nest.
    int layerDepth = 0;
    // Items met so far that passed the visibility test. WalkInclude takes the difference over an
    // include to decide whether it is worth a layer.
    int count = 0;
    bool sawCallback = false;
    // only what can touch this part of the picture is drawn
    QRectF cull;
    // a layer was shown scaled from an earlier camera
    bool provisional = false;
    // the highlight pass: only these keys (or all below a highlighted
    // segment) are drawn, in the highlight colour
    const std::unordered_set<Key>* hl = nullptr;
    // Number of highlighted segments or includes above the current place. While it is above zero
    // everything met is drawn, not just the keys in hl.
    int hlAll = 0;
    QColor hlColour;
    double hlMarker = 1, hlWeight = 1;
    // the boxes of the texts drawn so far, by declutter group
    QHash<QString, std::vector<QPolygonF>> drawnTexts;
};

static const Projector& ProjOf(Walk& w, const Net& n)
{
    return w.projs[size_t(n.proj)];
}

static DPt ToWorld(const Net& n, const Pt& p)
{
    return n.modelId ? DPt{p.x, p.y, p.z} : n.model.Apply(p.x, p.y, p.z);
}

static bool Project(Walk& w, const Net& n, const Pt& p, QPointF* out)
{
    return ProjOf(w, n).ToPixel(ToWorld(n, p), out);
}

constexpr size_t kLineBatch = 4096;

// Draws the waiting marker strokes with the pen now on the painter. It must therefore run before
// the pen changes and before anything that has to lie over those markers.
static void FlushLines(Walk& w)
{
    if (w.lines.empty())
        return;
    DrawAxisStrokes(*w.painter, w.lines);
    // Just the strokes that DrawAxisStrokes leaves in the batch go out here.
    if (!w.lines.empty())
        w.painter->drawLines(w.lines.data(), int(w.lines.size()));
    w.lines.clear();
}

// Skips the painter when the pen is already the one asked for. That holds only while the Walk's
// record is true, so code that sets a pen by other means has to clear havePen.
static void SetPen(Walk& w, const QColor& c, double weight, Qt::PenStyle style)
{
    const QRgb rgba = c.rgba();
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform; weights up to 1 all map to
    // it and so count as the same pen.
    const double width = weight <= 1 ? 0 : weight;
    if (w.havePen && rgba == w.penRgba && width == w.penWidth && style == w.penStyle)
        return;
    // The strokes still waiting belong to the old pen, so they go out before it is replaced.
    FlushLines(w);
    QPen p(c);
    p.setWidthF(width);
    p.setStyle(style);
    w.painter->setPen(p);
    w.penRgba = rgba;
    w.penWidth = width;
    w.penStyle = style;
    w.havePen = true;
}

// A symbol is a plain mark (plus, dot, x, star) or an outline with what it
// holds: code = outline * 8 + inside.
enum Symbol { SymPlus, SymDot, SymX, SymStar };
enum Outline { OutNone, OutCircle, OutSquare, OutDiamond, OutUp, OutDown, OutRight, OutLeft, OutDoubleCircle };
enum Inside { InNone, InFill, InDot, InPlus, InX };

// Turns the symbol text into a number once per segment, so markers need no string work. The
// default "(*)" is a filled circle, 1 * 8 + 1 = 9; text that is not recognised becomes a plus.
static int SymbolCode(const QString& sym)
{
    const QString s = sym.trimmed();
    if (s == QLatin1String("."))
        return SymDot;
    if (s == QLatin1String("x") || s == QLatin1String("X"))
        return SymX;
    if (s == QLatin1String("*"))
        return SymStar;
    if (s == QLatin1String("o"))
        return OutCircle * 8;
    if (s == QLatin1String("@"))
        return OutCircle * 8 + InFill;
    if (s == QLatin1String("#"))
        return OutSquare * 8 + InFill;
    // Tested ahead of the frames, which would read the second spelling as a downward triangle
    // holding a dot.
    if (s == QLatin1String("v") || s == QLatin1String("\\./"))
        return OutDown * 8;
    struct Frame
    {
        const char *open, *close;
        int outline;
    };
    // The order matters: "((" stands before "(", so that "((*))" is read as a filled double
    // circle, 8 * 8 + 1 = 65.
    static const Frame frames[] = {{"((", "))", OutDoubleCircle}, {"(", ")", OutCircle}, {"[", "]", OutSquare},
                                   {"<", ">", OutDiamond},       {"/", "\\", OutUp},     {"\\", "/", OutDown},
                                   {"|", ">", OutRight},         {"<", "|", OutLeft}};
    for (const Frame& f : frames) {
        const QLatin1String open(f.open), close(f.close);
        // The length test keeps opening and closing marks from sharing characters, so "(*)" cannot
        // match the double frame.
        if (s.size() < open.size() + close.size() || !s.startsWith(open) || !s.endsWith(close))
            continue;
        const QString in = s.mid(open.size(), s.size() - open.size() - close.size());
        const int inside = in.isEmpty()                                               ? InNone
                           : in == QLatin1String("*")                                 ? InFill
                           : in == QLatin1String(".")                                 ? InDot
                           : in == QLatin1String("+")                                 ? InPlus
                           : in == QLatin1String("x") || in == QLatin1String("X")     ? InX
                                                                                      : -1;
        // An unknown filling is no match for this frame, but a later frame may still fit.
        if (inside >= 0)
            return f.outline * 8 + inside;
    }
    return SymPlus;
}

// The pen must already be a cosmetic pen of the colour.
static void DrawSymbolCode(QPainter* p, int code, const QPointF& c, double size, const QColor& colour)
{
    // Half the size, and at least one pixel, so a tiny marker still leaves a mark.
    const double h = std::max(1.0, size / 2);
    auto plus = [&](double r) {
        p->drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p->drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    };
    auto cross = [&](double r) {
        p->drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p->drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
    };
    // Outline numbers start at 1, so codes below 8 are left free for the plain marks.
    if (code < 8) {
        switch (code) {
        case SymDot: p->fillRect(QRectF(c.x() - 1, c.y() - 1, 2, 2), colour); break;
        case SymX: cross(h); break;
        case SymStar:
            plus(h);
            // An arm reaching 0.7 in both x and y is about 0.99 long, so the eight arms of the
            // star look equally long.
            cross(h * 0.7);
            break;
        default: plus(h); break;
        }
        return;
    }
    const int outline = code / 8, inside = code % 8;
    if (inside == InFill)
        p->setBrush(colour);
    switch (outline) {
    case OutCircle: p->drawEllipse(c, h, h); break;
    case OutDoubleCircle:
        p->drawEllipse(c, h, h);
        // With a filled outer circle an inner ring of the same colour would not show.
        if (inside != InFill)
            p->drawEllipse(c, h * 0.55, h * 0.55);
        break;
    case OutSquare: p->drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h)); break;
    case OutDiamond: p->drawPolygon(QPolygonF{{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h}, {c.x() - h, c.y()}}); break;
    case OutUp: p->drawPolygon(QPolygonF{{c.x() - h, c.y() + h}, {c.x() + h, c.y() + h}, {c.x(), c.y() - h}}); break;
    case OutDown: p->drawPolygon(QPolygonF{{c.x() - h, c.y() - h}, {c.x() + h, c.y() - h}, {c.x(), c.y() + h}}); break;
    case OutRight: p->drawPolygon(QPolygonF{{c.x() - h, c.y() - h}, {c.x() + h, c.y()}, {c.x() - h, c.y() + h}}); break;
    case OutLeft: p->drawPolygon(QPolygonF{{c.x() + h, c.y() - h}, {c.x() - h, c.y()}, {c.x() + h, c.y() + h}}); break;
    default: break;
    }
    // Back to no brush, which the callers expect; otherwise the next open outline would come out
    // filled.
    p->setBrush(Qt::NoBrush);
    // what the outline holds, inside its narrowest part
    const double r = outline >= OutUp && outline <= OutLeft ? h * 0.35 : h * 0.5;
    switch (inside) {
    case InDot: p->fillRect(QRectF(c.x() - 1, c.y() - 1, 2, 2), colour); break;
    case InPlus: plus(r); break;
    case InX: cross(r * 0.8); break;
    default: break;
    }
}

static void DrawSymbol(QPainter* p, const QString& sym, const QPointF& c, double size, const QColor& colour)
{
    QPen pen(colour);
    pen.setWidthF(0);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    DrawSymbolCode(p, SymbolCode(sym), c, size, colour);
}

static void AddHit(Walk& w, const Geom* g, double distance)
{
    RawHit h;
    h.hit.key = g->key;
    h.hit.type = GeomTypeName(g->type);
    h.hit.owner = g->owner;
    h.hit.path = w.path;
    // Subtracting a line's half width or a marker's radius can make the distance negative. Clamped
    // to 0, such hits tie, and Finish orders them by what was drawn last.
    h.hit.distance = std::max(0.0, distance);
    h.order = w.order;
    w.hits.push_back(std::move(h));
}

// Adds at most one hit for the point list. In rectangle mode touching is enough; in point mode the
// distance to the nearest edge counts, and the inside of a closed shape has distance 0.
static void PickPoints(Walk& w, const Geom* g, const QPolygonF& pts, bool closed, double halfWidth)
{
    if (pts.isEmpty())
        return;
    if (w.rectMode) {
        for (const QPointF& p : pts)
            if (w.rect.contains(p)) {
                AddHit(w, g, 0);
                return;
            }
        // No corner lies inside the rectangle, but an edge may still pass right through it, so
        // each edge is tested against the four sides.
        const QRectF& r = w.rect;
        const QLineF edges[4] = {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                                 QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())};
        const int n = int(pts.size());
        // For a closed shape the loop runs one step more and the index wraps, which tests the edge
        // from the last point back to the first.
        for (int i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
            const QLineF seg(pts[i], pts[(i + 1) % n]);
            for (const QLineF& e : edges)
                if (seg.intersects(e, nullptr) == QLineF::BoundedIntersection) {
                    AddHit(w, g, 0);
                    return;
                }
        }
        if (closed && pts.containsPoint(r.center(), Qt::OddEvenFill))
            AddHit(w, g, 0); // the rectangle lies inside a face
        return;
    }
    double best = 1e300;
    if (pts.size() == 1)
        best = QLineF(pts[0], w.pick).length();
    for (int i = 0; i + 1 < pts.size(); ++i)
        best = std::min(best, Dist2Seg(w.pick, pts[i], pts[i + 1]));
    if (closed && pts.size() > 2) {
        best = std::min(best, Dist2Seg(w.pick, pts.back(), pts.front()));
        if (pts.containsPoint(w.pick, Qt::OddEvenFill))
            best = 0;
    }
    // Measures from the edge of the stroke instead of its middle: a pick 5 pixels from a line of
    // weight 4 has distance 3.
    best -= halfWidth;
    if (best <= w.proximity)
        AddHit(w, g, best);
}

static void PickRect(Walk& w, const Geom* g, const QRectF& r)
{
    if (w.rectMode) {
        // The centre test lets a box without width or height be caught too, for which
        // QRectF::intersects is false.
        if (w.rect.intersects(r) || w.rect.contains(r.center()))
            AddHit(w, g, 0);
        return;
    }
    // Each axis gives 0 when the pick lies within the box's span. A pick 3 pixels right of and 4
    // below the corner has distance 5, and one inside has 0.
    double dx = std::max({r.left() - w.pick.x(), 0.0, w.pick.x() - r.right()});
    double dy = std::max({r.top() - w.pick.y(), 0.0, w.pick.y() - r.bottom()});
    double d = std::sqrt(dx * dx + dy * dy);
    if (d <= w.proximity)
        AddHit(w, g, d);
}

static QFont FontOf(const Net& n)
{
    QFont f(n.font.name);
    // Points are turned into pixels at 96 per inch, so 12 points are 16 pixels. The result is kept
    // at 1 or more, as Qt accepts no pixel size of zero.
    double px = n.font.unit == TextFont::Px ? n.font.size : n.font.size * 96.0 / 72.0;
    f.setPixelSize(std::max(1, int(std::lround(px))));
    return f;
}

// Top-left of a text box of size sz for an anchor and alignment.
static QPointF AlignText(const QString& align, const QSizeF& sz, double ascent)
{
    // The result is the offset from the anchor to the box's top left. Pixel y runs down, so minus
    // the height puts the box above the anchor, standing on it.
    double x = 0, y = -sz.height(); // default left, bottom
    bool hSet = false, vSet = false;
    for (QChar c : align) {
        switch (c.unicode()) {
        case '<': x = 0; hSet = true; break;
        case '>': x = -sz.width(); hSet = true; break;
        case '^': y = 0; vSet = true; break;
        case 'v': y = -sz.height(); vSet = true; break;
        case '.':
        case '_': y = -ascent; vSet = true; break;
        case '*':
            // The first star centres across unless a side was already given, and then it centres
            // up and down. So "*^" is centred below the anchor, while "<*" starts at the anchor
            // and is centred on its height.
            if (!hSet) {
                x = -sz.width() / 2;
                hSet = true;
            } else {
                y = -sz.height() / 2;
                vSet = true;
            }
            break;
        default: break;
        }
    }
    // A star on its own centres both ways; the loop has dealt with the horizontal part only.
    if (align.trimmed() == QLatin1String("*"))
        y = -sz.height() / 2;
    (void)vSet;
    return {x, y};
}

// World points along an arc or a full circle through the item's first three points, which must
// exist. BoxPoints calls it without a projector, and the drawing code with one.
static std::vector<DPt> ArcPoints(Walk& w, const Net& n, const Geom* g, bool full)
{
    DPt a = ToWorld(n, g->pts[0]), b = ToWorld(n, g->pts[1]), c = ToWorld(n, g->pts[2]);
    DPt centre, u, v;
    double r = 0, sweep = 0, angB = 0;
    std::vector<DPt> out;
    // Points in a line, or falling together, have no circle; the path through the three points is
    // given instead.
    if (!Circle3(a, b, c, &centre, &r, &u, &v, &sweep, &angB)) {
        out = {a, b, c};
        return out;
    }
    if (full)
        sweep = 2 * M_PI;
    // Step count when no projector is there to tell how large the circle appears.
    double rpx = 64;
    if (w.projs.size() > size_t(std::max(0, n.proj)) && n.proj >= 0) {
        QPointF p0, p1;
        const Projector& pr = ProjOf(w, n);
        if (pr.ToPixel(centre, &p0) && pr.ToPixel({centre.x + u.x * r, centre.y + u.y * r, centre.z + u.z * r}, &p1))
            rpx = std::max(QLineF(p0, p1).length(), QLineF(p0, p0 + QPointF(1, 1)).length());
    }
    // One step per pixel of radius for a full turn, and a share of that for an arc: at a radius of
    // 100 pixels a circle gets 100 steps and a quarter arc 25. The chords then stay within about
    // 0.05 pixel of the curve.
    int steps = int(std::ceil(sweep / (2 * M_PI) * std::clamp(rpx, 24.0, 720.0)));
    steps = std::clamp(steps, 4, 1440);
    out.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        double t = sweep * i / steps;
        double cs = std::cos(t) * r, sn = std::sin(t) * r;
        out.push_back({centre.x + u.x * cs + v.x * sn, centre.y + u.y * cs + v.y * sn, centre.z + u.z * cs + v.z * sn});
    }
    if (!full)
        out.back() = c; // end exactly where asked
    return out;
}

// Points that cannot be projected are left out, so the result may be shorter than the input, or
// empty; callers check the size before drawing.
static QPolygonF ProjectWorld(Walk& w, const Net& n, const std::vector<DPt>& pts, bool* ok)
{
    QPolygonF poly;
    poly.reserve(int(pts.size()));
    *ok = true;
    const Projector& pr = ProjOf(w, n);
    for (const DPt& p : pts) {
        QPointF q;
        if (!pr.ToPixel(p, &q)) {
            *ok = false;
            continue;
        }
        poly << q;
    }
    return poly;
}

// What a callback gets to draw with. The context holds the walk's current painter, so it is meant
// for use during the call.
static DcContext MakeContext(Walk& w, const Net& n, const Geom* g)
{
    DcContext ctx;
    ctx.painter = w.painter;
    ctx.deviceWidth = w.size.width();
    ctx.deviceHeight = w.size.height();
    ctx.markerSizeFactor = MarkerUnitPixels;
    ctx.segment = g->owner;
    ctx.markerSymbol = n.sym;
    ctx.markerSize = n.msize;
    ctx.markerDeviceSize = n.msize * MarkerUnitPixels;
    ctx.markerColour = ColourOf(n, ChMarkers);
    ctx.lineColour = ColourOf(n, ChLines);
    ctx.lineWeight = n.weight;
    ctx.linePattern = n.pattern;
    return ctx;
}

static void DrawLineGeometry(Walk& w, const Net& n, const Geom* g, const QPolygonF& poly)
{
    if (w.picking) {
        PickPoints(w, g, poly, false, n.weight / 2);
        return;
    }
    // an arrow head may reach beyond the line's own box
    const double reach = n.weight + (n.cbP.isEmpty() ? 2 : 16);
    // The margin also gives a level or upright line's box some height or width; QRectF::intersects
    // is false for a box without either.
    if (!poly.boundingRect().adjusted(-reach, -reach, reach, reach).intersects(w.cull))
        return;
    if (!n.cbP.isEmpty()) {
        auto it = S().polyCallbacks.find(n.cbP);
        // A name with no function defined for it falls through to the ordinary line.
        if (it != S().polyCallbacks.end() && it.value()) {
            std::vector<DcPoint> dc;
            dc.reserve(size_t(poly.size()));
            for (const QPointF& p : poly)
                dc.push_back({float(p.x()), float(p.y()), 0.f});
            // Tells WalkInclude that this include was drawn by foreign code, which keeps it out of
            // the layers.
            w.sawCallback = true;
            DcContext ctx = MakeContext(w, n, g);
            w.painter->save();
            it.value()(ctx, int(dc.size()), dc.data());
            w.painter->restore();
            // The callback may have set pens of its own, and restore brings back whatever was
            // there before, so the next SetPen must set the pen afresh.
            w.havePen = false;
            return;
        }
    }
    SetPen(w, n.res->col[ChLines], w.hl ? std::max(n.weight, w.hlWeight) : n.weight, n.res->style);
    if (poly.size() == 1)
        w.painter->drawPoint(poly[0]);
    else
        w.painter->drawPolyline(poly);
}

// Paints or picks the faces of one item, which are already in pixels. faceIdx gives the vertex
// numbers behind each face for looking up texture coordinates; circles and polygons pass it empty
// and so are not textured.
static void DrawFaces(Walk& w, const Net& n, const Geom* g, const std::vector<QPolygonF>& faces,
                      const std::vector<std::vector<int>>& faceIdx)
{
    const bool faceOn = n.vis & VisFaces, edgeOn = n.vis & VisEdges;
    if (w.picking) {
        for (const QPolygonF& f : faces) {
            size_t before = w.hits.size();
            PickPoints(w, g, f, true, 0);
            // One item gives at most one hit, so the search ends at the first face in reach.
            if (w.hits.size() > before)
                return;
        }
        return;
    }
    const ColourVal& fv = n.col[ChFaces];
    QImage tex;
    if (!fv.texture.isEmpty() && g->paramsPerVertex >= 2)
        tex = S().textures.value(fv.texture);
    for (size_t i = 0; i < faces.size(); ++i) {
        const QPolygonF& f = faces[i];
        if (faceOn) {
            if (!tex.isNull() && i < faceIdx.size() && (faceIdx[i].size() == 4 || faceIdx[i].size() == 3)) {
                QPolygonF src;
                for (int vi : faceIdx[i]) {
                    // Vertex vi owns paramsPerVertex numbers in a row, the first two being u and
                    // v. v is flipped because v runs upwards and image rows run down.
                    const float* uv = &g->params[size_t(vi) * g->paramsPerVertex];
                    src << QPointF(uv[0] * tex.width(), (1 - uv[1]) * tex.height());
                }
                QTransform t;
                bool ok = false;
                if (src.size() == 4)
                    ok = QTransform::quadToQuad(src, f, t);
                else {
                    QPolygonF s4 = src, d4 = f;
                    // quadToQuad needs four corners, so a triangle is completed to a parallelogram
                    // in both the image and the picture. The clip below hides the added half.
                    s4 << src[0] + (src[2] - src[1]);
                    d4 << f[0] + (f[2] - f[1]);
                    ok = QTransform::quadToQuad(s4, d4, t);
                }
                if (ok) {
                    w.painter->save();
                    QPainterPath clip;
                    clip.addPolygon(f);
                    // Set before the transform, because the face outline is in picture pixels and
                    // not in those of the texture.
                    w.painter->setClipPath(clip);
                    w.painter->setTransform(t, true);
                    w.painter->drawImage(QPointF(0, 0), tex);
                    w.painter->restore();
                    w.havePen = false;
                    continue;
                }
            }
            w.painter->setBrush(n.res->col[ChFaces]);
            // The record in Walk cannot express "no pen", so it is marked unknown.
            if (!edgeOn)
                w.painter->setPen(Qt::NoPen), w.havePen = false;
            else
                SetPen(w, n.res->col[ChEdges], n.weight, Qt::SolidLine);
            w.painter->drawPolygon(f);
            w.painter->setBrush(Qt::NoBrush);
        } else if (edgeOn) {
            // the line pattern belongs to lines; edges are always drawn solid
            SetPen(w, n.res->col[ChEdges], n.weight, Qt::SolidLine);
            w.painter->drawPolygon(f);
        }
    }
}

// Whether a point-like item at p can touch the picture at all.
static bool NearWindow(const Walk& w, const QPointF& p, double margin)
{
    const QRectF& c = w.cull;
    return p.x() > c.left() - margin && p.y() > c.top() - margin && p.x() < c.right() + margin
           && p.y() < c.bottom() + margin;
}

// A text turned along its path about its anchor p, its box at box. One that
// follows its path keeps reading from left to right: a path turned to point
// left (a map turned for staking) gets the text turned about the middle of
// its own box, which stays put.
static void DrawTurnedText(Walk& w, QPointF p, double angle, const QRectF& box, const QStaticText& text,
                           bool followPath)
{
    w.painter->save();
    w.painter->translate(p);
    w.painter->rotate(angle);
    // The flip covers directions that point left, with -90 included and 90 not, so upright text
    // has one fixed reading. At 135 degrees the added half turn gives 315, which reads from left
    // to right again.
    if (followPath && (angle > 90 || angle <= -90)) {
        w.painter->translate(box.center());
        w.painter->rotate(180);
        w.painter->translate(-box.center());
    }
    w.painter->drawStaticText(box.topLeft(), text);
    w.painter->restore();
    w.havePen = false;
}

// Whether a text of a declutter group may show: its box, turned about its
// anchor p, must not overlap the box of a text of the group already drawn in
// this picture; then the box is taken. A text turned to read from left to
// right keeps its box, which is symmetric about its middle.
static bool ClaimTextBox(Walk& w, const Net& n, QPointF p, double angle, const QRectF& box)
{
    QTransform t;
    t.translate(p.x(), p.y());
    t.rotate(angle);
    const QPolygonF mine = t.map(QPolygonF(box));
    const QRectF bounds = mine.boundingRect();
    // Texts claim their place in drawing order, so the earlier one stays and the later gives way.
    // Groups do not see each other.
    std::vector<QPolygonF>& drawn = w.drawnTexts[n.declutter];
    // The upright bounds are compared first, as that is cheap, and the turned polygons just when
    // those overlap.
    for (const QPolygonF& other : drawn)
        if (other.boundingRect().intersects(bounds) && other.intersects(mine))
            return false;
    drawn.push_back(mine);
    return true;
}

// The font of a label sized in pixels or points.
static void ReadyFont(const Net& n, Resolved& r)
{
    // The Resolved is shared by a segment's labels, so the font and its metrics are worked out for
    // the first one and reused.
    if (r.fontReady)
        return;
    r.font = FontOf(n);
    r.fontKey = r.font.key();
    r.ascent = QFontMetricsF(r.font).ascent();
    r.fontReady = true;
}

// Paints one item, or tests it when picking. The filters at the top hold for both, which keeps the
// order numbers of a selection in line with the drawing order.
static void DrawGeom(Walk& w, const Net& n, const Geom* g)
{
    const unsigned need = VisMaskOf(g->type);
    if (!(n.vis & need))
        return;
    if (w.picking && !(n.sel & need))
        return;
    // In the highlight pass an item counts if it is named itself or lies below something named.
    if (w.hl && !w.hlAll && !w.hl->count(g->key))
        return;
    ++w.order;
    ++w.count;
    // Waiting marker strokes go out before any other kind of item, so that this item lies over
    // markers that came before it. Markers alone may keep adding to the batch.
    if (!w.picking && g->type != GType::Marker)
        FlushLines(w);
    switch (g->type) {
    case GType::Marker: {
        QPointF p;
        if (!Project(w, n, g->pts[0], &p))
            return;
        const double size = n.msize * MarkerUnitPixels * (w.hl ? w.hlMarker : 1);
        // A marker drawn by a callback is not left out here, as its extent is not known.
        if (!w.picking && n.cbM.isEmpty() && !NearWindow(w, p, size))
            return;
        if (w.picking) {
            if (w.rectMode) {
                if (w.rect.contains(p))
                    AddHit(w, g, 0);
            } else {
                // Distance to the marker's rim, treating it as a circle: a pick within its radius
                // gives a value of zero or less.
                double d = QLineF(p, w.pick).length() - size / 2;
                if (d <= w.proximity)
                    AddHit(w, g, d);
            }
            return;
        }
        if (!n.cbM.isEmpty()) {
            auto it = S().markerCallbacks.find(n.cbM);
            if (it != S().markerCallbacks.end() && it.value()) {
                // The callback paints at once, so strokes already waiting have to go out first,
                // while their pen is still set.
                FlushLines(w);
                w.sawCallback = true;
                DcContext ctx = MakeContext(w, n, g);
                w.painter->save();
                it.value()(ctx, DcPoint{float(p.x()), float(p.y()), 0.f});
                w.painter->restore();
                w.havePen = false;
                return;
            }
        }
        SetPen(w, n.res->col[ChMarkers], 1, Qt::SolidLine);
        const int code = n.res->symbol;
        // Plus and cross are plain strokes and join the batch; other symbols need fills or curves
        // and are drawn one by one.
        if (code == SymX || code == SymPlus) {
            const double h = std::max(1.0, size / 2);
            if (code == SymX) {
                w.lines.emplace_back(p.x() - h, p.y() - h, p.x() + h, p.y() + h);
                w.lines.emplace_back(p.x() - h, p.y() + h, p.x() + h, p.y() - h);
            } else {
                w.lines.emplace_back(p.x() - h, p.y(), p.x() + h, p.y());
                w.lines.emplace_back(p.x(), p.y() - h, p.x(), p.y() + h);
            }
            if (w.lines.size() >= kLineBatch)
                FlushLines(w); // a small batch stays in the cache and never grows
            return;
        }
        // Earlier strokes go out before this symbol, which keeps the markers in order.
        FlushLines(w);
        DrawSymbolCode(w.painter, code, p, size, n.res->col[ChMarkers]);
        return;
    }
    case GType::Text: {
        QPointF p;
        if (!Project(w, n, g->pts[0], &p) || g->text.isEmpty())
            return;
        if (!w.picking && !NearWindow(w, p, 2048))
            return; // far off the picture: not worth laying out
        Resolved& r = *n.res;
        if (n.font.unit == TextFont::World) {
            // the capital height the view gives the text where it stands
            QPointF up;
            // A point one font size above the anchor in the segment's own y direction; the
            // distance between the two in pixels is the height the capitals should have.
            const Pt top{g->pts[0].x, float(g->pts[0].y + n.font.size), g->pts[0].z};
            if (!Project(w, n, top, &up))
                return;
            const double cap = QLineF(p, up).length();
            // Written as a negated comparison so that a height that is not a number is turned away
            // too.
            if (!(cap >= 1.5) || cap > 2048)
                return; // too small to read, or far larger than any screen
            if (r.capRatio <= 0) {
                QFont probe(n.font.name);
                probe.setPixelSize(100);
                r.capRatio = std::max(0.3, QFontMetricsF(probe).capHeight() / 100);
            }
            // Fonts are set by pixel size, not by capital height, so the ratio measured on a 100
            // pixel probe converts one into the other: 14 pixels at a ratio of 0.7 ask for size
            // 20.
            const int px = std::max(1, int(std::lround(cap / r.capRatio)));
            if (!r.fontReady || r.worldPixels != px) {
                r.font = QFont(n.font.name);
                r.font.setPixelSize(px);
                r.fontKey = r.font.key();
                r.ascent = QFontMetricsF(r.font).ascent();
                r.worldPixels = px;
                r.fontReady = true;
            }
        } else {
            ReadyFont(n, r);
        }
        const QFont& f = r.font;
        const QString& fontKey = r.fontKey;
        // The laid out text is kept on the item and remade when there is none or the font differs.
        // The text itself is not compared here.
        if (!g->staticText || g->staticFont != fontKey) {
            g->staticText = std::make_shared<QStaticText>(g->text);
            g->staticText->setTextFormat(Qt::PlainText);
            g->staticText->prepare(QTransform(), f);
            g->staticFont = fontKey;
        }
        const QSizeF sz = g->staticText->size();
        const double ascent = r.ascent;
        const QPointF off = AlignText(n.align, sz, ascent);
        double angle = 0;
        // The path (1,0,0) is the default and needs no turning. Any other direction is projected
        // along with the anchor, so the angle follows modelling and camera; if both fall on one
        // pixel the text stays level.
        if (n.textPath && (n.textPath->x != 1 || n.textPath->y != 0 || n.textPath->z != 0)) {
            Pt tip{float(g->pts[0].x + n.textPath->x), float(g->pts[0].y + n.textPath->y),
                   float(g->pts[0].z + n.textPath->z)};
            QPointF q;
            if (Project(w, n, tip, &q) && q != p)
                angle = std::atan2(q.y() - p.y(), q.x() - p.x()) * 180 / M_PI;
        }
        if (w.picking) {
            if (!n.declutter.isEmpty() && !ClaimTextBox(w, n, p, angle, QRectF(off, sz)))
                return;
            PickRect(w, g, QRectF(p + off, sz));
            return;
        }
        // Level text is tested with its exact box. For turned text the margin adds the anchor's
        // offset to both sides of the box, which covers any angle and the half turn for
        // readability.
        if (angle == 0 ? !QRectF(p + off, sz).adjusted(-2, -2, 2, 2).intersects(w.cull)
                       : !NearWindow(w, p, std::hypot(off.x(), off.y()) + sz.width() + sz.height()))
            return;
        // Comes after the test for the picture, so when drawing, a label that does not show takes
        // no room from one that does.
        if (!n.declutter.isEmpty() && !ClaimTextBox(w, n, p, angle, QRectF(off, sz)))
            return;
        SetPen(w, r.col[ChText], 1, Qt::SolidLine);
        // Compared by font key, so runs of labels in one font set it on the painter once.
        if (w.fontKey != fontKey) {
            w.painter->setFont(f);
            w.fontKey = fontKey;
        }
        if (angle != 0) {
            DrawTurnedText(w, p, angle, QRectF(off, sz), *g->staticText, n.font.followPath);
        } else {
            w.painter->drawStaticText(p + off, *g->staticText);
        }
        return;
    }
    case GType::Polyline: {
        QPolygonF poly;
        poly.reserve(int(g->pts.size()));
        for (const Pt& pt : g->pts) {
            QPointF q;
            if (Project(w, n, pt, &q))
                poly << q;
        }
        if (!poly.isEmpty())
            DrawLineGeometry(w, n, g, poly);
        return;
    }
    case GType::Arc: {
        bool ok = true;
        QPolygonF poly = ProjectWorld(w, n, ArcPoints(w, n, g, false), &ok);
        if (!poly.isEmpty())
            DrawLineGeometry(w, n, g, poly);
        return;
    }
    case GType::Circle: {
        bool ok = true;
        QPolygonF poly = ProjectWorld(w, n, ArcPoints(w, n, g, true), &ok);
        if (poly.size() > 2)
            DrawFaces(w, n, g, {poly}, {});
        return;
    }
    case GType::Polygon: {
        QPolygonF poly;
        for (const Pt& pt : g->pts) {
            QPointF q;
            if (Project(w, n, pt, &q))
                poly << q;
        }
        if (poly.size() > 2)
            DrawFaces(w, n, g, {poly}, {});
        return;
    }
    case GType::Shell:
    case GType::Mesh:
    case GType::Grid: {
        std::vector<QPointF> px(g->pts.size());
        std::vector<char> okv(g->pts.size());
        // Vertices are projected once and shared by the faces that use them; okv records which of
        // them have a picture point.
        for (size_t i = 0; i < g->pts.size(); ++i)
            okv[i] = Project(w, n, g->pts[i], &px[i]);
        std::vector<QPolygonF> faces;
        std::vector<std::vector<int>> idx;
        // A face with any vertex lacking a picture point is dropped whole, since leaving out one
        // corner would change its shape.
        auto addFace = [&](const std::vector<int>& f) {
            QPolygonF poly;
            for (int i : f) {
                if (!okv[size_t(i)])
                    return;
                poly << px[size_t(i)];
            }
            faces.push_back(poly);
            idx.push_back(f);
        };
        if (g->type == GType::Mesh || g->type == GType::Grid) {
            // A mesh counts its points and a grid its cells, so a grid has one more point than
            // cells in each direction.
            const int rows = g->type == GType::Grid ? g->rows + 1 : g->rows;
            const int cols = g->type == GType::Grid ? g->cols + 1 : g->cols;
            // Goes around each cell in order, so the outline does not cross itself: with 3
            // columns, the cell at row 0 and column 1 is 1, 2, 5, 4.
            for (int r = 0; r + 1 < rows; ++r)
                for (int c = 0; c + 1 < cols; ++c)
                    addFace({r * cols + c, r * cols + c + 1, (r + 1) * cols + c + 1, (r + 1) * cols + c});
        } else {
            // The list holds a count and then that many vertex numbers, again and again. A
            // negative count marks a loop that is stepped over without being drawn:
            // 3,0,1,2,-3,4,5,6 gives the one face 0,1,2.
            for (size_t i = 0; i < g->faces.size();) {
                int cnt = g->faces[i];
                std::vector<int> f(g->faces.begin() + long(i) + 1, g->faces.begin() + long(i) + 1 + std::abs(cnt));
                if (cnt > 0)
                    addFace(f);
                i += size_t(std::abs(cnt)) + 1;
            }
        }
        DrawFaces(w, n, g, faces, idx);
        return;
    }
    case GType::Image: {
        QPointF p;
        if (!Project(w, n, g->pts[0], &p))
            return;
        // The image is centred on its anchor in its own pixel size, so zooming moves it but does
        // not scale it.
        QRectF r(p.x() - g->image.width() / 2.0, p.y() - g->image.height() / 2.0, g->image.width(),
                 g->image.height());
        if (w.picking) {
            PickRect(w, g, r);
            return;
        }
        w.painter->drawImage(r.topLeft(), g->image);
        return;
    }
    case GType::Include:
    case GType::Light: return;
    }
}

// Makes a new object each time, so HighlightNet may overwrite its colours without touching the
// segment above.
static std::shared_ptr<Resolved> ResolveNet(const Net& n)
{
    auto r = std::make_shared<Resolved>();
    for (int ch = 0; ch < ChCount; ++ch)
        r->col[size_t(ch)] = ColourOf(n, ch);
    r->style = PenStyleOf(n.pattern);
    r->symbol = SymbolCode(n.sym);
    return r;
}

// In the highlight pass everything is drawn plainly in the one colour.
static void HighlightNet(const Walk& w, Net& n)
{
    if (!w.hl)
        return;
    // Has to follow ResolveNet directly, while n.res is still this Net's alone. Clearing the
    // callback names sends markers and lines through the plain drawing that uses these colours.
    n.res->col.fill(w.hlColour);
    n.cbM.clear();
    n.cbP.clear();
}

static void WalkInclude(Walk& w, const Net& n, const Geom* g, const Segment* t);

// The pixel coordinates of an orthographic view as affine functions of the
// net's own frame; false for a perspective view.
static bool PixelAxes(Walk& w, const Net& n, PixelAxis* px, PixelAxis* py)
{
    if (ProjOf(w, n).cam.projection == Projection::Perspective)
        return false;
    // Without perspective, a pixel coordinate is a fixed sum of x, y and z parts and a constant.
    // Projecting the origin and the three unit points gives those parts as differences from the
    // origin.
    QPointF o, ex, ey, ez;
    if (!Project(w, n, Pt{0, 0, 0}, &o) || !Project(w, n, Pt{1, 0, 0}, &ex) || !Project(w, n, Pt{0, 1, 0}, &ey)
        || !Project(w, n, Pt{0, 0, 1}, &ez))
        return false;
    *px = {ex.x() - o.x(), ey.x() - o.x(), ez.x() - o.x(), o.x()};
    *py = {ex.y() - o.y(), ey.y() - o.y(), ez.y() - o.y(), o.y()};
    for (double v : {px->x, px->y, px->z, px->c, py->x, py->y, py->z, py->c})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Where the anchors of the segment's labels that may show in the picture
// lie, in pixels: a label's box lies beside its anchor as its alignment puts
// it, within its width and height, and turned within twice both of it. False
// when the labels' size is not known without laying each out.
static bool TextArea(const Segment* seg, const Net& n, const SpatialIndex& ix, const QRectF& cull, QRectF* area)
{
    if (n.font.unit == TextFont::World || !ix.plainTexts)
        return false;
    ReadyFont(n, *n.res);
    // The widest label stands for all of them, so the area can be too large but not too small; the
    // quarter added to the height is slack.
    const double W = WidestLabel(seg, ix, n.res->font, n.res->fontKey), H = QFontMetricsF(n.res->font).height() * 1.25;
    if (n.textPath && (n.textPath->x != 1 || n.textPath->y != 0 || n.textPath->z != 0)) {
        const double r = 2 * (W + H) + 4;
        *area = cull.adjusted(-r, -r, r, r);
        return true;
    }
    // the box's offset from the anchor in parts of its size: left (0) to
    // right aligned (1), below (0) to above; a baseline may lie anywhere
    const QPointF low = AlignText(n.align, QSizeF(1, 1), 0), high = AlignText(n.align, QSizeF(1, 1), 1);
    // For "<v" the offset is (0,-1), so kx is 0 and both ky are 1: an anchor may then lie a full
    // width left of the picture or a full height below it, and elsewhere just the 4 pixels
    // outside. For a baseline, the ascents 0 and 1 give the range.
    const double kx = -low.x(), kyLo = std::min(-low.y(), -high.y()), kyHi = std::max(-low.y(), -high.y());
    *area = QRectF(QPointF(cull.left() - (1 - kx) * W - 4, cull.top() - (1 - kyLo) * H - 4),
                   QPointF(cull.right() + kx * W + 4, cull.bottom() + kyHi * H + 4));
    return true;
}

// Items picked out of a large segment lie far apart in memory: each is asked
// for ahead of its turn, and what it points to a little later.
static void Prefetch(const Segment* seg, const std::vector<uint32_t>& items, size_t i)
{
    constexpr size_t kFar = 16, kNear = 6;
    // These are hints to the processor and change no result. The near step may read the item
    // itself because the far step asked for it ten turns earlier.
    if (i + kFar < items.size())
        __builtin_prefetch(NodeOf(seg->contents[items[i + kFar]])); // not yet read
    if (i + kNear < items.size())
        if (const Geom* g = GeomOf(seg->contents[items[i + kNear]])) {
            __builtin_prefetch(g->pts.data());
            __builtin_prefetch(g->staticText.get());
        }
}

// A segment's geometry in drawing order: text last, over the rest, which
// also lets the marker strokes of a segment go out in one call. Of a large
// segment seen in part only the items near the part drawn are visited; each
// still makes its own test of whether it shows.
static void WalkContents(Walk& w, const Segment* seg, const Net& n)
{
    const SpatialIndex* ix = nullptr;
    std::vector<uint32_t> shapes, texts;
    bool fewShapes = false, fewTexts = false;
    PixelAxis px, py;
    // The index is for painting only; picking visits the whole contents. Small segments and
    // perspective views also take the plain loop, as does a segment for which IndexFor returns
    // nothing.
    if (w.painter && !w.picking && seg->contents.size() >= kIndexMinItems && S().viewIndexing
        && PixelAxes(w, n, &px, &py) && (ix = IndexFor(seg, px, py, w.cull))) {
        // a marker shows within its size of the picture, a line within its
        // weight and what a drawing of it may add
        const double marker = n.msize * MarkerUnitPixels * (w.hl ? w.hlMarker : 1);
        // Must be no tighter than the tests made in DrawGeom and DrawLineGeometry, or items they
        // would show are lost: a marker reaches its size, and a line its weight plus up to 16.
        const double m = std::max(marker, n.weight + 16) + 2;
        // Markers drawn by a callback may paint anywhere, so with one set the shapes are not
        // narrowed down.
        fewShapes = n.cbM.isEmpty() && ItemsInView(*ix, ix->shapes, px, py, w.cull.adjusted(-m, -m, m, m), &shapes);
        QRectF area;
        fewTexts = ix->perType[size_t(GType::Text)] > 0 && TextArea(seg, n, *ix, w.cull, &area)
                   && ItemsInView(*ix, ix->texts, px, py, area, &texts);
    }
    const int before = w.count;
    int nested = 0;
    bool hasText = false;
    auto visit = [&](const Geom* g) {
        if (!g)
            return;
        if (g->type == GType::Text) {
            hasText = true;
        } else if (g->type == GType::Include) {
            if (const Segment* t = SegOf(g->target)) {
                // What includes add is counted apart, because the correction at the end replaces
                // just this segment's own items.
                const int counted = w.count;
                WalkInclude(w, n, g, t);
                nested += w.count - counted;
            }
        } else {
            DrawGeom(w, n, g);
        }
    };
    if (fewShapes) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            Prefetch(seg, shapes, i);
            visit(GeomOf(seg->contents[shapes[i]]));
        }
        // The narrowed list may miss the texts, so the index says whether the second pass is
        // needed.
        hasText = ix->perType[size_t(GType::Text)] > 0;
    } else {
        for (Key c : seg->contents)
            visit(GeomOf(c));
    }
    if (fewTexts) {
        for (size_t i = 0; i < texts.size(); ++i) {
            Prefetch(seg, texts, i);
            if (const Geom* g = GeomOf(seg->contents[texts[i]]))
                DrawGeom(w, n, g);
        }
    } else if (hasText) {
        for (Key c : seg->contents)
            if (const Geom* g = GeomOf(c); g && g->type == GType::Text)
                DrawGeom(w, n, g);
    }
    // Without this the count would depend on the part in view, and an include near the limit would
    // switch between layered and direct drawing as the user pans. The highlight pass filters by
    // key, so its count is left alone.
    if ((fewShapes || fewTexts) && !w.hl) {
        // a layer's size counts what it holds, in view or not
        int all = 0;
        for (size_t t = 0; t < ix->perType.size(); ++t)
            if (GType(t) != GType::Include && (n.vis & VisMaskOf(GType(t))))
                all += int(ix->perType[t]);
        w.count = before + nested + all;
    }
}

// Draws a segment's own contents and then its children, so children lie on top. n is a copy, and
// applyOwn is false just for the starting segment, whose attributes NetAt has already put in.
static void WalkSegment(Walk& w, const Segment* seg, Net n, bool applyOwn = true)
{
    if (++w.depth > 64) {
        --w.depth;
        return; // an include cycle; drawing stops here rather than loop
    }
    if (applyOwn) {
        Apply(n, seg);
        n.res = ResolveNet(n);
        // The order is fixed: attributes first, then the colours resolved from them, then the
        // highlight over those colours.
        HighlightNet(w, n);
        // A layer also depends on the styles used inside it, which may live elsewhere in the tree.
        if (w.deps && SegOf(seg->attrs.style))
            w.deps->push_back(seg->attrs.style);
        if (seg->attrs.camera) {
            Projector pr;
            pr.Setup(*seg->attrs.camera, w.size.width(), w.size.height());
            w.projs.push_back(pr);
            n.proj = int(w.projs.size()) - 1;
            // a camera starts a new world: modelling above it does not apply
            n.model = Matrix();
            n.modelId = true;
            // Apply has already multiplied this modelling onto the inherited matrix; after the
            // reset it is taken again, alone.
            if (seg->attrs.modelling) {
                n.model = *seg->attrs.modelling;
                n.modelId = n.model.IsIdentity();
            }
        }
    }
    const bool hlAll = w.hl && w.hl->count(seg->key);
    // Added and taken off again as 0 or 1, so nested highlights end in the right place.
    w.hlAll += hlAll;
    w.path.push_back(seg->key);
    WalkContents(w, seg, n);
    for (Key c : seg->children)
        if (const Segment* child = SegOf(c))
            WalkSegment(w, child, n);
    w.path.pop_back();
    w.hlAll -= hlAll;
    --w.depth;
}

// What the drawing of an include depends on from above: its inherited
// attributes, camera, modelling and the picture size.
static QByteArray Signature(const Walk& w, const Net& n, bool withPlace = true, bool withField = true)
{
    QByteArray b;
    auto add = [&b](const void* p, size_t len) { b.append(static_cast<const char*>(p), qsizetype(len)); };
    auto num = [&](auto v) { add(&v, sizeof v); };
    // The length goes in before the characters, so that two neighbouring strings cannot run
    // together: "ab","c" and "a","bc" give different bytes.
    auto str = [&](const QString& t) {
        num(t.size());
        add(t.constData(), size_t(t.size()) * sizeof(QChar));
    };
    num(n.vis);
    num(n.sel);
    for (const ColourVal& c : n.col) {
        num(c.byIndex);
        num(c.index);
        num(c.rgb);
        str(c.texture);
    }
    // The entries themselves are compared and not the map's address, so an equal map set anew does
    // not make the layer stale.
    if (n.cmap)
        add(n.cmap->constData(), size_t(n.cmap->size()) * sizeof(QRgb));
    str(n.pattern);
    num(n.weight);
    str(n.sym);
    num(n.msize);
    str(n.font.raw);
    str(n.font.name);
    num(n.font.size);
    num(int(n.font.unit));
    num(n.font.followPath);
    str(n.align);
    num(n.textPath.has_value());
    if (n.textPath) {
        num(n.textPath->x);
        num(n.textPath->y);
        num(n.textPath->z);
    }
    str(n.cbM);
    str(n.cbP);
    str(n.declutter);
    num(n.lock);
    add(n.model.m.data(), sizeof(double) * 16);
    const Camera& c = w.projs[size_t(n.proj)].cam;
    // Leaving out the place but keeping the direction from target to camera, as below, gives a
    // signature that stays equal under a pan. Leaving out the field as well makes it stay equal
    // under a zoom too.
    if (withPlace)
        for (double v : {c.position.x, c.position.y, c.position.z, c.target.x, c.target.y, c.target.z})
            num(v);
    for (double v : {c.position.x - c.target.x, c.position.y - c.target.y, c.position.z - c.target.z, c.up.x, c.up.y,
                     c.up.z})
        num(v);
    if (withField) {
        num(c.width);
        num(c.height);
    }
    num(int(c.projection));
    num(w.size.width());
    num(w.size.height());
    return b;
}

// Decides whether what a layer shows has changed since it was drawn. Inherited attributes and the
// camera are not looked at here; the signatures cover them.
static bool LayerStillValid(const State::Layer& L)
{
    State& s = S();
    if (L.version < s.globalChange)
        return false;
    // The log is searched by halves, so its entries must stand in rising order of version. The
    // walk starts at the first change after the layer was drawn.
    auto it = std::upper_bound(s.changeLog.begin(), s.changeLog.end(), L.version,
                               [](quint64 v, const std::pair<quint64, Key>& e) { return v < e.first; });
    for (; it != s.changeLog.end(); ++it)
        for (const Segment* x = SegOf(it->second); x; x = SegOf(x->owner))
            if (std::find(L.deps.begin(), L.deps.end(), x->key) != L.deps.end())
                return false;
    return true;
}

// Items an include must have before a picture of it is kept. Each layer costs an image as large as
// the window, and below this number drawing the items again is preferred.
constexpr int kLayerMinItems = 5000;
// After a scaled picture of a zoom step, the wait before the detail is drawn.
constexpr int kSettleMs = 120;

// A pan: the camera moved across the view without turning or zooming. The
// layer's picture is moved by whole pixels and only the strips it uncovers
// are drawn; the picture then stands for the camera moved by exactly those
// pixels, which is never half a pixel from the real one (and does not drift
// over many pans).
static bool ShiftLayer(Walk& w, const Net& n, const Geom* g, const Segment* t, State::Layer& L)
{
    const Camera& now = w.projs[size_t(n.proj)].cam;
    if (now.projection != Projection::Orthographic)
        return false;
    Projector old;
    old.Setup(L.camera, w.size.width(), w.size.height());
    QPointF centre;
    // Where the new target falls in the old picture tells how far the view moved: at 410 in a
    // picture 800 wide it moved 10 pixels, so the old picture goes 10 to the left.
    if (!old.ToPixel(now.target, &centre))
        return false;
    const double W = w.size.width(), H = w.size.height();
    const double fx = centre.x() - W / 2, fy = centre.y() - H / 2;
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > W / 2 || std::fabs(fy) > H / 2)
        return false; // most of the picture is new: drawn whole
    // Less than half a pixel rounds to no shift, and the kept picture serves as it is. L.camera
    // stays unchanged then, so slow pans add up against it until a whole pixel is reached.
    const int sx = int(std::lround(fx)), sy = int(std::lround(fy));
    if (sx == 0 && sy == 0)
        return true;
    QImage next(w.size, QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    Camera moved = L.camera;
    // Turns the whole pixel shift back into world units, with y negated because pixels run down.
    // Target and position move by the same step, which leaves the view direction alone.
    const double ux = sx * 2 * old.halfW / W, uy = -sy * 2 * old.halfH / H;
    const DPt step{old.ax.x * ux + old.ay.x * uy, old.ax.y * ux + old.ay.y * uy, old.ax.z * ux + old.ay.z * uy};
    moved.target = {moved.target.x + step.x, moved.target.y + step.y, moved.target.z + step.z};
    moved.position = {moved.position.x + step.x, moved.position.y + step.y, moved.position.z + step.z};
    Projector pr;
    pr.Setup(moved, W, H);
    w.projs.push_back(pr);
    Net shifted = n;
    shifted.proj = int(w.projs.size()) - 1;
    QPainter* main = w.painter;
    const QRectF savedCull = w.cull;
    {
        // A strip is drawn as a whole picture draws it, into a picture of
        // its own, and copied in with a few pixels more on the moved
        // picture's side: cut at a strip's edge, a line is stepped from
        // where it enters and the old picture lost a pixel or two at its
        // own edge; both would show as a one-pixel seam along the strip.
        constexpr int kOverlap = 3;
        std::vector<QRect> strips;
        const int Wi = w.size.width(), Hi = w.size.height();
        // For a shift of 10 in a picture 800 wide, the strip starts at 787 and is 13 wide: the 10
        // uncovered columns and 3 of overlap.
        if (sx > 0)
            strips.emplace_back(Wi - sx - kOverlap, 0, sx + kOverlap, Hi);
        else if (sx < 0)
            strips.emplace_back(0, 0, -sx + kOverlap, Hi);
        if (sy > 0)
            strips.emplace_back(0, Hi - sy - kOverlap, Wi, sy + kOverlap);
        else if (sy < 0)
            strips.emplace_back(0, 0, Wi, -sy + kOverlap);
        QPainter lp(&next);
        // Replaces pixels instead of blending, so clear parts of a strip also wipe what lay there,
        // and the corner shared by two strips is not painted twice over.
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.drawImage(-sx, -sy, L.image);
        QImage scratch(w.size, QImage::Format_ARGB32_Premultiplied);
        ++w.layerDepth;
        const int counted = w.count;
        for (const QRect& strip : strips) {
            scratch.fill(Qt::transparent);
            {
                QPainter sp(&scratch);
                sp.setRenderHint(QPainter::Antialiasing, false);
                w.painter = &sp;
                // The new painter starts with its own pen and font, so what the Walk remembers of
                // the last one does not hold.
                w.havePen = false;
                w.fontKey.clear();
                w.cull = QRectF(strip);
                w.path.push_back(g->key);
                WalkSegment(w, t, shifted);
                w.path.pop_back();
                // Has to happen while sp is still alive, as the strokes go to the painter now in
                // w.
                FlushLines(w);
            }
            lp.drawImage(strip.topLeft(), scratch, strip);
        }
        // The strips visit items again; WalkInclude adds the layer's known count instead.
        w.count = counted;
        --w.layerDepth;
    }
    w.painter = main;
    w.havePen = false;
    w.fontKey.clear();
    w.cull = savedCull;
    L.image = std::move(next);
    L.camera = moved;
    // Recorded for the shifted camera and not the one asked for, since that is what the picture
    // shows. The signature without the place is the same for both and is left alone.
    L.signature = Signature(w, shifted);
    L.signatureBesideView = Signature(w, shifted, false, false);
    L.version = S().version;
    return true;
}

// A zoom step: the camera's field changed (and perhaps its place), not its
// direction. The layer's picture is shown scaled at once; the next picture
// of the same camera, once the step has settled, draws the detail afresh.
static bool ScaleLayer(Walk& w, const Net& n, State::Layer& L, const QByteArray& sig)
{
    // The picture for this very view was shown scaled last time; saying no now makes WalkInclude
    // draw it in full.
    if (L.provisional == sig)
        return false; // settled
    const Projector& now = ProjOf(w, n);
    if (now.cam.projection != Projection::Orthographic || L.camera.projection != Projection::Orthographic)
        return false;
    const double W = w.size.width(), H = w.size.height();
    Projector old;
    old.Setup(L.camera, W, H);
    // With an old half width of 100 and a new one of 50, the scale is 2 and the old picture
    // appears twice as large.
    const double s = old.halfW / now.halfW;
    if (!(s >= 0.25 && s <= 4) || std::fabs(s - 1) < 1e-9)
        return false; // too far from the picture kept, or no zoom at all: drawn whole
    QPointF a, b;
    // Two opposite corners of the old picture go to world coordinates through the old camera and
    // back to pixels through the new one, which covers a changed place as well as the zoom.
    if (!now.ToPixel(old.FromWindow(old.PixelToWindow({0, 0, 0})), &a)
        || !now.ToPixel(old.FromWindow(old.PixelToWindow({W, H, 0})), &b))
        return false;
    const QRectF target = QRectF(a, b).normalized();
    if (!std::isfinite(target.left()) || !std::isfinite(target.top()) || !std::isfinite(target.width())
        || !std::isfinite(target.height()))
        return false;
    w.painter->drawImage(target, L.image);
    L.provisional = sig;
    // Travels through RenderInto to RenderImage, which keeps the window dirty and asks for another
    // paint. L's image, camera and signatures stay, so further zoom steps scale from the same
    // sharp picture.
    w.provisional = true;
    return true;
}

// Draws the target of an include item, either straight through or by way of a kept picture. It
// tries the cheapest way first: the same view, then a shift, then a scaled picture, and at last a
// full drawing.
static void WalkInclude(Walk& w, const Net& n, const Geom* g, const Segment* t)
{
    // Noted before any early return, so that includes nested inside a layer become dependencies of
    // that layer.
    if (w.deps)
        w.deps->push_back(t->key);
    auto direct = [&] {
        const bool hlAll = w.hl && w.hl->count(g->key);
        w.hlAll += hlAll;
        w.path.push_back(g->key);
        WalkSegment(w, t, n);
        w.path.pop_back();
        w.hlAll -= hlAll;
    };
    // Picking needs the items themselves, the highlight pass shows just some of them, and without
    // a window there is no key to keep a layer under.
    if (!w.painter || w.picking || w.hl || w.layerDepth > 0 || w.window == InvalidKey) {
        direct();
        return;
    }
    // The reference is used after direct(), which may add layers for includes further in, so the
    // table must keep references valid when it grows.
    State::Layer& L = S().layers[{w.window, g->key}];
    if (L.uncacheable || L.lastCount < kLayerMinItems) {
        // small, or drawn by callbacks that may change unseen: drawn each time
        const int before = w.count;
        const bool seen = w.sawCallback;
        w.sawCallback = false;
        direct();
        // Measured again at each direct drawing, so an include that grows to the limit gets its
        // layer with the next picture.
        L.lastCount = w.count - before;
        L.uncacheable = L.uncacheable || w.sawCallback;
        // The flag is cleared around the include to learn about it alone, then joined with what
        // was seen before.
        w.sawCallback = w.sawCallback || seen;
        L.image = QImage();
        return;
    }
    const QByteArray sig = Signature(w, n);
    const QByteArray besideTarget = Signature(w, n, false);
    const QByteArray besideView = Signature(w, n, false, false);
    // Marker strokes still waiting lie beneath this include, so they have to reach the painter
    // before the layer's picture does.
    FlushLines(w);
    // A picture of another size cannot be reused in any of the three ways, nor can one whose
    // contents have changed.
    const bool contentsKept = L.image.size() == w.size && LayerStillValid(L);
    if (contentsKept && L.signature == sig) {
        w.painter->drawImage(0, 0, L.image);
        w.count += L.lastCount;
        L.provisional.clear();
        return;
    }
    if (contentsKept && L.signatureBesideTarget == besideTarget && ShiftLayer(w, n, g, t, L)) {
        w.painter->drawImage(0, 0, L.image);
        w.count += L.lastCount;
        L.provisional.clear();
        return;
    }
    if (contentsKept && L.signatureBesideView == besideView && ScaleLayer(w, n, L, sig)) {
        w.count += L.lastCount;
        return;
    }
    L.provisional.clear();
    // The old image is painted over when the size still fits, which saves a new one.
    if (L.image.size() != w.size)
        L.image = QImage(w.size, QImage::Format_ARGB32_Premultiplied);
    L.image.fill(Qt::transparent);
    QPainter* main = w.painter;
    {
        QPainter lp(&L.image);
        lp.setRenderHint(QPainter::Antialiasing, false);
        w.painter = &lp;
        w.havePen = false;
        w.fontKey.clear();
        // Starts with the target, so changes anywhere inside it are noticed; direct() adds nested
        // includes and styles.
        std::vector<Key> deps{t->key};
        w.deps = &deps;
        ++w.layerDepth;
        const int before = w.count;
        const bool seen = w.sawCallback;
        w.sawCallback = false;
        direct();
        // The strokes belong in the layer, so they go out before lp ends and the main painter
        // returns.
        FlushLines(w);
        --w.layerDepth;
        w.deps = nullptr;
        L.lastCount = w.count - before;
        L.uncacheable = w.sawCallback;
        w.sawCallback = w.sawCallback || seen;
        L.deps = std::move(deps);
    }
    w.painter = main;
    w.havePen = false;
    w.fontKey.clear();
    L.signature = sig;
    L.signatureBesideTarget = besideTarget;
    L.signatureBesideView = besideView;
    L.camera = w.projs[size_t(n.proj)].cam;
    L.version = S().version;
    // Counts full drawings only; shifted and scaled pictures leave it alone, which makes it a
    // measure of how well layers are reused.
    ++S().layerRenders;
    main->drawImage(0, 0, L.image);
}

// Common entry for drawing, picking and highlighting. It expects a fresh Walk, since the window's
// projector must become number 0.
static void StartWalk(Walk& w, const Segment* window)
{
    // With no part chosen, the whole picture is drawn.
    if (w.cull.isEmpty())
        w.cull = QRectF(QPointF(0, 0), QSizeF(w.size));
    Net n = NetAt(window);
    Projector pr;
    pr.Setup(ShowNetCamera(window->key), w.size.width(), w.size.height());
    w.projs.push_back(pr);
    n.proj = 0;
    n.res = ResolveNet(n);
    HighlightNet(w, n);
    // the window's own attributes are already in n
    WalkSegment(w, window, n, false);
    if (w.painter)
        FlushLines(w);
}

// Options gathered from the root down to seg, key by key. A value set further in replaces the same
// key from above, while keys it does not name stay inherited.
static QMap<QString, QString> OptionsUp(const Segment* seg, bool driver)
{
    QMap<QString, QString> m;
    std::vector<const Segment*> chain;
    for (const Segment* s = seg; s; s = SegOf(s->owner))
        chain.push_back(s);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto& slot = driver ? (*it)->attrs.driverOptions : (*it)->attrs.heuristics;
        if (slot)
            for (auto o = slot->begin(); o != slot->end(); ++o)
                m.insert(o.key(), o.value());
    }
    return m;
}

// Reads the numbers out of text such as "(29.7 cm, 21 cm)", giving 29.7 and 21. Pieces that are
// not a number by themselves are passed over, so a unit has to be set apart by a space.
static std::vector<double> Numbers(const QString& text)
{
    std::vector<double> out;
    QString t = text;
    t.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    for (const QString& part : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        double v = part.toDouble(&ok);
        if (ok)
            out.push_back(v);
    }
    return out;
}

// Event filter that lets a plain widget show a window: it passes size changes on and answers paint
// events with the window's picture.
class WidgetPainter : public QObject
{
public:
    WidgetPainter(Key window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* wd = qobject_cast<QWidget*>(obj);
        if (!wd)
            return false;
        if (ev->type() == QEvent::Resize) {
            SetWindowSize(m_window, static_cast<QResizeEvent*>(ev)->size());
        } else if (ev->type() == QEvent::Paint) {
            QPainter p(wd);
            p.drawImage(0, 0, RenderImage(m_window));
            // The event is used up, so the widget's own painting does not run over the picture. A
            // resize goes on to the widget.
            return true;
        }
        return false;
    }

private:
    Key m_window;
};

} // namespace hk::detail

namespace hk {
using namespace detail;

// The inherited values as drawing would see them at this segment. An unknown key gives the default
// values of NetAttributes.
NetAttributes ShowNetAttributes(Key segment)
{
    NetAttributes out;
    const Segment* seg = SegOf(segment);
    if (!seg)
        return out;
    Net n = NetAt(seg);
    out.visible = n.vis;
    out.selectable = n.sel;
    out.markerColour = ColourOf(n, ChMarkers);
    out.lineColour = ColourOf(n, ChLines);
    out.edgeColour = ColourOf(n, ChEdges);
    out.faceColour = ColourOf(n, ChFaces);
    out.textColour = ColourOf(n, ChText);
    out.windowColour = ColourOf(n, ChWindows);
    out.linePattern = n.pattern;
    out.lineWeight = n.weight;
    out.markerSymbol = n.sym;
    out.markerSize = n.msize;
    out.textFont = n.font.raw;
    out.textAlignment = n.align;
    out.markerCallback = n.cbM;
    out.polylineCallback = n.cbP;
    out.userOptions = n.userOptions;
    out.colourLocked = n.lock;
    return out;
}

QRgb ShowColourMapEntry(Key segment, int index)
{
    const Segment* seg = SegOf(segment);
    if (!seg || index < 0 || index > 255)
        return 0;
    Net n = NetAt(seg);
    return n.cmap ? (*n.cmap)[index] : 0;
}

// ------------------------------------------------------------------ windows

Key CreateWindow(const QString& name, QSize size)
{
    // A blank name gets a running number, so unnamed windows stay apart.
    QString n = name.trimmed().isEmpty() ? QStringLiteral("window%1").arg(S().anonymousWindows++) : name.trimmed();
    // A full path names a driver segment of the caller's own.
    Key k = CreateSegment(n.startsWith(QLatin1Char('/')) ? n : QStringLiteral("/driver/qt/") + n);
    Window& w = S().windows[k];
    w.segment = k;
    // An invalid size falls back to 320 by 240, so the window can be rendered before a widget
    // gives it its real size.
    w.size = size.isValid() ? size : QSize(320, 240);
    w.dirty = true;
    Touch();
    return k;
}

// Looks up by the key stored in the node, not by the one passed in, so different keys for one
// segment find the same record. Null means that the segment is not a window.
static Window* WindowRec(Key key)
{
    Node* n = NodeOf(key);
    if (!n)
        return nullptr;
    auto it = S().windows.find(n->key);
    return it == S().windows.end() ? nullptr : &it->second;
}

void SetWindowSize(Key window, QSize size)
{
    Window* w = WindowRec(window);
    if (!w || !size.isValid())
        return;
    // An equal size changes nothing, so repeated calls cost no redraw.
    if (w->size != size) {
        w->size = size;
        w->dirty = true;
    }
}

QSize ShowWindowSize(Key window)
{
    Window* w = WindowRec(window);
    return w ? w->size : QSize();
}

void AttachWidget(Key window, QWidget* widget)
{
    Window* w = WindowRec(window);
    if (!w) {
        Error(30, QStringLiteral("Attach: %1 is not a window.").arg(window));
        return;
    }
    // Goes first, so that a window has one widget at a time and a null widget simply detaches the
    // old one.
    DetachWidget(window);
    if (!widget)
        return;
    w->widget = widget;
    // The widget owns the filter and takes it along when it is deleted.
    w->filter = new WidgetPainter(w->segment, widget);
    widget->installEventFilter(w->filter);
    // The filter paints the area itself, so Qt need not clear the background first, which would
    // flicker.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    // Takes over the size the widget already has; a resize event will tell of later changes only.
    if (widget->size().isValid() && !widget->size().isEmpty())
        SetWindowSize(window, widget->size());
    widget->update();
}

void DetachWidget(Key window)
{
    Window* w = WindowRec(window);
    if (!w)
        return;
    delete w->filter.data(); // removes itself from the widget's filters
    w->filter = nullptr;
    w->widget = nullptr;
}

// The nearest window at or above the segment, or InvalidKey when there is none, as for the root or
// a library segment.
Key WindowOf(Key segment)
{
    for (Segment* s = SegOf(segment); s; s = SegOf(s->owner))
        if (S().windows.count(s->key))
            return s->key;
    return InvalidKey;
}

// Draws the background, the scene and then the highlight, into any painter and at any size. A size
// other than the last one makes the layers of this window be drawn anew.
void RenderInto(Key window, QPainter& painter, QSize size)
{
    const Segment* seg = SegOf(window);
    if (!seg)
        return;
    Walk w;
    w.painter = &painter;
    w.size = size;
    w.window = S().windows.count(seg->key) ? seg->key : InvalidKey;
    Net n = NetAt(seg);
    painter.fillRect(QRect(QPoint(0, 0), size), ColourOf(n, ChWindows));
    painter.setRenderHint(QPainter::Antialiasing, false);
    StartWalk(w, seg);
    // Taken from the scene's walk, because the highlight pass uses no layers and cannot become
    // provisional.
    S().pictureProvisional = w.provisional;
    const Window* rec = WindowRec(seg->key);
    if (!rec || rec->highlight.keys.empty())
        return;
    std::unordered_set<Key> keys;
    // Turned into native keys, since the walk compares them with the keys stored in the nodes;
    // keys no longer valid are left out.
    for (Key k : rec->highlight.keys)
        if (IsValidKey(k))
            keys.insert(NativeKey(k));
    if (keys.empty())
        return;
    // A second walk over the finished scene, so highlighted items lie on top even of what was
    // drawn after them.
    Walk h;
    h.painter = &painter;
    h.size = size;
    h.hl = &keys;
    h.hlColour = rec->highlight.colour;
    h.hlColour.setAlpha(255); // the set's alpha is a blend hint, not a transparency
    h.hlMarker = std::max(1.0, rec->highlight.markerFactor);
    h.hlWeight = rec->highlight.lineWeight;
    StartWalk(h, seg);
}

QImage RenderImage(Key window)
{
    Window* w = WindowRec(window);
    if (!w)
        return QImage();
    // With nothing changed, the kept picture is handed back without walking the tree. Changes that
    // raise no version, such as a new size, overlay or highlight, have to set dirty to get through
    // here.
    if (!w->dirty && w->pictureVersion == S().version && w->picture.size() == w->size)
        return w->picture;
    if (w->picture.size() != w->size)
        w->picture = QImage(w->size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&w->picture);
        RenderInto(w->segment, p, w->size);
        // Drawn into the kept picture, after the scene and the highlight, so it is not repainted
        // until the window is redrawn.
        if (w->overlay) {
            p.save();
            w->overlay(p, w->size);
            p.restore();
        }
    }
    w->pictureVersion = S().version;
    // A scaled picture counts as unfinished: the window stays dirty, and the next call draws the
    // detail even if nothing else has changed.
    w->dirty = S().pictureProvisional;
    ++w->renders;
    // Without a widget no timer is set, and the caller gets the detail by asking for the picture
    // again.
    if (w->dirty && w->widget) {
        // the detail comes once the zoom has rested a moment
        QPointer<QWidget> widget = w->widget;
        QTimer::singleShot(kSettleMs, widget, [widget] {
            if (widget)
                widget->update();
        });
    }
    return w->picture;
}

// Marks the window for redrawing without touching its layers, so changing the highlight does not
// cost a new drawing of large includes.
void SetWindowHighlight(Key window, const Highlight& highlight)
{
    if (Window* w = WindowRec(window)) {
        w->highlight = highlight;
        w->dirty = true;
    }
}

void SetWindowOverlay(Key window, WindowOverlay overlay)
{
    if (Window* w = WindowRec(window)) {
        w->overlay = std::move(overlay);
        w->dirty = true;
    }
}

quint64 LayerRenderCount()
{
    return S().layerRenders;
}

void DropRenderCaches()
{
    State& s = S();
    for (auto& [k, layer] : s.layers) {
        layer.image = QImage(); // what was learnt of each include's size stays
        layer.version = 0;
    }
    for (auto& [k, w] : s.windows)
        w.dirty = true;
}

// Read by WalkContents from the next drawing on; this call marks no window as dirty.
void SetViewIndexing(bool on)
{
    S().viewIndexing = on;
}

quint64 RenderCount(Key window)
{
    Window* w = WindowRec(window);
    return w ? w->renders : 0;
}

void UpdateOptionByKey(Key key, const QString& option)
{
    if (!option.contains(QLatin1String("redraw"), Qt::CaseInsensitive))
        return;
    Node* n = NodeOf(key);
    if (!n)
        return;
    // For a geometry item, the search for its window starts at the owning segment.
    Key win = WindowOf(n->isSegment ? n->key : n->owner);
    for (auto& [k, w] : S().windows)
        if (win == InvalidKey || k == win)
            w.dirty = true; // above every window (the root, a library): all of them
}

// Asks just the widgets whose picture is out of date to repaint. The drawing comes later, when the
// paint event reaches WidgetPainter and that calls RenderImage.
void UpdateDisplay()
{
    for (auto& [k, w] : S().windows)
        if (w.widget && (w.dirty || w.pictureVersion != S().version))
            w.widget->update();
}

// ------------------------------------------------------------------ computation

static Matrix ModelOf(const Segment* seg)
{
    std::vector<const Segment*> chain;
    for (const Segment* s = seg; s; s = SegOf(s->owner)) {
        chain.push_back(s);
        // The camera's own segment still counts but nothing above it does, which matches how
        // WalkSegment starts its matrix afresh at a camera.
        if (s->attrs.camera)
            break;
    }
    Matrix m;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->attrs.modelling)
            m = m * *(*it)->attrs.modelling;
    return m;
}

// Converts by way of world coordinates: the input system is turned into world, and world into the
// output system. It returns false, with out unwritten, for an unknown name or a point that cannot
// be converted.
bool ComputeCoordinates(Key segment, const QString& inSystem, const DPt& in, const QString& outSystem, DPt* out)
{
    const Segment* seg = SegOf(segment);
    if (!seg || !out)
        return false;
    Key win = WindowOf(seg->key);
    // Without a window a square stands in, so the window's shape does not widen the field beyond a
    // square one.
    QSize size = win != InvalidKey ? ShowWindowSize(win) : QSize(2, 2);
    Projector pr;
    pr.Setup(ShowNetCamera(seg->key), size.width(), size.height());
    const Matrix model = ModelOf(seg);
    auto sys = [](const QString& s) { return s.simplified().toLower(); };
    const QString is = sys(inSystem), os = sys(outSystem);
    bool needWindow = is.startsWith(QLatin1String("local")) || os.startsWith(QLatin1String("local"));
    // Pixels mean nothing without a window's size, whereas window coordinates from -1 to 1 can
    // still be worked out.
    if (needWindow && win == InvalidKey && (is == QLatin1String("local pixels") || os == QLatin1String("local pixels")))
        return false;
    DPt world;
    if (is == QLatin1String("world"))
        world = in;
    else if (is == QLatin1String("object"))
        world = model.Apply(in.x, in.y, in.z);
    else if (is == QLatin1String("local window"))
        world = pr.FromWindow(in);
    else if (is == QLatin1String("local pixels"))
        world = pr.FromWindow(pr.PixelToWindow(in));
    else
        return false;
    if (os == QLatin1String("world")) {
        *out = world;
    } else if (os == QLatin1String("object")) {
        Matrix inv;
        // A matrix that flattens space has no inverse, so a world point cannot be led back to
        // object coordinates.
        if (!model.Inverse(&inv))
            return false;
        *out = inv.Apply(world.x, world.y, world.z);
    } else if (os == QLatin1String("local window") || os == QLatin1String("local pixels")) {
        DPt wv;
        if (!pr.ToWindow(world, &wv))
            return false;
        *out = os == QLatin1String("local window") ? wv : pr.WindowToPixel(wv);
    } else {
        return false;
    }
    return true;
}

// A segment with a camera of its own (a window-space overlay) lies in other
// coordinates, and one that hides all its geometry shows nothing: neither
// belongs in the box of what the scene shows.
static bool OutsideTheBox(const Segment* seg)
{
    if (seg->attrs.camera)
        return true;
    // Lights have no extent, so a segment that shows nothing but lights still counts as hidden.
    // The test looks at the segment's own settings only, and each geometry bit has to be set and
    // off.
    const unsigned geometry = VisAll & ~VisLights;
    return (seg->attrs.visSet & geometry) == geometry && (seg->attrs.visVal & geometry) == 0;
}

// Widens the box by the points below seg. The matrix m already contains seg's own modelling, so
// callers multiply a child's in before going down.
static void BoxPoints(const Segment* seg, const Matrix& m, int depth, DPt* mn, DPt* mx, bool* any)
{
    // The same limit as in drawing; it ends a chain of includes that leads back to itself.
    if (depth > 64)
        return;
    auto add = [&](const DPt& p) {
        mn->x = std::min(mn->x, p.x);
        mn->y = std::min(mn->y, p.y);
        mn->z = std::min(mn->z, p.z);
        mx->x = std::max(mx->x, p.x);
        mx->y = std::max(mx->y, p.y);
        mx->z = std::max(mx->z, p.z);
        *any = true;
    };
    for (Key c : seg->contents) {
        const Geom* g = GeomOf(c);
        if (!g || g->type == GType::Light)
            continue;
        if (g->type == GType::Include) {
            if (const Segment* t = SegOf(g->target); t && !OutsideTheBox(t))
                BoxPoints(t, t->attrs.modelling ? m * *t->attrs.modelling : m, depth + 1, mn, mx, any);
            continue;
        }
        // The three defining points need not reach the curve's outermost parts, so points along it
        // are used. With no projector a full circle gets 64 steps, which can fall short by about
        // 0.1 percent of the radius.
        if (g->type == GType::Circle || g->type == GType::Arc) {
            Walk w;
            Net n;
            n.model = m;
            n.modelId = m.IsIdentity();
            for (const DPt& p : ArcPoints(w, n, g, g->type == GType::Circle))
                add(p);
            continue;
        }
        // Markers, texts and images count with their anchor alone, as their size is in pixels or
        // depends on a font.
        for (const Pt& p : g->pts)
            add(m.Apply(p.x, p.y, p.z));
    }
    for (Key c : seg->children)
        if (const Segment* ch = SegOf(c); ch && !OutsideTheBox(ch))
            BoxPoints(ch, ch->attrs.modelling ? m * *ch->attrs.modelling : m, depth + 1, mn, mx, any);
}

// The box of a segment is in its own object coordinates: neither its modelling nor what lies above
// it is applied. False means that nothing with points was found, and min and max are then left
// alone.
bool ComputeBoundingBox(Key key, DPt* min, DPt* max)
{
    Node* node = NodeOf(key);
    if (!node || !min || !max)
        return false;
    // The box starts inside out, so the first point sets both ends.
    DPt mn{1e300, 1e300, 1e300}, mx{-1e300, -1e300, -1e300};
    bool any = false;
    if (node->isSegment) {
        BoxPoints(static_cast<Segment*>(node), Matrix(), 0, &mn, &mx, &any);
    } else {
        // a geometry item alone: wrap it in a throw-away view of its owner
        Segment tmp;
        tmp.contents = {node->key};
        BoxPoints(&tmp, Matrix(), 0, &mn, &mx, &any);
    }
    if (!any)
        return false;
    *min = mn;
    *max = mx;
    return true;
}

// The pick distance is given in centimetres and turned into pixels by the window's width. At the
// default 96 pixels per inch, 0.3 cm is about 11 pixels.
double SelectionProximityPixels(Key window)
{
    const Segment* seg = SegOf(window);
    Window* w = WindowRec(window);
    if (!seg || !w)
        return 0;
    QMap<QString, QString> d = OptionsUp(seg, true);
    double prox = 0.3;
    if (d.contains(QStringLiteral("selection proximity")))
        prox = d.value(QStringLiteral("selection proximity")).toDouble();
    double cmW = w->size.width() / (96.0 / 2.54);
    std::vector<double> ps = Numbers(d.value(QStringLiteral("physical size")));
    // A stated physical width replaces the assumed density: 1000 pixels across 20 cm make 0.3 cm
    // equal to 15 pixels.
    if (ps.size() >= 1 && ps[0] > 0)
        cmW = ps[0];
    return prox * w->size.width() / cmW;
}

// Sorts the raw hits, cuts the list and fills in the positions, for both kinds of selection.
static std::vector<Hit> Finish(Walk& w, const Segment* window)
{
    std::stable_sort(w.hits.begin(), w.hits.end(), [](const RawHit& a, const RawHit& b) {
        if (a.hit.distance != b.hit.distance)
            return a.hit.distance < b.hit.distance;
        return a.order > b.order; // drawn later lies on top
    });
    QMap<QString, QString> h = OptionsUp(window, false);
    int limit = h.contains(QStringLiteral("related selection limit"))
                    ? h.value(QStringLiteral("related selection limit")).toInt()
                    : 5;
    std::vector<Hit> out;
    for (const RawHit& r : w.hits) {
        // The limit counts the hits beyond the best one, so 5 gives up to 6 and 0 or less gives 1.
        // A rectangle selection returns all it caught.
        if (!w.rectMode && int(out.size()) > std::max(0, limit))
            break;
        out.push_back(r.hit);
        const Geom* g = GeomOf(r.hit.key);
        if (g && !g->pts.empty())
            out.back().position = ModelOf(SegOf(r.hit.owner)).Apply(g->pts[0].x, g->pts[0].y, g->pts[0].z);
    }
    return out;
}

// Coordinates are window pixels, with y running down. The nearest hit comes first, and no hit or
// an unknown window gives an empty list.
std::vector<Hit> ComputeSelectionAt(Key window, double px, double py)
{
    Window* rec = WindowRec(window);
    const Segment* seg = SegOf(window);
    if (!rec || !seg)
        return {};
    Walk w;
    w.picking = true;
    w.size = rec->size;
    w.pick = QPointF(px, py);
    w.proximity = SelectionProximityPixels(window);
    StartWalk(w, seg);
    return Finish(w, seg);
}

std::vector<Hit> ComputeSelectionInRect(Key window, const QRectF& pixels)
{
    Window* rec = WindowRec(window);
    const Segment* seg = SegOf(window);
    if (!rec || !seg)
        return {};
    Walk w;
    w.picking = true;
    w.rectMode = true;
    w.size = rec->size;
    // A rectangle dragged up or to the left has negative sides; normalizing makes contains and
    // intersects work on it.
    w.rect = pixels.normalized();
    StartWalk(w, seg);
    return Finish(w, seg);
}

// ------------------------------------------------------------------ callbacks

void DefineCallbackName(const QString& name, DcPolylineCallback fn)
{
    S().polyCallbacks.insert(name.trimmed(), std::move(fn));
    // Pictures drawn with the earlier definition are out of date; Touch marks the change.
    Touch();
}

void DefineCallbackName(const QString& name, DcMarkerCallback fn)
{
    S().markerCallbacks.insert(name.trimmed(), std::move(fn));
    Touch();
}

// Marker and polyline callbacks are kept apart but share their names here, so both are removed.
void UnDefineCallbackName(const QString& name)
{
    S().polyCallbacks.remove(name.trimmed());
    S().markerCallbacks.remove(name.trimmed());
    Touch();
}

// For use inside a callback: draws with the line attributes of the geometry the callback was
// called for. It leaves its pen set, which does no harm there, because the caller saves and
// restores the painter. Returns 1 if something was drawn.
int DcContext::DrawPolyline(int count, const DcPoint* points) const
{
    if (!painter || count <= 0 || !points)
        return 0;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    QPen p(lineColour);
    p.setWidthF(lineWeight <= 1 ? 0 : lineWeight);
    p.setStyle(PenStyleOf(linePattern));
    painter->setPen(p);
    if (count == 1)
        painter->drawPoint(poly[0]);
    else
        painter->drawPolyline(poly);
    return 1;
}

int DcContext::DrawMarker(const DcPoint& point) const
{
    if (!painter)
        return 0;
    DrawSymbol(painter, markerSymbol, QPointF(point.x, point.y), markerDeviceSize, markerColour);
    return 1;
}

// Fills and outlines in the line colour, as the context carries no face colour. Fewer than three
// points make no face and give 0.
int DcContext::DrawFace(int count, const DcPoint* points) const
{
    if (!painter || count < 3 || !points)
        return 0;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    painter->setPen(QPen(lineColour, 0));
    painter->setBrush(lineColour);
    painter->drawPolygon(poly);
    painter->setBrush(Qt::NoBrush);
    return 1;
}

void PaintMarkerSymbol(QPainter* p, const QString& symbol, const QPointF& c, double size, const QColor& colour)
{
    detail::DrawSymbol(p, symbol, c, size, colour);
}

} // namespace hk
