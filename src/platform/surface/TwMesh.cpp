/*
 * Measures indexed triangle meshes without keeping anything between calls: contour lines, cut and
 * fill volumes, statistics and colour bands, plus the filling of number templates. Contours are
 * made in two passes: triangles are cut into keyed segments, then segments that share a key are
 * chained into lines. Volumes clip plan polygons against triangles, fit a plane to each surface
 * and integrate the difference exactly, with TriangleBuckets narrowing the search when there is a
 * second mesh. Planes and polygons that are combined must be relative to the same origin, which
 * the caller picks near the data.
 */
#include "platform/surface/TwMesh.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

namespace tw {

namespace {

// Used to turn slope angles from radians into degrees.
constexpr double kPi = 3.14159265358979323846;

// Beyond this many contour levels across one surface the interval is taken
// as a mistake rather than a request to wait for hours.
constexpr double kMaxLevels = 100000.0;

// A point in plan, relative to the origin of the current calculation; elevations are carried
// separately by Plane.
struct P2
{
    double x, y;
};
using Poly = std::vector<P2>;

// z = a + b*x + c*y over a triangle, in coordinates relative to an origin.
struct Plane
{
    // The value of a depends on the origin the plane was fitted with, so two planes may be
    // subtracted term by term only if both used the same ox and oy.
    double a = 0, b = 0, c = 0;
    bool ok = false;
};

// Solves for the plane by Cramer's rule. With relative points (0,0,1), (2,0,5) and (0,2,1), d is
// 4, b is 2, c is 0 and a is 1. The winding does not matter, since d and both numerators change
// sign together.
Plane planeOf(const TwPoint& p0, const TwPoint& p1, const TwPoint& p2, double ox, double oy)
{
    Plane pl;
    const double x0 = p0.x - ox, y0 = p0.y - oy;
    const double x1 = p1.x - ox, y1 = p1.y - oy;
    const double x2 = p2.x - ox, y2 = p2.y - oy;
    // Twice the signed plan area. It is zero for a triangle that is vertical or collapsed in plan,
    // which has no single z per (x, y); ok then stays false and callers must test it.
    const double d = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (d == 0.0)
        return pl;
    pl.b = ((p1.z - p0.z) * (y2 - y0) - (p2.z - p0.z) * (y1 - y0)) / d;
    pl.c = ((x1 - x0) * (p2.z - p0.z) - (x2 - x0) * (p1.z - p0.z)) / d;
    pl.a = p0.z - pl.b * x0 - pl.c * y0;
    pl.ok = true;
    return pl;
}

// Keeps the part of `in` where a + b*x + c*y >= 0. Works for concave input
// too; overlapping boundary pieces then cancel in the integrals below.
void clipHalf(const Poly& in, Poly& out, double a, double b, double c)
{
    out.clear();
    const size_t n = in.size();
    if (n == 0)
        return;
    // Starting from the last vertex makes the first pass of the loop handle the closing edge.
    P2 prev = in[n - 1];
    double fp = a + b * prev.x + c * prev.y;
    for (size_t i = 0; i < n; ++i) {
        const P2 cur = in[i];
        const double fc = a + b * cur.x + c * cur.y;
        // A vertex exactly on the line counts as inside, so an edge that ends on it adds no second
        // crossing beyond the interpolated one.
        if (fc >= 0) {
            if (fp < 0) {
                // The signs of fp and fc differ here, so the divisor cannot be zero. With fp = -1
                // and fc = 3, t is 0.25, a quarter of the way from prev to cur.
                const double t = fp / (fp - fc);
                out.push_back({prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y)});
            }
            out.push_back(cur);
        } else if (fp >= 0) {
            const double t = fp / (fp - fc);
            out.push_back({prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y)});
        }
        prev = cur;
        fp = fc;
    }
}

