/*
 * Checks a registry kept in a JSON file: typed values, key lookup, deletion, and what happens to
 * the store when it is damaged or cannot be written. Keys are reached through CRegistryKey
 * objects, which all work on the one file named by SetStoreFile. The fixture therefore points that
 * setting at a temporary folder for each test, while the disk test sets it itself. Several tests
 * use a second key object to see what another user of the same store would find.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/win/Registry.h"
#include "support/TestSupport.h"

namespace {

const QString kAppKey = QStringLiteral("SOFTWARE\\Varnholt Software, Inc.\\Quorvex");

class Registry : public ::testing::Test
{
protected:
    void SetUp() override { CRegistryKey::SetStoreFile(m_dir.file("Registry.json")); }
    // The store path is shared by the whole process, so it must not go on naming a folder that is
    // removed with the fixture.
    void TearDown() override { CRegistryKey::SetStoreFile(QString()); }
    qvtest::TempFolder m_dir;
};

} // namespace

TEST_F(Registry, RoundTripOfEveryTypeSurvivesReopen)
{
    {
        CRegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kAppKey));
        EXPECT_TRUE(key.SetString("StatusRunning", "YES"));
        EXPECT_TRUE(key.SetString("InstallLoc", QString::fromUtf8("/Storage Card/Ünïcode/")));
        // The top bit is set, so a number squeezed through a signed 32-bit type would come back
        // changed.
        EXPECT_TRUE(key.SetDword("Count", 0xDEADBEEF));
        // The length is given because the data contains a zero byte, at which a plain C string
        // would end.
        EXPECT_TRUE(key.SetBinary("SuggWords", QByteArray("\x01\x00\x02\xff", 4)));
        key.Close();
    }
    // A fresh object has to find the values in the store; nothing can come from the one closed
    // above.
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kAppKey));
    EXPECT_EQ(key.GetString("StatusRunning").value_or("?"), "YES");
    EXPECT_EQ(key.GetString("InstallLoc").value_or("?"), QString::fromUtf8("/Storage Card/Ünïcode/"));
    EXPECT_EQ(key.GetDword("Count").value_or(0), 0xDEADBEEFu);
    EXPECT_EQ(key.GetBinary("SuggWords").value_or(QByteArray()), QByteArray("\x01\x00\x02\xff", 4));

    // Strings are stored as the device stored them: UTF-16 with the zero counted.
    DWORD type = 0;
    QByteArray raw;
    ASSERT_TRUE(key.GetValue("StatusRunning", &type, &raw));
    EXPECT_EQ(type, REG_SZ);
    // Three letters and the closing zero at two bytes each, low byte first, make 8 bytes; the
    // limit of 4 tried next is therefore too short.
    EXPECT_EQ(raw, QByteArray("Y\0E\0S\0\0\0", 8));
    // A read into a buffer too short fails rather than truncating.
    EXPECT_FALSE(key.GetValue("StatusRunning", &type, &raw, 4));
}

TEST_F(Registry, MissingKeysAndValues)
{
    CRegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, "System\\State\\Hardware"));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.GetString("Camera").has_value());
    EXPECT_FALSE(key.SetString("Camera", "x")) << "a closed key must not write";

    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "ControlPanel\\Sip"));
    EXPECT_FALSE(key.GetBinary("SuggWords").has_value());
    EXPECT_FALSE(key.DeleteValue("SuggWords"));
    // A value of another type is not read as a string or number.
    ASSERT_TRUE(key.SetBinary("Bytes", "ab"));
    EXPECT_FALSE(key.GetString("Bytes").has_value());
    EXPECT_FALSE(key.GetDword("Bytes").has_value());
    // The same path under the other root is another key.
    CRegistryKey other;
    EXPECT_FALSE(other.Open(HKEY_LOCAL_MACHINE, "ControlPanel\\Sip"));
    // An empty path names no key below the root, so there is nothing to create.
    EXPECT_FALSE(other.Create(HKEY_LOCAL_MACHINE, ""));
}

TEST_F(Registry, NamesIgnoreCaseAndParentsExist)
{
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kAppKey));
    ASSERT_TRUE(key.SetString("StatusRunning", "YES"));
    ASSERT_TRUE(key.SetString("statusrunning", "NO"));
    // The second write changed the existing value instead of adding one, and the spelling of the
    // first write stays.
    EXPECT_EQ(key.ValueNames(), QStringList{"StatusRunning"});
    CRegistryKey again;
    // Key paths ignore case as well, and a trailing backslash makes no difference.
    ASSERT_TRUE(again.Open(HKEY_LOCAL_MACHINE, "software\\varnholt software, inc.\\QUORVEX\\"));
    EXPECT_EQ(again.GetString("STATUSRUNNING").value_or("?"), "NO");
    CRegistryKey parent;
    // Only the deeper key was created explicitly; the keys on the way to it came into being with
    // it.
    EXPECT_TRUE(parent.Open(HKEY_LOCAL_MACHINE, "SOFTWARE"));
}

// A key's default value has no name: it is written, read, told apart from a
// missing one and deleted like a named value.
TEST_F(Registry, TheUnnamedDefaultValueIsAValueLikeAnyOther)
{
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shell\\OnTop"));
    EXPECT_FALSE(key.HasValue(QString()));
    EXPECT_TRUE(key.SetDword("Other", 5));
    EXPECT_FALSE(key.GetDword(QString()).has_value()) << "a named value is not the default";
    EXPECT_TRUE(key.SetDword(QString(), 1));
    // A stored 0 must count as present: value_or(99) below would give 99 if it were taken for
    // missing.
    EXPECT_TRUE(key.SetDword(QString(), 0));
    EXPECT_EQ(key.GetDword(QString()).value_or(99), 0u);
    EXPECT_EQ(key.GetDword("Other").value_or(99), 5u);
    EXPECT_TRUE(key.DeleteValue(QString()));
    EXPECT_FALSE(key.HasValue(QString()));
    EXPECT_TRUE(key.HasValue("Other"));
}

TEST_F(Registry, DeleteValueAndKeyTree)
{
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kAppKey + "\\Sub"));
    ASSERT_TRUE(key.SetDword("A", 1));
    EXPECT_TRUE(key.DeleteValue("a"));
    EXPECT_FALSE(key.HasValue("A"));
    // Deletes the parent while "key" still has its subkey Sub open, which sets up the refused
    // write below.
    EXPECT_TRUE(RegDeleteKeyTree(HKEY_LOCAL_MACHINE, kAppKey));
    CRegistryKey gone;
    EXPECT_FALSE(gone.Open(HKEY_LOCAL_MACHINE, kAppKey + "\\Sub"));
    EXPECT_FALSE(key.SetDword("A", 2)) << "writing to a deleted key must fail";
    // The tree is already gone, so a second deletion reports failure.
    EXPECT_FALSE(RegDeleteKeyTree(HKEY_LOCAL_MACHINE, kAppKey));
}

TEST_F(Registry, DamagedStoreIsKeptAsideNotLost)
{
    // The unreadable text must be in place before the first key is created, so that the store
    // meets it on loading.
    m_dir.write("Registry.json", "{ not json");
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kAppKey));
    ASSERT_TRUE(key.SetString("StatusRunning", "YES"));
    // The old bytes are moved to a file of their own unchanged, and the registry carries on with a
    // new store.
    EXPECT_EQ(m_dir.read("Registry.json.damaged"), QByteArray("{ not json"));
    EXPECT_EQ(key.GetString("StatusRunning").value_or("?"), "YES");
    // Writes go through a temporary file that is renamed: none is left over.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Registry.json", "Registry.json.damaged", "Registry.json.lock"}));
}

TEST(RegistryRefused, ASaveOnAFullOrReadOnlyDiskFailsAndKeepsTheStore)
{
    for (const auto refusal : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(refusal));
        qvtest::SmallDisk disk(64 * 1024);
        CRegistryKey::SetStoreFile(disk.file("Registry.json"));
        CRegistryKey key;
        // These results are not checked, because the disk may be unavailable; that is found out at
        // refuse() and skips the test. The check for "StatusRunning" after it proves that the
        // store was really written.
        key.Create(HKEY_LOCAL_MACHINE, kAppKey);
        key.SetString("StatusRunning", "YES");
        QFile f(disk.file("Registry.json"));
        f.open(QIODevice::ReadOnly);
        const QByteArray old = f.readAll();
        f.close();
        if (!disk.refuse(refusal))
            GTEST_SKIP() << disk.why().toStdString();
        ASSERT_TRUE(old.contains("StatusRunning"));
        // 20000 characters are 40000 bytes in UTF-16, far more than the store holds so far, so the
        // save cannot fit in space it already has.
        EXPECT_FALSE(key.SetString("InstallLoc", QString(20000, u'x')));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The whole file is compared, so a partly written store would fail here too.
        EXPECT_EQ(f.readAll(), old);
        CRegistryKey::SetStoreFile(QString());
    }
}

TEST(RegistryDefault, StoreLivesInProgramFolder)
{
    EXPECT_EQ(CRegistryKey::StoreFile(), GetProgramFolder() + "/Registry.json");
}
