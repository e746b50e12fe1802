#pragma once

// The LandXML element classes of the tools library. Each holds its element's
// attributes (see LXProperty.h), reads them from a start tag, reads its text
// at the end tag and writes its element. Children that the program keeps in
// its own collections are added by the design classes that derive from these.

#include <QList>
#include <QMap>
#include <QStringList>

#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

// ---------------------------------------------------------------- features

class FeatureControl;

class Feature : public Object
{
public:
    explicit Feature(Object* parent = nullptr) : Object(parent) {}
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    struct Property
    {
        QString label;
        QString value;
    };
    QList<Property>& properties() { return m_properties; }
    const QList<Property>& properties() const { return m_properties; }
    void addProperty(const QString& label, const QString& value) { m_properties.append({label, value}); }

private:
    QList<Property> m_properties;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Code, "code"))((StringObject, Source, "source")))
};

class FeatureCollection : public LXListCollection
{
public:
    explicit FeatureCollection(Object* parent = nullptr) : LXListCollection(parent) {}
};

// ---------------------------------------------------------------- points

// Easting, northing and elevation, each with its own has-value mark.
class DoubleCollection : public Object
{
public:
    explicit DoubleCollection(Object* parent = nullptr) : Object(parent) {}
    BOOST_PP_SEQ_FOR_EACH(LX_P_DECL, _,
                          ((DoubleObject, Easting, ""))((DoubleObject, Northing, ""))((DoubleObject, Elevation, "")))
public:
    // Text of a point: northing, easting and, when it has one, elevation.
    QString coordinateText() const;
    // Reads "northing easting [elevation]"; with fewer than two numbers
    // nothing changes. Returns the count of numbers read (at most 3).
    int parseCoordinates(const QString& text);
};

class PointType : public DoubleCollection
{
public:
    explicit PointType(Object* parent = nullptr, int kind = -1) : DoubleCollection(parent) { m_kind = kind; }

    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void OnEndElement(const QString& text) override { parseCoordinates(text); }
    void toXml(FStream& s) const override;

    // Whether the point holds easting and northing.
    bool hasPosition() const { return hasValue_Easting() && hasValue_Northing(); }
    // The point as a Pnt (missing values are NOVALUE).
    Pnt getPnt() const;
    // Easting, northing and elevation from a Pnt; NOVALUE clears a value.
    void setPnt(const Pnt& p);
    // Coordinates and attributes of another point (parent and kind stay).
    void assignValues(const PointType& o);

    // Staking state from the role: staked is role 3. Stakable excludes staked
    // points and role 8; with the staking list in use (useList 1) only
    // points waiting in it (role 2) are stakable. The staked test is the
    // same with or without the list.
    int IsPointStaked(int useList = 0) const;
    int IsPointStakable(int useList) const;

protected:
    virtual const char* elementName() const;
    virtual void writeAttributes(FStream& s) const { lxWriteOwn(s); }

    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((StringObject, Code, "code"))(
        (EnumStateType, State, "state"))((StringObject, PntRef, "pntRef"))((StringObject, FeatureRef, "featureRef"))(
        (StringObject, OID, "oID"))((StringObject, TimeStamp, "timeStamp"))((IntegerObject, Role, "role")))
};

class Start : public PointType
{
public:
    explicit Start(Object* parent = nullptr) : PointType(parent, LXK_Start) {}
};
class End : public PointType
{
public:
    explicit End(Object* parent = nullptr) : PointType(parent, LXK_End) {}
};
class Center : public PointType
{
public:
    explicit Center(Object* parent = nullptr) : PointType(parent, LXK_Center) {}
};
class PI : public PointType
{
public:
    explicit PI(Object* parent = nullptr) : PointType(parent, LXK_PI) {}
};
class POI : public PointType
{
public:
    explicit POI(Object* parent = nullptr) : PointType(parent, LXK_Count) {}

protected:
    const char* elementName() const override { return "POI"; }
};

class CgPoint : public PointType
{
public:
    explicit CgPoint(Object* parent = nullptr) : PointType(parent, LXK_CgPoint) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PointType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    // The feature definition of the point's code in the feature-code
    // document (not owned); null until the point is given one.
    FeatureControl* getFeature() const { return m_feature; }
    void setFeature(FeatureControl* feature) { m_feature = feature; }
    // 2 marks the middle point of an arc through its neighbours in a chain;
    // 0 an ordinary point.
    int getPointGeometry() const { return m_pointGeometry; }
    void setPointGeometry(int g) { m_pointGeometry = g; }

