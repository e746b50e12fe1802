#include <gtest/gtest.h>

#include <QCoreApplication>

#include "T2BarTestSupport.h"
#include "support/FakeInstrument.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetSendHost.h"

using namespace bartest;

namespace {

// The bar over a real driver connected to a scripted instrument.
class BarLink : public InstrumentLinkTest
{
protected:
    T2 driver;
    BarApp app;
    FakeBarHost host;
    CSettingsXML store;
    CWnd parent;

    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        app.driver = &driver;
        app.store = &store;
        SetT2BarHost(&host);
        parent.Create(nullptr, CRect(0, 0, 200, 400));
        host.mainWindow = &parent;
    }
    void TearDown() override
    {
        driver.Disconnect();
        SetT2BarHost(nullptr);
        parent.DestroyWindow();
        InstrumentLinkTest::TearDown();
    }
};

} // namespace

TEST_F(BarLink, UpdatePassesFollowTheModeWithoutAByteToTheInstrument)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    prepare(driver, 0x10008, inst);
    ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();

    // Foresight and backsight targets with different EDM modes.
    CTargetCollection* targets = store.GetTargetCollection();
    targets->AddBuiltInTargets();
    ASSERT_GE(targets->GetCount(), 2);
    targets->SetCurrentForesightIndex(0);
    targets->SetCurrentBacksightIndex(1);
    const int fsEdm = targets->GetCurrentTarget(CTargetCollection::Foresight, 1)->GetEdmMode();
    const int bsEdm = targets->GetCurrentTarget(CTargetCollection::Backsight, 1)->GetEdmMode();
    if (fsEdm == bsEdm)
        targets->GetAt(1)->SetEdmMode(fsEdm == 0 ? 1 : 0);
    const int bsEdm2 = targets->GetCurrentTarget(CTargetCollection::Backsight, 1)->GetEdmMode();
    ASSERT_NE(fsEdm, bsEdm2);

    host.oriented = 1;
    CT2DialogBar bar;
    bar.CreateBar(&parent);
    bar.ShowBar(true);
    bar.MoveWindow(CRect(0, 0, 56, 220), FALSE);
    bar.Refresh();
    ASSERT_NE(bar.GetButton(T2BarCmd::Mode), nullptr);
    const QByteArray before = inst.Log();

    struct Case
    {
        int mode;
        int edm, selection;
    };
    for (const Case& c : {Case{18, bsEdm2, 2}, Case{2, fsEdm, 1}, Case{25, bsEdm2, 2}, Case{47, fsEdm, 1}}) {
        SCOPED_TRACE(c.mode);
        bar.SetMode(c.mode);
        // The record of SetMode alone is not what is tested: a backsight mode
        // leaves the EDM mode to the update.
        driver.GetTsProfile()->EdmModeIndex = -1;
        bar.RunCommandUpdates();
        EXPECT_EQ(driver.GetEdmModeIndex(), c.edm);
        EXPECT_EQ(driver.GetTargetSelection(), c.selection);
    }
    // The target "other" stays in force for the foresight modes.
    driver.SetTargetSelection(3);
    bar.SetMode(2);
    driver.SetTargetSelection(3);
    bar.RunCommandUpdates();
    EXPECT_EQ(driver.GetTargetSelection(), 3);
    // Every button's update, many times over.
    for (int i = 0; i < 20; ++i)
        bar.RunCommandUpdates();
    EXPECT_EQ(inst.Log(), before);
    // The target dialogs go through the bar with send 1 (recorded kind).
    bar.SetMode(18);
    EXPECT_EQ(GetTargetSendHost()->ApplyCurrentTarget(1, nullptr), 1);
    EXPECT_EQ(driver.GetLastTargetKind(), 2);

    // The link drops: the driver tells the bar, which rebuilds idle.
    bar.SetMode(17);
    driver.Disconnect();
    QCoreApplication::processEvents();
    EXPECT_NE(bar.GetButton(T2BarCmd::Connect), nullptr);
    EXPECT_EQ(bar.GetMode(), 17);
    bar.DestroyWindow();
}
