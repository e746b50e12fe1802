#pragma once

// The <P> element of LandXML 1.2, as the tools library keeps it.
//
// A surface point: P element with its numeric id.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class LXP : public PointType
{
public:
    explicit LXP(Object* parent = nullptr) : PointType(parent, LXK_P) {}
    qint64 getId() const { return m_id; }
    void setId(qint64 id) { m_id = id; }
    void OnStartElement(const LXAttrList& attrs) override;

protected:
    void writeAttributes(FStream& s) const override;

private:
    qint64 m_id = 0;
};
