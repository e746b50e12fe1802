/*
 * Edits the L-band settings of the connected receiver in an option tree whose rows depend on the
 * profile's model. Opening picks a layout, has the driver read the receiver and builds the rows
 * from the driver's record and the working profile. Changes travel back through ReadItems, which
 * copies the rows into that same record and profile; OK then checks them and has the driver send
 * them. Changing a row can trigger a read as well, so record and profile may hold edits before OK.
 * The item table links row numbers to tree items and is valid only until the next rebuild.
 */
#include "gnss/dialogs/GPSDlgLBand.h"

#include <climits>
#include <functional>
#include <cmath>
#include <utility>
#include <vector>

#include "messages/RegisteredMessages.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/core/G2SkelvarService.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"
#include "gnss/dialogs/TreePageItems.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

using namespace treepage;

namespace {

using D = CGPSDlgLBand;

// Texts of the tree.
enum : int {
    TextCategory = 15307,
    TextBeam = 15311,
    TextDatumOffset = 15312,
    TextDatumChoice = 15313,
    TextSeedNone = 15314,
    TextSeedDgps = 15315,
    TextSeedRtk = 15524,
    TextSeedBoth = 93241,
    TextUserId = 15340,
    TextAccessCode = 15341,
    TextAccessStatus = 15499,
    TextAutoSeedCategory = 15522,
    TextAutoSeed = 15523,
    TextChannel = 25569,
    TextChannelOff = 15342,
    TextChannelUser = 15343,
    TextUserChannel = 15344,
    TextUserChannelFrequency = 15345,
    TextDatumNone = 15357,
    TextDatumUser = 15358,
    TextDatumCategory = 15361,
};
constexpr int kOffsetTexts[3] = {15389, 15390, 15391};

// Both ends of each range are allowed. ValidateUserChannel repeats these limits as text in its
// messages, so a change here has to be made there too.
constexpr double kLowChannel = 320, kHighChannel = 680;
constexpr double kLowMhz = 1525.0, kHighMhz = 1560.0;

// The fifteen datum rows: label, profile field, shown value per stored unit;
// the epoch is a whole year.
struct DatumRow
{
    int text;
    // Null for the epoch row, whose year lives in DatumRefYear, so code that goes through this
    // pointer has to branch on kEpochRow first.
    double structLBandG2::*value;
    // Factor from the stored to the shown value: a stored 0.0125 with 1000 appears as 12.5000.
    // ReadSkelvar multiplies by 0.001 for any factor but 1, so a third factor would need a change
    // there.
    double shown;
};
// The position in this table is the offset from ItDatumFirst, so table and item numbers have to
// keep the same order.
constexpr DatumRow kDatumRows[15] = {
    {15316, &structLBandG2::DatumTransX, 1000.0},        {15317, &structLBandG2::DatumTransY, 1000.0},
    {15318, &structLBandG2::DatumTransZ, 1000.0},        {15346, &structLBandG2::DatumTransRx, 1000.0},
    {15347, &structLBandG2::DatumTransRy, 1000.0},       {15348, &structLBandG2::DatumTransRz, 1000.0},
    {15349, &structLBandG2::DatumTransScale, 1.0},       {15360, nullptr, 1.0},
    {15350, &structLBandG2::DatumTransXRate, 1.0},       {15351, &structLBandG2::DatumTransYRate, 1.0},
    {15352, &structLBandG2::DatumTransZRate, 1.0},       {15353, &structLBandG2::DatumTransRxRate, 1000.0},
    {15354, &structLBandG2::DatumTransRyRate, 1000.0},   {15355, &structLBandG2::DatumTransRzRate, 1000.0},
    {15356, &structLBandG2::DatumTransScaleRate, 1.0},
};
constexpr int kEpochRow = 7;

// Compared for equality with a beam's m_Name when bands are read and shown; the index is also the
// offset from ItBand1.
const char* const kUserBeams[3] = {"User1", "User2", "User3"};

bool IsOneOf(std::uint32_t model, std::initializer_list<std::uint32_t> models)
{
    for (std::uint32_t m : models)
        if (m == model)
            return true;
    return false;
}

// The format takes one double: 1535152500 Hz with "%.4f MHz" gives 1535.1525 MHz.
QString Mhz(double hz, const char* format)
{
    return QString::asprintf(format, hz * 0.000001);
}

// A beam's text in the lists: its label, or its identifier when it has none.
QString BeamLabel(const G2DataLBandBeamConfig& b)
{
    return b.m_Text.isEmpty() ? b.m_Name : b.m_Text;
}

// The number at the start of an edit's text, with a trailing unit allowed;
// ok false for text that is no number.
double LeadingNumber(const QString& text, const char* unit, bool* ok)
{
    QString t = text.trimmed();
    if (unit && t.endsWith(QLatin1String(unit), Qt::CaseInsensitive))
        t.chop(int(qstrlen(unit)));
    // What is left after the unit has to be a number as a whole: "1535.15 mhz" gives 1535.15,
    // while "1535 x" and empty text set ok to false.
    const double v = t.trimmed().toDouble(ok);
    if (*ok && !std::isfinite(v))
        *ok = false;
    return v;
}

void AddOnOff(COptionTreeItemComboBox* combo)
{
    AddEntry(combo, CLoadStr(D::TextOn), 1);
    AddEntry(combo, CLoadStr(D::TextOff), 0);
}

// A combo without a selection has no value to store, so the readers test this first and leave the
// old value in place.
bool HasSelection(COptionTreeItem* item)
{
    const COptionTreeItemComboBox* c = Combo(item);
    return c && c->GetCurSel() >= 0;
}

void SetEdit(COptionTreeItem* item, const QString& text)
{
    if (COptionTreeItemEdit* e = Edit(item))
        e->SetEditText(text);
}

// Null when there is no application object; lengths are then read and shown as plain metres.
CSurveyUtilityBase* Units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

} // namespace

