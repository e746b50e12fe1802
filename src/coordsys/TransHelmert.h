#pragma once

// A seven-parameter Helmert on WGS84 positions.
class CTransHelmert
{
public:
    virtual ~CTransHelmert() = default;
    void Reset();
    void Copy(const CTransHelmert* source);
    // 0, or 2 when a geocentric conversion failed (position unchanged).
    int Apply(double& latitude, double& longitude, double& height, int inverse) const;

    double Tx = 0, Ty = 0, Tz = 0;   // metres
    double Rx = 0, Ry = 0, Rz = 0;   // degrees, coordinate frame
    double Scale = 0;                // scale difference (1 ppb = 1e-9)
};
