// The drawing bar in the running program, driven through its controls: the
// element ends against hand-computed geometry, the turn buttons, storing
// lines and curves under the next point IDs with their "OB" records, undo
// with "DP,PN" records and figure nodes, the connect modes' figure nodes,
// points-only kinds, an existing point within 1 mm, the dialog store
// cancelled at each step, bad values, laser readings from a scripted laser
// meter, and pictures of a traverse in both screen orientations.

#include "app/PickBarsFixture.h"

#include "messages/RegisteredMessages.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/MoreControls.h"
#include "setup/TraverseCtrl.h"
#include "support/FakeInstrument.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/EditEx.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"
#include "view/toolbars/DrawToolbar.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFile>
#include <QLabel>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>
#include <thread>
#include <tuple>

namespace {

using B = CDrawToolbar;

// Opens the drawing bar at point 1 (1000, 2000, 10) and works it through its controls'
// notifications. The helpers fill in an element but store nothing, so a test has to send the store
// command itself.
class DrawBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so without this
        // test the lines below would run with objects that may not exist.
        if (HasFatalFailure())
            return;
        app->GetRawFile()->SetFlushEachWrite(1);
        JobPoint(Pnt("1", 1000.0, 2000.0, 10.0));
        // Makes the IDs predictable: the first stored point is 100, and a curve then takes one ID
        // for its centre and the next for its end.
        app->GetTraverseCtrl()->SetNextPointId(QStringLiteral("100"), 0, 0);
        const Pnt start("1", 1000.0, 2000.0, 10.0);
        frame->ShowDrawToolbar(1, &start, nullptr);
        bar = dynamic_cast<CDrawToolbar*>(frame->GetBar(FrameBar::Drawing));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(frame->GetMode(), FrameModes::Drawing);
        // Taken last, so records written while the job is prepared do not count as new.
        rawBefore = RawLines();
    }
    void TearDown() override
    {
        // Runs after failed tests too, so app may be null here and an instrument may still be
        // connected.
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        IoSerialPort::SetDevicePath(kCom, QString());
        PickBarsApp::TearDown();
    }
    // Everything since set-up, not since the last call. A test that wants later records skips the
    // ones it has already checked, as with mid(2).
    QStringList NewRawLines() { return RawLines().mid(rawBefore.size()); }
    // A value typed into a field and the field left.
    void Type(UINT id, const QString& text)
    {
        // The text is set first because the handlers of the two notices read it from the field.
        // The order is that of a real edit: changed, then left.
        bar->SetFieldText(id, text);
        Command(bar, id, EN_CHANGE);
        Command(bar, id, EN_KILLFOCUS);
    }
    void Line(const QString& direction, const QString& distance)
    {
        // The kind comes first, so that the two fields are filled with the line as the current
        // element.
        bar->ChooseByData(B::IdKind, B::KindLine);
        Type(B::IdDirection, direction);
        Type(B::IdDistance, distance);
    }
    void Curve(const QString& direction, const QString& radius, int paramKind, const QString& value, int rotation)
    {
        bar->ChooseByData(B::IdKind, B::KindCurve);
        // Says how the value typed below is read: as a turning angle, an arc length or a chord.
        bar->ChooseByData(B::IdParamKind, paramKind);
        Type(B::IdCurveDir, direction);
        Type(B::IdRadius, radius);
        Type(B::IdParam, value);
        // Rotation 0 is clockwise and any other value counter-clockwise, the same numbers that
        // ComputeEnd takes.
        Command(bar, rotation == 0 ? B::IdCw : B::IdCcw);
    }
    CgPoint* Point(const QString& id) { return doc->GetPoints()->FindPoint(id); }
    // Node types of a figure, first to last.
    static std::vector<int> Types(const FigInfo* f)
    {
        std::vector<int> out;
        // A null figure gives an empty list, so a comparison fails with a message instead of a
        // crash.
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out.push_back(n->type);
        return out;
    }
    static QStringList Names(const FigInfo* f)
    {
        QStringList out;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out << n->pnt.GetIdTxt();
        return out;
    }
    int Figures() { return app->GetFigures()->FigureCount(); }

    // A port number used for the laser test alone; it is tied to the fake meter's device path
    // there and released in TearDown.
    static constexpr int kCom = 44;
    CDrawToolbar* bar = nullptr;
    QStringList rawBefore;
};

} // namespace

// ---------------------------------------------------------------- geometry

