#pragma once

#include "tools/QvConst.h"

// One total-station observation: angles in decimal degrees, distance and
// target height in metres.
class Shot
{
public:
    Shot() = default;
    Shot(double ha, double za, double sd, double th = NOVALUE) : HA(ha), ZA(za), SD(sd), TH(th) {}

    void Init() { *this = Shot(); }

    double GetHA() const { return HA; }
    double GetZA() const { return ZA; }
    double GetSD() const { return SD; }
    double GetTH() const { return TH; }
    void SetHA(double v) { HA = v; }
    void SetZA(double v) { ZA = v; }
    void SetSD(double v) { SD = v; }
    void SetTH(double v) { TH = v; }

    bool HasAngles() const { return HA != NOVALUE && ZA != NOVALUE; }
    bool HasDistance() const { return SD != NOVALUE; }

    bool operator==(const Shot&) const = default;

    double HA = NOVALUE; // horizontal angle
    double ZA = NOVALUE; // zenith angle
    double SD = NOVALUE; // slope distance
    double TH = NOVALUE; // target height
};
