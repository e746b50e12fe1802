#include "gnss/drivers/keyvalue/PellagoShared.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/GgaEpoch.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "platform/win/Sync.h"

namespace pellago {

namespace {

QString fieldOf(const QString& s, int n)
{
    QString out;
    G2BaseHelpers::GetField(s, n, out);
    return out;
}

bool hasFieldOf(const QString& s, int n)
{
    QString out;
    return G2BaseHelpers::GetField(s, n, out) == 1;
}

int verdictOf(const QString& status)
{
    return status == u"OK" ? kAccepted : kRefused;
}

QString refStatusText(std::uint32_t status, std::uint32_t health, double age)
{
    static const int kPercent[] = {100, 75, 50, 33, 20, 10};
    if (status != 0)
        return QStringLiteral("INVALID");
    if (health == 6)
        return QStringLiteral("Un-monitored");
    if (health == 7)
        return QStringLiteral("Not Working");
    if (age >= 60.0)
        return QStringLiteral("Suspect");
    if (health < 6)
        return QString::asprintf("Health: %d%%", kPercent[health]);
    // The receiver names no health above 7.
    return QStringLiteral("INVALID");
}

QString refFormatText(std::uint32_t type)
{
    static const char* const kNames[] = {"None", "RTCMv2", "RTCA", "CMR", "RTCMv3", "Novatel X"};
    return type < 6 ? QString::fromLatin1(kNames[type]) : QStringLiteral("Unknown");
}

} // namespace

void WriteProfileText(char* out, std::size_t size, const QString& value)
{
    const QByteArray bytes = value.toLatin1();
    const std::size_t n = std::min<std::size_t>(std::size_t(bytes.size()), size - 1);
    std::memcpy(out, bytes.constData(), n);
    out[n] = '\0';
}

int InstrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

void CountCorrection(G2DataCorrection& c, bool linkRover, double age)
{
    if (linkRover && age != -1 && std::lround(age) <= std::lround(c.m_Age))
        ++c.m_Received;
    c.m_Age = age;
}

bool ReadBestPos(G2Base& driver, const novatel::BinaryFrame& frame, bool linkRover, double antenna)
{
    novatel::BestPos best;
    if (!novatel::DecodeBestPos(frame, &best))
        return false;
    G2DataPosition& pos = driver.m_Working.m_Position;
    G2DataCorrection& c = driver.m_Working.m_Correction;
    G2DateTime date;
    G2BaseHelpers::GpsTimeToDate(date, frame.week, unsigned(std::lround(frame.msOfWeek * 0.001)));
    pos.SetTime(date, 2);
    // The type first, then the satellite count overrides it.
    pos.m_SolutionType = novatel::SolutionTypeFromNumbers(best.status, best.type, 4, pos.m_SolutionType);
    G2DataPosGeod& g = pos.m_Geod;
    g.m_Lat = best.latitude;
    g.m_Lon = best.longitude;
    g.m_Height = best.height - antenna;
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 2;
    g.m_SdLat = best.sdLatitude;
    g.m_SdLon = best.sdLongitude;
    g.m_SdHeight = best.sdHeight;
    if (pos.m_SolutionType == G2SolType64) {
        pos.m_SolutionType = G2SolDifferential;
        c.m_Age = -1;
    } else if (best.differentialAge == 0) {
        c.m_Age = -1;
    } else {
        CountCorrection(c, linkRover, best.differentialAge);
    }
    driver.m_Working.m_Satellites.m_SatsUsed = best.satellitesUsed;
    if (best.satellitesUsed < 4)
        pos.m_SolutionType = G2SolNone;
    return true;
}

void ReadGga(G2Base& driver, CGPSConfig* config, const QString& s, int manualSolution, bool noTilt, bool linkRover)
{
    G2Data& w = driver.m_Working;
    GgaRules rules;
    rules.manualSolution = manualSolution;
    rules.time = false;
    rules.age = false;
    ApplyGgaEpoch(s, QString(), config ? config->GetAntennaHeight(1) : 0.0, w, rules);
    if (noTilt)
        w.m_Position.SetTilt(0.0, 0.0, 0, 0.0);
    int age = 0;
    if (G2BaseHelpers::GetFieldInt(s, 14, &age) != 1 || age == 0)
        w.m_Correction.m_Age = -1;
    else
        CountCorrection(w.m_Correction, linkRover, age);
}

bool ReadRefStation(G2Base& driver, const novatel::BinaryFrame& frame)
{
    novatel::RefStation ref;
    if (!novatel::DecodeRefStation(frame, &ref))
        return false;
    G2DataCorrection& c = driver.m_Working.m_Correction;
    c.m_StationId = ref.stationId.left(4);
    if (ref.status == 0 && ref.health != 7) {
        double lat = 0, lon = 0, h = 0;
        const G2DriverServices& services = driverServices();
        CGPSPosition* service = services.positionService ? services.positionService() : nullptr;
        if (service && service->XyzToLlh(ref.x, ref.y, ref.z, &lat, &lon, &h) == 1) {
            c.m_RefPos.m_Lat = lat;
            c.m_RefPos.m_Lon = lon;
            c.m_RefPos.m_Height = h;
        }
    } else {
        c.m_RefPos.Clear();
    }
    c.m_Status = refStatusText(ref.status, ref.health, c.m_Age);
    c.m_Format = refFormatText(ref.stationType);
    return true;
}

ReferenceTimer::ReferenceTimer() = default;

ReferenceTimer::~ReferenceTimer()
{
    Stop();
}

int ReferenceTimer::Start(std::function<bool(bool paused)> check, int idleMs, int pollMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_thread.joinable())
        return 0;
    m_stop = std::make_unique<CEvent>(false, false);
    m_pause = std::make_unique<CEvent>(false, true);
    m_thread = std::thread([stop = m_stop.get(), pause = m_pause.get(), check = std::move(check), idleMs, pollMs] {
        int timeout = idleMs;
        while (stop->Wait(DWORD(timeout)) != WAIT_OBJECT_0)
            timeout = check(pause->IsSet()) ? pollMs : idleMs;
    });
    return 1;
}

