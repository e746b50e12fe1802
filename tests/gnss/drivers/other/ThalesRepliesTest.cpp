// The reply rules of the Ashtech-language driver as tables of (model,
// pending command, frame) -> (verdict, what it wrote), and the RTCM
// transformation block.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ThalesTestSupport.h"
#include "coordsys/RtcmFrames.h"
#include "gnss/core/G2BaseHelpers.h"

using namespace thales;

namespace {

constexpr int kNone = -1; // nothing released: the command waits on
// Stands for a model other than the two the tests name. The verdict table uses it for PWR, RID and
// RDP,PAR replies that release nothing, although kSP80 takes each of these replies.
constexpr std::uint32_t kOther = 0x80400001;

// The listing's file index is the driver's own; the parser only reads it.
class Driver : public Parser
{
public:
    using Parser::Parser;
    using G2Thales::SetFileIndex;
};

// One driver with its own configuration. Most table rows build a new one, so lists, counts and the
// solution left by one row cannot decide the next. Tests that feed one fixture several times do so
// to check what carries over.
struct Fixture
{
    // Declared before the driver, which is given its address: members are destroyed in reverse
    // order, so the configuration outlives the driver. Swapping the two would leave the driver
    // with a dangling pointer during its destruction.
    CGPSConfig config;
    std::unique_ptr<Driver> d;
    explicit Fixture(std::uint32_t model)
    {
        // The model goes in before the driver is built, so it is already in place for anything the
        // constructor reads from the profile.
        config.WorkingProfile.Model = model;
        d = std::make_unique<Driver>(&config);
    }
    // Sets the pending command anew on each call and then returns the verdict of the one frame.
    // Leaving out the second argument clears the command, so a command named in an earlier call
    // does not stay pending for the next frame. The line end is added here because the tables give
    // commands without it.
    int feed(const QByteArray& frame, const QByteArray& pending = {})
    {
        d->pend(pending.isEmpty() ? QByteArray() : pending + "\r\n");
        return d->feed(frame);
    }
};

// The two clocks are 13 hours apart and lie on either side of midnight on a leap day: 29 February
// 12:40 UTC is 1 March 01:40 local. A date taken from the wrong clock changes the day and the
// month at once.
G2DateTime fixedUtc() { return G2DateTime(2024, 2, 29, 12, 40, 0); }
G2DateTime fixedLocal() { return G2DateTime(2024, 3, 1, 1, 40, 0); }

} // namespace

// Whether a reply ends the wait depends on the frame, on the pending command and on the model
// together. The same ACK gives 0 for DYN and kNone for MDM,INI, and the same kind of PWR reply
// counts on one model and not on another. A change to one rule should therefore be checked against
// the rows of its neighbours.
TEST(ThalesReplies, VerdictsByPendingCommandAndModel)
{
    struct Case
    {
        std::uint32_t model;
        const char* pending;
        const char* frame;
        // 0 releases the command as done and 1 as refused; 2 is the reply that was handled but
        // settled nothing, and kNone leaves the command waiting. The last two are easily confused:
        // MDM,INI without a result gives 2, while MDM,BUSY gives kNone.
        int verdict;
    };
    const Case cases[] = {
        {kProMark, "$PASHS,DYN,8", "$PASHR,ACK*3D", 0},
        {kProMark, "", "$PASHR,ACK*3D", 0},
        // Their answer comes later: the acknowledgement does not end the wait.
        {kProMark, "$PASHS,MDM,INI", "$PASHR,ACK*3D", kNone},
        {kProMark, "$PASHS,NTR,LOD", "$PASHR,ACK*3D", kNone},
        {kProMark, "$PASHS,NTR,MTP,ON", "$PASHR,ACK*3D", kNone},
        {kProMark, "$PASHS,NTR,MTP,OFF", "$PASHR,ACK*3D", 0},
        {kProMark, "$PASHS,MDM,INI", "$PASHR,MDM,INI,OK*00", 0},
        {kProMark, "$PASHS,MDM,INI", "$PASHR,MDM,INI,FAIL*00", 1},
        {kProMark, "$PASHS,MDM,INI", "$PASHR,MDM,INI*00", 2},
        {kProMark, "$PASHS,NTR,LOD", "$PASHR,NTR,OK*00", 0},
        {kProMark, "$PASHS,NTR,LOD", "$PASHR,NTR,ERR*00", 1},
        {kSP80, "$PASHS,DYN,8", "$PASHR,NAK*30", 1},
        {kSP80, "", "$PASHR,MDM,OK*00", 0},
        {kSP80, "", "$PASHR,MDM,FAIL*00", 1},
        {kSP80, "", "$PASHR,MDM,BUSY*00", kNone},
        {kSP80, "$PASHQ,CPD,MOD", "$PASHR,CPD,MOD,BAS*00", 0},
        {kSP80, "$PASHQ,CPD,MOD", "$PASHR,CPD,MOD,ROV*00", 1},
        // Handled without a verdict: the reader signals nothing.
        {kSP80, "$PASHQ,CPD,MOD", "$PASHR,CPD,MOD*00", 2},
        {kProMark, "$PASHQ,OPTION", "$PASHR,OPTION,S,GLONASS*00", 0},
        {kProMark, "$PASHQ,OPTION", "$PASHR,OPTION,X*00", kNone},
        // Replies a model does not have: refused but not released, so the
        // command runs into its time-out.
        {kOther, "$PASHQ,PWR", "$PASHR,PWR,2,,,85*00", kNone},
        {kOther, "$PASHQ,RID", "$PASHR,RID,SP,S1.20*00", kNone},
        {kProMark, "$PASHQ,RDP,CHT", "$PASHR,RDP,CHT,,PDL,1,1,450.0,450.0*00", kNone},
        {kOther, "$PASHQ,RDP,PAR", "$PASHR,RDP,PAR,,PDL*00", kNone},
        {kProMark, "$PASHQ,PWR", "$PASHR,PWR,0*00", kNone},
        {kSP80, "$PASHQ,RDP,PAR", "$PASHR,RDP,PAR,,NONE*00", 1},
        {kSP80, "$PASHQ,RDP,PAR", "$PASHR,RDP,PAR*00", 2},
        {kProMark, "$PASHQ,RDP,PAR", "$PASHR,RDP,PAR,,FOO*00", 1},
        {kSP80, "$PASHQ,SGA", "$PASHR,SGA*00", kNone},
        {kSP80, "$PASHQ,NTR,TBL", "$PASHR,NTR,TBL*00", kNone},
        {kSP80, "$PASHQ,NTR,TBL", "SOURCETABLE 200 OK", kNone},
        {kSP80, "$PASHQ,NTR,TBL", "ENDSOURCETABLE", 0},
        {kSP80, "", "$PASHR,FIL,STS,0,100,50*00", 0},
        {kSP80, "", "$PASHR,DDS,0,1,2,3,RT3,5,80*00", 0},
        // No rule: nothing released.
        {kSP80, "$PASHQ,POS", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", kNone},
        {kSP80, "$PASHQ,POS", "garbage", kNone},
        {kSP80, "$PASHQ,POS", "$PASHR", kNone},
        {kSP80, "$PASHQ,POS", "$PASHR,VST", kNone},
    };
    for (const Case& c : cases) {
        Fixture f(c.model);
        EXPECT_EQ(f.feed(c.frame, c.pending), c.verdict) << c.frame << " pending " << c.pending;
    }
}

// Modes 0 to 3 choose a solution, and an empty mode takes it away. A mode outside the known ones,
// such as 5, changes nothing, so the float solution set before it is still there afterwards.
TEST(ThalesReplies, PositionModesSetTheSolution)
{
    struct Case
    {
        const char* mode;
        // The solution before the frame is chosen to differ from the expected one wherever the
        // mode must write it. Only the row for mode 5 has the same value twice, which is how it
        // shows that nothing was written.
        int before, after;
    };
    const Case cases[] = {
        {"0", G2SolNone, G2SolAutonomous}, {"1", G2SolNone, G2SolDifferential},
        {"2", G2SolNone, G2SolRtkFloat},   {"3", G2SolNone, G2SolRtkFixed},
        {"", G2SolRtkFixed, G2SolNone},    {"5", G2SolRtkFloat, G2SolRtkFloat},
    };
    for (const Case& c : cases) {
        Fixture f(kProMark);
        // Seeded in the working record, not the published one: the parser edits this record, and
        // the result shows up in the published copy once the frame has been taken.
        f.d->m_Working.m_Position.m_SolutionType = c.before;
        const QByteArray frame =
            QByteArray("$PASHR,POS,") + c.mode + ",10,123519.00,4807.038,N,01131.000,W,547.4,,45.0,1.0,,1.2,0.8,0.9*00";
        ASSERT_EQ(f.feed(frame, "$PASHQ,POS"), 0) << c.mode;
        const G2Data p = f.d->published();
        EXPECT_EQ(p.m_Position.m_SolutionType, c.after) << c.mode;
        // 4807.038 is degrees and minutes run together: 48 + 7.038 / 60 = 48.1173. The longitude
        // 01131.000 is 11 + 31 / 60, made negative by the W.
        EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 48.1173, 1e-9);
        EXPECT_NEAR(p.m_Position.m_Geod.m_Lon, -11.516666666666667, 1e-12);
        EXPECT_EQ(p.m_Satellites.m_SatsUsed, 10);
        // The three values at the end of the frame are PDOP, HDOP and VDOP in that order, so 1.2
        // is the first and 0.9 the third.
        EXPECT_DOUBLE_EQ(p.m_Satellites.m_Pdop, 1.2);
        EXPECT_DOUBLE_EQ(p.m_Satellites.m_Vdop, 0.9);
    }
}

