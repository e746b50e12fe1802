#pragma once

// The <Faces> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXProperty.h"

class Faces : public Object
{
public:
    explicit Faces(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Faces; }
    ~Faces() override { qDeleteAll(m_faces); }
    QList<LXF*>& Flist() { return m_faces; }
    const QList<LXF*>& Flist() const { return m_faces; }
    void toXml(FStream& s) const override;

private:
    QList<LXF*> m_faces;
};
