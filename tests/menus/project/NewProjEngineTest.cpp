// The new-project engine: name rules, the summary text and its preparation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "menus/project/NewProjEngine.h"
#include "platform/win/SystemStatus.h"
#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// A language module whose texts show their number and arguments, so the
// summary's pieces and their order can be read off the result.
class TextApp : public CQVBaseApp
{
public:
    TextApp()
    {
        // Both files must exist before Load reads the folder.
        m_dir.write("version.txt", "1\n");
        QByteArray texts;
        // These texts take one argument: 15923 with "Taken" reads [15923:Taken]. 91733 takes two,
        // and the numbers in the second loop none.
        for (int id : {15923, 15927, 15959, 15960, 15961, 15963, 16505, 16506, 16507, 91732})
            texts += QByteArray::number(id) + "\t[" + QByteArray::number(id) + ":%1]\n";
        texts += "91733\t[91733:%1:%2]\n";
        for (int id : {15924, 15925, 15926, 15928, 15929, 15930, 16508, 16509, 21531, 21537, 21538, 21539})
            texts += QByteArray::number(id) + "\t[" + QByteArray::number(id) + "]\n";
        m_dir.write("texts.txt", texts);
        QString why;
        m_module = CResourceModule::Load(m_dir.path(), &why);
        // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_NE(m_module, nullptr) << why.toStdString();
    }
    const CResourceModule* GetResourceModule() override { return m_module.get(); }

private:
    // Declared before the module, so the folder is removed after the module has been released.
    qvtest::TempFolder m_dir;
    std::unique_ptr<CResourceModule> m_module;
};

// An engine prepared for a data folder, with default units.
struct Prepared
{
    TextApp app;
    qvtest::TempFolder data;
    CSurveyUtility units;
    CNewProjEngine engine;
    Prepared()
    {
        QString message;
        // The folder is passed with its closing slash, because the engine joins project names
        // directly to it.
        EXPECT_EQ(engine.Init(data.path() + "/", &units, DuzStat(), &message), 1) << message.toStdString();
    }
};

} // namespace

TEST(NewProjEngine, NameRulesApplyInOrder)
{
    Prepared p;
    QDir().mkpath(p.data.path() + "/Taken");
    p.data.write("plain.txt", "x");
    // Text 21531 followed by the refused characters; one message serves every character, whichever
    // was found.
    const QString listed = "[21531]? ' , * / | \\ . : ; \" < > ";
    const QString blank = CNewProjEngine::TrailingBlankMessage();
    struct Case
    {
        QString name;
        int result;
        QString message;
    };
    // The order shown is: empty, not ASCII, refused character, trailing blank, name taken. A name
    // that breaks two rules gets the earlier message: "a.b " has a dot and a trailing blank and is
    // answered with the character list.
    const Case cases[] = {
        {"", 0, "[21537]"},
        {" ", 0, blank},                       // one blank: the trailing rule, not the empty one
        {"Road 5", 1, ""},                     // a blank inside is fine
        {"Road 5 ", 0, blank},
        {QString::fromUtf8("Caf\xc3\xa9"), 0, "[21538]"},
        {QString::fromUtf8("\xc3\xa9/x"), 0, "[21538]"}, // ASCII before the characters
        {"a.b ", 0, listed},                   // characters before the trailing blank
        {"tab\there", 0, listed},              // control characters never reach a folder name
        {QString("del") + QChar(127), 0, listed},
        {"Taken", 0, "[15923:Taken]"},
        {"plain.txt", 0, listed},
        {"plain", 1, ""},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(p.engine.CheckProjectName(c.name, &message), c.result) << c.name.toStdString();
        EXPECT_EQ(message, c.message) << c.name.toStdString();
    }
    // Each character stands between two letters, so neither the empty rule nor the trailing blank
    // rule can be the one that answers.
    for (char bad : std::string(",.*?\\/:;\"'<>|")) {
        QString message;
        EXPECT_EQ(p.engine.CheckProjectName(QString("a") + bad + "b", &message), 0) << bad;
        EXPECT_EQ(message, listed) << bad;
    }
    // A file (not a folder) of that name is refused too.
    p.data.write("JobFile", "x");
    QString message;
    EXPECT_EQ(p.engine.CheckProjectName("JobFile", &message), 0);
    EXPECT_EQ(message, "[15923:JobFile]");
}

