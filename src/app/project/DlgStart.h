#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "app/project/ProjectList.h"
#include "platform/mfc/Controls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

class CNewProjEngine;

// The project manager: lists the projects of the data folder and ends with
// what to do (ID_FILE_OPEN, ID_FILE_NEW or IDCANCEL), leaving the data
// folder, project name and project folder behind for its runner.
class CDlgStart : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 223;
    static constexpr UINT IdAdmin = 1151;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdOpenWithFiles = 2896;
    static constexpr UINT IdNewProject = 2807;
    static constexpr UINT IdDataFolder = 2806;
    static constexpr int TextTitle = 21706;
    static constexpr int TextNameHeader = 21722;
    static constexpr int TextDateHeader = 21723;
    static constexpr int TextFolderTitle = 21724;
    static constexpr int TextFolderMissing = 21725;
    static constexpr int TextChooseAnother = 21726;
    static constexpr int TextUnknownDate = 21727;
    static constexpr int TextDeleteQuestion = 21730;
    static constexpr int TextOpenProjectKept = 21733;
    static constexpr int TextDeleteFailed = 21735;
    static constexpr int TextOpen = 21736;
    static constexpr int TextBack = 15026;
    static constexpr int TextNotAscii = 16205;

    // What the dialog asks of the application; the runner fills them.
    struct Hooks
    {
        std::function<QString()> openProjectName;       // empty when none is open
        std::function<int()> editOpenProjectFiles;      // 1 accepted
        std::function<void(int)> setEditFilesOnOpen;
        std::function<void()> closeOpenProject;         // the template opens an empty document
        std::function<void()> clearMenuPages;
        std::function<QString(const QString& start, const QString& title)> chooseFolder; // empty: cancelled
        std::function<void()> runAdmin;
    };

    CDlgStart(CWnd* pParent = nullptr);
    ~CDlgStart() override;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void SetDataFolder(const QString& folder);
    QString GetDataFolder() const { return m_dataFolder; }
    void SetProjectName(const QString& name) { m_projectName = name; }
    QString GetProjectName() const { return m_projectName; }
    QString GetProjectPath() const { return m_projectPath; }

    // Mode 1 opens the given project without showing anything.
    virtual int Run(CNewProjEngine* engine, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;

    // The commands, as the buttons and the grid run them.
    void OnOpen(int withFiles);
    void OnNewProject();
    void OnDeleteProject();
    void OnDataFolder();
    void OnAdmin();
    void OnGridClick(int row, int col);
    void OnGridDoubleClick(int row, int col);

    // State, for the runner's scripts and the tests.
    void FillList();
    void SortList(int column);
    const QList<ProjectEntry>& Rows() const { return m_list; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }
    bool SelectProject(const QString& name); // selects the row of that name
    QString GetSelectedName() const { return m_selectedName; }
    // The selected project row (rows count the header as 0), 0 for none.
    int GetSelectedRow() const;
    CGridCtrl& Grid() { return m_grid; }
    CBtn& AdminButton() { return m_admin; }
    CBtn& OpenWithFilesButton() { return m_openWithFiles; }
    CBtn& NewProjectButton() { return m_newProject; }
    CBtn& DataFolderButton() { return m_dataFolderButton; }

protected:
    void OnPaint(CDC& dc) override;

private:
    QString RowName(int row) const;
    void ShowRows();
    void LayoutStart();
    void Message(const QString& text);

    void SelectRow(int row);

    CBtn m_admin;
    CBtn m_openWithFiles;
    CBtn m_newProject;
    CBtn m_dataFolderButton;
    int m_sortColumn = 2;
    bool m_sortAscending = false;
    QString m_dataFolder;
    CGridCtrl m_grid;
    CImageList m_images;
    QString m_projectName;
    QString m_selectedName;
    QString m_projectPath;
    CNewProjEngine* m_engine = nullptr;
    QList<ProjectEntry> m_list;
    Hooks m_hooks;
    bool m_relayout = true;
};
