#pragma once

#include "platform/graphics/Kit.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/DXFObject.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/LXStream.h"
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

    // Node kinds (type, second kind) of a figure taken from a drawing.
    static constexpr int ArcMiddleType = 3, ArcMiddleKind = 2;
    static constexpr int CircleType = 7, CircleKind = 7;
    static constexpr int FigureKind = 6;

    // A new point at the marker, owned by the caller: named by text 27820,
    // described by the layer's name. Null when the key is not a marker or
    // its exact position was not kept.
    static CgPoint* MakePointFromMarker(const DXFObjectQV* layer, hk::Key key);
    // The layer's figure record, filled from the picked polyline, arc or
    // circle in survey coordinates; null for anything else.
    static FigInfo* MakeFigureFromPicked(DXFObjectQV* layer);
    // Stores the record's nodes as job points, each once, and unless the
    // user wants points only as one figure. 1 when all was stored; 0 for no
    // record or a point that could not be stored (no figure is left then).
    static int StoreFigure(FigInfo* figure);

    FigInfo& Figure() { return m_figure; }

private:
    FigInfo m_figure;
};

// What the map's picking took last (PickedGeometryKey), by the graphics
// kit's kind of geometry; false when nothing is picked.
bool IsPickedMarker();
bool IsPickedCircle();
bool IsPickedPolyline();
bool IsPickedArc();
// 1 with the block's segment name when the pick is a block insertion.
int GetPickedBlockName(QString* name);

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
    // Shows (1) or hides (0) the texts of every drawing, then redraws.
    void SetTextVisible(int on);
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