TEST(DrawElementEnd, LinesAndCurvesAgainstHandComputedGeometry)
{
    // A quarter of a circle of radius 100 has a chord of 100 times this, about 141.42.
    const double r2 = std::sqrt(2.0);
    struct Case
    {
        const char* name;
        int kind, paramKind, rotation;
        // The parameter belongs to paramKind: degrees for a delta, a length for an arc or a chord.
        // A quarter of radius 100 is 90 degrees, an arc of 50 pi or a chord of 141.42, and all
        // three must give the same end.
        double direction, distance, radius, parameter;
        bool ok;
        // Expected end, centre and leaving direction. The centre is compared for curves alone, and
        // none of the five is looked at when ok is false.
        double e, n, ce, cn, endDirection;
    };
    // Start (1000, 2000). Curves of radius 100 turning a quarter: clockwise
    // from north the centre lies east, counter-clockwise west.
    const Case cases[] = {
        {"line north-east", B::KindLine, 0, 0, 30, 100, 0, 0, true, 1050.0, 2000.0 + 50.0 * std::sqrt(3.0), 0, 0, 30},
        {"line points only west", B::KindLinePoints, 0, 0, 270, 12.5, 0, 0, true, 987.5, 2000.0, 0, 0, 270},
        {"line of 0", B::KindLine, 0, 0, 30, 0, 0, 0, false, 0, 0, 0, 0, 0},
        {"negative line", B::KindLine, 0, 0, 30, -5, 0, 0, false, 0, 0, 0, 0, 0},
        {"delta cw", B::KindCurve, B::ParamDelta, 0, 0, 0, 100, 90, true, 1100, 2100, 1100, 2000, 90},
        {"delta ccw", B::KindCurve, B::ParamDelta, 1, 0, 0, 100, 90, true, 900, 2100, 900, 2000, 270},
        {"arc length cw", B::KindCurvePoints, B::ParamLength, 0, 0, 0, 100, 50 * M_PI, true, 1100, 2100, 1100, 2000, 90},
        {"chord ccw", B::KindCurve, B::ParamChord, 1, 0, 0, 100, 100 * r2, true, 900, 2100, 900, 2000, 270},
        {"half circle cw east", B::KindCurve, B::ParamDelta, 0, 90, 0, 50, 180, true, 1000, 1900, 1000, 1950, 270},
        {"chord over the diameter", B::KindCurve, B::ParamChord, 0, 0, 0, 100, 250, false, 0, 0, 0, 0, 0},
        {"radius 0", B::KindCurve, B::ParamDelta, 0, 0, 0, 0, 90, false, 0, 0, 0, 0, 0},
        {"delta 0", B::KindCurve, B::ParamDelta, 0, 0, 0, 100, 0, false, 0, 0, 0, 0, 0},
        {"connect has no end", B::KindConnect, 0, 0, 0, 10, 10, 10, false, 0, 0, 0, 0, 0},
    };
    const Pnt start("S", 1000.0, 2000.0, 10.0);
    // The half circle shows how a row is worked out. Heading east and turning clockwise, the
    // centre lies 50 to the south at (1000, 1950), the end another 50 south at (1000, 1900), and
    // the direction is 90 + 180 = 270. A chord of 250 is refused because no chord of radius 100
    // exceeds 200.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawElementEnd out;
        ASSERT_EQ(CDrawToolbar::ComputeEnd(c.kind, c.paramKind, c.rotation, start, c.direction, c.distance, c.radius,
                                           c.parameter, &out),
                  c.ok);
        if (!c.ok)
            continue;
        EXPECT_NEAR(out.end.GetX(), c.e, 1e-6);
        EXPECT_NEAR(out.end.GetY(), c.n, 1e-6);
        EXPECT_NEAR(out.end.GetZ(), 10.0, 1e-9) << "the start's elevation";
        // The tangent at the end, brought into 0 to 360: a counter-clockwise quarter from north
        // leaves at 0 - 90, which is 270.
        EXPECT_NEAR(out.endDirection, c.endDirection, 1e-7);
        if (c.kind == B::KindCurve || c.kind == B::KindCurvePoints) {
            EXPECT_NEAR(out.centre.GetX(), c.ce, 1e-6);
            EXPECT_NEAR(out.centre.GetY(), c.cn, 1e-6);
        }
    }
}

TEST_F(DrawBar, TurnButtonsAndNegativeDistance)
{
    // With a distance of 0 there is nothing to store, so the turns below change the direction
    // alone.
    Line("30", "0");
    EXPECT_DOUBLE_EQ(bar->GetDirection(), 30.0);
    Command(bar, B::IdTurnLeft);
    // The turn angle is still 90 here: 30 - 90 = -60, which wraps to 300. The right turn goes to
    // 390 and wraps back to 30.
    EXPECT_NEAR(bar->GetDirection(), 300.0, 1e-9);
    Command(bar, B::IdTurnRight);
    EXPECT_NEAR(bar->GetDirection(), 30.0, 1e-9);
    // The turn angle chosen from its list.
    bar->ChooseByData(B::IdTurnAngle, 45);
    EXPECT_DOUBLE_EQ(bar->GetTurnAngle(), 45.0);
    Command(bar, B::IdTurnLeft);
    // 30 - 45 = -15, which wraps to 345.
    EXPECT_NEAR(bar->GetDirection(), 345.0, 1e-9);

    // A typed turn angle, told by the chooser's edit part as it is left.
    bar->SetFieldText(B::IdTurnAngle, "30");
    auto* turn = dynamic_cast<CComboEx*>(bar->Control(B::IdTurnAngle));
    ASSERT_NE(turn, nullptr);
    // The edit part is a control of its own inside the chooser. If it reported elsewhere, the bar
    // would not learn that a typed angle is finished.
    EXPECT_EQ(turn->GetEdit().GetHost(), bar) << "the edit part reports to the bar";
    Command(bar, B::IdTurnAngle, EN_KILLFOCUS);
    EXPECT_DOUBLE_EQ(bar->GetTurnAngle(), 30.0);
    Command(bar, B::IdTurnRight);
    // 345 + 30 = 375, which wraps to 15.
    EXPECT_NEAR(bar->GetDirection(), 15.0, 1e-9);

    // A distance of 0 is taken without a word, and sketches nothing.
    EXPECT_DOUBLE_EQ(bar->GetDistance(), 0.0);
    EXPECT_FALSE(bar->IsSketchValid());
    EXPECT_EQ(SketchMarkers("drawtoolbar"), 1) << "only the start marker";
    // A negative one is refused with the message.
    QStringList told;
    // Queued before the typing, because the message comes up during the command and has to find
    // its answer waiting.
    QueueTold(told, 1);
    Type(B::IdDistance, "-5");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], CLoadStr(B::TextNegative));
    // The refused value is not taken over; the bar keeps the 0 it had.
    EXPECT_DOUBLE_EQ(bar->GetDistance(), 0.0);
    // Neither store does anything.
    Command(bar, B::IdStoreAuto);
    Command(bar, B::IdStoreDialog);
    // The one point is the start that SetUp put into the job.
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), 1);
    EXPECT_TRUE(NewRawLines().isEmpty());
    EXPECT_FALSE(Enabled(bar, B::IdUndo));
}

