// The GRIL-family reply parser as a table: a pending command and frames in,
// the verdict of the last frame and what the records took out.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "GrilTestSupport.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/RadioModemSetup.h"
#include "gnss/drivers/other/GrilCommon.h"

using namespace griltest;

namespace {

using Javad = Parser<G2Javad>;
using Marvane = Parser<G2Marvane>;

// The divisors are doubles on purpose, since 45 / 60 in integers would be 0. The sums are
// 55.758333 and 37.62 degrees, the same place that navpos() writes as N55d45m30 and E037d37m12.
constexpr double kLat = 55 + 45 / 60.0 + 30 / 3600.0;
constexpr double kLon = 37 + 37 / 60.0 + 12 / 3600.0;

// A NAVPOS message: time, status, solution, the two satellite counts, the
// position, HDOP and VDOP, deviations, speed (km/h), course, correction age.
QByteArray navpos(const QByteArray& status = "0", const QByteArray& solution = "R", const QByteArray& counts = "{7,5}",
                  const QByteArray& time = "103020.00")
{
    // Several values are picked so that their results are round: HDOP 0.6 and VDOP 0.8 give a PDOP
    // of 1.0, and 36 km/h gives 10 m/s. The counts go in as one braced field, so another pair or a
    // single count leaves the position of the later fields alone.
    return "NP,NAVPOS,1," + time + "," + status + "," + solution + "," + counts +
           ",x,N55d45m30.000000s,E037d37m12.000000s,152.000,,,0.6,0.8,0.012,0.025,36,,271.5,,,,,,2.0";
}

// The count is passed apart from the links so that a row can announce more links than the message
// carries.
QByteArray dlink(const QByteArray& count, const QByteArray& links)
{
    // Without links the count ends the message, with no comma after it.
    return "DL,DLINK," + count + (links.isEmpty() ? QByteArray() : "," + links);
}

// One frame and the verdict it must give: 0 when it answers with success, 1 when it refuses or
// reports a state other than the awaited one.
struct Step
{
    QByteArray frame;
    int verdict; // -1: nothing released
};

// The pending command is set once, before the first step. All steps of a row go to the same
// driver, so what an early frame leaves behind, such as a partial reply or a file list, is there
// for the next one. The check runs after the last step.
template <class D>
struct Row
{
    const char* name;
    QByteArray pending;
    QList<Step> steps;
    std::function<void(D&)> check;
};

// Runs each row on a driver of its own, so no row depends on the order of the table. The config is
// declared before the driver that gets its address and is therefore destroyed after it.
template <class D>
void RunRows(const QList<Row<D>>& rows)
{
    for (const Row<D>& r : rows) {
        SCOPED_TRACE(r.name);
        CGPSConfig config;
        D d(&config);
        d.pend(r.pending);
        for (const Step& s : r.steps)
            EXPECT_EQ(d.feed(s.frame), s.verdict) << s.frame.toStdString();
        // Rows that only test verdicts give {} here, and calling an empty std::function would
        // throw.
        if (r.check)
            r.check(d);
    }
}

template <class D>
G2Data published(D& d)
{
    return d.published();
}

} // namespace

TEST(GrilReplies, JoiningOfLongReplies)
{
    // For this class a part that ends with a comma or an opening brace is held back with -1, and
    // the verdict comes with the part that ends otherwise.
    RunRows<Javad>({
        {"a part ending with a brace waits for the rest",
         "%req%print,/par/pwr:on\n\r",
         {{reply("%req%", "/par/pwr={ext=12.34,bat={"), -1}, {reply("%req%", "a=7.46,b=7.9}}"), 0}},
         [](Javad& d) {
             // Voltages are rounded to one decimal: 7.46 becomes 7.5V and 12.34 becomes 12.3V. The
             // external supply goes to slot 2, after the batteries a and b, although it comes
             // first in the reply.
             EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("7.5V"));
             EXPECT_EQ(d.m_Hardware.m_Battery[1], QStringLiteral("7.9V"));
             EXPECT_EQ(d.m_Hardware.m_Battery[2], QStringLiteral("12.3V"));
             EXPECT_EQ(d.PartialReply(), QString());
         }},
        {"parts ending with commas, a quoted text holding commas",
         "%req%print,/par/rcv:on\n\r",
         {{reply("%req%", "/par/rcv={id=ABC,"), -1},
          {reply("%req%", "   model=DELTA,"), -1},
          {reply("%req%", "ver={main=\"3.4.0a0_Q2 Dec,21,2010\"}}"), 0}},
         [](Javad& d) {
             // The slots are identity, model and version. The blanks that lead the second part are
             // gone from the model, and the commas inside the quotes neither split the version nor
             // keep their quote marks around it.
             EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("ABC"));
             EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("DELTA"));
             EXPECT_EQ(d.m_Hardware.m_Info[2], QStringLiteral("3.4.0a0_Q2 Dec,21,2010"));
         }},
        {"a continuation with one percent sign keeps its text",
         "",
         {{reply("%req%", "/par/rcv={id=A,"), -1}, {"RE004%abc", 0}},
         [](Javad& d) {
             // Joined as "{id=A,%abc": a group that never closes gives no pairs.
             EXPECT_EQ(d.m_Hardware.m_Info[0], QString());
             // The reply was released even though its group is open, so nothing may be left to
             // join with the next frame.
             EXPECT_EQ(d.PartialReply(), QString());
         }},
        {"groups that met without a comma are two",
         "",
         {{dlink("2", "{1,R,0042,3,120,0,95}{1,T,0007,1,88,0,77}"), 0}},
         [](Javad& d) {
             // The second group can win, with 77 against 95, only if "}{" was split into two
             // links.
             const G2Data p = published(d);
             EXPECT_EQ(p.m_Correction.m_Format, QStringLiteral("RTCM3"));
             EXPECT_EQ(p.m_Correction.m_StationId, QStringLiteral("0007"));
         }},
    });
    RunRows<Marvane>({
        {"a trailing brace does not join: each part stands alone",
         "%req%print,/par/pwr:on\n\r",
         {{reply("%req%", "/par/pwr={ext=12.34,bat={"), 0}, {reply("%req%", "a=7.46,b=7.9}}"), 0}},
         [](Marvane& d) {
             // These are the two frames of the first row above. Here each is released with 0, but
             // neither half holds balanced braces, so no battery value comes out of them.
             EXPECT_EQ(d.m_Hardware.m_Battery[0], QString());
             EXPECT_EQ(d.PartialReply(), QString());
         }},
        {"a trailing comma joins",
         "%req%print,/par/pwr/bat:on\n\r",
         {{reply("%req%", "/par/pwr/bat={a=7.46,"), -1}, {reply("%req%", "b=7.9}"), 0}},
         [](Marvane& d) {
             EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("7.5V"));
             EXPECT_EQ(d.m_Hardware.m_Battery[1], QStringLiteral("7.9V"));
         }},
    });
}

