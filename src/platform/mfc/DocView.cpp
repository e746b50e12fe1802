/*
 * Runs one document, its view and its frame as a set. OpenDocumentFile builds the three through
 * the template's factories on the first call, then lets the document load the path or start empty.
 * The frame fits its active view to its client area and tells the old and the new view about a
 * change of activation. Closing goes through the application when the frame is the main window,
 * and CloseAll takes the set down again.
 */
#include "platform/mfc/DocView.h"

#include <QCoreApplication>
#include <QMainWindow>

#include "platform/mfc/App.h"
#include "platform/mfc/WidgetHooks.h"

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_path.clear();
    m_modified = FALSE;
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path)
{
    DeleteContents();
    m_path = path;
    m_modified = FALSE;
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

void CDocument::DeleteContents() {}

void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnDraw(CDC*) {}

CFrameWnd::~CFrameWnd()
{
    DestroyWindow();
}

QWidget* CFrameWnd::CreateWidget(QWidget* parent)
{
    return new HookedWidget<QWidget>(this, parent);
}

BOOL CFrameWnd::LoadFrame(const QString& title, int width, int height)
{
    if (!Create(nullptr, CRect(0, 0, width, height), 0, title))
        return FALSE;
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate()
{
    return 0;
}

// m_pView changes before the notices go out, so a handler that calls GetActiveView already gets
// the new view. The old view hears first. Setting the same view again just redoes the layout.
void CFrameWnd::SetActiveView(CView* view)
{
    CView* old = m_pView;
    m_pView = view;
    RecalcLayout();
    if (old == view)
        return;
    if (old)
        old->OnActivateView(FALSE, view, old);
    if (view)
        view->OnActivateView(TRUE, view, old);
}

void CFrameWnd::RecalcLayout()
{
    if (m_pView && m_pView->GetWidget() && GetWidget())
        m_pView->MoveWindow(GetClientRect());
}

void CFrameWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

void CFrameWnd::OnClose()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        // Inside a busy section (a project open, a drawing read pumping its
        // progress) the document must not go under it: the close comes once
        // the section is left (a close asked twice finds no window the
        // second time).
        if (AfxInBusySection()) {
            // The main window is looked up when the callback runs, as this frame may be gone by
            // then; that is why app is captured and not this.
            AfxRunAfterBusy([app] {
                if (CWnd* main = app->m_pMainWnd)
                    main->SendMessage(WM_CLOSE);
            });
            return;
        }
        app->OnMainWindowClosing();
        return;
    }
    DestroyWindow();
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId), m_docFactory(std::move(doc)), m_frameFactory(std::move(frame)), m_viewFactory(std::move(view))
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    CloseAll();
}

BOOL CSingleDocTemplate::EnsureFrame()
{
    if (m_pFrame)
        return TRUE;
    m_pDoc = m_docFactory();
    m_pFrame = m_frameFactory();
    if (!m_pDoc || !m_pFrame)
        return FALSE;
    // Set before LoadFrame, so that code run from OnCreate can already find the main window. One
    // that exists is kept.
    if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd)
        app->m_pMainWnd = m_pFrame;
    if (!m_pFrame->LoadFrame(QString(), 320, 240))
        return FALSE;
    CView* view = m_viewFactory();
    if (!view)
        return FALSE;
    // Document and view know one another before OnInitialUpdate, which may read the document.
    view->SetDocument(m_pDoc);
    m_pDoc->SetView(view);
    view->Create(m_pFrame, m_pFrame->GetClientRect());
    view->ShowWindow(SW_SHOW);
    // As the framework does: the initial update first, then the activation.
    view->OnInitialUpdate();
    m_pFrame->SetActiveView(view);
    return TRUE;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, BOOL makeVisible)
{
    if (!EnsureFrame())
        return nullptr;
    // A refused document gives null, yet the frame is still shown when makeVisible is set.
    const BOOL ok = path.isEmpty() ? m_pDoc->OnNewDocument() : m_pDoc->OnOpenDocument(path);
    if (makeVisible)
        m_pFrame->ShowWindow(SW_SHOW);
    return ok ? m_pDoc : nullptr;
}

void CSingleDocTemplate::CloseAll()
{
    if (m_pDoc && m_pFrame)
        m_pDoc->OnCloseDocument();
    // Fetched while the document still exists, since the template itself keeps no pointer to the
    // view.
    CView* view = m_pDoc ? m_pDoc->GetView() : nullptr;
    if (m_pFrame) {
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == m_pFrame)
            app->m_pMainWnd = nullptr;
        m_pFrame->DestroyWindow();
    }
    delete view;
    delete m_pFrame;
    m_pFrame = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
}
