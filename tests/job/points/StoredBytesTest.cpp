// The point table a job writes, byte for byte: a table made from the same
// points must equal the one kept in tests/data, whatever the writing path
// (flushed per point or in bulk), and reads back to the same points.
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

namespace {

struct Row
{
    const char* name;
    double north, east, elev; // NOVALUE for none
    const char* desc;
    const char* code;
    int pntSurv, geometry, dtm, state, role, zone;
    long stakeOrder;
    const char* note;
    bool fits; // false: a value too wide for its field, so the record is refused
};

// Values near the rounding of six decimals, negative zero, whole numbers at
// the width of their fields, multi-byte text cut at the field's end.
const Row kRows[] = {
    {"1", 4000000.123456, 500000.654321, 101.25, "CP", "CP", 0, 0, 0, -1, 0, 0, 0, "", true},
    {"2", -0.0000005, 0.0000015, -0.0, "Kerb", "KB", 3, 1, 1, 0, 2, 33, 7, "left side", true},
    {"B7", 1e12, -1e11, NOVALUE, "Stra\u00dfe \u6e2c", "TREE", 0, 2, 0, 1, 1, 999999, 123456789, "", true},
    {"4", NOVALUE, NOVALUE, 5.0, "", "", 9999, 0, 0, -1, 0, 0, 0, "no plan position", true},
    {"5", 0.1 + 0.2, 2.675, 1.0000005, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                                        "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                                        "\u00e9\u00e9\u00e9x",
     "", 0, 0, 0, -1, 0, 0, -42, "", true},
    {"6", 123456789012345.0, 1.0, 1.0, "too wide", "", 0, 0, 0, -1, 0, 0, 0, "", false},
    {"7", 0.5, 1.5, 2.5, "", "", 0, 0, 0, -1, 0, 0, 0, "", true},
};

void fill(JobPoint& p, const Row& r)
{
    p.setName(QString::fromUtf8(r.name));
    if (r.north != NOVALUE) {
        p.setNorthing(r.north);
        p.setEasting(r.east);
    }
    if (r.elev != NOVALUE) {
        p.setElevation(r.elev);
    }
    if (*r.desc) {
        p.setDesc(QString::fromUtf8(r.desc));
    }
    if (*r.code) {
        p.setCode(QString::fromUtf8(r.code));
    }
    if (r.pntSurv) {
        p.setPntSurv(r.pntSurv);
    }
    p.SetGeometry(r.geometry);
    p.SetDtmAttribute(r.dtm);
    if (r.state >= 0) {
        p.setState(r.state);
    }
    if (r.role) {
        p.setRole(r.role);
    }
    if (r.zone) {
        p.setZoneNumber(r.zone);
    }
    p.SetStakeOrder(r.stakeOrder);
    p.SetNote(QString::fromUtf8(r.note));
    p.setTimeStamp(QStringLiteral("2026-03-04T05:06:07"));
}

void expectSameBytes(const QByteArray& made, const QByteArray& kept)
{
    EXPECT_EQ(made.size(), kept.size());
    const qsizetype common = std::min(made.size(), kept.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (made[i] != kept[i]) {
            ADD_FAILURE() << "first difference at byte " << i;
            break;
        }
    }
}

// Every row added, then "2" rewritten with other values and "4" deleted;
// gathered: the table's writes gather until the last flush, as bulk stores
// have them.
void writeTable(const QString& path, int flush, bool gathered = false)
{
    CCgPointDB db;
    ASSERT_EQ(db.DBCreate(path), 1) << db.ErrorText().toStdString();
    db.DBClose();
    int status = -1;
    QString error;
    ASSERT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
    db.SetWriteBehind(gathered);
    for (const Row& r : kRows) {
        JobPoint p;
        fill(p, r);
        EXPECT_EQ(db.RecAdd(&p, flush), r.fits ? 1 : 0) << r.name;
    }
    JobPoint moved;
    fill(moved, kRows[1]);
    moved.setNorthing(-9999.999999);
    moved.resetValue_Elevation();
    moved.SetNote(QStringLiteral("moved"));
    ASSERT_EQ(db.RecFind(QStringLiteral("2")), 1);
    ASSERT_EQ(db.RecUpdate(&moved, flush), 1);
    ASSERT_EQ(db.RecFind(QStringLiteral("4")), 1);
    ASSERT_EQ(db.RecDel(), 1);
    db.SetWriteBehind(false);
    ASSERT_EQ(db.DBFlush(), 1);
    db.DBClose();
}

} // namespace

