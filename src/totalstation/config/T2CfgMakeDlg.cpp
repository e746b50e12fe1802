/*
 * Chooses the instrument's make, model and communication links, and connects or disconnects it.
 * The page works on copies, m_model and m_link: link changes are written to the profile at once
 * and close the connection, while a new model reaches the driver only on OK or Cancel. A make
 * fills the model list, a model leads to UpdateControls, and that rebuilds the port, Bluetooth and
 * serial controls from the copies. The controller model decides which port code means its radio,
 * and with it whether serial fields are shown. Layout waits for the next OnPaint.
 */
#include "totalstation/config/T2CfgMakeDlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>

#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"
#include "totalstation/config/T2CfgPageLayout.h"
#include "totalstation/config/T2CfgRadioDlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/bluetooth/BTDeviceListDlg.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/SettingsXML.h"

namespace {

constexpr COLORREF Green = RGB(0, 128, 0);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr UINT kKeyEnter = 13, kKeyTab = 9;
// A stored rate outside this list, 57600 for instance, leaves the baud list without a selection
// and the link's value as it was.
constexpr int BaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 115200};
constexpr std::uint32_t SecondLinkModel = 0x20001;

UINT MakeTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CT2CfgMakeDlg::TemplateLandscape : CT2CfgMakeDlg::TemplatePortrait;
}

int InstrumentType()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->GetInstrumentType() : 0;
}

// The radio program of controller model 8 is only looked for, never run here.
bool RadioProgramPresent()
{
    for (const QString& program : T2Hardware::RadioUtility)
        if (!program.isEmpty() && QFileInfo::exists(program))
            return true;
    return false;
}

// The serial port entries of the lists: the port-number list 1 to 10.
std::vector<int> PortNumbers()
{
    std::vector<int> out;
    for (int n = 1; n <= 10; ++n)
        out.push_back(n);
    return out;
}

} // namespace

CT2CfgMakeDlg::CT2CfgMakeDlg(T2& driver, CWnd* pParent) : CXGDialog(MakeTemplate(), pParent), m_t2(driver) {}

CT2CfgMakeDlg::~CT2CfgMakeDlg() = default;

bool CT2CfgMakeDlg::IsRadioModel(std::uint32_t model)
{
    switch (model) {
    case 0x10001: case 0x10010: case 0x10040: case 0x10080: case 0x10101: case 0x20001: case 0x20008:
    case 0x80001: case 0x10000002: case 0x10000008:
        return true;
    default:
        return false;
    }
}

// Returns the port code that means the radio on this controller: 2 or 3, which are serial port
// numbers as well, or -3 or 0. Since 0 is a real answer, a controller without a radio gives
// NoRadioEntry instead. SerialHiddenForRadio tests for the same codes, so the two must change
// together.
int CT2CfgMakeDlg::ControllerRadioCode()
{
    switch (T2Hardware::ControllerModel()) {
    case 8: return RadioProgramPresent() ? 2 : NoRadioEntry;
    case 6:
    case 7: return 3;
    case 9:
    case 5: return 2;
    case 23: return -3;
    default: return T2ExpansionRadioAvailable() ? 0 : NoRadioEntry;
    }
}

CStaticEx& CT2CfgMakeDlg::Label(UINT id)
{
    const UINT ids[8] = {IdPortLabel,     IdBluetoothLabel, IdBaudLabel,       IdParityLabel,
                         IdDataBitsLabel, IdStopBitsLabel,  IdSecondPortLabel, IdSecondBluetoothLabel};
    for (int i = 0; i < 8; ++i)
        if (ids[i] == id)
            return m_labels[i];
    return m_labels[0];
}

CBTDeviceCollection* CT2CfgMakeDlg::StoredDevices() const
{
    return StoredBluetoothDevices();
}

