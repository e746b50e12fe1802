#pragma once

#include "ui/dialogs/XGDialog.h"

// A dialog that places its own controls after the base has placed header
// and buttons: on the first paint after a layout request, and when asked.
class CLayoutDialog : public CXGDialog
{
public:
    using CXGDialog::CXGDialog;

protected:
    virtual void layout() = 0;
    void requestLayout()
    {
        m_relayout = true;
        layout();
    }
    // Lays out on the next paint only (controls may not be placed yet).
    void relayoutOnNextPaint() { m_relayout = true; }
    void OnPaint(CDC& dc) override
    {
        const bool base = IsLayoutNeeded();
        CXGDialog::OnPaint(dc);
        if (base || m_relayout) {
            layout();
            m_relayout = false;
        }
    }

private:
    bool m_relayout = true;
};
