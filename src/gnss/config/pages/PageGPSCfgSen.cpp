/*
 * Lets the user pick a receiver and the serial or Bluetooth link to it, then connects or
 * disconnects. Choices go straight into the working profile of the manager's configuration, and
 * most handlers end in UpdateControls, which rebuilds the controls from that profile. Changes made
 * in the lists drop an existing connection first, except for the data bits. The profile is
 * validated and saved before a connection attempt and again when the page closes. UpdateControls
 * also shows or hides controls, and LayoutFields relies on that at the next paint to decide which
 * rows take up space.
 */
#include "gnss/config/pages/PageGPSCfgSen.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/config/structProfileG2.h"

#include <QLabel>
#include <QWidget>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "link/CGPSSerial.h"
#include "link/COMSetting.h"
#include "ui/bluetooth/BTDeviceListDlg.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

namespace {

constexpr COLORREF Green = RGB(0, 128, 0);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr int ImageConnected = 2997, ImageOffline = 2998, ImageOfflineDisabled = 3127;
constexpr int ImageRight = 595, ImageRightDisabled = 3153;
// These rates double as item data in the baud list, where 0 and 1 already stand for the default
// and the automatic entry.
constexpr int BaudRates[] = {4800, 9600, 19200, 38400, 57600, 115200};

// Called while the base class is being constructed, so it uses no member of the page. The
// orientation is read once; without an application object the portrait template is taken.
UINT ReceiverTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CPageGPSCfgSen::TemplateAlternative : CPageGPSCfgSen::TemplatePortrait;
}

} // namespace

CPageGPSCfgSen::CPageGPSCfgSen(G2& manager, CWnd* pParent) : CXGDialog(ReceiverTemplate(), pParent), m_g2(manager) {}

CPageGPSCfgSen::~CPageGPSCfgSen() = default;

// Callers that index the collection test the pointer first. It is only borrowed here and must not
// be deleted.
CBTDeviceCollection* CPageGPSCfgSen::PairedDevices() const
{
    return StoredBluetoothDevices();
}

BOOL CPageGPSCfgSen::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetRightButton(GetAltRightButtonText(), ImageRight, ImageRightDisabled);
    SetHelpPage(QStringLiteral("gps_model_and_communication.htm"));
    // Set before any control exists, because creating and filling controls can send notifications;
    // the handlers do nothing while this pointer is null.
    m_pConfig = &m_g2.GetConfig();

    m_status.Create(this, CRect(), IdStatus);
    struct List
    {
        CComboEx* list;
        UINT id;
    };
    for (const List& l : {List{&m_make, IdMake}, List{&m_model, IdModel}, List{&m_receiverPort, IdReceiverPort},
                          List{&m_connectionPort, IdConnectionPort}, List{&m_baud, IdBaud},
                          List{&m_parity, IdParity}, List{&m_dataBits, IdDataBits}, List{&m_stopBits, IdStopBits},
                          List{&m_bluetooth, IdBluetooth}})
        l.list->Create(this, CRect(), l.id);
    m_customCom.Create(this, CRect(), IdCustomCom);
    // The order is relied on elsewhere by index: 0 is the receiver port, 1 to 4 are the serial
    // settings and 5 is the Bluetooth device.
    const UINT labelIds[6] = {IdReceiverPortLabel, IdBaudLabel, IdParityLabel, IdDataBitsLabel, IdStopBitsLabel,
                              IdBluetoothLabel};
    const char* labelTexts[6] = {"Receiver port", "Baud rate", "Parity", "Data bits", "Stop bits", "Device"};
    for (int i = 0; i < 6; ++i)
        m_labels[i].Create(this, CRect(), labelIds[i], QString::fromLatin1(labelTexts[i]));
    CXGDialog::OnInitDialog();
    m_search.Initialize(this, IdSearch, 0, QString(), 0, 32, 1);
    m_search.SetWindowText(QStringLiteral("…"));
    m_customCom.Init(CEditEx::StyleLimit256);
    UpdateControls();
    return TRUE;
}