// A model that is not listed gets LayoutNone, for which OnInitDialog reads nothing and closes the
// dialog.
CGPSDlgLBand::Layout CGPSDlgLBand::LayoutOf(std::uint32_t model)
{
    if (IsOneOf(model, {0x00010001, 0x00010002, 0x00010008, 0x40000001, 0x40000002, 0x40000004, 0x40000010,
                        0x40000020, 0x80200002}))
        return LayoutBeam;
    if (model == 0x00800008)
        return LayoutOmniStar;
    if (IsOneOf(model, {0x20000001, 0x20000002}))
        return LayoutSkelvar;
    if (IsOneOf(model, {0x00040002, 0x02000010, 0x80400040}))
        return LayoutSwitch;
    return LayoutNone;
}

// Puts frequency and rate into the one integer a list entry carries: 1535152500 Hz at 600 gives
// 1535152501, at 1200 it gives 1535152502. The values 0 and 1 belong to Auto Select and User
// Defined, so a result of 0 means that the beam gets no entry.
int CGPSDlgLBand::PackedBeam(double hz, int rate)
{
    const int code = rate == 600 ? 1 : rate == 1200 ? 2 : 0;
    const double packed = hz + code;
    // Outside the list's 32-bit values a beam cannot be chosen.
    if (!std::isfinite(packed) || packed <= 1.0 || packed >= double(INT_MAX))
        return 0;
    return int(packed);
}

// An empty code passes, since there is no character to refuse. A single control character,
// separator, quote or character above 0xFF refuses the whole code.
bool CGPSDlgLBand::IsSendableAccessCode(const QString& code)
{
    for (QChar c : code) {
        const char16_t u = c.unicode();
        // The code goes into one command line: nothing that ends or splits it.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u > 0xFF)
            return false;
        if (u == u',' || u == u';' || u == u'*' || u == u'$' || u == u'"' || u == u'\'')
            return false;
    }
    return true;
}

CGPSDlgLBand::CGPSDlgLBand(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
    G2* manager = config.GetManager();
    // Fetched once and kept, so the driver has to outlive the dialog.
    m_driver = manager ? manager->GetDriver() : nullptr;
    MapMessage(QvMessages().G2_Message, [this](WPARAM w, LPARAM l) { return OnG2Message(w, l); });
}

CGPSDlgLBand::~CGPSDlgLBand() = default;

// Points into the driver itself, so what the read methods write here is what the driver holds when
// OnOK asks it to send.
G2DataLBandConfig* CGPSDlgLBand::Record() const
{
    return m_driver ? &m_driver->m_LBandConfig : nullptr;
}

structProfileG2& CGPSDlgLBand::Profile() const
{
    return m_config.WorkingProfile;
}

BOOL CGPSDlgLBand::OnInitDialog()
{
    QString title = CLoadStr(TextTitle);
    QString help;
    m_layout = LayoutOf(Profile().Model);
    // Stays 0 for a model without a layout or a missing driver; both then close the dialog in the
    // same way as a failed read.
    int read = 0;
    if (m_layout != LayoutNone) {
        // Indexed by the layout value, so the order has to follow the Layout enumerators.
        const int titles[] = {TextTitle, TextTitleBeam, TextTitleOmniStar, TextTitleSkelvar, TextTitleSwitch};
        title = CLoadStr(titles[m_layout]);
        if (m_layout == LayoutBeam || m_layout == LayoutOmniStar)
            help = QStringLiteral("gps_lband_configuration.htm");
        else if (m_layout == LayoutSkelvar)
            help = QStringLiteral("GPS_PyrloSkelvarSetup.htm");
        // Without a driver there is nothing to read: a failed read.
        if (m_driver)
            read = m_driver->StartConnectThread(9, title);
    }
    SetTitle(title);
    SetButtonLayout(1);
    m_helpName = help;
    SetHelpPage(help);
    CXGDialog::OnInitDialog();
    // 1 is the one result that counts as a completed read. Otherwise no tree is made and
    // m_treeMade is not set, which keeps OnPaint from placing a tree that does not exist.
    if (read != 1) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (!CreateDialogTree(m_tree, *this, IdTree)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_treeMade = true;
    BuildTree();
    return TRUE;
}

void CGPSDlgLBand::OnPaint(CDC& dc)
{
    // Taken before the base class paints, so the tree is placed in this pass even if that call
    // settles the layout.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if ((base || m_relayout) && m_treeMade) {
        PlaceDialogTree(m_tree, *this);
        m_relayout = false;
    }
}

// ------------------------------------------------------------------ building

COptionTreeItem* CGPSDlgLBand::Add(int which, int kind, COptionTreeItem* parent, const QString& label, DWORD options)
{
    // Keeps the new item under its row number. The rest of the class finds rows through m_items
    // and takes a null entry to mean that the layout has no such row.
    return m_items[which] = Insert(m_tree, kind, parent, label, options);
}

