#pragma once

// The <Spiral> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PI.h"

// Which values Spiral::CalcSpiral takes as given (its givenMask).
enum SpiralGivenBit : quint32 {
    SpiralGivenStart = 1,
    SpiralGivenRadiusStart = 16,
    SpiralGivenRadiusEnd = 32,
    SpiralGivenLength = 64,
    SpiralGivenDirStart = 256,
};

// Bits CalcSpiral puts into its status word for a value not entered yet.
enum SpiralStatusBit : int {
    SpiralLacksRotation = 2,
    SpiralLacksRadius = 4,
    SpiralLacksLength = 8,
};

class Spiral : public CoordGeomType
{
public:
    // Start point, both radii, length and start direction: the one set of
    // given values the solver takes.
    static constexpr quint32 kPlacedMask = SpiralGivenStart | SpiralGivenRadiusStart | SpiralGivenRadiusEnd |
                                           SpiralGivenLength | SpiralGivenDirStart;

    explicit Spiral(Object* parent = nullptr);
    ~Spiral() override;
    void OnStartElement(const LXAttrList& attrs) override
    {
        CoordGeomType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    void toXml(FStream& s) const override;

    PI* getPI() const { return m_pi; }

    // Local coordinates of a clothoid at distance s from its straight end,
    // whose tangent there has turned by thetaDeg: along the straight (X) and
    // off it (Y), by `terms` terms of their series.
    static double SpiralStationX(double s, double thetaDeg, int terms);
    static double SpiralStationY(double s, double thetaDeg, int terms);

    // A radius read as "INF" (or any infinite value) is the straight end.
    bool radiusStartIsInfinite() const;
    bool radiusEndIsInfinite() const;
    // Makes a radius infinite, or finite again (0 when it was infinite).
    void setRadiusStartInfinite(bool on);
    void setRadiusEndInfinite(bool on);
    int getRotCode() const { return hasValue_Rot() ? getRot() + 1 : 0; }
    // A new spiral waiting for its values: clockwise, entering from the
    // straight (start radius infinite, end radius 0), length 0, given mask
    // kPlacedMask. Its start is left for the caller to place.
    void Init();
    // 1 when exactly one radius is infinite, the other is above 0, the
    // length is above 0, the rotation is given and start and PI have
    // positions (entering; end and PI leaving).
    int IsUsable() const;
    // When usable, derives the end point, directions and the clothoid
    // values; 1 when usable.
    int Validate();
    // Solves the spiral from its start point, start direction, rotation,
    // radii (one infinite: that end is the straight one) and length: end
    // point, PI, end direction, spiral angle, the tangents, total X and Y,
    // chord and constant. Returns 1, or 0 with the spiral unchanged. When it
    // fails only because a value was not entered yet (no rotation, the
    // finite radius 0, length 0), *status becomes the SpiralStatusBit bits
    // of what is missing; for any other failure (both or neither radius
    // infinite, a negative or no-value input, no start, a turn of a quarter
    // circle or more, a given mask other than kPlacedMask) it is left as the
    // caller set it. status may be null.
    int CalcSpiral(int* status);
    // As Curve::UpdateStart, through CalcSpiral.
    int UpdateStart(const Pnt* start, double dir, int setDir);
    // Start and end.
    QList<SegmentPnt> getSegment() const;
    int getIntersect(const Pnt& p, double az, Pnt& r1, Pnt& r2) const;
    int getPntAtDistanceOffset(Pnt& out, double distance, double offset) const override;
    int getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const override;
    // Tangent azimuth at a distance from the start; NOVALUE when unusable.
    double tangentAt(double distance) const;
    void assignFrom(const Spiral& o);

    quint32 givenMask = kPlacedMask;

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    PI* m_pi = nullptr;
    LX_PROPERTIES(((DoubleObject, RadiusEnd, "radiusEnd"))((DoubleObject, RadiusStart, "radiusStart"))(
        (EnumClockwise, Rot, "rot"))((EnumSpiralType, SpiType, "spiType"))((DoubleObject, Chord, "chord"))(
        (DoubleObject, Constant, "constant"))((DoubleObject, DirEnd, "dirEnd"))((DoubleObject, DirStart, "dirStart"))(
        (DoubleObject, Theta, "theta"))((DoubleObject, TotalY, "totalY"))((DoubleObject, TotalX, "totalX"))(
        (DoubleObject, TanLong, "tanLong"))((DoubleObject, TanShort, "tanShort")))
};
