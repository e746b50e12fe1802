// The Ashtech-language driver against a receiver scripted on a
// pseudo-terminal: the command lines of each operation in order, by model,
// and what the replies make of the results.

#include <gtest/gtest.h>

#include <functional>

#include "ThalesTestSupport.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/other/OtherDrivers.h"

using namespace thales;
using Driver = TestDriver;

namespace {

// Swaps the instrumentType callback in the shared driverServices() for one scope. The destructor
// puts the whole saved set back, so a test that fails and returns early leaves nothing behind for
// the tests that follow.
struct ServicesGuard
{
    // The member initializer runs before the constructor body, so the copy is taken while the
    // original callback is still in place.
    G2DriverServices saved = driverServices();
    explicit ServicesGuard(int instrument) { driverServices().instrumentType = [instrument] { return instrument; }; }
    ~ServicesGuard() { driverServices() = saved; }
};

// One table row: an operation to run on a fresh driver, the return value it must give and the
// exact command lines, in order, that the receiver must have seen. An empty list requires that
// nothing was sent.
struct Case
{
    const char* name;
    std::uint32_t model;
    std::function<int(Driver&)> run;
    int result;
    Lines lines;
};

// Each row gets its own Bench and Driver, so no reply, setting or recorded line carries over to
// the next. The optional script runs before the port is opened, so its replies are ready for the
// first command. A failed ASSERT returns from this helper and skips the remaining rows; a failed
// EXPECT lets them go on, and the row name tells which one it was.
void runCases(const std::vector<Case>& cases, const std::function<void(Bench&)>& script = {})
{
    for (const Case& c : cases) {
        Bench b(c.model);
        if (script)
            script(b);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.run(d), c.result) << c.name;
        // The recorded lines are compared only after synced() succeeds. Rows that expect an empty
        // list also show that b.open() itself leaves no line in the record.
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.lines(), c.lines) << c.name;
    }
}

// Configuration ends with these six lines on both models, whatever the system lines before them
// were. The elevation mask goes out twice, as ELM and as PEM, both with 12.
const Lines kTail = {"$PASHS,ANR,OFF", "$PASHS,ANH,0.000,V", "$PASHS,ELM,12", "$PASHS,PEM,12", "$PASHQ,PWR",
                     "$PASHQ,RID"};

} // namespace

