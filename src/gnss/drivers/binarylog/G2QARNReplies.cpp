// The QARN scanner and reply parser: caret replies and sensor frames, the
// GSOF board's packets and ACK/NAK bytes, the NovAtel board's binary logs,
// all cut out of one byte stream.
#include "gnss/drivers/binarylog/G2QARN.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CaretFrame.h"
#include "gnss/drivers/binarylog/BoundedBuffer.h"
#include "gnss/drivers/binarylog/ControllerBoard.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/binarylog/SensorTilt.h"

namespace {

using H = G2BaseHelpers;

constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 0.017453292519943295;
// The smallest sensor frame that holds the fields read (up to byte 28).
constexpr int kSensorFrameSize = 29;

unsigned u8(QByteArrayView b, qsizetype i)
{
    return static_cast<unsigned char>(b[i]);
}

double clampedAsin(double v)
{
    return std::asin(std::clamp(v, -1.0, 1.0));
}

} // namespace

// ----------------------------------------------------------------- scanner

int G2QARN::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    AppendBounded(m_buffer, kBufferSize, m_fill, bytes, length);
    if (m_fill == 0)
        return 0;

    // Whole frames are copied out first, so that no handler reads the buffer
    // they are cut from; each handler gives its own verdict, and the last
    // one given stands (a later log does not wipe a reply's answer).
    const QByteArrayView b(m_buffer, m_fill);
    const int lead = m_leadByte.load() & 0xFF;
    const int board = m_boardKind.load();
    enum Kind { Caret, Packet, Ack, Log };
    board::Frames frames;
    int at = 0;
    int consumed = 0;
    while (at < m_fill) {
        const int left = m_fill - at;
        const unsigned c = u8(b, at);
        // The start of a frame the block ends in waits for its rest: its
        // bytes are not single answers (a code of 6 is no ACK).
        if (c == unsigned(lead) && left < 4 && (left < 3 || ((u8(b, at + 1) + u8(b, at + 2)) & 0xFF) == 0xFF))
            break;
        if (board == 1 && c == 0x02 && left < 3)
            break;
        if (left >= 4 && c == unsigned(lead) && ((u8(b, at + 1) + u8(b, at + 2)) & 0xFF) == 0xFF) {
            const int size = int(u8(b, at + 3)) + 5;
            if (left < size)
                break; // the rest comes with the next block
            frames.append({Caret, QByteArray(m_buffer + at, size)});
            at += size;
            consumed = at;
            continue;
        }
        if (board == 1 && c == 0x02 && u8(b, at + 2) == 0x40) {
            if (left < 4)
                break;
            const int size = int(u8(b, at + 3)) + 6;
            if (left < size)
                break;
            if (u8(b, at + size - 1) != 0x03) {
                ++at;
                continue;
            }
            // A packet with a wrong sum is dropped without a verdict: it is
            // no answer to the command that waits.
            if (H::ByteSum(b, at + 1, size - 3) == int(u8(b, at + size - 2)))
                frames.append({Packet, QByteArray(m_buffer + at, size)});
            at += size;
            consumed = at;
            continue;
        }
        if (board == 1 && (c == 0x06 || c == 0x15)) {
            frames.append({Ack, QByteArray(1, char(c))});
            ++at;
            consumed = at;
            continue;
        }
        if (board == 2 && c == 0xAA && left >= 3 && u8(b, at + 1) == 0x44 && u8(b, at + 2) == 0x12) {
            if (left < 10)
                break;
            const int header = int(u8(b, at + 3));
            const int size = header + int(H::ReadUInt16(b, at + 8, ByteOrder::Little)) + 4;
            // A log that cannot fit the buffer, or whose header is too short
            // for its fields, is no log: the sync bytes were other data.
            if (header < novatel::kMinHeaderLength || size > kBufferSize) {
                ++at;
                continue;
            }
            if (left < size)
                break; // a log split across blocks waits for its rest
            if (H::Crc32(size - 4, m_buffer + at) == H::ReadUInt32(b, at + size - 4, ByteOrder::Little)) {
                frames.append({Log, QByteArray(m_buffer + at, size)});
                at += size;
                consumed = at;
            } else {
                // Dropped without a verdict; the scan looks again one byte
                // on, as a damaged length may cover the next frames.
                ++at;
            }
            continue;
        }
        ++at;
    }
    board::DropConsumed(m_buffer, m_fill, consumed);
    return board::DeliverFrames(frames, verdict, [this](int kind, const QByteArray& f, int* v) {
        switch (kind) {
        case Caret: return ParseCaretReply(f.constData(), int(f.size()), v);
        case Log: return ParseNovatelLog(f);
        default: return ParseGsofPacket(f, v);
        }
    });
}