// Keeps the part of `poly` inside a counter-clockwise triangle.
void clipToTriangle(Poly& poly, const P2 t[3], Poly& scratch)
{
    // Each pass narrows the result of the one before by one edge. The swap reuses both buffers, so
    // scratch holds leftovers afterwards and must not be the same object as poly.
    for (int e = 0; e < 3 && poly.size() >= 3; ++e) {
        const P2& p = t[e];
        const P2& q = t[(e + 1) % 3];
        // left of p->q: (q-p) x (r-p) >= 0
        const double b = -(q.y - p.y);
        // With b above, this is the edge direction turned a quarter to the left, which points into
        // a counter-clockwise triangle. A clockwise one would keep the wrong side, hence the
        // reordering in triangleRel.
        const double c = (q.x - p.x);
        const double a = -(b * p.x + c * p.y);
        clipHalf(poly, scratch, a, b, c);
        poly.swap(scratch);
    }
    // Fewer than three vertices enclose no area; callers only need to test for empty.
    if (poly.size() < 3)
        poly.clear();
}

// Area and first moments of a polygon (signed by orientation).
void moments(const Poly& p, double& A, double& Sx, double& Sy)
{
    // Shoelace sums over the edges: A is the area, Sx and Sy the integrals of x and y over the
    // polygon. The integral of a + b*x + c*y is then a*A + b*Sx + c*Sy, with no sampling.
    A = Sx = Sy = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const P2& u = p[i];
        const P2& w = p[(i + 1) % n];
        const double cr = u.x * w.y - w.x * u.y;
        A += cr;
        Sx += (u.x + w.x) * cr;
        Sy += (u.y + w.y) * cr;
    }
    A /= 2.0;
    Sx /= 6.0;
    Sy /= 6.0;
}

// Adds the positive and negative parts of d = a + b*x + c*y over `piece`.
void accumulate(const Poly& piece, double a, double b, double c, Volume& v, Poly& s1)
{
    double A, Sx, Sy;
    moments(piece, A, Sx, Sy);
    // Pieces are expected counter-clockwise, so slivers that come out with zero or negative area
    // are dropped before they reach any total.
    if (A <= 0.0)
        return;
    v.area += A;
    // Splitting along the line d = 0 keeps cut and fill from cancelling. For d = x - 1 over x
    // 0..2, y 0..1, the right half has A = 1 and Sx = 1.5 and gives cut 0.5; the left half has Sx
    // = 0.5 and gives fill 0.5.
    clipHalf(piece, s1, a, b, c);
    if (s1.size() >= 3) {
        moments(s1, A, Sx, Sy);
        v.cut += a * A + b * Sx + c * Sy;
    }
    clipHalf(piece, s1, -a, -b, -c);
    if (s1.size() >= 3) {
        moments(s1, A, Sx, Sy);
        // The integral is negative on this side, so subtracting it makes fill grow as a positive
        // number.
        v.fill -= a * A + b * Sx + c * Sy;
    }
}

