// Protocol: RTCM 10403.3, messages 1021-1027.
//
// Framing and decoding of the transformation messages.

#include "coordsys/RTCMTransformation.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr unsigned char kPreamble = 0xD3;

// Reads fields up to the end of the block; a read past it marks the message
// short instead of touching memory beyond the block.
struct BitCursor
{
    // The block is borrowed and must outlive the cursor. limit and pos count bits, not bytes, from
    // the highest bit of block[0].
    const unsigned char* block;
    std::uint64_t limit;
    std::uint64_t pos;
    bool ok = true;

    std::int64_t field(int width, bool isSigned)
    {
        // The failure sticks: once ok is false, later reads give 0 and do not move pos. A decoder
        // can therefore read a whole message and test ok once at the end, before it stores
        // anything.
        if (!ok || pos + std::uint64_t(width) > limit) {
            ok = false;
            return 0;
        }
        return CRTCMTransformaitonMessages::ReadField(block, pos, width, isSigned);
    }
    QString text(int n)
    {
        if (!ok || pos + 8ull * std::uint64_t(n) > limit) {
            ok = false;
            return {};
        }
        return CRTCMTransformaitonMessages::ReadTextField(block, pos, n);
    }
    double u(int width, double scale) { return double(field(width, false)) * scale; }
    double s(int width, double scale) { return double(field(width, true)) * scale; }
    int ui(int width) { return int(field(width, false)); }
};

// DF148: bit 0 names 1023, ... bit 4 names 1027; the rest are not used.
int utilizedBits(std::int64_t raw)
{
    // Moving the five flags up by two puts them where IsMessageUtilized looks for them. Flags for
    // 1023 and 1025, raw 5, become 20.
    return int(raw & 0x1F) << 2;
}

// Fields 1 to 20, common to 1021 and 1022.
void readDatumHead(BitCursor& c, RtcmDatumValues& v)
{
    // A name is sent as a 5-bit character count followed by that many bytes. These reads follow
    // the order of the message; moving one would shift the fields after it.
    v.sourceName = c.text(c.ui(5));
    v.targetName = c.text(c.ui(5));
    v.systemId = c.ui(8);
    v.utilized = utilizedBits(c.field(10, false));
    v.plateNumber = c.ui(5);
    v.computation = c.ui(4);
    v.heightIndicator = c.ui(2);
    v.validity[0] = c.s(19, 2.0);
    v.validity[1] = c.s(20, 2.0);
    v.validity[2] = c.u(14, 2.0);
    v.validity[3] = c.u(14, 2.0);
    v.dX = c.s(23, 0.001);
    v.dY = c.s(23, 0.001);
    v.dZ = c.s(23, 0.001);
    v.R1 = c.s(32, 0.00002);
    v.R2 = c.s(32, 0.00002);
    v.R3 = c.s(32, 0.00002);
    v.dS = c.s(25, 0.00001);
}

void readDatumTail(BitCursor& c, RtcmDatumValues& v)
{
    // Axes travel as millimetres above a fixed base: raw 8137000 gives 8137 + 6370000 = 6378137 m.
    // The tail is read apart from the head because 1022 carries three more coordinates between
    // them.
    v.as = c.u(24, 0.001) + 6370000.0;
    v.bs = c.u(25, 0.001) + 6350000.0;
    v.at = c.u(24, 0.001) + 6370000.0;
    v.bt = c.u(25, 0.001) + 6350000.0;
    v.horizontalQuality = c.ui(3);
    v.verticalQuality = c.ui(3);
}

constexpr double kAngle = 0.000000011;   // degrees per unit of the projection angles

} // namespace

