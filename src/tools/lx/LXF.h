#pragma once

// The <F> element of LandXML 1.2, as the tools library keeps it.

#include <QList>
#include <QVarLengthArray>

#include <span>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class LXF : public Object
{
public:
    explicit LXF(Object* parent = nullptr) : Object(parent, Unlisted()) { m_kind = LXK_F; }
    void Add(int index) { m_indices.append(index); }
    // Replaces the indices by count of them.
    void setIndices(const int* v, int count)
    {
        // Clearing reallocates even an empty array: a face read from a file
        // has none yet.
        if (!m_indices.isEmpty())
            m_indices.clear();
        m_indices.append(v, count);
    }
    QList<int> indices() const { return QList<int>(m_indices.cbegin(), m_indices.cend()); }
    // The same without a copy, valid until the face changes.
    std::span<const int> indexView() const { return {m_indices.constData(), size_t(m_indices.size())}; }
    // Reads up to four indices; with fewer than three adds none. Returns the
    // number added.
    int parseIndices(const QString& text);
    void OnEndElement(const QString& text) override { parseIndices(text); }
    void toXml(FStream& s) const override;

private:
    // A face is a triangle or a quad: its corners live in the object, as a
    // surface has hundred thousands of faces.
    QVarLengthArray<int, 4> m_indices;
};