// ---------------------------------------------------------------- store and undo

TEST_F(DrawBar, TraverseStoredUnderNextIdsAndUndoneStepByStep)
{
    Line("90", "50");
    EXPECT_TRUE(bar->IsSketchValid());
    EXPECT_TRUE(Enabled(bar, B::IdStoreAuto));
    Command(bar, B::IdStoreAuto);
    ASSERT_NE(Point("100"), nullptr);
    // Azimuth 90 runs along the easting: 1000 + 50, with the northing unchanged.
    EXPECT_NEAR(Point("100")->getEasting(), 1050.0, 1e-9);
    EXPECT_NEAR(Point("100")->getNorthing(), 2000.0, 1e-9);
    // The stored end becomes the next element's start and the direction stays, so a traverse goes
    // on without typing either.
    EXPECT_EQ(bar->GetStartId(), "100");
    EXPECT_EQ(bar->FieldText(B::IdStart), "100");
    EXPECT_DOUBLE_EQ(bar->GetDirection(), 90.0);
    EXPECT_EQ(app->GetTraverseCtrl()->GetNextPointIdText(), "101");

    // A quarter circle to the right: centre 101, end 102.
    Curve("90", "20", B::ParamDelta, "90", 0);
    ASSERT_TRUE(bar->IsSketchValid());
    Command(bar, B::IdStoreAuto);
    ASSERT_NE(Point("101"), nullptr);
    ASSERT_NE(Point("102"), nullptr);
    // Heading east and turning right, the centre lies 20 south of (1050, 2000). A quarter turn
    // later the end lies 20 east of the centre.
    EXPECT_NEAR(Point("101")->getEasting(), 1050.0, 1e-9);
    EXPECT_NEAR(Point("101")->getNorthing(), 1980.0, 1e-9);
    EXPECT_NEAR(Point("102")->getEasting(), 1070.0, 1e-9);
    EXPECT_NEAR(Point("102")->getNorthing(), 1980.0, 1e-9);
    // The direction carried on is the tangent at the curve's end: 90 + 90.
    EXPECT_NEAR(bar->GetDirection(), 180.0, 1e-9);
    EXPECT_EQ(bar->GetStartId(), "102");

    const QStringList written = NewRawLines();
    // One record for each element: the curve's centre becomes a point but gets no record of its
    // own.
    ASSERT_EQ(written.size(), 2) << written.join('|').toStdString();
    EXPECT_EQ(written[0], "OB,OP1,FP100,AZ90.00000,ZE90.00000,SD50.0000,--");
    // A curve is logged as the straight shot from start to end: azimuth 90 + 90 / 2 = 135 and
    // distance 20 times the root of 2, 28.2843. Both ends have elevation 10, hence the level
    // zenith angle of 90.
    EXPECT_EQ(written[1], "OB,OP100,FP102,AZ135.00000,ZE90.00000,SD28.2843,--");

    FigInfo* figure = bar->GetCurrentFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(Names(figure), QStringList({"1", "100", "101", "102"}));
    // The centre is a node between the two ends of its arc, marked by a type other than 0.
    EXPECT_EQ(Types(figure), (std::vector<int>{0, 0, 1, 0}));
    ASSERT_EQ(bar->GetUndoList().size(), 2u);
    EXPECT_EQ(bar->GetUndoList()[1].kind, B::KindCurve);
    // The undo entry remembers the centre's ID, since undoing a curve has to delete two points.
    EXPECT_EQ(bar->GetUndoList()[1].centreId, "101");

    // Undo the curve: its points go with "DP" records, the figure keeps the line.
    Command(bar, B::IdUndo);
    EXPECT_EQ(Point("101"), nullptr);
    EXPECT_EQ(Point("102"), nullptr);
    QStringList after = NewRawLines().mid(2);
    // The end goes before the centre, the reverse of the order in which they were stored.
    EXPECT_EQ(after, QStringList({"DP,PN102", "DP,PN101"}));
    EXPECT_EQ(bar->GetStartId(), "100");
    EXPECT_DOUBLE_EQ(bar->GetDirection(), 90.0);
    ASSERT_NE(app->GetFigures()->FindFigure(figure->number), nullptr);
    // The centre node went with the end node; one left behind would be an arc without an end.
    EXPECT_EQ(Names(app->GetFigures()->FindFigure(figure->number)), QStringList({"1", "100"}));

    // Undo of the first element forgets the figure; the next line starts a
    // new one at the undone start.
    Command(bar, B::IdUndo);
    EXPECT_EQ(Point("100"), nullptr);
    EXPECT_EQ(bar->GetStartId(), "1");
    EXPECT_EQ(bar->GetCurrentFigure(), nullptr);
    // With its only segment gone the figure itself is removed, not kept with a single node.
    EXPECT_EQ(Figures(), 0);
    EXPECT_FALSE(Enabled(bar, B::IdUndo));
    Command(bar, B::IdUndo); // nothing left: nothing happens
    // Two stored elements and three deleted points: 100, 101 and 102.
    EXPECT_EQ(NewRawLines().size(), 5);
    // A fresh number makes the new figure's node easy to tell from those of the undone one.
    app->GetTraverseCtrl()->SetNextPointId(QStringLiteral("200"), 0, 0);
    Line("0", "10");
    Command(bar, B::IdStoreAuto);
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Names(bar->GetCurrentFigure()), QStringList({"1", "200"}));
}

