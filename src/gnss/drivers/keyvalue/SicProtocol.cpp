#include "gnss/drivers/keyvalue/SicProtocol.h"

#include <vector>


namespace sic {

namespace {

enum class Test {
    Contains, // the line contains the reply text
    Begins,   // the line begins with it
    Any,      // any line, while the command waits
    Stream,   // the pending command is not looked at
    Dollar,   // a sentence: the line begins with '$'
};

struct Pair
{
    QString pending;
    QString reply;
};

struct Row
{
    Test test;
    Handling handling;
    std::vector<Pair> pairs;
};

Row ack(const char* pending, const char* reply)
{
    return {Test::Contains, Handling::Ack, {{QString::fromLatin1(pending), QString::fromLatin1(reply)}}};
}

Row value(const char* pending, const char* reply, Test test = Test::Contains)
{
    return {test, Handling::Value, {{QString::fromLatin1(pending), QString::fromLatin1(reply)}}};
}

Row any(const char* pending)
{
    return {Test::Any, Handling::Catch, {{QString::fromLatin1(pending), QString()}}};
}

Row stream(const char* reply)
{
    return {Test::Stream, Handling::Unsolicited, {{QString(), QString::fromLatin1(reply)}}};
}

// Each pending key paired with its own reply.
Row pairs(Handling h, std::initializer_list<const char*> keys, const char* pendingHead, const char* replyHead,
          const char* replyTail = "")
{
    Row r{Test::Contains, h, {}};
    for (const char* k : keys) {
        r.pairs.push_back({QString::fromLatin1(pendingHead) + QString::fromLatin1(k),
                           QString::fromLatin1(replyHead) + QString::fromLatin1(k).toUpper() + QString::fromLatin1(replyTail)});
    }
    return r;
}

// The order decides: the first row that matches takes the line.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = [] {
        std::vector<Row> t;
        t.reserve(58);
        t.push_back({Test::Contains, Handling::Refuse,
                     {{QStringLiteral("#sic,,set,network.init"), QStringLiteral("CONNECT IS DOWN! 2")},
                      {QStringLiteral("#sic,,get,network.sourcetable"), QStringLiteral("CONNECT IS DOWN! 2")}}});  // 1
        t.push_back(value("#sic,,log,gpxxx", "$GPXXX", Test::Begins));                             // 2
        t.push_back(ack("#sic,,log,", "@SIC,,LOG,"));                                               // 3
        t.push_back(ack("#sic,,unlog,", "@SIC,,UNLOG,"));                                           // 4
        t.push_back(ack("#sic,,set,device.cur_datalink,", "@SIC,,SET,DEVICE.CUR_DATALINK,"));       // 5
        t.push_back(any("#sic,,set,device.cur_datalink,network"));                                   // 6
        t.push_back(ack("#sic,,set,device.sys_mode,", "@SIC,,SET,DEVICE.SYS_MODE,"));               // 7
        t.push_back({Test::Contains, Handling::Value,
                     {{QStringLiteral("#sic,,get,device.sys_mode"), QStringLiteral("@SIC,,GET,DEVICE.SYSMODE,OK,")},
                      {QStringLiteral("#sic,,get,device.sys_mode"), QStringLiteral("@SIC,,GET,DEVICE.SYS_MODE,OK,")}}}); // 8
        t.push_back(value("#sic,,get,radio.info.model", "@SIC,,GET,RADIO.INFO.MODEL,OK,"));         // 9
        t.push_back(value("#sic,,get,radio.protocol", "@SIC,,GET,RADIO.PROTOCOL,OK,"));             // 10
        t.push_back(ack("#sic,,set,radio.protocol,", "@SIC,,SET,RADIO.PROTOCOL,"));                 // 11
        t.push_back(ack("#sic,,set,radio.cur_channel,", "@SIC,,SET,RADIO.CUR_CHANNEL,"));           // 12
        t.push_back(value("#sic,,get,radio.cur_channel", "@SIC,,GET,RADIO.CUR_CHANNEL,OK,"));       // 13
        t.push_back(ack("#sic,,set,radio.frequency,", "@SIC,,SET,RADIO.FREQUENCY,"));               // 14
        t.push_back(value("#sic,,get,radio.frequency", "@SIC,,GET,RADIO.FREQUENCY,OK,"));           // 15
        t.push_back(any("#sic,,set,network.init"));                                                  // 16
        t.push_back(ack("#sic,,set,network.close", "@SIC,,SET,NETWORK.CLOSE,"));                    // 17
        t.push_back(any("#sic,,set,network.allpara,"));                                              // 18
        t.push_back(any("#sic,,get,network.sourcetable"));                                           // 19
        t.push_back(ack("#sic,,set,device.startbase,", "@SIC,,SET,DEVICE.STARTBASE,"));             // 20
        t.push_back(ack("#sic,,set,device.stopbase", "@SIC,,SET,DEVICE.STOPBASE,"));                // 21
        t.push_back(ack("#sic,,set,gnss.base,single|rtk", "@SIC,,SET,GNSS.BASE,SINGLE|RTK"));       // 22
        t.push_back(stream("$PSIC,EDP,"));                                                           // 23
        t.push_back(ack("#sic,,set,gnss.psic.sicedp,", "@SIC,,SET,GNSS.PSIC.SICEDP,"));             // 24
        t.push_back(stream("$PSIC,VCV,"));                                                           // 25
        t.push_back(ack("#sic,,set,gnss.psic.sicvcv,", "@SIC,,SET,GNSS.PSIC.SICVCV,"));             // 26
        t.push_back(stream("$PSIC,SMC,"));                                                           // 27
        t.push_back(stream("$PSIC,AAT,"));                                                           // 28
        t.push_back(ack("#sic,,set,gnss.psic.sicaat,", "@SIC,,SET,GNSS.PSIC.SICAAT,"));             // 29
        t.push_back(pairs(Handling::Ack, {"sensor.acc", "sensor.mag", "sensor.smc"}, "#sic,,set,", "@SIC,,SET,",
                          ","));                                                                     // 30
        t.push_back(value("#sic,,get,disk.info.freememory", "@SIC,,GET,DISK.INFO.FREEMEMORY,OK,"));  // 31
        t.push_back(value("#sic,,get,disk.info.totalmemory", "@SIC,,GET,DISK.INFO.TOTALMEMORY,OK,")); // 32
        t.push_back(value("#sic,,get,device.record.filename", "@SIC,,GET,DEVICE.RECORD.FILENAME,OK,")); // 33
        t.push_back(pairs(Handling::Ack,
                          {"device.record.status,", "device.record.pointname,", "gnss.static.interval,",
                           "gnss.static.ant_height,", "gnss.static.ant_measurement,", "device.record.mark,",
                           "gnss.static.cutangle,", "antenna.measurement.height,", "antenna.measurement.method,",
                           "device.sic_version,", "gnss.base.stop_base", "gnss.base.start_base",
                           "gnss.base.start_mode,", "gnss.base.start_position,", "gnss.base.difftype,"},
                          "#sic,,set,", "@SIC,,SET,"));                                              // 34
        t.push_back(value("#sic,,get,gnss.satellite.track.", "@SIC,,GET,GNSS.SATELLITE.TRACK."));   // 35
        t.push_back(ack("#sic,,set,gnss.satellite.", "@SIC,,SET,GNSS.SATELLITE."));                 // 36
        t.push_back(ack("#sic,,set,device.cur_sysmode,", "@SIC,,SET,DEVICE.CUR_SYSMODE,"));         // 37
        t.push_back(value("#sic,,get,device.cur_sysmode", "@SIC,,GET,DEVICE.CUR_SYSMODE,OK,"));     // 38
        t.push_back(value("#sic,,get,device.cur_datalink", "@SIC,,GET,DEVICE.CUR_DATALINK,OK,"));   // 39
        t.push_back(value("#sic,,get,device.info", "@SIC,,GET,DEVICE.INFO,OK,", Test::Begins));     // 40
        t.push_back(value("#sic,,get,device.expire_date", "@SIC,,GET,DEVICE.EXPIRE_DATE,OK,", Test::Begins)); // 41
        t.push_back(value("#sic,,get,device.power_free", "@SIC,,GET,DEVICE.POWER_FREE,"));          // 42
        t.push_back(ack("#sic,,set,gnss.nmea.", "@SIC,,SET,GNSS.NMEA."));                           // 43
        t.push_back(ack("#sic,,set,gnss.psic.all,", "@SIC,,SET,GNSS.PSIC.ALL,"));                   // 44
        t.push_back(pairs(Handling::Value,
                          {"uhf.info.model", "uhf.frequency", "uhf.cur_channel", "uhf.available_protocol",
                           "uhf.protocol", "uhf.power"},
                          "#sic,,get,", "@SIC,,GET,", ",OK,"));                                      // 45
        t.push_back(ack("#sic,,set,uhf.", "@SIC,,SET,UHF."));                                       // 46
        t.push_back(value(",network.cellular_net.", ",NETWORK.CELLULAR_NET."));                    // 47
        t.push_back(pairs(Handling::Ack,
                          {"transportation.ntrip.start_connect", "transportation.ntrip.stop_connect",
                           "transportation.ntrip.workpara,"},
                          "#sic,,set,", "@SIC,,SET,", ""));                                          // 48
        t.push_back(any("#sic,,get,transportation.ntrip.sourcetable_encode"));                       // 49
        t.push_back(any("#sic,,get,transportation.ntrip.sourcetable"));                              // 50
        t.push_back(ack("#sic,,set,gnss.cutangle,", "@SIC,,SET,GNSS.CUTANGLE,"));                   // 51
        t.push_back(value("#sic,,get,device.record.point_name", "@SIC,,GET,DEVICE.RECORD.POINT_NAME,OK,")); // 52
        t.push_back(value("#sic,,get,device.record.status", "@SIC,,GET,DEVICE.RECORD.STATUS"));     // 53
        t.push_back(ack("#sic,,set,device.record.", "@SIC,,SET,DEVICE.RECORD."));                   // 54
        t.push_back(value("#sic,,get,device.record.file_name", "@SIC,,GET,DEVICE.RECORD.FILE_NAME,OK,")); // 55
        t.push_back(value("#sic,,get,disk.info.free_memory", "@SIC,,GET,DISK.INFO.FREE_MEMORY,OK,")); // 56
        t.push_back(value("#sic,,get,disk.info.total_memory", "@SIC,,GET,DISK.INFO.TOTAL_MEMORY,OK,")); // 57
        t.push_back({Test::Dollar, Handling::Unsolicited, {{QString(), QString()}}});                        // 58
        return t;
    }();
    return table;
}

