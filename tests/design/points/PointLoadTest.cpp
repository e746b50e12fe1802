#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "PointsTestHost.h"
#include "job/points/db/CgPointDB.h"
#include "platform/codebase/DbfTable.h"
#include "tools/lx/LXEnums.h"

// Loading a job reads each record by the shortest way; what it makes must be
// what a plain reading of the table gives, field by field.

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }


} // namespace

using PointLoad = PointGroupFixture;

namespace {

struct Row
{
    QString name, desc, code, stamp, state, note;
    double north = NOVALUE, east = NOVALUE, elev = NOVALUE;
    int surv = 0, geometry = 0, dtm = 0, role = 0, zone = 0;
    long order = 0;
};

// One record of the table as the plain field readers see it.
Row plainRow(const CDbfTable& t, int r)
{
    auto field = [&](int f) { return t.FieldIndex(CCgPointDB::FieldName(f)); };
    Row row;
    row.name = t.ReadString(r, field(CCgPointDB::FId));
    row.desc = t.ReadString(r, field(CCgPointDB::FDesc));
    row.code = t.ReadString(r, field(CCgPointDB::FCode));
    row.stamp = t.ReadString(r, field(CCgPointDB::FTimeStamp));
    row.state = t.ReadString(r, field(CCgPointDB::FState));
    row.note = t.ReadString(r, field(CCgPointDB::FNote));
    if (!t.IsNull(r, field(CCgPointDB::FNorth)) && !t.IsNull(r, field(CCgPointDB::FEast))) {
        row.north = t.ReadDouble(r, field(CCgPointDB::FNorth));
        row.east = t.ReadDouble(r, field(CCgPointDB::FEast));
    }
    if (!t.IsNull(r, field(CCgPointDB::FElev))) {
        row.elev = t.ReadDouble(r, field(CCgPointDB::FElev));
    }
    row.surv = int(t.ReadDouble(r, field(CCgPointDB::FPntSurv)));
    row.geometry = int(t.ReadDouble(r, field(CCgPointDB::FGeometry)));
    row.dtm = int(t.ReadDouble(r, field(CCgPointDB::FDtm)));
    row.role = int(t.ReadDouble(r, field(CCgPointDB::FRole)));
    row.zone = int(t.ReadDouble(r, field(CCgPointDB::FZone)));
    row.order = long(t.ReadDouble(r, field(CCgPointDB::FStakeOrder)));
    return row;
}

// The group's map holds each wanted row's point, in name order, each field
// as the plain reading gave it.
void expectLoadedAsRead(const CgPointsQV& group, const std::map<QString, Row>& want)
{
    ASSERT_EQ(group.GetNameMap().map().size(), qsizetype(want.size()));
    auto it = want.begin();
    for (auto m = group.GetNameMap().map().cbegin(); m != group.GetNameMap().map().cend(); ++m, ++it) {
        const Row& w = it->second;
        SCOPED_TRACE(w.name.toStdString());
        ASSERT_EQ(m.key(), w.name);
        const auto* p = dynamic_cast<const JobPoint*>(m.value());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), w.name);
        EXPECT_EQ(p->hasValue_Desc(), !w.desc.isEmpty());
        EXPECT_EQ(p->getDesc(), w.desc);
        EXPECT_EQ(p->getCode(), w.code.isEmpty() ? w.desc : w.code);
        const bool plan = w.north != NOVALUE;
        EXPECT_EQ(p->hasValue_Northing(), plan);
        EXPECT_EQ(p->hasValue_Easting(), plan);
        if (plan) {
            EXPECT_TRUE(sameBits(p->getNorthing(), w.north)) << p->getNorthing() << " against " << w.north;
            EXPECT_TRUE(sameBits(p->getEasting(), w.east)) << p->getEasting() << " against " << w.east;
        }
        EXPECT_EQ(p->hasValue_Elevation(), w.elev != NOVALUE);
        if (w.elev != NOVALUE) {
            EXPECT_TRUE(sameBits(p->getElevation(), w.elev)) << p->getElevation() << " against " << w.elev;
        }
        EXPECT_EQ(p->hasValue_PntSurv() ? int(p->getPntSurv()) : 0, w.surv);
        EXPECT_EQ(p->GetGeometry(), w.geometry);
        EXPECT_EQ(p->GetDtmAttribute(), w.dtm);
        EXPECT_EQ(p->hasValue_TimeStamp() ? p->getTimeStamp() : QString(), w.stamp);
        EXPECT_EQ(p->hasValue_State() ? EnumStateType::toString(p->getState()) : QString(), w.state);
        EXPECT_EQ(p->getRoleValue(), w.role);
        EXPECT_EQ(p->hasValue_ZoneNumber() ? p->getZoneNumber() : 0, w.zone);
        EXPECT_EQ(p->GetStakeOrder(), w.order);
        EXPECT_EQ(p->GetNote(), w.note);
    }
}

