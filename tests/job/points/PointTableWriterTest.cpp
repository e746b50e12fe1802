// The point table in bulk work, where new records are written on a thread of
// their own: a refused write, a value the record cannot hold, reads in
// between, and the table closed with records still on their way.
#include <QFile>
#include <gtest/gtest.h>

#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "support/TestSupport.h"
#include "tools/QvConst.h"

namespace {

void fill(JobPoint& p, int i)
{
    p.setName(QString::number(i));
    p.setDesc(QStringLiteral("KERB"));
    p.setCode(QStringLiteral("KERB"));
    p.setNorthing(2000.0 + i * 0.25);
    p.setEasting(1000.0 + i);
    p.setElevation(10.0 + (i % 7));
    p.setTimeStamp(QStringLiteral("2026-03-04T05:06:07"));
}

// A new table, open with write-behind as asked.
QString makeTable(const qvtest::TempFolder& dir, CCgPointDB& db, bool behind = true)
{
    const QString path = dir.file(QStringLiteral("job.dbf"));
    EXPECT_EQ(db.DBCreate(path), 1) << db.ErrorText().toStdString();
    int status = -1;
    QString error;
    EXPECT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
    db.SetWriteBehind(behind);
    return path;
}

// Stores point i (changed as asked first), without a flush.
template <typename Change>
int store(CCgPointDB& db, int i, Change&& change)
{
    JobPoint p;
    fill(p, i);
    change(p);
    return db.RecAdd(&p, 0);
}
int store(CCgPointDB& db, int i)
{
    return store(db, i, [](JobPoint&) {});
}

int recordsOnDisk(const QString& path)
{
    CDbfTable t;
    return t.Open(path, true) ? t.RecordCount() : -1;
}

} // namespace

// A disk that refuses the writes: a later store or the flush fails with the
// system's reason, and then the look-up holds exactly the records that are in
// the file; with room again the table goes on behind them.
TEST(PointTableWriter, ARefusedWriteFailsALaterStoreOrTheFlush)
{
    qvtest::TempFolder dir;
    CCgPointDB db;
    const QString path = makeTable(dir, db);
    int accepted = 0;
    bool flushed = true;
    {
        // Room for some 3000 of the 20000 records of 319 bytes.
        qvtest::FileSizeLimit limit(1000000);
        ASSERT_TRUE(limit.active());
        while (accepted < 20000 && store(db, accepted) == 1)
            ++accepted;
        flushed = db.DBFlush() == 1;
    }
    EXPECT_LT(accepted, 20000) << "the refusal reaches a store while the bulk goes on";
    EXPECT_GT(accepted, 3000) << "stores are refused only once the thread met the refusal";
    EXPECT_TRUE(db.ErrorText().startsWith(QStringLiteral("Writing to the table"))) << db.ErrorText().toStdString();
    EXPECT_TRUE(flushed) << "a refusal is told once";
    const int kept = recordsOnDisk(path);
    ASSERT_GT(kept, 0);
    EXPECT_LT(kept, 3200);
    EXPECT_EQ(db.RecCount(), kept);
    for (int i = 0; i < accepted; ++i)
        ASSERT_EQ(db.RecFind(QString::number(i)), i < kept ? 1 : 0) << i;
    ASSERT_EQ(db.RecFind(QString::number(kept - 1)), 1);
    JobPoint last;
    ASSERT_EQ(db.RecGet(&last), 1);
    EXPECT_EQ(last.getEasting(), 1000.0 + (kept - 1));

    for (int i = accepted; i < accepted + 10; ++i)
        ASSERT_EQ(store(db, i), 1) << db.ErrorText().toStdString();
    db.SetWriteBehind(false);
    ASSERT_EQ(db.DBFlush(), 1) << db.ErrorText().toStdString();
    EXPECT_EQ(recordsOnDisk(path), kept + 10);
}

// The flush at the end tells of a refusal that no store after it met.
TEST(PointTableWriter, ARefusalOfTheLastWritesShowsAtTheFlush)
{
    qvtest::TempFolder dir;
    CCgPointDB db;
    const QString path = makeTable(dir, db);
    {
        qvtest::FileSizeLimit limit(QFile(path).size() + 20000);
        ASSERT_TRUE(limit.active());
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(store(db, i), 1);
        EXPECT_EQ(db.DBFlush(), 0);
    }
    EXPECT_TRUE(db.ErrorText().startsWith(QStringLiteral("Writing to the table"))) << db.ErrorText().toStdString();
    EXPECT_EQ(db.RecCount(), recordsOnDisk(path));
    EXPECT_LT(db.RecCount(), 400);
}

