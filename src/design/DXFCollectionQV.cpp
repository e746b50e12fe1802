/*
 * Keeps the layers of a DXF drawing by name and turns a picked item of it into job points and
 * figures. A read is bracketed by BeginDxfRead and EndDxfRead; between them AddDxfLayer notes
 * which layers are new and which were replaced, so that a dropped read can be undone. For a picked
 * item, MakeFigureFromPicked gathers the nodes, adds the scene origin and links them into the
 * layer's own figure, which StoreFigure then writes to the job. Positions come from the exact
 * copies kept beside the graphics, except for circles, which are worked out from three points.
 */
#include "design/DXFCollectionQV.h"

#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "tools/EdFcfDocBase.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/StaCalc.h"
#include "tools/figures/CFiguresBase.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/DXFObject.h"
#include "tools/lx/LXCollections.h"
#include "ui/dialogs/Prompt.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"
#include "view/dxf/NDCDxf.h"

#include <algorithm>
#include <array>
#include <vector>

void DXFObjectQV::getHUDInfo(QString& text) const
{
    text += designText(27826) + designText(27827) + getName() + QStringLiteral("\r\n");
}

int UnloadDrawnSegment(Object* object)
{
    // The key can outlive its segment, so it is checked before deleting and set to 0 in either
    // case. Clearing the drawn flag and the cache then leaves the object as not loaded.
    if (object->getSegmentKey()) {
        if (hk::IsValidKey(hk::Key(object->getSegmentKey())))
            DeleteGeometryByKey(hk::Key(object->getSegmentKey()));
        object->setSegmentKey(0);
    }
    object->clearFlags(Object::FlagDrawn);
    object->resetCache();
    return 1;
}

int DXFObjectQV::CacheUnload()
{
    return UnloadDrawnSegment(this);
}

DXFCollectionQV::DXFCollectionQV(Object* parent) : LXMapCollection(parent), m_reader(std::make_unique<NDCDxf>(this)) {}

DXFCollectionQV::~DXFCollectionQV()
{
    // The reader was given a pointer to this collection, so it goes first. The replaced layers
    // were taken out of the map and are therefore deleted here.
    m_reader.reset();
    for (auto& r : m_readReplaced)
        delete r.second;
}

// The lists are cleared without deleting what they hold, so one read must be closed with
// EndDxfRead before the next begins.
void DXFCollectionQV::BeginDxfRead()
{
    m_readAdded.clear();
    m_readReplaced.clear();
    m_inRead = true;
}

// During a read the earlier layer is taken out of the map before AddLayer puts the new one under
// the same name. Say the map holds WALLS and the read brings WALLS, DOORS, WALLS: the old WALLS is
// set aside, the read's first WALLS is deleted, and DOORS and the second WALLS remain as added. A
// name is thus set aside once at most, always with the object from before the read.
DXFObject* DXFCollectionQV::AddDxfLayer(const QString& layerName, const QString& fileName)
{
    if (!m_inRead)
        return AddLayer(layerName, fileName);
    if (Object* earlier = take(layerName)) {
        auto mine = std::find(m_readAdded.begin(), m_readAdded.end(), earlier);
        if (mine != m_readAdded.end()) {
            // the same read named the layer twice: its first object goes
            m_readAdded.erase(mine);
            earlier->CacheUnload();
            delete earlier;
        } else {
            m_readReplaced.emplace_back(layerName, earlier);
        }
    }
    DXFObjectQV* layer = AddLayer(layerName, fileName);
    m_readAdded.push_back(layer);
    return layer;
}

void DXFCollectionQV::EndDxfRead(bool keep)
{
    m_inRead = false;
    if (keep) {
        // As AddLayer does: a replaced layer object goes, its drawing stays.
        for (auto& r : m_readReplaced)
            delete r.second;
    } else {
        // The new layers leave the map before the old ones return, so each name is free again. The
        // map entry is taken only if it is still this very object, and the name is read before the
        // layer is deleted.
        for (DXFObjectQV* layer : m_readAdded) {
            if (find(layer->getName()) == layer)
                take(layer->getName());
            layer->CacheUnload();
            delete layer;
        }
        for (auto& r : m_readReplaced)
            setAt(r.first, r.second);
    }
    m_readAdded.clear();
    m_readReplaced.clear();
}

