#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/win/WinBase.h"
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

TEST(TickCount, MonotonicAndAdvancesAcrossSleep)
{
    const DWORD a = GetTickCount();
    Sleep(30);
    const DWORD b = GetTickCount();
    // Compared by subtraction, as callers must, so a wrap in between is fine.
    EXPECT_GE(DWORD(b - a), 25u);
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
    EXPECT_TRUE(QFileInfo(d.file("qv")).isDir());
    qunsetenv("QV_RUNTIME_DIR");
    EXPECT_EQ(GetRuntimeFolder(), d.file("xdg"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(GetRuntimeFolder().startsWith("/tmp/qv-"));
    EXPECT_TRUE(QFileInfo(GetRuntimeFolder()).isDir());
    if (oldQv.isNull()) qunsetenv("QV_RUNTIME_DIR"); else qputenv("QV_RUNTIME_DIR", oldQv);
    if (oldXdg.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", oldXdg);
}
