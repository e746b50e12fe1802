#include "PointsTestHost.h"
#include "design/StakingListQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/controls/GridCtrl.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QWidget>

namespace {

class StakeList : public PointGroupFixture
{
protected:
    void SetUp() override
    {
        PointGroupFixture::SetUp();
        open();
        add("1", 0, 0, 0);
        add("2", 10, 0, 0);
        add("3", 20, 0, 0);
        add("4", 5, 0, 0);
    }
    long order(const QString& name) const { return at(name)->GetStakeOrder(); }
    StakingListQV list;
};

class SetupHost : public StakingListQV::Host
{
public:
    QString station;
    bool IsStationSetupPoint(const Pnt& p) const override { return p.GetIdTxt() == station; }
    QString CurrentStationName() const override { return station; }
};

} // namespace

TEST_F(StakeList, AddGivesOrdersAndRoleAndIsSaved)
{
    EXPECT_EQ(list.AddPoint(at("2"), nullptr), 1);
    EXPECT_EQ(list.AddPoint(at("1"), nullptr), 1);
    EXPECT_EQ(order("2"), 1);
    EXPECT_EQ(order("1"), 2);
    EXPECT_EQ(at("2")->getRoleValue(), 2);
    // Listed already: nothing changes, not even the role.
    at("2")->setRoleValue(5);
    EXPECT_EQ(list.AddPoint(at("2"), nullptr), 0);
    EXPECT_EQ(at("2")->getRoleValue(), 5);
    EXPECT_EQ(order("2"), 1);
    open();
    EXPECT_EQ(order("1"), 2) << "stake orders are kept in the point database";
}

TEST_F(StakeList, StakedAndRole8PointsKeepTheirRole)
{
    at("1")->setRoleValue(3);
    at("2")->setRoleValue(8);
    list.AddPoint(at("1"), nullptr);
    list.AddPoint(at("2"), nullptr);
    EXPECT_EQ(at("1")->getRoleValue(), 3);
    EXPECT_EQ(at("2")->getRoleValue(), 8);
}

TEST_F(StakeList, RemoveLeavesGapsAndClearStartsAgain)
{
    for (const char* n : {"1", "2", "3"}) {
        list.AddPoint(at(n), nullptr);
    }
    list.RemovePoint(at("2"));
    EXPECT_EQ(order("2"), 0);
    EXPECT_EQ(at("2")->getRoleValue(), 0);
    EXPECT_EQ(order("3"), 3) << "a gap is left";
    list.Clear();
    EXPECT_EQ(order("1"), 0);
    EXPECT_EQ(order("3"), 0);
    list.AddPoint(at("3"), nullptr);
    EXPECT_EQ(order("3"), 1);
}

TEST_F(StakeList, NextAndPreviousWrapAround)
{
    for (const char* n : {"1", "2", "3"}) {
        list.AddPoint(at(n), nullptr);
    }
    Pnt out;
    const Pnt last("3", 0, 0, 0), first("1", 0, 0, 0), unlisted("4", 0, 0, 0);
    ASSERT_EQ(list.GetNextInList(&last, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), "1");
    ASSERT_EQ(list.GetNextInList(&unlisted, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), "1");
    ASSERT_EQ(list.GetPreviousInList(&first, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), "3");
    // Staked points and the set-up's points are passed over.
    list.MarkStaked(&first);
    EXPECT_EQ(at("1")->getRoleValue(), 3);
    SetupHost setup;
    setup.station = "3";
    StakingListQV::SetHost(&setup);
    const Pnt second("2", 0, 0, 0);
    ASSERT_EQ(list.GetNextInList(&second, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), "2") << "only point 2 is left to stake";
    StakingListQV::SetHost(nullptr);
    EXPECT_EQ(out.GetRef(), reinterpret_cast<std::intptr_t>(at("2")));
}

TEST_F(StakeList, NearestListedPoint)
{
    list.AddPoint(at("1"), nullptr);
    list.AddPoint(at("3"), nullptr);
    EXPECT_EQ(list.FindNearestInList(0, 12), at("3")) << "point 2 is nearer but not listed";
    SetupHost setup;
    setup.station = "3";
    StakingListQV::SetHost(&setup);
    EXPECT_EQ(list.FindNearestInList(0, 12), at("1"));
    StakingListQV::SetHost(nullptr);
    at("1")->setRoleValue(3);
    at("3")->setRoleValue(8);
    EXPECT_EQ(list.FindNearestInList(0, 12), nullptr);
}

