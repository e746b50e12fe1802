#pragma once

// The <Pnts> element of LandXML 1.2, as the tools library keeps it.
//
// Surface points by their full id.

#include <QList>

#include <utility>
#include <vector>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXProperty.h"

class LXPnts : public Object
{
public:
    // The points in the order of their ids, each id once. A file of many
    // thousand points fills a plain list; it is put in order (and an id
    // given twice keeps its last point) when first looked at.
    class Table
    {
    public:
        using Entry = std::pair<qint64, LXP*>;
        class const_iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = LXP*;
            using difference_type = std::ptrdiff_t;
            using pointer = LXP* const*;
            using reference = LXP* const&;

            const_iterator() = default;
            explicit const_iterator(std::vector<Entry>::const_iterator it) : m_it(it) {}
            qint64 key() const { return m_it->first; }
            LXP* value() const { return m_it->second; }
            LXP* const& operator*() const { return m_it->second; }
            const_iterator& operator++()
            {
                ++m_it;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator old = *this;
                ++m_it;
                return old;
            }
            bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
            bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }

        private:
            std::vector<Entry>::const_iterator m_it;
        };

        qsizetype size() const { return qsizetype(m_entries.size()); }
        qsizetype count() const { return size(); }
        bool isEmpty() const { return m_entries.empty(); }
        const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
        const_iterator end() const { return const_iterator(m_entries.cend()); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }
        // The point of the lowest id; null when there is none.
        LXP* first() const { return m_entries.empty() ? nullptr : m_entries.front().second; }
        LXP* value(qint64 id, LXP* fallback = nullptr) const;
        bool contains(qint64 id) const { return value(id) != nullptr; }
        QList<qint64> keys() const;

    private:
        friend class LXPnts;
        std::vector<Entry> m_entries;
        // Whether the entries are in order of their ids, each id once.
        bool m_ordered = true;
    };

    explicit LXPnts(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Pnts; }
    ~LXPnts() override;
    const Table& getP() const
    {
        settle();
        return m_points;
    }
    // Stores the point under its id; a different point of the same id is
    // deleted.
    void add(LXP* p);
    LXP* find(qint64 id) const { return getP().value(id); }
    void toXml(FStream& s) const override;

    // Puts the list in order, dropping all but the last point of an id. A
    // reader calls it once the list is complete, so that reading it later
    // (from any thread) changes nothing.
    void settle() const;

private:
    mutable Table m_points;
};