std::int64_t CRTCMTransformaitonMessages::ReadBits(const unsigned char* block, std::uint64_t position, int width,
                                                   bool isSigned)
{
    // Bits are taken from the highest of a byte down and may cross byte edges. The caller must
    // make sure they lie inside the block, as BitCursor does before it reads. A width outside 1 to
    // 64 gives 0.
    if (width < 1 || width > 64)
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
        const std::uint64_t p = position + std::uint64_t(i);
        // Position 9 is byte 1, shifted right by 6.
        v = (v << 1) | ((block[p >> 3] >> (7 - (p & 7))) & 1u);
    }
    // Three bits 101 read as 5 unsigned and as -3 signed. Width 64 is left out because it needs no
    // extension and a shift by 64 is undefined.
    if (isSigned && width < 64 && (v >> (width - 1)) & 1u)
        v |= ~std::uint64_t(0) << width;   // sign-extend
    return std::int64_t(v);
}

std::int64_t CRTCMTransformaitonMessages::ReadField(const unsigned char* block, std::uint64_t& cursor, int width,
                                                    bool isSigned)
{
    const std::int64_t v = ReadBits(block, cursor, width, isSigned);
    cursor += std::uint64_t(width);
    return v;
}

QString CRTCMTransformaitonMessages::ReadText(const unsigned char* block, std::uint64_t position, int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char(ReadBits(block, position + 8ull * std::uint64_t(i), 8, false)));
    // Latin-1 maps one byte to one character, so the text has exactly n characters.
    return QString::fromLatin1(bytes);
}

QString CRTCMTransformaitonMessages::ReadTextField(const unsigned char* block, std::uint64_t& cursor, int n)
{
    const QString t = ReadText(block, cursor, n);
    cursor += 8ull * std::uint64_t(n);
    return t;
}

std::uint32_t CRTCMTransformaitonMessages::Crc24q(const unsigned char* bytes, std::size_t length)
{
    // The table is built on the first call, and the language makes that initialisation
    // thread-safe. Bits above the 24th may pile up in c during the eight steps; the mask removes
    // them before the entry is stored.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 16;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x800000) ? (c << 1) ^ 0x864CFB : c << 1;
            t[i] = c & 0xFFFFFF;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = ((crc << 8) & 0xFFFFFF) ^ table[((crc >> 16) ^ bytes[i]) & 0xFF];
    return crc;
}

int RtcmFrameBuffer::Input(const unsigned char* bytes, int length, FrameFn onFrame, void* context)
{
    // Without usable bytes the loop still runs once with an empty piece, which only looks again at
    // what is buffered.
    if (!bytes || length < 0)
        length = 0;
    // Never more than one partial frame (under 1030 bytes) stays buffered, so
    // a piece that fills the rest of the buffer always fits.
    bool skipped = false;
    int done = 0;
    do {
        const int piece = std::min(std::max(kSize - m_Count, 1), length - done);
        // InputPiece stands left of the || so that it runs for each piece; the other way round,
        // one skipped byte would stop the rest from being read.
        skipped = InputPiece(bytes ? bytes + done : nullptr, piece, onFrame, context) == 0 || skipped;
        done += piece;
    } while (done < length);
    return skipped ? 0 : 1;
}

void RtcmFrameBuffer::Drop(int n)
{
    n = std::min(n, m_Count);
    // Source and target overlap, hence memmove and not memcpy.
    std::memmove(m_Buffer, m_Buffer + n, std::size_t(m_Count - n));
    m_Count -= n;
}

