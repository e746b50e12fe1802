#pragma once

#include "platform/graphics/Kit.h"

#include <vector>

class CgPoint;
class NDCModel;
class Object;

// Points chosen on the map for staking, in the order they were first
// chosen; an object is never listed twice.
class CSTKSelectedArea
{
public:
    struct Entry
    {
        int removed = 0;  // entries with another value than 0 are ignored
        Object* object = nullptr;
        CgPoint* data = nullptr; // the point whose position is marked
        hk::Key markerKey = 0;
        int value = 0;
    };

    explicit CSTKSelectedArea(int ownsObjects) : m_ownsObjects(ownsObjects) {}
    virtual ~CSTKSelectedArea();
    CSTKSelectedArea(const CSTKSelectedArea&) = delete;
    CSTKSelectedArea& operator=(const CSTKSelectedArea&) = delete;

    // 1 when a live entry already holds the object (nothing added), else 0.
    int Add(Object* object, CgPoint* data, int value);
    void GetObjects(std::vector<Object*>& out) const;
    // Frees the entries, and their objects when the list owns them.
    void Clear();
    // A sketch marker per live entry into the segment; keeps the keys.
    void Draw(NDCModel* model, hk::Key segment);

    int GetCount() const;
    const std::vector<Entry*>& Entries() const { return m_entries; }
    int OwnsObjects() const { return m_ownsObjects; }

private:
    std::vector<Entry*> m_entries;
    int m_ownsObjects;
};
