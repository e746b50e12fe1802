/*
 * Fills the table of services that the map's pick operators call, turning what was picked on the
 * map into actions on the frame, the project, the figures and the drawings. Picked things cross
 * this table as plain Object or void pointers and are cast back to their real types here. The
 * small frame, doc and window helpers look up their targets at each call, because these can come
 * and go while the table stays. At the end the makers of three selection and staking toolbars are
 * registered.
 */
#include "app/AppPickHost.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/QuorvexView.h"
#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "menus/MenuPopup.h"
#include "stakeout/bar/StakeAreaToolbar.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/PointType.h"
#include "view/NDCPickOperators.h"
#include "view/dxf/NDCDxf.h"
#include "view/toolbars/SelectLineToolbar.h"
#include "view/toolbars/SelectPointToolbar.h"

namespace {

// Name of a stored point made for a drawing's block insert.
constexpr int kDrawingPointName = 27820;

// An alignment is tried first, then a point. Any other object, and a null one, gives an empty
// name, because dynamic_cast of null is null.
QString ObjectName(Object* object)
{
    if (auto* alignment = dynamic_cast<Alignment*>(object))
        return alignment->getName();
    if (auto* point = dynamic_cast<PointType*>(object))
        return point->getName();
    return QString();
}

} // namespace

