#pragma once

// The <ParaCurve> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PVI.h"

class ParaCurve : public PVI
{
public:
    explicit ParaCurve(Object* parent = nullptr) : PVI(parent, LXK_ParaCurve) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PVI::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    PVI* Clone(Object* parent) const override;

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, Length, "length")))
};