    // The position a GNSS occupation gave the point: latitude and longitude
    // in decimal degrees, ellipsoid height and the standard deviations of
    // latitude, longitude and height in metres. Kept in memory only; the
    // raw file holds it, and replaying the file gives it back to the point.
    int HasGeodetic() const { return m_hasGeodetic ? 1 : 0; }
    double GetLat() const { return m_geodetic[0]; }
    double GetLon() const { return m_geodetic[1]; }
    double GetHgt() const { return m_geodetic[2]; }
    double GetLatStdDev() const { return m_geodetic[3]; }
    double GetLonStdDev() const { return m_geodetic[4]; }
    double GetHgtStdDev() const { return m_geodetic[5]; }
    // A latitude or longitude without value leaves the point without a
    // position; deviations without value count as 0.
    void SetGeodetic(double lat, double lon, double hgt, double sdLat, double sdLon, double sdHgt);
    void ClearGeodetic();

protected:
    void writeAttributes(FStream& s) const override
    {
        PointType::writeAttributes(s);
        lxWriteOwn(s);
    }
    LX_PROPERTIES(((EnumSurvPntType, PntSurv, "pntSurv"))((IntegerObject, ZoneNumber, "zoneNumber")))

private:
    FeatureControl* m_feature = nullptr;
    int m_pointGeometry = 0;
    bool m_hasGeodetic = false;
    double m_geodetic[6] = {NOVALUE, NOVALUE, NOVALUE, 0.0, 0.0, 0.0};
};

// A surface point: P element with its numeric id.
class LXP : public PointType
{
public:
    explicit LXP(Object* parent = nullptr) : PointType(parent, LXK_P) {}
    qint64 getId() const { return m_id; }
    void setId(qint64 id) { m_id = id; }
    void OnStartElement(const LXAttrList& attrs) override;

protected:
    void writeAttributes(FStream& s) const override;

private:
    qint64 m_id = 0;
};

// ---------------------------------------------------------------- horizontal geometry

// Common part of the geometry elements: attributes and start and end points.
class CoordGeomType : public Object
{
public:
    explicit CoordGeomType(Object* parent = nullptr, int kind = -1);
    ~CoordGeomType() override;

    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }

    Start* getStart() const { return m_start; }
    End* getEnd() const { return m_end; }

    // Element geometry, offsets positive right of the direction of travel.
    // The point at a distance from the element's start and an offset: 1, or
    // 0 (out unchanged) when the element cannot be placed.
    virtual int getPntAtDistanceOffset(Pnt& out, double distance, double offset) const;
    // Distance along and offset of a point: 1 when the element takes it.
    virtual int getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const;

protected:
    // Attributes and end points of another element of the same kind.
    void assignBase(const CoordGeomType& o);
    // Puts the start at `start` when it has a position (its elevation too
    // when it has one); the rest of the element stays.
    void placeStart(const Pnt* start);
    void writeOpen(FStream& s, const char* element) const;
    virtual void writeOwnAttributes(FStream&) const {}
    static void writePoint(FStream& s, const PointType* p);

    Start* m_start = nullptr;
    End* m_end = nullptr;

    LX_PROPERTIES(((StringObject, Desc, "desc"))((DoubleObject, Length, "length"))((StringObject, Name, "name"))(
        (DoubleObject, StaStart, "staStart"))((EnumStateType, State, "state"))((StringObject, OID, "oID"))(
        (StringObject, Note, "note")))
};

class Line : public CoordGeomType
{
public:
    explicit Line(Object* parent = nullptr) : CoordGeomType(parent, LXK_Line) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        CoordGeomType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    void toXml(FStream& s) const override;
    // Length and direction from start to end. An end (or start) that refers
    // to a point of the document takes that point's coordinates first.
    // 1, or 0 (line unchanged) when an end has no position or the two
    // coincide.
    int UpdateLengthAndDir();
    void assignFrom(const Line& o)
    {
        assignBase(o);
        m_Dir = o.m_Dir;
    }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, Dir, "dir")))
};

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

// A line through named points; the text is the point names.
class Chain : public CoordGeomType
{
public:
    explicit Chain(Object* parent = nullptr) : CoordGeomType(parent, LXK_Chain) {}
    void OnEndElement(const QString& text) override;
    void toXml(FStream& s) const override;

    QStringList& pointNames() { return m_names; }
    const QStringList& pointNames() const { return m_names; }
    void assignFrom(const Chain& o)
    {
        assignBase(o);
        m_names = o.m_names;
    }

private:
    QStringList m_names;
};

class Alignment;