// ------------------------------------------------------------ caret replies

void G2QARN::storeReply(QByteArrayView frame)
{
    std::lock_guard<std::mutex> g(m_replyLock);
    const int n = int(std::min<qsizetype>(frame.size(), kCommandSize));
    std::memcpy(m_ModuleBuffer, frame.data(), std::size_t(n));
    m_ModuleLength = n;
}

int G2QARN::ParseCaretReply(const char* reply, int length, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    if (!reply || length <= 4)
        return 0;
    const QByteArrayView f(reply, length);
    const int n = int(u8(f, 3));
    // Only a whole frame is read, and nothing beyond it.
    if (length < n + 5)
        return 0;
    const int code = int(u8(f, 1));
    const QByteArray pending = PendingCommand();
    const bool caretPending = pending.size() >= 2 && u8(pending, 0) == unsigned(m_leadByte.load() & 0xFF);
    const int sent = caretPending ? int(u8(pending, 1)) : -1;
    const bool isReply = caretPending && (code == sent || (sent == 50 && code == 51) || (sent == 118 && code == 117));
    if (!isReply) {
        if (code == 117)
            ParseSensorFrame(f.first(n + 5));
        return 0;
    }
    const QByteArrayView data = f.sliced(4, n);
    const auto accept = [verdict](int v) {
        *verdict = v;
        return 1;
    };
    const auto textInto = [&](QString& slot) {
        slot = H::ExtractString(data, 0, n);
        return accept(kAccepted);
    };
    const std::uint32_t m = model();
    switch (code) {
    case 1: return textInto(m_Hardware.m_Info[1]);
    case 2: return textInto(m_Hardware.m_Info[0]);
    case 3: return textInto(m_Hardware.m_Info[ownModel() ? 3 : 5]);
    case 4: return textInto(m_Hardware.m_Info[ownModel() ? 2 : 4]);
    case 17: return textInto(m_Hardware.m_Info[3]);
    case 18: return textInto(m_Hardware.m_Info[2]);
    case 5:
        // A reply too short for the values it must carry refuses the query.
        if (board::OneOf(m, {0x40000008u, 0x40000040u, 0x80410002u})) {
            if (n < 4)
                return accept(kRefused);
            m_Hardware.m_Battery[1] = QString::asprintf("%.2f V", H::ReadUInt16(f, 4, ByteOrder::Big) * 0.012435);
            m_Hardware.m_Battery[2] =
                QString::asprintf("%.2f V", H::ReadUInt16(f, 6, ByteOrder::Little) * 0.012435);
        } else if (m == 0x40000080u) {
            if (n < 9)
                return accept(kRefused);
            m_Hardware.m_Battery[1] = QString::asprintf("%d%%", int(u8(f, 12)));
        } else {
            if (n < 2)
                return accept(kRefused);
            m_Hardware.m_Battery[1] = QString::asprintf("%.2fV", H::ReadUInt16(f, 4, ByteOrder::Big) * 0.012435);
        }
        return accept(kAccepted);
    case 6: {
        if (n < 1)
            return accept(kRefused);
        const unsigned kind = u8(data, 0);
        m_boardKind = kind == 0 || kind == 11 ? 1 : kind == 1 ? 2 : 0;
        return accept(kAccepted);
    }
    case 26:
        if (n < 1)
            return accept(kRefused);
        m_radioType = int(u8(data, 0));
        return accept(kAccepted);
    case 8: case 24: case 25: case 27: case 52: case 53: case 117: case 118: case 120: case 135: case 136:
    case 138:
        return accept(kAccepted);
    case 33: case 34: case 35: case 40: case 49: case 56: case 66: case 114: case 137:
        storeReply(f.first(n + 5));
        return accept(kAccepted);
    case 50:
        if (length != 6)
            return 0;
        if (u8(data, 0) == 1) {
            // The table follows in code-51 replies.
            m_Sourcetable.RemoveAll();
            m_sourcetableText.clear();
            return 0;
        }
        return u8(data, 0) == 0 ? accept(kAccepted) : 0;
    case 51:
        G2TakeSourcetablePiece(m_sourcetableText, QString::fromLatin1(data), m_Sourcetable);
        return 0;
    case 67:
        return accept(n >= 1 && u8(data, 0) == 0 ? kAccepted : kRefused);
    case 68:
        return accept(n >= 2 && u8(data, 0) == 1 && u8(data, 1) == 1 ? kAccepted : kRefused);
    case 115: {
        if (n < 1)
            return accept(kRefused);
        const int v = static_cast<signed char>(data[0]);
        return accept(v >= 0 && v <= 5 ? kAccepted : kRefused);
    }
    default:
        return 0;
    }
}

