/*
 * Exercises point look-ups by name through CSurveyUtility, and the distance and direction computed
 * between two points. The fixture hands the unit service a fake point store and a hook that
 * collects messages, so a test can tell a quiet failure from a reported one and see whether the
 * store was asked at all. One test leaves the store out, and the last works on points directly,
 * without the service.
 */
#include <gtest/gtest.h>

#include "UnitsTestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointGeometry.h"

#include <cmath>

namespace {

class Lookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p101 = points.add(QStringLiteral("101"), 10.0, 20.0, 3.0);
        points.add(QStringLiteral("A7"), 1.0, 2.0, 0.0);
        units.SetPointFinder(&points);
        units.SetMessageHook([this](const UnitsMessage& m) { messages.push_back(m); });
    }
    // Declared before units, which is given its address, so it is destroyed after units.
    unitstest::FakePoints points;
    CSurveyUtility units;
    CgPoint* p101 = nullptr;
    std::vector<UnitsMessage> messages;
};

// The last argument asks for a message when the point is missing; the result itself does not
// depend on it.
TEST_F(Lookups, PointExists)
{
    EXPECT_TRUE(units.PointExists(QStringLiteral("101"), 1));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(units.PointExists(QStringLiteral("a7"), 0)); // exact names
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(units.PointExists(QStringLiteral("999"), 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].soundKind, 4);
    EXPECT_FALSE(messages[0].title.isEmpty());
    EXPECT_FALSE(messages[0].text.isEmpty());
    messages.clear();
    EXPECT_FALSE(units.PointExists(QString(), 1)); // an empty name never shows the message
    EXPECT_TRUE(messages.empty());
}

// The caller's pointer is both input and output: if it already holds a point of that name, the
// store is not searched. A null pointer fails without a message, which the count of one further
// down confirms.
TEST_F(Lookups, ResolvePoint)
{
    EXPECT_FALSE(units.ResolvePoint(QStringLiteral("101"), nullptr, 1));
    CgPoint* held = p101;
    points.lookups = 0;
    EXPECT_TRUE(units.ResolvePoint(QStringLiteral("101"), &held, 1));
    EXPECT_EQ(points.lookups, 0); // the held point already has the name
    EXPECT_EQ(held, p101);

    CgPoint* other = nullptr;
    EXPECT_TRUE(units.ResolvePoint(QStringLiteral("A7"), &other, 1));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getName(), QStringLiteral("A7"));

    CgPoint* kept = p101;
    EXPECT_FALSE(units.ResolvePoint(QStringLiteral("404"), &kept, 1));
    EXPECT_EQ(kept, p101); // a failed look-up leaves the pointer alone
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(units.ResolvePoint(QString(), &kept, 1));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Lookups, ResolvePointToPnt)
{
    EXPECT_FALSE(units.ResolvePointToPnt(QStringLiteral("101"), nullptr, 1));
    Pnt rec;
    EXPECT_TRUE(units.ResolvePointToPnt(QStringLiteral("101"), &rec, 1));
    EXPECT_EQ(rec.GetIdTxt(), QStringLiteral("101"));
    // add takes north, east and height, and Y holds the north value.
    EXPECT_EQ(rec.GetY(), 10.0);
    EXPECT_EQ(rec.GetX(), 20.0);
    EXPECT_EQ(rec.GetZ(), 3.0);
    EXPECT_EQ(rec.GetRef(), reinterpret_cast<std::intptr_t>(p101)); // refers to the stored point

    points.lookups = 0;
    // Only the name is compared, so a record whose coordinates have changed is not refreshed from
    // the store.
    rec.SetZ(99.0); // the record already holds the name: kept as it is
    EXPECT_TRUE(units.ResolvePointToPnt(QStringLiteral("101"), &rec, 1));
    EXPECT_EQ(points.lookups, 0);
    EXPECT_EQ(rec.GetZ(), 99.0);

    Pnt empty;
    EXPECT_FALSE(units.ResolvePointToPnt(QString(), &empty, 1)); // empty id == empty name: still false
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(units.ResolvePointToPnt(QStringLiteral("nope"), &rec, 1));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(rec.GetIdTxt(), QStringLiteral("101"));
}

TEST(LookupsWithoutJob, EverythingIsNotFound)
{
    CSurveyUtility units;
    int shown = 0;
    units.SetMessageHook([&](const UnitsMessage&) { ++shown; });
    Pnt rec;
    CgPoint* p = nullptr;
    EXPECT_FALSE(units.PointExists(QStringLiteral("1"), 1));
    EXPECT_FALSE(units.ResolvePoint(QStringLiteral("1"), &p, 0));
    EXPECT_FALSE(units.ResolvePointToPnt(QStringLiteral("1"), &rec, 0));
    // Of the look-ups above, just PointExists passed 1 to ask for a message.
    EXPECT_EQ(shown, 1);
    bool ok = true;
    EXPECT_EQ(units.RecallDistance(QStringLiteral("1..2"), 1, 1, 0, nullptr, 1, 1, &ok), 0.0);
    EXPECT_FALSE(ok);
}

} // namespace

namespace {

TEST(PointGeometry, DistanceAndDirection)
{
    unitstest::FakePoints pts;
    CgPoint* a = pts.add(QStringLiteral("101"), 0.0, 0.0, 10.0);
    CgPoint* b = pts.add(QStringLiteral("102"), 30.0, 40.0, 22.0);
    CgPoint* noZ = pts.add(QStringLiteral("103"), 1.0, 1.0, NOVALUE);
    EXPECT_DOUBLE_EQ(PointDistance(*a, *b, 0), 50.0);
    // The 1 brings in the height difference: 22 - 10 = 12, and 12 squared is 144.
    EXPECT_DOUBLE_EQ(PointDistance(*a, *b, 1), std::sqrt(2500.0 + 144.0));
    EXPECT_NEAR(PointDirection(*a, *b), 53.13010235415598, 1e-12);
    EXPECT_NEAR(PointDirection(*b, *a), 233.13010235415598, 1e-12);
    // A point has no direction to itself; the result is NOVALUE, not 0, which would mean north.
    EXPECT_EQ(PointDirection(*a, *a), NOVALUE);
    EXPECT_EQ(PointDistance(*a, *noZ, 1), NOVALUE);
    CgPoint bare;
    EXPECT_EQ(PointDistance(bare, *a), NOVALUE);
    EXPECT_EQ(PointDirection(*a, bare), NOVALUE);
}

} // namespace
