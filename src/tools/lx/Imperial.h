#pragma once

// The <Imperial> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Imperial : public Object
{
public:
    explicit Imperial(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Imperial; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Metres per linear unit (international foot when none is set).
    double linearScale() const;
    LX_PROPERTIES(((EnumImpArea, AreaUnit, "areaUnit"))((EnumImpLinear, LinearUnit, "linearUnit"))(
        (EnumImpVolume, VolumeUnit, "volumeUnit"))((EnumImpTemperature, TemperatureUnit, "temperatureUnit"))(
        (EnumImpPressure, PressureUnit, "pressureUnit"))((EnumAngularType, AngularUnit, "angularUnit"))(
        (EnumAngularType, DirectionUnit, "directionUnit")))
};
