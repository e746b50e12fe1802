// The newer Tolvane driver's logging on the receiver against a scripted
// receiver: the file listing's pages, the logging state read back, the
// start and stop sentences, occupation marks and the names a delete takes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "tools/IniConfig.h"
#include "Tolvane2Bench.h"

namespace {

using namespace tolvanetest;

const QByteArray kDir104First = "$PTVQQ,DIR,0,200,4,104,0,";
const QByteArray kDir104Next = "$PTVQQ,DIR,0,200,4,104,1,";
const QByteArray kDir126First = "$PTVQQ,DIR,0,200,4,126,0,";

QStringList names(const G2DataFileList& list)
{
    QStringList out;
    for (int i = 0; i < list.GetFileCount(); ++i)
        out.append(list.GetFile(i)->m_Name);
    return out;
}

TEST(Tolvane2Logging, FileListIsReadPageByPage)
{
    struct Case
    {
        const char* name;
        std::function<void(Receiver&)> script;
        int result;
        QStringList files;
        int pages104;   // DIR queries of type 104
        bool asked126;
    };
    const QByteArray page1 = "$PTVQR,DIR,0,2,104,A.m00,12345,101500,141012,104,B.m00,2000,101600,141012";
    const QByteArray page2 = "$PTVQR,DIR,1,1,104,C.m00,999,235959,311212";
    const QByteArray rinex = "$PTVQR,DIR,1,1,126,site1.24o,5000,120000,010124";
    const Case cases[] = {
        {"two pages and the RINEX files",
         [&](Receiver& rx) {
             rx.reply(kDir104First, {page1});
             rx.reply(kDir104Next, {page2});
             rx.reply(kDir126First, {rinex});
         },
         1, {"A.m00", "B.m00", "C.m00", "site1.24o"}, 2, true},
        {"second page refused: the first one stays, no RINEX listing",
         [&](Receiver& rx) {
             rx.reply(kDir104First, {page1});
             rx.refuse(kDir104Next);
         },
         0, {"A.m00", "B.m00"}, 2, false},
        {"a receiver that never marks the last page",
         [&](Receiver& rx) { rx.reply(kDir104First, {"$PTVQR,DIR,0,0"}); rx.reply(kDir104Next, {"$PTVQR,DIR,0,0"}); },
         0, {}, 64, false},
        {"memory query refused", [&](Receiver& rx) { rx.refuse("$PTVQQ,MST,0,200"); }, 0, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        c.script(b.rx);
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        G2DataFile old;
        old.m_Name = QStringLiteral("gone.m00");
        d.m_FileList.AddFile(old);
        EXPECT_EQ(d.RequestFileList(), c.result);
        EXPECT_EQ(names(d.m_FileList), c.files);
        const Lines sent = b.rx.sent();
        EXPECT_EQ(sent.first(), "$PTVQQ,MST,0,200");
        EXPECT_EQ(sent.count(kDir104First) + sent.count(kDir104Next), c.pages104);
        EXPECT_EQ(sent.contains(kDir126First), c.asked126);
        EXPECT_EQ(d.m_DirListingPending.load(), 0);
        // The output runs again.
        EXPECT_TRUE(sent.contains("$PTVQQ,TPV,0,4,0"));
        d.StopOutput();
    }
}

TEST(Tolvane2Logging, LoggingStateIsReadBack)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> log, rol;
        const char* file;
        int rinex;
    };
    const Case cases[] = {
        {"raw logging", {"$PTVQR,LOG,1,0,0,0,0,site1.m00"}, {}, "site1.m00", 0},
        {"RINEX logging", {"$PTVQR,LOG,0"}, {"$PTVQR,ROL,1,1"}, "RINEX", 1},
        {"nothing logs", {"$PTVQR,LOG,0"}, {"$PTVQR,ROL,1,0"}, "", 0},
        {"both queries refused", {"$PTVQR,ACK,LOG,3"}, {"$PTVQR,ACK,ROL,3"}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.rx.reply("$PTVQQ,LOG,0,200", c.log);
        if (!c.rol.isEmpty())
            b.rx.reply("$PTVQQ,ROL,0,200,1", c.rol);
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_RinexLogging = 1;
        QString name = QStringLiteral("stale");
        EXPECT_EQ(d.GetRawLogFileName(&name), 1);
        EXPECT_EQ(name, QLatin1String(c.file));
        EXPECT_EQ(d.SupportsOccupationNames(), c.rinex);
    }
}

TEST(Tolvane2Logging, StartSentenceByKindAndRate)
{
    struct Case
    {
        const char* name;
        int kind, rate, profileMode;
        const char* file;
        const char* refuse;
        const char* start;     // empty: none sent
        int result, rinex;
        bool antenna;
    };
    const Case cases[] = {
        {"RINEX, a rate without a code", 2, 2048, 4, "", nullptr, "$PTVQS,ROL,1,,0,1,Observer,Agency,0", 1, 1, false},
        {"RINEX with occupations on a reference", 4, 128, 16, "", nullptr, "$PTVQS,ROL,1,10,1,1,Observer,Agency,0", 1,
         1, true},
        {"RINEX with occupations on a rover", 4, 1, 4, "", nullptr, "$PTVQS,ROL,1,150,1,1,Observer,Agency,0", 1, 1,
         false},
        {"raw", 1, 2, 4, "site1", nullptr, "$PTVQS,LOG,1,0,0,0,0,site1,0,0,0", 1, 0, false},
        {"raw, refused", 1, 1024, 4, "site1", "$PTVQS,LOG,15,0,0,0,0,site1,0,0,0",
         "$PTVQS,LOG,15,0,0,0,0,site1,0,0,0", 0, 0, false},
        {"memory query refused", 2, 2, 4, "", "$PTVQQ,MST,0,200", "", 0, 0, false},
        {"file name with a comma", 1, 2, 4, "a,b", nullptr, "", 0, 0, false},
        {"file name with a line break", 1, 2, 4, "a\r\n$PTVQS,PWR,0", nullptr, "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.config.WorkingProfile.Mode = c.profileMode;
        if (c.refuse)
            b.rx.refuse(c.refuse);
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartRawLoggingWithNote(QString::fromLatin1(c.file), c.rate, c.kind), c.result);
        const Lines sent = b.rx.sent();
        const bool started = std::any_of(sent.begin(), sent.end(), [](const QByteArray& s) {
            return s.startsWith("$PTVQS,ROL,") || s.startsWith("$PTVQS,LOG,");
        });
        if (*c.start) {
            EXPECT_TRUE(sent.contains(c.start)) << text(sent);
            EXPECT_EQ(d.SupportsOccupationNames(), c.rinex);
        } else {
            EXPECT_FALSE(started) << text(sent);
        }
        EXPECT_EQ(std::any_of(sent.begin(), sent.end(), [](const QByteArray& s) { return s.startsWith("$PTVQS,AHT"); }),
                  c.antenna);
        d.StopOutput();
    }
}

TEST(Tolvane2Logging, ReferenceThatTransmitsRefusesTheStopWithAMessage)
{
    struct Case
    {
        int instrument, linkUp;
        int result;
        bool told;
    };
    const Case cases[] = {{16, 1, 0, true}, {16, 0, 1, false}, {4, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument * 10 + c.linkUp);
        Bench b;
        b.instrument = c.instrument;
        QStringList shown;
        driverServices().showMessage = [&](const QString& title, const QString& t, int, int) { shown << title << t; };
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_AlertFlag = c.linkUp;
        EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("site1")), c.result);
        driverServices().showMessage = nullptr;
        const Lines sent = b.rx.sent();
        if (c.told) {
            ASSERT_EQ(shown.size(), 2);
            EXPECT_EQ(shown[0], G2Text(26804));
            EXPECT_TRUE(shown[1].startsWith(u"Raw data logging cannot be stopped while real time corrections"));
            EXPECT_TRUE(sent.isEmpty()) << text(sent);
        } else {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(text(sent), text({"$PTVQS,LOG,0,0,0,0,0,,0,0,0", "$PTVQS,ROL,1,0,1,1,Observer,Agency,0"}));
        }
    }
}

