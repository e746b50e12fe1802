// The global settings file Korvath.ini: read once at start-up, written whole
// on every save.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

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

enum class Kind { Text, Int, Long, Bool, Dbl };

// Items of holders that are not built yet, with the holder's default, in
// file order. They are read into the pending store and written back from it.
// "@raw" marks items the raw file holds; the GNSS manager's items (g2Setting)
// are held by the manager once it exists. Both stand here for their place in
// the file.
struct PendingItem
{
    const char* group;
    const char* key;
    Kind kind;
    const char* def;
};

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

bool isCountSetting(const char* key) { return qstrcmp(key, "DefaultMeasureMode") == 0; }

// Keys the writer holds but writes only when set (a cleared access code, the
// default raw-file key), an old name it has replaced, and the system list,
// which it writes whole.
bool leftOutOnPurpose(const QString& group, const QString& key)
{
    if (group.compare(QLatin1String("COORDSYSLIST"), Qt::CaseInsensitive) == 0)
        return true;
    if (group.compare(QLatin1String("SETTINGS"), Qt::CaseInsensitive) != 0)
        return false;
    for (const char* k : {"AdminAccessCodeHash", "RawFileKey", "DataDir"})
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const PendingItem kPendingSettings2[] = {
    {"SETTINGS", "TimeStamp", Kind::Bool, "@raw"},
    {"SETTINGS", "IncludeNotes", Kind::Bool, "@raw"},
};

const PendingItem kPendingSettings3[] = {
    {"SETTINGS", "ShowUseLastSetup", Kind::Bool, "YES"},
    {"SETTINGS", "UseAssistantOnOpen", Kind::Bool, "NO"},
};

const PendingItem kPendingDefaults[] = {
    {"DEFAULTS", "HeightPrism", Kind::Dbl, ""},
    {"DEFAULTS", "HeightRL", Kind::Dbl, ""},
    {"DEFAULTS", "HeightTemp", Kind::Dbl, ""},
    {"DEFAULTS", "CurrentForesightIndex", Kind::Int, ""},
    {"DEFAULTS", "CurrentBacksightIndex", Kind::Int, ""},
};


const std::pair<const PendingItem*, const PendingItem*> kPendingTables[] = {
    {std::begin(kPendingSettings), std::end(kPendingSettings)},
    {std::begin(kPendingSettings2), std::end(kPendingSettings2)},
    {std::begin(kPendingSettings3), std::end(kPendingSettings3)},
    {std::begin(kPendingDefaults), std::end(kPendingDefaults)},
};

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
    QStringList names{QStringLiteral("ShortcutsDisable"), QStringLiteral("UserButton")};
    const CKeyMapDlg::ShortcutTable& table = CKeyMapDlg::GetDefaultShortcuts();
    for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i)
        names << table[i].keyName;
    return names;
}

bool PresentBool(const QString& g, const QString& k, int* target)
{
    const int v = config_getItemBoolValue(g, k);
    if (v == -1)
        return false;
    *target = v;
    return true;
}

void PresentText(const QString& g, const QString& k, QString* target)
{
    const QString v = config_getItemValue(g, k);
    if (!v.isEmpty())
        *target = v;
}

void PresentDbl(const QString& g, const QString& k, double* target)
{
    const double v = config_getItemDblValue(g, k);
    if (v != NOVALUE)
        *target = v;
}

void PresentLong(const QString& g, const QString& k, COLORREF* target)
{
    const std::int32_t v = config_getItemLongValue(g, k);
    if (v != -1)
        *target = COLORREF(v);
}

void NonZero(const QString& g, const QString& k, int* target)
{
    const int v = config_getItemIntValue(g, k);
    if (v != 0)
        *target = v;
}

// Read as text first; only a non-empty text is read again as an integer.
bool TextThenInt(const QString& g, const QString& k, int* target)
{
    if (config_getItemValue(g, k).isEmpty())
        return false;
    // A word read as 0 would pass for a valid choice: the default stays.
    const int v = config_getItemIntValue(g, k);
    if (config_itemIsInteger(g, k) == 0)
        return false;
    *target = v;
    return true;
}

} // namespace

