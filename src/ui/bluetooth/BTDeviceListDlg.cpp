#include "ui/bluetooth/BTDeviceListDlg.h"

#include "link/COMSetting.h"

#include "tools/base/QVBaseApp.h"
#include "ui/bluetooth/BTDeviceDlg.h"
#include "ui/bluetooth/BTDeviceSearch.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

#include <memory>
#include <vector>

namespace {

// One search at a time for the whole program: the search pumps messages,
// so a second press or another chooser could start one inside it.
bool g_searching = false;

} // namespace

CBTDeviceListDlg::CBTDeviceListDlg()
    : CXGDialog(TemplateId, nullptr), m_pBtnSearch(std::make_unique<CBtn>()), m_pBtnEdit(std::make_unique<CBtn>()),
      m_pBtnDelete(std::make_unique<CBtn>()), m_pGrid(std::make_unique<CGridCtrl>())
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == IdGrid && nm->hdr.code == NM_CLICK)
            OnGridClick();
        return 0;
    });
}

CBTDeviceListDlg::~CBTDeviceListDlg() = default;

bool CBTDeviceListDlg::IsSearching()
{
    return g_searching;
}

void CBTDeviceListDlg::SetData(CBTDeviceCollection* devices, int selected, T2* driver)
{
    m_pDevices = devices;
    m_nSelected = selected;
    m_pDriver = driver;
}

void CBTDeviceListDlg::GetSelectedIndex(int* out) const
{
    if (out)
        *out = m_nSelected;
}

BOOL CBTDeviceListDlg::OnInitDialog()
{
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetMainGrid(m_pGrid.get());
    m_bGridAutoFit = 1;
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(TextTitle));

    CGridCtrl& grid = *m_pGrid;
    grid.SetEditable(FALSE);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetRowCount((m_pDevices ? m_pDevices->GetCount() : 0) + 1);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetItemText(0, 0, CLoadStr(TextHeaderUserName));
    grid.SetItemText(0, 1, CLoadStr(TextHeaderDeviceName));
    grid.SetItemText(0, 2, CLoadStr(TextHeaderPin));
    grid.ExpandColumnsToFit();

    const struct
    {
        CBtn* button;
        UINT id;
        int tip;
        int caption;
    } buttons[] = {{m_pBtnSearch.get(), IdSearch, TextSearchTip, TextSearch},
                   {m_pBtnEdit.get(), IdEdit, TextEditTip, TextEdit},
                   {m_pBtnDelete.get(), IdDelete, TextDeleteTip, TextDelete}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, CLoadStr(b.tip), 0, 32);
        b.button->SetWindowText(CLoadStr(b.caption));
    }
    Refill();
    return TRUE;
}

void CBTDeviceListDlg::Refill()
{
    m_pGrid->DeleteNonFixedRows();
    m_pGrid->SetRowCount((m_pDevices ? m_pDevices->GetCount() : 0) + 1);
    FillGrid();
    UpdateButtons();
}

void CBTDeviceListDlg::FillGrid()
{
    std::vector<int> present;
    const int count = m_pDevices ? m_pDevices->GetCount() : 0;
    for (int i = 0; i < count; ++i)
        if (m_pDevices->GetAt(i))
            present.push_back(i);
    CGridCtrl& grid = *m_pGrid;
    // The row count first: changing it afterwards would drop the selection.
    grid.SetRowCount(int(present.size()) + 1);
    int row = 1;
    for (const int i : present) {
        const CBTDevice* device = m_pDevices->GetAt(i);
        grid.SetItemText(row, 0, device->GetUserName());
        grid.SetItemData(row, 0, LPARAM(i));
        grid.SetItemText(row, 1, device->GetName());
        grid.SetItemText(row, 2, QString(device->GetPIN().size(), PinMask));
        if (i == m_nSelected) {
            grid.SetSelectedRange(row, 0, row, 2, FALSE);
            grid.SetFocusCell(row, 0);
            grid.EnsureVisible(row, 0);
        }
        ++row;
    }
    grid.Refresh();
}

void CBTDeviceListDlg::UpdateButtons()
{
    const CCellRange range = m_pGrid->GetSelectedRange();
    const BOOL selected = range.minRow >= 1 && range.maxRow >= range.minRow ? TRUE : FALSE;
    m_pBtnEdit->EnableWindow(selected);
    m_pBtnDelete->EnableWindow(selected);
    m_pBtnSearch->EnableWindow(TRUE);
}

