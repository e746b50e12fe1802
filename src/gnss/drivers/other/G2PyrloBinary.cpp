// The binary half of the Pyrlo reader and the "[PACKB]" writer.
#include "gnss/drivers/other/G2Pyrlo.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "tools/Angles.h"
#include "tools/CheckedInt.h"

namespace {

constexpr double kDegToRad = 0.017453292519943334;
constexpr double kLocalUnit = 1.0 / 2048.0; // 2^-11 m
constexpr int kPvtFixedBytes = 50;

using H = G2BaseHelpers;

std::int32_t Int24(QByteArrayView b, qsizetype at)
{
    const std::uint32_t v = std::uint32_t(H::ReadUInt8(b, at)) | std::uint32_t(H::ReadUInt8(b, at + 1)) << 8 |
                            std::uint32_t(H::ReadUInt8(b, at + 2)) << 16;
    return (v & 0x800000u) ? std::int32_t(v | 0xFF000000u) : std::int32_t(v);
}

QString FailureText(int code)
{
    static const char* const kTexts[] = {"Not 3D",
                                         "Too few measurements for navigation initialization",
                                         "Initialization failed",
                                         "Nav initialization completing",
                                         "Too few measurements for navigation",
                                         "Navigation PDOP too high",
                                         "No velocity solution",
                                         "Navigation update too large",
                                         "Export height/velocity limits exceeded",
                                         "Available nav modes disabled or not authorized"};
    return code >= 1 && code <= 10 ? QString::fromLatin1(kTexts[code - 1]) : QStringLiteral("Unknown Nav Failure");
}

QString FormatText(int sub)
{
    static const char* const kTexts[] = {"Proprietary 5B",     "Proprietary 5E",    "RTCM18/19",
                                         "RTCM20/21",          "CMR",               "CMR+",
                                         "RTCM3 L1-Compact",   "RTCM3 L1-Full",     "RTCM3 Dual-Compact",
                                         "RTCM3 Dual-Full",    "RTCM3.1"};
    return sub >= 0 && sub <= 10 ? QString::fromLatin1(kTexts[sub]) : QStringLiteral("Unknown");
}

struct SolutionOf
{
    int type;
    QString text;
    bool datum = false;
};

SolutionOf Solution(int mode, int sub)
{
    switch (mode) {
    case 0: return {G2SolAutonomous, QStringLiteral("None")};
    case 1:
        switch (sub) {
        case 0: return {G2SolType64, QStringLiteral("(DGPS) WAAS")};
        case 1: return {G2SolType64, QStringLiteral("(DGPS) WAAS Test")};
        case 2: return {G2SolGroup1a, QStringLiteral("(DGPS) SkelvarGPS"), true};
        case 3: return {G2SolDifferential, QStringLiteral("(DGPS) RTCM1")};
        case 4: return {G2SolDifferential, QStringLiteral("(DGPS) RTCM9")};
        case 5: return {G2SolType64, QStringLiteral("(DGPS) EGNOS")};
        case 6: return {G2SolType64, QStringLiteral("(DGPS) MSAS")};
        case 7: return {G2SolType64, QStringLiteral("(DGPS) GAGAN")};
        case 8: return {G2SolGroup1a, QStringLiteral("(DGPS)SkelvarGNSS"), true};
        default: return {G2SolDifferential, QStringLiteral("(DGPS) Unknown")};
        }
    case 2: return {G2SolGroup2a, QStringLiteral("Skelvar Dual"), true};
    case 3: return {G2SolRtkFloat, FormatText(sub)};
    case 4: return {G2SolGroup2c, QStringLiteral("Skelvar Vantix")};
    case 5: return {G2SolGroup3a, FormatText(sub)};
    case 6: return {G2SolGroup3b, FormatText(sub)};
    case 7: return {G2SolGroup3c, FormatText(sub)};
    default: return {G2SolNone, QStringLiteral("Unknown")};
    }
}

// The level slot (0-based) of a signal code; -1 none.
int LevelSlot(int code)
{
    switch (code) {
    case 0: case 3: case 11: case 13: case 15: case 17: return 0;
    case 1: case 4: case 12: case 14: case 16: return 1;
    case 5: case 6: return 2;
    case 2: case 7: case 8: return 3;
    case 26: return 4;
    case 27: return 5;
    default: return -1;
    }
}

} // namespace

