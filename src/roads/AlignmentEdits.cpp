/*
 * Edits an alignment's element list and station equations in place, and can save and restore both.
 * Only the first coordinate geometry is handled. An inserted element takes its start from the one
 * before it, while a changed element passes its end on to those after it and is removed if no
 * usable length is left. SavedAlignment works on copies, so Take must come before the edits that
 * Restore is to undo.
 */
#include "roads/AlignmentEdits.h"

#include <cmath>

#include "design/AlignmentQV.h"
#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/LXDocQV.h"
#include "tools/lx/CgPoint.h"
#include "design/LineQV.h"
#include "design/SpiralQV.h"
#include "tools/QvConst.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "platform/graphics/Kit.h"

namespace alignedit {

namespace {

CoordGeomQV* geometry(AlignmentQV* a)
{
    return a ? a->GetCoordGeoms()->GetFirst() : nullptr;
}

// A point that names a design point takes that point's coordinates.
void resolve(const AlignmentQV* a, PointType& p)
{
    // Coordinates already present win over the name. If the name isn't found, the point stays
    // without a position and callers must test for that.
    if (p.hasPosition() || !p.hasValue_PntRef()) {
        return;
    }
    const auto* doc = dynamic_cast<const LXDocQV*>(a->GetLXDocParent());
    if (const CgPoint* found = doc ? doc->FindPoint(p.getPntRef()) : nullptr) {
        p.setEasting(found->getEasting());
        p.setNorthing(found->getNorthing());
        if (found->hasValue_Elevation()) {
            p.setElevation(found->getElevation());
        }
    }
}

} // namespace

int InsertElement(AlignmentQV* a, Object* element, Object* after)
{
    CoordGeomQV* g = geometry(a);
    if (!g || !element) {
        return 0;
    }
    QList<Object*>& list = g->GeomList();
    // With the list A, B, C and `after` = B, indexOf gives 1 and the new element goes to index 2.
    // An unknown or null `after` gives -1 and so index 3, the end.
    const qsizetype at = after ? list.indexOf(after) : -1;
    const qsizetype position = at >= 0 ? at + 1 : list.size();
    // From here on the element is in the list, even when a later return gives 0.
    list.insert(position, element);
    if (element->getKind() == LXK_Chain) {
        return 0;
    }
    Object* predecessor = position > 0 ? list[position - 1] : nullptr;
    double station = 0.0;
    double direction = 0.0;
    Start start;
    if (!predecessor) {
        station = a->hasValue_StaStart() ? a->getStaStart() : 0.0;
        if (a->getStart()) {
            start.assignValues(*a->getStart());
        }
    } else {
        const PointType* end = ElementEndPoint(predecessor);
        if (!end) {
            return 0;
        }
        // The end is copied into a local Start, so resolving its name leaves the predecessor
        // untouched.
        start.assignValues(*end);
        resolve(a, start);
        // A predecessor that starts at 1000 and is 50 long puts the new element at station 1050.
        station = a->GetElementStartStation(predecessor) + ElementLength(predecessor);
        const double d = ElementEndDirection(predecessor);
        direction = d == NOVALUE || !std::isfinite(d) ? 0.0 : d;
    }
    if (auto* line = dynamic_cast<LineQV*>(element)) {
        line->setStaStart(station);
        line->UpdateStart(&start, direction, 1);
        // A start that names a point keeps the name and takes its place too.
        Start* own = line->getStart();
        if (!own->hasPosition() && start.hasPosition()) {
            own->setEasting(start.getEasting());
            own->setNorthing(start.getNorthing());
            if (start.hasValue_Elevation())
                own->setElevation(start.getElevation());
            // UpdateStart ran while the line's own start had no coordinates, so the end is
            // computed again from the place just filled in.
            line->RecalcEndPoint();
        }
        return 1;
    }
    const Pnt p = start.getPnt();
    // Curves and spirals take a bare point, which can't carry a name. Null tells them that the
    // start has no position.
    const Pnt* at_ = start.hasPosition() ? &p : nullptr;
    if (auto* curve = dynamic_cast<Curve*>(element)) {
        curve->setStaStart(station);
        curve->UpdateStart(at_, direction, 1);
        return 1;
    }
    if (auto* spiral = dynamic_cast<Spiral*>(element)) {
        spiral->setStaStart(station);
        spiral->UpdateStart(at_, direction, 1);
        return 1;
    }
    return 0;
}

bool DeleteEntry(AlignmentQV* a, Object* entry)
{
    if (!a || !entry) {
        return false;
    }
    if (entry->getKind() == LXK_StaEquation) {
        // Taking the entry out of its list comes first: only an entry that was really found there
        // is destroyed.
        if (!a->staequation()->remove(entry)) {
            return false;
        }
        delete entry;
        return true;
    }
    CoordGeomQV* g = geometry(a);
    if (!g || !g->GeomList().removeOne(entry)) {
        return false;
    }
    // The drawn segment is known only by the key stored in the element, so it has to go before the
    // element does.
    if (hk::IsValidKey(hk::Key(entry->getSegmentKey()))) {
        hk::DeleteByKey(hk::Key(entry->getSegmentKey()));
    }
    delete entry;
    return true;
}

bool ElementChanged(AlignmentQV* a, Object* element, double change, int dynamicHorizontal)
{
    if (!a || !element) {
        return false;
    }
    if (element->getKind() == LXK_StaEquation) {
        const auto* e = static_cast<StaEquation*>(element);
        return !e->IsValid() && DeleteEntry(a, element);
    }
    // The following elements are moved while this one is still in the list, as it may be deleted
    // below. After a true result the caller's pointer is dangling.
    a->RotateElementsFrom(element, change, 0, dynamicHorizontal);
    // A chain's length is that of its points; the others keep their own.
    const auto* g = dynamic_cast<const CoordGeomType*>(element);
    const bool chain = element->getKind() == LXK_Chain;
    const double length = chain ? ElementLength(element)
                          : g && g->hasValue_Length() ? g->getLength()
                                                      : NOVALUE;
    if (length == NOVALUE || length == 0.0 || !std::isfinite(length)) {
        return DeleteEntry(a, element);
    }
    return false;
}

// Defined here because the header only declares CoordGeomQV and StaEquation, and destroying the
// unique_ptr members needs the full types.
SavedAlignment::SavedAlignment() = default;
SavedAlignment::~SavedAlignment() = default;

void SavedAlignment::Clear()
{
    m_elements.reset();
    m_equations.clear();
    m_taken = false;
}

// An earlier copy is dropped even when the alignment is null, and Restore then does nothing.
void SavedAlignment::Take(AlignmentQV* a)
{
    Clear();
    if (!a) {
        return;
    }
    m_elements = std::make_unique<CoordGeomQV>();
    m_elements->CopyElementsFrom(*a->GetCoordGeoms()->GetFirst());
    for (const Object* o : a->staequation()->list()) {
        if (const auto* e = dynamic_cast<const StaEquation*>(o)) {
            auto copy = std::make_unique<StaEquation>();
            copy->assignFrom(*e);
            m_equations.push_back(std::move(copy));
        }
    }
    m_taken = true;
}

void SavedAlignment::Restore(AlignmentQV* a) const
{
    if (!a || !m_taken) {
        return;
    }
    CoordGeomQV* g = a->GetCoordGeoms()->GetFirst();
    // The segments are deleted first, because CopyElementsFrom replaces the elements that hold
    // their keys.
    for (Object* e : g->GeomList()) {
        if (e && hk::IsValidKey(hk::Key(e->getSegmentKey()))) {
            hk::DeleteByKey(hk::Key(e->getSegmentKey()));
        }
    }
    g->CopyElementsFrom(*m_elements);
    StaEquationCollection* equations = a->staequation();
    equations->clear();
    // New equations are made from the saved ones and handed to the collection, so the saved set
    // stays whole and Restore can run again.
    for (const auto& e : m_equations) {
        auto* copy = new StaEquation(equations);
        copy->assignFrom(*e);
        equations->AddStaEquation(copy);
    }
}

} // namespace alignedit
