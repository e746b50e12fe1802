// The older Tolvane driver's reply parser, frame by frame: which reply ends
// which waiting command with which verdict, and what each reply leaves in
// the published record, the hardware texts, the memory and the file list.

#include <gtest/gtest.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "TolvaneLineBench.h"

namespace {

using namespace tolvaneline;

// Besides these two, a verdict of 0 ends the wait as a success and 1 ends it as a refusal. kNone
// means that the reply was read but settled nothing for the waiting sentence; kNotTaken means that
// the parser did not accept it.
constexpr int kNotTaken = -1, kNone = 2;

G2Data published(G2Tolvane& d)
{
    G2Data out;
    // EXPECT, not ASSERT: GoogleTest's fatal assertions need a function that returns void, and
    // this one returns the record.
    EXPECT_EQ(d.GetData(out), 1);
    return out;
}

TEST(TolvaneLineReplies, EachReplyEndsOnlyTheWaitOfItsOwnWord)
{
    struct Case
    {
        const char* waiting;
        const char* reply;
        int verdict;
    };
    // For ACK,CFG only the code 0 is a success: another number, a missing code and a non-number
    // all refuse. RTK also succeeds with 10, and ACK,TPV with 4, the receiver's way to say that it
    // has no position at present.
    const Case cases[] = {
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG,0", 0},
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG,3", 1},
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG", 1},
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,CFG,x", 1},
        // Read, but another word: the waiting sentence keeps waiting.
        {"$PTVQS,CFG,64,1", "$PTVQR,ACK,PUR,0", kNone},
        {"", "$PTVQR,ACK,CFG,0", kNone},
        {"$PTVQQ,BAT,0,200", "$PTVQR,BAT,0,7,5,11,0,0,0", 0},
        {"$PTVQQ,INF,0,200,0,5", "$PTVQR,BAT,0,7,5,11,0,0,0", kNone},
        // A late poll answer does not end a set-up sentence's wait.
        {"$PTVQS,PUR,4", "$PTVQR,RTD,0", kNone},
        {"$PTVQS,RTK,2", "$PTVQR,RTK,0", 0},
        {"$PTVQS,RTK,2", "$PTVQR,RTK,10", 0},
        {"$PTVQS,RTK,2", "$PTVQR,RTK,3", 1},
        {"$PTVQQ,TPV,0,200,0", "$PTVQR,ACK,TPV,4", 0},
        {"$PTVQQ,TPV,0,200,0", "$PTVQR,ACK,TPV,5", 1},
        // No code: nothing decided, the query times out.
        {"$PTVQQ,TPV,0,200,0", "$PTVQR,ACK,TPV", kNotTaken},
        {"$PTVQQ,TPV,0,200,0", "$PTVQR,XYZ,1", kNotTaken},
        // Only the reply head counts for the data replies.
        {"$PTVQQ,BAT,0,200", "$PTVQX,BAT,0,7,5,11,0,0,0", kNotTaken},
    };
    CGPSConfig config;
    // One driver takes all rows in turn, so a verdict must come from the row's own waiting
    // sentence and not from what an earlier row left behind.
    Driver d(&config);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.waiting) + " <- " + c.reply);
        EXPECT_EQ(d.say(c.reply, c.waiting), c.verdict);
    }
}

TEST(TolvaneLineReplies, TpvWithOtherFieldCountsIsIgnored)
{
    CGPSConfig config;
    Driver d(&config);
    const QByteArray waiting = "$PTVQQ,TPV,0,200,0";
    EXPECT_EQ(d.say(tpv(100, 2, 0, ",0,0,14"), waiting), kNotTaken);      // 26 fields
    EXPECT_EQ(d.say(tpv(100, 2, 0, ",0,0,0,0,14"), waiting), kNotTaken);  // 28 fields
    // Latitude still at 0.0 shows that a reply with the wrong field count is dropped whole, before
    // any of its values reach the record.
    EXPECT_EQ(published(d).m_Position.m_Geod.m_Lat, 0.0);
    EXPECT_EQ(d.say(tpv(100), waiting), 0);
}

