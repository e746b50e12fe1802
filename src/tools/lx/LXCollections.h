#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "tools/lx/LXNameMap.h"
#include "tools/lx/LXObject.h"

// Deletes every distinct object of the map (one object may sit under two
// keys) and empties it.
void DeleteMapValues(NameMap& map);

// Stores the object under the name in a map that owns its objects; an other
// object that sat there is deleted unless the map still holds it under
// another key.
void SetInNameMap(NameMap& map, const QString& name, Object* obj);

// An Object holding a name map; owns and deletes its entries.
class LXMapCollection : public Object
{
public:
    explicit LXMapCollection(Object* parent = nullptr) : Object(parent) {}
    ~LXMapCollection() override;

    NameMap& map() { return m_map; }
    const NameMap& map() const { return m_map; }
    int count() const { return int(m_map.size()); }

    // Exact look-up.
    Object* find(const QString& name) const { return m_map.value(name, nullptr); }
    template <typename T>
    T* findAs(const QString& name) const
    {
        return dynamic_cast<T*>(find(name));
    }
    // Stores the object under the name; an other object that sat there is
    // deleted, since nothing else owns it.
    void setAt(const QString& name, Object* obj);
    // Removes the entry and hands the object to the caller.
    Object* take(const QString& name);
    // Deletes every entry.
    void clear() { DeleteMapValues(m_map); }

    // Each entry's element, in walk order.
    void toXml(FStream& s) const override;

protected:
    NameMap m_map;
};

// An Object holding a list of design objects in insertion order; owns them.
class LXListCollection : public Object
{
public:
    explicit LXListCollection(Object* parent = nullptr) : Object(parent) {}
    ~LXListCollection() override;

    QList<Object*>& list() { return m_list; }
    const QList<Object*>& list() const { return m_list; }
    int count() const { return int(m_list.size()); }
    Object* at(int i) const { return (i >= 0 && i < m_list.size()) ? m_list[i] : nullptr; }

    // Returns the new count.
    int append(Object* obj);
    // Removes the object from the list (not deleted); true when it was there.
    bool remove(Object* obj);
    void clear();

    void toXml(FStream& s) const override;

protected:
    QList<Object*> m_list;
};
