/*
 * Switches the instrument's EDM mode, reads distances with or without angles, and tells the
 * instrument which target is in use. A read first goes through UpdateEdmMode, which sends mode and
 * target again if the mode index has changed, then waits for the answer and normally ends with the
 * break command. The mode index set by SetEdmMode is what the later sends look up, so it has to be
 * stored before them. Methods return 1 or 0, and the measuring ones leave the reason for a failure
 * in the last error.
 */
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"

#include <QMutexLocker>

#include <cstring>

#include "menus/Menu1Dlg.h"
#include "platform/mfc/App.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/dialogs/Prompt.h"

// EDM mode, distance reads and the target the instrument is told about.

namespace {

// Codes are compared whole, not as bit flags: 0x100004 matches, 0x100005 does not.
bool isSlashDModeModel(std::uint32_t c)
{
    return c == 0x100004 || c == 0x100008 || c == 0x4000008 || c == 0x80010002 || c == 0x80020002;
}

// Longest target name the instrument's name field holds (the driver keeps
// it in 20 bytes with its terminator).
constexpr int kMaxTargetName = 19;

} // namespace

// ---- EDM mode ------------------------------------------------------------------------

int T2::SendEdmModeCommand()
{
    const int n = GetEdmModeIndex();
    // An entry of length 0 or -1 has no text to send, so the result is 0 and the instrument hears
    // nothing.
    if (!IsValidEdmIndex(n) || m_model.EdmModes[n].Length <= 0)
        return 0;
    const EdmModeEntry& e = m_model.EdmModes[n];
    return SendAndWait(e.Command, e.Length, m_model.CommandSeparator);
}

// m_edmChanged outlives the call: storing index 3 with send 0 and then calling again with index 3
// and send 1 still transmits, although the index no longer differs. The flag is cleared only once
// a connected instrument has been addressed.
int T2::SetEdmMode(int index, int send, CProgressWnd* progress)
{
    if (!IsValidEdmIndex(index))
        return 0;
    // The index lives with the total-station profile, where GetEdmModeIndex reads it.
    if (GetEdmModeIndex() != index)
        m_edmChanged = 1;
    // Must come before the sending below, because SendEdmModeCommand takes no argument and looks
    // the entry up through the stored index.
    setEdmModeIndex(index);
    if (send != 1 || m_edmChanged != 1)
        return 1;
    // Length tells three kinds of entry apart: above 0 is a command text, 0 is a mode that cannot
    // be sent, and -1 has no text but turns tracking on at the end. With 0 the call returns 0, yet
    // the index stays stored.
    const EdmModeEntry& entry = m_model.EdmModes[index];
    if (entry.Length == 0)
        return 0;
    const bool reflectorless = IsReflectorlessEdmMode(index) != 0;
    const bool connected = IsConnected() == 1;
    // Lock, tracking and ATR are switched off before the reflectorless mode goes out, and only on
    // instruments that have tracking measurement.
    if (reflectorless && connected && HasTrackingMeasure()) {
        SetLockMode(0, progress);
        if (m_trackingMode)
            SetTrackingMode(Tracking::Off, 0, progress);
        SetAtrMode(0, progress);
    }
    if (connected) {
        // Model 0x10101 has its own fixed request. Other models use their general reflectorless or
        // prism command if they have one, and fall back to the entry's own text if not.
        const std::uint32_t c = m_model.ModelCode;
        if (c == 0x10101)
            sendLine(reflectorless ? "%R1Q,17021,17021:1\r\n" : "%R1Q,17021,17021:0\r\n", 0, progress, 15767);
        else if (reflectorless && m_model.ReflectorlessModeCommand.Length > 0)
            sendSlotWith(m_model.ReflectorlessModeCommand, 0, progress, 15767);
        else if (reflectorless || m_model.PrismModeCommand.Length == 0)
            SendEdmModeCommand();
        else
            sendSlotWith(m_model.PrismModeCommand, 0, progress, 15767);
        m_edmChanged = 0;

        // These models also get the entry's own command here, and its text decides the lock state:
        // with "Ef" before the line end, lock status and tracking become active. Otherwise a 0x12
        // byte goes first and the lock status drops to 0, its old value kept in m_prevLockStatus.
        // The length of AngleOnlyCommand is switched between -1 and 1 to match.
        if (isSlashDModeModel(c) && entry.Length > 0) {
            const QByteArray command(entry.Command, entry.Length);
            if (command.contains("Ef\r\n")) {
                sendLine(command, 0, progress, 15767);
                patchModel([](T2ModelRecord& m) { m.AngleOnlyCommand.Length = -1; });
                SetLockStatus(1);
                m_trackingActive = 1;
            } else {
                sendLine("\x12", 0, progress, 15767);
                sendLine(command, 0, progress, 15767);
                patchModel([](T2ModelRecord& m) { m.AngleOnlyCommand.Length = 1; });
                m_prevLockStatus = m_lockStatus.load();
                m_lockStatus = 0;
            }
        }
    }
    setEdmModeIndex(index);
    // Tracking is turned on only for a connected, oriented station; otherwise the mode is stored
    // and the call still returns 1.
    if (entry.Length == -1 && connected && IsStationOriented())
        SetTrackingMode(Tracking::On, 0, progress);
    return 1;
}

