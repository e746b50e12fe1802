// The figure table in bulk work, where new records are written on a thread
// of their own: a refused write, reads and rewrites in between, and the table
// closed with records still on their way.
#include <QFile>
#include <gtest/gtest.h>

#include "platform/codebase/DbfTable.h"
#include "support/TestSupport.h"
#include "tools/figures/FigureDB.h"

namespace {

// Node i of figures of 100 nodes; the figure's name and code repeat down it.
SegmentRec node(int i)
{
    SegmentRec r;
    r.figureNumber = 1 + i / 100;
    r.sequence = 1 + i % 100;
    r.pointName = QString::number(i + 1);
    r.figureName = r.figureNumber % 2 ? QStringLiteral("KERB") : QStringLiteral("EDGE");
    r.featureCode = r.figureName;
    r.featureSequence = r.figureNumber;
    return r;
}

QString makeTable(const qvtest::TempFolder& dir, FigureDB& db)
{
    const QString path = dir.file(QStringLiteral("job_figures.dbf"));
    EXPECT_EQ(db.DBCreate(path), 1);
    int status = 0;
    EXPECT_EQ(db.DBOpen(path, status), 1);
    return path;
}

int recordsOnDisk(const QString& path)
{
    CDbfTable t;
    return t.Open(path, true) ? t.RecordCount() : -1;
}

} // namespace

// A later node or the flush fails with the system's reason, the look-up then
// holds what the file does, and with room again the table goes on.
TEST(FigureTableWriter, ARefusedWriteFailsALaterNodeOrTheFlush)
{
    const struct
    {
        const char* what;
        int nodes;
        bool atTheFlush;
    } cases[] = {
        {"met by a later node", 30000, false},
        {"met by the flush", 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempFolder dir;
        FigureDB db;
        const QString path = makeTable(dir, db);
        db.SetWriteBehind(true);
        int accepted = 0;
        int flushed = 1;
        {
            // Some 5000 records of 192 bytes; 300 never fill a gathered block.
            qvtest::FileSizeLimit limit(c.atTheFlush ? QFile(path).size() + 20000 : 1000000);
            ASSERT_TRUE(limit.active());
            while (accepted < c.nodes && db.AddRecord(node(accepted)) == 1)
                ++accepted;
            flushed = db.DBFlush();
        }
        EXPECT_EQ(accepted == c.nodes, c.atTheFlush);
        EXPECT_EQ(flushed == 0, c.atTheFlush) << "a refusal is told once";
        EXPECT_TRUE(db.ErrorText().startsWith(QStringLiteral("Writing to the table"))) << db.ErrorText().toStdString();
        const int kept = recordsOnDisk(path);
        ASSERT_GT(kept, 0);
        ASSERT_LT(kept, c.atTheFlush ? 300 : 5300);
        EXPECT_EQ(db.RecCount(), kept);
        EXPECT_EQ(db.RecFind(node(kept - 1).figureNumber, node(kept - 1).sequence), 1);
        EXPECT_EQ(db.RecFind(node(kept).figureNumber, node(kept).sequence), 0);
        for (int i = kept; i < kept + 10; ++i)
            ASSERT_EQ(db.AddRecord(node(i)), 1) << db.ErrorText().toStdString();
        db.SetWriteBehind(false);
        ASSERT_EQ(db.DBFlush(), 1) << db.ErrorText().toStdString();
        EXPECT_EQ(recordsOnDisk(path), kept + 10);
    }
}

// Reads, rewrites and deletions between the appends see every node added
// before them; the file holds the same records as one written without the
// thread.
TEST(FigureTableWriter, ChangesInTheBulkMakeTheSameTable)
{
    QByteArray bytes[2];
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "in bulk" : "at once");
        qvtest::TempFolder dir;
        FigureDB db;
        const QString path = makeTable(dir, db);
        db.SetWriteBehind(behind);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(db.AddRecord(node(i)), 1);
            if (i % 1000 == 999) {
                SegmentRec moved = node(i - 550);
                ASSERT_EQ(db.RecFind(moved.figureNumber, moved.sequence), 1);
                SegmentRec back;
                ASSERT_EQ(db.RecGet(back), 1);
                EXPECT_EQ(back.pointName, moved.pointName);
                moved.segmentType = 2;
                ASSERT_EQ(db.AddRecord(moved), 1) << "a rewrite of the node's record";
                ASSERT_EQ(db.DeleteFigure(node(i - 100).figureNumber), 1);
            }
        }
        db.SetWriteBehind(false);
        ASSERT_EQ(db.DBFlush(), 1);
        EXPECT_EQ(db.RecCount(), 3000 - 3 * 100);
        bytes[behind] = qvtest::ReadAll(path);
    }
    EXPECT_EQ(bytes[1].size(), bytes[0].size());
    EXPECT_TRUE(bytes[1] == bytes[0]);
}

// Closed, or destroyed, in the middle of a bulk: every node added is kept.
TEST(FigureTableWriter, ClosingInTheBulkKeepsEveryNode)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        qvtest::TempFolder dir;
        QString path;
        {
            FigureDB db;
            path = makeTable(dir, db);
            db.SetWriteBehind(true);
            for (int i = 0; i < 5000; ++i)
                ASSERT_EQ(db.AddRecord(node(i)), 1);
            if (!destroyed)
                ASSERT_EQ(db.DBClose(), 1);
        }
        CDbfTable t;
        ASSERT_TRUE(t.Open(path, true));
        ASSERT_EQ(t.RecordCount(), 5000);
        EXPECT_EQ(t.ReadString(4999, FigureDB::FPoint), QStringLiteral("5000"));
        EXPECT_EQ(t.ReadString(4999, FigureDB::FFigName), QStringLiteral("EDGE"));
    }
}
