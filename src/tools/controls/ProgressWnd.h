#pragma once

#include <QString>
#include <atomic>
#include <mutex>

#include "platform/mfc/Wnd.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A small window over another that shows a title, a line of text and a
// progress bar, with an optional cancel button. Long jobs on the UI thread
// call PeekAndPump at each step so the window repaints and the button can
// be pressed; a job on a worker thread may set the position and text and
// poll the cancel state too (the window then updates on the UI thread).
// A cancel stays recorded until Clear, so none is lost between polls.
class CProgressWnd : public CWnd
{
public:
    CProgressWnd() = default;
    // Makes and shows the window over the parent (the main window when
    // null and there is one).
    CProgressWnd(CWnd* parent, const QString& title, BOOL smooth = FALSE, BOOL withCancel = TRUE);
    ~CProgressWnd() override;

    BOOL Create(CWnd* parent, const QString& title, BOOL smooth = FALSE, BOOL withCancel = TRUE);

    void SetTitle(const QString& title);
    QString GetTitle() const;
    void SetText(const QString& text);
    QString GetText() const;
    void SetRange(int lower, int upper, int step = 1);
    void GetRange(int* lower, int* upper) const;
    int SetPos(int pos);    // the previous position; kept within the range
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();           // moves by the step; the new position
    int GetPos() const;
    // Position to the lower bound, cancel state off.
    void Clear();
    void Show();
    void Hide();
    bool HasCancelButton() const { return m_withCancel; }
    // The cancel button's caption; empty gives the standard "Cancel".
    void SetCancelText(const QString& text);
    QString GetCancelText() const;

    // Handles pending window messages (UI thread only; elsewhere it only
    // polls). TRUE when the user has cancelled.
    BOOL PeekAndPump(BOOL cancelOnEscape = TRUE);
    bool Cancelled() const { return m_cancelled.load(); }
    // What the cancel button does; also for scripts and tests.
    void Cancel() { m_cancelled.store(true); }

    BOOL DestroyWindow() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void Refresh();           // pushes the state into the widgets (UI thread)
    void RequestRefresh();    // from any thread
    void PlaceOverParent();

    mutable std::mutex m_lock;
    QString m_title;
    QString m_text;
    QString m_cancelText;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    int m_pos = 0;
    bool m_withCancel = true;
    bool m_smooth = false;
    bool m_escapeCancels = true;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_refreshQueued{false};
    QLabel* m_textLabel = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};
