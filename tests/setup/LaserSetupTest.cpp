// The laser distance meter's quick set-up: set-up steps 9 to 11 with the
// dialog driven through its controls, against scripted laser devices.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "SetupFixture.h"
#include "setup/OrientateFarloSetupDlg.h"
#include "support/FakeLaserMeter.h"
#include "tools/SurveyGeom.h"

using namespace setuptest;

namespace {

constexpr std::uint32_t kRangefinder = 0x1000008;
constexpr std::uint32_t kTextMeter = 0x20000002;

class LaserSetup : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        traverseHost().clearAssistantDone = [this] { ++assistantCleared; };
        store("1", 1000.0, 2000.0, 50.0);
    }
    // The laser device on the instrument's port, as the active laser profile.
    void connectLaser(std::uint32_t code, FakeInstrument::Script script)
    {
        app.instrumentType = 256;
        inst.SetScript(std::move(script));
        inst.Start();
        prepare(driver, code, inst);
        driver.GetActiveProfile()->GetPort(0)->Port = kCom;
        driver.GetActiveProfile()->GetPort(1)->Port = 0;
        driver.SetPauseFunction([](int) {});
        ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();
        mark = int(inst.Commands().size());
    }
    int measureRequests() const { return int(sent().count("$GO,1\r\n")); }
    COrientateFarloSetupDlg* open()
    {
        ctrl->RunStationSetup(TraverseCtrl::StepLaserOpen);
        return ctrl->GetLaserSetupDialog();
    }
    // Station and height typed and left, as a person fills the dialog.
    COrientateFarloSetupDlg* openTyped(const char* station, const char* height)
    {
        COrientateFarloSetupDlg* dlg = open();
        if (!dlg)
            return nullptr;
        dlg->StationEdit().SetWindowText(station);
        dlg->OnKillFocusStationId();
        dlg->HeightEdit().SetWindowText(height);
        dlg->OnKillFocusInstrumentHeight();
        return dlg;
    }
    QString angle(double v) { return app.utility.FormatAngle(v, 1, UA_DecDeg, UA_Job, -1); }

    FakeLaserMeter meter;
    int assistantCleared = 0;
};

} // namespace

// OK measures once on the rangefinder; step 11 makes the shot the
// backsight observation and applies the set-up with the typed height, in
// the driver (kind 4, metres) as in the orientation; the raw file says so.
TEST_F(LaserSetup, OkMeasuresOnceAndStepElevenAppliesTheBacksight)
{
    connectLaser(kRangefinder, meter.rangefinder());
    app.utility.SetUnitLen(UL_UsFoot, 0);
    // Something else in the prepared set-up's azimuth: opening starts at 0.
    ctrl->GetCurrentOrientation().SetStationPoint("1");
    ctrl->GetCurrentOrientation().BacksightAzimuth = 77.0;
    COrientateFarloSetupDlg* dlg = openTyped("1", "5.25");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetSetup().Orientation.BacksightAzimuth, 0.0);
    EXPECT_EQ(dlg->GetSetup().OfferBacksightStore, 1);
    EXPECT_EQ(dlg->AzimuthEdit().GetWindowText(), angle(0.0));
    dlg->OnAzimuth90();
    answerMessages(0); // keep the backsight as a shot, not a point
    dlg->OnOK();

    EXPECT_EQ(measureRequests(), 1);
    EXPECT_NEAR(driver.GetTargetHeight(4), 5.25 * 1200.0 / 3937.0, 1e-9);
    const COrientate& o = ctrl->GetCurrentOrientation();
    EXPECT_EQ(o.StationPoint, points->FindPoint("1"));
    EXPECT_NEAR(o.InstrumentHeight, 5.25, 1e-9);
    EXPECT_NEAR(o.BacksightAzimuth, 90.0, 1e-9);
    EXPECT_EQ(o.BacksightObserved, 1);
    EXPECT_NEAR(o.BacksightShot.GetHA(), meter.direction, 1e-6);
    EXPECT_NEAR(o.BacksightShot.GetZA(), 90.0 - meter.inclination, 1e-6);
    EXPECT_NEAR(o.BacksightShot.GetSD(), meter.slope * 3937.0 / 1200.0, 1e-6);
    EXPECT_EQ(messages, QStringList{CLoadStr(26009)}) << "asked whether to store the backsight";
    EXPECT_EQ(ctrl->GetLaserSetupDialog(), nullptr);
    ASSERT_FALSE(barModes.isEmpty());
    EXPECT_EQ(barModes.last(), 2) << "step 10 ran last";
    EXPECT_NEAR(ctrl->GetPreparedSetup().Orientation.InstrumentHeight, 5.25, 1e-9);

    const QStringList all = records();
    EXPECT_TRUE(all.contains(QStringLiteral("--") + CLoadStr(15101))) << all.join(u'\n').toStdString();
    const QStringList ls = all.filter(QRegularExpression("^LS,"));
    ASSERT_FALSE(ls.isEmpty());
    EXPECT_TRUE(ls.last().startsWith(QStringLiteral("LS,HI5.250,"))) << ls.last().toStdString();
    const QStringList bk = all.filter(QRegularExpression("^BK,"));
    ASSERT_FALSE(bk.isEmpty());
    EXPECT_TRUE(bk.last().startsWith(QStringLiteral("BK,OP1,BP0,BS90.00000,"))) << bk.last().toStdString();
}

