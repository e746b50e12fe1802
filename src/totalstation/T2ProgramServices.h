#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "totalstation/T2TargetInfo.h"

class CDialog;
class CProfileT2;
class CProgressWnd;
class CSubject;
class CWnd;
class Pnt;
class Shot;

// What the driver asks of the program above it (target list, automatic
// locator, instrument bar, configuration pages). The program fills the
// members it has; an unset one does nothing.
struct T2ProgramServices
{
    // The target list takes its current foresight and backsight indexes
    // from the profile just selected.
    std::function<void(const CProfileT2&)> loadTargetIndexes;
    // The automatic locator switches the current targets to reflectorless
    // ones of the model's family (1) or back to the remembered ones (0).
    std::function<void(int on)> useReflectorlessTargets;
    std::function<void()> redrawInstrumentBar;
    // Runs one page of the configuration menu modally (T2::ConfigItem);
    // the page's dialog result.
    std::function<int(int item, CWnd* parent)> runConfigurationPage;
    // The instrument bar applies the current target again.
    std::function<void()> applyCurrentTarget;
    // The job's raw file takes a note line.
    std::function<void(const QString& text)> writeRawNote;
    // The raw file records the prism constant in force when it changed.
    std::function<void()> updatePrismConstant;
    // The current foresight (1) or backsight (2) target of the program's
    // target list; false when the list has none.
    std::function<bool(int kind, T2TargetInfo& out)> currentTarget;
    // Both current targets made ones the family offers (at a connect); 0
    // when the list is empty.
    std::function<int(int family)> matchTargetFamily;
    // The target kind the instrument bar's current measurement mode wants
    // (0 none, 1 foresight, 2 backsight).
    std::function<int()> barTargetKind;
    // The target of the kind keeps the EDM mode and makes it current.
    std::function<void(int kind, int edmMode, CProgressWnd* progress)> applyTargetEdmMode;
    // The map drops its staking arrow and redraws when it was shown.
    std::function<void()> clearStakeArrow;
    std::function<void()> saveSettings;
    // The frame's observation bar (shown 1, hidden 0).
    std::function<void(int on)> showObservationToolbar;
    // The application's first onboard flag (instrument-mounted builds).
    std::function<int()> onboardFlag;
    // The application's link test: while set the driver makes no port.
    std::function<int()> linkTestFlag;
    // The target's height (metres) becomes the value; nothing without one.
    std::function<void(int kind, double metres)> setTargetHeight;
    // The traverse controller re-locks after its current step (a shot was
    // fine-aimed while the prism was locked).
    std::function<void()> requestRelock;
    // The demo's manual shot entry, pre-filled when a shot is given; 1 with
    // the entered angles (degrees) and distance (the job's length unit), 0
    // when the user cancelled.
    std::function<int(const Shot* prefill, Shot& out)> runManualShot;
    // The staking bar's ideal shot to its target; false without one.
    std::function<bool(Shot& out)> stakeTargetShot;
    // The staking tolerance in the job's length unit, as the staking bar's
    // shot.
    std::function<double()> stakingTolerance;
    // The instrument bar's measurement mode (17 staking).
    std::function<int()> barMode;
    // Worker-safe deliveries: each only stores and posts.
    std::function<void(const Shot& given, const Shot& working, const QString& error, const QString& marker)>
        showObservation;
    std::function<void(const Shot& given, const Shot& working)> postStakeBarShot;
    // The electronic level, modal, registered as the notify window while
    // open; its end code. UI thread.
    std::function<int(CWnd* parent)> runLevelDialog;
    // The observation bar's pages set up for a kind (1 at a connect). UI thread.
    std::function<void(int kind)> setupObservationPages;
    // The basic measurement's notice (T2_Measure) to the main window.
    std::function<void()> postMeasureNotice;
    // The main window's measurement subject, which the notice notifies; and
    // the main window's Escape for the instrument (its result). UI thread.
    std::function<CSubject*()> measureSubject;
    std::function<int()> forwardEscapeToInstrument;
    std::function<void(double east, double north, double elevation, double speed, double azimuth)> postTrackUpdate;
    std::function<void(const Pnt& point)> postViewRecenter;

