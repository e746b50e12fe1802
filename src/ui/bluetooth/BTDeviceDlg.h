#pragma once

#include <QString>
#include <memory>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CBTDevice;
class CBTDeviceCollection;

// One Bluetooth device: its own name shown, the user's name for it and the
// pairing PIN asked. Mode 1 is a device just found (its user name must be
// new to the list), mode 0 a stored one under edit.
class CBTDeviceDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3402;
    static constexpr UINT IdUserName = 744;
    static constexpr UINT IdDeviceName = 747;
    static constexpr UINT IdPin = 772;
    static constexpr UINT IdUserNameLabel = 745;
    static constexpr UINT IdDeviceNameLabel = 748;
    static constexpr UINT IdPinLabel = 773;
    static constexpr int TextTitleFound = 15906;
    static constexpr int TextTitleEdit = 15907;
    static constexpr int TextMessageTitle = 15908;
    static constexpr int TextUserName = 15910;
    static constexpr int TextDeviceName = 15911;
    static constexpr int TextPin = 15912;

    explicit CBTDeviceDlg(CWnd* pParent = nullptr);
    ~CBTDeviceDlg() override;

    // Without a device only the mode changes.
    void SetDevice(int mode, const CBTDevice* device, const CBTDeviceCollection* devices);
    // Both outs or nothing.
    void GetResult(QString* userName, QString* pin) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint(CDC& dc) override;

    // 1 when the values read from the controls pass the checks; else the
    // reason is shown and the failing field takes the focus.
    int Validate();

    CEditEx& UserNameEdit() { return *m_pUserName; }
    CEditEx& DeviceNameEdit() { return *m_pDeviceName; }
    CEditEx& PinEdit() { return *m_pPin; }
    int GetMode() const { return m_nMode; }

private:
    void WriteControls();
    void ReadControls();
    void Refuse(CEditEx& field, const QString& message);

    int m_nMode = 1;
    QString m_strUserName;
    QString m_strDeviceName;
    QString m_strPin;
    std::unique_ptr<CEditEx> m_pUserName;
    std::unique_ptr<CEditEx> m_pDeviceName;
    std::unique_ptr<CEditEx> m_pPin;
    CStaticEx m_userNameLabel;
    CStaticEx m_deviceNameLabel;
    CStaticEx m_pinLabel;
    const CBTDeviceCollection* m_pDevices = nullptr;
};
