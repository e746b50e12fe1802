/*
 * Walks a fixed path of nested graphics segments below the scene's key, and empties the parts the
 * road editors draw into.
 */
#include "roads/RoadScene.h"

#include <QString>

#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace roadscene {

bool OpenAlignment()
{
    NDCModel* model = SceneModel();
    if (!model || !hk::IsValidKey(model->GetSceneKey()))
        return false;
    // Three segments are opened from here on and CloseAlignment closes three. A caller that got
    // true must call it once; after false it must not.
    hk::OpenSegmentByKey(model->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("alignment"));
    return true;
}

void CloseAlignment()
{
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

void FlushSelected()
{
    if (!OpenAlignment())
        return;
    hk::FlushContents(QStringLiteral("selected"), QStringLiteral("everything"));
    CloseAlignment();
}

void FlushCrossSection()
{
    NDCModel* model = SceneModel();
    if (!model || !hk::IsValidKey(model->GetSceneKey()))
        return;
    // Works by full path, so no segment is left open. The existence test skips a scene without a
    // section segment.
    const QString path = hk::ShowSegment(model->GetSceneKey()) + QStringLiteral("/workarea/xsect");
    if (hk::SegmentExists(path))
        hk::FlushContents(path, QStringLiteral("everything"));
}

} // namespace roadscene
