// The Pyrlo receiver's drive on a scripted receiver: listings of
// A:\datalog, the logging status, the drive's space, formatting, raw logging
// to FH1 and deleting files around the one being logged to.

#include <gtest/gtest.h>

#include "PyrloTestSupport.h"
#include "gnss/core/G2Texts.h"

using namespace pyrlo;

namespace {

// Runs the driver against a receiver whose replies each test scripts under the exact command line
// that asks for them. A test scripts the replies, opens the driver, calls it and waits for synced
// before it reads what the receiver got. Several tests compare the whole sequence of command
// lines, so an extra, lost or reordered command fails them. Other results come from return values,
// the driver's file list and the message boxes gathered in Told. The status reply test needs no
// receiver: it feeds single lines straight into the driver's wait.
constexpr std::uint32_t kModelRadio = 0x20000001, kModelSerial = 0x20000002;

const Lines kStop = {"[OUTPUT]PVT1B,OFF", "[OUTPUT]ZRSTATUS1B,OFF"};
// Brings the two outputs back in reverse order. The field after the interval, where raw logging
// puts FH1, stays empty here.
const Lines kStart = {"[OUTPUT]ZRSTATUS1B,ONTIME,1,", "[OUTPUT]PVT1B,ONTIME,1,"};
// The full exchange of one listing. The status query comes last because its answer decides whether
// the last file listed counts as the current one.
const Lines kListing = kStop + Lines{"[FSDRIVE]A:", "[FSCD]\"\\datalog\"", "[FSDIR]A:", "[LOGFILE]"} + kStart;

// Wraps file lines in the volume, folder and summary lines of a directory reply. Those carry the
// same [FSDIR] word as the files, so the driver has to tell them apart by content. The "2 File(s)"
// count is fixed whatever is passed in: three files must still give three entries.
QByteArray listing(const QList<QByteArray>& files)
{
    QByteArray r = "[FSDIR] Volume in drive A is PYRLO\r\n[FSDIR] Volume Serial Number is 1234-ABCD\r\n"
                   "[FSDIR] Directory of A:\\DATALOG\r\n[FSDIR]03/07/2012 14:05:09 <DIR> .\r\n";
    for (const QByteArray& f : files)
        r += f + "\r\n";
    // The Dir(s) line has to come last, since it is the one that ends the driver's wait for a
    // listing.
    return r + "[FSDIR]   2 File(s) 4096 bytes\r\n[FSDIR]   0 Dir(s) 1000000 bytes free";
}

} // namespace

