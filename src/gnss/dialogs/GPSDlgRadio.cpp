/*
 * Shows a radio's settings as a tree of rows, lets the user change them and has the driver send
 * them back. The G2DataRadioConfig inside the driver is the shared state: OnInitDialog has it read
 * from the radio, BuildTree turns it into rows chosen by radio model, ApplyToConfig carries the
 * rows back into it, and OnOK has it written out. Rows are kept in m_items by kind, and a null
 * entry means the current tree has no such row. The record holds frequencies in Hz while the
 * screen shows MHz, so values are scaled on the way in and out. Tree changes arrive through
 * WindowProc and go on to OnItemChanged, which may hide rows, or write and reread the record.
 */
#include "gnss/dialogs/GPSDlgRadio.h"

#include <cmath>
#include <functional>

#include "messages/RegisteredMessages.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataRadioConfig.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"
#include "gnss/dialogs/TreePageItems.h"
#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"

using namespace treepage;

namespace {

// Differs from 0x8000, which is a separate model with its own rule in UpdateDependentRows. This
// value decides whether Channel Setup is offered, whether a change of the Model row is written at
// once, and what OnG2Message does.
constexpr int ModelChannelTable = 0x8000000;
// The prompt's range when the radio does not tell its limits.
constexpr double DefaultLowMhz = 403.0, DefaultHighMhz = 473.0;

// One fixed choice of a list row: the value stored in the record and the text shown for it.
struct Named
{
    int value;
    const char* name;
};

using Entries = QList<std::pair<QString, int>>;

// Turns a literal table into combo entries in the order given. The names are read as Latin-1, so
// they must stay within that character set.
Entries Fixed(std::initializer_list<Named> list)
{
    Entries out;
    for (const Named& n : list)
        out.append({QString::fromLatin1(n.name), n.value});
    return out;
}

// Collects the entries of one of the record's option lists through its getter. A null from the
// getter is skipped, so the result can be shorter than count; callers therefore work with the
// stored m_Value and not with the position in the list.
template <class Get>
Entries Options(int count, Get get)
{
    Entries out;
    for (int i = 0; i < count; ++i)
        if (const auto* e = get(i))
            out.append({e->m_Name, e->m_Value});
    return out;
}

// Compares whole values although the model numbers look like single bits: 0x802 would not match a
// list holding 0x800.
bool IsOneOf(int model, std::initializer_list<int> models)
{
    for (int m : models)
        if (m == model)
            return true;
    return false;
}

// Gives 0 when there is no application object, which makes the tests for type 16 fail and so
// leaves out the rows that depend on it.
int InstrumentType()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->GetInstrumentType() : 0;
}

} // namespace

// The driver is looked up once, here, and may be null when the config has no manager or the
// manager has no driver. Record and RunDataLink cover that case, so the other methods reach the
// driver through them.
CGPSDlgRadio::CGPSDlgRadio(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
    G2* manager = config.GetManager();
    m_driver = manager ? manager->GetDriver() : nullptr;
    // OnItemChanged posts this same message to the dialog to have the tree rebuilt later.
    MapMessage(QvMessages().G2_Message, [this](WPARAM w, LPARAM l) { return OnG2Message(w, l); });
    MapCommand(XGDlg::IdMiddle, [this] { OnChannelSetup(); });
}

CGPSDlgRadio::~CGPSDlgRadio() = default;

// Points into the driver, which keeps ownership; null without a driver. Callers that use the
// record test for that first.
G2DataRadioConfig* CGPSDlgRadio::Record() const
{
    return m_driver ? &m_driver->m_RadioConfig : nullptr;
}

// Runs the driver's job 4 with the given action, where 3 reads the radio into the record and 4
// writes the record to the radio. Callers take 1 as success; without a driver the result is 0, so
// it counts as a failure. Action and window must be set before the thread starts, since the job
// gets no other arguments than the caption.
int CGPSDlgRadio::RunDataLink(int action, const QString& caption)
{
    if (!m_driver)
        return 0;
    m_driver->m_DataLinkAction = action;
    m_driver->m_DataLinkWindow = 0;
    return m_driver->StartConnectThread(4, caption);
}