// Three frames go through one driver, so each expectation after the first also depends on what the
// earlier frames left behind.
TEST(ThalesReplies, PositionFieldsLeftOutKeepTheirValues)
{
    Fixture f(kSP80);
    f.config.WorkingProfile.Antenna.Model = 100;
    f.config.WorkingProfile.Antenna.Height = 2.0;
    // Asked of the configuration instead of written as a number, because the reduction depends on
    // the antenna model as well as on the height of 2.0 entered.
    const double antenna = f.config.GetAntennaHeight(1);
    ASSERT_EQ(f.feed("$PASHR,POS,3,10,123519.00,4807.038,N,01131.000,E,547.4,,45.0,2.0,,1.2,0.8,0.9*00"), 0);
    G2Data p = f.d->published();
    // The receiver reports the height of the antenna; the driver publishes the point below it,
    // 547.4 less the antenna height.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Height, 547.4 - antenna, 1e-9);
    // The speed field is in knots and is published in metres per second: 2.0 becomes 1.02888888.
    EXPECT_NEAR(p.m_Position.m_Speed, 2.0 * 0.51444444, 1e-12);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Course, 45.0);
    EXPECT_DOUBLE_EQ(p.m_Position.m_AntennaHeight, antenna);
    // No height and no speed: both stay.
    ASSERT_EQ(f.feed("$PASHR,POS,3,10,123520.00,4807.038,N,01131.000,E,,,46.0,,,1.2,0.8,0.9*00"), 0);
    p = f.d->published();
    // The kept height is the one already reduced. Taking the antenna height off again for a frame
    // without a height would let the position sink with every such frame.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Height, 547.4 - antenna, 1e-9);
    EXPECT_NEAR(p.m_Position.m_Speed, 2.0 * 0.51444444, 1e-12);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Course, 46.0);
    // No latitude: no solution, published all the same.
    ASSERT_EQ(f.feed("$PASHR,POS,3,10,123521.00,,,01131.000,E,547.4*00"), 0);
    p = f.d->published();
    // The frame still gives verdict 0, so callers have to look at the solution type, not the
    // verdict, to know whether there is a position.
    EXPECT_EQ(p.m_Position.m_SolutionType, G2SolNone);
}

