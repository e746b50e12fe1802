#pragma once

#include <QString>

#include "platform/mfc/WinTypes.h"

class CWnd;

// One command's state as an update handler sets it during the command-state
// pass: the control that sends the command is enabled or disabled, checked,
// or given a caption. Handlers only say what they want; the pass applies it
// to the control at once.
class CCmdUI
{
public:
    CCmdUI(UINT id, CWnd* control) : m_nID(id), m_pOther(control) {}
    virtual ~CCmdUI() = default;

    UINT GetID() const { return m_nID; }
    CWnd* GetControl() const { return m_pOther; }

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(const QString& text);

    // What the handler asked for, for the caller of the pass.
    bool EnableCalled() const { return m_enableCalled; }
    bool IsEnabled() const { return m_enabled; }

private:
    UINT m_nID;
    CWnd* m_pOther;
    bool m_enableCalled = false;
    bool m_enabled = true;
};
