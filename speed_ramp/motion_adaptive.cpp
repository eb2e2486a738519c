#include "motion_adaptive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixel_math.h"

namespace {

// Rows of a neighbour that may be a line shorter than the picture (fields of
// an odd-height frame): the last row stands in for the missing one.
const uint8_t* RowOf(const TempixImage& image, int32_t y) {
    return image.Row(std::min(y, image.height - 1));
}

inline uint8_t Min(uint8_t a, uint8_t b) { return a < b ? a : b; }
inline uint8_t Max(uint8_t a, uint8_t b) { return a > b ? a : b; }
inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) { return Max(Min(a, b), Min(Max(a, b), c)); }

}  // namespace

void MotionMask(const TempixImage& earlier, const TempixImage& later, int32_t threshold,
                TempixImage& mask, int64_t* moving) {
    // Level of a difference d: min(255, d * 255 / t).
    const uint32_t t = threshold < 1 ? 1 : static_cast<uint32_t>(threshold);
    const Divider byThreshold(t > 1 ? t : 2);

    const int32_t width = std::min({mask.width, earlier.width, later.width});
    std::vector<uint8_t> difference(static_cast<size_t>(width) * 4);
    int64_t count = 0;
    for (int32_t y = 0; y < mask.height; y++) {
        const uint8_t* a = RowOf(earlier, y);
        const uint8_t* b = RowOf(later, y);
        uint8_t* m = mask.Row(y);
        // Every byte's difference first, then per pixel the largest of blue,
        // green and red. The luma difference (76 dR + 150 dG + 29 dB) / 255
        // also counts, but its weights add up to 255 so it is never the largest.
        for (int32_t i = 0; i < 4 * width; i++)
            difference[i] = static_cast<uint8_t>(Max(a[i], b[i]) - Min(a[i], b[i]));
        for (int32_t x = 0; x < width; x++) {
            uint32_t pixel;
            std::memcpy(&pixel, difference.data() + 4 * x, 4);
            const uint32_t d = std::max(std::max(pixel & 0xff, (pixel >> 8) & 0xff), (pixel >> 16) & 0xff);
            const uint32_t level = t > 1 ? byThreshold(d * 255) : d * 255;
            m[x] = static_cast<uint8_t>(std::min<uint32_t>(255, level));
        }
        std::fill(m + width, m + mask.width, 0);
        for (int32_t x = 0; x < width; x++) count += m[x] > 127;
    }
    if (moving) *moving = count;
}

// The mask passes work in place, keeping copies of the few rows they still
// need from before they were overwritten.

void MedianMask(TempixImage& mask) {
    const int32_t w = mask.width, h = mask.height;
    if (w < 1 || h < 1) return;
    // Each column of three sorted (low, middle, high); the median of the 3 x 3
    // window is then the median of the largest low, the middle middle and the
    // smallest high of its three columns.
    std::vector<uint8_t> lo(static_cast<size_t>(w) + 1), mid(static_cast<size_t>(w) + 1),
        hi(static_cast<size_t>(w) + 1);
    std::vector<uint8_t> above(mask.Row(0), mask.Row(0) + w), here(above);
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* up = above.data();
        const uint8_t* row = here.data();
        const uint8_t* down = y + 1 < h ? mask.Row(y + 1) : here.data();
        for (int32_t x = 0; x < w; x++) {
            uint8_t a = up[x], b = row[x], c = down[x];
            uint8_t l = Min(a, b), m = Max(a, b);
            lo[x] = Min(l, c);
            hi[x] = Max(m, c);
            mid[x] = Max(l, Min(m, c));
        }
        // The right edge uses its own column again.
        lo[w] = lo[w - 1];
        mid[w] = mid[w - 1];
        hi[w] = hi[w - 1];
        uint8_t* dst = mask.Row(y);
        dst[0] = row[0];
        for (int32_t x = 1; x < w; x++) {
            uint8_t maxLow = Max(Max(lo[x - 1], lo[x]), lo[x + 1]);
            uint8_t minHigh = Min(Min(hi[x - 1], hi[x]), hi[x + 1]);
            uint8_t midMid = Median3(mid[x - 1], mid[x], mid[x + 1]);
            dst[x] = Median3(maxLow, midMid, minHigh);
        }
        above.swap(here);
        if (y + 1 < h) std::memcpy(here.data(), mask.Row(y + 1), static_cast<size_t>(w));
    }
}