TEST(Tolvane2Logging, OccupationMarks)
{
    struct Case
    {
        const char* name;
        int type, rinex;
        const char* id;
        Lines expected; // "%H" stands for the antenna height
        int result;
    };
    const Case cases[] = {
        {"begin, RINEX, named", 0, 1, "PT7", {"$PTVQS,ROL,6,PT7,%H,0", "$PTVQS,POB"}, 1},
        {"begin, RINEX, no name", 0, 1, nullptr, {"$PTVQS,POB"}, 1},
        {"begin, raw, named", 0, 0, "PT7", {"$PTVQS,POB"}, 1},
        {"end, named", 1, 1, "PT7", {"$PTVQS,POE,PT7,%H,0"}, 1},
        {"end, no name", 1, 1, nullptr, {}, 1},
        {"cancel", 2, 1, "PT7", {"$PTVQS,POQ,0"}, 1},
        {"unknown type", 7, 1, "PT7", {}, 1},
        {"name with a comma", 0, 1, "PT,7", {}, 0},
    };
    Bench b;
    const QByteArray height = QByteArray::number(b.config.GetAntennaHeight(2), 'f', 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_RinexLogging = c.rinex;
        EXPECT_EQ(d.MarkOccupation(c.type, c.id, nullptr), c.result);
        Lines expected;
        for (QByteArray e : c.expected)
            expected.append(e.replace("%H", height));
        EXPECT_EQ(text(b.rx.sent()), text(expected));
    }
    // A refused begin fails.
    b.rx.refuse("$PTVQS,POB");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.MarkOccupation(0, nullptr, nullptr), 0);
}

