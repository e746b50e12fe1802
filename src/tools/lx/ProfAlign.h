#pragma once

// The <ProfAlign> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PVI.h"

class ProfAlign : public Object
{
public:
    explicit ProfAlign(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ProfAlign; }
    ~ProfAlign() override { qDeleteAll(m_elements); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    // PVI, ParaCurve, UnsymParaCurve and CircCurve in file order; owned.
    QList<PVI*>& PVIElements() { return m_elements; }
    const QList<PVI*>& PVIElements() const { return m_elements; }

    // Station (internal) and elevation of an element: 1 with the value, 0
    // (out untouched) when the element is null or has none.
    static int GetStation(const PVI* element, double* out);
    static int GetElev(const PVI* element, double* out);
    // The other's attributes and copies of its elements in place of these.
    void Copy(const ProfAlign& other);

    // Station and elevation ranges of the turning points; a reset range
    // runs from +99999999 down to -99999999.
    double getStaMin() const { return m_staMin; }
    double getStaMax() const { return m_staMax; }
    double getElevMin() const { return m_elevMin; }
    double getElevMax() const { return m_elevMax; }
    double getVerticalScale() const { return m_verticalScale; }

protected:
    void resetRanges();

    QList<PVI*> m_elements;
    int m_turningCursor = 0;
    double m_verticalScale = 1.0;
    double m_staMin = 99999999.0, m_staMax = -99999999.0;
    double m_elevMin = 99999999.0, m_elevMax = -99999999.0;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
