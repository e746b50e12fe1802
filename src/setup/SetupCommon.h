#pragma once

#include <QString>
#include <QWidget>
#include <algorithm>

#include "setup/TraverseHost.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

// What the set-up screens and the controller share: the application's unit
// service and driver, and the job's angle and length texts.
namespace setupcommon {

inline CSurveyUtility* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
}

inline T2* driver()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}

inline int instrumentType()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 0;
}

// Decimal degrees in the job's angle unit; direction 1 formats a direction.
inline QString angleText(double degrees, int direction)
{
    CSurveyUtility* u = units();
    return u ? u->FormatAngle(degrees, direction, UA_DecDeg, UA_Job, -1) : QString::number(degrees);
}

// A length already in the job's unit.
inline QString lengthText(double value)
{
    CSurveyUtility* u = units();
    return u ? u->FormatLength(value, 0, UL_Job, UL_Job, -1) : QString::number(value);
}

// The map's prompt line; empty clears it.
inline void setPrompt(const QString& text)
{
    TraverseCtrlHost& h = traverseHost();
    if (NDCView* view = h.mapView ? h.mapView() : nullptr)
        view->SetPromptText(text, 0);
}

// The instrument bar's previous mode back, or a mode of its own.
inline void restoreBar()
{
    if (traverseHost().restoreBarMode)
        traverseHost().restoreBarMode();
}

inline void setBar(int mode)
{
    if (traverseHost().setBarMode)
        traverseHost().setBarMode(mode);
}

// The lowest row a dialog's own controls may use: above the bottom
// buttons, which stand a little higher than the bar's nominal height.
inline int freeBottom(const CXGDialog& dlg)
{
    int bottom = dlg.GetClientRect().bottom - dlg.GetButtonBarHeight();
    if (CBottomButton* b = dlg.GetLeftButton(); b && b->GetWidget() && b->GetWidget()->height() > 0)
        bottom = std::min(bottom, b->GetWidget()->geometry().top() - 1);
    return bottom;
}

} // namespace setupcommon
