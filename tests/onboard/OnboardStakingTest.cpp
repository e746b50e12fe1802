// Staking in the onboard builds, which carry no automatic layout: the stake
// bar's rows, caption and sketch in every point-stake mode, the staking
// manager's mode setters that never switch the instrument's laser-layout
// mode, and the stake view without the shell's full-screen treatment.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/BuildProfile.h"
#include "menus/Menu1Dlg.h"
#include "menus/MenuApp.h"
#include "menus/MenuTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "platform/shell/Shell.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StakeViewDlg.h"
#include "stakeout/StakeListDlg.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"

namespace {

constexpr COLORREF kGreen = 0x8000, kRed = 255;
constexpr std::uint32_t kRobotic = 0x10001;
constexpr std::uint32_t kLaserDevice = 0x20000004;

struct Row
{
    QString labels[3], values[3];
    COLORREF colours[3] = {9, 9, 9};
    int result = -1;
    int valuesOk = -1;
    bool operator==(const Row& o) const
    {
        for (int i = 0; i < 3; ++i)
            if (labels[i] != o.labels[i] || values[i] != o.values[i] || colours[i] != o.colours[i])
                return false;
        // Whether the point may be stored follows the closing rule below.
        return result == o.result;
    }
};

std::string Describe(const Row& r)
{
    QString s;
    for (int i = 0; i < 3; ++i)
        s += QStringLiteral("[%1|%2|%3] ").arg(r.labels[i], r.values[i]).arg(r.colours[i]);
    return (s + QStringLiteral("result %1 ok %2").arg(r.result).arg(r.valuesOk)).toStdString();
}

// The staking sketch's pieces, read back from the scene.
int SketchPieces(const QString& path)
{
    int n = int(hk::FindContents(path, "polyline,line,circle,marker,text").size());
    for (const hk::Found& f : hk::FindContents(path, "segment"))
        n += SketchPieces(hk::ShowSegment(f.key));
    return n;
}

class OnboardStaking : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildProfile::IsOnboard()) << "the onboard executable runs the onboard profile";
        CStakeBar::ResetToleranceState();
        CStakeBar::SetSoundSink([this](int event) { sounds.push_back(event); });
    }
    void TearDown() override
    {
        CStakeBar::SetSoundSink(nullptr);
        if (stake)
            stake->SetPointStakeMode(StkManager::ModePoint);
        StakeComputeApp::TearDown();
    }
    Row Format(int code)
    {
        Row r;
        r.result = bar->FormatStakeRow(code, r.labels, r.values, r.colours);
        r.valuesOk = bar->m_valuesOk;
        return r;
    }
    QString Sketch() const { return hk::ShowSegment(view->GetWorkAreaKey()) + "/sketch/staking"; }
    // The robot on a serial port, not the controller's own (connecting it
    // opens no basic measurement), connected; null with a failure else.
    T2* ConnectRobot(FakeInstrument& inst)
    {
        app->SetInstrumentType(2);
        app->GetT2()->SetLocalLink(0);
        app->OnboardInstrument = 0;
        T2* t = Connect(inst, kRobotic, ralvexIdentifiedScript());
        if (!t || !t->IsConnected()) {
            ADD_FAILURE() << "the robot did not connect";
            return nullptr;
        }
        return t;
    }

    std::vector<int> sounds;
};

// How far off the target a case puts the position, and which field the
// value code judges against the tolerance (0.02).
struct RowCase
{
    int code;
    bool inside;
    int judged;
};

const RowCase kRowCases[] = {
    {CStakeBar::DisplayAngles, true, 1},       {CStakeBar::DisplayAngles, false, 1},
    {CStakeBar::DisplayDeltas, true, 0},       {CStakeBar::DisplayDeltas, false, 0},
    {CStakeBar::DisplayNorthEast, true, 1},    {CStakeBar::DisplayNorthEast, false, 1},
    {CStakeBar::DisplayStation, true, 1},      {CStakeBar::DisplayStation, false, 1},
    {CStakeBar::DisplayStationDelta, true, 0}, {CStakeBar::DisplayStationDelta, false, 0},
    {CStakeBar::DisplayHeight, true, 1},       {CStakeBar::DisplayHeight, false, 1},
};

