// Map labels while the view's point labels are off, in the onboard builds:
// the station, the backsight and the point the active staking bar stakes,
// whatever the point-stake mode; the hiding rules of staked and staked-stored
// points still apply. The labelled IDs are read from what the map paints.

#include <gtest/gtest.h>

#include <QPainter>
#include <QStringList>

#include "app/BuildProfile.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/bar/StakeBarFixture.h"
#include "support/OrientedStation.h"
#include "support/TextRecorder.h"
#include "ui/units/COrientate.h"
#include "view/NDCView.h"

namespace {

class OnboardKeyPoints : public StakeBarFixture
{
protected:
    void SetUp() override
    {
        StakeBarFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildProfile::IsOnboard());
        app->LabelID = 1;
        app->LabelDesc = 0;
        app->LabelElev = 0;
        app->SetInstrumentType(2);
        app->SetUnattended(1); // no turn-to-target dialog when staking starts
        for (const Pnt& p : {Pnt("ST", 0.0, 0.0, 1.0), Pnt("BS", 20.0, 10.0, 1.0), Pnt("T", -10.0, 5.0, 1.0),
                             Pnt("K3", 10.0, -10.0, 1.0), Pnt("K8", -20.0, -10.0, 1.0), Pnt("O", 30.0, -20.0, 1.0)})
            ASSERT_NE(JobPoint(p), nullptr);
        roleOf("K3", 3);
        roleOf("K8", 8);
    }
    void TearDown() override
    {
        if (stake)
            stake->SetPointStakeMode(StkManager::ModePoint);
        StakeBarFixture::TearDown();
    }
    void roleOf(const char* id, int role)
    {
        auto* p = dynamic_cast<::JobPoint*>(doc->GetPoints()->FindPoint(id));
        ASSERT_NE(p, nullptr);
        p->setRoleValue(role);
    }
    // The IDs the map labels in a redraw, sorted.
    QStringList Labelled(int labelMode)
    {
        TextRecorder device;
        {
            QPainter painter(&device);
            viewServices().drawDesignLabels(painter, QSize(640, 480), labelMode);
        }
        QStringList texts = device.texts();
        texts.sort();
        return texts;
    }
    void SetUpOn(bool held)
    {
        COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
        o = COrientate();
        if (held) {
            OrientNorth(o, "ST", 1.5);
            o.SetBacksightPoint("BS");
        }
    }
};

enum class Staking { None, Idle, Active };

// Key points only: the set-up's two points and the active bar's target, the
// point-stake mode making no difference; hidden kinds stay hidden.
TEST_F(OnboardKeyPoints, KeyPointsOnlyWithoutTheLayoutRules)
{
    struct Case
    {
        bool held;
        Staking staking;
        const char* target;
        int mode;
        int fade, showStored;
        QStringList expected;
    };
    const QStringList setup{"BS", "ST"};
    const Case cases[] = {
        {false, Staking::None, "T", StkManager::ModePoint, 0, 1, {}},
        {true, Staking::None, "T", StkManager::ModePoint, 0, 1, setup},
        {true, Staking::Idle, "T", StkManager::ModePoint, 0, 1, setup},
        {true, Staking::Active, "T", StkManager::ModePoint, 0, 1, {"BS", "ST", "T"}},
        {false, Staking::Active, "T", StkManager::ModePoint, 0, 1, {"T"}},
        // Wall and pipe: no layout points, and an idle bar's target is no key point.
        {true, Staking::Idle, "T", StkManager::ModeWall, 0, 1, setup},
        {true, Staking::Active, "T", StkManager::ModeWall, 0, 1, {"BS", "ST", "T"}},
        {false, Staking::Active, "T", StkManager::ModePipe, 0, 1, {"T"}},
        // A staked point faded, a staked-stored one hidden, in any mode.
        {false, Staking::Active, "K3", StkManager::ModePoint, 1, 1, {}},
        {false, Staking::Active, "K3", StkManager::ModeWall, 1, 1, {}},
        {false, Staking::Active, "K3", StkManager::ModeWall, 0, 1, {"K3"}},
        {false, Staking::Active, "K8", StkManager::ModePipe, 0, 0, {}},
        {false, Staking::Active, "K8", StkManager::ModeWall, 0, 1, {"K8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("held %1, staking %2, %3, mode %4, fade %5, stored %6")
                         .arg(c.held)
                         .arg(int(c.staking))
                         .arg(c.target)
                         .arg(c.mode)
                         .arg(c.fade)
                         .arg(c.showStored)
                         .toStdString());
        frame->ShowStakeTargetBar(0, nullptr);
        bar->EndStaking(1);
        SetUpOn(c.held);
        stake->FadeStakedOut = c.fade;
        stake->ShowStakedStoredPoints = c.showStored;
        stake->SetPointStakeMode(c.mode);
        const CgPoint* target = doc->GetPoints()->FindPoint(c.target);
        ASSERT_NE(target, nullptr);
        const Pnt aim = target->getPnt();
        if (c.staking == Staking::Active) {
            frame->ShowStakeTargetBar(1, &aim);
            ASSERT_EQ(frame->GetActiveBar(), bar);
        } else if (c.staking == Staking::Idle) {
            bar->StakePoint(&aim);
            ASSERT_NE(frame->GetActiveBar(), bar);
        }
        if (c.staking != Staking::None) {
            ASSERT_EQ(bar->TargetPnt().GetIdTxt(), QString::fromLatin1(c.target));
        }
        EXPECT_EQ(Labelled(0), c.expected);
    }
    frame->ShowStakeTargetBar(0, nullptr);
}

// Labels on: every point of the window, hidden kinds aside, as in every build.
TEST_F(OnboardKeyPoints, LabelsOnLabelEveryShownPoint)
{
    SetUpOn(true);
    stake->FadeStakedOut = 0;
    stake->ShowStakedStoredPoints = 1;
    EXPECT_EQ(Labelled(1), (QStringList{"BS", "K3", "K8", "O", "ST", "T"}));
    stake->FadeStakedOut = 1;
    stake->ShowStakedStoredPoints = 0;
    EXPECT_EQ(Labelled(1), (QStringList{"BS", "O", "ST", "T"}));
}

} // namespace
