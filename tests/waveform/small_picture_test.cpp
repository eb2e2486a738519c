// Pictures from 1 x 1 to 8 x 8 in every display, list value, layout and
// field: nothing is written outside the picture (the sanitizer build checks
// every byte) and displays too small to have an area draw nothing.
#include <gtest/gtest.h>

#include <vector>

#include "gratix_test_support.h"

namespace {

using gratix_test::Frame;
using gratix_test::MakeGratix;
using gratix_test::StillClip;
using avxhost::Value;
using Waveform = sfxWaveform<unsigned char>;

Frame Pattern(int w, int h) {
    Frame f(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) f.Set(x, y, {(x * 97 + y * 31) & 255, (x * 13 + 200) & 255, (y * 57) & 255});
    return f;
}

TEST(GratixSmallPictures, AccumulatorInEveryModeSpaceAndField) {
    for (int w = 1; w <= 8; w++)
        for (int h = 1; h <= 8; h++)
            for (int space = 0; space <= 1; space++)
                for (int field = -1; field <= 1; field++)
                    for (int mode = 0; mode <= 7; mode++) {
                        // Exact-size buffers: a write past the end is caught by the sanitizer.
                        const size_t bytes = static_cast<size_t>(w) * h * (space ? 2 : 4);
                        std::vector<uint8_t> in(bytes), out(bytes);
                        for (size_t i = 0; i < bytes; i++) in[i] = static_cast<uint8_t>(i * 53 + 7);
                        Waveform acc(w, h, 4);
                        gratix_test::SetUpRGB(acc);
                        acc.SetColorSpace(space ? sfxColorspaceYCbCr : sfxColorspaceRGB);
                        acc.SetGraticuleBrightness(1.0f);
                        acc.SetField(field);
                        acc.SetTrueColor(mode % 2 == 0);
                        acc.SetMode(mode);
                        const int f = field < 0 ? 1 : 2;
                        // The effect's full-frame geometry, and an area larger than the picture.
                        acc.SetArea(0, 0, static_cast<int>(w * 0.9), static_cast<int>(h * 0.9 * f));
                        acc.Process(in.data(), out.data(), w, h);
                        acc.SetCentering(false);
                        acc.SetArea(-3, -3, w + 6, h * f + 6);
                        acc.SetScan(-5, -5, 1000, 1000);
                        acc.SetSampleSteps(0, 0);  // never stuck: steps below one count as one
                        acc.Process(in.data(), out.data(), w, h);
                    }
}

// Every list value in every quarter and as the main display, on progressive
// and field-rendered material, with the edge values of the view parameters.
TEST(GratixSmallPictures, EffectInEveryDisplayAndLayout) {
    auto fx = MakeGratix();
    for (int w = 1; w <= 8; w++)
        for (int h = 1; h <= 8; h++)
            for (int interlaced = 0; interlaced <= 1; interlaced++) {
                fx->AttachClip("input", StillClip(Pattern(w, h), 1, interlaced ? 0 : -1));
                avxhost::Timeline t;
                t.videoType = interlaced ? avxVideo525 : avxVideoProgressive;
                t.fieldMode = interlaced ? avxFieldModeFields : avxFieldModeFrames;
                fx->SetTimeline(t);
                for (int v = 0; v <= 15; v++) {
                    const bool quad = v >= 7;
                    fx->SetValue("quadenable", Value::Flag(quad));
                    if (!quad) fx->SetValue("method0", Value::List(v));
                    for (int q = 1; q <= 4; q++)
                        fx->SetValue("method" + std::to_string(q), Value::List(quad ? (v - 7 + q) % 9 : 8));
                    fx->SetValue("signalbrightness", Value::Number(v % 2 ? 0 : 100));
                    fx->SetValue("truecolor", Value::Flag(v % 3 == 0));
                    fx->SetValue("background", Value::Flag(v % 4 == 0));
                    fx->SetValue("scanwidth", Value::Number(v % 5 == 0 ? 0 : 1000));
                    fx->SetValue("scanleft", Value::Number(v % 5 == 1 ? 1000 : 0));
                    avxhost::Picture out;
                    ASSERT_NO_THROW(fx->Render(0, out)) << w << "x" << h << " value " << v;
                }
            }
}

TEST(GratixSmallPictures, OnePixelFrameHasNoDisplayToDraw) {
    // 1 x 1: no half frame to blank and no display area; the host's cleared
    // output comes back as it went in.
    auto fx = MakeGratix();
    fx->AttachClip("input", StillClip(Frame(1, 1, {200, 100, 50})));
    for (int quad = 0; quad <= 1; quad++)
        for (int v = 0; v <= (quad ? 8 : 6); v++) {
            fx->SetValue("quadenable", Value::Flag(quad == 1));
            fx->SetValue(quad ? "method1" : "method0", Value::List(v));
            avxhost::Picture out;
            fx->Render(0, out);
            EXPECT_EQ(out.pixels, std::vector<uint8_t>(4, 0)) << quad << " " << v;
        }
}

}  // namespace
