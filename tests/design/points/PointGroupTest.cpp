#include <QFile>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "PointsTestHost.h"
#include "job/points/db/CgPointDB.h"
#include "platform/codebase/DbfTable.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXStream.h"

using PointGroup = PointGroupFixture;

namespace {

// The point nearest to a place at elevation 20 by a walk over every point of
// the group; of equally near ones the first in name order.
const CgPoint* nearestByFullScan(const CgPointsQV* group, double e, double n, int mode)
{
    CgPoint probe;
    probe.setEasting(e);
    probe.setNorthing(n);
    probe.setElevation(20.0);
    const CgPoint* best = nullptr;
    double bestD = 0;
    for (Object* o : group->GetNameMap().map()) {
        auto* c = static_cast<CgPoint*>(o);
        const double d = JobPoint::Distance(&probe, c, mode);
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

} // namespace

TEST_F(PointGroup, NewDatabaseIsMadeAndAnEmptyOneLoadsNothing)
{
    open();
    EXPECT_EQ(group->IsDatabaseOpen(), 1);
    EXPECT_TRUE(group->IsDatabaseGroup());
    EXPECT_TRUE(QFile::exists(dir.file("job.dbf")));
    EXPECT_EQ(group->LoadFromDatabase(), 1);
    EXPECT_EQ(group->GetPointCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PointGroup, UnboundGroupStoresNothing)
{
    CgPointsQV g;
    JobPoint p(&g);
    p.Init(Pnt("1", 1, 2, 3), 1);
    EXPECT_FALSE(g.IsDatabaseGroup());
    EXPECT_EQ(g.AddOrUpdatePoint(&p, 0, 0), 0);
    EXPECT_EQ(g.LoadFromDatabase(), 0);
    EXPECT_EQ(g.UpdatePoint(&p), 0);
}

// A file that exists but cannot be read as a point table is the job's data:
// it is reported and never replaced by an empty table.
TEST_F(PointGroup, UnreadableDatabaseIsReportedAndKept)
{
    const QByteArray cases[] = {
        QByteArray("not a table at all"),
        QByteArray(),
    };
    for (const QByteArray& content : cases) {
        messages.clear();
        dir.write("job.dbf", content);
        open();
        EXPECT_EQ(group->IsDatabaseOpen(), 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(dir.read("job.dbf"), content);
        EXPECT_EQ(add("1", 1, 2), nullptr) << "a closed group stores nothing";
        EXPECT_EQ(dir.read("job.dbf"), content);
    }
}

TEST_F(PointGroup, TruncatedDatabaseIsReportedAndKept)
{
    open();
    for (int i = 1; i <= 5; ++i) {
        ASSERT_NE(add(QString::number(i), i, i, i), nullptr);
    }
    delete group;
    group = nullptr;
    host.job = nullptr;
    QFile f(dir.file("job.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 50));
    f.close();
    const QByteArray cut = dir.read("job.dbf");
    open();
    EXPECT_EQ(group->IsDatabaseOpen(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("shorter")) << messages[0].toStdString();
    EXPECT_EQ(dir.read("job.dbf"), cut);
}

TEST_F(PointGroup, OlderLayoutIsConvertedAndKeepsItsPoints)
{
    QFile::copy(qvtest::dataFile("points/old_layout.dbf"), dir.file("job.dbf"));
    open();
    ASSERT_EQ(group->IsDatabaseOpen(), 1) << messages.join('\n').toStdString();
    ASSERT_EQ(group->GetPointCount(), 3);
    JobPoint* one = at("1");
    ASSERT_NE(one, nullptr);
    EXPECT_DOUBLE_EQ(one->getNorthing(), 5000.125);
    EXPECT_DOUBLE_EQ(one->getEasting(), 2000.5);
    EXPECT_DOUBLE_EQ(one->getElevation(), 101.25);
    EXPECT_EQ(one->getCode(), "CP");
    EXPECT_EQ(one->getTimeStamp(), "2023-04-01T08:00:00");
    EXPECT_FALSE(at("2")->hasValue_Elevation()) << "an empty elevation stays without value";
    // A point without a code takes its description as code.
    EXPECT_EQ(at("A7")->getCode(), "Manhole");
    EXPECT_EQ(at("A7")->getRoleValue(), 3);
    EXPECT_EQ(at("A7")->GetDtmAttribute(), 12);
    EXPECT_EQ(at("A7")->getZoneNumber(), 11);
    // The converted table has the new fields and takes them.
    at("2")->SetStakeOrder(4);
    ASSERT_EQ(group->UpdatePoint(at("2")), 1);
    open();
    EXPECT_EQ(at("2")->GetStakeOrder(), 4);
}

TEST_F(PointGroup, CaseRuleDecidesBetweenUpdateAndAdd)
{
    struct Case
    {
        bool alnum, caseSensitive;
        int lookup;
        int expectedCount;
    };
    const Case cases[] = {
        {true, false, 0, 1}, // "a1" rewrites "A1"
        {true, true, 0, 2},  // a second point "a1"
        {true, false, 1, 2}, // exact look-up asked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alnum << c.caseSensitive << c.lookup);
        QFile::remove(dir.file("job.dbf"));
        host.alnum = c.alnum;
        host.caseSensitive = c.caseSensitive;
        open();
        ASSERT_NE(add("A1", 10, 20, 30), nullptr);
        auto* p = new JobPoint(group);
        p->Init(Pnt("a1", 11, 21, 31), 1);
        ASSERT_EQ(group->AddOrUpdatePoint(p, 0, c.lookup), 1);
        if (group->GetNameMap().map().value("a1") != p) {
            delete p; // the stored point took its values
        }
        EXPECT_EQ(group->GetPointCount(), c.expectedCount);
        open();
        EXPECT_EQ(group->GetPointCount(), c.expectedCount) << "after reopening";
        EXPECT_DOUBLE_EQ(at("A1")->getEasting(), c.expectedCount == 1 ? 11 : 10);
    }
}

TEST_F(PointGroup, NamesThatCouldLeaveTheProjectFolderAreRefused)
{
    open();
    const char* bad[] = {"../x", "a/b", "a\\b", "..", ".", "tab\there"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_EQ(add(QString::fromUtf8(name), 1, 2), nullptr);
    }
    EXPECT_EQ(group->GetPointCount(), 0);
    JobPoint* ok = add("P.1", 1, 2);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(group->RenamePoint(ok, "../P"), 0);
    EXPECT_EQ(ok->getName(), "P.1");
}

TEST_F(PointGroup, NearestPointSkipsItsOwnNameAndHonoursTheLimit)
{
    open();
    add("1", 0, 0, 0);
    add("2", 3, 4, 0); // 5 from "1"
    add("3", 0, 10, 0);
    CgPoint* one = at("1");
    EXPECT_EQ(group->FindNearestPoint(5.0, one, 0), at("2")) << "exactly at the limit";
    EXPECT_EQ(group->FindNearestPoint(4.999, one, 0), nullptr);
    // Distance 0 to itself never counts.
    EXPECT_EQ(group->FindNearestPointAt(100, 0, 0, 0, 0), at("1"));
    EXPECT_EQ(group->FindNearestPoint(100, one, 0), at("2"));
    // In space the elevation counts.
    add("4", 0.5, 0, 9);
    EXPECT_EQ(group->FindNearestPointAt(100, 0, 0.6, 0, 0), at("4"));
    EXPECT_EQ(group->FindNearestPointAt(100, 0, 0.6, 0, 1), at("1"));
    // Equally near: the first in name order.
    group->DeletePoint(at("4"));
    add("0", -3, -4, 0);
    EXPECT_EQ(group->FindNearestPoint(100, one, 0), at("0"));
}

TEST_F(PointGroup, CoincidentPointWithinTheTolerance)
{
    open();
    JobPoint* p = add("1", 100.0, 200.0, 10.0);
    Pnt out;
    EXPECT_EQ(group->FindPointAtCoordinates(100.0001, 199.9999, 10.0001, out), 1);
    EXPECT_EQ(out.GetRef(), reinterpret_cast<std::intptr_t>(p));
    Pnt none;
    EXPECT_EQ(group->FindPointAtCoordinates(100.0002, 200.0, 10.0, none), 0);
    EXPECT_EQ(group->FindPointAtCoordinates(100.0, 200.0, 10.0002, none), 0);
    EXPECT_EQ(none.GetRef(), 0);
}

// The grid of cells gives the same answers as looking at every point.
TEST_F(PointGroup, NearestSearchAgreesWithAFullScan)
{
    open();
    group->SetAutoFlush(0);
    std::srand(7);
    for (int i = 0; i < 3000; ++i) {
        const double e = (std::rand() % 100000) / 10.0 + (i % 7 == 0 ? 50000.0 : 0.0);
        const double n = (std::rand() % 100000) / 10.0;
        add(QString::number(i), e, n, (std::rand() % 1000) / 10.0);
    }
    group->SetAutoFlush(1);
    // Once as stored one by one, once as loaded from the file.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            open();
            ASSERT_EQ(group->GetPointCount(), 3000);
        }
        for (int k = 0; k < 200; ++k) {
            const double e = (std::rand() % 160000) / 2.0 - 10000.0;
            const double n = (std::rand() % 40000) / 2.0 - 5000.0;
            const int mode = k % 2;
            ASSERT_EQ(group->FindNearestPointAt(1e9, n, e, 20.0, mode), nearestByFullScan(group, e, n, mode))
                << pass << " " << k;
        }
    }
}

// A point of a damaged import, its plan coordinates no finite numbers, has
// no cell: the searches among the others go on as without it.
TEST_F(PointGroup, APointWithoutFiniteCoordinatesLeavesTheSearchesAlone)
{
    open();
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(add(QString("g%1").arg(i), (i % 10) * 7.0, (i / 10) * 7.0, 1.0), nullptr);
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct
    {
        const char* name;
        double e, n;
    } odd[] = {{"nanE", nan, 5}, {"nanN", 5, nan}, {"infE", inf, 5}, {"infN", 5, -inf}};
    for (const auto& o : odd)
        add(o.name, o.e, o.n, 1.0); // stored or refused: the searches hold either way
    const struct
    {
        double e, n, limit;
        const char* nearest; // null: none within the limit
    } probes[] = {{0.1, 0.2, 1e9, "g0"}, {63.5, 62.9, 1e9, "g99"}, {22, 13, 1e9, "g23"}, {-500, 30, 1e9, "g40"},
                  {1e7, -1e7, 1e9, "g9"}, {0.1, 0.2, 1, "g0"}, {22, 13, 1, nullptr}, {5, 5, 2, nullptr}};
    for (const auto& p : probes)
        EXPECT_EQ(group->FindNearestPointAt(p.limit, p.n, p.e, 1.0, 0), p.nearest ? at(p.nearest) : nullptr)
            << p.e << " " << p.n << " " << p.limit;
    EXPECT_EQ(group->FindNearestPointAt(1e9, nan, nan, 1.0, 0), nullptr) << "no place is near nothing";
}

// Points far beyond 32-bit cell numbers of the cells in use, alone or added
// to a grid already made, are found where they are.
TEST_F(PointGroup, FarPointsAreFoundAloneAndBesideNearOnes)
{
    // A lone far point, then near ones beside it.
    open();
    ASSERT_NE(add("far", 1e12, 1e12, 0), nullptr);
    EXPECT_EQ(group->FindNearestPointAt(1.0, 1e12, 1e12, 0, 0), at("far"));
    for (int i = 0; i < 50; ++i)
        ASSERT_NE(add(QString("n%1").arg(i), i * 2.0, 0, 0), nullptr);
    EXPECT_EQ(group->FindNearestPointAt(1.0, 0.1, 10.1, 0, 0), at("n5"));
    EXPECT_EQ(group->FindNearestPointAt(1.0, 1e12, 1e12, 0, 0), at("far"));
    // Near points with their fine cells, then a far one.
    open("near.dbf");
    for (int i = 0; i < 50; ++i)
        ASSERT_NE(add(QString("n%1").arg(i), i * 0.01, 0, 0), nullptr);
    EXPECT_EQ(group->FindNearestPointAt(0.001, 0, 0.05, 0, 0), at("n5"));
    ASSERT_NE(add("far", -9e11, 8e11, 0), nullptr);
    EXPECT_EQ(group->FindNearestPointAt(1.0, 8e11, -9e11, 0, 0), at("far"));
    EXPECT_EQ(group->FindNearestPointAt(0.001, 0, 0.05, 0, 0), at("n5"));
}

TEST_F(PointGroup, AutoFlushOffWritesOnceAtTheEnd)
{
    open();
    add("1", 1, 1, 1);
    const qint64 before = QFile(dir.file("job.dbf")).size();
    group->SetAutoFlush(0);
    add("2", 2, 2, 2);
    EXPECT_EQ(QFile(dir.file("job.dbf")).size(), before) << "nothing written while off";
    group->SetAutoFlush(1);
    EXPECT_GT(QFile(dir.file("job.dbf")).size(), before);
    open();
    EXPECT_EQ(group->GetPointCount(), 2);
}

TEST_F(PointGroup, RenameAndDeleteReachTheFile)
{
    open();
    add("1", 1, 1, 1);
    add("2", 2, 2, 2);
    JobPoint* one = at("1");
    ASSERT_EQ(group->RenamePoint(one, "10"), 1);
    EXPECT_EQ(one->getName(), "10");
    // The group renames the record; the point store re-keys the map.
    RemoveFromNameMap(group->GetNameMap().map(), "1");
    AddToNameMap(group->GetNameMap().map(), "10", one);
    open();
    EXPECT_NE(at("10"), nullptr);
    EXPECT_EQ(at("1"), nullptr);
    group->DeletePoint(at("2"));
    EXPECT_EQ(at("2"), nullptr);
    open();
    EXPECT_EQ(group->GetPointCount(), 1);
    EXPECT_EQ(group->GetDatabase()->RecCount(), 1);
}

TEST_F(PointGroup, TimeStampPattern)
{
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$")
                    .match(CgPointsQV::GetTimeStamp())
                    .hasMatch());
    open();
    JobPoint* p = add("1", 1, 1);
    EXPECT_EQ(p->getTimeStamp().size(), 19);
    // The stamp is the local time now, whether taken anew or kept from the
    // same second: it lies between the clock read before and after.
    auto text = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")); };
    for (int i = 0; i < 3; ++i) {
        const QString before = text(QDateTime::currentDateTime());
        const QString stamp = CgPointsQV::GetTimeStamp();
        const QString after = text(QDateTime::currentDateTime());
        EXPECT_LE(before, stamp);
        EXPECT_LE(stamp, after);
    }
}

TEST(PointGroupElement, AttributesOfAFileGroup)
{
    struct Case
    {
        LXAttrList attrs;
        bool hasZone;
        int zone;
        bool hasState;
    };
    const Case cases[] = {
        {{{"name", "Design"}, {"zoneNumber", "12"}, {"state", "proposed"}}, true, 12, true},
        {{{"name", "Design"}, {"zoneNumber", "0"}, {"state", "nonsense"}}, false, 0, false},
        {{{"name", "Design"}, {"zoneNumber", "twelve"}}, false, 0, false},
    };
    for (const Case& c : cases) {
        CgPointsQV g;
        g.OnStartElement(c.attrs);
        EXPECT_EQ(g.getName(), "Design");
        EXPECT_EQ(g.hasValue_ZoneNumber(), c.hasZone);
        if (c.hasZone) {
            EXPECT_EQ(g.getZoneNumber(), c.zone);
        }
        EXPECT_EQ(g.hasValue_State(), c.hasState);
        g.setVisible();
        g.OnEndElement(QString());
        EXPECT_TRUE(g.isLoadedCache());
        EXPECT_TRUE(g.isDrawn());
        EXPECT_FALSE(g.IsDatabaseGroup());
    }
}

TEST(PointGroupElement, WritesDescriptionThenName)
{
    CgPointsQV bare;
    FStream a;
    bare.toXml(a);
    EXPECT_EQ(a.bytes(), QByteArray("<CgPoints></CgPoints>"));
    CgPointsQV g;
    g.setName("N");
    g.setDesc("D & E");
    g.setState(1);
    FStream b;
    g.toXml(b);
    EXPECT_EQ(b.bytes(), QByteArray("<CgPoints desc=\"D &amp; E\" name=\"N\"></CgPoints>"));
}

// A table of another program whose name field is narrower than ours is
// widened on open, the table kept as it came: a longer name is then stored
// whole, never cut to the old width.
TEST_F(PointGroup, NameWiderThanANarrowNameFieldIsStoredWholeOnceWidened)
{
    QList<CDbfTable::Field> fields;
    for (int i = 0; i < CCgPointDB::FieldCountV2; ++i) {
        const bool text = i == CCgPointDB::FId || i == CCgPointDB::FDesc || i == CCgPointDB::FCode
                          || i == CCgPointDB::FTimeStamp || i == CCgPointDB::FState || i == CCgPointDB::FNote;
        fields.append({CCgPointDB::FieldName(i), text ? 'C' : 'N', i == CCgPointDB::FId ? 4 : (text ? 20 : 12),
                       text ? 0 : 3});
    }
    CDbfTable t;
    ASSERT_TRUE(t.Create(dir.file("job.dbf"), fields));
    t.Close();
    open();
    ASSERT_EQ(group->IsDatabaseOpen(), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.file("job_bak1.dbf"))) << "the table as it came is kept";
    EXPECT_NE(add("1234", 1, 2, 3), nullptr);
    EXPECT_NE(add("12345678", 1, 2, 3), nullptr);
    open();
    EXPECT_EQ(group->GetPointCount(), 2);
    EXPECT_NE(at("1234"), nullptr);
    EXPECT_NE(at("12345678"), nullptr);
}

TEST_F(PointGroup, ValueTooWideForItsFieldLeavesNoHalfRecord)
{
    open();
    EXPECT_EQ(add("1", 1e15, 2, 3), nullptr) << "an easting of 16 digits does not fit N20.6";
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_NE(add("2", 1, 2, 3), nullptr);
    open();
    EXPECT_EQ(group->GetPointCount(), 1);
    EXPECT_EQ(at("1"), nullptr);
}

// A table another program wrote may hold a name twice, or a record without
// one: the first record of a name is its point, the rest stay in the file.
// Points changed before the first search after loading are found as they are
// now, under either case rule.
TEST_F(PointGroup, LoadKeepsTheFirstRecordOfANameAndSearchesSeeLaterChanges)
{
    {
        CCgPointDB db;
        ASSERT_EQ(db.DBCreate(dir.file("job.dbf")), 1);
        db.DBClose();
        int status = -1;
        QString error;
        ASSERT_EQ(db.DBOpen(dir.file("job.dbf"), status, error), 1);
        struct Rec { const char* name; double e, n; };
        const Rec recs[] = {{"b2", 5, 5}, {"A1", 1, 1}, {"", 3, 3}, {"b2", 50, 50}, {"C3", 9, 9}, {"A1", 70, 70}};
        for (const Rec& r : recs) {
            JobPoint p;
            p.Init(Pnt(r.name, r.e, r.n, 1.0), 1);
            p.setName(QString::fromLatin1(r.name));
            ASSERT_EQ(db.RecAdd(&p, 1), 1) << r.name;
        }
    }
    host.caseSensitive = false;
    open();
    ASSERT_EQ(group->GetPointCount(), 3);
    ASSERT_NE(at("A1"), nullptr);
    EXPECT_DOUBLE_EQ(at("A1")->getEasting(), 1);
    EXPECT_DOUBLE_EQ(at("b2")->getEasting(), 5);
    {
        CDbfTable table;
        ASSERT_TRUE(table.Open(dir.file("job.dbf"), true));
        EXPECT_EQ(table.RecordCount(), 6) << "the file keeps every record";
    }

    // Changed before any search: one point gone, one new, one moved.
    group->DeletePoint(at("C3"));
    ASSERT_NE(add("d4", 20, 20, 1.0), nullptr);
    JobPoint* moved = at("b2");
    moved->setEasting(30);
    moved->setNorthing(30);
    ASSERT_EQ(group->UpdatePoint(moved), 1);

    EXPECT_EQ(group->Lookup("B2", 0), moved);
    EXPECT_EQ(group->Lookup("D4", 0), at("d4"));
    EXPECT_EQ(group->Lookup("c3", 0), nullptr);
    EXPECT_EQ(group->FindNearestPointAt(1.0, 9, 9, NOVALUE, 0), nullptr) << "the deleted point";
    EXPECT_EQ(group->FindNearestPointAt(1.0, 30, 30, NOVALUE, 0), moved);
    EXPECT_EQ(group->FindNearestPointAt(1.0, 5, 5, NOVALUE, 0), nullptr) << "where the moved point was";
    EXPECT_EQ(group->FindNearestPointAt(1.0, 20, 20, NOVALUE, 0), at("d4"));
    EXPECT_TRUE(group->ContainsPoint(at("A1")));
}

// Neighbours' equal texts are held once after a load; each point still reads
// back exactly its own record, and a text one point lacks stays absent.
TEST_F(PointGroup, LoadedPointsKeepTheirOwnTexts)
{
    struct Rec
    {
        const char* name;
        const char* desc;
        const char* code;
        const char* stamp;
    };
    const Rec recs[] = {
        {"1", "FENCE", "FENCE", "2026-12-21T03:00:00"}, {"2", "FENCE", "", "2026-12-21T03:00:00"},
        {"3", "TREE", "FENCE", "2026-12-21T03:00:00"},  {"4", "", "", ""},
        {"5", "", "FENCE", "2026-12-21T03:00:01"},      {"6", "TREE", "TREE", "2026-12-21T03:00:01"},
    };
    {
        CCgPointDB db;
        ASSERT_EQ(db.DBCreate(dir.file("job.dbf")), 1);
        int status = -1;
        QString error;
        ASSERT_EQ(db.DBOpen(dir.file("job.dbf"), status, error), 1);
        for (const Rec& r : recs) {
            JobPoint p;
            p.Init(Pnt(r.name, 1.0, 2.0, 3.0), 1);
            p.setName(QString::fromLatin1(r.name));
            p.setDesc(QString::fromLatin1(r.desc));
            p.setCode(QString::fromLatin1(r.code));
            p.setTimeStamp(QString::fromLatin1(r.stamp));
            ASSERT_EQ(db.RecAdd(&p, 1), 1) << r.name;
        }
    }
    open();
    ASSERT_EQ(group->GetPointCount(), int(std::size(recs)));
    for (const Rec& r : recs) {
        SCOPED_TRACE(r.name);
        const JobPoint* p = at(QString::fromLatin1(r.name));
        ASSERT_NE(p, nullptr);
        const QString desc = QString::fromLatin1(r.desc);
        // A point without a code takes its description as its code.
        const QString code = *r.code ? QString::fromLatin1(r.code) : desc;
        EXPECT_EQ(p->hasValue_Desc(), !desc.isEmpty());
        EXPECT_EQ(p->getDesc(), desc);
        EXPECT_EQ(p->getCode(), code);
        EXPECT_EQ(p->hasValue_TimeStamp(), *r.stamp != 0);
        EXPECT_EQ(p->hasValue_TimeStamp() ? p->getTimeStamp() : QString(), QString::fromLatin1(r.stamp));
    }
}

// A bulk store: the look-up indexes are dropped and built once when next
// needed, new names go where the look-up before them found their place, and
// every point stored before, during and after is found by any spelling of
// its name and by its position.
TEST_F(PointGroup, BulkStoresAreFoundByNameAndPosition)
{
    host.caseSensitive = false;
    open();
    ASSERT_NE(add("a1", 1, 1), nullptr);
    EXPECT_EQ(group->Lookup("A1", 0), at("a1"));
    group->DeferIndex();
    auto name = [](int i) { return QStringLiteral("p%1").arg(199 - i); };
    for (int i = 0; i < 200; ++i) {
        if (i % 2) {
            NameMap::const_iterator place;
            ASSERT_EQ(group->Lookup(name(i), NameMapExact, place), nullptr);
            auto* p = new JobPoint(group);
            p->Init(Pnt(name(i), 10.0 + i, 20.0, 1.0), 1);
            ASSERT_EQ(group->AddNewPoint(p, place), 1) << i;
        } else {
            ASSERT_NE(add(name(i), 10.0 + i, 20.0, 1.0), nullptr) << i;
        }
        // A search half way builds the indexes; later points join them.
        if (i == 100)
            EXPECT_EQ(group->Lookup("P150", 0), at("p150"));
    }
    ASSERT_EQ(group->GetPointCount(), 201);
    const QStringList keys = group->GetNameMap().map().keys();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (int i = 0; i < 200; ++i) {
        JobPoint* p = at(name(i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(group->Lookup(name(i).toUpper(), 0), p) << i;
        EXPECT_EQ(group->FindNearestPointAt(0.1, 20.0, 10.0 + i, NOVALUE, 0), p) << i;
    }
    // A name stored already is updated in place.
    ASSERT_NE(add("p7", 99, 99, 1.0), nullptr);
    EXPECT_EQ(group->GetPointCount(), 201);
    EXPECT_DOUBLE_EQ(at("p7")->getEasting(), 99);
    open();
    EXPECT_EQ(group->GetPointCount(), 201);
}

// Stores with the flush off: into a job of few points the look-ups wait for
// their first use, into a big job already searched they keep up point by
// point. Either way every point stored is found by any spelling of its name
// and by its position, as a full scan finds it, and a point deleted
// meanwhile is found by neither.
TEST_F(PointGroup, StoresWithTheFlushOffAreFoundInSmallAndBigJobs)
{
    host.caseSensitive = false;
    for (const int before : {0, 1500}) {
        SCOPED_TRACE(before);
        QFile::remove(dir.file("job.dbf"));
        open();
        group->SetAutoFlush(0);
        std::srand(11);
        auto spread = [] { return (std::rand() % 200000) / 10.0; };
        for (int i = 0; i < before; ++i)
            ASSERT_NE(add(QStringLiteral("b%1").arg(i), spread(), spread(), 1.0), nullptr);
        if (before > 0) {
            ASSERT_EQ(group->SetAutoFlush(1), 1);
            ASSERT_NE(group->FindNearestPointAt(1e9, 0, 0, NOVALUE, 0), nullptr);
            EXPECT_EQ(group->Lookup("B7", 0), at("b7"));
            group->SetAutoFlush(0);
        }
        for (int i = 0; i < 1200; ++i) {
            ASSERT_NE(add(QStringLiteral("p%1").arg(i), spread(), spread(), (i % 50) * 1.0), nullptr) << i;
            // A search in the middle of the stores, then stores behind it.
            if (i == 600)
                EXPECT_EQ(group->Lookup("P300", 0), at("p300"));
        }
        JobPoint* gone = at("p900");
        const double goneE = gone->getEasting(), goneN = gone->getNorthing();
        group->DeletePoint(gone);
        ASSERT_EQ(group->SetAutoFlush(1), 1);
        EXPECT_EQ(group->Lookup("P900", 0), nullptr);
        EXPECT_NE(group->FindNearestPointAt(1e9, goneN, goneE, NOVALUE, 0), nullptr);
        for (int i = 0; i < 1200; i += 7) {
            if (i == 900)
                continue;
            JobPoint* p = at(QStringLiteral("p%1").arg(i));
            ASSERT_NE(p, nullptr) << i;
            EXPECT_EQ(group->Lookup(QStringLiteral("P%1").arg(i), 0), p) << i;
            EXPECT_TRUE(group->ContainsPoint(p)) << i;
        }
        for (int k = 0; k < 150; ++k) {
            const double e = spread(), n = spread();
            const int mode = k % 2;
            ASSERT_EQ(group->FindNearestPointAt(1e9, n, e, 20.0, mode), nearestByFullScan(group, e, n, mode)) << k;
        }
        open();
        EXPECT_EQ(group->GetPointCount(), before + 1199);
    }
}

// Many points written again at once are found afterwards as when each is
// written alone, in the same order: with none of them changed, one moved in
// memory beforehand, or two that swapped names there; all of the job's
// points given or a few.
TEST_F(PointGroup, PointsWrittenTogetherAreFoundAsWhenWrittenOneByOne)
{
    struct Case
    {
        const char* what;
        bool all, move, swap;
    };
    const Case cases[] = {
        {"unchanged, all", true, false, false}, {"one moved, all", true, true, false},
        {"one moved, a few", false, true, false}, {"names swapped, all", true, false, true},
        {"names swapped, a few", false, false, true},
    };
    // Away from the origin, whose cell the look-ups take for none.
    auto spread = [] { return 50000.0 + (std::rand() % 100000) / 10.0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList found[2];
        for (int way = 0; way < 2; ++way) {
            host.caseSensitive = false;
            QFile::remove(dir.file("job.dbf"));
            open();
            std::srand(5);
            // Over the size below which the group keeps no look-ups.
            for (int i = 0; i < 1200; ++i)
                ASSERT_NE(add(QStringLiteral("p%1").arg(i), spread(), spread(), 1.0), nullptr);
            for (const char* name : {"Ab", "cD", "Zz", "Aa"})
                ASSERT_NE(add(QString::fromLatin1(name), spread(), spread(), 1.0), nullptr);
            // The look-ups made, as a drawn or searched job has them.
            ASSERT_NE(group->FindNearestPointAt(1e9, 5e4, 5e4, NOVALUE, 0), nullptr);
            QList<JobPoint*> list;
            for (Object* o : group->GetNameMap().map())
                list.prepend(static_cast<JobPoint*>(o));
            if (!c.all)
                list = list.mid(0, 12);
            if (c.move) {
                list[5]->setEasting(list[5]->getEasting() + 3000.0);
                list[5]->setNorthing(list[5]->getNorthing() - 2000.0);
            }
            if (c.swap) {
                JobPoint* zz = at("Zz");
                JobPoint* aa = at("Aa");
                zz->setName(QStringLiteral("Aa"));
                aa->setName(QStringLiteral("Zz"));
                list << zz << aa;
            }
            if (way == 0) {
                ASSERT_EQ(group->UpdatePoints(list), list.size());
            } else {
                for (JobPoint* p : std::as_const(list))
                    ASSERT_EQ(group->UpdatePoint(p), 1);
            }
            std::srand(9);
            for (int k = 0; k < 200; ++k) {
                const CgPoint* p = group->FindNearestPointAt(1e9, spread(), spread(), NOVALUE, 0);
                found[way] << (p ? p->getName() : QStringLiteral("-"));
            }
            for (const char* name : {"AA", "aa", "ZZ", "zz", "AB", "Cd", "P7"}) {
                const CgPoint* p = group->Lookup(QString::fromLatin1(name), 0);
                found[way] << (p ? p->getName() : QStringLiteral("-"));
            }
            if (c.move)
                found[way] << QString::number(group->FindNearestPointAt(1.0, list[5]->getNorthing(),
                                                                        list[5]->getEasting(), NOVALUE, 0)
                                              == list[5]);
        }
        qWarning("%s", qPrintable(found[0].mid(200).join(' ') + " | " + found[1].mid(200).join(' ')));
        EXPECT_EQ(found[0], found[1]);
    }
}