// A break in the displayed stationing: at the internal station the display
// jumps from the back value to the ahead value.
class StaEquation : public CoordGeomType
{
public:
    explicit StaEquation(Object* parent = nullptr) : CoordGeomType(parent, LXK_StaEquation) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        CoordGeomType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    void toXml(FStream& s) const override;

    // Internal and ahead stations from typed or read texts (station notation
    // of the job), and the description. The back station is the display
    // station arriving there, from the alignment's other equations (the
    // internal station itself without an alignment). 1, or 0 with the
    // equation unchanged when a text is no finite station.
    int AssignFromXML(const QString& internalText, const QString& aheadText, const QString& desc);
    // A station text as a number through the unit service (job unit and
    // station notation), or as a plain number without one. 1, or 0 with the
    // reason in error (may be null); infinities and NaN are refused.
    static int ConvertStationStr(const QString& text, double* value, QString* error);
    // The alignment that holds the equation's collection, or null.
    Alignment* GetParentAlignment() const;

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, StaAhead, "staAhead"))((DoubleObject, StaBack, "staBack"))(
        (DoubleObject, StaInternal, "staInternal"))((StringObject, StaIncrement, "staIncrement")))
};

class StaEquationCollection : public LXListCollection
{
public:
    explicit StaEquationCollection(Object* parent = nullptr) : LXListCollection(parent)
    {
        m_kind = LXK_StaEquationCollection;
    }
    int AddStaEquation(StaEquation* e) { return append(e); }
    // Orders the equations by internal station, keeping the order of equal
    // ones; equations without one go last.
    void Sort();
};

// A station as both measures: internal (continuous) and display (with the
// station equations applied).
class AlignmentStation
{
public:
    void SetStation(double internal, double display)
    {
        m_internal = internal;
        m_display = display;
    }
    double GetInternalSta() const { return m_internal; }
    double GetDisplaySta() const { return m_display; }

private:
    double m_internal = NOVALUE;
    double m_display = NOVALUE;
};

class CoordGeom : public Object
{
public:
    explicit CoordGeom(Object* parent = nullptr);
    ~CoordGeom() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    // Line, Curve, Spiral and Chain elements in file order; owned.
    QList<Object*>& GeomList() { return m_geom; }
    const QList<Object*>& GeomList() const { return m_geom; }
    FeatureCollection* Feature() const { return m_features; }

protected:
    QList<Object*> m_geom;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state"))(
        (StringObject, OID, "oID")))
};

class Alignment : public Object
{
public:
    explicit Alignment(Object* parent = nullptr);
    ~Alignment() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    Start* getStart() const { return m_start; }
    // Takes the point; the previous one is deleted.
    void setStart(Start* p);
    StaEquationCollection* staequation() const { return m_staEquations; }
    FeatureCollection* Feature() const { return m_features; }

    // Stationing, supplied by the program's alignment; the library's own
    // answers know no geometry and no equations.
    virtual double GetElementStartStation(const Object* element) const;
    virtual double GetElementEndStation(const Object* element) const;
    // mode 1 gives the back reading of a station on an equation, any other
    // the ahead reading; the excluded equation does not count.
    virtual double InternalToDisplayStation(double internal, int mode, const StaEquation* excluded) const;
    virtual int ParseStation(const QString& text, double* internal, QString* error);
    virtual Object* GetElementAt(int index) const;
    virtual int GetElementCount() const;

    // Distance from the start of the geometry and internal station; the
    // start station counts as 0 when it has none.
    double StationToDistance(double station) const;
    double DistanceToStation(double distance) const;

protected:
    // Start tag with the attributes.
    void writeOpen(FStream& s) const;

