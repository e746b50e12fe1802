// Format: ASCII DXF, R12 and 2000 (see NDCDxf.h).
//
// The entities of the ENTITIES section and of block definitions, turned
// into kit geometry one by one as the next entity begins.

#include "view/dxf/NDCDxf.h"

#include "view/dxf/DxfLayerHost.h"

#include "tools/Angles.h"
#include "tools/lx/DXFObject.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Collects the groups of DXF entities and draws the supported ones into the kit's segments, on a
// layer of the model or into the block segment that is open. ReadEntities fills one reused Entity
// and hands it to DrawEntity when the next group 0 arrives. The Draw methods take entity
// coordinates to world ones with ArbitraryAxis and OcsToWcs where the kind needs it, then shift
// them with Place. BeginDraw and EndDraw share m_drawLayer and m_drawSub, so each BeginDraw that
// returns true needs one EndDraw. Reading blocks leaves item and insert counts behind, by which
// DrawInsert weighs the inserts on layers.
constexpr double Deg = 0.017453292519943;
// Texts higher than this in drawing units are no texts anyone drew to be read.
constexpr double kMaxTextHeight = 1e6;
// The items that all inserts of one drawing may draw, nested blocks
// followed through.
constexpr double kInsertItemBudget = 2e6;

enum Kind {
    KNone,
    KLine,
    KPoint,
    KCircle,
    KArc,
    KText,
    KMText,
    KInsert,
    KPolyline,
    KVertex,
    KSeqend,
    KLwPolyline,
    KFace,
    KIgnored,
};

} // namespace

// One Entity serves a whole call of ReadEntities, so nothing here starts fresh by itself.
// ResetCommon clears the shared values for each collected entity, the branch that recognises a
// type clears the values of that type, and vertices and header live on from POLYLINE through its
// VERTEX entities to SEQEND. A new field needs a reset in one of these places, or it leaks into
// the next entity.
struct NDCDxf::Entity
{
    int kind = KNone;
    int colour = 256;
    bool paper = false;
    double p1[3] = {0, 0, 0};
    // The far end of a LINE, or the direction of an MTEXT's baseline from groups 11 and 21.
    double p2[3] = {0, 0, 0};
    double ext[3] = {0, 0, 1};
    double radius = 0, start = 0, end = 0;
    QString text;
    bool hasText = false;
    double height = 0;
    int attach = 1;
    QString chunks; // an MTEXT's text before its last group 1
    QString blockName;
    double ins[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    double rotation = 0;
    bool attributes = false;
    int polylineFlags = 0;
    int vertexFlags = 0;
    double bulge = 0;
    int lwFlags = 0;
    double lwElevation = 0;
    std::vector<Vertex> vertices;
    // the POLYLINE entity itself: its drawing comes at SEQEND
    struct
    {
        int kind = 0;
        bool is3d = false;
        int colour = 256;
        bool paper = false;
        double ext[3] = {0, 0, 1};
        double elevation = 0;
        // Group 8 of the VERTEX and SEQEND entities moves the reading loop's own layer on, so the
        // layer of the POLYLINE has to be kept here.
        hk::Key layer = 0;
    } header;

    void ResetCommon()
    {
        colour = 256;
        paper = false;
        std::fill(p1, p1 + 3, 0.0);
        std::fill(p2, p2 + 3, 0.0);
        ext[0] = ext[1] = 0;
        ext[2] = 1;
        vertexFlags = 0;
        bulge = 0;
        lwElevation = 0;
    }
};

// ------------------------------------------------------------------ geometry helpers

void NDCDxf::ArbitraryAxis(const double n[3], Basis& b)
{
    // n must have length 1, which NormaliseExtrusion provides, or the axes come out scaled. For n
    // = (0, 0, 1) the first branch has l = 1 and gives x = (1, 0, 0) and y = (0, 1, 0), so
    // coordinates pass unchanged. For n = (0, 0, -1) it gives x = (-1, 0, 0) and y = (0, 1, 0), so
    // the point (5, 2, 0) lands at (-5, 2, 0).
    const double nx = n[0], ny = n[1], nz = n[2];
    // Close to the world Z axis nx and ny are too small to divide by, so x is taken as Y cross n
    // there and as Z cross n elsewhere. The limit of 1/64 belongs to the DXF format: with another
    // one, entities whose direction lies near it would be turned differently from what the file
    // means.
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        const double l = std::sqrt(nx * nx + nz * nz);
        b.x[0] = nz / l, b.x[1] = 0, b.x[2] = -nx / l;
        b.y[0] = -nx * ny / l, b.y[1] = l, b.y[2] = -ny * nz / l;
    } else {
        const double l = std::sqrt(nx * nx + ny * ny);
        b.x[0] = -ny / l, b.x[1] = nx / l, b.x[2] = 0;
        b.y[0] = -nx * nz / l, b.y[1] = -ny * nz / l, b.y[2] = l;
    }
    b.z[0] = nx, b.z[1] = ny, b.z[2] = nz;
}