// Reads the radio before anything is shown, because the title, the button layout and the rows are
// all taken from the record. A failed read ends the dialog, but not before the base class has
// initialised it.
BOOL CGPSDlgRadio::OnInitDialog()
{
    m_radioModel = m_config.WorkingProfile.Radio.Model;
    // Stays 0 without a driver, so that case ends the dialog in the same way as a failed read.
    int read = 0;
    if (G2DataRadioConfig* rc = Record()) {
        read = RunDataLink(3, rc->GetName());
        SetTitle(rc->GetName());
        // The middle button leads to OnChannelSetup. It needs both this model and at least one
        // bandwidth in the record just read; otherwise the layout has no such button.
        if (m_radioModel == ModelChannelTable && rc->GetBandwidthCount() > 0) {
            SetButtonLayout(3);
            SetMiddleButton(QStringLiteral("Channel Setup"), 0, 0);
        } else {
            SetButtonLayout(1);
        }
    }
    SetHelpPage(QStringLiteral("gps_lband_configuration.htm"));
    CXGDialog::OnInitDialog();
    if (read != 1) {
        // No driver, or the wait dialog has told why the read failed.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (!CreateDialogTree(m_tree, *this, IdTree)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Lets OnPaint place the tree from now on. On the early returns above it stays false, so a
    // paint does not touch a tree that was not created.
    m_treeMade = true;
    BuildTree();
    return TRUE;
}

void CGPSDlgRadio::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so whatever that call does to the layout state cannot
    // change the answer used below.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if ((base || m_relayout) && m_treeMade) {
        PlaceDialogTree(m_tree, *this);
        m_relayout = false;
    }
}

