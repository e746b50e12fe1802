#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <iterator>
#include <vector>

#include "AppFixture.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "design/DesignHost.h"
#include "design/surface/SurfaceQV.h"
#include "design/surface/dialogs/SurfaceDialogsHost.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "job/points/PointStoreHost.h"
#include "measure/bars/OffsetBarsHost.h"
#include "menus/MenuApp.h"
#include "menus/settings/SettingsHost.h"
#include "platform/mfc/ModalScript.h"
#include "setup/ModeDialogs.h"
#include "setup/OccupyRoomDlg.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "setup/bars/SetupBarsHost.h"
#include "stakeout/bar/StakeBarHost.h"
#include "support/FileChooserScript.h"
#include "support/TestSupport.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/config/T2BarHost.h"
#include "ui/admin/AdminHost.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"
#include "view/background/BackgroundHost.h"
#include "view/toolbars/MapBarsHost.h"

namespace {

// The libraries see the application's settings once the hosts are in, and
// their own defaults again once they are out.
TEST(Hosts, LibrariesAskTheApplicationWhileInstalled)
{
    CQuorvexApp app;
    app.AlphaNumericIds = 0;
    app.AlphaNumericCaseSensitive = 0;
    app.PointIDInterval = 7;
    app.SetPointIdRange("10", "99", nullptr);
    app.SurfacePreserveTIN = 0;
    app.GetUtility()->SetUnitLen(1, 0); // metres
    app.GetUtility()->SetPrecLen(2, 0);

    InstallProgramHosts(&app);
    EXPECT_FALSE(designHost().alphaNumericIds());
    EXPECT_FALSE(designHost().alphaNumericCaseSensitive());
    EXPECT_EQ(pointStoreHost().PointIdIncrement(), 7);
    EXPECT_EQ(pointStoreHost().PointIdRangeMin(), "10");
    EXPECT_EQ(pointStoreHost().PointIdRangeMax(), "99");
    EXPECT_FALSE(pointStoreHost().InstrumentConnected());
    EXPECT_FALSE(surfaceServices().preserveTin());
    EXPECT_EQ(surfaceServices().formatLength(12.3456), app.GetUtility()->FormatLength(12.3456, 0, 1, 0, -1));
    EXPECT_TRUE(surfaceServices().formatLength(12.3456).startsWith("12.35")); // with its unit mark
    QString battery;
    GetDialogHost().FormatBatteryStatus(&battery);
    QString direct;
    app.FormatBatteryStatus(&direct);
    EXPECT_EQ(battery, direct);

    RemoveProgramHosts();
    EXPECT_TRUE(surfaceServices().preserveTin());
    EXPECT_EQ(pointStoreHost().PointIdIncrement(), CSvPntsHost().PointIdIncrement());
}

// The screens below the application answer from the application object from
// its construction on, and from their own built-in hosts once it is gone, so
// that none of them reaches a destroyed application.
TEST(Hosts, ScreensFollowTheApplicationObjectsLife)
{
    struct Case
    {
        const char* host;
        std::function<const void*()> current;
    };
    const Case cases[] = {
        {"admin", [] { return static_cast<const void*>(&GetAdminHost()); }},
        {"background", [] { return static_cast<const void*>(&backgroundHost()); }},
        {"surface dialogs", [] { return static_cast<const void*>(&surfaceDialogsHost()); }},
        {"offset bars", [] { return static_cast<const void*>(&offsetBarsHost()); }},
        {"set-up bars", [] { return static_cast<const void*>(&setupBarsHost()); }},
        {"map bars", [] { return static_cast<const void*>(&mapBarsHost()); }},
        {"stake bar", [] { return static_cast<const void*>(stakeBarApp()); }},
        {"settings", [] { return static_cast<const void*>(settingsHost()); }},
    };
    std::vector<const void*> before;
    for (const Case& c : cases)
        before.push_back(c.current());
    EXPECT_EQ(stakeBarApp(), nullptr);
    EXPECT_EQ(settingsHost(), nullptr);
    {
        CQuorvexApp app;
        app.SurfacePreserveTIN = 0;
        app.KeyPadTextColor = 0x0000FF;
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_NE(cases[i].current(), before[i]) << cases[i].host;
        EXPECT_EQ(surfaceDialogsHost().PreserveTin(), 0);
        COLORREF colour = 0;
        ASSERT_TRUE(GetAdminHost().KeyPadColour(1, &colour));
        EXPECT_EQ(colour, COLORREF(0x0000FF));
        EXPECT_EQ(stakeBarApp()->GetInstrumentType(), app.GetInstrumentType());
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].current(), before[i]) << cases[i].host;
    EXPECT_EQ(surfaceDialogsHost().PreserveTin(), 1);
    COLORREF colour = 0;
    EXPECT_FALSE(GetAdminHost().KeyPadColour(1, &colour));
}

