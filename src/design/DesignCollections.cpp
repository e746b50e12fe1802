#include "design/CgPointsCollectionQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/SurfaceSetHooks.h"
#include "design/SurfacesCollectionQV.h"

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "tools/lx/LXStream.h"
#include "view/DoublePrecision.h"

#include <algorithm>

void CgPointsCollectionQV::UnloadFileGroups()
{
    for (Object* o : std::as_const(m_map)) {
        auto* g = dynamic_cast<CgPointsQV*>(o);
        if (g && !g->IsDatabaseGroup() && g->isLoadedCache()) {
            g->CacheUnload();
        }
    }
}

namespace {

SurfaceSetHooks g_surfaceSets;

void DeleteSegmentOf(Object* o)
{
    if (o->getSegmentKey() && hk::IsValidKey(hk::Key(o->getSegmentKey())))
        DeleteGeometryByKey(hk::Key(o->getSegmentKey()));
    o->setSegmentKey(0);
}

} // namespace

void setSurfaceSetHooks(const SurfaceSetHooks& hooks)
{
    g_surfaceSets = hooks;
}

SurfacesQV* SurfacesCollectionQV::LoadSurfaceFile(const QString& path)
{
    const SurfaceSetHooks& h = g_surfaceSets;
    if (!h.createSet || !h.asSet || !h.readFile || !h.removeSurfacesOfKind)
        return nullptr;
    // The set is named after the file, whichever separator the path uses.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString setName = cut < 0 ? path : path.mid(cut + 1);

    Object* set = find(setName);
    if (!set) {
        set = h.createSet(this, setName);
        if (!set)
            return nullptr;
        setAt(setName, set);
        set->setCache();
        set->addFlags(FlagDrawn);
        set->setVisible();
    }
    if (h.readFile(set, path))
        return h.asSet(set);

    // A failed read drops the set, also one an earlier load filled: its
    // surfaces leave the engine and its drawing leaves the scene with it, so
    // nothing is left that points at the deleted objects.
    h.removeSurfacesOfKind(set, 1);
    DeleteSegmentOf(set);
    delete take(setName);
    return nullptr;
}

bool SurfacesCollectionQV::RemoveSet(const QString& name)
{
    const SurfaceSetHooks& h = g_surfaceSets;
    Object* set = find(name);
    if (!set || !h.removeSurfacesOfKind)
        return false;
    h.removeSurfacesOfKind(set, 1);
    DeleteSegmentOf(set);
    delete take(name);
    return true;
}

void SurfacesCollectionQV::RemoveKind(int kind)
{
    const SurfaceSetHooks& h = g_surfaceSets;
    if (!h.removeSurfacesOfKind)
        return;
    for (auto it = m_map.begin(); it != m_map.end(); ++it) {
        Object* set = it.value();
        if (!set || h.removeSurfacesOfKind(set, kind) == 0)
            continue;
        // The set goes whole: surfaces of other kinds left in it would have
        // no owner once it is gone.
        DeleteSegmentOf(set);
        const QString name = it.key();
        delete take(name);
        return;
    }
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
