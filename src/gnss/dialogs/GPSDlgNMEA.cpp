/*
 * Edits the receiver's NMEA output through a tree of lists that offer only what the model's bit
 * masks allow. OnInitDialog reads the current setup into m_values, laid out as version, port, baud
 * and then the rates, and FillTree turns it into rows whose pointers are kept in m_items. On OK,
 * Apply collects one value per setting through Chosen, which uses m_items to tell a row that was
 * not offered from one left unselected, and sends them all in one driver call. The rate index ties
 * everything together: the same number selects the tree row, the m_values slot and the driver
 * argument.
 */
#include "gnss/dialogs/GPSDlgNMEA.h"

#include "messages/RegisteredMessages.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2WaitCursor.h"
#include "gnss/dialogs/TreePageItems.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

using namespace treepage;

namespace {

// A text shown to the user and the bit that stands for it in the model's mask. For versions, bauds
// and rates the bit is also the value exchanged with the driver; message bits are first turned
// into an index.
struct Named
{
    const char* name;
    int value;
};

// The platform's baud bits: 57600 has the higher bit and stands before 115200.
constexpr Named kBauds[] = {{"1200", 0x40},    {"2400", 0x100},   {"4800", 0x200},    {"9600", 0x800},
                            {"19200", 0x2000}, {"38400", 0x4000}, {"57600", 0x40000}, {"115200", 0x20000}};

// Fastest to slowest.
constexpr Named kRates[] = {
    {"20 Hz", 1},         {"10 Hz", 2},          {"5 Hz", 4},           {"2 Hz", 8},
    {"1 sec", 0x10},      {"2 sec", 0x20},       {"3 sec", 0x800},      {"4 sec", 0x1000},
    {"5 sec", 0x40},      {"6 sec", 0x2000},     {"10 sec", 0x80},      {"12 sec", 0x4000},
    {"15 sec", 0x100},    {"20 sec", 0x8000},    {"30 sec", 0x200},     {"1 min", 0x400},
    {"2 min", 0x10000},   {"3 min", 0x20000},    {"4 min", 0x40000},    {"5 min", 0x80000},
    {"6 min", 0x100000},  {"10 min", 0x200000},  {"12 min", 0x400000},  {"15 min", 0x800000},
    {"20 min", 0x1000000}, {"30 min", 0x2000000}, {"1 hour", 0x4000000}};

// Tree order; the value is the message's bit, 1 << its rate index.
constexpr Named kMessages[] = {{"GGA", 0x2},  {"GLL", 0x20}, {"GNS", 0x40}, {"GSA", 0x4}, {"GST", 0x100},
                               {"GSV", 0x8},  {"RMC", 0x80}, {"VTG", 0x10}, {"ZDA", 0x1}};

// Keeps the order of the table, not of the bits, so the tables decide how the lists read. Mask
// 0xA00 on kBauds gives 4800 (0x200) and 9600 (0x800); a mask of 0 gives an empty list.
template <std::size_t N>
CGPSDlgNMEA::Entries Offered(const Named (&table)[N], std::uint32_t mask)
{
    CGPSDlgNMEA::Entries out;
    for (const Named& n : table)
        if (mask & std::uint32_t(n.value))
            out.append({QString::fromLatin1(n.name), n.value});
    return out;
}

// Position of a single set bit: ZDA 0x1 gives 0, GST 0x100 gives 8. Each kMessages entry has its
// bit within RateCount, so the final 0 is not reached for them.
int RateIndex(int bit)
{
    for (int i = 0; i < CGPSDlgNMEA::RateCount; ++i)
        if (bit == 1 << i)
            return i;
    return 0;
}

} // namespace

CGPSDlgNMEA::Entries CGPSDlgNMEA::VersionEntries(const G2ReceiverModel& model)
{
    return Offered({{"4.0", 1}, {"4.1", 2}}, model.NmeaVersions);
}

