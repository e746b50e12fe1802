#pragma once

#include "platform/graphics/HBase.h"
#include "tools/Pnt.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ProfAlign.h"

class AlignmentQV;

// The vertical profile of an alignment: design elevations along it from
// PVIs with symmetric and asymmetric parabolas and circular curves, its high
// and low points, ranges and order check, and its two drawings.
//
// Elevations are asked for by distance along the alignment; callers holding
// an internal station convert it first (StationToDistance). Grades are rise
// over run. Every failure is silent: 0 and the outputs untouched.
class ProfAlignQV : public ProfAlign
{
public:
    // The parent is the profile collection of a Profile of the alignment.
    explicit ProfAlignQV(Object* parent = nullptr);
    ~ProfAlignQV() override;

    // The alignment four parents up, or null.
    AlignmentQV* GetAlignment() const;
    // Distance along the alignment of an internal station; without an
    // alignment the station itself.
    double StationToDistance(double station) const;
    // 1 with the elevation at the distance (out may be null), else 0.
    int GetElevationAtDistance(double* elevation, double distance) const;
    // The elements around the distance: the pair a, b it lies between (0.01
    // of slack at either end of the profile), the one before a and the one
    // after b (null at the ends). 1 found.
    int FindInterval(PVI** before, PVI** a, PVI** b, PVI** after, double distance) const;
    // (E(b) - E(a)) / (d(b) - d(a)); NOVALUE for elements closer than 1e-5 or
    // without station or elevation.
    double GetGradeBetween(const PVI* a, const PVI* b) const;

    // The curve formulas about a PVI at distance dV and elevation EV; 1, or 0
    // when the inputs leave the formula undefined.
    static int ElevationOnGrade(double dV, double EV, double g1, double s, double* E);
    static int ElevationOnParabola(double dV, double EV, double L, double g1, double g2, double s, double* E);
    static int ElevationOnAsymmetricParabola(double dV, double EV, double L1, double L2, double g1, double g2,
                                             double s, double* E);
    static int ElevationOnCircle(double dV, double EV, double R, double g1, double g2, double s, double* E);

    void getHUDInfo(QString& text) const override;

    // ---- high and low points, ranges and checks (element stations)
    // Cursor to the first element; 1 when there is one.
    int ResetTurningPoints();
    // The next high (flag 1) or low point; 0 when none is left. Elements
    // level with a neighbour and curves between equal grades are skipped.
    int GetNextTurningPoint(double* station, double* elevation, int* high);
    // Station and elevation ranges of the turning points.
    void ComputeExtents();
    // Widens the station range (range 0) or the elevation range (other) by
    // a finite value; 1 when it became the new minimum.
    int ExtendExtents(double value, int range);
    // The first element whose station does not increase or whose curve
    // runs into a neighbour's, or null.
    PVI* FindOverlappingElement() const;
    static int ParabolaTurningPoint(double sV, double EV, double L, double g1, double g2, double* s, double* E);
    static int AsymmetricParabolaTurningPoint(double sV, double EV, double L1, double L2, double g1, double g2,
                                              double* s, double* E);
    static int CircleTurningPoint(double sV, double EV, double Tin, double Tout, double R, double g1, double g2,
                                  double* s, double* E);

    // ---- drawing
    // The profile view (station across, elevation times the scale up) into
    // the open segment, with its "axis" lines; nothing with fewer than two
    // elements.
    void DrawProfileView(double scale);
    void DrawProfileSpan(double fromStation, double toStation);
    // After reading: the 3D profile once (graphics on, not drawn yet).
    void OnEndElement(const QString& text) override;
    // The profile along its alignment into its own segment.
    void Draw3D();
    hk::Key Draw3DSpan(double fromDistance, double toDistance);
    // Plan position at the distance with the profile's elevation; 0 off the
    // alignment.
    int GetPointAtDistance(Pnt* point, double distance) const;

private:
    // Distance of an element, NOVALUE without a station.
    double distanceOf(const PVI* e) const;
    // Station range of an element's curve (a PVI's is its station).
    bool curveExtent(const PVI* e, double* start, double* end) const;
};
