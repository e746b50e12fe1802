#pragma once

// The <CircCurve> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PVI.h"

class CircCurve : public PVI
{
public:
    explicit CircCurve(Object* parent = nullptr) : PVI(parent, LXK_CircCurve) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PVI::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    PVI* Clone(Object* parent) const override;

    // Horizontal extents of the circle before and after its PVI between the
    // grades in and out (rise over run), stored in the element. Equal
    // grades, a missing grade or no radius leave both at 0.
    void CalcLengthInAndLengthOut(double gradeIn, double gradeOut);
    double getLengthIn() const { return m_lengthIn; }
    double getLengthOut() const { return m_lengthOut; }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, Length, "length"))((DoubleObject, Radius, "radius")))

private:
    double m_lengthIn = 0.0;
    double m_lengthOut = 0.0;
};
