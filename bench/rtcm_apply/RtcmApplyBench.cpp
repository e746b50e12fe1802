// A received transformation (seven-parameter shift, ellipsoidal residual
// grid, transverse Mercator, plane residual grid) applied to 1,000,000
// positions, against PROJ's cct running the equivalent helmert and tmerc
// pipeline on the same positions in the same run.

#include "coordsys/RtcmFrames.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace rtcmtest;

namespace {

// Times the same million positions through two routes: in process, by loading synthetic messages
// into a message set and calling its four apply steps per point, and externally, by handing a text
// file to cct. Both routes draw on one shared position list, built on first use. The in-process
// route checks that its messages were accepted before it times anything.
constexpr int kPoints = 1000000;

const std::vector<std::array<double, 3>>& positions()
{
    static const std::vector<std::array<double, 3>> pts = [] {
        std::vector<std::array<double, 3>> v;
        v.reserve(kPoints);
        unsigned s = 4242;
        auto next = [&s] {
            // Unsigned arithmetic wraps, so the fixed seed gives the same points in every run.
            // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives a value from 0 up to
            // but not including 1; longitudes thus run from 8.6 to 9.4.
            s = s * 1103515245u + 12345u;
            return (s >> 8) / double(1 << 24);
        };
        for (int i = 0; i < kPoints; ++i)
            v.push_back({8.6 + 0.8 * next(), 49.6 + 0.8 * next(), 300.0 * next()});   // lon, lat, h
        return v;
    }();
    return pts;
}

void load(CRTCMTransformaitonMessages& set)
{
    feed(set, frame(datumBody(1021, besselShift())));
    GridRaw g;
    // Angles count half arc-seconds, 7200 to a degree: a spacing of 2400 is 1200 arc-seconds.
    g.origin1 = 50 * 7200;
    g.origin2 = 9 * 7200;
    g.spacing1 = g.spacing2 = 2400;   // 20 arc-minutes
    for (int i = 0; i < 16; ++i) {
        g.r1[i] = i * 3 - 20;
        g.r2[i] = 20 - i * 2;
        g.rh[i] = i;
    }
    feed(set, frame(gridBody(1023, g)));
    feed(set, frame(tmBody(1, 1, 0, rawAngle(9.0), rawScale(0.9996), 500000000, 0)));
    // The copy keeps the residuals of the first grid; its origin and spacing now count units of 10
    // m.
    GridRaw p = g;
    p.origin1 = 554000;   // 5,540 km
    p.origin2 = 50000;    // 500 km
    p.spacing1 = p.spacing2 = 4000;   // 40 km
    p.hMethod = 1;
    feed(set, frame(gridBody(1024, p)));
}

void BM_MessageSetApply(benchmark::State& state)
{
    CRTCMTransformaitonMessages set;
    load(set);
    if (set.Received() != (RtcmBit1021 | RtcmBit1023 | RtcmBit1024 | RtcmBit1025)) {
        state.SkipWithError("messages not accepted");
        return;
    }
    const auto& pts = positions();
    for (auto _ : state) {
        double sum = 0.0;
        int failed = 0;
        for (const auto& p : pts) {
            double lat = p[1], lon = p[0], h = p[2], n = 0, e = 0;
            // The order matters: the projection needs the shifted, corrected latitude and
            // longitude, and the plane residuals need its n and e. The first step not returning 1
            // skips the rest, so a position counts as failed once.
            if (set.ApplyDatumShift(lat, lon, h) != 1 || set.ApplyEllipsoidalResiduals(lat, lon) != 1 ||
                set.ApplyProjection(lat, lon, n, e) != 1 || set.ApplyPlaneResiduals(n, e) != 1)
                ++failed;
            sum += n + e;
        }
        if (failed)
            state.SkipWithError("positions failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MessageSetApply)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CctHelmertTmerc(benchmark::State& state)
{
    if (std::system("command -v cct > /dev/null") != 0) {
        state.SkipWithError("cct is not installed");
        return;
    }
    // A writable array, because mkstemp replaces the six X characters in place.
    char path[] = "/tmp/qv_rtcm_benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    FILE* f = fdopen(fd, "w");
    for (const auto& p : positions())
        std::fprintf(f, "%.9f %.9f %.3f 0\n", p[0], p[1], p[2]);
    // Closing flushes the buffered lines, so cct reads the complete file.
    std::fclose(f);
    const std::string cmd =
        std::string("cct -d 4 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad"
                    " +step +proj=cart +ellps=WGS84"
                    " +step +proj=helmert +x=-582 +y=-105 +z=-414 +rx=-1.02 +ry=-0.35 +rz=3.07 +s=-8.299"
                    " +convention=coordinate_frame"
                    " +step +inv +proj=cart +ellps=bessel"
                    " +step +proj=tmerc +lon_0=9 +k_0=0.9996 +x_0=500000 +ellps=bessel ") +
        path + " > /dev/null";
    // Each timed run includes starting cct, parsing the text and formatting the results.
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cct failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    std::remove(path);
}
// Wall time is used because the work happens in a child process, outside this process's own CPU
// time.
BENCHMARK(BM_CctHelmertTmerc)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
