/*
 * Pins down the ini store: what typed reads return for good, bad and missing values, which files
 * are accepted, and the exact bytes a write leaves on disk. Most tests go through the fixture's
 * load() and writeAll(), while others call the config functions one at a time to check each step's
 * result. The groups in memory, the current file name and the open file are shared by all of these
 * functions. The order of calls is therefore fixed: set the name, open for reading or writing,
 * load or write groups, then close. Several tests leave a step out on purpose and expect 0.
 */
#include "tools/IniConfig.h"
#include "tools/ProjectFiles.h"
#include "tools/QvConst.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cfloat>
#include <thread>
#include <vector>

namespace {

// The store is process-wide: every test starts from an empty one.
class IniConfig : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    // Runs even when a test stops early at an ASSERT, so a file left open there does not reach the
    // next test.
    void TearDown() override { reset(); }
    static void reset()
    {
        // Both calls are needed: closing the file leaves the loaded groups in memory, as
        // LoadsSingleGroupsAndTestsForGroups shows.
        config_freeAll();
        config_closeFile();
    }

    // Reads a file whole into the store, as the settings readers do.
    static bool load(const QString& path)
    {
        reset();
        // The chain stops at the first step that fails, so no groups are asked for from a file
        // that did not open. Nothing here closes the file; the next reset() or writeAll() does.
        return config_setIniFileName(path) == 1 && config_openIniFile() == 1 && config_loadAllGroups() == 1;
    }

    // Writes every group now in the store to the path. The result is taken before the close, so
    // the file is closed after a failed write too.
    static bool writeAll(const QString& path)
    {
        config_setIniFileName(path);
        const bool ok = config_openIniFileForWrite() == 1 && config_wrtAllGroupsToIniFile() == 1;
        config_closeFile();
        return ok;
    }

    // Each test gets its own fixture object and with it its own folder, so equal file names in
    // different tests do not meet.
    qvtest::TempFolder tmp;
};

TEST_F(IniConfig, TypedReadsFromFile)
{
    ASSERT_TRUE(load(qvtest::dataFile("tools/ini_typed.ini")));

    EXPECT_EQ(config_getItemValue("SETTINGS", "Text"), "hello world");
    EXPECT_EQ(config_getItemValue("SETTINGS", "Spaced"), " leading blank kept");
    // The value itself holds "=", so a line has to be split at its first "=" only.
    EXPECT_EQ(config_getItemValue("SETTINGS", "Path"), "C:\\Projects\\Site=1");
    EXPECT_EQ(config_getItemValue("SETTINGS", "Empty"), "");

    struct IntCase { const char* key; int value; };
    for (const IntCase& c : {IntCase{"Int", 42}, {"Neg", -7}, {"Huge", 2147483647}, {"Garbage", 0}, {"Empty", 0}}) {
        // Starts at a number that is neither 0 nor 1, so the check below proves that the call set
        // it. "Garbage" and "Empty" read as 0 but count as found: the flag speaks of the key, not
        // of whether its text is a number.
        int found = -5;
        EXPECT_EQ(config_getItemIntValue("SETTINGS", c.key, &found), c.value) << c.key;
        EXPECT_EQ(found, 1) << c.key;
    }

    EXPECT_EQ(config_getItemLongValue("SETTINGS", "Long"), 3616560);
    // Unreadable text gives -1 here, while the int reader gives 0 for the same key.
    EXPECT_EQ(config_getItemLongValue("SETTINGS", "Garbage"), -1);

    struct BoolCase { const char* key; int value; };
    // There are three results: 1, 0, and -1 for a word that is neither yes nor no.
    for (const BoolCase& c : {BoolCase{"BoolYes", 1}, {"BoolNo", 0}, {"BoolOne", 1}, {"BoolZero", 0}, {"BoolWord", -1}})
        EXPECT_EQ(config_getItemBoolValue("SETTINGS", c.key), c.value) << c.key;

    EXPECT_DOUBLE_EQ(config_getItemDblValue("SETTINGS", "Dbl"), 0.0254);
    EXPECT_DOUBLE_EQ(config_getItemDblValue("SETTINGS", "DblExp"), -1500.0);
    // Compared exactly, because callers have to recognise this marker with a plain comparison.
    EXPECT_EQ(config_getItemDblValue("SETTINGS", "NoValue"), NOVALUE);
    EXPECT_EQ(config_getItemDblValue("SETTINGS", "Garbage"), NOVALUE);
    EXPECT_DOUBLE_EQ(config_getItemDblValue("DXF", "DXFExportTextHgt"), 0.2);
}

