// The map's tap and window pick operators on a small scene: job points,
// a background point group, figure lines, alignment and parcel elements and
// a drawing layer with a point, a polyline and a block insert. Taps go in at
// the pixels the camera puts the items at; what each mode hands over is
// recorded through the pick services.

#include "MapViewFixture.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "tools/lx/CoordGeom.h"
#include "tools/lx/DXFObject.h"
#include "tools/lx/Line.h"
#include "tools/lx/Parcel.h"
#include "tools/lx/PointType.h"
#include "view/NDCPickOperators.h"
#include "view/SceneAccess.h"

#include <gtest/gtest.h>

#include <QHash>

#include <memory>
#include <vector>

namespace {

// The test log tells objects apart by this text: a point gives its own name, another object its
// numeric kind, and null gives "none". An alignment therefore shows up as "kind1" and a parcel as
// "kind48" in the expected lists.
QString NameOf(Object* o)
{
    if (auto* p = dynamic_cast<PointType*>(o))
        return p->getName();
    return o ? QStringLiteral("kind%1").arg(o->getKind()) : QStringLiteral("none");
}

// Fixture for the pick tests. It builds one scene, fills the shared pick services with callbacks
// that write to log, and offers Tap and Window, which drive a new operator with mouse events and
// return what was logged.
class Picking : public MapViewTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the camera, the scene and the model key used
        // below all belong to the view and model it prepares.
        MapViewTest::SetUp();
        // 640 pixels across 100 units and 480 across 75 both give 6.4 pixels a unit. The tests
        // rely on this scale when they place items close enough to fall under one tap.
        view.SetWindowSize(QSize(640, 480));
        hk::Camera c;
        c.position = {0, 0, 1000};
        c.width = 100;
        c.height = 75;
        // A fatal failure here leaves SetUp before the scene is built, and the test body is then
        // skipped, though TearDown still runs.
        ASSERT_TRUE(view.ApplyCamera(view.GetSceneKey(), c));
        BuildScene();
        Services();
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, and the services and the picked key outlive it. Both
        // are reset so that the next test cannot call into a destroyed fixture or see an old key.
        pickServices() = NDCPickServices();
        SetPickedGeometryKey(0);
        view.ReplaceOperator(nullptr);
        MapViewTest::TearDown();
    }

    // A segment under the model carrying an object, opened.
    hk::Key Open(const char* name, Object* object)
    {
        // Two segments are left open, the model and the named child, so whatever is inserted next
        // lands in the child. Each call needs one Close before another segment is opened this way.
        hk::OpenSegmentByKey(model.GetModelKey());
        const hk::Key key = hk::OpenSegment(QString::fromLatin1(name));
        // The object is stored as a bare pointer in user index 0. This is how a picked key leads
        // back to a model object; with null, as for "raw", the segment carries none.
        if (object)
            hk::SetUserIndex(0, object);
        return key;
    }
    // Undoes both opens made by Open, the child first and then the model.
    void Close()
    {
        hk::CloseSegment();
        hk::CloseSegment();
    }
    // Makes a point in the data and its marker in the scene together. It must run between Open and
    // Close for the same group, since the marker goes into whichever segment is open.
    CgPoint* Point(CgPoints& group, const char* name, const char* desc, double x, double y)
    {
        auto* p = new CgPoint(&group);
        p->setName(QString::fromLatin1(name));
        p->setDesc(QString::fromLatin1(desc));
        p->setEasting(x);
        p->setNorthing(y);
        owned.emplace_back(p);
        // The marker key is the only link from the drawn marker to its point, as the segment
        // itself names just the group. groupPointOfMarker looks it up here.
        markers.insert(hk::InsertMarker(float(x), float(y), 0), p);
        return p;
    }
    hk::Key Line(float x1, float y1, float x2, float y2) { return hk::InsertLine(x1, y1, 0, x2, y2, 0); }

    void BuildScene()
    {
        // The kinds decide how a picked element is treated, together with the parent chain set up
        // in the member declarations. They are set before the segments that refer to these objects
        // are made.
        align.setKind(NDCPickKind::Alignment);
        geoms.setKind(NDCPickKind::CoordGeom);
        element.setKind(NDCPickKind::CoordGeomElement);
        line.setKind(NDCPickKind::Line);
        parcel.setKind(NDCPickKind::Parcel);
        wrapper.setKind(NDCPickKind::Wrapper);
        wrappedElement.setKind(NDCPickKind::CoordGeomElement);
        parcelElement.setKind(NDCPickKind::CoordGeomElement);

        Open("jobpoints", &job);
        // P1 and P2 lie 0.05 units apart, about a third of a pixel, so a tap on one also finds the
        // other. P3 stands alone and serves the tests that need a single candidate.
        Point(job, "P1", "fence", 10, 10);
        Point(job, "P2", "gate", 10.05, 10);
        p3 = Point(job, "P3", "tree", -20, 15);
        Close();
        Open("designpoints", &design);
        Point(design, "D1", "design", 30, -10);
        Close();
        Open("figures", &job);
        figureLine = Line(-40, 30, -20, 30);
        Close();
        Open("alignment", &element);
        Line(-40, -30, -40, -10);
        Close();
        Open("alignmentline", &line);
        Line(-35, -30, -35, -10);
        Close();
        // This element's parent is a wrapper directly under the alignment, while the one at x =
        // -40 hangs under a coordinate geometry. A general pick asks for road settings only for
        // the wrapped one.
        Open("wrapped", &wrappedElement);
        Line(-45, -30, -45, -10);
        Close();
        Open("raw", nullptr);
        // The raw pick takes only items whose segment sets its own selectability, so this line is
        // what makes the marker at (0, -10) reachable in mode 5.
        hk::SetSelectability("markers=on");
        hk::InsertMarker(0, -10, 0);
        Close();
        Open("parcel", &parcelElement);
        Line(40, 20, 45, 30);
        Close();
        Open("drawing", &drawing);
        drawingMarker = hk::InsertMarker(20, -25, 0);
        drawingLine = Line(0, -30, 10, -30);
        // The drawing only refers to the block. The marker added to the library segment below
        // appears through this reference, and a tap on it reports the include as the picked key,
        // not the marker.
        hk::IncludeSegment(QStringLiteral("?include library/block/dxf0/MANHOLE"));
        Close();
        hk::OpenSegment(QStringLiteral("?include library/block/dxf0/MANHOLE"));
        hk::InsertMarker(-10, -20, 0);
        hk::CloseSegment();
    }

    void Services()
    {
        NDCPickServices& s = pickServices();
        // A flag that a test has not set counts as on, except MapToolbar, which counts as off.
        // Without that exception, taps on empty ground would log a tool bar entry in most cases.
        s.displayFlag = [this](const QString& name) { return flags.value(name, name == "MapToolbar" ? 0 : 1); };
        s.frameMode = [this] { return frameMode; };
        // A marker yields its point only when that point's parent is the group asked about, so a
        // marker known under another group gives null.
        s.groupPointOfMarker = [this](Object* group, hk::Key marker) -> Object* {
            CgPoint* p = markers.value(marker);
            return p && p->getParent() == group ? p : nullptr;
        };
        // A new point is made on each call, so the tests recognise it by its name and not by its
        // address.
        s.drawingPointAtMarker = [this](Object* d, hk::Key marker) -> Object* {
            if (d != &drawing || marker != drawingMarker)
                return nullptr;
            auto* p = new CgPoint;
            p->setName("DXF Point");
            return p;
        };
        // Records the list offered and returns the preset answer. The answer counts from the first
        // candidate, not from the title: 0 means items[1], and -1 means cancelled.
        s.choosePopup = [this](const QStringList& items, const QPoint&) {
            popups.push_back(items);
            return popupAnswer;
        };
        s.figureNodeOfKey = [this](hk::Key key) -> void* { return key == figureLine ? &figureNode : nullptr; };
        s.makeCurrentFigure = [this](void* f) { log << "current " + FigureName(f); };
        s.groupCodesActive = [this] { return groupCodes; };
        s.codeBarFigure = [this](void* f) { log << "codebar " + FigureName(f); };
        // The drawing alone does not say which polyline was hit, so this reads the shared picked
        // key. That key must already be set when the operator asks for the figure.
        s.figureFromDrawing = [this](Object* d) -> void* {
            return d == &drawing && PickedGeometryKey() == drawingLine ? &drawingFigure : nullptr;
        };
        // Answers only when the picked key is an include, and then also passes out the insert
        // token. selectPoint compares that token to log "with insert".
        s.blockInsertPoint = [this](void** insert) -> Object* {
            if (hk::ShowKeyType(PickedGeometryKey()) != "include")
                return nullptr;
            *insert = &insertToken;
            return &insertPoint;
        };
        // A null point means a raw pick, so the type of the key is logged instead of a name.
        s.handPickedPoint = [this](Object* p, hk::Key key) {
            log << (p ? "point " + NameOf(p) : "raw " + hk::ShowKeyType(key));
        };
        s.handPickedObject = [this](Object* o) { log << "object " + NameOf(o); };
        s.handPickedFigure = [this](void* f) { log << "figure " + FigureName(f); };
        s.endWindowSelect = [this] { log << "end"; };
        s.selectPoint = [this](Object* p, void* insert) {
            log << "select " + NameOf(p) + (insert == &insertToken ? " with insert" : "");
        };
        s.showMapToolbar = [this](const Pnt& w) {
            log << QString::asprintf("maptoolbar %.1f %.1f", w.GetX(), w.GetY());
        };
        s.setCurrentDesignObject = [this](Object* o) { log << "design " + NameOf(o); };
        s.setWorkAreaObject = [this](Object* o) { log << "workarea " + NameOf(o); };
        s.showRoadTool = [this] { log << "road"; };
        s.showParcelTool = [this](Object* o) { log << "parcel " + NameOf(o); };
        s.postRoadSettings = [this] { log << "settings"; };
    }
    // Figures are opaque pointers here. The fixture's int members serve only as distinct
    // addresses, and any other pointer, null included, gives "?".
    QString FigureName(void* f) const
    {
        return f == &figureNode ? "jobfigure" : f == &drawingFigure ? "drawingfigure" : "?";
    }

    // Converts through the camera rather than by fixed numbers, so taps follow the items if the
    // camera in SetUp changes. The result may be a fraction of a pixel.
    QPointF Pixel(double x, double y)
    {
        hk::DPt out;
        EXPECT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "world", {x, y, 0}, "local pixels", &out));
        return {out.x, out.y};
    }
    // The default flags stand for a plain press; the window tests pass 16 | 4 for the same press
    // with shift held.
    HEventInfo Event(HEventInfo::Type type, QPointF pixel, unsigned flags = 16)
    {
        HEventInfo e(&view);
        e.SetPoint(type, pixel.x(), pixel.y(), flags);
        return e;
    }
    // Installs a new operator for each tap, so no operator state carries over from an earlier one.
    // The pick happens on the button press alone, and the operator must be Ready again straight
    // after it. The popups list is not cleared, so it counts over several taps.
    QStringList Tap(int mode, double x, double y)
    {
        log.clear();
        view.ReplaceOperator(NDCMakeMapOperator(&view, mode));
        HEventInfo e = Event(HEventInfo::LButtonDown, Pixel(x, y));
        EXPECT_EQ(view.GetOperator()->OnLButtonDown(e), HBaseOperator::Ready);
        return log;
    }
    // Plays a full drag from a to b. Hand-over is finished by the button release, and only that
    // step is checked for Ready. The view's selection set is left as it is, so a caller can
    // inspect it or extend it with a shift window.
    QStringList Window(int mode, QPointF a, QPointF b, unsigned flags = 16)
    {
        log.clear();
        view.ReplaceOperator(NDCMakeMapOperator(&view, mode));
        HBaseOperator* op = view.GetOperator();
        HEventInfo down = Event(HEventInfo::LButtonDown, a, flags);
        op->OnLButtonDown(down);
        HEventInfo move = Event(HEventInfo::MouseMove, b, flags);
        op->OnLButtonDownAndMove(move);
        HEventInfo up = Event(HEventInfo::LButtonUp, b, flags);
        EXPECT_EQ(op->OnLButtonUp(up), HBaseOperator::Ready);
        return log;
    }

    CgPoints job, design;
    DXFObject drawing;
    // Each object names its parent, giving line under element under geoms under align. Members are
    // built in this order and destroyed in reverse, so a parent exists for as long as its children
    // do.
    Object align, geoms{&align}, element{&geoms}, line{&element};
    Object parcel, parcelElement{&parcel};
    Object wrapper{&align}, wrappedElement{&wrapper};
    // Declared after job and design, so their points are destroyed before the groups they name as
    // parent.
    std::vector<std::unique_ptr<CgPoint>> owned;
    QHash<hk::Key, CgPoint*> markers;
    CgPoint* p3 = nullptr;
    hk::Key figureLine = 0, drawingMarker = 0, drawingLine = 0;
    int figureNode = 0, drawingFigure = 0, insertToken = 0;
    CgPoint insertPoint;
    QHash<QString, int> flags;
    // Stands for the tool active in the frame. The case table replaces it row by row; the other
    // tests run with 3.
    int frameMode = 3;
    bool groupCodes = false;
    int popupAnswer = -1;
    std::vector<QStringList> popups;
    QStringList log;
};

