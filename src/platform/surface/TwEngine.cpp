// The surface engine on CGAL's constrained Delaunay triangulation. CGAL stays
// inside this file so that nothing else pays for its headers.

#include "platform/surface/TwMesh.h"
#include "platform/surface/TwPages.h"
#include "platform/surface/TwSurface.h"
#include "platform/surface/TwbFile.h"
#include "platform/win/AtomicFile.h"

// CGAL's containers (the triangulation's vertex and face blocks) take their
// allocator from this; it must come before the first CGAL header.
#ifdef CGAL_ALLOCATOR
#error "a CGAL header came before the surface engine's allocator"
#endif
#define CGAL_ALLOCATOR(T) tw::PageAllocator<T>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/Multiscale_sort.h>
#include <CGAL/spatial_sort.h>

#include <QFile>
#include <QIODevice>
#include <QPointer>

#include <algorithm>
#include <unordered_map>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;

// The engine's data on a triangulation vertex. src links it to Surface::points, which is how
// pointEdges and ownFaces find their vertices. index is assigned by ensureIndex and holds only
// until the triangulation changes. A NaN z marks a vertex that fillMissingZ still has to give an
// elevation.
struct VInfo
{
    double z = std::numeric_limits<double>::quiet_NaN(); // NaN until known
    int src = -1;   // position in the surface's point list; -1 for breakline vertices
    int index = -1; // engine vertex index
};

using Vb = CGAL::Triangulation_vertex_base_with_info_2<VInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
// Same data structure: a plain Delaunay build is a valid constrained one
// while there are no constraints, and it is markedly faster.
using DT = CGAL::Delaunay_triangulation_2<K, Tds>;
// Stops the build if the allocator macro did not reach CGAL's face container.
static_assert(std::is_same_v<Tds::Face_range::allocator_type, tw::PageAllocator<Tds::Face>>);
using VH = CDT::Vertex_handle;
using FH = CDT::Face_handle;

// An x or y of exactly this value marks a point without a position. An elevation is not compared
// with it; at the default minZ of -100 such an elevation fails the minZ test in usable().
constexpr double kNoValue = -99999999.0;
// A grid finer than this many nodes is refused rather than left to exhaust memory.
constexpr double kMaxGridNodes = 16.0e6;

// Shared by all surfaces. A setter rebuilds nothing: ensureCdt compares minZ, and ensureMesh
// compares the grid mode, gridSize and maxside, with the values the cached results were made with.
// The interval is read when contours are drawn. A maxside of 0 or less means no limit.
struct Settings
{
    double interval = 2.0;
    double minZ = -100.0;
    double gridSize = 0.0;
    double maxside = 0.0;
    int tinOrGrid = 0;
};

// Node (i, j) lies at x0 + i * g, y0 + j * g and is stored at node[j * nx + i]. The entries are
// positions in the surface's mesh, so grid and mesh must be rebuilt together.
struct Grid
{
    double x0 = 0, y0 = 0, g = 1;
    int nx = 0, ny = 0;
    std::vector<int> node; // mesh vertex of each node, -1 off the surface
};

// The input of a surface and the results derived from it in layers: the triangulation from the
// points and lines, the vertex index from the triangulation, the mesh from both, and the shell
// arrays from the mesh. A layer is rebuilt on demand when its flag is down. Code that changes the
// triangulation must call invalidateDerived, or the upper layers would describe the old one.
struct Surface
{
    std::string name;
    std::string title;
    std::vector<TwPoint, tw::PageAllocator<TwPoint>> points;
    std::vector<std::vector<TwPoint>> breaklines;
    std::vector<std::pair<uint32_t, uint32_t>> pointEdges; // constraints between points (from files)
    // The surface's own triangles (sorted point-list positions); empty: every
    // triangle of the triangulation counts.
    std::set<std::array<int, 3>> ownFaces;

    std::unique_ptr<CDT> cdt;
    bool cdtValid = false;
    double cdtMinZ = 0.0;
    FH hint;

    bool indexValid = false;
    // After ensureIndex, vertices[i] is the vertex whose info().index is i.
    std::vector<VH> vertices;

    bool meshValid = false;
    // Remembers a refused grid, so ensureMesh fails again at once instead of retrying until a
    // setting or the triangulation changes.
    bool meshFailed = false;
    bool meshGrid = false;
    double meshMaxside = 0.0;
    double meshGridSize = 0.0;
    tw::Mesh mesh;
    Grid grid;
    std::vector<int> shellFaces;
    std::vector<int> colours;
    bool shellValid = false;

    // The neighbour lists of the vertices, end to end. ends[j] is one past the last entry of
    // vertex j, so its list starts at ends[j - 1], or at 0 for the first vertex.
    std::vector<int> nbrs, ends;
    bool nbrsValid = false;

    // Lowers the flags but leaves the old arrays in place; the next rebuild clears them. The hint
    // has to go at once, because it may name a face that no longer exists.
    void invalidateDerived()
    {
        indexValid = meshValid = shellValid = nbrsValid = false;
        meshFailed = false;
        hint = FH();
    }
    void reset()
    {
        title.clear();
        points.clear();
        breaklines.clear();
        pointEdges.clear();
        ownFaces.clear();
        cdt.reset();
        cdtValid = false;
        invalidateDerived();
        vertices.clear();
        mesh.clear();
    }
};

// The single state behind the tw functions. The map owns the surfaces; current, pointList and
// brkList only borrow them, so whoever erases a surface must clear those pointers first.
struct Engine
{
    Settings set;
    std::map<std::string, std::unique_ptr<Surface>> surfaces;
    Surface* current = nullptr;
    Surface* pointList = nullptr;
    Surface* brkList = nullptr;
    bool brkLineOpen = false;
    // How many breaklines the surface had when the list was opened. The lines from this position
    // on are the ones twAddBrkListEnd_multiple still has to insert.
    size_t brkFirst = 0;

    TwContourSink graphicsSink;
    std::FILE* dxfFile = nullptr;
    QPointer<QIODevice> dxfDevice;
    std::string dxfHead, dxfEnd, dxfVertex;

    bool volOpen = false;
    std::string volA, volB;
    double volElevation = 0.0;
    std::vector<TwPoint> volPolygon;

    std::string lastError;
};

Engine& eng()
{
    static Engine e;
    return e;
}

// Records the reason and returns the failure value, so a caller can do both in one return
// statement. The latest reason replaces an earlier one, and a later success does not clear it.
int fail(const std::string& why)
{
    eng().lastError = why;
    return 0;
}

std::string nameOf(const char* name)
{
    return name ? std::string(name) : std::string();
}

