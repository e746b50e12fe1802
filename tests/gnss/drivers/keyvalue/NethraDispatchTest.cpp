// The "#sic" reply dispatch: which row takes a line given the command
// waiting, and what the driver's parser then returns and decides.

#include <gtest/gtest.h>

#include "gnss/drivers/keyvalue/SicProtocol.h"
#include "NethraTestSupport.h"

using namespace nethratest;

namespace {

constexpr int kNone = 2; // verdict left untouched

struct Case
{
    int row;              // expected row, 0 none
    const char* pending;  // without CR LF; "" nobody waits
    const char* line;
    int result;
    int verdict;
};

const QByteArray kGga = sentence("$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.000,M,47.500,M,1.0,0031");

const Case kCases[] = {
    {1, "#sic,,set,network.init", "+CONNECT IS DOWN! 2", 1, 1},
    {1, "#sic,,get,network.sourcetable", "CONNECT IS DOWN! 2", 1, 1},
    {2, "#sic,,log,gpxxx", "$GPXXX,SN1,A,20270101,B,C,UHF,D,FW1,ROVER", 1, 0},
    // Only at the start: anywhere else it is no identification.
    {0, "#sic,,log,gpxxx", " $GPXXX,SN1", 0, kNone},
    {3, "#sic,,log,nmea", "@SIC,,LOG,NMEA,OK", 1, 0},
    {3, "#sic,,log,nmea", "@SIC,,LOG,NMEA,ERROR", 1, 1},
    // Status text before ",OK" does not matter.
    {3, "#sic,,log,gga,ontime,1", "@SIC,,LOG,GGA,ONTIME,1,DONE,OK", 1, 0},
    {4, "#sic,,unlog,all", "@SIC,,UNLOG,ALL,OK", 1, 0},
    {5, "#sic,,set,device.cur_datalink,uhf", "@SIC,,SET,DEVICE.CUR_DATALINK,UHF,OK", 1, 0},
    {5, "#sic,,set,device.cur_datalink,network", "@SIC,,SET,DEVICE.CUR_DATALINK,NETWORK,OK", 1, 0},
    {6, "#sic,,set,device.cur_datalink,network", kGga.constData(), 0, kNone},
    {7, "#sic,,set,device.sys_mode,rover", "@SIC,,SET,DEVICE.SYS_MODE,ROVER,OK", 1, 0},
    {8, "#sic,,get,device.sys_mode", "@SIC,,GET,DEVICE.SYSMODE,OK,ROVER", 1, 0},
    {8, "#sic,,get,device.sys_mode", "@SIC,,GET,DEVICE.SYS_MODE,OK,", 1, 1},
    {9, "#sic,,get,radio.info.model", "@SIC,,GET,RADIO.INFO.MODEL,OK,XDL", 1, 0},
    // A radio the driver does not know is refused.
    {9, "#sic,,get,radio.info.model", "@SIC,,GET,RADIO.INFO.MODEL,OK,TR1", 1, 1},
    {10, "#sic,,get,radio.protocol", "@SIC,,GET,RADIO.PROTOCOL,OK,TRIMTALK", 1, 0},
    {10, "#sic,,get,radio.protocol", "@SIC,,GET,RADIO.PROTOCOL,OK,A|B", 1, 1},
    {11, "#sic,,set,radio.protocol,a", "@SIC,,SET,RADIO.PROTOCOL,A,OK", 1, 0},
    {12, "#sic,,set,radio.cur_channel,3", "@SIC,,SET,RADIO.CUR_CHANNEL,3,OK", 1, 0},
    {13, "#sic,,get,radio.cur_channel", "@SIC,,GET,RADIO.CUR_CHANNEL,OK,3", 1, 0},
    {14, "#sic,,set,radio.frequency,1|450.1", "@SIC,,SET,RADIO.FREQUENCY,1|450.1,OK", 1, 0},
    {15, "#sic,,get,radio.frequency", "@SIC,,GET,RADIO.FREQUENCY,OK,450.1|460.2|1|2|3|4|5|6", 1, 0},
    // Fewer than eight channels are refused.
    {15, "#sic,,get,radio.frequency", "@SIC,,GET,RADIO.FREQUENCY,OK,450.1|460.2", 1, 1},
    {16, "#sic,,set,network.init", "@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM", 1, 0},
    // The modem's own acknowledgement does not end the start: it keeps waiting.
    {16, "#sic,,set,network.init", "@SIC,,SET,NETWORK.INIT,OK", 0, kNone},
    {16, "#sic,,set,network.init", kGga.constData(), 0, kNone},
    {17, "#sic,,set,network.close", "@SIC,,SET,NETWORK.CLOSE,OK", 1, 0},
    {18, "#sic,,set,network.allpara,a|b|c", "@SIC,,SET,NETWORK.ALLPARA,A|B|C,OK", 1, 0},
    {18, "#sic,,set,network.allpara,a|b|c", "@SIC,,SET,NETWORK.ALLPARA,A|B|C,FAIL", 1, 1},
    {18, "#sic,,set,network.allpara,a|b|c", kGga.constData(), 0, kNone},
    {19, "#sic,,get,network.sourcetable", "NO CARRIER", 1, 1},
    {19, "#sic,,get,network.sourcetable", "STR;Mount1;x;RTCM 3.2;", 0, kNone},
    {19, "#sic,,get,network.sourcetable", "ENDSOURCETABLE", 1, 0},
    {19, "#sic,,get,network.sourcetable", kGga.constData(), 0, kNone},
    {20, "#sic,,set,device.startbase,1|2|3", "@SIC,,SET,DEVICE.STARTBASE,OK", 1, 0},
    {21, "#sic,,set,device.stopbase", "@SIC,,SET,DEVICE.STOPBASE,FAIL", 1, 1},
    {22, "#sic,,set,gnss.base,single|rtk|rtcm3|1|10.000|22|20.000|",
     "@SIC,,SET,GNSS.BASE,SINGLE|RTK|RTCM3|1|10.000|22|20.000|,OK", 1, 0},
    // Sentences never settle a command.
    {23, "#sic,,log,nmea", "$PSIC,EDP,1,2,1,1.0,2.0,3.0", 0, kNone},
    {24, "#sic,,set,gnss.psic.sicedp,1", "@SIC,,SET,GNSS.PSIC.SICEDP,1,OK", 1, 0},
    {25, "", "$PSIC,VCV,1,2,1,2,3,4,5,6", 0, kNone},
    {26, "#sic,,set,gnss.psic.sicvcv,1", "@SIC,,SET,GNSS.PSIC.SICVCV,1,OK", 1, 0},
    {27, "", "$PSIC,SMC,1", 0, kNone},
    {28, "#sic,,set,gnss.psic.sicaat,onchanged", "$PSIC,AAT,1,2", 0, kNone},
    {29, "#sic,,set,gnss.psic.sicaat,onchanged", "@SIC,,SET,GNSS.PSIC.SICAAT,ONCHANGED,OK", 1, 0},
    {30, "#sic,,set,sensor.mag,start", "@SIC,,SET,SENSOR.MAG,START,OK", 1, 0},
    // Each sensor command with its own reply.
    {0, "#sic,,set,sensor.acc,start", "@SIC,,SET,SENSOR.MAG,START,OK", 0, kNone},
    {31, "#sic,,get,disk.info.freememory", "@SIC,,GET,DISK.INFO.FREEMEMORY,OK,1024", 1, 0},
    {32, "#sic,,get,disk.info.totalmemory", "@SIC,,GET,DISK.INFO.TOTALMEMORY,OK,", 1, 1},
    {33, "#sic,,get,device.record.filename", "@SIC,,GET,DEVICE.RECORD.FILENAME,OK,A01", 1, 0},
    {34, "#sic,,set,device.sic_version,sic_2.0", "@SIC,,SET,DEVICE.SIC_VERSION,SIC_2.0,OK", 1, 0},
    {34, "#sic,,set,gnss.base.start_position,1|2|3", "@SIC,,SET,GNSS.BASE.START_POSITION,ERR", 1, 1},
    {34, "#sic,,set,gnss.static.cutangle,10", "@SIC,,SET,GNSS.STATIC.CUTANGLE,10,OK", 1, 0},
    {35, "#sic,,get,gnss.satellite.track.gps", "@SIC,,GET,GNSS.SATELLITE.TRACK.GPS,OK,ALL", 1, 0},
    {35, "#sic,,get,gnss.satellite.track.gps", "@SIC,,GET,GNSS.SATELLITE.TRACK.QZSS,OK,ALL", 1, 1},
    {36, "#sic,,set,gnss.satellite.track.gps,all", "@SIC,,SET,GNSS.SATELLITE.TRACK.GPS,ALL,OK", 1, 0},
    {37, "#sic,,set,device.cur_sysmode,rover", "@SIC,,SET,DEVICE.CUR_SYSMODE,ROVER,OK", 1, 0},
    {38, "#sic,,get,device.cur_sysmode", "@SIC,,GET,DEVICE.CUR_SYSMODE,OK,ROVER", 1, 0},
    {39, "#sic,,get,device.cur_datalink", "@SIC,,GET,DEVICE.CUR_DATALINK,OK,UHF", 1, 0},
    {40, "#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,N|SN|3|4|5|6|7|8|9|FW", 1, 0},
    {0, "#sic,,get,device.info", "X@SIC,,GET,DEVICE.INFO,OK,N|SN|3|4|5|6|7|8|9|FW", 0, kNone},
    {41, "#sic,,get,device.expire_date", "@SIC,,GET,DEVICE.EXPIRE_DATE,OK,20271231", 1, 0},
    {42, "#sic,,get,device.power_free", "@SIC,,GET,DEVICE.POWER_FREE,OK,87", 1, 0},
    {42, "#sic,,get,device.power_free", "@SIC,,GET,DEVICE.POWER_FREE,ERROR", 1, 1},
    {43, "#sic,,set,gnss.nmea.gga,1", "@SIC,,SET,GNSS.NMEA.GGA,1,OK", 1, 0},
    {44, "#sic,,set,gnss.psic.all,off", "@SIC,,SET,GNSS.PSIC.ALL,OFF,OK", 1, 0},
    {45, "#sic,,get,uhf.power", "@SIC,,GET,UHF.POWER,OK,HIGH", 1, 0},
    {0, "#sic,,get,uhf.frequency", "@SIC,,GET,UHF.POWER,OK,HIGH", 0, kNone},
    {46, "#sic,,set,uhf.cur_channel,2", "@SIC,,SET,UHF.CUR_CHANNEL,2,OK", 1, 0},
    {47, "#sic,,set,network.cellular_net.enable,on", "@SIC,,SET,NETWORK.CELLULAR_NET.ENABLE,ON,OK", 1, 0},
    {47, "#sic,,get,network.cellular_net.sim_status", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,1", 1, 0},
    // Only status 1 is a SIM ready for use.
    {47, "#sic,,get,network.cellular_net.sim_status", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,READY", 1, 1},
    {48, "#sic,,set,transportation.ntrip.start_connect", "@SIC,,SET,TRANSPORTATION.NTRIP.START_CONNECT,OK", 1, 0},
    {49, "#sic,,get,transportation.ntrip.sourcetable_encode",
     "@SIC,,GET,TRANSPORTATION.NTRIP.SOURCETABLE_ENCODE,OK,bW91bnQ=", 1, 0},
    {49, "#sic,,get,transportation.ntrip.sourcetable_encode", kGga.constData(), 0, kNone},
    {50, "#sic,,get,transportation.ntrip.sourcetable", "ENDSOURCETABLE", 1, 0},
    {51, "#sic,,set,gnss.cutangle,10", "@SIC,,SET,GNSS.CUTANGLE,10,OK", 1, 0},
    {52, "#sic,,get,device.record.point_name", "@SIC,,GET,DEVICE.RECORD.POINT_NAME,OK,PT1", 1, 0},
    {53, "#sic,,get,device.record.status", "@SIC,,GET,DEVICE.RECORD.STATUS,OK,RECORDING", 1, 0},
    {54, "#sic,,set,device.record.start_record", "@SIC,,SET,DEVICE.RECORD.START_RECORD,OK", 1, 0},
    {55, "#sic,,get,device.record.file_name", "@SIC,,GET,DEVICE.RECORD.FILE_NAME,OK,F1", 1, 0},
    {56, "#sic,,get,disk.info.free_memory", "@SIC,,GET,DISK.INFO.FREE_MEMORY,OK,10", 1, 0},
    {57, "#sic,,get,disk.info.total_memory", "@SIC,,GET,DISK.INFO.TOTAL_MEMORY,OK,20", 1, 0},
    {58, "#sic,,get,device.info", kGga.constData(), 0, kNone},
    // A receiver answering in lower case is still understood.
    {51, "#sic,,set,gnss.cutangle,10", "@sic,,set,gnss.cutangle,10,ok", 1, 0},
    // A late answer: nobody waits, or another command does.
    {0, "", "@SIC,,SET,GNSS.CUTANGLE,10,OK", 0, kNone},
    {0, "#sic,,set,gnss.nmea.gga,1", "@SIC,,SET,GNSS.CUTANGLE,10,OK", 0, kNone},
};

} // namespace

TEST(NethraDispatch, EachRowPairsOrDropsItsLines)
{
    QSet<int> rowsSeen;
    CGPSConfig config;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pending) + " | " + c.line);
        const sic::Match m = sic::Classify(QString::fromLatin1(c.pending).toLower(),
                                           sic::PrepareLine(QByteArray(c.line)));
        EXPECT_EQ(m.row, c.row);
        rowsSeen.insert(m.row);
        Nethra d(&config);
        d.pend(c.pending);
        int verdict = kNone;
        EXPECT_EQ(d.feed(c.line, &verdict), c.result);
        EXPECT_EQ(verdict, c.verdict);
    }
    rowsSeen.remove(0);
    EXPECT_EQ(rowsSeen.size(), sic::RowCount());
}

