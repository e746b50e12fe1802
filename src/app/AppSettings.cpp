// The global settings file Korvath.ini: read once at start-up, written whole
// on every save.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <span>

#include "app/BuildProfile.h"
#include "totalstation/T2Radio.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "stakeout/StkManager.h"
#include "platform/mfc/App.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "tools/IniConfig.h"
#include "coordsys/GeoCoordSys.h"
#include "ui/dialogs/Prompt.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/KeyMapDlg.h"
#include "setup/TraverseCtrl.h"
#include "totalstation/T2.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Moves the global settings between the ini file and the objects that hold them, by way of the
// in-memory config_ store. A load spreads the parsed items over the application, the stake
// manager, the units, the GNSS manager and the instrument driver, and parks in m_pendingIni the
// texts whose holder does not exist yet. A save fills the store again from the holders or the
// parked texts, adds the items it read but does not hold, and writes the file whole. Load and save
// share the one store, so they must run one after the other.
enum class Kind { Text, Int, Long, Bool, Dbl };

// Items whose holder may not exist yet when the file is read, with the
// holder's default, in file order. They are read into the pending store; a
// save writes each from its holder when that exists, else as kept.
// "@raw" marks items the raw file holds; the GNSS manager's items (g2Setting)
// are held by the manager once it exists. Both stand here for their place in
// the file.
struct PendingItem
{
    const char* group;
    const char* key;
    // Only WriteRaw looks at this, to decide whether an empty value may be written. How the value
    // of a live holder is formatted is settled in WritePendingItems.
    Kind kind;
    // Used when there is neither a live holder nor a kept text. An empty default means that
    // nothing is written for the item until it has a value.
    const char* def;
};

// Reading and writing both walk this table, so one new row serves both directions. With no
// observation controller and nothing read, QuickMeasureMode is saved as the NO given here.
const PendingItem kPendingSettings[] = {
    {"SETTINGS", "DefaultMeasureMode", Kind::Int, "2"},
    {"SETTINGS", "QuickMeasureMode", Kind::Bool, "NO"},
    {"SETTINGS", "TraverseReciprocate", Kind::Bool, "NO"},
    {"SETTINGS", "GPSOnPOZTagging", Kind::Bool, "YES"},
    {"SETTINGS", "GPSLeapSecondValue", Kind::Int, "18"},
    {"SETTINGS", "GPSPromptRawLogging", Kind::Bool, "NO"},
    {"SETTINGS", "GPSSkipModemSetting", Kind::Bool, "YES"},
    {"SETTINGS", "GPSAdvancedSettings", Kind::Bool, "YES"},
    {"SETTINGS", "EP+Record", Kind::Bool, "@raw"},
    {"SETTINGS", "ShowGPSRefSetup", Kind::Bool, "YES"},
};

// The GNSS manager's flags of the list above; null without a manager.
int* g2Setting(G2* g2, const char* key)
{
    // Handing out the member's address lets the load fill it and the save read it through the same
    // key test. Null also stands for a key that is not the manager's, which callers take as a sign
    // to go on to the next place.
    if (!g2)
        return nullptr;
    if (qstrcmp(key, "GPSOnPOZTagging") == 0)
        return &g2->m_OnPozTagging;
    if (qstrcmp(key, "GPSPromptRawLogging") == 0)
        return &g2->m_PromptRawLogging;
    if (qstrcmp(key, "GPSSkipModemSetting") == 0)
        return &g2->m_SkipModemSetting;
    if (qstrcmp(key, "GPSAdvancedSettings") == 0)
        return &g2->m_AdvancedSettings;
    if (qstrcmp(key, "ShowGPSRefSetup") == 0)
        return &g2->m_ShowRefSetup;
    return nullptr;
}

// The observation controller's five settings, held by the controller.
int* traverseSetting(TraverseCtrl* ctrl, const char* key)
{
    // Null covers both a missing controller and a key it does not hold. PendingSetting and
    // SetPendingSetting pass keys of the whole SETTINGS group here, so an unknown key is an
    // ordinary case.
    if (!ctrl)
        return nullptr;
    if (qstrcmp(key, "DefaultMeasureMode") == 0)
        return &ctrl->DefaultMeasureMode;
    if (qstrcmp(key, "QuickMeasureMode") == 0)
        return &ctrl->QuickMeasureMode;
    if (qstrcmp(key, "TraverseReciprocate") == 0)
        return &ctrl->TraverseReciprocate;
    if (qstrcmp(key, "ShowUseLastSetup") == 0)
        return &ctrl->ShowUseLastSetup;
    if (qstrcmp(key, "UseAssistantOnOpen") == 0)
        return &ctrl->UseAssistantOnOpen;
    return nullptr;
}

// This is the one controller setting stored as a number; the other four go out as YES or NO. A
// further numeric setting has to be named here too, or a 2 would be saved as a flag.
bool isCountSetting(const char* key) { return qstrcmp(key, "DefaultMeasureMode") == 0; }

// Keys the writer holds but writes only when set (a cleared access code, the
// default raw-file key), an old name it has replaced, and the system list,
// which it writes whole.
bool leftOutOnPurpose(const QString& group, const QString& key)
{
    // SaveSettings puts back each item it read and did not write again. Without this exception, a
    // system list cut from three names to two would get its old CSList02 back.
    if (group.compare(QLatin1String("COORDSYSLIST"), Qt::CaseInsensitive) == 0)
        return true;
    if (group.compare(QLatin1String("SETTINGS"), Qt::CaseInsensitive) != 0)
        return false;
    // The case of letters is ignored, so a key typed by hand as datadir is still recognised. If
    // the old AdminAccessCodeHash were put back, a code that had been cleared would return at the
    // next start.
    for (const char* k : {"AdminAccessCodeHash", "RawFileKey", "DataDir"})
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Both rows belong to the raw file. Without one, WritePendingItems writes nothing for them, and
// SaveSettings then puts back the items as they stood in the file.
const PendingItem kPendingSettings2[] = {
    {"SETTINGS", "TimeStamp", Kind::Bool, "@raw"},
    {"SETTINGS", "IncludeNotes", Kind::Bool, "@raw"},
};

// Both are controller settings, so the pending store takes them only while GetTraverseCtrl gives
// no controller.
const PendingItem kPendingSettings3[] = {
    {"SETTINGS", "ShowUseLastSetup", Kind::Bool, "YES"},
    {"SETTINGS", "UseAssistantOnOpen", Kind::Bool, "NO"},
};

// With empty defaults and no driver, an item missing from the file stays missing. Once there is a
// driver, WriteDefaultsGroup overwrites these items with the driver's values.
const PendingItem kPendingDefaults[] = {
    {"DEFAULTS", "HeightPrism", Kind::Dbl, ""},
    {"DEFAULTS", "HeightRL", Kind::Dbl, ""},
    {"DEFAULTS", "HeightTemp", Kind::Dbl, ""},
    {"DEFAULTS", "CurrentForesightIndex", Kind::Int, ""},
    {"DEFAULTS", "CurrentBacksightIndex", Kind::Int, ""},
};


// Lets PendingSetting search the tables as if they were one. A table not listed here is still read
// and written by its own calls, but its defaults are not found by that search.
const std::pair<const PendingItem*, const PendingItem*> kPendingTables[] = {
    {std::begin(kPendingSettings), std::end(kPendingSettings)},
    {std::begin(kPendingSettings2), std::end(kPendingSettings2)},
    {std::begin(kPendingSettings3), std::end(kPendingSettings3)},
    {std::begin(kPendingDefaults), std::end(kPendingDefaults)},
};

// Builds the index used in m_pendingIni, such as DEFAULTS/DatumVert. Lookups there respect the
// case of letters, so group and key must be spelled as in the tables.
QString Id(const char* group, const char* key)
{
    return QString::fromLatin1(group) + '/' + QString::fromLatin1(key);
}

// Text of an item as it stands in the store; empty when missing.
QString RawText(const char* group, const char* key)
{
    return config_getItemValue(QString::fromLatin1(group), QString::fromLatin1(key));
}

void WriteRaw(const PendingItem& it, const QString& text)
{
    const QString g = QString::fromLatin1(it.group), k = QString::fromLatin1(it.key);
    if (text.isEmpty() && it.kind != Kind::Text)
        return; // a holder without a default writes nothing until it exists
    config_setItemValue(g, k, text);
}

// The keys of the group SHORTCUTS, in the order of the file.
QStringList ShortcutSettingNames()
{
    // ReadListGroups and WriteListGroups both go by this list while there is no key map, so the
    // keys kept on loading are the ones written on saving.
    QStringList names{QStringLiteral("ShortcutsDisable"), QStringLiteral("UserButton")};
    const CKeyMapDlg::ShortcutTable& table = CKeyMapDlg::GetDefaultShortcuts();
    for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i)
        names << table[i].keyName;
    return names;
}

