#include "platform/mfc/App.h"
#include "platform/mfc/EndRequestReset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/mfc/ModalScript.h"

namespace {

// The timers need only an object of the event loop's thread; qApp would be
// a downcast to QApplication, which a GUI or console host is not.
QObject* eventHost()
{
    return QCoreApplication::instance();
}

CWinApp* g_app = nullptr;
MessageBoxHook g_boxHook;
bool g_endRequested = false;
// The end waits for the modal runs that were open when it was asked for.
bool g_endPending = false;
std::vector<AfxModalRun*> g_modalRuns;
std::vector<std::function<void()>*> g_modalClosers;
int g_busySections = 0;
std::vector<std::function<void()>> g_afterBusy;

// A message box centred on the program's window, where the user looks,
// rather than on the monitor (a desktop's screen may be larger than the
// program's). It takes its size as it is shown, so it is placed then.
class CentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        if (const QWidget* frame = parentWidget()) {
            const QRect area = frame->window()->geometry();
            setGeometry(QRect(area.center() - rect().center(), size()));
        }
    }
};

void endNow()
{
    if (g_busySections > 0)
        return; // the last section to end asks again
    g_endPending = false;
    if (g_app)
        g_app->OnEndRequest();
}
} // namespace

bool AfxEndRequested()
{
    return g_endRequested;
}

void AfxForgetEndRequest()
{
    g_endRequested = false;
    g_endPending = false;
}

AfxModalRun::AfxModalRun(std::function<void()> close) : m_close(std::move(close))
{
    g_modalRuns.push_back(this);
    g_modalClosers.push_back(&m_close);
}

AfxModalRun::~AfxModalRun()
{
    std::erase(g_modalRuns, this);
    std::erase(g_modalClosers, &m_close);
    // Queued, so that the end runs in the message loop, not in the frame of
    // the run that just ended.
    if (g_modalRuns.empty() && g_endPending && eventHost())
        QTimer::singleShot(0, eventHost(), [] {
            if (g_endPending && g_modalRuns.empty())
                endNow();
        });
}

AfxBusySection::AfxBusySection()
{
    ++g_busySections;
}

AfxBusySection::~AfxBusySection()
{
    if (--g_busySections > 0 || !eventHost())
        return;
    if (!g_afterBusy.empty()) {
        std::vector<std::function<void()>> held;
        held.swap(g_afterBusy);
        for (std::function<void()>& work : held)
            QTimer::singleShot(0, eventHost(), std::move(work));
    }
    if (g_endPending && g_modalRuns.empty())
        QTimer::singleShot(0, eventHost(), [] {
            if (g_endPending && g_modalRuns.empty())
                endNow();
        });
}

bool AfxInBusySection()
{
    return g_busySections > 0;
}

void AfxRunAfterBusy(std::function<void()> work)
{
    if (g_busySections > 0) {
        g_afterBusy.push_back(std::move(work));
        return;
    }
    if (eventHost())
        QTimer::singleShot(0, eventHost(), std::move(work));
}

bool AfxEndWaiting()
{
    return g_endRequested || !g_afterBusy.empty();
}

void CWinApp::RequestEnd()
{
    g_endRequested = true;
    // A closer may end other runs; work on a copy.
    const std::vector<std::function<void()>*> closers = g_modalClosers;
    for (std::function<void()>* close : closers)
        if (std::find(g_modalClosers.begin(), g_modalClosers.end(), close) != g_modalClosers.end())
            (*close)();
    if (!m_loopRunning)
        return; // start-up still runs; Run ends the program once it reaches the loop
    g_endPending = true;
    if (g_modalRuns.empty())
        endNow();
}

void CWinApp::OnEndRequest()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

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
        if (g_endRequested) {
            g_endPending = true;
            QTimer::singleShot(0, eventHost(), [] { endNow(); });
        }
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
    const int refusal = buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
    if (g_endRequested)
        return refusal;
    int scripted = 0;
    if (ModalScript::TakeAnswer(nullptr, text, &scripted))
        return scripted;
    if (ModalScript::IsStrict())
        return ModalScript::Unanswered("message box: " + text);
    if (AfxNoScreen()) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return first;
    }
    QWidget* frame = g_app && g_app->m_pMainWnd ? g_app->m_pMainWnd->GetWidget() : nullptr;
    CentredMessageBox box(frame && frame->isVisible() ? frame : nullptr);
    box.setWindowTitle(caption);
    box.setText(text);
    if (buttons == MB_YESNO)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else if (buttons == MB_OKCANCEL)
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else
        box.setStandardButtons(QMessageBox::Ok);
    AfxModalRun run([&box] { box.done(QMessageBox::Cancel); });
    const int answer = box.exec();
    if (g_endRequested)
        return refusal;
    switch (answer) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

bool AfxNoScreen()
{
    if (!eventHost())
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}