void NDCDxf::OcsToWcs(double p[3], const Basis& b)
{
    const double x = p[0], y = p[1], z = p[2];
    for (int i = 0; i < 3; ++i)
        p[i] = x * b.x[i] + y * b.y[i] + z * b.z[i];
}

bool NDCDxf::HasAxisComponent(const double n[3])
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(n[i]) < 1e-6 || std::fabs(n[i] - 1) < 1e-6 || std::fabs(n[i] + 1) < 1e-6)
            return true;
    return false;
}

double NDCDxf::Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool NDCDxf::IsZeroLength(const double a[3], const double b[3], double tolerance)
{
    return Distance(a, b) < tolerance;
}

namespace {

// A unit direction, or the default one for a zero or broken direction.
void NormaliseExtrusion(double n[3])
{
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negated comparison so that a length that is not a number also ends up here;
    // isfinite catches squares that overflow. The default is the world Z axis, which leaves
    // coordinates as they are.
    if (!(l > 1e-12) || !std::isfinite(l)) {
        n[0] = n[1] = 0;
        n[2] = 1;
        return;
    }
    for (int i = 0; i < 3; ++i)
        n[i] /= l;
}


} // namespace

QString NDCDxf::ReplaceControlCodes(const QString& text)
{
    if (!text.contains(QLatin1String("%%")))
        return text;
    QString t = text;
    // Case is ignored, so %%c20 and %%C20 both read as the diameter sign and 20. The switches %%o
    // and %%u, overline and underline, are dropped without effect; other %% sequences stay in the
    // text as they are.
    t.replace(QLatin1String("%%d"), QStringLiteral("\u00B0"), Qt::CaseInsensitive);
    t.replace(QLatin1String("%%c"), QStringLiteral("\u00D8"), Qt::CaseInsensitive);
    t.replace(QLatin1String("%%p"), QStringLiteral("\u00B1"), Qt::CaseInsensitive);
    t.replace(QLatin1String("%%o"), QString(), Qt::CaseInsensitive);
    t.replace(QLatin1String("%%u"), QString(), Qt::CaseInsensitive);
    return t;
}

// ------------------------------------------------------------------ the reading loop