// The settings dialog reads and applies each item's own field of the
// application, and no other.
TEST(Hosts, SettingsItemsReachTheirApplicationFields)
{
    using Item = CSettingsDlg::Item;
    CQuorvexApp app;
    CSettingsHost* host = settingsHost();
    ASSERT_NE(host, nullptr);
    struct Case
    {
        Item item;
        std::function<int()> field;
    };
    const Case cases[] = {
        {Item::DisplayTheme, [&] { return app.DisplayTheme; }},
        {Item::MapColour, [&] { return app.MapColourScheme; }},
        {Item::LargeFont, [&] { return app.LargeFont; }},
        {Item::AlphaNumericIds, [&] { return app.GetAlphaNumericIds(); }},
        {Item::CaseSensitive, [&] { return app.GetAlphaNumericCaseSensitive(); }},
        {Item::PromptNewDesc, [&] { return app.PromptNewDesc; }},
        {Item::LabelId, [&] { return app.LabelID; }},
        {Item::LabelDesc, [&] { return app.LabelDesc; }},
        {Item::LabelElev, [&] { return app.LabelElev; }},
        {Item::LabelLod, [&] { return app.LabelLOD; }},
        {Item::HudFontSize, [&] { return app.HUDFontSize; }},
        {Item::MapToolbar, [&] { return app.MapToolbar; }},
        {Item::MapDxfSelect, [&] { return app.MapDxfSelect; }},
        {Item::SipType, [&] { return app.SIPType; }},
        {Item::KeyPadTextColour, [&] { return int(app.KeyPadTextColor); }},
        {Item::KeyPadBackColour, [&] { return int(app.KeyPadBackGroundColor); }},
        {Item::ExtendedEdit, [&] { return app.ExtendedEditEnable; }},
        {Item::MenuShortcuts, [&] { return app.MenuShortcuts; }},
        {Item::InstControls, [&] { return app.InstControls; }},
        {Item::ElementStationLabels, [&] { return app.ElementStationLabels; }},
        {Item::StationLabelInterval, [&] { return app.GetStationLabelOption(); }},
        {Item::StationLabelAngle, [&] { return app.GetStationLabelAngleMode(); }},
        {Item::StationLabelSize, [&] { return app.GetStationLabelSize(); }},
        {Item::ShowToolTips, [&] { return app.ShowToolTips; }},
        {Item::TraceLog, [&] { return app.TraceLog; }},
        {Item::AutoReconnect, [&] { return app.AutoReconnect; }},
        {Item::ShowDatumWarnDlg, [&] { return app.ShowDatumWarnDlg; }},
        {Item::MemoryStatusCheck, [&] { return app.MemoryStatusCheck; }},
    };
    for (const Case& c : cases) {
        std::vector<int> others;
        for (const Case& o : cases)
            others.push_back(o.field());
        const int value = c.field() == 1 ? 2 : 1;
        host->SetField(c.item, value);
        EXPECT_EQ(c.field(), value) << int(c.item);
        EXPECT_EQ(host->Field(c.item), value) << int(c.item);
        for (size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].item != c.item)
                EXPECT_EQ(cases[i].field(), others[i]) << int(c.item) << " changed " << int(cases[i].item);
    }
    // The map colour is drawn at once and shown in the screen colours later.
    host->SetField(Item::MapColour, 2);
    EXPECT_EQ(app.MapColour, 2);
    EXPECT_EQ(host->Field(Item::TimeStamp), 0) << "an item without a field of the application";
}

