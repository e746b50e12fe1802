// The job's points as marks in the map's scene, so that a fit or reset of the
// map takes them in and a reopened job shows where its points lie.
#include "design/CgPointsQV.h"

#include "job/points/db/JobPoint.h"
#include "platform/graphics/Kit.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/HoopsAccessBase.h"
#include "view/NDCModel.h"
#include "view/DoublePrecision.h"
#include "view/SceneAccess.h"

#include <typeinfo>

bool CgPointsQV::CreateMapSegment(std::intptr_t parent)
{
    NDCModel* model = SceneModel();
    if (!model || !parent || !hk::IsValidKey(hk::Key(parent)))
        return false;
    hk::OpenSegmentByKey(hk::Key(parent));
    const hk::Key key = hk::OpenSegment(QStringLiteral("jobpoints"));
    // a tap on a marker finds the group, and the group the point
    hk::SetUserIndex(0, this);
    hk::SetVisibility(QStringLiteral("markers=on, text=off"));
    hk::SetMarkerSymbol(QStringLiteral("x"));
    hk::SetColorByIndex(QStringLiteral("markers"), model->GetMapTextColourIndex());
    hk::CloseSegment();
    hk::CloseSegment();
    if (!hk::IsValidKey(key))
        return false;
    // the code groups are made again under the new segment as points draw
    GetGroupMap().clear();
    setSegmentKey(std::intptr_t(key));
    return true;
}

void CgPointsQV::EraseMark(CgPoint& point)
{
    if (point.GetMarkerKey() && hk::IsValidKey(hk::Key(point.GetMarkerKey())))
        hk::DeleteByKey(hk::Key(point.GetMarkerKey()));
    point.SetMarkerKey(0);
}

bool CgPointsQV::CreateFileSegment()
{
    NDCModel* model = SceneModel();
    if (!model || !CreateNDCSegment(getName()) || !getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey())))
        return false;
    hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
    // as the job's group: a tap on a mark finds the group; the texts are
    // painted over the picture, not drawn in it
    hk::SetUserIndex(0, this);
    hk::SetVisibility(QStringLiteral("markers=on, text=off"));
    hk::SetColorByIndex(QStringLiteral("text"), model->GetMapTextColourIndex());
    hk::SetColorByIndex(QStringLiteral("geometry"), model->GetMapTextColourIndex());
    hk::CloseSegment();
    GetGroupMap().clear();
    return true;
}

void CgPointsQV::EraseMapSegment()
{
    // The marks go with the segment; the points must not keep their keys,
    // which the scene may give to other geometry later.
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey())))
        DeleteGeometryByKey(hk::Key(getSegmentKey()));
    for (Object* o : std::as_const(m_points.map()))
        if (auto* p = dynamic_cast<CgPoint*>(o))
            p->SetMarkerKey(0);
    GetGroupMap().clear();
    setSegmentKey(0);
}

void CgPointsQV::DrawPointMark(JobPoint& point) { DrawMark(point); }

namespace {

// A stored point hangs in a job's group of this very type: the type's own
// test spares the walk of the class tree a cast takes at every point stored.
CgPointsQV* groupOf(Object* parent)
{
    if (parent && typeid(*parent) == typeid(CgPointsQV))
        return static_cast<CgPointsQV*>(parent);
    return dynamic_cast<CgPointsQV*>(parent);
}

} // namespace

void CgPointsQV::DrawMark(CgPoint& point)
{
    CgPointsQV* group = groupOf(point.getParent());
    if (!group || !group->getSegmentKey() || !hk::IsValidKey(hk::Key(group->getSegmentKey()))) {
        EraseMark(point);
        return;
    }
    // The drawing adapter the application keeps, else the scene model itself
    // (programs and tests without the application object).
    if (CQVBaseApp* app = QVGetBaseApp(); app && app->GetHoopsAccessBase()) {
        app->GetHoopsAccessBase()->DrawCodedPointMarker(&point);
    } else if (NDCModel* model = SceneModel()) {
        model->DrawCodedPointMarker(&point);
    } else {
        EraseMark(point);
    }
}
