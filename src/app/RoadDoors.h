#pragma once

#include <QString>

class CQuorvexApp;

// Why the alignment list and alignment staking cannot open now: no open
// project, or no design file in it to hold the alignments. Empty when they
// can open.
QString RoadDoorsRefusal(CQuorvexApp* app);
// Opens the alignment list (the road manager); why not when nothing opened
// (the refusal above, or the road dialogs could not be made), empty when it
// opened.
QString OpenAlignmentList(CQuorvexApp* app);
// Opens alignment staking for the working alignment, or the alignment list
// while there is none ready to stake; why not as above.
QString OpenAlignmentStaking(CQuorvexApp* app);
