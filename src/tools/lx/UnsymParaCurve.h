#pragma once

// The <UnsymParaCurve> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PVI.h"

class UnsymParaCurve : public PVI
{
public:
    explicit UnsymParaCurve(Object* parent = nullptr) : PVI(parent, LXK_UnsymParaCurve) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PVI::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    PVI* Clone(Object* parent) const override;

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, LengthIn, "lengthIn"))((DoubleObject, LengthOut, "lengthOut")))
};
