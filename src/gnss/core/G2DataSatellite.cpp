/*
 * Keeps the satellites in view, their used flags and the dilution values, and fills them from NMEA
 * GSV and GSA sentences. GSV sentences add, refresh and drop satellites and note the order in
 * which the talkers first appear. A GSA sentence without a system id is matched to a system by
 * that order, so GSV and GSA must reach the same list object. EndEpoch has to be called between
 * epochs: it restarts the counting and clears the used flags of systems that have had no GSA for
 * over ten seconds.
 */
#include "gnss/core/G2DataSatellite.h"

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/SentenceFields.h"

#include <atomic>
#include <chrono>
#include <utility>

// Expects one single code; G2SysAll, G2SysNone and combined bits give "Unknown".
QString G2DataSatellite::GetSystemName(int system)
{
    switch (system) {
    case G2SysGps: return QStringLiteral("GPS");
    case G2SysGlonass: return QStringLiteral("GLONASS");
    case G2SysGalileo: return QStringLiteral("Galileo");
    case G2SysBeidou: return QStringLiteral("BDS");
    case G2SysSbas: return QStringLiteral("SBAS");
    case G2SysQzss: return QStringLiteral("QZSS");
    default: return QStringLiteral("Unknown");
    }
}

G2DataSatelliteList::G2DataSatelliteList()
{
    Reset();
}

// The parser counters start from their defaults instead of the source's values, so the copy begins
// an epoch of its own.
G2DataSatelliteList::G2DataSatelliteList(const G2DataSatelliteList& other)
{
    CopyData(other);
}

G2DataSatelliteList& G2DataSatelliteList::operator=(const G2DataSatelliteList& other)
{
    if (this != &other)
        CopyData(other);
    return *this;
}

G2DataSatelliteList::~G2DataSatelliteList() = default;

void G2DataSatelliteList::CopyData(const G2DataSatelliteList& other)
{
    m_Pdop = other.m_Pdop;
    m_Hdop = other.m_Hdop;
    m_Vdop = other.m_Vdop;
    m_SatsUsed = other.m_SatsUsed;
    m_SatsTracked = other.m_SatsTracked;
    m_ListMarker = other.m_ListMarker;
    m_SignalMask = other.m_SignalMask;
    // The new vector is completed before it replaces the old one, so a failed allocation leaves
    // the old satellites in place. Each satellite is copied, so the two lists share none.
    std::vector<std::unique_ptr<G2DataSatellite>> copy;
    copy.reserve(other.m_Satellites.size());
    for (const auto& s : other.m_Satellites)
        copy.push_back(std::make_unique<G2DataSatellite>(*s));
    m_Satellites = std::move(copy);
}

namespace {
// Atomic, so one thread may change the source while another reads the clock.
std::atomic<std::uint32_t (*)()> g_tickSource{nullptr};
} // namespace

void G2DataSatelliteList::SetTickSource(std::uint32_t (*source)())
{
    g_tickSource = source;
}

