#pragma once

// The coordinate-averaging manager lives with the averaging engine.
#include "measure/averaging/CoordAverager.h"
