// Every door to the station set-up against the controller's own set-up
// state: the menu's first steps, the reconnect and instrument choice
// dialogs, the baseline bar's close and the instrument bar's set-up on a
// new point. A held set-up whose station point has left the job counts as
// none at every door.
#include <functional>
#include <vector>

#include "CommandsFixture.h"
#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "cogo/BaselineToolbar.h"
#include "design/CgPointsQV.h"
#include "frame/FrameMode.h"
#include "job/editpoints/DlgEditPnts.h"
#include "menus/MenuHost.h"
#include "setup/OrientateSetupDlg.h"
#include "setup/TraverseCtrl.h"
#include "support/OrientedStation.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "totalstation/choice/DlgReconnect.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"

namespace {

enum class Held
{
    None,
    Complete,
    StationDeleted,
};

class SetupDoors : public cmdtest::RunningApp
{
protected:
    void TearDown() override
    {
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        RunningApp::TearDown();
    }
    void ConnectDemo()
    {
        app->SetInstrumentType(3);
        T2* t = app->GetT2();
        ASSERT_EQ(t->SelectModel(1, 0), 1);
        ASSERT_EQ(t->Connect(), 1);
    }
    TraverseCtrl& Ctrl() { return *app->GetTraverseCtrl(); }
    // Back to an empty job without a set-up, nothing offered or pending.
    void Reset()
    {
        ModalScript::Clear();
        Ctrl().RunStationSetup(TraverseCtrl::StepCancel);
        Ctrl().GetCurrentOrientation().Clear();
        CSvPnts* points = doc->GetPoints();
        for (const char* id : {"101", "102", "500", "502"})
            if (CgPoint* p = points->FindPoint(QString::fromLatin1(id)))
                points->GetPointGroup()->DeletePoint(p);
        app->SetupOffered = app->SetupLocked = app->SetupMenuPage = 0;
        app->MeasureResumePending[0] = app->SetupCheckPending[1] = 0;
        QVGetInstrumentBar()->SetMode(2);
        asked.clear();
        stored.clear();
    }
    void Arrange(Held held)
    {
        if (held == Held::None)
            return;
        StorePoints();
        OrientNorth(Ctrl().GetCurrentOrientation(), QStringLiteral("101"), 1.5);
        // Straight from the point group: the orientation is not told.
        if (held == Held::StationDeleted)
            doc->GetPoints()->GetPointGroup()->DeletePoint(doc->GetPoints()->FindPoint(QStringLiteral("101")));
    }
    // Every modal run is accepted: the store screen names its point 500,
    // a question is kept and answered yes.
    void AnswerEverything()
    {
        for (int i = 0; i < 6; ++i)
            ModalScript::QueueAnswer([this](CDialog* dlg, const QString& text) {
                if (auto* store = dynamic_cast<CDlgEditPnts*>(dlg)) {
                    stored << QStringLiteral("500");
                    store->PointIdEdit().SetWindowText(QStringLiteral("500"));
                    return int(IDOK);
                }
                if (dynamic_cast<CPrompt*>(dlg))
                    asked << text;
                return int(IDOK);
            });
    }
    // The station of the set-up dialog the door opened, empty when none.
    QString DialogStation()
    {
        COrientateSetupDlg* dlg = Ctrl().GetSetupDialog();
        if (!dlg)
            return QString();
        const CgPoint* station = dlg->GetSetup().Orientation.StationPoint;
        return station ? station->getName() : QStringLiteral("(none)");
    }
    // The questions asked, each by the text it begins with.
    bool AskedInOrder(const std::vector<int>& texts) const
    {
        if (asked.size() != int(texts.size()))
            return false;
        for (size_t i = 0; i < texts.size(); ++i)
            if (!asked[int(i)].startsWith(CLoadStr(texts[i])))
                return false;
        return true;
    }

    QStringList asked;
    QStringList stored;
};

} // namespace