// Throws the tree away and builds it anew from the record, with a set of rows chosen by the radio
// model. Values come from the record alone, so edits that should survive must have been stored
// there first. It serves the first display, the channel menu and the posted message after a model
// change.
void CGPSDlgRadio::BuildTree()
{
    G2DataRadioConfig* rc = Record();
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // DeleteAllItems leaves these pointers without their items. They must be cleared before any
    // row is made, since other methods take a non-null entry as proof that the row exists.
    for (auto*& i : m_items)
        i = nullptr;
    for (auto*& e : m_channelFrequencies)
        e = nullptr;
    if (!rc)
        return;
    const int model = m_radioModel;
    COptionTreeItem* root = m_items[ItRoot] = Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("Settings"));

    // Info rows appear when the record marks them present with exactly 1; any other value leaves
    // the entry null.
    auto info = [&](Item which, int present, const QString& label, const QString& value) {
        if (present != 1)
            return;
        m_items[which] = Insert(m_tree, COptionTreeItem::KindStatic, root, label);
        if (auto* s = Static(m_items[which]))
            s->SetStaticText(value);
    };
    auto info1 = [&] { info(ItInfo1, rc->m_Info1Present, rc->GetInfoLabel1(), rc->GetInfoValue1()); };
    auto info2 = [&] { info(ItInfo2, rc->m_Info2Present, rc->GetInfoLabel2(), rc->GetInfoValue2()); };
    // A list row, added only with entries unless always.
    auto list = [&](Item which, const QString& label, const Entries& entries, int selected, bool always = false) {
        if (entries.isEmpty() && !always)
            return;
        COptionTreeItemComboBox* combo = Combo(m_items[which] = Insert(m_tree, COptionTreeItem::KindComboBox, root, label));
        for (const auto& [text, value] : entries)
            AddEntry(combo, text, value);
        SelectExact(combo, selected);
    };
    // Such a setting is a pair: [0] is the value and [1] is 1 when the radio has the setting. For
    // example {1, 1} shows the row with the entry of value 1 selected, while {1, 0} shows no row.
    auto flag = [&](Item which, const QString& label, const int* pair, const Entries& entries) {
        if (pair[1] == 1)
            list(which, label, entries, pair[0]);
    };
    auto edit = [&](Item which, const QString& label, const QString& text, DWORD options = 0) {
        m_items[which] = Insert(m_tree, COptionTreeItem::KindEdit, root, label, options);
        if (auto* e = Edit(m_items[which]))
            e->SetEditText(text);
    };
    // The channel number, not its index, is stored with the text, because SelectChannel is later
    // called with that number.
    auto channelNames = [&] {
        Entries out;
        for (int i = 0; i < rc->GetChannelCount(); ++i)
            out.append({rc->GetChannel(i)->m_Name, rc->GetChannel(i)->m_Number});
        return out;
    };
    auto channels = [&](bool always = false) {
        list(ItChannelList, QStringLiteral("Channel"), channelNames(), rc->GetSelectedChannel(), always);
    };
    const Entries spacings = Options(rc->GetBandwidthCount(), [&](int i) { return rc->GetBandwidth(i); });
    const Entries protocols = Options(rc->GetProtocolCount(), [&](int i) { return rc->GetProtocol(i); });
    const Entries rates = Options(rc->GetLinkRateCount(), [&](int i) { return rc->GetLinkRate(i); });
    const Entries powers = Options(rc->GetPowerCount(), [&](int i) { return rc->GetPower(i); });
    const Entries fec = Fixed({{0, "Disable"}, {1, "Enable"}});
    const Entries squelch = Fixed({{0, "High"}, {1, "Moderate"}, {2, "Low"}, {3, "Off"}});
    const Entries onOff = Fixed({{0, "Off"}, {1, "On"}});
    // Most models switch scrambling on or off. The three below choose a code instead, giving 256
    // entries: Off for 0, then 1 to 255 shown as plain numbers.
    Entries scrambling = onOff;
    if (IsOneOf(model, {0x800, 0x1000, 0x2000})) {
        scrambling = Fixed({{0, "Off"}});
        for (int n = 1; n <= 255; ++n)
            scrambling.append({QString::number(n), n});
    }
    // Scales Hz to MHz: 450125000 with "%.4f" becomes 450.1250.
    auto mhz = [](double hz, const char* format) { return QString::asprintf(format, hz * 0.000001); };

    if (IsOneOf(model, {0x2, 0x2000000})) {
        info1();
        info2();
        if (rc->GetChannelCount() > 1)
            channels();
        list(ItSpacing, QStringLiteral("Bandwidth"), spacings, rc->GetSelectedBandwidth());
        list(ItProtocol, QStringLiteral("Protocol"), protocols, rc->GetSelectedProtocol());
        list(ItLinkRate, QStringLiteral("Link Rate"), rates, rc->GetSelectedLinkRate());
        flag(ItRepeater, QStringLiteral("Repeater"), rc->m_Pair10, onOff);
        flag(ItSquelch, QStringLiteral("Squelch"), rc->m_Pairs9[1], squelch);
        flag(ItScrambling, QStringLiteral("Scrambling"), rc->m_Pairs9[2], scrambling);
        flag(ItFec, QStringLiteral("FEC"), rc->m_Pairs9[0], fec);
        list(ItPower, QStringLiteral("Transmit Power"), powers, rc->GetSelectedPower());
    } else if (IsOneOf(model, {0x4, 0x10, 0x4000, 0x10000, 0x200000})) {
        info1();
        channels();
    } else if (IsOneOf(model, {0x8, 0x4000000})) {
        info1();
        info2();
        // The number of channels picks the kind of row. With one, its number can be edited and the
        // frequency is read-only; with several there is a list; with none the frequency itself can
        // be edited.
        if (rc->GetChannelCount() == 1) {
            const G2DataRadioChannelConfig* c = rc->GetChannel(0);
            edit(ItChannelEdit, QStringLiteral("Channel"), QString::asprintf("%d", c->m_Number), OT_EDIT_NUMERICAL);
            // The text holds a unit and the channel number, so it could not be parsed as a
            // frequency. ApplyToConfig passes over the row because it is read-only.
            edit(ItFrequency, QStringLiteral("Frequency"),
                 QString::asprintf("%.4fMHz (CH %d)", c->m_Frequency * 0.000001, c->m_Number), OT_EDIT_READONLY);
        } else if (rc->GetChannelCount() > 1) {
            channels();
        } else {
            edit(ItFrequency, QStringLiteral("Frequency (MHz)"), mhz(rc->m_CurrentFrequency, "%.4f"));
        }
        list(ItSpacing, QStringLiteral("Channel Spacing"), spacings, rc->GetSelectedBandwidth());
        list(ItProtocol, QStringLiteral("Protocol"), protocols, rc->GetSelectedProtocol());
        flag(ItFec, QStringLiteral("FEC"), rc->m_Pairs9[0], fec);
        list(ItPower, QStringLiteral("Transmit Power"), powers, rc->GetSelectedPower());
    } else if (model == 0x80) {
        // The channel may be missing; the row is then shown empty, and ApplyToConfig has no
        // channel 0 to store a number in.
        const G2DataRadioChannelConfig* c = rc->GetChannel(0);
        edit(ItChannelEdit, QStringLiteral("Channel"), c ? QString::asprintf("%d", c->m_Number) : QString(),
             OT_EDIT_NUMERICAL);
    } else if (IsOneOf(model, {0x800, 0x1000, 0x2000})) {
        info1();
        Entries named;
        for (int i = 0; i < rc->GetChannelCount(); ++i) {
            const G2DataRadioChannelConfig* c = rc->GetChannel(i);
            // The frequency is added to the shown text only. The entry's value stays the channel
            // number, as in the other channel lists.
            named.append({c->m_Name + QString::asprintf(" - %.5f MHz", c->m_Frequency * 0.000001), c->m_Number});
        }
        list(ItChannelList, QStringLiteral("Channel"), named, rc->GetSelectedChannel());
        list(ItSpacing, QStringLiteral("Channel Spacing"), spacings, rc->GetSelectedBandwidth());
        list(ItProtocol, QStringLiteral("Protocol"), protocols, rc->GetSelectedProtocol());
        flag(ItScrambling, QStringLiteral("Scrambling"), rc->m_Pairs9[2], scrambling);
        flag(ItFec, QStringLiteral("FEC"), rc->m_Pairs9[0], fec);
        list(ItPower, QStringLiteral("Transmit Power"), powers, rc->GetSelectedPower());
        // Needs the protocol and FEC rows in place, since it reads the first to decide whether the
        // second is shown.
        UpdateDependentRows();
    } else if (model == 0x80000) {
        info1();
        // Here the channel row is added even when the record has no channels.
        channels(true);
        list(ItProtocol, QStringLiteral("Protocol"), protocols, rc->GetSelectedProtocol());
        if (InstrumentType() == 16)
            list(ItPower, QStringLiteral("Transmit Power"), powers, rc->GetSelectedPower());
        // Eight edit rows go under a second top-level heading. Labels count from 1 and the array
        // from 0, so "Channel 1" belongs to m_channelFrequencies[0] and to the record's channel 0.
        // A channel the record lacks gets an empty row.
        if (rc->m_Int13 == 1) {
            m_items[ItChannelGroup] =
                Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("Channel Frequencies"));
            for (int i = 0; i < 8; ++i) {
                const G2DataRadioChannelConfig* c = rc->GetChannel(i);
                m_channelFrequencies[i] = Edit(Insert(m_tree, COptionTreeItem::KindEdit, m_items[ItChannelGroup],
                                                      QString::asprintf("Channel %d (MHz)", i + 1)));
                if (m_channelFrequencies[i])
                    m_channelFrequencies[i]->SetEditText(c ? mhz(c->m_Frequency, "%.3f") : QString());
            }
        }
    } else {
        // Models not named above, among them 0x8000 and ModelChannelTable, get rows according to
        // what the record offers: empty option lists and settings not marked present add nothing.
        info1();
        info2();
        Entries devices;
        int selectedDevice = -1;
        for (int i = 0; i < rc->GetDeviceCount(); ++i) {
            const G2DataRadioDeviceConfig* d = rc->GetDevice(i);
            if (d && d->m_Int1 == 1) {
                // The value is the index in the record, not the position in the list, as devices
                // whose m_Int1 is not 1 are left out. If devices 0 and 2 qualify, they stand at
                // positions 0 and 1 but carry the values 0 and 2.
                devices.append({d->m_Name, i});
                if (d->m_Selected == 1)
                    selectedDevice = i;
            }
        }
        list(ItModel, QStringLiteral("Model"), devices, selectedDevice);
        // A frequency can be typed when there are no channels and the record has a current one;
        // when channels exist, they are chosen from the list instead.
        if (rc->GetChannelCount() == 0 && rc->m_CurrentFrequencyPresent == 1)
            edit(ItFrequency, QStringLiteral("Frequency (MHz)"), mhz(rc->m_CurrentFrequency, "%.4f"));
        else if (rc->GetChannelCount() > 0)
            channels();
        list(ItSpacing, QStringLiteral("Channel Spacing"), spacings, rc->GetSelectedBandwidth());
        list(ItNetworkId, QStringLiteral("Network ID"),
             Options(rc->GetNetworkIdCount(), [&](int i) { return rc->GetNetworkId(i); }), rc->GetSelectedNetworkId());
        list(ItProtocol, QStringLiteral("Protocol"), protocols, rc->GetSelectedProtocol());
        list(ItModulation, QStringLiteral("Modulation"),
             Options(rc->GetModulationCount(), [&](int i) { return rc->GetModulation(i); }), rc->GetSelectedModulation());
        list(ItLinkRate, QStringLiteral("Link Rate"), rates, rc->GetSelectedLinkRate());
        list(ItSensitivity, QStringLiteral("Sensitivity"),
             Options(rc->GetSensitivityCount(), [&](int i) { return rc->GetSensitivity(i); }),
             rc->GetSelectedSensitivity());
        flag(ItFec, QStringLiteral("FEC"), rc->m_Pairs9[0], fec);
        flag(ItSquelch, QStringLiteral("Squelch"), rc->m_Pairs9[1], squelch);
        flag(ItScrambling, QStringLiteral("Scrambling"), rc->m_Pairs9[2], scrambling);
        if (rc->m_CallSignPresent == 1 && InstrumentType() == 16) {
            edit(ItCallSignMessage, QStringLiteral("Call Sign Message"), rc->m_Text11);
            // m_Words12[1] is the longest interval on offer and m_Words12[0] the one in use. A
            // maximum of 3 gives Off, 1 min, 2 min and 3 min, with 0 standing for Off; a maximum
            // of 0 leaves Off alone.
            Entries intervals = Fixed({{0, "Off"}});
            for (int n = 1; n <= int(rc->m_Words12[1]); ++n)
                intervals.append({QString::asprintf("%d min", n), n});
            list(ItCallSignInterval, QStringLiteral("Call Sign Interval"), intervals, int(rc->m_Words12[0]), true);
        }
        if (InstrumentType() == 16)
            list(ItPower, QStringLiteral("Transmit Power"), powers, rc->GetSelectedPower());
        flag(ItAntenna, QStringLiteral("Antenna"), rc->m_Antenna, Fixed({{0, "Internal"}, {1, "External"}}));
        UpdateDependentRows();
    }
    m_tree.ExpandAll();
    m_tree.ShowWindow(SW_SHOW);
    m_tree.PostUpdate();
}

