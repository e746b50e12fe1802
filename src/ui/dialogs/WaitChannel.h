#pragma once

#include <QString>
#include <mutex>

class CWaitDlg;

// The application's wait channel: the user-interface thread runs the wait
// box while a worker works; the worker updates, records an error or a notice
// and ends the wait from its own thread. The application owns one channel
// and forwards its wait operations to it.
//
// A worker may finish before the box exists at all: what it sends then is
// kept and applied to the next box, so the wait neither hangs nor loses an
// error.
class CWaitChannel
{
public:
    CWaitChannel() = default;
    ~CWaitChannel();
    CWaitChannel(const CWaitChannel&) = delete;
    CWaitChannel& operator=(const CWaitChannel&) = delete;

    // UI thread: runs the box modally; true when it ended with 1. False at
    // once when a box is already running.
    bool RunWaitDialog(const QString& heading, const QString& statusText);

    // Any thread.
    void SetWaitText(const QString& text);
    void SetWaitError(const QString& text);
    void SetWaitNotice(const QString& text);
    // Once, at the worker's end: waits until the box's window exists, records
    // the error (an empty text records nothing) and ends the box.
    void EndWait(const QString& errorText);

    bool HasWaitDialog() const;
    // The step in which EndWait waits for the box's window (1000 ms).
    void SetPollStepMs(int ms) { m_pollMs = ms; }

private:
    struct Early
    {
        QString error;
        QString notice;
        bool ended = false;
    };

    mutable std::mutex m_lock;
    CWaitDlg* m_dlg = nullptr;
    Early m_early;
    int m_pollMs = 1000;
};
