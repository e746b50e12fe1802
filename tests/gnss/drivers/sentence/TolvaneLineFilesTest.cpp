// The older Tolvane driver's raw logging and receiver files against a
// scripted receiver: the LOG sentences, occupation marks, the paged file
// listing and what may be deleted.

#include <gtest/gtest.h>

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "TolvaneLineBench.h"

namespace {

using namespace tolvaneline;

// The two queries differ only in the field before the folder: 0 opens a listing and 1 asks for the
// next page, so the second and later pages are asked for in the same words.
const QByteArray kPage0 = "$PTVQQ,DIR,0,200,1,54,0,KVX\\|.m00";
const QByteArray kPageN = "$PTVQQ,DIR,0,200,1,54,1,KVX\\|.m00";

// Builds one DIR reply: the last-page flag, the number of files, a zero, then eleven fields for a
// file, the fifth of them the current-file mark. With current left at -1 no file carries the mark.
QByteArray page(int last, const QList<QByteArray>& names, int current = -1)
{
    QByteArray s = "$PTVQR,DIR," + QByteArray::number(last) + "," + QByteArray::number(names.size()) + ",0";
    for (qsizetype i = 0; i < names.size(); ++i)
        s += "," + names[i] + ".m00,20480,101500,141012," + (i == current ? "1" : "0") + ",0,0,0,0,0,0";
    return s;
}

// The names as the driver lists them, in order; page() sends them with .m00, which is gone here.
QStringList fileNames(G2Tolvane& d)
{
    QStringList out;
    for (int i = 0; i < d.m_FileList.GetFileCount(); ++i)
        out.append(d.m_FileList.GetFile(i)->m_Name);
    return out;
}

TEST(TolvaneLineFiles, RateCodes)
{
    // Only a single known bit has a code: 16 gives "4", while 3 is two bits at once and gives an
    // empty text.
    const std::pair<int, const char*> cases[] = {
        {1, "150"}, {2, "1"},   {4, "2"},   {8, "3"},   {16, "4"}, {32, "5"}, {64, "8"},
        {128, "10"}, {256, "12"}, {512, "14"}, {1024, "15"}, {3, ""},  {0, ""},  {2048, ""},
    };
    for (const auto& [flag, code] : cases)
        EXPECT_EQ(G2Tolvane::LogRateCode(flag), QByteArray(code)) << flag;
}

TEST(TolvaneLineFiles, LoggingSentences)
{
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 100;
    b.config.WorkingProfile.Antenna.Height = 1.8;
    // The 1.800 in the sentences below rests on this height.
    ASSERT_NEAR(b.config.GetAntennaHeight(1), 1.8, 1e-12);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("S0010"), 16, 0), 1);
    EXPECT_EQ(d.IsRawLogging(), 1);
    // A rate outside the table still starts, with empty rate fields.
    EXPECT_EQ(d.StartRawLogging("S0011", 3, 0), 1);
    // Flag 16 fills both rate fields with 4. sent() also empties the record, so the check after
    // the refused names can expect nothing.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,LOG,4,4,10,1,0,S0010,,1.800,0", "$PTVQS,LOG,,,10,1,0,S0011,,1.800,0"}));
    // A name that would split the sentence is not sent.
    EXPECT_EQ(d.StartRawLogging("S,1", 16, 0), 0);
    EXPECT_EQ(d.StartRawLogging("", 16, 0), 0);
    EXPECT_TRUE(b.rx.sent().isEmpty());

    // A refused stop leaves the receiver logging, and the state with it.
    b.rx.refuse("$PTVQS,LOG,0,0,0,1,0,,,0,0");
    EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("S0010")), 0);
    EXPECT_EQ(d.IsRawLogging(), 1);
    b.rx.refused.clear();
    EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("S0010")), 1);
    // The stop sentence leaves the name field empty although a name was passed.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,LOG,0,0,0,1,0,,,0,0", "$PTVQS,LOG,0,0,0,1,0,,,0,0"}));
}

TEST(TolvaneLineFiles, OccupationMarks)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.MarkOccupation(0, "P1", ""), 1);
    EXPECT_EQ(d.MarkOccupation(1, "P1", ""), 1);   // not logging
    EXPECT_TRUE(b.rx.sent().isEmpty());
    // The driver goes by this profile flag: with it at 0 the marks above returned 1 without
    // sending.
    b.config.WorkingProfile.RawLogging.Active = 1;
    EXPECT_EQ(d.MarkOccupation(1, "P1", "desc"), 1);
    EXPECT_EQ(d.MarkOccupation(0, "P1", ""), 1);
    // One sentence for two calls: mark 1 goes out without its description, and mark 0 succeeds
    // with nothing sent.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,POQ,1,P1,0,0"}));
    b.rx.refuse("$PTVQS,POQ,1,P2,0,0");
    EXPECT_EQ(d.MarkOccupation(1, "P2", ""), 0);
    EXPECT_EQ(d.MarkOccupation(1, "P,3", ""), 0);
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,POQ,1,P2,0,0"}));
}

