// Point tables whose header does not hold together are refused before any
// record is read or written, at the table and through the point database,
// and stay byte for byte as they were; a sound table keeps its field layout
// through deleting and packing.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <iostream>

#include "job/points/db/CgPointDB.h"
#include "platform/codebase/DbfTable.h"
#include "support/TestSupport.h"

namespace {

// One field descriptor as tableBytes writes it. The name goes in front of the type at byte 11, so
// it has to stay shorter than that, and the width is stored in a single byte, so 200 is possible
// and 256 is not.
struct FieldSpec
{
    const char* name;
    char type;
    int width;
    int decimals;
};

// The point database's own first fields, then one more.
QList<FieldSpec> pointFields(FieldSpec extra)
{
    // The order and widths here are the ones pointRecord lays its bytes out by, so a change to one
    // needs the same change to the other.
    return {{"PNTID", 'C', 32, 0}, {"NORTH", 'N', 20, 6}, {"EAST", 'N', 20, 6}, extra};
}

// A dBASE III table written byte by byte, so that its header can say what a
// writer would never say. Header length, record length and record count are
// what the fields and records make unless given.
QByteArray tableBytes(const QList<FieldSpec>& fields, const QList<QByteArray>& records, int headerLen = -1,
                      int recordLen = -1, qint64 recordCount = -1)
{
    // Starts at 1 for the deletion mark in front of a record: the three point fields and a date of
    // width 8 make 1 + 32 + 20 + 20 + 8 = 81.
    int sum = 1;
    for (const FieldSpec& f : fields)
        sum += f.width;
    // The fixed header takes 32 bytes, a field descriptor another 32, and the end mark one: four
    // fields give 161.
    const int ownHeader = 32 + 32 * int(fields.size()) + 1;
    if (headerLen < 0)
        headerLen = ownHeader;
    if (recordLen < 0)
        recordLen = sum;
    if (recordCount < 0)
        recordCount = records.size();
    // Zero filling settles the reserved bytes, so the code below sets just the ones that carry a
    // value.
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[1] = char(124);
    b[2] = 1;
    b[3] = 1;
    // The count is stored low byte first in four bytes: 1000 is 0x3E8 and becomes E8 03 00 00. The
    // parameter is 64 bits wide so that 0xFFFFFFFF can be passed as a positive count and not be
    // taken for the -1 default.
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((recordCount >> (8 * i)) & 0xFF);
    // Both lengths are 16-bit numbers, low byte first, so a header length of 161 is written as A1
    // 00 and 0xFFF0 as F0 FF.
    b[8] = char(headerLen & 0xFF);
    b[9] = char(headerLen >> 8);
    b[10] = char(recordLen & 0xFF);
    b[11] = char(recordLen >> 8);
    for (const FieldSpec& f : fields) {
        QByteArray d(32, '\0');
        // Replaces as many bytes as the name has, so the descriptor stays 32 bytes long and the
        // offsets 11, 16 and 17 below still hold. The rest of the name area remains zero.
        d.replace(0, int(qstrlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        b += d;
    }
    b += '\x0D';
    // The leading blank marks a record as not deleted. Records are padded or cut to the sum of the
    // field widths, not to the claimed record length, so a false length in the header really
    // disagrees with the bytes that follow it.
    for (const QByteArray& r : records)
        b += ' ' + r.leftJustified(sum - 1, ' ', true);
    // The end-of-file mark is one byte after the last record; the size check in the packing test
    // counts it.
    b += '\x1A';
    return b;
}

// A record for pointFields: name, north, east, then the extra field.
QByteArray pointRecord(const char* name, const char* north, const char* east, const QByteArray& extra)
{
    // Text is padded on the right and numbers on the left, as dBASE stores them. The extra value
    // is added as it stands, so the caller must give it at its full width, such as "T" and two
    // blanks for a width of 3.
    return QByteArray(name).leftJustified(32, ' ') + QByteArray(north).rightJustified(20, ' ') +
           QByteArray(east).rightJustified(20, ' ') + extra;
}

// The label names the case in failure output and in the printed GDAL comparison; the bytes are
// kept so that the file can be compared with them afterwards.
struct DamagedCase
{
    const char* what;
    QByteArray bytes;
};

std::vector<DamagedCase> damagedCases()
{
    // The last value is eight bytes long, which suits both the sound date field and the unknown
    // field of width 8 that share these records.
    const QList<QByteArray> two = {pointRecord("1", "10.000000", "20.000000", "20240101"),
                                   pointRecord("2", "11.000000", "21.000000", "20240102")};
    const QList<FieldSpec> sound = pointFields({"WHEN", 'D', 8, 0});
    // With these four fields the header is 161 bytes and a record 81, so the false lengths below
    // come to 79 and 83 for a record and 129 for the header.
    const int soundHeader = 32 + 32 * 4 + 1;
    const int soundRecord = 1 + 32 + 20 + 20 + 8;
    // The first four cases have lengths and a count that agree with the fields, so the field
    // itself must cause the refusal. The other six keep sound fields and misstate a header number:
    // 0xFFF0 is 65520 in a file of 324 bytes, and 0xFFFFFFFF records of 81 bytes come to more than
    // 32 bits can hold.
    return {
        // The widths add up, but the engine would rebuild these fields wider.
        {"date field of width 6", tableBytes(pointFields({"WHEN", 'D', 6, 0}),
                                             {pointRecord("1", "10.0", "20.0", "240101"),
                                              pointRecord("2", "11.0", "21.0", "240102")})},
        {"logical field of width 3", tableBytes(pointFields({"DONE", 'L', 3, 0}),
                                                {pointRecord("1", "10.0", "20.0", "T  "),
                                                 pointRecord("2", "11.0", "21.0", "F  ")})},
        {"field of an unknown type", tableBytes(pointFields({"BLOB", 'X', 8, 0}), two)},
        {"number with more decimals than digits", tableBytes(pointFields({"H", 'N', 4, 6}),
                                                             {pointRecord("1", "1", "2", "   1")})},
        {"record length too short", tableBytes(sound, two, soundHeader, soundRecord - 2)},
        {"record length too long", tableBytes(sound, two, soundHeader, soundRecord + 2)},
        {"header length past the file", tableBytes(sound, two, 0xFFF0)},
        {"header length inside the field list", tableBytes(sound, two, soundHeader - 32)},
        {"record count past the file", tableBytes(sound, two, -1, -1, 1000)},
        {"record count past 32 bits of records", tableBytes(sound, two, -1, -1, 0xFFFFFFFFLL)},
    };
}

} // namespace

// Opens a damaged file three times, as a table in both modes and then as a point database, and
// compares the bytes once at the end, so a change made by one of the three opens shows.
TEST(DamagedPointTable, IsRefusedNeverPackedAndKept)
{
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.what);
        qvtest::TempFolder dir;
        dir.write("pts.dbf", c.bytes);
        const QString path = dir.file("pts.dbf");

        for (bool readOnly : {true, false}) {
            CDbfTable t;
            EXPECT_FALSE(t.Open(path, readOnly));
            EXPECT_TRUE(t.LastError().contains("damaged")) << t.LastError().toStdString();
            // After a refused open the table object must act as empty although the file does hold
            // records: no count, and neither Delete nor Pack may take effect.
            EXPECT_EQ(t.RecordCount(), 0);
            EXPECT_FALSE(t.Delete(0));
            EXPECT_FALSE(t.Pack());
        }

        CCgPointDB db;
        int status = 0;
        QString error;
        EXPECT_EQ(db.DBOpen(path, status, error), 0);
        EXPECT_EQ(status, 3) << "reported like the other damaged tables";
        EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
        // The database has to be left without a current record as well, so that RecDel finds
        // nothing to delete.
        EXPECT_EQ(db.RecFirst(), 0);
        EXPECT_EQ(db.RecDel(), 0);
        // Closing comes before the comparison, so anything the database would write while closing
        // is compared too.
        db.DBClose();

        EXPECT_EQ(qvtest::ReadAll(path), c.bytes);
        EXPECT_FALSE(QFile::exists(dir.file("pts~pack.dbf")));
    }
}

