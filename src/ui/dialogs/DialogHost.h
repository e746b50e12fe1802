#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

class CWnd;
class CQVBaseApp;
class CCommandKeys;
class CHiDpi;
class QWidget;

// What the dialogs need of the application object and the main frame that
// the tools library's application base does not give. The application
// installs its own host (SetDialogHost) at start-up; until then a default
// host answers with the documented defaults.
class CDialogHost
{
public:
    virtual ~CDialogHost() = default;

    // The full-screen setting (1 = on, the default).
    virtual int IsFullScreenMode();
    // 1 in the builds for controllers mounted on an instrument: their shell
    // has a task bar but no menu bar and no full-screen service, and dialogs
    // keep the platform's colours. 0, the hand-held build, by default.
    virtual int IsOnboardShell() { return 0; }
    // Battery code: 8 while charging, else the system's battery flag
    // (1 high, 2 low, 4 critical, 128 none, 255 unknown); fills the text when asked.
    virtual int FormatBatteryStatus(QString* text);
    // The help folder, ending in a separator.
    virtual QString FindHelpFolder();
    // The main frame leaves (0) or re-enters (1) full screen.
    virtual void SetMainFrameFullScreen(int flag);
    virtual void RestoreFullScreen();
    // Moves the hardware hot keys (193-207) to the window, or back to the
    // main window when it is null.
    virtual void RegisterHotKeys(int flag, CWnd* window);
    // Minimise the program and leave an entry to bring it back.
    virtual void MinimiseProgram();
    // Automatic map-view redraws stay off while a modal dialog runs; the view
    // is redrawn once at the end.
    virtual void SuspendViewRedraws();
    virtual void ResumeViewRedraws();
    // Opens the keypad for an edit field; the entered text is written back.
    virtual void OpenKeypadForControl(CWnd* control, int numberOnly);
    // The calculator, started from a dialog header.
    virtual void RunCalculator();
    // The calculator started on a value whose result text is wanted back:
    // empty when it was left without one, nothing when there is no calculator.
    virtual std::optional<QString> RunCalculatorForText(CWnd* parent, const QString& start);
    // The on-screen keypad's label and key colours (0x00BBGGRR).
    virtual COLORREF KeypadTextColour() { return 0xFFFFFF; }
    virtual COLORREF KeypadKeyColour() { return 0x372F30; }
    // Opens a help file with the desktop's viewer.
    virtual void OpenHelpFile(const QString& path);
    // The program's screen: where full-screen dialogs go.
    virtual CRect GetScreenRect();
    // Shows a text file, modal, with its title and help page (may be
    // empty). The default is the text viewer; the program shows its results
    // window, which lives above these dialogs.
    virtual void ShowResultsFile(const QString& path, const QString& title, const QString& helpPage);
};

CDialogHost& GetDialogHost();
// The host stays owned by the caller; null restores the default.
void SetDialogHost(CDialogHost* host);

// Application-base helpers with fall-backs for a program without one (tests
// of lower layers).
CQVBaseApp* DlgBaseApp();
CCommandKeys* DlgKeyMap();
int DlgScaleX(int n);
int DlgScaleY(int n);
int DlgScaleX2(int n);
int DlgScaleY2(int n);
bool DlgIsHD();
QString DlgProductTitle();
COLORREF DlgBackColour();
// Raises and activates a top-level window (screens without a window
// system have no front to bring it to).
void BringToFront(QWidget* window);
// The hand-held full-screen preparation of a program window: the task bar
// and the input-panel button hidden, the window brought to the front. The
// window keeps its own size.
void PrepareFullScreenWindow(QWidget* window);
// An image by number from the default (untranslated) language module;
// null when the module or the file is missing.
QImage LoadDlgImage(int id);
