#pragma once

// DoubleCollection: a base or collection of the LandXML 1.2 element classes of the tools library.
//
// Easting, northing and elevation, each with its own has-value mark.

#include "tools/lx/LXProperty.h"

class DoubleCollection : public Object
{
public:
    explicit DoubleCollection(Object* parent = nullptr) : Object(parent) {}
    BOOST_PP_SEQ_FOR_EACH(LX_P_DECL, _,
                          ((DoubleObject, Easting, ""))((DoubleObject, Northing, ""))((DoubleObject, Elevation, "")))
public:
    // Text of a point: northing, easting and, when it has one, elevation.
    QString coordinateText() const;
    // Reads "northing easting [elevation]"; with fewer than two numbers
    // nothing changes. Returns the count of numbers read (at most 3).
    int parseCoordinates(const QString& text);
};