// The map view's exports choose their file with the program's chooser in
// the data folder and report the written file through its notice.
TEST(Hosts, ViewExportsUseTheFileChooser)
{
    apptest::ProgramFolder folder;
    CQuorvexApp app;
    app.ProgramFolder = folder.program();
    ASSERT_EQ(app.LoadLanguageResources(), 1);
    qvtest::TempFolder data;
    app.DataPath = data.path();
    InstallProgramHosts(&app);
    qvtest::ChooserRun seen;
    qvtest::QueueSaveAs("scene", &seen);
    const QString path = viewServices().chooseFileToWrite("Hoops Metafile", "*.hmf", "Hoops Metafile (*.hmf)|*.hmf||");
    EXPECT_EQ(path, data.path() + "/scene.hmf");
    EXPECT_EQ(seen.flags, 0x14);
    EXPECT_EQ(seen.start, data.path() + "/");
    EXPECT_EQ(seen.title, "Hoops Metafile");
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(viewServices().chooseFileToWrite("Hoops Metafile", "*.hmf", ""), "");
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    viewServices().reportFileWritten("Hoops Metafile", path);
    EXPECT_EQ(told, CLoadStr(CFileBrowseQV::TextWritten).arg(path));
    EXPECT_TRUE(told.contains(path));
    RemoveProgramHosts();
    EXPECT_FALSE(viewServices().chooseFileToWrite);
}

} // namespace

namespace {

// Home is the way back from any state; without an open project the menu
// shows nothing and keeps its page for later.
TEST(Hosts, MenuHomeRestartsAtTheMainPageAndWaitsForAProject)
{
    CQuorvexApp app;
    InstallProgramHosts(&app);
    CMenuApp* menu = app.GetMenuApp();
    ASSERT_NE(menu, nullptr);
    menu->PushPage(MenuPageStaking);
    menu->PushPage(MenuPageCalculations);
    menu->SetHeld(1);
    app.GoMenuHome(); // strict scripting: nothing may open
    EXPECT_EQ(menu->GetPages(), (std::vector<int>{MenuPageMain}));
    EXPECT_EQ(menu->IsHeld(), 0);
    EXPECT_EQ(menu->IsRunning(), 1);
    RemoveProgramHosts();
}

} // namespace

namespace {

// A reset that must ask puts the question in a message box: yes clears the
// transformation, no keeps it.
TEST(Hosts, TransformationResetAsksInAMessageBox)
{
    apptest::ProgramFolder folder;
    CQuorvexApp app;
    app.ProgramFolder = folder.program();
    ASSERT_EQ(app.LoadLanguageResources(), 1);
    InstallProgramHosts(&app);
    struct Asked
    {
        QString text, caption;
        UINT type = 0;
    };
    std::vector<Asked> asked;
    int answer = IDNO;
    SetMessageBoxHook([&](const QString& text, const QString& caption, UINT type) {
        asked.push_back({text, caption, type});
        return answer;
    });
    CTransform t;
    t.Method = 2;
    t.Similarity.TransX = 12;
    t.Publish();
    t.Reset(1, 0);
    EXPECT_EQ(t.Method, 2);
    EXPECT_EQ(t.Similarity.TransX, 12);
    answer = IDYES;
    t.Reset(1, 0);
    EXPECT_EQ(t.Method, 0);
    EXPECT_EQ(t.Similarity.TransX, 0);
    // Without asking nothing is shown.
    t.Reset(0, 0);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    for (const Asked& a : asked) {
        EXPECT_EQ(a.caption, CLoadStr(20412));
        EXPECT_FALSE(a.caption.isEmpty());
        EXPECT_EQ(a.text, CLoadStr(16579));
        EXPECT_FALSE(a.text.isEmpty());
        EXPECT_EQ(a.type & 0xF, UINT(MB_YESNO));
    }
    // The records go to the application's raw file.
    EXPECT_EQ(transformServices().rawFile(), app.GetRawFile());
    RemoveProgramHosts();
    EXPECT_FALSE(transformServices().askYesNo);
}

} // namespace