Surface* find(const char* name)
{
    auto it = eng().surfaces.find(nameOf(name));
    if (it == eng().surfaces.end()) {
        fail("no surface named \"" + nameOf(name) + "\"");
        return nullptr;
    }
    return it->second.get();
}

Surface& findOrCreate(const std::string& name)
{
    auto& slot = eng().surfaces[name];
    if (!slot) {
        slot = std::make_unique<Surface>();
        slot->name = name;
    }
    return *slot;
}

// Decides which points enter a triangulation. The limit itself is included: with minZ at -100, an
// elevation of -100 is kept and -100.5 is left out.
bool usable(const TwPoint& p, double minZ)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.x != kNoValue
           && p.y != kNoValue && p.z >= minZ;
}

// Inserts the points of one line and ties each to the one before it with a constraint. An unusable
// point interrupts the line: from A, B, unusable, C, D only A-B and C-D are constrained. The hint
// passes from point to point and on to the next line, so the search for a position starts nearby.
void insertBreakline(CDT& cdt, const std::vector<TwPoint>& line, double minZ, FH& hint)
{
    VH prev;
    for (const TwPoint& p : line) {
        if (!usable(p, minZ)) {
            prev = VH();
            continue;
        }
        VH v = cdt.insert(P2(p.x, p.y), hint);
        // A vertex that was already there keeps its own elevation.
        if (std::isnan(v->info().z))
            v->info().z = p.z;
        // A repeated position returns the vertex that is already there, and a vertex cannot be
        // constrained to itself.
        if (prev != VH() && prev != v)
            cdt.insert_constraint(prev, v);
        // Read after the constraint is in, because inserting it may replace the faces round the
        // vertex.
        hint = v->face();
        prev = v;
    }
}

// Crossing breaklines make vertices of their own; they take the elevation of
// the constraints through them.
void fillMissingZ(CDT& cdt)
{
    std::vector<VH> missing;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (std::isnan(v->info().z))
            missing.push_back(v);
    // A vertex whose neighbours all lack an elevation has to wait until one of them is filled,
    // hence the repeated passes. A vertex filled early in a pass already serves those after it.
    for (int pass = 0; pass < 8 && !missing.empty(); ++pass) {
        std::vector<VH> still;
        for (VH v : missing) {
            const P2& p = v->point();
            struct Nb
            {
                double dx, dy, d, z;
                bool constrained;
            };
            std::vector<Nb> nb;
            auto ec = cdt.incident_edges(v), done = ec;
            if (ec != nullptr) {
                do {
                    const FH f = ec->first;
                    const int i = ec->second;
                    // CGAL names an edge by a face and the index of the corner opposite to it. The
                    // ends are the two other corners, and the one that is not v is the neighbour.
                    VH u = f->vertex(CDT::cw(i));
                    if (u == v)
                        u = f->vertex(CDT::ccw(i));
                    // In this loop, continue goes to the condition below, which moves the
                    // circulator on, so a skipped neighbour does not stall it.
                    if (cdt.is_infinite(u) || std::isnan(u->info().z))
                        continue;
                    const double dx = u->point().x() - p.x(), dy = u->point().y() - p.y();
                    nb.push_back({dx, dy, std::hypot(dx, dy), u->info().z, cdt.is_constrained(*ec)});
                } while (++ec != done);
            }
            double sum = 0, wsum = 0;
            for (size_t a = 0; a < nb.size(); ++a)
                for (size_t b = a + 1; b < nb.size(); ++b) {
                    if (!nb[a].constrained || !nb[b].constrained || nb[a].d == 0 || nb[b].d == 0)
                        continue;
                    const double cosang = (nb[a].dx * nb[b].dx + nb[a].dy * nb[b].dy) / (nb[a].d * nb[b].d);
                    // Only two constrained edges that run on through the vertex count as one line;
                    // the cosine allows a bend of about 2.5 degrees.
                    if (cosang > -0.999)
                        continue;
                    // Interpolates along the line by distance: neighbours at 10, one unit away,
                    // and 14, three units away, give 10 + 4 * 1 / 4 = 11. Where two lines cross,
                    // their values are averaged, so 11 and 13 give 12.
                    sum += nb[a].z + (nb[b].z - nb[a].z) * nb[a].d / (nb[a].d + nb[b].d);
                    wsum += 1;
                }
            // Without a line through the vertex, the known neighbours are averaged with weights of
            // one over the distance: 10 at distance 1 and 20 at distance 4 give (10 + 5) / 1.25 =
            // 12.
            if (wsum == 0)
                for (const Nb& n : nb)
                    if (n.d > 0) {
                        sum += n.z / n.d;
                        wsum += 1 / n.d;
                    }
            if (wsum > 0)
                v->info().z = sum / wsum;
            else
                still.push_back(v);
        }
        missing.swap(still);
    }
    // Vertices the passes could not reach get 0, so that no NaN is left to spread into planes and
    // volumes.
    for (VH v : missing)
        v->info().z = 0.0;
}

// Inserts in the order CGAL::spatial_sort gives (its shuffle, then Hilbert
// orders at scales of a quarter each), the largest scale, three quarters of
// the points, sorted on a second thread while the smaller ones go in. The
// order, and so every triangle, is the plain sort's; its time goes under the
// insertion's.
template <class It, class Traits, class Insert>
void insertInSpatialOrder(It begin, It end, const Traits& traits, const Insert& insert)
{
    // After the shuffle the first quarter is a random sample of the whole, so the points inserted
    // early are spread over the area rather than taken from one end of the list.
    CGAL::cpp98::random_shuffle(begin, end);
    using Hilbert = CGAL::Hilbert_sort_2<Traits, CGAL::Hilbert_sort_median_policy>;
    // spatial_sort's own settings: cells of 4 points, scales down to 16.
    const Hilbert hilbert(traits, 4);
    const CGAL::Multiscale_sort<Hilbert> scales(hilbert, 16, 0.25);
    if (end - begin < 16) {
        scales(begin, end);
        insert(begin, end);
        return;
    }
    // For 1000 points the second thread sorts the last 750 while this one sorts and inserts the
    // first 250. The two ranges do not overlap, and insert must not read beyond the range it is
    // given while the other thread is still sorting there.
    const It middle = begin + std::ptrdiff_t(double(end - begin) * 0.25);
    std::jthread largest;
    try {
        largest = std::jthread([&] { hilbert(middle, end); });
    } catch (const std::system_error&) {
        // If no thread can be started, the same range is sorted here; the order is the same and
        // only the time differs.
        hilbert(middle, end);
    }
    scales(begin, middle);
    insert(begin, middle);
    // The last range may be inserted only once its sort has finished. After the fallback there is
    // no thread to join.
    if (largest.joinable())
        largest.join();
    insert(middle, end);
}

