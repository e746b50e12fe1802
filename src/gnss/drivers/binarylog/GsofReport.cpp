/*
 * Joins paged data-collector packets into one report and decodes its records into the working
 * record. A driver hands each packet to PageBuffer::Take and, on Complete, passes Records() to
 * ApplyRecords before taking the next packet, because the next Take empties the buffer. The
 * shorter ApplyRecords overloads only fill in empty effects or an empty hook and end in the last
 * one, which holds the loop. Records are applied in the order they come, and the dilutions depend
 * on the solution type already in the working record. Numbers are read as big-endian.
 */
#include "gnss/drivers/binarylog/GsofReport.h"

#include <QString>

#include <cmath>
#include <cstring>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"

namespace gsof {

namespace {

using H = G2BaseHelpers;

constexpr double kDegrees = 57.29577951308232;

double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

double f32(QByteArrayView r, qsizetype at)
{
    // The bytes are ordered as an integer first and then copied into the float, since a pointer
    // cast would break the aliasing rules.
    const std::uint32_t bits = H::ReadUInt32(r, at, ByteOrder::Big);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return finite(double(f));
}

double f64(QByteArrayView r, qsizetype at)
{
    return finite(H::ReadDouble(r, at, ByteOrder::Big));
}

unsigned u8(QByteArrayView r, qsizetype at)
{
    // Plain char may be signed: without the cast 0xF0 would turn into a huge unsigned number
    // instead of 240.
    return static_cast<unsigned char>(r[at]);
}

// The bytes a record must hold (from its type byte) for the fields read.
qsizetype needed(int type)
{
    // Each number is the end of the furthest fixed field read: record 2 reads a double at offset
    // 18, so 18 + 8 = 26. A case in ApplyRecords that reads further needs its number raised here.
    switch (type) {
    case 1: return 11;
    case 2: return 26;
    case 6: return 26;
    case 8: return 11;
    case 9: return 14;
    case 11: return 30;
    case 12: return 22;
    case 34: return 3;
    case 35: return 37;
    case 48: return 5;
    default: return 2;
    }
}

void satellites(QByteArrayView r, qsizetype countAt, G2DataSatelliteList& list)
{
    const int count = int(u8(r, countAt));
    for (int i = 0; i < count; ++i) {
        // Entries of 10 bytes follow the count byte. With the count at 4, entry 2 starts at 4 + 1
        // + 20 = 25 and needs a record of 35 bytes; a count that promises more ends the list
        // early.
        const qsizetype e = countAt + 1 + qsizetype(i) * 10;
        if (e + 10 > r.size())
            break;
        G2DataSatellite s;
        s.m_Prn = int(u8(r, e));
        s.m_System = SatelliteSystem(int(u8(r, e + 1)));
        s.m_Used = (u8(r, e + 2) & 0x40) ? 1 : 0;
        // The elevation is a signed byte, so 0xFB reads as -5.
        s.m_Elevation = static_cast<signed char>(r[e + 4]);
        s.m_Azimuth = H::ReadUInt16(r, e + 5, ByteOrder::Big);
        s.m_Signal[0] = u8(r, e + 7) * 0.25;
        list.AddOrUpdate(s, 0);
    }
}

} // namespace

void PageBuffer::Clear()
{
    m_fill = 0;
    // No transmission byte equals -1, so after a clear only a page 0 can start a report.
    m_transmission = -1;
    m_nextPage = 0;
    m_done = false;
}

PageBuffer::Result PageBuffer::Take(QByteArrayView p)
{
    // A finished report lasts until here; the next packet ends it, even one that is then dropped.
    if (m_done)
        Clear();
    if (p.size() < 6 || u8(p, 0) != 0x02)
        return Dropped;
    const qsizetype length = u8(p, 3);
    // The length leaves out four leading and two closing bytes, so length 10 means a packet of 16.
    // At least 3 are needed for the transmission, page and last-page bytes read next.
    if (p.size() != length + 6 || H::VerifyChecksum(p, int(p.size())) != 1 || u8(p, 2) != 0x40 || length < 3)
        return Dropped;
    const int transmission = int(u8(p, 4)), page = int(u8(p, 5)), last = int(u8(p, 6));
    if (page == 0) {
        Clear();
        m_transmission = transmission;
    } else if (transmission != m_transmission || page != m_nextPage) {
        // If page 1 is lost, page 2 meets m_nextPage 1 and the report is given up; its later pages
        // are dropped too, until a page 0 comes.
        Clear();
        return Dropped;
    }
    if (page > last) {
        Clear();
        return Dropped;
    }
    if (m_overflow == Overflow::DropReport && length - 3 > kSize - m_fill) {
        Clear();
        return Dropped;
    }
    // A page carries at most 252 record bytes. Seven full ones fill 1764 of 2000, so an eighth
    // keeps 236 and loses 16; ApplyRecords then stops at the record that was cut.
    const int take = int(std::min<qsizetype>(length - 3, kSize - m_fill));
    std::memcpy(m_buffer + m_fill, p.data() + 7, std::size_t(take));
    m_fill += take;
    m_nextPage = page + 1;
    if (page != last)
        return Stored;
    m_done = true;
    return Complete;
}

int SolutionType(unsigned flags1, unsigned flags2)
{
    if (!(flags1 & 1))
        return G2SolNone;
    // Only the low three bits count: 0x0B gives 3, an RTK float.
    switch (flags2 & 7) {
    case 1: return G2SolDifferential;
    case 3: return G2SolRtkFloat;
    case 7: return G2SolRtkFixed;
    case 4: return G2SolType64;
    default: return G2SolAutonomous;
    }
}

int SatelliteSystem(int gsofSystem)
{
    switch (gsofSystem) {
    case 0: return G2SysGps;
    case 1: return G2SysSbas;
    case 2: return G2SysGlonass;
    case 3: return G2SysGalileo;
    case 5: return G2SysBeidou;
    default: return G2SysNone;
    }
}

void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition)
{
    ApplyRecords(records, working, antennaHeight, publishPosition, Effects{}, RecordHook{});
}

