#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/mfc/Wnd.h"

class CDocument;
class CView;
class CFrameWnd;

class CDocument
{
public:
    virtual ~CDocument() = default;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const QString& path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();

    const QString& GetPathName() const { return m_path; }
    void SetPathName(const QString& path) { m_path = path; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }
    CView* GetView() const { return m_pView; }
    void SetView(CView* view) { m_pView = view; }

private:
    QString m_path;
    BOOL m_modified = FALSE;
    CView* m_pView = nullptr;
};

class CView : public CWnd
{
public:
    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* doc) { m_pDocument = doc; }
    virtual void OnInitialUpdate() {}
    // The frame made this view its active one (activate 1), or another one
    // in its place (0).
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnDraw(CDC* dc);
    void OnPaint(CDC& dc) override { OnDraw(&dc); }

private:
    CDocument* m_pDocument = nullptr;
};

// The one top-level window of a program; it owns its view as its central area.
class CFrameWnd : public CWnd
{
public:
    ~CFrameWnd() override;

    // Makes the window; OnCreate runs once the widget exists. Returns FALSE
    // when OnCreate refuses.
    virtual BOOL LoadFrame(const QString& title, int width, int height);
    virtual int OnCreate();
    virtual void RecalcLayout();

    CView* GetActiveView() const { return m_pView; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }

    void OnSize(UINT type, int cx, int cy) override;
    // Closing the main window ends the program's message loop.
    void OnClose() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    CView* m_pView = nullptr;
};

// Single-document template: one document, one frame, one view for the run.
class CSingleDocTemplate
{
public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CSingleDocTemplate();

    // Empty path: a new empty document. The first call makes the frame and view.
    CDocument* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE);
    CDocument* GetDocument() const { return m_pDoc; }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    UINT GetResourceId() const { return m_resourceId; }
    // The framework destroys the frame, then the view and the document.
    void CloseAll();

private:
    BOOL EnsureFrame();

    UINT m_resourceId;
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    CDocument* m_pDoc = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};
