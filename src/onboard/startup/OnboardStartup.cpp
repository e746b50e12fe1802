/*
 * Holds the start and exit steps for controllers mounted on an instrument: shell and task bar
 * order, program colours, instrument presets and staking modes. The functions share no state
 * beyond two constant names, and each works on its arguments or on system settings.
 */
#include "onboard/startup/OnboardStartup.h"

#include <QGuiApplication>
#include <QPalette>

#include "link/COMSetting.h"
#include "onboard/totalstation/RadioCapPlaceholder.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/HWAcceleration.h"
#include "platform/win/Registry.h"
#include "stakeout/StkManager.h"
#include "totalstation/T2.h"
#include "ui/settings/ProfileRecords.h"

namespace onboard {

namespace {

const QString kOnTopKey = QStringLiteral("SOFTWARE\\Microsoft\\Shell\\OnTop");
const QString kTaskBar = QStringLiteral("HHTaskBar");

void writeOnTop(DWORD value)
{
    CRegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kOnTopKey))
        return;
    key.SetDword(QString(), value);
    key.Close();
    // A write alone does not tell the task bar, so it is sent a settings change. A missing bar is
    // skipped.
    if (const HWND bar = FindWindow(kTaskBar); bar != HWND_NULL)
        SendMessage(bar, WM_WININICHANGE, 0, 5000);
}

} // namespace

void RefreshShellOnTop()
{
    writeOnTop(1);
    writeOnTop(0);
}

void FillSystemColours(COLORREF (&colours)[10], bool darkMap)
{
    const QPalette pal = QGuiApplication::palette();
    const COLORREF face = RefFromColor(pal.color(QPalette::Button));
    const COLORREF text = RefFromColor(pal.color(QPalette::ButtonText));
    // Indexes count from 0, so the map-dependent colour 2 of the header is colours[1].
    colours[0] = colours[6] = colours[7] = face;
    colours[1] = darkMap ? 0 : 0xFFFFFF;
    colours[2] = colours[3] = colours[4] = text;
    // A COLORREF keeps blue in the high byte and red in the low one: 0x29 is 41, 0x0F is 15, 0xC0
    // is 192.
    colours[5] = 0x00290FC0; // red 192, green 15, blue 41
    colours[8] = RefFromColor(pal.color(QPalette::Dark));
    colours[9] = RefFromColor(pal.color(QPalette::Light));
}

void PreconfigureInstrument(const InstrumentStart& start)
{
    T2* t2 = start.driver;
    if (!t2)
        return;
    // Read, changed and written back, so that the other search settings keep their values.
    T2SearchSettings search = t2->GetSearchSettings();
    search.Mode = kSearchMode;
    t2->SetSearchSettings(search);

    COMSetting port;
    port.Port = 1;
    port.Baud = 9600;
    port.DataBits = 8;
    port.StopBits = 1;
    port.Parity = 0;
    port.SetBluetooth(QString(), QString(), QString(), QString(), QString());

    if (start.setInstrumentType)
        start.setInstrumentType(kInstrumentType);
    t2->SelectModel(start.modelCode, 0);
    // The profile is fetched after SelectModel, so the port record goes to the one active then.
    // Without a profile or a first port it is dropped.
    if (CProfileBase* profile = t2->GetActiveProfile())
        if (COMSetting* first = profile->GetPort(0))
            *first = port;
}

void OverrideStaking(StkManager& stake)
{
    stake.RoboticMode = kRoboticMode;
    stake.RefModeTS = kRefModeTS;
}

void InstallVariants()
{
    InstallRadioCapPlaceholder();
}

void BeforeExit()
{
    DisableHardwareAcceleration();
    if (const HWND bar = FindWindow(kTaskBar); bar != HWND_NULL)
        ShowWindow(bar, SW_SHOW);
}

} // namespace onboard
