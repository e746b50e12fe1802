// The GNSS task menu: the receiver tasks of the instrument tool bar, each
// offered by model, profile and driver state, and the action of each.
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2WaitCursor.h"
#include "gnss/dialogs/GPSDlgNTRIP.h"
#include "gnss/tasks/G2TaskServices.h"
#include "menus/Menu1Dlg.h"
#include "platform/win/Process.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextTitle = 26430;
constexpr int ImageSelected = 594, ImageNotSelected = 561;

// These ids tie a menu entry to its action: ShowTaskMenu attaches them and RunTask switches on the
// chosen one. The numbers 10 and 28 are not assigned.
enum TaskId
{
    TaskInfo = 0,
    TaskLinkInfo = 1,
    TaskDatumInfo = 2,
    TaskTolerance = 3,
    TaskRawLogging = 4,
    TaskSeed = 5,
    TaskHpStaticOn = 6,
    TaskHpStaticOff = 7,
    TaskCorrectionLink = 8,
    TaskProfiles = 9,
    TaskDisconnect = 11,
    TaskResetRtk = 12,
    TaskNtrip = 13,
    TaskLBandInfo = 14,
    TaskServiceInfo = 15,
    TaskServiceSeed2 = 16,
    TaskServiceSeed3 = 17,
    TaskTerminal = 18,
    TaskToolbox = 19,
    TaskTotalStation = 20,
    TaskLBand = 21,
    TaskLBandInfo32 = 22,
    TaskGlonassBias = 23,
    TaskAuxCommand = 24,
    TaskRate = 25,
    TaskNmea = 26,
    TaskReceiverOption = 27,
    TaskLBandInfo64 = 29,
};

QString Text(int id)
{
    return CLoadStr(id);
}

// The text with the value where its "%s" stands; language texts are never
// used as printf formats.
QString WithText(const QString& text, const QString& value)
{
    // With the value "Fine", "Limit: %s" becomes "Limit: Fine", "Limit" becomes "Limit Fine" and
    // an empty text becomes "Fine". Only the first "%s" is replaced.
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    return at < 0 ? (out.isEmpty() ? value : out + QLatin1Char(' ') + value) : out.replace(at, 2, value);
}


void Notice(const QString& message)
{
    CPrompt(Text(TextTitle)).ShowNotice(message);
}

// An empty hook counts as a dialog that returned 0, so a task whose screen is not installed passes
// without a message.
int Run(const std::function<int()>& dialog)
{
    return dialog ? dialog() : 0;
}

int RunLinkInfo(int linkType, int transformation)
{
    const auto& d = g2TaskServices().linkInfoDialog;
    return d ? d(linkType, transformation) : 0;
}

// These models get their own texts in RunReceiverOptionToggle and the extra auxiliary command in
// the menu.
bool IsOptionModel(std::uint32_t model)
{
    return model == 0x80010002u || model == 0x80010008u;
}

// Includes the models of IsOptionModel, so a caller that needs only the others must exclude those
// itself, as ShowTaskMenu does.
bool IsReceiverOptionModel(std::uint32_t model)
{
    switch (model) {
    case 0x100040u:
    case 0x100080u:
    case 0x100100u:
    case 0x100800u:
    case 0x101000u:
        return true;
    default:
        return IsOptionModel(model);
    }
}

// A missing hook reads as 0, which makes ShowTaskMenu offer the disconnect entry.
int Combination(int index)
{
    const auto& flag = g2TaskServices().instrumentCombination;
    return flag ? flag(index) : 0;
}

// The rates the model offers; the current one is marked.
void RunRateMenu(G2Base& driver, std::uint32_t mask)
{
    CMenu1Dlg menu;
    menu.SetTitle(Text(26559));
    static const struct
    {
        // The code is a bit of the model's mask, not the rate: 5 Hz has code 4. A mask of 5 (1 +
        // 4) therefore offers 1 Hz and 5 Hz but not 2 Hz.
        int code;
        const char* label;
    } rates[] = {{1, "1 Hz"}, {2, "2 Hz"}, {4, "5 Hz"}};
    const int current = driver.m_PositionRate.load();
    for (const auto& r : rates)
        if (mask & std::uint32_t(r.code))
            menu.AddItem(QString::fromLatin1(r.label), r.code, r.code == current ? ImageSelected : ImageNotSelected, 0,
                         1);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    const int chosen = menu.GetChosenId();
    // Only a rate the model offers goes to the receiver.
    if (chosen != 1 && chosen != 2 && chosen != 4)
        return;
    if (!(mask & std::uint32_t(chosen)))
        return;
    // The notice for 5 Hz comes before the wait cursor and before the receiver is told.
    if (chosen == 4)
        Notice(Text(16553));
    G2WaitCursor wait;
    driver.SetPositionRate(chosen);
}