TEST(TolvaneLineReplies, TpvFillsThePositionLessTheAntennaHeight)
{
    CGPSConfig config;
    // Model and height are set before the expected value is worked out, because GetAntennaHeight
    // derives the offset from the profile.
    config.WorkingProfile.Antenna.Model = 100;
    config.WorkingProfile.Antenna.Height = 2.0;
    const double antenna = config.GetAntennaHeight(1);
    // With an offset near zero the height check below would pass even if the driver forgot to
    // subtract it.
    ASSERT_GT(antenna, 1.0);
    Driver d(&config);
    // The previous latency is static and outlives each driver. Without this reset, a late epoch in
    // an earlier test would turn the expected fixed solution into none.
    G2Tolvane::s_PreviousTpvLatency = 0;
    ASSERT_EQ(d.say(tpv(100), "$PTVQQ,TPV,0,200,0"), 0);
    const G2Data data = published(d);
    const G2DataPosition& p = data.m_Position;
    // Degrees and minutes become decimal degrees: 48 degrees 7.5 minutes is 48 + 7.5 / 60 =
    // 48.125, and 11 degrees 31.25 minutes west is -(11 + 31.25 / 60) = -11.52083.
    EXPECT_NEAR(p.m_Geod.m_Lat, 48.125, 1e-12);
    EXPECT_NEAR(p.m_Geod.m_Lon, -11.5208333333333, 1e-9);
    EXPECT_NEAR(p.m_Geod.m_Height, 514.25 - antenna, 1e-9);
    EXPECT_DOUBLE_EQ(p.m_AntennaHeight, antenna);
    EXPECT_EQ(p.m_SolutionType, G2SolRtkFixed);
    // The receiver reports knots and the record holds metres per second, so 10 knots become about
    // 5.144.
    EXPECT_NEAR(p.m_Speed, 10.0 * 0.5144444444444445, 1e-12);
    EXPECT_DOUBLE_EQ(p.m_Course, 45.5);
    EXPECT_DOUBLE_EQ(p.m_Geod.m_SdHeight, 0.020);
    EXPECT_NEAR(data.m_Satellites.m_Pdop, 1.0, 1e-12);
    EXPECT_EQ(data.m_Satellites.m_SatsUsed, 14);
    // No tilt on these receivers: never over its limit.
    EXPECT_EQ(p.m_TiltEnabled, 0);
    EXPECT_EQ(p.m_TiltOverLimit, 0);
}

TEST(TolvaneLineReplies, PositionTypesToSolutionTypes)
{
    // Types 253, 254 and 255 give the same solutions as 1, 2 and 3. The neighbours 0, 4, 5 and 251
    // check that other numbers fall through to no solution.
    const std::pair<int, int> cases[] = {
        {1, G2SolDifferential}, {253, G2SolDifferential}, {2, G2SolRtkFixed}, {254, G2SolRtkFixed},
        {3, G2SolAutonomous},   {255, G2SolAutonomous},   {4, G2SolNone},     {0, G2SolNone},
        {5, G2SolNone},         {251, G2SolNone},
    };
    CGPSConfig config;
    Driver d(&config);
    for (const auto& [type, solution] : cases) {
        SCOPED_TRACE(type);
        G2Tolvane::s_PreviousTpvLatency = 0;
        // No waiting sentence is given, so the verdict is kNone, yet the reply is still parsed and
        // published. Publishing does not depend on a query being open.
        ASSERT_EQ(d.say(tpv(100, type)), kNone);
        EXPECT_EQ(published(d).m_Position.m_SolutionType, solution);
    }
    // The invalid flag wins over the type.
    ASSERT_EQ(d.say(tpv(100, 2, 1)), kNone);
    EXPECT_EQ(published(d).m_Position.m_SolutionType, G2SolNone);
}

