#pragma once

// The map's pick operators: a tap (NDCOpSelectAperture) or a dragged window
// (NDCOpSelectArea) selects kit geometry, which is resolved to the design
// object drawn there and handed to whoever waits for a pick. The view window
// installs one of them by its operator code (NDCMakeMapOperator).

#include "platform/graphics/HBase.h"
#include "tools/Pnt.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class NDCView;
class Object;

// Object kind codes the picking tells apart.
namespace NDCPickKind {
constexpr int Alignment = 1;
constexpr int StoredPoint = 6;
constexpr int PointGroup = 7;
constexpr int Spiral = 17, Curve = 18, Line = 19;
constexpr int CoordGeomElement = 21;
constexpr int Parcel = 48;
constexpr int DrawingItem = 61;
constexpr int CoordGeom = 66;
constexpr int Wrapper = 77;
} // namespace NDCPickKind

// What the picking asks of the program; the application fills these in.
// The defaults answer as a program without frame, figures or drawings.
struct NDCPickServices
{
    // DISPLAY switches MapPointSelect, MapLineSelect, MapDxfSelect and
    // MapToolbar.
    std::function<int(const QString& name)> displayFlag = [](const QString& name) {
        return name == QLatin1String("MapToolbar") ? 0 : 1;
    };
    // The main frame's UI mode.
    std::function<int()> frameMode = [] { return 3; };

    // The point of a group whose marker has the key; null when none.
    std::function<Object*(Object* group, hk::Key marker)> groupPointOfMarker;
    // A new stored point that a background drawing makes at its marker,
    // given kind 61; the caller owns it. Null when it cannot.
    std::function<Object*(Object* drawing, hk::Key marker)> drawingPointAtMarker;
    // The popup of candidates (items[0] is the title): the chosen candidate
    // counted without the title, -1 when cancelled.
    std::function<int(const QStringList& items, const QPoint& screen)> choosePopup;

    // Figures, handled by a node of theirs: the job's figure node of a drawn
    // piece (null when none), making it the current one (which opens the
    // line command bar), the code bar's hand-over while group codes are
    // active, and the first node of a figure built from the picked drawing
    // item.
    std::function<void*(hk::Key piece)> figureNodeOfKey;
    std::function<void(void* figure)> makeCurrentFigure;
    std::function<bool()> groupCodesActive = [] { return false; };
    std::function<void(void* figure)> codeBarFigure;
    std::function<void*(Object* drawing)> figureFromDrawing;
    // The stored point of the picked block insert (owned by the insert) and
    // the insert; null without DXF data or without that insert.
    std::function<Object*(void** insert)> blockInsertPoint;

    // Hand-over to the frame and the design document.
    std::function<void(Object* point, hk::Key key)> handPickedPoint;
    std::function<void(Object* object)> handPickedObject;
    std::function<void(void* figure)> handPickedFigure;
    std::function<void()> endWindowSelect;
    std::function<void(Object* point, void* blockInsert)> selectPoint;
    std::function<void(const Pnt& world)> showMapToolbar;
    std::function<void(Object* object)> setCurrentDesignObject;
    std::function<void(Object* object)> setWorkAreaObject;
    std::function<void()> showRoadTool;
    std::function<void(Object* parcel)> showParcelTool;
    std::function<void()> postRoadSettings;
    // The view window keeps the last pick position and picked object.
    std::function<void(const QPoint& screen)> setLastPickPosition;
    std::function<void(Object* object)> setPickedObject;
};
NDCPickServices& pickServices();

// The related-selection limit of the map window, set at initialisation; a
// tap's candidate list depends on it.
constexpr int kRelatedSelectionLimit = 5;

// The kind code of an object.
int NDCObjectKind(const Object* object);

class NDCOpSelectAperture : public HBaseOperator
{
public:
    NDCOpSelectAperture(HBaseView* view, int mode);
    ~NDCOpSelectAperture() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo&) override { return Ready; }
    HBaseOperator* Clone() override { return new NDCOpSelectAperture(GetView(), m_mode); }
    const char* GetName() override { return "Select Aperture"; }
    int GetMode() const { return m_mode; }

    // Hands a position to the map tool bar when it is switched on: the
    // stored point's own, else the tapped pixel in world coordinates.
    void SendToMapToolbar(const QPointF& pixel, Object* picked);

private:
    int m_mode;
};

class NDCOpSelectArea : public HBaseOperator
{
public:
    NDCOpSelectArea(HBaseView* view, int mode);
    ~NDCOpSelectArea() override;
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override { return new NDCOpSelectArea(GetView(), m_mode); }
    const char* GetName() override { return "Select By Window"; }
    int GetMode() const { return m_mode; }

private:
    int m_mode;
    QPointF m_corner1, m_corner2;
};

// The operator of a map operator code: 6 to 8 select by window, the others
// by tap.
HBaseOperator* NDCMakeMapOperator(NDCView* view, int code);