// Builds the triangulation from the surface's input in a fixed order: usable points, edges between
// points, breaklines, then elevations for vertices that have none. The points must come first,
// since the plain Delaunay type used for them cannot hold constraints. The result replaces the old
// triangulation, so handles into that one are dead afterwards.
void buildCdt(Surface& s)
{
    const double minZ = eng().set.minZ;
    auto cdt = std::make_unique<CDT>();
    // The point and its position in the list; the elevation is read from the
    // list when the point goes in.
    using Item = std::pair<P2, int>;
    std::vector<Item, tw::PageAllocator<Item>> items;
    items.reserve(s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i)
        if (usable(s.points[i], minZ))
            items.push_back({P2(s.points[i].x, s.points[i].y), int(i)});
    using Traits = CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Item>>;
    {
        DT dt;
        DT::Face_handle hint;
        const TwPoint* const points = s.points.data();
        insertInSpatialOrder(items.begin(), items.end(), Traits(), [&](auto from, auto to) {
            for (auto it = from; it != to; ++it) {
                // The list is in the caller's order, not the insertion's.
                if (to - it > 8)
                    __builtin_prefetch(points + (it + 8)->second);
                // A position already taken returns its existing vertex, and the sorted order says
                // nothing about which point came first. For points 3 and 40 at one place, the test
                // below leaves src 3 and the elevation of point 3, whichever of them is inserted
                // first.
                const auto v = dt.insert(it->first, hint);
                VInfo& info = v->info();
                // Of points at one position the first given wins.
                if (info.src < 0 || info.src > it->second) {
                    info.src = it->second;
                    info.z = points[it->second].z;
                }
                hint = v->face();
            }
        });
        // Moves the finished vertices and faces into the constrained triangulation without copying
        // them, which works because both types share one data structure.
        static_cast<CDT::Triangulation&>(*cdt).swap(dt);
    }
    // Every vertex so far has its point's elevation; only constraints that
    // cross make vertices without one.
    const size_t fromPoints = cdt->number_of_vertices();
    FH hint;
    if (!s.pointEdges.empty()) {
        // Finds the vertex for a position in the point list. Points that were unusable, or that
        // lost their place to an earlier point, have no entry, and edges that name them are
        // skipped.
        std::vector<VH> bySrc(s.points.size());
        for (auto v = cdt->finite_vertices_begin(); v != cdt->finite_vertices_end(); ++v)
            if (v->info().src >= 0)
                bySrc[size_t(v->info().src)] = v;
        for (const auto& e : s.pointEdges) {
            // Edge numbers can come from a file, so they are checked against the list before use.
            if (e.first >= bySrc.size() || e.second >= bySrc.size())
                continue;
            const VH a = bySrc[e.first], b = bySrc[e.second];
            if (a != VH() && b != VH() && a != b)
                cdt->insert_constraint(a, b);
        }
    }
    for (const auto& line : s.breaklines)
        insertBreakline(*cdt, line, minZ, hint);
    if (cdt->number_of_vertices() != fromPoints)
        fillMissingZ(*cdt);
    s.cdt = std::move(cdt);
    s.cdtValid = true;
    s.cdtMinZ = minZ;
    s.invalidateDerived();
}

// Returns the triangulation for the present minZ, which decides the points that belong to it. The
// call may rebuild, so face and vertex handles taken before it must not be used after it.
CDT& ensureCdt(Surface& s)
{
    if (!s.cdtValid || !s.cdt || s.cdtMinZ != eng().set.minZ)
        buildCdt(s);
    return *s.cdt;
}

void ensureIndex(Surface& s)
{
    // This has to run before the flag is tested, because a rebuild lowers indexValid.
    CDT& cdt = ensureCdt(s);
    if (s.indexValid)
        return;
    s.vertices.clear();
    s.vertices.reserve(cdt.number_of_vertices());
    int i = 0;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        v->info().index = i++;
        s.vertices.push_back(v);
    }
    s.indexValid = true;
}

// Sorting makes the key independent of the corner the triangle starts at and of its direction: (7,
// 2, 5) and (5, 7, 2) both give {2, 5, 7}.
std::array<int, 3> faceKey(int a, int b, int c)
{
    std::array<int, 3> k{a, b, c};
    std::sort(k.begin(), k.end());
    return k;
}

// The one test of whether a triangle counts, shared by the elevation queries and the mesh so that
// they agree. With ownFaces set, a triangle with a breakline vertex is out: its src is -1, and
// twSetSurfaceFaces stores no such key.
bool faceOnSurface(const Surface& s, const CDT& cdt, FH f, double maxside)
{
    if (cdt.is_infinite(f))
        return false;
    if (!s.ownFaces.empty()
        && !s.ownFaces.count(faceKey(f->vertex(0)->info().src, f->vertex(1)->info().src, f->vertex(2)->info().src)))
        return false;
    if (maxside <= 0)
        return true;
    // Squares are compared, which saves the roots. A side as long as the limit still passes: with
    // maxside 10, a side spanning 6 by 8 gives 100 against 100.
    const double m2 = maxside * maxside;
    for (int i = 0; i < 3; ++i)
        if (CGAL::squared_distance(f->vertex(i)->point(), f->vertex((i + 1) % 3)->point()) > m2)
            return false;
    return true;
}

TwPoint pointOf(VH v)
{
    return {v->point().x(), v->point().y(), v->info().z};
}

double faceZ(FH f, double x, double y)
{
    return tw::planeZ(pointOf(f->vertex(0)), pointOf(f->vertex(1)), pointOf(f->vertex(2)), x, y);
}