// For an int the value 0 is ambiguous: a stored 0, unreadable text and a missing key all give it.
// Only the found flag tells the missing key apart. The other readers have a missing value of their
// own.
TEST_F(IniConfig, MissingKeysReadAsTheirMissingValues)
{
    ASSERT_TRUE(load(qvtest::dataFile("tools/ini_typed.ini")));
    // A missing key in a present group, and a missing group.
    for (const char* group : {"SETTINGS", "NOSUCHGROUP"}) {
        int found = -5;
        EXPECT_EQ(config_getItemValue(group, "Missing"), QString()) << group;
        EXPECT_EQ(config_getItemIntValue(group, "Missing", &found), 0) << group;
        EXPECT_EQ(found, 0) << group;
        EXPECT_EQ(config_getItemLongValue(group, "Missing"), -1) << group;
        EXPECT_EQ(config_getItemBoolValue(group, "Missing"), -1) << group;
        EXPECT_EQ(config_getItemDblValue(group, "Missing"), -99999999.0) << group;
    }
}

TEST_F(IniConfig, NamesMatchWithoutLetterCase)
{
    ASSERT_TRUE(load(qvtest::dataFile("tools/ini_typed.ini")));
    EXPECT_EQ(config_getItemIntValue("settings", "INT"), 42);
    // The item was loaded as "Text" in "SETTINGS". Writing it in other letter case has to reach
    // that same item and not add a second one beside it.
    config_setItemValue("Settings", "TEXT", "changed");
    EXPECT_EQ(config_getItemValue("SETTINGS", "Text"), "changed");
}

// CheckBOM codes as used here: 1 for no mark, 2 for the UTF-8 mark, 3 for UTF-16 little endian.
// All three files must give the same text.
TEST_F(IniConfig, ReadsEveryAcceptedEncoding)
{
    struct Case { const char* file; int bom; };
    for (const Case& c : {Case{"tools/ini_nobom_latin1.ini", 1}, {"tools/ini_utf8bom.ini", 2}, {"tools/ini_utf16le.ini", 3}}) {
        const QString path = qvtest::dataFile(c.file);
        EXPECT_EQ(CProjectFiles::CheckBOM(path), c.bom) << c.file;
        ASSERT_TRUE(load(path)) << c.file;
        // The accented letters show a wrong decoding at once: each is one byte in Latin-1, two
        // bytes in UTF-8 and one 16-bit unit in UTF-16.
        EXPECT_EQ(config_getItemValue("SETTINGS", "Language"), QString::fromUtf8("Caf\u00e9 \u00e0 la carte")) << c.file;
        EXPECT_EQ(config_getItemBoolValue("SETTINGS", "CheckLanguageVersion"), 0) << c.file;
    }
}

TEST_F(IniConfig, DamagedOrMissingFileFailsAndIsLeftUntouched)
{
    for (const char* name : {"ini_damaged_binary.ini", "ini_damaged_utf8.ini", "ini_damaged_utf16.ini",
                             "ini_damaged_odd.ini"}) {
        const QByteArray original = qvtest::ReadAll(qvtest::dataFile(QString("tools/") + name));
        ASSERT_FALSE(original.isEmpty()) << name;
        // Works on a copy, so that the later byte comparison shows whether opening or loading
        // changed the file.
        tmp.write(name, original);
        const QString path = tmp.file(name);

        reset();
        // Put in after the reset and before the failing calls, so its survival shows that they did
        // not clear the store first.
        config_setItemValue("KEEP", "Me", "1");
        ASSERT_EQ(config_setIniFileName(path), 1);
        EXPECT_EQ(config_openIniFile(), 0) << name;
        // After a refused open there is nothing to load from, so both load calls must report 0 and
        // not 1 with an empty result.
        EXPECT_EQ(config_loadAllGroups(), 0) << name;
        EXPECT_EQ(config_loadGroup("SETTINGS"), 0) << name;
        EXPECT_EQ(config_getItemValue("KEEP", "Me"), "1") << "a failed load must not disturb the store";
        config_closeFile();
        EXPECT_EQ(qvtest::ReadAll(path), original) << name;
    }

    ASSERT_EQ(config_setIniFileName(tmp.file("absent.ini")), 1);
    // Opening for reading must not create the file as a side effect, which the next line checks.
    EXPECT_EQ(config_openIniFile(), 0);
    EXPECT_FALSE(QFile::exists(tmp.file("absent.ini")));
    EXPECT_EQ(config_setIniFileName(QString()), 0);
    EXPECT_EQ(config_openIniFile(), 0);
}

