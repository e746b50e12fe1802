#include "StakeComputeFixture.h"

#include <QCoreApplication>
#include <QDir>

#include "app/commands/CommandsFixture.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/bar/StakeHgtDlg.h"
#include "stakeout/bar/StakeInfoDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/BottomButton.h"

namespace {

constexpr std::uint32_t kRobotic = 0x10001;

// The turn request for a circle reading and zenith in degrees.
QByteArray TurnCommand(double hz, double v)
{
    return QByteArray("%R1Q,9027,9027:") + QByteArray::number(hz * M_PI / 180.0, 'f', 6) + ","
           + QByteArray::number(v * M_PI / 180.0, 'f', 6) + ",1,0,0\r\n";
}

QList<QByteArray> TurnsIn(const QList<QByteArray>& commands)
{
    QList<QByteArray> out;
    for (const QByteArray& c : commands)
        if (c.startsWith("%R1Q,9027,"))
            out << c;
    return out;
}

class StakeTurn : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        if (HasFatalFailure())
            return;
        app->SetUnattended(0);
        app->SetInstrumentType(2);
        Station(Pnt("S1", 0.0, 0.0, NOVALUE), 1.5);
    }
    // Answers the stake info dialog: the check box as given, then OK (or
    // Cancel); the dialog's shown texts go to seen.
    void AnswerInfo(int turn, int result = IDOK)
    {
        ModalScript::QueueAnswer([this, turn, result](CDialog* d, const QString&) {
            auto* info = dynamic_cast<CStakeInfoDlg*>(d);
            EXPECT_NE(info, nullptr);
            if (!info)
                return IDCANCEL;
            seenTitle = info->GetTitle();
            seenHz = info->HzAngleText();
            if (info->TurnBox().IsWindowEnabled())
                info->TurnBox().SetCheck(turn);
            return result;
        });
    }
    // The stake info dialog for a target P9 at 350, its circle zeroed from
    // within and then left; ZeroCircle's result, its shown reading in shown.
    int ZeroOnTarget(CStakeInfoDlg& dlg, QString* shown = nullptr)
    {
        dlg.SetPointId("P9");
        dlg.SetShot(Shot(350.0, 90.0, 20.0));
        int zeroed = -1;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* info = dynamic_cast<CStakeInfoDlg*>(d);
            EXPECT_NE(info, nullptr);
            if (!info)
                return IDCANCEL;
            zeroed = info->ZeroCircle();
            if (shown)
                *shown = info->HzAngleText();
            return IDCANCEL;
        });
        dlg.DoModal();
        return zeroed;
    }
    QString seenTitle, seenHz;
};

} // namespace

// The same turn for a face-1 and a face-2 backsight on the same line: the
// backsight's reading goes through the orientation's face rule.
TEST_F(StakeTurn, FaceOfTheBacksightDoesNotTurnTheTarget)
{
    FakeInstrument inst("\n");
    T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->CanTurn());
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    const Pnt target("P9", 100.0, 100.0, NOVALUE);
    for (const Shot& backsight : {Shot(0.0, 90.0, 10.0), Shot(180.0, 270.0, 10.0)}) {
        SCOPED_TRACE(backsight.GetZA());
        o.BacksightShot = backsight;
        const int before = int(inst.Commands().size());
        AnswerInfo(1);
        EXPECT_EQ(bar->StakePoint(&target), 1);
        EXPECT_EQ(seenTitle, CLoadStr(24737).arg("P9"));
        EXPECT_EQ(seenHz, units->FormatAngle(45.0, 0, UA_DecDeg, UA_Job, -1));
        EXPECT_NEAR(bar->m_targetShot.GetHA(), 45.0, 1e-9);
        EXPECT_EQ(TurnsIn(inst.Commands().mid(before)), QList<QByteArray>{TurnCommand(45.0, 90.0)});
        EXPECT_EQ(bar->m_noReturn, 0);
    }
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// A shot measured in the moment the bar starts is placed once the bar is
// live: the rod's position is known and Store has something to store.
TEST_F(StakeTurn, AShotMeasuredWhileTheBarStartsIsPlacedWhenLive)
{
    FakeInstrument inst("\n");
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    app->SetUnattended(1);
    const Pnt target("P9", 10.0, 10.0, NOVALUE);
    ASSERT_EQ(bar->StakePoint(&target), 1);
    bar->SetShot(Shot(45.0, 90.0, 10.0));
    bar->SetShot(Shot(46.0, 90.0, NOVALUE)); // the angles the instrument follows with
    EXPECT_FALSE(bar->CurrentPnt().HasXY()) << "not live yet";
    Live();
    ASSERT_TRUE(bar->CurrentPnt().HasXY());
    EXPECT_NEAR(bar->CurrentPnt().GetX(), 10.0 * std::sqrt(0.5), 0.001);
    EXPECT_NEAR(bar->CurrentPnt().GetY(), 10.0 * std::sqrt(0.5), 0.001);
}