int NDCDxf::ReadEntities(int blockFlag)
{
    // The layer last named by group 8, carried over from entity to entity until another group 8
    // arrives. It stays 0 for a whole block definition, whose content goes into the segment
    // already open.
    hk::Key layer = 0;
    // -1: nothing that will be drawn is being collected; 1: an entity's name was just read; 0: its
    // groups are coming in. The loop expects a group already in m_groupCode, and returns 2 at
    // ENDBLK, 1 at ENDSEC and 0 when ReadGroup has no more. An entity is drawn only when a group 0
    // follows it.
    int status = -1;
    Entity e;
    for (;;) {
        if (status == 1) {
            e.ResetCommon();
            status = 0;
        }
        if (m_groupCode == 0) {
            // The finished entity goes out before the new name is looked at, because the branches
            // below overwrite the same Entity. This also draws the last one before ENDBLK or
            // ENDSEC returns.
            if (status == 0) {
                if (!blockFlag && !layer)
                    layer = LayerFor(QStringLiteral("0"));
                DrawEntity(e, blockFlag, layer);
            }
            status = 1;
            if (ValueIs("ENDBLK"))
                return 2;
            if (ValueIs("ENDSEC"))
                return 1;
            if (ValueIs("LINE")) {
                e.kind = KLine;
            } else if (ValueIs("POINT")) {
                e.kind = KPoint;
            } else if (ValueIs("CIRCLE") || ValueIs("ARC")) {
                e.kind = ValueIs("ARC") ? KArc : KCircle;
                e.radius = e.start = e.end = 0;
            } else if (ValueIs("TEXT") || ValueIs("MTEXT")) {
                e.kind = ValueIs("TEXT") ? KText : KMText;
                e.text.clear();
                e.chunks.clear();
                e.hasText = false;
                e.height = 0;
                e.rotation = 0;
                e.attach = 1;
            } else if (ValueIs("INSERT")) {
                e.kind = KInsert;
                std::fill(e.ins, e.ins + 3, 0.0);
                std::fill(e.scale, e.scale + 3, 1.0);
                e.rotation = 0;
                e.attributes = false;
                e.blockName.clear();
            } else if (ValueIs("POLYLINE")) {
                e.kind = KPolyline;
                e.polylineFlags = 0;
            } else if (ValueIs("VERTEX")) {
                e.kind = KVertex;
            } else if (ValueIs("SEQEND")) {
                e.kind = KSeqend;
            } else if (ValueIs("LWPOLYLINE")) {
                e.kind = KLwPolyline;
                e.lwFlags = 0;
            } else if (ValueIs("3DFACE") || ValueIs("TRACE") || ValueIs("SHAPE")) {
                e.kind = KFace;
            } else if (ValueIs("VIEWPORT")) {
                e.kind = KIgnored;
                status = -1;
            } else {
                e.kind = KIgnored;
                RecordSkippedEntity(GetStringValue().isEmpty() ? QStringLiteral("NO_NAME") : GetStringValue());
                status = -1;
            }
            // VERTEX and SEQEND need the vertices gathered since POLYLINE, and an ignored entity
            // in between must not cost them either.
            if (e.kind != KVertex && e.kind != KSeqend && e.kind != KIgnored)
                e.vertices.clear();
        } else {
            const int c = m_groupCode;
            const double d = m_doubleValue;
            // common groups
            switch (c) {
            case 8:
                // Inside a block, layer names are not looked up, so LayerFor creates no layers for
                // them.
                if (!blockFlag) {
                    const QString name = GetStringValue();
                    layer = LayerFor(name.isEmpty() ? QStringLiteral("NO_NAME") : name);
                }
                break;
            case 67: e.paper = m_intValue == 1; break;
            case 1:
                e.text = GetStringValue();
                if (e.text.isEmpty())
                    e.text = QStringLiteral("?");
                e.hasText = true;
                break;
            case 38:
                e.p1[2] = d == -999999 ? 0 : d;
                if (e.kind == KLwPolyline)
                    e.lwElevation = e.p1[2];
                break;
            case 62: e.colour = m_intValue; break;
            case 210: e.ext[0] = d; break;
            case 220: e.ext[1] = d; break;
            case 230: e.ext[2] = d; break;
            case 10: e.p1[0] = d; break;
            case 20: e.p1[1] = d; break;
            case 30: e.p1[2] = d == -999999 ? 0 : d; break;
            default: break;
            }
            // groups of the kind
            switch (e.kind) {
            case KLine:
            case KFace:
                if (c == 11)
                    e.p2[0] = d;
                else if (c == 21)
                    e.p2[1] = d;
                else if (c == 31)
                    e.p2[2] = d;
                break;
            case KCircle:
            case KArc:
                if (c == 40)
                    e.radius = d;
                else if (c == 50)
                    e.start = d;
                else if (c == 51)
                    e.end = d;
                break;
            case KInsert:
                // Groups 41 to 43 go to scale[0] to scale[2], and 10, 20 and 30 to ins[0] to
                // ins[2]: c = 20 gives 20 / 10 - 1 = 1.
                if (c == 2)
                    e.blockName = GetStringValue();
                else if (c == 50)
                    e.rotation = d;
                else if (c == 66)
                    e.attributes = m_intValue != 0;
                else if (c >= 41 && c <= 43)
                    e.scale[c - 41] = d;
                else if (c == 10 || c == 20 || c == 30)
                    e.ins[c / 10 - 1] = d == -999999 ? 0 : d;
                break;
            case KPolyline:
                if (c == 70)
                    e.polylineFlags = m_intValue;
                break;
            case KText:
            case KMText:
                if (c == 40)
                    e.height = d;
                else if (c == 50)
                    e.rotation = d;
                else if (c == 71 && e.kind == KMText)
                    e.attach = m_intValue;
                else if (c == 3 && e.kind == KMText)
                    e.chunks += GetStringValue();
                else if (c == 11 && e.kind == KMText)
                    e.p2[0] = d;
                else if (c == 21 && e.kind == KMText)
                    e.p2[1] = d;
                break;
            case KVertex:
                if (c == 42)
                    e.bulge = d;
                else if (c == 70)
                    e.vertexFlags = m_intValue;
                break;
            case KLwPolyline:
                // Group 10 opens a new vertex, and 20 and 42 then fill the last one, so the order
                // of the groups matters. Values before the first group 10 have no vertex to go to
                // and are dropped.
                if (c == 70) {
                    e.lwFlags = m_intValue;
                } else if (c == 10) {
                    e.vertices.push_back({d, 0, e.lwElevation, 0});
                } else if (!e.vertices.empty()) {
                    if (c == 20)
                        e.vertices.back().y = d;
                    else if (c == 42)
                        e.vertices.back().bulge = d;
                }
                break;
            default: break;
            }
        }
        if (!ReadGroup())
            return 0;
    }
}