TEST_F(IniConfig, WritesGroupsAndItemsInCreationOrder)
{
    config_setItemValue("VERSION", "VersionNumber", " 3.1.23.0");
    config_setItemValue("SETTINGS", "Zeta", "z");
    config_setItemIntValue("SETTINGS", "Alpha", 5);
    config_setItemValue("DXF", "Layer", "PNT_ID");
    config_setItemValue("SETTINGS", "Mid", "m");
    // Setting an existing key changes its value where it stands, so Zeta stays ahead of Alpha in
    // the expected bytes.
    config_setItemValue("SETTINGS", "Zeta", "replaced keeps its place");
    const QString path = tmp.file("order.ini");
    ASSERT_TRUE(writeAll(path));

    const QByteArray bytes = qvtest::ReadAll(path);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.mid(3), QByteArray("[VERSION]\nVersionNumber= 3.1.23.0\n\n"
                                       "[SETTINGS]\nZeta=replaced keeps its place\nAlpha=5\nMid=m\n\n"
                                       "[DXF]\nLayer=PNT_ID\n"));

    // A file read back and extended keeps the file's order, new items last;
    // items the caller did not touch survive the rewrite.
    ASSERT_TRUE(load(path));
    // A group the file lacks goes behind the last one, whereas "Added" below joins its existing
    // group and so comes before [DXF].
    config_setItemValue("NEW", "K", "v");
    config_setItemValue("SETTINGS", "Added", "a");
    ASSERT_TRUE(writeAll(path));
    ASSERT_TRUE(load(path));
    config_closeFile();
    const QString text = QString::fromUtf8(qvtest::ReadAll(path).mid(3));
    EXPECT_LT(text.indexOf("Mid=m"), text.indexOf("Added=a"));
    EXPECT_LT(text.indexOf("Added=a"), text.indexOf("[DXF]"));
    EXPECT_LT(text.indexOf("[DXF]"), text.indexOf("[NEW]"));
    EXPECT_EQ(config_getItemValue("VERSION", "VersionNumber"), " 3.1.23.0");
}

TEST_F(IniConfig, GroupByGroupWritesOnlyThoseGroups)
{
    config_setItemValue("A", "k", "1");
    config_setItemValue("B", "k", "2");
    config_setItemValue("C", "k", "3");
    const QString path = tmp.file("groups.ini");
    ASSERT_EQ(config_setIniFileName(path), 1);
    // Naming the file is not enough; without an open for writing the call returns 0.
    EXPECT_EQ(config_wrtGroupToIniFile("A"), 0) << "not open for writing";
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    EXPECT_EQ(config_wrtGroupToIniFile("C"), 1);
    EXPECT_EQ(config_wrtGroupToIniFile("A"), 1);
    EXPECT_EQ(config_wrtGroupToIniFile("C"), 1) << "a second write of a group does not repeat it";
    EXPECT_EQ(config_wrtGroupToIniFile("NONE"), 0);
    config_closeFile();
    // The order in the file follows the calls, C before A, and not the order in which the groups
    // were created. B was not asked for and is missing, and the refused "NONE" leaves no trace.
    EXPECT_EQ(qvtest::ReadAll(path).mid(3), QByteArray("[C]\nk=3\n\n[A]\nk=1\n"));
}

