#pragma once

// The <Zone> element of LandXML 1.2, as the tools library keeps it.
//
// A zone is a strip beside the alignment. Its width and its vertical value
// (a slope in percent, kind 1, or a vertical offset, kind 2) run linearly
// from its start values at staStart to its end values at staEnd; ZoneWidth
// and ZoneSlope elements override them over their own station ranges, and
// ZoneCutFill elements give the cut and fill slopes over theirs. Stations
// are internal stations.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/ZoneCutFill.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"

class Zone : public Object
{
public:
    explicit Zone(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Zone; }
    // A deep copy under the same parent (segment and face colour stay
    // this zone's own).
    Zone(const Zone& o);
    Zone& operator=(const Zone& o);
    ~Zone() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    QList<ZoneWidth*>& zonewidth() { return m_widths; }
    QList<ZoneSlope*>& zoneslope() { return m_slopes; }
    QList<ZoneCutFill*>& zonecutfill() { return m_cutFills; }
    const QList<ZoneWidth*>& zonewidth() const { return m_widths; }
    const QList<ZoneSlope*>& zoneslope() const { return m_slopes; }
    const QList<ZoneCutFill*>& zonecutfill() const { return m_cutFills; }

    // Width at a station: the first width element covering it, else the
    // zone's own start and end widths over its range (held beyond it),
    // else the nearest width element's end value; 0 with nothing given.
    double getWidthAtSta(double station) const;
    // Vertical value and its kind (1 slope in percent, 2 vertical offset)
    // at a station, found as the width is; 0 of kind 1 with nothing given.
    double getVertValueAtSta(double station, int* kind) const;
    // Slope in percent at a station (a vertical offset turned into the
    // slope over the width; 0 over no width).
    double getSlopeAtSta(double station) const;
    // Rise from the inner to the outer edge at a station; mode 0 takes the
    // start width and start vertical value instead.
    double getRiseAtSta(double station, int mode) const;
    // Cut and fill slopes of the first cut/fill element covering the
    // station: 1 with both, else 0 (outputs untouched).
    int getCutFillAtSta(double station, double* cut, double* fill) const;
    // Face colour index of the zone's drawing.
    int getFaceColour() const { return m_faceColour; }
    void setFaceColour(int c) { m_faceColour = c; }

private:
    void copyContent(const Zone& o);
    void clearContent();

    QList<ZoneWidth*> m_widths;
    QList<ZoneSlope*> m_slopes;
    QList<ZoneCutFill*> m_cutFills;
    int m_faceColour = 0;
    LX_PROPERTIES(((IntegerObject, Priority, "priority"))((EnumZoneCategoryType, Category, "category"))(
        (DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))((DoubleObject, StartWidth, "startWidth"))(
        (DoubleObject, StartVertValue, "startVertValue"))((EnumZoneVertType, StartVertType, "startVertType"))(
        (DoubleObject, EndWidth, "endWidth"))((DoubleObject, EndVertValue, "endVertValue"))(
        (EnumZoneVertType, EndVertType, "endVertType"))((StringObject, Name, "name"))((StringObject, Desc, "desc"))(
        (EnumStateType, State, "state")))
};
