#pragma once

// Marker strokes along a pixel row or column written straight into the
// picture; not for use outside platform/graphics. A map of many points is
// mostly short plus strokes, and the raster engine's cosmetic pen spends far
// longer setting up each of them than setting its few pixels.

#include <QLineF>

#include <vector>

class QPainter;

namespace hk::detail {

// Sets, for each stroke of `lines` that runs exactly along a row or column
// well inside the picture, the pixels the painter's cosmetic pen would set
// for it, and leaves the other strokes in `lines`, in their order, for the
// painter to draw. The painter must be plain enough that the result is the
// same as its own: a QImage of 32-bit pixels, not shared, no clip, no
// antialiasing, full opacity, an opaque solid square-capped cosmetic pen,
// source-over, at most a translation. Otherwise nothing is drawn here.
void DrawAxisStrokes(QPainter& painter, std::vector<QLineF>& lines);

} // namespace hk::detail
