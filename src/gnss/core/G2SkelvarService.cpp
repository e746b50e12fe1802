#include "gnss/core/G2SkelvarService.h"

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/config/structLBandG2.h"
#include "tools/IniConfig.h"

namespace {

// Both forms of every fixed set are published with these digits; the shown
// (profile-unit) form is derived from them, never typed twice.
const G2DatumSet kNad83 {1997.0,
                         {0.9956, -1.9013, -0.5214},
                         {0.0007, -0.0007, 0.0005},
                         {1.2563946546e-07, 4.56985375814e-08, 5.62335388719e-08},
                         {3.24825166343e-10, -3.670039566e-09, -2.47254977366e-10},
                         6.15e-10,
                         -1.82e-10};
const G2DatumSet kGda94 {1994.0,
                         {-0.04591, -0.02985, -0.02037},
                         {-0.00466, 0.00355, 0.01124},
                         {-8.09881254293e-09, 2.22723405102e-09, 9.38405361156e-09},
                         {8.46193799009e-09, 7.20820981074e-09, 5.93411945678e-09},
                         7.07e-09,
                         2.49e-10};
const G2DatumSet kEtrs89 {2000.0,
                          {0.0521, 0.0493, -0.0585},
                          {0.0001, 0.0001, -0.0018},
                          {-4.31968989869e-09, -2.61314574118e-08, 4.22369678983e-08},
                          {-3.92699081699e-10, -2.37558703744e-09, 3.83972435439e-09},
                          1.34e-09,
                          8e-11};

const char* const kDefaultMountpoints[G2SkelvarMountpointCount] = {"COMPACT1", "FULL1", "FULL15", "FULL30", "FULL60"};

} // namespace

const G2DatumSet* G2FixedDatumSet(int mode)
{
    switch (mode) {
    case G2DatumNad83: return &kNad83;
    case G2DatumGda94: return &kGda94;
    case G2DatumEtrs89: return &kEtrs89;
    default: return nullptr;
    }
}

G2DatumSet G2UserDatumSet(const structLBandG2& p)
{
    G2DatumSet s;
    s.Epoch = p.DatumRefYear;
    s.T[0] = p.DatumTransX;
    s.T[1] = p.DatumTransY;
    s.T[2] = p.DatumTransZ;
    s.TRate[0] = p.DatumTransXRate * 0.001;
    s.TRate[1] = p.DatumTransYRate * 0.001;
    s.TRate[2] = p.DatumTransZRate * 0.001;
    s.R[0] = p.DatumTransRx * G2RadiansPerArcSecond;
    s.R[1] = p.DatumTransRy * G2RadiansPerArcSecond;
    s.R[2] = p.DatumTransRz * G2RadiansPerArcSecond;
    s.RRate[0] = p.DatumTransRxRate * G2RadiansPerArcSecond;
    s.RRate[1] = p.DatumTransRyRate * G2RadiansPerArcSecond;
    s.RRate[2] = p.DatumTransRzRate * G2RadiansPerArcSecond;
    s.Scale = p.DatumTransScale * 1e-9;
    s.ScaleRate = p.DatumTransScaleRate * 1e-9;
    return s;
}

bool G2SelectDatumSet(const structLBandG2& profile, G2DatumSet* out)
{
    if (profile.DatumTransMode == G2DatumUser) {
        if (out)
            *out = G2UserDatumSet(profile);
        return true;
    }
    const G2DatumSet* fixed = G2FixedDatumSet(profile.DatumTransMode);
    if (!fixed)
        return false;
    if (out)
        *out = *fixed;
    return true;
}

void G2DatumSetToProfile(const G2DatumSet& s, structLBandG2* p)
{
    if (!p)
        return;
    p->DatumRefYear = static_cast<int>(s.Epoch);
    p->DatumTransX = s.T[0];
    p->DatumTransY = s.T[1];
    p->DatumTransZ = s.T[2];
    p->DatumTransXRate = s.TRate[0] * 1000.0;
    p->DatumTransYRate = s.TRate[1] * 1000.0;
    p->DatumTransZRate = s.TRate[2] * 1000.0;
    p->DatumTransRx = s.R[0] / G2RadiansPerArcSecond;
    p->DatumTransRy = s.R[1] / G2RadiansPerArcSecond;
    p->DatumTransRz = s.R[2] / G2RadiansPerArcSecond;
    p->DatumTransRxRate = s.RRate[0] / G2RadiansPerArcSecond;
    p->DatumTransRyRate = s.RRate[1] / G2RadiansPerArcSecond;
    p->DatumTransRzRate = s.RRate[2] / G2RadiansPerArcSecond;
    p->DatumTransScale = s.Scale * 1e9;
    p->DatumTransScaleRate = s.ScaleRate * 1e9;
}

void G2ApplyDatumSet(const G2DatumSet& s, double epoch, int inverse, double* x, double* y, double* z)
{
    G2BaseHelpers::HelmertTransform14(s.Epoch, s.T[0], s.T[1], s.T[2], s.TRate[0], s.TRate[1], s.TRate[2], s.R[0],
                                      s.R[1], s.R[2], s.RRate[0], s.RRate[1], s.RRate[2], s.Scale, s.ScaleRate,
                                      inverse, epoch, x, y, z);
}

G2SkelvarCaster G2ReadSkelvarCaster()
{
    const QString group = QStringLiteral("Skelvar");
    G2SkelvarCaster c;
    c.Host = config_getItemValue(group, QStringLiteral("CasterHost")).trimmed().toLatin1();
    int found = 0;
    const int port = config_getItemIntValue(group, QStringLiteral("CasterPort"), &found);
    if (found && port > 0 && port < 65536)
        c.Port = port;
    for (int i = 0; i < G2SkelvarMountpointCount; ++i) {
        const QString stored = config_getItemValue(group, QStringLiteral("Mountpoint%1").arg(i + 1)).trimmed();
        c.Mountpoints.append(stored.isEmpty() ? QByteArray(kDefaultMountpoints[i]) : stored.toLatin1());
    }
    return c;
}

G2SkelvarRecord G2SkelvarFields(G2DataLBandConfig& r)
{
    return {&r.m_Modes[0], &r.m_Modes[1], &r.m_Modes[2], &r.m_Modes[3],
            &r.m_Ints5[0], &r.m_Recovery, &r.m_Ints5[1], &r.m_Ints7[0]};
}