bool PresentBool(const QString& g, const QString& k, int* target)
{
    // The answer -1 means that no flag could be read. The target then keeps its value, and the
    // false result lets callers skip a setter that would otherwise run for nothing.
    const int v = config_getItemBoolValue(g, k);
    if (v == -1)
        return false;
    *target = v;
    return true;
}

void PresentText(const QString& g, const QString& k, QString* target)
{
    // An empty item counts as missing, so a member with a non-empty default cannot be cleared
    // through this function. PointIDRangeMax, which may be empty, is read with code of its own.
    const QString v = config_getItemValue(g, k);
    if (!v.isEmpty())
        *target = v;
}

void PresentDbl(const QString& g, const QString& k, double* target)
{
    // A missing number is NOVALUE and not 0, so a 0.0 in the file is a real value and replaces the
    // member's.
    const double v = config_getItemDblValue(g, k);
    if (v != NOVALUE)
        *target = v;
}

void PresentLong(const QString& g, const QString& k, COLORREF* target)
{
    // The store works with signed 32-bit numbers, and the cast turns the value back into a colour.
    // White, 0x00FFFFFF, reads as 16777215 and so cannot be mistaken for the -1 of a missing item.
    const std::int32_t v = config_getItemLongValue(g, k);
    if (v != -1)
        *target = COLORREF(v);
}

void NonZero(const QString& g, const QString& k, int* target)
{
    // A missing item and a written 0 look the same here, so this suits only settings for which 0
    // is not a choice.
    const int v = config_getItemIntValue(g, k);
    if (v != 0)
        *target = v;
}

// Read as text first; only a non-empty text is read again as an integer.
bool TextThenInt(const QString& g, const QString& k, int* target)
{
    // Unlike NonZero, this accepts 0 as a choice: the text "0" is not empty and is an integer, so
    // the target becomes 0. On a false result the target is untouched, and callers must not use it
    // as a value read.
    if (config_getItemValue(g, k).isEmpty())
        return false;
    // A word read as 0 would pass for a valid choice: the default stays.
    const int v = config_getItemIntValue(g, k);
    if (config_itemIsInteger(g, k) == 0)
        return false;
    *target = v;
    return true;
}

// The groups of the file.
constexpr const char* kSettingsGroup = "SETTINGS";
constexpr const char* kInstrumentLinkGroup = "INSTRUMENT_LINK";
constexpr const char* kDxfGroup = "DXF";
constexpr const char* kDisplayGroup = "DISPLAY";
constexpr const char* kDefaultsGroup = "DEFAULTS";
constexpr const char* kShortcutsGroup = "SHORTCUTS";
constexpr const char* kCoordSysListGroup = "COORDSYSLIST";

// How a plain setting is read and written. On reading, a missing or
// unreadable value leaves the member as it is, except for Number, which
// takes 0 when missing; on writing, the store's type.
enum class KeyKind {
    Flag,   // YES/NO
    Text,   // an empty text keeps the member
    Colour, // a 32-bit number; -1 keeps the member
    Count,  // a number; 0 keeps the member
    Chosen, // a number only the user sets; 0 keeps the member and is never written
    Code,   // a number; -1 keeps the member
    Number, // a number, always taken
    Real,   // a decimal number; a missing one keeps the member
};

// One plain setting of a holder (the application or one of its records):
// its key, its kind and the member that holds it.
template <class Holder>
struct KeyRow
{
    const char* key;
    KeyKind kind;
    // A row sets just the member pointer its kind calls for and leaves the others null. ReadKeys
    // and WriteKeys pick the pointer by kind without testing it, so a row built with a kind that
    // does not fit its pointer would go through a null one.
    int Holder::*number = nullptr;
    QString Holder::*text = nullptr;
    COLORREF Holder::*colour = nullptr;
    double Holder::*real = nullptr;
};

// The overloads choose the row's form from the member's type. An int needs its kind spelled out
// because five kinds share that type, while a text, a colour or a decimal number implies its own.
template <class H>
constexpr KeyRow<H> Row(const char* key, KeyKind kind, int H::*m)
{
    return {key, kind, m, nullptr, nullptr, nullptr};
}
template <class H>
constexpr KeyRow<H> Row(const char* key, QString H::*m)
{
    return {key, KeyKind::Text, nullptr, m, nullptr, nullptr};
}
template <class H>
constexpr KeyRow<H> Row(const char* key, COLORREF H::*m)
{
    return {key, KeyKind::Colour, nullptr, nullptr, m, nullptr};
}
template <class H>
constexpr KeyRow<H> Row(const char* key, double H::*m)
{
    return {key, KeyKind::Real, nullptr, nullptr, nullptr, m};
}

// The defaults are whatever the holder contains when this runs. A second load into members already
// changed would therefore keep those changes for items that the new file lacks, Number rows
// excepted.
template <class H, std::size_t N>
void ReadKeys(const QString& group, const KeyRow<H> (&rows)[N], H& holder)
{
    for (const KeyRow<H>& r : rows) {
        const QString k = QString::fromLatin1(r.key);
        switch (r.kind) {
        case KeyKind::Flag:
            PresentBool(group, k, &(holder.*r.number));
            break;
        case KeyKind::Text:
            PresentText(group, k, &(holder.*r.text));
            break;
        case KeyKind::Colour:
            PresentLong(group, k, &(holder.*r.colour));
            break;
        // The two kinds read alike and differ only in WriteKeys, where a Chosen member of 0 is not
        // written.
        case KeyKind::Count:
        case KeyKind::Chosen:
            NonZero(group, k, &(holder.*r.number));
            break;
        case KeyKind::Code:
            if (const int v = config_getItemIntValue(group, k); v != -1)
                holder.*r.number = v;
            break;
        // No member default survives here. A file without MemoryStatusCheck leaves it at 0, for
        // which GetMemoryStatusStr returns an empty text.
        case KeyKind::Number:
            holder.*r.number = config_getItemIntValue(group, k);
            break;
        case KeyKind::Real:
            PresentDbl(group, k, &(holder.*r.real));
            break;
        }
    }
}

