#include "tools/lx/LXObject.h"

#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"

#include "tools/lx/LiveObjects.h"

#include "platform/graphics/Kit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Every live object's address, as a bit per 8-byte word of the pages that
// hold live objects: a document of many thousand points and faces adds and
// drops each of them, and objects made one after another lie side by side,
// so a page's entry serves the several objects in it with one look into the
// table, where an entry per object cost a trip to memory for each. The pages
// are one open-addressed table (linear probing; a removal shifts the entries
// behind it back, so there are no tombstones). The rare address that is not
// word-aligned is kept in a list of its own. Documents may be read on a
// worker thread while the map picks.
class LiveSet
{
public:
    void insert(const void* p)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::uint64_t x = address(p);
        if (x & 7) {
            if (std::find(m_odd.begin(), m_odd.end(), p) == m_odd.end())
                m_odd.push_back(p);
            return;
        }
        // Objects made one after another mostly share the page of the one
        // before: its slot is known without a look into the table.
        size_t i = m_lastSlot;
        if (i >= m_pages.size() || m_pages[i] != x >> 12) {
            i = find(x >> 12);
            if (i == npos || !m_pages[i]) {
                if ((m_count + 1) * 2 > m_pages.size())
                    resize(std::max<size_t>(kMinSlots, m_pages.size() * 2));
                i = find(x >> 12);
                m_pages[i] = x >> 12;
                m_bits[i] = {};
                ++m_count;
            }
            m_lastSlot = i;
        }
        m_bits[i][(x >> 9) & 7] |= std::uint64_t(1) << ((x >> 3) & 63);
    }

    void erase(const void* p)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::uint64_t x = address(p);
        if (x & 7) {
            std::erase(m_odd, p);
            return;
        }
        const size_t i = find(x >> 12);
        if (i == npos || !m_pages[i])
            return;
        Words& bits = m_bits[i];
        bits[(x >> 9) & 7] &= ~(std::uint64_t(1) << ((x >> 3) & 63));
        for (std::uint64_t w : bits)
            if (w)
                return;
        // The page's last object went. Entries behind the gap that would no
        // longer be found move into it.
        size_t gap = i;
        for (size_t j = (gap + 1) & m_mask; m_pages[j]; j = (j + 1) & m_mask) {
            const size_t home = slotOf(m_pages[j]);
            if (((j - home) & m_mask) >= ((j - gap) & m_mask)) {
                m_pages[gap] = m_pages[j];
                m_bits[gap] = m_bits[j];
                gap = j;
            }
        }
        m_pages[gap] = 0;
        --m_count;
        m_lastSlot = npos;
        // A big table left nearly empty by a closed document gives memory
        // back, in one step: halving it again and again while a job's
        // objects go would rebuild it every few thousand of them.
        if (m_pages.size() > kMinSlots && m_count * 32 < m_pages.size())
            resize(std::max<size_t>(kMinSlots, std::bit_ceil(m_count * 4)));
    }

    bool contains(const void* p)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::uint64_t x = address(p);
        if (x & 7)
            return std::find(m_odd.begin(), m_odd.end(), p) != m_odd.end();
        const size_t i = find(x >> 12);
        return i != npos && m_pages[i] && (m_bits[i][(x >> 9) & 7] >> ((x >> 3) & 63) & 1);
    }

    size_t size()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = m_odd.size();
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i])
                for (std::uint64_t w : m_bits[i])
                    n += size_t(std::popcount(w));
        return n;
    }

private:
    using Words = std::array<std::uint64_t, 8>; // 512 words of 8 bytes: a page
    static constexpr size_t kMinSlots = 256;
    static constexpr size_t npos = size_t(-1);

    static std::uint64_t address(const void* p) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(p)); }

    // Page numbers mixed, so that runs of neighbouring pages spread over the
    // table. Page 0 holds no object: 0 marks a free slot.
    size_t slotOf(std::uint64_t page) const { return size_t((page * 0x9E3779B97F4A7C15ull) >> 32) & m_mask; }

    // The slot of the page, or the free slot where it would go; npos in an
    // empty table.
    size_t find(std::uint64_t page) const
    {
        if (m_pages.empty())
            return npos;
        size_t i = slotOf(page);
        while (m_pages[i] && m_pages[i] != page)
            i = (i + 1) & m_mask;
        return i;
    }

    void resize(size_t room)
    {
        std::vector<std::uint64_t> pages(room, 0);
        std::vector<Words> bits(room);
        pages.swap(m_pages);
        bits.swap(m_bits);
        m_mask = room - 1;
        m_lastSlot = npos;
        for (size_t k = 0; k < pages.size(); ++k) {
            if (!pages[k])
                continue;
            size_t i = slotOf(pages[k]);
            while (m_pages[i])
                i = (i + 1) & m_mask;
            m_pages[i] = pages[k];
            m_bits[i] = bits[k];
        }
    }

    std::mutex m_lock;
    std::vector<std::uint64_t> m_pages;
    std::vector<Words> m_bits;
    std::vector<const void*> m_odd;
    size_t m_mask = 0;
    size_t m_count = 0; // pages in the table
    size_t m_lastSlot = npos; // the slot of the page inserted into last
};

LiveSet& liveSet()
{
    static LiveSet* set = new LiveSet; // outlives every static object
    return *set;
}

} // namespace

bool IsLiveObject(const void* object)
{
    return object && liveSet().contains(object);
}

std::size_t LiveObjectCount()
{
    return liveSet().size();
}

void MarkLiveObject(const void* object)
{
    if (object)
        liveSet().insert(object);
}

void UnmarkLiveObject(const void* object)
{
    if (object)
        liveSet().erase(object);
}

