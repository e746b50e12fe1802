/*
 * Builds the program settings as a tree of editable rows and writes them back on OK. The table in
 * Specs() gives each row its section, editor, list entries and the place its value lives: an
 * application field, an owning object or the pending settings store. BuildSection creates rows
 * from it, FindProblem checks them and ApplySection stores them, all finding rows by Item id and
 * skipping those not built. The default units rows are outside the table, with their choices held
 * in working members until OK. Keypad colours are the exception, stored as soon as they are
 * picked.
 */
#include "menus/settings/SettingsDlg.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/StkManager.h"

#include <utility>
#include <vector>

#include "design/surface/SurfaceQV.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "menus/MenuApp.h"
#include "menus/settings/SettingsHost.h"
#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/Units.h"
#include "tools/units/CPntNames.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/admin/DlgKeyPadColor.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCColours.h"
#include "view/NDCView.h"

using Item = CSettingsDlg::Item;
using Section = CSettingsDlg::Section;

namespace {

// Chooses the row type in BuildItem, the check in FindProblem and the way ApplyItem reads the row
// back. A new kind has to be handled in all three.
enum class Kind
{
    Check,
    List,
    IntEdit,    // a whole number
    DigitsEdit, // a whole number typed with digits only
    TextEdit,
    LengthEdit, // metres in the store, the job's distance unit on screen
    Colour,
    Surface,
};

// One choice of a list: the text shown and the value stored for it. The literal is used when it is
// set, and otherwise text is the id of a string resource.
struct Entry
{
    int text;
    const char* literal;
    int value;
};

// Indexed by the Section value, so the ids must stay in the order of that enum.
constexpr int TextSectionHeaders[size_t(Section::Count)] = {28872, 28923, 28972, 15633, 28918,
                                                             28891, 28952, 28969, 28907};
// The extended edit list uses this same string for its first entry, so a changed text shows up in
// both places.
constexpr int TextNoSurface = 28897;
// These two must equal the values in the reference mode lists below, since ShowReferencePointRule
// compares the selected value with them.
constexpr int RefModeOffset = 4;
constexpr int RefModeLine = 7;
// 312 is 0x138 and so contains the 0x100 bit that the row options use for something else. Pass it
// to the edit's Init and not to AddEdit.
constexpr UINT EditOptionsPointName = 312;
const QString Staking = QStringLiteral("STAKING");
const QString SettingsGroup = QStringLiteral("SETTINGS");

bool IsBoolText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return t == u"YES" || t == u"NO" || t == u"TRUE" || t == u"FALSE" || t == u"ON" || t == u"OFF";
}

// Yes/no keys read as 1 and 0 whatever row shows them (a list of two
// entries can stand for one).
int ReadStored(const QString& text)
{
    // " yes " gives 1, "Off" gives 0 and "5" gives 5. Text that is neither a yes/no word nor a
    // whole number gives 0.
    const QString t = text.trimmed().toUpper();
    if (t == u"YES" || t == u"TRUE" || t == u"ON")
        return 1;
    return IsBoolText(t) ? 0 : t.toInt();
}

// A check box gets exactly 0 or 1, so a stored 7 reads as 1. Other kinds get the number unchanged,
// to be matched against their list entries.
int StoredInt(CSettingsHost& a, const char* group, const char* key, Kind kind)
{
    const int v = ReadStored(a.PendingSetting(QString::fromLatin1(group), QString::fromLatin1(key)));
    return kind == Kind::Check ? (v != 0 ? 1 : 0) : v;
}

// Keeps the form the key already has. A two-entry list whose key holds "NO" writes "YES" for 1,
// while a key holding "0" gets "1". Check boxes write YES or NO whatever was there before.
void StoreInt(CSettingsHost& a, const char* group, const char* key, Kind kind, int value)
{
    const QString g = QString::fromLatin1(group), k = QString::fromLatin1(key);
    const bool yesNo = kind == Kind::Check || IsBoolText(a.PendingSetting(g, k));
    a.SetPendingSetting(g, k, yesNo ? QString::fromLatin1(value ? "YES" : "NO") : QString::number(value));
}

// The GNSS manager holds its flags once it exists; before that they wait in
// the settings store.
int GnssFlag(CSettingsHost& a, int G2::*member, const char* key)
{
    if (G2* g2 = a.Gnss())
        return g2->*member;
    return StoredInt(a, "SETTINGS", key, Kind::Check);
}

void SetGnssFlag(CSettingsHost& a, int G2::*member, const char* key, int value)
{
    if (G2* g2 = a.Gnss())
        g2->*member = value;
    else
        StoreInt(a, "SETTINGS", key, Kind::Check, value);
}

CSurveyUtility* Units(CSettingsHost& a)
{
    return a.Units();
}

using Getter = int (*)(CSettingsHost&);
using Setter = void (*)(CSettingsHost&, int);

// An item whose value is one of the application's own fields.
template <CSettingsDlg::Item I>
int FieldGet(CSettingsHost& a)
{
    return a.Field(I);
}
template <CSettingsDlg::Item I>
void FieldSet(CSettingsHost& a, int value)
{
    a.SetField(I, value);
}

// The stake manager's reference modes, and the reference line through two
// job points, which the staking bar follows and only this page offers.
const std::vector<Entry> RefModesTs = {{27931, nullptr, 0}, {27932, nullptr, 8}, {28933, nullptr, 1},
                                       {28934, nullptr, 2}, {28935, nullptr, 4}, {28936, nullptr, 6},
                                       {29004, nullptr, RefModeLine}};
// Modes 1 and 2 are left out here. If RefModeGS holds 1, the list selects nothing and OK leaves
// the stored 1 alone.
const std::vector<Entry> RefModesGs = {{27931, nullptr, 0}, {27932, nullptr, 8}, {28935, nullptr, 4},
                                       {28936, nullptr, 6}, {29004, nullptr, RefModeLine}};

} // namespace

// One item of the tree: where it stands, what it offers and where its value
// lives. Items without a getter keep their value in the settings store under
// group and key until their owner exists.
struct CSettingsDlg::ItemSpec
{
    Item id;
    Section section;
    Kind kind;
    int label;
    // Takes the place of the label resource when set. The keypad colour and memory status texts in
    // the table are given this way.
    const char* literal;
    std::vector<Entry> entries;
    // Set for items whose change brings up the restart notice after OK. ApplyItem raises it only
    // when the value really differs from the stored one.
    bool notice;
    // Both are called with the host, and the owner behind it may be absent. The table's functions
    // therefore test for it, then return a default or drop the write.
    Getter get;
    Setter set;
    const char* group = nullptr;
    const char* key = nullptr;
};