TEST(PyrloLogging, ListingFillsTheFileListAndNamesTheCurrentFile)
{
    struct Case
    {
        const char* name;
        QByteArray dir, status;
        int result;
        QStringList names;
        QString current;
        // 1 only when a current file was found; a listing that worked on a stopped drive still
        // gives 0 here.
        int nameResult;
        // Expected for one listing; only the case without a drive overrides it, as the status
        // query is then left out while the outputs are still restarted.
        Lines lines = kListing;
    };
    const QByteArray files = listing({"[FSDIR]03/07/2012 14:05:09 2048 LOG1.DAT",
                                      "[FSDIR]12/31/2012 23:59:59 0 EMPTY.DAT",
                                      "[PIOFSDIR]03/08/2012 09:00:00 3221225472 LOG2.DAT"});
    // RUNNING makes the last accepted entry the current file. In the relayed case month 00 and the
    // 300-character name are dropped, so LOG1.DAT becomes the last entry and thus the current one.
    // EMPTY.DAT shows that a size of 0 does not drop a file.
    const Case cases[] = {
        {"logging to the last file listed", files, "[LOGFILE]A: RUNNING", 1,
         {"LOG1.DAT", "EMPTY.DAT", "LOG2.DAT"}, "LOG2.DAT", 1},
        {"stopped: no current file", files, "[LOGFILE]A: STOPPED", 1, {"LOG1.DAT", "EMPTY.DAT", "LOG2.DAT"},
         "<auto-name>", 0},
        {"an error: no current file", files, "[LOGFILE]A: ERROR", 1, {"LOG1.DAT", "EMPTY.DAT", "LOG2.DAT"},
         "<auto-name>", 0},
        {"relayed lines that keep their word, a bad date and a name past its bound",
         listing({"[PIOFSDIR][FSDIR]03/07/2012 14:05:09 2048 LOG1.DAT", "[FSDIR]00/07/2012 14:05:09 2048 NODATE.DAT",
                  "[FSDIR]03/07/2012 14:05:09 2048 " + QByteArray(300, 'N')}),
         "[LOGFILE]A: RUNNING", 1, {"LOG1.DAT"}, "LOG1.DAT", 1},
        {"no drive", "[FSDIR]DRIVE NOT SELECTED", "[LOGFILE]A: RUNNING", 0, {}, "", 0,
         kStop + Lines{"[FSDRIVE]A:", "[FSCD]\"\\datalog\"", "[FSDIR]A:"} + kStart},
    };
    for (const Case& c : cases) {
        Bench b(kModelSerial);
        b.pyrlo.replies["[FSDIR]A:"] = {c.dir};
        b.pyrlo.replies["[LOGFILE]"] = {c.status};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(d.RequestFileList(), c.result) << c.name;
        QStringList names;
        for (int i = 0; i < d.m_FileList.GetFileCount(); ++i)
            names.append(d.m_FileList.GetFile(i)->m_Name);
        EXPECT_EQ(names, c.names) << c.name;
        // A marker that no case expects back: the name must be written even when the call returns
        // 0, as "<auto-name>" or, without a drive, as an empty string.
        QString name = QStringLiteral("unchanged");
        EXPECT_EQ(d.GetRawLogFileName(&name), c.nameResult) << c.name;
        EXPECT_EQ(name, c.current) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        // Twice the lines, because asking for the current name runs a complete listing of its own
        // instead of using the one just fetched.
        EXPECT_EQ(b.lines(), c.lines + c.lines) << c.name;
    }
    // The first entry as listed: 2 KiB on the 7th of March at 14:05:09; the
    // one of 3 GiB in 64 bits.
    Bench b(kModelSerial);
    b.pyrlo.replies["[FSDIR]A:"] = {files};
    b.pyrlo.replies["[LOGFILE]"] = {"[LOGFILE]A: RUNNING"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.RequestFileList(), 1);
    ASSERT_EQ(d.m_FileList.GetFileCount(), 3);
    const G2DataFile& f = *d.m_FileList.GetFile(0);
    EXPECT_EQ(f.m_Size, 2);
    EXPECT_EQ(f.m_DateTime.GetYear(), 2012);
    EXPECT_EQ(f.m_DateTime.GetMonth(), 3);
    EXPECT_EQ(f.m_DateTime.GetDay(), 7);
    EXPECT_EQ(f.m_DateTime.GetHour(), 14);
    EXPECT_EQ(f.m_DateTime.GetMinute(), 5);
    EXPECT_EQ(f.m_DateTime.GetSecond(), 9);
    EXPECT_EQ(f.m_Current, 0);
    // Sizes are kept in KiB: 3221225472 / 1024 = 3145728. The byte count is past 2147483647, so it
    // would not survive a signed 32-bit parse.
    EXPECT_EQ(d.m_FileList.GetFile(2)->m_Size, 3145728);
    EXPECT_EQ(d.m_FileList.GetFile(2)->m_Current, 1);
}

TEST(PyrloLogging, StatusRepliesOfTheDriveAskedFor)
{
    Driver d;
    // An acknowledgement such as "[OK]LOGFILE" does not end a wait; the status line that follows
    // does. A line about drive B, an interim state such as STARTING, an empty status or a drive
    // line without its total also leaves the wait open. ERROR and an unselected drive end it as
    // failures.
    const struct
    {
        const char* pending;
        const char* reply;
        int verdict; // -1: the wait goes on
    } cases[] = {
        {"[LOGFILE]A:,STOP", "[LOGFILE]B: RUNNING", -1},
        {"[LOGFILE]A:,STOP", "[LOGFILE]A: STOPPED", 0},
        {"[LOGFILE]A:,START", "[LOGFILE]A: RUNNING \"LOG2.DAT\"", 0},
        {"[LOGFILE]A:,START", "[OK]LOGFILE", -1},
        {"[LOGFILE]A:,START", "[LOGFILE]A: ERROR", 1},
        {"[LOGFILE]", "[LOGFILE]A: STARTING", -1},
        {"[LOGFILE]", "[LOGFILE]A:", -1},
        {"[FSFORMAT]A:,FAT", "[OK]FSFORMAT", -1},
        {"[FSFORMAT]A:,FAT", "[FSFORMAT]A: \"FORMATTING 40%\"", -1},
        {"[FSFORMAT]A:,FAT", "[FSFORMAT]A: \"FORMATTING DONE\"", 0},
        {"[FSDRIVE]A:", "[FSDRIVE]B:,FREE:10 KB,TOTAL:20 KB", -1},
        {"[FSDRIVE]", "[FSDRIVE]A:,FREE:10 KB", -1},
        {"[FSDIR]A:", "[PIOFSDIR] 0 Dir(s) 1 bytes free", 0},
        {"[FSDIR]A:", "[FSDIR]DRIVE NOT SELECTED", 1},
    };
    for (const auto& c : cases) {
        // One driver serves all cases, so each pend has to replace a wait that the case before may
        // have left open.
        d.pend(QByteArray(c.pending) + "\r\n");
        EXPECT_EQ(d.feed(c.reply), c.verdict) << c.pending << " / " << c.reply;
    }
}