void CGPSDlgLBand::AddOnOffRow(int which, COptionTreeItem* parent, const QString& label, int value)
{
    COptionTreeItemComboBox* c = Combo(Add(which, COptionTreeItem::KindComboBox, parent, label));
    AddOnOff(c);
    SelectExact(c, value);
}

// Shared by the beam, OmniSTAR and switch layouts. The Skelvar layout reaches its on/off value
// through G2SkelvarFields and puts the row under General instead.
COptionTreeItem* CGPSDlgLBand::AddServiceRows(int on)
{
    COptionTreeItem* cat = Add(CatService, COptionTreeItem::KindPlain, nullptr, CLoadStr(TextCategory));
    AddOnOffRow(ItService, cat, CLoadStr(TextService), on);
    return cat;
}

void CGPSDlgLBand::BuildTree()
{
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The items have just been deleted; without this, a row that is not added again would leave a
    // stale pointer for the readers to follow.
    for (auto*& i : m_items)
        i = nullptr;
    G2DataLBandConfig* r = Record();
    if (r) {
        switch (m_layout) {
        case LayoutBeam: BuildBeam(*r); break;
        case LayoutOmniStar: BuildOmniStar(*r); break;
        case LayoutSkelvar: BuildSkelvar(*r); break;
        case LayoutSwitch: AddServiceRows(r->m_ServiceSwitch); break;
        case LayoutNone: break;
        }
    }
    m_tree.ExpandAll();
    m_tree.ShowWindow(SW_SHOW);
}

void CGPSDlgLBand::BuildBeam(G2DataLBandConfig& r)
{
    COptionTreeItem* cat = AddServiceRows(r.m_ServiceSwitch);
    if (auto* s = Static(Add(ItUserId, COptionTreeItem::KindStatic, cat, CLoadStr(TextUserId))))
        s->SetStaticText(r.m_ServiceSerial);
    SetEdit(Add(ItAccessCode, COptionTreeItem::KindEdit, cat, CLoadStr(TextAccessCode), OT_EDIT_UPPERCASE),
            r.m_AccessCode.toUpper());
    if (auto* s = Static(Add(ItAccessStatus, COptionTreeItem::KindStatic, cat, CLoadStr(TextAccessStatus))))
        s->SetStaticText(r.m_Text3);
    COptionTreeItemComboBox* beam = Combo(Add(ItBeam, COptionTreeItem::KindComboBox, cat, CLoadStr(TextBeam)));
    // The entry's data is the beam's index in the record, not its place in the list: if beams 0
    // and 2 pass the name tests, the entries carry 0 and 2. Beams that match neither name are left
    // out.
    for (int i = 0; i < r.GetBeamCount(); ++i) {
        const G2DataLBandBeamConfig* b = r.GetBeam(i);
        if (b->m_Name.contains(QLatin1String("LBAS1|")))
            AddEntry(beam, QString::asprintf("%.4f MHz (%s)", b->m_Frequency * 0.000001, qPrintable(BeamLabel(*b))), i);
        else if (b->m_Name.contains(QLatin1String("User")))
            AddEntry(beam, b->m_Name, i);
    }
    // In this layout m_SelectedBeam is a beam index, while in the OmniSTAR layout the same field
    // holds a frequency in Hz or the values 0 and 1. Converting a non-finite or too large double
    // to int is undefined, so such a value becomes -1, which no entry carries.
    const double selected = r.m_SelectedBeam;
    SelectExact(beam, std::isfinite(selected) && std::fabs(selected) < INT_MAX ? int(selected) : -1);
    // Created empty; ShowBandValues fills these and the offset rows at the end, once both groups
    // exist.
    for (int k = 0; k < 3; ++k)
        Add(ItBand1 + k, COptionTreeItem::KindEdit, cat, QStringLiteral("Band - ") + QLatin1String(kUserBeams[k]));

    COptionTreeItem* seedCat = m_items[CatAutoSeed] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, CLoadStr(TextAutoSeedCategory));
    COptionTreeItemComboBox* seed = Combo(Add(ItAutoSeed, COptionTreeItem::KindComboBox, seedCat, CLoadStr(TextAutoSeed)));
    const std::pair<int, int> seeds[] = {{TextSeedNone, 0}, {TextSeedDgps, 1}, {TextSeedRtk, 2}, {TextSeedBoth, 3}};
    for (const auto& [text, value] : seeds)
        AddEntry(seed, CLoadStr(text), value);
    SelectExact(seed, r.m_AutoSeedMode);

    COptionTreeItem* offsetCat = m_items[CatOffset] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, CLoadStr(TextDatumOffset));
    for (int k = 0; k < 3; ++k)
        Add(ItOffsetX + k, COptionTreeItem::KindEdit, offsetCat, CLoadStr(kOffsetTexts[k]));
    UpdateItemStates();
    ShowBandValues();
}

