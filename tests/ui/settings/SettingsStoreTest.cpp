/*
 * Checks how the settings store reads, keeps and writes its XML file, mostly by loading a file in
 * a temporary folder, saving it again and comparing bytes, root sections or values. Sections take
 * one of three paths: the store handles some itself, a registered or adopted owner reads and
 * writes others, and what has no owner is kept as XML and written back. Further tests feed it
 * missing, damaged, unreadable and wrongly encoded files, failing saves and clear-text secrets.
 * Problems arrive through a reporter callback, which the tests collect and count. Two smaller
 * groups check the message texts and the sealing of secrets.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "SettingsTestSupport.h"
#include "ui/settings/AsciiOutFormat.h"
#include "link/COMSetting.h"
#include "support/TestSupport.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/InstrumentProfiles.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

namespace {

using settingstest::FakeSection;
using settingstest::rootChildren;

// The order is part of the check: the saved root sections are compared with this list as a
// sequence, so moving a name here changes the file layout the tests demand.
const QStringList kTwelve = {"TargetCollection", "BTDevices",     "AsciiOutputFormats",
                             "AsciiOutputSpec",  "GNSS_Profiles", "GNSS_Correction_Servers",
                             "GroupCodeDefaults", "Offsets",      "INSTRUMENT",
                             "Camera",           "TS_Profiles",   "Farlo_Profiles"};

// A fixture that can't be opened fails the test but still returns bytes, namely none, so the
// checks after it run on an empty file and may fail as well. Look at the first failure.
QByteArray fixture(const char* name)
{
    QFile f(qvtest::dataFile(QStringLiteral("settings/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A store whose problems are collected instead of shown.
struct Store
{
    Store()
    {
        // The reporter captures this, so a Store has to stay where it was built. A moved or copied
        // one would still report into the vector of the old object.
        store.SetProblemReporter([this](const CSettingsProblem& p) { problems.push_back(p); });
        // Registering here means the profile owner is in place before a test calls Load, so the
        // instrument profiles are read by it and not kept as XML.
        profiles.Register(store);
    }
    CSettingsXML store;
    CInstrumentProfiles profiles; // goes first, as the driver does
    std::vector<CSettingsProblem> problems;
};

// GTEST_SKIP returns from this helper only. The calling test goes on with its next statement and
// is marked skipped at the end, unless one of its other checks failed, which still counts as a
// failure. It therefore does no harm inside a loop.
void expectXmllintAccepts(const QString& path)
{
    bool available = false;
    const QString complaint = settingstest::xmllintComplaint(path, &available);
    if (!available)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
}

TEST(SettingsStore, FullFileComesBackByteForByte)
{
    // With the profile owner there, and without it (the section is then kept).
    for (bool withProfiles : {true, false}) {
        qvtest::TempFolder dir;
        const QByteArray original = fixture("Full.xml");
        dir.write("Settings.xml", original);

        Store s;
        // The owner has to go before the load. Load then finds nobody to read the instrument
        // profiles and keeps their XML, which is the second path this test compares.
        if (!withProfiles)
            s.profiles.Unregister(s.store);
        s.store.Load(dir.file("Settings.xml"));
        EXPECT_EQ(s.store.GetLoadState(), CSettingsXML::Loaded);
        EXPECT_TRUE(s.problems.empty());
        EXPECT_EQ(s.store.HasKeptSection("TS_Profiles"), !withProfiles);
        ASSERT_EQ(s.store.SaveToFile(dir.file("Out.xml")), 1);
        const QByteArray out = dir.read("Out.xml");
        // A kept section comes back through the parser, which writes an empty
        // element in its short form; nothing else may change.
        QString expectedText = QString::fromUtf8(original);
        if (!withProfiles) {
            // The range runs from the start of the TS profiles to the end of the Farlo profiles,
            // since one owner serves both and both are kept when it is gone. Text outside the
            // range must match the original exactly.
            const qsizetype from = expectedText.indexOf("<TS_Profiles>");
            const qsizetype to = expectedText.indexOf("</Farlo_Profiles>");
            QString kept = expectedText.mid(from, to - from);
            // Only an element with no attributes and no content matches, because the name must be
            // followed at once by the closing bracket: <Param></Param> becomes <Param />, while
            // <Param a="1"></Param> stays as it is.
            kept.replace(QRegularExpression("<(\\w+)></\\1>"), "<\\1 />");
            EXPECT_NE(kept, expectedText.mid(from, to - from)); // the fixture has such elements
            expectedText = expectedText.left(from) + kept + expectedText.mid(to);
        }
        const QByteArray expected = expectedText.toUtf8();
        EXPECT_EQ(out, expected) << "with profiles: " << withProfiles;
        if (out != expected) {
            // Show where they part, which a plain comparison of two long texts hides.
            qsizetype i = 0;
            // Stops at the first differing byte, or at the end of the shorter text when one is the
            // beginning of the other.
            while (i < out.size() && i < expected.size() && out[i] == expected[i])
                ++i;
            // Prints up to 200 bytes starting 80 before the difference. With i = 500 that is bytes
            // 420 to 619; with i = 30 the start is held at 0.
            ADD_FAILURE() << "first difference at byte " << i << ":\n"
                          << out.mid(qMax<qsizetype>(0, i - 80), 200).constData();
        }
        expectXmllintAccepts(dir.file("Out.xml"));
    }
}

// The round trip above could pass with sections merely carried along as text. This test shows that
// the values really reach the typed objects, with their numbers, flags and text converted.
TEST(SettingsStore, FullFileFillsTheStoreAndTheProfiles)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml", fixture("Full.xml"));
    Store s;
    s.store.Load(dir.file("Settings.xml"));

    EXPECT_DOUBLE_EQ(s.store.GetFileVersion(), 2.2);
    EXPECT_EQ(s.store.GetInstrumentType(), 2);
    EXPECT_EQ(s.store.GetCameraName(), "Rear camera");

    CBTDeviceCollection* devices = s.store.GetBTDevices();
    // ASSERT is used for the counts because the lines below index into the collections. With fewer
    // entries the test must stop here and not read past the end.
    ASSERT_EQ(devices->GetCount(), 2);
    EXPECT_EQ(devices->GetAt(0)->GetUserName(), QString::fromUtf8("Robot Süd"));
    EXPECT_EQ(devices->GetAt(1)->GetParam(), "channel=1");

    ASSERT_EQ(s.profiles.TsProfiles().size(), 2u);
    EXPECT_EQ(s.profiles.SelectedTs, 1);
    const CProfileT2& robot = *s.profiles.TsProfiles()[1];
    // The file holds the ampersand as &amp; and the parser turns it back into a single character.
    // The way out again is checked where the profiles are written after their owner has gone.
    EXPECT_EQ(robot.GetDescription(), "Robot & yard");
    EXPECT_EQ(robot.GetModel(), 0x10040u);
    EXPECT_EQ(robot.GetPort(0)->Baud, 115200);
    EXPECT_EQ(robot.GetPort(0)->GetBluetoothAddress(), "001A7DDA7113");
    EXPECT_EQ(robot.ApplyPrismOffset, 0);
    EXPECT_DOUBLE_EQ(robot.PrismOffsetFS, -0.0344);
    EXPECT_DOUBLE_EQ(robot.EdmMax, 3500.25);
    EXPECT_EQ(robot.EdmTimeOut, 7000);
    EXPECT_DOUBLE_EQ(robot.ToleranceVertAngle, 22.5);
    EXPECT_EQ(robot.GetSearch()->Mode, 256);
    EXPECT_EQ(robot.GetSearch()->Auto, 1);
    EXPECT_DOUBLE_EQ(robot.GetSearch()->CenterVert, 88.25);
    EXPECT_EQ(robot.GetRadio()->GetStoredConnection(), 3);
    EXPECT_EQ(robot.GetRadio()->GetAddressRemote(), 34);
    EXPECT_EQ(robot.GetTargetHeights()->GetMode(), 2);
    EXPECT_EQ(robot.GetTargetHeights()->GetAutoLoc(), 0);
    EXPECT_DOUBLE_EQ(robot.GetTargetHeights()->GetHeight(2), 1.35);
    EXPECT_EQ(robot.UserAtrState, 1);

    ASSERT_EQ(s.profiles.FarloProfiles().size(), 1u);
    EXPECT_EQ(s.profiles.FarloProfiles()[0]->GetWifi()->Ssid, "FARLO-7731");
    EXPECT_EQ(s.profiles.FarloProfiles()[0]->GetConnType(), 2);
}

// No Load comes first, so this fixes both the default values and the exact layout: four spaces per
// level, twelve decimals, and TRUE or FALSE for flags. Empty device and format collections leave
// no element at all, whereas the empty camera name is written, in the long form with a closing
// tag.
TEST(SettingsStore, NewStoreWritesItsOwnSectionsInOrder)
{
    qvtest::TempFolder dir;
    CSettingsXML store;
    ASSERT_EQ(store.SaveToFile(dir.file("S.xml")), 1);
    EXPECT_EQ(dir.read("S.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                            "<KSettings Version=\"2.2\">\n"
                                            "    <AsciiOutputSpec PrecDef=\"3\" DelimType=\"0\" AngularFormat=\"1\" "
                                            "IncludeHeader=\"FALSE\" IncludeAvgMeas=\"FALSE\" OutputFormat=\"Standard\" />\n"
                                            "    <Offsets>\n"
                                            "        <RunningState>0</RunningState>\n"
                                            "        <FromInst>TRUE</FromInst>\n"
                                            "        <FwdBack>0.000000000000</FwdBack>\n"
                                            "        <RightLeft>0.000000000000</RightLeft>\n"
                                            "        <UpDown>0.000000000000</UpDown>\n"
                                            "        <Direction>0.000000000000</Direction>\n"
                                            "        <HzDist>0.000000000000</HzDist>\n"
                                            "        <VtDist>0.000000000000</VtDist>\n"
                                            "    </Offsets>\n"
                                            "    <INSTRUMENT>\n"
                                            "        <Type>64</Type>\n"
                                            "    </INSTRUMENT>\n"
                                            "    <Camera>\n"
                                            "        <Name></Name>\n"
                                            "    </Camera>\n"
                                            "</KSettings>\n"));
    expectXmllintAccepts(dir.file("S.xml"));
}

TEST(SettingsStore, EverySectionHasItsPlaceWhateverTheRegistrationOrder)
{
    qvtest::TempFolder dir;
    CSettingsXML store;
    std::vector<std::unique_ptr<FakeSection>> owners;
    // Registered back to front; the file order is still the fixed one.
    for (int i = CSettingsXML::SectionCount - 1; i >= 0; --i) {
        // The vector owns the sections and the store is given the bare address. Growing the vector
        // moves the pointers but not the sections, so the addresses stay valid, and the sections
        // must live until the last save below.
        owners.push_back(std::make_unique<FakeSection>(CSettingsXML::SectionName(i)));
        // The loop also offers names the store keeps for itself, such as BTDevices. Those are
        // refused with 0, so the result can't be asserted here.
        store.RegisterSection(CSettingsXML::SectionName(i), owners.back().get());
    }
    ASSERT_EQ(store.SaveToFile(dir.file("S.xml")), 1);
    // Ten sections are left of the twelve, despite the name: the two removed are collections that
    // the store writes only when they hold something.
    QStringList eleven = kTwelve;
    eleven.removeAll("BTDevices");          // no device remembered
    eleven.removeAll("AsciiOutputFormats"); // no user format
    EXPECT_EQ(rootChildren(dir.read("S.xml")), eleven);

    CBTDevice* d = new CBTDevice;
    ASSERT_EQ(d->SetFields("Robot", "TS 1", "001A7DDA7113", "", ""), 1);
    ASSERT_EQ(store.GetBTDevices()->Add(d), 1);
    auto* format = new CAsciiOutFormat;
    const QList<int> codes{1, 2};
    format->Set("PN", &codes, 0, 1000, 2000);
    ASSERT_EQ(store.GetAsciiOutFormats()->Add(format), 1);
    ASSERT_EQ(store.SaveToFile(dir.file("S.xml")), 1);
    // With one device and one format added, the two collections appear, and at their fixed places,
    // not at the end where they were filled last.
    EXPECT_EQ(rootChildren(dir.read("S.xml")), kTwelve);
}

TEST(SettingsStore, TheStoreKeepsItsOwnSectionsToItself)
{
    CSettingsXML store;
    FakeSection s("BTDevices");
    EXPECT_EQ(store.RegisterSection("BTDevices", &s), 0);
    EXPECT_EQ(store.RegisterSection("INSTRUMENT", &s), 0);
    EXPECT_EQ(store.RegisterSection("Camera", &s), 0);
    EXPECT_EQ(store.RegisterSection("AsciiOutputFormats", &s), 0);
    EXPECT_EQ(store.RegisterSection("AsciiOutputSpec", &s), 0);
    // Another spelling of the case gives no way round the refusal, and an unknown name is refused
    // too. An owner can only be registered under a name from the fixed list.
    EXPECT_EQ(store.RegisterSection("btdevices", &s), 0);
    EXPECT_EQ(store.RegisterSection("NoSuchSection", &s), 0);
}

// The file version is passed to each section reader, so that a reader can tell older layouts
// apart. A missing Version and one that is no number both arrive as 0.0, and the sections are read
// all the same.
TEST(SettingsStore, VersionReachesTheSectionReaders)
{
    const struct
    {
        const char* file;
        double version;
    } cases[] = {
        {"<KSettings Version=\"1.1\"><Farlo_Profiles>a</Farlo_Profiles><GroupCodeDefaults>b</GroupCodeDefaults></KSettings>", 1.1},
        {"<KSettings><Farlo_Profiles>a</Farlo_Profiles><GroupCodeDefaults>b</GroupCodeDefaults></KSettings>", 0.0},
        {"<KSettings Version=\"new\"><Farlo_Profiles>a</Farlo_Profiles><GroupCodeDefaults>b</GroupCodeDefaults></KSettings>", 0.0},
    };
    for (const auto& c : cases) {
        qvtest::TempFolder dir;
        dir.write("Settings.xml", c.file);
        CSettingsXML store;
        FakeSection offsets("Farlo_Profiles"), codes("GroupCodeDefaults");
        store.RegisterSection("Farlo_Profiles", &offsets);
        store.RegisterSection("GroupCodeDefaults", &codes);
        store.Load(dir.file("Settings.xml"));
        EXPECT_EQ(offsets.reads, 1) << c.file;
        EXPECT_DOUBLE_EQ(offsets.lastVersion, c.version) << c.file;
        EXPECT_EQ(offsets.text(), "a");
        EXPECT_DOUBLE_EQ(codes.lastVersion, c.version) << c.file;
    }
}

// Three different cases hide behind a missing type. A Type element gives its number, an INSTRUMENT
// section without one gives 1, and a file with no such section gives 64, the same as a new store.
TEST(SettingsStore, InstrumentTypeFollowsTheInstrumentSection)
{
    const struct
    {
        const char* file;
        int type;
    } cases[] = {
        {"<KSettings Version=\"2.2\"><INSTRUMENT><Type>256</Type></INSTRUMENT></KSettings>", 256},
        {"<KSettings Version=\"2.2\"><INSTRUMENT/></KSettings>", 1},
        {"<KSettings Version=\"2.2\"/>", 64},
    };
    for (const auto& c : cases) {
        qvtest::TempFolder dir;
        dir.write("Settings.xml", c.file);
        CSettingsXML store;
        int appType = 0;
        // The link makes the application the holder of the type: Load pushes the value out through
        // the second function and a save fetches it through the first. Both refer to appType,
        // which has to be alive whenever the store calls them.
        store.SetInstrumentTypeLink([&] { return appType; }, [&](int t) { appType = t; });
        store.Load(dir.file("Settings.xml"));
        EXPECT_EQ(appType, c.type) << c.file;
        // The save writes what the application holds then.
        appType = 4;
        // The application's value was changed to 4 after the load, so finding 4 in the file proves
        // the save asked for it again and did not write back what was loaded.
        ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
        EXPECT_TRUE(dir.read("Settings.xml").contains("<Type>4</Type>"));
    }
}

// Here TargetCollection is itself the root element, with no KSettings around it. The store hands
// it to its owner as the section, with version 0.0 because there is no place for a version, and
// gives the other settings their defaults.
TEST(SettingsStore, OlderFileWithTargetsAtTheTopIsReadWithoutComplaint)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml", "<TargetCollection><Target><Name>P1</Name></Target></TargetCollection>");
    std::vector<CSettingsProblem> problems;
    CSettingsXML store;
    store.SetProblemReporter([&](const CSettingsProblem& p) { problems.push_back(p); });
    FakeSection targets("TargetCollection");
    store.RegisterSection("TargetCollection", &targets);
    store.Load(dir.file("Settings.xml"));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(targets.reads, 1);
    EXPECT_FALSE(targets.gotNull);
    EXPECT_DOUBLE_EQ(targets.lastVersion, 0.0);
    EXPECT_EQ(store.GetInstrumentType(), 64);
}

// An owner is called exactly once by Load even if the file lacks its section; it then gets null in
// place of an element. This is its chance to drop old values and set defaults, so every reader
// must cope with null.
TEST(SettingsStore, SectionsReadInEveryCaseGetNoneWhenMissing)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml", "<KSettings Version=\"2.2\"/>");
    CSettingsXML store;
    FakeSection targets("TargetCollection"), gnss("GNSS_Profiles"), servers("GNSS_Correction_Servers"),
        codes("GroupCodeDefaults"), ts("TS_Profiles"), laser("Farlo_Profiles");
    const std::pair<const char*, FakeSection*> owners[] = {
        {"TargetCollection", &targets}, {"GNSS_Profiles", &gnss}, {"GNSS_Correction_Servers", &servers},
        {"GroupCodeDefaults", &codes},  {"TS_Profiles", &ts},     {"Farlo_Profiles", &laser}};
    for (const auto& [name, owner] : owners)
        ASSERT_EQ(store.RegisterSection(name, owner), 1) << name;
    store.Load(dir.file("Settings.xml"));
    // The instrument profiles too: their owner puts its default profiles in.
    for (FakeSection* f : {&targets, &gnss, &servers, &codes, &ts, &laser}) {
        EXPECT_EQ(f->reads, 1);
        EXPECT_TRUE(f->gotNull);
    }
}

TEST(SettingsStore, UnownedAndUnknownSectionsSurviveAndOwnersMayComeLate)
{
    qvtest::TempFolder dir;
    // The first Farlo section is a known one without an owner, the second a duplicate of it, and
    // Later is a name the store doesn't know. Each takes its own way through the load and the
    // save.
    dir.write("Settings.xml", "<KSettings Version=\"2.2\">"
                              "<Later a=\"1\"><X>1</X></Later>"
                              "<Farlo_Profiles>kept text</Farlo_Profiles>"
                              "<Farlo_Profiles>second copy</Farlo_Profiles>"
                              "<INSTRUMENT><Type>2</Type></INSTRUMENT>"
                              "</KSettings>");
    CSettingsXML store;
    store.Load(dir.file("Settings.xml"));
    EXPECT_TRUE(store.HasKeptSection("Farlo_Profiles"));
    ASSERT_EQ(store.SaveToFile(dir.file("Out.xml")), 1);
    // The store's own four sections are written even though the file held only INSTRUMENT. The
    // first Farlo copy goes to its fixed place after Camera; the unknown section and the duplicate
    // follow at the end in the order they had in the file.
    EXPECT_EQ(rootChildren(dir.read("Out.xml")),
              QStringList({"AsciiOutputSpec", "Offsets", "INSTRUMENT", "Camera", "Farlo_Profiles", "Later", "Farlo_Profiles"}));
    EXPECT_TRUE(dir.read("Out.xml").contains("<Later a=\"1\">"));
    EXPECT_TRUE(dir.read("Out.xml").contains("second copy"));

    // An owner that comes after the load reads the kept section at once...
    FakeSection offsets("Farlo_Profiles");
    ASSERT_EQ(store.RegisterSection("Farlo_Profiles", &offsets), 1);
    EXPECT_EQ(offsets.reads, 1);
    EXPECT_EQ(offsets.text(), "kept text");
    // Once the owner has read the section the kept XML is dropped. Otherwise the next save would
    // have two sources for the same section.
    EXPECT_FALSE(store.HasKeptSection("Farlo_Profiles"));
    // ...and what it holds when it leaves is kept for the next save.
    store.UnregisterSection("Farlo_Profiles");
    // Unregistering makes the owner write its section at that moment, so the store no longer needs
    // the object afterwards.
    EXPECT_TRUE(store.HasKeptSection("Farlo_Profiles"));
    ASSERT_EQ(store.SaveToFile(dir.file("Out.xml")), 1);
    // One write covers both the unregistering and the save after it: the save used the kept XML
    // and did not call the owner that had left.
    EXPECT_EQ(offsets.writes, 1);
    EXPECT_TRUE(dir.read("Out.xml").contains("<Farlo_Profiles>kept text</Farlo_Profiles>"));
}

// Covers a shutdown in which the profiles are destroyed before the store saves. No one calls
// Unregister here; leaving the inner block is enough, and the changes made in memory must not be
// lost.
TEST(SettingsStore, ProfilesThatGoBeforeTheLastSaveAreStillWritten)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml", fixture("Full.xml"));
    CSettingsXML store;
    {
        CInstrumentProfiles profiles;
        profiles.Register(store);
        store.Load(dir.file("Settings.xml"));
        ASSERT_EQ(profiles.TsProfiles().size(), 2u);
        // The new name exists only in memory at this point, so finding it in the output shows that
        // the current state was kept and not the XML that was loaded.
        profiles.TsProfiles()[0]->SetDescription("Renamed demo");
    }
    // A null result shows that the destructor took the profiles off the store, which would
    // otherwise hold a pointer to a dead object.
    EXPECT_EQ(store.GetRegisteredSection("TS_Profiles"), nullptr);
    ASSERT_EQ(store.SaveToFile(dir.file("Out.xml")), 1);
    const QByteArray out = dir.read("Out.xml");
    EXPECT_TRUE(out.contains("<Description>Renamed demo</Description>"));
    EXPECT_TRUE(out.contains("<Description>Robot &amp; yard</Description>"));
    EXPECT_TRUE(out.contains("<Ssid>FARLO-7731</Ssid>"));
}

// A missing file is a normal first start and not a problem: it has its own load state and nothing
// is reported. The hook set with SetAfterLoad still runs once, so code that waits for the load can
// rely on it.
TEST(SettingsStore, MissingFileGivesDefaultsQuietly)
{
    qvtest::TempFolder dir;
    Store s;
    int hookRuns = 0;
    s.store.SetAfterLoad([&] { ++hookRuns; });
    s.store.Load(dir.file("Settings.xml"));
    EXPECT_EQ(s.store.GetLoadState(), CSettingsXML::FileMissing);
    EXPECT_TRUE(s.problems.empty());
    EXPECT_EQ(s.store.GetInstrumentType(), 64);
    EXPECT_EQ(hookRuns, 1);
}

TEST(SettingsStore, DamagedFilesAreKeptAsideAndTheUserIsTold)
{
    const QByteArray full = fixture("Full.xml");
    // The cases fail at different stages: XML cut off in the middle, no bytes at all, bytes that
    // are no XML, and well-formed XML whose root belongs to something else. The garbage needs its
    // length of 18 spelled out, since its first byte is zero and would end a plain C string.
    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"truncated", full.left(full.size() / 2)},
        {"empty", QByteArray()},
        {"garbage", QByteArray("\x00\x01\x02 not xml at all", 18)},
        {"not settings", QByteArray("<?xml version=\"1.0\"?><Project><Name>x</Name></Project>")},
    };
    for (const auto& c : cases) {
        qvtest::TempFolder dir;
        dir.write("Settings.xml", c.bytes);
        Store s;
        s.store.GetBTDevices();
        s.store.Load(dir.file("Settings.xml"));
        EXPECT_EQ(s.store.GetLoadState(), CSettingsXML::FileDamaged) << c.label;
        // Exactly one report per load, so the user is not told twice about the same file.
        ASSERT_EQ(s.problems.size(), 1u) << c.label;
        EXPECT_EQ(s.problems[0].kind, CSettingsProblem::Damaged) << c.label;
        EXPECT_FALSE(s.problems[0].reason.isEmpty()) << c.label;
        const QString copy = s.problems[0].copyPath;
        ASSERT_FALSE(copy.isEmpty()) << c.label;
        // The copy has to be in the same folder as the damaged file, where the user can find it,
        // and byte for byte the same, as the check below shows.
        EXPECT_EQ(QFileInfo(copy).dir(), QFileInfo(dir.file("Settings.xml")).dir()) << c.label;
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.label;
        EXPECT_EQ(kept.readAll(), c.bytes) << c.label;
        // Defaults, not half a tree.
        EXPECT_EQ(s.store.GetInstrumentType(), 64) << c.label;
        EXPECT_EQ(s.store.GetBTDevices()->GetCount(), 0) << c.label;
        // Matters most for the truncated case, whose first half is still good XML up to the cut.
        // None of it may reach the profile owner or the kept sections.
        EXPECT_TRUE(s.profiles.TsProfiles().empty()) << c.label;
        EXPECT_FALSE(s.store.HasKeptSection("TargetCollection")) << c.label;
        // Saving the defaults leaves the copy alone.
        ASSERT_EQ(s.store.SaveToFile(dir.file("Settings.xml")), 1);
        // The copy must have a name of its own, or the save to Settings.xml would have replaced
        // the only remaining data.
        EXPECT_TRUE(QFileInfo::exists(copy)) << c.label;
    }
}

// A folder at the file's path gives a file that exists but can't be read as one. The load state is
// the same as for damaged content; only the kind in the report tells the two apart.
TEST(SettingsStore, UnreadableFileIsMovedAsideAndTheUserIsTold)
{
    qvtest::TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Settings.xml")); // a folder where the file should be
    dir.write("Settings.xml/inside.txt", "user data");
    std::vector<CSettingsProblem> problems;
    CSettingsXML store;
    store.SetProblemReporter([&](const CSettingsProblem& p) { problems.push_back(p); });
    store.Load(dir.file("Settings.xml"));
    EXPECT_EQ(store.GetLoadState(), CSettingsXML::FileDamaged);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, CSettingsProblem::Unreadable);
    ASSERT_FALSE(problems[0].copyPath.isEmpty());
    // The file inside is found under the new path, so the folder was moved with its contents and
    // not emptied or deleted.
    EXPECT_TRUE(QFileInfo::exists(problems[0].copyPath + "/inside.txt"));
    ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
    // The save can only create a regular file here because the load had already freed the name.
    EXPECT_TRUE(QFileInfo(dir.file("Settings.xml")).isFile());
}

TEST(SettingsStore, EightBitFileIsReadAndTheOriginalKept)
{
    qvtest::TempFolder dir;
    // The header claims UTF-8, but E9 and DF are the single Latin-1 bytes for é and ß, and neither
    // is valid UTF-8 before the letter that follows. The second literal is split because a hex
    // escape takes every hex digit after it: without the gap, DF and e would be read as one
    // number.
    const QByteArray latin("<?xml version=\"1.0\" encoding=\"UTF-8\"?><KSettings Version=\"2.2\">"
                           "<Camera><Name>Cam\xE9ra</Name></Camera><Farlo_Profiles>Stra\xDF" "e</Farlo_Profiles></KSettings>");
    dir.write("Settings.xml", latin);
    std::vector<CSettingsProblem> problems;
    CSettingsXML store;
    store.SetProblemReporter([&](const CSettingsProblem& p) { problems.push_back(p); });
    store.Load(dir.file("Settings.xml"));
    // A state of its own, between loaded and damaged: the values are used, yet the user is told
    // and the original bytes are kept, as recoding rests on an assumption about the encoding.
    EXPECT_EQ(store.GetLoadState(), CSettingsXML::LoadedRecoded);
    EXPECT_EQ(store.GetCameraName(), QString::fromUtf8("Caméra"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, CSettingsProblem::Recoded);
    QFile kept(problems[0].copyPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), latin);

    ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
    const QByteArray saved = dir.read("Settings.xml");
    // é is now the two bytes C3 A9, and ß below is C3 9F. The second check covers a section
    // without an owner, so kept XML is recoded along with the values the store reads itself.
    EXPECT_TRUE(saved.contains("Cam\xC3\xA9ra"));
    EXPECT_TRUE(saved.contains("<Farlo_Profiles>Stra\xC3\x9F" "e</Farlo_Profiles>"));
    expectXmllintAccepts(dir.file("Settings.xml"));
}

TEST(SettingsStore, FailedSaveIsReportedAndLeavesTheOldFileWhole)
{
    qvtest::TempFolder dir;
    const QByteArray full = fixture("Full.xml");
    dir.write("Settings.xml", full);
    Store s;
    s.store.Load(dir.file("Settings.xml"));

    // A folder that does not exist.
    EXPECT_EQ(s.store.SaveToFile(dir.file("missing/Settings.xml")), 0);
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].kind, CSettingsProblem::SaveFailed);
    EXPECT_FALSE(s.store.GetLastError().isEmpty());

    // The disk refuses part-way through the new file: the old one stays whole.
    int result = 0;
    {
        // The limit of 512 bytes holds only inside this block. It has to end before the checks,
        // and the assertion on active guards against a run without a limit, where the save would
        // simply succeed.
        qvtest::FileSizeLimit limit(512);
        ASSERT_TRUE(limit.active());
        result = s.store.SaveToFile(dir.file("Settings.xml"));
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.problems.size(), 2u);
    EXPECT_EQ(dir.read("Settings.xml"), full);
    // Hidden files are listed too, so a half-written temporary file left beside the old one would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Settings.xml"}));
}

// This is the one save that leaves the temporary folder and uses the real default path, so the
// test removes the file itself. A Settings.xml already at that path does not survive the test.
TEST(SettingsStore, SaveGoesToTheProgramFolder)
{
    CSettingsXML store;
    EXPECT_TRUE(CSettingsXML::DefaultPath().endsWith("/Settings.xml"));
    ASSERT_EQ(store.Save(), 1);
    EXPECT_TRUE(QFileInfo::exists(CSettingsXML::DefaultPath()));
    QFile::remove(CSettingsXML::DefaultPath());
}

// The collection passes the request to the store that owns it, which writes the whole settings
// file. A collection built with a null owner returns 0 and creates nothing.
TEST(SettingsStore, CollectionSavesThroughItsOwner)
{
    qvtest::TempFolder dir;
    CSettingsXML store;
    EXPECT_EQ(store.GetBTDevices()->SaveOwnerToFile(dir.file("S.xml")), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.file("S.xml")));
    CBTDeviceCollection orphan(nullptr);
    EXPECT_EQ(orphan.SaveOwnerToFile(dir.file("T.xml")), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("T.xml")));
}

} // namespace

#include "platform/resources/ResourceModule.h"

namespace {

TEST(SettingsTexts, EveryTextTheStoreAndDeviceListShowIsInTheModule)
{
    // The module is loaded from a small folder made for the test, holding a version file and the
    // real settings table from the source tree, so an error in that table shows up in Problems.
    qvtest::TempFolder dir;
    dir.write("kvresources/version.txt", "1.0.0.0\n");
    QFile table(QStringLiteral(QV_SOURCE_DIR) + "/resources/kvresources/settings.txt");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    dir.write("kvresources/settings.txt", table.readAll());
    QString error;
    auto module = CResourceModule::Load(dir.file("kvresources"), &error);
    ASSERT_TRUE(module) << error.toStdString();
    EXPECT_TRUE(module->Problems().isEmpty()) << module->Problems().join("\n").toStdString();
    // Each entry gives a text number and how many arguments the code fills in. A text added to the
    // store or the device list needs an entry here to be covered.
    const struct
    {
        int id;
        int arguments;
    } texts[] = {{15895, 0}, {15898, 0}, {15899, 1}, {15900, 0}, {15901, 1}, {15902, 0}, {15903, 1},
                 {15904, 0}, {15919, 0}, {91210, 3}, {91211, 3}, {91212, 2}, {91213, 2}, {91214, 2}};
    for (const auto& t : texts) {
        const QString s = module->GetString(t.id);
        EXPECT_FALSE(s.isEmpty()) << t.id;
        // The pattern turns into %1, %2 and %3 in turn. For 91212 with 2 arguments the first two
        // must occur and %3 must not, so both a lost placeholder and a surplus one fail.
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(s.contains(QStringLiteral("%%1").arg(n)), n <= t.arguments) << t.id << " %" << n;
    }
}

} // namespace

#include "tools/SecretBox.h"

namespace {

// Every secret value contains the word SECRET and nothing else does, so a single search of the
// saved file shows whether one was left in clear. A secret added here also needs a row in the
// table of sealed values below.
const char* const kClearSecrets =
    "<KSettings Version=\"2.2\">"
    "<BTDevices><BTDevice><UserName>R</UserName><Name>N</Name><Address>A1</Address>"
    "<PIN>SECRET-BT-PIN</PIN><Param/></BTDevice></BTDevices>"
    "<GNSS_Profiles><Profile00><Port COMSetting=\"0\"><BluetoothPIN>SECRET-GNSS-PORT</BluetoothPIN></Port>"
    "<Mobile><GSM><PIN>SECRET-SIM-PIN</PIN><PUK>SECRET-SIM-PUK</PUK><Password>SECRET-APN</Password>"
    "<APN>internet</APN></GSM></Mobile>"
    "<NTRIP><Username>surveyor</Username><Password>SECRET-NTRIP</Password></NTRIP></Profile00></GNSS_Profiles>"
    "<GNSS_Correction_Servers><Server00><Username>u</Username><Password>SECRET-SERVER</Password>"
    "</Server00></GNSS_Correction_Servers>"
    "<TS_Profiles><Selected_TS>0</Selected_TS><Selected_Demo>0</Selected_Demo>"
    "<Profile Index=\"0\"><Description>R</Description><Model>65600</Model>"
    "<Port COMSetting=\"0\"><Port>-1</Port><BluetoothPIN>SECRET-TS-PORT</BluetoothPIN></Port></Profile>"
    "</TS_Profiles>"
    "<Farlo_Profiles><Selected_Farlo>0</Selected_Farlo><Profile><Model>536870916</Model>"
    "<Port COMSetting=\"0\"><BluetoothPIN>SECRET-FARLO-PORT</BluetoothPIN></Port></Profile></Farlo_Profiles>"
    "</KSettings>";

QString textAt(const QByteArray& file, const char* path)
{
    TiXmlDocument doc;
    doc.Parse(file.constData());
    TiXmlHandle h(doc.RootElement());
    // Takes the first child with each name, one level per part. A missing step turns the handle
    // null and the rest of the walk stays null, so a wrong path gives an empty string and no
    // crash.
    for (const QString& part : QString::fromLatin1(path).split('/'))
        h = h.FirstChildElement(part.toLatin1().constData());
    return h.ToElement() && h.ToElement()->GetText() ? QString::fromUtf8(h.ToElement()->GetText()) : QString();
}

TEST(SettingsSecrets, OlderClearSecretsAreReadAndWrittenSealed)
{
    // With the owner, the profile objects write the instrument secrets; without it, those sections
    // pass through as kept XML and must come out sealed all the same. The GNSS and server sections
    // have no owner in either pass.
    for (bool withProfiles : {true, false}) {
        qvtest::TempFolder dir;
        dir.write("Settings.xml", kClearSecrets);
        CSettingsXML store;
        CInstrumentProfiles profiles;
        if (withProfiles)
            profiles.Register(store);
        store.Load(dir.file("Settings.xml"));
        ASSERT_EQ(store.GetBTDevices()->GetCount(), 1);
        // The getters give the clear text. Sealing concerns the file alone, and an older file with
        // clear values is read without any conversion step beforehand.
        EXPECT_EQ(store.GetBTDevices()->GetAt(0)->GetPIN(), "SECRET-BT-PIN");
        if (withProfiles) {
            ASSERT_EQ(profiles.TsProfiles().size(), 1u);
            EXPECT_EQ(profiles.TsProfiles()[0]->GetPort(0)->GetBluetoothPIN(), "SECRET-TS-PORT");
        }
        ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
        const QByteArray saved = dir.read("Settings.xml");
        EXPECT_FALSE(saved.contains("SECRET")) << withProfiles << "\n" << saved.constData();
        // Sealing too much would be a fault as well: ordinary values such as the access point and
        // the user name have to stay readable.
        EXPECT_TRUE(saved.contains("<APN>internet</APN>")); // only secrets are sealed
        EXPECT_TRUE(saved.contains("<Username>surveyor</Username>"));

        // Every sealed value opens to what it was.
        const struct
        {
            const char* path;
            const char* clear;
        } sealed[] = {
            {"BTDevices/BTDevice/PIN", "SECRET-BT-PIN"},
            {"GNSS_Profiles/Profile00/Port/BluetoothPIN", "SECRET-GNSS-PORT"},
            {"GNSS_Profiles/Profile00/Mobile/GSM/PIN", "SECRET-SIM-PIN"},
            {"GNSS_Profiles/Profile00/Mobile/GSM/PUK", "SECRET-SIM-PUK"},
            {"GNSS_Profiles/Profile00/Mobile/GSM/Password", "SECRET-APN"},
            {"GNSS_Profiles/Profile00/NTRIP/Password", "SECRET-NTRIP"},
            {"GNSS_Correction_Servers/Server00/Password", "SECRET-SERVER"},
            {"TS_Profiles/Profile/Port/BluetoothPIN", "SECRET-TS-PORT"},
            {"Farlo_Profiles/Profile/Port/BluetoothPIN", "SECRET-FARLO-PORT"},
        };
        for (const auto& s : sealed) {
            // The search above only proves that the clear text is gone. Reading each value at its
            // own path proves that it is still there and opens to the right secret, not to that of
            // a neighbour.
            const QString stored = textAt(saved, s.path);
            EXPECT_TRUE(CSecretBox::IsProtected(stored)) << s.path;
            EXPECT_EQ(CSecretBox::Unprotect(stored), s.clear) << s.path;
        }

        // And the next run reads them back.
        CSettingsXML again;
        CInstrumentProfiles profilesAgain;
        // The owner is registered in both passes. After the pass without profiles, this shows that
        // an owner can open secrets which were sealed while their section was only kept XML.
        profilesAgain.Register(again);
        again.Load(dir.file("Settings.xml"));
        EXPECT_EQ(again.GetBTDevices()->GetAt(0)->GetPIN(), "SECRET-BT-PIN");
        ASSERT_EQ(profilesAgain.TsProfiles().size(), 1u);
        EXPECT_EQ(profilesAgain.TsProfiles()[0]->GetPort(0)->GetBluetoothPIN(), "SECRET-TS-PORT");
        ASSERT_EQ(profilesAgain.FarloProfiles().size(), 1u);
        EXPECT_EQ(profilesAgain.FarloProfiles()[0]->GetPort(0)->GetBluetoothPIN(), "SECRET-FARLO-PORT");
    }
}

} // namespace

// Unlike a registered section, which belongs to the caller, an adopted one belongs to the store:
// it can't be unregistered or replaced and is deleted together with the store.
TEST(SettingsStore, AnAdoptedSectionLivesAndDiesWithTheStore)
{
    // Counts the sections alive, so the test sees the store delete its own.
    struct Counted : settingstest::FakeSection
    {
        // The counter is held by reference and lowered in the destructor, so it must outlive the
        // store. That is why it is declared outside the inner block.
        explicit Counted(int& alive) : FakeSection("GroupCodeDefaults"), m_alive(alive) { ++m_alive; }
        ~Counted() override { --m_alive; }
        int& m_alive;
    };
    qvtest::TempFolder dir;
    dir.write("Settings.xml", "<KSettings Version=\"2.2\"><GroupCodeDefaults>kept</GroupCodeDefaults></KSettings>");
    int alive = 0;
    {
        CSettingsXML store;
        store.Load(dir.file("Settings.xml"));
        auto section = std::make_unique<Counted>(alive);
        // The bare pointer is taken before the move, which leaves the unique_ptr empty. It stays
        // usable as long as the store lives.
        Counted* adopted = section.get();
        ASSERT_EQ(store.AdoptSection("GroupCodeDefaults", std::move(section)), 1);
        // The kept copy is read at once, as for a registered owner.
        EXPECT_EQ(adopted->text(), "kept");
        EXPECT_FALSE(store.HasKeptSection("GroupCodeDefaults"));
        // For a registered owner this call would write the section out and drop the owner. For the
        // adopted one it changes nothing, as the next check shows.
        store.UnregisterSection("GroupCodeDefaults");
        EXPECT_EQ(store.GetRegisteredSection("GroupCodeDefaults"), adopted);
        FakeSection other("GroupCodeDefaults");
        EXPECT_EQ(store.RegisterSection("GroupCodeDefaults", &other), 0);
        EXPECT_EQ(store.GetRegisteredSection("GroupCodeDefaults"), adopted);
        // A section the store keeps itself is no section to adopt.
        EXPECT_EQ(store.AdoptSection("BTDevices", std::make_unique<Counted>(alive)), 0);
        // The count was 2 for a moment while the refused section existed. It is back at 1, so a
        // refused section is deleted and does not leak.
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}
