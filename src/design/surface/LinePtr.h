#pragma once

#include <QtGlobal>

class CPointDouble;

// One edge; the point with the lower id comes first. Points are not owned.
class CLinePtr
{
public:
    CLinePtr(CPointDouble* a, CPointDouble* b);
    // The same with the points' ids given (the points are not read).
    CLinePtr(CPointDouble* a, CPointDouble* b, qint64 idA, qint64 idB);
    virtual ~CLinePtr() = default;

    bool Connects(qint64 a, qint64 b) const;
    qint64 LowId() const { return m_lo; }
    qint64 HighId() const { return m_hi; }

    CPointDouble* first;
    CPointDouble* second;

private:
    // The two ids, kept here so that look-ups need not visit the points.
    qint64 m_lo = 0;
    qint64 m_hi = 0;
};