// Shows or hides the row that depends on the chosen protocol; which row that is, and for which
// protocols, differs by model. The row is hidden rather than removed, so its entry in m_items
// stays valid and its selection is kept.
void CGPSDlgRadio::UpdateDependentRows()
{
    const int protocol = SelectedData(Combo(m_items[ItProtocol]));
    if (!m_items[ItProtocol])
        return;
    // For these two models FEC is shown with protocols 12 and 13 and hidden with the rest, so a
    // change from 12 to 20 hides it.
    if (IsOneOf(m_radioModel, {0x800, 0x2000}) && m_items[ItFec])
        SetShown(m_items[ItFec], protocol == 12 || protocol == 13);
    else if (m_radioModel == 0x8000 && m_items[ItLinkRate])
        SetShown(m_items[ItLinkRate], protocol == 1);
    else if (m_radioModel == 0x4000000 && m_items[ItFec])
        SetShown(m_items[ItFec], !(protocol == 20 || protocol == 21 || protocol == 22));
    m_tree.RefreshList();
}

// Carries the rows back into the record without sending anything to the radio. Rows the tree
// lacks, lists without a selection and text that is not a number leave the record's value as it
// was.
void CGPSDlgRadio::ApplyToConfig()
{
    G2DataRadioConfig* rc = Record();
    if (!rc)
        return;
    auto selected = [&](Item which) { return SelectedData(Combo(m_items[which])); };
    // Tests the row as well as the selection, so one check covers both a row this model does not
    // have and a list where nothing is chosen.
    auto hasSelection = [&](Item which) { return Combo(m_items[which]) && Combo(m_items[which])->GetCurSel() >= 0; };
    if (hasSelection(ItModel))
        rc->SelectDevice(selected(ItModel));
    if (hasSelection(ItChannelList))
        rc->SelectChannel(selected(ItChannelList));
    if (COptionTreeItemEdit* e = Edit(m_items[ItFrequency]); e && !e->IsItemReadOnly()) {
        bool ok = false;
        const double mhz = e->GetEditDouble(&ok);
        // The finite test is needed besides ok, because text can parse to infinity or NaN, which
        // the range check could not handle sensibly. A valid 450.125 is stored as 450125000 Hz and
        // marked present.
        if (ok && std::isfinite(mhz)) {
            rc->m_CurrentFrequency = mhz * 1000000.0;
            rc->m_CurrentFrequencyPresent = 1;
        }
    }
    if (COptionTreeItemEdit* e = Edit(m_items[ItChannelEdit])) {
        bool ok = false;
        const int number = e->GetEditInt(&ok);
        // Changes the number of the first channel itself; the edit row is built from that same
        // channel.
        if (ok && rc->GetChannel(0))
            rc->GetChannel(0)->m_Number = number;
    }
    if (hasSelection(ItSpacing))
        rc->SelectBandwidth(selected(ItSpacing));
    if (hasSelection(ItNetworkId))
        rc->SelectNetworkId(selected(ItNetworkId));
    if (hasSelection(ItProtocol))
        rc->SelectProtocol(selected(ItProtocol));
    if (hasSelection(ItModulation))
        rc->SelectModulation(selected(ItModulation));
    if (hasSelection(ItLinkRate))
        rc->SelectLinkRate(selected(ItLinkRate));
    if (hasSelection(ItPower))
        rc->SelectPower(selected(ItPower));
    if (hasSelection(ItSensitivity))
        rc->SelectSensitivity(selected(ItSensitivity));
    // Ties each on/off style row to its pair in the record. The order of m_Pairs9 is FEC, squelch,
    // scrambling, and it must match the one BuildTree uses.
    const std::pair<Item, int*> flags[] = {{ItFec, rc->m_Pairs9[0]},   {ItScrambling, rc->m_Pairs9[2]},
                                           {ItRepeater, rc->m_Pair10}, {ItSquelch, rc->m_Pairs9[1]},
                                           {ItAntenna, rc->m_Antenna}};
    for (const auto& [which, pair] : flags)
        if (hasSelection(which)) {
            pair[0] = selected(which);
            // Marks the setting as present, the condition under which BuildTree shows its row.
            pair[1] = 1;
        }
    // Message and interval are stored together or not at all: without a chosen interval the text
    // is left out too.
    if (COptionTreeItemEdit* e = Edit(m_items[ItCallSignMessage]); e && hasSelection(ItCallSignInterval)) {
        rc->m_Text11 = e->GetEditText();
        rc->m_Words12[0] = std::uint16_t(selected(ItCallSignInterval));
        rc->m_CallSignPresent = 1;
    }
    for (int i = 0; i < 8; ++i) {
        G2DataRadioChannelConfig* c = rc->GetChannel(i);
        // Both sides are needed: the edit rows exist for one model only, and the record may have
        // fewer than eight channels.
        if (!m_channelFrequencies[i] || !c)
            continue;
        bool ok = false;
        const double mhz = m_channelFrequencies[i]->GetEditDouble(&ok);
        if (ok && std::isfinite(mhz))
            c->m_Frequency = mhz * 1000000.0;
    }
}