int T2::UpdateEdmMode(CProgressWnd* progress)
{
    const int index = GetEdmModeIndex();
    // An unchanged index sends nothing unless the model asks for the mode to be repeated every
    // time.
    if (m_model.ResendEdmMode == 1 || index != m_lastEdmIndex) {
        m_lastEdmIndex = index;
        SendTargetCommand(0, progress);
        SendEdmModeCommand();
        SendTarget(t2Services().BarTargetKind(), 1, progress);
    }
    // Compared apart from the index, so a model that repeats its mode before each distance does
    // not write the same note each time.
    const QString name = GetEdmModeName(index);
    if (name != m_lastEdmName) {
        m_lastEdmName = name;
        t2Services().WriteRawNote(QStringLiteral("EDM Mode: ") + name);
    }
    return 1;
}

int T2::ChooseEdmMode(int showPrism, int showReflectorless)
{
    CMenu1Dlg menu;
    menu.SetTitle(loadText(35420, "EDM Mode"));
    menu.SetRightButton(menu.GetAltRightButtonText(), -1, -1);
    const int current = GetEdmModeIndex();
    // The list ends at the first invalid index or empty name. The mode index serves as item id, so
    // the chosen id stays right even when modes are filtered out.
    for (int n = 0; IsValidEdmIndex(n) && !GetEdmModeName(n).isEmpty(); ++n) {
        const bool reflectorless = IsReflectorlessEdmMode(n) != 0;
        if ((!reflectorless && showPrism == 1) || (reflectorless && showReflectorless == 1))
            menu.AddItem(GetEdmModeName(n), n, n == current ? 594 : 561);
    }
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return 0;
    const int chosen = menu.GetChosenId();
    if (!IsValidEdmIndex(chosen))
        return 0;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    SetEdmMode(chosen);
    t2Services().SaveSettings();
    if (app)
        app->EndWaitCursor();
    return 1;
}

// ---- distance -------------------------------------------------------------------------

int T2::SendTargetCommand(int force, CProgressWnd* progress)
{
    if (m_model.TargetCommand.Length <= 0 || m_tsProfile->ApplyPrismOffset == 0)
        return 0;
    // Models with TargetOnRequest set get the command only when force is 1, so the call from
    // UpdateEdmMode, which passes 0, sends nothing to them.
    if (force != 1 && m_model.TargetOnRequest != 0)
        return 0;
    const int r = sendSlotWith(m_model.TargetCommand, 0, progress, 15782);
    // The pause is given in seconds and may be a fraction: 0.5 waits 500 ms. It follows the
    // command whatever the answer was.
    if (m_model.TargetPauseSeconds > 0)
        pause(int(m_model.TargetPauseSeconds * 1000.0));
    return r;
}