// Shows the option as a check box and sends a command only when the user has changed it.
void RunReceiverOptionToggle(G2Base& driver, std::uint32_t model)
{
    const bool option = IsOptionModel(model);
    const QString message = Text(option ? 19047 : 21035);
    const QString check = Text(option ? 19048 : 19045);
    const QString failure = Text(option ? 19049 : 19046);
    CPrompt prompt(Text(TextTitle));
    prompt.SetCheck(driver.GetAuxState());
    prompt.ShowNotice(message, check, prompt.GetDefaultLeftButtonText());
    // Read again after the prompt closes, so the choice is compared with the state at that time
    // and not with the one the box was opened with.
    const int state = driver.GetAuxState();
    if (prompt.GetCheck() == state)
        return;
    // An option that is on (1) is switched off by AuxCommandC; otherwise AuxCommandB switches it
    // on. A result of 0 brings up the failure text.
    const int done = state == 1 ? driver.AuxCommandC() : driver.AuxCommandB();
    if (done == 0)
        Notice(failure);
}

} // namespace

G2TaskServices& g2TaskServices()
{
    static G2TaskServices services;
    return services;
}

QString G2ToolboxProgram()
{
    QString folder = driverServices().programFolder ? driverServices().programFolder() : ::GetProgramFolder();
    // The folder may come with or without its final slash: "/apps/field" and "/apps/field/" both
    // give "/apps/field/GNSS Toolbox/Toolbox".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("GNSS Toolbox/Toolbox");
}

