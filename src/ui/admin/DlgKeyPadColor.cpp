#include "ui/admin/DlgKeyPadColor.h"

#include "job/automap/DlgAutomapAttr.h"
#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "ui/admin/AdminHost.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCColours.h"

CDlgKeyPadColor::CDlgKeyPadColor(CWnd* pParent, int chooseText) : CXGDialog(TemplateId, pParent)
{
    m_nMode = chooseText ? 0 : 1;
    m_nTextIndex = chooseText ? 1 : 0;
    m_nBackIndex = chooseText ? 0 : 1;
    // Starting on entry 1 would turn the colour red on OK alone; start on
    // the colour in use instead, or on no choice at all.
    COLORREF inUse = 0;
    ChosenIndex() = GetAdminHost().KeyPadColour(chooseText, &inUse) ? PaletteIndexOf(inUse) : NoChoice;
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        if (nm && nm->hdr.idFrom == IdList && nm->hdr.code == NM_CLICK)
            OnListClick();
        return 0;
    });
}

CDlgKeyPadColor::~CDlgKeyPadColor() = default;

int CDlgKeyPadColor::PaletteIndexOf(COLORREF colour)
{
    const QVector<QRgb>& map = NDCColourMap();
    const QRgb wanted = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    for (int i = 0; i < SwatchCount && i < map.size(); ++i)
        if ((map[i] & 0xFFFFFF) == (wanted & 0xFFFFFF))
            return i;
    return NoChoice;
}

int CDlgKeyPadColor::Retrieve()
{
    // The choice lives in the members already: a click writes it there.
    return 1;
}

void CDlgKeyPadColor::Fill()
{
    const int chosen = ChosenIndex();
    if (chosen >= 0 && chosen < m_list.GetItemCount())
        m_list.SetSelectionMark(chosen);
}

BOOL CDlgKeyPadColor::OnInitDialog()
{
    SetTitle(QStringLiteral("Key Pad Color"));
    SetButtonLayout(1);
    SetRightButton(CLoadStr(TextCancel), -1, -1);
    m_list.Create(this, CRect(), IdList);
    CXGDialog::OnInitDialog();
    MakeColourSwatches(m_swatches, DlgScaleX(16));
    FillList();
    m_relayout = true;
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
    return TRUE;
}

void CDlgKeyPadColor::FillList()
{
    if (m_nMode != 0 && m_nMode != 1)
        return;
    if (!Retrieve())
        return;
    m_list.SetImageList(&m_swatches);
    m_list.DeleteAllItems();
    m_list.SetIconSpacing(DlgScaleX(30), DlgScaleY(30));
    for (int i = 0; i < SwatchCount; ++i)
        m_list.InsertItem(i, QString(), i);
    Fill();
}

void CDlgKeyPadColor::OnListClick()
{
    const int mark = m_list.GetSelectionMark();
    if (mark >= 0)
        ChosenIndex() = mark;
}

void CDlgKeyPadColor::OnOK()
{
    if (!Retrieve())
        return;
    if (ChosenIndex() == NoChoice) {
        // Nothing was picked: the colour stays as it is.
        EndDialog(IDCANCEL);
        return;
    }
    const bool textOk = m_nTextIndex >= 0 && m_nTextIndex <= 255;
    const bool backOk = m_nBackIndex >= 0 && m_nBackIndex <= 255;
    if (textOk && backOk) {
        CXGDialog::OnOK();
        return;
    }
    CPrompt prompt(CLoadStr(TextRangeTitle), this);
    prompt.ShowMessage(CLoadStr(textOk ? TextBackOutOfRange : TextTextOutOfRange));
}

void CDlgKeyPadColor::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutList();
        m_relayout = false;
    }
}

void CDlgKeyPadColor::LayoutList()
{
    const CRect client = GetClientRect();
    const int top = client.top + qMax(DlgScaleY(25), GetHeaderHeight());
    const int bottom = client.bottom - GetButtonBarHeight() - DlgScaleY(2);
    m_list.MoveWindow(client.left + 1, top, client.Width() - 2, bottom - top);
    // The list is sized only now: show the colour in use again.
    m_list.EnsureVisible(ChosenIndex() >= 0 ? ChosenIndex() : 0);
}
