#include "tools/lx/LXCollections.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

void DeleteMapValues(NameMap& map)
{
    // An object held under two names goes once, in the order of its first
    // key: destructors that note their going (and the tests of them) see the
    // map's order, never the heap's. A sorted copy tells whether any object
    // repeats without a set built per object; only then is one made.
    std::vector<Object*> owned;
    owned.reserve(size_t(map.size()));
    for (Object* o : std::as_const(map))
        if (o)
            owned.push_back(o);
    std::vector<Object*> sorted(owned);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        for (Object* o : owned)
            delete o;
    } else {
        std::unordered_set<Object*> gone;
        gone.reserve(sorted.size());
        for (Object* o : owned)
            if (gone.insert(o).second)
                delete o;
    }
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
