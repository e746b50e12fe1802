#pragma once

// The <CrossSectSurf> element of LandXML 1.2, as the tools library keeps it.
//
// One surface line across a cross section: offset and elevation pairs in
// its point lists.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PntList2D.h"

class CrossSectSurf : public Object
{
public:
    explicit CrossSectSurf(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CrossSectSurf; }
    ~CrossSectSurf() override { qDeleteAll(m_lists); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    // The same of a tag as the parser hands it over, every name ASCII.
    void OnStartElementUtf8(const char* const* attrs, LXTextCache& texts) { lxReadOwnUtf8(attrs, texts); }
    void toXml(FStream& s) const override;
    QList<PntList2D*>& getPntList2D() { return m_lists; }
    const QList<PntList2D*>& getPntList2D() const { return m_lists; }

    // The i-th complete offset/elevation pair, counted through the point
    // lists in order (a list's trailing single value is no pair). 1 with
    // the pair, 0 (outputs untouched) when there is none.
    int getOffsetElevAt(int i, double* offset, double* elevation) const;
    // Offset and elevation ranges of every pair; a surface without pairs
    // keeps the reset ranges (+99999999 down to -99999999).
    void CalcMinMax();
    double getOffsetMin() const { return m_offsetMin; }
    double getOffsetMax() const { return m_offsetMax; }
    double getElevMin() const { return m_elevMin; }
    double getElevMax() const { return m_elevMax; }

    // Cut and fill slopes at the section's edges (from the road template).
    double getCutSlope() const { return m_cutSlope; }
    double getFillSlope() const { return m_fillSlope; }
    void setCutSlope(double v) { m_cutSlope = v; }
    void setFillSlope(double v) { m_fillSlope = v; }
    // 1 for a surface built from a road template rather than read.
    int getBuilt() const { return m_built; }
    void setBuilt(int on) { m_built = on; }

private:
    QList<PntList2D*> m_lists;
    double m_offsetMin = 99999999.0, m_offsetMax = -99999999.0;
    double m_elevMin = 99999999.0, m_elevMax = -99999999.0;
    double m_cutSlope = 0.0;
    double m_fillSlope = 0.0;
    int m_built = 0;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