namespace {

// Code translation runs one library dialog for the whole run; its OK makes
// the code current, Cancel leaves the text and the current code alone.
TEST(Hosts, AutomapCodeTranslationKeepsOneDialogAndSetsTheCurrentCode)
{
    apptest::ProgramFolder folder;
    CQuorvexApp app;
    app.ProgramFolder = folder.program();
    ASSERT_EQ(app.LoadLanguageResources(), 1);
    app.PromptNewDesc = 0;
    InstallProgramHosts(&app);
    CDialog* first = nullptr;
    CDialog* second = nullptr;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        first = d;
        d->SetDlgItemText(1286, "pole");
        return IDOK;
    });
    QString code = "tree";
    EXPECT_EQ(app.TranslateAutomapCode(code), 1);
    EXPECT_EQ(code, "POLE");
    EXPECT_EQ(app.GetCurrentCode(), "POLE");

    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        second = d;
        d->SetDlgItemText(1286, "WALL");
        return IDCANCEL;
    });
    code = "kerb";
    EXPECT_EQ(app.TranslateAutomapCode(code), 0);
    EXPECT_EQ(code, "kerb");
    EXPECT_EQ(app.GetCurrentCode(), "POLE");
    EXPECT_EQ(first, second);

    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        EXPECT_NE(d, first) << "the look-up makes a dialog of its own";
        EXPECT_EQ(d->GetDlgItemText(1286), "POLE");
        return IDOK;
    });
    EXPECT_EQ(app.LookupCurrentCode(), 1);
    RemoveProgramHosts();
}

// The program makes the angle-offset, plane and check-backsight dialogs; the
// bar's check shot needs the picked check point first.
TEST(Hosts, ProgramMakesTheMeasurementModeDialogs)
{
    CQuorvexApp app;
    InstallProgramHosts(&app);
    ASSERT_TRUE(bool(traverseHost().makeModeDialog));
    for (ModeDialogKind kind :
         {ModeDialogKind::AngleOffset, ModeDialogKind::PlanarProjection, ModeDialogKind::CheckBacksight,
          ModeDialogKind::TraverseDefine})
        EXPECT_NE(traverseHost().makeModeDialog(kind), nullptr);
    // The replay reaches the traverse definition's list through the base.
    CTraverseCtrlBase* base = app.GetTraverseCtrlBase();
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->GetTraverseList(), nullptr);
    const Shot shot(10.0, 90.0, 25.0, 1.5);
    ModalScript::Clear();
    EXPECT_EQ(GetT2BarHost()->RunCheckShot(shot), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    RemoveProgramHosts();
}

} // namespace

// The observation controller behind the point store's and the instrument
// bar's questions.
TEST(Hosts, PointStoreAndInstrumentBarReachTheObservationController)
{
    CQuorvexApp app;
    InstallProgramHosts(&app);
    TraverseCtrl* ctrl = app.GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    CgPoint station, backsight;
    station.setName("S1");
    backsight.setName("B1");
    ctrl->GetCurrentOrientation().StationPoint = &station;
    ctrl->GetCurrentOrientation().BacksightPoint = &backsight;
    EXPECT_EQ(pointStoreHost().OccupiedPointName(), "S1");
    EXPECT_EQ(pointStoreHost().BacksightPointName(), "B1");
    // Deleting a set-up point leaves no reference to it behind.
    pointStoreHost().ClearStationSetup();
    EXPECT_EQ(ctrl->GetCurrentOrientation().StationPoint, nullptr);
    EXPECT_EQ(pointStoreHost().OccupiedPointName(), "");

    ctrl->SetNextPointId("41", 0, 0);
    EXPECT_EQ(pointStoreHost().NextPointId(), "41");

    // A backsight shot of bar mode 18 goes to the set-up's summary; a
    // cancelled summary applies nothing.
    ModalScript::Clear();
    ModalScript::QueueAnswer(IDCANCEL);
    const Shot shot(12.0, 91.0, 55.0, 1.4);
    EXPECT_EQ(GetT2BarHost()->ControllerShot(18, shot), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "the summary was shown";
    EXPECT_DOUBLE_EQ(ctrl->GetPreparedSetup().Orientation.BacksightShot.GetHA(), 12.0);
    EXPECT_EQ(ctrl->GetCurrentOrientation().BacksightObserved, 0);
    EXPECT_EQ(GetT2BarHost()->ControllerShot(17, shot), 0) << "not a set-up mode";
    ModalScript::Clear();
    RemoveProgramHosts();
}

// The bar's measurement-mode calls reach the controller's hooks; the
// application's settings feed the room set-up.
TEST(Hosts, InstrumentBarModesReachTheControllerHooks)
{
    CQuorvexApp app;
    InstallProgramHosts(&app);
    TraverseCtrl* ctrl = app.GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    CT2BarHost* bar = GetT2BarHost();
    using C = BarControllerCall;
    Shot shot(10.0, 90.0, 25.0, 1.5);
    // A line mode opens its dialog; cancelled, the mode is refused.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(bar->RunController(C::StartLineIntersect, 0, QString()), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(bar->RunControllerShot(C::HasPendingPoint, 0, shot), 0);
    // Without a set-up there is no plane to project onto.
    EXPECT_EQ(bar->RunControllerShot(C::ComputePlanarShot, 0, shot), 0);

    app.DefaultOccupied.SetDesc("OCC");
    app.SetStoreBaselinePnt(0);
    EXPECT_EQ(bar->RunControllerShot(C::RoomSetupResult, 0, shot), 0) << "the origin's shot";
    COccupyRoomDlg* room = ctrl->GetOccupyRoomDlg();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetCount(), 1);
    EXPECT_EQ(room->Station().GetDesc(), "OCC");
    EXPECT_EQ(room->GetStoreBaselinePnt(), 0);
    RemoveProgramHosts();
}

