/*
 * Tests the motion-adaptive stages on small pictures. MotionMask turns the largest colour
 * difference between two fields into a one-byte-per-pixel level and counts the moving pixels.
 * MedianMask, DilateMask and BlurMask then clean and widen that mask, and WeaveByMask or
 * WeaveInterpolated mix an interpolated field with the later field according to it. Most checks
 * compare the result with a plain reference loop written beside them, so each filter's rounding
 * and edge handling is pinned down exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "field_align.h"
#include "motion_adaptive.h"
#include "tempix_test_support.h"

namespace {

using tempix_test::Grey;
using tempix_test::MakeImage;
using tempix_test::Pixel;

uint8_t At(const TempixImage& mask, int x, int y) { return mask.Row(y)[x]; }

// Masks have one byte per pixel; tests fill them with 99 so that an unwritten byte can be told
// apart from a written zero.
TempixImagePtr Mask(int w, int h, uint8_t value = 0) {
    TempixImagePtr m = TempixImage::Make(w, h, 1);
    std::fill(m->pixels.begin(), m->pixels.end(), value);
    return m;
}

TEST(MotionMask, LevelsFromTheLargestDifference) {
    TempixImagePtr earlier = MakeImage(4, 1, [](int, int) { return Grey(100); });
    // Red differs by 16, 17, 40 and nothing in the four pixels.
    TempixImagePtr later = MakeImage(4, 1, [](int x, int) {
        const int d[] = {16, 17, 40, 0};
        return Pixel{100, 100, static_cast<uint8_t>(100 + d[x]), 255};
    });
    int64_t moving = -1;
    TempixImagePtr mask = Mask(4, 1, 99);
    MotionMask(*earlier, *later, 32, *mask, &moving);
    ASSERT_EQ(mask->bytesPerPixel, 1);
    // 16 * 255 = 4080, and 4080 / 32 truncates to 127, which is not above 127, so only pixels 1
    // and 2 count as moving.
    EXPECT_EQ(At(*mask, 0, 0), 16 * 255 / 32);  // 127: not counted as moving
    EXPECT_EQ(At(*mask, 1, 0), 17 * 255 / 32);  // 135
    EXPECT_EQ(At(*mask, 2, 0), 255);
    EXPECT_EQ(At(*mask, 3, 0), 0);
    EXPECT_EQ(moving, 2);

    // "Diff" 0 acts as 1: any difference saturates.
    TempixImagePtr strict = Mask(4, 1, 99);
    // With threshold 0 the divisor is 1, so 16 * 255 is far past 255 and saturates.
    MotionMask(*earlier, *later, 0, *strict, &moving);
    EXPECT_EQ(At(*strict, 0, 0), 255);
    EXPECT_EQ(At(*strict, 3, 0), 0);
}

TEST(MotionMask, EveryDifferenceAtEveryThresholdMatchesTheTable) {
    // Pixel x differs by x in one channel (blue, green, red in turn) and by
    // less in the others: the level is L[x] = min(255, x * 255 / t).
    TempixImagePtr earlier = MakeImage(256, 3, [](int, int) { return Grey(0, 9); });
    // The later rows' alpha (200, 0, 77) differs from the earlier 9, yet the expected level
    // depends on x alone, so the alpha difference is not counted.
    TempixImagePtr later = MakeImage(256, 3, [](int x, int y) {
        const uint8_t d = static_cast<uint8_t>(x), less = static_cast<uint8_t>(x / 3);
        return y == 0 ? Pixel{d, less, less, 200} : y == 1 ? Pixel{less, d, less, 0} : Pixel{less, less, d, 77};
    });
    // Large thresholds such as 65793 and 70000 leave every level at 0, since 255 * 255 / t
    // truncates to 0; thresholds 0 and 1 both divide by 1.
    for (int threshold : {0, 1, 2, 3, 7, 32, 63, 64, 200, 255, 256, 257, 1000, 65793, 70000}) {
        TempixImagePtr mask = Mask(256, 3, 99);
        int64_t moving = 0;
        MotionMask(*earlier, *later, threshold, *mask, &moving);
        const int64_t t = std::max(threshold, 1);
        int64_t expectedMoving = 0;
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 256; x++) {
                // Integer division as in the code: for t = 64 and x = 33, 33 * 255 / 64 = 131,
                // which counts as moving.
                const int64_t level = std::min<int64_t>(255, x * 255 / t);
                expectedMoving += level > 127;
                ASSERT_EQ(At(*mask, x, y), level) << "t " << threshold << " d " << x;
            }
        EXPECT_EQ(moving, expectedMoving) << "t " << threshold;
    }
}

TEST(MotionMask, StaticNeighboursGiveAnEmptyMask) {
    TempixImagePtr still = MakeImage(8, 5, [](int x, int y) { return Grey(x * 20 + y); });
    int64_t moving = -1;
    TempixImagePtr mask = Mask(8, 5, 99);
    // Comparing a picture with itself gives no difference anywhere, so every level and the moving
    // count are 0.
    MotionMask(*still, *still, 32, *mask, &moving);
    EXPECT_EQ(moving, 0);
    for (uint8_t v : mask->pixels) EXPECT_EQ(v, 0);
}

TEST(MotionMask, MedianMatchesSortingAndRemovesSpecks) {
    TempixImagePtr mask = Mask(9, 7);
    mask->Row(3)[4] = 255;  // a lone speck
    // Column 0 is not filtered, so this mark survives, while the lone one at (4, 3) becomes the
    // median 0 of its window.
    mask->Row(2)[0] = 255;  // the first column is kept as it is
    MedianMask(*mask);
    EXPECT_EQ(At(*mask, 4, 3), 0);
    EXPECT_EQ(At(*mask, 0, 2), 255);

    std::mt19937 random(7);
    TempixImagePtr noise = Mask(12, 9);
    for (auto& v : noise->pixels) v = static_cast<uint8_t>(random());
    // A copy of the input, because each window's median must come from the unfiltered values and
    // not from neighbours that have already been filtered.
    TempixImage original = *noise;
    MedianMask(*noise);
    for (int y = 0; y < 9; y++)
        for (int x = 1; x < 12; x++) {
            std::vector<uint8_t> window;
            // Rows are clamped at the top and bottom and columns at the right; the left needs no
            // clamp because x starts at 1.
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    window.push_back(At(original, std::min(11, x + dx), std::clamp(y + dy, 0, 8)));
            std::sort(window.begin(), window.end());
            ASSERT_EQ(At(*noise, x, y), window[4]) << x << "," << y;
        }
}

TEST(MotionMask, DilationGrowsByTheSmoothWindows) {
    TempixImagePtr mask = Mask(11, 11);
    mask->Row(5)[5] = 200;
    // Smooth 2 gives a vertical radius of 2 / 2 = 1 and a horizontal radius of 2, which is a
    // window of 3 lines by 5 pixels that takes the maximum.
    DilateMask(*mask, 2);  // 3 lines by 5 pixels
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 11; x++) {
            bool inside = y >= 4 && y <= 6 && x >= 3 && x <= 7;
            EXPECT_EQ(At(*mask, x, y), inside ? 200 : 0) << x << "," << y;
        }
    TempixImagePtr corner = Mask(6, 6);
    corner->Row(0)[0] = 9;
    DilateMask(*corner, 2);  // windows clamped at the edges
    EXPECT_EQ(At(*corner, 2, 1), 9);
    EXPECT_EQ(At(*corner, 3, 1), 0);
    EXPECT_EQ(At(*corner, 0, 2), 0);
}

TEST(MotionMask, BlurSpreadsAcrossThenDown) {
    TempixImagePtr mask = Mask(11, 11);
    mask->Row(5)[5] = 255;
    BlurMask(*mask, 2);  // 5 pixels across: 51; then 3 lines down: 17
    EXPECT_EQ(At(*mask, 5, 5), 17);
    EXPECT_EQ(At(*mask, 3, 4), 17);
    EXPECT_EQ(At(*mask, 7, 6), 17);
    EXPECT_EQ(At(*mask, 2, 5), 0);
    EXPECT_EQ(At(*mask, 5, 7), 0);
    // Edges are padded with themselves: a flat mask stays flat.
    TempixImagePtr flat = Mask(7, 5, 200);
    BlurMask(*flat, 4);
    // Edges are padded by repeating the border pixel, so each window sums 200 times its width and
    // the division returns exactly 200.
    for (uint8_t v : flat->pixels) EXPECT_EQ(v, 200);
}

TEST(MotionMask, DilationAndBlurMatchPlainWindowsOnNoise) {
    std::mt19937 random(5);
    for (int smooth : {1, 2, 5, 32}) {
        TempixImagePtr mask = Mask(23, 13);
        for (auto& v : mask->pixels) v = static_cast<uint8_t>(random() % 4 == 0 ? random() : 0);
        const TempixImage original = *mask;
        // These are the same radii as DilateMask uses; with smooth 32 the horizontal radius of 32
        // exceeds the 23-pixel width, so most taps clamp onto the edge columns.
        const int rv = smooth / 2, rh = smooth;
        DilateMask(*mask, smooth);
        TempixImage dilated = *mask;
        for (int y = 0; y < 13; y++)
            for (int x = 0; x < 23; x++) {
                uint8_t most = 0;
                for (int yy = std::max(0, y - rv); yy <= std::min(12, y + rv); yy++)
                    for (int xx = std::max(0, x - rh); xx <= std::min(22, x + rh); xx++)
                        most = std::max(most, At(original, xx, yy));
                ASSERT_EQ(At(dilated, x, y), most) << smooth << ": " << x << "," << y;
            }
        BlurMask(*mask, smooth);
        // Across first, rounding down, then down, rounding down; edges padded.
        std::vector<int> across(23 * 13);
        for (int y = 0; y < 13; y++)
            for (int x = 0; x < 23; x++) {
                int sum = 0;
                for (int d = -rh; d <= rh; d++) sum += At(dilated, std::clamp(x + d, 0, 22), y);
                // Each pass truncates on its own, so the reference stores the across result as an
                // integer before the vertical pass.
                across[y * 23 + x] = sum / (2 * rh + 1);
            }
        for (int y = 0; y < 13; y++)
            for (int x = 0; x < 23; x++) {
                int sum = 0;
                for (int d = -rv; d <= rv; d++) sum += across[std::clamp(y + d, 0, 12) * 23 + x];
                ASSERT_EQ(At(*mask, x, y), sum / (2 * rv + 1)) << smooth << ": " << x << "," << y;
            }
    }
}

TEST(MotionMask, WeaveTakesTheLaterFieldWhereStill) {
    TempixImagePtr interpolated = MakeImage(3, 1, [](int, int) { return Grey(200, 0); });
    TempixImagePtr later = MakeImage(3, 1, [](int, int) { return Grey(100, 255); });
    TempixImagePtr mask = Mask(3, 1);
    mask->Row(0)[0] = 0;
    mask->Row(0)[1] = 255;
    mask->Row(0)[2] = 128;
    WeaveByMask(*interpolated, *later, *mask);
    const uint8_t* p = interpolated->Row(0);
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(p[3], 255);  // all four bytes of the later field
    EXPECT_EQ(p[4], 200);
    // Mask value m weights the interpolated byte by m and the later byte by 255 - m: (128 * 200 +
    // 127 * 100) / 255 = 38300 / 255 = 150.
    EXPECT_EQ(p[8], (128 * 200 + 127 * 100) / 255);
}

TEST(MotionMask, WeaveIntoAnotherPictureMatchesInterpolatingThenWeaving) {
    // The weave written elsewhere, and the one that interpolates its lines
    // as it goes, against InterpolateField followed by the in-place weave;
    // the later field and the mask may be smaller than the picture and the
    // output larger or smaller.
    std::mt19937 random(3);
    auto noise = [&](int w, int h) {
        return MakeImage(w, h, [&](int, int) {
            return Pixel{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                         static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
        });
    };
    struct Case {
        int laterW, laterH, maskW, maskH, outW, outH;
    } cases[] = {
        {21, 11, 21, 11, 21, 11},  // all one size
        {17, 10, 19, 8, 21, 11},   // later and mask short of the picture
        {21, 11, 21, 11, 25, 14},  // output larger: only the picture's area is written
        {21, 11, 21, 11, 12, 5},   // output smaller
    };
    for (const Case& c : cases)
        for (bool top : {true, false})
            for (bool enhance : {false, true}) {
                TempixImagePtr field = noise(21, 11), later = noise(c.laterW, c.laterH);
                TempixImagePtr mask = Mask(c.maskW, c.maskH);
                // About a third of the mask is forced to 0, so every case has pixels that take the
                // later field alone.
                for (auto& v : mask->pixels) v = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
                TempixImagePtr expected = TempixImage::Make(21, 11);
                InterpolateField(*field, top, enhance, *expected);
                WeaveByMask(*expected, *later, *mask);

                for (bool fused : {false, true}) {
                    // Filled with 55 so that any byte the weave writes outside the 21 by 11
                    // picture would show.
                    std::vector<uint8_t> out(static_cast<size_t>(c.outW) * c.outH * 4, 55);
                    ImageRef view(out.data(), c.outW, c.outH);
                    if (fused) {
                        WeaveInterpolated(*field, top, enhance, *later, *mask, view);
                    } else {
                        TempixImagePtr interpolated = TempixImage::Make(21, 11);
                        InterpolateField(*field, top, enhance, *interpolated);
                        WeaveByMask(*interpolated, *later, *mask, view);
                    }
                    for (int y = 0; y < c.outH; y++)
                        for (int i = 0; i < 4 * c.outW; i++) {
                            // Inside the picture both paths must match the reference byte for
                            // byte; outside it the output keeps its 55.
                            const int want = y < 11 && i < 4 * 21 ? expected->Row(y)[i] : 55;
                            ASSERT_EQ(out[static_cast<size_t>(y) * c.outW * 4 + i], want)
                                << "case " << (&c - cases) << " top " << top << " enhance " << enhance
                                << " fused " << fused << " at " << i / 4 << "," << y;
                        }
                }
            }
}

}  // namespace
