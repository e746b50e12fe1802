#include "platform/mfc/App.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/mfc/ModalScript.h"

namespace {
CWinApp* g_app = nullptr;
MessageBoxHook g_boxHook;
} // namespace

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    delete m_pDocTemplate;
    m_pDocTemplate = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    if (!InitInstance())
        return ExitInstance();
    if (m_pMainWnd || m_pDocTemplate) {
        m_loopRunning = true;
        QApplication::exec();
        m_loopRunning = false;
    }
    return ExitInstance();
}

void CWinApp::OnMainWindowClosing()
{
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAll();
    else if (m_pMainWnd)
        m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    // Only a running loop is ended: an exit asked for with no loop running
    // would end the next modal run at once.
    if (m_loopRunning)
        QCoreApplication::exit(0);
}

void CWinApp::OnFileNew()
{
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(QString(), TRUE);
}

void CWinApp::BeginWaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CWinApp::EndWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_boxHook = std::move(hook);
}

int AfxMessageBox(const QString& text, UINT type, const QString& caption)
{
    if (g_boxHook)
        return g_boxHook(text, caption, type);
    const UINT buttons = type & 0xF;
    const int first = (buttons == MB_YESNO) ? IDYES : IDOK;
    int scripted = 0;
    if (ModalScript::TakeAnswer(nullptr, text, &scripted))
        return scripted;
    if (ModalScript::IsStrict())
        return ModalScript::Unanswered("message box: " + text);
    const QString platform = QGuiApplication::platformName();
    if (!qApp || platform == "offscreen" || platform == "minimal") {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return first;
    }
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    if (buttons == MB_YESNO)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else if (buttons == MB_OKCANCEL)
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else
        box.setStandardButtons(QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}
