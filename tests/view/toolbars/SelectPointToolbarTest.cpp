// The point selection bar in the running program: points tapped on the map
// through the real pick operator, typed, stored on the way; the callback
// and edit-field protocols; a screenshot with coordinates.

#include "app/PickBarsFixture.h"
#include "job/editpoints/DlgEditPnts.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "view/NDCPickOperators.h"
#include "view/toolbars/SelectPointToolbar.h"

#include <QApplication>

namespace {

// Drives the point selection bar of the running frame with map taps, typed names and offered
// points, and checks whom it tells about the choice. Enter opens the bar with a callback that
// writes each call into heard; the edit-field test passes no callback and hands in a Field
// instead. A tap or a name that resolves sets the bar's current point, and OK or Cancel then
// reports it, unless auto accept reports it at once. Because heard is never emptied within a test,
// an exact comparison also proves that no other call came in.
class SelectPointBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        bar = dynamic_cast<CSelectPointToolbar*>(frame->GetBar(FrameBar::SelectPoint));
        ASSERT_NE(bar, nullptr);
        // The pointer is kept because tests compare the chosen point by identity, not just by
        // name.
        p101 = JobPoint(Pnt("101", 10, 10, 12.125, "KERB"));
        JobPoint(Pnt("102", -20, 15, 13.5, "TREE"));
        d1 = DesignPoint(Pnt("D1", 30, -10, 5, "DESIGN"));
    }
    // Enters mode 9 with a callback that records what it hears.
    void Enter(int storeFlag, int answer = 7)
    {
        frame->EnterSelectPoint(
            1, "Choose a point", "DEF",
            [this, answer](int code, const Pnt* p) {
                // An entry is the code, followed by the point's name if there is one: OK on 101
                // gives "2382 101", while Cancel passes no point and gives "2472" alone.
                heard << QString::number(code) + (p ? " " + p->GetIdTxt() : QString());
                return answer;
            },
            storeFlag);
    }
    QString Value(UINT id) { return bar->GetDlgItemText(id); }

    CSelectPointToolbar* bar = nullptr;
    CgPoint* p101 = nullptr;
    CgPoint* d1 = nullptr;
    QStringList heard;
};

TEST_F(SelectPointBar, ATappedJobPointIsShownUntilOkHandsItBack)
{
    // Set to 0 first so that both changes can be seen: the bar switches the mode to 1 while it is
    // open and must restore 0 when it is left.
    view->SetModelColourMode(0, 1);
    Enter(1);
    EXPECT_EQ(frame->GetMode(), 9);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_EQ(view->GetPromptText(), "Choose a point");
    EXPECT_EQ(view->GetModelColourMode(), 1);
    EXPECT_FALSE(Enabled(bar, CSelectPointToolbar::IdOk));

    Tap(10, 10);
    EXPECT_EQ(bar->GetPoint(), p101);
    EXPECT_EQ(bar->GetDlgItemText(CSelectPointToolbar::IdName), "101");
    // The new project counts in feet and inches.
    QStringList values, labels;
    for (UINT id : {2869u, 2870u, 2871u})
        values << Value(id);
    for (UINT id : {2912u, 2913u, 2914u})
        labels << Value(id);
    // The elevation 12.125 shows the conversion: 12 whole feet, and 0.125 x 12 = 1.5 inches for
    // the rest.
    EXPECT_EQ(values, QStringList({"10'0\"", "10'0\"", "12'1 1/2\""}));
    EXPECT_EQ(labels.size(), 3);
    // The wording of the labels is left open; none may be empty. A null QString equals an empty
    // one in Qt, so this finds both.
    EXPECT_FALSE(labels.contains(QString()));
    EXPECT_EQ(Value(CSelectPointToolbar::IdCode), "KERB");
    EXPECT_EQ(SketchMarkers("selectpointtoolbar"), 2); // the marker and its contrast marker
    EXPECT_TRUE(Enabled(bar, CSelectPointToolbar::IdOk));
    // A tap only fills the bar. The callback must stay silent until OK is pressed.
    EXPECT_TRUE(heard.isEmpty());

    // The picture of the bar with the coordinates, as the user sees it.
    frame->GetWidget()->show();
    frame->UpdateToolbars(1);
    frame->RecalcLayout();
    qvtest::PumpUntil([&] { return bar->GetWidget()->isVisible(); }, 500);
    const QImage shot = frame->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(cmdtest::ScreenshotPath("select-point-bar-640x480"));

    Command(bar, CSelectPointToolbar::IdOk);
    EXPECT_EQ(heard, QStringList({"2382 101"}));
    // Either no markers or a negative count will do, as long as nothing of the point stays drawn.
    EXPECT_LE(SketchMarkers("selectpointtoolbar"), 0);
    EXPECT_EQ(view->GetModelColourMode(), 0);
    EXPECT_EQ(view->GetPromptText(), "");
}