// A POS reply carries a time of day but no date, so the driver has to add the day from a clock.
// Both clocks are fixed here to make that day predictable.
TEST(ThalesReplies, PositionTimeTakesTheUtcDate)
{
    // Local time is already the next day; the epoch keeps the UTC one.
    G2BaseHelpersClock::Set(&fixedLocal);
    G2BaseHelpersClock::SetUtc(&fixedUtc);
    Fixture f(kProMark);
    ASSERT_EQ(f.feed("$PASHR,POS,3,10,123519.00,4807.038,N,01131.000,E,547.4*00"), 0);
    // Copied out before the clocks are reset, and the reset comes before the checks on the value,
    // since a failing ASSERT leaves the test at once and would skip it.
    const G2DateTime t = f.d->published().m_Position.GetTime();
    G2BaseHelpersClock::Set(nullptr);
    G2BaseHelpersClock::SetUtc(nullptr);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 12);
    // Minute 35 comes from the field 123519.00. The fixed clock stands at 12:40, so a result of 40
    // would mean the whole time had been taken from the clock and not just the date.
    EXPECT_EQ(t.GetMinute(), 35);
}

// Follows VEC, GST and GGA through the two records: some values are published at once, others stay
// in the working record until a position comes. The order of the frames matters, because each
// block checks what the one before it left.
TEST(ThalesReplies, VectorDeviationsAndCorrectionAge)
{
    Fixture f(kSP80);
    // A baseline length is kept only beside a published float or fixed position.
    ASSERT_EQ(f.feed("$PASHR,POS,3,10,123519.00,4807.038,N,01131.000,E,547.4*00"), 0);
    ASSERT_EQ(f.feed("$PASHR,VEC,3,10,123519.00,3.0,4.0,12.0,0.01,0.02,0.03,0.001,0.002,0.003*00"), 0);
    // A reference into the working record, where the vector and its covariance are looked up
    // directly.
    const G2DataPosition& w = f.d->m_Working.m_Position;
    EXPECT_DOUBLE_EQ(w.m_Baseline[2], 12.0);
    // The reply gives six values: three diagonal ones, then the three off the diagonal. They fill
    // a symmetric 3 by 3 matrix row by row, so 0.001 stands at places 1 and 3, 0.002 at 2 and 6,
    // and 0.003 at 5 and 7.
    const double matrix[9] = {0.01, 0.001, 0.002, 0.001, 0.02, 0.003, 0.002, 0.003, 0.03};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(w.m_BaselineMatrix[i], matrix[i]) << i;
    G2Data p = f.d->published();
    // The length of the vector 3, 4, 12: the square root of 9 + 16 + 144 = 169.
    EXPECT_DOUBLE_EQ(p.m_Correction.m_BaselineLength, 13.0);

    // The last three fields are the deviations of latitude, longitude and height. The values
    // before them belong to the error ellipse; 0.021 is close to 0.020 but must not end up as the
    // latitude deviation.
    ASSERT_EQ(f.feed("$GNGST,123519,0.5,0.021,0.012,30,0.020,0.015,0.031*00"), 0);
    // The latitude is 49 degrees on purpose, away from the 48.1173 of the POS reply, so that a
    // position taken from this sentence would show.
    ASSERT_EQ(f.feed("$GPGGA,123519,4900.000,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.4,0012*00"), 0);
    p = f.d->published();
    // The deviations wait in the working record for the next position.
    EXPECT_DOUBLE_EQ(f.d->m_Working.m_Position.m_Geod.m_SdLat, 0.020);
    EXPECT_DOUBLE_EQ(f.d->m_Working.m_Position.m_Geod.m_SdHeight, 0.031);
    // Still zero in the published record although the GGA has been published since: publishing the
    // correction data does not bring the waiting deviations along.
    EXPECT_EQ(p.m_Position.m_Geod.m_SdLat, 0.0);
    EXPECT_DOUBLE_EQ(p.m_Correction.m_Age, 1.4);
    // Kept as text, since a number would lose the leading zeros of 0012.
    EXPECT_EQ(p.m_Correction.m_StationId, QStringLiteral("0012"));
    // The GGA carries no position for this driver.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 48.1173, 1e-9);
    ASSERT_EQ(f.feed("$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00"), 0);
    // An empty age field gives -1, which cannot be mistaken for a fresh correction of age 0. The
    // 1.4 from the sentence before must not survive.
    EXPECT_DOUBLE_EQ(f.d->published().m_Correction.m_Age, -1.0);
    // Other talkers' GGA: no rule.
    EXPECT_EQ(f.feed("$GNGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00"), kNone);
}

// What an FLS reply does depends on the driver's file index. At -1 the reply just sets the count,
// at 0 it starts the list again with its entry, and above 0 it adds the entry.
TEST(ThalesReplies, ProMarkFileEntries)
{
    struct Case
    {
        const char* name;
        // The index as the listing loop would have set it before its query. The parser uses it to
        // tell a count reply from an entry.
        int index;
        const char* frame;
        // Entries held in the list, and the number of files the receiver announced. The two differ
        // while a listing is under way: after the count reply there is still just the old entry,
        // but a count of 3.
        int files, count;
        bool dated;
    };
    const Case cases[] = {
        {"count only while counting", -1, "$PASHR,FLS,100,3*00", 1, 3, false},
        {"count of 250 cut to 99", -1, "$PASHR,FLS,100,250*00", 1, 99, false},
        {"count of 0 empties", -1, "$PASHR,FLS,100,0*00", 0, 0, false},
        {"absent count empties", -1, "$PASHR,FLS,100*00", 0, 0, false},
        {"index 0 replaces the list", 0, "$PASHR,FLS,100,3,,A.001,204621330,12*00", 1, 3, true},
        {"index 1 appends", 1, "$PASHR,FLS,100,3,,A.001,204621330,12*00", 2, 3, true},
        {"a short time text gives no date", 1, "$PASHR,FLS,100,3,,A.001,20462,12*00", 2, 3, false},
        {"an empty time text", 1, "$PASHR,FLS,100,3,,A.001,,12*00", 2, 3, false},
    };
    for (const Case& c : cases) {
        Fixture f(kProMark);
        G2DataFile old;
        old.m_Name = QStringLiteral("OLD");
        // An entry from an earlier listing. It makes replacing and adding distinguishable: one
        // file afterwards means it was dropped, two mean it was kept.
        f.d->m_FileList.AddFile(old);
        if (c.index >= 0) {
            // The count reply goes in first, as in a real listing, so the entry that follows meets
            // a count of 3.
            f.feed("$PASHR,FLS,100,3*00");
            ASSERT_EQ(f.d->FileCount(), 3);
        }
        f.d->SetFileIndex(c.index);
        ASSERT_EQ(f.feed(c.frame, "$PASHQ,FLS,0"), 0) << c.name;
        EXPECT_EQ(f.d->m_FileList.GetFileCount(), c.files) << c.name;
        EXPECT_EQ(f.d->FileCount(), c.count) << c.name;
        if (c.index >= 0) {
            const G2DataFile* last = f.d->m_FileList.GetFile(c.files - 1);
            EXPECT_EQ(last->m_Name, QStringLiteral("A.001")) << c.name;
            EXPECT_EQ(last->m_Size, 12) << c.name;
            G2DateTime expected;
            // 204621330 reads as week 2046, day 2, 13:30. Days count from 1, so day 2 has one full
            // day before it: 86400 + 46800 + 1800 = 135000 seconds into the week.
            G2BaseHelpers::GpsTimeToDate(expected, 2046, 1 * 86400 + 13 * 3600 + 30 * 60);
            // A file without a usable time is still listed, with the GPS epoch as its date. Code
            // that shows or sorts files has to expect that value.
            if (c.dated)
                EXPECT_DOUBLE_EQ(last->m_DateTime.GetDays(), expected.GetDays()) << c.name;
            else
                EXPECT_DOUBLE_EQ(last->m_DateTime.GetDays(), G2DateTime::GpsEpoch().GetDays()) << c.name;
        }
    }
}

