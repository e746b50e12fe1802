// The staking bar's guidance along a reference line, once per measured
// position: a 200-element alignment and a 5,000-vertex line 5 m beside it,
// the vertices' stations worked out once per binding. Reports the time per
// position; no outside tool computes these texts.

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/Start.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double kE0 = 500000.0, kN0 = 4000000.0;
constexpr int kElements = 200, kVertices = 5000;
// 200 elements of 5 m make the alignment exactly 1000 m long, which the vertex spacing below
// relies on.
constexpr double kPiece = 5.0; // metres per element, 1 km in all

// Owns the design document, the bound alignment and the chain of vertices beside it. Every vertex
// holds the address of line, so a Road must stay where it was constructed and not be copied or
// moved.
struct Road
{
    LXDocQV doc;
    AlignmentQV* alignment = nullptr;
    FigInfo line;
    CSurveyUtility units;

    Road()
    {
        units.SetUnitLen(UL_Metre);
        units.SetPrecLen(3);
        auto* container = new Alignments(doc.GetAlignmentsCollection());
        doc.GetAlignmentsCollection()->setAt(QStringLiteral("Roads"), container);
        alignment = new AlignmentQV(container->alignment());
        alignment->setName(QStringLiteral("CL"));
        container->alignment()->setAt(QStringLiteral("CL"), alignment);
        alignment->setStaStart(0.0);
        alignment->getStart()->setPnt(Pnt("", kE0, kN0, NOVALUE));
        CoordGeomQV* g = alignment->GetCoordGeoms()->GetFirst();
        for (int i = 0; i < kElements; ++i) {
            auto* l = new LineQV(g);
            // Element i runs north from 5i to 5(i + 1) metres, so each begins where the one before
            // it ends, and element 0 begins at the alignment's own start point.
            l->InitFromPoints(Pnt("", kE0, kN0 + i * kPiece, NOVALUE), Pnt("", kE0, kN0 + (i + 1) * kPiece, NOVALUE));
            g->GeomList().append(l);
        }
        // Vertices run from 1 m to 999 m along the road, so none falls beyond an end: 998 m over
        // 4999 gaps gives a step of about 0.1996 m.
        const double total = kElements * kPiece, step = (total - 2.0) / (kVertices - 1);
        SegmentPnt* last = nullptr;
        for (int i = 0; i < kVertices; ++i) {
            auto* v = new SegmentPnt;
            // A slight wave, so that no two segments share a direction.
            v->pnt = Pnt("", kE0 + 5.0 + 0.2 * std::sin(i * 0.1), kN0 + 1.0 + i * step, 100.0 + i * 0.001);
            // The first vertex finds last null and becomes the head of the chain; each later one
            // is hung on its predecessor.
            v->figure = &line;
            (last ? last->next : line.first) = v;
            v->prev = last;
            last = v;
        }
        // The nodes are linked by hand, so the tail and the count have to be set here as well.
        line.last = last;
        line.nodeCount = kVertices;
    }
};

void BM_StakeBarTextPerPosition(benchmark::State& state)
{
    Road road;
    CAlignStakeRefLogic logic;
    // The line is bound once, outside the timed loop, so the loop measures only the work per
    // position.
    logic.SetAlignment(&road.units, road.alignment, &road.line);
    QString error;
    logic.SetStationText(QStringLiteral("500"), &error);
    logic.SetOffsetText(QStringLiteral("2"), &error);
    Pnt target;
    double station = 0.0, offset = 0.0;
    if (!logic.GetDesignPoint(&target, &station, &offset, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // The measured point wanders up to 0.49 m east and 0.58 m south of the target; the pairs
        // repeat after 150 positions.
        const Pnt measured("", target.GetX() + 0.01 * (i % 50), target.GetY() - 0.02 * (i % 30), 100.5);
        benchmark::DoNotOptimize(logic.FormatStakeBarText(measured, target, station));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StakeBarTextPerPosition)->Unit(benchmark::kMicrosecond);

} // namespace