// Feeds parts that all ask for a continuation until the store for partial replies must give up. It
// then checks that the parser stays silent through the tail of that reply and recovers with the
// next one.
TEST(GrilReplies, AReplyThatNeverEndsIsDroppedWithoutAVerdict)
{
    for (bool javad : {true, false}) {
        SCOPED_TRACE(javad ? "first class" : "second class");
        CGPSConfig config;
        // The base pointer owns the driver, whichever class it is, while j and m keep its real
        // type for feed() and PartialReply(). Only one of the two is set in a pass, so the lambdas
        // below must choose by the same flag.
        std::unique_ptr<G2Base> base;
        Javad* j = nullptr;
        Marvane* m = nullptr;
        if (javad)
            base.reset(j = new Javad(&config));
        else
            base.reset(m = new Marvane(&config));
        auto feed = [&](const QByteArray& f) { return javad ? j->feed(f) : m->feed(f); };
        auto partial = [&] { return javad ? j->PartialReply() : m->PartialReply(); };
        // The text is 1004 characters long and ends with a comma, so every copy asks for more. The
        // 400 copies come to over 400000 characters.
        const QByteArray chunk = reply("%req%", "/par/rcv={id=" + QByteArray(990, 'x') + ",");
        qsizetype most = 0;
        for (int i = 0; i < 400; ++i) {
            EXPECT_EQ(feed(chunk), -1);
            // The largest size is taken after every frame because the stored text shrinks once the
            // reply is dropped; a look at the end alone would miss the peak.
            most = std::max(most, partial().size());
        }
        EXPECT_LE(most, gril::Replies::kMaxPartial);
        // The end of the dropped reply is dropped with it, the next reply is
        // whole again.
        EXPECT_EQ(feed(reply("%req%", "model=DELTA}")), -1);
        // The model must not be read from the tail. It would show here if the parser had taken the
        // last part for a reply of its own.
        EXPECT_EQ(base->m_Hardware.m_Info[1], QString());
        // The part without a trailing comma ended the dropping, so this frame is read and answered
        // in the normal way.
        EXPECT_EQ(feed(reply("%req%", "/par/rcv={model=DELTA}")), 0);
        EXPECT_EQ(base->m_Hardware.m_Info[1], QStringLiteral("DELTA"));
        EXPECT_EQ(partial(), QString());
        base->Shutdown();
    }
}

TEST(GrilReplies, AcknowledgementsPerClass)
{
    // The identifier at the front of the pending command is what a reply is matched with: %ack%
    // for a setting, %req% for a query.
    const QByteArray ack = "%ack%set,/par/pos/elm,10\n\r";
    // An acknowledgement counts only while a command with %ack% waits. With a query pending, or
    // nothing at all, the same frame gives -1.
    RunRows<Javad>({
        {"accepted", ack, {{"RE002%ack%", 0}}, {}},
        {"refused", ack, {{"ER002%ack%", 1}}, {}},
        {"a refusal with text is left to the time-out", ack, {{"ER00F%ack%{12,Syntax}", -1}}, {}},
        {"an acknowledgement while a query waits", "%req%print,/par/rcv:on\n\r", {{"RE002%ack%", -1}}, {}},
        {"nothing waits", "", {{"RE002%ack%", -1}}, {}},
    });
    // This class differs in two ways: a refusal that carries an error text gives 1 at once, and
    // the ER header decides before the content does, so "mode=on" in a refused reply is still a
    // refusal.
    RunRows<Marvane>({
        {"accepted", ack, {{"RE002%ack%", 0}}, {}},
        {"refused with text", ack, {{"ER00F%ack%{12,Syntax}", 1}}, {}},
        {"a query reply", "", {{"RE00A%req%/x=1", 0}}, {}},
        {"a refused query is refused whatever it holds",
         "%req%print,/par/base/mode:on\n\r",
         {{"ER012%req%/par/base/mode=on", 1}},
         {}},
        {"too short for an identifier", ack, {{"RE%ack%", -1}}, {}},
        {"a frame without a header", ack, {{"%ack%", -1}}, {}},
    });
}

TEST(GrilReplies, NavposSolutionsCountsAndValues)
{
    struct Letter
    {
        const char* solution;
        int type;
    };
    // A letter that is not known, like X, gives no solution. "Rtk" gives the same as "R", so the
    // text after the first letter does not matter.
    for (const Letter& l : {Letter{"R", G2SolRtkFixed}, Letter{"F", G2SolRtkFloat}, Letter{"D", G2SolDifferential},
                            Letter{"C", G2SolDifferential}, Letter{"A", G2SolAutonomous}, Letter{"X", G2SolNone},
                            Letter{"Rtk", G2SolRtkFixed}}) {
        CGPSConfig config;
        Javad d(&config);
        // A streamed message answers no command, so the verdict is -1 although the values are
        // taken; they show in published().
        EXPECT_EQ(d.feed(navpos("0", l.solution)), -1);
        EXPECT_EQ(d.published().m_Position.m_SolutionType, l.type) << l.solution;
    }
    CGPSConfig config;
    Javad d(&config);
    d.feed(navpos());
    const G2Data p = d.published();
    // The two counts are added, 7 + 5.
    EXPECT_EQ(p.m_Satellites.m_SatsUsed, 12);
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, kLat, 1e-12);
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lon, kLon, 1e-12);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Height, 152.0);
    // The root of 0.6 squared plus 0.8 squared, as the message holds no PDOP itself.
    EXPECT_DOUBLE_EQ(p.m_Satellites.m_Pdop, 1.0);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Speed, 10.0);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Course, 271.5);
    // The message has one horizontal deviation, 0.012, which serves for latitude and longitude
    // alike; 0.025 is the vertical one.
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdLat, 0.012);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdLon, 0.012);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdHeight, 0.025);
    EXPECT_DOUBLE_EQ(p.m_Correction.m_Age, 2.0);

    // A bad status, or none, publishes no solution.
    for (const QByteArray& status : {QByteArray("1"), QByteArray()}) {
        // A good message goes first and is checked, so the missing solution afterwards must come
        // from the bad status and not from a driver that had none yet.
        d.feed(navpos());
        ASSERT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
        d.feed(navpos(status));
        EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone) << status.toStdString();
    }
    // Only one count, or counts that no receiver tracks: the satellites used stay.
    for (const char* counts : {"{9}", "{7,2147483647}", "{2147483647,2147483647}", "{-3,5}"}) {
        // Sets the count to 12 again before each odd one. The cases are a single count, a sum past
        // the int range (7 + 2147483647), two huge counts, and a negative one whose sum of 2 would
        // look plausible.
        d.feed(navpos());
        d.feed(navpos("0", "R", counts));
        EXPECT_EQ(d.published().m_Satellites.m_SatsUsed, 12) << counts;
    }
}