// Rebuilds the whole page from the profile and never writes to the profile itself. It may be
// called as often as needed, as each list is emptied or refilled before its entry is selected.
void CPageGPSCfgSen::UpdateControls()
{
    if (!m_pConfig)
        return;
    structProfileG2& p = m_pConfig->WorkingProfile;

    // 1. connection state
    m_status.SetBold(1);
    if (m_g2.IsReceiverOnline()) {
        m_status.SetTextColor(Green);
        m_strStatus = CLoadStr(TextOnline);
        SetLeftButton(CLoadStr(TextDisconnect), ImageConnected, -1);
    } else {
        m_status.SetTextColor(Red);
        m_strStatus = CLoadStr(TextOffline);
        SetLeftButton(CLoadStr(TextConnect), ImageOffline, ImageOfflineDisabled);
    }
    RefreshButtons();

    // 2.-3. make and model
    m_pConfig->FillMakeCombo(&m_make);
    // The profile stores no make of its own; it is derived from the model, and the model list is
    // then filled for that make.
    m_make.SelectByData(int(CGPSConfig::GetMakeOfModel(p.Model)), 1);
    m_pConfig->FillModelCombo(&m_model, std::uint32_t(p.Mode), CGPSConfig::GetMakeOfModel(p.Model));

    // 4. receiver ports the model offers
    const G2ReceiverModel& row = m_pConfig->CurrentModel;
    m_receiverPort.ResetContent();
    // Port i is offered when bit i + 1 is set; bit 0 is not looked at. A mask of 0x0A (binary
    // 1010) therefore lists ports 0 and 2. The item data is the index i, which is what PortID
    // holds.
    for (int i = 0; i < 4; ++i)
        if (row.ReceiverPorts & (2u << i))
            m_receiverPort.AddItem(row.PortNames[i], i);
    const bool ports = m_receiverPort.GetCount() > 0;
    if (ports)
        m_receiverPort.SelectByData(p.PortID, 1);
    // LayoutFields tests the hidden state of the list, so a model without ports leaves no empty
    // row.
    m_receiverPort.ShowWindow(ports ? SW_SHOW : SW_HIDE);
    m_labels[0].ShowWindow(ports ? SW_SHOW : SW_HIDE);

    // 5. controller port; numbers outside the list are typed ports
    m_connectionPort.ResetContent();
    m_connectionPort.AddItem(QStringLiteral("Bluetooth"), -1);
    for (int i = 1; i <= 10; ++i)
        m_connectionPort.AddItem(QString::asprintf("COM%d", i), i);
    m_connectionPort.AddItem(QStringLiteral("Custom COM"), CustomComEntry);
    // A stored 7 selects COM7, and -1 selects Bluetooth. A number that no entry carries, such as
    // 14, selects "Custom COM" and appears as text in the edit beside it.
    if (FindEntryByData(m_connectionPort, p.Port.Port, 1) >= 0) {
        m_connectionPort.SelectByData(p.Port.Port, 1);
    } else {
        m_connectionPort.SelectByData(CustomComEntry, 1);
        m_strCustomCom = QString::asprintf("%d", p.Port.Port);
    }

    // 6. serial or Bluetooth controls
    const bool bluetooth = p.Port.Port == -1;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_baud, &m_parity, &m_dataBits, &m_stopBits, &m_labels[1],
                                                &m_labels[2], &m_labels[3], &m_labels[4]})
        w->ShowWindow(bluetooth ? SW_HIDE : SW_SHOW);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_bluetooth, &m_labels[5], &m_search})
        w->ShowWindow(bluetooth ? SW_SHOW : SW_HIDE);

    // 7. a fixed connection shows its settings but does not let them change
    const BOOL editable = row.FixedPort ? FALSE : TRUE;
    for (CComboEx* c : {&m_connectionPort, &m_baud, &m_dataBits, &m_stopBits, &m_parity})
        c->EnableWindow(editable);

    // 8.-10. serial settings
    m_baud.ResetContent();
    m_baud.AddItem(CLoadStr(TextBaudDefault), 0);
    // The automatic entry exists only for models with a switch rate: 38400 is listed as "Auto Set
    // (38400)" but carries the data 1, not the rate.
    if (row.SwitchBaud != 0)
        m_baud.AddItem(QString::asprintf("Auto Set (%d)", int(row.SwitchBaud)), 1);
    for (int rate : BaudRates)
        m_baud.AddItem(QString::number(rate), rate);
    m_baud.SelectByData(p.Port.Baud, 1);
    m_parity.ResetContent();
    for (int i = 0; i < 3; ++i)
        m_parity.AddItem(CLoadStr(TextParity[i]), i);
    m_parity.SelectByData(p.Port.Parity, 1);
    m_dataBits.ResetContent();
    m_dataBits.AddItem(QStringLiteral("7"), 7);
    m_dataBits.AddItem(QStringLiteral("8"), 8);
    m_dataBits.SelectByData(p.Port.DataBits, 1);
    m_stopBits.ResetContent();
    m_stopBits.AddItem(QStringLiteral("1"), 1);
    m_stopBits.AddItem(QStringLiteral("2"), 2);
    m_stopBits.SelectByData(p.Port.StopBits, 1);

    // 11. paired devices; the last one of the profile's user name wins
    m_bluetooth.ResetContent();
    // Falls back to the first device when no name matches. The item data is the index in the
    // collection, which later goes back to GetAt; an empty list gets the selection -1.
    int chosen = 0;
    if (CBTDeviceCollection* devices = PairedDevices()) {
        const QString user = p.Port.GetBluetoothUserName();
        for (int i = 0; i < devices->GetCount(); ++i) {
            const CBTDevice* d = devices->GetAt(i);
            m_bluetooth.AddItem(d->GetUserName(), i);
            if (d->GetUserName() == user)
                chosen = i;
        }
    }
    m_bluetooth.SetCurSel(m_bluetooth.GetCount() > 0 ? chosen : -1);

    // 12.
    m_status.SetWindowText(m_strStatus);
    m_customCom.SetWindowText(m_strCustomCom);
    // Rows may have appeared or vanished, so the positions are worked out again at the next paint.
    m_relayout = true;
    Invalidate();
}