// The file system is the judge: the longest name the page takes makes a
// folder and its longest file there, one more character does not; a data
// folder deep enough refuses a name that would make too long a path.
TEST(NewProjEngine, NamesTheFileSystemCannotTakeAreRefusedOnTheNamePage)
{
    Prepared p;
    const QString folder = p.data.path() + "/";
    const FileNameLimits limits = GetFileNameLimits(folder);
    // The longest file repeats the project name and adds an ending, so the ending is taken off the
    // limit: with a limit of 255 and an ending of 12, names of up to 243 characters pass.
    const int longest = limits.name - int(qstrlen(CNewProjEngine::LongestFileEnding));
    // Tries the name for real and removes the folder again. Without a folder the open fails, so
    // the file alone tells the result.
    auto fileSystemTakes = [&folder](const QString& name) {
        QDir().mkpath(folder + name);
        QFile f(folder + name + "/" + name + CNewProjEngine::LongestFileEnding);
        const bool made = f.open(QIODevice::WriteOnly);
        QDir(folder + name).removeRecursively();
        return made;
    };
    struct Case
    {
        int length;
        int result;
    };
    for (const Case& c : {Case{longest, 1}, Case{longest + 1, 0}, Case{300, 0}, Case{4000, 0}}) {
        SCOPED_TRACE(c.length);
        const QString name(c.length, QLatin1Char('n'));
        QString message;
        EXPECT_EQ(p.engine.CheckProjectName(name, &message), c.result);
        // The message names the longest length allowed, not the length that was entered.
        EXPECT_EQ(message, c.result ? QString() : QString("[91732:%1]").arg(longest));
        // Runs after CheckProjectName, which would otherwise find the folder and might answer that
        // the name is taken.
        EXPECT_EQ(fileSystemTakes(name), c.result == 1) << "the file system disagrees";
    }

    // Folders of 200 characters until a project name of a few dozen
    // characters reaches the path limit.
    QString deep = p.data.path();
    // Each round adds 201 bytes, a slash and 200 letters, while that stays below the limit less
    // 40. With a limit of 4096 and a start of 20 bytes it ends at 4040. The length is taken from
    // the encoded name, in the bytes that the file system counts.
    while (QFile::encodeName(deep).size() + 201 < limits.path - 40)
        deep += "/" + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    CSurveyUtility units;
    CNewProjEngine engine;
    QString message;
    ASSERT_EQ(engine.Init(deep + "/", &units, DuzStat(), &message), 1) << message.toStdString();
    // "deep/" + name + "/" + name + the longest ending
    const int fixedPart = int(QFile::encodeName(deep).size()) + 2 + int(qstrlen(CNewProjEngine::LongestFileEnding));
    // The smallest length at which the path reaches the limit; the division rounds up, as the name
    // occurs twice. With a limit of 4096 and a fixed part of 4054 it is (42 + 1) / 2 = 21: 21
    // gives 4096 and is refused, 20 gives 4094 and fits.
    const int refused = (limits.path - fixedPart + 1) / 2;
    // The name must still pass the name limit, or the refusal would carry message 91732 instead of
    // 91733.
    ASSERT_LE(refused, longest);
    const auto fileSystemTakesDeep = [&deep](const QString& name) {
        const bool folderMade = QDir().mkpath(deep + "/" + name);
        QFile f(deep + "/" + name + "/" + name + CNewProjEngine::LongestFileEnding);
        const bool made = folderMade && f.open(QIODevice::WriteOnly);
        // Removes the folder again, so that the trial leaves nothing behind in the deep folder.
        QDir(deep + "/" + name).removeRecursively();
        return made;
    };
    const QString fits(refused - 1, QLatin1Char('r')), tooLong(refused, QLatin1Char('r'));
    EXPECT_EQ(engine.CheckProjectName(fits, &message), 1) << message.toStdString();
    EXPECT_TRUE(fileSystemTakesDeep(fits));
    EXPECT_EQ(engine.CheckProjectName(tooLong, &message), 0);
    // Gives the longest path that still fits, one less than the limit, and the folder with its
    // closing slash.
    EXPECT_EQ(message, QString("[91733:%1:%2/]").arg(limits.path - 1).arg(deep));
    EXPECT_FALSE(fileSystemTakesDeep(tooLong)) << "the file system takes it after all";
}

