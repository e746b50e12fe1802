/*
 * Keeps the boundary as a flat list in which a side takes two records and an arc three, its arc
 * record between its ends. Neighbouring elements share a vertex, which AddElement sees to by
 * dropping the repeated one. ComputeArea reads the list in pairs, so an arc record needs a vertex
 * on both sides.
 */
#include "cogo/AreaElements.h"

#include <cmath>

#include "tools/CogoArea.h"

bool CAreaElements::SamePlace(const Pnt& a, const Pnt& b)
{
    return std::fabs(a.GetX() - b.GetX()) < 0.000001 && std::fabs(a.GetY() - b.GetY()) < 0.000001;
}

void CAreaElements::AddElement(const Pnt* a, const Pnt* b, const Pnt* c, int kind)
{
    if (!a)
        return;
    const Pnt* first = a;
    const Pnt* second = b;
    if (b && !m_records.isEmpty()) {
        // A side picked at its far end is turned to go on from the last point.
        const Pnt& last = m_records.last().point;
        if (SamePlace(last, *a)) {
            m_records.removeLast();
        } else if (SamePlace(last, *b)) {
            // With records V0, V1 and a side V2-V1 the result is V0, V1, V2. An arc survives the
            // swap, since kinds 1 and 2 name the short or long way, not a turning.
            std::swap(first, second);
            m_records.removeLast();
        }
    }
    if (!second) {
        m_records.append({*first, kind});
    } else if (c) {
        m_records.append({*first, 0});
        m_records.append({*c, kind});
        m_records.append({*second, 0});
    } else {
        m_records.append({*first, kind});
        m_records.append({*second, kind});
    }
}

void CAreaElements::RemoveLast()
{
    if (m_records.isEmpty())
        return;
    // Taking V1 from V0, arc record, V1 would leave the arc without an end, so its record goes
    // too.
    m_records.removeLast();
    if (!m_records.isEmpty() && m_records.last().kind >= 1 && m_records.last().kind <= 3)
        m_records.removeLast();
}

void CAreaElements::ReverseLastSegment()
{
    if (m_records.size() < 2)
        return;
    const structAreaRec p = m_records.takeLast();
    const structAreaRec q = m_records.takeLast();
    if (q.kind >= 1 && q.kind <= 3 && !m_records.isEmpty()) {
        const structAreaRec r = m_records.takeLast();
        m_records.append(p);
        m_records.append(q);
        m_records.append(r);
        return;
    }
    m_records.append(p);
    m_records.append(q);
}

bool CAreaElements::ComputeArea(double* area, double* perimeter) const
{
    double a = 0.0, l = 0.0;
    if (m_records.size() < 2) {
        if (area)
            *area = 0.0;
        if (perimeter)
            *perimeter = 0.0;
        return false;
    }
    cogoArea_init(m_records.first().point);
    for (qsizetype i = 1; i < m_records.size(); ++i) {
        const structAreaRec& previous = m_records[i - 1];
        const structAreaRec& current = m_records[i];
        // A vertex followed by an arc record adds nothing yet; the arc is added one step later,
        // when its end is current.
        if (previous.kind == 0) {
            if (current.kind == 0)
                cogoArea_addLine(current.point);
        } else if (previous.kind == 1 || previous.kind == 2) {
            // Kind 2 is the arc the long way round, as it is drawn.
            cogoArea_addArc(previous.point, current.point, previous.kind == 2 ? 1 : 0);
        } else if (previous.kind == 3) {
            cogoArea_add3ptArc(previous.point, current.point);
        }
    }
    // Four corners give three sides in the loop; this line adds the fourth.
    cogoArea_addLine(m_records.first().point);
    cogoArea_closeArea(&a, &l, nullptr);
    if (area)
        *area = a;
    if (perimeter)
        *perimeter = l;
    return true;
}