TEST_F(DrawBar, StartedOnAFigureContinuesIt)
{
    Line("0", "10");
    Command(bar, B::IdStoreAuto);
    Line("90", "10");
    Command(bar, B::IdStoreAuto);
    FigInfo* figure = bar->GetCurrentFigure();
    ASSERT_NE(figure, nullptr);
    // Left, and entered again from the figure: its last node and the
    // direction of its last segment.
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(SketchMarkers("drawtoolbar"), -1) << "the sketch goes with the mode";
    // A stale name in the field, to show that entering from a figure replaces it.
    bar->SetFieldText(B::IdStart, "1");
    frame->ShowDrawToolbar(1, nullptr, figure);
    EXPECT_EQ(bar->GetStartId(), "101");
    EXPECT_EQ(bar->FieldText(B::IdStart), "101");
    // Worked out from the last two nodes: 101 lies due east of 100.
    EXPECT_NEAR(bar->GetDirection(), 90.0, 1e-9);
    // Elements stored before the bar was left cannot be undone after entering it again.
    EXPECT_TRUE(bar->GetUndoList().empty());
    EXPECT_EQ(bar->GetCurrentFigure(), figure);
    // Only the distance is typed; start and direction come from the figure.
    Type(B::IdDistance, "5");
    Command(bar, B::IdStoreAuto);
    EXPECT_EQ(Names(figure), QStringList({"1", "100", "101", "102"}));
    // Naming another start point forgets the figure.
    Type(B::IdStart, "1");
    EXPECT_EQ(bar->GetCurrentFigure(), nullptr);
    // A name of no point keeps the text for correcting, sketches nothing,
    // and the store buttons do nothing.
    Type(B::IdStart, "NOPE");
    EXPECT_EQ(bar->FieldText(B::IdStart), "NOPE");
    EXPECT_TRUE(bar->GetStartId().isEmpty());
    EXPECT_EQ(SketchMarkers("drawtoolbar"), -1);
    EXPECT_FALSE(bar->IsSketchValid());
    // Both counts are taken after the wrong name, so they measure the store buttons alone.
    const int points = doc->GetPoints()->GetPointCount();
    const QStringList lines = RawLines();
    Command(bar, B::IdStoreAuto);
    Command(bar, B::IdStoreDialog);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), points);
    EXPECT_EQ(RawLines(), lines);
}

TEST_F(DrawBar, PointsOnlyKindsStoreAndLogButDrawNoLinework)
{
    Line("0", "10");
    Command(bar, B::IdStoreAuto);
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Figures(), 1);
    // The direction field is left as it is, so this line goes on north from point 100 to 101.
    bar->ChooseByData(B::IdKind, B::KindLinePoints);
    Type(B::IdDistance, "10");
    Command(bar, B::IdStoreAuto);
    bar->ChooseByData(B::IdKind, B::KindCurvePoints);
    Type(B::IdRadius, "5");
    Type(B::IdParam, "90");
    Command(bar, B::IdStoreAuto);
    EXPECT_NE(Point("101"), nullptr);
    EXPECT_NE(Point("102"), nullptr) << "the centre";
    EXPECT_NE(Point("103"), nullptr);
    // If the figure were kept, the next drawn line would join it across the elements that have no
    // linework.
    EXPECT_EQ(bar->GetCurrentFigure(), nullptr) << "forgotten";
    EXPECT_EQ(Figures(), 1);
    // The drawn line, the points-only line and the points-only curve write one record each; the
    // centre 102 writes none.
    EXPECT_EQ(NewRawLines().filter(QRegularExpression("^OB,")).size(), 3);
    // A line of kind 0 starts a new figure at its start point.
    Line("90", "4");
    Command(bar, B::IdStoreAuto);
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Figures(), 2);
    EXPECT_EQ(Names(bar->GetCurrentFigure()), QStringList({"103", "104"}));
    // Undo of a points-only curve deletes its two points and no figure node.
    Command(bar, B::IdUndo);
    Command(bar, B::IdUndo);
    EXPECT_EQ(Point("103"), nullptr);
    EXPECT_EQ(Point("102"), nullptr);
    EXPECT_EQ(bar->GetStartId(), "101");
}

