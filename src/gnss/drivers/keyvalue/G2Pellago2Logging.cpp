// The extended Pellago driver's recording into the receiver's memory, the
// memory figures, and the tilt sensor: what the models offer and the timed
// level calibration.

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr int kRoverMode = 4;
// The receiver ends its level calibration on the second command; it takes
// this long.
constexpr int kCalibrationMs = 5000;
constexpr int kStartingRepeats = 6;

QByteArray intervalText(int ms)
{
    if (ms > 0 && ms < 1000)
        return QString::asprintf("%.0lfHZ", 1000.0 / ms).toLatin1();
    return QString::asprintf("%dS", (ms > 0 ? ms : 1000) / 1000).toLatin1();
}

bool isModel(std::uint32_t model, std::initializer_list<std::uint32_t> models)
{
    for (std::uint32_t m : models)
        if (m == model)
            return true;
    return false;
}

} // namespace

int G2Pellago2::GetMemoryInfo()
{
    int sum = send("GET,DISK.TYPE");
    if (IsBinaryPositionModel()) {
        for (const char* c : {"GET,DISK.INT_FREESPACE", "GET,DISK.INT_TOTALSPACE", "GET,DISK.SD_FREESPACE",
                              "GET,DISK.SD_TOTALSPACE"})
            sum += send(c);
    } else {
        sum += send("GET,DISK.FREESPACE");
        sum += send("GET,DISK.TOTALSPACE");
    }
    if (sum != 0)
        m_DiskType = 0;
    // A negative figure is no size the list can hold.
    const auto put = [this](std::int64_t free, std::int64_t total) {
        free >= 0 ? m_FileList.SetFreeSpace(std::uint64_t(free)) : m_FileList.ClearFreeSpace();
        total >= 0 ? m_FileList.SetTotalSpace(std::uint64_t(total)) : m_FileList.ClearTotalSpace();
    };
    switch (m_DiskType.load()) {
    case 1: put(m_SdFreeSpace, m_SdTotalSpace); break;
    case 2: put(m_InternalFreeSpace, m_InternalTotalSpace); break;
    default:
        m_FileList.ClearFreeSpace();
        m_FileList.ClearTotalSpace();
        break;
    }
    return sum == 0 ? 1 : 0;
}

int G2Pellago2::GetRawLogFileName(QString* name)
{
    QString out;
    m_RecordPointName.clear();
    if (send("GET,DEVICE.RECORD.POINTNAME") == kAccepted)
        out = m_RecordPointName;
    m_RecordStatus = -1;
    send("GET,DEVICE.RECORD.STATUS");
    const int status = m_RecordStatus.load();
    if (status == 500 || status == 501 || status == -1)
        out.clear();
    if (name)
        *name = out;
    return 1;
}

int G2Pellago2::FormatMemory()
{
    // Only an answer tells the memory was formatted.
    return send("SET,DEVICE.FORMAT,INTERNAL") == kAccepted ? 1 : 0;
}

int G2Pellago2::StartRawLogging(const char* pointName, int rateCode, int kind)
{
    const QByteArray name(pointName ? pointName : "");
    if (!prepareRecording(name, QStringLiteral("The point name"), intervalText(GetRateMs(rateCode))))
        return 0;
    if (kind == 1)
        send("SET,DEVICE.RECORD.RINEX,NO");
    else if (kind == 4)
        send("SET,DEVICE.RECORD.RINEX,YES");

    const int start = send("SET,DEVICE.RECORD.STARTRECORD", 7);
    const int s = start + send("GET,DEVICE.RECORD.STATUS");
    int message = 35578;
    bool ok = false;
    switch (m_RecordStatus.load()) {
    case 502: ok = s == 0; break;
    case 503:
    case 506: {
        Pause(1000);
        if (s != 0 || send("GET,DEVICE.RECORD.STATUS") != kAccepted)
            break;
        for (int asked = 0; m_RecordStatus.load() == 503 && asked < kStartingRepeats; ++asked) {
            Pause(1000);
            if (send("GET,DEVICE.RECORD.STATUS") != kAccepted)
                break;
        }
        ok = m_RecordStatus.load() == 502;
        break;
    }
    case 208: message = 26806; break;
    case 501: message = 35588; break;
    case 504: message = 35589; break;
    case 507: message = 35590; break;
    case 508: message = 35591; break;
    default: break;
    }
    if (ok)
        return 1;
    recordingFailed(start, m_RecordPointName, message);
    return 0;
}

int G2Pellago2::StopRawLogging()
{
    m_RecordPointName.clear();
    return send("SET,DEVICE.RECORD.STOPRECORD") == kAccepted ? 1 : 0;
}

int G2Pellago2::UsesExternalCalibrationTool()
{
    return isModel(Model(), {0x40000200u, 0x80010004u, 0x80010010u, 0x80010020u}) ? 1 : 0;
}

int G2Pellago2::HasTiltSensor()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == kRoverMode && !isModel(Model(), {0x02000020u, 0x02000040u}) ? 1 : 0;
}

int G2Pellago2::SupportsTiltCalibration()
{
    return isModel(Model(), {0x00020008u, 0x02000008u, 0x40000200u, 0x80010004u, 0x80010010u, 0x80010020u}) ? 1 : 0;
}

int G2Pellago2::HasTiltCompensation()
{
    if (isModel(Model(), {0x00020008u, 0x02000008u, 0x02000020u, 0x02000040u}))
        return 0;
    return m_TiltSensorPresent.load();
}

int G2Pellago2::StartTiltCalibration()
{
    const int result = send("SET,SENSOR.CALIBRATE.LEVEL");
    m_CalibrationStartTick = NowMs();
    m_CalibrationEnded = false;
    return result == kAccepted ? 1 : 0;
}

int G2Pellago2::GetTiltCalibrationProgress(int* percent, int*)
{
    const std::int64_t elapsed = NowMs() - m_CalibrationStartTick;
    const int done = elapsed >= kCalibrationMs ? 100 : int(std::max<std::int64_t>(elapsed, 0) * 100 / kCalibrationMs);
    if (percent)
        *percent = done;
    if (done < 100)
        return 1;
    // The second command ends the calibration; a third would start another.
    if (!m_CalibrationEnded) {
        m_CalibrationEnded = true;
        send("SET,SENSOR.CALIBRATE.LEVEL");
    }
    return 0;
}