void DilateMask(TempixImage& mask, int32_t smooth) {
    if (smooth <= 0) return;
    const int32_t w = mask.width, h = mask.height;
    if (w < 1 || h < 1) return;
    const int32_t rv = smooth / 2, rh = smooth;
    // Down the columns; the rows above the one written are read from a ring
    // of their originals.
    const int32_t ringRows = rv + 1;
    std::vector<uint8_t> ring(static_cast<size_t>(ringRows) * w);
    auto original = [&](int32_t yy) { return ring.data() + static_cast<size_t>(yy % ringRows) * w; };
    for (int32_t y = 0; y < h; y++) {
        uint8_t* dst = mask.Row(y);
        std::memcpy(original(y), dst, static_cast<size_t>(w));
        for (int32_t yy = std::max(0, y - rv); yy < y; yy++) {
            const uint8_t* src = original(yy);
            for (int32_t x = 0; x < w; x++) dst[x] = Max(dst[x], src[x]);
        }
        for (int32_t yy = y + 1; yy <= std::min(h - 1, y + rv); yy++) {
            const uint8_t* src = mask.Row(yy);
            for (int32_t x = 0; x < w; x++) dst[x] = Max(dst[x], src[x]);
        }
    }
    // Along the rows, each padded with its edge values so that the window
    // clamps at the edges without a test per pixel.
    std::vector<uint8_t> padded(static_cast<size_t>(w + 2 * rh));
    for (int32_t y = 0; y < h; y++) {
        uint8_t* dst = mask.Row(y);
        std::fill(padded.begin(), padded.begin() + rh, dst[0]);
        std::memcpy(padded.data() + rh, dst, static_cast<size_t>(w));
        std::fill(padded.begin() + rh + w, padded.end(), dst[w - 1]);
        std::memcpy(dst, padded.data(), static_cast<size_t>(w));
        for (int32_t offset = 1; offset <= 2 * rh; offset++) {
            const uint8_t* shifted = padded.data() + offset;
            for (int32_t x = 0; x < w; x++) dst[x] = Max(dst[x], shifted[x]);
        }
    }
}

void BlurMask(TempixImage& mask, int32_t smooth) {
    if (smooth <= 0) return;
    const int32_t w = mask.width, h = mask.height;
    if (w < 1 || h < 1) return;
    const int32_t rh = smooth, rv = smooth / 2;
    const int32_t wh = 2 * rh + 1, wv = 2 * rv + 1;
    const Divider acrossDivide(static_cast<uint32_t>(wh)), downDivide(static_cast<uint32_t>(wv > 1 ? wv : 2));

    // Across: each row padded with its edge values; window sums as
    // differences of running totals, so that the divisions need not wait
    // for one another.
    std::vector<uint8_t> padded(static_cast<size_t>(w + 2 * rh));
    std::vector<uint32_t> total(static_cast<size_t>(w + 2 * rh + 1));
    for (int32_t y = 0; y < h; y++) {
        uint8_t* row = mask.Row(y);
        std::fill(padded.begin(), padded.begin() + rh, row[0]);
        std::memcpy(padded.data() + rh, row, static_cast<size_t>(w));
        std::fill(padded.begin() + rh + w, padded.end(), row[w - 1]);
        total[0] = 0;
        for (size_t i = 0; i < padded.size(); i++) total[i + 1] = total[i] + padded[i];
        for (int32_t x = 0; x < w; x++) row[x] = static_cast<uint8_t>(acrossDivide(total[x + wh] - total[x]));
    }

    if (wv == 1) return;  // a window of one line leaves the columns as they are

    // Down: the same running sum for every column at once, moved down a row
    // at a time; the column is padded with its end rows. The row leaving the
    // window has been overwritten by then, so its original comes from a ring.
    const int32_t ringRows = rv + 1;
    std::vector<uint8_t> ring(static_cast<size_t>(ringRows) * w);
    auto original = [&](int32_t yy) { return ring.data() + static_cast<size_t>(yy % ringRows) * w; };
    std::vector<uint32_t> sums(static_cast<size_t>(w), 0);
    for (int32_t y = -rv; y <= rv; y++) {
        const uint8_t* r = mask.Row(std::min(h - 1, std::max(0, y)));
        for (int32_t x = 0; x < w; x++) sums[x] += r[x];
    }
    for (int32_t y = 0; y < h; y++) {
        uint8_t* dst = mask.Row(y);
        std::memcpy(original(y), dst, static_cast<size_t>(w));
        for (int32_t x = 0; x < w; x++) dst[x] = static_cast<uint8_t>(downDivide(sums[x]));
        if (y + 1 < h) {
            const uint8_t* enter = mask.Row(std::min(h - 1, y + rv + 1));
            const uint8_t* leave = original(std::max(0, y - rv));
            for (int32_t x = 0; x < w; x++) sums[x] = sums[x] + enter[x] - leave[x];
        }
    }
}

void WeaveByMask(TempixImage& interpolated, const TempixImage& later, const TempixImage& mask) {
    const int32_t width = std::min({interpolated.width, later.width, mask.width});
    const int32_t height = std::min(interpolated.height, mask.height);
    std::vector<uint8_t> weight(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; y++) {
        uint8_t* d = interpolated.Row(y);
        const uint8_t* s = RowOf(later, y);
        const uint8_t* m = mask.Row(y);
        // The mask spread over the four bytes of each pixel, then every byte
        // mixed alike: 0 gives the later pixel exactly and 255 the
        // interpolated one, alpha included.
        for (int32_t x = 0; x < width; x++) {
            const uint32_t spread = m[x] * 0x01010101u;
            std::memcpy(weight.data() + 4 * x, &spread, 4);
        }
        for (int32_t i = 0; i < 4 * width; i++) {
            const uint16_t k = weight[i];
            d[i] = static_cast<uint8_t>(DivideBy255Narrow(static_cast<uint16_t>(k * d[i] + (255 - k) * s[i])));
        }
    }
}