bool lineMatches(Test test, const QString& line, const QString& reply)
{
    switch (test) {
    case Test::Contains:
    case Test::Stream: return line.contains(reply);
    case Test::Begins: return line.startsWith(reply);
    case Test::Any: return true;
    case Test::Dollar: return line.startsWith(u'$');
    }
    return false;
}

} // namespace

Match Classify(const QString& pending, const QString& line)
{
    const std::vector<Row>& table = rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row& r = table[i];
        for (std::size_t k = 0; k < r.pairs.size(); ++k) {
            const Pair& p = r.pairs[k];
            const bool waiting = r.test == Test::Stream || r.test == Test::Dollar ||
                                 pending.contains(p.pending);
            if (waiting && lineMatches(r.test, line, p.reply))
                return {int(i) + 1, int(k), r.handling};
        }
    }
    return {};
}

int RowCount()
{
    return int(rows().size());
}

QString PrepareLine(const QByteArray& bytes)
{
    QByteArray b = bytes;
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0)
        b.truncate(nul);
    while (b.endsWith('\r') || b.endsWith('\n'))
        b.chop(1);
    const QString s = QString::fromLatin1(b);
    if (s.contains(QLatin1String("STR;")) || s.contains(QLatin1String("SOURCETABLE_ENCODE")))
        return s;
    return s.toUpper();
}

int CommandSetOfModel(std::uint32_t model)
{
    switch (model) {
    case 0x30004: return 1;
    case 0x30008: return 2;
    case 0x30100:
    case 0x80030008:
    case 0x80030080:
    case 0x80040002:
    case 0x80100004:
    case 0x80240001:
    case 0x80280001: return 3;
    case 0x30080:
    case 0x80030010:
    case 0x80040004:
    case 0x80240008: return 4;
    default: return 5;
    }
}

QByteArray IntervalOfRate(int code)
{
    switch (code) {
    case 2: return "0.5";
    case 4: return "0.2";
    default: return "1";
    }
}

} // namespace sic