// Uniform buckets over a mesh's triangles, for finding the triangles that may
// overlap a box without looking at all of them.
class TriangleBuckets
{
public:
    // Keeps a reference to the mesh, which must outlive this object and stay unchanged. The cells
    // are stored as one flat array of triangle numbers with a start offset per cell, built by
    // counting first and filling second.
    TriangleBuckets(const Mesh& m, double ox, double oy) : m_mesh(m), m_ox(ox), m_oy(oy)
    {
        const int nt = m.triangleCount();
        if (nt == 0)
            return;
        double x0 = std::numeric_limits<double>::max(), y0 = x0;
        double x1 = -x0, y1 = -x0;
        for (int i : m.tri) {
            x0 = std::min(x0, m.v[i].x - ox);
            y0 = std::min(y0, m.v[i].y - oy);
            x1 = std::max(x1, m.v[i].x - ox);
            y1 = std::max(y1, m.v[i].y - oy);
        }
        m_x0 = x0;
        m_y0 = y0;
        // The floor keeps a mesh with no width or height from giving a zero cell size.
        const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
        // Aims at about one cell per triangle: for a 100 by 50 box with 50 triangles the cell is
        // 10, giving 11 columns and 6 rows.
        const double cell = std::sqrt(w * h / nt);
        m_nx = std::clamp(int(w / cell) + 1, 1, 4096);
        m_ny = std::clamp(int(h / cell) + 1, 1, 4096);
        m_cw = w / m_nx;
        m_ch = h / m_ny;
        std::vector<int> count(size_t(m_nx) * m_ny + 1, 0);
        // Runs fn on each cell that the triangle's box touches. It goes through cellRange, so the
        // grid origin, counts and cell sizes must be set before it is used.
        auto forCells = [&](int t, auto&& fn) {
            int cx0, cy0, cx1, cy1;
            cellRange(t, cx0, cy0, cx1, cy1);
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx)
                    fn(size_t(cy) * m_nx + cx);
        };
        // Counts go one slot up so that the running sum turns them into start offsets. Cells
        // holding 2, 0 and 1 triangles give 0, 2, 0, 1 and then 0, 2, 2, 3.
        for (int t = 0; t < nt; ++t)
            forCells(t, [&](size_t c) { ++count[c + 1]; });
        for (size_t c = 1; c < count.size(); ++c)
            count[c] += count[c - 1];
        // Copied before the fill below, which moves the entries of count forward as write
        // positions.
        m_start = count;
        m_items.resize(size_t(count.back()));
        for (int t = 0; t < nt; ++t)
            forCells(t, [&](size_t c) { m_items[size_t(count[c]++)] = t; });
        // Queries are numbered from 1, so -1 marks a triangle that has not been visited yet.
        m_stamp.assign(size_t(nt), -1);
    }

    // Calls fn once for every triangle whose box may meet [x0,x1]x[y0,y1]
    // (relative coordinates).
    template <class Fn>
    void visit(double x0, double y0, double x1, double y1, Fn&& fn)
    {
        if (m_items.empty())
            return;
        // A triangle may sit in several cells; stamping it with the query number reports it once
        // without clearing the stamps between calls. For the same reason fn must not call visit on
        // this object: a nested query would change m_query and the outer one would report
        // triangles again.
        ++m_query;
        // Clamped exactly as in cellRange, so a box outside the grid lands in the border cells.
        // Triangles that do not meet the box can therefore be reported, and the caller has to do
        // the real overlap test.
        const int cx0 = std::clamp(int(std::floor((x0 - m_x0) / m_cw)), 0, m_nx - 1);
        const int cx1 = std::clamp(int(std::floor((x1 - m_x0) / m_cw)), 0, m_nx - 1);
        const int cy0 = std::clamp(int(std::floor((y0 - m_y0) / m_ch)), 0, m_ny - 1);
        const int cy1 = std::clamp(int(std::floor((y1 - m_y0) / m_ch)), 0, m_ny - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const size_t c = size_t(cy) * m_nx + cx;
                for (int k = m_start[c]; k < m_start[c + 1]; ++k) {
                    const int t = m_items[size_t(k)];
                    if (m_stamp[size_t(t)] == m_query)
                        continue;
                    m_stamp[size_t(t)] = m_query;
                    fn(t);
                }
            }
    }

private:
    void cellRange(int t, int& cx0, int& cy0, int& cx1, int& cy1) const
    {
        double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (int k = 0; k < 3; ++k) {
            const TwPoint& p = m_mesh.v[size_t(m_mesh.tri[size_t(3 * t + k)])];
            x0 = std::min(x0, p.x - m_ox);
            x1 = std::max(x1, p.x - m_ox);
            y0 = std::min(y0, p.y - m_oy);
            y1 = std::max(y1, p.y - m_oy);
        }
        cx0 = std::clamp(int(std::floor((x0 - m_x0) / m_cw)), 0, m_nx - 1);
        cx1 = std::clamp(int(std::floor((x1 - m_x0) / m_cw)), 0, m_nx - 1);
        cy0 = std::clamp(int(std::floor((y0 - m_y0) / m_ch)), 0, m_ny - 1);
        cy1 = std::clamp(int(std::floor((y1 - m_y0) / m_ch)), 0, m_ny - 1);
    }

    const Mesh& m_mesh;
    double m_ox, m_oy;
    double m_x0 = 0, m_y0 = 0, m_cw = 1, m_ch = 1;
    int m_nx = 1, m_ny = 1;
    // m_items from m_start[c] up to m_start[c + 1] are the triangles of cell c; m_stamp holds, per
    // triangle, the last query that reported it.
    std::vector<int> m_start, m_items, m_stamp;
    int m_query = 0;
};

