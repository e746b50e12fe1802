/*
 * Offers up to four connection buttons, whose meaning depends on the instrument model, and the
 * radio channel and addresses where the model has them. One table of connection kinds per model
 * serves creation, refresh and clicks, so they agree on which buttons exist. Choices go into the
 * driver's radio settings at once, without waiting for the page to close. Choosing a connection
 * also drops the link and refreshes the page, while a new channel or address is only stored.
 * Controls are moved during painting, after a refresh has marked the layout stale.
 */
#include "totalstation/config/T2CfgRadioDlg.h"

#include <QWidget>

#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2CfgPageLayout.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/ProfileRecords.h"

CT2CfgRadioDlg::CT2CfgRadioDlg(T2& driver) : CXGDialog(TemplateId, nullptr), m_t2(driver) {}

CT2CfgRadioDlg::~CT2CfgRadioDlg() = default;

// Fills one kind per button position; 0 means the button is not offered, and the first is always
// 1. The robotic test comes first, so a model that passes it never reaches the code comparisons.
// Otherwise 0x20001 gives 1, 3, 6, 7 and 0x20008 gives 1, 2, 0, 0.
void CT2CfgRadioDlg::OptionKinds(std::uint32_t model, int kinds[4])
{
    kinds[0] = 1;
    kinds[1] = kinds[2] = kinds[3] = 0;
    if (CRadio::IsRoboticRadioModel(model)) {
        // Onboard the second choice is the instrument's own radio on the
        // controller's port 2; the hand-held one is the expansion-port cap.
        if (GetDialogHost().IsOnboardShell())
            kinds[1] = 4;
        else if (T2ExpansionRadioAvailable())
            kinds[1] = 9;
    } else if (model == 0x20001) {
        kinds[1] = 3;
        kinds[2] = 6;
        kinds[3] = 7;
    } else if (model == 0x20008 || model == 0x80001) {
        kinds[1] = 2;
    }
}

BOOL CT2CfgRadioDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(5);
    SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetHelpPage(QStringLiteral("radio_configuration.htm"));
    // The rectangles are empty because LayoutFields places the controls at the first paint.
    for (int i = 0; i < 4; ++i)
        m_option[i].Create(this, CRect(), IdOption[i]);
    m_channel.Create(this, CRect(), IdChannel);
    m_station.Create(this, CRect(), IdStation);
    m_remote.Create(this, CRect(), IdRemote);
    m_labels[0].Create(this, CRect(), IdChannelLabel, CLoadStr(TextChannel));
    m_labels[1].Create(this, CRect(), IdStationLabel, CLoadStr(TextStation));
    m_labels[2].Create(this, CRect(), IdRemoteLabel, CLoadStr(TextRemote));
    CXGDialog::OnInitDialog();

    const std::uint32_t model = m_t2.GetModelCode();
    int kinds[4];
    OptionKinds(model, kinds);
    // Only kind 9 gets the fixed caption; a robotic model with kind 4 keeps a caption from the
    // string table.
    const bool longRange = CRadio::IsRoboticRadioModel(model) && kinds[1] == 9;
    const QString captions[4] = {CLoadStr(TextCable),
                                 longRange                          ? QStringLiteral("Long Range Bluetooth")
                                 : model == 0x20001                 ? CLoadStr(TextRemoteRadio)
                                                                    : CLoadStr(TextRadio),
                                 CLoadStr(TextControllerRadio), CLoadStr(TextControllerRemote)};
    for (int i = 0; i < 4; ++i) {
        m_option[i].SetWindowText(kinds[i] != 0 ? captions[i] : QString());
        m_option[i].ShowWindow(kinds[i] != 0 ? SW_SHOW : SW_HIDE);
    }
    UpdateControls();
    return TRUE;
}

