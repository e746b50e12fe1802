#include "menus/settings/SettingsDlg.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/StkManager.h"

#include <vector>

#include "app/AppT2BarHost.h"
#include "ui/admin/DlgKeyPadColor.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/surface/SurfaceQV.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "menus/MenuApp.h"
#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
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

struct Entry
{
    int text;
    const char* literal;
    int value;
};

constexpr int TextSectionHeaders[size_t(Section::Count)] = {28872, 28923, 28972, 15633, 28918,
                                                             28891, 28952, 28969, 28907};
constexpr int TextNoSurface = 28897;
constexpr int RefModeOffset = 4;
constexpr DWORD EditOptionsPointName = 312;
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
    const QString t = text.trimmed().toUpper();
    if (t == u"YES" || t == u"TRUE" || t == u"ON")
        return 1;
    return IsBoolText(t) ? 0 : t.toInt();
}

int StoredInt(CQuorvexApp& a, const char* group, const char* key, Kind kind)
{
    const int v = ReadStored(a.PendingSetting(QString::fromLatin1(group), QString::fromLatin1(key)));
    return kind == Kind::Check ? (v != 0 ? 1 : 0) : v;
}

void StoreInt(CQuorvexApp& a, const char* group, const char* key, Kind kind, int value)
{
    const QString g = QString::fromLatin1(group), k = QString::fromLatin1(key);
    const bool yesNo = kind == Kind::Check || IsBoolText(a.PendingSetting(g, k));
    a.SetPendingSetting(g, k, yesNo ? QString::fromLatin1(value ? "YES" : "NO") : QString::number(value));
}

// The GNSS manager holds its flags once it exists; before that they wait in
// the settings store.
int GnssFlag(CQuorvexApp& a, int G2::*member, const char* key)
{
    if (G2* g2 = a.GetG2())
        return g2->*member;
    return StoredInt(a, "SETTINGS", key, Kind::Check);
}

void SetGnssFlag(CQuorvexApp& a, int G2::*member, const char* key, int value)
{
    if (G2* g2 = a.GetG2())
        g2->*member = value;
    else
        StoreInt(a, "SETTINGS", key, Kind::Check, value);
}

CSurveyUtility* Units(CQuorvexApp& a)
{
    return a.GetUtility();
}

using Getter = int (*)(CQuorvexApp&);
using Setter = void (*)(CQuorvexApp&, int);

const std::vector<Entry> RefModesTs = {{27931, nullptr, 0}, {27932, nullptr, 8}, {28933, nullptr, 1},
                                       {28934, nullptr, 2}, {28935, nullptr, 4}, {28936, nullptr, 6}};
const std::vector<Entry> RefModesGs = {{27931, nullptr, 0}, {27932, nullptr, 8}, {28935, nullptr, 4},
                                       {28936, nullptr, 6}};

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
    const char* literal;
    std::vector<Entry> entries;
    bool notice;
    Getter get;
    Setter set;
    const char* group = nullptr;
    const char* key = nullptr;
};

