#pragma once

// The drawing adapter through which design objects draw into the scene:
// each call forwards to the scene model, the double-precision clean-up or
// the kit.

#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/lx/HoopsAccessBase.h"

#include <QString>

class NDCModel;

class CHoopsAccess : public CHoopsAccessBase
{
public:
    // The model is the application's scene model.
    explicit CHoopsAccess(NDCModel* model);
    ~CHoopsAccess() override;

    hk::Key CreateObjectSegment(hk::Key parent, void* designObject) override;
    void OpenSegmentByKey(hk::Key key) override;
    void SetColorByIndex(const QString& types, int index) override;
    void CloseSegment() override;
    void DeleteByKey(hk::Key key) override;
    // The design objects make every kit call through the named slots (the
    // surface collection's "twtin=on" goes through SetUserOptions), so no
    // caller needs this one: it is kept for the slot order, makes no kit
    // call and answers 0.
    long ModelKitCall(long a, long b, long c) override;
    void SetVisibility(const QString& options) override;
    void RestartPolyline() override;
    void SetUserOptions(const QString& options) override;
    hk::Key InsertMarkerAtPointType(const PointType* point) override;
    hk::Key InsertMarkerAtPnt(const Pnt* p) override;
    hk::Key InsertMarkerXYZ(double easting, double northing, double elevation, int shift) override;
    void DrawCodedPointMarker(CgPoint* point) override;

    NDCModel* GetModel() const { return m_model; }

private:
    NDCModel* m_model;
};
