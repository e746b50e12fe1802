#pragma once

// The application's job objects for the map tool bars that still reach the
// application directly, each null-safe while the program starts or ends.

#include "app/QuorvexApp.h"
#include "frame/BarScale.h"

namespace baraccess {

inline CSurveyUtility* JobUnits()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetUtility() : nullptr;
}

inline CFigures* Figures()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetFigures() : nullptr;
}

inline NDCModel* Model()
{
    CQuorvexApp* app = QVGetApp();
    return app ? app->GetNdcModel() : nullptr;
}

} // namespace baraccess