// Gives true when the write may go ahead and false when the user wants to correct the entry. It
// checks the frequency in the record and not the text in the row, so ApplyToConfig must have run
// before.
bool CGPSDlgRadio::CheckFrequencyRange()
{
    const G2DataRadioConfig* rc = Record();
    COptionTreeItem* item = m_items[ItFrequency];
    if (!rc || IsOneOf(m_radioModel, {0x800, 0x2000}) || !item)
        return true;
    // Without limits from the radio there is nothing to compare with, and the frequency is
    // accepted.
    if (rc->m_Int8 != 1)
        return true;
    const double f = rc->m_CurrentFrequency;
    // Both limits belong to the range. With limits of 403000000 and 473000000 Hz, an entry of 473
    // MHz passes and 480 MHz leads to the question.
    if (!(f < rc->m_Doubles8[0] || f > rc->m_Doubles8[1]))
        return true;
    // The user may keep a frequency outside the limits on purpose.
    const QString text =
        QString::asprintf("The entered frequency is outside the valid range (%.4f - %.4f MHz).",
                          rc->m_Doubles8[0] * 0.000001, rc->m_Doubles8[1] * 0.000001) +
        u' ' + CLoadStr(TextCorrectIt);
    CPrompt prompt(GetTitle(), this, 4);
    // The answer 1 means going back to correct the value; any other answer keeps the frequency and
    // lets the write proceed.
    if (prompt.AskYesNo(text, 1) != 1)
        return true;
    // Brings the row into view and leaves it as the one selected item, with the focus on the tree,
    // so the user can retype the value directly.
    m_tree.EnsureVisible(item);
    m_tree.SelectItems(nullptr, FALSE);
    m_tree.SetSelectedItem(item);
    m_tree.SetFocus();
    return false;
}

