#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "tools/DuzStat.h"
#include "tools/ProjectFiles.h"

class CSurveyUtility;
class CSurveyUtilityBase;
class CPageSettingsMisc;
class CGeoSelectDlg;
class CPageProjJob;
class CProjFilesDlg;
class CTDSRaw;

// What the engine needs of the program and its open document; empty members
// give empty lists and names, no raw file and a settings file not written.
struct NewProjServices
{
    std::function<QStringList()> coordSysList;
    std::function<QString()> defaultCoordSys;
    std::function<int()> defaultVerticalMode;
    std::function<QString()> defaultVerticalModel;
    std::function<QString()> automapFileName; // full path of the program's automap file
    // The program's defaults a fresh file set starts from (raw enciphering,
    // automap template).
    std::function<void(CProjectFiles&)> fileDefaults;
    std::function<const CSurveyUtility*()> programUnits;
    std::function<DuzStat*()> programStat;
    std::function<CTDSRaw*()> rawFile;
    std::function<void(const CProjectFiles&)> assignDocumentFiles;
    std::function<int()> saveProjectIni;
};
NewProjServices& newProjServices();

// A new project assembled in memory before it exists: units, coordinate
// system, job texts and file set, with the four pages that edit them.
class CNewProjEngine
{
public:
    static constexpr int TextEmptyName = 21537;
    static constexpr int TextNotAscii = 21538;
    static constexpr int TextBadCharacters = 21531;
    static constexpr int TextNameTaken = 15923;
    static constexpr int TextFolderMissing = 21539;
    static constexpr int TextNameTooLong = 91732;
    static constexpr int TextPathTooLong = 91733;
    // The longest ending the project's own files add to its name.
    static constexpr const char* LongestFileEnding = "_automap.csv";
    static constexpr int TextTemplateTitle = 16192;
    static constexpr int TextTemplateMissing = 16193;
    static constexpr int TextTemplateQuestion = 16194;
    static constexpr int TextMetric = 15924;
    static constexpr int TextInternationalFeet = 15925;
    static constexpr int TextSurveyFeet = 15926;
    static constexpr int TextScale = 15927;
    static constexpr int TextDirections = 15928; // 15928..15930 by direction mode
    static constexpr int TextSystem = 15959;
    static constexpr int TextVertical = 15960;
    static constexpr int TextAutomap = 15961;
    static constexpr int TextRaw = 15963;
    static constexpr int TextCopyRaw = 16505;
    static constexpr int TextTemplate = 16506;
    static constexpr int TextEncryption = 16507;
    static constexpr int TextEnciphered = 16508;
    static constexpr int TextPlain = 16509;
    // Refused anywhere in a name, and the order the message lists them in.
    static constexpr const char* ForbiddenCharacters = ",.*?\\/:;\"'<>|";
    static constexpr const char* ListedCharacters = "?',*/|\\.:;\"<>";
    static QString TrailingBlankMessage();

    CNewProjEngine();
    virtual ~CNewProjEngine();
    // Everything but the pages; the options menu edits such a copy.
    CNewProjEngine& operator=(const CNewProjEngine& other);
    CNewProjEngine(const CNewProjEngine&) = delete;

    int Init(const QString& folder, const CSurveyUtility* units, const DuzStat& stat, QString* message);
    QString GetProjectName() const;
    void SetProjectName(const QString& name);
    int CheckProjectName(const QString& name, QString* message) const;
    int CheckAutomapTemplate();
    QString GetSummary() const;

    void EditUnits();
    void EditCoordSys();
    void EditProjectFiles();
    void EditJobInfo();

    int ApplyToProject();
    void ApplyCoordSys();

    CSurveyUtility* Units() const { return m_units.get(); }
    const QStringList& RecentSystems() const { return m_recent; }
    QString SystemKey() const { return m_key; }
    int VerticalMode() const { return m_verticalMode; }
    QString VerticalModel() const { return m_verticalModel; }
    DuzStat& Stat() { return *m_stat; }
    CProjectFiles& ProjectFiles() { return *m_files; }
    const CProjectFiles& GetProjectFiles() const { return *m_files; }
    QString GetFolder() const { return m_folder; }
    void SetCoordSys(const QStringList& recent, const QString& key, int verticalMode, const QString& model);

    CPageSettingsMisc* UnitsPage() const { return m_unitsPage.get(); }
    CGeoSelectDlg* CoordSysDialog() const { return m_coordSysDlg.get(); }
    CPageProjJob* JobPage() const { return m_jobPage.get(); }
    CProjFilesDlg* FilesPage() const { return m_filesPage.get(); }

private:
    void SetupCoordSysDialog();

    std::unique_ptr<CSurveyUtility> m_units;
    QStringList m_recent;
    QString m_key;
    int m_verticalMode = 0;
    QString m_verticalModel;
    std::unique_ptr<DuzStat> m_stat;
    std::unique_ptr<CProjectFiles> m_files;
    QString m_folder; // ends with '/'
    std::unique_ptr<CPageSettingsMisc> m_unitsPage;
    std::unique_ptr<CGeoSelectDlg> m_coordSysDlg;
    std::unique_ptr<CPageProjJob> m_jobPage;
    std::unique_ptr<CProjFilesDlg> m_filesPage;
};
