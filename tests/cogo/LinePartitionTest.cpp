// The line partition bar: the stations of each way of dividing, and in the
// running program the preview, the stored points and the figure rebuilt
// from them (as the table gives it back), the segments it refuses, a failed
// store, and the bar on the controller's screen.
#include <QFileInfo>
#include <QWidget>

#include <cmath>

#include "cogo/LinePartitionToolbar.h"
#include "cogo/PointBarsFixture.h"
#include "linework/figures/CFigures.h"
#include "tools/EdFcfDocBase.h"
#include "tools/figures/FigInfo.h"

namespace {

using L = CLinePartitionToolbar;

// Stations works from plain numbers, so no running program is needed. It gives the distances from
// the segment's start at which points fall, without the start and the end.
TEST(LinePartitionStations, EachModeDividesWithinItsRange)
{
    // About 15.708 long, so an angle of 45 degrees lands at half of it, 7.854.
    const double quarter = 10 * M_PI / 2; // a quarter circle of radius 10
    // Half a circle of radius 7 by the bar's own circumference: 15 steps of
    // 12 degrees fall short of its length by a few ulps only.
    const double half7 = 7 * 6.2831853071796 / 2;
    // The parts - 1 stations between the ends. For half7 and 15 parts that is 14 stations, with
    // nothing at i = 15, the end itself.
    const auto inner = [](double length, int parts) {
        QList<double> out;
        for (int i = 1; i < parts; ++i)
            out.append(length * i / parts);
        return out;
    };
    struct Case
    {
        int mode;
        double value, length, radius;
        QList<double> stations;
    };
    // A distance that does not divide the length leaves a shorter last piece: 3 on a length of 10
    // gives 3, 6 and 9 with 1 left over. The radius matters to the angle mode, where 45 degrees on
    // radius 10 is 7.854 along the arc and a radius of 0 gives no stations.
    const Case cases[] = {
        {L::ModeParts, 2, 10, 0, {5}},
        {L::ModeParts, 4, 10, 0, {2.5, 5, 7.5}},
        {L::ModeParts, 1, 10, 0, {}},
        {L::ModeDistance, 3, 10, 0, {3, 6, 9}},
        {L::ModeDistance, 10, 10, 0, {}}, // nothing at the end
        {L::ModeDistance, 0, 10, 0, {}},
        {L::ModeDistance, -2, 10, 0, {}},
        {L::ModeAngle, 45, quarter, 10, {quarter / 2}},
        {L::ModeAngle, 30, quarter, 10, {quarter / 3, 2 * quarter / 3}},
        {L::ModeAngle, 90, quarter, 10, {}},
        {L::ModeAngle, 45, quarter, 0, {}}, // no radius
        // Exact multiples whose last product lands a rounding below the end:
        // no point on the end node.
        {L::ModeDistance, 0.7, 2.1, 0, {0.7, 1.4}},
        {L::ModeDistance, 0.3, 0.9, 0, {0.3, 0.6}},
        {L::ModeDistance, 0.1, 0.3, 0, {0.1, 0.2}},
        {L::ModeDistance, 2.1 - 1e-9, 2.1, 0, {}}, // the end itself, within the resolution
        {L::ModeDistance, 0.7, 2.1 + 2e-6, 0, {0.7, 1.4, 2.1}}, // beyond the resolution: kept
        {L::ModeAngle, 12, half7, 7, inner(half7, 15)},
        {L::ModeAngle, 180 - 1e-9, half7, 7, {}},
    };
    // The cases pin the end resolution between two values: a station 1e-9 short of the end is
    // dropped, one 2e-6 short of it is kept.
    for (const Case& c : cases) {
        const QList<double> got = L::Stations(c.mode, c.value, c.length, c.radius);
        // Asserted before the loop, which indexes both lists by the size of one.
        ASSERT_EQ(got.size(), c.stations.size()) << c.mode << " " << c.value;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.stations[i], 1e-6) << c.mode << " " << c.value << " " << i;
    }
}

// One row of a figure to build. Type 0 is a point on a line, 3 a point on an arc and 6 a spline
// point; the remaining values make an arc centre.
struct Node
{
    QString id;
    double e, n;
    int type;
};

