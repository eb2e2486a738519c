// The 12-bit scale, the colour conversions and the zone measurements, with
// values worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "correction.h"
#include "ycc_frame.h"
#include "flicker_test_support.h"
#include "twelve_bit.h"
#include "zones.h"

namespace {

using flicker_test::Grey;
using flicker_test::MakePicture;
using flicker_test::Pixel;

// The ImageRef points straight at the picture's pixel bytes with its width and height, so the
// picture must outlive every use of the reference.
ImageRef RefOf(avxhost::Picture& p) { return ImageRef(p.pixels.data(), p.width, p.height); }

// FromByte rounds to nearest on the 0..4095 scale, (b x 4095 + 127) / 255. ToByte rounds back with
// (v x 255 + 2047) / 4095 and holds the result within 1..254, so 0 and 255 never come out.
TEST(TwelveBit, ScaleAndOutputBytes) {
    EXPECT_EQ(twelve_bit::FromByte(0), 0);
    EXPECT_EQ(twelve_bit::FromByte(255), 4095);
    EXPECT_EQ(twelve_bit::FromByte(100), 1606);  // (409500 + 127) / 255
    EXPECT_EQ(twelve_bit::ToByte(2056), 128);    // (524280 + 2047) / 4095
    EXPECT_EQ(twelve_bit::ToByte(0), 1);
    EXPECT_EQ(twelve_bit::ToByte(4095), 254);
    // ToByte takes 64-bit input, so values far outside 32 bits are still held at the ends rather
    // than wrapped.
    EXPECT_EQ(twelve_bit::ToByte(-5000000000LL), 1);
    EXPECT_EQ(twelve_bit::ToByte(5000000000LL), 254);
    // Out and back is the byte itself, kept within 1..254.
    for (int b = 0; b < 256; b++) EXPECT_EQ(twelve_bit::ToByte(twelve_bit::FromByte(b)), std::clamp(b, 1, 254)) << b;
    // Truncate drops the fraction towards zero, and huge inputs come out as 1073741824 (2 to the
    // 30th).
    EXPECT_EQ(twelve_bit::Truncate(-2.9), -2);
    EXPECT_EQ(twelve_bit::Truncate(1e300), 1073741824);
}

// The sums use weights per thousand (299, 587, 114 for Y; -169, -331, 500 for Cb; 500, -419, -81
// for Cr), rounded half away from zero: red's Cb -692.055 goes to -692 and its Cr 2047.5 to 2048.
TEST(TwelveBit, ColourConversions) {
    twelve_bit::YCbCr white = twelve_bit::ToYCbCr(4095, 4095, 4095);
    EXPECT_EQ(white.y, 4095);
    EXPECT_EQ(white.cb, 0);
    EXPECT_EQ(white.cr, 0);
    // Red: Y = (1224405 + 500) / 1000; Cb = (-692055 - 500) / 1000; Cr = (2047500 + 500) / 1000.
    twelve_bit::YCbCr red = twelve_bit::ToYCbCr(4095, 0, 0);
    EXPECT_EQ(red.y, 1224);
    EXPECT_EQ(red.cb, -692);
    EXPECT_EQ(red.cr, 2048);
    // (200, 100, 50) in bytes is (3212, 1606, 803).
    twelve_bit::YCbCr orange = twelve_bit::ToYCbCr(3212, 1606, 803);
    EXPECT_EQ(orange.y, 1995);
    EXPECT_EQ(orange.cb, -673);
    EXPECT_EQ(orange.cr, 868);
    // Cb here is twice the orange's and Cr half of it. The inverse functions return unclamped
    // 12-bit values, so blue comes out below zero; ToByte is what later holds such values in
    // range.
    EXPECT_EQ(twelve_bit::Red(1995, -1346, 434), 2604);
    EXPECT_EQ(twelve_bit::Green(1995, -1346, 434), 2148);
    EXPECT_EQ(twelve_bit::Blue(1995, -1346, 434), -389);  // (-390 x 4095 + 2047) / 4095
}

// The cases show each edge mapped as (v + 0.5) x size and truncated: -0.401 gives 9.9, so 9.
// Corners are sorted, left and top are raised to 0 only, and right and bottom are lowered to the
// size only. A zone is empty when it has no width or height.
TEST(Zones, InPixels) {
    struct Case {
        double rect[4];
        int left, top, right, bottom;
        bool empty;
    } cases[] = {
        {{-0.401, -0.401, -0.301, -0.301}, 9, 9, 19, 19, false},   // the light zone's default
        {{-0.301, -0.301, -0.401, -0.401}, 9, 9, 19, 19, false},   // corners swapped
        {{-0.7, -0.2, 0.1, 0.9}, 0, 30, 60, 100, false},           // kept within the picture
        {{0.6, 0.0, 0.8, 0.1}, 110, 50, 100, 60, true},            // right of the picture
        {{-0.9, -0.9, -0.75, -0.75}, 0, 0, -25, -25, true},        // above and left of it
        {{0.1, 0.1, 0.1, 0.3}, 60, 60, 60, 80, true},              // no width
        {{-1e300, -1e300, 1e300, 1e300}, 0, 0, 100, 100, false},   // absurd numbers
    };
    for (const Case& c : cases) {
        ZonePixels z = ZoneInPixels(c.rect, 100, 100);
        EXPECT_EQ(z.left, c.left) << c.rect[0];
        EXPECT_EQ(z.top, c.top) << c.rect[1];
        EXPECT_EQ(z.right, c.right) << c.rect[2];
        EXPECT_EQ(z.bottom, c.bottom) << c.rect[3];
        EXPECT_EQ(z.Empty(), c.empty) << c.rect[0];
    }
}

// The mean is truncated: with 21 red pixels, (21 x 4095 + 79 x 1606) / 100 = 212869 / 100 = 2128.
TEST(Zones, AverageAndClipping) {
    // A 10 x 10 zone: grey 100, with `clipped` pixels of red 255.
    for (int clipped : {20, 21}) {
        avxhost::Picture p = MakePicture(10, 10, [clipped](int x, int y) {
            // The first `clipped` pixels in row order are red 255, each of them out of range in
            // red.
            return y * 10 + x < clipped ? Pixel{255, 100, 100, 255} : Grey(100);
        });
        ClipState clip;
        Rgb12 mean = ZoneAverage(RefOf(p), ZonePixels{0, 0, 10, 10}, clip);
        // Red: (clipped x 4095 + (100 - clipped) x 1606) / 100, truncated.
        EXPECT_EQ(mean.r, (clipped * 4095 + (100 - clipped) * 1606) / 100);
        EXPECT_EQ(mean.g, 1606);
        EXPECT_EQ(mean.b, 1606);
        // 20 of 100 pixels leaves the flag off and 21 turns it on, yet the clipped channel is
        // recorded as red in both cases.
        EXPECT_EQ(clip.clipped, clipped == 21) << "more than 20 % turns it on";
        EXPECT_EQ(clip.clipChannel, kChannelRed);
    }
    // The first channel out of range names it: green below 2 before blue above 253.
    avxhost::Picture p = MakePicture(2, 1, [](int, int) { return Pixel{100, 1, 254, 255}; });
    ClipState clip;
    ZoneAverage(RefOf(p), ZonePixels{0, 0, 2, 1}, clip);
    EXPECT_TRUE(clip.clipped);
    EXPECT_EQ(clip.clipChannel, kChannelGreen);
}

// The pixels are pure red, which would clip, so zero means and an unset flag show that nothing is
// read from zones with no width, zones starting past the picture, or zones with negative extent.
TEST(Zones, EmptyZonesMeasureNothing) {
    avxhost::Picture p = MakePicture(8, 8, [](int, int) { return Pixel{255, 0, 0, 255}; });
    for (ZonePixels z : {ZonePixels{0, 0, 0, 8}, ZonePixels{10, 0, 8, 8}, ZonePixels{0, 0, -20, -20}}) {
        ClipState clip;
        Rgb12 mean = ZoneAverage(RefOf(p), z, clip);
        EXPECT_EQ(mean.r + mean.g + mean.b, 0);
        EXPECT_FALSE(clip.clipped);
        ChromaStatistics s = ZoneChroma(RefOf(p), z, true, clip);
        EXPECT_EQ(s.cbPos | s.crPos | s.cbNeg | s.crNeg, 0);
        EXPECT_FALSE(clip.clipped);
    }
}

// Pixels are split by the sign of each difference: the blue half supplies the positive Cb and the
// negative Cr, and the orange half the opposite ones.
TEST(Zones, ChromaMeansOnEitherSideOfGrey) {
    // Half orange (Cb -673, Cr 868), half blue (50, 100, 200):
    // Cb = r1000(3212 x 500 - 1606 x 331 - 803 x 169) = r1000(938707) = 939,
    // Cr = r1000(803 x 500 - 1606 x 419 - 3212 x 81) = r1000(-531586) = -532.
    avxhost::Picture p = MakePicture(4, 2, [](int x, int) {
        return x < 2 ? Pixel{200, 100, 50, 255} : Pixel{50, 100, 200, 255};
    });
    ClipState clip;
    ChromaStatistics s = ZoneChroma(RefOf(p), ZonePixels{0, 0, 4, 2}, true, clip);
    EXPECT_EQ(s.cbPos, 939);
    EXPECT_EQ(s.cbNeg, -673);
    EXPECT_EQ(s.crPos, 868);
    EXPECT_EQ(s.crNeg, -532);
    EXPECT_FALSE(clip.clipped);

    // The first clipped pixel of the chroma zone names it at once, when asked to look.
    avxhost::Picture q = MakePicture(4, 1, [](int x, int) { return x == 3 ? Pixel{100, 100, 255, 255} : Grey(100); });
    // The third argument of ZoneChroma decides whether clipping is looked for; with false, the
    // blue 255 pixel leaves the state untouched.
    ClipState quiet, looking;
    ZoneChroma(RefOf(q), ZonePixels{0, 0, 4, 1}, false, quiet);
    EXPECT_FALSE(quiet.clipped);
    ZoneChroma(RefOf(q), ZonePixels{0, 0, 4, 1}, true, looking);
    EXPECT_TRUE(looking.clipped);
    EXPECT_EQ(looking.clipZone, kZoneChroma);
    EXPECT_EQ(looking.clipChannel, kChannelBlue);
}

}  // namespace

