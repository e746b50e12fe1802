// The job's points as marks in the map's scene, so that a fit or reset of the
// map takes them in and a reopened job shows where its points lie.
#include "design/CgPointsQV.h"

#include "job/points/db/JobPoint.h"
#include "platform/graphics/Kit.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/HoopsAccessBase.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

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

void CgPointsQV::EraseMark(JobPoint& point)
{
    if (point.GetMarkerKey() && hk::IsValidKey(hk::Key(point.GetMarkerKey())))
        hk::DeleteByKey(hk::Key(point.GetMarkerKey()));
    point.SetMarkerKey(0);
}

void CgPointsQV::DrawPointMark(JobPoint& point)
{
    auto* group = dynamic_cast<CgPointsQV*>(point.getParent());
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