Object::Object(Object* parent) : m_parent(parent)
{
    liveSet().insert(this);
}

Object::~Object()
{
    if (m_listed)
        liveSet().erase(this);
}

void Object::toXml(FStream&) const {}

int Object::InputCallback(int, void*)
{
    return 0;
}

void Object::getHUDInfo(QString&) const {}

int Object::CreateNDCSegment(const QString& name)
{
    // The segment hangs below the nearest ancestor that has one, as the
    // collections of a document are drawn inside its segment.
    hk::Key parentKey = hk::InvalidKey;
    for (const Object* p = m_parent; p; p = p->m_parent) {
        if (p->m_segment && hk::IsValidKey(hk::Key(p->m_segment))) {
            parentKey = hk::Key(p->m_segment);
            break;
        }
    }
    if (parentKey == hk::InvalidKey)
        return 0;
    hk::OpenSegmentByKey(parentKey);
    // A name is one segment, never a path: slashes, leading aliases or dots
    // would reach other segments.
    QString segmentName = name;
    segmentName.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (segmentName.startsWith(QLatin1Char('?')) || segmentName.startsWith(QLatin1Char('@'))
        || segmentName.startsWith(QLatin1Char('.')) || segmentName.startsWith(QLatin1Char('^')))
        segmentName.prepend(QLatin1Char('_'));
    // Two objects of one name under one parent each get their own segment,
    // so deleting one object's drawing never takes the other's.
    hk::Key key = hk::InvalidKey;
    if (!segmentName.trimmed().isEmpty()) {
        const hk::Key existing = hk::KeyOfSegment(segmentName);
        void* owner = nullptr;
        bool taken = false;
        if (existing != hk::InvalidKey) {
            hk::OpenSegmentByKey(existing);
            taken = hk::ShowUserIndex(0, &owner) && owner && owner != this;
            hk::CloseSegment();
        }
        if (!taken)
            key = hk::OpenSegment(segmentName);
    }
    if (key == hk::InvalidKey)
        key = hk::OpenSegment(QString());
    hk::SetUserIndex(0, this); // how a pick finds its design object again
    hk::CloseSegment();
    hk::CloseSegment();
    if (key == hk::InvalidKey)
        return 0;
    m_segment = std::intptr_t(key);
    return 1;
}

int Object::CacheUnload()
{
    resetCache();
    return 1;
}

bool Object::IsMetric() const
{
    const LXDoc* doc = GetLXDocParent();
    if (!doc && dynamic_cast<const LXDoc*>(this)) {
        doc = static_cast<const LXDoc*>(this);
    }
    return doc ? doc->IsMetric() : true;
}

void Object::OnStartElement(const LXAttrList&) {}

void Object::OnEndElement(const QString&) {}

void Object::setVisible()
{
    m_flags |= FlagVisible;
    UpdateVisibility();
}

void Object::resetVisible()
{
    m_flags &= ~FlagVisible;
    UpdateVisibility();
}

void Object::UpdateVisibility()
{
    if (!m_segment || !hk::IsValidKey(hk::Key(m_segment)))
        return;
    hk::OpenSegmentByKey(hk::Key(m_segment));
    // Shown means inherited: an explicit "on" would keep the object on the
    // map after the collection above it was hidden.
    if (isVisible())
        hk::UnSetOneVisibility(QStringLiteral("everything"));
    else
        hk::SetVisibility(QStringLiteral("off"));
    hk::CloseSegment();
}

LXDoc* Object::GetLXDocParent() const
{
    for (Object* p = m_parent; p; p = p->m_parent) {
        if (auto* d = dynamic_cast<LXDoc*>(p)) {
            return d;
        }
    }
    return nullptr;
}

double Object::GetLinearTol() const
{
    // A millimetre, or its nearest round value in feet.
    return IsMetric() ? 0.001 : 0.003;
}

int Object::xmlGetAttr(const LXAttrList& attrs, const QString& name, QString& value)
{
    // Names of another length never match: Qt folds case one character at a
    // time. The length spares the comparison for nearly every attribute.
    for (const LXAttr& a : attrs) {
        if (a.name.size() == name.size() && a.name.compare(name, Qt::CaseInsensitive) == 0) {
            value = a.value;
            return 1;
        }
    }
    return 0;
}

QString LXTextCache::text(const char* utf8)
{
    const size_t size = std::strlen(utf8);
    if (!m_keeps || size > kLongest)
        return QString::fromUtf8(utf8, qsizetype(size));
    ++m_clock;
    // A miss takes the place of the entry used longest ago: the few texts
    // that repeat stay while a run of different ones (section names) passes.
    Entry* oldest = &m_entries[0];
    for (Entry& e : m_entries) {
        if (e.lastUse != 0 && e.bytes.size() == size && std::memcmp(e.bytes.data(), utf8, size) == 0) {
            e.lastUse = m_clock;
            return e.text;
        }
        if (e.lastUse < oldest->lastUse)
            oldest = &e;
    }
    oldest->bytes.assign(utf8, size);
    oldest->text = QString::fromUtf8(utf8, qsizetype(size));
    oldest->lastUse = m_clock;
    return oldest->text;
}

void Object::writeStartOpen(FStream& s, const char* element)
{
    s.write("<");
    s.write(element);
}

void Object::writeAttr(FStream& s, const char* name, const QString& escapedValue)
{
    s.write(" ");
    s.write(name);
    s.write("=\"");
    s.write(escapedValue);
    s.write("\"");
}

void Object::writeStartClose(FStream& s)
{
    s.write(">");
}

void Object::writeEnd(FStream& s, const char* element)
{
    s.write("</");
    s.write(element);
    s.write(">");
}
