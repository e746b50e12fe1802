/*
 * Holds the choices for a new project (units, coordinate system, job texts, file names) and writes
 * them to the program at the end. Init loads the starting values, the Edit methods let a dialog
 * change them, and the dialogs are refilled from the members before each use. ApplyToProject and
 * ApplyCoordSys then hand the result over; neither calls the other. The program's side is reached
 * through the hooks in newProjServices, which are tested before each call.
 */
#include "menus/project/NewProjEngine.h"

#include <QFile>
#include <QFileInfo>

#include "menus/project/PageProjJob.h"
#include "menus/project/PageSettingsMisc.h"
#include "menus/project/ProjFilesDlg.h"
#include "coordsys/dialogs/GeoSelectDlg.h"
#include "gnss/core/CGPSPosition.h"
#include "platform/win/SystemStatus.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

// One shared set of hooks, created on first use. Hooks set here act on every engine.
NewProjServices& newProjServices()
{
    static NewProjServices s;
    return s;
}

QString CNewProjEngine::TrailingBlankMessage()
{
    return QStringLiteral("The project name provided ends with a space character. "
                          "Please remove space character(s) from end of project name.");
}

CNewProjEngine::CNewProjEngine()
    : m_units(std::make_unique<CSurveyUtility>())
    , m_stat(std::make_unique<DuzStat>())
    , m_files(std::make_unique<CProjectFiles>())
    , m_unitsPage(std::make_unique<CPageSettingsMisc>())
    , m_coordSysDlg(std::make_unique<CGeoSelectDlg>())
    , m_jobPage(std::make_unique<CPageProjJob>())
    , m_filesPage(std::make_unique<CProjFilesDlg>())
{
}

CNewProjEngine::~CNewProjEngine() = default;

// Copies the choices but not the dialog pages. That is enough because the pages are set up again
// from the members before they are shown or applied.
CNewProjEngine& CNewProjEngine::operator=(const CNewProjEngine& other)
{
    if (this == &other)
        return *this;
    m_units->CopySettings(*other.m_units);
    m_recent = other.m_recent;
    m_key = other.m_key;
    m_verticalMode = other.m_verticalMode;
    m_verticalModel = other.m_verticalModel;
    *m_stat = *other.m_stat;
    *m_files = *other.m_files;
    m_folder = other.m_folder;
    return *this;
}

// Passes the stored choice to the dialog again, so whatever a cancelled run left in it is
// overwritten.
void CNewProjEngine::SetupCoordSysDialog()
{
    m_coordSysDlg->Setup(CGeoSelectDlg::ModeNormal, QString(), &m_recent, m_key, m_verticalMode, m_verticalModel);
}

void CNewProjEngine::SetCoordSys(const QStringList& recent, const QString& key, int verticalMode,
                                 const QString& model)
{
    m_recent = recent;
    m_key = key;
    m_verticalMode = verticalMode;
    m_verticalModel = model;
}

// Returns 0 without units or an existing folder, before any member is changed, so a failed call
// keeps the earlier state. Only the folder failure fills message.
int CNewProjEngine::Init(const QString& folder, const CSurveyUtility* units, const DuzStat& stat, QString* message)
{
    if (!units)
        return 0;
    QString normal = folder;
    normal.replace(u'\\', u'/');
    // The length test keeps a lone "/" whole. "/jobs//" becomes "/jobs" for the check and is
    // stored further down as "/jobs/", so names can simply be appended to m_folder.
    while (normal.size() > 1 && normal.endsWith(u'/'))
        normal.chop(1);
    if (normal.isEmpty() || !QFileInfo(normal).isDir()) {
        if (message)
            *message = CLoadStr(TextFolderMissing) + u' ' + folder + u'.';
        return 0;
    }
    m_units->CopySettings(*units);
    const NewProjServices& s = newProjServices();
    // Each missing hook falls back to an empty or zero value, so the engine also works with none
    // of them set.
    m_recent = s.coordSysList ? s.coordSysList() : QStringList();
    m_key = s.defaultCoordSys ? s.defaultCoordSys() : QString();
    m_verticalMode = s.defaultVerticalMode ? s.defaultVerticalMode() : 0;
    m_verticalModel = s.defaultVerticalModel ? s.defaultVerticalModel() : QString();
    // The last project's job texts are proposed for the new one.
    *m_stat = stat;
    m_files->InitProjectFiles();
    if (s.fileDefaults)
        s.fileDefaults(*m_files);
    m_folder = normal.endsWith(u'/') ? normal : normal + u'/';
    // A new project starts with the program's default units, not the open
    // project's.
    m_unitsPage->Setup(1, 1, m_units.get());
    SetupCoordSysDialog();
    m_jobPage->LoadJobInfo(m_stat.get());
    m_filesPage->Setup(*m_files, 1);
    return 1;
}

