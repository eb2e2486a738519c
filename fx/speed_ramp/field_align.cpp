#include "field_align.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pixel_math.h"

void ShiftUpOneLine(TempixImage& field) {
    for (int32_t y = 0; y + 1 < field.height; y++)
        std::memcpy(field.Row(y), field.Row(y + 1), static_cast<size_t>(field.rowBytes));
}

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Every byte of a line at once (blue, green, red and alpha alike), then the
// alpha bytes cleared: alpha is not part of the interpolation.
void ClearAlpha(uint8_t* out, int32_t width) {
    for (int32_t x = 0; x < width; x++) out[4 * x + 3] = 0;
}

TEMPIX_PIXEL_LOOP
// A pixel at a time as one 32-bit word, so that alpha is cleared by a mask
// in the same step: (a + b) / 2 rounded down, per byte, is the bits both
// bytes have plus half of those only one has; the halving is masked to each
// byte's own seven low bits, so nothing moves from one byte into the next,
// and the sum of the two parts stays below 256.
void AverageLines(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t width) {
    for (int32_t x = 0; x < width; x++) {
        uint32_t pa, pb;
        std::memcpy(&pa, a + 4 * x, 4);
        std::memcpy(&pb, b + 4 * x, 4);
        const uint32_t average = (pa & pb) + (((pa ^ pb) >> 1) & 0x7f7f7f7fu);
        const uint32_t noAlpha = average & 0x00ffffffu;  // alpha: the fourth byte, the top of a little-endian word
        std::memcpy(out + 4 * x, &noAlpha, 4);
    }
}

// Six lines around the gap, the upper middle line weighted 147 and the lower
// 146; the weights add up to 255. The sum is divided by 255 toward zero and
// clamped to 0 .. 255: a negative sum gives 0 whichever way it is rounded, and
// one of 255 * 255 or more gives 255, so the sum is clamped to 0 .. 65025
// first and the division done on what is left.
TEMPIX_PIXEL_LOOP
void FilterLines(const uint8_t* const l[6], uint8_t* out, int32_t width) {
    const uint8_t* l0 = l[0];
    const uint8_t* l1 = l[1];
    const uint8_t* l2 = l[2];
    const uint8_t* l3 = l[3];
    const uint8_t* l4 = l[4];
    const uint8_t* l5 = l[5];
    const int32_t bytes = 4 * width;
    for (int32_t i = 0; i < bytes; i++) {
        const int32_t sum = 29 * (l0[i] + l5[i]) - 48 * (l1[i] + l4[i]) + 147 * l2[i] + 146 * l3[i];
        const int32_t clamped = std::min(std::max(sum, 0), 255 * 255);
        out[i] = static_cast<uint8_t>(DivideBy255(static_cast<uint32_t>(clamped)));
    }
    ClearAlpha(out, width);
}

}  // namespace

void InterpolateField(const TempixImage& field, bool fieldIsTop, bool enhance, TempixImage& out) {
    InterpolateField(field, fieldIsTop, enhance, ImageRef(out.pixels.data(), out.width, out.height, out.rowBytes));
}

void InterpolateLine(const TempixImage& field, bool fieldIsTop, bool enhance, int32_t y, uint8_t* out,
                     int32_t width) {
    const int32_t last = field.height - 1;
    // The gap between `upper` and upper + 1.
    const int32_t upper = fieldIsTop ? y : y - 1;
    const int32_t a = Clamp(upper, 0, last), b = Clamp(upper + 1, 0, last);
    if (!enhance) {
        if (a == b) std::memcpy(out, field.Row(a), static_cast<size_t>(width) * 4);
        else AverageLines(field.Row(a), field.Row(b), out, width);
        return;
    }
    const uint8_t* lines[6];
    for (int32_t t = 0; t < 6; t++) lines[t] = field.Row(Clamp(upper - 2 + t, 0, last));
    FilterLines(lines, out, width);
}

void InterpolateField(const TempixImage& field, bool fieldIsTop, bool enhance, const ImageRef& out) {
    const int32_t width = std::min(field.width, out.width);
    for (int32_t y = 0; y < field.height && y < out.height; y++)
        InterpolateLine(field, fieldIsTop, enhance, y, out.Row(y), width);
}

TEMPIX_PIXEL_LOOP
void SmoothField(TempixImage& field) {
    if (field.height < 1) return;
    // The line above is read as it was smoothed, the current line as it was
    // fetched: keep a copy of it while it is overwritten.
    std::vector<uint8_t> current(static_cast<size_t>(field.width) * 4);
    for (int32_t y = 0; y < field.height; y++) {
        uint8_t* line = field.Row(y);
        std::memcpy(current.data(), line, current.size());
        const uint8_t* above = y > 0 ? field.Row(y - 1) : current.data();
        const uint8_t* below = y + 1 < field.height ? field.Row(y + 1) : current.data();
        for (int32_t x = 0; x < field.width * 4; x += 4)
            for (int32_t c = 0; c < 3; c++)
                line[x + c] = static_cast<uint8_t>(
                    DivideBy255((3 * current[x + c] + above[x + c] + below[x + c]) * 51));
    }
}
