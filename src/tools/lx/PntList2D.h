#pragma once

// The <PntList2D> element of LandXML 1.2, as the tools library keeps it.
//
// Offsets or stations with elevations, as pairs of numbers.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class PntList2D : public Object
{
public:
    explicit PntList2D(Object* parent = nullptr) : Object(parent) { m_kind = LXK_PntList2D; }
    void OnEndElement(const QString& text) override;
    // The same of the text's UTF-8 bytes, as a parser hands them over.
    void ReadValues(const char* utf8, qsizetype size);
    void toXml(FStream& s) const override;
    QList<double>& values() { return m_values; }
    const QList<double>& values() const { return m_values; }
    // Orders the pairs by their first value (offset or station), keeping
    // the order of equal ones; a trailing single value stays last.
    void Sort();

private:
    QList<double> m_values;
};
