#pragma once

// The <SourceData> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class SourceData : public Object
{
public:
    explicit SourceData(Object* parent = nullptr) : Object(parent) { m_kind = LXK_SourceData; }
    void toXml(FStream& s) const override;
};
