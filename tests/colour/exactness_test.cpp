// The quick forms of the per-pixel work give the bytes the plain formulas
// give: the hue turn, the legal test, the table of recent corrections, the
// paired blue-green table of the per-channel path and the cube's blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "chromalt_test_support.h"
#include "hue_tables.h"

namespace {

using avxhost::Picture;

// The hue turn as the formula reads, with integer divisions throughout.
void RotateByTheFormula(const HueTables& t, int64_t& cb, int64_t& cr, int64_t degrees) {
    // Rescales cb by 1403/1773 so it shares cr's scale before the angle is taken. The integer
    // divisions truncate toward zero, as the quick form must.
    const int64_t e = cb * 1403 / 1773;
    // f is the radius, a truncated square root. Because |e| is an integer, f is at least |e|, so
    // the index on the next line stays within 0..1024 and f is non-zero whenever e is.
    const int64_t f = static_cast<int64_t>(std::sqrt(static_cast<double>(cr * cr + e * e)));
    int64_t g;
    if (e != 0) {
        // The table is indexed by the ratio |e|/f scaled to 1024. Angles are on a 3600-step turn,
        // with 900 and 2700 on the cr axis.
        g = t.arcCosine[std::llabs(e) * 1024 / f];
        // The next two lines move the angle into the right quadrant: a negative e reflects it
        // about 900, and a negative cr negates it.
        if (e < 0) g = 1800 - g;
        if (cr < 0) g = -g;
    } else {
        // With e zero the point lies on the cr axis. The origin, where cr is 0, falls into 900.
        g = cr >= 0 ? 900 : 2700;
    }
    // Adds 10 x degrees plus two full turns so the sum stays positive before the modulo. For
    // example, g 2700 turned by -180 gives 2700 + 2 x (-900 + 3600) = 8100, and 8100 % 3600 = 900.
    g = (g + 2 * (5 * degrees + 3600)) % 3600;
    // d picks table entries d and d+1. d reaches 359, so each table must hold an entry at 360.
    // tenth gives the weight between the two entries.
    const int64_t d = g / 10, tenth = g % 10;
    // The weights (10 - tenth) and tenth sum to 10. The blend is multiplied by the radius, then
    // divided by 10 and by 4095. newCb is held apart so cb can be scaled back by 1773/1403 after
    // cr is overwritten.
    const int64_t newCb = ((t.cosine[d] * (10 - tenth) + t.cosine[d + 1] * tenth) * f / 10) / 4095;
    cr = ((t.sine[d] * (10 - tenth) + t.sine[d + 1] * tenth) * f / 10) / 4095;
    cb = newCb * 1773 / 1403;
}

// The steps 7 and 11 sweep a grid across all four quadrants and both axes. The angles include
// negative turns and turns near a half turn.
TEST(ChromaltExactness, HueTurnMatchesTheIntegerFormula) {
    const HueTables t;
    for (int cb = -3000; cb <= 3000; cb += 7)
        for (int cr = -3000; cr <= 3000; cr += 11)
            for (int degrees : {-180, -37, 1, 90, 179}) {
                // The quick form works on int32_t, the reference on int64_t; both must end on the
                // same integers.
                int32_t a = cb, b = cr;
                t.Rotate(a, b, degrees);
                int64_t x = cb, y = cr;
                RotateByTheFormula(t, x, y, degrees);
                ASSERT_EQ(a, x) << cb << "," << cr << " by " << degrees;
                ASSERT_EQ(b, y) << cb << "," << cr << " by " << degrees;
            }
}

// Legalising as the formula reads, for a pixel already luma-clipped.
void LegalizeByTheFormula(const CorrectionLevels& l, bool ntsc, bool mute, int64_t y, int64_t& cb,
                          int64_t& cr) {
    int64_t u;
    if (ntsc) {
        const int64_t a = cr * 1403 / 1000, b = cb * 1773 / 1000;
        const int64_t i = (a * 740 - b * 270) / 1000, q = (a * 480 + b * 410) / 1000;
        u = std::max<int64_t>(0, static_cast<int64_t>(std::sqrt(static_cast<double>(i * i + q * q))));
    } else {
        const int64_t uu = (cb * 1773 / 1000) * 493 / 1000, vv = (cr * 1403 / 1000) * 877 / 1000;
        u = static_cast<int64_t>(std::sqrt(static_cast<double>(uu * uu + vv * vv)));
    }
    // v is a divisor in 1024ths, where 1024 leaves chroma as it is. Each limit below can only
    // raise it.
    int64_t v = 1024;
    if (u > 0) {
        // hb is the headroom under the bright limit. If it is negative, chroma is cut to 1/4095;
        // if it is zero, this limit adds nothing.
        const int64_t hb = l.brightChromaLevel - y + 256;
        v = hb < 0 ? 4095 * 1024 : (hb != 0 ? std::max<int64_t>(1024, u * 1024 / hb) : 1024);
        // hd is the luma above the dark limit. Below the limit, the cut is again maximal.
        const int64_t hd = y - (l.darkChromaLevel + 256);
        if (hd < 0) v = 4095 * 1024;
        else if (hd != 0) v = std::max(v, u * 1024 / hd);
        v = std::max(v, u * 1024 / l.chromaLimitLevel);
    }
    // When muted, pixels that needed no reduction lose all chroma and the others keep theirs.
    // Otherwise chroma is divided by v/1024, so v 2048 halves cb and cr.
    if (mute) {
        if (v <= 1024) cb = cr = 0;
    } else if (v > 1024) {
        cb = cb * 1024 / v;
        cr = cr * 1024 / v;
    }
}

TEST(ChromaltExactness, LegalTestMatchesTheFormula) {
    struct Setting {
        double limit, dark, bright;
        bool ntsc, mute;
    } settings[] = {{130, -30, 130, false, false}, {100, 0, 100, true, false},
                    {110, -10, 120, false, true}, {100, -30, 100, true, true}};
    for (const Setting& s : settings) {
        ChromaltParams p;
        p.legalizeEnable = true;
        p.chromaLimit = s.limit;
        p.darkChroma = s.dark;
        p.brightChroma = s.bright;
        p.viewSpecial = s.mute;
        // The mute flag is fed through viewSpecial with view 2, and legalising is the only
        // correction enabled.
        p.view = 2;
        HueTables tables;
        ColourCorrection c(tables);
        // Prepare must succeed before Correct is used. The third argument carries the NTSC choice
        // that the reference uses.
        ASSERT_TRUE(c.Prepare(p, false, s.ntsc, false, 8, 8));
        for (int y = 0; y <= 4095; y += 127)
            for (int cb = -2600; cb <= 2600; cb += 29)
                for (int cr = -2600; cr <= 2600; cr += 31) {
                    // Through the whole correction: a grey input at Y with this chroma.
                    YccValue v;
                    v.y = y, v.cb = cb, v.cr = cr;
                    uint8_t got[3];
                    // Correct gets an empty Rgb12 and mask 0, with the same YCC value passed as
                    // both inputs. got comes back as blue, green, red.
                    c.Correct(Rgb12{}, v, 0, v, got);
                    int64_t xb = cb, xr = cr;
                    LegalizeByTheFormula(c.Levels(), s.ntsc, s.mute, y, xb, xr);
                    YccValue w;
                    w.y = y, w.cb = static_cast<int32_t>(xb), w.cr = static_cast<int32_t>(xr);
                    // The expected bytes come from converting the formula's chroma back to RGB and
                    // then through ToOutputByte, in the same blue, green, red order.
                    const Rgb12 rgb = YccToRgb(w);
                    ASSERT_EQ(got[0], ToOutputByte(rgb.b)) << y << " " << cb << " " << cr;
                    ASSERT_EQ(got[1], ToOutputByte(rgb.g)) << y << " " << cb << " " << cr;
                    ASSERT_EQ(got[2], ToOutputByte(rgb.r)) << y << " " << cb << " " << cr;
                }
    }
}

// The full path with repeated colours equals the correction of each pixel on its own.
TEST(ChromaltExactness, RecentCorrectionsGiveTheSameBytes) {
    ChromaltParams p;
    p.source[0].enable = true;
    p.sourceLumaRange = 60;
    p.sourceChromaRange = 40;
    p.tolerance = 30;
    p.maskBlur = 2;
    p.doReplace = true;
    p.targetHue = 50;
    p.chromaEnable = true;
    p.hue = 12;
    p.legalizeEnable = true;
    // At 96 x 64 the AllBytes patterns wrap, so colours repeat across the picture and the table of
    // recent corrections gets hits.
    Picture in = chromalt_test::AllBytes(96, 64), out(96, 64);
    ChromaltFrameRenderer r;
    ASSERT_TRUE(r.Render(p, false, chromalt_test::Ref(in), ImageRef(), chromalt_test::Ref(out),
                         chromalt_test::Whole(in), 0, 2));
    // The other paths skip that table, so the test has to confirm which path ran.
    ASSERT_EQ(r.LastPath(), ChromaltPath::Full);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 96; x++) {
            const uint8_t* s = in.Pixel(x, y);
            Rgb12 rgb;
            rgb.r = ByteTo12(s[2]), rgb.g = ByteTo12(s[1]), rgb.b = ByteTo12(s[0]);
            const YccValue v = RgbToYcc(rgb.r, rgb.g, rgb.b);
            uint8_t want[3];
            // The reference corrects each pixel alone, using its own mask byte from row-major
            // index y x 96 + x.
            r.Correction().Correct(rgb, v, r.Mask()[static_cast<size_t>(y) * 96 + x], v, want);
            ASSERT_EQ(out.Pixel(x, y)[0], want[0]) << x << "," << y;
            ASSERT_EQ(out.Pixel(x, y)[1], want[1]) << x << "," << y;
            ASSERT_EQ(out.Pixel(x, y)[2], want[2]) << x << "," << y;
        }
}