// A file time field out of its range, or past an int, refuses the listing
// line: the list and its count stay as they were.
TEST(ThalesReplies, AFileTimeFieldOutOfItsRangeIsRefused)
{
    const struct
    {
        // Week in four digits, day in one, hour in two, then the minutes: 204612360 is week 2046,
        // day 1, hour 23, minute 60. The day runs from 1 to 7.
        const char* time;
        int verdict;
    } cases[] = {
        {"204672359", 0},           // the week's last minute
        {"204682359", 1},           // an eighth day
        {"204602359", 1},           // day 0
        {"2046199999", 1},          // hour 99, minute 99
        {"204612360", 1},           // minute 60
        {"20461999999999", 1},      // minutes an int of seconds cannot hold
        {"20461235999999999", 1},   // and past an int itself
    };
    for (const auto& c : cases) {
        Fixture f(kProMark);
        // Index -1 makes the next reply a plain count, which leaves 3 as the count and the list
        // empty. Index 1 afterwards makes the following reply an entry.
        f.d->SetFileIndex(-1);
        f.feed("$PASHR,FLS,100,3*00");
        f.d->SetFileIndex(1);
        // The entry announces 7 files where the count reply gave 3, so the count tells whether any
        // part of a refused line was taken over.
        EXPECT_EQ(f.feed(QByteArray("$PASHR,FLS,200,7,,A.001,") + c.time + ",12*00", "$PASHQ,FLS,0"), c.verdict)
            << c.time;
        EXPECT_EQ(f.d->m_FileList.GetFileCount(), c.verdict == 0 ? 1 : 0) << c.time;
        // The time has to be checked before the count is stored. A parser that wrote the 7 first
        // and refused the line later would leave a count that belongs to no accepted reply.
        EXPECT_EQ(f.d->FileCount(), c.verdict == 0 ? 7 : 3) << c.time;
    }
}

// These steps share one driver on purpose: the REC reply names no file, so the driver can find the
// current one only from the list built by the FIL,LST replies before it.
TEST(ThalesReplies, Sp80MemoryAndRecording)
{
    Fixture f(kSP80);
    ASSERT_EQ(f.feed("$PASHR,FIL,STS,0,1024000,512000*00"), 0);
    std::uint64_t total = 0, free = 0;
    ASSERT_EQ(f.d->m_FileList.GetTotalSpace(&total), 1);
    ASSERT_EQ(f.d->m_FileList.GetFreeSpace(&free), 1);
    EXPECT_EQ(total, 1024000u);
    EXPECT_EQ(free, 512000u);
    ASSERT_EQ(f.feed("$PASHR,FIL,STS*00"), 0);
    f.d->m_FileList.GetTotalSpace(&total);
    // A status reply without its numbers resets the total to zero instead of keeping the old
    // 1024000.
    EXPECT_EQ(total, 0u);

    // The file being recorded is the last listed, once the receiver says Y.
    EXPECT_EQ(f.feed("$PASHR,FIL,LST,2,0,A.315,10,010124,000000*00"), kNone);
    // The second field is the file's index from 0, so 1 of 2 is the last file and ends the wait.
    // The entry with index 0 before it left the command pending.
    EXPECT_EQ(f.feed("$PASHR,FIL,LST,2,1,B.315,20,010124,000000*00"), 0);
    EXPECT_EQ(f.feed("$PASHR,REC,N*00"), 0);
    EXPECT_EQ(f.d->m_FileList.GetCurrentFile(), QString());
    EXPECT_EQ(f.feed("$PASHR,REC,Y*00"), 0);
    EXPECT_EQ(f.d->m_FileList.GetCurrentFile(), QStringLiteral("B.315"));
    // A count of 0 empties the list and ends the wait.
    EXPECT_EQ(f.feed("$PASHR,FIL,LST,0*00"), 0);
    EXPECT_EQ(f.d->m_FileList.GetFileCount(), 0);
    // A date the calendar lacks leaves the file undated.
    EXPECT_EQ(f.feed("$PASHR,FIL,LST,1,0,C.315,5,320124,250000*00"), 0);
    ASSERT_EQ(f.d->m_FileList.GetFileCount(), 1);
    // Day 32 and hour 25 do not cost the file its place in the list; it gets the GPS epoch, as
    // undated ProMark files do.
    EXPECT_DOUBLE_EQ(f.d->m_FileList.GetFile(0)->m_DateTime.GetDays(), G2DateTime::GpsEpoch().GetDays());
}