TEST(PyrloLogging, DriveSpaceBothWaysAndPastFourGibibytes)
{
    Bench b(kModelSerial);
    // The replies are used in turn: the first query gets the figures, the second a refusal. The
    // total is 2^32 KB, which would become 0 if cut to 32 bits.
    b.pyrlo.replies["[FSDRIVE]"] = {"[FSDRIVE]A:,FREE:1953088 KB,TOTAL:4294967296 KB", "[??]"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetMemoryInfo(), 1);
    std::uint64_t free = 0, total = 0;
    ASSERT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    ASSERT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
    EXPECT_EQ(free, 1953088u);
    EXPECT_EQ(total, 4294967296ull);
    EXPECT_EQ(d.GetMemoryInfo(), 0);
}

TEST(PyrloLogging, FormatEndsOnlyOnAnAnsweredStatus)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> format, status;
        int result;
        // Queries stop at the first one answered and give up after five. A refused format is still
        // followed by a query, yet the result stays 0.
        int statusQueries;
    };
    const Case cases[] = {
        {"done and answered", {"[OK]FSFORMAT\r\n[FSFORMAT]A: \"FORMATTING 50%\"\r\n[FSFORMAT]A: \"FORMATTING DONE\""},
         {"[LOGFILE]A: STOPPED"}, 1, 1},
        {"answered at the third query", {"[FSFORMAT]A: \"FORMATTING DONE\""}, {"[??]", "[??]", "[LOGFILE]A: STOPPED"}, 1,
         3},
        {"refused", {"[??]"}, {"[LOGFILE]A: STOPPED"}, 0, 1},
        {"silent receiver", {""}, {""}, 0, 5},
        {"every query refused", {"[FSFORMAT]A: \"FORMATTING DONE\""}, {"[??]"}, 0, 5},
    };
    for (const Case& c : cases) {
        // Declared before the bench and the driver, so it is destroyed after both and outlives any
        // box they raise.
        Told boxes;
        Bench b(kModelSerial);
        b.pyrlo.replies["[FSFORMAT]A:,FAT"] = c.format;
        b.pyrlo.replies["[LOGFILE]"] = c.status;
        Driver d(&b.config);
        // The silent case sits through the format wait and five status waits, so both are set to 1
        // before the driver is used.
        d.m_FileWaits.Format = 1;
        d.m_FileWaits.Status = 1;
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(d.FormatMemory(), c.result) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.rx.timesReceived("[LOGFILE]"), c.statusQueries) << c.name;
        // Only the first case reports progress. Each quoted text reaches the user without its
        // quotes, in the order received.
        if (c.format.first().contains("50%")) {
            std::lock_guard<std::mutex> g(boxes.lock);
            EXPECT_EQ(boxes.waits, (QStringList{QStringLiteral("FORMATTING 50%"), QStringLiteral("FORMATTING DONE")}));
        }
    }
}

