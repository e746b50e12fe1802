#pragma once

// What the DXF reader needs of the layer collection that owns it (the
// project's DXF layers live in the design library, above this one).

#include <QString>

class DXFObject;

class DxfLayerHost
{
public:
    virtual ~DxfLayerHost() = default;

    // A read starts: layers made until EndDxfRead belong to it.
    virtual void BeginDxfRead() = 0;
    // A fresh layer object of that name with its scene segment; an earlier
    // one of the name is set aside, not deleted, until the read ends.
    virtual DXFObject* AddDxfLayer(const QString& layerName, const QString& fileName) = 0;
    virtual DXFObject* FindDxfLayer(const QString& layerName) const = 0;
    // keep: the read succeeded and its layers stay. Otherwise its layers are
    // unloaded and deleted and what they replaced is put back.
    virtual void EndDxfRead(bool keep) = 0;
};