    // The instrument menu's neighbours (UI thread). The application's
    // second onboard flag: with the first, the menu switches to GNSS.
    std::function<int()> secondOnboardFlag;
    // Set-angle (T2::MenuSetAngle) or joystick (T2::MenuJoystick) dialog,
    // modal; its end code.
    std::function<int(int item, CWnd* parent)> runInstrumentDialog;
    // A new instrument settings page, which the driver keeps; null without one.
    std::function<std::unique_ptr<CDialog>()> makeSettingsPage;
    // The instrument and profile choice, modal.
    std::function<void(CWnd* parent)> runInstrumentChoice;
    std::function<void()> refreshInstrumentBar;
    // The station and backsight symbols drawn again.
    std::function<void()> drawStationSetup;
    std::function<void(int type)> setInstrumentType;
    // Runs the work with the map's redraws held, redrawn once at the end.
    std::function<void(const std::function<void()>& work)> withMapRedrawsHeld;

    void LoadTargetIndexes(const CProfileT2& p) const { if (loadTargetIndexes) loadTargetIndexes(p); }
    void UseReflectorlessTargets(int on) const { if (useReflectorlessTargets) useReflectorlessTargets(on); }
    void RedrawInstrumentBar() const { if (redrawInstrumentBar) redrawInstrumentBar(); }
    int RunConfigurationPage(int item, CWnd* parent) const
    {
        return runConfigurationPage ? runConfigurationPage(item, parent) : 0;
    }
    void ApplyCurrentTarget() const { if (applyCurrentTarget) applyCurrentTarget(); }
    void WriteRawNote(const QString& text) const { if (writeRawNote) writeRawNote(text); }
    void UpdatePrismConstant() const { if (updatePrismConstant) updatePrismConstant(); }
    bool CurrentTarget(int kind, T2TargetInfo& out) const { return currentTarget && currentTarget(kind, out); }
    int MatchTargetFamily(int family) const { return matchTargetFamily ? matchTargetFamily(family) : 0; }
    int BarTargetKind() const { return barTargetKind ? barTargetKind() : 1; }
    void ApplyTargetEdmMode(int kind, int edmMode, CProgressWnd* progress) const
    {
        if (applyTargetEdmMode)
            applyTargetEdmMode(kind, edmMode, progress);
    }
    void ClearStakeArrow() const { if (clearStakeArrow) clearStakeArrow(); }
    void SaveSettings() const { if (saveSettings) saveSettings(); }
    void ShowObservationToolbar(int on) const { if (showObservationToolbar) showObservationToolbar(on); }
    int OnboardFlag() const { return onboardFlag ? onboardFlag() : 0; }
    int LinkTestFlag() const { return linkTestFlag ? linkTestFlag() : 0; }
    void SetTargetHeight(int kind, double metres) const { if (setTargetHeight) setTargetHeight(kind, metres); }
    void RequestRelock() const { if (requestRelock) requestRelock(); }
    void PostMeasureNotice() const { if (postMeasureNotice) postMeasureNotice(); }
    int BarMode() const { return barMode ? barMode() : 0; }
    int RunLevelDialog(CWnd* parent) const { return runLevelDialog ? runLevelDialog(parent) : 0; }
    int SecondOnboardFlag() const { return secondOnboardFlag ? secondOnboardFlag() : 0; }
    int RunInstrumentDialog(int item, CWnd* parent) const
    {
        return runInstrumentDialog ? runInstrumentDialog(item, parent) : 0;
    }
    void RunInstrumentChoice(CWnd* parent) const { if (runInstrumentChoice) runInstrumentChoice(parent); }
    void RefreshInstrumentBar() const { if (refreshInstrumentBar) refreshInstrumentBar(); }
    void DrawStationSetup() const { if (drawStationSetup) drawStationSetup(); }
    void SetInstrumentType(int type) const { if (setInstrumentType) setInstrumentType(type); }
    void WithMapRedrawsHeld(const std::function<void()>& work) const
    {
        if (withMapRedrawsHeld)
            withMapRedrawsHeld(work);
        else
            work();
    }
};
T2ProgramServices& t2Services();