// Gives the triangle's plan corners counter-clockwise, as clipToTriangle requires, whatever the
// winding in the mesh. After a swap the corners no longer follow the mesh's vertex order, so
// elevations must not be matched to them by position.
void triangleRel(const Mesh& m, int t, double ox, double oy, P2 out[3])
{
    for (int k = 0; k < 3; ++k) {
        const TwPoint& p = m.v[size_t(m.tri[size_t(3 * t + k)])];
        out[k] = {p.x - ox, p.y - oy};
    }
    const double cr = (out[1].x - out[0].x) * (out[2].y - out[0].y)
                      - (out[2].x - out[0].x) * (out[1].y - out[0].y);
    if (cr < 0)
        std::swap(out[1], out[2]);
}

} // namespace

// The plane also extends outside the triangle, so (x, y) need not lie within it. A triangle with
// no plan area gives the mean of its three elevations instead.
double planeZ(const TwPoint& a, const TwPoint& b, const TwPoint& c, double x, double y)
{
    const Plane pl = planeOf(a, b, c, a.x, a.y);
    if (!pl.ok)
        return (a.z + b.z + c.z) / 3.0;
    return pl.a + pl.b * (x - a.x) + pl.c * (y - a.y);
}

// Cuts each triangle at the levels it spans, sorts the segments by level, then joins them end to
// end through equal keys. Joining compares integer keys, not coordinates, so rounding cannot break
// a line. The out callback is called during the run, level by level from the lowest.
int contourLines(const Mesh& mesh, double interval,
                 const std::function<void(double, std::vector<TwPoint>&)>& out)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(interval > 0.0) || !std::isfinite(interval))
        return -1;
    const int nt = mesh.triangleCount();
    if (nt == 0)
        return 0;
    double zmin = std::numeric_limits<double>::max(), zmax = -zmin;
    for (int i : mesh.tri) {
        zmin = std::min(zmin, mesh.v[size_t(i)].z);
        zmax = std::max(zmax, mesh.v[size_t(i)].z);
    }
    // A relief of 200 at an interval of 0.001 would mean 200000 levels and is refused before any
    // work is done.
    if ((zmax - zmin) / interval > kMaxLevels)
        return -1;

    // A crossing point is keyed by the edge it lies on, or by the vertex when
    // it falls exactly on one, so that lines through vertices join up.
    struct Seg
    {
        // The multiple of interval, kept as an integer so that grouping by level needs no
        // floating-point comparison.
        int64_t level;
        uint64_t ka, kb;
        TwPoint pa, pb;
    };
    std::vector<Seg> segs;
    // The smaller index goes in the high half, so both triangles beside an edge build the same key
    // whichever way they run along it.
    auto edgeKey = [](uint32_t u, uint32_t w) {
        if (u > w)
            std::swap(u, w);
        return (uint64_t(u) << 32) | w;
    };
    // Both halves are equal here, which never happens for an edge between two different vertices,
    // so the two kinds of key cannot collide.
    auto vertexKey = [](uint32_t u) { return (uint64_t(u) << 32) | u; };

    for (int t = 0; t < nt; ++t) {
        const int idx[3] = {mesh.tri[size_t(3 * t)], mesh.tri[size_t(3 * t + 1)], mesh.tri[size_t(3 * t + 2)]};
        const TwPoint* p[3] = {&mesh.v[size_t(idx[0])], &mesh.v[size_t(idx[1])], &mesh.v[size_t(idx[2])]};
        const double lo = std::min({p[0]->z, p[1]->z, p[2]->z});
        const double hi = std::max({p[0]->z, p[1]->z, p[2]->z});
        const int64_t k0 = int64_t(std::floor(lo / interval));
        const int64_t k1 = int64_t(std::floor(hi / interval));
        for (int64_t k = k0; k <= k1; ++k) {
            // Multiplied afresh rather than summed up, so each triangle gets the identical L for a
            // level and the exact test against a vertex elevation below is consistent between
            // neighbours.
            const double L = double(k) * interval;
            bool above[3];
            int na = 0;
            for (int i = 0; i < 3; ++i) {
                // A vertex on the level counts as above. With elevations 0, 5, 10 and interval 5,
                // level 0 has all three above and gives nothing, level 5 runs from the middle
                // vertex to halfway along the long edge, and level 10 only touches the top vertex.
                above[i] = p[i]->z >= L;
                na += above[i];
            }
            // A triangle lying flat on the level also ends here; its outline comes from lower
            // neighbours, if there are any.
            if (na == 0 || na == 3)
                continue;
            // With one or two vertices above, exactly two edges change side, so two slots are
            // enough.
            uint64_t keys[2];
            TwPoint pts[2];
            int n = 0;
            for (int e = 0; e < 3; ++e) {
                const int i = e, j = (e + 1) % 3;
                if (above[i] == above[j])
                    continue;
                const int up = above[i] ? i : j;
                const int dn = above[i] ? j : i;
                if (p[up]->z == L) {
                    keys[n] = vertexKey(uint32_t(idx[up]));
                    pts[n] = {p[up]->x, p[up]->y, L};
                } else {
                    // Measured from the lower to the upper end, not in the triangle's own
                    // direction, so both triangles sharing the edge compute the same point.
                    const double s = (L - p[dn]->z) / (p[up]->z - p[dn]->z);
                    keys[n] = edgeKey(uint32_t(idx[i]), uint32_t(idx[j]));
                    pts[n] = {p[dn]->x + s * (p[up]->x - p[dn]->x), p[dn]->y + s * (p[up]->y - p[dn]->y), L};
                }
                ++n;
            }
            // Equal keys mean that both crossings are the same vertex: the level only touches the
            // triangle's top, and the segment would have no length.
            if (n == 2 && keys[0] != keys[1])
                segs.push_back({k, keys[0], keys[1], pts[0], pts[1]});
        }
    }

    std::sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.level < b.level; });

    int lines = 0;
    size_t first = 0;
    std::vector<std::pair<uint64_t, int>> ends;
    std::vector<char> used;
    std::unordered_set<uint64_t> ridge;
    while (first < segs.size()) {
        size_t last = first;
        while (last < segs.size() && segs[last].level == segs[first].level)
            ++last;
        const double L = double(segs[first].level) * interval;

        // A ridge lying exactly on the level is met by the triangles on both
        // sides; keep it once.
        ridge.clear();
        used.assign(last - first, 0);
        for (size_t s = first; s < last; ++s) {
            const Seg& g = segs[s];
            // True when both ends are vertices, so the segment runs along a mesh edge. The low
            // half of each key is then the vertex index.
            if ((g.ka >> 32) == (g.ka & 0xffffffffu) && (g.kb >> 32) == (g.kb & 0xffffffffu)) {
                const uint64_t key = edgeKey(uint32_t(g.ka), uint32_t(g.kb));
                // Marking the repeat as used keeps it out of ends and of the chaining below;
                // otherwise the line would run back over itself.
                if (!ridge.insert(key).second)
                    used[s - first] = 1;
            }
        }
        ends.clear();
        for (size_t s = first; s < last; ++s) {
            if (used[s - first])
                continue;
            ends.push_back({segs[s].ka, int(s - first)});
            ends.push_back({segs[s].kb, int(s - first)});
        }
        std::sort(ends.begin(), ends.end());
        // Finds an unused segment with an end at key, or -1. Segment numbers start at 0, so
        // searching for -1 lands on the first entry with that key.
        auto nextAt = [&](uint64_t key) -> int {
            auto it = std::lower_bound(ends.begin(), ends.end(), std::make_pair(key, -1));
            for (; it != ends.end() && it->first == key; ++it)
                if (!used[size_t(it->second)])
                    return it->second;
            return -1;
        };

        std::vector<TwPoint> fwd, back;
        for (size_t s0 = 0; s0 < last - first; ++s0) {
            if (used[s0])
                continue;
            used[s0] = 1;
            const Seg& g = segs[first + s0];
            // The line grows from this segment in both directions: fwd onward from pb, back
            // outward from pa.
            fwd.assign({g.pa, g.pb});
            back.clear();
            uint64_t key = g.kb;
            for (int s; (s = nextAt(key)) >= 0;) {
                used[size_t(s)] = 1;
                const Seg& h = segs[first + size_t(s)];
                const bool fromA = h.ka == key;
                // A segment may have been stored either way round, so the end that does not match
                // key is the next point. On a closed line the walk comes back to the starting key,
                // which repeats the first point.
                fwd.push_back(fromA ? h.pb : h.pa);
                key = fromA ? h.kb : h.ka;
            }
            key = g.ka;
            for (int s; (s = nextAt(key)) >= 0;) {
                used[size_t(s)] = 1;
                const Seg& h = segs[first + size_t(s)];
                const bool fromA = h.ka == key;
                back.push_back(fromA ? h.pb : h.pa);
                key = fromA ? h.kb : h.ka;
            }
            // back was collected moving away from the start, so it is reversed to lead up to pa.
            std::vector<TwPoint> line(back.rbegin(), back.rend());
            line.insert(line.end(), fwd.begin(), fwd.end());
            out(L, line);
            ++lines;
        }
        first = last;
    }
    return lines;
}

