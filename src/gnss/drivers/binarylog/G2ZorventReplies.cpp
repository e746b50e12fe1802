// The Zorvent scanner and reply parser: module frames, text lines of the
// board and the modem, NovAtel binary logs, data-collector packets with GSOF
// pages and single ACK/NAK bytes, reassembled from one byte stream.
#include "gnss/drivers/binarylog/G2Zorvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/drivers/binarylog/BoundedBuffer.h"
#include "gnss/drivers/binarylog/ControllerBoard.h"
#include "gnss/drivers/binarylog/GsofReport.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/binarylog/SensorTilt.h"

namespace {

using H = G2BaseHelpers;

constexpr int kFatEntry = 32;
// The longest board log taken for one: longer lengths are read as noise.
constexpr int kLongestLog = 16384;

// Goes through unsigned char because char may be signed: a length or checksum byte of 0x80 and up
// would otherwise come out negative. The index itself is not checked here.
unsigned u8(const char* b, int i)
{
    return static_cast<unsigned char>(b[i]);
}

bool marker(const char* b)
{
    return (b[0] == '$' && b[1] == '$') || (b[0] == '&' && b[1] == '&');
}

// Byte i of a module frame of n bytes; 0 at and past its XOR.
int frameByte(const char* f, int n, int i)
{
    // The last three bytes of a frame are the XOR, CR and LF. In a frame of 10 bytes with one data
    // byte, i = 6 gives that byte and i = 7 already gives 0, so a field past the end of a short
    // frame reads as 0 and not as foreign memory.
    return i < n - 3 ? int(u8(f, i)) : 0;
}

int moduleSize(const char* b)
{
    // Two markers, two name bytes, a little-endian length and, behind the data, XOR, CR and LF
    // make 9 bytes around the data: length bytes 01 00 mean a frame of 10 bytes.
    return int(u8(b, 4) | u8(b, 5) << 8) + 9;
}

bool endsInCrLf(const char* b, int n)
{
    return b[n - 2] == '\r' && b[n - 1] == '\n';
}

bool novatelSync(const char* b, int d)
{
    return d >= 3 && u8(b, 0) == 0xAA && u8(b, 1) == 0x44 && u8(b, 2) == 0x12;
}

bool textStart(const char* b, int d)
{
    // A word cut off at the end of the buffer does not match yet. The scanner leaves its bytes
    // unconsumed, so it is tested again once more data has come.
    const auto starts = [&](const char* word) {
        const int n = int(std::strlen(word));
        return d >= n && std::memcmp(b, word, std::size_t(n)) == 0;
    };
    return starts("STR") || starts("ENDSOURCETABLE") || starts("<OK") || (d >= 4 && b[0] == '#') ||
           starts("<ERROR:") || starts("$G");
}

// The bytes of a text line with its CR (a lone LF left behind); 0 while
// the line has no end yet.
int lineEnd(const char* a, int d)
{
    for (int i = 0; i < d; ++i) {
        if (a[i] == '\r')
            return i + 1;
        if (a[i] == '\n')
            return i;
    }
    // A text line begins with a visible character, so an end that is found is at least 1 and 0
    // stays free for "no end yet".
    return 0;
}

bool novatelWhole(const char* a, int size)
{
    // The CRC covers everything from the sync bytes to the end of the body; the last four bytes
    // hold it, lowest byte first.
    return H::Crc32(size - 4, a) == H::ReadUInt32(QByteArrayView(a, size), size - 4, ByteOrder::Little);
}

bool packetWhole(const char* a, int size)
{
    // The sum starts at byte 1, so the leading 0x02 is not part of it; the checksum sits just
    // before the closing 0x03.
    return u8(a, size - 1) == 0x03 && H::ByteSum(QByteArrayView(a, size), 1, size - 3) == int(u8(a, size - 2));
}

bool isPacketType(unsigned t)
{
    // The type must be a known one because a lone 0x02 is common in other data. 0x64 has no case
    // in ParseDcolPacket, but as a known type it is cut out whole and its body is not searched for
    // frames.
    return t == 0x07 || t == 0x40 || t == 0x4B || t == 0x64;
}

// The module command a pending frame carries ("" for anything else).
QByteArray moduleName(const QByteArray& pending)
{
    if (pending.size() < 6 || !marker(pending.constData()))
        return {};
    return pending.mid(2, 2);
}

int moduleLength(const QByteArray& pending)
{
    // -1 stands for a command too short to have a length and equals none of the lengths compared
    // with it, not even the 0 of the source table request. The markers are not checked here;
    // moduleName does that.
    return pending.size() >= 6 ? int(u8(pending.constData(), 4) | u8(pending.constData(), 5) << 8) : -1;
}

QString formatOfStationType(std::uint32_t type)
{
    switch (type) {
    case 1: return QStringLiteral("RTCM");
    case 2: return QStringLiteral("RTCA");
    case 3: return QStringLiteral("CMR");
    case 4: return QStringLiteral("RTCM3");
    default: return QStringLiteral("No Data");
    }
}

// What the scanner cut out, in the order handled.
enum FrameKind { Module, Text, Log, Packet, Ack };

} // namespace