// The plain reading of a table: every record not deleted, the first of each
// name.
std::map<QString, Row> plainReading(const QString& path)
{
    std::map<QString, Row> want;
    CDbfTable t;
    EXPECT_TRUE(t.Open(path, true));
    for (int r = 0; r < t.RecordCount(); ++r) {
        if (t.IsDeleted(r))
            continue;
        Row row = plainRow(t, r);
        if (!row.name.isEmpty())
            want.emplace(row.name, row);
    }
    return want;
}

// The table's record of each name as the plain reading finds it: the first
// record that is not deleted.
std::map<QString, long> firstRecords(const QString& path)
{
    std::map<QString, long> first;
    CDbfTable t;
    EXPECT_TRUE(t.Open(path, true));
    const int names = t.FieldIndex(CCgPointDB::FieldName(CCgPointDB::FId));
    for (int r = 0; r < t.RecordCount(); ++r) {
        const QString name = t.ReadString(r, names);
        if (!t.IsDeleted(r) && !name.isEmpty())
            first.emplace(name, r);
    }
    return first;
}

// The group's table finds each name at that record, and nothing else.
void expectLookUpAsRead(CgPointsQV& group, const QString& path)
{
    CCgPointDB* db = group.GetDatabase();
    ASSERT_NE(db, nullptr);
    const std::map<QString, long> first = firstRecords(path);
    EXPECT_EQ(db->RecCount(), long(first.size()));
    for (const auto& [name, record] : first) {
        long found = -1;
        ASSERT_EQ(db->RecFind(name, &found), 1) << name.toStdString();
        EXPECT_EQ(found, record) << name.toStdString();
    }
    EXPECT_EQ(db->RecFind(QStringLiteral("no such point")), 0);
}

// Overwrites a field of a record with these bytes, padded with blanks, as
// another program might have left it.
void patchField(const QString& path, int record, const char* fieldName, const QByteArray& bytes)
{
    int offset = 1, width = 0;
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(path, true));
        const int f = t.FieldIndex(fieldName);
        ASSERT_GE(f, 0);
        for (int i = 0; i < f; ++i) {
            offset += t.FieldWidth(i);
        }
        width = t.FieldWidth(f);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray all = file.readAll();
    const int header = quint8(all[8]) | quint8(all[9]) << 8;
    const int length = quint8(all[10]) | quint8(all[11]) << 8;
    ASSERT_LE(bytes.size(), width);
    all.replace(header + record * length + offset, width, bytes + QByteArray(width - bytes.size(), ' '));
    file.seek(0);
    file.write(all);
}

} // namespace

