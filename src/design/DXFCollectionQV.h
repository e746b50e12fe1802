#pragma once

#include "tools/lx/LXModel.h"
#include "view/dxf/DxfLayerHost.h"

#include <memory>
#include <utility>
#include <vector>

class NDCDxf;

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

// The project's DXF background layers by layer name; owns them and the one
// reader that reads every drawing into them. Never written to LandXML.
class DXFCollectionQV : public LXMapCollection, public DxfLayerHost
{
public:
    explicit DXFCollectionQV(Object* parent = nullptr);
    ~DXFCollectionQV() override;

    NDCDxf* GetDxfReader() const { return m_reader.get(); }

    // Creates the layer of that name (replacing one of the same name) and
    // returns it.
    DXFObjectQV* AddLayer(const QString& layerName, const QString& fileName);
    DXFObjectQV* FindLayer(const QString& layerName) const { return findAs<DXFObjectQV>(layerName); }

    // Unloads and deletes every layer.
    int CacheUnload() override;
    void toXml(FStream&) const override {}

    // The reader's side: a failed read takes back exactly its own layers.
    void BeginDxfRead() override;
    DXFObject* AddDxfLayer(const QString& layerName, const QString& fileName) override;
    DXFObject* FindDxfLayer(const QString& layerName) const override { return FindLayer(layerName); }
    void EndDxfRead(bool keep) override;

private:
    std::unique_ptr<NDCDxf> m_reader;
    std::vector<DXFObjectQV*> m_readAdded;
    std::vector<std::pair<QString, Object*>> m_readReplaced;
    bool m_inRead = false;
};
