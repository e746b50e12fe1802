// Road values of the object model: zone widths, vertical values and cut and
// fill slopes along the stations, the zone walk of a template side, copies,
// cross-section pairs and their order, and the side and kind words.

#include "tools/QvConst.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PVI.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneCutFill.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"
#include "tools/lx/Zones.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Appends in call order without sorting by station; the overlap case in the width test depends on
// that order.
ZoneWidth* width(Zone& z, double s0, double s1, double w0, double w1)
{
    auto* w = new ZoneWidth(&z);
    w->setStaStart(s0);
    w->setStaEnd(s1);
    w->setStartWidth(w0);
    w->setEndWidth(w1);
    z.zonewidth().append(w);
    return w;
}

// Gives both ends the same kind: 1 is a slope in percent, 2 a vertical offset, the words for which
// are checked further down.
ZoneSlope* slope(Zone& z, double s0, double s1, double v0, double v1, int kind)
{
    auto* e = new ZoneSlope(&z);
    e->setStaStart(s0);
    e->setStaEnd(s1);
    e->setStartVertValue(v0);
    e->setEndVertValue(v1);
    e->setStartVertType(kind);
    e->setEndVertType(kind);
    z.zoneslope().append(e);
    return e;
}

// Width and vertical value are the same at both ends, so within s0 to s1 the expected sums do not
// depend on the station asked.
Zone* zone(Zones& side, int priority, double w, double v, int kind = 1, double s0 = 0, double s1 = 100)
{
    auto* z = new Zone(&side);
    z->setPriority(priority);
    z->setStaStart(s0);
    z->setStaEnd(s1);
    z->setStartWidth(w);
    z->setEndWidth(w);
    z->setStartVertValue(v);
    z->setEndVertValue(v);
    z->setStartVertType(kind);
    z->setEndVertType(kind);
    side.zone().append(z);
    return z;
}

// The written XML serves as a comparison of whole objects, nested elements included.
QString xmlOf(const Object& o)
{
    FStream s;
    o.toXml(s);
    return QString::fromUtf8(s.bytes());
}

} // namespace

