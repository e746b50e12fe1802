/*
 * Gives the instrument bar's tests a small world to run in: a driver with a settable link, an
 * application that hands that driver out, and a host that answers from plain fields and logs what
 * it is asked. BarFixture wires these together in its constructor, and make() then builds the bar
 * on the parent window. A test sets fields, drives the bar through Refresh, SetMode or messages,
 * and reads the log or the driver afterwards. The log runs from the fixture's construction unless
 * a test clears it. Modal dialogs take their answers from ModalScript's queue, which
 * QueueMenuChoice fills for menus.
 */
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/CmdUI.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "menus/Menu1Dlg.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/SettingsXML.h"

namespace bartest {

// A real driver whose link state the test sets.
class BarDriver : public T2
{
public:
    // Starts at 0, so with a fixture left as it is the bar's Refresh builds the idle buttons, not
    // the measuring set.
    int connected = 0;
    int IsConnected() override { return connected; }
};

// The application as the bar sees it.
class BarApp : public CQVBaseApp
{
public:
    // The path is joined from QV_SOURCE_DIR at compile time, so the tests read the source tree's
    // resources whatever the working directory is. Both getters hand out this one module, so a
    // lookup in the default module finds the same texts.
    BarApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_module.get(); }
    // Not owned; BarFixture points it at its own driver, and a test may set it to null to try the
    // bar without one.
    T2* driver = nullptr;
    // The tests use 2 for a total station, 3 for its demo, 4 for a rover, 16 for a reference, 32
    // for the rover demo, 64 for no instrument and 256 for a laser meter.
    int type = 2;
    int landscape = 1;
    CSettingsXML* store = nullptr;

    T2* GetT2() override { return driver; }
    int GetInstrumentType() override { return type; }
    int IsLandscape() override { return landscape; }
    CSettingsXML* GetSettingsXml() override { return store; }
    // The job's units (not owned); null for none.
    void SetUnits(CSurveyUtilityBase* units) { m_pUtility = units; }
    // The application's sound hook: every sound kind played, in order.
    std::vector<int> sounds;
    void PlayAppSound(int kind) override { sounds.push_back(kind); }

private:
    std::unique_ptr<CResourceModule> m_module;
};

// The program above the bar: states the test sets and the calls it records.
class FakeBarHost : public CT2BarHost
{
public:
    // The link of the GNSS types (4, 16 and 32). The other types go by the driver's connected
    // flag, so a test has to set the one that belongs to its type.
    int receiverOnline = 0;
    int referenceSet = 0;
    int oriented = 0;
    int laserLayout = 0;
    // The mode a refresh gives an oriented total station. Without orientation the bar takes 47
    // whatever stands here.
    int defaultMode = 2;
    int groupCodeActive = 0;
    int resectionCanMeasure = 0;
    int controllerAnswer = 0;
    int pointCount = 0;
    CWnd* mainWindow = nullptr;

    // One logged call. Equality takes in the argument, so a test can compare the whole log with an
    // expected list.
    struct Call
    {
        QString what;
        int arg = 0;
        bool operator==(const Call& o) const { return what == o.what && arg == o.arg; }
    };
    std::vector<Call> calls;