BOOL CT2CfgMakeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    // Instrument type 256 gets no radio button, so UpdateControls has to allow for a missing
    // middle button.
    if (InstrumentType() == 256) {
        SetButtonLayout(1);
    } else {
        SetButtonLayout(4);
        SetMiddleButton(CLoadStr(TextRadioPage), -1, -1);
    }
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("model_and_communication.htm"));

    m_status.Create(this, CRect(), IdStatus);
    struct List
    {
        CComboEx* list;
        UINT id;
    };
    for (const List& l : {List{&m_make, IdMake}, List{&m_modelList, IdModel}, List{&m_port, IdPort},
                          List{&m_bluetooth, IdBluetooth}, List{&m_baud, IdBaud}, List{&m_parity, IdParity},
                          List{&m_dataBits, IdDataBits}, List{&m_stopBits, IdStopBits},
                          List{&m_secondPort, IdSecondPort}, List{&m_secondBluetooth, IdSecondBluetooth}})
        l.list->Create(this, CRect(), l.id);
    m_typedPort.Create(this, CRect(), IdTypedPort);
    const UINT labelIds[8] = {IdPortLabel,     IdBluetoothLabel, IdBaudLabel,       IdParityLabel,
                              IdDataBitsLabel, IdStopBitsLabel,  IdSecondPortLabel, IdSecondBluetoothLabel};
    const char* labelTexts[8] = {"Port",      "Device",    "Baud rate",   "Parity",
                                 "Data bits", "Stop bits", "Second port", "Second device"};
    for (int i = 0; i < 8; ++i)
        m_labels[i].Create(this, CRect(), labelIds[i], QString::fromLatin1(labelTexts[i]));
    CXGDialog::OnInitDialog();

    m_search.Initialize(this, IdBluetoothSearch, 0, QString(), 0, 32, 1);
    m_secondSearch.Initialize(this, IdSecondBluetoothSearch, 0, QString(), 0, 32, 1);
    m_search.SetWindowText(QStringLiteral("…"));
    m_secondSearch.SetWindowText(QStringLiteral("…"));
    m_typedPort.Init(CEditEx::StyleLimit256);
    m_typedPort.ShowWindow(SW_HIDE);

    // The port numbers, the model and both links must be in place before FillMakeList, which runs
    // on through FillModelList and OnModelChanged to UpdateControls; that builds the port lists
    // and shows the links.
    m_portNumbers = PortNumbers();
    m_model = m_t2.GetModelCode();
    m_t2.CopyProfilePort(0, m_link[0]);
    m_t2.CopyProfilePort(1, m_link[1]);
    FillMakeList();
    return TRUE;
}

void CT2CfgMakeDlg::FillMakeList()
{
    m_make.ResetContent();
    const int type = InstrumentType();
    std::vector<std::uint32_t> makes;
    if (type == 3)
        makes = {0};
    else if (type == 256)
        makes = {0x20000000};
    else
        makes = {0x10000,   0x400000,   0x100000,   0x80010000, 0x40000,    0x2000000,  0x20000,    0x800000,
                 0x4000000, 0x80020000, 0x8000000,  0x10000000, 0x40000000, 0x80000000, 0x80040000, 0x80080000};
    for (std::uint32_t make : makes)
        m_make.AddItem(T2::GetMakeName(make), int(make));
    // The upper 16 bits of a model code are its make: model 0x20001 gives 0x20000, the seventh
    // entry of the full list. A make that is not listed selects the first one.
    const int at = FindEntryByData(m_make, int(m_model & 0xFFFF0000u), 1);
    m_make.SetCurSel(at >= 0 ? at : 0);
    FillModelList();
}

void CT2CfgMakeDlg::FillModelList()
{
    m_modelList.ResetContent();
    // List data is an int, so a code with the top bit set, such as 0x80010000, is held there as a
    // negative number and the cast restores it. The loop below counts in long long, where such a
    // code stays positive and a negative value can mark the end.
    const std::uint32_t make = std::uint32_t(m_make.GetSelData());
    // The laser meter's two device models are chosen elsewhere.
    for (long long code = T2::GetNextModelCode(make); code >= 0; code = T2::GetNextModelCode(code)) {
        const std::uint32_t model = std::uint32_t(code);
        if (model == 0x20000004u || model == 0x20000008u)
            continue;
        m_modelList.AddItem(T2::GetModelName(model), int(model));
    }
    // The current model stays selected if this make has it; after a change of make the first model
    // is taken, and OnModelChanged copies it to m_model.
    const int at = FindEntryByData(m_modelList, int(m_model), 1);
    m_modelList.SetCurSel(at >= 0 ? at : 0);
    OnModelChanged();
}