std::uint32_t G2DataSatelliteList::TickCount()
{
    // Loaded once into a local, so a change to null between the test and the call does no harm.
    if (const auto source = g_tickSource.load())
        return source();
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days. Only differences
    // between two counts are meaningful.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Leaves the NMEA counters and last-seen times alone, so a reset within an epoch does not upset
// the talker order.
void G2DataSatelliteList::Reset()
{
    m_ListMarker = 1;
    m_Pdop = m_Hdop = m_Vdop = 0.0;
    m_SatsUsed = 0;
    m_SatsTracked = 0;
    m_Satellites.clear();
}

// Mode 0 replaces everything; another mode replaces the satellites but keeps this list's dilution
// values, counts, marker and mask. Unlike the copy constructor, it stores through AddOrUpdate, so
// stale marks are cleared and entries with equal PRN and system merge. The result is the number of
// source satellites, which can then exceed the number stored.
int G2DataSatelliteList::CopyFrom(const G2DataSatelliteList& source, int mode)
{
    if (&source == this)
        return GetCount(G2SysAll);
    // Take a snapshot first so that copying never reads a list being emptied.
    std::vector<G2DataSatellite> snapshot;
    snapshot.reserve(source.m_Satellites.size());
    for (const auto& s : source.m_Satellites)
        snapshot.push_back(*s);
    if (mode == 0) {
        Reset();
        m_Pdop = source.m_Pdop;
        m_Hdop = source.m_Hdop;
        m_Vdop = source.m_Vdop;
        m_SatsUsed = source.m_SatsUsed;
        m_SatsTracked = source.m_SatsTracked;
        m_ListMarker = source.m_ListMarker;
        m_SignalMask = source.m_SignalMask;
    } else {
        m_Satellites.clear();
    }
    for (const auto& s : snapshot)
        AddOrUpdate(s, 0);
    return static_cast<int>(snapshot.size());
}

// The key is PRN plus system, because the same PRN occurs in several systems. With keepUsed set,
// an existing satellite keeps its used flag and a new one starts unused.
void G2DataSatelliteList::AddOrUpdate(const G2DataSatellite& sat, int keepUsed)
{
    G2DataSatellite* target = nullptr;
    for (const auto& s : m_Satellites) {
        if (s->m_Prn == sat.m_Prn && s->m_System == sat.m_System) {
            target = s.get();
            break;
        }
    }
    if (!target) {
        m_Satellites.push_back(std::make_unique<G2DataSatellite>());
        target = m_Satellites.back().get();
    }
    // This is what spares a satellite that is reported again from the next RemoveStale.
    target->m_Stale = 0;
    target->m_Prn = sat.m_Prn;
    target->m_Azimuth = sat.m_Azimuth;
    target->m_Elevation = sat.m_Elevation;
    target->m_Extra = sat.m_Extra;
    for (int i = 0; i < 6; ++i)
        target->m_Signal[i] = sat.m_Signal[i];
    target->m_System = sat.m_System;
    if (keepUsed == 0)
        target->m_Used = sat.m_Used;
}

void G2DataSatelliteList::RemoveSystem(int system)
{
    std::erase_if(m_Satellites, [&](const auto& s) { return Matches(*s, system); });
}

int G2DataSatelliteList::GetCount(int system) const
{
    int n = 0;
    for (const auto& s : m_Satellites)
        if (Matches(*s, system))
            ++n;
    return n;
}

// The list owns the satellite. Sorting changes its index but not its address; removing it makes
// the pointer invalid.
G2DataSatellite* G2DataSatelliteList::GetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Satellites.size()))
        return nullptr;
    return m_Satellites[static_cast<std::size_t>(index)].get();
}

void G2DataSatelliteList::ClearUsed(int system)
{
    for (const auto& s : m_Satellites)
        if (Matches(*s, system))
            s->m_Used = 0;
}

// The wildcard here is G2SysNone, not G2SysAll as in the other methods. The loop does not stop at
// the first hit, so with the wildcard every satellite sharing the PRN is changed.
int G2DataSatelliteList::SetUsed(int prn, int value, int system)
{
    int found = 0;
    for (const auto& s : m_Satellites) {
        if (s->m_Prn == prn && (system == G2SysNone || s->m_System == system)) {
            s->m_Used = value;
            found = 1;
        }
    }
    return found;
}

// Turns raw NMEA numbers into a system and that system's own number: 33 becomes SBAS 120 and 70
// becomes GLONASS 6. Run it only on raw numbers, since a second run would take that 6 for GPS.
void G2DataSatelliteList::AssignSystemsByPrn()
{
    for (const auto& s : m_Satellites) {
        const int n = s->m_Prn;
        if (n >= 1 && n <= 32) {
            s->m_System = G2SysGps;
        } else if (n >= 33 && n <= 64) {
            s->m_Prn = n + 87;
            s->m_System = G2SysSbas;
        } else if (n >= 65 && n <= 96) {
            s->m_Prn = n - 64;
            s->m_System = G2SysGlonass;
        } else {
            s->m_System = G2SysNone;
        }
    }
}

