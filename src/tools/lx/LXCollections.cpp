#include "tools/lx/LXCollections.h"

#include <QSet>

void DeleteMapValues(NameMap& map)
{
    QSet<Object*> seen;
    for (Object* o : std::as_const(map)) {
        if (o && !seen.contains(o)) {
            seen.insert(o);
            delete o;
        }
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