TEST(StoredPointTable, EqualsTheKeptTableByteForByte)
{
    const QByteArray kept = qvtest::ReadAll(QStringLiteral(QV_TEST_DATA "/points/stored.dbf"));
    ASSERT_FALSE(kept.isEmpty()) << "tests/data/points/stored.dbf is missing";
    qvtest::TempFolder dir;
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode == 1 ? "flushed per point" : mode == 0 ? "in bulk" : "in bulk, writes gathered");
        const QString path = dir.file(QStringLiteral("job%1.dbf").arg(mode));
        writeTable(path, mode == 1 ? 1 : 0, mode == 2);
        expectSameBytes(qvtest::ReadAll(path), kept);
    }
}

TEST(StoredPointTable, KeptTableReadsBackToThePoints)
{
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("job.dbf"), qvtest::ReadAll(QStringLiteral(QV_TEST_DATA "/points/stored.dbf")));
    CCgPointDB db;
    int status = -1;
    QString error;
    ASSERT_EQ(db.DBOpen(dir.file(QStringLiteral("job.dbf")), status, error), 1) << error.toStdString();
    QStringList names;
    for (int more = db.RecFirst(); more; more = db.RecNext()) {
        JobPoint p;
        ASSERT_EQ(db.RecGet(&p), 1);
        names << p.getName();
        const Row* row = nullptr;
        for (const Row& r : kRows) {
            if (p.getName() == QString::fromUtf8(r.name)) {
                row = &r;
            }
        }
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->name);
        const bool moved = p.getName() == QLatin1String("2");
        if (row->north == NOVALUE) {
            EXPECT_FALSE(p.hasValue_Northing());
        } else {
            EXPECT_NEAR(p.getNorthing(), moved ? -9999.999999 : row->north, 5e-7);
            EXPECT_NEAR(p.getEasting(), row->east, 5e-7);
        }
        if (row->elev == NOVALUE || moved) {
            EXPECT_FALSE(p.hasValue_Elevation());
        } else {
            EXPECT_NEAR(p.getElevation(), row->elev, 5e-7);
        }
        EXPECT_EQ(p.getCode(), QString::fromUtf8(row->code));
        EXPECT_EQ(p.GetStakeOrder(), row->stakeOrder);
        EXPECT_EQ(p.GetNote(), moved ? QStringLiteral("moved") : QString::fromUtf8(row->note));
        EXPECT_EQ(p.getTimeStamp(), QStringLiteral("2026-03-04T05:06:07"));
        EXPECT_EQ(p.getRoleValue(), row->role);
        // Text is cut at a character boundary within the field's 64 bytes.
        const QString desc = QString::fromUtf8(row->desc);
        EXPECT_TRUE(desc.startsWith(p.getDesc())) << p.getDesc().toStdString();
        EXPECT_LE(p.getDesc().toUtf8().size(), 64);
    }
    EXPECT_EQ(names, QStringList({"1", "2", "B7", "5", "7"})) << "the refused and the deleted records stay out";
}

