#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "motion_adaptive.h"
#include "tempix_test_support.h"

namespace {

using tempix_test::Grey;
using tempix_test::MakeImage;
using tempix_test::Pixel;

uint8_t At(const TempixImage& mask, int x, int y) { return mask.Row(y)[x]; }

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
    EXPECT_EQ(At(*mask, 0, 0), 16 * 255 / 32);  // 127: not counted as moving
    EXPECT_EQ(At(*mask, 1, 0), 17 * 255 / 32);  // 135
    EXPECT_EQ(At(*mask, 2, 0), 255);
    EXPECT_EQ(At(*mask, 3, 0), 0);
    EXPECT_EQ(moving, 2);

    // "Diff" 0 acts as 1: any difference saturates.
    TempixImagePtr strict = Mask(4, 1, 99);
    MotionMask(*earlier, *later, 0, *strict, &moving);
    EXPECT_EQ(At(*strict, 0, 0), 255);
    EXPECT_EQ(At(*strict, 3, 0), 0);
}

TEST(MotionMask, StaticNeighboursGiveAnEmptyMask) {
    TempixImagePtr still = MakeImage(8, 5, [](int x, int y) { return Grey(x * 20 + y); });
    int64_t moving = -1;
    TempixImagePtr mask = Mask(8, 5, 99);
    MotionMask(*still, *still, 32, *mask, &moving);
    EXPECT_EQ(moving, 0);
    for (uint8_t v : mask->pixels) EXPECT_EQ(v, 0);
}

TEST(MotionMask, MedianMatchesSortingAndRemovesSpecks) {
    TempixImagePtr mask = Mask(9, 7);
    mask->Row(3)[4] = 255;  // a lone speck
    mask->Row(2)[0] = 255;  // the first column is kept as it is
    MedianMask(*mask);
    EXPECT_EQ(At(*mask, 4, 3), 0);
    EXPECT_EQ(At(*mask, 0, 2), 255);

    std::mt19937 random(7);
    TempixImagePtr noise = Mask(12, 9);
    for (auto& v : noise->pixels) v = static_cast<uint8_t>(random());
    TempixImage original = *noise;
    MedianMask(*noise);
    for (int y = 0; y < 9; y++)
        for (int x = 1; x < 12; x++) {
            std::vector<uint8_t> window;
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
    for (uint8_t v : flat->pixels) EXPECT_EQ(v, 200);
}

TEST(MotionMask, DilationAndBlurMatchPlainWindowsOnNoise) {
    std::mt19937 random(5);
    for (int smooth : {1, 2, 5, 32}) {
        TempixImagePtr mask = Mask(23, 13);
        for (auto& v : mask->pixels) v = static_cast<uint8_t>(random() % 4 == 0 ? random() : 0);
        const TempixImage original = *mask;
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
    EXPECT_EQ(p[8], (128 * 200 + 127 * 100) / 255);
}

}  // namespace