namespace {

using Spec = CSettingsDlg::ItemSpec;

// Built once, on the first call. Rows appear in table order within their section, and apply in
// that order too. The point id limits and the staking surface have neither accessors nor a key, so
// BuildItem, ApplySection and ApplyStakingExtras treat them by id or kind.
const std::vector<Spec>& Specs()
{
    using S = Section;
    using K = Kind;
    // The stake manager's values and the traverse controller's last-set-up
    // offer are edited as texts through the application's settings store,
    // which hands them to their holders.
    static const std::vector<Spec> specs = {
        {Item::DisplayTheme, S::Display, K::List, 32118, nullptr,
         {{28876, nullptr, 0}, {28877, nullptr, 1}, {28878, nullptr, 2}, {28879, nullptr, 3}}, true,
         FieldGet<Item::DisplayTheme>, FieldSet<Item::DisplayTheme>},
        {Item::MapColour, S::Display, K::List, 28880, nullptr, {{28881, nullptr, 2}, {28882, nullptr, 1}}, true,
         FieldGet<Item::MapColour>,
         FieldSet<Item::MapColour>},
        {Item::LargeFont, S::Display, K::List, 28887, nullptr, {{28888, nullptr, 0}, {28889, nullptr, 1}}, false,
         FieldGet<Item::LargeFont>, FieldSet<Item::LargeFont>},

        {Item::CoordinateOrder, S::PointIds, K::List, 28965, nullptr,
         {{28966, nullptr, 1}, {28967, nullptr, 2}, {28968, nullptr, 3}, {28970, nullptr, 4}, {28963, nullptr, 5}},
         true, [](CSettingsHost& a) { return Units(a) ? Units(a)->GetCoordinateOrder() : 1; },
         [](CSettingsHost& a, int v) {
             // Without a units object the list shows 1 and the choice is dropped here.
             if (Units(a))
                 Units(a)->SetCoordinateOrder(v);
         }},
        {Item::AlphaNumericIds, S::PointIds, K::Check, 28924, nullptr, {}, true,
         FieldGet<Item::AlphaNumericIds>, FieldSet<Item::AlphaNumericIds>},
        {Item::CaseSensitive, S::PointIds, K::Check, 16397, nullptr, {}, true,
         FieldGet<Item::CaseSensitive>,
         FieldSet<Item::CaseSensitive>},
        {Item::PointIdMin, S::PointIds, K::TextEdit, 28925, nullptr, {}, false, nullptr, nullptr},
        {Item::PointIdMax, S::PointIds, K::TextEdit, 28926, nullptr, {}, false, nullptr, nullptr},
        {Item::PromptNewDesc, S::PointIds, K::Check, 28928, nullptr, {}, false,
         FieldGet<Item::PromptNewDesc>, FieldSet<Item::PromptNewDesc>},
        {Item::TimeStamp, S::PointIds, K::Check, 28964, nullptr, {}, false,
         [](CSettingsHost& a) { return a.RawFile() ? a.RawFile()->GetTimeStamp() : 0; },
         [](CSettingsHost& a, int v) {
             // The time stamp belongs to the raw file. While none is there the box shows clear and
             // a tick goes nowhere.
             if (a.RawFile())
                 a.RawFile()->SetTimeStamp(v);
         }},
        {Item::IncludeNotes, S::PointIds, K::Check, 16512, nullptr, {}, false,
         [](CSettingsHost& a) { return a.RawFile() ? a.RawFile()->GetIncludeNotes() : 1; },
         [](CSettingsHost& a, int v) {
             // The default differs from the time stamp's: without a raw file this box shows
             // ticked.
             if (a.RawFile())
                 a.RawFile()->SetIncludeNotes(v);
         }},

        {Item::LabelId, S::MapLabels, K::Check, 28973, nullptr, {}, false,
         FieldGet<Item::LabelId>, FieldSet<Item::LabelId>},
        {Item::LabelDesc, S::MapLabels, K::Check, 28974, nullptr, {}, false,
         FieldGet<Item::LabelDesc>, FieldSet<Item::LabelDesc>},
        {Item::LabelElev, S::MapLabels, K::Check, 28975, nullptr, {}, false,
         FieldGet<Item::LabelElev>, FieldSet<Item::LabelElev>},
        {Item::LabelLod, S::MapLabels, K::Check, 28976, nullptr, {}, false,
         FieldGet<Item::LabelLod>, FieldSet<Item::LabelLod>},
        {Item::HudFontSize, S::MapLabels, K::IntEdit, 15289, nullptr, {}, false,
         FieldGet<Item::HudFontSize>, FieldSet<Item::HudFontSize>},
        {Item::MapToolbar, S::MapLabels, K::Check, 28904, nullptr, {}, false,
         FieldGet<Item::MapToolbar>, FieldSet<Item::MapToolbar>},
        {Item::MapDxfSelect, S::MapLabels, K::Check, 16348, nullptr, {}, false,
         FieldGet<Item::MapDxfSelect>, FieldSet<Item::MapDxfSelect>},

        {Item::EpochRecord, S::Gnss, K::Check, 28919, nullptr, {}, false,
         [](CSettingsHost& a) { return a.RawFile() ? a.RawFile()->GetEPLongForm() : 1; },
         [](CSettingsHost& a, int v) {
             if (a.RawFile())
                 a.RawFile()->SetEPLongForm(v);
         }},
        {Item::OnPozTagging, S::Gnss, K::Check, 29003, nullptr, {}, false,
         [](CSettingsHost& a) { return GnssFlag(a, &G2::m_OnPozTagging, "GPSOnPOZTagging"); },
         [](CSettingsHost& a, int v) { SetGnssFlag(a, &G2::m_OnPozTagging, "GPSOnPOZTagging", v); }},
        {Item::LeapSeconds, S::Gnss, K::DigitsEdit, 16684, nullptr, {}, false,
         [](CSettingsHost&) { return G2::GetLeapSecondValue(); },
         [](CSettingsHost&, int v) { G2::SetLeapSecondValue(v); }},
        {Item::PromptRawLogging, S::Gnss, K::Check, 29010, nullptr, {}, false,
         [](CSettingsHost& a) { return GnssFlag(a, &G2::m_PromptRawLogging, "GPSPromptRawLogging"); },
         [](CSettingsHost& a, int v) { SetGnssFlag(a, &G2::m_PromptRawLogging, "GPSPromptRawLogging", v); }},
        {Item::SkipModemSetting, S::Gnss, K::Check, 28874, nullptr, {}, false,
         [](CSettingsHost& a) { return GnssFlag(a, &G2::m_SkipModemSetting, "GPSSkipModemSetting"); },
         [](CSettingsHost& a, int v) { SetGnssFlag(a, &G2::m_SkipModemSetting, "GPSSkipModemSetting", v); }},
        {Item::ShowRefSetup, S::Gnss, K::Check, 15632, nullptr, {}, false,
         [](CSettingsHost& a) { return GnssFlag(a, &G2::m_ShowRefSetup, "ShowGPSRefSetup"); },
         [](CSettingsHost& a, int v) { SetGnssFlag(a, &G2::m_ShowRefSetup, "ShowGPSRefSetup", v); }},

        {Item::SipType, S::Keypad, K::List, 28892, nullptr,
         {{28893, nullptr, 1}, {28894, nullptr, 2}, {28895, nullptr, 3}}, false,
         FieldGet<Item::SipType>, FieldSet<Item::SipType>},
        {Item::KeyPadTextColour, S::Keypad, K::Colour, 0, "KeyPad Text Color", {}, false,
         FieldGet<Item::KeyPadTextColour>, nullptr},
        {Item::KeyPadBackColour, S::Keypad, K::Colour, 0, "KeyPad Background Color", {}, false,
         FieldGet<Item::KeyPadBackColour>, nullptr},
        {Item::ExtendedEdit, S::Keypad, K::List, 28896, nullptr,
         {{28897, nullptr, 1}, {28898, nullptr, 2}, {28899, nullptr, 3}}, false,
         FieldGet<Item::ExtendedEdit>, FieldSet<Item::ExtendedEdit>},
        {Item::MenuShortcuts, S::Keypad, K::Check, 28900, nullptr, {}, false,
         FieldGet<Item::MenuShortcuts>, FieldSet<Item::MenuShortcuts>},
        {Item::InstControls, S::Keypad, K::List, 28901, nullptr, {{28902, nullptr, 1}, {28903, nullptr, 0}}, false,
         FieldGet<Item::InstControls>, FieldSet<Item::InstControls>},

        {Item::StationFormat, S::Stationing, K::List, 28953, nullptr,
         {{28954, nullptr, 1}, {28955, nullptr, 0}, {28956, nullptr, 2}}, false,
         [](CSettingsHost& a) { return Units(a) ? Units(a)->GetStationFormat() : 2; },
         [](CSettingsHost& a, int v) {
             // Without a units object the getter shows format 2 and this write does nothing.
             if (Units(a))
                 Units(a)->SetStationFormat(v);
         }},
        {Item::ForceTangential, S::Stationing, K::Check, 28957, nullptr, {}, false, nullptr, nullptr, "SETTINGS",
         "ForceTangential"},
        {Item::DynamicHorizontal, S::Stationing, K::Check, 15836, nullptr, {}, false, nullptr, nullptr, "SETTINGS",
         "DynamicHorizontal"},
        {Item::ElementStationLabels, S::Stationing, K::Check, 16212, nullptr, {}, false,
         FieldGet<Item::ElementStationLabels>,
         FieldSet<Item::ElementStationLabels>},
        {Item::StationLabelInterval, S::Stationing, K::IntEdit, 16213, nullptr, {}, false,
         FieldGet<Item::StationLabelInterval>,
         FieldSet<Item::StationLabelInterval>},
        {Item::StationLabelAngle, S::Stationing, K::List, 16214, nullptr,
         {{16215, nullptr, 0}, {16216, nullptr, 1}, {16217, nullptr, 2}, {16218, nullptr, 3}}, false,
         FieldGet<Item::StationLabelAngle>,
         FieldSet<Item::StationLabelAngle>},
        {Item::StationLabelSize, S::Stationing, K::List, 16375, nullptr,
         {{16372, nullptr, 0}, {16373, nullptr, 1}, {16374, nullptr, 2}}, false,
         FieldGet<Item::StationLabelSize>,
         FieldSet<Item::StationLabelSize>},

        {Item::Tolerance, S::Staking, K::LengthEdit, 28930, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "Tolerance"},
        {Item::RefModeTs, S::Staking, K::List, 28883, nullptr, RefModesTs, false, nullptr, nullptr, "STAKING",
         "RefModeTS"},
        {Item::RefModeGs, S::Staking, K::List, 28873, nullptr, RefModesGs, false, nullptr, nullptr, "STAKING",
         "RefModeGS"},
        {Item::RefPoint, S::Staking, K::TextEdit, 28937, nullptr, {}, false, nullptr, nullptr, "STAKING", "RefPnt"},
        {Item::RefLine1, S::Staking, K::TextEdit, 29005, nullptr, {}, false, nullptr, nullptr, "STAKING", "RefLine1"},
        {Item::RefLine2, S::Staking, K::TextEdit, 29006, nullptr, {}, false, nullptr, nullptr, "STAKING", "RefLine2"},
        {Item::CompassThreshold, S::Staking, K::LengthEdit, 27918, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "CompassThreshold"},
        {Item::StakeId, S::Staking, K::TextEdit, 28939, nullptr, {}, false, nullptr, nullptr, "STAKING", "AddToId"},
        {Item::LineMode, S::Staking, K::List, 28943, nullptr,
         {{28944, nullptr, 0}, {28945, nullptr, 1}, {28946, nullptr, 2}}, false, nullptr, nullptr, "STAKING",
         "LineMode"},
        {Item::RoboticMode, S::Staking, K::Check, 28947, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "RoboticMode"},
        {Item::Turn3D, S::Staking, K::List, 28940, nullptr, {{28941, nullptr, 0}, {28942, nullptr, 1}}, false, nullptr,
         nullptr, "STAKING", "Turn3D"},
        {Item::StakingSurface, S::Staking, K::Surface, 26577, nullptr, {}, false, nullptr, nullptr},
        {Item::FadeStakedOut, S::Staking, K::Check, 32147, nullptr, {}, true, nullptr, nullptr, "STAKING",
         "FadeStakedOut"},
        // Read-only while the stake points dialog holds an offset (see
        // ShowReferencePointRule's caller).
        {Item::ShowPointLayoutDlg, S::Staking, K::Check, 15324, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "ShowPointLayoutDlg"},
        {Item::ShowPointResultsDlg, S::Staking, K::Check, 15338, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "ShowPointResultsDlg"},
        {Item::StoreStakePoint, S::Staking, K::Check, 15327, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "StoreStakePoint"},
        {Item::ShowStakedStoredPoints, S::Staking, K::Check, 32148, nullptr, {}, true, nullptr, nullptr, "STAKING",
         "ShowStakedStoredPoints"},
        {Item::UseStakeList, S::Staking, K::Check, 15335, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "UseStakeList"},
        {Item::FindNextNearest, S::Staking, K::Check, 15505, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "FindNextNearest"},

        {Item::ShowToolTips, S::System, K::Check, 28908, nullptr, {}, false,
         FieldGet<Item::ShowToolTips>, FieldSet<Item::ShowToolTips>},
        {Item::TraceLog, S::System, K::Check, 28909, nullptr, {}, false, FieldGet<Item::TraceLog>,
         FieldSet<Item::TraceLog>},
        {Item::ShowUseLastSetup, S::System, K::Check, 15554, nullptr, {}, false, nullptr, nullptr, "SETTINGS",
         "ShowUseLastSetup"},
        {Item::AutoReconnect, S::System, K::Check, 15891, nullptr, {}, false,
         FieldGet<Item::AutoReconnect>, FieldSet<Item::AutoReconnect>},
        {Item::ShowDatumWarnDlg, S::System, K::Check, 16395, nullptr, {}, false,
         FieldGet<Item::ShowDatumWarnDlg>, FieldSet<Item::ShowDatumWarnDlg>},
        {Item::MemoryStatusCheck, S::System, K::List, 16396, nullptr,
         {{0, "Off", 0}, {0, "Total Used", 1}, {0, "Reserved/Committed", 2}, {0, "Remaining", 3}}, false,
         FieldGet<Item::MemoryStatusCheck>, FieldSet<Item::MemoryStatusCheck>},
    };
    return specs;
}

// A row without a getter must have a group and key. The rows that have neither are handled by
// ApplyItem and BuildItem before they get here.
int ValueOf(const Spec& spec, CSettingsHost& a)
{
    return spec.get ? spec.get(a) : StoredInt(a, spec.group, spec.key, spec.kind);
}

// The keypad colours have a getter but no setter or key. ApplyItem returns before reaching this
// for them, since their value is stored when the colour is picked.
void SetValue(const Spec& spec, CSettingsHost& a, int value)
{
    if (spec.set)
        spec.set(a, value);
    else
        StoreInt(a, spec.group, spec.key, spec.kind, value);
}

QString LabelOf(const Spec& spec)
{
    return spec.literal ? QString::fromLatin1(spec.literal) : CLoadStr(spec.label);
}

QList<QPair<QString, int>> EntriesOf(const Spec& spec)
{
    QList<QPair<QString, int>> out;
    for (const Entry& e : spec.entries)
        out.append({e.literal ? QString::fromLatin1(e.literal) : CLoadStr(e.text), e.value});
    return out;
}

// The sections in the order OK applies them.
constexpr Section ApplyOrder[] = {Section::Display, Section::Keypad,   Section::System,
                                  Section::Gnss,    Section::PointIds, Section::Staking,
                                  Section::Stationing, Section::MapLabels, Section::DefaultUnits};

// The flag is needed because 0 is also a valid entry value. A missing list and a list with nothing
// selected both give 0 with ok false, which callers take as leave the value alone.
int SelectedValue(const COptionTreeItemComboBox* list, bool* ok)
{
    const int sel = list ? list->GetCurSel() : -1;
    *ok = sel >= 0;
    return sel >= 0 ? int(list->GetItemData(sel)) : 0;
}

// A white swatch on the white value column would show nothing.
void ShowSwatch(COptionTreeItem* item, COLORREF colour)
{
    // A weighted brightness from 0 to 255. Yellow (255, 255, 0) gives 225, above 160, and gets the
    // dark backing, while blue (0, 0, 255) gives 29 and gets white.
    const int light = (GetRValue(colour) * 299 + GetGValue(colour) * 587 + GetBValue(colour) * 114) / 1000;
    item->SetValueTextColor(colour);
    item->SetValueBackColor(light > 160 ? RGB(64, 64, 64) : RGB(255, 255, 255));
}

bool FeetInches(int unit)
{
    return unit == UL_IntlFeetInches || unit == UL_UsFeetInches;
}

// The label the error texts name: the item's own, without decoration.
QString NamedLabel(const COptionTreeItem* item)
{
    return item ? item->GetLabel() : QString();
}

} // namespace

