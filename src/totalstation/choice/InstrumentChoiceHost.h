#pragma once

#include <functional>

class CWnd;
class G2;
class T2;

// What the instrument choice and reconnect dialogs ask of the program; the
// application fills it in. An empty entry does nothing (or answers 0).
struct InstrumentChoiceHost
{
    std::function<T2*()> driver;
    std::function<G2*()> gnss;
    std::function<int()> instrumentType;
    std::function<void(int)> setInstrumentType;
    std::function<int()> autoReconnect;
    std::function<void(int)> setAutoReconnect;
    std::function<int()> adminMode; // without a warning
    std::function<int()> isHighResolution;
    std::function<void()> saveSettings;    // Korvath.ini
    std::function<void()> saveSettingsXml; // Settings.xml
    // The raw-file note of the chosen instrument.
    std::function<void()> logInstrumentSelection;
    std::function<void(int, int, int)> resumeStationSetup;
    std::function<int()> setupState;
    std::function<void()> setSetupResumeOnClose;
    std::function<void()> setSetupResumeOnContinue;
    // The first-station offer when a set-up is held, not resumed and the
    // offer still pending; it clears the pending flag.
    std::function<void()> offerInitialSetup;
    std::function<void()> drawSetup;
    std::function<void()> redrawView;
    std::function<void()> refreshInstrumentBar;
    std::function<void()> updateToolbars;
    std::function<void(int)> showOrientationForInstrument;
    // The target collection's current targets from the program defaults.
    std::function<void()> loadTargetDefaults;
    // The GNSS configuration menu on the working profile.
    std::function<void(CWnd*)> showGnssConfigurationMenu;
};
InstrumentChoiceHost& instrumentChoiceHost();

// GNSS kinds: 4 rover, 16 reference, 32 rover demo.
bool IsGnssKind(int type);