// Turn3D off: the zenith of an angle read, or 90 when the read fails; the
// box cleared turns nothing; a cancel marks the bar and turns nothing; a
// refused turn reports the instrument's error and gives 0.
TEST_F(StakeTurn, ZenithTurnBoxCancelAndRefusal)
{
    const Pnt target("P9", 100.0, 100.0, 5.0);
    struct Case
    {
        const char* name;
        int failingCall, turn3D, box, result;
        QList<QByteArray> turns;
        int returned, noReturn;
    };
    const Case cases[] = {
        {"zenith read", -1, 0, 1, IDOK, {TurnCommand(45.0, 88.0)}, 1, 0},
        {"zenith read fails", kAngleReads, 0, 1, IDOK, {TurnCommand(45.0, 90.0)}, 1, 0},
        {"box cleared", -1, 1, 0, IDOK, {}, 1, 0},
        {"cancelled", -1, 1, 1, IDCANCEL, {}, 1, 1},
        {"turn refused", 9027, 0, 1, IDOK, {TurnCommand(45.0, 88.0)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0, c.failingCall));
        ASSERT_NE(t, nullptr);
        stake->Turn3D = c.turn3D;
        AnswerInfo(c.box, c.result);
        if (c.failingCall == 9027) // the instrument bar tells the error
            ModalScript::QueueAnswer([](CDialog*, const QString&) { return 0; });
        const int before = int(inst.Commands().size());
        EXPECT_EQ(bar->StakePoint(&target), c.returned);
        EXPECT_EQ(TurnsIn(inst.Commands().mid(before)), c.turns);
        EXPECT_EQ(bar->m_noReturn, c.noReturn);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        t->Disconnect();
        inst.Stop();
    }
    stake->Turn3D = 1;
}

// Robotic tracking, the layout mode and unattended runs never ask or turn.
TEST_F(StakeTurn, NoDialogWhenTheInstrumentFollowsByItself)
{
    FakeInstrument inst("\n");
    T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0));
    ASSERT_NE(t, nullptr);
    const Pnt target("P9", 0.0, 100.0, NOVALUE);
    stake->RoboticMode = 1;
    EXPECT_EQ(bar->StakePoint(&target), 1);
    stake->RoboticMode = 0;
    app->SetUnattended(1);
    EXPECT_EQ(bar->StakePoint(&target), 1);
    EXPECT_NEAR(bar->m_targetShot.GetHA(), 0.0, 1e-9) << "computed all the same";
    EXPECT_NEAR(bar->m_targetShot.GetSD(), 100.0, 1e-9);
    EXPECT_TRUE(TurnsIn(inst.Commands()).isEmpty());
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// Zeroing the circle on a target at 350 with the instrument reading 10: the
// circle is set to 20, the backsight reading moves by 10 and the set-up is
// written again; a refused setting changes nothing at all.
TEST_F(StakeTurn, ZeroingTheCircleOnTheTarget)
{
    JobPoint(Pnt("B1", 0.0, 50.0, NOVALUE));
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    o.SetBacksightPoint("B1");
    for (int refused : {0, 1}) {
        SCOPED_TRACE(refused);
        FakeInstrument inst("\n");
        T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 90.0, refused ? 2113 : -1));
        ASSERT_NE(t, nullptr);
        o.BacksightShot = Shot(0.0, 90.0, 50.0);
        o.BacksightObserved = 0;
        const int rawBefore = int(RawLines().size());
        CStakeInfoDlg dlg;
        QString shown;
        const int zeroed = ZeroOnTarget(dlg, &shown);
        const QList<QByteArray> sent = inst.Commands();
        EXPECT_TRUE(sent.contains("%R1Q,2113,2113:0.349066\r\n")) << "circle to 20";
        if (!refused) {
            EXPECT_EQ(zeroed, 1);
            EXPECT_NEAR(dlg.GetShot().GetHA(), 0.0, 1e-12);
            EXPECT_EQ(shown, units->FormatAngle(0.0, 0, UA_DecDeg, UA_Job, -1));
            EXPECT_NEAR(o.BacksightShot.GetHA(), 10.0, 1e-6);
            EXPECT_EQ(o.BacksightObserved, 1);
            const QStringList added = RawLines().mid(rawBefore);
            ASSERT_FALSE(added.isEmpty());
            bool found = false;
            for (const QString& line : added)
                if (line.startsWith("BK,OPS1,BPB1,") && line.contains("BC10.0000"))
                    found = true;
            EXPECT_TRUE(found) << added.join(" | ").toStdString();
        } else {
            EXPECT_EQ(zeroed, 0);
            EXPECT_NEAR(dlg.GetShot().GetHA(), 350.0, 1e-12);
            EXPECT_EQ(o.BacksightShot.GetHA(), 0.0);
            EXPECT_EQ(o.BacksightObserved, 0);
            EXPECT_EQ(int(RawLines().size()), rawBefore);
        }
        t->Disconnect();
        inst.Stop();
    }
}

