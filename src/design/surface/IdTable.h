#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// A table of whole 64-bit ids (one, or an edge's two) to an int, open
// addressed in one block of memory: a look-up reads one or two slots where
// a table of nodes would follow pointers from one allocation to the next.
// The ids are mixed, so ids that share their low bits stay apart.
class CIdTable
{
public:
    // The value of the key, or -1.
    int Find(qint64 a, qint64 b = 0) const;
    // Asks for the key's slot to be brought into the cache ahead of its
    // look-up: look-ups in a large table wait on memory, not on work.
    void Prefetch(qint64 a, qint64 b = 0) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[SlotOf(a, b)]);
    }
    // Sets the key's value (value >= 0).
    void Set(qint64 a, qint64 b, int value);
    void Clear();
    void Reserve(size_t count);

private:
    struct Slot
    {
        qint64 a;
        qint64 b;
        int value; // -1 empty
    };
    size_t SlotOf(qint64 a, qint64 b) const;
    void Rebuild(size_t room);
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};