// Keeps m_model in step with the list; without a selection the old code stays. The driver hears of
// the model later, from ApplyModel or OnOK.
void CT2CfgMakeDlg::OnModelChanged()
{
    if (m_modelList.GetCurSel() >= 0)
        m_model = std::uint32_t(m_modelList.GetSelData());
    UpdateControls();
}

void CT2CfgMakeDlg::WriteLink(int n)
{
    if (COMSetting* port = m_t2.GetProfilePort(n))
        *port = m_link[n];
}

// True when the first link runs over the controller's radio, for which the serial fields are
// hidden. On controller 6, for example, port 3 hides them while port 4 shows them.
bool CT2CfgMakeDlg::SerialHiddenForRadio() const
{
    const int port = m_link[0].Port;
    switch (T2Hardware::ControllerModel()) {
    case 8: return port == 2 && RadioProgramPresent();
    case 6:
    case 7: return port == 3;
    case 5:
    case 9: return port == 2;
    case 23: return port == -3;
    default: return port == 0 && T2ExpansionRadioAvailable();
    }
}

void CT2CfgMakeDlg::BuildPortEntries()
{
    m_port.ResetContent();
    m_port.AddItem(QStringLiteral("Bluetooth"), PortBluetooth);
    // Where the radio's code is also a port number, as with 2 or 3, the list holds two entries
    // with the same data, and picking either one has the same effect.
    const int radio = ControllerRadioCode();
    if (radio != NoRadioEntry)
        m_port.AddItem(QStringLiteral("Radio"), radio);
    for (int n : m_portNumbers)
        m_port.AddItem(CLoadStr(TextSerialPort).arg(n), n);
    m_port.AddItem(QStringLiteral("COMXX"), PortTyped);
}

// A port the list offers is selected there and the number field is hidden; another, such as 15,
// selects the typed entry and appears in the field. A typed 7 therefore ends up on the list's own
// entry for port 7.
void CT2CfgMakeDlg::SelectPortEntry()
{
    const int at = FindEntryByData(m_port, m_link[0].Port, 1);
    if (at >= 0) {
        m_port.SetCurSel(at);
        m_typedPort.SetWindowText(QString());
        m_typedPort.ShowWindow(SW_HIDE);
    } else {
        m_port.SelectByData(PortTyped, 1);
        m_typedPort.SetWindowText(QString::asprintf("%d", m_link[0].Port));
        m_typedPort.ShowWindow(SW_SHOW);
    }
}

// Each entry carries its index in the stored collection, by which the handlers fetch the device
// again. Names are compared without regard to case, and of two equal names the later one is
// chosen, since the loop runs on.
void CT2CfgMakeDlg::FillBluetoothList(CComboEx& list, const COMSetting& link)
{
    list.ResetContent();
    int chosen = -1;
    if (CBTDeviceCollection* devices = StoredDevices()) {
        const QString user = link.GetBluetoothUserName();
        for (int i = 0; i < devices->GetCount(); ++i) {
            const CBTDevice* d = devices->GetAt(i);
            list.AddItem(d->GetUserName(), i);
            if (!user.isEmpty() && d->GetUserName().compare(user, Qt::CaseInsensitive) == 0)
                chosen = i;
        }
    }
    // A user name no stored device has chooses none: a connect must not put
    // some other device over the link.
    list.SetCurSel(chosen);
}

