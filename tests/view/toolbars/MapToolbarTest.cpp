// The map tool bar in the running program: tapped locations, measuring
// between taps with either azimuth origin, storing a location, and turning
// a scripted robotic total station to it.

#include "job/editpoints/DlgEditPnts.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "tools/ShotCalc.h"
#include "tools/controls/Btn.h"
#include "tools/units/UnitCodes.h"
#include "view/toolbars/MapToolbar.h"

#include <cmath>

namespace {

// Instrument code given to Connect by the turn test, which needs an instrument whose CanTurn
// holds.
constexpr std::uint32_t kRobotic = 0x10001;

using M = CMapToolbar;

// Drives the frame's own map tool bar. The tool pointer is borrowed from the frame and is looked
// up again for every test.
class MapToolBar : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this return the
        // lines below would use a frame that may not exist.
        if (HasFatalFailure())
            return;
        tool = dynamic_cast<CMapToolbar*>(frame->GetBar(FrameBar::MapTool));
        ASSERT_NE(tool, nullptr);
        frame->SetMode(FrameModes::Normal);
    }
    void TearDown() override
    {
        // The answer queue is static; leftovers of a failed test would otherwise answer the
        // dialogs of the next one.
        ModalScript::Clear();
        StakeComputeApp::TearDown();
    }
    // Passes a nameless location without height straight to the frame, so no hit test runs and
    // even a tap on a job point's coordinates arrives as a bare location.
    void TapAt(double e, double n)
    {
        const Pnt p(QString(), e, n, NOVALUE);
        frame->ShowMapToolbar(1, &p);
    }
    // Sets the check state before sending the command, since a real click has already changed the
    // button when its command arrives.
    void Measure(int on)
    {
        static_cast<CBtn*>(tool->GetDlgItem(M::IdMeasure))->SetCheck(on);
        Command(tool, M::IdMeasure);
    }

    CMapToolbar* tool = nullptr;
};

// Turn request of the Ralvex protocol for a circle reading and zenith.
QByteArray TurnCommand(double hz, double v)
{
    // The angles go out in radians with six decimals: 36.8699 degrees becomes 0.643501.
    return QByteArray("%R1Q,9027,9027:") + QByteArray::number(hz * M_PI / 180.0, 'f', 6) + ","
           + QByteArray::number(v * M_PI / 180.0, 'f', 6) + ",1,0,0\r\n";
}

} // namespace

TEST_F(MapToolBar, ThreeTapsWhileMeasuringSumTwoLegsAndShowTheLastAzimuth)
{
    struct Case
    {
        const char* name;
        int direction;
        double lastAzimuth; // of the leg (0,30) -> (0,60), due north
    };
    const Case cases[] = {{"azimuth from north", 0, 0.0}, {"azimuth from south", DIR_ReversedAzimuth, 180.0}};
    // Both cases share one bar, so each pass has to end with measuring off and the bar closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        units->SetDirection(c.direction);
        TapAt(-40, 0);
        Measure(1);
        TapAt(0, 30);  // 50 from the first tap
        TapAt(0, 60);  // 30 due north
        EXPECT_EQ(frame->GetMode(), 19);
        EXPECT_DOUBLE_EQ(tool->GetAccumulated(), 80.0);
        EXPECT_EQ(tool->GetMeasureText(), CLoadStr(23109).arg(units->FormatLength(80.0, 0, UL_Job, UL_Job, -1),
                                                              units->FormatAngle(c.lastAzimuth, 1, UA_DecDeg,
                                                                                 UA_Job, -1)));
        EXPECT_EQ(tool->GetDlgItemText(M::IdMeasureText), tool->GetMeasureText());
        // Loads the last tap into the units object first, because the expected labels and values
        // below are read back from it.
        units->SetCoordValue(Pnt(QString(), 0, 60, NOVALUE));
        EXPECT_EQ(tool->GetDlgItemText(M::IdCoords),
                  CLoadStr(23108).arg(units->GetCoordLabel(0), units->GetCoordValue(0), units->GetCoordLabel(1),
                                      units->GetCoordValue(1)));
        // Off and on again: the sum starts at 0 from the current tap.
        Measure(0);
        EXPECT_EQ(tool->GetAccumulated(), 0.0);
        EXPECT_TRUE(tool->GetMeasureText().isEmpty());
        Measure(1);
        // Only the leg from (0,60) counts, giving 10; a sum that survived the restart would give
        // 90.
        TapAt(0, 70);
        EXPECT_DOUBLE_EQ(tool->GetAccumulated(), 10.0);
        Measure(0);
        Command(tool, M::IdClose);
        EXPECT_EQ(frame->GetMode(), 3);
    }
}