CSettingsDlg::CSettingsDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CSettingsDlg::~CSettingsDlg() = default;

// Fetched anew on each use and possibly null, so callers test it before use.
CSettingsHost* CSettingsDlg::Host() const
{
    return settingsHost();
}

// The mode has to be set before DoModal, because OnInitDialog uses it to decide which sections to
// build.
int CSettingsDlg::RunModal(int mode)
{
    m_mode = mode;
    return DoModal();
}

// A single-section mode builds just that section. An unknown mode shows none, so nothing would be
// checked or applied on OK.
bool CSettingsDlg::ShowsSection(int mode, Section s)
{
    switch (mode) {
    case ModeAll: return true;
    case ModeStaking: return s == Section::Staking;
    case ModeStationing: return s == Section::Stationing;
    case ModeMapLabels: return s == Section::MapLabels;
    default: return false;
    }
}

// An index outside the swatches falls back to 0, and a colour map too short for the index gives
// black. The channels are taken apart because QRgb and COLORREF order them differently: 0xFF102030
// becomes 0x00302010.
COLORREF CSettingsDlg::KeypadPaletteColour(int index)
{
    if (index < 0 || index >= CDlgKeyPadColor::SwatchCount)
        index = 0;
    const QVector<QRgb>& map = NDCColourMap();
    const QRgb c = index < map.size() ? map[index] : 0;
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

BOOL CSettingsDlg::CreateTree(const CRect& area)
{
    return m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree);
}

