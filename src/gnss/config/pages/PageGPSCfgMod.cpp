/*
 * Builds a property tree from the working profile, the receiver model's option words and the link
 * type, and writes the edits back into that same profile. Items the model or link type does not
 * call for are not built, so their slots stay null and later code tests for that. Tree
 * notifications arrive through WindowProc; a change of mode or make is committed at once, because
 * visibility is worked out from stored state and not from the lists. The other fields wait in the
 * tree until OnCancel runs SaveToProfile, ValidateSettings and SaveSettings in that order. Server
 * groups bypass the edits: RunServers stores the pick in the profile and FillSummaries then
 * displays it.
 */
#include "gnss/config/pages/PageGPSCfgMod.h"
#include "gnss/dialogs/TreePageItems.h"

#include <algorithm>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2CorrectionServers.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/dialogs/GPSDlgCorrectionServers.h"
#include "tools/IniConfig.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

namespace {

using Servers = CGPSDlgCorrectionServers;
using P = CPageGPSCfgMod;

// Compared with Correction.Mode of the profile. With a link type other than these two, StoredMode
// gives 0 and ModeEntries an empty list.
constexpr int LinkTypeModem = 8, LinkTypeInternet = 1024;
constexpr int TreeOptions = OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS;

// The connection modes: value, entry text (0: the name), the word bit that
// offers it on each link type and the profile mode it needs (0 any).
struct ModeRow
{
    // A single bit, so the same number serves as the stored mode and as the mask tested against
    // the model's mode word.
    int value;
    int text;
    // Wins over the text id when set; ModeText loads the string resource just for rows where this
    // is null.
    const char* name;
    // The row's own permission for the modem link; the model's bit for the mode must be set as
    // well.
    bool modem;
    bool internet;
    // Compared with the profile's Mode. Rows 4 and 128 share text 15208 but need 4 and 16 here, so
    // one list never shows that text twice.
    int role;
};
constexpr ModeRow Modes[] = {
    {2, 15200, nullptr, true, false, 0},     {4, 15208, nullptr, true, true, 4},
    {8, 15216, nullptr, true, true, 4},      {16, 0, "NTRIPv1", true, true, 16},
    {32, 15294, nullptr, true, false, 0},    {64, 15151, nullptr, true, false, 0},
    {128, 15208, nullptr, true, true, 16},   {256, 16556, nullptr, true, false, 16},
    {512, 0, "NTRIPv2", true, true, 16},     {1024, 16400, nullptr, true, false, 0},
    {2048, 16439, nullptr, true, false, 0},  {4096, 0, "intRTK", true, false, 0},
    {8192, 0, "NTRIP", true, false, 16},
};
// Display order of the modem modes, apart from their numeric order. A mode missing here is not
// offered, even when its row and the model's word allow it.
constexpr int ModemOrder[] = {8, 16, 512, 8192, 4, 128, 32, 2, 64, 1024, 2048, 4096, 256};
// The same for the internet link; these five are exactly the rows of Modes with the internet flag
// set.
constexpr int InternetOrder[] = {8, 16, 512, 4, 128};

// Null for a value without a row, which covers the 0 that StoredMode returns for other link types.
const ModeRow* FindMode(int value)
{
    for (const ModeRow& m : Modes)
        if (m.value == value)
            return &m;
    return nullptr;
}

QString ModeText(const ModeRow& m)
{
    return m.name ? QString::fromLatin1(m.name) : CLoadStr(m.text);
}

struct Option
{
    // Read as Latin-1 when the entry is added, so the texts in these tables must stay within that
    // character set.
    const char* text;
    // Goes into the profile in place of the row number. Entries can therefore be reordered freely,
    // but a changed value would make stored profiles select something else.
    int value;
};
constexpr Option FixedMakes[] = {{"AirLink CDMA", 50},     {"Motorola", 51}, {"MultiTech Bell", 13},
                                 {"MultiTech Verizon", 12}, {"MultiTech AllTel", 15}, {"Nokia", 52},
                                 {"Siemens MC45", 9},       {"Siemens MC75", 14}, {"Sony Ericsson", 53}};
constexpr Option Bands[] = {{"850/1900 MHz (NA)", 0}, {"900/1800 MHz (EU)", 1}};
// The order matters here: for ModelShortLists BuildTree offers the first two entries, so the one
// to leave out has to stay last.
constexpr Option Protocols[] = {{"Analog", 0}, {"ISDN v.110", 1}, {"ISDN v.120", 2}};
constexpr Option Rates[] = {{"Autobauding", 0}, {"2400", 5},   {"4800", 6},   {"9600", 7},
                            {"19200", 8},       {"38400", 9},  {"48000", 10}, {"56000", 11}};
// Replaces Rates for ModelShortLists. The values do not rise with the speed: 14400 is stored as
// 17, while 9600 is 7.
constexpr Option RatesShort[] = {{"Autobauding", 0}, {"2400", 5}, {"4800", 6}, {"9600", 7}, {"14400", 17}};

// Compared with the whole model number and not used as a mask.
constexpr std::uint32_t ModelShortLists = 0x80010001u;
// Models whose make list is filled from FixedMakes and stored in Mobile.ModelSubType.
bool FixedMakeModel(std::uint32_t model)
{
    return model == 0x100001u || model == 0x100002u;
}
// Models whose make list comes from the driver's device list. For them the choice is a device
// index marked in the driver, not a sub type in the profile, and it also decides whether the GSM
// items show.
bool ReportedModemModel(std::uint32_t model)
{
    static constexpr std::uint32_t models[] = {0x100040u, 0x100080u, 0x100100u, 0x100800u,
                                               0x101000u, 0x80010002u, 0x80010008u};
    return std::find(std::begin(models), std::end(models), model) != std::end(models);
}

using treepage::AddEntry;
using treepage::SelectedData;
using treepage::SelectExact;

// Port 0 stands for no port and is displayed as an empty field instead of the digit.
QString PortText(int port)
{
    return port == 0 ? QString() : QString::asprintf("%d", port);
}

// The profile's fixed text field behind an edit, with its capacity.
struct TextField
{
    // Points straight into the profile, so a write through it changes the profile at once. Null
    // tells callers that the item has no text field.
    char* data = nullptr;
    // Size of the whole array, used as the bound for strnlen: a field filled to its last byte
    // without a terminator is still read within its limits.
    std::size_t capacity = 0;
    bool command = false; // goes into receiver or modem commands
};

// The array size is deduced from the argument, so the capacity follows the declaration in the
// profile. A plain pointer would not compile here.
template <std::size_t N>
TextField Field(char (&array)[N], bool command)
{
    return {array, N, command};
}

// Ties an edit to its storage for reading, checking and saving. A new text edit needs a case here,
// or its typed value is silently not stored; port edits belong in PortOf instead.
TextField TextOf(structProfileG2& p, P::Item item)
{
    switch (item) {
    case P::ItPin: return Field(p.Mobile.GSM.PIN, true);
    case P::ItPuk: return Field(p.Mobile.GSM.PUK, true);
    case P::ItApn: return Field(p.Mobile.GSM.APN, true);
    case P::ItGsmUser: return Field(p.Mobile.GSM.Username, true);
    case P::ItGsmPassword: return Field(p.Mobile.GSM.Password, true);
    case P::ItPppAddress: return Field(p.PPP.IPAddress, true);
    case P::ItDialNumber: return Field(p.Mobile.DialNumber, true);
    case P::ItNtripAddress: return Field(p.NTRIP.IPAddress, true);
    case P::ItNtripMountpoint: return Field(p.NTRIP.CasterMountpoint, true);
    case P::ItNtripUser: return Field(p.NTRIP.Username, true);
    case P::ItNtripPassword: return Field(p.NTRIP.Password, true);
    case P::ItBaseAddress: return Field(p.NetServer.IPAddress, true);
    case P::ItBaseId: return Field(p.NetServer.BaseID, true);
    case P::ItDdnsHost: return Field(p.DynamicDNS.HostName, true);
    case P::ItDdnsUser: return Field(p.DynamicDNS.Username, true);
    case P::ItDdnsPassword: return Field(p.DynamicDNS.Password, true);
    default: return {};
    }
}

// A non-null result also serves as the test for a port field, which is why StoredText and Refusal
// ask here before they turn to TextOf.
std::uint16_t* PortOf(structProfileG2& p, P::Item item)
{
    switch (item) {
    case P::ItPppPort: return &p.PPP.Port;
    case P::ItNetworkPort: return &p.Network.Port;
    case P::ItNtripPort: return &p.NTRIP.Port;
    case P::ItBasePort: return &p.NetServer.Port;
    case P::ItDdnsPort: return &p.DynamicDNS.Port;
    default: return nullptr;
    }
}

// Which mode-dependent items a connection mode shows; the reference flag
// decides the items that differ by role.
bool ModeShows(int mode, P::Item item, bool reference)
{
    // Several modes share storage and therefore items, so an item may be listed for more than one
    // mode. Items not named fall to the default and count as hidden.
    switch (item) {
    case P::ItDialNumber: case P::ItDialRetry: case P::ItProtocol: case P::ItDataRate: case P::ItElement:
        return mode == 2;
    case P::ItNetwork: return mode == 4;
    case P::ItCaster: return mode == 8;
    // The three modes build on each other: 8192 takes address and port, 16 adds mount point and
    // password, and 512 adds the user name as well.
    case P::ItNtripAddress: case P::ItNtripPort:
        return mode == 16 || mode == 512 || mode == 8192;
    case P::ItNtripMountpoint: case P::ItNtripPassword: return mode == 16 || mode == 512;
    case P::ItNtripUser: return mode == 512;
    case P::ItPppAddress: case P::ItPppPort: return mode == 32;
    case P::ItBaseAddress: case P::ItBasePort: return mode == 64 || mode == 1024 || mode == 2048;
    // Mode 1024 shows the id for a rover and hides it for a reference, while 64 and 2048 show it
    // for both.
    case P::ItBaseId: return mode == 64 || mode == 2048 || (mode == 1024 && !reference);
    case P::ItNetworkPort: return mode == 128;
    case P::ItDdnsProvider: case P::ItDdnsHost: case P::ItDdnsPort: case P::ItDdnsUser: case P::ItDdnsPassword:
    case P::ItDdnsMax:
        return mode == 256;
    case P::ItIntRtk: return mode == 4096;
    default: return false;
    }
}

// The items UpdateItemVisibility sweeps after a mode change. One left out would stay visible in
// modes it does not belong to. Summary lines are not listed, because they sit under their server
// group.
constexpr P::Item ModeItems[] = {
    P::ItNetworkRtk, P::ItPppAddress, P::ItPppPort, P::ItDialNumber, P::ItDialRetry, P::ItProtocol, P::ItDataRate,
    P::ItElement, P::ItNetwork, P::ItNetworkPort, P::ItCaster, P::ItNtripAddress, P::ItNtripPort,
    P::ItNtripMountpoint, P::ItNtripUser, P::ItNtripPassword, P::ItBaseAddress, P::ItBasePort, P::ItBaseId,
    P::ItIntRtk, P::ItDdnsProvider, P::ItDdnsHost, P::ItDdnsPort, P::ItDdnsUser, P::ItDdnsPassword, P::ItDdnsMax};
// These follow the chosen device and not the connection mode, so they are swept separately.
constexpr P::Item GsmItems[] = {P::ItBand, P::ItUmts, P::ItPin, P::ItPuk, P::ItApn, P::ItGsmUser, P::ItGsmPassword};

} // namespace