TEST(ThalesReplies, CorrectionStatusAndBase)
{
    struct Case
    {
        const char* field;
        const char* format;
    };
    // The codes of the receiver become the names shown to the user. A code not known here gives
    // "Unknown" and the reply is still accepted, so the link value is published either way.
    const Case cases[] = {{"RT3", "RTCM3"}, {"RT2", "RTCM2"}, {"CMR", "CMR/CMR+"}, {"XYZ", "Unknown"}};
    for (const Case& c : cases) {
        Fixture f(kSP80);
        ASSERT_EQ(f.feed(QByteArray("$PASHR,DDS,0,1,2,3,") + c.field + ",5,80*00"), 0);
        const G2Data p = f.d->published();
        EXPECT_EQ(p.m_Correction.m_Format, QString::fromLatin1(c.format));
        EXPECT_EQ(p.m_Correction.m_LinkValue, 80);
    }
    Fixture f(kSP80);
    ASSERT_EQ(f.feed("$PASHR,CPD,POS,4807.038,S,01131.000,W,545.4*00", "$PASHQ,CPD,POS"), 0);
    // S and W turn the signs: 4807.038,S is -48.1173. The one reply sets both the published
    // reference position and the driver's own base position, so both are checked.
    EXPECT_NEAR(f.d->published().m_Correction.m_RefPos.m_Lat, -48.1173, 1e-9);
    const G2DataPosGeod base = f.d->BasePosition();
    EXPECT_NEAR(base.m_Lon, -11.516666666666667, 1e-12);
    EXPECT_DOUBLE_EQ(base.m_Height, 545.4);
}

TEST(ThalesReplies, PowerAndIdentityTexts)
{
    Fixture sp80(kSP80);
    ASSERT_EQ(sp80.feed("$PASHR,PWR,2,,,85,,12.44,,,31.46*00"), 0);
    // A reference, so the later feeds to the same driver are seen through it, including the texts
    // they clear.
    const G2DataHardware& h = sp80.d->m_Hardware;
    EXPECT_EQ(h.m_PowerState, 2);
    // 85 is a percentage and the empty second battery field gives a text of its own. The voltage
    // 12.44 and the temperature 31.46 are rounded to one decimal, 12.4 and 31.5.
    EXPECT_EQ(h.m_Battery[0], QStringLiteral("85%"));
    EXPECT_EQ(h.m_Battery[1], QStringLiteral("No Battery"));
    EXPECT_EQ(h.m_Battery[2], QStringLiteral("12.4V (Ext)"));
    EXPECT_EQ(h.m_Info[3], QStringLiteral("31.5C"));
    ASSERT_EQ(sp80.feed("$PASHR,PWR,2*00"), 0);
    // A shorter reply must not leave the old voltage standing: a missing external supply is shown
    // as disconnected, and the temperature text becomes empty.
    EXPECT_EQ(h.m_Battery[2], QStringLiteral("Disconnected"));
    EXPECT_EQ(h.m_Info[3], QString());
    ASSERT_EQ(sp80.feed("$PASHR,RID,SP,S1.20,20180315,,OPT1,,5532A01234*00"), 0);
    EXPECT_EQ(h.m_Info[0], QStringLiteral("5532A01234"));
    EXPECT_EQ(h.m_Info[2], QStringLiteral("20180315"));
    EXPECT_EQ(h.m_Info[4], QStringLiteral("OPT1"));

    Fixture promark(kProMark);
    ASSERT_EQ(promark.feed("$PASHR,PWR,0,,,,,12.345*00"), 0);
    // This model puts the external voltage in the first battery slot and shows two decimals, where
    // the SP80 uses the third slot and one decimal.
    EXPECT_EQ(promark.d->m_Hardware.m_Battery[0], QStringLiteral("12.35V (Ext)"));
    ASSERT_EQ(promark.feed("$PASHR,RID,PM,,S3.12,OPTS,SN500123*00"), 0);
    // The slots do not mean the same on both models: the third holds the options here, but the
    // date text 20180315 on the SP80.
    EXPECT_EQ(promark.d->m_Hardware.m_Info[2], QStringLiteral("OPTS"));
}

// One reply carries the satellites of several systems, so the system follows from the number: 12
// is GPS, 40 SBAS and 70 GLONASS.
TEST(ThalesReplies, ProMarkSatellitesBySystem)
{
    Fixture f(kProMark);
    // Five satellites announced, four given, one of them without a number.
    ASSERT_EQ(f.feed("$PASHR,SAT,5,12,45,67,48.0,U,40,120,30,38.5,-,70,200,10,41.0,U,,10,10,10,U*00"), 0);
    const G2DataSatelliteList& s = f.d->published().m_Satellites;
    // Neither the announced 5 nor the 4 groups present decides the count. The group without a
    // number is skipped, which leaves 3.
    ASSERT_EQ(s.GetCount(G2SysAll), 3);
    struct Want
    {
        int prn, system, az, el, used;
        double signal;
    };
    const Want want[] = {{12, G2SysGps, 45, 67, 1, 48.0}, {40, G2SysSbas, 120, 30, 0, 38.5},
                         {70, G2SysGlonass, 200, 10, 1, 41.0}};
    for (int i = 0; i < 3; ++i) {
        const G2DataSatellite* sat = s.GetAt(i);
        EXPECT_EQ(sat->m_Prn, want[i].prn);
        EXPECT_EQ(sat->m_System, want[i].system);
        EXPECT_EQ(sat->m_Azimuth, want[i].az);
        EXPECT_EQ(sat->m_Elevation, want[i].el);
        EXPECT_EQ(sat->m_Used, want[i].used);
        EXPECT_DOUBLE_EQ(sat->m_Signal[0], want[i].signal);
    }
    // An empty reply clears the list and releases nothing.
    EXPECT_EQ(f.feed("$PASHR,SAT,0*00"), kNone);
    EXPECT_EQ(f.d->m_Working.m_Satellites.GetCount(G2SysAll), 0);
}

