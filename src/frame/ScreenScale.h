#pragma once

#include <QSize>

class CQVBaseApp;

// The program's sizes are written for the base screen; once the main window
// knows the screen it stands for, everything made after follows that screen.
namespace screenscale {

// Scales sizes, the base's button fonts and the application font (which
// every control without a font of its own takes) for a screen of width x
// height pixels. A second call scales from the unscaled font again.
void Apply(CQVBaseApp* app, int width, int height);

// The size of the screen the main window stands for: each side the settings
// name (not 0), else the screen's own; without a screen to follow (an
// invalid size) the controller's VGA screen, 640 x 480.
QSize WindowSize(const QSize& screen, int settingWidth, int settingHeight);

// The application font as it was before the first Apply; nothing when
// Apply never scaled it.
void RestoreFont();

} // namespace screenscale
