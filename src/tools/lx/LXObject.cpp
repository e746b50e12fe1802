#include "tools/lx/LXObject.h"

#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"

Object::Object(Object* parent) : m_parent(parent) {}

Object::~Object() = default;

void Object::toXml(FStream&) const {}

int Object::InputCallback(int, void*)
{
    return 0;
}

void Object::getHUDInfo(QString&) const {}

int Object::CreateNDCSegment(const QString&)
{
    // pending: the graphics kit stand-in (src/platform/graphics) is not built
    // yet, so no segment is created and the key stays 0.
    return 0;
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
    // pending: the graphics kit stand-in is not built; the visible mark is
    // kept in the flag word and applied to the segment once segments exist.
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
