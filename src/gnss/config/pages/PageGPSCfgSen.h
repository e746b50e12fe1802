#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "ui/bluetooth/BTDeviceListDlg.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CBTDevice;
class CBTDeviceCollection;
class CGPSConfig;
class COMSetting;
class G2;

// The receiver page of a GNSS profile: make, model, receiver port and the
// controller's connection (COM port, typed port number or paired Bluetooth
// device). Its left button connects or disconnects the receiver; it edits
// the manager's working profile in place and saves the profile set when it
// closes.
class CPageGPSCfgSen : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 343;
    static constexpr UINT TemplateAlternative = 2129;
    static constexpr UINT IdStatus = 975;
    static constexpr UINT IdMake = 2922;
    static constexpr UINT IdModel = 1240;
    static constexpr UINT IdReceiverPort = 1218;
    static constexpr UINT IdReceiverPortLabel = 2911;
    static constexpr UINT IdConnectionPort = 1220;
    static constexpr UINT IdCustomCom = 3463;
    static constexpr UINT IdBaud = 1223;
    static constexpr UINT IdParity = 1229;
    static constexpr UINT IdDataBits = 1226;
    static constexpr UINT IdStopBits = 1227;
    static constexpr UINT IdBaudLabel = 2971;
    static constexpr UINT IdParityLabel = 2972;
    static constexpr UINT IdDataBitsLabel = 3006;
    static constexpr UINT IdStopBitsLabel = 3007;
    static constexpr UINT IdBluetooth = 2779;
    static constexpr UINT IdBluetoothLabel = 2976;
    static constexpr UINT IdSearch = 1151;

    static constexpr int CustomComEntry = -2; // list data of "Custom COM"
    static constexpr int CustomComStored = 66;

    static constexpr int TextTitle = 27389;
    static constexpr int TextOffline = 25538, TextConnect = 25539;
    static constexpr int TextOnline = 25541, TextDisconnect = 25542;
    static constexpr int TextBaudDefault = 27391;
    static constexpr int TextParity[3] = {27392, 27393, 27394};

    CPageGPSCfgSen(G2& manager, CWnd* pParent = nullptr);
    ~CPageGPSCfgSen() override;

    BOOL OnInitDialog() override;
    // Connects, or disconnects while a receiver is online.
    void OnOK() override;
    // Validates and saves the profile set, then closes.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();
    void SearchBluetoothDevice();

    CComboEx& MakeList() { return m_make; }
    CComboEx& ModelList() { return m_model; }
    CComboEx& ReceiverPortList() { return m_receiverPort; }
    CComboEx& ConnectionPortList() { return m_connectionPort; }
    CComboEx& BaudList() { return m_baud; }
    CComboEx& ParityList() { return m_parity; }
    CComboEx& DataBitsList() { return m_dataBits; }
    CComboEx& StopBitsList() { return m_stopBits; }
    CComboEx& BluetoothList() { return m_bluetooth; }
    CEditEx& CustomComEdit() { return m_customCom; }
    CStaticEx& StatusLine() { return m_status; }
    CStaticEx& ReceiverPortLabel() { return m_labels[0]; }
    CStaticEx& BluetoothLabel() { return m_labels[5]; }
    CBtn& SearchButton() { return m_search; }
    QString GetStatusText() const { return m_strStatus; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnListChanged(UINT id);
    void OnCustomComKillFocus();
    void OnMakeOrModelChanged(std::uint32_t id);
    void ValidateAndSave();
    CBTDeviceCollection* PairedDevices() const;
    void LayoutFields();

    G2& m_g2;
    CGPSConfig* m_pConfig = nullptr;
    QString m_strStatus;
    QString m_strCustomCom;
    CStaticEx m_status;
    CComboEx m_make;
    CComboEx m_model;
    CComboEx m_receiverPort;
    CComboEx m_connectionPort;
    CEditEx m_customCom;
    CComboEx m_baud;
    CComboEx m_parity;
    CComboEx m_dataBits;
    CComboEx m_stopBits;
    CComboEx m_bluetooth;
    // Receiver port, baud, parity, data bits, stop bits, Bluetooth device.
    CStaticEx m_labels[6];
    CBtn m_search;
    bool m_relayout = true;
};
