/*
 * Sorts a segment's items into a uniform grid so that a view of part of it need not visit all of
 * them. IndexFor decides when an index is built or reused; Build boxes the items, SizeGrid shapes
 * the grid from them, and Fill lists shapes and texts per cell. ItemsInView then maps the cells to
 * pixels and collects the items of those that meet the area. Whatever cannot be placed by its
 * points goes into an always list, so the result may hold too much but keeps contents order.
 */
#include "platform/graphics/KitIndex.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace hk::detail {

namespace {

// An item spanning more cells than this is visited always rather than
// copied into every cell it crosses.
constexpr int kMaxCellsPerItem = 16;

struct Boxed
{
    // Position in the segment's contents; the cell lists and the always lists store this number,
    // not the item.
    uint32_t pos;
    bool text;
    float x0, y0, x1, y1;
};

// The upper limit matches the width table in WidestLabel, which is indexed by character code
// without a check. An empty text passes.
bool IsPlainLabel(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x24f)
            return false;
    return true;
}

// The box of a point-like or line item, false when a coordinate is not a number.
bool BoxOf(const Geom& g, Boxed* b, float* zmin, float* zmax)
{
    // An inside-out box, so the first point sets all four sides.
    b->x0 = b->y0 = INFINITY;
    b->x1 = b->y1 = -INFINITY;
    for (const Pt& p : g.pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
        b->x0 = std::min(b->x0, p.x);
        b->y0 = std::min(b->y0, p.y);
        b->x1 = std::max(b->x1, p.x);
        b->y1 = std::max(b->y1, p.y);
        *zmin = std::min(*zmin, p.z);
        *zmax = std::max(*zmax, p.z);
    }
    // Without points the box is still inside out and must not reach the grid.
    return !g.pts.empty();
}

// Cells of the grid in one direction that [lo, hi] covers.
void CellSpan(double lo, double hi, double origin, double cell, int count, int* first, int* last)
{
    *first = std::clamp(int(std::floor((lo - origin) / cell)), 0, count - 1);
    *last = std::clamp(int(std::floor((hi - origin) / cell)), 0, count - 1);
}

// Needs at least one item, as hi is computed from size() - 1. The all bounds cover every box,
// while the grid itself spans only the middle of the box centres: with 1000 items, those ranked 10
// to 989.
void SizeGrid(SpatialIndex& ix, const std::vector<Boxed>& items)
{
    ix.allX0 = ix.allY0 = INFINITY;
    ix.allX1 = ix.allY1 = -INFINITY;
    std::vector<double> xs, ys;
    xs.reserve(items.size());
    ys.reserve(items.size());
    for (const Boxed& b : items) {
        ix.allX0 = std::min(ix.allX0, double(b.x0));
        ix.allY0 = std::min(ix.allY0, double(b.y0));
        ix.allX1 = std::max(ix.allX1, double(b.x1));
        ix.allY1 = std::max(ix.allY1, double(b.y1));
        xs.push_back((double(b.x0) + b.x1) / 2);
        ys.push_back((double(b.y0) + b.y1) / 2);
    }
    // a few far-off items do not stretch the cells of all the others
    const size_t lo = items.size() / 100, hi = items.size() - 1 - lo;
    // nth_element reorders the vector, which does no harm because only the ranked values are read,
    // never which item they came from.
    auto at = [](std::vector<double>& v, size_t k) {
        std::nth_element(v.begin(), v.begin() + long(k), v.end());
        return v[k];
    };
    const double x0 = at(xs, lo), x1 = at(xs, hi), y0 = at(ys, lo), y1 = at(ys, hi);
    // Items in one row or column have no extent here; the minimum keeps the cell sizes above zero
    // for the divisions in CellSpan.
    const double w = std::max(x1 - x0, 1e-6), h = std::max(y1 - y0, 1e-6);
    // about two items a cell, in the shape of where they lie
    const double cells = std::clamp(double(items.size()) / 2, 1.0, double(1 << 18));
    // For 200 items over 400 by 100, cells is 100, so this gives 20 columns and then 5 rows, with
    // cells 20 by 20.
    ix.cols = std::clamp(int(std::lround(std::sqrt(cells * w / h))), 1, 4096);
    ix.rows = std::clamp(int(std::lround(cells / ix.cols)), 1, 4096);
    ix.x0 = x0;
    ix.y0 = y0;
    ix.cellW = w / ix.cols;
    ix.cellH = h / ix.rows;
}

