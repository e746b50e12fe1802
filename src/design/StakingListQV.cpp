#include "design/StakingListQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/NameMap.h"
#include "job/points/db/JobPoint.h"
#include "tools/controls/GridCtrl.h"

namespace {
StakingListQV::Host g_defaultHost;
StakingListQV::Host* g_host = nullptr;
StakingListQV::Host& host() { return g_host ? *g_host : g_defaultHost; }

constexpr long kOrderCeiling = 9999999;

QList<JobPoint*> jobPoints(CgPointsQV* g)
{
    QList<JobPoint*> out;
    if (!g) {
        return out;
    }
    out.reserve(qsizetype(g->GetNameMap().map().size()));
    for (Object* o : g->GetNameMap().map()) {
        if (auto* p = dynamic_cast<JobPoint*>(o)) {
            out.append(p);
        }
    }
    return out;
}

// Bulk changes write the database once at the end.
struct FlushOff
{
    explicit FlushOff(CgPointsQV* g) : g(g), was(g ? g->GetAutoFlush() : 0)
    {
        if (g) {
            g->SetAutoFlush(0);
        }
    }
    ~FlushOff()
    {
        if (g && was) {
            g->SetAutoFlush(1);
        }
    }
    CgPointsQV* g;
    int was;
};
// The points a path has still to take, for the search of the nearest one
// from each point reached. The group's grid would look at every point the
// path has already taken around the one reached, again and again as the
// path goes on; this tree of the waiting points' plan positions counts
// what each branch still holds and passes over the emptied ones, so a
// path costs the same a point however long it is. The nearest is the one
// the group's search gives: by the same distance, and of equally near
// points the one first in name order.
//
// The points are given once, each once, best in the table's order: the
// path then reads the tree alone, and what it gives is kept by the points'
// places in that list (Order) rather than in the points themselves, which
// a long path would reach in no order of memory.
class WaitingPoints
{
public:
    // Only the points of the group take part in the tree, as only those
    // could the group's search give: those inGroup marks, or all without it.
    WaitingPoints(CgPointsQV* g, const QList<JobPoint*>& points, const std::vector<char>* inGroup)
        : m_group(g), m_points(points), m_order(size_t(points.size()), 0), m_left(points.size())
    {
        m_items.reserve(size_t(points.size()));
        for (qsizetype i = 0; i < points.size(); ++i) {
            JobPoint* p = points[i];
            double e = 0, n = 0;
            if (PointPlan(p, e, n) && std::isfinite(e) && std::isfinite(n) && (!inGroup || (*inGroup)[size_t(i)]))
                m_items.push_back({e, n, 0, 0, 0, 0, qint32(i), 0, false, true});
        }
        build(0, int(m_items.size()));
    }

    // The nearest waiting point to the one reached, taken with the order
    // given; null when none is left or the point has no position. Points
    // whose position is no finite number are no part of the tree: when
    // none of the others is left, the group's search decides among them.
    JobPoint* TakeNearest(const JobPoint* from, long order)
    {
        if (!from || m_left == 0)
            return nullptr;
        Search s;
        if (m_last >= 0 && m_points[m_items[size_t(m_last)].index] == from) {
            // As its Pnt gives it: a point of the tree has both coordinates.
            s.e = m_items[size_t(m_last)].e;
            s.n = m_items[size_t(m_last)].n;
        } else {
            const Pnt here = from->getPnt();
            if (!here.HasXY())
                return nullptr;
            s.e = here.GetX();
            s.n = here.GetY();
        }
        search(0, int(m_items.size()), s);
        m_last = -1;
        qsizetype index = -1;
        if (s.best >= 0) {
            m_last = s.best;
            index = m_items[size_t(s.best)].index;
            take(s.best);
        } else if (JobPoint* p = nearestWaiting(from)) {
            index = indexOf(p);
        }
        if (index < 0)
            return nullptr;
        m_order[size_t(index)] = order;
        --m_left;
        return m_points[index];
    }