// A picture large enough for the per-channel path's paired blue-green table
// gives each channel its own table entry, limited to 1..254, alpha untouched.
TEST(ChromaltExactness, PairedTableGivesEachChannelItsOwnEntry) {
    // Only lift, gamma and gain are on, which leads the renderer to the per-channel path checked
    // below.
    ChromaltParams p;
    p.rgbLiftEnable = p.rgbGammaEnable = p.rgbGainEnable = true;
    p.liftB = 9;
    p.gammaG = -35;
    p.gainR = 130;
    p.gainM = 80;
    Picture in = chromalt_test::AllBytes(640, 480), out(640, 480);
    ChromaltFrameRenderer r;
    ASSERT_TRUE(r.Render(p, false, chromalt_test::Ref(in), ImageRef(), chromalt_test::Ref(out),
                         chromalt_test::Whole(in), 0, 2));
    ASSERT_EQ(r.LastPath(), ChromaltPath::PerChannel);
    const ColourCorrection& c = r.Correction();
    for (size_t i = 0; i < in.pixels.size(); i += 4) {
        // Output byte 0 (blue) uses RgbEntry index 2 and byte 2 (red) uses index 0.
        ASSERT_EQ(out.pixels[i + 0], ToOutputByte(c.RgbEntry(2, ByteTo12(in.pixels[i + 0])))) << i;
        ASSERT_EQ(out.pixels[i + 1], ToOutputByte(c.RgbEntry(1, ByteTo12(in.pixels[i + 1])))) << i;
        ASSERT_EQ(out.pixels[i + 2], ToOutputByte(c.RgbEntry(0, ByteTo12(in.pixels[i + 2])))) << i;
        ASSERT_EQ(out.pixels[i + 3], in.pixels[i + 3]) << i;
    }
}

