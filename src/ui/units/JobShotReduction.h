#pragma once

#include "tools/ShotCalc.h"

class CSurveyUtility;

// The open job's shot reduction: its scale factor, its refraction-and-
// curvature switch and the earth radius (6370000 m) in its length unit.
ShotReduction JobShotReduction(const CSurveyUtility& units);
