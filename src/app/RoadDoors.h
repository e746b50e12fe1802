#pragma once

#include <QString>

class CQuorvexApp;

// Why the alignment list and alignment staking cannot open now: no open
// project, or no design file in it to hold the alignments. Empty when they
// can open.
QString RoadDoorsRefusal(CQuorvexApp* app);
// What the user is told when the stake manager opened nothing all the same.
QString RoadDialogsNotMade();
