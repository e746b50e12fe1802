#pragma once

// DXFObject: an element of the program's own, kept inside its LandXML 1.2 files.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class DXFObject : public Object
{
public:
    explicit DXFObject(Object* parent = nullptr) : Object(parent) { m_kind = LXK_DXFObject; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    // Whether the drawing shows the layer (frozen and off layers do not).
    void SetDxfLayerVisible(int on) { m_dxfLayerVisible = on ? 1 : 0; }
    int GetDxfLayerVisible() const { return m_dxfLayerVisible; }
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, File, "file")))

private:
    int m_dxfLayerVisible = 1;
};