TEST(GrilReplies, TheAntennaHeightComesOffTheNavposHeight)
{
    CGPSConfig config;
    structAntennaG2 a = config.GetWorkingAntenna();
    a.Model = 114;
    a.Height = 1.5;
    config.SetWorkingAntenna(a);
    const double antenna = config.GetAntennaHeight(1);
    // The height for type 1 must be more than the 1.5 entered, or the test could not tell the full
    // antenna height from the raw value when it is subtracted from 152.
    ASSERT_GT(antenna, 1.5);
    Marvane d(&config);
    d.feed(navpos());
    const G2Data p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Height, 152.0 - antenna);
    EXPECT_DOUBLE_EQ(p.m_Position.m_AntennaHeight, antenna);
    EXPECT_EQ(p.m_Position.m_AntennaHeightType, 1);
}

namespace {

// The clock hooks are plain functions without arguments, so the times they return have to live
// outside them. ClockGuard fills these before it installs the functions.
G2DateTime s_utc, s_local;
G2DateTime utcClock() { return s_utc; }
G2DateTime localClock() { return s_local; }

// Holds both clocks still for the life of the object. The destructor puts back null and not an
// earlier hook, so guards must not be nested; as it runs on every way out of the scope, a failed
// assertion does not leave a frozen clock to later tests.
struct ClockGuard
{
    ClockGuard(const G2DateTime& utc, const G2DateTime& local)
    {
        s_utc = utc;
        s_local = local;
        G2BaseHelpersClock::SetUtc(&utcClock);
        G2BaseHelpersClock::Set(&localClock);
    }
    ~ClockGuard()
    {
        G2BaseHelpersClock::SetUtc(nullptr);
        G2BaseHelpersClock::Set(nullptr);
    }
};

} // namespace

// Just before midnight UTC the local clock may already be on the next day:
// the epoch keeps the UTC day.
TEST(GrilReplies, NavposTimesTakeTheUtcDate)
{
    // UTC is 23:50 on the 20th while the local clock shows 01:50 on the 21st. The epoch of
    // 23:55:00 lies between them, so a date taken from the local clock would be a whole day late.
    ClockGuard clocks(G2DateTime(2026, 12, 20, 23, 50, 0), G2DateTime(2026, 12, 21, 1, 50, 0));
    for (bool javad : {true, false}) {
        CGPSConfig config;
        G2Data p;
        if (javad) {
            Javad d(&config);
            d.feed(navpos("0", "R", "{7,5}", "235500.00"));
            p = d.published();
        } else {
            Marvane d(&config);
            d.feed(navpos("0", "R", "{7,5}", "235500.00"));
            p = d.published();
        }
        // Stored as GPS time: the leap seconds added to the UTC epoch.
        const G2DateTime t = p.m_Position.GetTime();
        // Seconds are not compared because the leap seconds move them. They are fewer than sixty,
        // so from 23:55:00 the day, hour and minute stay as sent.
        EXPECT_EQ(t.GetDay(), 20) << javad;
        EXPECT_EQ(t.GetHour(), 23) << javad;
        EXPECT_EQ(t.GetMinute(), 55) << javad;
    }
}

TEST(GrilReplies, MarvaneMakeDateTime)
{
    // The two clocks differ in day and hour, so the rows with an empty date or time show that the
    // gap is filled from UTC.
    ClockGuard clocks(G2DateTime(2026, 12, 20, 8, 9, 10), G2DateTime(2026, 12, 21, 9, 9, 10));
    // Inside this test the name hides the Row template used by RunRows.
    struct Row
    {
        const char* date;
        const char* time;
        const char* expected; // empty: invalid
    };
    // Dates are day, month, year: 150318 is 15 March 2018. A missing or short part is replaced by
    // the clock's, so "12" gives 08:09:10, but a full one out of range, such as hour 25 or day 32
    // of month 13, makes the result invalid. Fractions of a second are cut.
    const Row rows[] = {
        {"150318", "123456", "2018-03-15 12:34:56"},
        {"150318", "123456.50", "2018-03-15 12:34:56"},
        {"", "123456", "2026-12-20 12:34:56"},
        {"", "", "2026-12-20 08:09:10"},
        {"150318", "12", "2018-03-15 08:09:10"},
        {"150318", "253456", ""},
        {"321318", "123456", ""},
    };
    for (const Row& r : rows) {
        const G2DateTime t = G2Marvane::MakeDateTime(QString::fromLatin1(r.date), QString::fromLatin1(r.time));
        // An empty expected text stands for an invalid time, which is tested by its first
        // character.
        if (*r.expected)
            EXPECT_EQ(t.Format(), QString::fromLatin1(r.expected)) << r.date << " " << r.time;
        else
            EXPECT_FALSE(t.IsValid()) << r.date << " " << r.time;
    }
}