namespace {

// Each channel must come out as ToByte of the truncated (FromByte(v) - dark) x factor + offset,
// for every table pass the machine can run.
TEST(ChannelCorrection, EveryWayOfLookingUpGivesTheFormulasBytes) {
    // Every byte value in every channel, 261 pixels a row so the vector
    // passes leave a tail; alpha in the input is anything.
    avxhost::Picture in = MakePicture(261, 3, [](int x, int y) {
        // Red steps through all 256 bytes along each row, shifted by 85 per row; green steps by 7
        // and blue runs downwards, so every value appears in every channel.
        return Pixel{static_cast<uint8_t>((x + 85 * y) & 255), static_cast<uint8_t>((x * 7 + y) & 255),
                     static_cast<uint8_t>((255 - x) & 255), static_cast<uint8_t>(x)};
    });
    // Values are in red, green, blue order. The negative and large factors drive results past both
    // ends: green byte 0 gives (0 - 300) x -0.75 + 4000 = 4225, held at 254, and blue byte 0 gives
    // -17.25, truncated to -17, which becomes 1.
    const int32_t dark[3] = {482, 300, 0};
    const double factor[3] = {1.2801992528019925, -0.75, 31.5};
    const double offset[3] = {600.5, 4000.0, -17.25};
    for (TablePass pass : {TablePass::Portable, TablePass::Gather, TablePass::Permute}) {
        // Passes the processor cannot run are skipped rather than failed.
        if (!CanRun(pass)) continue;
        avxhost::Picture out(261, 3);
        CorrectChannels(RefOf(in), RefOf(out), dark, factor, offset, pass);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 261; x++) {
                const Pixel i = flicker_test::At(in, x, y), o = flicker_test::At(out, x, y);
                const int channel[3] = {i.r, i.g, i.b}, got[3] = {o.r, o.g, o.b};
                for (int c = 0; c < 3; c++) {
                    const double v = (twelve_bit::FromByte(channel[c]) - dark[c]) * factor[c] + offset[c];
                    // The cast truncates towards zero, the same as Truncate does within range.
                    ASSERT_EQ(got[c], twelve_bit::ToByte(static_cast<int64_t>(v)))
                        << "pass " << static_cast<int>(pass) << " pixel " << x << "," << y << " channel " << c;
                }
                // Output alpha is 255 whatever the input alpha, which here runs with x.
                ASSERT_EQ(o.a, 255);
            }
    }
}

}  // namespace

