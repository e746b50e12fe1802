#include "design/DXFCollectionQV.h"

#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "view/DoublePrecision.h"
#include "view/SceneAccess.h"
#include "view/dxf/NDCDxf.h"

#include <algorithm>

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

DXFCollectionQV::DXFCollectionQV(Object* parent) : LXMapCollection(parent), m_reader(std::make_unique<NDCDxf>(this)) {}

DXFCollectionQV::~DXFCollectionQV()
{
    m_reader.reset();
    for (auto& r : m_readReplaced)
        delete r.second;
}

void DXFCollectionQV::BeginDxfRead()
{
    m_readAdded.clear();
    m_readReplaced.clear();
    m_inRead = true;
}

DXFObject* DXFCollectionQV::AddDxfLayer(const QString& layerName, const QString& fileName)
{
    if (!m_inRead)
        return AddLayer(layerName, fileName);
    if (Object* earlier = take(layerName)) {
        auto mine = std::find(m_readAdded.begin(), m_readAdded.end(), earlier);
        if (mine != m_readAdded.end()) {
            // the same read named the layer twice: its first object goes
            m_readAdded.erase(mine);
            earlier->CacheUnload();
            delete earlier;
        } else {
            m_readReplaced.emplace_back(layerName, earlier);
        }
    }
    DXFObjectQV* layer = AddLayer(layerName, fileName);
    m_readAdded.push_back(layer);
    return layer;
}

void DXFCollectionQV::EndDxfRead(bool keep)
{
    m_inRead = false;
    if (keep) {
        // As AddLayer does: a replaced layer object goes, its drawing stays.
        for (auto& r : m_readReplaced)
            delete r.second;
    } else {
        for (DXFObjectQV* layer : m_readAdded) {
            if (find(layer->getName()) == layer)
                take(layer->getName());
            layer->CacheUnload();
            delete layer;
        }
        for (auto& r : m_readReplaced)
            setAt(r.first, r.second);
    }
    m_readAdded.clear();
    m_readReplaced.clear();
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
    // Unloading while a read pumps messages: nothing is left for the read
    // to take back.
    for (auto& r : m_readReplaced)
        delete r.second;
    m_readReplaced.clear();
    m_readAdded.clear();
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
