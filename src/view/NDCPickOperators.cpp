/*
 * Turns a tap or a dragged window on the map into design objects and hands them to the program
 * through the callbacks in NDCPickServices. The operator constructors first set what the model's
 * segment lets the kit select. A tap puts its hits into the view's selection set,
 * NDCView::PickObject resolves them to one object, and a switch on its kind chooses the callbacks.
 * A window resolves its hits one key at a time with FindPickedObject. The user data on the owning
 * segment links geometry to object, and the picked geometry key is set while resolving and read
 * again by the later steps.
 */
#include "view/NDCPickOperators.h"

#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include "tools/Pnt.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CoordGeom.h"
#include "tools/lx/Curve.h"
#include "tools/lx/LXObject.h"
#include "tools/lx/Line.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/Parcel.h"
#include "tools/lx/PointType.h"
#include "tools/lx/Spiral.h"

#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

namespace K = NDCPickKind;

// The candidates list holds the title and at most this many entries.
constexpr int kMaxPopupEntries = 16;
// Points made for drawing markers that stay alive after their pick.
constexpr size_t kKeptDrawingPoints = 256;

bool IsMarker(hk::Key key)
{
    return hk::ShowKeyType(key) == QLatin1String("marker");
}

// The object a segment carries as user data, when it still exists.
Object* SegmentObject(hk::Key segment, bool* carries)
{
    // Carrying and living are told apart: a segment whose object is gone still reports carries as
    // true, with a null result. IsLiveObject is asked about the raw value before it is cast and
    // handed out.
    void* value = nullptr;
    hk::OpenSegmentByKey(segment);
    const bool has = hk::ShowUserIndex(0, &value);
    hk::CloseSegment();
    *carries = has && value;
    return *carries && IsLiveObject(value) ? static_cast<Object*>(value) : nullptr;
}

// The object of a key's owner segment (for a segment key, its own). Pieces
// drawn in anonymous sub-segments (arrowed ends) belong to the named
// segment above them.
Object* OwnerObject(hk::Key key)
{
    if (!key || !hk::IsValidKey(key))
        return nullptr;
    hk::Key segment = hk::ShowKeyType(key) == QLatin1String("segment") ? key : hk::ShowOwnerByKey(key);
    // The climb ends at the first segment that carries user data or has a name. A segment carrying
    // a dead object therefore gives null, not the object of some segment higher up; only unnamed
    // segments without data are passed over.
    while (segment != hk::InvalidKey && hk::IsValidKey(segment)) {
        bool carries = false;
        Object* object = SegmentObject(segment, &carries);
        if (carries || !hk::ShowSegmentName(segment).isEmpty())
            return object;
        segment = hk::ShowOwnerByKey(segment);
    }
    return nullptr;
}

// What a kit hit selects: an item inside an included block stands for the
// include that an object's segment holds; anything else for itself.
hk::Key SelectedKeyOf(const hk::Hit& hit)
{
    // An include counts only when the segment holding it carries user data. An include nested
    // inside a block has no such owner, so the search goes on to the next step; without a match
    // the hit key itself is used.
    for (hk::Key step : hit.path) {
        if (hk::ShowKeyType(step) != QLatin1String("include"))
            continue;
        bool carries = false;
        SegmentObject(hk::ShowOwnerByKey(step), &carries);
        if (carries)
            return step;
    }
    return hit.key;
}

// With an order list the keys go there, without duplicates and in the order of the hits, and the
// set is left alone. Otherwise they are selected in the set. Several hits inside one block give
// the same include key, which is why the list must drop repeats.
void SelectHits(HSelectionSet* set, const std::vector<hk::Hit>& hits, std::vector<hk::Key>* order)
{
    for (const hk::Hit& hit : hits) {
        const hk::Key key = SelectedKeyOf(hit);
        if (order) {
            if (std::find(order->begin(), order->end(), key) == order->end())
                order->push_back(key);
        } else if (set) {
            set->Select(key);
        }
    }
}

