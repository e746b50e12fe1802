/*
 * Turns driver settings and profile texts into the byte payloads of the receiver's commands, and
 * wraps a payload into a checksummed frame. The setup payloads for plain, rover and base start
 * from one zero-filled block with a common six-byte head, then write numbers and texts at fixed
 * little-endian offsets. A text that does not fit leaves its name in the Payload, so a caller has
 * to test ok() before sending the bytes through BuildFrame. Nothing here keeps state between
 * calls, so each result depends on the arguments alone.
 */
#include "gnss/drivers/keyvalue/G2KQGEOFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"

namespace kqgeo {

namespace {

using H = G2BaseHelpers;
constexpr ByteOrder kLE = ByteOrder::Little;

// Copies the bit pattern instead of converting the value, so 1.0f goes out as 0x3F800000, low byte
// first.
void putFloat(QByteArray& b, int at, float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    H::WriteUInt32(b, at, bits, kLE);
}

// Fixed-width text: zero-filled; exactly the width leaves no terminator. A
// longer text is refused, never cut: a cut password or mountpoint would
// fail later at the caster with nothing to tell why.
bool putText(Payload& out, int at, int width, const char* text, const char* name)
{
    // A null pointer counts as an empty text. The scan stops at 512, far above the widest field
    // (31), so an unterminated or huge text still ends up as too long.
    const std::size_t n = text ? ::strnlen(text, 512) : 0;
    if (n > std::size_t(width)) {
        // Only the first misfit is named; later ones leave that name in place, so the user is told
        // about one setting at a time.
        if (out.tooLong.isEmpty())
            out.tooLong = QString::fromLatin1(name);
        return false;
    }
    if (n > 0)
        std::memcpy(out.bytes.data() + at, text, n);
    return true;
}

// Common start of the setup payloads: byte 0 stays zero, byte 1 holds the elevation code and bytes
// 2 to 5 the antenna height. The size must be at least 6, and the callers' own fields begin at
// offset 6.
Payload head(int size, const Shared& s)
{
    Payload p;
    p.bytes = QByteArray(size, '\0');
    p.bytes[1] = char(s.elevationCode);
    putFloat(p.bytes, 2, s.antennaHeight);
    return p;
}

} // namespace

// Example: the bytes 01 02 03 give the words 0x0201 and 0x0300, the sum 0x0501 and the result
// 0xFAFE.
std::uint16_t FrameChecksum(QByteArrayView bytes)
{
    std::uint32_t sum = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 1 < n; i += 2)
        sum += std::uint32_t(b[i]) | (std::uint32_t(b[i + 1]) << 8);
    if (i < n)
        sum += std::uint32_t(b[i]) << 8;
    // Carries above 16 bits are added back at the low end. It loops because that addition can
    // carry again: 0x1FFFF folds to 0x10000, then to 1.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum & 0xFFFF);
}

QByteArray BuildFrame(int command, QByteArrayView payload)
{
    if (payload.size() > kMaxPayload)
        return {};
    QByteArray f("$$KQ1", 5);
    f.append(char(command & 0xFF));
    // The five-byte tag and the command byte put the length at offset 6 and the payload at 8. This
    // write and the checksum write both start at the current end of the array, so they rely on the
    // helper extending it. The checksum covers everything before it, tag and length included.
    H::WriteUInt16(f, 6, unsigned(payload.size()), kLE);
    f.append(payload.data(), payload.size());
    H::WriteUInt16(f, f.size(), FrameChecksum(f), kLE);
    return f;
}

// With whole degrees the limits fall between integers: 7 gives 5, 8 and 12 give 10, 13 gives 15.
int ElevationMaskCode(int degrees)
{
    return degrees < 7.5 ? 5 : degrees < 12.5 ? 10 : 15;
}

int RoverLinkCode(int mode)
{
    return mode == 2 ? 2 : (mode == 8 || mode == 1024) ? 0 : 1;
}

// Differs from the rover's table for mode 1024, which is 0 there but 1 here.
int BaseLinkCode(int mode)
{
    return mode == 2 ? 2 : mode == 8 ? 0 : 1;
}

int RoverFormatCode(int message)
{
    switch (message) {
    case 1: return 1;
    case 4: return 2;
    case 8:
    case 4096: return 3;
    default: return 0;
    }
}

// The base numbering is not the rover's: message 1 is 2 here and 1 there, and 8 and 4096, which
// share 3 for a rover, are 4 and 6 here. The two tables cannot be merged.
int BaseFormatCode(int message)
{
    switch (message) {
    case 1: return 2;
    case 4: return 3;
    case 8: return 4;
    case 4096: return 6;
    case 8192: return 0;
    case 16384: return 5;
    default: return 1;
    }
}

// An unlisted format gives an empty array, whose constData() still points at a terminator, so the
// payload's format field stays zero.
QByteArray FormatText(int format)
{
    switch (format) {
    case 1: return "RTCM 2";
    case 2: return "RTCM 3";
    case 4:
    case 8:
    case 4096: return "CMR";
    default: return {};
    }
}

Payload PlainPayload(const Shared& s)
{
    return head(6, s);
}

