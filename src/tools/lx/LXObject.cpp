#include "tools/lx/LXObject.h"

#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"

#include "tools/lx/LiveObjects.h"

#include "platform/graphics/Kit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// Every live object's address, in one open-addressed table: a document of
// many thousand points and faces adds and drops each of them, and a table of
// nodes would allocate and free a node for every one. Linear probing; a
// removal shifts the entries behind it back, so there are no tombstones.
// Documents may be read on a worker thread while the map picks.
class LiveSet
{
public:
    void insert(const void* p)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if ((m_count + 1) * 2 > m_slots.size())
            resize(std::max<size_t>(1024, m_slots.size() * 2));
        size_t i = slotOf(p);
        while (m_slots[i] && m_slots[i] != p)
            i = (i + 1) & m_mask;
        if (!m_slots[i]) {
            m_slots[i] = p;
            ++m_count;
        }
    }

    void erase(const void* p)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_slots.empty())
            return;
        size_t i = slotOf(p);
        while (m_slots[i] != p) {
            if (!m_slots[i])
                return;
            i = (i + 1) & m_mask;
        }
        // Entries behind the gap that would no longer be found move into it.
        size_t gap = i;
        for (size_t j = (gap + 1) & m_mask; m_slots[j]; j = (j + 1) & m_mask) {
            const size_t home = slotOf(m_slots[j]);
            if (((j - home) & m_mask) >= ((j - gap) & m_mask)) {
                m_slots[gap] = m_slots[j];
                gap = j;
            }
        }
        m_slots[gap] = nullptr;
        --m_count;
        // A big table left nearly empty by a closed document gives memory
        // back, in one step: halving it again and again while a job's
        // objects go would rebuild it every few thousand of them.
        if (m_slots.size() > 1024 && m_count * 32 < m_slots.size())
            resize(std::max<size_t>(1024, std::bit_ceil(m_count * 4)));
    }

    bool contains(const void* p)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_slots.empty())
            return false;
        for (size_t i = slotOf(p); m_slots[i]; i = (i + 1) & m_mask)
            if (m_slots[i] == p)
                return true;
        return false;
    }

private:
    // Objects made one after another lie side by side in memory; within a
    // page their slots do too, so a reader making thousands touches few
    // cache lines. Each page's run of 256 slots is placed by a mixed page
    // number: runs of pages a whole table apart would otherwise land on one
    // another and the probes grow with the job.
    size_t slotOf(const void* p) const
    {
        const std::uint64_t x = std::uint64_t(reinterpret_cast<std::uintptr_t>(p));
        const std::uint64_t page = (x >> 12) * 0x9E3779B97F4A7C15ull;
        return size_t(((page >> 32) << 8) | ((x >> 4) & 0xFF)) & m_mask;
    }

    void resize(size_t room)
    {
        std::vector<const void*> old(room, nullptr);
        old.swap(m_slots);
        m_mask = room - 1;
        for (const void* p : old) {
            if (!p)
                continue;
            size_t i = slotOf(p);
            while (m_slots[i])
                i = (i + 1) & m_mask;
            m_slots[i] = p;
        }
    }

    std::mutex m_lock;
    std::vector<const void*> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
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
    for (const LXAttr& a : attrs) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) {
            value = a.value;
            return 1;
        }
    }
    return 0;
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