BOOL CSettingsDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Program_Settings.htm"));
    CXGDialog::OnInitDialog();
    // The working units must be loaded before the sections are built, since FillDefaultUnits
    // chooses its lists from them. Level 1 means the program defaults, not the open job's values.
    if (CSettingsHost* app = Host(); app && app->Units()) {
        m_workDistUnit = app->Units()->GetUnitLen(1);
        m_workAngUnit = app->Units()->GetUnitAng(1);
        m_workAngDecimals = app->Units()->GetPrecAng(1);
    }
    CRect area = GetClientRect();
    // Only a starting rectangle. The first OnPaint moves the tree to its final place between
    // header and button bar.
    area.DeflateRect(20, 20);
    // Without the tree there is nothing to edit, so the dialog closes as cancelled. It still
    // returns TRUE, as initialisation has been dealt with.
    if (!CreateTree(area)) {
        Close(IDCANCEL);
        return TRUE;
    }
    m_tree.SetNotify(TRUE, this);
    m_tree.SetMaxLabelShare(55);
    for (int s = 0; s < int(Section::Count); ++s)
        BuildSection(Section(s));
    // A page opened for one section shows it expanded, while the full settings leave the headers
    // as the tree creates them.
    if (m_mode != ModeAll) {
        const Section shown = m_mode == ModeStaking      ? Section::Staking
                              : m_mode == ModeStationing ? Section::Stationing
                                                         : Section::MapLabels;
        if (COptionTreeItem* header = SectionHeader(shown))
            m_tree.ExpandItem(header);
    }
    m_tree.SetFocus();
    m_firstPaint = true;
    return TRUE;
}

// A section skipped here gets no header, and both FindProblem and ApplySection pass over sections
// without one. Settings that were not shown therefore cannot be changed by OK.
void CSettingsDlg::BuildSection(Section s)
{
    if (!ShowsSection(m_mode, s))
        return;
    COptionTreeItem* header =
        m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(TextSectionHeaders[size_t(s)]));
    m_headers[size_t(s)] = header;
    if (s == Section::DefaultUnits) {
        BuildDefaultUnits(header);
        return;
    }
    for (const ItemSpec& spec : Specs())
        if (spec.section == s)
            BuildItem(header, spec);
    // The rules that link rows run after the loop, because they need the rows on both sides to
    // exist.
    if (s == Section::PointIds)
        SetCaseSensitiveReadOnly();
    if (s == Section::Staking) {
        ShowReferencePointRule();
        // Switching the dialog off would stake with offsets the user can no
        // longer see.
        CSettingsHost* app = Host();
        StkManager* stake = app ? app->StakeManager() : nullptr;
        // Read-only only stops editing. On OK the row is still applied with the value it shows.
        if (COptionTreeItem* layout = ItemOf(Item::ShowPointLayoutDlg))
            layout->SetItemReadOnly(stake && stake->HasStakeOffsets() ? TRUE : FALSE);
    }
}

