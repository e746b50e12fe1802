/*
 * Stacks a profile page's rows from the top down, and looks up the unit service and the
 * expansion-port radio for the pages. Each row's height comes from its own field, so caption,
 * field and end control line up. Placement goes by what is hidden at that moment, so a page must
 * show or hide its controls before asking for it.
 */
#include "totalstation/config/T2CfgPageLayout.h"

#include <QLabel>
#include <QWidget>

#include "platform/mfc/MoreControls.h"
#include "tools/base/QVBaseApp.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/XGDialog.h"

int T2PageLineHeight(CWnd& sample)
{
    // The scaled 20 is a cap, and also the height used when no widget exists yet.
    return sample.GetWidget() ? qMin(DlgScaleY(20), sample.GetWidget()->sizeHint().height()) : DlgScaleY(20);
}

int LayOutT2PageRows(CXGDialog& page, int y, const std::vector<T2PageRow>& rows)
{
    const CRect client = page.GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(3);
    const int left = client.left + DlgScaleX(8);
    const int right = client.right - DlgScaleX(8);
    // Of 200 pixels between the margins, captions get 80 and fields 120.
    const int labelW = (right - left) * 2 / 5;
    for (const T2PageRow& row : rows) {
        // A skipped row leaves y alone, so later rows close up; its caption is not hidden here.
        if (!row.field || !row.field->GetWidget() || row.field->GetWidget()->isHidden())
            continue;
        const int line = T2PageLineHeight(*row.field);
        int x = left;
        if (row.label) {
            if (auto* text = qobject_cast<QLabel*>(row.label->GetWidget()))
                text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            row.label->MoveWindow(left, y, labelW - gap, line);
            x = left + labelW;
        }
        int fieldRight = right;
        if (row.end && row.end->GetWidget() && !row.end->GetWidget()->isHidden()) {
            const int endW = row.endWidth > 0 ? row.endWidth : line;
            row.end->MoveWindow(right - endW, y, endW, line);
            fieldRight = right - endW - DlgScaleX(1);
        }
        // A combo box's height includes its dropped list, hence eight lines, though y advances by
        // one.
        if (auto* list = dynamic_cast<CComboBox*>(row.field))
            list->PlaceWindow(x, y, fieldRight - x, line * 8);
        else
            row.field->MoveWindow(x, y, fieldRight - x, line);
        y += line + vgap;
    }
    return y;
}

CSurveyUtilityBase* T2PageUnits()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

bool T2ExpansionRadioAvailable()
{
    // The onboard controllers carry no radio cap, whatever library is set.
    if (GetDialogHost().IsOnboardShell())
        return false;
    // An unset hook counts as no radio.
    return CRadio::ExternalRadioAvailable && CRadio::ExternalRadioAvailable();
}