TEST(TolvaneLineReplies, ALateEpochAlsoSpoilsTheNextOne)
{
    CGPSConfig config;
    Driver d(&config);
    G2Tolvane::s_PreviousTpvLatency = 0;
    // An epoch keeps its solution only if its own latency and the one before are both at most
    // 1750. So 1750 after 0 passes, 1751 fails, the first 100 fails because it follows 1751, and
    // the second 100 passes because it follows 100.
    const std::pair<int, int> epochs[] = {
        {1750, G2SolRtkFixed}, {1751, G2SolNone}, {100, G2SolNone}, {100, G2SolRtkFixed}};
    for (const auto& [latency, solution] : epochs) {
        SCOPED_TRACE(latency);
        ASSERT_EQ(d.say(tpv(latency)), kNone);
        EXPECT_EQ(published(d).m_Position.m_SolutionType, solution);
    }
    // The latency is the driver's, not the object's: a new driver starts
    // with the one before it.
    ASSERT_EQ(d.say(tpv(1800)), kNone);
    Driver next(&config);
    ASSERT_EQ(next.say(tpv(100)), kNone);
    EXPECT_EQ(published(next).m_Position.m_SolutionType, G2SolNone);
}

TEST(TolvaneLineReplies, NoPositionAcknowledgementPublishesNoSolution)
{
    CGPSConfig config;
    Driver d(&config);
    G2Tolvane::s_PreviousTpvLatency = 0;
    // A fixed solution is published first, so that the none seen afterwards can only come from the
    // acknowledgement.
    ASSERT_EQ(d.say(tpv(100)), kNone);
    ASSERT_EQ(published(d).m_Position.m_SolutionType, G2SolRtkFixed);
    // The same reply ends a waiting TPV query with 0. Here nothing waits, so the verdict is kNone,
    // but the published solution is withdrawn all the same.
    EXPECT_EQ(d.say("$PTVQR,ACK,TPV,4"), kNone);
    EXPECT_EQ(published(d).m_Position.m_SolutionType, G2SolNone);
}

TEST(TolvaneLineReplies, BatteryLevels)
{
    CGPSConfig config;
    Driver d(&config);
    // A level counts in tenths, so 7 reads 70%. -1 stands for no battery, and 11 lies above the
    // full 10 and reads as an error.
    EXPECT_EQ(d.say("$PTVQR,BAT,0,7,-1,11,0,0,0", "$PTVQQ,BAT,0,200"), 0);
    EXPECT_EQ(d.m_Hardware.m_Battery[0], u"70%");
    EXPECT_EQ(d.m_Hardware.m_Battery[1], u"None");
    EXPECT_EQ(d.m_Hardware.m_Battery[2], u"Error");
    // Nine fields: not this reply.
    EXPECT_EQ(d.say("$PTVQR,BAT,0,3,3,3,0,0", "$PTVQQ,BAT,0,200"), kNotTaken);
    // A level of 3 would have shown 30%, so the old text proves that the short reply changed
    // nothing.
    EXPECT_EQ(d.m_Hardware.m_Battery[0], u"70%");
}