namespace {

using Spec = CSettingsDlg::ItemSpec;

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
         [](CQuorvexApp& a) { return a.DisplayTheme; }, [](CQuorvexApp& a, int v) { a.DisplayTheme = v; }},
        {Item::MapColour, S::Display, K::List, 28880, nullptr, {{28881, nullptr, 2}, {28882, nullptr, 1}}, true,
         [](CQuorvexApp& a) { return a.MapColourScheme; },
         [](CQuorvexApp& a, int v) {
             // Drawing reads the scheme at once; its screen colours follow at
             // the next start.
             a.MapColourScheme = v;
             a.MapColour = v;
         }},
        {Item::LargeFont, S::Display, K::List, 28887, nullptr, {{28888, nullptr, 0}, {28889, nullptr, 1}}, false,
         [](CQuorvexApp& a) { return a.LargeFont; }, [](CQuorvexApp& a, int v) { a.LargeFont = v; }},

        {Item::CoordinateOrder, S::PointIds, K::List, 28965, nullptr,
         {{28966, nullptr, 1}, {28967, nullptr, 2}, {28968, nullptr, 3}, {28970, nullptr, 4}, {28963, nullptr, 5}},
         true, [](CQuorvexApp& a) { return Units(a) ? Units(a)->GetCoordinateOrder() : 1; },
         [](CQuorvexApp& a, int v) {
             if (Units(a))
                 Units(a)->SetCoordinateOrder(v);
         }},
        {Item::AlphaNumericIds, S::PointIds, K::Check, 28924, nullptr, {}, true,
         [](CQuorvexApp& a) { return a.GetAlphaNumericIds(); }, [](CQuorvexApp& a, int v) { a.SetAlphaNumericIds(v); }},
        {Item::CaseSensitive, S::PointIds, K::Check, 16397, nullptr, {}, true,
         [](CQuorvexApp& a) { return a.GetAlphaNumericCaseSensitive(); },
         [](CQuorvexApp& a, int v) { a.SetAlphaNumericCaseSensitive(v); }},
        {Item::PointIdMin, S::PointIds, K::TextEdit, 28925, nullptr, {}, false, nullptr, nullptr},
        {Item::PointIdMax, S::PointIds, K::TextEdit, 28926, nullptr, {}, false, nullptr, nullptr},
        {Item::PromptNewDesc, S::PointIds, K::Check, 28928, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.PromptNewDesc; }, [](CQuorvexApp& a, int v) { a.PromptNewDesc = v; }},
        {Item::TimeStamp, S::PointIds, K::Check, 28964, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.GetRawFile() ? a.GetRawFile()->GetTimeStamp() : 0; },
         [](CQuorvexApp& a, int v) {
             if (a.GetRawFile())
                 a.GetRawFile()->SetTimeStamp(v);
         }},
        {Item::IncludeNotes, S::PointIds, K::Check, 16512, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.GetRawFile() ? a.GetRawFile()->GetIncludeNotes() : 1; },
         [](CQuorvexApp& a, int v) {
             if (a.GetRawFile())
                 a.GetRawFile()->SetIncludeNotes(v);
         }},

        {Item::LabelId, S::MapLabels, K::Check, 28973, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.LabelID; }, [](CQuorvexApp& a, int v) { a.LabelID = v; }},
        {Item::LabelDesc, S::MapLabels, K::Check, 28974, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.LabelDesc; }, [](CQuorvexApp& a, int v) { a.LabelDesc = v; }},
        {Item::LabelElev, S::MapLabels, K::Check, 28975, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.LabelElev; }, [](CQuorvexApp& a, int v) { a.LabelElev = v; }},
        {Item::LabelLod, S::MapLabels, K::Check, 28976, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.LabelLOD; }, [](CQuorvexApp& a, int v) { a.LabelLOD = v; }},
        {Item::HudFontSize, S::MapLabels, K::IntEdit, 15289, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.HUDFontSize; }, [](CQuorvexApp& a, int v) { a.SetHudFontSize(v); }},
        {Item::MapToolbar, S::MapLabels, K::Check, 28904, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.MapToolbar; }, [](CQuorvexApp& a, int v) { a.MapToolbar = v; }},
        {Item::MapDxfSelect, S::MapLabels, K::Check, 16348, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.MapDxfSelect; }, [](CQuorvexApp& a, int v) { a.SetMapDxfSelect(v); }},

        {Item::EpochRecord, S::Gnss, K::Check, 28919, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.GetRawFile() ? a.GetRawFile()->GetEPLongForm() : 1; },
         [](CQuorvexApp& a, int v) {
             if (a.GetRawFile())
                 a.GetRawFile()->SetEPLongForm(v);
         }},
        {Item::OnPozTagging, S::Gnss, K::Check, 29003, nullptr, {}, false,
         [](CQuorvexApp& a) { return GnssFlag(a, &G2::m_OnPozTagging, "GPSOnPOZTagging"); },
         [](CQuorvexApp& a, int v) { SetGnssFlag(a, &G2::m_OnPozTagging, "GPSOnPOZTagging", v); }},
        {Item::LeapSeconds, S::Gnss, K::DigitsEdit, 16684, nullptr, {}, false,
         [](CQuorvexApp&) { return G2::GetLeapSecondValue(); },
         [](CQuorvexApp&, int v) { G2::SetLeapSecondValue(v); }},
        {Item::PromptRawLogging, S::Gnss, K::Check, 29010, nullptr, {}, false,
         [](CQuorvexApp& a) { return GnssFlag(a, &G2::m_PromptRawLogging, "GPSPromptRawLogging"); },
         [](CQuorvexApp& a, int v) { SetGnssFlag(a, &G2::m_PromptRawLogging, "GPSPromptRawLogging", v); }},
        {Item::SkipModemSetting, S::Gnss, K::Check, 28874, nullptr, {}, false,
         [](CQuorvexApp& a) { return GnssFlag(a, &G2::m_SkipModemSetting, "GPSSkipModemSetting"); },
         [](CQuorvexApp& a, int v) { SetGnssFlag(a, &G2::m_SkipModemSetting, "GPSSkipModemSetting", v); }},
        {Item::ShowRefSetup, S::Gnss, K::Check, 15632, nullptr, {}, false,
         [](CQuorvexApp& a) { return GnssFlag(a, &G2::m_ShowRefSetup, "ShowGPSRefSetup"); },
         [](CQuorvexApp& a, int v) { SetGnssFlag(a, &G2::m_ShowRefSetup, "ShowGPSRefSetup", v); }},

        {Item::SipType, S::Keypad, K::List, 28892, nullptr,
         {{28893, nullptr, 1}, {28894, nullptr, 2}, {28895, nullptr, 3}}, false,
         [](CQuorvexApp& a) { return a.SIPType; }, [](CQuorvexApp& a, int v) { a.SIPType = v; }},
        {Item::KeyPadTextColour, S::Keypad, K::Colour, 0, "KeyPad Text Color", {}, false,
         [](CQuorvexApp& a) { return int(a.KeyPadTextColor); }, nullptr},
        {Item::KeyPadBackColour, S::Keypad, K::Colour, 0, "KeyPad Background Color", {}, false,
         [](CQuorvexApp& a) { return int(a.KeyPadBackGroundColor); }, nullptr},
        {Item::ExtendedEdit, S::Keypad, K::List, 28896, nullptr,
         {{28897, nullptr, 1}, {28898, nullptr, 2}, {28899, nullptr, 3}}, false,
         [](CQuorvexApp& a) { return a.ExtendedEditEnable; }, [](CQuorvexApp& a, int v) { a.ExtendedEditEnable = v; }},
        {Item::MenuShortcuts, S::Keypad, K::Check, 28900, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.MenuShortcuts; }, [](CQuorvexApp& a, int v) { a.MenuShortcuts = v; }},
        {Item::InstControls, S::Keypad, K::List, 28901, nullptr, {{28902, nullptr, 1}, {28903, nullptr, 0}}, false,
         [](CQuorvexApp& a) { return a.InstControls; }, [](CQuorvexApp& a, int v) { a.InstControls = v; }},

        {Item::StationFormat, S::Stationing, K::List, 28953, nullptr,
         {{28954, nullptr, 1}, {28955, nullptr, 0}, {28956, nullptr, 2}}, false,
         [](CQuorvexApp& a) { return Units(a) ? Units(a)->GetStationFormat() : 2; },
         [](CQuorvexApp& a, int v) {
             if (Units(a))
                 Units(a)->SetStationFormat(v);
         }},
        {Item::ForceTangential, S::Stationing, K::Check, 28957, nullptr, {}, false, nullptr, nullptr, "SETTINGS",
         "ForceTangential"},
        {Item::DynamicHorizontal, S::Stationing, K::Check, 15836, nullptr, {}, false, nullptr, nullptr, "SETTINGS",
         "DynamicHorizontal"},
        {Item::ElementStationLabels, S::Stationing, K::Check, 16212, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.ElementStationLabels; },
         [](CQuorvexApp& a, int v) { a.ElementStationLabels = v; }},
        {Item::StationLabelInterval, S::Stationing, K::IntEdit, 16213, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.GetStationLabelOption(); },
         [](CQuorvexApp& a, int v) { a.SetStationLabelOption(v); }},
        {Item::StationLabelAngle, S::Stationing, K::List, 16214, nullptr,
         {{16215, nullptr, 0}, {16216, nullptr, 1}, {16217, nullptr, 2}, {16218, nullptr, 3}}, false,
         [](CQuorvexApp& a) { return a.GetStationLabelAngleMode(); },
         [](CQuorvexApp& a, int v) { a.SetStationLabelAngleMode(v); }},
        {Item::StationLabelSize, S::Stationing, K::List, 16375, nullptr,
         {{16372, nullptr, 0}, {16373, nullptr, 1}, {16374, nullptr, 2}}, false,
         [](CQuorvexApp& a) { return a.GetStationLabelSize(); },
         [](CQuorvexApp& a, int v) { a.SetStationLabelSize(v); }},

        {Item::Tolerance, S::Staking, K::LengthEdit, 28930, nullptr, {}, false, nullptr, nullptr, "STAKING",
         "Tolerance"},
        {Item::RefModeTs, S::Staking, K::List, 28883, nullptr, RefModesTs, false, nullptr, nullptr, "STAKING",
         "RefModeTS"},
        {Item::RefModeGs, S::Staking, K::List, 28873, nullptr, RefModesGs, false, nullptr, nullptr, "STAKING",
         "RefModeGS"},
        {Item::RefPoint, S::Staking, K::TextEdit, 28937, nullptr, {}, false, nullptr, nullptr, "STAKING", "RefPnt"},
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
        // pending: the stake-point dialog does not exist yet, so it holds no
        // offset that would make this item read-only
        // (StkManager::HasStakeOffsets).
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
         [](CQuorvexApp& a) { return a.ShowToolTips; }, [](CQuorvexApp& a, int v) { a.ShowToolTips = v; }},
        {Item::TraceLog, S::System, K::Check, 28909, nullptr, {}, false, [](CQuorvexApp& a) { return a.TraceLog; },
         [](CQuorvexApp& a, int v) { a.TraceLog = v; }},
        {Item::ShowUseLastSetup, S::System, K::Check, 15554, nullptr, {}, false, nullptr, nullptr, "SETTINGS",
         "ShowUseLastSetup"},
        {Item::AutoReconnect, S::System, K::Check, 15891, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.AutoReconnect; }, [](CQuorvexApp& a, int v) { a.AutoReconnect = v; }},
        {Item::ShowDatumWarnDlg, S::System, K::Check, 16395, nullptr, {}, false,
         [](CQuorvexApp& a) { return a.ShowDatumWarnDlg; }, [](CQuorvexApp& a, int v) { a.ShowDatumWarnDlg = v; }},
        {Item::MemoryStatusCheck, S::System, K::List, 16396, nullptr,
         {{0, "Off", 0}, {0, "Total Used", 1}, {0, "Reserved/Committed", 2}, {0, "Remaining", 3}}, false,
         [](CQuorvexApp& a) { return a.MemoryStatusCheck; }, [](CQuorvexApp& a, int v) { a.MemoryStatusCheck = v; }},
    };
    return specs;
}