// Elevation of the triangulation itself (TIN), side limit applied.
bool tinZ(Surface& s, double x, double y, double& z)
{
    CDT& cdt = ensureCdt(s);
    if (cdt.dimension() < 2 || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const double maxside = eng().set.maxside;
    CDT::Locate_type lt;
    int li = 0;
    // The search walks from the face found last, so queries close to each other are quick. The
    // infinite face is not kept as a start.
    const FH f = cdt.locate(P2(x, y), lt, li, s.hint);
    if (f != FH() && !cdt.is_infinite(f))
        s.hint = f;
    switch (lt) {
    case CDT::VERTEX:
        z = f->vertex(li)->info().z;
        return true;
    case CDT::EDGE: {
        // On an edge, both neighbouring triangles give the same elevation, so when the located one
        // does not count, the one across the edge may answer. That matters along the rim of the
        // surface.
        FH g = faceOnSurface(s, cdt, f, maxside) ? f : f->neighbor(li);
        if (!faceOnSurface(s, cdt, g, maxside))
            return false;
        z = faceZ(g, x, y);
        return true;
    }
    case CDT::FACE:
        if (!faceOnSurface(s, cdt, f, maxside))
            return false;
        z = faceZ(f, x, y);
        return true;
    default:
        return false;
    }
}

// Grid mode needs the value 1 and a positive size; otherwise the triangulation itself is used.
bool gridActive()
{
    return eng().set.tinOrGrid == 1 && eng().set.gridSize > 0;
}

// The triangles of grid cell (i, j): both halves when all four corners are
// on the surface, the one of three corners otherwise.
int cellTriangles(const Grid& g, int i, int j, int out[2][3])
{
    // The first digit of a name is the step in x, the second the step in y. A full cell is split
    // along the diagonal n00-n11. With n10 missing, the one triangle is n00, n11, n01; with two or
    // more corners missing the cell stays empty.
    const int n00 = g.node[size_t(j) * g.nx + i], n10 = g.node[size_t(j) * g.nx + i + 1];
    const int n01 = g.node[size_t(j + 1) * g.nx + i], n11 = g.node[size_t(j + 1) * g.nx + i + 1];
    const int have = (n00 >= 0) + (n10 >= 0) + (n01 >= 0) + (n11 >= 0);
    if (have == 4) {
        out[0][0] = n00, out[0][1] = n10, out[0][2] = n11;
        out[1][0] = n00, out[1][1] = n11, out[1][2] = n01;
        return 2;
    }
    if (have == 3) {
        int k = 0;
        for (int n : {n00, n10, n11, n01}) // counter-clockwise round the cell
            if (n >= 0)
                out[0][k++] = n;
        return 1;
    }
    return 0;
}

// Samples the triangulation at the grid nodes and fills s.mesh, which the caller must have
// cleared. A surface without vertices succeeds with an empty mesh; too many nodes is the failure.
bool buildGrid(Surface& s)
{
    CDT& cdt = ensureCdt(s);
    Grid& g = s.grid;
    g = Grid();
    tw::Mesh& m = s.mesh;
    if (cdt.number_of_vertices() == 0)
        return true;
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        x0 = std::min(x0, v->point().x());
        x1 = std::max(x1, v->point().x());
        y0 = std::min(y0, v->point().y());
        y1 = std::max(y1, v->point().y());
    }
    g.g = eng().set.gridSize;
    // The origin is moved down to a multiple of the grid size, and the counts below reach past the
    // far side. For x from 12.3 to 27 and size 5, x0 is 10 and nx is 3 + 2 = 5, so the nodes lie
    // at 10, 15, 20, 25 and 30.
    g.x0 = std::floor(x0 / g.g) * g.g;
    g.y0 = std::floor(y0 / g.g) * g.g;
    const double nx = std::floor((x1 - g.x0) / g.g) + 2, ny = std::floor((y1 - g.y0) / g.g) + 2;
    // The product is taken in double and tested before the conversion to int, which a tiny grid
    // size could overflow.
    if (nx * ny > kMaxGridNodes) {
        fail("grid size too small for the surface");
        return false;
    }
    g.nx = int(nx);
    g.ny = int(ny);
    g.node.assign(size_t(g.nx) * g.ny, -1);
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            const double x = g.x0 + i * g.g, y = g.y0 + j * g.g;
            double z;
            if (tinZ(s, x, y, z)) {
                g.node[size_t(j) * g.nx + i] = int(m.v.size());
                m.v.push_back({x, y, z});
            }
        }
    int t[2][3];
    for (int j = 0; j + 1 < g.ny; ++j)
        for (int i = 0; i + 1 < g.nx; ++i) {
            const int n = cellTriangles(g, i, j, t);
            for (int k = 0; k < n; ++k)
                m.tri.insert(m.tri.end(), t[k], t[k] + 3);
        }
    return true;
}

// Makes the mesh match the present settings and returns false when the grid was refused. In
// triangulation mode the mesh vertices follow the order of s.vertices, so info().index can serve
// directly as the corner number. The arrays are reused, so pointers into them from before a
// rebuild are stale.
bool ensureMesh(Surface& s)
{
    // Comes before the flag test, because a rebuild of the triangulation lowers meshValid.
    ensureIndex(s);
    const Settings& st = eng().set;
    const bool grid = gridActive();
    // The grid size matters only in grid mode; changing it while the triangulation is in use does
    // not cost a rebuild.
    if (s.meshValid && s.meshGrid == grid && s.meshMaxside == st.maxside && (!grid || s.meshGridSize == st.gridSize))
        return !s.meshFailed;
    s.mesh.clear();
    s.shellValid = false;
    s.meshFailed = false;
    if (grid) {
        s.meshFailed = !buildGrid(s);
    } else {
        CDT& cdt = *s.cdt;
        s.mesh.v.reserve(s.vertices.size());
        for (VH v : s.vertices)
            s.mesh.v.push_back(pointOf(v));
        if (cdt.dimension() == 2) {
            s.mesh.tri.reserve(cdt.number_of_faces() * 3);
            for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
                if (!faceOnSurface(s, cdt, f, st.maxside))
                    continue;
                for (int i = 0; i < 3; ++i)
                    s.mesh.tri.push_back(f->vertex(i)->info().index);
            }
        }
    }
    s.meshValid = true;
    s.meshGrid = grid;
    s.meshMaxside = st.maxside;
    s.meshGridSize = st.gridSize;
    if (s.meshFailed)
        s.mesh.clear();
    return !s.meshFailed;
}