// ------------------------------------------------------------ sensor frames

bool G2QARN::ReadSensorFrame(QByteArrayView f, SensorAngles* out)
{
    if (!out || f.size() < kSensorFrameSize)
        return false;
    const double a1 = H::ReadUInt16(f, 5, ByteOrder::Little);
    const double a2 = H::ReadUInt16(f, 7, ByteOrder::Little);
    const double g = H::ReadUInt16(f, 11, ByteOrder::Little);
    const double a3 = H::ReadUInt16(f, 13, ByteOrder::Little);
    const double a4 = H::ReadUInt16(f, 15, ByteOrder::Little);
    // Without gravity there is no tilt to tell.
    if (g == 0)
        return false;
    const int m1 = H::ReadInt16(f, 17, ByteOrder::Big);
    const int m2 = H::ReadInt16(f, 19, ByteOrder::Big);
    const int m3 = H::ReadInt16(f, 21, ByteOrder::Big);
    const int c1 = H::ReadInt16(f, 23, ByteOrder::Little);
    const int c2 = H::ReadInt16(f, 25, ByteOrder::Little);
    const int c3 = H::ReadInt16(f, 27, ByteOrder::Little);
    // A noisy reading beyond one g must not turn into NaN.
    const double tiltX = (clampedAsin((a1 - 1024.0) / g) - clampedAsin((a3 - 1024.0) / g)) * kDegrees;
    const double tiltY = (clampedAsin((a2 - 1024.0) / g) - clampedAsin((a4 - 1024.0) / g)) * kDegrees;
    const double h = m1 - c1, k = m2 - c3, z = m3 - c2;
    const double theta = -tiltY * kRadians, phi = -tiltX * kRadians;
    const double x = std::sin(theta) * k + std::cos(theta) * h;
    const double y = -z * std::cos(phi) + std::sin(theta) * std::sin(phi) * h - std::cos(theta) * std::sin(phi) * k;
    out->tiltX = tiltX;
    out->tiltY = tiltY;
    out->heading = 180.0 - std::atan2(y, x) * kDegrees;
    out->m1 = m1;
    out->m2 = m2;
    out->m3 = m3;
    return true;
}

int G2QARN::ParseSensorFrame(QByteArrayView frame)
{
    SensorAngles s;
    if (!ReadSensorFrame(frame, &s))
        return 0;
    m_TiltCompass.AddSample(s.m1, s.m3, s.m2);
    StoreSensorTilt(*this, m_Working.m_Position, s.tiltX, s.tiltY, s.heading);
    return 1;
}

// -------------------------------------------------------------------- GSOF

int G2QARN::ParseGsofPacket(QByteArrayView packet, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    if (packet.size() == 1) {
        *verdict = u8(packet, 0) == 0x06 ? kAccepted : kRefused;
        return 1;
    }
    if (packet.size() < 7 || H::VerifyChecksum(packet, int(packet.size())) != 1 || u8(packet, 2) != 0x40)
        return 0;
    board::TakeGsofPage(*this, m_gsofPages, packet, antennaHeight(1));
    return 0;
}

// ------------------------------------------------------------ NovAtel logs

int G2QARN::ParseNovatelLog(QByteArrayView message)
{
    novatel::BinaryFrame f;
    if (!novatel::ReadFrame(message, &f))
        return 0;
    if (board::StoreBoardLog(f, antennaHeight(1), m_Working) == novatel::kMsgBestPos) {
        ReleaseUnusedTilt(*this, m_Working.m_Position);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
    }
    novatel::RefStationInfo r;
    if (f.messageId != novatel::kMsgRefStationInfo || !novatel::DecodeRefStationInfo(f, &r))
        return 0;
    G2DataCorrection& c = m_Working.m_Correction;
    c.m_RefPos.m_Lat = r.latitude;
    c.m_RefPos.m_Lon = r.longitude;
    c.m_RefPos.m_Height = r.height;
    c.m_StationId = r.stationId;
    c.m_RefAntenna = r.antennaType;
    const QString format = novatel::RefStationInfoFormat(r.stationType);
    if (!format.isEmpty())
        c.m_Format = format;
    return 0;
}
