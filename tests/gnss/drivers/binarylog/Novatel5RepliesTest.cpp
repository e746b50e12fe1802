// The OEM4/5 reply parser: which line releases which command, where each
// log's fields go, the satellite epochs, the pass-through data, and input
// that must be dropped without a verdict or a publish.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "NovatelTestSupport.h"

namespace {

using oem::log;
using oem::nmea;
using oem::Parser;

class Novatel5Replies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = driverServices();
        driverServices().onPositionPublished = [this](G2Base&, const G2Data&, int mode, int) {
            if (mode == 1)
                ++positionPublishes;
        };
    }
    void TearDown() override { driverServices() = saved; }

    G2DriverServices saved;
    CGPSConfig config;
    std::atomic<int> positionPublishes{0};
};

QByteArray bestPos(const QByteArray& data) { return log("BESTPOSA", data); }

QByteArray bestPosWith(const char* status, const char* type, const char* used = "12", const char* age = "1.000")
{
    return bestPos(QByteArray(status) + "," + type +
                   ",51.11635910984,-114.03833105168,1063.8416,-16.2712,WGS84,0.0135,0.0084,0.0172,\"AAAA\"," + age +
                   ",0.000,12," + used + ",12,12,0,01,0,33");
}

} // namespace

TEST_F(Novatel5Replies, ReleaseRulesGiveTheirVerdictOnlyForTheCommandThatAsked)
{
    struct Case
    {
        const char* pending;
        QByteArray line;
        int verdict; // -1 none
    };
    const Case cases[] = {
        {"rtkdynamics dynamic\r\n", "[COM1]<OK", 0},
        {"rtkdynamics dynamic\r\n", "<OK", 0},
        {"log versiona once\r\n", "<OK", -1},
        {"log versiona once\r\n", "[COM1]" + oem::versionLog("OEM4G2"), 0},
        {"", "<OK", -1},
        {"sendhex com2 3 2B2B2B\r\n", "<OK", -1},
        {"rtkdynamics dynamic\r\n", "<ERROR:Invalid Command", 1},
        {"log versiona once\r\n", "[COM1]<ERROR:Invalid Message ID", 1},
        {"log assignlbanda\r\n", "<OK", 0},
        {"log omnivisa\r\n", "<OK", 0},
        // A late log answers nothing it was not asked for.
        {"log lbandinfoa once\r\n", log("ASSIGNLBANDA", "OMNISTARAUTO,1557855,1200"), -1},
        {"log lbandinfoa once\r\n", log("LBANDINFOA", "1557855,1200,\"1\",0,\"SN1\",\"VBS\",1500,0,\"HP\",1500,0"), 0},
        {"log versiona once\r\n", log("RXSTATUSA", "00000000,4,00000000,00000000,00000000,00000000,00000000,00000000,"
                                                  "00000000,00000000,00000800"), -1},
        {"log rxstatusa once\r\n", log("RXSTATUSA", "00000000,4,00000000,00000000,00000000,00000000,00000000,00000000,"
                                                   "00000000,00000000,00000800"), 0},
        {"log rxstatusa once\r\n", log("RXSTATUSA", "00000000,4,00000000,00000000,00000000,00000000,00000000,00000000,"
                                                   "00000000,00000000,zz"), -1},
        {"log versiona once\r\n", log("PASSCOM2A", "4,OK"), -1},
        {"send com2 \"AT\"\r\n", log("PASSCOM2A", "4,OK"), 0},
        {"log fixa once\r\n", log("FIXA", "NONE,0,0,0"), 1},
        {"log fixa once\r\n", log("FIXA", ",51.1,-114.0,1048.0"), -1},
        {"log fixa once\r\n", log("FIXA", "POSITION,51.1,-114.0,1048.0"), 0},
        {"log bestposa once\r\n", bestPos(oem::kBestPosData), -1},
        {"log direnta once\r\n", log("DIRENTA", "\"A.GPS\",10,1,2", 1), -1},
        {"log direnta once\r\n", log("DIRENTA", "\"B.GPS\",10,1,2", 0), 0},
        {"log filechannela once\r\n", log("FILECHANNELA", "1,\"B.GPS\",OPEN"), 0},
        // A version log of the wrong field count, or a checksum that fails.
        {"log versiona once\r\n", log("VERSIONA", "2,GPSCARD,\"OEM4G2\",\"BFN0360\""), -1},
        {"log versiona once\r\n", oem::versionLog("OEM4G2").replace("ENCLOSURE", "ENCLOSURF"), -1},
        {"log gpgsa once\r\n", nmea("$GPGSA,A,3,05,12,,,,,,,,,,,2.0,1.2,1.6"), 0},
        {"log gpgsa once\r\n", "$GPGSA,A,3,05,12,,,,,,,,,,,2.0,1.2,1.6*00", -1},
    };
    for (const Case& c : cases) {
        Parser d(&config);
        d.pend(c.pending);
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.pending << " / " << c.line.constData();
    }
}

