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

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// The framework's message box. With no screen to show it on (offscreen or
// minimal platform) the text goes to standard error and the first button is
// the answer. A hook replaces the box, for tests.
int AfxMessageBox(const QString& text, UINT type = MB_OK, const QString& caption = QString());
using MessageBoxHook = std::function<int(const QString& text, const QString& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
