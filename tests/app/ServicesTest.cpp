#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/QuorvexApp.h"
#include "platform/resources/ResourceModule.h"

namespace {

using apptest::ProgramFolder;

struct LoadedApp
{
    ProgramFolder folder;
    CQuorvexApp app;
    LoadedApp()
    {
        app.ProgramFolder = folder.program();
        app.LoadLanguageResources();
    }
};

TEST(Services, BatteryTextFollowsFlagAndPercent)
{
    LoadedApp a;
    const QString label = CLoadStr(16536);
    ASSERT_FALSE(label.isEmpty());
    struct Case
    {
        unsigned char flag, percent;
        int code;
        QString text;
    } cases[] = {
        {255, 255, 255, CLoadStr(16538).arg(label)},
        {9, 80, 8, CLoadStr(22051).arg(label) + CLoadStr(22052).arg(label).arg(80)},
        {2, 255, 2, CLoadStr(22054).arg(label)},
        {128, 255, 128, CLoadStr(22056).arg(label)},
        {1, 40, 1, CLoadStr(22052).arg(label).arg(40)},
    };
    for (const Case& c : cases) {
        QString text;
        EXPECT_EQ(CQuorvexApp::FormatBatteryText(c.flag, c.percent, &text), c.code) << int(c.flag);
        EXPECT_EQ(text, c.text) << int(c.flag);
    }
}

TEST(Services, SocketCountsStayPaired)
{
    CQuorvexApp app;
    EXPECT_EQ(app.SocketStartup(), 1);
    EXPECT_EQ(app.SocketStartup(), 1);
    EXPECT_EQ(app.SocketCleanup(), 1);
    EXPECT_EQ(app.SocketCleanup(), 1);
    EXPECT_EQ(app.SocketCleanup(), 0);
}

TEST(Services, StationLabelSettingsAreLimited)
{
    CQuorvexApp app;
    app.SetStationLabelAngleMode(7);
    EXPECT_EQ(app.GetStationLabelAngleMode(), 0);
    app.SetStationLabelAngleMode(-1);
    EXPECT_EQ(app.GetStationLabelAngleMode(), 0);
    app.SetStationLabelAngleMode(3);
    EXPECT_EQ(app.GetStationLabelAngleMode(), 3);
    app.SetStationLabelSize(5);
    EXPECT_EQ(app.GetStationLabelSize(), 2);
    app.SetStationLabelSize(-1);
    EXPECT_EQ(app.GetStationLabelSize(), 2);
    app.SetStationLabelSize(0);
    EXPECT_EQ(app.GetStationLabelSize(), 0);
}

TEST(Services, CoordinateSystemNamesFallBackToTheDefault)
{
    CQuorvexApp app;
    app.DefaultCoordSysName.clear();
    EXPECT_EQ(app.GetDefaultCoordSysName(), "UTM83-11");
    app.GeoCalcHorz1 = "NO-SUCH";
    EXPECT_EQ(app.GetGeoCalcHorz1(), "UTM83-11");
    EXPECT_EQ(app.GeoCalcHorz1, "UTM83-11");
    app.GetCoordSysList()->clear();
    EXPECT_EQ(*app.GetCoordSysList(), QStringList({"UTM83-11"}));
}

TEST(Services, DxfSelectionAlsoSwitchesLinesOn)
{
    CQuorvexApp app;
    app.MapLineSelect = 0;
    app.SetMapDxfSelect(0);
    EXPECT_EQ(app.MapLineSelect, 0);
    app.SetMapDxfSelect(1);
    EXPECT_EQ(app.MapLineSelect, 1);
    EXPECT_EQ(app.MapDxfSelect, 1);
}

TEST(Services, HudFontChangeIsNoted)
{
    CQuorvexApp app;
    app.HudFontChanged = 0;
    app.SetHudFontSize(app.HUDFontSize);
    EXPECT_EQ(app.HudFontChanged, 0);
    app.SetHudFontSize(9);
    EXPECT_EQ(app.HudFontChanged, 1);
}

TEST(Services, AdminCodeIsCheckedAgainstTheStoredHashOnly)
{
    CQuorvexApp app;
    app.AdminMode = 0;
    EXPECT_EQ(app.CheckAdminCode("wrong"), 0);
    EXPECT_EQ(app.CheckAdminCode("dorvix"), 1);
    // A changed code replaces the factory one.
    app.AdminMode = 0;
    app.AdminAccessCodeHash = QString::fromLatin1(
        QCryptographicHash::hash("s3cret", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(app.CheckAdminCode("dorvix"), 0);
    EXPECT_EQ(app.CheckAdminCode("s3cret"), 1);
}

TEST(Services, LowMemoryCheckIsOffWhenTheWarningIs)
{
    CQuorvexApp app;
    app.LowMemoryWarning = 0;
    EXPECT_EQ(app.CheckLowMemory(1e18, 1), 1);
    app.LowMemoryWarning = 1;
    EXPECT_EQ(app.CheckLowMemory(0.0, 1), 1); // more than nothing is always there
}

TEST(Services, ImagesComeFromTheResourceModuleOrNothing)
{
    LoadedApp a;
    EXPECT_TRUE(a.app.LoadAppBitmap(999999).isNull());
}

} // namespace
