// The inverse bar in the running program: points picked and typed into its
// fields, the chain rules, the history, the hand-back to a waiting edit
// field, and the bar as it looks on the controller's screen.
#include <QWidget>

#include <cmath>

#include "app/MainFrame.h"
#include "frame/EditPickTarget.h"
#include "frame/FrameInterfaces.h"
#include "cogo/CogoFixture.h"
#include "cogo/InverseToolbar.h"
#include "platform/mfc/ModalScript.h"
#include "tools/HiDpi.h"
#include "tools/controls/EditEx.h"

namespace {

// Drives the inverse bar through the main frame as a user would, by putting the focus in a field,
// handing over a picked point or typing an id, and changing the combos. The frame passes picks to
// the bar as its listener, and the bar builds the chain, has it computed and adds the reports to
// the job's history. A session starts with EnterPickIntoEdit and ends with OnClose, which also
// returns a value to a waiting edit field. The tests read the bar's chain, fields and result line
// along with the history, and one checks the layout on a larger screen.
class InverseBar : public CogoApp
{
protected:
    void SetUp() override
    {
        CogoApp::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it must be
        // checked before the app is used here.
        if (HasFatalFailure())
            return;
        frame = app->GetMainFrame();
        bar = dynamic_cast<CInverseToolbar*>(frame->GetBar(FrameBar::Inverse));
        ASSERT_NE(bar, nullptr);
    }
    // The focus comes first because a picked point goes to the field that is active at that
    // moment.
    void Pick(int field, CgPoint* point)
    {
        bar->OnSetFocusField(field);
        frame->HandPickedPoint(point, 0);
    }
    // The id is looked up when the field loses the focus, so the text must be set before that
    // call.
    void Type(int field, const QString& id)
    {
        bar->OnSetFocusField(field);
        bar->Field(field).SetWindowText(id);
        bar->OnKillFocusField(field);
    }
    // The selection is made first, then its handler is called directly, so the handler finds the
    // new kind.
    void Kind(int kind)
    {
        bar->KindCombo().SelectByData(kind, 1);
        bar->OnSelChangeKind();
    }

    // Both are obtained from the app in SetUp, and the tests do not delete them.
    CMainFrame* frame = nullptr;
    CInverseToolbar* bar = nullptr;
};

} // namespace

TEST_F(InverseBar, ChainedPicksComputeEachSegmentAndAppendItOnce)
{
    CgPoint* a = Point("1", 100, 100, 10);
    CgPoint* b = Point("2", 100, 110, 10);
    CgPoint* c = Point("3", 110, 110, 10);
    CgPoint* centre = Point("4", 110, 100, 10);
    // The second argument is an optional start point, the third the field waiting for a value and
    // the fourth the kind of value it wants. Here there is none of these.
    frame->EnterPickIntoEdit(1, nullptr, nullptr, 0);
    ASSERT_EQ(frame->GetMode(), FrameModes::PickIntoEdit);
    EXPECT_EQ(bar->GetMode(), 1) << "chained to start with";
    EXPECT_EQ(frame->GetPickListener(), bar);
    Pick(CInverseToolbar::FieldFrom, a);
    Pick(CInverseToolbar::FieldTo, b);
    ASSERT_EQ(bar->GetChain().size(), 2);
    EXPECT_EQ(bar->Field(CInverseToolbar::FieldFrom).GetWindowText(), "2") << "the to point goes on as the from point";
    EXPECT_EQ(bar->GetActiveField(), CInverseToolbar::FieldTo);
    // Only the to field is picked, as point 2 has already moved into the from field.
    Pick(CInverseToolbar::FieldTo, c);
    // An arc left about 4 from 3 back to 1: a quarter circle.
    Kind(3);
    EXPECT_EQ(bar->GetActiveField(), CInverseToolbar::FieldThird);
    // The pick names the to field although the third field was active, so the arc is left with its
    // end but no centre.
    Pick(CInverseToolbar::FieldTo, a);
    EXPECT_EQ(bar->GetChain().size(), 3) << "an arc without its third point adds nothing";
    // The waiting to point counts once the centre comes.
    Pick(CInverseToolbar::FieldThird, centre);
    // Four points, three segments: the centre completes the arc without a second pick of its end.
    ASSERT_EQ(bar->GetChain().size(), 4);
    EXPECT_EQ(bar->GetChain().last().kind, 3);
    EXPECT_EQ(bar->GetChain().last().extra, centre);

    const QStringList reports = bar->GetCalc().Reports();
    ASSERT_EQ(reports.size(), 3);
    QString expected;
    for (const QString& r : reports)
        expected += CLoadStr(22485) + r;
    // The history must match the reports exactly, so neither the waiting arc nor a repeated
    // computation may leave an extra entry.
    EXPECT_EQ(History(), expected) << "each segment appended once, in chain order";
    // From point 3, north of the centre, left to point 1, west of it, is 90 degrees at radius 10,
    // so 15.71.
    EXPECT_EQ(bar->GetResultText(), CLoadStr(22492).arg("3", "1", Length(10 * M_PI / 2)));

    // Kinds stay with their segments when the chain is computed again.
    Kind(1);
    // The combo now says line, yet the stored arc must keep kind 3 and, being unchanged, must not
    // be appended again.
    bar->Recompute();
    EXPECT_EQ(History(), expected);
    EXPECT_EQ(bar->GetChain()[3].kind, 3);

    // The history button shows the history in the results window.
    QStringList shown;
    // Queued before the button handler runs, because the answer has to be ready when the modal
    // window opens. Any other type of dialog adds no title, and the comparison below then fails.
    ModalScript::QueueAnswer([&shown](CDialog* dlg, const QString&) {
        if (auto* x = dynamic_cast<CXGDialog*>(dlg))
            shown << x->GetTitle();
        return IDOK;
    });
    bar->OnHistory();
    EXPECT_EQ(shown, QStringList({CLoadStr(22472)}));
    bar->OnClose();
    EXPECT_NE(frame->GetMode(), FrameModes::PickIntoEdit);
}