void CBTDeviceListDlg::OnGridClick()
{
    const CCellRange range = m_pGrid->GetSelectedRange();
    if (range.minRow >= 1 && range.minRow < m_pGrid->GetRowCount())
        m_nSelected = int(m_pGrid->GetItemData(range.minRow, 0));
    UpdateButtons();
}

CBTDevice* CBTDeviceListDlg::SelectedDevice() const
{
    return m_pDevices ? m_pDevices->GetAt(m_nSelected) : nullptr;
}

void CBTDeviceListDlg::OnSearch()
{
    if (!m_pDriver || g_searching)
        return;
    g_searching = true;
    CBTDevice* found = nullptr;
    if (FindBluetoothDevice(&found, 5, nullptr, this, m_pDevices) == 1 && found) {
        std::unique_ptr<CBTDevice> device(found);
        if (m_pDevices && m_pDevices->Add(device.get())) {
            device.release();
            m_nSelected = m_pDevices->GetCount() - 1;
        }
    }
    Refill();
    g_searching = false;
}

void CBTDeviceListDlg::OnEdit()
{
    CBTDevice* device = SelectedDevice();
    if (!device)
        return;
    CBTDeviceDlg dlg(this);
    dlg.SetDevice(0, device, m_pDevices);
    if (dlg.DoModal() != IDOK)
        return;
    QString userName, pin;
    dlg.GetResult(&userName, &pin);
    // A refused value leaves the device as it was.
    device->SetFields(userName, device->GetName(), device->GetAddress(), pin, device->GetParam());
    Refill();
}

void CBTDeviceListDlg::OnDelete()
{
    if (!SelectedDevice())
        return;
    m_pDevices->RemoveAt(m_nSelected);
    const int left = m_pDevices->GetCount();
    if (left > 0 && m_nSelected >= left)
        m_nSelected = left - 1;
    else if (left == 0)
        m_nSelected = 0;
    Refill();
}

void CBTDeviceListDlg::OnCancel()
{
    if (m_pDevices)
        m_pDevices->SaveOwnerToFile(CSettingsXML::DefaultPath());
    EndDialog(IDOK);
}

BOOL CBTDeviceListDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdSearch: OnSearch(); return TRUE;
    case IdEdit: OnEdit(); return TRUE;
    case IdDelete: OnDelete(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CBTDeviceListDlg::OnPaint(CDC& dc)
{
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        LayoutChooser();
}

void CBTDeviceListDlg::LayoutChooser()
{
    CRect free = GetClientRect();
    LayoutControls(free);
    const int h = DlgScaleY(30);
    const int gridX = free.left + DlgScaleX(1);
    const int gridY = free.top + DlgScaleY(2);
    const int gridH = free.Height() - DlgScaleY(6) - h;
    m_pGrid->MoveWindow(gridX, gridY, free.Width() - DlgScaleX(2), gridH);
    m_pGrid->ExpandLastColumn();
    const int y = gridY + gridH + DlgScaleY(1);
    const int w = (free.Width() - DlgScaleX(1)) / 3 - DlgScaleX(1);
    int x = free.left + DlgScaleX(1);
    m_pBtnSearch->MoveWindow(x, y, w, h);
    x += DlgScaleX(1) + w;
    m_pBtnEdit->MoveWindow(x, y, w, h);
    x += DlgScaleX(1) + w;
    m_pBtnDelete->MoveWindow(x, y, free.right - DlgScaleX(1) - x, h);
}

CBTDevice* ChooseBluetoothDevice(CBTDeviceCollection* devices, int initial, T2* driver, int* index)
{
    CBTDeviceListDlg dlg;
    dlg.SetData(devices, initial, driver);
    dlg.DoModal();
    int selected = 0;
    dlg.GetSelectedIndex(&selected);
    if (index)
        *index = selected;
    return devices ? devices->GetAt(selected) : nullptr;
}

void SetFromBluetoothDevice(COMSetting& setting, const CBTDevice* device)
{
    if (device)
        setting.SetBluetooth(device->GetUserName(), device->GetName(), device->GetAddress(), device->GetPIN(),
                             device->GetParam());
    else
        setting.SetBluetooth(QString(), QString(), QString(), QString(), QString());
}

CBTDeviceCollection* StoredBluetoothDevices()
{
    CQVBaseApp* app = DlgBaseApp();
    CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr;
    return settings ? settings->GetBTDevices() : nullptr;
}
