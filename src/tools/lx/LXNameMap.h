#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <iterator>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

class Object;

// Name-keyed map of design objects. Keys compare exactly; walking visits the
// keys in ascending order so that output and searches are repeatable.
//
// It offers what the program used of QMap<QString, Object*>, but remembers
// where its last insert went: a job's points arrive one after another
// ("1000", "1001", ...), and each new name mostly sorts right after the one
// before, so a look-up or insert there takes two comparisons instead of a walk
// down a tree of 100,000 names. It also remembers the entry a look-up found
// last, and the order the entries came in, for a run of look-ups over names
// stored already: a recomputation going over the file that stored them once
// more asks for them in that order, which is seldom their key order ("1009",
// then "1010", with "10090" to "10099" between them). Copies are deep;
// iterators stay valid until their own entry is erased.
class NameMap
{
public:
    // Which map, in which state: two equal stamps mean the same entries with
    // the same objects, so that what is worked out from them can be kept.
    // Every write moves it on, and so does every writable iterator or
    // reference handed out, which may be written through.
    struct Stamp
    {
        quint64 map = 0;
        quint64 changes = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    // QString's own order (UTF-16 code units, then length), compared in line:
    // the look-ups of a large job make millions of these comparisons.
    struct Less
    {
        bool operator()(const QString& a, const QString& b) const noexcept
        {
            const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
            const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
            const qsizetype n = a.size() < b.size() ? a.size() : b.size();
            for (qsizetype i = 0; i < n; ++i)
                if (x[i] != y[i])
                    return x[i] < y[i];
            return a.size() < b.size();
        }
    };

private:
    // The object, and the place of the entry among the ones inserted.
    struct Entry
    {
        Object* object;
        quint32 order;
        friend bool operator==(const Entry& a, const Entry& b) { return a.object == b.object; }
    };
    using Tree = std::map<QString, Entry, Less>;

public:
    using key_type = QString;
    using mapped_type = Object*;
    using size_type = qsizetype;

    // Walks the entries in key order; *it and value() are the object, as a
    // QMap iterator gives them. Const is const_iterator, which an iterator
    // converts to.
    template <bool Const>
    class Iterator
    {
        using TreeIt = std::conditional_t<Const, Tree::const_iterator, Tree::iterator>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = Object*;
        using pointer = std::conditional_t<Const, Object* const*, Object**>;
        using reference = std::conditional_t<Const, Object* const&, Object*&>;

        Iterator() = default;
        template <bool OtherConst>
        Iterator(const Iterator<OtherConst>& other)
            requires(Const && !OtherConst)
            : m_it(other.m_it)
        {
        }
        const QString& key() const { return m_it->first; }
        reference value() const { return m_it->second.object; }
        reference operator*() const { return m_it->second.object; }
        pointer operator->() const { return &m_it->second.object; }
        Iterator& operator++() { ++m_it; return *this; }
        Iterator operator++(int) { Iterator was = *this; ++m_it; return was; }
        Iterator& operator--() { --m_it; return *this; }
        Iterator operator--(int) { Iterator was = *this; --m_it; return was; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_it == b.m_it; }

    private:
        friend class NameMap;
        friend class Iterator<true>;
        explicit Iterator(TreeIt it) : m_it(it) {}
        TreeIt m_it;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    NameMap() = default;
    NameMap(const NameMap& other) : m_tree(other.m_tree) { takeOrderOf(other); }
    NameMap(NameMap&& other) noexcept
        : m_tree(std::move(other.m_tree)), m_order(std::move(other.m_order)), m_holes(other.m_holes)
    {
        other.forgetOrder();
        other.forgetPlaces();
        ++other.m_changes;
    }
    NameMap& operator=(const NameMap& other)
    {
        if (this != &other) {
            ++m_changes;
            m_tree = other.m_tree;
            takeOrderOf(other);
            forgetPlaces();
        }
        return *this;
    }
    NameMap& operator=(NameMap&& other) noexcept
    {
        if (this != &other) {
            ++m_changes;
            ++other.m_changes;
            m_tree = std::move(other.m_tree);
            m_order = std::move(other.m_order);
            m_holes = other.m_holes;
            forgetPlaces();
            other.m_tree.clear();
            other.forgetOrder();
            other.forgetPlaces();
        }
        return *this;
    }
    void swap(NameMap& other) noexcept
    {
        // The end of a tree is part of the tree object: a hint there would
        // point into the other map after the swap.
        const bool myEnd = m_after == m_tree.end();
        const bool otherEnd = other.m_after == other.m_tree.end();
        ++m_changes;
        ++other.m_changes;
        m_tree.swap(other.m_tree);
        m_order.swap(other.m_order);
        std::swap(m_holes, other.m_holes);
        std::swap(m_after, other.m_after);
        if (otherEnd)
            m_after = m_tree.end();
        if (myEnd)
            other.m_after = other.m_tree.end();
        m_seen.store(m_tree.end(), std::memory_order_relaxed);
        other.m_seen.store(other.m_tree.end(), std::memory_order_relaxed);
    }

