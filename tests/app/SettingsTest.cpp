/*
 * Checks how CQuorvexApp reads, defaults and writes its settings file Korvath.ini, working on a
 * real file on disk. A typical test writes ini text into a fresh folder, calls LoadSettings,
 * perhaps changes the application, calls SaveSettings and reads single keys back through item().
 * Dialogs that open on the way are answered by ModalScript, so an answer has to be queued before
 * the call that opens its dialog. Some state is not held by the application object, such as the
 * leap seconds in G2, the coordinate system dictionary and the program hosts, and can reach the
 * tests that run later.
 */
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "support/TestSupport.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "coordsys/dialogs/GeoPredefDlg.h"
#include "gnss/core/CGPSPosition.h"
#include "menus/project/PageSettingsMisc.h"
#include "gnss/core/G2.h"
#include "gnss/core/PositionTexts.h"
#include "job/TDSRaw.h"
#include "platform/csmap/CsMap.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "tools/IniConfig.h"
#include "ui/dialogs/Prompt.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using apptest::ProgramFolder;

// An application whose program folder is a fresh fixture folder.
struct AppWithFolder
{
    // Declared before app, so the folder is there when the application is built and goes away only
    // after the application is destroyed.
    ProgramFolder folder;
    CQuorvexApp app;
    AppWithFolder() { app.ProgramFolder = folder.program(); }
    QString ini() const { return folder.program() + "/Korvath.ini"; }
    void writeIni(const QByteArray& text) const
    {
        QFile f(ini());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    // Reads one key from the file on disk, not from the application's memory, so a changed setting
    // shows up here only after a save. A file that cannot be opened, a missing key and an empty
    // value all give an empty string; a test that must tell them apart needs a second check, such
    // as the raw bytes of the file.
    QString item(const QString& group, const QString& key) const
    {
        config_setIniFileName(ini());
        QString v;
        if (config_openIniFile() == 1 && config_loadAllGroups() == 1)
            v = config_getItemValue(group, key);
        // Runs when opening or loading failed as well. The config functions take no handle and
        // share one current file, so whatever this call loaded has to be released before the next
        // read or save uses them.
        config_freeAll();
        config_closeFile();
        return v;
    }
};

TEST(GlobalSettings, FirstStartWritesTheDefaults)
{
    AppWithFolder a;
    ASSERT_FALSE(QFile::exists(a.ini()));
    // No SaveSettings follows: with no file present, loading alone has to create one, and the
    // checks below read what it wrote.
    a.app.LoadSettings();
    ASSERT_TRUE(QFile::exists(a.ini()));
    EXPECT_EQ(a.item("DEFAULTS", "DatumHorz"), "UTM83-11");
    EXPECT_EQ(a.item("DEFAULTS", "GeoCalcHorz1"), "UTM83-11");
    EXPECT_EQ(a.item("DEFAULTS", "GeoCalcHorz2"), "UTM83-11");
    // toLongLong() reads base 10, so the colour has to be stored as the decimal text 3616560. A
    // text such as "0x372F30" would fail to convert and give 0.
    EXPECT_EQ(a.item("SETTINGS", "KeyPadBackGroundColor").toLongLong(), 0x372F30);
    EXPECT_EQ(a.item("SETTINGS", "PointIDRangeMin"), "1");
    EXPECT_DOUBLE_EQ(a.item("DXF", "DXFExportTextHgt").toDouble(), 0.2);
    // Tolerances are stored in metres whatever unit is shown, so this default is exactly one inch.
    EXPECT_DOUBLE_EQ(a.item("STAKING", "Tolerance").toDouble(), 0.0254);
    EXPECT_DOUBLE_EQ(a.item("SETTINGS", "T2Test(seconds)").toDouble(), -1.0);
    EXPECT_EQ(a.item("COORDSYSLIST", "CSListCount"), "1");
    EXPECT_EQ(a.item("COORDSYSLIST", "CSList00"), "UTM83-11");
    EXPECT_EQ(a.item("SETTINGS", "GPSLeapSecondValue"), "18");
}

// The main window follows the screen it starts on; only a size the user
// wrote into the file takes its place, so the program writes none itself.
TEST(GlobalSettings, AWindowSizeIsWrittenOnlyWhenTheFileNamedOne)
{
    {
        // The load already writes a file of defaults and the explicit save writes it again, so the
        // two keys must stay out of it on both occasions.
        AppWithFolder fresh;
        fresh.app.LoadSettings();
        fresh.app.SaveSettings();
        EXPECT_EQ(fresh.app.ResolutionTestH, 0);
        EXPECT_EQ(fresh.app.ResolutionTestV, 0);
        EXPECT_EQ(fresh.item("DISPLAY", "ResolutionTestH"), "");
        EXPECT_EQ(fresh.item("DISPLAY", "ResolutionTestV"), "");
        EXPECT_EQ(fresh.item("DISPLAY", "LabelLOD"), "YES") << "the group around them is written";
    }
    AppWithFolder named;
    named.writeIni("[DISPLAY]\nResolutionTestH=480\nResolutionTestV=640\n");
    named.app.LoadSettings();
    EXPECT_EQ(named.app.ResolutionTestH, 480);
    EXPECT_EQ(named.app.ResolutionTestV, 640);
    named.app.SaveSettings();
    EXPECT_EQ(named.item("DISPLAY", "ResolutionTestH"), "480");
    EXPECT_EQ(named.item("DISPLAY", "ResolutionTestV"), "640");
}

struct ReadCase
{
    // Becomes the last part of the test's name through the generator at the end of the suite, for
    // example AppliesTheReadRules/ViewResLimited. GoogleTest therefore needs it to be unique in
    // the list and made of letters and digits.
    const char* name;
    QByteArray ini;
    // Called after the file was loaded and the font sizes were checked. It gets the application as
    // an argument because the cases are built before any application exists.
    std::function<void(CQuorvexApp&)> check;
};

class GlobalSettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(GlobalSettingsRead, AppliesTheReadRules)
{
    AppWithFolder a;
    a.writeIni(GetParam().ini);
    a.app.LoadSettings();
    // Font sizes have a check of their own, run here for every case. It must come after the load,
    // since it judges the sizes that were read.
    a.app.CheckFontSizes();
    GetParam().check(a.app);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalSettingsRead,
    ::testing::Values(
        ReadCase{"KeypadColoursBothZeroGiveDefaults",
                 "[SETTINGS]\nKeyPadBackGroundColor=0\nKeyPadTextColor=0\n",
                 [](CQuorvexApp& app) {
                     // Zero for both colours would be black text on a black keypad, so the pair is
                     // taken as unset and both defaults come back. The next case shows that a
                     // single zero is a valid black.
                     EXPECT_EQ(app.KeyPadBackGroundColor, 0x372F30u);
                     EXPECT_EQ(app.KeyPadTextColor, 0xFFFFFFu);
                 }},
        ReadCase{"KeypadColourOneZeroIsKept",
                 "[SETTINGS]\nKeyPadBackGroundColor=0\nKeyPadTextColor=255\n",
                 [](CQuorvexApp& app) {
                     EXPECT_EQ(app.KeyPadBackGroundColor, 0u);
                     EXPECT_EQ(app.KeyPadTextColor, 255u);
                 }},
        ReadCase{"IntervalZeroIsOne", "[SETTINGS]\nPointIDInterval=0\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(app.PointIDInterval, 1); }},
        ReadCase{"IntervalLimitedAbove", "[SETTINGS]\nPointIDInterval=250000\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(app.PointIDInterval, 100000); }},
        ReadCase{"IntervalLimitedBelow", "[SETTINGS]\nPointIDInterval=-250000\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(app.PointIDInterval, -100000); }},
        ReadCase{"ViewResLimited", "[DISPLAY]\nViewRes=200\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(app.ViewRes, 96); }},
        ReadCase{"ViewResZeroKeeps", "[DISPLAY]\nViewRes=0\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(app.ViewRes, 10); }},
        ReadCase{"EqualRangeKeepsThePrevious", "[SETTINGS]\nPointIDRangeMin=50\nPointIDRangeMax=50\n",
                 [](CQuorvexApp& app) {
                     // A minimum equal to the maximum is refused as a pair. With 50 and 50 in the
                     // file neither number is taken, and the range stays at its starting values, 1
                     // with an open upper end.
                     EXPECT_EQ(app.GetPointIdRangeMin(), "1");
                     EXPECT_EQ(app.GetPointIdRangeMax(), "");
                 }},
        ReadCase{"LargeHudFontResetsBoth", "[DISPLAY]\nHUDFontSize=30\n",
                 [](CQuorvexApp& app) {
                     // The file names only the HUD size, yet both sizes are reset: 30 is too
                     // large, so HUD goes to 10 and the observation text to 11 together.
                     EXPECT_EQ(app.HUDFontSize, 10);
                     EXPECT_EQ(app.ObservationFontSize, 11);
                 }},
        ReadCase{"CoordSysListSkipsEmptyNames",
                 "[COORDSYSLIST]\nCSListCount=3\nCSList00=UTM83-10\nCSList01=\nCSList02=LL84\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(*app.GetCoordSysList(), QStringList({"UTM83-10", "LL84"})); }},
        ReadCase{"CoordSysListZeroKeepsDefault", "[COORDSYSLIST]\nCSListCount=0\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(*app.GetCoordSysList(), QStringList({"UTM83-11"})); }},
        ReadCase{"LegacyDataDirGetsASeparator", "[SETTINGS]\nDataDir=/data/jobs\n",
                 [](CQuorvexApp& app) { EXPECT_EQ(app.GetDataPath(), "/data/jobs/"); }},
        ReadCase{"DarkMapFromLegacyWhiteBackground", "[DISPLAY]\nWhiteBackground=NO\n",
                 [](CQuorvexApp& app) {
                     // The old yes/no key is translated into the two newer values: NO for a white
                     // background gives colour scheme 1 with background level 0.
                     EXPECT_EQ(app.MapColourScheme, 1);
                     EXPECT_EQ(app.MapBackgroundLevel, 0);
                 }},
        ReadCase{"LeapSecondsGoToTheGnssManager", "[SETTINGS]\nGPSLeapSecondValue=19\n",
                 [](CQuorvexApp&) {
                     // The value lives in a static of G2 and not in the application, so it would
                     // stay at 19 for later tests. The next line puts the default back.
                     EXPECT_EQ(G2::GetLeapSecondValue(), 19);
                     G2::SetLeapSecondValue(G2::kDefaultLeapSeconds);
                 }},
        ReadCase{"DefaultUnitsGoToTheUnitService", "[DEFAULTS]\nDefaultLengthUnit=1\nDefaultAngleUnit=12\n",
                 [](CQuorvexApp& app) {
                     // Argument 1 asks for the program's default units, while 0 stands for the
                     // project's. Both codes from the file have to arrive in the default set.
                     EXPECT_EQ(app.GetUtility()->GetUnitLen(1), 1);
                     EXPECT_EQ(app.GetUtility()->GetUnitAng(1), 12);
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(GlobalSettings, LegacyDataDirIsWrittenBackAsDataPath)
{
    AppWithFolder a;
    a.writeIni("[SETTINGS]\nDataDir=/data/jobs\n");
    a.app.LoadSettings();
    a.app.SaveSettings();
    // The path was completed with a separator while loading, and the save moves it to the newer
    // key. The old key has to disappear, or the file would hold two answers for one folder.
    EXPECT_EQ(a.item("SETTINGS", "DataPath"), "/data/jobs/");
    EXPECT_EQ(a.item("SETTINGS", "DataDir"), "");
}

TEST(GlobalSettings, ValuesOfHoldersNotBuiltYetSurviveASave)
{
    AppWithFolder a;
    // These keys belong to the stake manager, which the test never asks for. The save must still
    // carry 0.05, CP7 and 25 through; writing defaults in their place would lose the user's
    // values.
    a.writeIni("[STAKING]\nTolerance=0.05\nRefPnt=CP7\n[SETTINGS]\nStationInterval=25\n");
    a.app.LoadSettings();
    a.app.SaveSettings();
    EXPECT_DOUBLE_EQ(a.item("STAKING", "Tolerance").toDouble(), 0.05);
    EXPECT_EQ(a.item("STAKING", "RefPnt"), "CP7");
    EXPECT_DOUBLE_EQ(a.item("SETTINGS", "StationInterval").toDouble(), 25.0);
}

// Sections and keys this program does not write (the older GNSS choice of
// section INSTRUMENT without profiles, another tool's own) are written back
// as read; what it writes whole or leaves out on purpose is not revived.
TEST(GlobalSettings, WhatOthersWroteSurvivesASave)
{
    AppWithFolder a;
    a.writeIni("[SETTINGS]\nFirstLoadLanguage=NO\nOtherToolKey=abc\nDataDir=/data/jobs\n"
               "AdminAccessCodeHash=00112233445566778899aabbccddeeff\n"
               "[INSTRUMENT]\nType=4\nGNSSProfileRov=1\n"
               "[Other Tool]\nColour=blue\nEmpty=\n"
               "[COORDSYSLIST]\nCSListCount=2\nCSList00=UTM83-11\nCSList01=UTM83-12\n");
    a.app.LoadSettings();
    // Two deliberate removals are set against the foreign keys: the code is cleared here and the
    // second system is dropped below. Carrying unknown keys over must not bring either of them
    // back from the old file.
    a.app.AdminAccessCodeHash.clear();
    ASSERT_NE(a.app.GetCoordSysList(), nullptr);
    a.app.GetCoordSysList()->removeLast();
    a.app.SaveSettings();
    EXPECT_EQ(a.item("INSTRUMENT", "Type"), "4");
    EXPECT_EQ(a.item("INSTRUMENT", "GNSSProfileRov"), "1");
    EXPECT_EQ(a.item("Other Tool", "Colour"), "blue");
    EXPECT_EQ(a.item("SETTINGS", "OtherToolKey"), "abc");
    EXPECT_EQ(a.item("SETTINGS", "FirstLoadLanguage"), "NO");
    EXPECT_EQ(a.item("SETTINGS", "DataDir"), "");
    EXPECT_EQ(a.item("SETTINGS", "AdminAccessCodeHash"), "") << "a cleared code stays cleared";
    // The list is rewritten whole. With two entries read and one removed, the count is 1 and
    // CSList01 has to be gone too, not left over from the longer list.
    EXPECT_EQ(a.item("COORDSYSLIST", "CSListCount"), "1");
    EXPECT_EQ(a.item("COORDSYSLIST", "CSList01"), "");
    // item() returns an empty string for a missing key as well, so only the raw bytes can prove
    // that the key with no value is still there.
    QFile f(a.ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\nEmpty=\n")) << "an empty value is still a key";

    // And again on the next start.
    a.app.LoadSettings();
    // A second round shows that the foreign sections are read back from a file the program wrote
    // itself, and are not kept only once.
    a.app.SaveSettings();
    EXPECT_EQ(a.item("INSTRUMENT", "Type"), "4");
    EXPECT_EQ(a.item("Other Tool", "Colour"), "blue");
}

TEST(GlobalSettings, ShortcutsAreKeptAsReadBeforeTheKeyMapExistsAndDefaultOtherwise)
{
    AppWithFolder a;
    a.app.LoadSettings();
    // The first load finds no file, so these are the defaults. UserButton is stored as a decimal
    // number, the other shortcuts as two-digit hex text, where 0x00 is written out too.
    EXPECT_EQ(a.item("SHORTCUTS", "ShortcutsDisable"), "YES");
    EXPECT_EQ(a.item("SHORTCUTS", "UserButton"), "24");
    EXPECT_EQ(a.item("SHORTCUTS", "Inverse"), "0x42");
    EXPECT_EQ(a.item("SHORTCUTS", "EleBubble"), "0x00");

    // Replaces the file that the first load wrote and loads it into the same application. MeasPnt
    // is left out on purpose: after the save it must show its default 0x0D next to the values that
    // were read.
    a.writeIni("[SHORTCUTS]\nShortcutsDisable=NO\nUserButton=13\nInverse=0x47\nLaser=0xC4\n");
    a.app.LoadSettings();
    a.app.SaveSettings();
    EXPECT_EQ(a.item("SHORTCUTS", "ShortcutsDisable"), "NO");
    EXPECT_EQ(a.item("SHORTCUTS", "UserButton"), "13");
    EXPECT_EQ(a.item("SHORTCUTS", "Inverse"), "0x47");
    EXPECT_EQ(a.item("SHORTCUTS", "Laser"), "0xC4");
    EXPECT_EQ(a.item("SHORTCUTS", "MeasPnt"), "0x0D");
}

TEST(GlobalSettings, RawFileSettingsAndAnInstallationKeySurviveASave)
{
    AppWithFolder a;
    a.writeIni("[SETTINGS]\nEP+Record=NO\nTimeStamp=YES\nIncludeNotes=NO\nRawFileKey=site-key-7\n");
    a.app.LoadSettings();
    // The flags are held by the raw file object, so YES and NO have to arrive there as 1 and 0
    // before the save writes them back as words.
    EXPECT_EQ(a.app.GetRawFile()->GetTimeStamp(), 1);
    EXPECT_EQ(a.app.GetRawFile()->GetIncludeNotes(), 0);
    a.app.SaveSettings();
    EXPECT_EQ(a.item("SETTINGS", "TimeStamp"), "YES");
    EXPECT_EQ(a.item("SETTINGS", "IncludeNotes"), "NO");
    EXPECT_EQ(a.item("SETTINGS", "EP+Record"), "NO");
    EXPECT_EQ(a.item("SETTINGS", "RawFileKey"), "site-key-7");
}

// The program's own dictionaries, for the tests that need a known system.
struct Dictionaries
{
    // The dictionary is set for the whole process and not for one application. An object of this
    // type has to be created before LoadSettings, because names are checked while loading, and its
    // destructor keeps the setting from reaching the next test.
    Dictionaries()
    {
        CS_setMainDictionary((QString::fromUtf8(QV_SOURCE_DIR) + "/resources/csmap").toUtf8().constData());
    }
    ~Dictionaries() { CS_setMainDictionary(""); }
};

TEST(GlobalSettings, AnUnknownSystemNameIsKeptAndTheUserTold)
{
    Dictionaries dict;
    AppWithFolder a;
    a.writeIni("[DEFAULTS]\nDatumHorz=NOT-A-SYSTEM\nGeoCalcHorz1=UTM83-10\n");
    QString told;
    // The message opens inside LoadSettings, so the answer must be queued first. It also copies
    // the text out, which lets the test check that the unknown name is reported and the valid one
    // is not.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    a.app.LoadSettings();
    EXPECT_TRUE(told.contains("NOT-A-SYSTEM"));
    EXPECT_FALSE(told.contains("UTM83-10"));
    // Used as the default, but never written over.
    EXPECT_EQ(a.app.GetDefaultCoordSysName(), "UTM83-11");
    // The field keeps the text as it was read, while GetDefaultCoordSysName() gives the usable
    // replacement. Saving goes by the field, so a name unknown on this machine is not lost from
    // the file.
    EXPECT_EQ(a.app.DefaultCoordSysName, "NOT-A-SYSTEM");
    EXPECT_EQ(a.app.GetGeoCalcHorz1(), "UTM83-10");
    a.app.SaveSettings();
    EXPECT_EQ(a.item("DEFAULTS", "DatumHorz"), "NOT-A-SYSTEM");
}

// Numbers written as words read as their defaults, never as 0 taken for a
// choice, and the user is told which settings they were, once.
TEST(GlobalSettings, WordsWhereNumbersBelongReadAsDefaultsAndAreTold)
{
    AppWithFolder a;
    a.writeIni("[SETTINGS]\nStationFormat=abc\nKeyPadTextColor=white\n[STAKING]\nTolerance=two cm\n"
               "CompassThreshold=0.5\nCutSlope=\n");
    // A list and not a single string, so that the number of messages can be checked: three bad
    // values have to be gathered into one message.
    QStringList told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told << text;
        return 0;
    });
    a.app.LoadSettings();
    // Empties the answer queue, so that nothing left in it can be given to a dialog opened later.
    ModalScript::Clear();
    ASSERT_EQ(told.size(), 1);
    // Each setting is reported as section/key="text as read", which lets the user find the line in
    // the file.
    for (const char* named : {"SETTINGS/StationFormat=\"abc\"", "SETTINGS/KeyPadTextColor=\"white\"",
                              "STAKING/Tolerance=\"two cm\""})
        EXPECT_TRUE(told[0].contains(QLatin1String(named))) << named << " in " << told[0].toStdString();
    EXPECT_FALSE(told[0].contains("CompassThreshold")) << "a number is no problem";
    EXPECT_FALSE(told[0].contains("CutSlope")) << "an empty value is no word";
    ASSERT_NE(a.app.GetUtility(), nullptr);
    // Compared with a freshly built CSurveyUtility instead of a fixed number, so the test keeps
    // holding if the default format changes.
    EXPECT_EQ(a.app.GetUtility()->GetStationFormat(), CSurveyUtility().GetStationFormat());
    ASSERT_NE(a.app.GetStakeManager(), nullptr);
    EXPECT_DOUBLE_EQ(a.app.GetStakeManager()->GetTolerance(1), 0.0254);
    EXPECT_EQ(a.app.KeyPadTextColor, 0xFFFFFF) << "the default colour, not black";
}

TEST(GlobalSettings, ADamagedFileIsKeptUntilTheUserAccepts)
{
    AppWithFolder a;
    // The length is given because the bytes hold zeros: 5 + 8 + 1 + 8 = 22. Without it QByteArray
    // would stop at the first zero, which is the first byte, and the file would be empty.
    const QByteArray garbage("\x00\x01\x02\xFF\xFE binary \x00 garbage", 22);
    a.writeIni(garbage);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0; // keep it
    });
    a.app.LoadSettings();
    EXPECT_FALSE(told.isEmpty());
    EXPECT_TRUE(a.app.IsSettingsWriteBlocked());
    a.app.SaveSettings(); // e.g. at shut-down: nothing is written
    QFile f(a.ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
    f.close();
    // The copy is made even though the user chose to keep the file, so the original bytes exist
    // twice from here on.
    QFile copy(a.ini() + ".damaged");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), garbage);
    // A changed setting lets the file be written again.
    a.app.AllowSettingsWrite();
    // Writing is possible again, and since nothing could be read from the damaged file, the values
    // written are the defaults.
    a.app.SaveSettings();
    EXPECT_EQ(a.item("SETTINGS", "PointIDRangeMin"), "1");
}

TEST(GlobalSettings, ADamagedFileIsReplacedWhenTheUserAgrees)
{
    AppWithFolder a;
    a.writeIni(QByteArray("\xFF\xFE\x41", 3)); // UTF-16 mark with an odd byte count
    // Answer 1 agrees to the replacement, where 0 in the test before keeps the file. The new file
    // must be there straight after loading, without a SaveSettings, and the damaged bytes still go
    // to the copy.
    ModalScript::QueueAnswer(1);
    a.app.LoadSettings();
    EXPECT_FALSE(a.app.IsSettingsWriteBlocked());
    EXPECT_EQ(a.item("DEFAULTS", "DatumHorz"), "UTM83-11");
    EXPECT_TRUE(QFile::exists(a.ini() + ".damaged"));
}

TEST(GlobalSettings, AFailedWriteIsReported)
{
    AppWithFolder a;
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    // The folder in this path does not exist, so opening the file fails. The message has to come
    // from SaveSettings itself, since the test looks at nothing else.
    a.app.SaveSettings(a.folder.program() + "/no-such-folder/Korvath.ini");
    EXPECT_TRUE(told.contains("could not be written"));
}

// A refused write leaves the settings file empty in other programs; here an
// empty one is damaged, never a file of defaults.
TEST(GlobalSettings, AnEmptyFileIsDamagedAndKeptAside)
{
    AppWithFolder a;
    // Creates a file of zero bytes. This differs from a missing file, which counts as a first
    // start and is filled with defaults without a question.
    a.writeIni("");
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    a.app.LoadSettings();
    EXPECT_TRUE(told.contains("could not be read")) << told.toStdString();
    EXPECT_TRUE(a.app.IsSettingsWriteBlocked());
    EXPECT_TRUE(QFile::exists(a.ini() + ".damaged"));
}

TEST(GlobalSettings, ASaveOnAFullOrReadOnlyDiskIsToldAndKeepsTheFile)
{
    for (const auto refusal : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(refusal));
        qvtest::SmallDisk disk(256 * 1024);
        AppWithFolder a;
        const QString path = disk.file("Korvath.ini");
        // The first save runs while the disk still accepts data and leaves a complete file. Its
        // bytes are read before the disk starts to refuse, as they are what the second save has to
        // leave untouched.
        if (disk.mounted())
            a.app.SaveSettings(path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray old = f.readAll();
        f.close();
        // GTEST_SKIP returns from the whole test, so if the first kind of refusal cannot be set
        // up, the second one is not tried either.
        if (!disk.refuse(refusal))
            GTEST_SKIP() << disk.why().toStdString();
        // Makes sure there is a real file to protect. If both reads gave nothing, the comparison
        // at the end would pass without proving anything.
        ASSERT_GT(old.size(), 1000);
        QString told;
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            told = text;
            return 0;
        });
        EXPECT_EQ(a.app.SaveSettings(path), 0);
        EXPECT_TRUE(told.contains("could not be written")) << told.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
    }
}

TEST(GlobalSettings, AnUnchangedFileReadsBackTheSameValues)
{
    AppWithFolder a;
    a.writeIni("[SETTINGS]\nDataPath=/jobs/\nRecentProject=Site4\nPointIDRangeMin=A1\nPointIDRangeMax=Z9\n"
               "PointIDInterval=5\nEncodingType=2\nScrollbarWidth=3\nStationInterval=20\nGPSLeapSecondValue=18\n"
               "[DXF]\nDXFExportID=YES\nDXFExportTextHgt=0.35\n[DISPLAY]\nMapColour=1\nViewRes=40\nHUDFontSize=9\n"
               "[DEFAULTS]\nOcID=CP1\nOcX=1000.25\nBsID=CP2\nBsDesc=wall\n[STAKING]\nTolerance=0.05\nStakeSystem=1\n"
               "[COORDSYSLIST]\nCSListCount=2\nCSList00=UTM83-10\nCSList01=LL84\n");
    a.app.LoadSettings();
    a.app.SaveSettings();
    QFile f1(a.ini());
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    // The bytes after the first save are the reference, not the text written above, because the
    // first save adds the keys that the text left out. From then on, loading and saving must
    // change nothing.
    const QByteArray once = f1.readAll();
    f1.close();
    CQuorvexApp second;
    second.ProgramFolder = a.folder.program();
    second.LoadSettings();
    second.SaveSettings();
    QFile f2(a.ini());
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), once);
    EXPECT_EQ(second.RecentProject, "Site4");
    EXPECT_EQ(second.GetPointIdRangeMax(), "Z9");
    EXPECT_EQ(second.PointIDInterval, 5);
    EXPECT_EQ(second.DefaultBacksight.GetDesc(), "wall");
    EXPECT_DOUBLE_EQ(second.DxfExportSettings.TextHgt, 0.35);
    EXPECT_EQ(*second.GetCoordSysList(), QStringList({"UTM83-10", "LL84"}));
    // item() goes to the file, which the second application wrote last in the same folder, so this
    // does not show the state of the first one.
    EXPECT_DOUBLE_EQ(a.item("STAKING", "Tolerance").toDouble(), 0.05);
}

TEST(GlobalSettings, LanguageLinesAreReadAsText)
{
    AppWithFolder a;
    // The text starts with a UTF-8 byte order mark, which must not hide the section header right
    // behind it.
    a.writeIni("\xEF\xBB\xBF[SETTINGS]\nLanguage=ResDEU.dll\nCheckLanguageVersion=10\n");
    EXPECT_EQ(a.app.ReadLanguageLines(1), "ResDEU.dll");
    EXPECT_EQ(a.app.CheckLanguageVersion, 0); // "10" holds a 0
    a.app.CheckLanguageVersion = 1;
    // A boolean written as false reads as off by the same text search.
    a.app.CheckLanguageVersion = 0;
    a.app.SaveSettings();
    // Set to 1 so that the 0 expected below can only come from reading the file again.
    a.app.CheckLanguageVersion = 1;
    a.app.ReadLanguageLines(1);
    EXPECT_EQ(a.app.CheckLanguageVersion, 0);
}

} // namespace

// The stored text has the form type:file. "3:geoid12b.bin" gives type 3 and that file, and a bare
// file name is taken as type 3 and written back with its prefix. An unknown type such as 9 acts as
// type 0, but its text is written back unchanged, so the choice of a later version survives. An
// empty value is written as the full text of type 0.
TEST(GlobalSettings, TheVerticalDatumIsAGeoidChoiceAndUnknownTextIsKept)
{
    struct Case
    {
        const char* stored;
        int type;
        const char* file;
        QString written;
    } const cases[] = {
        {"3:geoid12b.bin", 3, "geoid12b.bin", "3:geoid12b.bin"},
        {"0:", 0, "", "0:" + PositionText(27030) + " (WGS84)"},
        {"CGG2013.BYN", 3, "CGG2013.BYN", "3:CGG2013.BYN"},
        {"9:from a later version", 0, "", "9:from a later version"},
        {"", 0, "", "0:" + PositionText(27030) + " (WGS84)"},
    };
    for (const Case& c : cases) {
        AppWithFolder a;
        a.writeIni(QByteArray("[DEFAULTS]\nDatumVert=") + c.stored + "\n");
        a.app.LoadSettings();
        EXPECT_EQ(a.app.DefaultGeoidType, c.type) << c.stored;
        EXPECT_EQ(a.app.GetDefaultVerticalModel(), c.file) << c.stored;
        // The stored default is not the job's choice.
        EXPECT_EQ(a.app.GeoidType, 0) << c.stored;
        EXPECT_EQ(a.app.GetVerticalModel(), "") << c.stored;
        a.app.SaveSettings();
        EXPECT_EQ(a.item("DEFAULTS", "DatumVert"), c.written) << c.stored;
        // Loading the saved file gives the same choice back.
        CQuorvexApp again;
        // Reads the text as the save wrote it, which may differ from the stored one: CGG2013.BYN
        // has become 3:CGG2013.BYN and must still give type 3 and the same file.
        again.ProgramFolder = a.folder.program();
        again.LoadSettings();
        EXPECT_EQ(again.DefaultGeoidType, c.type) << c.stored;
        EXPECT_EQ(again.GetDefaultVerticalModel(), c.file) << c.stored;
    }
    // A new choice replaces a text that was kept.
    AppWithFolder a;
    a.writeIni("[DEFAULTS]\nDatumVert=9:from a later version\n");
    a.app.LoadSettings();
    // The kept text must give way once a new default is chosen, otherwise the save would go on
    // writing the old 9: entry.
    a.app.SetDefaultVerticalDatum(3, "local.geo");
    // The job's own choice never reaches the program default.
    a.app.SetVerticalDatum(3, "job.geo");
    a.app.SaveSettings();
    EXPECT_EQ(a.item("DEFAULTS", "DatumVert"), "3:local.geo");
}

// Ticking the datum warning's check box in the predefined-system chooser
// switches the warning off in the program settings, written at the next save.
TEST(GlobalSettings, DatumWarningSwitchedOffInTheChooserIsSaved)
{
    AppWithFolder a;
    apptest::EnvGuard program("QV_PROGRAM_FOLDER", a.folder.program());
    QDir(a.folder.program()).mkpath("Mapping");
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    ASSERT_EQ(a.app.LoadLanguageResources(), 1);
    a.app.LoadSettings();
    ASSERT_EQ(a.app.ShowDatumWarnDlg, 1);
    // Connects the dialogs to this application. It has to happen before the chooser runs, and it
    // is undone at the end of the test, before the application it was given is destroyed.
    InstallProgramHosts(&a.app);

    int warnings = 0;
    CGeoPredefDlg dlg;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& chooser = *static_cast<CGeoPredefDlg*>(d);
        // Queued from inside the outer answer, because the warning opens while the chooser is
        // still running. It must be in place before the selection changes, as the message sent
        // below is what brings the warning up.
        ModalScript::QueueAnswer([&](CDialog* box, const QString&) {
            ++warnings;
            if (auto* prompt = dynamic_cast<CPrompt*>(box))
                qobject_cast<QAbstractButton*>(prompt->CheckBox().GetWidget())->click();
            return IDOK;
        });
        CComboEx& groups = chooser.GroupsCombo();
        for (int i = 0; i < groups.GetCount(); ++i) {
            QString description;
            CGPSPosition::GetGroupDescription(int(groups.GetItemData(i)), description);
            // The row is found by its text and not by a fixed index. Comparing it with the
            // description for its item data also proves that the row shows the group it stands
            // for.
            if (groups.GetLBText(i) == description && description.contains("NAD 83 for GNSS")) {
                groups.SetCurSel(i);
                // SetCurSel() does not notify the parent, as with any Windows combo box, so the
                // message a user's choice would cause is sent by hand.
                chooser.SendMessage(WM_COMMAND, MAKELONG(CGeoPredefDlg::IdGroups, CBN_SELCHANGE), 0);
                break;
            }
        }
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Shows that the warning did open exactly once; without this, a row that was not found would
    // be harder to tell from a box that had no effect.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(a.app.ShowDatumWarnDlg, 0);
    a.app.SaveSettings();
    EXPECT_EQ(a.item("SETTINGS", "ShowDatumWarnDlg"), "NO");
    RemoveProgramHosts();
}

TEST(GlobalSettings, UnitsSavedAsDefaultOnThePageSurviveALoadSaveLoad)
{
    AppWithFolder a;
    a.app.LoadSettings();
    // The project's units, which the page starts from.
    a.app.GetUtility()->SetUnitLen(UL_UsFoot, 0);
    // Argument 0 changes the project's set only. This and the foot unit are never touched on the
    // page, so finding them in the defaults later proves that the page copies the project's
    // values.
    a.app.GetUtility()->SetRefractionCurvature(1, 0);
    ModalScript::Clear();
    // The units page of the program, as its menu runs it: families are
    // locked there, so formats, decimals, direction and scale change.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* page = dynamic_cast<CPageSettingsMisc*>(d);
        // Any other dialog that takes this answer is cancelled, and the queue check below then
        // helps to show that the wrong one came up.
        if (!page)
            return IDCANCEL;
        page->AngleFormat().SelectByData(UA_DegDecMin, 1);
        // Selecting an entry from code is followed by the change message, so that the page takes
        // the value over as it would from a user. The same pair is repeated for each list, while
        // the scale is only typed in.
        page->WindowProc(WM_COMMAND, MAKELONG(WORD(CPageSettingsMisc::IdAngleFormat), CBN_SELCHANGE), 0);
        page->AngleDecimals().SelectByData(3, 1);
        page->WindowProc(WM_COMMAND, MAKELONG(WORD(CPageSettingsMisc::IdAngleDecimals), CBN_SELCHANGE), 0);
        page->DistanceDecimals().SelectByData(4, 1);
        page->WindowProc(WM_COMMAND, MAKELONG(WORD(CPageSettingsMisc::IdDistanceDecimals), CBN_SELCHANGE), 0);
        page->DirectionList().SelectByData(2, 1);
        page->WindowProc(WM_COMMAND, MAKELONG(WORD(CPageSettingsMisc::IdDirection), CBN_SELCHANGE), 0);
        page->ScaleEdit().SetWindowText("0.9996");
        return int(XGDlg::IdMiddle);
    });
    ModalScript::QueueAnswer(IDOK); // the notice that the defaults were saved
    ASSERT_EQ(a.app.RunUnitsPage(), 1);
    // Both answers have to be used up: one by the page, the other by the notice that follows it.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    struct Key
    {
        const char* key;
        QString value;
    };
    const std::vector<Key> keys = {
        {"DefaultLengthUnit", QString::number(UL_UsFoot)}, {"DefaultLengthPrec", "4"},
        {"DefaultAngleUnit", QString::number(UA_DegDecMin)}, {"DefaultAnglePrec", "3"},
        {"DefaultDirection", "2"}, {"DefaultCorr", "YES"}};
    // Looks at the file on disk. The first call comes before any SaveSettings in this test, so the
    // page itself must have written the defaults.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Key& k : keys)
            EXPECT_EQ(a.item("DEFAULTS", k.key), k.value) << k.key;
        EXPECT_DOUBLE_EQ(a.item("DEFAULTS", "DefaultScale").toDouble(), 0.9996);
    };
    check("after the page");