void NDCDxf::DrawEntity(Entity& e, int blockFlag, hk::Key layer)
{
    if (blockFlag)
        layer = 0;
    NormaliseExtrusion(e.ext);
    switch (e.kind) {
    case KLine:
        // Line end points are world coordinates whatever the extrusion.
        if (!e.paper && !IsZeroLength(e.p1, e.p2, 0.01)) {
            std::vector<Vertex> v{{e.p1[0], e.p1[1], e.p1[2], 0}, {e.p2[0], e.p2[1], e.p2[2], 0}};
            const double up[3] = {0, 0, 1};
            DrawPolyline(layer, v, e.colour, up);
        }
        break;
    case KPoint:
        if (!e.paper)
            DrawPoint(layer, e.p1, e.colour);
        break;
    case KCircle:
        if (!e.paper)
            DrawCircle(layer, e.p1, e.radius, e.ext, e.colour);
        break;
    case KArc:
        if (!e.paper && e.radius > 0.4)
            DrawArc(layer, e.p1, e.radius, e.start, e.end, e.colour, e.ext);
        break;
    case KText:
        if (!e.paper && e.hasText) {
            Basis b;
            ArbitraryAxis(e.ext, b);
            double p[3] = {e.p1[0], e.p1[1], e.p1[2]};
            OcsToWcs(p, b);
            if (!std::isfinite(e.height) || e.height > kMaxTextHeight)
                RecordSkippedEntity(QStringLiteral("TEXT"));
            else
                DrawText(layer, e.text, p, e.colour, e.height, QStringLiteral("<."), e.rotation);
        }
        break;
    case KMText:
        if (!e.paper && e.hasText) {
            if (!std::isfinite(e.height) || e.height > kMaxTextHeight)
                RecordSkippedEntity(QStringLiteral("MTEXT"));
            else
                DrawMText(layer, e);
        }
        break;
    case KInsert:
        if (!e.paper)
            DrawInsert(layer, e, blockFlag);
        break;
    case KPolyline: {
        // Flags 17, that is 16 for a mesh plus 1 for closed, give kind 2 rather than 1;
        // FinishPolyline draws kinds 0 and 1 and discards the rest. Nothing is drawn here yet. The
        // header outlives the VERTEX entities, whose own colour, layer and extrusion are not used.
        const int f = e.polylineFlags;
        // Meshes first: a closed mesh is no closed polyline.
        e.header.kind = (f & 64) ? 4 : (f & 16) ? ((f & 32) ? 10 : 2) : (f & 1) ? 1 : 0;
        e.header.is3d = (f & 8) != 0;
        e.header.colour = e.colour;
        e.header.paper = e.paper;
        std::copy(e.ext, e.ext + 3, e.header.ext);
        e.header.elevation = e.p1[2];
        e.header.layer = layer;
        e.vertices.clear();
        break;
    }
    case KVertex:
        if (e.header.kind == 0 && (e.vertexFlags & 16))
            break;
        // A 3D polyline keeps the z of each vertex and has no bulges. Otherwise a z of 0 is taken
        // as none given, and the header's elevation is used: with elevation 12, a vertex at z 0
        // goes to 12 and one at z 3 stays at 3.
        e.vertices.push_back({e.p1[0], e.p1[1], e.p1[2] != 0 || e.header.is3d ? e.p1[2] : e.header.elevation,
                              e.header.is3d ? 0 : e.bulge});
        break;
    case KSeqend:
        FinishPolyline(e, blockFlag);
        break;
    case KLwPolyline: {
        if (e.paper)
            break;
        // Group 38 may come after the first vertices, which then still hold the old elevation, so
        // z is set again once all groups are in.
        for (Vertex& v : e.vertices)
            v.z = e.lwElevation;
        const size_t n = e.vertices.size();
        // Bit 1 closes; a closed pair with a bulge is a full round shape.
        if ((e.lwFlags & 1) && (n > 2 || (n == 2 && e.vertices[1].bulge != 0))) {
            // The closing vertex starts no segment, so its bulge is 0; the closing segment takes
            // its shape from the bulge of the last real vertex. With two vertices a straight
            // return would only retrace the same line, hence the test on vertices[1].
            const Vertex first = e.vertices.front();
            e.vertices.push_back({first.x, first.y, first.z, 0});
        }
        DrawPolyline(layer, e.vertices, e.colour, e.ext);
        break;
    }
    default: break;
    }
}

void NDCDxf::FinishPolyline(Entity& e, int blockFlag)
{
    // The look of a polyline is its POLYLINE entity's; SEQEND carries none.
    const auto& h = e.header;
    std::vector<Vertex>& v = e.vertices;
    const size_t n = v.size();
    if (h.paper || (h.kind != 0 && h.kind != 1) || n < 2) {
        v.clear();
        return;
    }
    if (h.kind == 1 && (n > 2 || v[1].bulge != 0))
        v.push_back(v.front());
    const double up[3] = {0, 0, 1};
    double ext[3] = {h.ext[0], h.ext[1], h.ext[2]};
    NormaliseExtrusion(ext);
    DrawPolyline(blockFlag ? 0 : h.layer, v, h.colour, h.is3d ? up : ext);
    v.clear();
}

// ------------------------------------------------------------------ layers and segments

hk::Key NDCDxf::LayerFor(const QString& name)
{
    if (DXFObject* o = m_host->FindDxfLayer(name)) {
        if (o->getSegmentKey() && hk::IsValidKey(hk::Key(o->getSegmentKey())))
            return hk::Key(o->getSegmentKey());
    }
    DXFObject* o = m_host->AddDxfLayer(name, m_fileName);
    if (!o || !o->getSegmentKey() || !hk::IsValidKey(hk::Key(o->getSegmentKey())))
        return 0;
    const hk::Key key = hk::Key(o->getSegmentKey());
    // Marks the layer as made by this reading. What goes into other layers is listed piece by
    // piece in m_addedElsewhere, as there the layer's key alone does not tell new geometry from
    // old.
    m_readLayerKeys.insert(key);
    hk::OpenSegmentByKey(key);
    hk::SetColorByIndex(QStringLiteral("markers,text,edges,lines,faces,polylines"),
                        m_model->GetMapTextColourIndex());
    hk::CloseSegment();
    return key;
}