int ValueOf(const Spec& spec, CQuorvexApp& a)
{
    return spec.get ? spec.get(a) : StoredInt(a, spec.group, spec.key, spec.kind);
}

void SetValue(const Spec& spec, CQuorvexApp& a, int value)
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

int SelectedValue(const COptionTreeItemComboBox* list, bool* ok)
{
    const int sel = list ? list->GetCurSel() : -1;
    *ok = sel >= 0;
    return sel >= 0 ? int(list->GetItemData(sel)) : 0;
}

// A white swatch on the white value column would show nothing.
void ShowSwatch(COptionTreeItem* item, COLORREF colour)
{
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

CQuorvexApp* CSettingsDlg::App() const
{
    return QVGetApp();
}

int CSettingsDlg::RunModal(int mode)
{
    m_mode = mode;
    return DoModal();
}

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
    if (CQuorvexApp* app = App(); app && app->GetUtility()) {
        m_workDistUnit = app->GetUtility()->GetUnitLen(1);
        m_workAngUnit = app->GetUtility()->GetUnitAng(1);
        m_workAngDecimals = app->GetUtility()->GetPrecAng(1);
    }
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    if (!CreateTree(area)) {
        Close(IDCANCEL);
        return TRUE;
    }
    m_tree.SetNotify(TRUE, this);
    m_tree.SetMaxLabelShare(55);
    for (int s = 0; s < int(Section::Count); ++s)
        BuildSection(Section(s));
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
    if (s == Section::PointIds)
        SetCaseSensitiveReadOnly();
    if (s == Section::Staking)
        ShowReferencePointRule();
}