// A bubble sort by system code, then PRN, so GPS (4) comes before GLONASS (8). The swaps move the
// owning pointers, not the satellites.
int G2DataSatelliteList::SortBySystem()
{
    const std::size_t count = m_Satellites.size();
    for (std::size_t pass = 0; pass < count; ++pass) {
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const auto& a = *m_Satellites[i];
            const auto& b = *m_Satellites[i + 1];
            const unsigned sa = static_cast<unsigned>(a.m_System);
            const unsigned sb = static_cast<unsigned>(b.m_System);
            if (sb < sa || (sb == sa && b.m_Prn < a.m_Prn))
                std::swap(m_Satellites[i], m_Satellites[i + 1]);
        }
    }
    return static_cast<int>(count);
}

// Marks satellites as candidates for removal; AddOrUpdate takes the mark off again and RemoveStale
// drops those still marked.
void G2DataSatelliteList::MarkStale(int system)
{
    for (const auto& s : m_Satellites)
        if (Matches(*s, system))
            s->m_Stale = 1;
}

void G2DataSatelliteList::RemoveStale()
{
    std::erase_if(m_Satellites, [](const auto& s) { return s->m_Stale != 0; });
}

void G2DataSatelliteList::ParseGsv(G2BaseHelpers*, const QString& sentence)
{
    using H = G2BaseHelpers;
    const SentenceFields row(sentence);
    if (!sentence.startsWith(u'$') || sentence.mid(3, 3) != QLatin1String("GSV"))
        return;
    // The order is cleared at the first GSV of an epoch, not in EndEpochAt, so a GSA arriving
    // before it is still matched against the previous epoch's order.
    if (m_GsvTalkerCounter == 0)
        for (int& p : m_TalkerPosition)
            p = 0;

    int system = G2SysNone;
    int slot = -1;
    if (sentence.startsWith(QLatin1String("$GP"))) {
        system = G2SysGps;
        slot = kGps;
    } else if (sentence.startsWith(QLatin1String("$GL"))) {
        system = G2SysGlonass;
        slot = kGlonass;
    } else if (sentence.startsWith(QLatin1String("$GA"))) {
        system = G2SysGalileo;
        slot = kGalileo;
    } else if (sentence.startsWith(QLatin1String("$GB")) || sentence.startsWith(QLatin1String("$BD"))) {
        system = G2SysBeidou;
        slot = kBeidou;
    }
    bool setGpsPosition = false;
    // A talker gets the next position at its first sentence and keeps it for the epoch: GP, GL, GB
    // arriving in turn get 1, 2 and 3.
    if (slot >= 0 && m_TalkerPosition[slot] == 0) {
        ++m_GsvTalkerCounter;
        m_TalkerPosition[slot] = m_GsvTalkerCounter;
        setGpsPosition = slot == kGps;
    }

    const int fields = row.Count();
    int inView = 0, sentences = 0, number = 0;
    if (fields <= 3 || !row.GetFieldInt(4, &inView) || !row.GetFieldInt(2, &sentences)
        || !row.GetFieldInt(3, &number))
        return;

    // Four leading fields, four per satellite and one or two at the end: two satellites take 4 + 2
    // * 4 = 12, hence 13 or 14 fields. Another count adds no satellite.
    int satellites = 0;
    switch (fields) {
    case 9: case 10: satellites = 1; break;
    case 13: case 14: satellites = 2; break;
    case 17: case 18: satellites = 3; break;
    case 21: case 22: satellites = 4; break;
    default: satellites = 0; break;
    }

    for (int i = 0; i < satellites; ++i) {
        G2DataSatellite sat;
        if (!row.GetFieldInt(4 * i + 5, &sat.m_Prn) || !row.GetFieldInt(4 * i + 6, &sat.m_Elevation)
            || !row.GetFieldInt(4 * i + 7, &sat.m_Azimuth))
            continue;
        sat.m_System = system;
        // The number stays as sent: 40 remains 40 here, while AssignSystemsByPrn would make it
        // 127.
        if (sat.m_Prn >= 33 && sat.m_Prn <= 64) {
            sat.m_System = G2SysSbas;
            // An SBAS satellite does not make the sentence a GPS group.
            if (setGpsPosition) {
                m_TalkerPosition[kGps] = 0;
                --m_GsvTalkerCounter;
                setGpsPosition = false;
            }
        }
        // Starts a new round for this system. If GPS 3 and 7 are listed and the new group holds 3
        // and 9, both old ones are marked, 3 is refreshed, 9 is added, and 7 goes at the last
        // sentence.
        if (number == 1 && i == 0)
            MarkStale(sat.m_System);
        row.GetFieldDouble(4 * i + 8, &sat.m_Signal[0]);
        // GSV says nothing about use, so the used flags set by GSA are kept.
        AddOrUpdate(sat, 1);
    }
    if (number == sentences)
        RemoveStale();
}

