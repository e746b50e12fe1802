#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "tools/ProjectData.h"
#include "app/project/ProjectIni.h"
#include "linework/groupcodes/GroupCodes.h"
#include "support/TestSupport.h"
#include "tools/DuzStat.h"
#include "tools/IniConfig.h"
#include "tools/ProjectFiles.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// One project folder in a temporary data folder, with everything the file
// fills.
struct Project
{
    qvtest::TempFolder data;
    CProjectFiles files;
    CSurveyUtility units;
    DuzJobInfo job;
    ProjectGrid grid;
    CProjectLayers layers;
    CGroupCodeEngine codes;

    explicit Project(const QString& name = "Site12")
    {
        QDir().mkpath(data.path() + "/" + name);
        files.SetProjectFile(data.path() + "/" + name);
    }
    ProjectIniParts parts()
    {
        ProjectIniParts p;
        p.files = &files;
        p.units = &units;
        p.job = &job;
        p.grid = &grid;
        p.layers = &layers;
        p.groupCodes = &codes;
        p.versionText = " 3.1.23.0";
        return p;
    }
    QString iniPath() const { return ProjectIni::FilePath(files); }
    void useFixture(const QString& fixture) const
    {
        QFile::remove(iniPath());
        ASSERT_TRUE(QFile::copy(qvtest::dataFile("project/ini/" + fixture), iniPath()));
    }
    bool load(int pass, ProjectIniError* error = nullptr) { return ProjectIni::Load(pass, parts(), error); }
    bool save(ProjectIniError* error = nullptr) { return ProjectIni::Save(parts(), error); }
    QString text() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

struct Item
{
    QString code;
    int toggle = 0;
    int figure = 0;
    bool operator==(const Item&) const = default;
};

QList<Item> itemsOf(const CGroupCodeGroup* g)
{
    QList<Item> out;
    for (int i = 0; g && i < g->GetItemCount(); ++i)
        out.append({g->GetItemAt(i)->GetCode(), g->GetItemAt(i)->GetLineToggle(), g->GetItemAt(i)->GetFigureNumber()});
    return out;
}

void PrintTo(const Item& i, std::ostream* os)
{
    *os << i.code.toStdString() << "," << i.toggle << "," << i.figure;
}

// Everything the project file keeps of a set.
QString describe(const CGroupCodeEngine& e)
{
    QString out = QString("active %1\n").arg(e.Groups().GetCurrentIndex());
    for (int g = 0; g < e.Groups().GetGroupCount(); ++g) {
        CGroupCodeGroup* group = e.Groups().GetGroupAt(g);
        out += QString("%1 p%2 s%3 c%4:").arg(group->GetName()).arg(group->GetCodePattern()).arg(group->GetShowPanel())
                   .arg(group->CurrentIndexRaw());
        for (const Item& i : itemsOf(group))
            out += QString(" %1/%2/%3").arg(i.code).arg(i.toggle).arg(i.figure);
        out += "\n";
    }
    return out;
}

struct ReadCase
{
    const char* name;
    const char* fixture;
    int pass;
    std::function<void(Project&)> check;
};

const ReadCase kReadCases[] = {
    {"FullFilePass0", "full.ini", 0,
     [](Project& p) {
         EXPECT_EQ(p.files.GetAutomapFile(0), "site_codes.csv");
         EXPECT_EQ(p.files.GetFeatureFile(1), "/features/list.fcl");
         EXPECT_EQ(p.files.GetRawFile(1), p.files.GetProjectFile(1) + "Site12.rae");
         EXPECT_EQ(p.files.GetRawEncrypt(), 2);
         EXPECT_EQ(p.job.CrewMembers, "Ann, Bo");
         EXPECT_EQ(p.job.InstrumentSN, "SN-0042");
         EXPECT_EQ(p.job.Note2, "second note");
         EXPECT_EQ(p.units.GetUnitLen(0), 4);
         EXPECT_EQ(p.units.GetPrecLen(0), 3);
         EXPECT_EQ(p.units.GetUnitAng(0), 12);
         EXPECT_EQ(p.units.GetPrecAng(0), 4);
         EXPECT_EQ(p.grid.OriginX, 1000.5);
         EXPECT_EQ(p.grid.OriginY, 2000.25);
         EXPECT_EQ(p.grid.IntervalY, 40.0);
         // Pass 0 leaves the layers to pass 1.
         EXPECT_EQ(p.layers.BackgroundCount(), 0);
         ASSERT_EQ(p.codes.Groups().GetGroupCount(), 2);
         EXPECT_EQ(p.codes.Groups().GetCurrentIndex(), 1);
     }},
    {"FullFilePass1", "full.ini", 1,
     [](Project& p) {
         // A gap at 01 does not stop the layers; names no manager takes are dropped.
         ASSERT_EQ(p.layers.BackgroundCount(), 2);
         EXPECT_EQ(p.layers.Background(0)->file, "Database");
         EXPECT_EQ(p.layers.Background(0)->config, "1,2,3");
         EXPECT_EQ(p.layers.Background(1)->file, "plan.dxf");
         ASSERT_EQ(p.layers.SurfaceCount(), 1);
         EXPECT_EQ(p.layers.Surface(0)->file, "ground.twb");
         EXPECT_EQ(p.layers.CurrentSurfaceFile(), "ground.twb");
         // Pass 1 does not touch the file names.
         EXPECT_EQ(p.files.GetRawFile(0), "Site12.raw");
         EXPECT_EQ(p.codes.Groups().GetGroupCount(), 2);
     }},
    {"OlderFile", "old.ini", 0,
     [](Project& p) {
         // No VersionNumber: FCF is not taken.
         EXPECT_EQ(p.files.GetAutomapFile(0), "Site12_automap.csv");
         // RAW without RAWEncrypt is a plain raw file.
         EXPECT_EQ(p.files.GetRawFile(0), "Old.raw");
         EXPECT_EQ(p.files.GetRawEncrypt(), 3);
         // Units says feet, SETTINGS (read after it) says metres.
         EXPECT_EQ(p.units.GetUnitLen(0), 1);
         EXPECT_EQ(p.grid, ProjectGrid());
     }},
    {"OlderFilePass1", "old.ini", 1,
     [](Project& p) {
         ASSERT_EQ(p.layers.BackgroundCount(), 2);
         EXPECT_EQ(p.layers.Background(0)->file, p.files.GetProjectFile(1) + "design.xml");
         EXPECT_EQ(p.layers.Background(1)->file, "/drawings/base.dxf");
     }},
    {"GroupCodesWithBadEntries", "codes.ini", 0,
     [](Project& p) {
         // Empty RAW: no raw file, whatever RAWEncrypt says.
         EXPECT_EQ(p.files.GetRawFile(0), "");
         EXPECT_EQ(p.files.GetRawEncrypt(), 1);
         ASSERT_EQ(p.codes.Groups().GetGroupCount(), 2);
         // ActiveGroup 7 is out of range: the last group read stays current.
         EXPECT_EQ(p.codes.Groups().GetCurrentIndex(), 1);
         const CGroupCodeGroup* roads = p.codes.Groups().GetGroupAt(0);
         EXPECT_EQ(roads->GetName(), "Roads");
         EXPECT_EQ(roads->GetCodePattern(), 1);
         EXPECT_EQ(roads->GetShowPanel(), 1);
         EXPECT_EQ(roads->CurrentIndexRaw(), 0); // CurrentItem 9 is out of range
         const QList<Item> expected = {
             {"EP", 1, 3},   // as written
             {"CL", 1, 0},   // figure 3 belongs to EP: the item stays unlinked
             {"MID", 0, 0},  // toggle 7 becomes 0, missing number 0
             {"LONG", 1, 5}, // read leniently; a link with toggle 0 gets toggle 1
         };
         EXPECT_EQ(itemsOf(roads), expected);
         // The duplicate "roads" and the nameless group went with their items.
         const CGroupCodeGroup* walls = p.codes.Groups().GetGroupAt(1);
         EXPECT_EQ(walls->GetName(), "Walls");
         EXPECT_EQ(walls->GetShowPanel(), 0);
         EXPECT_EQ(itemsOf(walls), (QList<Item>{{"W", 1, 6}}));
     }},
    {"NoCodeGroupsGivesDefaults", "nocodes.ini", 1,
     [](Project& p) {
         CGroupCodeEngine builtIn;
         builtIn.LoadDefaultCodes();
         EXPECT_EQ(describe(p.codes), describe(builtIn));
     }},
    {"GroupCountZeroGivesNone", "zerocodes.ini", 0,
     [](Project& p) {
         EXPECT_EQ(p.codes.Groups().GetGroupCount(), 0);
         EXPECT_EQ(p.codes.Groups().GetCurrentIndex(), -1);
     }},
};

class ProjectIniRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ProjectIniRead, FixtureReadsAsExpected)
{
    Project p;
    p.useFixture(GetParam().fixture);
    // Something to be replaced: the read empties the group codes first.
    p.codes.Groups().AddGroup("Leftover");
    p.codes.SetEnabled(1);
    ProjectIniError error;
    ASSERT_TRUE(p.load(GetParam().pass, &error)) << error.message.toStdString();
    GetParam().check(p);
    EXPECT_EQ(p.codes.Groups().FindGroup("Leftover"), nullptr);
    EXPECT_EQ(p.codes.IsEnabled(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProjectIniRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectIni, ReadFailsForAMissingFolderOrFile)
{
    Project p;
    ProjectIniError error;
    EXPECT_FALSE(p.load(0, &error)); // folder there, file missing

    const QString folder = p.files.GetProjectFile(1);
    QDir(folder).removeRecursively();
    error = {};
    EXPECT_FALSE(p.load(0, &error));
    EXPECT_TRUE(error.message.endsWith(folder)) << error.message.toStdString();
}

TEST(ProjectIni, WritesEverySectionInOrder)
{
    Project p;
    p.useFixture("full.ini");
    ASSERT_TRUE(p.load(0));
    ASSERT_TRUE(p.load(1));
    ASSERT_TRUE(p.save());
    const QString text = p.text();
    QStringList sections;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith('['))
            sections << line;
    }
    EXPECT_EQ(sections, (QStringList{"[VERSION]", "[FILES]", "[JOB]", "[SETTINGS]", "[LAYERS]", "[CODEGROUPS]",
                                     "[CODEGROUP01]", "[CODEGROUP02]"}));
    EXPECT_TRUE(text.contains("ProjectType=QV2004\n"));
    EXPECT_TRUE(text.contains("VersionNumber= 3.1.23.0\n"));
    // The layers are renumbered without the gap and in background, surface order.
    EXPECT_TRUE(text.contains("File00=Database\nConf00=1,2,3\nFile01=ground.twb\nConf01=1\nFile02=plan.dxf\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("File03"));
    // A link of 0 read over no link keeps the toggle; a group with items
    // never writes -1 as its current item.
    EXPECT_TRUE(text.contains("[CODEGROUP02]\nName=Trees\nPattern=0\nShowPanel=NO\nCurrentItem=0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Item01=C/L,1,2\nItem02=FL,2,0\n")) << text.toStdString();
}

TEST(ProjectIni, WriteReadRoundTripKeepsEverything)
{
    Project a;
    a.files.SetAutomapFile("codes.csv");
    a.files.SetFeatureFile("/lists/features.fcl");
    a.files.SetRawEncrypt(CProjectFiles::RawEnciphered);
    a.files.SetRawFile("Site12.rae");
    a.units.SetUnitLen(2, 0);
    a.units.SetPrecLen(2, 0);
    a.units.SetUnitAng(11, 0);
    a.units.SetPrecAng(5, 0);
    a.job = {"Crew", "Inst", "SN1", "20", "990", "-4", "n1", "line\nbreak"};
    a.grid = {1.5, 2.5, 3.5, 100, 200, 10, 20};
    // More layers than the numbers 00 to 99 hold.
    for (int i = 0; i < 70; ++i) {
        a.layers.AddBackground(QString("bg%1.dxf").arg(i), QString::number(i));
        a.layers.AddSurface(QString("sf%1.twb").arg(i), QString::number(i % 2));
    }
    CGroupCodeGroup* g = nullptr;
    ASSERT_TRUE(a.codes.Groups().AddGroup("Fences", &g));
    g->SetCodePattern(3);
    g->SetShowPanel(1);
    CGroupCodeItem* item = nullptr;
    ASSERT_TRUE(g->AddItem("F1", 2, &item));
    item->SetFigure(9, g);
    ASSERT_TRUE(g->AddItem("F2", 3, &item));
    item->SetFigure(4, g);
    g->SetCurrentIndex(1);
    a.codes.Groups().AddGroup("Empty");
    a.codes.Groups().SetCurrentGroup(0);
    ASSERT_TRUE(a.save());

    Project b;
    b.files = a.files;
    b.files.SetRawFile("");
    ASSERT_TRUE(b.load(0));
    ASSERT_TRUE(b.load(1));
    EXPECT_EQ(b.files.GetAutomapFile(0), "codes.csv");
    EXPECT_EQ(b.files.GetFeatureFile(1), "/lists/features.fcl");
    EXPECT_EQ(b.files.GetRawFile(0), "Site12.rae");
    EXPECT_EQ(b.files.GetRawEncrypt(), 2);
    EXPECT_EQ(b.units.GetUnitLen(0), 2);
    EXPECT_EQ(b.units.GetUnitAng(0), 11);
    EXPECT_EQ(b.units.GetPrecAng(0), 5);
    DuzJobInfo expectedJob = a.job;
    expectedJob.Note2 = "line break"; // a value never adds lines to the file
    EXPECT_EQ(b.job, expectedJob);
    EXPECT_EQ(b.grid, a.grid);
    ASSERT_EQ(b.layers.BackgroundCount(), 70);
    ASSERT_EQ(b.layers.SurfaceCount(), 70);
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(*b.layers.Background(i), *a.layers.Background(i)) << i;
        EXPECT_EQ(*b.layers.Surface(i), *a.layers.Surface(i)) << i;
    }
    EXPECT_EQ(describe(b.codes), describe(a.codes));
    EXPECT_EQ(describe(b.codes), "active 0\nFences p3 s1 c1: F1/2/9 F2/3/4\nEmpty p1 s0 c-1:\n");
}

TEST(ProjectIni, GridIsWrittenOnlyWithAnOrigin)
{
    Project p;
    p.grid.LengthX = 5;
    ASSERT_TRUE(p.save());
    EXPECT_FALSE(p.text().contains("GridHorz"));
    ProjectIniParts parts = p.parts();
    parts.job = nullptr;
    ASSERT_TRUE(ProjectIni::Save(parts, nullptr));
    EXPECT_FALSE(p.text().contains("[JOB]"));
}

TEST(ProjectIni, SaveCreatesTheProjectFolder)
{
    Project p;
    QDir(p.files.GetProjectFile(1)).removeRecursively();
    ASSERT_TRUE(p.save());
    EXPECT_TRUE(QFile::exists(p.iniPath()));
}

TEST(ProjectIni, SaveWithoutAProjectFails)
{
    CProjectFiles none;
    ProjectIniParts parts;
    parts.files = &none;
    ProjectIniError error;
    EXPECT_FALSE(ProjectIni::Save(parts, &error));
}

TEST(ProjectIni, FailedWriteIsReportedAndTheOldFileKept)
{
    Project p;
    p.useFixture("full.ini");
    const QString before = p.text();
    // A value the file form cannot hold makes the write fail as a whole.
    CGroupCodeGroup* g = nullptr;
    ASSERT_TRUE(p.codes.Groups().AddGroup("G", &g));
    g->AddItem("X", 0);
    p.files.SetFeatureFile(QString(2100, 'a'));
    ProjectIniError error;
    EXPECT_FALSE(p.save(&error));
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(p.text(), before);
}

TEST(ProjectIni, UnwritableFolderIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    Project p;
    const QString folder = p.files.GetProjectFile(1);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    ProjectIniError error;
    EXPECT_FALSE(p.save(&error));
    EXPECT_FALSE(error.message.isEmpty());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
