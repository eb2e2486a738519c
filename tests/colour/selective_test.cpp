// Selective colour: the selection windows, the mask, blur, crop and the
// replacement colour.
#include <gtest/gtest.h>

#include "chromalt_test_support.h"
#include "selective.h"

namespace {

using avxhost::Effect;
using avxhost::Picture;
using avxhost::Value;
using chromalt_test::RenderWith;
using chromalt_test::Rgb;

YccValue Ycc(int y, int cb, int cr) {
    YccValue v;
    v.y = y, v.cb = cb, v.cr = cr;
    return v;
}

ColourSelection Select(const ChromaltParams& p, int w = 8, int h = 8) {
    ColourSelection s;
    s.Prepare(p, false, false, w, h);
    return s;
}

TEST(ChromaltSelection, GreySourceWindowWithSoftEdges) {
    ChromaltParams p;
    p.source[0].enable = true;  // 0.5 grey: byte 127, 12-bit 2039, Y 2039
    ColourSelection s = Select(p);
    ASSERT_EQ(s.Included().size(), 1u);
    const PickedColour& c = s.Included()[0];
    EXPECT_EQ(c.centre.y, 2039);
    // h = l = 16, m = 8: -24 .. 24 on both axes, soft over tol = 16.
    EXPECT_EQ(c.cbLow, -24);
    EXPECT_EQ(c.cbHigh, 24);
    EXPECT_EQ(c.crLow, -24);
    EXPECT_EQ(c.crHigh, 24);
    struct {
        int cb;
        int value;
    } cases[] = {{0, 4095}, {24, 4095}, {-24, 4095}, {25, 3840}, {-25, 3840}, {40, 0}, {41, 0}};
    // 25: (24 - 25) x 4095 / 16 + 4095 = -255 + 4095.
    for (const auto& k : cases) EXPECT_EQ(s.Value(Ycc(2039, k.cb, 0)), k.value) << k.cb;
    // Luma: range 16, so 2039 + 16 is full and 2039 + 24 half way down:
    // (2039 + 16 - 2063) x 4095 / 16 + 4095 = -2047 + 4095 = 2048.
    EXPECT_EQ(s.Value(Ycc(2055, 0, 0)), 4095);
    EXPECT_EQ(s.Value(Ycc(2063, 0, 0)), 2048);
    p.maskInvert = true;
    EXPECT_EQ(Select(p).Value(Ycc(2063, 0, 0)), 4095 - 2048);
}

TEST(ChromaltSelection, ExcludedColoursCutIntoTheSelectionButMakeNoMaskAlone) {
    ChromaltParams p;
    p.source[1].enable = true;
    p.source[1].exclude = true;
    ColourSelection alone = Select(p);
    EXPECT_FALSE(alone.AnySource());
    EXPECT_EQ(alone.Value(Ycc(2039, 0, 0)), 0);
    // Include everything near grey widely (red too), exclude red:
    // red (200, 30, 30) is Y 1298, Cb -461, Cr 1365.
    p.source[0].enable = true;
    p.sourceLumaRange = 128;
    p.sourceChromaRange = 64;
    p.source[1].color[0] = 200 / 255.0;
    p.source[1].color[1] = p.source[1].color[2] = 30 / 255.0;
    ColourSelection both = Select(p);
    EXPECT_EQ(both.Excluded()[0].centre.cr, 1365);
    EXPECT_EQ(both.Value(Ycc(2039, 0, 0)), 4095);
    EXPECT_EQ(both.Value(Ycc(1298, -461, 1365)), 0);
    p.source[1].enable = false;
    EXPECT_EQ(Select(p).Value(Ycc(1298, -461, 1365)), 4095);
}

TEST(ChromaltSelection, JoinTakesTheCentreOfThePickedColours) {
    ChromaltParams p;
    p.source[0].enable = true;
    p.source[0].color[0] = p.source[0].color[1] = p.source[0].color[2] = 0.25;
    p.source[1].enable = true;
    p.source[1].color[0] = p.source[1].color[1] = p.source[1].color[2] = 0.75;
    // 0.25 -> byte 63 -> 1012; 0.75 -> byte 191 -> 3067 (Y equal to the grey).
    ColourSelection joined = Select(p);
    ASSERT_EQ(joined.Included().size(), 1u);
    EXPECT_EQ(joined.Included()[0].centre.y, (1012 + 3067) / 2);
    EXPECT_EQ(joined.Included()[0].lumaRange, 16 + 3067 - 2039);
    p.joinOld = false;
    EXPECT_EQ(Select(p).Included().size(), 2u);
    // A mid grey between the two is selected only when joined.
    EXPECT_EQ(joined.Value(Ycc(2039, 0, 0)), 4095);
    EXPECT_EQ(Select(p).Value(Ycc(2039, 0, 0)), 0);
}

// A frame whose left half is red and right half blue, 16 x 8.
Picture RedAndBlue() {
    return chromalt_test::MakePicture(16, 8, [](int x, int) {
        return x < 8 ? Rgb(200, 30, 30) : Rgb(30, 30, 200);
    });
}

void PickRed(Effect& fx) {
    fx.SetValue("sourceEnable0", Value::Flag(true));
    fx.SetValue("sourceColor0", Value::Colour(200 / 255.0, 30 / 255.0, 30 / 255.0));
    fx.SetValue("viewSpecial", Value::Flag(true));
    fx.SetValue("view", Value::List(1));
}

TEST(ChromaltMask, OpacityScalesTheMask) {
    for (int opacity : {0, 50, 100}) {
        Picture out = RenderWith(RedAndBlue(), [&](Effect& fx) {
            PickRed(fx);
            fx.SetValue("maskOpacity", Value::Number(opacity));
        });
        EXPECT_EQ(out.Pixel(2, 2)[0], 255 * opacity / 100) << opacity;
        EXPECT_EQ(out.Pixel(12, 2)[0], 0);
    }
}

TEST(ChromaltMask, OnlyExcludedSlotsShowBlack) {
    Picture out = RenderWith(RedAndBlue(), [](Effect& fx) {
        PickRed(fx);
        fx.SetValue("exclude#1", Value::Flag(true));
        fx.SetValue("doCrop", Value::Flag(true));
        fx.SetValue("crop", Value::Rect(-0.5, -0.5, 0.5, 0.5));
    });
    for (size_t i = 0; i < out.pixels.size(); i++) ASSERT_EQ(out.pixels[i], 0) << i;
}

TEST(ChromaltMask, BlurSpreadsTheMaskAcrossTheEdge) {
    Picture out = RenderWith(RedAndBlue(), [](Effect& fx) {
        PickRed(fx);
        fx.SetValue("maskBlur", Value::Number(1));
    });
    // Rows: a window of three over 255 255 0 gives 170, over 255 0 0 gives 85.
    EXPECT_EQ(out.Pixel(6, 4)[0], 255);
    EXPECT_EQ(out.Pixel(7, 4)[0], 170);
    EXPECT_EQ(out.Pixel(8, 4)[0], 85);
    EXPECT_EQ(out.Pixel(9, 4)[0], 0);
}

TEST(ChromaltMask, FieldsBlurHalfAsFarDown) {
    // Red over blue, rows 0 .. 5 and 6 .. 11; blur 4 spreads across rows by 4
    // in a frame (9 rows: 4 red of them at row 6, 4 x 255 / 9 = 113) and by 2
    // in a field (5 rows: 2 red, 2 x 255 / 5 = 102).
    Picture in = chromalt_test::MakePicture(8, 12, [](int, int y) {
        return y < 6 ? Rgb(200, 30, 30) : Rgb(30, 30, 200);
    });
    ChromaltParams p;
    p.source[0].enable = true;
    p.source[0].color[0] = 200 / 255.0;
    p.source[0].color[1] = p.source[0].color[2] = 30 / 255.0;
    p.maskBlur = 4;
    p.viewSpecial = true;
    p.view = 1;
    for (int field : {2, 0}) {
        Picture out(8, 12);
        ChromaltFrameRenderer r;
        ASSERT_TRUE(r.Render(p, false, chromalt_test::Ref(in), ImageRef(), chromalt_test::Ref(out),
                             chromalt_test::Whole(in), 0, field));
        EXPECT_EQ(r.Mask()[6 * 8 + 3], field == 2 ? 113 : 102) << field;
    }
}

TEST(ChromaltMask, CropWindowHardAndFeathered) {
    // All red, crop to columns 4 .. 11 and rows 2 .. 5 of a 16 x 8 frame.
    const Picture red = chromalt_test::MakePicture(16, 8, [](int, int) { return Rgb(200, 30, 30); });
    auto crop = [&](int feather, bool invert, Value rect = Value::Rect(-0.25, -0.25, 0.25, 0.25)) {
        return RenderWith(red, [&](Effect& fx) {
            PickRed(fx);
            fx.SetValue("doCrop", Value::Flag(true));
            fx.SetValue("crop", rect);
            fx.SetValue("cropFeather", Value::Number(feather));
            fx.SetValue("cropInvert", Value::Flag(invert));
        });
    };
    Picture hard = crop(0, false);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            ASSERT_EQ(hard.Pixel(x, y)[0], inside ? 255 : 0) << x << "," << y;
        }
    Picture inverted = crop(0, true);
    EXPECT_EQ(inverted.Pixel(0, 0)[0], 255);
    EXPECT_EQ(inverted.Pixel(5, 3)[0], 0);
    // Corners given the other way round make the same window.
    EXPECT_EQ(crop(0, false, Value::Rect(0.25, 0.25, -0.25, -0.25)).pixels, hard.pixels);
    // A window wholly outside the frame, or empty, selects nothing (and,
    // inverted, everything); feathered, it reaches in no further than its feather.
    for (const Value& away : {Value::Rect(0.6, 0.6, 0.9, 0.9), Value::Rect(-3, -2, -1, -1.5),
                              Value::Rect(0.1, 0.1, 0.1, 0.1)}) {
        const Picture none = crop(0, false, away), all = crop(0, true, away);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) {
                ASSERT_EQ(none.Pixel(x, y)[0], 0) << x << "," << y;
                ASSERT_EQ(all.Pixel(x, y)[0], 255) << x << "," << y;
            }
    }
    // Just past the right edge (columns 16 .. 16, trunc(16 x 1.1) = 17
    // exclusive), feather 2: column 15 is next to the inner part (k = 0, 255),
    // column 14 one further (c = 0.25, 191), column 13 outside (0).
    const Picture past = crop(2, false, Value::Rect(0.5, -0.5, 0.6, 0.5));
    EXPECT_EQ(past.Pixel(15, 4)[0], 255);
    EXPECT_EQ(past.Pixel(14, 4)[0], 191);
    EXPECT_EQ(past.Pixel(13, 4)[0], 0);
    // Feather 2: one column out c = (1/2)^2 = 0.25 -> 191; two out c = 1 -> 0;
    // a corner one out on both axes c = 0.5 -> 127.
    Picture soft = crop(2, false);
    EXPECT_EQ(soft.Pixel(4, 3)[0], 255);
    EXPECT_EQ(soft.Pixel(3, 3)[0], 255);   // next to the inner part: k = 0
    EXPECT_EQ(soft.Pixel(2, 3)[0], 191);
    EXPECT_EQ(soft.Pixel(1, 3)[0], 0);
    EXPECT_EQ(soft.Pixel(2, 0)[0], 127);
}

