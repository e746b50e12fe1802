// The level window's calibration menu on a connected scripted driver: only
// when enabled, the compass item by the tilt/compass record's state, and
// what each item starts.
#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "gnss/core/G2LevelCtrl.h"

using namespace tasktest;

namespace {

// Puts a level window without a parent on the fixture's manager; each test decides whether to
// connect a driver and enable the menu before it taps.
class LevelMenu : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        ASSERT_TRUE(level.Create(nullptr, CRect(0, 0, 300, 100)));
        level.SetManager(&g2);
    }

    // Taps the window; the menu, when it opens, is answered with the command.
    QString tap(int command)
    {
        QString shown;
        // Queued before the tap because the menu is answered while OnLButtonDown is still running.
        // The lambda writes to the local text by reference, so an unused answer must not outlive
        // this call.
        ModalScript::QueueAnswer([&shown, command](CDialog*, const QString& text) {
            shown = text;
            return command;
        });
        level.OnLButtonDown(0, CPoint(40, 50));
        if (shown.isEmpty())
            ModalScript::Clear(); // nothing opened: the answer stays unused
        return shown;
    }

    G2LevelCtrl level;
};

TEST_F(LevelMenu, ATapOpensNothingUnlessTheMenuIsEnabled)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    // Takes whatever connecting has logged, so that the check below sees just the calls the tap
    // causes.
    calls.take();
    EXPECT_EQ(tap(3), QString());
    EXPECT_TRUE(calls.take().isEmpty());
}

TEST_F(LevelMenu, CompassItemStartsCollectingThenStopsAndCalibrates)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    level.m_menuEnabled = 1;
    calls.take();
    G2DataTiltCompass& record = g2.GetDriver()->m_TiltCompass;

    // The first choice sets the record's state to 1 and sends nothing. The second finds the item
    // labelled Stop, puts the state back to 0 and logs StartCompassCalibration.
    EXPECT_EQ(tap(G2LevelCtrl::MenuCompass),
              QStringLiteral("popup menu\nSettings\nCalibrate Compass: Start\nCalibrate Tilt\nCancel"));
    EXPECT_EQ(record.GetState(), 1);
    EXPECT_TRUE(calls.take().isEmpty());

    EXPECT_EQ(tap(G2LevelCtrl::MenuCompass),
              QStringLiteral("popup menu\nSettings\nCalibrate Compass: Stop\nCalibrate Tilt\nCancel"));
    EXPECT_EQ(record.GetState(), 0);
    EXPECT_EQ(calls.take(), QStringList{"StartCompassCalibration"});
}

TEST_F(LevelMenu, TiltItemStartsTheTiltCalibrationOthersNothing)
{
    ASSERT_TRUE(connect(0x400001, 4, {}));
    level.m_menuEnabled = 1;
    calls.take();
    struct Case
    {
        int command;
        QStringList calls;
    };
    const Case cases[] = {
        {G2LevelCtrl::MenuTilt, {"StartTiltCalibration"}},
        {G2LevelCtrl::MenuSettings, {}},
        {G2LevelCtrl::MenuCancel, {}},
        {77, {}},
    };
    for (const Case& c : cases) {
        // A non-empty text proves that the menu opened, so an empty call list comes from the
        // chosen command and not from an ignored tap. Command 77 has the same effect as Cancel.
        EXPECT_FALSE(tap(c.command).isEmpty()) << c.command;
        EXPECT_EQ(calls.take(), c.calls) << c.command;
        EXPECT_EQ(g2.GetDriver()->m_TiltCompass.GetState(), 0) << c.command;
    }
}

TEST_F(LevelMenu, WithoutAReceiverTheMenuDoesNothing)
{
    level.m_menuEnabled = 1;
    EXPECT_TRUE(tap(G2LevelCtrl::MenuCompass).contains(QStringLiteral("Calibrate Compass: Start")));
    EXPECT_TRUE(tap(G2LevelCtrl::MenuTilt).contains(QStringLiteral("Calibrate Tilt")));
    EXPECT_TRUE(calls.take().isEmpty());
}

} // namespace
