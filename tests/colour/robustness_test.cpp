// The converted-frame cache, Execute rectangles, pictures of other sizes and
// parameters at and past the ends of their ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "chromalt_test_support.h"

// A sanitizer brings its own operator new, which must not be replaced.
#if defined(__SANITIZE_ADDRESS__)
#define CHROMALT_OWN_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHROMALT_OWN_NEW 0
#endif
#endif
#ifndef CHROMALT_OWN_NEW
#define CHROMALT_OWN_NEW 1
#endif

namespace {

// While not 0, an allocation of exactly this many bytes fails: how a test
// makes the luma table impossible to have.
std::atomic<size_t> gFailAllocationOf{0};

}  // namespace

#if CHROMALT_OWN_NEW
// GCC takes every operator new for the library's own and warns that ours is
// freed with free(); it is our own, from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    if (size != 0 && size == gFailAllocationOf.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

using avxhost::Effect;
using avxhost::Picture;
using avxhost::Value;
using chromalt_test::AllBytes;
using chromalt_test::Ref;
using chromalt_test::Whole;

// Every stage and the selective colour on: the full per-pixel path.
ChromaltParams Everything() {
    ChromaltParams p;
    p.source[0].enable = true;
    p.source[2].enable = true;
    p.source[2].exclude = true;
    p.source[2].color[0] = 0.9;
    p.maskBlur = 3;
    p.doCrop = true;
    p.crop[1] = -0.3;
    p.crop[3] = 0.4;
    p.cropFeather = 5;
    p.doReplace = true;
    p.key = true;
    p.targetHue = 40;
    p.rgbLiftEnable = p.rgbGammaEnable = p.rgbGainEnable = true;
    p.lumaEnable = p.whiteBalanceEnable = p.blackBalanceEnable = p.chromaEnable = true;
    p.styleEnable = p.colorDiffEnable = p.desaturateEnable = p.legalizeEnable = true;
    p.sat = 30;
    p.hue = 20;
    p.post = 3;
    return p;
}

TEST(ChromaltCache, ConvertedOncePerFrameAndField) {
    Picture in = AllBytes(), out(64, 64);
    ChromaltFrameRenderer r;
    const ChromaltParams p = Everything();
    ASSERT_TRUE(r.Render(p, false, Ref(in), ImageRef(), Ref(out), Whole(in), 0, 2));
    ASSERT_TRUE(r.Render(p, false, Ref(in), ImageRef(), Ref(out), Whole(in), 0, 2));
    EXPECT_EQ(r.Conversions(), 1);
    ASSERT_TRUE(r.Render(p, false, Ref(in), ImageRef(), Ref(out), Whole(in), 0, 0));
    ASSERT_TRUE(r.Render(p, false, Ref(in), ImageRef(), Ref(out), Whole(in), 1, 0));
    EXPECT_EQ(r.Conversions(), 3);
}

// A later, larger picture (even at the same frame number) gets a cache of
// its own size: the output is what a fresh renderer makes of it.
TEST(ChromaltCache, PictureSizeChangesWithinOneRender) {
    const ChromaltParams p = Everything();
    ChromaltFrameRenderer r;
    Picture small = AllBytes(16, 8), smallOut(16, 8);
    ASSERT_TRUE(r.Render(p, false, Ref(small), ImageRef(), Ref(smallOut), Whole(small), 0, 2));
    for (int frame : {0, 1}) {
        Picture big = AllBytes(96, 70), bigOut(96, 70), fresh(96, 70);
        ASSERT_TRUE(r.Render(p, false, Ref(big), ImageRef(), Ref(bigOut), Whole(big), frame, 2));
        ChromaltFrameRenderer other;
        ASSERT_TRUE(other.Render(p, false, Ref(big), ImageRef(), Ref(fresh), Whole(big), frame, 2));
        EXPECT_EQ(bigOut.pixels, fresh.pixels) << frame;
    }
    // And back down again.
    Picture again(16, 8);
    ASSERT_TRUE(r.Render(p, false, Ref(small), ImageRef(), Ref(again), Whole(small), 0, 2));
    EXPECT_EQ(again.pixels, smallOut.pixels);
}

