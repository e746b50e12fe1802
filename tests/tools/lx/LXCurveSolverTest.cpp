#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/Center.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/LXParser.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PI.h"
#include "tools/lx/PointType.h"
#include "tools/lx/Start.h"

namespace {

constexpr double kE0 = 500000.0;
constexpr double kN0 = 4000000.0;
constexpr double kDeg = std::numbers::pi / 180.0;

Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }
Pnt polar(const Pnt& from, double azDeg, double d)
{
    return P(from.X + d * std::sin(azDeg * kDeg), from.Y + d * std::cos(azDeg * kDeg));
}

// The solve modes of the curve calculator with what each takes as given.
struct Mode
{
    quint32 mask;
    const char* name;
};
const Mode kModes[] = {
    {3097, "radius, delta"},     {2137, "radius, chord"},       {2105, "radius, length"},
    {3337, "degree1, delta"},    {2377, "degree1, chord"},      {2345, "degree1, length"},
    {3593, "degree2, delta"},    {2633, "degree2, chord"},      {2601, "degree2, length"},
    {3145, "chord, delta"},      {3113, "length, delta"},       {15, "three points"},
    {3083, "centre, delta"},     {2123, "centre, chord"},       {2091, "centre, length"},
};

// Everything a solve writes, to show that a failed one wrote nothing.
QByteArray snapshot(const Curve& c)
{
    FStream s;
    c.toXml(s);
    return s.bytes() + QByteArray::number(c.degree1, 'g', 17) + ' ' + QByteArray::number(c.degree2, 'g', 17) + ' ' +
           QByteArray::number(c.chordDir, 'g', 17);
}

// The values of a known curve, as a mode would be fed them.
struct Known
{
    Pnt start, centre, end;
    int rot = 1;
    double radius = 0, length = 0, chord = 0, delta = 0, degree1 = 0, degree2 = 0, dirStart = 0;
};

// Feeds the mask's givens of k into a fresh curve whose other values are
// nonsense, so that a solver leaning on anything not given shows.
void feed(Curve& c, const Known& k, quint32 mask)
{
    c.getStart()->setPnt(k.start);
    c.setRot(k.rot == 1 ? 0 : 1);
    c.givenMask = mask;
    c.setRadius(mask & CurveGivenRadius ? k.radius : 3.0);
    c.setLength(mask & CurveGivenLength ? k.length : 5.0);
    c.setChord(mask & CurveGivenChord ? k.chord : 7.0);
    c.setDelta(mask & CurveGivenDelta ? k.delta : 11.0);
    c.degree1 = mask & CurveGivenDegree1 ? k.degree1 : 13.0;
    c.degree2 = mask & CurveGivenDegree2 ? k.degree2 : 17.0;
    c.setDirStart((mask & CurveGivenDirStart) && !(mask & CurveGivenCentre) ? k.dirStart : 201.0);
    c.getCenter()->setPnt(mask & CurveGivenCentre ? k.centre : P(1.0, 2.0));
    c.getEnd()->setPnt(mask & CurveGivenEnd ? k.end : P(3.0, 4.0));
}

} // namespace

