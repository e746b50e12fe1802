// The baseline bar in the running program: points by station and offset
// on either side, the store with its note and store-point record, the ids
// that keep the store back, picks into the id fields, and the bar on the
// controller's screen.
#include <QWidget>

#include "cogo/BaselineToolbar.h"
#include "cogo/PointBarsFixture.h"

namespace {

using B = CBaselineToolbar;

class BaselineBar : public PointBarsApp
{
protected:
    void SetUp() override
    {
        PointBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        JobPoint(Pnt("1", 100, 100, 10));
        JobPoint(Pnt("2", 100, 110, 20));
        frame->ShowBaselineToolbar(1);
        bar = dynamic_cast<CBaselineToolbar*>(frame->GetBar(FrameBar::Baseline));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(frame->GetMode(), FrameModes::Baseline);
    }
    void Line(const QString& from, const QString& to, const QString& station, const QString& offset, UINT side)
    {
        Type(bar, B::IdStart, from);
        Type(bar, B::IdEnd, to);
        Type(bar, B::IdStation, station);
        Type(bar, B::IdOffset, offset);
        Command(bar, side, BN_CLICKED);
    }

    CBaselineToolbar* bar = nullptr;
};

} // namespace

TEST_F(BaselineBar, StationAndOffsetOnEitherSideOfTheLine)
{
    // The line runs north from 1 to 2: left is west, right east.
    struct Case
    {
        const char* station;
        const char* offset;
        UINT side;
        double east, north, elevation;
    };
    const Case cases[] = {
        {"5", "2", B::IdLeft, 98, 105, 15},
        {"5", "2", B::IdRight, 102, 105, 15},
        {"0", "0", B::IdLeft, 100, 100, 10}, // the start point itself
        {"15", "1", B::IdRight, 101, 115, 25}, // beyond the end, unchanged
        {"-3", "1", B::IdLeft, 99, 97, 7},
    };
    for (const Case& c : cases) {
        Line("1", "2", c.station, c.offset, c.side);
        Pnt p, base;
        ASSERT_TRUE(bar->ComputePoint(&p, &base)) << c.station;
        EXPECT_NEAR(p.GetX(), c.east, 1e-9) << c.station << " " << c.side;
        EXPECT_NEAR(p.GetY(), c.north, 1e-9) << c.station << " " << c.side;
        EXPECT_NEAR(p.GetZ(), c.elevation, 1e-9) << c.station;
        EXPECT_NEAR(base.GetX(), 100, 1e-9) << c.station;
        EXPECT_NEAR(base.GetY(), c.north, 1e-9) << c.station;
        EXPECT_TRUE(Enabled(bar, B::IdStore)) << c.station;
    }
}

TEST_F(BaselineBar, AStoredPointGetsItsNoteAndRecordAndACancelWritesNothing)
{
    Line("1", "2", "5", "2", B::IdLeft);
    EXPECT_EQ(bar->Field(B::IdStation).GetWindowText(), Length(5));

    AnswerStore(IDCANCEL);
    Command(bar, B::IdStore);
    EXPECT_TRUE(NewRawLines().isEmpty());
    EXPECT_EQ(doc->GetPoints()->FindPoint("100"), nullptr);

    QString proposed;
    AnswerStore(IDOK, &proposed);
    Command(bar, B::IdStore);
    EXPECT_EQ(proposed, "100");
    EXPECT_EQ(NewRawLines(), QStringList({"--Baseline 1-2 Sta 5.000 Off -2.000",
                                          "SP,PN100,N 105.0000,E 98.0000,EL15.0000,--"}));
    CgPoint* stored = doc->GetPoints()->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getPnt().GetX(), 98, 1e-9);
    EXPECT_EQ(NextId(), "101");
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(BaselineBar, TheNoteIsFilledByPosition)
{
    // A translation may put the values in any order; numbers come formatted.
    EXPECT_EQ(B::FormatNote("A%2", "B", 1.23456, -0.5), "Baseline A%2-B Sta 1.235 Off -0.500");
}

TEST_F(BaselineBar, EqualOrUnknownIdsKeepTheStoreBack)
{
    Line("1", "1", "5", "0", B::IdLeft);
    EXPECT_FALSE(Enabled(bar, B::IdStore));
    Pnt p;
    EXPECT_FALSE(bar->ComputePoint(&p));
    Command(bar, B::IdStore);
    EXPECT_TRUE(NewRawLines().isEmpty());

    // An unknown end is told and emptied.
    QStringList told;
    QueueTold(told, 1);
    Type(bar, B::IdEnd, "NOPE");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(bar->Field(B::IdEnd).GetWindowText().isEmpty());
    EXPECT_FALSE(Enabled(bar, B::IdStore));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(BaselineBar, APickFillsTheFocusedIdAndMovesOn)
{
    LookAt(100, 105, 30);
    Command(bar, B::IdStart, EN_SETFOCUS);
    EXPECT_EQ(bar->GetPickTarget(), 1);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(22509));
    Tap(100, 110);
    EXPECT_EQ(bar->Field(B::IdStart).GetWindowText(), "2");
    EXPECT_EQ(bar->GetPickTarget(), 2) << "the end field is next";
    Tap(100, 100);
    EXPECT_EQ(bar->Field(B::IdEnd).GetWindowText(), "1");
    Pnt p;
    EXPECT_TRUE(bar->ComputePoint(&p));
    EXPECT_NEAR(p.GetY(), 110, 1e-9) << "station 0 from the start at 2";
}

TEST_F(BaselineBar, CloseLeavesTheModeAndTheMap)
{
    Line("1", "2", "5", "2", B::IdRight);
    // The baseline, and the offset from its foot to the point.
    EXPECT_EQ(WorkArea("constructionlines", "line"), 2);
    EXPECT_EQ(WorkArea("constructionlines/1", "line"), 1);
    frame->SetMode(FrameModes::Baseline);
    Command(bar, B::IdClose);
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);
    EXPECT_EQ(app->SetupLocked, 0) << "no set-up is held";
    // The ids and values stay for the next time.
    frame->ShowBaselineToolbar(1);
    EXPECT_EQ(bar->Field(B::IdStart).GetWindowText(), "1");
    EXPECT_EQ(bar->Side(B::IdRight).GetCheck(), 1);
}

TEST_F(BaselineBar, TheBarOnTheScreen)
{
    Line("1", "2", "5", "2", B::IdLeft);
    ScreenShot("baseline-bar-640x480", Pnt("", 95, 98, 0), Pnt("", 105, 112, 0));
    QWidget* w = bar->GetWidget();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(ExpectControlsApart(w), 12u);
}
