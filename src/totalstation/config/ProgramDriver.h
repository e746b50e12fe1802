#pragma once

#include "tools/base/QVBaseApp.h"

class T2;

// The program's total-station driver, null when there is none (the targets
// ask it about the connected model's EDM modes).
inline T2* programDriver()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}