int ReferenceTimer::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_thread.joinable())
            return 1;
        m_stop->Set();
        thread = std::move(m_thread);
    }
    // Its longest step is one unwaited write, so the join is short.
    thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop.reset();
    m_pause.reset();
    return 1;
}

void ReferenceTimer::Pause()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pause)
        m_pause->Set();
}

void ReferenceTimer::Resume()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pause)
        m_pause->Reset();
}

int StartReferencePolling(G2Base& driver, ReferenceTimer& timer, const std::atomic<int>& solution,
                          const std::atomic<int>& corrections, std::function<void(bool polled)> checked, int idleMs,
                          int pollMs)
{
    return timer.Start(
        [&driver, &solution, &corrections, checked = std::move(checked)](bool paused) {
            const bool poll = !paused && ShouldPollReference(solution.load(), corrections.load());
            if (poll)
                driver.SendCommandLine("LOG,REFSTATIONB,ONCE", 0, 0, 1, 1000);
            if (checked)
                checked(poll);
            return poll;
        },
        idleMs, pollMs);
}

void SettleWorkingMode(G2Base& driver, CGPSConfig* config, std::atomic<int>& systemMode, int instrumentType)
{
    constexpr int kInstrumentReference = 16;
    if (instrumentType == kInstrumentReference) {
        if (config)
            config->CurrentModel.CorrectionFormats &= ~0x1u;
        return;
    }
    systemMode = -1;
    if (driver.SendCommandLine("GET,DEVICE.SYS_MODE", 0, -1, 1, 1000) == kAccepted && systemMode != 2)
        driver.SendCommandLine("SET,DEVICE.SYS_MODE,ROVER", 0, -1, 1, 1000);
}

QString Field(const QString& line, int n)
{
    return fieldOf(line, n);
}

bool HasField(const QString& line, int n)
{
    return hasFieldOf(line, n);
}

int ElevationMaskOf(const structProfileG2* p)
{
    if (p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3)
        return p->Tolerance[p->Selected_Tolerance].SVElevation;
    return 10;
}