    int IsReceiverOnline() override { return receiverOnline; }
    int IsReferencePositionSet() override { return referenceSet; }
    int IsStationOriented() override { return oriented; }
    int IsLaserLayoutMode() override { return laserLayout; }
    int GetDefaultMeasureMode() override { return defaultMode; }
    CWnd* GetMainWindow() override { return mainWindow; }
    // The GNSS manager's side.
    int gnssMeasureEnabled = 0;
    int continuousRecording = 0;
    QString gnssStatus, gnssSatellites = QStringLiteral("0"), gnssInfo, gnssAntenna;
    // Runs after the call is logged and before it returns, so a test can change state in the
    // middle of a measurement.
    std::function<void()> onGnssMeasure;
    void ShowGnssTaskMenu() override { record(QStringLiteral("gnssMenu")); }
    int RunGnssMeasure(int mode) override
    {
        record(QStringLiteral("gnssMeasure"), mode);
        if (onGnssMeasure)
            onGnssMeasure();
        return 1;
    }
    int IsGnssMeasureEnabled() override { return gnssMeasureEnabled; }
    QString GetGnssMeasureButtonText() override { return gnssStatus; }
    QString GetGnssSatellitesText() override { return gnssSatellites; }
    void NextGnssInfoValue() override { record(QStringLiteral("gnssInfoNext")); }
    void ToggleGnssFollow() override { record(QStringLiteral("gnssFollow")); }
    QString GetGnssInfoValueText() override { return gnssInfo; }
    QString GetGnssAntennaHeightText() override { return gnssAntenna; }
    int IsGnssContinuousRecording() override { return continuousRecording; }
    void RunSkyPlot() override { record(QStringLiteral("skyPlot")); }
    void EditGnssAntenna() override { record(QStringLiteral("antennaPage")); }
    // The layout heights the "dialog" leaves after OK (answer 1).
    int layoutAnswer = 0;
    double layoutHeightA = 0.0;
    // The heights are written for answer 1 alone; with another answer the caller's data stays as
    // it was, as after a cancelled dialog.
    int EditLayoutTargetHeight(CTH_Data& heights) override
    {
        record(QStringLiteral("layoutHeights"));
        if (layoutAnswer == 1)
            heights.RL_A = layoutHeightA;
        return layoutAnswer;
    }
    void RunTargetManager() override { record(QStringLiteral("targetManager")); }
    void RunCoordinateSystemChoice() override { record(QStringLiteral("coordSys")); }
    void EditGnssCorrectionLink() override { record(QStringLiteral("correctionLink")); }
    int IsGroupCodeBarActive() override { return groupCodeActive; }
    // Logs the request but leaves groupCodeActive alone, so IsGroupCodeBarActive keeps its answer
    // until the test changes it.
    void ShowGroupCodeToolbar(int on) override { record("groupCodes", on); }
    void ShowResectionToolbar(int on) override { record("resection", on); }
    int ResectionCanMeasure() override { return resectionCanMeasure; }
    void ShowInvertTool() override { record("invert"); }
    void ShowBaselineToolbar() override { record("baseline"); }
    void EndReferenceLine() override { record("endReferenceLine"); }
    void StoreStakedPoint() override { record("storeStake"); }
    void EndStaking() override { record("endStaking"); }
    void RunMenuPage(int page) override { record("menuPage", page); }
    void ShowInstrumentMenu() override { record("instrumentMenu"); }
    int connectAnswer = 0;
    // Returns the answer without touching the driver's connected flag. A test that wants the link
    // to be up afterwards sets that flag itself.
    int ConnectInstrument() override
    {
        record("connect");
        return connectAnswer;
    }
    int RunController(BarControllerCall call, int arg, const QString& text) override
    {
        // A text becomes part of the logged name: call 5 with text "A" is logged as "ctrl5:A", and
        // without text as "ctrl5". A search for ctrl(call) therefore finds just the calls made
        // without text.
        record(QStringLiteral("ctrl%1").arg(int(call)) + (text.isEmpty() ? QString() : u':' + text), arg);
        // DrawSetup answers 0 whatever controllerAnswer holds, so a test can set an answer for the
        // other calls without changing the drawing of the station.
        return call == BarControllerCall::DrawSetup ? 0 : controllerAnswer;
    }
    int GetJobPointCount() override { return pointCount; }
    void SetupStationWithNewPoint(int kind) override { record("newPointSetup", kind); }
    void ShowReferenceLineDialog() override { record("referenceLineDialog"); }
    void RunScanDialog() override { record("scan"); }
    void RunScanWizard() override { record("scanWizard"); }
    void RunAutoRecordPage() override { record("autoRecordPage"); }
    void SetContinuousRecording(int on) override { record("continuous", on); }