// Fills the store only; the file changes when SaveSettings writes it out. Defaults are written
// like chosen values, so after one save a default changed in the program no longer reaches users
// who already have a file.
template <class H, std::size_t N>
void WriteKeys(const QString& group, const KeyRow<H> (&rows)[N], const H& holder)
{
    for (const KeyRow<H>& r : rows) {
        const QString k = QString::fromLatin1(r.key);
        switch (r.kind) {
        case KeyKind::Flag:
            config_setItemBoolValue(group, k, holder.*r.number);
            break;
        case KeyKind::Text:
            config_setItemValue(group, k, holder.*r.text);
            break;
        case KeyKind::Colour:
            config_setItemLongValue(group, k, std::int32_t(holder.*r.colour));
            break;
        case KeyKind::Chosen:
            if (holder.*r.number != 0)
                config_setItemIntValue(group, k, holder.*r.number);
            break;
        case KeyKind::Count:
        case KeyKind::Code:
        case KeyKind::Number:
            config_setItemIntValue(group, k, holder.*r.number);
            break;
        case KeyKind::Real:
            config_setItemDblValue(group, k, holder.*r.real);
            break;
        }
    }
}

// The plain settings in runs of file order; what stands between two runs is
// read or written by code of its own.
using App = CQuorvexApp;
using Dxf = CQuorvexApp::DxfExport;
constexpr KeyKind kFlag = KeyKind::Flag, kCount = KeyKind::Count, kCode = KeyKind::Code, kNumber = KeyKind::Number,
                  kChosen = KeyKind::Chosen;

// The key strings are the file format. If one were renamed, the saved value would no longer be
// found, and the old item would stay in the file because SaveSettings puts back items it does not
// know.
const KeyRow<App> kSettingsStart[] = {
    Row("RecentProject", &App::RecentProject),
    Row("KeyPadBackGroundColor", &App::KeyPadBackGroundColor),
    Row("KeyPadTextColor", &App::KeyPadTextColor),
    Row("FirstLoadLanguage", kFlag, &App::FirstLoadLanguage),
    Row("Language", &App::Language),
    Row("CheckLanguageVersion", kFlag, &App::CheckLanguageVersion),
    Row("TraceLog", kFlag, &App::TraceLog),
    Row("AutoReconnect", kFlag, &App::AutoReconnect),
    Row("PrefixCode", kFlag, &App::PrefixCode),
};
const KeyRow<App> kSettingsIds[] = {
    Row("AlphaNumericIds", kFlag, &App::AlphaNumericIds),
    Row("AlphaNumericCaseSensitive", kFlag, &App::AlphaNumericCaseSensitive),
};
const KeyRow<App> kSettingsScreen[] = {
    Row("ShowToolTips", kFlag, &App::ShowToolTips),
    Row("EncodingType", kCode, &App::EncodingType),
    Row("ViewDebug", kFlag, &App::ViewDebug),
    Row("LogAutoLocator", kFlag, &App::LogAutoLocator),
};
const KeyRow<App> kSettingsWarnings[] = {
    Row("ShowDatumWarnDlg", kFlag, &App::ShowDatumWarnDlg),
    Row("ScrollbarWidth", kCount, &App::ScrollbarWidth),
};
const KeyRow<App> kSettingsStore[] = {
    Row("MemoryStatusCheck", kNumber, &App::MemoryStatusCheck),
    Row("StoreBaselinePnt", kFlag, &App::StoreBaselinePnt),
};
// These rows point into the DxfExport record, so ReadKeys and WriteKeys must be given
// DxfExportSettings as the holder and not the application.
const KeyRow<Dxf> kDxf[] = {
    Row("DXFExportPoints", kFlag, &Dxf::Points),
    Row("DXFExportLines", kFlag, &Dxf::Lines),
    Row("DXFExportContours", kFlag, &Dxf::Contours),
    Row("DXFExportID", kFlag, &Dxf::ID),
    Row("DXFExportDesc", kFlag, &Dxf::Desc),
    Row("DXFExportNote", kFlag, &Dxf::Note),
    Row("DXFExportElev", kFlag, &Dxf::Elev),
    Row("DXFExportIDLayer", &Dxf::IDLayer),
    Row("DXFExportDescLayer", &Dxf::DescLayer),
    Row("DXFExportNoteLayer", &Dxf::NoteLayer),
    Row("DXFExportElevLayer", &Dxf::ElevLayer),
    Row("DXFExportTextHgt", &Dxf::TextHgt),
};
// A run of its own because the map colour, the view resolution and the rotation come between it
// and the font rows, and each of those needs its own code.
const KeyRow<App> kDisplayStart[] = {
    Row("DisplayTheme", kNumber, &App::DisplayTheme),
};
const KeyRow<App> kDisplayFonts[] = {
    Row("HUDFontSize", kCount, &App::HUDFontSize),
    Row("ObservationFontSize", kCount, &App::ObservationFontSize),
    Row("ObservationState", kCode, &App::ObservationState),
    Row("LargeFont", kFlag, &App::LargeFont),
    Row("MenuShortcuts", kFlag, &App::MenuShortcuts),
    Row("InstControls", kFlag, &App::InstControls),
    Row("SIPType", kCount, &App::SIPType),
    Row("MapToolbar", kFlag, &App::MapToolbar),
};
const KeyRow<App> kDisplayRest[] = {
    Row("ExtendedEditEnable", kCount, &App::ExtendedEditEnable),
    Row("SurfaceColours", kFlag, &App::SurfaceColours),
    Row("SurfacePreserveTIN", kFlag, &App::SurfacePreserveTIN),
    Row("LabelID", kFlag, &App::LabelID),
    Row("LabelDesc", kFlag, &App::LabelDesc),
    Row("LabelElev", kFlag, &App::LabelElev),
    Row("LabelLOD", kFlag, &App::LabelLOD),
    // A window size of the user's; without one the window follows the screen.
    Row("ResolutionTestH", kChosen, &App::ResolutionTestH),
    Row("ResolutionTestV", kChosen, &App::ResolutionTestV),
};

// The controller's own libraries and programs, by absolute path (empty:
// none), and the local service of the instrument-mounted builds.
const std::pair<const char*, QString*> kInstrumentLinkTexts[] = {
    {"ExpansionPortLibrary", &T2Hardware::ExpansionPortLibrary},
    {"HN310Library", &T2Hardware::Hn310Library},
    {"HN360Library", &T2Hardware::Hn360Library},
    {"RadioUtility1", &T2Hardware::RadioUtility[0]},
    {"RadioUtility2", &T2Hardware::RadioUtility[1]},
    {"LocalServiceAddress", &T2Hardware::LocalAddress},
    {"LocalServiceUser", &T2Hardware::LocalServiceUser},
};

// The job units' defaults, each read as text first and kept at level 1.
struct UnitKey
{
    const char* key;
    // The getter takes the level alone, while the setter takes the value first and then the level:
    // a value stored with SetUnitLen(v, 1) is read back with GetUnitLen(1).
    int (CSurveyUtilityBase::*get)(int) const;
    void (CSurveyUtilityBase::*set)(int, int);
};
const UnitKey kDefaultUnits[] = {
    {"DefaultLengthUnit", &CSurveyUtilityBase::GetUnitLen, &CSurveyUtilityBase::SetUnitLen},
    {"DefaultLengthPrec", &CSurveyUtilityBase::GetPrecLen, &CSurveyUtilityBase::SetPrecLen},
    {"DefaultAngleUnit", &CSurveyUtilityBase::GetUnitAng, &CSurveyUtilityBase::SetUnitAng},
    {"DefaultAnglePrec", &CSurveyUtilityBase::GetPrecAng, &CSurveyUtilityBase::SetPrecAng},
    {"DefaultDirection", &CSurveyUtilityBase::GetDirection, &CSurveyUtilityBase::SetDirection},
};

