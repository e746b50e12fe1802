#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "ui/settings/SettingsXML.h"

namespace settingstest {

// Names of the root's child elements in file order.
inline QStringList rootChildren(const QByteArray& bytes)
{
    TiXmlDocument doc;
    doc.Parse(bytes.constData(), nullptr, TIXML_ENCODING_UTF8);
    QStringList names;
    if (const TiXmlElement* root = doc.RootElement())
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
            names << QString::fromLatin1(e->Value());
    return names;
}

// xmllint's verdict on a file: empty when it accepts it, else its complaint.
// Null when xmllint is not installed.
inline QString xmllintComplaint(const QString& path, bool* available)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    *available = !tool.isEmpty();
    if (tool.isEmpty())
        return QString();
    QProcess p;
    p.start(tool, {QStringLiteral("--noout"), path});
    p.waitForFinished(30000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(p.exitCode());
}

// A section owner that records what the store asks of it and writes one
// element of its name holding the text it was given.
class FakeSection : public CSettingsSection
{
public:
    explicit FakeSection(const char* name, const char* text = "x") : m_name(name), m_text(text) {}

    int WriteXml(TiXmlElement* parent) override
    {
        ++writes;
        auto* e = new TiXmlElement(m_name);
        e->LinkEndChild(new TiXmlText(m_text.c_str()));
        parent->LinkEndChild(e);
        return 1;
    }
    int ReadXml(const TiXmlElement* element, double version) override
    {
        ++reads;
        lastVersion = version;
        gotNull = element == nullptr;
        if (element && element->GetText())
            m_text = element->GetText();
        return readResult;
    }

    std::string text() const { return m_text; }

    int reads = 0;
    int writes = 0;
    bool gotNull = false;
    double lastVersion = -1.0;
    int readResult = 1;

private:
    const char* m_name;
    std::string m_text;
};

} // namespace settingstest
