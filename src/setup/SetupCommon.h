#pragma once

#include <QString>
#include <algorithm>

#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/StaticEx.h"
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

// A typed length in the job's unit; empty or not a length gives 0.
inline double parseLength(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    CSurveyUtility* u = units();
    bool ok = false;
    const double v = u ? u->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok) : text.toDouble(&ok);
    return ok && defined(v) ? v : 0.0;
}

// Texts draw from their top: the box is one text line tall, centred in
// its row, whatever text it holds later.
inline void placeLabel(CStaticEx& label, int left, int top, int width, int row)
{
    const int height = std::min(row, int(label.GetTextExtent(QStringLiteral("Ag")).cy) + 2);
    label.MoveWindow(left, top + (row - height) / 2, width, height);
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

} // namespace setupcommon