TEST(NethraDispatch, ADroppingRowKeepsTheStreamOut)
{
    CGPSConfig config;
    for (const char* pending : {"#sic,,set,network.init", "#sic,,get,network.sourcetable",
                                "#sic,,set,device.cur_datalink,network", "#sic,,set,network.allpara,x",
                                "#sic,,get,transportation.ntrip.sourcetable"}) {
        SCOPED_TRACE(pending);
        Nethra d(&config);
        d.pend(pending);
        EXPECT_EQ(d.feed(kGga), 0);
        EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);
        // Once the command is over the same sentence is an epoch.
        d.pend("");
        EXPECT_EQ(d.feed(kGga), 0);
        EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolRtkFixed);
    }
}

TEST(NethraDispatch, SourceTableLinesKeepTheirCase)
{
    EXPECT_EQ(sic::PrepareLine("STR;Mount_a;x\r\n"), QStringLiteral("STR;Mount_a;x"));
    EXPECT_EQ(sic::PrepareLine("@SIC,,GET,TRANSPORTATION.NTRIP.SOURCETABLE_ENCODE,OK,bW91"),
              QStringLiteral("@SIC,,GET,TRANSPORTATION.NTRIP.SOURCETABLE_ENCODE,OK,bW91"));
    EXPECT_EQ(sic::PrepareLine("@sic,,get,x,ok,abc\r\n"), QStringLiteral("@SIC,,GET,X,OK,ABC"));
}