bool gridZ(Surface& s, double x, double y, double& z)
{
    if (!ensureMesh(s))
        return false;
    const Grid& g = s.grid;
    if (g.nx < 2 || g.ny < 2 || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const double fx = (x - g.x0) / g.g, fy = (y - g.y0) / g.g;
    if (fx < 0 || fy < 0 || fx > g.nx - 1 || fy > g.ny - 1)
        return false;
    // The position in cells gives the cell: with x0 = 10 and size 5, x = 23 gives 2.6 and cell 2.
    // On the far edge, x = 30 with five nodes gives 4, which the limit brings back to the last
    // cell, 3.
    const int i = std::min(int(fx), g.nx - 2), j = std::min(int(fy), g.ny - 2);
    int t[2][3];
    const int n = cellTriangles(g, i, j, t);
    // side() yields twice a triangle's area, so the tolerance scales with the square of the cell
    // size. It keeps points on an edge or the diagonal from being lost to rounding.
    const double tol = 1e-9 * g.g * g.g;
    for (int k = 0; k < n; ++k) {
        const TwPoint& a = s.mesh.v[size_t(t[k][0])];
        const TwPoint& b = s.mesh.v[size_t(t[k][1])];
        const TwPoint& c = s.mesh.v[size_t(t[k][2])];
        auto side = [](const TwPoint& p, const TwPoint& q, double px, double py) {
            // Positive when the point lies left of the line from p to q. The cell triangles run
            // counter-clockwise, so a point inside is left of all three sides.
            return (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
        };
        if (side(a, b, x, y) >= -tol && side(b, c, x, y) >= -tol && side(c, a, x, y) >= -tol) {
            z = tw::planeZ(a, b, c, x, y);
            return true;
        }
    }
    return false;
}

bool surfaceZ(Surface& s, double x, double y, double& z)
{
    return gridActive() ? gridZ(s, x, y, z) : tinZ(s, x, y, z);
}

bool writeBytes(const std::string& text)
{
    Engine& e = eng();
    if (e.dxfFile)
        return std::fwrite(text.data(), 1, text.size(), e.dxfFile) == text.size();
    if (e.dxfDevice)
        return e.dxfDevice->write(text.data(), qint64(text.size())) == qint64(text.size());
    return false;
}

// twContour later fills these templates with one number for the head, none for the end and three
// for a vertex. A template that asks for more is refused here, before it can be used; asking for
// fewer is allowed.
bool checkTemplates(const char* head, const char* end, const char* vertex)
{
    if (!head || !end || !vertex)
        return false;
    const int h = tw::templateConversions(head), e = tw::templateConversions(end),
              v = tw::templateConversions(vertex);
    return h >= 0 && h <= 1 && e == 0 && v >= 0 && v <= 3;
}

void defineTemplates(const char* head, const char* end, const char* vertex)
{
    Engine& e = eng();
    e.dxfHead = head;
    e.dxfEnd = end;
    e.dxfVertex = vertex;
}

// The results are cut, fill, their difference, the difference spread over the area, and the area:
// cut 120 and fill 20 over 50 give 120, 20, 100, 2, 50. The negated comparison also catches a NaN
// area, and an area of 0 would make the division meaningless.
int volumeResult(const tw::Volume& v, double result[5])
{
    if (!(v.area > 0.0))
        return fail("the surfaces do not overlap");
    if (result) {
        result[0] = v.cut;
        result[1] = v.fill;
        result[2] = v.cut - v.fill;
        result[3] = (v.cut - v.fill) / v.area;
        result[4] = v.area;
    }
    return 1;
}

// Brings both meshes up to date before measuring. An empty b means there is no second surface, and
// the elevation is passed along with a null mesh. A null polygon means no area limit was given.
int computeVolume(const std::string& a, const std::string& b, double elevation,
                  const std::vector<TwPoint>* polygon, double result[5])
{
    Surface* sa = find(a.c_str());
    if (!sa || !ensureMesh(*sa) || sa->mesh.triangleCount() == 0)
        return fail("surface \"" + a + "\" has no triangles");
    Surface* sb = nullptr;
    if (!b.empty()) {
        sb = find(b.c_str());
        if (!sb || !ensureMesh(*sb) || sb->mesh.triangleCount() == 0)
            return fail("surface \"" + b + "\" has no triangles");
    }
    return volumeResult(tw::volume(sa->mesh, sb ? &sb->mesh : nullptr, elevation, polygon), result);
}

} // namespace

// --- engine -----------------------------------------------------------------

int twLoadTw(const char* /*programFolder*/)
{
    twClearManager();
    // twClearManager leaves the settings as they are, so the defaults are put back here.
    eng().set = Settings();
    return 1;
}

// Clears the borrowed pointers together with the surfaces they refer to, and drops an open volume
// area and any contour stream. The settings, the graphics sink and the last error stay.
int twClearManager()
{
    Engine& e = eng();
    e.current = e.pointList = e.brkList = nullptr;
    e.surfaces.clear();
    e.volOpen = false;
    e.dxfFile = nullptr;
    e.dxfDevice = nullptr;
    return 1;
}

// An unknown name gives 0 without recording a reason, unlike the functions that look it up through
// find.
int twClearSurface(const char* name)
{
    Engine& e = eng();
    auto it = e.surfaces.find(nameOf(name));
    if (it == e.surfaces.end())
        return 0;
    Surface* s = it->second.get();
    if (e.current == s)
        e.current = nullptr;
    if (e.pointList == s)
        e.pointList = nullptr;
    if (e.brkList == s)
        e.brkList = nullptr;
    e.surfaces.erase(it);
    return 1;
}

// The pointer leads into the stored message, and the next failure may change or move that text, so
// a caller that needs it longer must copy it.
const char* twLastError()
{
    return eng().lastError.c_str();
}

// --- settings ---------------------------------------------------------------

void twSetContourInterval(double interval) { eng().set.interval = interval; }
double twGetContourInterval() { return eng().set.interval; }
void twSetMinZ(double z) { eng().set.minZ = z; }
double twGetMinZ() { return eng().set.minZ; }
void twSetGridSize(double size) { eng().set.gridSize = size; }
double twGetGridSize() { return eng().set.gridSize; }
void twSetMaxside(double side) { eng().set.maxside = side; }
double twGetMaxside() { return eng().set.maxside; }
void twSetTinOrTgrid(int grid) { eng().set.tinOrGrid = grid; }
int twGetTinOrTgrid() { return eng().set.tinOrGrid; }

// --- building ---------------------------------------------------------------

int twAddListStart(const char* name)
{
    // Starting a list empties a surface of the same name, breaklines included, so breaklines have
    // to be added after the points.
    if (!name || !*name)
        return fail("a surface needs a name");
    Surface& s = findOrCreate(name);
    s.reset();
    eng().current = eng().pointList = &s;
    return 1;
}

int twAddListPnt(double x, double y, double z)
{
    Surface* s = eng().pointList;
    if (!s)
        return fail("no point list is open");
    // Points are stored unchecked and filtered by buildCdt. Positions in the list therefore match
    // the caller's own count, and lowering minZ later brings back points that it had left out.
    s->points.push_back({x, y, z});
    return 1;
}

// Closes the list and triangulates at once. With too few points, or points all on one line, it
// returns 0, but the surface stays in place and current, and can still receive breaklines.
int twAddListEnd()
{
    Engine& e = eng();
    Surface* s = e.pointList;
    if (!s)
        return fail("no point list is open");
    e.pointList = nullptr;
    buildCdt(*s);
    if (s->cdt->dimension() < 2)
        return fail("surface \"" + s->name + "\" has too few points for a triangle");
    return 1;
}

int twAddBrkListStart_multiple(const char* name, int /*maxPoints*/)
{
    if (!name || !*name)
        return fail("a surface needs a name");
    Engine& e = eng();
    Surface& s = findOrCreate(name);
    e.current = e.brkList = &s;
    e.brkLineOpen = false;
    e.brkFirst = s.breaklines.size();
    return 1;
}

// Returns 0 on success and 1 on failure, the reverse of twAddListPnt. The first point after the
// start opens a line even when startsNew is 0.
int twAddBrkListPnt_multiple(int startsNew, double x, double y, double z, int /*maxPoints*/)
{
    Engine& e = eng();
    if (!e.brkList) {
        fail("no breakline list is open");
        return 1;
    }
    if (startsNew || !e.brkLineOpen) {
        e.brkList->breaklines.emplace_back();
        e.brkLineOpen = true;
    }
    e.brkList->breaklines.back().push_back({x, y, z});
    return 0;
}

int twAddBrkListEnd_multiple()
{
    Engine& e = eng();
    Surface* s = e.brkList;
    if (!s)
        return fail("no breakline list is open");
    e.brkList = nullptr;
    e.brkLineOpen = false;
    // A triangulation made with another minZ holds the wrong points, so it is rebuilt as a whole,
    // new lines included.
    if (s->cdtValid && s->cdt && s->cdtMinZ == e.set.minZ) {
        // Only the new lines go in: the triangulation so far stands.
        FH hint;
        for (size_t i = e.brkFirst; i < s->breaklines.size(); ++i)
            insertBreakline(*s->cdt, s->breaklines[i], e.set.minZ, hint);
        fillMissingZ(*s->cdt);
        s->invalidateDerived();
    } else {
        buildCdt(*s);
    }
    return s->cdt->dimension() == 2 ? 1 : 0;
}

int twCallTri()
{
    Surface* s = eng().current;
    if (!s)
        return fail("no current surface");
    return ensureCdt(*s).dimension() == 2 ? 1 : 0;
}

// Limits the surface to the given triangles, named by three positions in the point list each, and
// returns how many of them the triangulation has. An empty list lifts the limit. An incomplete
// group at the end is ignored.
int twSetSurfaceFaces(const char* name, const std::vector<int>& corners)
{
    Surface* s = find(name);
    if (!s)
        return fail("no surface \"" + nameOf(name) + "\"");
    s->ownFaces.clear();
    s->invalidateDerived();
    if (corners.empty())
        return 0;
    CDT& cdt = ensureCdt(*s);
    std::set<std::array<int, 3>> wanted;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        wanted.insert(faceKey(corners[i], corners[i + 1], corners[i + 2]));
    // Only triangles the triangulation has: a face it lacks would leave a
    // hole with nothing to fill it.
    std::set<std::array<int, 3>> found;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        const auto k = faceKey(f->vertex(0)->info().src, f->vertex(1)->info().src, f->vertex(2)->info().src);
        // The key is sorted, so a first entry of 0 or more means that all three corners come from
        // the point list.
        if (k[0] >= 0 && wanted.count(k))
            found.insert(k);
    }
    s->ownFaces = std::move(found);
    return int(s->ownFaces.size());
}