int T2::StartDistance(CProgressWnd* progress)
{
    UpdateEdmMode(progress);
    // Having no start command counts as success, since such a model needs only the read itself.
    if (m_model.DistanceStartCommand.Length <= 0)
        return 1;
    return sendSlotWith(m_model.DistanceStartCommand, 0, progress, 15780);
}

int T2::SendBreakCommand()
{
    return m_model.BreakCommand.Length > 0 ? SendSlot(m_model.BreakCommand) : 0;
}

int T2::measureWithDistance(Shot* shot, CProgressWnd* progress, bool withAngles)
{
    SetLastError(0, 0);
    // The second read command is used only when angles are wanted and the model has one; otherwise
    // both kinds of read share DistanceReadCommand.
    const T2CommandSlot& primary = withAngles && m_model.DistanceRead2Command.Length >= 1 ? m_model.DistanceRead2Command
                                                                                         : m_model.DistanceReadCommand;
    QByteArray command;
    int send = 1;
    if (primary.Length >= 1) {
        command = QByteArray(primary.Text, primary.Length);
    } else if (primary.Length == -1 && m_model.DistanceUnasked) {
        command = "DISTANCE"; // the instrument sends on its own: only wait
        send = 0;
    }

    StartDistance(progress);
    int wait = m_model.DistanceRead2Command.Length != 0 ? m_model.DistanceRead2Timeout : m_model.DistanceReadTimeout;
    // A profile timeout of 1 or more replaces the model's own; 0 keeps the model's.
    if (m_tsProfile->EdmTimeOut >= 1)
        wait = m_tsProfile->EdmTimeOut;
    t2Services().UpdatePrismConstant();

    // Preset to a failure, so the read counts as good only if the exchange brings the status to 0.
    // With no command to send, r stays 0 and this preset becomes the reported error.
    m_replyStatus = withAngles ? 2 : 64;
    // A distance read the wait sends again every second goes once.
    int attempts = 0;
    if (!withAngles) {
        if (m_model.DistanceDelaySeconds > 0)
            pause(int(m_model.DistanceDelaySeconds * 1000.0));
        if (m_model.SendAttempts > 1 && m_model.DistanceResend == 1)
            attempts = 1;
    }
    int cancelled = 0, timedOut = 0;
    const int r = command.isEmpty()
                      ? 0
                      : sendAndWaitOn(0, command.constData(), int(command.size()), m_model.CommandSeparator, wait,
                                      progress, CLoadStr(withAngles ? 15781 : 15780), &cancelled, send, &timedOut,
                                      nullptr, attempts);
    // What the read's own answer said, before the break: the break's
    // acknowledgement would clear a failed record's class, and a line streamed
    // between the two would stand in for the record's values.
    const int errorClass = m_replyStatus;
    const Reading reading = answeredReading();
    // The break is left out only after an answered read with angles on models that ask for it.
    // Distance-only reads and failed reads are always followed by it.
    if (!(withAngles && m_model.NoBreakAfterAngleDistance && r == 1))
        SendBreakCommand();

    // An answer alone is not enough: r may be 1 while the record carries an error class. The saved
    // class is put back first because setExchangeError reads m_replyStatus.
    if (r != 1 || errorClass != 0) {
        m_replyStatus = errorClass;
        setExchangeError(r, cancelled, timedOut);
        return 0;
    }
    if (shot) {
        shot->SetSD(reading.Sd);
        if (withAngles) {
            shot->SetHA(reading.Hz);
            shot->SetZA(reading.V);
        }
    }
    // A distance-only read without a distance fails with 64. A read with angles still returns 1,
    // so its caller has to check the shot's distance for NOVALUE.
    if (!withAngles && reading.Sd == NOVALUE) {
        SetLastError(64, 0);
        return 0;
    }
    return 1;
}