// R 100 and delta 60 in every mode, both rotations, far from the origin:
// T 57.735, L 104.720, C 100.000, and the points from plain trigonometry.
TEST(CurveSolver, ClosedFormInEveryMode)
{
    const double R = 100.0, dir = 30.0;
    for (int rot : {1, 2}) {
        const double turn = rot == 1 ? 1.0 : -1.0;
        Known k;
        k.start = P(kE0 + 123.456, kN0 + 654.321, 12.0);
        k.rot = rot;
        k.radius = R;
        k.delta = 60.0;
        k.length = R * std::numbers::pi / 3.0;
        k.chord = 100.0;
        k.degree1 = 100.0 / R / kDeg;
        k.degree2 = 60.0; // a chord of 100 on radius 100
        k.dirStart = dir;
        k.centre = polar(k.start, dir + 90.0 * turn, R);
        k.end = polar(k.start, dir + 30.0 * turn, 100.0); // the chord, half the delta off the tangent
        for (const Mode& m : kModes) {
            SCOPED_TRACE(testing::Message() << m.name << (rot == 1 ? ", clockwise" : ", counter-clockwise"));
            Curve c;
            feed(c, k, m.mask);
            c.getEnd()->setElevation(42.0);
            ASSERT_EQ(c.CalcCurv(), 1);
            EXPECT_NEAR(c.getRadius(), 100.0, 1e-9);
            EXPECT_NEAR(c.getDelta(), 60.0, 1e-9);
            EXPECT_NEAR(c.getTangent(), 57.735, 5e-4);
            EXPECT_NEAR(c.getLength(), 104.720, 5e-4);
            EXPECT_NEAR(c.getChord(), 100.000, 1e-9);
            EXPECT_NEAR(c.degree1, 57.29578, 1e-5);
            EXPECT_NEAR(c.degree2, 60.0, 1e-9);
            EXPECT_NEAR(difazm(c.chordDir, dir + 30.0 * turn), 0.0, 1e-9);
            EXPECT_NEAR(difazm(c.getDirStart(), dir), 0.0, 1e-9);
            EXPECT_NEAR(difazm(c.getDirEnd(), dir + 60.0 * turn), 0.0, 1e-9);
            EXPECT_NEAR(c.getMidOrd(), R * (1.0 - std::cos(30.0 * kDeg)), 1e-9);
            EXPECT_NEAR(c.getExternal(), R * (1.0 / std::cos(30.0 * kDeg) - 1.0), 1e-9);
            EXPECT_NEAR(c.getCenter()->getEasting(), k.centre.X, 1e-7);
            EXPECT_NEAR(c.getCenter()->getNorthing(), k.centre.Y, 1e-7);
            EXPECT_NEAR(c.getEnd()->getEasting(), k.end.X, 1e-7);
            EXPECT_NEAR(c.getEnd()->getNorthing(), k.end.Y, 1e-7);
            EXPECT_EQ(c.getEnd()->getElevation(), 42.0) << "the end keeps its elevation";
            const Pnt pi = polar(k.start, dir, R * std::tan(30.0 * kDeg));
            ASSERT_TRUE(c.getPI()->hasPosition());
            EXPECT_NEAR(c.getPI()->getEasting(), pi.X, 1e-7);
            EXPECT_NEAR(c.getPI()->getNorthing(), pi.Y, 1e-7);
            // The solved curve is one the element geometry agrees with.
            Pnt mid;
            ASSERT_EQ(c.getPntAtDistanceOffset(mid, c.getLength() / 2.0, 0.0), 1);
            EXPECT_NEAR(std::hypot(mid.X - k.centre.X, mid.Y - k.centre.Y), R, 1e-7);
        }
    }
}

// A curve solved in one mode, then solved again in every mode from that
// mode's own given values taken out of the first result, is the same
// curve. Over a half circle, a chord without the delta gives the short arc
// on that chord instead.
TEST(CurveSolver, ResolvingInAnotherModeGivesTheSameCurve)
{
    for (double delta : {47.3, 247.3}) {
        for (int rot : {1, 2}) {
            Curve first;
            first.getStart()->setPnt(P(kE0 - 310.25, kN0 + 77.5));
            first.setRot(rot == 1 ? 0 : 1);
            first.setRadius(137.5);
            first.setDelta(delta);
            first.setDirStart(312.75);
            first.givenMask = 3097;
            ASSERT_EQ(first.CalcCurv(), 1);

            Known k;
            k.start = first.getStart()->getPnt();
            k.rot = rot;
            k.radius = first.getRadius();
            k.length = first.getLength();
            k.chord = first.getChord();
            k.delta = first.getDelta();
            k.degree1 = first.degree1;
            k.degree2 = first.degree2;
            k.dirStart = first.getDirStart();
            k.centre = first.getCenter()->getPnt();
            k.end = first.getEnd()->getPnt();
            EXPECT_EQ(first.getPI()->hasPosition(), delta < 180.0);
            EXPECT_EQ(first.hasValue_Tangent(), delta < 180.0);

            for (const Mode& m : kModes) {
                SCOPED_TRACE(testing::Message() << m.name << ", delta " << delta << ", rot " << rot);
                Curve again;
                feed(again, k, m.mask);
                ASSERT_EQ(again.CalcCurv(), 1);
                const bool shortOnChord =
                    (m.mask & CurveGivenChord) && !(m.mask & CurveGivenDelta) && delta > 180.0;
                EXPECT_NEAR(again.getDelta(), shortOnChord ? 360.0 - delta : delta, 1e-8);
                EXPECT_NEAR(again.getRadius(), k.radius, 1e-8);
                EXPECT_NEAR(again.getChord(), k.chord, 1e-8);
                if (!shortOnChord) {
                    EXPECT_NEAR(again.getEnd()->getEasting(), k.end.X, 1e-7);
                    EXPECT_NEAR(again.getEnd()->getNorthing(), k.end.Y, 1e-7);
                    EXPECT_NEAR(again.getLength(), k.length, 1e-8);
                    EXPECT_NEAR(again.getCenter()->getEasting(), k.centre.X, 1e-7);
                    EXPECT_NEAR(again.getCenter()->getNorthing(), k.centre.Y, 1e-7);
                    EXPECT_NEAR(difazm(again.getDirEnd(), first.getDirEnd()), 0.0, 1e-9);
                }
            }
        }
    }
}

