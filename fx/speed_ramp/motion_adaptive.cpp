#include "motion_adaptive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "field_align.h"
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

TEMPIX_PIXEL_LOOP
void MotionMask(const TempixImage& earlier, const TempixImage& later, int32_t threshold,
                TempixImage& mask, int64_t* moving) {
    // Level of a difference d: min(255, d * 255 / t). A difference of t or
    // more gives 255, so d is capped at t first; the division is a multiply by
    // scale = ceil(255 * 2^24 / t) = (255 * 2^24 + e) / t, 0 <= e < t, whose
    // excess d e / (t 2^24) stays below 1 / t while d e < 2^24 (d <= 255, so
    // for any t up to 65793; beyond, every level is 0 either way) and so never
    // reaches the next whole number; d * scale <= 255 * 2^24 + 255 keeps every
    // step in 32 bits.
    const uint32_t t = threshold < 1 ? 1 : static_cast<uint32_t>(threshold);
    const uint32_t scale = static_cast<uint32_t>(((uint64_t{255} << 24) + t - 1) / t);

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
        int32_t rowCount = 0;
        for (int32_t x = 0; x < width; x++) {
            uint32_t pixel;
            std::memcpy(&pixel, difference.data() + 4 * x, 4);
            const uint32_t d = std::max(std::max(pixel & 0xff, (pixel >> 8) & 0xff), (pixel >> 16) & 0xff);
            const uint32_t level = (std::min(d, t) * scale) >> 24;
            m[x] = static_cast<uint8_t>(level);
            rowCount += level > 127;
        }
        std::fill(m + width, m + mask.width, 0);
        count += rowCount;
    }
    if (moving) *moving = count;
}

// The mask passes work in place, keeping copies of the few rows they still
// need from before they were overwritten.

TEMPIX_PIXEL_LOOP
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

TEMPIX_PIXEL_LOOP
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
    // clamps at the edges without a test per pixel. The largest of a window
    // of n = 2 rh + 1 bytes is the larger of those of the two windows of k
    // bytes at its ends, k the largest power of two up to n (they overlap,
    // which a maximum does not mind); windows of k bytes come from windows of
    // k / 2 in the same way, so a row takes about log2 n steps, not n.
    const int32_t n = 2 * rh + 1;
    const size_t length = static_cast<size_t>(w + 2 * rh);
    std::vector<uint8_t> windows(length), wider(length);
    for (int32_t y = 0; y < h; y++) {
        uint8_t* dst = mask.Row(y);
        std::fill(windows.begin(), windows.begin() + rh, dst[0]);
        std::memcpy(windows.data() + rh, dst, static_cast<size_t>(w));
        std::fill(windows.begin() + rh + w, windows.end(), dst[w - 1]);
        // windows[x]: the largest of the k bytes from x on.
        int32_t k = 1;
        for (; 2 * k <= n; k *= 2) {
            const uint8_t* narrow = windows.data();
            uint8_t* doubled = wider.data();
            for (size_t x = 0; x + 2 * k <= length; x++) doubled[x] = Max(narrow[x], narrow[x + k]);
            windows.swap(wider);
        }
        const uint8_t* front = windows.data();
        const uint8_t* back = windows.data() + (n - k);
        for (int32_t x = 0; x < w; x++) dst[x] = Max(front[x], back[x]);
    }
}