// Deleted records, repeated and empty names, the longest IDs, values that no
// store of ours writes (NaN, starred, text in a number field), every field
// set and none: each point is its record as a plain reading gives it, the
// map holds the first record of each name in name order.
TEST_F(PointLoad, AwkwardRecordsLoadAsAPlainReadingOfTheTable)
{
    const QString path = dir.file("job.dbf");
    const QString longId = QStringLiteral("L").repeated(31) + QStringLiteral("Z");
    {
        CCgPointDB db;
        ASSERT_EQ(db.DBCreate(path), 1);
        int status = -1;
        QString error;
        ASSERT_EQ(db.DBOpen(path, status, error), 1);
        auto store = [&](const QString& name, double e, double n, double z, auto&& more) {
            JobPoint p;
            p.Init(Pnt(name, e, n, z), 1);
            p.setName(name);
            more(p);
            ASSERT_EQ(db.RecAdd(&p, 0), 1) << name.toStdString();
        };
        auto nothing = [](JobPoint&) {};
        store("10", 500000.123456, 4000000.654321, 101.5, [](JobPoint& p) {
            p.setDesc("FENCE");
            p.setCode("FNC");
            p.setPntSurv(2);
            p.SetGeometry(3);
            p.SetDtmAttribute(1);
            p.setTimeStamp("2026-12-21T03:00:00");
            p.setState(EnumStateType::parseString("existing"));
            p.setRole(4);
            p.setZoneNumber(17);
            p.SetStakeOrder(123456789);
            p.SetNote(QString::fromUtf8("n\xC3\xB6te, with a comma"));
        });
        store("2", -0.0, 1e12, NOVALUE, nothing);                      // no elevation
        store("1", NOVALUE, NOVALUE, 5.0, nothing);                    // no plan position
        store(longId, 1.0, 2.0, 3.0, [](JobPoint& p) { p.setDesc("TREE"); });
        store(QString::fromUtf8("\xC3\xA4-7"), -999999999.5, 0.000001, -0.5, [](JobPoint& p) { p.setCode("TREE"); });
        store("gone", 7.0, 7.0, 7.0, nothing);                         // deleted below
        store("2", 9.0, 9.0, 9.0, nothing);                            // a later record of a name
        store("NAN", 3.0, 3.0, 3.0, nothing);                          // values patched below
        store("STAR", 4.0, 4.0, 4.0, nothing);
        store("gone", 8.0, 8.0, 8.0, nothing);                         // its deleted record goes
        store("blank", 6.0, 6.0, 6.0, nothing);                        // its name blanked below
        ASSERT_EQ(db.DBFlush(), 1);
        db.DBClose();
    }
    ASSERT_NO_FATAL_FAILURE(patchField(path, 7, "NORTH", "nan"));
    ASSERT_NO_FATAL_FAILURE(patchField(path, 7, "ELEV", "-inf"));
    ASSERT_NO_FATAL_FAILURE(patchField(path, 8, "EAST", "**********"));
    ASSERT_NO_FATAL_FAILURE(patchField(path, 8, "ELEV", "  1,25"));
    ASSERT_NO_FATAL_FAILURE(patchField(path, 8, "ZONE", "  abc"));
    ASSERT_NO_FATAL_FAILURE(patchField(path, 10, "PNTID", ""));   // a record without a name
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(path));
        ASSERT_TRUE(t.Delete(5));
        ASSERT_TRUE(t.Close());
    }

    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(path, true));
        ASSERT_EQ(t.RecordCount(), 11);
    }
    const std::map<QString, Row> want = plainReading(path);
    ASSERT_EQ(want.size(), 8u) << "10, 2, 1, the long ID, ä-7, NAN, STAR and the second gone";
    ASSERT_EQ(want.count(longId), 1u);
    ASSERT_EQ(want.at("gone").east, 8.0);
    ASSERT_TRUE(std::isnan(want.at("NAN").north));
    ASSERT_EQ(want.at("STAR").north, NOVALUE) << "a starred east leaves the plan position unset";

    open();
    expectLoadedAsRead(*group, want);
    EXPECT_DOUBLE_EQ(want.at("STAR").elev, 1.25) << "a decimal comma";
    EXPECT_EQ(want.at("10").order, 123456789);
}

// The table is read on a thread of its own and handed over in batches of a
// few hundred points: a job of several batches, whose repeated names, blank
// names, deleted records and runs of shared texts fall on and about the
// batches' edges, loads as the plain reading of its table.
using PointLoadThread = PointGroupFixture;