// Each block type counts its satellites from its own start, and the driver shifts them into ranges
// that do not overlap in these cases. GLONASS 1 becomes 65, SBAS 1 becomes 33, Galileo 0 becomes
// 96 and BeiDou 1 becomes 201.
TEST(ThalesReplies, Sp80SatelliteBlocksMapTheirNumbers)
{
    struct Case
    {
        const char* block;
        int received, stored; // stored 0: skipped
    };
    // The rows sit at the edges of each range. Note that SGA accepts 0 while SGP, SBD and SSB
    // refuse it. The range has to be checked before the shift, because 2147483647 + 64 overflows a
    // signed int, which C++ leaves undefined.
    const Case cases[] = {
        {"SGP", 1, 1},     {"SGP", 32, 32},    {"SGP", 0, 0},      {"SGP", 33, 0},
        {"SGL", 1, 65},    {"SGL", 32, 96},    {"SGL", 33, 0},     {"SGA", 0, 96},
        {"SGA", 30, 126},  {"SGA", 31, 0},     {"SBD", 1, 201},    {"SBD", 35, 235},
        {"SBD", 0, 0},     {"SBD", 36, 0},     {"SSB", 1, 33},     {"SSB", 32, 64},
        {"SSB", 0, 0},     {"SGP", -5, 0},
        // The largest field value: no offset is added to it.
        {"SGL", 2147483647, 0}, {"SBD", 2147483647, 0}, {"SSB", 2147483647, 0}, {"SGA", 2147483647, 0},
        {"SGP", -2147483647, 0},
    };
    for (const Case& c : cases) {
        Fixture f(kSP80);
        const QByteArray frame =
            QByteArray("$PASHR,") + c.block + ",1," + QByteArray::number(c.received) + ",100,20,41,42,43,U,0*00";
        // A number out of range costs the satellite but not the reply: the verdict is 0 for the
        // skipped rows too.
        ASSERT_EQ(f.feed(frame), 0) << frame.constData();
        const G2DataSatelliteList& s = f.d->published().m_Satellites;
        if (c.stored == 0) {
            EXPECT_EQ(s.GetCount(G2SysAll), 0) << frame.constData();
            continue;
        }
        ASSERT_EQ(s.GetCount(G2SysAll), 1) << frame.constData();
        EXPECT_EQ(s.GetAt(0)->m_Prn, c.stored) << frame.constData();
        EXPECT_EQ(s.GetAt(0)->m_Used, 1);
    }
    // Signal values by system: GPS first, second and fourth; GLONASS first
    // and second; SBAS first and fourth; Galileo and BeiDou none.
    struct Signals
    {
        const char* block;
        double values[4];
    };
    // The block carries three levels, 41, 42 and 43, for four slots. The third slot stays 0, and
    // the last level goes to the fourth. Levels a system has no slot for are dropped, as the 42 of
    // SSB is.
    const Signals signalCases[] = {{"SGP", {41, 42, 0, 43}}, {"SGL", {41, 42, 0, 0}}, {"SSB", {41, 0, 0, 43}},
                               {"SGA", {0, 0, 0, 0}},    {"SBD", {0, 0, 0, 0}}};
    for (const Signals& c : signalCases) {
        Fixture f(kSP80);
        ASSERT_EQ(f.feed(QByteArray("$PASHR,") + c.block + ",1,3,100,20,41,42,43,-,0*00"), 0);
        const G2DataSatellite* sat = f.d->m_Working.m_Satellites.GetAt(0);
        ASSERT_NE(sat, nullptr) << c.block;
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(sat->m_Signal[i], c.values[i]) << c.block << " " << i;
        EXPECT_EQ(sat->m_Used, 0);
    }
    // More announced than given: only the given ones, nothing read beyond.
    Fixture f(kSP80);
    // The loop over satellites has to end with the fields, not with the announced count. The
    // second group stops after 6,101 and is stored all the same, so two satellites are expected.
    ASSERT_EQ(f.feed("$PASHR,SGP,2147483647,5,100,20,41,42,43,U,0,6,101*00"), 0);
    EXPECT_EQ(f.d->m_Working.m_Satellites.GetCount(G2SysAll), 2);
    // A request empties the list before the first block; the parser does it.
    Fixture g(kSP80);
    g.feed("$PASHR,SGP,1,5,100,20,41,42,43,U,0*00");
    ASSERT_EQ(g.d->m_Working.m_Satellites.GetCount(G2SysAll), 1);
    // Without a wait the request returns at once, as no reply can come.
    g.d->m_DefaultWait = 0;
    g.d->RequestSatelliteInfo(); // no port: nothing answered
    g.feed("$PASHR,SGL,1,5,100,20,41,42,43,U,0*00");
    ASSERT_EQ(g.d->m_Working.m_Satellites.GetCount(G2SysAll), 1);
    // The GPS satellite from before the request must be gone. Had it stayed, the count would be 2
    // and the first entry would still be GPS.
    EXPECT_EQ(g.d->m_Working.m_Satellites.GetAt(0)->m_System, G2SysGlonass);
}

