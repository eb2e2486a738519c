// The overlay's drawing primitives: one colour, blended by its own alpha,
// into a picture, clipped to the picture's window.
#pragma once

#include <cstdint>

#include "image_ref.h"

// A colour as one 32-bit value whose bytes in memory are blue, green, red,
// alpha, the order of a pixel; the alpha is the opacity of the drawing.
constexpr uint32_t TempixColour(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    return static_cast<uint32_t>(blue) | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(alpha) << 24;
}

// Bottom and right exclusive.
struct TempixRect {
    int32_t top, left, bottom, right;
};

struct TempixPen {
    ImageRef target;
    uint32_t colour;
};

// The pixel the colour makes of a destination pixel: the colour itself when
// opaque, the destination when clear, otherwise each of blue, green and red
// mixed by the opacity, and the larger of the two alphas.
uint32_t PenBlend(uint32_t destination, uint32_t colour);
// PenBlend on a pixel of a picture, in place.
void PenBlendPixel(uint8_t* pixel, uint32_t colour);

void PenFillRect(const TempixPen& pen, const TempixRect& rect);
// The four one-pixel edges of the rectangle.
void PenFrameRect(const TempixPen& pen, const TempixRect& rect);
// Horizontal and vertical runs leave out their larger end; other lines are
// drawn end to end, and clipping them never changes which pixels inside the
// window they draw.
void PenLine(const TempixPen& pen, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
