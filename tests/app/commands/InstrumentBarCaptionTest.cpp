// The instrument bar's Store/Stake button in the program: it reads the stake
// manager's point-stake mode as the stake bar's own Store button does.
#include "CommandsFixture.h"
#include "app/AppT2BarHost.h"
#include "stakeout/StkManager.h"
#include "tools/controls/Btn.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"

namespace {

class InstrumentBarCaption : public cmdtest::RunningApp
{
protected:
    // googletest also runs TearDown after a fatal failure in SetUp, so both the app and its driver
    // may be absent here.
    void TearDown() override
    {
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        RunningApp::TearDown();
    }
};

TEST_F(InstrumentBarCaption, StoreStakeSaysLayoutInAnAutomaticLayoutMode)
{
    app->SetInstrumentType(3);
    T2* t = app->GetT2();
    ASSERT_EQ(t->SelectModel(1, 0), 1);
    ASSERT_EQ(t->Connect(), 1);
    StkManager* stake = app->GetStakeManager();
    ASSERT_NE(stake, nullptr);
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    using M = StkManager;
    // The captions change back and forth along the table: ModePoint, between floor and ceiling,
    // must return to 24610, and the closing ModeNone row checks that the text of ModePipe does not
    // stick.
    const struct
    {
        int mode, caption;
    } cases[] = {{M::ModeNone, 24610}, {M::ModeFloor, 15670}, {M::ModePoint, 24610}, {M::ModeCeiling, 15670},
                 {M::ModeWall, 15670}, {M::ModePipe, 15670}, {M::ModeNone, 24610}};
    // If both numbers loaded the same text, every row below would pass whatever the button showed.
    ASSERT_NE(CLoadStr(15670), CLoadStr(24610));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        stake->SetPointStakeMode(c.mode);
        // The caption is read only after this refresh, so the mode set above has reached the
        // button.
        bar->Refresh();
        CBtn* button = bar->GetButton(T2BarCmd::StoreStake);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetWindowText(), CLoadStr(c.caption));
    }
}

} // namespace