CGPSDlgNMEA::Entries CGPSDlgNMEA::PortEntries(const G2ReceiverModel& model)
{
    Entries out;
    for (int k = 0; k < 7; ++k) {
        // Port names count from 0 but their bits start at 2: name 0 has value 2, name 6 has value
        // 0x80.
        const int value = 1 << (k + 1);
        if (model.NmeaPorts & std::uint32_t(value))
            out.append({model.PortNames[k], value});
    }
    return out;
}

CGPSDlgNMEA::Entries CGPSDlgNMEA::BaudEntries(const G2ReceiverModel& model)
{
    return Offered(kBauds, model.NmeaBauds);
}

CGPSDlgNMEA::Entries CGPSDlgNMEA::RateEntries(const G2ReceiverModel& model)
{
    // Off comes first whatever the mask says, so a message can be silenced even if the model lists
    // no rates.
    Entries out{{CLoadStr(TextOff), 0}};
    out.append(Offered(kRates, model.NmeaRates));
    return out;
}

// Swaps each message's bit for its index, since FillTree adds that index to ItZda and to the start
// of the rates in m_values.
QList<std::pair<QString, int>> CGPSDlgNMEA::Messages(const G2ReceiverModel& model)
{
    QList<std::pair<QString, int>> out;
    for (const auto& [name, bit] : Offered(kMessages, model.NmeaMessages))
        out.append({name, RateIndex(bit)});
    return out;
}

CGPSDlgNMEA::CGPSDlgNMEA(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager)
{
    MapMessage(QvMessages().G2_Message, [this](WPARAM w, LPARAM l) { return OnGnssMessage(w, l); });
}

CGPSDlgNMEA::~CGPSDlgNMEA() = default;

const G2ReceiverModel& CGPSDlgNMEA::Model() const
{
    return m_g2.GetConfig().GetCurrentModel();
}

BOOL CGPSDlgNMEA::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    int read = 0;
    if (G2Base* driver = m_g2.GetDriver()) {
        G2WaitCursor wait;
        int* v = m_values;
        // The driver writes straight into the array, so the argument order here fixes the layout
        // that FillTree and Apply index.
        read = driver->GetNmeaOutput(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                     &v[11]);
    }
    if (read != 1) {
        // A missing driver counts as a failed read.
        CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextNotRead));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Created only after a successful read. Until m_treeMade is set, OnPaint and OnGnssMessage
    // leave the tree alone.
    if (!CreateDialogTree(m_tree, *this, IdTree)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_treeMade = true;
    FillTree();
    return TRUE;
}

void CGPSDlgNMEA::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // m_relayout stays set until the tree exists, so the first paint after its creation places it
    // even if the base layout is already done.
    if ((base || m_relayout) && m_treeMade) {
        PlaceDialogTree(m_tree, *this);
        m_relayout = false;
    }
}

void CGPSDlgNMEA::AddRateChoices(COptionTreeItemComboBox* combo, int rate)
{
    for (const auto& [text, value] : RateEntries(Model()))
        AddEntry(combo, text, value);
    SelectExact(combo, rate);
}