TEST_F(Novatel5Replies, AModuleFrameCommandIsMatchedByItsText)
{
    // Model 0x20001 sends its text commands inside caret frames; the pending
    // command is that frame.
    const QByteArray text = "log versiona once\r\n";
    QByteArray frame = QByteArray("\x5E\x0B\xF4", 3) + char(text.size()) + text + char(0x33);
    Parser d(&config);
    d.pend(frame);
    EXPECT_EQ(d.feed("<OK"), -1);
    EXPECT_EQ(d.feed(oem::versionLog("OEM4G2")), 0);
}

TEST_F(Novatel5Replies, BestPositionTakesItsFieldsOnlyFromAWholeLog)
{
    Parser d(&config);
    // 22 fields: one data value short. Nothing of it is taken or published.
    QByteArray shortData = oem::kBestPosData;
    shortData.chop(3);
    EXPECT_EQ(d.feed(bestPos(shortData)), -1);
    EXPECT_EQ(positionPublishes.load(), 0);
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0);

    EXPECT_EQ(d.feed(bestPos(oem::kBestPosData)), -1); // periodic: no verdict
    EXPECT_EQ(positionPublishes.load(), 1);
    const G2Data p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Lat, 51.11635910984);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Lon, -114.03833105168);
    // Geoid height plus undulation: ellipsoidal.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Height, 1063.8416 - 16.2712, 1e-9);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdLat, 0.0135);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdLon, 0.0084);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdHeight, 0.0172);
    EXPECT_EQ(p.m_Position.m_SolutionType, int(G2SolRtkFixed));
    EXPECT_DOUBLE_EQ(p.m_Correction.m_Age, 1.0);
    EXPECT_EQ(p.m_Position.m_TimeBase, 2);
    int week = 0;
    unsigned seconds = 0;
    G2BaseHelpers::DateToGpsTime(p.m_Position.GetTime(), &week, &seconds);
    EXPECT_EQ(week, 1419);
    EXPECT_EQ(seconds, 336208u);

    // No age is -1; no solution keeps the last coordinates and says so.
    EXPECT_EQ(d.feed(bestPosWith("INSUFFICIENT_OBS", "NONE", "0", "0.000")), -1);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, int(G2SolNone));
    EXPECT_DOUBLE_EQ(d.published().m_Position.m_Geod.m_Lat, 51.11635910984);
    EXPECT_EQ(d.feed(bestPosWith("SOL_COMPUTED", "SINGLE", "9", "0.000")), -1);
    EXPECT_DOUBLE_EQ(d.published().m_Correction.m_Age, -1.0);
}