// Takes the data of either list, a make or a model, and leaves it to SelectModel to turn that into
// a model; on -1 the profile keeps the one it had. The caller must have checked m_pConfig.
void CPageGPSCfgSen::OnMakeOrModelChanged(std::uint32_t id)
{
    m_g2.Disconnect(1, 0);
    structProfileG2& p = m_pConfig->WorkingProfile;
    const int model = m_pConfig->SelectModel(id, 0);
    if (model != -1)
        p.Model = std::uint32_t(model);
    // Another receiver has other antennas; the old one may not exist for it.
    structAntennaG2 antenna = m_pConfig->GetWorkingAntenna();
    // The antenna is a local copy, so the reset takes effect only through SetWorkingAntenna.
    // Validation comes last so that it sees the new model and antenna together.
    antenna.Model = 0;
    antenna.ModelOffset = 0;
    m_pConfig->SetWorkingAntenna(antenna);
    m_pConfig->ValidateProfile();
}

void CPageGPSCfgSen::OnListChanged(UINT id)
{
    if (!m_pConfig)
        return;
    structProfileG2& p = m_pConfig->WorkingProfile;
    // Cases that break have dropped the connection before changing the profile, and the page is
    // then refilled. Cases that return leave both connection and controls as they are.
    switch (id) {
    // A list of one entry announces its entry when filled; that is no choice
    // and must neither drop the connection nor the antenna.
    case IdMake:
        if (std::uint32_t(m_make.GetSelData()) == CGPSConfig::GetMakeOfModel(p.Model))
            return;
        OnMakeOrModelChanged(std::uint32_t(m_make.GetSelData()));
        break;
    case IdModel:
        if (std::uint32_t(m_model.GetSelData()) == p.Model)
            return;
        OnMakeOrModelChanged(std::uint32_t(m_model.GetSelData()));
        break;
    case IdReceiverPort:
        if (m_receiverPort.GetSelData() == p.PortID)
            return;
        m_g2.Disconnect(1, 0);
        p.PortID = m_receiverPort.GetSelData();
        break;
    case IdConnectionPort: {
        m_g2.Disconnect(1, 0);
        const int port = m_connectionPort.GetSelData();
        // The list entry is only a marker, so a stored placeholder number takes its place until
        // the user types a port.
        p.Port.Port = port == CustomComEntry ? CustomComStored : port;
        break;
    }
    case IdBaud:
        m_g2.Disconnect(1, 0);
        p.Port.Baud = m_baud.GetSelData();
        break;
    case IdParity:
        m_g2.Disconnect(1, 0);
        p.Port.Parity = m_parity.GetSelData();
        break;
    case IdStopBits:
        m_g2.Disconnect(1, 0);
        p.Port.StopBits = m_stopBits.GetSelData();
        break;
    case IdDataBits:
        // The receiver keeps its link: the data bits take effect on the next connect.
        p.Port.DataBits = m_dataBits.GetSelData();
        return;
    case IdBluetooth: {
        CBTDeviceCollection* devices = PairedDevices();
        const CBTDevice* device = devices ? devices->GetAt(m_bluetooth.GetSelData()) : nullptr;
        // Name and address are both compared, because two devices can share a user name.
        if (device && device->GetUserName() == p.Port.GetBluetoothUserName()
            && device->GetAddress() == p.Port.GetBluetoothAddress())
            return;
        m_g2.Disconnect(1, 0);
        SetFromBluetoothDevice(p.Port, device);
        break;
    }
    default: return;
    }
    UpdateControls();
}