// ------------------------------------------------------------------ packets

int G2Pyrlo::FormatCode(int correctionFormat)
{
    switch (correctionFormat) {
    case 1: return 2;
    case 2: return 3;
    case 4: case 8: return 4;
    case 128: return 1;
    default: return 0;
    }
}

QByteArray G2Pyrlo::MakePacket(int formatCode, QByteArrayView corrections)
{
    const qsizetype k = std::min<qsizetype>(corrections.size(), kPacketPayload);
    const unsigned length = unsigned(k + 11);
    QByteArray p("[PACKB]");
    p.reserve(int(k + 25));
    WriteUInt16(p, 7, length, ByteOrder::Little);
    WriteUInt16(p, 9, ~length & 0xFFFFu, ByteOrder::Little);
    p.append(5, '\0');
    p.append(char(formatCode));
    p.append('\0');
    for (qsizetype i = 0; i < k; ++i)
        p.append(char(static_cast<unsigned char>(corrections[i]) ^ kPacketMask));
    const std::uint16_t crc = Crc16Xmodem(QByteArrayView(p).sliced(7, length));
    p.append('*');
    p.append(QByteArray::number(crc, 16).rightJustified(4, '0').toUpper());
    p.append("\r\n");
    return p;
}

int G2Pyrlo::SendCorrectionData(const char* bytes, int count)
{
    const structProfileG2* p = GetProfile();
    return SendPackets(FormatCode(p ? p->Correction.Message : 0), bytes, count);
}

int G2Pyrlo::SendNativeCorrectionData(const char* bytes, int count)
{
    return SendPackets(1, bytes, count);
}

int G2Pyrlo::SendPackets(int formatCode, const char* bytes, int count)
{
    if (!bytes || count <= 0)
        return 0;
    for (int at = 0; at < count; at += kPacketPayload) {
        const QByteArray packet = MakePacket(formatCode, QByteArrayView(bytes + at, std::min(kPacketPayload, count - at)));
        // Packets go past the send lock, which a command holds through its
        // whole reply wait: waiting for it would lose the packet. A receiver
        // that acknowledges packets paces the stream by its
        // acknowledgements. One that does not would cost the full wait per
        // packet, slower than the stream arrives: its packets go without a
        // wait until an acknowledgement is heard again.
        if (!m_PacketWait.load() && m_PacketAcked.exchange(false))
            m_PacketWait = true;
        const bool waiting = m_PacketWait.load();
        const int acks = m_PacketAcks.load();
        if (WritePort(packet.constData(), int(packet.size())) <= 0)
            return 1; // the driver is closing
        if (!waiting)
            continue;
        std::unique_lock<std::mutex> lock(m_PacketLock);
        if (!m_PacketAnswered.wait_for(lock, std::chrono::seconds(1), [&] { return m_PacketAcks.load() != acks; })) {
            ++m_PacketsUnanswered;
            m_PacketAcked = false;
            m_PacketWait = false;
        }
    }
    return 1;
}

// ---------------------------------------------------------- frame dispatch

QString G2Pyrlo::HeaderOf(QByteArrayView frame)
{
    if (frame.isEmpty() || frame[0] != '[')
        return {};
    for (qsizetype i = 1; i < frame.size() && i < 49; ++i) {
        const unsigned char c = static_cast<unsigned char>(frame[i]);
        if (c == ']')
            return QString::fromLatin1(frame.first(i + 1)).toUpper();
        if (c < 32 || c > 126)
            return {};
    }
    return {};
}

int G2Pyrlo::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    int local = kNoReply;
    if (!verdict)
        verdict = &local;
    if (!frame || length <= 0)
        return 0;
    const QByteArrayView bytes(frame, length);
    QString pending = QString::fromLatin1(PendingCommand());
    pending.remove(u'\r');
    pending.remove(u'\n');
    pending = pending.toUpper();
    const QString header = HeaderOf(bytes);
    if (length > 10 && header.size() >= 3 && bytes[header.size() - 2] == 'B')
        return ProcessBinary(bytes, header, pending, verdict);
    return ProcessText(QString::fromLatin1(frame, length), header, pending, verdict);
}

