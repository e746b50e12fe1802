#pragma once

// Small accessors the map tool bars share: sizes scaled for the screen and
// the application's job objects, each null-safe while the program starts
// or ends.

#include "app/QuorvexApp.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Wnd.h"
#include "tools/HiDpi.h"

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

inline CSurveyUtility* JobUnits()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetUtility() : nullptr;
}

inline CFigures* Figures()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetFigures() : nullptr;
}

inline NDCModel* Model()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetNdcModel() : nullptr;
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
