// Bringing a fetched field onto the lines of the field being rendered.
#pragma once

#include "image_ref.h"
#include "tempix_image.h"

// TapeSim: line i takes line i + 1; the last line stays.
void ShiftUpOneLine(TempixImage& field);

// Fills `out` (the field's size) with lines that lie between two lines of
// the field: lines i and i + 1 when the field is the top field (its lines sit
// above the rendered ones), lines i - 1 and i otherwise. Averages the two
// lines, or with enhancement runs a six-line filter centred on them. Alpha is
// 0 except where a line is copied whole.
void InterpolateField(const TempixImage& field, bool fieldIsTop, bool enhance, TempixImage& out);
// Line y of that picture alone, `width` pixels (at most the field's width).
void InterpolateLine(const TempixImage& field, bool fieldIsTop, bool enhance, int32_t y, uint8_t* out,
                     int32_t width);
// The same into any picture, such as the output itself when the field is
// all that makes it: only its rows and columns that the field covers are
// written.
void InterpolateField(const TempixImage& field, bool fieldIsTop, bool enhance, const ImageRef& out);

// "Interpolate All": softens a field that needs no interpolation as much as
// an interpolated one, top to bottom, each line from the already softened
// line above, itself three times and the line below.
void SmoothField(TempixImage& field);
