// The settings, calculation, staking, data, exchange, transformation,
// measurement-mode and first-step pages: which items each offers in which
// state, and what each item starts and leaves on the stack. The program is
// stood in for by a host that logs every feature it is asked to start.
#include <gtest/gtest.h>
#include <map>

#include "MenuTestSupport.h"
#include "menus/MenuApp.h"
#include "ui/dialogs/BottomButton.h"

using namespace menutest;

namespace {

// The state the pages read.
struct State
{
    // The defaults describe a connected, oriented total station, so a case names only what
    // differs. The cases use designated initializers, which C++ requires in the order of
    // declaration: moving a field here can stop them from compiling.
    int type = 2;
    unsigned model = 0x10001;
    int totalStation = 1;
    int online = 0;
    // Pages 4 and 8 give way to page 9 when a connected total station is not oriented, so this
    // must be 1 for them to show.
    int oriented = 1;
    int autoLocate = 0;
    // On the rover's modes page, raw logging takes item 35 away. A missing tilt sensor does not:
    // the plain rover without one can still choose it.
    int rawLogging = 0;
    // Item 36 needs the sensor, compensation that is not fixed and a receiver online; item 38
    // needs shake support on top. With the receiver offline neither is offered, even when tilt and
    // shake are both 1.
    int tilt = 0;
    int tiltFixed = 0;
    int shake = 0;
    // A value of 1 adds item 39 to the rover's modes page.
    int advanced = 0;
    // These decide the middle items of page 7. Method 0 offers neither item 1 nor item 2, even
    // with the other two at 1; calculated method 2 offers both, and method 3 only item 2.
    int method = 0, calculate = 1, allowAdjust = 1;
    int rotPoints = 0;
    int setupState = 0;
    // Read by the left button of page 20 when no station is connected: 1 leads to
    // ResumeStationSetup(0, 1, 1), 0 to measurement mode 2.
    int resetFlag = 0;
};

// Either of these codes goes with type 256 in the laser cases. Page 9 is tried with both, the
// second one in the oriented case.
constexpr unsigned kLaser = 0x20000004;
constexpr unsigned kLaser2 = 0x20000008;

// Feature calls go through Log, which gives the tests one ordered list to compare. Plain state
// queries such as GetSetupState are not logged, so a page may ask them as often as it likes
// without changing the expected list.
class LoggingHost : public CMenuHost
{
public:
    // Read at the time of each query, so a change made while a page is starting, such as a station
    // connected from the instrument dialog, is seen by the next question.
    State s;
    // Feature results by name; 0 when not given.
    std::map<std::string, int> answers;
    // Each feature call with the stack depth it found ("name(args) @depth").
    QStringList log;
    // Gives Log the stack depth; while it is null the depth is logged as -1.
    CMenuApp* menu = nullptr;
    // Runs when the instrument dialog is answered, to connect something.
    std::function<void()> onInstrumentDialog;

    // The entry is written when the feature starts, so "@0" shows that the page emptied the stack
    // beforehand and "@2" that the main page and the page were both still there. The answer is
    // looked up with find, so asking for a missing name gives 0 and adds nothing to the map.
    int Log(const QString& call, const char* name)
    {
        log << QStringLiteral("%1 @%2").arg(call).arg(menu ? menu->GetPageCount() : -1);
        auto it = answers.find(name);
        return it == answers.end() ? 0 : it->second;
    }

    bool HasOpenProject() override { return true; }
    QString GetProjectPath() override { return QStringLiteral("/p/Job"); }
    int IsTotalStationConnected() override { return s.totalStation; }
    int IsInstrumentConnected() override { return s.totalStation || s.online; }
    // The result is fixed before the callback runs. That keeps the two apart: a case can return 1
    // with nothing connected, or connect a station whatever the result.
    int RunInstrumentDialog() override
    {
        const int r = Log("RunInstrumentDialog()", "RunInstrumentDialog");
        if (onInstrumentDialog)
            onInstrumentDialog();
        return r;
    }
    int GetSetupState() override { return s.setupState; }
    void PromptInitialSetup() override { Log("PromptInitialSetup()", "PromptInitialSetup"); }
    void ResumeStationSetup(int a, int b, int c) override
    {
        Log(QStringLiteral("ResumeStationSetup(%1, %2, %3)").arg(a).arg(b).arg(c), "ResumeStationSetup");
    }
    void ReportPageUnavailable(int page) override { Log(QStringLiteral("Unavailable(%1)").arg(page), "Unavailable"); }

    int GetInstrumentType() override { return s.type; }
    int IsReceiverOnline() override { return s.online; }
    // Only a question with flag 0 gets the state's answer. If the staking page asked with another
    // value, its items 7 to 10 would not appear.
    int CanAutoLocate(int flag) override { return flag == 0 ? s.autoLocate : 0; }
    unsigned GetModelCode() override { return s.model; }
    int IsStationOriented() override { return s.oriented; }
    int IsRawLogging() override { return s.rawLogging; }
    int HasTiltSensor() override { return s.tilt; }
    int IsTiltCompensationFixed() override { return s.tiltFixed; }
    int SupportsShakeMeasurement() override { return s.shake; }
    int GetGpsAdvancedSettings() override { return s.advanced; }
    // The quotes around the caption make an empty one visible in the log: mode 2 without a caption
    // reads Mode(2, "").
    void RunMeasurementMode(int mode, const QString& caption) override
    {
        Log(QStringLiteral("Mode(%1, \"%2\")").arg(mode).arg(caption), "Mode");
    }

