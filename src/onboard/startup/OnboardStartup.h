#pragma once

#include <functional>

#include "platform/mfc/WinTypes.h"

class T2;
class StkManager;

// What the builds for controllers mounted on an instrument do differently at
// start and end. The application calls these in its own order; each step
// only touches what it is handed.
namespace onboard {

// The shell's OnTop value is set to 1 and then 0, and the device task bar
// ("HHTaskBar") is told after each write, so the task bar ends below the
// program. The key is only opened: where it does not exist nothing happens.
void RefreshShellOnTop();

// The program's ten colours follow the system's button colours (the palette
// is read, never set); colour 2 is black on a dark map, else white.
void FillSystemColours(COLORREF (&colours)[10], bool darkMap);

// Before the instrument is connected at start: the search mode and the
// first port of the active profile are reset, the build's model made
// current. setInstrumentType makes the total station the active instrument
// between the port record and the model, as the profile choice expects.
struct InstrumentStart
{
    T2* driver = nullptr;
    unsigned modelCode = 0;
    std::function<void(int type)> setInstrumentType;
};
void PreconfigureInstrument(const InstrumentStart& start);

// The instrument is on the controller: staking is neither robotic nor
// referenced otherwise than this build expects.
void OverrideStaking(StkManager& stake);

// Install the build's variants of shared objects before they are made.
void InstallVariants();

// The first steps of the exit routine: acceleration off, the task bar the
// launcher hid shown again.
void BeforeExit();

// The search mode and staking values this build starts with.
constexpr int kSearchMode = 64;
constexpr int kRoboticMode = 0;
constexpr int kRefModeTS = 2;
constexpr int kInstrumentType = 2;

} // namespace onboard
