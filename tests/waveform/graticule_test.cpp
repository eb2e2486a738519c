// The graticules: drawn at the Scale brightness, where their numbers put them.
#include <gtest/gtest.h>

#include "gratix_test_support.h"

namespace {

using gratix_test::Frame;
using gratix_test::Rgb;
using gratix_test::SetUpRGB;
using Waveform = sfxWaveform<unsigned char>;

bool Orange(Rgb c) { return c.r == 255 && c.g == 127 && c.b == 0; }

int OrangeIn(const Frame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) n += Orange(f.Get(x, y));
    return n;
}

// The graticule alone: a scan rectangle of no size takes no samples.
Frame Graticule(int mode, int standard, bool setup, int w, int h, int ax, int ay, int aw, int ah,
                bool targets100 = true, float brightness = 1.0f) {
    Frame in(w, h), out(w, h);
    Waveform acc(w, h, 4);
    SetUpRGB(acc);
    acc.SetGraticuleBrightness(brightness);
    acc.SetMode(mode);
    acc.SetVideoStandard(standard);
    acc.SetSetup(setup);
    acc.SetTargets100(targets100);
    acc.SetHistogramLayout(true);
    acc.SetCentering(false);
    acc.SetArea(ax, ay, aw, ah);
    acc.SetScan(0, 0, 0, 0);
    acc.Process(in.px.data(), out.px.data(), w, h);
    return out;
}

TEST(GratixGraticule, ScaleZeroLeavesThePictureUnchanged) {
    for (int mode = 0; mode <= 7; mode++)
        for (int standard : {-1, 0}) {
            Frame in(120, 90), out(120, 90);
            for (size_t i = 0; i < out.px.size(); i++) out.px[i] = static_cast<uint8_t>(i * 7);
            const std::vector<uint8_t> before = out.px;
            Waveform acc(120, 90, 4);
            SetUpRGB(acc);
            acc.SetGraticuleBrightness(0.0f);
            acc.SetMode(mode);
            acc.SetVideoStandard(standard);
            acc.SetArea(10, 10, 100, 70);
            acc.SetScan(0, 0, 0, 0);
            acc.Process(in.px.data(), out.px.data(), 120, 90);
            EXPECT_EQ(out.px, before) << "mode " << mode;
        }
}

TEST(GratixGraticule, YWaveformScale) {
    // Area 120 x 100 at 40, 20. Code 16 lies on row 20 + 100 x (1 - 16/255) = 113.7.
    Frame f = Graticule(sfxModeYWaveform, -1, true, 200, 150, 40, 20, 120, 100);
    EXPECT_EQ(OrangeIn(f, 40, 20, 159, 21), 120 * 2);   // top of the outline
    EXPECT_EQ(OrangeIn(f, 40, 120, 159, 121), 120 * 2); // bottom: y + h, the outline is h + 1 high
    EXPECT_TRUE(Orange(f.Get(41, 113)));                // left tick of code 16, W / 30 = 4 long
    EXPECT_TRUE(Orange(f.Get(157, 113)));               // right tick from x + 29 W / 30 = 156
    EXPECT_GT(OrangeIn(f, 16, 97, 37, 120), 20);        // "16": 22 wide, right edge 2 left of the area
    EXPECT_GT(OrangeIn(f, 162, 97, 172, 120), 10);      // "0" on the right
    EXPECT_GT(OrangeIn(f, 7, 121, 39, 144), 20);        // unit label "bit" below, ending at the area
    EXPECT_EQ(OrangeIn(f, 60, 30, 140, 100), 0);        // the inside is clear
}