TEST_F(StakeList, RenumberFromNearestWalksTheNeighbours)
{
    for (const char* n : {"3", "2", "1"}) {
        list.AddPoint(at(n), nullptr);
    }
    // Point 4 is not listed: it joins as the start.
    list.RenumberFromNearest(at("4"));
    EXPECT_EQ(order("4"), 1);
    // From 5: 1 and 2 are both 5 away; the first in name order wins.
    EXPECT_EQ(order("1"), 2);
    EXPECT_EQ(order("2"), 3);
    EXPECT_EQ(order("3"), 4);
    EXPECT_EQ(list.GetNextStakeOrder(), 5);
    open();
    EXPECT_EQ(order("3"), 4);
}

namespace {

// The staking-list grid as the stake-out dialogs make it.
class StakeGrid : public StakeList
{
protected:
    StakeGrid() : grid(1, 4, 1, 0) { grid.Create(nullptr, CRect(0, 0, 300, 200), 1150); }
    QStringList column(int col) const
    {
        QStringList out;
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            out << grid.GetItemText(row, col);
        }
        return out;
    }
    CGridCtrl grid;
};

} // namespace

TEST_F(StakeGrid, FillShowsListedPointsInNumericOrderWithGaps)
{
    for (const char* n : {"3", "2", "1"}) {
        list.AddPoint(at(n), nullptr);
    }
    at("1")->SetStakeOrder(10); // a text sort would put 10 before 2
    list.RemovePoint(at("3"));
    list.AddPoint(at("4"), &grid); // a given grid is refilled
    EXPECT_EQ(column(0), (QStringList{"2", "4", "1"}));
    EXPECT_EQ(column(3), (QStringList{"2", "4", "10"}));
    EXPECT_EQ(StakingListQV::RowPoint(&grid, 1), at("2"));
    EXPECT_EQ(StakingListQV::RowPoint(&grid, 0), nullptr) << "the header row has no point";
    EXPECT_EQ(list.GetNextStakeOrder(), 11) << "numbering goes on after the highest order shown";
    list.Clear();
    list.FillGrid(&grid);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(list.GetNextStakeOrder(), 1);
}

TEST_F(StakeGrid, SwapSortAndNearestOrderingAreSaved)
{
    for (const char* n : {"3", "1", "4", "2"}) {
        list.AddPoint(at(n), nullptr);
    }
    list.FillGrid(&grid);
    // Row 1 (point 3, order 1) moves down past point 1.
    list.SwapRows(&grid, 1, 0);
    EXPECT_EQ(column(0), (QStringList{"1", "3", "4", "2"}));
    EXPECT_EQ(column(3), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(grid.GetSelectedRange().minRow, 2) << "the moved row stays selected";
    list.SwapRows(&grid, 1, 1); // no row above the first: nothing changes
    EXPECT_EQ(column(0), (QStringList{"1", "3", "4", "2"}));

    list.SortByName(&grid);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(3), (QStringList{"1", "2", "3", "4"}));

    // From point 3 at 20: 2 at 10, 4 at 5, 1 at 0.
    list.OrderByNearestNext(&grid, 3);
    EXPECT_EQ(column(0), (QStringList{"3", "2", "4", "1"}));
    open();
    EXPECT_EQ(order("3"), 1);
    EXPECT_EQ(order("2"), 2);
    EXPECT_EQ(order("4"), 3);
    EXPECT_EQ(order("1"), 4);
}

TEST_F(StakeGrid, NearestOrderingKeepsPointsWithoutAPosition)
{
    JobPoint* lost = add("9", NOVALUE, NOVALUE);
    ASSERT_NE(lost, nullptr);
    for (const char* n : {"9", "1", "2"}) {
        list.AddPoint(at(n), nullptr);
    }
    list.FillGrid(&grid);
    list.OrderByNearestNext(&grid, 2); // from point 1
    EXPECT_EQ(column(0), (QStringList{"1", "2", "9"})) << "a point without a position is not dropped";
    EXPECT_EQ(order("9"), 3);
}

TEST_F(StakeList, LoadingChecksMemoryEveryFivePercent)
{
    for (int i = 5; i < 41; ++i) {
        add(QString::number(i), i, 0, 0);
    }
    host.memoryChecks.clear();
    open();
    ASSERT_EQ(group->GetNameMap().map().size(), 40);
    EXPECT_EQ(host.memoryChecks.size(), 20);
    EXPECT_EQ(host.memoryChecks.first(), (QPair<double, int>(1024, 1)));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(w->isVisible()) << "no progress window is left on the screen";
    }
}

