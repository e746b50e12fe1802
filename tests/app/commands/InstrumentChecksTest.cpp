// The instrument bar's Measure in the running program: the level check of a
// tilting instrument before the shot and on the observation bar, and the
// demo instrument's typed shot.
#include <atomic>
#include <cmath>
#include <memory>

#include "InstrumentAppFixture.h"
#include "app/AppT2BarHost.h"
#include "measure/bars/ObservationToolbar.h"
#include "measure/entry/DlgManualShot.h"
#include "stakeout/StkManager.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/settings/Profiles.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int TextTiltOutOfRange = 15247;
constexpr int TextLevelQuestion = 15540;

class InstrumentChecks : public cmdtest::InstrumentApp
{
protected:
    CObservationPage Page(int group, int item) const
    {
        CObservationPage p(0, 0, 0);
        CObservationToolbar* bar = QVGetObservationToolbar();
        EXPECT_TRUE(bar && bar->FindPage(group, item, p)) << group << "," << item;
        return p;
    }
    CT2DialogBar* Bar() const { return QVGetInstrumentBar(); }
    QString Ang(double degrees) const { return app->GetUtility()->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1); }
    QString Len(double v) const { return app->GetUtility()->FormatLength(v, 0, UL_Job, UL_Job, -1); }
};

} // namespace

// A tilting Ralvex measures through the bar. With the profile's level check
// on and the tilt over the limit the user is asked first and the observation
// bar shows the tilt text in red in place of the values; under the limit, with
// the check off or with the compensator off the shot shows as measured.
TEST_F(InstrumentChecks, TheLevelCheckHoldsBackTheValuesOfATiltedInstrument)
{
    app->GetUtility()->SetUnitLen(UL_Metre);
    auto tilt = std::make_shared<std::atomic<double>>(0.0);
    FakeInstrument inst("\n");
    inst.SetScript(ralvexTiltScript(tilt));
    inst.Start();
    app->SetInstrumentType(2);
    T2* t = PrepareDriver(inst, 0x10008);
    ASSERT_NE(t, nullptr);
    ModalScript::QueueAnswer(IDOK); // the level that ends the connect
    ASSERT_EQ(t->Connect(), 1);
    ASSERT_EQ(t->HasTiltRead(), 1);
    ASSERT_EQ(t->HasCompensatorSwitch(), 1);
    t->GetTsProfile()->SetLevelTolerance(2.0);
    ASSERT_NE(Bar(), nullptr);
    ASSERT_NE(QVGetObservationToolbar(), nullptr);
    Bar()->SetMode(0);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    frame->ShowObservationToolbar(1);

    struct Case
    {
        const char* name;
        double minutes; // tilt in arc-minutes, limit 2'
        int checkLevel;
        int compensator;
        bool asked, held;
    };
    const Case cases[] = {
        {"under the limit", 1.0, 1, 1, false, false},
        {"over the limit", 5.0, 1, 1, true, true},
        {"over the limit, the other way", -5.0, 1, 1, true, true},
        {"over the limit, check off", 5.0, 0, 1, false, false},
        {"over the limit, compensator off", 5.0, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tilt->store(c.minutes / 60.0 * M_PI / 180.0);
        t->GetTsProfile()->SetCheckLevel(c.checkLevel);
        ASSERT_EQ(t->SetCompensator(c.compensator), 1);
        EXPECT_EQ(t->IsLevelCheckOn(), c.checkLevel);
        const int before = int(inst.Commands().size());
        QString asked;
        if (c.asked)
            ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
                asked = text;
                return 0; // measure as it stands
            });
        Bar()->OnMeasureCommand();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(asked, c.asked ? CLoadStr(TextLevelQuestion) : QString());
        int measures = 0;
        for (const QByteArray& cmd : inst.Commands().mid(before))
            measures += cmd.startsWith("%R1Q,2108,") ? 1 : 0;
        EXPECT_EQ(measures, 1) << "the shot is taken whatever the level";

        const CObservationPage angles = Page(1, 1);
        const CObservationPage coords = Page(1, 3);
        if (c.held) {
            EXPECT_EQ(angles.m_values[0], CLoadStr(TextTiltOutOfRange));
            EXPECT_EQ(angles.m_colours[0], 255u);
            EXPECT_EQ(angles.m_values[1], QString());
            EXPECT_EQ(angles.m_values[2], QString()) << "no distance beside the tilt text";
            EXPECT_EQ(coords.m_values[0], CLoadStr(TextTiltOutOfRange));
            if (c.minutes > 0) {
                QCoreApplication::processEvents(); // the bar's posted update
                frame->GetWidget()->grab().save(cmdtest::ScreenshotPath("observation_level_held_640x480"));
            }
        } else {
            // The instrument's answer: Hz 0.5 rad, V 1.5 rad, 10 m.
            EXPECT_EQ(angles.m_values[0], Ang(0.5 * 180.0 / M_PI));
            EXPECT_EQ(angles.m_colours[0], 0u);
            EXPECT_EQ(angles.m_values[2], Len(10.0));
        }
    }
    t->Disconnect();
}