// Opens where an entity's geometry goes: its layer's segment (none inside a
// block, whose segment is open), and for an own colour one sub-segment per
// colour in it. False when there is nowhere to draw.
bool NDCDxf::BeginDraw(hk::Key layer, int colour, bool outline)
{
    if (layer) {
        if (!hk::IsValidKey(layer))
            return false;
        hk::OpenSegmentByKey(layer);
    }
    const hk::Key owner = hk::OpenedSegment();
    if (owner == hk::InvalidKey)
        return false;
    m_drawLayer = layer;
    // 0 (by block) and 256 (by layer) take the colour from above.
    colour = std::abs(colour);
    const bool ownColour = colour != 256 && colour != 0 && colour < 256;
    m_drawSub = hk::InvalidKey;
    if (ownColour || outline) {
        // Own colours stay below 256, so the outline bit 0x1000 cannot collide with them: colour 3
        // is 3 for a line and 0x1003 for a circle, and a circle without a colour of its own is
        // 0x1000. The owner is part of the key, since the colour segment lies inside it.
        const auto key = qMakePair(owner, (ownColour ? colour : 0) | (outline ? 0x1000 : 0));
        hk::Key sub = m_colourSegments.value(key, hk::InvalidKey);
        if (sub != hk::InvalidKey && hk::IsValidKey(sub)) {
            hk::OpenSegmentByKey(sub);
        } else {
            sub = hk::OpenSegment(QString());
            if (ownColour)
                hk::SetColorByIndex(QStringLiteral("geometry"), SubstituteColour(colour));
            // a DXF circle is its outline, never a disc
            if (outline)
                hk::SetVisibility(QStringLiteral("faces=off"));
            m_colourSegments.insert(key, sub);
            if (layer && !m_readLayerKeys.contains(layer))
                m_addedElsewhere.push_back(sub);
        }
        m_drawSub = sub;
    }
    return true;
}

void NDCDxf::EndDraw(hk::Key inserted)
{
    // Counts one for each draw, whatever it inserted, so a polyline of three pieces adds 1.
    // BlockWeight reads these counts when the block is inserted.
    if (!m_blockName.isEmpty())
        m_blockOwnItems[m_blockName] += 1;
    if (m_drawSub != hk::InvalidKey)
        hk::CloseSegment();
    else if (m_drawLayer && !m_readLayerKeys.contains(m_drawLayer) && inserted != hk::InvalidKey)
        m_addedElsewhere.push_back(inserted);
    if (m_drawLayer)
        hk::CloseSegment();
}

// Block content is kept relative to its base point; drawing content goes
// into the model frame.
void NDCDxf::Place(double p[3])
{
    if (!m_blockName.isEmpty()) {
        for (int i = 0; i < 3; ++i)
            p[i] -= m_base[i];
        return;
    }
    m_model->ShiftToOrigin(p[0], p[1], p[2]);
}

void NDCDxf::DrawPoint(hk::Key layer, const double p[3], int colour)
{
    if (!BeginDraw(layer, colour))
        return;
    double q[3] = {p[0], p[1], p[2]};
    Place(q);
    EndDraw(m_model->InsertMarkerDP(q[0], q[1], q[2], 0));
}

void NDCDxf::DrawText(hk::Key layer, const QString& text, const double p[3], int colour, double height,
                      const QString& alignment, double rotation)
{
    QString t = ReplaceControlCodes(text);
    // At most 255 bytes, never half a character.
    if (t.toUtf8().size() > 255) {
        // The loop removes trailing continuation bytes and the step after it their lead byte. A
        // cut right behind a two-byte character C3 A9 therefore loses that whole character and
        // ends at 253 bytes.
        QByteArray b = t.toUtf8().left(255);
        while (!b.isEmpty() && (static_cast<unsigned char>(b.back()) & 0xC0) == 0x80)
            b.chop(1);
        if (!b.isEmpty() && static_cast<unsigned char>(b.back()) >= 0xC0)
            b.chop(1);
        t = QString::fromUtf8(b);
    }
    if (!BeginDraw(layer, colour))
        return;
    double q[3] = {p[0], p[1], p[2]};
    Place(q);
    if (height <= 0) {
        // no height of its own: the map's text size
        EndDraw(m_model->InsertText(q[0], q[1], q[2], t, 0));
        return;
    }
    // texts of one size and look share a sub-segment that sets them
    const hk::Key owner = hk::OpenedSegment();
    // Nine significant digits decide whether two heights or rotations are the same look. The owner
    // in the key keeps layers and colours apart, since the text segment sits inside the open one.
    const QString look = QStringLiteral("%1|%2|%3").arg(height, 0, 'g', 9).arg(alignment).arg(rotation, 0, 'g', 9);
    const auto id = qMakePair(owner, look);
    hk::Key sub = m_textSegments.value(id, hk::InvalidKey);
    if (sub != hk::InvalidKey && hk::IsValidKey(sub)) {
        hk::OpenSegmentByKey(sub);
    } else {
        sub = hk::OpenSegment(QString());
        hk::SetTextFont(QStringLiteral("size=%1oru").arg(height, 0, 'g', 9));
        if (!alignment.isEmpty())
            hk::SetTextAlignment(alignment);
        if (rotation != 0)
            hk::SetTextPath(float(std::cos(rotation * Deg)), float(std::sin(rotation * Deg)), 0);
        m_textSegments.insert(id, sub);
        if (m_drawSub == hk::InvalidKey && m_drawLayer && !m_readLayerKeys.contains(m_drawLayer))
            m_addedElsewhere.push_back(sub);
    }
    m_model->InsertText(q[0], q[1], q[2], t, 0);
    hk::CloseSegment();
    // No key is passed, because a segment has been recorded in place of the single text in it.
    EndDraw(hk::InvalidKey);
}