void InstallPickHost(CQuorvexApp* app)
{
    NDCPickServices& s = pickServices();
    // The helpers capture the app pointer by value, so the application must outlive the services
    // that use them.
    auto frame = [app] { return app->GetMainFrame(); };
    auto doc = [app] { return app->GetProjDoc(); };

    // Maps a setting's name to the application's current value. The match is exact and
    // case-sensitive, and an unknown name reads as 0, the same as a setting that is off.
    s.displayFlag = [app](const QString& name) {
        if (name == QLatin1String("MapPointSelect"))
            return app->MapPointSelect;
        if (name == QLatin1String("MapLineSelect"))
            return app->MapLineSelect;
        if (name == QLatin1String("MapDxfSelect"))
            return app->MapDxfSelect;
        if (name == QLatin1String("MapToolbar"))
            return app->MapToolbar;
        return 0;
    };
    s.frameMode = [frame] { return frame() ? frame()->GetMode() : FrameModes::Normal; };
    s.groupPointOfMarker = [](Object* group, hk::Key marker) -> Object* {
        auto* points = dynamic_cast<CgPointsQV*>(group);
        // The graphics marker doubles as the point's key, so the lookup needs no table of its own.
        // A group of another type gives null.
        return points ? points->FindPointByKey(std::intptr_t(marker)) : nullptr;
    };
    s.drawingPointAtMarker = [](Object* drawing, hk::Key marker) -> Object* {
        return DXFObjectQV::MakePointFromMarker(dynamic_cast<DXFObjectQV*>(drawing), marker);
    };
    s.choosePopup = [frame](const QStringList& items, const QPoint& screen) {
        CMenuPopup popup;
        // -1 reports that no menu could be built; otherwise the result is whatever Track returns
        // for the user's choice.
        if (!popup.Build(items, 1, -1))
            return -1;
        return popup.Track(screen.x(), screen.y(), frame());
    };
    s.figureNodeOfKey = [app](hk::Key piece) -> void* {
        CFigures* figures = app->GetFigures();
        return figures ? figures->FindNodeByGraphicsKey(std::intptr_t(piece)) : nullptr;
    };
    s.makeCurrentFigure = [app](void* node) {
        if (CFigures* figures = app->GetFigures())
            figures->SetPickedNode(static_cast<SegmentPnt*>(node));
    };
    s.groupCodesActive = [doc] {
        CGroupCodeEngine* codes = doc() ? doc()->GetGroupCodeEngine() : nullptr;
        return codes && codes->IsEnabled() != 0;
    };
    s.codeBarFigure = [](void* node) {
        auto* picked = static_cast<SegmentPnt*>(node);
        CGroupCodeToolbar* bar = CGroupCodeToolbar::Instance();
        // All three are needed: an open code bar, a picked node, and a figure that the node
        // belongs to.
        if (bar && picked && picked->figure)
            bar->AssignPickedFigure(picked->figure);
    };
    s.figureFromDrawing = [](Object* drawing) -> void* {
        FigInfo* figure = DXFObjectQV::MakeFigureFromPicked(dynamic_cast<DXFObjectQV*>(drawing));
        // A figure is handed on by its first node, which is the form the other figure services
        // take.
        return figure ? figure->first : nullptr;
    };
    s.blockInsertPoint = [doc](void** insertOut) -> Object* {
        DXFCollectionQV* dxf = doc() ? doc()->GetDxfCollection() : nullptr;
        NDCDxf* reader = dxf ? dxf->GetDxfReader() : nullptr;
        QString block;
        // Without a drawing reader or a picked block name the search ends here, and insertOut is
        // not written. Callers may read it only when a point comes back.
        if (!reader || !GetPickedBlockName(&block))
            return nullptr;
        CDxfInsert* insert = reader->FindInsertByBlockName(block);
        if (!insert)
            return nullptr;
        // One point per insert is enough: it sits at the insertion point.
        if (insert->points.isEmpty()) {
            auto* point = new CgPoint;
            point->setEasting(insert->x);
            point->setNorthing(insert->y);
            // This one value marks an insert without a height. A z of 12.5 becomes the elevation,
            // while -99999999.0 leaves the new point's elevation unset, so the marker does not
            // pass for a real height.
            if (insert->z != -99999999.0)
                point->setElevation(insert->z);
            point->setName(CLoadStr(kDrawingPointName));
            point->setDesc(insert->name);
            point->setKind(NDCPickKind::DrawingItem);
            // Adding the point to the insert makes the list non-empty, so the next pick of this
            // insert returns the same point and creates no second one.
            insert->AddPoint(point);
        }
        *insertOut = insert;
        return insert->points.front();
    };

    s.handPickedPoint = [frame](Object* point, hk::Key key) {
        if (frame())
            frame()->HandPickedPoint(dynamic_cast<CgPoint*>(point), long(key));
    };
    s.handPickedObject = [frame](Object* object) {
        if (frame())
            frame()->OnMapObjectPicked(object, ObjectName(object));
    };
    s.handPickedFigure = [frame](void* node) {
        auto* n = static_cast<SegmentPnt*>(node);
        if (frame() && n)
            frame()->OnMapFigurePicked(n, n->figure ? n->figure->number : 0);
    };
    s.endWindowSelect = [frame] {
        if (frame())
            frame()->OnMapAreaPicked();
    };
    s.selectPoint = [frame](Object* point, void* insert) {
        auto* p = dynamic_cast<CgPoint*>(point);
        if (frame() && p) {
            // The record names the picked object: the point tool tells a
            // job point from a design or drawing point by it.
            Pnt pnt = p->getPnt();
            pnt.SetRef(std::intptr_t(p));
            frame()->SelectPoint(&pnt, insert);
        }
    };
    s.showMapToolbar = [frame](const Pnt& world) {
        if (frame())
            frame()->ShowMapToolbar(1, &world);
    };
    s.setCurrentDesignObject = [doc](Object* object) {
        if (doc())
            doc()->SetSelectedDesignObject(object);
    };
    s.setWorkAreaObject = [doc](Object* object) {
        if (doc())
            doc()->SetWorkAreaObject(object);
    };
    s.showRoadTool = [frame] {
        if (frame())
            frame()->ShowRoadTool(1);
    };
    s.showParcelTool = [frame](Object* parcel) {
        if (frame())
            frame()->ShowParcelTool(1, parcel);
    };
    s.postRoadSettings = [frame] {
        if (frame())
            frame()->PostMessage(WM_COMMAND, ID_ROAD_SETTINGS, 0);
    };
    // The view is reached through the frame, so either one missing gives null and the two services
    // below do nothing.
    auto window = [frame]() -> CQuorvexView* { return frame() ? frame()->GetView() : nullptr; };
    s.setLastPickPosition = [window](const QPoint& screen) {
        if (CQuorvexView* w = window())
            w->SetPickedPosition(&screen);
    };
    s.setPickedObject = [window](Object* object) {
        if (CQuorvexView* w = window())
            w->SetPickedPoint(dynamic_cast<CgPoint*>(object));
    };

    // A maker builds a new bar for the dock edge it is given and keeps no pointer to it.
    RegisterToolbarMaker(FrameBar::SelectPoint,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CSelectPointToolbar(edge); });
    RegisterToolbarMaker(FrameBar::SelectLine,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CSelectLineToolbar(edge); });
    RegisterToolbarMaker(FrameBar::SelectedAreaStaking,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CSTKSelectedAreaToolbar(edge); });
}