// An epoch streams BASLIN and POSCOV before NAVPOS, which publishes the
// position they filled.
TEST(GrilReplies, BaselineAndCovariance)
{
    CGPSConfig config;
    Javad d(&config);
    d.feed(navpos());
    // The components 3, 4 and 12 have a length of 13. The V before them marks the solution as
    // valid.
    d.feed("BL,BASLIN,1,2,V,x,3.0,4.0,12.0");
    d.feed("PC,POSCOV,1,2,V,x,1.1,2.2,3.3,9,0.12,0.13,9,0.23");
    // The length is looked at before the next NAVPOS, the components and the matrix only after it.
    G2Data p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Correction.m_BaselineLength, 13.0);
    EXPECT_EQ(p.m_Correction.m_BaselineLengthValid, 1);
    d.feed(navpos());
    p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Position.m_Baseline[2], 12.0);
    // The message gives the three diagonal terms and then the upper ones, and the lower half must
    // mirror them. The two 9s in the message are fields to be skipped; a wrong field index would
    // bring one into the matrix.
    const double expected[9] = {1.1, 0.12, 0.13, 0.12, 2.2, 0.23, 0.13, 0.23, 3.3};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(p.m_Position.m_BaselineMatrix[i], expected[i]) << i;
    // The same components come again with N in place of V, so the zeros below result from the flag
    // and not from the numbers. POSCOV even ends at the flag, and must clear the matrix without
    // any values to read.
    d.feed("BL,BASLIN,1,2,N,x,3.0,4.0,12.0");
    d.feed("PC,POSCOV,1,2,N");
    d.feed(navpos());
    p = d.published();
    EXPECT_EQ(p.m_Position.m_Baseline[0], 0.0);
    EXPECT_EQ(p.m_Correction.m_BaselineLengthValid, 0);
    for (double v : p.m_Position.m_BaselineMatrix)
        EXPECT_EQ(v, 0.0);
}

TEST(GrilReplies, DataLinkChoice)
{
    // Each group is read as a link with its format letter, station, count of messages and, at the
    // end, the value that links are compared by. R gives RTCM2, T gives RTCM3 and C gives CMR;
    // another letter gives Unknown.
    RunRows<Javad>({
        {"the link with the smallest fourth value",
         "",
         {{dlink("2", "{1,R,0042,3,120,0,95},{1,T,0007,1,88,0,77}"), 0}},
         [](Javad& d) {
             // All values must come from the same group, the one with 77, and not be mixed with
             // those of the link with 95.
             const G2DataCorrection c = d.published().m_Correction;
             EXPECT_EQ(c.m_Format, QStringLiteral("RTCM3"));
             EXPECT_EQ(c.m_StationId, QStringLiteral("0007"));
             EXPECT_EQ(c.m_Received, 88);
             EXPECT_EQ(c.m_LinkValue, 77);
         }},
        {"the first on a tie; at signs separate too",
         "",
         {{"DL,DLINK,2@{1,C,0042,1,120,0,95}@{1,J,0007,1,88,0,77}", 0}},
         [](Javad& d) { EXPECT_EQ(d.published().m_Correction.m_Format, QStringLiteral("CMR")); }},
        {"no link",
         "",
         {{dlink("2", "{1,R,0042,3,120,0,95}"), 0}, {dlink("0", ""), 0}},
         [](Javad& d) {
             // A link was read just before, so every field has to be reset by the count of 0; the
             // age becomes -1 and not 0, which would be a fresh correction.
             const G2DataCorrection c = d.published().m_Correction;
             EXPECT_EQ(c.m_Format, QStringLiteral("None"));
             EXPECT_EQ(c.m_Age, -1);
             EXPECT_EQ(c.m_Received, 0);
             EXPECT_EQ(c.m_LinkValue, 0);
             EXPECT_EQ(c.m_StationId, QString());
         }},
        {"more links announced than carried: only those read",
         "",
         {{dlink("9", "{1,X,0042,3,120,0,95}"), 0}},
         [](Javad& d) {
             EXPECT_EQ(d.published().m_Correction.m_Format, QStringLiteral("Unknown"));
             EXPECT_EQ(d.published().m_Correction.m_StationId, QStringLiteral("0042"));
         }},
        // The count plus the fields before the links overflowed an int.
        {"the largest count an int holds: only the links carried",
         "",
         {{dlink("2147483647", "{1,C,0042,3,120,0,95}"), 0}},
         [](Javad& d) {
             EXPECT_EQ(d.published().m_Correction.m_Format, QStringLiteral("CMR"));
             EXPECT_EQ(d.published().m_Correction.m_StationId, QStringLiteral("0042"));
         }},
        {"a count past what an int holds: only the links carried",
         "",
         {{dlink("22222222222222222222", "{1,T,0007,3,120,0,95}"), 0}},
         [](Javad& d) {
             // The count has twenty digits and is too large even for 64 bits unsigned, so it
             // cannot be converted at all, unlike the row above.
             EXPECT_EQ(d.published().m_Correction.m_Format, QStringLiteral("RTCM3"));
             EXPECT_EQ(d.published().m_Correction.m_StationId, QStringLiteral("0007"));
         }},
    });
    // The verdict is -1 here, yet the link is read: the format is published. The station id is
    // published only when a base position is known, so the second row sends that position first.
    RunRows<Marvane>({
        {"not handled, and no base id without a base position",
         "",
         {{dlink("1", "{1,R,0042,3,120,0,95}"), -1}},
         [](Marvane& d) {
             EXPECT_EQ(d.published().m_Correction.m_Format, QStringLiteral("RTCM2"));
             EXPECT_EQ(d.published().m_Correction.m_StationId, QString());
         }},
        {"with a base position the id stays",
         "",
         {{reply("%req%", "/par/pos/pd/ref/pos/geo={W84,N48d07m02.280000s,E011d30m00.000000s,+520.0000}"), 0},
          {dlink("1", "{1,R,0042,3,120,0,95}"), -1}},
         [](Marvane& d) {
             const G2DataCorrection c = d.published().m_Correction;
             EXPECT_EQ(c.m_StationId, QStringLiteral("0042"));
             EXPECT_NEAR(c.m_RefPos.m_Lat, 48 + 7 / 60.0 + 2.28 / 3600.0, 1e-12);
             EXPECT_DOUBLE_EQ(c.m_RefPos.m_Lon, 11.5);
             EXPECT_DOUBLE_EQ(c.m_RefPos.m_Height, 520.0);
         }},
    });
}

