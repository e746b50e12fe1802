#pragma once

#include <QList>

#include "tools/Pnt.h"

// One record of an area boundary: a vertex (kind 0), the centre of an arc
// from the vertex before it to the vertex after it (1 the short way, 2 the
// long way), or a point on such an arc (3).
struct structAreaRec
{
    Pnt point;
    int kind = 0;
};

// The boundary of the area calculation as a walk of records, closed back to
// its first record, with its area and perimeter. Plan positions only;
// lengths in the job's unit, the area in the unit of the coordinates.
class CAreaElements
{
public:
    // Appends a vertex (b and c null), a side a-b (c null) or an arc from a
    // through or about c to b. A side or arc that shares an end with the last
    // record continues the walk from it. Nothing without a.
    void AddElement(const Pnt* a, const Pnt* b, const Pnt* c, int kind);
    // The last record, and the arc record then left at the end.
    void RemoveLast();
    // The last element walked the other way: a side's two records swapped,
    // an arc's start and end exchanged about its arc record.
    void ReverseLastSegment();
    void Clear() { m_records.clear(); }

    int GetElementCount() const { return int(m_records.size()); }
    bool HasElements() const { return !m_records.isEmpty(); }
    bool HasSegments() const { return m_records.size() > 1; }
    const QList<structAreaRec>& Records() const { return m_records; }

    // Area and perimeter through the running area; false (both 0) with
    // fewer than two records.
    bool ComputeArea(double* area, double* perimeter) const;

    // Plan positions closer than 0.000001 in both coordinates.
    static bool SamePlace(const Pnt& a, const Pnt& b);

private:
    QList<structAreaRec> m_records;
};