TEST(Tolvane2Logging, DeleteTakesEverythingOrAListedPlainName)
{
    struct Case
    {
        const char* name;
        Lines expected;
        int result;
    };
    const Case cases[] = {
        {"site1.m00", {"$PTVQS,DEL,4,200,0,KVX\\Default\\site1.m00"}, 1},
        {"site1.24o", {"$PTVQS,DEL,4,200,0,Data\\Gps\\Rinex\\site1.24o"}, 1},
        {"*", {"$PTVQS,DEL,4,200,0,KVX\\Default\\|.|", "$PTVQS,DEL,4,200,0,Data\\Gps\\Rinex\\|.|"}, 1},
        {"site2.m00", {}, 0},          // not on the receiver
        {"*.m00", {}, 0},
        {"|.|", {}, 0},
        {"..\\site1.m00", {}, 0},
        {"Rinex/site1.24o", {}, 0},
        {"site1.m00,x", {}, 0},
        {"a|b.m00", {}, 0},            // listed, but widens the mask
        {"site1.m00\r\n$PTVQS,PWR,0", {}, 0},
        {"", {}, 0},
    };
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        for (const char* listed : {"site1.m00", "site1.24o", "a|b.m00"}) {
            G2DataFile f;
            f.m_Name = QString::fromLatin1(listed);
            d.m_FileList.AddFile(f);
        }
        EXPECT_EQ(d.DeleteFiles(c.name, -1), c.result);
        EXPECT_EQ(text(b.rx.sent()), text(c.expected));
    }
    // The session folder is a setting; a refused delete of one file fails.
    config_setItemValue(QStringLiteral("Tolvane2"), QStringLiteral("RawSessionFolder"), QStringLiteral("Sess2"));
    b.rx.refuse("$PTVQS,DEL,4,200,0,KVX\\Sess2\\site1.m00");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    G2DataFile f;
    f.m_Name = QStringLiteral("site1.m00");
    d.m_FileList.AddFile(f);
    EXPECT_EQ(d.DeleteFiles("site1.m00", 0), 0);
    EXPECT_EQ(b.rx.sent(), Lines{"$PTVQS,DEL,4,200,0,KVX\\Sess2\\site1.m00"});
    config_setItemValue(QStringLiteral("Tolvane2"), QStringLiteral("RawSessionFolder"), QString());
}

} // namespace
