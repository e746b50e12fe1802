#pragma once

// Protocol: NMEA 0183 GGA.

#include <QString>

class CGPSConfig;
class G2DataPosition;
class G2DataSatelliteList;

// The part of a GGA sentence every NMEA-reading driver takes alike: the
// position, the quality as a solution type by the driver's own table, the
// satellites used, and the height of the mark below the antenna.
namespace nmeagga {

struct Rules
{
    // Solution type of qualities 0 to 9; any other quality gives fallback.
    int solution[10];
    int fallback;
    // Which antenna height of the configuration the height loses (1 the
    // NMEA one, 2 the binary one); 0 none.
    int measureType = 1;
    // The sentence carries no tilt: mark the epoch so, or the position
    // checks refuse it as over the tilt limit.
    bool noTilt = true;
};

// The quality table of plain NMEA receivers, and of those that also report 7
// as a manual position.
extern const Rules kPlainQualities;
extern const Rules kManualQualities;

// Reads fields 3-8, 10 and 12 of a sentence already counted as GGA into the
// record; fields left empty keep the record's values (without an altitude
// the height stays). Returns the quality, -1 when the field is missing.
int Read(const QString& sentence, const Rules& rules, CGPSConfig* config, G2DataPosition& position,
         G2DataSatelliteList& satellites);

} // namespace nmeagga