// ------------------------------------------------------------------ scanner

int G2Zorvent::cutEmbedded(int from, int to, board::Frames& frames)
{
    // Looks for a module frame that starts in [from, to) and takes it out of the bytes around it.
    // Gives 1 when one was cut, -1 when a possible one is not complete yet and the caller has to
    // wait, and 0 when there is none.
    for (int p = from; p < to && p + 1 < m_fill; ++p) {
        if (!marker(m_buffer + p))
            continue;
        if (p + 6 > m_fill)
            return -1;
        const int n = moduleSize(m_buffer + p);
        if (n > kLargestFrame)
            continue;
        if (p + n > m_fill)
            return -1;
        if (!endsInCrLf(m_buffer + p, n))
            continue;
        frames.append({Module, QByteArray(m_buffer + p, n)});
        // Closing the gap joins the two halves of the interrupted frame again. m_fill shrinks with
        // it, so the caller must work out its sizes anew before it goes on.
        std::memmove(m_buffer + p, m_buffer + p + n, std::size_t(m_fill - p - n));
        m_fill -= n;
        return 1;
    }
    return 0;
}

// Takes the next piece of the stream, cuts the whole frames out of m_buffer and hands them to the
// parsers in the order they came. Pieces may end anywhere: an unfinished frame stays in the buffer
// for the next call. The verdict on the pending command comes from the parsers.
int G2Zorvent::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    // The exchange takes the request and clears it in one step, so one request empties the buffers
    // once. The bytes still to be dropped and the collected GSOF pages go too, as they belong to
    // the old stream.
    if (m_emptyBuffers.exchange(0) == 1) {
        m_fill = 0;
        m_dropping = 0;
        m_gsofPages.Clear();
    }
    // The rest of an oversized log can span several calls; m_dropping counts down until it is
    // through, and what follows it in the same piece is scanned as usual.
    if (bytes && length > 0 && m_dropping > 0) {
        const int skip = std::min(m_dropping, length);
        m_dropping -= skip;
        bytes += skip;
        length -= skip;
    }
    AppendBounded(m_buffer, kBufferSize, m_fill, bytes, length);

    // Whole frames are copied out and handled after the scan, in their
    // order: no handler reads the buffer they are cut from.
    board::Frames frames;
    const QByteArray pending = PendingCommand();
    // 0x06 and 0x15 turn up inside other data, so they count as ACK and NAK only while a command
    // pends that can be answered by them. Each of the four comparisons rules a command out on its
    // own: "$$GB" fails them all, and a shorter command than four bytes never qualifies.
    const bool acksAnswer = pending.size() > 3 && pending[0] != '$' && pending[1] != '$' && pending[2] != 'G' &&
                            pending[3] != 'B';

    // at is where the scan looks, consumed is the end of what is finished with. Bytes between the
    // two stay in the buffer and are scanned again by the next call.
    int at = 0;
    int consumed = 0;
    while (at < m_fill) {
        const int d = m_fill - at;
        const char* a = m_buffer + at;
        const unsigned c = u8(a, 0);
        if (d >= 2 && marker(a)) {
            // The rest of a frame's head is still to come.
            if (d <= 5)
                break;
            const int n = moduleSize(a);
            // Too long, or whole but not ending in CR LF: no frame. Its
            // markers go and the scan looks again behind them.
            if (n > kLargestFrame || (d >= n && !endsInCrLf(a, n))) {
                at += 2;
                consumed = at;
                continue;
            }
            // Not all of it is here: the scan ends without moving consumed, so the next call
            // starts on this frame again.
            if (d < n)
                break;
            frames.append({Module, QByteArray(a, n)});
            at += n;
            consumed = at;
            continue;
        }
        if (textStart(a, d)) {
            const int end = lineEnd(a, d);
            if (end > 0) {
                frames.append({Text, QByteArray(a, end)});
                at += end;
                consumed = at;
            } else {
                // The scan steps on instead of waiting, so that a start word without a line end
                // does not hold up the frames behind it. The start stays in the buffer unless a
                // later frame is cut, which discards everything in front of it.
                ++at;
            }
            continue;
        }
        const bool log = novatelSync(a, d);
        const bool packet = !log && c == 0x02 && d > 3 && isPacketType(u8(a, 2));
        if (log || packet) {
            if (log && d <= 8)
                break;
            // A log is its header length, the body length and 4 CRC bytes: a header of 28 and a
            // body of 72 give 104. A packet has four bytes before its data and two behind, so a
            // length byte of 9 gives 15.
            const int size = log ? int(u8(a, 3)) + int(u8(a, 8) | u8(a, 9) << 8) + 4 : int(u8(a, 3)) + 6;
            // A length the buffer could never hold: a frame of the controller
            // written into the head, or no log at all (the sync bytes were
            // other data).
            if (size > kBufferSize) {
                // The search covers the bytes where the length lies. Once a frame is cut from
                // there the true length bytes move into place, and the loop reads the size again.
                const int cut = cutEmbedded(at + 3, at + 10, frames);
                if (cut == 1)
                    continue;
                if (cut < 0)
                    break;
                // Only one byte is skipped, and without consuming it, because a real frame may
                // start right behind the false sync.
                if (!log || int(u8(a, 3)) < novatel::kMinHeaderLength || size > kLongestLog) {
                    ++at;
                    continue;
                }
                // A log of the board too long for the buffer (one this driver
                // does not ask for): its bytes are dropped as they come, so
                // that its body is not read as frames.
                m_dropping = size - d;
                // What is already here is consumed at once; the size minus these d bytes is left
                // to the skipping at the top of the next calls.
                at = m_fill;
                consumed = at;
                break;
            }
            if (d < size)
                break;
            if (log ? novatelWhole(a, size) : packetWhole(a, size)) {
                frames.append({log ? Log : Packet, QByteArray(a, size)});
                at += size;
                consumed = at;
                continue;
            }
            // A frame of the controller written into the middle of it: taken
            // out, and the rest checked again.
            const int cut = cutEmbedded(at + 3, at + size, frames);
            // The frame around it has lost bytes to the cut, so it may now be incomplete; the next
            // round tests its size and checksum again and waits if need be.
            if (cut == 1)
                continue;
            if (cut < 0)
                break;
            // A damaged frame goes as a whole, so that its body is not mistaken for text or other
            // frames.
            at += size;
            consumed = at;
            continue;
        }
        if ((c == 0x06 || c == 0x15) && acksAnswer) {
            frames.append({Ack, QByteArray(1, char(c))});
            ++at;
            consumed = at;
            continue;
        }
        // Noise is passed over but not consumed, as it may be the first part of a sync, a marker
        // or a start word whose rest is still to come.
        ++at;
    }
    board::DropConsumed(m_buffer, m_fill, consumed);

    // A single ACK or NAK byte takes the default branch: ParseDcolPacket tells it from a packet by
    // its first byte.
    const int result = board::DeliverFrames(frames, verdict, [this](int kind, const QByteArray& f, int* v) {
        switch (kind) {
        case Module: return ParseModuleFrame(f.constData(), int(f.size()), v);
        case Text: return ParseTextReply(f.constData(), int(f.size()), v);
        case Log: return ParseNovatelLog(f.constData(), int(f.size()), v);
        default: return ParseDcolPacket(f.constData(), int(f.size()), v);
        }
    });
    // Runs on every call, even when no frame was cut, since the progress follows the clock and not
    // the answers of the sensor.
    advanceCalibration();
    return result;
}

