#include "design/DesignCollections.h"

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"

void CgPointsCollectionQV::UnloadFileGroups()
{
    for (Object* o : std::as_const(m_map)) {
        auto* g = dynamic_cast<CgPointsQV*>(o);
        if (g && !g->IsDatabaseGroup() && g->isLoadedCache()) {
            g->CacheUnload();
        }
    }
}

SurfacesQV* SurfacesCollectionQV::LoadSurfaceFile(const QString&)
{
    // pending: surface sets (SurfacesQV) and the surface engine stand-in are
    // not built; no binary surface file can be read, so the load fails.
    return nullptr;
}

void SurfacesCollectionQV::RemoveKind(int)
{
    // pending: surface sets (SurfacesQV) with their surface kinds and the
    // surface engine stand-in are not built; there are no binary surface
    // sets to remove.
}

void FiguresCollectionQV::toXml(FStream& s) const
{
    const CgPointsQV* job = designHost().jobPointGroup();
    s.write("<Surfaces><Surface name=\"");
    StringObject::streamOut(s, job ? job->getName() : QString());
    s.write("\" desc=\"");
    StringObject::streamOut(s, designText(27641));
    s.write("\"><SourceData>");
    designHost().writeFigureChains(s);
    s.write("</SourceData></Surface></Surfaces>");
}