// The items of a pending table: each to its holder when it exists, else as
// kept from the file or the table's default.
void WritePendingItems(std::span<const PendingItem> items, CTDSRaw* raw, TraverseCtrl* ctrl, G2* g2,
                       const QMap<QString, QString>& pending)
{
    // The tests run in order of ownership: raw file, leap second, controller, GNSS manager and
    // last the kept text. A live holder must come before the kept text, which may date from the
    // load and be out of date by now.
    for (const PendingItem& it : items) {
        const QString g = QString::fromLatin1(it.group), k = QString::fromLatin1(it.key);
        // The continue below applies even without a raw file. Otherwise the marker "@raw" itself
        // would reach WriteRaw as a default and be saved as the setting's value.
        if (qstrcmp(it.def, "@raw") == 0) {
            // Held by the raw file.
            if (raw && qstrcmp(it.key, "EP+Record") == 0)
                config_setItemBoolValue(g, k, raw->GetEPLongForm());
            else if (raw && qstrcmp(it.key, "TimeStamp") == 0)
                config_setItemBoolValue(g, k, raw->GetTimeStamp());
            else if (raw && qstrcmp(it.key, "IncludeNotes") == 0)
                config_setItemBoolValue(g, k, raw->GetIncludeNotes());
            continue;
        }
        // The value is static in the GNSS class, so it is written without a manager, and the text
        // kept for this key is not used.
        if (qstrcmp(it.key, "GPSLeapSecondValue") == 0) {
            config_setItemIntValue(g, k, G2::GetLeapSecondValue());
            continue;
        }
        if (const int* held = traverseSetting(ctrl, it.key)) {
            if (isCountSetting(it.key))
                config_setItemIntValue(g, k, *held);
            else
                config_setItemBoolValue(g, k, *held);
            continue;
        }
        if (const int* held = g2Setting(g2, it.key)) {
            config_setItemBoolValue(g, k, *held);
            continue;
        }
        // An empty kept text means the item was missing from the file, so the table decides:
        // ShowGPSRefSetup goes out as YES, while HeightPrism, whose default is empty too, is
        // dropped by WriteRaw.
        const QString kept = pending.value(Id(it.group, it.key));
        WriteRaw(it, kept.isEmpty() ? QString::fromLatin1(it.def) : kept);
    }
}

} // namespace

QString CQuorvexApp::PendingIniValue(const QString& group, const QString& key) const
{
    // A plain look into the pending store. Unlike PendingSetting it asks no holder and applies no
    // default, so it gives an empty text for an item that was never kept.
    return m_pendingIni.value(group + '/' + key);
}

QString CQuorvexApp::PendingSetting(const QString& group, const QString& key) const
{
    // The value is looked for in three places, in this order: the live holder, the text kept from
    // the file and the default in the tables. The getters for the holders are not const, hence the
    // casts in this const method.
    const QString id = group + '/' + key;
    if (StkManager::HoldsKey(group, key))
        if (StkManager* stake = const_cast<CQuorvexApp*>(this)->GetStakeManager())
            return stake->SettingText(group, key);
    if (group == u"SETTINGS") {
        const QByteArray k = key.toLatin1();
        // The answer has the form the file uses, a number for the measure mode and YES or NO for
        // the flags, so the caller need not know whether it came from a holder or from the file.
        if (const int* held = traverseSetting(const_cast<CQuorvexApp*>(this)->GetTraverseCtrl(), k.constData()))
            return isCountSetting(k.constData()) ? QString::number(*held) : QString::fromLatin1(*held ? "YES" : "NO");
    }
    const QString kept = m_pendingIni.value(id);
    if (!kept.isEmpty())
        return kept;
    // Rows marked "@raw" are passed over because the marker is not a value. For those the result
    // is empty unless a text was kept.
    for (const auto& [begin, end] : kPendingTables)
        for (const PendingItem* it = begin; it != end; ++it)
            if (Id(it->group, it->key) == id && qstrcmp(it->def, "@raw") != 0)
                return QString::fromLatin1(it->def);
    return QString();
}

void CQuorvexApp::SetPendingSetting(const QString& group, const QString& key, const QString& text)
{
    // An existing holder takes the text directly and the pending store is left alone, since
    // PendingSetting asks the holder first and would never get to a text kept beside it.
    if (StkManager::HoldsKey(group, key))
        if (StkManager* stake = GetStakeManager()) {
            stake->SetSettingText(group, key, text);
            return;
        }
    if (group == u"SETTINGS") {
        const QByteArray k = key.toLatin1();
        if (int* held = traverseSetting(GetTraverseCtrl(), k.constData())) {
            // After trimming and upper-casing, " yes " counts as YES. Four texts switch a flag on;
            // any other, the empty one included, switches it off.
            const QString t = text.trimmed().toUpper();
            if (isCountSetting(k.constData())) {
                const int v = t.toInt();
                // Text that is not a number becomes 0 in toInt, so this range test also keeps
                // words out, and the mode stays as it was.
                if (v == 1 || v == 2)
                    *held = v;
            } else {
                *held = t == u"YES" || t == u"TRUE" || t == u"ON" || t == u"1" ? 1 : 0;
            }
            return;
        }
    }
    // With no holder to check it, the text is kept exactly as given. Keys listed in the pending
    // tables are checked, if at all, when a later load hands them to a holder.
    m_pendingIni[group + '/' + key] = text;
}

// There are three outcomes. A file that does not exist is created from the current members, one
// that exists but cannot be read goes to ReportDamagedSettings, and a good one is spread over its
// holders before problems are reported and old GNSS sections imported.
void CQuorvexApp::LoadSettings(const QString& givenPath)
{
    const QString path = givenPath.isEmpty() ? KorvathIniPath() : givenPath;
    config_setIniFileName(path);
    if (config_openIniFile() != 1) {
        config_closeFile();
        // Opening fails both on a first start and on a file that cannot be read. Only the first
        // may be answered with a save, because a save would replace the user's settings with
        // defaults.
        if (QFileInfo::exists(path)) {
            ReportDamagedSettings(path);
            return;
        }
        SaveSettings(path);
        return;
    }
    // An empty file counts as damaged and not as a first start, so the user is asked before
    // defaults are written over it.
    if (config_openedFileIsEmpty() == 1 || config_loadAllGroups() != 1) {
        config_freeAll();
        config_closeFile();
        ReportDamagedSettings(path);
        return;
    }
    m_iniLoadedFromFile = 1;
    // The result is dropped on purpose: taking the list here clears out earlier entries, so the
    // one taken after reading speaks of this file alone.
    config_takeUnreadNumbers();
    // The store is emptied at the end of the load, so a copy of everything read is made now.
    // SaveSettings needs it to put back the items that this program does not hold.
    m_readIni.clear();
    for (const QString& group : config_getGroupNames())
        m_readIni.append(qMakePair(group, config_getGroupItems(group)));

    VersionNumber = config_getItemValue("VERSION", "VersionNumber");
    ReadSettingsGroup();
    ReadDisplayGroups();
    ReadDefaultsGroup();
    ReadListGroups();

    const QStringList unreadNumbers = config_takeUnreadNumbers();
    // The store is emptied and the file closed before any prompt, so the file is not held open
    // while a message waits for the user.
    config_freeAll();
    config_closeFile();
    if (!unreadNumbers.isEmpty()) {
        CPrompt prompt(GetProductTitle());
        prompt.ShowMessage(QStringLiteral("Some settings in %1 are not numbers and were read as their defaults:\r\n%2")
                               .arg(path, unreadNumbers.join(QStringLiteral("\r\n"))));
    }
    // This only informs the user. The replacement happens in GetDefaultCoordSysName and the
    // GetGeoCalcHorz getters each time they are called, which is why the stored names can stay as
    // they are.
    const QStringList unavailable = UnavailableSystemNames();
    if (!unavailable.isEmpty()) {
        CPrompt prompt(GetProductTitle());
        prompt.ShowMessage(QStringLiteral("The coordinate system %1 is not available. \"UTM83-11\" is used until it "
                                          "is installed; the setting is kept.")
                               .arg(unavailable.join(QStringLiteral(", "))));
    }
    // This has to come last because it may call SaveSettings, which fills the shared store anew
    // and writes the members: the store must be free and the members read by then.
    ImportLegacyGnss(path);
}

