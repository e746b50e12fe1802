#pragma once

// A small graphics view inside a dialog: the control owns one driver window
// of the kit, the dialog puts its geometry under it and drives the camera
// through these operations. The user drags the picture with the stylus and
// double-clicks to step out to the full map.

#include "platform/graphics/Kit.h"
#include "platform/mfc/Wnd.h"
#include "tools/Pnt.h"

class NDCView;

class CNDCControl : public CWnd
{
public:
    CNDCControl() = default;
    ~CNDCControl() override;

    // The view that makes the driver window; the program's main view unless set.
    void SetMapView(NDCView* view) { m_view = view; }

    // Creates the driver segment for this control's window; nothing before
    // the window exists or when it already has one.
    void AttachView();
    hk::Key GetSegmentKey() const { return m_segment; }
    int IsCreated() const { return m_created; }
    int IsDragging() const { return m_dragging; }

    void Redraw();
    void CenterOn(double x, double y);
    // Moves the camera to look at (x, y), keeping its zoom and direction.
    void CenterCamera(double x, double y);
    void FitCameraToBox(double xmin, double xmax, double ymin, double ymax, double margin, int stretched);
    void SetPhysicalSize();

    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnPaint(CDC& dc) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnLButtonDblClk(UINT flags, CPoint pt) override;
    // Fills the client area with the button face; always reports it erased.
    BOOL OnEraseBkgnd(CDC& dc);

private:
    NDCView* MapView() const;
    void RedrawThroughView();
    bool ToWorld(CPoint pt, hk::DPt* world) const;

    NDCView* m_view = nullptr;
    hk::Key m_segment = hk::InvalidKey;
    int m_created = 0;
    int m_dragging = 0;
    Pnt m_stored;
};
