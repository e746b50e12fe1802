// The point table finds a record by its name. Names that differ only in
// their last character sit together in the look-up; they must each still
// find their own record, through renames, deletions and a reopening. A name
// is refused by the length of its UTF-8, counted without making it.
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "support/TestSupport.h"

namespace {

class PointNameIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(db.DBCreate(path), 1) << db.ErrorText().toStdString();
        db.DBClose();
        reopen();
    }
    void reopen()
    {
        db.DBClose();
        int status = -1;
        QString error;
        ASSERT_EQ(db.DBOpen(path, status, error), 1) << error.toStdString();
    }
    int add(const QString& name, double north)
    {
        JobPoint p;
        p.setName(name);
        p.setNorthing(north);
        p.setEasting(1.0);
        return db.RecAdd(&p, 0);
    }
    // The northing of the record the name finds, or -1 when none.
    double northOf(const QString& name)
    {
        if (db.RecFind(name) != 1)
            return -1;
        JobPoint p;
        EXPECT_EQ(db.RecGet(&p), 1);
        EXPECT_EQ(p.getName(), name);
        return p.getNorthing();
    }

    qvtest::TempFolder dir;
    QString path = dir.file("job.dbf");
    CCgPointDB db;
};

} // namespace

TEST_F(PointNameIndex, CrowdedNamesEachFindTheirOwnRecord)
{
    std::vector<QString> names;
    for (int i = 1; i <= 3000; ++i)
        names.push_back(QString::number(i));
    // One stem, last characters far apart and alike in their low bits, names
    // of one character and the empty stem, a surrogate pair at the end.
    for (char16_t c : {u'A', u'Q', u'a', u'q', u'1', u'!', u'\u00c1', u'\u0411', u'\u6e2c', u'\uff21'})
        names.push_back(QStringLiteral("CP") + QChar(c));
    names.push_back(QStringLiteral("CP\U0001D11E"));
    names.push_back(QStringLiteral("cp1"));
    names.push_back(QStringLiteral("Q"));
    db.Reserve(long(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(add(names[i], double(i)), 1) << names[i].toStdString();
    EXPECT_EQ(db.RecCount(), long(names.size()));
    auto check = [&] {
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(northOf(names[i]), double(i)) << names[i].toStdString();
        for (const char* missing : {"0", "3001", "CPB", "CP", "C", "cpA", "CP\u00e1"})
            EXPECT_EQ(northOf(QString::fromUtf8(missing)), -1) << missing;
    };
    check();

    // A rename moves the name; a deletion takes it out of the look-up only.
    ASSERT_EQ(db.RecFind(QStringLiteral("CPA")), 1);
    JobPoint renamed;
    renamed.setName(QStringLiteral("CPB"));
    renamed.setNorthing(4242.0);
    renamed.setEasting(1.0);
    ASSERT_EQ(db.RecUpdate(&renamed, 1), 1);
    EXPECT_EQ(northOf(QStringLiteral("CPA")), -1);
    EXPECT_EQ(northOf(QStringLiteral("CPB")), 4242.0);
    ASSERT_EQ(db.RecFind(QStringLiteral("1234")), 1);
    ASSERT_EQ(db.RecDel(), 1);
    EXPECT_EQ(northOf(QStringLiteral("1234")), -1);
    EXPECT_EQ(northOf(QStringLiteral("1235")), 1234.0);
    ASSERT_EQ(db.DBFlush(), 1);

    reopen();
    EXPECT_EQ(db.RecCount(), long(names.size()) - 1);
    EXPECT_EQ(northOf(QStringLiteral("CPB")), 4242.0);
    EXPECT_EQ(northOf(QStringLiteral("1234")), -1);
    EXPECT_EQ(northOf(QStringLiteral("1233")), 1232.0);
    EXPECT_EQ(northOf(QStringLiteral("CP\U0001D11E")), double(names.size() - 3));
}

// The name field holds 32 bytes of UTF-8, whether a record is written at
// once or handed to the writing thread of a bulk store.
TEST_F(PointNameIndex, NamesAreMeasuredInUtf8Bytes)
{
    const struct
    {
        QString name;
        bool fits;
    } cases[] = {
        {QString(32, u'x'), true},
        {QString(33, u'x'), false},
        {QString(16, u'\u00e9'), true},                          // 2 bytes each: 32
        {QString(16, u'\u00e9') + u'x', false},                  // 33
        {QString(10, u'\u6e2c'), true},                          // 3 bytes each: 30
        {QString(10, u'\u6e2c') + QStringLiteral("ab"), true},   // 30 + 2
        {QString(11, u'\u6e2c'), false},                         // 33
        {QStringLiteral("\U0001D11E").repeated(8), true},        // a pair is 4 bytes: 32
        {QStringLiteral("\U0001D11E").repeated(8) + u'x', false},
        // A lone half of a pair is written as the 3-byte replacement character.
        {QString(10, QChar(0xD834)) + QStringLiteral("ab"), true},
        {QString(11, QChar(0xDD1E)), false},
    };
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "handed over" : "written at once");
        db.DBClose();
        path = dir.file(behind ? "behind.dbf" : "direct.dbf");
        ASSERT_EQ(db.DBCreate(path), 1) << db.ErrorText().toStdString();
        reopen();
        db.SetWriteBehind(behind);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_EQ(add(c.name, 1.0), c.fits ? 1 : 0);
            EXPECT_EQ(db.RecFind(c.name), c.fits ? 1 : 0);
        }
        db.SetWriteBehind(false);
    }
}