void CQuorvexApp::ReadSettingsGroup()
{
    const QString S = kSettingsGroup;
    QString dataPath = config_getItemValue(S, "DataPath");
    // The old name counts only when DataPath is missing or empty. A save writes DataPath and
    // leaves DataDir out, so the old item is gone from the file after the first one.
    if (dataPath.isEmpty())
        dataPath = config_getItemValue(S, "DataDir");
    if (!dataPath.isEmpty()) {
        // The folder is kept with forward slashes and one at the end, so C:\Jobs becomes C:/Jobs/
        // and a file name can be appended directly.
        dataPath.replace('\\', '/');
        if (!dataPath.endsWith('/'))
            dataPath += '/';
        DataPath = dataPath;
    }
    ReadKeys(S, kSettingsStart, *this);
    // Two zeros would give black keys with black text, so the pair is replaced by white text on a
    // dark ground. One zero alone is a valid black and stays.
    if (KeyPadBackGroundColor == 0 && KeyPadTextColor == 0) {
        KeyPadTextColor = 0xFFFFFF;
        KeyPadBackGroundColor = 0x372F30;
    }
    if (CSurveyUtility* util = GetUtility()) {
        int v = 0;
        if (TextThenInt(S, "StationFormat", &v))
            util->SetStationFormat(v);
    }
    if (StkManager* stake = GetStakeManager())
        stake->ReadSettingsBlock();
    // Each item follows the same path as in WritePendingItems: to its holder if there is one, else
    // into the pending store. The measure mode is taken only as 1 or 2, so a 3 in the file leaves
    // the controller's mode alone.
    for (const PendingItem& it : kPendingSettings) {
        if (int* held = traverseSetting(GetTraverseCtrl(), it.key)) {
            int v = 0;
            if (!isCountSetting(it.key))
                PresentBool(S, it.key, held);
            else if (TextThenInt(S, it.key, &v) && (v == 1 || v == 2))
                *held = v;
            continue;
        }
        if (int* held = g2Setting(m_pG2, it.key)) {
            PresentBool(S, it.key, held);
            continue;
        }
        // A missing item gets an entry too, with an empty text. Code that reads the pending store
        // for these items therefore has to test for an empty text and not for a missing key.
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    }
    {
        // Set apart from the loop above because the value belongs to the GNSS class and takes
        // effect without a manager. A 0 stands for a missing item and keeps the present value.
        const int leap = config_getItemIntValue(S, "GPSLeapSecondValue");
        if (leap != 0)
            G2::SetLeapSecondValue(leap);
    }
    if (CSurveyUtility* util = GetUtility()) {
        const int order = config_getItemIntValue(S, "CoordinateOrder");
        if (order != 0)
            util->SetCoordinateOrder(order);
    }
    ReadKeys(S, kSettingsIds, *this);
    {
        // Starting from the present range means that an end missing from the file stays as it is
        // when both are handed to SetPointIdRange.
        QString mn = PointIDRangeMin, mx = PointIDRangeMax;
        const QString rmn = config_getItemValue(S, "PointIDRangeMin");
        if (!rmn.isEmpty())
            mn = rmn;
        // An upper end left empty differs from a missing one: if the item is there, even an empty
        // text replaces the present maximum. The minimum has no such case, and an empty one is
        // ignored.
        if (config_hasItem(S, "PointIDRangeMax"))
            mx = config_getItemValue(S, "PointIDRangeMax");
        SetPointIdRange(mn, mx, nullptr);
        int interval = config_getItemIntValue(S, "PointIDInterval");
        if (interval != 0) {
            // Values beyond the limits are cut and not refused: 250000 becomes 100000, and -5
            // stays -5.
            interval = std::clamp(interval, -100000, 100000);
            PointIDInterval = interval;
        }
        // A 0 from the file was already skipped above, so this catches a member that was 0 before
        // the load.
        if (PointIDInterval == 0)
            PointIDInterval = 1;
    }
    PresentBool(S, "PromptNewDesc", &PromptNewDesc);
    // The texts are kept even when there is a raw file, which is asked to read its own settings
    // further down.
    for (const PendingItem& it : kPendingSettings2)
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    ReadKeys(S, kSettingsScreen, *this);
    for (const PendingItem& it : kPendingSettings3) {
        if (int* held = traverseSetting(GetTraverseCtrl(), it.key)) {
            PresentBool(S, it.key, held);
            continue;
        }
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    }
    ReadKeys(S, kSettingsWarnings, *this);
    // Onboard builds neither read nor write this item. If the file has it, SaveSettings carries it
    // over from m_readIni.
    if (!BuildProfile::IsOnboard()) {
        const int v = config_getItemIntValue(S, "TrayIconWnd");
        if (v != 0)
            TrayIconWnd = v;
    }
    ReadKeys(S, kSettingsStore, *this);
    PresentBool(S, "LayoutStackMode", &LayoutStackMode);
    if (m_pRawFile)
        m_pRawFile->ReadSettings();
    PresentText(S, "AdminAccessCodeHash", &AdminAccessCodeHash);
    const QString I = kInstrumentLinkGroup;
    for (const auto& [key, text] : kInstrumentLinkTexts)
        PresentText(I, key, text);
    const int port = config_getItemIntValue(I, "LocalServicePort");
    // Only 1 to 65535 are usable port numbers. Anything else is ignored and not cut to fit, so
    // 70000 leaves the present port in place.
    if (port > 0 && port < 65536)
        T2Hardware::LocalPort = port;
}

