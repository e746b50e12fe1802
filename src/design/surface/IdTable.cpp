/*
 * Hash table with linear probing: SlotOf mixes both ids into a start slot, and Find and Set walk
 * on from there, wrapping at the end, until they meet the key or an empty slot.
 */
#include "design/surface/IdTable.h"

#include <algorithm>
#include <cstdint>

size_t CIdTable::SlotOf(qint64 a, qint64 b) const
{
    std::uint64_t h = std::uint64_t(a) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(b) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    // The mask stands in for a modulo because the slot count is a power of two: 64 slots give mask
    // 63.
    return size_t(h) & m_mask;
}

int CIdTable::Find(qint64 a, qint64 b) const
{
    if (m_slots.empty())
        return -1;
    for (size_t i = SlotOf(a, b);; i = (i + 1) & m_mask) {
        const Slot& s = m_slots[i];
        if (s.value < 0)
            return -1;
        if (s.a == a && s.b == b)
            return s.value;
    }
}

void CIdTable::Set(qint64 a, qint64 b, int value)
{
    // Keeping at least half the slots empty is what ends the walks. With 32 keys in 64 slots, the
    // next Set first grows the table to 128.
    if ((m_count + 1) * 2 > m_slots.size())
        Rebuild(std::max<size_t>(64, m_slots.size() * 2));
    size_t i = SlotOf(a, b);
    while (m_slots[i].value >= 0 && !(m_slots[i].a == a && m_slots[i].b == b))
        i = (i + 1) & m_mask;
    Slot& s = m_slots[i];
    if (s.value < 0)
        ++m_count;
    s = {a, b, value};
}

void CIdTable::Clear()
{
    m_slots.clear();
    m_mask = 0;
    m_count = 0;
}

void CIdTable::Reserve(size_t count)
{
    size_t room = 64;
    while (room < count * 2)
        room *= 2;
    if (room > m_slots.size())
        Rebuild(room);
}

void CIdTable::Rebuild(size_t room)
{
    std::vector<Slot> old(room, Slot{0, 0, -1});
    old.swap(m_slots);
    m_mask = room - 1;
    m_count = 0;
    for (const Slot& s : old) {
        if (s.value < 0)
            continue;
        size_t i = SlotOf(s.a, s.b);
        while (m_slots[i].value >= 0)
            i = (i + 1) & m_mask;
        m_slots[i] = s;
        ++m_count;
    }
}
