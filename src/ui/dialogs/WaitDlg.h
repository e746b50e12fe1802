#pragma once

#include <QString>
#include <atomic>
#include <mutex>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/StaticEx.h"

// The small centred box shown while a worker thread works: a heading, a
// status line and a progress bar that runs in a loop. Workers drive it only
// through the wait channel (CWaitChannel) and the WaitUpdate message.
class CWaitDlg : public CDialog
{
public:
    static constexpr UINT TemplateId = 2896;
    static constexpr UINT IdFrame = 2933;
    static constexpr UINT IdProgress = 2931;
    static constexpr UINT IdHeading = 2932;
    static constexpr UINT IdStatus = 1270;
    static constexpr UINT ProgressTimerId = 4;
    static constexpr UINT ProgressTimerMs = 500;
    // Size and control heights of the box at the base resolution.
    static constexpr int BaseWidth = 220;
    static constexpr int BaseHeight = 100;
    static constexpr int BaseHeadingHeight = 16;
    static constexpr int BaseProgressHeight = 14;
    static constexpr int BaseStatusHeight = 16;

    CWaitDlg();
    ~CWaitDlg() override;

    // Thread-safe: the texts are shared with the worker.
    void SetHeading(const QString& text);
    void SetStatusText(const QString& text);
    void SetError(const QString& text);  // kept only while no error is recorded
    void SetNotice(const QString& text); // kept only while no notice is recorded
    QString GetHeading() const;
    QString GetStatusText() const;
    QString GetError() const;
    QString GetNotice() const;
    // True from initialisation until the window goes; readable from any thread.
    bool IsWindowReady() const { return m_windowReady.load(); }
    // An end that arrived before the box opened is handled once it is open.
    void EndWhenOpen() { m_endWhenOpen = true; }

    int GetProgressStep() const { return m_step; }
    bool IsPositioned() const { return m_positioned; }
    CRect GetPosition() const { return m_position; }
    CStaticEx& Heading() { return m_heading; }
    CStaticEx& Status() { return m_status; }
    CProgressCtrl& Progress() { return m_progress; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    void OnTimer(UINT id) override;
    void OnPaint(CDC& dc) override;

private:
    LRESULT OnWaitUpdate(WPARAM wParam);
    void WriteTexts();
    void Centre();
    void CentreOnOwner();

    class Frame;
    std::unique_ptr<CWnd> m_frame;
    CProgressCtrl m_progress;
    CStaticEx m_heading;
    CStaticEx m_status;

    mutable std::mutex m_textLock;
    QString m_headingText;
    QString m_statusText;
    QString m_errorText;
    QString m_noticeText;

    int m_step = 0;
    bool m_positioned = false;
    CRect m_position;
    bool m_ending = false;
    bool m_endWhenOpen = false;
    std::atomic<bool> m_windowReady{false};
};