TEST(ThalesReplies, Sp80RadioChannelsAndSettings)
{
    Fixture f(kSP80);
    // All frames of this test go through one radio record, so each check also shows whether the
    // lists of the frame before were replaced.
    G2DataRadioConfig& r = f.d->m_RadioConfig;
    ASSERT_EQ(f.feed("$PASHR,RDP,CHT,ADL,2,1,450.1250,450.1250,2,451.5000,452.0000*00"), 0);
    ASSERT_EQ(r.GetChannelCount(), 2);
    EXPECT_EQ(r.GetChannel(1)->m_Name, QStringLiteral("2: R: 451.5000 T: 452.0000"));
    // The channel's frequency is the second of the pair, the transmit one: 452.0 and not the 451.5
    // received on. The name shows both.
    EXPECT_DOUBLE_EQ(r.GetChannel(1)->m_Frequency, 452.0);
    // More channels announced than given.
    ASSERT_EQ(f.feed("$PASHR,RDP,CHT,PDL,1000,3,450,451*00"), 0);
    // The two ADL channels are replaced by the one group present, whatever count is announced.
    EXPECT_EQ(r.GetChannelCount(), 1);
    // An unknown radio leaves the channels.
    ASSERT_EQ(f.feed("$PASHR,RDP,CHT,FOO,1,9,1,1*00"), 0);
    EXPECT_EQ(r.GetChannelCount(), 1);

    // The XDL with a "35W" maximum: 500 mW and 2 W.
    ASSERT_EQ(f.feed("$PASHR,RDP,PAR,,ADL,,3,,6,19200,MED,,,12.5,,V2.3,,1,7,,35W,,4,2*00"), 0);
    EXPECT_EQ(r.GetInfoValue1(), QStringLiteral("XDL"));
    EXPECT_EQ(r.GetInfoValue2(), QStringLiteral("V2.3"));
    ASSERT_EQ(r.GetPowerCount(), 2);
    EXPECT_EQ(r.GetPower(0)->m_Value, 0);
    EXPECT_EQ(r.GetPower(0)->m_Name, QStringLiteral("500mW"));
    EXPECT_EQ(r.GetPower(1)->m_Value, 2);
    EXPECT_EQ(r.GetPower(1)->m_Name, QStringLiteral("2W"));
    EXPECT_EQ(r.GetSelectedPower(), 2);
    EXPECT_EQ(r.GetSelectedProtocol(), 6);
    EXPECT_EQ(r.GetSelectedLinkRate(), 19200);
    EXPECT_EQ(r.GetProtocolCount(), 8);
    ASSERT_EQ(r.GetBandwidthCount(), 1);
    EXPECT_EQ(r.GetBandwidth(0)->m_Name, QStringLiteral("12.5KHz"));
    // The value is a whole number, so 12.5 is cut to 12; the fraction survives in the name alone.
    EXPECT_EQ(r.GetBandwidth(0)->m_Value, 12);
    EXPECT_EQ(r.m_Pairs9[1][0], 1); // moderate squelch
    EXPECT_EQ(r.m_Pairs9[2][0], 1); // scrambling
    EXPECT_EQ(r.m_Pairs9[2][1], 1);
    EXPECT_EQ(r.m_Pairs9[0][0], 7); // FEC
    EXPECT_EQ(r.m_Pairs9[0][1], 1);

    struct PowerCase
    {
        const char* maximum;
        int model;
        const char* info;
        int powers;
    };
    // The powers offered depend on both the model and the maximum: 2W gives four on model 2 and
    // five on model 3. The rows share one driver and their order counts. The last one expects
    // "XDL" because the row before it left that text, and zero powers although that row had two.
    const PowerCase powers[] = {
        {"1W", 1, "ADL Foundation", 3},     {"500mW", 1, "ADL Foundation", 2}, {"100mW", 2, "ADL Vantage", 1},
        {"4W", 2, "ADL Vantage", 5},        {"2W", 2, "ADL Vantage", 4},       {"2W", 3, "ADL Vantage PRO", 5},
        {"1W", 4, "XDL", 1},                {"", 0, "ADL RXO", 0},              {"junk", 4, "XDL", 2},
        {"4W", 9, "XDL", 0}, // an unknown model keeps the line and offers nothing
    };
    for (const PowerCase& c : powers) {
        const QByteArray frame = QByteArray("$PASHR,RDP,PAR,,ADL,,3,,0,9600,HIG,,,,,,,,,,") + c.maximum + ",," +
                                 QByteArray::number(c.model) + "*00";
        ASSERT_EQ(f.feed(frame), 0) << frame.constData();
        EXPECT_EQ(r.GetInfoValue1(), QString::fromLatin1(c.info)) << frame.constData();
        EXPECT_EQ(r.GetPowerCount(), c.powers) << frame.constData();
        // HIG is stored as 0, beside 1 for MED in the frame above and 3 for a missing field in the
        // PDL frame below.
        EXPECT_EQ(r.m_Pairs9[1][0], 0);
    }

    // The PDL radio: its own protocols and rates; squelch off when absent.
    ASSERT_EQ(f.feed("$PASHR,RDP,PAR,,PDL,,3,,2,4800*00"), 0);
    EXPECT_EQ(r.GetInfoValue1(), QStringLiteral("PDL"));
    EXPECT_EQ(r.GetProtocolCount(), 3);
    EXPECT_EQ(r.GetSelectedProtocol(), 2);
    EXPECT_EQ(r.GetLinkRateCount(), 3);
    EXPECT_EQ(r.GetSelectedLinkRate(), 4800);
    EXPECT_EQ(r.m_Pairs9[1][0], 3);
    // A rate the radio lacks keeps 9600.
    ASSERT_EQ(f.feed("$PASHR,RDP,PAR,,PDL,,3,,2,1200*00"), 0);
    // The frame before had selected 4800. A rate outside the list therefore falls back to 9600 and
    // does not keep the last selection.
    EXPECT_EQ(r.GetSelectedLinkRate(), 9600);
}

// For this model the channels do not come in a reply of their own: the driver makes them up from
// the radio type, 16 counted from 0 or 32 counted from 1.
TEST(ThalesReplies, ProMarkRadioChannelsByType)
{
    struct Case
    {
        const char* type;
        int verdict, channels, first;
    };
    const Case cases[] = {{"PDL", 0, 16, 0}, {"MGL", 0, 16, 0}, {"ADL", 0, 32, 1}, {"XYZ", 1, 0, 0}};
    for (const Case& c : cases) {
        Fixture f(kProMark);
        // Shows that the list is emptied before the type is looked at: the refused type XYZ ends
        // with no channels, not with this one.
        f.d->m_RadioConfig.AddChannel(99, QStringLiteral("old"), 1.0, 0);
        ASSERT_EQ(f.feed(QByteArray("$PASHR,RDP,PAR,,") + c.type + ",,5,,,,,,,,,V1.1*00"), c.verdict) << c.type;
        const G2DataRadioConfig& r = f.d->m_RadioConfig;
        ASSERT_EQ(r.GetChannelCount(), c.channels) << c.type;
        if (c.channels) {
            EXPECT_EQ(r.GetChannel(0)->m_Number, c.first);
            EXPECT_EQ(r.GetSelectedChannel(), 5);
        }
    }
}