QString CQuorvexApp::PendingIniValue(const QString& group, const QString& key) const
{
    return m_pendingIni.value(group + '/' + key);
}

QString CQuorvexApp::PendingSetting(const QString& group, const QString& key) const
{
    const QString id = group + '/' + key;
    if (StkManager::HoldsKey(group, key))
        if (StkManager* stake = const_cast<CQuorvexApp*>(this)->GetStakeManager())
            return stake->SettingText(group, key);
    if (group == u"SETTINGS") {
        const QByteArray k = key.toLatin1();
        if (const int* held = traverseSetting(const_cast<CQuorvexApp*>(this)->GetTraverseCtrl(), k.constData()))
            return isCountSetting(k.constData()) ? QString::number(*held) : QString::fromLatin1(*held ? "YES" : "NO");
    }
    const QString kept = m_pendingIni.value(id);
    if (!kept.isEmpty())
        return kept;
    for (const auto& [begin, end] : kPendingTables)
        for (const PendingItem* it = begin; it != end; ++it)
            if (Id(it->group, it->key) == id && qstrcmp(it->def, "@raw") != 0)
                return QString::fromLatin1(it->def);
    return QString();
}

void CQuorvexApp::SetPendingSetting(const QString& group, const QString& key, const QString& text)
{
    if (StkManager::HoldsKey(group, key))
        if (StkManager* stake = GetStakeManager()) {
            stake->SetSettingText(group, key, text);
            return;
        }
    if (group == u"SETTINGS") {
        const QByteArray k = key.toLatin1();
        if (int* held = traverseSetting(GetTraverseCtrl(), k.constData())) {
            const QString t = text.trimmed().toUpper();
            if (isCountSetting(k.constData())) {
                const int v = t.toInt();
                if (v == 1 || v == 2)
                    *held = v;
            } else {
                *held = t == u"YES" || t == u"TRUE" || t == u"ON" || t == u"1" ? 1 : 0;
            }
            return;
        }
    }
    m_pendingIni[group + '/' + key] = text;
}