TEST_F(DrawBar, ExistingPointWithinAMillimetreIsAcceptedOrDeclined)
{
    // A stored point 0.6 mm from where the line ends.
    JobPoint(Pnt("50", 1000.0006, 2020.0, 10.0));
    Line("0", "20");
    // The question comes up during the store command, so the answer has to be queued first.
    ModalScript::QueueAnswer(IDOK); // yes, use it
    Command(bar, B::IdStoreAuto);
    EXPECT_EQ(Point("100"), nullptr) << "no new point";
    EXPECT_EQ(bar->GetStartId(), "50");
    ASSERT_EQ(bar->GetUndoList().size(), 1u);
    // Kept as a connection although a line was drawn, which is why undo leaves point 50 alone: the
    // bar did not make it.
    EXPECT_EQ(bar->GetUndoList()[0].kind, B::KindConnect);
    // The shot goes to point 50 itself, not to the computed end. Over 20 units the 0.0006 to the
    // east is an angle of about 6.2 seconds, written as degrees, minutes and seconds run together:
    // 0.00062.
    EXPECT_EQ(NewRawLines(), QStringList({"OB,OP1,FP50,AZ0.00062,ZE90.00000,SD20.0000,--"}));
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    // Copied now, because the undo below removes the figure and the pointer may not be used after
    // that.
    const int number = bar->GetCurrentFigure()->number;
    EXPECT_EQ(Names(bar->GetCurrentFigure()), QStringList({"1", "50"}));
    // Undo deletes no point but removes the segment.
    Command(bar, B::IdUndo);
    EXPECT_NE(Point("50"), nullptr);
    EXPECT_EQ(app->GetFigures()->FindFigure(number), nullptr);
    EXPECT_EQ(NewRawLines().size(), 1) << "no DP record";

    // Declined: a new point beside it.
    Line("0", "20");
    ModalScript::QueueAnswer(IDCANCEL);
    Command(bar, B::IdStoreAuto);
    // The ID is still 100: using the existing point took no number.
    EXPECT_NE(Point("100"), nullptr);
    EXPECT_EQ(bar->GetStartId(), "100");
}

TEST_F(DrawBar, DialogStoreCancelledAtEachStepLeavesTheJobAsItWas)
{
    Curve("0", "10", B::ParamDelta, "90", 1);
    ASSERT_TRUE(bar->IsSketchValid());
    const int points = doc->GetPoints()->GetPointCount();
    QStringList titles;
    // Queues the answer to one dialog and notes its title, so the order of the dialogs can be
    // checked as well as their results. The titles are captured by reference and must outlive the
    // queued answers.
    auto answer = [&titles](int result) {
        ModalScript::QueueAnswer([&titles, result](CDialog* d, const QString&) {
            if (auto* dlg = dynamic_cast<CXGDialog*>(d))
                titles << dlg->GetTitle();
            return result;
        });
    };
    // Cancelled at the centre.
    answer(IDCANCEL);
    Command(bar, B::IdStoreDialog);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), points);
    EXPECT_TRUE(NewRawLines().isEmpty());
    EXPECT_EQ(Figures(), 0);
    EXPECT_EQ(bar->GetKind(), B::KindCurve);
    // Start and kind are unchanged, so the same curve can be tried again at once.
    EXPECT_EQ(bar->GetStartId(), "1");

    // The centre stored, the end cancelled: the centre goes again.
    answer(IDOK);
    answer(IDCANCEL);
    Command(bar, B::IdStoreDialog);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), points);
    EXPECT_EQ(Point("100"), nullptr);
    // The centre had been stored and is deleted again with its record. There is no OB record,
    // since that is written for an end and none was stored.
    EXPECT_EQ(NewRawLines(), QStringList({"DP,PN100"}));
    EXPECT_EQ(Figures(), 0);
    EXPECT_TRUE(bar->GetUndoList().empty());
    EXPECT_EQ(bar->GetStartId(), "1");
    // Three dialogs so far: the cancelled centre, the accepted centre and the cancelled end. The
    // end's title is therefore at index 2.
    ASSERT_GE(titles.size(), 3);
    EXPECT_EQ(titles[0], CLoadStr(B::TextCentreTitle));
    EXPECT_EQ(titles[2], CLoadStr(B::TextEndTitle));

    // Both stored.
    answer(IDOK);
    answer(IDOK);
    Command(bar, B::IdStoreDialog);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), points + 2);
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    // A quarter turn is of type 1 here too, although this one turns counter-clockwise: below a
    // half circle the length of the arc decides, not the side it turns to.
    EXPECT_EQ(Types(bar->GetCurrentFigure()), (std::vector<int>{0, 1, 0}));
    // One record from point 1 over all three tries shows that the cancelled ones logged no shot.
    EXPECT_EQ(NewRawLines().filter(QRegularExpression("^OB,OP1,")).size(), 1);
    EXPECT_NE(bar->GetStartId(), "1");
    // A line through the dialog, cancelled: nothing.
    Line("0", "5");
    const QStringList before = RawLines();
    // A line has no centre, so one dialog, for its end, is all there is to answer.
    answer(IDCANCEL);
    Command(bar, B::IdStoreDialog);
    EXPECT_EQ(RawLines(), before);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), points + 2);
}

// ---------------------------------------------------------------- connecting