TEST(ThalesSession, OperationsSendTheirLinesByModel)
{
    // A system mask always becomes five lines in the order GPS, GLO, SBA, GAL, BDS, with an
    // explicit OFF for each unset bit: 0x48 turns on GLO and SBA alone. The logging interval
    // reaches DRI divided by 16, so 16 gives 1.000000 and 8 gives 0.500000. A short site name is
    // padded on the left to four characters, a longer one is not cut. Deleting goes by name on the
    // SP80 and by index on the ProMark, where 999 stands for all files.
    const std::vector<Case> cases = {
        {"open", kProMark, [](Driver& d) { return d.OpenSession(); }, 1, {"$PASHQ,PWR"}},
        // The OPTION reply with "S" leaves GLONASS alone to switch on.
        {"configure the ProMark", kProMark, [](Driver& d) { return d.ConfigureReceiver(); }, 1,
         Lines{"$PASHS,BEEP,OFF", "$PASHQ,OPTION", "$PASHS,DYN,8", "$PASHS,GPS,OFF", "$PASHS,GLO,ON",
               "$PASHS,SBA,OFF", "$PASHS,GAL,OFF", "$PASHS,BDS,OFF"} +
             kTail},
        {"configure the SP80: no OPTION, every system on", kSP80, [](Driver& d) { return d.ConfigureReceiver(); }, 1,
         Lines{"$PASHS,BEEP,OFF", "$PASHS,DYN,8", "$PASHS,GPS,ON", "$PASHS,GLO,ON", "$PASHS,SBA,ON", "$PASHS,GAL,ON",
               "$PASHS,BDS,ON"} +
             kTail},
        {"constellations 0x48", kSP80, [](Driver& d) { return d.SetConstellations(0x48); }, 1,
         {"$PASHS,GPS,OFF", "$PASHS,GLO,ON", "$PASHS,SBA,ON", "$PASHS,GAL,OFF", "$PASHS,BDS,OFF"}},
        {"power off", kProMark, [](Driver& d) { return d.PowerOff(1, 1); }, 1, {"$PASHS,PWR,OFF"}},
        {"static dynamics", kProMark, [](Driver& d) { return d.SetDynamics(0, 1); }, 1, {"$PASHS,DYN,1"}},
        {"dynamics not applied", kProMark, [](Driver& d) { return d.SetDynamics(1, 0); }, 0, {}},
        {"mask", kSP80, [](Driver& d) { return d.SendElevationMask(15); }, 1, {"$PASHS,ELM,15", "$PASHS,PEM,15"}},
        {"reset", kSP80, [](Driver& d) { return d.ResetReceiver(); }, 1, {"$PASHS,RST"}},
        {"rtk reset", kSP80, [](Driver& d) { return d.ResetRtk(); }, 1, {"$PASHS,CPD,RST"}},
        {"reference info before the output: nothing", kSP80, [](Driver& d) { return d.RequestReferenceInfo(); }, 1,
         {}},
        {"satellites of the ProMark", kProMark, [](Driver& d) { return d.RequestSatelliteInfo(); }, 0,
         {"$PASHQ,SAT"}},
        {"satellites of another model", 0x80400001, [](Driver& d) { return d.RequestSatelliteInfo(); }, 0, {}},
        {"memory of the SP80", kSP80, [](Driver& d) { return d.GetMemoryInfo(); }, 1,
         {"$PASHS,MEM,0", "$PASHQ,FIL,STS"}},
        {"memory of another model", 0x80400001, [](Driver& d) { return d.GetMemoryInfo(); }, 0, {"$PASHS,MEM,0"}},
        {"logging with a two-letter site", kSP80, [](Driver& d) { return d.StartRawLogging("AB", 16, 0); }, 1,
         {"$PASHS,DRI,1.000000", "$PASHS,SIT,  AB", "$PASHS,REC,Y"}},
        {"logging with a long site name sent whole", kProMark,
         [](Driver& d) { return d.StartRawLogging("SITE42", 8, 0); }, 1,
         {"$PASHS,DRI,0.500000", "$PASHS,SIT,SITE42", "$PASHS,REC,Y"}},
        {"stop logging", kProMark, [](Driver& d) { return d.StopRawLogging(); }, 1, {"$PASHS,REC,N"}},
        {"occupation begins", kProMark, [](Driver& d) { return d.MarkOccupation(0, "P1", "corner"); }, 1,
         {"$PASHS,OCC,0,0,P1,corner"}},
        {"occupation ends, absent texts empty", kProMark, [](Driver& d) { return d.MarkOccupation(1, "P1", nullptr); },
         1, {"$PASHS,OCC,0,1,P1,"}},
        {"occupation kind 2: nothing", kProMark, [](Driver& d) { return d.MarkOccupation(2, "P1", "x"); }, 1, {}},
        {"delete all on the SP80", kSP80, [](Driver& d) { return d.DeleteFiles("*", 0); }, 1,
         {"$PASHS,FIL,DEL,,,\"*.*\""}},
        {"delete one on the SP80", kSP80, [](Driver& d) { return d.DeleteFiles("G0012A18.315", 3); }, 1,
         {"$PASHS,FIL,DEL,,,G0012A18.315"}},
        {"delete all on the ProMark", kProMark, [](Driver& d) { return d.DeleteFiles("*", 0); }, 1,
         {"$PASHS,FIL,D,999"}},
        {"delete one on the ProMark by index", kProMark, [](Driver& d) { return d.DeleteFiles("GABCD.001", 4); }, 1,
         {"$PASHS,FIL,D,4"}},
        {"delete on another model", 0x80400001, [](Driver& d) { return d.DeleteFiles("*", 0); }, 0, {}},
    };
    runCases(cases);
}

// Comma, star, dollar and line ends have a meaning of their own in a sentence of this kind, so a
// text holding one could change the fields or split the command. Each refused row expects result 0
// and an empty line list: the check comes before anything is sent, even for logging, which
// otherwise starts with a DRI line.
TEST(ThalesSession, FieldValuesThatWouldBreakTheLineAreRefused)
{
    // The pair pins the length limit from both sides: a point id of 400 characters is refused, one
    // of 399 goes out whole. With its 15-character prefix and the closing comma that command is
    // 415 characters long.
    const QByteArray tooLong(400, 'a');
    const QByteArray longest(399, 'a');
    const std::vector<Case> cases = {
        {"comma in the point id", kProMark, [](Driver& d) { return d.MarkOccupation(0, "P,1", "d"); }, 0, {}},
        {"star in the description", kProMark, [](Driver& d) { return d.MarkOccupation(1, "P1", "a*b"); }, 0, {}},
        {"dollar in the site", kSP80, [](Driver& d) { return d.StartRawLogging("A$", 16, 0); }, 0, {}},
        {"line feed in the site", kSP80, [](Driver& d) { return d.StartRawLogging("A\nB", 16, 0); }, 0, {}},
        {"carriage return in the file name", kSP80, [](Driver& d) { return d.DeleteFiles("a\rb", 0); }, 0, {}},
        {"a control character", kProMark, [](Driver& d) { return d.MarkOccupation(0, "P\x01", ""); }, 0, {}},
        {"a star among other characters is no wildcard", kSP80, [](Driver& d) { return d.DeleteFiles("*.dat", 0); },
         0, {}},
        {"400 characters", kProMark,
         [tooLong](Driver& d) { return d.MarkOccupation(0, tooLong.constData(), ""); }, 0, {}},
        {"399 characters go", kProMark,
         [longest](Driver& d) { return d.MarkOccupation(0, longest.constData(), ""); }, 1,
         {"$PASHS,OCC,0,0," + longest + ","}},
    };
    runCases(cases);
}