TEST(TolvaneLineReplies, CorrectionStatus)
{
    struct Case
    {
        const char* reply;
        double age;
        const char* format;
    };
    // The first value is the state: with 0, or with no value at all, age and format are cleared to
    // -1 and an empty text, and the query still succeeds. Otherwise 1500 milliseconds give an age
    // of 1.5, and the last field picks the format. The cleared rows come last so that they have
    // earlier values to wipe.
    const Case cases[] = {
        {"$PTVQR,RTD,1,0,0,1500,250,1,23", 1.5, "RTCM"},   {"$PTVQR,RTD,1,0,0,1500,250,1,21", 1.5, "CMR"},
        {"$PTVQR,RTD,1,0,0,1500,250,1,16", 1.5, "CMR"},    {"$PTVQR,RTD,1,0,0,1500,250,1,5", 1.5, "RTCM"},
        {"$PTVQR,RTD,1,0,0,1500,250,1,4", 1.5, "Tolvane"}, {"$PTVQR,RTD,1,0,0,1500,250,1,0", 1.5, "Tolvane"},
        {"$PTVQR,RTD,1,0,0,1500,250,1,24", 1.5, "Unknown"}, {"$PTVQR,RTD,1,0,0,1500,250,1,-1", 1.5, "Unknown"},
        {"$PTVQR,RTD,0,0,0,1500,250,1,23", -1.0, ""},      {"$PTVQR,RTD", -1.0, ""},
    };
    CGPSConfig config;
    Driver d(&config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(d.say(c.reply, "$PTVQQ,RTD,0,200"), 0);
        const G2Data data = published(d);
        EXPECT_DOUBLE_EQ(data.m_Correction.m_Age, c.age);
        EXPECT_EQ(data.m_Correction.m_Format, QString::fromLatin1(c.format));
    }
    // Read after the bare reply, which carries no link field: the link value stands at 2 although
    // age and format have been cleared.
    EXPECT_EQ(published(d).m_Correction.m_LinkValue, 2);
}

TEST(TolvaneLineReplies, ReceiverInformation)
{
    CGPSConfig config;
    Driver d(&config);
    // Below model 8 the first two versions read (a, b), the boot version (b, a).
    EXPECT_EQ(d.say("$PTVQR,INF,3,SN123,5,3,0,1,2,1,3,40,2,5,6", "$PTVQQ,INF,0,200,0,5"), 0);
    EXPECT_EQ(d.m_Hardware.m_Info[0], u"Model 3");
    EXPECT_EQ(d.m_Hardware.m_Info[1], u"SN123");
    EXPECT_EQ(d.m_Hardware.m_Info[2], u"1.02");
    EXPECT_EQ(d.m_Hardware.m_Info[3], u"3.40");
    EXPECT_EQ(d.m_Hardware.m_Info[4], u"6.05");
    // From model 8 on, every entry reads (b, a); a triple with a missing
    // field is skipped.
    EXPECT_EQ(d.say("$PTVQR,INF,12,SN9,5,3,0,1,2,1,,7,2,5,6", "$PTVQQ,INF,0,200,0,5"), 0);
    EXPECT_EQ(d.m_Hardware.m_Info[2], u"2.01");
    // This text is left over from the first reply, since the triple 1,,7 was skipped. It therefore
    // needs the same driver for both replies.
    EXPECT_EQ(d.m_Hardware.m_Info[3], u"3.40");
    EXPECT_EQ(d.m_Hardware.m_Info[4], u"6.05");
    EXPECT_EQ(d.say("$PTVQR,INF,35,SN9,12,1,0,0", "$PTVQQ,INF,0,200,2,12"), 0);
    EXPECT_EQ(d.m_Hardware.m_Info[0], u"Unknown");
    // The field after the count decides: 0 permits no extra system here, and 1 in the next reply
    // permits GLONASS.
    EXPECT_EQ(d.m_PermittedSystems.load(), 0);
    EXPECT_EQ(d.say("$PTVQR,INF,7,SN9,12,1,1,0", "$PTVQQ,INF,0,200,2,12"), 0);
    EXPECT_EQ(d.m_PermittedSystems.load(), G2SysGlonass);
    // Six fields or fewer: not this reply.
    EXPECT_EQ(d.say("$PTVQR,INF,7,SN9", "$PTVQQ,INF,0,200,2,12"), kNotTaken);
}