void G2Zorvent::advanceCalibration()
{
    const bool tilt = m_tiltCalibrating.load() == 1, compass = m_compassCalibrating.load() == 1;
    if (!tilt && !compass)
        return;
    // Whole seconds, and not below 0 should the clock be set back during a calibration.
    const std::int64_t seconds = std::max<std::int64_t>(0, (NowMs() - m_calibrationStart.load()) / 1000);
    // Kept at 100 while the sensor has not yet reported the end.
    if (tilt && seconds * 20 != 0)
        m_tiltPercent = int(std::min<std::int64_t>(100, seconds * 20));
    // The bar is laid out for 140 seconds, against 5 for the tilt: 70 seconds give 50. After 1
    // second the integer division gives 0, which is not stored, so the value set before stays
    // until second 2.
    if (compass && seconds * 100 / 140 != 0)
        m_compassPercent = int(std::min<std::int64_t>(100, seconds * 100 / 140));
}

// ------------------------------------------------------------ module frames

int G2Zorvent::ParseModuleFrame(const char* f, int n, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    if (!f || n < 5 || !marker(f))
        return 0;
    // The XOR runs from the name to the last data byte; the markers, the XOR byte itself and CR LF
    // stay out of it.
    unsigned char x = 0;
    for (int i = 2; i <= n - 4; ++i)
        x ^= static_cast<unsigned char>(f[i]);
    const auto answer = [verdict](int v) {
        *verdict = v;
        return 1;
    };
    // A damaged frame counts as a refusal, whatever its name, so the pending command does not have
    // to wait out its time.
    if (x != u8(f, n - 3))
        return answer(kRefused);
    // Data bytes of the frame (between the length and the XOR).
    const int data = std::max(0, n - 9);
    const auto byte = [&](int i) { return frameByte(f, n, i); };
    // N is the low byte of the length alone and serves to tell the answers apart; data comes from
    // the size of the frame and shows what can be read.
    const int N = int(u8(f, 4));
    const QByteArray name(f + 2, 2);
    const QByteArray pending = PendingCommand();
    const QByteArray sent = moduleName(pending);

    if (name == "VC")
        return answer(parseStatusFrame(f, n));
    if (name == "GC" || name == "GA") {
        if (N != 0) {
            std::lock_guard<std::mutex> g(m_parsedLock);
            // A longer frame is cut to the room of the store and a shorter one leaves zeros behind
            // it, so nothing of the previous frame shows through.
            std::memset(m_moduleFrame, 0, sizeof m_moduleFrame);
            std::memcpy(m_moduleFrame, f, std::size_t(std::min(n, kModuleFrameSize)));
        }
        return answer(kAccepted);
    }
    // Only a request with 31 data bytes is settled here, by the one data byte 2. The request
    // without data is the one for the source table, which ParseTextReply settles at its last line.
    if (name == "GB") {
        if (sent == "GB" && moduleLength(pending) == 31 && N == 1 && byte(6) == 2)
            return answer(kAccepted);
        return 0;
    }
    // Requests with a 0 in their first data byte are answered by this frame; those with a 3 wait
    // for the modem's text line in ParseTextReply.
    if (name == "GQ") {
        if (sent == "GQ" && u8(pending.constData(), 6) == 0)
            return answer(kAccepted);
        return 0;
    }
    if (name == "GK")
        return answer(N == 1 && (byte(6) == 0 || byte(6) == 1) ? kAccepted : kRefused);
    if (name == "GT") {
        if (sent != "GT")
            return 0;
        return answer(data >= 1 && byte(6) == 1 ? kAccepted : kRefused);
    }
    if (name == "GS" || name == "MH" || name == "FJ" || name == "FS" || name == "FD")
        return answer(kAccepted);
    // The verdict is passed on because angle readings and the end of a calibration must not decide
    // a pending command; only the report does.
    if (name == "KB")
        return parseSensorFrame(f, n, verdict);
    if (name == "FM")
        return answer(parseFileTable(f, n));
    if (name == "FC")
        return answer(parseCurrentFile(f, n));
    return 0;
}

