#pragma once

// Small helpers the tool bars share: sizes scaled for the screen, null-safe
// while the program starts or ends, and an update handler's enabling that
// keeps the focus.

#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Wnd.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"

namespace baraccess {

inline int Scaled(int v)
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(v) : v;
}

inline int ScaledY(int v)
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleY(v) : v;
}

// An update handler's enabling that leaves the keyboard focus where the
// user is typing, even when it disables the focused control.
inline void EnableKeepingFocus(CCmdUI* ui, bool enable)
{
    CWnd* focus = CWnd::GetFocus();
    ui->Enable(enable);
    if (focus && CWnd::GetFocus() != focus)
        focus->SetFocus();
}

} // namespace baraccess