TEST(PyrloLogging, RawLoggingDirectsTheMessageSetToTheFile)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        // 2 asks for 10 Hz and 16 for one record a second.
        int rateCode;
        QString rates;
        const char* interval;
        bool limited;
    };
    // The interval is the slower of what is asked and what the rate option allows: 10 Hz on a 5 Hz
    // receiver gives 1 / 5 = 0.20 s. "n/a" sets no limit, so 10 Hz stays at 0.10.
    const Case cases[] = {
        {"a 5 Hz receiver asked for 10 Hz", kModelSerial, 2, QStringLiteral("5Hz / 5Hz"), "0.20", true},
        {"a 20 Hz receiver at 1 s, with the radio model's battery and card", kModelRadio, 16,
         QStringLiteral("20Hz / 20Hz"), "1.00", false},
        {"a receiver with no rate option at 10 Hz", kModelSerial, 2, QStringLiteral("n/a"), "0.10", false},
    };
    for (const Case& c : cases) {
        Told boxes;
        Bench b(c.model);
        b.pyrlo.replies["[LOGFILE]A:,START"] = {"[OK]LOGFILE\r\n[LOGFILE]A: RUNNING"};
        Driver d(&b.config);
        d.m_Hardware.m_Options[5] = c.rates;
        ASSERT_TRUE(b.open(d)) << c.name;
        // The file name passed in appears in none of the expected commands.
        EXPECT_EQ(d.StartRawLogging("ignored", c.rateCode, 0), 1) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        const QByteArray i = c.interval;
        // FH1 is cleared before logging starts, and the message set is directed there only after
        // the start and a status query.
        Lines want = kStop + Lines{"[OUTPUT]NONE,,,FH1", "[LOGFILE]A:,START", "[LOGFILE]", "[OUTPUT]EPHEM1B,ONCE,,FH1",
                                   "[OUTPUT]EPHEM1B,ONCHANGE,,FH1", "[OUTPUT]ALM1B,ONCE,,FH1",
                                   "[OUTPUT]ALM1B,ONCHANGE,,FH1", "[OUTPUT]PVT1B,ONTIME," + i + ",FH1",
                                   "[OUTPUT]MEAS1B,ONTIME," + i + ",FH1", "[OUTPUT]CHNLSTATUS1B,ONTIME," + i + ",FH1",
                                   "[OUTPUT]ECHODGPSB,ONCHANGE,,FH1", "[OUTPUT]MSGPRODUCTINFO,ONTIME,60,FH1",
                                   "[OUTPUT]MSGVERSION,ONTIME,60,FH1", "[OUTPUT]RTKSTATUS1B,ONTIME," + i + ",FH1",
                                   "[OUTPUT]RADIOSTAT,ONTIME,10,FH1", "[OUTPUT]A2DA,ONCHANGE,,FH1",
                                   "[OUTPUT]BASEINFOA,ONCHANGE,,FH1", "[OUTPUT]NAVSTATUSA,ONCHANGE,,FH1",
                                   "[OUTPUT]PANICA,ONCHANGE,,FH1"};
        if (c.model == kModelRadio)
            want += Lines{"[OUTPUT]BATSTAT,ONTIME,30,FH1", "[OUTPUT]SDCARD,ONCHANGE,,FH1"};
        want += Lines{"[OUTPUT]ZRSTATUS1B,ONTIME," + i + ",FH1", "[OUTPUT]TXRXINFOA,ONTIME," + i + ",FH1"};
        // A listing runs inside the logging dialogue with its own stop and start, so the outputs
        // are started twice at the end: once by the listing, once by the outer call.
        want += kListing + kStart;
        EXPECT_EQ(b.lines(), want) << c.name;
        std::lock_guard<std::mutex> g(boxes.lock);
        if (c.limited) {
            ASSERT_EQ(boxes.shown.size(), 1) << c.name;
            EXPECT_EQ(boxes.shown[0].first, G2Text(26804));
            EXPECT_EQ(boxes.shown[0].second, G2Text(93225).arg(5));
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.name;
        }
    }
}

TEST(PyrloLogging, RefusedStartTellsTheUser)
{
    // Either refusal must end the start before the first message of the set is sent, with 0
    // returned and exactly one box shown.
    for (const char* refused : {"[OUTPUT]NONE,,,FH1", "[LOGFILE]A:,START"}) {
        Told boxes;
        Bench b(kModelSerial);
        b.pyrlo.replies[refused] = {"[??]"};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartRawLogging("", 16, 0), 0) << refused;
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.rx.timesReceived("[OUTPUT]EPHEM1B,ONCE,,FH1"), 0) << refused;
        std::lock_guard<std::mutex> g(boxes.lock);
        ASSERT_EQ(boxes.shown.size(), 1) << refused;
        EXPECT_EQ(boxes.shown[0].second, G2Text(35578));
    }
}

