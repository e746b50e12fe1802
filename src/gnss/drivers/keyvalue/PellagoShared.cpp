#include "gnss/drivers/keyvalue/PellagoShared.h"

#include <algorithm>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataNTRIP.h"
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

} // namespace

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