// Displays the driver's connection state, m_model and m_link and writes none of them. A handler
// must therefore update the copies before calling it, or the old choice returns to the screen.
void CT2CfgMakeDlg::UpdateControls()
{
    // 1. status and buttons
    m_status.SetBold(1);
    if (m_t2.IsConnected()) {
        m_status.SetTextColor(Green);
        m_status.SetWindowText(CLoadStr(TextOnline));
        SetLeftButton(CLoadStr(TextDisconnect), ImageConnected, -1);
    } else {
        m_status.SetTextColor(Red);
        m_status.SetWindowText(CLoadStr(TextOffline));
        SetLeftButton(CLoadStr(TextConnect), ImageOffline, ImageOffline);
    }
    RefreshButtons();
    if (CWnd* middle = GetMiddleButton())
        middle->EnableWindow(IsRadioModel(m_model) ? TRUE : FALSE);

    // 2. port list
    BuildPortEntries();
    SelectPortEntry();

    // 3. serial parameters: for serial ports, not for the controller's radio
    const bool radio = SerialHiddenForRadio();
    // Negative port codes have no line settings to show; the radio code -3 of controller 23 is
    // ruled out by this test as well as by the radio test.
    const bool serialShown = m_link[0].Port >= 0 && !radio;

    // 4. Bluetooth
    const bool bluetooth = m_link[0].Port == PortBluetooth;
    m_port.ShowWindow(SW_SHOW);
    m_labels[0].ShowWindow(SW_SHOW);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_search, &m_labels[1], &m_bluetooth})
        w->ShowWindow(bluetooth ? SW_SHOW : SW_HIDE);
    if (bluetooth)
        FillBluetoothList(m_bluetooth, m_link[0]);

    // 5. serial lists
    m_baud.ResetContent();
    for (int rate : BaudRates)
        m_baud.AddItem(QString::number(rate), rate);
    m_baud.SetCurSel(FindEntryByData(m_baud, m_link[0].Baud, 1));
    m_parity.ResetContent();
    for (int i = 0; i < 3; ++i)
        m_parity.AddItem(CLoadStr(TextParity[i]), i);
    m_parity.SetCurSel(FindEntryByData(m_parity, m_link[0].Parity, 1));
    m_dataBits.ResetContent();
    m_dataBits.AddItem(QStringLiteral("7"), 7);
    m_dataBits.AddItem(QStringLiteral("8"), 8);
    m_dataBits.SetCurSel(FindEntryByData(m_dataBits, m_link[0].DataBits, 1));
    m_stopBits.ResetContent();
    m_stopBits.AddItem(QStringLiteral("1"), 1);
    m_stopBits.AddItem(QStringLiteral("2"), 2);
    m_stopBits.SetCurSel(FindEntryByData(m_stopBits, m_link[0].StopBits, 1));
    for (CWnd* w : std::initializer_list<CWnd*>{&m_baud, &m_parity, &m_dataBits, &m_stopBits, &m_labels[2],
                                                &m_labels[3], &m_labels[4], &m_labels[5]}) {
        w->ShowWindow(serialShown ? SW_SHOW : SW_HIDE);
        w->EnableWindow(radio ? FALSE : TRUE);
    }

    // 6. second link
    const bool second = m_model == SecondLinkModel;
    m_secondPort.ResetContent();
    if (second) {
        m_secondPort.AddItem(QStringLiteral("None"), PortNone);
        m_secondPort.AddItem(QStringLiteral("Bluetooth"), PortBluetooth);
        for (int n : m_portNumbers)
            m_secondPort.AddItem(CLoadStr(TextSerialPort).arg(n), n);
        m_secondPort.SetCurSel(FindEntryByData(m_secondPort, m_link[1].Port, 1));
    }
    m_secondPort.ShowWindow(second ? SW_SHOW : SW_HIDE);
    m_labels[6].ShowWindow(second ? SW_SHOW : SW_HIDE);
    // Any negative second port counts as Bluetooth here, whereas the first link is compared with
    // PortBluetooth itself because it can also hold the radio's -3.
    const bool secondBluetooth = second && m_link[1].Port < 0;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_secondSearch, &m_labels[7], &m_secondBluetooth})
        w->ShowWindow(secondBluetooth ? SW_SHOW : SW_HIDE);
    if (secondBluetooth)
        FillBluetoothList(m_secondBluetooth, m_link[1]);

    m_relayout = true;
    Invalidate();
}

