// The accumulator: where samples land, in which colour, and the histograms,
// on small pictures whose positions can be worked by hand.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gratix_test_support.h"

namespace {

using gratix_test::Frame;
using gratix_test::IsTrace;
using gratix_test::Rgb;
using gratix_test::SetUpRGB;
using Waveform = sfxWaveform<unsigned char>;

// Rows holding trace-coloured pixels, and how many in each.
std::vector<int> TraceRows(const Frame& out) {
    std::vector<int> rows(out.h, 0);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) rows[y] += IsTrace(out.Get(x, y));
    return rows;
}

TEST(GratixWaveform, FlatGreyDrawsOneLineAtItsLevel) {
    // Grey 128: level 128 / 255 = 0.50196; row = 4 + 40 x (1 - 0.50196) = 23.9.
    Frame in(64, 48, {128, 128, 128}), out(64, 48);
    Waveform acc(64, 48, 4);
    SetUpRGB(acc);
    acc.SetMode(sfxModeYWaveform);
    acc.SetCentering(false);
    acc.SetArea(2, 4, 60, 40);
    acc.Process(in.px.data(), out.px.data(), 64, 48);
    std::vector<int> rows = TraceRows(out);
    for (int y = 0; y < 48; y++) {
        EXPECT_EQ(rows[y] > 0, y == 23) << y;
    }
    EXPECT_GE(rows[23], 55);  // the samples spread over the 60 columns
    for (int x = 0; x < 64; x++) {
        EXPECT_EQ(IsTrace(out.Get(x, 23)), x >= 2 && x < 62) << x;
    }
}

TEST(GratixWaveform, SamplesAboveYHighTakeTheOverLimitColour) {
    // Left half grey 128, right half 250 (level 0.980, row 4 + 40 x 0.0196 = 4.8).
    Frame in(64, 48, {128, 128, 128}), out(64, 48);
    for (int y = 0; y < 48; y++)
        for (int x = 32; x < 64; x++) in.Set(x, y, {250, 250, 250});
    Waveform acc(64, 48, 4);
    SetUpRGB(acc);
    acc.SetMode(sfxModeYWaveform);
    acc.SetCentering(false);
    acc.SetArea(2, 4, 60, 40);
    acc.Process(in.px.data(), out.px.data(), 64, 48);
    // Samples on the edge interpolate between 128 and 250: those above Y
    // high are white too, on rows 4 to 7.
    int white = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            Rgb c = out.Get(x, y);
            if (c.r == 255 && c.g == 255 && c.b == 255) {
                white += y == 4;
                EXPECT_LE(y, 7) << x;
            }
            // Y high (235 / 255) lies on row 4 + 40 x 0.0784 = 7.1: green only below it.
            if (IsTrace(c)) {
                EXPECT_GE(y, 7) << x;
            }
        }
    EXPECT_GE(white, 25);
    EXPECT_GE(TraceRows(out)[23], 25);
}

TEST(GratixWaveform, SaturatedRedLandsInItsTargetBox) {
    // 75 % red (180, 16, 16): Cb -0.10869, Cr 0.32157. u = Cb x 0.71039 + 0.5
    // = 0.42279, t = 0.5 - Cr = 0.17843. Area 100 x 100 at 0, 0: the target
    // box spans columns 41..44 and rows 16..19; the dot falls on (42, 17).
    Frame in(100, 100, {180, 16, 16}), out(100, 100);
    Waveform acc(100, 100, 4);
    SetUpRGB(acc);
    acc.SetMode(sfxModeVectorscope);
    acc.SetArea(0, 0, 100, 100);
    acc.Process(in.px.data(), out.px.data(), 100, 100);
    int dots = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            if (IsTrace(out.Get(x, y))) {
                dots++;
                EXPECT_EQ(x, 42);
                EXPECT_EQ(y, 17);
            }
    EXPECT_EQ(dots, 1);

    // With the graticule drawn the box is there, around the dot.
    Frame framed(100, 100);
    acc.SetGraticuleBrightness(1.0f);
    acc.Process(in.px.data(), framed.px.data(), 100, 100);
    for (int x = 41; x <= 44; x++) EXPECT_EQ(framed.Get(x, 16).r, 255) << x;  // top edge
    EXPECT_TRUE(IsTrace(framed.Get(42, 17)));
}