TEST_F(SetupDoors, EachDoorOffersWhatTheHeldSetupCallsFor)
{
    using Door = std::function<int()>;
    // What each door does, and the flag it leaves (-1: none to read).
    const Door firstSteps = [] {
        GetMenuHost().StartStationSetup();
        return -1;
    };
    const Door reconnectContinue = [this] {
        CDlgReconnect dlg;
        dlg.DoModal();
        return app->MeasureResumePending[0];
    };
    const Door choiceClosed = [this] {
        CInstProfDlg dlg(app->GetMainFrame());
        dlg.DoModal();
        return app->SetupCheckPending[1];
    };
    const Door baselineClosed = [this] {
        CMainFrame* frame = app->GetMainFrame();
        frame->ShowBaselineToolbar(1);
        CWnd* bar = frame->GetBar(FrameBar::Baseline);
        bar->SendMessage(WM_COMMAND, MAKELONG(WORD(CBaselineToolbar::IdClose), BN_CLICKED), 0);
        return app->SetupLocked;
    };
    const Door barSetup = [] {
        QVGetInstrumentBar()->RunMeasurementMode(18, QString());
        return -1;
    };
    struct Case
    {
        const char* name;
        const Door* door;
        Held held;
        std::vector<int> questions; // texts the questions begin with
        const char* stored;    // the point the store screen stored, "" none
        const char* station;   // the set-up dialog's station, "" no dialog
        int flag;
    };
    const std::vector<Case> cases = {
        {"first steps, nothing held: a new station, then its set-up", &firstSteps, Held::None, {21987, 21989}, "500",
         "500", -1},
        {"first steps, held: the set-up opens on it", &firstSteps, Held::Complete, {}, "", "101", -1},
        {"first steps, station gone: asked as for none", &firstSteps, Held::StationDeleted, {21987, 21989}, "500",
         "500", -1},
        {"reconnect continue, nothing held", &reconnectContinue, Held::None, {}, "", "", 0},
        {"reconnect continue, held: resumed later", &reconnectContinue, Held::Complete, {}, "", "", 1},
        {"reconnect continue, station gone", &reconnectContinue, Held::StationDeleted, {}, "", "", 0},
        {"instrument choice closed, nothing held", &choiceClosed, Held::None, {}, "", "", 0},
        {"instrument choice closed, held: checked later", &choiceClosed, Held::Complete, {}, "", "", 1},
        {"instrument choice closed, station gone", &choiceClosed, Held::StationDeleted, {}, "", "", 0},
        {"baseline closed, nothing held", &baselineClosed, Held::None, {}, "", "", 0},
        {"baseline closed, held: not offered again", &baselineClosed, Held::Complete, {}, "", "", 1},
        {"baseline closed, station gone", &baselineClosed, Held::StationDeleted, {}, "", "", 0},
        {"bar set-up, empty job: a new point, then the set-up on it", &barSetup, Held::None, {}, "500", "500", -1},
        {"bar set-up, held: the set-up on the held station", &barSetup, Held::Complete, {}, "", "101", -1},
        // 102 is left: the job has points, the stale station is not offered.
        {"bar set-up, station gone: the set-up without a station", &barSetup, Held::StationDeleted, {}, "", "(none)",
         -1},
    };
    ConnectDemo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Arrange(c.held);
        AnswerEverything();
        const int flag = (*c.door)();
        ModalScript::Clear();
        EXPECT_TRUE(AskedInOrder(c.questions)) << asked.join(" | ").toStdString();
        EXPECT_EQ(stored.join(","), QString::fromLatin1(c.stored));
        EXPECT_EQ(DialogStation(), QString::fromLatin1(c.station));
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(SetupDoors, NewPointSetupNeverOverwritesAndRefusesABadName)
{
    ConnectDemo();
    struct Case
    {
        const char* name;
        const char* typed;
        int existsAnswer;     // the existing-point question's answer, 0 not asked
        const char* station;  // the set-up dialog's station, "" none
        int barMode;
    };
    // A first store of "500" makes a name to collide with; the
    // set-up then types its own name at the store screen.
    const std::vector<Case> cases = {
        {"an empty name: told, the screen stays, nothing stored", "", 0, "", 47},
        {"a name with blanks: told, nothing stored", " 501", 0, "", 47},
        {"the name of a job point, not replaced", "500", int(IDCANCEL), "", 47},
        {"a free name", "502", 0, "502", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Pnt first("500", 5.0, 6.0, 7.0, "MARK");
        ASSERT_EQ(doc->GetPoints()->AddPoint(&first, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        // The job has a point now, so the bar's mode 18 would set up on it:
        // the door is the application's.
        QStringList told;
        int storeRuns = 0;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* store = dynamic_cast<CDlgEditPnts*>(dlg);
            if (!store)
                return int(IDCANCEL);
            ++storeRuns;
            store->PointIdEdit().SetWindowText(QString::fromLatin1(c.typed));
            return int(IDOK);
        });
        // The refusal, or the existing-point question, or nothing.
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
            told << (dlg ? QStringLiteral("dialog") : text);
            return c.existsAnswer ? c.existsAnswer : int(IDOK);
        });
        app->SetupStationWithNewPoint(TraverseCtrl::StepOpen);
        ModalScript::Clear();
        EXPECT_EQ(storeRuns, 1);
        const CgPoint* kept = doc->GetPoints()->FindPoint(QStringLiteral("500"));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->getPnt().GetDesc(), QStringLiteral("MARK")) << "the job's 500 is never replaced";
        EXPECT_DOUBLE_EQ(kept->getPnt().GetX(), 5.0);
        EXPECT_EQ(DialogStation(), QString::fromLatin1(c.station));
        if (*c.station)
            EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
        else
            EXPECT_EQ(told.size(), 1);
        if (c.barMode == 47)
            EXPECT_EQ(QVGetInstrumentBar()->GetMode(), 47);
    }
}