// Init is never called here. "Good" breaks no name rule and is refused for want of a folder,
// leaving the message alone; "Bad?" gets a message, so the character rule works without a folder.
TEST(NewProjEngine, WithoutAFolderEveryNameIsRefusedSilently)
{
    TextApp app;
    CNewProjEngine engine;
    QString message = "unchanged";
    EXPECT_EQ(engine.CheckProjectName("Good", &message), 0);
    EXPECT_EQ(message, "unchanged");
    EXPECT_EQ(engine.CheckProjectName("Bad?", &message), 0);
    EXPECT_NE(message, "unchanged");
}

TEST(NewProjEngine, InitRefusesAMissingFolderAndProposesTheLastJobTexts)
{
    TextApp app;
    qvtest::TempFolder data;
    CSurveyUtility units;
    CNewProjEngine engine;
    QString message;
    EXPECT_EQ(engine.Init(data.path() + "/gone/", &units, DuzStat(), &message), 0);
    EXPECT_EQ(message, "[21539] " + data.path() + "/gone/.");
    // The folder exists this time; Init also refuses a null units pointer.
    EXPECT_EQ(engine.Init(data.path(), nullptr, DuzStat(), &message), 0);

    DuzStat last;
    last.Job.CrewMembers = "Ann and Bo";
    last.Job.Note2 = "windy";
    // Succeeds on the engine that has just refused twice, so a failed Init does not block a later
    // one.
    ASSERT_EQ(engine.Init(data.path() + "/", &units, last, &message), 1);
    EXPECT_EQ(engine.Stat().Job, last.Job);
    EXPECT_EQ(engine.GetFolder(), data.path() + "/");
    engine.SetProjectName("Site");
    EXPECT_EQ(engine.GetProjectName(), "Site");
    // File number 1 is the project's own folder, closing slash included.
    EXPECT_EQ(engine.GetProjectFiles().GetProjectFile(1), data.path() + "/Site/");
    engine.SetProjectName(QString());
    EXPECT_EQ(engine.GetProjectName(), QString());
}