TEST(NethraDispatch, SetFiveAnswersFillTheReceiverTexts)
{
    struct Case
    {
        const char* pending;
        const char* line;
        int verdict;
        int info;          // index of m_Info written, -1 the battery
        const char* text;  // what it holds after
    };
    const Case cases[] = {
        {"#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,N|SN77|3|4|5|6|7|8|9|FW5.1", 0, 2, "FW5.1"},
        {"#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,N|SN77|3|4|5|6|7|8|9|FW5.1", 0, 0, "SN77"},
        // 14 fields: the serial is kept, the answer is refused.
        {"#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,N|SN77|3|4|5|6|7|8|9", 1, 0, "SN77"},
        {"#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,N|SN77|3|4|5|6|7|8|9", 1, 2, ""},
        {"#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,", 1, 0, ""},
        {"#sic,,get,device.expire_date", "@SIC,,GET,DEVICE.EXPIRE_DATE,OK,20271231", 0, 1, "20271231"},
        {"#sic,,get,device.expire_date", "@SIC,,GET,DEVICE.EXPIRE_DATE,OK,", 1, 1, ""},
        {"#sic,,get,device.cur_sysmode", "@SIC,,GET,DEVICE.CUR_SYSMODE,OK,BASE*3A", 0, 3, "BASE"},
        {"#sic,,get,device.cur_datalink", "@SIC,,GET,DEVICE.CUR_DATALINK,OK,UHF", 0, 4, "UHF"},
        {"#sic,,get,device.power_free", "@SIC,,GET,DEVICE.POWER_FREE,OK,87", 0, -1, "87%"},
        {"#sic,,get,device.power_free", "@SIC,,GET,DEVICE.POWER_FREE,OK,", 1, -1, ""},
        {"#sic,,get,device.power_free", "@SIC,,GET,DEVICE.POWER_FREE,87", 1, -1, ""},
        {"#sic,,log,gpxxx", "$GPXXX,SN9,A,20260101,B,C,NETWORK,D,FW9,BASE", 0, 0, "SN9"},
        {"#sic,,log,gpxxx", "$GPXXX,SN9,A,20260101,B,C,NETWORK,D,FW9,BASE", 0, 1, "20260101"},
        {"#sic,,log,gpxxx", "$GPXXX,SN9,A,20260101,B,C,NETWORK,D,FW9,BASE", 0, 2, "FW9"},
        {"#sic,,log,gpxxx", "$GPXXX,SN9,A,20260101,B,C,NETWORK,D,FW9,BASE", 0, 3, "BASE"},
        {"#sic,,log,gpxxx", "$GPXXX,SN9,A,20260101,B,C,NETWORK,D,FW9,BASE", 0, 4, "NETWORK"},
    };
    CGPSConfig config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Nethra d(&config);
        d.pend(c.pending);
        int verdict = kNone;
        EXPECT_EQ(d.feed(c.line, &verdict), 1);
        EXPECT_EQ(verdict, c.verdict);
        const QString got = c.info < 0 ? d.m_Hardware.m_Battery[0] : d.m_Hardware.m_Info[c.info];
        EXPECT_EQ(got, QString::fromLatin1(c.text));
    }
}
