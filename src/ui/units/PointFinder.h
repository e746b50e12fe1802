#pragma once

#include <QString>

class CgPoint;

// How unit look-ups and typed entries reach the open job's points. The
// point store implements it; null means no job is open.
class IPointFinder
{
public:
    virtual ~IPointFinder() = default;
    // The stored point of exactly this name, or null. The store keeps
    // ownership; the pointer stays valid while the job is open.
    virtual CgPoint* FindPoint(const QString& name) = 0;
};