TEST(ThalesSession, RefusalsCountAgainstTheOperation)
{
    // SetConstellations keeps for each system what the receiver accepted.
    Bench b(kSP80);
    // Replies are keyed by the full command text, so only switching GAL on is refused; the OFF
    // line keeps its normal answer.
    b.ashtech.set("$PASHS,GAL,ON", "$PASHR,NAK*30");
    b.ashtech.set("$PASHS,BDS,ON", ""); // unanswered
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The BDS line gets no answer and has to run out its wait, so the wait is set to 1 before the
    // call.
    d.m_DefaultWait = 1;
    int mask = -1;
    // GPS is accepted, GAL refused and BDS unanswered. One failure is enough for result 0, yet the
    // stored mask keeps the GPS bit, so the mask can differ from the request after a failed call.
    EXPECT_EQ(d.SetConstellations(G2SysGps | G2SysGalileo | G2SysBeidou), 0);
    d.GetConstellations(&mask);
    EXPECT_EQ(mask, G2SysGps);
    // GAL and BDS are now sent with OFF, which the scripted replies do not match, so all five
    // lines are accepted and the mask is replaced, not added to.
    EXPECT_EQ(d.SetConstellations(G2SysGlonass), 1);
    d.GetConstellations(&mask);
    EXPECT_EQ(mask, G2SysGlonass);

    // ELM,10 is still accepted; the refusal of the second line alone turns the result to 0.
    // Configuration sends 12, so this reply does not touch the call further down.
    b.ashtech.set("$PASHS,PEM,10", "$PASHR,NAK*30");
    EXPECT_EQ(d.SendElevationMask(10), 0);
    // A refused beep or antenna line does not stop configuration.
    b.ashtech.set("$PASHS,BEEP,OFF", "$PASHR,NAK*30");
    b.ashtech.set("$PASHS,ANR,OFF", "$PASHR,NAK*30");
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    // The same call succeeds here and fails after the next script line, which ties the result to
    // the RID reply.
    EXPECT_EQ(d.RequestReceiverInfo(), 1);
    b.ashtech.set("$PASHQ,RID", "$PASHR,NAK*30");
    EXPECT_EQ(d.RequestReceiverInfo(), 0);
}

TEST(ThalesSession, ProMarkListsThreeFilesOneQueryEach)
{
    Bench b(kProMark);
    holdThreeFiles(b.ashtech);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Files from an earlier listing are replaced.
    G2DataFile old;
    // A leftover entry that must be gone afterwards: the count of exactly 3 fails if the new
    // listing is appended to the old one.
    old.m_Name = QStringLiteral("OLD");
    d.m_FileList.AddFile(old);

    QString current;
    // Asking for the current log file runs a complete listing first and sends the REC query last,
    // so the call also refills m_FileList.
    EXPECT_EQ(d.GetRawLogFileName(&current), 1);
    ASSERT_TRUE(b.synced(d));
    // FLS,0 appears twice: the first query learns how many files there are, then one query follows
    // for each index from 0 to 2.
    EXPECT_EQ(b.lines(), (Lines{"$PASHS,MEM,0", "$PASHQ,FLS,0", "$PASHQ,FLS,0", "$PASHQ,FLS,1", "$PASHQ,FLS,2",
                                "$PASHQ,REC"}));
    ASSERT_EQ(d.m_FileList.GetFileCount(), 3);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, QStringLiteral("G0001A.001"));
    EXPECT_EQ(d.m_FileList.GetFile(2)->m_Name, QStringLiteral("G0003A.001"));
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Size, 256);
    // Week 2046, day 2, 13:30.
    G2DateTime expected;
    // Days count from 1, so day 2 starts one full day into the week: 86400 + 46800 + 1800 = 135000
    // seconds.
    G2BaseHelpers::GpsTimeToDate(expected, 2046, 1 * 86400 + 13 * 3600 + 30 * 60);
    EXPECT_DOUBLE_EQ(d.m_FileList.GetFile(0)->m_DateTime.GetDays(), expected.GetDays());
    EXPECT_EQ(current, QStringLiteral("G0003A.001"));
    // The index used while stepping through the files is back at -1 once the listing is done.
    EXPECT_EQ(d.FileIndex(), -1);
    std::uint64_t total = 0;
    ASSERT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
    EXPECT_EQ(total, 2048000u);
}

