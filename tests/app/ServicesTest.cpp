/*
 * Exercises single services of CQuorvexApp on an application object that never runs InitInstance
 * and has no project open. Tests that need the program's strings or a folder of their own build a
 * LoadedApp; the others use a bare CQuorvexApp and set its public fields directly. Where a call
 * would put a question to the user, the test queues an answer in ModalScript first, and that
 * answer also records the text or changes the dialog. The settings tests write Settings.xml before
 * the first GetSettingsXml, because that call reads it.
 */
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QPalette>
#include "platform/mfc/DC.h"
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/QuorvexApp.h"
#include "platform/resources/ResourceModule.h"
#include "platform/mfc/ModalScript.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"
#include "ui/dialogs/Prompt.h"
#include <QFile>

namespace {

using apptest::ProgramFolder;

// The folder is declared before the application, so it is built first and destroyed last: the
// application never outlives the directory it points to. The constructor sets ProgramFolder before
// loading the language resources, so the path is in place when the load runs.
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

// The flag is a set of bits and the result names the deciding one: 9 is 8 + 1 and gives code 8,
// with the percentage text appended. A percent of 255 puts no number into the text. Expected texts
// are built from the same string resources, so the test does not depend on their wording.
TEST(Services, BatteryTextFollowsFlagAndPercent)
{
    LoadedApp a;
    const QString label = CLoadStr(16536);
    // Without this stop, strings that failed to load could leave expected and actual text both
    // empty, and the comparisons would pass.
    ASSERT_FALSE(label.isEmpty());
    auto percent = [&](int p) { return CLoadStr(22052).replace("%1", label).replace("%2", QString::number(p)); };
    struct Case
    {
        unsigned char flag, percent;
        int code;
        QString text;
    } cases[] = {
        {255, 255, 255, CLoadStr(16538).arg(label)},
        {9, 80, 8, CLoadStr(22051).arg(label) + percent(80)},
        {2, 255, 2, CLoadStr(22054).arg(label)},
        {128, 255, 128, CLoadStr(22056).arg(label)},
        {1, 40, 1, percent(40)},
    };
    for (const Case& c : cases) {
        QString text;
        EXPECT_EQ(CQuorvexApp::FormatBatteryText(c.flag, c.percent, &text), c.code) << int(c.flag);
        EXPECT_EQ(text, c.text) << int(c.flag);
    }
}

// Two startups allow two successful cleanups; the third finds nothing left to release and returns
// 0.
TEST(Services, SocketCountsStayPaired)
{
    CQuorvexApp app;
    EXPECT_EQ(app.SocketStartup(), 1);
    EXPECT_EQ(app.SocketStartup(), 1);
    EXPECT_EQ(app.SocketCleanup(), 1);
    EXPECT_EQ(app.SocketCleanup(), 1);
    EXPECT_EQ(app.SocketCleanup(), 0);
}

// The two setters treat bad input differently: angle modes 7 and -1 read back as 0, while sizes 5
// and -1 read back as 2. Size 0 is a valid value and is kept.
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
    EXPECT_EQ(app.GeoCalcHorz1, "NO-SUCH"); // kept: it may be installed later
    // The getter hands out the application's own list, so clearing through the pointer empties it;
    // the next call puts the default name back.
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

// The setter compares with the current size, so setting the same size leaves the flag alone. The
// second half relies on a start size other than 9.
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
    // The stored form is the SHA-256 digest as hex text, 64 digits, not the code itself.
    app.AdminAccessCodeHash = QString::fromLatin1(
        QCryptographicHash::hash("s3cret", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(app.CheckAdminCode("dorvix"), 0);
    EXPECT_EQ(app.CheckAdminCode("s3cret"), 1);
}

TEST(Services, AdminCodeMatchesOnlyAWholeStoredHash)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash("s3cret", QCryptographicHash::Sha256).toHex());
    struct Case
    {
        const char* name;
        QString stored;
        bool opens;
    };
    // Letter case in the stored hex does not matter, but length does: 32 digits are only the first
    // 16 of the 32 bytes, and 66 digits are one byte too many. Both are refused although they
    // begin with the right digits.
    for (const Case& c : {Case{"whole hash", hex, true}, Case{"upper-case hex", hex.toUpper(), true},
                          Case{"first half only", hex.left(32), false}, Case{"one byte more", hex + "00", false},
                          Case{"not hex at all", "zz-not-a-hash", false}}) {
        SCOPED_TRACE(c.name);
        CQuorvexApp app;
        app.AdminMode = 0;
        app.AdminAccessCodeHash = c.stored;
        EXPECT_EQ(app.CheckAdminCode("s3cret"), c.opens ? 1 : 0);
        // The empty text never opens it either.
        app.AdminMode = 0;
        EXPECT_EQ(app.CheckAdminCode(QString()), 0);
    }
}