TEST_F(Picking, WhatEachModeHandsOver)
{
    insertPoint.setName("Insert");
    struct Case
    {
        const char* name;
        int mode, frame;
        double x, y;
        QStringList expected;
        // Flags that differ from the defaults for this row only.
        QHash<QString, int> flags = {};
    };
    // Expected lists are compared in order, so a row also fixes the sequence of calls. Several
    // rows repeat a spot and change one input: the alignment's line opens the road tool under
    // frame mode 3 but does nothing under 12, and P3 is handed over in mode 2 under frame mode 3
    // but selected under 5.
    const Case cases[] = {
        {"general pick selects a job point", 1, 3, -20, 15, {"select P3"}},
        {"point pick hands the point over", 2, 3, -20, 15, {"point P3"}},
        {"point pick under the point tool selects", 2, 5, -20, 15, {"select P3"}},
        {"points and lines hands the point over", 4, 3, -20, 15, {"point P3"}},
        {"a design point is a point too", 2, 3, 30, -10, {"point D1"}},
        {"point pick ignores figure lines", 2, 3, -30, 30, {}},
        {"line pick hands the figure over", 3, 3, -30, 30, {"current jobfigure", "figure jobfigure"}},
        {"general pick only makes it current", 1, 3, -30, 30, {"current jobfigure"}},
        {"line pick ignores points", 3, 3, -20, 15, {}},
        {"design pick hands over the alignment", 10, 3, -40, -20, {"design kind1", "object kind1"}},
        {"design pick of a point clears the design object", 10, 3, -20, 15,
         {"design none", "workarea none", "select P3"}},
        {"an alignment's line opens the road tool", 1, 3, -35, -20, {"design kind1", "road"}},
        {"not under the offset tool", 1, 12, -35, -20, {}},
        {"an element of a coordinate geometry is not an alignment's own", 1, 3, -40, -20, {}},
        {"an alignment's own element asks for road settings", 1, 3, -45, -20, {"design kind1", "settings"}},
        {"a parcel element opens the parcel tool", 1, 3, 42.5, 25, {"parcel kind48"}},
        {"a drawing point is a point", 1, 3, 20, -25, {"select DXF Point"}},
        {"a drawing point handed to a point pick", 2, 3, 20, -25, {"point DXF Point"}},
        {"drawing points switched off", 2, 3, 20, -25, {}, {{"MapDxfSelect", 0}}},
        {"a drawing polyline becomes a figure", 3, 3, 5, -30, {"current drawingfigure", "figure drawingfigure"}},
        {"a block insert gives its point", 1, 3, -10, -20, {"select Insert with insert"}},
        {"raw pick hands the key", 5, 3, 0, -10, {"raw marker"}},
        {"raw pick: only what sets its own selectability", 5, 3, -20, 15, {}},
        {"no selection at all", 0, 3, -20, 15, {}},
        {"map tool bar mode sends the point's position", 1, 19, -20, 15, {"maptoolbar -20.0 15.0"},
         {{"MapToolbar", 1}}},
        {"nothing under the tap goes to the map tool bar", 1, 3, 12, 33, {"maptoolbar 12.0 33.0"},
         {{"MapToolbar", 1}}},
        {"nothing under the tap, map tool bar off", 1, 3, 12, 33, {}},
        {"nothing under the tap under the road tool", 1, 30, 12, 33, {"workarea none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole set, so a switch turned off by one row, such as MapDxfSelect, is back
        // at its default for the next.
        flags = c.flags;
        frameMode = c.frame;
        EXPECT_EQ(Tap(c.mode, c.x, c.y), c.expected);
        // A tap hands its item over through the services and leaves nothing in the highlighted
        // selection.
        EXPECT_EQ(view.GetSelection()->GetSize(), 0);
    }
}

TEST_F(Picking, GroupCodesTakeTheFigureInsteadOfTheFrame)
{
    groupCodes = true;
    // The figure still becomes current first; only the last step changes, from "figure" to
    // "codebar".
    EXPECT_EQ(Tap(3, -30, 30), QStringList({"current jobfigure", "codebar jobfigure"}));
}

TEST_F(Picking, TwoPointsUnderOneTapAskWhichOne)
{
    popupAnswer = 1; // the second entry
    // x = 10.02 lies between P1 at 10 and P2 at 10.05, well under a pixel from both, so neither
    // can be preferred and the popup must decide.
    const QStringList handed = Tap(2, 10.02, 10);
    ASSERT_EQ(popups.size(), 1u);
    QStringList items = popups[0];
    ASSERT_EQ(items.size(), 3);
    // The order of the candidates is not fixed, so the expected name is read from the list itself:
    // answer 1 is items[2], after the title, and "P2 : gate" gives "P2". This must come before
    // takeFirst shifts the entries.
    EXPECT_EQ(handed, QStringList({"point " + items[2].section(" : ", 0, 0)}));
    EXPECT_EQ(items.takeFirst(), "Multiple Points");
    items.sort();
    EXPECT_EQ(items, QStringList({"P1 : fence", "P2 : gate"}));

    popupAnswer = -1; // cancelled: nothing
    EXPECT_EQ(Tap(2, 10.02, 10), QStringList());
    EXPECT_EQ(popups.size(), 2u);
}

TEST_F(Picking, MoreThanFifteenCandidatesListTheFirstFifteen)
{
    CgPoints crowd;
    Open("crowd", &crowd);
    // The twenty points span 0.19 units, a little over one pixel, so one tap covers the whole row.
    for (int i = 0; i < 20; ++i)
        Point(crowd, QString("C%1").arg(i).toLatin1().constData(), "c", -40 + 0.01 * i, -40);
    Close();
    hk::OpenSegmentByKey(view.GetViewKey());
    // A limit of 30 leaves room for all twenty candidates, so the cut to fifteen is not caused by
    // this setting.
    hk::SetHeuristics("related selection limit=30");
    hk::CloseSegment();
    // The last valid answer: entries count from 0, so 14 is the fifteenth candidate, at index 15
    // behind the title.
    popupAnswer = 14;
    const QStringList handed = Tap(2, -39.9, -40);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].size(), 16);
    EXPECT_EQ(popups[0][0], "Multiple Points");
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0], "point " + popups[0][15].section(" : ", 0, 0));
}