// Accepts one or two plain digits with a value from 1 to 99: 07 gives 7, while 0, 100 and +5 are
// refused with a message. A refusal returns 0 and leaves the caller's port untouched.
int CT2CfgMakeDlg::ReadTypedPort(int* port)
{
    const QString text = m_typedPort.GetWindowText().trimmed();
    bool digits = !text.isEmpty() && text.size() <= 2;
    for (QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int value = digits ? text.toInt() : 0;
    if (value >= 1 && value <= 99) {
        *port = value;
        return 1;
    }
    // A typed port reaches a device only as a number the port layer maps;
    // anything else is refused and the port in force kept.
    CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextBadPort));
    return 0;
}

// Puts a port in force: the link is stored, the old connection closed, and then the line settings
// and the connection kind that belong to the port are set. A choice from the list also asks for a
// full layout.
void CT2CfgMakeDlg::ApplyPortChoice(int port, bool fromList)
{
    m_link[0].Port = port;
    WriteLink(0);
    m_t2.Disconnect();

    const int controller = T2Hardware::ControllerModel();
    int kind = 1;
    int baud = 0;
    // These radio cases replace the user's line settings with fixed ones: controller 9 on port 2
    // gets 115200 baud, 8 data bits, 1 stop bit and parity 0. Where baud stays 0, as for
    // controller 23 on port -3, the link keeps the settings it has.
    if (controller == 8 && port == 2 && RadioProgramPresent()) {
        baud = 9600;
        kind = 6;
    } else if ((controller == 6 || controller == 7) && port == 3) {
        baud = 9600;
        kind = 6;
    } else if (controller == 9 && port == 2) {
        baud = 115200;
        kind = 4;
    } else if (controller == 23 && port == -3) {
        kind = 10;
    } else {
        kind = T2ExpansionRadioAvailable() && port == 0 ? 9 : 1;
    }
    if (baud != 0) {
        m_link[0].Baud = baud;
        m_link[0].DataBits = 8;
        m_link[0].StopBits = 1;
        m_link[0].Parity = 0;
        WriteLink(0);
    }
    if (CRadio* settings = m_t2.GetRadioSettings())
        settings->SetConnection(kind);
    UpdateControls();
    if (fromList)
        SetLayoutNeeded(true);
}

// Stores the one changed field and closes the connection, which was opened with the old settings.
// An id that is not handled returns before anything is written or closed.
void CT2CfgMakeDlg::OnSerialChanged(UINT id)
{
    if (id == IdSecondPort) {
        m_link[1].Port = m_secondPort.GetSelData();
        WriteLink(1);
    } else {
        COMSetting& l = m_link[0];
        switch (id) {
        case IdBaud: l.Baud = m_baud.GetSelData(); break;
        case IdParity: l.Parity = m_parity.GetSelData(); break;
        case IdDataBits: l.DataBits = m_dataBits.GetSelData(); break;
        case IdStopBits: l.StopBits = m_stopBits.GetSelData(); break;
        default: return;
        }
        WriteLink(0);
    }
    m_t2.Disconnect();
    UpdateControls();
}

void CT2CfgMakeDlg::OnBluetoothChanged(int link)
{
    CComboEx& list = BluetoothList(link);
    CBTDeviceCollection* devices = StoredDevices();
    const int index = list.GetCurSel() >= 0 ? list.GetSelData() : -1;
    SetFromBluetoothDevice(m_link[link], devices && index >= 0 ? devices->GetAt(index) : nullptr);
    WriteLink(link);
    m_t2.Disconnect();
    UpdateControls();
}

void CT2CfgMakeDlg::OnSearchBluetooth(int link)
{
    m_t2.Disconnect();
    CComboEx& list = BluetoothList(link);
    const int initial = list.GetCurSel() >= 0 ? list.GetSelData() : 0;
    int index = 0;
    CBTDevice* device = ChooseBluetoothDevice(StoredDevices(), initial, &m_t2, &index);
    SetFromBluetoothDevice(m_link[link], device);
    WriteLink(link);
    UpdateControls();
    // Done after UpdateControls, which refills the list and selects by name; selecting by index
    // finds the very device that was picked where two names are equal.
    if (device)
        BluetoothList(link).SelectByData(index, 1);
}

