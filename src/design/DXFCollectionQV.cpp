#include "design/DXFCollectionQV.h"

#include "design/DesignHost.h"

void DXFObjectQV::getHUDInfo(QString& text) const
{
    text += designText(27826) + designText(27827) + getName() + QStringLiteral("\r\n");
}

int DXFObjectQV::CacheUnload()
{
    if (getSegmentKey()) {
        // pending: the graphics kit stand-in is not built; there is no layer
        // segment to delete yet.
        setSegmentKey(0);
    }
    clearFlags(FlagDrawn);
    resetCache();
    return 1;
}

DXFObjectQV* DXFCollectionQV::AddLayer(const QString& layerName, const QString& fileName)
{
    auto* layer = new DXFObjectQV(this);
    layer->setName(layerName);
    layer->setFile(fileName);
    layer->CreateNDCSegment(layerName);
    layer->addFlags(FlagDrawn | 0x2000 | 0x4000 | 0x8000 | 0x200);
    layer->setCache();
    setAt(layerName, layer);
    return layer;
}

int DXFCollectionQV::CacheUnload()
{
    for (Object* o : std::as_const(m_map)) {
        if (o) {
            o->CacheUnload();
        }
    }
    clear();
    if (getSegmentKey()) {
        // pending: the scene model is not built; the "DXF layers" segment and
        // the block library are not flushed and the map is not redrawn.
    }
    clearFlags(FlagDrawn);
    return 1;
}