TEST(ThalesSession, ProMarkWithoutFilesAsksOnce)
{
    Bench b(kProMark);
    // The last field is the file count. With 0 there is no index to ask for, so the first FLS
    // query stays the only one and the empty listing still counts as success.
    b.ashtech.set("$PASHQ,FLS,0", "$PASHR,FLS,2048000,0*00");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.RequestFileList(), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), (Lines{"$PASHS,MEM,0", "$PASHQ,FLS,0"}));
    EXPECT_EQ(d.m_FileList.GetFileCount(), 0);
    // A refused listing gives its result and no file name.
    b.ashtech.set("$PASHQ,FLS,0", "$PASHR,NAK*30");
    // A preset text shows that a failed call leaves the caller's string untouched.
    QString name = QStringLiteral("kept");
    EXPECT_EQ(d.GetRawLogFileName(&name), 0);
    EXPECT_EQ(name, QStringLiteral("kept"));
}

TEST(ThalesSession, Sp80ListingWaitsForItsLastLine)
{
    Bench b(kSP80);
    // Three lines in one answer: the wait ends with the third only, so the
    // command after the listing is sent once all three are parsed.
    b.ashtech.set("$PASHQ,FIL,LST",
                  "$PASHR,FIL,LST,3,0,G0001A18.315,1200,151118,093000*00\r\n"
                  "$PASHR,FIL,LST,3,1,G0002A18.315,800,151118,101500*00\r\n"
                  "$PASHR,FIL,LST,3,2,G0003A18.316,40,161118,080005*00");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    QString current;
    EXPECT_EQ(d.GetRawLogFileName(&current), 1);
    ASSERT_TRUE(b.synced(d));
    // One FIL,LST query brings the whole listing, unlike the query for each file on the ProMark.
    EXPECT_EQ(b.lines(), (Lines{"$PASHS,MEM,0", "$PASHQ,FIL,LST", "$PASHQ,REC"}));
    ASSERT_EQ(d.m_FileList.GetFileCount(), 3);
    EXPECT_EQ(current, QStringLiteral("G0003A18.316"));
    // The date is day, month, two-digit year and the time is hour, minute, second: 161118,080005
    // becomes 16 November 2018, 08:00:05.
    const G2DateTime t = d.m_FileList.GetFile(2)->m_DateTime;
    EXPECT_EQ(t.GetYear(), 2018);
    EXPECT_EQ(t.GetMonth(), 11);
    EXPECT_EQ(t.GetDay(), 16);
    EXPECT_EQ(t.GetHour(), 8);
    EXPECT_EQ(t.GetSecond(), 5);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Size, 1200);
    EXPECT_EQ(d.FileCount(), 3);

    // Only the first line of three: the listing runs into its time-out.
    b.ashtech.set("$PASHQ,FIL,LST", "$PASHR,FIL,LST,3,0,G0001A18.315,1200,151118,093000*00");
    // The line announces three files and only index 0 arrives, so the wait never completes.
    // Setting it to 1 keeps the time-out short, and the partial listing gives 0.
    d.m_DefaultWait = 1;
    EXPECT_EQ(d.RequestFileList(), 0);
}

TEST(ThalesSession, BasePositionOnlyFromABase)
{
    Bench b(kSP80);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // No expected result is -1, so the value shows whether an output was written.
    double lat = -1, lon = -1, h = -1;
    ASSERT_EQ(d.GetBasePosition(&lat, &lon, &h), 1);
    // In degrees and minutes these are 48° 7.038' and 11° 31': 7.038 / 60 = 0.1173 and 31 / 60 =
    // 0.516667.
    EXPECT_NEAR(lat, 48.1173, 1e-9);
    EXPECT_NEAR(lon, 11.516666666666667, 1e-12);
    EXPECT_DOUBLE_EQ(h, 545.4);
    // Each output may be absent.
    EXPECT_EQ(d.GetBasePosition(nullptr, &lon, nullptr), 1);

    // The mode reply decides: with ROV the call returns 0 and writes none of the three outputs, so
    // a caller must check the result before using them.
    b.ashtech.set("$PASHQ,CPD,MOD", "$PASHR,CPD,MOD,ROV*00");
    lat = lon = h = -1;
    EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 0);
    EXPECT_EQ(lat, -1);
    EXPECT_EQ(lon, -1);
    EXPECT_EQ(h, -1);
}