TEST_F(InverseBar, RadialModeKeepsTheFirstPoint)
{
    CgPoint* a = Point("1", 0, 0);
    CgPoint* b = Point("2", 0, 10);
    CgPoint* c = Point("3", 30, 40);
    // Passing a start point fills the from field without a pick.
    frame->EnterPickIntoEdit(1, a, nullptr, 0);
    EXPECT_EQ(bar->Field(CInverseToolbar::FieldFrom).GetWindowText(), "1") << "the start point is the from point";
    bar->ModeCombo().SelectByData(0, 1);
    bar->OnSelChangeMode();
    ASSERT_EQ(bar->GetMode(), 0);
    // The second pick replaces the first segment, so the chain stays at two points and keeps its
    // start.
    for (CgPoint* to : {b, c}) {
        Pick(CInverseToolbar::FieldTo, to);
        ASSERT_EQ(bar->GetChain().size(), 2);
        EXPECT_EQ(bar->GetChain().first().point, a);
        EXPECT_EQ(bar->Field(CInverseToolbar::FieldFrom).GetWindowText(), "1");
    }
    // 30 east and 40 north from the first point. Chaining through point 2 would give another
    // length.
    EXPECT_NEAR(bar->GetCalc().RunningLength(), 50, 1e-9) << "the single line's length";
    bar->OnClose();
}

TEST_F(InverseBar, UnknownIdIsToldAndTheFieldEmptied)
{
    CgPoint* a = Point("1", 0, 0);
    frame->EnterPickIntoEdit(1, nullptr, nullptr, 0);
    Type(CInverseToolbar::FieldFrom, "1");
    QStringList told;
    // Must be queued before the unknown id is typed, since the message comes up while the field
    // loses the focus.
    QueueTold(told, 1);
    Type(CInverseToolbar::FieldTo, "NOPE");
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told[0].isEmpty());
    EXPECT_TRUE(bar->Field(CInverseToolbar::FieldTo).GetWindowText().isEmpty());
    // The known start point stays in the chain, but one point alone makes no segment and so no
    // history.
    EXPECT_EQ(bar->GetChain().size(), 1);
    EXPECT_EQ(bar->GetChain().first().point, a);
    EXPECT_TRUE(History().isEmpty());
    bar->OnClose();
}

