// Steadon's correction through the host: a reference in the project, a
// picture with its zones painted, and the bytes that come out, worked by hand
// (a byte b is (b x 4095 + 127) / 255 on the 12-bit scale, a 12-bit x the
// byte (x x 255 + 2047) / 4095).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flicker_test_support.h"

namespace {

using avxhost::Picture;
using avxhost::Value;
using flicker_test::At;
using flicker_test::ClipOf;
using flicker_test::CountOf;
using flicker_test::Grey;
using flicker_test::kNoReference;
using flicker_test::MakePicture;
using flicker_test::MakeSteadon;
using flicker_test::Pixel;
using flicker_test::Record;

// On a 40 x 20 picture the default zones are: light columns 3..6, rows 1..2;
// dark columns 3..6, rows 16..17; chroma columns 32..35, rows 8..10.
constexpr int kW = 40, kH = 20;
bool InLight(int x, int y) { return x >= 3 && x < 7 && y >= 1 && y < 3; }
bool InDark(int x, int y) { return x >= 3 && x < 7 && y >= 16 && y < 18; }

Picture Zoned(Pixel light, Pixel dark, Pixel rest) {
    return MakePicture(kW, kH, [=](int x, int y) { return InLight(x, y) ? light : InDark(x, y) ? dark : rest; });
}

// Renders `frames` copies of the picture with the record in the project.
Picture Render(avxhost::Effect& fx, const Picture& in, int frames = 1) {
    fx.AttachClip("input", ClipOf(std::vector<Picture>(static_cast<size_t>(frames), in)));
    Picture out;
    for (int n = 0; n < frames; n++) fx.Render(n, out);
    return out;
}

TEST(SteadonCorrection, WithoutAReferenceThePicturePassesThrough) {
    Picture in = MakePicture(kW, kH, [](int x, int y) { return Pixel{uint8_t(x * 6), uint8_t(y * 12), 0, 77}; });
    // No record; nine numbers; a level beyond the 12-bit scale, which only
    // damage makes and which would run the correction's arithmetic over.
    for (const char* record : {"", "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8)",
                               "Light=(2147483647,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-10)",
                               "Light=(1,2,3) Dark=(4,5,6) ChromaPos=(7,8) ChromaNeg=(-9,-5000)"}) {
        const bool corrupt = record[0] != 0;
        auto fx = MakeSteadon();
        fx->SetValue("doDark", Value::Flag(true));
        fx->SetValue("doChroma", Value::Flag(true));
        if (corrupt) fx->SetInstanceData(Record(record));
        Picture out = Render(*fx, in, 3);
        EXPECT_EQ(out.pixels, in.pixels) << record << ": alpha and all";
        EXPECT_EQ(CountOf(fx->Console(), kNoReference), 1) << record << ": once per instance";
        EXPECT_EQ(CountOf(fx->Console(), "CORRUPT INSTANCE DATA!\n"), corrupt ? 3 : 0) << record << ": every frame";
        EXPECT_EQ(fx->Console().size(), corrupt ? 4u : 1u) << record;
    }
}

TEST(SteadonCorrection, TheReferenceFrameComesOutAsItWent) {
    Picture in = MakePicture(kW, kH, [](int x, int y) {
        return Pixel{uint8_t(x * 6 + y), uint8_t(255 - x * 6), uint8_t(y * 13), 9};
    });
    for (int mode : {0, 1}) {
        auto fx = MakeSteadon();
        fx->SetValue("mode", Value::List(mode));
        fx->AttachClip("input", ClipOf({in}));
        ASSERT_TRUE(fx->ShowUI({{avxhost::DialogStep::Press, 1, 0}}).ok);
        Picture out;
        fx->Render(0, out);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                Pixel i = At(in, x, y), o = At(out, x, y);
                ASSERT_EQ(o.r, std::clamp<int>(i.r, 1, 254)) << x << "," << y;
                ASSERT_EQ(o.g, std::clamp<int>(i.g, 1, 254)) << x << "," << y;
                ASSERT_EQ(o.b, std::clamp<int>(i.b, 1, 254)) << x << "," << y;
                ASSERT_EQ(o.a, 255);
            }
    }
}

