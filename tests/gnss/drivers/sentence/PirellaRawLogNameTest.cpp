// The raw-log name both Pirella generations report: the driver's own file
// list is asked for, and only a successful listing replaces the name.

#include <gtest/gtest.h>

#include <vector>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

struct ListedFile {
    const char* name;
    int current;
};

// A driver whose listing is a fixed answer; counts how often it was asked.
class ListingDriver : public G2Base
{
public:
    int RequestFileList() override
    {
        ++requests;
        m_FileList.RemoveAllFiles();
        // Stored first: storing a name re-flags the files already listed.
        m_FileList.SetCurrentFile(QString::fromLatin1(stored));
        for (const ListedFile& l : files) {
            G2DataFile f;
            f.m_Name = QString::fromLatin1(l.name);
            f.m_Current = l.current;
            m_FileList.AddFile(f);
        }
        return result;
    }

    int result = 1;
    std::vector<ListedFile> files;
    const char* stored = "";
    int requests = 0;
};

TEST(PirellaRawLogName, TheNameFollowsTheListing)
{
    struct Case {
        const char* what;
        int result;
        std::vector<ListedFile> files;
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"flagged file", 1, {{"OLD1", 0}, {"LOG2", 1}, {"OLD3", 0}}, "STORED", "LOG2"},
        {"nothing flagged: the stored name", 1, {{"OLD1", 0}, {"OLD3", 0}}, "STORED", "STORED"},
        {"nothing flagged or stored: not logging", 1, {{"OLD1", 0}}, "", ""},
        {"empty disk", 1, {}, "", ""},
        {"failed listing keeps the name", 0, {{"LOG2", 1}}, "", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListingDriver d;
        d.result = c.result;
        d.files = c.files;
        d.stored = c.stored;
        QString name = QStringLiteral("before");
        EXPECT_EQ(pirella::GetRawLogFileName(d, &name), c.result);
        EXPECT_EQ(name, QString::fromLatin1(c.expected));
        EXPECT_EQ(d.requests, 1);
    }
}

TEST(PirellaRawLogName, TheListingsResultIsPassedOnWithoutAName)
{
    ListingDriver d;
    d.files = {{"LOG2", 1}};
    for (int result : {0, 1, 2}) {
        d.result = result;
        EXPECT_EQ(pirella::GetRawLogFileName(d, nullptr), result);
    }
    EXPECT_EQ(d.requests, 3);
}

} // namespace