void CQuorvexApp::ReadDisplayGroups()
{
    ReadKeys(kDxfGroup, kDxf, DxfExportSettings);

    const QString D = kDisplayGroup;
    ReadKeys(D, kDisplayStart, *this);
    {
        // WhiteBackground gives a first answer, 2 for yes and 1 for no, and a MapColour other than
        // 0 then overrides it. With WhiteBackground YES and MapColour 1 the scheme is 1. A save
        // sets only MapColour, the key that wins here.
        const int white = config_getItemBoolValue(D, "WhiteBackground");
        if (white == 1)
            MapColourScheme = 2;
        else if (white == 0)
            MapColourScheme = 1;
        NonZero(D, "MapColour", &MapColourScheme);
        MapColour = MapColourScheme;
        // The two levels follow from the scheme and are not stored. Scheme 1 draws light on dark;
        // any other number is treated as dark on light.
        if (MapColourScheme == 1) {
            MapBackgroundLevel = 0;
            MapForegroundLevel = 255;
        } else {
            MapBackgroundLevel = 255;
            MapForegroundLevel = 0;
        }
    }
    {
        const int v = config_getItemIntValue(D, "ViewRes");
        // Only the upper end is limited, so 200 becomes 96. A missing or zero value keeps the
        // present one.
        if (v != 0)
            ViewRes = std::min(v, 96);
    }
    {
        const double v = config_getItemDblValue(D, "CoordinatesOriented");
        // The setter is used instead of a plain assignment because it also turns a map view that
        // is already open. An angle of 0 is valid, hence the test against NOVALUE.
        if (v != NOVALUE)
            SetMapRotation(v);
    }
    ReadKeys(D, kDisplayFonts, *this);
    {
        int v = 0;
        // These flags go through setters, and so are not in the plain tables, because the point
        // and line setters also pass the flag to an open map view.
        if (PresentBool(D, "MapPointSelect", &v))
            SetMapPointSelect(v);
        if (PresentBool(D, "MapLineSelect", &v))
            SetMapLineSelect(v);
        // The DXF flag has to be read after the line flag, because SetMapDxfSelect(1) also sets
        // MapLineSelect. A file with lines NO and DXF YES ends with both at 1; in the other order
        // the line flag would be switched off again.
        if (PresentBool(D, "MapDxfSelect", &v))
            SetMapDxfSelect(v);
    }
    ReadKeys(D, kDisplayRest, *this);
}

void CQuorvexApp::ReadDefaultsGroup()
{
    const QString F = kDefaultsGroup;
    PresentText(F, "DefaultAutomap", &DefaultAutomap);
    if (CSurveyUtility* util = GetUtility()) {
        int v = 0;
        for (const UnitKey& u : kDefaultUnits)
            if (TextThenInt(F, u.key, &v))
                (util->*u.set)(v, 1);
        if (PresentBool(F, "DefaultCorr", &v))
            util->SetRefractionCurvature(v, 1);
        // PresentDbl does not say whether it found anything, so the start value NOVALUE shows a
        // missing scale, and the setter is not called for it.
        double d = NOVALUE;
        PresentDbl(F, "DefaultScale", &d);
        if (d != NOVALUE)
            util->SetScale(d, 1);
    }
    {
        // Reading starts from the point's present values, so a file with OcX alone changes X and
        // keeps the ID, Y and Z. The description is the exception: a missing OcDesc clears it.
        QString id = DefaultOccupied.GetIdTxt();
        PresentText(F, "OcID", &id);
        DefaultOccupied.SetIdTxt(id);
        DefaultOccupied.SetDesc(config_getItemValue(F, "OcDesc"));
        double x = DefaultOccupied.GetX(), y = DefaultOccupied.GetY(), z = DefaultOccupied.GetZ();
        PresentDbl(F, "OcX", &x);
        PresentDbl(F, "OcY", &y);
        PresentDbl(F, "OcZ", &z);
        DefaultOccupied.SetXYZ(x, y, z);
        const QString bs = config_getItemValue(F, "BsID");
        // The description is taken only along with an ID, so a missing BsID leaves the default
        // backsight untouched as a whole.
        if (!bs.isEmpty()) {
            DefaultBacksight.SetIdTxt(bs);
            DefaultBacksight.SetDesc(config_getItemValue(F, "BsDesc"));
        }
    }
    PresentText(F, "DatumHorz", &DefaultCoordSysName);
    {
        QString desc = ReferMeasPnt.GetDesc();
        PresentText(F, "ReferMeasPntDesc", &desc);
        ReferMeasPnt.SetDesc(desc);
    }
    {
        const QString text = config_getItemValue(F, "DatumVert");
        int choice = 0;
        QString file;
        // An empty text counts as known and stands for choice 0 without a file. Only a text that
        // cannot be parsed gets an entry in the pending store, because WriteDefaultsGroup goes by
        // the presence of that entry and writes it in place of the current choice.
        const int known = text.isEmpty() ? 1 : CGPSPosition::ParseGeoidChoice(text, &choice, file);
        SetDefaultVerticalDatum(choice, file);
        // A text we cannot read is written back as read until the user
        // chooses again: a later version may have written it.
        if (!known)
            m_pendingIni["DEFAULTS/DatumVert"] = text;
    }
    // These four are taken even when empty. At the next save an empty horizontal name goes out as
    // the default system, while an empty vertical one stays empty.
    GeoCalcHorz1 = config_getItemValue(F, "GeoCalcHorz1");
    GeoCalcHorz2 = config_getItemValue(F, "GeoCalcHorz2");
    GeoCalcVert1 = config_getItemValue(F, "GeoCalcVert1");
    GeoCalcVert2 = config_getItemValue(F, "GeoCalcVert2");
    for (const PendingItem& it : kPendingDefaults)
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    // The driver holds the default target heights and target indexes.
    if (m_pT2) {
        // An empty text fails to convert and sets ok to false, so a missing height or index leaves
        // the driver's default alone, while a written 0 is passed on.
        bool ok = false;
        if (const double v = RawText("DEFAULTS", "HeightPrism").toDouble(&ok); ok)
            m_pT2->SetDefaultPrismHeight(v);
        if (const double v = RawText("DEFAULTS", "HeightRL").toDouble(&ok); ok)
            m_pT2->SetDefaultReflectorlessHeight(v);
        if (const double v = RawText("DEFAULTS", "HeightTemp").toDouble(&ok); ok)
            m_pT2->SetDefaultTempHeight(v);
        if (const int i = RawText("DEFAULTS", "CurrentForesightIndex").toInt(&ok); ok)
            m_pT2->SetDefaultForesightTargetIndex(i);
        if (const int i = RawText("DEFAULTS", "CurrentBacksightIndex").toInt(&ok); ok)
            m_pT2->SetDefaultBacksightTargetIndex(i);
    }
    NonZero(F, "DefaultRAWEncrypt", &DefaultRawEncrypt);
}

void CQuorvexApp::ReadListGroups()
{
    // SHORTCUTS: the key map's; before it exists the group is kept as read.
    if (m_pKeyMap) {
        m_pKeyMap->ReadSettings();
    } else {
        // Missing keys are kept as empty texts, which WriteListGroups later fills with their
        // defaults.
        for (const QString& k : ShortcutSettingNames())
            m_pendingIni["SHORTCUTS/" + k] = config_getItemValue(kShortcutsGroup, k);
    }

    if (StkManager* stake = GetStakeManager())
        stake->ReadStakingBlock();

    QStringList* list = GetCoordSysList();
    const int count = config_getItemIntValue(kCoordSysListGroup, "CSListCount");
    // A missing or zero count leaves the list alone, and GetCoordSysList has already made sure
    // that it holds at least the default name.
    if (list && count > 0) {
        list->clear();
        for (int i = 0; i < count; ++i) {
            // The pattern must match the one in WriteListGroups: CSList00, CSList01 and so on,
            // with three digits from CSList100. Gaps are skipped, so a count of 5 with two empty
            // entries gives three names.
            const QString name = config_getItemValue(kCoordSysListGroup, QString::asprintf("CSList%02d", i));
            if (!name.isEmpty())
                list->append(name);
        }
        GetCoordSysList(); // an all-empty list still holds the default name
    }
}