TEST_F(MapToolBar, AStoredPointCannotBeStoredAgainAndALocationIsStoredOnce)
{
    CgPoint* p = JobPoint(Pnt("101", 10, 10, 12.0, "KERB"));
    const Pnt stored = p->getPnt();
    frame->ShowMapToolbar(1, &stored);
    EXPECT_FALSE(Enabled(tool, M::IdStore));
    // Snapshot of the raw records: cancelling must leave it unchanged, and storing must append
    // exactly one line to it.
    const QStringList before = RawLines();
    TapAt(5, 7);
    ASSERT_TRUE(Enabled(tool, M::IdStore));
    ModalScript::QueueAnswer(IDCANCEL);
    Command(tool, M::IdStore);
    EXPECT_EQ(RawLines(), before);
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        if (auto* edit = dynamic_cast<CDlgEditPnts*>(d))
            edit->PointIdEdit().SetWindowText("M1");
        return IDOK;
    });
    Command(tool, M::IdStore);
    // The tap was east 5, north 7, while the record writes north first. The missing height is
    // written as 0.0000.
    EXPECT_EQ(RawLines().mid(before.size()), QStringList({"SP,PNM1,N 7.0000,E 5.0000,EL0.0000,--"}));
    EXPECT_NE(doc->GetPoints()->FindPoint("M1"), nullptr);
    EXPECT_FALSE(Enabled(tool, M::IdStore)) << "the location is a stored point now";
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// The turn's angles against the closed form: station S1 at (0,0,100) with
// instrument height 1.5 and the backsight north at circle 0; the target
// height of the rod; the location at (30,40,110).
TEST_F(MapToolBar, TheTurnCommandTurnsAScriptedRobotToTheLocation)
{
    app->SetInstrumentType(2);
    Station(Pnt("S1", 0.0, 0.0, 100.0), 1.5);
    EXPECT_FALSE(Enabled(tool, M::IdTurn)) << "no instrument";
    FakeInstrument inst("\n");
    T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->CanTurn());
    t->SetTargetHeight(2.0, t->GetTargetSelection());
    // Only the height of the current selection may count: using this 1.5 would make the rise 10.0
    // instead of 10.5.
    t->SetTargetHeight(1.5, 4);
    const Pnt location(QString(), 30.0, 40.0, 110.0);
    frame->ShowMapToolbar(1, &location);
    ASSERT_TRUE(Enabled(tool, M::IdTurn));
    // Connecting may already have sent commands, so only those after this count are examined.
    const int before = int(inst.Commands().size());
    Command(tool, M::IdTurn);
    // Horizontal 50, rise 110 - (100 + 1.5) + 2 = 10.5.
    const double hz = std::atan2(30.0, 40.0) * 180.0 / M_PI;
    // Measured down from the vertical, hence horizontal over rise: about 78.14 degrees, below 90
    // because the target is higher than the instrument.
    const double zenith = std::atan2(50.0, 10.5) * 180.0 / M_PI;
    EXPECT_NEAR(tool->GetShot().GetHA(), hz, 1e-9);
    EXPECT_NEAR(tool->GetShot().GetZA(), zenith, 1e-9);
    QList<QByteArray> turns;
    // Other requests may be mixed in; the filter keeps the turns, and comparing whole lists
    // demands exactly one.
    for (const QByteArray& c : inst.Commands().mid(before))
        if (c.startsWith("%R1Q,9027,"))
            turns << c;
    EXPECT_EQ(turns, QList<QByteArray>{TurnCommand(hz, zenith)});
    // A GNSS kind turns nothing.
    app->SetInstrumentType(4);
    EXPECT_FALSE(Enabled(tool, M::IdTurn));
    const int after = int(inst.Commands().size());
    // Sent although the button is disabled, so the command itself must leave the instrument alone.
    Command(tool, M::IdTurn);
    EXPECT_EQ(int(inst.Commands().size()), after);
}

TEST_F(MapToolBar, ScreenshotWhileMeasuring)
{
    JobPoint(Pnt("101", 10, 10, 12.0, "KERB"));
    frame->GetWidget()->show();
    TapAt(-30, -20);
    Measure(1);
    TapAt(10, 10);
    TapAt(25, -15);
    // The legs are 50 and about 29.15; a sum above zero ensures the picture shows a measurement
    // under way.
    EXPECT_GT(tool->GetAccumulated(), 0.0);
    Screenshot("map-tool-measuring-640x480");
    // The minimum of six keeps a bar with hardly any controls from passing the overlap check.
    EXPECT_GE(ExpectControlsApart(tool->GetWidget()), 6u);
}
