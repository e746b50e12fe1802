/*
 * Lets the user choose how corrections reach the receiver, and starts or stops that link. An
 * option tree edits the working profile in place: FillItems rebuilds the lists from the receiver
 * model and the profile, repeating while a stored value must be replaced, and UpdateVisibility
 * then hides the rows that do not apply. Tree notifications enter through WindowProc and are
 * written by OnItemChanged and CommitList, which usually stop a running link as well. OnInitDialog
 * sets m_pConfig, which must be there before the profile or model is read. OK saves the profile
 * before asking the driver to start the link.
 */
#include "gnss/config/pages/PageGPSCfgLnk.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structRTCMTransformationG2.h"
#include "gnss/config/structRawLoggingG2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/config/pages/PageGPSCfgSen.h"
#include "gnss/dialogs/TreePageItems.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GPSDlgNTRIP.h"
#include "link/CGPSSerial.h"
#include "ui/bluetooth/BTDeviceListDlg.h"
#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

namespace {

constexpr int TextClickHere = 16636;
// One byte less than the field, so a name of full length still ends in a zero.
constexpr int LogNameCapacity = int(sizeof structRawLoggingG2{}.Filename) - 1;

// The longest log-file name the model takes, never more than the field holds.
int LogNameLimit(const G2ReceiverModel& model)
{
    // A model limit of zero or less counts as not given and yields the field's own capacity.
    return model.MaxFileNameLength > 0 ? qMin(model.MaxFileNameLength, LogNameCapacity) : LogNameCapacity;
}

// One choice the model may support. The bit is tested against a mask of the model, and in most
// tables it is also the value stored; text is a string id, except in Bauds, where it is the rate
// itself.
struct Entry
{
    std::uint32_t bit;
    int text;
};

// Radio kinds in the order the list offers them.
constexpr Entry Radios[] = {
    {0x2, 27276},      {0x2000000, 27200}, {0x4000, 27281},    {0x4, 27282},      {0x200000, 27200},
    {0x10000, 27198},  {0x8, 27279},       {0x10, 27279},      {0x4000000, 27279}, {0x20, 27279},
    {0x40, 27279},     {0x20000, 27279},   {0x800, 27277},     {0x1000, 27277},   {0x40000, 27277},
    {0x2000, 27277},   {0x80, 27274},      {0x100, 27278},     {0x200, 27280},    {0x80000, 35558},
    {0x8000000, 35558}, {0x8000, 35558},   {0x1000000, 35558},
};
constexpr Entry Modems[] = {{2, 27176}, {4, 27175}, {8, 27165}};
// Here the number is both shown and stored, and the bit serves just to test the model's mask. Bits
// do not rise with the rates, so the order of the array decides the order of the list.
constexpr Entry Bauds[] = {{0x10, 300},     {0x20, 600},     {0x40, 1200},    {0x100, 2400},   {0x200, 4800},
                           {0x800, 9600},   {0x1000, 14400}, {0x2000, 19200}, {0x4000, 38400}, {0x8000, 56000},
                           {0x40000, 57600}, {0x10000, 128000}, {0x20000, 115200}};

// Link types without a device of their own.
bool Deviceless(int type)
{
    // The types left out, 4, 8, 32 and 1024, are those for which OnItemClicked opens a device
    // editor. A new type with an editor has to be handled in both places.
    return type == 1 || type == 2 || type == 16 || type == 128 || type == 256 || type == 4096;
}

// The reference-id range of a correction format.
void IdRange(int format, int* first, int* last)
{
    *first = 0;
    // Format 4 gives 0 to 31, while format 16 gives 1 to 31, leaving out 0. A format not listed
    // gives 0 to 0, so the list then holds the single id 0, after the any-id entry on a rover.
    switch (format) {
    case 1: case 0x4000: *last = 1023; break;
    case 2: case 32: case 64: case 2048: case 8192: *last = 4095; break;
    case 4: case 8: case 4096: *last = 31; break;
    case 16: case 512: *first = 1; *last = 31; break;
    case 128: *first = 1; *last = 1023; break;
    default: *last = 0; break;
    }
}

using treepage::AddEntry;
using treepage::SelectedData;

} // namespace

CPageGPSCfgLnk::CPageGPSCfgLnk(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager) {}

CPageGPSCfgLnk::~CPageGPSCfgLnk() = default;

structProfileG2& CPageGPSCfgLnk::Profile() const
{
    // Callers get the live profile, not a copy, so an edit on this page takes effect there at once
    // and there is nothing to apply later. m_pConfig must already be set.
    return m_pConfig->WorkingProfile;
}

const G2ReceiverModel& CPageGPSCfgLnk::Model() const
{
    return m_pConfig->GetCurrentModel();
}

G2Base* CPageGPSCfgLnk::Driver() const
{
    // Fetched anew on each call instead of being kept, and null when there is no driver, so
    // callers test the result before using it.
    return m_g2.GetDriver();
}

int CPageGPSCfgLnk::LinkType() const
{
    return Profile().Correction.Mode;
}

bool CPageGPSCfgLnk::IsReference() const
{
    // Goes by the profile's mode, where anything but 16 is treated as a rover. The id row in
    // UpdateVisibility goes by the application's running instrument type instead.
    return Profile().Mode == 16;
}

CBTDeviceCollection* CPageGPSCfgLnk::PairedDevices() const
{
    return StoredBluetoothDevices();
}

