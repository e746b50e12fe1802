/*
 * Lets the user view and change a data radio's settings or, for link type 32, an L-band beam and
 * its services, with rows chosen by the radio model. DoModalForLink records the link type,
 * OnInitDialog reads the receiver into m_block where that applies, and Refresh rebuilds the rows
 * from m_block and the configuration's working profile. User changes arrive through WindowProc and
 * are stored at once in the block, the profile or both. OnOK first takes over a typed frequency,
 * then writes the block to the receiver if it was read from there, and closes only when both
 * succeed.
 */
#include "gnss/config/pages/PageGPSCfgRad.h"

#include <QWidget>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataRadioConfig.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Labels of the channel, frequency, link-rate, protocol, spacing,
// scrambling and power rows, and of the two service boxes.
constexpr int TextLabels[7] = {91880, 91881, 91882, 91883, 91884, 91885, 91886};
constexpr int TextServiceA = 91887, TextServiceB = 91888;

// One fixed list entry: value is kept as the item's data and compared with the block, name is only
// shown.
struct Named
{
    int value;
    const char* name;
};

constexpr Named ProtocolsP1[] = {{1, "Simplex Rx"},  {2, "Simplex Tx"}, {7, "Trimble Rx"},
                                 {8, "Trimble Tx"},  {14, "Satel Rx"},  {15, "Satel Tx"},
                                 {12, "Transprnt w/EOT Rx"}, {13, "Transprnt w/EOT Tx"}};
constexpr Named ProtocolsP2[] = {{48, "3AS"}, {49, "4FSK"}, {50, "GMSK"}, {51, "TrimTalk"}};
// Values are in Hz, so 12500 stands behind the text 12.5kHz.
constexpr Named Spacings[] = {{6250, "6.25kHz"}, {12500, "12.5kHz"}, {20000, "20kHz"}, {25000, "25kHz"}};
// Values are in Hz: 1557845000 is shown as 1557.8450 MHz. Each one is below 2147483648 and so fits
// the int item data.
constexpr Named Beams[] = {{1557845000, "1557.8450 MHz (MSVEN)"}, {1557835000, "1557.8350 MHz (MSVCN)"},
                           {1557855000, "1557.8550 MHz (MSVWN)"}, {1539932500, "1539.9325 MHz (ASAT)"},
                           {1539922500, "1539.9225 MHz (PA-SAT)"}, {1539912500, "1539.9125 MHz (ESAT)"},
                           {1539962500, "1539.9625 MHz (AUSAT)"}, {1539952500, "1539.9525 MHz (PORL)"},
                           {1539972500, "1539.9725 MHz (AORE)"}, {1535125000, "1535.1250 MHz (PORH)"}};
constexpr int Rates[] = {300, 600, 1200, 2400, 4800};

// Both ends are included, so 0 to 15 gives sixteen entries, each with its number as item data.
void Numbers(CComboEx& combo, int from, int to)
{
    for (int n = from; n <= to; ++n)
        combo.AddItem(QString::number(n), n);
}

// A stored value that matches no entry leaves the list without a selection.
void SelectExact(CComboEx& combo, int value)
{
    combo.SetCurSel(-1);
    combo.SelectByData(value, 1);
}

// Four decimals, so 461.025 becomes "461.0250 MHz". OnFrequencyKillFocus compares the edit with
// this exact text to tell whether the user changed it.
QString Mhz(double mhz)
{
    return QString::asprintf("%.4lf MHz", mhz);
}

} // namespace

CPageGPSCfgRad::CPageGPSCfgRad(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
}

CPageGPSCfgRad::~CPageGPSCfgRad() = default;

// The link type must be stored before DoModal, because OnInitDialog picks the page's kind from it.
int CPageGPSCfgRad::DoModalForLink(int linkType)
{
    m_linkType = linkType;
    return DoModal();
}

// Compares whole values, not bits. These are the models whose rows BuildRadioRows fills from
// m_block; the others it handles take theirs from the profile, so a model added to one place needs
// the other too.
bool CPageGPSCfgRad::ReadsReceiver(int radioModel)
{
    return radioModel == 0x20 || radioModel == 0x2000 || radioModel == 0x20000 || radioModel == 0x200000;
}

// Turns a power range into list entries of name and value. A 0 at either end gives an empty list.
QList<std::pair<QString, int>> CPageGPSCfgRad::PowerEntries(int lowest, int highest)
{
    QList<std::pair<QString, int>> out;
    if (lowest == 0 || highest == 0)
        return out;
    G2DataRadioConfig list;
    G2Base::FillPowerList(list, lowest, highest, G2Base::PowerNames::Watts);
    for (int i = 0; i < list.GetPowerCount(); ++i)
        out.append({list.GetPower(i)->m_Name, list.GetPower(i)->m_Value});
    return out;
}