TEST_F(InverseBar, AWaitingFieldGetsTheExactDirectionOrDistance)
{
    // The base screen (the frame scaled for its VGA window).
    app->GetHiDpi()->InitScaling(320, 240);
    CgPoint* a = Point("1", 1000, 2000, 5);
    CgPoint* b = Point("2", 1003, 2004, 5);
    struct Case
    {
        int kind;
        // The unrounded value. The field must receive this and not a number read back from its
        // formatted text.
        double value;
        int title;
        bool combos;
    };
    // East comes first in atan2 because an azimuth is measured from north: 3 east and 4 north give
    // about 36.87.
    const double azimuth = std::atan2(3.0, 4.0) * 180.0 / M_PI;
    // Kinds 2 and 1024 ask for a direction, 4 and 2048 for a distance. The two larger ones hide
    // the mode combo and, for a distance, use another title.
    for (const Case c : {Case{2, azimuth, 21852, true}, Case{1024, azimuth, 21852, false}, Case{4, 5.0, 22472, true},
                         Case{2048, 5.0, 32150, false}}) {
        // A program edit field, as a dialog lends it to the bar.
        CWnd page;
        page.Create(nullptr, CRect(0, 0, 200, 40));
        CEditEx edit;
        edit.Create(&page, CRect(2, 2, 190, 30), 853);
        // The exact comparison with 5.0 is sound here, since the value is copied unchanged from
        // the table. It selects the distance cases.
        edit.Init(c.value == 5.0 ? CEditEx::StyleDistance | CEditEx::StyleLimit256
                                 : CEditEx::StyleDirection | CEditEx::StyleLimit256);
        // Old text, so that the check after closing shows it was replaced.
        edit.SetWindowText(QStringLiteral("typed before"));
        CEditPickTarget field(edit);
        // The frame keeps a pointer to this local target, so the bar must be closed before the
        // loop body ends.
        frame->EnterPickIntoEdit(1, nullptr, &field, c.kind);
        // The base screen: the bar leaves the fields their own font.
        EXPECT_NE(bar->Field(0).GetWidget()->font().family(), QStringLiteral("Tahoma")) << c.kind;
        // Before a pick the result line shows the title for the wanted value.
        EXPECT_EQ(bar->GetResultText(), CLoadStr(c.title)) << c.kind;
        EXPECT_EQ(bar->ModeCombo().IsWindowVisible(), c.combos) << c.kind;
        Pick(CInverseToolbar::FieldFrom, a);
        Pick(CInverseToolbar::FieldTo, b);
        // Two points are enough for a result, but the field gets nothing until the bar is closed.
        EXPECT_EQ(edit.GetReturnState(), CEditEx::ReturnNone) << c.kind;
        bar->OnClose();
        EXPECT_EQ(edit.GetReturnState(), CEditEx::ReturnValue) << c.kind;
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.kind;
        EXPECT_EQ(edit.GetWindowText(), c.value == 5.0 ? Length(5) : Direction(azimuth)) << c.kind;
        // The target is destroyed at the end of this pass, so the frame must have let go of it.
        EXPECT_EQ(frame->GetPickTarget(), nullptr) << c.kind;
    }
}

TEST_F(InverseBar, ChainedInverseWithAnArcOnTheScreen)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    CgPoint* a = Point("101", 100, 100);
    CgPoint* b = Point("102", 100, 130);
    // The middle point is 15 above the centre of the chord from 102 to 104, which is 30 long, so
    // the arc is a half circle of radius 15.
    CgPoint* m = Point("103", 115, 145);
    CgPoint* c = Point("104", 130, 130);
    frame->EnterPickIntoEdit(1, nullptr, nullptr, 0);
    Pick(CInverseToolbar::FieldFrom, a);
    Pick(CInverseToolbar::FieldTo, b);
    Kind(4);
    // Here the middle point comes before the end point, the reverse of the order in the chained
    // test.
    Pick(CInverseToolbar::FieldThird, m);
    bar->OnSetFocusField(CInverseToolbar::FieldTo);
    Pick(CInverseToolbar::FieldTo, c);
    ASSERT_EQ(bar->GetChain().size(), 3);
    frame->RecalcLayout();
    // The condition is never true, so this processes events for the whole 100 ms and lets the
    // layout and painting finish before the geometry is read.
    qvtest::PumpUntil([] { return false; }, 100);
    QWidget* w = bar->GetWidget();
    ASSERT_TRUE(w && w->isVisible());
    // Widget geometry is given relative to the parent, so the bar's own rectangle starts at 0, 0
    // here.
    const QRect inside(QPoint(0, 0), w->size());
    CWnd* controls[] = {&bar->ResultLine(), &bar->HistoryButton(), &bar->CloseButton(), &bar->FromLabel(),
                        &bar->ToLabel(), &bar->ThirdLabel(), &bar->Field(0), &bar->Field(1), &bar->Field(2),
                        &bar->ModeCombo(), &bar->KindCombo()};
    // The controller's high-resolution screen gives the controls the bar
    // font; the history button keeps its image alone.
    const double barPoints = app->GetHiDpi()->ScaleY2(80) / 10.0;
    for (CWnd* cw : controls) {
        ASSERT_NE(cw->GetWidget(), nullptr);
        EXPECT_TRUE(inside.contains(cw->GetWidget()->geometry())) << cw->GetDlgCtrlID();
        // The history button shows an image, so the font checks do not apply to it.
        if (cw != &bar->HistoryButton()) {
            EXPECT_EQ(cw->GetWidget()->font().family(), QStringLiteral("Tahoma")) << cw->GetDlgCtrlID();
            EXPECT_DOUBLE_EQ(cw->GetWidget()->font().pointSizeF(), barPoints) << cw->GetDlgCtrlID();
        }
    }
    EXPECT_TRUE(bar->ResultLine().GetWidget()->font().bold());
    // Starting j after i compares each pair once and never a control with itself. Controls that
    // only touch do not count as overlapping.
    for (size_t i = 0; i < std::size(controls); ++i)
        for (size_t j = i + 1; j < std::size(controls); ++j)
            EXPECT_FALSE(controls[i]->GetWidget()->geometry().intersects(controls[j]->GetWidget()->geometry()))
                << controls[i]->GetDlgCtrlID() << " overlaps " << controls[j]->GetDlgCtrlID();
    // The picture is for looking at; no check compares it.
    frame->GetWidget()->grab().save(ScreenshotPath("inverse-chained-arc-640x480"));
    bar->OnClose();
}