DXFObjectQV* DXFCollectionQV::AddLayer(const QString& layerName, const QString& fileName)
{
    auto* layer = new DXFObjectQV(this);
    layer->setName(layerName);
    layer->setFile(fileName);
    // The segment is made before the layer is flagged as drawn and cached; setAt comes last, so
    // the map receives a finished layer.
    layer->CreateNDCSegment(layerName);
    layer->addFlags(FlagDrawn | 0x2000 | 0x4000 | 0x8000 | 0x200);
    layer->setCache();
    setAt(layerName, layer);
    return layer;
}

void DXFCollectionQV::SetTextVisible(int on)
{
    // Visibility is set once on the collection's own segment, not layer by layer; without a valid
    // segment nothing happens.
    if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey())))
        return;
    hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
    hk::SetVisibility(on ? QStringLiteral("text=on") : QStringLiteral("text=off"));
    hk::CloseSegment();
    RefreshSceneView();
}

int DXFCollectionQV::CacheUnload()
{
    // Unloading while a read pumps messages: nothing is left for the read
    // to take back.
    for (auto& r : m_readReplaced)
        delete r.second;
    m_readReplaced.clear();
    m_readAdded.clear();
    // Each layer drops its graphics before clear removes it from the map. The const view keeps Qt
    // from detaching the container during the loop.
    for (Object* o : std::as_const(m_map)) {
        if (o) {
            o->CacheUnload();
        }
    }
    clear();
    if (getSegmentKey()) {
        if (hk::IsValidKey(hk::Key(getSegmentKey()))) {
            // Unlike a layer, the collection keeps its segment and key and only empties the
            // contents, so later layers still have a place to go.
            hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
            FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
            hk::CloseSegment();
        }
        // The drawing's blocks go with it; only look, never create the library.
        if (hk::SegmentExists(QStringLiteral("?include library/block")))
            FlushSegmentContents(QStringLiteral("?include library/block"), QStringLiteral("everything"));
        RefreshSceneView();
    }
    clearFlags(FlagDrawn);
    return 1;
}

// ------------------------------------------------------------ picked geometry