TEST_F(DrawBar, ConnectModesGiveTheirFigureNodes)
{
    // A and B are 20 apart with C midway, a circle of radius 10, and D lies on that circle as
    // well. At exactly 180 degrees neither arc is the shorter, so the direction has to decide the
    // node type.
    JobPoint(Pnt("A", 0.0, 0.0, 0.0));
    JobPoint(Pnt("B", 20.0, 0.0, 0.0));
    JobPoint(Pnt("C", 10.0, 0.0, 0.0)); // the centre of a half circle A-B
    JobPoint(Pnt("D", 10.0, 10.0, 0.0));
    struct Case
    {
        const char* name;
        int mode;
        // Empty for the modes that need no third point. The centre modes take the centre here, the
        // other arc a point on its curve.
        const char* third;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"straight", B::ConnectLine, "", {0, 0}},
        {"half circle clockwise is the short kind", B::ConnectArcCw, "C", {0, 1, 0}},
        {"half circle counter-clockwise is the long kind", B::ConnectArcCcw, "C", {0, 2, 0}},
        {"through a point", B::ConnectArcPoint, "D", {0, 3, 0}},
        {"spline", B::ConnectSpline, "", {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing and opening the bar again starts each case at A without a figure or undo entries
        // from the case before.
        frame->ShowDrawToolbar(0, nullptr, nullptr);
        const Pnt a("A", 0.0, 0.0, 0.0);
        frame->ShowDrawToolbar(1, &a, nullptr);
        bar->ChooseByData(B::IdKind, B::KindConnect);
        bar->ChooseByData(B::IdConnectMode, c.mode);
        // Connecting has no computed end to store; the segment is made as soon as its points are
        // named.
        EXPECT_FALSE(Enabled(bar, B::IdStoreAuto));
        if (*c.third) {
            EXPECT_TRUE(Enabled(bar, B::IdThird));
            // The second point first: nothing until the third is given.
            Type(B::IdSecond, "B");
            EXPECT_TRUE(bar->GetUndoList().empty());
            Type(B::IdThird, c.third);
            EXPECT_EQ(bar->GetThirdId(), c.third);
            // Giving the third point last still does not connect. The bar moves on to the second
            // field and waits for that one to be left.
            EXPECT_EQ(bar->GetPickStep(), 2) << "on to the second point";
            // B is still in the field, so leaving it once more completes the set and makes the
            // segment.
            Command(bar, B::IdSecond, EN_KILLFOCUS);
        } else {
            EXPECT_FALSE(Enabled(bar, B::IdThird));
            Type(B::IdSecond, "B");
        }
        ASSERT_EQ(bar->GetUndoList().size(), 1u);
        EXPECT_EQ(bar->GetUndoList()[0].kind, B::KindConnect);
        // The point connected to is the next start, and the pick step below stays at the second
        // point, so further points can be joined one after another.
        EXPECT_EQ(bar->GetStartId(), "B");
        EXPECT_TRUE(bar->GetSecondId().isEmpty());
        EXPECT_TRUE(bar->GetThirdId().isEmpty());
        ASSERT_NE(bar->GetCurrentFigure(), nullptr);
        EXPECT_EQ(Types(bar->GetCurrentFigure()), c.types);
        EXPECT_EQ(bar->GetPickStep(), 2);
        // Undo takes the segment back and deletes no point.
        Command(bar, B::IdUndo);
        // The figure held this one segment, so nothing of it remains.
        EXPECT_EQ(Figures(), 0);
        EXPECT_NE(Point("B"), nullptr);
        EXPECT_EQ(bar->GetStartId(), "A");
    }
    // A name of no point: the message, the field cleared.
    QStringList told;
    QueueTold(told, 1);
    // The mode is still the spline of the last case, which needs no third point; a valid name here
    // would have connected at once.
    Type(B::IdSecond, "NOPE");
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(bar->GetSecondId().isEmpty());
    EXPECT_TRUE(bar->GetUndoList().empty());
    // A map pick fills the field of the pick step and connects.
    bar->ChooseByData(B::IdConnectMode, B::ConnectLine);
    // The field that has the focus decides where a point picked on the map goes.
    Command(bar, B::IdSecond, EN_SETFOCUS);
    EXPECT_EQ(bar->GetPickStep(), 2);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(32018));
    Tap(10, 10); // D, through the map's point pick

    EXPECT_EQ(bar->GetStartId(), "D");
    ASSERT_NE(bar->GetCurrentFigure(), nullptr);
    EXPECT_EQ(Names(bar->GetCurrentFigure()), QStringList({"A", "D"}));
    // The same call with another message code is turned down, even though it brings a valid point.
    EXPECT_EQ(bar->InputCallback(2472, Point("B")), 0) << "only a pick counts";
    // A pick with the focus in the start field names the start.
    Command(bar, B::IdStart, EN_SETFOCUS);
    EXPECT_EQ(bar->GetPickStep(), 1);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(32014));
    Tap(20, 0); // B
    EXPECT_EQ(bar->GetStartId(), "B");
    // If the figure stayed current, the next connection would run on from D and not from B.
    EXPECT_EQ(bar->GetCurrentFigure(), nullptr) << "another start, another figure";
    // Changing the mode clears the second and third fields.
    bar->SetFieldText(B::IdSecond, "A");
    // A point named for one mode may mean something else in the next, so what was entered for the
    // old mode must not complete a segment in the new one.
    bar->ChooseByData(B::IdConnectMode, B::ConnectArcCw);
    EXPECT_TRUE(bar->FieldText(B::IdSecond).isEmpty());
}