TEST_F(IniConfig, DoublesReadBackExactly)
{
    // Besides everyday numbers the list holds the extremes of the type: the largest double, the
    // smallest normal one and the smallest above zero, along with fractions that have no finite
    // binary form.
    const std::vector<double> values = {0.0, 0.1, 0.2, 0.0254, 1.0 / 3.0, -2.0 / 7.0, 1e-7, 123456789.123456789,
                                        6378137.0, 298.257223563, -99999999.0, 1e20, -1e-300, DBL_MAX, DBL_MIN,
                                        4.9e-324, 1e15, 999999999999999.9};
    for (size_t i = 0; i < values.size(); ++i)
        config_setItemDblValue("D", QString("v%1").arg(i), values[i]);
    const QString path = tmp.file("doubles.ini");
    ASSERT_TRUE(writeAll(path));
    ASSERT_TRUE(load(path));
    // Compared without tolerance: the written text must carry enough digits to give back the very
    // same double, and some values need 17.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(config_getItemDblValue("D", QString("v%1").arg(i)), values[i]) << "index " << i;
    // Plain numbers stay readable to people.
    EXPECT_EQ(config_getItemValue("D", "v2"), "0.2");
    // Index 10 is -99999999.0. It is written without a decimal part or exponent, just as 0.2 is
    // not stretched to 17 digits.
    EXPECT_EQ(config_getItemValue("D", "v10"), "-99999999");
}

