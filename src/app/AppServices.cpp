// Program-wide services of the application and the language modules.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sodium.h>

#include "app/AppT2BarHost.h"
#include "app/BuildProfile.h"
#include "app/QuorvexApp.h"
#include "gnss/core/G2.h"
#include "totalstation/config/T2DialogBar.h"
#include "coordsys/GeoCoordSys.h"
#include "measure/CoordAvCollectionManager.h"
#include "app/AppCoordAvHost.h"
#include "menus/Menu1Dlg.h"
#include "platform/mfc/App.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/LanguageLines.h"
#include "platform/resources/ResourceModule.h"
#include "platform/shell/Shell.h"
#include "platform/win/Registry.h"
#include "platform/win/Sound.h"
#include "platform/win/SystemStatus.h"
#include "stakeout/AutoLocator.h"
#include "totalstation/T2.h"
#include "tools/ProjectFiles.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"

namespace {

// Modules are loaded from the program folder only: a module anywhere else
// could be swapped by whoever can write there.
bool InProgramFolder(const QString& programFolder, const QString& moduleFolder)
{
    const QString programDir = QFileInfo(programFolder).canonicalFilePath();
    const QString moduleParent = QFileInfo(QFileInfo(moduleFolder).absolutePath()).canonicalFilePath();
    return !programDir.isEmpty() && moduleParent == programDir;
}

// A text by number with its one place filled; a missing text stays empty
// instead of making Qt complain about a missing place.
QString Fill(const QString& text, const QString& arg)
{
    return text.contains(QLatin1String("%1")) ? text.arg(arg) : text;
}

const QString kDefaultSystem = QStringLiteral("UTM83-11");

QString HashAccessCode(const QString& code)
{
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The name itself when the coordinate-system library knows it, else the
// default. The stored name is left alone, so a system installed later is
// found again.
QString KnownOrDefault(const QString& name)
{
    return (name.isEmpty() || !CGeoCoordSys::Exists(name)) ? kDefaultSystem : name;
}

} // namespace

int CQuorvexApp::LoadLanguageResources()
{
    m_resourceModule = CResourceModule::Load(ProgramFolder + "/" + CResourceModule::DefaultModuleName);
    if (!m_resourceModule) {
        AfxMessageBox(QStringLiteral("Corrupt Installation, missing kvresources.dll"), MB_OK | MB_ICONERROR);
        return 0;
    }
    if (m_pT2)
        m_pT2->LoadBinaryResource(m_resourceModule.get());
    const QString language = ReadLanguageLines(1);
    if (language.isEmpty())
        return 1;
    // A module named in the settings file is only looked for in the program
    // folder: a path elsewhere is refused like a missing module.
    QString folder = CResourceModule::ResolveModuleFolder(ProgramFolder, language);
    if (!InProgramFolder(ProgramFolder, folder))
        folder.clear();
    QString error;
    std::unique_ptr<CResourceModule> translation = folder.isEmpty() ? nullptr : CResourceModule::Load(folder, &error);
    if (CheckLanguageVersion == 1 && translation) {
        const QString own = GetExeVersion();
        const QString theirs = translation->GetVersion();
        if (!own.isEmpty() && !theirs.isEmpty() && !CompareFileVersions(own, theirs)) {
            AfxMessageBox(QStringLiteral("The language resource file \"%1\" version number \"%2\" does not match the "
                                         "application version number \"%3\".\r\n\r\nThe language will default to English.")
                              .arg(language, theirs, own));
            return 1;
        }
    }
    if (!translation) {
        AfxMessageBox(QStringLiteral("Failed to load the language resource. The language will default to English."));
        return 1;
    }
    m_translationModule = std::move(translation);
    return 1;
}

QString CQuorvexApp::ReadLanguageLines(int fromFile)
{
    if (fromFile != 1)
        return Language;
    QFile f(KorvathIniPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const LanguageLines lines = LanguageLines::Parse(f.readAll());
    if (lines.versionCheckOff)
        CheckLanguageVersion = 0;
    return lines.language;
}

namespace {
// The language modules offered, in the list's order.
struct LanguageEntry
{
    const char* label;
    int id;
    int bitmap;
    const char* module;
};
constexpr int kBrowseLanguageId = 18;
constexpr LanguageEntry kLanguages[] = {
    {"English (Default)", 0, 3537, ""},
    {"Chinese Simplified ", 1, 3538, "ResCHS.dll"},
    {"Chinese Traditional", 2, 3539, "ResCHT.dll"},
    {"Czech", 3, 3540, "ResCKY.dll"},
    {"Dutch", 19, 3561, "ResNLD.dll"},
    {"French", 7, 3542, "ResFRA.dll"},
    {"German", 4, 3541, "ResDEU.dll"},
    {"Greek", 5, 3543, "ResELL.dll"},
    {"Hungarian", 8, 3544, "ResHUN.dll"},
    {"Italian", 9, 3545, "ResITA.dll"},
    {"Japanese", 10, 3546, "ResJPN.dll"},
    {"Korean", 11, 3552, "ResKOR.dll"},
    {"Polish", 12, 3553, "ResPLK.dll"},
    {"Portuguese", 13, 3548, "ResPTB.dll"},
    {"Russian", 14, 3549, "ResRUS.dll"},
    {"Slovak", 15, 3550, "ResSKY.dll"},
    {"Spanish", 6, 3547, "ResESM.dll"},
    {"Swedish", 16, 3554, "ResSVE.dll"},
    {"Turkish", 17, 3551, "ResTRK.dll"},
    {"Select a Language Resource File", kBrowseLanguageId, 3555, nullptr},
};
} // namespace

int CQuorvexApp::ChooseLanguage()
{
    // Nobody can answer the list without a screen: unless a script answers
    // it, the language stays as it is and the start goes on.
    if (AfxNoScreen() && !ModalScript::PendingAnswers() && !ModalScript::IsStrict()) {
        ApplyLanguageChoice();
        return 1;
    }
    CMenu1Dlg dlg;
    dlg.SetTitle(CLoadStr(16356));
    dlg.SetButtonLayout(2);
    dlg.SetRightButton(CLoadStr(27610), -1, -1);
    // A language whose module is not installed would only fail at every
    // later start: it is not offered.
    for (const LanguageEntry& e : kLanguages) {
        if (e.module && *e.module
            && !CResourceModule::Load(CResourceModule::ResolveModuleFolder(ProgramFolder, QString::fromUtf8(e.module))))
            continue;
        dlg.AddItem(QString::fromUtf8(e.label), e.id, e.bitmap, 0, 1);
    }
    dlg.SetTwoColumnOrder(1);
    const int result = dlg.RunMenu(1);
    if (result == CMenu1Dlg::ResultCancel) {
        ApplyLanguageChoice();
        return 0;
    }
    if (result == CMenu1Dlg::ResultChosen) {
        const int id = dlg.GetChosenId();
        for (const LanguageEntry& e : kLanguages) {
            if (e.id != id)
                continue;
            FirstLoadLanguage = 0;
            if (id == kBrowseLanguageId)
                BrowseLanguageModule();
            else
                ChosenLanguageModule = QString::fromUtf8(e.module);
            break;
        }
    }
    ApplyLanguageChoice();
    return 1;
}

void CQuorvexApp::BrowseLanguageModule()
{
    // A module is a folder here, so the chooser picks a folder.
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(28194));
    chooser.SetFlags(CFileBrowseQV::FlagFolder);
    chooser.SetFolder(ProgramFolder);
    if (chooser.DoModal() != IDOK)
        return;
    QString folder = chooser.GetFolderPath();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // The start would refuse it anyway; saying so now keeps the old choice.
    if (!InProgramFolder(ProgramFolder, folder) || !CResourceModule::Load(folder)) {
        CPrompt prompt(CLoadStr(28194));
        prompt.ShowMessage(QStringLiteral("Only a language module in the program folder can be used."));
        return;
    }
    ChosenLanguageModule = folder;
}

int CQuorvexApp::ApplyLanguageChoice()
{
    if (ChosenLanguageModule == Language)
        return 1;
    Language = ChosenLanguageModule;
    CPrompt prompt(GetProductTitle());
    prompt.ShowNotice(CLoadStr(28958));
    return 1;
}

void CQuorvexApp::PlayAppSound(int type)
{
    static const int kWaves[] = {0, 69, 72, 71, 74, 76, 65, 614, 615, 616, 617, 618, 619};
    if (type < 1 || type > 12) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    const CResourceModule* module = GetDefaultResourceModule();
    const QString wave = module ? module->GetSoundPath(kWaves[type]) : QString();
    if (wave.isEmpty() || !PlaySoundFile(wave))
        MessageBeep(MB_ICONWARNING);
}

int CQuorvexApp::RunGnssMeasure(QString& text)
{
    text.clear();
    if (G2* g2 = GetG2()) {
        CT2DialogBar* bar = QVGetInstrumentBar();
        g2->RunMeasureCommand(unsigned(bar ? bar->GetMode() : 0));
        text = g2->GetMeasureResultText();
    }
    PlayAppSound(2);
    return 1;
}

int CQuorvexApp::FormatBatteryStatus(QString* out)
{
    SYSTEM_POWER_STATUS_EX status{};
    if (GetSystemPowerStatusEx(&status)) {
        BatteryFlag = status.BatteryFlag;
        BatteryLifePercent = status.BatteryLifePercent;
    }
    return FormatBatteryText(BatteryFlag, BatteryLifePercent, out);
}

int CQuorvexApp::FormatBatteryText(unsigned char flag, unsigned char percent, QString* out)
{
    const QString label = CLoadStr(16536);
    QString text = Fill(CLoadStr(16538), label);
    const unsigned char BatteryFlag = flag, BatteryLifePercent = percent;
    int code = 255;
    if (BatteryFlag != 255) {
        if (BatteryFlag & 8) {
            text = Fill(CLoadStr(22051), label);
            code = 8;
        } else {
            text.clear();
            code = BatteryFlag;
        }
        if (BatteryLifePercent == 255) {
            switch (BatteryFlag) {
            case 1: text += Fill(CLoadStr(22053), label); break;
            case 2: text += Fill(CLoadStr(22054), label); break;
            case 4: text += Fill(CLoadStr(22055), label); break;
            case 128: text += Fill(CLoadStr(22056), label); break;
            default: break;
            }
        } else {
            // The percent text need not show the label, so its places are
            // filled by name rather than in order.
            text += CLoadStr(22052).replace(QStringLiteral("%1"), label)
                        .replace(QStringLiteral("%2"), QString::number(int(BatteryLifePercent)));
        }
    }
    if (out)
        *out = text;
    return code;
}

int CQuorvexApp::CheckLowMemory(double limit, int warn)
{
    if (LowMemoryWarning != 1)
        return 1;
    MEMORYSTATUS mem{};
    GlobalMemoryStatus(&mem);
    // Callers give the limit in megabytes; compare it with megabytes.
    const double availableMiB = double(mem.dwAvailPhys) / (1024.0 * 1024.0);
    if (!(availableMiB < limit))
        return 1;
    if (warn == 1) {
        // The prompt's check box lets the user switch the warning off.
        CPrompt prompt(CLoadStr(22027));
        prompt.SetCheck(LowMemoryWarning);
        prompt.ShowNotice(CLoadStr(22026).arg(limit), CLoadStr(22029), CLoadStr(22029));
        LowMemoryWarning = prompt.GetCheck() ? 1 : 0;
    }
    return 0;
}

QString CQuorvexApp::GetMemoryStatusStr(const QString& procRoot) const
{
    const auto mib = [](std::uint64_t bytes) { return QString::number((bytes + (1 << 19)) >> 20); };
    switch (MemoryStatusCheck) {
    case 1:
    case 3: {
        MEMORYSTATUS mem{};
        if (!GlobalMemoryStatus(&mem, procRoot))
            return QString();
        if (MemoryStatusCheck == 3)
            return CLoadStr(TextMemoryRemaining).arg(mib(mem.dwAvailPhys));
        return CLoadStr(TextMemoryUsed)
            .arg(mib(mem.dwTotalPhys - mem.dwAvailPhys), mib(mem.dwTotalPhys), QString::number(mem.dwMemoryLoad));
    }
    case 2: {
        PROCESS_MEMORY_STATUS own;
        if (!GetProcessMemoryStatus(&own, procRoot))
            return QString();
        return CLoadStr(TextMemoryReserved).arg(mib(own.reserved), mib(own.committed));
    }
    default: return QString();
    }
}

int CQuorvexApp::SocketStartup()
{
    // Sockets need no start-up here; the count keeps the calls paired.
    ++SocketUseCount;
    return 1;
}

int CQuorvexApp::SocketCleanup()
{
    if (SocketUseCount == 0)
        return 0;
    --SocketUseCount;
    return 1;
}

int CQuorvexApp::RequireAdminMode(int warn)
{
    if (AdminMode == 0 && warn == 1) {
        CPrompt prompt(GetProductTitle());
        prompt.ShowMessage(CLoadStr(15029));
    }
    return AdminMode;
}

namespace {

// The 32 bytes of a stored SHA-256 text, which is 64 hex digits and nothing
// else; anything more or less gives none, so no code matches it.
QByteArray storedHash(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return digits.match(text).hasMatch() ? QByteArray::fromHex(text.toLatin1()) : QByteArray();
}

} // namespace

int CQuorvexApp::CheckAdminCode(const QString& code)
{
    const QByteArray expected =
        storedHash(AdminAccessCodeHash.isEmpty() ? HashAccessCode(QStringLiteral("dorvix")) : AdminAccessCodeHash);
    const QByteArray typed = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
    // The time taken must not tell how much of the code was right.
    if (expected.size() == typed.size() && sodium_memcmp(expected.constData(), typed.constData(), size_t(typed.size())) == 0)
        AdminMode = 1;
    return AdminMode;
}

QString CQuorvexApp::GetDefaultCoordSysName()
{
    return KnownOrDefault(DefaultCoordSysName);
}

QString CQuorvexApp::GetGeoCalcHorz1()
{
    return KnownOrDefault(GeoCalcHorz1);
}

QString CQuorvexApp::GetGeoCalcHorz2()
{
    return KnownOrDefault(GeoCalcHorz2);
}

QStringList* CQuorvexApp::GetCoordSysList()
{
    if (!m_pCoordSysList)
        m_pCoordSysList = new QStringList();
    if (m_pCoordSysList->isEmpty())
        m_pCoordSysList->append(kDefaultSystem);
    return m_pCoordSysList;
}

void CQuorvexApp::SetMapRotation(double angle)
{
    MapRotation = angle;
    if (NDCView* view = GetHoopsView()) {
        // the map's up direction is measured from the oriented coordinates
        view->RefreshViewRotation();
        view->SafeUpdate(0);
    }
}

void CQuorvexApp::SetMapPointSelect(int flag)
{
    if (NDCView* view = GetHoopsView())
        view->SetMarkersSelectable(flag);
    MapPointSelect = flag;
}

void CQuorvexApp::SetMapLineSelect(int flag)
{
    if (NDCView* view = GetHoopsView())
        view->SetLinesSelectable(flag);
    MapLineSelect = flag;
}

void CQuorvexApp::SetMapDxfSelect(int flag)
{
    if (flag == 1)
        MapLineSelect = 1;
    MapDxfSelect = flag;
}

void CQuorvexApp::SetHudFontSize(int size)
{
    if (size != HUDFontSize) {
        HudFontChanged = 1;
        HUDFontSize = size;
    }
}

void CQuorvexApp::SetScrollbarWidth(int width)
{
    if (width == ScrollbarWidth)
        return;
    ScrollbarWidth = width;
    CPrompt prompt(GetProductTitle());
    prompt.ShowMessage(QStringLiteral("Please reboot the device to modify the scrollbar width."));
}

double CQuorvexApp::GetCompactFrameworkVersion()
{
    CRegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\.NETCompactFramework")))
        return 1.0;
    double best = 1.0;
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(\\.\\d+)?)"));
    for (const QString& name : key.ValueNames()) {
        const QRegularExpressionMatch m = leading.match(name.left(260));
        if (m.hasMatch())
            best = std::max(best, m.captured(1).toDouble());
    }
    return best;
}

CCoordAv_CollectionManager* CQuorvexApp::GetCoordAvManager()
{
    if (!m_pCoordAverager) {
        m_pCoordAverager = new CCoordAv_CollectionManager();
        InstallCoordAvHost(this, m_pCoordAverager);
    }
    return m_pCoordAverager;
}

CAutoLocator* CQuorvexApp::GetAutoLocator()
{
    // The onboard builds carry no automatic layout: every caller copes with none.
    if (BuildProfile::IsOnboard())
        return nullptr;
    if (!m_pAutoLocator)
        m_pAutoLocator = new CAutoLocator();
    return m_pAutoLocator;
}

QImage CQuorvexApp::LoadAppBitmap(int id)
{
    // Images always come from the resource module, never a translation.
    const CResourceModule* module = GetDefaultResourceModule();
    const QString path = module ? module->GetImagePath(id) : QString();
    return path.isEmpty() ? QImage() : QImage(path);
}

QIcon CQuorvexApp::LoadAppIcon(int id)
{
    const CResourceModule* module = GetDefaultResourceModule();
    const QString path = module ? module->GetIconPath(id) : QString();
    return path.isEmpty() ? QIcon() : QIcon(path);
}