// Sets *n before the capacity is checked, so a call that fails for lack of room still tells how
// much is needed. Coordinates are copied out, while the neighbour arrays stay the surface's own
// and are good only until it changes.
int twGetPointsCurrentSurface(int capacity, int* n, double* xs, double* ys, double* zs, const int** neighbours,
                              const int** ends)
{
    Surface* s = eng().current;
    if (n)
        *n = 0;
    if (!s)
        return fail("no current surface");
    ensureIndex(*s);
    const CDT& cdt = *s->cdt;
    const int count = int(s->vertices.size());
    if (n)
        *n = count;
    if (count > capacity || !xs || !ys || !zs)
        return fail("the vertices do not fit the arrays given");
    if (!s->nbrsValid) {
        s->nbrs.clear();
        s->ends.clear();
        s->nbrs.reserve(s->vertices.size() * 7);
        std::vector<int> ring;
        for (VH v : s->vertices) {
            if (cdt.dimension() == 2) {
                ring.clear();
                int inf = -1;
                auto vc = cdt.incident_vertices(v), done = vc;
                do {
                    if (cdt.is_infinite(vc)) {
                        inf = int(ring.size());
                        ring.push_back(-1);
                    } else {
                        ring.push_back(vc->info().index);
                    }
                } while (++vc != done);
                // An inner vertex with the ring a, b, c is listed as a, b, c, a. On the hull the
                // list starts just after the infinite vertex and stays open: the ring 5, -1, 8, 3
                // becomes 8, 3, 5, which runs from one hull neighbour to the other.
                if (inf < 0) {
                    // Close the fan so that its last triangle is listed too.
                    s->nbrs.insert(s->nbrs.end(), ring.begin(), ring.end());
                    s->nbrs.push_back(ring.front());
                } else {
                    for (size_t k = 1; k < ring.size(); ++k)
                        s->nbrs.push_back(ring[(size_t(inf) + k) % ring.size()]);
                }
            }
            // Written for every vertex, even when there are no triangles and its list is empty, so
            // ends matches the vertices one to one.
            s->ends.push_back(int(s->nbrs.size()));
        }
        s->nbrsValid = true;
    }
    for (int j = 0; j < count; ++j) {
        const VH v = s->vertices[size_t(j)];
        xs[j] = v->point().x();
        ys[j] = v->point().y();
        zs[j] = v->info().z;
    }
    if (neighbours)
        *neighbours = s->nbrs.data();
    if (ends)
        *ends = s->ends.data();
    return 1;
}

int twTinNew(const char* name)
{
    Surface* s = find(name);
    if (!s)
        return 0;
    // The surface becomes current even when it turns out to have no triangles and the call returns
    // 0.
    eng().current = s;
    return ensureMesh(*s) && s->mesh.triangleCount() > 0 ? 1 : 0;
}

// Faces are handed out as four numbers per triangle, a 3 and then the corners, and *len counts
// numbers: two triangles give 8. The pointers lead into the surface's own arrays and go stale when
// its mesh is rebuilt.
int twGetPoints(int* n, const TwPoint** points, int* len, const int** faces)
{
    Surface* s = eng().current;
    if (!s || !ensureMesh(*s))
        return fail("no current surface with triangles");
    if (!s->shellValid) {
        s->shellFaces.clear();
        s->shellFaces.reserve(s->mesh.tri.size() / 3 * 4);
        for (size_t t = 0; t + 2 < s->mesh.tri.size(); t += 3) {
            s->shellFaces.push_back(3);
            s->shellFaces.insert(s->shellFaces.end(), s->mesh.tri.begin() + long(t), s->mesh.tri.begin() + long(t) + 3);
        }
        s->colours = tw::faceColours(s->mesh);
        s->shellValid = true;
    }
    if (n)
        *n = int(s->mesh.v.size());
    if (points)
        *points = s->mesh.v.data();
    if (len)
        *len = int(s->shellFaces.size());
    if (faces)
        *faces = s->shellFaces.data();
    return 1;
}

