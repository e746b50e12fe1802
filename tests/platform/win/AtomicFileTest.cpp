/*
 * Checks that a save either replaces a file whole or leaves what was there before. The
 * parameterized test writes to a small disk that has been made to refuse, once full and once
 * read-only; the others cover saving again after space returns, clearing temporaries of
 * interrupted saves and keeping permissions. Tests that need the small disk skip themselves when
 * it cannot be had.
 */
#include "platform/win/AtomicFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>


namespace {

const QByteArray kOld = "[SETTINGS]\nDataPath=/data/\n";

class RefusedSave : public ::testing::TestWithParam<qvtest::SmallDisk::Refusal>
{
};

TEST_P(RefusedSave, IsReportedAndKeepsTheOldFileWhole)
{
    qvtest::SmallDisk disk(64 * 1024);
    const QString path = disk.file(QStringLiteral("Korvath.ini"));
    // The old file must be in place before refuse(), since writes are expected to fail from then
    // on.
    if (disk.mounted())
        ASSERT_TRUE(qvfile::WriteFileAtomically(path, kOld));
    if (!disk.refuse(GetParam()))
        GTEST_SKIP() << disk.why().toStdString();

    QString why;
    // 48 KiB is less than the disk's 64 KiB, so the refusal and not the mere size of the data has
    // to stop this save.
    EXPECT_FALSE(qvfile::WriteFileAtomically(path, QByteArray(48 * 1024, 'x'), &why));
    EXPECT_FALSE(why.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kOld);
    // Hidden files are listed too, so that a temporary with a leading dot would be noticed.
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left, QStringList({QStringLiteral("Korvath.ini")}));
}

INSTANTIATE_TEST_SUITE_P(Disk, RefusedSave, ::testing::Values(qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly),
                         [](const auto& info) { return info.param == qvtest::SmallDisk::Full ? "Full" : "ReadOnly"; });

TEST(AtomicFile, SaveOnAFullDiskSucceedsAgainOnceSpaceReturns)
{
    qvtest::SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.file(QStringLiteral("Settings.xml"));
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(qvfile::WriteFileAtomically(path, "<a/>"));
    EXPECT_FALSE(QFile::exists(path));
    disk.release();
    ASSERT_TRUE(qvfile::WriteFileAtomically(path, "<a/>"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<a/>"));
}

TEST(AtomicFile, LeftoversOfKilledSavesGoAndNothingElse)
{
    qvtest::TempFolder dir;
    // What a save killed before its rename leaves, beside files of the user
    // that merely look alike.
    const QStringList kept = {"Settings.xml", "Settings.xml.backup", "Settings.xml.saving-", "job.raw.saving-abc"};
    // Both have six letters or digits after ".saving-"; the kept names have none or three there,
    // or lack that part.
    const QStringList leftovers = {"Settings.xml.saving-a1B2c3", "Korvath.ini.saving-ZZZZZZ"};
    for (const QString& n : kept + leftovers)
        dir.write(n, "x");
    EXPECT_EQ(qvfile::RemoveSaveLeftovers(dir.path()), 2);
    QStringList now = QDir(dir.path()).entryList(QDir::Files);
    QStringList want = kept;
    now.sort();
    want.sort();
    EXPECT_EQ(now, want);
}

TEST(AtomicFile, ReplacesInPlaceKeepingTheModeAndLeavesNoTemporary)
{
    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Registry.json"));
    dir.write(QStringLiteral("Registry.json"), "old");
    // Owner-only access is narrower than what new files usually get, so a replacement created with
    // default permissions would show in the group and other bits.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(qvfile::WriteFileAtomically(path, "new"));
    EXPECT_EQ(dir.read(QStringLiteral("Registry.json")), QByteArray("new"));
    // permissions() can also report flags for the current user, hence the mask.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup | QFile::ReadOwner | QFile::WriteOwner),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("Registry.json")}));
}

} // namespace