TEST(ZoneValues, WidthAlongTheStations)
{
    Zone z;
    z.setStaStart(0);
    z.setStaEnd(200);
    z.setStartWidth(3.0);
    z.setEndWidth(5.0);
    width(z, 50, 70, 4.0, 6.0);
    width(z, 60, 90, 9.0, 9.0); // later and overlapping: the first wins
    struct Case
    {
        // At 60 the first element gives 4 + 2 * 10 / 20 = 5, though the second, which starts
        // there, would give 9. At 100 both elements are past and the zone's own run holds again: 3
        // + 2 * 100 / 200 = 4.
        double s, expect;
    } cases[] = {
        {-10, 3.0},   // before the zone: its start width
        {0, 3.0},     {40, 3.4}, // the zone's own run, 3 to 5 over 200
        {50, 4.0},    {60, 5.0}, {70, 6.0}, // the transition element
        {80, 9.0},    // the second element
        {100, 4.0},   {200, 5.0}, {250, 5.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(z.getWidthAtSta(c.s), c.expect, 1e-12) << c.s;
    }

    // Only transition elements: between them the nearest one ending before
    // holds, before the first its start.
    Zone only;
    // Station 15 is halfway from 2 to 4, hence 3; station 30 lies in the gap and keeps the 4 that
    // the first element ended with.
    width(only, 10, 20, 2.0, 4.0);
    width(only, 40, 50, 1.0, 1.5);
    EXPECT_DOUBLE_EQ(only.getWidthAtSta(5), 2.0);
    EXPECT_DOUBLE_EQ(only.getWidthAtSta(15), 3.0);
    EXPECT_DOUBLE_EQ(only.getWidthAtSta(30), 4.0);
    EXPECT_DOUBLE_EQ(only.getWidthAtSta(60), 1.5);

    // No width at all is 0, never a NaN.
    Zone none;
    EXPECT_EQ(none.getWidthAtSta(10), 0.0);
    EXPECT_EQ(none.getRiseAtSta(10, 1), 0.0);
}

TEST(ZoneValues, VerticalValuesSlopesAndCutFill)
{
    Zone z;
    z.setStaStart(0);
    z.setStaEnd(100);
    z.setStartWidth(4.0);
    z.setEndWidth(4.0);
    z.setStartVertValue(-2.0);
    z.setEndVertValue(-2.0);
    z.setStartVertType(1);
    z.setEndVertType(1);
    // At station 50 the run is halfway: -2 + 6 * 10 / 20 = 1 percent, which over a width of 4
    // rises 0.04.
    slope(z, 40, 60, -2.0, 4.0, 1);  // superelevation run
    // At station 75 the value is 0.2, which is already the rise, so the width does not enter it.
    // As a slope it becomes 0.2 / 4 * 100 = 5 percent.
    slope(z, 70, 80, 0.1, 0.3, 2);   // a vertical offset
    int kind = 0;
    EXPECT_DOUBLE_EQ(z.getVertValueAtSta(20, &kind), -2.0);
    EXPECT_EQ(kind, 1);
    EXPECT_DOUBLE_EQ(z.getVertValueAtSta(50, &kind), 1.0);
    EXPECT_DOUBLE_EQ(z.getSlopeAtSta(50), 1.0);
    EXPECT_DOUBLE_EQ(z.getRiseAtSta(50, 1), 4.0 * 1.0 * 0.01);
    EXPECT_DOUBLE_EQ(z.getVertValueAtSta(75, &kind), 0.2);
    EXPECT_EQ(kind, 2);
    EXPECT_DOUBLE_EQ(z.getSlopeAtSta(75), 0.2 / 4.0 * 100.0);
    EXPECT_DOUBLE_EQ(z.getRiseAtSta(75, 1), 0.2);
    // Mode 0 takes the start values whatever the station.
    EXPECT_DOUBLE_EQ(z.getRiseAtSta(75, 0), 4.0 * -2.0 * 0.01);

    // The 9s are markers: when 0 is returned, the outputs must keep what the caller had in them.
    double cut = 9, fill = 9;
    EXPECT_EQ(z.getCutFillAtSta(50, &cut, &fill), 0);
    EXPECT_EQ(cut, 9);
    auto* cf = new ZoneCutFill(&z);
    cf->setStaStart(0);
    cf->setStaEnd(60);
    cf->setCutSlope(2.0);
    cf->setFillSlope(3.0);
    z.zonecutfill().append(cf);
    EXPECT_EQ(z.getCutFillAtSta(50, &cut, &fill), 1);
    EXPECT_EQ(cut, 2.0);
    EXPECT_EQ(fill, 3.0);
    // Station 61 is inside the zone but past the element's end at 60, and no slope is carried on
    // from it.
    EXPECT_EQ(z.getCutFillAtSta(61, &cut, &fill), 0);
}

TEST(ZoneValues, PriorityWalkOffsetsAndCopies)
{
    Zones side;
    side.setSide(2);
    // The zones are added out of priority order, so the walk has to go by priority and not by
    // place in the list.
    Zone* shoulder = zone(side, 20, 1.5, -4.0);
    Zone* lane = zone(side, 10, 3.5, -2.0);
    Zone* ditch = zone(side, 30, 2.0, 0.5, 2);
    Zone* unranked = zone(side, 0, 9.0, 0.0); // no place in the walk
    (void)unranked;

    // Each call gives the zone with the next priority above the one passed: 0 gives 10, 10 gives
    // 20, 20 gives 30, and 30 ends the walk with null. Starting from 0 is what leaves the unranked
    // zone out.
    EXPECT_EQ(side.getZoneByPriority(0), lane);
    EXPECT_EQ(side.getZoneByPriority(10), shoulder);
    EXPECT_EQ(side.getZoneByPriority(20), ditch);
    EXPECT_EQ(side.getZoneByPriority(30), nullptr);

    // An offset is the sum of the widths up to the outer edge of the zone: 3.5, then + 1.5 = 5,
    // then + 2 = 7.
    EXPECT_DOUBLE_EQ(side.getZoneOffset(lane, 50, 1), 3.5);
    EXPECT_DOUBLE_EQ(side.getZoneOffset(shoulder, 50, 1), 5.0);
    EXPECT_DOUBLE_EQ(side.getZoneOffset(ditch, 50, 1), 7.0);
    double inner = 0;
    // Heights add up outwards in the same way, and inner receives the height where the zone
    // begins. The lane falls 3.5 * 2% = 0.07 and the shoulder 1.5 * 4% = 0.06 more; the ditch is
    // of kind 2 and adds its 0.5 as it is.
    EXPECT_DOUBLE_EQ(side.getZoneVertOffset(lane, 50, &inner, 1), -0.07);
    EXPECT_DOUBLE_EQ(inner, 0.0);
    EXPECT_DOUBLE_EQ(side.getZoneVertOffset(shoulder, 50, &inner, 1), -0.07 - 0.06);
    EXPECT_DOUBLE_EQ(inner, -0.07);
    EXPECT_DOUBLE_EQ(side.getZoneVertOffset(ditch, 50, &inner, 1), -0.13 + 0.5);
    EXPECT_EQ(side.getSide(), 2);

    Zones copy;
    copy.Copy(side);
    ASSERT_EQ(copy.zone().size(), side.zone().size());
    EXPECT_EQ(copy.getSide(), 2);
    EXPECT_NE(copy.zone()[0], side.zone()[0]);
    // The copied zones must name the copy as their parent, not the side they came from.
    EXPECT_EQ(copy.zone()[0]->getParent(), &copy);
    EXPECT_EQ(xmlOf(copy), xmlOf(side));
    // The copy is deep: changing the original leaves it.
    lane->setStartWidth(10.0);
    // Mode 0 reads the start widths, so a zone shared with the original would answer 10 here.
    EXPECT_DOUBLE_EQ(copy.getZoneOffset(copy.getZoneByPriority(0), 50, 0), 3.5);

    // A zone copy and assignment keep its transitions apart.
    width(*lane, 0, 10, 1, 2);
    Zone other(*lane);
    EXPECT_EQ(other.zonewidth().size(), 1);
    EXPECT_NE(other.zonewidth()[0], lane->zonewidth()[0]);
    Zone assigned;
    assigned = *lane;
    EXPECT_EQ(xmlOf(assigned), xmlOf(*lane));
    // The target already holds one transition; assignment has to replace it, as appending would
    // leave two.
    assigned = other;
    EXPECT_EQ(assigned.zonewidth().size(), 1);
}

TEST(ZoneValues, SideAndKindWordsReadAndWrite)
{
    // Case does not matter, as "Left" shows, and an unknown word gives side 0.
    struct Case
    {
        const char* xml;
        int side;
    } cases[] = {{"right", 1}, {"left", 2}, {"both", 3}, {"Left", 2}, {"middle", 0}};
    for (const Case& c : cases) {
        Zones z;
        z.OnStartElement({{"side", c.xml}});
        EXPECT_EQ(z.getSide(), c.side) << c.xml;
    }
    Zones left;
    left.setSide(2);
    EXPECT_EQ(xmlOf(left), "<Zones side=\"left\"></Zones>");

    Zone z;
    z.OnStartElement({{"priority", "1"}, {"startVertType", "offset"}, {"endVertType", "slope"}, {"staStart", "0"}});
    EXPECT_EQ(z.getStartVertType(), 2);
    EXPECT_EQ(z.getEndVertType(), 1);
    // Attributes are written in a fixed order, with staStart ahead of the kinds although it was
    // read last, and those never set, such as staEnd, are left out.
    EXPECT_EQ(xmlOf(z), "<Zone priority=\"1\" staStart=\"0\" startVertType=\"offset\" endVertType=\"slope\"></Zone>");
}

TEST(CrossSectionPairs, PairsRangesAndSort)
{
    CrossSectSurf s;
    auto* a = new PntList2D(&s);
    // Values are read as offset and elevation in turn: (-3, 10) and (2, 11), with the 7 left
    // without a partner.
    a->values() = {-3.0, 10.0, 2.0, 11.0, 7.0}; // a trailing single value
    auto* b = new PntList2D(&s);
    b->values() = {5.0, 9.0};
    s.getPntList2D() << a << b;
    double o = 0, e = 0;
    EXPECT_EQ(s.getOffsetElevAt(1, &o, &e), 1);
    EXPECT_EQ(o, 2.0);
    // Indexes run on across the lists: the first has two full pairs, so index 2 is the first pair
    // of the second list.
    EXPECT_EQ(s.getOffsetElevAt(2, &o, &e), 1) << "the second list follows";
    EXPECT_EQ(o, 5.0);
    EXPECT_EQ(e, 9.0);
    o = 42;
    EXPECT_EQ(s.getOffsetElevAt(3, &o, &e), 0);
    EXPECT_EQ(s.getOffsetElevAt(-1, &o, &e), 0);
    EXPECT_EQ(o, 42);
    s.CalcMinMax();
    EXPECT_EQ(s.getOffsetMin(), -3.0);
    // The largest offset is 5 and not 7, because the unpaired value does not count.
    EXPECT_EQ(s.getOffsetMax(), 5.0);
    EXPECT_EQ(s.getElevMin(), 9.0);
    EXPECT_EQ(s.getElevMax(), 11.0);

    PntList2D l;
    // The pairs are (4, 1), (-2, 2), (4, 3), (0, 4) and a lone 99. They move as pairs by offset,
    // the two at offset 4 come out in the order they went in, and the lone value stays last.
    l.values() = {4.0, 1.0, -2.0, 2.0, 4.0, 3.0, 0.0, 4.0, 99.0};
    l.Sort();
    EXPECT_EQ(l.values(), (QList<double>{-2.0, 2.0, 0.0, 4.0, 4.0, 1.0, 4.0, 3.0, 99.0}));
}

TEST(CrossSectionPairs, CircleExtentsNeedTwoGradesAndARadius)
{
    CircCurve c;
    c.setRadius(1000);
    c.CalcLengthInAndLengthOut(0.02, -0.02);
    // tan times cos of the grade's angle is its sine, so both lengths are about 19.996; they are
    // positive although the grades have opposite signs.
    EXPECT_NEAR(c.getLengthIn(), 1000 * std::tan(std::atan(0.02)) * std::cos(std::atan(0.02)), 1e-9);
    EXPECT_NEAR(c.getLengthOut(), c.getLengthIn(), 1e-12);
    // A missing grade must bring the length back to 0, not leave the result of the call before.
    c.CalcLengthInAndLengthOut(0.02, NOVALUE);
    EXPECT_EQ(c.getLengthIn(), 0.0);
    // Equal grades leave no angle between them for a curve to round, so the length is 0.
    c.CalcLengthInAndLengthOut(0.01, 0.01);
    EXPECT_EQ(c.getLengthOut(), 0.0);
    CircCurve noRadius;
    noRadius.CalcLengthInAndLengthOut(0.02, -0.02);
    EXPECT_EQ(noRadius.getLengthIn(), 0.0);

    PVI p;
    // The 5 must survive both failing calls, one for a PVI with no station set and one for a null
    // pointer.
    double v = 5;
    EXPECT_EQ(ProfAlign::GetStation(&p, &v), 0);
    EXPECT_EQ(ProfAlign::GetStation(nullptr, &v), 0);
    EXPECT_EQ(v, 5);
    p.setStation(12.5);
    p.setElevation(3.0);
    EXPECT_EQ(ProfAlign::GetStation(&p, &v), 1);
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(ProfAlign::GetElev(&p, &v), 1);
    EXPECT_EQ(v, 3.0);
}
