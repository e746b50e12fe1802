#pragma once

// A road to stake: alignment "CL" from station 1000 at (kE0, kN0), 100 m
// north, then a 90 degree curve to the right (radius 100, centre east of
// the line's end); a profile rising 2 % from 50.0 at 1000; and a template
// "Typical" with a 3.5 m lane and a 1.5 m shoulder at -2 % either side. The
// closed forms below give every point and elevation the staking computes.

#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/DesignTestHost.h"
#include "design/RoadFixture.h"
#include "tools/lx/PntList2D.h"

#include <cmath>
#include <initializer_list>

namespace roadstake {

using namespace roadfix;

constexpr double kR = 100.0, kLine = 100.0;
constexpr double kCurveLength = kR * M_PI / 2.0;
constexpr double kEndStation = 1000.0 + kLine + kCurveLength;

// The plan point at a station and signed offset (right positive).
inline Pnt PlanPoint(double s, double o)
{
    const double d = s - 1000.0;
    if (d <= kLine)
        return P(kE0 + o, kN0 + d);
    const double theta = (d - kLine) / kR;
    const double r = kR - o; // the centre lies to the right
    return P(kE0 + kR - r * std::cos(theta), kN0 + kLine + r * std::sin(theta));
}
inline double ProfileElevation(double s) { return 50.0 + 0.02 * (s - 1000.0); }
// The template section: -2 % out to 5 m either side.
inline double TemplateElevation(double s, double o) { return ProfileElevation(s) - 0.02 * std::fabs(o); }

class RoadStakeTest : public DesignTest
{
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        road = AddAlignment(doc);
        AddStraight(road, kLine);
        auto* curve = new CurveQV(road->GetCoordGeoms()->GetFirst());
        curve->Init(P(kE0, kN0 + kLine), P(kE0 + kR, kN0 + kLine), P(kE0 + kR, kN0 + kLine + kR), 1);
        road->GetCoordGeoms()->GetFirst()->GeomList().append(curve);
    }
    void addProfile(double last = 1300.0)
    {
        profile = AddProfile(road, {{1000.0, ProfileElevation(1000.0)}, {last, ProfileElevation(last)}});
    }
    GradeSurfaceQV* addTemplate()
    {
        GradeSurfaceQV* t = AddTemplate(doc, 1300.0);
        for (int i = 0; i < 2; ++i)
            AddZone(*SideOf(t, i), 2, 1.5, -2.0, 1000.0, 1300.0);
        return t;
    }
    // A cross section with one surface "EG" of offset-elevation pairs.
    CrossSectQV* addSection(double station, std::initializer_list<double> pairs, const QString& name = "EG")
    {
        auto* x = new CrossSectQV(road->GetCrossSects());
        x->setSta(station);
        auto* s = new CrossSectSurfQV(x);
        s->setName(name);
        auto* l = new PntList2D(s);
        l->values() = pairs;
        s->getPntList2D().append(l);
        x->GetSurfaceCollection()->append(s);
        road->GetCrossSects()->GetCrossSectList().append(x);
        return x;
    }

    PointDoc doc;
    AlignmentQV* road = nullptr;
    ProfAlignQV* profile = nullptr;
};

} // namespace roadstake
