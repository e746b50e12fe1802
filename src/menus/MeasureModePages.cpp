// The measurement-mode pages (8 to 12) and the first-step pages offered
// after a connection (18 to 20).
#include "menus/Menu1Dlg.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/Profiles.h"
#include "view/NDCView.h"

namespace {

// Types 2, 3 and 256 are the ones RequireInstrument holds back until the station is oriented;
// another type passes that check as soon as something is connected.
bool IsTotalStationType(int type)
{
    return type == 2 || type == 3 || type == 256;
}

// Type 16 is left out here because the pages test for kReference first and give it a list and
// heading of its own.
bool IsRover(int type)
{
    return type == 4 || type == 32;
}

// Both the item list and the page heading compare with this before they ask IsRover, so the two
// agree on which kind of page is shown.
constexpr int kReference = 16;

// The survey's raw file, offered where the survey is measured: the key map's
// shortcuts for them are off by default.
constexpr int kRawFileView = 2001;
// This id and the one above lie outside the mode numbers. MeasurementModesPage needs a case for
// both, or its default branch would start them as measurement modes.
constexpr int kRawComment = 2002;
const CMenuApp::Item kRawItems[] = {{22656, kRawFileView, 3702}, {22654, kRawComment, 3703}};
const QString kModesHelp = QStringLiteral("measurement_modes.htm");

// The instrument bar's scan mode: the instrument-mounted builds reach their
// scan wizard (or the point scanning of another robot) only through it.
constexpr int kScanMode = 28;
// The values are the caption's text id, the item id and the picture. A fourth value of 1 marks the
// entries that open a further page.
const CMenuApp::Item kScanItem{93660, kScanMode, 3381};

// The bar's group-code mode (stored through the store screen) under the
// caption and picture the bar itself shows for it: the only way to the
// group-code bar, which opens with that mode and with no other.
constexpr int kGroupCodeMode = 44;
// Id 44 has no case in MeasurementModesPage, so it reaches the default branch and starts as a mode
// under that number.
const CMenuApp::Item kGroupCodeItem{16411, kGroupCodeMode, 385};

} // namespace

// The model code is asked for on each call, so an item list follows the host's state at the moment
// the list is built.
bool CMenuApp::IsLaserModel()
{
    return CProfileBase::IsFarloModel(GetMenuHost().GetModelCode()) != 0;
}

// The command travels as its plain number. That is why the pages can cast a chosen item's id to
// MeasureCommand: id 26 arrives at the host as 26.
void CMenuApp::StartMode(MeasureCommand command, const QString& caption)
{
    GetMenuHost().RunMeasurementMode(int(command), caption);
}

// Returns 1 when the calling page may go on. On a return of 0 the page has already been popped or
// replaced, so the caller must leave at once and not touch the page stack again.
int CMenuApp::RequireInstrument()
{
    CMenuHost& host = GetMenuHost();
    // Written as a lambda because it is asked twice: the instrument dialog in between can change
    // the connection. Either a total station or a receiver is enough.
    auto anything = [&host] { return host.IsTotalStationConnected() != 0 || host.IsReceiverOnline() != 0; };
    if (!anything() && host.RunInstrumentDialog() != 1) {
        PopPage();
        return 0;
    }
    // A result of 1 from the dialog is not taken as proof of a connection. If still nothing is
    // connected, the page is popped below and 0 returned.
    if (anything()) {
        // An unoriented station measures nothing useful: its set-up page
        // takes this page's place.
        if (IsTotalStationType(host.GetInstrumentType()) && host.IsStationOriented() == 0) {
            // The pop has to come first. After the push it would take off page 9 instead of this
            // one.
            PopPage();
            PushPage(MenuPageMeasureModes9);
            return 0;
        }
        return 1;
    }
    PopPage();
    return 0;
}

