// The stake manager's launchers and target choice on a real job: the
// project's DBF point store and its staking list.

#include <gtest/gtest.h>

#include <deque>

#include "app/commands/CommandsFixture.h"
#include "design/CgPointsQV.h"
#include "design/StakingListQV.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/points/CSvPnts.h"
#include "menus/Menu1Dlg.h"
#include "menus/MenuHost.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "stakeout/StkLineDlg.h"
#include "stakeout/StkPntDlg.h"
#include "stakeout/bar/ScriptedStakeHost.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "ui/dialogs/Prompt.h"

namespace {

class StakeLaunch : public cmdtest::RunningApp
{
protected:
    void SetUp() override
    {
        RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        host = std::make_unique<ScriptedStakeHost>(app.get());
        SetStakeHost(host.get());
        stake = app->GetStakeManager();
        // P1..P6 along a line; P3 staked, P5 never offered.
        const int roles[] = {1, 1, 3, 1, 8, 1};
        for (int i = 0; i < 6; ++i) {
            Pnt p(QString("P%1").arg(i + 1), 100.0 + 10 * i, 200.0, 10.0, "STK");
            ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, roles[i], 1, 0, 1, 0, 0, 1, 0), 1);
        }
        ASSERT_EQ(Role("P3"), 3);
        ASSERT_EQ(Role("P5"), 8);
    }
    void TearDown() override
    {
        SetStakeHost(nullptr);
        RunningApp::TearDown();
    }
    int Role(const QString& id)
    {
        CgPoint* p = doc->GetPoints()->FindPoint(id);
        return p && p->hasValue_Role() ? int(p->getRole()) : 0;
    }
    Pnt Job(const QString& id) { return doc->GetPoints()->FindPoint(id)->getPnt(); }
    // What a launch opened: the frame's staking entries, then the stake
    // points dialog with its target, which is cancelled for the next launch.
    QStringList Opened()
    {
        QStringList out = host->opened;
        CStkPntDlg* dlg = stake->GetPointDlg();
        if (dlg->IsCreated() && dlg->GetWidget()->isVisible()) {
            const QString id = dlg->GetTarget().GetIdTxt();
            out << "dialog:" + (id.isEmpty() ? QStringLiteral("-") : id);
            dlg->OnCancel();
        }
        return out;
    }
    // The job point as a kept value, for calls that take its address.
    const Pnt* At(const QString& id)
    {
        kept.push_back(Job(id));
        return &kept.back();
    }
    // The list in stake order: P4, P2, P6.
    void ListPoints()
    {
        for (const char* id : {"P4", "P2", "P6"})
            ASSERT_EQ(doc->GetStakingList()->AddPoint(doc->GetPoints()->FindPoint(id), nullptr), 1);
    }
    long Order(const QString& id)
    {
        const Pnt p = Job(id);
        return doc->GetStakingList()->GetStakeOrderOf(&p);
    }

    std::unique_ptr<ScriptedStakeHost> host;
    StkManager* stake = nullptr;
    std::deque<Pnt> kept;
};