// Packs the lists of all cells into one array in two passes: count, then place. Cell n owns items
// from start[n] up to start[n + 1].
void Fill(SpatialIndex& ix, SpatialIndex::Kind& kind, const std::vector<Boxed>& items, bool text)
{
    const size_t cells = size_t(ix.cols) * size_t(ix.rows);
    kind.start.assign(cells + 1, 0);
    auto span = [&](const Boxed& b, int* c0, int* c1, int* r0, int* r1) {
        CellSpan(b.x0, b.x1, ix.x0, ix.cellW, ix.cols, c0, c1);
        CellSpan(b.y0, b.y1, ix.y0, ix.cellH, ix.rows, r0, r1);
        // A box over 4 by 4 cells is still copied into each; one over 17 by 1 is not.
        return (*c1 - *c0 + 1) * (*r1 - *r0 + 1) <= kMaxCellsPerItem;
    };
    int c0, c1, r0, r1;
    for (const Boxed& b : items)
        if (b.text == text && span(b, &c0, &c1, &r0, &r1))
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    ++kind.start[size_t(r) * ix.cols + c + 1];
    // Turns counts into offsets: counts of 2, 0 and 3 become starts 0, 2, 2, 5.
    for (size_t i = 0; i < cells; ++i)
        kind.start[i + 1] += kind.start[i];
    kind.items.resize(kind.start[cells]);
    // Write cursors are a copy, since start must keep the offsets for later lookups.
    std::vector<uint32_t> next(kind.start.begin(), kind.start.end() - 1);
    for (const Boxed& b : items) {
        if (b.text != text)
            continue;
        // Must be the same test as in the counting pass, or the items placed would not match the
        // slots reserved.
        if (!span(b, &c0, &c1, &r0, &r1)) {
            kind.always.push_back(b.pos);
            continue;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                kind.items[next[size_t(r) * ix.cols + c]++] = b.pos;
    }
}

std::shared_ptr<const SpatialIndex> Build(const Segment* seg)
{
    auto ix = std::make_shared<SpatialIndex>();
    ix->contentsSize = seg->contents.size();
    std::vector<Boxed> items;
    items.reserve(seg->contents.size());
    float zmin = INFINITY, zmax = -INFINITY;
    for (size_t i = 0; i < seg->contents.size(); ++i) {
        const Geom* g = GeomOf(seg->contents[i]);
        // An entry without geometry gets into no list, so ItemsInView never returns it.
        if (!g)
            continue;
        ++ix->perType[size_t(g->type)];
        const bool text = g->type == GType::Text;
        if (text)
            ix->plainTexts = ix->plainTexts && IsPlainLabel(g->text);
        Boxed b{uint32_t(i), text, 0, 0, 0, 0};
        const bool placed = (text || g->type == GType::Marker || g->type == GType::Polyline);
        // Other types, and items with no points or a non-finite coordinate, are listed as always
        // visited instead of being dropped.
        if (placed && BoxOf(*g, &b, &zmin, &zmax))
            items.push_back(b);
        else
            (text ? ix->texts : ix->shapes).always.push_back(uint32_t(i));
    }
    if (!items.empty()) {
        SizeGrid(*ix, items);
        ix->z0 = zmin;
        ix->z1 = zmax;
        Fill(*ix, ix->shapes, items, false);
        Fill(*ix, ix->texts, items, true);
    }
    return ix;
}

// The range an affine coordinate takes over a box.
void Range(const PixelAxis& a, double x0, double x1, double y0, double y1, double z0, double z1, double* lo,
           double* hi)
{
    *lo = *hi = a.c;
    // Each axis contributes on its own, and a negative factor swaps its ends: -2 over 1 to 3 adds
    // -6 to lo and -2 to hi.
    auto add = [&](double k, double from, double to) {
        *lo += std::min(k * from, k * to);
        *hi += std::max(k * from, k * to);
    };
    add(a.x, x0, x1);
    add(a.y, y0, y1);
    add(a.z, z0, z1);
}

} // namespace

// Null means there is no index to use for this call. A returned pointer is owned by the segment
// and lasts only until a later call rebuilds the index.
const SpatialIndex* IndexFor(const Segment* seg, const PixelAxis& px, const PixelAxis& py, const QRectF& area)
{
    const SpatialIndex* old = seg->index.get();
    // The size comparison notices added or removed items by itself; a change that keeps the count
    // shows only through indexStale.
    if (old && !seg->indexStale && old->contentsSize == seg->contents.size())
        return old;
    // The first request only leaves a mark, so a segment asked for once never pays for a build.
    if (!old && !seg->indexAsked) {
        seg->indexAsked = true;
        return nullptr;
    }
    if (old && old->cols > 0) {
        double left, right, top, bottom;
        Range(px, old->allX0, old->allX1, old->allY0, old->allY1, old->z0, old->z1, &left, &right);
        Range(py, old->allX0, old->allX1, old->allY0, old->allY1, old->z0, old->z1, &top, &bottom);
        if (left >= area.left() && right <= area.right() && top >= area.top() && bottom <= area.bottom())
            return nullptr; // an edit in a view of everything: no new index until a view of part
    }
    seg->index = Build(seg);
    seg->indexStale = false;
    return seg->index.get();
}