// The controller's status (VC): identification, battery and routing.
int G2Zorvent::parseStatusFrame(const char* f, int n)
{
    const int data = std::max(0, n - 9);
    const auto byte = [&](int i) { return frameByte(f, n, i); };
    const int N = int(u8(f, 4));
    if (N == 0)
        return kAccepted;
    // 44 data bytes fill indexes 6 to 49, so the highest field read below, byte 48, is always
    // inside the frame.
    if (N < 44 || data < 44)
        return kRefused;
    // Filled locally and stored in one go under the lock, so a reader that takes the same lock
    // does not meet a half-written status.
    ModuleStatus s;
    std::memcpy(s.serial, f + 7, 7);
    s.serial[7] = '\0';
    // Century and year come as separate bytes: 20 and 24 make 2024.
    s.year = byte(14) * 100 + byte(15);
    s.month = byte(16);
    s.day = byte(17);
    s.firmware = std::uint8_t(byte(19));
    s.hardware = std::uint8_t(byte(20));
    s.role = std::uint8_t(byte(29));
    s.route = std::uint8_t(byte(30));
    s.channel = std::uint8_t(byte(32));
    s.batteryVolts = std::uint8_t(byte(33));
    s.batteryPercent = std::uint8_t(byte(34));
    s.gsmVersion = std::uint8_t(byte(43));
    s.gsmModel = std::uint8_t(byte(45));
    s.power = std::uint8_t(byte(46));
    s.linkRate = std::uint8_t(byte(48));
    {
        std::lock_guard<std::mutex> g(m_parsedLock);
        m_status = s;
    }
    // Volts come in tenths: 74 with 80 percent reads "7.4V (80%)".
    m_Hardware.m_Battery[0] = QString::asprintf("%.1fV (%d%%)", s.batteryVolts / 10.0, int(s.batteryPercent));
    m_Hardware.m_Info[0] = QString::asprintf("%.1f", s.hardware / 10.0);
    m_Hardware.m_Info[1] = QString::asprintf("%.1f", s.firmware / 10.0);
    m_Hardware.m_Info[2] = QString::asprintf("%4d-%02d-%02d", s.year, s.month, s.day);
    m_Hardware.m_Info[3] = QString::fromLatin1(s.serial);
    static const char* const modules[] = {"GM-200 (v%.1f)", "GM-300 (v%.1f)", "GM-46 (v%.1f)",
                                          "GM-46X (v%.1f)", "GM-46P (v%.1f)"};
    // The model counts from 1 and the table from 0: model 3 with version 12 gives "GM-46 (v1.2)".
    // The range test keeps an unknown number from reading past the five entries.
    m_Hardware.m_Info[4] = s.gsmModel >= 1 && s.gsmModel <= 5
                               ? QString::asprintf(modules[s.gsmModel - 1], s.gsmVersion / 10.0)
                               : QStringLiteral("Unknown");
    return kAccepted;
}