TEST(PyrloLogging, DeletingSparesTheFileBeingLoggedTo)
{
    struct Case
    {
        const char* name;
        QByteArray status;
        QByteArray asked;
        // Sparing the current file still counts as success: the result is 1 and a box tells the
        // user.
        int result;
        Lines deletes;
        bool told;
    };
    const QByteArray three = listing({"[FSDIR]03/07/2012 14:05:09 2048 LOG1.DAT",
                                      "[FSDIR]03/07/2012 15:05:09 2048 LOG2.DAT",
                                      "[FSDIR]03/07/2012 16:05:09 2048 LOG3.DAT"});
    // Names go out quoted and in lower case. A quote would close the argument early, a slash or
    // backslash would lead out of the folder, and a line feed would begin a second command, here a
    // format. Such names give 0 with no delete and no box.
    const Case cases[] = {
        {"all while logging to the last", "[LOGFILE]A: RUNNING", "*", 1,
         {"[FSDELETE]\"log1.dat\"", "[FSDELETE]\"log2.dat\""}, true},
        {"all while stopped", "[LOGFILE]A: STOPPED", "*", 1,
         {"[FSDELETE]\"log1.dat\"", "[FSDELETE]\"log2.dat\"", "[FSDELETE]\"log3.dat\""}, false},
        {"the current file by name", "[LOGFILE]A: RUNNING", "LOG3.DAT", 1, {}, true},
        {"another file by name", "[LOGFILE]A: RUNNING", "LOG1.DAT", 1, {"[FSDELETE]\"log1.dat\""}, false},
        {"a name that would end the quotes", "[LOGFILE]A: STOPPED", "a\"b", 0, {}, false},
        {"a name into another folder", "[LOGFILE]A: STOPPED", "..\\LOG1.DAT", 0, {}, false},
        {"a name with a slash", "[LOGFILE]A: STOPPED", "X/LOG1.DAT", 0, {}, false},
        {"a name with a line feed", "[LOGFILE]A: STOPPED", "LOG1.DAT\n[FSFORMAT]A:,FAT", 0, {}, false},
    };
    for (const Case& c : cases) {
        Told boxes;
        Bench b(kModelSerial);
        b.pyrlo.replies["[FSDIR]A:"] = {three};
        b.pyrlo.replies["[LOGFILE]"] = {c.status};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(d.DeleteFiles(c.asked.constData(), -1), c.result) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        // The listing precedes every outcome, even a refused name, because it tells which file is
        // being logged to.
        EXPECT_EQ(b.lines(), kListing + c.deletes) << c.name;
        std::lock_guard<std::mutex> g(boxes.lock);
        if (c.told) {
            ASSERT_EQ(boxes.shown.size(), 1) << c.name;
            EXPECT_EQ(boxes.shown[0].first, G2Text(93224));
            EXPECT_EQ(boxes.shown[0].second, G2Text(93223));
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.name;
        }
    }
    // Nothing listed: nothing to delete.
    Bench b(kModelSerial);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.DeleteFiles("*", -1), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), kListing);
}

TEST(PyrloLogging, AutoStartAndStop)
{
    Bench b(kModelSerial);
    // Only the bare query uses these replies; the ON and OFF commands are different lines. The
    // first query therefore reads 1 although OFF was set just before: the value comes from the
    // receiver, not from the last setting.
    b.pyrlo.replies["[LOGFILEAUTOSTART]"] = {"[LOGFILEAUTOSTART]ON", "[??]"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetLoggingAutoStart(1), 1);
    EXPECT_EQ(d.SetLoggingAutoStart(0), 1);
    int on = -1;
    EXPECT_EQ(d.GetLoggingAutoStart(&on), 1);
    EXPECT_EQ(on, 1);
    on = -1;
    // Refused: the last known setting is still written out.
    EXPECT_EQ(d.GetLoggingAutoStart(&on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(d.StopRawLogging(), 1);
    ASSERT_TRUE(b.synced(d));
    // Neither the autostart commands nor the stop are wrapped in the switching off and on of
    // outputs that surrounds a listing.
    EXPECT_EQ(b.lines(), (Lines{"[LOGFILEAUTOSTART]ON", "[LOGFILEAUTOSTART]OFF", "[LOGFILEAUTOSTART]",
                                "[LOGFILEAUTOSTART]", "[LOGFILE]A:,STOP"}));
}
