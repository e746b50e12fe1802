/*
 * Keeps a feature as three text attributes plus an ordered list of label and value pairs. The
 * attributes are read from the start tag, while the pairs arrive through addProperty or the
 * mutable list.
 */
#pragma once

// The <Feature> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/lx/LXProperty.h"

class Feature : public Object
{
public:
    explicit Feature(Object* parent = nullptr) : Object(parent) {}
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    struct Property
    {
        QString label;
        QString value;
    };
    QList<Property>& properties() { return m_properties; }
    const QList<Property>& properties() const { return m_properties; }
    // Appends without searching for the label, so a repeated label gives a second entry.
    void addProperty(const QString& label, const QString& value) { m_properties.append({label, value}); }

private:
    QList<Property> m_properties;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Code, "code"))((StringObject, Source, "source")))
};