COptionTreeItemComboBox* CPageGPSCfgLnk::Combo(Item item) const
{
    return treepage::Combo(m_items[item]);
}

COptionTreeItemCheckBox* CPageGPSCfgLnk::Check(Item item) const
{
    return treepage::Check(m_items[item]);
}

COptionTreeItemEdit* CPageGPSCfgLnk::LogNameEdit() const
{
    return treepage::Edit(m_items[ItLogName]);
}

bool CPageGPSCfgLnk::IsItemShown(Item item) const
{
    return treepage::IsShown(m_items[item]);
}

CPageGPSCfgLnk::Item CPageGPSCfgLnk::ItemOf(const COptionTreeItem* item) const
{
    // ItemCount stands for a row that is not one of this page's, and OnItemChanged drops such
    // notifications.
    return Item(treepage::IndexOf(m_items, ItemCount, item));
}

void CPageGPSCfgLnk::SetShown(Item item, bool shown)
{
    treepage::SetShown(m_items[item], shown);
}

// ------------------------------------------------------------------ building

BOOL CPageGPSCfgLnk::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextStart), ImageStart, ImageStart);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("gps_correction_link.htm"));
    CXGDialog::OnInitDialog();
    // Until this is set, FillItems, UpdateVisibility, OnItemChanged and OnOK return at once, so
    // calls that arrive while the base class is initialising do no harm to the profile.
    m_pConfig = &m_g2.GetConfig();

    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    // If the tree or one of its rows cannot be made, the page ends as cancelled and the fill below
    // is never reached.
    if (!m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, OT_TREE_ID) ||
        !BuildTree()) {
        Close(IDCANCEL);
        return TRUE;
    }
    // Notification is switched on once the rows exist, so that OnItemChanged finds m_items
    // complete.
    m_tree.SetNotify(TRUE, this);
    FillItems();
    return TRUE;
}

bool CPageGPSCfgLnk::BuildTree()
{
    struct Row
    {
        Item item;
        Item parent; // ItemCount: a group at the root
        int kind;    // COptionTreeItem kinds; KindPlain for groups
        int label;
    };
    // The order matters: a group must stand before its children, because the parent pointer is
    // taken from m_items, which the earlier rows have filled.
    static constexpr Row rows[] = {
        {ItLink, ItemCount, COptionTreeItem::KindPlain, 16619},
        {ItLinkType, ItLink, COptionTreeItem::KindComboBox, 16620},
        {ItLinkPort, ItLink, COptionTreeItem::KindComboBox, 16621},
        {ItLinkDevice, ItLink, COptionTreeItem::KindStatic, 16652},
        {ItSerial, ItemCount, COptionTreeItem::KindPlain, 16622},
        {ItBaud, ItSerial, COptionTreeItem::KindComboBox, 16623},
        {ItDataBits, ItSerial, COptionTreeItem::KindComboBox, 16624},
        {ItParity, ItSerial, COptionTreeItem::KindComboBox, 16625},
        {ItStopBits, ItSerial, COptionTreeItem::KindComboBox, 16626},
        {ItFlow, ItSerial, COptionTreeItem::KindComboBox, 16627},
        {ItForward, ItemCount, COptionTreeItem::KindPlain, 16622},
        {ItForwardPort, ItForward, COptionTreeItem::KindComboBox, 15215},
        {ItForwardBaud, ItForward, COptionTreeItem::KindComboBox, 16623},
        {ItBtSearch, ItForward, COptionTreeItem::KindStatic, 16190},
        {ItBtDevice, ItForward, COptionTreeItem::KindComboBox, 16191},
        {ItMessage, ItemCount, COptionTreeItem::KindPlain, 16628},
        {ItFormat, ItMessage, COptionTreeItem::KindComboBox, 16629},
        {ItRtcm2, ItMessage, COptionTreeItem::KindComboBox, 16630},
        {ItRefId, ItMessage, COptionTreeItem::KindComboBox, 16631},
        {ItTrans, ItemCount, COptionTreeItem::KindPlain, 16135},
        {ItTransUse, ItTrans, COptionTreeItem::KindCheckBox, 16632},
        {ItTransGeoid, ItTrans, COptionTreeItem::KindCheckBox, 16633},
        {ItTransTrans, ItTrans, COptionTreeItem::KindCheckBox, 16634},
        {ItTransProj, ItTrans, COptionTreeItem::KindCheckBox, 16635},
        {ItLog, ItemCount, COptionTreeItem::KindPlain, 16656},
        {ItLogOn, ItLog, COptionTreeItem::KindCheckBox, 16632},
        {ItLogName, ItLog, COptionTreeItem::KindEdit, 26859},
    };
    const G2ReceiverModel& model = Model();
    const int nameLength = LogNameLimit(model);
    for (const Row& r : rows) {
        COptionTreeItem* parent = nullptr;
        if (r.parent != ItemCount) {
            parent = m_items[r.parent];
            if (!parent)
                continue; // children only under a group that was made
        }
        // The log name is the one edit row; the others pass 0 as their limit.
        const int limit = r.kind == COptionTreeItem::KindEdit ? nameLength : 0;
        COptionTreeItem* made = treepage::Insert(m_tree, r.kind, parent, CLoadStr(r.label), 0, limit);
        // The static rows act as links: they show the click text, and a click on them arrives in
        // OnItemClicked.
        if (made && r.kind == COptionTreeItem::KindStatic)
            treepage::Static(made)->SetStaticText(CLoadStr(TextClickHere));
        if (!made)
            return false;
        m_items[r.item] = made;
    }
    m_tree.ExpandAll();
    return true;
}

