/*
 * Redraws one highlight segment in the main view's scene as a coloured copy of a block insert, or
 * leaves that segment empty.
 */
#include "view/dxf/NDCDxf.h"

#include "view/DoublePrecision.h"
#include "view/NDCView.h"

void ShowBlockInsertHighlight(const CDxfInsert* insert, int on)
{
    NDCView* view = NDCView::GetMainView();
    if (!view || !hk::IsValidKey(view->GetSceneKey()))
        return;
    hk::OpenSegmentByKey(view->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    const hk::Key highlight = hk::OpenSegment(QStringLiteral("blockInsert"));
    // The flush comes before the test, so a call with on at 0 or with a null insert just removes
    // the previous highlight.
    FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    // An insert whose read failed has no segment any more.
    if (on == 1 && insert && insert->segmentKey && hk::IsValidKey(insert->segmentKey)) {
        hk::CopySegment(hk::ShowSegment(insert->segmentKey), hk::ShowSegment(highlight));
        hk::SetColorByIndex(QStringLiteral("geometry"), 5);
        // the block's own colours give way to the highlight's
        hk::SetRenderingOptions(QStringLiteral("attribute lock=color"));
        hk::SetLineWeight(2.0);
        hk::SetVisibility(QStringLiteral("faces=off"));
    }
    // The three closes match the scene, workarea and blockInsert opens.
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    view->SafeUpdate(0);
}
