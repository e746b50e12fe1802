#pragma once

// Instrument kinds as the application reports them.
namespace StakeKind {
constexpr int TotalStation = 2, TotalStationDemo = 3, Gnss = 4, Reference = 16, GnssDemo = 32, None = 64,
              LaserMeter = 256;
inline bool IsGnss(int kind) { return kind == Gnss || kind == Reference || kind == GnssDemo; }
inline bool IsTotalStation(int kind) { return kind == TotalStation || kind == TotalStationDemo || kind == LaserMeter; }
} // namespace StakeKind
