// The invert tool in the running program: the reference point from the
// point chooser, stores at depths with their offset notes, the store kept
// back without a point or a depth, and the tool on the controller's screen.
#include <QWidget>

#include "cogo/InvertTool.h"
#include "cogo/PointBarsFixture.h"
#include "view/toolbars/SelectPointToolbar.h"

namespace {

using T = CInvertTool;

// Starts with two rims in the job, MH1 at elevation 50 and MH2 at 40, and the tool open over them
// with no point chosen yet.
class InvertTool : public PointBarsApp
{
protected:
    void SetUp() override
    {
        PointBarsApp::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        rim = JobPoint(Pnt("MH1", 200, 300, 50));
        JobPoint(Pnt("MH2", 220, 300, 40));
        frame->ShowInvertTool(1);
        tool = dynamic_cast<CInvertTool*>(frame->GetBar(FrameBar::InvertTool));
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(frame->GetMode(), FrameModes::Invert);
        EXPECT_EQ(frame->GetMapOperator(), 0);
    }
    // The chooser entered from the tool, a tap, and its OK or cancel.
    void Choose(double x, double y, bool ok)
    {
        // The command hands the map to the chooser, so the tap that follows picks a point there.
        // Whether it is left by OK or cancel, the frame has to come back to the tool's own mode.
        Command(tool, T::IdChoose);
        ASSERT_EQ(frame->GetMode(), FrameModes::PointChooser);
        auto* chooser = dynamic_cast<CSelectPointToolbar*>(frame->GetBar(FrameBar::SelectPoint));
        ASSERT_NE(chooser, nullptr);
        Tap(x, y);
        Command(chooser, ok ? CSelectPointToolbar::IdOk : CSelectPointToolbar::IdCancel);
        EXPECT_EQ(frame->GetMode(), FrameModes::Invert);
    }
    void Depth(const QString& text) { Type(tool, T::IdDepth, text); }

    CInvertTool* tool = nullptr;
    CgPoint* rim = nullptr;
};

} // namespace

TEST_F(InvertTool, EachStoreMakesAPointAtTheDepthWithItsNote)
{
    // 210, 300 lies midway between the two rims.
    LookAt(210, 300, 60);
    EXPECT_FALSE(Enabled(tool, T::IdStore)) << "no point chosen yet";
    Choose(200, 300, true);
    EXPECT_EQ(tool->Button(T::IdChoose).GetWindowText(), "MH1");
    struct Case
    {
        const char* depth;
        double elevation;
        const char* note;
    };
    // The elevation is the rim's 50 less the depth: 50 - 2.345 = 47.655, and a depth of -1.5 gives
    // 51.5. In the note FP carries the new point's id and LD the depth to three decimals; ND and
    // ED stay zero because the point keeps the rim's position.
    const Case cases[] = {
        {"0", 50, "--OS,OPMH1,FP100,ND0.000,ED0.000,LD0.000"},
        {"2.345", 47.655, "--OS,OPMH1,FP101,ND0.000,ED0.000,LD2.345"},
        {"-1.5", 51.5, "--OS,OPMH1,FP102,ND0.000,ED0.000,LD-1.500"}, // above the rim
    };
    int n = 0;
    for (const Case& c : cases) {
        Depth(c.depth);
        ASSERT_TRUE(Enabled(tool, T::IdStore)) << c.depth;
        // n counts up here, so further down it is already the number of stores made. In the second
        // case n is 2 and mid(2) drops the two lines of the first store.
        const QString id = QString::number(100 + n++);
        QString proposed;
        // The answer must be queued first, because the store prompt opens and ends inside Command.
        AnswerStore(IDOK, &proposed);
        Command(tool, T::IdStore);
        EXPECT_EQ(proposed, id) << "the next id, not the rim's";
        const QStringList lines = NewRawLines().mid(2 * (n - 1));
        ASSERT_EQ(lines.size(), 2) << c.depth;
        EXPECT_EQ(lines[0], c.note);
        EXPECT_TRUE(lines[1].startsWith("SP,PN" + id + ",N 300.0000,E 200.0000,")) << lines[1].toStdString();
        CgPoint* stored = doc->GetPoints()->FindPoint(id);
        ASSERT_NE(stored, nullptr) << c.depth;
        EXPECT_NEAR(stored->getPnt().GetZ(), c.elevation, 1e-9) << c.depth;
        EXPECT_NEAR(stored->getPnt().GetX(), 200, 1e-9);
    }
    // The rim itself is untouched.
    EXPECT_NEAR(doc->GetPoints()->FindPoint("MH1")->getPnt().GetZ(), 50, 1e-9);
    // An answer left over would mean that one of the stores did not ask.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(InvertTool, TwoStoresAtOneDepthMakeTwoPoints)
{
    // Sets the rim directly, without the chooser or a tap on the map.
    tool->SetChosenPoint(rim);
    Depth("1.2");
    AnswerStore(IDOK);
    Command(tool, T::IdStore);
    AnswerStore(IDOK);
    Command(tool, T::IdStore);
    for (const char* id : {"100", "101"}) {
        CgPoint* p = doc->GetPoints()->FindPoint(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_NEAR(p->getPnt().GetZ(), 48.8, 1e-9) << id;
    }
    // Two raw lines for each store, the offset note and the point record.
    EXPECT_EQ(NewRawLines().size(), 4);
}

TEST_F(InvertTool, AnEmptiedDepthKeepsTheStoreBack)
{
    tool->SetChosenPoint(rim);
    Depth("1");
    EXPECT_EQ(tool->IsReady(), 1);
    // Once stored with no depth, the point went to about -1e8.
    Depth("");
    EXPECT_EQ(tool->IsReady(), 0);
    EXPECT_FALSE(Enabled(tool, T::IdStore));
    // Called past the disabled button, so the method's own readiness check has to stop the store.
    tool->StoreInvertPoint();
    EXPECT_TRUE(NewRawLines().isEmpty());
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    Depth("0.5");
    EXPECT_TRUE(Enabled(tool, T::IdStore));
}

TEST_F(InvertTool, ACancelledStoreOrChooserChangesNothing)
{
    LookAt(210, 300, 60);
    Choose(200, 300, true);
    Depth("1");
    // The cancel comes at the store prompt, so neither the note nor the point may be written
    // before the prompt is answered.
    AnswerStore(IDCANCEL);
    Command(tool, T::IdStore);
    EXPECT_TRUE(NewRawLines().isEmpty());
    EXPECT_EQ(doc->GetPoints()->FindPoint("100"), nullptr);
    // The chooser left with cancel keeps the point chosen before.
    Choose(220, 300, false);
    EXPECT_EQ(tool->GetReferencePoint().GetIdTxt(), "MH1");
    Choose(220, 300, true);
    EXPECT_EQ(tool->GetReferencePoint().GetIdTxt(), "MH2");
    Command(tool, T::IdClose);
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);
    // SetUp saw 0 here with the tool open; closing has to bring the map operator back to 1.
    EXPECT_EQ(frame->GetMapOperator(), 1);
}

TEST_F(InvertTool, TheToolOnTheScreen)
{
    tool->SetChosenPoint(rim);
    Depth("1.25");
    ScreenShot("invert-tool-640x480", Pnt("", 190, 290, 0), Pnt("", 230, 310, 0));
    QWidget* w = tool->GetWidget();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(ExpectControlsApart(w), 5u);
}