TEST(GratixWaveform, SingleColourHistograms) {
    // Area 256 wide: bin = column. R 200, G 100, B 50.
    Frame in(260, 60, {200, 100, 50});
    Waveform acc(260, 60, 4);
    SetUpRGB(acc);
    acc.SetMode(sfxModeRGBHistogram);
    acc.SetCentering(false);
    acc.SetArea(0, 0, 256, 60);

    // Stacked: a third of the height per channel, at x = value.
    acc.SetHistogramLayout(true);
    Frame stacked(260, 60);
    acc.Process(in.px.data(), stacked.px.data(), 260, 60);
    EXPECT_EQ(stacked.Get(200, 0).r, 255);
    EXPECT_EQ(stacked.Get(200, 19).r, 255);
    EXPECT_EQ(stacked.Get(200, 20).r, 0);
    EXPECT_EQ(stacked.Get(100, 20).g, 255);
    EXPECT_EQ(stacked.Get(100, 39).g, 255);
    EXPECT_EQ(stacked.Get(50, 40).b, 255);
    EXPECT_EQ(stacked.Get(50, 59).b, 255);
    EXPECT_EQ(stacked.Get(150, 10).r + stacked.Get(150, 10).g + stacked.Get(150, 10).b, 0);

    // Side by side: full height, at x = value / 3 + 256 c / 3.
    acc.SetHistogramLayout(false);
    Frame side(260, 60);
    acc.Process(in.px.data(), side.px.data(), 260, 60);
    EXPECT_EQ(side.Get(66, 0).r, 255);
    EXPECT_EQ(side.Get(66, 59).r, 255);
    EXPECT_EQ(side.Get(33 + 85, 0).g, 255);
    EXPECT_EQ(side.Get(16 + 170, 30).b, 255);
    EXPECT_EQ(side.Get(100, 30).r + side.Get(100, 30).g + side.Get(100, 30).b, 0);
}

TEST(GratixWaveform, ParadesPlaceEachChannelInItsThird) {
    // Flat (255, 16, 128) in an area 90 wide at 0, 0 and 51 high: R at row 0,
    // G at 51 x (1 - 16/255) = 47.8, B at 51 x (1 - 128/255) = 25.4.
    Frame in(90, 60, {255, 16, 128}), out(90, 60);
    Waveform acc(90, 60, 4);
    SetUpRGB(acc);
    acc.SetMode(sfxModeRGBParade);
    acc.SetCentering(false);
    acc.SetArea(0, 0, 90, 51);
    acc.SetRGBLimits(250, 0, 255, 0, 255, 0);  // R above 250 is over the limit
    acc.Process(in.px.data(), out.px.data(), 90, 60);
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 90; x++) {
            Rgb c = out.Get(x, y);
            if (IsTrace(c)) {
                EXPECT_GE(x, 30) << y;
                EXPECT_TRUE((y == 47 && x < 60) || (y == 25 && x >= 60)) << x << "," << y;
            }
            if (c.r == 255 && c.g == 255) {
                EXPECT_EQ(y, 0);
                EXPECT_LT(x, 30);
            }
        }
    EXPECT_EQ(out.Get(15, 0).b, 255);  // red samples in the over-limit white
}

TEST(GratixWaveform, ImageModeCopiesThePicture) {
    Frame in(16, 12), out(16, 12);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) in.Set(x, y, {x * 10, y * 20, 7});
    Waveform acc(16, 12, 4);
    SetUpRGB(acc);
    acc.SetMode(sfxModeImage);
    acc.SetArea(0, 0, 16, 12);
    acc.Process(in.px.data(), out.px.data(), 16, 12);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            EXPECT_EQ(out.Get(x, y).r, in.Get(x, y).r);
            EXPECT_EQ(out.Get(x, y).g, in.Get(x, y).g);
        }
}