// Builds the menu anew on each call from the working profile, the receiver model and the driver's
// present state, then passes the chosen id to RunTask.
void G2::ShowTaskMenu()
{
    G2TaskServices& s = g2TaskServices();
    G2Base* driver = m_pDriver;
    // Without a connection, a driver and flowing data there are no receiver tasks to offer, so the
    // link is closed and the user is sent to the instrument choice.
    if (m_Connected.load() == 0 || !driver || driver->IsDataFlowing() == 0) {
        Disconnect(1, 0);
        if (s.instrumentChoice)
            s.instrumentChoice();
        return;
    }

    const structProfileG2& p = m_Config.WorkingProfile;
    const G2ReceiverModel& model = m_Config.GetCurrentModel();
    const std::uint32_t profileModel = p.Model;
    const int mode = p.Mode;
    const bool pyrlo = IsPyrloModel(profileModel);

    CMenu1Dlg menu;
    menu.SetTitle(Text(TextTitle));
    menu.SetHelpPage(QLatin1String(pyrlo ? "Select_GPS_TaskPyrlo.htm" : "select_gps_task.htm"));
    auto add = [&menu](int label, int id, int bitmap) { menu.AddItem(Text(label), id, bitmap, 0, 1); };

    // Read once, so that the entries depending on it agree even if the driver changes the flag
    // meanwhile.
    const int alert = driver->m_AlertFlag.load();
    const int lband = driver->m_LBandConfig.m_Modes[0];
    add(26437, TaskProfiles, 3020);
    add(26467, TaskInfo, 3021);
    // Profile mode 4 gets the entry whatever the alert flag says, mode 16 only while the flag is
    // 1.
    if (driver->SupportsCorrectionLink() == 1 && (mode == 4 || (mode == 16 && alert == 1)))
        add(26431, TaskCorrectionLink, 3023);
    if (driver->GetLinkInfoFields() != 0)
        add(26469, TaskLinkInfo, 3022);
    add(26470, TaskDatumInfo, 3024);
    if (mode == 4 || mode == 32) {
        const int selected = p.Selected_Tolerance;
        // A selection outside 0 to 2 gives an empty name, so the entry still appears and lets the
        // user pick a tolerance.
        const QString name = selected >= 0 && selected < 3 ? p.Tolerance[selected].Description : QString();
        menu.AddItem(WithText(Text(26432), name), TaskTolerance, 3000, 0, 1);
    }
    const std::uint32_t rawKind = model.RawLoggingKind;
    if (rawKind != 0 && rawKind != 8 && rawKind != 16)
        add(26433, TaskRawLogging, 3019);
    if (mode == 4 && model.RateMask != 0)
        add(26559, TaskRate, 589);
    if (driver->CanResetRtk() == 1 && mode != 16)
        add(15142, TaskResetRtk, 3036);
    if (driver->SupportsGlonassBias() == 1)
        add(26508, TaskGlonassBias, 3020);
    const int link = p.Correction.Mode;
    // Two routes lead here, correction mode 8 with mobile mode 8 or correction mode 1024 with
    // internet mode 8. The alert flag must be 1 for both.
    if (((link == 8 && p.Mobile.Mode == 8) || (link == 1024 && p.Internet.Mode == 8)) && alert == 1)
        add(26492, TaskNtrip, 3044);
    // The feature bits 0x200, 0x20 and 0x40 are tested separately, so a model with more than one
    // of them gets an L-band entry for each. Those entries share the id TaskLBand and open the
    // same dialog; the information entries have separate ids because their link types differ.
    if ((model.FeatureFlags & 0x200u) && mode != 16) {
        add(26493, TaskLBand, 3020);
        if (lband == 1) {
            add(26494, TaskLBandInfo, 3021);
            add(26495, TaskSeed, 3025);
        }
    }
    if ((model.FeatureFlags & 0x20u) && mode != 16 && model.LBandFromTasks) {
        add(27271, TaskLBand, 3020);
        if (lband == 1) {
            add(15618, TaskLBandInfo32, 3021);
            if (p.OmniSTAR.Mode & 4) {
                add(26434, TaskSeed, 3025);
                // The two entries differ in label and id only. RunTask toggles the state for
                // either, so the label has to be chosen from the current value.
                if (m_HighPrecisionStatic == 1)
                    add(26435, TaskHpStaticOn, 3025);
                else
                    add(26436, TaskHpStaticOff, 3025);
            }
        }
    }
    if (pyrlo) {
        add(35566, TaskLBand, 3020);
        if (lband == 1) {
            add(35567, TaskServiceInfo, 3021);
            // Asked for before the current data is read. The choice below rests on the state that
            // data holds at this moment.
            driver->RequestServiceStatus(4, 0);
            G2Data data;
            GetCurrentData(&data);
            const QString state = data.m_LBand.m_ServiceState;
            // Any other state, an empty one included, offers the seed by position; states 1 and 2
            // offer the two seeds that need none.
            if (state != QLatin1String("1") && state != QLatin1String("2")) {
                add(35564, TaskSeed, 3025);
            } else {
                add(35568, TaskServiceSeed2, 593);
                add(35569, TaskServiceSeed3, 593);
            }
        }
    }
    if ((model.FeatureFlags & 0x40u) && mode != 16) {
        add(35560, TaskLBand, 3020);
        if (lband == 1)
            add(35562, TaskLBandInfo64, 3021);
    }
    if (model.NmeaOutputMask != 0)
        add(15886, TaskNmea, 2994);
    if (model.Terminal == 1)
        add(26453, TaskTerminal, 3126);
    if (GnssControllerModel() == 11 && profileModel == 0x200002u)
        add(26455, TaskToolbox, 2994);
    // This condition and the next exclude each other, so TaskReceiverOption appears at most once,
    // with the label for its model.
    if (IsReceiverOptionModel(profileModel) && !IsOptionModel(profileModel))
        add(21033, TaskReceiverOption, 2994);
    if (IsOptionModel(profileModel)) {
        add(21034, TaskReceiverOption, 2994);
        add(26526, TaskAuxCommand, 2994);
    }
    // With the first flag 0 the user may disconnect. With both flags 1 the entry switches to the
    // total station instead, and any other combination gets neither.
    const int combination1 = Combination(0);
    if (combination1 == 0)
        add(25694, TaskDisconnect, 2997);
    if (combination1 == 1 && Combination(1) == 1)
        add(15619, TaskTotalStation, 2997);

    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    RunTask(menu.GetChosenId());
}

