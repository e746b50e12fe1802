/*
 * Converts between stored metres or decimal degrees and the text in the job's units, and offers
 * derived dialogs small helpers for focus and layout. The conversions go through Units and allow
 * for it being null: formatting falls back to plain numbers, while reading text reports failure.
 */
#include "measure/entry/EntryDialog.h"

#include <algorithm>

#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/config/ProgramDriver.h"
#include "ui/units/CSurveyUtility.h"

// A lent service wins over the program's; the result is null when neither exists.
CSurveyUtilityBase* CEntryDialog::Units() const
{
    if (m_units)
        return m_units;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

T2* CEntryDialog::Driver() const
{
    // The separate flag lets SetDriver(nullptr) mean no driver at all, instead of falling back to
    // the program's.
    return m_driverSet ? m_driver : programDriver();
}

QString CEntryDialog::FormatMetres(double metres) const
{
    if (metres == NOVALUE)
        return QString();
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::number(metres, 'f', 3);
}

// The length goes through whatever its sign; callers that want an absolute value take it
// themselves. Passing null for ok is allowed.
double CEntryDialog::RecallMetres(const QString& text, bool* ok) const
{
    CSurveyUtilityBase* u = Units();
    bool read = false;
    double value = 0.0;
    if (u) {
        QString error;
        value = u->RecallDistance(text, UL_Job, UL_Metre, 1, &error, 0, 0, &read);
    }
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

double CEntryDialog::JobToMetres(double value) const
{
    if (value == NOVALUE)
        return NOVALUE;
    // The cast also gives null when there is no unit service, and the value is then returned
    // unconverted.
    if (const auto* u = dynamic_cast<const CSurveyUtility*>(Units()))
        return u->ConvertDistance(value, UL_Job, UL_Metre);
    return value;
}

// Unlike FormatMetres this does not test for NOVALUE.
QString CEntryDialog::FormatDegrees(double degrees) const
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString::number(degrees, 'f', 4);
}

double CEntryDialog::RecallDegrees(const QString& text, bool* ok) const
{
    CSurveyUtilityBase* u = Units();
    bool read = false;
    double value = 0.0;
    if (u) {
        QString error;
        value = u->RecallDirection(text, UA_Job, UA_DecDeg, 1, &error, 0, 0, 0, &read);
    }
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

void CEntryDialog::FocusEntry(CEditEx& edit)
{
    edit.SetFocus();
    // Selects the whole text, so the next key typed replaces it.
    edit.SetSel(0, -1);
    edit.ScrollCaret();
}

void CEntryDialog::PlaceLabel(CStaticEx& label, int left, int top, int width, int row)
{
    // Captions draw from their top: the box is as tall as the text.
    const int height = std::min(row, int(label.GetTextExtent().cy) + 2);
    // Centres the box in the row: with row 26 and a text 14 high, the box is 16 high and starts 5
    // lower.
    label.MoveWindow(left, top + (row - height) / 2, width, height);
}

UINT CEntryDialog::TemplateFor(UINT portrait, UINT landscape)
{
    CQVBaseApp* app = QVGetBaseApp();
    // Without an application object the portrait form is used.
    return app && app->IsLandscape() ? landscape : portrait;
}