    Start* m_start = nullptr;
    StaEquationCollection* m_staEquations = nullptr;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Name, "name"))((DoubleObject, Length, "length"))((DoubleObject, StaStart, "staStart"))(
        (StringObject, Desc, "desc"))((StringObject, OID, "oID"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- point groups

class CgPoints : public Object
{
public:
    explicit CgPoints(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CgPoints; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    int getCount() const { return m_count; }
    void setCount(int n) { m_count = n; }

protected:
    void writeOpen(FStream& s) const;
    int m_count = 0;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- surfaces

class LXF : public Object
{
public:
    explicit LXF(Object* parent = nullptr) : Object(parent) { m_kind = LXK_F; }
    void Add(int index) { m_indices.append(index); }
    const QList<int>& indices() const { return m_indices; }
    // Reads up to four indices; with fewer than three adds none. Returns the
    // number added.
    int parseIndices(const QString& text);
    void OnEndElement(const QString& text) override { parseIndices(text); }
    void toXml(FStream& s) const override;

private:
    QList<int> m_indices;
};

class Faces : public Object
{
public:
    explicit Faces(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Faces; }
    ~Faces() override { qDeleteAll(m_faces); }
    QList<LXF*>& Flist() { return m_faces; }
    const QList<LXF*>& Flist() const { return m_faces; }
    void toXml(FStream& s) const override;

private:
    QList<LXF*> m_faces;
};

// Surface points by their full id.
class LXPnts : public Object
{
public:
    explicit LXPnts(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Pnts; }
    ~LXPnts() override { qDeleteAll(m_points); }
    QMap<qint64, LXP*>& getP() { return m_points; }
    const QMap<qint64, LXP*>& getP() const { return m_points; }
    // Stores the point under its id; a different point of the same id is
    // deleted.
    void add(LXP* p);
    LXP* find(qint64 id) const { return m_points.value(id, nullptr); }
    void toXml(FStream& s) const override;

private:
    QMap<qint64, LXP*> m_points;
};

class Definition : public Object
{
public:
    explicit Definition(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Definition; }
    ~Definition() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    LXPnts* getPnts() const { return m_pnts; }
    // Takes the list; a previous one is deleted.
    void setPnts(LXPnts* p);
    // Face sets by name; owned.
    QMap<QString, Faces*>& FacesMap() { return m_faces; }
    const QMap<QString, Faces*>& FacesMap() const { return m_faces; }

private:
    LXPnts* m_pnts = nullptr;
    QMap<QString, Faces*> m_faces;
    LX_PROPERTIES(((EnumSurfType, SurfType, "surfType"))((DoubleObject, Area2DSurf, "area2DSurf"))(
        (DoubleObject, Area3DSurf, "area3DSurf"))((DoubleObject, ElevMax, "elevMax"))((DoubleObject, ElevMin, "elevMin")))
};

class SourceData : public Object
{
public:
    explicit SourceData(Object* parent = nullptr) : Object(parent) { m_kind = LXK_SourceData; }
    void toXml(FStream& s) const override;
};

class Surface : public Object
{
public:
    explicit Surface(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Surface; }
    ~Surface() override { delete m_definition; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    Definition* getDefinition() const { return m_definition; }
    // Takes the definition; a previous one is deleted.
    void setDefinition(Definition* d);

protected:
    void writeOpen(FStream& s) const;
    Definition* m_definition = nullptr;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((StringObject, OID, "OID"))(
        (EnumStateType, State, "state")))
};

class Surfaces : public Object
{
public:
    explicit Surfaces(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Surfaces; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

protected:
    void writeOpen(FStream& s) const;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- profiles

// Station and elevation pair of a vertical profile; the base of the curve
// elements, which add their lengths.
class PVI : public Object
{
public:
    explicit PVI(Object* parent = nullptr, int kind = LXK_PVI) : Object(parent) { m_kind = kind; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    // Reads "station elevation".
    void OnEndElement(const QString& text) override;
    void toXml(FStream& s) const override;

    BOOST_PP_SEQ_FOR_EACH(LX_P_DECL, _, ((DoubleObject, Station, ""))((DoubleObject, Elevation, "")))
protected:
    virtual void writeOwnAttributes(FStream&) const {}
    LX_PROPERTIES(((StringObject, Desc, "desc")))
};

class ParaCurve : public PVI
{
public:
    explicit ParaCurve(Object* parent = nullptr) : PVI(parent, LXK_ParaCurve) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PVI::OnStartElement(attrs);
        lxReadOwn(attrs);
    }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, Length, "length")))
};

class UnsymParaCurve : public PVI
{
public:
    explicit UnsymParaCurve(Object* parent = nullptr) : PVI(parent, LXK_UnsymParaCurve) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PVI::OnStartElement(attrs);
        lxReadOwn(attrs);
    }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, LengthIn, "lengthIn"))((DoubleObject, LengthOut, "lengthOut")))
};

class CircCurve : public PVI
{
public:
    explicit CircCurve(Object* parent = nullptr) : PVI(parent, LXK_CircCurve) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PVI::OnStartElement(attrs);
        lxReadOwn(attrs);
    }

    // Horizontal extents of the circle before and after its PVI between the
    // grades in and out (rise over run), stored in the element. Equal
    // grades, a missing grade or no radius leave both at 0.
    void CalcLengthInAndLengthOut(double gradeIn, double gradeOut);
    double getLengthIn() const { return m_lengthIn; }
    double getLengthOut() const { return m_lengthOut; }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, Length, "length"))((DoubleObject, Radius, "radius")))

