// The GNSS measure commands of the map and measure screens, the offset
// point, continuous recording and the follow tap.
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GPSDlgTiltOffset.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/dialogs/GPSOffsetDlg.h"
#include "gnss/tasks/G2TaskServices.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

#include <memory>

namespace {

// A second tap within this time switches following on.
constexpr std::uint32_t kDoubleTapMs = 750;
// Every this many measure commands the receiver is asked about its reference.
constexpr int kReferenceInfoPace = 15;

int instrumentType()
{
    // Without a hook the type is 4, the one for which MeasureCommandEnds sends its reference
    // requests.
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

std::uint32_t tickCount()
{
    const auto& tick = g2TaskServices().tickCount;
    return tick ? tick() : GetTickCount();
}

constexpr int TextTitle = 26430;
constexpr int TextModeUnavailable = 91731;

// A mode whose screen is not there says so rather than measure without it.
template <typename Dialog>
bool screenPresent(const Dialog& dialog)
{
    if (dialog)
        return true;
    CPrompt(CLoadStr(TextTitle)).ShowNotice(CLoadStr(TextModeUnavailable));
    return false;
}

void redrawUnlessFollowing(const G2& manager)
{
    const auto& redraw = g2TaskServices().redrawView;
    // While the view follows the position no redraw is asked for here.
    if (manager.m_FollowPosition.load() == 0 && redraw)
        redraw();
}

} // namespace

// Returns 1 when the dialog was confirmed, otherwise 0 for the built-in dialog. After any other
// result the previous m_MeasureResultText stays, unless keepTextAlways is set.
int G2::RunMeasureDialog(unsigned command, bool keepTextAlways)
{
    G2TaskServices& s = g2TaskServices();
    m_Measuring = 1;
    QString text;
    int result = 0;
    if (s.measureDialog) {
        result = s.measureDialog(command, &text);
    } else {
        // Held by the manager while it runs, so a manager going first takes
        // it along; one opened from a running one is its own.
        std::unique_ptr<CWnd> nested;
        // A dialog opened from a running one must not take over the kept slot: assigning there
        // would destroy the outer dialog while its modal loop is still on the stack.
        std::unique_ptr<CWnd>& kept = KeptMeasureDialog() ? nested : KeptMeasureDialog();
        kept = std::make_unique<CGPSMeasureDlg>(*this);
        auto& dialog = static_cast<CGPSMeasureDlg&>(*kept);
        result = dialog.DoModalForMode(int(command)) == IDOK ? 1 : 0;
        // Read before the reset below destroys the dialog.
        text = dialog.GetStoredPointId();
        kept.reset();
    }
    m_Measuring = 0;
    if (result == 1 || keepTextAlways)
        m_MeasureResultText = text;
    return result;
}

// True tells the caller to return at once without carrying out its command.
bool G2::MeasureCommandEnds()
{
    if (instrumentType() == 4) {
        // The request goes out when the counter is 0, so on commands 1, 16, 31 and so on. Code
        // that sets the counter to 0 makes the next command ask again.
        if (m_ReferenceInfoCounter == 0 && m_pDriver)
            m_pDriver->RequestReferenceInfo();
        m_ReferenceInfoCounter = (m_ReferenceInfoCounter + 1) % kReferenceInfoPace;
    }
    if (m_Connected.load() != 1)
        return true;
    if (m_ContinuousRecording.load() == 1) {
        // Any command ends the recording and does nothing else.
        m_ContinuousRecording = 0;
        m_Measuring = 0;
        return true;
    }
    return false;
}

// Returns 0 when a dialog stored nothing or a mode has no screen. Commands not listed in the
// switch return 1 and still redraw.
int G2::RunMeasureCommand(unsigned command)
{
    G2TaskServices& s = g2TaskServices();
    if (MeasureCommandEnds())
        return 1;

    int result = 1;
    const structProfileG2& p = m_Config.WorkingProfile;
    // Uses m_pDriver unchecked, so callers test it first, as commands 41 to 43 do.
    auto reconnectAsRover = [this] {
        // The link runs: connect request 3 sets the rover input again and
        // stops the data link.
        m_pDriver->StartConnectThread(3, QString());
    };
    switch (command) {
    case 15:
    case 17:
    case 32:
    case 33:
    case 37:
    case 38:
    case 39:
    case 40:
    case 44:
        if (RunMeasureDialog(command, false) != 1)
            result = 0;
        else if (command == 40 && s.referencePointStep)
            s.referencePointStep();
        break;
    case 26:
        // The dialog's result is ignored here: the command returns 1 either way, and the text is
        // kept even after a cancel.
        if (s.hasPendingPoint && s.hasPendingPoint())
            RunMeasureDialog(command, true);
        else if (s.startPickBacksightPoint)
            s.startPickBacksightPoint();
        break;
    case 34: {
        // Tolerance has entries 0 to 2; a selection such as -1 or 3 falls back to entry 0 instead
        // of reading outside the array.
        const int selected = p.Selected_Tolerance >= 0 && p.Selected_Tolerance < 3 ? p.Selected_Tolerance : 0;
        const structToleranceG2& tol = p.Tolerance[selected];
        // Set before recording is switched on, so that recording starts with the limits of the
        // working profile.
        m_Position.SetAutoRecordCriteria(tol.Solution, tol.SVComputed, tol.PDOP, tol.StdDevHorz, tol.StdDevVert,
                                         p.AutoRecord.Mode, double(p.AutoRecord.Time), p.AutoRecord.Distance);
        SetContinuousRecording(1);
        break;
    }
    case 35: {
        m_Measuring = 1;
        int stored = 0;
        if (s.offsetDialog) {
            stored = s.offsetDialog();
        } else {
            // Made for this run; the manager deletes one still held at exit.
            KeptOffsetDialog() = std::make_unique<CGPSOffsetDlg>(*this, [this] { return MeasureOffsetPoint(); });
            auto& dialog = static_cast<CGPSOffsetDlg&>(*KeptOffsetDialog());
            dialog.DoModal();
            // One or more stored points count as 1. The count is read before the dialog is
            // destroyed.
            stored = dialog.StoredCount() > 0 ? 1 : 0;
            KeptOffsetDialog().reset();
        }
        if (stored != 1)
            result = 0;
        m_Measuring = 0;
        break;
    }
    case 36:
        // The built-in dialog measures through command 37 of this same function. Whatever it does,
        // the command itself returns 1.
        if (s.tiltOffsetDialog)
            s.tiltOffsetDialog();
        else
            CGPSDlgTiltOffset::Kept(*this, [this] { return RunMeasureCommand(37); }).ShowDialog();
        break;
    case 41:
        // With the alert flag at 1 the command returns the running link to rover operation instead
        // of opening the reference screen.
        if (m_pDriver && m_pDriver->m_AlertFlag.load() == 1)
            reconnectAsRover();
        else if (screenPresent(s.referenceKnownDialog))
            s.referenceKnownDialog();
        else
            result = 0;
        break;
    case 42:
    case 43:
        if (m_pDriver && m_pDriver->m_AlertFlag.load() == 1)
            reconnectAsRover();
        else if (screenPresent(s.referenceAutoDialog))
            s.referenceAutoDialog(command == 42 ? 0 : 1);
        else
            result = 0;
        break;
    default: break;
    }
    redrawUnlessFollowing(*this);
    return result;
}

// The offset dialog's own measurement. It runs the measure dialog directly, because
// RunMeasureCommand(35) would open another offset dialog.
int G2::MeasureOffsetPoint()
{
    if (MeasureCommandEnds())
        return 1;
    const int result = RunMeasureDialog(35, false) == 1 ? 1 : 0;
    redrawUnlessFollowing(*this);
    return result;
}

// Both flags move together, so the manager counts as measuring for as long as it records.
// MeasureCommandEnds clears the same pair.
void G2::SetContinuousRecording(int on)
{
    m_Measuring = on;
    m_ContinuousRecording = on;
}

void G2::ToggleFollowPosition()
{
    G2TaskServices& s = g2TaskServices();
    const std::uint32_t now = tickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x64 gives
    // 356 ms. Taps at 10000 and 10500 first pan and switch following off, then switch it on, as
    // 500 is below 750.
    if (now - m_LastFollowTap >= kDoubleTapMs) {
        m_FollowPosition = 0;
        PanToPosition();
        if (s.refreshView)
            s.refreshView();
        if (s.setFollowButton)
            s.setFollowButton(0);
    } else {
        m_FollowPosition = 1;
        if (s.setFollowButton)
            s.setFollowButton(1);
    }
    // Stored after either branch, so a third quick tap is measured from the second and keeps
    // following on.
    m_LastFollowTap = now;
}