// Runs one exchange between m_block and the receiver: action 3 reads on opening, action 4 writes
// on OK. Callers take only 1 as success, so the 0 returned without a manager or driver counts as a
// failure.
int CPageGPSCfgRad::RunDataLink(int action)
{
    G2* manager = m_config.GetManager();
    G2Base* driver = manager ? manager->GetDriver() : nullptr;
    if (!driver)
        return 0;
    // The block is the driver's for the length of the wait only.
    driver->m_DataLinkAction = action;
    // The window field carries the address of m_block here, not a real window handle. It is
    // cleared after the call so that the driver keeps no pointer into this dialog.
    driver->m_DataLinkWindow = reinterpret_cast<HWND>(&m_block);
    const int result = driver->StartConnectThread(4, QString());
    driver->m_DataLinkWindow = 0;
    return result;
}

BOOL CPageGPSCfgRad::OnInitDialog()
{
    m_readBack = 0;
    // Starts as success, so that models that are not read from the receiver pass the check further
    // down.
    int read = 1;
    QString title;
    if (m_linkType == 32) {
        m_kind = 1;
        title = CLoadStr(TextLBandTitle);
        // Marks the settings as coming from the receiver; OnOK writes them back only when this is
        // 1.
        m_readBack = 1;
        SetButtonLayout(1);
        read = RunDataLink(3);
    } else {
        m_kind = 0;
        title = CLoadStr(TextRadioTitle);
        m_radioModel = m_config.WorkingProfile.Radio.Model;
        if (ReadsReceiver(m_radioModel)) {
            m_readBack = 1;
            SetButtonLayout(1);
            read = RunDataLink(3);
        } else {
            SetButtonLayout(2);
            SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
        }
    }
    SetTitle(title);

    // Sizes of the template's controls (base pixels); rows only move them.
    const bool wide = DlgBaseApp() ? DlgBaseApp()->IsLandscape() != 0 : true;
    const int labelW = DlgScaleX(wide ? 135 : 92), fieldW = DlgScaleX(wide ? 160 : 135), h = DlgScaleY(20);
    const UINT labelIds[7] = {IdChannelLabel, IdFrequencyLabel, IdRateLabel, IdProtocolLabel,
                              IdSpacingLabel, IdScramblingLabel, IdPowerLabel};
    // The index fixes each label's meaning: 0 channel, 1 frequency, 2 rate, 3 protocol, 4 spacing,
    // 5 scrambling, 6 power. LabelOf relies on this order.
    for (int i = 0; i < 7; ++i)
        m_labels[i].Create(this, CRect(0, 0, labelW, h), labelIds[i], CLoadStr(TextLabels[i]));
    const std::pair<CComboEx*, UINT> combos[] = {{&m_channel, IdChannel}, {&m_beam, IdBeam},
                                                 {&m_rate, IdRate},       {&m_protocol, IdProtocol},
                                                 {&m_spacing, IdSpacing}, {&m_scrambling, IdScrambling},
                                                 {&m_power, IdPower}};
    for (const auto& [combo, id] : combos)
        combo->Create(this, CRect(0, 0, fieldW, DlgScaleY(120)), id);
    // The edit is as high as a closed list beside it.
    QWidget* box = m_channel.GetWidget();
    const int boxH = box ? qMax(box->sizeHint().height(), DlgScaleY(10)) : h;
    m_frequency.Create(this, CRect(0, 0, fieldW, boxH), IdFrequency);
    m_serviceA.Create(this, CRect(0, 0, labelW + fieldW, h), IdServiceA);
    m_serviceB.Create(this, CRect(0, 0, labelW + fieldW, h), IdServiceB);
    m_serviceA.SetWindowText(CLoadStr(TextServiceA));
    m_serviceB.SetWindowText(CLoadStr(TextServiceB));

    CXGDialog::OnInitDialog();
    m_frequency.Init(CEditEx::StyleLimit256);
    // Checked only after the controls exist and the base class has been initialised. Refresh is
    // skipped, so no rows are built from a block that was not read.
    if (read != 1) {
        // The wait dialog has told why.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    Refresh();
    return TRUE;
}

// Rebuilds all rows from the stored values, so a change must be in the block or profile before
// this is called or it is lost from view. The lists are emptied first, since the build methods
// only append.
void CPageGPSCfgRad::Refresh()
{
    CComboEx* lists[] = {&m_channel, &m_beam, &m_rate, &m_protocol, &m_spacing, &m_scrambling, &m_power};
    for (CComboEx* l : lists)
        l->ResetContent();
    for (bool& s : m_show)
        s = false;
    m_frequencyText.clear();
    if (m_kind == 1)
        BuildLBandRows();
    else
        BuildRadioRows();

    // Everything is hidden first and then only the rows in use are shown, because two rows can
    // share one label and hiding row by row could remove a label still needed.
    for (CStaticEx& l : m_labels)
        l.ShowWindow(SW_HIDE);
    for (int r = 0; r < RowCount; ++r)
        ControlOf(r)->ShowWindow(SW_HIDE);
    for (int r = 0; r < RowCount; ++r) {
        if (!m_show[r])
            continue;
        ControlOf(r)->ShowWindow(SW_SHOW);
        if (LabelOf(r))
            LabelOf(r)->ShowWindow(SW_SHOW);
    }
    m_frequency.SetWindowText(m_frequencyText);
    m_serviceA.SetCheck(m_checkA);
    m_serviceB.SetCheck(m_checkB);
    // The rows are not moved here; the next OnPaint does that, as the set of visible rows may have
    // changed.
    m_relayout = true;
    Invalidate();
    // Set last, so that during the first build OnSelected and WindowProc ignore notifications,
    // except for the beam. It stays 1 during later rebuilds.
    m_built = 1;
}

// Chooses rows by radio model. The helpers each fill one control and mark its row as shown; a
// model without a case gets no rows.
void CPageGPSCfgRad::BuildRadioRows()
{
    const structRadioG2& radio = m_config.WorkingProfile.Radio;
    auto channels = [&](int from, int to) {
        Numbers(m_channel, from, to);
        SelectExact(m_channel, radio.Channel);
        m_show[RowChannel] = true;
    };
    auto frequency = [&](double mhz) {
        m_frequencyText = Mhz(mhz);
        m_show[RowFrequency] = true;
    };
    // With supportedOnly, an entry is listed only if its value is among the block's protocol ids:
    // ids 1 and 14 give "Simplex Rx" and "Satel Rx". The search stops at 50 ids even if the count
    // is larger.
    auto protocols = [&](const Named* list, int n, bool supportedOnly) {
        for (int i = 0; i < n; ++i) {
            bool supported = !supportedOnly;
            for (int k = 0; k < m_block.m_ProtocolCount && k < 50 && !supported; ++k)
                supported = m_block.m_ProtocolIds[k] == list[i].value;
            if (supported)
                m_protocol.AddItem(QString::fromLatin1(list[i].name), list[i].value);
        }
        SelectExact(m_protocol, m_block.m_Protocol);
        m_show[RowProtocol] = true;
    };
    auto power = [&] {
        const auto entries = PowerEntries(m_block.m_LowestPower, m_block.m_HighestPower);
        G2DataRadioConfig nearest;
        for (const auto& [name, value] : entries) {
            m_power.AddItem(name, value);
            nearest.AddPower(value, name, 0);
        }
        // The block's power may lie between two entries, so the nearest one is selected. The block
        // keeps its own value until the user picks another.
        if (nearest.SelectNearestPower(m_block.m_Power))
            SelectExact(m_power, nearest.GetSelectedPower());
        m_show[RowPower] = true;
    };
    switch (m_radioModel) {
    case 0x4:
    case 0x4000: channels(0, 15); break;
    case 0x40: channels(-80, 80); break;
    case 0x80: channels(1, 8); break;
    case 0x100: channels(1, 5); break;
    case 0x10:
    case 0x200: frequency(radio.Frequency); break;
    case 0x20:
        // The block holds Hz and the edit shows MHz: 461025000 becomes 461.025. The profile's
        // frequency used in the case above is shown without conversion.
        frequency(m_block.m_Frequency * 0.000001);
        power();
        break;
    case 0x20000:
        frequency(m_block.m_Frequency * 0.000001);
        protocols(ProtocolsP2, int(std::size(ProtocolsP2)), false);
        break;
    case 0x200000:
        // The item data is the position in the block's channel table, not a channel number, and
        // m_CurrentChannel is matched as such a position. At most 60 entries are read.
        for (int i = 0; i < m_block.m_ChannelCount && i < 60; ++i)
            m_channel.AddItem(m_block.m_Channels[i].m_Label, i);
        SelectExact(m_channel, m_block.m_CurrentChannel);
        m_show[RowChannel] = true;
        break;
    case 0x2000:
        frequency(m_block.m_Frequency * 0.000001);
        protocols(ProtocolsP1, int(std::size(ProtocolsP1)), true);
        for (const Named& s : Spacings)
            m_spacing.AddItem(QString::fromLatin1(s.name), s.value);
        SelectExact(m_spacing, m_block.m_ChannelSpacing);
        m_show[RowSpacing] = true;
        m_scrambling.AddItem(QStringLiteral("Off"), 0);
        Numbers(m_scrambling, 1, 255);
        SelectExact(m_scrambling, m_block.m_Scrambling);
        m_show[RowScrambling] = true;
        power();
        break;
    default: break;
    }
}

void CPageGPSCfgRad::BuildLBandRows()
{
    structProfileG2& p = m_config.WorkingProfile;
    if (p.Model != ModelWithoutBeams)
        for (const Named& b : Beams)
            m_beam.AddItem(QString::fromLatin1(b.name), b.value);
    const double hz = m_block.m_Frequency;
    // Converting a double outside the unsigned range is undefined in C++, so only 0 up to below
    // 2^32 is converted. NaN fails the test as well, and the list then keeps no selection.
    if (hz >= 0 && hz < 4294967296.0)
        SelectExact(m_beam, int(unsigned(hz)));
    m_show[RowBeam] = true;
    for (int r : Rates)
        m_rate.AddItem(QString::number(r), r);
    SelectExact(m_rate, m_block.m_LinkRate);
    // The link rate is shown for information only; the user cannot change it.
    m_rate.EnableWindow(FALSE);
    m_show[RowRate] = true;
    const std::uint32_t services = m_config.GetCurrentModel().LBandServices;
    m_serviceA.EnableWindow(TRUE);
    // Bit 2 offers service A and bit 4 service B. With 6 both boxes can be changed; with 2 alone,
    // A is the only choice, so its box is locked and a stored mode of 4 or 6 becomes 2.
    if (services & 2) {
        m_show[RowServiceA] = true;
        if (!(services & 4)) {
            m_serviceA.EnableWindow(FALSE);
            p.OmniSTAR.Mode = 2;
        }
    }
    m_show[RowServiceB] = (services & 4) != 0;
    // Read after the mode may have been forced above, so that the box shows the forced value.
    m_checkA = (p.OmniSTAR.Mode & 2) ? 1 : 0;
    m_checkB = (p.OmniSTAR.Mode & 4) ? 1 : 0;
}

// The array follows the order of the row constants, as does the one in LabelOf; a new row must be
// added to both at the same position.
CWnd* CPageGPSCfgRad::ControlOf(int row)
{
    CWnd* controls[RowCount] = {&m_channel, &m_frequency, &m_beam, &m_protocol, &m_spacing,
                                &m_scrambling, &m_power, &m_rate, &m_serviceA, &m_serviceB};
    return controls[row];
}

CStaticEx* CPageGPSCfgRad::LabelOf(int row)
{
    // The satellite list shares the frequency label; the boxes have none.
    CStaticEx* labels[RowCount] = {&m_labels[0], &m_labels[1], &m_labels[1], &m_labels[3], &m_labels[4],
                                   &m_labels[5], &m_labels[6], &m_labels[2], nullptr, nullptr};
    return labels[row];
}

void CPageGPSCfgRad::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so the answer describes the state before that paint.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutRows();
        m_relayout = false;
    }
}

