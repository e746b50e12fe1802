#pragma once

#include "tools/lx/LXModel.h"

// Deletes the object's segment with its geometry and clears its drawn and
// cache marks; what DXF layers and automap entries do when unloaded.
int UnloadDrawnSegment(Object* object);

// One layer of a DXF drawing loaded as background of the project.
class DXFObjectQV : public DXFObject
{
public:
    explicit DXFObjectQV(Object* parent = nullptr) : DXFObject(parent) {}
    void toXml(FStream&) const override {}
    void getHUDInfo(QString& text) const override;
    // Drops the layer's drawing.
    int CacheUnload() override;
};

// The project's DXF background layers by layer name; owns them. Never
// written to LandXML.
class DXFCollectionQV : public LXMapCollection
{
public:
    explicit DXFCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}

    // Creates the layer of that name (replacing one of the same name) and
    // returns it.
    DXFObjectQV* AddLayer(const QString& layerName, const QString& fileName);
    DXFObjectQV* FindLayer(const QString& layerName) const { return findAs<DXFObjectQV>(layerName); }

    // Unloads and deletes every layer.
    int CacheUnload() override;
    void toXml(FStream&) const override {}
};