// ------------------------------------------------------------------ filling

void CPageGPSCfgLnk::FillItems()
{
    if (!m_pConfig)
        return;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    // While this is 0 StopLink does nothing. SelectOrFirst commits through CommitList, which calls
    // StopLink, so without this merely opening or refilling the page could break a running link.
    m_filled = 0;
    // Each replaced value is one more pass; the lists settle within a few.
    for (int pass = 0; pass < 16 && !FillPass(); ++pass) {
    }
    m_filled = 1;
    // Has to come after the passes, since it reads the selection of the port list as well as the
    // settled profile.
    UpdateVisibility();
    m_tree.PostUpdate();
    UpdateLinkButton();
    if (app)
        app->EndWaitCursor();
}

// Selects the stored value or replaces it by the list's first entry. False means the profile was
// changed and the pass must start again; true means nothing was changed. With 9600 stored and a
// list of 4800 and 19200, 4800 is committed and false returned; the next pass finds 4800 and
// returns true.
bool CPageGPSCfgLnk::SelectOrFirst(Item item, int value)
{
    COptionTreeItemComboBox* combo = Combo(item);
    if (!combo)
        return true;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (int(combo->GetItemData(i)) == value) {
            combo->SetCurSel(i);
            return true;
        }
    // An empty list has nothing to replace the value with, so the stored value stays. True is
    // returned because another pass would end the same way.
    if (combo->GetCount() == 0) {
        combo->SetCurSel(-1);
        return true;
    }
    combo->SetCurSel(0);
    // Going through CommitList gives the replacement the same side effects as a choice by the
    // user, such as splitting a link type entry into mode and model.
    CommitList(item, int(combo->GetItemData(0)));
    return false;
}

void CPageGPSCfgLnk::SelectExact(Item item, int value)
{
    treepage::SelectExact(Combo(item), value);
}