TEST(GrilReplies, MemoryAndFiles)
{
    RunRows<Javad>({
        {"memory in kibibytes, by role",
         "%req%print,/par/dev/blk/a:on\n\r",
         {{reply("%req%", "/par/dev/blk/a={size=1048576,free=524288,type=flash}"), 0}},
         [](Javad& d) {
             // The reply is in bytes: 1048576 / 1024 is 1024 and 524288 / 1024 is 512. The getters
             // return 1 when they have a value.
             std::uint64_t total = 0, free = 0;
             ASSERT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
             ASSERT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
             EXPECT_EQ(total, 1024u);
             EXPECT_EQ(free, 512u);
         }},
        {"a medium over 4 GiB",
         "",
         {{reply("%req%", "/par/dev/blk/a={size=8589934592,free=0}"), 0}},
         [](Javad& d) {
             // The size in bytes, 8589934592, does not fit in 32 bits and must be read wide before
             // it is divided down to 8388608.
             std::uint64_t total = 0;
             ASSERT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
             EXPECT_EQ(total, 8388608u);
         }},
        {"files: sizes in kibibytes, dates when whole",
         "%req%print,/log:on\n\r",
         {{reply("%req%", "/log={a.jps={2500,2011Y01M15D10h20m30s},b.jps={0,2011Y01M15D},c.jps={1024,x}}"), 0}},
         [](Javad& d) {
             // Sizes are cut and not rounded up: 2500 bytes are 2 kibibytes. A date without its
             // time counts as none and leaves the GPS epoch in its place.
             ASSERT_EQ(d.m_FileList.GetFileCount(), 3);
             EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, QStringLiteral("a.jps"));
             EXPECT_EQ(d.m_FileList.GetFile(0)->m_Size, 2);
             EXPECT_EQ(d.m_FileList.GetFile(0)->m_DateTime.Format(), QStringLiteral("2011-01-15 10:20:30"));
             EXPECT_EQ(d.m_FileList.GetFile(1)->m_Size, 0);
             EXPECT_EQ(d.m_FileList.GetFile(1)->m_DateTime, G2DateTime::GpsEpoch());
             EXPECT_EQ(d.m_FileList.GetFile(2)->m_Size, 1);
         }},
        {"a file list of another field count is neither read nor answered",
         "%req%print,/log:on\n\r",
         {{reply("%req%", "/log={a.jps={2500,x}},extra"), -1}},
         [](Javad& d) { EXPECT_EQ(d.m_FileList.GetFileCount(), 0); }},
        {"the current log file",
         "%req%print,/cur/log:on\n\r",
         {{reply("%req%", "/log={a.jps={2500,x},b.jps={3,x}}"), 0}, {reply("%req%", "/cur/log=/log/b.jps"), 0}},
         [](Javad& d) {
             // The file list must be read first, as the reply about the current log also marks the
             // entry of that name. The path before the name is taken off for the comparison.
             EXPECT_EQ(d.m_FileList.GetCurrentFile(), QStringLiteral("b.jps"));
             EXPECT_EQ(d.m_FileList.GetFile(1)->m_Current, 1);
         }},
    });
    // A reply that holds no value is the answer when no log is open, and it must remove the name
    // set by the step before.
    RunRows<Marvane>({
        {"no log open clears the name",
         "%req%print,/cur/log:on\n\r",
         {{reply("%req%", "/cur/log=/log/b.jps"), 0}, {reply("%req%", "/cur/file"), 0}},
         [](Marvane& d) { EXPECT_EQ(d.m_FileList.GetCurrentFile(), QString()); }},
    });
}

TEST(GrilReplies, StatePolls)
{
    // Collects the texts that the driver asks to show while it waits. The services are shared by
    // the whole process, so they are copied before the hook is replaced.
    QStringList waits;
    const G2DriverServices saved = driverServices();
    driverServices().setWaitText = [&waits](const QString& t) { waits.append(t); };
    // The awaited state is part of the identifier: the same "off" gives 0 under %req-off% and 1
    // under an identifier that is not known. A 1 here means that the state is not reached yet.
    RunRows<Javad>({
        {"off as awaited", "", {{reply("%req-off%", "/par/modem/c/state=off"), 0}}, {}},
        {"ready while off is awaited", "", {{reply("%req-off%", "/par/modem/c/state=ready"), 1}}, {}},
        {"connect as awaited", "", {{reply("%req-connect%", "/par/modem/c/state=connect"), 0}}, {}},
        {"an identifier nobody awaits", "", {{reply("%req-other%", "/par/modem/c/state=off"), 1}}, {}},
        {"another field count", "", {{reply("%req-off%", "/par/modem/c/state=off,1"), -1}}, {}},
        {"the client connected", "", {{reply("%req-connected%", "/par/net/tcpcl/state=connected"), 0}}, {}},
        {"the client not yet", "", {{reply("%req-connected%", "/par/net/tcpcl/state=wait"), 1}}, {}},
    });
    EXPECT_TRUE(waits.isEmpty());
    RunRows<Javad>({
        {"detecting shows its text", "", {{reply("%req-connect%", "/par/modem/c/state=detect"), 1}}, {}},
        {"registering shows another",
         "",
         {{reply("%req-connect%", "/par/modem/c/state=registration in progress"), 1}},
         {}},
    });
    // Only the two intermediate states show a text. The wording is left open; the texts must just
    // not be empty or alike.
    ASSERT_EQ(waits.size(), 2);
    EXPECT_FALSE(waits[0].isEmpty());
    EXPECT_FALSE(waits[1].isEmpty());
    EXPECT_NE(waits[0], waits[1]);
    // Emptied so that the comparison after the next table sees the texts of the second class
    // alone.
    waits.clear();
    RunRows<Marvane>({
        {"disconnected counts as off", "", {{reply("%req-off%", "/par/ppp/state=disconnected"), 0}}, {}},
        {"connecting", "", {{reply("%req-connected%", "/par/ppp/state=connecting"), 1}}, {}},
        {"caster data", "", {{reply("%req-data%", "/par/ntrip/state=data"), 0}}, {}},
        {"mobile available", "", {{reply("%req-available%", "/par/mobile/state=available"), 0}}, {}},
        {"mobile searching", "", {{reply("%req-available%", "/par/mobile/state=search"), 1}}, {}},
    });
    EXPECT_EQ(waits, QStringList{QStringLiteral("Connecting GSM modem")});
    // The hook refers to the local list above, so the saved services replace it before that list
    // goes away.
    driverServices() = saved;
}