QString CNewProjEngine::GetProjectName() const
{
    return m_files->GetProjectFile(0);
}

void CNewProjEngine::SetProjectName(const QString& name)
{
    // An empty name clears the entry; otherwise the bare folder would be stored as the project
    // file.
    m_files->SetProjectFile(name.isEmpty() ? QString() : m_folder + name);
}

// Returns 1 for a usable name, otherwise 0 with the reason in message if one is given. The tests
// run from the text itself to the disk, and the first failure decides. An unset folder gives 0 and
// leaves message as it was.
int CNewProjEngine::CheckProjectName(const QString& name, QString* message) const
{
    auto refuse = [message](const QString& why) {
        if (message)
            *message = why;
        return 0;
    };
    if (name.isEmpty())
        return refuse(CLoadStr(TextEmptyName));
    for (QChar c : name) {
        if (c.unicode() >= 128)
            return refuse(CLoadStr(TextNotAscii));
    }
    // Control characters would end up in the folder name as well.
    for (QChar c : name) {
        const ushort u = c.unicode();
        // The loop above has already refused everything from 128 up, so the cast to char loses
        // nothing.
        if (u < 32 || u == 127 || QByteArray(ForbiddenCharacters).contains(char(u))) {
            QString listed = CLoadStr(TextBadCharacters);
            for (const char* p = ListedCharacters; *p; ++p)
                listed += QChar(*p) + QStringLiteral(" ");
            return refuse(listed);
        }
    }
    if (name.endsWith(u' '))
        return refuse(TrailingBlankMessage());
    if (m_folder.isEmpty())
        return 0;
    // The project is a folder of that name holding files named after it:
    // the file system must take the longest of them, name and whole path.
    const FileNameLimits limits = GetFileNameLimits(m_folder);
    const qsizetype ending = qsizetype(qstrlen(LongestFileEnding));
    const qsizetype nameBytes = QFile::encodeName(name).size();
    // Limits are compared in encoded bytes. If the file system allows 255 and the longest ending
    // takes 15, a name of 240 passes and 241 is refused, with 240 shown in the text.
    if (nameBytes + ending > limits.name)
        return refuse(CLoadStr(TextNameTooLong).arg(limits.name - ending));
    const QString longest = m_folder + name + u'/' + name + QLatin1String(LongestFileEnding);
    // The folder may hold characters that encode to several bytes, so the whole path is encoded
    // before counting. At most limits.path - 1 bytes pass, which is the number the message gives.
    if (QFile::encodeName(longest).size() >= limits.path)
        return refuse(CLoadStr(TextPathTooLong).arg(limits.path - 1).arg(m_folder));
    // Any existing entry of that name counts as taken, a plain file as well as a folder.
    if (QFileInfo::exists(m_folder + name))
        return refuse(CLoadStr(TextNameTaken).arg(name));
    return 1;
}

// Returns 0 only without a files page. With the template present, or after either answer to the
// question, it returns 1.
int CNewProjEngine::CheckAutomapTemplate()
{
    if (!m_filesPage)
        return 0;
    m_filesPage->Setup(*m_files, 1);
    if (CProjectFiles::IsFileExist(m_files->GetAutomapTemplateFile(1)))
        return 1;
    const NewProjServices& s = newProjServices();
    const QString automap = s.automapFileName ? s.automapFileName() : QString();
    CPrompt ask(CLoadStr(TextTemplateTitle));
    if (ask.AskYesNo(CLoadStr(TextTemplateMissing) + automap + QStringLiteral("\r\n\r\n")
                         + CLoadStr(TextTemplateQuestion),
                     1)
        == 1)
        EditProjectFiles();
    // A missing template is only asked about; the wizard goes on.
    return 1;
}

