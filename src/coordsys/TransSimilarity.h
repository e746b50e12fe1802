#pragma once

// Elevation value meaning "no elevation".
inline constexpr double kTransformNoValue = -99999999.0;

class CTransControl;
class CTransScale;

// A plane similarity (origin, shift, rotation, scale) with a vertical shift
// and slopes, solved from control-point pairs.
class CTransSimilarity
{
public:
    virtual ~CTransSimilarity() = default;
    void Reset(int mode);
    void ClearParameters();
    void Copy(const CTransSimilarity* source);
    int Apply(double& x, double& y, double& z, const CTransScale* factors) const;
    // 0 solved (or nothing to solve); 1 a position conversion was busy or
    // failed, 2 the pairs give no unique or finite solution. On 1 and 2
    // the previous parameters are kept.
    int Solve(const CTransControl* pairs);

    int Calculate = 1, CalculateScale = 1, OriginAtCentroid = 1, CalculateSlope = 1;
    double OriginX = 0, OriginY = 0;
    double TransX = 0, TransY = 0;
    double Rotation = 0;   // clockwise, degrees
    double Scale = 1;
    double TransZ = 0, SlopeX = 0, SlopeY = 0;
};
