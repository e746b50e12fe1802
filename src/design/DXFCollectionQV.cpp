#include "design/DXFCollectionQV.h"

#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "view/DoublePrecision.h"
#include "view/SceneAccess.h"

void DXFObjectQV::getHUDInfo(QString& text) const
{
    text += designText(27826) + designText(27827) + getName() + QStringLiteral("\r\n");
}

int UnloadDrawnSegment(Object* object)
{
    if (object->getSegmentKey()) {
        if (hk::IsValidKey(hk::Key(object->getSegmentKey())))
            DeleteGeometryByKey(hk::Key(object->getSegmentKey()));
        object->setSegmentKey(0);
    }
    object->clearFlags(Object::FlagDrawn);
    object->resetCache();
    return 1;
}

int DXFObjectQV::CacheUnload()
{
    return UnloadDrawnSegment(this);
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
        if (hk::IsValidKey(hk::Key(getSegmentKey()))) {
            hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
            FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
            hk::CloseSegment();
        }
        // The drawing's blocks go with it; only look, never create the library.
        if (hk::SegmentExists(QStringLiteral("?include library/block")))
            FlushSegmentContents(QStringLiteral("?include library/block"), QStringLiteral("everything"));
        RefreshSceneView();
    }
    clearFlags(FlagDrawn);
    return 1;
}
