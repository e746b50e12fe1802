#include "gnss/core/GgaEpoch.h"

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/SentenceFields.h"

namespace {

// Quality 3 (PPS) counts as fixed: receivers report it so.
constexpr GgaQuality kQualities[] = {
    {1, G2SolAutonomous, 4.0}, {2, G2SolDifferential, 1.0}, {3, G2SolRtkFixed, 0.01},
    {4, G2SolRtkFixed, 0.01},  {5, G2SolRtkFloat, 0.2},     {9, G2SolType64, 1.0},
};
constexpr GgaQuality kNoSolution = {-1, G2SolNone, 4.0};

} // namespace

const GgaQuality& GgaQualityRow(int quality)
{
    for (const GgaQuality& q : kQualities)
        if (q.quality == quality)
            return q;
    return kNoSolution;
}

const GgaQuality& ApplyGgaEpoch(const QString& s, const QString& dateText, double antenna, G2Data& working,
                                const GgaRules& rules)
{
    using H = G2BaseHelpers;
    G2DataPosition& pos = working.m_Position;
    G2DataPosGeod& g = pos.m_Geod;
    // One scan of the sentence serves every field read below.
    const SentenceFields f(s);
    QString a, b;
    if (rules.time && f.GetField(2, a) == 1) {
        G2DateTime t;
        H::MakeDateTime(t, dateText, a);
        pos.SetTime(t, 1);
    }
    if (f.GetField(3, a) == 1 && f.GetField(4, b) == 1)
        g.m_Lat = H::ParseNmeaAngle(a, b);
    if (f.GetField(5, a) == 1 && f.GetField(6, b) == 1)
        g.m_Lon = H::ParseNmeaAngle(a, b);

    int quality = -1;
    f.GetFieldInt(7, &quality);
    const GgaQuality& row = GgaQualityRow(quality);
    pos.m_SolutionType = quality == 7 ? rules.manualSolution : row.solution;
    int used = 0;
    if (f.GetFieldInt(8, &used) == 1)
        working.m_Satellites.m_SatsUsed = used;

    // Without an altitude the previous height stays: taking the antenna
    // off it again would sink the mark by one antenna per epoch.
    double altitude = 0;
    if (f.GetFieldDouble(10, &altitude) == 1) {
        double separation = 0;
        if (f.GetFieldDouble(12, &separation) == 1)
            altitude += separation;
        g.m_Height = altitude - antenna;
    }
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 1;

    double age = 0;
    if (rules.age && f.GetFieldDouble(14, &age) == 1)
        working.m_Correction.m_Age = age;
    if (f.GetField(15, a) == 1)
        working.m_Correction.m_StationId = a;
    return row;
}