// The plain text of an MTEXT: paragraphs split, formatting codes dropped.
static QStringList MTextLines(const QString& raw)
{
    // For the raw text {\fTxt;A}\PB the braces vanish, \f skips to its semicolon and \P ends the
    // first line, so the result is A and B. The last line is added even when empty: the list has
    // at least one entry, and DrawMText counts on that for lines.size() - 1.
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            cur += c;
            continue;
        }
        const QChar k = raw[++i];
        switch (k.unicode()) {
        case 'P':
            lines << cur;
            cur.clear();
            break;
        case '~': cur += QChar(0x00A0); break;
        case '\\':
        case '{':
        case '}': cur += k; break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': break;
        case 'S': {
            // a stacked fraction "\S1/2;" reads as 1/2
            const qsizetype end = raw.indexOf(QLatin1Char(';'), i + 1);
            QString part = raw.mid(i + 1, end < 0 ? -1 : end - i - 1);
            part.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('#'), QLatin1Char('/'));
            cur += part;
            i = end < 0 ? raw.size() : end;
            break;
        }
        default: {
            // \f..; \H..; \C..; \A..; \W..; \Q..; \T..; \p..; and the like
            const qsizetype end = raw.indexOf(QLatin1Char(';'), i + 1);
            i = end < 0 ? raw.size() : end;
            break;
        }
        }
    }
    lines << cur;
    return lines;
}

void NDCDxf::DrawMText(hk::Key layer, const Entity& e)
{
    const QStringList lines = MTextLines(e.chunks + e.text);
    // attachment 1-9: top, middle, bottom rows of left, centre, right
    const int a = e.attach >= 1 && e.attach <= 9 ? e.attach - 1 : 0;
    static const char* const horizontal[3] = {"<", "*", ">"};
    static const char* const vertical[3] = {"^", "*", "v"};
    // Attachment 5 gives a = 4, hence column 1 and row 1: centred both ways. Values outside 1 to 9
    // fall back to top left.
    const QString alignment = QLatin1String(horizontal[a % 3]) + QLatin1String(vertical[a / 3]);
    double rotation = e.rotation;
    if (e.p2[0] != 0 || e.p2[1] != 0)
        rotation = std::atan2(e.p2[1], e.p2[0]) / Deg;
    // lines 5/3 of the height apart, the block of them on its attachment
    const double h = e.height > 0 ? e.height : 2.5;
    const double step = h * 5.0 / 3.0;
    // The share of the block that lies before the attachment point: none for the top row, half for
    // the middle, all for the bottom. Three lines of height 3 in the middle row have step 5 and
    // first = 1 * 2 * 5 / 2 = 5, so they stand at -5, 0 and 5 along the downward direction.
    const double first = (a / 3) * (lines.size() - 1) * step / 2;
    Basis b;
    ArbitraryAxis(e.ext, b);
    const double down[2] = {std::sin(rotation * Deg), -std::cos(rotation * Deg)};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const double along = i * step - first;
        double p[3] = {e.p1[0] + down[0] * along, e.p1[1] + down[1] * along, e.p1[2]};
        OcsToWcs(p, b);
        DrawText(layer, lines[i], p, e.colour, e.height, alignment, rotation);
    }
}

void NDCDxf::DrawCircle(hk::Key layer, const double c[3], double r, const double ext[3], int colour)
{
    Basis b;
    ArbitraryAxis(ext, b);
    double pts[3][3] = {{c[0] + r, c[1], c[2]}, {c[0], c[1] + r, c[2]}, {c[0] - r, c[1], c[2]}};
    float f[3][3];
    for (int i = 0; i < 3; ++i) {
        OcsToWcs(pts[i], b);
        Place(pts[i]);
        // Narrowed only after Place has shifted the point: at a coordinate of 500000 a float moves
        // in steps of 0.03125, which would distort a small circle.
        for (int k = 0; k < 3; ++k)
            f[i][k] = float(pts[i][k]);
    }
    if (!BeginDraw(layer, colour, true))
        return;
    EndDraw(m_model->InsertCircle3PntF(f[0], f[1], f[2], 0));
}