TEST(CurveSolver, BadInputSolvesNothing)
{
    const Pnt s = P(kE0, kN0);
    struct Bad
    {
        const char* name;
        quint32 mask;
        void (*spoil)(Curve&);
    };
    const Bad cases[] = {
        {"radius 0", 3097, [](Curve& c) { c.setRadius(0.0); }},
        {"radius below 0", 2105, [](Curve& c) { c.setRadius(-100.0); }},
        {"radius of no value", 3097, [](Curve& c) { c.setRadius(NOVALUE); }},
        {"radius not given", 3097, [](Curve& c) { c.resetValue_Radius(); }},
        {"delta 0", 3097, [](Curve& c) { c.setDelta(0.0); }},
        {"delta 360", 3097, [](Curve& c) { c.setDelta(360.0); }},
        {"delta over 360", 3113, [](Curve& c) { c.setDelta(400.0); }},
        {"length of no value", 2105, [](Curve& c) { c.setLength(NOVALUE); }},
        {"length once round the circle", 2105, [](Curve& c) { c.setLength(2.0 * std::numbers::pi * 100.0); }},
        {"chord longer than the diameter", 2137, [](Curve& c) { c.setChord(200.5); }},
        {"degree1 0", 3337, [](Curve& c) { c.degree1 = 0.0; }},
        {"degree2 over 180", 2633, [](Curve& c) { c.degree2 = 190.0; }},
        {"degree2 of no value", 2601, [](Curve& c) { c.degree2 = NOVALUE; }},
        {"no rotation", 3097, [](Curve& c) { c.resetValue_Rot(); }},
        {"no start", 3097, [](Curve& c) { c.getStart()->resetValue_Easting(); }},
        {"start direction of no value", 3097, [](Curve& c) { c.setDirStart(NOVALUE); }},
        {"no start direction and none to derive it from", 1024 | 16 | 8 | 1, [](Curve&) {}},
        {"length without radius or delta", 2048 | 32 | 8 | 1, [](Curve&) {}},
        {"centre on the start", 3083, [](Curve& c) { c.getCenter()->setPnt(P(kE0, kN0)); }},
        {"centre without a position", 2091, [](Curve& c) { c.getCenter()->resetValue_Northing(); }},
        {"end on the start", 15, [](Curve& c) { c.getEnd()->setPnt(P(kE0, kN0)); }},
        {"end on the centre", 15, [](Curve& c) { c.getEnd()->setPnt(P(kE0 + 100.0, kN0)); }},
        {"start, centre and end in line, end beyond the start", 15,
         [](Curve& c) { c.getEnd()->setPnt(P(kE0 - 50.0, kN0)); }},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.name);
        // A curve heading north from s, clockwise about (kE0 + 100, kN0),
        // whose end is due north of the centre.
        Curve c;
        c.getStart()->setPnt(s);
        c.getCenter()->setPnt(P(kE0 + 100.0, kN0));
        c.getEnd()->setPnt(P(kE0 + 100.0, kN0 + 100.0));
        c.setRot(0);
        c.setRadius(100.0);
        c.setLength(150.0);
        c.setChord(120.0);
        c.setDelta(80.0);
        c.setDirStart(0.0);
        c.degree1 = 50.0;
        c.degree2 = 40.0;
        c.givenMask = b.mask;
        // Valid until spoilt, unless the mask itself is the fault.
        if (std::any_of(std::begin(kModes), std::end(kModes), [&](const Mode& m) { return m.mask == b.mask; })) {
            Curve valid;
            valid.assignFrom(c);
            EXPECT_EQ(valid.CalcCurv(), 1) << "before spoiling";
        }
        b.spoil(c);
        const QByteArray before = snapshot(c);
        EXPECT_EQ(c.CalcCurv(), 0);
        EXPECT_EQ(snapshot(c), before);
    }
}

