// The extended Pellago receivers' framing: text lines ended by CR, NovAtel
// OEM binary logs and "@VXRTCM" frames, cut out of raw chunks.

#include <algorithm>
#include <cstring>

#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"

namespace pellago2 {

namespace {

constexpr char kRtcmTag[] = "@VXRTCM";
constexpr int kRtcmTagLength = 7;
// "@VXRTCM", four digits, a comma, at most 19 length digits and a comma.
constexpr int kRtcmHeaderSpan = 25;
constexpr int kMaxLengthDigits = 19;

bool printable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

} // namespace

Framer::Framer() : m_Buffer(std::size_t(kCapacity)) {}

QByteArray Framer::Pending() const
{
    return QByteArray(m_Buffer.data() + m_Start, m_Length);
}

void Framer::append(const char* bytes, int length)
{
    if (length >= kCapacity) {
        std::memcpy(m_Buffer.data(), bytes + (length - kCapacity), std::size_t(kCapacity));
        m_Start = 0;
        m_Length = kCapacity;
        return;
    }
    if (m_Length + length > kCapacity)
        drop(m_Length + length - kCapacity);
    if (m_Start + m_Length + length > kCapacity) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Start, std::size_t(m_Length));
        m_Start = 0;
    }
    std::memcpy(m_Buffer.data() + m_Start + m_Length, bytes, std::size_t(length));
    m_Length += length;
}

bool Framer::Feed(const char* bytes, int length, Sink& sink)
{
    if (bytes && length > 0)
        append(bytes, length);
    bool answered = false;
    while (m_Length > 0) {
        const unsigned char first = static_cast<unsigned char>(m_Buffer[std::size_t(m_Start)]);
        int waiting = 0;
        if (printable(first)) {
            waiting = takeText(sink, answered);
        } else if (first >= 0xAA) {
            waiting = takeBinary(sink);
        } else if (m_Length > 1) {
            drop(1);
        } else {
            waiting = 1;
        }
        if (waiting)
            break;
    }
    if (m_Length == 0)
        m_Start = 0;
    return answered;
}

int Framer::takeText(Sink& sink, bool& answered)
{
    const char* b = m_Buffer.data() + m_Start;
    if (m_Length >= kRtcmTagLength && std::memcmp(b, kRtcmTag, kRtcmTagLength) == 0)
        return takeRtcm(sink);
    for (int i = 1; i < m_Length; ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (printable(c))
            continue;
        if (c == '\r') {
            if (sink.OnLine(b, i))
                answered = true;
            drop(i + 1);
        } else {
            // A line cut by a control byte or binary data is lost; the byte
            // itself is looked at afresh.
            drop(i);
        }
        return 0;
    }
    // A beginning "@VXRTC" may still become a frame; any other text waits
    // for its CR.
    return 1;
}

int Framer::takeRtcm(Sink& sink)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(m_Buffer.data() + m_Start);
    int first = -1, second = -1;
    bool control = false;
    const int span = std::min(m_Length, kRtcmHeaderSpan);
    for (int i = kRtcmTagLength; i < span && second < 0; ++i) {
        if (b[i] == ',')
            (first < 0 ? first : second) = i;
        else if (!printable(b[i]))
            control = true;
        if (control)
            break;
    }
    // A header that cannot be one: its first byte goes and the rest is
    // scanned as whatever it is, so the stream finds its way back.
    const auto refuse = [this] {
        drop(1);
        return 0;
    };
    if (second < 0)
        return control || m_Length >= kRtcmHeaderSpan ? refuse() : 1;
    const int digits = second - first - 1;
    if (digits < 1 || digits > kMaxLengthDigits)
        return refuse();
    long long stated = 0;
    for (int i = first + 1; i < second; ++i) {
        if (b[i] < '0' || b[i] > '9')
            return refuse();
        // Past the largest message the value no longer matters; it cannot
        // overflow.
        if (stated <= kMaxRtcmLength)
            stated = stated * 10 + (b[i] - '0');
    }
    if (stated <= 0 || stated > kMaxRtcmLength)
        return refuse();
    const int total = int(stated) + second + 6;
    if (total > kCapacity)
        return refuse();
    if (m_Length < total)
        return 1;
    if (b[total - 5] != '*' || b[total - 2] != '\r' || b[total - 1] != '\n')
        return refuse();
    int number = 0;
    for (int i = kRtcmTagLength; i < kRtcmTagLength + 4 && i < first; ++i)
        if (b[i] >= '0' && b[i] <= '9')
            number = number * 10 + (b[i] - '0');
    sink.OnRtcm(number, b + second + 1, int(stated));
    drop(total);
    return 0;
}

int Framer::takeBinary(Sink& sink)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(m_Buffer.data() + m_Start);
    if (m_Length < 2)
        return 1;
    if (b[1] != 0x44) {
        drop(1);
        return 0;
    }
    if (m_Length < 3)
        return 1;
    if (b[2] != 0x12) {
        drop(2);
        return 0;
    }
    if (m_Length < 10)
        return 1;
    const int header = b[3];
    const int message = b[8] | (b[9] << 8);
    const int total = header + message + 4;
    if (header < novatel::kMinHeaderLength || total > kCapacity) {
        drop(1);
        return 0;
    }
    if (m_Length < total)
        return 1;
    novatel::BinaryFrame frame;
    if (!novatel::ReadFrame(QByteArrayView(m_Buffer.data() + m_Start, total), &frame)) {
        // A damaged frame: its length may be the damaged part, so only the
        // sync goes and the scan finds the next frame by its own sync.
        drop(1);
        return 0;
    }
    sink.OnBinary(frame);
    drop(total);
    return 0;
}

} // namespace pellago2
