// The joystick on a scripted motorised instrument: the arrow and Enter
// state machine, the buttons (doubled sideways on the instrument-mounted
// build), and the stop on every way out, all checked as the bytes the
// instrument receives.

#include "../InstrumentDialogTest.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <vector>

#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2JoystickDlg.h"
#include "ui/dialogs/BottomButton.h"

using namespace dlgtest;

namespace {

using D = CT2JoystickDlg;

// A Ralvex robot: motor speeds 0.06, 0.13 and 0.26 for steps 1 to 3.
constexpr std::uint32_t kRobot = 0x10001;
const QByteArray kLockOff = "%R1Q,18007,18007:0\r\n";
const QList<QByteArray> kStop = {"%R1Q,6002,6002:0\r\n", "%R1Q,6001,6001:2\r\n"};

// What the robot receives for a turn: the lock released, then the motors
// started at the rates (left positive, up a smaller zenith angle).
QList<QByteArray> jog(int direction, int speed)
{
    const double rate[] = {0.0, 0.06, 0.13, 0.26};
    double h = 0.0, v = 0.0;
    switch (direction) {
    case D::DirLeft: h = rate[speed]; break;
    case D::DirRight: h = -rate[speed]; break;
    case D::DirUp: v = -rate[speed]; break;
    case D::DirDown: v = rate[speed]; break;
    default: break;
    }
    return {kLockOff, "%R1Q,6001,6001:1\r\n", QString::asprintf("%%R1Q,6004,6004:%f,%f\r\n", h, v).toLatin1()};
}

Qt::Key qtKey(int key)
{
    switch (key) {
    case D::DirLeft: return Qt::Key_Left;
    case D::DirUp: return Qt::Key_Up;
    case D::DirRight: return Qt::Key_Right;
    case D::DirDown: return Qt::Key_Down;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    default: return Qt::Key_unknown;
    }
}

// A key as the user presses it: to the widget with the focus.
void press(int key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, qtKey(key));
}

void click(CWnd& button)
{
    QWidget* w = button.GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

UINT focusedId()
{
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

class Joystick : public InstrumentDialogTest
{
protected:
    void TearDown() override
    {
        t2Services().onboardFlag = nullptr;
        InstrumentDialogTest::TearDown();
    }
    void Connect() { ConnectDriver(kRobot, ralvexRobotScript()); }
    // Runs the dialog shown, act driving it; the end code.
    int Run(const std::function<void(D&)>& act)
    {
        D dlg;
        const int r = RunShown(dlg, [&] { act(dlg); });
        stoppedAfter = dlg.IsStopped();
        return r;
    }

    int stoppedAfter = -1;
};

TEST_F(Joystick, ArrowsAndEnterStepTheSpeedAndStopOnADirectionChange)
{
    struct Step
    {
        int key;
        int direction, speed; // the state after the key
        UINT focus;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"up four times", {{38, 38, 1, D::IdUp1}, {38, 38, 2, D::IdUp2}, {38, 38, 3, D::IdUp3}, {38, 38, 1, D::IdUp1}}},
        {"left while turning up stops, left again turns left",
         {{38, 38, 1, D::IdUp1}, {37, 0, 0, D::IdStop}, {37, 37, 1, D::IdLeft1}}},
        {"Enter stops and focuses the stop button", {{39, 39, 1, D::IdRight1}, {39, 39, 2, D::IdRight2}, {13, 0, 0, D::IdStop}}},
        {"Enter while stopped still sends the stop", {{13, 0, 0, D::IdStop}}},
        {"down, then up twice", {{40, 40, 1, D::IdDown1}, {38, 0, 0, D::IdStop}, {38, 38, 1, D::IdUp1}, {38, 38, 2, D::IdUp2}}},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> expected;
        QStringList states, wanted;
        const int r = Run([&](D& d) {
            for (const Step& s : c.steps) {
                press(s.key);
                states << QString("%1/%2/%3").arg(d.GetDirection()).arg(d.GetSpeed()).arg(focusedId());
                wanted << QString("%1/%2/%3").arg(s.direction).arg(s.speed).arg(s.focus);
                expected += s.speed ? jog(s.direction, s.speed) : kStop;
            }
            click(*d.GetRightButton());
        });
        EXPECT_EQ(r, IDCANCEL);
        EXPECT_EQ(states, wanted);
        // The right button stops what still turns.
        if (c.steps.back().speed != 0)
            expected += kStop;
        EXPECT_EQ(Received(), expected);
        EXPECT_EQ(stoppedAfter, 1);
    }
}

TEST_F(Joystick, ButtonsTurnAndTheMountedBuildStartsSidewaysTurnsFromTheOtherSide)
{
    struct Case
    {
        const char* name;
        int onboard;
        UINT button; // 0: the left arrow key instead
        QList<QByteArray> sent;
    } cases[] = {
        {"left, hand-held", 0, D::IdLeft2, jog(37, 2)},
        {"right, hand-held", 0, D::IdRight1, jog(39, 1)},
        {"left, mounted", 1, D::IdLeft2, jog(39, 2) + jog(37, 2)},
        {"right, mounted", 1, D::IdRight3, jog(37, 3) + jog(39, 3)},
        {"up, mounted", 1, D::IdUp1, jog(38, 1)},
        {"down, mounted", 1, D::IdDown3, jog(40, 3)},
        {"stop, mounted", 1, D::IdStop, kStop},
        {"left arrow key, mounted", 1, 0, jog(37, 1)},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t2Services().onboardFlag = [&c] { return c.onboard; };
        Run([&](D& d) {
            if (c.button)
                click(*d.ButtonById(c.button));
            else
                press(37);
            click(*d.GetRightButton());
        });
        const bool stopButton = c.button == D::IdStop;
        EXPECT_EQ(Received(), stopButton ? c.sent : c.sent + kStop);
    }
}

TEST_F(Joystick, EveryWayOutStopsATurningInstrumentOnceAndAStoppedOneNotAgain)
{
    struct Way
    {
        const char* name;
        std::function<void(D&)> out;
    } ways[] = {
        {"the right button", [](D& d) { click(*d.GetRightButton()); }},
        {"Escape", [](D&) { press(27); }},
        {"the key map's OK key", [](D&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_K); }},
        {"the window closed", [](D& d) { d.GetWidget()->close(); }},
        {"the program ending the run", [](D& d) { d.EndDialog(IDCANCEL); }},
    };
    App().keyMap.SetDisabled(0);
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandPositive, 'K');
    Connect();
    for (const Way& w : ways) {
        for (const bool stopFirst : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (stopFirst ? ", after Enter" : ", while turning"));
            Run([&](D& d) {
                press(38);
                if (stopFirst)
                    press(13);
                w.out(d);
            });
            const QList<QByteArray> sent = Received();
            EXPECT_EQ(sent, jog(38, 1) + kStop);
            EXPECT_EQ(sent.count(kStop.first()), 1);
            EXPECT_EQ(stoppedAfter, 1);
        }
    }
}