int RtcmFrameBuffer::InputPiece(const unsigned char* bytes, int length, FrameFn onFrame, void* context)
{
    if (m_Count + length > kSize)
        Drop(m_Count + length - kSize);
    if (length > 0) {
        std::memcpy(m_Buffer + m_Count, bytes, std::size_t(length));
        m_Count += length;
    }
    bool skipped = false;
    // One piece may complete several frames, so the loop goes on until the buffer is empty or ends
    // in a partial frame.
    while (m_Count > 0) {
        if (m_Buffer[0] != kPreamble) {
            // The search starts at byte 1, as byte 0 is known to be wrong. If no start byte
            // follows, the whole buffer goes.
            const auto* next =
                static_cast<const unsigned char*>(std::memchr(m_Buffer + 1, kPreamble, std::size_t(m_Count - 1)));
            Drop(next ? int(next - m_Buffer) : m_Count);
            skipped = true;
            continue;
        }
        if (m_Count < 3)
            break;
        // The length has 10 bits, two from byte 1 and eight from byte 2. Bytes 0x01 0x04 mean a
        // body of 260 bytes and, with 3 header and 3 parity bytes, a frame of 266.
        const int bodyLength = ((m_Buffer[1] & 0x03) << 8) | m_Buffer[2];
        const int frameLength = bodyLength + 6;
        if (m_Count < frameLength)
            break;
        const std::uint32_t parity = (std::uint32_t(m_Buffer[bodyLength + 3]) << 16) |
                                     (std::uint32_t(m_Buffer[bodyLength + 4]) << 8) | m_Buffer[bodyLength + 5];
        // The parity covers the header as well as the body, so a damaged length is caught too.
        if (CRTCMTransformaitonMessages::Crc24q(m_Buffer, std::size_t(bodyLength) + 3) != parity) {
            // A start byte inside noise or a damaged frame: look further on.
            Drop(1);
            skipped = true;
            continue;
        }
        // The callback gets a pointer into the buffer itself. It must be done with the frame on
        // return, because Drop then moves the bytes.
        onFrame(context, m_Buffer, bodyLength);
        Drop(frameLength);
    }
    // 0 reports that bytes were skipped, even if good frames were delivered in the same piece.
    return skipped ? 0 : 1;
}

int CRTCMTransformaitonMessages::InputData(const unsigned char* bytes, int length)
{
    // The lock is held while frames are handed out, which is why the callback goes to DecodeLocked
    // and not to DecodeMessage.
    std::lock_guard lock(m_Lock);
    m_LastDecode = 1;
    const int framed = m_Frames.Input(bytes, length, [](void* self, const unsigned char* frame, int bodyLength) {
        auto* set = static_cast<CRTCMTransformaitonMessages*>(self);
        if (bodyLength < 2)
            return;   // no room for a message number
        // The body starts after three header bytes, at bit 24. The 12-bit number comes first, so
        // the fields begin at bit 36. The size passed on leaves out the parity.
        const int number = int(ReadBits(frame, 24, 12, false));
        set->DecodeLocked(number, 36, frame, std::size_t(bodyLength) + 3);
        set->m_LastDecode = 1;
    }, this);
    // The result speaks of the framing: 1 means no bytes were skipped, also when a frame held some
    // other message. Received tells which messages were taken.
    return framed == 0 ? 0 : m_LastDecode;
}

int CRTCMTransformaitonMessages::DecodeMessage(int number, std::uint64_t bitPosition, const unsigned char* block,
                                               std::size_t blockBytes)
{
    if (!block)
        return 1;
    std::lock_guard lock(m_Lock);
    DecodeLocked(number, bitPosition, block, blockBytes);
    return 1;
}