void T2::setExchangeError(int answered, int cancelled, int timedOut)
{
    // Cancelling outranks a timeout, and a timeout counts only if no answer came. Everything else
    // reports the status of the reply.
    if (cancelled) {
        HoldStop();
        SetLastError(1, 0);
    }
    else if (answered != 1 && timedOut)
        SetLastError(0x8000, 0);
    else
        SetLastError(m_replyStatus, m_replyStatus2);
}

int T2::MeasureDistance(Shot* shot, CProgressWnd* progress)
{
    return measureWithDistance(shot, progress, false);
}

int T2::MeasureAnglesAndDistance(Shot* shot, CProgressWnd* progress)
{
    return measureWithDistance(shot, progress, true);
}

int T2::LeaveTrackingEdmMode()
{
    const std::uint32_t c = m_model.ModelCode;
    if ((c != 0x100004 && c != 0x100008) || IsConnected() != 1)
        return 0;
    const int kind = m_targetSelection == 1 ? 1 : 2;
    T2TargetInfo target;
    if (!t2Services().CurrentTarget(kind, target))
        return 0;
    // Only the listed modes are replaced, for example 8 by 5. Any other mode returns 1 without
    // contacting the instrument.
    int mode = -1;
    switch (target.EdmMode) {
    case 3: mode = 0; break;
    case 4: mode = 2; break;
    case 8: mode = 5; break;
    case 9: mode = 7; break;
    case 13: mode = 10; break;
    case 14: mode = 12; break;
    default: return 1;
    }
    CProgressWnd* progress = ShowProgress(0, 4, CLoadStr(15812), CLoadStr(27613));
    t2Services().ApplyTargetEdmMode(kind, mode, progress);
    HideProgress();
    return 1;
}

// ---- target -------------------------------------------------------------------------------

int T2::GetTargetFamily() const
{
    const std::uint32_t c = GetModelCode();
    // Model 0x10002 is let through whatever the instrument type. Its family 6 lies outside the 1
    // to 5 that SendTarget serves, so no target is sent to it.
    if (GetInstrumentType() != 2 && c != 0x10002)
        return 0;
    switch (c) {
    case 0x10001: case 0x10008: case 0x10010: case 0x10020: case 0x10040: case 0x10080: case 0x10100: return 1;
    case 0x10000002: case 0x10000008: return 2;
    case 0x10000001: return 3;
    case 0x10000004: return 4;
    case 0x10101: return 5;
    case 0x10002: return 6;
    default: return 0;
    }
}