hk::Key NDCDxf::InsertArc(const double c[3], double r, double start, double end, const Basis& b)
{
    // The middle angle is the plain mean of the two, so both callers unwrap end from start first:
    // 350 and 370 give 360, while 350 and 10 would give 180, on the far side of the circle.
    const double a[3] = {start * Deg, (start + end) / 2 * Deg, end * Deg};
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
        p[i][0] = c[0] + r * std::cos(a[i]);
        p[i][1] = c[1] + r * std::sin(a[i]);
        p[i][2] = c[2];
        OcsToWcs(p[i], b);
        Place(p[i]);
    }
    return m_model->InsertArc3PntDP(p[0], p[1], p[2], 0);
}

void NDCDxf::DrawArc(hk::Key layer, const double c[3], double r, double start, double end, int colour,
                     const double ext[3])
{
    if (start == end || std::fabs(start - end) < 0.1 || r < 0.0001)
        return;
    end = angles::unwrapFrom(end, start);
    Basis b;
    ArbitraryAxis(ext, b);
    if (!BeginDraw(layer, colour))
        return;
    EndDraw(InsertArc(c, r, start, end, b));
}

bool NDCDxf::BulgeArc(const Vertex& a, const Vertex& b, double bulge, double c[3], double* r, double* start,
                      double* end)
{
    // bulge is the tangent of a quarter of the arc's angle and must not be 0. From (0, 0) to (2,
    // 0) with bulge 0.5, v = (2 - 0.5) / 2 = 0.75, so the centre is (1, 0.75) and the radius 1.25.
    const double v = (1 / bulge - bulge) / 2;
    c[0] = (a.x + b.x - (b.y - a.y) * v) / 2;
    c[1] = (a.y + b.y + (b.x - a.x) * v) / 2;
    c[2] = a.z; // the arc lies at its vertex's elevation
    *r = std::hypot(a.x - c[0], a.y - c[1]);
    auto angle = [&](const Vertex& p) { return angles::wrap360(std::atan2(p.y - c[1], p.x - c[0]) / Deg); };
    // A negative bulge runs clockwise from a to b. Swapping the ends below keeps the arc
    // counter-clockwise from start to end, the direction InsertArc relies on.
    const double aa = angle(a), ab = angle(b);
    *start = bulge > 0 ? aa : ab;
    *end = bulge > 0 ? ab : aa;
    const double span = angles::wrap360(*end - *start);
    // Too small for an arc: the caller draws the chord.
    return std::isfinite(*r) && *r > 0.4 && span >= 0.1 && std::fabs(*start - *end) >= 0.1;
}

hk::Key NDCDxf::InsertRun(int first, int count, const std::vector<Vertex>& v, const Basis& b)
{
    std::vector<double> xyz(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        double* p = &xyz[size_t(i) * 3];
        const Vertex& q = v[size_t(first + i)];
        p[0] = q.x, p[1] = q.y, p[2] = q.z;
        OcsToWcs(p, b);
        Place(p);
    }
    return m_model->InsertPolylineDP(count, xyz.data(), 0);
}

void NDCDxf::DrawPolyline(hk::Key layer, std::vector<Vertex>& v, int colour, const double ext[3])
{
    const int n = int(v.size());
    if (n < 2)
        return;
    Basis b;
    ArbitraryAxis(ext, b);
    if (!BeginDraw(layer, colour))
        return;
    // Under a colour sub-segment the sub-segment is what gets recorded.
    std::vector<hk::Key> keys;
    int runStart = 0;
    // Cuts the vertices into straight runs and arcs that share their end vertices. With five
    // vertices and a bulge on the third only, i = 2 inserts the run 0 to 2 and the arc 2 to 3 and
    // sets runStart to 3; the last run is then 3 to 4. The bulge of the final vertex is not read,
    // as no segment starts there.
    for (int i = 0; i + 1 < n; ++i) {
        if (v[size_t(i)].bulge == 0)
            continue;
        double c[3], r, start, end;
        if (!BulgeArc(v[size_t(i)], v[size_t(i + 1)], v[size_t(i)].bulge, c, &r, &start, &end))
            continue; // stays in the straight run: its chord
        if (i - runStart >= 1)
            keys.push_back(InsertRun(runStart, i - runStart + 1, v, b));
        end = angles::unwrapFrom(end, start);
        keys.push_back(InsertArc(c, r, start, end, b));
        runStart = i + 1;
    }
    if (n - 1 - runStart >= 1)
        keys.push_back(InsertRun(runStart, n - runStart, v, b));
    // EndDraw can record one key, the front one, so the others are recorded here.
    if (m_drawSub == hk::InvalidKey && m_drawLayer && !m_readLayerKeys.contains(m_drawLayer))
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i] != hk::InvalidKey)
                m_addedElsewhere.push_back(keys[i]);
    EndDraw(keys.empty() ? hk::InvalidKey : keys.front());
}

// ------------------------------------------------------------------ inserts