TEST(GrilReplies, LinkTextsAndSourceTables)
{
    // A source table comes as one reply per line. Each line gives -1 to keep the query waiting,
    // and only ENDSOURCETABLE answers it. The header line is not counted, which leaves the two STR
    // entries.
    RunRows<Javad>({
        {"modem errors",
         "",
         {{reply("%req%", "/par/modem/c/err=\"no SIM\""), 0}},
         [](Javad& d) { EXPECT_EQ(d.published().m_Correction.m_Status, QStringLiteral("Errors: no SIM")); }},
        {"a source table",
         "%req%print,/par/net/tcpcl/ntrip/table:on\n\r",
         {{reply("%req%", "/par/net/tcpcl/ntrip/table=SOURCETABLE 200 OK"), -1},
          {reply("%req%", "/par/net/tcpcl/ntrip/table=STR;MP1;Somewhere;RTCM 3;;2;GPS;NET;DEU;48.1;11.5;1;0"), -1},
          {reply("%req%", "/par/net/tcpcl/ntrip/table=STR;MP2;Elsewhere;CMR;;2;GPS;NET;DEU;48.1;11.5;0;0"), -1},
          {reply("%req%", "/par/net/tcpcl/ntrip/table=ENDSOURCETABLE"), 0}},
         [](Javad& d) { EXPECT_EQ(d.m_Sourcetable.GetCount(), 2); }},
    });
    // In this class the word "none" is no error text but the sign of a working connection. Its
    // source table comes under an identifier of its own, so no pending command is needed to
    // recognise it.
    RunRows<Marvane>({
        {"none means connected",
         "",
         {{reply("%req%", "/par/ntrip/error=none"), 0}},
         [](Marvane& d) { EXPECT_EQ(d.published().m_Correction.m_Status, QStringLiteral("Connected to internet")); }},
        {"a source table",
         "",
         {{reply("%req-sourcetable%", "/par/ntrip/caster/table=STR;MP1;Somewhere;RTCM 3;;2;GPS;NET;DEU;48.1;11.5;1;0"),
           -1},
          {reply("%req-sourcetable%", "/par/ntrip/caster/table=ENDSOURCETABLE"), 0}},
         [](Marvane& d) { EXPECT_EQ(d.m_Sourcetable.GetCount(), 1); }},
    });
}

TEST(GrilReplies, RadioAndModemReplies)
{
    // The signal query takes two frames: the +CSQ line stores the value and gives -1, and the OK
    // then gives the verdict from that value. So OK means 1 after 99 and 0 after 17. A bare "1" is
    // the radio switch's value, not a refusal.
    RunRows<Marvane>({
        {"no signal", "at+csq\r", {{"+CSQ: 99,99", -1}, {"OK", 1}},
         [](Marvane& d) {
             EXPECT_EQ(d.SignalQuality(), 99);
             EXPECT_EQ(d.published().m_Correction.m_Status, QStringLiteral("No signal"));
         }},
        {"a signal", "at+csq\r", {{"+CSQ: 17,99", -1}, {"OK", 0}},
         [](Marvane& d) { EXPECT_EQ(d.SignalQuality(), 17); }},
        {"escape acknowledged", "+++", {{"OK", 0}}, {}},
        {"radio accepted", "save\r", {{"@00", 0}}, {}},
        {"radio refused", "save\r", {{"@01", 1}}, {}},
        {"radio switch", "link rfsw\r", {{"1", 0}}, [](Marvane& d) { EXPECT_EQ(d.RadioSwitch(), 1); }},
        {"the terminal port",
         "%req%print,/cur/term:on\n\r",
         {{reply("%req%", "/cur/term=/dev/ser/b"), 0}},
         [](Marvane& d) { EXPECT_EQ(d.TerminalPort(), QStringLiteral("b")); }},
    });
}

TEST(GrilReplies, InternalUhfModemWhileAttached)
{
    CGPSConfig config;
    Javad d(&config);
    RadioModemSetup setup;
    // Without a setup attached there is nowhere to store the value, so the very same frame gives
    // -1 here and 0 after AttachRadio().
    EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/freq=446.125")), -1);
    d.AttachRadio(&setup);
    EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/freq=446.125")), 0);
    EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/pwr=27")), 0);
    EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/prot=trmtx")), 0);
    EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/protst/trm/scr=3")), 0);
    EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/protst/stl/space=12500")), 0);
    // The setup is declared after the driver and is destroyed first, so the driver must let go of
    // its address before that.
    d.AttachRadio(nullptr);
    EXPECT_EQ(setup.m_Frequency, 446.125);
    // 27 dBm is 10^2.7 mW, about 501.19, stored as whole milliwatts.
    EXPECT_EQ(setup.m_Power, 501); // 10^-0.3 W
    EXPECT_EQ(setup.m_LowestPower, 100);
    EXPECT_EQ(setup.m_HighestPower, 1000);
    EXPECT_EQ(setup.m_Protocol, 8);
    ASSERT_EQ(setup.m_ProtocolCount, 6);
    EXPECT_EQ(setup.m_ProtocolIds[5], 13);
    EXPECT_EQ(setup.m_Scrambling, 3);
    EXPECT_EQ(setup.m_ChannelSpacing, 12500);
}

// A power in dBm whose milliwatts no int holds was cast all the same.
TEST(GrilReplies, InternalUhfPowerNoIntHoldsIsRefused)
{
    // 130 dBm would be 10^13 mW, 1e308 gives infinity, and nan compares false with any limit, so a
    // plain "greater than" test would let it through.
    for (const char* dbm : {"130", "1e308", "nan"}) {
        SCOPED_TRACE(dbm);
        CGPSConfig config;
        Javad d(&config);
        RadioModemSetup setup;
        d.AttachRadio(&setup);
        // A valid power first: the refused value must leave this 501 as it is, besides giving 1.
        EXPECT_EQ(d.feed(reply("%req%", "/par/modem/c/uhf/link/pwr=27")), 0);
        EXPECT_EQ(d.feed(reply("%req%", QByteArray("/par/modem/c/uhf/link/pwr=") + dbm)), 1);
        d.AttachRadio(nullptr);
        EXPECT_EQ(setup.m_Power, 501);
    }
}

