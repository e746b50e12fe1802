#pragma once

// Where the markers, labels and lines of a large segment lie, so that a
// picture showing part of it visits only what can touch that part; not for
// use outside platform/graphics. The index only narrows the items a walk
// visits: each item still goes through the drawing's own test of whether it
// shows, so what is drawn, and in which order, stays the same.

#include "platform/graphics/KitState.h"

#include <QFont>
#include <QRectF>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace hk::detail {

// Segments with fewer items are walked whole: the index would not pay.
constexpr size_t kIndexMinItems = 1000;

// One pixel coordinate as an affine function of a point in the segment's own
// frame, as an orthographic view gives it.
struct PixelAxis
{
    double x = 0, y = 0, z = 0, c = 0;
};

struct SpatialIndex
{
    // A grid over the items' x and y in the segment's frame, sized by where
    // most of them lie; the cells along its border reach out to the box of
    // all of them. Their z only widens what a cell may cover in a tilted view.
    double x0 = 0, y0 = 0, cellW = 1, cellH = 1, z0 = 0, z1 = 0;
    double allX0 = 0, allY0 = 0, allX1 = 0, allY1 = 0;
    int cols = 0, rows = 0;
    struct Kind
    {
        std::vector<uint32_t> start; // each cell's first entry in items; cols * rows + 1
        std::vector<uint32_t> items; // positions in the segment's contents
        // visited whatever the view: items of no small place (faces, images,
        // includes, lines across much of the grid, points that are not numbers)
        std::vector<uint32_t> always;
    };
    Kind shapes; // everything but labels
    Kind texts;
    std::array<uint32_t, 12> perType{}; // items of each GType, indexed or not
    // whether every label is one line of Latin letters, whose width the
    // advances of its letters then bound
    bool plainTexts = true;
    size_t contentsSize = 0;
    // the widest label of the segment in the font last asked for
    mutable QString widestFont;
    mutable double widest = 0;
};

// The width no label of the segment exceeds in the font: the sum of its
// letters' advances with room for kerning. Plain labels only.
double WidestLabel(const Segment* seg, const SpatialIndex& ix, const QFont& font, const QString& fontKey);

// The segment's index for a view of area (pixels), made afresh after a change
// to its contents; none when the index before the change showed the whole
// segment inside area: every item is then walked, as most will show.
const SpatialIndex* IndexFor(const Segment* seg, const PixelAxis& px, const PixelAxis& py, const QRectF& area);

// Positions in contents, in their order, of the items of one kind that may
// show in area (pixels) when their anchor or box lies in it: the items of
// every grid cell whose pixel box meets area, and those visited always.
// False, with out left empty, when every cell meets it: walk them all.
bool ItemsInView(const SpatialIndex& ix, const SpatialIndex::Kind& kind, const PixelAxis& px, const PixelAxis& py,
                 const QRectF& area, std::vector<uint32_t>* out);

} // namespace hk::detail
