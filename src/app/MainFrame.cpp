#include "app/MainFrame.h"

#include "app/QuorvexApp.h"
#include "app/QuorvexView.h"
#include "app/messages/RegisteredMessages.h"

namespace {
CMainFrame* g_frame = nullptr;
}

CMainFrame* QVGetMainFrame()
{
    return g_frame;
}

CMainFrame::CMainFrame()
{
    g_frame = this;
    MapMessage(QvMessages().QV_StartApp, [this](WPARAM, LPARAM) {
        OnStartApp();
        return LRESULT(0);
    });
}

CMainFrame::~CMainFrame()
{
    if (g_frame == this)
        g_frame = nullptr;
}

int CMainFrame::OnCreate()
{
    CQuorvexApp* app = QVGetApp();
    // The window stands for the controller's screen: a VGA screen unless the
    // settings name another test resolution.
    const int w = app ? app->ResolutionTestH : 640;
    const int h = app ? app->ResolutionTestV : 480;
    MoveWindow(CRect(0, 0, w, h));
    SetWindowText(app ? app->GetProductTitle() : QString());
    if (app) {
        app->ScreenWidth = w;
        app->ScreenHeight = h;
        app->Landscape = w > h ? 1 : 0;
    }
    SetTimer(kFrameTimer, 500);
    PostMessage(QvMessages().QV_StartApp);
    return 0;
}

void CMainFrame::OnTimer(UINT id)
{
    if (id == kFrameTimer)
        ++m_timerTicks;
}

void CMainFrame::OnStartApp()
{
    ShowWindow(SW_SHOW);
    if (CQuorvexApp* app = QVGetApp())
        app->StartUp();
}

void CMainFrame::OnClose()
{
    CFrameWnd::OnClose();
}

CQuorvexView* CMainFrame::GetView() const
{
    return dynamic_cast<CQuorvexView*>(GetActiveView());
}