// Every field kind this program writes: deleting one point and closing the
// database packs the table, and every field keeps its type and width.
TEST(DamagedPointTable, PackingKeepsEveryFieldAsItWas)
{
    qvtest::TempFolder dir;
    QList<FieldSpec> fields = pointFields({"WHEN", 'D', 8, 0});
    // These bring the field count to seven. The checks below use the positions: WHEN is 3, DONE 4,
    // H 5 and WIDE 6.
    fields += {{"DONE", 'L', 1, 0}, {"H", 'F', 12, 3}, {"WIDE", 'C', 200, 0}};
    auto rec = [](const char* name, const char* n, const char* e, const char* when, const char* done,
                  const char* h, const char* wide) {
        return pointRecord(name, n, e, when) + done + QByteArray(h).rightJustified(12, ' ') +
               QByteArray(wide).leftJustified(200, ' ');
    };
    // The middle record is the one deleted, so packing has to move the third one up, and its
    // values must arrive whole at index 1.
    const QByteArray bytes = tableBytes(fields, {rec("1", "10.5", "20.5", "20240101", "T", "1.250", "first"),
                                                 rec("2", "11.5", "21.5", "20240102", "F", "2.500", "second"),
                                                 rec("3", "12.5", "22.5", "20240103", "T", "3.750", "third")});
    dir.write("pts.dbf", bytes);
    const QString path = dir.file("pts.dbf");

    CCgPointDB db;
    int status = 0;
    QString error;
    // An older layout still opens its table; pack through the table then.
    if (db.DBOpen(path, status, error)) {
        // RecDel takes no name; it deletes the record that RecFind has just made current.
        ASSERT_EQ(db.RecFind("2"), 1);
        ASSERT_EQ(db.RecDel(), 1);
        db.DBClose();
    } else {
        // Status 1, an older layout, is the one refusal accepted here; another status would mean
        // that the sound table was taken for a bad one.
        ASSERT_EQ(status, 1) << error.toStdString();
        CDbfTable t;
        ASSERT_TRUE(t.Open(path)) << t.LastError().toStdString();
        // Records count from 0, so this is point "2", the same one the other branch deletes.
        ASSERT_TRUE(t.Delete(1));
        ASSERT_TRUE(t.Pack()) << t.LastError().toStdString();
    }

    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true)) << t.LastError().toStdString();
    ASSERT_EQ(t.FieldCount(), int(fields.size()));
    for (int i = 0; i < t.FieldCount(); ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(t.FieldAt(i).type, fields[i].type);
        EXPECT_EQ(t.FieldAt(i).width, fields[i].width);
        EXPECT_EQ(t.FieldAt(i).decimals, fields[i].decimals);
    }
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.ReadString(1, 0), "3");
    EXPECT_EQ(t.ReadString(1, 3), "20240103");
    EXPECT_EQ(t.ReadString(1, 4), "T");
    EXPECT_DOUBLE_EQ(t.ReadDouble(1, 5), 3.75);
    EXPECT_EQ(t.ReadString(1, 6), "third");
    const qint64 header = 32 + 32 * fields.size() + 1;
    // Despite its name this is the length of the three records together: 3 * 294 = 882 bytes after
    // a header of 257. Two records must remain, so the packed file is 257 + 588 + 1 = 846 bytes.
    const qint64 record = bytes.size() - 1 - header;
    EXPECT_EQ(qvtest::ReadAll(path).size(), header + record / 3 * 2 + 1) << "records keep their length";

    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    // The skip comes after our own checks, so those have run even where GDAL is missing.
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
    QProcess p;
    p.start(ogrinfo, {"-ro", "-al", "-q", path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(out.contains("WHEN (Date) = 2024/01/03")) << out.toStdString();
    EXPECT_TRUE(out.contains("H (Real) = 3.75")) << out.toStdString();
    EXPECT_TRUE(out.contains("WIDE (String) = third")) << out.toStdString();
    // The text of the deleted point may not turn up in GDAL's listing of the packed table.
    EXPECT_FALSE(out.contains("second")) << out.toStdString();
}

// GDAL's reader on the same damaged files, for comparison (printed): it must
// at least end normally on each of them.
TEST(DamagedPointTable, GdalOnTheSameFiles)
{
    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    if (ogrinfo.isEmpty())
        GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.what);
        qvtest::TempFolder dir;
        dir.write("pts.dbf", c.bytes);
        QProcess p;
        p.start(ogrinfo, {"-ro", "-al", "-q", dir.file("pts.dbf")});
        ASSERT_TRUE(p.waitForFinished(60000));
        // Only a crash fails here. GDAL may refuse a damaged table with an exit code other than 0,
        // which is printed and not judged.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        std::cout << c.what << ": ogrinfo exit " << p.exitCode() << ", " << out.count("OGRFeature")
                  << " features\n";
    }
}

