#pragma once

#include <QString>

class CgPoint;
class CgPointsQV;
class CGridCtrl;
class JobPoint;
class Pnt;

// The job's staking list: the points to stake, in order. The order is kept in
// the job points themselves (stake order, 0 = not listed) with their survey
// role (2 listed, 3 staked), so it is saved with the point database.
class StakingListQV
{
public:
    // The observation controller's and stake manager's view of the station
    // set-up: whether a point is one of its points, and the occupied point's
    // name. The default answers as a job without a set-up.
    class Host
    {
    public:
        virtual ~Host();
        virtual bool IsStationSetupPoint(const Pnt& p) const;
        virtual QString CurrentStationName() const;
    };
    static void SetHost(Host* host);

    // The mark of a listed point that still waits for its new order.
    static constexpr long Unnumbered = 999999999;

    StakingListQV();
    ~StakingListQV();

    // Lists the point at the next stake order; 0 when it is listed already.
    int AddPoint(CgPoint* point, CGridCtrl* grid);
    int AddPointByName(const Pnt* pnt, CGridCtrl* grid);
    void RemovePoint(CgPoint* point);
    void Clear();
    long GetStakeOrderOf(const Pnt* pnt) const;
    void MarkStaked(const Pnt* pnt);
    // Renumbers the listed points by nearest neighbour from the start point.
    void RenumberFromNearest(CgPoint* start);
    int GetNextInList(const Pnt* current, Pnt* out) const;
    int GetPreviousInList(const Pnt* current, Pnt* out) const;
    CgPoint* FindNearestInList(double northing, double easting) const;

    int GetPointCount() const { return m_count; }
    long GetNextStakeOrder() const { return m_nextOrder; }

private:
    static CgPointsQV* group();
    JobPoint* jobPoint(const Pnt* pnt) const;
    int step(const Pnt* current, Pnt* out, bool forward) const;

    int m_count = 0;
    long m_nextOrder = 1;
};