int G2Pyrlo::ProcessBinary(QByteArrayView frame, const QString& header, const QString& pending, int* verdict)
{
    const qsizetype n = header.size();
    const qsizetype total = frame.size();
    const unsigned length = ReadUInt16(frame, n, ByteOrder::Little);
    bool valid = total - n >= 9 && length >= 9 && total == n + qsizetype(length) + 5 && frame[n + length] == '*';
    if (valid) {
        bool ok = false;
        const unsigned want = QByteArray(frame.sliced(n + length + 1, 4).data(), 4).toUInt(&ok, 16);
        valid = ok && want == Crc16Xmodem(frame.sliced(n, length));
    }
    if (!valid) {
        *verdict = kRefused;
        return 0;
    }
    const QByteArrayView payload = frame.sliced(n + 9, length - 9);
    QString word, p2, p3;
    GetReplyField(pending, 1, word);
    GetReplyField(pending, 2, p2);
    GetReplyField(pending, 3, p3);
    const auto answer = [&] {
        if (IsReplyToPendingOutput(header, word, p2, p3) != 1)
            return 0;
        *verdict = kAccepted;
        return 1;
    };

    if (header == u"[PVT1B]") {
        if (payload.size() < kPvtFixedBytes)
            return 0;
        const int week = ReadUInt16(frame, n + 2, ByteOrder::Little);
        if ((ReadUInt8(frame, n + 8) & 0x0F) >= 3) {
            G2DateTime t;
            const double tow = ReadUInt32(frame, n + 4, ByteOrder::Little) * 0.001 + 0.5;
            GpsTimeToDate(t, week, unsigned(tow));
            m_Working.m_Position.SetTime(t, 2);
        }
        {
            std::lock_guard<std::mutex> g(m_StateLock);
            m_Credentials[2] = QByteArray::number(week);
        }
        Pvt(payload, frame);
        return answer();
    }
    if (header == u"[CHNLSTATUS1B]") {
        ChannelStatus(payload);
        return answer();
    }
    if (header == u"[RTKSTATUS1B]") {
        RtkStatus(payload, frame.first(n + length));
        return answer();
    }
    if (header == u"[ZRSTATUS1B]") {
        ZrStatus(payload);
        return answer();
    }
    if (header == u"[ZRSATLIST1B]") {
        if (!ZrSatList(payload)) {
            *verdict = kRefused;
            return 0;
        }
        return answer();
    }
    if (header == u"[ECHODGPSB]")
        EchoDgps(payload);
    return 0;
}

// ---------------------------------------------------------------- messages