COptionTreeItemComboBox* CSettingsDlg::AddList(COptionTreeItem* header, Item id, const QString& label)
{
    auto* list = static_cast<COptionTreeItemComboBox*>(m_tree.InsertItem(new COptionTreeItemComboBox(), header, label));
    list->CreateComboItem(0);
    m_items[size_t(id)] = list;
    return list;
}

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

void CSettingsDlg::BuildItem(COptionTreeItem* header, const ItemSpec& spec)
{
    CQuorvexApp* app = App();
    if (!app)
        return;
    const QString label = LabelOf(spec);
    switch (spec.id) {
    case Item::RefPoint:
        // A point name means nothing without the project's points.
        if (!app->GetPoints())
            return;
        break;
    case Item::RoboticMode:
        // The laser distance meter cannot turn to a point.
        if (app->GetT2() && app->GetT2()->CanAutoLocate(1))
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
        AddEdit(header, spec.id, label, spec.kind == Kind::DigitsEdit ? OT_EDIT_NUMERICAL : 0)
            ->SetEditText(QString::asprintf("%d", ValueOf(spec, *app)));
        break;
    case Kind::TextEdit: {
        QString text;
        if (spec.id == Item::PointIdMin)
            text = app->GetPointIdRangeMin();
        else if (spec.id == Item::PointIdMax)
            text = app->GetPointIdRangeMax();
        else
            text = app->PendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key));
        AddEdit(header, spec.id, label, spec.id == Item::RefPoint ? EditOptionsPointName : 0)->SetEditText(text);
        break;
    }
    case Kind::LengthEdit: {
        const double metres =
            app->PendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key)).toDouble();
        CSurveyUtility* units = app->GetUtility();
        m_shownTexts[size_t(spec.id)] =
            units ? units->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::number(metres, 'f', 3);
        AddEdit(header, spec.id, label, 0)->SetEditText(m_shownTexts[size_t(spec.id)]);
        break;
    }
    case Kind::Colour: {
        auto* swatch = static_cast<COptionTreeItemStatic*>(m_tree.InsertItem(new COptionTreeItemStatic(), header, label));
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
        for (int i = 0; i < surfaces.size(); ++i) {
            entries.append({surfaces[i]->getName(), i + 1});
            if (surfaces[i] == app->GetActiveSurface())
                chosen = i + 1;
        }
        FillList(AddList(header, spec.id, label), entries, chosen, true);
        break;
    }
    }
}