// Every point-stake mode shows the ordinary rows with their tolerance
// colours and result 1: wall and pipe have no layout offsets to show, and
// floor and ceiling are the point rows as in the hand-held build.
TEST_F(OnboardStaking, RowsAreTheOrdinaryOnesInEveryPointStakeMode)
{
    AlignmentQV* a = NewAlignment(1000.0, 500.0, 800.0);
    AddLine(a, 500.0, 800.0, 500.0, 1000.0);
    const Pnt target("T", 502.0, 850.0, 5.0);
    stake->SetRefMode(StakeRefMode::North);
    // The position for a case: on the target (within the tolerance) or a
    // metre and a half off it, east, north and up.
    const auto rowFor = [&](int mode, const RowCase& c) {
        stake->SetPointStakeMode(mode);
        const double off = c.inside ? 0.005 : 1.5;
        if (c.code == CStakeBar::DisplayStation || c.code == CStakeBar::DisplayStationDelta) {
            EXPECT_EQ(bar->StakePointOnLine(a, &target, 0, 1050.0, 2.0, nullptr), 1);
            Live();
        } else {
            StakePointLive(4, target);
        }
        At(target.GetX() + off, target.GetY() + off, target.GetZ() + off);
        // Angles: the target's reading against the current one, by the
        // profile's angle tolerance (30 arc-seconds).
        bar->m_targetShot = Shot(45.0, 90.0, 10.0);
        bar->SetShot(Shot(45.0 + (c.inside ? 29.0 : 31.0) / 3600.0, 90.0, 10.0));
        return Format(c.code);
    };
    for (const RowCase& c : kRowCases) {
        const Row point = rowFor(StkManager::ModePoint, c);
        SCOPED_TRACE(QStringLiteral("code %1, %2: %3")
                         .arg(c.code)
                         .arg(c.inside ? "inside" : "outside")
                         .arg(QString::fromStdString(Describe(point)))
                         .toStdString());
        EXPECT_EQ(point.result, 1);
        EXPECT_EQ(point.colours[c.judged], c.inside ? kGreen : kRed);
        EXPECT_FALSE(point.labels[c.judged].isEmpty());
        for (int mode = StkManager::ModeFloor; mode <= StkManager::ModePipe; ++mode) {
            SCOPED_TRACE(mode);
            const Row r = rowFor(mode, c);
            EXPECT_TRUE(r == point) << Describe(r);
            for (const QString& label : r.labels)
                for (const char* layout : {"Horz.Offset", "Vert.Offset", "DistToAutoLoc"})
                    EXPECT_NE(label, QLatin1String(layout));
        }
    }
}

// The hand-held closing rule of floor and ceiling staking stays: with the
// profile's layout target heights switched to the layout, a red field keeps
// the point from being stored there, and only there.
TEST_F(OnboardStaking, FloorAndCeilingKeepTheClosingRule)
{
    CTH_Data* heights = app->GetT2()->GetTsProfile()->GetTargetHeights();
    ASSERT_NE(heights, nullptr);
    const CTH_Data saved = *heights;
    heights->SetAutoLoc(1);
    const Pnt target("T", 110.0, 210.0, 5.0);
    struct Case
    {
        int mode;
        bool inside;
        int valuesOk;
    };
    const Case cases[] = {{StkManager::ModePoint, false, 1}, {StkManager::ModeFloor, false, 0},
                          {StkManager::ModeCeiling, false, 0}, {StkManager::ModeWall, false, 1},
                          {StkManager::ModePipe, false, 1}, {StkManager::ModeFloor, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        stake->SetPointStakeMode(c.mode);
        StakePointLive(4, target);
        const double off = c.inside ? 0.005 : 3.0;
        At(target.GetX() + off, target.GetY() + off, target.GetZ());
        const Row r = Format(CStakeBar::DisplayDeltas);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.valuesOk, c.valuesOk);
    }
    *heights = saved;
}

