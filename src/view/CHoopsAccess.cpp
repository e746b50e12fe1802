/*
 * Passes the drawing calls of design objects on to the kit, the scene model or the
 * double-precision module. OpenSegmentByKey leaves its segment open, and colour, visibility and
 * options then apply there until the matching CloseSegment. Marker calls need a model: without one
 * they return InvalidKey or draw nothing.
 */
#include "view/CHoopsAccess.h"

#include "view/DoublePrecision.h"
#include "view/NDCModel.h"

CHoopsAccess::CHoopsAccess(NDCModel* model) : m_model(model) {}

CHoopsAccess::~CHoopsAccess() = default;

hk::Key CHoopsAccess::CreateObjectSegment(hk::Key parent, void* designObject)
{
    if (!hk::IsValidKey(parent))
        return hk::InvalidKey;
    // The anonymous child is created inside the parent and both are closed again, so the caller
    // must open the returned key before drawing in it.
    hk::OpenSegmentByKey(parent);
    const hk::Key sub = hk::OpenSegment(QString());
    hk::SetUserIndex(0, designObject); // how a pick finds its design object again
    hk::CloseSegment();
    hk::CloseSegment();
    return sub;
}

void CHoopsAccess::OpenSegmentByKey(hk::Key key)
{
    hk::OpenSegmentByKey(key);
}

void CHoopsAccess::SetColorByIndex(const QString& types, int index)
{
    hk::SetColorByIndex(types, index);
}

void CHoopsAccess::CloseSegment()
{
    hk::CloseSegment();
}

void CHoopsAccess::DeleteByKey(hk::Key key)
{
    // Not hk::DeleteByKey directly, which would leave the double copies behind in the table.
    DeleteGeometryByKey(key);
}

long CHoopsAccess::ModelKitCall(long, long, long)
{
    return 0;
}

void CHoopsAccess::SetVisibility(const QString& options)
{
    hk::SetVisibility(options);
}

void CHoopsAccess::RestartPolyline()
{
    hk::RestartInk();
}

void CHoopsAccess::SetUserOptions(const QString& options)
{
    hk::SetUserOptions(options);
}

hk::Key CHoopsAccess::InsertMarkerAtPointType(const PointType* point)
{
    return m_model ? m_model->InsertMarkerAtPointType(point) : hk::InvalidKey;
}

hk::Key CHoopsAccess::InsertMarkerAtPnt(const Pnt* p)
{
    return m_model ? m_model->InsertMarkerAtPnt(p) : hk::InvalidKey;
}

hk::Key CHoopsAccess::InsertMarkerXYZ(double easting, double northing, double elevation, int shift)
{
    return m_model ? m_model->InsertMarkerXYZ(easting, northing, elevation, shift) : hk::InvalidKey;
}

void CHoopsAccess::DrawCodedPointMarker(CgPoint* point)
{
    if (m_model)
        m_model->DrawCodedPointMarker(point);
}