// The fields adjoin without gaps, for example 38 + 16 = 54 for the port and 161 + 21 = 182 for the
// end. Changing one width moves every later offset and the total size.
Payload RoverNtripPayload(const Shared& s, const structProfileG2& p, int format, bool full)
{
    Payload out = head(182, s);
    out.bytes[6] = char(s.roverLink);
    const QByteArray text = FormatText(format);
    putText(out, 77, 21, text.constData(), "format");
    if (!full)
        return out;
    const auto& g = p.Mobile.GSM;
    putText(out, 7, 31, g.APN, "GSM.APN");
    putText(out, 38, 16, p.NTRIP.IPAddress, "NTRIP.IPAddress");
    H::WriteUInt16(out.bytes, 54, p.NTRIP.Port, kLE);
    putText(out, 56, 21, p.NTRIP.CasterMountpoint, "NTRIP.CasterMountpoint");
    putText(out, 98, 21, p.NTRIP.Username, "NTRIP.Username");
    putText(out, 119, 21, p.NTRIP.Password, "NTRIP.Password");
    putText(out, 140, 21, g.Username, "GSM.Username");
    putText(out, 161, 21, g.Password, "GSM.Password");
    return out;
}

Payload RoverRadioPayload(const Shared& s, const structProfileG2& p, bool withTexts)
{
    Payload out = head(115, s);
    // Here the format comes first and the link second, while the NTRIP payload has the link at
    // offset 6.
    out.bytes[6] = char(s.roverFormat);
    out.bytes[7] = char(s.roverLink);
    out.bytes[8] = char(s.channel & 0xFF);
    out.bytes[9] = char(s.power & 0xFF);
    // Logging sits behind the last text field (93 + 21 = 114), so it is set before the early
    // return and reaches the receiver with or without texts.
    out.bytes[114] = char(s.logging & 0xFF);
    if (!withTexts)
        return out;
    const auto& g = p.Mobile.GSM;
    putText(out, 10, 31, g.APN, "GSM.APN");
    putText(out, 41, 16, p.NetServer.IPAddress, "NetServer.IPAddress");
    H::WriteUInt16(out.bytes, 57, p.NetServer.Port, kLE);
    putText(out, 59, 13, p.NetServer.BaseID, "NetServer.BaseID");
    putText(out, 72, 21, g.Username, "GSM.Username");
    putText(out, 93, 21, g.Password, "GSM.Password");
    return out;
}

Payload BasePayload(const Shared& s, const structProfileG2& p, double latitude, double longitude, double height,
                    bool withTexts)
{
    Payload out = head(126, s);
    H::WriteDouble(out.bytes, 6, latitude, kLE);
    H::WriteDouble(out.bytes, 14, longitude, kLE);
    // The antenna height is added to the given height, so 100.0 with a 2.0 antenna is sent as
    // 102.0. The head carries the same antenna height separately.
    H::WriteDouble(out.bytes, 22, height + double(s.antennaHeight), kLE);
    out.bytes[30] = char(s.baseFormat);
    out.bytes[31] = char(s.baseLink);
    out.bytes[32] = char(s.channel & 0xFF);
    out.bytes[33] = char(s.power & 0xFF);
    out.bytes[125] = char(s.logging & 0xFF);
    if (!withTexts)
        return out;
    const auto& g = p.Mobile.GSM;
    putText(out, 34, 31, g.APN, "GSM.APN");
    putText(out, 65, 16, p.NetServer.IPAddress, "NetServer.IPAddress");
    H::WriteUInt16(out.bytes, 81, p.NetServer.Port, kLE);
    putText(out, 83, 21, g.Username, "GSM.Username");
    putText(out, 104, 21, g.Password, "GSM.Password");
    return out;
}

// Has no common head: the APN starts at offset 0. The caster's address and login are included but
// no mountpoint.
Payload SourcetablePayload(const structProfileG2& p)
{
    Payload out;
    out.bytes = QByteArray(133, '\0');
    const auto& g = p.Mobile.GSM;
    putText(out, 0, 31, g.APN, "GSM.APN");
    putText(out, 31, 16, p.NTRIP.IPAddress, "NTRIP.IPAddress");
    H::WriteUInt16(out.bytes, 47, p.NTRIP.Port, kLE);
    putText(out, 49, 21, p.NTRIP.Username, "NTRIP.Username");
    putText(out, 70, 21, p.NTRIP.Password, "NTRIP.Password");
    putText(out, 91, 21, g.Username, "GSM.Username");
    putText(out, 112, 21, g.Password, "GSM.Password");
    return out;
}

// Only the first four of the 23 bytes are filled; the rest stay zero.
Payload AntennaPayload(float antennaHeight)
{
    Payload out;
    out.bytes = QByteArray(23, '\0');
    putFloat(out.bytes, 0, antennaHeight);
    return out;
}

QList<QByteArray> Credentials(const structProfileG2& p)
{
    QList<QByteArray> out;
    for (const char* t : {p.NTRIP.Username, p.NTRIP.Password, p.Mobile.GSM.Username, p.Mobile.GSM.Password})
        if (t[0] != 0)
            out.append(QByteArray(t));
    return out;
}

QString BatteryFromMillivolts(std::uint32_t millivolts)
{
    // Linear from 6300 mV (0 %) to 8400 mV (100 %), 21 mV a percent, so 7350 gives "50%".
    // Converting to double before subtracting keeps a reading below 6300 negative, where unsigned
    // arithmetic would wrap to a huge value.
    const double percent = std::clamp((double(millivolts) - 6300.0) / 21.0, 0.0, 100.0);
    return QString::asprintf("%.0f%%", percent);
}

QString BatteryFromPercent(int percent)
{
    return QString::asprintf("%d%%", std::clamp(percent, 0, 100));
}

} // namespace kqgeo