void CQuorvexApp::ImportLegacyGnss(const QString& path)
{
    if (!m_pG2)
        return;
    const CGPSConfig::LegacyImport imported = m_pG2->GetConfig().ImportLegacySettings(path, GetSettingsXml());
    // With no profile imported there is nothing to take out of the file, so it is not rewritten.
    if (imported.profiles == 0)
        return;
    if (!imported.saved) {
        // The store has told the user; the sections stay in the file so that
        // nothing is lost and the next start imports them again.
        m_keptLegacyIni = imported.groups;
        return;
    }
    // Saved: the sections, which hold PINs and passwords in the clear, leave
    // the file now, and a second start imports nothing.
    m_keptLegacyIni.clear();
    // The copy in m_readIni still holds these sections as they were read. Unless they are removed
    // here, the save below would put them straight back into the file.
    for (const auto& [group, items] : imported.groups) {
        Q_UNUSED(items);
        m_readIni.removeIf([&group](const auto& read) { return read.first.compare(group, Qt::CaseInsensitive) == 0; });
    }
    SaveSettings(path);
}

void CQuorvexApp::ReportDamagedSettings(const QString& path)
{
    // The file is kept as it is, with a copy beside it, and only replaced
    // when the user agrees (or later changes a setting).
    const QString copy = path + QStringLiteral(".damaged");
    // QFile::copy does not overwrite an existing file, so the older copy has to go first. Only the
    // most recent damaged file is kept.
    QFile::remove(copy);
    QFile::copy(path, copy);
    m_iniLoadedFromFile = 0;
    CPrompt prompt(GetProductTitle());
    const int replace = prompt.AskYesNo(
        QStringLiteral("The settings file %1 could not be read; a copy was kept as %2. The program starts with its "
                       "default settings.\r\n\r\nReplace the file with the default settings now?")
            .arg(path, copy),
        0);
    // The flag must be set before the save below, which tests it. Any answer but yes blocks
    // writing to the global file; without the block, the next save would replace the very file the
    // user chose to keep.
    m_iniWriteBlocked = replace != 1;
    if (!m_iniWriteBlocked)
        SaveSettings(path);
}

QStringList CQuorvexApp::UnavailableSystemNames() const
{
    QStringList names;
    // Without dictionaries nothing is known; that is reported where the
    // dictionaries are opened, not name by name.
    if (!CGeoCoordSys::Exists(QStringLiteral("UTM83-11")))
        return names;
    // An empty name means the default and is not reported, and a system used in several settings
    // is listed once.
    for (const QString& name : {DefaultCoordSysName, GeoCalcHorz1, GeoCalcHorz2})
        if (!name.isEmpty() && !CGeoCoordSys::Exists(name) && !names.contains(name))
            names << name;
    return names;
}

// Builds the file anew in the store: first the values this program holds, then old GNSS sections
// whose import was not saved, and last the items read earlier that nothing has set. With report at
// 0 a failure shows no message, but the result is still 0.
int CQuorvexApp::SaveSettings(const QString& givenPath, int report)
{
    const QString path = givenPath.isEmpty() ? KorvathIniPath() : givenPath;
    // A blocked save counts as a success, because leaving the file alone was the user's decision.
    // The block covers the global file only, so saving to another path still works.
    if (m_iniWriteBlocked && path == KorvathIniPath())
        return 1;
    config_setIniFileName(path);

    QString version;
    GetVersionText(version);
    // The file gets the version of the running program, while the member VersionNumber goes on
    // holding the one found in the file at loading.
    config_setItemValue("VERSION", "VersionNumber", version);
    WriteSettingsGroup();
    WriteDisplayGroups();
    WriteDefaultsGroup();
    WriteListGroups();

    if (m_pT2)
        m_pT2->SaveProfileSettings();
    for (const auto& [group, items] : m_keptLegacyIni)
        for (const auto& [key, value] : items)
            config_setItemValue(group, key, value);
    // What the user or another program wrote and this program does not hold
    // goes back as read; keys it holds but leaves out on purpose stay out.
    for (const auto& [group, items] : m_readIni)
        for (const auto& [key, value] : items)
            if (config_hasItem(group, key) == 0 && !leftOutOnPurpose(group, key))
                config_setItemValue(group, key, value);
    // If the file cannot be opened for writing, the groups are not written at all, and both
    // failures are reported in the same way.
    const bool written = config_openIniFileForWrite() == 1 && config_wrtAllGroupsToIniFile() == 1;
    // The reason is fetched before the store is emptied and closed, so that the clean-up cannot
    // replace it.
    const QString why = config_lastError();
    // The store is emptied after a failure too. The values live on in their holders, and items
    // left behind would mix with those of the next load or save.
    config_freeAll();
    config_closeFile();
    if (!written && report) {
        CPrompt prompt(GetProductTitle());
        QString text = QStringLiteral("The settings file %1 could not be written. The file on disk is unchanged; "
                                      "your settings are kept for the next save.")
                           .arg(path);
        if (!why.isEmpty())
            text += QStringLiteral("\r\n\r\n") + why;
        prompt.ShowMessage(text);
    }
    return written ? 1 : 0;
}

void CQuorvexApp::WriteSettingsGroup()
{
    const QString S = kSettingsGroup;
    config_setItemValue(S, "DataPath", DataPath);
    WriteKeys(S, kSettingsStart, *this);
    // Without a units object a fixed value is written, 2 here and 1 for CoordinateOrder below, so
    // both items are in the file after each save.
    config_setItemIntValue(S, "StationFormat", GetUtility() ? GetUtility()->GetStationFormat() : 2);
    if (StkManager* stake = GetStakeManager())
        stake->WriteSettingsBlock();
    WritePendingItems(kPendingSettings, m_pRawFile, GetTraverseCtrl(), m_pG2, m_pendingIni);
    config_setItemIntValue(S, "CoordinateOrder", GetUtility() ? GetUtility()->GetCoordinateOrder() : 1);
    WriteKeys(S, kSettingsIds, *this);
    config_setItemValue(S, "PointIDRangeMin", PointIDRangeMin);
    config_setItemValue(S, "PointIDRangeMax", PointIDRangeMax);
    config_setItemIntValue(S, "PointIDInterval", PointIDInterval);
    config_setItemBoolValue(S, "PromptNewDesc", PromptNewDesc);
    WritePendingItems(kPendingSettings2, m_pRawFile, GetTraverseCtrl(), m_pG2, m_pendingIni);
    WriteKeys(S, kSettingsScreen, *this);
    config_setItemDblValue(S, "T2Test(seconds)", -1.0);
    WritePendingItems(kPendingSettings3, m_pRawFile, GetTraverseCtrl(), m_pG2, m_pendingIni);
    WriteKeys(S, kSettingsWarnings, *this);
    if (!BuildProfile::IsOnboard())
        config_setItemIntValue(S, "TrayIconWnd", int(TrayIconWnd));
    WriteKeys(S, kSettingsStore, *this);
    // The window's present state is taken at the time of saving. Without a window nothing is
    // written here, and SaveSettings puts back the item as it was read, if the file had one.
    if (CMainFrame* frame = GetMainFrame()) {
        LayoutStackMode = frame->GetTopoBarKind() == 1 ? 1 : 0;
        config_setItemBoolValue(S, "LayoutStackMode", LayoutStackMode);
    }
    // CheckAdminCode takes an empty hash to mean the built-in code, so an empty one is left out.
    // The old hash does not come back from m_readIni, because leftOutOnPurpose names this key.
    if (!AdminAccessCodeHash.isEmpty())
        config_setItemValue(S, "AdminAccessCodeHash", AdminAccessCodeHash);
    const QString I = kInstrumentLinkGroup;
    for (const auto& [key, text] : kInstrumentLinkTexts)
        config_setItemValue(I, key, *text);
    config_setItemIntValue(I, "LocalServicePort", T2Hardware::LocalPort);
    // A raw-file key set for this installation must outlive the rewrite of
    // the file, or enciphered jobs could no longer be read.
    if (m_pRawFile && m_pRawFile->GetCipherKey() != CTDSRaw::DefaultCipherKey())
        config_setItemValue(S, "RawFileKey", QString::fromLatin1(m_pRawFile->GetCipherKey()));
}