// Gives one of three lists, for a reference receiver, a rover or anything else. Ids from 1001 to
// 1005 open pages, 2001 and 2002 act on the raw file, and the smaller ones are mode numbers. A
// rover with raw logging off, no tilt sensor and advanced settings other than 1 gets eight items:
// 32, 35, 34, 1002, 26, 15, 2001 and 2002.
std::vector<CMenuApp::Item> CMenuApp::MeasurementModesItems() const
{
    CMenuHost& host = GetMenuHost();
    const int type = host.GetInstrumentType();
    if (type == kReference)
        return {{26477, 41, 3252}, {26478, 42, 3251}, {26479, 43, 3253}};
    if (IsRover(type)) {
        std::vector<Item> items{{28441, 32, 3242}};
        if (host.IsRawLogging() == 0)
            items.push_back({28442, 35, 3243});
        // The receiver must be online, have the sensor and not have its compensation fixed. The
        // shake item below builds on the same condition, so it cannot appear without the tilt
        // item.
        const bool tilt =
            host.IsReceiverOnline() != 0 && host.HasTiltSensor() == 1 && host.IsTiltCompensationFixed() == 0;
        if (tilt)
            items.push_back({28434, 36, 3532});
        if (tilt && host.SupportsShakeMeasurement() == 1)
            items.push_back({16692, 38, 3532});
        items.push_back({28443, 34, 3244});
        items.push_back({24886, 1002, 637, 1});
        if (host.GetGpsAdvancedSettings() == 1)
            items.push_back({28444, 39, 3061});
        items.push_back({28459, 26, 3245});
        items.push_back({28454, 15, 2835});
        items.insert(items.end(), std::begin(kRawItems), std::end(kRawItems));
        return items;
    }
    const bool laser = IsLaserModel();
    // A laser model changes the pictures here, while captions and ids stay the same. These eight
    // entries, the two conditional ones and the two raw items make at most twelve.
    std::vector<Item> items{{16489, 1001, laser ? 3616 : 3441, 1}, {15558, 0, laser ? 3634 : 2819},
                            {28432, 2, laser ? 3630 : 2823},      {15559, 1, laser ? 3631 : 2824},
                            kGroupCodeItem,                       {20461, 1003, 2839, 1},
                            {16490, 1004, 2831, 1},               {24886, 1002, 637, 1}};
    if (!laser)
        items.push_back({16484, 1005, 2830, 1});
    if (!laser && GetDialogHost().IsOnboardShell() != 0)
        items.push_back(kScanItem);
    items.insert(items.end(), std::begin(kRawItems), std::end(kRawItems));
    return items;
}

void CMenuApp::MeasurementModesPage()
{
    NDCRedrawGuard guard;
    if (!RequireInstrument())
        return;
    CMenuHost& host = GetMenuHost();
    const int type = host.GetInstrumentType();
    Frame frame{28404, kModesHelp};
    if (type == kReference)
        frame = {26476, QStringLiteral("Reference_Receiver_Position.htm")};
    else if (IsRover(type))
        frame = {28440, QStringLiteral("gps-measurement-modes-rover.htm")};
    // Stays -1 unless an item is chosen. The default branch relies on that to tell a run without
    // an item from mode 0, which is a valid id.
    int id = -1;
    if (!ChosenOrBottom(RunPageMenu(frame, MeasurementModesItems(), &id, nullptr)))
        return;
    switch (id) {
    case 1001: PushPage(MenuPageMeasureModes9); break;
    case 1002: PushPage(MenuPageStaking); break;
    case 1003: PushPage(MenuPageMeasureModes10); break;
    case 1004: PushPage(MenuPageMeasureModes11); break;
    case 1005: PushPage(MenuPageMeasureModes12); break;
    // The comma expression drops what the call yields and hands 0 to RunAction, while the raw
    // comment below passes its own result on.
    case kRawFileView: RunAction(MenuAction::Leave, [&host] { return host.ShowRawFileView(), 0; }); break;
    case kRawComment: RunAction(MenuAction::Stay, [&host] { return host.AddRawComment(); }); break;
    default:
        if (id < 0)
            break;
        // The page stack is emptied before the mode starts, unlike the cases above, which push
        // onto it or run an action.
        ClearPages();
        StartMode(MeasureCommand(id), QString());
        break;
    }
}

// The list depends on model and orientation. RequireInstrument sends an unoriented station here,
// so both unoriented lists carry mode 0 as a way to measure without a set-up.
std::vector<CMenuApp::Item> CMenuApp::Page9Items() const
{
    const bool laser = IsLaserModel();
    const bool oriented = GetMenuHost().IsStationOriented() != 0;
    if (laser) {
        std::vector<Item> items{{16554, 22, 3616}, {16580, 18, 3621}, {28411, 4, 3628}, {16602, 21, 3626},
                                {16582, 30, 3654}};
        items.push_back(oriented ? Item{28459, 26, 3624} : Item{15558, 0, 3634});
        return items;
    }
    // Caption 16582 starts mode 31 on an oriented station and mode 30 on an unoriented one, so the
    // caption alone does not identify the mode.
    if (oriented)
        return {{16580, 18, 2931}, {28411, 4, 2932}, {16582, 31, 2991},
                {16495, 24, 2836}, {28460, 25, 2816}, {28459, 26, 2817}};
    return {{16580, 18, 2931}, {28411, 4, 2932}, {16582, 30, 2991}, {15558, 0, 2819}};
}

void CMenuApp::MeasureModesPage9()
{
    NDCRedrawGuard guard;
    int id = -1;
    QString label;
    // The menu runs in the left operand and fills id, so the test of id must stay on the right.
    if (!ChosenOrBottom(RunPageMenu({16489, kModesHelp}, Page9Items(), &id, &label)) || id < 0)
        return;
    ClearPages();
    StartMode(MeasureCommand(id), label);
}

