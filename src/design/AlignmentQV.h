#pragma once

#include "design/RoadStakeFields.h"
#include "tools/Pnt.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/AlignmentStation.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/StaEquation.h"

#include <QList>
#include <QStringList>

class Alignments;
class CComboBox;
class CoordGeomCollectionQV;
class CoordGeomQV;
class CrossSectQV;
class CrossSectsQV;
class ProfileCollection;

// The program's horizontal alignment over the LandXML Alignment element:
// stationing of points and stations, station equations and typed stations,
// element starts, drawing with the work-area highlight and station labels,
// and its LandXML element. Only the first coordinate geometry is stationed.
//
// Three measures along it: distance from the start of the geometry,
// internal station (start station + distance, continuous) and display
// station (with the equations applied). Everything here takes and gives
// internal stations unless it says otherwise.
class AlignmentQV : public Alignment
{
public:
    explicit AlignmentQV(Object* parent = nullptr);
    ~AlignmentQV() override;

    void toXml(FStream& s) const override;
    void getHUDInfo(QString& text) const override;

    // ---- stationing
    double GetElementStartStation(const Object* element) const override;
    double GetElementEndStation(const Object* element) const override;
    double InternalToDisplayStation(double internal, int mode, const StaEquation* excluded) const override;
    // 1 when the typed display station settles one internal station; else 0
    // with the reason in error (may be null).
    int ParseStation(const QString& text, double* internal, QString* error) override;
    Object* GetElementAt(int index) const override;
    int GetElementCount() const override;

    // ---- made on first request, owned
    virtual void CreateSegments(const QString& name);
    virtual CrossSectsQV* GetCrossSects();
    virtual ProfileCollection* GetProfiles();
    virtual CoordGeomCollectionQV* GetCoordGeoms();

    // Station and offset of the point's easting and northing. strict 0 lets
    // the first and last line extend the alignment. With a reference (the
    // station found last, through the same pointer the new one comes back
    // in) the pass nearer to it along the alignment wins. 1 found; 0 not
    // found, with both outputs set to no value when there is a geometry.
    int GetStationOffset(double* station, double* offset, const Pnt* point, int strict,
                         double* reference = nullptr) const;
    // The point at a station and offset; strict 0 lets the first and last
    // element extend the alignment. 0 when no element covers the station.
    int GetPointAtStation(Pnt* out, double station, double offset, int strict) const;
    // Azimuth to the side of positive offsets, or NOVALUE.
    double GetPerpendicularAzimuth(double station) const;
    double GetLength() const;
    // Zero-based index of the element at the station (a joint, within
    // 0.001, belongs to the earlier element), or -1.
    int GetElementIndexAtStation(double station) const;
    // Distance to the start of element n (1-based), or NOVALUE.
    double GetElementStartDistance(int n) const;
    int IntersectLine(const Pnt* point, double azimuth, Pnt* first, Pnt* second) const;

    // ---- equations and typed stations
    // Every internal station at which the display station occurs.
    int FindInternalStations(double display, QList<double>& internals) const;
    // Regions between equations: start and end internal stations and the
    // display shift of each; the equations are left sorted.
    int GetStationRanges(QList<double>& starts, QList<double>& ends, QList<double>& shifts) const;
    int GetStationRegions(QList<AlignmentStation>& starts, QList<AlignmentStation>& ends) const;
    int AddUniqueStation(double station, QList<double>& list) const;
    // Elements and equations in order of their internal start stations; an
    // equation goes before an element at the same station.
    int GetElementsAndEquations(QList<Object*>& list) const;
    // A station as the job shows stations.
    static QString StationText(double station);
    // The equation at an internal station as its back and ahead display
    // stations.
    QString EquationText(double internal) const;

    // ---- element starts
    // Re-chains the elements from the start point and rewrites their start
    // stations; with the ForceTangential setting turns joints tangent and,
    // when show is 1, reports them. 1 when a joint was turned.
    int UpdateElementStarts(int show);
    // Re-chains the elements from x (or the one after it when include is 0)
    // and turns each by angle. 0 when x is not an element.
    int RotateElementsFrom(Object* x, double angle, int include, int setDir);
    // Moves the alignment to a new start point and start station, with its
    // equations and vertical profile stations.
    int MoveStart(double station, double easting, double northing);

    // ---- the object in the design document
    void InitNew(Alignments* container, const QString& name);
    void OnLoaded();
    int HasValidStart() const;
    CrossSectQV* GetCrossSectAtStation(double station);
    int SelectFirstProfile();
    ProfAlign* GetCurrentProfile() const { return m_profile; }
    // The vertical profile staking and the road settings use, by its name.
    void SetCurrentProfile(ProfAlign* profile, const QString& name)
    {
        m_profile = profile;
        m_profileName = name;
    }
    QString GetCurrentProfileName() const { return m_profileName; }
    void FillCrossSectionStations(CComboBox* combo, const QString* exclude);
    int GetCrossSectSurfaceNames(QStringList& names);

    // ---- drawing
    void DrawElements();
    void RedrawGeometry() const;
    void DrawWorkArea(int mode);
    void Draw();
    // mode 1 only clears the labels. Returns the number of coordinate
    // geometries.
    int DrawStationLabels(int mode);
    double GetStationLabelAngle(double station) const;

    // ---- superelevation: the file's Superelevation elements, each kept as
    // the reader met it and written back unchanged where the element's
    // order puts it; nothing of the program reads them.
    void AddSuperelevation(const QString& element) { m_superelevation << element; }
    const QStringList& GetSuperelevation() const { return m_superelevation; }

    // ---- road staking (set by the road settings and the staking dialog)
    RoadStakeFields& RoadStaking() { return m_roadStaking; }
    const RoadStakeFields& RoadStaking() const { return m_roadStaking; }

private:
    // The first coordinate geometry, or null (never made here).
    const CoordGeomQV* firstGeometry() const;
    // Whether this is the open project's work-area alignment with labels on.
    bool labelsWanted() const;
    // Internal start station of an element or equation.
    bool startStation(const Object* o, AlignmentStation& out) const;

    ProfAlign* m_profile = nullptr;
    QString m_profileName;
    CrossSectsQV* m_crossSects = nullptr;
    ProfileCollection* m_profiles = nullptr;
    CoordGeomCollectionQV* m_geoms = nullptr;
    RoadStakeFields m_roadStaking;
    QStringList m_superelevation;
};

// Length of a horizontal element of any kind (a chain's from its points); 0
// for other objects.
double ElementLength(const Object* element);
// Direction at the end of a line, curve, spiral or chain (a chain's last
// segment), in decimal degrees; NOVALUE when it has none.
double ElementEndDirection(const Object* element);
// The end point of a line, curve, spiral or chain (a chain's from its last
// name); null when it has none or it does not resolve.
const PointType* ElementEndPoint(Object* element);
