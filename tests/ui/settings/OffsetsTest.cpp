// The program's offset values: their Settings.xml section (written, read
// back, odd files), when they count as set, the view the user gets of the
// total-station values, and the GNSS offset as a move in three dimensions.
#include <QFile>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "SettingsTestSupport.h"
#include "support/OffsetsCompare.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "ui/settings/Offsets.h"
#include "ui/settings/SettingsXML.h"

#include <cmath>
#include <numbers>

namespace {

// Sample values shared by the tests. The six numbers differ from each other, so two swapped fields
// show up in a comparison, and each call builds a new object that the caller may change.
COffsets filled()
{
    COffsets o;
    o.SetRunningState(COffsets::NextShotOnly);
    o.SetFromInst(0);
    o.SetTsValues(-1.25, 0.5, 0.0);
    o.SetGnssValues(30.0, 10.0, -2.0);
    return o;
}

// Cuts from the opening tag up to, but not including, the closing one. An empty result stands for
// a missing tag, so two files without the section would compare equal; the round-trip test
// therefore also asserts that the text is not empty. An opening tag with attributes is not found.
QByteArray section(const QByteArray& file)
{
    const qsizetype from = file.indexOf("<Offsets>");
    const qsizetype to = file.indexOf("</Offsets>");
    return from < 0 || to < 0 ? QByteArray() : file.mid(from, to - from);
}

TEST(Offsets, SettingsFileRoundTripKeepsValuesAndBytes)
{
    qvtest::TempFolder dir;
    {
        CSettingsXML store;
        *store.GetOffsets() = filled();
        ASSERT_EQ(store.SaveToFile(dir.file("Settings.xml")), 1);
    }
    const QByteArray first = dir.read("Settings.xml");
    // Numbers carry twelve decimals, the flag is a word and the running state is a number, with
    // NextShotOnly as 1. The indentation is part of the comparison.
    EXPECT_TRUE(first.contains("<Offsets>\n"
                               "        <RunningState>1</RunningState>\n"
                               "        <FromInst>FALSE</FromInst>\n"
                               "        <FwdBack>-1.250000000000</FwdBack>\n"
                               "        <RightLeft>0.500000000000</RightLeft>\n"
                               "        <UpDown>0.000000000000</UpDown>\n"
                               "        <Direction>30.000000000000</Direction>\n"
                               "        <HzDist>10.000000000000</HzDist>\n"
                               "        <VtDist>-2.000000000000</VtDist>\n"
                               "    </Offsets>"))
        << first.constData();
    // After the group-code defaults' place and before the instrument.
    EXPECT_EQ(settingstest::rootChildren(first).indexOf("Offsets") + 1,
              settingstest::rootChildren(first).indexOf("INSTRUMENT"));

    CSettingsXML again;
    again.Load(dir.file("Settings.xml"));
    qvtest::ExpectSameOffsets(*again.GetOffsets(), filled());
    // Saving what was just loaded must give the same section again, which shows that no value
    // drifts when it passes through its text form.
    ASSERT_EQ(again.SaveToFile(dir.file("Again.xml")), 1);
    EXPECT_EQ(section(dir.read("Again.xml")), section(first));
    EXPECT_FALSE(section(first).isEmpty());

    bool available = false;
    const QString complaint = settingstest::xmllintComplaint(dir.file("Again.xml"), &available);
    // This check stands last because the skip returns from the test; the comparisons above have
    // run by then, even on a machine without the tool.
    if (!available)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
}

TEST(Offsets, ReadRulesForEachChild)
{
    // Start from known values, read one section, see what moved.
    struct Case
    {
        const char* name;
        const char* children;
        // Values expected after the read. A row that changes nothing repeats those of filled().
        int state, fromInst;
        double fwdBack, hzDist;
    };
    const COffsets start = filled(); // state 1, from target, fwd -1.25, hz 10
    // A number must fill the whole text apart from blanks around it: 0.75 between blanks is taken,
    // while 1.5m is refused and the distance stays 10. The attribute readers of CFileXML are
    // looser and would take the leading 1.5. For the flag, TRUE followed by FALSE in one section
    // ends at 1, so a later FALSE does not clear it.
    const Case cases[] = {
        {"TRUE", "<FromInst>TRUE</FromInst>", 1, 1, -1.25, 10.0},
        {"true", "<FromInst>true</FromInst>", 1, 1, -1.25, 10.0},
        {"True", "<FromInst>True</FromInst>", 1, 1, -1.25, 10.0},
        {"FALSE after TRUE", "<FromInst>TRUE</FromInst><FromInst>FALSE</FromInst>", 1, 1, -1.25, 10.0},
        {"false keeps", "<FromInst>false</FromInst>", 1, 0, -1.25, 10.0},
        {"garbage keeps", "<FromInst>yes</FromInst>", 1, 0, -1.25, 10.0},
        {"numbers in any order", "<HzDist>2.5</HzDist><RunningState>0</RunningState><FwdBack>3</FwdBack>", 0, 0, 3.0,
         2.5},
        {"text that is no number keeps", "<FwdBack>abc</FwdBack><HzDist>1.5m</HzDist><RunningState>x</RunningState>",
         1, 0, -1.25, 10.0},
        {"empty and non-finite keep", "<FwdBack></FwdBack><HzDist>nan</HzDist>", 1, 0, -1.25, 10.0},
        {"unknown state keeps", "<RunningState>7</RunningState>", 1, 0, -1.25, 10.0},
        {"missing children keep", "", 1, 0, -1.25, 10.0},
        {"children of a newer version are ignored", "<Kind>3</Kind><FwdBack> 0.75 </FwdBack>", 1, 0, 0.75, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc;
        doc.Parse((QByteArray("<Offsets>") + c.children + "</Offsets>").constData());
        ASSERT_FALSE(doc.Error());
        // Each row begins with a new copy, so no row builds on the result of the one before.
        COffsets o = start;
        // The answer is 1 even for an empty section or one with no usable child; the null element
        // after the loop gives 0.
        EXPECT_EQ(o.Load(doc.FirstChildElement("Offsets")), 1);
        EXPECT_EQ(o.GetRunningState(), c.state);
        EXPECT_EQ(o.GetFromInst(), c.fromInst);
        EXPECT_EQ(o.StoredFwdBack(), c.fwdBack);
        EXPECT_EQ(o.GetHzDist(), c.hzDist);
        // No row names these two children, so a reader that reset the object before reading would
        // fail here.
        EXPECT_EQ(o.StoredRightLeft(), 0.5);
        EXPECT_EQ(o.GetVtDist(), -2.0);
    }
    COffsets o = start;
    EXPECT_EQ(o.Load(nullptr), 0);
    qvtest::ExpectSameOffsets(o, start);
}

TEST(Offsets, FileWithoutOrWithOddSectionLeavesTheRestOfTheFileAlone)
{
    qvtest::TempFolder dir;
    // The section has an unknown attribute and an unknown child with content of its own. FwdBack
    // is the one known child, so 2.0 replaces -1.25 and the other fields stay.
    const QByteArray body = "<KSettings Version=\"9.0\">"
                            "<Offsets Version=\"9\"><FwdBack>2.0</FwdBack><Future><A>1</A></Future></Offsets>"
                            "<INSTRUMENT><Type>2</Type></INSTRUMENT>"
                            "<Camera><Name>Cam</Name></Camera></KSettings>";
    dir.write("Settings.xml", body);
    CSettingsXML store;
    *store.GetOffsets() = filled();
    store.Load(dir.file("Settings.xml"));
    EXPECT_EQ(store.GetOffsets()->StoredFwdBack(), 2.0);
    EXPECT_EQ(store.GetOffsets()->GetHzDist(), 10.0) << "a missing child keeps its field";
    ASSERT_EQ(store.SaveToFile(dir.file("Out.xml")), 1);
    const QByteArray out = dir.read("Out.xml");
    // The input has no AsciiOutputSpec; saving adds it in front. The other three keep their order,
    // and the next two checks show that the content of the neighbouring sections is carried over.
    EXPECT_EQ(settingstest::rootChildren(out), QStringList({"AsciiOutputSpec", "Offsets", "INSTRUMENT", "Camera"}));
    EXPECT_TRUE(out.contains("<Type>2</Type>"));
    EXPECT_TRUE(out.contains("<Name>Cam</Name>"));

    // No section at all: the values stay as they were.
    dir.write("Settings.xml", "<KSettings Version=\"2.2\"><INSTRUMENT><Type>2</Type></INSTRUMENT></KSettings>");
    store.Load(dir.file("Settings.xml"));
    // 2.0 comes from the first load, while filled() has -1.25. The store was used twice on
    // purpose: a reset during the second load would show here.
    EXPECT_EQ(store.GetOffsets()->StoredFwdBack(), 2.0);
    EXPECT_EQ(store.GetOffsets()->GetRunningState(), COffsets::NextShotOnly);
}

TEST(Offsets, SaveSaysWhenNothingWasWritten)
{
    COffsets o;
    EXPECT_EQ(o.Save(nullptr), 0);
    TiXmlElement root("KSettings");
    EXPECT_EQ(o.Save(&root), 1);
    const TiXmlElement* e = root.FirstChildElement("Offsets");
    ASSERT_NE(e, nullptr);
    QStringList names;
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        names << c->Value();
    // An object that nobody has changed still writes all eight children, so the defaults stand in
    // the file too.
    EXPECT_EQ(names, QStringList({"RunningState", "FromInst", "FwdBack", "RightLeft", "UpDown", "Direction", "HzDist",
                                 "VtDist"}));
}

TEST(Offsets, HasValuesByKindStateAndTolerance)
{
    struct Case
    {
        const char* name;
        int state;
        double fwd, right, up, direction, hz, vt;
        bool ts, gnss;
    };
    // The limit of 1e-6 is itself included and holds on both sides of zero. Each value is tested
    // alone: the three of 5e-7 in the second row would add up to 1.5e-6 in size, yet they do not
    // count as set.
    const Case cases[] = {
        {"all zero", 0, 0, 0, 0, 0, 0, 0, false, false},
        {"5e-7 is not set", 0, 5e-7, -5e-7, 5e-7, 0, 5e-7, -5e-7, false, false},
        {"1e-6 is set (fwd)", 0, 1e-6, 0, 0, 0, 0, 0, true, false},
        {"-1e-6 is set (right)", 1, 0, -1e-6, 0, 0, 0, 0, true, false},
        {"up alone", 0, 0, 0, 0.2, 0, 0, 0, true, false},
        {"1e-6 horizontal", 0, 0, 0, 0, 0, 1e-6, 0, false, true},
        {"vertical alone", 1, 0, 0, 0, 0, 0, -2.0, false, true},
        {"direction alone moves nothing", 0, 0, 0, 0, 45.0, 0, 0, false, false},
        {"state 2 hides everything", 2, 1, 1, 1, 45.0, 10, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COffsets o;
        o.SetRunningState(c.state);
        o.SetTsValues(c.fwd, c.right, c.up);
        o.SetGnssValues(c.direction, c.hz, c.vt);
        EXPECT_EQ(o.HasValues(COffsets::TotalStation), c.ts);
        EXPECT_EQ(o.HasValues(COffsets::Gnss), c.gnss);
        EXPECT_EQ(o.IsNextShotOnly(), c.state == 1);
    }
}

TEST(Offsets, GettersShowTheValuesAsTheUserEnteredThem)
{
    struct Case
    {
        const char* name;
        int fromInst;
        double stored;
        double magnitude;
        int positive, set, upPositive;
    };
    // With FromInst 1 the stored sign is shown as it is; with 0 it is turned round, so a stored
    // -1.2 shows as 1.2 forward and a stored 2 as 2 back. A shown value counts as positive while
    // it is above -1e-6: -5e-7 is still forward, -1e-6 is back.
    const Case cases[] = {
        {"from instrument, forward", 1, 2.0, 2.0, 1, 1, 1},
        {"from target, stored -1.2 shows forward 1.2", 0, -1.2, 1.2, 1, 1, 0},
        {"from target, stored +2 shows back 2", 0, 2.0, 2.0, 0, 1, 1},
        {"a hair below zero still counts as forward", 1, -5e-7, 5e-7, 1, 0, 0},
        {"-1e-6 is back and set", 1, -1e-6, 1e-6, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COffsets o;
        o.SetFromInst(c.fromInst);
        o.SetTsValues(c.stored, c.stored, c.stored);
        double magnitude = -1.0;
        int positive = -1;
        // The return value says whether the size reaches the limit. Magnitude and sign are filled
        // in either way, as the row with 5e-7 shows.
        EXPECT_EQ(o.GetFwdBack(&magnitude, &positive), c.set);
        EXPECT_DOUBLE_EQ(magnitude, c.magnitude);
        EXPECT_EQ(positive, c.positive);
        EXPECT_EQ(o.GetRightLeft(&magnitude, &positive), c.set);
        EXPECT_EQ(positive, c.positive);
        // Up/down is never reversed.
        EXPECT_EQ(o.GetUpDown(&magnitude, &positive), c.set);
        // The expected sign comes from the stored value alone: -1.2 gives 0 here, although
        // forward/back gives 1 in the same row.
        EXPECT_EQ(positive, c.stored > -1e-6 ? 1 : 0);
    }
}

TEST(Offsets, GnssOffsetMovesThePointInClosedForm)
{
    constexpr double deg = std::numbers::pi / 180.0;
    COffsets o;
    o.SetGnssValues(30.0, 10.0, -2.0);
    double direction = 0, zenith = 0, slope = 0;
    o.GetGnssOffsetVASD(&direction, &zenith, &slope);
    EXPECT_EQ(direction, 30.0);
    // The slope is the long side of a triangle with 10 across and 2 down: the root of 104, about
    // 10.198. The zenith angle counts from straight up, so a point below level lies beyond 90,
    // here at about 101.31 degrees.
    EXPECT_NEAR(slope, std::sqrt(104.0), 1e-12);
    EXPECT_NEAR(zenith, 90.0 + std::atan(0.2) / deg, 1e-9) << "below level";

    Pnt p("P1", 1000.0, 2000.0, 50.0);
    o.ApplyGnssOffset(p);
    // The direction counts clockwise from the Y axis, so X takes the sine and Y the cosine: 10
    // times sin 30 is 5, and 10 times cos 30 is 8.660.
    EXPECT_NEAR(p.X - 1000.0, 5.000, 1e-9);
    EXPECT_NEAR(p.Y - 2000.0, 10.0 * std::cos(30.0 * deg), 1e-9);
    EXPECT_NEAR(p.Y - 2000.0, 8.660, 5e-4);
    EXPECT_NEAR(p.Z - 50.0, -2.000, 1e-9);
    EXPECT_EQ(p.Id, "P1");

    // No distances: the point stays where it is, whatever the direction.
    COffsets none;
    // With both distances 0 there is no slope to take an angle from. The checks on the coordinates
    // below would also catch a NaN from such a division.
    none.SetGnssValues(77.0, 0.0, 0.0);
    Pnt q("Q", 1.0, 2.0, 3.0);
    none.ApplyGnssOffset(q);
    EXPECT_DOUBLE_EQ(q.X, 1.0);
    EXPECT_DOUBLE_EQ(q.Y, 2.0);
    EXPECT_DOUBLE_EQ(q.Z, 3.0);
}

TEST(Offsets, OneShotStateEndsOnceAndCopiesCarryEverything)
{
    COffsets o = filled();
    o.EndNextShotOnly();
    EXPECT_EQ(o.GetRunningState(), COffsets::Off);
    o.SetRunningState(COffsets::EveryShot);
    // The call acts on NextShotOnly alone, so a caller may make it after a shot without asking for
    // the state first.
    o.EndNextShotOnly();
    EXPECT_EQ(o.GetRunningState(), COffsets::EveryShot);

    COffsets copy;
    // The target already exists, so this tests the assignment operator and not the copy
    // constructor.
    copy = filled();
    qvtest::ExpectSameOffsets(copy, filled());
}

} // namespace