TEST_F(Novatel5Replies, SolutionWordsMapToTheSolutionCodes)
{
    struct Case
    {
        const char* status;
        const char* type;
        const char* used;
        int code;
    };
    const Case cases[] = {
        {"SOL_COMPUTED", "SINGLE", "12", G2SolAutonomous},
        {"SOL_COMPUTED", "FIXEDPOS", "12", G2SolAutonomous},
        {"SOL_COMPUTED", "PSRDIFF", "12", G2SolDifferential},
        {"SOL_COMPUTED", "OMNISTAR", "12", G2SolGroup1b},
        {"SOL_COMPUTED", "OMNISTAR_HP", "12", G2SolGroup1c},
        {"SOL_COMPUTED", "OMNISTAR_XP", "12", G2SolGroup1c},
        {"SOL_COMPUTED", "WAAS", "12", G2SolType64},
        {"SOL_COMPUTED", "L1_FLOAT", "12", G2SolRtkFloat},
        {"SOL_COMPUTED", "IONOFREE_FLOAT", "12", G2SolRtkFloat},
        {"SOL_COMPUTED", "NARROW_FLOAT", "12", G2SolRtkFloat},
        {"SOL_COMPUTED", "L1_INT", "12", G2SolRtkFixed},
        {"SOL_COMPUTED", "WIDE_INT", "12", G2SolRtkFixed},
        {"INTEGRITY_WARNING", "NARROW_INT", "12", G2SolRtkFixed},
        {"SOL_COMPUTED", "NARROW_INT", "3", G2SolNone},
        {"COLD_START", "NARROW_INT", "12", G2SolNone},
        {"SOL_COMPUTED", "PROPAGATED", "12", G2SolNone},
    };
    for (const Case& c : cases) {
        Parser d(&config);
        d.feed(bestPosWith(c.status, c.type, c.used));
        EXPECT_EQ(d.published().m_Position.m_SolutionType, c.code) << c.status << " " << c.type;
    }

    struct Numbers
    {
        unsigned status, type;
        int used, previous, code;
    };
    const Numbers numbers[] = {
        {0, 1, 9, G2SolNone, G2SolAutonomous},     {0, 16, 9, G2SolNone, G2SolAutonomous},
        {0, 17, 9, G2SolNone, G2SolDifferential},  {13, 18, 9, G2SolNone, G2SolType64},
        {0, 20, 9, G2SolNone, G2SolGroup1b},       {0, 33, 9, G2SolNone, G2SolRtkFloat},
        {0, 50, 9, G2SolNone, G2SolRtkFixed},      {0, 65, 9, G2SolNone, G2SolGroup1c},
        {1, 50, 9, G2SolRtkFixed, G2SolNone},      {0, 19, 9, G2SolRtkFloat, G2SolRtkFloat},
        {0, 50, 3, G2SolRtkFixed, G2SolNone},
    };
    for (const Numbers& n : numbers)
        EXPECT_EQ(novatel::SolutionTypeFromNumbers(n.status, n.type, n.used, n.previous), n.code)
            << n.status << " " << n.type;
}

