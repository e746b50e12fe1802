// The selected-area staking bar in the running program: points picked one
// by one or by a dragged window through the real pick operators, their
// markers, the hand-over to the caller and the colour state.

#include "app/PickBarsFixture.h"
#include "stakeout/STKSelectedArea.h"
#include "stakeout/bar/StakeAreaToolbar.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/ComboEx.h"

namespace {

// Runs the selected-area staking bar inside the running program and checks which points it lists,
// marks and hands back. The set-up puts three points in the job; a test then opens the mode
// through the frame, chooses a pick mode and sends taps, drags or direct pick notices. The
// caller's callback turns each hand-over into a line of text and closes the mode itself, so the
// tests can compare the line and then the state left behind. The last test needs no program and
// checks ownership in the list alone.
class StakeAreaBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        // A failed assertion in the base set-up returns only from that function, so without this
        // check the next line could use a frame that was never made.
        if (HasFatalFailure())
            return;
        bar = dynamic_cast<CSTKSelectedAreaToolbar*>(frame->GetBar(FrameBar::SelectedAreaStaking));
        ASSERT_NE(bar, nullptr);
        JobPoint(Pnt("101", 10, 10, 1, "A"));
        JobPoint(Pnt("102", -20, 15, 2, "B"));
        JobPoint(Pnt("103", 30, -10, 3, "C"));
    }
    void Enter(bool withCallback = true)
    {
        // Left empty when no callback is wanted, which is how the bar is tried without a caller to
        // hand over to.
        CMainFrame::StakeAreaDone done;
        if (withCallback)
            done = [this](int code, const std::vector<Object*>& objects) {
                QStringList names;
                for (Object* o : objects)
                    names << static_cast<CgPoint*>(o)->getName();
                handed << QString::number(code) + " " + names.join(',');
                frame->ShowStakeAreaToolbar(0, nullptr);
            };
        frame->ShowStakeAreaToolbar(1, done);
    }
    void PickMode(int code)
    {
        auto* combo = static_cast<CComboEx*>(bar->GetDlgItem(CSTKSelectedAreaToolbar::IdMode));
        combo->SelectByData(code, 1);
        // Sent after the selection is set, so the handler finds the new code already current.
        Command(bar, CSTKSelectedAreaToolbar::IdMode, CBN_SELCHANGE);
    }
    QPointF Pixel(double x, double y)
    {
        hk::DPt out;
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {x, y, 0}, "local pixels", &out));
        return {out.x, out.y};
    }
    void Drag(QPointF a, QPointF b)
    {
        // Fetched on each call because the pick mode decides which operator the map has.
        HBaseOperator* op = view->GetOperator();
        ASSERT_NE(op, nullptr);
        HEventInfo e(view);
        e.SetPoint(HEventInfo::LButtonDown, a.x(), a.y(), 16);
        op->OnLButtonDown(e);
        e.SetPoint(HEventInfo::MouseMove, b.x(), b.y(), 16);
        op->OnLButtonDownAndMove(e);
        e.SetPoint(HEventInfo::LButtonUp, b.x(), b.y(), 16);
        op->OnLButtonUp(e);
    }
    QStringList Listed()
    {
        std::vector<Object*> objects;
        bar->GetList()->GetObjects(objects);
        QStringList names;
        for (Object* o : objects)
            names << static_cast<CgPoint*>(o)->getName();
        return names;
    }

    CSTKSelectedAreaToolbar* bar = nullptr;
    QStringList handed;
};