int PowerOff(G2Base& driver, int stopOutput, int powerOff)
{
    int failures = 0;
    if (stopOutput == 1 && driver.StopOutput() != 1)
        ++failures;
    if (powerOff == 1 && driver.SendCommandLine("SET,DEVICE.POWEROFF", 0, -1, 1, 1000) != kAccepted)
        ++failures;
    return failures == 0 ? 1 : 0;
}

int RequestReferenceInfo(G2Base& driver, int& counter)
{
    int result = 1;
    if (counter == 0 && driver.SendCommandLine("GET,GPS.REFSTATION.ANTENNA_TYPE", 0, -1, 1, 1000) != kAccepted)
        result = 0;
    if (++counter > 25)
        counter = 0;
    return result;
}

bool ShouldPollReference(int solution, int corrections)
{
    const bool solved = solution == G2SolDifferential || solution == G2SolRtkFloat || solution == G2SolRtkFixed;
    return solved && corrections >= 5;
}

int PairSetLogReply(const QString& line, const QString& pending, int* verdict, int* recordCode)
{
    const QString verb = fieldOf(line, 2);
    const int n = G2BaseHelpers::CountFields(line);
    if (verb == u"SET") {
        if (n < 2 || !hasFieldOf(line, n - 1))
            return 0;
        if (fieldOf(line, 2) != fieldOf(pending, 1) || fieldOf(line, 3) != fieldOf(pending, 2))
            return 0;
        if (G2BaseHelpers::CountFields(pending) >= 3 && fieldOf(line, 4) != fieldOf(pending, 3))
            return 0;
        *verdict = verdictOf(fieldOf(line, n - 1));
        if (*verdict == kRefused && fieldOf(pending, 2) == u"DEVICE.RECORD.STARTRECORD") {
            int code = 0;
            if (G2BaseHelpers::GetFieldInt(line, 5, &code) == 1 && recordCode)
                *recordCode = code;
        }
        return 1;
    }
    if (verb == u"LOG" || verb == u"UNLOG") {
        if (!hasFieldOf(line, 3) || !hasFieldOf(line, 4) || !hasFieldOf(line, 5))
            return 0;
        const QString message = fieldOf(line, 3);
        const QString trigger = fieldOf(line, 4);
        QString expected = verb + u',' + message;
        if (n >= 6)
            expected += u',' + trigger;
        if (trigger == u"ONTIME")
            expected += u',' + fieldOf(line, 5);
        if (pending != expected)
            return 0;
        *verdict = verdictOf(fieldOf(line, n - 1));
        // These one-shot requests are answered by the data that follows.
        if (trigger == u"ONCE" && (message == u"REFSTATIONB" || message == u"GSA" || message == u"GSV"))
            return 0;
        return 1;
    }
    if (verb == u"UNLOGALL") {
        if (pending != u"UNLOGALL")
            return 0;
        *verdict = fieldOf(line, 3) == u"OK" ? kAccepted : kRefused;
        return 1;
    }
    return 0;
}

QByteArray CorrectionFrame(QByteArrayView data)
{
    const qsizetype n = std::min<qsizetype>(data.size(), kMaxFrameData);
    const QByteArrayView chunk = data.first(n);
    QByteArray f("\xCC\x33\x00\x00\x01\x00", 6);
    G2BaseHelpers::WriteUInt16(f, 6, unsigned(n), ByteOrder::Little);
    f.append(chunk.data(), chunk.size());
    G2BaseHelpers::WriteUInt32(f, 8 + n, G2BaseHelpers::Crc32(chunk), ByteOrder::Little);
    return f;
}

int SendCorrectionData(G2Base& driver, const char* bytes, int count)
{
    if (!bytes || count <= 0) {
        const QByteArray f = CorrectionFrame({});
        driver.WritePort(f.constData(), int(f.size()));
        return 1;
    }
    for (int at = 0; at < count; at += kMaxFrameData) {
        const QByteArray f = CorrectionFrame(QByteArrayView(bytes + at, std::min(kMaxFrameData, count - at)));
        driver.WritePort(f.constData(), int(f.size()));
    }
    return 1;
}