// The cube path: each channel is the blend of the full corrections of the
// eight surrounding node colours, weights (8 - f) and f per axis, (sum + 256) >> 9.
TEST(ChromaltExactness, CubeIsTheTrilinearBlendOfTheNodeCorrections) {
    ChromaltParams p;
    p.chromaEnable = true;
    p.hue = 35;
    p.sat = 40;
    p.lumaEnable = true;
    p.lumaGamma = -30;
    p.legalizeEnable = true;
    p.whiteClip = 100;
    // Large enough for the blend along blue made once per frame; the same
    // picture in a small rectangle takes the corners one by one.
    Picture in = chromalt_test::AllBytes(1280, 832), out(1280, 832);
    ChromaltFrameRenderer r;
    ASSERT_TRUE(r.Render(p, false, chromalt_test::Ref(in), ImageRef(), chromalt_test::Ref(out),
                         chromalt_test::Whole(in), 0, 2));
    ASSERT_EQ(r.LastPath(), ChromaltPath::Cube);
    // part starts as a copy of out, so the comparison proves that the small-rectangle path writes
    // the same bytes inside 0..255 as the whole-frame path.
    Picture part = out;
    ASSERT_TRUE(r.Render(p, false, chromalt_test::Ref(in), ImageRef(), chromalt_test::Ref(part),
                         avxBounds{0, 0, 255, 255}, 0, 2));
    EXPECT_EQ(part.pixels, out.pixels);
    // The correction of every node colour, bytes min(8n, 255).
    std::vector<std::array<uint8_t, 3>> node(33 * 33 * 33);
    // There are 33 nodes per axis at bytes 0, 8, ..., 248, and the last one, 256, is clamped to
    // 255.
    for (int a = 0; a < 33; a++)
        for (int c = 0; c < 33; c++)
            for (int d = 0; d < 33; d++) {
                Rgb12 rgb;
                rgb.r = ByteTo12(std::min(8 * a, 255));
                rgb.g = ByteTo12(std::min(8 * c, 255));
                rgb.b = ByteTo12(std::min(8 * d, 255));
                const YccValue v = RgbToYcc(rgb.r, rgb.g, rgb.b);
                r.Correction().Correct(rgb, v, 0, v, node[(a * 33 + c) * 33 + d].data());
            }
    for (size_t i = 0; i < in.pixels.size(); i += 4) {
        // Clamping to 1..254 keeps value/8 + 1 within node 32.
        const int b = std::clamp<int>(in.pixels[i], 1, 254), g = std::clamp<int>(in.pixels[i + 1], 1, 254),
                  red = std::clamp<int>(in.pixels[i + 2], 1, 254);
        for (int channel = 0; channel < 3; channel++) {
            int sum = 0;
            for (int corner = 0; corner < 8; corner++) {
                const int dr = corner >> 2 & 1, dg = corner >> 1 & 1, db = corner & 1;
                // The corner weights multiply to a total of 8^3 = 512, so (sum + 256) >> 9 rounds
                // to the nearest byte. For red 13, red % 8 = 5, so node 1 weighs 3 and node 2
                // weighs 5 along red.
                const int w = (dr ? red % 8 : 8 - red % 8) * (dg ? g % 8 : 8 - g % 8) * (db ? b % 8 : 8 - b % 8);
                sum += w * node[((red / 8 + dr) * 33 + g / 8 + dg) * 33 + b / 8 + db][channel];
            }
            ASSERT_EQ(out.pixels[i + channel], (sum + 256) >> 9) << i << " channel " << channel;
        }
        // The cube changes colour only, so alpha must come through unchanged.
        ASSERT_EQ(out.pixels[i + 3], in.pixels[i + 3]) << i;
    }
}

}  // namespace