private:
    double m_lengthIn = 0.0;
    double m_lengthOut = 0.0;
};

class ProfAlign : public Object
{
public:
    explicit ProfAlign(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ProfAlign; }
    ~ProfAlign() override { qDeleteAll(m_elements); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    // PVI, ParaCurve, UnsymParaCurve and CircCurve in file order; owned.
    QList<PVI*>& PVIElements() { return m_elements; }
    const QList<PVI*>& PVIElements() const { return m_elements; }

    // Station (internal) and elevation of an element: 1 with the value, 0
    // (out untouched) when the element is null or has none.
    static int GetStation(const PVI* element, double* out);
    static int GetElev(const PVI* element, double* out);

    // Station and elevation ranges of the turning points; a reset range
    // runs from +99999999 down to -99999999.
    double getStaMin() const { return m_staMin; }
    double getStaMax() const { return m_staMax; }
    double getElevMin() const { return m_elevMin; }
    double getElevMax() const { return m_elevMax; }
    double getVerticalScale() const { return m_verticalScale; }

protected:
    void resetRanges();

    QList<PVI*> m_elements;
    int m_turningCursor = 0;
    double m_verticalScale = 1.0;
    double m_staMin = 99999999.0, m_staMax = -99999999.0;
    double m_elevMin = 99999999.0, m_elevMax = -99999999.0;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

// Offsets or stations with elevations, as pairs of numbers.
class PntList2D : public Object
{
public:
    explicit PntList2D(Object* parent = nullptr) : Object(parent) { m_kind = LXK_PntList2D; }
    void OnEndElement(const QString& text) override;
    void toXml(FStream& s) const override;
    QList<double>& values() { return m_values; }
    const QList<double>& values() const { return m_values; }
    // Orders the pairs by their first value (offset or station), keeping
    // the order of equal ones; a trailing single value stays last.
    void Sort();

private:
    QList<double> m_values;
};

class ProfSurf : public Object
{
public:
    explicit ProfSurf(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ProfSurf; }
    ~ProfSurf() override { qDeleteAll(m_lists); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    QList<PntList2D*>& getPntList2D() { return m_lists; }
    const QList<PntList2D*>& getPntList2D() const { return m_lists; }

private:
    QList<PntList2D*> m_lists;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- cross sections

class CrossSects : public Object
{
public:
    explicit CrossSects(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CrossSects; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

protected:
    void writeOpen(FStream& s) const;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state"))(
        (EnumXsVolCalcMethodType, CalcMethod, "calcMethod"))((BooleanObject, CurveCorrection, "curveCorrection"))(
        (DoubleObject, SwellFactor, "swellFactor"))((DoubleObject, ShrinkFactor, "shrinkFactor")))
};

class CrossSect : public Object
{
public:
    explicit CrossSect(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CrossSect; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

protected:
    void writeOpen(FStream& s) const;
    LX_PROPERTIES(((DoubleObject, Sta, "sta"))((DoubleObject, AngleSkew, "angleSkew"))((DoubleObject, AreaCut, "areaCut"))(
        (DoubleObject, AreaFill, "areaFill"))((DoubleObject, CentroidCut, "centroidCut"))(
        (DoubleObject, CentroidFill, "centroidFill"))((StringObject, Desc, "desc"))((StringObject, Name, "name"))(
        (StringObject, SectType, "sectType"))((DoubleObject, VolumeCut, "volumeCut"))(
        (DoubleObject, VolumeFill, "volumeFill")))
};

// One surface line across a cross section: offset and elevation pairs in
// its point lists.
class CrossSectSurf : public Object
{
public:
    explicit CrossSectSurf(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CrossSectSurf; }
    ~CrossSectSurf() override { qDeleteAll(m_lists); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    QList<PntList2D*>& getPntList2D() { return m_lists; }
    const QList<PntList2D*>& getPntList2D() const { return m_lists; }

    // The i-th complete offset/elevation pair, counted through the point
    // lists in order (a list's trailing single value is no pair). 1 with
    // the pair, 0 (outputs untouched) when there is none.
    int getOffsetElevAt(int i, double* offset, double* elevation) const;
    // Offset and elevation ranges of every pair; a surface without pairs
    // keeps the reset ranges (+99999999 down to -99999999).
    void CalcMinMax();
    double getOffsetMin() const { return m_offsetMin; }
    double getOffsetMax() const { return m_offsetMax; }
    double getElevMin() const { return m_elevMin; }
    double getElevMax() const { return m_elevMax; }

    // Cut and fill slopes at the section's edges (from the road template).
    double getCutSlope() const { return m_cutSlope; }
    double getFillSlope() const { return m_fillSlope; }
    void setCutSlope(double v) { m_cutSlope = v; }
    void setFillSlope(double v) { m_fillSlope = v; }
    // 1 for a surface built from a road template rather than read.
    int getBuilt() const { return m_built; }
    void setBuilt(int on) { m_built = on; }

private:
    QList<PntList2D*> m_lists;
    double m_offsetMin = 99999999.0, m_offsetMax = -99999999.0;
    double m_elevMin = 99999999.0, m_elevMax = -99999999.0;
    double m_cutSlope = 0.0;
    double m_fillSlope = 0.0;
    int m_built = 0;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- grade models and zones
//
// A zone is a strip beside the alignment. Its width and its vertical value
// (a slope in percent, kind 1, or a vertical offset, kind 2) run linearly
// from its start values at staStart to its end values at staEnd; ZoneWidth
// and ZoneSlope elements override them over their own station ranges, and
// ZoneCutFill elements give the cut and fill slopes over theirs. Stations
// are internal stations.

// A width transition over a station range.
class ZoneWidth : public Object
{
public:
    explicit ZoneWidth(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ZoneWidth; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    void assignFrom(const ZoneWidth& o);
    LX_PROPERTIES(((DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))(
        (DoubleObject, StartWidth, "startWidth"))((DoubleObject, EndWidth, "endWidth"))(
        (EnumZoneTransitionType, Transition, "transition")))
};

// A slope (or vertical offset) transition over a station range; its kind is
// its start kind.
class ZoneSlope : public Object
{
public:
    explicit ZoneSlope(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ZoneSlope; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    void assignFrom(const ZoneSlope& o);
    LX_PROPERTIES(((DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))(
        (DoubleObject, StartVertValue, "startVertValue"))((EnumZoneVertType, StartVertType, "startVertType"))(
        (DoubleObject, EndVertValue, "endVertValue"))((EnumZoneVertType, EndVertType, "endVertType"))(
        (EnumZoneTransitionType, Transition, "transition")))
};

// Cut and fill slopes at the edge of the road over a station range.
class ZoneCutFill : public Object
{
public:
    explicit ZoneCutFill(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ZoneCutFill; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    void assignFrom(const ZoneCutFill& o);
    LX_PROPERTIES(((DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))(
        (DoubleObject, CutSlope, "cutSlope"))((DoubleObject, FillSlope, "fillSlope")))
};

class Zone : public Object
{
public:
    explicit Zone(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Zone; }
    // A deep copy under the same parent (segment and face colour stay
    // this zone's own).
    Zone(const Zone& o);
    Zone& operator=(const Zone& o);
    ~Zone() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    QList<ZoneWidth*>& zonewidth() { return m_widths; }
    QList<ZoneSlope*>& zoneslope() { return m_slopes; }
    QList<ZoneCutFill*>& zonecutfill() { return m_cutFills; }
    const QList<ZoneWidth*>& zonewidth() const { return m_widths; }
    const QList<ZoneSlope*>& zoneslope() const { return m_slopes; }
    const QList<ZoneCutFill*>& zonecutfill() const { return m_cutFills; }

    // Width at a station: the first width element covering it, else the
    // zone's own start and end widths over its range (held beyond it),
    // else the nearest width element's end value; 0 with nothing given.
    double getWidthAtSta(double station) const;
    // Vertical value and its kind (1 slope in percent, 2 vertical offset)
    // at a station, found as the width is; 0 of kind 1 with nothing given.
    double getVertValueAtSta(double station, int* kind) const;
    // Slope in percent at a station (a vertical offset turned into the
    // slope over the width; 0 over no width).
    double getSlopeAtSta(double station) const;
    // Rise from the inner to the outer edge at a station; mode 0 takes the
    // start width and start vertical value instead.
    double getRiseAtSta(double station, int mode) const;
    // Cut and fill slopes of the first cut/fill element covering the
    // station: 1 with both, else 0 (outputs untouched).
    int getCutFillAtSta(double station, double* cut, double* fill) const;
    // Face colour index of the zone's drawing.
    int getFaceColour() const { return m_faceColour; }
    void setFaceColour(int c) { m_faceColour = c; }

private:
    void copyContent(const Zone& o);
    void clearContent();

    QList<ZoneWidth*> m_widths;
    QList<ZoneSlope*> m_slopes;
    QList<ZoneCutFill*> m_cutFills;
    int m_faceColour = 0;
    LX_PROPERTIES(((IntegerObject, Priority, "priority"))((EnumZoneCategoryType, Category, "category"))(
        (DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))((DoubleObject, StartWidth, "startWidth"))(
        (DoubleObject, StartVertValue, "startVertValue"))((EnumZoneVertType, StartVertType, "startVertType"))(
        (DoubleObject, EndWidth, "endWidth"))((DoubleObject, EndVertValue, "endVertValue"))(
        (EnumZoneVertType, EndVertType, "endVertType"))((StringObject, Name, "name"))((StringObject, Desc, "desc"))(
        (EnumStateType, State, "state")))
};

// One side of a road template: its zones, walked outwards in priority
// order.
class Zones : public Object
{
public:
    explicit Zones(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Zones; }
    ~Zones() override { qDeleteAll(m_zones); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    QList<Zone*>& zone() { return m_zones; }
    const QList<Zone*>& zone() const { return m_zones; }

    // 1 right (offsets kept), 2 left (offsets negated), 3 both; 0 unset.
    int getSide() const { return hasValue_SideofRoad() ? getSideofRoad() : 0; }
    void setSide(int side) { setSideofRoad(side); }
    // The zone that follows priority p: the one with the smallest priority
    // above p (the first in the list among equal ones), or null. p = 0 gives
    // the first.
    Zone* getZoneByPriority(int p) const;
    // Offset of the zone's outer edge from the alignment: the widths of the
    // zones up to it in priority order, at the station (mode 1) or their
    // start widths (mode 0). Unsigned; the side gives the sign.
    double getZoneOffset(const Zone* zone, double station, int mode) const;
    // Vertical offset of the zone's outer edge from the alignment, the rises
    // of the zones up to it; inner (may be null) receives that of its inner
    // edge.
    double getZoneVertOffset(const Zone* zone, double station, double* inner, int mode) const;
    // Side and deep copies of the other's zones in place of these.
    void Copy(const Zones& other);

private:
    QList<Zone*> m_zones;
    LX_PROPERTIES(((EnumSideofRoadType, SideofRoad, "side")))
};

class GradeSurface : public Object
{
public:
    explicit GradeSurface(Object* parent = nullptr) : Object(parent) { m_kind = LXK_GradeSurface; }
    ~GradeSurface() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // The optional start point; setStart takes the point and deletes the
    // previous one (null removes it).
    Start* getStart() const { return m_start; }
    void setStart(Start* start);

protected:
    void writeOpen(FStream& s) const;
    Start* m_start = nullptr;
    LX_PROPERTIES(((StringObject, AlignmentRef, "alignmentRef"))((StringObject, StationAlignmentRef, "stationAlignmentRef"))(
        (EnumZoneSurfaceType, SurfaceType, "surfaceType"))((StringObject, SurfaceRef, "surfaceRef"))(
        (StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

class GradeModel : public Object
{
public:
    explicit GradeModel(Object* parent = nullptr) : Object(parent) { m_kind = LXK_GradeModel; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

protected:
    void writeOpen(FStream& s) const;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- parcels and plan features

class Parcels : public Object
{
public:
    explicit Parcels(Object* parent = nullptr);
    ~Parcels() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    FeatureCollection* Feature() const { return m_features; }

protected:
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};

class Parcel : public Object
{
public:
    explicit Parcel(Object* parent = nullptr);
    ~Parcel() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    FeatureCollection* Feature() const { return m_features; }
    Center* getCenter() const { return m_center; }
    // Takes the centre; a previous, different one is deleted.
    void setCenter(Center* c);

protected:
    Center* m_center = nullptr;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, OID, "oID"))((DoubleObject, Area, "area"))(
        (StringObject, Desc, "desc"))((DoubleObject, DirClosure, "dirClosure"))(
        (DoubleObject, DistClosure, "distClosure"))((StringObject, Owner, "owner"))(
        (StringObject, ParcelType, "parcelType"))((DoubleObject, SetbackFront, "setbackFront"))(
        (DoubleObject, SetbackRear, "setbackRear"))((DoubleObject, SetbackSide, "setbackSide"))(
        (EnumParcelStateType, State, "state"))((StringObject, TaxId, "taxId"))((EnumParcelClass, Class, "class")))
};

class PlanFeatures : public Object
{
public:
    explicit PlanFeatures(Object* parent = nullptr) : Object(parent) { m_kind = LXK_PlanFeatures; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

class PlanFeature : public Object
{
public:
    explicit PlanFeature(Object* parent = nullptr) : Object(parent) { m_kind = LXK_PlanFeature; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

// ---------------------------------------------------------------- roadways

class Roadway : public Object
{
public:
    explicit Roadway(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Roadway; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((DoubleObject, StaStart, "staStart"))(
        (DoubleObject, StaEnd, "staEnd"))((EnumStateType, State, "state")))
};

class Roadways : public Object
{
public:
    explicit Roadways(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Roadways; }
    ~Roadways() override { DeleteMapValues(m_roadways); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    NameMap& Roadway() { return m_roadways; }
    const NameMap& Roadway() const { return m_roadways; }

private:
    NameMap m_roadways;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

class RoadwaysCollection : public LXMapCollection
{
public:
    explicit RoadwaysCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};

// ---------------------------------------------------------------- units, project, application

class Metric : public Object
{
public:
    explicit Metric(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Metric; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Metres per linear unit (1 when none is set).
    double linearScale() const;
    LX_PROPERTIES(((EnumMetArea, AreaUnit, "areaUnit"))((EnumMetLinear, LinearUnit, "linearUnit"))(
        (EnumMetVolume, VolumeUnit, "volumeUnit"))((EnumMetTemperature, TemperatureUnit, "temperatureUnit"))(
        (EnumMetPressure, PressureUnit, "pressureUnit"))((EnumAngularType, AngularUnit, "angularUnit"))(
        (EnumAngularType, DirectionUnit, "directionUnit")))
};

class Imperial : public Object
{
public:
    explicit Imperial(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Imperial; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Metres per linear unit (international foot when none is set).
    double linearScale() const;
    LX_PROPERTIES(((EnumImpArea, AreaUnit, "areaUnit"))((EnumImpLinear, LinearUnit, "linearUnit"))(
        (EnumImpVolume, VolumeUnit, "volumeUnit"))((EnumImpTemperature, TemperatureUnit, "temperatureUnit"))(
        (EnumImpPressure, PressureUnit, "pressureUnit"))((EnumAngularType, AngularUnit, "angularUnit"))(
        (EnumAngularType, DirectionUnit, "directionUnit")))
};

// The Units element with its selected system (a Metric or an Imperial).
class Units : public Object
{
public:
    explicit Units(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Units; }
    ~Units() override { delete m_selected; }
    // Takes the system; a previous one is deleted.
    void setSelectedUnits(Object* system);
    Object* getSelectedUnits() const { return m_selected; }
    bool isMetric() const { return !dynamic_cast<const Imperial*>(m_selected); }
    // Metres per linear unit of the selected system.
    double getLinearScale() const;
    void toXml(FStream& s) const override;

private:
    Object* m_selected = nullptr;
};

class UnitsCollection : public LXListCollection
{
public:
    explicit UnitsCollection(Object* parent = nullptr) : LXListCollection(parent) { m_kind = LXK_UnitsCollection; }
    // Returns the new count.
    int AddUnits(Units* u) { return append(u); }
    Units* first() const { return dynamic_cast<Units*>(at(0)); }
};

class Project : public Object
{
public:
    explicit Project(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Project; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};

class ProjectCollection : public LXListCollection
{
public:
    explicit ProjectCollection(Object* parent = nullptr) : LXListCollection(parent) {}
};

class Application : public Object
{
public:
    explicit Application(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Application; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))(
        (StringObject, Manufacturer, "manufacturer"))((StringObject, Version, "version"))(
        (StringObject, ManufacturerURL, "manufacturerURL"))((StringObject, TimeStamp, "timeStamp")))
};

class ApplicationCollection : public LXListCollection
{
public:
    explicit ApplicationCollection(Object* parent = nullptr) : LXListCollection(parent) {}
    Application* first() const { return dynamic_cast<Application*>(at(0)); }
};

// ---------------------------------------------------------------- program objects

class StakingList : public Object
{
public:
    explicit StakingList(Object* parent = nullptr) : Object(parent) {}
    LX_PROPERTIES(((StringObject, Name, "name")))
};

class AutomapObject : public Object
{
public:
    explicit AutomapObject(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Automap; }
    LX_PROPERTIES(((StringObject, Name, "name")))
};

class DXFObject : public Object
{
public:
    explicit DXFObject(Object* parent = nullptr) : Object(parent) { m_kind = LXK_DXFObject; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    // Whether the drawing shows the layer (frozen and off layers do not).
    void SetDxfLayerVisible(int on) { m_dxfLayerVisible = on ? 1 : 0; }
    int GetDxfLayerVisible() const { return m_dxfLayerVisible; }
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, File, "file")))

private:
    int m_dxfLayerVisible = 1;
};

class FiguresCollection : public LXMapCollection
{
public:
    explicit FiguresCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};
