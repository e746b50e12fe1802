#include "ui/admin/AdminDlg.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/mfc/MoreControls.h"
#include "tools/base/QVBaseApp.h"
#include "ui/admin/AdminHost.h"
#include "ui/dialogs/DialogHost.h"

CAdminDlg::CAdminDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CAdminDlg::~CAdminDlg()
{
    ForgetCode();
}

BOOL CAdminDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    m_status.Create(this, CRect(), IdStatus);
    m_code.Create(this, CRect(), IdCode);
    CXGDialog::OnInitDialog();
    m_settings.Initialize(this, IdSettings, 0, CLoadStr(TextSettings));
    m_code.Init(CEditEx::StyleLimit256);
    m_code.SetPasswordStyle(true);
    m_status.SetBold(1);
    if (auto* label = qobject_cast<QLabel*>(m_status.GetWidget()))
        label->setAlignment(Qt::AlignCenter);
    m_initialised = 1;
    RefreshState();
    m_relayout = true;
    return TRUE;
}

void CAdminDlg::RefreshState()
{
    if (m_initialised != 1)
        return;
    const bool on = GetAdminHost().RequireAdminMode(0) != 0;
    m_code.EnableWindow(on ? FALSE : TRUE);
    m_settings.EnableWindow(on ? TRUE : FALSE);
    m_strStatus = CLoadStr(on ? TextOn : TextOff);
    m_status.SetTextColor(on ? ColourOn : ColourOff);
    m_status.SetWindowText(m_strStatus);
    // A code that did its work is not kept in a field nobody can use.
    if (on)
        ForgetCode();
}

void CAdminDlg::CheckCode()
{
    m_strCode = m_code.GetWindowText();
    GetAdminHost().CheckAdminCode(m_strCode);
    RefreshState();
}

void CAdminDlg::ForgetCode()
{
    m_strCode.clear();
    if (auto* edit = qobject_cast<QLineEdit*>(m_code.GetWidget()))
        edit->clear();
}

bool CAdminDlg::HoldsTypedCode() const
{
    if (!m_strCode.isEmpty())
        return true;
    const auto* edit = qobject_cast<const QLineEdit*>(m_code.GetWidget());
    return edit && !edit->text().isEmpty();
}

BOOL CAdminDlg::DestroyWindow()
{
    ForgetCode();
    return CXGDialog::DestroyWindow();
}

BOOL CAdminDlg::OnCommand(UINT id)
{
    if (id == IdSettings) {
        GetAdminHost().ShowSettingsDlg();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CAdminDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdCode
        && (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_KILLFOCUS)) {
        CheckCode();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CAdminDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

void CAdminDlg::LayoutFields()
{
    const CRect client = GetClientRect();
    const int margin = DlgScaleX(10);
    const int vgap = DlgScaleY(8);
    const int line = DlgScaleY(20);
    const int width = client.Width() - 2 * margin;
    int y = client.top + GetHeaderHeight() + vgap;
    m_status.MoveWindow(client.left + margin, y, width, line);
    y += line + vgap;
    m_code.MoveWindow(client.left + margin, y, width, line);
    y += line + vgap;
    const int buttonW = qMin(width, DlgScaleX(100));
    m_settings.MoveWindow(client.left + (client.Width() - buttonW) / 2, y, buttonW, DlgScaleY(26));
}
