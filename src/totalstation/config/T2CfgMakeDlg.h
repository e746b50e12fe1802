#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "link/COMSetting.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CBTDeviceCollection;
class T2;

// The first page of the total-station configuration: make, model, the port
// of the first link (serial port, paired Bluetooth device, the controller's
// radio or a typed port number) with its serial parameters, and the second
// link of the one model that has one. Port choices go into the driver's
// working profile at once and drop the link; the chosen model becomes the
// driver's when the page connects or closes.
class CT2CfgMakeDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 530;
    static constexpr UINT TemplateLandscape = 2128;
    static constexpr UINT IdMake = 2922;
    static constexpr UINT IdModel = 1240;
    static constexpr UINT IdPort = 1218;
    static constexpr UINT IdPortLabel = 2911;
    static constexpr UINT IdTypedPort = 3463;
    static constexpr UINT IdBluetooth = 2779;
    static constexpr UINT IdBluetoothLabel = 2976;
    static constexpr UINT IdBluetoothSearch = 1151;
    static constexpr UINT IdBaud = 1219, IdBaudLabel = 2971;
    static constexpr UINT IdParity = 1229, IdParityLabel = 2972;
    static constexpr UINT IdDataBits = 1221, IdDataBitsLabel = 2970;
    static constexpr UINT IdStopBits = 1227, IdStopBitsLabel = 1178;
    static constexpr UINT IdSecondPort = 2921, IdSecondPortLabel = 2973;
    static constexpr UINT IdSecondBluetooth = 2802, IdSecondBluetoothLabel = 2974;
    static constexpr UINT IdSecondBluetoothSearch = 1157;
    static constexpr UINT IdStatus = 975;

    // Port codes of the port lists.
    static constexpr int PortBluetooth = -1;
    static constexpr int PortTyped = -2;
    static constexpr int PortNone = 0;

    static constexpr int TextTitle = 25521, TextSerialPort = 25534;
    static constexpr int TextParity[3] = {25535, 25536, 25537};
    static constexpr int TextOffline = 25538, TextConnect = 25539;
    static constexpr int TextOnline = 25541, TextDisconnect = 25542;
    static constexpr int TextRadioPage = 25544;
    static constexpr int TextBadPort = 25549;
    static constexpr int ImageConnected = 2997, ImageOffline = 2998;

    CT2CfgMakeDlg(T2& driver, CWnd* pParent = nullptr);
    ~CT2CfgMakeDlg() override;

    BOOL OnInitDialog() override;
    // Connects, or disconnects a connected instrument.
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();
    void OnSearchBluetooth(int link);
    void OnRadioPage();

    static bool IsRadioModel(std::uint32_t model);
    // The "Radio" entry's port code on the controller, or a value below -3
    // when the controller offers none.
    static int ControllerRadioCode();
    static constexpr int NoRadioEntry = -100;

    std::uint32_t GetPageModel() const { return m_model; }
    const COMSetting& GetLink(int n) const { return m_link[n]; }
    CComboEx& MakeList() { return m_make; }
    CComboEx& ModelList() { return m_modelList; }
    CComboEx& PortList() { return m_port; }
    CEditEx& TypedPort() { return m_typedPort; }
    CComboEx& BluetoothList(int link) { return link == 0 ? m_bluetooth : m_secondBluetooth; }
    CBtn& BluetoothSearch(int link) { return link == 0 ? m_search : m_secondSearch; }
    CComboEx& BaudList() { return m_baud; }
    CComboEx& ParityList() { return m_parity; }
    CComboEx& DataBitsList() { return m_dataBits; }
    CComboEx& StopBitsList() { return m_stopBits; }
    CComboEx& SecondPortList() { return m_secondPort; }
    CStaticEx& Status() { return m_status; }
    CStaticEx& Label(UINT id);

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillMakeList();
    void FillModelList();
    void OnModelChanged();
    void BuildPortEntries();
    void SelectPortEntry();
    // The typed port: 1 with the number, 0 (after the message) when the
    // text is no whole number from 1 to 99.
    int ReadTypedPort(int* port);
    void ApplyPortChoice(int port, bool fromList);
    void OnSerialChanged(UINT id);
    void OnBluetoothChanged(int link);
    void FillBluetoothList(CComboEx& list, const COMSetting& link);
    void WriteLink(int n);
    void ApplyModel();
    bool SerialHiddenForRadio() const;
    CBTDeviceCollection* StoredDevices() const;
    void LayoutFields();

    T2& m_t2;
    std::uint32_t m_model = 0x88880000u;
    COMSetting m_link[2];
    std::vector<int> m_portNumbers;
    int m_busy = 0;
    bool m_relayout = true;

    CComboEx m_make, m_modelList, m_port, m_bluetooth, m_baud, m_parity, m_dataBits, m_stopBits;
    CComboEx m_secondPort, m_secondBluetooth;
    CEditEx m_typedPort;
    CBtn m_search, m_secondSearch;
    CStaticEx m_status;
    // Port, Bluetooth, baud, parity, data bits, stop bits, second port,
    // second Bluetooth.
    CStaticEx m_labels[8];
};