void G2Pyrlo::Pvt(QByteArrayView p, QByteArrayView)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataCorrection& corr = m_Working.m_Correction;
    G2DataSatelliteList& sats = m_Working.m_Satellites;

    const int flags = ReadUInt8(p, 0);
    const int fractions = ReadUInt8(p, 9);
    double lat = (ReadInt32(p, 1, ByteOrder::Little) + (fractions >> 4) / 16.0) / 7372800.0;
    double lon = (ReadInt32(p, 5, ByteOrder::Little) + (fractions & 0x0F) / 16.0) / 7372800.0;
    double height = ReadInt32(p, 10, ByteOrder::Little) * 0.001;

    int used = 0;
    const int systems = ReadUInt8(p, 49);
    qsizetype maskAt = kPvtFixedBytes;
    for (int bit = 0; bit < 5; ++bit) {
        if (!(systems & (1 << bit)))
            continue;
        // A mask the frame does not hold is not read.
        if (maskAt + 8 > p.size())
            break;
        const int offset = bit == 0 ? 1 : bit == 1 ? 38 : bit == 4 ? 120 : 0;
        if (offset != 0) {
            const std::uint32_t mask = ReadUInt32(p, maskAt, ByteOrder::Little);
            for (int k = 0; k < 32 && used < 100; ++k)
                if (mask & (1u << k))
                    m_Used[used++] = k + offset;
        }
        maskAt += 8;
    }
    {
        std::lock_guard<std::mutex> g(m_StateLock);
        m_UsedCount = used;
    }
    sats.m_SatsUsed = used;

    const int e = ReadUInt8(p, 23), nd = ReadUInt8(p, 24), v = ReadUInt8(p, 25);
    if (e == 255 && nd == 255 && v == 255) {
        sats.m_Pdop = sats.m_Hdop = sats.m_Vdop = 0;
    } else {
        const double ed = e / 10.0, ndd = nd / 10.0;
        sats.m_Hdop = std::sqrt(ed * ed + ndd * ndd);
        sats.m_Vdop = v / 10.0;
        sats.m_Pdop = std::sqrt(sats.m_Hdop * sats.m_Hdop + sats.m_Vdop * sats.m_Vdop);
    }
    sats.m_ListMarker = ReadUInt8(p, 41);

    const int modeByte = ReadUInt8(p, 36);
    if (flags & 0x05) {
        corr.m_Status = QStringLiteral("3D Solution");
        corr.m_Format = QStringLiteral("None");
        pos.m_ReceiverSolution = modeByte >> 4;
        const SolutionOf s = Solution(modeByte >> 4, modeByte & 0x0F);
        if (s.datum)
            ApplyDatumTransform(&lat, &lon, &height);
        pos.m_SolutionType = s.type;
        corr.m_Format = s.text;
    } else {
        pos.m_SolutionType = G2SolNone;
        corr.m_Status = FailureText(ReadUInt8(p, 42));
    }
    pos.m_Geod.m_Lat = lat;
    pos.m_Geod.m_Lon = lon;
    pos.m_Geod.m_Height = height;
    pos.m_AntennaHeight = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    pos.m_AntennaHeightType = 1;
    pos.m_Geod.m_SdLat = ReadUInt16(p, 17, ByteOrder::Little) / 1024.0;
    pos.m_Geod.m_SdLon = ReadUInt16(p, 19, ByteOrder::Little) / 1024.0;
    pos.m_Geod.m_SdHeight = ReadUInt16(p, 21, ByteOrder::Little) / 1024.0;
    const unsigned age = ReadUInt16(p, 37, ByteOrder::Little);
    corr.m_Age = age == 0 ? -1.0 : age * 0.1;
    if (used < 4)
        pos.m_SolutionType = G2SolNone;
    const double vn = Int24(p, 26) / 1024.0, ve = Int24(p, 29) / 1024.0;
    pos.m_Speed = std::sqrt(vn * vn + ve * ve);
    pos.m_Course = angles::course(vn, ve);
    // The receiver has no tilt sensor: its epochs are not held to a tilt
    // limit, which a position's defaults would fail every one of.
    pos.SetTilt(0.0, 0.0, 0, 0.0);
    PublishPosition(G2NewPosition, G2NoticeIfNew);
}

