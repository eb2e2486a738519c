// The matte written into the alpha bytes: rectangles with rounded feathered
// corners, hard and feathered ellipses, and mattes that reach past the
// picture or are too small for their feathers.
#include <gtest/gtest.h>

#include <vector>

#include "matte.h"

namespace {

// A w x h picture whose alpha bytes start at 1, so untouched ones show.
PatchPicturePtr Picture(int w, int h) {
    PatchPicturePtr p = blank_picture(w, h);
    for (int i = 0; i < w * h * 4; i++) p->pixels[i] = 1;
    return p;
}

std::vector<std::vector<int>> Alpha(const PatchPicture& p) {
    std::vector<std::vector<int>> rows(p.height, std::vector<int>(p.width));
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) rows[y][x] = p.Row(y)[x * 4 + 3];
    return rows;
}

using Rows = std::vector<std::vector<int>>;

std::vector<std::vector<int>> Matte(int w, int h, int hf, int vf, bool ellipse) {
    PatchPicturePtr p = Picture(w, h);
    build_matte(*p, ZoomRect{0, 0, h, w}, hf, vf, ellipse);
    return Alpha(*p);
}

// The ellipse inscribed in 4 x 4 with its centre at (2, 2), pixels taken at
// (x, y): (x - 2)^2 / 4 + (y - 2)^2 / 4 <= 1.
const Rows kHardEllipse4 = {{0, 0, 255, 0}, {0, 255, 255, 255}, {255, 255, 255, 255}, {0, 255, 255, 255}};

TEST(SpeckloMatte, RectangleWithFeatherHasRoundedCorners) {
    // 6 x 5, feathers 2: one step out is (1/2)^2 = 1/4 less, 255 * 3/4 =
    // 191; a corner step in both directions 255 * 1/2 = 127.
    const Rows want = {{127, 191, 191, 191, 191, 127},
                       {191, 255, 255, 255, 255, 191},
                       {191, 255, 255, 255, 255, 191},
                       {191, 255, 255, 255, 255, 191},
                       {127, 191, 191, 191, 191, 127}};
    EXPECT_EQ(Matte(6, 5, 2, 2, false), want);
    EXPECT_EQ(Matte(3, 2, 0, 0, false), (Rows{{255, 255, 255}, {255, 255, 255}}));
}

TEST(SpeckloMatte, RectangleSmallerThanItsFeathersTakesTheOuterBand) {
    // Bands overlap: each pixel takes the lower value of the two.
    EXPECT_EQ(Matte(3, 3, 2, 2, false), (Rows{{127, 191, 127}, {191, 255, 191}, {127, 191, 127}}));
    // Two steps of three out in both directions: 255 (1 - 8/9) = 28.3.
    EXPECT_EQ(Matte(2, 2, 3, 3, false), (Rows{{28, 28}, {28, 28}}));
}

TEST(SpeckloMatte, HardEllipseIsEvaluatedAtThePixelWithoutHalfPixelShift) {
    EXPECT_EQ(Matte(4, 4, 0, 0, true), kHardEllipse4);
}

TEST(SpeckloMatte, FeatheredEllipseFallsLinearlyBeyondItsInnerEllipse) {
    // 22 x 18, feathers 1: inner semi-axes 10 and 8, fall o = max(2/20,
    // 2/16) = 1/8, centre (11, 9).
    Rows m = Matte(22, 18, 1, 1, true);
    EXPECT_EQ(m[9][11], 255);
    EXPECT_EQ(m[9][1], 255);   // r = 1 exactly
    EXPECT_EQ(m[0][0], 0);     // r = 1.57
    // (0, 8): r = sqrt(121/100 + 1/64) = 1.10708, v = 1 - 0.10708 * 8 = 0.14337.
    EXPECT_EQ(m[8][0], 36);
    // (11, 0): r = 9/8, v = 0 exactly.
    EXPECT_EQ(m[0][11], 0);
    // (3, 9): r = 0.8, inside.
    EXPECT_EQ(m[9][3], 255);
}

TEST(SpeckloMatte, FeatheredEllipseWithNoInnerWidthIsHardAtItsSize) {
    // Width 4 with a feather of 2 leaves an inner ellipse of no width.
    EXPECT_EQ(Matte(4, 4, 2, 2, true), kHardEllipse4);
    EXPECT_EQ(Matte(4, 4, 1, 2, true), kHardEllipse4);
}

TEST(SpeckloMatte, OnlyThePartInsideThePictureIsWritten) {
    // The 6 x 5 feathered rectangle two columns left of and one row above
    // the picture's corner: the picture's (0, 0) is the matte's (2, 1).
    PatchPicturePtr p = Picture(4, 4);
    build_matte(*p, ZoomRect{-1, -2, 4, 4}, 2, 2, false);
    EXPECT_EQ(Alpha(*p), (Rows{{255, 255, 255, 191}, {255, 255, 255, 191}, {255, 255, 255, 191},
                               {191, 191, 191, 127}}));
    // Colours are left alone; a matte wholly outside writes nothing.
    EXPECT_EQ(p->pixels[0], 1);
    PatchPicturePtr q = Picture(4, 4);
    build_matte(*q, ZoomRect{10, 10, 20, 20}, 2, 2, true);
    build_matte(*q, ZoomRect{-20, -20, -10, -10}, 0, 0, false);
    EXPECT_EQ(Alpha(*q), Rows(4, std::vector<int>(4, 1)));
}

}  // namespace