// A value that no record can hold is refused at its own store, with the text
// the store without the thread gives; the stores around it are kept.
TEST(PointTableWriter, AValueTheRecordCannotHoldIsRefusedAtItsStore)
{
    const struct
    {
        const char* what;
        double north, easting;
    } cases[] = {
        {"a northing too large", 1e15, 1.0},
        {"an easting too small", 1.0, -1e14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString errors[2];
        QByteArray bytes[2];
        for (const bool behind : {false, true}) {
            qvtest::TempFolder dir;
            CCgPointDB db;
            const QString path = makeTable(dir, db, behind);
            for (int i = 0; i < 300; ++i) {
                const int stored = store(db, i, [&](JobPoint& p) {
                    if (i == 150) {
                        p.setNorthing(c.north);
                        p.setEasting(c.easting);
                    }
                });
                ASSERT_EQ(stored, i == 150 ? 0 : 1) << i;
                if (i == 150)
                    errors[behind] = db.ErrorText().replace(path, QStringLiteral("<table>"));
            }
            db.SetWriteBehind(false);
            ASSERT_EQ(db.DBFlush(), 1);
            EXPECT_EQ(db.RecCount(), 299);
            EXPECT_EQ(db.RecFind(QStringLiteral("150")), 0);
            EXPECT_EQ(db.RecFind(QStringLiteral("299")), 1);
            CDbfTable t;
            ASSERT_TRUE(t.Open(path, true));
            int live = 0;
            for (int r = 0; r < t.RecordCount(); ++r)
                live += !t.IsDeleted(r);
            EXPECT_EQ(live, 299);
            t.Close();
            bytes[behind] = qvtest::ReadAll(path);
        }
        EXPECT_FALSE(errors[0].isEmpty());
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_TRUE(bytes[1] == bytes[0]) << "the same table either way";
    }
}

// Reads and rewrites between the stores see every record stored before them.
TEST(PointTableWriter, ReadsInTheBulkSeeTheRecordsStoredBefore)
{
    qvtest::TempFolder dir;
    CCgPointDB db;
    const QString path = makeTable(dir, db);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(store(db, i), 1);
        if (i % 1000 == 999) {
            ASSERT_EQ(db.RecFind(QString::number(i - 500)), 1);
            JobPoint back;
            ASSERT_EQ(db.RecGet(&back), 1);
            EXPECT_EQ(back.getEasting(), 1000.0 + (i - 500));
            back.setElevation(-1.5);
            ASSERT_EQ(db.RecUpdate(&back, 0), 1);
        }
    }
    db.SetWriteBehind(false);
    ASSERT_EQ(db.DBFlush(), 1);
    CDbfTable t;
    ASSERT_TRUE(t.Open(path, true));
    ASSERT_EQ(t.RecordCount(), 3000);
    const int elev = t.FieldIndex("ELEV");
    for (int r = 0; r < 3000; ++r)
        ASSERT_EQ(t.ReadDouble(r, elev), r % 1000 == 499 ? -1.5 : 10.0 + (r % 7)) << r;
}

// A table closed (or its database destroyed) in the middle of a bulk keeps
// every record stored.
TEST(PointTableWriter, ClosingInTheBulkKeepsEveryStore)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        qvtest::TempFolder dir;
        QString path;
        {
            CCgPointDB db;
            path = makeTable(dir, db);
            for (int i = 0; i < 5000; ++i)
                ASSERT_EQ(store(db, i), 1);
            if (!destroyed)
                db.DBClose();
        }
        CDbfTable t;
        ASSERT_TRUE(t.Open(path, true)) << t.LastError().toStdString();
        ASSERT_EQ(t.RecordCount(), 5000);
        const int id = t.FieldIndex("PNTID");
        EXPECT_EQ(t.ReadString(0, id), QStringLiteral("0"));
        EXPECT_EQ(t.ReadString(4999, id), QStringLiteral("4999"));
    }
}