// Wall and pipe staking keep the stored caption: the layout's captions
// (the wall's point, the pipe's name) do not exist here.
TEST_F(OnboardStaking, CaptionIsTheStoredOneInEveryPointStakeMode)
{
    const Pnt target("W7", 110.0, 210.0, 5.0);
    for (int mode = StkManager::ModePoint; mode <= StkManager::ModePipe; ++mode) {
        SCOPED_TRACE(mode);
        stake->SetPointStakeMode(mode);
        StakePointLive(4, target);
        At(100.0, 200.0, 5.0);
        bar->UpdateTitle();
        ASSERT_FALSE(bar->TargetText().isEmpty());
        EXPECT_EQ(bar->Title(), bar->TargetText());
        EXPECT_NE(bar->Title(), CLoadStr(15690).arg(target.GetIdTxt()));
        EXPECT_NE(bar->Title(), CLoadStr(15671));
        ASSERT_NE(bar->TitleStatic(), nullptr);
        EXPECT_EQ(bar->TitleStatic()->GetWindowText(), bar->TargetText());
    }
}

// In wall and pipe mode the sketch is cleared and opened but stays empty and
// silent, whether the position enters or leaves the tolerance; point mode
// draws and sounds as ever.
TEST_F(OnboardStaking, WallAndPipeSketchIsEmptyAndSilent)
{
    stake->SetTolerance(0.1, 0);
    const Pnt target("T1", 110.0, 210.0, 5.0);
    struct Case
    {
        int mode;
        bool drawn;
        std::vector<int> sounds; // entering, then leaving the tolerance
    };
    const Case cases[] = {{StkManager::ModeWall, false, {}},
                          {StkManager::ModePipe, false, {}},
                          {StkManager::ModePoint, true, {5, 6}},
                          {StkManager::ModeFloor, true, {5, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CStakeBar::ResetToleranceState();
        sounds.clear();
        stake->SetPointStakeMode(c.mode);
        StakePointLive(4, target);
        for (double east : {0.05, 2.0}) {
            At(target.GetX() + east, target.GetY(), target.GetZ());
            bar->m_horzDist = east;
            bar->m_withinTolerance = 0;
            bar->RefreshStakeGraphics();
            ASSERT_TRUE(hk::SegmentExists(Sketch())) << "cleared and opened";
            EXPECT_EQ(SketchPieces(Sketch()) > 0, c.drawn) << east;
        }
        EXPECT_EQ(sounds, c.sounds);
    }
}

// Wall and pipe staking with a target that has no position, or before any
// position arrives: the placeholders, result 1, an empty sketch, no crash.
TEST_F(OnboardStaking, WallAndPipeWithoutTargetOrPosition)
{
    for (int mode : {StkManager::ModeWall, StkManager::ModePipe}) {
        SCOPED_TRACE(mode);
        stake->SetPointStakeMode(mode);
        struct Case
        {
            const char* name;
            Pnt target;
            bool position;
        };
        const Case cases[] = {{"no target position", Pnt("N", NOVALUE, NOVALUE, NOVALUE), true},
                              {"no position", Pnt("T", 110.0, 210.0, 5.0), false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            StakePointLive(4, c.target);
            if (c.position)
                At(100.0, 200.0, 5.0);
            for (int code : {CStakeBar::DisplayDeltas, CStakeBar::DisplayNorthEast, CStakeBar::DisplayHeight}) {
                const Row r = Format(code);
                EXPECT_EQ(r.result, 1) << code;
                // The height row names a missing target height, as in any mode.
                if (code != CStakeBar::DisplayHeight) {
                    EXPECT_EQ(r.valuesOk, 0) << code;
                }
            }
            bar->UpdateTitle();
            EXPECT_EQ(bar->Title(), bar->TargetText());
            bar->RefreshStakeGraphics();
            EXPECT_EQ(SketchPieces(Sketch()), 0);
            EXPECT_TRUE(sounds.empty());
        }
    }
}

// The stake manager's host as the program installed it, counting what the
// mode setters ask of it.
struct CountingHost : CStakeHost
{
    explicit CountingHost(CStakeHost& program) : real(program) {}
    bool IsLaserLayoutMode() override { return real.IsLaserLayoutMode(); }
    void SetLaserLayoutMode(int on) override
    {
        ++switches;
        real.SetLaserLayoutMode(on);
    }
    void RefreshInstrumentBar() override
    {
        ++refreshes;
        real.RefreshInstrumentBar();
    }
    bool HasAutoLayout() override { return real.HasAutoLayout(); }
    CStakeHost& real;
    int switches = 0, refreshes = 0;
};

// The setters test the laser-layout mode and refresh the instrument bar
// where the hand-held build switches it, but switch nothing: the mode and
// the instrument stay as they were, not a byte is sent.
TEST_F(OnboardStaking, ModeSettersNeverSwitchTheLaserLayoutMode)
{
    FakeInstrument inst{"\n"};
    T2* t = ConnectRobot(inst);
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(stakeHost().HasAutoLayout());

    CStakeHost& program = stakeHost();
    CountingHost host(program);
    SetStakeHost(&host);
    enum Call { Set, Reset, MenuPoint, MenuWall };
    struct Case
    {
        bool laserDevice;
        Call call;
        int mode;     // for Set
        int expected; // the mode afterwards
        int refreshes;
    };
    // Refreshes where the hand-held build would switch: off and a layout
    // mode, or on and point staking.
    const Case cases[] = {
        {false, Set, StkManager::ModeFloor, StkManager::ModeFloor, 1},
        {false, Set, StkManager::ModeWall, StkManager::ModeWall, 1},
        {false, Set, StkManager::ModePipe, StkManager::ModePipe, 1},
        {false, Set, StkManager::ModePoint, StkManager::ModePoint, 0},
        {false, Reset, 0, StkManager::ModePoint, 0},
        {true, Set, StkManager::ModeCeiling, StkManager::ModeCeiling, 0},
        {true, Set, StkManager::ModePoint, StkManager::ModePoint, 1},
        {true, Reset, 0, StkManager::ModePoint, 1},
        {true, MenuWall, 0, StkManager::ModeWall, 0},
        {true, MenuPoint, 0, StkManager::ModePoint, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("device %1, call %2, mode %3").arg(c.laserDevice).arg(int(c.call)).arg(c.mode).toStdString());
        if (c.laserDevice) {
            app->SetInstrumentType(StakeKind::LaserMeter);
            t->GetLaserProfile()->SetModel(kLaserDevice);
        } else {
            app->SetInstrumentType(2);
        }
        const bool layoutBefore = t->IsLaserLayoutMode();
        ASSERT_EQ(layoutBefore, c.laserDevice);
        const QByteArray before = inst.Log();
        host.refreshes = host.switches = 0;
        switch (c.call) {
        case Set: stake->SetPointStakeMode(c.mode); break;
        case Reset: stake->ResetPointStakeMode(); break;
        case MenuPoint:
        case MenuWall:
            ModalScript::QueueAnswer([&c](CDialog* d, const QString&) {
                static_cast<CMenu1Dlg*>(d)->ChooseItem(c.call == MenuPoint ? 0 : 1);
                return CMenu1Dlg::ResultChosen;
            });
            EXPECT_EQ(stake->ShowStakingMenu(), 1);
            EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "the menu is shown while the mode is on";
            break;
        }
        EXPECT_EQ(stake->GetPointStakeMode(), c.expected);
        EXPECT_EQ(host.refreshes, c.refreshes);
        EXPECT_EQ(host.switches, 0);
        EXPECT_EQ(t->IsLaserLayoutMode(), layoutBefore);
        EXPECT_EQ(inst.Log(), before) << "nothing reaches the instrument";
    }
    SetStakeHost(&program);
    // The link is live (a read reaches the instrument), and the driver's own
    // switch would have changed the test the setters left alone.
    app->SetInstrumentType(2);
    const QByteArray before = inst.Log();
    Shot shot;
    t->ReadAngles(&shot, nullptr);
    EXPECT_NE(inst.Log(), before);
    t->SetLaserLayoutMode(1);
    EXPECT_TRUE(t->IsLaserLayoutMode());
    t->SetLaserLayoutMode(0);
    t->GetLaserProfile()->SetModel(T2_NO_MODEL);
}

// The stake view shows and activates itself only: the shell's task bar is
// not hidden even while the program runs full screen, and the title and
// timer are those of every build.
TEST_F(OnboardStaking, StakeViewHasNoFullScreenTreatment)
{
    ASSERT_EQ(GetDialogHost().IsOnboardShell(), 1);
    // A view of its own (no owner window), where the hand-held build would
    // ask the shell for the full screen.
    struct Host : CStakeHost
    {
        explicit Host(CStakeHost& program) : real(program) {}
        StkManager* StakeManager() override { return real.StakeManager(); }
        CWnd* StakeViewOwner() override { return nullptr; }
        CStakeHost& real;
    };
    CStakeHost& program = stakeHost();
    Host host(program);
    SetStakeHost(&host);
    {
        CStakeViewDlg view;
        struct Case
        {
            QString title, shown;
            UINT wait;
        };
        const Case cases[] = {{QString(), CLoadStr(27033), CStakeViewDlg::FirstWaitMs},
                              {QStringLiteral("P12"), QStringLiteral("P12"), CStakeViewDlg::WaitMs}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown.toStdString());
            view.Restart(c.title);
            ASSERT_NE(view.GetWidget(), nullptr);
            EXPECT_TRUE(view.GetWidget()->isVisible());
            EXPECT_FALSE(IsTaskBarHidden(view.GetWidget()));
            EXPECT_FALSE(view.GetWidget()->isFullScreen());
            EXPECT_EQ(view.WaitText(), c.shown);
            EXPECT_EQ(view.GetTimerElapse(CStakeViewDlg::WaitTimer), c.wait);
            ASSERT_NE(view.RefButton(), nullptr);
            EXPECT_FALSE(view.RefButton()->GetWidget()->isVisible());
        }
    }
    SetStakeHost(&program);
}

// A wall-mode stakeout on the onboard frame: the ordinary bar with the
// stored caption and its rows, nothing of the layout in the map.
TEST_F(OnboardStaking, WallStakeoutOnTheOnboardFrame)
{
    stake->SetTolerance(0.1, 0);
    stake->SetPointStakeMode(StkManager::ModeWall);
    const Pnt target("W1", 10.0, 5.0, 2.0);
    JobPoint(target);
    app->SetInstrumentType(4);
    frame->ShowStakeTargetBar(1, &target);
    ASSERT_EQ(frame->GetActiveBar(), bar);
    Live();
    At(4.0, 1.0, 2.5);
    bar->RefreshStakeGraphics();
    EXPECT_EQ(SketchPieces(Sketch()), 0);
    EXPECT_EQ(bar->Title(), bar->TargetText());
    Screenshot(QStringLiteral("onboard_wall_stakeout"));
    ASSERT_NE(bar->GetWidget(), nullptr);
    EXPECT_TRUE(bar->GetWidget()->isVisible());
    EXPECT_GT(ExpectControlsApart(bar->GetWidget()), 2u);
    frame->ShowStakeTargetBar(0, nullptr);
}

// Wall and pipe skip the stake points dialog, and without the automatic
// layout the laser layout stays off: leaving the bar (as its end after a
// store does) hands back to the menus instead of bringing the bar back for
// the next target, or for none, which nothing would leave again.
TEST_F(OnboardStaking, WallAndPipeStakeoutsAreLeftForTheMenus)
{
    FakeInstrument inst{"\n"};
    T2* t = ConnectRobot(inst);
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->IsLaserLayoutMode());
    Station(Pnt("ST", 100.0, 200.0, 5.0));
    stake->UseStakeList = 0;
    stake->ShowPointLayoutDlg = 1; // Exit asks for the next point, not the menu
    const Pnt target("W1", 110.0, 205.0, 6.0);
    JobPoint(target);
    CMenuApp* menu = app->GetMenuApp();
    ASSERT_NE(menu, nullptr);
    for (const int mode : {int(StkManager::ModeWall), int(StkManager::ModePipe)}) {
        SCOPED_TRACE(mode);
        stake->SetPointStakeMode(mode);
        frame->ShowStakeTargetBar(1, &target);
        ASSERT_EQ(frame->GetActiveBar(), bar);
        QStringList shown;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            shown << (dynamic_cast<CMenu1Dlg*>(d) ? QStringLiteral("menu") : QStringLiteral("other"));
            return IDCANCEL;
        });
        menu->ClearPages();
        menu->PushPage(MenuPageStaking);
        bar->OnExit();
        ModalScript::Clear();
        EXPECT_EQ(shown, QStringList{QStringLiteral("menu")});
        EXPECT_NE(frame->GetActiveBar(), bar) << "the stake bar is left";
        frame->ShowStakeTargetBar(0, nullptr);
    }
}

