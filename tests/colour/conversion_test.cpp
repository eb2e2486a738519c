// The 12-bit conversions, worked by hand.
#include <gtest/gtest.h>

#include "ycc.h"

namespace {

TEST(ChromaltConversion, BytesTo12BitAndBack) {
    EXPECT_EQ(ByteTo12(0), 0);
    EXPECT_EQ(ByteTo12(16), 257);   // (16 x 4095 + 127) / 255 = 257.4
    EXPECT_EQ(ByteTo12(128), 2056); // (524160 + 127) / 255 = 2056.0
    EXPECT_EQ(ByteTo12(255), 4095);
    struct {
        int32_t x;
        int expected;
    } cases[] = {{-5000, 1}, {0, 1}, {8, 1}, {25, 2}, {257, 16}, {2048, 128},
                 {4078, 254}, {4080, 254}, {4095, 254}, {90000000, 254}};
    for (const auto& c : cases) EXPECT_EQ(ToOutputByte(c.x), c.expected) << c.x;
}

TEST(ChromaltConversion, RgbToYccAndBack) {
    // White: Y = (4095000 + 500) / 1000 = 4095, no colour difference.
    YccValue w = RgbToYcc(4095, 4095, 4095);
    EXPECT_EQ(w.y, 4095);
    EXPECT_EQ(w.cb, 0);
    EXPECT_EQ(w.cr, 0);
    // Red: Y = (299 x 4095 + 500) / 1000 = 1224; Cb = -(169 x 4095) = -692055 -> -692;
    // Cr = 500 x 4095 = 2047500 -> 2048.
    YccValue red = RgbToYcc(4095, 0, 0);
    EXPECT_EQ(red.y, 1224);
    EXPECT_EQ(red.cb, -692);
    EXPECT_EQ(red.cr, 2048);
    // Back: R = (1224000 + 2873344 + 500) / 1000 = 4097; G = 276 / 1000 = 0;
    // B = -2416 / 1000 = -2, then (-8190 + 2047) / 4095 = -1.
    Rgb12 back = YccToRgb(red);
    EXPECT_EQ(back.r, 4097);
    EXPECT_EQ(back.g, 0);
    EXPECT_EQ(back.b, -1);
    // Values far outside the scale do not overflow on the way.
    YccValue big = RgbToYcc(3000000, 3000000, 3000000);
    EXPECT_EQ(big.y, 3000000);
    EXPECT_EQ(big.cb, 0);
}

}  // namespace