// ---------------------------------------------------------------- laser readings

TEST_F(DrawBar, LaserMeterReadingStoresTheNextLine)
{
    FakeInstrument meter("\n");
    auto awake = std::make_shared<std::atomic<bool>>(false);
    // Plays a meter that has to be woken: it answers the first cfm and every sync with a question
    // mark and is silent otherwise. The exchange lets the first cfm alone through, and it runs
    // only when the command is cfm.
    meter.SetScript([awake](const QByteArray& cmd) -> QList<QByteArray> {
        if ((cmd == "cfm\r\n" && !awake->exchange(true)) || cmd == "sync\r\n")
            return {"?\r\n"};
        return {};
    });
    meter.Start();
    ASSERT_FALSE(meter.Path().isEmpty());
    CGPSSerial::SetSettleMilliseconds(0);
    // Must come before Connect, which opens the port by its number and needs the path behind it.
    IoSerialPort::SetDevicePath(kCom, meter.Path());
    T2* t = app->GetT2();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->SelectModel(0x20000002, 1), 1);
    t->GetActiveProfile()->GetPort(0)->Port = kCom;
    ASSERT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
    // Only a total station or a laser meter reads for the bar.
    const Pnt start("1", 1000.0, 2000.0, 10.0);
    app->SetInstrumentType(4);
    // The bar decides about readings when it is opened, so it is closed and opened after each
    // change of the instrument type.
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    frame->ShowDrawToolbar(1, &start, nullptr);
    EXPECT_EQ(t->GetLaserNoticeWindow(), HWND_NULL);
    app->SetInstrumentType(256);
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    frame->ShowDrawToolbar(1, &start, nullptr);
    EXPECT_EQ(t->GetLaserNoticeWindow(), bar->GetSafeHwnd());
    // A direction but no distance: the reading has to bring the missing half of the line.
    Line("45", "0");
    EXPECT_FALSE(bar->IsSketchValid());

    // The digits after the sign are millimetres: 00010000 is 10.000 m, and 00002500 further down
    // is 2.500 m.
    meter.Send("31..00+00010000\r\n"); // 10.000 m
    // The reading comes in through the serial port and the window's messages, so the test has to
    // keep events running until the point exists.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Point("100") != nullptr; }));
    // The meter's metres in the job's unit.
    const double ten = app->GetUtility()->ConvertDistance(10.0, UL_Metre, UL_Job);
    // At azimuth 45 the easting grows by the distance times the sine, the root of 0.5.
    EXPECT_NEAR(Point("100")->getEasting(), 1000.0 + ten * std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(bar->GetDistance(), ten, 1e-9);
    EXPECT_EQ(NewRawLines().filter(QRegularExpression("^OB,OP1,FP100,AZ45")).size(), 1);

    // A notice posted from another thread with a reading in the record.
    std::thread worker([h = bar->GetSafeHwnd()] { ::PostMessage(h, QvMessages().T2_Message, 0, 0); });
    // Joining before events are pumped cannot hang, because posting does not wait for the window.
    // The message is handled later, in the pump below, on this thread.
    worker.join();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Point("101") != nullptr; }));
    // The posted notice brought no new measurement: the bar used the 10 m still in the record and
    // laid a second line beyond point 100.
    EXPECT_EQ(bar->GetStartId(), "101");

    // While the bar is closed a reading changes only the stored distance.
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    const int points = doc->GetPoints()->GetPointCount();
    const int lines = int(RawLines().size());
    meter.Send("31..00+00002500\r\n"); // 2.500 m
    const double short_ = app->GetUtility()->ConvertDistance(2.5, UL_Metre, UL_Job);
    // No point is stored that could be waited for, so the changed distance is the sign that the
    // reading has arrived.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return std::fabs(bar->GetDistance() - short_) < 1e-9; }));
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), points);
    EXPECT_EQ(int(RawLines().size()), lines);
    EXPECT_EQ(SketchMarkers("drawtoolbar"), -1);
    // The meter is a local variable and is gone before TearDown runs, so the connection is closed
    // while it still exists.
    t->Disconnect();
}

// ---------------------------------------------------------------- screens

// The same on the map view of the program's window, where the linework shows.
class DrawBarOnMap : public DrawBar
{
protected:
    bool UseProgramView() const override { return true; }
    void SetUp() override
    {
        DrawBar::SetUp();
        if (HasFatalFailure())
            return;
        // The job's figures under the model, where the point group's own
        // segment would hold them.
        hk::OpenSegmentByKey(app->GetNdcModel()->GetModelKey());
        const hk::Key key = hk::OpenSegment(QStringLiteral("jobfigures"));
        // Two closes for two opens: the first ends the figures' segment, the second the model's.
        hk::CloseSegment();
        hk::CloseSegment();
        // The linework needs this key before the first line is stored, so that it is drawn in a
        // segment below the model, where the view shows it.
        app->GetFigures()->SetFiguresSceneKey(std::intptr_t(key));
    }
};