namespace {

// A driver's message box is the program's prompt: the newer Tolvane
// receiver's refusal to stop logging while a reference transmits is shown
// and answered like any other.
TEST(Hosts, DriverMessagesAreTheProgramsPrompt)
{
    apptest::ProgramFolder folder;
    CQuorvexApp app;
    app.ProgramFolder = folder.program();
    ASSERT_EQ(app.LoadLanguageResources(), 1);
    app.SetInstrumentType(16);
    InstallProgramHosts(&app);
    ASSERT_TRUE(driverServices().showMessage);
    QString title, text;
    ModalScript::QueueAnswer([&](CDialog* d, const QString& t) {
        title = d ? d->GetWindowText() : QString();
        text = t;
        return 0;
    });
    {
        G2Tolvane2 driver;
        driver.m_AlertFlag = 1;
        EXPECT_EQ(driver.StopRawLogging(), 0);
    }
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(title, CLoadStr(26804));
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(text.startsWith(u"Raw data logging cannot be stopped")) << text.toStdString();
    RemoveProgramHosts();
    EXPECT_FALSE(driverServices().showMessage);
}

} // namespace

namespace {

// The memory-status setting chooses the map's memory line: nothing when
// off, else the machine's memory in use, this program's reserved and
// committed memory, or the memory remaining, in megabytes.
TEST(Hosts, TheMapShowsTheMemoryLineOfTheChosenFigure)
{
    apptest::ProgramFolder folder;
    CQuorvexApp app;
    app.ProgramFolder = folder.program();
    ASSERT_EQ(app.LoadLanguageResources(), 1);
    InstallProgramHosts(&app);
    ASSERT_TRUE(viewServices().memoryStatus);
    // From a fixed /proc: 8,000,000 kB with 2,000,000 available; the
    // process has 870,400 kB mapped and 153,600 kB resident.
    const QString proc = qvtest::dataFile("platform/proc-normal");
    struct Case
    {
        int choice;
        int text;
        QString fixed;
    };
    const Case cases[] = {
        {0, 0, QString()},
        {1, CQuorvexApp::TextMemoryUsed, "Memory used: 5859 of 7813 MB (75%)"},
        {2, CQuorvexApp::TextMemoryReserved, "Memory reserved/committed: 850 / 150 MB"},
        {3, CQuorvexApp::TextMemoryRemaining, "Memory remaining: 1953 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        app.MemoryStatusCheck = c.choice;
        EXPECT_EQ(app.GetMemoryStatusStr(proc), c.fixed);
        // This machine's figures, through the map view's hook.
        const QString shown = viewServices().memoryStatus();
        if (c.choice == 0) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        const QString prefix = CLoadStr(c.text).section(QLatin1Char('%'), 0, 0);
        ASSERT_FALSE(prefix.isEmpty());
        EXPECT_TRUE(shown.startsWith(prefix)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("[1-9][0-9]* MB")))) << shown.toStdString();
    }
    // A /proc that says nothing gives no line rather than zeros.
    app.MemoryStatusCheck = 1;
    EXPECT_EQ(app.GetMemoryStatusStr(qvtest::dataFile("platform/proc-damaged")), QString());
    RemoveProgramHosts();
}

} // namespace
