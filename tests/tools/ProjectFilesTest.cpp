/*
 * Checks how one project path yields the names and paths of the files that belong to it, and how
 * folders and files are created and tested. SetProjectFile comes first in most tests, since the
 * getters, the name checks and the create calls build on the project it sets. The getters with a 0
 * or 1 argument give the bare name for 0 and the full path for 1. Calls that can fail return 0 and
 * may fill an error text.
 */
#include "tools/ProjectFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ProjectFiles, NameAndFolderFromPath)
{
    struct Case { const char* path; const char* name; const char* folder; const char* data; };
    // The last part of the path is the project name, with or without a closing slash. "Site12.ini"
    // is dropped only because it lies in a folder of the same name; "Other.ini" lies in
    // "Projects", so it is taken as the project folder itself.
    const Case cases[] = {
        {"/data/Projects/Site12", "Site12", "/data/Projects/Site12/", "/data/Projects/"},
        {"/data/Projects/Site12/", "Site12", "/data/Projects/Site12/", "/data/Projects/"},
        {"/data/Projects/Site12/Site12.ini", "Site12", "/data/Projects/Site12/", "/data/Projects/"},
        {"/data/Projects/Other.ini", "Other.ini", "/data/Projects/Other.ini/", "/data/Projects/"},
        {"/Job 1", "Job 1", "/Job 1/", "/"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CProjectFiles pf;
        pf.SetProjectFile(c.path);
        EXPECT_EQ(pf.GetProjectFile(0), c.name) << c.path;
        // For the project itself, 1 gives the folder with a closing slash, so that file names can
        // be added directly. The data path is the folder above it.
        EXPECT_EQ(pf.GetProjectFile(1), c.folder) << c.path;
        EXPECT_EQ(pf.GetDataPath(), c.data) << c.path;
    }
    CProjectFiles pf;
    pf.SetProjectFile("/data/Site12");
    EXPECT_EQ(pf.GetPathName(".ini"), "/data/Site12/Site12.ini");
    EXPECT_EQ(pf.GetPathName(".dbf"), "/data/Site12/Site12.dbf");
    pf.SetProjectFile("");
    EXPECT_EQ(pf.GetPathName(".ini"), "") << "an empty text clears the project";
}

TEST(ProjectFiles, DerivedNamesFollowTheProject)
{
    CProjectFiles pf;
    EXPECT_EQ(pf.GetRawEncrypt(), CProjectFiles::RawNone);
    EXPECT_EQ(pf.GetRawFile(0), "");
    pf.SetProjectFile("/data/Site1");
    EXPECT_EQ(pf.GetRawFile(0), "Site1.raw");
    EXPECT_EQ(pf.GetRawFile(1), "/data/Site1/Site1.raw");
    // Setting a project also moves the raw state from RawNone to RawPlain, in step with the raw
    // name that now exists.
    EXPECT_EQ(pf.GetRawEncrypt(), CProjectFiles::RawPlain);
    EXPECT_EQ(pf.GetAutomapFile(0), "Site1_automap.csv");
    EXPECT_EQ(pf.GetAutomapFile(1), "/data/Site1/Site1_automap.csv");

    // Names made from the project name are made anew on a change, so nothing of Site1 may remain.
    pf.SetProjectFile("/data/Site2");
    EXPECT_EQ(pf.GetRawFile(0), "Site2.raw");
    EXPECT_EQ(pf.GetAutomapFile(0), "Site2_automap.csv");

    // Names the user chose stay; only their folder follows the project.
    pf.SetRawFile("/elsewhere/Mine.rae");
    pf.SetRawEncrypt(CProjectFiles::RawEnciphered);
    pf.SetAutomapFile("/data/Site2/codes.csv");
    pf.SetProjectFile("/other/Site3");
    EXPECT_EQ(pf.GetRawFile(1), "/other/Site3/Mine.rae");
    EXPECT_EQ(pf.GetAutomapFile(1), "/other/Site3/codes.csv");

    // Full-path members.
    pf.SetAutomapTemplateFile("/templates/default.csv");
    pf.SetFeatureFile("/lists/roads.fea");
    // Unlike the raw and automap names, these three keep the folder they were given, which lies
    // outside the project.
    pf.SetCopyRawFile("/old/Old.raw");
    EXPECT_EQ(pf.GetAutomapTemplateFile(0), "default.csv");
    EXPECT_EQ(pf.GetAutomapTemplateFile(1), "/templates/default.csv");
    EXPECT_EQ(pf.GetFeatureFile(0), "roads.fea");
    EXPECT_EQ(pf.GetCopyRawFile(0), "Old.raw");
    EXPECT_EQ(pf.IsCopyRawFile(), 1);
    pf.SetCopyRawFile("");
    EXPECT_EQ(pf.IsCopyRawFile(), 0);

    pf.InitProjectFiles();
    // Equal to a fresh object, so the names the user chose and the raw state must be gone as well.
    EXPECT_EQ(pf, CProjectFiles());
}

TEST(ProjectFiles, CopiesAreIndependent)
{
    CProjectFiles a;
    a.SetProjectFile("/data/A");
    a.SetUseTemplateFlag(1);
    a.SetRawCalculate(1);
    CProjectFiles b(a);
    CProjectFiles c;
    c = a;
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
    // Changes one copy only; the source and the assigned copy must keep project A and their flags.
    b.SetProjectFile("/data/B");
    EXPECT_EQ(a.GetProjectFile(0), "A");
    EXPECT_EQ(c.GetUseTemplateFlag(), 1);
    EXPECT_EQ(c.GetRawCalculate(), 1);
}

TEST(ProjectFiles, ValidatesRawAndAutomapNames)
{
    CProjectFiles pf;
    pf.SetProjectFile("/data/Site1");
    struct Case { const char* in; int encrypt; int ok; const char* out; };
    // The encrypt flag decides the ending, .rae for 1 and .raw for 0. A known ending is replaced
    // whatever its letter case, so "Day2.RAW" with 1 gives "Day2.rae". An unknown one counts as
    // part of the name, so "v1.2" becomes "v1.2.raw". An empty name takes the project's.
    const Case raw[] = {
        {"", 0, 1, "Site1.raw"},
        {"", 1, 1, "Site1.rae"},
        {"Day2", 1, 1, "Day2.rae"},
        {"Day2.RAW", 1, 1, "Day2.rae"},
        {"Day2.rae", 0, 1, "Day2.raw"},
        {"v1.2", 0, 1, "v1.2.raw"},
        {"a/b", 0, 0, "a/b"},
        {"a:b", 0, 0, "a:b"},
        {"trailing ", 0, 0, "trailing "},
        {"caf\u00e9", 0, 0, "caf\u00e9"},
        {".raw", 0, 0, ".raw"},
    };
    for (const Case& c : raw) {
        QString name = QString::fromUtf8(c.in);
        QString error;
        EXPECT_EQ(pf.MakeValidRawfileName(name, c.encrypt, &error), c.ok) << c.in;
        // The name is changed in place, but a refused one comes back as it was typed.
        EXPECT_EQ(name, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(error.isEmpty(), c.ok == 1) << c.in;
    }
    // An existing .csv ending is kept as typed, capitals included. The encrypt column has no
    // meaning in these rows.
    const Case automap[] = {
        {"", 0, 1, "Site1_automap.csv"},
        {"codes", 0, 1, "codes.csv"},
        {"codes.CSV", 0, 1, "codes.CSV"},
        {"co*des", 0, 0, "co*des"},
    };
    for (const Case& c : automap) {
        QString name = c.in;
        EXPECT_EQ(pf.MakeValidAutomapName(name), c.ok) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
    // Without a project there is nothing to build a name from, so the empty name that passed above
    // is refused here.
    CProjectFiles none;
    QString name;
    QString error;
    EXPECT_EQ(none.MakeValidRawfileName(name, 0, &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProjectFiles, CreatesFolderAndFileWithoutTouchingExistingOnes)
{
    qvtest::TempFolder tmp;
    CProjectFiles pf;
    QString error;
    EXPECT_EQ(pf.CreateProjectDirectory(&error), 0);
    EXPECT_FALSE(error.isEmpty());

    // "Data" does not exist yet in the new folder, so both levels have to be created.
    pf.SetProjectFile(tmp.file("Data/Site1"));
    ASSERT_EQ(pf.CreateProjectDirectory(&error), 1) << error.toStdString();
    EXPECT_TRUE(QDir(tmp.file("Data/Site1")).exists());
    EXPECT_EQ(pf.CreateProjectDirectory(), 1) << "an existing folder is fine";

    ASSERT_EQ(pf.CreateProjectFile(".ini", &error), 1);
    EXPECT_EQ(CProjectFiles::IsFileExist(pf.GetPathName(".ini")), 1);
    // Puts content into the file, so that a second CreateProjectFile that emptied it would show.
    tmp.write("Data/Site1/Site1.ini", "[FILES]\nRAW=Site1.raw\n");
    ASSERT_EQ(pf.CreateProjectFile(".ini"), 1);
    EXPECT_EQ(tmp.read("Data/Site1/Site1.ini"), QByteArray("[FILES]\nRAW=Site1.raw\n"));

    // A file where the folder should be.
    tmp.write("Blocked", "x");
    CProjectFiles blocked;
    blocked.SetProjectFile(tmp.file("Blocked"));
    error.clear();
    EXPECT_EQ(blocked.CreateProjectDirectory(&error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tmp.read("Blocked"), QByteArray("x"));
}

TEST(ProjectFiles, FileTests)
{
    struct Case { const char* file; int bom; };
    // An empty file counts as one without a mark and gives 1. The 0 below is kept for paths that
    // cannot be read as a file, a missing one or a folder.
    for (const Case& c : {Case{"bom_none.txt", 1}, {"bom_utf8.txt", 2}, {"bom_utf16le.txt", 3}, {"bom_empty.txt", 1}}) {
        const QString path = qvtest::dataFile(QString("tools/") + c.file);
        EXPECT_EQ(CProjectFiles::CheckBOM(path), c.bom) << c.file;
        EXPECT_EQ(CProjectFiles::IsFileExist(path), 1) << c.file;
    }
    qvtest::TempFolder tmp;
    EXPECT_EQ(CProjectFiles::CheckBOM(tmp.file("missing.txt")), 0);
    EXPECT_EQ(CProjectFiles::CheckBOM(tmp.path()), 0);
    EXPECT_EQ(CProjectFiles::IsFileExist(tmp.file("missing.txt")), 0);
    EXPECT_EQ(CProjectFiles::IsFileExist(tmp.path()), 0) << "a folder is not a file";
    EXPECT_EQ(CProjectFiles::IsFileExist(""), 0);

    EXPECT_EQ(CProjectFiles::IsAsciiOnly("/data/Projects 2~"), 1);
    EXPECT_EQ(CProjectFiles::IsAsciiOnly(""), 1);
    EXPECT_EQ(CProjectFiles::IsAsciiOnly(QString::fromUtf8("/data/Proj\u00e9ts")), 0);
    // 0x7F is the last ASCII character and 0x80 the first one beyond it.
    EXPECT_EQ(CProjectFiles::IsAsciiOnly(QString(QChar(0x7F))), 1);
    EXPECT_EQ(CProjectFiles::IsAsciiOnly(QString(QChar(0x80))), 0);
    EXPECT_EQ(CProjectFiles::GetFileNameFromPath("/a/b/c.csv"), "c.csv");
    EXPECT_EQ(CProjectFiles::GetFileNameFromPath("c.csv"), "c.csv");
    // Nothing follows the last slash, so the name is empty and not "b".
    EXPECT_EQ(CProjectFiles::GetFileNameFromPath("/a/b/"), "");
}

} // namespace
