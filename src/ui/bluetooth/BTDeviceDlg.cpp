#include "ui/bluetooth/BTDeviceDlg.h"

#include <QLabel>

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"

CBTDeviceDlg::CBTDeviceDlg(CWnd* pParent)
    : CXGDialog(TemplateId, pParent), m_pUserName(std::make_unique<CEditEx>()),
      m_pDeviceName(std::make_unique<CEditEx>()), m_pPin(std::make_unique<CEditEx>())
{
}

CBTDeviceDlg::~CBTDeviceDlg() = default;

void CBTDeviceDlg::SetDevice(int mode, const CBTDevice* device, const CBTDeviceCollection* devices)
{
    m_nMode = mode;
    if (!device)
        return;
    m_strUserName = device->GetUserName();
    m_strDeviceName = device->GetName();
    m_strPin = device->GetPIN();
    m_pDevices = devices;
}

void CBTDeviceDlg::GetResult(QString* userName, QString* pin) const
{
    if (!userName || !pin)
        return;
    *userName = m_strUserName;
    *pin = m_strPin;
}

BOOL CBTDeviceDlg::OnInitDialog()
{
    m_pUserName->Create(this, CRect(), IdUserName);
    m_pDeviceName->Create(this, CRect(), IdDeviceName);
    m_pPin->Create(this, CRect(), IdPin);
    m_userNameLabel.Create(this, CRect(), IdUserNameLabel, CLoadStr(TextUserName));
    m_deviceNameLabel.Create(this, CRect(), IdDeviceNameLabel, CLoadStr(TextDeviceName));
    m_pinLabel.Create(this, CRect(), IdPinLabel, CLoadStr(TextPin));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(m_nMode == 1 ? TextTitleFound : TextTitleEdit));
    m_pUserName->Init(0);
    m_pDeviceName->Init(0);
    m_pPin->Init(CEditEx::StylePassword);
    m_pDeviceName->EnableWindow(FALSE);
    // Each label beside the middle of its field.
    for (CStaticEx* label : {&m_userNameLabel, &m_deviceNameLabel, &m_pinLabel})
        if (auto* w = qobject_cast<QLabel*>(label->GetWidget()))
            w->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    WriteControls();
    m_pUserName->SetFocus();
    m_pUserName->SetSel(0, -1);
    return FALSE;
}

void CBTDeviceDlg::WriteControls()
{
    m_pUserName->SetWindowText(m_strUserName);
    m_pDeviceName->SetWindowText(m_strDeviceName);
    m_pPin->SetWindowText(m_strPin);
}

void CBTDeviceDlg::ReadControls()
{
    m_strUserName = m_pUserName->GetWindowText();
    m_strDeviceName = m_pDeviceName->GetWindowText();
    m_strPin = m_pPin->GetWindowText();
}

void CBTDeviceDlg::Refuse(CEditEx& field, const QString& message)
{
    CPrompt(CLoadStr(TextMessageTitle), this).ShowMessage(message, QString(), QString(), XGDlg::ImageOk,
                                                          XGDlg::ImageOkDisabled);
    field.SetFocus();
    field.SetSel(0, -1);
}

int CBTDeviceDlg::Validate()
{
    ReadControls();
    QString message;
    // Only a new device must be named apart from the stored ones: an edit
    // may keep a name another device shares.
    if (!CBTDevice::ValidName(m_strUserName, m_nMode == 1 ? m_pDevices : nullptr, &message)) {
        Refuse(*m_pUserName, message);
        return 0;
    }
    if (!CBTDevice::ValidPIN(m_strPin, &message)) {
        Refuse(*m_pPin, message);
        return 0;
    }
    return 1;
}

void CBTDeviceDlg::OnOK()
{
    if (Validate())
        EndDialog(IDOK);
}

void CBTDeviceDlg::OnPaint(CDC& dc)
{
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!layout)
        return;
    CRect free = GetClientRect();
    LayoutControls(free);
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(22);
    const int labelW = free.Width() * 2 / 5;
    const int editX = free.left + gap + labelW;
    const int editW = free.right - gap - editX;
    int y = free.top + DlgScaleY(8);
    const struct
    {
        CStaticEx* label;
        CEditEx* edit;
    } rows[] = {{&m_userNameLabel, m_pUserName.get()},
                {&m_deviceNameLabel, m_pDeviceName.get()},
                {&m_pinLabel, m_pPin.get()}};
    for (const auto& row : rows) {
        row.label->MoveWindow(free.left + gap, y, labelW - gap, line);
        row.edit->MoveWindow(editX, y, editW, line);
        y += line + DlgScaleY(6);
    }
}