// Both path orders over scattered points far from the origin, against the
// nearest-next walk done by hand; no two distances are equal.
TEST_F(StakeGrid, PathOrdersMatchTheWalkByHand)
{
    std::vector<JobPoint*> points;
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) % 100000u / 100.0; };
    for (int i = 0; i < 60; ++i)
        points.push_back(add(QString("S%1").arg(i), 500000.0 + next(), 4000000.0 + next(), 0));
    for (JobPoint* p : points)
        list.AddPoint(p, nullptr);
    auto byHand = [&](JobPoint* start) {
        std::vector<JobPoint*> left(points), walk{start};
        std::erase(left, start);
        while (!left.empty()) {
            auto it = std::min_element(left.begin(), left.end(), [&](JobPoint* a, JobPoint* b) {
                return JobPoint::Distance(walk.back(), a, 0) < JobPoint::Distance(walk.back(), b, 0);
            });
            walk.push_back(*it);
            left.erase(it);
        }
        QStringList names;
        for (JobPoint* p : walk)
            names << p->getName();
        return names;
    };
    list.RenumberFromNearest(points[17]);
    list.FillGrid(&grid);
    EXPECT_EQ(column(0), byHand(points[17]));
    list.OrderByNearestNext(&grid, 40);
    const QString start = column(0)[0];
    EXPECT_EQ(column(0), byHand(at(start)));
    EXPECT_EQ(start, byHand(points[17])[39]) << "the walk starts at the chosen row";

    // A start outside the rows keeps the list as it is.
    const QStringList before = column(0);
    list.OrderByNearestNext(&grid, 61);
    list.OrderByNearestNext(&grid, 0);
    list.FillGrid(&grid);
    EXPECT_EQ(column(0), before);
}

namespace {

// The walk the group's own search gives: from each point reached the
// nearest of those left (of equally near ones the first in name order),
// then those without a position in name order. This is how paths were
// taken before they had a tree of their own.
QStringList walkByGroupSearch(CgPointsQV* g, JobPoint* start, const QList<JobPoint*>& listedInNameOrder)
{
    QSet<const CgPoint*> left;
    for (JobPoint* p : listedInNameOrder)
        if (p != start)
            left.insert(p);
    QStringList names{start->getName()};
    for (const JobPoint* current = start;;) {
        const Pnt here = current->getPnt();
        if (!here.HasXY())
            break;
        CgPoint* next = g->NearestWhere(here.GetY(), here.GetX(), NOVALUE, 0, -1.0,
                                        [&left](const CgPoint* c) { return left.contains(c); });
        if (!next)
            break;
        left.remove(next);
        names << next->getName();
        current = dynamic_cast<JobPoint*>(next);
    }
    for (JobPoint* p : listedInNameOrder)
        if (left.contains(p))
            names << p->getName();
    return names;
}

} // namespace