void CGPSDlgLBand::BuildOmniStar(G2DataLBandConfig& r)
{
    structProfileG2& p = Profile();
    COptionTreeItem* cat = AddServiceRows(r.m_ServiceSwitch);
    if (auto* s = Static(Add(ItReceiverId, COptionTreeItem::KindStatic, cat, QStringLiteral("OmniSTAR ID"))))
        s->SetStaticText(r.m_ServiceSerial);

    COptionTreeItemComboBox* frequency =
        Combo(Add(ItFrequency, COptionTreeItem::KindComboBox, cat, QStringLiteral("Frequency (MHz)")));
    for (int i = 0; i < r.GetBeamCount(); ++i) {
        const G2DataLBandBeamConfig* b = r.GetBeam(i);
        if (const int data = PackedBeam(b->m_Frequency, b->m_BaudRate))
            AddEntry(frequency, QString::asprintf("%.4f (%s)", b->m_Frequency * 0.000001, qPrintable(BeamLabel(*b))), data);
    }
    AddEntry(frequency, QStringLiteral("Auto Select"), 0);
    AddEntry(frequency, QStringLiteral("User Defined"), 1);
    const double selected = r.m_SelectedBeam;
    // Starts at User Defined, which also catches negative values, fractions below 1 and NaN, since
    // they pass neither test. A real frequency is packed with its own rate to find its entry:
    // 1535152500 with 600 looks for 1535152501.
    int sought = 1;
    if (selected > 1.0)
        sought = PackedBeam(selected, r.m_Ints5[0]);
    else if (selected == 0.0 || selected == 1.0)
        sought = int(selected);
    SelectExact(frequency, sought);
    // The selected beam need not be in the receiver's list; User Defined is chosen then, so the
    // combo is not left without a selection.
    if (frequency && frequency->GetCurSel() < 0)
        SelectExact(frequency, 1);

    SetEdit(Add(ItUserFrequency, COptionTreeItem::KindEdit, cat, QStringLiteral("User Frequency (MHz)")),
            Mhz(r.m_Double7, "%.4f"));
    COptionTreeItemComboBox* rate = Combo(Add(ItDataRate, COptionTreeItem::KindComboBox, cat, QStringLiteral("Data Rate")));
    AddEntry(rate, QStringLiteral("1200"), 1200);
    AddEntry(rate, QStringLiteral("600"), 600);
    SelectExact(rate, r.m_Int7);
    // VBS and HP are the bits with values 2 and 4 of one mode number, so a mode of 6 ticks both.
    if (auto* c = Check(Add(ItVbs, COptionTreeItem::KindCheckBox, cat, QStringLiteral("VBS"))))
        c->SetCheck((p.OmniSTAR.Mode & 2) ? TRUE : FALSE);
    if (auto* c = Check(Add(ItHp, COptionTreeItem::KindCheckBox, cat, QStringLiteral("HP"))))
        c->SetCheck((p.OmniSTAR.Mode & 4) ? TRUE : FALSE);

    COptionTreeItem* masks = m_items[CatMasks] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("HP Reference Masks"));
    // A mask of 0 is shown as an empty edit, and ReadOmniStar turns empty text back into 0.
    for (int k = 0; k < 6; ++k) {
        const int mask = p.OmniSTAR.HPReferenceMask[k];
        SetEdit(Add(ItStation1 + k, COptionTreeItem::KindEdit, masks, QStringLiteral("Station %1").arg(k + 1)),
                mask == 0 ? QString() : QString::asprintf("%d", mask));
    }
    UpdateItemStates();
}