// Stacks the visible rows without gaps, 30 base pixels apart: the third visible row has its label
// at 97 and its field at 95. Only positions change; sizes are kept from creation.
void CPageGPSCfgRad::LayoutRows()
{
    const bool wide = DlgBaseApp() ? DlgBaseApp()->IsLandscape() != 0 : true;
    const int labelX = DlgScaleX(wide ? 10 : 5), fieldX = DlgScaleX(wide ? 150 : 100);
    int row = 0;
    for (int r = 0; r < RowCount; ++r) {
        if (!m_show[r])
            continue;
        const int labelY = DlgScaleY(37 + 30 * row), fieldY = DlgScaleY(35 + 30 * row);
        auto place = [](CWnd& w, int x, int y) {
            const CRect g = w.GetWindowRect();
            if (auto* combo = dynamic_cast<CComboEx*>(&w))
                combo->SetWindowPos(x, y, g.Width(), g.Height());
            else
                w.MoveWindow(x, y, g.Width(), g.Height());
        };
        // The service boxes have no label, so they start at the label column and must not reach
        // the LabelOf call in the last branch.
        if (r == RowServiceA) {
            place(*ControlOf(r), labelX, labelY);
        } else if (r == RowServiceB) {
            place(*ControlOf(r), labelX, fieldY);
        } else {
            place(*LabelOf(r), labelX, labelY);
            place(*ControlOf(r), fieldX, fieldY);
        }
        ++row;
    }
}

