// The motion-adaptive step: where the two neighbouring fields of the other
// parity agree, the picture is static and the real lines of the later one are
// woven in; where they differ, the interpolated lines stay.
#pragma once

#include <cstdint>

#include "image_ref.h"
#include "tempix_image.h"

// Fills `mask` (one byte a pixel): 0 where earlier and later agree, rising
// to 255 at a difference of `threshold` ("Diff"; 0 acts as 1). `moving`
// receives the count of pixels above 127.
void MotionMask(const TempixImage& earlier, const TempixImage& later, int32_t threshold,
                TempixImage& mask, int64_t* moving);

// 3 x 3 median; edge rows use the nearest row, the first column is kept.
void MedianMask(TempixImage& mask);
// Grows the moving areas: maximum over 2 (smooth / 2) + 1 lines, then over
// 2 smooth + 1 pixels, windows clamped at the edges.
void DilateMask(TempixImage& mask, int32_t smooth);
// Softens the mask's edges with box windows of the same sizes, across first.
void BlurMask(TempixImage& mask, int32_t smooth);

// Per pixel: mask 0 takes the later field's pixel, 255 keeps the
// interpolated one, a mask between mixes blue, green, red (and alpha) as
// (m * interpolated + (255 - m) * later) / 255. Works in place on `interpolated`.
void WeaveByMask(TempixImage& interpolated, const TempixImage& later, const TempixImage& mask);
// The same written into `out` (the output itself when the field is all that
// makes it), rows and columns that it shares with the interpolated picture;
// where the later field or the mask is smaller, the interpolated pixels are
// copied as they are.
void WeaveByMask(const TempixImage& interpolated, const TempixImage& later, const TempixImage& mask,
                 const ImageRef& out);
// The same on the picture that InterpolateField would make of `field`, made
// a line at a time as the weave goes, so that it never passes through memory.
void WeaveInterpolated(const TempixImage& field, bool fieldIsTop, bool enhance, const TempixImage& later,
                       const TempixImage& mask, const ImageRef& out);