TEST(GrilReplies, OptionsAndBadNameValueReplies)
{
    // GLONASS counts by its current value: cur=0 with max=1 leaves it off. A reply with unbalanced
    // braces still answers with 0, but nothing is read from it, whereas one with a further
    // top-level field gives -1.
    RunRows<Javad>({
        {"GLONASS reported", "", {{reply("%req%", "/par/opts={_GPS={cur=1},_GLO={cur=1,max=1}}"), 0}},
         [](Javad& d) { EXPECT_EQ(d.m_GlonassCapable.load(), G2SysGlonass); }},
        {"GLONASS not bought", "", {{reply("%req%", "/par/opts={_GLO={cur=0,max=1}}"), 0}},
         [](Javad& d) { EXPECT_EQ(d.m_GlonassCapable.load(), 0); }},
        {"unbalanced braces read nothing", "", {{reply("%req%", "/par/opts={_GLO={cur=1}"), 0}},
         [](Javad& d) { EXPECT_EQ(d.m_GlonassCapable.load(), 0); }},
        {"missing values leave the record", "", {{reply("%req%", "/par/pwr={ext=,bat={a=,b}}"), 0}},
         [](Javad& d) {
             for (const QString& b : d.m_Hardware.m_Battery)
                 EXPECT_EQ(b, QString());
         }},
        {"a serial number after the id wins", "", {{reply("%req%", "/par/rcv={id=X,model=M,sn=00672}"), 0}},
         [](Javad& d) {
             // The id X was set first and is replaced by the serial number, with its leading zeros
             // kept, so it is handled as text.
             EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("00672"));
             EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("M"));
         }},
        {"another field count is no identity", "", {{reply("%req%", "/par/rcv={id=A},x"), -1}},
         [](Javad& d) { EXPECT_EQ(d.m_Hardware.m_Info[0], QString()); }},
        {"a power reply that is no group", "", {{reply("%req%", "/par/pwr=12.1"), -1}}, {}},
        {"the base mode and reference, as the second class reads them",
         "",
         {{reply("%req%", "/par/base/mode=on"), 0},
          {reply("%req%", "/par/ref/pos/gps/geo={W84,S55d45m30.000000s,W037d37m12.000000s,-12.5000}"), 0}},
         [](Javad& d) {
             // South and west turn the signs: the angles are those of kLat and kLon, negated. The
             // height has its own sign in the text.
             EXPECT_EQ(d.BaseMode(), 1);
             EXPECT_NEAR(d.Reference().m_Lat, -kLat, 1e-12);
             EXPECT_NEAR(d.Reference().m_Lon, -kLon, 1e-12);
             EXPECT_EQ(d.Reference().m_Height, -12.5);
         }},
        {"another datum clears the reference",
         "",
         {{reply("%req%", "/par/ref/pos/gps/geo={W84,N55d45m30s,E037d37m12s,+1.0}"), 0},
          {reply("%req%", "/par/ref/pos/gps/geo={P90,N55d45m30s,E037d37m12s,+1.0}"), 0}},
         [](Javad& d) {
             // The first reply, in W84, had set a position. The one in P90 must not leave it
             // standing, nor store its own, so all is zero.
             EXPECT_EQ(d.Reference().m_Lat, 0.0);
             EXPECT_EQ(d.Reference().m_Height, 0.0);
         }},
    });
}

namespace {

// Builds one satellites-in-view sentence, with four values for each satellite in sats. The number
// in view is fixed at 09 whatever sats holds; the first row below expects 11, so the entries are
// counted and not this field.
QByteArray gsv(const char* talker, int total, int number, const QByteArray& sats)
{
    return QByteArray("$") + talker + "GSV," + QByteArray::number(total) + "," + QByteArray::number(number) + ",09," +
           sats + "*00";
}

// Adds up the used marks over all systems, which works as a count because a mark is 0 or 1.
int usedCount(const G2DataSatelliteList& list)
{
    int n = 0;
    for (int i = 0; i < list.GetCount(G2SysAll); ++i)
        n += list.GetAt(i)->m_Used;
    return n;
}

} // namespace

TEST(GrilReplies, SatelliteEpochs)
{
    // A set is complete when the sentence number reaches the total; until then each sentence gives
    // -1. Satellites 05 and 12 are in the first sentence and 25 is in the last, so the marks must
    // be applied to the whole set.
    RunRows<Javad>({
        {"a GPS set of three applies the used marks at its end",
         "out,/cur/term,/msg/nmea/GSV:0",
         {{"$GPGSA,A,3,05,12,25,,,,,,,,,,2.1,1.2,1.7*00", 0},
          {gsv("GP", 3, 1, "05,40,083,46,12,33,212,42,13,10,100,30,15,20,200,31"), -1},
          {gsv("GP", 3, 2, "17,40,083,46,19,33,212,42,20,10,100,30,21,20,200,31"), -1},
          {gsv("GP", 3, 3, "25,40,083,46,26,33,212,42,27,10,100,30"), 0}},
         [](Javad& d) {
             const G2DataSatelliteList s = d.published().m_Satellites;
             EXPECT_EQ(s.GetCount(G2SysAll), 11); // the last sentence carries three
             EXPECT_EQ(s.GetCount(G2SysGps), 11);
             EXPECT_EQ(usedCount(s), 3);
         }},
        {"after GNGSA the GPS set waits for GLONASS",
         "",
         {{"$GNGSA,A,3,05,12,,,,,,,,,,,2.1,1.2,1.7*00", -1},
          {"$GNGSA,A,3,70,71,,,,,,,,,,,2.1,1.2,1.7*00", 0},
          {gsv("GP", 1, 1, "05,40,083,46,12,33,212,42"), -1},
          {gsv("GL", 1, 1, "70,40,083,46,71,33,212,42,72,10,100,30"), 0}},
         [](Javad& d) {
             // The second GNGSA adds to the list of the first. Satellites 05, 12, 70 and 71 are
             // marked, while 72 is in view but not used.
             const G2DataSatelliteList s = d.published().m_Satellites;
             EXPECT_EQ(s.GetCount(G2SysGlonass), 3);
             EXPECT_EQ(usedCount(s), 4);
             EXPECT_EQ(d.UsedSatellites(), (QList<int>{5, 12, 70, 71}));
         }},
        {"GLONASS sentences without GNGSA are not read",
         "",
         {{gsv("GL", 1, 1, "70,40,083,46"), -1}},
         [](Javad& d) { EXPECT_EQ(d.published().m_Satellites.GetCount(G2SysAll), 0); }},
    });
    // One GPGSV sentence can hold several systems here: 05 is GPS, 40 is SBAS and 70 is GLONASS,
    // by their numbers alone.
    RunRows<Marvane>({
        {"systems by PRN range",
         "",
         {{"$GPGSA,A,3,05,40,,,,,,,,,,,2.1,1.2,1.7*00", 0}, {gsv("GP", 1, 1, "05,40,083,46,40,33,212,42,70,1,1,1"), 0}},
         [](Marvane& d) {
             const G2DataSatelliteList s = d.published().m_Satellites;
             EXPECT_EQ(s.GetCount(G2SysGps), 1);
             EXPECT_EQ(s.GetCount(G2SysSbas), 1);
             EXPECT_EQ(s.GetCount(G2SysGlonass), 1);
             EXPECT_EQ(usedCount(s), 2);
         }},
    });
}