// Fills the lists in order of dependence: the link type decides the ports and the format decides
// the id range. It leaves with false at the first replaced value, so the lists after it are not
// built from a profile that has just changed.
bool CPageGPSCfgLnk::FillPass()
{
    structProfileG2& p = Profile();
    const G2ReceiverModel& m = Model();
    const bool reference = IsReference();

    // 1. link types
    if (COptionTreeItemComboBox* list = Combo(ItLinkType)) {
        list->ResetContent();
        const std::uint32_t modemModes = 0x2 | 0x10 | 0x40 | 0x80 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000;
        // A rover needs just the link type bit here; a reference also needs the model to support
        // at least one of the modes in the mask.
        if ((m.LinkTypes & 8) && (!reference || (m.ModemModes & modemModes)))
            for (const Entry& e : Modems)
                if (m.ModemModels & e.bit)
                    AddEntry(list, CLoadStr(e.text), int(ModemEntry + e.bit));
        // Several radio bits share one text, so the same words may show up more than once; the
        // item data is what tells the entries apart.
        if (m.LinkTypes & 4)
            for (const Entry& e : Radios)
                if (m.RadioModels & e.bit)
                    AddEntry(list, CLoadStr(e.text), int(RadioEntry + e.bit));
        if ((m.LinkTypes & 1024) && (!reference || (m.InternetModes & (0x10 | 0x200 | 0x80 | 0x40))))
            AddEntry(list, CLoadStr(27197), 1024);
        if (!reference) {
            // These types are not offered to a reference. Type 32 is also left out for a rover
            // when the model sets LBandFromTasks.
            const Entry roverOnly[] = {{16, 27161}, {32, 27166}, {128, 27168}, {4096, 27167}, {1, 27163}, {256, 27181}};
            for (const Entry& e : roverOnly)
                if ((m.LinkTypes & e.bit) && !(e.bit == 32 && m.LBandFromTasks))
                    AddEntry(list, CLoadStr(e.text), int(e.bit));
        }
        if (m.LinkTypes & 2)
            AddEntry(list, CLoadStr(27174), 2);
        const int type = p.Correction.Mode;
        // One list carries both type and model by adding an offset: radio model 0x10 is listed as
        // RadioEntry + 0x10, while type 2 is simply 2. Plain types must stay below RadioEntry and
        // radio entries below ModemEntry, because CommitList tells them apart by size alone.
        const int wanted = type == 4 ? RadioEntry + p.Radio.Model : type == 8 ? ModemEntry + p.Mobile.Model : type;
        if (!SelectOrFirst(ItLinkType, wanted))
            return false;
    }
    const int type = p.Correction.Mode;

    // 2. receiver port of the link
    if (COptionTreeItemComboBox* list = Combo(ItLinkPort)) {
        list->ResetContent();
        // Types not named in the switch keep an empty mask, which leaves the list empty and sets
        // the stored port to -1 below.
        std::uint32_t mask = 0;
        switch (type) {
        case 2: mask = m.SerialLinkPorts; break;
        case 4: mask = m.RadioPorts; break;
        case 8: mask = m.ModemPorts; break;
        case 1024: mask = m.InternetPorts; break;
        default: break;
        }
        for (int i = 0; i <= 8; ++i) {
            const std::uint32_t bit = CGPSConfig::GetPortBit(i);
            if (!(mask & bit))
                continue;
            if (type == 4) {
                // A built-in port takes just the radio models in BuiltInRadioModels. Other ports
                // take any radio except model 0x1000000.
                const bool builtIn = (m.BuiltInLinkPorts & bit) != 0;
                if (builtIn ? !(m.BuiltInRadioModels & std::uint32_t(p.Radio.Model))
                            : p.Radio.Model == 0x1000000)
                    continue;
            }
            // Stored ports count from 0 but the fallback name counts from 1, so index 2 without a
            // name of its own reads "Port 3".
            const QString name = i < 10 && !m.PortNames[i].isEmpty() ? m.PortNames[i]
                                                                     : QStringLiteral("Port %1").arg(i + 1);
            AddEntry(list, name, i);
        }
        if (list->GetCount() == 0) {
            list->SetCurSel(-1);
            p.Correction.Port.Port = -1;
        } else {
            // A port that is not offered is replaced right here by the first one, without another
            // pass, as no other list is built from the port.
            SelectExact(ItLinkPort, p.Correction.Port.Port);
            if (list->GetCurSel() < 0)
                list->SetCurSel(0);
            p.Correction.Port.Port = SelectedData(list);
        }
    }

    // 3. baud
    if (COptionTreeItemComboBox* list = Combo(ItBaud)) {
        list->ResetContent();
        for (const Entry& e : Bauds)
            if (m.BaudRates & e.bit)
                AddEntry(list, QString::number(e.text), e.text);
        if (!SelectOrFirst(ItBaud, p.Correction.Port.Baud))
            return false;
    }

    // 4. parity, data bits, stop bits, flow: as stored, no replacement
    if (COptionTreeItemComboBox* list = Combo(ItParity)) {
        list->ResetContent();
        // The stored parity is the index itself, 0 to 2, and the three string ids follow one
        // another in the same order.
        for (int i = 0; i < 3; ++i)
            AddEntry(list, CLoadStr(27171 + i), i);
        SelectExact(ItParity, p.Correction.Port.Parity);
    }
    if (COptionTreeItemComboBox* list = Combo(ItDataBits)) {
        list->ResetContent();
        AddEntry(list, QStringLiteral("7"), 7);
        AddEntry(list, QStringLiteral("8"), 8);
        SelectExact(ItDataBits, p.Correction.Port.DataBits);
    }
    if (COptionTreeItemComboBox* list = Combo(ItStopBits)) {
        list->ResetContent();
        AddEntry(list, QStringLiteral("1"), 1);
        AddEntry(list, QStringLiteral("2"), 2);
        SelectExact(ItStopBits, p.Correction.Port.StopBits);
    }
    if (COptionTreeItemComboBox* list = Combo(ItFlow)) {
        list->ResetContent();
        // The stored value is the bit's position, not the bit: a mask of 5 offers 0 and 2.
        for (int i = 0; i < 3; ++i)
            if (m.FlowControl & (1u << i))
                AddEntry(list, CLoadStr(27178 + i), i);
        SelectExact(ItFlow, p.Correction.Port.Flow);
    }

    // 5. the controller's forwarding port
    if (COptionTreeItemComboBox* list = Combo(ItForwardPort)) {
        list->ResetContent();
        // Port -1 means Bluetooth, and UpdateVisibility relies on it to choose between the device
        // rows and the baud row. The positive values are COM numbers, starting at 1.
        AddEntry(list, QStringLiteral("Bluetooth"), -1);
        for (int i = 1; i <= 10; ++i)
            AddEntry(list, QString::asprintf("COM%d", i), i);
        SelectExact(ItForwardPort, p.SerialRTK.Port);
    }
    if (COptionTreeItemComboBox* list = Combo(ItForwardBaud)) {
        list->ResetContent();
        for (int baud : {4800, 9600, 19200, 38400, 115200})
            AddEntry(list, QString::number(baud), baud);
        if (!SelectOrFirst(ItForwardBaud, p.SerialRTK.Baud))
            return false;
    }
    if (COptionTreeItemComboBox* list = Combo(ItBtDevice)) {
        list->ResetContent();
        // The paired device is found again by its user name. If two share the name the later one
        // is selected; if none matches nothing is selected and the stored device is left as it is.
        int chosen = -1;
        if (CBTDeviceCollection* devices = PairedDevices()) {
            const QString user = p.SerialRTK.GetBluetoothUserName();
            for (int i = 0; i < devices->GetCount(); ++i) {
                const CBTDevice* d = devices->GetAt(i);
                // The item data is the index into the collection, which CommitList passes back to
                // GetAt.
                AddEntry(list, d->GetUserName(), i);
                if (d->GetUserName() == user)
                    chosen = i;
            }
        }
        list->SetCurSel(chosen);
    }

    // 6. correction format
    if (COptionTreeItemComboBox* list = Combo(ItFormat)) {
        m_pConfig->FillCorrectionFormatCombo(list);
        if (!SelectOrFirst(ItFormat, p.Correction.Message))
            return false;
    }

    // 7. RTCM 2 message kinds
    if (COptionTreeItemComboBox* list = Combo(ItRtcm2)) {
        list->ResetContent();
        const Entry kinds[] = {{1, 0}, {2, 0}, {4, 0}};
        const QString names[] = {QStringLiteral("RTK"), QStringLiteral("DGPS"), QStringLiteral("RTK and DGPS")};
        // The shown words come from names at the same index; the entry supplies the bit, which is
        // also the value stored.
        for (int i = 0; i < 3; ++i)
            if (m.Rtcm2Messages & kinds[i].bit)
                AddEntry(list, names[i], int(kinds[i].bit));
        if (!SelectOrFirst(ItRtcm2, p.Correction.MsgRTCM))
            return false;
    }

    // 8. reference id, rebuilt only when the format's range changed
    if (COptionTreeItemComboBox* list = Combo(ItRefId)) {
        int first = 0, last = 0;
        IdRange(p.Correction.Message, &first, &last);
        // The range can reach 0 to 4095, or 4096 entries, which repeated passes would otherwise
        // build each time. m_idFirst and m_idLast describe what the list now holds, so code that
        // empties it elsewhere must reset them too.
        if (first != m_idFirst || last != m_idLast) {
            list->ResetContent();
            // Being first, the any-id entry is also what a rover falls back to. With id 500 stored
            // and a range of 0 to 31, a rover ends up with -1 and a reference with 0.
            if (!reference)
                AddEntry(list, CLoadStr(TextAnyId), -1);
            for (int id = first; id <= last; ++id)
                AddEntry(list, QString::asprintf("%d", id), id);
            m_idFirst = first;
            m_idLast = last;
        }
        if (!SelectOrFirst(ItRefId, p.Reference.ID))
            return false;
    }

    // 9. switches and the log file name
    const struct
    {
        Item item;
        int value;
    } checks[] = {{ItTransUse, p.RTCMTransformation.Enable},
                  {ItTransGeoid, p.RTCMTransformation.UseGeoid},
                  {ItTransTrans, p.RTCMTransformation.UseTransformation},
                  {ItTransProj, p.RTCMTransformation.UseProjection},
                  {ItLogOn, p.RawLogging.Active}};
    for (const auto& c : checks)
        if (COptionTreeItemCheckBox* box = Check(c.item))
            box->SetCheck(c.value ? TRUE : FALSE);
    // The length is bounded by the field, so a stored name that fills it without a closing zero is
    // not read past its end.
    if (COptionTreeItemEdit* edit = LogNameEdit())
        edit->SetEditText(QString::fromLatin1(p.RawLogging.Filename,
                                              qsizetype(strnlen(p.RawLogging.Filename, sizeof p.RawLogging.Filename))));
    return true;
}