void G2DataSatelliteList::ParseGsa(G2BaseHelpers*, const QString& sentence, int takeDilution)
{
    using H = G2BaseHelpers;
    const SentenceFields row(sentence);
    if (!sentence.startsWith(u'$') || sentence.mid(3, 3) != QLatin1String("GSA"))
        return;

    // The order must match the kGps to kBeidou indices and the ids 1 to 4 read below.
    static const int kCodes[kSystems] = {G2SysGps, G2SysGlonass, G2SysGalileo, G2SysBeidou};
    int s = 0;
    // With 20 fields, field 19 names the system. An unreadable id becomes G2SysNone, which SetUsed
    // takes as any system; an id outside 1 to 4 gives 0, and no used flag changes.
    if (row.Count() == 20) {
        int id = 0;
        if (!row.GetFieldInt(19, &id)) {
            s = G2SysNone;
        } else if (id >= 1 && id <= 4) {
            s = kCodes[id - 1];
            m_Seen[id - 1] = 1;
        } else {
            s = 0;
        }
    } else {
        // Without an id, the nth GSA of the epoch belongs to the talker with position n. No match
        // leaves 0, and the used flags stay as they are.
        ++m_GsaSequence;
        for (int k = 0; k < kSystems; ++k) {
            if (m_GsaSequence == m_TalkerPosition[k] && GetCount(kCodes[k]) > 0) {
                s = kCodes[k];
                m_Seen[k] = 1;
                break;
            }
        }
    }

    // Cleared first, so satellites that left the solution lose their flag before the twelve PRN
    // fields are applied.
    for (const auto& sat : m_Satellites)
        if (s != 0 && sat->m_System == s)
            sat->m_Used = 0;
    for (int f = 4; f <= 15; ++f) {
        int prn = 0;
        if (s != 0 && row.GetFieldInt(f, &prn))
            SetUsed(prn, 1, s);
    }
    if (takeDilution == 1) {
        row.GetFieldDouble(16, &m_Pdop);
        row.GetFieldDouble(17, &m_Hdop);
        row.GetFieldDouble(18, &m_Vdop);
    }
}

void G2DataSatelliteList::EndEpoch()
{
    EndEpochAt(TickCount());
}

// The unsigned difference stays right across the wrap: last seen at 4294965296 and now at 5000
// gives 7000 ms, so the flags are kept.
void G2DataSatelliteList::EndEpochAt(std::uint32_t t)
{
    static const int kCodes[kSystems] = {G2SysGps, G2SysGlonass, G2SysGalileo, G2SysBeidou};
    for (int k = 0; k < kSystems; ++k) {
        if (m_Seen[k])
            m_LastSeen[k] = t;
        else if (static_cast<std::uint32_t>(t - m_LastSeen[k]) > 10000u)
            ClearUsed(kCodes[k]);
    }
    m_GsaSequence = 0;
    m_GsvTalkerCounter = 0;
    for (int& s : m_Seen)
        s = 0;
}