    // The measure road: answers the test sets, shots the host was handed.
    int pendingPoint = 0;
    int checkShotAnswer = 0;
    int storeAnswer = 1;
    int storeAverages = 0;
    int checkLevel = 0;
    int haveOffsets = 0;
    double offsets[3] = {0.0, 0.0, 0.0};
    int dialogAnswer = 0;                   // 1 OK, 0 cancel
    double dialogValues[3] = {0.0, 0.0, 0.0}; // offsets, or distance and slope flag
    Shot manualShot;
    std::function<void()> duringDialog;      // runs inside any entry dialog
    std::vector<Shot> shots;                 // handed with each recorded call
    int RunControllerShot(BarControllerCall call, int arg, Shot& shot) override
    {
        record(ctrl(call), arg);
        // The copy is taken before the shot is changed below, so shots holds what the bar passed
        // in and not the 99.0 written for ComputePlanarShot.
        shots.push_back(shot);
        if (call == BarControllerCall::HasPendingPoint)
            return pendingPoint;
        if (call == BarControllerCall::ComputePlanarShot)
            shot.SD = 99.0;
        return 1;
    }
    int StoreShot(const Shot& shot, int kind, int rawMode, Pnt* stored, int* averaged) override
    {
        // Both numbers go into the name and the argument stays 0: kind 1 with raw mode 2 is logged
        // as "store1/raw2". Searches need the full name.
        record(QStringLiteral("store%1/raw%2").arg(kind).arg(rawMode));
        shots.push_back(shot);
        // Either output pointer may be null. The point is filled in even when storeAnswer reports
        // a failure, so a caller has to go by the return value.
        if (stored)
            *stored = Pnt(QStringLiteral("S1"), 1.0, 2.0, 3.0);
        if (averaged)
            *averaged = storeAverages;
        return storeAnswer;
    }
    int RunCheckShot(const Shot& shot) override
    {
        record("checkShot");
        shots.push_back(shot);
        return checkShotAnswer;
    }
    void MoveInstrumentTo(const Pnt& p) override { record("moveTo:" + p.GetIdTxt()); }
    void ResectionAddShot(const Shot& shot) override { record("resectionShot"); shots.push_back(shot); }
    void ReferenceLineAddShot(const Shot& shot) override { record("referenceLineShot"); shots.push_back(shot); }
    // The three values are written whatever haveOffsets says; the return value alone tells whether
    // they count.
    int GetShotOffsets(double* f, double* r, double* u) override
    {
        *f = offsets[0], *r = offsets[1], *u = offsets[2];
        return haveOffsets;
    }
    // The shared end of the entry dialogs. The callback runs before dialogAnswer is read, so it
    // can still change the answer. The callers have copied dialogValues or manualShot out by then,
    // so changing those in the callback comes too late for the dialog that is running.
    int runDialog(const char* what)
    {
        record(what);
        if (duringDialog)
            duringDialog();
        return dialogAnswer;
    }
    int RunDistanceOffsetDialog(double* f, double* r, double* u) override
    {
        *f = dialogValues[0], *r = dialogValues[1], *u = dialogValues[2];
        return runDialog("offsetDialog");
    }
    int RunManualDistanceDialog(double* distance, int* slope) override
    {
        *distance = dialogValues[0];
        *slope = int(dialogValues[1]);
        return runDialog("distanceDialog");
    }
    int RunManualShotDialog(Shot* shot) override
    {
        // Keeps the shot as the bar offered it, before the test's manualShot replaces it.
        shots.push_back(*shot);
        *shot = manualShot;
        return runDialog("shotDialog");
    }
    void RunLevelDialog() override { record("levelDialog"); }
    void ShowObservation(const Shot& shot) override { record("observation"); shots.push_back(shot); }
    void PlayMeasuredSound() override { record("sound"); }
    void SetStakeShot(const Shot& shot) override { record("stakeShot"); shots.push_back(shot); }
    void UpdateStakePosition(const Pnt&) override { record("stakePosition"); }
    void CenterViewOn(const Pnt&) override { record("centre"); }
    void ClearStakeArrow() override { record("clearArrow"); }
    int GetCheckLevel() override { return checkLevel; }