// ---------------------------------------------------------------- visibility

void CPageGPSCfgLnk::UpdateVisibility()
{
    // Does more than hide rows: switches that cannot apply are also cleared in the profile,
    // together with their check boxes. Call it after a change to the profile, once the lists are
    // filled.
    if (!m_pConfig)
        return;
    structProfileG2& p = Profile();
    const G2ReceiverModel& m = Model();
    const bool reference = IsReference();
    const int type = LinkType();
    // Everything is shown first and the rules below just hide, so no rule has to know what an
    // earlier call or another rule has hidden.
    for (COptionTreeItem*& item : m_items)
        if (item)
            item->SetHidden(FALSE);
    auto hide = [this](std::initializer_list<Item> items) {
        for (Item i : items)
            SetShown(i, false);
    };
    auto setCheck = [this](Item item, int value) {
        if (COptionTreeItemCheckBox* box = Check(item))
            box->SetCheck(value ? TRUE : FALSE);
    };
    const auto serialItems = {ItLinkPort, ItBaud, ItParity, ItDataBits, ItStopBits, ItFlow};
    const auto forwardItems = {ItForward, ItForwardPort, ItForwardBaud, ItBtSearch, ItBtDevice};

    // 1.
    if (Deviceless(type))
        hide({ItLinkDevice});
    // 2. - 6.
    if (type == 1 || type == 16 || type == 32 || type == 4096) {
        hide(serialItems);
        hide(forwardItems);
        hide({ItMessage, ItFormat, ItRtcm2, ItRefId, ItTrans});
    } else if (type == 2 || type == 4) {
        hide(forwardItems);
        hide({ItTrans});
    } else if (type == 8) {
        hide(forwardItems);
        // Without a receiver nothing says it runs the link itself.
        G2Base* driver = Driver();
        // The transformation rows stay for a modem link just when the driver says it handles that
        // link itself. Otherwise the stored switch is cleared too, which also happens when the
        // page is shown with no driver.
        if (!driver || driver->HandlesLinkInternally(type, p.Mobile.Mode) == 0) {
            p.RTCMTransformation.Enable = 0;
            setCheck(ItTransUse, 0);
            hide({ItTrans});
        }
    } else if (type == 256) {
        // This type uses the controller's forwarding port instead of a port of the receiver.
        // Bluetooth needs the search and device rows, a COM port needs the baud rate.
        hide(serialItems);
        hide({ItTrans});
        if (p.SerialRTK.Port == -1)
            hide({ItForwardBaud});
        else
            hide({ItBtSearch, ItBtDevice});
    } else if (type == 1024) {
        hide(forwardItems);
        // The options are read for the current role, rover or reference. The InternetPorts test is
        // for equality, so a mask with further bits set does not hide the rows by itself.
        if (p.Internet.DataPort == 0 || (!reference && m.RoverDataPortOptions == 2) ||
            (reference && m.ReferenceDataPortOptions == 2) || m.InternetPorts == 1)
            hide(serialItems);
    }

    // 8. serial items by the port's built-in device and the model's switches
    const int port = SelectedData(Combo(ItLinkPort));
    // With no port selected, bit value 1 stands in, so the built-in test below still has a port to
    // look at.
    const std::uint32_t portBit = Combo(ItLinkPort) && Combo(ItLinkPort)->GetCurSel() >= 0 ? CGPSConfig::GetPortBit(port) : 1;
    if (m.BuiltInLinkPorts & portBit) {
        hide({ItParity, ItDataBits, ItStopBits, ItFlow});
        if (!m.BuiltInPortBaudSettable)
            hide({ItBaud});
    }
    if (m.BaudRates == 0)
        hide({ItBaud});
    if (!m.ParitySettable)
        hide({ItParity});
    if (!m.DataBitsSettable)
        hide({ItDataBits});
    if (!m.StopBitsSettable)
        hide({ItStopBits});
    if (m.FlowControl == 0)
        hide({ItFlow});
    // The group heading goes when its five rows are gone. ItLinkPort is not counted because it
    // sits under the link group. A row that was never made counts as visible and keeps the
    // heading.
    bool allSerialHidden = true;
    for (Item i : {ItBaud, ItParity, ItDataBits, ItStopBits, ItFlow})
        allSerialHidden = allSerialHidden && m_items[i] && m_items[i]->IsHidden();
    if (allSerialHidden)
        hide({ItSerial});
    bool restHidden = true;
    for (Item i : {ItForward, ItForwardBaud, ItBtSearch, ItBtDevice})
        restHidden = restHidden && m_items[i] && m_items[i]->IsHidden();
    if (restHidden)
        hide({ItForwardPort});

    // 9.
    if (!(reference && p.Correction.Message == 1))
        hide({ItRtcm2});
    // 10.
    int running = p.Mode;
    // The instrument type the application is running as takes precedence; the profile's mode
    // serves when there is no application object.
    if (CQVBaseApp* app = DlgBaseApp())
        running = app->GetInstrumentType();
    if ((running == 4 && !m.BaseIdFilter) || (running == 16 && !m.ReferenceId))
        hide({ItRefId});
    // 11.
    structRTCMTransformationG2& t = p.RTCMTransformation;
    if (reference) {
        hide({ItTrans});
        t.Enable = 0;
        setCheck(ItTransUse, 0);
    }
    // The switches form a chain, so the order of these tests matters. Clearing Enable clears the
    // other three; clearing UseTransformation takes just UseProjection with it and leaves UseGeoid
    // alone.
    if (!t.Enable) {
        t.UseGeoid = t.UseTransformation = t.UseProjection = 0;
        for (Item i : {ItTransGeoid, ItTransTrans, ItTransProj})
            setCheck(i, 0);
        hide({ItTransGeoid, ItTransTrans, ItTransProj});
    }
    if (!t.UseTransformation) {
        t.UseProjection = 0;
        setCheck(ItTransProj, 0);
        hide({ItTransProj});
    }
    // 12.
    if (m.ReceiverLoggingKind == 8) {
        // Logging kind 8 takes a file name, shown for a rover with logging switched on. Kind 16
        // has the switch alone, and other kinds lose the whole group.
        if (!p.RawLogging.Active || reference)
            hide({ItLogName});
    } else if (m.ReceiverLoggingKind == 16) {
        hide({ItLogName});
    } else {
        hide({ItLog});
    }
    m_tree.RefreshList();
}