void CGPSDlgNMEA::FillTree()
{
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The rows were just deleted, so the old pointers must go. A null entry afterwards also tells
    // Chosen that the row is not offered.
    for (auto*& i : m_items)
        i = nullptr;
    const G2ReceiverModel& model = Model();
    auto list = [&](Item which, COptionTreeItem* parent, const QString& label, const Entries& entries, int value) {
        COptionTreeItemComboBox* combo = Combo(m_items[which] = Insert(m_tree, COptionTreeItem::KindComboBox, parent, label));
        for (const auto& [text, data] : entries)
            AddEntry(combo, text, data);
        SelectExact(combo, value);
    };
    COptionTreeItem* settings = m_items[ItSettings] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, CLoadStr(TextSettings));
    if (settings) {
        // Version and baud rows appear only if the model has choices for them; the port row is
        // there regardless.
        if (model.NmeaVersions != 0)
            list(ItVersion, settings, CLoadStr(TextVersion), VersionEntries(model), m_values[0]);
        list(ItPort, settings, CLoadStr(TextPort), PortEntries(model), m_values[1]);
        if (model.NmeaBauds != 0)
            list(ItBaud, settings, CLoadStr(TextBaud), BaudEntries(model), m_values[2]);
    }
    COptionTreeItem* messages = m_items[ItMessages] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, CLoadStr(TextMessages));
    if (settings && messages) {
        for (const auto& [name, index] : Messages(model)) {
            // GGA has index 1, so its row is ItZda + 1 = ItGga and its rate is m_values[4].
            const Item which = Item(ItZda + index);
            COptionTreeItemComboBox* combo =
                Combo(m_items[which] = Insert(m_tree, COptionTreeItem::KindComboBox, messages, name));
            AddRateChoices(combo, m_values[3 + index]);
        }
    }
    m_tree.ExpandAll();
    m_tree.ShowWindow(SW_SHOW);
    m_tree.PostUpdate();
}

// Gives missing if the tree has no such row and unselected if the row has no selection. The test
// is for below 0 because 0 is a real choice, the rate Off.
int CGPSDlgNMEA::Chosen(Item which, int missing, int unselected) const
{
    COptionTreeItemComboBox* combo = Combo(m_items[which]);
    if (!combo)
        return missing;
    // A list the receiver's value did not match, left so by the user,
    // keeps what the receiver reported.
    const int value = SelectedData(combo);
    return value < 0 ? unselected : value;
}

int CGPSDlgNMEA::Apply()
{
    // Settings without a row are sent as 0, except the port, which is sent as 1.
    const int version = Chosen(ItVersion, 0, m_values[0]);
    const int port = Chosen(ItPort, 1, m_values[1]);
    const int baud = Chosen(ItBaud, 0, m_values[2]);
    int rates[RateCount];
    for (int i = 0; i < RateCount; ++i)
        rates[i] = Chosen(Item(ItZda + i), 0, m_values[3 + i]);
    // Both sides are port bits, so port 4 matches an own-port mask of 4 or 6. The question comes
    // before the driver call, so declining changes nothing on the receiver.
    const bool ownPort = (std::uint32_t(port) & Model().NmeaOwnPort) != 0;
    if (ownPort && CPrompt(GetTitle(), this).AskYesNo(CLoadStr(TextOwnPort), 1) != 1)
        return DeclinedOwnPort;
    int result = NotSent;
    if (G2Base* driver = m_g2.GetDriver()) {
        G2WaitCursor wait;
        result = driver->SetNmeaOutput(version, port, baud, rates[0], rates[1], rates[2], rates[3], rates[4],
                                       rates[5], rates[6], rates[7], rates[8]) == 1
                     ? SentOk
                     : NotSent;
    }
    // The receiver's port to the controller has changed, whether or not it
    // confirmed: the link cannot be trusted any more.
    if (ownPort)
        m_g2.Disconnect(0, 0);
    return result;
}

// Settings are saved and the dialog closed only after the driver confirmed. A failed send shows a
// notice and leaves the dialog open, and a declined port question returns to it without a message.
void CGPSDlgNMEA::OnOK()
{
    switch (Apply()) {
    case SentOk:
        if (CQVBaseApp* app = DlgBaseApp())
            if (CSettingsXML* settings = app->GetSettingsXml())
                settings->Save();
        EndDialog(IDOK);
        break;
    case NotSent:
        CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextNotSent));
        break;
    default:
        break;
    }
}

// Just redraws the tree; neither message parameter is looked at.
LRESULT CGPSDlgNMEA::OnGnssMessage(WPARAM, LPARAM)
{
    if (m_treeMade)
        m_tree.PostUpdate();
    return 0;
}

int RunNmeaOutputDialog(G2& manager, CWnd* parent)
{
    CGPSDlgNMEA dialog(manager, parent);
    return int(dialog.DoModal());
}
