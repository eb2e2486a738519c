/*
 * Tests CompositePicture, which adds a picture scaled by a level into a four-byte-per-pixel view,
 * and ClearPicture, which zeroes the view. Each call truncates its own share, partial levels leave
 * alpha alone, and a full level copies all four bytes over only the area the picture covers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compositing.h"
#include "tempix_test_support.h"

namespace {

using tempix_test::Grey;
using tempix_test::MakeImage;

TEST(Compositing, LevelsAddTruncatedShares) {
    std::vector<uint8_t> out(4 * 4 * 3, 0);
    ImageRef view(out.data(), 4, 3);
    TempixImagePtr white = MakeImage(4, 3, [](int, int) { return Grey(255, 255); });
    CompositePicture(*white, 0.25, view);
    CompositePicture(*white, 0.75, view);
    // Each share truncates on its own: 0.25 * 255 = 63.75 gives 63 and 0.75 * 255 = 191.25 gives
    // 191.
    EXPECT_EQ(out[0], 63 + 191);  // 254, not 255
    EXPECT_EQ(out[3], 0);         // alpha untouched
}

TEST(Compositing, FullLevelCopiesTheCommonArea) {
    std::vector<uint8_t> out(4 * 4 * 3, 7);
    ImageRef view(out.data(), 4, 3);
    TempixImagePtr small = MakeImage(2, 2, [](int, int) { return Grey(90, 30); });
    CompositePicture(*small, 1.0, view);
    EXPECT_EQ(out[0], 90);
    EXPECT_EQ(out[3], 30);
    EXPECT_EQ(out[2 * 4], 7);           // right of the picture
    EXPECT_EQ(out[2 * 16], 7);          // below it
}

TEST(Compositing, NegligibleLevelAddsNothing) {
    std::vector<uint8_t> out(4, 5);
    ImageRef view(out.data(), 1, 1);
    TempixImagePtr white = MakeImage(1, 1, [](int, int) { return Grey(255); });
    CompositePicture(*white, 0.003, view);  // 0.003 * 255 truncates to 0
    EXPECT_EQ(out[0], 5);
    ClearPicture(view);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0));
}

}  // namespace