// Clips each triangle of a to the polygon, then to the triangles of b that may lie under it, and
// adds up the pieces. Ground covered by only one of two meshes adds nothing, not even to area. An
// empty mesh gives zeros, and a polygon of fewer than three points is ignored.
Volume volume(const Mesh& a, const Mesh* b, double elevation, const std::vector<TwPoint>* polygon)
{
    Volume v;
    const int na = a.triangleCount();
    if (na == 0 || (b && b->triangleCount() == 0))
        return v;
    // Work relative to a nearby origin: survey coordinates are large.
    const double ox = a.v[size_t(a.tri[0])].x, oy = a.v[size_t(a.tri[0])].y;

    Poly area;
    double px0 = 0, py0 = 0, px1 = 0, py1 = 0;
    const bool inside = polygon && polygon->size() >= 3;
    if (inside) {
        for (const TwPoint& p : *polygon)
            area.push_back({p.x - ox, p.y - oy});
        // A repeated closing point is dropped, since the polygon is treated as closed anyway.
        if (area.size() > 3 && area.front().x == area.back().x && area.front().y == area.back().y)
            area.pop_back();
        double A, Sx, Sy;
        moments(area, A, Sx, Sy);
        // Clipping keeps the orientation, and accumulate drops pieces of negative area, so a
        // clockwise polygon would otherwise give a volume of zero.
        if (A < 0)
            std::reverse(area.begin(), area.end());
        px0 = px1 = area[0].x;
        py0 = py1 = area[0].y;
        for (const P2& p : area) {
            px0 = std::min(px0, p.x);
            px1 = std::max(px1, p.x);
            py0 = std::min(py0, p.y);
            py1 = std::max(py1, p.y);
        }
    }

    std::unique_ptr<TriangleBuckets> buckets;
    if (b)
        buckets = std::make_unique<TriangleBuckets>(*b, ox, oy);

    // Shared buffers that save allocations. s1 is scratch for both clipToTriangle and accumulate,
    // and nothing in it is needed from one call to the next.
    Poly subject, piece, s1;
    for (int t = 0; t < na; ++t) {
        P2 ta[3];
        triangleRel(a, t, ox, oy, ta);
        const double x0 = std::min({ta[0].x, ta[1].x, ta[2].x}), x1 = std::max({ta[0].x, ta[1].x, ta[2].x});
        const double y0 = std::min({ta[0].y, ta[1].y, ta[2].y}), y1 = std::max({ta[0].y, ta[1].y, ta[2].y});
        // A cheap box test that avoids copying and clipping the whole polygon for triangles well
        // away from it.
        if (inside && (x1 < px0 || x0 > px1 || y1 < py0 || y0 > py1))
            continue;
        const TwPoint& a0 = a.v[size_t(a.tri[size_t(3 * t)])];
        const Plane pa = planeOf(a0, a.v[size_t(a.tri[size_t(3 * t + 1)])], a.v[size_t(a.tri[size_t(3 * t + 2)])], ox, oy);
        if (!pa.ok)
            continue;
        if (inside) {
            subject = area;
            clipToTriangle(subject, ta, s1);
            if (subject.empty())
                continue;
        } else {
            subject.assign(ta, ta + 3);
        }
        if (!b) {
            // With a level reference the height difference is the surface's own plane with its
            // constant lowered by elevation.
            accumulate(subject, pa.a - elevation, pa.b, pa.c, v, s1);
            continue;
        }
        buckets->visit(x0, y0, x1, y1, [&](int u) {
            P2 tb[3];
            triangleRel(*b, u, ox, oy, tb);
            // Works on a copy, because subject is needed whole for the next triangle of b.
            piece = subject;
            clipToTriangle(piece, tb, s1);
            if (piece.empty())
                return;
            const Plane pb = planeOf(b->v[size_t(b->tri[size_t(3 * u)])], b->v[size_t(b->tri[size_t(3 * u + 1)])],
                                     b->v[size_t(b->tri[size_t(3 * u + 2)])], ox, oy);
            if (!pb.ok)
                return;
            // Both planes use the same ox and oy, so their difference is again a plane: the height
            // of a above b.
            accumulate(piece, pa.a - pb.a, pa.b - pb.b, pa.c - pb.c, v, s1);
        });
    }
    return v;
}