// The page keeps working on the caller's configuration, which must outlive it.
CPageGPSCfgMod::CPageGPSCfgMod(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
}

CPageGPSCfgMod::~CPageGPSCfgMod() = default;

// Hands out the live profile for writing, even from const methods. Commits take effect in it
// immediately and the page holds no copy to go back to.
structProfileG2& CPageGPSCfgMod::Profile() const
{
    return m_config.WorkingProfile;
}

const G2ReceiverModel& CPageGPSCfgMod::Model() const
{
    return m_config.GetCurrentModel();
}

// Null when there is no manager or the manager has no driver; the page stays usable without a
// receiver, so callers test the result.
G2Base* CPageGPSCfgMod::Driver() const
{
    G2* manager = m_config.GetManager();
    return manager ? manager->GetDriver() : nullptr;
}

// Each link type has its own mode field, so changing the link type does not lose the mode chosen
// for the other. The 0 for further types matches no row of Modes.
int CPageGPSCfgMod::StoredMode() const
{
    const structProfileG2& p = Profile();
    return p.Correction.Mode == LinkTypeModem ? p.Mobile.Mode : p.Correction.Mode == LinkTypeInternet ? p.Internet.Mode : 0;
}

bool CPageGPSCfgMod::UsesReportedModems() const
{
    return ReportedModemModel(Profile().Model);
}

// True for a whole make, found through GetMakeOfModel, and for two single models outside that
// test.
bool CPageGPSCfgMod::HasNetworkRtk() const
{
    const std::uint32_t model = Profile().Model;
    return CGPSConfig::GetMakeOfModel(model) == 0x100000u || model == 0x80010002u || model == 0x80010008u;
}