TEST_F(IniConfig, BooleansCanBeFoundByATextSearch)
{
    config_setItemBoolValue("SETTINGS", "CheckLanguageVersion", 0);
    config_setItemBoolValue("SETTINGS", "FirstLoadLanguage", 1);
    // Any non-zero number means true: 7 goes in and 1 comes back after the reload.
    config_setItemBoolValue("SETTINGS", "Other", 7);
    const QString path = tmp.file("bools.ini");
    ASSERT_TRUE(writeAll(path));

    // The language check reads lines as text and looks for "NO" or "0".
    const QStringList lines = QString::fromUtf8(qvtest::ReadAll(path).mid(3)).split('\n');
    // Counts the lines that were checked. Without it the loop would also pass if the keys were
    // missing from the file.
    int seen = 0;
    for (const QString& line : lines) {
        if (line.startsWith("CheckLanguageVersion=")) {
            EXPECT_TRUE(line.contains("NO") || line.contains("0")) << line.toStdString();
            ++seen;
        } else if (line.startsWith("FirstLoadLanguage=") || line.startsWith("Other=")) {
            // The search covers key and value together and minds letter case, so a true value may
            // hold neither a "0" nor a capital "NO".
            EXPECT_FALSE(line.contains("NO") || line.contains("0")) << line.toStdString();
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);
    ASSERT_TRUE(load(path));
    EXPECT_EQ(config_getItemBoolValue("SETTINGS", "CheckLanguageVersion"), 0);
    EXPECT_EQ(config_getItemBoolValue("SETTINGS", "FirstLoadLanguage"), 1);
    EXPECT_EQ(config_getItemBoolValue("SETTINGS", "Other"), 1);
}

TEST_F(IniConfig, ValuesCannotBreakTheFileForm)
{
    // Each control character becomes one blank, which keeps the value on a single line. The "\n"
    // gives one blank, the "\r\n" two and the final \x01 one, as the reloaded text below shows.
    EXPECT_EQ(config_setItemValue("S", "Note1", "first\nInjected=1\r\nsecond\x01"), 1);
    EXPECT_EQ(config_setItemValue("S", "Text", QString::fromUtf8("\u6e2c\u91cf \U0001F4CD")), 1);

    struct Bad { const char* group; const char* key; };
    // Names that would not read back as the same group and key are refused: empty ones, a key with
    // "=" or a line break, a group with "]", a key that looks like a group heading, and names that
    // start with a blank.
    for (const Bad& b : {Bad{"", "k"}, {"S", ""}, {"S", "a=b"}, {"S", "a\nb"}, {"S]", "k"}, {"S", "[X]"}, {" S", "k"},
                         {"S", " k"}})
        EXPECT_EQ(config_setItemValue(b.group, b.key, "v"), 0) << b.group << "/" << b.key;

    // 1999 characters a line at most: key, "=" and value.
    EXPECT_EQ(config_setItemValue("S", "L", QString(1997, 'x')), 1);
    // The key "L" and "=" take 2 characters, so 1997 more make 1999 and still fit, while 1998 make
    // 2000 and are refused.
    EXPECT_EQ(config_setItemValue("S", "L", QString(1998, 'y')), 0);
    EXPECT_EQ(config_getItemValue("S", "L"), QString(1997, 'x')) << "a refused value leaves the old one";

    const QString path = tmp.file("form.ini");
    ASSERT_TRUE(writeAll(path));
    ASSERT_TRUE(load(path));
    EXPECT_EQ(config_getItemValue("S", "Note1"), "first Injected=1  second ");
    // Had the line break been written as it was, "Injected" would now exist as an item of its own.
    EXPECT_EQ(config_getItemValue("S", "Injected"), QString());
    EXPECT_EQ(config_getItemValue("S", "Text"), QString::fromUtf8("\u6e2c\u91cf \U0001F4CD"));
    EXPECT_EQ(config_getItemValue("S", "L").size(), 1997);
}

TEST_F(IniConfig, LoadsSingleGroupsAndTestsForGroups)
{
    ASSERT_EQ(config_setIniFileName(qvtest::dataFile("tools/ini_typed.ini")), 1);
    EXPECT_EQ(config_loadGroup("DXF"), 0) << "no file open yet";
    ASSERT_EQ(config_openIniFile(), 1);
    EXPECT_EQ(config_loadGroup("DXF"), 1);
    // The result says that the reading went well, not that the group was there;
    // config_loadGroupTest answers that question.
    EXPECT_EQ(config_loadGroup("FILES"), 1) << "a group the file lacks loads nothing";
    EXPECT_EQ(config_getItemValue("DXF", "DXFExportIDLayer"), "PNT_ID");
    EXPECT_EQ(config_getItemValue("SETTINGS", "Text"), QString()) << "only the asked group is loaded";
    // SETTINGS has not been loaded, as the line above shows, so this answer comes from the open
    // file.
    EXPECT_EQ(config_loadGroupTest("SETTINGS"), 1);
    EXPECT_EQ(config_loadGroupTest("INSTRUMENT"), 0);
    EXPECT_EQ(config_loadGroupTest("GNSS CORRECTION SERVERS"), 0);
    config_closeFile();
    // With the file closed only the store can answer: SETTINGS was never loaded and gives 0, DXF
    // was and still gives 1.
    EXPECT_EQ(config_loadGroupTest("SETTINGS"), 0);
    EXPECT_EQ(config_loadGroupTest("DXF"), 1);
    config_freeAll();
    EXPECT_EQ(config_loadGroupTest("DXF"), 0);
    EXPECT_EQ(config_getItemValue("DXF", "DXFExportIDLayer"), QString());
}

TEST_F(IniConfig, NewEmptyProjectFileOpensAndLoads)
{
    // The project settings writer creates the file, opens it again and loads
    // its FILES group before it sets anything.
    CProjectFiles pf;
    pf.SetProjectFile(tmp.file("Site7"));
    ASSERT_EQ(pf.CreateProjectDirectory(), 1);
    ASSERT_EQ(pf.CreateProjectFile(".ini"), 1);
    ASSERT_EQ(config_setIniFileName(pf.GetPathName(".ini")), 1);
    ASSERT_EQ(config_openIniFile(), 1);
    EXPECT_EQ(config_loadGroup("FILES"), 1);
    // The load before returned 1 on a file with no groups, and it must not have created an empty
    // FILES group in the store.
    EXPECT_EQ(config_loadGroupTest("FILES"), 0);
    config_setItemValue("FILES", "RAW", pf.GetRawFile(0));
    // The file is still open for reading here; switching to writing needs no close in between.
    ASSERT_EQ(config_openIniFileForWrite(), 1);
    ASSERT_EQ(config_wrtAllGroupsToIniFile(), 1);
    config_closeFile();
    // The mark shows that the file was rewritten by the store, which puts the UTF-8 mark in front.
    EXPECT_EQ(CProjectFiles::CheckBOM(pf.GetPathName(".ini")), 2);
    ASSERT_TRUE(load(pf.GetPathName(".ini")));
    EXPECT_EQ(config_getItemValue("FILES", "RAW"), "Site7.raw");
}

TEST_F(IniConfig, ToleratesAnEndOfFileMark)
{
    // The byte 0x1A is the old DOS end-of-file mark. It stands alone after the last line and must
    // not make the file count as damaged.
    tmp.write("dos.ini", "[SETTINGS]\r\nViewRes=10\r\n\x1A");
    ASSERT_TRUE(load(tmp.file("dos.ini")));
    EXPECT_EQ(config_getItemIntValue("SETTINGS", "ViewRes"), 10);
}

TEST_F(IniConfig, RefusesToWriteWhereItCannot)
{
    config_setItemValue("A", "k", "1");
    // Setting a name does not look at the disk, so a folder that does not exist only shows when
    // the file is opened.
    ASSERT_EQ(config_setIniFileName(tmp.file("no/such/folder/x.ini")), 1);
    EXPECT_EQ(config_openIniFileForWrite(), 0);
    EXPECT_EQ(config_wrtAllGroupsToIniFile(), 0);
    // A folder where the file should be.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("taken.ini"));
    ASSERT_EQ(config_setIniFileName(tmp.file("taken.ini")), 1);
    EXPECT_EQ(config_openIniFileForWrite(), 0);
    EXPECT_EQ(config_openIniFile(), 0);
}

TEST_F(IniConfig, WriteReplacesTheFileWhole)
{
    const QString path = tmp.file("replace.ini");
    // The old file has 5011 bytes and the new content 13, so a write that merely started over at
    // the front would leave old bytes behind.
    tmp.write("replace.ini", QByteArray(5000, 'x') + "\n[OLD]\nk=v\n");
    config_setItemValue("NEW", "k", "v");
    ASSERT_TRUE(writeAll(path));
    EXPECT_EQ(qvtest::ReadAll(path), QByteArray("\xEF\xBB\xBF[NEW]\nk=v\n"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"replace.ini"});
}

// A full disk and a read-only one: the write is refused with the system's
// reason and the file on disk stays byte for byte.
TEST_F(IniConfig, RefusedWriteIsToldAndKeepsTheFile)
{
    for (const auto refusal : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(refusal));
        qvtest::SmallDisk disk(64 * 1024);
        const QByteArray old = "\xEF\xBB\xBF[SETTINGS]\nDataPath=/jobs/\nRecentProject=Site4\n";
        const QString path = disk.file("Korvath.ini");
        {
            // The inner block closes the file, so the old bytes are on the disk before it starts
            // to refuse writes.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(old);
        }
        // Where such a disk cannot be set up, the whole test ends as skipped with the reason, and
        // the remaining refusal is not tried.
        if (!disk.refuse(refusal))
            GTEST_SKIP() << disk.why().toStdString();
        reset();
        // Gives roughly 19,000 bytes of new content, far more than the few old lines, so the write
        // cannot fit into the space the old file takes.
        for (int i = 0; i < 400; ++i)
            config_setItemValue("SETTINGS", QString("Key%1").arg(i), QString(40, 'v'));
        EXPECT_FALSE(writeAll(path));
        if (refusal == qvtest::SmallDisk::Full) // a read-only folder is refused before any write
            EXPECT_FALSE(config_lastError().isEmpty());
        EXPECT_EQ(qvtest::ReadAll(path), old);
    }
}

