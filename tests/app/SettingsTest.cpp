#include <QFile>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/QuorvexApp.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "platform/mfc/ModalScript.h"
#include "tools/IniConfig.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using apptest::ProgramFolder;

// An application whose program folder is a fresh fixture folder.
struct AppWithFolder
{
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
    QString item(const QString& group, const QString& key) const
    {
        config_setIniFileName(ini());
        QString v;
        if (config_openIniFile() == 1 && config_loadAllGroups() == 1)
            v = config_getItemValue(group, key);
        config_freeAll();
        config_closeFile();
        return v;
    }
};

TEST(GlobalSettings, FirstStartWritesTheDefaults)
{
    AppWithFolder a;
    ASSERT_FALSE(QFile::exists(a.ini()));
    a.app.LoadSettings();
    ASSERT_TRUE(QFile::exists(a.ini()));
    EXPECT_EQ(a.item("DEFAULTS", "DatumHorz"), "UTM83-11");
    EXPECT_EQ(a.item("DEFAULTS", "GeoCalcHorz1"), "UTM83-11");
    EXPECT_EQ(a.item("DEFAULTS", "GeoCalcHorz2"), "UTM83-11");
    EXPECT_EQ(a.item("SETTINGS", "KeyPadBackGroundColor").toLongLong(), 0x372F30);
    EXPECT_EQ(a.item("SETTINGS", "PointIDRangeMin"), "1");
    EXPECT_DOUBLE_EQ(a.item("DXF", "DXFExportTextHgt").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(a.item("STAKING", "Tolerance").toDouble(), 0.0254);
    EXPECT_DOUBLE_EQ(a.item("SETTINGS", "T2Test(seconds)").toDouble(), -1.0);
    EXPECT_EQ(a.item("COORDSYSLIST", "CSListCount"), "1");
    EXPECT_EQ(a.item("COORDSYSLIST", "CSList00"), "UTM83-11");
    EXPECT_EQ(a.item("SETTINGS", "GPSLeapSecondValue"), "18");
}

struct ReadCase
{
    const char* name;
    QByteArray ini;
    std::function<void(CQuorvexApp&)> check;
};

class GlobalSettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(GlobalSettingsRead, AppliesTheReadRules)
{
    AppWithFolder a;
    a.writeIni(GetParam().ini);
    a.app.LoadSettings();
    a.app.CheckFontSizes();
    GetParam().check(a.app);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalSettingsRead,
    ::testing::Values(
        ReadCase{"KeypadColoursBothZeroGiveDefaults",
                 "[SETTINGS]\nKeyPadBackGroundColor=0\nKeyPadTextColor=0\n",
                 [](CQuorvexApp& app) {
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
                     EXPECT_EQ(app.GetPointIdRangeMin(), "1");
                     EXPECT_EQ(app.GetPointIdRangeMax(), "");
                 }},
        ReadCase{"LargeHudFontResetsBoth", "[DISPLAY]\nHUDFontSize=30\n",
                 [](CQuorvexApp& app) {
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
                     EXPECT_EQ(app.MapColourScheme, 1);
                     EXPECT_EQ(app.MapBackgroundLevel, 0);
                 }},
        ReadCase{"LeapSecondsGoToTheGnssManager", "[SETTINGS]\nGPSLeapSecondValue=19\n",
                 [](CQuorvexApp&) {
                     EXPECT_EQ(G2::GetLeapSecondValue(), 19);
                     G2::SetLeapSecondValue(G2::kDefaultLeapSeconds);
                 }},
        ReadCase{"DefaultUnitsGoToTheUnitService", "[DEFAULTS]\nDefaultLengthUnit=1\nDefaultAngleUnit=12\n",
                 [](CQuorvexApp& app) {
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
    EXPECT_EQ(a.item("SETTINGS", "DataPath"), "/data/jobs/");
    EXPECT_EQ(a.item("SETTINGS", "DataDir"), "");
}

TEST(GlobalSettings, ValuesOfHoldersNotBuiltYetSurviveASave)
{
    AppWithFolder a;
    a.writeIni("[STAKING]\nTolerance=0.05\nRefPnt=CP7\n[SETTINGS]\nStationInterval=25\n");
    a.app.LoadSettings();
    a.app.SaveSettings();
    EXPECT_DOUBLE_EQ(a.item("STAKING", "Tolerance").toDouble(), 0.05);
    EXPECT_EQ(a.item("STAKING", "RefPnt"), "CP7");
    EXPECT_DOUBLE_EQ(a.item("SETTINGS", "StationInterval").toDouble(), 25.0);
}

TEST(GlobalSettings, RawFileSettingsAndAnInstallationKeySurviveASave)
{
    AppWithFolder a;
    a.writeIni("[SETTINGS]\nEP+Record=NO\nTimeStamp=YES\nIncludeNotes=NO\nRawFileKey=site-key-7\n");
    a.app.LoadSettings();
    EXPECT_EQ(a.app.GetRawFile()->GetTimeStamp(), 1);
    EXPECT_EQ(a.app.GetRawFile()->GetIncludeNotes(), 0);
    a.app.SaveSettings();
    EXPECT_EQ(a.item("SETTINGS", "TimeStamp"), "YES");
    EXPECT_EQ(a.item("SETTINGS", "IncludeNotes"), "NO");
    EXPECT_EQ(a.item("SETTINGS", "EP+Record"), "NO");
    EXPECT_EQ(a.item("SETTINGS", "RawFileKey"), "site-key-7");
}

TEST(GlobalSettings, UnknownDefaultSystemIsReplacedAtTheNextSave)
{
    AppWithFolder a;
    a.writeIni("[DEFAULTS]\nDatumHorz=NOT-A-SYSTEM\n");
    a.app.LoadSettings();
    EXPECT_EQ(a.app.DefaultCoordSysName, "NOT-A-SYSTEM");
    a.app.SaveSettings();
    EXPECT_EQ(a.item("DEFAULTS", "DatumHorz"), "UTM83-11");
    EXPECT_EQ(a.app.DefaultCoordSysName, "UTM83-11");
}

TEST(GlobalSettings, ADamagedFileIsKeptAndTheUserTold)
{
    AppWithFolder a;
    const QByteArray garbage("\x00\x01\x02\xFF\xFE binary \x00 garbage", 26);
    a.writeIni(garbage);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return IDOK;
    });
    a.app.LoadSettings();
    EXPECT_FALSE(told.isEmpty());
    QFile f(a.ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage); // not replaced by defaults
    QFile copy(a.ini() + ".damaged");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), garbage);
}

TEST(GlobalSettings, LanguageLinesAreReadAsText)
{
    AppWithFolder a;
    a.writeIni("\xEF\xBB\xBF[SETTINGS]\nLanguage=ResDEU.dll\nCheckLanguageVersion=10\n");
    EXPECT_EQ(a.app.ReadLanguageLines(1), "ResDEU.dll");
    EXPECT_EQ(a.app.CheckLanguageVersion, 0); // "10" holds a 0
    a.app.CheckLanguageVersion = 1;
    // A boolean written as false reads as off by the same text search.
    a.app.CheckLanguageVersion = 0;
    a.app.SaveSettings();
    a.app.CheckLanguageVersion = 1;
    a.app.ReadLanguageLines(1);
    EXPECT_EQ(a.app.CheckLanguageVersion, 0);
}

} // namespace