void CSettingsDlg::BuildDefaultUnits(COptionTreeItem* header)
{
    CQuorvexApp* app = App();
    CSurveyUtility* units = app ? app->GetUtility() : nullptr;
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
    CQuorvexApp* app = App();
    CSurveyUtility* units = app ? app->GetUtility() : nullptr;

    const int distBase = CSurveyUtilityBase::GetUnitLenBase(m_workDistUnit);
    FillList(distFamily, {{CLoadStr(23593), UL_Metre}, {CLoadStr(23595), UL_IntlFoot}, {CLoadStr(23596), UL_UsFoot}},
             distBase, true);
    if (distBase == UL_Metre) {
        FillList(feetFormat, {}, m_workDistUnit, true);
        feetFormat->SetHidden(TRUE);
    } else {
        FillList(feetFormat, {{CLoadStr(23600), distBase}, {CLoadStr(23601), distBase + 1}}, m_workDistUnit, true);
        feetFormat->SetHidden(FALSE);
    }
    if (FeetInches(m_workDistUnit)) {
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
    m_workAngDecimals = CSurveyUtilityBase::MakePrecAngValid(m_workAngUnit, m_workAngDecimals);
    FillList(angDecimals, CSurveyUtilityBase::GetPrecAngList(m_workAngUnit), m_workAngDecimals, true);
    if (m_tree.IsCreated()) {
        m_tree.RefreshList();
        m_tree.PostUpdate();
    }
}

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
    COptionTreeItem* point = ItemOf(Item::RefPoint);
    if (!point)
        return;
    bool four = false;
    for (Item id : {Item::RefModeTs, Item::RefModeGs}) {
        bool ok = false;
        const int mode = SelectedValue(static_cast<COptionTreeItemComboBox*>(ItemOf(id)), &ok);
        four = four || (ok && mode == RefModeOffset);
    }
    point->SetHidden(four ? FALSE : TRUE);
    m_tree.RefreshList();
    m_tree.PostUpdate();
}

