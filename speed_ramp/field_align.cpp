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

void AverageLines(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t width) {
    const int32_t bytes = 4 * width;
    for (int32_t i = 0; i < bytes; i++) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
    ClearAlpha(out, width);
}

// Six lines around the gap, the upper middle line weighted 147 and the lower
// 146; the weights add up to 255. The sum is divided by 255 toward zero and
// clamped to 0 .. 255.
//
// The sum needs 18 bits, but 16-bit steps let the compiler work on twice as
// many bytes at once, so it is carried as 256 h + lo:
//   sum = 128 m + r, with m = l2 + l3 and r = 18 m + 29 (l0 + l5) - 48 (l1 + l4) + l2;
//   128 m = 256 (m >> 1) + 128 (m & 1), so sum = 256 a + b with both in 16 bits;
//   b = 256 (b >> 8) + (b & 255), so h = a + (b >> 8) and lo = b & 255;
//   sum / 255 = h + (h + lo) / 255 (as 256 h = 255 h + h), rounded down;
// a negative sum clamps to 0 either way, so rounding down serves for toward zero.
void FilterLines(const uint8_t* const l[6], uint8_t* out, int32_t width) {
    const int32_t bytes = 4 * width;
    for (int32_t i = 0; i < bytes; i++) {
        const int16_t m = static_cast<int16_t>(l[2][i] + l[3][i]);
        const int16_t outer = static_cast<int16_t>(l[0][i] + l[5][i]);
        const int16_t inner = static_cast<int16_t>(l[1][i] + l[4][i]);
        const int16_t a = static_cast<int16_t>(m >> 1);
        const int16_t b = static_cast<int16_t>(((m & 1) << 7) + 18 * m + 29 * outer + l[2][i] - 48 * inner);
        const int16_t h = static_cast<int16_t>(a + (b >> 8));
        const int16_t lo = static_cast<int16_t>(b & 255);
        // (h + lo) / 255 rounded down, h + lo >= -96: shifted up by 255 to divide.
        int16_t q = static_cast<int16_t>(h + DivideBy255Narrow(static_cast<uint16_t>(h + lo + 255)) - 1);
        q = q < 0 ? 0 : (q > 255 ? 255 : q);
        out[i] = static_cast<uint8_t>(q);
    }
    ClearAlpha(out, width);
}

}  // namespace

void InterpolateField(const TempixImage& field, bool fieldIsTop, bool enhance, TempixImage& out) {
    const int32_t last = field.height - 1;
    const int32_t width = std::min(field.width, out.width);
    for (int32_t y = 0; y < field.height && y < out.height; y++) {
        // The gap between `upper` and upper + 1.
        int32_t upper = fieldIsTop ? y : y - 1;
        int32_t a = Clamp(upper, 0, last), b = Clamp(upper + 1, 0, last);
        uint8_t* dst = out.Row(y);
        if (!enhance) {
            if (a == b) std::memcpy(dst, field.Row(a), static_cast<size_t>(width) * 4);
            else AverageLines(field.Row(a), field.Row(b), dst, width);
            continue;
        }
        const uint8_t* lines[6];
        for (int32_t t = 0; t < 6; t++) lines[t] = field.Row(Clamp(upper - 2 + t, 0, last));
        FilterLines(lines, dst, width);
    }
}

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
