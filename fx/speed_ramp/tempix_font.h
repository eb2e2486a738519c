// The overlay's bitmap font: sixteen glyphs, the figures and the signs of a
// time code and of the play-order buttons, in 11 x 15 cells.
#pragma once

#include <cstdint>

#include "image_ref.h"

struct TempixFont {
    const uint8_t* strip;  // `height` rows of `stride` bytes: 0 no ink, 255 ink
    int32_t stride;        // bytes from one row of the strip to the next
    int32_t height;        // rows of a glyph
    int32_t width;         // columns of a glyph, and the advance
    int32_t count;         // glyphs in the strip
    const char* map;       // glyph i draws character i of the map
};

// Glyph i occupies columns 11 i .. 11 i + 10 of every row; the baseline is
// row 11, and the descenders of ';' and ',' reach row 14.
extern const TempixFont kTempixFont;

// Draws the character with its top-left corner at (x, y), blending the colour
// into the inked pixels. A character the font lacks, or one that would not lie
// wholly inside the picture with a pixel to spare right and below, draws nothing.
void FontDrawChar(const ImageRef& target, int32_t x, int32_t y, char character, uint32_t colour);
// The characters one after the other, 11 pixels apart, drawn or not.
void FontDrawText(const ImageRef& target, int32_t x, int32_t y, const char* text, uint32_t colour);
int32_t FontTextWidth(const char* text);
