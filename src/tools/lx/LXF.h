#pragma once

// The <F> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class LXF : public Object
{
public:
    explicit LXF(Object* parent = nullptr) : Object(parent) { m_kind = LXK_F; }
    void Add(int index) { m_indices.append(index); }
    // Replaces the indices by count of them, in one allocation.
    void setIndices(const int* v, int count) { m_indices = QList<int>(v, v + count); }
    const QList<int>& indices() const { return m_indices; }
    // Reads up to four indices; with fewer than three adds none. Returns the
    // number added.
    int parseIndices(const QString& text);
    void OnEndElement(const QString& text) override { parseIndices(text); }
    void toXml(FStream& s) const override;

private:
    QList<int> m_indices;
};