    // The order the path gave the point at this place of the list, 0 for
    // one it has not taken.
    long Order(qsizetype index) const { return m_order[size_t(index)]; }

private:
    // A point of the tree and the node of the range whose middle item it
    // is, together: a search reads both at once, from one cache line.
    struct alignas(64) Item
    {
        double e, n;
        double minE, maxE, minN, maxN;
        qint32 index; // in the list given
        qint32 left;  // items still waiting in the range
        bool alongE;
        bool waiting;
    };
    struct Search
    {
        double e = 0.0, n = 0.0;
        int best = -1;
        double bestD = 0.0;
    };

    // The group's search among the waiting points, for the rare path that
    // the tree cannot serve.
    JobPoint* nearestWaiting(const JobPoint* from)
    {
        if (!m_group)
            return nullptr;
        const Pnt here = from->getPnt();
        if (!here.HasXY())
            return nullptr;
        if (m_index.isEmpty()) {
            m_index.reserve(m_points.size());
            for (qsizetype i = 0; i < m_points.size(); ++i)
                m_index.insert(m_points[i], i);
        }
        CgPoint* p = m_group->NearestWhere(here.GetY(), here.GetX(), NOVALUE, 0, -1.0, [this](const CgPoint* c) {
            const qsizetype i = m_index.value(c, -1);
            return i >= 0 && m_order[size_t(i)] == 0;
        });
        return dynamic_cast<JobPoint*>(p);
    }

    // The place in the list of a point the group's search gave; one the
    // tree holds leaves the tree too.
    qsizetype indexOf(const JobPoint* p)
    {
        const qsizetype index = m_index.value(p, -1);
        if (index < 0)
            return index;
        if (m_itemOf.empty()) {
            m_itemOf.assign(size_t(m_points.size()), -1);
            for (size_t k = 0; k < m_items.size(); ++k)
                m_itemOf[size_t(m_items[k].index)] = int(k);
        }
        if (const int k = m_itemOf[size_t(index)]; k >= 0 && m_items[size_t(k)].waiting)
            take(k);
        return index;
    }

    void build(int lo, int hi)
    {
        if (lo >= hi)
            return;
        double minE = std::numeric_limits<double>::infinity(), minN = minE;
        double maxE = -std::numeric_limits<double>::infinity(), maxN = maxE;
        for (int i = lo; i < hi; ++i) {
            const Item& it = m_items[size_t(i)];
            minE = std::min(minE, it.e);
            maxE = std::max(maxE, it.e);
            minN = std::min(minN, it.n);
            maxN = std::max(maxN, it.n);
        }
        const int mid = (lo + hi) / 2;
        const bool alongE = maxE - minE >= maxN - minN;
        std::nth_element(m_items.begin() + lo, m_items.begin() + mid, m_items.begin() + hi,
                         [alongE](const Item& a, const Item& b) { return alongE ? a.e < b.e : a.n < b.n; });
        // The node's fields after the partition has put its item in place.
        Item& node = m_items[size_t(mid)];
        node.minE = minE;
        node.maxE = maxE;
        node.minN = minN;
        node.maxN = maxN;
        node.left = hi - lo;
        node.alongE = alongE;
        build(lo, mid);
        build(mid + 1, hi);
    }

    void search(int lo, int hi, Search& s) const
    {
        if (lo >= hi)
            return;
        const int mid = (lo + hi) / 2;
        const Item& node = m_items[size_t(mid)];
        if (node.left == 0)
            return;
        // No point of the range is nearer than its box; the distance is
        // taken as the points' own is, so it is never above theirs.
        const double de = std::max({0.0, node.minE - s.e, s.e - node.maxE});
        const double dn = std::max({0.0, node.minN - s.n, s.n - node.maxN});
        if (s.best >= 0 && std::sqrt(de * de + dn * dn) > s.bestD)
            return;
        const Item& it = node;
        if (it.waiting) {
            // JobPoint::Distance in plan, from the positions kept here: the
            // points themselves stay in memory unread.
            const double pe = s.e - it.e;
            const double pn = s.n - it.n;
            const double d = std::sqrt(pe * pe + pn * pn);
            if (d >= 0.0
                && (s.best < 0 || d < s.bestD
                    || (d == s.bestD
                        && m_points[it.index]->getName() < m_points[m_items[size_t(s.best)].index]->getName()))) {
                s.best = mid;
                s.bestD = d;
            }
        }
        const bool lowFirst = node.alongE ? s.e < it.e : s.n < it.n;
        if (lowFirst) {
            search(lo, mid, s);
            search(mid + 1, hi, s);
        } else {
            search(mid + 1, hi, s);
            search(lo, mid, s);
        }
    }