int twGetFaceColorList(int* n, const int** colours)
{
    // Called without outputs only to bring the mesh and the colours up to date.
    if (!twGetPoints(nullptr, nullptr, nullptr, nullptr))
        return 0;
    Surface* s = eng().current;
    if (n)
        *n = int(s->colours.size());
    if (colours)
        *colours = s->colours.data();
    return 1;
}

// --- contours ---------------------------------------------------------------

void twSetGraphicsContourSink(TwContourSink sink)
{
    eng().graphicsSink = std::move(sink);
}

int twContourDefineDXF(std::FILE* stream, const char* polylineHead, const char* polylineEnd, const char* vertex)
{
    Engine& e = eng();
    // Both targets are cleared before the checks, so a refused definition leaves none, and the
    // next twContour fails instead of writing to an earlier stream.
    e.dxfFile = nullptr;
    e.dxfDevice = nullptr;
    if (!stream || !checkTemplates(polylineHead, polylineEnd, vertex))
        return fail("contour templates must take only the elevation and x, y, z");
    e.dxfFile = stream;
    defineTemplates(polylineHead, polylineEnd, vertex);
    return 1;
}

int twContourDefineDXF(QIODevice* stream, const char* polylineHead, const char* polylineEnd, const char* vertex)
{
    Engine& e = eng();
    e.dxfFile = nullptr;
    e.dxfDevice = nullptr;
    if (!stream || !checkTemplates(polylineHead, polylineEnd, vertex))
        return fail("contour templates must take only the elevation and x, y, z");
    // Held through a QPointer: if the device is deleted before the contours are drawn, it reads as
    // null and twContour reports that nothing is defined.
    e.dxfDevice = stream;
    defineTemplates(polylineHead, polylineEnd, vertex);
    return 1;
}

// Draws the contours of one surface, to the graphics sink for output 0 or through the templates
// for output 1. The origin is subtracted only for the sink; the templates receive the surface's
// own coordinates.
int twContour(const char* name, int /*reserved*/, double ox, double oy, double oz, int output)
{
    Engine& e = eng();
    Surface* s = find(name);
    if (!s || !ensureMesh(*s))
        return 0;
    std::function<void(double, std::vector<TwPoint>&)> deliver;
    bool ok = true;
    if (output == 0) {
        // The scene layer registers the sink before it asks; without one the
        // lines would go nowhere, so that is a failure, not an empty result.
        if (!e.graphicsSink)
            return fail("no graphics segment takes contours");
        deliver = [&](double level, std::vector<TwPoint>& line) {
            for (TwPoint& p : line) {
                p.x -= ox;
                p.y -= oy;
                p.z -= oz;
            }
            // The level is shifted like the points, so a contour at 105 with oz = 100 arrives as
            // level 5.
            e.graphicsSink(level - oz, line);
        };
    } else if (output == 1) {
        if (!e.dxfFile && !e.dxfDevice)
            return fail("no contour templates defined");
        deliver = [&](double level, std::vector<TwPoint>& line) {
            std::string text, part;
            // Once a step has failed, ok keeps further lines from being filled in or written. A
            // line is gathered completely before it is written, so a template failure does not
            // leave half a line in the stream.
            ok = ok && tw::fillTemplate(e.dxfHead, &level, 1, part);
            text += part;
            for (const TwPoint& p : line) {
                const double xyz[3] = {p.x, p.y, p.z};
                ok = ok && tw::fillTemplate(e.dxfVertex, xyz, 3, part);
                text += part;
            }
            ok = ok && tw::fillTemplate(e.dxfEnd, nullptr, 0, part);
            text += part;
            ok = ok && writeBytes(text);
        };
    } else {
        return fail("unknown contour output");
    }
    const int lines = tw::contourLines(s->mesh, e.set.interval, deliver);
    if (output == 1) {
        // The stream belongs to the caller, who may close it next: a
        // definition serves one call only.
        e.dxfFile = nullptr;
        e.dxfDevice = nullptr;
    }
    if (lines < 0)
        return fail("contour interval unusable for this surface");
    return ok ? 1 : fail("contours could not be written");
}

// --- queries ----------------------------------------------------------------

int twGetZ(const char* name, double x, double y, double* z)
{
    Surface* s = find(name);
    double value = 0;
    // Off the surface the call returns 0 and leaves *z as it was.
    if (!s || !surfaceZ(*s, x, y, value))
        return 0;
    if (z)
        *z = value;
    return 1;
}

// Adds one point to the list and, if the triangulation is up to date, directly to that as well;
// otherwise the next rebuild picks it up from the list. At a position already taken, the vertex
// there keeps its elevation.
int twAddPntToSurface(const char* name, double x, double y, double z)
{
    Engine& e = eng();
    Surface* s = find(name);
    if (!s)
        return 0;
    const TwPoint p{x, y, z};
    if (!usable(p, e.set.minZ))
        return fail("point without a usable position or elevation");
    s->points.push_back(p);
    if (s->cdtValid && s->cdt && s->cdtMinZ == e.set.minZ) {
        const VH v = s->cdt->insert(P2(x, y), s->hint);
        if (std::isnan(v->info().z)) {
            v->info().z = z;
            v->info().src = int(s->points.size() - 1);
        }
        // Must come before the hint is set, because it clears the hint.
        s->invalidateDerived();
        // Points stored one after another lie near each other: the next
        // insert starts its walk here instead of at an arbitrary face.
        s->hint = v->face();
    }
    return 1;
}

int twGetStats(const char* name, double extents[6], int counts[3], float values[6], char* text, int textSize,
               int* boundary)
{
    Surface* s = find(name);
    if (!s || !ensureMesh(*s) || s->mesh.triangleCount() == 0)
        return fail("surface has no triangles");
    const tw::Stats st = tw::stats(s->mesh);
    int constrained = 0;
    // Constrained edges are counted on the triangulation even in grid mode, where the other
    // figures describe the grid's mesh.
    for (auto ed = s->cdt->finite_edges_begin(); ed != s->cdt->finite_edges_end(); ++ed)
        constrained += s->cdt->is_constrained(*ed);
    if (extents)
        std::copy(st.extents, st.extents + 6, extents);
    if (counts) {
        counts[0] = st.vertices;
        counts[1] = st.triangles;
        counts[2] = constrained;
    }
    if (values) {
        values[0] = float(st.minSlope);
        values[1] = float(st.maxSlope);
        values[2] = float(st.planArea);
        values[3] = float(st.surfaceArea);
        values[4] = float(st.volumeAboveLowest);
        values[5] = float(st.volumeBelowHighest);
    }
    if (text && textSize > 0) {
        const std::string t = !s->title.empty() ? s->title : (s->meshGrid ? "Grid" : "TIN");
        // textSize includes the closing zero: "Grid" in a buffer of 4 becomes "Gri".
        const size_t n = std::min(t.size(), size_t(textSize - 1));
        std::memcpy(text, t.data(), n);
        text[n] = '\0';
    }
    if (boundary)
        *boundary = st.boundaryEdges;
    return 1;
}