// A mode is offered when it passes three gates: the row's flag for the link type, the model's bit
// and the role. With a modem word of 0x1C (4, 8 and 16), profile mode 4 gives 8 then 4, while
// profile mode 16 gives just 16.
std::vector<int> CPageGPSCfgMod::ModeEntries(int linkType, int profileMode, const G2ReceiverModel& model)
{
    std::vector<int> out;
    const bool modem = linkType == LinkTypeModem;
    if (!modem && linkType != LinkTypeInternet)
        return out;
    // The model has one word per link type, so the same mode can be available over the modem and
    // not over the internet link.
    const std::uint32_t word = modem ? model.ModemModes : model.InternetModes;
    auto offer = [&](int value) {
        const ModeRow* m = FindMode(value);
        // The row is tested first, since an order list could name a value that has no row.
        if (!m || !(modem ? m->modem : m->internet) || !(word & std::uint32_t(value)))
            return;
        // Role 0 fits any profile mode; otherwise the two must be equal.
        if (m->role != 0 && m->role != profileMode)
            return;
        out.push_back(value);
    };
    if (modem)
        for (int v : ModemOrder)
            offer(v);
    else
        for (int v : InternetOrder)
            offer(v);
    return out;
}

// Port numbers in list order, with 0 as an entry that is not a COM port. A word of 0x3 and
// receiver port 3 give 0, 1, 2 and 4 to 10.
std::vector<int> CPageGPSCfgMod::DataPorts(std::uint32_t word, int receiverPort)
{
    std::vector<int> out;
    if (word & 0x2)
        out.push_back(0);
    // The receiver's own port is left out, because the forwarded data cannot share the port the
    // receiver is connected to.
    for (int com = 1; com <= 10; ++com)
        if (com != receiverPort)
            out.push_back(com);
    return out;
}

// The settings file can replace either domain. The value is trimmed, so a blank one counts as
// absent and the built-in name is used. Any provider number other than 2 is treated as the first.
QString CPageGPSCfgMod::DynamicDnsDomain(int provider)
{
    const QString key = provider == 2 ? QStringLiteral("Provider2Domain") : QStringLiteral("Provider1Domain");
    const QString stored = config_getItemValue(QStringLiteral("DynamicDNS"), key).trimmed();
    if (!stored.isEmpty())
        return stored;
    return provider == 2 ? QStringLiteral("no-ip.com") : QStringLiteral("dyndns.org");
}

// The slot is null until BuildTree adds the item, so callers test the result wherever the item
// depends on the model or the link type.
COptionTreeItemComboBox* CPageGPSCfgMod::Combo(Item item) const
{
    return treepage::Combo(m_items[item]);
}

COptionTreeItemEdit* CPageGPSCfgMod::Edit(Item item) const
{
    return treepage::Edit(m_items[item]);
}

COptionTreeItemCheckBox* CPageGPSCfgMod::Check(Item item) const
{
    return treepage::Check(m_items[item]);
}

COptionTreeItemStatic* CPageGPSCfgMod::Static(Item item) const
{
    return treepage::Static(m_items[item]);
}

bool CPageGPSCfgMod::IsItemShown(Item item) const
{
    return treepage::IsShown(m_items[item]);
}

// Maps a notification's item pointer back to its slot; callers take ItemCount to mean an item that
// is not one of the page's own.
CPageGPSCfgMod::Item CPageGPSCfgMod::ItemOf(const COptionTreeItem* item) const
{
    return Item(treepage::IndexOf(m_items, ItemCount, item));
}

void CPageGPSCfgMod::SetShown(Item item, bool shown)
{
    treepage::SetShown(m_items[item], shown);
}

// ------------------------------------------------------------------ building

BOOL CPageGPSCfgMod::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    // On this page OnCancel is the way to save and closes with IDOK, so the right button carries
    // the OK text and pictures.
    SetRightButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetHelpPage(QStringLiteral("gps_modem.htm"));
    CXGDialog::OnInitDialog();
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    // Without a tree there is nothing to edit, so the dialog ends at once. OnCancel tests for the
    // same state and then saves nothing.
    if (!m_tree.Create(0, area, this, TreeOptions, OT_TREE_ID)) {
        Close(IDCANCEL);
        return TRUE;
    }
    // Routes the tree's change and click messages to this window, where WindowProc picks them up.
    m_tree.SetNotify(TRUE, this);
    // The driver's reader thread fills its device list: the page works on a copy.
    if (G2Base* driver = Driver(); driver && UsesReportedModems()) {
        // Taken before BuildTree, which fills the make list from this copy and uses it to decide
        // on the GSM items.
        m_devices = driver->m_MobileConfig.Devices();
        for (int i = 0; i < int(m_devices.size()); ++i)
            if (m_devices[size_t(i)].m_Selected == 1) {
                // The index counts in the full copy, including devices the make list leaves out.
                // The first marked device wins.
                m_selectedDevice = i;
                break;
            }
    }
    BuildTree();
    return TRUE;
}

// Creates an item and records it in its slot. A parent of ItemCount puts it at the top level.
COptionTreeItem* CPageGPSCfgMod::Add(Item item, Item parent, int kind, const QString& label, DWORD options, int limit)
{
    COptionTreeItem* under = parent == ItemCount ? nullptr : m_items[parent];
    // A parent that was not built drops its children too, so BuildTree can add a group's lines
    // without testing for the group.
    if (parent != ItemCount && !under)
        return nullptr;
    COptionTreeItem* made = treepage::Insert(m_tree, kind, under, label, options, limit);
    // Summaries show what a server group set; nothing is typed into them.
    if (made && kind == COptionTreeItem::KindStatic)
        made->SetItemReadOnly(TRUE);
    m_items[item] = made;
    return made;
}

