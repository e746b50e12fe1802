/*
 * Sets up and tears down the four collections under a LandXML root and writes the root start tag.
 * The constructor runs lowInit, which creates the collections that are missing and empties them;
 * DeleteInternals frees them and nulls the pointers, so lowInit can build them again afterwards.
 * The namespace and schema texts are shared by the whole process, while the root attributes and
 * the load error belong to one document.
 */
#include "tools/lx/LXDoc.h"
#include "tools/lx/ApplicationCollection.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/ProjectCollection.h"
#include "tools/lx/RoadwaysCollection.h"
#include "tools/lx/Units.h"
#include "tools/lx/UnitsCollection.h"

LXDoc::LXDoc() : Object(nullptr)
{
    m_kind = LXK_LandXML;
    LXDoc::lowInit();
}

LXDoc::~LXDoc()
{
    LXDoc::DeleteInternals();
}

bool LXDoc::IsMetric() const
{
    // A document without a collection, or with no units entry in it, counts as metric.
    const Units* u = m_units ? m_units->first() : nullptr;
    return u ? u->isMetric() : true;
}

void LXDoc::lowInit()
{
    if (!m_units) {
        m_units = new UnitsCollection(this);
    }
    if (!m_project) {
        m_project = new ProjectCollection(this);
    }
    if (!m_application) {
        m_application = new ApplicationCollection(this);
    }
    if (!m_roadways) {
        m_roadways = new RoadwaysCollection(this);
    }
    // Existing collections are emptied rather than replaced, so pointers handed out by units() and
    // its siblings survive a reset.
    m_units->clear();
    m_project->clear();
    m_application->clear();
    m_roadways->clear();
}

void LXDoc::DeleteInternals()
{
    delete m_units;
    m_units = nullptr;
    delete m_project;
    m_project = nullptr;
    delete m_application;
    m_application = nullptr;
    delete m_roadways;
    m_roadways = nullptr;
}

int LXDoc::GetLoadErrorStr(QString& text) const
{
    // With no error the caller's text is left as it was.
    if (m_loadError.isEmpty()) {
        return 0;
    }
    text = m_loadError;
    return 1;
}

QString& LXDoc::NamespaceUri()
{
    // The reference is to one static string, so a change made through it affects the root tag of
    // every document written later.
    static QString v = QStringLiteral("http://www.landxml.org/schema/LandXML-1.0");
    return v;
}

QString& LXDoc::SchemaInstanceUri()
{
    static QString v = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    return v;
}

QString& LXDoc::SchemaLocation()
{
    static QString v = QStringLiteral(
        "http://www.landxml.org/schema/LandXML-1.0 http://www.landxml.org/schema/LandXML-1.0/LandXML-1.0.xsd");
    return v;
}

void LXDoc::writeRootOpen(FStream& s) const
{
    s.write("<LandXML");
    writeAttr(s, "xmlns", XmlEscape(NamespaceUri()));
    writeAttr(s, "xmlns:xsi", XmlEscape(SchemaInstanceUri()));
    writeAttr(s, "xsi:schemaLocation", XmlEscape(SchemaLocation()));
    // date and time always go out, even when empty.
    writeAttr(s, "date", XmlEscape(getDate()));
    writeAttr(s, "time", XmlEscape(getTime()));
    if (hasValue_Version()) {
        writeAttr(s, "version", XmlEscape(getVersion()));
    }
    if (hasValue_Language()) {
        writeAttr(s, "language", XmlEscape(getLanguage()));
    }
    // Presence decides, not the value: a readOnly set to false is still written as "false".
    if (hasValue_ReadOnly()) {
        writeAttr(s, "readOnly", getReadOnly() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (hasValue_LandXMLId()) {
        writeAttr(s, "LandXMLId", QString::number(getLandXMLId()));
    }
    if (hasValue_Crc()) {
        writeAttr(s, "crc", QString::number(getCrc()));
    }
    // Only the start tag is closed here; the caller has to write the content and the closing
    // LandXML tag.
    s.write(">");
}

CgPoint* LXDoc::FindPoint(const QString&) const { return nullptr; }