int MarkOccupation(G2Base& driver, int kind, const char* information)
{
    const auto send = [&driver](const QByteArray& line) {
        return int(driver.SendCommandLine(line.constData(), 0, -1, 1, 1000));
    };
    int sum = 0;
    switch (kind) {
    case 0: sum = send("SET,DEVICE.RECORD.MARKER_START"); break;
    case 1: {
        sum = send("SET,DEVICE.RECORD.MARKER_STOP");
        const QByteArray info(information ? information : "");
        if (!info.isEmpty()) {
            const QByteArray line = "SET,DEVICE.RECORD.MARKER_INFO," + info;
            // Text that would split the line is not sent, and the mark fails.
            sum += IsSafeValue(info) && FitsCommandLine(line) ? send(line) : int(kRefused);
        }
        break;
    }
    case 2: sum = send("SET,DEVICE.RECORD.MARKER_CANCEL"); break;
    default: return 1;
    }
    return sum == 0 ? 1 : 0;
}

int GetBasePosition(G2Base& driver, G2DataPosGeod& base, double* latitude, double* longitude, double* height)
{
    base.m_Lat = base.m_Lon = base.m_Height = 0;
    if (driver.SendCommandLine("GET,GPS.BASE.POSITION", 0, -1, 1, 1000) != kAccepted)
        return 0;
    if (latitude)
        *latitude = base.m_Lat;
    if (longitude)
        *longitude = base.m_Lon;
    if (height)
        *height = base.m_Height;
    return 1;
}

int UpdateBaseline(G2Base& driver)
{
    G2DataPosition& pos = driver.m_Working.m_Position;
    G2DataCorrection& c = driver.m_Working.m_Correction;
    const structProfileG2* p = driver.GetProfile();
    const G2DataPosGeod& base = c.m_RefPos;
    if ((p && p->Correction.Mode == 1) || (base.m_Lat == 0 && base.m_Lon == 0 && base.m_Height == 0)) {
        pos.m_Baseline[0] = pos.m_Baseline[1] = pos.m_Baseline[2] = 0;
        c.ClearBaselineLength();
        return 0;
    }
    CGPSPosition* service = driverServices().positionService ? driverServices().positionService() : nullptr;
    double bx = 0, by = 0, bz = 0, rx = 0, ry = 0, rz = 0;
    // A busy conversion service leaves the last baseline standing.
    if (!service || service->LlhToXyz(base.m_Lat, base.m_Lon, base.m_Height, &bx, &by, &bz) != 1 ||
        service->LlhToXyz(pos.m_Geod.m_Lat, pos.m_Geod.m_Lon, pos.m_Geod.m_Height, &rx, &ry, &rz) != 1)
        return 1;
    pos.m_Baseline[0] = rx - bx;
    pos.m_Baseline[1] = ry - by;
    pos.m_Baseline[2] = rz - bz;
    c.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
    return 1;
}

bool IsSafeValue(const QByteArray& value)
{
    return G2IsSafeCommandField(value, ",|\"", G2Base::kCommandSize);
}

bool FitsCommandLine(const QByteArray& line)
{
    // SendCommandLine's buffer: the text, CR LF and its end.
    return line.size() + 3 <= G2Base::kCommandSize;
}

bool LineFits(const QByteArray& line, const QList<QByteArray>& values)
{
    if (!FitsCommandLine(line))
        return false;
    for (const QByteArray& v : values)
        if (!IsSafeValue(v))
            return false;
    return true;
}

} // namespace pellago

namespace {

// The configuration's rover link kind: nothing in the program sets it, so it
// is always 0 and a data port of the internet link is used when one is set.
int roverLinkKind()
{
    return 0;
}

} // namespace

