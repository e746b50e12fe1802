#pragma once

#include <QString>

class CProgressWnd;

// What sending the current target to the instrument needs of the parts above
// the target library: the driver's progress window and the instrument bar.
// The program installs its own; without one the built-in one answers.
class CTargetSendHost
{
public:
    virtual ~CTargetSendHost() = default;
    // Shows the driver's progress window (no cancel button) with the range,
    // title and text; the window, or null when there is none to show.
    virtual CProgressWnd* ShowProgress(int range, const QString& title, const QString& text);
    virtual void HideProgress();
    // The instrument bar makes the target and EDM mode of its current
    // measurement mode current on the instrument and, with send 1, sends
    // them. 1 when done.
    virtual int ApplyCurrentTarget(int send, CProgressWnd* progress);
};

// Null restores the built-in host. The host is not owned.
void SetTargetSendHost(CTargetSendHost* host);
CTargetSendHost* GetTargetSendHost();