// The order matters: the check and the write both work on the record, so the rows are stored
// first. If the user goes back or the write does not return 1, the dialog stays open and the
// record keeps the new values.
void CGPSDlgRadio::OnOK()
{
    ApplyToConfig();
    if (!CheckFrequencyRange())
        return;
    if (RunDataLink(4, GetTitle()) == 1)
        CXGDialog::OnOK();
}

// An Item value is also the row's index in m_items, so finding the pointer's position tells which
// row it is.
CGPSDlgRadio::Item CGPSDlgRadio::ItemOf(const COptionTreeItem* item) const
{
    return Item(IndexOf(m_items, ItemCount, item));
}

// Reacts to a changed row by model. For some models it adjusts the dependent row; for
// ModelChannelTable a new device is written to the radio at once, because the other rows have to
// be read again for it.
void CGPSDlgRadio::OnItemChanged(COptionTreeItem* item)
{
    const Item which = ItemOf(item);
    if (IsOneOf(m_radioModel, {0x800, 0x2000, 0x8000})) {
        if (which == ItProtocol) {
            UpdateDependentRows();
            m_tree.PostUpdate();
        }
    } else if (m_radioModel == 0x4000000) {
        UpdateDependentRows();
        m_tree.PostUpdate();
    } else if (m_radioModel == ModelChannelTable && which == ItModel) {
        ApplyToConfig();
        const bool written = RunDataLink(4, GetTitle()) == 1;
        // The reread is skipped when the write failed, so the record is then left as ApplyToConfig
        // filled it.
        const bool reread = written && RunDataLink(3, GetTitle()) == 1;
        if (!reread) {
            // The tree is rebuilt from what the record holds now.
            CPrompt prompt(GetTitle(), this, 4);
            prompt.ShowNotice(CLoadStr(TextModelNotTaken));
        }
        // The rebuild is posted and not called here, because BuildTree deletes every item,
        // including the one whose change notice is still being handled.
        if (HWND h = GetSafeHwnd())
            ::PostMessage(h, QvMessages().G2_Message, 0, 0);
    }
}