namespace pellago {

int StartCorrectionRole(G2Base& driver, int job, double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = driver.GetProfile();
    if (!p || p->Correction.Mode == 1 || (job != 1 && job != 2))
        return 0;
    if (driverServices().setWaitText)
        driverServices().setWaitText(G2Text(15150));
    if (job == 1)
        return driver.SetRoverCorrectionInput(p->Correction.Message) == 1 ? 0 : 1;
    return driver.StartBaseOutput(latitude, longitude, height, stationId) == 1 ? 0 : 1;
}

int SetAccessPoint(G2Base& driver)
{
    const structGSMG2& gsm = driver.GetProfile()->Mobile.GSM;
    const QByteArray apn = "SET,NETWORK.APN," + ProfileText(gsm.APN);
    const QByteArray user = "SET,NETWORK.APNUSER," + ProfileText(gsm.Username);
    const QByteArray password = ProfileText(gsm.Password);
    const QByteArray last = "SET,NETWORK.APNPASS," + password;
    driver.SendCommandLine(apn.constData(), 0, 0, 1, 1000);
    driver.SendCommandLine(user.constData(), 0, 0, 1, 1000);
    return driver.SendCommandLine(last.constData(), 0, -1, 1, 1000, {password});
}

int DialUpLink(G2Base& driver, int dataLinkWait, bool rover)
{
    const structProfileG2* p = driver.GetProfile();
    const structGSMG2& gsm = p->Mobile.GSM;
    const auto send = [&driver](const QByteArray& line, int wait = -1) {
        return int(driver.SendCommandLine(line.constData(), 0, wait, 1, 1000));
    };
    QByteArray speed = "AUTO";
    switch (gsm.DataRate) {
    case 5: speed = "2400"; break;
    case 6: speed = "4800"; break;
    case 7: speed = "9600"; break;
    case 17: speed = "14400"; break;
    default: break;
    }
    int f = send("SET,DEVICE.CUR_DATALINK,NETWORK", dataLinkWait);
    f += send("SET,NETWORK.MODE,CSD");
    f += send(QByteArray("SET,NETWORK.CSD_PROTOCOL,") + (gsm.Protocol == 1 ? "ISDN110" : "ANALOG"));
    f += send("SET,NETWORK.CSD_SPEED," + speed);
    f += send(QByteArray("SET,NETWORK.CSD_TYPE,") + (gsm.Element == 1 ? "NON_TRANSPARENT" : "TRANSPARENT"));
    if (rover) {
        f += send("SET,NETWORK.BASE_NUMBER," + ProfileText(p->Mobile.DialNumber));
        if (f == 0) {
            if (driverServices().setWaitText)
                driverServices().setWaitText(G2Text(15601));
            f += send("SET,NETWORK.RECONNECT", 60);
        }
    }
    return f;
}

int ControllerInternetLink(G2Base& driver, G2DataNTRIPSourcetable* table)
{
    const structProfileG2* p = driver.GetProfile();
    if (!p)
        return 1;
    if (driverServices().setWaitText)
        driverServices().setWaitText(QStringLiteral("Testing internet connection"));
    const auto send = [&driver](const QByteArray& line) {
        return int(driver.SendCommandLine(line.constData(), 0, -1, 1, 1000));
    };
    G2Internet& net = driver.Internet();
    int f = 0;
    if (p->Internet.DataPort != 0 && roverLinkKind() != 2) {
        f += send("SET,DEVICE.CUR_DATALINK,EXT");
        f += send("SET,EXTERNAL.BAUD," + QByteArray::number(p->Correction.Port.Baud));
        net.ForwardMode = 1;
        net.SetForwardPort(p->Internet.DataPort, p->Correction.Port.Baud, 8, 1, 0);
    } else {
        f += send("SET,DEVICE.CUR_DATALINK,BLUE");
        net.ForwardMode = 4;
    }
    switch (p->Internet.Mode) {
    case 4:
        net.SetNetworkClient(p->Network.IPAddress, p->Network.Port, p->Network.Username, p->Network.Password,
                             p->Network.NMEA);
        f += net.Connect(4) == 1 ? 0 : 1;
        break;
    case 8: f += net.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, table) == 1 ? 0 : 1; break;
    default: break;
    }
    return f;
}

int ConnectNtripOverInternet(G2Base& driver, const char* mountpoint, int sendGga)
{
    const structProfileG2* p = driver.GetProfile();
    if (!p)
        return 0;
    driver.SetRoverCorrectionInput(p->Correction.Message);
    G2Internet& net = driver.Internet();
    net.RemoveAllCasters();
    net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint ? mountpoint : "", p->NTRIP.Username,
                  p->NTRIP.Password, sendGga, 1.0, 1, 3, 1);
    return net.Connect(8) == 1 ? 1 : 0;
}

} // namespace pellago