TEST_F(Picking, WindowSelection)
{
    // Around P1, P2 and P3 and the figure line.
    const QPointF a = Pixel(-45, 35), b = Pixel(15, 5);
    // The view reports the points in its own order; the end comes last.
    QStringList points = Window(6, a, b);
    // Stops here if nothing was logged, because takeLast needs a non-empty list.
    ASSERT_FALSE(points.isEmpty());
    EXPECT_EQ(points.takeLast(), "end");
    points.sort();
    EXPECT_EQ(points, QStringList({"point P1", "point P2", "point P3"}));
    EXPECT_EQ(Window(7, a, b), QStringList({"figure jobfigure", "end"}));
    const QStringList both = Window(8, a, b);
    // Three points, one figure and the end. Only the count and the figure are checked, as the
    // order is the view's own.
    EXPECT_EQ(both.size(), 5);
    EXPECT_TRUE(both.contains("figure jobfigure"));
    // An empty window still reports its end, so the receiver learns that the selection is over.
    EXPECT_EQ(Window(6, Pixel(0, 0), Pixel(5, 5)), QStringList({"end"}));

    // With shift the points join the highlighted selection and nothing is
    // handed over; a second shift window keeps them.
    EXPECT_EQ(Window(6, a, b, 16 | 4), QStringList({"end"}));
    EXPECT_EQ(view.GetSelection()->GetSize(), 3);
    Window(6, Pixel(25, -5), Pixel(35, -15), 16 | 4);
    // The three job points from the first shift window plus D1 from the second.
    EXPECT_EQ(view.GetSelection()->GetSize(), 4);
    // A plain window starts afresh.
    EXPECT_EQ(Window(6, Pixel(25, -5), Pixel(35, -15)), QStringList({"point D1", "end"}));
}