TEST(ChromaltMask, ExecuteRectangleLimitsTheMaskAndBlurDarkensItsEdge) {
    Picture in = chromalt_test::MakePicture(16, 8, [](int, int) { return Rgb(200, 30, 30); });
    ChromaltParams p;
    p.source[0].enable = true;
    for (double& c : p.source[0].color) c = 30 / 255.0;
    p.source[0].color[0] = 200 / 255.0;
    p.maskBlur = 1;
    p.viewSpecial = true;
    p.view = 1;
    Picture out(16, 8);
    ChromaltFrameRenderer r;
    ASSERT_TRUE(r.Render(p, false, chromalt_test::Ref(in), ImageRef(), chromalt_test::Ref(out),
                         avxBounds{4, 0, 11, 7}, 0, 2));
    const auto& mask = r.Mask();
    EXPECT_EQ(mask[3 * 16 + 2], 0);     // outside the rectangle
    EXPECT_EQ(mask[3 * 16 + 4], 170);   // the edge: one of three neighbours is outside
    EXPECT_EQ(mask[3 * 16 + 6], 255);
    EXPECT_EQ(out.Pixel(2, 3)[0], 0);   // not written
}

TEST(ChromaltReplace, HueTurnColorizeAndNoSourceMeansNoChange) {
    const Picture in = RedAndBlue();
    auto replace = [&](const std::function<void(Effect&)>& more) {
        return RenderWith(in, [&](Effect& fx) {
            PickRed(fx);
            fx.SetValue("viewSpecial", Value::Flag(false));
            fx.SetValue("doReplace", Value::Flag(true));
            more(fx);
        });
    };
    // Red turned by 180 degrees goes cyan; the blue half is untouched (limited only).
    Picture turned = replace([](Effect& fx) { fx.SetValue("targetHue", Value::Number(180)); });
    EXPECT_GT(turned.Pixel(2, 2)[0], turned.Pixel(2, 2)[2]);
    EXPECT_EQ(turned.Pixel(12, 2)[0], 200);
    // Colorize with no saturation: a grey of the pixel's luma.
    Picture grey = replace([](Effect& fx) { fx.SetValue("colorize", Value::Flag(true)); });
    EXPECT_EQ(grey.Pixel(2, 2)[0], grey.Pixel(2, 2)[2]);
    EXPECT_EQ(grey.Pixel(2, 2)[1], grey.Pixel(2, 2)[2]);
    // Colorize at hue 0: d = 90, so the tone lies on +Cr: red above blue.
    Picture tone = replace([](Effect& fx) {
        fx.SetValue("colorize", Value::Flag(true));
        fx.SetValue("targetSat", Value::Number(100));
    });
    EXPECT_GT(tone.Pixel(2, 2)[2], tone.Pixel(2, 2)[0]);
    // Replace on with no source colour: the frame is only limited.
    Picture none = RenderWith(in, [](Effect& fx) {
        fx.SetValue("doReplace", Value::Flag(true));
        fx.SetValue("targetHue", Value::Number(180));
    });
    EXPECT_EQ(none.Pixel(2, 2)[2], 200);
    EXPECT_EQ(none.Pixel(12, 2)[0], 200);
}

