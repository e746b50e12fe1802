// The measurement modes page of the onboard program against its instrument
// bar: an entry that starts one of the bar's measuring modes is named as
// the bar names that mode, so "store" and "only" mean what the bar does.
#include <gtest/gtest.h>

#include "ScanConnectedApp.h"
#include "menus/MenuApp.h"
#include "menus/MenuTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "support/OrientedStation.h"
#include "totalstation/config/T2DialogBar.h"

namespace {

class MeasureModeEntries : public scantest::ScanConnectedApp
{
protected:
    void SetUp() override
    {
        StartConnected();
        if (HasFatalFailure())
            return;
        // An oriented station: the page offers its modes rather than the
        // set-up.
        Pnt station("ST1", 512.3, 2048.7, 101.2);
        ASSERT_EQ(doc->GetPoints()->AddPoint(&station, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        OrientNorth(app->GetTraverseCtrl()->GetCurrentOrientation(), "ST1", 1.6);
    }
    void TearDown() override
    {
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        ModalScript::Clear();
        DisconnectScanner();
        RunningApp::TearDown();
    }
};

TEST_F(MeasureModeEntries, EachEntryStartsTheModeItNames)
{
    CT2DialogBar* bar = CT2DialogBar::GetInstance();
    if (!bar)
        GTEST_SKIP() << "no instrument bar";
    CMenuApp* menu = app->GetMenuApp();
    ASSERT_NE(menu, nullptr);
    // Measure only, measure and edit, measure and store; each from another
    // mode, so that the entry is what sets it.
    for (int mode : {0, 2, 1}) {
        SCOPED_TRACE(mode);
        bar->SetMode(mode == 2 ? 0 : 2);
        QString label;
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            for (int i = 0; i < m.GetItemCount(); ++i)
                if (m.GetItemId(i) == mode)
                    label = m.GetItemLabel(i);
            return menutest::PressItem(m, mode);
        });
        menu->ClearPages();
        menu->PushPage(MenuPageMeasurementModes);
        menu->Show();
        EXPECT_EQ(bar->GetMode(), mode);
        const int caption = bar->GetModeLook(mode).caption;
        ASSERT_NE(caption, 0);
        EXPECT_EQ(label, CLoadStr(caption)) << "the entry names another mode than the one it starts";
    }
}

} // namespace
