/*
 * Checks file search, file attributes and the starting of programs against real files in temporary
 * folders. The search and attribute tests compare results with files they have just written. The
 * process tests start either the probe program or small shell scripts, which write their arguments
 * to a file, so that the test can compare what arrived with what was passed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/win/Process.h"
#include "support/TestSupport.h"

TEST(FindFiles, WildcardMatchesIgnoringCaseAndKeepsNames)
{
    qvtest::TempFolder d;
    // Writing into ResDEU also creates that folder, so "res*" has both a folder and a file to
    // find.
    d.write("ResDEU/version.txt", "1");
    d.write("resFRA.dll", "x");
    d.write("Readme.txt", "x");
    d.write("[x].txt", "x");
    d.write(".hidden", "x");
    QDir(d.path()).mkdir("HelpFiles");

    QStringList names;
    for (const FindData& f : FindFiles(d.path() + "/res*"))
        names << f.name;
    // The lower-case pattern finds both, yet the names come back as spelled on disk; the
    // comparison fixes their order as well.
    EXPECT_EQ(names, (QStringList{"ResDEU", "resFRA.dll"}));

    const QList<FindData> help = FindFiles(d.path() + "/help*");
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0].name, "HelpFiles");
    EXPECT_TRUE(help[0].attributes & FILE_ATTRIBUTE_DIRECTORY);

    // Brackets are literal, '?' is one character.
    ASSERT_EQ(FindFiles(d.path() + "/[x].txt").size(), 1);
    EXPECT_EQ(FindFiles(d.path() + "/Readme.tx?").size(), 1);
    // "t?" stands for two characters, so the three of "txt" do not fit.
    EXPECT_EQ(FindFiles(d.path() + "/Readme.t?").size(), 0);

    const QList<FindData> all = FindFiles(d.path() + "/*");
    // ResDEU, resFRA.dll, Readme.txt, [x].txt, .hidden and HelpFiles; version.txt lies one level
    // down and is not counted.
    EXPECT_EQ(all.size(), 6);
    for (const FindData& f : all) {
        EXPECT_NE(f.name, ".");
        EXPECT_NE(f.name, "..");
        if (f.name == ".hidden") {
            EXPECT_TRUE(f.attributes & FILE_ATTRIBUTE_HIDDEN);
        }
        if (f.name == "Readme.txt") {
            // Compared for equality, not as a bit: the normal attribute stands alone.
            EXPECT_EQ(f.attributes, FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(f.size, 1);
        }
    }
    EXPECT_TRUE(FindFiles(d.path() + "/nothing*").isEmpty());
    EXPECT_TRUE(FindFiles(d.file("absent") + "/*").isEmpty());
    // With nothing after the last slash there is no pattern to match.
    EXPECT_TRUE(FindFiles(d.path() + "/").isEmpty());
}

TEST(FileAttributes, FoldersFilesAndMissing)
{
    qvtest::TempFolder d;
    d.write("a.txt", "x");
    EXPECT_TRUE(FolderExists(d.path()));
    EXPECT_TRUE(FolderExists(d.path() + "/"));
    EXPECT_FALSE(FolderExists(d.file("a.txt")));
    EXPECT_FALSE(FolderExists(d.file("missing")));
    EXPECT_FALSE(FolderExists(QString()));
    EXPECT_EQ(GetFileAttributes(d.file("missing")), INVALID_FILE_ATTRIBUTES);
    // Taking away the write permission is what has to appear as the read-only attribute.
    QFile::setPermissions(d.file("a.txt"), QFile::ReadOwner);
    EXPECT_TRUE(GetFileAttributes(d.file("a.txt")) & FILE_ATTRIBUTE_READONLY);
}

TEST(CreateProcess, StartsDetachedWithArgumentsIntact)
{
    qvtest::TempFolder d;
    const QString out = d.file("args.txt");
    // A shell would split the second at its space, run the command in the third and drop the
    // quotes of the fourth.
    const QStringList args = {"plain", "with space", "$(touch pwned); echo x", "\"quoted\""};
    qint64 pid = 0;
    QString error;
    ASSERT_TRUE(CreateProcess(QStringLiteral(QV_WIN_PROBE), QStringList{"args", out} + args, QString(), &pid, &error))
        << error.toStdString();
    EXPECT_GT(pid, 0);
    // The program is detached and cannot be waited for, so its file is polled for, 200 times 50 ms
    // or about 10 seconds at most.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i)
        Sleep(50);
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_EQ(d.read("args.txt"), (args.join('\n') + '\n').toUtf8());
    EXPECT_FALSE(QFile::exists(d.file("pwned")));
}

TEST(CreateProcess, ReportsFailure)
{
    qvtest::TempFolder d;
    d.write("notexec.sh", "#!/bin/sh\n");
    QString error;
    EXPECT_FALSE(CreateProcess(d.file("missing"), {}, QString(), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    // The script exists but was never given execute permission; the next two try a folder and an
    // empty path.
    EXPECT_FALSE(CreateProcess(d.file("notexec.sh")));
    EXPECT_FALSE(CreateProcess(d.path()));
    EXPECT_FALSE(CreateProcess(QString()));
}

// The bounded wait: a program that ends gives its exit code and its
// arguments unchanged (no shell), one that never ends is stopped at the
// bound, and files that cannot run are refused before anything starts.
TEST(RunProcessAndWaitAtMost, EndedTimedOutAndRefused)
{
    qvtest::TempFolder d;
    d.write("ends.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3\n");
    // exec replaces the shell by sleep, so the process stopped at the bound is the sleeping one
    // and no child outlives it.
    d.write("hangs.sh", "#!/bin/sh\nexec sleep 600\n");
    d.write("plain.txt", "#!/bin/sh\nexit 0\n");
    // plain.txt is left out on purpose: it is a valid script that must be refused for want of
    // execute permission.
    for (const char* f : {"ends.sh", "hangs.sh"})
        QFile::setPermissions(d.file(f), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    int code = 0;
    QString error;
    const QStringList args = {"with space", "$(touch pwned)"};
    EXPECT_EQ(RunProcessAndWaitAtMost(d.file("ends.sh"), args, QString(), 60000, &code, &error), ProcessRun::Ended);
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(d.read("args.txt"), QByteArray("with space\n$(touch pwned)\n"));
    EXPECT_FALSE(QFile::exists(d.file("pwned")));

    // Reset to 0 so that the -1 below can only come from the call.
    code = 0;
    EXPECT_EQ(RunProcessAndWaitAtMost(d.file("hangs.sh"), {}, QString(), 100, &code, &error), ProcessRun::TimedOut);
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(error.isEmpty());

    // The bare "sh" shows that a name is not looked up on the PATH.
    for (const QString& refused : {d.file("missing"), d.file("plain.txt"), d.path(), QStringLiteral("sh"), QString()}) {
        SCOPED_TRACE(refused.toStdString());
        error.clear();
        EXPECT_EQ(RunProcessAndWaitAtMost(refused, {}, QString(), 1000, &code, &error), ProcessRun::NotStarted);
        EXPECT_FALSE(error.isEmpty());
    }
}