// Fills the tree from the profile in one pass. Items for modes other than the stored one are
// created as well and then hidden, so a mode change needs new visibility but no rebuild.
void CPageGPSCfgMod::BuildTree()
{
    // Kept hidden until the end, so the half-built tree is not drawn.
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The old pointers are dead after DeleteAllItems, and an item skipped below must read as not
    // built.
    for (COptionTreeItem*& i : m_items)
        i = nullptr;
    structProfileG2& p = Profile();
    const G2ReceiverModel& m = Model();
    const bool reference = p.Mode == 16;
    const int type = p.Correction.Mode;
    const std::uint32_t options = m.ModemOptions;
    constexpr int Plain = COptionTreeItem::KindPlain, ComboK = COptionTreeItem::KindComboBox,
                  CheckK = COptionTreeItem::KindCheckBox, EditK = COptionTreeItem::KindEdit,
                  StaticK = COptionTreeItem::KindStatic;
    // The value is set through the slot, so nothing happens when Add could not create the item.
    auto edit = [&](Item item, Item parent, const QString& label, const QString& value, DWORD opts, int limit) {
        Add(item, parent, EditK, label, opts, limit);
        if (COptionTreeItemEdit* e = Edit(item))
            e->SetEditText(value);
    };
    // Adds entries but selects none; the caller has to select the stored value afterwards.
    auto options_ = [&](Item item, const Option* list, int n) {
        if (COptionTreeItemComboBox* c = Combo(item))
            for (int i = 0; i < n; ++i)
                AddEntry(c, QString::fromLatin1(list[i].text), list[i].value);
    };

    // 2. the receiver's modem
    if (type == LinkTypeModem) {
        Add(ItModem, ItemCount, Plain, CLoadStr(15193));
        // The make list has three sources: the fixed table, the driver's devices, or a single
        // entry with value 0.
        if (options & 0x400) {
            if (COptionTreeItemComboBox* c = static_cast<COptionTreeItemComboBox*>(
                    Add(ItMake, ItModem, ComboK, CLoadStr(15194)))) {
                if (FixedMakeModel(p.Model)) {
                    options_(ItMake, FixedMakes, int(std::size(FixedMakes)));
                    // A sub type missing from the table falls back to the first make. That choice
                    // reaches the profile when CommitMake runs during the save.
                    SelectExact(c, p.Mobile.ModelSubType);
                    if (c->GetCurSel() < 0 && c->GetCount() > 0)
                        c->SetCurSel(0);
                } else if (UsesReportedModems()) {
                    // The entry carries the index in m_devices and not its row. If the middle one
                    // of three devices is filtered out, rows 0 and 1 carry 0 and 2.
                    for (int i = 0; i < int(m_devices.size()); ++i)
                        if (m_devices[size_t(i)].m_Ints[1] == 1)
                            AddEntry(c, m_devices[size_t(i)].m_Name, i);
                    // There is no fallback to the first entry here: with nothing selected
                    // CommitMake returns early and no device is marked for the user.
                    SelectExact(c, m_selectedDevice);
                } else {
                    AddEntry(c, CLoadStr(15195), 0);
                    c->SetCurSel(0);
                }
            }
        }
        if (m.ExternalAntennaOption == 1 && Add(ItAntenna, ItModem, CheckK, CLoadStr(15931)))
            Check(ItAntenna)->SetCheck(p.Mobile.AntennaExt ? TRUE : FALSE);
        // The GSM items exist for these two modem models alone. For others the edits are not
        // built, and the save leaves the stored GSM texts untouched.
        if (p.Mobile.Model == 2 || p.Mobile.Model == 4) {
            structGSMG2& g = p.Mobile.GSM;
            if ((options & 0x40) && Add(ItBand, ItModem, ComboK, QStringLiteral("Band"))) {
                options_(ItBand, Bands, int(std::size(Bands)));
                SelectExact(Combo(ItBand), g.Band);
            }
            if ((options & 0x80) && Add(ItUmts, ItModem, CheckK, CLoadStr(16363)))
                Check(ItUmts)->SetCheck(g.UMTS ? TRUE : FALSE);
            // PIN and PUK each need a bit in the model's options, whereas access point, user and
            // password are added for any GSM modem that gets here.
            if (options & 0x4)
                edit(ItPin, ItModem, CLoadStr(15196), CharText::Get(g.PIN), OT_EDIT_NUMERICAL | OT_EDIT_PASSWORD, 99);
            if (options & 0x2)
                edit(ItPuk, ItModem, QStringLiteral("PUK Code"), CharText::Get(g.PUK),
                     OT_EDIT_NUMERICAL | OT_EDIT_PASSWORD, 99);
            edit(ItApn, ItModem, CLoadStr(15199), CharText::Get(g.APN), 0, 49);
            edit(ItGsmUser, ItModem, CLoadStr(15197), CharText::Get(g.Username), 0, 99);
            edit(ItGsmPassword, ItModem, CLoadStr(15198), CharText::Get(g.Password), OT_EDIT_PASSWORD, 99);
        }
    }

    // 3. the controller's port for the receiver's data
    if (type == LinkTypeInternet) {
        // Reference and rover have separate port words. Bit 0x1 decides whether the group exists;
        // bit 0x2 adds the entry with port 0 in DataPorts.
        const std::uint32_t word = reference ? m.ReferenceDataPortOptions : m.RoverDataPortOptions;
        if ((word & 0x1) && Add(ItDataPortGroup, ItemCount, Plain, CLoadStr(15932)) &&
            Add(ItDataPort, ItDataPortGroup, ComboK, CLoadStr(15933))) {
            COptionTreeItemComboBox* c = Combo(ItDataPort);
            for (int port : DataPorts(word, p.Port.Port))
                AddEntry(c, port == 0 ? CLoadStr(15934) : QString::asprintf("COM%d", port), port);
            // A stored port equal to the receiver's port is not in the list, so the first entry is
            // selected instead. The profile keeps the old number until the page is saved.
            SelectExact(c, p.Internet.DataPort);
            if (c->GetCurSel() < 0 && c->GetCount() > 0)
                c->SetCurSel(0);
        }
    }

    // 4. the connection
    if (Add(ItConnection, ItemCount, Plain, CLoadStr(15935))) {
        if (COptionTreeItemComboBox* c = static_cast<COptionTreeItemComboBox*>(
                Add(ItMode, ItConnection, ComboK, CLoadStr(15936)))) {
            // Dereferencing FindMode is sound here, because ModeEntries returns just values for
            // which it found a row.
            for (int v : ModeEntries(type, p.Mode, m))
                AddEntry(c, ModeText(*FindMode(v)), v);
            SelectExact(c, StoredMode());
            // A mode the model does not offer gives way to the first at once.
            if (c->GetCurSel() < 0 && c->GetCount() > 0) {
                c->SetCurSel(0);
                // The commit has to come before UpdateItemVisibility at the end of the build. With
                // a stored mode that is not offered, that method would hide all mode items
                // although the list shows a valid mode.
                CommitMode();
            }
        }
        if (Add(ItNetworkRtk, ItConnection, ComboK, CLoadStr(15209))) {
            COptionTreeItemComboBox* c = Combo(ItNetworkRtk);
            AddEntry(c, CLoadStr(15210), 0);
            AddEntry(c, CLoadStr(15211), 1);
            AddEntry(c, QStringLiteral("i-MAX"), 2);
            AddEntry(c, QStringLiteral("MAX"), 3);
            AddEntry(c, QStringLiteral("VRS"), 4);
            AddEntry(c, QStringLiteral("FKP"), 5);
            SelectExact(c, p.Correction.Network);
        }
        // A reference sees the address but cannot type into it.
        edit(ItPppAddress, ItConnection, CLoadStr(15214), CharText::Get(p.PPP.IPAddress),
             reference ? OT_EDIT_READONLY : 0, 199);
        edit(ItPppPort, ItConnection, CLoadStr(15215), PortText(p.PPP.Port), OT_EDIT_NUMERICAL, 0);
        // Not built for a reference. The save skips missing edits, so a dial number stored earlier
        // survives.
        if (!reference)
            edit(ItDialNumber, ItConnection, CLoadStr(15201), CharText::Get(p.Mobile.DialNumber), 0, 29);
        if ((options & 0x200) && Add(ItDialRetry, ItConnection, ComboK, CLoadStr(15202))) {
            for (int i = 1; i <= 5; ++i)
                AddEntry(Combo(ItDialRetry), QString::number(i), i);
            SelectExact(Combo(ItDialRetry), p.Mobile.DialRetry);
        }
        const bool shortLists = p.Model == ModelShortLists;
        if ((options & 0x20) && Add(ItProtocol, ItConnection, ComboK, CLoadStr(15203))) {
            options_(ItProtocol, Protocols, shortLists ? 2 : int(std::size(Protocols)));
            SelectExact(Combo(ItProtocol), p.Mobile.GSM.Protocol);
        }
        if ((options & 0x8) && Add(ItDataRate, ItConnection, ComboK, CLoadStr(15204))) {
            if (shortLists)
                options_(ItDataRate, RatesShort, int(std::size(RatesShort)));
            else
                options_(ItDataRate, Rates, int(std::size(Rates)));
            // A stored rate that is not offered leaves the list without a selection, and the save
            // then keeps it. Rate 8 (19200), for example, survives a visit with RatesShort.
            SelectExact(Combo(ItDataRate), p.Mobile.GSM.DataRate);
        }
        if ((options & 0x10) && Add(ItElement, ItConnection, ComboK, CLoadStr(15205))) {
            AddEntry(Combo(ItElement), CLoadStr(15206), 0);
            AddEntry(Combo(ItElement), CLoadStr(15207), 1);
            SelectExact(Combo(ItElement), p.Mobile.GSM.Element);
        }
        // The three server groups are picked from the stored list, never typed.
        auto group = [&](Item item, const QString& label, int value) {
            if (Add(item, ItConnection, StaticK, label)) {
                Static(item)->SetStaticText(CLoadStr(value));
                // The button look marks the line as one to click; OnItemClicked then opens the
                // server list for it.
                Static(item)->SetButtonLook(TRUE);
                // Nothing is typed here, but the button is live.
                Static(item)->SetItemReadOnly(FALSE);
            }
        };
        // Created empty and read-only; FillSummaries supplies the text now and again after a
        // server is picked.
        auto summary = [&](Item item, Item parent, const QString& label) { Add(item, parent, StaticK, label); };
        group(ItNetwork, QStringLiteral("Network Settings"), 15941);
        summary(ItNetDescription, ItNetwork, QStringLiteral("Description"));
        summary(ItNetAddress, ItNetwork, CLoadStr(15214));
        summary(ItNetPort, ItNetwork, CLoadStr(15215));
        summary(ItNetGga, ItNetwork, CLoadStr(15937));
        summary(ItNetUser, ItNetwork, CLoadStr(15212));
        summary(ItNetPassword, ItNetwork, CLoadStr(15213));
        // Edits the same port that the network group above summarises: mode 128 has it typed here,
        // mode 4 takes it from the picked server.
        edit(ItNetworkPort, ItConnection, CLoadStr(15215), PortText(p.Network.Port), OT_EDIT_NUMERICAL, 0);
        group(ItCaster, CLoadStr(15940), 15941);
        summary(ItCasterDescription, ItCaster, CLoadStr(15942));
        summary(ItCasterAddress, ItCaster, CLoadStr(15214));
        summary(ItCasterPort, ItCaster, CLoadStr(15215));
        summary(ItCasterUser, ItCaster, CLoadStr(15212));
        summary(ItCasterPassword, ItCaster, CLoadStr(15213));
        // These edits and the caster summaries share the NTRIP fields of the profile. Mode 8 fills
        // them from a picked caster, modes 16, 512 and 8192 from typing.
        edit(ItNtripAddress, ItConnection, CLoadStr(15214), CharText::Get(p.NTRIP.IPAddress), 0, 199);
        edit(ItNtripPort, ItConnection, CLoadStr(15215), PortText(p.NTRIP.Port), OT_EDIT_NUMERICAL, 0);
        edit(ItNtripMountpoint, ItConnection, CLoadStr(15306), CharText::Get(p.NTRIP.CasterMountpoint), 0, 100);
        edit(ItNtripUser, ItConnection, CLoadStr(15212), CharText::Get(p.NTRIP.Username), 0, 99);
        edit(ItNtripPassword, ItConnection, CLoadStr(15213), CharText::Get(p.NTRIP.Password), OT_EDIT_PASSWORD, 99);
        // One set of NetServer fields serves modes 64, 1024 and 2048, so a value typed for one is
        // there for the others.
        edit(ItBaseAddress, ItConnection, CLoadStr(15214), CharText::Get(p.NetServer.IPAddress), 0, 199);
        edit(ItBasePort, ItConnection, CLoadStr(15215), PortText(p.NetServer.Port), OT_EDIT_NUMERICAL, 0);
        edit(ItBaseId, ItConnection, CLoadStr(15162), CharText::Get(p.NetServer.BaseID), 0, 99);
        group(ItIntRtk, QStringLiteral("intRTK Settings"), 15941);
        summary(ItIntRtkDescription, ItIntRtk, CLoadStr(15942));
        summary(ItIntRtkAddress, ItIntRtk, CLoadStr(15214));
        summary(ItIntRtkPort, ItIntRtk, CLoadStr(15215));
        summary(ItIntRtkUserId, ItIntRtk, QStringLiteral("User ID"));
        summary(ItIntRtkStationId, ItIntRtk, QStringLiteral("Station ID"));
        if (Add(ItDdnsProvider, ItConnection, ComboK, CLoadStr(16324))) {
            // The list shows the domain name, but the provider number 1 or 2 is stored, so a
            // domain changed in the settings does not affect the profile.
            AddEntry(Combo(ItDdnsProvider), DynamicDnsDomain(1), 1);
            AddEntry(Combo(ItDdnsProvider), DynamicDnsDomain(2), 2);
            SelectExact(Combo(ItDdnsProvider), p.DynamicDNS.Provider);
        }
        edit(ItDdnsHost, ItConnection, CLoadStr(16325), CharText::Get(p.DynamicDNS.HostName), 0, 199);
        edit(ItDdnsPort, ItConnection, CLoadStr(15215), PortText(p.DynamicDNS.Port), OT_EDIT_NUMERICAL, 0);
        edit(ItDdnsUser, ItConnection, CLoadStr(15212), CharText::Get(p.DynamicDNS.Username), 0, 99);
        edit(ItDdnsPassword, ItConnection, CLoadStr(15213), CharText::Get(p.DynamicDNS.Password), OT_EDIT_PASSWORD,
             99);
        if ((options & 0x800) && Add(ItDdnsMax, ItConnection, ComboK, CLoadStr(16326))) {
            for (int i = 1; i <= 10; ++i)
                AddEntry(Combo(ItDdnsMax), QString::number(i), i);
            SelectExact(Combo(ItDdnsMax), p.DynamicDNS.ConnectionsMax);
        }
    }
    FillSummaries();
    // Runs before the tree is shown again, so items of other modes never appear, not even briefly.
    UpdateItemVisibility();
    m_tree.ExpandAll();
    m_tree.ShowWindow(SW_SHOW);
    m_tree.PostUpdate();
}

