// Raw observation recording in the "#sic" receivers' own memory: memory
// size, whether and under which name a recording runs, start and stop, and
// the occupation marks inside a recording.
#include "gnss/drivers/keyvalue/G2Nethra.h"

#include <algorithm>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"

namespace {

// A rate code's recording interval, in the two spellings of the command
// sets, and the epochs per second an occupation mark counts with.
struct RecordRate
{
    int code;
    const char* interval;
    const char* intervalSetTwo;
    double epochsPerSecond;
};
constexpr RecordRate kRates[] = {
    {4, "0.2", "0.2", 5.0},       {8, "0.5", "0.5", 2.0},       {16, "1", "1.0", 1.0},
    {32, "2", "2.0", 0.5},        {64, "5", "5.0", 0.2},        {128, "10", "10.0", 0.1},
    {256, "15", "15.0", 0.067},   {512, "30", "30.0", 0.033},   {1024, "60", "60.0", 0.017},
};
// An unknown code sends an empty interval: the receiver keeps its own.
constexpr RecordRate kOtherRate = {0, "", "", 1.0};

const RecordRate& rateOf(int code)
{
    for (const RecordRate& r : kRates)
        if (r.code == code)
            return r;
    return kOtherRate;
}

QByteArray fileTypeCommand(int format)
{
    switch (format) {
    case 1: return "#sic,,set,device.record.file_type,STH";
    case 2: return "#sic,,set,device.record.file_type,RINEX2.10";
    case 4: return "#sic,,set,device.record.file_type,RINEX3.02";
    default: return {};
    }
}

// A name goes into a "#sic" value and into the '|'-joined mark.
bool isSafeName(const QByteArray& name)
{
    return G2IsSafeCommandField(name, ",|", G2Base::kCommandSize);
}

// Whole millimetres, rounded as the receiver's other height commands are.
QByteArray millimetres(double metres)
{
    return QString::asprintf("%.0f", metres * 1000.0).toLatin1();
}

bool bracketedSet(int set)
{
    return set == 1 || set == 3 || set == 4;
}

} // namespace

// The older sets only know the recording keys in version 2.0: each run of
// them switches there and back. The name is taken before the closing
// command, which may answer with other values.
int G2Nethra::sendBracketed(const QList<QByteArray>& commands, QString* name)
{
    int sum = SendSicCommand("#sic,,set,device.sic_version,sic_2.0", -1, 1, 1000);
    for (const QByteArray& c : commands)
        sum += SendSicCommand(c, -1, 1, 1000);
    if (name)
        *name = sum == 0 ? m_RecordName : QString();
    sum += SendSicCommand("#sic,,set,device.sic_version,sic_1.2", -1, 1, 1000);
    return sum;
}

int G2Nethra::GetMemoryInfo()
{
    const int set = CommandSet();
    int sum = 0;
    if (bracketedSet(set))
        sum = sendBracketed({"#sic,,get,disk.info.free_memory", "#sic,,get,disk.info.total_memory"});
    else if (set == 2)
        sum = sendAll({"#sic,,get,disk.info.freememory"}, -1, 1);
    else if (set == 5)
        sum = sendAll({"#sic,,get,disk.info.freememory", "#sic,,get,disk.info.totalmemory"}, -1, 1);
    else
        return 0;
    return sum == 0 ? 1 : 0;
}