void CRTCMTransformaitonMessages::DecodeLocked(int number, std::uint64_t bitPosition, const unsigned char* block,
                                               std::size_t blockBytes)
{
    BitCursor c{block, std::uint64_t(blockBytes) * 8u, bitPosition};
    int accepted = 0;
    int bit = 0;
    switch (number) {
    case 1021:
    case 1022: {
        RtcmDatumValues v;
        readDatumHead(c, v);
        if (number == 1022) {
            v.XP = c.s(35, 0.001);
            v.YP = c.s(35, 0.001);
            v.ZP = c.s(35, 0.001);
        }
        readDatumTail(c, v);
        // A short message is dropped before Set, so the values held from an earlier one survive.
        if (!c.ok)
            return;
        if (number == 1021) {
            accepted = m1021.Set(v);
            bit = RtcmBit1021;
        } else {
            accepted = m1022.Set(v);
            bit = RtcmBit1022;
        }
        break;
    }
    case 1023:
    case 1024: {
        // 1023 and 1024 share one field order and differ in widths and scales. 1023 is in
        // arc-seconds, 1024 in metres. For 1023 a raw first origin of 360000 gives 180000
        // arc-seconds, or 50 degrees.
        const bool plane = number == 1024;
        const int id = c.ui(8);
        const int h = c.ui(1);
        const int vt = c.ui(1);
        double o1, o2, s1, s2, m1, m2;
        if (plane) {
            o1 = c.s(25, 10.0);
            o2 = c.u(26, 10.0);
            s1 = c.u(12, 10.0);
            s2 = c.u(12, 10.0);
            m1 = c.s(10, 0.01);
            m2 = c.s(10, 0.01);
        } else {
            o1 = c.s(21, 0.5);
            o2 = c.s(22, 0.5);
            s1 = c.u(12, 0.5);
            s2 = c.u(12, 0.5);
            m1 = c.s(8, 0.001);
            m2 = c.s(8, 0.001);
        }
        const double mh = c.s(15, 0.01);
        const double horizontalScale = plane ? 0.001 : 0.00003;
        std::vector<double> r1(16), r2(16), rh(16);
        // The three residuals of a point are sent together, point after point, and are spread over
        // three arrays with a common index.
        for (int i = 0; i < 16; ++i) {
            r1[i] = c.s(9, horizontalScale);
            r2[i] = c.s(9, horizontalScale);
            rh[i] = c.s(9, 0.001);
        }
        // The declarators of one declaration are evaluated left to right, so the fields are read
        // in message order. As arguments of a single call their order would be unspecified.
        const int hm = c.ui(2), vm = c.ui(2), hq = c.ui(3), vq = c.ui(3), mjd = c.ui(6);
        if (!c.ok)
            return;
        CRTCMGrid& grid = plane ? static_cast<CRTCMGrid&>(m1024) : static_cast<CRTCMGrid&>(m1023);
        accepted = grid.Set(id, h, vt, o1, o2, s1, s2, m1, m2, mh, r1, r2, rh, hm, vm, hq, vq, mjd);
        bit = plane ? RtcmBit1024 : RtcmBit1023;
        break;
    }
    case 1025: {
        const int id = c.ui(8), type = c.ui(6);
        const double lat = c.s(34, kAngle), lon = c.s(35, kAngle);
        // Raw 660000000 gives 6600 + 993000 = 999600 parts per million, a scale of 0.9996.
        const double k = (c.u(30, 0.00001) + 993000.0) * 0.000001;
        // The message sends easting before northing, while Set takes northing first; the swap in
        // the call is intended.
        const double e = c.u(36, 0.001), n = c.s(35, 0.001);
        if (!c.ok)
            return;
        accepted = m1025.Set(id, type, lat, lon, k, n, e);
        bit = RtcmBit1025;
        break;
    }
    case 1026: {
        const int id = c.ui(8), type = c.ui(6);
        const double lat = c.s(34, kAngle), lon = c.s(35, kAngle);
        const double p1 = c.s(34, kAngle), p2 = c.s(34, kAngle);
        const double e = c.u(36, 0.001), n = c.s(35, 0.001);
        if (!c.ok)
            return;
        accepted = m1026.Set(id, type, lat, lon, p1, p2, n, e);
        bit = RtcmBit1026;
        break;
    }
    case 1027: {
        const int id = c.ui(8), type = c.ui(6), rect = c.ui(1);
        const double lat = c.s(34, kAngle), lon = c.s(35, kAngle);
        const double az = c.u(35, kAngle), diff = c.s(26, kAngle);
        // Unlike in 1025 the scale stays in parts per million; CRTCM1027::Project converts it.
        const double k = c.u(30, 0.00001) + 993000.0;
        const double e = c.u(36, 0.001), n = c.s(35, 0.001);
        if (!c.ok)
            return;
        accepted = m1027.Set(id, type, rect, lat, lon, az, diff, k, n, e);
        bit = RtcmBit1027;
        break;
    }
    default:
        return;
    }
    // Set also returns 1 for a repeat of a system it already holds, so the bit is simply set
    // again.
    if (accepted == 1)
        m_Received |= bit;
}