// Copies the server data from the profile into the read-only lines. Passwords pass through Masked
// first, and an NMEA value of 0 gets an extra text behind the GGA line.
void CPageGPSCfgMod::FillSummaries()
{
    const structProfileG2& p = Profile();
    auto set = [this](Item item, const QString& text) {
        // The lines may not have been built, in which case nothing is set.
        if (COptionTreeItemStatic* s = Static(item))
            s->SetStaticText(text);
    };
    set(ItNetDescription, CharText::Get(p.Network.Description));
    set(ItNetAddress, CharText::Get(p.Network.IPAddress));
    set(ItNetPort, PortText(p.Network.Port));
    set(ItNetGga, CLoadStr(15938) + (p.Network.NMEA == 0 ? CLoadStr(15939) : QString()));
    set(ItNetUser, CharText::Get(p.Network.Username));
    set(ItNetPassword, Servers::Masked(CharText::Get(p.Network.Password)));
    set(ItCasterDescription, CharText::Get(p.NTRIP.Description));
    set(ItCasterAddress, CharText::Get(p.NTRIP.IPAddress));
    set(ItCasterPort, PortText(p.NTRIP.Port));
    set(ItCasterUser, CharText::Get(p.NTRIP.Username));
    set(ItCasterPassword, Servers::Masked(CharText::Get(p.NTRIP.Password)));
    set(ItIntRtkDescription, CharText::Get(p.intRTK.Description));
    set(ItIntRtkAddress, CharText::Get(p.intRTK.IPAddress));
    set(ItIntRtkPort, PortText(p.intRTK.Port));
    set(ItIntRtkUserId, CharText::Get(p.intRTK.UserID));
    set(ItIntRtkStationId, CharText::Get(p.intRTK.StationID));
}