namespace {

constexpr int TextPointName = 27820;
constexpr int TextStoreTitle = 27802;
constexpr int TextPointsOnly = 27803;
constexpr int TextPointNote = 27806;
constexpr int ActionLine = 2332;
constexpr int ActionArcPoint = 2334;

// Gives an empty string when nothing valid is picked, so every test against a kind name simply
// fails.
QString PickedKind()
{
    const hk::Key key = PickedGeometryKey();
    return key && hk::IsValidKey(key) ? hk::ShowKeyType(key) : QString();
}

// The exact copies are relative to the scene origin; without the scene
// model there is nothing to add them to.
bool SceneOrigin(std::array<double, 3>& origin)
{
    const NDCModel* model = SceneModel();
    if (!model)
        return false;
    origin = {model->OriginX(), model->OriginY(), model->OriginZ()};
    return true;
}

// Type and arc stay 0 for a straight node; PickedNodes and CircleNodes set them for arc middles
// and circles.
struct Node
{
    std::array<double, 3> p;
    int type = 0;
    int arc = 0;
};

// Callers fill their buffers with NOVALUE before asking for the exact copy, so a coordinate that
// was never written shows up here.
bool HasCopy(const double* p)
{
    return p[0] != NOVALUE && p[1] != NOVALUE && p[2] != NOVALUE;
}

// Centre and circle points of a circle given by three points on it, in the
// scene's frame. The centre comes from all three points: they need not be
// opposite. False when they lie on one line.
bool CircleNodes(const hk::GeometryInfo& gi, std::vector<Node>& nodes)
{
    if (gi.points.size() < 3)
        return false;
    const Pnt p1(QString(), gi.points[0].x, gi.points[0].y, gi.points[0].z);
    const Pnt p2(QString(), gi.points[1].x, gi.points[1].y, gi.points[1].z);
    const Pnt p3(QString(), gi.points[2].x, gi.points[2].y, gi.points[2].z);
    Pnt c;
    if (!duz3ptc_calc3PntCurve(0, p1, p2, p3, c))
        return false;
    // Elevation on the circle's plane (a tilted circle has no single one).
    const double ux = p2.GetX() - p1.GetX(), uy = p2.GetY() - p1.GetY(), uz = p2.GetZ() - p1.GetZ();
    // The cross product of the two chords is the normal of the circle's plane, and cz solves the
    // plane equation at the centre. For points (0,0,0), (10,0,2) and (5,5,1) the normal is
    // (-10,0,50) and the centre (5,0), which gives cz = 1. nz is zero only when the points lie on
    // one line in plan, and that has been ruled out above.
    const double vx = p3.GetX() - p1.GetX(), vy = p3.GetY() - p1.GetY(), vz = p3.GetZ() - p1.GetZ();
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double cz = p1.GetZ() - (nx * (c.GetX() - p1.GetX()) + ny * (c.GetY() - p1.GetY())) / nz;
    const std::array<double, 3> centre{c.GetX(), c.GetY(), cz};
    nodes.push_back({centre});
    for (const Pnt* q : {&p1, &p2, &p3})
        nodes.push_back({{q->GetX(), q->GetY(), q->GetZ()}});
    // The fifth node is the second point reflected through the centre: centre X 50 and point X 60
    // give 40. The order is centre, the three given points, then this one.
    nodes.push_back({{2 * centre[0] - p2.GetX(), 2 * centre[1] - p2.GetY(), 2 * centre[2] - p2.GetZ()}});
    for (Node& n : nodes)
        n.type = DXFObjectQV::CircleType, n.arc = DXFObjectQV::CircleKind;
    return true;
}

// The picked item's nodes in the scene's frame; false when it is no
// polyline, arc or circle, or its exact copy was not kept.
bool PickedNodes(hk::Key key, std::vector<Node>& nodes)
{
    const QString kind = key && hk::IsValidKey(key) ? hk::ShowKeyType(key) : QString();
    if (kind == QLatin1String("polyline")) {
        int count = -1;
        // The first call passes no buffer and only asks for the count; the second fills the buffer
        // sized from it.
        ShowPolylineDP(key, &count, nullptr);
        if (count < 2)
            return false;
        std::vector<double> xyz(size_t(count) * 3, NOVALUE);
        ShowPolylineDP(key, &count, xyz.data());
        for (int i = 0; i < count; ++i) {
            const double* v = &xyz[size_t(i) * 3];
            // One vertex without an exact copy rejects the whole polyline, as a figure with a gap
            // would join the wrong points. Nodes already pushed stay in the vector, so the caller
            // must not use it after false.
            if (!HasCopy(v))
                return false;
            nodes.push_back({{v[0], v[1], v[2]}});
        }
        return true;
    }
    if (kind == QLatin1String("circular arc")) {
        double a[3] = {NOVALUE, NOVALUE, NOVALUE}, m[3] = {NOVALUE, NOVALUE, NOVALUE},
               b[3] = {NOVALUE, NOVALUE, NOVALUE};
        ShowArcDP(key, a, m, b);
        if (!HasCopy(a) || !HasCopy(m) || !HasCopy(b))
            return false;
        nodes.push_back({{a[0], a[1], a[2]}});
        // The middle node carries the arc marks, with plain nodes before and after it; StoreFigure
        // relies on this order to store it as a point on the arc.
        nodes.push_back({{m[0], m[1], m[2]}, DXFObjectQV::ArcMiddleType, DXFObjectQV::ArcMiddleKind});
        nodes.push_back({{b[0], b[1], b[2]}});
        return true;
    }
    if (kind == QLatin1String("circle")) {
        hk::GeometryInfo gi;
        return hk::ShowGeometry(key, &gi) && CircleNodes(gi, nodes);
    }
    return false;
}

} // namespace

bool IsPickedMarker()
{
    return PickedKind() == QLatin1String("marker");
}

bool IsPickedCircle()
{
    return PickedKind() == QLatin1String("circle");
}

bool IsPickedPolyline()
{
    return PickedKind() == QLatin1String("polyline");
}

bool IsPickedArc()
{
    return PickedKind() == QLatin1String("circular arc");
}

int GetPickedBlockName(QString* name)
{
    if (PickedKind() != QLatin1String("include"))
        return 0;
    const QString path = hk::ShowSegment(hk::ShowIncludeTarget(PickedGeometryKey()));
    if (path.isEmpty())
        return 0;
    // Takes what follows the last slash, so a path ending in block/DOOR gives DOOR; a path without
    // a slash is taken whole, since -1 + 1 is 0.
    if (name)
        *name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return 1;
}