TEST(NewProjEngine, SummaryNamesOnlyWhatDiffersFromTheProject)
{
    Prepared p;
    CProjectFiles& files = p.engine.ProjectFiles();
    p.engine.SetCoordSys({}, "UTM33", 0, QString());
    p.engine.SetProjectName("Site");
    files.SetRawEncrypt(CProjectFiles::RawPlain);
    // Builds the text anew at each call, so each check sees the settings made just before it.
    auto summary = [&] { return p.engine.GetSummary(); };
    const QString head = "[15924][15927:%1][15928][15959:UTM33][15960:";
    EXPECT_TRUE(summary().startsWith(head.arg(p.engine.Units()->GetScale(0)))) << summary().toStdString();

    struct Units
    {
        int unit, direction;
        QString family, direction_text;
    };
    // Unit 1 gives text 15924, units 2 and 3 give 15925, units 4 and 5 give 15926. Directions 0, 1
    // and 2 give 15928, 15929 and 15930; 7, which is none of these, falls back to 15928.
    for (const Units& u : {Units{1, 0, "[15924]", "[15928]"}, Units{2, 1, "[15925]", "[15929]"},
                           Units{3, 2, "[15925]", "[15930]"}, Units{4, 7, "[15926]", "[15928]"},
                           Units{5, 1, "[15926]", "[15929]"}}) {
        p.engine.Units()->SetUnitLen(u.unit, 0);
        p.engine.Units()->SetDirection(u.direction, 0);
        EXPECT_TRUE(summary().startsWith(u.family)) << u.unit;
        // The brackets on both sides pin the place: the direction follows the scale and comes
        // directly before the coordinate system.
        EXPECT_TRUE(summary().contains("]" + u.direction_text + "[15959")) << u.direction;
    }

    struct Files
    {
        QString raw, automap;
        bool rawLine, automapLine;
    };
    // Files named after the project get no line, whatever their case and with either raw ending;
    // SITE.RAE still counts as Site's own. Other names are listed.
    for (const Files& f : {Files{"Site.raw", "Site_automap.csv", false, false},
                           Files{"SITE.RAE", "site_AUTOMAP.CSV", false, false},
                           Files{"Other.raw", "Other.csv", true, true}}) {
        files.SetRawFile(files.GetProjectFile(1) + f.raw);
        files.SetAutomapFile(files.GetProjectFile(1) + f.automap);
        EXPECT_EQ(summary().contains("[15963:" + f.raw + "]"), f.rawLine) << f.raw.toStdString();
        EXPECT_EQ(summary().contains("[15961:" + f.automap + "]"), f.automapLine) << f.automap.toStdString();
    }
    EXPECT_TRUE(summary().contains("[16507:[16509]]"));
    // No raw file to copy and no template has been set yet, so their lines must be missing.
    EXPECT_FALSE(summary().contains("[16505"));
    EXPECT_FALSE(summary().contains("[16506"));

    files.SetRawEncrypt(CProjectFiles::RawEnciphered);
    files.SetCopyRawFile(p.data.path() + "/old.raw");
    files.SetAutomapTemplateFile(p.data.path() + "/codes.csv");
    files.SetUseTemplateFlag(1);
    // Relies on the Other files that the last round of the loop left in place. The paths set above
    // appear as bare file names, and the encryption line changes from 16509 to 16508.
    EXPECT_TRUE(summary().endsWith("[16507:[16508]][16505:old.raw][15961:Other.csv][16506:codes.csv]"))
        << summary().toStdString();
}

TEST(NewProjEngine, AssignmentCopiesEverythingButThePages)
{
    Prepared p;
    p.engine.SetCoordSys({"A", "B"}, "B", 3, "geoid.bin");
    p.engine.Units()->SetUnitLen(4, 0);
    p.engine.Stat().Job.Note1 = "n1";
    p.engine.SetProjectName("Copy");
    CNewProjEngine copy;
    // copy was never initialised; its folder, units and job texts all come from the assignment.
    copy = p.engine;
    EXPECT_EQ(copy.RecentSystems(), QStringList({"A", "B"}));
    EXPECT_EQ(copy.SystemKey(), "B");
    EXPECT_EQ(copy.VerticalMode(), 3);
    EXPECT_EQ(copy.VerticalModel(), "geoid.bin");
    EXPECT_EQ(copy.Units()->GetUnitLen(0), 4);
    EXPECT_EQ(copy.Stat().Job.Note1, "n1");
    EXPECT_EQ(copy.GetProjectName(), "Copy");
    EXPECT_EQ(copy.GetFolder(), p.engine.GetFolder());
    // The pages stay with their own engine; sharing one would tie the copy to the source.
    EXPECT_NE(copy.UnitsPage(), p.engine.UnitsPage());
    // A change in the copy must not show in the source, which proves that the job data is not
    // shared.
    copy.Stat().Job.Note1 = "changed";
    EXPECT_EQ(p.engine.Stat().Job.Note1, "n1");
    // Done after the change, so a self-assignment that cleared or reset the data would show up in
    // the next line.
    copy = copy; // self-assignment leaves it as it is
    EXPECT_EQ(copy.Stat().Job.Note1, "changed");
}
