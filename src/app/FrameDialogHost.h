/*
 * Declares a dialog host that is placed in front of another one and overrides its calls, so that
 * dialogs use a single interface whether the frame or the earlier host does the work.
 */
#pragma once

#include <QString>
#include <optional>

#include "ui/dialogs/DialogHost.h"

class CMainFrame;
class CWnd;

// What dialogs need of the frame: full screen, hot keys, the tray entry.
// Everything else goes to the host that was installed before the frame.
class CFrameDialogHost : public CDialogHost
{
public:
    // Both pointers are only stored and are used later without a test, so they must be non-null
    // and stay valid while dialogs can call this host.
    CFrameDialogHost(CMainFrame* frame, CDialogHost* next) : m_frame(frame), m_next(next) {}
    CDialogHost* Next() const { return m_next; }

    void SetMainFrameFullScreen(int flag) override;
    void RestoreFullScreen() override;
    void RegisterHotKeys(int flag, CWnd* window) override;
    void MinimiseProgram() override;
    int IsFullScreenMode() override;
    int IsOnboardShell() override;
    int FormatBatteryStatus(QString* text) override;
    QString FindHelpFolder() override;
    void SuspendViewRedraws() override;
    void ResumeViewRedraws() override;
    void OpenKeypadForControl(CWnd* control, int numberOnly) override;
    void RunCalculator() override;
    std::optional<QString> RunCalculatorForText(CWnd* parent, const QString& start) override;
    COLORREF KeypadTextColour() override;
    COLORREF KeypadKeyColour() override;
    void OpenHelpFile(const QString& path) override;
    CRect GetScreenRect() override;
    void ShowResultsFile(const QString& path, const QString& title, const QString& helpPage) override;

private:
    CMainFrame* m_frame;
    // Not deleted here; Next() hands it out, so the earlier host can still be reached.
    CDialogHost* m_next;
};