// ---------------------------------------------------------------- visibility

void CPageGPSCfgMod::UpdateItemVisibility()
{
    const structProfileG2& p = Profile();
    const bool reference = p.Mode == 16;
    const int type = p.Correction.Mode;
    // Read from the profile and not from the list, so CommitMode has to run before this method
    // after a change.
    const int mode = StoredMode();
    // Link type 1024 knows only these modes; any other hides every mode item.
    // A model that offers no mode for the link shows none of their items either.
    const std::vector<int> offered = ModeEntries(type, p.Mode, Model());
    // False also for the other link types, whose list of offered modes is empty; then the sweep
    // hides all mode items.
    const bool known = std::find(offered.begin(), offered.end(), mode) != offered.end() &&
                       (type == LinkTypeModem ||
                        (type == LinkTypeInternet && (mode == 2 || mode == 4 || mode == 8 || mode == 16 || mode == 512)));
    for (Item i : ModeItems)
        SetShown(i, known && ModeShows(mode, i, reference));
    // Must follow the sweep: ModeShows has no case for this item and reports it hidden, and here
    // it is turned on again for modes 4 and 8.
    SetShown(ItNetworkRtk, known && (mode == 4 || mode == 8) && HasNetworkRtk());

    // A receiver that reports its modems takes GSM settings only for a device with a SIM.
    bool gsm = true;
    // For other models the GSM items stay shown. The index is checked on both ends because no
    // device may be selected or the copy may be empty.
    if (UsesReportedModems())
        gsm = m_selectedDevice >= 0 && m_selectedDevice < int(m_devices.size()) &&
              m_devices[size_t(m_selectedDevice)].m_Ints[2] == 1;
    for (Item i : GsmItems)
        SetShown(i, gsm);

    if (COptionTreeItemEdit* id = Edit(ItBaseId)) {
        // In mode 2048 a reference sees its id but cannot change it. Both the edit and its tree
        // item are switched, and switched back when the mode changes.
        const BOOL readOnly = reference && mode == 2048 ? TRUE : FALSE;
        id->SetReadOnly(readOnly);
        id->SetItemReadOnly(readOnly);
    }
    m_tree.RefreshList();
    m_tree.PostUpdate();
}

// ------------------------------------------------------------ notifications

void CPageGPSCfgMod::CommitMode()
{
    // A negative value means that nothing is selected; the stored mode is then left as it is.
    const int value = SelectedData(Combo(ItMode));
    if (value < 0)
        return;
    structProfileG2& p = Profile();
    if (p.Correction.Mode == LinkTypeModem)
        p.Mobile.Mode = value;
    else if (p.Correction.Mode == LinkTypeInternet)
        p.Internet.Mode = value;
}

// Stores the make where the model keeps it: as the marked device in the driver for reported
// modems, otherwise as the sub type in the profile.
void CPageGPSCfgMod::CommitMake()
{
    COptionTreeItemComboBox* c = Combo(ItMake);
    if (!c || c->GetCurSel() < 0)
        return;
    const int value = SelectedData(c);
    if (UsesReportedModems()) {
        // Without a receiver there is no device to mark and nothing is stored.
        G2Base* driver = Driver();
        if (!driver)
            return;
        driver->m_MobileConfig.SelectDevice(value);
        // Kept in step with the driver, because UpdateItemVisibility looks up the new device under
        // this index to decide on the GSM items.
        m_selectedDevice = value;
    } else {
        Profile().Mobile.ModelSubType = value;
    }
}

// The text a field had when last stored, used to undo a refused entry. Items with neither a port
// nor a text field give an empty string.
QString CPageGPSCfgMod::StoredText(Item item) const
{
    structProfileG2& p = Profile();
    if (std::uint16_t* port = PortOf(p, item))
        return PortText(*port);
    const TextField f = TextOf(p, item);
    return f.data ? QString::fromUtf8(f.data, qsizetype(strnlen(f.data, f.capacity))) : QString();
}