namespace {

// The bytes of a table with the time stamps and the header's date of the
// last write blanked: the two are stamped when the points are stored, so
// tables stored a second apart differ there and nowhere else.
QByteArray withoutStamps(QByteArray table)
{
    if (table.size() < 32) {
        return table;
    }
    const auto* head = reinterpret_cast<const unsigned char*>(table.constData());
    const int headerLen = head[8] | head[9] << 8;
    const int recordLen = head[10] | head[11] << 8;
    int offset = 1;
    int stampAt = -1;
    int stampWidth = 0;
    for (int at = 32; at + 32 <= headerLen && table[at] != '\x0D'; at += 32) {
        const int width = head[at + 16];
        if (qstrncmp(table.constData() + at, "TIMESTAMP", 10) == 0) {
            stampAt = offset;
            stampWidth = width;
        }
        offset += width;
    }
    table[1] = table[2] = table[3] = 0;
    for (qsizetype r = headerLen; stampAt >= 0 && r + recordLen <= table.size(); r += recordLen) {
        std::fill_n(table.begin() + r + stampAt, stampWidth, ' ');
    }
    return table;
}

// The same stores through the point store into a new job: flushed one by
// one, or in bulk (the flush off, look-ups left for later) as imports and
// recomputations store. Long and multi-byte names and texts, a missing and
// a not-a-number elevation, a coordinate too wide for its field (refused),
// overwrites of a recent and of a long-written point, a deletion, and points
// past the count under which the look-ups wait.
QByteArray storeAwkwardPoints(const QString& path, bool bulk, QStringList& messages)
{
    CgPointsQV::SetMessageSink([&messages](const QString& title, const QString& text) { messages << title + ": " + text; });
    CSvPnts store;
    auto* group = new CgPointsQV;
    store.SetPointGroup(group);
    EXPECT_EQ(group->OpenDatabase(path), 1);
    if (bulk) {
        group->SetAutoFlush(0);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto put = [&store](const Pnt& p, int update = 0) { return store.AddPoint(&p, update, 1, 1, 0, 0, 1, 0, 0, 1, 0); };
    EXPECT_EQ(put(Pnt("1", 500000.125, 4000000.5, 101.25, "CP")), 1);
    EXPECT_EQ(put(Pnt("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1.0, 2.0, 3.0, "TREE")), 1);
    EXPECT_EQ(put(Pnt("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", 1.0, 2.0, 3.0, "TREE")), 0) << "longer than the field";
    EXPECT_EQ(put(Pnt("N1", 10.0, 20.0, nan, "TOPO")), 1);
    EXPECT_EQ(put(Pnt("N2", nan, 20.0, 5.0, "TOPO")), 1);
    EXPECT_EQ(put(Pnt("Z1", 10.0, 20.0, NOVALUE, QString())), 1);
    EXPECT_EQ(put(Pnt("T1", -0.0000005, 0.0000015, -0.0,
                      QString::fromUtf8("Stra\u00dfe \u6e2c \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                                        "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                                        "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9x"))),
              1);
    EXPECT_EQ(put(Pnt("W1", 123456789012345.0, 1.0, 1.0, "WIDE")), 0) << "too wide for its field";
    for (int i = 0; i < 2500; ++i) {
        put(Pnt(QString::number(1000 + i), 500000.0 + i * 0.37, 4000000.0 - i * 0.011, 100.0 + (i % 97) * 0.5,
                i % 3 ? QStringLiteral("TOPO") : QStringLiteral("KERB")));
        if (i == 1200) {
            EXPECT_EQ(put(Pnt("1", 1.5, 2.5, NOVALUE, "MOVED"), 1), 1) << "a long-written record rewritten";
            EXPECT_EQ(put(Pnt("2199", 9.0, 9.0, 9.0, "RECENT"), 1), 1) << "a recent record rewritten";
        }
    }
    EXPECT_EQ(store.DeletePoint(store.FindPoint("N1"), 0), 1);
    if (bulk) {
        EXPECT_EQ(group->SetAutoFlush(1), 1);
    }
    EXPECT_EQ(store.GetPointCount(), 2500 + 5);
    store.SetPointGroup(nullptr);
    CgPointsQV::SetMessageSink(nullptr);
    return withoutStamps(qvtest::ReadAll(path));
}

} // namespace

TEST(StoredPointTable, BulkStoresWriteTheSameTableAsStoresFlushedOneByOne)
{
    qvtest::TempFolder dir;
    QStringList told[2];
    const QByteArray flushed = storeAwkwardPoints(dir.file(QStringLiteral("flushed.dbf")), false, told[0]);
    const QByteArray bulk = storeAwkwardPoints(dir.file(QStringLiteral("bulk.dbf")), true, told[1]);
    // The refusals are told alike, each naming its table.
    ASSERT_EQ(told[0].size(), 2) << told[0].join('\n').toStdString();
    ASSERT_EQ(told[1].size(), 2) << told[1].join('\n').toStdString();
    EXPECT_EQ(told[1][0], told[0][0]);
    EXPECT_EQ(told[1][1], QString(told[0][1]).replace(QStringLiteral("flushed.dbf"), QStringLiteral("bulk.dbf")));
    ASSERT_GT(flushed.size(), 2500 * 300);
    expectSameBytes(bulk, flushed);
}

namespace {

// A new point table at path, open in db.
void openNewTable(CCgPointDB& db, const QString& path)
{
    ASSERT_EQ(db.DBCreate(path), 1) << db.ErrorText().toStdString();
    int status = -1;
    QString error;
    ASSERT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
}

// The bytes of record r of a table file.
QByteArray recordBytes(const QByteArray& table, int r)
{
    const auto* head = reinterpret_cast<const unsigned char*>(table.constData());
    const int headerLen = head[8] | head[9] << 8;
    const int recordLen = head[10] | head[11] << 8;
    return table.mid(headerLen + qsizetype(r) * recordLen, recordLen);
}

struct Step
{
    const char* what;
    void (*change)(JobPoint&);
    bool fits;
};

// From point to point one field changes (several back again), or none: each
// stored record is laid over the one before, and must hold what the point
// written alone holds.
const Step kSteps[] = {
    {"first", [](JobPoint&) {}, true},
    {"nothing changed", [](JobPoint&) {}, true},
    {"name", [](JobPoint& p) { p.setName("P2"); }, true},
    {"northing", [](JobPoint& p) { p.setNorthing(4000000.0000005); }, true},
    {"easting negative zero", [](JobPoint& p) { p.setEasting(-0.0); }, true},
    {"easting zero", [](JobPoint& p) { p.setEasting(0.0); }, true},
    {"no elevation", [](JobPoint& p) { p.resetValue_Elevation(); }, true},
    {"elevation again", [](JobPoint& p) { p.setElevation(12.5); }, true},
    {"no plan position", [](JobPoint& p) { p.resetValue_Northing(); }, true},
    {"plan position again", [](JobPoint& p) { p.setNorthing(1.0); }, true},
    {"multi-byte description", [](JobPoint& p) { p.setDesc(QString::fromUtf8("Stra\u00dfe \u6e2c")); }, true},
    {"empty description", [](JobPoint& p) { p.setDesc(QString()); }, true},
    {"code", [](JobPoint& p) { p.setCode("KERB"); }, true},
    {"survey type", [](JobPoint& p) { p.setPntSurv(3); }, true},
    {"geometry", [](JobPoint& p) { p.SetGeometry(2); }, true},
    {"DTM attribute", [](JobPoint& p) { p.SetDtmAttribute(1); }, true},
    {"time stamp", [](JobPoint& p) { p.setTimeStamp("2026-03-04T05:06:08"); }, true},
    {"state", [](JobPoint& p) { p.setState(1); }, true},
    {"role", [](JobPoint& p) { p.setRole(2); }, true},
    {"zone", [](JobPoint& p) { p.setZoneNumber(999999); }, true},
    {"stake order", [](JobPoint& p) { p.SetStakeOrder(-42); }, true},
    {"note", [](JobPoint& p) { p.SetNote("left side"); }, true},
    {"empty note", [](JobPoint& p) { p.SetNote(QString()); }, true},
    {"too wide a northing", [](JobPoint& p) { p.setNorthing(123456789012345.0); }, false},
    {"after a refused record", [](JobPoint& p) { p.setNorthing(2.0); }, true},
    {"nothing changed again", [](JobPoint&) {}, true},
};

} // namespace

TEST(StoredPointTable, EachRecordOfARunHoldsWhatThePointAloneHolds)
{
    qvtest::TempFolder dir;
    CCgPointDB run;
    openNewTable(run, dir.file(QStringLiteral("run.dbf")));
    JobPoint p;
    fill(p, kRows[0]);
    std::vector<std::pair<const Step*, int>> written;
    for (const Step& s : kSteps) {
        s.change(p);
        const int r = run.Table().RecordCount();
        EXPECT_EQ(run.RecAdd(&p, 0), s.fits ? 1 : 0) << s.what;
        if (!s.fits) {
            continue;
        }
        written.emplace_back(&s, r);
        CCgPointDB alone;
        const QString path = dir.file(QStringLiteral("alone%1.dbf").arg(r));
        openNewTable(alone, path);
        ASSERT_EQ(alone.RecAdd(&p, 1), 1) << s.what;
        alone.DBClose();
    }
    ASSERT_EQ(run.DBFlush(), 1);
    // Read before the close packs the refused record away.
    const QByteArray table = qvtest::ReadAll(dir.file(QStringLiteral("run.dbf")));
    run.DBClose();
    for (const auto& [s, r] : written) {
        const QByteArray alone = qvtest::ReadAll(dir.file(QStringLiteral("alone%1.dbf").arg(r)));
        EXPECT_EQ(recordBytes(table, r), recordBytes(alone, 0)) << s->what;
    }
}

// A table of another program with a column of its own: a new record leaves
// that column blank, also after an old record holding a value there was
// rewritten.
TEST(StoredPointTable, NewRecordsLeaveAnotherProgramsColumnBlank)
{
    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("job.dbf"));
    {
        CCgPointDB db;
        openNewTable(db, path);
        JobPoint a;
        fill(a, kRows[0]);
        ASSERT_EQ(db.RecAdd(&a, 1), 1);
    }
    QList<CDbfTable::Field> fields;
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(path, true));
        for (int i = 0; i < t.FieldCount(); ++i)
            fields << t.FieldAt(i);
    }
    const int extra = int(fields.size());
    fields << CDbfTable::Field{"OWNER", 'C', 8, 0};
    QString error;
    ASSERT_TRUE(CDbfTable::RewriteInLayout(
        path, fields,
        [extra](const CDbfTable& old, int r, CDbfTable& fresh, int out) {
            bool ok = true;
            for (int f = 0; f < extra && ok; ++f)
                ok = old.FieldType(f) == 'C' || old.IsNull(r, f) ? fresh.WriteString(out, f, old.ReadString(r, f))
                                                                 : fresh.WriteDouble(out, f, old.ReadDouble(r, f));
            return ok && fresh.WriteString(out, extra, QStringLiteral("THEIRS"));
        },
        QStringLiteral("test table"), &error))
        << error.toStdString();

    CCgPointDB db;
    int status = -1;
    ASSERT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
    JobPoint p;
    fill(p, kRows[6]);
    ASSERT_EQ(db.RecAdd(&p, 0), 1);
    JobPoint a;
    fill(a, kRows[0]);
    a.SetNote(QStringLiteral("rewritten"));
    ASSERT_EQ(db.RecFind(QStringLiteral("1")), 1);
    ASSERT_EQ(db.RecUpdate(&a, 0), 1);
    for (const char* name : {"8", "9"}) {
        p.setName(QString::fromLatin1(name));
        ASSERT_EQ(db.RecAdd(&p, 0), 1);
    }
    ASSERT_EQ(db.DBFlush(), 1);
    db.DBClose();

    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    ASSERT_EQ(t.RecordCount(), 4);
    const char* names[] = {"1", "7", "8", "9"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(names[r]);
        EXPECT_EQ(t.ReadString(r, 0), QString::fromLatin1(names[r]));
        EXPECT_EQ(t.ReadString(r, extra), r == 0 ? QStringLiteral("THEIRS") : QString());
    }
    EXPECT_EQ(t.ReadString(0, CCgPointDB::FNote), QStringLiteral("rewritten"));
}

namespace {

// Everything a point takes from its record, as one text.
QString pointText(const JobPoint& p)
{
    auto num = [](bool has, double v) { return has ? QString::number(v, 'g', 17) : QStringLiteral("-"); };
    return QStringList{p.getName(), p.getDesc(), p.getCode(), num(p.hasValue_Northing(), p.getNorthing()),
                       num(p.hasValue_Easting(), p.getEasting()), num(p.hasValue_Elevation(), p.getElevation()),
                       num(p.hasValue_PntSurv(), p.getPntSurv()), QString::number(p.GetGeometry()),
                       QString::number(p.GetDtmAttribute()), p.getTimeStamp(),
                       num(p.hasValue_State(), p.hasValue_State() ? p.getState() : 0), QString::number(p.getRoleValue()),
                       num(p.hasValue_ZoneNumber(), double(p.hasValue_ZoneNumber() ? p.getZoneNumber() : 0)),
                       QString::number(p.GetStakeOrder()), p.GetNote()}
        .join(u'|');
}

} // namespace

// Records read one after another repeat most fields of the one before: each
// reads as it does read first in a table just opened, and a point renamed
// after the open reads back under its new name.
TEST(StoredPointTable, RecordsReadInTurnReadAsEachReadAlone)
{
    qvtest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("run.dbf"));
    int n = 0;
    {
        JobPoint p;
        fill(p, kRows[0]);
        CCgPointDB run;
        openNewTable(run, path);
        for (const Step& s : kSteps) {
            s.change(p);
            p.setName(QStringLiteral("R%1").arg(++n));
            run.RecAdd(&p, 0);
        }
        ASSERT_EQ(run.RecFind(QStringLiteral("R3")), 1);
        ASSERT_EQ(run.RecDel(), 1);
        ASSERT_EQ(run.DBFlush(), 1);
    }
    CCgPointDB db;
    int status = -1;
    QString error;
    ASSERT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
    int walked = 0;
    for (int ok = db.RecFirst(); ok; ok = db.RecNext(), ++walked) {
        JobPoint inTurn;
        ASSERT_EQ(db.RecGet(&inTurn), 1);
        CCgPointDB fresh;
        ASSERT_EQ(fresh.DBOpen(path, status, error), 1);
        ASSERT_EQ(fresh.RelateGoto(db.RecNo()), 1);
        JobPoint alone;
        ASSERT_EQ(fresh.RecGet(&alone), 1);
        EXPECT_EQ(pointText(inTurn), pointText(alone)) << "record " << db.RecNo();
    }
    EXPECT_EQ(walked, int(std::size(kSteps)) - 2) << "less the refused and the deleted record";

    JobPoint renamed;
    ASSERT_EQ(db.RecFind(QStringLiteral("R5")), 1);
    ASSERT_EQ(db.RecGet(&renamed), 1);
    renamed.setName(QStringLiteral("NEW5"));
    ASSERT_EQ(db.RecUpdate(&renamed, 1), 1);
    JobPoint again;
    ASSERT_EQ(db.RecFind(QStringLiteral("NEW5")), 1);
    ASSERT_EQ(db.RecGet(&again), 1);
    EXPECT_EQ(again.getName(), QStringLiteral("NEW5"));
}