TEST(CurveSolver, HalfCircleAndBeyondHaveNoPI)
{
    for (double delta : {180.0, 200.0}) {
        Curve c;
        c.getStart()->setPnt(P(kE0, kN0));
        c.getPI()->setPnt(P(1.0, 1.0));
        c.setTangent(5.0);
        c.setRot(1);
        c.setRadius(40.0);
        c.setDelta(delta);
        c.setDirStart(90.0);
        c.givenMask = 3097;
        ASSERT_EQ(c.CalcCurv(), 1) << delta;
        EXPECT_FALSE(c.getPI()->hasPosition()) << delta;
        EXPECT_FALSE(c.hasValue_Tangent()) << delta;
        EXPECT_FALSE(c.hasValue_External()) << delta;
        // Counter-clockwise heading east: the centre lies north.
        EXPECT_NEAR(c.getCenter()->getNorthing(), kN0 + 40.0, 1e-9);
        EXPECT_NEAR(c.getLength(), 40.0 * delta * kDeg, 1e-9);
    }
    // A radius under 50 has no chord-defined degree.
    Curve small;
    small.getStart()->setPnt(P(kE0, kN0));
    small.setRot(0);
    small.setRadius(40.0);
    small.setDelta(10.0);
    small.setDirStart(0.0);
    small.givenMask = 3097;
    ASSERT_EQ(small.CalcCurv(), 1);
    EXPECT_EQ(small.degree2, NOVALUE);
    EXPECT_NEAR(small.degree1, 100.0 / 40.0 / kDeg, 1e-9);
}

namespace {

// The curves of a LandXML file, read with the program's parser and model.
struct CurveReader
{
    std::vector<std::unique_ptr<Curve>> curves;
    PointType* point = nullptr;
    QString text;

    static void start(void* u, const QString& name, const LXAttrList& attrs)
    {
        auto* r = static_cast<CurveReader*>(u);
        r->text.clear();
        if (name == QLatin1String("Curve")) {
            r->curves.push_back(std::make_unique<Curve>());
            r->curves.back()->OnStartElement(attrs);
        } else if (!r->curves.empty() && !r->curves.back()->getEnd()->hasPosition()) {
            Curve& c = *r->curves.back();
            r->point = name == QLatin1String("Start")    ? static_cast<PointType*>(c.getStart())
                       : name == QLatin1String("Center") ? static_cast<PointType*>(c.getCenter())
                       : name == QLatin1String("End")    ? static_cast<PointType*>(c.getEnd())
                                                         : nullptr;
        }
    }
    static void end(void* u, const QString&)
    {
        auto* r = static_cast<CurveReader*>(u);
        if (r->point) {
            r->point->OnEndElement(r->text);
            r->point = nullptr;
        }
    }
    static void chars(void* u, const QString& t) { static_cast<CurveReader*>(u)->text += t; }
};

} // namespace

