/*
 * Loads resource module folders, mostly from the test data, and checks what they answer. A load
 * gives either a module or null with an error text, while damaged or clashing text lines do not
 * fail it and are collected in Problems(). Lookups go by number, and a number without an entry
 * gives an empty text or path. The expected numbers and counts mirror the files of the "good"
 * fixture, so the two must be changed together.
 */
#include <gtest/gtest.h>

#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"

namespace {

// The caller owns the module; it is null when the folder is refused. The error text is optional.
std::unique_ptr<CResourceModule> loadFixture(const QString& name, QString* error = nullptr)
{
    return CResourceModule::Load(qvtest::dataFile("platform/resources/" + name), error);
}

} // namespace

TEST(ResourceModule, TextsFromSeveralTablesMerged)
{
    QString error;
    auto m = loadFixture("good", &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(m->GetVersion(), "3.1.23.0");
    EXPECT_EQ(m->GetString(100), "Hello");
    EXPECT_EQ(m->GetString(200), "From second table");     // CR LF table
    EXPECT_EQ(m->GetString(201), QString::fromUtf8("Café"));
    EXPECT_EQ(m->GetString(101), "Two\nlines\tand a tab \\ backslash");
    // First table in name order wins; the clash is reported.
    EXPECT_EQ(m->GetString(102), "Duplicate first");
    // The message names the file and line of the losing entry, and there is exactly one for it.
    EXPECT_TRUE(m->Problems().filter("b_other.txt:2").size() == 1);
}

TEST(ResourceModule, MissingNumberGivesEmptyText)
{
    auto m = loadFixture("good");
    ASSERT_TRUE(m);
    for (int id : {0, 99, -1, 999999, INT_MAX}) {
        EXPECT_TRUE(m->GetString(id).isEmpty()) << id;
        EXPECT_FALSE(m->HasString(id)) << id;
    }
}

TEST(ResourceModule, DamagedLinesSkippedOthersKept)
{
    auto m = loadFixture("good");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetString(304), "Good after damage");
    for (int id : {300, 301, 302, 303, 305, 5})
        EXPECT_FALSE(m->HasString(id)) << id;
    const QStringList damaged = m->Problems().filter("c_damaged.txt");
    EXPECT_EQ(damaged.size(), 7) << damaged.join('\n').toStdString();
    // Counts across all tables: 100, 101, 102, 200, 201 and 304. The duplicate 102 counts once.
    EXPECT_EQ(m->StringCount(), 6);
}

TEST(ResourceModule, ImagesIconsAndSoundsByNumber)
{
    auto m = loadFixture("good");
    ASSERT_TRUE(m);
    // The caller gives only a number; the module finds the file whether it ends in .png or .bmp.
    EXPECT_TRUE(m->GetImagePath(3537).endsWith("/images/3537.png"));
    EXPECT_TRUE(m->GetImagePath(3538).endsWith("/images/3538.bmp"));
    EXPECT_TRUE(m->GetSoundPath(69).endsWith("/sounds/69.wav"));
    EXPECT_TRUE(m->GetIconPath(5).endsWith("/icons/5.png"));
    EXPECT_TRUE(m->GetImagePath(1).isEmpty());
    EXPECT_TRUE(m->GetSoundPath(619).isEmpty());
    EXPECT_TRUE(m->GetIconPath(-5).isEmpty());
}

TEST(ResourceModule, MissingOrDamagedModuleRefused)
{
    for (const char* name : {"absent", "no-version", "empty-version"}) {
        QString error;
        EXPECT_FALSE(loadFixture(name, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    // An empty folder name is refused too, here without anywhere to put the error.
    EXPECT_FALSE(CResourceModule::Load(QString()));
    // A file is not a module folder.
    EXPECT_FALSE(CResourceModule::Load(qvtest::dataFile("platform/resources/good/version.txt")));
}

TEST(ResourceModule, ModuleNamesResolveBesideProgram)
{
    // The extension is dropped in either case, as is a trailing slash. A name that starts at the
    // root, with either kind of slash, ignores the program's folder, and an empty name stays
    // empty.
    struct Case { const char* name; const char* folder; } cases[] = {
        {"ResDEU.dll", "/opt/qv/ResDEU"},
        {"ResDEU.DLL", "/opt/qv/ResDEU"},
        {"ResFRA", "/opt/qv/ResFRA"},
        {"kvresources", "/opt/qv/kvresources"},
        {"\\Storage Card\\ResJPN.dll", "/Storage Card/ResJPN"},
        {"/home/u/ResKOR/", "/home/u/ResKOR"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CResourceModule::ResolveModuleFolder("/opt/qv/", c.name), QString(c.folder)) << c.name;
}

TEST(ResourceModule, ShippedEnglishModuleLoadsCleanly)
{
    QString error;
    auto m = CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"), &error);
    ASSERT_TRUE(m) << error.toStdString();
    // One damaged or duplicate line in the shipped tables is enough to fail here.
    EXPECT_TRUE(m->Problems().isEmpty()) << m->Problems().join('\n').toStdString();
    EXPECT_FALSE(m->GetString(21985).isEmpty()) << "the already-running message is needed at start-up";
    EXPECT_FALSE(m->GetVersion().isEmpty());
}