// Creates an empty list row and records it under its id, which is how the later steps find it
// again. The cast holds because the inserted object is a combo box item.
COptionTreeItemComboBox* CSettingsDlg::AddList(COptionTreeItem* header, Item id, const QString& label)
{
    auto* list = static_cast<COptionTreeItemComboBox*>(m_tree.InsertItem(new COptionTreeItemComboBox(), header, label));
    list->CreateComboItem(0);
    m_items[size_t(id)] = list;
    return list;
}

// Like AddList but for an edit row. The options are the row's own flags, such as the digits-only
// one, and the caller sets the text.
COptionTreeItemEdit* CSettingsDlg::AddEdit(COptionTreeItem* header, Item id, const QString& label, DWORD options)
{
    auto* edit = static_cast<COptionTreeItemEdit*>(m_tree.InsertItem(new COptionTreeItemEdit(), header, label));
    edit->CreateEditItem(options, 0, -1);
    m_items[size_t(id)] = edit;
    return edit;
}

void CSettingsDlg::FillList(COptionTreeItemComboBox* list, const QList<QPair<QString, int>>& entries, int value,
                            bool exact)
{
    // Filling a list can send change notifications, and OnItemChanged would answer some of them by
    // filling the lists again. The flag blocks that, and restoring the old value instead of false
    // keeps it set for an outer fill.
    const bool filling = m_filling;
    m_filling = true;
    list->ResetContent();
    for (const auto& [text, data] : entries)
        list->SetItemData(list->AddString(text), data);
    // A value that matches no entry selects none: applying then keeps it.
    list->SetCurSel(-1);
    list->SelectByData(value, exact ? TRUE : FALSE);
    m_filling = filling;
}

// Creates the row that fits the kind and loads the current value. An item may be left out by
// returning early, and the steps on OK then find no row and leave its value as it was.
void CSettingsDlg::BuildItem(COptionTreeItem* header, const ItemSpec& spec)
{
    CSettingsHost* app = Host();
    if (!app)
        return;
    const QString label = LabelOf(spec);
    switch (spec.id) {
    case Item::RefPoint:
    case Item::RefLine1:
    case Item::RefLine2:
        // A point name means nothing without the project's points.
        if (!app->Points())
            return;
        break;
    case Item::RoboticMode:
        // The laser distance meter cannot turn to a point.
        if (app->TotalStation() && app->TotalStation()->CanAutoLocate(1))
            return;
        break;
    case Item::DisplayTheme:
    case Item::SipType:
    case Item::MemoryStatusCheck:
        // The onboard controller keeps the system colours; its input panel
        // and memory status are not edited here and keep the values read.
        if (GetDialogHost().IsOnboardShell())
            return;
        break;
    default: break;
    }
    switch (spec.kind) {
    case Kind::Check: {
        auto* box = static_cast<COptionTreeItemCheckBox*>(m_tree.InsertItem(new COptionTreeItemCheckBox(), header, label));
        box->CreateCheckBoxItem(ValueOf(spec, *app) ? TRUE : FALSE, OT_CHECKBOX_SHOWCHECK);
        m_items[size_t(spec.id)] = box;
        break;
    }
    case Kind::List: FillList(AddList(header, spec.id, label), EntriesOf(spec), ValueOf(spec, *app), true); break;
    case Kind::IntEdit:
    case Kind::DigitsEdit:
        // Both number kinds show the same text, but only the digits-only kind passes the numerical
        // option, so a sign can be typed only in the other.
        AddEdit(header, spec.id, label, spec.kind == Kind::DigitsEdit ? OT_EDIT_NUMERICAL : 0)
            ->SetEditText(QString::asprintf("%d", ValueOf(spec, *app)));
        break;
    case Kind::TextEdit: {
        QString text;
        // The two limits have no group or key in the table, so they are read from the host before
        // the store is tried.
        if (spec.id == Item::PointIdMin)
            text = app->PointIdRangeMin();
        else if (spec.id == Item::PointIdMax)
            text = app->PointIdRangeMax();
        else
            text = app->PendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key));
        COptionTreeItemEdit* edit = AddEdit(header, spec.id, label, 0);
        // The tools library's point-name entry, not row options (whose
        // 0x100 would make the row read-only).
        if (spec.id == Item::RefPoint || spec.id == Item::RefLine1 || spec.id == Item::RefLine2)
            edit->Init(EditOptionsPointName, edit->GetHost());
        edit->SetEditText(text);
        break;
    }
    case Kind::LengthEdit: {
        const double metres =
            app->PendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key)).toDouble();
        CSurveyUtility* units = app->Units();
        // The exact text shown is remembered so that an untouched row is not converted back.
        // Without units, 0.0254 shows as "0.025". Storing that text again would change the value
        // on every OK, so ApplyItem skips it while it equals this copy.
        m_shownTexts[size_t(spec.id)] =
            units ? units->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::number(metres, 'f', 3);
        AddEdit(header, spec.id, label, 0)->SetEditText(m_shownTexts[size_t(spec.id)]);
        break;
    }
    case Kind::Colour: {
        auto* swatch = static_cast<COptionTreeItemStatic*>(m_tree.InsertItem(new COptionTreeItemStatic(), header, label));
        // Eight full-block characters form the swatch, drawn in the row's text colour. ShowSwatch
        // changes that colour and leaves the text as it is.
        swatch->SetStaticText(QString(8, QChar(0x2588)));
        ShowSwatch(swatch, COLORREF(ValueOf(spec, *app)));
        swatch->CreateStaticItem();
        m_items[size_t(spec.id)] = swatch;
        break;
    }
    case Kind::Surface: {
        QList<QPair<QString, int>> entries{{CLoadStr(TextNoSurface), 0}};
        int chosen = 0;
        const QList<SurfaceQV*> surfaces = CSurfaceMgrDlg::LoadedSurfaces();
        // Entry values are the position plus one, because 0 stands for no surface. With three
        // surfaces loaded and the second active, the list selects 2, and ApplyStakingExtras turns
        // 2 back into index 1.
        for (int i = 0; i < surfaces.size(); ++i) {
            entries.append({surfaces[i]->getName(), i + 1});
            if (surfaces[i] == app->ActiveSurface())
                chosen = i + 1;
        }
        FillList(AddList(header, spec.id, label), entries, chosen, true);
        break;
    }
    }
}