// The quick buttons and a typed azimuth; OK takes the azimuth as the field
// shows it, rounded to the display precision.
TEST_F(LaserSetup, AzimuthByButtonOrTextAsShown)
{
    connectLaser(kRangefinder, meter.rangefinder());
    app.utility.SetPrecAng(4, 0);
    struct Case
    {
        const char* name;
        UINT button;        // 0: type the text
        const char* typed;
        double expected;
    };
    const Case cases[] = {
        {"button 3660", COrientateFarloSetupDlg::IdAzimuth0, nullptr, 0.0},
        {"button 3661", COrientateFarloSetupDlg::IdAzimuth180, nullptr, 180.0},
        {"button 3662", COrientateFarloSetupDlg::IdAzimuth270, nullptr, 270.0},
        {"button 3663", COrientateFarloSetupDlg::IdAzimuth90, nullptr, 90.0},
        {"typed, beyond the display precision", 0, "12.3456789", 12.3457},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl->GetCurrentOrientation().Clear();
        COrientateFarloSetupDlg* dlg = openTyped("1", "1.5");
        ASSERT_NE(dlg, nullptr);
        if (c.button) {
            dlg->OnCommand(c.button);
        } else {
            dlg->AzimuthEdit().SetWindowText(c.typed);
            dlg->OnKillFocusAzimuth();
            EXPECT_NEAR(dlg->GetSetup().Orientation.BacksightAzimuth, 12.3456789, 1e-12);
        }
        EXPECT_EQ(dlg->AzimuthEdit().GetWindowText(), angle(c.expected));
        answerMessages(0);
        dlg->OnOK();
        EXPECT_NEAR(ctrl->GetCurrentOrientation().BacksightAzimuth, c.expected, 1e-9);
        QCoreApplication::processEvents();
    }
}

// A model that is not a laser device: the orientation is applied at once
// and nothing is measured.
TEST_F(LaserSetup, NotALaserModelAppliesWithoutMeasuring)
{
    connect();
    COrientateFarloSetupDlg* dlg = openTyped("1", "1.62");
    ASSERT_NE(dlg, nullptr);
    dlg->OnAzimuth180();
    const int readsBefore = circle.angleReads;
    dlg->OnOK();
    EXPECT_EQ(circle.angleReads, readsBefore);
    EXPECT_TRUE(sentCalls("2108").isEmpty());
    const COrientate& o = ctrl->GetCurrentOrientation();
    EXPECT_EQ(o.StationPoint, points->FindPoint("1"));
    EXPECT_NEAR(o.BacksightAzimuth, 180.0, 1e-9);
    EXPECT_NEAR(o.InstrumentHeight, 1.62, 1e-9);
    EXPECT_NEAR(driver.GetTargetHeight(4), 1.62, 1e-9);
    EXPECT_EQ(o.BacksightObserved, 0);
    EXPECT_EQ(barModes.last(), 2);
    EXPECT_EQ(ctrl->GetLaserSetupDialog(), nullptr);
}