TEST(ThalesReplies, SourceTableEmptiedAndFilled)
{
    Fixture f(kSP80);
    G2DataNTRIPMountpoint old;
    old.m_Mountpoint = QStringLiteral("OLD");
    f.d->m_Sourcetable.AddMountpoint(old);
    EXPECT_EQ(f.feed("$PASHR,NTR,TBL*00", "$PASHQ,NTR,TBL"), kNone);
    // The TBL reply empties the table but leaves the command pending, because the table lines are
    // still to come.
    EXPECT_EQ(f.d->m_Sourcetable.GetCount(), 0);
    // Table lines have no $PASHR in front and are taken one at a time. Each gives kNone, so the
    // query goes on waiting until ENDSOURCETABLE releases it.
    EXPECT_EQ(f.feed("STR;MOUNT1;Munich;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;NET;DEU;48.10;11.50;1;0;sNTRIP;none;B;N;"
                     "9600;",
                     "$PASHQ,NTR,TBL"),
              kNone);
    EXPECT_EQ(f.feed("STR;MOUNT2;x;RTCM*3;;1;GPS;;FRA;45.5;5.25;0;1;", "$PASHQ,NTR,TBL"), kNone);
    EXPECT_EQ(f.feed("ENDSOURCETABLE", "$PASHQ,NTR,TBL"), 0);
    ASSERT_EQ(f.d->m_Sourcetable.GetCount(), 2);
    const G2DataNTRIPMountpoint* m = f.d->m_Sourcetable.FindMountpoint(QStringLiteral("MOUNT1"));
    ASSERT_NE(m, nullptr);
    // Commas within a field are replaced by spaces, and the asterisk in RTCM*3 below by a hyphen,
    // so the stored text differs from what the caster sent.
    EXPECT_EQ(m->m_FormatDetails, QStringLiteral("1004(1) 1006(10)"));
    EXPECT_EQ(m->m_Carrier, 2);
    EXPECT_DOUBLE_EQ(m->m_Latitude, 48.10);
    EXPECT_EQ(m->m_Nmea, 1);
    const G2DataNTRIPMountpoint* m2 = f.d->m_Sourcetable.FindMountpoint(QStringLiteral("MOUNT2"));
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->m_Format, QStringLiteral("RTCM-3"));
    // The second line ends soon after this field and has empty ones before it. Empty fields must
    // keep their place, or the 1 would be read as something else.
    EXPECT_EQ(m2->m_Solution, 1);
    // A new table starts empty.
    EXPECT_EQ(f.feed("SOURCETABLE 200 OK"), kNone);
    EXPECT_EQ(f.d->m_Sourcetable.GetCount(), 0);
}

// The same RTCM frames go once straight into a message set and once through the driver, wrapped in
// VST blocks. The direct set is the yardstick, so the test does not repeat what the messages
// decode to.
TEST(ThalesReplies, TransformationBlocksReachTheSetAsFedDirectly)
{
    using namespace rtcmtest;
    DatumRaw datum;
    DatumRaw datum2 = datum;
    // Differs from the first datum in its computation type, so the 1021 and 1022 frames do not
    // carry the same content.
    datum2.computation = 3;
    GridRaw grid;
    const std::vector<std::vector<unsigned char>> frames = {
        frame(datumBody(1021, datum)), frame(datumBody(1022, datum2)), frame(gridBody(1023, grid)),
        frame(gridBody(1024, grid)),   frame(tmBody(1, 1, 0, 0, 0, 0, 0)), frame(lccBody(1, 4, 0, 0, 0, 0, 0, 0)),
        frame(omBody(1, 7, 0, 0, 0, 0, 0, 0, 0, 0)),
    };
    CRTCMTransformaitonMessages direct;
    Fixture f(kSP80);
    // Builds a block from the header, a two-byte length with the high byte first, and the raw
    // bytes. The length is passed apart from the payload so that it can be wrong on purpose: 5000
    // goes in as 0x13 0x88 whatever follows. The payload is appended with its size because it may
    // contain zero bytes.
    const auto block = [](const std::vector<unsigned char>& payload, int announced) {
        QByteArray b("$PASHR,VST,");
        b.append(char((announced >> 8) & 0xFF));
        b.append(char(announced & 0xFF));
        b.append(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
        return b;
    };
    for (const auto& fr : frames) {
        feed(direct, fr);
        EXPECT_EQ(f.feed(block(fr, int(fr.size()))), 0);
    }
    // Without this the comparisons below would also hold for two sets that had received nothing.
    ASSERT_NE(direct.Received(), 0);
    CRTCMTransformaitonMessages& ours = f.d->RtcmMessages();
    EXPECT_EQ(ours.Received(), direct.Received());
    QString a, b;
    EXPECT_EQ(ours.GetDatumShiftText(a), direct.GetDatumShiftText(b));
    EXPECT_EQ(ours.GetProjectionText(a), direct.GetProjectionText(b));
    EXPECT_EQ(ours.GetTargetSystemText(a), direct.GetTargetSystemText(b));

    // A length larger than the frame: only the bytes held go in, so the
    // frame cut short is kept for its rest and nothing is read beyond.
    Fixture g(kSP80);
    const std::vector<unsigned char>& whole = frames[0];
    const std::vector<unsigned char> head(whole.begin(), whole.begin() + 10);
    const QByteArray cut = block(head, 5000);
    // The block on the heap at exactly its size, for the address sanitizer.
    std::vector<char> exact(cut.begin(), cut.end());
    int verdict = 2;
    // The block is 23 bytes long: 11 of header, 2 of length and 10 of RTCM. A parser trusting the
    // 5000 would read past the end of the vector.
    EXPECT_EQ(g.d->ProcessReceivedData(exact.data(), int(exact.size()), &verdict), 1);
    // The 10 bytes stay buffered because an RTCM frame may be split over several blocks; an
    // incomplete one is not an error.
    EXPECT_EQ(g.d->RtcmMessages().BufferedBytes(), 10);
    // Broken RTCM: refused.
    Fixture h(kSP80);
    // The length is right this time, but an RTCM 3 frame starts with 0xD3 and none of these bytes
    // does. So the verdict is 1, unlike for the frame that was merely cut short.
    EXPECT_EQ(h.feed(block({0x01, 0x02, 0x03}, 3)), 1);
    EXPECT_EQ(h.d->RtcmMessages().Received(), 0);
}
