#pragma once

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

// The application's unit service and screen scaling, or none in a run
// without the program.
inline CSurveyUtilityBase* designUnits()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

inline int designScaleX(int v)
{
    CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(v) : v;
}