// The stake height dialog: a typed elevation read on leaving the field, a
// pick that brings none keeps it, OK starts elevation staking and shows the
// caller again.
TEST_F(StakeTurn, StakeHeightDialogStartsElevationStaking)
{
    app->SetInstrumentType(4);
    app->ShowStakeHeightDlg(0);
    CStakeHgtDlg* dlg = app->GetStakeHeightDlg();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->IsCreated());
    EXPECT_EQ(dlg->ElevationEdit().GetWindowText(), units->FormatLength(0.0, 0, 0, 0, -1));
    dlg->ElevationEdit().SetWindowText("12.5");
    EXPECT_TRUE(dlg->OnKillFocusElevation());
    EXPECT_DOUBLE_EQ(dlg->GetElevation(), 12.5);
    EXPECT_EQ(dlg->ElevationEdit().GetWindowText(), units->FormatLength(12.5, 0, 0, 0, -1));
    // Unreadable text: the elevation stays.
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return 0; });
    dlg->ElevationEdit().SetWindowText("12x");
    EXPECT_FALSE(dlg->OnKillFocusElevation());
    EXPECT_DOUBLE_EQ(dlg->GetElevation(), 12.5);
    dlg->ElevationEdit().SetWindowText(units->FormatLength(12.5, 0, 0, 0, -1));
    // The picker closed without a point.
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return IDCANCEL; });
    dlg->OnPick();
    EXPECT_DOUBLE_EQ(dlg->GetElevation(), 12.5);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    CWnd caller;
    caller.Create(nullptr, CRect(0, 0, 10, 10));
    caller.ShowWindow(SW_HIDE);
    app->ShowStakeHeightDlg(&caller);
    EXPECT_EQ(app->GetStakeHeightDlg(), dlg) << "made once";
    dlg->ElevationEdit().SetWindowText("7.25");
    dlg->OnOK(); // typed, not left: still counts
    EXPECT_EQ(bar->TargetKind(), StakeTarget::Elevation);
    EXPECT_EQ(frame->GetMode(), 7);
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
    EXPECT_TRUE(caller.GetWidget()->isVisible());
    Live();
    At(10.0, 10.0, 7.5);
    EXPECT_NEAR(bar->m_deltaZ, 0.25, 1e-9);
    frame->ShowStakeElevationBar(0, 0.0, QString());
    caller.DestroyWindow();
}

