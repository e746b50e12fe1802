/*
 * Checks the staking settings from the ini file through the StkManager that the application owns.
 * The tests load a file, look at the manager's members or change them, save, and compare the
 * written lines, often byte for byte, so the order of keys counts as well as their values. Lengths
 * pass through the survey unit service on the way and are stored in metres. The stake host is
 * shared by all applications and has to point to one that is alive.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AppStakeHost.h"
#include "app/QuorvexApp.h"
#include "stakeout/StkManager.h"
#include "tools/IniConfig.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using apptest::ProgramFolder;

// Builds the application on a fresh folder and installs it as the stake host. The destructor body
// runs before the members are destroyed, so the host is removed while the application still
// exists.
struct StakeApp
{
    ProgramFolder folder;
    CQuorvexApp app;
    StakeApp()
    {
        app.ProgramFolder = folder.program();
        InstallStakeHost(&app);
    }
    ~StakeApp() { RemoveStakeHost(); }
    QString ini() const { return folder.program() + "/Korvath.ini"; }
    void writeIni(const QByteArray& text) const
    {
        QFile f(ini());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    QByteArray file() const
    {
        QFile f(ini());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The lines of one group, as written.
    QByteArray group(const QByteArray& name) const
    {
        const QByteArray all = file();
        const int start = all.indexOf("[" + name + "]\n");
        if (start < 0)
            return QByteArray();
        // Skips the name and the three characters around it: for STAKING that is 7 + 3 = 10, past
        // the brackets and the line break. The end is the line break before the next bracket, and
        // the 1 added below keeps that break in the result. The last group has no such end, and -1
        // takes everything up to the end of the file.
        const int body = start + name.size() + 3;
        const int end = all.indexOf("\n[", body);
        QByteArray lines = all.mid(body, end < 0 ? -1 : end + 1 - body);
        while (lines.endsWith("\n\n"))
            lines.chop(1); // the blank line between groups
        return lines;
    }
    // Dereferences the manager without a check, so the application has to provide one at that
    // point; the tests here call it after LoadSettings.
    StkManager& stake() { return *app.GetStakeManager(); }
};

// Integers missing from the file read as 0 (RefModeTS too), as the store gives them.
TEST(StakeSettings, DefaultsAreWrittenInFileOrder)
{
    StakeApp a;
    a.writeIni("[SETTINGS]\nDataPath=/jobs/\n[STAKING]\nAutoFarlo=YES\n");
    a.app.LoadSettings();
    a.app.SaveSettings();
    // AutoFarlo is the one staking key in the file, so the other lines show what is written for
    // missing keys. The whole text is compared, so a key that is added, dropped or moved fails
    // here.
    EXPECT_EQ(a.group("STAKING").toStdString(), std::string(
              "RefModeTS=0\nRefModeGS=0\nAddToId=\nTolerance=0.0254\nCompassThreshold=4\nAutoFarlo=YES\n"
              "CutSlope=1\nFillSlope=1\nRefPnt=\nRefLine1=\nRefLine2=\nTurn3D=YES\nRoboticMode=YES\nLineMode=0\n"
              "FadeStakedOut=YES\nShowPointResultsDlg=YES\nShowPointLayoutDlg=YES\nStoreStakePoint=YES\n"
              "ShowStakedStoredPoints=NO\nUseStakeList=YES\nSortStakeListById=YES\nSortStakeListByPath=NO\n"
              "FindNextNearest=YES\nStakeSystem=2\n"));
    // The expected piece ends after DefaultMeasureMode=, which fixes the order of the neighbouring
    // keys without depending on that key's value.
    const QByteArray settings = a.group("SETTINGS");
    EXPECT_TRUE(settings.contains("StationFormat=2\nStationInterval=10\nOffsetInterval=1\nForceTangential=NO\n"
                                  "DynamicHorizontal=YES\nDefaultMeasureMode="))
        << settings.constData();
}

TEST(StakeSettings, MissingKeysFollowTheirOwnRules)
{
    struct Case
    {
        const char* name;
        QByteArray staking;
        int autoFarlo, turn3D, robotic, refTs, refGs, lineMode, byId, byPath, system;
        double tolerance, cut;
    };
    // A slope of 0 is replaced by 1, while -2.5 is kept. With both sort flags set, the path wins
    // and the id flag is cleared. A stake system of 5 or -1 becomes 2, while 1 is taken as it is.
    const Case cases[] = {
        // Integers read as the store gives them: 0 for a missing key.
        {"no group", "", 0, 1, 1, 0, 0, 0, 1, 0, 2, 0.0254, 1.0},
        {"no values", "Tolerance=-99999999\nCutSlope=-99999999\nStakeSystem=-1\n", 0, 1, 1, 0, 0, 0, 1, 0, 2, 0.0254,
         1.0},
        {"zero slope, switched flags", "CutSlope=0\nTurn3D=NO\nRoboticMode=NO\nAutoFarlo=YES\nRefModeTS=6\n", 1, 0, 0, 6,
         0, 0, 1, 0, 2, 0.0254, 1.0},
        {"negative slope stays", "CutSlope=-2.5\nLineMode=2\nRefModeGS=8\n", 0, 1, 1, 0, 8, 2, 1, 0, 2, 0.0254, -2.5},
        {"both sort flags", "SortStakeListById=YES\nSortStakeListByPath=YES\n", 0, 1, 1, 0, 0, 0, 0, 1, 2, 0.0254, 1.0},
        {"stake system 5", "StakeSystem=5\nTolerance=0.01\n", 0, 1, 1, 0, 0, 0, 1, 0, 2, 0.01, 1.0},
        {"stake system 1", "StakeSystem=1\n", 0, 1, 1, 0, 0, 0, 1, 0, 1, 0.0254, 1.0},
    };
    for (const Case& c : cases) {
        StakeApp a;
        a.writeIni("[SETTINGS]\nDataPath=/jobs/\n" + (c.staking.isEmpty() ? QByteArray() : "[STAKING]\n" + c.staking));
        a.app.LoadSettings();
        StkManager& s = a.stake();
        EXPECT_EQ(s.AutoFarlo, c.autoFarlo) << c.name;
        EXPECT_EQ(s.Turn3D, c.turn3D) << c.name;
        EXPECT_EQ(s.RoboticMode, c.robotic) << c.name;
        EXPECT_EQ(s.RefModeTS, c.refTs) << c.name;
        EXPECT_EQ(s.RefModeGS, c.refGs) << c.name;
        EXPECT_EQ(s.LineMode, c.lineMode) << c.name;
        EXPECT_EQ(s.SortStakeListById, c.byId) << c.name;
        EXPECT_EQ(s.SortStakeListByPath, c.byPath) << c.name;
        EXPECT_EQ(s.GetStakeSystem(), c.system) << c.name;
        EXPECT_DOUBLE_EQ(s.GetTolerance(1), c.tolerance) << c.name;
        EXPECT_DOUBLE_EQ(s.GetCutSlope(), c.cut) << c.name;
        // No row names these two flags, so their defaults must hold whatever else the group
        // contains.
        EXPECT_EQ(s.FadeStakedOut, 1) << c.name;
        EXPECT_EQ(s.ShowStakedStoredPoints, 0) << c.name;
    }
}

TEST(StakeSettings, LoadSaveLoadSaveGivesTheSameFile)
{
    StakeApp a;
    // Every value differs from the default expected in the tests above, so a key that was not read
    // shows up as its default in the checks.
    a.writeIni("[SETTINGS]\nStationInterval=20\nOffsetInterval=0.5\nForceTangential=YES\nDynamicHorizontal=NO\n"
               "[STAKING]\nRefModeTS=8\nRefModeGS=4\nAddToId=1000\nTolerance=0.015\nCompassThreshold=2.5\n"
               "AutoFarlo=YES\nCutSlope=2\nFillSlope=1.5\nRefPnt=CP7\nRefLine1=A\nRefLine2=B\nTurn3D=NO\n"
               "RoboticMode=NO\nLineMode=1\nFadeStakedOut=NO\nShowPointResultsDlg=NO\nShowPointLayoutDlg=NO\n"
               "StoreStakePoint=NO\nShowStakedStoredPoints=YES\nUseStakeList=NO\nSortStakeListById=NO\n"
               "SortStakeListByPath=YES\nFindNextNearest=NO\nStakeSystem=0\n");
    a.app.LoadSettings();
    EXPECT_EQ(a.stake().GetStakeID(), "1000");
    EXPECT_DOUBLE_EQ(a.stake().StationInterval, 20.0);
    EXPECT_EQ(a.stake().ForceTangential, 1);
    a.app.SaveSettings();
    const QByteArray once = a.file();
    EXPECT_TRUE(a.group("STAKING").contains("SortStakeListById=NO\nSortStakeListByPath=YES\nFindNextNearest=NO\n"
                                            "StakeSystem=0\n"));
    CQuorvexApp second;
    second.ProgramFolder = a.folder.program();
    // The host moves to the second application for its load and save. It is handed back below,
    // because the second application is destroyed before the first.
    InstallStakeHost(&second);
    second.LoadSettings();
    second.SaveSettings();
    InstallStakeHost(&a.app);
    EXPECT_EQ(a.file(), once);
    EXPECT_EQ(second.GetStakeManager()->GetRefPnt(), "CP7");
}

TEST(StakeSettings, LengthsAreKeptInMetres)
{
    StakeApp a;
    a.app.LoadSettings();
    a.app.GetUtility()->SetUnitLen(UL_UsFoot, 0);
    // Unit 0 means the project's unit, set to the survey foot just above, so 0.5 goes in and comes
    // back as 0.5 although it is held in metres. The compass threshold names its unit directly.
    a.stake().SetTolerance(0.5, 0);
    EXPECT_DOUBLE_EQ(a.stake().GetTolerance(0), 0.5);
    a.stake().SetCompassThreshold(10.0, UL_UsFoot);
    a.app.SaveSettings();
    // The file holds the exact survey foot (1200/3937 m): 0.1524003048 m to
    // the tenth decimal.
    double written = 0;
    for (const QByteArray& line : a.group("STAKING").split('\n'))
        if (line.startsWith("Tolerance="))
            written = line.mid(10).toDouble();
    // Ten decimals are needed to tell the two feet apart: half an international foot is exactly
    // 0.1524 m and would differ only from the seventh decimal on.
    EXPECT_EQ(QString::number(written, 'f', 10), "0.1524003048");
    EXPECT_NEAR(written, 0.5 * 1200.0 / 3937.0, 1e-15);
    EXPECT_NEAR(a.stake().GetCompassThreshold(1), 10 * 1200.0 / 3937.0, 1e-12);
}

TEST(StakeSettings, TheSettingsDialogReachesTheManager)
{
    StakeApp a;
    a.app.LoadSettings();
    a.app.SetPendingSetting("STAKING", "Tolerance", "0.02");
    a.app.SetPendingSetting("STAKING", "SortStakeListByPath", "YES");
    a.app.SetPendingSetting("SETTINGS", "StationInterval", "12.5");
    EXPECT_DOUBLE_EQ(a.stake().GetTolerance(1), 0.02);
    // Turning on sorting by path has to switch off sorting by id, the same rule as when both flags
    // are read from a file.
    EXPECT_EQ(a.stake().SortStakeListById, 0);
    EXPECT_DOUBLE_EQ(a.stake().StationInterval, 12.5);
    EXPECT_EQ(a.app.PendingSetting("STAKING", "SortStakeListByPath"), "YES");
    // No file was written in this test, so the manager keeps its starting value 1. A file that
    // lacks the key gives 0 instead, as the first test shows.
    EXPECT_EQ(a.app.PendingSetting("STAKING", "RefModeTS"), "1");
    a.app.SetPendingSetting("STAKING", "StakeSystem", "7");
    // The dialog's route applies the same limit as loading: 7 is not a known system and becomes 2.
    EXPECT_EQ(a.stake().GetStakeSystem(), 2);
}

} // namespace
