// The station set-up's target button in the onboard builds: no layout
// target-height dialog while the laser-layout mode is on, the target manager
// otherwise; the dialog refreshes either way.

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "app/BuildProfile.h"
#include "app/commands/InstrumentAppFixture.h"
#include "platform/mfc/ModalScript.h"
#include "setup/OrientateSetupDlg.h"
#include "setup/TraverseCtrl.h"
#include "totalstation/T2.h"
#include "totalstation/T2ModelRecord.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/TargetManager.h"
#include "ui/settings/ProfileRecords.h"
#include "support/FakeInstrument.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr unsigned kLaserDevice = 0x20000004;

class OnboardSetupTarget : public cmdtest::InstrumentApp
{
protected:
    void SetUp() override
    {
        InstrumentApp::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildProfile::IsOnboard());
        app->SetInstrumentType(2);
        inst.SetScript(ralvexIdentifiedScript());
        inst.Start();
        t = PrepareDriver(inst, 0x10001);
        ASSERT_NE(t, nullptr);
        // The scripted instrument is on a serial port, not the controller's
        // own: connecting it opens no basic measurement.
        t->SetLocalLink(0);
        app->OnboardInstrument = 0;
        savedLevel = t2Services().runLevelDialog;
        t2Services().runLevelDialog = [](CWnd*) { return 1; };
        ASSERT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
        ctrl = app->GetTraverseCtrl();
        ASSERT_NE(ctrl, nullptr);
        ctrl->RunStationSetup(TraverseCtrl::StepOpen);
        dlg = ctrl->GetSetupDialog();
        ASSERT_NE(dlg, nullptr);
    }
    void TearDown() override
    {
        if (ctrl && ctrl->GetSetupDialog())
            ctrl->RunStationSetup(TraverseCtrl::StepCancel);
        if (t) {
            t->SetLaserLayoutMode(0);
            t->GetLaserProfile()->SetModel(T2_NO_MODEL);
            t2Services().runLevelDialog = savedLevel;
        }
        InstrumentApp::TearDown();
    }
    // The backsight height as the dialog shows it.
    QString Shown(double metres) const { return app->GetUtility()->FormatLength(metres, 0, UL_Metre, UL_Job, -1); }
    void Press() { dlg->SendMessage(WM_COMMAND, COrientateSetupDlg::IdTarget, 0); }

    FakeInstrument inst{"\n"};
    std::function<int(CWnd*)> savedLevel;
    T2* t = nullptr;
    TraverseCtrl* ctrl = nullptr;
    COrientateSetupDlg* dlg = nullptr;
};

// Laser-layout mode on, switched or always on for the laser device: no
// modal run at all, the target choice and the layout heights unchanged, the
// backsight height shown afresh.
TEST_F(OnboardSetupTarget, LaserLayoutModeOpensNoDialog)
{
    struct Case
    {
        const char* name;
        bool laserDevice;
    };
    // The test program's strict script fails the test on any modal run.
    ASSERT_TRUE(ModalScript::IsStrict());
    for (const Case& c : {Case{"switched on", false}, Case{"laser device", true}}) {
        SCOPED_TRACE(c.name);
        if (c.laserDevice) {
            app->SetInstrumentType(256);
            t->GetLaserProfile()->SetModel(kLaserDevice);
        } else {
            app->SetInstrumentType(2);
            t->SetLaserLayoutMode(1);
        }
        ASSERT_TRUE(t->IsLaserLayoutMode());
        t->SetTargetSelection(1);
        CTH_Data* heights = t->GetActiveProfile()->GetTargetHeights();
        ASSERT_NE(heights, nullptr);
        const CTH_Data before = *heights;
        t->SetTargetHeight(1.234, 2);
        dlg->TargetHeightEdit().SetWindowText(QStringLiteral("9"));
        Press();
        EXPECT_EQ(t->GetTargetSelection(), 1);
        EXPECT_FALSE(*heights != before);
        EXPECT_EQ(dlg->TargetHeightEdit().GetWindowText(), Shown(t->GetTargetHeight(2)));
        t->SetLaserLayoutMode(0);
        t->GetLaserProfile()->SetModel(T2_NO_MODEL);
    }
}

// Laser-layout mode off: the target manager, then the backsight target
// whether it closed with OK or Cancel, and its height shown.
TEST_F(OnboardSetupTarget, OtherwiseTheTargetManagerThenTheBacksight)
{
    ASSERT_FALSE(t->IsLaserLayoutMode());
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        t->SetTargetSelection(1);
        t->SetTargetHeight(1.75, 2);
        dlg->TargetHeightEdit().SetWindowText(QStringLiteral("9"));
        bool manager = false;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            manager = dynamic_cast<CTargetManager*>(d) != nullptr;
            return answer;
        });
        Press();
        EXPECT_TRUE(manager) << "the target manager ran";
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(t->GetTargetSelection(), 2);
        EXPECT_EQ(dlg->TargetHeightEdit().GetWindowText(), Shown(t->GetTargetHeight(2)));
    }
}

} // namespace

namespace {

// The backsight height is set through Target alone: its field shows the
// value on the dialog's face, not as an entry, and typing leaves it.
TEST_F(OnboardSetupTarget, TheTargetHeightShowsAsAValueAndTakesNoTyping)
{
    t->SetTargetHeight(1.5, 2);
    ModalScript::QueueAnswer(IDCANCEL);
    Press();
    CEditEx& field = dlg->TargetHeightEdit();
    auto* line = qobject_cast<QLineEdit*>(field.GetWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isReadOnly());
    const QColor face = dlg->GetWidget()->palette().color(QPalette::Window);
    const QImage img = line->grab().toImage();
    // Above the text, inside the frame.
    EXPECT_EQ(img.pixelColor(img.width() / 2, 4), face) << "it is drawn as an entry";
    line->setFocus();
    QTest::keyClicks(line, "2.2");
    EXPECT_EQ(field.GetWindowText(), Shown(1.5));
}

} // namespace