void CPageGPSCfgSen::OnCustomComKillFocus()
{
    if (!m_pConfig)
        return;
    m_strCustomCom = m_customCom.GetWindowText();
    CQVBaseApp* app = DlgBaseApp();
    CSurveyUtilityBase* units = app ? app->UtilBase() : nullptr;
    bool ok = false;
    const double value = units ? units->ParseNumber(m_strCustomCom, &ok) : m_strCustomCom.trimmed().toDouble(&ok);
    // The limit keeps the conversion to int in range, and the fraction is dropped: "12.9" gives
    // port 12. Unreadable text, 70000 and "0.5" all end as 0, which the next step replaces by the
    // placeholder number.
    int port = (ok && std::isfinite(value) && std::fabs(value) < 65536.0) ? int(value) : 0;
    if (port == 0)
        port = CustomComStored;
    m_pConfig->WorkingProfile.Port.Port = port;
    UpdateControls();
}

void CPageGPSCfgSen::SearchBluetoothDevice()
{
    if (!m_pConfig)
        return;
    CGPSSerial probe;
    // Checked before disconnecting, so a search without Bluetooth leaves a running connection
    // alone.
    if (probe.IsBluetoothOn() != 1)
        return;
    m_g2.Disconnect(1, 0);
    CQVBaseApp* app = DlgBaseApp();
    // With nothing selected the dialog starts at index 0.
    const int initial = m_bluetooth.GetCurSel() >= 0 ? m_bluetooth.GetSelData() : 0;
    // The refill below selects the chosen device by its user name.
    SetFromBluetoothDevice(m_pConfig->WorkingProfile.Port,
                           ChooseBluetoothDevice(PairedDevices(), initial, app ? app->GetT2() : nullptr));
    UpdateControls();
}