TEST_F(SelectPointBar, AutoAcceptTakesTheTappedPointAtOnce)
{
    Enter(1);
    static_cast<CCheckBox*>(bar->GetDlgItem(CSelectPointToolbar::IdAutoAccept))->SetCheck(1);
    // Setting the check mark by code sends no click in Win32, so the command is sent separately to
    // let the bar take over the new state.
    Command(bar, CSelectPointToolbar::IdAutoAccept);
    ASSERT_EQ(bar->GetAutoAccept(), 1);
    Tap(-20, 15);
    // No OK was sent, so this entry can only come from the tap itself.
    EXPECT_EQ(heard, QStringList({"2382 102"}));
}

TEST_F(SelectPointBar, DesignAndDrawingPointsAreOfferedForStoring)
{
    // This point belongs to the test and not to the job, so finding a point in the document later
    // proves that a new one was stored.
    CgPoint drawing;
    drawing.setName("DXF Point");
    drawing.setPnt(Pnt("DXF Point", 40, 20, 1));
    drawing.setKind(NDCPickKind::DrawingItem);
    struct Case
    {
        const char* name;
        CgPoint* point;
        int storeFlag;
        int answer; // to the question; -1: none asked
        int expectedText;
        const char* expected; // the chosen point's name, "" none, "*" the name the store gave
        bool stored;
    };
    const Case cases[] = {
        {"design point, yes", d1, 1, 1, 23812, "*", true},
        {"design point, no", d1, 1, 0, 23812, "", false},
        {"drawing point, yes", &drawing, 1, 1, 23810, "*", true},
        {"drawing point, no", &drawing, 1, 0, 23810, "", false},
        {"design point without the store flag", d1, 0, -1, 0, "D1", false},
        {"a job point is never asked about", p101, 1, -1, 0, "101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(c.storeFlag);
        QString asked;
        if (c.answer >= 0) {
            // Answers are used in the order they were queued: first the reply to the question,
            // then, only after a yes, the OK for the store dialog. Both must be waiting before
            // OnPickNotify, which runs the dialogs before it returns.
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                asked = text;
                return c.answer;
            });
            if (c.answer == 1)
                ModalScript::QueueAnswer(IDOK); // the store dialog stores the record as it is
        }
        bar->OnPickNotify(2382, c.point, 0, 2);
        EXPECT_EQ(asked, c.expectedText ? CLoadStr(c.expectedText) : QString());
        CgPoint* chosen = bar->GetPoint();
        if (c.stored) {
            // The job point the store dialog made, where the offered one is.
            ASSERT_NE(chosen, nullptr);
            EXPECT_NE(chosen, c.point);
            // Looking the point up by its name must lead to the very object the bar holds, so the
            // bar has switched from the offered point to the stored one.
            EXPECT_EQ(doc->GetPoints()->FindPoint(chosen->getName()), chosen);
            EXPECT_EQ(chosen->getPnt().GetX(), c.point->getPnt().GetX());
            EXPECT_EQ(chosen->getPnt().GetY(), c.point->getPnt().GetY());
        } else {
            // A no leaves nothing chosen, and the empty name stands for that. Without the store
            // flag the design point itself is accepted.
            EXPECT_EQ(chosen ? chosen->getName() : QString(), c.expected);
        }
        if (!c.stored && chosen) {
            EXPECT_EQ(chosen, c.point);
        }
        EXPECT_EQ(Enabled(bar, CSelectPointToolbar::IdOk), chosen != nullptr);
        Command(bar, CSelectPointToolbar::IdCancel);
        // Drops any answer that was not used, which would otherwise be given to a dialog of the
        // next case.
        ModalScript::Clear();
    }
}

TEST_F(SelectPointBar, CancelReturnsWhatTheCallbackSays)
{
    Enter(1, 42);
    Tap(10, 10);
    // Called directly because the callback's return value is the point here: 42 has to come
    // through unchanged.
    EXPECT_EQ(bar->Cancel(), 42);
    EXPECT_EQ(heard, QStringList({"2472"}));
    // The tapped point was never accepted, so it is neither reported nor kept.
    EXPECT_EQ(bar->GetPoint(), nullptr);
}

