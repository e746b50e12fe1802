/*
 * Keeps the attributes of an Application element as text properties, taken from its start tag by
 * OnStartElement and declared for output through toXml.
 */
#pragma once

// The <Application> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Application : public Object
{
public:
    explicit Application(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Application; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Version and timeStamp are StringObject like the rest, so neither is held as a number or a
    // date.
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))(
        (StringObject, Manufacturer, "manufacturer"))((StringObject, Version, "version"))(
        (StringObject, ManufacturerURL, "manufacturerURL"))((StringObject, TimeStamp, "timeStamp")))
};
