#pragma once

// Drawing helpers shared by the profile view, the cross-section pictures
// and the zones.

// Colour index of lines drawn in the program's line colour: the scene's
// text colour, which stands out on either map background.
int ApplicationLineColourIndex();

// The break-point marker image of cross-section pictures (bitmap 2639, 3185
// for the legacy high-resolution set) inserted as an "rgb" image at the
// point of the open segment. The bitmap is converted once per run.
void InsertSectionMarkerImage(float x, float y, float z);
