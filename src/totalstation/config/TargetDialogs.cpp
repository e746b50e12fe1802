/*
 * Gives the target dialogs one way to turn lengths into text and back, to reach the instrument
 * driver and to refuse a bad entry. The conversions go through the application's unit service and
 * fall back to plain Qt number handling when there is no application. RegisterTargetDialogs ties
 * class names to factories, so the dialogs can be made by name once it has run.
 */
#include "totalstation/config/TargetDialogs.h"

#include "platform/mfc/DynamicCreate.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/EditEx.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "totalstation/config/TargetHeightDefaults.h"
#include "totalstation/config/TargetListDlg.h"
#include "totalstation/config/TargetManager.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/StaticEx.h"

#include <algorithm>

namespace targetdlg {

namespace {

CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

} // namespace

QString FormatHeight(double metres)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::number(metres, 'f', 3);
}

bool RecallHeight(const QString& text, double* metres, QString* error)
{
    // Success needs both the ok flag and an empty reason. On failure *metres is left as it was, so
    // a caller keeps its old value.
    QString reason;
    bool ok = false;
    double value = 0.0;
    if (CSurveyUtilityBase* u = units())
        value = u->RecallDistance(text, UL_Job, UL_Metre, 0, &reason, 0, 1, &ok);
    else
        value = text.trimmed().toDouble(&ok);
    if (!ok || !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    if (metres)
        *metres = value;
    return true;
}

QString FormatMillimetres(double millimetres)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(millimetres, 0, UL_Millimetre, UL_Millimetre, 1)
             : QString::number(millimetres, 'f', 1) + QStringLiteral("mm");
}

T2* Driver()
{
    return programDriver();
}

int TargetFamily()
{
    const T2* driver = programDriver();
    return driver ? driver->GetTargetFamily() : 0;
}

void RefuseEntry(const QString& title, const QString& reason, CEditEx& edit)
{
    CPrompt prompt(title, nullptr, 4, 0);
    prompt.ShowMessage(reason);
    // Focus is set after the message, so the user returns to the field with the text ready to be
    // overtyped.
    edit.SetFocus();
    edit.SetSel(0, -1);
    edit.ScrollCaret();
}

void PlaceLabel(CStaticEx& label, int left, int top, int width, int row)
{
    // With a row of 24 and a text 14 high, h is 18 and the label starts 3 below the top; a taller
    // text is cut to the row.
    const int h = std::min(row, int(label.GetTextExtent().cy) + 4);
    label.MoveWindow(left, top + (row - h) / 2, width, h);
}

} // namespace targetdlg

void RegisterTargetDialogs()
{
    RegisterDynamicClass(QStringLiteral("CTargetManager"), [] () -> CWnd* { return new CTargetManager(nullptr, 0); });
    RegisterDynamicClass(QStringLiteral("CTargetListDlg"), [] () -> CWnd* { return new CTargetListDlg(nullptr); });
    RegisterDynamicClass(QStringLiteral("CTargetHeightDefaults"),
                         [] () -> CWnd* { return new CTargetHeightDefaults(nullptr); });
}