CgPoint* DXFObjectQV::MakePointFromMarker(const DXFObjectQV* layer, hk::Key key)
{
    std::array<double, 3> origin;
    if (!layer || !key || !hk::IsValidKey(key) || hk::ShowKeyType(key) != QLatin1String("marker")
        || !SceneOrigin(origin))
        return nullptr;
    double x = NOVALUE, y = NOVALUE, z = NOVALUE;
    ShowMarkerDP(key, &x, &y, &z);
    // Without the exact copy there is no position worth a point.
    if (x == NOVALUE || y == NOVALUE)
        return nullptr;
    auto* point = new CgPoint;
    // The copy is relative to the scene origin: x 12.25 with an origin of 500000 gives easting
    // 500012.25. The elevation is left unset when z has no value, so it is not mistaken for a
    // height of 0.
    point->setEasting(x + origin[0]);
    point->setNorthing(y + origin[1]);
    if (z != NOVALUE)
        point->setElevation(z + origin[2]);
    point->setName(designText(TextPointName));
    point->setDesc(layer->getName());
    return point;
}

FigInfo* DXFObjectQV::MakeFigureFromPicked(DXFObjectQV* layer)
{
    std::array<double, 3> origin;
    std::vector<Node> nodes;
    const hk::Key key = PickedGeometryKey();
    // Everything is checked before the layer's figure is touched, so a failed pick leaves the
    // earlier figure as it was.
    if (!layer || !SceneOrigin(origin) || !PickedNodes(key, nodes))
        return nullptr;
    // The figure is part of the layer and is used again for each pick. The returned pointer
    // therefore belongs to the layer, and the next successful call frees its nodes.
    FigInfo& f = layer->m_figure;
    f.FreeNodes();
    f.kind = FigureKind;
    f.number = 0;
    f.name = layer->getName();
    const CEdFcfDocBase* features = designHost().featureDoc();
    f.feature = features ? features->FindFeat(f.name) : nullptr;
    for (const Node& n : nodes) {
        auto* s = new SegmentPnt;
        s->pnt = Pnt(QString(), n.p[0] + origin[0], n.p[1] + origin[1], n.p[2] + origin[2]);
        s->type = short(n.type);
        s->arc = n.arc;
        s->graphicsKey = key;
        s->figure = &f;
        // Links both ways: StoreFigure walks along next and looks at prev to recognise an arc
        // middle. The sequence starts at 1, so this relies on FreeNodes having emptied the list
        // and the count.
        s->prev = f.last;
        s->sequence = f.nodeCount + 1;
        (f.last ? f.last->next : f.first) = s;
        f.last = s;
        ++f.nodeCount;
    }
    return &f;
}

int DXFObjectQV::StoreFigure(FigInfo* figure)
{
    if (!figure)
        return 0;
    DesignHost& host = designHost();
    // A feature found by the layer's name comes first; the toolbar's feature is used only when
    // there is none.
    FeatureControl* feature = figure->feature ? figure->feature : host.topoToolbarFeature();
    int pointsOnly = 0;
    // A circle is stored as points in any case, so the question is asked only for other figures.
    if (figure->first && figure->first->type != CircleType) {
        CPrompt prompt(designText(TextStoreTitle));
        pointsOnly = prompt.AskYesNo(designText(TextPointsOnly)) == 1 ? 1 : 0;
    }
    const QString note = designText(TextPointNote);
    FigInfo* made = nullptr;
    int ok = 1;
    // Every node is stored once; where two segments meet they share that
    // point, so a polyline of n vertices gives n job points.
    for (const SegmentPnt* n = figure->first; n && ok; n = n->next) {
        // Works on a copy, so the note does not end up in the layer's figure.
        Pnt p = n->pnt;
        p.SetNote(note);
        if (!host.storeComputedPoint(p)) {
            ok = 0;
            break;
        }
        if (pointsOnly || n->type == CircleType)
            continue;
        // A middle node counts as an arc point only with a neighbour on both sides; otherwise it
        // is added as a straight node.
        const bool onArc = n->type == ArcMiddleType && n->prev && n->next;
        FigInfo* now = host.addPointToFigure(p, onArc ? ActionArcPoint : ActionLine, made, feature);
        if (!now)
            ok = 0;
        else
            made = now;
    }
    CFiguresBase* figures = host.jobFigures();
    if (made && figures) {
        // A figure cut short by a refused point would be a wrong line.
        if (!ok || !figures->SaveFigure(made)) {
            // Only the figure is removed again; the points stored before the failure stay in the
            // job.
            figures->DeleteFigure(made);
            ok = 0;
        }
    }
    return ok;
}
