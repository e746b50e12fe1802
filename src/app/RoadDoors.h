#pragma once

#include <QString>

class CQuorvexApp;

// Why the alignment list and alignment staking cannot open now: no open
// project, or no design file in it to hold the alignments. Empty when they
// can open.
QString RoadDoorsRefusal(CQuorvexApp* app);
// Opens the alignment list and alignment staking; why not when nothing
// opened (the refusal above, or the road dialogs could not be made), empty
// when they opened.
QString OpenAlignmentStaking(CQuorvexApp* app);