    void take(int index)
    {
        int lo = 0, hi = int(m_items.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            --m_items[size_t(mid)].left;
            if (index == mid)
                break;
            if (index < mid)
                hi = mid;
            else
                lo = mid + 1;
        }
        m_items[size_t(index)].waiting = false;
    }

    CgPointsQV* m_group;
    const QList<JobPoint*>& m_points;
    std::vector<long> m_order;
    qsizetype m_left;
    std::vector<Item> m_items;
    // The item taken last, whose position the next search starts from.
    int m_last = -1;
    // Point -> place in the list and place -> item, made for the group's
    // search only.
    QHash<const CgPoint*, qsizetype> m_index;
    std::vector<int> m_itemOf;
};
} // namespace

StakingListQV::Host::~Host() = default;

// Without the program (tools, tests) no point belongs to a station set-up;
// the application's host asks the observation controller.
bool StakingListQV::Host::IsStationSetupPoint(const Pnt&) const { return false; }
QString StakingListQV::Host::CurrentStationName() const { return QString(); }
// Without the program the grid shows no role symbol; the application's host
// asks the observation controller.
int StakingListQV::Host::PointSymbol(const CgPoint&) const { return -1; }
// Without the program there is no find dialog, so nothing is listed; the
// application's host runs it.
int StakingListQV::Host::RunFindDialog(long, int*) { return 0; }

void StakingListQV::SetHost(Host* h) { g_host = h; }

StakingListQV::StakingListQV() = default;
StakingListQV::~StakingListQV() = default;

CgPointsQV* StakingListQV::group() { return designHost().jobPointGroup(); }

JobPoint* StakingListQV::jobPoint(const Pnt* pnt) const
{
    CgPointsQV* g = group();
    if (!pnt || !g) {
        return nullptr;
    }
    return dynamic_cast<JobPoint*>(g->Lookup(pnt->GetIdTxt(), NameMapPointRule));
}

int StakingListQV::AddPoint(CgPoint* point, CGridCtrl* grid)
{
    auto* p = dynamic_cast<JobPoint*>(point);
    if (!p || p->GetStakeOrder() != 0) {
        return 0;
    }
    p->SetStakeOrder(m_nextOrder);
    const int role = p->getRoleValue();
    if (role != 3 && role != 8) {
        p->setRoleValue(2);
    }
    ++m_nextOrder;
    ++m_count;
    if (CgPointsQV* g = group()) {
        g->UpdatePoint(p);
    }
    if (grid) {
        FillGrid(grid);
    }
    return 1;
}

int StakingListQV::AddPointByName(const Pnt* pnt, CGridCtrl* grid)
{
    JobPoint* p = jobPoint(pnt);
    return p ? AddPoint(p, grid) : 0;
}

void StakingListQV::RemovePoint(CgPoint* point)
{
    auto* p = dynamic_cast<JobPoint*>(point);
    if (!p || p->GetStakeOrder() <= 0) {
        return;
    }
    p->SetStakeOrder(JobPoint::NotListed);
    if (p->getRoleValue() == 2) {
        p->setRoleValue(0);
    }
    if (CgPointsQV* g = group()) {
        g->UpdatePoint(p);
    }
}

void StakingListQV::Clear()
{
    m_count = 0;
    m_nextOrder = 1;
    CgPointsQV* g = group();
    FlushOff off(g);
    for (JobPoint* p : jobPoints(g)) {
        RemovePoint(p);
    }
}