// Both dialogs as a user sees them at 640 x 480 and 480 x 640.
TEST_F(StakeTurn, ScreensOfTheTwoDialogs)
{
    FakeInstrument inst("\n");
    T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0));
    ASSERT_NE(t, nullptr);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        frame->MoveWindow(CRect(0, 0, w, h));
        app->Landscape = w > h ? 1 : 0;
        app->ScreenWidth = w;
        app->ScreenHeight = h;
        app->GetHiDpi()->InitScaling(w, h);
        qvtest::PumpUntil([] { return false; }, 20);
        ModalScript::QueueAnswer([&, w = w, h = h, n = QString(name)](CDialog* d, const QString&) {
            QCoreApplication::processEvents();
            const QImage img = d->GetWidget()->grab().toImage();
            img.save(cmdtest::ScreenshotPath("stake-info-" + n));
            EXPECT_EQ(img.size(), QSize(w, h));
            EXPECT_GE(ExpectControlsApart(d->GetWidget()), 9u);
            return IDCANCEL;
        });
        CStakeInfoDlg info;
        info.SetPointId("P9");
        info.SetShot(Shot(123.4567, 91.25, 48.123));
        info.DoModal();
        app->ShowStakeHeightDlg(0);
        CStakeHgtDlg* dlg = app->GetStakeHeightDlg();
        QCoreApplication::processEvents();
        const QImage img = dlg->GetWidget()->grab().toImage();
        img.save(cmdtest::ScreenshotPath(QString("stake-height-") + name));
        EXPECT_EQ(img.size(), QSize(w, h));
        EXPECT_GE(ExpectControlsApart(dlg->GetWidget()), 3u);
        dlg->OnCancel();
    }
}

namespace {

// The first angle read from the mark on, whichever call the model uses.
std::function<bool(const QByteArray&)> FirstAngleRead()
{
    auto reads = std::make_shared<std::atomic<int>>(0);
    return [reads](const QByteArray& cmd) {
        return (cmd.startsWith("%R1Q,2107,") || cmd.startsWith("%R1Q,2003,")) && ++*reads == 1;
    };
}

} // namespace

// The angle reads of zeroing the circle and of the zenith for a turn wait in
// the driver's window with Cancel while the instrument is silent. Cancel ends
// the wait: the circle, the backsight and the raw file stay as they were and
// the instrument is not turned. The answer closes the window and the work
// goes on.
TEST_F(StakeTurn, AngleReadsWaitInAWindowWithCancel)
{
    JobPoint(Pnt("B1", 0.0, 50.0, NOVALUE));
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    o.SetBacksightPoint("B1");
    const Pnt target("P9", 100.0, 100.0, 5.0);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "answered");
        FakeInstrument inst("\n");
        T2* t = Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0));
        ASSERT_NE(t, nullptr);
        WaitWindowProbe probe;
        probe.Attach(*t);
        probe.cancel = cancel;

        // Zeroing the circle on a target at 350.
        inst.SetScript(probe.Hold(inst, ralvexAnglesScript(10.0, 88.0), FirstAngleRead()));
        o.BacksightShot = Shot(0.0, 90.0, 50.0);
        o.BacksightObserved = 0;
        const int rawBefore = int(RawLines().size());
        int before = int(inst.Commands().size());
        CStakeInfoDlg dlg;
        const int zeroed = ZeroOnTarget(dlg);
        EXPECT_EQ(probe.shownWithCancel, 1);
        EXPECT_FALSE(probe.Shown());
        const bool circleSet = inst.Commands().mid(before).contains("%R1Q,2113,2113:0.349066\r\n");
        if (cancel) {
            EXPECT_EQ(zeroed, 0);
            EXPECT_FALSE(circleSet);
            EXPECT_NEAR(dlg.GetShot().GetHA(), 350.0, 1e-12);
            EXPECT_EQ(o.BacksightShot.GetHA(), 0.0);
            EXPECT_EQ(o.BacksightObserved, 0);
            EXPECT_EQ(int(RawLines().size()), rawBefore);
        } else {
            EXPECT_EQ(zeroed, 1);
            EXPECT_TRUE(circleSet) << "circle to 20";
            EXPECT_NEAR(o.BacksightShot.GetHA(), 10.0, 1e-6);
        }

        // The zenith of the turn to a staked point.
        inst.SetScript(probe.Hold(inst, ralvexAnglesScript(10.0, 88.0), FirstAngleRead()));
        probe.looks = probe.shownWithCancel = 0;
        o.BacksightShot = Shot(0.0, 90.0, 50.0);
        stake->Turn3D = 0;
        AnswerInfo(1);
        before = int(inst.Commands().size());
        EXPECT_EQ(bar->StakePoint(&target), 1);
        EXPECT_EQ(probe.shownWithCancel, 1);
        EXPECT_FALSE(probe.Shown());
        EXPECT_EQ(TurnsIn(inst.Commands().mid(before)),
                  cancel ? QList<QByteArray>{} : QList<QByteArray>{TurnCommand(45.0, 88.0)});
        stake->Turn3D = 1;
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        t->Disconnect();
        inst.Stop();
    }
}