// The sensor's answers (KB): the end of a calibration, an angle reading, or
// the calibration report.
int G2Zorvent::parseSensorFrame(const char* f, int n, int* verdict)
{
    const int data = std::max(0, n - 9);
    const auto byte = [&](int i) { return frameByte(f, n, i); };
    const int N = int(u8(f, 4));
    const auto answer = [verdict](int v) {
        *verdict = v;
        return 1;
    };
    // KB frames carry no type of their own; the number of data bytes tells which of the three this
    // is.
    switch (N) {
    case 1:
        m_tiltCalibrating = 0;
        m_compassCalibrating = 0;
        return 0;
    case 8: {
        if (data < 8)
            return 0;
        const QByteArrayView v(f, n);
        // The angles are big-endian hundredths of a degree, unlike the little-endian frame length:
        // 00 7B is 123 and gives 1.23. The Y angle comes first in the frame, each angle behind its
        // sign byte, and the heading last.
        double tiltX = H::ReadUInt16(v, 10, ByteOrder::Big) * 0.01;
        double tiltY = H::ReadUInt16(v, 7, ByteOrder::Big) * 0.01;
        // The two sign bytes mean opposite things.
        if (byte(9) != 0)
            tiltX = -tiltX;
        if (byte(6) == 0)
            tiltY = -tiltY;
        const double heading = H::ReadUInt16(v, 12, ByteOrder::Big) * 0.01;
        StoreSensorTilt(*this, m_Working.m_Position, tiltX, tiltY, heading);
        return 0;
    }
    case 7: {
        if (data < 7)
            return answer(kRefused);
        // The lock is held until the report is complete, so that its eight values belong to one
        // calibration.
        std::lock_guard<RecursiveTimedMutex> g(G2MutexForData());
        int* r = m_TiltCompass.m_Report;
        r[0] = 1;
        r[1] = byte(6) | byte(7) << 8;
        r[2] = byte(8);
        r[3] = byte(9);
        r[4] = 1;
        r[5] = byte(10);
        r[6] = byte(11);
        r[7] = byte(12);
        return answer(kAccepted);
    }
    default:
        return 0;
    }
}