long StakingListQV::GetStakeOrderOf(const Pnt* pnt) const
{
    JobPoint* p = jobPoint(pnt);
    return p ? p->GetStakeOrder() : 0;
}

void StakingListQV::MarkStaked(const Pnt* pnt)
{
    JobPoint* p = jobPoint(pnt);
    if (!p) {
        return;
    }
    p->setRoleValue(3);
    group()->UpdatePoint(p);
    p->DrawCoord();
}

void StakingListQV::RenumberFromNearest(CgPoint* startPoint)
{
    auto* start = dynamic_cast<JobPoint*>(startPoint);
    CgPointsQV* g = group();
    if (!start || !g) {
        return;
    }
    CProgressWnd progress(nullptr, designText(16208), FALSE, FALSE);
    progress.SetText(designText(27613));
    FlushOff off(g);
    // The listed points in the table's order, each once: the group's own.
    QList<JobPoint*> waiting;
    for (JobPoint* p : jobPoints(g)) {
        if (p->GetStakeOrder() > 0 && p != start) {
            waiting.append(p);
        }
    }
    long order = 2;
    WaitingPoints path(g, waiting, nullptr);
    progress.SetRange(0, int(waiting.size()) + 1);
    for (const JobPoint* current = start; const JobPoint* next = path.TakeNearest(current, order);) {
        current = next;
        ++order;
        // Drawing the window for every point would cost more than the
        // search: it moves every 64 points.
        if (order % 64 == 0) {
            progress.SetPos(int(order));
            progress.PeekAndPump(FALSE);
        }
    }
    // Every point listed takes its new number here, in the table's order,
    // and is written then, once. Points without a position cannot be
    // ordered by distance: they follow.
    start->SetStakeOrder(JobPoint::FirstListed);
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        const long taken = path.Order(i);
        waiting[i]->SetStakeOrder(taken > 0 ? taken : order++);
    }
    waiting.append(start);
    g->UpdatePoints(waiting);
    m_nextOrder = order;
}

JobPoint* StakingListQV::RowPoint(const CGridCtrl* grid, int row)
{
    if (!grid || row < grid->GetFixedRowCount() || row >= grid->GetRowCount()) {
        return nullptr;
    }
    return reinterpret_cast<JobPoint*>(grid->GetItemData(row, 0));
}

void StakingListQV::fillRow(CGridCtrl* grid, int row, JobPoint* p)
{
    grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(p));
    grid->SetItemText(row, 0, p->getName());
    grid->SetItemText(row, 1, p->getCode());
    grid->SetItemImage(row, 2, host().PointSymbol(*p));
    grid->SetItemText(row, 3, QString::number(p->GetStakeOrder()));
}