TEST_F(Novatel5Replies, DilutionBaselineAndPortLogsFillTheirRecords)
{
    Parser d(&config);
    d.feed(log("PSRDOPA", "2.5,2.0,1.2,1.8,1.1,5.0,3,5,12,29"));
    G2Data p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Satellites.m_Pdop, 2.0);
    EXPECT_DOUBLE_EQ(p.m_Satellites.m_Hdop, 1.2);
    EXPECT_NEAR(p.m_Satellites.m_Vdop, 1.6, 1e-12);
    d.feed(log("PSRDOPA", "9999.0,9999.0,9999.0,9999.0,9999.0,5.0,0"));
    p = d.published();
    EXPECT_EQ(p.m_Satellites.m_Pdop, 0.0);
    EXPECT_EQ(p.m_Satellites.m_Hdop, 0.0);
    EXPECT_EQ(p.m_Satellites.m_Vdop, 0.0);
    EXPECT_EQ(positionPublishes.load(), 0); // the position part stays as it was

    // A baseline belongs to a differential solution; its position part goes
    // out with the next position.
    d.feed(bestPos(oem::kBestPosData));
    d.feed(log("BSLNXYZA", "SOL_COMPUTED,NARROW_INT,3.0,4.0,12.0,0.01,0.02,0.03,\"AAAA\",12,12,12,12,0,01,0,33"));
    p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Correction.m_BaselineLength, 13.0);
    EXPECT_EQ(p.m_Position.m_Baseline[2], 0.0);
    d.feed(bestPos(oem::kBestPosData));
    p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Position.m_Baseline[2], 12.0);
    const double want[9] = {0.0001, 0, 0, 0, 0.0004, 0, 0, 0, 0.0009};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p.m_Position.m_BaselineMatrix[i], want[i], 1e-15) << i;

    std::strcpy(d.m_LinkPort, "com2");
    d.feed(log("PORTSTATSA", "2,COM1,100,200,300,0,0,0,0,0,0,COM2,1000,2000,3000,0,0,0,0,0,0"));
    EXPECT_EQ(d.published().m_Correction.m_LinkValue, 3000);

    d.feed(log("BATSTATUSA", "1,12.34,11.96,0,0,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(d.m_Hardware.m_Battery[0], "12.3V");
    EXPECT_EQ(d.m_Hardware.m_Battery[1], "12.0V");
    d.feed(log("RXHWLEVELSA", "40.5,0.07,1.62,12.10,5.01,0,0,0,0,0"));
    EXPECT_EQ(d.m_Hardware.m_Battery[0], "12.1V");
}

TEST_F(Novatel5Replies, VersionLogFillsTheInformationAndTheGlonassCapability)
{
    struct Case
    {
        const char* model;
        int glonass;
    };
    for (const Case& c : {Case{"OEM4G2", 8}, Case{"D2LR0RT0R", 0}}) {
        Parser d(&config);
        d.pend("log versiona once\r\n");
        EXPECT_EQ(d.feed(oem::versionLog(c.model)), 0);
        EXPECT_EQ(d.m_GlonassCapable.load(), c.glonass) << c.model;
        EXPECT_EQ(d.m_Hardware.m_Info[0], "NMD03080104");
        EXPECT_EQ(d.m_Hardware.m_Info[1], "3.200A10");
        EXPECT_EQ(d.m_VersionRead.load(), 1);
    }
}

TEST_F(Novatel5Replies, LBandStatusWordsBecomeTheirTexts)
{
    struct Case
    {
        const char* tracking;
        const char* vbs;
        const char* hp;
        const char* convergence;
        const char* trackingText;
        const char* vbsText;
        const char* hpText;
        const char* convergenceText;
    };
    const Case cases[] = {
        {"0082", "0009", "0000", "0000", "Tracking - Locked", "Expired", "No Errors", "Coverged"},
        {"8082", "8001", "0040", "0001", "Error", "Updating", "No Position", "Not Converged"},
        {"0000", "0002", "0080", "0011", "Searching", "Region Error", "No Time", "Not Enabled"},
        {"0001", "0010", "0020", "0000", "Pull-in", "No Remote Sites", "No Almanac", "Coverged"},
        {"0003", "0004", "0008", "0000", "", "Wet Error", "Link Error", "Coverged"},
    };
    for (const Case& c : cases) {
        Parser d(&config);
        d.pend("log lbandstata once\r\n");
        const QByteArray data = QByteArray("1557855.000,43.8,12.0,0.00,") + c.tracking + "," + c.vbs + ",3,4,5," +
                                c.hp + "," + c.convergence + ",0,0,0,0,0,0,0,0,0,77";
        EXPECT_EQ(d.feed(log("LBANDSTATA", data)), 0);
        const G2DataLBandInfo l = d.published().m_LBand;
        EXPECT_EQ(l.m_TrackingState, c.trackingText) << c.tracking;
        EXPECT_EQ(l.m_ServiceStatus1, c.vbsText) << c.vbs;
        EXPECT_EQ(l.m_ServiceStatus2, c.hpText) << c.hp;
        EXPECT_EQ(l.m_Convergence, c.convergenceText) << c.convergence;
        EXPECT_DOUBLE_EQ(l.m_CN0, 43.8);
        EXPECT_EQ(l.m_StatusValues[2], 5);
        EXPECT_EQ(l.m_StatusLast, 77);
    }
}

TEST_F(Novatel5Replies, LBandConfigurationBeamsAndHighPrecisionValues)
{
    Parser d(&config);
    d.feed(log("ASSIGNLBANDA", "OMNISTARAUTO,1557855,1200"));
    EXPECT_EQ(d.m_LBandConfig.m_ServiceSwitch, 1);
    EXPECT_EQ(d.m_LBandConfig.m_SelectedBeam, 0.0);
    EXPECT_EQ(d.m_LBandConfig.m_Int7, 1200);
    d.feed(log("ASSIGNLBANDA", "IDLE,1557855,1200"));
    EXPECT_EQ(d.m_LBandConfig.m_ServiceSwitch, 0);

    d.feed(log("OMNIVISA", "TRUE,2,0,0,\"AM_SAT\",0,0,1535137500,1200,0,0,0,0,1,\"EU_SAT\",0,0,1535185000,1200,0,0,0"));
    ASSERT_EQ(d.m_LBandConfig.GetBeamCount(), 1);
    EXPECT_EQ(d.m_LBandConfig.GetBeam(0)->m_Name, "AMSAT");
    EXPECT_EQ(d.m_LBandConfig.GetBeam(0)->m_BaudRate, 1200);
    d.feed(log("OMNIVISA", "FALSE,0"));
    EXPECT_EQ(d.m_LBandConfig.GetBeamCount(), 0);

    d.feed(log("HPDEBUGA", "0,0,0,0,3,11,0,22,0,33,0,44,0"));
    const G2DataLBandInfo l = d.published().m_LBand;
    EXPECT_EQ(l.m_HpSatellites[0], 11);
    EXPECT_EQ(l.m_HpSatellites[2], 33);
    EXPECT_EQ(l.m_HpSatellites[3], 0); // beyond the count
}

TEST_F(Novatel5Replies, ReferenceStationPositionAgreesWithCartConvert)
{
    if (QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
    CGPSPosition position;
    driverServices().positionService = [&position] { return &position; };
    struct Case
    {
        const char* x;
        const char* y;
        const char* z;
    };
    for (const Case& c : {Case{"-1634531.5", "-3664618.0", "4942674.2"}, Case{"3961904.9", "3348993.8", "3698211.7"},
                          Case{"-2700000.0", "-4300000.0", "3850000.0"}}) {
        Parser d(&config);
        d.pend("log refstationa once\r\n");
        EXPECT_EQ(d.feed(log("REFSTATIONA", QByteArray("00000000,") + c.x + "," + c.y + "," + c.z +
                                                ",0,RTCMV3,\"0012\"")),
                  0);
        const G2DataCorrection k = d.published().m_Correction;
        EXPECT_EQ(k.m_StationId, "0012");
        EXPECT_EQ(k.m_Format, "RTCMV3");

        QProcess tool;
        tool.start(QStringLiteral("CartConvert"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("9")});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(QByteArray(c.x) + " " + c.y + " " + c.z + "\n");
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished());
        const QList<QByteArray> w = tool.readAllStandardOutput().simplified().split(' ');
        ASSERT_EQ(w.size(), 3);
        EXPECT_NEAR(k.m_RefPos.m_Lat, w[0].toDouble(), 1e-9) << c.x;
        EXPECT_NEAR(k.m_RefPos.m_Lon, w[1].toDouble(), 1e-9) << c.x;
        EXPECT_NEAR(k.m_RefPos.m_Height, w[2].toDouble(), 1e-4) << c.x;
    }
}

TEST_F(Novatel5Replies, CombinedGsaSentencesBuildOneEpoch)
{
    Parser d(&config);
    d.m_CombinedGsa = 0; // as the satellite request leaves it
    d.pend("log gpgsa once\r\n");
    EXPECT_EQ(d.feed(nmea("$GNGSA,A,3,05,12,15,,,,,,,,,,2.0,1.2,1.6")), -1);
    EXPECT_EQ(d.feed(nmea("$GNGSA,A,3,66,67,,,,,,,,,,,2.0,1.2,1.6")), 0);
    EXPECT_EQ(d.feed(nmea("$GNGSA,A,3,70,,,,,,,,,,,,2.0,1.2,1.6")), 0);
    EXPECT_EQ(d.m_UsedPrnCount, 6);

    // With the combined flag up a GPS cycle never ends the epoch; the
    // GLONASS one does.
    d.pend("log gpgsv once\r\n");
    EXPECT_EQ(d.feed(nmea("$GPGSV,1,1,03,05,40,100,45,12,30,200,40,20,10,300,30")), -1);
    EXPECT_EQ(d.feed(nmea("$GLGSV,1,1,02,66,50,120,44,67,20,220,38")), 0);
    const G2DataSatelliteList s = d.published().m_Satellites;
    ASSERT_EQ(s.GetCount(G2SysAll), 5);
    int used = 0;
    for (int i = 0; i < s.GetCount(G2SysAll); ++i) {
        const G2DataSatellite* sat = s.GetAt(i);
        used += sat->m_Used;
        if (sat->m_Prn == 20) {
            EXPECT_EQ(sat->m_Used, 0);
        }
    }
    EXPECT_EQ(used, 4);
    EXPECT_EQ(s.GetAt(0)->m_System, int(G2SysGps)); // sorted by system
    EXPECT_EQ(s.GetAt(4)->m_System, int(G2SysGlonass));

    // A first GSV sentence clears every satellite, GLONASS ones too.
    d.m_CombinedGsa = 0;
    EXPECT_EQ(d.feed(nmea("$GPGSV,1,1,02,07,40,100,45,09,30,200,40")), 0);
    EXPECT_EQ(d.published().m_Satellites.GetCount(G2SysAll), 2);
}

TEST_F(Novatel5Replies, TheUsedListStopsAtItsRoom)
{
    Parser d(&config);
    d.feed(nmea("$GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.0,1.2,1.6"));
    for (int i = 0; i < 20; ++i)
        d.feed(nmea("$GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.0,1.2,1.6"));
    EXPECT_EQ(d.m_UsedPrnCount, G2Novatel5::kUsedPrnRoom);
}

TEST_F(Novatel5Replies, PassThroughRepliesAndTheSourceTable)
{
    struct Case
    {
        QList<QByteArray> data;
        int last;
    };
    const Case cases[] = {
        {{"TCP Connection", " request succeeded!"}, 0},
        {{"TCP Connection request succeeded!Error"}, 1},
        {{"OK"}, 0},
        {{"PACKET_TYPE_DISCONNECT successful."}, 0},
        {{"Success", "SuccessSuccessSuccess"}, 0},
    };
    for (const Case& c : cases) {
        Parser d(&config);
        d.pend("send com2 \"AT\"\r\n");
        int verdict = -1;
        for (const QByteArray& part : c.data)
            verdict = d.feed(log("PASSCOM2A", QByteArray::number(part.size()) + "," + part));
        EXPECT_EQ(verdict, c.last) << c.data.join('|').constData();
    }

    Parser d(&config);
    d.pend("send com2 \"GET / HTTP/1.0\"\r\n");
    EXPECT_EQ(d.feed(log("PASSCOM2A", "30,SOURCETABLE 200 OK\\x0d\\x0a")), -1);
    EXPECT_EQ(d.feed(log("PASSCOM2A", "60,STR;MP1;Place, Town;RTCM 3;1004(1);2;GPS;N*T;DEU;50.1;8.6;1;0")), -1);
    EXPECT_EQ(d.feed(log("PASSCOM2A", "40,;none;B;N;9600;a*b\\x0d\\x0a")), -1);
    EXPECT_EQ(d.feed(log("PASSCOM2A", "16,ENDSOURCETABLE")), 0);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 1);
    const G2DataNTRIPMountpoint* m = d.m_Sourcetable.GetAt(0);
    EXPECT_EQ(m->m_Mountpoint, "MP1");
    EXPECT_EQ(m->m_Identifier, "Place  Town"); // the comma is kept as a blank
    EXPECT_EQ(m->m_Format, "RTCM 3");
    EXPECT_DOUBLE_EQ(m->m_Latitude, 50.1);
    EXPECT_EQ(m->m_Network, "N-T");
    EXPECT_EQ(m->m_Nmea, 1);
}