// Serves pages 10 to 12. The chosen id is cast to a mode without a switch, so the items passed in
// must carry mode numbers; a page id such as 1001 would be started as a mode.
void CMenuApp::RunModeGroup(const Frame& frame, const std::vector<Item>& items)
{
    NDCRedrawGuard guard;
    int id = -1;
    if (!ChosenOrBottom(RunPageMenu(frame, items, &id, nullptr)) || id < 0)
        return;
    ClearPages();
    StartMode(MeasureCommand(id), QString());
}

void CMenuApp::MeasureModesPage10()
{
    RunModeGroup({20461, kModesHelp}, {{28414, 7, 2828}, {28374, 5, 2826}, {28378, 6, 2827}, {28424, 13, 2833}});
}

void CMenuApp::MeasureModesPage11()
{
    RunModeGroup({16490, kModesHelp}, {{28361, 11, 2831}, {28367, 12, 2832}, {28371, 14, 2834}, {28421, 10, 2838}});
}

void CMenuApp::MeasureModesPage12()
{
    RunModeGroup({16484, kModesHelp, 6}, {{28415, 8, 2829}, {28416, 9, 2830}});
}

// Ids 0, 1 and 3 are numbers of this page's own, while 21, 22 and 30 equal the mode numbers used
// elsewhere. Caption 16580 has id 3 here but 18 on page 19, so Page18 must decode the ids in a
// switch and not cast them.
std::vector<CMenuApp::Item> CMenuApp::Page18Items() const
{
    std::vector<Item> items{{20394, 0, 0}, {20428, 1, 0}};
    if (IsLaserModel())
        items.push_back({16554, 22, 0});
    items.insert(items.end(), {{16580, 3, 0}, {16602, 21, 0}, {16582, 30, 0}});
    return items;
}

void CMenuApp::Page18()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    if (!ChosenOrBottom(RunPageMenu({16685, QString(), 5}, Page18Items(), &id, nullptr)) || id < 0)
        return;
    ClearPages();
    switch (id) {
    case 0: host.StorePointsLoop(); break;
    case 1:
        // Nothing imported: the station set-up is still offered once.
        if (host.RunImportXyzDialog() == 0 && host.GetSetupState() != 0) {
            // Without an application object there is no record of an earlier offer, so the prompt
            // is shown.
            CQVBaseApp* app = QVGetBaseApp();
            if (!app || app->SetupOffered == 0)
                host.PromptInitialSetup();
        }
        break;
    case 3: host.StartStationSetup(); break;
    case 21: StartMode(MeasureCommand::RoomSetup, CLoadStr(16602)); break;
    case 22: StartMode(MeasureCommand::LaserSetup, CLoadStr(16554)); break;
    case 30: StartMode(MeasureCommand::BaselineTool, CLoadStr(16582)); break;
    default: break;
    }
}

// These ids are mode numbers throughout, which lets Page19 cast the choice directly.
std::vector<CMenuApp::Item> CMenuApp::Page19Items() const
{
    std::vector<Item> items;
    if (IsLaserModel())
        items.push_back({16554, 22, 0});
    items.insert(items.end(), {{16580, 18, 0}, {16582, 30, 0}, {16602, 21, 0}, {28411, 4, 0}});
    return items;
}

void CMenuApp::Page19()
{
    NDCRedrawGuard guard;
    int id = -1;
    QString label;
    if (!ChosenOrBottom(RunPageMenu({16685, QString(), 5}, Page19Items(), &id, &label)) || id < 0)
        return;
    ClearPages();
    StartMode(MeasureCommand(id), label);
}

void CMenuApp::Page20()
{
    NDCRedrawGuard guard;
    CMenuHost& host = GetMenuHost();
    int id = -1;
    // The ids 0 to 2 have a meaning only in the switch below; they are not mode numbers.
    const std::vector<Item> items{{16659, 0, 0}, {16580, 1, 0}, {28411, 2, 0}};
    const int result = RunPageMenu({16685, QString(), 5}, items, &id, nullptr);
    // The left bottom button has its own meaning on this page, so it is handled before
    // ChosenOrBottom sees the result.
    if (result == CMenu1Dlg::ResultOk) {
        ClearPages();
        // Without the instrument the interrupted set-up is taken up again,
        // or the user goes on measuring.
        if (host.IsTotalStationConnected() == 0) {
            if (host.GetTraverseResetFlag() != 0)
                host.ResumeStationSetup(0, 1, 1);
            else
                StartMode(MeasureCommand::SideShot, QString());
        }
        return;
    }
    if (!ChosenOrBottom(result) || id < 0)
        return;
    ClearPages();
    switch (id) {
    // The second argument is 0 for this deliberate choice and 1 when the left button takes the
    // set-up up again without an instrument.
    case 0: host.ResumeStationSetup(0, 0, 1); break;
    case 1: StartMode(MeasureCommand::StationSetup, CLoadStr(16580)); break;
    case 2: StartMode(MeasureCommand::Resection, CLoadStr(28411)); break;
    default: break;
    }
}
