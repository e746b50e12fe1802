/*
 * Works on one list of heap-allocated entries that Add fills and Clear alone frees. An entry with
 * a nonzero removed flag stays in the list, but lookups, counting and drawing pass over it.
 */
#include "stakeout/STKSelectedArea.h"

#include "tools/lx/CgPoint.h"
#include "view/NDCModel.h"

#include <QString>

CSTKSelectedArea::~CSTKSelectedArea()
{
    Clear();
}

int CSTKSelectedArea::Add(Object* object, CgPoint* data, int value)
{
    // A duplicate leaves the first entry's data and value unchanged; a removed entry does not
    // block its object.
    for (const Entry* e : m_entries)
        if (e->removed == 0 && e->object == object)
            return 1;
    auto* e = new Entry;
    e->object = object;
    e->data = data;
    e->value = value;
    m_entries.push_back(e);
    return 0;
}

void CSTKSelectedArea::GetObjects(std::vector<Object*>& out) const
{
    for (const Entry* e : m_entries)
        if (e->removed == 0)
            out.push_back(e->object);
}

void CSTKSelectedArea::Clear()
{
    for (Entry* e : m_entries) {
        // For a removed entry only the Entry itself is freed, even when the list owns its objects.
        if (m_ownsObjects == 1 && e->removed == 0) {
            // The point is often the object itself; it is freed once.
            if (static_cast<Object*>(e->data) != e->object)
                delete e->data;
            delete e->object;
        }
        delete e;
    }
    m_entries.clear();
}

void CSTKSelectedArea::Draw(NDCModel* model, hk::Key segment)
{
    if (!model)
        return;
    for (Entry* e : m_entries) {
        if (e->removed != 0)
            continue;
        const hk::Key key = model->InsertSketchMarkerAtCgPoint(segment, e->data, m_ownsObjects == 1 ? 3 : 1,
                                                               QStringLiteral("(*)"), 3, 0, 2);
        // An invalid key is stored as 0, the value an undrawn entry has.
        e->markerKey = key == hk::InvalidKey ? 0 : key;
    }
}

int CSTKSelectedArea::GetCount() const
{
    int n = 0;
    for (const Entry* e : m_entries)
        n += e->removed == 0 ? 1 : 0;
    return n;
}