TEST(TolvaneLineFiles, ListingComesInPages)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> pages;   // the answers to the first and then every further query
        Lines queries;
        QStringList files;
        // The second listing: the receiver's last answers repeat.
        QStringList again;
    };
    // In the second listing of the three-page case the first query gets A again with more to come;
    // the further query has used up its answers and repeats the last one, D, so the list is A and
    // D.
    const Case cases[] = {
        {"one page", {page(1, {"A", "B"})}, {kPage0}, {"A", "B"}, {"A", "B"}},
        {"three pages", {page(0, {"A"}), page(0, {"B", "C"}), page(1, {"D"})}, {kPage0, kPageN, kPageN},
         {"A", "B", "C", "D"}, {"A", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.rx.reply(kPage0, {c.pages.first()});
        if (c.pages.size() > 1)
            b.rx.reply(kPageN, c.pages.mid(1));
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.RequestFileList(), 1);
        EXPECT_EQ(b.rx.sent(), c.queries);
        EXPECT_EQ(fileNames(d), c.files);
        // A second listing starts afresh.
        EXPECT_EQ(d.RequestFileList(), 1);
        EXPECT_EQ(fileNames(d), c.again);
    }
}

TEST(TolvaneLineFiles, UnansweredPageKeepsWhatCame)
{
    Bench b;
    b.rx.reply(kPage0, {page(0, {"A", "B"})});
    b.rx.mute(kPageN);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Page one says that more follows and the next query meets silence, so the call fails, yet the
    // pending flag is down again.
    EXPECT_EQ(d.RequestFileList(), 0);
    EXPECT_EQ(d.m_DirListingPending.load(), 0);
    EXPECT_EQ(fileNames(d), (QStringList{"A", "B"}));
    QString name = QStringLiteral("kept");
    // The name is looked up through a new listing, which fails at the same silent page and leaves
    // the caller's text alone.
    EXPECT_EQ(d.GetRawLogFileName(&name), 0);
    EXPECT_EQ(name, u"kept");
}

TEST(TolvaneLineFiles, RawLogFileNameIsTheCurrentFile)
{
    Bench b;
    // Two answers to the same query, one for each call below; index 1 marks BASEA.
    b.rx.reply(kPage0, {page(1, {"A", "BASEA", "C"}, 1), page(1, {"A"})});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    QString name;
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, u"BASEA");
    // No file marked current: not logging.
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, u"");
}

TEST(TolvaneLineFiles, MemoryIsAskedTwiceWhateverTheAnswers)
{
    Bench b;
    b.rx.reply("$PTVQQ,MEM,0,200", {"$PTVQR,MEM,0,0,0,0,300,1000"});
    b.rx.mute("$PTVQQ,MST,0,200");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetMemoryInfo(), 1);
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQQ,MEM,0,200", "$PTVQQ,MST,0,200"}));
    std::uint64_t free = 0;
    EXPECT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    // Worked out from the last two fields of the MEM reply: 1000 - 300 = 700. The silent MST query
    // spoils neither this nor the result.
    EXPECT_EQ(free, 700u);
}

TEST(TolvaneLineFiles, OnlyListedFilesOrAllMayBeDeleted)
{
    struct Case
    {
        const char* name;
        int result;
        const char* sent;   // empty: nothing
    };
    // A lone * goes out as the receiver's own wild card, the bar. A listed name gets a bar as its
    // extension, so the delete is not limited to .m00.
    const Case cases[] = {
        {"*", 1, "$PTVQS,DEL,1,200,0,KVX\\|.|"},
        {"P001", 1, "$PTVQS,DEL,1,200,0,KVX\\P001.|"},
        {"P002", 0, ""},          // not in the list
        {"", 0, ""},
        {"P|01", 0, ""},          // a wild card
        {"..\\P001", 0, ""},      // another folder
        {"P0,1", 0, ""},          // a field break
        {"P*", 0, ""},
        {"P001\r", 0, ""},
    };
    Bench b;
    // P|01 is in the list, so its refusal below cannot come from a missing name.
    b.rx.reply(kPage0, {page(1, {"P001", "P|01"})});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.RequestFileList(), 1);
    b.rx.sent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.DeleteFiles(c.name, 0), c.result);
        EXPECT_EQ(b.rx.sent(), std::strlen(c.sent) ? Lines{c.sent} : Lines{});
    }
    b.rx.refuse("$PTVQS,DEL,1,200,0,KVX\\P001.|");
    EXPECT_EQ(d.DeleteFiles("P001", 0), 0);
}

} // namespace
