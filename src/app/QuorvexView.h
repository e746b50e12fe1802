#pragma once

#include "frame/FrameInterfaces.h"
#include "platform/mfc/DocView.h"

#include <QPoint>

#include <array>
#include <memory>

class CgPoint;
class HBaseOperator;
class HEventInfo;
class NDCModel;
class NDCView;
class QObject;

// The single map and 3D view window. It draws nothing itself: at its first
// activation it makes the map view on its own widget and hands it to the
// application, then passes pointer input to the map's current operator,
// switches operators, and keeps a short history of cameras.
class CQuorvexView : public CView, public IMapViewControl
{
public:
    // Which kind of operator the window installed last (the cursor follows it).
    enum OperatorKind { KindNone = 0, KindZoom = 1, KindZoomBox = 2, KindPick = 4, KindPan = 6 };
    static constexpr int HistorySize = 10;
    // One camera as the map view reports it.
    struct CameraEntry
    {
        float position[3] = {};
        float target[3] = {};
        float field[2] = {};
    };

    CQuorvexView();
    ~CQuorvexView() override;

    BOOL Create(CWnd* parent, const CRect& rect, UINT id = 0, const QString& text = QString()) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC* dc) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMButtonDown(UINT flags, CPoint pt) override;
    void OnMButtonUp(UINT flags, CPoint pt) override;

    // ---- operators
    // 0-5 and 10 pick by tap, 6-8 select by window, others keep the operator.
    void SetOperator(int code);
    // Leaves a camera tool for the selection operator of the stored code.
    void RestoreOperator();
    void SetPanOperator(int on) override;
    void SetZoomOperator(int on) override;
    void SetZoomBoxOperator(int on) override;
    void SetOrbitOperator(int on) override;
    void ResetView() override;
    void CameraHistory(int push) override;
    QWidget* ViewWidget() const override { return GetWidget(); }
    void CreateGraphicsView(NDCModel* model);

    // ---- picks (set by the map's pick operators)
    void SetPickedPoint(CgPoint* point);
    void SetPickedPosition(const QPoint* position);
    // Null once the point no longer exists.
    CgPoint* GetPickedPoint() const;
    QPoint GetPickedPosition() const { return m_pickedPosition; }

    // ---- state
    int GetOperatorCode() const { return m_operatorCode; }
    int GetOperatorKind() const { return m_operatorKind; }
    BOOL IsActive() const { return m_active; }
    int GetHistoryTop() const { return m_historyTop; }
    const CameraEntry& GetHistoryEntry(int i) const { return m_history[size_t(i)]; }
    bool IsMiddlePanActive() const { return m_middlePanActive; }
    HBaseOperator* GetMiddlePanOperator() const { return m_middlePan.get(); }

    // The window's WM_SETCURSOR: the cursor of the operator kind; TRUE
    // when it set one.
    BOOL OnSetCursor();
    // The window's WM_PAINT and WM_MOVE (WM_SIZE comes through OnSize).
    void OnPaintMessage();
    void OnMoveMessage();

protected:
    // Every operator the window installs is made here; null when it cannot
    // be made, which leaves the current one in place.
    enum class OperatorType { Pick, Area, Pan, Zoom, ZoomBox, KitZoomBox, Orbit };
    virtual HBaseOperator* MakeOperator(OperatorType type, int mode);

private:
    NDCView* View() const;
    // Hands a mouse event of the kit's type to op, taking or releasing the
    // capture as op asks.
    enum class Capture { Keep, Take, Release };
    void Deliver(HBaseOperator* op, int type, UINT flags, CPoint pt, Capture capture);
    void DefaultMouse(UINT message, UINT flags, CPoint pt);
    bool InstallCameraTool(OperatorType type, int toolCode, int kind, int promptText);
    void KeepAboveInputPanel();
    void SizeOrMove(UINT message);
    void DropMiddlePan();
    void InstallPaintFilter();

    // One window per run: these stand for the program-wide start states.
    bool m_viewPending = true;        // until the map view is made
    bool m_firstActivation = true;    // until the first activation
    bool m_skipNextPush = true;       // until the first ResetView
    bool m_leftPressed = false;       // a left press in this window, until its release

    QPoint m_pickedPosition;
    CgPoint* m_pickedPoint = nullptr;
    int m_operatorCode = 1;
    int m_operatorKind = KindNone;
    BOOL m_active = FALSE;
    int m_historyTop = -1;
    std::array<CameraEntry, HistorySize> m_history{};
    bool m_middlePanActive = false;
    std::unique_ptr<HBaseOperator> m_middlePan; // only while the middle button is down

    // The panel state the main window was last placed for.
    struct Placement
    {
        bool open = false;
        int panelHeight = -1, width = -1, height = -1;
        bool operator==(const Placement&) const = default;
    };
    Placement m_placedFor;
    bool m_placed = false;
    // Paints caused by the window's own redraw draw no second time.
    int m_redrawsAtLastPaint = -1;
    bool m_paintRedrew = false;
    std::unique_ptr<QObject> m_paintFilter;
};
