#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class G2BaseHelpers;

// Satellite-system codes, one bit each.
enum G2SatelliteSystem {
    G2SysAll = 1,       // argument meaning "every system"
    G2SysNone = 2,      // no system assigned (SetUsed: any system)
    G2SysGps = 4,
    G2SysGlonass = 8,
    G2SysGalileo = 16,
    G2SysBeidou = 32,
    G2SysSbas = 64,
    G2SysQzss = 256,
};

// One tracked satellite.
class G2DataSatellite
{
public:
    G2DataSatellite() = default;
    virtual ~G2DataSatellite() = default;

    static QString GetSystemName(int system);

    int m_Stale = 0;
    int m_Prn = 0;
    int m_Azimuth = 0;
    int m_Elevation = 0;
    int m_Extra = 0;
    double m_Signal[6] = {0, 0, 0, 0, 0, 0};
    int m_Used = 0;
    int m_System = G2SysNone;
};

// The satellites of the current epoch, their use in the solution, the
// dilution values and the counts, with the NMEA GSV and GSA readers.
class G2DataSatelliteList
{
public:
    G2DataSatelliteList();
    G2DataSatelliteList(const G2DataSatelliteList& other);
    G2DataSatelliteList& operator=(const G2DataSatelliteList& other);
    virtual ~G2DataSatelliteList();

    void Reset();
    int CopyFrom(const G2DataSatelliteList& source, int mode);
    void AddOrUpdate(const G2DataSatellite& satellite, int keepUsed);
    void RemoveSystem(int system);
    int GetCount(int system) const;
    G2DataSatellite* GetAt(int index) const;
    void ClearUsed(int system);
    int SetUsed(int prn, int value, int system);
    void AssignSystemsByPrn();
    int SortBySystem();
    void ParseGsv(G2BaseHelpers* driver, const QString& sentence);
    void ParseGsa(G2BaseHelpers* driver, const QString& sentence, int takeDilution);
    void EndEpoch();
    // EndEpoch at a given tick count (milliseconds, wrapping at 2^32).
    void EndEpochAt(std::uint32_t tick);
    void MarkStale(int system);
    void RemoveStale();

    static std::uint32_t TickCount();
    // Tests set the clock TickCount reads (null: the system's).
    static void SetTickSource(std::uint32_t (*source)());

    double m_Pdop = 0;
    double m_Hdop = 0;
    double m_Vdop = 0;
    int m_SatsUsed = 0;
    int m_SatsTracked = 0;
    int m_ListMarker = 1;
    // Which of the six signal values the receiver supplies (bits 1 to 32 for
    // values 1 to 6); set by the driver, so a reset keeps it. NMEA gives the
    // first only.
    std::uint32_t m_SignalMask = 1;

private:
    static bool Matches(const G2DataSatellite& s, int system) { return system == G2SysAll || s.m_System == system; }
    void CopyData(const G2DataSatelliteList& other);

    std::vector<std::unique_ptr<G2DataSatellite>> m_Satellites;

    // NMEA parser state; never copied.
    enum { kGps = 0, kGlonass, kGalileo, kBeidou, kSystems };
    int m_GsaSequence = 0;
    int m_GsvTalkerCounter = 0;
    int m_TalkerPosition[kSystems] = {0, 0, 0, 0};
    int m_Seen[kSystems] = {0, 0, 0, 0};
    std::uint32_t m_LastSeen[kSystems] = {0, 0, 0, 0};
};