// A table from another program: opened as a point database it takes our
// layout but keeps its own columns and their values, never narrows a
// coordinate, and leaves a backup of what it was.
TEST(ForeignPointTable, KeepsItsColumnsAndFullCoordinatesThroughAnOpen)
{
    qvtest::TempFolder dir;
    // The coordinates have nine decimals where the point database's own fields have six, so a
    // conversion that simply took our widths would lose digits.
    const QList<FieldSpec> fields = {{"PNTID", 'C', 32, 0},    {"NORTH", 'N', 24, 9},  {"EAST", 'N', 24, 9},
                                     {"ELEV", 'N', 12, 4},     {"SURVEYOR", 'C', 30, 0}, {"REMARK", 'C', 100, 0},
                                     {"PHOTO", 'C', 60, 0}};
    auto rec = [](const char* name, const char* n, const char* e, const char* z, const char* who, const char* remark,
                  const char* photo) {
        return QByteArray(name).leftJustified(32, ' ') + QByteArray(n).rightJustified(24, ' ')
               + QByteArray(e).rightJustified(24, ' ') + QByteArray(z).rightJustified(12, ' ')
               + QByteArray(who).leftJustified(30, ' ') + QByteArray(remark).leftJustified(100, ' ')
               + QByteArray(photo).leftJustified(60, ' ');
    };
    // The second record has a blank elevation, which must come through as a missing value.
    const QByteArray bytes =
        tableBytes(fields, {rec("P1", "5064.123456789", "100.987654321", "100.1700", "J. Orm", "iron pin, bent",
                                "img/p1.jpg"),
                            rec("P2", "5070.000000001", "101.000000000", "", "K. Lark", "", "")});
    dir.write("job.dbf", bytes);
    const QString path = dir.file("job.dbf");

    CCgPointDB db;
    int status = 0;
    QString error;
    // An open does not convert by itself: it returns 0 with status 1, and the table opens as a
    // point database once DBUpgrade has rewritten it.
    ASSERT_EQ(db.DBOpen(path, status, error), 0);
    ASSERT_EQ(status, 1) << "an older layout";
    ASSERT_EQ(db.DBUpgrade(path), 1) << db.ErrorText().toStdString();
    db.DBClose();
    EXPECT_EQ(qvtest::ReadAll(dir.file("job_bak1.dbf")), bytes) << "the table as it came is kept";
    ASSERT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
    db.DBClose();

    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true)) << t.LastError().toStdString();
    const struct
    {
        const char* field;
        QString first, second;
    } kept[] = {{"SURVEYOR", "J. Orm", "K. Lark"}, {"REMARK", "iron pin, bent", ""}, {"PHOTO", "img/p1.jpg", ""}};
    for (const auto& k : kept) {
        SCOPED_TRACE(k.field);
        // Fields are looked up by name because the upgrade may place them elsewhere than in the
        // table as it came.
        const int f = t.FieldIndex(k.field);
        ASSERT_GE(f, 0);
        EXPECT_EQ(t.ReadString(0, f), k.first);
        EXPECT_EQ(t.ReadString(1, f), k.second);
    }
    const int north = t.FieldIndex("NORTH"), east = t.FieldIndex("EAST"), elev = t.FieldIndex("ELEV");
    EXPECT_EQ(t.FieldAt(north).decimals, 9) << "no coordinate rounded to a narrower field";
    // Compared as text, so a digit lost at the end shows: with six decimals 5070.000000001 would
    // read 5070.000000.
    EXPECT_EQ(t.ReadString(0, north).trimmed(), "5064.123456789");
    EXPECT_EQ(t.ReadString(1, north).trimmed(), "5070.000000001");
    EXPECT_EQ(t.ReadString(0, east).trimmed(), "100.987654321");
    EXPECT_DOUBLE_EQ(t.ReadDouble(0, elev), 100.17);
    EXPECT_TRUE(t.IsNull(1, elev)) << "a missing elevation stays missing";
}