// A page of the memory's file table (FM), in FAT directory entries.
int G2Zorvent::parseFileTable(const char* f, int n)
{
    const int data = std::max(0, n - 9);
    // Whole entries only, and only those the frame holds.
    const int declared = int(u8(f, 4) | u8(f, 5) << 8) / kFatEntry;
    const int entries = std::min(declared, data / kFatEntry);
    int added = 0;
    // Held over the whole page, because the list is searched for duplicates and added to in the
    // same loop.
    std::lock_guard<RecursiveTimedMutex> g(G2MutexForData());
    for (int i = 0; i < entries; ++i) {
        const char* e = f + 6 + i * kFatEntry;
        // Bit 0x08 marks a volume label and is also set in the 0x0F of a long-name part, so one
        // test covers both.
        const unsigned first = u8(e, 0), attributes = u8(e, 11);
        // Free slots, the end mark, volume labels and long-name parts
        // name no file.
        if (first == 0x00 || first == 0xE5 || (attributes & 0x08))
            continue;
        const QString base = QString::fromLatin1(e, 8).trimmed();
        const QString ext = QString::fromLatin1(e + 8, 3).trimmed();
        G2DataFile file;
        file.m_Name = ext.isEmpty() ? base : base + u'.' + ext;
        // A name already listed ends the page with a refusal, as when the same page comes twice.
        // Entries added before it stay in the list.
        for (int k = 0; k < m_FileList.GetFileCount(); ++k)
            if (m_FileList.GetFile(k)->m_Name == file.m_Name)
                return kRefused;
        const unsigned time = u8(e, 14) | u8(e, 15) << 8;
        const unsigned date = u8(e, 16) | u8(e, 17) << 8;
        // FAT packs the date as 7 bits of year from 1980, 4 of month and 5 of day, and the time as
        // 5 bits of hour, 6 of minute and 5 of double seconds. 0x5A21 is 2025-01-01 and 0x6B2F is
        // 13:25:30.
        file.m_DateTime = G2DateTime(int(date >> 9) + 1980, int((date >> 5) & 0x0F), int(date & 0x1F),
                                     int(time >> 11), int((time >> 5) & 0x3F), int(time & 0x1F) * 2);
        const std::uint32_t size = H::ReadUInt32(QByteArrayView(e, kFatEntry), 28, ByteOrder::Little);
        // Kept in KB and rounded: a file below 512 bytes shows as 0.
        file.m_Size = int(std::lround(size / 1024.0));
        m_FileList.AddFile(file);
        ++added;
    }
    return added > 0 ? kAccepted : kRefused;
}

