#pragma once

// A design document with one alignment "CL" starting at station 1000 at
// (kE0, kN0) and heading north, and the pieces road tests put on it: plain
// lines, a vertical profile of PVIs, zones and a template with a 3.5 m lane
// at -2 % on either side.

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/GradeModelQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/ZonesQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/PVI.h"
#include "tools/lx/Start.h"
#include "tools/lx/Zone.h"
#include "tools/lx/Zones.h"

#include <initializer_list>
#include <utility>

namespace roadfix {

constexpr double kE0 = 500000.0, kN0 = 4000000.0;

inline Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

inline AlignmentQV* AddAlignment(LXDocQV& doc)
{
    auto* container = new Alignments(doc.GetAlignmentsCollection());
    doc.GetAlignmentsCollection()->setAt(QStringLiteral("Roads"), container);
    auto* a = new AlignmentQV(container->alignment());
    a->setName(QStringLiteral("CL"));
    container->alignment()->setAt(QStringLiteral("CL"), a);
    a->setStaStart(1000.0);
    a->getStart()->setPnt(P(kE0, kN0));
    return a;
}

// A line north from the start of the given length.
inline void AddStraight(AlignmentQV* a, double length)
{
    auto* line = new LineQV(a->GetCoordGeoms()->GetFirst());
    line->InitFromPoints(P(kE0, kN0), P(kE0, kN0 + length));
    a->GetCoordGeoms()->GetFirst()->GeomList().append(line);
}

// A profile "FG" of plain PVIs (station, elevation), made current unless
// the road is left as a file leaves it, with no profile chosen.
inline ProfAlignQV* AddProfile(AlignmentQV* a, std::initializer_list<std::pair<double, double>> pvis,
                               bool current = true)
{
    auto* profile = new Profile(a->GetProfiles());
    profile->setName(QStringLiteral("P"));
    a->GetProfiles()->setAt(QStringLiteral("P"), profile);
    auto* v = new ProfAlignQV(profile->GetProfAlignCollection());
    v->setName(QStringLiteral("FG"));
    profile->GetProfAlignCollection()->setAt(QStringLiteral("FG"), v);
    for (const auto& [s, e] : pvis) {
        auto* p = new PVI(v);
        p->setStation(s);
        p->setElevation(e);
        v->PVIElements().append(p);
    }
    if (current)
        a->SelectFirstProfile();
    return v;
}

// A zone of constant width and slope (percent) over the stations.
inline Zone* AddZone(Zones& side, int priority, double width, double slopePct, double s0 = 1000, double s1 = 1100)
{
    auto* z = new Zone(&side);
    z->setName(QStringLiteral("z%1").arg(priority));
    z->setPriority(priority);
    z->setCategory(1);
    z->setStaStart(s0);
    z->setStaEnd(s1);
    z->setStartWidth(width);
    z->setEndWidth(width);
    z->setStartVertValue(slopePct);
    z->setEndVertValue(slopePct);
    z->setStartVertType(1);
    z->setEndVertType(1);
    side.zone().append(z);
    return z;
}

// A new grade model with the template "Typical" on "CL": the left side
// first, then the right, each a 3.5 m lane at -2 % from 1000 to end.
inline GradeSurfaceQV* AddTemplate(LXDocQV& doc, double end = 1100, bool left = true, bool right = true)
{
    auto* model = new GradeModelQV(doc.GetGradeModelCollection());
    model->setName(QStringLiteral("Roads"));
    doc.GetGradeModelCollection()->append(model);
    auto* t = new GradeSurfaceQV(model);
    t->setName(QStringLiteral("Typical"));
    t->setAlignmentRef(QStringLiteral("CL"));
    model->GetSurfaceCollection()->setAt(QStringLiteral("Typical"), t);
    for (int side : {2, 1}) {
        if ((side == 2 && !left) || (side == 1 && !right)) {
            continue;
        }
        auto* zones = new ZonesQV(t);
        zones->setSide(side);
        AddZone(*zones, 1, 3.5, -2.0, 1000, end);
        t->GetZonesCollection()->append(zones);
    }
    return t;
}

inline ZonesQV* SideOf(GradeSurfaceQV* t, int index) { return static_cast<ZonesQV*>(t->GetZonesCollection()->at(index)); }

} // namespace roadfix
