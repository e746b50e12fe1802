#pragma once

#include <QString>
#include <memory>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// One XML document read from or written to one file, and the static helpers
// that find and add child elements and read and write typed attributes.
// Element and attribute names are plain ASCII; text values are UTF-8 in the
// file. Elements taken from the document die with it (Close, Open, Create).
class CFileXML
{
public:
    CFileXML();
    virtual ~CFileXML();

    CFileXML(const CFileXML&) = delete;
    CFileXML& operator=(const CFileXML&) = delete;

    // Reads and parses the file; null (and closed) when it is missing or not
    // well-formed, with the reason in GetLastError.
    TiXmlDocument* Open(const QString& path);
    // A new document holding only the declaration (version "1.0", encoding
    // "UTF-8"); nothing is written until Save.
    TiXmlDocument* Create(const QString& path);
    // Writes the document to the path, replacing the old file only when the
    // new one is complete. 1 when written, 0 otherwise (no path, no document,
    // or a write error in GetLastError).
    int Save();
    void Close();

    TiXmlDocument* GetDocument() const { return m_doc.get(); }
    QString GetPath() const { return m_path; }
    QString GetLastError() const { return m_lastError; }

    // Element helpers; a null parent or element gives null.
    static TiXmlElement* AddChildElement(const QString& name, TiXmlNode* parent);
    static TiXmlElement* GetChildElement(const QString& name, TiXmlNode* parent);
    static const TiXmlElement* GetChildElement(const QString& name, const TiXmlNode* parent);
    static TiXmlElement* GetNextElement(const QString& name, TiXmlElement* element);
    static const TiXmlElement* GetNextElement(const QString& name, const TiXmlElement* element);

    // Attribute helpers. Setters give 1 (0 only for a null element); getters
    // give 1 when the attribute exists and 0, output untouched, when not.
    static int SetAttribute(TiXmlElement* element, const QString& name, const QString& value);
    static int GetAttribute(const TiXmlElement* element, const QString& name, QString& value);
    static int SetAttributeDouble(TiXmlElement* element, const QString& name, double value, int decimals);
    static int GetAttributeDouble(const TiXmlElement* element, const QString& name, double& value);
    static int SetAttributeInt(TiXmlElement* element, const QString& name, int value);
    static int GetAttributeInt(const TiXmlElement* element, const QString& name, int& value);
    // Written "TRUE" for 1 and "FALSE" for anything else; read as 1 only for
    // "true" in any letter case.
    static int SetAttributeBool(TiXmlElement* element, const QString& name, int value);
    static int GetAttributeBool(const TiXmlElement* element, const QString& name, int& value);

    // Texts longer than this are cut when read.
    static constexpr int MaxTextChars = 259;

private:
    std::unique_ptr<TiXmlDocument> m_doc;
    QString m_path;
    QString m_lastError;
};