// The layout entries of the staking page with nothing to stake: each one
// checks the stake list and says so, as point staking does, and opens the
// list; none opens a stake bar that waits for a target that never comes.
TEST_F(OnboardStaking, EveryLayoutEntryChecksTheStakeListFirst)
{
    FakeInstrument inst{"\n"};
    T2* t = ConnectRobot(inst);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->CanAutoLocate(0)) << "the page offers the layout entries";
    // The station is the job's only point: nothing is left to stake.
    Station(Pnt("ST", 100.0, 200.0, 5.0));
    stake->UseStakeList = 1;
    struct Case
    {
        int item, label;
    };
    const Case cases[] = {{7, 15585}, {8, 15653}, {9, 15586}, {10, 15587}};
    CMenuApp* menu = app->GetMenuApp();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(CLoadStr(c.label).toStdString());
        if (CStakeListDlg* list = app->GetStakeListDlg())
            list->ShowWindow(SW_HIDE);
        frame->ShowStakeTargetBar(0, nullptr);
        QString label;
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            for (int i = 0; i < m.GetItemCount(); ++i)
                if (m.GetItemId(i) == c.item)
                    label = m.GetItemLabel(i);
            return menutest::PressItem(m, c.item);
        });
        QStringList told;
        ModalScript::QueueAnswer([&told](CDialog* d, const QString& text) {
            told << text;
            if (auto* prompt = dynamic_cast<CPrompt*>(d))
                told << prompt->CheckBox().GetWindowText();
            return 0; // the box left clear: the stake list instead
        });
        menu->ClearPages();
        menu->PushPage(MenuPageStaking);
        menu->Show();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
        EXPECT_EQ(label, CLoadStr(c.label));
        EXPECT_EQ(told, QStringList({CLoadStr(15334), QStringLiteral("Turn off 'Use Layout List' option.")}));
        EXPECT_NE(frame->GetActiveBar(), bar) << "no stake bar without a target";
        ASSERT_NE(app->GetStakeListDlg(), nullptr);
        EXPECT_TRUE(app->GetStakeListDlg()->IsWindowVisible()) << "the stake list is opened";
        EXPECT_EQ(stake->UseStakeList, 1);
    }
    if (CStakeListDlg* list = app->GetStakeListDlg())
        list->ShowWindow(SW_HIDE);
}

} // namespace