void CSettingsDlg::OnItemChanged(COptionTreeItem* item)
{
    if (!item || m_filling)
        return;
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
    CQuorvexApp* app = App();
    if ((!text && !back) || !app)
        return;
    if (CWinApp* winApp = AfxGetApp())
        winApp->BeginWaitCursor();
    CDlgKeyPadColor chooser(this, text ? 1 : 0);
    if (chooser.DoModal() == IDOK) {
        const COLORREF colour =
            KeypadPaletteColour(text ? chooser.GetTextColorIndex() : chooser.GetBackColorIndex());
        (text ? app->KeyPadTextColor : app->KeyPadBackGroundColor) = colour;
        ShowSwatch(item, colour);
        m_tree.PostUpdate();
    }
    if (CWinApp* winApp = AfxGetApp())
        winApp->EndWaitCursor();
    // Stored at once, whatever becomes of the rest of the dialog.
    app->AllowSettingsWrite();
    app->SaveSettings();
}

CSettingsDlg::Problem CSettingsDlg::FindProblem() const
{
    CQuorvexApp* app = App();
    CSurveyUtility* units = app ? app->GetUtility() : nullptr;
    for (Section s : ApplyOrder) {
        if (!SectionHeader(s))
            continue;
        if (s == Section::PointIds) {
            auto* low = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMin));
            auto* high = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMax));
            if (low && high) {
                if (!CQuorvexApp::IsPointIdRangeValid(low->GetEditText().trimmed(), high->GetEditText().trimmed()))
                    return {low, CLoadStr(TextBadRange)};
            }
        }
        if (s == Section::DefaultUnits) {
            if (auto* scale = static_cast<COptionTreeItemEdit*>(ItemOf(Item::DefaultScale))) {
                bool ok = false;
                const double v = scale->GetEditDouble(&ok);
                if (!ok || !(v > 0.0))
                    return {scale, CLoadStr(TextBadScale)};
            }
            continue;
        }
        for (const ItemSpec& spec : Specs()) {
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

void CSettingsDlg::ApplyItem(const ItemSpec& spec, bool* notice)
{
    CQuorvexApp* app = App();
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
        if (spec.group)
            app->SetPendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key),
                                   static_cast<COptionTreeItemEdit*>(item)->GetEditText().trimmed());
        return;
    case Kind::LengthEdit: {
        CSurveyUtility* units = app->GetUtility();
        const QString text = static_cast<COptionTreeItemEdit*>(item)->GetEditText();
        if (text == m_shownTexts[size_t(spec.id)])
            return;
        bool ok = false;
        const double metres =
            units ? units->RecallDistance(text, UL_Job, UL_Metre, 0, nullptr, 0, 0, &ok) : text.toDouble(&ok);
        if (ok)
            app->SetPendingSetting(QString::fromLatin1(spec.group), QString::fromLatin1(spec.key),
                                   QString::number(metres, 'g', 12));
        return;
    }
    case Kind::Colour:
    case Kind::Surface: return;
    }
    if (spec.notice && ValueOf(spec, *app) != value)
        *notice = true;
    SetValue(spec, *app, value);
}

