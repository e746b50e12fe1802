#pragma once

// The <Metric> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Metric : public Object
{
public:
    explicit Metric(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Metric; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Metres per linear unit (1 when none is set).
    double linearScale() const;
    LX_PROPERTIES(((EnumMetArea, AreaUnit, "areaUnit"))((EnumMetLinear, LinearUnit, "linearUnit"))(
        (EnumMetVolume, VolumeUnit, "volumeUnit"))((EnumMetTemperature, TemperatureUnit, "temperatureUnit"))(
        (EnumMetPressure, PressureUnit, "pressureUnit"))((EnumAngularType, AngularUnit, "angularUnit"))(
        (EnumAngularType, DirectionUnit, "directionUnit")))
};