TEST_F(StakeAreaBar, PickedPointsAreListedOnceInTheOrderOfFirstChoice)
{
    // Starting from 0 makes both changes visible: 1 while the mode is on, 0 again after it.
    view->SetModelColourMode(0, 1);
    Enter();
    EXPECT_EQ(frame->GetMode(), 31);
    EXPECT_EQ(bar->GetSelectCode(), 6);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(CSTKSelectedAreaToolbar::TextPrompt));
    EXPECT_EQ(view->GetModelColourMode(), 1);
    EXPECT_FALSE(Enabled(bar, CSTKSelectedAreaToolbar::IdAccept));
    EXPECT_FALSE(Enabled(bar, CSTKSelectedAreaToolbar::IdClear));
    EXPECT_TRUE(Enabled(bar, CSTKSelectedAreaToolbar::IdClose));

    PickMode(2);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    Tap(-20, 15);
    EXPECT_EQ(SketchMarkers("stkselectedarea"), 1); // at once after each pick
    Tap(10, 10);
    // A repeat of 102: three taps leave two entries, and 102 keeps its first place.
    Tap(-20, 15);
    EXPECT_EQ(Listed(), QStringList({"102", "101"}));
    EXPECT_EQ(SketchMarkers("stkselectedarea"), 2);
    EXPECT_TRUE(Enabled(bar, CSTKSelectedAreaToolbar::IdAccept));

    frame->GetWidget()->show();
    frame->UpdateToolbars(1);
    frame->RecalcLayout();
    const QImage shot = frame->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(cmdtest::ScreenshotPath("stake-area-bar-640x480"));

    Command(bar, CSTKSelectedAreaToolbar::IdAccept);
    // One line means one call, with the names in pick order rather than sorted.
    EXPECT_EQ(handed, QStringList({"2382 102,101"}));
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(view->GetModelColourMode(), 0);
    EXPECT_LE(SketchMarkers("stkselectedarea"), 0); // erased with the mode
}

TEST_F(StakeAreaBar, AWindowMarksItsPointsWhenItEnds)
{
    Enter();
    EXPECT_EQ(frame->GetMapOperator(), 6);
    // The window's points arrive one by one, the markers only at its end.
    CgPoint* p = doc->GetPoints()->FindPoint("103");
    // The last argument tells the notices apart: 2 lists the point without drawing, 9 draws the
    // markers, and 103 is still listed once.
    bar->OnPickNotify(2382, p, 0, 2);
    EXPECT_LE(SketchMarkers("stkselectedarea"), 0);
    bar->OnPickNotify(2382, p, 0, 9);
    EXPECT_EQ(SketchMarkers("stkselectedarea"), 1);
    bar->OnPickNotify(2382, p, 0, 10); // a design object: ignored
    EXPECT_EQ(Listed(), QStringList({"103"}));

    Command(bar, CSTKSelectedAreaToolbar::IdClear);
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_LE(SketchMarkers("stkselectedarea"), 0);

    // Dragged around 101 and 102 through the map's window operator.
    Drag(Pixel(-45, 35), Pixel(15, 5));
    QStringList listed = Listed();
    // Sorted because the order within a window is not what is checked here.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"101", "102"}));
    EXPECT_EQ(SketchMarkers("stkselectedarea"), 2);
}

TEST_F(StakeAreaBar, AcceptWithoutACallbackLeavesTheMode)
{
    Enter(false);
    PickMode(2);
    Tap(10, 10);
    Command(bar, CSTKSelectedAreaToolbar::IdAccept);
    // With no callback to close the mode, the bar has to leave it by itself.
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(StakeAreaBar, CloseLeavesAndPutsTheColoursBack)
{
    view->SetModelColourMode(0, 1);
    Enter();
    PickMode(2);
    Tap(10, 10);
    Command(bar, CSTKSelectedAreaToolbar::IdClose);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(view->GetModelColourMode(), 0);
    EXPECT_EQ(frame->GetMapOperator(), 1);
    // A callback was given, yet closing must not call it even with a point picked.
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_LE(SketchMarkers("stkselectedarea"), 0);

    // A new start begins with an empty list.
    Enter();
    EXPECT_TRUE(Listed().isEmpty());
}

// A list that owns its objects frees each once, also when the point is the
// object itself.
TEST(SelectedAreaList, OwningListFreesEachObjectOnce)
{
    int freed = 0;
    struct Counted : CgPoint
    {
        explicit Counted(int* n) : count(n) {}
        // Overriding a virtual destructor means a delete through a base pointer is counted too.
        ~Counted() override { ++*count; }
        int* count;
    };
    {
        // The inner block ends the list's life before the count is read; freed sits outside it
        // because the destructors still write to it.
        CSTKSelectedArea list(1);
        auto* a = new Counted(&freed);
        auto* b = new Counted(&freed);
        EXPECT_EQ(list.Add(a, a, 0), 0);
        // A repeat returns 1 and adds nothing, so three calls leave two entries and two frees.
        EXPECT_EQ(list.Add(a, a, 0), 1);
        EXPECT_EQ(list.Add(b, b, 0), 0);
        EXPECT_EQ(list.GetCount(), 2);
    }
    EXPECT_EQ(freed, 2);
}

} // namespace
