#pragma once

// The drawing interface through which the design objects draw themselves;
// the program fills it in over its scene model. The slot order is the
// interface's and binds.

#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"

#include <QString>

class CgPoint;
class PointType;

class CHoopsAccessBase
{
public:
    CHoopsAccessBase() = default;
    virtual ~CHoopsAccessBase();
    CHoopsAccessBase(const CHoopsAccessBase&) = delete;
    CHoopsAccessBase& operator=(const CHoopsAccessBase&) = delete;

    // A new anonymous sub-segment of the parent whose user index 0 is the
    // design object, so that a pick finds the object again.
    virtual hk::Key CreateObjectSegment(hk::Key parent, void* designObject) = 0;
    virtual void OpenSegmentByKey(hk::Key key) = 0;
    virtual void SetColorByIndex(const QString& types, int index) = 0;
    virtual void CloseSegment() = 0;
    virtual void DeleteByKey(hk::Key key) = 0;
    // The one kit call the design objects make with the scene model:
    // which one is told by the program's adapter.
    virtual long ModelKitCall(long a, long b, long c) = 0;
    virtual void SetVisibility(const QString& options) = 0;
    virtual void RestartPolyline() = 0;
    virtual void SetUserOptions(const QString& options) = 0;
    // Markers in the model frame; none for a missing point or position.
    virtual hk::Key InsertMarkerAtPointType(const PointType* point) = 0;
    virtual hk::Key InsertMarkerAtPnt(const Pnt* p) = 0;
    virtual hk::Key InsertMarkerXYZ(double easting, double northing, double elevation, int shift) = 0;
    // A stored point as a marker in the group of its feature code.
    virtual void DrawCodedPointMarker(CgPoint* point) = 0;
};
