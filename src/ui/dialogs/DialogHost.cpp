#include "ui/dialogs/DialogHost.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>
#include <QWidget>


#include "platform/mfc/App.h"
#include "platform/mfc/WindowStack.h"
#include "platform/mfc/Wnd.h"
#include "platform/resources/ResourceModule.h"
#include "platform/shell/Shell.h"
#include "platform/win/SystemStatus.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/TextDlg.h"

namespace {
CDialogHost g_defaultHost;
CDialogHost* g_host = nullptr;
} // namespace

CDialogHost& GetDialogHost()
{
    return g_host ? *g_host : g_defaultHost;
}

void SetDialogHost(CDialogHost* host)
{
    g_host = host;
}

int CDialogHost::IsFullScreenMode()
{
    return 1;
}

int CDialogHost::FormatBatteryStatus(QString* text)
{
    static SYSTEM_POWER_STATUS_EX last; // the last good reading is kept
    GetSystemPowerStatusEx(&last, true);
    // The battery text is the application's (its host overrides this); the
    // default gives the code only.
    if (text)
        text->clear();
    if (last.BatteryFlag == BATTERY_FLAG_UNKNOWN)
        return 255;
    if (last.BatteryFlag & BATTERY_FLAG_CHARGING)
        return 8;
    return last.BatteryFlag;
}

QString CDialogHost::FindHelpFolder()
{
    // The application's host has the help-folder search; the default looks
    // in "Help" beside the program.
    CQVBaseApp* app = DlgBaseApp();
    const QString program = app ? app->GetProgramFolder() : QString();
    return program.isEmpty() ? QString() : program + "/Help/";
}

void CDialogHost::SetMainFrameFullScreen(int)
{
    // Without a main frame there is no full screen to switch; the frame's
    // host does it.
}

void CDialogHost::RestoreFullScreen()
{
    SetMainFrameFullScreen(1);
}

void CDialogHost::RegisterHotKeys(int, CWnd*)
{
    // Hot keys belong to the main frame; its host registers them.
}

void CDialogHost::MinimiseProgram()
{
    SetMainFrameFullScreen(0);
    if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget())
        main->GetWidget()->showMinimized();
    // The notification-area entry is the main frame's; its host adds it.
}

void CDialogHost::SuspendViewRedraws()
{
    if (CQVBaseApp* app = DlgBaseApp())
        app->SuspendViewRedraws();
}

void CDialogHost::ResumeViewRedraws()
{
    if (CQVBaseApp* app = DlgBaseApp())
        app->ResumeViewRedraws();
}

void CDialogHost::OpenKeypadForControl(CWnd* control, int numberOnly)
{
    if (CQVBaseApp* app = DlgBaseApp())
        app->RunFieldKeypad(control, numberOnly ? 1 : 0, 0, -1);
}

void CDialogHost::RunCalculator()
{
    if (CQVBaseApp* app = DlgBaseApp())
        app->RunCalculator(nullptr);
}

std::optional<QString> CDialogHost::RunCalculatorForText(CWnd*, const QString& start)
{
    QString result;
    CQVBaseApp* app = DlgBaseApp();
    if (!app || !app->RunCalculator(&result, start, 1))
        return std::nullopt; // no calculator: the caller keeps its text
    return result;
}

void CDialogHost::OpenHelpFile(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

CRect CDialogHost::GetScreenRect()
{
    // On the device the program's screen is the whole display; here it is
    // the main window's client area when there is one.
    CQVBaseApp* app = DlgBaseApp();
    const int w = app ? app->GetScreenWidth() : CHiDpi::BaseWidth;
    const int h = app ? app->GetScreenHeight() : CHiDpi::BaseHeight;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget() && main->GetWidget()->isVisible()) {
        const CRect r = main->GetWindowRect();
        return CRect(r.left, r.top, r.left + w, r.top + h);
    }
    return CRect(0, 0, w, h);
}

CQVBaseApp* DlgBaseApp()
{
    return QVGetBaseApp();
}

CCommandKeys* DlgKeyMap()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->GetKeyMapDlg() : nullptr;
}

int DlgScaleX(int n)
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->GetHiDpi()) ? app->GetHiDpi()->ScaleX(n) : n;
}

int DlgScaleY(int n)
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->GetHiDpi()) ? app->GetHiDpi()->ScaleY(n) : n;
}

int DlgScaleX2(int n)
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->GetHiDpi()) ? app->GetHiDpi()->ScaleX2(n) : n;
}

int DlgScaleY2(int n)
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->GetHiDpi()) ? app->GetHiDpi()->ScaleY2(n) : n;
}

bool DlgIsHD()
{
    CQVBaseApp* app = DlgBaseApp();
    return app && app->GetHiDpi() && app->GetHiDpi()->IsHD();
}

QString DlgProductTitle()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->GetProductTitle() : QString();
}

COLORREF DlgBackColour()
{
    CQVBaseApp* app = DlgBaseApp();
    structAppColours* colours = app ? app->GetAppColours() : nullptr;
    return colours ? colours->Colour[0] : structAppColours().Colour[0];
}

// The main window brought forward keeps the dialogs shown over it above it,
// and the keys go to the top one when one covers it.
void BringToFront(QWidget* window)
{
    if (!window)
        return;
    const bool stacks = WindowSystemStacks();
    if (stacks)
        window->raise();
    NoteWindowToFront(window);
    QWidget* keys = window;
    // The main window comes forward on every activation, which may be one
    // asked for before the dialog now shown opened.
    if (CWnd* main = AfxGetMainWnd(); stacks && main && main->GetWidget() == window)
        keys = RaiseDialogsOverMain(window, true);
    keys->activateWindow();
}

void PrepareFullScreenWindow(QWidget* window)
{
    if (!window)
        return;
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    // The shell's marks stay; the window covers the program's screen (the
    // main window here), not the whole monitor, so drop the window state.
    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    // There is no "menu_worker" window on this platform to hide.
    BringToFront(window);
}

QImage LoadDlgImage(int id)
{
    return LoadToolsImage(id);
}

void CDialogHost::ShowResultsFile(const QString& path, const QString& title, const QString& helpPage)
{
    ShowTextFileInViewer(path, title, helpPage);
}
