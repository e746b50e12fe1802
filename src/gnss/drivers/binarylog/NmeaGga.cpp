/*
 * Turns the fields of one GGA sentence into position, solution type, satellites used and mark
 * height, with the driver's Rules deciding how quality and antenna height are treated.
 */
#include "gnss/drivers/binarylog/NmeaGga.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Data.h"

namespace nmeagga {

// Quality 3 (PPS) counts as fixed: receivers report their fixed RTK so.
const Rules kPlainQualities = {{G2SolNone, G2SolAutonomous, G2SolDifferential, G2SolRtkFixed, G2SolRtkFixed,
                                G2SolRtkFloat, G2SolNone, G2SolNone, G2SolNone, G2SolType64},
                               G2SolNone};
// Differs from the plain table only at index 7. Both leave out measureType and noTilt, which
// therefore keep their defaults of 1 and true.
const Rules kManualQualities = {{G2SolNone, G2SolAutonomous, G2SolDifferential, G2SolRtkFixed, G2SolRtkFixed,
                                 G2SolRtkFloat, G2SolNone, G2SolManual, G2SolNone, G2SolType64},
                                G2SolNone};

int Read(const QString& s, const Rules& rules, CGPSConfig* config, G2DataPosition& pos, G2DataSatelliteList& sats)
{
    using H = G2BaseHelpers;
    G2DataPosGeod& g = pos.m_Geod;
    QString a, b;
    // The angle is stored only when both the number and its hemisphere letter are there.
    if (H::GetField(s, 3, a) == 1 && H::GetField(s, 4, b) == 1)
        g.m_Lat = H::ParseNmeaAngle(a, b);
    if (H::GetField(s, 5, a) == 1 && H::GetField(s, 6, b) == 1)
        g.m_Lon = H::ParseNmeaAngle(a, b);

    int quality = -1;
    if (H::GetFieldInt(s, 7, &quality) != 1)
        quality = -1;
    // The range check guards the table of ten: quality 4 gives RTK fixed, while 12 or a missing
    // field gives the fallback.
    pos.m_SolutionType = quality >= 0 && quality <= 9 ? rules.solution[quality] : rules.fallback;

    int used = 0;
    if (H::GetFieldInt(s, 8, &used) == 1)
        sats.m_SatsUsed = used;

    const double antenna = config && rules.measureType ? config->GetAntennaHeight(rules.measureType) : 0.0;
    double altitude = 0;
    if (H::GetFieldDouble(s, 10, &altitude) == 1) {
        double separation = 0;
        // Altitude plus geoid separation is the ellipsoidal height: 120.5 + 40.0 less an antenna
        // of 2.0 stores 158.5.
        if (H::GetFieldDouble(s, 12, &separation) == 1)
            altitude += separation;
        g.m_Height = altitude - antenna;
    }
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = rules.measureType ? rules.measureType : pos.m_AntennaHeightType;
    if (rules.noTilt)
        pos.SetTilt(0.0, 0.0, 0, 0.0);
    return quality;
}

} // namespace nmeagga
