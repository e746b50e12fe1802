/*
 * Supplies the surroundings the shortcut commands need in a test: an application object with
 * resources and a screen size, and a host that answers queries from plain fields and writes
 * actions to a text log. A test puts a HostGuard on its stack, sets fields of its host, runs a
 * command and reads the log in the order of the calls. The application object is shared by the
 * whole run, so a screen size changed by one test stays for the next, while the host starts afresh
 * with each guard.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/resources/ResourceModule.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "ui/KeyMapHost.h"

namespace keymaptest {

// The application base with the English module of the source tree.
class TestApp : public CQVBaseApp
{
public:
    // The path is joined by literal concatenation, so the build must define QV_SOURCE_DIR as a
    // string literal.
    TestApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    // Both getters give the same module, so a lookup that falls back to the default module finds
    // the same strings. Callers get a raw pointer; m_module keeps ownership.
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_module.get(); }
    int GetScreenWidth() override { return screenW; }
    int GetScreenHeight() override { return screenH; }
    // Follows the two fields at the time of the call: 640 x 480 gives 1, 480 x 640 gives 0, and a
    // square screen counts as not landscape.
    int IsLandscape() override { return screenW > screenH; }
    QString GetProductTitle() override { return QStringLiteral("Quorvex Test"); }

    std::unique_ptr<CResourceModule> m_module;
    int screenW = 640;
    int screenH = 480;
};

// Made once, after the QApplication, and kept for the whole run.
inline TestApp& App()
{
    // Allocated and not deleted, so no destructor runs at exit, when the QApplication may already
    // be gone.
    static TestApp* app = new TestApp();
    return *app;
}

// The program as the shortcut commands see it: state set by the test, and
// every action written to a log as "name args".
class RecordingHost : public CKeyMapHost
{
public:
    // The defaults describe a connected instrument with an unlocked bar, so a test changes just
    // the fields its case is about.
    int type = 2;
    int connected = 1;
    int bar = 1;
    int locked = 0;
    int targetKind = 1;
    int family = 0;
    QStringList targets{"Prism A", "Prism B", "Tape"};
    int currentForesight = 0;
    int currentBacksight = 0;
    // One field answers every capability query, IsStationOriented included, so a test cannot take
    // away a single capability by itself.
    int capabilities = 1; // every switch and dialog is there
    int state = 0;        // every switch is off
    int online = 1;
    int tilt = 1;
    QStringList log;

    void Log(const QString& s) { log << s; }

    int GetInstrumentType() override { return type; }
    int IsConnected() override { return connected; }
    void SaveSettings() override { Log("save"); }
    int HasInstrumentBar() override { return bar; }
    int BarIsModeLocked() override { return locked; }
    void BarSendCommand(unsigned id) override { Log(QString("bar command %1").arg(id)); }
    void BarSetMode(int mode) override { Log(QString("bar mode %1").arg(mode)); }
    void BarRunMeasurementMode(int code) override { Log(QString("bar measurement mode %1").arg(code)); }
    int BarGetTargetKindForMode() override { return targetKind; }
    void BarShowMeasurementModesMenu() override { Log("bar modes menu"); }
    void RunStationSetup() override { Log("station setup"); }
    void TurnToBacksight() override { Log("turn to backsight"); }
    void StartPickBacksightPoint() override { Log("pick check point"); }
    void StakePoint() override { Log("stake point"); }
    void ShowStakeList() override { Log("stake list"); }
    void EnterPickIntoEdit() override { Log("inverse"); }
    void ShowTravIntersect() override { Log("traverse"); }
    void ShowOffsetToolbar() override { Log("offset"); }
    void ShowPointsDatabase() override { Log("points database"); }
    void AddRawComment() override { Log("comment"); }
    void ApplyAutomapLibrary() override { Log("automap"); }
    void ChooseFigure() override { Log("figure"); }
    void RunCalculator() override { Log("calculator"); }
    void StorePointsLoop() override { Log("store point"); }
    void UndoLastPoint() override { Log("undo point"); }
    void ShowRawFileView() override { Log("raw view"); }
    void ShowCogoHistory() override { Log("cogo history"); }
    void GoMenuHome() override { Log("menu home"); }
    void OpenBackgroundManager() override { Log("map layers"); }
    int GetTargetFamily() override { return family; }
    // All targets belong to the one family in the field, and n counts from 0: with family 0, n = 2
    // gives index 2, while n = 3 or another family gives -1.
    int FindNthTarget(int n, int fam) override { return fam == family && n < targets.size() ? n : -1; }
    // value() returns an empty string for an index outside the list, so the -1 of FindNthTarget is
    // harmless here.
    QString GetTargetName(int index) override { return targets.value(index); }
    int SetCurrentTarget(int foresight, int index) override
    {
        // The old index is read before the slot is overwritten, because the caller gets it back
        // and can use it to restore the former target.
        int& slot = foresight ? currentForesight : currentBacksight;
        const int previous = slot;
        slot = index;
        Log(QString("current %1 %2").arg(foresight ? "foresight" : "backsight").arg(index));
        return previous;
    }
    // The constant is derived from the slot's index, so a test can tell which target was asked
    // for: index 0 gives 10 mm, index 2 gives 30 mm. The pointer is written unconditionally and
    // must not be null.
    int GetCurrentTargetConstant(int foresight, double* mm) override
    {
        *mm = 10.0 * ((foresight ? currentForesight : currentBacksight) + 1);
        return 1;
    }
    void ApplyCurrentTarget(CProgressWnd*) override { Log("apply target"); }
    // arg() writes a double with up to six significant digits and no trailing zeros: 0.030 with
    // side 1 is logged as "prism offset 0.03 1".
    void SetPrismOffset(double metres, int side) override { Log(QString("prism offset %1 %2").arg(metres).arg(side)); }
    void TellNotConnected() override { Log("told not connected"); }
    CProgressWnd* ShowProgress(int range, const QString& title, const QString&) override
    {
        Log(QString("progress %1 %2").arg(range).arg(title));
        // No window is made, so the calling command has to carry on with a null progress window.
        return nullptr;
    }
    void HideProgress() override { Log("progress end"); }
    void RunTargetManager() override { Log("target manager"); }
    int HasAtr() override { return capabilities; }
    int GetAtrState() override { return state; }
    void SetAtr(int on) override { Log(QString("atr %1").arg(on)); }
    int HasLaserPointer() override { return capabilities; }
    int GetLaserPointer() override { return state; }
    void SetLaserPointer(int on) override { Log(QString("laser %1").arg(on)); }
    int HasGuideLight() override { return capabilities; }
    int GetGuideLightState() override { return state; }
    void SetGuideLight(int on) override { Log(QString("guide light %1").arg(on)); }
    int CanUseJoystick() override { return capabilities; }
    void RunJoystickDlg() override { Log("joystick"); }
    int HasTrackingMeasure() override { return capabilities; }
    int IsStationOriented() override { return capabilities; }
    int GetTrackingState() override { return state; }
    void SetTrackingMode(int on) override { Log(QString("tracking %1").arg(on)); }
    int HasTiltRead() override { return capabilities; }
    void RunLevelDlg() override { Log("level"); }
    int IsReceiverOnline() override { return online; }
    int ReceiverHasTiltSensor() override { return tilt; }
    void RunBubbleDlg() override { Log("bubble"); }
};

// Installs a fresh recording host for the span of a test.
struct HostGuard
{
    // As a member it is built before the constructor body installs it and destroyed after the
    // destructor body has taken it out, so the program does not hold a pointer to a dead host.
    RecordingHost host;
    HostGuard()
    {
        // Creates the application object on first use, before any command can ask for it.
        App();
        SetKeyMapHost(&host);
    }
    // Clears the host instead of restoring an earlier one, so guards must not be nested.
    ~HostGuard() { SetKeyMapHost(nullptr); }
};

} // namespace keymaptest