TEST_F(Joystick, SpeedsOutsideTheStepsAreClampedBeforeTheDriver)
{
    Connect();
    QStringList states;
    Run([&](D& d) {
        d.Turn(D::DirLeft, 7);
        states << QString("%1/%2/%3").arg(d.GetDirection()).arg(d.GetSpeed()).arg(d.IsStopped());
        d.Turn(D::DirRight, -4);
        states << QString("%1/%2/%3").arg(d.GetDirection()).arg(d.GetSpeed()).arg(d.IsStopped());
        click(*d.GetRightButton());
    });
    EXPECT_EQ(states, (QStringList{"37/3/0", "39/0/1"}));
    // Step 3, not the driver's step 5 (0.79), and the right button then
    // has nothing to stop.
    EXPECT_EQ(Received(), jog(37, 3) + kStop);
}

TEST_F(Joystick, AModelWithoutMotorSpeedsKeepsRatesThatTheCloseClears)
{
    // The status cycle turns these by the stored rates: left standing, the
    // instrument would go on turning after the dialog.
    ASSERT_EQ(t.SelectModel(0x40002, 1), 1);
    App().t2 = &t;
    double hz = -1, v = -1;
    Run([&](D& d) {
        press(40);
        press(40);
        t.GetJogRates(&hz, &v);
        click(*d.GetRightButton());
    });
    EXPECT_EQ(hz, 0.0);
    EXPECT_EQ(v, 20.0);
    t.GetJogRates(&hz, &v);
    EXPECT_EQ(hz, 0.0);
    EXPECT_EQ(v, 0.0);
}

TEST_F(Joystick, APortThatDiesWhileTurningStillGetsTheStopTriedAndTheDialogEnds)
{
    Connect();
    int turning = -1;
    const int r = Run([&](D& d) {
        press(38);
        inst.Unplug();
        turning = d.IsStopped() ? 0 : 1;
        click(*d.GetRightButton());
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(turning, 1);
    // The stop went to the driver, which found the line gone.
    EXPECT_EQ(stoppedAfter, 1);
}

TEST_F(Joystick, ScreenshotShowsTheCrossInsideTheDialog)
{
    Connect();
    QStringList faults;
    QImage img;
    QRect cross;
    Run([&](D& d) {
        press(38); // the focus frame on the slow up button
        img = Shoot(&d, "t2_joystick");
        faults = LayoutFaults(&d);
        for (UINT id : {D::IdUp3, D::IdDown3, D::IdLeft3, D::IdRight3, D::IdStop})
            cross |= d.ButtonById(id)->GetWidget()->geometry();
        const QRect bar = d.GetRightButton()->GetWidget()->geometry();
        EXPECT_FALSE(cross.intersects(bar));
        EXPECT_GT(cross.top(), d.GetHeaderHeight() - 1);
        // The buttons wear their colours: the stop red, the fast ones blue.
        const QImage stop = d.ButtonById(D::IdStop)->GetWidget()->grab().toImage();
        const QColor sc = stop.pixelColor(stop.width() / 2, stop.height() / 2);
        EXPECT_GT(sc.red(), 200);
        EXPECT_LT(sc.blue(), 60);
        const QImage fast = d.ButtonById(D::IdLeft3)->GetWidget()->grab().toImage();
        const QColor fc = fast.pixelColor(fast.width() / 2, fast.height() / 2);
        EXPECT_GT(fc.blue(), 200);
        EXPECT_LT(fc.red(), 60);
        click(*d.GetRightButton());
    });
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(640, 480));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
    // The cross fills most of the free height.
    EXPECT_GT(cross.height(), 480 * 2 / 3);
}

} // namespace
