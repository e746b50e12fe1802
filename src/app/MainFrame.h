#pragma once

#include "tools/base/QVBaseMainFrame.h"

class CQuorvexView;

// The program's one main window.
// pending: tool bars, UI modes, hot keys, full screen, the notification icon
// and the worker-thread payload handlers come with the main frame work.
class CMainFrame : public CQVBaseMainFrame
{
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    void OnTimer(UINT id) override;
    void OnClose() override;

    CQuorvexView* GetView() const;
    int TimerTicks() const { return m_timerTicks; }

    static constexpr UINT kFrameTimer = 1;

private:
    void OnStartApp();
    int m_timerTicks = 0;
};

CMainFrame* QVGetMainFrame();
