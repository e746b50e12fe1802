// WGS84 to the job grid with a BYN geoid for 1,000,000 receiver positions,
// against PROJ's cct running the projection and vgridshift on the same
// positions and the same grid (as GTX) in the same run; and the program's
// own path for many positions (CGPSPosition::WgsToGridMany, as replay and
// the exports call it) against proj_trans_generic running the very PROJ
// texts that path runs, ours and PROJ alternating (goal <= 1.05).

#include "gnss/core/CGPSPosition.h"
#include "platform/csmap/CsMap.h"
#include "platform/csmap/CsProjBuild.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include "../support/SideBySide.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 1000000;
// One arc minute over 40..48 N, 78..72 W.
constexpr int kSouth = 40, kNorth = 48, kWest = -78, kEast = -72, kStepSeconds = 60;

double Undulation(double lat, double lon)
{
    return -35.0 + 2.0 * std::sin(lat * 0.7) * std::cos(lon * 0.9);
}

const std::vector<std::array<double, 3>>& Positions()
{
    static const std::vector<std::array<double, 3>> pts = [] {
        std::vector<std::array<double, 3>> v;
        v.reserve(kPoints);
        unsigned s = 12345;
        auto next = [&s] {
            s = s * 1103515245u + 12345u;
            return (s >> 8) / double(1 << 24);
        };
        for (int i = 0; i < kPoints; ++i)
            v.push_back({40.5 + 7.0 * next(), -77.5 + 5.0 * next(), 100.0 * next()});   // lat, lon, h
        return v;
    }();
    return pts;
}

