#pragma once

// The drawing adapter through which design objects draw into the scene:
// each call forwards to the scene model, the double-precision clean-up or
// the kit.

#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"

#include <QString>

class NDCModel;

class CHoopsAccess
{
public:
    // The model is the application's scene model.
    explicit CHoopsAccess(NDCModel* model);
    virtual ~CHoopsAccess();

    virtual hk::Key CreateObjectSegment(hk::Key parent, void* designObject);
    virtual void OpenSegmentByKey(hk::Key key);
    virtual void SetColorByIndex(const QString& types, int index);
    virtual void CloseSegment();
    virtual void DeleteByKey(hk::Key key);
    virtual long ModelKitCall(long a, long b, long c);
    virtual void SetVisibility(const QString& options);
    virtual void RestartPolyline();
    virtual void SetUserOptions(const QString& options);
    virtual hk::Key InsertMarkerAtPnt(const Pnt* p);
    virtual hk::Key InsertMarkerXYZ(double easting, double northing, double elevation, int shift);

    NDCModel* GetModel() const { return m_model; }

private:
    NDCModel* m_model;
};