    void record(const QString& what, int arg = 0) { calls.push_back({what, arg}); }
    // Compares the name exactly and ignores the argument; a test that cares about the argument
    // looks in calls.
    int count(const QString& what) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.what == what ? 1 : 0;
        return n;
    }
    bool called(const QString& what) const
    {
        for (const Call& c : calls)
            if (c.what == what)
                return true;
        return false;
    }
    // Has to build the same name as RunController does for a call without text, or searches for
    // controller calls would find nothing.
    static QString ctrl(BarControllerCall call) { return QStringLiteral("ctrl%1").arg(int(call)); }
};

// A bar on a window of its own, with the host, the application and the
// driver in place; the screen's size sets the scaling.
class BarFixture
{
public:
    // The order of these members counts: they are destroyed from last to first, so the bar goes
    // before the window, host, application and driver it works with.
    BarDriver driver;
    BarApp app;
    FakeBarHost host;
    CWnd parent;
    std::unique_ptr<CT2DialogBar> bar;

    BarFixture()
    {
        app.driver = &driver;
        // The host is registered for the whole program, so keep one fixture alive at a time: a
        // second would take over the registration, and its end would clear it for the first.
        SetT2BarHost(&host);
        parent.Create(nullptr, CRect(0, 0, 400, 700));
        host.mainWindow = &parent;
    }
    ~BarFixture()
    {
        // The bar's window and then the bar go while the host is still registered and the parent
        // still exists, so calls made during the teardown have somewhere to go.
        if (bar)
            bar->DestroyWindow();
        bar.reset();
        SetT2BarHost(nullptr);
        parent.DestroyWindow();
    }
    // Changes the scaling and orientation but no bar that already stands, so call it before
    // make(). 640 by 480 gives landscape at twice the 320 by 240 size; equal sides count as
    // portrait.
    void screen(int width, int height)
    {
        app.GetHiDpi()->InitScaling(width, height);
        app.landscape = width > height ? 1 : 0;
    }
    // Builds the bar without refreshing it: the tests set their state and then call Refresh, which
    // creates the buttons. The reference holds until the next make() or the end of the fixture.
    CT2DialogBar& make(int width = 56, int height = 220)
    {
        bar = std::make_unique<CT2DialogBar>();
        bar->CreateBar(&parent);
        bar->ShowBar(true);
        bar->MoveWindow(CRect(0, 0, width, height), FALSE);
        return *bar;
    }
};

// Answers the next menu run by choosing the item at the index (a negative
// index closes it without a choice) and keeps the menu's title and items.
struct MenuSeen
{
    QString title;
    QString help;
    QStringList items;
};
// The answer is used up by the next modal dialog, not at the call, so what seen points to has to
// live until then.
inline void QueueMenuChoice(int index, MenuSeen* seen = nullptr)
{
    ModalScript::QueueAnswer([index, seen](CDialog* dlg, const QString&) {
        // A dialog of another kind is cancelled and seen stays empty, which shows a test that no
        // menu came up.
        auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
        if (!menu)
            return IDCANCEL;
        if (seen) {
            seen->title = menu->GetTitle();
            seen->help = menu->GetHelpPage();
            // Labels are appended, so a MenuSeen used for two menus holds the items of both.
            for (int i = 0; i < menu->GetItemCount(); ++i)
                seen->items << menu->GetItemLabel(i);
        }
        // Tested after the menu has been noted down, so a menu closed without a choice still
        // reports its title and items.
        if (index < 0)
            return IDCANCEL;
        menu->ChooseItem(index);
        return CMenu1Dlg::ResultChosen;
    });
}

} // namespace bartest