void CQuorvexApp::LoadSettings(const QString& givenPath)
{
    const QString path = givenPath.isEmpty() ? KorvathIniPath() : givenPath;
    config_setIniFileName(path);
    if (config_openIniFile() != 1) {
        config_closeFile();
        if (QFileInfo::exists(path)) {
            ReportDamagedSettings(path);
            return;
        }
        SaveSettings(path);
        return;
    }
    if (config_openedFileIsEmpty() == 1 || config_loadAllGroups() != 1) {
        config_freeAll();
        config_closeFile();
        ReportDamagedSettings(path);
        return;
    }
    m_iniLoadedFromFile = 1;
    config_takeUnreadNumbers();
    m_readIni.clear();
    for (const QString& group : config_getGroupNames())
        m_readIni.append(qMakePair(group, config_getGroupItems(group)));

    const QString S = "SETTINGS", X = "DXF", D = "DISPLAY", F = "DEFAULTS", K = "SHORTCUTS", C = "COORDSYSLIST";
    VersionNumber = config_getItemValue("VERSION", "VersionNumber");

    // SETTINGS
    QString dataPath = config_getItemValue(S, "DataPath");
    if (dataPath.isEmpty())
        dataPath = config_getItemValue(S, "DataDir");
    if (!dataPath.isEmpty()) {
        dataPath.replace('\\', '/');
        if (!dataPath.endsWith('/'))
            dataPath += '/';
        DataPath = dataPath;
    }
    PresentText(S, "RecentProject", &RecentProject);
    PresentLong(S, "KeyPadBackGroundColor", &KeyPadBackGroundColor);
    PresentLong(S, "KeyPadTextColor", &KeyPadTextColor);
    if (KeyPadBackGroundColor == 0 && KeyPadTextColor == 0) {
        KeyPadTextColor = 0xFFFFFF;
        KeyPadBackGroundColor = 0x372F30;
    }
    PresentBool(S, "FirstLoadLanguage", &FirstLoadLanguage);
    PresentText(S, "Language", &Language);
    PresentBool(S, "CheckLanguageVersion", &CheckLanguageVersion);
    PresentBool(S, "TraceLog", &TraceLog);
    PresentBool(S, "AutoReconnect", &AutoReconnect);
    PresentBool(S, "PrefixCode", &PrefixCode);
    if (CSurveyUtility* util = GetUtility()) {
        int v = 0;
        if (TextThenInt(S, "StationFormat", &v))
            util->SetStationFormat(v);
    }
    if (StkManager* stake = GetStakeManager())
        stake->ReadSettingsBlock();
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
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    }
    {
        const int leap = config_getItemIntValue(S, "GPSLeapSecondValue");
        if (leap != 0)
            G2::SetLeapSecondValue(leap);
    }
    if (CSurveyUtility* util = GetUtility()) {
        const int order = config_getItemIntValue(S, "CoordinateOrder");
        if (order != 0)
            util->SetCoordinateOrder(order);
    }
    PresentBool(S, "AlphaNumericIds", &AlphaNumericIds);
    PresentBool(S, "AlphaNumericCaseSensitive", &AlphaNumericCaseSensitive);
    {
        QString mn = PointIDRangeMin, mx = PointIDRangeMax;
        const QString rmn = config_getItemValue(S, "PointIDRangeMin");
        if (!rmn.isEmpty())
            mn = rmn;
        if (config_hasItem(S, "PointIDRangeMax"))
            mx = config_getItemValue(S, "PointIDRangeMax");
        SetPointIdRange(mn, mx, nullptr);
        int interval = config_getItemIntValue(S, "PointIDInterval");
        if (interval != 0) {
            interval = std::clamp(interval, -100000, 100000);
            PointIDInterval = interval;
        }
        if (PointIDInterval == 0)
            PointIDInterval = 1;
    }
    PresentBool(S, "PromptNewDesc", &PromptNewDesc);
    for (const PendingItem& it : kPendingSettings2)
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    PresentBool(S, "ShowToolTips", &ShowToolTips);
    {
        const int v = config_getItemIntValue(S, "EncodingType");
        if (v != -1)
            EncodingType = v;
    }
    PresentBool(S, "ViewDebug", &ViewDebug);
    PresentBool(S, "LogAutoLocator", &LogAutoLocator);
    for (const PendingItem& it : kPendingSettings3) {
        if (int* held = traverseSetting(GetTraverseCtrl(), it.key)) {
            PresentBool(S, it.key, held);
            continue;
        }
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    }
    PresentBool(S, "ShowDatumWarnDlg", &ShowDatumWarnDlg);
    NonZero(S, "ScrollbarWidth", &ScrollbarWidth);
    if (!BuildProfile::IsOnboard()) {
        const int v = config_getItemIntValue(S, "TrayIconWnd");
        if (v != 0)
            TrayIconWnd = v;
    }
    MemoryStatusCheck = config_getItemIntValue(S, "MemoryStatusCheck");
    PresentBool(S, "StoreBaselinePnt", &StoreBaselinePnt);
    PresentBool(S, "LayoutStackMode", &LayoutStackMode);
    if (m_pRawFile)
        m_pRawFile->ReadSettings();
    PresentText(S, "AdminAccessCodeHash", &AdminAccessCodeHash);
    // The controller's own libraries and programs, by absolute path (empty:
    // none), and the local service of the instrument-mounted builds.
    {
        const QString I = "INSTRUMENT_LINK";
        PresentText(I, "ExpansionPortLibrary", &T2Hardware::ExpansionPortLibrary);
        PresentText(I, "HN310Library", &T2Hardware::Hn310Library);
        PresentText(I, "HN360Library", &T2Hardware::Hn360Library);
        PresentText(I, "RadioUtility1", &T2Hardware::RadioUtility[0]);
        PresentText(I, "RadioUtility2", &T2Hardware::RadioUtility[1]);
        PresentText(I, "LocalServiceAddress", &T2Hardware::LocalAddress);
        const int port = config_getItemIntValue(I, "LocalServicePort");
        if (port > 0 && port < 65536)
            T2Hardware::LocalPort = port;
    }

    // DXF
    PresentBool(X, "DXFExportPoints", &DxfExportSettings.Points);
    PresentBool(X, "DXFExportLines", &DxfExportSettings.Lines);
    PresentBool(X, "DXFExportContours", &DxfExportSettings.Contours);
    PresentBool(X, "DXFExportID", &DxfExportSettings.ID);
    PresentBool(X, "DXFExportDesc", &DxfExportSettings.Desc);
    PresentBool(X, "DXFExportNote", &DxfExportSettings.Note);
    PresentBool(X, "DXFExportElev", &DxfExportSettings.Elev);
    PresentText(X, "DXFExportIDLayer", &DxfExportSettings.IDLayer);
    PresentText(X, "DXFExportDescLayer", &DxfExportSettings.DescLayer);
    PresentText(X, "DXFExportNoteLayer", &DxfExportSettings.NoteLayer);
    PresentText(X, "DXFExportElevLayer", &DxfExportSettings.ElevLayer);
    PresentDbl(X, "DXFExportTextHgt", &DxfExportSettings.TextHgt);

    // DISPLAY
    DisplayTheme = config_getItemIntValue(D, "DisplayTheme");
    {
        const int white = config_getItemBoolValue(D, "WhiteBackground");
        if (white == 1)
            MapColourScheme = 2;
        else if (white == 0)
            MapColourScheme = 1;
        NonZero(D, "MapColour", &MapColourScheme);
        MapColour = MapColourScheme;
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
        if (v != 0)
            ViewRes = std::min(v, 96);
    }
    {
        const double v = config_getItemDblValue(D, "CoordinatesOriented");
        if (v != NOVALUE)
            SetMapRotation(v);
    }
    NonZero(D, "HUDFontSize", &HUDFontSize);
    NonZero(D, "ObservationFontSize", &ObservationFontSize);
    {
        const int v = config_getItemIntValue(D, "ObservationState");
        if (v != -1)
            ObservationState = v;
    }
    PresentBool(D, "LargeFont", &LargeFont);
    PresentBool(D, "MenuShortcuts", &MenuShortcuts);
    PresentBool(D, "InstControls", &InstControls);
    NonZero(D, "SIPType", &SIPType);
    PresentBool(D, "MapToolbar", &MapToolbar);
    {
        int v = 0;
        if (PresentBool(D, "MapPointSelect", &v))
            SetMapPointSelect(v);
        if (PresentBool(D, "MapLineSelect", &v))
            SetMapLineSelect(v);
        if (PresentBool(D, "MapDxfSelect", &v))
            SetMapDxfSelect(v);
    }
    NonZero(D, "ExtendedEditEnable", &ExtendedEditEnable);
    PresentBool(D, "SurfaceColours", &SurfaceColours);
    PresentBool(D, "SurfacePreserveTIN", &SurfacePreserveTIN);
    PresentBool(D, "LabelID", &LabelID);
    PresentBool(D, "LabelDesc", &LabelDesc);
    PresentBool(D, "LabelElev", &LabelElev);
    PresentBool(D, "LabelLOD", &LabelLOD);
    NonZero(D, "ResolutionTestH", &ResolutionTestH);
    NonZero(D, "ResolutionTestV", &ResolutionTestV);

    // DEFAULTS
    PresentText(F, "DefaultAutomap", &DefaultAutomap);
    if (CSurveyUtility* util = GetUtility()) {
        int v = 0;
        if (TextThenInt(F, "DefaultLengthUnit", &v))
            util->SetUnitLen(v, 1);
        if (TextThenInt(F, "DefaultLengthPrec", &v))
            util->SetPrecLen(v, 1);
        if (TextThenInt(F, "DefaultAngleUnit", &v))
            util->SetUnitAng(v, 1);
        if (TextThenInt(F, "DefaultAnglePrec", &v))
            util->SetPrecAng(v, 1);
        if (TextThenInt(F, "DefaultDirection", &v))
            util->SetDirection(v, 1);
        if (PresentBool(F, "DefaultCorr", &v))
            util->SetRefractionCurvature(v, 1);
        double d = NOVALUE;
        PresentDbl(F, "DefaultScale", &d);
        if (d != NOVALUE)
            util->SetScale(d, 1);
    }
    {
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
        const int known = text.isEmpty() ? 1 : CGPSPosition::ParseGeoidChoice(text, &choice, file);
        SetDefaultVerticalDatum(choice, file);
        // A text we cannot read is written back as read until the user
        // chooses again: a later version may have written it.
        if (!known)
            m_pendingIni["DEFAULTS/DatumVert"] = text;
    }
    GeoCalcHorz1 = config_getItemValue(F, "GeoCalcHorz1");
    GeoCalcHorz2 = config_getItemValue(F, "GeoCalcHorz2");
    GeoCalcVert1 = config_getItemValue(F, "GeoCalcVert1");
    GeoCalcVert2 = config_getItemValue(F, "GeoCalcVert2");
    for (const PendingItem& it : kPendingDefaults)
        m_pendingIni[Id(it.group, it.key)] = RawText(it.group, it.key);
    NonZero(F, "DefaultRAWEncrypt", &DefaultRawEncrypt);

    // SHORTCUTS: the key map's; before it exists the group is kept as read.
    if (m_pKeyMap) {
        m_pKeyMap->ReadSettings();
    } else {
        for (const QString& k : ShortcutSettingNames())
            m_pendingIni["SHORTCUTS/" + k] = config_getItemValue(K, k);
    }

    // STAKING
    if (StkManager* stake = GetStakeManager())
        stake->ReadStakingBlock();

    // COORDSYSLIST
    QStringList* list = GetCoordSysList();
    const int count = config_getItemIntValue(C, "CSListCount");
    if (list && count > 0) {
        list->clear();
        for (int i = 0; i < count; ++i) {
            const QString name = config_getItemValue(C, QString::asprintf("CSList%02d", i));
            if (!name.isEmpty())
                list->append(name);
        }
        GetCoordSysList(); // an all-empty list still holds the default name
    }

    const QStringList unreadNumbers = config_takeUnreadNumbers();
    config_freeAll();
    config_closeFile();
    if (!unreadNumbers.isEmpty()) {
        CPrompt prompt(GetProductTitle());
        prompt.ShowMessage(QStringLiteral("Some settings in %1 are not numbers and were read as their defaults:\r\n%2")
                               .arg(path, unreadNumbers.join(QStringLiteral("\r\n"))));
    }
    const QStringList unavailable = UnavailableSystemNames();
    if (!unavailable.isEmpty()) {
        CPrompt prompt(GetProductTitle());
        prompt.ShowMessage(QStringLiteral("The coordinate system %1 is not available. \"UTM83-11\" is used until it "
                                          "is installed; the setting is kept.")
                               .arg(unavailable.join(QStringLiteral(", "))));
    }
    ImportLegacyGnss(path);
}