// Stores a typed frequency and returns false only when the text was refused. OnOK uses the result
// to decide whether the page may close.
bool CPageGPSCfgRad::OnFrequencyKillFocus()
{
    const QString text = m_frequency.GetWindowText();
    // Untouched text is not parsed again; otherwise merely leaving the field would round the
    // stored value to the four decimals shown.
    if (text == m_frequencyText)
        return true;
    CSurveyUtilityBase* units = PageUnits();
    QString number = text.trimmed();
    if (number.endsWith(QLatin1String("MHz"), Qt::CaseInsensitive))
        number.chop(3);
    bool ok = false;
    const double mhz = units ? units->ParseNumber(number, &ok) : number.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(mhz)) {
        // Nothing is stored from text that is no frequency.
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowNotice(CLoadStr(TextBadFrequency));
        // Puts the last stored frequency back into the edit before it gets the focus again.
        Refresh();
        m_frequency.SetFocus();
        return false;
    }
    // The block takes Hz and the profile MHz: 461.025 is stored as 461025000 and 461.025. Refresh
    // then shows it in the standard form, "461.0250 MHz".
    m_block.m_Frequency = mhz * 1000000.0;
    m_config.WorkingProfile.Radio.Frequency = mhz;
    Refresh();
    return true;
}

// Changes only the clicked box's bit and leaves the rest of the mode alone: clearing B in mode 6
// gives 2.
void CPageGPSCfgRad::OnServiceClicked(bool boxA)
{
    m_checkA = m_serviceA.GetCheck() ? 1 : 0;
    m_checkB = m_serviceB.GetCheck() ? 1 : 0;
    int& mode = m_config.WorkingProfile.OmniSTAR.Mode;
    const int bit = boxA ? 2 : 4;
    if (boxA ? m_checkA : m_checkB)
        mode |= bit;
    else
        mode &= ~bit;
}

