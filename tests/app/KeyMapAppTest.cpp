// The shortcut map inside the running program: bindings read from
// Korvath.ini, keys pressed on the main window, the frame's modes changing,
// and the bindings written back at the end. Under a private X server the same
// run gets real key presses from xdotool.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AppHosts.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "frame/HotKeys.h"
#include "platform/mfc/ModalScript.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"
#include "ui/KeyMapDlg.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QueueNewProject;
using apptest::OnXServer;
using apptest::RunTool;
using apptest::XServer;

// The program's start-up and the tools need more than the usual time on a
// loaded machine.
template <class Pred>
bool PumpUntil(Pred pred, int ms = 20000)
{
    return qvtest::PumpUntil(pred, ms);
}

// A key press on the main window: a real one from xdotool on an X server,
// else the key event Qt would deliver.
void PressKey(CMainFrame* frame, int qtKey, const QString& xName)
{
    QWidget* w = frame->GetWidget();
    if (OnXServer()) {
        w->activateWindow();
        ASSERT_TRUE(RunTool("xdotool", {"windowfocus", "--sync", QString::number(w->winId())}));
        ASSERT_TRUE(RunTool("xdotool", {"key", xName}));
        return;
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

TEST(KeyMapInTheProgram, BindingsFromTheSettingsFileDriveTheMainWindow)
{
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    {
        QFile ini(folder.program() + "/Korvath.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The first-run language list is not asked here.
        ini.write("[SETTINGS]\nFirstLoadLanguage=NO\n[SHORTCUTS]\nShortcutsDisable=NO\nInverse=0x47\nTravInter=0xC2\nStnOffset=0x1B0\n");
    }
    CQuorvexApp app;
    InstallProgramHosts(&app);
    struct Hosts
    {
        ~Hosts() { RemoveProgramHosts(); }
    } hosts;
    ASSERT_TRUE(app.InitInstance());
    QueueNewProject("Keys");
    ASSERT_TRUE(PumpUntil([&] { return app.IsReady() == 1; }));
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetMode(), FrameModes::Normal);
    CKeyMapDlg* keys = app.GetKeyMapDlg();
    ASSERT_EQ(keys->IsDisabled(), 0);
    EXPECT_EQ(keys->KeyOf(15), 0x47);
    EXPECT_EQ(keys->KeyOf(16), 0xC2);
    EXPECT_EQ(keys->KeyOf(17), int('Y')); // a malformed value keeps the key

    // The key bound to "Inverse" reaches it: the inverse bar's mode, 18.
    PressKey(frame, Qt::Key_G, "g");
    ASSERT_TRUE(PumpUntil([&] { return frame->GetMode() == FrameModes::PickIntoEdit; })) << "mode " << frame->GetMode();
    frame->SetMode(FrameModes::Normal);
    frame->UpdateToolbars(1);
    if (OnXServer()) {
        const QString shot = qEnvironmentVariable("QV_KEYMAP_SCREENSHOT");
        if (!shot.isEmpty()) {
            EXPECT_TRUE(RunTool("import", {"-window", "root", shot}));
        }
    }
    ASSERT_EQ(frame->GetMode(), FrameModes::Normal);

    // The old key of "Inverse" is free now: nothing happens.
    PressKey(frame, Qt::Key_B, "b");
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);

    // A device key bound in the file: the traverse bar, mode 8.
    PressKey(frame, Qt::Key_Launch2, "XF86Launch2");
    ASSERT_TRUE(PumpUntil([&] { return frame->GetMode() == FrameModes::Traverse; })) << "mode " << frame->GetMode();
    frame->ShowTravIntersect(0);
    ASSERT_EQ(frame->GetMode(), FrameModes::Normal);

    // The offset bar first asks for the line it offsets from.
    PressKey(frame, Qt::Key_Y, "y");
    ASSERT_TRUE(PumpUntil([&] { return frame->GetMode() == FrameModes::LineSelection; }))
        << "mode " << frame->GetMode();
    EXPECT_EQ(frame->GetLineCaller(), CMainFrame::LineCaller::OffsetBar);

    // The shortcut dialog takes the device keys from the main window while
    // it listens for a key, and gives them back.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* m = static_cast<CKeyMapDlg*>(d);
        // Target rows are named after the program's target list.
        CTargetCollection* targets = app.GetSettingsXml()->GetTargetCollection();
        const int first = targets->FindNthTargetOfType(0, 0);
        EXPECT_GE(first, 0);
        if (first >= 0) {
            EXPECT_EQ(m->Grid().GetItemText(30, 0), "Target: " + targets->GetAt(first)->GetName());
        }
        m->SelectEntry(0);
        m->SendMessage(WM_COMMAND, CKeyMapDlg::IdAssign, 0);
        EXPECT_EQ(AppHotKeyTarget(0xC1), m->GetSafeHwnd());
        EXPECT_EQ(AppHotKeyTarget(0xCF), m->GetSafeHwnd());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Launch1, Qt::NoModifier);
        QCoreApplication::sendEvent(m->GetWidget(), &press);
        EXPECT_EQ(AppHotKeyTarget(0xC1), frame->GetSafeHwnd());
        return IDOK;
    });
    EXPECT_EQ(keys->DoModal(), IDOK);
    EXPECT_EQ(keys->KeyOf(1), 0xC1);

    app.ShutDown();
    app.ExitInstance();
    QFile ini(folder.program() + "/Korvath.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray written = ini.readAll();
    EXPECT_TRUE(written.contains("ShortcutsDisable=NO\n"));
    EXPECT_TRUE(written.contains("Inverse=0x47\n"));
    EXPECT_TRUE(written.contains("TravInter=0xC2\n"));
    EXPECT_TRUE(written.contains("StnOffset=0x59\n"));
    EXPECT_TRUE(written.contains("MeasPnt=0xC1\n"));
}

// The run above on a private X server, with xdotool pressing the keys.
TEST(KeyMapInTheProgram, RealKeyPressesOnAnXServer)
{
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    apptest::RunThisTestOnXServer(x, "KeyMapInTheProgram.BindingsFromTheSettingsFileDriveTheMainWindow",
                                  "QV_KEYMAP_SCREENSHOT", "keymap_inverse_xvfb.png");
}

} // namespace