// Stored points made for drawing markers live until the view goes; a bar
// may still hold the last one handed over.
std::vector<std::unique_ptr<Object>>& MadeDrawingPoints()
{
    static std::vector<std::unique_ptr<Object>> made;
    return made;
}

// An object that is not a point gives an empty text rather than being left out, because the list
// positions must keep matching the candidates. A point named P7 with description Fence reads "P7 :
// Fence".
QString CandidateText(Object* object)
{
    auto* point = dynamic_cast<PointType*>(object);
    if (!point)
        return QString();
    return point->getName() + QStringLiteral(" : ") + point->getDesc();
}

// The setting is written into the model's segment and not undone by the operators' destructors, so
// it lasts until something sets it again. Without a model or a valid model key nothing happens.
void SetModelSelectability(HBaseView* view, const QString& options)
{
    HBaseModel* model = view ? view->GetModel() : nullptr;
    if (!model || !hk::IsValidKey(model->GetModelKey()))
        return;
    hk::OpenSegmentByKey(model->GetModelKey());
    hk::SetSelectability(options);
    hk::CloseSegment();
}

// Rounds to whole pixels and converts to global screen coordinates, which the popup and the last
// pick position use. Without a widget the local pixel is returned unconverted.
QPoint ScreenPoint(HBaseView* view, const QPointF& pixel)
{
    const QPoint local = pixel.toPoint();
    QWidget* widget = view ? view->GetWidget() : nullptr;
    return widget ? widget->mapToGlobal(local) : local;
}

// Skips a service the application has not filled in, since calling an empty std::function throws.
// It drops return values, so services that answer something are tested for emptiness where they
// are called.
template <typename F, typename... A>
void Call(const F& fn, A&&... args)
{
    if (fn)
        fn(std::forward<A>(args)...);
}

// Looks at the direct parent only. Null goes in and comes out without harm, so calls can be
// chained and the result tested once at the end.
Object* ParentOfKind(Object* object, int kind)
{
    Object* parent = object ? object->getParent() : nullptr;
    return NDCObjectKind(parent) == kind ? parent : nullptr;
}

} // namespace

// One instance serves all operators and views. displayFlag, frameMode and groupCodesActive have
// defaults and are called without a test, so they must not be replaced by empty functions.
NDCPickServices& pickServices()
{
    static NDCPickServices services;
    return services;
}

// Null gives -1, which matches none of the NDCPickKind codes, so callers can compare or switch on
// the kind without testing the pointer first.
int NDCObjectKind(const Object* object)
{
    return object ? object->getKind() : -1;
}

// ---------------------------------------------------------------------------
// Resolving a selection

Object* NDCView::FindPickedObject(hk::Key key)
{
    Object* object = OwnerObject(key);
    if (!object || !IsMarker(key))
        return object;
    // The marker's own point is preferred; when the service finds none, the group itself is
    // returned. There is no popup here and the picked geometry key is not touched, so the caller
    // sets it where it is needed.
    if (NDCObjectKind(object) == K::PointGroup && pickServices().groupPointOfMarker)
        if (Object* point = pickServices().groupPointOfMarker(object, key))
            return point;
    return object;
}

