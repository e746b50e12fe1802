#pragma once

// AlignmentStation: a base or collection of the LandXML 1.2 element classes of the tools library.
//
// A station as both measures: internal (continuous) and display (with the
// station equations applied).

#include "tools/Pnt.h"
#include "tools/lx/LXProperty.h"

class AlignmentStation
{
public:
    void SetStation(double internal, double display)
    {
        m_internal = internal;
        m_display = display;
    }
    double GetInternalSta() const { return m_internal; }
    double GetDisplaySta() const { return m_display; }

private:
    double m_internal = NOVALUE;
    double m_display = NOVALUE;
};