// Builds figures from short node lists, opens the bar on one of their segments and reads the
// figure back as text, so that a test can compare the whole node order before and after a
// partition.
class LinePartition : public PointBarsApp
{
protected:
    void SetUp() override
    {
        PointBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
        bar = dynamic_cast<CLinePartitionToolbar*>(frame->GetBar(FrameBar::LinePartition));
        ASSERT_NE(bar, nullptr);
        // The pointer is kept to check later that a rebuilt figure still has this same feature.
        curb = app->GetFeatDoc_Base()->AddFeature("CURB");
        ASSERT_NE(curb, nullptr);
    }
    // A figure of the CURB feature through new job points.
    FigInfo* Figure(const std::vector<Node>& nodes)
    {
        // While f is null the first node starts a new figure, as a line point whatever its type.
        // The figure returned is passed in again, so the later nodes are added to it.
        FigInfo* f = nullptr;
        for (const Node& n : nodes) {
            JobPoint(Pnt(n.id, n.e, n.n, 5));
            // Read back from the job, so that the figure is given the point as it was stored.
            const Pnt p = doc->GetPoints()->FindPoint(n.id)->getPnt();
            const int action = n.type == 0 ? CFigures::ActionLine
                             : n.type == 3 ? CFigures::ActionArcPoint
                             : n.type == 6 ? CFigures::ActionSpline
                                           : CFigures::ActionArcCentre;
            // Types 1 and 2 are both added as arc centres; the last argument is what tells them
            // apart, 1 for type 2 and 0 for the others.
            f = figures->AddPointToFigure(p, f ? action : CFigures::ActionLine, curb, f, n.type == 2 ? 1 : 0);
        }
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Gives the first node with the id, or null. An arc centre can stand in a figure more than
    // once, so later nodes with the same id are not reached.
    static SegmentPnt* NodeOf(FigInfo* f, const QString& id)
    {
        for (SegmentPnt* n = f->first; n; n = n->next)
            if (n->pnt.GetIdTxt() == id)
                return n;
        return nullptr;
    }
    // Writes nodes as id and type, such as "O:1" for the centre O. A null figure gives an empty
    // list, so a comparison fails instead of crashing.
    static QStringList Nodes(const FigInfo* f)
    {
        QStringList out;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out << n->pnt.GetIdTxt() + ":" + QString::number(n->type);
        return out;
    }
    // The count is checked along with the figure, because a rebuild that left the old figure
    // beside the new one would otherwise go unseen.
    FigInfo* OnlyFigure()
    {
        EXPECT_EQ(figures->FigureCount(), 1);
        return figures->GetFirstFigure();
    }
    void Enter(FigInfo* f, const QString& from, int mode)
    {
        SegmentPnt* node = NodeOf(f, from);
        ASSERT_NE(node, nullptr);
        // The node stands for the segment that starts at it, so entering at A works on the side
        // from A to the next point.
        frame->ShowLinePartitionToolbar(1, node);
        ASSERT_EQ(frame->GetMode(), FrameModes::LinePartition);
        // The mode is selected from code, and OnModeChange is then called so that the bar takes it
        // over before a value is typed.
        bar->ModeCombo().SelectByData(mode, 1);
        bar->OnModeChange();
    }
    void Value(const QString& text) { Type(bar, L::IdValue, text); }

    CFigures* figures = nullptr;
    CLinePartitionToolbar* bar = nullptr;
    FeatureControl* curb = nullptr;
};

} // namespace