// An estimate from summed single-letter advances, cached for one font key at a time. Call it only
// when plainTexts is set, as a character beyond the table would be read out of bounds.
double WidestLabel(const Segment* seg, const SpatialIndex& ix, const QFont& font, const QString& fontKey)
{
    if (ix.widestFont == fontKey)
        return ix.widest;
    const QFontMetricsF fm(font);
    // every letter a plain label may hold
    std::vector<double> advance(0x250);
    for (ushort c = 0x20; c < 0x250; ++c)
        advance[c] = std::max(0.0, fm.horizontalAdvance(QChar(c)));
    double widest = 0;
    for (Key k : seg->contents)
        if (const Geom* g = GeomOf(k); g && g->type == GType::Text) {
            double sum = 0;
            for (QChar c : g->text)
                sum += advance[c.unicode()];
            widest = std::max(widest, sum);
        }
    // The margin covers what the sum of single letters misses: a sum of 100 is returned as 112.
    ix.widest = widest * 1.1 + 2;
    ix.widestFont = fontKey;
    return ix.widest;
}

// Returns false with out empty when every cell is in view, so the caller has to go through all
// contents itself. On true, out holds each candidate once, in ascending position; items are chosen
// by cell and not tested one by one.
bool ItemsInView(const SpatialIndex& ix, const SpatialIndex::Kind& kind, const PixelAxis& px, const PixelAxis& py,
                 const QRectF& area, std::vector<uint32_t>* out)
{
    out->clear();
    const size_t cells = size_t(ix.cols) * size_t(ix.rows);
    // the segment's items by position, to give them back in their order
    std::vector<uint64_t> seen((ix.contentsSize + 63) / 64, 0);
    // Position 70 is bit 6 of word 1. An item listed in several cells sets the same bit again,
    // which removes duplicates.
    auto mark = [&](uint32_t pos) { seen[pos / 64] |= uint64_t(1) << (pos % 64); };
    size_t inView = 0;
    // a cell a little larger than itself: an item on its edge may round
    // either way, in the float of its point and in the sums below
    const double padW = ix.cellW * 0.01, padH = ix.cellH * 0.01;
    for (int r = 0; r < ix.rows; ++r) {
        // CellSpan clamps far-off items into the border cells, so those cells must reach out to
        // the all bounds or such items would vanish from view.
        const double y0 = r == 0 ? std::min(ix.allY0, ix.y0) - padH : ix.y0 + r * ix.cellH - padH;
        const double y1 = r == ix.rows - 1 ? std::max(ix.allY1, ix.y0 + ix.rows * ix.cellH) + padH
                                           : ix.y0 + (r + 1) * ix.cellH + padH;
        for (int c = 0; c < ix.cols; ++c) {
            const double x0 = c == 0 ? std::min(ix.allX0, ix.x0) - padW : ix.x0 + c * ix.cellW - padW;
            const double x1 = c == ix.cols - 1 ? std::max(ix.allX1, ix.x0 + ix.cols * ix.cellW) + padW
                                               : ix.x0 + (c + 1) * ix.cellW + padW;
            double left, right, top, bottom;
            Range(px, x0, x1, y0, y1, ix.z0, ix.z1, &left, &right);
            Range(py, x0, x1, y0, y1, ix.z0, ix.z1, &top, &bottom);
            if (!(right >= area.left() && left <= area.right() && bottom >= area.top() && top <= area.bottom()))
                continue;
            ++inView;
            const size_t cell = size_t(r) * ix.cols + c;
            for (uint32_t i = kind.start[cell]; i < kind.start[cell + 1]; ++i)
                mark(kind.items[i]);
        }
    }
    if (inView == cells)
        return false;
    // Added only after the full-view test, since these items belong to no cell and say nothing
    // about what is visible.
    for (uint32_t pos : kind.always)
        mark(pos);
    // Each step takes the lowest set bit and clears it, so a word of binary 1010 yields 1 and then
    // 3.
    for (size_t word = 0; word < seen.size(); ++word)
        for (uint64_t bits = seen[word]; bits; bits &= bits - 1)
            out->push_back(uint32_t(word * 64 + size_t(__builtin_ctzll(bits))));
    return true;
}

} // namespace hk::detail