void StakingListQV::FillGrid(CGridCtrl* grid)
{
    if (!grid) {
        return;
    }
    // The listed points and what their rows show, found before the old
    // rows go (the memory those leave is then taken again by the new rows
    // at once) and in the table's order, which is theirs in memory: the
    // rows then take the texts where they lie instead of reaching for the
    // points in the order shown. They are put in the order the grid's sort
    // gives them, of equal orders in the table's order, so that the rows
    // lie in memory as they are shown.
    struct Listed
    {
        long order;
        JobPoint* point;
        QString name, code;
        int symbol;
    };
    std::vector<Listed> listed;
    if (CgPointsQV* g = group()) {
        for (Object* o : g->GetNameMap().map()) {
            auto* p = dynamic_cast<JobPoint*>(o);
            if (p && p->GetStakeOrder() > 0) {
                listed.push_back({p->GetStakeOrder(), p, p->getName(), p->getCode(), host().PointSymbol(*p)});
            }
        }
    }
    // The number as the grid reads it from the row's text.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return double(a.order) < double(b.order); });
    auto fill = [grid](int row, Listed& l) {
        grid->SetItemData(row, 0, reinterpret_cast<LPARAM>(l.point));
        grid->SetItemText(row, 0, std::move(l.name));
        grid->SetItemText(row, 1, std::move(l.code));
        grid->SetItemImage(row, 2, l.symbol);
        grid->SetItemText(row, 3, QString::number(l.order));
    };
    grid->SetRedraw(FALSE);
    grid->DeleteNonFixedRows();
    if (!grid->GetVirtualMode() && grid->GetColumnCount() > 0) {
        // The rows all at once: one by one, the view hears of every row.
        const int first = grid->GetRowCount();
        grid->SetRowCount(first + int(listed.size()));
        for (size_t i = 0; i < listed.size(); ++i) {
            fill(first + int(i), listed[i]);
        }
    } else {
        for (Listed& l : listed) {
            const int row = grid->InsertRow(l.name);
            if (row >= 0) {
                fill(row, l);
            }
        }
    }
    grid->SortItems(CGridCtrl::pfnCellNumericCompare, 3, TRUE);
    const JobPoint* last = RowPoint(grid, grid->GetRowCount() - 1);
    m_nextOrder = last ? last->GetStakeOrder() + 1 : 1;
    grid->SetRedraw(TRUE);
    grid->ExpandColumnsToFit();
    grid->Refresh();
}

void StakingListQV::SwapRows(CGridCtrl* grid, int row, int direction)
{
    const int other = direction == 0 ? row + 1 : row - 1;
    JobPoint* a = RowPoint(grid, row);
    JobPoint* b = RowPoint(grid, other);
    if (!a || !b) {
        return;
    }
    const long orderA = a->GetStakeOrder();
    a->SetStakeOrder(b->GetStakeOrder());
    b->SetStakeOrder(orderA);
    // Row data and texts follow the points: each row keeps its place in
    // the order.
    fillRow(grid, row, b);
    fillRow(grid, other, a);
    if (CgPointsQV* g = group()) {
        g->UpdatePoint(a);
        g->UpdatePoint(b);
    }
    grid->SetSelectedRange(other, 0, other, 3);
    grid->EnsureVisible(other, 0);
    grid->Refresh();
}

void StakingListQV::SortByName(CGridCtrl* grid)
{
    if (!grid) {
        return;
    }
    grid->SortItems(CGridCtrl::pfnCellAlphaNumericCompare, 0, TRUE);
    CgPointsQV* g = group();
    {
        FlushOff off(g);
        long order = 1;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
            if (JobPoint* p = RowPoint(grid, row)) {
                p->SetStakeOrder(order++);
                if (g) {
                    g->UpdatePoint(p);
                }
            }
        }
    }
    FillGrid(grid);
}