// A result of 1 means there is enough memory. With the warning off even 1e18 passes, and no answer
// is queued because no question may appear.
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

namespace {

// One answer is queued for two calls: the first asks and sets SetupOffered, the second sees the
// flag and returns. Clearing the flag allows a new question, so a new answer is queued for it.
TEST(Services, OnlyOneSetupQuestionIsAskedUntilTheFlagIsCleared)
{
    LoadedApp a;
    QStringList asked;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        asked << text;
        return 1;
    });
    a.app.ConfirmStationSetup();
    a.app.OfferBacksightCheck(); // already offered: asks nothing
    EXPECT_EQ(asked.size(), 1);
    // value() yields an empty string for a missing entry, so a wrong count above fails the test
    // without an out-of-range access here.
    EXPECT_TRUE(asked.value(0).contains(CLoadStr(32116)));
    EXPECT_EQ(a.app.SetupOffered, 1);
    a.app.SetupOffered = 0;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        asked << text;
        return 0;
    });
    a.app.OfferBacksightCheck();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.value(1), CLoadStr(16660));
}

// The grid size is checked after the reset although it was not changed here.
TEST(Services, SurfaceSettingsResetToTheStartValues)
{
    CQuorvexApp app;
    app.SetContourInterval(0.5);
    app.SetSurfaceMinZ(10.0);
    app.SetSurfaceMaxSide(25.0);
    EXPECT_DOUBLE_EQ(app.GetContourInterval(), 0.5);
    app.ResetSurfaceSettings();
    EXPECT_DOUBLE_EQ(app.GetContourInterval(), 2.0);
    EXPECT_DOUBLE_EQ(app.GetSurfaceMinZ(), -100.0);
    EXPECT_DOUBLE_EQ(app.GetSurfaceGridSize(), 0.0);
    EXPECT_DOUBLE_EQ(app.GetSurfaceMaxSide(), 0.0);
}

TEST(Services, TheSettingsStoreSetsTheInstrumentType)
{
    LoadedApp a;
    QFile f(a.folder.program() + "/Settings.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"1.1\"><INSTRUMENT><Type>4</Type></INSTRUMENT></KSettings>\n");
    // Closing flushes the buffered text to disk; the store made by the next call reads the file by
    // its path.
    f.close();
    ASSERT_NE(a.app.GetSettingsXml(), nullptr);
    EXPECT_EQ(a.app.InstrumentType, 4);
    EXPECT_EQ(a.app.GetSettingsXml(), a.app.GetSettingsXml()); // made once
}

