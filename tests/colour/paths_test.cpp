// The three per-pixel paths and the views, through the host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "chromalt_test_support.h"

namespace {

using avxhost::Effect;
using avxhost::Picture;
using avxhost::Value;
using chromalt_test::AllBytes;
using chromalt_test::RenderWith;

// Clamps a byte into 1..254, the range the graded paths limit colour bytes to.
int Limit(int b) { return b < 1 ? 1 : (b > 254 ? 254 : b); }

// Asks the instance's renderer which path it took on its last render.
ChromaltPath PathOf(Effect* fx) { return chromalt_test::InstanceOf(*fx)->Renderer().LastPath(); }

// With nothing switched on, the output equals the input exactly, so not even the 1..254 limit
// applies.
TEST(ChromaltPaths, DefaultsCopyTheInputByteForByte) {
    const Picture in = AllBytes();
    EXPECT_EQ(RenderWith(in, [](Effect&) {}).pixels, in.pixels);
    // The "Input" view shows the input whatever else is on.
    Picture shown = RenderWith(in, [](Effect& fx) {
        fx.SetValue("chromaEnable", Value::Flag(true));
        fx.SetValue("sat", Value::Number(80));
        fx.SetValue("viewSpecial", Value::Flag(true));
        fx.SetValue("view", Value::List(0));
    });
    EXPECT_EQ(shown.pixels, in.pixels);
}

// Switching on one RGB group at its default values is enough to leave the copy path. The
// per-channel path runs and only clamps the colour bytes, while alpha bytes (every fourth) pass
// unchanged.
TEST(ChromaltPaths, RgbGroupsAtTheirDefaultsOnlyLimitTheBytes) {
    const Picture in = AllBytes();
    for (const char* group : {"rgbLiftEnable", "rgbGammaEnable", "rgbGainEnable"}) {
        SCOPED_TRACE(group);
        Effect* fx = nullptr;
        Picture out = RenderWith(in, [&](Effect& e) { e.SetValue(group, Value::Flag(true)); }, &fx);
        EXPECT_EQ(PathOf(fx), ChromaltPath::PerChannel);
        for (size_t i = 0; i < in.pixels.size(); i++) {
            const bool alpha = i % 4 == 3;
            ASSERT_EQ(out.pixels[i], alpha ? in.pixels[i] : Limit(in.pixels[i])) << i;
        }
    }
}

TEST(ChromaltPaths, MasterLiftWorkedByHand) {
    // Three grey pixels, 0, 100 and 255, exercise a low value, a mid value and one that goes over
    // range after the lift.
    const Picture in = chromalt_test::MakePicture(3, 1, [](int x, int) {
        const int v[] = {0, 100, 255};
        return chromalt_test::Grey(v[x]);
    });
    Picture out = RenderWith(in, [](Effect& fx) {
        fx.SetValue("rgbLiftEnable", Value::Flag(true));
        fx.SetValue("liftM", Value::Number(16));  // 16 x 4095 / 255 = 256
    });
    // 0 -> 256 -> (65280 + 2047) / 4095 = 16; 100 -> 1606 + 256 = 1862 -> 116; 255 -> 254.
    EXPECT_EQ(out.Pixel(0, 0)[2], 16);
    EXPECT_EQ(out.Pixel(1, 0)[2], 116);
    // 255 plus the lift would pass a byte's top and is clamped to 254 by the limit.
    EXPECT_EQ(out.Pixel(2, 0)[2], 254);
}

// A grade without spatial selection runs through the cube; forcing the full
// correction (a crop switched on with no source colour selects nothing, so
// every pixel is corrected but none replaced) gives the exact values.
void ExpectCubeMatchesFullCorrection(const std::function<void(Effect&)>& grade, int kMostOffNode) {
    // Renders the grade twice: once as given, which must take the cube path, and once with the
    // crop switch added, which must take the full path.
    const Picture in = AllBytes();
    Effect* fx = nullptr;
    Picture cube = RenderWith(in, grade, &fx);
    EXPECT_EQ(PathOf(fx), ChromaltPath::Cube);
    Picture full = RenderWith(in, [&](Effect& e) {
        grade(e);
        e.SetValue("doCrop", Value::Flag(true));
    }, &fx);
    EXPECT_EQ(PathOf(fx), ChromaltPath::Full);
    int worst = 0;
    for (int y = 0; y < in.height; y++)
        for (int x = 0; x < in.width; x++) {
            const uint8_t* s = in.Pixel(x, y);
            // Pixels whose three bytes are multiples of 8 strictly inside 0..255 are treated as
            // lattice points, where the cube must equal the exact correction; every other pixel
            // only counts toward the worst difference.
            const bool node = s[0] % 8 == 0 && s[1] % 8 == 0 && s[2] % 8 == 0 && s[0] > 0 &&
                              s[1] > 0 && s[2] > 0 && s[0] < 255 && s[1] < 255 && s[2] < 255;
            for (int c = 0; c < 3; c++) {
                const int d = std::abs(cube.Pixel(x, y)[c] - full.Pixel(x, y)[c]);
                if (node) {
                    ASSERT_EQ(d, 0) << x << "," << y;
                }
                worst = std::max(worst, d);
            }
            // Alpha is carried over from the input on the cube path.
            EXPECT_EQ(cube.Pixel(x, y)[3], s[3]);
        }
    // Between the nodes the blend stays close to the exact correction (a
    // strong grade bends the colours most where they meet the byte limits).
    EXPECT_LE(worst, kMostOffNode);
}

// A chroma grade (saturation 40, hue 30) may stray by up to 6 between nodes; a red gain with white
// clipping may stray by up to 3.
TEST(ChromaltPaths, CubeAgreesWithTheFullCorrection) {
    ExpectCubeMatchesFullCorrection([](Effect& fx) {
        fx.SetValue("chromaEnable", Value::Flag(true));
        fx.SetValue("sat", Value::Number(40));
        fx.SetValue("hue", Value::Number(30));
    }, 6);
    ExpectCubeMatchesFullCorrection([](Effect& fx) {
        fx.SetValue("rgbGainEnable", Value::Flag(true));
        fx.SetValue("gainR", Value::Number(110));
        fx.SetValue("legalizeEnable", Value::Flag(true));
        fx.SetValue("whiteClip", Value::Number(100));
    }, 3);
}

// With legalizing off, the Mute Legal view shows the full correction unchanged; the reference is
// the same grade forced onto the full path by the empty crop selection.
TEST(ChromaltPaths, MuteLegalWithoutLegalizingShowsTheCorrectedPicture) {
    const Picture in = AllBytes();
    auto grade = [](Effect& fx) {
        fx.SetValue("chromaEnable", Value::Flag(true));
        fx.SetValue("sat", Value::Number(30));
    };
    Picture corrected = RenderWith(in, [&](Effect& fx) {
        grade(fx);
        fx.SetValue("doCrop", Value::Flag(true));
    });
    Effect* fx = nullptr;
    Picture muted = RenderWith(in, [&](Effect& e) {
        grade(e);
        e.SetValue("viewSpecial", Value::Flag(true));
        e.SetValue("view", Value::List(2));
    }, &fx);
    // The Mute Legal view runs the full path even with no source selection.
    EXPECT_EQ(PathOf(fx), ChromaltPath::Full);
    EXPECT_EQ(muted.pixels, corrected.pixels);
}

// With legalizing on and a chroma limit of 100, Mute Legal turns a legal pixel grey (three equal
// bytes) and leaves an over-limit pixel coloured.
TEST(ChromaltPaths, MuteLegalGreysLegalPixelsAndKeepsIllegalColour) {
    // A dull colour is legal; full yellow at white level is far over the chroma limit.
    const Picture in = chromalt_test::MakePicture(2, 1, [](int x, int) {
        return x == 0 ? chromalt_test::Rgb(120, 110, 100) : chromalt_test::Rgb(255, 255, 0);
    });
    Picture out = RenderWith(in, [](Effect& fx) {
        fx.SetValue("legalizeEnable", Value::Flag(true));
        fx.SetValue("chromaLimit", Value::Number(100));
        fx.SetValue("viewSpecial", Value::Flag(true));
        fx.SetValue("view", Value::List(2));
    });
    const uint8_t* legal = out.Pixel(0, 0);
    EXPECT_EQ(legal[0], legal[1]);
    EXPECT_EQ(legal[1], legal[2]);
    const uint8_t* illegal = out.Pixel(1, 0);
    EXPECT_GT(illegal[2], illegal[0] + 100);  // still yellow: red far above blue
}

// In the mask view, the picked red pixel reads 255 in its colour bytes and the unpicked blue one
// reads 0; the input's alpha of 77 does not reach the output.
TEST(ChromaltPaths, MaskViewShowsTheMaskAndLeavesAlpha) {
    const Picture in = chromalt_test::MakePicture(2, 1, [](int x, int) {
        return x == 0 ? chromalt_test::Rgb(200, 30, 30, 77) : chromalt_test::Rgb(30, 30, 200, 77);
    });
    Picture out = RenderWith(in, [](Effect& fx) {
        fx.SetValue("sourceEnable0", Value::Flag(true));
        fx.SetValue("sourceColor0", Value::Colour(200 / 255.0, 30 / 255.0, 30 / 255.0));
        fx.SetValue("viewSpecial", Value::Flag(true));
        fx.SetValue("view", Value::List(1));
    });
    EXPECT_EQ(out.Pixel(0, 0)[0], 255);
    EXPECT_EQ(out.Pixel(0, 0)[2], 255);
    EXPECT_EQ(out.Pixel(0, 0)[3], 0);  // the host's cleared output: alpha is not written
    EXPECT_EQ(out.Pixel(1, 0)[1], 0);
}

}  // namespace
