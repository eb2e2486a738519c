// Where a patch goes and where it comes from, in pixels: the target
// rectangle from the "Target" parameter, the source area displaced and
// scaled from it, and the feathers around both.
#pragma once

#include <cstdint>

#include "zoom.h"

// The source area in pixels, edges as reals: x0, y0 the top left, x1, y1
// the bottom right (exclusive).
struct SourceArea {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The "Target" rectangle (x0, y0, x1, y1 as fractions of the picture, 0 at
// its centre) in pixels of a width x height picture, corners put in order.
// Coordinates are first limited to a picture's width or height beyond the
// centre (half a picture past each edge): the host does not limit them, and
// a huge value must not overflow the conversion.
ZoomRect target_in_pixels(const double target[4], int32_t width, int32_t height);

// How much the source area is smaller than the target on each side for a
// scale (Size / 100): (w * scale - w) / 2, in single precision as the
// scale is kept.
struct SizeChange {
    float hx = 0, hy = 0;
};
SizeChange size_change(const ZoomRect& target, float scale);

// The target moved by (-dx, +dy) and shrunk by the size change: positive dx
// takes the source from the left, positive dy from below.
SourceArea source_area(const ZoomRect& target, SizeChange change, double dx, double dy);

// The whole pixels the source area touches: floor of its top left, ceiling
// of its bottom right.
ZoomRect source_pixels(const SourceArea& s);

int64_t area_of(const ZoomRect& r);

// The feather in pixels around the target, across and down.
struct Feathers {
    int32_t h = 0, v = 0;
};
// `feather` pixels across and down (down halved on fields); with an ellipse
// the feather grows along the longer axis of the target. Only for targets
// of non-zero area.
Feathers patch_feathers(int32_t feather, bool ellipse, bool fields, const ZoomRect& target);