namespace {

// n records, record i named i + 1 in store order, texts in runs that cross
// the edges of the reader's batches; a record of repeats takes the name of
// the record two before it, one of blanks loses its name, one of deleted is
// deleted.
struct Awkward
{
    std::vector<int> repeats, blanks, deleted;
};

QString manyRecords(const qvtest::TempFolder& dir, int n, const Awkward& awkward = {})
{
    auto has = [](const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
    const QString path = dir.file("job.dbf");
    {
        CCgPointDB db;
        EXPECT_EQ(db.DBCreate(path), 1);
        int status = -1;
        QString error;
        EXPECT_EQ(db.DBOpen(path, status, error), 1);
        for (int i = 0; i < n; ++i) {
            const QString name = QString::number(has(awkward.repeats, i) ? i - 1 : i + 1);
            JobPoint p;
            p.Init(Pnt(name, 1000.0 + i, 2000.0 + 0.5 * i, (i % 7) ? 10.0 + i : NOVALUE), 1);
            p.setName(name);
            p.setDesc(QStringLiteral("RUN%1").arg(i / 300));
            if (i % 5 != 0)
                p.setCode(QStringLiteral("C%1").arg(i / 700));
            p.setTimeStamp(QStringLiteral("2026-12-29T10:%1:00").arg(i / 1000, 2, 10, QChar('0')));
            p.SetNote(i % 11 ? QString() : QStringLiteral("note %1").arg(i));
            EXPECT_EQ(db.RecAdd(&p, 0), 1);
        }
        EXPECT_EQ(db.DBFlush(), 1);
        db.DBClose();
    }
    CDbfTable t;
    EXPECT_TRUE(t.Open(path));
    const int names = t.FieldIndex(CCgPointDB::FieldName(CCgPointDB::FId));
    for (int r : awkward.blanks)
        EXPECT_TRUE(t.WriteString(r, names, QString()));
    for (int r : awkward.deleted)
        EXPECT_TRUE(t.Delete(r));
    EXPECT_TRUE(t.Close());
    return path;
}

int drawn = 0;
int throwAt = -1;
void countingDrawer(JobPoint&)
{
    if (++drawn == throwAt)
        throw std::runtime_error("drawing failed");
}

} // namespace

TEST_F(PointLoadThread, AJobOfManyBatchesLoadsAsAPlainReadingOfItsTable)
{
    // At a batch's edge and either side of it, for batches of 256 to 1024.
    const Awkward awkward{{255, 512, 1024, 2047}, {511, 1023, 2048}, {256, 1536, 2049}};
    const QString path = manyRecords(dir, 3000, awkward);
    const std::map<QString, Row> want = plainReading(path);
    ASSERT_EQ(want.size(), 3000u - 10u) << "each repeat, blank and deleted record holds no point of its own";
    ASSERT_EQ(want.at("254").east, 1000.0 + 253) << "the first record of a repeated name";

    open();
    expectLoadedAsRead(*group, want);
    EXPECT_GE(host.memoryChecks.size(), 19) << "the memory is looked at as the load goes";
    // Equal texts of neighbouring records are held once, across the batches
    // too.
    int shared = 0;
    for (int i = 2; i < 3000; ++i) {
        const JobPoint* a = at(QString::number(i - 1));
        const JobPoint* b = at(QString::number(i));
        if (a && b && a->getDesc() == b->getDesc() && std::abs(a->getEasting() - b->getEasting()) == 1.0) {
            EXPECT_EQ(a->getDesc().constData(), b->getDesc().constData()) << i;
            ++shared;
        }
    }
    EXPECT_GT(shared, 2900);
}

// A large table is read in two stretches at once, the second on a handle of
// its own: a name repeated across the middle keeps its first record, and
// deleted and blank records about the middle and at either end hold no
// point.
TEST_F(PointLoadThread, ALargeJobReadInTwoStretchesLoadsAsAPlainReadingOfItsTable)
{
    const int n = 5001; // the second stretch starts at record 2500
    const Awkward awkward{{2501, 2502, 4000}, {2497}, {0, 2503, n - 1}};
    const QString path = manyRecords(dir, n, awkward);
    const std::map<QString, Row> want = plainReading(path);
    ASSERT_EQ(want.at("2500").east, 1000.0 + 2499) << "record 2501 repeats the name of record 2499";
    ASSERT_EQ(want.at("2501").east, 1000.0 + 2500) << "record 2502 repeats the name of record 2500";
    ASSERT_EQ(want.count("1"), 0u);

    open();
    expectLoadedAsRead(*group, want);
    EXPECT_EQ(group->GetPointCount(), int(want.size()));
    // The load made the table's look-up on its way.
    expectLookUpAsRead(*group, path);
}

TEST_F(PointLoadThread, LoadingAgainKeepsThePointsTheGroupHolds)
{
    manyRecords(dir, 1500);
    open();
    ASSERT_EQ(group->GetPointCount(), 1500);
    JobPoint* first = at("1");
    ASSERT_NE(add("extra", 1.0, 1.0), nullptr);
    first->setEasting(-5.0);
    ASSERT_EQ(group->LoadFromDatabase(), 1);
    EXPECT_EQ(group->GetPointCount(), 1501) << "every record's name is held already";
    EXPECT_EQ(at("1"), first);
    EXPECT_EQ(at("1")->getEasting(), -5.0);
    EXPECT_NE(at("extra"), nullptr);
}

TEST_F(PointLoadThread, AFailureWhileDrawingEndsTheLoadAndItsReader)
{
    manyRecords(dir, 2500);
    for (int failAt : {1, 700, 1251, 2500}) { // 1251: the second stretch's first
        SCOPED_TRACE(failAt);
        delete group;
        group = new CgPointsQV;
        host.job = group;
        group->OpenDatabase(dir.file("job.dbf"));
        JobPoint::SetDrawer(&countingDrawer);
        drawn = 0;
        throwAt = failAt;
        EXPECT_THROW(group->LoadFromDatabase(), std::runtime_error);
        JobPoint::SetDrawer(&CgPointsQV::DrawPointMark);
        EXPECT_EQ(group->GetPointCount(), failAt - 1) << "the points drawn before the failure";
        // The look-up the load began is made whole at its first use.
        expectLookUpAsRead(*group, dir.file("job.dbf"));
        // The table is free again: the group stores and finds as ever.
        ASSERT_NE(add("after", 1.0, 2.0), nullptr);
        EXPECT_NE(group->Lookup("after", 0), nullptr);
    }
}