TEST(TolvaneLineReplies, MemoryAndCard)
{
    struct Case
    {
        const char* reply;
        int verdict;
        bool totalKnown;
        std::uint64_t total;
        bool freeKnown;
        std::uint64_t free;
    };
    // MEM ends with used, then total: 1000 - 300 = 700 free. MST gives pairs in the opposite
    // order, total then used: 500 - 100 = 400. Flags 7 bring three pairs and the third is read;
    // flags 4 bring only that one; flags 3 lack the bit of value 4, which counts as no card and
    // refuses the query.
    const Case cases[] = {
        {"$PTVQR,MEM,0,0,0,0,300,1000", 0, true, 1000, true, 700},
        // More used than there is: the free space is not known.
        {"$PTVQR,MEM,0,0,0,0,1300,1000", 0, true, 1000, false, 0},
        // Card flags 7: the sizes of the third store.
        {"$PTVQR,MST,7,1,1,2,2,500,100", 0, true, 500, true, 400},
        {"$PTVQR,MST,4,100,40", 0, true, 100, true, 60},
        {"$PTVQR,MST,4,100,140", 0, true, 100, false, 0},
        // No card.
        {"$PTVQR,MST,3,100,40", 1, false, 0, false, 0},
    };
    CGPSConfig config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A new driver for each row, or sizes kept from the row before would look known in the
        // rows that expect none.
        Driver d(&config);
        const QByteArray waiting = QByteArray(c.reply).contains("MEM") ? "$PTVQQ,MEM,0,200" : "$PTVQQ,MST,0,200";
        EXPECT_EQ(d.say(c.reply, waiting), c.verdict);
        std::uint64_t total = 0, free = 0;
        EXPECT_EQ(d.m_FileList.GetTotalSpace(&total) == 1, c.totalKnown);
        EXPECT_EQ(d.m_FileList.GetFreeSpace(&free) == 1, c.freeKnown);
        if (c.totalKnown) {
            EXPECT_EQ(total, c.total);
        }
        if (c.freeKnown) {
            EXPECT_EQ(free, c.free);
        }
    }
    CGPSConfig other;
    Driver d(&other);
    // The count is one more than the seven fields written out here, as it is in the battery case.
    EXPECT_EQ(d.say("$PTVQR,MEM,0,0,0,300,1000", "$PTVQQ,MEM,0,200"), kNotTaken);  // 8 fields
}

QByteArray dirEntry(const char* name, const char* size, const char* time, const char* date, int current)
{
    // An entry has eleven fields, with the time ahead of the date. tolvane::ParseDateTime takes
    // them the other way round, date first.
    return QByteArray(name) + "," + size + "," + time + "," + date + "," + QByteArray::number(current) +
           ",0,0,0,0,0,0";
}

