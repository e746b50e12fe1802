#include "app/QuorvexView.h"

#include "app/QuorvexApp.h"
#include "platform/mfc/DC.h"

void CQuorvexView::OnDraw(CDC* dc)
{
    // The second program colour is the map background: white, or black for a
    // dark map.
    COLORREF background = 0xFFFFFF;
    if (CQuorvexApp* app = QVGetApp())
        background = app->AppColours.Colour[1];
    dc->FillSolidRect(GetClientRect(), background);
}
