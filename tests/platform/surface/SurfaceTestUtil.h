/*
 * Gives surface tests a fresh engine, point sets to load and a view of the resulting triangles
 * that does not depend on numbering. Points from the generators go through build into a named
 * surface, and shellTriangles reads it back by that name. The add calls do not name a surface, so
 * they have to stand between their list's start and end calls.
 */
#pragma once

#include "platform/surface/TwSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <vector>

namespace surftest {

// The engine is global: every test starts from a fresh one.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { twLoadTw(""); }
    void TearDown() override { twClearManager(); }
};

// Returns the result of the last stage run: the breaklines' if there are any, otherwise the
// points'.
inline int build(const char* name, const std::vector<TwPoint>& pts,
                 const std::vector<std::vector<TwPoint>>& breaklines = {})
{
    twAddListStart(name);
    for (const TwPoint& p : pts)
        twAddListPnt(p.x, p.y, p.z);
    int ok = twAddListEnd();
    if (!breaklines.empty()) {
        twAddBrkListStart_multiple(name, 1000);
        for (const auto& line : breaklines) {
            // Starting each line at 1 separates it from the one before; later points pass on what
            // the previous call returned.
            int next = 1;
            for (const TwPoint& p : line)
                next = twAddBrkListPnt_multiple(next, p.x, p.y, p.z, 1000);
        }
        ok = twAddBrkListEnd_multiple();
    }
    return ok;
}

template <class F>
std::vector<TwPoint> gridPoints(double x0, double y0, double x1, double y1, double step, F z)
{
    std::vector<TwPoint> pts;
    // The slack keeps the last row when steps add up slightly too far: three of 0.1 give
    // 0.30000000000000004, past 0.3.
    for (double y = y0; y <= y1 + 1e-9; y += step)
        for (double x = x0; x <= x1 + 1e-9; x += step)
            pts.push_back({x, y, z(x, y)});
    return pts;
}

template <class F>
std::vector<TwPoint> randomPoints(int n, double x0, double y0, double x1, double y1, F z, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
    // The four corners come first, so the hull is the whole rectangle and the result has n + 4
    // points.
    std::vector<TwPoint> pts = {{x0, y0, z(x0, y0)}, {x1, y0, z(x1, y0)}, {x1, y1, z(x1, y1)}, {x0, y1, z(x0, y1)}};
    for (int i = 0; i < n; ++i) {
        const double x = ux(rng), y = uy(rng);
        pts.push_back({x, y, z(x, y)});
    }
    return pts;
}

using Tri = std::array<std::array<double, 3>, 3>;

// The triangles of a surface's shell, each with its corners sorted, so that
// two surfaces can be compared whatever their vertex numbering.
inline std::set<Tri> shellTriangles(const char* name)
{
    std::set<Tri> out;
    if (!twTinNew(name))
        return out;
    int n = 0, len = 0;
    const TwPoint* pts = nullptr;
    const int* faces = nullptr;
    twGetPoints(&n, &pts, &len, &faces);
    // Each face takes four ints, with its corners in the last three.
    for (int i = 0; i + 3 < len; i += 4) {
        Tri t;
        for (int k = 0; k < 3; ++k) {
            const TwPoint& p = pts[faces[i + 1 + k]];
            t[size_t(k)] = {p.x, p.y, p.z};
        }
        std::sort(t.begin(), t.end());
        out.insert(t);
    }
    return out;
}

} // namespace surftest
