// User coordinate-system files through the application's commands: export,
// import into another controller's dictionaries, the backup kept beside
// them, and the start-up offer to restore lost systems.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "app/project/DlgStart.h"
#include "coordsys/GeoCoordSys.h"
#include "coordsys/GeocsCollection.h"
#include "job/TDSRaw.h"
#include "platform/csmap/CsMap.h"
#include "support/FileChooserScript.h"
#include "ui/dialogs/Prompt.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using cmdtest::RunningApp;

// A transverse Mercator system of the user's, on WGS 84.
void DefineSystem(const QString& name, double centralMeridian)
{
    CGeoCoordSys cs;
    ASSERT_EQ(cs.InitUserDefinition(name, "User " + name), 1);
    ASSERT_EQ(cs.SetProjectionParameters(3, {20, 21, 22, 29, 30}, {centralMeridian, 0.0, 0.9996, 500000.0, 0.0}), 1);
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
    ASSERT_EQ(cs.SetEllipsoidParameters({204, 205, 206}, {6378137.0, 6356752.314245179, 1.0 / 298.257223563}), 1);
    QList<int> ids;
    QStringList messages;
    ASSERT_EQ(cs.Check(ids, messages), 1) << messages.join("; ").toStdString();
    ASSERT_EQ(cs.Update(), 1);
}

// Systems held by a user systems file, from its size.
qint64 SystemsInFile(const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    return (size - 5) / CGeocsCollection::kBlockSize;
}

// In save mode: the folder opened in the tree, the name typed, OK.
void QueueSaveIn(const QString& folder, const QString& name, qvtest::ChooserRun* seen)
{
    ModalScript::QueueAnswer([=](CDialog* dlg, const QString&) {
        auto* chooser = dynamic_cast<CFileBrowseQV*>(dlg);
        if (!chooser)
            return IDCANCEL;
        *seen = qvtest::ChooserRun{chooser->GetFlags(), chooser->GetFolder(), chooser->GetTitle(), false};
        seen->found = qvtest::SelectChooserFolder(*chooser, folder);
        chooser->NameEdit().SetWindowText(name);
        chooser->SendMessage(WM_COMMAND, MAKELONG(WORD(CFileBrowseQV::IdName), EN_CHANGE), 0);
        return seen->found ? IDOK : IDCANCEL;
    });
}

// The application object alone, on a program folder whose Mapping folder
// holds the user dictionaries; another controller is another folder.
class UserSystemFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        UseController(first);
        ASSERT_EQ(app.LoadLanguageResources(), 1);
    }
    void TearDown() override { ModalScript::Clear(); }

    void UseController(const ProgramFolder& controller)
    {
        qputenv("QV_PROGRAM_FOLDER", controller.program().toUtf8());
        app.ProgramFolder = controller.program();
        CGeoCoordSys::FlushSystemCache();
        CGeoCoordSys probe;
        probe.SetDictionaryFolder(QString());
    }
    QString Mapping(const ProgramFolder& controller) const { return controller.program() + "/Mapping"; }

    ProgramFolder first, second;
    EnvGuard programEnv{"QV_PROGRAM_FOLDER", first.program()};
    qvtest::TempFolder files;
    CQuorvexApp app;
};

TEST_F(UserSystemFiles, ExportedSystemsImportOnAnotherControllerAndAreBackedUp)
{
    DefineSystem("TMA", 9.0);
    DefineSystem("TMB", 15.0);
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(app.ExportUserCoordSys(), 0);

    qvtest::ChooserRun seen;
    QueueSaveIn(files.path(), "mine", &seen);
    QStringList told;
    QueueTold(told, 1);
    ASSERT_EQ(app.ExportUserCoordSys(), 1);
    EXPECT_EQ(seen.flags, 0x14);
    EXPECT_EQ(seen.title, CLoadStr(15395));
    EXPECT_EQ(told, QStringList{CLoadStr(15398).arg(2)});
    const QString exported = files.file("mine.csmap");
    EXPECT_EQ(SystemsInFile(exported), 2);

    UseController(second);
    ASSERT_FALSE(CGeoCoordSys::Exists("TMA:"));
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(app.ImportUserCoordSys(), 0);
    EXPECT_FALSE(QFile::exists(app.UserCoordSysBackupPath()));

    qvtest::QueueChooseFile(exported, &seen);
    told.clear();
    QueueTold(told, 1);
    ASSERT_EQ(app.ImportUserCoordSys(), 1);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, 0x2);
    EXPECT_EQ(QDir(seen.start).canonicalPath(), QDir(Mapping(second)).canonicalPath());
    EXPECT_EQ(told, QStringList{CLoadStr(15397).arg(2)});
    EXPECT_TRUE(CGeoCoordSys::Exists("TMA:"));
    EXPECT_TRUE(CGeoCoordSys::Exists("TMB:"));
    EXPECT_EQ(app.UserCoordSysBackupPath(), Mapping(second) + "/BackupUserCoordSys.csmap");
    EXPECT_EQ(SystemsInFile(app.UserCoordSysBackupPath()), 2);
}

// The backup holds every user system, not only those of the last import.
TEST_F(UserSystemFiles, ImportingOneSystemBacksUpAll)
{
    DefineSystem("ONE", 9.0);
    CGeocsCollection one;
    ASSERT_EQ(one.AddByName("ONE:"), 1);
    ASSERT_EQ(one.ExportFile(files.file("one.csmap")), 1);

    UseController(second);
    DefineSystem("HOME", 21.0);
    qvtest::QueueChooseFile(files.file("one.csmap"));
    QStringList told;
    QueueTold(told, 1);
    ASSERT_EQ(app.ImportUserCoordSys(), 1);
    EXPECT_EQ(told, QStringList{CLoadStr(15397).arg(1)});
    EXPECT_EQ(SystemsInFile(app.UserCoordSysBackupPath()), 2);
    // A third controller restores both from that backup alone.
    const QString backup = app.UserCoordSysBackupPath();
    ProgramFolder third;
    UseController(third);
    CGeocsCollection restored;
    EXPECT_EQ(restored.ImportFile(backup, 1), 2);
    EXPECT_TRUE(CGeoCoordSys::Exists("ONE:"));
    EXPECT_TRUE(CGeoCoordSys::Exists("HOME:"));
    UseController(first);
}