void CGPSDlgLBand::BuildSkelvar(G2DataLBandConfig& r)
{
    const structLBandG2& l = Profile().LBand;
    // The members are pointers into the record: the rows are set through them here, and
    // ReadSkelvar writes back through the same ones.
    const G2SkelvarRecord f = G2SkelvarFields(r);

    COptionTreeItem* general = m_items[CatGeneral] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("General"));
    AddOnOffRow(ItService, general, CLoadStr(TextService), *f.On);
    COptionTreeItemComboBox* source = Combo(Add(ItSource, COptionTreeItem::KindComboBox, general, QStringLiteral("Source")));
    AddEntry(source, QStringLiteral("Skelvar"), 0);
    AddEntry(source, QStringLiteral("Skelvar Over IP"), 1);
    SelectExact(source, *f.Source);
    if (auto* c = Check(Add(ItAutoSwitch, COptionTreeItem::KindCheckBox, general,
                            QStringLiteral("Auto Switch to Skelvar Over IP"))))
        c->SetCheck(l.SourceAutoSwitch == 1 ? TRUE : FALSE);
    AddOnOffRow(ItVantix, general, QStringLiteral("Vantix"), *f.Vantix);
    AddOnOffRow(ItVantixOtherBases, general, QStringLiteral("Vantix (3rd party)"), *f.VantixOtherBases);
    AddOnOffRow(ItRapidRecovery, general, QStringLiteral("Rapid Recovery"), *f.RapidRecovery);
    COptionTreeItemComboBox* fom =
        Combo(Add(ItFigureOfMerit, COptionTreeItem::KindComboBox, general, QStringLiteral("Rapid Recovery FOM")));
    for (int n = 1; n <= 255; ++n)
        AddEntry(fom, QString::asprintf("%d", n), n);
    SelectExact(fom, *f.RapidRecoveryValue);

    COptionTreeItem* skelvar = m_items[CatSkelvar] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("Skelvar"));
    COptionTreeItemComboBox* channel = Combo(Add(ItChannel, COptionTreeItem::KindComboBox, skelvar, CLoadStr(TextChannel)));
    AddEntry(channel, CLoadStr(TextChannelOff), 0);
    AddEntry(channel, CLoadStr(TextChannelUser), 1);
    // Satellites come from the receiver's current data. When that cannot be had, the list holds
    // just the two fixed entries above.
    G2Data data;
    G2* manager = m_config.GetManager();
    if (manager && manager->GetCurrentData(&data) == 1)
        for (int id : data.m_LBand.m_HpSatellites)
            if (id > 0)
                AddEntry(channel, QString::asprintf("%d", id), id);
    SelectExact(channel, l.ChannelSelection);
    SetEdit(Add(ItUserChannel, COptionTreeItem::KindEdit, skelvar, CLoadStr(TextUserChannel), OT_EDIT_NUMERICAL),
            QString::asprintf("%d", l.UserDefSatID));
    SetEdit(Add(ItUserChannelFrequency, COptionTreeItem::KindEdit, skelvar, CLoadStr(TextUserChannelFrequency)),
            QString::asprintf("%.4f", l.UserDefSatFreq));

    COptionTreeItem* ip = m_items[CatOverIp] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("Skelvar Over IP"));
    auto availability = [](int v) { return v == 1 ? QStringLiteral("Available") : QStringLiteral("Not Available"); };
    if (auto* s = Static(Add(ItPrimaryCaster, COptionTreeItem::KindStatic, ip, QStringLiteral("Primary Caster"))))
        s->SetStaticText(availability(*f.PrimaryCaster));
    if (auto* s = Static(Add(ItBackupCaster, COptionTreeItem::KindStatic, ip, QStringLiteral("Backup Caster"))))
        s->SetStaticText(availability(*f.BackupCaster));
    COptionTreeItemComboBox* mountpoint =
        Combo(Add(ItMountpoint, COptionTreeItem::KindComboBox, ip, QStringLiteral("Mountpoint")));
    const G2SkelvarCaster caster = G2ReadSkelvarCaster();
    for (int i = 0; i < int(caster.Mountpoints.size()); ++i)
        AddEntry(mountpoint, QString::fromLatin1(caster.Mountpoints[i]), i);
    // The profile stores an index into the caster's list. An index that the present list does not
    // reach selects nothing, and the first mountpoint is taken instead.
    SelectExact(mountpoint, l.SourceMP);
    if (mountpoint && mountpoint->GetCurSel() < 0)
        SelectExact(mountpoint, 0);

    COptionTreeItem* datum = m_items[CatDatum] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, CLoadStr(TextDatumCategory));
    COptionTreeItemComboBox* choice = Combo(Add(ItDatum, COptionTreeItem::KindComboBox, datum, CLoadStr(TextDatumChoice)));
    AddEntry(choice, CLoadStr(TextDatumNone), G2DatumNone);
    AddEntry(choice, CLoadStr(TextDatumUser), G2DatumUser);
    AddEntry(choice, QStringLiteral("NAD83"), G2DatumNad83);
    AddEntry(choice, QStringLiteral("GDA94"), G2DatumGda94);
    AddEntry(choice, QStringLiteral("ETRS89"), G2DatumEtrs89);
    SelectExact(choice, l.DatumTransMode);
    // Created without values, in table order; ShowDatumParameters fills them and also settles
    // which rows can be edited.
    for (int k = 0; k < 15; ++k)
        Add(ItDatumFirst + k, COptionTreeItem::KindEdit, datum, CLoadStr(kDatumRows[k].text),
            k == kEpochRow ? OT_EDIT_NUMERICAL : 0);
    ShowDatumParameters();
}

// ------------------------------------------------------------------ reading

void CGPSDlgLBand::ReadItems()
{
    G2DataLBandConfig* r = Record();
    if (!r)
        return;
    // The service row is common to the layouts, so it is read ahead of the layout's own rows. The
    // Skelvar layout stores it behind a pointer of its own.
    if (HasSelection(m_items[ItService])) {
        const int on = SelectedData(Combo(m_items[ItService]));
        if (m_layout == LayoutSkelvar)
            *G2SkelvarFields(*r).On = on;
        else
            r->m_ServiceSwitch = on;
    }
    switch (m_layout) {
    case LayoutBeam: ReadBeam(*r); break;
    case LayoutOmniStar: ReadOmniStar(*r); break;
    case LayoutSkelvar: ReadSkelvar(*r); break;
    default: break;
    }
}

void CGPSDlgLBand::ReadBeam(G2DataLBandConfig& r)
{
    // An accepted code is written back in upper case so that edit and record agree. A refused one
    // leaves both as they were, which is why ValidateAccessCode looks at the edit and not at the
    // record.
    if (COptionTreeItemEdit* e = Edit(m_items[ItAccessCode])) {
        const QString code = e->GetEditText().toUpper();
        // A code that would break the command stays out of the record.
        if (IsSendableAccessCode(code)) {
            r.m_AccessCode = code;
            e->SetEditText(code);
        }
    }
    if (HasSelection(m_items[ItBeam]))
        r.m_SelectedBeam = double(SelectedData(Combo(m_items[ItBeam])));
    if (HasSelection(m_items[ItAutoSeed]))
        r.m_AutoSeedMode = SelectedData(Combo(m_items[ItAutoSeed]));
    CSurveyUtilityBase* units = Units();
    for (int k = 0; k < 3; ++k) {
        COptionTreeItemEdit* e = Edit(m_items[ItOffsetX + k]);
        if (!e)
            continue;
        // Text that cannot be converted keeps the former offset. Without a unit service the number
        // is taken as metres, matching how ShowBandValues prints it.
        bool ok = false;
        const double metres = units ? units->RecallDistance(e->GetEditText(), UL_Job, UL_Metre, 0, nullptr, 0, 0, &ok)
                                    : LeadingNumber(e->GetEditText(), nullptr, &ok);
        if (ok && std::isfinite(metres))
            r.m_DatumOffset[k] = metres;
    }
    for (int k = 0; k < 3; ++k) {
        COptionTreeItemEdit* e = Edit(m_items[ItBand1 + k]);
        if (!e)
            continue;
        // An empty band stores 0 Hz, matching ShowBandValues, which prints 0 as empty text.
        // "1535.15 MHz" is stored as 1535150000 Hz, and text that is no number leaves the beam as
        // it was.
        double hz = 0;
        if (!e->GetEditText().trimmed().isEmpty()) {
            bool ok = false;
            hz = LeadingNumber(e->GetEditText(), "MHz", &ok) * 1000000.0;
            if (!ok)
                continue;
        }
        for (int i = 0; i < r.GetBeamCount(); ++i)
            if (r.GetBeam(i)->m_Name == QLatin1String(kUserBeams[k]))
                r.GetBeam(i)->m_Frequency = hz;
    }
}

