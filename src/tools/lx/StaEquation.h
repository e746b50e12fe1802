#pragma once

// The <StaEquation> element of LandXML 1.2, as the tools library keeps it.
//
// A break in the displayed stationing: at the internal station the display
// jumps from the back value to the ahead value.

#include "tools/lx/CoordGeomType.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Alignment;

class StaEquation : public CoordGeomType
{
public:
    explicit StaEquation(Object* parent = nullptr) : CoordGeomType(parent, LXK_StaEquation) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        CoordGeomType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    void toXml(FStream& s) const override;

    // Internal and ahead stations from typed or read texts (station notation
    // of the job), and the description. The back station is the display
    // station arriving there, from the alignment's other equations (the
    // internal station itself without an alignment). 1, or 0 with the
    // equation unchanged when a text is no finite station.
    int AssignFromXML(const QString& internalText, const QString& aheadText, const QString& desc);
    // A station text as a number through the unit service (job unit and
    // station notation), or as a plain number without one. 1, or 0 with the
    // reason in error (may be null); infinities and NaN are refused.
    static int ConvertStationStr(const QString& text, double* value, QString* error);
    // The alignment that holds the equation's collection, or null.
    Alignment* GetParentAlignment() const;
    // 1 when the internal and the ahead station are set and finite.
    int IsValid() const;
    void assignFrom(const StaEquation& o)
    {
        assignBase(o);
        m_StaAhead = o.m_StaAhead;
        m_StaBack = o.m_StaBack;
        m_StaInternal = o.m_StaInternal;
        m_StaIncrement = o.m_StaIncrement;
    }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, StaAhead, "staAhead"))((DoubleObject, StaBack, "staBack"))(
        (DoubleObject, StaInternal, "staInternal"))((StringObject, StaIncrement, "staIncrement")))
};