// For ModelChannelTable the record is the newer side and the tree is rebuilt from it. For the
// other models the tree is the newer side, so its rows are stored in the record.
LRESULT CGPSDlgRadio::OnG2Message(WPARAM, LPARAM)
{
    if (m_radioModel == ModelChannelTable)
        BuildTree();
    else
        ApplyToConfig();
    m_tree.PostUpdate();
    return 0;
}

// Asks for one number and gives true only when a usable one was entered. On cancel or bad text
// *value is left untouched. A whole number is also returned as double, which holds any int
// exactly.
bool CGPSDlgRadio::AskNumber(const QString& title, const QString& question, const QString& initial, bool integer,
                             double* value)
{
    CPrompt prompt(title, this, 4);
    if (prompt.AskText(question, initial) != 1)
        return false;
    const QString text = prompt.GetInputText().trimmed();
    bool ok = false;
    // With integer set, text such as "12.5" is refused rather than cut to 12.
    const double v = integer ? double(text.toInt(&ok)) : text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        // Nothing becomes 0 or 0 MHz from text that is no number.
        CPrompt refusal(title, this, 4);
        refusal.ShowNotice(CLoadStr(integer ? TextBadNumber : TextBadFrequency));
        return false;
    }
    *value = v;
    return true;
}

// Takes MHz, while the record's limits are in Hz and are scaled first. Both ends are allowed: with
// the default range 403 and 473 pass and 473.5 is refused. Unlike CheckFrequencyRange, it gives
// the user no way to keep a value outside the range.
bool CGPSDlgRadio::FrequencyAllowed(const QString& title, double mhz)
{
    const G2DataRadioConfig* rc = Record();
    const bool known = rc && rc->m_Int8 == 1;
    const double low = known ? rc->m_Doubles8[0] * 0.000001 : DefaultLowMhz;
    const double high = known ? rc->m_Doubles8[1] * 0.000001 : DefaultHighMhz;
    if (mhz >= low && mhz <= high)
        return true;
    CPrompt refusal(title, this, 4);
    refusal.ShowNotice(G2FillText(CLoadStr(TextFrequencyLimits), {{QStringLiteral("low"), QString::asprintf("%.4f", low)},
                                                                  {QStringLiteral("high"), QString::asprintf("%.4f", high)}}));
    return false;
}