// Returns 0 for an acceptable value, otherwise the id of the text that explains the refusal.
// Typing and saving share this check, so both apply the same rules.
int CPageGPSCfgMod::Refusal(Item item) const
{
    const COptionTreeItemEdit* e = Edit(item);
    if (!e)
        return 0;
    const QString text = e->GetEditText();
    if (PortOf(Profile(), item)) {
        int port = 0;
        return Servers::ReadPort(text, &port) ? 0 : Servers::TextPortRefused;
    }
    // Handled before the general test because mount points have their own naming rule and their
    // own message. An empty name passes, so the field may be left open.
    if (item == ItNtripMountpoint)
        return text.isEmpty() || G2IsSafeMountpointName(text) ? 0 : TextBadMountpoint;
    // Reached by the remaining text fields; an item without one returns an empty TextField, whose
    // flag is false, and is accepted.
    if (TextOf(Profile(), item).command)
        return Servers::CommandTextRefusal(text);
    return 0;
}

// Mode and make are committed immediately because other items depend on them. An edit is just
// checked here: an accepted value stays in the tree until the save, and other lists are not read
// before then either.
void CPageGPSCfgMod::OnItemChanged(COptionTreeItem* item)
{
    const Item which = ItemOf(item);
    if (which == ItMode) {
        // Commit first, since UpdateItemVisibility reads the mode from the profile.
        CommitMode();
        UpdateItemVisibility();
    } else if (which == ItMake) {
        CommitMake();
        UpdateItemVisibility();
    } else if (which != ItemCount && Edit(which)) {
        // Refused as typed: the field shows what the profile holds again.
        if (const int refusal = Refusal(which)) {
            Message(refusal);
            Edit(which)->SetEditText(StoredText(which));
        }
    }
}

// Lets the user pick a stored server and copies its data into the profile: type 2 fills Network,
// type 1 NTRIP, and the remaining type intRTK.
void CPageGPSCfgMod::RunServers(int type)
{
    G2* manager = m_config.GetManager();
    if (!manager)
        return;
    structProfileG2& p = Profile();
    {
        // The inner block ends the list dialog before the settings are written.
        Servers dlg(*manager, this);
        // Null means that no server was picked, and the profile stays as it is.
        if (const G2CorrectionServer* s = dlg.DoModalForType(type)) {
            const auto port = std::uint16_t(s->Port);
            if (type == 2) {
                CharText::Set(p.Network.Description, s->Description);
                CharText::Set(p.Network.IPAddress, s->Address);
                p.Network.Port = port;
                p.Network.NMEA = s->GGA;
                CharText::Set(p.Network.Username, s->Username);
                CharText::Set(p.Network.Password, s->Password);
            } else if (type == 1) {
                // Another caster's mount point means nothing at this one.
                if (s->Address != CharText::Get(p.NTRIP.IPAddress) || port != p.NTRIP.Port)
                    std::memset(p.NTRIP.CasterMountpoint, 0, sizeof p.NTRIP.CasterMountpoint);
                CharText::Set(p.NTRIP.Description, s->Description);
                CharText::Set(p.NTRIP.IPAddress, s->Address);
                p.NTRIP.Port = port;
                CharText::Set(p.NTRIP.Username, s->Username);
                CharText::Set(p.NTRIP.Password, s->Password);
                // The edit keeps a text of its own. Without this it would still hold the old mount
                // point, and a save after switching to mode 16 would write that name back.
                if (COptionTreeItemEdit* e = Edit(ItNtripMountpoint))
                    e->SetEditText(CharText::Get(p.NTRIP.CasterMountpoint));
            } else {
                CharText::Set(p.intRTK.Description, s->Description);
                CharText::Set(p.intRTK.IPAddress, s->Address);
                p.intRTK.Port = port;
                CharText::Set(p.intRTK.UserID, s->UserID);
                CharText::Set(p.intRTK.StationID, s->StationID);
            }
            FillSummaries();
        }
    }
    // The list may have changed even without a pick.
    SaveSettings();
}

// The three group lines open the server list for their type. Their summary lines cannot be edited,
// so a click there brings up a message instead.
void CPageGPSCfgMod::OnItemClicked(COptionTreeItem* item)
{
    switch (ItemOf(item)) {
    case ItNetwork: RunServers(2); break;
    case ItCaster: RunServers(1); break;
    case ItIntRtk: RunServers(3); break;
    case ItNetDescription: case ItNetAddress: case ItNetPort: case ItNetGga: case ItNetUser: case ItNetPassword:
        Message(TextNetworkSummary);
        break;
    case ItCasterDescription: case ItCasterAddress: case ItCasterPort: case ItCasterUser: case ItCasterPassword:
        Message(TextCasterSummary);
        break;
    case ItIntRtkDescription: case ItIntRtkAddress: case ItIntRtkPort: case ItIntRtkUserId:
    case ItIntRtkStationId:
        Message(TextIntRtkSummary);
        break;
    // Leaves before the update below, which is needed just for the clicks handled above.
    default: return;
    }
    m_tree.PostUpdate();
}

LRESULT CPageGPSCfgMod::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (note->hdr.idFrom == OT_TREE_ID) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED) {
                // A change without an item is consumed but otherwise ignored, since OnItemChanged
                // has to know which slot it concerns.
                if (note->otiItem)
                    OnItemChanged(note->otiItem);
                return 0;
            }
            if (int(note->hdr.code) == OTN_CLICK) {
                OnItemClicked(note->otiItem);
                return 0;
            }
        }
    }
    // Messages from other controls and further notification codes of the tree go to the base
    // class.
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// ------------------------------------------------------------------ closing