int twVolSurface(const char* name1, const char* name2, double elevation, double result[5])
{
    return computeVolume(nameOf(name1), nameOf(name2), elevation, nullptr, result);
}

// Only stores the names; the surfaces are looked up in twVolAreaEnd, so an unknown name is
// reported there. Starting again discards the vertices gathered so far.
int twVolAreaStart(const char* name1, const char* name2, double elevation)
{
    Engine& e = eng();
    e.volOpen = true;
    e.volA = nameOf(name1);
    e.volB = nameOf(name2);
    e.volElevation = elevation;
    e.volPolygon.clear();
    return 1;
}

int twVolAreaResetVertexList()
{
    eng().volPolygon.clear();
    return 1;
}

int twVolAreaAddVertex(double northing, double easting, double z)
{
    Engine& e = eng();
    if (!e.volOpen)
        return fail("no volume area started");
    if (!std::isfinite(northing) || !std::isfinite(easting))
        return fail("area vertex without a position");
    // The call takes the northing first, but points hold x as easting and y as northing, so the
    // two change places here.
    e.volPolygon.push_back({easting, northing, z});
    return 1;
}

int twVolAreaEnd(double result[5])
{
    Engine& e = eng();
    if (!e.volOpen)
        return fail("no volume area started");
    // The area is closed before the checks, so after a failure it has to be started again.
    e.volOpen = false;
    std::vector<TwPoint> poly = std::move(e.volPolygon);
    e.volPolygon.clear();
    // A last vertex that repeats the first is dropped, so A, B, C, A is measured as A, B, C.
    if (poly.size() > 3 && poly.front().x == poly.back().x && poly.front().y == poly.back().y)
        poly.pop_back();
    if (poly.size() < 3)
        return fail("an area needs at least three vertices");
    return computeVolume(e.volA, e.volB, e.volElevation, &poly, result);
}

// --- binary surface files ---------------------------------------------------

int twWriteTWBfile(const char* name, const char* path, const char* title)
{
    Surface* s = find(name);
    if (!s)
        return 0;
    if (!path || !*path)
        return fail("no file name");
    // A shortened name would read back as a different surface, so a long one is refused, while a
    // long title is merely cut.
    if (s->name.size() > size_t(tw::kTwbMaxText))
        return fail("surface name too long for a surface file");
    // Numbers the vertices in the order they are written below, so info().index is also the
    // vertex's position in the file.
    ensureIndex(*s);
    const CDT& cdt = *s->cdt;
    tw::TwbSurface out;
    out.name = s->name;
    out.title = title ? std::string(title).substr(0, size_t(tw::kTwbMaxText)) : std::string();
    out.vertices.reserve(s->vertices.size());
    for (VH v : s->vertices)
        out.vertices.push_back(pointOf(v));
    // Constraints are saved as pairs of vertex numbers, whatever they came from. Breaklines thus
    // return as pointEdges, and their crossings as ordinary points with an elevation.
    for (auto ed = cdt.finite_edges_begin(); ed != cdt.finite_edges_end(); ++ed)
        if (cdt.is_constrained(*ed))
            out.edges.push_back({uint32_t(ed->first->vertex(CDT::cw(ed->second))->info().index),
                                 uint32_t(ed->first->vertex(CDT::ccw(ed->second))->info().index)});
    // The surface's own triangles go with it: read back without them, the
    // triangulation would fill the hull between them again.
    if (!s->ownFaces.empty()) {
        // ownFaces counts in point-list positions, but the file counts in vertices, which leave
        // out duplicates and unusable points, so the corners are translated. The vertices with src
        // -1 share one entry here, which no stored face asks for.
        std::unordered_map<int, uint32_t> indexOf;
        for (VH v : s->vertices)
            indexOf.emplace(v->info().src, uint32_t(v->info().index));
        out.faces.reserve(s->ownFaces.size());
        for (const auto& f : s->ownFaces) {
            const auto a = indexOf.find(f[0]), b = indexOf.find(f[1]), c = indexOf.find(f[2]);
            if (a != indexOf.end() && b != indexOf.end() && c != indexOf.end())
                out.faces.push_back({a->second, b->second, c->second});
        }
    }
    QString why;
    if (!qvfile::WriteFileAtomically(QFile::decodeName(path), tw::encodeTwb({out}), &why))
        return fail("cannot write " + std::string(path) + ": " + why.toStdString());
    return 1;
}

// Reads the surfaces of a file, replacing those of the same names. The whole file is decoded
// before the first surface is touched, so a damaged one changes nothing. The current surface is
// not switched; twTinNew does that.
int twReadTwb(const char* path, std::vector<std::string>* names)
{
    if (names)
        names->clear();
    if (!path || !*path)
        return fail("no file name");
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot open " + std::string(path));
    // Far beyond any field surface; refuses to read a stray huge file whole.
    if (file.size() > qint64(1) << 31)
        return fail("not a surface file (too large)");
    const QByteArray bytes = file.readAll();
    std::vector<tw::TwbSurface> read;
    std::string error;
    if (!tw::decodeTwb(bytes, read, error))
        return fail(error + ": " + path);
    for (tw::TwbSurface& r : read) {
        Surface& s = findOrCreate(r.name);
        s.reset();
        s.title = r.title;
        s.points.assign(r.vertices.begin(), r.vertices.end());
        s.pointEdges = std::move(r.edges);
        if (!r.faces.empty()) {
            // Vertex indices of the file are the positions of the new list.
            std::vector<int> corners;
            corners.reserve(r.faces.size() * 3);
            for (const auto& f : r.faces)
                corners.insert(corners.end(), {int(f[0]), int(f[1]), int(f[2])});
            // Needs the points and edges already in place, because it triangulates at once to see
            // which faces exist. A surface without faces of its own is triangulated at its first
            // use.
            twSetSurfaceFaces(r.name.c_str(), corners);
        }
        if (names)
            names->push_back(r.name);
    }
    return 1;
}