TEST(ChromaltReplace, KeyFillTakesTheBackground) {
    const Picture in = RedAndBlue();
    const Picture bg = chromalt_test::MakePicture(16, 8, [](int, int) { return Rgb(20, 180, 20); });
    auto fx = chromalt_test::MakeChromalt();
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::vector<Picture>{in}));
    fx->AttachClip("background", std::make_shared<avxhost::MemoryClip>(std::vector<Picture>{bg}));
    PickRed(*fx);
    fx->SetValue("viewSpecial", Value::Flag(false));
    fx->SetValue("doReplace", Value::Flag(true));
    fx->SetValue("key", Value::Flag(true));
    Picture out;
    fx->Render(0, out);
    // The red half becomes the green background (to within conversion rounding).
    EXPECT_NEAR(out.Pixel(2, 2)[1], 180, 1);
    EXPECT_NEAR(out.Pixel(2, 2)[2], 20, 1);
    EXPECT_EQ(out.Pixel(12, 2)[0], 200);
    // With no background clip the keyed area reads black.
    Picture alone = RenderWith(in, [](Effect& e) {
        PickRed(e);
        e.SetValue("viewSpecial", Value::Flag(false));
        e.SetValue("doReplace", Value::Flag(true));
        e.SetValue("key", Value::Flag(true));
    });
    EXPECT_EQ(alone.Pixel(2, 2)[1], 1);
    EXPECT_EQ(alone.Pixel(2, 2)[2], 1);
}

}  // namespace
