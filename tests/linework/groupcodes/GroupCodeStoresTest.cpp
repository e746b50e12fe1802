// Group codes in Settings.xml and in the project settings file, and the
// figure links seen through the code buttons' second line.
#include "linework/groupcodes/GroupCodes.h"

#include <gtest/gtest.h>

#include "design/DesignHost.h"
#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"
#include "tools/IniConfig.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/CFiguresBase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <tinyxml.h>

using namespace groupcodes;

namespace {

// The resources come from the source tree through QV_SOURCE_DIR, so the expected texts don't
// depend on an installed program. GroupCodeProjectFile::SetUp asserts that the module was loaded
// before it goes on.
class TextApp : public CQVBaseApp
{
public:
    TextApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }

private:
    std::unique_ptr<CResourceModule> m_module;
};

// A figure store without a table, as the open project's.
class Figures : public CFiguresBase
{
public:
    // Gives back the figure put on the list, so that a test can mark that very one as ended or
    // delete it later. The number is narrowed to short, the type of the field.
    FigInfo* add(int number, const QString& name)
    {
        auto* f = new FigInfo;
        f->number = short(number);
        f->name = name;
        addToList(f);
        return f;
    }
};

class Project : public DesignHost
{
public:
    // Not owned. It may be null, which stands for having no figures to look up;
    // FigureLinksFollowTheFigures sets it so halfway.
    CFiguresBase* figures = nullptr;
    CFiguresBase* jobFigures() const override { return figures; }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Truncate lets a test write the same path twice without leftovers of a longer first text. The
    // file closes when f goes out of scope, so the bytes are out before a reader opens the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Everything the two files keep of a set, in one comparable text.
QString describe(const CGroupCodeEngine& e, bool withState)
{
    // Each group gives one line: name, pattern, panel flag and raw current index in brackets, then
    // code/toggle/figure for each item, as in "[Trees p3 s1 c1] OAK/1/30 ASH/1/2". Without the
    // state the same group reads "[Trees p3 s1] OAK/1 ASH/1", since Settings.xml holds neither
    // indexes nor figure numbers.
    QString out;
    for (int g = 0; g < e.Groups().GetGroupCount(); ++g) {
        CGroupCodeGroup* group = e.Groups().GetGroupAt(g);
        out += QString("[%1 p%2 s%3").arg(group->GetName()).arg(group->GetCodePattern()).arg(group->GetShowPanel());
        if (withState)
            out += QString(" c%1").arg(group->CurrentIndexRaw());
        out += "]";
        for (int i = 0; i < group->GetItemCount(); ++i) {
            const CGroupCodeItem* item = group->GetItemAt(i);
            out += QString(" %1/%2").arg(item->GetCode()).arg(item->GetLineToggle());
            if (withState)
                out += QString("/%1").arg(item->GetFigureNumber());
        }
        out += "\n";
    }
    if (withState)
        out += QString("active %1").arg(e.Groups().GetCurrentIndex());
    return out;
}

// An edited set that uses every field and the characters XML must escape.
CGroupCodeEngine editedSet()
{
    // Four built-in groups less one plus the new one make four again. If AddGroup refuses the
    // name, the set comes back with three, which is why the callers assert a count of 4 before
    // they rely on it.
    CGroupCodeEngine e;
    e.LoadDefaultCodes();
    e.Groups().DeleteGroup(1);
    CGroupCodeGroup* g = nullptr;
    // Names cannot hold XML's special characters; codes can.
    if (!e.Groups().AddGroup("Kerb+Gutter=\u00e9", &g))
        return e;
    g->SetCodePattern(4);
    g->SetShowPanel(1);
    g->AddItem("<TOP&>", 3);
    g->AddItem("B'K \u00fc", 2);
    g->AddItem("FL", 0);
    // The figure number is the third field of an item in the project file: this code with toggle 2
    // must come out as "Item02=B'K ü,2,17".
    g->GetItemAt(1)->SetFigure(17, g);
    g->SetCurrentIndex(2);
    e.Groups().GetGroupAt(0)->SetCodePattern(9);
    e.Groups().SetCurrentGroup(1);
    return e;
}

QString xmllint(const QString& path, bool* available)
{
    // An empty result means either that the file is well-formed or that the tool isn't there; only
    // *available tells the two apart, so a caller has to look at both.
    const QString tool = QStandardPaths::findExecutable("xmllint");
    *available = !tool.isEmpty();
    if (!*available)
        return {};
    QProcess p;
    p.start(tool, {"--noout", path});
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

int writeIni(const QString& path, const CGroupCodeEngine& e)
{
    // The config_ functions share one set of groups and one file name across the program. Emptying
    // it before and after keeps the groups of one call out of the next.
    config_freeAll();
    config_setIniFileName(path);
    // The order counts: open the file, let the engine put in its groups, then write them all out.
    // A step that fails stops the ones after it and makes the result 0, while closing and freeing
    // below run either way.
    int ok = config_openIniFileForWrite() && e.WriteIni() && config_wrtAllGroupsToIniFile();
    config_closeFile();
    config_freeAll();
    return ok;
}

int readIni(const QString& path, CGroupCodeEngine& e)
{
    // Without this, groups left from an earlier write could be read back and a round trip would
    // pass without the file.
    config_freeAll();
    config_setIniFileName(path);
    // The engine is left untouched if the file doesn't open or load. ReadIni has to run before the
    // groups are freed below, because it takes its values from them.
    const int ok = config_openIniFile() && config_loadAllGroups();
    if (ok)
        e.ReadIni();
    config_closeFile();
    config_freeAll();
    return ok;
}

} // namespace

class GroupCodeSettings : public ::testing::Test
{
protected:
    QString path() const { return dir.file("Settings.xml"); }
    qvtest::TempFolder dir;
};

TEST_F(GroupCodeSettings, RoundTripsBuiltInAndEditedSets)
{
    for (bool edited : {false, true}) {
        CGroupCodeEngine written;
        if (edited) {
            written = editedSet();
            ASSERT_EQ(written.Groups().GetGroupCount(), 4);
        }
        else
            written.LoadDefaultCodes();
        {
            // The writing store lives in its own block, so the reading store further down starts
            // from nothing but the file.
            CSettingsXML store;
            // The store gets the address of an engine on the stack. The section is therefore taken
            // out again as soon as the save or load is over.
            ASSERT_EQ(store.RegisterSection(CGroupCodeEngine::SectionName, &written), 1);
            ASSERT_EQ(store.SaveToFile(path()), 1);
            store.UnregisterSection(CGroupCodeEngine::SectionName);
        }
        bool available = false;
        EXPECT_EQ(xmllint(path(), &available), QString());

        CGroupCodeEngine read;
        // Both are set before the load to show that reading Settings.xml leaves them alone. The
        // project file does the opposite: ReadIni puts both back to 0.
        read.SetEnabled(1);
        read.SetPendingFigure(4);
        CSettingsXML store;
        ASSERT_EQ(store.RegisterSection(CGroupCodeEngine::SectionName, &read), 1);
        store.Load(path());
        store.UnregisterSection(CGroupCodeEngine::SectionName);
        EXPECT_EQ(describe(read, false), describe(written, false));
        // Figures, current indexes and the engine's state are not kept there.
        EXPECT_EQ(read.Groups().GetCurrentIndex(), read.Groups().GetGroupCount() - 1);
        for (int g = 0; g < read.Groups().GetGroupCount(); ++g)
            for (int i = 0; i < read.Groups().GetGroupAt(g)->GetItemCount(); ++i)
                EXPECT_EQ(read.Groups().GetGroupAt(g)->GetItemAt(i)->GetFigureNumber(), 0);
        EXPECT_EQ(read.IsEnabled(), 1);
        EXPECT_EQ(read.GetPendingFigure(), 4);
        if (!available)
            GTEST_SKIP() << "xmllint is not installed";
    }
}

TEST_F(GroupCodeSettings, MissingSectionGivesBuiltInsEmptyGivesNone)
{
    // A file without the section means that no codes were ever kept, so the four built-in groups
    // come in. An empty element, in either spelling, is a set with no groups and must not be
    // filled up again.
    struct Case
    {
        QByteArray section;
        int groups;
    } cases[] = {{"", 4}, {"<GroupCodeDefaults/>", 0}, {"<GroupCodeDefaults></GroupCodeDefaults>", 0}};
    for (const Case& c : cases) {
        writeFile(path(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.2\"><Camera>X</Camera>"
                              + c.section + "</KSettings>\n");
        CGroupCodeEngine e;
        CSettingsXML store;
        store.RegisterSection(CGroupCodeEngine::SectionName, &e);
        store.Load(path());
        store.UnregisterSection(CGroupCodeEngine::SectionName);
        EXPECT_EQ(e.Groups().GetGroupCount(), c.groups) << c.section.constData();
    }
}

// In Walls the empty name, the one with a comma and the one of 26 letters are dropped. D's toggle
// 7 is out of range and becomes 0, as does E's missing one, and the second CodeItems is not read.
// Group "walls" falls out because names are compared without case, "a:b" for its colon, and the
// third for having no name at all.
TEST_F(GroupCodeSettings, HandEditedSectionSkipsWhatFailsAndReadsTheRest)
{
    writeFile(path(), R"(<?xml version="1.0" encoding="UTF-8"?>
<KSettings Version="2.2">
 <GroupCodeDefaults>
  <Group Name="Walls"><CodePattern>3</CodePattern><ShowPanel>true</ShowPanel>
   <CodeItems>
    <CodeItem Name="A" LineToggle="2"/>
    <CodeItem Name="" LineToggle="1"/>
    <CodeItem Name="B,C" LineToggle="1"/>
    <CodeItem Name="ABCDEFGHIJKLMNOPQRSTUVWXYZ" LineToggle="1"/>
    <CodeItem Name="D" LineToggle="7"/>
    <CodeItem Name="E"/>
   </CodeItems>
   <CodeItems><CodeItem Name="NOT-READ" LineToggle="1"/></CodeItems>
  </Group>
  <Group Name="walls"><CodeItems><CodeItem Name="DUP" LineToggle="1"/></CodeItems></Group>
  <Group Name="a:b"><CodeItems><CodeItem Name="BAD" LineToggle="1"/></CodeItems></Group>
  <Group><CodeItems><CodeItem Name="NONAME" LineToggle="1"/></CodeItems></Group>
  <Group Name="Bare"/>
  <Group Name="Odd"><CodePattern>2</CodePattern><ShowPanel>False</ShowPanel></Group>
 </GroupCodeDefaults>
</KSettings>
)");
    // Bare shows what a new group starts with: pattern 1, panel off and current index -1 because
    // it has no items. Three groups get through and the last one read is the active one, hence
    // "active 2".
    CGroupCodeEngine e;
    CSettingsXML store;
    store.RegisterSection(CGroupCodeEngine::SectionName, &e);
    store.Load(path());
    store.UnregisterSection(CGroupCodeEngine::SectionName);
    // "False" is neither "FALSE" nor true: the new-group default stays.
    EXPECT_EQ(describe(e, true), "[Walls p3 s1 c0] A/2/0 D/0/0 E/0/0\n[Bare p1 s0 c-1]\n[Odd p2 s0 c-1]\nactive 2");
}

TEST_F(GroupCodeSettings, OtherSectionsStayAsTheyWere)
{
    const QByteArray others = "<Farlo_Profiles><Running>1</Running><Note>Cam &amp; Co</Note></Farlo_Profiles><Custom a=\"1\"/>";
    writeFile(path(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.2\">" + others
                          + "</KSettings>\n");
    CGroupCodeEngine e;
    {
        CSettingsXML store;
        store.RegisterSection(CGroupCodeEngine::SectionName, &e);
        store.Load(path());
        // The file had no section of its own, so the load brought the built-in groups. Deleting
        // the first makes the saved section differ from them: Road-2Lane must be gone and
        // Road-4Lane still there, which shows that the section was really written beside the
        // foreign ones.
        e.Groups().DeleteGroup(0);
        ASSERT_EQ(store.SaveToFile(path()), 1);
        store.UnregisterSection(CGroupCodeEngine::SectionName);
    }
    const QByteArray saved = qvtest::ReadAll(path());
    EXPECT_TRUE(saved.contains("<Running>1</Running>")) << saved.constData();
    EXPECT_TRUE(saved.contains("Cam &amp; Co")) << saved.constData();
    EXPECT_TRUE(saved.contains("<Custom a=\"1\"")) << saved.constData();
    EXPECT_FALSE(saved.contains("Road-2Lane"));
    EXPECT_TRUE(saved.contains("Road-4Lane"));
}

class GroupCodeProjectFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.GetResourceModule());
        project.figures = &figures;
        // The host is a program-wide pointer to a member of this fixture. TearDown must clear it,
        // or it would point at a destroyed project once the test object is gone.
        setDesignHost(&project);
    }
    void TearDown() override { setDesignHost(nullptr); }
    QString path() const { return dir.file("job.ini"); }

