// A tap on the plain map, through the operator the frame sets when no bar
// asks for a pick: a job point is selected and opens the point tool.

#include "app/PickBarsFixture.h"
#include "frame/FrameMode.h"
#include "linework/figures/CFigures.h"
#include "tools/SegmentPnt.h"

namespace {

class PlainMap : public PickBarsApp
{
protected:
    bool UseProgramView() const override { return true; }
    // A tap at survey coordinates, wherever the model's origin lies.
    void TapAt(double e, double n)
    {
        NDCModel* model = app->GetNdcModel();
        Tap(model->RelativeX(e) + x0, model->RelativeY(n) + y0);
    }
};

TEST_F(PlainMap, ATapOnAJobPointSelectsIt)
{
    // stored as the program stores it, and so marked on the map
    Pnt p("7", 1010, 2010, 1, "KERB");
    ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    Pnt uncoded("8", 990, 2010, 1);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&uncoded, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    view->FitTwoPoints(Pnt("", 950, 1970, 0), Pnt("", 1050, 2045, 0), 0);
    frame->SetMode(FrameModes::Normal);
    frame->ResetMapOperator();
    ASSERT_EQ(frame->GetMapOperator(), 1);
    for (const auto& [name, x] : {std::pair<const char*, double>{"7", 10}, {"8", -10}}) {
        SCOPED_TRACE(name);
        frame->SetMode(FrameModes::Normal);
        frame->ResetMapOperator();
        TapAt(1000 + x, 2000 + 10);
        EXPECT_EQ(frame->GetMode(), FrameModes::PointTool);
        EXPECT_EQ(frame->GetSelectedPointName(), name);
    }
    // a tap on nothing leaves the selection alone
    frame->SetMode(FrameModes::Normal);
    frame->ResetMapOperator();
    TapAt(1000 - 30, 2000 - 30);
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);
}

} // namespace

namespace {

TEST_F(PlainMap, ATapOnAFigureLineMakesItTheCurrentFigure)
{
    Pnt a("1", 990, 2000, 0), b("2", 1030, 2000, 0);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&a, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&b, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    CFigures* figures = app->GetFigures();
    ASSERT_NE(figures, nullptr);
    FigInfo* f = figures->CreateFigInfo();
    f->number = figures->GetNextNumAvailFrom(1);
    SegmentPnt* first = figures->CreateSegment(f, doc->GetPoints()->FindPoint("1")->getPnt(), 0, nullptr);
    figures->CreateSegment(f, doc->GetPoints()->FindPoint("2")->getPnt(), 0, first);
    figures->InsertFigure(f, 0);
    figures->DrawFigure(f);
    view->FitTwoPoints(Pnt("", 950, 1970, 0), Pnt("", 1050, 2045, 0), 0);
    frame->SetMode(FrameModes::Normal);
    frame->ResetMapOperator();
    TapAt(1010, 2000); // between the points, on the line
    ASSERT_NE(figures->GetPickedNode(), nullptr);
    EXPECT_EQ(figures->GetPickedNode()->figure, f);
}

} // namespace
