/*
 * Checks and decodes the receiver's binary logs and stores their values in the working record.
 * Bytes pass through ReadFrame, which verifies length and checksum, then through the decoder for
 * the message id, which fills a plain struct, and then, for most logs, through a Store function
 * that applies the rules of the record. A decoder answers false before writing anything when the
 * id is wrong or the body too short, so its result counts only after true. Nothing is kept here
 * between calls; what carries over from one log to the next lives in the caller's records. Numbers
 * are read as little-endian.
 */
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"
#include "tools/CheckedInt.h"

namespace novatel {

namespace {

using H = G2BaseHelpers;

// Returns the number as it came, NaN included; the callers pass it, or the sum it goes into,
// through finite.
float floatAt(QByteArrayView b, qsizetype offset)
{
    const std::uint32_t bits = H::ReadUInt32(b, offset, ByteOrder::Little);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Only finite numbers go into a position; a receiver's NaN is no value.
double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

bool LooksBinary(QByteArrayView bytes)
{
    // More than four bytes are asked for so that ReadFrame can read the header length at byte 3
    // after this check.
    return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xAA &&
           static_cast<unsigned char>(bytes[1]) == 0x44 && static_cast<unsigned char>(bytes[2]) == 0x12;
}

bool ReadFrame(QByteArrayView bytes, BinaryFrame* out)
{
    if (!out || !LooksBinary(bytes))
        return false;
    const int headerLength = static_cast<unsigned char>(bytes[3]);
    // The header fields read below reach up to byte 19, so the minimum header length has to cover
    // them.
    if (headerLength < kMinHeaderLength || bytes.size() < headerLength)
        return false;
    const int messageLength = H::ReadUInt16(bytes, 8, ByteOrder::Little);
    const qsizetype end = qsizetype(headerLength) + messageLength;
    // The bytes must be exactly one frame: a header of 28 and a message of 72 end at 100, and with
    // the four checksum bytes the size has to be 104. Trailing bytes are refused as well.
    if (end + 4 != bytes.size())
        return false;
    // The checksum covers header and body together and is stored right behind them.
    if (H::Crc32(end, bytes.data()) != H::ReadUInt32(bytes, end, ByteOrder::Little))
        return false;
    out->headerLength = headerLength;
    out->messageId = H::ReadUInt16(bytes, 4, ByteOrder::Little);
    out->week = H::ReadUInt16(bytes, 14, ByteOrder::Little);
    out->msOfWeek = H::ReadUInt32(bytes, 16, ByteOrder::Little);
    out->body = bytes.sliced(headerLength, messageLength);
    return true;
}

bool DecodeBestPos(const BinaryFrame& frame, BestPos* out)
{
    const QByteArrayView b = frame.body;
    // The furthest field is the satellite count at byte 65, hence 66.
    if (!out || frame.messageId != kMsgBestPos || b.size() < 66)
        return false;
    out->status = H::ReadUInt32(b, 0, ByteOrder::Little);
    out->type = H::ReadUInt32(b, 4, ByteOrder::Little);
    out->latitude = finite(H::ReadDouble(b, 8, ByteOrder::Little));
    out->longitude = finite(H::ReadDouble(b, 16, ByteOrder::Little));
    // Height above mean sea level plus the undulation gives the ellipsoidal height. The sum is
    // checked as a whole, so a NaN in either part makes the height 0 and not half a value.
    out->height = finite(H::ReadDouble(b, 24, ByteOrder::Little) + double(floatAt(b, 32)));
    out->sdLatitude = finite(floatAt(b, 40));
    out->sdLongitude = finite(floatAt(b, 44));
    out->sdHeight = finite(floatAt(b, 48));
    out->differentialAge = finite(floatAt(b, 56));
    out->satellitesUsed = static_cast<unsigned char>(b[65]);
    return true;
}

bool DecodeRefStation(const BinaryFrame& frame, RefStation* out)
{
    const QByteArrayView b = frame.body;
    if (!out || frame.messageId != kMsgRefStation || b.size() < 41)
        return false;
    out->status = H::ReadUInt32(b, 0, ByteOrder::Little);
    out->x = finite(H::ReadDouble(b, 4, ByteOrder::Little));
    out->y = finite(H::ReadDouble(b, 12, ByteOrder::Little));
    out->z = finite(H::ReadDouble(b, 20, ByteOrder::Little));
    out->health = H::ReadUInt32(b, 28, ByteOrder::Little);
    out->stationType = H::ReadUInt32(b, 32, ByteOrder::Little);
    out->stationId = H::ExtractString(b, 36, 8);
    return true;
}

bool DecodePsrDop(const BinaryFrame& frame, PsrDop* out)
{
    const QByteArrayView b = frame.body;
    if (!out || frame.messageId != kMsgPsrDop || b.size() < 12)
        return false;
    out->pdop = finite(floatAt(b, 4));
    out->hdop = finite(floatAt(b, 8));
    out->prns.clear();
    // The dilutions need only 12 bytes; a body too short for the satellite list still counts, with
    // an empty list.
    if (b.size() >= 28) {
        const std::uint32_t count = H::ReadUInt32(b, 24, ByteOrder::Little);
        // The count comes from the receiver and is limited by the body: with 40 bytes there is
        // room for (40 - 28) / 4 = 3 numbers, even if the count says 10. The offset is widened
        // first so that a huge count cannot wrap it round.
        for (std::uint32_t i = 0; i < count && 28 + qsizetype(i) * 4 + 4 <= b.size(); ++i)
            out->prns.append(int(H::ReadUInt32(b, 28 + qsizetype(i) * 4, ByteOrder::Little)));
    }
    return true;
}

// Names the correction format for StoreRefStation. Type 0 gives an empty string, an unlisted
// number "Unknown".
QString RefStationFormat(std::uint32_t stationType)
{
    switch (stationType) {
    case 0: return QString();
    case 1: return QStringLiteral("RTCM2");
    case 2: return QStringLiteral("RTCA");
    case 3: return QStringLiteral("CMR");
    case 4: return QStringLiteral("RTCM3");
    default: return QStringLiteral("Unknown");
    }
}

bool DecodeBaselineXyz(const BinaryFrame& frame, BaselineXyz* out)
{
    const QByteArrayView b = frame.body;
    // The last field is a float at 40, hence 44 bytes. The first eight bytes are left unread.
    if (!out || frame.messageId != kMsgBaselineXyz || b.size() < 44)
        return false;
    out->dx = finite(H::ReadDouble(b, 8, ByteOrder::Little));
    out->dy = finite(H::ReadDouble(b, 16, ByteOrder::Little));
    out->dz = finite(H::ReadDouble(b, 24, ByteOrder::Little));
    out->sdX = finite(floatAt(b, 32));
    out->sdY = finite(floatAt(b, 36));
    out->sdZ = finite(floatAt(b, 40));
    return true;
}

// These numbers are not those of gsof::SatelliteSystem: 1 is GLONASS here and SBAS there, so the
// two must not be exchanged.
int SatelliteSystem(std::uint32_t logSystem)
{
    switch (logSystem) {
    case 0: return G2SysGps;
    case 1: return G2SysGlonass;
    case 2: return G2SysSbas;
    case 5: return G2SysGalileo;
    case 6: return G2SysBeidou;
    case 7: return G2SysQzss;
    default: return G2SysNone;
    }
}

namespace {

// A GLONASS id carries its frequency channel in the high half.
int prnOf(int system, std::uint32_t id)
{
    // For GLONASS 0x00030026 gives 38; ids of other systems are kept whole.
    return system == G2SysGlonass ? int(id & 0xFFFFu) : int(id);
}

} // namespace

bool DecodeSatVis2(const BinaryFrame& frame, SatVis2* out)
{
    const QByteArrayView b = frame.body;
    if (!out || frame.messageId != kMsgSatVis2 || b.size() < 16)
        return false;
    // One log covers one system, named once ahead of the entries, so each entry gets the same
    // code.
    out->system = SatelliteSystem(H::ReadUInt32(b, 0, ByteOrder::Little));
    out->satellites.clear();
    const std::uint32_t count = H::ReadUInt32(b, 12, ByteOrder::Little);
    for (std::uint32_t i = 0; i < count; ++i) {
        const qsizetype at = 16 + qsizetype(i) * 40;
        // Entries of 40 bytes start at 16. A body of 96 bytes holds two, so a count of 5 stops
        // after the second, and the log still counts as decoded.
        if (at + 40 > b.size())
            break;
        SatelliteEntry e;
        e.system = out->system;
        e.prn = prnOf(e.system, H::ReadUInt32(b, at, ByteOrder::Little));
        e.elevation = finite(H::ReadDouble(b, at + 8, ByteOrder::Little));
        e.azimuth = finite(H::ReadDouble(b, at + 16, ByteOrder::Little));
        out->satellites.append(e);
    }
    return true;
}

bool DecodeBestSats(const BinaryFrame& frame, BestSats* out)
{
    const QByteArrayView b = frame.body;
    if (!out || frame.messageId != kMsgBestSats || b.size() < 4)
        return false;
    out->satellites.clear();
    const std::uint32_t count = H::ReadUInt32(b, 0, ByteOrder::Little);
    for (std::uint32_t i = 0; i < count; ++i) {
        const qsizetype at = 4 + qsizetype(i) * 16;
        if (at + 16 > b.size())
            break;
        SatelliteEntry e;
        e.system = SatelliteSystem(H::ReadUInt32(b, at, ByteOrder::Little));
        // The system has to be set first, because it decides how prnOf reads the id. Unlike in
        // DecodeSatVis2, each entry names its own.
        e.prn = prnOf(e.system, H::ReadUInt32(b, at + 4, ByteOrder::Little));
        e.status = H::ReadUInt32(b, at + 8, ByteOrder::Little);
        out->satellites.append(e);
    }
    return true;
}

bool DecodeRefStationInfo(const BinaryFrame& frame, RefStationInfo* out)
{
    const QByteArrayView b = frame.body;
    if (!out || frame.messageId != kMsgRefStationInfo || b.size() < 80)
        return false;
    // This log gives latitude, longitude and height directly, while the x, y, z of
    // DecodeRefStation still have to be converted in StoreRefStation.
    out->latitude = finite(H::ReadDouble(b, 0, ByteOrder::Little));
    out->longitude = finite(H::ReadDouble(b, 8, ByteOrder::Little));
    out->height = finite(H::ReadDouble(b, 16, ByteOrder::Little));
    out->stationType = H::ReadUInt32(b, 36, ByteOrder::Little);
    out->stationId = H::ExtractString(b, 40, 5);
    out->antennaType = H::ExtractString(b, 48, 32);
    return true;
}

// A separate table from RefStationFormat, with other words for the same numbers: 4 is "RTCMv3"
// here and "RTCM3" there, and an unlisted number gives an empty string here.
QString RefStationInfoFormat(std::uint32_t stationType)
{
    switch (stationType) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("RTCM");
    case 2: return QStringLiteral("RTCA");
    case 3: return QStringLiteral("CMR");
    case 4: return QStringLiteral("RTCMv3");
    default: return QString();
    }
}

int SolutionTypeFromNumbers(std::uint32_t status, std::uint32_t type, int satellitesUsed, int previous)
{
    // With a usable status, a type that no branch below knows keeps the previous code: type 19
    // after an RTK fix stays fixed.
    int code = previous;
    // Status 0 is a computed solution and 13 an integrity warning; only these two let the type
    // count.
    if (status != 0 && status != 13) {
        code = G2SolNone;
    } else if (type == 1 || type == 16) {
        code = G2SolAutonomous;
    } else if (type == 17) {
        code = G2SolDifferential;
    } else if (type == 18) {
        code = G2SolType64;
    } else if (type == 20) {
        code = G2SolGroup1b;
    } else if (type >= 32 && type <= 34) {
        code = G2SolRtkFloat;
    } else if (type >= 48 && type <= 50) {
        code = G2SolRtkFixed;
    } else if (type == 64 || type == 65) {
        code = G2SolGroup1c;
    }
    // Fewer than four satellites overrule the type: status 0 with type 50 is RTK fixed with 12
    // satellites and no solution with 3.
    return satellitesUsed < 4 ? int(G2SolNone) : code;
}

// The counterpart of SolutionTypeFromNumbers for logs in text form. It takes no previous code, so
// a word missing from the table gives no solution. Words are compared exactly, including case.
int SolutionTypeFromWords(const QString& status, const QString& type, int satellitesUsed)
{
    struct Row
    {
        const char* word;
        int code;
    };
    static const Row rows[] = {
        {"SINGLE", G2SolAutonomous},       {"FIXEDPOS", G2SolAutonomous},    {"PSRDIFF", G2SolDifferential},
        {"OMNISTAR", G2SolGroup1b},        {"OMNISTAR_HP", G2SolGroup1c},    {"OMNISTAR_XP", G2SolGroup1c},
        {"WAAS", G2SolType64},             {"L1_FLOAT", G2SolRtkFloat},      {"IONOFREE_FLOAT", G2SolRtkFloat},
        {"NARROW_FLOAT", G2SolRtkFloat},   {"L1_INT", G2SolRtkFixed},        {"WIDE_INT", G2SolRtkFixed},
        {"NARROW_INT", G2SolRtkFixed},
    };
    int code = G2SolNone;
    if (status == u"SOL_COMPUTED" || status == u"INTEGRITY_WARNING")
        for (const Row& r : rows)
            if (type == QLatin1String(r.word)) {
                code = r.code;
                break;
            }
    return satellitesUsed < 4 ? int(G2SolNone) : code;
}

// Derives the vertical part from PDOP² = HDOP² + VDOP²: 2.5 and 1.5 give 6.25 - 2.25 = 4, so 2.0.
// The noSolution value is the mark for "no dilution"; it is compared exactly and turns all three
// results into 0.
void DilutionOfPrecision(double pdop, double hdop, double* outPdop, double* outHdop, double* outVdop,
                         double noSolution)
{
    if (pdop == noSolution) {
        pdop = hdop = 0;
    }
    // A horizontal dilution above the position one has no vertical part.
    const double v = pdop * pdop - hdop * hdop;
    *outPdop = pdop;
    *outHdop = hdop;
    *outVdop = v > 0 ? std::sqrt(v) : 0.0;
}

void StoreBestPos(const BinaryFrame& frame, const BestPos& b, double antennaHeight, G2Data& working)
{
    G2DataPosition& pos = working.m_Position;
    const double seconds = double(frame.msOfWeek) * 0.001;
    // Seconds must lie within one week, or the stored time stays. The conversion below cuts the
    // fraction: 345600250 ms becomes second 345600.
    if (frame.week >= 0 && seconds >= 0 && seconds < 604800.0) {
        G2DateTime date;
        H::GpsTimeToDate(date, frame.week, unsigned(seconds));
        pos.SetTime(date, 2);
    }
    // Time and solution type are set before the return below, so an epoch without a solution still
    // shows its time and its missing solution, while the coordinates keep their earlier values.
    pos.m_SolutionType = SolutionTypeFromNumbers(b.status, b.type, b.satellitesUsed, pos.m_SolutionType);
    // Without a solution the log's numbers are no position.
    if (b.status != 0 && b.status != 13)
        return;
    pos.m_Geod.m_Lat = b.latitude;
    pos.m_Geod.m_Lon = b.longitude;
    // The log gives the height of the antenna; taking off the antenna height brings it down to the
    // mark.
    pos.m_Geod.m_Height = b.height - antennaHeight;
    pos.m_AntennaHeight = antennaHeight;
    pos.m_AntennaHeightType = 1;
    pos.m_Geod.m_SdLat = b.sdLatitude;
    pos.m_Geod.m_SdLon = b.sdLongitude;
    pos.m_Geod.m_SdHeight = b.sdHeight;
    // An age of 0 is stored as -1, as is a NaN, which the decoder has already turned into 0.
    working.m_Correction.m_Age = b.differentialAge == 0 ? -1 : b.differentialAge;
}

void StoreRefStation(const RefStation& station, G2DataCorrection& c)
{
    CGPSPosition* service = driverServices().positionService ? driverServices().positionService() : nullptr;
    double lat = 0, lon = 0, h = 0;
    // Converts into locals, so without a service, or when the conversion fails, the reference
    // position stays as it was. Station id and format are updated either way.
    if (service && service->XyzToLlh(station.x, station.y, station.z, &lat, &lon, &h) == 1) {
        c.m_RefPos.m_Lat = lat;
        c.m_RefPos.m_Lon = lon;
        c.m_RefPos.m_Height = h;
    }
    c.m_StationId = station.stationId;
    c.m_Format = RefStationFormat(station.stationType);
}

void StoreBaselineXyz(const BaselineXyz& b, G2DataPosition& pos)
{
    pos.m_Baseline[0] = b.dx;
    pos.m_Baseline[1] = b.dy;
    pos.m_Baseline[2] = b.dz;
    // The log carries only standard deviations, so the matrix gets their squares on its diagonal,
    // at 0, 4 and 8: 0.02 gives 0.0004. Clearing first removes the other terms left by an earlier
    // epoch.
    std::fill(std::begin(pos.m_BaselineMatrix), std::end(pos.m_BaselineMatrix), 0.0);
    pos.m_BaselineMatrix[0] = b.sdX * b.sdX;
    pos.m_BaselineMatrix[4] = b.sdY * b.sdY;
    pos.m_BaselineMatrix[8] = b.sdZ * b.sdZ;
}

bool StoreSatVis2(const SatVis2& v, G2DataSatelliteList& sats)
{
    // Every angle checked before the list changes: a log with one angle
    // no sky holds is dropped whole.
    std::vector<G2DataSatellite> seen;
    for (const SatelliteEntry& e : v.satellites) {
        // A satellite below the horizon is passed over before the range check, which would
        // otherwise refuse the whole log because of it.
        if (e.elevation < 0)
            continue;
        const std::optional<int> elevation = CheckedInt(e.elevation, 0, 90);
        const std::optional<int> azimuth = CheckedInt(e.azimuth, 0, 360);
        if (!elevation || !azimuth)
            return false;
        G2DataSatellite s;
        s.m_Prn = e.prn;
        s.m_Elevation = *elevation;
        s.m_Azimuth = *azimuth;
        s.m_System = e.system;
        seen.push_back(s);
    }
    // The order matters: the system's entries are marked, those in this log are renewed, and what
    // is still marked is removed.
    sats.MarkStale(v.system);
    for (const G2DataSatellite& s : seen)
        sats.AddOrUpdate(s, 1);
    sats.RemoveStale();
    return true;
}

void StoreBestSats(const BestSats& b, G2DataSatelliteList& sats)
{
    // Status 0 means the satellite is used in the solution; any other value marks it as unused.
    for (const SatelliteEntry& e : b.satellites)
        sats.SetUsed(e.prn, e.status == 0 ? 1 : 0, e.system);
}

} // namespace novatel
