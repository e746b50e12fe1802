// The job transformation on a million GNSS positions, beside cct running
// the same Helmert on the same points, and a solution from 1,000 pairs.

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"

#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times a job transformation over a grid of a million positions, then the cct program on the same
// grid, then solving a similarity from 1,000 point pairs. The first two share one set of positions
// and the same Helmert values, and both report items per second, so their rates can be compared.
// Ours also runs TransformPoint on each position, which the cct pipeline has no step for.
constexpr int kPoints = 1000000;

struct Pos
{
    double lat, lon, h;
};

const std::vector<Pos>& positions()
{
    // Built on the first call and kept, so callers fetch it ahead of their timed loops. Index 1234
    // gives lat 47.00234, lon 8.00001, h 413.
    static const std::vector<Pos> p = [] {
        std::vector<Pos> v(kPoints);
        for (int i = 0; i < kPoints; ++i)
            v[i] = {47.0 + (i % 1000) * 1e-5, 8.0 + (i / 1000) * 1e-5, 400.0 + (i % 37)};
        return v;
    }();
    return p;
}

void setUp(CTransform& t)
{
    t.Method = 3;
    t.Helmert.Tx = 12.3;
    t.Helmert.Ty = -45.6;
    t.Helmert.Tz = 7.8;
    // These must stay equal to the cct arguments below: 1.2 arc seconds is written here as
    // degrees, and cct's 3.4 ppm as 3.4e-6.
    t.Helmert.Rx = 1.2 / 3600;
    t.Helmert.Ry = -0.8 / 3600;
    t.Helmert.Rz = 2.5 / 3600;
    t.Helmert.Scale = 3.4e-6;
    t.ScaleFactors.ScaleGrid = 0.9996;
    t.Publish();
}

void BM_HelmertAndTransformPoint(benchmark::State& state)
{
    CTransform t;
    setUp(t);
    const auto& pts = positions();
    for (auto _ : state) {
        double sum = 0;
        for (const Pos& p : pts) {
            // Fresh copies, so every iteration starts from the same shared positions.
            double lat = p.lat, lon = p.lon, h = p.h;
            t.ApplyHelmert(lat, lon, h, 0);
            // Not a projection: 1e5 only brings degrees to the size of plane coordinates, 8.00001
            // becoming 800001.
            double x = lon * 1e5, y = lat * 1e5, z = h;
            t.TransformPoint(x, y, z);
            sum += x + y + z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_HelmertAndTransformPoint)->Unit(benchmark::kMillisecond);

// cct reading the same points from stdin, as a user would run it.
void BM_CctSameHelmert(benchmark::State& state)
{
    QByteArray input;
    // A line such as "8.000010000 47.002340000 413.0000" takes 34 bytes with its newline, so 40
    // avoids regrowth.
    input.reserve(kPoints * 40);
    for (const Pos& p : positions())
        input += QByteArray::number(p.lon, 'f', 9) + ' ' + QByteArray::number(p.lat, 'f', 9) + ' ' +
                 QByteArray::number(p.h, 'f', 4) + '\n';
    const QStringList args = {"+proj=pipeline", "+step", "+proj=cart", "+ellps=WGS84", "+step", "+proj=helmert",
                              "+x=12.3", "+y=-45.6", "+z=7.8", "+rx=1.2", "+ry=-0.8", "+rz=2.5", "+s=3.4",
                              "+convention=coordinate_frame", "+step", "+inv", "+proj=cart", "+ellps=WGS84"};
    for (auto _ : state) {
        // Starting the process counts in the measured time.
        QProcess p;
        p.start("cct", args);
        if (!p.waitForStarted()) {
            state.SkipWithError("cct is not installed");
            return;
        }
        qint64 off = 0;
        QByteArray out;
        while (off < input.size()) {
            off += p.write(input.constData() + off, std::min<qint64>(1 << 20, input.size() - off));
            p.waitForBytesWritten(-1);
            out += p.readAllStandardOutput();
        }
        // cct ends at the end of its input; without this the unlimited wait below would not
        // return.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        out += p.readAllStandardOutput();
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CctSameHelmert)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Solve1000Pairs(benchmark::State& state)
{
    CTransControl list;
    for (int i = 0; i < 1000; ++i) {
        CCtrlPnt p;
        p.SourceX = 500000 + 37.0 * (i % 40);
        p.SourceY = 4000000 + 53.0 * (i / 40);
        p.SourceZ = 100;
        // Pairs differ by a 0.2 radian turn, scale 1.0001 and a shift; pair 0 lands on 1000, 2000.
        // Heights vary by up to 6 mm, so they do not fit exactly.
        const double t = 0.2;
        p.DestX = 1000 + 1.0001 * ((p.SourceX - 500000) * std::cos(t) - (p.SourceY - 4000000) * std::sin(t));
        p.DestY = 2000 + 1.0001 * ((p.SourceX - 500000) * std::sin(t) + (p.SourceY - 4000000) * std::cos(t));
        p.DestZ = 110 + 0.001 * (i % 7);
        list.Add(&p, 1);
    }
    CTransSimilarity s;
    s.Reset(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Solve(&list));
    }
}
BENCHMARK(BM_Solve1000Pairs)->Unit(benchmark::kMillisecond);

}   // namespace