// Adds the rows empty first, because FillDefaultUnits gives up unless all six unit lists exist.
// Direction and scale depend on no other row. They are filled only here, so a later refill does
// not undo what the user entered.
void CSettingsDlg::BuildDefaultUnits(COptionTreeItem* header)
{
    CSettingsHost* app = Host();
    CSurveyUtility* units = app ? app->Units() : nullptr;
    AddList(header, Item::DistanceFamily, CLoadStr(29002));
    AddList(header, Item::FeetFormat, CLoadStr(28977));
    AddList(header, Item::DistanceDecimals, CLoadStr(28978));
    AddList(header, Item::AngleFamily, CLoadStr(28979));
    AddList(header, Item::AngleFormat, CLoadStr(28980));
    AddList(header, Item::AngleDecimals, CLoadStr(28981));
    FillList(AddList(header, Item::Direction, CLoadStr(28982)),
             {{CLoadStr(23590), 0}, {CLoadStr(23591), 1}, {CLoadStr(23592), 2}}, units ? units->GetDirection(1) : 0,
             true);
    AddEdit(header, Item::DefaultScale, CLoadStr(29000), 0)
        ->SetEditText(QString::asprintf("%.6f", units ? units->GetScale(1) : 1.0));
    FillDefaultUnits();
}

// Rebuilds the six dependent lists from the working units. It runs when the section is built and
// again after a family, format or angle decimals change, since the units decide which formats and
// decimals can be chosen.
void CSettingsDlg::FillDefaultUnits()
{
    auto* distFamily = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::DistanceFamily));
    auto* feetFormat = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::FeetFormat));
    auto* distDecimals = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::DistanceDecimals));
    auto* angFamily = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::AngleFamily));
    auto* angFormat = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::AngleFormat));
    auto* angDecimals = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::AngleDecimals));
    if (!distFamily || !feetFormat || !distDecimals || !angFamily || !angFormat || !angDecimals)
        return;
    CSettingsHost* app = Host();
    CSurveyUtility* units = app ? app->Units() : nullptr;

    // The working unit holds family and format in one code, and the base function takes the family
    // out of it. The family list then selects by that base.
    const int distBase = CSurveyUtilityBase::GetUnitLenBase(m_workDistUnit);
    FillList(distFamily, {{CLoadStr(23593), UL_Metre}, {CLoadStr(23595), UL_IntlFoot}, {CLoadStr(23596), UL_UsFoot}},
             distBase, true);
    // Metres have no second format, so the list is emptied and hidden. On OK the unit comes from
    // m_workDistUnit, so the empty list does no harm.
    if (distBase == UL_Metre) {
        FillList(feetFormat, {}, m_workDistUnit, true);
        feetFormat->SetHidden(TRUE);
    } else {
        // Relies on the second foot format having the code just after its base. Picking either
        // entry writes the full unit code into m_workDistUnit.
        FillList(feetFormat, {{CLoadStr(23600), distBase}, {CLoadStr(23601), distBase + 1}}, m_workDistUnit, true);
        feetFormat->SetHidden(FALSE);
    }
    if (FeetInches(m_workDistUnit)) {
        // Feet and inches offer one fixed precision, stored as 16, so the row is locked. The other
        // branch has to unlock it again because the same row is reused.
        FillList(distDecimals, {{QStringLiteral("1/16"), 16}}, 16, true);
        distDecimals->EnableWindow(FALSE);
        distDecimals->SetItemReadOnly(TRUE);
    } else {
        QList<QPair<QString, int>> entries;
        for (int i = 0; i <= 6; ++i)
            entries.append({QString::asprintf("%d", i), i});
        // The stored default each time: a family change does not carry the
        // decimals of the unit before it.
        FillList(distDecimals, entries, units ? units->GetPrecLen(1) : 3, true);
        distDecimals->EnableWindow(TRUE);
        distDecimals->SetItemReadOnly(FALSE);
    }

    const int angBase = CSurveyUtilityBase::GetUnitAngBase(m_workAngUnit);
    FillList(angFamily, {{CLoadStr(23602), UA_Dms}, {CLoadStr(23603), UA_Gon}, {CLoadStr(23604), UA_Radian}}, angBase,
             true);
    // Only the degree family has several formats, and they share one base. For the other two
    // families the family code is the complete unit.
    if (angBase == UA_Dms) {
        FillList(angFormat,
                 {{QStringLiteral("DDD°MM'SS.s\""), UA_Dms},
                  {QStringLiteral("DDD°MM.m'"), UA_DegDecMin},
                  {QStringLiteral("DDD.d°"), UA_DecDeg}},
                 m_workAngUnit, true);
        angFormat->SetHidden(FALSE);
    } else {
        FillList(angFormat, {}, m_workAngUnit, true);
        angFormat->SetHidden(TRUE);
    }
    // Which decimals are allowed depends on the angle unit. The value is made valid before the
    // list is filled, so that the exact match finds an entry to select.
    m_workAngDecimals = CSurveyUtilityBase::MakePrecAngValid(m_workAngUnit, m_workAngDecimals);
    FillList(angDecimals, CSurveyUtilityBase::GetPrecAngList(m_workAngUnit), m_workAngDecimals, true);
    if (m_tree.IsCreated()) {
        m_tree.RefreshList();
        m_tree.PostUpdate();
    }
}

// Case matters only for ids that may contain letters, so the row is locked while alphanumeric ids
// are off. It keeps its tick and is still applied on OK.
void CSettingsDlg::SetCaseSensitiveReadOnly()
{
    auto* alpha = static_cast<COptionTreeItemCheckBox*>(ItemOf(Item::AlphaNumericIds));
    COptionTreeItem* caseItem = ItemOf(Item::CaseSensitive);
    if (!alpha || !caseItem)
        return;
    caseItem->SetItemReadOnly(alpha->GetCheck() ? FALSE : TRUE);
    m_tree.PostUpdate();
}

void CSettingsDlg::ShowReferencePointRule()
{
    // Each reference edit shows while either list asks for its mode.
    const auto shown = [this](int wanted) {
        for (Item id : {Item::RefModeTs, Item::RefModeGs}) {
            bool ok = false;
            const int mode = SelectedValue(static_cast<COptionTreeItemComboBox*>(ItemOf(id)), &ok);
            if (ok && mode == wanted)
                return true;
        }
        return false;
    };
    // The edits do not exist without the project's points, and then there is nothing to redraw.
    // With mode 7 in one list and 4 in the other, all three are visible, the point edit for 4 and
    // both line edits for 7.
    bool any = false;
    for (auto [id, mode] : {std::pair{Item::RefPoint, RefModeOffset}, std::pair{Item::RefLine1, RefModeLine},
                            std::pair{Item::RefLine2, RefModeLine}}) {
        if (COptionTreeItem* edit = ItemOf(id)) {
            edit->SetHidden(shown(mode) ? FALSE : TRUE);
            any = true;
        }
    }
    if (!any)
        return;
    m_tree.RefreshList();
    m_tree.PostUpdate();
}