void CGPSDlgLBand::ReadOmniStar(G2DataLBandConfig& r)
{
    structProfileG2& p = Profile();
    if (HasSelection(m_items[ItFrequency])) {
        const int d = SelectedData(Combo(m_items[ItFrequency]));
        // 0 and 1 are Auto Select and User Defined and go into the record as they are; anything
        // above is a packed beam.
        if (d > 1) {
            // The entry's own beam gives frequency and rate; packing alone
            // would lose the last digit of a frequency that is no multiple of 10 Hz.
            const G2DataLBandBeamConfig* beam = nullptr;
            for (int i = 0; i < r.GetBeamCount() && !beam; ++i)
                if (PackedBeam(r.GetBeam(i)->m_Frequency, r.GetBeam(i)->m_BaudRate) == d)
                    beam = r.GetBeam(i);
            if (beam) {
                r.m_SelectedBeam = beam->m_Frequency;
                r.m_Ints5[0] = beam->m_BaudRate == 600 ? 600 : 1200;
            } else {
                // Reached when no beam in the record packs to this value: 1535152501 splits into
                // 1535152500 and 1, so the rate is 600, and any other remainder gives 1200.
                const double base = std::floor(d * 0.1) * 10.0;
                r.m_SelectedBeam = base;
                r.m_Ints5[0] = d - base == 1.0 ? 600 : 1200;
            }
        } else {
            r.m_SelectedBeam = d;
        }
    }
    if (COptionTreeItemEdit* e = Edit(m_items[ItUserFrequency])) {
        bool ok = false;
        const double mhz = LeadingNumber(e->GetEditText(), nullptr, &ok);
        if (ok)
            r.m_Double7 = mhz * 1000000.0;
    }
    if (HasSelection(m_items[ItDataRate]))
        r.m_Int7 = SelectedData(Combo(m_items[ItDataRate]));
    // Just the one bit changes and the rest of the mode stays: clearing VBS in a mode of 6 leaves
    // 4.
    if (COptionTreeItemCheckBox* c = Check(m_items[ItVbs]))
        p.OmniSTAR.Mode = c->GetCheck() ? (p.OmniSTAR.Mode | 2) : (p.OmniSTAR.Mode & ~2);
    if (COptionTreeItemCheckBox* c = Check(m_items[ItHp]))
        p.OmniSTAR.Mode = c->GetCheck() ? (p.OmniSTAR.Mode | 4) : (p.OmniSTAR.Mode & ~4);
    for (int k = 0; k < 6; ++k) {
        COptionTreeItemEdit* e = Edit(m_items[ItStation1 + k]);
        if (!e)
            continue;
        const QString text = e->GetEditText().trimmed();
        // Starts true because empty text does not go through toInt and still has to count as a
        // valid 0.
        bool ok = true;
        const int mask = text.isEmpty() ? 0 : text.toInt(&ok);
        if (ok)
            p.OmniSTAR.HPReferenceMask[k] = mask;
    }
    // Runs at each read of this layout, so also when a G2 message arrives and not just on OK.
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

void CGPSDlgLBand::ReadSkelvar(G2DataLBandConfig& r)
{
    structLBandG2& l = Profile().LBand;
    const G2SkelvarRecord f = G2SkelvarFields(r);
    auto take = [&](int which, int* out) {
        if (HasSelection(m_items[which]))
            *out = SelectedData(Combo(m_items[which]));
    };
    take(ItSource, f.Source);
    take(ItVantix, f.Vantix);
    take(ItVantixOtherBases, f.VantixOtherBases);
    if (COptionTreeItemCheckBox* c = Check(m_items[ItAutoSwitch]))
        l.SourceAutoSwitch = c->GetCheck() ? 1 : 0;
    take(ItRapidRecovery, f.RapidRecovery);
    take(ItFigureOfMerit, f.RapidRecoveryValue);
    take(ItChannel, &l.ChannelSelection);
    // Text that is no whole number keeps the profile's former channel, and ValidateUserChannel
    // then checks that one.
    if (COptionTreeItemEdit* e = Edit(m_items[ItUserChannel])) {
        bool ok = false;
        const int id = e->GetEditText().trimmed().toInt(&ok);
        if (ok)
            l.UserDefSatID = id;
    }
    if (COptionTreeItemEdit* e = Edit(m_items[ItUserChannelFrequency])) {
        bool ok = false;
        const double mhz = LeadingNumber(e->GetEditText(), nullptr, &ok);
        if (ok)
            l.UserDefSatFreq = mhz;
    }
    take(ItMountpoint, &l.SourceMP);
    // Only the user set is the profile's own; the fixed sets are never stored.
    if (l.DatumTransMode == G2DatumUser) {
        for (int k = 0; k < 15; ++k) {
            COptionTreeItemEdit* e = Edit(m_items[ItDatumFirst + k]);
            if (!e)
                continue;
            bool ok = false;
            // The epoch is a whole year and its table row has no field pointer, so it must not go
            // on to the assignment below.
            if (k == kEpochRow) {
                const int year = e->GetEditText().trimmed().toInt(&ok);
                if (ok)
                    l.DatumRefYear = year;
                continue;
            }
            // Reverses the scaling of ShowDatumParameters: 12.5000 in a row with factor 1000 is
            // stored as 0.0125.
            const double shown = LeadingNumber(e->GetEditText(), nullptr, &ok);
            if (ok)
                l.*kDatumRows[k].value = kDatumRows[k].shown == 1.0 ? shown : shown * 0.001;
        }
    }
    // Has to come after the parameters. On a switch from the user set to NAD83 the edits still
    // show the user's numbers, and the old mode lets them be stored first. On a switch back the
    // edits show the fixed set, and the old mode keeps those numbers out of the profile.
    take(ItDatum, &l.DatumTransMode);
}

// ------------------------------------------------------------- derived rows

void CGPSDlgLBand::UpdateItemStates()
{
    auto readOnly = [&](int which, bool on) {
        if (COptionTreeItem* i = m_items[which])
            i->SetItemReadOnly(on ? TRUE : FALSE);
    };
    // The states follow the combos as they stand, not the record or profile, so this also works
    // before a read. The beam and switch layouts have no branch because none of their rows is
    // locked by another.
    if (m_layout == LayoutOmniStar) {
        const bool user = SelectedData(Combo(m_items[ItFrequency])) == 1;
        readOnly(ItUserFrequency, !user);
        readOnly(ItDataRate, !user);
    } else if (m_layout == LayoutSkelvar) {
        readOnly(ItAutoSwitch, SelectedData(Combo(m_items[ItSource])) != 0);
        const bool user = SelectedData(Combo(m_items[ItChannel])) == 1;
        readOnly(ItUserChannel, !user);
        readOnly(ItUserChannelFrequency, !user);
        readOnly(ItFigureOfMerit, SelectedData(Combo(m_items[ItRapidRecovery])) == 0);
        const int datum = SelectedData(Combo(m_items[ItDatum]));
        for (int k = ItDatumFirst; k <= ItDatumLast; ++k) {
            // With no datum the rows are read-only; with a fixed set they are not read-only but
            // their edits are disabled; with the user set they can be typed in.
            readOnly(k, datum == G2DatumNone);
            if (COptionTreeItemEdit* e = Edit(m_items[k]))
                e->EnableWindow(datum == G2DatumUser ? TRUE : FALSE);
        }
    }
}

void CGPSDlgLBand::ShowBandValues()
{
    const G2DataLBandConfig* r = Record();
    if (!r)
        return;
    for (int k = 0; k < 3; ++k) {
        // OnG2Message also comes here for the OmniSTAR layout, which has no band rows.
        if (!m_items[ItBand1 + k])
            continue;
        // Bands are looked up by name because the user beams may stand anywhere in the record. If
        // there is no such beam, the 0 gives an empty edit.
        double hz = 0;
        for (int i = 0; i < r->GetBeamCount(); ++i)
            if (r->GetBeam(i)->m_Name == QLatin1String(kUserBeams[k]))
                hz = r->GetBeam(i)->m_Frequency;
        SetEdit(m_items[ItBand1 + k], hz == 0 ? QString() : Mhz(hz, "%.4f MHz"));
    }
    CSurveyUtilityBase* units = Units();
    for (int k = 0; k < 3; ++k) {
        // Offsets are held in metres and shown in the job's unit; ReadBeam converts them back.
        const double m = r->m_DatumOffset[k];
        SetEdit(m_items[ItOffsetX + k], units ? units->FormatLength(m, 0, UL_Metre, UL_Job, -1) : QString::asprintf("%.3f", m));
    }
}

void CGPSDlgLBand::ShowDatumParameters()
{
    const int choice = SelectedData(Combo(m_items[ItDatum]));
    if (choice != G2DatumNone) {
        // A copy, so a fixed set can be laid over it for display while the user's own numbers in
        // the profile stay intact. When G2FixedDatumSet returns null, the profile's values are
        // shown.
        structLBandG2 shown = Profile().LBand;
        if (const G2DatumSet* fixed = G2FixedDatumSet(choice))
            G2DatumSetToProfile(*fixed, &shown);
        for (int k = 0; k < 15; ++k) {
            const DatumRow& row = kDatumRows[k];
            SetEdit(m_items[ItDatumFirst + k], k == kEpochRow ? QString::asprintf("%d", shown.DatumRefYear)
                                                              : QString::asprintf("%.4f", shown.*row.value * row.shown));
        }
    }
    // Outside the test above, because choosing no datum must still lock the rows, whose text then
    // stays as it was.
    UpdateItemStates();
}

// Checks the values in the profile, not the edits, so ReadItems has to run first.
bool CGPSDlgLBand::ValidateUserChannel()
{
    if (m_layout != LayoutSkelvar)
        return true;
    const structLBandG2& l = Profile().LBand;
    QString message;
    COptionTreeItem* item = nullptr;
    // The channel is tested before the frequency, so a prompt names one problem at a time: 500
    // with 1540 MHz passes, 500 with 1570 MHz asks for the frequency, and 700 asks for the channel
    // whatever the frequency is.
    if (l.UserDefSatID >= kLowChannel && l.UserDefSatID <= kHighChannel) {
        if (l.UserDefSatFreq >= kLowMhz && l.UserDefSatFreq <= kHighMhz)
            return true;
        message = G2FillText(CLoadStr(TextFrequencyRange), {{QStringLiteral("low"), QStringLiteral("1525.0")},
                                                            {QStringLiteral("high"), QStringLiteral("1560.0")}}) +
                  QStringLiteral(" Please confirm the frequency of User-Defined Skelvar channel is within this range.");
        item = m_items[ItUserChannelFrequency];
    } else {
        message = G2FillText(CLoadStr(TextChannelRange),
                             {{QStringLiteral("low"), QStringLiteral("320")}, {QStringLiteral("high"), QStringLiteral("680")}});
        item = m_items[ItUserChannel];
    }
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(message, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    Focus(item);
    return false;
}

bool CGPSDlgLBand::ValidateAccessCode()
{
    COptionTreeItemEdit* e = Edit(m_items[ItAccessCode]);
    // Only the beam layout has an access code row, so a missing edit passes.
    if (!e || IsSendableAccessCode(e->GetEditText()))
        return true;
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(CLoadStr(TextBadAccessCode), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    Focus(e);
    return false;
}

void CGPSDlgLBand::Focus(COptionTreeItem* item)
{
    if (!item)
        return;
    m_tree.EnsureVisible(item);
    m_tree.SelectItems(nullptr, FALSE);
    m_tree.SetSelectedItem(item);
    m_tree.SetFocus();
}

// ------------------------------------------------------------------ events

void CGPSDlgLBand::OnOK()
{
    ReadItems();
    if (!ValidateAccessCode() || !ValidateUserChannel())
        return;
    // A send that does not return 1 keeps the dialog open with the entries in place, so the user
    // can try again or cancel.
    if (m_driver && m_driver->StartConnectThread(8, GetTitle()) == 1)
        CXGDialog::OnOK();
}

int CGPSDlgLBand::ItemOf(const COptionTreeItem* item) const
{
    return IndexOf(m_items, ItemCount, item);
}

void CGPSDlgLBand::OnItemChanged(COptionTreeItem* item)
{
    const int which = ItemOf(item);
    switch (m_layout) {
    case LayoutBeam:
        // Posted instead of handled here, so the edits are read and rewritten after the tree has
        // finished with this notification. A typed 1535.15 then reads 1535.1500 MHz.
        if ((which >= ItBand1 && which <= ItBand3) || (which >= ItOffsetX && which <= ItOffsetZ))
            if (HWND h = GetSafeHwnd())
                ::PostMessage(h, QvMessages().G2_Message, 0, 0);
        break;
    case LayoutOmniStar:
        if (which == ItFrequency) {
            UpdateItemStates();
            m_tree.PostUpdate();
        }
        break;
    case LayoutSkelvar:
        if (which == ItChannel) {
            ReadItems();
            UpdateItemStates();
            m_tree.PostUpdate();
        } else if (which == ItDatum) {
            // Must run before the rows are refilled, since it saves the user set while the edits
            // still hold it.
            ReadItems();
            ShowDatumParameters();
            m_tree.PostUpdate();
        } else if (which == ItSource || which == ItRapidRecovery) {
            // Nothing is read here, as these states depend on the combos alone.
            UpdateItemStates();
            m_tree.PostUpdate();
        }
        break;
    default: break;
    }
}

LRESULT CGPSDlgLBand::OnG2Message(WPARAM, LPARAM)
{
    if (m_layout == LayoutBeam || m_layout == LayoutOmniStar) {
        // Typed values are stored first, because ShowBandValues rewrites the edits from the
        // record.
        ReadItems();
        ShowBandValues();
    } else if (m_layout != LayoutSkelvar) {
        // The rebuild deletes the items and sets the new ones from the record, so the current
        // choice has to be stored before it. The Skelvar layout skips both steps and is just
        // redrawn, which leaves entries not yet stored in its rows.
        ReadItems();
        BuildTree();
    }
    m_tree.PostUpdate();
    return 0;
}

QStringList CGPSDlgLBand::ShownLabels() const
{
    return treepage::ShownLabels(m_tree);
}

// The helpers are tried in turn until one recognises the item's kind. A combo without a selection
// and a plain category both give empty text.
QString CGPSDlgLBand::ValueText(COptionTreeItem* item)
{
    if (const COptionTreeItemComboBox* c = Combo(item))
        return c->GetCurSel() >= 0 ? c->GetLBText(c->GetCurSel()) : QString();
    if (const COptionTreeItemEdit* e = Edit(item))
        return e->GetEditText();
    if (const COptionTreeItemStatic* s = Static(item))
        return s->GetStaticText();
    if (const COptionTreeItemCheckBox* c = Check(item))
        return c->GetCheck() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

LRESULT CGPSDlgLBand::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        // Only the header is looked at until the id shows that the tree sent the message;
        // notifications from other controls have no otiItem and go on to the base class.
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (note->hdr.idFrom == IdTree) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED && note->otiItem)
                OnItemChanged(note->otiItem);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
