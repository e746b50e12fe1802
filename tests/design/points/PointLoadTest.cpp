#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>

#include "PointsTestHost.h"
#include "job/points/db/CgPointDB.h"
#include "platform/codebase/DbfTable.h"
#include "tools/lx/LXEnums.h"

// Loading a job reads each record by the shortest way; what it makes must be
// what a plain reading of the table gives, field by field.

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The positions of names as a stable sort by QString's order puts them.
std::vector<qsizetype> plainOrder(const QStringList& names)
{
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return names[a] < names[b]; });
    return order;
}

std::vector<qsizetype> loadOrder(const QStringList& names)
{
    std::vector<std::unique_ptr<JobPoint>> owned;
    std::vector<JobPoint*> points;
    for (const QString& n : names) {
        owned.push_back(std::make_unique<JobPoint>());
        owned.back()->setName(n);
        points.push_back(owned.back().get());
    }
    return CgPointsQV::RecordsByName(points);
}

QString withNul(const char* before, const char* after)
{
    return QString::fromLatin1(before) + QChar(0) + QString::fromLatin1(after);
}

} // namespace

// Names that share long beginnings, differ past the ninth character, repeat,
// hold a NUL, are empty, or leave ASCII (then fewer characters go in the
// sort's number): the order is QString's, repeats in their given order.
TEST(PointLoadOrder, NamesSortAsTheNameMapOrdersThem)
{
    const QStringList ascii = {
        "10",         "1",          "2",          "100000",      "10000",      "1",          "",
        "abcdefghij", "abcdefghi",  "abcdefghik", "abcdefghij",  "A",          "a",          "P9",
        "P10",        "p10",        "~",          " lead",       "0000000001", "000000000",  "x",
        withNul("x", ""), withNul("x", "y"), withNul("abcdefghi", "z"), "1234567890123456789012345678901X",
        "1234567890123456789012345678901A", "",
    };
    QStringList wide = ascii;
    wide << QString::fromUtf8("ä1") << QString::fromUtf8("\xF0\x9F\x98\x80") << QString(QChar(0xFFFF))
         << QString::fromUtf8("abc\xC3\xA4") << QString::fromUtf8("abcd\xC3\xA4");
    QStringList lateWide = ascii;
    lateWide << QString::fromUtf8("abcdefghi\xC3\xA4"); // beyond the ninth character only
    for (const QStringList* names : {&ascii, static_cast<const QStringList*>(&wide), static_cast<const QStringList*>(&lateWide)}) {
        SCOPED_TRACE(names->size());
        EXPECT_EQ(loadOrder(*names), plainOrder(*names));
    }
}

TEST(PointLoadOrder, ManyNamesOfAFewCharactersSortAsTheNameMapOrdersThem)
{
    std::mt19937 rng(5);
    for (const char16_t* alphabet : {u"0123456789", u"0129AZaz \u0001", u"01a\u00e4\u4e2d\uffff"}) {
        const int letters = int(std::char_traits<char16_t>::length(alphabet));
        QStringList names;
        for (int i = 0; i < 5000; ++i) {
            QString n;
            const int length = int(rng() % 13);
            for (int c = 0; c < length; ++c) {
                n += QChar(alphabet[rng() % unsigned(letters)]);
            }
            names << n;
        }
        SCOPED_TRACE(QString::fromUtf16(alphabet).toStdString());
        EXPECT_EQ(loadOrder(names), plainOrder(names));
    }
}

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

    // The plain reading: every record not deleted, the first of each name.
    std::map<QString, Row> want;
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(path, true));
        ASSERT_EQ(t.RecordCount(), 11);
        for (int r = 0; r < t.RecordCount(); ++r) {
            if (t.IsDeleted(r))
                continue;
            Row row = plainRow(t, r);
            if (!row.name.isEmpty())
                want.emplace(row.name, row);
        }
    }
    ASSERT_EQ(want.size(), 8u) << "10, 2, 1, the long ID, ä-7, NAN, STAR and the second gone";
    ASSERT_EQ(want.count(longId), 1u);
    ASSERT_EQ(want.at("gone").east, 8.0);
    ASSERT_TRUE(std::isnan(want.at("NAN").north));
    ASSERT_EQ(want.at("STAR").north, NOVALUE) << "a starred east leaves the plan position unset";

    open();
    ASSERT_EQ(group->GetNameMap().map().size(), qsizetype(want.size()));
    auto it = want.begin();
    for (auto m = group->GetNameMap().map().cbegin(); m != group->GetNameMap().map().cend(); ++m, ++it) {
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
    EXPECT_DOUBLE_EQ(want.at("STAR").elev, 1.25) << "a decimal comma";
    EXPECT_EQ(want.at("10").order, 123456789);
}
