#pragma once

#include <QString>
#include <functional>

#include "platform/mfc/DocView.h"
#include "platform/mfc/WinTypes.h"

// The application: InitInstance decides whether the program runs; the message
// loop runs until the main window closes; ExitInstance gives the exit code.
class CWinApp
{
public:
    CWinApp();
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // InitInstance, the message loop, ExitInstance; returns the exit code.
    virtual int Run();

    // The main window asked to close: the framework closes the document and
    // frame and ends the loop. The program may override to add its shut-down.
    virtual void OnMainWindowClosing();

    // A termination request (SIGTERM, SIGINT) at any point of the run: open
    // message boxes and modal dialogs end as cancelled and later ones are not
    // shown, so that start-up comes to its end; once the message loop runs
    // (and no modal run is left open) OnEndRequest ends the program.
    void RequestEnd();
    // By default the main window is closed as the exit command would.
    virtual void OnEndRequest();

    void AddDocTemplate(CSingleDocTemplate* tpl) { m_pDocTemplate = tpl; }
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void OnFileNew();

    void BeginWaitCursor();
    void EndWaitCursor();

    CWnd* m_pMainWnd = nullptr;

private:
    CSingleDocTemplate* m_pDocTemplate = nullptr; // owned
    bool m_loopRunning = false;
};

// True once the program has been asked to end.
bool AfxEndRequested();

// Registers one modal run (a message box, a modal dialog) for as long as it
// lasts; a termination request calls close to end it as cancelled.
class AfxModalRun
{
public:
    explicit AfxModalRun(std::function<void()> close);
    ~AfxModalRun();
    AfxModalRun(const AfxModalRun&) = delete;
    AfxModalRun& operator=(const AfxModalRun&) = delete;

private:
    std::function<void()> m_close;
};

// Holds a termination request back while a sequence that builds or frees the
// document runs (a project open): its own message boxes may pump the loop,
// and ending there would free the document under it. The end comes once the
// last section is left.
class AfxBusySection
{
public:
    AfxBusySection();
    ~AfxBusySection();
    AfxBusySection(const AfxBusySection&) = delete;
    AfxBusySection& operator=(const AfxBusySection&) = delete;
};

// True while a busy section is open.
bool AfxInBusySection();
// Work held back until the last busy section is left (then posted to the
// loop), such as a close of the main window asked for inside one.
void AfxRunAfterBusy(std::function<void()> work);
// True when an end or a close waits for the busy sections: long work inside
// one ends early, as if cancelled.
bool AfxEndWaiting();

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// True when no window can be shown to anybody: no application object, or
// the offscreen or minimal platform.
bool AfxNoScreen();

// The framework's message box. With no screen to show it on (offscreen or
// minimal platform) the text goes to standard error and the first button is
// the answer. A hook replaces the box, for tests. After a termination request
// the box is not shown (or is closed) and the answer is the refusing one: No,
// Cancel, or OK for a box with nothing else.
int AfxMessageBox(const QString& text, UINT type = MB_OK, const QString& caption = QString());
using MessageBoxHook = std::function<int(const QString& text, const QString& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
