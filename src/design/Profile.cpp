/*
 * Builds, reads and writes a profile that owns its three collections; once its attributes are
 * read, a visible profile gets one segment, whose key the surface and vertical collections then
 * share.
 */
#include "design/Profile.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfSurfCollection.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"

Profile::Profile(Object* parent) : Object(nullptr)
{
    m_kind = LXK_Profile;
    m_surfaces = new ProfSurfCollection(this);
    m_verticals = new ProfAlignCollectionQV(this);
    m_features = new FeatureCollection();
    // Set last: the collections above are built before this assignment.
    m_parent = parent;
}

Profile::~Profile()
{
    delete m_surfaces;
    delete m_verticals;
    delete m_features;
}

void Profile::OnStartElement(const LXAttrList& attrs)
{
    // Must come first, since the segment below is named from the attributes read here.
    lxReadOwn(attrs);
    if (isVisible() && !getSegmentKey()) {
        CreateSegment(getName());
    }
}

void Profile::toXml(FStream& s) const
{
    s.write("<Profile");
    lxWriteOwn(s);
    s.write(">");
    m_surfaces->toXml(s);
    m_verticals->toXml(s);
    s.write("</Profile>");
}

void Profile::CreateSegment(const QString& name)
{
    CreateNDCSegment(name);
    // Without a key both collections keep their old flags and key.
    if (getSegmentKey()) {
        m_verticals->addFlags(FlagDrawn);
        m_verticals->setSegmentKey(getSegmentKey());
        m_surfaces->addFlags(FlagDrawn);
        m_surfaces->setSegmentKey(getSegmentKey());
    }
}