bool T2::IsSendableTargetName(const QString& name)
{
    if (name.size() > kMaxTargetName)
        return false;
    // An empty name passes, and so does one of exactly 19 characters.
    for (QChar ch : name)
        if (ch == QLatin1Char('"') || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
    // The instrument takes the name in the ANSI code page.
    return name.toLatin1().size() == name.size() && QString::fromLatin1(name.toLatin1()) == name;
}

void T2::SetTargetName(const QString& name)
{
    QMutexLocker lock(&m_dataLock);
    // Longer names are cut to 19 characters without notice; the characters themselves are checked
    // only in IsSendableTargetName.
    m_targetName = name.left(kMaxTargetName);
}

QString T2::GetTargetName() const
{
    QMutexLocker lock(&m_dataLock);
    return m_targetName;
}

int T2::sendTargetLines(const QList<QPair<QByteArray, QString>>& lines, CProgressWnd* progress)
{
    for (const auto& [line, text] : lines) {
        if (progress)
            progress->SetPos(0);
        // Stops at the first line that fails, so a target whose definition was refused is not
        // selected afterwards.
        if (SendAndWait(line.constData(), int(line.size()), m_model.CommandSeparator, 0, progress, text) != 1)
            return 0;
    }
    return 1;
}

int T2::SendTarget(int kind, int send, CProgressWnd* progress)
{
    // Kind and track targets are updated even when nothing is sent. The early returns of 1 below
    // mean there was nothing to send, not that the instrument took a target.
    m_targetKind = kind;
    PublishTrackTargets();
    if (send != 1)
        return 1;
    const int family = GetTargetFamily();
    if (family < 1 || family > 5 || IsConnected() != 1)
        return 1;
    T2TargetInfo target;
    if (!t2Services().CurrentTarget(kind == 2 ? 2 : 1, target) || target.Define == 13)
        return 1;
    const int type = target.Type == 0 ? 1 : target.Type == 2 ? 2 : 0;
    // The constant is scaled by 0.001 for the %R1Q requests: 34.4 becomes 0.0344. The
    // set/prism_cons line uses the unscaled value.
    const double metres = target.PrismConstant * 0.001;
    const bool builtIn = target.Manufacturer != 0;
    const std::uint32_t c = m_model.ModelCode;
    const QString setDefault = QStringLiteral("Setting Default Target...");
    const QString setUser = QStringLiteral("Setting User-Defined Target...");
    const QString selecting = QStringLiteral("Selecting Target...");

    // The name is checked only when a request will carry it: for 0x10101 with Define 4 to 6, for
    // other models with user-defined targets, and never for 0x10000004.
    const bool nameGoesOut = c == 0x10101 ? (target.Define >= 4 && target.Define <= 6) : (c != 0x10000004 && !builtIn);
    if (nameGoesOut && !IsSendableTargetName(target.Name)) {
        // Inside the quotes a quote or control byte would end the field
        // and start another request.
        CPrompt(loadText(35500, "Error")).ShowMessage(
            loadText(29695, "The target name cannot be sent to the instrument: it may hold no quotation mark or "
                            "control character and at most 19 characters."));
        return 0;
    }
    const QByteArray name = target.Name.toLatin1();

    QList<QPair<QByteArray, QString>> lines;
    if (c == 0x10000004) {
        // The mode goes out before the target on this model, and with EDM index 2 or 3 no prism
        // lines follow.
        SendEdmModeCommand();
        if (const int edm = GetEdmModeIndex(); edm == 2 || edm == 3)
            return 1;
        if (builtIn) {
            lines.append({"set/prism_type/" + QByteArray::number(target.Define) + "\r\n", setDefault});
        } else {
            lines.append({"set/prism_type/0\r\n", selecting});
            lines.append({QByteArray("set/prism_cons/") + QByteArray::number(target.PrismConstant, 'f', 1) + "\r\n",
                          setUser});
        }
    } else if (c == 0x10101) {
        // Define 4 to 6 are the user slots: the slot is filled first and then selected by the same
        // number. Other numbers are only selected.
        const bool user = target.Define >= 4 && target.Define <= 6;
        if (user)
            lines.append({"%R1Q,17024,17024:" + QByteArray::number(target.Define) + ",\"" + name + "\","
                              + QByteArray::number(metres, 'f', 3) + "," + QByteArray::number(type)
                              + ",\"Varnholt\"\r\n",
                          QStringLiteral("Defining User-Defined Target...")});
        lines.append({"%R1Q,17008,17008:" + QByteArray::number(target.Define) + "\r\n", user ? setUser : setDefault});
    } else if (builtIn) {
        lines.append({"%R1Q,17008,17008:" + QByteArray::number(target.Define) + "\r\n", setDefault});
    } else {
        // The target is defined under its name first, because the next request selects it by that
        // same name.
        lines.append({"%R1Q,17032,17032:\"" + name + "\"," + QByteArray::number(metres, 'f', 4) + ","
                          + QByteArray::number(type) + ",\"Varnholt\"\r\n",
                      setUser});
        lines.append({"%R1Q,17030,17030:9,\"" + name + "\"\r\n", selecting});
    }
    return sendTargetLines(lines, progress);
}
