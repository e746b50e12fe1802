// Raw logging, memory and occupation marks on the two models whose
// controller board logs: "#sic" lines carried by dollar command 99.
#include "gnss/drivers/keyvalue/G2TBD900.h"

#include <algorithm>
#include <cstdio>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"

namespace {

constexpr int kTextUnsafeName = 92981;

} // namespace

QByteArray G2TBD900::IntervalText(int code)
{
    switch (code) {
    case 4: return "0.2";
    case 8: return "0.5";
    case 16: return "1";
    case 32: return "2";
    case 64: return "5";
    case 128: return "10";
    case 256: return "15";
    case 512: return "30";
    case 1024: return "60";
    default: return {};
    }
}

double G2TBD900::IntervalRate(int code)
{
    switch (code) {
    case 4: return 5.0;
    case 8: return 2.0;
    case 32: return 0.5;
    case 64: return 0.2;
    case 128: return 0.1;
    case 256: return 1.0 / 15;
    case 512: return 1.0 / 30;
    case 1024: return 1.0 / 60;
    default: return 1.0;
    }
}

bool G2TBD900::IsSafeLogValue(const QByteArray& value)
{
    // The board splits its key-value lines at ',' and the mark at '|'.
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == ',' || c == '|' || u < 0x20 || u == 0x7F;
    });
}

bool G2TBD900::AcceptPointName(const QByteArray& point)
{
    if (IsSafeLogValue(point) && point.size() <= 255)
        return true;
    WaitError(G2Text(kTextUnsafeName).arg(QString::fromLatin1(point.left(40)).simplified()));
    return false;
}

int G2TBD900::SendSic(const char* line)
{
    const QByteArray text(line);
    return SendDollarFrame(0x63, text.constData(), int(text.size()));
}

int G2TBD900::GetMemoryInfo()
{
    if (!LogsOnBoard(Model()))
        return 1;
    StopOutput();
    const int r = SendSic("#sic,,get,disk.info.free_memory\r\n");
    StartPositionOutput();
    return r;
}

int G2TBD900::GetRawLogFileName(QString* name)
{
    if (name)
        name->clear();
    if (!LogsOnBoard(Model()))
        return 0;
    StopOutput();
    int ok = SendSic("#sic,,get,device.record.point_name\r\n");
    ok = SendSic("#sic,,get,device.record.status\r\n") && ok;
    StartPositionOutput();
    if (!ok)
        return 0;
    if (name)
        *name = m_FileList.GetCurrentFile();
    return 1;
}

int G2TBD900::StartRawLogging(const char* pointName, int interval, int)
{
    if (!LogsOnBoard(Model()))
        return 0;
    const QByteArray point = pointName ? QByteArray(pointName) : QByteArray();
    if (!AcceptPointName(point))
        return 0;
    StopOutput();
    int ok = SendSic("#sic,,set,device.record.stop_record\r\n");
    ok = SendSic(("#sic,,set,device.record.point_name," + point + "\r\n").constData()) && ok;
    ok = SendSic(("#sic,,set,device.record.interval," + IntervalText(interval) + "\r\n").constData()) && ok;
    ok = SendSic("#sic,,set,device.record.start_record\r\n") && ok;
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2TBD900::StopRawLogging()
{
    if (!LogsOnBoard(Model()))
        return 0;
    StopOutput();
    const int r = SendSic("#sic,,set,device.record.stop_record\r\n");
    StartPositionOutput();
    return r;
}

int G2TBD900::MarkOccupation(int kind, const char* pointName, const char*)
{
    if (!LogsOnBoard(Model()))
        return 0;
    if (kind != 0)
        return 1;
    const QByteArray point = pointName ? QByteArray(pointName) : QByteArray();
    if (!AcceptPointName(point))
        return 0;
    const structProfileG2* p = GetProfile();
    double epochs = 0;
    if (p) {
        const int t = std::clamp(p->Selected_Tolerance, 0, 2);
        epochs = p->Tolerance[t].Observations * IntervalRate(p->RawLogging.Rate);
    }
    char tail[96];
    std::snprintf(tail, sizeof tail, "|%.0f|%u|on\r\n", AntennaHeight() * 1000.0, unsigned(std::max(0.0, epochs)));
    const QByteArray line = "#sic,,set,device.record.mark," + point + tail;
    WritePort(line.constData(), int(line.size()));
    return 1;
}