// Bad input: an unknown station, OK without one, a measurement the device
// cannot give on request, and a link lost while measuring.
TEST_F(LaserSetup, UnknownStationAndOkWithoutOne)
{
    connectLaser(kRangefinder, meter.rangefinder());
    COrientateFarloSetupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    answerMessages(0);
    dlg->StationEdit().SetWindowText("NOPE");
    dlg->OnKillFocusStationId();
    EXPECT_EQ(messages, QStringList{CLoadStr(28715)});
    EXPECT_EQ(dlg->GetSetup().Orientation.StationPoint, nullptr);
    answerMessages(0);
    dlg->OnOK();
    EXPECT_EQ(messages.last(), CLoadStr(16673));
    EXPECT_EQ(ctrl->GetLaserSetupDialog(), dlg) << "the dialog stays";
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(measureRequests(), 0);
}

// The hand-held meter measures only from its own button: a measurement
// asked of it fails, the orientation stands without a backsight and step 10
// still runs.
TEST_F(LaserSetup, FailedMeasurementLeavesNoBacksightAndStepTenRuns)
{
    connectLaser(kTextMeter, meter.textMeter());
    COrientateFarloSetupDlg* dlg = openTyped("1", "1.4");
    ASSERT_NE(dlg, nullptr);
    answerMessages(0);
    dlg->OnOK();
    ASSERT_EQ(messages.size(), 1) << "the failure is told";
    const COrientate& o = ctrl->GetCurrentOrientation();
    EXPECT_EQ(o.StationPoint, points->FindPoint("1"));
    EXPECT_EQ(o.BacksightObserved, 0);
    EXPECT_NEAR(o.InstrumentHeight, 1.4, 1e-9);
    EXPECT_NEAR(driver.GetTargetHeight(4), 1.4, 1e-9);
    EXPECT_EQ(barModes.last(), 2);
    EXPECT_EQ(ctrl->GetLaserSetupDialog(), nullptr);
}

TEST_F(LaserSetup, LinkLostWhileMeasuring)
{
    connectLaser(kRangefinder, meter.rangefinder());
    COrientateFarloSetupDlg* dlg = openTyped("1", "1.4");
    ASSERT_NE(dlg, nullptr);
    inst.Unplug();
    answerMessages(0);
    dlg->OnOK();
    ASSERT_EQ(messages.size(), 1) << "the failure is told";
    EXPECT_EQ(messages[0], CLoadStr(28470));
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightObserved, 0);
    EXPECT_EQ(barModes.last(), 2);
    EXPECT_EQ(ctrl->GetLaserSetupDialog(), nullptr);
}

// A complete set-up in force: the replace question on the first show; no
// keeps it and ends the dialog, yes edits a new one.
TEST_F(LaserSetup, ReplaceQuestionOnFirstShow)
{
    connectLaser(kRangefinder, meter.rangefinder());
    orientDueNorth();
    answerMessages(0);
    COrientateFarloSetupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(messages, QStringList{CLoadStr(16591)});
    EXPECT_TRUE(dlg->EndedOnOpening());
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(barRestores, 1);
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightAzimuth, 0.0);

    messages.clear();
    answerMessages(1);
    dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(dlg->EndedOnOpening());
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetFirstShow(), 0);
    // Shown again: not asked again.
    dlg->HideModeless();
    dlg->ShowModeless(1);
    EXPECT_EQ(messages.size(), 1);
}

// Cancel clears the assistant's done flag and gives the bar its mode back.
TEST_F(LaserSetup, CancelClearsTheAssistantFlagAndRestoresTheBar)
{
    connectLaser(kRangefinder, meter.rangefinder());
    COrientateFarloSetupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    dlg->OnCancel();
    EXPECT_EQ(assistantCleared, 1);
    EXPECT_EQ(barRestores, 1);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(measureRequests(), 0);
}
