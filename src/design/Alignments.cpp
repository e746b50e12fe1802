/*
 * Owns a collection of alignments and one of features, made in the constructor and deleted in the
 * destructor, and reads and writes the element around them. OnStartElement takes in the
 * attributes, and OnLoaded then settles the cache and the drawn flag. toXml writes set attributes
 * first, then the alignments, then the features.
 */
#include "design/Alignments.h"
#include "design/AlignmentCollectionQV.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"

#include "design/AlignmentQV.h"

Alignments::Alignments(Object* parent)
    : Object(parent), m_alignments(new AlignmentCollectionQV()), m_features(new FeatureCollection())
{
    m_flags = 0x805;
    m_kind = LXK_Alignments;
}

Alignments::~Alignments()
{
    delete m_alignments;
    delete m_features;
}

void Alignments::OnStartElement(const LXAttrList& attrs)
{
    lxReadOwn(attrs);
    // Visibility is known once the attributes are read, so this has to follow lxReadOwn.
    if (isVisible() && !isDrawn()) {
        CreateNDCSegment(getName());
    }
}

void Alignments::OnLoaded()
{
    if (loadCache()) {
        setCache();
    }
    if (isVisible()) {
        addFlags(FlagDrawn);
    }
}

void Alignments::toXml(FStream& s) const
{
    // Attribute order of the program's files: desc, name, state.
    s.write("<Alignments");
    if (hasValue_Desc()) {
        s.write(" desc=\"");
        StringObject::streamOut(s, getDesc());
        s.write("\"");
    }
    if (hasValue_Name()) {
        s.write(" name=\"");
        StringObject::streamOut(s, getName());
        s.write("\"");
    }
    if (hasValue_State()) {
        s.write(" state=\"");
        EnumStateType::streamOut(s, getState());
        s.write("\"");
    }
    s.write(">");
    m_alignments->toXml(s);
    if (m_features) {
        m_features->toXml(s);
    }
    s.write("</Alignments>");
}

void Alignments::getHUDInfo(QString& text) const
{
    text += getName();
}

// Gives null-checked use to callers: a name may have no match.
AlignmentQV* Alignments::findAlignment(const QString& name) const
{
    return m_alignments->findAs<AlignmentQV>(name);
}