void CT2CfgMakeDlg::OnRadioPage()
{
    CT2CfgRadioDlg radio(m_t2);
    radio.DoModal();
    UpdateControls();
}

// Does nothing while the model is unchanged, so leaving the page does not break a running
// connection. Otherwise the second link is written after the model has been selected, so the
// page's copy of it is what the profile ends with.
void CT2CfgMakeDlg::ApplyModel()
{
    if (m_model == m_t2.GetModelCode())
        return;
    m_t2.SelectModel(m_model, 1);
    m_t2.Disconnect();
    WriteLink(1);
}

void CT2CfgMakeDlg::OnOK()
{
    // A changed model also disconnects here, so the branch below goes on to connect with the new
    // model instead of merely ending the old connection.
    ApplyModel();
    // Keeps a second press from starting another connection while Connect is still running; both
    // ways out beyond this point clear the flag again.
    if (m_busy)
        return;
    m_busy = 1;
    CBTDeviceCollection* devices = StoredDevices();
    for (int n = 0; n < 2; ++n) {
        CComboEx& list = BluetoothList(n);
        if (list.GetCurSel() >= 0)
            SetFromBluetoothDevice(m_link[n], devices ? devices->GetAt(list.GetSelData()) : nullptr);
        else if (m_link[n].Port != PortBluetooth)
            SetFromBluetoothDevice(m_link[n], nullptr);
        // A Bluetooth link without a chosen device keeps its own texts.
        WriteLink(n);
    }
    if (m_t2.IsConnected()) {
        m_t2.Disconnect();
    } else {
        m_t2.Disconnect();
        m_t2.SelectModel(m_model, 0);
        // Success closes the page by way of OnCancel; a failure leaves it open with the status
        // shown afresh.
        if (m_t2.Connect(nullptr, this) == 1) {
            m_busy = 0;
            OnCancel();
            return;
        }
    }
    UpdateControls();
    m_busy = 0;
}

// Not an undo: the chosen model is taken on this way out too, and the link changes are already in
// the profile.
void CT2CfgMakeDlg::OnCancel()
{
    ApplyModel();
    CXGDialog::OnCancel();
}

BOOL CT2CfgMakeDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter moves on, on every control, the bottom buttons too.
    if (pMsg->message == WM_KEYDOWN && UINT(pMsg->wParam) == kKeyEnter)
        pMsg->wParam = kKeyTab;
    // The key is changed before the base class sees it, so Enter cannot set off the default button
    // and with it a connection.
    return CXGDialog::PreTranslateMessage(pMsg);
}