// --------------------------------------------------------------- the link

void CPageGPSCfgLnk::UpdateLinkButton()
{
    G2Base* driver = Driver();
    // A reference whose position has not been set also counts as running, even with the alert flag
    // at 0, so its button offers to stop.
    const bool running =
        driver && (driver->m_AlertFlag.load() != 0 || (IsReference() && driver->m_ReferencePositionSet == 0));
    if (running) {
        // OnOK reads m_canStart to know which meaning the left button has, so it must change
        // together with the caption.
        m_canStart = 0;
        SetLeftButton(CLoadStr(TextStop), ImageStop, ImageStop);
    } else {
        m_canStart = 1;
        // Type 1 has no link to start, so the button just confirms the page.
        if (m_pConfig && LinkType() == 1)
            SetLeftButton(CLoadStr(TextDone), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        else
            SetLeftButton(CLoadStr(TextStart), ImageStart, ImageStart);
    }
    RefreshButtons();
}

void CPageGPSCfgLnk::StopLink()
{
    G2Base* driver = Driver();
    // Callers may call this before any change without asking first: it does nothing during a fill,
    // while the page is being destroyed, without a driver or when the alert flag is 0.
    if (m_filled != 1 || !driver || driver->m_AlertFlag.load() == 0)
        return;
    driver->StartConnectThread(3, QString());
}

// Returns what StartConnectThread returns, or 0 without a driver; OnOK takes 1 alone as started.
int CPageGPSCfgLnk::StartLink()
{
    G2Base* driver = Driver();
    if (!driver)
        return 0;
    // Both fields are set before the thread is started, so it cannot begin with the values of an
    // earlier link.
    driver->m_DataLinkAction = IsReference() ? 2 : 1;
    driver->m_DataLinkWindow = 0;
    return driver->StartConnectThread(2, QString());
}

void CPageGPSCfgLnk::ValidateAndSave()
{
    // Validation comes first so that the settings file gets the corrected profile. Without an
    // application object or settings the save is skipped silently.
    m_pConfig->ValidateProfile();
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

void CPageGPSCfgLnk::Notice(int text)
{
    CPrompt(GetTitle(), this).ShowMessage(CLoadStr(text));
}

void CPageGPSCfgLnk::OnOK()
{
    if (!m_pConfig)
        return;
    // In this state the button means stop: the link is ended and the page stays open, with the
    // button ready to start again.
    if (m_canStart == 0) {
        StopLink();
        UpdateLinkButton();
        return;
    }
    // Saved before the driver is looked for, so the choices are kept even when no receiver is
    // there to start the link.
    ValidateAndSave();
    const int type = LinkType();
    G2Base* driver = Driver();
    if (!driver) {
        // Nothing to start without a link; anything else needs the receiver.
        if (type == 1)
            Close(IDOK);
        else
            Notice(TextNoReceiver);
        return;
    }
    if (StartLink() != 1) {
        UpdateLinkButton();
        return;
    }
    // The driver has been told about type 1 like any other, but the flag is cleared again so that
    // no link counts as running.
    if (type == 1) {
        driver->m_AlertFlag = 0;
        Close(IDOK);
        return;
    }
    UpdateLinkButton();
    const structProfileG2& p = Profile();
    // For these modes the start is not the end: a mountpoint must still be chosen, so the page
    // stays open and the menu decides whether it closes.
    if ((type == 8 && p.Mobile.Mode == 8) || (type == 1024 && p.Internet.Mode == 8)) {
        RunNtripMenu();
        return;
    }
    Close(IDOK);
}

void CPageGPSCfgLnk::RunNtripMenu()
{
    structProfileG2& p = Profile();
    const QByteArray mountpoint(p.NTRIP.CasterMountpoint, qsizetype(strnlen(p.NTRIP.CasterMountpoint,
                                                                               sizeof p.NTRIP.CasterMountpoint)));
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(TextNtripMenu));
    menu.AddItem(CLoadStr(TextChooseMountpoint), 0, 0);
    // The direct connect entry, id 1, is offered just when the profile holds a mountpoint; id 0
    // leads to the dialog for choosing one.
    if (!mountpoint.isEmpty())
        menu.AddItem(CLoadStr(TextConnectTo) + QString::fromLatin1(mountpoint) + QLatin1Char('\''), 1, 0);
    menu.RunMenu(0);
    const int chosen = menu.GetChosenId();
    if (chosen == 0) {
        CGPSDlgNTRIP dlg(m_g2, this);
        if (dlg.DoModal() == IDOK)
            Close(IDOK);
        else
            UpdateLinkButton();
        return;
    }
    // Leaving the menu without a choice returns to the open page. OnOK has already refreshed the
    // button.
    if (chosen != 1)
        return;
    G2Base* driver = Driver();
    if (!driver)
        return;
    // Three steps must succeed in turn: a position is available, the driver stores the caster's
    // data, and the connect thread starts. If one fails the page stays open and the button is
    // refreshed.
    if (m_g2.CheckPositionAvailable(p.NTRIP.CasterNMEA) == 1) {
        // A name from an older settings file is refused as a caster's would be.
        if (driver->StoreProfileDevice(mountpoint.constData(), p.NTRIP.CasterFormat, p.NTRIP.CasterNMEA) != 1) {
            if (!G2IsSafeMountpointName(mountpoint))
                Notice(TextBadMountpoint);
        } else if (driver->StartConnectThread(6, QString()) == 1) {
            Close(IDOK);
            return;
        }
    }
    UpdateLinkButton();
}

void CPageGPSCfgLnk::OnCancel()
{
    // Cancel saves as well: the edits are already in the working profile, and this page keeps no
    // earlier copy to go back to.
    if (m_pConfig)
        ValidateAndSave();
    CXGDialog::OnCancel();
}

// ------------------------------------------------------------ notifications

bool CPageGPSCfgLnk::CommitList(Item item, int value)
{
    structProfileG2& p = Profile();
    COMSetting& port = p.Correction.Port;
    switch (item) {
    case ItLinkType:
        StopLink();
        // Undoes the offsets added in FillPass: RadioEntry + 0x10 becomes mode 4 with radio model
        // 0x10. The radio model is left alone when another type is chosen, and so is the modem
        // model.
        if (value < RadioEntry) {
            p.Correction.Mode = value;
        } else if (value < ModemEntry) {
            p.Correction.Mode = 4;
            p.Radio.Model = value - RadioEntry;
        } else {
            p.Correction.Mode = 8;
            p.Mobile.Model = value - ModemEntry;
        }
        return true;
    case ItLinkPort: StopLink(); port.Port = value; return true;
    case ItBaud: StopLink(); port.Baud = value; return true;
    case ItParity: StopLink(); port.Parity = value; return true;
    case ItDataBits: StopLink(); port.DataBits = value; return true;
    case ItStopBits: StopLink(); port.StopBits = value; return true;
    case ItFlow: StopLink(); port.Flow = value; return true;
    case ItFormat:
        StopLink();
        p.Correction.Message = value;
        // Choosing format 1 also puts the RTCM 2 kind back to 1, whatever was stored before.
        if (value == 1)
            p.Correction.MsgRTCM = 1;
        return true;
    case ItRtcm2: StopLink(); p.Correction.MsgRTCM = value; return true;
    case ItRefId:
        // A rover's id filter does not need the link restarted.
        if (IsReference())
            StopLink();
        p.Reference.ID = value;
        // For these two models a rover's new id is followed by setting the correction input again,
        // which is given the format and not the id.
        if (!IsReference() && (p.Model == 0x20000001u || p.Model == 0x20000002u))
            if (G2Base* driver = Driver())
                driver->SetRoverCorrectionInput(p.Correction.Message);
        return true;
    // The forwarding settings decide which rows are shown but not what the other lists offer, so
    // no refill is asked for.
    case ItForwardPort: StopLink(); p.SerialRTK.Port = value; return false;
    case ItForwardBaud: StopLink(); p.SerialRTK.Baud = value; return false;
    case ItBtDevice: {
        StopLink();
        CBTDeviceCollection* devices = PairedDevices();
        // A missing collection or a negative index passes null instead of reaching GetAt.
        SetFromBluetoothDevice(p.SerialRTK, devices && value >= 0 ? devices->GetAt(value) : nullptr);
        return false;
    }
    default: return false;
    }
}

void CPageGPSCfgLnk::OnItemChanged(COptionTreeItem* item)
{
    const Item which = ItemOf(item);
    if (which == ItemCount || !m_pConfig)
        return;
    structProfileG2& p = Profile();
    if (COptionTreeItemCheckBox* box = Check(which)) {
        const int on = box->GetCheck() ? 1 : 0;
        switch (which) {
        case ItTransUse: p.RTCMTransformation.Enable = on; break;
        case ItTransGeoid: p.RTCMTransformation.UseGeoid = on; break;
        case ItTransTrans: p.RTCMTransformation.UseTransformation = on; break;
        case ItTransProj: p.RTCMTransformation.UseProjection = on; break;
        case ItLogOn: p.RawLogging.Active = on; break;
        default: break;
        }
        StopLink();
        // This may at once clear switches that depend on the one just changed: unticking
        // ItTransTrans also clears ItTransProj.
        UpdateVisibility();
        return;
    }
    if (which == ItLogName) {
        // One byte per character, cut to the field.
        const QByteArray name = LogNameEdit()->GetEditText().toLatin1().left(LogNameLimit(Model()));
        // The whole field is zeroed first, so a shorter name leaves nothing of the old one behind
        // and is closed by a zero. LogNameLimit keeps the copy within the field.
        std::memset(p.RawLogging.Filename, 0, sizeof p.RawLogging.Filename);
        std::memcpy(p.RawLogging.Filename, name.constData(), size_t(name.size()));
        StopLink();
        UpdateVisibility();
        return;
    }
    COptionTreeItemComboBox* combo = Combo(which);
    // A list without a selection is ignored and the stored value stays.
    if (!combo || combo->GetCurSel() < 0)
        return;
    if (CommitList(which, SelectedData(combo)))
        FillItems();
    else
        UpdateVisibility();
}

void CPageGPSCfgLnk::OnItemClicked(COptionTreeItem* item)
{
    const Item which = ItemOf(item);
    if (which == ItLinkDevice) {
        // The link is stopped before the editor opens, as the device it runs on may be changed
        // there.
        StopLink();
        if (m_pConfig) {
            const int type = LinkType();
            if (type == 4 || type == 32)
                m_pConfig->EditRadio(type, nullptr);
            else if (type == 8 || type == 1024)
                m_pConfig->EditModem(nullptr);
        }
        // Cleared before the refill, because FillItems ends in UpdateLinkButton, which reads this
        // flag.
        if (G2Base* driver = Driver())
            driver->m_AlertFlag = 0;
        FillItems();
    } else if (which == ItBtSearch) {
        StopLink();
        CGPSSerial probe;
        // The device chooser opens just when the probe reports Bluetooth as on; otherwise the
        // click has no effect beyond stopping the link.
        if (probe.IsBluetoothOn() == 1 && m_pConfig) {
            const COptionTreeItemComboBox* list = Combo(ItBtDevice);
            // The chooser starts at the device selected in the list, or at index 0 if there is
            // none.
            const int initial = list && list->GetCurSel() >= 0 ? int(SelectedData(list)) : 0;
            CQVBaseApp* app = DlgBaseApp();
            SetFromBluetoothDevice(m_pConfig->WorkingProfile.SerialRTK,
                                   ChooseBluetoothDevice(PairedDevices(), initial, app ? app->GetT2() : nullptr));
            // Refilled so that the list shows the collection as it is after the chooser and
            // selects the stored device by name.
            FillItems();
        }
    }
}

LRESULT CPageGPSCfgLnk::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        // Change and click notes from the page's own tree are answered here with 0 and do not
        // reach the base class; other messages do.
        if (note->hdr.idFrom == OT_TREE_ID) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED) {
                OnItemChanged(note->otiItem);
                return 0;
            }
            if (int(note->hdr.code) == OTN_CLICK) {
                OnItemClicked(note->otiItem);
                return 0;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageGPSCfgLnk::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so that a layout request used up by that paint is still
    // seen here.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!m_tree.IsCreated() || !(base || m_relayout))
        return;
    // The whole space between header and buttons, less a hairline frame.
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    // With the header ending at 40 and the buttons starting at 300, the tree starts at 41 and is
    // 257 high, ending at 298. The lower bound of 1 keeps the height positive in a very small
    // window.
    m_tree.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(1, bottom - top - 3));
    m_relayout = false;
}

void CPageGPSCfgLnk::Close(int result)
{
    m_closedWith = result;
    EndDialog(result);
}

// Clearing m_filled before the base class takes the window down makes StopLink do nothing, so a
// link that was just started survives the closing of the page.
void CPageGPSCfgLnk::OnDestroy()
{
    // The tree's rows commit as they go; that is no change of the user's.
    m_filled = 0;
    CXGDialog::OnDestroy();
}