int G2Nethra::GetRawLogFileName(QString* name)
{
    const int set = CommandSet();
    QString found;
    int sum = 0;
    if (bracketedSet(set)) {
        sum = sendBracketed({"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}, &found);
    } else if (set == 2 || set == 5) {
        if (set == 2) {
            sum = sendAll({"#sic,,get,device.record.filename"}, -1, 1);
        } else {
            // The receiver reports a recording just started only after a while.
            Pause(3000);
            sum = sendAll({"#sic,,get,device.record.point_name", "#sic,,get,device.record.status"}, -1, 1);
        }
        if (sum == 0)
            found = m_RecordName;
    } else {
        return 0;
    }
    if (name)
        *name = found;
    return sum == 0 ? 1 : 0;
}

int G2Nethra::StartRawLogging(const char* fileName, int rateCode, int format)
{
    const QByteArray name(fileName ? fileName : "");
    if (!isSafeName(name))
        return 0;
    const int set = CommandSet();
    const RecordRate& rate = rateOf(rateCode);
    int sum = 0;
    if (bracketedSet(set)) {
        sum = sendBracketed({"#sic,,set,device.record.file_name," + name, "#sic,,set,device.record.point_name," + name,
                             QByteArray("#sic,,set,device.record.interval,") + rate.interval,
                             "#sic,,set,device.record.rtk_record,on", "#sic,,set,device.record.start_record"});
    } else if (set == 2) {
        const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        sum = sendAll({"#sic,,set,device.record.pointname," + name,
                       QByteArray("#sic,,set,gnss.static.interval,") + rate.intervalSetTwo,
                       "#sic,,set,gnss.static.ant_height," + millimetres(antenna),
                       "#sic,,set,gnss.static.ant_measurement,1", "#sic,,set,device.record.status,on"},
                      -1, 1);
    } else if (set == 5) {
        sum = sendAll({"#sic,,set,device.record.auto_rec,off", "#sic,,set,device.record.file_name," + name,
                       "#sic,,set,device.record.point_name," + name},
                      -1, 1);
        if (const QByteArray type = fileTypeCommand(format); !type.isEmpty())
            sum += SendSicCommand(type, -1, 1, 1000);
        sum += sendAll({QByteArray("#sic,,set,device.record.interval,") + rate.interval,
                        "#sic,,set,device.record.rtk_record,on", "#sic,,set,device.record.start_record"},
                       -1, 1);
    } else {
        return 0;
    }
    return sum == 0 ? 1 : 0;
}

int G2Nethra::StopRawLogging()
{
    const int set = CommandSet();
    int sum = 0;
    if (bracketedSet(set))
        sum = sendBracketed({"#sic,,set,device.record.stop_record", "#sic,,set,device.record.rtk_record,off"});
    else if (set == 2)
        sum = sendAll({"#sic,,set,device.record.status,off"}, -1, 1);
    else if (set == 5)
        sum = sendAll({"#sic,,set,device.record.stop_record", "#sic,,set,device.record.auto_rec,off",
                       "#sic,,set,device.record.rtk_record,off"},
                      -1, 1);
    else
        return 0;
    return sum == 0 ? 1 : 0;
}

int G2Nethra::MarkOccupation(int kind, const char* pointName, const char*)
{
    if (kind != 0)
        return 1;
    const QByteArray name(pointName ? pointName : "");
    if (!isSafeName(name))
        return 0;
    const structProfileG2* p = GetProfile();
    int observations = 0;
    int rateCode = 16;
    if (p) {
        observations = p->Tolerance[std::clamp(p->Selected_Tolerance, 0, 2)].Observations;
        rateCode = p->RawLogging.Rate;
    }
    const int epochs = int(std::trunc(observations * rateOf(rateCode).epochsPerSecond));
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    const QByteArray mark = "#sic,,set,device.record.mark," + name + '|' +
                            millimetres(antenna) + '|' + QByteArray::number(epochs) + "|start";
    return SendSicCommand(mark, -1, 1, 1000) == kAccepted ? 1 : 0;
}

// ----------------------------------------------------------------- replies

int G2Nethra::onMemory(bool total, const QString& line)
{
    // The receiver counts in kilobytes, as the file list does.
    std::uint64_t kilobytes = 0;
    if (GetFieldUInt64(line, 6, &kilobytes) != 1) {
        // No value: an old one must not stand in for it.
        total ? m_FileList.ClearTotalSpace() : m_FileList.ClearFreeSpace();
        return kRefused;
    }
    total ? m_FileList.SetTotalSpace(kilobytes) : m_FileList.SetFreeSpace(kilobytes);
    return kAccepted;
}

int G2Nethra::onRecordName(const QString& line)
{
    QString value;
    if (GetField(line, 6, value) != 1)
        return kRefused;
    m_RecordName = value;
    return kAccepted;
}

int G2Nethra::onRecordStatus(const QString& line)
{
    QString value;
    if (GetField(line, 6, value) != 1)
        return kRefused;
    if (bracketedSet(CommandSet())) {
        if (value != u"RECORDING")
            m_RecordName.clear();
        return kAccepted;
    }
    int code = 0;
    GetFieldInt(line, 6, &code);
    if (code == 0)
        m_RecordName.clear();
    return kAccepted;
}