void CSettingsDlg::ApplyStakingExtras()
{
    CQuorvexApp* app = App();
    auto* list = static_cast<COptionTreeItemComboBox*>(ItemOf(Item::StakingSurface));
    if (!app || !list)
        return;
    bool ok = false;
    const int chosen = SelectedValue(list, &ok);
    if (!ok)
        return;
    const QList<SurfaceQV*> surfaces = CSurfaceMgrDlg::LoadedSurfaces();
    app->SetActiveSurface(chosen > 0 && chosen <= surfaces.size() ? surfaces[chosen - 1] : nullptr);
    if (StkManager* stake = app->GetStakeManager())
        stake->StakeToSurface = app->GetActiveSurface() ? 1 : 0;
}

void CSettingsDlg::ApplyDefaultUnits()
{
    CQuorvexApp* app = App();
    CSurveyUtility* units = app ? app->GetUtility() : nullptr;
    if (!units)
        return;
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

bool CSettingsDlg::ApplySection(Section s)
{
    if (!SectionHeader(s))
        return false;
    bool notice = false;
    if (s == Section::DefaultUnits) {
        ApplyDefaultUnits();
        return false;
    }
    CQuorvexApp* app = App();
    for (const ItemSpec& spec : Specs())
        if (spec.section == s)
            ApplyItem(spec, &notice);
    if (s == Section::PointIds && app) {
        auto* low = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMin));
        auto* high = static_cast<COptionTreeItemEdit*>(ItemOf(Item::PointIdMax));
        if (low && high)
            app->SetPointIdRange(low->GetEditText().trimmed(), high->GetEditText().trimmed(), nullptr);
    }
    if (s == Section::Staking)
        ApplyStakingExtras();
    if (s == Section::Display) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Redraw();
        // pending: the topo tool bar rebuilds its controls for the font size
        // once it exists.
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
    CQuorvexApp* app = App();
    if (app) {
        app->AllowSettingsWrite();
        app->SaveSettings();
        if (CQuorvexDoc* doc = app->GetProjDoc())
            doc->SetWorkAreaObject(doc->GetWorkAreaObject());
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
    }
    if (notice) {
        CPrompt prompt(GetTitle(), nullptr, 4);
        prompt.ShowNotice(CLoadStr(TextRestartNotice));
    }
    if (app && app->GetMenuApp())
        app->GetMenuApp()->ClearPages();
    Close(IDOK);
    if (m_mode == ModeStaking)
        RefreshStakeBar(1);
    return true;
}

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
    ApplyAll();
}

void CSettingsDlg::OnCancel()
{
    Close(IDCANCEL);
    if (CQuorvexApp* app = App())
        if (CMainFrame* frame = app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    if (m_mode == ModeStaking)
        RefreshStakeBar(0);
}

void CSettingsDlg::Close(int result)
{
    if (IsModal())
        EndDialog(result);
    else
        HideModeless();
}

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
        if (note->hdr.idFrom == IdTree) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED)
                OnItemChanged(note->otiItem);
            else if (int(note->hdr.code) == OTN_CLICK)
                OnItemClicked(note->otiItem);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CSettingsDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!(base || m_firstPaint) || !m_tree.IsCreated())
        return;
    m_firstPaint = false;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    m_tree.MoveWindow(client.left + DlgScaleX(1), top + DlgScaleY(1), client.Width() - DlgScaleX(2),
                      bottom - top - DlgScaleY(3));
}