// A file that adds no system leaves the backup as it was; one that cannot
// be read says so instead of a count of -1.
TEST_F(UserSystemFiles, FilesThatAddNothingLeaveTheBackup)
{
    DefineSystem("KEPT", 9.0);
    ASSERT_EQ(app.BackupUserCoordSys(), 1);
    const QByteArray backup = qvtest::ReadAll(app.UserCoordSysBackupPath());
    ASSERT_EQ(SystemsInFile(app.UserCoordSysBackupPath()), 1);
    DefineSystem("LATER", 15.0); // a backup made now would differ

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool unreadable;
    };
    const Case cases[] = {
        {"none.csmap", QByteArray("\x01\x00\x00\x00\xff", 5), false},
        {"damaged.csmap", QByteArray("\x01\x00\x00\x00\xff", 5) + QByteArray(3000, '\x7f'), false},
        {"text.csmap", "this is not a user systems file\n", false},
        {"empty.csmap", QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.write(c.name, c.bytes);
        qvtest::QueueChooseFile(files.file(c.name));
        QStringList told;
        QueueTold(told, 1);
        EXPECT_EQ(app.ImportUserCoordSys(), 1);
        EXPECT_EQ(told, QStringList{c.unreadable ? CLoadStr(15392).arg(files.file(c.name)) : CLoadStr(15397).arg(0)});
        EXPECT_EQ(qvtest::ReadAll(app.UserCoordSysBackupPath()), backup);
    }
}

TEST_F(UserSystemFiles, ABackupThatCannotBeWrittenIsTold)
{
    DefineSystem("KEPT", 9.0);
    ASSERT_TRUE(QDir().mkpath(app.UserCoordSysBackupPath())); // a folder in the file's place
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(app.BackupUserCoordSys(), 0);
    EXPECT_EQ(told, QStringList{CLoadStr(15399).arg(app.UserCoordSysBackupPath())});
}

// Start-up finds a listed user system missing (the user dictionary was
// lost) and offers the backup: yes restores it and it stays listed, no
// drops it from the list.
TEST_F(UserSystemFiles, StartUpOffersTheBackupForMissingSystems)
{
    DefineSystem("LOST", 9.0);
    ASSERT_EQ(app.BackupUserCoordSys(), 1);
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ProgramFolder fresh;
        UseController(fresh);
        ASSERT_TRUE(QFile::copy(Mapping(first) + "/BackupUserCoordSys.csmap", app.UserCoordSysBackupPath()));
        *app.GetCoordSysList() = QStringList{"UTM83-11", "LOST:"};

        QString question;
        ModalScript::QueueAnswer([&question, yes](CDialog*, const QString& text) {
            question = text;
            return yes ? IDOK : IDCANCEL;
        });
        QStringList told;
        if (yes) {
            qvtest::QueueChooseFile(app.UserCoordSysBackupPath());
            QueueTold(told, 1);
        }
        app.CheckUserCoordSystems();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_TRUE(question.startsWith(CLoadStr(15402) + "LOST:\r\n" + CLoadStr(15403))) << question.toStdString();
        EXPECT_TRUE(question.endsWith(app.UserCoordSysBackupPath() + "?"));
        EXPECT_EQ(CGeoCoordSys::Exists("LOST:") != 0, yes);
        EXPECT_EQ(*app.GetCoordSysList(), yes ? QStringList({"UTM83-11", "LOST:"}) : QStringList{"UTM83-11"});
    }
    UseController(first);
}

// Opening a project whose system the library lost offers the backup; the
// project opens whatever the answer. The system is the one the project's raw
// file records.
TEST_F(RunningApp, ProjectOpenOffersTheBackupForALostJobSystem)
{
    ASSERT_EQ(app->GetRawFile()->WriteCSRecord(QStringLiteral("Lost systems"), QStringLiteral("GONE:")), 1);
    app->JobCoordSysName = "UTM83-11";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            auto* start = dynamic_cast<CDlgStart*>(dlg);
            return start && start->SelectProject("Site1") ? IDOK : IDCANCEL;
        });
        QString question;
        ModalScript::QueueAnswer([&question, yes](CDialog*, const QString& text) {
            question = text;
            return yes ? IDOK : IDCANCEL;
        });
        qvtest::ChooserRun seen;
        if (yes)
            ModalScript::QueueAnswer([&seen](CDialog* dlg, const QString&) {
                if (auto* chooser = dynamic_cast<CFileBrowseQV*>(dlg))
                    seen = qvtest::ChooserRun{chooser->GetFlags(), chooser->GetFolder(), chooser->GetTitle(), true};
                return IDCANCEL;
            });
        ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
        EXPECT_EQ(doc->GetProjectName(), "Site1");
        EXPECT_EQ(question, CLoadStr(15404) + "GONE:" + CLoadStr(15405) + CLoadStr(15403)
                                + app->UserCoordSysBackupPath() + "?");
        EXPECT_EQ(seen.found, yes);
        if (yes)
            EXPECT_EQ(QDir(seen.start).canonicalPath(), QDir(folder.program() + "/Mapping").canonicalPath());
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_FALSE(app->GetCoordSysList()->contains("GONE:"));
    }
}

} // namespace