TEST_F(Novatel5Replies, BadInputIsDroppedWithoutAVerdictOrAPublish)
{
    QByteArray headerTooLong("\xAA\x44\x12\xFF", 4);
    headerTooLong += QByteArray(40, '\x01');
    QByteArray lyingLength("\xAA\x44\x12\x1C\x2A\x00\x00\x00\xFF\x7F", 10);
    lyingLength += QByteArray(40, '\0');
    const QList<QByteArray> inputs = {
        "",
        "\r",
        "\n",
        "\r\n",
        QByteArray(3000, 'x'),
        "garbage, more, ;;; ***",
        headerTooLong,
        lyingLength,
        QByteArray("\xAA\x44\x12", 3),
        bestPos(QByteArray(oem::kBestPosData).replace("51.11635910984", "")),
        bestPos("\"SOL,COMPUTED\",NARROW_INT,{1,2},3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"),
        oem::signLog("#BESTPOSA,COM1"),
        "#BESTPOSA,COM1,0;SOL_COMPUTED*zzzz",
        bestPos(oem::kBestPosData).replace("NARROW_INT", "NARROW_FLT"), // checksum no longer holds
        log("VERSIONA", "9999999"),
        log("PORTSTATSA", "99999,COM1"),
        log("OMNIVISA", "TRUE,99999"),
        log("HPDEBUGA", "0,0,0,0,999"),
        nmea("$GPGSV,1,1,99"),
        "[COM1]",
        "[]<OK",
    };
    for (const QByteArray& in : inputs) {
        Parser d(&config);
        d.pend("log versiona once\r\n");
        EXPECT_EQ(d.feed(in), -1) << in.left(60).toHex().constData();
        EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0);
    }
    EXPECT_EQ(positionPublishes.load(), 0);
}