TEST(GratixGraticule, YCWaveformIREWithSetupAndMillivolts) {
    // Area 300 x 255 at 60, 0. With setup: base -1, 236 steps per 100 IRE.
    // -10 IRE: (255 - (-23 - 1)) = row 279; 100 IRE: (255 - 235) = row 20.
    Frame setup = Graticule(sfxModeYCWaveform, 0, true, 420, 340, 60, 0, 300, 255);
    EXPECT_TRUE(Orange(setup.Get(61, 279)));
    EXPECT_FALSE(Orange(setup.Get(61, 302)));  // no -20 IRE tick ((255 - (-47 - 1)) = 303)
    EXPECT_FALSE(Orange(setup.Get(61, 304)));
    EXPECT_TRUE(Orange(setup.Get(200, 20)));   // the 235 line across the area
    EXPECT_TRUE(Orange(setup.Get(200, 239)));  // the 16 line
    // "7.5" beside the black line (baseline 247): its "7." reaches left of a lone "0".
    EXPECT_GT(OrangeIn(setup, 25, 223, 46, 246), 10);

    Frame nosetup = Graticule(sfxModeYCWaveform, 0, false, 420, 340, 60, 0, 300, 255);
    EXPECT_TRUE(Orange(nosetup.Get(61, 304)));  // -30 IRE: (255 - (-65 + 16))
    EXPECT_EQ(OrangeIn(nosetup, 25, 223, 46, 246), 0);

    // Progressive material: millivolts, -100 mV on (255 - (-31 + 16)) = row 270.
    Frame mv = Graticule(sfxModeYCWaveform, -1, true, 420, 340, 60, 0, 300, 255);
    EXPECT_TRUE(Orange(mv.Get(61, 270)));
    EXPECT_FALSE(Orange(mv.Get(61, 279)));
}

TEST(GratixGraticule, VectorscopeTargets) {
    // Area 300 x 300 at 50, 20; each box at (x + W (u - 0.01), y + H (t - 0.01)),
    // u = Cb x 0.71039 + 0.5, t = 0.5 - Cr, Cb and Cr from the SD matrix.
    struct Box {
        int r, g, b;
    };
    const Box boxes[12] = {{180, 16, 16}, {180, 180, 16}, {16, 180, 16}, {16, 180, 180}, {180, 16, 180}, {16, 16, 180},
                           {235, 16, 16}, {235, 235, 16}, {16, 235, 16}, {16, 235, 235}, {235, 16, 235}, {16, 16, 235}};
    for (bool hundred : {true, false}) {
        Frame f = Graticule(sfxModeVectorscope, -1, true, 400, 340, 50, 20, 300, 300, hundred);
        for (int i = 0; i < 12; i++) {
            const Box& b = boxes[i];
            const double cb = (-169.0 * b.r - 331.0 * b.g + 500.0 * b.b) / 255000.0;
            const double cr = (500.0 * b.r - 419.0 * b.g - 81.0 * b.b) / 255000.0;
            const int x = static_cast<int>(50 + 300 * (cb * 0.7103925372491426 + 0.5 - 0.01));
            const int y = static_cast<int>(20 + 300 * (0.5 - cr - 0.01));
            const int size = static_cast<int>(300 * 0.02 + 2.0);  // 8
            const int corners = Orange(f.Get(x, y)) + Orange(f.Get(x + size - 1, y)) +
                                Orange(f.Get(x, y + size - 1)) + Orange(f.Get(x + size - 1, y + size - 1));
            if (i < 6 || hundred) EXPECT_EQ(corners, 4) << "target " << i;
            else EXPECT_LT(corners, 4) << "target " << i;
        }
    }
}

TEST(GratixGraticule, HistogramBandsMarkBlackAndWhite) {
    // Stacked: lines at y + H / 3 and y + 2H / 3; marks at x + 16 W / 255 and x + 235 W / 255.
    Frame f = Graticule(sfxModeRGBHistogram, -1, true, 300, 200, 10, 10, 255, 150);
    EXPECT_TRUE(Orange(f.Get(100, 60)));
    EXPECT_TRUE(Orange(f.Get(100, 110)));
    EXPECT_TRUE(Orange(f.Get(26, 62)));
    EXPECT_TRUE(Orange(f.Get(245, 112)));
    EXPECT_FALSE(Orange(f.Get(26, 90)));  // H / 20 = 7 lines long only
}

}  // namespace
