// The job's points as marks in the map's scene, so that a fit or reset of the
// map takes them in and a reopened job shows where its points lie.
#include "design/CgPointsQV.h"

#include "job/points/db/JobPoint.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

bool CgPointsQV::CreateMapSegment(std::intptr_t parent)
{
    NDCModel* model = SceneModel();
    if (!model || !parent || !hk::IsValidKey(hk::Key(parent)))
        return false;
    hk::OpenSegmentByKey(hk::Key(parent));
    const hk::Key key = hk::OpenSegment(QStringLiteral("jobpoints"));
    hk::SetVisibility(QStringLiteral("markers=on, text=off"));
    hk::SetMarkerSymbol(QStringLiteral("x"));
    hk::SetColorByIndex(QStringLiteral("markers"), model->GetMapTextColourIndex());
    hk::CloseSegment();
    hk::CloseSegment();
    if (!hk::IsValidKey(key))
        return false;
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
    EraseMark(point);
    auto* group = dynamic_cast<CgPointsQV*>(point.getParent());
    NDCModel* model = SceneModel();
    if (!group || !model || !group->getSegmentKey() || !hk::IsValidKey(hk::Key(group->getSegmentKey())))
        return;
    double e = 0, n = 0;
    if (!PointPlan(&point, e, n))
        return;
    const bool hasZ = point.hasValue_Elevation() && point.getElevation() != NOVALUE;
    Pnt at;
    at.SetXYZ(e, n, hasZ ? point.getElevation() : 0.0);
    model->ShiftPntToOrigin(at);
    hk::OpenSegmentByKey(hk::Key(group->getSegmentKey()));
    point.SetMarkerKey(std::intptr_t(hk::InsertMarker(float(at.GetX()), float(at.GetY()), float(at.GetZ()))));
    hk::CloseSegment();
}