TEST(GrilReplies, TheSatellitesInUseNeverPassTheirCapacity)
{
    // Builds a sentence with satellites 1 to 12. Repeated GNGSA sentences add to the list,
    // duplicates included, so twenty of them offer 240 entries, well past both capacities.
    QByteArray twelve = "$GNGSA,A,3";
    for (int i = 1; i <= 12; ++i)
        twelve += "," + QByteArray::number(i);
    twelve += ",2.1,1.2,1.7*00";
    for (bool javad : {true, false}) {
        CGPSConfig config;
        QList<int> used;
        int capacity = 0;
        if (javad) {
            Javad d(&config);
            for (int i = 0; i < 20; ++i)
                d.feed(twelve);
            used = d.UsedSatellites();
            capacity = 100;
        } else {
            Marvane d(&config);
            for (int i = 0; i < 20; ++i)
                d.feed(twelve);
            used = d.UsedSatellites();
            capacity = 50;
        }
        EXPECT_EQ(used.size(), capacity) << javad;
        // The last entry shows that the list stopped and did not wrap round: index 99 gives 99 %
        // 12 + 1 = 4 and index 49 gives 2. value() returns 0 for an index outside the list, so a
        // short list fails here without a crash.
        EXPECT_EQ(used.value(capacity - 1), (capacity - 1) % 12 + 1) << javad;
    }
}

TEST(GrilReplies, GrilAngles)
{
    struct Row
    {
        const char* text;
        double degrees;
    };
    // The letter o and the apostrophe separate as well as d and m do, and the final s may be
    // absent, but not the seconds themselves. An unreadable text gives 0.0, the same as a true
    // zero angle.
    const Row rows[] = {
        {"N55d45m30s", kLat},
        {"S55d45m30s", -(55 + 45 / 60.0 + 30 / 3600.0)},
        {"W037o37'12", -kLon},
        {"E037d37m", 0.0},
        {"N00d00m00.000000s", 0.0},
        {"", 0.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(gril::ParseGrilAngle(QString::fromLatin1(r.text)), r.degrees, 1e-12) << r.text;
}

// Frames pieced from the language's own tokens, at random: every verdict is
// one the slot may give, and nothing the parser keeps grows past its bound.
TEST(GrilReplies, PiecedFramesKeepTheParserInBounds)
{
    // The tokens are whole keywords mixed with lone delimiters and with numbers at or past the
    // limits of 32 bits, so that frames get deep into the handlers before they turn out to be
    // malformed.
    static const char* const kTokens[] = {
        "RE", "ER", "002", "%ack%", "%req%", "%req-off%", "%", "{", "}", "}{", ",", "=", "@", "\"", ";", "*",
        "NAVPOS", "BASLIN", "POSCOV", "DLINK", "$GPGSA", "$GNGSA", "$GPGSV", "$GLGSV", "/par/pwr", "/par/rcv",
        "/par/opts", "/log", "/cur/log", "/par/dev/blk/a", "/par/modem/c/state", "/par/ppp/state", "/cur/term",
        "/par/ref/pos/gps/geo", "/par/pos/pd/ref/pos/geo", "/par/base/mode", "STR;", "ENDSOURCETABLE", "+CSQ:",
        "OK", "N55d45m30s", "W1o2'3", "99", "17", "0", "1", "-7", "2147483647", "4294967296", "V", "R", " "};
    static const char* const kPending[] = {"", "%ack%set,x\n\r", "%req%print,/log:on\n\r", "at+csq\r", "link rfsw\r",
                                           "+++"};
    // A fixed seed, and plain remainders in place of library distributions, give the same frames
    // on every run and platform, so a failure can be repeated.
    std::mt19937 random(20261220);
    for (bool javad : {true, false}) {
        CGPSConfig config;
        RadioModemSetup radio;
        // Declared after the config and the radio setup, so the driver that was given their
        // addresses is destroyed before them.
        std::unique_ptr<G2Base> base;
        Javad* j = nullptr;
        Marvane* m = nullptr;
        if (javad) {
            base.reset(j = new Javad(&config));
            j->AttachRadio(&radio);
        } else {
            base.reset(m = new Marvane(&config));
        }
        // One driver takes all 20000 frames, so leftovers of earlier ones meet the later ones. The
        // pending command is set anew each time, and a frame may have no tokens at all.
        for (int i = 0; i < 20000; ++i) {
            QByteArray frame;
            const int tokens = int(random() % 24);
            for (int k = 0; k < tokens; ++k)
                frame += kTokens[random() % std::size(kTokens)];
            const QByteArray pending = kPending[random() % std::size(kPending)];
            int v = 0;
            if (javad) {
                j->pend(pending);
                v = j->feed(frame);
            } else {
                m->pend(pending);
                v = m->feed(frame);
            }
            ASSERT_TRUE(v == -1 || v == 0 || v == 1) << frame.toStdString();
        }
        const QString partial = javad ? j->PartialReply() : m->PartialReply();
        // Partial text and the satellite list are the two stores that grow with input; both must
        // be within their limits after the whole run.
        EXPECT_LE(partial.size(), gril::Replies::kMaxPartial);
        EXPECT_LE((javad ? j->UsedSatellites() : m->UsedSatellites()).size(), javad ? 100 : 50);
        if (javad)
            j->AttachRadio(nullptr);
        base->Shutdown();
    }
}
