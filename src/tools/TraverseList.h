#pragma once

#include <QList>
#include <memory>
#include <vector>

#include "tools/Pnt.h"
#include "tools/Shot.h"

// Kinds of the records of a traverse list, in the order they appear.
enum TravRecType {
    TravStartBacksight = 0, // backsight of the first set-up: drawn, never a leg
    TravStartStation = 1,   // first occupied station: fixed origin of the first leg
    TravStation = 2,        // each further occupied station, the end of one leg
    TravCloseStation = 3,   // last occupied station (or the final foresight)
    TravCloseBacksight = 4, // final foresight that only gives the closing direction
    TravClosePoint = 5,     // final foresight that is itself the known closing point
};

// One record of the traverse list. Records made by the replay and by the
// closure carry no observation; the closure reuses the shot's first value
// for the leg azimuth and its third for the leg distance.
struct structTravRec
{
    Pnt pnt;
    Shot shot{NOVALUE, NOVALUE, NOVALUE};
    int type = TravStartBacksight;
};

// The records in the order the stations were occupied; each owned.
using TravRecList = std::vector<std::unique_ptr<structTravRec>>;

// The traverse being surveyed, as the raw-file replay rebuilds it: the
// replay of modes 1 and 3 calls ResetForReplay when each pass starts and
// AddTraverseShot for every traverse-shot record ("TR") while it works on
// the controller's station state, before it moves the station state on to
// the record. The traverse definition (setup) keeps the list; the replay
// reaches it through CTraverseCtrlBase::GetTraverseList.
class CTraverseList
{
public:
    virtual ~CTraverseList() = default;

    // A replay pass starts: the traverse fields of the station state are
    // cleared (the closing points only on the first pass after the list was
    // made); the records stay until the first traverse shot.
    virtual void ResetForReplay() = 0;
    // A traverse shot from this station: a station equal to the current
    // foresight completes the previous leg (length, leg count and a
    // station record); the current station adds nothing; any other starts
    // a new traverse from the controller's orientation.
    virtual void AddTraverseShot(const Pnt& station) = 0;
    // The records' points, start first.
    virtual QList<Pnt> Points() const = 0;
};