// The grid written as BYN (ours) and GTX (for cct) into the folder.
bool WriteGrids(const QString& folder)
{
    const int rows = (kNorth - kSouth) * 3600 / kStepSeconds + 1;
    const int cols = (kEast - kWest) * 3600 / kStepSeconds + 1;
    const double step = kStepSeconds / 3600.0;
    QByteArray byn;
    {
        QDataStream out(&byn, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << qint32(kSouth * 3600) << qint32(kNorth * 3600) << qint32(kWest * 3600) << qint32(kEast * 3600)
            << qint16(kStepSeconds) << qint16(kStepSeconds) << qint16(0) << qint16(0) << 1000.0 << qint16(4)
            << qint16(0) << qint16(0) << qint16(0) << qint16(0) << qint16(0) << qint16(1) << qint16(0);
        while (byn.size() < 80)
            out << qint8(0);
        for (int r = rows - 1; r >= 0; --r)
            for (int c = 0; c < cols; ++c)
                out << qint32(std::lround(Undulation(kSouth + r * step, kWest + c * step) * 1000.0));
    }
    QByteArray gtx;
    {
        QDataStream out(&gtx, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::BigEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << double(kSouth) << double(kWest) << step << step << qint32(rows) << qint32(cols);
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                out << float(std::lround(Undulation(kSouth + r * step, kWest + c * step) * 1000.0) / 1000.0);
    }
    QFile a(folder + "bench.byn"), b(folder + "bench.gtx");
    return a.open(QIODevice::WriteOnly) && a.write(byn) == byn.size() && b.open(QIODevice::WriteOnly) &&
           b.write(gtx) == gtx.size();
}

struct Setup
{
    QTemporaryDir program;
    QString mapping;
    bool ok = false;
    Setup()
    {
        qputenv("QV_PROGRAM_FOLDER", program.path().toLocal8Bit());
        mapping = CGPSPosition::MappingFolder();
        ok = QDir().mkpath(mapping) && WriteGrids(mapping);
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    }
};

Setup& Shared()
{
    static Setup s;
    return s;
}

void BM_WgsToGridWithBynGeoid(benchmark::State& state)
{
    Setup& s = Shared();
    CGPSPosition pos;
    QString message;
    if (!s.ok || pos.OpenDictionaries("bench") != 1 || pos.SetJobSystem("UTM84-18N", 3, "bench.byn", message) != 1) {
        state.SkipWithError("set-up failed");
        return;
    }
    const auto& pts = Positions();
    for (auto _ : state) {
        double sum = 0.0;
        int failed = 0;
        for (const auto& p : pts) {
            double n, e, z;
            if (pos.WgsToGrid(p[0], p[1], p[2], &n, &e, &z) != 1)
                ++failed;
            sum += n + e + z;
        }
        benchmark::DoNotOptimize(sum);
        if (failed)
            state.SkipWithError("conversions failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_WgsToGridWithBynGeoid)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's path for many positions: WgsToGridMany on the job system
// (argument 0: UTM84-18N, ellipsoidal heights; 1: the same with the BYN
// geoid; 2: UTM27-18, a datum shift from WGS 84 on the way); whole_array 0
// runs the one-position WgsToGrid for each instead, as before. The anchor
// runs with proj_trans_generic, on arrays laid out as a caller of PROJ lays
// them, what a caller of PROJ runs: the datum shift where there is one, the
// projection, and for the geoid PROJ's own vgridshift on the same grid as
// GTX. Our path also checks each position's useful range (an inverse
// projection only near the range's edges). Our undulation is interpolated
// by us; the anchor's by PROJ.
void BM_WgsToGridManyVsProjSameTexts(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const bool whole = state.range(1) == 1;
    Setup& s = Shared();
    CGPSPosition pos;
    QString message;
    const QString key = kind == 2 ? QStringLiteral("UTM27-18") : QStringLiteral("UTM84-18N");
    if (!s.ok || pos.OpenDictionaries("bench") != 1 ||
        pos.SetJobSystem(key, kind == 1 ? 3 : 0, "bench.byn", message) != 1) {
        state.SkipWithError("set-up failed");
        return;
    }
    const CsCsprm* prm = CSbcclu(key.toLatin1().constData());
    PJ_CONTEXT* ctx = proj_context_create();
    proj_log_level(ctx, PJ_LOG_NONE);
    PJ* projection = prm ? proj_create(ctx, prm->proj.opText) : nullptr;
    const std::string shiftText = prm ? csmap::datumShiftText(prm->datum) : std::string();
    PJ* shift = shiftText.empty() ? nullptr : proj_create(ctx, shiftText.c_str());
    const std::string gtx = "+proj=vgridshift +grids=" + (s.mapping + "bench.gtx").toStdString();
    PJ* vgrid = kind == 1 ? proj_create(ctx, gtx.c_str()) : nullptr;
    if (!projection || (kind == 2 && !shift) || (kind == 1 && !vgrid)) {
        state.SkipWithError("PROJ refuses a text of ours");
    } else {
        constexpr double kDeg = M_PI / 180.0;
        const auto& pts = Positions();
        const std::size_t n = pts.size();
        std::vector<PositionLlh> in(n);
        for (std::size_t i = 0; i < n; ++i)
            in[i] = {pts[i][0], pts[i][1], pts[i][2]};
        std::vector<PositionNeh> out(n);
        std::vector<CGPSPosition::Result> results(n);
        std::vector<double> x(n), y(n), z(n);
        int converted = 0;
        RunSideBySide(
            state,
            [&] {
                if (whole) {
                    converted = pos.WgsToGridMany(in, out, results);
                    return converted == int(n);
                }
                for (std::size_t i = 0; i < n; ++i)
                    if (pos.WgsToGrid(in[i].latitude, in[i].longitude, in[i].height, &out[i].northing,
                                      &out[i].easting, &out[i].elevation) != CGPSPosition::Converted)
                        return false;
                return true;
            },
            [&] {
                for (std::size_t i = 0; i < n; ++i) {
                    x[i] = pts[i][1];
                    y[i] = pts[i][0];
                    z[i] = pts[i][2];
                }
                constexpr std::size_t st = sizeof(double);
                if (shift)
                    proj_trans_generic(shift, PJ_INV, x.data(), st, n, y.data(), st, n, z.data(), st, n, nullptr, 0,
                                       0);
                for (std::size_t i = 0; i < n; ++i) {
                    x[i] *= kDeg;
                    y[i] *= kDeg;
                }
                if (vgrid)
                    proj_trans_generic(vgrid, PJ_FWD, x.data(), st, n, y.data(), st, n, z.data(), st, n, nullptr, 0,
                                       0);
                return proj_trans_generic(projection, PJ_FWD, x.data(), st, n, y.data(), st, n, nullptr, 0, 0,
                                          nullptr, 0, 0) == n;
            });
        double worst = 0.0;
        for (std::size_t i = 0; i < n; i += 997)
            worst = std::max({worst, std::fabs(out[i].easting - x[i]), std::fabs(out[i].northing - y[i])});
        state.counters["worst_dxy_m"] = worst; // the same texts: the same figures
    }
    proj_destroy(vgrid);
    proj_destroy(shift);
    proj_destroy(projection);
    proj_context_destroy(ctx);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_WgsToGridManyVsProjSameTexts)
    ->ArgNames({"system", "whole_array"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_CctProjectionAndVgridshift(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ok || std::system("command -v cct > /dev/null") != 0) {
        state.SkipWithError("cct is not installed");
        return;
    }
    const std::string input = (s.mapping + "points.txt").toStdString();
    FILE* f = std::fopen(input.c_str(), "w");
    for (const auto& p : Positions())
        std::fprintf(f, "%.9f %.9f %.3f 0\n", p[1], p[0], p[2]);
    std::fclose(f);
    const std::string cmd = "cct -d 4 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step "
                            "+proj=vgridshift +grids=" +
                            (s.mapping + "bench.gtx").toStdString() +
                            " +step +proj=utm +zone=18 +ellps=WGS84 " + input + " > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cct failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    std::remove(input.c_str());
}
BENCHMARK(BM_CctProjectionAndVgridshift)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
