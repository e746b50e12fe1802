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
        // The observation controller's symbol for the point's survey role,
        // shown in the grid; -1 for none.
        virtual int PointSymbol(const CgPoint& p) const;
        // The find-points dialog in its staking-list mode, numbering from
        // the first order; 1 when it ended with points listed, with
        // pathChosen 1 when it was closed through its path choice.
        virtual int RunFindDialog(long firstOrder, int* pathChosen);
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

    // The staking-list grid of the stake-out dialogs: one fixed header row,
    // then name, code, role symbol and stake order of each listed point,
    // with the point as the row's data (column 0).
    void FillGrid(CGridCtrl* grid);
    // Exchanges the row with the one below (direction 0) or above, and their
    // stake orders.
    void SwapRows(CGridCtrl* grid, int row, int direction);
    void SortByName(CGridCtrl* grid);
    void OrderByNearestNext(CGridCtrl* grid, int startRow);
    int AddFromFindDialog(CGridCtrl* grid, int* pathChosen);
    // The job point of a grid row, or null.
    static JobPoint* RowPoint(const CGridCtrl* grid, int row);
    int GetNextInList(const Pnt* current, Pnt* out) const;
    int GetPreviousInList(const Pnt* current, Pnt* out) const;
    CgPoint* FindNearestInList(double northing, double easting) const;

    int GetPointCount() const { return m_count; }
    long GetNextStakeOrder() const { return m_nextOrder; }

private:
    static CgPointsQV* group();
    JobPoint* jobPoint(const Pnt* pnt) const;
    int step(const Pnt* current, Pnt* out, bool forward) const;
    static void fillRow(CGridCtrl* grid, int row, JobPoint* p);

    int m_count = 0;
    long m_nextOrder = 1;
};