// Extents cover every vertex, including those no triangle uses, and the two volumes are measured
// from those extents. Without triangles the remaining figures stay zero.
Stats stats(const Mesh& mesh)
{
    Stats s;
    s.vertices = int(mesh.v.size());
    s.triangles = mesh.triangleCount();
    if (!mesh.v.empty()) {
        s.extents[0] = s.extents[3] = mesh.v[0].x;
        s.extents[1] = s.extents[4] = mesh.v[0].y;
        s.extents[2] = s.extents[5] = mesh.v[0].z;
        for (const TwPoint& p : mesh.v) {
            s.extents[0] = std::min(s.extents[0], p.x);
            s.extents[1] = std::min(s.extents[1], p.y);
            s.extents[2] = std::min(s.extents[2], p.z);
            s.extents[3] = std::max(s.extents[3], p.x);
            s.extents[4] = std::max(s.extents[4], p.y);
            s.extents[5] = std::max(s.extents[5], p.z);
        }
    }
    if (s.triangles == 0)
        return s;
    const double zlo = s.extents[2], zhi = s.extents[5];
    const double ox = s.extents[0], oy = s.extents[1];
    // Starts at the opposite ends of the range so that the first triangle with a valid plane sets
    // both.
    s.minSlope = 90.0;
    s.maxSlope = 0.0;
    std::vector<uint64_t> edges;
    edges.reserve(mesh.tri.size());
    for (int t = 0; t < s.triangles; ++t) {
        const int i0 = mesh.tri[size_t(3 * t)], i1 = mesh.tri[size_t(3 * t + 1)], i2 = mesh.tri[size_t(3 * t + 2)];
        const TwPoint& p0 = mesh.v[size_t(i0)];
        const TwPoint& p1 = mesh.v[size_t(i1)];
        const TwPoint& p2 = mesh.v[size_t(i2)];
        const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
        const double wx = p2.x - p0.x, wy = p2.y - p0.y, wz = p2.z - p0.z;
        // The cross product of two sides: its length is twice the true area, and nz alone is twice
        // the signed plan area.
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        const double plan = std::fabs(nz) / 2.0;
        s.planArea += plan;
        s.surfaceArea += std::sqrt(nx * nx + ny * ny + nz * nz) / 2.0;
        const double mean = (p0.z + p1.z + p2.z) / 3.0;
        // The volume under a sloping triangle is exactly its plan area times its mean height: plan
        // area 2 with heights 0, 0 and 3 above the lowest point gives 2.
        s.volumeAboveLowest += plan * (mean - zlo);
        s.volumeBelowHighest += plan * (zhi - mean);
        const Plane pl = planeOf(p0, p1, p2, ox, oy);
        if (pl.ok) {
            // The gradient's length is the tangent of the steepest slope, so b = 1 and c = 0 give
            // 45 degrees.
            const double slope = std::atan(std::hypot(pl.b, pl.c)) * 180.0 / kPi;
            s.minSlope = std::min(s.minSlope, slope);
            s.maxSlope = std::max(s.maxSlope, slope);
        }
        const int id[3] = {i0, i1, i2};
        for (int e = 0; e < 3; ++e) {
            uint32_t u = uint32_t(id[e]), w = uint32_t(id[(e + 1) % 3]);
            if (u > w)
                std::swap(u, w);
            edges.push_back((uint64_t(u) << 32) | w);
        }
    }
    // Happens when no triangle had a valid plane: 90 and 0 are still the starting values, and both
    // become 0.
    if (s.minSlope > s.maxSlope)
        s.minSlope = s.maxSlope;
    std::sort(edges.begin(), edges.end());
    // Equal keys are neighbours after sorting, and a key found once is an edge with a triangle on
    // one side only. Two triangles sharing an edge give six keys, one of them twice, so four
    // boundary edges.
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        if (j - i == 1)
            ++s.boundaryEdges;
        i = j;
    }
    return s;
}

