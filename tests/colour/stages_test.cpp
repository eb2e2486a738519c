// Levels derived from the parameters and the correction stages, worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "chromalt_test_support.h"
#include "correction.h"

namespace {

using avxhost::Effect;
using avxhost::Picture;
using avxhost::Value;
using chromalt_test::Grey;
using chromalt_test::RenderWith;

TEST(ChromaltLevels, DerivedFromTheParameters) {
    ChromaltParams p;
    p.legalizeEnable = true;
    CorrectionLevels l = DeriveLevels(p, false);
    // Defaults: 110 IRE is past white, -10 IRE below 0.
    EXPECT_EQ(l.whiteClipLevel, 4095);
    EXPECT_EQ(l.blackClipLevel, 0);
    EXPECT_EQ(l.chromaLimitLevel, 130 * 4095 / 200);  // 2661
    // -30 x 4095 = -122850 / 100 = -1228; x 219 = -268932 / 255 = -1054.
    EXPECT_EQ(l.darkChromaLevel, -1054);
    // 130 x 4095 / 100 = 5323; x 219 / 255 = 4571.
    EXPECT_EQ(l.brightChromaLevel, 4571);
    p.whiteClip = 100;  // 235 x 4095 / 255 = 3773.8
    p.blackClip = 0;    // 16 x 4095 / 255 = 256.9
    p.chromaLimit = 100;
    l = DeriveLevels(p, false);
    EXPECT_EQ(l.whiteClipLevel, 3773);
    EXPECT_EQ(l.blackClipLevel, 256);
    EXPECT_EQ(l.kneeLevel, 3773);
    EXPECT_EQ(l.chromaLimitLevel, 2047);

    struct {
        double post, solar;
        int step, threshold;
    } style[] = {{0, 0, 1, 4095}, {28, 255, 2047, 0}, {1, 128, 141, 127 * 4095 / 255}};
    for (const auto& s : style) {
        p.post = s.post;
        p.solar = s.solar;
        l = DeriveLevels(p, false);
        EXPECT_EQ(l.posterStep, s.step) << s.post;
        EXPECT_EQ(l.solarThreshold, s.threshold) << s.solar;
    }
    // Gains: 50 is a square root (0.7071...), 150 a square (2.25).
    p.lumaGain = 150;
    p.gainR = 50;
    l = DeriveLevels(p, false);
    EXPECT_DOUBLE_EQ(l.lumaGain, 2.25);
    EXPECT_DOUBLE_EQ(l.gain[0], std::sqrt(0.5));
}

TEST(ChromaltStages, SolarizeAtFullFoldsEveryPositiveLumaToBlack) {
    // T = 0: Y = 2056 folds to -2056, held at 257, which is byte 16.
    Picture out = RenderWith(chromalt_test::MakePicture(1, 1, [](int, int) { return Grey(128); }),
                             [](Effect& fx) {
                                 fx.SetValue("styleEnable", Value::Flag(true));
                                 fx.SetValue("solar", Value::Number(255));
                             });
    EXPECT_EQ(out.Pixel(0, 0)[0], 16);
    EXPECT_EQ(out.Pixel(0, 0)[2], 16);
}

TEST(ChromaltStages, BlackBalanceTakesOutTheCast) {
    // Black picked with a blue cast (0, 0, 40): 12-bit blue 642, Cb 321, Cr -52.
    // Grey 128 (Y 2056) minus that: Cb -321, Cr 52; R = G = 2129 -> 133, B = 1487 -> 93.
    Picture out = RenderWith(chromalt_test::MakePicture(1, 1, [](int, int) { return Grey(128); }),
                             [](Effect& fx) {
                                 fx.SetValue("blackBalanceEnable", Value::Flag(true));
                                 fx.SetValue("black", Value::Colour(0, 0, 40 / 255.0));
                             });
    EXPECT_EQ(out.Pixel(0, 0)[2], 133);
    EXPECT_EQ(out.Pixel(0, 0)[1], 133);
    EXPECT_EQ(out.Pixel(0, 0)[0], 93);
}

TEST(ChromaltStages, LumaInvert) {
    // Y 2056 -> 4095 - 2056 = 2039 -> (519945 + 2047) / 4095 = 127.
    Picture out = RenderWith(chromalt_test::MakePicture(1, 1, [](int, int) { return Grey(128); }),
                             [](Effect& fx) {
                                 fx.SetValue("lumaEnable", Value::Flag(true));
                                 fx.SetValue("lumaInvert", Value::Flag(true));
                             });
    EXPECT_EQ(out.Pixel(0, 0)[1], 127);
}

// With default gain and knee, gained white sits on the knee: the knee has no
// range. A value lifted past white must then stay white (the luma clip holds
// it), never fall to table entry 0 and turn black.
TEST(ChromaltStages, LumaLiftedPastWhiteStaysWhite) {
    const Picture in = chromalt_test::MakePicture(3, 1, [](int x, int) {
        const int v[] = {255, 250, 128};
        return Grey(v[x]);
    });
    Effect* fx = nullptr;
    Picture out = RenderWith(in, [](Effect& e) {
        e.SetValue("lumaEnable", Value::Flag(true));
        e.SetValue("lumaBlack", Value::Number(64));  // + 1027
    }, &fx);
    const auto& table = chromalt_test::InstanceOf(*fx)->Renderer().Correction().LumaTable();
    ASSERT_EQ(table.size(), 4096u);
    EXPECT_GE(table[4095], 5121);  // 4095 + 1027, not 0
    EXPECT_EQ(out.Pixel(0, 0)[1], 254);
    EXPECT_EQ(out.Pixel(1, 0)[1], 254);
    // 2056 + 1027 = 3083 -> (786165 + 2047) / 4095 = 192.
    EXPECT_EQ(out.Pixel(2, 0)[1], 192);
}

// Gain 50 (0.7071) puts gained white at trunc(3838 x 0.7071 + 257) = 2970,
// below a knee of 4095 - 64 x 4095 / 255 = 3068. Black +64 (+1027) lifts white
// to 5122, gained to trunc(4865 x 0.7071 + 257) = 3697: above the knee, with
// no range to bend over. It stays 3697, byte (3697 x 255 + 2047) / 4095 = 230, not bent backwards far
// below black. (A crop with no source colour runs the full correction, so
// white is not blended in the cube.)
TEST(ChromaltStages, GainedWhiteBelowTheKneeIsNotBentBackwards) {
    const Picture in = chromalt_test::MakePicture(2, 1, [](int x, int) { return Grey(x == 0 ? 255 : 250); });
    Effect* fx = nullptr;
    Picture out = RenderWith(in, [](Effect& e) {
        e.SetValue("doCrop", Value::Flag(true));
        e.SetValue("lumaEnable", Value::Flag(true));
        e.SetValue("lumaGain", Value::Number(50));
        e.SetValue("lumaShoulder", Value::Number(-64));
        e.SetValue("lumaBlack", Value::Number(64));
    }, &fx);
    EXPECT_EQ(out.Pixel(0, 0)[0], 230);
    EXPECT_EQ(out.Pixel(0, 0)[2], 230);
    EXPECT_LE(out.Pixel(1, 0)[1], out.Pixel(0, 0)[1]);
    const auto& table = chromalt_test::InstanceOf(*fx)->Renderer().Correction().LumaTable();
    EXPECT_EQ(table[4095], 3697);
    for (size_t i = 1; i < table.size(); i++) ASSERT_GE(table[i], table[i - 1]) << i;
}

TEST(ChromaltStages, WhiteKneeBendsOverWhiteDownToTheClip) {
    // Gain 120 (1.44): white gains to 5783; knee at 4095 - 64 x 4095 / 255 = 3068
    // bends it back to the white clip 4095.
    Effect* fx = nullptr;
    RenderWith(chromalt_test::MakePicture(1, 1, [](int, int) { return Grey(255); }), [](Effect& e) {
        e.SetValue("lumaEnable", Value::Flag(true));
        e.SetValue("lumaGain", Value::Number(120));
        e.SetValue("lumaShoulder", Value::Number(-64));
    }, &fx);
    const auto& table = chromalt_test::InstanceOf(*fx)->Renderer().Correction().LumaTable();
    // m = 3838 x 1.44 + 257 = 5783; 3068 + 1027 x 2715 / 2715 = 4095.
    EXPECT_EQ(table[4095], 4095);
    for (size_t i = 1; i < table.size(); i++) ASSERT_GE(table[i], table[i - 1]) << i;
}

TEST(ChromaltStages, LegalizeHoldsFullRangeExtremesToStudioRange) {
    const Picture in = chromalt_test::MakePicture(2, 1, [](int x, int) { return Grey(x == 0 ? 0 : 255); });
    Picture out = RenderWith(in, [](Effect& fx) {
        fx.SetValue("legalizeEnable", Value::Flag(true));
        fx.SetValue("whiteClip", Value::Number(100));
        fx.SetValue("blackClip", Value::Number(0));
    });
    EXPECT_EQ(out.Pixel(0, 0)[1], 16);   // 256 -> 16
    EXPECT_EQ(out.Pixel(1, 0)[1], 235);  // 3773 -> 235
}

TEST(ChromaltStages, ChromaAmplitudeFollowsTheLineCount) {
    // The same saturated picture at 486 lines (I and Q) and 576 lines (U and V)
    // is reduced by different amounts.
    auto render = [](int h) {
        const Picture in = chromalt_test::MakePicture(2, h, [](int, int) { return chromalt_test::Rgb(0, 0, 255); });
        return RenderWith(in, [](Effect& fx) {
            fx.SetValue("legalizeEnable", Value::Flag(true));
            fx.SetValue("chromaLimit", Value::Number(100));
        });
    };
    Picture ntsc = render(486), pal = render(576);
    const std::vector<uint8_t> a(ntsc.Pixel(0, 0), ntsc.Pixel(0, 0) + 3), b(pal.Pixel(0, 0), pal.Pixel(0, 0) + 3);
    EXPECT_NE(a, b);
    // Both pull the blue in.
    EXPECT_LT(ntsc.Pixel(0, 0)[0], 240);
    EXPECT_LT(pal.Pixel(0, 0)[0], 240);
}

TEST(ChromaltStages, DesaturateNearBlackAndHueTurn) {
    const Picture in = chromalt_test::MakePicture(2, 1, [](int x, int) {
        return x == 0 ? chromalt_test::Rgb(40, 0, 0) : chromalt_test::Rgb(200, 40, 40);
    });
    Picture out = RenderWith(in, [](Effect& fx) {
        fx.SetValue("desaturateEnable", Value::Flag(true));
        fx.SetValue("fullBlack", Value::Number(32));  // Y below 513 loses its colour
        fx.SetValue("chromaEnable", Value::Flag(true));
        fx.SetValue("hue", Value::Number(180));
    });
    const uint8_t* dark = out.Pixel(0, 0);
    EXPECT_EQ(dark[0], dark[2]);
    const uint8_t* red = out.Pixel(1, 0);
    EXPECT_GT(red[0], red[2]);  // red turned half way round is cyan: blue above red
    EXPECT_GT(red[1], red[2]);
}

}  // namespace
