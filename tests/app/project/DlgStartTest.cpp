#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "app/project/DlgStart.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "app/project/ProjectList.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"
#include "ui/dialogs/BottomButton.h"
#include "support/FileChooserScript.h"
#include "ui/dialogs/Prompt.h"

namespace {

// A data folder with projects whose settings files changed at given times.
struct DataFolder
{
    qvtest::TempFolder dir;
    QString path() const { return dir.path(); }
    void project(const QString& name, const QDateTime& changed = QDateTime::currentDateTime()) const
    {
        QDir().mkpath(path() + "/" + name);
        const QString ini = path() + "/" + name + "/" + name + ".ini";
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[VERSION]\n");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    bool exists(const QString& rel) const { return QFileInfo::exists(path() + "/" + rel) || QFileInfo(path() + "/" + rel).isSymLink(); }
};

QStringList Names(const QList<ProjectEntry>& list)
{
    QStringList out;
    for (const ProjectEntry& e : list)
        out << e.name;
    return out;
}

QDateTime At(int day, int hour, int minute)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

TEST(ProjectList, OnlyFoldersWithTheirSettingsFileAreProjects)
{
    DataFolder data;
    data.project("Alpha");
    data.project("Beta");
    QDir().mkpath(data.path() + "/NoIni");
    QDir().mkpath(data.path() + "/Odd/Odd.ini"); // a folder where the file should be
    data.dir.write("Loose.ini", "x");
    data.dir.write("Loose", "x");
    const QList<ProjectEntry> list = ProjectList::Scan(data.path() + "/", "?");
    QStringList names = Names(list);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta"}));
    EXPECT_FALSE(list[0].dateText.isEmpty());
    EXPECT_TRUE(ProjectList::Scan(data.path() + "/missing", "?").isEmpty());
}

TEST(ProjectList, SortsByNameOrByDayHourAndMinute)
{
    DataFolder data;
    data.project("Old", At(1, 9, 0));
    data.project("Morning", At(5, 8, 15));
    data.project("Noon", At(5, 12, 1));
    data.project("Minute", At(5, 12, 0));
    QList<ProjectEntry> list = ProjectList::Scan(data.path(), "?");
    ProjectList::Sort(list, 2, false);
    EXPECT_EQ(Names(list), (QStringList{"Noon", "Minute", "Morning", "Old"}));
    ProjectList::Sort(list, 2, true);
    EXPECT_EQ(Names(list), (QStringList{"Old", "Morning", "Minute", "Noon"}));
    ProjectList::Sort(list, 1, true);
    EXPECT_EQ(Names(list), (QStringList{"Minute", "Morning", "Noon", "Old"}));
    EXPECT_EQ(list[0].sortKey, 202403051200);
}

TEST(ProjectListDelete, RemovesNestedFoldersCompletely)
{
    DataFolder data;
    data.project("Job");
    QDir().mkpath(data.path() + "/Job/a/b/c");
    QDir().mkpath(data.path() + "/Job/empty");
    data.dir.write("Job/a/b/file.txt", "x");
    data.dir.write("Job/.hidden", "x");
    data.project("Other");
    EXPECT_TRUE(ProjectList::DeleteProject(data.path() + "/", "Job"));
    EXPECT_FALSE(data.exists("Job"));
    EXPECT_TRUE(data.exists("Other/Other.ini"));
}

TEST(ProjectListDelete, NeverFollowsLinks)
{
    DataFolder data;
    qvtest::TempFolder outside;
    outside.write("keep.txt", "precious");
    QDir().mkpath(outside.path() + "/sub");
    outside.write("sub/also.txt", "precious");

    // A link inside the project goes; what it points at stays.
    data.project("Job");
    ASSERT_TRUE(QFile::link(outside.path(), data.path() + "/Job/linkdir"));
    ASSERT_TRUE(QFile::link(outside.file("keep.txt"), data.path() + "/Job/linkfile"));
    EXPECT_TRUE(ProjectList::DeleteProject(data.path(), "Job"));
    EXPECT_FALSE(data.exists("Job"));
    EXPECT_TRUE(QFile::exists(outside.file("keep.txt")));
    EXPECT_TRUE(QFile::exists(outside.file("sub/also.txt")));

    // A project "folder" that is itself a link is refused.
    ASSERT_TRUE(QFile::link(outside.path(), data.path() + "/Linked"));
    EXPECT_FALSE(ProjectList::DeleteProject(data.path(), "Linked"));
    EXPECT_TRUE(QFile::exists(outside.file("keep.txt")));
    EXPECT_TRUE(QFileInfo(data.path() + "/Linked").isSymLink());
}

TEST(ProjectListDelete, RefusesNamesThatLeaveTheDataFolder)
{
    qvtest::TempFolder root;
    QDir().mkpath(root.path() + "/data/Job");
    QDir().mkpath(root.path() + "/sibling");
    root.write("sibling/keep.txt", "x");
    const QString data = root.path() + "/data";
    for (const QString& name : {QString(""), QString("."), QString(".."), QString("../sibling"), QString("Job/.."),
                                QString("/tmp"), QString("a\nb")}) {
        EXPECT_FALSE(ProjectList::DeleteProject(data, name)) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(root.file("sibling/keep.txt")));
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(data + "/Job").isDir());
    EXPECT_FALSE(ProjectList::DeleteProject(data, "Missing"));
}

// ---- the dialog, run through scripted answers ----

struct Fixture
{
    DataFolder data;
    CNewProjEngine engine;
    QString openProject;
    int menuCleared = 0;
    int closed = 0;
    int editFlag = -1;
    int editAnswer = 0;
    int edited = 0;