    void ShowSettingsDlg(int mode) override { Log(QStringLiteral("ShowSettingsDlg(%1)").arg(mode), "ShowSettingsDlg"); }
// The name is turned into a string twice, as the text of the log entry and as the key in answers,
// so a case must spell a feature exactly like its method.
#define QV_FEATURE(name)                                                                                               \
    void name() override { Log(#name "()", #name); }
// The variant for features with a result: the page receives the value from answers, which for many
// items decides between emptying the stack and keeping the page.
#define QV_FEATURE_INT(name)                                                                                           \
    int name() override { return Log(#name "()", #name); }
    QV_FEATURE_INT(RunUnitsPage)
    QV_FEATURE_INT(RunJobCoordSysSelection)
    QV_FEATURE_INT(RunKeyMapDlg)
    QV_FEATURE_INT(ChooseLanguage)
    QV_FEATURE_INT(RunAutomapLibrary)
    QV_FEATURE_INT(RunJobInfoPage)
    QV_FEATURE(EnterPickIntoEdit)
    QV_FEATURE(ShowTravIntersect)
    QV_FEATURE(ShowOffsetIntersectBar)
    QV_FEATURE(ShowTapeDlg)
    QV_FEATURE(ShowDrawToolbar)
    QV_FEATURE(ShowCurveEditor)
    QV_FEATURE(ShowAreaCalcDlg)
    QV_FEATURE(ShowTriangleDlg)
    QV_FEATURE(RunCalculator)
    QV_FEATURE(ShowPatternToolbar)
    QV_FEATURE(ResetPointStakeMode)
    QV_FEATURE(StakePoint)
    QV_FEATURE(StakeLine)
    QV_FEATURE(ShowStakeList)
    QV_FEATURE_INT(RunSurfaceSelect)
    QV_FEATURE(ShowStakeBarFree)
    QV_FEATURE(StakeAlignment)
    QV_FEATURE(ShowPointsDatabase)
    QV_FEATURE(ShowSurfaceManager)
    QV_FEATURE_INT(RunImportXyzDialog)
    QV_FEATURE_INT(ExportAscii)
    QV_FEATURE_INT(RunExportDxfDialog)
    QV_FEATURE_INT(ExportLandXml)
    QV_FEATURE_INT(ExportShapefile)
    QV_FEATURE_INT(ExportKml)
    QV_FEATURE_INT(ShowTemplateOpenToolbar)
    QV_FEATURE(ShowTemplateSaveToolbar)
    QV_FEATURE(RunCutSheetReport)
    QV_FEATURE(ShowTransformSettings)
    QV_FEATURE(ShowTransformControlDlg)
    QV_FEATURE(AdjustGnssPoints)
    QV_FEATURE(ImportLocFile)
    QV_FEATURE(ShowRotTransPage)
    QV_FEATURE(ShowRtsMatchDlg)
    QV_FEATURE_INT(ApplyRotTrans)
    QV_FEATURE(StorePointsLoop)
    QV_FEATURE(StartStationSetup)
    QV_FEATURE(ShowRawFileView)
    QV_FEATURE(RunTraverseDefinition)
    QV_FEATURE_INT(AddRawComment)
#undef QV_FEATURE
#undef QV_FEATURE_INT
    void SetPointStakeMode(int mode) override
    {
        Log(QStringLiteral("SetPointStakeMode(%1)").arg(mode), "SetPointStakeMode");
    }
    void ShowStakeHeightDlg(int mode) override
    {
        Log(QStringLiteral("ShowStakeHeightDlg(%1)").arg(mode), "ShowStakeHeightDlg");
    }
    // The arguments are logged because the same manager serves several items: (1, 0, 0) from data
    // management, (1, 1, 1) and (1, 1, 2) from import and export.
    int OpenBackgroundManager(int a, int b, int c) override
    {
        return Log(QStringLiteral("OpenBackgroundManager(%1, %2, %3)").arg(a).arg(b).arg(c), "OpenBackgroundManager");
    }
    int LoadJobSystem(int report, int localization) override
    {
        return Log(QStringLiteral("LoadJobSystem(%1, %2)").arg(report).arg(localization), "LoadJobSystem");
    }
    TransformState GetTransformState() override { return {s.method, s.calculate, s.allowAdjust}; }
    void ResetTransform(int ask, int save) override
    {
        Log(QStringLiteral("ResetTransform(%1, %2)").arg(ask).arg(save), "ResetTransform");
    }
    int GetRotTransPointCount() override { return s.rotPoints; }
    int GetTraverseResetFlag() override { return s.resetFlag; }
};

// An expected item. Most rows leave sub at its 0; the 1 marks an item that the menu flags as
// opening a further menu.
struct Item
{
    int label, id, bitmap, sub = 0;
};

// There are two hosts here: mh answers the menu, while host comes from the base fixture and
// supplies the help folder. The menu's address is given to mh before a page runs, or the logged
// depths would all be -1.
class MenuPages : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        mh.menu = &menu;
        SetMenuHost(&mh);
        App().SetupOffered = 0;
        // Help pages are named only when the help folder holds them.
        host.helpFolder = folder.path() + "/Help/";
        // An empty page is enough, since the tests compare the path and do not read the content.
        // Pages expected to have no help are not in this list.
        for (const char* page : {"settings_menu.htm", "calculations_menu.htm", "staking_menu.htm",
                                 "data_management_menu.htm", "Import_Export_Menu.htm", "transformation_setup.htm",
                                 "measurement_modes.htm", "gps-measurement-modes.htm",
                                 "gps-measurement-modes-rover.htm", "Reference_Receiver_Position.htm"})
            folder.write(QString("Help/") + page, "<html/>");
    }

    // Shows the page once over the main page; the menu is answered by act.
    void ShowOnce(int page, std::function<int(CMenu1Dlg&)> act)
    {
        // The stack is rebuilt so that a page starts at depth 2 over the main page, running and
        // not held. The answer is queued before ShowPage because the menu is modal and takes it
        // while that call runs. ShowPage is called rather than Show, so the loop does not go on to
        // the main page.
        menu.ClearPages();
        menu.PushPage(MenuPageMain);
        menu.PushPage(page);
        menu.SetRunning(1);
        menu.SetHeld(0);
        QueueMenuAnswer(std::move(act));
        menu.ShowPage(page);
    }

    // Holds the help pages on disk for as long as the test runs.
    qvtest::TempFolder folder;
    LoggingHost mh;
    CMenuApp menu;
};

void ExpectItems(CMenu1Dlg& m, const std::vector<Item>& want)
{
    // A failed assertion leaves only this function, not its caller, so the handler can still close
    // the menu. It has to come first, as the loop uses the menu's count to index want.
    ASSERT_EQ(m.GetItemCount(), int(want.size()));
    for (int k = 0; k < m.GetItemCount(); ++k) {
        SCOPED_TRACE(testing::Message() << "item " << k);
        EXPECT_EQ(m.GetItemLabel(k), CLoadStr(want[k].label));
        // Guards the comparison above: a missing string would be empty on both sides and match.
        EXPECT_FALSE(m.GetItemLabel(k).isEmpty());
        EXPECT_EQ(m.GetItemId(k), want[k].id);
        EXPECT_EQ(m.GetItemBitmap(k), want[k].bitmap);
        // A picture the program does not ship leaves its button blank.
        if (want[k].bitmap != 0)
            EXPECT_TRUE(QFile::exists(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(want[k].bitmap)))
                << "no picture " << want[k].bitmap;
        EXPECT_EQ(m.GetItemSubMenu(k), want[k].sub);
        EXPECT_EQ(m.GetItemEnabled(k), 1);
    }
}

// One page is opened per case and closed at once. The table thus covers what a page offers, and
// the stack check after it covers that closing removes just that page, from {0, page} to {0}.
TEST_F(MenuPages, ItemsOfEachPageByTheState)
{
    struct Case
    {
        const char* name;
        int page;
        State state;
        int title;
        const char* help;
        int layout;
        std::vector<Item> items;
    };
    // The staking rows with this state expect the same six items as a total station that does not
    // auto-locate.
    const State rover{.type = 4, .totalStation = 0, .online = 1};
    // The items are compared by position, so a row fixes their order as well. Where the same id
    // appears with different pictures, the instrument decides: item 0 of page 8 has 2819 for a
    // total station and 3634 for a laser meter. Page 9 without orientation ends in item 0 and
    // drops items 24 to 26.
    const Case cases[] = {
        {"settings", 1, {}, 20337, "settings_menu.htm", 2,
         {{20404, 0, 3049}, {20402, 1, 3050}, {20483, 3, 3052}, {20414, 4, 3053}, {28961, 6, 3556}, {16485, 9, 380},
          {20406, 5, 3054}}},
        {"calculations", 3, {}, 20342, "calculations_menu.htm", 2,
         {{19015, 0, 2923}, {19019, 1, 2926}, {19017, 2, 2924}, {19042, 10, 2928}, {20462, 4, 3067, 1},
          {20412, 11, 3061, 1}, {20411, 13, 3056}, {20464, 5, 3068}, {20466, 6, 2930}, {20468, 7, 2929},
          {20472, 9, 2925}, {20413, 12, 3062}, {20392, 14, 3704}}},
        {"staking, GNSS rover", 4, rover, 19026, "staking_menu.htm", 2,
         {{19027, 0, 2943}, {19028, 1, 2946}, {19029, 6, 3229}, {24759, 3, 3075}, {20364, 2, 3074}, {20366, 4, 3076}}},
        {"staking, rover demo even when the driver would auto-locate", 4,
         {.type = 32, .totalStation = 0, .online = 1, .autoLocate = 1}, 19026, "staking_menu.htm", 2,
         {{19027, 0, 2943}, {19028, 1, 2946}, {19029, 6, 3229}, {24759, 3, 3075}, {20364, 2, 3074}, {20366, 4, 3076}}},
        {"staking, total station that auto-locates", 4, {.autoLocate = 1}, 19026, "staking_menu.htm", 2,
         {{19027, 0, 2943}, {15585, 7, 3318}, {15653, 8, 3351}, {15586, 9, 3319}, {15587, 10, 3317},
          {19028, 1, 2946}, {19029, 6, 3229}, {24759, 3, 3075}, {20364, 2, 3074}, {20366, 4, 3076}}},
        {"staking, total station that does not", 4, {.autoLocate = 0}, 19026, "staking_menu.htm", 2,
         {{19027, 0, 2943}, {19028, 1, 2946}, {19029, 6, 3229}, {24759, 3, 3075}, {20364, 2, 3074}, {20366, 4, 3076}}},
        {"data management", 5, {}, 20348, "data_management_menu.htm", 2,
         {{20439, 0, 3078}, {20484, 1, 3079}, {20447, 2, 3080}}},
        {"import and export", 6, {}, 20350, "Import_Export_Menu.htm", 2,
         {{20428, 0, 3082}, {20417, 1, 3083}, {20420, 2, 3084}, {20421, 3, 3085}, {20419, 6, 3087},
          {21898, 4, 3090}, {16354, 5, 3091}, {20418, 7, 3086}, {20416, 8, 3088}, {20422, 9, 3089},
          {20373, 1005, 3077, 1}}},
        {"transformation, method 0", 7, {.method = 0}, 20412, "transformation_setup.htm", 6,
         {{35605, 0, 3467}, {35608, 3, 3465}, {16578, 4, 3467}}},
        {"transformation, calculated similarity", 7, {.method = 2, .calculate = 1, .allowAdjust = 1}, 20412,
         "transformation_setup.htm", 6,
         {{35605, 0, 3467}, {35606, 1, 3464}, {35607, 2, 3466}, {35608, 3, 3465}, {16578, 4, 3467}}},
        {"transformation, typed similarity, no adjustment", 7, {.method = 2, .calculate = 0, .allowAdjust = 0},
         20412, "transformation_setup.htm", 6, {{35605, 0, 3467}, {35608, 3, 3465}, {16578, 4, 3467}}},
        {"transformation, Helmert", 7, {.method = 3, .calculate = 1, .allowAdjust = 1}, 20412,
         "transformation_setup.htm", 6, {{35605, 0, 3467}, {35607, 2, 3466}, {35608, 3, 3465}, {16578, 4, 3467}}},
        {"rotate/translate without points", 17, {.rotPoints = 0}, 20462, "", 2, {{20438, 0, 0}, {20440, 1, 0}}},
        {"rotate/translate with points", 17, {.rotPoints = 3}, 20462, "", 2,
         {{20438, 0, 0}, {20440, 1, 0}, {23504, 2, 0}}},
        {"modes, reference receiver", 8, {.type = 16, .totalStation = 0, .online = 1}, 26476,
         "Reference_Receiver_Position.htm", 2, {{26477, 41, 3252}, {26478, 42, 3251}, {26479, 43, 3253}}},
        {"modes, rover with everything", 8,
         {.type = 4, .totalStation = 0, .online = 1, .tilt = 1, .shake = 1, .advanced = 1}, 28440,
         "gps-measurement-modes-rover.htm", 2,
         {{28441, 32, 3242}, {28442, 35, 3243}, {28434, 36, 3532}, {16692, 38, 3532}, {28443, 34, 3244},
          {24886, 1002, 637, 1}, {28444, 39, 3061}, {28459, 26, 3245}, {28454, 15, 2835}, {22656, 2001, 3702}, {22654, 2002, 3703}}},
        {"modes, rover logging raw data, no tilt sensor", 8,
         {.type = 32, .totalStation = 0, .online = 1, .rawLogging = 1, .shake = 1}, 28440,
         "gps-measurement-modes-rover.htm", 2,
         {{28441, 32, 3242}, {28443, 34, 3244}, {24886, 1002, 637, 1}, {28459, 26, 3245}, {28454, 15, 2835}, {22656, 2001, 3702}, {22654, 2002, 3703}}},
        {"modes, rover whose tilt compensation is fixed", 8,
         {.type = 4, .totalStation = 0, .online = 1, .tilt = 1, .tiltFixed = 1, .shake = 1}, 28440,
         "gps-measurement-modes-rover.htm", 2,
         {{28441, 32, 3242}, {28442, 35, 3243}, {28443, 34, 3244}, {24886, 1002, 637, 1}, {28459, 26, 3245},
          {28454, 15, 2835}, {22656, 2001, 3702}, {22654, 2002, 3703}}},
        {"modes, rover with tilt but no shake", 8, {.type = 4, .totalStation = 0, .online = 1, .tilt = 1}, 28440,
         "gps-measurement-modes-rover.htm", 2,
         {{28441, 32, 3242}, {28442, 35, 3243}, {28434, 36, 3532}, {28443, 34, 3244}, {24886, 1002, 637, 1},
          {28459, 26, 3245}, {28454, 15, 2835}, {22656, 2001, 3702}, {22654, 2002, 3703}}},
        {"modes, rover with a tilt sensor reached only through a total station link", 8,
         {.type = 4, .totalStation = 1, .online = 0, .tilt = 1, .shake = 1}, 28440,
         "gps-measurement-modes-rover.htm", 2,
         {{28441, 32, 3242}, {28442, 35, 3243}, {28443, 34, 3244}, {24886, 1002, 637, 1}, {28459, 26, 3245},
          {28454, 15, 2835}, {22656, 2001, 3702}, {22654, 2002, 3703}}},
        {"modes, total station", 8, {}, 28404, "measurement_modes.htm", 2,
         {{16489, 1001, 3441, 1}, {15558, 0, 2819}, {28432, 2, 2823}, {15559, 1, 2824}, {16411, 44, 385},
          {20461, 1003, 2839, 1}, {16490, 1004, 2831, 1}, {24886, 1002, 637, 1}, {16484, 1005, 2830, 1},
          {22656, 2001, 3702}, {22654, 2002, 3703}}},
        {"modes, laser meter", 8, {.type = 256, .model = kLaser}, 28404, "measurement_modes.htm", 2,
         {{16489, 1001, 3616, 1}, {15558, 0, 3634}, {28432, 2, 3630}, {15559, 1, 3631}, {16411, 44, 385},
          {20461, 1003, 2839, 1}, {16490, 1004, 2831, 1}, {24886, 1002, 637, 1}, {22656, 2001, 3702},
          {22654, 2002, 3703}}},
        {"page 9, oriented laser", 9, {.type = 256, .model = kLaser2, .oriented = 1}, 16489, "measurement_modes.htm",
         2,
         {{16554, 22, 3616}, {16580, 18, 3621}, {28411, 4, 3628}, {16602, 21, 3626}, {16582, 30, 3654},
          {28459, 26, 3624}}},
        {"page 9, oriented total station", 9, {.oriented = 1}, 16489, "measurement_modes.htm", 2,
         {{16580, 18, 2931}, {28411, 4, 2932}, {16582, 31, 2991}, {16495, 24, 2836}, {28460, 25, 2816},
          {28459, 26, 2817}}},
        {"page 9, laser not oriented", 9, {.type = 256, .model = kLaser, .oriented = 0}, 16489,
         "measurement_modes.htm", 2,
         {{16554, 22, 3616}, {16580, 18, 3621}, {28411, 4, 3628}, {16602, 21, 3626}, {16582, 30, 3654},
          {15558, 0, 3634}}},
        {"page 9, total station not oriented", 9, {.oriented = 0}, 16489, "measurement_modes.htm", 2,
         {{16580, 18, 2931}, {28411, 4, 2932}, {16582, 30, 2991}, {15558, 0, 2819}}},
        {"page 10", 10, {}, 20461, "measurement_modes.htm", 2,
         {{28414, 7, 2828}, {28374, 5, 2826}, {28378, 6, 2827}, {28424, 13, 2833}}},
        {"page 11", 11, {}, 16490, "measurement_modes.htm", 2,
         {{28361, 11, 2831}, {28367, 12, 2832}, {28371, 14, 2834}, {28421, 10, 2838}}},
        {"page 12", 12, {}, 16484, "measurement_modes.htm", 6, {{28415, 8, 2829}, {28416, 9, 2830}}},
        {"page 18, total station", 18, {}, 16685, "", 5,
         {{20394, 0, 0}, {20428, 1, 0}, {16580, 3, 0}, {16602, 21, 0}, {16582, 30, 0}}},
        {"page 18, laser", 18, {.type = 256, .model = kLaser}, 16685, "", 5,
         {{20394, 0, 0}, {20428, 1, 0}, {16554, 22, 0}, {16580, 3, 0}, {16602, 21, 0}, {16582, 30, 0}}},
        {"page 19, total station", 19, {.oriented = 0}, 16685, "", 5,
         {{16580, 18, 0}, {16582, 30, 0}, {16602, 21, 0}, {28411, 4, 0}}},
        {"page 19, laser", 19, {.type = 256, .model = kLaser, .oriented = 0}, 16685, "", 5,
         {{16554, 22, 0}, {16580, 18, 0}, {16582, 30, 0}, {16602, 21, 0}, {28411, 4, 0}}},
        {"page 20", 20, {}, 16685, "", 5, {{16659, 0, 0}, {16580, 1, 0}, {28411, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mh.s = c.state;
        mh.log.clear();
        // Set by the handler, so a page that returned without opening its menu fails the case
        // instead of skipping the checks inside.
        bool shown = false;
        ShowOnce(c.page, [&](CMenu1Dlg& m) {
            shown = true;
            EXPECT_EQ(m.GetTitle(), CLoadStr(c.title));
            EXPECT_FALSE(m.GetTitle().isEmpty());
            // An empty name in the table means that the page must give no help path at all, not
            // the bare help folder.
            EXPECT_EQ(m.GetHelpPage(), *c.help ? host.helpFolder + c.help : QString());
            EXPECT_EQ(m.GetButtonLayout(), c.layout);
            EXPECT_EQ(m.GetKeepButtons(), 1);
            // Layout 2 has a right button with a picture and no text, so the text is checked to be
            // empty. Layout 6 gets no button checks of its own.
            if (c.layout == 2) {
                EXPECT_EQ(m.GetRightButton()->GetImageId(), 2922);
                EXPECT_TRUE(m.GetRightButton()->GetWindowText().isEmpty());
            }
            if (c.layout == 5) {
                EXPECT_EQ(m.GetLeftButton()->GetWindowText(), CLoadStr(20330));
                EXPECT_EQ(m.GetLeftButton()->GetImageId(), 2712);
            }
            ExpectItems(m, c.items);
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        EXPECT_TRUE(shown);
        // The right button (or the close button) leaves the page.
        EXPECT_EQ(menu.GetPages(), (std::vector<int>{MenuPageMain}));
        // Only the transformation page sets anything up before it shows.
        EXPECT_EQ(mh.log, c.page == 7 ? QStringList{"LoadJobSystem(1, 1) @2"} : QStringList{});
        ModalScript::Clear();
    }
}

// Each item of each page: the feature it starts, with its arguments and the
// stack depth it finds, and the stack and flags after the page returned.
TEST_F(MenuPages, EveryItemStartsItsFeatureAndTreatsTheStackByItsKind)
{
    // The last two fields are the flags after the page returned. Most items leave the menu running
    // and not held, so a row gives them only where it matters: 0, 0 after giving way to a feature
    // and 1, 1 while held by one.
    struct Case
    {
        int page, id;
        State state;
        std::map<std::string, int> answers;
        QStringList calls;
        std::vector<int> pages;
        int running = 1, held = 0;
    };
    const std::vector<int> stays{0, 1}; // the page is shown again
    // With advanced at 1 the rover offers item 39, which one of the rows chooses.
    const State rover{.type = 4, .totalStation = 0, .online = 1, .advanced = 1};
    const State reference{.type = 16, .totalStation = 0, .online = 1};
    const State laser{.type = 256, .model = kLaser};
    // Calculated method 2 with adjustment allowed is needed for page 7 to offer items 1 and 2;
    // with the default method 0 there would be nothing to choose.
    const State transform{.method = 2, .calculate = 1, .allowAdjust = 1};
    // Rows come in pairs where the result matters: RunUnitsPage found the stack at depth 2 both
    // times, but a result of 1 then empties it and 0 keeps {0, 1}. Where the log says @0 the stack
    // went before the feature began, so the result cannot keep the page. An empty call list marks
    // an item that only pushes another page, such as 3 to 17.
    const std::vector<Case> cases = {
        // Settings.
        {1, 0, {}, {}, {"ShowSettingsDlg(0) @2"}, stays, 0, 0},
        {1, 1, {}, {{"RunUnitsPage", 1}}, {"RunUnitsPage() @2"}, {}},
        {1, 1, {}, {}, {"RunUnitsPage() @2"}, stays},
        {1, 3, {}, {{"RunJobCoordSysSelection", 1}}, {"RunJobCoordSysSelection() @2"}, {}},
        {1, 3, {}, {}, {"RunJobCoordSysSelection() @2"}, stays},
        {1, 4, {}, {{"RunKeyMapDlg", 1}}, {"RunKeyMapDlg() @2"}, {}},
        {1, 4, {}, {}, {"RunKeyMapDlg() @2"}, stays},
        {1, 6, {}, {{"ChooseLanguage", 1}}, {"ChooseLanguage() @2"}, {}},
        {1, 9, {}, {{"RunAutomapLibrary", 1}}, {"RunAutomapLibrary() @2"}, {}},
        {1, 9, {}, {}, {"RunAutomapLibrary() @2"}, stays},
        {1, 5, {}, {{"RunJobInfoPage", 1}}, {"RunJobInfoPage() @2"}, {}},
        {1, 5, {}, {}, {"RunJobInfoPage() @2"}, stays},
        // Calculations.
        {3, 0, {}, {}, {"EnterPickIntoEdit() @2"}, {0, 3}, 0, 0},
        {3, 1, {}, {}, {"ShowTravIntersect() @2"}, {0, 3}, 0, 0},
        {3, 2, {}, {}, {"ShowOffsetIntersectBar() @0"}, {}},
        {3, 10, {}, {}, {"ShowTapeDlg() @0"}, {}},
        {3, 4, {}, {}, {}, {0, 3, 17}},
        {3, 11, {}, {}, {}, {0, 3, 7}},
        {3, 13, {}, {}, {"ShowDrawToolbar() @0"}, {}},
        {3, 5, {}, {}, {"ShowCurveEditor() @0"}, {}},
        {3, 6, {}, {}, {"ShowAreaCalcDlg() @0"}, {}},
        {3, 7, {}, {}, {"ShowTriangleDlg() @2"}, {0, 3}, 0, 0},
        {3, 9, {}, {}, {"RunCalculator() @2"}, {0, 3}},
        {3, 12, {}, {}, {"ShowPatternToolbar() @0"}, {}},
        // The traverse definition is modal and brings the menu back itself.
        {3, 14, {}, {}, {"RunTraverseDefinition() @2"}, {0, 3}, 0, 0},
        // Staking: every item empties the stack first.
        {4, 0, {}, {}, {"ResetPointStakeMode() @0", "StakePoint() @0"}, {}},
        {4, 7, {.autoLocate = 1}, {}, {"SetPointStakeMode(4) @0", "StakePoint() @0"}, {}},
        {4, 8, {.autoLocate = 1}, {}, {"SetPointStakeMode(5) @0", "StakePoint() @0"}, {}},
        {4, 9, {.autoLocate = 1}, {}, {"SetPointStakeMode(2) @0", "StakePoint() @0"}, {}},
        {4, 10, {.autoLocate = 1}, {}, {"SetPointStakeMode(3) @0", "StakePoint() @0"}, {}},
        {4, 1, {}, {}, {"StakeLine() @0"}, {}},
        {4, 6, {}, {}, {"ShowStakeHeightDlg(0) @0"}, {}},
        {4, 3, {}, {}, {"ShowStakeList() @0"}, {}},
        {4, 2, {}, {{"RunSurfaceSelect", 1}}, {"RunSurfaceSelect() @0", "ShowStakeBarFree() @0"}, {}},
        {4, 2, {}, {}, {"RunSurfaceSelect() @0"}, {}},
        {4, 4, rover, {}, {"StakeAlignment() @0"}, {}},
        // Data management: each leaves, so 2589 brings the page back.
        {5, 0, {}, {}, {"ShowPointsDatabase() @2"}, {0, 5}, 0, 0},
        {5, 1, {}, {}, {"OpenBackgroundManager(1, 0, 0) @2"}, {0, 5}, 0, 0},
        {5, 2, {}, {}, {"ShowSurfaceManager() @2"}, {0, 5}, 0, 0},
        // Import and export.
        {6, 0, {}, {{"RunImportXyzDialog", 1}}, {"RunImportXyzDialog() @2"}, {}},
        {6, 0, {}, {}, {"RunImportXyzDialog() @2"}, {0, 6}},
        {6, 1, {}, {{"ExportAscii", 1}}, {"ExportAscii() @2"}, {}},
        {6, 2, {}, {{"OpenBackgroundManager", 1}}, {"OpenBackgroundManager(1, 1, 1) @2"}, {}},
        {6, 3, {}, {{"RunExportDxfDialog", 1}}, {"RunExportDxfDialog() @2"}, {}},
        {6, 6, {}, {}, {"ExportLandXml() @2"}, {0, 6}},
        {6, 4, {}, {{"ExportShapefile", 1}}, {"ExportShapefile() @2"}, {}},
        {6, 4, {}, {}, {"ExportShapefile() @2"}, {0, 6}},
        {6, 5, {}, {{"ExportKml", 1}}, {"ExportKml() @2"}, {}},
        {6, 5, {}, {}, {"ExportKml() @2"}, {0, 6}},
        {6, 7, {}, {{"OpenBackgroundManager", 1}}, {"OpenBackgroundManager(1, 1, 2) @2"}, {}},
        {6, 8, {}, {{"ShowTemplateOpenToolbar", 1}}, {"ShowTemplateOpenToolbar() @2"}, {}},
        {6, 8, {}, {}, {"ShowTemplateOpenToolbar() @2"}, {0, 6}},
        {6, 9, {}, {}, {"ShowTemplateSaveToolbar() @2"}, {0, 6}, 0, 0},
        {6, 1005, {}, {}, {"RunCutSheetReport() @2"}, {0, 6}},
        // Transformation: the converter is set up before the page shows.
        {7, 0, transform, {}, {"LoadJobSystem(1, 1) @2", "ShowTransformSettings() @2"}, {0, 7}},
        {7, 1, transform, {}, {"LoadJobSystem(1, 1) @2", "ShowTransformControlDlg() @2"}, {0, 7}, 1, 1},
        {7, 2, transform, {}, {"LoadJobSystem(1, 1) @2", "AdjustGnssPoints() @2"}, {0, 7}},
        {7, 3, {}, {}, {"LoadJobSystem(1, 1) @2", "ImportLocFile() @2"}, {0, 7}},
        {7, 4, {}, {}, {"LoadJobSystem(1, 1) @2", "ResetTransform(1, 1) @2"}, {0, 7}},
        // Rotate, translate and match.
        {17, 0, {}, {}, {"ShowRotTransPage() @2"}, {0, 17}, 0, 0},
        {17, 1, {}, {}, {"ShowRtsMatchDlg() @2"}, {0, 17}, 1, 1},
        {17, 2, {.rotPoints = 2}, {{"ApplyRotTrans", 1}}, {"ApplyRotTrans() @2"}, {}},
        {17, 2, {.rotPoints = 2}, {}, {"ApplyRotTrans() @2"}, {0, 17}},
        // Measurement modes.
        {8, 1001, {}, {}, {}, {0, 8, 9}},
        {8, 1002, {}, {}, {}, {0, 8, 4}},
        {8, 1003, {}, {}, {}, {0, 8, 10}},
        {8, 1004, {}, {}, {}, {0, 8, 11}},
        {8, 1005, {}, {}, {}, {0, 8, 12}},
        {8, 0, {}, {}, {"Mode(0, \"\") @0"}, {}},
        {8, 2, {}, {}, {"Mode(2, \"\") @0"}, {}},
        {8, 44, {}, {}, {"Mode(44, \"\") @0"}, {}},
        {8, 44, laser, {}, {"Mode(44, \"\") @0"}, {}},
        {8, 1, laser, {}, {"Mode(1, \"\") @0"}, {}},
        {8, 32, rover, {}, {"Mode(32, \"\") @0"}, {}},
        {8, 35, rover, {}, {"Mode(35, \"\") @0"}, {}},
        {8, 34, rover, {}, {"Mode(34, \"\") @0"}, {}},
        {8, 1002, rover, {}, {}, {0, 8, 4}},
        {8, 39, rover, {}, {"Mode(39, \"\") @0"}, {}},
        {8, 26, rover, {}, {"Mode(26, \"\") @0"}, {}},
        {8, 15, rover, {}, {"Mode(15, \"\") @0"}, {}},
        // The raw-file editor takes the screen; the comment keeps the page.
        {8, 2001, {}, {}, {"ShowRawFileView() @2"}, {0, 8}, 0, 0},
        {8, 2001, rover, {}, {"ShowRawFileView() @2"}, {0, 8}, 0, 0},
        {8, 2002, {}, {{"AddRawComment", 1}}, {"AddRawComment() @2"}, {0, 8}},
        {8, 2002, rover, {}, {"AddRawComment() @2"}, {0, 8}},
        {8, 36, {.type = 4, .totalStation = 0, .online = 1, .tilt = 1, .shake = 1}, {}, {"Mode(36, \"\") @0"}, {}},
        {8, 38, {.type = 4, .totalStation = 0, .online = 1, .tilt = 1, .shake = 1}, {}, {"Mode(38, \"\") @0"}, {}},
        {8, 41, reference, {}, {"Mode(41, \"\") @0"}, {}},
        {8, 42, reference, {}, {"Mode(42, \"\") @0"}, {}},
        {8, 43, reference, {}, {"Mode(43, \"\") @0"}, {}},
        // Page 9: the mode starts with the item's own label.
        {9, 18, {}, {}, {"Mode(18, \"" + CLoadStr(16580) + "\") @0"}, {}},
        {9, 4, {}, {}, {"Mode(4, \"" + CLoadStr(28411) + "\") @0"}, {}},
        {9, 31, {}, {}, {"Mode(31, \"" + CLoadStr(16582) + "\") @0"}, {}},
        {9, 24, {}, {}, {"Mode(24, \"" + CLoadStr(16495) + "\") @0"}, {}},
        {9, 25, {}, {}, {"Mode(25, \"" + CLoadStr(28460) + "\") @0"}, {}},
        {9, 26, {}, {}, {"Mode(26, \"" + CLoadStr(28459) + "\") @0"}, {}},
        {9, 30, {.oriented = 0}, {}, {"Mode(30, \"" + CLoadStr(16582) + "\") @0"}, {}},
        {9, 0, {.oriented = 0}, {}, {"Mode(0, \"" + CLoadStr(15558) + "\") @0"}, {}},
        {9, 22, laser, {}, {"Mode(22, \"" + CLoadStr(16554) + "\") @0"}, {}},
        {9, 21, laser, {}, {"Mode(21, \"" + CLoadStr(16602) + "\") @0"}, {}},
        // Pages 10 to 12: no caption.
        {10, 7, {}, {}, {"Mode(7, \"\") @0"}, {}},
        {10, 5, {}, {}, {"Mode(5, \"\") @0"}, {}},
        {10, 6, {}, {}, {"Mode(6, \"\") @0"}, {}},
        {10, 13, {}, {}, {"Mode(13, \"\") @0"}, {}},
        {11, 11, {}, {}, {"Mode(11, \"\") @0"}, {}},
        {11, 12, {}, {}, {"Mode(12, \"\") @0"}, {}},
        {11, 14, {}, {}, {"Mode(14, \"\") @0"}, {}},
        {11, 10, {}, {}, {"Mode(10, \"\") @0"}, {}},
        {12, 8, {}, {}, {"Mode(8, \"\") @0"}, {}},
        {12, 9, {}, {}, {"Mode(9, \"\") @0"}, {}},
        // First steps.
        {18, 0, {}, {}, {"StorePointsLoop() @0"}, {}},
        {18, 1, {.setupState = 1}, {}, {"RunImportXyzDialog() @0", "PromptInitialSetup() @0"}, {}},
        {18, 1, {.setupState = 0}, {}, {"RunImportXyzDialog() @0"}, {}},
        {18, 1, {.setupState = 1}, {{"RunImportXyzDialog", 1}}, {"RunImportXyzDialog() @0"}, {}},
        {18, 3, {}, {}, {"StartStationSetup() @0"}, {}},
        {18, 21, {}, {}, {"Mode(21, \"" + CLoadStr(16602) + "\") @0"}, {}},
        {18, 22, laser, {}, {"Mode(22, \"" + CLoadStr(16554) + "\") @0"}, {}},
        {18, 30, {}, {}, {"Mode(30, \"" + CLoadStr(16582) + "\") @0"}, {}},
        {19, 22, laser, {}, {"Mode(22, \"" + CLoadStr(16554) + "\") @0"}, {}},
        {19, 18, {}, {}, {"Mode(18, \"" + CLoadStr(16580) + "\") @0"}, {}},
        {19, 30, {}, {}, {"Mode(30, \"" + CLoadStr(16582) + "\") @0"}, {}},
        {19, 21, {}, {}, {"Mode(21, \"" + CLoadStr(16602) + "\") @0"}, {}},
        {19, 4, {}, {}, {"Mode(4, \"" + CLoadStr(28411) + "\") @0"}, {}},
        {20, 0, {}, {}, {"ResumeStationSetup(0, 0, 1) @0"}, {}},
        {20, 1, {}, {}, {"Mode(18, \"" + CLoadStr(16580) + "\") @0"}, {}},
        {20, 2, {}, {}, {"Mode(4, \"" + CLoadStr(28411) + "\") @0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " item " << c.id << " first call "
                                        << (c.calls.isEmpty() ? "none" : c.calls[0].toStdString()));
        // State, answers and log are all replaced, so nothing set for one row can decide the next
        // one.
        mh.s = c.state;
        mh.answers = c.answers;
        mh.log.clear();
        menu.ClearPages();
        menu.PushPage(MenuPageMain);
        menu.PushPage(c.page);
        // Both flags are put back because earlier rows may have left the menu stopped or held, and
        // their values are compared below.
        menu.SetRunning(1);
        menu.SetHeld(0);
        QueueChooseId(c.id);
        // Only this page runs. An item that pushes a page leaves its number on the stack without
        // opening it, which is why one scripted answer is enough.
        menu.ShowPage(c.page);
        EXPECT_EQ(mh.log, c.calls);
        EXPECT_EQ(menu.GetPages(), c.pages);
        EXPECT_EQ(menu.IsRunning(), c.running);
        EXPECT_EQ(menu.IsHeld(), c.held);
        ModalScript::Clear();
    }
}

// The left button of these pages empties the stack in all cases; what it starts differs on page 20
// alone.
TEST_F(MenuPages, BottomButtonsOfTheFirstStepPages)
{
    struct Case
    {
        const char* name;
        int page;
        State state;
        QStringList calls;
    };
    // The page 20 rows fix an order of questions. A connected station starts nothing even with the
    // reset flag at 1; without a station the flag selects ResumeStationSetup(0, 1, 1), and with it
    // at 0 mode 2 starts.
    const Case cases[] = {
        {"page 18", 18, {}, {}},
        {"page 19", 19, {}, {}},
        {"page 20, station connected", 20, {.totalStation = 1, .resetFlag = 1}, {}},
        {"page 20, not connected, controller reset", 20, {.totalStation = 0, .online = 1, .resetFlag = 1},
         {"ResumeStationSetup(0, 1, 1) @0"}},
        {"page 20, not connected", 20, {.totalStation = 0, .online = 1}, {"Mode(2, \"\") @0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mh.s = c.state;
        mh.log.clear();
        ShowOnce(c.page, [](CMenu1Dlg& m) {
            m.GetLeftButton()->Click();
            return CMenu1Dlg::ResultOk;
        });
        EXPECT_EQ(mh.log, c.calls);
        EXPECT_EQ(menu.GetPageCount(), 0);
        ModalScript::Clear();
    }
}

TEST_F(MenuPages, NoChoiceStartsNothingAndTheUnknownIdDoesNothing)
{
    // Enter on a control other than an item ends the menu with 8 and id -1.
    for (int page : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20}) {
        SCOPED_TRACE(page);
        // The default state has an oriented station connected, so pages 4 and 8 open their menus
        // instead of asking for an instrument.
        mh.s = {};
        mh.log.clear();
        ShowOnce(page, [](CMenu1Dlg& m) {
            // The result says that something was chosen while the id says that nothing was. A page
            // has to check the id too and do nothing, which leaves {0, page} and the running flag
            // as they were.
            m.ChooseItem(-1);
            return CMenu1Dlg::ResultChosen;
        });
        EXPECT_EQ(mh.log, page == 7 ? QStringList{"LoadJobSystem(1, 1) @2"} : QStringList{});
        EXPECT_EQ(menu.GetPages(), (std::vector<int>{0, page}));
        EXPECT_EQ(menu.IsRunning(), 1);
        ModalScript::Clear();
    }
}

// OK is not a choice of an item, so page 17 goes and the main page is left. ResultChosen, even
// without a valid id, keeps the page, as the test before this one shows.
TEST_F(MenuPages, AnyResultButAChoiceTakesPage17Off)
{
    ShowOnce(17, [](CMenu1Dlg& m) {
        m.OnOK(); // F1 reaches OK even without a left button
        return CMenu1Dlg::ResultOk;
    });
    EXPECT_EQ(menu.GetPages(), (std::vector<int>{0}));
}

// These checks come before the menu opens, and a page that fails them either leaves the stack or
// is replaced by page 9. The replacement is not shown in the same call; it waits on the stack as
// {0, 9}.
TEST_F(MenuPages, AnInstrumentIsRequiredBeforeStakingOrTheMeasurementModes)
{
    // dialogResult and dialogConnects are separate so that a dialog which reports 1 without a
    // connection can be tried.
    struct Case
    {
        const char* name;
        int page;
        State state;
        int dialogResult;
        bool dialogConnects;
        bool dialogRuns;
        int shownTitle; // 0: no menu
        std::vector<int> pages;
    };
    // A result of 1 from the dialog is not enough: with nothing connected afterwards the page is
    // still taken off. Orientation matters for a total station but not for a rover online, which
    // opens page 8 with oriented at 0. Rows that show a menu end in {0} because the handler
    // cancels it.
    const Case cases[] = {
        {"nothing connected, dialog cancelled", 8, {.totalStation = 0}, 0, false, true, 0, {0}},
        {"nothing connected, staking, dialog cancelled", 4, {.totalStation = 0}, 0, false, true, 0, {0}},
        {"dialog connects an oriented station", 8, {.totalStation = 0}, 1, true, true, 28404, {0}},
        {"dialog says connected but nothing is", 8, {.totalStation = 0}, 1, false, true, 0, {0}},
        {"dialog connects a station not oriented", 8, {.totalStation = 0, .oriented = 0}, 1, true, true, 0, {0, 9}},
        {"station not oriented", 8, {.oriented = 0}, 0, false, false, 0, {0, 9}},
        {"demo station not oriented, staking", 4, {.type = 3, .oriented = 0}, 0, false, false, 0, {0, 9}},
        {"laser meter not oriented", 8, {.type = 256, .model = kLaser, .oriented = 0}, 0, false, false, 0, {0, 9}},
        {"rover online needs no orientation", 8, {.type = 4, .totalStation = 0, .online = 1, .oriented = 0}, 0, false,
         false, 28440, {0}},
        {"reference online", 8, {.type = 16, .totalStation = 0, .online = 1}, 0, false, false, 26476, {0}},
        {"rover online, staking", 4, {.type = 4, .totalStation = 0, .online = 1, .oriented = 0}, 0, false, false,
         19026, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mh.s = c.state;
        mh.log.clear();
        mh.answers = {{"RunInstrumentDialog", c.dialogResult}};
        // Changes the live state while the page is waiting for the dialog, so the page has to ask
        // again after it to notice the station.
        mh.onInstrumentDialog = [&] {
            if (c.dialogConnects)
                mh.s.totalStation = 1;
        };
        menu.ClearPages();
        menu.PushPage(MenuPageMain);
        menu.PushPage(c.page);
        QString title;
        // With title 0 no answer is queued, so a menu that opens in spite of the missing
        // instrument or orientation fails the case.
        if (c.shownTitle)
            QueueMenuAnswer([&](CMenu1Dlg& m) {
                title = m.GetTitle();
                m.OnCancel();
                return CMenu1Dlg::ResultCancel;
            });
        menu.ShowPage(c.page); // strict scripting fails an unexpected menu
        EXPECT_EQ(mh.log.contains("RunInstrumentDialog() @2"), c.dialogRuns);
        EXPECT_EQ(title, c.shownTitle ? CLoadStr(c.shownTitle) : QString());
        EXPECT_EQ(menu.GetPages(), c.pages);
        ModalScript::Clear();
    }
    // The callback refers to the case of the finished loop, so it is removed before it could be
    // called again.
    mh.onInstrumentDialog = nullptr;
}

// The loop around the pages.
class MenuPagesLoop : public MenuPages
{
protected:
    // Answers the next menu: records its title and presses a bottom button
    // (1 left, 2 right) or chooses an id.
    void Answer(QStringList& titles, int bottom, int id = -1)
    {
        // titles is captured by reference and must outlive the menu run, while bottom and id are
        // copied because the handler runs after this function has returned.
        QueueMenuAnswer([&titles, bottom, id](CMenu1Dlg& m) {
            titles << m.GetTitle();
            if (bottom == 1) {
                m.OnOK();
                return CMenu1Dlg::ResultOk;
            }
            if (bottom == 2) {
                m.OnCancel();
                return CMenu1Dlg::ResultCancel;
            }
            // ChooseItem takes a position, not an id, hence the search: on the main page id 7
            // stands at index 8.
            for (int k = 0; k < m.GetItemCount(); ++k) {
                if (m.GetItemId(k) == id) {
                    m.ChooseItem(k);
                    return CMenu1Dlg::ResultChosen;
                }
            }
            // A missing item is recorded as a failure and the menu is cancelled, so the modal run
            // still ends.
            ADD_FAILURE() << "no item " << id << " on " << m.GetTitle().toStdString();
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
    }
    // The title of the main page for the project path that LoggingHost reports.
    QString Main() const { return CLoadStr(20332) + "/p/Job"; }
};

// The choice pushes page 8, which is exchanged for page 9 before its menu opens. Page 8 is
// therefore not underneath, and the right button of page 9 uncovers the main page directly.
TEST_F(MenuPagesLoop, AnUnorientedStationGetsPage9AndItsRightButtonReturnsBelowPage8)
{
    mh.s = {.oriented = 0};
    QStringList titles;
    Answer(titles, 0, 2);   // main page: measurement modes
    Answer(titles, 2);      // page 9 in place of page 8: right button
    Answer(titles, 1);      // the main page again: map
    menu.ShowMainMenu();
    EXPECT_EQ(titles, QStringList({Main(), CLoadStr(16489), Main()}));
    EXPECT_EQ(menu.GetPageCount(), 0);
}

// The log shows depth 2: page 8 was already on the stack when the dialog ran. Cancelling takes it
// off and the loop goes on with the main page, so a second answer is needed.
TEST_F(MenuPagesLoop, CancellingTheInstrumentDialogNeverShowsPage8)
{
    mh.s = {.totalStation = 0};
    QStringList titles;
    Answer(titles, 0, 2);
    Answer(titles, 1);
    menu.ShowMainMenu();
    EXPECT_EQ(titles, QStringList({Main(), Main()}));
    EXPECT_EQ(mh.log, QStringList{"RunInstrumentDialog() @2"});
}

TEST_F(MenuPagesLoop, LeaveAndALaterCommand2589ResumeTheSamePage)
{
    QStringList titles;
    Answer(titles, 0, 7); // main: data management
    Answer(titles, 0, 1); // background manager: the menu gives way
    menu.ShowMainMenu();
    EXPECT_EQ(titles, QStringList({Main(), CLoadStr(20348)}));
    // The loop has ended although {0, 5} is still on the stack; that is what the later Show picks
    // up.
    EXPECT_EQ(menu.IsRunning(), 0);
    // The manager closes and posts 2589.
    Answer(titles, 2);
    Answer(titles, 1);
    menu.Show();
    EXPECT_EQ(titles, QStringList({Main(), CLoadStr(20348), CLoadStr(20348), Main()}));
}

// The calculator returns to the loop with the stack unchanged, so page 3 opens again within the
// same ShowMainMenu call. No further Show is needed, unlike after a feature that makes the menu
// leave.
TEST_F(MenuPagesLoop, TheCalculatorStaysOnTheCalculationsPage)
{
    QStringList titles;
    Answer(titles, 0, 4); // main: calculations
    Answer(titles, 0, 9); // calculator
    Answer(titles, 2);    // the calculations page again
    Answer(titles, 1);
    menu.ShowMainMenu();
    EXPECT_EQ(titles, QStringList({Main(), CLoadStr(20342), CLoadStr(20342), Main()}));
    EXPECT_EQ(mh.log, QStringList{"RunCalculator() @2"});
}

TEST_F(MenuPagesLoop, TheControlPointDialogHoldsTheMenuUntilItCloses)
{
    // Item 1 is offered on page 7 only with a calculated method that has it; the default method 0
    // would leave nothing to choose.
    mh.s = {.method = 2, .calculate = 1};
    QStringList titles;
    menu.PushPage(MenuPageMain);
    menu.PushPage(MenuPageTransformation);
    Answer(titles, 0, 1);
    menu.Show();
    EXPECT_EQ(menu.IsHeld(), 1);
    EXPECT_EQ(menu.GetPages(), (std::vector<int>{0, 7}));
    menu.Show(); // 2589 while held: nothing
    // Still one title, so the second Show opened no menu while the flag was set.
    EXPECT_EQ(titles.size(), 1);
    // The dialog closes: it releases the menu and shows it.
    menu.SetHeld(0);
    Answer(titles, 2);
    Answer(titles, 1);
    menu.Show();
    EXPECT_EQ(titles, QStringList({CLoadStr(20412), CLoadStr(20412), Main()}));
}

TEST_F(MenuPagesLoop, TheCoordinateSystemAndUnitsPagesKeepTheSettingsPageUnlessAccepted)
{
    struct Case
    {
        const char* name;
        int id;
        const char* feature;
        int result;
    };
    const Case cases[] = {
        {"coordinate system cancelled", 3, "RunJobCoordSysSelection", 0},
        {"coordinate system accepted", 3, "RunJobCoordSysSelection", 1},
        {"units cancelled", 1, "RunUnitsPage", 0},
        {"units accepted", 1, "RunUnitsPage", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is keyed by the feature's method name and replaced for each case, so the other
        // feature falls back to 0.
        mh.answers = {{c.feature, c.result}};
        QStringList titles;
        Answer(titles, 0, 1); // main: settings
        Answer(titles, 0, c.id);
        // A cancelled feature brings the settings page back, and then its right button and the map
        // button have to be scripted. After an accepted one the stack is empty and a menu that
        // still opened would have no answer waiting.
        if (c.result == 0) {
            Answer(titles, 2);
            Answer(titles, 1);
        }
        menu.ShowMainMenu();
        const QStringList want = c.result == 1 ? QStringList{Main(), CLoadStr(20337)}
                                               : QStringList{Main(), CLoadStr(20337), CLoadStr(20337), Main()};
        EXPECT_EQ(titles, want);
        EXPECT_EQ(menu.GetPageCount(), 0) << "accepted: the map shows";
        ModalScript::Clear();
    }
}

} // namespace

namespace {

// After a failed import the station set-up is offered, but only while the
// program has not offered it yet.
TEST_F(MenuPages, AFailedImportOffersTheSetUpOnlyOnce)
{
    // A value of 0 lets the prompt through and 1 holds it back, with the set-up state at 1 and the
    // import returning 0 in both rounds.
    for (int offered : {0, 1}) {
        SCOPED_TRACE(offered);
        App().SetupOffered = offered;
        mh.s = {.setupState = 1};
        mh.answers.clear();
        mh.log.clear();
        ShowOnce(18, [](CMenu1Dlg& m) {
            // This is the position, which on page 18 happens to equal the id of the import item.
            m.ChooseItem(1);
            return CMenu1Dlg::ResultChosen;
        });
        // The depth is 0 because a first-step page empties the stack before the import starts, so
        // a failed import has no page to return to.
        QStringList want{"RunImportXyzDialog() @0"};
        if (offered == 0)
            want << "PromptInitialSetup() @0";
        EXPECT_EQ(mh.log, want);
        EXPECT_EQ(menu.GetPageCount(), 0);
        ModalScript::Clear();
    }
}

} // namespace
