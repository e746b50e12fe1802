/*
 * Passes the frame's map calls on to the program's graphics view, and drops them while there is
 * none. The view is looked up through the application at each call and no pointer is kept, so
 * nothing here can outlast the view when the application deletes it.
 */
#include "app/PendingMapView.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexView.h"
#include "tools/Pnt.h"
#include "view/NDCView.h"

void CPendingMapView::UpdateStakePosition(const TrackValues& values)
{
    if (NDCView* view = View())
        view->UpdateStakePosition(values.Coordinate(0), values.Coordinate(1), values.Coordinate(2),
                                  values.Coordinate(3), values.Coordinate(4));
}

void CPendingMapView::CenterOnPoint(const Pnt& point)
{
    if (NDCView* view = View()) {
        view->CenterOnPoint(point, 0);
        view->SafeUpdate(0);
    }
}

void CPendingMapView::PanSteps(int dx, int dy)
{
    if (NDCView* view = View())
        view->PanSteps(dx, dy);
}

void CPendingMapView::ZoomStep(int step)
{
    if (NDCView* view = View())
        view->ZoomStep(step);
}

void CPendingMapView::OrbitSteps(int dx, int dy)
{
    if (NDCView* view = View())
        view->OrbitSteps(dx, dy);
}

void CPendingMapView::SetPromptText(const QString& text, int mode)
{
    if (NDCView* view = View())
        view->SetPromptText(text, mode);
}

// Needs a frame with a view window, not the graphics view; without either the code is dropped, not
// kept for later.
void CPendingMapView::SetOperator(int code)
{
    CMainFrame* frame = QVGetMainFrame();
    if (CQuorvexView* window = frame ? frame->GetView() : nullptr)
        window->SetOperator(code);
}

NDCView* CPendingMapView::View()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetHoopsView() : nullptr;
}