    Fixture()
    {
        data.project("Alpha", At(1, 10, 0));
        data.project("Beta", At(2, 10, 0));
        data.project("Gamma", At(3, 10, 0));
    }
    void setUp(CDlgStart& dlg)
    {
        dlg.SetDataFolder(data.path() + "/");
        CDlgStart::Hooks h;
        h.openProjectName = [this] { return openProject; };
        h.clearMenuPages = [this] { ++menuCleared; };
        h.closeOpenProject = [this] { ++closed; };
        h.setEditFilesOnOpen = [this](int v) { editFlag = v; };
        h.editOpenProjectFiles = [this] {
            ++edited;
            return editAnswer;
        };
        dlg.SetHooks(h);
    }
};

// Queues an answer for the project manager that works on the dialog first.
void Answer(std::function<int(CDlgStart&)> work)
{
    ModalScript::QueueAnswer([work](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgStart*>(d);
        return dlg ? work(*dlg) : IDCANCEL;
    });
}

TEST(DlgStart, ListsNewestFirstAndSelectsTheRecentProject)
{
    Fixture f;
    CDlgStart dlg;
    f.setUp(dlg);
    dlg.SetProjectName("Beta");
    QStringList shown;
    int selected = -1;
    bool adminVisible = true;
    Answer([&](CDlgStart& d) {
        shown = Names(d.Rows());
        selected = d.GetSelectedRow();
        adminVisible = d.AdminButton().IsWindowVisible();
        EXPECT_FALSE(d.Grid().GetWidget()->isHidden());
        EXPECT_EQ(d.NewProjectButton().GetWindowText(), d.NewProjectButton().GetWindowText().trimmed());
        // Date header twice: oldest first, then newest first; name first: ascending.
        d.OnGridClick(0, 2);
        EXPECT_EQ(Names(d.Rows()), (QStringList{"Alpha", "Beta", "Gamma"}));
        d.OnGridClick(0, 2);
        EXPECT_EQ(Names(d.Rows()), (QStringList{"Gamma", "Beta", "Alpha"}));
        d.OnGridClick(0, 1);
        EXPECT_TRUE(d.IsSortAscending());
        EXPECT_EQ(Names(d.Rows()), (QStringList{"Alpha", "Beta", "Gamma"}));
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.Run(&f.engine, 0), IDCANCEL);
    EXPECT_EQ(shown, (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(selected, 2);
    EXPECT_FALSE(adminVisible);
}

TEST(DlgStart, OpenEndsWithTheProjectFolder)
{
    Fixture f;
    CDlgStart dlg;
    f.setUp(dlg);
    Answer([](CDlgStart& d) {
        EXPECT_EQ(d.GetSelectedRow(), 0); // no recent project: nothing selected
        EXPECT_TRUE(d.SelectProject("Alpha"));
        return IDOK;
    });
    EXPECT_EQ(dlg.Run(&f.engine, 0), int(ID_FILE_OPEN));
    EXPECT_EQ(dlg.GetProjectName(), "Alpha");
    EXPECT_EQ(dlg.GetProjectPath(), f.data.path() + "/Alpha/");
    EXPECT_EQ(f.editFlag, 0);
    EXPECT_EQ(f.closed, 0);
}

TEST(DlgStart, OkWithoutASelectionDoesNothing)
{
    qvtest::TempFolder empty;
    CDlgStart dlg;
    dlg.SetDataFolder(empty.path());
    bool okEnabled = true;
    Answer([&](CDlgStart& d) {
        EXPECT_TRUE(d.Rows().isEmpty());
        okEnabled = d.GetLeftButton()->IsWindowEnabled();
        d.OnOpen(0);
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.Run(nullptr, 0), IDCANCEL);
    EXPECT_FALSE(okEnabled);
}

TEST(DlgStart, TheOpenProjectStaysOpenOrIsOpenedAgainAfterItsFiles)
{
    Fixture f;
    f.openProject = "Beta";
    {
        CDlgStart dlg;
        f.setUp(dlg);
        dlg.SetProjectName("Beta");
        Answer([](CDlgStart&) { return IDOK; });
        EXPECT_EQ(dlg.Run(&f.engine, 0), IDCANCEL);
        EXPECT_EQ(f.menuCleared, 1);
        EXPECT_EQ(f.closed, 0);
    }
    {
        // Files dialog refused: the manager stays; then accepted: opened again.
        CDlgStart dlg;
        f.setUp(dlg);
        dlg.SetProjectName("Beta");
        Answer([&](CDlgStart& d) {
            d.OnOpen(1);
            EXPECT_EQ(f.edited, 1);
            EXPECT_EQ(f.editFlag, -1);
            f.editAnswer = 1;
            return int(CDlgStart::IdOpenWithFiles);
        });
        EXPECT_EQ(dlg.Run(&f.engine, 0), int(ID_FILE_OPEN));
        EXPECT_EQ(f.edited, 2);
        EXPECT_EQ(f.editFlag, 0);
        EXPECT_EQ(f.closed, 1);
        EXPECT_EQ(dlg.GetProjectName(), "Beta");
    }
}

TEST(DlgStart, DeleteAsksRefusesTheOpenProjectAndRefills)
{
    Fixture f;
    f.openProject = "Gamma";
    CDlgStart dlg;
    f.setUp(dlg);
    int refusals = 0;
    Answer([&](CDlgStart& d) {
        // The open project (row 1, newest) is refused with a message.
        ModalScript::QueueAnswer([&](CDialog* p, const QString&) {
            refusals += dynamic_cast<CPrompt*>(p) && static_cast<CPrompt*>(p)->GetButtonLayout() == 2;
            return IDCANCEL;
        });
        d.OnGridClick(1, 0);
        EXPECT_TRUE(f.data.exists("Gamma"));
        // No to the question keeps the project.
        ModalScript::QueueAnswer(0);
        d.OnGridClick(2, 0);
        EXPECT_TRUE(f.data.exists("Beta"));
        // Yes deletes it and fills the list again.
        ModalScript::QueueAnswer(1);
        d.OnGridClick(2, 0);
        EXPECT_FALSE(f.data.exists("Beta"));
        EXPECT_EQ(Names(d.Rows()), (QStringList{"Gamma", "Alpha"}));
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.Run(&f.engine, 0), IDCANCEL);
    EXPECT_EQ(refusals, 1);
}

TEST(DlgStart, NewProjectIsNamedOrTheManagerStays)
{
    Fixture f;
    f.openProject = "Alpha";
    CDlgStart dlg;
    f.setUp(dlg);
    auto typeName = [](const QString& name) {
        ModalScript::QueueAnswer([name](CDialog* p, const QString&) {
            auto* named = dynamic_cast<CNewProjNameDlg*>(p);
            if (!named)
                return IDCANCEL;
            named->NameEdit().SetWindowText(name);
            return IDOK;
        });
    };
    int stillOpen = 0;
    Answer([&](CDlgStart& d) {
        // Cancelled name dialog: still in the manager.
        ModalScript::QueueAnswer(IDCANCEL);
        d.OnNewProject();
        stillOpen += d.GetProjectName().isEmpty() ? 1 : 0;
        // A bad name is refused with a message; the manager stays.
        typeName("../escape");
        ModalScript::QueueAnswer(0); // the message
        d.OnNewProject();
        stillOpen += d.GetProjectName().isEmpty() ? 1 : 0;
        // A good one is taken; the missing automap template is only asked about.
        typeName("Site 7");
        ModalScript::QueueAnswer(0); // no, keep going without choosing files
        return int(CDlgStart::IdNewProject);
    });
    EXPECT_EQ(dlg.Run(&f.engine, 0), int(ID_FILE_NEW));
    EXPECT_EQ(dlg.GetProjectName(), "Site 7");
    EXPECT_EQ(dlg.GetProjectPath(), f.data.path() + "/Site 7/");
    EXPECT_EQ(f.closed, 1);
    EXPECT_EQ(stillOpen, 2);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_FALSE(f.data.exists("../escape"));
}

TEST(DlgStart, DataFolderChangeTakesOnlyAsciiFolders)
{
    Fixture f;
    qvtest::TempFolder other;
    QDir().mkpath(other.path() + "/Ünï");
    QDir().mkpath(other.path() + "/Plain/P1");
    other.write("Plain/P1/P1.ini", "x");
    CDlgStart dlg;
    f.setUp(dlg);
    QString next = other.path() + "/Ünï";
    CDlgStart::Hooks h;
    h.chooseFolder = [&](const QString&, const QString&) { return next; };
    dlg.SetHooks(h);
    Answer([&](CDlgStart& d) {
        ModalScript::QueueAnswer(0); // the refusal
        d.OnDataFolder();
        EXPECT_EQ(d.GetDataFolder(), f.data.path());
        next = other.path() + "/Plain/";
        d.OnDataFolder();
        EXPECT_EQ(d.GetDataFolder(), other.path() + "/Plain");
        EXPECT_EQ(d.DataFolderButton().GetWindowText(), other.path() + "/Plain");
        EXPECT_EQ(Names(d.Rows()), QStringList{"P1"});
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.Run(&f.engine, 0), IDCANCEL);
}

TEST(DlgStart, DataFolderChangeRunsTheProgramsFolderChooser)
{
    Fixture f;
    qvtest::TempFolder other;
    QDir().mkpath(other.path() + "/Plain/P1");
    other.write("Plain/P1/P1.ini", "x");
    CDlgStart dlg;
    f.setUp(dlg);
    qvtest::ChooserRun seen;
    Answer([&](CDlgStart& d) {
        qvtest::QueueChooseFolder(other.path() + "/Plain", &seen);
        d.OnDataFolder();
        EXPECT_EQ(d.GetDataFolder(), other.path() + "/Plain");
        EXPECT_EQ(Names(d.Rows()), QStringList{"P1"});
        // A cancelled chooser leaves the folder as it was.
        ModalScript::QueueAnswer(IDCANCEL);
        d.OnDataFolder();
        EXPECT_EQ(d.GetDataFolder(), other.path() + "/Plain");
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.Run(&f.engine, 0), IDCANCEL);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, CFileBrowseQV::FlagFolder);
    EXPECT_EQ(seen.start, f.data.path() + "/");
    EXPECT_EQ(seen.title, dlg.GetTitle());
}

TEST(DlgStart, MissingDataFolderAsksForAnother)
{
    qvtest::TempFolder root;
    CDlgStart dlg;
    dlg.SetDataFolder(root.path() + "/gone");
    // The question comes while the manager initialises, before its own answer.
    ModalScript::QueueAnswer(0); // "choose another?" no
    Answer([](CDlgStart& d) {
        EXPECT_TRUE(d.Rows().isEmpty());
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.Run(nullptr, 0), IDCANCEL);
}

TEST(DlgStart, ModeOneOpensWithoutShowing)
{
    CDlgStart dlg;
    dlg.SetDataFolder("/data/Projects/");
    dlg.SetProjectName("Job9");
    EXPECT_EQ(dlg.Run(nullptr, 1), int(ID_FILE_OPEN));
    EXPECT_EQ(dlg.GetProjectPath(), "/data/Projects/Job9/");
    EXPECT_FALSE(dlg.IsCreated());
}

} // namespace