    TextApp app;
    Figures figures;
    Project project;
    qvtest::TempFolder dir;
};

TEST_F(GroupCodeProjectFile, RoundTripKeepsFiguresAndCurrentIndexes)
{
    const CGroupCodeEngine written = editedSet();
    ASSERT_EQ(written.Groups().GetGroupCount(), 4);
    ASSERT_EQ(writeIni(path(), written), 1);
    const QByteArray text = qvtest::ReadAll(path());
    // An item line reads code, toggle, figure. The two bytes c3 bc are ü in UTF-8, and the
    // apostrophe stands as it is, since nothing is escaped here as it would be in XML.
    EXPECT_TRUE(text.contains("Item02=B'K \xc3\xbc,2,17")) << text.constData();
    EXPECT_LT(text.indexOf("[CODEGROUPS]"), text.indexOf("[CODEGROUP01]"));
    CGroupCodeEngine read;
    read.SetEnabled(1);
    read.SetPendingFigure(3);
    ASSERT_EQ(readIni(path(), read), 1);
    EXPECT_EQ(describe(read, true), describe(written, true));
    EXPECT_EQ(read.IsEnabled(), 0);
    EXPECT_EQ(read.GetPendingFigure(), 0);
}

TEST_F(GroupCodeProjectFile, WithoutGroupCountTheBuiltInSet)
{
    writeFile(path(), "[LAYERS]\nLayer00=x\n");
    CGroupCodeEngine e;
    // The group added here must vanish: a file without GroupCount replaces what the engine held by
    // the built-in set and doesn't add to it.
    e.Groups().AddGroup("Old");
    ASSERT_EQ(readIni(path(), e), 1);
    CGroupCodeEngine builtIn;
    builtIn.LoadDefaultCodes();
    EXPECT_EQ(describe(e, true), describe(builtIn, true));

    // The same engine is read again with the built-in groups still in it, so a count of 0 also
    // shows that the old groups are cleared first.
    writeFile(path(), "[CODEGROUPS]\nGroupCount=0\nActiveGroup=-1\n");
    ASSERT_EQ(readIni(path(), e), 1);
    EXPECT_EQ(e.Groups().GetGroupCount(), 0) << "an empty set stays empty";
}