TEMPIX_PIXEL_LOOP
void BlurMask(TempixImage& mask, int32_t smooth) {
    if (smooth <= 0) return;
    const int32_t w = mask.width, h = mask.height;
    if (w < 1 || h < 1) return;
    const int32_t rh = smooth, rv = smooth / 2;
    const int32_t wh = 2 * rh + 1, wv = 2 * rv + 1;
    const Divider acrossDivide(static_cast<uint32_t>(wh)), downDivide(static_cast<uint32_t>(wv));

    // Across: each row padded with its edge values. The window of wh bytes
    // is cut into blocks of 1, 2, 4, ... bytes by the binary digits of wh,
    // each block's sum taken from a table of the sums of that many bytes at
    // every position, and each table made from the one before by adding
    // neighbours; about 2 log2 wh steps over the row instead of wh, each on
    // many pixels at once (a sum of up to 257 bytes fits 16 bits).
    const size_t length = static_cast<size_t>(w + 2 * rh);
    std::vector<uint16_t> blocks(length), wider(length), sum(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; y++) {
        uint8_t* row = mask.Row(y);
        for (int32_t x = 0; x < rh; x++) blocks[x] = row[0];
        for (int32_t x = 0; x < w; x++) blocks[rh + x] = row[x];
        for (size_t x = rh + w; x < length; x++) blocks[x] = row[w - 1];
        std::fill(sum.begin(), sum.end(), 0);
        // blocks[x]: the sum of the k bytes from x on; sum[x]: that of the
        // `covered` bytes from x on.
        int32_t covered = 0;
        for (int32_t k = 1; k <= wh; k *= 2) {
            if (wh & k) {
                const uint16_t* block = blocks.data() + covered;
                for (int32_t x = 0; x < w; x++) sum[x] = static_cast<uint16_t>(sum[x] + block[x]);
                covered += k;
            }
            if (2 * k > wh) break;
            const uint16_t* narrow = blocks.data();
            uint16_t* doubled = wider.data();
            for (size_t x = 0; x + 2 * k <= length; x++)
                doubled[x] = static_cast<uint16_t>(narrow[x] + narrow[x + k]);
            blocks.swap(wider);
        }
        for (int32_t x = 0; x < w; x++) row[x] = static_cast<uint8_t>(acrossDivide(sum[x]));
    }

    if (wv == 1) return;  // a window of one line leaves the columns as they are

    // Down: the same running sum for every column at once, moved down a row
    // at a time; the column is padded with its end rows. The row leaving the
    // window has been overwritten by then, so its original comes from a ring.
    const int32_t ringRows = rv + 1;
    std::vector<uint8_t> ring(static_cast<size_t>(ringRows) * w);
    auto original = [&](int32_t yy) { return ring.data() + static_cast<size_t>(yy % ringRows) * w; };
    // Sums of up to 257 bytes: 16 bits.
    std::vector<uint16_t> sums(static_cast<size_t>(w), 0);
    for (int32_t y = -rv; y <= rv; y++) {
        const uint8_t* r = mask.Row(std::min(h - 1, std::max(0, y)));
        for (int32_t x = 0; x < w; x++) sums[x] = static_cast<uint16_t>(sums[x] + r[x]);
    }
    for (int32_t y = 0; y < h; y++) {
        uint8_t* dst = mask.Row(y);
        std::memcpy(original(y), dst, static_cast<size_t>(w));
        for (int32_t x = 0; x < w; x++) dst[x] = static_cast<uint8_t>(downDivide(sums[x]));
        if (y + 1 < h) {
            const uint8_t* enter = mask.Row(std::min(h - 1, y + rv + 1));
            const uint8_t* leave = original(std::max(0, y - rv));
            for (int32_t x = 0; x < w; x++) sums[x] = static_cast<uint16_t>(sums[x] + enter[x] - leave[x]);
        }
    }
}

namespace {

// One line of the weave: `woven` pixels of interpolated line p and later
// line s mixed by mask line m into d; `weight` holds 4 * woven bytes.
TEMPIX_PIXEL_LOOP
void WeaveLine(const uint8_t* p, const uint8_t* s, const uint8_t* m, uint8_t* d, int32_t woven,
               uint8_t* weight) {
    // The mask spread over the four bytes of each pixel, then every byte
    // mixed alike: 0 gives the later pixel exactly and 255 the
    // interpolated one, alpha included.
    for (int32_t x = 0; x < woven; x++) {
        const uint32_t spread = m[x] * 0x01010101u;
        std::memcpy(weight + 4 * x, &spread, 4);
    }
    for (int32_t i = 0; i < 4 * woven; i++) {
        const uint16_t k = weight[i];
        d[i] = static_cast<uint8_t>(DivideBy255Narrow(static_cast<uint16_t>(k * p[i] + (255 - k) * s[i])));
    }
}

}  // namespace

void WeaveByMask(TempixImage& interpolated, const TempixImage& later, const TempixImage& mask) {
    WeaveByMask(interpolated, later, mask,
                ImageRef(interpolated.pixels.data(), interpolated.width, interpolated.height, interpolated.rowBytes));
}

void WeaveByMask(const TempixImage& interpolated, const TempixImage& later, const TempixImage& mask,
                 const ImageRef& out) {
    const int32_t width = std::min(interpolated.width, out.width);
    const int32_t height = std::min(interpolated.height, out.height);
    const int32_t woven = std::min({width, later.width, mask.width});
    std::vector<uint8_t> weight(static_cast<size_t>(woven) * 4);
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* p = interpolated.Row(y);
        uint8_t* d = out.Row(y);
        if (y >= mask.height) {
            if (d != p) std::memcpy(d, p, static_cast<size_t>(width) * 4);
            continue;
        }
        WeaveLine(p, RowOf(later, y), mask.Row(y), d, woven, weight.data());
        if (d != p && woven < width)
            std::memcpy(d + 4 * woven, p + 4 * woven, static_cast<size_t>(width - woven) * 4);
    }
}

void WeaveInterpolated(const TempixImage& field, bool fieldIsTop, bool enhance, const TempixImage& later,
                       const TempixImage& mask, const ImageRef& out) {
    const int32_t width = std::min(field.width, out.width);
    const int32_t height = std::min(field.height, out.height);
    const int32_t woven = std::min({width, later.width, mask.width});
    std::vector<uint8_t> line(static_cast<size_t>(width) * 4), weight(static_cast<size_t>(woven) * 4);
    for (int32_t y = 0; y < height; y++) {
        uint8_t* d = out.Row(y);
        if (y >= mask.height) {
            InterpolateLine(field, fieldIsTop, enhance, y, d, width);
            continue;
        }
        InterpolateLine(field, fieldIsTop, enhance, y, line.data(), width);
        WeaveLine(line.data(), RowOf(later, y), mask.Row(y), d, woven, weight.data());
        if (woven < width)
            std::memcpy(d + 4 * woven, line.data() + 4 * woven, static_cast<size_t>(width - woven) * 4);
    }
}