// A window selection must not leave anything behind that hides points from the next tap. The tap
// is the same as in the two-point test and must again offer the title and both points.
TEST_F(Picking, ATapAfterAWindowStillGetsItsCandidates)
{
    Window(6, Pixel(-45, 35), Pixel(15, 5));
    popupAnswer = 0;
    const QStringList handed = Tap(2, 10.02, 10);
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_EQ(popups[0].size(), 3);
    EXPECT_EQ(handed, QStringList({"point " + popups[0][1].section(" : ", 0, 0)}));
}

TEST_F(Picking, AnObjectThatIsGoneIsNeverFollowed)
{
    auto gone = std::make_unique<CgPoints>();
    Open("gone", gone.get());
    const hk::Key marker = hk::InsertMarker(0, 25, 0);
    const hk::Key segment = hk::ShowOwnerByKey(marker);
    Close();
    // Shows that the lookup works while the group is alive, so the null results below come from
    // its deletion and not from a wrong key.
    EXPECT_EQ(view.FindPickedObject(marker), gone.get());
    gone.reset(); // the segment keeps the stale pointer
    EXPECT_EQ(view.FindPickedObject(marker), nullptr);
    // The segment key is checked too, as it leads to the same stale pointer without going through
    // the marker.
    EXPECT_EQ(view.FindPickedObject(segment), nullptr);
    flags["MapToolbar"] = 1;
    // The marker is still drawn at this spot, but with its object gone the tap counts as one on
    // empty ground. The flag is switched on to make that visible in the log.
    EXPECT_EQ(Tap(1, 0, 25), QStringList({"maptoolbar 0.0 25.0"}));
}