TEST(TolvaneLineReplies, DirectoryPagesMakeOneList)
{
    CGPSConfig config;
    Driver d(&config);
    const QByteArray waiting = "$PTVQQ,DIR,0,200,1,54,0,KVX\\|.m00";
    d.m_DirListingPending = 1;
    // An entry count of 0 marks the next page as the first of a listing, and that page empties the
    // list before it adds its own files.
    d.m_DirEntryCount = 0;
    d.m_FileList.AddFile(G2DataFile());   // an earlier listing
    // The value after DIR tells whether this is the last page, and the next one how many entries
    // it holds. Here 0 and 2: more pages follow, so the listing stays pending.
    EXPECT_EQ(d.say("$PTVQR,DIR,0,2,0," + dirEntry("BASEA.m00", "123456", "101500", "141012", 0) + "," +
                        dirEntry("ROVER", "999", "235959", "311212", 1),
                    waiting),
              0);
    EXPECT_EQ(d.m_DirListingPending.load(), 1);
    // The last page, its second entry cut off after the size.
    EXPECT_EQ(d.say("$PTVQR,DIR,1,2,0," + dirEntry("C.m00", "5000", "000000", "010113", 0) + ",D.m00,7000",
                    waiting),
              0);
    EXPECT_EQ(d.m_DirListingPending.load(), 0);
    // Two entries from each page, the cut-off one included. The file added beforehand would make
    // it five if the first page had not cleared the list.
    ASSERT_EQ(d.m_FileList.GetFileCount(), 4);
    const G2DataFile* a = d.m_FileList.GetFile(0);
    // The extension is dropped from the name; ROVER has none and stays as it is.
    EXPECT_EQ(a->m_Name, u"BASEA");
    // Sizes are kept in whole thousands of bytes, rounded down: 123456 becomes 123.
    EXPECT_EQ(a->m_Size, 123);
    EXPECT_EQ(a->m_DateTime, tolvane::ParseDateTime(QStringLiteral("141012"), QStringLiteral("101500")));
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Name, u"ROVER");
    EXPECT_EQ(d.m_FileList.GetCurrentFile(), u"ROVER");
    EXPECT_EQ(d.m_FileList.GetFile(3)->m_Name, u"D");
    EXPECT_EQ(d.m_FileList.GetFile(3)->m_Size, 7);

    // A count beyond the sentence adds only what is there.
    d.m_DirEntryCount = 0;
    EXPECT_EQ(d.say("$PTVQR,DIR,1,1000,0," + dirEntry("E.m00", "1000", "000000", "010113", 0), waiting), 0);
    EXPECT_EQ(d.m_FileList.GetFileCount(), 1);
    // No count: the list is emptied and the listing ends.
    d.m_DirListingPending = 1;
    EXPECT_EQ(d.say("$PTVQR,DIR", waiting), 0);
    EXPECT_EQ(d.m_FileList.GetFileCount(), 0);
    EXPECT_EQ(d.m_DirListingPending.load(), 0);
}

TEST(TolvaneLineReplies, SatellitesAndBase)
{
    CGPSConfig config;
    Driver d(&config);
    // Three satellites follow in groups of number, azimuth, elevation and status. The last group
    // lacks its status and is still listed. Status 7 counts as used, 3 does not.
    EXPECT_EQ(d.say("$PTVQR,SVP,0,0,3,5,120,45,7,70,200,30,3,12,10,5", "$PTVQQ,SVP,0,200,0"), 0);
    const G2Data data = published(d);
    const G2DataSatelliteList& s = data.m_Satellites;
    ASSERT_EQ(s.GetCount(G2SysAll), 3);
    const G2DataSatellite* gps = nullptr;
    const G2DataSatellite* glonass = nullptr;
    // Searched by number and system, so the test does not depend on the order of the list.
    for (int i = 0; i < 3; ++i) {
        const G2DataSatellite* e = s.GetAt(i);
        if (e->m_Prn == 5 && e->m_System == G2SysGps)
            gps = e;
        if (e->m_Prn == 70 && e->m_System == G2SysGlonass)
            glonass = e;
    }
    // Fatal, because the checks below dereference both pointers.
    ASSERT_TRUE(gps && glonass);
    EXPECT_EQ(gps->m_Used, 1);
    EXPECT_EQ(gps->m_Azimuth, 120);
    EXPECT_EQ(gps->m_Elevation, 45);
    EXPECT_EQ(glonass->m_Used, 0);
    EXPECT_EQ(d.say("$PTVQR,RTP,0,0,0,4730.0000,-00815.0000,402.5", "$PTVQQ,RTP,0,200,0"), 0);
    const G2DataPosGeod ref = published(d).m_Correction.m_RefPos;
    // 4730.0000 is 47 degrees 30 minutes, or 47.5. In -00815.0000 the sign covers degrees and
    // minutes together: -(8 + 15 / 60) = -8.25.
    EXPECT_DOUBLE_EQ(ref.m_Lat, 47.5);
    EXPECT_DOUBLE_EQ(ref.m_Lon, -8.25);
    EXPECT_DOUBLE_EQ(ref.m_Height, 402.5);
}

} // namespace
