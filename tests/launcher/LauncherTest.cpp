#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "launcher/Launcher.h"
#include "support/TestSupport.h"

namespace {

void WriteScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

TEST(Launcher, FindsOnlyAnExecutableMainProgramBesideItself)
{
    qvtest::TempFolder dir;
    EXPECT_EQ(FindMainProgram(dir.path(), "marrowby"), "");
    dir.write("marrowby", "not executable");
    EXPECT_EQ(FindMainProgram(dir.path(), "marrowby"), "");
    WriteScript(dir.file("marrowby"), "exit 0\n");
    EXPECT_EQ(FindMainProgram(dir.path(), "marrowby"), dir.file("marrowby"));
}

TEST(Launcher, StartsItsMainProgramFromItsOwnFolderAndEnds)
{
    qvtest::TempFolder dir;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QV_BIN_DIR) + "/lumenbrisk", dir.file("lumenbrisk")));
    QFile::setPermissions(dir.file("lumenbrisk"), QFile::permissions(dir.file("lumenbrisk")) | QFileDevice::ExeOwner);
    // The stand-in main program records the folder it was handed.
    WriteScript(dir.file("marrowby"), "echo \"$1\" > \"$(dirname \"$0\")/started\"\n");

    QProcess launcher;
    launcher.start(dir.file("lumenbrisk"), {});
    ASSERT_TRUE(launcher.waitForFinished(10000));
    EXPECT_EQ(launcher.exitCode(), 0);

    QElapsedTimer t;
    t.start();
    while (!QFile::exists(dir.file("started")) && t.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(dir.file("started")));
    EXPECT_EQ(dir.read("started").trimmed(), dir.path().toUtf8());
}

TEST(Launcher, MissingMainProgramIsReportedAndFails)
{
    qvtest::TempFolder dir;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QV_BIN_DIR) + "/lumenbrisk", dir.file("lumenbrisk")));
    QFile::setPermissions(dir.file("lumenbrisk"), QFile::permissions(dir.file("lumenbrisk")) | QFileDevice::ExeOwner);
    QProcess launcher;
    launcher.start(dir.file("lumenbrisk"), {});
    ASSERT_TRUE(launcher.waitForFinished(10000));
    EXPECT_NE(launcher.exitCode(), 0);
    EXPECT_TRUE(launcher.readAllStandardError().contains("marrowby"));
}

} // namespace