// Divides the elevation range of the used vertices into equal bands and colours each triangle by
// its mean elevation.
std::vector<int> faceColours(const Mesh& mesh)
{
    // Palette indices from blue through cyan, green and yellow to red.
    static const int ramp[] = {170, 150, 130, 110, 90, 70, 50, 30, 10};
    constexpr int nRamp = int(sizeof(ramp) / sizeof(ramp[0]));
    const int nt = mesh.triangleCount();
    std::vector<int> colours(size_t(nt), -1);
    if (nt == 0)
        return colours;
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (int i : mesh.tri) {
        lo = std::min(lo, mesh.v[size_t(i)].z);
        hi = std::max(hi, mesh.v[size_t(i)].z);
    }
    for (int t = 0; t < nt; ++t) {
        const double mean = (mesh.v[size_t(mesh.tri[size_t(3 * t)])].z + mesh.v[size_t(mesh.tri[size_t(3 * t + 1)])].z
                             + mesh.v[size_t(mesh.tri[size_t(3 * t + 2)])].z)
                            / 3.0;
        // A level mesh takes the middle band, which also avoids dividing by zero. For a range of 0
        // to 90, a mean of 45 gives 4.5, band 4 and colour 90; a mean equal to hi gives 9, which
        // the clamp brings back to 8.
        int band = hi > lo ? int((mean - lo) / (hi - lo) * nRamp) : nRamp / 2;
        colours[size_t(t)] = ramp[std::clamp(band, 0, nRamp - 1)];
    }
    return colours;
}