// The same through the host: one instance is handed a small clip and then a
// larger one, starting again at frame 0. Every frame must come out as a new
// instance renders it (and, under AddressSanitizer, nothing is read or
// written past the first picture's cache).
TEST(ChromaltCache, LargerClipOnTheSameInstance) {
    auto setup = [](Effect& fx) {
        fx.SetValue("sourceEnable0", Value::Flag(true));
        fx.SetValue("sourceChromaRange", Value::Number(40));
        fx.SetValue("tolerance", Value::Number(30));
        fx.SetValue("doReplace", Value::Flag(true));
        fx.SetValue("targetHue", Value::Number(90));
        fx.SetValue("legalizeEnable", Value::Flag(true));
    };
    auto clip = [](int w, int h) {
        return std::make_shared<avxhost::MemoryClip>(std::vector<Picture>{AllBytes(w, h), AllBytes(w, h)});
    };
    auto fx = chromalt_test::MakeChromalt();
    setup(*fx);
    fx->AttachClip("input", clip(20, 10));
    Picture out;
    fx->Render(0, out);
    fx->AttachClip("input", clip(90, 60));
    for (int frame : {0, 1}) {
        fx->Render(frame, out);
        auto fresh = chromalt_test::MakeChromalt();
        setup(*fresh);
        fresh->AttachClip("input", clip(90, 60));
        Picture want;
        fresh->Render(frame, want);
        ASSERT_EQ(out.width, 90);
        EXPECT_EQ(out.pixels, want.pixels) << frame;
    }
}

// Without room for the luma table (4096 entries of 4 bytes when no RGB stage
// lifts white) the effect says so on the console and fails the frame,
// leaving the output as the host handed it (cleared).
TEST(ChromaltFailure, NoRoomForTheLumaTable) {
    if (!CHROMALT_OWN_NEW) GTEST_SKIP() << "allocations cannot be made to fail under the sanitizer";
    auto fx = chromalt_test::MakeChromalt();
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::vector<Picture>{AllBytes(5, 3)}));
    fx->SetValue("lumaEnable", Value::Flag(true));
    Picture out(5, 3);
    gFailAllocationOf = 4096 * sizeof(int32_t);
    EXPECT_THROW(fx->Render(0, out), avxhost::EffectFailed);
    gFailAllocationOf = 0;
    ASSERT_FALSE(fx->Console().empty());
    EXPECT_NE(fx->Console().back().find("Out of memory in BuildLumaLUT()"), std::string::npos);
    EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(), [](uint8_t b) { return b == 0; }));
    // The next frame with room renders.
    fx->ClearConsole();
    EXPECT_NO_THROW(fx->Render(0, out));
    EXPECT_TRUE(fx->Console().empty());
}

TEST(ChromaltRectangles, OnlyTheRectangleIsWritten) {
    Picture in = AllBytes(32, 24);
    struct Case {
        avxBounds bounds;
        int left, top, right, bottom;  // what is written, exclusive right and bottom
    } cases[] = {
        {{5, 3, 20, 10}, 5, 3, 21, 11},        // inside
        {{-10, -10, 5, 4}, 0, 0, 6, 5},        // over the top left corner
        {{30, 20, 500, 900}, 30, 20, 32, 24},  // over the bottom right corner
        {{20, 10, 5, 3}, 0, 0, 0, 0},          // inverted: nothing
        {{40, 40, 60, 60}, 0, 0, 0, 0},        // outside the picture
    };
    ChromaltParams grade;
    grade.chromaEnable = true;
    grade.sat = 50;
    ChromaltParams mask = Everything();
    mask.viewSpecial = true;
    mask.view = 1;
    for (const ChromaltParams& p : {grade, Everything(), mask}) {
        for (const Case& c : cases) {
            Picture out(32, 24);
            std::fill(out.pixels.begin(), out.pixels.end(), 77);
            ChromaltFrameRenderer r;
            ASSERT_TRUE(r.Render(p, false, Ref(in), ImageRef(), Ref(out), c.bounds, 0, 2));
            int changedOutside = 0, changedInside = 0;
            for (int y = 0; y < 24; y++)
                for (int x = 0; x < 32; x++) {
                    const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                    const bool changed = out.Pixel(x, y)[0] != 77 || out.Pixel(x, y)[2] != 77;
                    (inside ? changedInside : changedOutside) += changed;
                }
            EXPECT_EQ(changedOutside, 0) << c.bounds.left << "," << c.bounds.top;
            if (c.right > c.left) {
                EXPECT_GT(changedInside, 0);
            }
        }
    }
}