namespace {

// Red is x's low byte, green joins x's top nibble with y's low nibble, and blue is y's top byte,
// so each of the 2^24 colours appears exactly once, in blue, green, red, alpha byte order.
TEST(ChromaCorrection, TheConvertedFrameIsTheFormulas) {
    // Every colour there is: 4096 x 4096 pixels, red and green across, blue down.
    const int side = 4096;
    std::vector<uint8_t> bytes(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            uint8_t* p = bytes.data() + (static_cast<size_t>(y) * side + x) * 4;
            p[0] = static_cast<uint8_t>(y >> 4);
            p[1] = static_cast<uint8_t>((x >> 8) | ((y & 15) << 4));
            p[2] = static_cast<uint8_t>(x & 255);
            p[3] = 0;
        }
    YccFrame frame;
    ASSERT_TRUE(frame.Allocate(side, side));
    // Convert fills each row with Y, Cb, Cr triples of int16, which Row(y) returns.
    frame.Convert(ImageRef(bytes.data(), side, side));
    for (int y = 0; y < side; y++) {
        const int16_t* s = frame.Row(y);
        for (int x = 0; x < side; x++, s += 3) {
            const uint8_t* p = bytes.data() + (static_cast<size_t>(y) * side + x) * 4;
            const twelve_bit::YCbCr c = twelve_bit::ToYCbCr(twelve_bit::FromByte(p[2]), twelve_bit::FromByte(p[1]),
                                                            twelve_bit::FromByte(p[0]));
            ASSERT_EQ(s[0], c.y) << x << "," << y;
            ASSERT_EQ(s[1], c.cb) << x << "," << y;
            ASSERT_EQ(s[2], c.cr) << x << "," << y;
        }
    }
}

// Y runs 0..4095 across each row. Cb is fixed per row, and Cr cycles through the same nine
// differences shifted by the row, so every pair of differences meets every Y.
TEST(ChromaCorrection, EveryWayOfCorrectingGivesTheFormulasBytes) {
    // A frame holding every Y against a spread of Cb and Cr (and the ends of
    // both), corrected with tame factors and with wild ones that need the
    // 64-bit way.
    const int w = 4096, h = 9;
    const int16_t differences[h] = {-2048, -2047, -700, -1, 0, 1, 333, 2047, 2048};
    std::vector<int16_t> samples(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int16_t* s = samples.data() + (static_cast<size_t>(y) * w + x) * 3;
            s[0] = static_cast<int16_t>(x);
            s[1] = differences[y];
            s[2] = differences[(y + x) % h];
        }
    ChromaCorrection cases[3];
    cases[0].darkY = 300;
    cases[0].factorY = 1.25;
    cases[0].offsetY = 410.5;
    cases[0].darkCb = -20;
    cases[0].factorCb = 1.75;
    cases[0].offsetCb = -33.3;
    cases[0].darkCr = 15;
    cases[0].factorCr = 0.6;
    cases[0].offsetCr = 12;
    cases[1] = cases[0];
    cases[1].factorY = 32;  // the largest luma factor the effect lets through
    cases[1].factorCb = cases[1].factorCr = 126;
    cases[2] = cases[0];
    // A factor of -3e6 times a 12-bit difference passes 2^31, so the 32-bit way would overflow
    // here.
    cases[2].factorY = -3e6;  // beyond any sane range: the 64-bit way
    cases[2].factorCr = 5e8;
    for (const ChromaCorrection& c : cases) {
        std::vector<uint8_t> fastest(static_cast<size_t>(w) * h * 4), wide(fastest.size());
        YccFrame frame;
        ASSERT_TRUE(frame.Allocate(w, h));
        for (int y = 0; y < h; y++)
            std::copy_n(samples.data() + static_cast<size_t>(y) * w * 3, w * 3, frame.Row(y));
        CorrectChroma(frame, ImageRef(fastest.data(), w, h), c, ChromaPass::Fastest);
        // The same frame feeds both passes, so Wide only matches if Fastest left the frame as
        // written.
        CorrectChroma(frame, ImageRef(wide.data(), w, h), c, ChromaPass::Wide);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const int16_t* s = samples.data() + (static_cast<size_t>(y) * w + x) * 3;
                // The expected value mirrors the correction: in case 0, Y 300 gives 0 x 1.25 +
                // 410.5, truncated to 410. Truncate's cap keeps the wild factors finite.
                const int64_t yy = twelve_bit::Truncate((s[0] - c.darkY) * c.factorY + c.offsetY);
                const int64_t cb = twelve_bit::Truncate((s[1] - c.darkCb) * c.factorCb + c.offsetCb);
                const int64_t cr = twelve_bit::Truncate((s[2] - c.darkCr) * c.factorCr + c.offsetCr);
                // Expected bytes are in memory order: blue, green, red.
                const uint8_t expected[3] = {twelve_bit::ToByte(twelve_bit::Blue(yy, cb, cr)),
                                             twelve_bit::ToByte(twelve_bit::Green(yy, cb, cr)),
                                             twelve_bit::ToByte(twelve_bit::Red(yy, cb, cr))};
                const size_t at = (static_cast<size_t>(y) * w + x) * 4;
                for (int i = 0; i < 3; i++) {
                    ASSERT_EQ(fastest[at + i], expected[i]) << "factorY " << c.factorY << " at " << x << "," << y;
                    ASSERT_EQ(wide[at + i], expected[i]) << "factorY " << c.factorY << " at " << x << "," << y;
                }
                // Alpha is checked on the fastest pass only.
                ASSERT_EQ(fastest[at + 3], 255);
            }
    }
}

}  // namespace