void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition, const Effects& effects)
{
    ApplyRecords(records, working, antennaHeight, publishPosition, effects, RecordHook{});
}

void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition, const RecordHook& afterRecord)
{
    ApplyRecords(records, working, antennaHeight, publishPosition, Effects{}, afterRecord);
}

void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition, const Effects& effects,
                  const RecordHook& afterRecord)
{
    G2DataPosition& pos = working.m_Position;
    G2DataSatelliteList& sats = working.m_Satellites;
    G2DataCorrection& corr = working.m_Correction;
    qsizetype at = 0;
    while (at + 2 <= records.size()) {
        const int type = int(u8(records, at));
        // The size includes the type and length bytes, so it is at least 2 and the loop moves on
        // even over an empty record.
        const qsizetype size = qsizetype(u8(records, at + 1)) + 2;
        if (at + size > records.size())
            break;
        const QByteArrayView r = records.sliced(at, size);
        at += size;
        if (size < needed(type))
            continue;
        switch (type) {
        case 1: {
            const std::uint32_t ms = H::ReadUInt32(r, 2, ByteOrder::Big);
            const int week = H::ReadUInt16(r, 6, ByteOrder::Big);
            // One week has 604800000 ms; a time at or past that leaves the stored time alone. The
            // fraction of a second is dropped.
            if (ms < 604800000u) {
                G2DateTime date;
                H::GpsTimeToDate(date, week, ms / 1000u);
                pos.SetTime(date, 2);
            }
            sats.m_SatsUsed = int(u8(r, 8));
            pos.m_SolutionType = SolutionType(u8(r, 9), u8(r, 10));
            if (!(u8(r, 9) & 1))
                working.ClearSolution();
            if (effects.correctionAge) {
                const int t = pos.m_SolutionType;
                const bool corrected = t == G2SolDifferential || t == G2SolRtkFloat || t == G2SolRtkFixed;
                corr.m_Age = corrected ? 1.0 : -1.0;
            }
            break;
        }
        case 2:
            pos.m_Geod.m_Lat = f64(r, 2) * kDegrees;
            pos.m_Geod.m_Lon = f64(r, 10) * kDegrees;
            pos.m_Geod.m_Height = f64(r, 18) - antennaHeight;
            pos.m_AntennaHeight = antennaHeight;
            pos.m_AntennaHeightType = 1;
            if (afterRecord)
                afterRecord(type, r);
            // Records further on in the report are not decoded yet when this runs.
            if (publishPosition)
                publishPosition();
            // Skips the common hook call below, which would tell afterRecord of this record twice.
            continue;
        case 6:
            for (int i = 0; i < 3; ++i)
                pos.m_Baseline[i] = f64(r, 2 + 8 * i);
            if (effects.baselineLength)
                corr.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
            break;
        case 8:
            pos.m_Speed = f32(r, 3);
            pos.m_Course = f32(r, 7) * kDegrees;
            break;
        case 9:
            // The type comes from record 1, so a report that carries it after this record is
            // judged by the type stored before.
            if (pos.m_SolutionType != G2SolNone) {
                sats.m_Pdop = f32(r, 2);
                sats.m_Hdop = f32(r, 6);
                sats.m_Vdop = f32(r, 10);
            }
            break;
        case 11: {
            // Six floats give the symmetric 3 x 3 matrix, so the off-diagonal offsets 10, 14 and
            // 22 each appear twice.
            static const int offsets[9] = {6, 10, 14, 10, 18, 22, 14, 22, 26};
            for (int i = 0; i < 9; ++i)
                pos.m_BaselineMatrix[i] = f32(r, offsets[i]);
            break;
        }
        case 12:
            pos.m_Geod.m_SdLat = f32(r, 10);
            pos.m_Geod.m_SdLon = f32(r, 6);
            pos.m_Geod.m_SdHeight = f32(r, 18);
            break;
        case 34:
            sats.RemoveSystem(G2SysAll);
            satellites(r, 2, sats);
            break;
        case 48:
            // The high half of this byte is the page number: 0x12 is page 1 and clears the list,
            // 0x22 adds to it.
            if ((u8(r, 3) >> 4) == 1)
                sats.RemoveSystem(G2SysAll);
            satellites(r, 4, sats);
            break;
        case 35:
            if (u8(r, 2) & 0x08) {
                corr.m_StationId = QString::number(H::ReadUInt16(r, 11, ByteOrder::Big));
                corr.m_RefPos.m_Lat = f64(r, 13) * kDegrees;
                corr.m_RefPos.m_Lon = f64(r, 21) * kDegrees;
                corr.m_RefPos.m_Height = f64(r, 29);
            } else {
                corr.Reset();
            }
            break;
        default:
            break;
        }
        if (afterRecord)
            afterRecord(type, r);
    }
}

} // namespace gsof
