#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/dialogs/Prompt.h"

// The instrument's own devices. A light or compensator flag changes only
// when the instrument answered the switch, so it never claims a state the
// instrument did not confirm.

namespace {

bool hasRalvexPlummet(std::uint32_t c)
{
    return c == 0x10001 || c == 0x10010 || c == 0x10040 || c == 0x10080 || c == 0x10101 || c == 0x10000008;
}

} // namespace

int T2::SetLaserPointer(int on, CProgressWnd* progress)
{
    if (m_model.LaserPointerOnCommand.Length == 0 || m_model.LaserPointerOffCommand.Length == 0)
        return 0;
    const std::uint32_t c = m_model.ModelCode;
    int r = 0;
    if (on) {
        if (c == 0x100004 || c == 0x100008) {
            // The beam is visible laser light: the user is warned before it
            // goes on; the box closes by itself.
            CPrompt warning(loadText(35500, "Warning"), nullptr, 4, 1300);
            warning.ShowMessage(loadText(16295, "Laser radiation: do not stare into the beam."));
        }
        r = sendSlotWith(m_model.LaserPointerOnCommand, 0, progress, 15818);
    } else {
        r = sendSlotWith(m_model.LaserPointerOffCommand, 0, progress, 15819);
    }
    if (r == 1) {
        m_laserPointer = on ? 1 : 0;
        // One light source on this instrument: either is the other's off.
        if (c == 0x40001)
            m_guideLight = 0;
    }
    return r;
}

int T2::ReadLaserPlummetIntensity()
{
    const std::uint32_t c = m_model.ModelCode;
    QByteArray line;
    if (hasRalvexPlummet(c)) {
        m_plummetIntensity = -1;
        line = "%R1Q,5041,5041:\r\n";
    } else if (c == 0x100008) {
        m_plummetIntensity = 1;
        line = "/Dm 1,0,5,2\r\n";
    } else if (c == 0x10000004) {
        m_plummetIntensity = -1;
        line = "get/laser_pl_intensity\r\n";
    } else {
        return -1;
    }
    return sendLine(line, 0, nullptr, 0) == 1 ? m_plummetIntensity.load() : -1;
}

int T2::SetLaserPlummetIntensity(int value)
{
    const std::uint32_t c = m_model.ModelCode;
    QByteArray line;
    if (hasRalvexPlummet(c) && value >= 0 && value <= 100)
        line = "%R1Q,5040,5040:" + QByteArray::number(value) + "\r\n";
    else if (c == 0x10000004 && value >= 1 && value <= 4)
        line = "set/laser_pl_intensity/" + QByteArray::number(value) + "\r\n";
    if (!line.isEmpty() && sendLine(line, 0, nullptr, 0) == 1)
        m_plummetIntensity = value;
    return 0;
}

int T2::SetGuideLight(int on, CProgressWnd* progress)
{
    if (m_model.GuideLightOffCommand.Length == 0)
        return 0;
    int r = 0;
    if (on) {
        const T2CommandSlot* slot = nullptr;
        int text = 0;
        switch (m_tsProfile->EGLLevel) {
        case 1: slot = &m_model.GuideLightLowCommand; text = 15814; break;
        case 2: slot = &m_model.GuideLightMediumCommand; text = 15815; break;
        case 3: slot = &m_model.GuideLightHighCommand; text = 15816; break;
        default: return 0;
        }
        if (slot->Length <= 0)
            return 0;
        r = sendSlotWith(*slot, 0, progress, text);
    } else {
        r = sendSlotWith(m_model.GuideLightOffCommand, 0, progress, 15817);
    }
    if (r == 1) {
        m_guideLight = on ? 1 : 0;
        if (m_model.GuideLightClearsLaserPointer)
            m_laserPointer = 0;
    }
    return r;
}

int T2::SetCompensator(int on, CProgressWnd* progress)
{
    const T2CommandSlot& slot = on ? m_model.CompensatorOnCommand : m_model.CompensatorOffCommand;
    if (slot.Length <= 0)
        return 0;
    const int r = sendSlotWith(slot, 0, progress, on ? 16317 : 16316);
    if (r == 1)
        m_compensator = on ? 1 : 0;
    return r;
}

void T2::rewriteTrackingMarkers(bool on)
{
    const char* from = on ? "*ST1" : "*ST3";
    const char* to = on ? "*ST3" : "*ST1";
    QMutexLocker lock(&m_modelLock);
    for (T2CommandSlot* slot :
         {&m_model.ReadModeCommand2, &m_model.GuideLightOffCommand, &m_model.GuideLightHighCommand,
          &m_model.InfoCommand, &m_model.LockOnCommand, &m_model.LockOffCommand, &m_model.TargetCommand,
          &m_model.BreakCommand, &m_model.AtrOnCommand, &m_model.AtrOffCommand, &m_model.StopCommand,
          &m_model.PrismModeCommand, &m_model.ReflectorlessModeCommand, &m_model.AngleReadCommand})
        ReplaceSameLength(slot->Text, from, to);
}

int T2::SetTrackingMode(Tracking tracking, int force, CProgressWnd* progress)
{
    const int mode = int(tracking);
    (void)force; // no model of the table treats a forced switch differently
    const int previous = m_trackingMode;
    const std::uint32_t c = m_model.ModelCode;
    if (c == 0x10080) {
        if (mode == 1) {
            m_measureProgram = -1;
            SendAndWait("%R1Q,17018,17018:\r\n", 19, m_model.CommandSeparator, 0, progress,
                        QStringLiteral("Checking Measure Mode..."));
            SendAndWait("%R1Q,17019,17019:4\r\n", 20, m_model.CommandSeparator, 0, progress,
                        QStringLiteral("Setting Measure Mode..."));
        } else if (mode == 0 && m_measureProgram >= 0) {
            const QByteArray line = "%R1Q,17019,17019:" + QByteArray::number(m_measureProgram.load()) + "\r\n";
            SendAndWait(line.constData(), int(line.size()), m_model.CommandSeparator, 0, progress,
                        QStringLiteral("Setting Measure Mode..."));
            m_measureProgram = -1;
        }
    }
    if (mode == 1 && m_model.StartContinuousCommand.Length > 0) {
        sendSlotWith(m_model.StartContinuousCommand, 0, progress, 15820);
    } else if (mode == 0 && m_model.StopMeasureCommand.Length > 0) {
        sendSlotWith(m_model.StopMeasureCommand, 0, progress, 15821);
        t2Services().ClearStakeArrow();
    }
    if (mode != 0 && mode != 1)
        return previous;
    // Tracking is the program's own state as much as the instrument's (the
    // status thread and the bar follow it), so it takes the request.
    m_trackingMode = mode;
    if (c == 0x40001 && previous != mode)
        rewriteTrackingMarkers(mode == 1);
    return previous;
}

int T2::ResumeTracking(CProgressWnd* progress)
{
    if (m_resumeTracking.exchange(0) == 0 || m_stopHeld || !IsConnected())
        return 0;
    SetTrackingMode(Tracking::On, 1, progress);
    return 1;
}

void T2::SetContinuousDistance(int on)
{
    m_continuousDistance = on ? 1 : 0;
    if (!on && m_model.StopMeasureCommand.Length > 0 && !CanAutoLocate(1))
        SendSlot(m_model.StopMeasureCommand);
}
