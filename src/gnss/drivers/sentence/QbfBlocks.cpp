/*
 * Decodes one binary block at a time into the driver's working data. Decode checks the frame, cuts
 * it to the length its header states and picks a decoder by block number; that decoder tests the
 * size it needs and then writes through the Sink. The Sink also carries values from one block to
 * the next, such as the last correction count that pvtGeodetic compares with the count kept by
 * inputLink or block 5919. Options switches off blocks that a receiver generation does not use,
 * which then return Ignored. An end-of-epoch block is passed on through EndOfEpoch.
 */
#include "gnss/drivers/sentence/QbfBlocks.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2DataSatellite.h"
#include "gnss/core/G2Texts.h"

namespace qbf {

namespace {

using H = G2BaseHelpers;
constexpr ByteOrder kLe = ByteOrder::Little;

// These readers take offsets from the first sync byte, so the fields behind the header start at
// 14. They rely on the decoder having checked the size first.
unsigned u1(QByteArrayView b, qsizetype at) { return H::ReadUInt8(b, at); }
int i1(QByteArrayView b, qsizetype at) { return static_cast<signed char>(H::ReadUInt8(b, at)); }
unsigned u2(QByteArrayView b, qsizetype at) { return H::ReadUInt16(b, at, kLe); }
int i2(QByteArrayView b, qsizetype at) { return H::ReadInt16(b, at, kLe); }
std::uint32_t u4(QByteArrayView b, qsizetype at) { return H::ReadUInt32(b, at, kLe); }
// The four bytes are reinterpreted as an IEEE float and then widened; a numeric conversion of the
// integer would give a different value.
double f4(QByteArrayView b, qsizetype at) { return std::bit_cast<float>(H::ReadUInt32(b, at, kLe)); }
double f8(QByteArrayView b, qsizetype at) { return H::ReadDouble(b, at, kLe); }
// The receiver writes its do-not-use value as a float: compare at that width.
bool doNotUse(double v) { return float(v) == float(kDoNotUseFloat); }

// count sub-blocks of length bytes from offset, each at least need bytes.
bool subBlocksFit(QByteArrayView b, qsizetype offset, unsigned count, unsigned length, unsigned need)
{
    // With no sub-blocks the stated length does not matter and may even be 0.
    if (count == 0)
        return true;
    if (length < need)
        return false;
    // The product is formed in qsizetype. Ten sub-blocks of 8 bytes from offset 16 need a block of
    // at least 96 bytes.
    return offset + qsizetype(count) * qsizetype(length) <= b.size();
}

int solutionType(unsigned mode)
{
    // Bit 7 overrides the mode in the low four bits: 0x04 is RTK fixed, but 0x84 gives no
    // solution.
    if (mode & 0x80)
        return G2SolNone;
    switch (mode & 0x0F) {
    case 1:
    case 3: return G2SolAutonomous;
    case 2: return G2SolDifferential;
    case 4: return G2SolRtkFixed;
    case 5: return G2SolRtkFloat;
    case 6: return G2SolType64;
    case 9: return G2SolGroup1c;
    case 10: return G2SolGroup1b;
    default: return G2SolNone;
    }
}

Result pvtGeodetic(QByteArrayView b, const Options& o, Sink& s)
{
    // The last field read is the two-byte seed word at 86, hence 88.
    if (b.size() < 88)
        return Result::Dropped;
    G2Data& w = s.Work();
    G2DataPosition& p = w.m_Position;
    G2DataCorrection& c = w.m_Correction;
    p.m_SolutionType = solutionType(u1(b, 14));
    G2DateTime t;
    // The time of week is in milliseconds and is cut to whole seconds: 345600250 gives 345600.
    H::GpsTimeToDate(t, int(u2(b, 12)), u4(b, 8) / 1000);
    p.SetTime(t, 2);
    p.m_Geod.m_Lat = f8(b, 16) * o.degreesPerRadian;
    p.m_Geod.m_Lon = f8(b, 24) * o.degreesPerRadian;
    p.m_Geod.m_Height = f8(b, 32);
    p.m_AntennaHeight = s.AntennaHeight();
    p.m_AntennaHeightType = 1;
    const double vn = f4(b, 44), ve = f4(b, 48);
    p.m_Speed = std::sqrt(vn * vn + ve * ve);
    const double course = f4(b, 56);
    // Without a course the receiver sends the do-not-use value, which must not be stored as an
    // angle.
    p.m_Course = doNotUse(course) ? 0.0 : course;
    const unsigned age = u2(b, 78);
    // Hundredths of a second: 250 gives 2.5. The value 65535 means no age and is stored as -1.
    c.m_Age = age == 65535 ? -1.0 : age * 0.01;
    if (s.DataLinkUp() && (!o.statusOnlyForRover || s.Rover())) {
        const unsigned count = unsigned(c.m_Received);
        // Data counts as arriving when the counter grew since the previous position: from 120 to
        // 125 is receiving, 120 again is idle. The new count is stored even when lower, so after a
        // counter restart the comparison goes on from the smaller number.
        c.m_Status = count > s.lastCorrectionCount ? QStringLiteral("Receiving data") : o.idleLinkText;
        s.lastCorrectionCount = count;
    }
    // Filled before PositionDecoded is called, because that hook may expect to find the new fix
    // here.
    s.lastFix.m_Lat = p.m_Geod.m_Lat;
    s.lastFix.m_Lon = p.m_Geod.m_Lon;
    s.lastFix.m_Height = p.m_Geod.m_Height;
    s.PositionDecoded();
    const unsigned seed = u2(b, 86);
    // The top three bits are the kind and the low twelve the age; bit 12 is not used. 0x400A gives
    // kind 2 and age 10. Kind 0 has no age, so 0 is stored.
    w.m_LBand.m_SeedKind = int(seed >> 13);
    w.m_LBand.m_SeedAge = w.m_LBand.m_SeedKind == 0 ? 0.0 : double(seed & 0xFFF);
    return Result::Decoded;
}

Result usedSatellites(QByteArrayView b, Sink& s)
{
    if (b.size() < 16)
        return Result::Dropped;
    const unsigned n = u1(b, 14), len = u1(b, 15);
    if (!subBlocksFit(b, 16, n, len, 1))
        return Result::Dropped;
    // The block was checked with its full count; only the copying is cut to the size of the id
    // table.
    const int kept = std::min<int>(int(n), kMaxPvtSatellites);
    for (int i = 0; i < kept; ++i) {
        const unsigned number = u1(b, 16 + qsizetype(i) * len);
        if (number != 62)
            s.pvtSatelliteIds[i] = int(number);
    }
    s.pvtSatelliteCount = kept;
    return Result::Decoded;
}

Result satVisibility(QByteArrayView b, Sink& s)
{
    if (b.size() < 16)
        return Result::Dropped;
    const unsigned n = u1(b, 14), len = u1(b, 15);
    if (!subBlocksFit(b, 16, n, len, 6))
        return Result::Dropped;
    G2DataSatelliteList& list = s.Work().m_Satellites;
    // The block replaces the whole list, and it is emptied only after the size checks, so a
    // dropped block leaves the old satellites in place.
    list.RemoveSystem(G2SysAll);
    for (unsigned i = 0; i < n; ++i) {
        const qsizetype at = 16 + qsizetype(i) * len;
        G2DataSatellite sat;
        sat.m_Prn = int(u1(b, at));
        // Hundredths of a degree cut to whole degrees: 12345 gives 123. The signed elevation is
        // cut towards zero, so -50 gives 0.
        sat.m_Azimuth = int(u2(b, at + 2)) / 100;
        sat.m_Elevation = i2(b, at + 4) / 100;
        list.AddOrUpdate(sat, 0);
    }
    return Result::Decoded;
}

// Channels vary in size: each has l1 bytes followed by its own n2 state sub-blocks of l2 bytes.
// With l1 = 12, l2 = 8 and n2 = 2 the next channel starts 28 bytes further on.
Result channelStatus(QByteArrayView b, Sink& s)
{
    if (b.size() < 20)
        return Result::Dropped;
    const unsigned n1 = u1(b, 14), l1 = u1(b, 15), l2 = u1(b, 16);
    // Walk the channels once to see that each one and its state sub-blocks
    // lie inside the block: a bad count drops the block, list untouched.
    if (n1 > 0 && l1 < 10)
        return Result::Dropped;
    qsizetype at = 20;
    for (unsigned i = 0; i < n1; ++i) {
        if (at + qsizetype(l1) > b.size())
            return Result::Dropped;
        // Byte 9 of the channel holds its sub-block count, which is why l1 must be at least 10.
        // The state word read later ends at byte 6, hence the minimum for l2.
        const unsigned n2 = u1(b, at + 9);
        if (n2 > 0 && l2 < 6)
            return Result::Dropped;
        at += qsizetype(l1) + qsizetype(n2) * l2;
        if (at > b.size())
            return Result::Dropped;
    }
    G2DataSatelliteList& list = s.Work().m_Satellites;
    list.RemoveSystem(G2SysAll);
    // The second walk repeats the steps of the first and needs no checks of its own; a change to
    // one must be made in both.
    at = 20;
    for (unsigned i = 0; i < n1; ++i) {
        const unsigned n2 = u1(b, at + 9);
        if (n2 > 0) {
            // Only the first state sub-block of a channel is read; a channel without any is left
            // out of the list.
            const qsizetype state = at + l1;
            G2DataSatellite sat;
            MapSatellite(int(u1(b, at)), &sat.m_Prn, &sat.m_System);
            sat.m_Azimuth = int(u2(b, at + 4) & 0x1FF);
            sat.m_Elevation = i1(b, at + 8);
            const unsigned pvt = u2(b, state + 4);
            // The word holds eight two-bit fields, and a 2 in any of them marks the satellite as
            // used. 0x0008 has 2 in the second field, so it counts.
            for (int f = 0; f < 8; ++f)
                if (((pvt >> (2 * f)) & 3) == 2)
                    sat.m_Used = 1;
            const bool healthy = (u2(b, at + 6) & 3) == 1;
            // Nine bits can hold up to 511, so the test below 360 sorts out values that are no
            // azimuth; a negative elevation such as -128 is sorted out as well.
            if (u1(b, state) == 0 && healthy && sat.m_Elevation >= 0 && sat.m_Azimuth < 360)
                list.AddOrUpdate(sat, 0);
        }
        list.m_SatsTracked = 0;
        at += qsizetype(l1) + qsizetype(n2) * l2;
    }
    return Result::Decoded;
}

Result posCart(QByteArrayView b, Sink& s)
{
    // The satellite count in byte 98 is the last field read.
    if (b.size() < 99)
        return Result::Dropped;
    G2Data& w = s.Work();
    G2DataPosition& p = w.m_Position;
    const double x = f8(b, 40), y = f8(b, 48), z = f8(b, 56);
    // xx xy xz yy yz zz in the row-by-row matrix; the lower half stays 0.
    static constexpr int kCells[6] = {0, 1, 2, 4, 5, 8};
    // The block stores the diagonal first (64, 68, 72) and then xy, xz, yz (76, 80, 84). The
    // offsets are rearranged here to follow kCells.
    const double cov[6] = {f4(b, 64), f4(b, 76), f4(b, 80), f4(b, 68), f4(b, 84), f4(b, 72)};
    // x stands for the whole vector. Vector, matrix and length are cleared together, so no part of
    // an earlier baseline remains.
    if (doNotUse(x)) {
        std::fill(std::begin(p.m_Baseline), std::end(p.m_Baseline), 0.0);
        std::fill(std::begin(p.m_BaselineMatrix), std::end(p.m_BaselineMatrix), 0.0);
        w.m_Correction.ClearBaselineLength();
    } else {
        p.m_Baseline[0] = x;
        p.m_Baseline[1] = y;
        p.m_Baseline[2] = z;
        for (int i = 0; i < 6; ++i)
            p.m_BaselineMatrix[kCells[i]] = cov[i];
        w.m_Correction.SetBaselineLength(x, y, z);
    }
    // The dilution values come in hundredths: 150 gives 1.5.
    w.m_Satellites.m_Pdop = u2(b, 88) * 0.01;
    w.m_Satellites.m_Hdop = u2(b, 90) * 0.01;
    w.m_Satellites.m_Vdop = u2(b, 92) * 0.01;
    const unsigned used = u1(b, 98);
    // 255 means the number is not known and is shown as 0.
    w.m_Satellites.m_SatsUsed = used == 255 ? 0 : int(used);
    return Result::Decoded;
}

Result asciiIn(QByteArrayView b, Sink& s)
{
    if (b.size() < 20)
        return Result::Dropped;
    const unsigned n = u2(b, 18);
    // The text starts at 80, and its length at 18 is tested before any of it is read.
    if (80 + qsizetype(n) > b.size())
        return Result::Dropped;
    const QString text = H::ExtractString(b, 80, int(n));
    QString& status = s.Work().m_Correction.m_Status;
    if (text.contains(QLatin1String("+MIPOPEN: 1,1,"))) {
        status = QStringLiteral("Connection established");
    } else if (text.contains(QLatin1String("+MIPSTAT: 1,"))) {
        status = QStringLiteral("Connection terminated");
        // The driver is told as well, since the status text alone would not let it react to the
        // closed link. Other modem texts leave the status alone.
        s.ServerLinkClosed();
    }
    return Result::Decoded;
}

Result inputLink(QByteArrayView b, Sink& s)
{
    if (b.size() < 16)
        return Result::Dropped;
    const unsigned n = u1(b, 14), len = u1(b, 15);
    if (!subBlocksFit(b, 16, n, len, 20))
        return Result::Dropped;
    for (unsigned i = 0; i < n; ++i) {
        const qsizetype at = 16 + qsizetype(i) * len;
        const unsigned type = u1(b, at + 1);
        // Only connections of types 96 to 99 set the correction count; if several are listed, the
        // last one stays. The 32-bit counter is limited because m_Received is an int.
        if (type >= 96 && type <= 99)
            s.Work().m_Correction.m_Received = int(std::min<std::uint32_t>(u4(b, at + 16), INT32_MAX));
    }
    return Result::Decoded;
}

Result lbandTracker(QByteArrayView b, Sink& s)
{
    if (b.size() < 15)
        return Result::Dropped;
    // A block without trackers may be as short as 15 bytes; it counts as decoded and leaves the
    // earlier values.
    if (u1(b, 14) == 0)
        return Result::Decoded;
    // The fields sit at fixed offsets, so just the first tracker is read, and its lock time ends
    // at byte 38.
    if (b.size() < 38)
        return Result::Dropped;
    G2DataLBandInfo& l = s.Work().m_LBand;
    const double frequency = u4(b, 16);
    const double offset = f4(b, 24);
    l.m_Frequency = frequency;
    l.m_BaudRate = int(u2(b, 20));
    // The nominal frequency corrected by the measured offset, or the nominal one alone while no
    // offset is known.
    l.m_Frequency2 = doNotUse(offset) ? frequency : frequency + offset;
    l.m_CN0 = u2(b, 28) * 0.01;
    static const char* const kStates[] = {"Idle", "Searching", "Frame Searching", "Locked"};
    const unsigned state = u1(b, 34);
    l.m_TrackingState = QString::fromLatin1(state < 4 ? kStates[state] : "Error");
    l.m_LockTime = u2(b, 36);
    // lbandDecoder writes the real status into the same field, so this text only fills it while it
    // is empty.
    if (l.m_ServiceStatus1.isEmpty())
        l.m_ServiceStatus1 = G2Text(26745);
    return Result::Decoded;
}

Result lbandDecoder(QByteArrayView b, Sink& s)
{
    if (b.size() < 68)
        return Result::Dropped;
    G2DataLBandInfo& l = s.Work().m_LBand;
    static const char* const kStates[] = {"No signal", "Searching", "Locked"};
    const unsigned state = u1(b, 16);
    // State 2 with access byte 1 reads "Locked - Access enabled"; a state above 2 reads "Error".
    l.m_ServiceStatus1 = QStringLiteral("%1 - %2")
                             .arg(QLatin1String(state < 3 ? kStates[state] : "Error"),
                                  QLatin1String(u1(b, 17) == 1 ? "Access enabled" : "Access disabled"));
    const int year = i1(b, 44), month = i1(b, 45), day = i1(b, 46);
    // -128 is the signed byte's do-not-use value. If any part has it, a fixed date in 2000 is
    // stored; otherwise the year counts from 2000, so 30 means 2030.
    if (year == -128 || month == -128 || day == -128)
        l.m_Expiry1 = G2DateTime(2000, 1, 1, 0, 0, 0);
    else
        l.m_Expiry1 = G2DateTime(2000 + year, month, day, 0, 0, 0);
    l.m_ServiceName = H::ExtractString(b, 48, 20);
    return Result::Decoded;
}

// Entries 0 and 1 of the receiver's batteries; further entries are not shown.
Result batteryStatus(QByteArrayView b, Sink& s)
{
    if (b.size() < 16)
        return Result::Dropped;
    // Cut to two before the size check, so only the entries that are read have to fit. They start
    // at 20, not directly behind the count and length.
    const unsigned n = std::min(u1(b, 14), 2u), len = u1(b, 15);
    if (!subBlocksFit(b, 20, n, len, 2))
        return Result::Dropped;
    for (unsigned i = 0; i < n; ++i) {
        const qsizetype at = 20 + qsizetype(i) * len;
        const unsigned charge = u1(b, at), status = u1(b, at + 1);
        QString text;
        // Bit 0 says the battery is present and bit 2 that it is in use: charge 80 with status 5
        // gives "80% - In Use". A charge of 255 is unknown and leaves the percentage out.
        if (!(status & 1)) {
            text = QStringLiteral("Not Present");
        } else {
            if (charge != 255)
                text = QString::asprintf("%u%%", charge);
            if (status & 4)
                text += QStringLiteral(" - In Use");
        }
        s.Hardware().m_Battery[i] = text;
    }
    return Result::Decoded;
}

Result receiverSetup(QByteArrayView b, Sink& s)
{
    // Three texts of 20 bytes each; the last one starts at 196 and ends at 216.
    if (b.size() < 216)
        return Result::Dropped;
    G2DataHardware& h = s.Hardware();
    h.m_Info[0] = H::ExtractString(b, 176, 20);
    h.m_Info[1] = H::ExtractString(b, 196, 20);
    h.m_Info[2] = H::ExtractString(b, 156, 20);
    return Result::Decoded;
}

Result posCovGeodetic(QByteArrayView b, Sink& s)
{
    if (b.size() < 28)
        return Result::Dropped;
    G2DataPosGeod& g = s.Work().m_Position.m_Geod;
    double* out[3] = {&g.m_SdLat, &g.m_SdLon, &g.m_SdHeight};
    for (int i = 0; i < 3; ++i) {
        // The block carries variances and the record standard deviations: 0.0004 gives 0.02. A
        // negative value would make the root NaN, so it becomes 0.
        const double v = f4(b, 16 + 4 * i);
        *out[i] = doNotUse(v) || v < 0 ? 0.0 : std::sqrt(v);
    }
    return Result::Decoded;
}

Result baseStation(QByteArrayView b, Sink& s)
{
    if (b.size() < 44)
        return Result::Dropped;
    G2DataCorrection& c = s.Work().m_Correction;
    c.m_StationId = QString::number(u2(b, 14));
    switch (u1(b, 17)) {
    case 0:
    case 2: c.m_Format = QStringLiteral("RTCM2"); break;
    case 4: c.m_Format = QStringLiteral("CMR"); break;
    case 8: c.m_Format = QStringLiteral("RTCM3"); break;
    case 9: c.m_Format = QStringLiteral("RTCMV"); break;
    case 10: c.m_Format = QStringLiteral("CMR+"); break;
    default: c.m_Format = QStringLiteral("Unknown"); break;
    }
    const double x = f8(b, 20), y = f8(b, 28), z = f8(b, 36);
    G2DataPosGeod& base = c.m_RefPos;
    // Three zeros mean that no base position is known; the earth's centre is not sent to the
    // conversion.
    if (x == 0 && y == 0 && z == 0) {
        base.m_Lat = base.m_Lon = base.m_Height = 0;
    } else if (s.XyzToLlh(x, y, z, &base.m_Lat, &base.m_Lon, &base.m_Height) != 1) {
        // A failed conversion may have written some of the outputs, so all three are set back to
        // 0.
        base.m_Lat = base.m_Lon = base.m_Height = 0;
    }
    return Result::Decoded;
}

} // namespace

bool IsBlock(QByteArrayView frame)
{
    return frame.size() > 2 && frame[0] == 0x24 && frame[1] == 0x40;
}

int BlockNumber(QByteArrayView frame)
{
    if (frame.size() < 6)
        return -1;
    // The upper three bits of the id are not part of the number: 0x4FA7 is masked to 0x0FA7, which
    // is 4007.
    return int(H::ReadUInt16(frame, 4, kLe) & 0x1FFF);
}

// Each range is shifted to the system's own numbering: 38 is GLONASS 1, 71 is Galileo 1, 120 is
// SBAS 20 and 141 is BeiDou 1. 62 is a GLONASS satellite without a known number. Numbers in the
// gaps, such as 63 to 70, give PRN 0 and no system.
void MapSatellite(int n, int* prn, int* system)
{
    if (n >= 1 && n <= 37) {
        *prn = n, *system = G2SysGps;
    } else if (n >= 38 && n <= 61) {
        *prn = n - 37, *system = G2SysGlonass;
    } else if (n == 62) {
        *prn = 0, *system = G2SysGlonass;
    } else if (n >= 71 && n <= 102) {
        *prn = n - 70, *system = G2SysGalileo;
    } else if (n >= 107 && n <= 119) {
        *prn = n, *system = 128;
    } else if (n >= 120 && n <= 140) {
        *prn = n - 100, *system = G2SysSbas;
    } else if (n >= 141 && n <= 172) {
        *prn = n - 140, *system = G2SysBeidou;
    } else {
        *prn = 0, *system = G2SysNone;
    }
}

Result Decode(QByteArrayView frame, const Options& o, Sink& s)
{
    if (!IsBlock(frame) || frame.size() < 8)
        return Result::Dropped;
    // The block is what its length field says, never more than the frame.
    const unsigned length = H::ReadUInt16(frame, 6, kLe);
    // A length below the header size is refused, so decoders may read the time fields in the
    // header without a test of their own.
    if (length < unsigned(kHeaderSize) || qsizetype(length) > frame.size())
        return Result::Dropped;
    // Bytes behind the stated length are ignored, and the decoders' size checks work on this cut
    // view, not on the frame.
    const QByteArrayView b = frame.first(length);
    switch (BlockNumber(b)) {
    case 4007: return pvtGeodetic(b, o, s);
    case 4008: return o.usedSatelliteList ? usedSatellites(b, s) : Result::Ignored;
    case 4012: return satVisibility(b, s);
    case 4013: return channelStatus(b, s);
    case 4014:
        if (b.size() < 20)
            return Result::Dropped;
        s.receiverUpTime = u4(b, 16);
        // This result makes Dispatch report the frame as handled.
        return Result::ReceiverStatus;
    case 4044: return posCart(b, s);
    case 4055:
        if (!o.cellularStatus)
            return Result::Ignored;
        if (b.size() < 38)
            return Result::Dropped;
        s.CellularStatus(u1(b, 36), u1(b, 37));
        return Result::Decoded;
    case 4075: return o.asciiIn ? asciiIn(b, s) : Result::Ignored;
    case 4083: return o.batteryStatus ? batteryStatus(b, s) : Result::Ignored;
    case 4090: return inputLink(b, s);
    case 4201: return lbandTracker(b, s);
    case 4202: return lbandDecoder(b, s);
    case 5902: return receiverSetup(b, s);
    case 5906: return posCovGeodetic(b, s);
    case 5919:
        if (!o.correctionCount)
            return Result::Ignored;
        // Stops at the largest int, as one more step would overflow. pvtGeodetic sees the growth
        // of this count as arriving data.
        if (s.Work().m_Correction.m_Received < INT32_MAX)
            ++s.Work().m_Correction.m_Received;
        return Result::Decoded;
    // Reads no field of its own, so it needs no size check beyond the header.
    case 5921: s.EndOfEpoch(); return Result::Decoded;
    case 5949: return baseStation(b, s);
    default: return Result::Ignored;
    }
}

} // namespace qbf
