#include "tools/lx/LXObject.h"

#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"

#include "tools/lx/LiveObjects.h"

#include "platform/graphics/Kit.h"

#include <mutex>
#include <unordered_set>

namespace {

// Documents may be read on a worker thread while the map picks.
struct LiveSet
{
    std::mutex lock;
    std::unordered_set<const void*> objects;
};

LiveSet& liveSet()
{
    static LiveSet* set = new LiveSet; // outlives every static object
    return *set;
}

} // namespace

bool IsLiveObject(const void* object)
{
    if (!object)
        return false;
    LiveSet& set = liveSet();
    std::lock_guard<std::mutex> guard(set.lock);
    return set.objects.count(object) != 0;
}

Object::Object(Object* parent) : m_parent(parent)
{
    LiveSet& set = liveSet();
    std::lock_guard<std::mutex> guard(set.lock);
    set.objects.insert(this);
}

Object::~Object()
{
    LiveSet& set = liveSet();
    std::lock_guard<std::mutex> guard(set.lock);
    set.objects.erase(this);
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
    hk::SetVisibility(isVisible() ? QStringLiteral("on") : QStringLiteral("off"));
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