TEST_F(StakeLaunch, NextAndPreviousByDatabaseAndListOrder)
{
    ListPoints();
    // A point of another point group, as a pick hands it over.
    CgPoints group;
    CgPoint designPoint(&group);
    designPoint.setName("X9");
    designPoint.setPnt(Pnt("X9", 0, 0, 0));
    Pnt other = designPoint.getPnt();
    other.SetRef(reinterpret_cast<std::intptr_t>(&designPoint));
    ASSERT_EQ(StkManager::SourceKind(other), 3);
    Pnt picked = Job("P1");
    picked.SetRef(reinterpret_cast<std::intptr_t>(doc->GetPoints()->FindPoint("P1")));
    ASSERT_EQ(StkManager::SourceKind(picked), 1);
    ASSERT_EQ(StkManager::SourceKind(Pnt("typed", 1, 2, 3)), 0);
    const int anyRole = 0, role8 = 8;
    struct Case
    {
        const char* what;
        Pnt from;
        bool forward;
        int useList;
        const int* filter;
        const char* expected; // empty: none
    };
    const Case cases[] = {
        {"database: staked P3 skipped", Job("P2"), true, 0, nullptr, "P4"},
        {"database: role 8 skipped", Job("P4"), true, 0, nullptr, "P6"},
        {"database: wrap after the last", Job("P6"), true, 0, nullptr, "P1"},
        {"database: back over P3", Job("P4"), false, 0, nullptr, "P2"},
        {"database: wrap before the first", Job("P1"), false, 0, nullptr, "P6"},
        {"filter 0 takes the very next", Job("P2"), true, 0, &anyRole, "P3"},
        {"filter 8 takes role 8 only", Job("P1"), true, 0, &role8, "P5"},
        {"another group starts at the first job point", other, true, 0, nullptr, "P1"},
        {"list: next by stake order", Job("P4"), true, 1, nullptr, "P2"},
        {"list: wraps to the lowest order", Job("P6"), true, 1, nullptr, "P4"},
        {"list: previous wraps to the highest", Job("P4"), false, 1, nullptr, "P6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pnt out;
        const bool found = c.forward ? stake->GetNextPoint(&c.from, &out, c.useList, c.filter)
                                     : stake->GetPreviousPoint(&c.from, &out, c.useList, c.filter);
        ASSERT_TRUE(found);
        EXPECT_EQ(out.GetIdTxt(), c.expected);
        EXPECT_DOUBLE_EQ(out.GetX(), Job(c.expected).GetX()) << "the stored point's coordinates";
    }
    // The station's own point is never offered by the wrap.
    host->station = "P1";
    Pnt out;
    ASSERT_TRUE(stake->GetNextPoint(At("P6"), &out, 0, nullptr));
    EXPECT_EQ(out.GetIdTxt(), "P2");
}

TEST_F(StakeLaunch, TargetChoiceNearestNextAndPipeMode)
{
    Pnt nearP3("", 119.0, 200.5, 0); // nearest is P3, which is staked
    CgPoint* found = nullptr;
    ASSERT_TRUE(stake->FindNextStakePoint(&nearP3, nullptr, 1, 0, nullptr, &found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getName(), "P2") << "roles 3 and 8 are passed over";

    // Next after the last target, else after the position's own ID.
    const Pnt last = Job("P2");
    ASSERT_TRUE(stake->FindNextStakePoint(&nearP3, &last, 0, 0, nullptr, &found));
    EXPECT_EQ(found->getName(), "P4");
    const Pnt named = Job("P4");
    ASSERT_TRUE(stake->FindNextStakePoint(&named, nullptr, 0, 0, nullptr, &found));
    EXPECT_EQ(found->getName(), "P6");

    // No position: the station point stands in; without one nothing.
    EXPECT_FALSE(stake->FindNextStakePoint(nullptr, nullptr, 1, 0, nullptr, &found));
    host->stationPnt = Pnt("ST", 151.0, 200.0, 0);
    ASSERT_TRUE(stake->FindNextStakePoint(nullptr, nullptr, 1, 0, nullptr, &found));
    EXPECT_EQ(found->getName(), "P6");

    // Pipe layout leaves the caller's target alone.
    stake->SetPointStakeMode(StkManager::ModePipe);
    CgPoint* untouched = reinterpret_cast<CgPoint*>(0x1);
    EXPECT_TRUE(stake->FindNextStakePoint(&nearP3, nullptr, 1, 1, nullptr, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<CgPoint*>(0x1));
    stake->SetPointStakeMode(StkManager::ModePoint);

    // Nearest in the list, with the list renumbered by path from it.
    ListPoints();
    ASSERT_EQ(Order("P6"), 3);
    stake->SetSortStakeListByPath(1);
    const Pnt nearP6("", 149.0, 201.0, 0);
    ASSERT_TRUE(stake->FindNextStakePoint(&nearP6, nullptr, 1, 1, nullptr, &found));
    EXPECT_EQ(found->getName(), "P6");
    EXPECT_EQ(Order("P6"), 1);
    EXPECT_EQ(Order("P4"), 2);
    EXPECT_EQ(Order("P2"), 3);
    // Without path sorting the order stays.
    stake->SetSortStakeListByPath(0);
    const Pnt nearP2("", 111.0, 199.0, 0);
    ASSERT_TRUE(stake->FindNextStakePoint(&nearP2, nullptr, 1, 1, nullptr, &found));
    EXPECT_EQ(found->getName(), "P2");
    EXPECT_EQ(Order("P2"), 3);
}

TEST_F(StakeLaunch, RefusedInstrumentSetupAndTargets)
{
    QStringList told;
    // No instrument: the message, the choice, and still none.
    host->connected = 0;
    QueueTold(told, 1);
    EXPECT_EQ(stake->StakePoint(At("P1"), 0), 0);
    EXPECT_EQ(told, QStringList{CLoadStr(24888)});
    EXPECT_EQ(host->choices, 1);
    EXPECT_EQ(host->setupChecks, 0);
    // The choice connects one: staking goes on.
    host->connectOnChoice = 1;
    told.clear();
    QueueTold(told, 1);
    EXPECT_EQ(stake->StakePoint(At("P1"), 0), 1);
    EXPECT_EQ(Opened(), QStringList{"dialog:P1"});
    host->opened.clear();

    // No set-up on a total station: the controller asks, and No stops it.
    app->SetInstrumentType(2);
    host->useController = true;
    told.clear();
    QueueTold(told, 1);
    EXPECT_EQ(stake->StakePoint(At("P1"), 0), 0);
    EXPECT_EQ(told, QStringList{CLoadStr(25990)});
    host->useController = false;

    struct Refusal
    {
        const char* what;
        Pnt point;
        const void* source; // the stored object the point came from
        int message;
    };
    host->station = "P2";
    // A point of a design object that is no point (a group here), and one
    // of another point group.
    CgPoints group;
    CgPoint groupPoint(&group);
    groupPoint.setName("G1");
    const Refusal refusals[] = {
        {"station point", Job("P2"), nullptr, 32141},
        {"another design object", Job("P1"), &group, 32132},
        {"another point group", Job("P1"), &groupPoint, 32133},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        Pnt p = r.point;
        if (r.source)
            p.SetRef(reinterpret_cast<std::intptr_t>(r.source));
        told.clear();
        QueueTold(told, 1);
        EXPECT_EQ(stake->StakePoint(&p, 0), 0);
        EXPECT_EQ(told, QStringList{CLoadStr(r.message)});
        EXPECT_TRUE(host->opened.isEmpty());
    }
    // A staked point: the question; the right button refuses, the left stakes.
    for (int answer : {0, 1}) {
        told.clear();
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            told << text;
            return answer;
        });
        EXPECT_EQ(stake->StakePoint(At("P3"), 0), answer);
        EXPECT_EQ(told, QStringList{CLoadStr(32143).arg("P3")});
    }
    EXPECT_EQ(Opened(), QStringList{"dialog:P3"});
    EXPECT_FALSE(stake->CheckStakeTarget(At("P3"), 0, 0)) << "without messages no question";
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(StakeLaunch, EmptyListAndThePicker)
{
    // Nothing listed: the message with its check box.
    stake->UseStakeList = 1;
    stake->FindNextNearest = 1;
    const Pnt here("", 101.0, 200.0, 0);
    host->stationPnt = here;
    QString caption;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        caption = static_cast<CPrompt*>(d)->CheckBox().GetWindowText();
        return 0;
    });
    EXPECT_EQ(stake->StakePoint(nullptr, 0), 0) << "box left clear: the stake list instead";
    EXPECT_EQ(caption, "Turn off 'Use Layout List' option.");
    EXPECT_EQ(host->stakeLists, 1);
    EXPECT_EQ(stake->UseStakeList, 1);
    EXPECT_TRUE(host->opened.isEmpty());

    // Ticked: the list is left off for good and the job's nearest is staked.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        static_cast<CPrompt*>(d)->SetCheck(1);
        return 0;
    });
    EXPECT_EQ(stake->StakePoint(nullptr, 0), 1);
    EXPECT_EQ(stake->UseStakeList, 0);
    EXPECT_EQ(Opened(), QStringList{"dialog:P1"});
    EXPECT_EQ(host->pointTool, QStringList{"P1"}) << "the point found is loaded into the point tool";
    host->opened.clear();
    host->pointTool.clear();

    // The bar flag with a stake bar: the bar opens without a target.
    for (const char* id : {"P1", "P2", "P4", "P6"})
        doc->GetStakingList()->MarkStaked(At(id)); // nothing left to stake
    host->barExists = true;
    EXPECT_EQ(stake->StakePoint(nullptr, 1), 1);
    EXPECT_EQ(Opened(), QStringList{"dialog:-"});
    host->opened.clear();

    // Without the flag: message 15507 and the picker; none picked stops it.
    QStringList told;
    QueueTold(told, 1);
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(stake->StakePoint(nullptr, 0), 0);
    EXPECT_EQ(told, QStringList{CLoadStr(15507)});
    EXPECT_EQ(host->picks, 1);
    EXPECT_TRUE(host->opened.isEmpty());
    // A picked point is staked and loaded into the point tool.
    QueueTold(told, 1);
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        static_cast<CCgPointDBFDlg*>(d)->Grid().SetSelectedRange(1, 1, 1, 2);
        return IDOK;
    });
    EXPECT_EQ(stake->StakePoint(nullptr, 0), 1);
    const QStringList opened = Opened();
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(host->pointTool.size(), 1);
    EXPECT_EQ(opened.front(), "dialog:" + host->pointTool.front());
}

