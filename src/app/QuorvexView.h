#pragma once

#include "platform/mfc/DocView.h"

// The single map and 3D view window.
// pending: the graphics view, its operators and overlays come with the map
// view; until then the window shows the empty map area in the map colour.
class CQuorvexView : public CView
{
public:
    void OnDraw(CDC* dc) override;
};
