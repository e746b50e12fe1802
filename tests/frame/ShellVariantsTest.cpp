// What the main window does in the shell of its build: the hand-held one
// with its command bar, hot keys, full screen and notification entry, and
// the onboard one mounted on the instrument, which has a task bar only and
// follows a running scan. The same cases run in the hand-held and in the
// onboard test executables.
#include <QApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "FrameFixture.h"
#include "app/BuildProfile.h"
#include "messages/RegisteredMessages.h"
#include "platform/shell/Shell.h"
#include "tools/Subject.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/WaitDlg.h"
#include "ui/dialogs/XGDialog.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#ifndef QV_FRAME_SHELL
#define QV_FRAME_SHELL HandHeldFrame
#endif

namespace {

using namespace frametest;
using QV_FRAME_SHELL = FrameFixture;

bool Onboard()
{
    return BuildProfile::IsOnboard();
}

class Recorder : public CObserver
{
public:
    void Update(unsigned a, unsigned b, unsigned c) override
    {
        calls.push_back({a, b, c});
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    std::vector<std::array<unsigned, 3>> calls;
    std::vector<bool> onUiThread;
};

TEST_F(QV_FRAME_SHELL, TheCommandBarAndTheHotKeysBelongToTheHandHeldShell)
{
    EXPECT_EQ(frame->GetDlgItem(ID_COMMAND_BAR) != nullptr, !Onboard());
    EXPECT_EQ(GetDialogHost().IsOnboardShell(), Onboard() ? 1 : 0) << "the dialogs follow the build";
    const HWND owner = Onboard() ? HWND_NULL : frame->GetSafeHwnd();
    for (UINT vk = kFirstAppKey; vk <= kLastAppKey; ++vk)
        EXPECT_EQ(AppHotKeyTarget(vk), owner) << vk;
    // A dialog takes the keys over and gives them back.
    CWnd dialog;
    GetDialogHost().RegisterHotKeys(0, nullptr);
    GetDialogHost().RegisterHotKeys(1, &dialog);
    EXPECT_EQ(AppHotKeyTarget(kFirstAppKey), Onboard() ? HWND_NULL : dialog.GetSafeHwnd());
    GetDialogHost().RegisterHotKeys(0, &dialog);
    GetDialogHost().RegisterHotKeys(1, nullptr);
    EXPECT_EQ(AppHotKeyTarget(kLastAppKey), owner);
}

TEST_F(QV_FRAME_SHELL, FullScreenAndTheNotificationEntryMoveOnlyTheHandHeldWindow)
{
    const CRect placed(20, 10, 520, 410);
    frame->MoveWindow(placed);
    const CRect before = frame->GetWindowRect();
    frame->SetFullScreen(1);
    const CRect screen(0, 0, app->ScreenWidth, app->ScreenHeight);
    EXPECT_EQ(frame->GetWindowRect(), Onboard() ? before : screen);
    EXPECT_EQ(IsTaskBarHidden(frame->GetWidget()), !Onboard());

    // The notification entry's tap, sent and through the message filter.
    frame->MoveWindow(placed);
    const CRect again = frame->GetWindowRect();
    frame->SendMessage(WM_QV_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
    MSG msg{frame->GetSafeHwnd(), WM_QV_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN};
    const BOOL taken = frame->PreTranslateMessage(&msg);
    EXPECT_EQ(taken != FALSE, !Onboard());
    if (Onboard())
        EXPECT_EQ(frame->GetWindowRect(), again);
    else
        EXPECT_EQ(frame->GetWindowRect(), screen);
}

TEST_F(QV_FRAME_SHELL, AClosingDialogGivesTheWindowBackItsPlaceOnTop)
{
    const CRect placed(30, 20, 530, 420);
    frame->MoveWindow(placed);
    const CRect before = frame->GetWindowRect();
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, CRect(0, 0, 100, 100)));
    other.ShowWindow(SW_SHOW);
    other.GetWidget()->activateWindow();
    GetDialogHost().RestoreFullScreen();
    Pump();
    EXPECT_EQ(frame->GetWindowRect(), Onboard() ? before : CRect(0, 0, app->ScreenWidth, app->ScreenHeight));
    EXPECT_EQ(QApplication::activeWindow(), frame->GetWidget());
}

TEST_F(QV_FRAME_SHELL, ScanProgressReachesTheObserversOfTheOnboardWindowOnly)
{
    // Before any observer: nobody to tell, and no harm done.
    frame->SendMessage(QvMessages().T2_ScanProgress, 0, 0);
    Recorder observer;
    ASSERT_EQ(frame->GetScanSubject()->Attach(&observer), 1);
    EXPECT_EQ(frame->GetScanSubject(), frame->GetScanSubject()) << "one subject, made once";
    const HWND target = frame->GetSafeHwnd();
    std::thread worker([target] {
        PostMessage(target, QvMessages().T2_ScanProgress, 0, 0);
        PostMessage(target, QvMessages().T2_ScanProgress, 7, 9);
    });
    worker.join();
    const size_t want = Onboard() ? 2 : 0;
    PumpUntil([&] { return observer.calls.size() >= want; }, 2000);
    Pump();
    ASSERT_EQ(observer.calls.size(), want);
    for (size_t i = 0; i < want; ++i) {
        EXPECT_EQ(observer.calls[i], (std::array<unsigned, 3>{0, 0, 0})) << i;
        EXPECT_TRUE(observer.onUiThread[i]) << i;
    }
    frame->GetScanSubject()->RemoveAll();
}

// The frame with a dialog over it and with the wait box, as a person sees
// them, for a look at each build's screens.
TEST_F(QV_FRAME_SHELL, ScreensWithADialogAndTheWaitBox)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    const QString shell = Onboard() ? "onboard" : "handheld";
    auto compose = [&](CWnd& over) {
        QImage screen = frame->GetWidget()->grab().toImage();
        QPainter p(&screen);
        const QPoint at = over.GetWidget()->mapToGlobal(QPoint(0, 0)) - frame->GetWidget()->mapToGlobal(QPoint(0, 0));
        p.drawImage(at, over.GetWidget()->grab().toImage());
        return screen;
    };
    {
        CXGDialog dlg(100);
        dlg.SetTitle("Point details");
        dlg.SetButtonLayout(1);
        dlg.ShowModeless(1);
        dlg.GetWidget()->grab(); // the first paint lays it out
        EXPECT_EQ(dlg.GetWindowRect(), frame->GetWindowRect());
        const QImage shot = compose(dlg);
        EXPECT_TRUE(shot.save(dir + "/" + shell + "-frame-dialog.png"));
        dlg.DestroyModeless();
    }
    {
        CWaitDlg wait;
        wait.SetHeading("Connecting");
        wait.SetStatusText("Opening the instrument link");
        ASSERT_TRUE(wait.CreateModeless(frame));
        wait.ShowWindow(SW_SHOW);
        // Where the box was put as it opened (the window system may add a
        // frame when it shows).
        const CRect f = frame->GetWindowRect(), w = wait.GetPosition();
        EXPECT_EQ(w.left - f.left, (f.Width() - w.Width()) / 2);
        EXPECT_EQ(w.top - f.top, (f.Height() - w.Height()) / 2);
        EXPECT_TRUE(compose(wait).save(dir + "/" + shell + "-wait.png"));
        wait.DestroyWindow();
    }
}

} // namespace
