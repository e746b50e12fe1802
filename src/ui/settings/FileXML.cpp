#include "ui/settings/FileXML.h"

#include "ui/settings/XmlSupport.h"

#include <QByteArray>
#include <climits>
#include <tinyxml.h>

namespace {

QByteArray ascii(const QString& name)
{
    return name.toLatin1();
}

} // namespace

CFileXML::CFileXML() = default;

CFileXML::~CFileXML()
{
    Close();
}

TiXmlDocument* CFileXML::Open(const QString& path)
{
    Close();
    m_path = path;
    m_lastError.clear();
    QByteArray bytes;
    auto doc = std::make_unique<TiXmlDocument>();
    qvxml::Recoding how = qvxml::Recoding::None;
    if (!qvxml::ReadWholeFile(path, &bytes, &m_lastError) || !qvxml::ParseBytes(bytes, *doc, &how, &m_lastError)) {
        Close();
        return nullptr;
    }
    if (how != qvxml::Recoding::None) {
        // The text is UTF-8 now; a declaration naming the old encoding would
        // make the next save lie about its bytes.
        if (TiXmlNode* first = doc->FirstChild(); first && first->ToDeclaration()) {
            TiXmlDeclaration decl(first->ToDeclaration()->Version(), "UTF-8",
                                  first->ToDeclaration()->Standalone());
            doc->ReplaceChild(first, decl);
        }
    }
    m_doc = std::move(doc);
    return m_doc.get();
}

TiXmlDocument* CFileXML::Create(const QString& path)
{
    Close();
    m_path = path;
    m_doc = std::make_unique<TiXmlDocument>();
    m_doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    return m_doc.get();
}

int CFileXML::Save()
{
    m_lastError.clear();
    if (m_path.isEmpty() || !m_doc) {
        m_lastError = QStringLiteral("no file is open");
        return 0;
    }
    return qvxml::WriteFileAtomically(m_path, qvxml::PrintDocument(*m_doc), &m_lastError) ? 1 : 0;
}

void CFileXML::Close()
{
    m_path.clear();
    m_doc.reset();
}

TiXmlElement* CFileXML::AddChildElement(const QString& name, TiXmlNode* parent)
{
    if (!parent)
        return nullptr;
    TiXmlNode* linked = parent->LinkEndChild(new TiXmlElement(ascii(name).constData()));
    return linked ? linked->ToElement() : nullptr;
}

TiXmlElement* CFileXML::GetChildElement(const QString& name, TiXmlNode* parent)
{
    return parent ? parent->FirstChildElement(ascii(name).constData()) : nullptr;
}

const TiXmlElement* CFileXML::GetChildElement(const QString& name, const TiXmlNode* parent)
{
    return parent ? parent->FirstChildElement(ascii(name).constData()) : nullptr;
}

TiXmlElement* CFileXML::GetNextElement(const QString& name, TiXmlElement* element)
{
    return element ? element->NextSiblingElement(ascii(name).constData()) : nullptr;
}

const TiXmlElement* CFileXML::GetNextElement(const QString& name, const TiXmlElement* element)
{
    return element ? element->NextSiblingElement(ascii(name).constData()) : nullptr;
}

int CFileXML::SetAttribute(TiXmlElement* element, const QString& name, const QString& value)
{
    if (!element)
        return 0;
    element->SetAttribute(ascii(name).constData(), value.toUtf8().constData());
    return 1;
}

int CFileXML::GetAttribute(const TiXmlElement* element, const QString& name, QString& value)
{
    const char* text = element ? element->Attribute(ascii(name).constData()) : nullptr;
    if (!text)
        return 0;
    value = qvxml::TextFromUtf8(text, MaxTextChars);
    return 1;
}

int CFileXML::SetAttributeDouble(TiXmlElement* element, const QString& name, double value, int decimals)
{
    if (!element)
        return 0;
    element->SetAttribute(ascii(name).constData(), qvxml::FormatFixed(value, decimals < 0 ? 0 : decimals).c_str());
    return 1;
}

int CFileXML::GetAttributeDouble(const TiXmlElement* element, const QString& name, double& value)
{
    const char* text = element ? element->Attribute(ascii(name).constData()) : nullptr;
    if (!text)
        return 0;
    value = qvxml::LeadingDouble(text);
    return 1;
}

int CFileXML::SetAttributeInt(TiXmlElement* element, const QString& name, int value)
{
    if (!element)
        return 0;
    element->SetAttribute(ascii(name).constData(), value);
    return 1;
}

int CFileXML::GetAttributeInt(const TiXmlElement* element, const QString& name, int& value)
{
    const char* text = element ? element->Attribute(ascii(name).constData()) : nullptr;
    if (!text)
        return 0;
    const long long v = qvxml::LeadingInteger(text);
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return 1;
}

int CFileXML::SetAttributeBool(TiXmlElement* element, const QString& name, int value)
{
    if (!element)
        return 0;
    element->SetAttribute(ascii(name).constData(), value == 1 ? "TRUE" : "FALSE");
    return 1;
}

int CFileXML::GetAttributeBool(const TiXmlElement* element, const QString& name, int& value)
{
    const char* text = element ? element->Attribute(ascii(name).constData()) : nullptr;
    if (!text)
        return 0;
    value = QString::fromUtf8(text).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    return 1;
}
