// The library stays usable during exit: a static object's destructor that
// converts positions and releases the library, after main filled its
// caches, runs cleanly under valgrind and gets main's result.

#include "CsTestSupport.h"
#include "ProjPeer.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST(LibraryAtExit, StaticDestructorConvertsAndReleasesWithoutTouchingFreedMemory)
{
    if (!cstest::haveTool(QStringLiteral("valgrind")))
        GTEST_SKIP() << "valgrind is not installed";
    QProcess p;
    p.start(QStringLiteral("valgrind"), {QStringLiteral("--error-exitcode=97"), QStringLiteral("--leak-check=no"),
                                         QStringLiteral("--quiet"), QStringLiteral(QV_CSMAP_EXIT_PROBE),
                                         cstest::mainDictionary()});
    ASSERT_TRUE(p.waitForFinished(19000)) << "the probe did not end";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << "valgrind reported errors:\n" << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    ASSERT_TRUE(lines[0].startsWith(QLatin1String("main "))) << out.toStdString();
    EXPECT_NE(lines[0], QLatin1String("main failed"));
    EXPECT_EQ(lines[1], QLatin1String("exit") + lines[0].mid(4)) << out.toStdString();
}