void CQuorvexApp::ImportLegacyGnss(const QString& path)
{
    if (!m_pG2)
        return;
    const CGPSConfig::LegacyImport imported = m_pG2->GetConfig().ImportLegacySettings(path, GetSettingsXml());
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
    QFile::remove(copy);
    QFile::copy(path, copy);
    m_iniLoadedFromFile = 0;
    CPrompt prompt(GetProductTitle());
    const int replace = prompt.AskYesNo(
        QStringLiteral("The settings file %1 could not be read; a copy was kept as %2. The program starts with its "
                       "default settings.\r\n\r\nReplace the file with the default settings now?")
            .arg(path, copy),
        0);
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
    for (const QString& name : {DefaultCoordSysName, GeoCalcHorz1, GeoCalcHorz2})
        if (!name.isEmpty() && !CGeoCoordSys::Exists(name) && !names.contains(name))
            names << name;
    return names;
}

int CQuorvexApp::SaveSettings(const QString& givenPath, int report)
{
    const QString path = givenPath.isEmpty() ? KorvathIniPath() : givenPath;
    if (m_iniWriteBlocked && path == KorvathIniPath())
        return 1;
    config_setIniFileName(path);
    const QString S = "SETTINGS", X = "DXF", D = "DISPLAY", F = "DEFAULTS", K = "SHORTCUTS", C = "COORDSYSLIST";
    auto pendingOut = [this](const PendingItem* begin, const PendingItem* end) {
        for (const PendingItem* it = begin; it != end; ++it) {
            if (qstrcmp(it->def, "@raw") == 0) {
                // Held by the raw file.
                const QString g = QString::fromLatin1(it->group), k = QString::fromLatin1(it->key);
                if (m_pRawFile && qstrcmp(it->key, "EP+Record") == 0)
                    config_setItemBoolValue(g, k, m_pRawFile->GetEPLongForm());
                else if (m_pRawFile && qstrcmp(it->key, "TimeStamp") == 0)
                    config_setItemBoolValue(g, k, m_pRawFile->GetTimeStamp());
                else if (m_pRawFile && qstrcmp(it->key, "IncludeNotes") == 0)
                    config_setItemBoolValue(g, k, m_pRawFile->GetIncludeNotes());
                continue;
            }
            if (qstrcmp(it->key, "GPSLeapSecondValue") == 0) {
                config_setItemIntValue(QString::fromLatin1(it->group), QString::fromLatin1(it->key),
                                       G2::GetLeapSecondValue());
                continue;
            }
            if (const int* held = traverseSetting(GetTraverseCtrl(), it->key)) {
                const QString g = QString::fromLatin1(it->group), k = QString::fromLatin1(it->key);
                if (isCountSetting(it->key))
                    config_setItemIntValue(g, k, *held);
                else
                    config_setItemBoolValue(g, k, *held);
                continue;
            }
            if (const int* held = g2Setting(m_pG2, it->key)) {
                config_setItemBoolValue(QString::fromLatin1(it->group), QString::fromLatin1(it->key), *held);
                continue;
            }
            const QString kept = m_pendingIni.value(Id(it->group, it->key));
            WriteRaw(*it, kept.isEmpty() ? QString::fromLatin1(it->def) : kept);
        }
    };

    QString version;
    GetVersionText(version);
    config_setItemValue("VERSION", "VersionNumber", version);

    QString dataPath = DataPath;
    config_setItemValue(S, "DataPath", dataPath);
    config_setItemValue(S, "RecentProject", RecentProject);
    config_setItemLongValue(S, "KeyPadBackGroundColor", std::int32_t(KeyPadBackGroundColor));
    config_setItemLongValue(S, "KeyPadTextColor", std::int32_t(KeyPadTextColor));
    config_setItemBoolValue(S, "FirstLoadLanguage", FirstLoadLanguage);
    config_setItemValue(S, "Language", Language);
    config_setItemBoolValue(S, "CheckLanguageVersion", CheckLanguageVersion);
    config_setItemBoolValue(S, "TraceLog", TraceLog);
    config_setItemBoolValue(S, "AutoReconnect", AutoReconnect);
    config_setItemBoolValue(S, "PrefixCode", PrefixCode);
    config_setItemIntValue(S, "StationFormat", GetUtility() ? GetUtility()->GetStationFormat() : 2);
    if (StkManager* stake = GetStakeManager())
        stake->WriteSettingsBlock();
    pendingOut(std::begin(kPendingSettings), std::end(kPendingSettings));
    config_setItemIntValue(S, "CoordinateOrder", GetUtility() ? GetUtility()->GetCoordinateOrder() : 1);
    config_setItemBoolValue(S, "AlphaNumericIds", AlphaNumericIds);
    config_setItemBoolValue(S, "AlphaNumericCaseSensitive", AlphaNumericCaseSensitive);
    config_setItemValue(S, "PointIDRangeMin", PointIDRangeMin);
    config_setItemValue(S, "PointIDRangeMax", PointIDRangeMax);
    config_setItemIntValue(S, "PointIDInterval", PointIDInterval);
    config_setItemBoolValue(S, "PromptNewDesc", PromptNewDesc);
    pendingOut(std::begin(kPendingSettings2), std::end(kPendingSettings2));
    config_setItemBoolValue(S, "ShowToolTips", ShowToolTips);
    config_setItemIntValue(S, "EncodingType", EncodingType);
    config_setItemBoolValue(S, "ViewDebug", ViewDebug);
    config_setItemBoolValue(S, "LogAutoLocator", LogAutoLocator);
    config_setItemDblValue(S, "T2Test(seconds)", -1.0);
    pendingOut(std::begin(kPendingSettings3), std::end(kPendingSettings3));
    config_setItemBoolValue(S, "ShowDatumWarnDlg", ShowDatumWarnDlg);
    config_setItemIntValue(S, "ScrollbarWidth", ScrollbarWidth);
    if (!BuildProfile::IsOnboard())
        config_setItemIntValue(S, "TrayIconWnd", int(TrayIconWnd));
    config_setItemIntValue(S, "MemoryStatusCheck", MemoryStatusCheck);
    config_setItemBoolValue(S, "StoreBaselinePnt", StoreBaselinePnt);
    if (CMainFrame* frame = GetMainFrame()) {
        LayoutStackMode = frame->GetTopoBarKind() == 1 ? 1 : 0;
        config_setItemBoolValue(S, "LayoutStackMode", LayoutStackMode);
    }
    if (!AdminAccessCodeHash.isEmpty())
        config_setItemValue(S, "AdminAccessCodeHash", AdminAccessCodeHash);
    {
        const QString I = "INSTRUMENT_LINK";
        config_setItemValue(I, "ExpansionPortLibrary", T2Hardware::ExpansionPortLibrary);
        config_setItemValue(I, "HN310Library", T2Hardware::Hn310Library);
        config_setItemValue(I, "HN360Library", T2Hardware::Hn360Library);
        config_setItemValue(I, "RadioUtility1", T2Hardware::RadioUtility[0]);
        config_setItemValue(I, "RadioUtility2", T2Hardware::RadioUtility[1]);
        config_setItemValue(I, "LocalServiceAddress", T2Hardware::LocalAddress);
        config_setItemIntValue(I, "LocalServicePort", T2Hardware::LocalPort);
    }
    // A raw-file key set for this installation must outlive the rewrite of
    // the file, or enciphered jobs could no longer be read.
    if (m_pRawFile && m_pRawFile->GetCipherKey() != CTDSRaw::DefaultCipherKey())
        config_setItemValue(S, "RawFileKey", QString::fromLatin1(m_pRawFile->GetCipherKey()));

    config_setItemBoolValue(X, "DXFExportPoints", DxfExportSettings.Points);
    config_setItemBoolValue(X, "DXFExportLines", DxfExportSettings.Lines);
    config_setItemBoolValue(X, "DXFExportContours", DxfExportSettings.Contours);
    config_setItemBoolValue(X, "DXFExportID", DxfExportSettings.ID);
    config_setItemBoolValue(X, "DXFExportDesc", DxfExportSettings.Desc);
    config_setItemBoolValue(X, "DXFExportNote", DxfExportSettings.Note);
    config_setItemBoolValue(X, "DXFExportElev", DxfExportSettings.Elev);
    config_setItemValue(X, "DXFExportIDLayer", DxfExportSettings.IDLayer);
    config_setItemValue(X, "DXFExportDescLayer", DxfExportSettings.DescLayer);
    config_setItemValue(X, "DXFExportNoteLayer", DxfExportSettings.NoteLayer);
    config_setItemValue(X, "DXFExportElevLayer", DxfExportSettings.ElevLayer);
    config_setItemDblValue(X, "DXFExportTextHgt", DxfExportSettings.TextHgt);

    config_setItemIntValue(D, "DisplayTheme", DisplayTheme);
    config_setItemIntValue(D, "MapColour", MapColourScheme);
    config_setItemIntValue(D, "ViewRes", ViewRes);
    config_setItemDblValue(D, "CoordinatesOriented", MapRotation);
    config_setItemIntValue(D, "HUDFontSize", HUDFontSize);
    config_setItemIntValue(D, "ObservationFontSize", ObservationFontSize);
    config_setItemIntValue(D, "ObservationState", ObservationState);
    config_setItemBoolValue(D, "LargeFont", LargeFont);
    config_setItemBoolValue(D, "MenuShortcuts", MenuShortcuts);
    config_setItemBoolValue(D, "InstControls", InstControls);
    config_setItemIntValue(D, "SIPType", SIPType);
    config_setItemBoolValue(D, "MapToolbar", MapToolbar);
    config_setItemBoolValue(D, "MapPointSelect", MapPointSelect);
    config_setItemBoolValue(D, "MapLineSelect", MapLineSelect);
    config_setItemBoolValue(D, "MapDxfSelect", MapDxfSelect);
    config_setItemIntValue(D, "ExtendedEditEnable", ExtendedEditEnable);
    config_setItemBoolValue(D, "SurfaceColours", SurfaceColours);
    config_setItemBoolValue(D, "SurfacePreserveTIN", SurfacePreserveTIN);
    config_setItemBoolValue(D, "LabelID", LabelID);
    config_setItemBoolValue(D, "LabelDesc", LabelDesc);
    config_setItemBoolValue(D, "LabelElev", LabelElev);
    config_setItemBoolValue(D, "LabelLOD", LabelLOD);
    config_setItemIntValue(D, "ResolutionTestH", ResolutionTestH);
    config_setItemIntValue(D, "ResolutionTestV", ResolutionTestV);

    config_setItemValue(F, "DefaultAutomap", DefaultAutomap);
    if (CSurveyUtility* util = GetUtility()) {
        config_setItemIntValue(F, "DefaultLengthUnit", util->GetUnitLen(1));
        config_setItemIntValue(F, "DefaultLengthPrec", util->GetPrecLen(1));
        config_setItemIntValue(F, "DefaultAngleUnit", util->GetUnitAng(1));
        config_setItemIntValue(F, "DefaultAnglePrec", util->GetPrecAng(1));
        config_setItemIntValue(F, "DefaultDirection", util->GetDirection(1));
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
        if (!m_pendingIni.contains("DEFAULTS/DatumVert")) {
            const QString key = DefaultCoordSysName.isEmpty() ? GetDefaultCoordSysName() : DefaultCoordSysName;
            CGPSPosition::FormatGeoidChoice(DefaultGeoidType, DefaultGeoidFile, key, 1, text);
        }
        config_setItemValue(F, "DatumVert", text);
    }
    config_setItemValue(F, "GeoCalcHorz1", GeoCalcHorz1.isEmpty() ? GetGeoCalcHorz1() : GeoCalcHorz1);
    config_setItemValue(F, "GeoCalcHorz2", GeoCalcHorz2.isEmpty() ? GetGeoCalcHorz2() : GeoCalcHorz2);
    config_setItemValue(F, "GeoCalcVert1", GeoCalcVert1);
    config_setItemValue(F, "GeoCalcVert2", GeoCalcVert2);
    config_setItemBoolValue(F, "UseNewBrowse", 0);
    pendingOut(std::begin(kPendingDefaults), std::end(kPendingDefaults));
    config_setItemIntValue(F, "DefaultRAWEncrypt", DefaultRawEncrypt);

    if (m_pKeyMap) {
        m_pKeyMap->WriteSettings();
    } else {
        const CKeyMapDlg::ShortcutTable& defaults = CKeyMapDlg::GetDefaultShortcuts();
        for (const QString& k : ShortcutSettingNames()) {
            QString v = m_pendingIni.value("SHORTCUTS/" + k);
            if (v.isEmpty() && k == QLatin1String("ShortcutsDisable"))
                v = QStringLiteral("YES");
            else if (v.isEmpty() && k == QLatin1String("UserButton"))
                v = QStringLiteral("24");
            for (int i = 0; v.isEmpty() && i < CKeyMapDlg::GetShortcutCount(); ++i)
                if (defaults[i].keyName == k)
                    v = CKeyMapDlg::FormatKeyValue(defaults[i].keyCode);
            config_setItemValue(K, k, v);
        }
    }

    if (StkManager* stake = GetStakeManager())
        stake->WriteStakingBlock();

    QStringList* list = GetCoordSysList();
    config_setItemIntValue(C, "CSListCount", list ? int(list->size()) : 0);
    if (list)
        for (int i = 0; i < list->size(); ++i)
            config_setItemValue(C, QString::asprintf("CSList%02d", i), list->at(i));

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
    const bool written = config_openIniFileForWrite() == 1 && config_wrtAllGroupsToIniFile() == 1;
    const QString why = config_lastError();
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

void CQuorvexApp::CheckFontSizes()
{
    if (HUDFontSize > 25 || ObservationFontSize > 18) {
        HUDFontSize = 10;
        ObservationFontSize = 11;
    }
}
