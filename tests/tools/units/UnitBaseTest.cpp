/*
 * Checks the unit settings and coordinate helpers of CSurveyUtilityBase through a small subclass
 * that fills in its formatting and parsing operations. Settings such as length unit and scale are
 * held separately for two levels, 0 and 1, while the coordinate order applies to the object as a
 * whole. That order decides which of northing and easting is shown first and where an edited value
 * is stored. The static helpers for unit families, precisions and names need no object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/Pnt.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace {

// The base alone: the formatting operations give a marker text so that the
// coordinate helpers can be checked without the unit service.
class Probe : public CSurveyUtilityBase
{
public:
    double ConvertAngle(double v, int, int) const override { return v; }
    // Plain number text without a unit, so that a coordinate of 200.0 can be compared with "200".
    QString FormatLength(double v, int, int, int, int) const override { return QString::number(v); }
    QString FormatAngle(double, int, int, int, int) const override { return {}; }
    QString FormatArea(double, int, int) const override { return {}; }
    QString FormatVolume(double, int, int) const override { return {}; }
    double RecallDistance(const QString&, int, int, int, QString*, int, int, bool*) override { return 0; }
    double RecallDirection(const QString&, int, int, int, QString*, int, int, int, bool*) override { return 0; }
    double ParseNumber(const QString&, bool*) const override { return 0; }
};

TEST(UnitBase, DefaultsAndLevels)
{
    Probe p;
    // Both levels start out with the same values.
    for (int level : {0, 1}) {
        EXPECT_EQ(p.GetUnitLen(level), 5);
        EXPECT_EQ(p.GetUnitAng(level), 8);
        EXPECT_EQ(p.GetPrecLen(level), 3);
        EXPECT_EQ(p.GetPrecAng(level), 0);
        EXPECT_EQ(p.GetDirection(level), 0);
        EXPECT_EQ(p.GetRefractionCurvature(level), 0);
        EXPECT_EQ(p.GetScale(level), 1.0);
    }
    EXPECT_EQ(p.GetUnitArea(), 13);
    EXPECT_EQ(p.GetUnitVolume(), 19);
    EXPECT_EQ(p.GetStationFormat(), 2);
    EXPECT_EQ(p.GetCoordinateOrder(), 1);

    // The value comes first and the level second. Each setter changes its own level only, which
    // the four checks below confirm.
    p.SetUnitLen(1, 0);
    p.SetScale(0.9996, 1);
    EXPECT_EQ(p.GetUnitLen(0), 1);
    EXPECT_EQ(p.GetUnitLen(1), 5);
    EXPECT_EQ(p.GetScale(1), 0.9996);
    EXPECT_EQ(p.GetScale(0), 1.0);
    // A refused order returns false and leaves the current one in force.
    EXPECT_FALSE(p.SetCoordinateOrder(6));
    EXPECT_EQ(p.GetCoordinateOrder(), 1);
}

TEST(UnitBase, UnitFamilies)
{
    // Pairs of a unit and the unit that stands for its family: 23 and 24 belong with 1, for
    // example. An unknown unit gives 0.
    const int lenCases[][2] = {{1, 1}, {23, 1}, {24, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {25, 4}, {99, 0}};
    for (auto& c : lenCases)
        EXPECT_EQ(CSurveyUtilityBase::GetUnitLenBase(c[0]), c[1]) << c[0];
    // 11 and 12 each form a family of their own. 1 is a length unit, so it has no angle family and
    // gives 0.
    const int angCases[][2] = {{6, 8}, {7, 8}, {8, 8}, {9, 8}, {10, 8}, {22, 8}, {26, 8}, {11, 11}, {12, 12}, {1, 0}};
    for (auto& c : angCases)
        EXPECT_EQ(CSurveyUtilityBase::GetUnitAngBase(c[0]), c[1]) << c[0];
    // The precision is brought into the unit's range: unit 8 allows 0 to 3, so 9 becomes 3 and -2
    // becomes 0, while unit 6 accepts 5 as it is.
    EXPECT_EQ(CSurveyUtilityBase::MakePrecAngValid(8, 9), 3);
    EXPECT_EQ(CSurveyUtilityBase::MakePrecAngValid(8, -2), 0);
    EXPECT_EQ(CSurveyUtilityBase::MakePrecAngValid(6, 5), 5);
}

TEST(UnitBase, FormatDegMinSec)
{
    // The first argument is the number of decimals for the seconds. Minutes and seconds are padded
    // to two whole digits, so 5.5 with two decimals reads 05.50.
    EXPECT_EQ(CSurveyUtilityBase::FormatDegMinSec(0, 12, 3, 4), QString::fromUtf8("12°03'04\""));
    EXPECT_EQ(CSurveyUtilityBase::FormatDegMinSec(2, 359, 59, 5.5), QString::fromUtf8("359°59'05.50\""));
}

TEST(UnitBase, CoordinateOrder)
{
    Probe p;
    double n = 0, e = 0, z = 0;
    p.SetCoordValue(Pnt(QStringLiteral("1"), 200.0, 100.0, 5.0)); // easting 200, northing 100
    struct C
    {
        int order;
        const char* first;
        const char* label0;
    } cases[] = {{1, "100", "North"}, {2, "200", "East"}, {3, "200", "X"}, {4, "100", "Y"}, {5, "200", "E"}};
    for (const C& c : cases) {
        // Stops on failure, because a refused order would leave the previous one active and the
        // checks below would test that instead.
        ASSERT_TRUE(p.SetCoordinateOrder(c.order));
        EXPECT_EQ(p.GetCoordValue(0), QString::fromLatin1(c.first)) << c.order;
        EXPECT_EQ(p.GetCoordLabel(0), QString::fromLatin1(c.label0)) << c.order;
        EXPECT_EQ(p.GetCoordValue(2), QStringLiteral("5"));
        n = e = z = 0;
        // The three updates store by display position. In order 1 the 7 goes to the northing and
        // the 8 to the easting; in order 2 they change places. The third position is the elevation
        // in every order.
        p.UpdateCoordValue0(7.0, &n, &e, &z);
        p.UpdateCoordValue1(8.0, &n, &e, &z);
        p.UpdateCoordValue2(9.0, &n, &e, &z);
        // Order 4 labels the northing Y and order 3 labels the easting X, so these two show the
        // same axes in opposite sequence.
        const bool northFirst = c.order == 1 || c.order == 4;
        EXPECT_EQ(n, northFirst ? 7.0 : 8.0) << c.order;
        EXPECT_EQ(e, northFirst ? 8.0 : 7.0) << c.order;
        EXPECT_EQ(z, 9.0);
    }
    // Only positions 0 to 2 exist; the next one gives an empty text.
    EXPECT_TRUE(p.GetCoordValue(3).isEmpty());
}

} // namespace

namespace {

TEST(UnitBase, UnitNamesAndDerivedUnits)
{
    Probe p;
    // Area unit and old unit number both follow from the length unit. For the unknown 77 the area
    // falls back to 13, as for unit 1, while the old number is -1.
    struct C
    {
        int len;
        int areaCalc;
        int old;
    } cases[] = {{1, 13, 2}, {23, 13, 2}, {2, 15, 0}, {3, 15, 0}, {4, 17, 1}, {5, 17, 1}, {25, 17, 1}, {77, 13, -1}};
    for (const C& c : cases) {
        p.SetUnitLen(c.len, 0);
        EXPECT_EQ(p.GetUnitAreaCalc(0), c.areaCalc) << c.len;
        EXPECT_EQ(p.GetOldUnits(0), c.old) << c.len;
    }
    for (int unit : {1, 2, 3, 4, 5, 23, 24, 25})
        EXPECT_FALSE(CSurveyUtilityBase::GetProjectUnitStringBy(unit).isEmpty()) << unit;
    // 6 is an angle unit, so it has no name as a project length unit.
    EXPECT_TRUE(CSurveyUtilityBase::GetProjectUnitStringBy(6).isEmpty());

    const auto dms = CSurveyUtilityBase::GetPrecAngList(8);
    // Must stop on failure, since entries 0 and 3 are read next.
    ASSERT_EQ(dms.size(), 4);
    EXPECT_EQ(dms[0].first, QStringLiteral("1\""));
    EXPECT_EQ(dms[3].first, QStringLiteral("0.001\""));
    EXPECT_EQ(dms[3].second, 3);
    // Every listed choice is already valid for its unit.
    for (int unit : {6, 7, 8, 9, 11, 12, 22})
        for (const auto& choice : CSurveyUtilityBase::GetPrecAngList(unit))
            EXPECT_EQ(CSurveyUtilityBase::MakePrecAngValid(unit, choice.second), choice.second);
}

} // namespace