TEST(SteadonCorrection, LightZoneScalesLuma) {
    struct Case {
        const char* what;
        const char* record;
        double gain;
        int zone, pixel, expected;
        bool limit;
    } cases[] = {
        // Zone 100 is 1606, reference 2056: pixel 60 (964) x 2056 / 1606 = 1234.1, byte 77.
        {"pulled up to the reference", "Light=(2056,2056,2056) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)", 100, 100, 60, 77, false},
        // Gain 200 at half the reference range: F = 4; pixel 20 (321) x 4 = 1284, byte 80.
        {"gain 200, half the range", "Light=(3212,3212,3212) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)", 200, 100, 20, 80, false},
        // Zone 6 is 96: F = 2 x 3212 / 96 > 32 falls back to 1; pixel 20 stays 20.
        {"F above 32", "Light=(3212,3212,3212) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)", 200, 6, 20, 20, true},
    };
    for (const Case& c : cases) {
        auto fx = MakeSteadon();
        fx->SetInstanceData(Record(c.record));
        fx->SetValue("gain", Value::Number(c.gain));
        Picture out = Render(*fx, Zoned(Grey(c.zone), Grey(c.pixel), Grey(c.pixel)), 2);
        EXPECT_EQ(At(out, 20, 10), Grey(c.expected)) << c.what;
        EXPECT_EQ(CountOf(fx->Console(), "Steadon: light zone F limit exceeded."), c.limit ? 2 : 0) << c.what;
    }
}

TEST(SteadonCorrection, ALightZoneWithoutWidthUsesTheGain) {
    auto fx = MakeSteadon();
    fx->SetInstanceData(Record("Light=(3212,3212,3212) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)"));
    fx->SetValue("gain", Value::Number(150));
    fx->SetValue("lightZone", Value::Rect(-0.3, -0.3, -0.3, -0.2));
    // Pixel 20 (321) x 1.5 = 481.5, byte 30.
    Picture out = Render(*fx, Zoned(Grey(100), Grey(20), Grey(20)));
    EXPECT_EQ(At(out, 20, 10), Grey(30));
}

TEST(SteadonCorrection, DarkZoneOffsetsWithoutTheLightZone) {
    // Dark zone 30 is 482; reference dark 600 has Y 600. Pixel 100 (1606):
    // 1606 - 482 + 600 = 1724, byte 107; with black 10 (160 on 12 bits) 1884, byte 117.
    for (double black : {0.0, 10.0}) {
        auto fx = MakeSteadon();
        fx->SetInstanceData(Record("Light=(4000,4000,4000) Dark=(600,600,600) ChromaPos=(0,0) ChromaNeg=(0,0)"));
        fx->SetValue("doLight", Value::Flag(false));
        fx->SetValue("doDark", Value::Flag(true));
        fx->SetValue("black", Value::Number(black));
        Picture out = Render(*fx, Zoned(Grey(250), Grey(30), Grey(100)));
        EXPECT_EQ(At(out, 20, 10), Grey(black == 0 ? 107 : 117)) << black;
    }
}

TEST(SteadonCorrection, ComponentModeScalesEachChannel) {
    // Light zone (200, 150, 100) is (3212, 2409, 1606); pixel (40, 60, 70) is (642, 964, 1124).
    auto fx = MakeSteadon();
    fx->SetInstanceData(Record("Light=(3000,2000,1000) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)"));
    fx->SetValue("mode", Value::List(1));
    Picture out = Render(*fx, Zoned(Pixel{200, 150, 100, 255}, Pixel{40, 60, 70, 255}, Pixel{40, 60, 70, 255}));
    // 642 x 3000 / 3212 = 599.6 -> 37; 964 x 2000 / 2409 = 800.3 -> 50; 1124 x 1000 / 1606 = 699.9 -> 44.
    EXPECT_EQ(At(out, 20, 10), (Pixel{37, 50, 44, 255}));

    // A channel as light as it is dark leaves the gain alone for all three:
    // out = in - dark + 600 (reference dark), per channel.
    fx->SetValue("doDark", Value::Flag(true));
    fx->SetInstanceData(Record("Light=(3000,2000,1000) Dark=(600,600,600) ChromaPos=(0,0) ChromaNeg=(0,0)"));
    out = Render(*fx, Zoned(Pixel{200, 150, 100, 255}, Pixel{30, 150, 30, 255}, Pixel{40, 60, 70, 255}));
    // Red 642 - 482 + 600 = 760 -> 47; green 964 - 2409 + 600 < 0 -> 1; blue 1124 - 482 + 600 = 1242 -> 77.
    EXPECT_EQ(At(out, 20, 10), (Pixel{47, 1, 77, 255}));
}

