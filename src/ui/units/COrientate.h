#pragma once

#include <QString>

#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/lx/CgPoint.h"

// One station orientation: how the total station stands over its station
// point and how its horizontal circle relates to grid azimuths. The
// observation controller keeps the one in force; every shot is reduced
// through it. Copies are free; the job points are not owned.
//
// Angles are decimal degrees, lengths in the job's unit. BacksightAzimuth
// is in the job's direction convention: with azimuths counted from south it
// is the north azimuth turned by 180.
class COrientate
{
public:
    COrientate() = default;
    COrientate(const COrientate&) = default;
    COrientate& operator=(const COrientate&) = default;
    virtual ~COrientate() = default;

    // Drops both point references and the three flags; azimuth, height, shot
    // and the coordinate copies stay.
    void Clear();

    // The job point of that ID from the point store; an empty or unknown ID
    // gives null.
    void SetStationPoint(const QString& id);
    void SetBacksightPoint(const QString& id);

    // The member copy of the point, refreshed from the job point; null
    // without a reference. Valid as long as this record.
    Pnt* GetStationPnt();
    Pnt* GetBacksightPnt();

    // The azimuth from the station to the backsight point, in the job's
    // direction convention; unchanged without both points (a typed azimuth
    // stays).
    void ComputeBacksightAzimuth();

    // The angle that turns a circle reading into an azimuth (in the job's
    // convention): backsight azimuth minus the backsight's circle reading,
    // plus 180 for a face-2 backsight, in [0, 360). NOVALUE when the
    // backsight azimuth or reading is missing.
    double GetOrientationCorrection() const;

    // 1 when the station point is set and the station and height flags are
    // 1 (and, when observationRequired is 1, the backsight observed).
    // Refreshes the backsight azimuth before it answers 1.
    int IsSetUp(int observationRequired);

    // 1 while a total-station kind of instrument is in use and the station
    // (backsight) point has exactly this ID; 0 otherwise.
    int IsStationPoint(const QString& id) const;
    int IsBacksightPoint(const QString& id) const;

    CgPointRef StationPoint;
    CgPointRef BacksightPoint;
    Pnt StationPnt;
    Pnt BacksightPnt;
    double BacksightAzimuth = 0.0;
    Shot BacksightShot;
    double InstrumentHeight = 0.0;
    int StationSet = 0;
    int BacksightObserved = 0;
    int HeightSet = 0;
};

// Instrument kinds for which a station orientation applies (total station,
// demonstration instrument, robotic instrument).
int IsTotalStationKind(int instrumentType);

// An azimuth into the job's direction convention and back (the same step:
// with azimuths from south it turns by 180, otherwise it changes nothing).
double ApplyJobAzimuthOrigin(double azimuth);