// Accepts the same forms as fillTemplate, and the two must be changed together. "%.2f of 100%%"
// counts as 1, while "%5.2f", "%.f" and a lone % at the end give -1.
int templateConversions(const std::string& pattern)
{
    int n = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '.') {
            ++j;
            const size_t d = j;
            // At most two digits are taken, so in "%.123f" the 3 stands where the f must be and
            // the template is refused.
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && j - d < 2)
                ++j;
            if (j == d)
                return -1;
        }
        if (j >= pattern.size() || pattern[j] != 'f')
            return -1;
        ++n;
        i = j;
    }
    return n;
}

// Parses the pattern itself and never hands it to snprintf, so the text cannot ask for arguments
// that do not exist. Values are used in order and surplus ones ignored. On false, out holds the
// part filled so far.
bool fillTemplate(const std::string& pattern, const double* values, int count, std::string& out)
{
    out.clear();
    int used = 0;
    // Large enough for any double: a sign, 309 digits, the point, 99 decimals and the terminator
    // come to 411 characters.
    char buf[512];
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int precision = 6;
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '.') {
            ++j;
            int p = 0;
            const size_t d = j;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && j - d < 2)
                p = p * 10 + (pattern[j++] - '0');
            if (j == d)
                return false;
            precision = p;
        }
        // Checking used here, before the value is read, keeps the index within count.
        if (j >= pattern.size() || pattern[j] != 'f' || used >= count)
            return false;
        std::snprintf(buf, sizeof buf, "%.*f", precision, values[used++]);
        out += buf;
        i = j;
    }
    return true;
}

} // namespace tw
