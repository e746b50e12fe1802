#pragma once

// Model, view and operator classes of the kit: a model owns one segment of
// geometry; a view shows it through a window segment with its own scene and
// camera; operators receive the view's pointer events.

#include "platform/graphics/Kit.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

class QWidget;
class HBaseView;

class HBaseModel
{
public:
    HBaseModel();
    virtual ~HBaseModel();
    // Makes the model segment (under the include library). Safe to repeat.
    virtual void Init();
    // Removes everything from the model segment.
    virtual void Flush();
    hk::Key GetModelKey() const { return m_modelKey; }

private:
    hk::Key m_modelKey = hk::InvalidKey;
};

// One pointer event in window pixels. Flags: shift 4, control 2, left 16,
// middle 32, right 64. The same point is also had in window coordinates
// (-1..1 across the window, y up) and in the world of the view's scene
// (on the plane of the camera target).
class HEventInfo
{
public:
    enum Type {
        LButtonDown = 1, LButtonUp = 2, LButtonDblClk = 3, MButtonDown = 4, MButtonUp = 5, MouseMove = 10
    };
    enum Flag : unsigned { ControlFlag = 2, ShiftFlag = 4, LButtonFlag = 16, MButtonFlag = 32, RButtonFlag = 64 };
    HEventInfo(HBaseView* view = nullptr) : m_view(view) {}
    void SetPoint(Type type, double x, double y, unsigned flags)
    {
        m_type = type;
        m_pixel = QPointF(x, y);
        m_flags = flags;
    }
    // The same from window coordinates (the view must have a window).
    void SetWindowPoint(Type type, double x, double y, unsigned flags);
    HBaseView* GetView() const { return m_view; }
    Type GetType() const { return m_type; }
    QPointF GetPixel() const { return m_pixel; }
    unsigned GetFlags() const { return m_flags; }
    hk::DPt GetMouseWindowPos() const;
    hk::DPt GetMouseWorldPos() const;

private:
    HBaseView* m_view = nullptr;
    Type m_type = MouseMove;
    QPointF m_pixel;
    unsigned m_flags = 0;
};

// A mouse operator of a view. Handlers answer with a code: 0 not handled,
// 2 cancelled, 3 done.
class HBaseOperator
{
public:
    enum { NotHandled = 0, Cancel = 2, Ready = 3 };
    explicit HBaseOperator(HBaseView* view) : m_view(view) {}
    virtual ~HBaseOperator() = default;
    virtual int OnLButtonDown(HEventInfo&) { return NotHandled; }
    virtual int OnLButtonUp(HEventInfo&) { return NotHandled; }
    virtual int OnLButtonDblClk(HEventInfo&) { return NotHandled; }
    virtual int OnMButtonDown(HEventInfo&) { return NotHandled; }
    virtual int OnMButtonUp(HEventInfo&) { return NotHandled; }
    // A new operator of the same kind on the same view.
    virtual HBaseOperator* Clone() { return new HBaseOperator(m_view); }
    virtual const char* GetName() { return "Base Operator"; }
    virtual int OnLButtonDownAndMove(HEventInfo&) { return NotHandled; }
    virtual int OnMButtonDownAndMove(HEventInfo&) { return NotHandled; }
    // A move goes on to the drag of the button it holds: the left button's
    // first, else the middle one's.
    virtual int OnMouseMove(HEventInfo& event);
    virtual bool WantsCapture() const { return true; }
    bool OperatorStarted() const { return m_started; }
    void SetOperatorStarted(bool s) { m_started = s; }
    HBaseView* GetView() const { return m_view; }
    // The point of the button press and the latest point of the drag.
    hk::DPt& GetFirstPoint() { return m_firstPoint; }
    hk::DPt& GetNewPoint() { return m_newPoint; }

private:
    HBaseView* m_view;
    bool m_started = false;
    hk::DPt m_firstPoint, m_newPoint;
};