TEST_F(SelectPointBar, TypedNamesChooseAsSoonAsTheyResolve)
{
    Enter(1);
    auto* name = static_cast<CEditEx*>(bar->GetDlgItem(CSelectPointToolbar::IdName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetWindowText(), "DEF");
    // The order counts. "10" is only the beginning of 101 and 102 and must not match either, "102"
    // resolves, and "nosuch" then has to clear the point, the code and the coordinates again and
    // switch OK off.
    for (const char* typed : {"10", "102", "nosuch"}) {
        SCOPED_TRACE(typed);
        name->SetWindowText(typed);
        Command(bar, CSelectPointToolbar::IdName, EN_CHANGE);
        const bool found = QString(typed) == "102";
        EXPECT_EQ(bar->GetPoint() != nullptr, found);
        EXPECT_EQ(Value(CSelectPointToolbar::IdCode), found ? "TREE" : "");
        EXPECT_EQ(Value(2869).isEmpty(), !found);
        EXPECT_EQ(Enabled(bar, CSelectPointToolbar::IdOk), found);
    }
    // Nothing chosen: the default name is the answer.
    EXPECT_EQ(bar->GetSelectedName(), "DEF");
}

TEST_F(SelectPointBar, InPortraitTheButtonsCarryTheirTextsOnly)
{
    frame->MoveWindow(CRect(0, 0, 480, 640));
    // Orientation and scaling are set before Enter, so the bar opens under portrait conditions.
    app->Landscape = 0;
    app->GetHiDpi()->InitScaling(480, 640);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetClientRect().Width() == 480; }, 2000));
    Enter(1);
    Tap(-20, 15);
    const UINT ids[] = {CSelectPointToolbar::IdOk, CSelectPointToolbar::IdList, CSelectPointToolbar::IdNew,
                        CSelectPointToolbar::IdCancel};
    const int texts[] = {CSelectPointToolbar::TextOk, CSelectPointToolbar::TextList, CSelectPointToolbar::TextNew,
                         CSelectPointToolbar::TextCancel};
    // The two arrays are matched by index, so a button and its text must stay at the same position
    // in both.
    for (int i = 0; i < 4; ++i) {
        auto* button = dynamic_cast<CBtn*>(bar->GetDlgItem(ids[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->HasImage());
        EXPECT_EQ(button->GetWindowText(), CLoadStr(texts[i]));
    }
    frame->GetWidget()->show();
    frame->MoveWindow(CRect(0, 0, 480, 640));
    // grab takes the widget at its present size, and the picture is checked for exactly 480 x 640
    // below, so the resize has to be finished first.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetWidget()->size() == QSize(480, 640); }, 2000));
    frame->UpdateToolbars(1);
    frame->RecalcLayout();
    const QImage shot = frame->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(480, 640));
    shot.save(cmdtest::ScreenshotPath("select-point-bar-480x640"));
}

// Stands in for an edit field that asked for a point and records what it is given. linked starts
// out empty and a null point is written as "none", so a call without a point can be told from no
// call at all.
class Field : public IPickTarget
{
public:
    // Tells the bar which answer the field wants: 0 for the point's name, anything else for its
    // elevation.
    int IsNumeric() const override { return elevation; }
    void SetLinkedPoint(const Pnt* p) override { linked = p ? p->GetIdTxt() : "none"; }
    void ModeReturn(const QString& text, double) override { returned << text; }
    int elevation = 0;
    QString linked;
    QStringList returned;
};

TEST_F(SelectPointBar, AnEditFieldGetsTheNameOrTheElevation)
{
    struct Case
    {
        const char* name;
        int elevation;
        bool tap;
        const char* expected;
    };
    // The elevation is returned as a plain number with six decimals, "12.125000", and not in the
    // feet and inches that the bar displays. In the last case nothing is tapped and Cancel is
    // used, yet the field still receives the default name.
    const Case cases[] = {
        {"name", 0, true, "101"},
        {"elevation", 1, true, "12.125000"},
        {"nothing chosen: the default name", 0, false, "DEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is given the address of this local object, so the mode has to be left before the
        // round ends; the mode check below confirms that it was.
        Field field;
        field.elevation = c.elevation;
        frame->SetMode(FrameModes::Normal);
        frame->EnterSelectPoint(1, "Pick", "DEF", nullptr, 1, &field, 0);
        if (c.tap)
            Tap(10, 10);
        if (c.tap)
            Command(bar, CSelectPointToolbar::IdOk); // without a callback the bar leaves itself
        else
            Command(bar, CSelectPointToolbar::IdCancel);
        EXPECT_EQ(frame->GetMode(), 3);
        // Comparing the whole list also shows that the field was answered exactly once.
        EXPECT_EQ(field.returned, QStringList({c.expected}));
        EXPECT_EQ(field.linked, c.tap ? "101" : "none");
    }
}

} // namespace

namespace {

TEST_F(SelectPointBar, AfterATapTypingGoesOnInTheNameField)
{
    frame->GetWidget()->show();
    // Qt gives keyboard focus only to widgets in the active window, so the frame is activated
    // before the name field can be expected to have it.
    frame->GetWidget()->activateWindow();
    QApplication::setActiveWindow(frame->GetWidget());
    Enter(0);
    CWnd* name = bar->GetDlgItem(CSelectPointToolbar::IdName);
    ASSERT_NE(name, nullptr);
    qvtest::PumpUntil([&] { return CWnd::GetFocus() == name; }, 500);
    // Some displays never activate a window. The test is skipped then, because its focus checks
    // would say nothing about the bar.
    if (CWnd::GetFocus() != name)
        GTEST_SKIP() << "the test display gives no keyboard focus";
    // The tap moves the focus to the map, as a real stylus does.
    frame->GetWidget()->setFocus();
    Tap(10, 10);
    ASSERT_EQ(bar->GetPoint(), p101);
    // Choosing the point must bring the focus back from the map to the name field, so that typing
    // can go on without another tap.
    EXPECT_EQ(CWnd::GetFocus(), name);
    // A typed name that enables OK leaves the focus where it was.
    name->SetWindowText("102");
    Command(bar, CSelectPointToolbar::IdName, EN_CHANGE);
    EXPECT_EQ(CWnd::GetFocus(), name);
}

} // namespace