// A job big enough for the group to search through its cells, on a coarse
// lattice so that many points are equally near (some on one spot), with
// names in no order of place and a few points without a position: both
// paths take the points the group's search takes, and the table holds what
// writing each point on its own would.
TEST_F(StakeGrid, LongPathsTakeThePointsTheGroupsSearchGives)
{
    group->SetAutoFlush(0);
    unsigned seed = 99;
    auto next = [&seed](unsigned m) { return (seed = seed * 1103515245u + 12345u) / 65536u % m; };
    for (int i = 0; i < 2500; ++i) {
        const QString name = QStringLiteral("P%1").arg(next(1000000));
        if (at(name))
            continue;
        const bool placed = i % 400 != 7;
        JobPoint* p = placed ? add(name, 500000.0 + 5.0 * next(60), 4000000.0 + 5.0 * next(60), 0)
                             : add(name, NOVALUE, NOVALUE, NOVALUE);
        ASSERT_NE(p, nullptr);
        list.AddPoint(p, nullptr);
    }
    group->SetAutoFlush(1);
    QList<JobPoint*> listed;
    for (Object* o : group->GetNameMap().map())
        if (auto* p = dynamic_cast<JobPoint*>(o); p && p->GetStakeOrder() > 0)
            listed << p;
    ASSERT_GT(listed.size(), 2400);

    auto orderOf = [&](const QStringList& walk) {
        QMap<QString, long> out;
        for (int i = 0; i < walk.size(); ++i)
            out[walk[i]] = i + 1;
        return out;
    };
    auto ordersNow = [&] {
        QMap<QString, long> out;
        for (JobPoint* p : listed)
            out[p->getName()] = p->GetStakeOrder();
        return out;
    };

    JobPoint* start = listed[1234];
    const QStringList expected = walkByGroupSearch(group, start, listed);
    list.RenumberFromNearest(start);
    EXPECT_EQ(ordersNow(), orderOf(expected));
    EXPECT_EQ(list.GetNextStakeOrder(), listed.size() + 1);

    // The table: as written point by point in the path's order.
    QFile table(dir.file(QStringLiteral("job.dbf")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray together = table.readAll();
    table.close();
    for (const QString& name : expected)
        ASSERT_EQ(group->UpdatePoint(at(name)), 1);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_TRUE(table.readAll() == together) << "the records written together differ from those written alone";
    table.close();

    // The grid's path from a row, and what the table gives back.
    list.FillGrid(&grid);
    const QString from = grid.GetItemText(777, 0);
    const QStringList expectedGrid = walkByGroupSearch(group, at(from), listed);
    list.OrderByNearestNext(&grid, 777);
    EXPECT_EQ(column(0), expectedGrid);
    const QMap<QString, long> gridOrders = orderOf(expectedGrid);
    open();
    for (const QString& name : expectedGrid)
        ASSERT_EQ(at(name)->GetStakeOrder(), gridOrders.value(name)) << name.toStdString();
}

namespace {

// The point table as text: its header but for the date of the last write,
// then one line a record as stored (every field, the deletion mark first),
// then what follows the records.
QString tableText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no table\n");
    QByteArray bytes = f.readAll();
    if (bytes.size() < 32)
        return QStringLiteral("short table\n");
    const auto word = [&bytes](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    const int headerLength = word(8), recordLength = word(10);
    const qint64 count = qint64(word(4)) | qint64(word(6)) << 16;
    bytes[1] = bytes[2] = bytes[3] = 0;
    QString out = QStringLiteral("header %1\n").arg(QString::fromLatin1(bytes.left(headerLength).toHex()));
    for (qint64 r = 0; r < count; ++r)
        out += QString::fromLatin1(bytes.mid(headerLength + r * recordLength, recordLength)) + u'\n';
    out += QStringLiteral("tail %1\n").arg(QString::fromLatin1(bytes.mid(headerLength + count * recordLength).toHex()));
    return out;
}

} // namespace

// Renumbering and the grid's orderings on a job of every kind of name
// (numbers, letters before and after them, names that differ only in case,
// leading zeros), on a lattice where many points are equally near and some
// share a spot, a few without a position, some not listed, and later some
// sharing a stake order: the table and the grid are those the program gave
// before its paths were made faster (tests/data/points/stake_list_golden.txt;
// QV_WRITE_GOLDEN=1 writes it again).
TEST_F(StakeGrid, OrdersTableAndGridAreThoseOfBefore)
{
    group->SetAutoFlush(0);
    unsigned seed = 2024;
    auto next = [&seed](unsigned m) { return (seed = seed * 1103515245u + 12345u) / 65536u % m; };
    const QStringList forms{"%1", "A%1", "a%1", "%1A", "00%1", "P-%1.5", "x%1y"};
    QList<JobPoint*> added;
    for (int i = 0; i < 420; ++i) {
        const QString name = forms[int(next(unsigned(forms.size())))].arg(next(90));
        if (at(name))
            continue;
        JobPoint* p = i % 37 == 5 ? add(name, NOVALUE, NOVALUE, NOVALUE)
                                  : add(name, 700000.0 + 4.0 * next(12), 5100000.0 + 4.0 * next(12), 10.0 + next(5));
        ASSERT_NE(p, nullptr) << name.toStdString();
        p->setCode(QStringLiteral("C%1").arg(i % 4));
        added << p;
    }
    // The fixture's own points too: a record holds the time it was stored.
    for (Object* o : group->GetNameMap().map()) {
        auto* p = dynamic_cast<JobPoint*>(o);
        ASSERT_NE(p, nullptr);
        p->setTimeStamp(QStringLiteral("2026-01-02 03:04:05"));
        ASSERT_EQ(group->UpdatePoint(p), 1);
    }
    // The group's look-ups made, as in a job that has been drawn or searched.
    ASSERT_TRUE(group->ContainsPoint(added.front()));
    for (JobPoint* p : std::as_const(added))
        if (added.indexOf(p) % 11 != 3)
            list.AddPoint(p, nullptr);
    group->SetAutoFlush(1);
    ASSERT_GT(added.size(), 250);

    QString text;
    auto orders = [&](const char* title) {
        text += QStringLiteral("== orders %1\n").arg(QLatin1String(title));
        for (Object* o : group->GetNameMap().map())
            if (auto* p = dynamic_cast<JobPoint*>(o))
                text += QStringLiteral("%1 %2 %3\n").arg(p->getName()).arg(p->GetStakeOrder()).arg(p->getRoleValue());
        text += QStringLiteral("next %1\n").arg(list.GetNextStakeOrder());
    };
    auto shown = [&](const char* title) {
        text += QStringLiteral("== grid %1\n").arg(QLatin1String(title));
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            const JobPoint* p = StakingListQV::RowPoint(&grid, row);
            text += QStringLiteral("%1|%2|%3|%4|%5\n")
                        .arg(grid.GetItemText(row, 0), grid.GetItemText(row, 1))
                        .arg(grid.GetItemImage(row, 2))
                        .arg(grid.GetItemText(row, 3), p ? p->getName() : QStringLiteral("-"));
        }
    };
    auto table = [&](const char* title) {
        const QByteArray bytes = tableText(dir.file(QStringLiteral("job.dbf"))).toLatin1();
        text += QStringLiteral("== table %1 %2 %3\n")
                    .arg(QLatin1String(title))
                    .arg(bytes.count('\n'))
                    .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    };
    auto otherCase = [&] {
        text += QStringLiteral("== other case\n");
        for (auto it = group->GetNameMap().map().constBegin(); it != group->GetNameMap().map().constEnd(); ++it) {
            const CgPoint* p = group->Lookup(it.key().toUpper(), NameMapExistsNoCase);
            const CgPoint* q = group->Lookup(it.key().toLower(), NameMapExistsNoCase);
            text += QStringLiteral("%1 %2 %3\n").arg(it.key(), p ? p->getName() : QStringLiteral("-"),
                                                      q ? q->getName() : QStringLiteral("-"));
        }
    };

    list.RenumberFromNearest(at(QStringLiteral("a17")) ? at(QStringLiteral("a17")) : added[40]);
    orders("renumbered");
    table("renumbered");
    list.FillGrid(&grid);
    shown("filled");
    list.OrderByNearestNext(&grid, 40);
    shown("ordered from row 40");
    orders("ordered from row 40");
    table("ordered from row 40");

    // Orders shared by several points, one waiting for its number and a
    // point without a position first: the grid's sort keeps equal ones in
    // name order, and a path from a row without a position takes none.
    {
        int k = 0;
        for (Object* o : group->GetNameMap().map()) {
            auto* p = dynamic_cast<JobPoint*>(o);
            if (!p || p->GetStakeOrder() <= 0)
                continue;
            if (++k % 9 == 0)
                p->SetStakeOrder(p->GetStakeOrder() % 7 + 3);
            else if (k == 50)
                p->SetStakeOrder(StakingListQV::Unnumbered);
            ASSERT_EQ(group->UpdatePoint(p), 1);
        }
    }
    list.FillGrid(&grid);
    shown("with shared orders");
    list.OrderByNearestNext(&grid, 7);
    shown("ordered from row 7");
    orders("ordered from row 7");
    table("ordered from row 7");
    int unplaced = 0;
    for (int row = 1; row < grid.GetRowCount() && !unplaced; ++row)
        if (!StakingListQV::RowPoint(&grid, row)->getPnt().HasXY())
            unplaced = row;
    ASSERT_GT(unplaced, 0);
    list.OrderByNearestNext(&grid, unplaced);
    shown("ordered from a row without a position");
    orders("ordered from a row without a position");
    list.RenumberFromNearest(StakingListQV::RowPoint(&grid, grid.GetRowCount() - 1));
    orders("renumbered from the last row");
    table("renumbered from the last row");
    otherCase();
    open();
    orders("read again");

    const QString golden = QStringLiteral(QV_TEST_DATA "/points/stake_list_golden.txt");
    if (qEnvironmentVariableIsSet("QV_WRITE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no golden file";
    const QStringList want = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList got = text.split(u'\n');
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}