void StakingListQV::OrderByNearestNext(CGridCtrl* grid, int startRow)
{
    if (!grid) {
        return;
    }
    QList<JobPoint*> rows;
    rows.reserve(grid->GetRowCount());
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        if (JobPoint* p = RowPoint(grid, row)) {
            rows.append(p);
        }
    }
    // A start outside the rows leaves the order as it is: clearing it
    // first would drop every point from the list.
    JobPoint* current = RowPoint(grid, startRow);
    if (!current) {
        return;
    }
    // The rows' points each once, in their order in memory: the rows follow
    // the last path, which reaches them in none.
    const auto byPlace = [](const JobPoint* a, const JobPoint* b) {
        return std::less<const CgPoint*>()(a, b);
    };
    QList<JobPoint*> waiting = rows;
    std::sort(waiting.begin(), waiting.end(), byPlace);
    waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
    waiting.removeOne(current);
    CgPointsQV* g = group();
    {
        FlushOff off(g);
        long k = 2;
        std::optional<WaitingPoints> path;
        if (g) {
            // Which of them are the group's, both lists in their order in
            // memory: a look-up for each would reach the group's index in
            // no order at all.
            std::vector<const CgPoint*> own;
            own.reserve(size_t(g->GetNameMap().map().size()));
            for (const Object* o : g->GetNameMap().map()) {
                own.push_back(static_cast<const CgPoint*>(o));
            }
            std::sort(own.begin(), own.end(), std::less<const CgPoint*>());
            std::vector<char> inGroup(size_t(waiting.size()), 0);
            auto it = own.cbegin();
            for (qsizetype i = 0; i < waiting.size(); ++i) {
                const CgPoint* p = waiting[i];
                while (it != own.cend() && std::less<const CgPoint*>()(*it, p)) {
                    ++it;
                }
                inGroup[size_t(i)] = it != own.cend() && *it == p;
            }
            path.emplace(g, waiting, &inGroup);
            for (const JobPoint* at = current; const JobPoint* next = path->TakeNearest(at, k);) {
                at = next;
                ++k;
            }
        }
        // The records are written together at the end, in the table's order.
        current->SetStakeOrder(JobPoint::FirstListed);
        QSet<const JobPoint*> unplaced;
        for (qsizetype i = 0; i < waiting.size(); ++i) {
            const long taken = path ? path->Order(i) : 0;
            waiting[i]->SetStakeOrder(taken);
            if (taken == 0) {
                unplaced.insert(waiting[i]);
            }
        }
        // Points without a position cannot be ordered by distance; order 0
        // would drop them from the list, so they follow in the rows' order.
        for (qsizetype i = 0; i < rows.size() && !unplaced.isEmpty(); ++i) {
            if (unplaced.remove(rows[i])) {
                rows[i]->SetStakeOrder(k++);
            }
        }
        waiting.append(current);
        if (g) {
            g->UpdatePoints(waiting);
        }
    }
    FillGrid(grid);
}

int StakingListQV::AddFromFindDialog(CGridCtrl* grid, int* pathChosen)
{
    int path = 0;
    const int r = host().RunFindDialog(m_nextOrder, &path);
    if (r == 1) {
        if (pathChosen) {
            *pathChosen = path;
        }
        FillGrid(grid);
    }
    return r;
}

int StakingListQV::step(const Pnt* current, Pnt* out, bool forward) const
{
    if (!out) {
        return 0;
    }
    const long k = current ? GetStakeOrderOf(current) : 0;
    JobPoint* pick = nullptr;
    JobPoint* wrap = nullptr;
    for (JobPoint* p : jobPoints(group())) {
        const long o = p->GetStakeOrder();
        if (o <= 0 || o >= kOrderCeiling || p->getRoleValue() != 2 || host().IsStationSetupPoint(p->getPnt())) {
            continue;
        }
        if (forward) {
            if (o > k && (!pick || o < pick->GetStakeOrder())) {
                pick = p;
            }
            if (!wrap || o < wrap->GetStakeOrder()) {
                wrap = p;
            }
        } else {
            if (o < k && (!pick || o > pick->GetStakeOrder())) {
                pick = p;
            }
            if (!wrap || o > wrap->GetStakeOrder()) {
                wrap = p;
            }
        }
    }
    JobPoint* chosen = pick ? pick : wrap;
    if (!chosen) {
        return 0;
    }
    *out = chosen->getPnt();
    return 1;
}

int StakingListQV::GetNextInList(const Pnt* current, Pnt* out) const { return step(current, out, true); }

int StakingListQV::GetPreviousInList(const Pnt* current, Pnt* out) const { return step(current, out, false); }

CgPoint* StakingListQV::FindNearestInList(double northing, double easting) const
{
    CgPointsQV* g = group();
    if (!g) {
        return nullptr;
    }
    const QString station = host().CurrentStationName();
    CgPoint* best = g->NearestWhere(northing, easting, 0.0, 0, -1.0, [&station](const CgPoint* c) {
        auto* p = dynamic_cast<const JobPoint*>(c);
        if (!p || p->GetStakeOrder() <= 0) {
            return false;
        }
        const int role = p->getRoleValue();
        return role != 3 && role != 8 && (station.isEmpty() || p->getName() != station);
    });
    if (!best) {
        return nullptr;
    }
    return g->Lookup(best->getName(), NameMapPointRule);
}