TEST(SteadonCorrection, ChromaZoneScalesColourDifference) {
    // Orange (200, 100, 50): Y 1995, Cb -673, Cr 868. Only the negative Cb and
    // the positive Cr can be measured in it.
    struct Case {
        const char* record;
        int mode;
        Pixel expected;
        std::vector<std::string> messages;
    } cases[] = {
        // Cb x (-1346 / -673) = -1346, Cr x (434 / 868) = 434.
        {"Light=(0,0,0) Dark=(0,0,0) ChromaPos=(0,434) ChromaNeg=(-1346,0)", 1, {162, 134, 1, 255},
         {"Steadon: CbPos sample too low.\n", "Steadon: CrNeg sample too low.\n"}},
        // Composite mode: both factors (2 + 0.5) / 2; Cb -841, Cr 1085.
        {"Light=(0,0,0) Dark=(0,0,0) ChromaPos=(0,434) ChromaNeg=(-1346,0)", 0, {219, 94, 31, 255},
         {"Steadon: CbPos sample too low.\n", "Steadon: CrNeg sample too low.\n"}},
        // No usable sample: the saturation alone, 100 %.
        {"Light=(0,0,0) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)", 1, {200, 100, 50, 255},
         {"Steadon: CbNeg sample too low.\n", "Steadon: CrNeg sample too low.\n"}},
    };
    for (const Case& c : cases) {
        auto fx = MakeSteadon();
        fx->SetInstanceData(Record(c.record));
        fx->SetValue("doLight", Value::Flag(false));
        fx->SetValue("doChroma", Value::Flag(true));
        fx->SetValue("mode", Value::List(c.mode));
        Picture out = Render(*fx, MakePicture(kW, kH, [](int, int) { return Pixel{200, 100, 50, 30}; }), 2);
        EXPECT_EQ(At(out, 20, 10), c.expected) << c.record << " mode " << c.mode;
        std::vector<std::string> expected;
        for (int frame = 0; frame < 2; frame++)
            expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(fx->Console(), expected) << "on every frame";
    }
}

TEST(SteadonCorrection, ClippingIsReportedOncePerInstance) {
    // Two of the eight light-zone pixels (25 %) have red at 255.
    Picture in = MakePicture(kW, kH, [](int x, int y) {
        return InLight(x, y) && x < 5 && y == 1 ? Pixel{255, 100, 100, 255} : Grey(100);
    });
    auto fx = MakeSteadon();
    fx->SetInstanceData(Record("Light=(1606,1606,1606) Dark=(0,0,0) ChromaPos=(0,0) ChromaNeg=(0,0)"));
    Render(*fx, in, 3);
    EXPECT_EQ(fx->Console(), std::vector<std::string>{
                                 "Steadon: Clipping error in red channel in Light Zone.\nPlease select another "
                                 "area of the image which is not clipped."});
    EXPECT_TRUE(flicker_test::SteadonOf(*fx)->Clipping().clipped);
}

TEST(SteadonCorrection, ADarkZoneLighterThanTheLightZoneSaturates) {
    // Light zone grey 100 (Y 1606), dark zone (100, 100, 101) (Y 1608): the
    // current range is -2, so at gain 200 the factor is 2 x 3995 / -2 = -3995,
    // and white comes to (4095 - 1606) x -3995 + 200, far below the scale:
    // the output limits, with no arithmetic running over.
    auto fx = MakeSteadon();
    fx->SetInstanceData(Record("Light=(4095,4095,4095) Dark=(100,100,100) ChromaPos=(0,0) ChromaNeg=(0,0)"));
    fx->SetValue("doDark", Value::Flag(true));
    fx->SetValue("gain", Value::Number(200));
    for (int mode : {0, 1}) {
        fx->SetValue("mode", Value::List(mode));
        Picture out = Render(*fx, MakePicture(kW, kH, [](int x, int y) {
                                 return InLight(x, y) ? Grey(100) : InDark(x, y) ? Pixel{100, 100, 101, 255}
                                                                  : x < 20 ? Grey(0) : Grey(255);
                             }));
        if (mode == 0) {
            EXPECT_EQ(At(out, 10, 10), Grey(254));
            EXPECT_EQ(At(out, 30, 10), Grey(1));
        }
        EXPECT_EQ(At(out, 30, 10).a, 255);
    }
}

TEST(SteadonCorrection, ZonesOutsideOrInsideOutAreSafe) {
    // Every zone beyond an edge or with its corners swapped: nothing is read
    // outside the picture, an empty light zone falls back to the gain.
    for (bool chroma : {false, true}) {
        auto fx = MakeSteadon();
        fx->SetInstanceData(Record("Light=(3212,3212,3212) Dark=(600,600,600) ChromaPos=(100,100) ChromaNeg=(-100,-100)"));
        fx->SetValue("lightZone", Value::Rect(0.7, 0.7, 0.9, 0.9));
        fx->SetValue("darkZone", Value::Rect(-0.6, 0.2, -0.9, -0.2));
        fx->SetValue("chromaZone", Value::Rect(3.0, -3.0, 5.0, -2.0));
        fx->SetValue("doDark", Value::Flag(true));
        fx->SetValue("doChroma", Value::Flag(chroma));
        Picture out = Render(*fx, MakePicture(kW, kH, [](int x, int) { return Grey(x * 6); }));
        EXPECT_EQ(At(out, 0, 0).a, 255);
    }
}

}  // namespace