TEST_F(LinePartition, ADistanceOnASideGivesPointsRebuiltIntoTheFigure)
{
    FigInfo* f = Figure({{"A", 0, 0, 0}, {"B", 10, 0, 0}, {"C", 10, 10, 0}});
    // Copied before Create, because the figure f points to is replaced by one with another number.
    const int oldNumber = f->number;
    Enter(f, "A", L::ModeDistance);
    Value("3");
    EXPECT_EQ(bar->IsValid(), 1);
    EXPECT_EQ(SketchMarkers(L::Sketch), 2 * 3) << "each point with its contrast marker";
    EXPECT_TRUE(Enabled(bar, L::IdCreate));
    // The side from A to B is 10 long, so a step of 3 puts points at 3, 6 and 9. C lies beyond the
    // divided side and has to be carried over unchanged.
    Command(bar, L::IdCreate);
    EXPECT_NE(frame->GetMode(), FrameModes::LinePartition);
    EXPECT_LE(SketchMarkers(L::Sketch), 0) << "the preview goes with the bar";

    FigInfo* rebuilt = OnlyFigure();
    ASSERT_NE(rebuilt, nullptr);
    const QStringList expected = {"A:0", "100:0", "101:0", "102:0", "B:0", "C:0"};
    EXPECT_EQ(Nodes(rebuilt), expected);
    EXPECT_NE(rebuilt->number, oldNumber);
    EXPECT_EQ(rebuilt->feature, curb) << "the figure's own feature, not the topo bar's";
    EXPECT_EQ(rebuilt->code, "CURB");
    for (int i = 0; i < 3; ++i) {
        CgPoint* p = doc->GetPoints()->FindPoint(QString::number(100 + i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_NEAR(p->getPnt().GetX(), 3.0 * (i + 1), 1e-9);
        EXPECT_NEAR(p->getPnt().GetY(), 0, 1e-9);
    }
    // Ids 100 to 102 went to the three new points.
    EXPECT_EQ(NextId(), "103");

    // The table gives the same figure back when the project opens again.
    const int number = rebuilt->number;
    // Clear drops the figures in memory, so what is compared next can come from the table alone.
    // From here on the old pointers are not used.
    figures->Clear();
    figures->LoadFromStore();
    FigInfo* loaded = OnlyFigure();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->number, number);
    EXPECT_EQ(Nodes(loaded), expected);
    EXPECT_EQ(loaded->code, "CURB");
}

TEST_F(LinePartition, PartsAreWholeNumbers)
{
    FigInfo* f = Figure({{"A", 0, 0, 0}, {"B", 10, 0, 0}});
    Enter(f, "A", L::ModeParts);
    EXPECT_EQ(bar->ValueField().GetWindowText(), "2") << "each mode starts at 2";
    // A fraction is cut off, not rounded: 2.9 becomes 2, and the field is rewritten to show it.
    // Two parts of a side of 10 then make one point at 5.
    Value("2.9");
    EXPECT_EQ(bar->GetValue(), 2);
    EXPECT_EQ(bar->ValueField().GetWindowText(), "2");
    Command(bar, L::IdCreate);
    EXPECT_EQ(Nodes(OnlyFigure()), QStringList({"A:0", "100:0", "B:0"}));
    EXPECT_NEAR(doc->GetPoints()->FindPoint("100")->getPnt().GetX(), 5, 1e-9);
}

TEST_F(LinePartition, AnArcBecomesArcsAboutOneCentre)
{
    // A quarter circle about O from A to B, clockwise.
    FigInfo* f = Figure({{"A", 0, 10, 0}, {"O", 0, 0, 1}, {"B", 10, 0, 0}});
    SegmentPnt* a = NodeOf(f, "A");
    // A itself has type 0; it is the centre node after it that makes the segment from A an arc.
    ASSERT_EQ(figures->GetNextSegmentType(a), 1);
    Enter(f, "A", L::ModeAngle);
    ASSERT_EQ(bar->GetMode(), L::ModeAngle) << "angles are offered on arcs";
    // 90 degrees is the whole quarter circle, which leaves no station inside it and so nothing to
    // create.
    Value("90");
    EXPECT_EQ(bar->IsValid(), 0);
    EXPECT_FALSE(Enabled(bar, L::IdCreate));
    Value("45");
    EXPECT_EQ(bar->IsValid(), 1);
    Command(bar, L::IdCreate);
    // An arc is held as start, centre, end. Splitting it at 100 therefore repeats the centre: A,
    // O, 100 and then 100, O, B.
    EXPECT_EQ(Nodes(OnlyFigure()), QStringList({"A:0", "O:1", "100:0", "O:1", "B:0"}));
    const Pnt mid = doc->GetPoints()->FindPoint("100")->getPnt();
    // Half of the quarter circle is at 45 degrees, so both coordinates are 10 / sqrt(2), about
    // 7.071.
    EXPECT_NEAR(mid.GetX(), 10 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(mid.GetY(), 10 / std::sqrt(2.0), 1e-6);
}

TEST_F(LinePartition, SplineNodesStayInTheOneFigure)
{
    FigInfo* f = Figure({{"A", 0, 0, 0}, {"B", 10, 0, 0}, {"S1", 15, 5, 6}, {"S2", 20, 0, 6}});
    Enter(f, "A", L::ModeParts);
    Value("2");
    Command(bar, L::IdCreate);
    // One new point on the straight side; the spline nodes after B keep their order and type and
    // do not split off into a second figure.
    EXPECT_EQ(Nodes(OnlyFigure()), QStringList({"A:0", "100:0", "B:0", "S1:6", "S2:6"}));
}

TEST_F(LinePartition, ThreePointArcsAndEndsLeaveAtOnce)
{
    FigInfo* f = Figure({{"A", 0, 10, 0}, {"M", 7.0710678, 7.0710678, 3}, {"B", 10, 0, 0}});
    // From A runs an arc through the point M, and at B the figure ends with no segment after it.
    // The bar declines both.
    for (const char* from : {"A", "B"}) {
        // Both passes have to enter from the same mode, as the pass before ended in the line
        // commands.
        frame->SetMode(FrameModes::Normal);
        frame->ShowLinePartitionToolbar(1, NodeOf(f, from));
        EXPECT_NE(frame->GetMode(), FrameModes::LinePartition) << from;
        EXPECT_EQ(frame->GetMode(), FrameModes::LineCommands) << "back to the line commands, " << from;
        frame->ShowLineCmdBar(0, nullptr);
    }
    EXPECT_EQ(Nodes(OnlyFigure()), QStringList({"A:0", "M:3", "B:0"}));
}

TEST_F(LinePartition, AngleIsNotOfferedOnASide)
{
    FigInfo* f = Figure({{"A", 0, 0, 0}, {"B", 10, 0, 0}});
    SegmentPnt* a = NodeOf(f, "A");
    frame->ShowLinePartitionToolbar(1, a);
    // Parts and distance remain; the angle needs an arc.
    EXPECT_EQ(bar->ModeCombo().GetCount(), 2);
    Enter(f, "A", L::ModeDistance);
    Value("12");
    EXPECT_EQ(bar->IsValid(), 0) << "beyond the length";
    // Sent although the value 12 is beyond the side's 10, so the command itself has to leave the
    // figure alone.
    Command(bar, L::IdCreate);
    EXPECT_EQ(Nodes(OnlyFigure()), QStringList({"A:0", "B:0"}));
    Command(bar, L::IdCancel);
    EXPECT_EQ(frame->GetMode(), FrameModes::LineCommands);
}

TEST_F(LinePartition, AFailedStoreKeepsTheFigureAndSaysWhichPoint)
{
    FigInfo* f = Figure({{"A", 0, 0, 0}, {"B", 10, 0, 0}});
    const int number = f->number;
    Enter(f, "A", L::ModeDistance);
    Value("3");
    const QString table = doc->GetPoints()->GetPointGroup()->GetDatabasePath();
    QStringList told;
    // One failed store brings two messages, and both need an answer queued beforehand.
    QueueTold(told, 2);
    {
        // The point table cannot grow.
        qvtest::FileSizeLimit limit(QFileInfo(table).size());
        ASSERT_TRUE(limit.active());
        Command(bar, L::IdCreate);
    }
    ASSERT_EQ(told.size(), 2) << told.join("|").toStdString();
    // The point store tells why the table refused, then the bar which point.
    EXPECT_FALSE(told[0].isEmpty());
    EXPECT_TRUE(told[1].contains("100")) << told[1].toStdString();
    FigInfo* kept = OnlyFigure();
    ASSERT_NE(kept, nullptr);
    // The same number and nodes show that the old figure is given up only after the new points are
    // stored.
    EXPECT_EQ(kept->number, number);
    EXPECT_EQ(Nodes(kept), QStringList({"A:0", "B:0"}));
    EXPECT_EQ(frame->GetMode(), FrameModes::LinePartition) << "the user may try again";
    // Memory kept the figure; loading again shows that the table did too.
    figures->Clear();
    figures->LoadFromStore();
    EXPECT_EQ(Nodes(OnlyFigure()), QStringList({"A:0", "B:0"}));
}

TEST_F(LinePartition, TheBarOnTheScreen)
{
    FigInfo* f = Figure({{"A", 0, 10, 0}, {"O", 0, 0, 1}, {"B", 10, 0, 0}});
    Enter(f, "A", L::ModeAngle);
    // Two points in the preview, at a third and two thirds of the quarter circle.
    Value("30");
    ScreenShot("line-partition-bar-640x480", Pnt("", -2, -2, 0), Pnt("", 12, 12, 0));
    QWidget* w = bar->GetWidget();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(ExpectControlsApart(w), 6u);
}