TEST_F(StakeLaunch, KeptTargetAndWhichToolOpens)
{
    // The kept target takes the job point's current coordinates.
    host->barExists = true;
    host->barTarget = Pnt("P4", 1.0, 2.0, 3.0);
    stake->SetKeepCurrentTarget(1);
    EXPECT_EQ(stake->StakePoint(nullptr, 0), 1);
    EXPECT_EQ(Opened(), QStringList{"dialog:P4"});
    stake->SetKeepCurrentTarget(0);

    struct Case
    {
        int dialogSetting, mode;
        bool layout;
        const char* opened;
    };
    const Case cases[] = {
        {1, StkManager::ModeFloor, true, "target:P1"},
        {1, StkManager::ModeWall, true, "point:P1"},
        {0, StkManager::ModePoint, true, "point:P1"},
        {0, StkManager::ModePoint, false, "target:P1"},
        {1, StkManager::ModePoint, false, "dialog:P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        host->opened.clear();
        stake->ShowPointLayoutDlg = c.dialogSetting;
        stake->SetPointStakeMode(c.mode);
        host->layout = c.layout;
        EXPECT_EQ(stake->StakePoint(At("P1"), 0), 1);
        EXPECT_EQ(Opened(), QStringList{c.opened});
    }
}

TEST_F(StakeLaunch, StakingMenuAndOtherLaunchers)
{
    // Layout mode off: no menu, the point mode.
    stake->SetPointStakeMode(StkManager::ModeWall);
    host->layout = false;
    EXPECT_EQ(stake->ShowStakingMenu(), 1);
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModePoint);

    host->layout = true;
    QStringList labels;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* m = static_cast<CMenu1Dlg*>(d);
        for (int i = 0; i < m->GetItemCount(); ++i)
            labels << m->GetItemLabel(i);
        m->ChooseItem(2);
        return CMenu1Dlg::ResultChosen;
    });
    EXPECT_EQ(stake->ShowStakingMenu(), 1);
    EXPECT_EQ(labels, (QStringList{CLoadStr(19027), CLoadStr(15585), CLoadStr(15653), CLoadStr(15586),
                                   CLoadStr(15587)}));
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModePipe);
    ModalScript::QueueAnswer(CMenu1Dlg::ResultCancel);
    EXPECT_EQ(stake->ShowStakingMenu(), 0);
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModePipe);
    // Point staking from the menu switches the layout mode off.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        static_cast<CMenu1Dlg*>(d)->ChooseItem(0);
        return CMenu1Dlg::ResultChosen;
    });
    EXPECT_EQ(stake->ShowStakingMenu(), 1);
    EXPECT_FALSE(host->layout);

    // Line staking: the checks' results, then the stake line dialog.
    host->setUp = 0;
    EXPECT_EQ(stake->StakeLine(nullptr, 0), 0);
    EXPECT_EQ(stake->FindLineDlg(), nullptr) << "no set-up: no dialog";
    host->setUp = 1;
    EXPECT_EQ(stake->StakeLine(nullptr, 0), 1);
    ASSERT_NE(stake->FindLineDlg(), nullptr);
    EXPECT_TRUE(stake->FindLineDlg()->GetWidget()->isVisible());
    stake->FindLineDlg()->HideModeless();
    // Alignment staking without an object in layout mode opens nothing.
    host->layout = true;
    EXPECT_EQ(stake->StakeAlignment(nullptr, 0), 1);
    // Otherwise, with no alignment to stake, the alignment list opens.
    host->layout = false;
    EXPECT_EQ(stake->StakeAlignment(nullptr, 0), 1);
    ASSERT_NE(stake->GetRoadDialogsIfMade(), nullptr);
    stake->GetRoadDialogsIfMade()->HideAlignmentList();
}

} // namespace

namespace {

// The program's other roads into point staking: the point browser's Stake
// and the staking page of the menu.
TEST_F(StakeLaunch, BrowserAndMenuStakeThroughTheManager)
{
    stake->SetPointStakeMode(StkManager::ModeWall);
    CgPoint* p4 = doc->GetPoints()->FindPoint("P4");
    ASSERT_TRUE(bool(pointDBServices().stakePoint));
    pointDBServices().stakePoint(p4);
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModePoint) << "the browser stakes plain points";
    EXPECT_EQ(Opened(), QStringList{"dialog:P4"});

    host->opened.clear();
    host->stationPnt = Pnt("ST", 131.0, 200.0, 0);
    stake->UseStakeList = 0;
    GetMenuHost().StakePoint();
    EXPECT_EQ(Opened(), QStringList{"dialog:P4"}) << "the nearest job point";
    GetMenuHost().SetPointStakeMode(StkManager::ModeFloor);
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModeFloor);
    GetMenuHost().ResetPointStakeMode();
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModePoint);
}

} // namespace