void G2::RunTask(int id)
{
    G2TaskServices& s = g2TaskServices();
    G2Base* driver = m_pDriver;
    // The driver is fetched again here and not taken from ShowTaskMenu, since the menu ran its own
    // loop in between. The cases below rely on this check.
    if (!driver)
        return;
    structProfileG2& p = m_Config.WorkingProfile;
    const G2ReceiverModel& model = m_Config.GetCurrentModel();
    switch (id) {
    case TaskInfo: Run(s.infoDialog); break;
    case TaskLinkInfo: RunLinkInfo(p.Correction.Mode, 0); break;
    case TaskDatumInfo: Run(s.datumInfoDialog); break;
    case TaskTolerance: m_Config.SelectToleranceMode(nullptr); break;
    case TaskRawLogging:
        // The program's hook opens the dialog of the model's family.
        if (managerServices().runRawLoggingDialog)
            managerServices().runRawLoggingDialog(IsChcSdkModel(p.Model));
        break;
    case TaskSeed: {
        // Kind 1 goes to models without the 0x200 bit and to profile mode 16, kind 0 to the rest.
        // Models accepted by IsPyrloModel get 0 in either case.
        int kind = (!(model.FeatureFlags & 0x200u) || p.Mode == 16) ? 1 : 0;
        if (IsPyrloModel(p.Model))
            kind = 0;
        G2DataPosGeod position;
        // The member is tested again, not the local copy, because the driver may have gone while
        // the dialog was open. Without a confirmed position nothing is sent.
        if (s.seedDialog && s.seedDialog(kind, QString(), &position) == 1 && m_pDriver)
            m_pDriver->SeedReceiver(&position, 1);
        break;
    }
    case TaskHpStaticOn:
    case TaskHpStaticOff:
        // The state is the driver's "off" argument: 1 while the start-up is off.
        m_HighPrecisionStatic = m_HighPrecisionStatic ? 0 : 1;
        // From 1 the state becomes 0, the driver is told "not off", and the next menu shows the
        // TaskHpStaticOff entry; a second choice reverses it.
        driver->SetHighPrecisionStaticInit(m_HighPrecisionStatic);
        break;
    case TaskCorrectionLink:
        m_Config.EditCorrectionLink(0, nullptr);
        // Makes the next measure command ask the receiver for its reference, since the correction
        // link may now lead to another one.
        m_ReferenceInfoCounter = 0;
        break;
    case TaskProfiles: m_Config.ShowConfigurationMenu(nullptr); break;
    case TaskDisconnect:
        Disconnect(1, 0);
        m_ReferenceInfoCounter = 0;
        break;
    case TaskResetRtk: driver->ResetRtk(); break;
    case TaskNtrip: {
        int result;
        if (s.ntripDialog) {
            result = s.ntripDialog(*this);
        } else {
            CGPSDlgNTRIP dialog(*this);
            result = dialog.DoModal();
        }
        m_ReferenceInfoCounter = 0;
        if (result == IDOK && p.RTCMTransformation.Enable == 1 && m_pDriver) {
            // The reset comes before the link information opens, so that screen does not begin
            // with messages gathered before the new connection.
            m_pDriver->RtcmMessages().Reset();
            RunLinkInfo(p.Correction.Mode, m_Config.IsRtcmTransformationUsed());
        }
        break;
    }
    case TaskLBandInfo: RunLinkInfo(512, 0); break;
    case TaskServiceInfo: RunLinkInfo(2048, 0); break;
    case TaskLBandInfo32: RunLinkInfo(32, 0); break;
    case TaskLBandInfo64: RunLinkInfo(64, 0); break;
    // These two seeds carry no position; the second argument alone tells them apart.
    case TaskServiceSeed2: driver->SeedReceiver(nullptr, 2); break;
    case TaskServiceSeed3: driver->SeedReceiver(nullptr, 3); break;
    case TaskTerminal:
        // Unlike the other disconnects in this menu, this one passes 0 as its first argument.
        if (s.terminalDialog && s.terminalDialog())
            Disconnect(0, 0);
        break;
    case TaskToolbox: {
        const QString program = s.toolboxProgram ? s.toolboxProgram() : G2ToolboxProgram();
        // The manager rests while the toolbox has the screen.
        m_Connected = 0;
        CDialogHost& host = GetDialogHost();
        host.SetMainFrameFullScreen(0);
        // A program that cannot start is not waited for.
        RunProcessAndWait(program);
        // Runs whether or not the program could be started, so the full screen and the connected
        // state come back in either case.
        host.SetMainFrameFullScreen(1);
        m_Connected = 1;
        break;
    }
    case TaskTotalStation:
        // The receiver is released before the instrument type changes to 2 and the new instrument
        // is connected.
        Disconnect(1, 0);
        if (s.setInstrumentType)
            s.setInstrumentType(2);
        if (s.connectInstrument)
            s.connectInstrument();
        break;
    case TaskLBand:
        Run(s.lbandDialog);
        // Settings are saved whatever the dialog returned, a cancel included.
        if (driverServices().saveSettings)
            driverServices().saveSettings();
        break;
    case TaskGlonassBias: Run(s.glonassBiasDialog); break;
    case TaskAuxCommand: {
        {
            // The inner block ends the wait cursor before the notice waits for the user.
            G2WaitCursor wait;
            driver->AuxCommandA(0, 0);
        }
        Notice(Text(26511));
        break;
    }
    case TaskRate: RunRateMenu(*driver, model.RateMask); break;
    case TaskNmea: Run(s.nmeaDialog); break;
    case TaskReceiverOption: RunReceiverOptionToggle(*driver, p.Model); break;
    default:
        // An id outside the table does nothing.
        break;
    }
}