// The file being recorded (FC), or the answer to a log-file command.
int G2Zorvent::parseCurrentFile(const char* f, int n)
{
    const int data = std::max(0, n - 9);
    const auto byte = [&](int i) { return frameByte(f, n, i); };
    const int N = int(u8(f, 4));
    // With 21 data bytes this is the recording state. The name is taken only when byte 14 is 1;
    // otherwise an empty one is stored, which replaces the name of a finished recording.
    if (N == 21 && data >= 21) {
        QString current;
        if (byte(14) == 1) {
            current = H::ExtractString(QByteArrayView(f, n), 6, 8);
            while (current.endsWith(u' '))
                current.chop(1);
        }
        std::lock_guard<std::mutex> g(m_parsedLock);
        m_currentFile = current;
        return kAccepted;
    }
    return N == 1 && byte(6) == 0 ? kAccepted : kRefused;
}

// --------------------------------------------------------------- text lines

int G2Zorvent::ParseTextReply(const char* bytes, int length, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    if (!bytes || length <= 0)
        return 0;
    const QByteArray line(bytes, length);
    const QString s = QString::fromLatin1(line);
    const QByteArray pending = PendingCommand();
    const QByteArray sent = moduleName(pending);
    int result = 0;
    const auto answer = [&](int v) {
        *verdict = v;
        result = 1;
    };
    if (sent == "GQ" && u8(pending.constData(), 6) == 3 && s.contains(u"+CSQ: ")) {
        QString t = s;
        // The colon becomes a comma so that the number behind it is a field of its own. A value of
        // 33 or more, or none, leaves the command waiting.
        t.replace(u':', u',');
        int level = 0;
        if (H::GetFieldInt(t.trimmed(), 2, &level) == 1 && level < 33)
            answer(kAccepted);
    }
    // The table comes as many lines: the STR entries are collected one by one and give no verdict,
    // and only the end line settles the command.
    if (sent == "GB" && moduleLength(pending) == 0) {
        if (line.startsWith("STR;")) {
            G2DataNTRIPMountpoint m;
            if (G2Internet::ParseSourcetableEntry(s.trimmed(), &m) == 1)
                m_Sourcetable.AddMountpoint(std::move(m));
        }
        if (line.contains("ENDSOURCETABLE"))
            answer(kAccepted);
    }
    if (line.startsWith("<OK") || line.startsWith('#')) {
        if (pending.startsWith("log versiona")) {
            if (line.startsWith("#VERSIONA"))
                answer(kAccepted);
        }
        static const char* const commands[] = {"unlogall", "log",     "fix",       "interfacemode", "elevationcutoff",
                                               "sbascontrol", "assignall", "dgpstxid", "com"};
        // The pending command is matched by its beginning, so "com" covers any port number and
        // "log" also takes in "log versiona", which either the "<OK" or its "#VERSIONA" line
        // settles.
        if (line.contains("<OK"))
            for (const char* c : commands)
                if (pending.startsWith(c)) {
                    answer(kAccepted);
                    break;
                }
    }
    if (line.contains("<ERROR:Invalid Message ID") && !pending.startsWith("$$"))
        answer(kRefused);
    // Satellite sentences are read when the line was no answer. In "$GPGSV" the type stands at
    // index 3, behind the "$" and two talker letters. They leave the result at 0.
    if (result == 0 && line.startsWith('$')) {
        const QString sentence = s.trimmed();
        const qsizetype gsv = sentence.indexOf(u"GSV");
        if (gsv == 3 || gsv == 4)
            m_Working.m_Satellites.ParseGsv(this, sentence);
        else if (sentence.indexOf(u"GSA") == 3)
            m_Working.m_Satellites.ParseGsa(this, sentence, 0);
    }
    return result;
}

