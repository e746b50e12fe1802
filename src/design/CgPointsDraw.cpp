// The job's points as marks in the map's scene, so that a fit or reset of the
// map takes them in and a reopened job shows where its points lie.
#include "design/CgPointsQV.h"

#include "design/AutomapObjectQV.h"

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
    // a tap on a marker finds the group, and the group the point
    hk::SetUserIndex(0, this);
    hk::SetVisibility(QStringLiteral("markers=on, text=off"));
    hk::SetMarkerSymbol(QStringLiteral("x"));
    hk::SetColorByIndex(QStringLiteral("markers"), model->GetMapTextColourIndex());
    // Uncoded points go under the no-code feature's style, which the layer
    // manager's "No Code" layer shows and hides; they keep the job's look.
    hk::OpenSegment(QString());
    hk::StyleSegment(QString::fromLatin1(AutomapObjectQV::NoCodeStyle));
    hk::SetMarkerSymbol(QStringLiteral("x"));
    hk::SetMarkerSize(1);
    hk::SetColorByIndex(QStringLiteral("markers"), model->GetMapTextColourIndex());
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    if (!hk::IsValidKey(key))
        return false;
    setSegmentKey(std::intptr_t(key));
    return true;
}

namespace {

// The group's sub-segment of the points without a code, when it has one.
hk::Key NoCodeSegment(hk::Key group)
{
    const hk::Key style = hk::KeyOfSegment(QString::fromLatin1(AutomapObjectQV::NoCodeStyle));
    if (style == hk::InvalidKey)
        return hk::InvalidKey;
    for (const hk::Found& f : hk::FindContents(hk::ShowSegment(group), QStringLiteral("segment"))) {
        hk::OpenSegmentByKey(f.key);
        hk::Key st = hk::InvalidKey;
        const bool styled = hk::ShowStyleSegment(&st) && hk::NativeKey(st) == hk::NativeKey(style);
        hk::CloseSegment();
        if (styled && hk::ShowSegmentName(f.key).isEmpty())
            return f.key;
    }
    return hk::InvalidKey;
}

} // namespace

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
    const hk::Key groupKey = hk::Key(group->getSegmentKey());
    const hk::Key noCode = point.getCode().trimmed().isEmpty() ? NoCodeSegment(groupKey) : hk::InvalidKey;
    hk::OpenSegmentByKey(noCode != hk::InvalidKey ? noCode : groupKey);
    point.SetMarkerKey(std::intptr_t(hk::InsertMarker(float(at.GetX()), float(at.GetY()), float(at.GetZ()))));
    hk::CloseSegment();
}