// Of the five groups announced two survive: WALLS repeats a name in other case, "a*b" has a
// character that names cannot hold, and the fifth has no section. ActiveGroup=7 then ends at 1,
// the last group left.
TEST_F(GroupCodeProjectFile, HandEditedFileSkipsWhatFails)
{
    writeFile(path(), R"([CODEGROUPS]
GroupCount=5
ActiveGroup=7
[CODEGROUP01]
Name=Walls
Pattern=12
ShowPanel=MAYBE
CurrentItem=9
ItemCount=7
Item01=A,,1,,4
Item02=B
Item03=,1,5
Item04=C,x,4
Item05=D,9,6
Item06=ABCDEFGHIJKLMNOPQRSTUVWXYZ,1,8
Item07=E,1,-3
[CODEGROUP02]
Name=WALLS
ItemCount=1
Item01=DUP,1,0
[CODEGROUP03]
Name=a*b
[CODEGROUP04]
Name=Trees
Pattern=3
ShowPanel=YES
CurrentItem=1
ItemCount=2
Item01=OAK,0,30
Item02=ASH,1,2
)");
    // Pattern 12 is kept as written, MAYBE counts as off and CurrentItem=9 falls back to 0. A
    // linked figure lifts toggle 0 to 1: D's 9 is out of range, yet figure 6 gives D/1/6, and
    // OAK,0,30 becomes OAK/1/30. E keeps its negative figure number.
    CGroupCodeEngine e;
    ASSERT_EQ(readIni(path(), e), 1);
    // Empty pieces are skipped, so "A,,1,,4" is A with toggle 1, figure 4;
    // ",1,5" is code "1" with toggle 5 (out of range, 0); C's figure 4 is
    // taken by A, so C stays unlinked.
    EXPECT_EQ(describe(e, true),
              "[Walls p12 s0 c0] A/1/4 B/0/0 1/0/0 C/0/0 D/1/6 E/1/-3\n[Trees p3 s1 c1] OAK/1/30 ASH/1/2\nactive 1");
}