void CT2CfgRadioDlg::UpdateControls()
{
    CRadio* radio = m_t2.GetRadioSettings();
    const std::uint32_t model = m_t2.GetModelCode();
    int kinds[4];
    OptionKinds(model, kinds);
    // 1. the kind in force; a kind the model has no button for sets none
    const int kind = radio ? radio->GetConnection(model) : 1;
    // The test for 0 keeps a hidden button from being checked should the stored kind be 0 as well.
    for (int i = 0; i < 4; ++i)
        m_option[i].SetCheck(kinds[i] != 0 && kinds[i] == kind ? 1 : 0);

    // 2.-5. channel and addresses
    for (CComboEx* l : {&m_channel, &m_station, &m_remote})
        l->ResetContent();
    bool channel = false, addresses = false;
    const int ch = radio ? radio->GetChannel() : 1;
    if (model == 0x80001) {
        channel = addresses = true;
        for (int n = 1; n <= 12; ++n)
            m_channel.AddItem(QString::asprintf("%d", n), n);
        // Channels count from 1 but list positions from 0, so channel 5 is position 4.
        m_channel.SetCurSel(ch - 1);
        for (int n = 0; n <= 99; ++n) {
            m_station.AddItem(QString::asprintf("%d", n), n);
            m_remote.AddItem(QString::asprintf("%d", n), n);
        }
        // Addresses start at 0, so number and position are the same and need no shift.
        m_station.SetCurSel(radio ? radio->GetAddressStation() : 1);
        m_remote.SetCurSel(radio ? radio->GetAddressRemote() : 1);
    } else if (model == 0x20001 && (kind == 6 || kind == 7)) {
        // Here the channel depends on the chosen kind as well as the model, so a click on a button
        // can show or hide the list.
        channel = true;
        for (int n = 1; n <= 20; ++n)
            m_channel.AddItem(QString::asprintf("%d", n), n);
        m_channel.SetCurSel(ch - 1);
    } else if (model == 0x20008) {
        channel = true;
        // The caption is a hexadecimal digit but the stored value is the number: "A" stores 10.
        // Counting from 0, the channel is also the list position.
        for (int n = 0; n < 16; ++n)
            m_channel.AddItem(QString::asprintf("%c", "0123456789ABCDEF"[n]), n);
        m_channel.SetCurSel(ch);
    }
    m_channel.ShowWindow(channel ? SW_SHOW : SW_HIDE);
    m_labels[0].ShowWindow(channel ? SW_SHOW : SW_HIDE);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_station, &m_remote, &m_labels[1], &m_labels[2]})
        w->ShowWindow(addresses ? SW_SHOW : SW_HIDE);
    // Showing or hiding rows changes where the others belong; the next OnPaint sees this flag and
    // places them again.
    m_relayout = true;
    Invalidate();
}

// Stores the kind under the button, then the port for kinds 9 and 4, and only then drops the link.
// Other kinds leave the port number as it was. The refresh comes last because it reads the stored
// kind back to set the check marks.
void CT2CfgRadioDlg::OnOption(int n)
{
    const std::uint32_t model = m_t2.GetModelCode();
    int kinds[4];
    OptionKinds(model, kinds);
    if (kinds[n] == 0)
        return;
    if (CRadio* radio = m_t2.GetRadioSettings())
        radio->SetConnection(kinds[n]);
    // The long-range radio sits on the controller's radio port.
    if (kinds[n] == 9 || kinds[n] == 4)
        if (COMSetting* port = m_t2.GetProfilePort(0))
            port->Port = kinds[n] == 9 ? 0 : 2;
    m_t2.Disconnect();
    UpdateControls();
}

LRESULT CT2CfgRadioDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        for (int i = 0; i < 4; ++i)
            if (id == IdOption[i] && (code == BN_CLICKED || code == 0)) {
                OnOption(i);
                return 0;
            }
        if (code == CBN_SELCHANGE) {
            CRadio* radio = m_t2.GetRadioSettings();
            // The item's data is stored, not its position: in a list that starts at 1, position 4
            // stores channel 5. A list without a selection stores nothing.
            if (radio && id == IdChannel && m_channel.GetCurSel() >= 0)
                radio->SetChannel(m_channel.GetSelData());
            else if (radio && id == IdStation && m_station.GetCurSel() >= 0)
                radio->SetAddressStation(m_station.GetSelData());
            else if (radio && id == IdRemote && m_remote.GetCurSel() >= 0)
                radio->SetAddressRemote(m_remote.GetSelData());
            // These lists count as handled even when nothing was stored; other messages go on to
            // the base class.
            if (id == IdChannel || id == IdStation || id == IdRemote)
                return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2CfgRadioDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so that a layout carried out there still leads to the
    // fields being placed here.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

void CT2CfgRadioDlg::LayoutFields()
{
    const CRect client = GetClientRect();
    const int vgap = DlgScaleY(3);
    // The channel list serves only as a height sample, so it may be hidden.
    const int line = T2PageLineHeight(m_channel);
    const int left = client.left + DlgScaleX(8);
    int y = client.top + GetHeaderHeight() + vgap;
    for (CRadioButton& b : m_option) {
        // Hidden buttons take no space, so the shown ones stand together without gaps.
        if (b.GetWidget()->isHidden())
            continue;
        b.MoveWindow(left, y, client.right - DlgScaleX(8) - left, line);
        y += line + vgap;
    }
    y += vgap;
    // Rows whose list UpdateControls has hidden are skipped, so with no channel or addresses
    // nothing is placed below the buttons.
    LayOutT2PageRows(*this, y,
                     {{&m_labels[0], &m_channel}, {&m_labels[1], &m_station}, {&m_labels[2], &m_remote}});
}
