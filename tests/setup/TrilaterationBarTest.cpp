// Measurement mode 15 of the instrument bar opens the trilateration dialog
// through the controller; closing the dialog gives the bar its mode back.
#include <gtest/gtest.h>

#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "setup/TrilaterationDlg.h"
#include "totalstation/config/T2BarTestSupport.h"

namespace {

// The bar's host with the one controller call this test needs wired to a
// real controller.
class TrilaterationBarHost : public bartest::FakeBarHost
{
public:
    TraverseCtrl* ctrl = nullptr;
    int RunController(BarControllerCall call, int arg, const QString& text) override
    {
        if (call == BarControllerCall::StartTrilateration)
            return ctrl->RunTrilateration();
        return FakeBarHost::RunController(call, arg, text);
    }
};

} // namespace

TEST(TrilaterationBar, ModeFifteenOpensTheDialogAndClosingRestoresTheMode)
{
    bartest::BarFixture f;
    TrilaterationBarHost host;
    host.mainWindow = &f.parent;
    SetT2BarHost(&host);
    f.driver.connected = 1;
    CT2DialogBar& bar = f.make();
    TraverseCtrl ctrl;
    host.ctrl = &ctrl;
    TrilaterationModeDialog* made = nullptr;
    TraverseCtrlHost& h = traverseHost();
    h = TraverseCtrlHost();
    h.makeModeDialog = [&made](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
        if (kind != ModeDialogKind::Trilateration)
            return nullptr;
        auto dlg = std::make_unique<TrilaterationModeDialog>(nullptr);
        made = dlg.get();
        return dlg;
    };
    h.restoreBarMode = [&bar] { bar.RestoreMode(); };
    ModalScript::Clear();

    bar.SetMode(8);
    bar.RunMeasurementMode(15, QString());
    EXPECT_EQ(bar.GetMode(), 15);
    ASSERT_NE(made, nullptr);
    CTrilaterationDlg& dlg = made->Dialog();
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetTitle(), CLoadStr(CTrilaterationDlg::TextTitle));

    // Nothing unstored: closing asks nothing.
    dlg.OnCancel();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(bar.GetMode(), 8);

    // The dialog is kept: the mode opens the same one again.
    TrilaterationModeDialog* first = made;
    bar.RunMeasurementMode(15, QString());
    EXPECT_EQ(made, first);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.OnCancel();
    traverseHost() = TraverseCtrlHost();
    SetT2BarHost(nullptr);
}