TEST_F(GroupCodeProjectFile, FigureLinksFollowTheFigures)
{
    figures.add(5, "Kerb");
    FigInfo* ended = figures.add(6, "Old");
    FigInfo* gone = figures.add(7, "Gone");
    CGroupCodeEngine e;
    CGroupCodeGroup* g = nullptr;
    e.Groups().AddGroup("G", &g);
    for (const char* code : {"A", "B", "C", "D"})
        g->AddItem(code, 1);
    g->GetItemAt(0)->SetFigure(5, g);
    g->GetItemAt(1)->SetFigure(6, g);
    g->GetItemAt(2)->SetFigure(7, g);
    // Only the numbers go into the file. The names in "Kerb (5)" are looked up in the open
    // project's figures after reading.
    ASSERT_EQ(writeIni(path(), e), 1);

    CGroupCodeEngine reopened;
    ASSERT_EQ(readIni(path(), reopened), 1);
    CGroupCodeGroup* r = reopened.GetCurrentGroup();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetItemAt(0)->GetLineText(), "Kerb (5)");
    EXPECT_EQ(r->GetItemAt(1)->GetLineText(), "Old (6)");
    EXPECT_EQ(r->GetItemAt(2)->GetLineText(), "Gone (7)");

    // This is a bare field write, with no call that could tell the engine about it. The link can
    // only be found out of date when the code is looked at, and it is then dropped for good.
    ended->ended = 1;
    ASSERT_EQ(figures.DeleteFigure(gone), 1);
    EXPECT_EQ(r->GetItemAt(0)->GetLineText(), "Kerb (5)");
    for (int i : {1, 2}) {
        EXPECT_EQ(r->GetItemAt(i)->GetLineText(), CLoadStr(TextNewLine));
        EXPECT_EQ(r->GetItemAt(i)->GetFigureNumber(), 0);
        EXPECT_EQ(r->GetItemAt(i)->GetLineToggle(), 1) << "the toggle stays";
    }
    // D never had a figure, so its text follows the toggle alone: 1 reads as a new line, 0 as no
    // line.
    r->GetItemAt(3)->SetLineToggle(0);
    EXPECT_EQ(r->GetItemAt(3)->GetLineText(), CLoadStr(TextNoLine));
    // If both resource texts were the same, or both empty, the comparisons above could not tell
    // the two states apart.
    EXPECT_NE(CLoadStr(TextNoLine), CLoadStr(TextNewLine));

    // Without a project no figure is found, so the link goes too.
    project.figures = nullptr;
    EXPECT_EQ(r->GetItemAt(0)->GetLineText(), CLoadStr(TextNewLine));
    EXPECT_EQ(r->GetItemAt(0)->GetFigureNumber(), 0);
}