// ------------------------------------------------------------- NovAtel logs

int G2Zorvent::ParseNovatelLog(const char* bytes, int length, int*)
{
    if (!bytes || length < 5)
        return 0;
    novatel::BinaryFrame f;
    if (!novatel::ReadFrame(QByteArrayView(bytes, length), &f))
        return 0;
    // Logs come unasked in the stream, so every path returns 0 and the verdict is left alone.
    // StoreBoardLog writes the values into m_Working and names the log it took; the switch then
    // decides what to publish.
    switch (board::StoreBoardLog(f, antennaHeight(1), m_Working)) {
    case novatel::kMsgBestPos:
        ReleaseUnusedTilt(*this, m_Working.m_Position);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
        m_Working.m_Satellites.EndEpoch();
        return 0;
    case novatel::kMsgPsrDop: PublishPosition(G2NewPosition, G2NoticeIfNew); return 0;
    case novatel::kMsgBaselineXyz: PublishPosition(G2KeepPosition, G2NoticeIfNew); return 0;
    default: break;
    }
    novatel::RefStationInfo r;
    if (f.messageId != novatel::kMsgRefStationInfo || !novatel::DecodeRefStationInfo(f, &r))
        return 0;
    G2DataCorrection& c = m_Working.m_Correction;
    // With the low bit of the status word set, the station known so far is cleared and the data of
    // this log is not taken over.
    if (H::ReadUInt32(f.body, 32, ByteOrder::Little) & 1u) {
        c.Reset();
        return 0;
    }
    c.m_RefPos.m_Lat = r.latitude;
    c.m_RefPos.m_Lon = r.longitude;
    c.m_RefPos.m_Height = r.height;
    c.m_Format = formatOfStationType(r.stationType);
    c.m_StationId = H::ExtractString(f.body, 40, 8);
    c.m_RefAntenna = r.antennaType;
    return 0;
}

// ---------------------------------------------------- data-collector packets

int G2Zorvent::ParseDcolPacket(const char* bytes, int length, int* verdict)
{
    int ignored = kNoReply;
    if (!verdict)
        verdict = &ignored;
    if (!bytes || length < 1)
        return 0;
    const unsigned first = u8(bytes, 0);
    // Anything but 0x02 is a single answer byte: 0x06 accepts, and every other value, 0x15 among
    // them, refuses.
    if (first == 0x06 || first != 0x02) {
        *verdict = first == 0x06 ? kAccepted : kRefused;
        return 1;
    }
    const QByteArrayView p(bytes, length);
    // The size must match the length byte exactly, so the fixed offsets below can be judged by
    // length alone.
    if (length < 6 || int(u8(bytes, 3)) + 6 != length || H::VerifyChecksum(p, length) != 1)
        return 0;
    switch (u8(bytes, 2)) {
    case 0x07:
        *verdict = kAccepted;
        return 1;
    case 0x4B:
        // The port byte lies in the data.
        if (length < 13) {
            *verdict = kRefused;
            return 1;
        }
        // The data ends at length - 3, so byte 10 needs the 13 bytes tested above. Ports count
        // from 1 in the packet and from 0 here: 2 is stored as 1.
        m_boardPort = int(u8(bytes, 10)) - 1;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        *verdict = kAccepted;
        return 1;
    case 0x40:
        // A GSOF report may spread over several packets; m_gsofPages holds its pages between
        // calls. They are unasked data and so give no verdict.
        board::TakeGsofPage(*this, m_gsofPages, p, antennaHeight(1));
        return 0;
    default:
        return 0;
    }
}