Object* NDCView::PickObject(HSelectionSet* set, const QPoint* screen, hk::Key key)
{
    const int n = set ? set->GetSize() : 0;
    if (n == 0)
        return nullptr;
    const hk::Key start = key != hk::InvalidKey ? key : set->GetAt(0);
    // A first hit on anything but a marker decides at once, so markers further down the set are
    // not looked at. Only a marker, or a hit without an object, leads to the candidate search.
    if (Object* object = OwnerObject(start); object && !IsMarker(start)) {
        SetPickedGeometryKey(start);
        return object;
    }

    std::vector<Object*> candidates;
    for (int j = 0; j < n; ++j) {
        const hk::Key item = set->GetAt(j);
        Object* owner = OwnerObject(item);
        if (!owner || !IsMarker(item))
            continue;
        Object* found = nullptr;
        if (NDCObjectKind(owner) == K::PointGroup && pickServices().groupPointOfMarker) {
            found = pickServices().groupPointOfMarker(owner, item);
        } else if (NDCObjectKind(owner) == K::DrawingItem && pickServices().drawingPointAtMarker) {
            if (Object* made = pickServices().drawingPointAtMarker(owner, item)) {
                // The kind marks the point as coming from a drawing, so the tap's switch treats it
                // under DrawingItem and not as a stored point of the job.
                made->setKind(K::DrawingItem);
                auto& kept = MadeDrawingPoints();
                // The list owns the made points and destroys the oldest once it is full. A point
                // handed over therefore survives the making of 255 more and goes with the next
                // one.
                if (kept.size() >= kKeptDrawingPoints)
                    kept.erase(kept.begin());
                kept.emplace_back(made);
                found = made;
            }
        }
        if (found) {
            candidates.push_back(found);
            SetPickedGeometryKey(item);
        }
    }

    // The popup needs a screen position. Without one, several candidates are not offered and the
    // search at the end returns the object of the first item that has one.
    if (candidates.size() > 1 && screen) {
        QStringList items{QStringLiteral("Multiple Points")};
        for (Object* c : candidates) {
            if (items.size() >= kMaxPopupEntries)
                break;
            items << CandidateText(c);
        }
        // The answer counts from 0 without the title: three candidates make four items, and 0 to 2
        // are accepted. Cancelling, or having no popup service, gives -1 and so no object, which
        // the tap treats like a tap on empty ground.
        const int chosen = pickServices().choosePopup ? pickServices().choosePopup(items, *screen) : -1;
        if (chosen < 0 || chosen >= items.size() - 1)
            return nullptr;
        return candidates[size_t(chosen)];
    }
    if (candidates.size() == 1)
        return candidates.front();
    // No point was found for the markers, so the first item with an owner object wins; for a
    // marker of a point group this is the group itself.
    for (int j = 0; j < n; ++j) {
        if (Object* object = OwnerObject(set->GetAt(j))) {
            SetPickedGeometryKey(set->GetAt(j));
            return object;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tap

NDCOpSelectAperture::NDCOpSelectAperture(HBaseView* view, int mode) : HBaseOperator(view), m_mode(mode)
{
    // Installing the operator empties the view's selection, so nothing chosen under the previous
    // operator is left over.
    if (HSelectionSet* set = view ? view->GetSelection() : nullptr) {
        set->DeSelectAll();
        set->SetHighlight(QColor(0, 0, 255, 0), 2.0, 0.5);
    }
    QString options;
    switch (mode) {
    case 0:
    case 5:
        options = QStringLiteral("everything=off");
        break;
    case 2:
        options = QStringLiteral("everything=off, markers=on");
        break;
    case 3:
        options = QStringLiteral("everything=off, lines=on");
        break;
    case 4:
        options = QStringLiteral("everything=off, markers=on, lines=on");
        break;
    // The remaining codes start from all geometry and take away markers or lines only when their
    // display switch is exactly 0.
    default: {
        options = QStringLiteral("geometry=on");
        if (pickServices().displayFlag(QStringLiteral("MapPointSelect")) == 0)
            options += QStringLiteral(", markers=off");
        if (pickServices().displayFlag(QStringLiteral("MapLineSelect")) == 0)
            options += QStringLiteral(", lines=off");
        break;
    }
    }
    SetModelSelectability(view, options);
}

NDCOpSelectAperture::~NDCOpSelectAperture() = default;

void NDCOpSelectAperture::SendToMapToolbar(const QPointF& pixel, Object* picked)
{
    if (pickServices().displayFlag(QStringLiteral("MapToolbar")) != 1)
        return;
    // Both tests are needed: a point made from a drawing may also be a CgPoint, but it has the
    // DrawingItem kind and so falls through to the tapped pixel.
    if (auto* point = dynamic_cast<CgPoint*>(picked); point && NDCObjectKind(picked) == K::StoredPoint) {
        Call(pickServices().showMapToolbar, point->getPnt());
        return;
    }
    auto* view = dynamic_cast<NDCView*>(GetView());
    if (!view)
        return;
    hk::DPt world;
    if (!hk::ComputeCoordinates(view->GetSceneKey(), QStringLiteral("local pixels"), {pixel.x(), pixel.y(), 0},
                                QStringLiteral("world"), &world))
        return;
    // Scene coordinates are relative to the model's origin, so it is added back. A scene x of 12.5
    // with an origin of 500000 is handed over as 500012.5.
    if (NDCModel* model = view->GetNdcModel()) {
        world.x += model->OriginX();
        world.y += model->OriginY();
        world.z += model->OriginZ();
    }
    Call(pickServices().showMapToolbar, Pnt(QString(), world.x, world.y, world.z));
}

int NDCOpSelectAperture::OnLButtonDown(HEventInfo& event)
{
    auto* view = dynamic_cast<NDCView*>(GetView());
    HSelectionSet* set = view ? view->GetSelection() : nullptr;
    if (!view || !set)
        return NotHandled;
    // Holds back redraws that the callbacks ask for through SafeUpdate. Its destructor asks for
    // one full redraw on whichever return is taken, if drawing was enabled before.
    NDCRedrawGuard guard;
    NDCPickServices& s = pickServices();

    set->DeSelectAll();
    const QPointF pixel = event.GetPixel();
    const std::vector<hk::Hit> hits = hk::ComputeSelectionAt(view->GetViewKey(), pixel.x(), pixel.y());
    SelectHits(set, hits, nullptr);
    // Read before the set is emptied below; PickObject starts from this key.
    const hk::Key hitKey = set->GetSize() > 0 ? set->GetAt(0) : hk::InvalidKey;

    const QPoint screen = ScreenPoint(view, pixel);
    Call(s.setLastPickPosition, screen);

    // This mode wants the bare geometry key: it is handed over with a null point, and no object is
    // looked up.
    if (m_mode == 5 && set->GetSize() > 0) {
        Call(s.handPickedPoint, nullptr, set->GetAt(0));
        set->DeSelectAll();
        return Ready;
    }

    Object* picked = view->PickObject(set, &screen, hitKey);
    set->DeSelectAll();

    if (m_mode == 10) {
        // Succeeds only for the chain element, CoordGeom, Alignment. Any other tap clears the
        // design object and the work area and then carries on as an ordinary tap.
        Object* parent = ParentOfKind(picked, K::CoordGeom);
        Object* alignment = NDCObjectKind(picked) == K::CoordGeomElement ? ParentOfKind(parent, K::Alignment) : nullptr;
        if (alignment) {
            Call(s.setCurrentDesignObject, alignment);
            Call(s.handPickedObject, alignment);
            return Ready;
        }
        Call(s.setCurrentDesignObject, nullptr);
        Call(s.setWorkAreaObject, nullptr);
    }

    // Dropping the object here, before the empty-tap test, makes a drawing that is switched off
    // behave like empty ground.
    if (NDCObjectKind(picked) == K::DrawingItem && s.displayFlag(QStringLiteral("MapDxfSelect")) == 0)
        picked = nullptr;

    const int frameMode = s.frameMode();
    if (!picked) {
        if (frameMode == 3 || frameMode == 4 || frameMode == 19)
            SendToMapToolbar(pixel, nullptr);
        else if (frameMode == 30)
            Call(s.setWorkAreaObject, nullptr);
        return Ready;
    }
    if (frameMode == 19)
        SendToMapToolbar(pixel, picked);
    Call(s.setPickedObject, picked);

    // Modes 2 and 4 hand the point to whoever waits for it, except in frame mode 5, where it is
    // selected like in the other modes. Frame mode 19 has already sent the position to the map
    // tool bar, so nothing more is done.
    auto pointRules = [&](Object* point, void* insert) {
        if (frameMode == 19)
            return;
        if ((m_mode == 2 || m_mode == 4) && frameMode != 5)
            Call(s.handPickedPoint, point, PickedGeometryKey());
        else
            Call(s.selectPoint, point, insert);
    };

    switch (NDCObjectKind(picked)) {
    case K::StoredPoint:
        pointRules(picked, nullptr);
        break;
    // Reached when the hit was not resolved to a single point of the group, for example on a line.
    // The figure becomes current in all modes, but is passed on only in modes 3 and 4.
    case K::PointGroup: {
        void* figure = s.figureNodeOfKey ? s.figureNodeOfKey(PickedGeometryKey()) : nullptr;
        if (!figure)
            break;
        Call(s.makeCurrentFigure, figure);
        if (m_mode == 3 || m_mode == 4) {
            if (s.groupCodesActive())
                Call(s.codeBarFigure, figure);
            else
                Call(s.handPickedFigure, figure);
        }
        break;
    }
    case K::Spiral:
    case K::Curve:
    case K::Line: {
        if (frameMode == 10 || frameMode == 12)
            break;
        // The drawn piece hangs below an element, whose own parent decides: a CoordGeom under an
        // alignment opens the road tool, a parcel opens the parcel tool.
        Object* element = ParentOfKind(picked, K::CoordGeomElement);
        Object* owner = element ? element->getParent() : nullptr;
        if (NDCObjectKind(owner) == K::CoordGeom) {
            if (Object* alignment = ParentOfKind(owner, K::Alignment)) {
                Call(s.setCurrentDesignObject, alignment);
                Call(s.showRoadTool);
            }
        } else if (NDCObjectKind(owner) == K::Parcel) {
            Call(s.showParcelTool, owner);
        }
        break;
    }
    case K::CoordGeomElement: {
        Object* parent = picked->getParent();
        // One wrapper level between the element and its alignment or parcel is stepped over.
        if (NDCObjectKind(parent) == K::Wrapper && parent->getParent())
            parent = parent->getParent();
        if (NDCObjectKind(parent) == K::Alignment) {
            Call(s.setCurrentDesignObject, parent);
            Call(s.postRoadSettings);
        } else if (NDCObjectKind(parent) == K::Parcel) {
            Call(s.showParcelTool, parent);
        }
        break;
    }
    case K::DrawingItem: {
        // The object alone does not tell what was tapped, so the type of the picked geometry
        // decides between point, figure and block insert.
        const hk::Key key = PickedGeometryKey();
        const QString type = hk::ShowKeyType(key);
        if (type == QLatin1String("marker")) {
            // Only a point made at the marker is a point; the layer itself is not.
            if (dynamic_cast<CgPoint*>(picked))
                pointRules(picked, nullptr);
        } else if (type == QLatin1String("polyline") || type == QLatin1String("circular arc")
                   || type == QLatin1String("circle")) {
            void* figure = s.figureFromDrawing ? s.figureFromDrawing(picked) : nullptr;
            if (!figure)
                break;
            Call(s.makeCurrentFigure, figure);
            if (m_mode == 3)
                Call(s.handPickedFigure, figure);
        } else if (type == QLatin1String("include")) {
            void* insert = nullptr;
            if (Object* point = s.blockInsertPoint ? s.blockInsertPoint(&insert) : nullptr)
                Call(s.selectPoint, point, insert);
        }
        break;
    }
    default:
        break;
    }
    return Ready;
}

// ---------------------------------------------------------------------------
// Window

NDCOpSelectArea::NDCOpSelectArea(HBaseView* view, int mode) : HBaseOperator(view), m_mode(mode)
{
    // Everything is off unless the code turns it on: 6 takes markers, 7 lines, 8 both.
    QString options = QStringLiteral("everything=off");
    if (mode == 6)
        options += QStringLiteral(", markers=on");
    else if (mode == 7)
        options += QStringLiteral(", lines=on");
    else if (mode == 8)
        options += QStringLiteral(", markers=on, lines=on");
    SetModelSelectability(view, options);
}

NDCOpSelectArea::~NDCOpSelectArea() = default;

int NDCOpSelectArea::OnLButtonDown(HEventInfo& event)
{
    m_corner1 = m_corner2 = event.GetPixel();
    SetOperatorStarted(true);
    return Ready;
}

int NDCOpSelectArea::OnLButtonDownAndMove(HEventInfo& event)
{
    if (OperatorStarted())
        m_corner2 = event.GetPixel();
    return Ready;
}

int NDCOpSelectArea::OnLButtonUp(HEventInfo& event)
{
    auto* view = dynamic_cast<NDCView*>(GetView());
    HSelectionSet* set = view ? view->GetSelection() : nullptr;
    if (!view || !set)
        return NotHandled;
    // A release without a preceding press has no first corner, so both corners are set to the
    // release position and it counts as a tap.
    if (OperatorStarted())
        m_corner2 = event.GetPixel();
    else
        m_corner1 = m_corner2 = event.GetPixel();
    SetOperatorStarted(false);
    NDCPickServices& s = pickServices();

    // Flags 4 and 2 both keep the existing selection, but only 4 adds the hits to it. With 2
    // alone, keys already selected are skipped and the others are handed over.
    const bool adding = (event.GetFlags() & (4u | 2u)) != 0;
    const bool shift = (event.GetFlags() & 4u) != 0;
    if (!adding)
        set->DeSelectAll();

    // The limit would cut down the number of overlapping items returned, and a window has to find
    // all of them.
    hk::OpenSegmentByKey(view->GetViewKey());
    hk::SetHeuristics(QStringLiteral("no related selection limit"));
    hk::CloseSegment();

    // Normalising allows a drag in any direction. A move from (10,10) to (11,11) is 1 pixel each
    // way and still a tap; to (12,10) it is a window.
    const QRectF rect = QRectF(m_corner1, m_corner2).normalized();
    const bool dragged = rect.width() > 1 || rect.height() > 1;
    const std::vector<hk::Hit> hits = dragged ? hk::ComputeSelectionInRect(view->GetViewKey(), rect)
                                              : hk::ComputeSelectionAt(view->GetViewKey(), m_corner2.x(), m_corner2.y());
    std::vector<hk::Key> keys;
    SelectHits(nullptr, hits, &keys);

    for (hk::Key key : keys) {
        if (shift) {
            set->Select(key);
            continue;
        }
        if (set->IsSelected(key))
            continue;
        Object* object = view->FindPickedObject(key);
        if (NDCObjectKind(object) == K::StoredPoint && (m_mode == 6 || m_mode == 8)) {
            SetPickedGeometryKey(key);
            Call(s.handPickedPoint, object, key);
        } else if (NDCObjectKind(object) == K::PointGroup && (m_mode == 7 || m_mode == 8)) {
            if (void* figure = s.figureNodeOfKey ? s.figureNodeOfKey(key) : nullptr)
                Call(s.handPickedFigure, figure);
        }
    }
    // Called even when nothing was hit, so whoever waits learns that the window is finished.
    Call(s.endWindowSelect);

    // The tap pick's candidate list depends on the limit; a window selection
    // must not take it away from later taps.
    hk::OpenSegmentByKey(view->GetViewKey());
    hk::SetHeuristics(QStringLiteral("related selection limit=%1").arg(kRelatedSelectionLimit));
    hk::CloseSegment();
    view->Update();
    return Ready;
}

// The caller receives a new operator and owns it until it passes it on, for example to
// NDCView::ReplaceOperator. Without a view there is none.
HBaseOperator* NDCMakeMapOperator(NDCView* view, int code)
{
    if (!view)
        return nullptr;
    if (code >= 6 && code <= 8)
        return new NDCOpSelectArea(view, code);
    return new NDCOpSelectAperture(view, code);
}