// Stores a list choice. The beam is handled before the m_built test, the other lists after it.
void CPageGPSCfgRad::OnSelected(UINT id)
{
    structProfileG2& p = m_config.WorkingProfile;
    if (id == IdBeam) {
        // Taken also while the rows are built.
        const int value = m_beam.GetSelData();
        // A list without a selection must not overwrite the frequency read from the receiver.
        if (value == CB_ERR)
            return;
        m_block.m_Frequency = double(unsigned(value));
        p.Radio.Frequency = m_block.m_Frequency;
        return;
    }
    if (!m_built)
        return;
    switch (id) {
    case IdChannel: {
        const int value = m_channel.GetSelData();
        m_block.m_CurrentChannel = value;
        p.Radio.Channel = value;
        Refresh();
        break;
    }
    case IdRate:
        m_block.m_LinkRate = m_rate.GetSelData();
        p.Radio.Rate = m_block.m_LinkRate;
        break;
    case IdProtocol:
        m_block.m_Protocol = m_protocol.GetSelData();
        p.Radio.Protocol = m_block.m_Protocol;
        break;
    // Spacing, scrambling and power go into the block only, not the profile; they reach the
    // receiver through the write in OnOK.
    case IdSpacing: m_block.m_ChannelSpacing = m_spacing.GetSelData(); break;
    case IdScrambling: m_block.m_Scrambling = m_scrambling.GetSelData(); break;
    case IdPower: m_block.m_Power = m_power.GetSelData(); break;
    default: break;
    }
}

// Notifications handled here return 0 and do not reach the base class, even when m_built is still
// 0 and nothing was stored.
LRESULT CPageGPSCfgRad::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == CBN_SELCHANGE &&
            (id == IdChannel || id == IdRate || id == IdProtocol || id == IdSpacing || id == IdScrambling ||
             id == IdPower || id == IdBeam)) {
            OnSelected(id);
            return 0;
        }
        if (id == IdFrequency && code == EN_KILLFOCUS) {
            if (m_built)
                OnFrequencyKillFocus();
            return 0;
        }
        if ((id == IdServiceA || id == IdServiceB) && code == BN_CLICKED) {
            if (m_built)
                OnServiceClicked(id == IdServiceA);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// The frequency comes first, because it changes the block that the write then sends. Pages that
// were not read from the receiver skip the write and just close.
void CPageGPSCfgRad::OnOK()
{
    // A frequency typed but not yet left counts as well.
    if (m_show[RowFrequency] && !OnFrequencyKillFocus())
        return;
    // A refused write keeps the page, so that profile and radio never
    // disagree without the user knowing; the wait dialog has said why.
    if (m_readBack == 1 && RunDataLink(4) != 1)
        return;
    CXGDialog::OnOK();
}
