// The alignment list and alignment staking doors of the menus and the main
// window: with a project they open the road manager; without one they say
// why nothing opens, and release the menu that waits.
#include "CommandsFixture.h"
#include "app/MainFrame.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "app/RoadDoors.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "platform/mfc/ModalScript.h"
#include "roads/AlignmentDlg.h"
#include "roads/RoadDialogs.h"
#include "stakeout/StkManager.h"

namespace {

// Runs each door against the application the base fixture starts and reads the outcome from two
// places: the road manager's alignment list, and the messages caught by queued modal answers.
class RoadDoors : public cmdtest::RunningApp
{
protected:
    // Looks the list up without making it: null means that no road dialogs exist yet, that they
    // are of another type, or that the list was never made. A closed door can thus be told from an
    // open one.
    CAlignmentDlg* List()
    {
        auto* roads = dynamic_cast<CRoadDialogs*>(app->GetStakeManager()->GetRoadDialogsIfMade());
        return roads ? roads->ListIfMade() : nullptr;
    }
};

TEST_F(RoadDoors, WithAProjectEachDoorOpensTheAlignmentList)
{
    // An empty refusal is the precondition here: the running application already has a project, so
    // no door has a reason to refuse.
    EXPECT_EQ(RoadDoorsRefusal(app.get()), QString());
    const struct
    {
        const char* name;
        std::function<void()> open;
    } doors[] = {
        {"main window", [this] { app->GetMainFrame()->SendMessage(WM_COMMAND, ID_ALIGNMENT_LIST, 0); }},
        {"menu alignment list", [] { GetMenuHost().ShowAlignmentList(); }},
        {"menu alignment staking", [] { GetMenuHost().StakeAlignment(); }},
    };
    for (const auto& d : doors) {
        SCOPED_TRACE(d.name);
        QStringList told;
        // Catches a refusal should one appear, so that it fails the check on told with its text.
        // When the door opens properly this answer stays queued.
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told << text;
            return int(IDOK);
        });
        d.open();
        ASSERT_NE(List(), nullptr);
        EXPECT_TRUE(List()->IsWindowVisible()) << "a project without alignments lists its empty group";
        EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
        // The unused answer holds a reference to this pass's told, so it must go before the pass
        // ends.
        ModalScript::Clear();
        // Hidden again, so the next door has to show the list itself to pass.
        List()->HideModeless();
    }
}

// A road ready to stake by itself (as after it was staked): the menu's
// alignment staking goes straight to its staking, and the alignment list's
// doors still open the list, where another road is chosen or made.
TEST_F(RoadDoors, ARoadReadyToStakeLeavesTheListReachable)
{
    LXDocQV* lx = app->GetLXDoc();
    ASSERT_NE(lx, nullptr);
    auto* roads = new Alignments(lx->GetAlignmentsCollection());
    lx->GetAlignmentsCollection()->setAt(QStringLiteral("Roads"), roads);
    auto* road = new AlignmentQV(roads);
    road->setName(QStringLiteral("CL"));
    roads->alignment()->setAt(QStringLiteral("CL"), road);
    road->setStaStart(1000.0);
    road->getStart()->setPnt(Pnt(QString(), 5000.0, 2000.0, NOVALUE));
    // One straight line gives the road its length: the second coordinate runs from 2000 to 2100,
    // so 100 units from the start point set above.
    auto* line = new LineQV(road->GetCoordGeoms()->GetFirst());
    line->InitFromPoints(Pnt(QString(), 5000.0, 2000.0, NOVALUE), Pnt(QString(), 5000.0, 2100.0, NOVALUE));
    road->GetCoordGeoms()->GetFirst()->GeomList().append(line);
    road->RoadStaking().templateMode = 1;
    road->RoadStaking().templateName = QStringLiteral("Typical");
    ASSERT_GT(road->GetLength(), 0.0);
    StkManager* stake = app->GetStakeManager();
    stake->SetWorkingAlignment(road);

    const struct
    {
        const char* name;
        std::function<void()> open;
        // True where the door should show the list, false where it should go straight to staking.
        bool list;
    } doors[] = {
        {"main window", [this] { app->GetMainFrame()->SendMessage(WM_COMMAND, ID_ALIGNMENT_LIST, 0); }, true},
        {"menu alignment list", [] { GetMenuHost().ShowAlignmentList(); }, true},
        {"menu alignment staking", [] { GetMenuHost().StakeAlignment(); }, false},
    };
    // Order matters: the two list doors expect no staking dialog to exist, so they run before the
    // door that makes one.
    for (const auto& d : doors) {
        SCOPED_TRACE(d.name);
        if (List())
            List()->HideModeless();
        d.open();
        EXPECT_EQ(List() && List()->IsWindowVisible(), d.list);
        EXPECT_EQ(stake->GetAlignStakeDlg() != nullptr, !d.list) << "the staking opened";
    }
    if (List())
        List()->HideModeless();
}

TEST_F(RoadDoors, WithoutAProjectTheDoorsSayWhyAndReleaseTheMenu)
{
    // A null application gets the same refusal as one without a project.
    EXPECT_EQ(RoadDoorsRefusal(nullptr), "No project is open: alignments are kept in a project's design file.");
    doc->GetProjectFiles()->InitProjectFiles(); // as after a failed open: no project
    ASSERT_TRUE(doc->GetProjectFolder().isEmpty());
    const QString why = RoadDoorsRefusal(app.get());
    EXPECT_EQ(why, "No project is open: alignments are kept in a project's design file.");
    for (int door = 0; door < 2; ++door) {
        SCOPED_TRACE(door);
        QStringList told;
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told << text;
            return int(IDOK);
        });
        // Held anew in each pass, so the 0 read after the main window's door comes from that door.
        app->GetMenuApp()->SetHeld(1);
        if (door == 0)
            app->GetMainFrame()->SendMessage(WM_COMMAND, ID_ALIGNMENT_LIST, 0);
        else
            GetMenuHost().StakeAlignment();
        // Stops the test here if nothing was told, since the next check indexes the first message.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(why)) << told[0].toStdString();
        // A list never made and one made but hidden both count as not opened.
        EXPECT_TRUE(List() == nullptr || !List()->IsWindowVisible());
        if (door == 0) {
            EXPECT_EQ(app->GetMenuApp()->IsHeld(), 0) << "the waiting menu is released";
        }
        ModalScript::Clear();
    }
}

} // namespace
