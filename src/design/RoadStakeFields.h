#pragma once

#include <QString>

#include "tools/QvConst.h"

class CrossSectSurf;
class GradeSurfaceQV;
class ProfAlignQV;
class SurfaceQV;

// The road-staking choices and last staked values of one alignment, kept
// in memory only: the road settings set the modes and sources, the
// alignment staking dialog writes the staked values, the stake bar reads
// them. Lengths in the job's unit; stations internal.
struct RoadStakeFields
{
    // Where design elevations come from; the first mode on wins.
    int crossSectMode = 0; // the cross-section surfaces named by sectionLabel
    int templateMode = 0;  // a section built from the template
    int surfaceMode = 0;   // the surface model (surface)
    int refLineMode = 0;
    QString profileName, sectionLabel, templateName;
    ProfAlignQV* profile = nullptr;     // not owned
    GradeSurfaceQV* templ = nullptr;    // not owned
    SurfaceQV* surface = nullptr;       // not owned

    double extraOffset = NOVALUE;
    double vertOffset = NOVALUE;
    double station = NOVALUE;
    double clElevation = NOVALUE;
    double totalOffset = NOVALUE;
    // The design point's elevation (the slope stake's reference level) and
    // the hinge index the offset followed (-1 free).
    double designElevation = NOVALUE;
    int hingeIndex = -1;
    int slopeStake = 0;
    // The offset stake beside a slope stake's catch point; 0 none.
    double offsetStakeDistance = 0.0;
    // The section found at the station; not owned (the alignment's or the
    // staking dialog's).
    CrossSectSurf* currentSection = nullptr;
};