COptionTreeItem* CPageGPSCfgMod::SaveToProfile(int* refusal)
{
    structProfileG2& p = Profile();
    // The pass goes on after a refusal, so valid fields are stored even when the page then stays
    // open. The first refused item is kept for the caller to select.
    COptionTreeItem* refused = nullptr;
    int why = 0;
    // A missing list or one without a selection leaves the profile value alone.
    auto list = [this](Item item, int* into) {
        if (COptionTreeItemComboBox* c = Combo(item); c && c->GetCurSel() >= 0)
            *into = SelectedData(c);
    };
    auto check = [this](Item item, int* into) {
        if (COptionTreeItemCheckBox* c = Check(item))
            *into = c->GetCheck() ? 1 : 0;
    };
    // A refused value is not stored; the first one is reported.
    auto text = [&](Item item) {
        COptionTreeItemEdit* e = Edit(item);
        if (!e)
            return;
        if (const int r = Refusal(item)) {
            if (!refused) {
                refused = e;
                why = r;
            }
            return;
        }
        const TextField f = TextOf(p, item);
        if (f.data)
            CharText::Set(f.data, f.capacity, e->GetEditText());
    };
    // Parses the number itself instead of calling Refusal, because it needs the value as well as
    // the verdict; ReadPort decides in both places.
    auto port = [&](Item item) {
        COptionTreeItemEdit* e = Edit(item);
        int value = 0;
        if (!e)
            return;
        if (!Servers::ReadPort(e->GetEditText(), &value)) {
            if (!refused) {
                refused = e;
                why = Servers::TextPortRefused;
            }
            return;
        }
        *PortOf(p, item) = std::uint16_t(value);
    };

    // Stored before the fields so that they are saved under the mode the user sees.
    if (Combo(ItMode))
        CommitMode();
    CommitMake();
    check(ItAntenna, &p.Mobile.AntennaExt);
    list(ItDataPort, &p.Internet.DataPort);
    list(ItProtocol, &p.Mobile.GSM.Protocol);
    list(ItDataRate, &p.Mobile.GSM.DataRate);
    list(ItElement, &p.Mobile.GSM.Element);
    list(ItBand, &p.Mobile.GSM.Band);
    check(ItUmts, &p.Mobile.GSM.UMTS);
    // The order of these calls decides which refusal is reported: with a bad PIN and a bad base
    // port, the user is sent to the PIN.
    text(ItPin);
    text(ItPuk);
    text(ItGsmUser);
    text(ItGsmPassword);
    text(ItApn);
    list(ItNetworkRtk, &p.Correction.Network);
    text(ItPppAddress);
    port(ItPppPort);
    text(ItDialNumber);
    list(ItDialRetry, &p.Mobile.DialRetry);
    // Hidden edits never overwrite what a server group has set.
    for (Item i : {ItNetworkPort, ItNtripPort})
        if (IsItemShown(i))
            port(i);
    for (Item i : {ItNtripAddress, ItNtripMountpoint, ItNtripUser, ItNtripPassword})
        if (IsItemShown(i))
            text(i);
    // Saved even while hidden, which is harmless because RunServers does not write to NetServer.
    text(ItBaseAddress);
    port(ItBasePort);
    text(ItBaseId);
    list(ItDdnsProvider, &p.DynamicDNS.Provider);
    text(ItDdnsHost);
    port(ItDdnsPort);
    text(ItDdnsUser);
    text(ItDdnsPassword);
    list(ItDdnsMax, &p.DynamicDNS.ConnectionsMax);
    // The reason is optional: a caller may pass null and look at the returned item alone.
    if (refusal)
        *refusal = why;
    // Null means that all values were accepted.
    return refused;
}

// Checks the stored profile, so it must run after SaveToProfile. It applies to the modem link;
// other link types pass at once.
bool CPageGPSCfgMod::ValidateSettings()
{
    const structProfileG2& p = Profile();
    if (p.Correction.Mode != LinkTypeModem)
        return true;
    // With this bit the model accepts host names, and an address is then not required to be a
    // numeric IP address.
    const bool hostNames = (Model().ModemOptions & 0x1) != 0;
    auto badAddress = [hostNames](const char* field, std::size_t n) {
        const QString address = QString::fromUtf8(field, qsizetype(strnlen(field, n)));
        // An empty address passes. Without the host name bit, a name such as base1 fails and leads
        // to the question below.
        return !hostNames && !address.isEmpty() && !G2Internet::IsValidIpAddress(address);
    };
    int failure = 0;
    COptionTreeItem* item = nullptr;
    // Looks at the fields of the active mode alone; values left over from other modes do not hold
    // up closing.
    switch (p.Mobile.Mode) {
    case 4:
        if (badAddress(p.Network.IPAddress, sizeof p.Network.IPAddress)) {
            failure = TextBadAddress;
            item = m_items[ItNetAddress];
        }
        break;
    case 8: case 16: case 512:
        if (badAddress(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress))
            failure = TextBadAddress;
        break;
    case 32:
        if (badAddress(p.PPP.IPAddress, sizeof p.PPP.IPAddress)) {
            failure = TextBadAddress;
            item = m_items[ItPppAddress];
        }
        break;
    case 64:
        // Just the first character is tested: 7abc passes, while abc and an empty id, which starts
        // with the terminator, do not.
        if (!(p.NetServer.BaseID[0] >= '0' && p.NetServer.BaseID[0] <= '9')) {
            failure = TextBadBaseId;
            item = m_items[ItBaseId];
        }
        break;
    default: break;
    }
    if (!failure)
        return true;
    // The user may keep the value: the question's right-hand answer passes.
    if (CPrompt(GetTitle(), this).AskYesNo(CLoadStr(failure) + CLoadStr(TextCorrect)) != 1)
        return true;
    // Answer 1 brings the user back to correct the value; returning false keeps the page open.
    SelectItem(item);
    return false;
}

// Scrolls to the item and makes it the selected one. Null is allowed and leaves the tree alone, as
// a failed check need not name an item.
void CPageGPSCfgMod::SelectItem(COptionTreeItem* item)
{
    if (!item)
        return;
    m_tree.EnsureVisible(item);
    m_tree.SelectItems(nullptr, FALSE);
    m_tree.SetSelectedItem(item);
    m_tree.RefreshList();
}

// The saving way out of the page. It closes with IDOK once the fields were accepted and the check
// was passed or overruled by the user.
void CPageGPSCfgMod::OnCancel()
{
    if (!m_tree.IsCreated()) {
        Close(IDCANCEL);
        return;
    }
    int refusal = 0;
    if (COptionTreeItem* refused = SaveToProfile(&refusal)) {
        // The reason is shown before the jump to the field, and the page stays open with the typed
        // text still in place.
        Message(refusal);
        SelectItem(refused);
        return;
    }
    if (!ValidateSettings())
        return;
    // The profile already holds the new values here; this step writes them to the settings file.
    SaveSettings();
    Close(IDOK);
}

void CPageGPSCfgMod::Message(int text)
{
    CPrompt(GetTitle(), this).ShowMessage(CLoadStr(text), QString(), QString(), XGDlg::ImageOk,
                                          XGDlg::ImageOkDisabled);
}

// Does nothing when there is no application object or it has no settings; the changes then live on
// in the profile in memory alone.
void CPageGPSCfgMod::SaveSettings()
{
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

// Common exit for success and failure. The result is recorded before the dialog ends, so it can
// still be asked for afterwards.
void CPageGPSCfgMod::Close(int result)
{
    m_closedWith = result;
    // IDOK goes through the base class handler, and other results end the dialog directly.
    if (result == IDOK)
        CXGDialog::OnOK();
    else
        EndDialog(result);
}

void CPageGPSCfgMod::OnPaint(CDC& dc)
{
    // Read before the base class paints, so it tells whether a layout was due when this paint
    // began.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // Moving the tree during each paint would be wasted work, so it happens after a new layout or
    // when m_relayout asks for it.
    if (!m_tree.IsCreated() || !(base || m_relayout))
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    // Fits the tree between header and button bar with a small margin. For a client height of 400,
    // a header of 40 and a bar of 50, it starts at 41 and is 307 high. The lower limit of 1 keeps
    // the height positive in a very small window.
    m_tree.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(1, bottom - top - 3));
    m_relayout = false;
}