// The curves a design program wrote: solved from start, radius, length,
// rotation and the start tangent they give, and from their three points.
// The program rounded radius and length to hundredths, so these hold to
// 0.01; the three points themselves are exact to the file's 8 decimals.
TEST(CurveSolver, CurvesOfARealDesignFile)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    if (folder.isEmpty() || !QFile::exists(folder + QStringLiteral("/subdivision.xml"))) {
        GTEST_SKIP() << "shared LandXML files are absent";
    }
    QFile f(folder + QStringLiteral("/subdivision.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    CurveReader reader;
    LXParser parser;
    parser.SetUserData(&reader);
    parser.SetElementHandler(&CurveReader::start, &CurveReader::end);
    parser.SetCharacterDataHandler(&CurveReader::chars);
    ASSERT_EQ(parser.Parse(all.constData(), int(all.size()), true), 1);
    ASSERT_EQ(reader.curves.size(), 73u);

    for (size_t i = 0; i < reader.curves.size(); ++i) {
        const Curve& file = *reader.curves[i];
        SCOPED_TRACE(testing::Message() << "curve " << i + 1);
        ASSERT_TRUE(file.getStart()->hasPosition() && file.getCenter()->hasPosition() && file.getEnd()->hasPosition());
        const Pnt s = file.getStart()->getPnt(), ctr = file.getCenter()->getPnt(), e = file.getEnd()->getPnt();
        const double turn = file.getRotCode() == 1 ? 90.0 : -90.0;

        Curve byLength;
        byLength.getStart()->setPnt(s);
        byLength.setRot(file.getRot());
        byLength.setRadius(file.getRadius());
        byLength.setLength(file.getLength());
        byLength.setDirStart(normang(azm(ctr, s) + turn));
        byLength.givenMask = 2105;
        ASSERT_EQ(byLength.CalcCurv(), 1);
        EXPECT_NEAR(byLength.getCenter()->getEasting(), ctr.X, 0.01);
        EXPECT_NEAR(byLength.getCenter()->getNorthing(), ctr.Y, 0.01);
        EXPECT_NEAR(byLength.getEnd()->getEasting(), e.X, 0.01);
        EXPECT_NEAR(byLength.getEnd()->getNorthing(), e.Y, 0.01);

        Curve byPoints;
        byPoints.getStart()->setPnt(s);
        byPoints.getCenter()->setPnt(ctr);
        byPoints.getEnd()->setPnt(e);
        byPoints.setRot(file.getRot());
        byPoints.givenMask = 15;
        ASSERT_EQ(byPoints.CalcCurv(), 1);
        EXPECT_NEAR(byPoints.getRadius(), file.getRadius(), 0.01);
        EXPECT_NEAR(byPoints.getLength(), file.getLength(), 0.01);
        // Its radius, length and tangent place the file's end exactly again.
        Curve back;
        back.assignFrom(byPoints);
        back.getCenter()->setPnt(P(0.0, 0.0));
        back.getEnd()->setPnt(P(0.0, 0.0));
        back.givenMask = 2105;
        ASSERT_EQ(back.CalcCurv(), 1);
        EXPECT_NEAR(back.getEnd()->getEasting(), e.X, 1e-6);
        EXPECT_NEAR(back.getEnd()->getNorthing(), e.Y, 1e-6);
        EXPECT_NEAR(back.getCenter()->getEasting(), ctr.X, 1e-6);
        EXPECT_NEAR(back.getCenter()->getNorthing(), ctr.Y, 1e-6);
    }
}

// Moving a curve goes through the solver: the shape comes from the given
// values, not from points left over from before.
TEST(CurveSolver, UpdateStartSolvesFromTheGivenValues)
{
    Curve c;
    ASSERT_EQ(c.Init(P(kE0, kN0 + 50.0), P(kE0, kN0), P(kE0 + 50.0, kN0), 1), 1);
    // A typed radius and length on a curve made from points, as the
    // spiral-curve-spiral editor leaves them, win over those points.
    c.setRadius(80.0);
    c.setLength(40.0);
    c.givenMask = 2105;
    const Pnt to = P(kE0 + 1000.0, kN0 + 2000.0, 7.5);
    ASSERT_EQ(c.UpdateStart(&to, 90.0, 1), 1);
    EXPECT_EQ(c.getStart()->getElevation(), 7.5);
    EXPECT_NEAR(c.getRadius(), 80.0, 1e-12);
    EXPECT_NEAR(c.getCenter()->getEasting(), kE0 + 1000.0, 1e-8);
    EXPECT_NEAR(c.getCenter()->getNorthing(), kN0 + 2000.0 - 80.0, 1e-8);
    EXPECT_NEAR(c.getDirEnd(), 90.0 + 40.0 / 80.0 / kDeg, 1e-9);

    // With the radius not entered yet the start and direction are still
    // taken, so that the next solve starts there.
    c.setRadius(0.0);
    const Pnt next = P(kE0, kN0);
    EXPECT_EQ(c.UpdateStart(&next, 0.0, 1), 0);
    EXPECT_EQ(c.getStart()->getEasting(), kE0);
    EXPECT_EQ(c.getDirStart(), 0.0);
    c.setRadius(80.0);
    ASSERT_EQ(c.CalcCurv(), 1);
    EXPECT_NEAR(c.getCenter()->getEasting(), kE0 + 80.0, 1e-8);

    // A three-point curve moves rigidly: its own centre would pin it.
    Curve three;
    three.getStart()->setPnt(P(kE0, kN0 + 50.0));
    three.getCenter()->setPnt(P(kE0, kN0));
    three.getEnd()->setPnt(P(kE0 + 50.0, kN0));
    three.setRot(0);
    three.givenMask = 15;
    ASSERT_EQ(three.CalcCurv(), 1);
    const Pnt away = P(kE0 + 300.0, kN0 + 300.0);
    ASSERT_EQ(three.UpdateStart(&away, 180.0, 1), 1);
    EXPECT_NEAR(three.getRadius(), 50.0, 1e-9);
    EXPECT_NEAR(three.getDelta(), 90.0, 1e-9);
    EXPECT_NEAR(three.getCenter()->getEasting(), kE0 + 300.0 - 50.0, 1e-8);
    EXPECT_NEAR(three.getCenter()->getNorthing(), kN0 + 300.0, 1e-8);
    EXPECT_NEAR(three.getEnd()->getEasting(), kE0 + 300.0 - 50.0, 1e-8);
    EXPECT_NEAR(three.getEnd()->getNorthing(), kN0 + 300.0 - 50.0, 1e-8);
}
