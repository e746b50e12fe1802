#pragma once

// What the DXF export needs of the open job (the points, automap entries,
// figures and surfaces live above this library); the application fills it
// in, tests give their own.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CFiguresBase;
class CWnd;
class FeatureControl;

struct DxfExportPoint
{
    QString id;
    QString code;
    QString note;
    double easting = -99999999.0;
    double northing = -99999999.0;
    double elevation = -99999999.0;
};

class DxfExportHost
{
public:
    virtual ~DxfExportHost() = default;
    // The parent of the progress window; null for none.
    virtual CWnd* ProgressParent() const { return nullptr; }
    virtual int PointCount() const = 0;
    // The job's stored points in the order of the point group's name map.
    virtual void ForEachPoint(const std::function<void(const DxfExportPoint&)>& visit) const = 0;
    // The feature definitions of the project's automap entries in the order
    // of its name map (null for an entry without one).
    virtual QList<FeatureControl*> AutomapFeatures() const = 0;
    // The job's figures; null for none.
    virtual const CFiguresBase* Figures() const = 0;
    // Names of the design surfaces that show contours, in the order of the
    // surface collections and their name maps.
    virtual QStringList ContourSurfaceNames() const = 0;
};