double NDCDxf::BlockWeight(const QString& block, QHash<QString, double>& memo) const
{
    if (auto it = memo.constFind(block); it != memo.constEnd())
        return it.value();
    memo.insert(block, 1); // cycles are refused while reading; this only guards
    // One for the insert itself, plus the block's own draws and its nested inserts. A block of 10
    // items weighs 11; a block that holds only 100 inserts of it weighs 1 + 100 * 11 = 1101.
    double w = 1 + m_blockOwnItems.value(block);
    const QHash<QString, int> inserts = m_blockInsertCounts.value(block);
    for (auto it = inserts.cbegin(); it != inserts.cend() && w <= kInsertItemBudget; ++it)
        w += it.value() * BlockWeight(it.key(), memo);
    // The cap still lies above the budget, so DrawInsert refuses such a block, while the products
    // of deep nesting stay bounded.
    w = std::min(w, kInsertItemBudget * 2);
    memo.insert(block, w);
    return w;
}

bool NDCDxf::WouldCycle(const QString& from, const QString& to) const
{
    // Walks whatever the block to includes, directly or deeper, looking for from. If A already
    // includes B, an insert of A found while reading B starts at A, reaches B and returns true.
    // seen keeps blocks reached by several ways from being expanded again.
    QSet<QString> seen;
    std::vector<QString> stack{to};
    while (!stack.empty()) {
        const QString b = stack.back();
        stack.pop_back();
        if (b == from)
            return true;
        if (seen.contains(b))
            continue;
        seen.insert(b);
        for (const QString& next : m_blockIncludes.value(b))
            stack.push_back(next);
    }
    return false;
}

void NDCDxf::DrawInsert(hk::Key layer, Entity& e, int blockFlag)
{
    if (e.blockName.isEmpty())
        return;
    const QString block = MakeBlockName(e.blockName);
    const QString path = m_blockFolder + QLatin1Char('/') + block;
    NormaliseExtrusion(e.ext);
    Basis b;
    ArbitraryAxis(e.ext, b);
    double ins[3] = {e.ins[0], e.ins[1], e.ins[2]};
    OcsToWcs(ins, b);
    // Place changes ins further down, so the insertion point in drawing coordinates is kept for
    // the CDxfInsert record.
    const double world[3] = {ins[0], ins[1], ins[2]};

    // block point p lands at OCS(Rz * S * p) + insertion point
    const double rad = e.rotation * Deg, cr = std::cos(rad), sr = std::sin(rad);
    // Scale comes first, then rotation: with scale (2, 1, 1) and 90 degrees the block point (1, 0,
    // 0) goes to (0, 2, 0). m holds the product row by row, so the insertion point belongs in
    // m[3], m[7] and m[11].
    const double rs[3][3] = {{cr * e.scale[0], -sr * e.scale[1], 0}, {sr * e.scale[0], cr * e.scale[1], 0},
                             {0, 0, e.scale[2]}};
    const double* axes[3] = {b.x, b.y, b.z};
    double m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += axes[k][i] * rs[k][j];
            m[i * 4 + j] = s;
        }

    if (blockFlag) {
        const QString lower = block.toLower();
        // A block that includes itself, directly or not, would never end
        // drawing.
        if (WouldCycle(m_blockName, lower))
            return;
        // Recorded only after the cycle test, so a refused insert leaves no trace in the include
        // graph; the count beside it feeds BlockWeight.
        m_blockIncludes[m_blockName].insert(lower);
        ++m_blockInsertCounts[m_blockName][lower];
        Place(ins);
        hk::OpenSegment(QString());
        hk::IncludeSegment(path);
        m[3] = ins[0], m[7] = ins[1], m[11] = ins[2];
        hk::AppendModellingMatrix(m);
        hk::CloseSegment();
        return;
    }
    if (!layer || !hk::IsValidKey(layer))
        return;
    // Blocks that insert blocks several times over, many deep, multiply:
    // what would not be drawn in reasonable time is left out and reported.
    QHash<QString, double> memo;
    const double weight = BlockWeight(block.toLower(), memo);
    // The total runs over the inserts already drawn on layers: with blocks of weight 1101, 1816
    // inserts bring it to 1999416, and the next one is refused. A refused insert adds nothing, so
    // a lighter one after it may still fit.
    if (m_insertedItems + weight > kInsertItemBudget) {
        RecordSkippedEntity(QStringLiteral("INSERT"));
        return;
    }
    m_insertedItems += weight;
    const QString name = QStringLiteral("Ins%1").arg(s_insertCounter++);
    hk::OpenSegmentByKey(layer);
    const hk::Key key = hk::OpenSegment(name);
    hk::IncludeSegment(path);
    Place(ins);
    m[3] = ins[0], m[7] = ins[1], m[11] = ins[2];
    hk::AppendModellingMatrix(m);
    hk::CloseSegment();
    hk::CloseSegment();
    if (!m_readLayerKeys.contains(layer))
        m_addedElsewhere.push_back(key);
    auto* insert = new CDxfInsert;
    insert->Set(name, key, world[0], world[1], world[2]);
    insert->block = e.blockName;
    m_inserts.push_back(insert);
}