TEST(Services, TheSettingsStoreReadsTheProgramsTargetList)
{
    LoadedApp a;
    QFile f(a.folder.program() + "/Settings.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.2\"><TargetCollection>"
            "<Target Name=\"Pole\" Manufacturer=\"0\"><Height>1.8</Height></Target></TargetCollection></KSettings>\n");
    f.close();
    // Read with the file, not kept for later: the built-in targets and the stored one.
    EXPECT_FALSE(a.app.GetSettingsXml()->HasKeptSection("TargetCollection"));
    CTargetCollection* targets = a.app.GetSettingsXml()->GetTargetCollection();
    ASSERT_NE(targets, nullptr);
    // 46 built-in targets plus the one from the file make 47, so the stored one is last, at index
    // 46. This stops the test before that index is used on a shorter list.
    ASSERT_EQ(targets->GetCount(), 47);
    EXPECT_EQ(targets->GetAt(46)->GetHeight(), 1.8);
    // Libraries below the application find the same list.
    EXPECT_EQ(CTargetCollection::GetProgramCollection(), targets);
}

// With no project the pointer getters return null, while FindPointById reports through its result
// code, which is 1 here.
TEST(Services, ProjectAccessorsAnswerNothingWithoutAProject)
{
    CQuorvexApp app;
    EXPECT_EQ(app.GetPoints(), nullptr);
    EXPECT_EQ(app.GetLXDoc(), nullptr);
    EXPECT_EQ(app.GetProjectFolder(), "");
    Pnt p;
    EXPECT_EQ(app.FindPointById("1", p), 1);
    EXPECT_EQ(app.FindDesignObject("1"), nullptr);
}

TEST(Services, TheLowMemoryWarningCanBeSwitchedOffFromItsPrompt)
{
    LoadedApp a;
    a.app.LowMemoryWarning = 1;
    // The cast is unchecked, so this answer must meet a CPrompt. Clearing the check box switches
    // the warning off for later calls, while the returned 0 makes the current call fail.
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        static_cast<CPrompt*>(dlg)->SetCheck(0);
        return 0;
    });
    EXPECT_EQ(a.app.CheckLowMemory(1e18, 1), 0); // more than any machine has
    EXPECT_EQ(a.app.LowMemoryWarning, 0);
    EXPECT_EQ(a.app.CheckLowMemory(1e18, 1), 1); // off now: no question
}

} // namespace

namespace {

TEST(DisplayTheme, ColoursFollowTheThemeTable)
{
    const QPalette pal = QGuiApplication::palette();
    // Shadow and highlight come from the running palette, so the rows that use them hold under any
    // desktop style. Theme 0 expects fixed values instead.
    const COLORREF shadow = RefFromColor(pal.color(QPalette::Dark));
    const COLORREF highlight = RefFromColor(pal.color(QPalette::Light));
    struct Case
    {
        int theme, mapColour;
        // COLORREF holds blue, green, red from high to low byte: 0xDF967A is red 7A, green 96,
        // blue DF. The field numbers count from one, so c7 is checked against index 6.
        COLORREF c1, c2, c7, c8, c9, c10;
    } cases[] = {
        {1, 2, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFF5F5, shadow, shadow},
        {2, 1, 0x99A8AC, 0, 0xD8E9EC, 0xCDD3D6, shadow, highlight},
        {3, 2, 0xDF967A, 0xFFFFFF, 0xF5E0D8, 0xFFFFFF, shadow, highlight},
        {0, 2, 0xD8E9EC, 0xFFFFFF, 0xD8E9EC, 0xD8E9EC, 0x99A8AC, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        CQuorvexApp app;
        app.DisplayTheme = c.theme;
        app.MapColour = c.mapColour;
        app.ApplyDisplayTheme();
        const COLORREF* col = app.AppColours.Colour;
        EXPECT_EQ(col[0], c.c1) << c.theme;
        EXPECT_EQ(col[1], c.c2) << c.theme;
        // The OR is zero only if all three colours are zero.
        EXPECT_EQ(col[2] | col[3] | col[4], 0u) << c.theme;
        EXPECT_EQ(col[5], 0x28FFC0u) << c.theme;
        EXPECT_EQ(col[6], c.c7) << c.theme;
        EXPECT_EQ(col[7], c.c8) << c.theme;
        EXPECT_EQ(col[8], c.c9) << c.theme;
        EXPECT_EQ(col[9], c.c10) << c.theme;
    }
}

} // namespace