// The demo instrument has nothing to measure with: Measure opens the typed
// shot, whose OK shows on the observation bar and whose Cancel ends quietly.
// The job is in feet: the distance typed in feet is a distance in feet.
TEST_F(InstrumentChecks, TheDemoShotIsTyped)
{
    app->GetUtility()->SetUnitLen(UL_IntlFoot);
    app->SetInstrumentType(3);
    T2* t = app->GetT2();
    ASSERT_EQ(t->SelectModel(1, 0), 1);
    ASSERT_EQ(t->Connect(), 1);
    ASSERT_NE(Bar(), nullptr);
    Bar()->SetMode(0);
    CDlgManualShot::ForgetLastShot();

    bool opened = false;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgManualShot*>(d);
        opened = dlg != nullptr;
        if (!dlg)
            return IDCANCEL;
        dlg->Edit(0).SetWindowText(Ang(10.0));
        dlg->Edit(1).SetWindowText(Ang(95.0));
        dlg->Edit(2).SetWindowText(QStringLiteral("25.5"));
        return IDOK;
    });
    Bar()->OnMeasureCommand();
    EXPECT_TRUE(opened);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    const Shot& shot = Bar()->GetLastShot();
    EXPECT_NEAR(shot.GetHA(), 10.0, 1e-9);
    EXPECT_NEAR(shot.GetZA(), 95.0, 1e-9);
    EXPECT_NEAR(shot.GetSD(), 25.5, 1e-9) << "feet, as typed";
    EXPECT_EQ(Page(1, 1).m_values[0], Ang(10.0));
    EXPECT_EQ(Page(1, 1).m_values[2], Len(25.5));

    // Cancel: no shot and no error message (the strict script would catch one).
    ModalScript::QueueAnswer(IDCANCEL);
    Bar()->OnMeasureCommand();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(Bar()->GetLastShot().GetSD(), NOVALUE);
    EXPECT_EQ(t->GetLastError(nullptr), 0);
    t->Disconnect();
}

// While staking the typed shot starts near the stake: the staking bar's shot
// and the stake manager's tolerance are in the job's unit, and the entry
// shows the proposed distance as that same length.
TEST_F(InstrumentChecks, TheDemoStakeShotIsProposedInTheJobsUnit)
{
    StkManager* stake = app->GetStakeManager();
    ASSERT_NE(stake, nullptr);
    const T2ProgramServices& s = t2Services();
    ASSERT_TRUE(bool(s.stakingTolerance));
    ASSERT_TRUE(bool(s.stakeTargetShot));
    ASSERT_TRUE(bool(s.runManualShot));
    stake->SetTolerance(0.03048, UL_Metre);
    app->GetUtility()->SetUnitLen(UL_IntlFoot);
    EXPECT_NEAR(s.stakingTolerance(), 0.1, 1e-9);

    const Shot proposed(10.0, 95.0, 40.0); // 40 ft
    QString shown;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        if (auto* dlg = dynamic_cast<CDlgManualShot*>(d))
            shown = dlg->Edit(2).GetWindowText();
        return IDOK;
    });
    Shot taken;
    ASSERT_EQ(s.runManualShot(&proposed, taken), 1);
    EXPECT_EQ(shown, Len(40.0));
    EXPECT_NEAR(taken.GetSD(), 40.0, 1e-9);
    EXPECT_EQ(taken.GetHA(), 10.0);

    app->GetUtility()->SetUnitLen(UL_Metre);
    EXPECT_NEAR(s.stakingTolerance(), 0.03048, 1e-9);
}
