#pragma once

#include <QString>
#include <vector>

#include "tools/Pnt.h"
#include "tools/Shot.h"

class CgPoint;

// One observation of a known point. Name and coordinates are copied when the
// observation is added, so later edits of the job point do not reach it.
struct ResectionObs
{
    int Row = -1; // row in the observation dialog's grid, -1 without one
    CgPoint* Point = nullptr; // not owned
    QString Name;
    double Easting = NOVALUE;
    double Northing = NOVALUE;
    double Elevation = NOVALUE;
    Shot Obs; // angles in degrees, distance and target height in the job's unit
    int Backsight = 0;
    int UseForPosition = 1;
    int UseForHeight = 1;
    double AngleResidual = NOVALUE; // degrees
    double DistanceResidual = NOVALUE; // job unit
    double HeightResidual = NOVALUE; // job unit
};

// Position of an unknown station from directions and distances to known
// points: weighted least squares in easting and northing, every direction
// taken relative to the first used observation (so the circle orientation is
// not an unknown), and the elevation as the mean of trigonometric heights.
// Solved after every change on the user-interface thread, so one solve
// allocates nothing per iteration: with diagonal weights the 2 x 2 normal
// system is summed row by row.
class CResection
{
public:
    CResection() = default;
    virtual ~CResection();
    CResection(const CResection&) = delete;
    CResection& operator=(const CResection&) = delete;

    ResectionObs* AddObservation(CgPoint* point, const Shot& shot);
    void RemoveAll();
    int GetCount() const { return int(m_obs.size()); }

    // Walks of all observations and of the used points (each job point once,
    // at its first observation with a use flag), through one stored position.
    ResectionObs* GetFirst();
    ResectionObs* GetNext();
    ResectionObs* GetFirstUsedPoint();
    ResectionObs* GetNextUsedPoint();

    ResectionObs* GetBacksight() const;
    void ClearBacksight();
    void ResetRows();
    void GetStation(Pnt& p) const;

    // 1 on success. Every failure leaves result 0.
    int Solve();

    int GetResult() const { return m_result; }
    const QString& GetMessage() const { return m_message; }
    double GetPrecisionEasting() const { return m_precE; }
    double GetPrecisionNorthing() const { return m_precN; }
    double GetInstrumentHeight() const { return m_instrumentHeight; }
    void SetInstrumentHeight(double h) { m_instrumentHeight = h; }

    // Helpers of the solve, degrees and job units.
    static double NormalizeAngle(double a);
    // Signed difference a - b of two directions, in (-180, 180].
    static double AngleDifference(double a, double b);
    static double ReverseDirection(double a);
    static double PlaneDistance(double e1, double n1, double e2, double n2);
    static double HorizontalDistance(const Shot& s);
    static double VerticalComponent(const Shot& s);

private:
    // 1 with a start; 0 with too few different points; -1 when the points
    // give no start (a degenerate figure).
    int TwoPointStart(double& e, double& n) const;
    int ThreePointStart(double& e, double& n) const;
    int usedPointFrom(size_t start);

    std::vector<ResectionObs*> m_obs;
    size_t m_pos = 0;
    int m_result = 0;
    QString m_message;
    double m_stationE = 0.0;
    double m_stationN = 0.0;
    double m_stationZ = 0.0;
    double m_precE = 0.0;
    double m_precN = 0.0;
    double m_instrumentHeight = 0.0;
};
