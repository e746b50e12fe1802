/*
 * Sets up a u-blox receiver with UBX frames and turns its byte stream into position, DOP,
 * correction and satellite data. Commands leave through SendMessage, which builds the frame and
 * hands it to SendCommand; answers return through ProcessReceivedData, which cuts whole frames out
 * of m_Buffer and passes them to handleMessage, where the verdict is set. The other messages only
 * update m_Working, and the position message is the one that publishes. GetConstellations has to
 * run before SetConstellations, because the blocks the receiver reported are what is changed and
 * sent back.
 */
#include "gnss/drivers/binarylog/G2ublox.h"

#include <algorithm>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/ControllerLink.h"

namespace {

constexpr int kSync1 = 0xB5;
constexpr int kSync2 = 0x62;
constexpr int kCfg = 0x06;
constexpr int kNav = 0x01;
constexpr int kMsgNavPvt = 0x07, kMsgNavDop = 0x04, kMsgNavDgps = 0x31, kMsgNavSat = 0x35;
// Galileo is left out, although SystemOfGnssId knows it.
constexpr int kSystemsMask = G2SysGps | G2SysGlonass | G2SysBeidou | G2SysSbas;

const int kNmeaIds[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x0F};
const int kQueryIds[] = {0x40, 0x41, 0x42, 0x43, 0x44};
const int kNavIds[] = {kMsgNavPvt, kMsgNavDop, kMsgNavDgps, kMsgNavSat};

unsigned u8(const unsigned char* p, int at) { return p[at]; }
unsigned u16(const unsigned char* p, int at) { return p[at] | (unsigned(p[at + 1]) << 8); }
std::int16_t i16(const unsigned char* p, int at) { return static_cast<std::int16_t>(u16(p, at)); }
std::uint32_t u32(const unsigned char* p, int at)
{
    // Each byte is widened to unsigned before its shift, as a top byte of 0x80 and up would
    // otherwise run into the sign bit of an int.
    return p[at] | (std::uint32_t(p[at + 1]) << 8) | (std::uint32_t(p[at + 2]) << 16) | (std::uint32_t(p[at + 3]) << 24);
}
std::int32_t i32(const unsigned char* p, int at) { return static_cast<std::int32_t>(u32(p, at)); }

// Writes in place, lowest byte first; the array must already reach to at + 4.
void put32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void put16(QByteArray& b, int at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

bool isSentenceStart(const char* s)
{
    // Compares three bytes without a length, so the caller makes sure that many are there.
    static const char* const kTalkers[] = {"$GP", "$GN", "$GL", "$GA", "$BD", "$GB"};
    for (const char* t : kTalkers)
        if (std::memcmp(s, t, 3) == 0)
            return true;
    return false;
}

} // namespace

G2ublox::G2ublox(CGPSConfig* config) : G2Base(config)
{
    m_SupportedSystems = kSystemsMask;
    m_AdditionalSystems = kSystemsMask;
}

G2ublox::~G2ublox()
{
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

QByteArray G2ublox::Frame(int cls, int id, const QByteArray& payload)
{
    QByteArray f;
    f.append(char(kSync1)).append(char(kSync2)).append(char(cls)).append(char(id));
    f.append(char(payload.size() & 0xFF)).append(char((payload.size() >> 8) & 0xFF));
    f.append(payload);
    // The two running sums cover class, id, length and payload but not the sync bytes. For class
    // 0x0A, id 0x04 and no payload they end at 0x0E and 0x34. ProcessReceivedData checks incoming
    // frames in the same way.
    unsigned a = 0, b = 0;
    for (qsizetype i = 2; i < f.size(); ++i) {
        a = (a + static_cast<unsigned char>(f.at(i))) & 0xFF;
        b = (b + a) & 0xFF;
    }
    f.append(char(a)).append(char(b));
    return f;
}

// QZSS is named only for the satellite list; the constellation settings ask without it.
int G2ublox::SystemOfGnssId(int gnssId, bool withQzss)
{
    switch (gnssId) {
    case 0: return G2SysGps;
    case 1: return G2SysSbas;
    case 2: return G2SysGalileo;
    case 3: return G2SysBeidou;
    case 5: return withQzss ? G2SysQzss : G2SysNone;
    case 6: return G2SysGlonass;
    default: return G2SysNone;
    }
}

ReplyVerdict G2ublox::SendMessage(int cls, int id, const QByteArray& payload, int wait, int tries, int delayMs)
{
    const QByteArray f = Frame(cls, id, payload);
    // A frame too long for the command store is not sent at all and reports as no reply.
    if (f.size() > kCommandSize)
        return kNoReply;
    return SendCommand(f.constData(), int(f.size()), wait, tries, delayMs);
}

ReplyVerdict G2ublox::SendMessageRate(int cls, int id, int rate)
{
    QByteArray p(3, '\0');
    p[0] = char(cls);
    p[1] = char(id);
    p[2] = char(rate);
    return SendMessage(kCfg, 0x01, p);
}

int G2ublox::OpenSession()
{
    Port().SetFrameMode(Framing::Raw, 0);
    // The version answer itself sets the verdict in handleMessage and fills m_Hardware on the way,
    // so success also proves that a receiver is talking.
    return SendMessage(0x0A, 0x04, QByteArray()) == kAccepted ? 1 : 0;
}

int G2ublox::ConfigureReceiver()
{
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivitySeconds = 5;
    Port().InactivityCheck = 1;
    // Output is stopped first, so that the answers to the following commands do not have to share
    // the line with the running messages. The results of the steps are not looked at: the method
    // returns 1 in any case.
    StopOutput();
    SetAntenna(nullptr);
    SetElevationMask();
    int mask = 0;
    GetConstellations(&mask);
    // Written back with every system outside the mask (QZSS, IMES) off.
    SetConstellations(mask);
    return 1;
}

int G2ublox::PowerOff(int, int)
{
    // Reloads the saved configuration over our changes; nothing saved is
    // cleared, so the user's own receiver settings survive.
    QByteArray p(13, '\0');
    // Of the three masks for clear, save and load only the last is filled, with its bit 0 left
    // out.
    put32(p, 0, 0);
    put32(p, 4, 0);
    put32(p, 8, 0xFFFFFFFE);
    p[12] = 3;
    return SendMessage(kCfg, 0x09, p) == kAccepted ? 1 : 0;
}

int G2ublox::SetElevationMask()
{
    int minElev = 10;
    if (const structProfileG2* prof = GetProfile()) {
        // The stored choice is forced into 0 to 2, as it indexes the three tolerances. Without a
        // profile the mask stays at 10 degrees.
        const int t = std::clamp(prof->Selected_Tolerance, 0, 2);
        minElev = prof->Tolerance[t].SVElevation;
    }
    QByteArray p(36, '\0');
    put16(p, 0, 0xFFFF);
    p[2] = 0;            // portable
    p[3] = 3;            // automatic 2D/3D
    p[12] = char(minElev);
    put16(p, 14, 1000);  // pDop
    put16(p, 16, 1000);  // tDop
    put16(p, 18, 100);   // pAcc
    put16(p, 20, 350);   // tAcc
    p[22] = 0;
    p[23] = 60;          // dgnssTimeout
    put16(p, 28, 200);   // staticHoldMaxDist
    p[30] = 3;           // utcStandard
    return SendMessage(kCfg, 0x24, p) == kAccepted ? 1 : 0;
}

int G2ublox::StartPositionOutput()
{
    QByteArray rate(6, '\0');
    // One measurement every 1000 ms and one solution for each.
    put16(rate, 0, 1000);
    put16(rate, 2, 1);
    put16(rate, 4, 1);
    int ok = SendMessage(kCfg, 0x08, rate) == kAccepted ? 1 : 0;
    // A refused message does not end the loop: the others are still switched on, and only the
    // result shows the failure.
    for (int id : kNavIds)
        if (SendMessageRate(kNav, id, 1) != kAccepted)
            ok = 0;
    return ok;
}

int G2ublox::StopOutput()
{
    int ok = 1;
    for (int id : kNavIds)
        if (SendMessageRate(kNav, id, 0) != kAccepted)
            ok = 0;
    for (int id : kNmeaIds)
        if (SendMessageRate(0xF0, id, 0) != kAccepted)
            ok = 0;
    // Query sentences some firmware lacks: their answers do not count.
    for (int id : kQueryIds)
        SendMessageRate(0xF0, id, 0);
    return ok;
}

int G2ublox::GetConstellations(int* systems)
{
    // Cleared before the request, because the answer is stored by handleMessage while SendMessage
    // waits; a value from an earlier query cannot pass for the new one.
    m_Constellations = 0;
    const int r = SendMessage(kCfg, 0x3E, QByteArray());
    if (systems)
        *systems = m_Constellations;
    return r == 0 ? 1 : 0;
}

int G2ublox::SetConstellations(int mask)
{
    const int count = std::clamp(m_BlockCount, 0, kBlockRoom);
    QByteArray p(4 + 8 * count, '\0');
    p[2] = char(0xFF);
    p[3] = char(count);
    for (int b = 0; b < count; ++b) {
        const int code = SystemOfGnssId(m_Blocks[b][0], false);
        // Only the lowest bit of the flags is changed, and the rest of each block goes back as the
        // receiver reported it. With a mask of GPS and GLONASS, a BeiDou block loses the bit and a
        // GPS block gets it.
        if ((code & mask) == code)
            m_Blocks[b][4] |= 1;
        else
            m_Blocks[b][4] &= ~1;
        std::memcpy(p.data() + 4 + 8 * b, m_Blocks[b], 8);
    }
    if (SendMessage(kCfg, 0x3E, p) != kAccepted)
        return 0;
    // Taken over only once the receiver has acknowledged, so a refusal keeps the old mask.
    m_Constellations = mask;
    return 1;
}

int G2ublox::GetNtripSourcetableViaReceiver(int)
{
    return controllerlink::GetSourcetable(*this);
}

int G2ublox::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    return controllerlink::ConnectNtrip(*this, mountpoint, ggaUpload);
}

int G2ublox::SupportsCorrectionLink()
{
    return controllerlink::Supported(*this);
}

int G2ublox::StartDataLink(int, HWND, double, double, double, int)
{
    m_AlertFlag = 0;
    const structProfileG2* p = GetProfile();
    if (!p || p->Correction.Mode != 1024)
        return 0;
    return controllerlink::Start(*this);
}

int G2ublox::StopDataLink()
{
    m_AlertFlag = 0;
    Internet().Disconnect();
    return 1;
}

int G2ublox::ProcessReceivedData(const char* chunk, int length, int* verdict)
{
    if (!chunk || length <= 0)
        return 0;
    if (length > kBufferSize) {
        // A piece larger than the whole buffer leaves only its newest bytes; what was stored
        // before is given up as well.
        std::memcpy(m_Buffer, chunk + length - kBufferSize, kBufferSize);
        m_Fill = kBufferSize;
    } else {
        if (m_Fill + length > kBufferSize) {
            // When room runs short the oldest bytes go, as they are the likeliest leftovers of a
            // frame that never got complete.
            const int drop = m_Fill + length - kBufferSize;
            std::memmove(m_Buffer, m_Buffer + drop, size_t(m_Fill - drop));
            m_Fill -= drop;
        }
        std::memcpy(m_Buffer + m_Fill, chunk, size_t(length));
        m_Fill += length;
    }

    const unsigned char* b = reinterpret_cast<const unsigned char*>(m_Buffer);
    int result = 0;
    int consumed = 0;
    int i = 0;
    while (i < m_Fill) {
        const int left = m_Fill - i;
        if (left > 2 && isSentenceStart(m_Buffer + i)) {
            // NMEA sentences are skipped as a whole and not parsed. The LF behind the CR is passed
            // over as a single byte in the next round.
            const void* cr = std::memchr(m_Buffer + i, '\r', size_t(left));
            if (!cr)
                break;
            i = int(static_cast<const char*>(cr) - m_Buffer) + 1;
            consumed = i;
            continue;
        }
        if (left > 5 && b[i] == kSync1 && b[i + 1] == kSync2) {
            const int len = int(u16(b, i + 4));
            // A length no frame in this buffer can have: a false sync.
            if (len + 8 > kBufferSize) {
                ++i;
                consumed = i;
                continue;
            }
            // The frame is not complete: the loop ends and its bytes stay in front for the next
            // call.
            if (left < len + 8)
                break;
            unsigned ca = 0, cb = 0;
            for (int k = 2; k < len + 6; ++k) {
                ca = (ca + b[i + k]) & 0xFF;
                cb = (cb + ca) & 0xFF;
            }
            // A damaged or empty frame is skipped: it must not decide a
            // command that waits for another frame.
            if (ca == b[i + len + 6] && cb == b[i + len + 7] && len != 0)
                result = handleMessage(b[i + 2], b[i + 3], b + i + 6, len, verdict);
            i += len + 8;
            consumed = i;
            continue;
        }
        // Stray bytes are passed without being consumed, since the last few may be the beginning
        // of a sync or sentence.
        ++i;
    }
    if (consumed > 0) {
        std::memmove(m_Buffer, m_Buffer + consumed, size_t(m_Fill - consumed));
        m_Fill -= consumed;
    }
    return result;
}

int G2ublox::handleMessage(int cls, int id, const unsigned char* p, int length, int* verdict)
{
    // The exact length is required because handlePvt reads at fixed offsets without checks of its
    // own.
    if (cls == kNav && id == kMsgNavPvt && length == 92) {
        handlePvt(p);
        return 1;
    }
    if (cls == kNav && id == kMsgNavDop && length == 18) {
        G2DataSatelliteList& s = m_Working.m_Satellites;
        // DOP values come in hundredths: 153 is 1.53.
        s.m_Pdop = u16(p, 6) * 0.01;
        s.m_Vdop = u16(p, 10) * 0.01;
        s.m_Hdop = u16(p, 12) * 0.01;
        return 1;
    }
    if (cls == kNav && id == kMsgNavDgps && length >= 16) {
        m_Working.m_Correction.m_Age = i32(p, 4) * 0.001;
        m_Working.m_Correction.m_StationId = QString::number(i16(p, 8));
        return 1;
    }
    if (cls == kNav && id == kMsgNavSat && length >= 8) {
        handleSat(p, length);
        return 1;
    }
    if (cls == 0x05 && (id == 0x01 || id == 0x00)) {
        const QByteArray pending = PendingCommand();
        // An acknowledgement names the class and id it belongs to, and bytes 2 and 3 of the
        // pending frame are the same pair. 06 24 settles the elevation mask command and nothing
        // else, so a late answer to an earlier command of another kind does not decide this one.
        if (length == 2 && pending.size() >= 4 && static_cast<unsigned char>(pending.at(2)) == p[0] &&
            static_cast<unsigned char>(pending.at(3)) == p[1] && verdict)
            *verdict = id == 0x01 ? kAccepted : kRefused;
        return 1;
    }
    if (cls == kCfg && id == 0x3E && length >= 8) {
        m_Constellations = 0;
        const int reported = p[3];
        // The store holds 15 blocks; more are never written past it, and
        // the count sent back is the number of blocks kept.
        const int kept = std::min(reported, kBlockRoom);
        m_BlockCount = 0;
        // Count and length must agree: 5 blocks need 5 * 8 + 4 = 44 bytes. If they do not, the
        // block count stays 0 and no system is reported.
        if (length == reported * 8 + 4 && reported != 0) {
            for (int k = 0; k < kept; ++k) {
                std::memcpy(m_Blocks[k], p + 4 + 8 * k, 8);
                const int code = SystemOfGnssId(p[4 + 8 * k], false);
                if (code != G2SysNone && (p[4 + 8 * k + 4] & 1))
                    m_Constellations |= code;
            }
            m_BlockCount = kept;
        }
        if (verdict)
            *verdict = kAccepted;
        return 1;
    }
    if (cls == 0x0A && id == 0x04 && length >= 40) {
        auto text = [p, length](int at, int most) {
            // A field may fill its room without a closing zero, so the search stops at the field's
            // end or the frame's, whichever comes first.
            const int n = std::min(most, length - at);
            const char* s = reinterpret_cast<const char*>(p + at);
            return QString::fromLatin1(s, int(strnlen(s, size_t(n))));
        };
        m_Hardware.m_Info[2] = text(0, 30);
        m_Hardware.m_Info[3] = text(30, 10);
        // The extensions follow in steps of 30 bytes: a message of 100 bytes has them at 40 and
        // 70. The one that begins with "MOD " carries the model name behind these four characters.
        for (int at = 40; at + 30 <= length; at += 30) {
            const QString ext = text(at, 30);
            if (ext.startsWith(QLatin1String("MOD ")))
                m_Hardware.m_Info[1] = ext.mid(4);
        }
        if (verdict)
            *verdict = kAccepted;
        return 1;
    }
    return 0;
}

void G2ublox::handlePvt(const unsigned char* p)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataPosGeod& g = pos.m_Geod;
    const int fixType = p[20];
    const int flags = p[21];
    // Only a 3D fix counts as a solution. Bit 1 of the flags tells of corrections, bits 6 and 7 of
    // the carrier solution: 0x83 is RTK fixed, 0x43 RTK float, 0x03 differential and 0x01
    // autonomous.
    if (fixType != 3)
        pos.m_SolutionType = G2SolNone;
    else if (!(flags & 2))
        pos.m_SolutionType = G2SolAutonomous;
    else if (((flags >> 6) & 3) == 1)
        pos.m_SolutionType = G2SolRtkFloat;
    else if (((flags >> 6) & 3) == 2)
        pos.m_SolutionType = G2SolRtkFixed;
    else
        pos.m_SolutionType = G2SolDifferential;
    pos.SetTime(G2DateTime(int(u16(p, 4)), p[6], p[7], p[8], p[9], p[10]), 1);
    g.m_Lon = i32(p, 24) * 1e-7;
    g.m_Lat = i32(p, 28) * 1e-7;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    // The receiver gives the height of the antenna in millimetres; taking off the antenna height
    // brings it down to the ground point. 123456 with an antenna of 2 m gives 121.456.
    g.m_Height = i32(p, 32) * 0.001 - antenna;
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 1;
    // There is one horizontal accuracy, so latitude and longitude share it.
    g.m_SdLat = g.m_SdLon = u32(p, 40) * 0.001;
    g.m_SdHeight = u32(p, 44) * 0.001;
    pos.m_Speed = i32(p, 60) * 0.001;
    pos.m_Course = i32(p, 64) * 1e-5;
    m_Working.m_Satellites.m_SatsUsed = p[23];
    // The receiver has no tilt sensor: its epochs are not held to a tilt
    // limit, which a position's defaults would fail every one of.
    pos.SetTilt(0.0, 0.0, 0, 0.0);
    // Comes last, when every field of the epoch is in place.
    PublishPosition(G2NewPosition, G2NoticeIfNew);
}

void G2ublox::handleSat(const unsigned char* p, int length)
{
    G2DataSatelliteList& list = m_Working.m_Satellites;
    // Emptied before the size is tested, so a report that is empty or does not fit its count
    // leaves no old satellites behind.
    list.Reset();
    const int n = p[5];
    if (n == 0 || length != n * 12 + 8)
        return;
    for (int k = 0; k < n; ++k) {
        const unsigned char* s = p + 8 + 12 * k;
        // The elevation is a signed byte. Values outside 0 to 90, such as -91, are no usable
        // direction, and the satellite is left out.
        const int elevation = static_cast<signed char>(s[3]);
        if (elevation < 0 || elevation > 90)
            continue;
        G2DataSatellite sat;
        sat.m_Prn = s[1];
        sat.m_System = SystemOfGnssId(s[0], true);
        sat.m_Elevation = elevation;
        sat.m_Azimuth = i16(s, 4);
        sat.m_Signal[0] = s[2];
        // Bit 3 of the flags marks a satellite used in the solution.
        sat.m_Used = (u32(s, 8) & 8) ? 1 : 0;
        list.AddOrUpdate(sat, 0);
    }
}