// A heading alone is enough to make a file not empty, even with no items under it. Blank lines, a
// mark and notes do not count.
TEST_F(IniConfig, AFileWithoutGroupsIsToldApart)
{
    const struct
    {
        const char* bytes;
        int empty;
    } cases[] = {{"", 1}, {"\xEF\xBB\xBF", 1}, {"\r\n\r\n", 1}, {"; only a note\n", 1}, {"[A]\n", 0}, {"[A]\nk=v\n", 0}};
    for (const auto& c : cases) {
        tmp.write("e.ini", c.bytes);
        reset();
        ASSERT_EQ(config_setIniFileName(tmp.file("e.ini")), 1);
        ASSERT_EQ(config_openIniFile(), 1) << c.bytes;
        EXPECT_EQ(config_openedFileIsEmpty(), c.empty) << c.bytes;
    }
    reset();
    // So 0 has two meanings, a file with groups or no open file, and a caller has to check the
    // open first.
    EXPECT_EQ(config_openedFileIsEmpty(), 0) << "nothing opened";
}

TEST_F(IniConfig, StoreSurvivesConcurrentUse)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop changes it while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // All threads share the 7 groups, but the thread number in the key keeps their
                // items apart, so no write replaces another. The read beside it only adds load and
                // may well miss: at i = 10 it asks G0 for k5, which was stored in G5.
                config_setItemIntValue(QString("G%1").arg(i % 7), QString("t%1k%2").arg(t).arg(i), i);
                (void)config_getItemIntValue(QString("G%1").arg(i % 5), QString("t%1k%2").arg(t).arg(i / 2));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // Checked only after every thread has ended: all 4 x 500 = 2000 values must be there, none
    // lost to another thread's insert.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(config_getItemIntValue(QString("G%1").arg(i % 7), QString("t%1k%2").arg(t).arg(i)), i);
}

} // namespace
