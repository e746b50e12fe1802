#include "tools/lx/LXCollections.h"

#include <algorithm>
#include <vector>

void DeleteMapValues(NameMap& map)
{
    // An object held under two names goes once. Sorted addresses find the
    // repeats without a set of all objects, and freeing in address order
    // walks the heap forwards.
    std::vector<Object*> owned;
    owned.reserve(size_t(map.size()));
    for (Object* o : std::as_const(map))
        if (o)
            owned.push_back(o);
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (Object* o : owned)
        delete o;
    map.clear();
}

LXMapCollection::~LXMapCollection()
{
    clear();
}

void SetInNameMap(NameMap& map, const QString& name, Object* obj)
{
    Object* old = map.value(name, nullptr);
    map.insert(name, obj);
    if (old && old != obj) {
        // Keep it if it is still reachable under another key.
        for (Object* o : std::as_const(map)) {
            if (o == old) {
                return;
            }
        }
        delete old;
    }
}

void LXMapCollection::setAt(const QString& name, Object* obj)
{
    SetInNameMap(m_map, name, obj);
}

Object* LXMapCollection::take(const QString& name)
{
    return m_map.take(name);
}

void LXMapCollection::toXml(FStream& s) const
{
    for (Object* o : m_map) {
        if (o) {
            o->toXml(s);
        }
    }
}

LXListCollection::~LXListCollection()
{
    clear();
}

int LXListCollection::append(Object* obj)
{
    if (obj && !m_list.contains(obj)) {
        m_list.append(obj);
    }
    return int(m_list.size());
}

bool LXListCollection::remove(Object* obj)
{
    return m_list.removeOne(obj);
}

void LXListCollection::clear()
{
    const QList<Object*> items = std::move(m_list);
    m_list.clear();
    qDeleteAll(items);
}

void LXListCollection::toXml(FStream& s) const
{
    for (Object* o : m_list) {
        if (o) {
            o->toXml(s);
        }
    }
}