TEST_F(DrawBarOnMap, TraverseOfTwoLinesAndACurveInBothOrientations)
{
    for (const auto& [w, h, name] : {std::tuple{640, 480, "drawbar-traverse-640x480"},
                                     std::tuple{480, 640, "drawbar-traverse-480x640"}}) {
        SCOPED_TRACE(name);
        // The orientation and the scale are set before the window is resized and the bar opened,
        // so that its controls are laid out for this size.
        app->Landscape = w > h ? 1 : 0;
        app->GetHiDpi()->InitScaling(w, h);
        frame->MoveWindow(CRect(0, 0, w, h));
        frame->ShowDrawToolbar(0, nullptr, nullptr);
        const Pnt start("1", 1000.0, 2000.0, 10.0);
        frame->ShowDrawToolbar(1, &start, nullptr);
        frame->RecalcLayout();
        Line("60", "30");
        Command(bar, B::IdStoreAuto);
        Line("120", "25");
        Command(bar, B::IdStoreAuto);
        // The field already holds the 120 of the line before, so the curve leaves smoothly.
        // Turning 120 counter-clockwise, it ends with direction 0.
        Curve(bar->FieldText(B::IdCurveDir), "20", B::ParamDelta, "120", 1);
        Command(bar, B::IdStoreAuto);
        // The next element's sketch.
        Line(bar->FieldText(B::IdDirection), "40");
        ASSERT_TRUE(bar->IsSketchValid()) << bar->GetStartId().toStdString() << " " << bar->GetKind() << " "
                                          << bar->GetDirection() << " " << bar->GetDistance() << " "
                                          << bar->GetUndoList().size();
        // From the first point to the sketch's end, so the whole traverse lies in the view.
        view->FitTwoPoints(Point("1")->getPnt(), bar->GetElementEnd().end, 1.3);
        QApplication::processEvents();
        // No control of any kind's set lies outside the bar or on another,
        // and no label is cut.
        auto checkLayout = [&](int kind) {
            SCOPED_TRACE(kind);
            bar->ChooseByData(B::IdKind, kind);
            // Choosing a kind shows and hides controls; their places are read once the events this
            // causes have run.
            QApplication::processEvents();
            QWidget* top = bar->GetWidget();
            std::vector<QWidget*> pieces;
            // Direct children alone, because a chooser's inner edit part lies within its box and
            // would count as an overlap. Visibility is asked relative to the bar, so it holds even
            // when the window is not on the screen.
            for (QWidget* child : top->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(top))
                    pieces.push_back(child);
            // Without a minimum, a bar that showed nothing would pass all the checks below.
            EXPECT_GE(pieces.size(), 12u);
            top->grab().toImage().save(cmdtest::ScreenshotPath(QStringLiteral("drawbar-kind%1-%2x%3").arg(kind).arg(w).arg(h)));
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_TRUE(top->rect().contains(pieces[i]->geometry())) << i;
                // Starts after i, so each pair is compared once and no control with itself.
                for (size_t j = i + 1; j < pieces.size(); ++j)
                    EXPECT_FALSE(pieces[i]->geometry().intersects(pieces[j]->geometry()))
                        << pieces[i]->metaObject()->className() << " " << pieces[j]->metaObject()->className();
                if (auto* l = qobject_cast<QLabel*>(pieces[i]); l && !l->text().isEmpty())
                    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width())
                        << l->text().toStdString();
                // Every entry of a chooser fits its box beside the arrow.
                if (auto* box = qobject_cast<QComboBox*>(pieces[i])) {
                    QStyleOptionComboBox opt;
                    // Copies the general widget state but not what is special to a chooser, so
                    // whether it can be edited is set by hand; the style needs that to place the
                    // text field.
                    opt.initFrom(box);
                    opt.editable = box->isEditable();
                    const QRect field =
                        box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
                    for (int k = 0; k < box->count(); ++k)
                        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->itemText(k)), field.width())
                            << box->itemText(k).toStdString();
                }
            }
        };
        checkLayout(B::KindCurve);
        checkLayout(B::KindConnect);
        // The line comes last so that the bar is back on its sketch for the picture. The check
        // after it shows that direction and distance outlived the change of kinds.
        checkLayout(B::KindLine);
        ASSERT_TRUE(bar->IsSketchValid());
        const QImage shot = frame->GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(cmdtest::ScreenshotPath(name));
        const QString screen = qEnvironmentVariable("QV_DRAWBAR_SCREENSHOT");
        // The real screen is taken once, for the landscape size, and only when a path is given and
        // an X server is there.
        if (w == 640 && !screen.isEmpty() && apptest::OnXServer()) {
            frame->GetWidget()->show();
            ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetWidget()->isVisible(); }));
            QApplication::processEvents();
            EXPECT_TRUE(apptest::RunTool("import", {"-window", "root", screen}));
        }
        // The next orientation draws the same traverse again.
        for (int i = 0; i < 3; ++i)
            Command(bar, B::IdUndo);
        EXPECT_EQ(doc->GetPoints()->GetPointCount(), 1);
    }
}

TEST(DrawBarOnAnXServer, TheTraverseOnTheScreen)
{
    apptest::XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    // Runs the picture test again inside the virtual screen. The name has to match that test's
    // suite and name, and the variable is the one it reads its output path from.
    apptest::RunThisTestOnXServer(x, "DrawBarOnMap.TraverseOfTwoLinesAndACurveInBothOrientations", "QV_DRAWBAR_SCREENSHOT",
                                  "drawbar-xvfb.png");
}