TEST(ThalesSession, ReceiverInformationFillsTheHardwareRecord)
{
    // Hides the Case of the enclosing namespace inside this test; here a row holds expected texts,
    // not an operation.
    struct Case
    {
        std::uint32_t model;
        QString battery0, info0, info1;
    };
    const Case cases[] = {
        {kSP80, QStringLiteral("85%"), QStringLiteral("5532A01234"), QStringLiteral("S1.20")},
        {kProMark, QStringLiteral("77%"), QStringLiteral("SN500123"), QStringLiteral("S3.12")},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // One request fills both records: the charge goes to m_Battery[0], and the identification
        // to m_Info[0] and m_Info[1]. The same slots are used for both models, though their values
        // differ.
        EXPECT_EQ(d.RequestReceiverInfo(), 1);
        EXPECT_EQ(d.m_Hardware.m_Battery[0], c.battery0);
        EXPECT_EQ(d.m_Hardware.m_Info[0], c.info0);
        EXPECT_EQ(d.m_Hardware.m_Info[1], c.info1);
    }
}

TEST(ThalesSession, LinkInfoFieldsByInstrument)
{
    Parser d;
    {
        // The inner block ends this guard before the next one is made, so the second guard saves
        // the original services and not the callback returning 16.
        ServicesGuard reference(16);
        EXPECT_EQ(d.GetLinkInfoFields(), 0u);
    }
    ServicesGuard rover(4);
    // The driver is the same object as before, so the fields follow the instrument type at the
    // time of the call and are not fixed at construction.
    EXPECT_EQ(d.GetLinkInfoFields(), 0x6Du);
}

TEST(ThalesSession, FactoryMakesTheDriverForBothModels)
{
    // Registration comes before the choice and the making of a driver, since both are then
    // expected to find the class by model and by name.
    G2RegisterOtherDrivers();
    for (std::uint32_t model : {kProMark, kSP80}) {
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        EXPECT_EQ(choice.className, QStringLiteral("G2Thales"));
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        ASSERT_TRUE(d);
        // The cast checks the real type of the object; a non-null pointer alone would also be
        // given by another driver class.
        EXPECT_NE(dynamic_cast<G2Thales*>(d.get()), nullptr);
    }
}

TEST(ThalesSession, Sp80SystemsAreKnownOnceTheProfileIs)
{
    // The factory hands the profile over after construction.
    CGPSConfig config;
    config.WorkingProfile.Model = kSP80;
    Parser late;
    // Without a profile there is no model to go by, so no system is marked for switching on.
    EXPECT_EQ(late.SystemsToSwitchOn(), 0);
    late.SetConfig(&config);
    late.m_ModelId = kSP80;
    late.m_DefaultWait = 0;
    late.OpenSession(); // no port: refused, the defaults are set all the same
    // 124 is 64 + 32 + 16 + 8 + 4, five bits, matching the five system lines the SP80 gets with
    // ON.
    EXPECT_EQ(late.SystemsToSwitchOn(), 124);
    EXPECT_EQ(late.m_SupportedSystems, 124);

    // With the profile given to the constructor the systems are set at once, without OpenSession.
    Parser early(&config);
    EXPECT_EQ(early.SystemsToSwitchOn(), 124);
    config.WorkingProfile.Model = kProMark;
    Parser promark(&config);
    EXPECT_EQ(promark.SystemsToSwitchOn(), 0);
}

TEST(ThalesSession, ProMarkWithoutTheGlonassOptionSwitchesNoSystemOn)
{
    Bench b(kProMark);
    // Refusing the option query is the only change from the normal ProMark configuration, so GLO
    // turning from ON to OFF in the expected lines comes from this reply alone.
    b.ashtech.set("$PASHQ,OPTION", "$PASHR,NAK*30");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A refused option does not fail the configuration: all later lines are still sent and the
    // result stays 1.
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), (Lines{"$PASHS,BEEP,OFF", "$PASHQ,OPTION", "$PASHS,DYN,8", "$PASHS,GPS,OFF", "$PASHS,GLO,OFF",
                                "$PASHS,SBA,OFF", "$PASHS,GAL,OFF", "$PASHS,BDS,OFF"} +
                          kTail));
    EXPECT_EQ(d.SystemsToSwitchOn(), 0);
    EXPECT_EQ(d.Port().InactivityCheck, 1);
}
