#pragma once

#include <QString>

class CgPoint;
class CSvPnts;

// The pending point look-up error: the point store's explanation of the last
// name that could not be looked up, kept until the next one replaces it.
struct PointLookupError
{
    static constexpr int MessageSize = 80;
    static constexpr int NameSize = 80;
    static constexpr int CodeSize = 16;
    QString message;
    QString name;
    QString code;
    bool IsEmpty() const { return message.isEmpty() && name.isEmpty() && code.isEmpty(); }
};

// Looks a point up by a typed or stored name in the store (the program's
// point store when none is given):
// - a valid name that a point has: 0, out = the point;
// - a valid name that no point has: 1, out unchanged;
// - a name the store refuses: 0, out = null; a refused non-empty name
//   becomes the pending error.
int FindPointByNameChecked(const QString& name, CgPoint*& out, CSvPnts* store = nullptr);
// Makes the store's last name error (if any) the pending one.
void TakePointLookupError(CSvPnts* store);
// Shows the pending error in an error box when there is one; it stays
// pending.
void ShowPointLookupError();
const PointLookupError& PendingPointLookupError();
void ClearPointLookupError();
