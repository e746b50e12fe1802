#pragma once

#include <QString>

class CgPoint;
class CSvPnts;
class FeatureControl;

// What the point store needs of the rest of the program: settings, the
// station set-up, the observation controller's next point ID, the raw file,
// the figures and the point surface. The application installs its own host;
// the default answers as the store alone would, with none of them there.
class CSvPntsHost
{
public:
    virtual ~CSvPntsHost();

    // Step between successive point names (-100000 .. 100000, never 0).
    virtual int PointIdIncrement() const;
    // The allowed range of new point names; empty bounds are open.
    virtual QString PointIdRangeMin() const;
    virtual QString PointIdRangeMax() const;

    // Station set-up: the occupied and backsight point names (empty when
    // none), whether an instrument is connected, and clearing the set-up.
    virtual QString OccupiedPointName() const;
    virtual QString BacksightPointName() const;
    virtual bool InstrumentConnected() const;
    virtual void ClearStationSetup();

    // The observation controller's next point ID, and advancing it past a
    // stored name.
    virtual QString NextPointId() const;
    virtual void AdvanceNextPointId(const QString& stored);

    // The raw file's deleted-point record.
    virtual void WriteDeletedPointRecord(const QString& name);

    // Figures (linework) through stored points.
    virtual void FiguresDeletePoint(const QString& name);
    virtual void FiguresRenamePoint(const QString& oldName, const QString& newName, CgPoint* point);
    // The store refused a computed point: its name error (if any) is shown.
    virtual void ShowRefusedPoint(CSvPnts* store);

    // The job-points surface: a new point added, or rebuilt after a change or
    // a delete.
    virtual void SurfaceAddPoint(double east, double north, double elevation);
    virtual void SurfaceRebuild();

    // The feature of the current code (the topo bar's); null when none.
    virtual const FeatureControl* CurrentFeature() const;
};

CSvPntsHost& pointStoreHost();
// Installs a host (null restores the default); the caller keeps ownership.
void setPointStoreHost(CSvPntsHost* host);
