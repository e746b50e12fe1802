#pragma once

#include <QString>
#include <QWidget>
#include <algorithm>

#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/StaticEx.h"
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

// A typed direction in the job's angle unit, as decimal degrees; empty or
// not a direction gives 0.
inline double parseDirection(const QString& text)
{
    CSurveyUtility* u = units();
    bool ok = false;
    const double az = u ? u->RecallDirection(text, UA_Job, UA_DecDeg, 1, nullptr, 0, 0, 0, &ok) : 0.0;
    return ok && defined(az) ? az : 0.0;
}

// Texts draw from their top: the box is one text line tall, centred in
// its row, whatever text it holds later.
inline void placeLabel(CStaticEx& label, int left, int top, int width, int row)
{
    const int height = std::min(row, int(label.GetTextExtent(QStringLiteral("Ag")).cy) + 2);
    label.MoveWindow(left, top + (row - height) / 2, width, height);
}

// Rows of label and field between a dialog's header and its buttons.
struct FormRows
{
    FormRows(const CXGDialog& dlg, int rows)
    {
        const CRect client = dlg.GetClientRect();
        gap = DlgScaleX(4);
        vgap = DlgScaleY(2);
        left = client.left + gap;
        width = client.Width() - 2 * gap;
        top = client.top + dlg.GetHeaderHeight() + vgap;
        const int avail = client.bottom - dlg.GetButtonBarHeight() - top;
        row = std::max(1, std::min(DlgScaleY(24), avail / rows - vgap));
        labelW = std::min(DlgScaleX(130), width * 2 / 5);
        fieldLeft = left + labelW + gap;
        fieldW = width - labelW - gap;
    }
    void next() { top += row + vgap; }
    // A label and its field on this row, then the next row.
    void labelled(CStaticEx& label, CWnd& field)
    {
        placeLabel(label, left, top, labelW, row);
        field.MoveWindow(fieldLeft, top, fieldW, row);
        next();
    }
    int gap = 0, vgap = 0, left = 0, width = 0, top = 0, row = 0, labelW = 0, fieldLeft = 0, fieldW = 0;
};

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