    size_type size() const { return size_type(m_tree.size()); }
    size_type count() const { return size(); }
    size_type count(const QString& key) const { return contains(key) ? 1 : 0; }
    bool isEmpty() const { return m_tree.empty(); }
    bool empty() const { return m_tree.empty(); }

    iterator begin() { return iterator(written().begin()); }
    iterator end() { return iterator(written().end()); }
    const_iterator begin() const { return const_iterator(m_tree.cbegin()); }
    const_iterator end() const { return const_iterator(m_tree.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The first entry whose key is not less than key.
    iterator lowerBound(const QString& key)
    {
        ++m_changes;
        return iterator(place(key));
    }
    const_iterator lowerBound(const QString& key) const { return const_iterator(place(key)); }
    iterator upperBound(const QString& key) { return iterator(written().upper_bound(key)); }
    const_iterator upperBound(const QString& key) const { return const_iterator(m_tree.upper_bound(key)); }
    iterator find(const QString& key)
    {
        ++m_changes;
        return iterator(exact(key));
    }
    const_iterator find(const QString& key) const { return const_iterator(exact(key)); }
    const_iterator constFind(const QString& key) const { return find(key); }
    bool contains(const QString& key) const { return exact(key) != m_tree.end(); }
    Object* value(const QString& key, Object* fallback = nullptr) const
    {
        const Tree::iterator it = exact(key);
        return it == m_tree.end() ? fallback : it->second.object;
    }

    // Stores the value under the key; an entry of that key keeps its key and
    // takes the value.
    iterator insert(const QString& key, Object* value) { return insert(const_iterator(place(key)), key, value); }
    // As insert, with the place the key goes (from lowerBound) as a hint.
    iterator insert(const_iterator pos, const QString& key, Object* value)
    {
        ++m_changes;
        if (pos.m_it != m_tree.end() && pos.m_it->first == key) {
            const Tree::iterator it = m_tree.erase(pos.m_it, pos.m_it); // the same place, writable
            it->second.object = value;
            return iterator(it);
        }
        return iterator(add(pos.m_it, key, value));
    }
    Object*& operator[](const QString& key)
    {
        ++m_changes;
        Tree::iterator it = place(key);
        if (it == m_tree.end() || it->first != key)
            it = add(it, key, nullptr);
        return it->second.object;
    }

    iterator erase(const_iterator pos)
    {
        ++m_changes;
        if (pos.m_it == Tree::const_iterator(m_after))
            ++m_after;
        if (pos.m_it == Tree::const_iterator(m_seen.load(std::memory_order_relaxed)))
            m_seen.store(m_tree.end(), std::memory_order_relaxed);
        m_order[pos.m_it->second.order] = Tree::iterator();
        // Closed up once half are holes: an erase stays cheap on the whole.
        if (++m_holes > 64 && m_holes * 2 > m_order.size())
            closeOrder();
        return iterator(m_tree.erase(pos.m_it));
    }
    iterator erase(iterator pos) { return erase(const_iterator(pos)); }
    size_type remove(const QString& key)
    {
        const Tree::iterator it = exact(key);
        if (it == m_tree.end())
            return 0;
        erase(const_iterator(it));
        return 1;
    }
    Object* take(const QString& key)
    {
        const Tree::iterator it = exact(key);
        if (it == m_tree.end())
            return nullptr;
        Object* o = it->second.object;
        erase(const_iterator(it));
        return o;
    }
    void clear()
    {
        ++m_changes;
        m_tree.clear();
        forgetOrder();
        forgetPlaces();
    }

    QList<QString> keys() const
    {
        QList<QString> out;
        out.reserve(size());
        for (const auto& [k, v] : m_tree)
            out.append(k);
        return out;
    }
    QList<Object*> values() const
    {
        QList<Object*> out;
        out.reserve(size());
        for (const auto& [k, v] : m_tree)
            out.append(v.object);
        return out;
    }
    // The first key, in key order, that holds value; fallback when none.
    QString key(const Object* value, const QString& fallback = QString()) const
    {
        for (const auto& [k, v] : m_tree)
            if (v.object == value)
                return k;
        return fallback;
    }
    const QString& firstKey() const { return m_tree.begin()->first; }
    const QString& lastKey() const { return std::prev(m_tree.end())->first; }
    Object* first() const { return m_tree.begin()->second.object; }
    Object* last() const { return std::prev(m_tree.end())->second.object; }

    Stamp stamp() const { return {m_serial, m_changes}; }

    // Calls f(key, object) for every entry in the order they were inserted,
    // for a pass whose order does not matter: the entries lie in memory in
    // that order, where key order jumps about ("1", "10", "100", ...).
    template <class F>
    void forEachInInsertOrder(F&& f) const
    {
        for (const Tree::iterator& it : m_order)
            if (it != Tree::iterator())
                f(std::as_const(it->first), std::as_const(it->second.object));
    }

    friend bool operator==(const NameMap& a, const NameMap& b) { return a.m_tree == b.m_tree; }
    friend bool operator!=(const NameMap& a, const NameMap& b) { return a.m_tree != b.m_tree; }

private:
    static quint64 nextSerial()
    {
        static std::atomic<quint64> serials{0};
        return serials.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    // The tree, for a member that hands out a writable way into it.
    Tree& written()
    {
        ++m_changes;
        return m_tree;
    }

    // Where key is or would go: the place after the last insert, or the one
    // after that, when key sorts there ("1010" goes after "101", past the
    // "1009" inserted last), else found down the tree. Never moves the hint,
    // so that const look-ups from two threads do not race.
    // Then the entry inserted after the one found last, the entry found
    // last, or the one after that.
    Tree::iterator place(const QString& key) const
    {
        Tree& tree = const_cast<Tree&>(m_tree);
        const Less less;
        Tree::iterator h = m_after;
        if (h == tree.end() || !less(h->first, key)) {
            if (h == tree.begin() || less(std::prev(h)->first, key))
                return h;
        } else if (++h == tree.end() || !less(h->first, key)) {
            return h;
        }
        Tree::iterator s = m_seen.load(std::memory_order_relaxed);
        if (s != tree.end()) {
            const size_t o = size_t(s->second.order) + 1;
            if (o < m_order.size()) {
                const Tree::iterator t = m_order[o];
                if (t != Tree::iterator() && t->first == key)
                    return t;
            }
            if (!less(key, s->first) && (!less(s->first, key) || ++s == tree.end() || !less(s->first, key)))
                return s;
        }
        return tree.lower_bound(key);
    }
    Tree::iterator exact(const QString& key) const
    {
        const Tree::iterator it = place(key);
        if (it == m_tree.end() || it->first != key)
            return const_cast<Tree&>(m_tree).end();
        m_seen.store(it, std::memory_order_relaxed);
        return it;
    }
    // A new entry before the hint, last in the order.
    Tree::iterator add(Tree::const_iterator hint, const QString& key, Object* value)
    {
        const Tree::iterator it = m_tree.emplace_hint(hint, key, Entry{value, quint32(m_order.size())});
        m_order.push_back(it);
        m_after = std::next(it);
        return it;
    }
    // The order of other's entries for this copy of its tree.
    void takeOrderOf(const NameMap& other)
    {
        m_order.assign(other.m_order.size(), Tree::iterator());
        for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it)
            m_order[it->second.order] = it;
        m_holes = other.m_holes;
    }
    void closeOrder()
    {
        size_t n = 0;
        for (const Tree::iterator& it : m_order)
            if (it != Tree::iterator()) {
                it->second.order = quint32(n);
                m_order[n++] = it;
            }
        m_order.resize(n);
        m_holes = 0;
    }
    void forgetOrder()
    {
        m_order.clear();
        m_holes = 0;
    }
    void forgetPlaces()
    {
        m_after = m_tree.end();
        m_seen.store(m_tree.end(), std::memory_order_relaxed);
    }

    Tree m_tree;
    const quint64 m_serial = nextSerial();
    quint64 m_changes = 0;
    // The entries in the order they were inserted; an erased one leaves a
    // hole (a singular iterator) until they are closed up.
    std::vector<Tree::iterator> m_order;
    size_t m_holes = 0;
    // The entry after the last one inserted (or the end).
    Tree::iterator m_after = m_tree.end();
    // The entry the last look-up found (or the end). Look-ups are const and
    // may come from two threads at once: each leaves an entry of the tree.
    mutable std::atomic<Tree::iterator> m_seen{m_tree.end()};
};
