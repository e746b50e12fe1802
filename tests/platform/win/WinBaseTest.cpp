/*
 * Covers how the program and runtime folders are chosen and how the tick counter advances. The
 * folder tests change state that the whole process shares, the environment variables and the held
 * start folder, so they save the old variables first and put them back at the end. Their checks
 * use EXPECT, which carries on after a failure and so still reaches that restoring code.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/win/WinBase.h"
#include "platform/win/StartFolder.h"
#include "support/TestSupport.h"

TEST(ProgramFolder, EnvironmentOverridesAndNoTrailingSlash)
{
    const QByteArray old = qgetenv("QV_PROGRAM_FOLDER");
    qputenv("QV_PROGRAM_FOLDER", "/opt/qv/bin/");
    EXPECT_EQ(GetProgramFolder(), "/opt/qv/bin");
    qunsetenv("QV_PROGRAM_FOLDER");
    // Without it: the folder of this executable.
    EXPECT_EQ(GetProgramFolder(), QFileInfo(GetModuleFileName()).absolutePath());
    EXPECT_TRUE(QFileInfo(GetModuleFileName()).isExecutable());
    qputenv("QV_PROGRAM_FOLDER", old);
}

// The folder the launcher starts the program with stands between the
// environment's and the executable's own; only an existing absolute folder
// is taken.
TEST(ProgramFolder, TheStartFolderComesBeforeTheProgramsOwn)
{
    const QByteArray old = qgetenv("QV_PROGRAM_FOLDER");
    qunsetenv("QV_PROGRAM_FOLDER");
    qvtest::TempFolder dir;
    dir.write("a file", "x");
    const QString own = QFileInfo(GetModuleFileName()).absolutePath();
    EXPECT_TRUE(SetStartFolder(dir.path() + "/"));
    EXPECT_EQ(GetProgramFolder(), dir.path()) << "no trailing slash";
    for (const QString& refused : {QString("relative/folder"), dir.file("missing"), dir.file("a file")}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_FALSE(SetStartFolder(refused));
        EXPECT_EQ(GetProgramFolder(), dir.path()) << "a refused folder keeps the one held";
    }
    // The variable wins even while a start folder is held.
    qputenv("QV_PROGRAM_FOLDER", "/opt/qv/bin");
    EXPECT_EQ(GetProgramFolder(), "/opt/qv/bin");
    qunsetenv("QV_PROGRAM_FOLDER");
    // An empty path is accepted and clears the held folder; otherwise it would outlive this test
    // and change what GetProgramFolder() returns in later ones.
    EXPECT_TRUE(SetStartFolder(QString()));
    EXPECT_EQ(GetProgramFolder(), own);
    if (!old.isEmpty())
        qputenv("QV_PROGRAM_FOLDER", old);
}

TEST(TickCount, MonotonicAndAdvancesAcrossSleep)
{
    const DWORD a = GetTickCount();
    Sleep(30);
    const DWORD b = GetTickCount();
    // Compared by subtraction, as callers must, so a wrap in between is fine.
    EXPECT_GE(DWORD(b - a), 25u);
    // A counter that stepped back by 1 would give 4294967295 here, which passes the lower bound
    // and is caught only by this one.
    EXPECT_LT(DWORD(b - a), 60000u);
}

TEST(RuntimeFolder, Precedence)
{
    const QByteArray oldQv = qgetenv("QV_RUNTIME_DIR");
    const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR");
    qvtest::TempFolder d;
    qputenv("QV_RUNTIME_DIR", d.file("qv").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", d.file("xdg").toLocal8Bit());
    EXPECT_EQ(GetRuntimeFolder(), d.file("qv"));
    // Nothing in the test creates this folder, so the call above must have done it.
    EXPECT_TRUE(QFileInfo(d.file("qv")).isDir());
    qunsetenv("QV_RUNTIME_DIR");
    EXPECT_EQ(GetRuntimeFolder(), d.file("xdg"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(GetRuntimeFolder().startsWith("/tmp/qv-"));
    EXPECT_TRUE(QFileInfo(GetRuntimeFolder()).isDir());
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull() restores either state exactly.
    if (oldQv.isNull()) qunsetenv("QV_RUNTIME_DIR"); else qputenv("QV_RUNTIME_DIR", oldQv);
    if (oldXdg.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", oldXdg);
}