void CQuorvexApp::WriteDisplayGroups()
{
    WriteKeys(kDxfGroup, kDxf, DxfExportSettings);

    const QString D = kDisplayGroup;
    WriteKeys(D, kDisplayStart, *this);
    // The scheme goes out under MapColour, which takes precedence over WhiteBackground on reading.
    // A WhiteBackground item left in the file therefore does no harm to the saved choice, which is
    // never 0 once a scheme is set.
    config_setItemIntValue(D, "MapColour", MapColourScheme);
    config_setItemIntValue(D, "ViewRes", ViewRes);
    config_setItemDblValue(D, "CoordinatesOriented", MapRotation);
    WriteKeys(D, kDisplayFonts, *this);
    config_setItemBoolValue(D, "MapPointSelect", MapPointSelect);
    config_setItemBoolValue(D, "MapLineSelect", MapLineSelect);
    config_setItemBoolValue(D, "MapDxfSelect", MapDxfSelect);
    WriteKeys(D, kDisplayRest, *this);
}

void CQuorvexApp::WriteDefaultsGroup()
{
    const QString F = kDefaultsGroup;
    config_setItemValue(F, "DefaultAutomap", DefaultAutomap);
    // Without a units object none of these items is set, and those read from the file are put back
    // at the end of SaveSettings.
    if (CSurveyUtility* util = GetUtility()) {
        for (const UnitKey& u : kDefaultUnits)
            config_setItemIntValue(F, u.key, (util->*u.get)(1));
        config_setItemBoolValue(F, "DefaultCorr", util->GetRefractionCurvature(1));
        config_setItemDblValue(F, "DefaultScale", util->GetScale(1));
    }
    config_setItemValue(F, "OcID", DefaultOccupied.GetIdTxt());
    config_setItemValue(F, "OcDesc", DefaultOccupied.GetDesc());
    config_setItemDblValue(F, "OcX", DefaultOccupied.GetX());
    config_setItemDblValue(F, "OcY", DefaultOccupied.GetY());
    config_setItemDblValue(F, "OcZ", DefaultOccupied.GetZ());
    config_setItemValue(F, "BsID", DefaultBacksight.GetIdTxt());
    config_setItemValue(F, "BsDesc", DefaultBacksight.GetDesc());
    // A name the library does not know is kept: it may be installed later.
    config_setItemValue(F, "DatumHorz", DefaultCoordSysName.isEmpty() ? GetDefaultCoordSysName() : DefaultCoordSysName);
    config_setItemValue(F, "ReferMeasPntDesc", ReferMeasPnt.GetDesc());
    {
        QString text = m_pendingIni.value("DEFAULTS/DatumVert");
        // The presence of the entry decides, not its content: it is there after a load that met a
        // text it could not read. Otherwise the text is put together from the geoid type, its file
        // and the system's name.
        if (!m_pendingIni.contains("DEFAULTS/DatumVert")) {
            const QString key = DefaultCoordSysName.isEmpty() ? GetDefaultCoordSysName() : DefaultCoordSysName;
            CGPSPosition::FormatGeoidChoice(DefaultGeoidType, DefaultGeoidFile, key, 1, text);
        }
        config_setItemValue(F, "DatumVert", text);
    }
    // The getter is called only for an empty name. Called for a name that is set, it would replace
    // a system that is not installed with the default, and the user's choice would be lost from
    // the file.
    config_setItemValue(F, "GeoCalcHorz1", GeoCalcHorz1.isEmpty() ? GetGeoCalcHorz1() : GeoCalcHorz1);
    config_setItemValue(F, "GeoCalcHorz2", GeoCalcHorz2.isEmpty() ? GetGeoCalcHorz2() : GeoCalcHorz2);
    config_setItemValue(F, "GeoCalcVert1", GeoCalcVert1);
    config_setItemValue(F, "GeoCalcVert2", GeoCalcVert2);
    config_setItemBoolValue(F, "UseNewBrowse", 0);
    WritePendingItems(kPendingDefaults, m_pRawFile, GetTraverseCtrl(), m_pG2, m_pendingIni);
    // This must follow the pending items, which have just set the same five keys from the texts
    // kept at loading; the driver's current values replace them.
    if (m_pT2) {
        config_setItemDblValue(F, "HeightPrism", m_pT2->GetDefaultPrismHeight());
        config_setItemDblValue(F, "HeightRL", m_pT2->GetDefaultReflectorlessHeight());
        config_setItemDblValue(F, "HeightTemp", m_pT2->GetDefaultTempHeight());
        config_setItemIntValue(F, "CurrentForesightIndex", m_pT2->GetDefaultForesightTargetIndex());
        config_setItemIntValue(F, "CurrentBacksightIndex", m_pT2->GetDefaultBacksightTargetIndex());
    }
    config_setItemIntValue(F, "DefaultRAWEncrypt", DefaultRawEncrypt);
}

void CQuorvexApp::WriteListGroups()
{
    if (m_pKeyMap) {
        m_pKeyMap->WriteSettings();
    } else {
        const CKeyMapDlg::ShortcutTable& defaults = CKeyMapDlg::GetDefaultShortcuts();
        for (const QString& k : ShortcutSettingNames()) {
            // The first text found wins: the kept one, then the fixed default of the two special
            // keys, then the default key code from the shortcut table. The loop below runs only
            // while the text is still empty, so it cannot overwrite a kept text.
            QString v = m_pendingIni.value("SHORTCUTS/" + k);
            if (v.isEmpty() && k == QLatin1String("ShortcutsDisable"))
                v = QStringLiteral("YES");
            else if (v.isEmpty() && k == QLatin1String("UserButton"))
                v = QStringLiteral("24");
            for (int i = 0; v.isEmpty() && i < CKeyMapDlg::GetShortcutCount(); ++i)
                if (defaults[i].keyName == k)
                    v = CKeyMapDlg::FormatKeyValue(defaults[i].keyCode);
            config_setItemValue(kShortcutsGroup, k, v);
        }
    }

    if (StkManager* stake = GetStakeManager())
        stake->WriteStakingBlock();

    QStringList* list = GetCoordSysList();
    // The count and the entries have to agree, because reading tries exactly as many keys as the
    // count says. Three names give a count of 3 and the keys CSList00 to CSList02.
    config_setItemIntValue(kCoordSysListGroup, "CSListCount", list ? int(list->size()) : 0);
    if (list)
        for (int i = 0; i < list->size(); ++i)
            config_setItemValue(kCoordSysListGroup, QString::asprintf("CSList%02d", i), list->at(i));
}

void CQuorvexApp::CheckFontSizes()
{
    // One size over its limit resets both: a HUD size of 26 with an observation size of 12 gives
    // 10 and 11. Sizes of exactly 25 and 18 are still accepted.
    if (HUDFontSize > 25 || ObservationFontSize > 18) {
        HUDFontSize = 10;
        ObservationFontSize = 11;
    }
}