TEST_F(Picking, OperatorsByCodeAndTheBlueHighlight)
{
    for (int code : {0, 1, 2, 3, 4, 5, 10, 6, 7, 8}) {
        SCOPED_TRACE(code);
        HBaseOperator* op = NDCMakeMapOperator(&view, code);
        view.ReplaceOperator(op);
        // Codes 6 to 8 make the window operator and the others in the list the tap operator. The
        // casts check the actual class, and GetMode checks that the code was passed on unchanged.
        if (code >= 6 && code <= 8) {
            auto* area = dynamic_cast<NDCOpSelectArea*>(op);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->GetMode(), code);
            EXPECT_STREQ(op->GetName(), "Select By Window");
        } else {
            auto* tap = dynamic_cast<NDCOpSelectAperture*>(op);
            ASSERT_NE(tap, nullptr);
            EXPECT_EQ(tap->GetMode(), code);
        }
    }
    view.ReplaceOperator(NDCMakeMapOperator(&view, 2));
    const HSelectionSet* set = view.GetSelection();
    // The comparison includes the alpha value, so opaque blue would not match.
    EXPECT_EQ(set->GetHighlightColour(), QColor(0, 0, 255, 0));
    EXPECT_EQ(set->GetHighlightMarkerSize(), 2.0);
    EXPECT_EQ(set->GetHighlightLineWeight(), 0.5);
}

