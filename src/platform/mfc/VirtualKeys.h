#pragma once

#include "platform/mfc/WinTypes.h"

// Keys travel through the program as Windows virtual-key codes, the numbers
// that stored key bindings hold. This is the one place where Qt's keys and
// those codes meet.
//
// The controller's application keys are the codes 0xC1-0xCF; on a desktop
// keyboard they are the launch keys Launch1-LaunchF (X keysyms
// XF86Launch1-XF86LaunchF).

// The virtual-key code of a Qt key; 0 for a key that has none (accented
// letters and other characters of a national layout), so that text is never
// taken for a control key.
UINT VirtualKeyFromQt(int qtKey);
// The Qt key of a virtual-key code; 0 for a code with no Qt key.
int QtKeyFromVirtual(UINT virtualKey);

constexpr UINT kVkFirstAppKey = 0xC1;
constexpr UINT kVkLastAppKey = 0xCF;