// Needs m_pConfig; both callers test it. Without an application or a settings object the profile
// is still validated but not written out.
void CPageGPSCfgSen::ValidateAndSave()
{
    m_pConfig->ValidateProfile();
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

// Works as a switch that matches the caption UpdateControls gives the left button. When online it
// only disconnects and the page stays open. When offline it tries to connect, and the page closes
// only on success.
void CPageGPSCfgSen::OnOK()
{
    if (!m_pConfig)
        return;
    if (m_g2.IsReceiverOnline()) {
        m_g2.Disconnect(1, 0);
        UpdateControls();
        return;
    }
    structProfileG2& p = m_pConfig->WorkingProfile;
    CBTDeviceCollection* devices = PairedDevices();
    const int index = m_bluetooth.GetCurSel() >= 0 ? m_bluetooth.GetSelData() : -1;
    // The device is taken from the list once more, since the list may show a default selection
    // that the user never touched and that no handler has stored.
    SetFromBluetoothDevice(p.Port, devices && index >= 0 ? devices->GetAt(index) : nullptr);
    m_g2.Disconnect(1, 0);
    m_pConfig->SelectModel(p.Model, 0);
    // Saved before the attempt, so the settings survive a failed connection.
    ValidateAndSave();
    if (m_g2.Connect(this) == 1) {
        // Closes the page through the same path as a cancel, which validates and saves again.
        OnCancel();
        return;
    }
    UpdateControls();
}

// Cancelling does not undo anything: the edits are already in the profile, and they are saved
// here.
void CPageGPSCfgSen::OnCancel()
{
    if (m_pConfig)
        ValidateAndSave();
    CXGDialog::OnCancel();
}

LRESULT CPageGPSCfgSen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == CBN_SELCHANGE
            && (id == IdMake || id == IdModel || id == IdReceiverPort || id == IdConnectionPort || id == IdBaud
                || id == IdParity || id == IdStopBits || id == IdDataBits || id == IdBluetooth)) {
            OnListChanged(id);
            return 0;
        }
        if (id == IdCustomCom && code == EN_KILLFOCUS) {
            OnCustomComKillFocus();
            return 0;
        }
        if (id == IdSearch && code == BN_CLICKED) {
            SearchBluetoothDevice();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageGPSCfgSen::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the answer dates from before the base's own work.
    // m_relayout covers the other case, where only the visible rows have changed.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

void CPageGPSCfgSen::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(3);
    // Rows as high as a closed list, so labels and fields stand level.
    const int line = m_make.GetWidget() ? qMin(DlgScaleY(20), m_make.GetWidget()->sizeHint().height()) : DlgScaleY(20);
    // Combos are given eight line heights to leave room for the open list; the rows still advance
    // by one line.
    const int drop = line * 8;
    const int left = client.left + DlgScaleX(10);
    const int right = client.right - DlgScaleX(10);
    const int labelW = (right - left) * 2 / 5;
    int y = client.top + GetHeaderHeight() + vgap;
    if (auto* text = qobject_cast<QLabel*>(m_status.GetWidget()))
        text->setAlignment(Qt::AlignCenter);
    m_status.MoveWindow(left, y, right - left, line);
    y += line + vgap;
    // The model list takes what the division leaves over: with a width of 301 and a gap of 4, the
    // make gets 148 and the model 149.
    const int half = (right - left - gap) / 2;
    m_make.PlaceWindow(left, y, half, drop);
    m_model.PlaceWindow(left + half + gap, y, right - left - half - gap, drop);
    y += line + vgap;
    const auto label = [&](int index) {
        if (auto* text = qobject_cast<QLabel*>(m_labels[index].GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_labels[index].MoveWindow(left, y, labelW - gap, line);
    };
    // y is captured by reference and moves on only for a visible list, so the rows after a hidden
    // one close up. isHidden reports the list's own state, which makes it usable even while the
    // dialog is not yet on screen.
    const auto row = [&](int index, CComboEx& field) {
        if (field.GetWidget()->isHidden())
            return;
        label(index);
        field.PlaceWindow(left + labelW, y, right - left - labelW, drop);
        y += line + vgap;
    };
    row(0, m_receiverPort);
    // The custom number sits at the end of the port row when it is chosen.
    const int customW = DlgScaleX(60);
    // The edit is shown or hidden here and not in UpdateControls, because its presence also
    // decides the width of the port list.
    if (m_connectionPort.GetSelData() == CustomComEntry) {
        m_connectionPort.PlaceWindow(left, y, right - left - customW - line / 4, drop);
        m_customCom.MoveWindow(right - customW, y, customW, line);
        m_customCom.ShowWindow(SW_SHOW);
    } else {
        m_connectionPort.PlaceWindow(left, y, right - left, drop);
        m_customCom.ShowWindow(SW_HIDE);
    }
    y += line + vgap;
    row(1, m_baud);
    row(2, m_parity);
    row(3, m_dataBits);
    row(4, m_stopBits);
    // Laid out apart from the other rows, since a square search button as high as the line takes
    // the right end.
    if (!m_bluetooth.GetWidget()->isHidden()) {
        label(5);
        m_bluetooth.PlaceWindow(left + labelW, y, right - left - labelW - line - gap, drop);
        m_search.MoveWindow(right - line, y, line, line);
    }
}