TEST(GratixWaveform, YCbCrSourceAndSurface) {
    // 4:2:2 pairs Cb Y0 Cr Y1 (the host's order), flat Y 128: the trace lands
    // on the same row as grey 128 in RGB, in the pen's own Y.
    const int w = 64, h = 48;
    std::vector<uint8_t> in(static_cast<size_t>(w) * h * 2), out(in.size());
    for (size_t i = 0; i < in.size(); i += 4) {
        in[i] = 128;
        in[i + 1] = 128;
        in[i + 2] = 128;
        in[i + 3] = 128;
        out[i] = out[i + 2] = 128;
        out[i + 1] = out[i + 3] = 0;
    }
    Waveform acc(w, h, 4);
    acc.SetColorSpace(sfxColorspaceYCbCr);
    acc.SetComponentType(sfxComponentSD);
    acc.SetUnit(255);
    acc.Colour(sfxTraceColour).SetRGB(0, 255, 0);
    acc.SetChannelMap(2, 1, 0, 3, 1, 3, 0, 2);
    acc.SetGain(1.0f);
    acc.SetGraticuleBrightness(0.0f);
    acc.SetMode(sfxModeYWaveform);
    acc.SetCentering(false);
    acc.SetArea(2, 4, 60, 40);
    acc.Process(in.data(), out.data(), w, h);
    const int traceY = acc.Colour(sfxTraceColour).Y();
    int hits = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t luma = out[(static_cast<size_t>(y) * w + (x & ~1)) * 2 + ((x & 1) ? 3 : 1)];
            if (luma == traceY) {
                hits++;
                EXPECT_EQ(y, 23) << x;
            }
        }
    EXPECT_GE(hits, 50);
}

TEST(GratixWaveform, NoAreaDrawsNothing) {
    Frame in(8, 8, {90, 90, 90});
    for (int mode = 0; mode <= 7; mode++)
        for (const auto& area : std::vector<std::array<int, 4>>{{0, 0, 0, 8}, {0, 0, 8, 0}, {0, 0, -5, -5}}) {
            Frame out(8, 8, {1, 2, 3});
            const std::vector<uint8_t> before = out.px;
            Waveform acc(8, 8, 4);
            SetUpRGB(acc);
            acc.SetGraticuleBrightness(1.0f);
            acc.SetMode(mode);
            acc.SetCentering(false);
            acc.SetArea(area[0], area[1], area[2], area[3]);
            acc.Process(in.px.data(), out.px.data(), 8, 8);
            EXPECT_EQ(out.px, before) << "mode " << mode;
        }
}

TEST(GratixWaveform, DrawsOnlyIntoThePictureHandedIn) {
    // An accumulator made for a larger frame draws a small picture within
    // that picture's own bytes (the sanitizer build checks every write).
    for (int mode = 0; mode <= 7; mode++) {
        Frame in(5, 3, {250, 30, 30}), out(5, 3);
        Waveform acc(64, 48, 4);
        SetUpRGB(acc);
        acc.SetGraticuleBrightness(1.0f);
        acc.SetMode(mode);
        acc.SetArea(0, 0, 60, 40);
        acc.Process(in.px.data(), out.px.data(), 5, 3);
        EXPECT_EQ(acc.AreaWidth(), 5);
        EXPECT_EQ(acc.AreaHeight(), 3);
    }
}

TEST(GratixWaveform, RendersRepeatToTheBit) {
    Frame in(64, 48);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) in.Set(x, y, {(x * 37 + y) & 255, (x * y) & 255, (200 - x) & 255});
    for (int mode = 0; mode <= 7; mode++) {
        Frame a(64, 48), b(64, 48);
        for (Frame* out : {&a, &b}) {
            Waveform acc(64, 48, 4);
            SetUpRGB(acc);
            acc.SetGain(0.2f);
            acc.SetMode(mode);
            acc.SetArea(4, 4, 56, 40);
            acc.Process(in.px.data(), out->px.data(), 64, 48);
        }
        EXPECT_EQ(a.px, b.px) << mode;
    }
    // The dither table: fixed start, spread over (0, 1).
    const float* lut = sfxRandLUT();
    EXPECT_FLOAT_EQ(lut[0], 0.643364f);
    EXPECT_FLOAT_EQ(lut[3], 0.018247f);
    double sum = 0;
    for (int i = 0; i < 1024; i++) {
        EXPECT_GT(lut[i], 0.0f);
        EXPECT_LT(lut[i], 1.0f);
        sum += lut[i];
    }
    EXPECT_NEAR(sum / 1024, 0.5, 0.03);
}

}  // namespace