// Builds the summary text from the current choices. Raw and automap files are listed only when
// their names differ from what the project name gives, and the copy and template lines only when
// those options are on.
QString CNewProjEngine::GetSummary() const
{
    QString out;
    const int unit = m_units->GetUnitLen(0);
    // Unit codes 2 and 3 read as international feet, 4 and 5 as survey feet, and all others as
    // metric.
    out += CLoadStr(unit == 2 || unit == 3 ? TextInternationalFeet : unit == 4 || unit == 5 ? TextSurveyFeet : TextMetric);
    out += CLoadStr(TextScale).arg(m_units->GetScale(0));
    const int direction = m_units->GetDirection(0);
    // The direction texts have consecutive ids: 1 and 2 select the following two, anything else
    // the first.
    out += CLoadStr(direction == 1 || direction == 2 ? TextDirections + direction : TextDirections);
    out += CLoadStr(TextSystem).arg(m_key);
    QString vertical;
    CGPSPosition::FormatGeoidChoice(m_verticalMode, m_verticalModel, m_key, 0, vertical);
    out += CLoadStr(TextVertical).arg(vertical);

    const QString project = GetProjectName().toLower();
    const QString raw = m_files->GetRawFile(0);
    if (!raw.isEmpty()) {
        QString bare = raw;
        bare.remove(QStringLiteral(".raw"), Qt::CaseInsensitive).remove(QStringLiteral(".rae"), Qt::CaseInsensitive);
        // Compared without regard to case: for project "Site1" a raw file "site1.RAW" reduces to
        // "site1" and is not listed.
        if (bare.toLower() != project)
            out += CLoadStr(TextRaw).arg(raw);
    }
    out += CLoadStr(TextEncryption)
               .arg(CLoadStr(m_files->GetRawEncrypt() == CProjectFiles::RawEnciphered ? TextEnciphered : TextPlain));
    if (m_files->IsCopyRawFile() == 1)
        out += CLoadStr(TextCopyRaw).arg(m_files->GetCopyRawFile(0));
    const QString automap = m_files->GetAutomapFile(0);
    if (!automap.isEmpty() && automap.toLower() != project + QStringLiteral("_automap.csv"))
        out += CLoadStr(TextAutomap).arg(automap);
    if (m_files->GetUseTemplateFlag() == 1)
        out += CLoadStr(TextTemplate).arg(m_files->GetAutomapTemplateFile(0));
    return out;
}

void CNewProjEngine::EditUnits()
{
    m_unitsPage->Setup(1, 0, m_units.get());
    // Nothing is stored unless the dialog ends with OK, so Cancel leaves m_units as it was. The
    // other Edit methods follow the same pattern.
    if (m_unitsPage->DoModal() == IDOK)
        m_unitsPage->StoreTo(m_units.get());
}

void CNewProjEngine::EditCoordSys()
{
    SetupCoordSysDialog();
    if (m_coordSysDlg->DoModal() == IDOK)
        m_coordSysDlg->GetResult(&m_recent, &m_key, &m_verticalMode, &m_verticalModel);
}

void CNewProjEngine::EditProjectFiles()
{
    m_filesPage->Setup(*m_files, 1);
    if (m_filesPage->DoModal() == IDOK)
        m_filesPage->Apply(*m_files);
}

void CNewProjEngine::EditJobInfo()
{
    m_jobPage->LoadJobInfo(m_stat.get());
    if (m_jobPage->DoModal() == IDOK)
        m_jobPage->StoreJobInfo(m_stat.get());
}

// Hands units, files and job texts to the program in that order, then saves. The result is that of
// the save hook, or 0 when none is set. The coordinate system is left to ApplyCoordSys, which has
// to be called separately.
int CNewProjEngine::ApplyToProject()
{
    if (!m_units || !m_unitsPage || !m_jobPage || !m_filesPage)
        return 0;
    m_unitsPage->Setup(1, 0, m_units.get());
    m_unitsPage->ApplyToJob();
    const NewProjServices& s = newProjServices();
    m_filesPage->Setup(*m_files, 1);
    if (s.assignDocumentFiles)
        s.assignDocumentFiles(*m_files);
    m_jobPage->LoadJobInfo(m_stat.get());
    DuzStat* program = s.programStat ? s.programStat() : nullptr;
    // The notes compare against the program's texts, so they go first.
    m_jobPage->WriteChangesToRaw(program, s.rawFile ? s.rawFile() : nullptr);
    // Overwrites the program's texts; done any earlier, the comparison above would find no changes
    // to note.
    m_jobPage->StoreJobInfo(program);
    return s.saveProjectIni ? s.saveProjectIni() : 0;
}

void CNewProjEngine::ApplyCoordSys()
{
    if (!m_coordSysDlg)
        return;
    SetupCoordSysDialog();
    m_coordSysDlg->ApplySelection();
}