// Offers to add, edit or delete a channel in the record and rebuilds the tree afterwards. The
// radio itself is not written here; that happens later through RunDataLink with action 4.
void CGPSDlgRadio::OnChannelSetup()
{
    G2DataRadioConfig* rc = Record();
    COptionTreeItemComboBox* list = Combo(m_items[ItChannelList]);
    if (!rc || !list)
        return;
    const int number = SelectedData(list);
    rc->SelectChannel(number);
    int currentIndex = -1;
    // Turns the selected number into an index, as RemoveChannelAt needs one. The test of the
    // selection keeps the value returned for an empty selection from matching a channel by chance.
    // If several channels share the number, the last one is taken.
    for (int i = 0; i < rc->GetChannelCount(); ++i)
        if (rc->GetChannel(i)->m_Number == number && list->GetCurSel() >= 0)
            currentIndex = i;
    G2DataRadioChannelConfig* current = currentIndex >= 0 ? rc->GetChannel(currentIndex) : nullptr;

    CMenu1Dlg menu(this);
    const QString title = QStringLiteral("Channel Setup");
    menu.SetTitle(title);
    menu.AddItem(QStringLiteral("Add Channel"), 0, 0, 0, 1);
    if (current)
        menu.AddItem(QStringLiteral("Edit Current Channel"), 1, 0, 0, 1);
    // With a single channel left, deletion is not offered, so this menu cannot empty the list.
    if (rc->GetChannelCount() > 1)
        menu.AddItem(QStringLiteral("Delete Current Channel"), 2, 0, 0, 1);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    const QString question = QStringLiteral("Enter new channel frequency (403 - 473 MHz)");
    // Channel 5 at 450.125 MHz is named "5 - 450.1250 MHz". Adding and editing both use this, so
    // the name and the stored frequency agree.
    auto name = [](int n, double mhz) { return QString::asprintf("%d - %.4f MHz", n, mhz); };
    switch (menu.GetChosenId()) {
    case 0: {
        double n = 0, mhz = 0;
        // The checks run in order and stop at the first one that fails, so a cancelled or refused
        // entry adds no channel.
        if (AskNumber(title, QStringLiteral("Enter new channel number"), QString(), true, &n) &&
            AskNumber(title, question, QString(), false, &mhz) && FrequencyAllowed(title, mhz)) {
            rc->AddChannel(int(n), name(int(n), mhz), mhz * 1000000.0, 0);
            // Selecting the new channel in the record makes the rebuilt list show it as the
            // current one.
            rc->SelectChannel(int(n));
        }
        break;
    }
    case 1: {
        double mhz = 0;
        if (current &&
            AskNumber(title, question, QString::asprintf("%.4f", current->m_Frequency * 0.000001), false, &mhz) &&
            FrequencyAllowed(title, mhz)) {
            current->m_Frequency = mhz * 1000000.0;
            // The name contains the frequency and has to be made again whenever the frequency
            // changes.
            current->m_Name = name(current->m_Number, mhz);
        }
        break;
    }
    case 2:
        if (current) {
            CPrompt prompt(title, this, 4);
            if (prompt.AskYesNo(QStringLiteral("Delete \"") + current->m_Name + QStringLiteral("\"?"), 1) == 1)
                rc->RemoveChannelAt(currentIndex);
        }
        break;
    default: break;
    }
    // Runs after a cancelled or refused entry as well, and then shows the record's unchanged
    // channels.
    BuildTree();
}

QStringList CGPSDlgRadio::ShownLabels() const
{
    return treepage::ShownLabels(m_tree);
}

// Picks out the notifications of the option tree and leaves other messages to the base class. All
// of the tree's notifications end here with 0, though a changed item is the one kind acted on.
LRESULT CGPSDlgRadio::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        // The notification header comes first in the structure, so the sender's id can be read
        // whichever control sent it. The item pointer is used only after the id and the code have
        // matched.
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (note->hdr.idFrom == IdTree) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED)
                OnItemChanged(note->otiItem);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
