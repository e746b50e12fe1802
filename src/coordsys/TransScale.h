#pragma once

// The ground/grid scale factors of the job.
class CTransScale
{
public:
    virtual ~CTransScale() = default;
    void Copy(const CTransScale* source);
    // 0 on success; -1 when the position gives no usable factors, which are
    // then kept as they were.
    int ComputeFactors();
    int Apply(double& x, double& y) const;

    int Method = 0;   // 0 typed in, 1 at a job point, 2 at a measured position
    double ScaleGrid = 1, ScaleElev = 1;
    double Latitude = 0, Longitude = 0, Height = 0;
};