TEST_F(Picking, GeneralPickFollowsTheSelectSwitches)
{
    // Each switch must silence its own kind of item and leave the other alone. MapToolbar stays
    // off, so a refused item gives an empty log and not a tool bar entry.
    flags["MapPointSelect"] = 0;
    EXPECT_EQ(Tap(1, -20, 15), QStringList());
    EXPECT_EQ(Tap(1, -30, 30), QStringList({"current jobfigure"}));
    flags["MapPointSelect"] = 1;
    flags["MapLineSelect"] = 0;
    EXPECT_EQ(Tap(1, -30, 30), QStringList());
    EXPECT_EQ(Tap(1, -20, 15), QStringList({"select P3"}));
}

} // namespace

// Pure highlight-blue pixels within r pixels of a point (the whole picture
// when r is 0).
int BluePixels(const QImage& img, QPointF at = {}, int r = 0)
{
    const QRect box = r ? QRect(int(at.x()) - r, int(at.y()) - r, 2 * r + 1, 2 * r + 1) : img.rect();
    int n = 0;
    // The box is clipped to the picture, so a point near the edge causes no read outside it.
    // bottom() and right() are the last pixels inside the box, hence the inclusive comparison.
    for (int y = std::max(0, box.top()); y <= std::min(img.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(img.width() - 1, box.right()); ++x)
            n += (img.pixel(x, y) & 0xffffff) == 0x0000ff;
    return n;
}

TEST_F(Picking, SelectedItemsAreDrawnInTheHighlightColour)
{
    // The later counts mean something only if the unselected scene has no such pixels.
    ASSERT_EQ(BluePixels(view.RenderImage()), 0) << "the scene itself must show no highlight blue";
    // Shift-window the three job points: they, and only they, turn blue.
    Window(6, Pixel(-45, 35), Pixel(15, 5), 16 | 4);
    ASSERT_EQ(view.GetSelection()->GetSize(), 3);
    QImage img = view.RenderImage();
    // P1 and P2 overlap on screen, so one box at (10, 10) covers both.
    for (QPointF p : {Pixel(10, 10), Pixel(-20, 15)})
        EXPECT_GT(BluePixels(img, p, 8), 20) << p.x() << "," << p.y();
    // The two boxes are 25 pixels wide and about 192 apart, so no pixel is counted twice. If their
    // sum equals the count for the whole picture, nothing else is highlighted.
    const int onPoints = BluePixels(img, Pixel(10, 10), 12) + BluePixels(img, Pixel(-20, 15), 12);
    EXPECT_EQ(BluePixels(img), onPoints) << "blue away from the selected points";
    EXPECT_EQ(BluePixels(img, Pixel(30, -10), 8), 0);
    // The figure line lay inside the window as well, but mode 6 takes points only.
    EXPECT_EQ(BluePixels(img, Pixel(-30, 30), 4), 0);

    // A figure line the same way: blue along it, the points go back.
    Window(7, Pixel(-45, 35), Pixel(-15, 25), 16);
    // The plain window before this one drops the three points; this one with shift then puts the
    // line into the highlighted selection. Without the first, the points would stay and the size
    // would not be 1.
    Window(7, Pixel(-45, 35), Pixel(-15, 25), 16 | 4);
    ASSERT_EQ(view.GetSelection()->GetSize(), 1);
    img = view.RenderImage();
    // The box is 7 pixels wide and the line runs straight across it, so more than 3 blue pixels
    // are expected even from a thin line.
    EXPECT_GT(BluePixels(img, Pixel(-30, 30), 3), 3);
    EXPECT_EQ(BluePixels(img, Pixel(10, 10), 12), 0);

    // Deselecting takes the highlight away.
    view.GetSelection()->DeSelectAll();
    EXPECT_EQ(BluePixels(view.RenderImage()), 0);
}
