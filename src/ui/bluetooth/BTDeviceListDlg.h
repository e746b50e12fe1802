#pragma once

#include <memory>

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CBTDevice;
class CBTDeviceCollection;
class COMSetting;
class T2;

// The remembered Bluetooth devices in a grid (PINs masked) with search,
// edit and delete. It works on the store's list itself, and closing writes
// Settings.xml. Its one result is the index of the selected device.
class CBTDeviceListDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3403;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdSearch = 3404;
    static constexpr UINT IdEdit = 1015;
    static constexpr UINT IdDelete = 1721;
    static constexpr int TextSearching = 15905;
    static constexpr int TextTitle = 15909;
    static constexpr int TextHeaderUserName = 15910;
    static constexpr int TextHeaderDeviceName = 15911;
    static constexpr int TextHeaderPin = 15912;
    static constexpr int TextSearchTip = 15913;
    static constexpr int TextEditTip = 15914;
    static constexpr int TextDeleteTip = 15915;
    static constexpr int TextSearch = 15916;
    static constexpr int TextEdit = 15917;
    static constexpr int TextDelete = 15918;
    static constexpr QChar PinMask = QChar(0x25CF);

    CBTDeviceListDlg();
    ~CBTDeviceListDlg() override;

    // Before DoModal. The driver's port runs the search; without a driver
    // there is no search.
    void SetData(CBTDeviceCollection* devices, int selected, T2* driver);
    void GetSelectedIndex(int* out) const;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;

    void Refill();
    void OnGridClick();
    void OnSearch();
    void OnEdit();
    void OnDelete();

    // The controls, for scripted runs and tests.
    CGridCtrl& Grid() { return *m_pGrid; }
    CBtn& SearchButton() { return *m_pBtnSearch; }
    CBtn& EditButton() { return *m_pBtnEdit; }
    CBtn& DeleteButton() { return *m_pBtnDelete; }
    // True while a search of any chooser runs.
    static bool IsSearching();

private:
    void FillGrid();
    void UpdateButtons();
    void LayoutChooser();
    CBTDevice* SelectedDevice() const;

    std::unique_ptr<CBtn> m_pBtnSearch;
    std::unique_ptr<CBtn> m_pBtnEdit;
    std::unique_ptr<CBtn> m_pBtnDelete;
    CBTDeviceCollection* m_pDevices = nullptr;
    std::unique_ptr<CGridCtrl> m_pGrid;
    int m_nSelected = 0;
    T2* m_pDriver = nullptr;
};

// What a port page does to let the user pick a device: runs the chooser on
// the store's list from the initial index (that of the page's own device
// list, 0 when nothing is chosen there) and gives the device then selected,
// null when the list is empty. *index, when given, receives its index.
CBTDevice* ChooseBluetoothDevice(CBTDeviceCollection* devices, int initial, T2* driver, int* index = nullptr);

// The program store's device list; null without a store.
CBTDeviceCollection* StoredBluetoothDevices();

// Copies a paired device's five texts into the port settings; without a
// device the texts are cleared, so a connect never reuses a stale device.
void SetFromBluetoothDevice(COMSetting& setting, const CBTDevice* device);