void CSettingsDlg::OnItemChanged(COptionTreeItem* item)
{
    // Changes made by FillList are ignored here. Testing for null also keeps a row that was never
    // built, whose ItemOf is null, from matching in the comparisons below.
    if (!item || m_filling)
        return;
    // Writes the target only when something is selected, so an empty list cannot replace a working
    // unit with 0.
    auto chosen = [item](int* into) {
        bool ok = false;
        const int v = SelectedValue(static_cast<COptionTreeItemComboBox*>(item), &ok);
        if (ok)
            *into = v;
        return ok;
    };
    if (item == ItemOf(Item::AlphaNumericIds)) {
        SetCaseSensitiveReadOnly();
    } else if (item == ItemOf(Item::RefModeTs) || item == ItemOf(Item::RefModeGs)) {
        // Family and format rows share one target, because both carry complete unit codes. Picking
        // a family stores its base code, which selects the first format of that family when the
        // lists are rebuilt.
        ShowReferencePointRule();
    } else if (item == ItemOf(Item::DistanceFamily) || item == ItemOf(Item::FeetFormat)) {
        if (chosen(&m_workDistUnit))
            FillDefaultUnits();
    } else if (item == ItemOf(Item::AngleFamily) || item == ItemOf(Item::AngleFormat)) {
        if (chosen(&m_workAngUnit))
            FillDefaultUnits();
    } else if (item == ItemOf(Item::AngleDecimals)) {
        if (chosen(&m_workAngDecimals))
            FillDefaultUnits();
    }
}

void CSettingsDlg::OnItemClicked(COptionTreeItem* item)
{
    const bool text = item && item == ItemOf(Item::KeyPadTextColour);
    const bool back = item && item == ItemOf(Item::KeyPadBackColour);
    CSettingsHost* app = Host();
    // Other rows need nothing on a click, since their editors report changes through
    // OnItemChanged.
    if ((!text && !back) || !app)
        return;
    if (CWinApp* winApp = AfxGetApp())
        winApp->BeginWaitCursor();
    CDlgKeyPadColor chooser(this, text ? 1 : 0);
    if (chooser.DoModal() == IDOK) {
        const COLORREF colour =
            KeypadPaletteColour(text ? chooser.GetTextColorIndex() : chooser.GetBackColorIndex());
        // The colour goes straight into the application's field, so cancelling the settings dialog
        // later does not bring the old one back.
        app->SetField(text ? Item::KeyPadTextColour : Item::KeyPadBackColour, int(colour));
        ShowSwatch(item, colour);
        m_tree.PostUpdate();
    }
    if (CWinApp* winApp = AfxGetApp())
        winApp->EndWaitCursor();
    // Stored at once, whatever becomes of the rest of the dialog.
    app->SaveSettings();
}

// Reads the rows without storing anything and returns the first problem in ApplyOrder, which is
// not the order on screen. A result with a null item means everything can be applied.
CSettingsDlg::Problem CSettingsDlg::FindProblem() const
{
    CSettingsHost* app = Host();
    CSurveyUtility* units = app ? app->Units() : nullptr;
    for (Section s : ApplyOrder) {
        if (!SectionHeader(s))
            continue;
        if (s == Section::PointIds) {
            auto* low = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMin));
            auto* high = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMax));
            if (low && high) {
                // The two limits are checked as a pair, and the lower one is reported whichever is
                // wrong.
                if (!CPntNames::IsRangeValid(low->GetEditText().trimmed(), high->GetEditText().trimmed()))
                    return {low, CLoadStr(TextBadRange)};
            }
        }
        if (s == Section::DefaultUnits) {
            if (auto* scale = static_cast<COptionTreeItemEdit*>(ItemOf(Item::DefaultScale))) {
                bool ok = false;
                const double v = scale->GetEditDouble(&ok);
                // Written as not greater than zero, so that a NaN is refused as well, which a
                // plain test for zero or less would let through.
                if (!ok || !(v > 0.0))
                    return {scale, CLoadStr(TextBadScale)};
            }
            // The remaining rows of this section are lists and do not appear in Specs(), so there
            // is nothing more to check.
            continue;
        }
        for (const ItemSpec& spec : Specs()) {
            // Gives null for rows that are not edits and for rows never built, so both are passed
            // over by the test below.
            auto* edit = dynamic_cast<COptionTreeItemEdit*>(ItemOf(spec.id));
            if (spec.section != s || !edit)
                continue;
            bool ok = true;
            if (spec.kind == Kind::IntEdit || spec.kind == Kind::DigitsEdit)
                edit->GetEditInt(&ok);
            else if (spec.kind == Kind::LengthEdit && units && edit->GetEditText() != m_shownTexts[size_t(spec.id)])
                units->RecallDistance(edit->GetEditText(), UL_Job, UL_Metre, 0, nullptr, 0, 0, &ok);
            if (!ok)
                return {edit, CLoadStr(TextNotANumber).arg(NamedLabel(edit))};
        }
    }
    return {};
}

// Reads one row and stores its value where the table says. Check, list and number rows go on to
// SetValue, while texts and lengths are written to the store as text and return early. It trusts
// FindProblem to have refused bad numbers first.
void CSettingsDlg::ApplyItem(const ItemSpec& spec, bool* notice)
{
    CSettingsHost* app = Host();
    COptionTreeItem* item = ItemOf(spec.id);
    if (!app || !item)
        return;
    int value = 0;
    switch (spec.kind) {
    case Kind::Check: value = static_cast<COptionTreeItemCheckBox*>(item)->GetCheck() ? 1 : 0; break;
    case Kind::List: {
        bool ok = false;
        value = SelectedValue(static_cast<COptionTreeItemComboBox*>(item), &ok);
        if (!ok)
            return;
        break;
    }
    case Kind::IntEdit:
    case Kind::DigitsEdit: value = static_cast<COptionTreeItemEdit*>(item)->GetEditInt(); break;
    case Kind::TextEdit:
        // The point id limits have no group and are skipped here. ApplySection hands them over
        // together, as one range.
        if (spec.group)
            app->SetPendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key),
                                   static_cast<COptionTreeItemEdit*>(item)->GetEditText().trimmed());
        return;
    case Kind::LengthEdit: {
        CSurveyUtility* units = app->Units();
        const QString text = static_cast<COptionTreeItemEdit*>(item)->GetEditText();
        if (text == m_shownTexts[size_t(spec.id)])
            return;
        bool ok = false;
        const double metres =
            units ? units->RecallDistance(text, UL_Job, UL_Metre, 0, nullptr, 0, 0, &ok) : text.toDouble(&ok);
        // Lengths are stored in metres with up to 12 significant digits, so a third of a metre
        // becomes "0.333333333333" whatever unit it was typed in.
        if (ok)
            app->SetPendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key),
                                   QString::number(metres, 'g', 12));
        return;
    }
    case Kind::Colour:
    case Kind::Surface: return;
    }
    // The comparison must come before SetValue, after which the old value is gone. The flag is
    // only ever raised, so one changed row is enough for the whole section.
    if (spec.notice && ValueOf(spec, *app) != value)
        *notice = true;
    SetValue(spec, *app, value);
}

