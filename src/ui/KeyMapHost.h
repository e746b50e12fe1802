#pragma once

#include <QString>

class CProgressWnd;

// What the shortcut commands need of the program: the instrument bar, the
// total-station driver, the GNSS receiver, the main window and the
// application's commands. The application installs its own host; without one
// the built-in host answers as a program with no instrument and no bar, and
// does nothing.
class CKeyMapHost
{
public:
    virtual ~CKeyMapHost() = default;

    // The application's instrument type (2 total station, 3 its demo, 4 GNSS
    // rover, 16 reference, 32 rover demo, 64 none, 256 laser meter).
    virtual int GetInstrumentType() { return 64; }
    // The total-station driver has a live link.
    virtual int IsConnected() { return 0; }
    // Writes the global settings file.
    virtual void SaveSettings() {}

    // The main window's instrument bar; the Bar operations are only called
    // while it exists.
    virtual int HasInstrumentBar() { return 0; }
    // The bar's current measurement mode keeps other work out.
    virtual int BarIsModeLocked() { return 0; }
    // Sends WM_COMMAND with the id to the bar's window and waits.
    virtual void BarSendCommand(unsigned /*id*/) {}
    virtual void BarSetMode(int /*mode*/) {}
    virtual void BarRunMeasurementMode(int /*code*/) {}
    // 1 when the bar's current mode measures to the foresight target.
    virtual int BarGetTargetKindForMode() { return 1; }
    virtual void BarShowMeasurementModesMenu() {}

    // Station set-up and staking.
    virtual void RunStationSetup() {}
    virtual void TurnToBacksight() {}
    virtual void StartPickBacksightPoint() {}
    virtual void StakePoint() {}
    virtual void ShowStakeList() {}

    // The main window's modes and commands.
    virtual void EnterPickIntoEdit() {}
    virtual void ShowTravIntersect() {}
    virtual void ShowOffsetToolbar() {}
    virtual void ShowPointsDatabase() {}
    virtual void AddRawComment() {}
    virtual void ApplyAutomapLibrary() {}
    virtual void ChooseFigure() {}

    // The application's commands.
    virtual void RunCalculator() {}
    virtual void StorePointsLoop() {}
    virtual void UndoLastPoint() {}
    virtual void ShowRawFileView() {}
    virtual void ShowCogoHistory() {}
    virtual void GoMenuHome() {}
    virtual void OpenBackgroundManager() {}

    // Targets: the settings store's list and the driver's target side.
    // The built-in target table of the connected model (0 none).
    virtual int GetTargetFamily() { return 0; }
    // List index of the n-th target (from 0) the family offers; -1 none.
    virtual int FindNthTarget(int /*n*/, int /*family*/) { return -1; }
    virtual QString GetTargetName(int /*index*/) { return QString(); }
    // Makes the target current for the side; gives the previous index.
    virtual int SetCurrentTarget(int /*foresight*/, int index) { return index; }
    // The side's current target's prism constant in millimetres; 0 when the
    // side has no target.
    virtual int GetCurrentTargetConstant(int /*foresight*/, double* /*millimetres*/) { return 0; }
    // Sends the current target and its EDM mode to the instrument.
    virtual void ApplyCurrentTarget(CProgressWnd* /*progress*/) {}
    virtual void SetPrismOffset(double /*metres*/, int /*side*/) {}
    // A key that needs the instrument was pressed while none is connected.
    virtual void TellNotConnected() {}
    virtual CProgressWnd* ShowProgress(int /*range*/, const QString& /*title*/, const QString& /*text*/)
    {
        return nullptr;
    }
    virtual void HideProgress() {}
    virtual void RunTargetManager() {}

    // The driver's switches and the dialogs that need the instrument.
    virtual int HasAtr() { return 0; }
    virtual int GetAtrState() { return 0; }
    virtual void SetAtr(int /*on*/) {}
    virtual int HasLaserPointer() { return 0; }
    virtual int GetLaserPointer() { return 0; }
    virtual void SetLaserPointer(int /*on*/) {}
    virtual int HasGuideLight() { return 0; }
    virtual int GetGuideLightState() { return 0; }
    virtual void SetGuideLight(int /*on*/) {}
    virtual int CanUseJoystick() { return 0; }
    virtual void RunJoystickDlg() {}
    virtual int HasTrackingMeasure() { return 0; }
    virtual int IsStationOriented() { return 0; }
    virtual int GetTrackingState() { return 0; }
    virtual void SetTrackingMode(int /*on*/) {}
    virtual int HasTiltRead() { return 0; }
    virtual void RunLevelDlg() {}

    // The GNSS receiver.
    virtual int IsReceiverOnline() { return 0; }
    virtual int ReceiverHasTiltSensor() { return 0; }
    virtual void RunBubbleDlg() {}
};

CKeyMapHost& GetKeyMapHost();
// The host stays owned by the caller; null restores the built-in one.
void SetKeyMapHost(CKeyMapHost* host);
