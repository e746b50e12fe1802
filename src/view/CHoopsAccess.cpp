#include "view/CHoopsAccess.h"

#include "view/DoublePrecision.h"
#include "view/NDCModel.h"

// pending: the tools library's interface base (CHoopsAccessBase), design
// points (PointType) and DrawCodedPointMarker with the feature document are
// not built; the adapter offers the calls that need none of them.

CHoopsAccess::CHoopsAccess(NDCModel* model) : m_model(model) {}

CHoopsAccess::~CHoopsAccess() = default;

hk::Key CHoopsAccess::CreateObjectSegment(hk::Key parent, void* designObject)
{
    if (!hk::IsValidKey(parent))
        return hk::InvalidKey;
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
    DeleteGeometryByKey(key);
}

long CHoopsAccess::ModelKitCall(long, long, long)
{
    // pending: which kit operation this call stands for is not settled, and
    // no design object calls it yet.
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

hk::Key CHoopsAccess::InsertMarkerAtPnt(const Pnt* p)
{
    return m_model ? m_model->InsertMarkerAtPnt(p) : hk::InvalidKey;
}

hk::Key CHoopsAccess::InsertMarkerXYZ(double easting, double northing, double elevation, int shift)
{
    return m_model ? m_model->InsertMarkerXYZ(easting, northing, elevation, shift) : hk::InvalidKey;
}
