/*
 * Checks the target list without a dialog: reading it from XML, writing it, and its life as a
 * section of the settings store. Reader cases parse literal text and compare chosen targets field
 * by field; writer tests compare bytes or feed the output to the reader again; store tests mostly
 * go through files in a temporary folder. The number 46 runs through them: a read first lays down
 * that many built-in targets, then elements matching one by name and family change it in place,
 * and new ones are appended from index 46.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <functional>
#include <tinyxml.h>

#include "TargetTestSupport.h"
#include "support/TestSupport.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/InstrumentProfiles.h"
#include "ui/settings/SettingsTestSupport.h"
#include "ui/settings/SettingsXML.h"
#include "ui/settings/XmlSupport.h"

namespace {

using targettest::indexOf;
using targettest::TargetApp;

// The list after reading the TargetCollection element of the text (none when
// the text has none).
CTargetCollection readSection(const char* xml, double version)
{
    TiXmlDocument doc;
    doc.Parse(xml, nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(doc.Error()) << xml;
    CTargetCollection list;
    // Set to something other than the initial 0, so that the cases can tell that Read leaves the
    // current index alone.
    list.SetCurrentForesightIndex(3);
    // Without the element this passes null. Read still returns 1 and leaves the built-in targets
    // in the list.
    EXPECT_EQ(list.Read(doc.FirstChildElement("TargetCollection"), version), 1);
    return list;
}

const CTarget* find(CTargetCollection& list, const char* name, int family)
{
    // The result points into the list, or is null when no target has this name in this family. It
    // must not be used after the list is gone.
    const int i = indexOf(list, QString::fromUtf8(name), family);
    return i < 0 ? nullptr : list.GetAt(i);
}

// The cases fill this by position, so the order of the fields matters. Family stands for the
// Manufacturer attribute and kind for the Icon or PrismDefine element.
struct Expect
{
    const char* name;
    int family, type;
    double height, constant;
    int kind, define, edm;
};

void expectTarget(CTargetCollection& list, const Expect& e, const std::string& where)
{
    const CTarget* t = find(list, e.name, e.family);
    // A missing target ends only this function, so the caller goes on with the remaining targets
    // of the case.
    ASSERT_NE(t, nullptr) << where << ": " << e.name;
    EXPECT_EQ(t->GetType(), e.type) << where << ": " << e.name;
    EXPECT_DOUBLE_EQ(t->GetHeight(), e.height) << where << ": " << e.name;
    EXPECT_DOUBLE_EQ(t->GetPrismConstant(), e.constant) << where << ": " << e.name;
    EXPECT_EQ(t->GetKind(), e.kind) << where << ": " << e.name;
    EXPECT_EQ(t->GetDefine(), e.define) << where << ": " << e.name;
    EXPECT_EQ(t->GetEdmMode(), e.edm) << where << ": " << e.name;
}

TEST(TargetReader, Cases)
{
    struct Case
    {
        const char* what;
        const char* xml;
        // Version 0.0 selects the legacy layout. There the type is a word: RL in either letter
        // case gives 1, TAPE gives 2, and the text "2" gives 0. PrismDefine 3.7 becomes kind 3,
        // while Manufacturer, Height, Icon, Define and EdmMode are passed over. An element with
        // IsTolvane set to 1 is dropped, so the four elements of that case give 46 + 3 = 49.
        double version;
        // The size of the whole list: 46 means that elements only changed built-in targets or were
        // skipped, 47 that one was appended.
        int count;
        // Only the targets named here are compared. With none, the case checks the count, the
        // names and the current index.
        std::vector<Expect> expected;
    };
    // A missing key takes the empty target's value: type 0, height 0, constant 0, kind 4, define
    // 9, EDM mode -1. Values out of range do the same: type 3 stays 0, kind 10 stays 4, and
    // manufacturer 9 becomes family 0. Numbers are cut toward zero, so EDM mode 2.9 reads as 2 and
    // -1.7 as -1. Text reads as its leading number or 0, so "  7 mm" is 7. For a family 1 built-in
    // only height and EDM mode are taken, and its constant stays 23.1 although the file says 99.
    const Case cases[] = {
        {"no section", "<KSettings/>", 2.2, 46, {{"Default Prism", 0, 0, 0, 0, 1, 9, -1}}},
        {"empty section", "<TargetCollection/>", 2.2, 46, {}},
        {"user target, every key",
         "<TargetCollection><Target Name=\"Stake Prism\" Manufacturer=\"0\"><Type>0</Type><Height>1.500000</Height>"
         "<PrismConstant>30.000000</PrismConstant><Icon>4</Icon><Define>9</Define><EdmMode>2</EdmMode></Target>"
         "</TargetCollection>",
         2.2, 47, {{"Stake Prism", 0, 0, 1.5, 30.0, 4, 9, 2}}},
        {"family 1 built-in: height and EDM mode only",
         "<TargetCollection><Target Name=\"Tolvane 360 Prism\" Manufacturer=\"1\"><Type>2</Type><Height>2.0</Height>"
         "<PrismConstant>99</PrismConstant><Icon>7</Icon><Define>5</Define><EdmMode>1</EdmMode></Target>"
         "</TargetCollection>",
         2.2, 46, {{"Tolvane 360 Prism", 1, 0, 2.0, 23.1, 0, 3, 1}}},
        {"generic and family 5 slot: everything",
         "<TargetCollection><Target Name=\"Default Prism\" Manufacturer=\"0\"><Type>0</Type><Height>1.1</Height>"
         "<PrismConstant>12.5</PrismConstant><Icon>3</Icon><Define>9</Define><EdmMode>0</EdmMode></Target>"
         "<Target Name=\"Tolvane User2\" Manufacturer=\"5\"><Type>2</Type><Height>0.3</Height>"
         "<PrismConstant>40</PrismConstant><Icon>4</Icon><Define>5</Define><EdmMode>3</EdmMode></Target>"
         "</TargetCollection>",
         2.2, 46, {{"Default Prism", 0, 0, 1.1, 12.5, 3, 9, 0}, {"Tolvane User2", 5, 2, 0.3, 40.0, 4, 5, 3}}},
        {"family 6 with and without a family 1 name",
         "<TargetCollection><Target Name=\"Tolvane Round Prism\" Manufacturer=\"6\"><Height>1.7</Height>"
         "<PrismConstant>5</PrismConstant><EdmMode>1</EdmMode></Target>"
         "<Target Name=\"Reflective Tape\" Manufacturer=\"6\"><Type>2</Type><Height>0.0</Height>"
         "<PrismConstant>31</PrismConstant><Icon>6</Icon><Define>2</Define><EdmMode>2</EdmMode></Target>"
         "</TargetCollection>",
         2.2, 46, {{"Tolvane Round Prism", 6, 0, 1.7, 0.0, 1, 0, 1}, {"Reflective Tape", 6, 2, 0.0, 31.0, 6, 2, 2}}},
        {"another letter case is another target",
         "<TargetCollection><Target Name=\"default prism\" Manufacturer=\"0\"><PrismConstant>3</PrismConstant>"
         "</Target></TargetCollection>",
         2.2, 47, {{"default prism", 0, 0, 0, 3.0, 4, 9, -1}, {"Default Prism", 0, 0, 0, 0, 1, 9, -1}}},
        {"PrismDefine wins over Icon",
         "<TargetCollection><Target Name=\"K\"><Icon>2</Icon><PrismDefine>5</PrismDefine></Target></TargetCollection>",
         2.2, 47, {{"K", 0, 0, 0, 0, 5, 9, -1}}},
        {"refused values keep the empty target's",
         "<TargetCollection><Target Name=\"Nine\" Manufacturer=\"9\"><Type>3</Type><Icon>10</Icon>"
         "<EdmMode>2.9</EdmMode></Target><Target Name=\"Neg\" Manufacturer=\"-1\"><Type>-1</Type><Icon>-2</Icon>"
         "<EdmMode>-1.7</EdmMode></Target></TargetCollection>",
         2.2, 48, {{"Nine", 0, 0, 0, 0, 4, 9, 2}, {"Neg", 0, 0, 0, 0, 4, 9, -1}}},
        {"non-numeric texts read as 0",
         "<TargetCollection><Target Name=\"Words\" Manufacturer=\"one\"><Type>abc</Type><Height>high</Height>"
         "<PrismConstant>x1</PrismConstant><Icon/><Define>  7 mm</Define><EdmMode>fast</EdmMode></Target>"
         "</TargetCollection>",
         2.2, 47, {{"Words", 0, 0, 0, 0, 0, 7, 0}}},
        {"a missing key after a full element takes the empty target's value",
         "<TargetCollection><Target Name=\"First\" Manufacturer=\"0\"><Type>1</Type><Height>1.5</Height>"
         "<PrismConstant>20</PrismConstant><Icon>3</Icon><Define>7</Define><EdmMode>3</EdmMode></Target>"
         "<Target Name=\"Second\" Manufacturer=\"0\"/></TargetCollection>",
         2.2, 48, {{"First", 0, 1, 1.5, 20.0, 3, 7, 3}, {"Second", 0, 0, 0, 0, 4, 9, -1}}},
        {"bad names first and in the middle are skipped",
         "<TargetCollection><Target Name=\"a/b\"><Height>9</Height></Target>"
         "<Target Name=\"Good1\"><Height>1.0</Height><Define>1</Define></Target>"
         "<Target><Height>8</Height><Define>8</Define></Target><Target Name=\"  \"><Define>8</Define></Target>"
         "<Target Name=\"Good2\"><Height>2.0</Height></Target></TargetCollection>",
         2.2, 48, {{"Good1", 0, 0, 1.0, 0, 4, 1, -1}, {"Good2", 0, 0, 2.0, 0, 4, 9, -1}}},
        {"names: trimmed, any length, non-ASCII",
         "<TargetCollection><Target Name=\" Seventeen chars!! \"/><Target Name=\"Prisma Süd\"/></TargetCollection>",
         2.2, 48, {{"Seventeen chars!!", 0, 0, 0, 0, 4, 9, -1}, {"Prisma Süd", 0, 0, 0, 0, 4, 9, -1}}},
        {"unknown children are ignored",
         "<TargetCollection><Note>x</Note><Target Name=\"U\"><Colour>red</Colour><Height>0.5</Height></Target>"
         "<Targets Name=\"Other\"/></TargetCollection>",
         2.2, 47, {{"U", 0, 0, 0.5, 0, 4, 9, -1}}},
        {"legacy layout",
         "<TargetCollection><Target Name=\"Old Tolvane\" IsTolvane=\"1\"><Type>RL</Type></Target>"
         "<Target Name=\"Low\" IsTolvane=\"0\" Manufacturer=\"1\"><Type>rl</Type><PrismConstant>-3.5</PrismConstant>"
         "<PrismDefine>3.7</PrismDefine><Height>1.2</Height><Icon>8</Icon><Define>4</Define><EdmMode>2</EdmMode>"
         "</Target><Target Name=\"Sticky\"><Type>TAPE</Type></Target><Target Name=\"Plain\"><Type>2</Type></Target>"
         "</TargetCollection>",
         0.0, 49,
         {{"Low", 0, 1, 0, -3.5, 3, 9, -1}, {"Sticky", 0, 2, 0, 0, 4, 9, -1}, {"Plain", 0, 0, 0, 0, 4, 9, -1}}},
    };
    for (const Case& c : cases) {
        CTargetCollection list = readSection(c.xml, c.version);
        EXPECT_EQ(list.GetCount(), c.count) << c.what;
        for (const Expect& e : c.expected)
            expectTarget(list, e, c.what);
        // A skipped element must not leave a nameless target behind, whatever its place among the
        // others.
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_FALSE(list.GetAt(i)->GetName().isEmpty()) << c.what << ' ' << i;
        // The current indexes are not part of the section.
        EXPECT_EQ(list.GetCurrentForesightIndex(), 3) << c.what;
    }
    // The legacy target of the old instrument list is gone.
    CTargetCollection legacy = readSection(cases[std::size(cases) - 1].xml, 0.0);
    EXPECT_EQ(indexOf(legacy, QStringLiteral("Old Tolvane"), 0), -1);
}

// A list as a written section, printed as the file printer prints it.
QByteArray written(const CTargetCollection& list)
{
    TiXmlDocument doc;
    // LinkEndChild hands the element to the document, which deletes it. It must therefore be
    // created with new and not be deleted here.
    auto* root = new TiXmlElement("KSettings");
    doc.LinkEndChild(root);
    // Write reports 1 when it added a section and 0 for an empty list, to which it adds nothing.
    EXPECT_EQ(list.Write(root), list.GetCount() ? 1 : 0);
    return qvxml::PrintDocument(doc);
}

TEST(TargetWriter, ThreeTargetsByteForByte)
{
    CTargetCollection list;
    // Type, kind, define, constant and family follow the name. Height and EDM mode are not
    // arguments, so this target is written with 0.000000 and -1.
    CTarget a(QStringLiteral("Default Prism"), 0, 1, 9, 0.0, 0);
    CTarget b(QStringLiteral("Tolvane 360 Prism"), 0, 0, 3, 23.1, 1);
    b.SetHeight(1.8);
    b.SetEdmMode(4);
    CTarget c(QStringLiteral("Pole & Süd"), 2, 6, 2, 34.4, 0);
    // Too small for the six decimals written: it is rounded to zero but keeps its sign, hence the
    // -0.000000 below.
    c.SetHeight(-0.0000004);
    for (const CTarget* t : {&a, &b, &c})
        list.AddTarget(t);
    // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
    // and the d of the name is one. The ampersand comes out as an entity and the umlaut as its two
    // UTF-8 bytes.
    const QByteArray expected =
        "<KSettings>\n"
        "    <TargetCollection>\n"
        "        <Target Name=\"Default Prism\" Manufacturer=\"0\">\n"
        "            <Type>0</Type>\n"
        "            <Height>0.000000</Height>\n"
        "            <PrismConstant>0.000000</PrismConstant>\n"
        "            <Icon>1</Icon>\n"
        "            <Define>9</Define>\n"
        "            <EdmMode>-1</EdmMode>\n"
        "        </Target>\n"
        "        <Target Name=\"Tolvane 360 Prism\" Manufacturer=\"1\">\n"
        "            <Type>0</Type>\n"
        "            <Height>1.800000</Height>\n"
        "            <PrismConstant>23.100000</PrismConstant>\n"
        "            <Icon>0</Icon>\n"
        "            <Define>3</Define>\n"
        "            <EdmMode>4</EdmMode>\n"
        "        </Target>\n"
        "        <Target Name=\"Pole &amp; S\xc3\xbc" "d\" Manufacturer=\"0\">\n"
        "            <Type>2</Type>\n"
        "            <Height>-0.000000</Height>\n"
        "            <PrismConstant>34.400000</PrismConstant>\n"
        "            <Icon>6</Icon>\n"
        "            <Define>2</Define>\n"
        "            <EdmMode>-1</EdmMode>\n"
        "        </Target>\n"
        "    </TargetCollection>\n"
        "</KSettings>\n";
    EXPECT_EQ(written(list), expected);

    // Nothing at all for an empty list.
    EXPECT_EQ(written(CTargetCollection()), QByteArray("<KSettings />\n"));
}

TEST(TargetWriter, WriteThenReadKeepsWhatTheUserMayChange)
{
    CTargetCollection list;
    // The indexes used below are places in the built-in table, so a change in its order would move
    // them to other targets.
    list.AddBuiltInTargets();
    list.GetAt(3)->SetHeight(1.25);         // family 1: height and EDM survive
    list.GetAt(3)->SetEdmMode(5);
    list.GetAt(3)->SetPrismConstant(1.0);   // ... its constant does not
    list.GetAt(0)->SetPrismConstant(12.0);  // generic: all survives
    // Name and family together identify a target. Once renamed, this slot no longer matches the
    // table when read.
    list.GetAt(36)->SetName(QStringLiteral("My Slot")); // family 5 slot "Tolvane User2"
    list.GetAt(36)->SetPrismConstant(-4.0);
    list.GetAt(42)->SetPrismConstant(31.5); // family 6 "Reflective Tape": family 1 lacks the name
    list.GetAt(40)->SetPrismConstant(2.0);  // family 6 "Tolvane Round Prism": family 1 has it
    const CTarget mine(QStringLiteral("Prisma Süd"), 0, 4, 9, 17.5, 0);
    list.AddTarget(&mine);
    // The first index after the 46 built-in targets, so this is the user target just added.
    list.GetAt(46)->SetHeight(2.5);
    list.GetAt(46)->SetEdmMode(1);

    TiXmlDocument doc;
    auto* root = new TiXmlElement("KSettings");
    doc.LinkEndChild(root);
    ASSERT_EQ(list.Write(root), 1);
    CTargetCollection back;
    ASSERT_EQ(back.Read(root->FirstChildElement("TargetCollection"), 2.2), 1);

    // The renamed slot comes back as a new user target beside the table's slot.
    ASSERT_EQ(back.GetCount(), 48);
    EXPECT_EQ(back.GetAt(3)->GetHeight(), 1.25);
    EXPECT_EQ(back.GetAt(3)->GetEdmMode(), 5);
    // The changed 1.0 was written, but the reader takes no constant for a family 1 target and
    // leaves the table's 23.1.
    EXPECT_DOUBLE_EQ(back.GetAt(3)->GetPrismConstant(), 23.1);
    EXPECT_EQ(back.GetAt(0)->GetPrismConstant(), 12.0);
    EXPECT_DOUBLE_EQ(back.GetAt(42)->GetPrismConstant(), 31.5);
    // Here too the file holds 2.0, but family 1 has the same name, so the table's 0.0 stands.
    // "Reflective Tape" above has no such namesake and keeps its 31.5.
    EXPECT_DOUBLE_EQ(back.GetAt(40)->GetPrismConstant(), 0.0);
    // The table's own slot is back under its built-in name, since no element in the file matched
    // it.
    EXPECT_EQ(back.GetAt(36)->GetName(), QStringLiteral("Tolvane User2"));
    const CTarget* slot = find(back, "My Slot", 5);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetPrismConstant(), -4.0);
    const CTarget* user = find(back, "Prisma Süd", 0);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetHeight(), 2.5);
    EXPECT_EQ(user->GetEdmMode(), 1);
    EXPECT_EQ(user->GetPrismConstant(), 17.5);
    // From then on a write and a read change nothing.
    TiXmlDocument second;
    second.Parse(written(back).constData(), nullptr, TIXML_ENCODING_UTF8);
    CTargetCollection again;
    again.Read(second.RootElement()->FirstChildElement("TargetCollection"), 2.2);
    // The comparison starts from the list read back and not from the first one, whose refused
    // constants and renamed slot already changed in the first round.
    EXPECT_EQ(written(again), written(back));
}

// A store as the program has one: the profile owner registered, problems kept.
struct Store
{
    // The constructor body runs after all members exist, so the reporter can use problems although
    // it is declared last. The reporter is set before the owner is registered and captures this
    // object's address, so a Store must stay where it was made.
    Store()
    {
        store.SetProblemReporter([this](const CSettingsProblem& p) { problems.push_back(p); });
        profiles.Register(store);
    }
    CSettingsXML store;
    CInstrumentProfiles profiles;
    std::vector<CSettingsProblem> problems;
};

TEST(TargetStore, TheStoreOwnsTheOneListMadeOnFirstUse)
{
    CSettingsXML store;
    // The first request creates the list and registers it as a section. Later requests, and the
    // lookup by section name, give the same pointer.
    CTargetCollection* list = store.GetTargetCollection();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(store.GetTargetCollection(), list);
    EXPECT_EQ(list->GetOwner(), &store);
    EXPECT_EQ(list->GetCount(), 0); // empty until a load
    EXPECT_EQ(list->GetCurrentForesightIndex(), 0);
    EXPECT_EQ(list->GetCurrentBacksightIndex(), 0);
    EXPECT_EQ(store.GetRegisteredSection(QStringLiteral("TargetCollection")), list);
    // Owned: nobody takes the section away.
    store.UnregisterSection(QStringLiteral("TargetCollection"));
    EXPECT_EQ(store.GetTargetCollection(), list);
    settingstest::FakeSection other("TargetCollection");
    // The name is already taken by the store's own list, so the registration is refused with 0 and
    // the fake section never replaces it.
    EXPECT_EQ(store.RegisterSection(QStringLiteral("TargetCollection"), &other), 0);
    EXPECT_EQ(store.GetTargetCollection(), list);

    // Without a file the list holds the built-in targets.
    qvtest::TempFolder dir;
    // The file does not exist. The load fills the list already handed out, so a pointer taken
    // earlier stays valid.
    store.Load(dir.file("Settings.xml"));
    EXPECT_EQ(list->GetCount(), 46);
}

TEST(TargetStore, AListAskedForAfterTheLoadReadsWhatTheLoadKept)
{
    qvtest::TempFolder dir;
    dir.write("Settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<KSettings Version=\"2.2\">"
                              "<TargetCollection><Target Name=\"Late\" Manufacturer=\"0\"><Height>0.7</Height>"
                              "</Target></TargetCollection></KSettings>");
    Store s;
    // Nobody has asked for the list yet, so the store keeps the section's content aside instead of
    // reading it into targets.
    s.store.Load(dir.file("Settings.xml"));
    EXPECT_TRUE(s.store.HasKeptSection(QStringLiteral("TargetCollection")));
    // Making the list uses up the kept section: the new list reads it at once, and the store no
    // longer holds it afterwards.
    CTargetCollection* list = s.store.GetTargetCollection();
    EXPECT_FALSE(s.store.HasKeptSection(QStringLiteral("TargetCollection")));
    ASSERT_EQ(list->GetCount(), 47);
    EXPECT_EQ(list->GetAt(46)->GetHeight(), 0.7);

    // A file without the section: the built-in targets.
    dir.write("Settings.xml", "<KSettings Version=\"2.2\"><INSTRUMENT><Type>2</Type></INSTRUMENT></KSettings>");
    // A new store is needed, because the first one already has its list and would not go through
    // the late path again.
    Store t;
    t.store.Load(dir.file("Settings.xml"));
    EXPECT_EQ(t.store.GetTargetCollection()->GetCount(), 46);
}

TEST(TargetStore, SaveWritesTheTargetsFirstInUtf8AndLoadReadsThemBack)
{
    qvtest::TempFolder dir;
    const QString path = dir.file("Settings.xml");
    {
        // This store ends with the block, so the one below can get its values only from the file.
        Store s;
        CTargetCollection* list = s.store.GetTargetCollection();
        // Loading the missing file supplies the built-in targets. Without it the list would be
        // empty, with no target at index 5 and the user target not at 46.
        s.store.Load(path);
        const CTarget mine(QStringLiteral("Prisma Süd"), 0, 4, 9, 30.0, 0);
        list->AddTarget(&mine);
        list->GetAt(5)->SetHeight(1.65);
        ASSERT_EQ(s.store.SaveToFile(path), 1);
    }
    const QByteArray bytes = dir.read("Settings.xml");
    // The first child is looked up in the written bytes, so this checks the order of sections in
    // the file itself.
    EXPECT_EQ(settingstest::rootChildren(bytes).value(0), QStringLiteral("TargetCollection"));
    EXPECT_TRUE(bytes.contains("Name=\"Prisma S\xc3\xbc" "d\""));
    // The decoder works only when its result is turned into a QString, so that conversion has to
    // come before the question about errors.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    EXPECT_FALSE(utf8.hasError());
    bool available = false;
    // Runs an external checker that may not be installed. Its complaint counts only when available
    // was set.
    const QString complaint = settingstest::xmllintComplaint(path, &available);
    if (available) {
        EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
    }

    Store back;
    // The list is requested before the load here, so it is filled by the load itself and not from
    // a kept section.
    CTargetCollection* list = back.store.GetTargetCollection();
    back.store.Load(path);
    EXPECT_TRUE(back.problems.empty());
    ASSERT_EQ(list->GetCount(), 47);
    EXPECT_EQ(list->GetAt(46)->GetName(), QStringLiteral("Prisma Süd"));
    EXPECT_EQ(list->GetAt(5)->GetHeight(), 1.65);
    // The skip comes last so that every other check has run. It only marks that the external one
    // did not.
    if (!available)
        GTEST_SKIP() << "xmllint is not installed";
}

TEST(TargetStore, AnOlderEightBitFileKeepsItsNamesAndIsWrittenAsUtf8)
{
    qvtest::TempFolder dir;
    // The file has no XML declaration, and \xfc is the umlaut as a single Latin-1 byte, which is
    // not valid UTF-8. The reader has to recognise this and convert the name.
    dir.write("Settings.xml", "<KSettings Version=\"2.2\"><TargetCollection>"
                              "<Target Name=\"Prisma S\xfc" "d\" Manufacturer=\"0\"><Height>1.0</Height></Target>"
                              "</TargetCollection></KSettings>");
    Store s;
    CTargetCollection* list = s.store.GetTargetCollection();
    s.store.Load(dir.file("Settings.xml"));
    ASSERT_EQ(list->GetCount(), 47);
    EXPECT_EQ(list->GetAt(46)->GetName(), QStringLiteral("Prisma Süd"));
    // Saved under another name, so the old bytes stay apart from the result. The single byte \xfc
    // must come out as the pair \xc3\xbc.
    ASSERT_EQ(s.store.SaveToFile(dir.file("Out.xml")), 1);
    EXPECT_TRUE(dir.read("Out.xml").contains("Name=\"Prisma S\xc3\xbc" "d\""));
}

TEST(TargetStore, BadTargetsLeaveTheRestOfTheFileAsItWas)
{
    // The fixture's target section is in no layout the reader knows (names
    // are elements): every target is skipped, the built-in ones stand, and
    // every other section comes back byte for byte.
    QFile f(qvtest::dataFile(QStringLiteral("settings/Full.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    qvtest::TempFolder dir;
    dir.write("Settings.xml", original);
    Store s;
    // Asking for the list before the load makes it the reader of the target section. Otherwise the
    // section would only be kept and its targets never tried.
    CTargetCollection* list = s.store.GetTargetCollection();
    s.store.Load(dir.file("Settings.xml"));
    // Skipping the elements is not reported as a problem.
    EXPECT_TRUE(s.problems.empty());
    EXPECT_EQ(list->GetCount(), 46);
    ASSERT_EQ(s.store.SaveToFile(dir.file("Out.xml")), 1);
    const QByteArray out = dir.read("Out.xml");

    // Cuts the section out, from the indentation of its opening tag through the line end after its
    // closing tag. It takes the text by value because remove changes it, and both files must use
    // the same four-space indentation.
    auto withoutTargets = [](QByteArray text) {
        const qsizetype from = text.indexOf("    <TargetCollection");
        const qsizetype to = text.indexOf("</TargetCollection>\n");
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns one.
        EXPECT_GE(from, 0);
        EXPECT_GT(to, from);
        // sizeof counts the terminating zero, so one is taken off: 21 - 1 = 20 characters of
        // closing tag and line end.
        return text.remove(from, to + qsizetype(sizeof "</TargetCollection>\n" - 1) - from);
    };
    EXPECT_EQ(withoutTargets(out), withoutTargets(original));
}

TEST(TargetStore, TheProgramListIsTheAppStoresList)
{
    TargetApp app;
    // With no store in the program object there is no list, and the lookup gives null instead of
    // creating one.
    EXPECT_EQ(CTargetCollection::GetProgramCollection(), nullptr);
    CSettingsXML store;
    app.store = &store;
    // The earlier null was not remembered: the lookup goes through the program object again and
    // finds the list of the store it now has.
    EXPECT_EQ(CTargetCollection::GetProgramCollection(), store.GetTargetCollection());
}

} // namespace
