#pragma once

#include "platform/mfc/WinTypes.h"

// Milliseconds within which a second tap makes a double tap.
UINT GetDoubleClickTime();