// The view's set of selected items.
class HSelectionSet
{
public:
    explicit HSelectionSet(HBaseView* view) : m_view(view) {}
    // The view's picture shows the selected items in the highlight colour.
    void Init() { DeSelectAll(); }
    void Select(hk::Key key);
    void DeSelect(hk::Key key);
    void DeSelectAll();
    bool IsSelected(hk::Key key) const;
    int GetSize() const { return int(m_keys.size()); }
    hk::Key GetAt(int i) const { return i >= 0 && i < GetSize() ? m_keys[size_t(i)] : hk::InvalidKey; }
    // How selected items are highlighted: one colour for markers, lines and
    // faces, and the marker and line size factors.
    void SetHighlight(const QColor& colour, double markerSize, double lineWeight)
    {
        m_highlight = colour;
        m_highlightMarkerSize = markerSize;
        m_highlightLineWeight = lineWeight;
        ShowHighlight();
    }
    QColor GetHighlightColour() const { return m_highlight; }
    double GetHighlightMarkerSize() const { return m_highlightMarkerSize; }
    double GetHighlightLineWeight() const { return m_highlightLineWeight; }

private:
    void ShowHighlight() const;
    HBaseView* m_view;
    std::vector<hk::Key> m_keys;
    QColor m_highlight{255, 0, 0};
    double m_highlightMarkerSize = 1.0;
    double m_highlightLineWeight = 1.0;
};

class HBaseView
{
public:
    // alias names the view's window segment (e.g. "?project"); the driver
    // name is kept for the record; the window may be null and attached later.
    HBaseView(HBaseModel* model, const QString& alias, const QString& driver, const QString& instance,
              QWidget* window);
    virtual ~HBaseView();
    // Builds the scene segment, includes the model, sets the camera.
    virtual void Init();

    HBaseModel* GetModel() const { return m_model; }
    hk::Key GetViewKey() const { return m_windowKey; }
    hk::Key GetSceneKey() const { return m_sceneKey; }
    hk::Key GetConstructionKey() const { return m_constructionKey; }
    hk::Key GetWindowspaceKey() const { return m_windowspaceKey; }
    hk::Key GetLightsKey() const { return m_lightKey; }

    void AttachWidget(QWidget* widget);
    QWidget* GetWidget() const { return m_widget; }
    void SetWindowSize(QSize size);
    QImage RenderImage();
    void Update();

    HBaseOperator* GetOperator() const { return m_operator; }
    void SetOperator(HBaseOperator* op) { m_operator = op; }
    HSelectionSet* GetSelection() const { return m_selection; }
    void SetSelection(HSelectionSet* s) { m_selection = s; }
    void SetAxisMode(int mode) { m_axisMode = mode; }
    int GetAxisMode() const { return m_axisMode; }
    void SetSmoothTransition(bool on) { m_smooth = on; }
    bool GetSmoothTransition() const { return m_smooth; }
    // The view-direction code of the camera (2 is the plan view).
    void SetViewMode(int mode) { m_viewMode = mode; }
    int GetViewMode() const { return m_viewMode; }
    // The scene camera's projection: 1 perspective, 2 orthographic; other
    // values are kept and change nothing.
    enum { ProjPerspective = 1, ProjOrthographic = 2 };
    void SetProjMode(int mode);
    int GetProjMode() const { return m_projMode; }
    // 1 right-handed (the kit's only world here), 0 left.
    int GetHandedness() const { return 1; }
    // Listeners of camera moves; the base only counts them.
    virtual void CameraPositionChanged(bool /*emitMessage*/, bool /*smooth*/) { ++m_cameraChanges; }
    int CameraChangeCount() const { return m_cameraChanges; }

private:
    HBaseModel* m_model;
    QString m_alias;
    QString m_driver;
    QWidget* m_widget = nullptr;
    hk::Key m_windowKey = hk::InvalidKey;
    hk::Key m_sceneKey = hk::InvalidKey;
    hk::Key m_constructionKey = hk::InvalidKey;
    hk::Key m_windowspaceKey = hk::InvalidKey;
    hk::Key m_lightKey = hk::InvalidKey;
    HBaseOperator* m_operator = nullptr;
    HSelectionSet* m_selection = nullptr;
    int m_axisMode = 0;
    bool m_smooth = false;
    int m_viewMode = 2;
    int m_projMode = ProjOrthographic;
    int m_cameraChanges = 0;
};

// The kit's own zoom window: the dragged rectangle, in whatever direction
// the camera looks, fills the view. The rectangle is drawn in the view's
// window space while it is dragged; a click without a drag changes nothing.
class HOpCameraZoomBox : public HBaseOperator
{
public:
    explicit HOpCameraZoomBox(HBaseView* view) : HBaseOperator(view) {}
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override { return new HOpCameraZoomBox(GetView()); }
    const char* GetName() override { return "Camera Zoom Box"; }

private:
    void ClearBand();
};