    CQuorvexApp second;
    second.ProgramFolder = a.folder.program();
    second.LoadSettings();
    CSurveyUtility* util = second.GetUtility();
    ASSERT_NE(util, nullptr);
    // Argument 1 reads the default set, the one that was stored; the project's set of this second
    // application is not looked at.
    EXPECT_EQ(util->GetUnitLen(1), UL_UsFoot);
    EXPECT_EQ(util->GetPrecLen(1), 4);
    EXPECT_EQ(util->GetUnitAng(1), UA_DegDecMin);
    EXPECT_EQ(util->GetPrecAng(1), 3);
    EXPECT_EQ(util->GetDirection(1), 2);
    EXPECT_EQ(util->GetRefractionCurvature(1), 1);
    EXPECT_DOUBLE_EQ(util->GetScale(1), 0.9996);
    second.SaveSettings();
    check("after a second load and save");
}

// The observation controller holds its five keys: read into it, written
// from it, and the settings screen's store reaches the same members.
TEST(GlobalSettings, ObservationControllerKeysLiveInTheController)
{
    // The five numbers are the values expected in the controller after loading. Without keys the
    // measure mode is 2 and only ShowUseLastSetup is on; a mode of 7 falls back to 2 as well.
    struct Case
    {
        const char* name;
        QByteArray ini;
        int measure, quick, reciprocate, lastSetup, assistant;
    };
    const Case cases[] = {
        {"defaults without the keys", "[SETTINGS]\n", 2, 0, 0, 1, 0},
        {"every key set", "[SETTINGS]\nDefaultMeasureMode=1\nQuickMeasureMode=YES\nTraverseReciprocate=YES\n"
                          "ShowUseLastSetup=NO\nUseAssistantOnOpen=YES\n", 1, 1, 1, 0, 1},
        {"a measure mode other than 1 or 2 is not taken", "[SETTINGS]\nDefaultMeasureMode=7\n", 2, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppWithFolder a;
        a.writeIni(c.ini);
        a.app.LoadSettings();
        TraverseCtrl* ctrl = a.app.GetTraverseCtrl();
        ASSERT_NE(ctrl, nullptr);
        EXPECT_EQ(ctrl->DefaultMeasureMode, c.measure);
        EXPECT_EQ(ctrl->QuickMeasureMode, c.quick);
        EXPECT_EQ(ctrl->TraverseReciprocate, c.reciprocate);
        EXPECT_EQ(ctrl->ShowUseLastSetup, c.lastSetup);
        EXPECT_EQ(ctrl->UseAssistantOnOpen, c.assistant);
    }
    AppWithFolder a;
    a.writeIni("[SETTINGS]\n");
    a.app.LoadSettings();
    TraverseCtrl* ctrl = a.app.GetTraverseCtrl();
    // No save or reload lies between this and the checks, so the pending store must change the
    // controller at once, turning the text NO into 0.
    a.app.SetPendingSetting("SETTINGS", "ShowUseLastSetup", "NO");
    a.app.SetPendingSetting("SETTINGS", "DefaultMeasureMode", "1");
    EXPECT_EQ(ctrl->ShowUseLastSetup, 0);
    EXPECT_EQ(a.app.PendingSetting("SETTINGS", "DefaultMeasureMode"), "1");
    // Set directly on the controller, without the store. The save must pick it up too, which shows
    // that the value is taken from the member.
    ctrl->TraverseReciprocate = 1;
    a.app.SaveSettings();
    EXPECT_EQ(a.item("SETTINGS", "ShowUseLastSetup"), "NO");
    EXPECT_EQ(a.item("SETTINGS", "TraverseReciprocate"), "YES");
    EXPECT_EQ(a.item("SETTINGS", "DefaultMeasureMode"), "1");
}