TEST(ChromaltRectangles, BackgroundMissingOrOfAnotherSize) {
    Picture in = AllBytes(32, 24);
    ChromaltParams p = Everything();
    p.sourceLumaRange = 128;
    p.sourceChromaRange = 64;
    p.tolerance = 64;
    Picture none(32, 24), small(32, 24), smallBg = AllBytes(7, 5), large(32, 24),
        largeBg = AllBytes(50, 40);
    ChromaltFrameRenderer r;
    ASSERT_TRUE(r.Render(p, false, Ref(in), ImageRef(), Ref(none), Whole(in), 0, 2));
    ASSERT_TRUE(r.Render(p, false, Ref(in), Ref(smallBg), Ref(small), Whole(in), 0, 2));
    ASSERT_TRUE(r.Render(p, false, Ref(in), Ref(largeBg), Ref(large), Whole(in), 0, 2));
    // Beyond the small background, key fill reads black just as with none.
    for (int y = 5; y < 24; y++)
        for (int x = 0; x < 32; x++) ASSERT_EQ(small.Pixel(x, y)[1], none.Pixel(x, y)[1]);
}

TEST(ChromaltRobustness, EveryNumberAtBothEndsOfItsRange) {
    auto fx = chromalt_test::MakeChromalt();
    const Picture in = AllBytes(24, 16);
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::vector<Picture>{in}));
    fx->AttachClip("background", std::make_shared<avxhost::MemoryClip>(std::vector<Picture>{in}));
    for (const auto& p : fx->Parameters())
        if (p.kind == avxKindGroupEnable || p.kind == avxKindBoolean)
            fx->SetValue(p.address, Value::Flag(p.key != "viewSpecial" && p.key != "exclude"));
    for (const auto& p : fx->Parameters()) {
        if (p.kind != avxKindNumber) continue;
        for (double v : {p.minimum, p.maximum}) {
            SCOPED_TRACE(p.address + " = " + std::to_string(v));
            const Value before = fx->GetValueAt(p.address, 0);
            fx->SetValue(p.address, Value::Number(v));
            Picture out;
            ASSERT_NO_THROW(fx->Render(0, out));
            for (size_t i = 0; i < out.pixels.size(); i++)
                if (i % 4 != 3) {
                    ASSERT_TRUE(out.pixels[i] >= 1 && out.pixels[i] <= 254) << i;
                }
            fx->SetValue(p.address, before);
        }
    }
}

TEST(ChromaltRobustness, ValuesPastTheRangesAndOddSizes) {
    double ChromaltParams::*numbers[] = {
        &ChromaltParams::sourceLumaRange, &ChromaltParams::sourceChromaRange, &ChromaltParams::tolerance,
        &ChromaltParams::maskBlur, &ChromaltParams::maskOpacity, &ChromaltParams::cropFeather,
        &ChromaltParams::targetLuma, &ChromaltParams::targetHue, &ChromaltParams::targetSat,
        &ChromaltParams::liftR, &ChromaltParams::liftM, &ChromaltParams::gammaG, &ChromaltParams::gammaM,
        &ChromaltParams::gainB, &ChromaltParams::gainM, &ChromaltParams::lumaBlack, &ChromaltParams::lumaLift,
        &ChromaltParams::lumaStretch, &ChromaltParams::lumaStretchRange, &ChromaltParams::lumaGamma,
        &ChromaltParams::lumaGain, &ChromaltParams::lumaShoulder, &ChromaltParams::hue, &ChromaltParams::sat,
        &ChromaltParams::post, &ChromaltParams::solar, &ChromaltParams::cbGain, &ChromaltParams::crGain,
        &ChromaltParams::cbOffset, &ChromaltParams::crOffset, &ChromaltParams::fullWhite,
        &ChromaltParams::startWhite, &ChromaltParams::fullBlack, &ChromaltParams::startBlack,
        &ChromaltParams::chromaLimit, &ChromaltParams::darkChroma, &ChromaltParams::brightChroma,
        &ChromaltParams::whiteClip, &ChromaltParams::blackClip};
    const double wild[] = {-1e300, -1000, 1000, 1e300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
    for (double v : wild) {
        ChromaltParams p = Everything();
        for (auto field : numbers) p.*field = v;
        for (double& c : p.crop) c = v;
        for (double& c : p.lightGray) c = v;
        for (double& c : p.source[0].color) c = v;
        p.view = static_cast<int32_t>(std::isfinite(v) ? v : 7);
        for (int w : {1, 3, 17}) {
            SCOPED_TRACE(std::to_string(v) + " at width " + std::to_string(w));
            Picture in = AllBytes(w, 5), out(w, 5), bg = AllBytes(w, 5);
            ChromaltFrameRenderer r;
            ASSERT_TRUE(r.Render(p, false, Ref(in), Ref(bg), Ref(out), Whole(in), 0, 1));
            p.viewSpecial = !p.viewSpecial;
            ASSERT_TRUE(r.Render(p, true, Ref(in), Ref(bg), Ref(out), Whole(in), 1, 2));
        }
    }
}

}  // namespace