LRESULT CT2CfgMakeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == CBN_SELCHANGE) {
            switch (id) {
            case IdMake: FillModelList(); return 0;
            case IdModel: OnModelChanged(); return 0;
            case IdPort: {
                const int port = m_port.GetSelData();
                // Choosing this entry changes no setting yet; the port is applied when the field
                // loses the focus.
                if (port == PortTyped) {
                    // The number is typed next; the field shows the port in force.
                    m_typedPort.SetWindowText(m_link[0].Port >= 1 && m_link[0].Port <= 99
                                                  ? QString::number(m_link[0].Port)
                                                  : QString());
                    m_typedPort.ShowWindow(SW_SHOW);
                    m_typedPort.SetFocus();
                    m_relayout = true;
                    Invalidate();
                } else {
                    ApplyPortChoice(port, true);
                }
                return 0;
            }
            case IdBaud:
            case IdParity:
            case IdDataBits:
            case IdStopBits:
            case IdSecondPort: OnSerialChanged(id); return 0;
            case IdBluetooth: OnBluetoothChanged(0); return 0;
            case IdSecondBluetooth: OnBluetoothChanged(1); return 0;
            default: break;
            }
        }
        if (id == IdTypedPort && code == EN_KILLFOCUS) {
            // The field can also lose the focus because the user has gone to another port entry or
            // because it was hidden; its text must not replace the port then.
            if (m_port.GetSelData() != PortTyped || m_typedPort.GetWidget()->isHidden())
                return 0;
            int port = 0;
            if (ReadTypedPort(&port))
                ApplyPortChoice(port, false);
            else
                UpdateControls();
            return 0;
        }
        if (code == BN_CLICKED || code == 0) {
            if (id == IdBluetoothSearch) {
                OnSearchBluetooth(0);
                return 0;
            }
            if (id == IdSecondBluetoothSearch) {
                OnSearchBluetooth(1);
                return 0;
            }
            if (id == XGDlg::IdMiddle) {
                OnRadioPage();
                return 0;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2CfgMakeDlg::OnPaint(CDC& dc)
{
    // Saved first, since the base class may reset the answer while it paints; the fields are
    // placed after it, on top of its own layout.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

namespace {

// How wide a closed list must be to show its longest choice whole.
int ListWidthFor(CWnd& list, int height)
{
    // For a widget that is not a combo box the answer is 0, which lets the caller's width tests
    // pass.
    auto* box = qobject_cast<QComboBox*>(list.GetWidget());
    if (!box)
        return 0;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    // The 1000 is a trial width: the style tells how much of it the text field gets, and the rest
    // is frame and arrow. With a field of 970 and a longest text of 120 the result is 120 + 30 + 4
    // = 154.
    option.rect = QRect(0, 0, 1000, height);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    return widest + (option.rect.width() - field.width()) + 4;
}

} // namespace

void CT2CfgMakeDlg::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(3);
    const int line = T2PageLineHeight(m_make);
    const int left = client.left + DlgScaleX(8);
    const int right = client.right - DlgScaleX(8);
    int y = client.top + GetHeaderHeight() + vgap;
    if (auto* text = qobject_cast<QLabel*>(m_status.GetWidget()))
        text->setAlignment(Qt::AlignCenter);
    m_status.MoveWindow(left, y, right - left, line);
    y += line + vgap;
    // The make and model lists share a row, half each where their names
    // fit; else the model list takes what the makes leave, and where the
    // row cannot hold both longest names ("Mechanical (ETX) A" in
    // portrait) each list has a row of its own.
    const int total = right - left;
    const int half = (total - gap) / 2;
    const int makeNeeds = ListWidthFor(m_make, line), modelNeeds = ListWidthFor(m_modelList, line);
    // With a total of 300 and a gap of 4 each half is 148, so needs of 100 and 140 fit side by
    // side. An odd remainder gives its spare pixel to the model list.
    if (makeNeeds <= half && modelNeeds <= total - half - gap) {
        m_make.PlaceWindow(left, y, half, line * 8);
        m_modelList.PlaceWindow(left + half + gap, y, total - half - gap, line * 8);
    } else if (makeNeeds + gap + modelNeeds <= total) {
        // The model list gets exactly the width it needs and the make list the rest: needs of 100
        // and 180 in a total of 300 with a gap of 4 give widths of 116 and 180.
        const int makeW = total - gap - modelNeeds;
        m_make.PlaceWindow(left, y, makeW, line * 8);
        m_modelList.PlaceWindow(left + makeW + gap, y, total - makeW - gap, line * 8);
    } else {
        m_make.PlaceWindow(left, y, total, line * 8);
        y += line + vgap;
        m_modelList.PlaceWindow(left, y, total, line * 8);
    }
    y += line + vgap;
    LayOutT2PageRows(*this, y,
                     {{&m_labels[0], &m_port, &m_typedPort, DlgScaleX(50)},
                      {&m_labels[1], &m_bluetooth, &m_search},
                      {&m_labels[2], &m_baud},
                      {&m_labels[3], &m_parity},
                      {&m_labels[4], &m_dataBits},
                      {&m_labels[5], &m_stopBits},
                      {&m_labels[6], &m_secondPort},
                      {&m_labels[7], &m_secondBluetooth, &m_secondSearch}});
}
