// A drawing read the way the background loader reads it: into the DXF
// layers of a project scene, then drawn once, so that an input whose blocks
// would never finish drawing shows as a hang.

#include "FuzzTargets.h"

#include "design/DXFCollectionQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/dxf/NDCDxf.h"

namespace qvfuzz {

int Dxf(const std::uint8_t* data, std::size_t size)
{
    static HDB db;
    static NDCModel model;
    static const bool ready = [] {
        model.Init();
        return true;
    }();
    (void)ready;
    const QString path = WriteScratch(QStringLiteral("fuzz.dxf"), data, size);
    hk::OpenSegmentByKey(model.GetModelKey());
    const hk::Key layers = hk::OpenSegment(QStringLiteral("dxf layers"));
    hk::CloseSegment();
    hk::CloseSegment();
    {
        DXFCollectionQV collection;
        collection.setSegmentKey(std::intptr_t(layers));
        QString error;
        collection.GetDxfReader()->ReadFile(&model, path, &error);
        hk::DPt min, max;
        hk::ComputeBoundingBox(layers, &min, &max);
        collection.CacheUnload();
    }
    // The scene outlives the input; keep it from growing.
    hk::DeleteByKey(layers);
    hk::DeleteSegment(QStringLiteral("?include library/block"));
    return 0;
}

} // namespace qvfuzz