void G2Pyrlo::ChannelStatus(QByteArrayView p)
{
    G2DataSatelliteList& list = m_Working.m_Satellites;
    const int count = ReadUInt8(p, 8) & 0x3F;
    list.RemoveSystem(G2SysAll);
    qsizetype at = 9;
    for (int i = 0; i < count; ++i) {
        if (at + 4 > p.size())
            break;
        const int number = ReadUInt8(p, at);
        const int signalCount = ReadUInt8(p, at + 1) & 0x1F;
        const unsigned angles = ReadUInt16(p, at + 2, ByteOrder::Little);
        const qsizetype signalsAt = at + 4;
        at = signalsAt + 6 * qsizetype(signalCount);
        // Signals the frame does not hold are not read, nor anything after.
        if (at > p.size())
            break;
        G2DataSatellite s;
        s.m_Prn = number;
        s.m_Elevation = int(angles & 0x7F);
        s.m_Azimuth = int((angles >> 7) & 0x1FF);
        s.m_System = number >= 1 && number <= 32      ? G2SysGps
                     : number >= 38 && number <= 61   ? G2SysGlonass
                     : number >= 120 && number <= 138 ? G2SysSbas
                                                      : G2SysNone;
        if (s.m_System == G2SysNone)
            continue;
        bool tracked = s.m_System == G2SysSbas;
        if (!tracked) {
            for (int k = 0; k < signalCount; ++k) {
                const qsizetype sig = signalsAt + 6 * k;
                const int code = (ReadUInt8(p, sig + 1) >> 2) & 0x1F;
                const int state = (ReadUInt8(p, sig + 2) >> 3) & 0x1F;
                if (state >= 5)
                    tracked = true;
                const int slot = LevelSlot(code);
                if (state >= 10 && slot >= 0)
                    s.m_Signal[slot] = ReadUInt8(p, sig + 3) * 0.25;
            }
        }
        if (tracked && (s.m_Elevation != 0 || s.m_Azimuth != 0)) {
            s.m_Used = 0;
            list.AddOrUpdate(s, 0);
        }
    }
    for (int i = 0; i < m_UsedCount && i < 100; ++i)
        list.SetUsed(m_Used[i], 1, G2SysNone);
    list.SortBySystem();
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void G2Pyrlo::RtkStatus(QByteArrayView p, QByteArrayView toAsterisk)
{
    G2DataPosition& pos = m_Working.m_Position;
    const qsizetype star = toAsterisk.size();
    const qsizetype payloadStart = star - p.size();
    if ((ReadUInt8(p, 0) & 0x05) && star - 14 >= payloadStart) {
        const double east = ReadInt32(toAsterisk, star - 14, ByteOrder::Little);
        const double north = ReadInt32(toAsterisk, star - 10, ByteOrder::Little);
        const double up = ReadInt32(toAsterisk, star - 6, ByteOrder::Little);
        LocalToGeocentric(north, east, up, &pos.m_Baseline[0], &pos.m_Baseline[1], &pos.m_Baseline[2]);
        m_Working.m_Correction.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
    } else {
        pos.m_Baseline[0] = pos.m_Baseline[1] = pos.m_Baseline[2] = 0;
        m_Working.m_Correction.ClearBaselineLength();
    }
}

void G2Pyrlo::ZrStatus(QByteArrayView p)
{
    if (p.size() < 35)
        return;
    G2DataLBandInfo& l = m_Working.m_LBand;
    l.m_CN0 = ReadUInt32(p, 6, ByteOrder::Little) * 0.25;
    std::uint32_t beam = ReadUInt32(p, 0, ByteOrder::Little);
    if (beam > 0x200000u)
        beam >>= 22;
    l.m_ServiceCounter = beam;
    l.m_StatusLast = ReadUInt8(p, 30);
    static const char* const kSatellites[] = {nullptr,          "PAC-E, 97.65W", "PAC-W, 143.5E", "IND-W, 25E",
                                              "PAC-C, 142W",    "IND-E, 109E",   "AOR-E, 15.5W",  nullptr,
                                              nullptr,          "Manual Override"};
    const int sat = ReadUInt8(p, 4);
    l.m_ServiceName = sat < 10 && kSatellites[sat] ? QString::fromLatin1(kSatellites[sat]) : QStringLiteral("Unknown");
    static const char* const kStates[] = {"Wait for Power",     "Processing Disabled", "Wait on AGC Settle",
                                          "Start of Processing", "Signal Detection",    "Signal Detect Fail",
                                          "Frequency Verify",    "Acq: AFC&Code-PI",    "AFC + Costas PI",
                                          "Locked"};
    const int state = ReadUInt8(p, 5);
    l.m_TrackingState = state <= 9 ? QString::fromLatin1(kStates[state]) : QString();
    const std::int64_t now = NowMs();
    if (state == 9) {
        l.m_PercentA = ReadUInt32(p, 14, ByteOrder::Little);
        l.m_PercentB = ReadUInt32(p, 18, ByteOrder::Little);
        m_LastLockMs = now;
        return;
    }
    const structProfileG2* profile = GetProfile();
    if (now - m_LastLockMs.load() >= 300000 && m_LBandConfig.m_Modes[1] == 0 && profile &&
        profile->LBand.SourceAutoSwitch != 0) {
        m_LastLockMs = now;
        StartSkelvarIpThread();
    }
}

bool G2Pyrlo::ZrSatList(QByteArrayView p)
{
    G2DataLBandInfo& l = m_Working.m_LBand;
    const int count = ReadUInt8(p, 0);
    // Read whole first: a list with a value no int holds leaves the table
    // as it was.
    int values[12] = {};
    int entries = 0;
    for (; entries < count && entries < 12; ++entries) {
        const qsizetype at = 1 + 12 * qsizetype(entries);
        if (at + 12 > p.size())
            break;
        const std::optional<int> v = CheckedInt(ReadDouble(p, at + 2, ByteOrder::Little));
        if (!v)
            return false;
        values[entries] = *v;
    }
    l.m_ServiceSatCount = 0;
    for (int i = 0; i < 12; ++i)
        l.m_HpSatellites[i] = l.m_SatArray3[i] = l.m_SatValues[0][i] = l.m_SatArray2[i] = 0;
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = 1 + 12 * qsizetype(i);
        l.m_HpSatellites[i] = ReadUInt16(p, at, ByteOrder::Little);
        l.m_SatArray3[i] = values[i];
        l.m_SatValues[0][i] = int(float(ReadUInt8(p, at + 10)));
        l.m_SatArray2[i] = ReadUInt8(p, at + 11);
        l.m_ServiceSatCount = i + 1;
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return true;
}

void G2Pyrlo::EchoDgps(QByteArrayView p)
{
    G2DataCorrection& corr = m_Working.m_Correction;
    ++corr.m_Received;
    const auto u8 = [&](qsizetype i) { return unsigned(ReadUInt8(p, i)); };
    int id = -1;
    switch (u8(0)) {
    case 0x10: if (p.size() >= 14) id = ReadUInt16(p, 12, ByteOrder::Little) & 0x3FF; break;
    case 0x50: if (p.size() >= 6) id = ReadUInt16(p, 4, ByteOrder::Little) & 0x3FF; break;
    case 0x90: if (p.size() >= 8) id = ReadUInt16(p, 6, ByteOrder::Little) & 0x3FF; break;
    case 0x40: {
        if (p.size() < 4)
            break;
        const unsigned type = u8(2) >> 2;
        for (unsigned t : {1u, 2u, 3u, 9u, 16u, 17u, 18u, 19u, 22u, 34u})
            if (type == t)
                id = int((u8(2) & 0x03) << 8 | u8(3));
        break;
    }
    case 0x60:
        if (p.size() >= 5 && u8(2) == 0x93)
            id = int(u8(4) & 0x1F);
        break;
    case 0x70: {
        if (p.size() < 7)
            break;
        const unsigned message = u8(4) << 4 | u8(5) >> 4;
        const bool known = (message >= 1003 && message <= 1008) || message == 1011 || message == 1012 ||
                           message == 1017 || message == 1033;
        if (!known)
            break;
        if (message == 1017) {
            if (p.size() >= 12)
                id = int(u8(10) << 4 | u8(11) >> 4);
        } else {
            id = int((u8(5) & 0x0F) << 8 | u8(6));
        }
        break;
    }
    default: break;
    }
    if (id < 0)
        return;
    const unsigned current = corr.m_StationId.isEmpty() ? 65535u : corr.m_StationId.toUInt();
    if (current != unsigned(id))
        corr.m_StationId = QString::asprintf("%hu", static_cast<unsigned short>(id));
}

// ------------------------------------------------------------- geometry

void G2Pyrlo::LocalToGeocentric(double lat, double lon, double north, double east, double up, double* x, double* y,
                                double* z)
{
    const double phi = lat * kDegToRad, lambda = lon * kDegToRad;
    const double n = north * kLocalUnit, e = east * kLocalUnit, u = up * kLocalUnit;
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    if (x)
        *x = -sp * cl * n - sl * e + cp * cl * u;
    if (y)
        *y = -sp * sl * n + cl * e + cp * sl * u;
    if (z)
        *z = cp * n + sp * u;
}

void G2Pyrlo::LocalToGeocentric(double north, double east, double up, double* x, double* y, double* z) const
{
    LocalToGeocentric(m_Working.m_Position.m_Geod.m_Lat, m_Working.m_Position.m_Geod.m_Lon, north, east, up, x, y, z);
}
