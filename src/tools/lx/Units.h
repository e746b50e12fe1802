#pragma once

// The <Units> element of LandXML 1.2, as the tools library keeps it.
//
// The Units element with its selected system (a Metric or an Imperial).

#include "tools/lx/Imperial.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Units : public Object
{
public:
    explicit Units(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Units; }
    ~Units() override { delete m_selected; }
    // Takes the system; a previous one is deleted.
    void setSelectedUnits(Object* system);
    Object* getSelectedUnits() const { return m_selected; }
    bool isMetric() const { return !dynamic_cast<const Imperial*>(m_selected); }
    // Metres per linear unit of the selected system.
    double getLinearScale() const;
    void toXml(FStream& s) const override;

private:
    Object* m_selected = nullptr;
};