void CSettingsDlg::ApplyStakingExtras()
{
    CSettingsHost* app = Host();
    auto* list = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::StakingSurface));
    if (!app || !list)
        return;
    bool ok = false;
    const int chosen = SelectedValue(list, &ok);
    if (!ok)
        return;
    const QList<SurfaceQV*> surfaces = CSurfaceMgrDlg::LoadedSurfaces();
    // The loaded surfaces are fetched again, so their order has to be the same as when the list
    // was filled. Entry 0 and a number beyond the list both mean no surface.
    app->SetActiveSurface(chosen > 0 && chosen <= surfaces.size() ? surfaces[chosen - 1] : nullptr);
    if (StkManager* stake = app->StakeManager())
        stake->StakeToSurface = app->ActiveSurface() ? 1 : 0;
}

// Writes to level 1, the program defaults, and leaves the open job's units alone. Units and angle
// decimals come from the working members, while distance decimals, direction and scale come from
// their rows.
void CSettingsDlg::ApplyDefaultUnits()
{
    CSettingsHost* app = Host();
    CSurveyUtility* units = app ? app->Units() : nullptr;
    if (!units)
        return;
    // One flag can serve both lists because SelectedValue sets it on every call.
    bool ok = false;
    if (ItemOf(Item::FeetFormat))
        units->SetUnitLen(m_workDistUnit, 1);
    const int distDecimals = SelectedValue(static_cast<COptionTreeItemComboBox*>(ItemOf(Item::DistanceDecimals)), &ok);
    if (ok)
        units->SetPrecLen(distDecimals, 1);
    if (ItemOf(Item::AngleFormat))
        units->SetUnitAng(m_workAngUnit, 1);
    units->SetPrecAng(m_workAngDecimals, 1);
    const int direction = SelectedValue(static_cast<COptionTreeItemComboBox*>(ItemOf(Item::Direction)), &ok);
    if (ok)
        units->SetDirection(direction, 1);
    if (auto* scale = static_cast<COptionTreeItemEdit*>(ItemOf(Item::DefaultScale)))
        units->SetScale(scale->GetEditDouble(), 1);
}

// Returns whether a restart notice is due, and false for a section that was not built. Default
// units never ask for the notice.
bool CSettingsDlg::ApplySection(Section s)
{
    if (!SectionHeader(s))
        return false;
    bool notice = false;
    if (s == Section::DefaultUnits) {
        ApplyDefaultUnits();
        return false;
    }
    CSettingsHost* app = Host();
    for (const ItemSpec& spec : Specs())
        if (spec.section == s)
            ApplyItem(spec, &notice);
    if (s == Section::PointIds && app) {
        auto* low = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMin));
        auto* high = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMax));
        // Both limits are handed over in one call, after FindProblem has accepted them as a range.
        if (low && high)
            app->SetPointIdRange(low->GetEditText().trimmed(), high->GetEditText().trimmed());
    }
    if (s == Section::Staking)
        ApplyStakingExtras();
    if (s == Section::Display) {
        // Theme and colours affect controls that are already on screen, so the instrument bar is
        // redrawn and the toolbar rebuilt at once.
        if (CT2DialogBar* bar = Host() ? Host()->InstrumentBar() : nullptr)
            bar->Redraw();
        if (app)
            app->RebuildTopoToolbar();
    }
    return notice;
}

bool CSettingsDlg::ApplyAll()
{
    // Every item is checked before any is applied: a refused value must not
    // leave the others live but unsaved.
    const Problem problem = FindProblem();
    if (problem.item) {
        ShowProblem(problem);
        return false;
    }
    bool notice = false;
    for (Section s : ApplyOrder)
        notice = ApplySection(s) || notice;
    CSettingsHost* app = Host();
    if (app) {
        // Saved once, after every section has put its values in place, and before the screen is
        // refreshed from them.
        app->SaveSettings();
        app->RefreshWorkArea();
        if (NDCView* view = app->View())
            view->SafeUpdate(0);
    }
    if (notice) {
        CPrompt prompt(GetTitle(), nullptr, 4);
        prompt.ShowNotice(CLoadStr(TextRestartNotice));
    }
    if (app && app->MenuApp())
        app->MenuApp()->ClearPages();
    Close(IDOK);
    if (m_mode == ModeStaking)
        RefreshStakeBar(1);
    return true;
}

// Shows the message first and then scrolls to the row, selects it alone and moves the focus to the
// tree. The dialog stays open with every entry still as typed.
void CSettingsDlg::ShowProblem(const Problem& problem)
{
    CPrompt prompt(GetTitle(), nullptr, 4);
    prompt.ShowMessage(problem.text);
    m_tree.EnsureVisible(problem.item);
    m_tree.SelectItems(nullptr, FALSE);
    problem.item->Select(TRUE);
    m_tree.SetSelectedItem(problem.item);
    m_tree.SetFocus();
}

void CSettingsDlg::OnOK()
{
    // The base class is not called, because ApplyAll closes the dialog itself and leaves it open
    // when a value is refused.
    ApplyAll();
}

void CSettingsDlg::OnCancel()
{
    // Nothing has to be undone, as the rows and working units are stored only by ApplyAll. Keypad
    // colours already picked stay in force.
    Close(IDCANCEL);
    if (CSettingsHost* app = Host())
        app->ShowMainMenu();
    if (m_mode == ModeStaking)
        RefreshStakeBar(0);
}

// The result reaches the caller only in the modal case. A modeless dialog is just hidden, and the
// result is dropped.
void CSettingsDlg::Close(int result)
{
    if (IsModal())
        EndDialog(result);
    else
        HideModeless();
}

// The argument is 1 after OK and 0 after Cancel. The bar may not exist, and then nothing happens.
void CSettingsDlg::RefreshStakeBar(int recompute)
{
    // The bar recomputes its deltas after OK and redraws after Cancel.
    if (CStakeBar* bar = CStakeBar::Instance())
        bar->OnSettingsChanged(recompute);
}

LRESULT CSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        // Other controls can send WM_NOTIFY with a different structure behind the same header.
        // Only hdr is read until the id shows that the tree sent it.
        if (note->hdr.idFrom == IdTree) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED)
                OnItemChanged(note->otiItem);
            else if (int(note->hdr.code) == OTN_CLICK)
                OnItemClicked(note->otiItem);
            // Every notification from the tree ends here, including the codes that are not
            // handled.
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CSettingsDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, in case painting clears the request.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // Moves the tree only when the layout changed or on the first paint. Until the tree exists
    // m_firstPaint stays set, so the move is made later.
    if (!(base || m_firstPaint) || !m_tree.IsCreated())
        return;
    m_firstPaint = false;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    // Leaves a margin of one unit at the left, right and top. The height gives up three units, so
    // two remain above the button bar.
    m_tree.MoveWindow(client.left + DlgScaleX(1), top + DlgScaleY(1), client.Width() - DlgScaleX(2),
                      bottom - top - DlgScaleY(3));
}
