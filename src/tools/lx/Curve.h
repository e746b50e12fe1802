#pragma once

// The <Curve> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/Center.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PI.h"

// Which values Curve::CalcCurv takes as given (its givenMask).
enum CurveGivenBit : quint32 {
    CurveGivenStart = 1,
    CurveGivenCentre = 2,
    CurveGivenEnd = 4,
    CurveGivenRot = 8,
    CurveGivenRadius = 16,
    CurveGivenLength = 32,
    CurveGivenChord = 64,
    CurveGivenChordDir = 128,
    CurveGivenDegree1 = 256,
    CurveGivenDegree2 = 512,
    CurveGivenDelta = 1024,
    CurveGivenDirStart = 2048,
};

class Curve : public CoordGeomType
{
public:
    // Start, rotation, radius, length of arc and start direction: what
    // places an element of an alignment.
    static constexpr quint32 kPlacedMask =
        CurveGivenStart | CurveGivenRot | CurveGivenRadius | CurveGivenLength | CurveGivenDirStart;

    explicit Curve(Object* parent = nullptr);
    ~Curve() override;
    void OnStartElement(const LXAttrList& attrs) override
    {
        CoordGeomType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    void toXml(FStream& s) const override;

    Center* getCenter() const { return m_center; }
    PI* getPI() const { return m_pi; }

    // Rotation as 1 clockwise, 2 counter-clockwise, 0 not given.
    int getRotCode() const { return hasValue_Rot() ? getRot() + 1 : 0; }
    // Sets start, centre, end and rotation (1 clockwise, any other value
    // counter-clockwise) and derives radius, delta, chord, length and the
    // directions. 1, or 0 (element unchanged) when the points make no arc.
    int Init(const Pnt& start, const Pnt& centre, const Pnt& end, int rot);
    // A new curve waiting for its values: clockwise, radius and length 0,
    // given mask kPlacedMask; a start without a position goes to 0, 0 with
    // station 0 and direction 0, so that a radius and a length solve it.
    void Init();
    // Derives the values above from the points and rotation that were read.
    // 1 when the curve is usable.
    int Validate();
    // Solves the curve from the values that givenMask names (the start
    // point is always needed, and the rotation). Fills radius, length,
    // chord, chordDir, delta, tangent, degree1, degree2, both directions,
    // centre, end and, for a delta under 180 degrees, the PI with its
    // external distance (both cleared otherwise). The end keeps its
    // elevation; with the centre and end given, the end is put on the
    // circle at its own direction from the centre. Returns 1, or 0 with the
    // curve unchanged when a needed value is missing or no-value, the
    // radius or delta is 0, delta reaches 360, the chord is longer than the
    // diameter or a point coincides with another.
    int CalcCurv();
    // Puts the start at `start` (when it has a position) and, with setDir
    // 1, the start direction to `dir`, then solves the curve keeping its
    // shape: from its own given values when they fix the shape from the
    // start direction, else from radius and length. The start and direction
    // are kept even when the curve cannot be solved yet; the result is the
    // solver's.
    int UpdateStart(const Pnt* start, double dir, int setDir);
    // Start, the middle of the arc (arc flag 1) and end; empty when unusable.
    QList<SegmentPnt> getSegment() const;
    // Crossings of the line through p at azimuth az with the arc: the count
    // (0 to 2), r1 the first met walking along az.
    int getIntersect(const Pnt& p, double az, Pnt& r1, Pnt& r2) const;
    int getPntAtDistanceOffset(Pnt& out, double distance, double offset) const override;
    int getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const override;
    void assignFrom(const Curve& o);

    // Degree of curve over 100 units of the job's length: degree1 by the
    // arc definition (the angle 100 units of arc turn), degree2 by the chord
    // definition (the angle a chord of 100 units subtends; NOVALUE for a
    // radius under 50, where no such chord fits).
    double degree1 = 0.0;
    double degree2 = 0.0;
    double chordDir = 0.0;  // azimuth start -> end
    quint32 givenMask = kPlacedMask;

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    // CalcCurv with another set of given values.
    int solve(quint32 mask);
    Center* m_center = nullptr;
    PI* m_pi = nullptr;
    LX_PROPERTIES(((EnumClockwise, Rot, "rot"))((DoubleObject, Chord, "chord"))((EnumCurveType, CrvType, "crvType"))(
        (DoubleObject, Delta, "delta"))((DoubleObject, DirEnd, "dirEnd"))((DoubleObject, DirStart, "dirStart"))(
        (DoubleObject, External, "external"))((DoubleObject, MidOrd, "midOrd"))((DoubleObject, Radius, "radius"))(
        (DoubleObject, Tangent, "tangent")))
};
