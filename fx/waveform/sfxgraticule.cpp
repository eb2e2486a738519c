// The graticule of each display: scale lines, ticks, numeric labels and the
// colour-bar targets, blended over the picture at the Scale brightness before
// the samples are accumulated.
#include <cmath>
#include <cstdio>

#include "sfxwaveform.h"

namespace {

// These are the five levels marked on the luma scales, with their labels as codes and as
// percentages; the three arrays pair by index.
const int kCodes[5] = {16, 70, 125, 180, 235};
const char* const kCodeLabels[5] = {"16", "70", "125", "180", "235"};
const char* const kPercentLabels[5] = {"0", "25", "50", "75", "100"};

}  // namespace

// The label is placed its own width plus 2 pixels left of the area, and moved down a third of the
// text height from row.
void sfxWaveform<unsigned char>::LeftLabel(const char* text, int row) {
    mSurface.DrawString(mAreaX - mSurface.StringWidth(text) - 2, row + mSurface.TextHeight() / 3, text);
}

void sfxWaveform<unsigned char>::RightLabel(const char* text, int row) {
    mSurface.DrawString(mAreaX + mAreaWidth + 2, row + mSurface.TextHeight() / 3, text);
}

// The unit captions sit 24 pixels below the area: the left one its width left of the area's left
// edge, the right one starting at the right edge. Setting opacity back to 1 here leaves the
// surface at full opacity in every mode that reaches this call.
void sfxWaveform<unsigned char>::UnitLabels(const char* left, const char* right) {
    const int row = mAreaY + mAreaHeight + 24;
    mSurface.DrawString(mAreaX - mSurface.StringWidth(left), row, left);
    mSurface.DrawString(mAreaX + mAreaWidth, row, right);
    mSurface.SetOpacity(1.0);
}

// Pen size, colour and opacity are all set before any drawing, so every line and label of the
// chosen mode uses the graticule colour at the Scale brightness.
void sfxWaveform<unsigned char>::DrawForm() {
    const int X = mAreaX, Y = mAreaY, W = mAreaWidth, H = mAreaHeight;
    mSurface.SetPenSize(2, 2);
    mSurface.SetPenColor(mColours[sfxGraticuleColour]);
    mSurface.SetOpacity(mGraticuleBrightness);

    // A full-range converter with the picture's matrix turns grey codes and bar colours into the
    // Y, Cb and Cr that place them on the display.
    sfxComponent<unsigned char> comp;
    comp.SetUnit(255.0f);
    comp.SetComponentType(mType);
    comp.SetErrorDiffusion(false);
    comp.SetStudioRange(false);
    // A grey code's luma is the matrix's weight sum times the code, over 255000, and the row sits
    // that fraction of H up from the bottom. With the SD matrix, code 125 gives 0.490, which for H
    // 200 puts the row at the area's top plus 101.
    auto codeRow = [&](int code) {
        comp.SetRGB(static_cast<unsigned char>(code), static_cast<unsigned char>(code), static_cast<unsigned char>(code));
        return static_cast<int>(Y + H * (1.0f - comp.Y()));
    };
    auto leftTick = [&](int row) { mSurface.DrawHLine(X, row, W / 30); };
    auto rightTick = [&](int row) { mSurface.DrawHLine(X + W * 29 / 30, row, W / 30); };

    switch (mMode) {
    case sfxModeYWaveform:
        for (int i = 0; i < 5; i++) {
            const int row = codeRow(kCodes[i]);
            LeftLabel(kCodeLabels[i], row);
            RightLabel(kPercentLabels[i], row);
            leftTick(row);
            rightTick(row);
        }
        mSurface.DrawRect(X, Y, W, H + 1);
        UnitLabels("bit", "%");
        break;

    case sfxModeYCWaveform: {
        char label[16];
        if (mStandard == 0) {
            // IRE, with black at 7.5 IRE when the material has setup.
            const int black = H * 239 / 255 + Y;
            leftTick(black);
            LeftLabel(mSetup ? "7.5" : "0", black);
            // Without setup, 0..100 IRE spans codes 16..235, so 50 IRE gives 50 * 219 / 100 + 16 =
            // 125, a row 130 H / 255 below the top. With setup, 0 IRE sits at code -1 and 100 IRE
            // at 235. Negative levels fall past the bottom edge: -30 IRE gives code -49 and row
            // 304 H / 255.
            const int base = mSetup ? -1 : 16, range = mSetup ? 236 : 219;
            for (int v = mSetup ? -10 : -30; v <= 110; v += 10) {
                const int row = (255 - (v * range / 100 + base)) * H / 255 + Y;
                leftTick(row);
                if (v % 20 == 0 && v >= 20 && v <= 100) {
                    std::snprintf(label, sizeof label, "%d", v);
                    LeftLabel(label, row);
                }
            }
        } else {
            // Millivolts: 700 mV from black to white.
            for (int v = -100; v <= 800; v += 100) {
                // Codes run from 16 at 0 mV to 235 at 700 mV, so 350 mV gives 350 * 219 / 700 + 16
                // = 125. Only 0..700 are labelled.
                const int row = (255 - (v * 219 / 700 + 16)) * H / 255 + Y;
                leftTick(row);
                if (v >= 0 && v <= 700) {
                    std::snprintf(label, sizeof label, "%d", v);
                    LeftLabel(label, row);
                }
            }
        }
        // The right scale is the luma waveform's percentage column, placed with codeRow rather
        // than with the left scale's formula.
        for (int i = 0; i < 5; i++) {
            const int row = codeRow(kCodes[i]);
            RightLabel(kPercentLabels[i], row);
            rightTick(row);
        }
        // The box spans only the rows of code 235 (20 / 255 of H) down to code 16, not the whole
        // area.
        const int white = H * 20 / 255 + Y, black = H * 239 / 255 + Y;
        mSurface.DrawHLine(X, white, W);
        mSurface.DrawHLine(X, black, W);
        mSurface.DrawVLine(X, white, black - white);
        mSurface.DrawVLine(X + W, white, black - white);
        UnitLabels(mStandard == 0 ? "IRE" : "mV", "%");
        break;
    }

    case sfxModeVectorscope: {
        mSurface.DrawHLine(X, Y + H / 2, W);
        mSurface.DrawVLine(X + W / 2, Y, H);
        mSurface.DrawOval(X, Y, W, H);
        struct Target {
            const char* name;
            bool r, g, b;
        };
        const Target targets[6] = {{"R", true, false, false},  {"YL", true, true, false},
                                   {"G", false, true, false},  {"CY", false, true, true},
                                   {"MG", true, false, true},  {"B", false, false, true}};
        const double th = mSurface.TextHeight();
        // Pass 0 draws the 75 % targets at level 180 together with their names, and pass 1 draws
        // the 100 % boxes at 235 alone; each pass runs only if its flag is set. Channels that are
        // off sit at code 16.
        for (int pass = 0; pass < 2; pass++) {
            const int L = pass == 0 ? 180 : 235;
            if (pass == 0 ? !mTargets75 : !mTargets100) continue;
            for (int i = 0; i < 6; i++) {
                const Target& t = targets[i];
                comp.SetRGB(static_cast<unsigned char>(t.r ? L : 16), static_cast<unsigned char>(t.g ? L : 16),
                            static_cast<unsigned char>(t.b ? L : 16));
                // Cb is scaled and centred so that zero lands at mid-width, and v inverts Cr so
                // that positive Cr plots above the centre line.
                const double u = comp.Cb() * 0.7103925372491426 + 0.5;
                const double v = 0.5 - comp.Cr();
                // The box is 2 % of the area plus 2 pixels in size, with its corner 1 % up and
                // left of the target.
                mSurface.DrawRect(static_cast<int>(X + W * (u - 0.01)), static_cast<int>(Y + H * (v - 0.01)),
                                  static_cast<int>(W * 0.02 + 2.0), static_cast<int>(H * 0.02 + 2.0));
                if (pass != 0) continue;
                const double sw = mSurface.StringWidth(t.name);
                double dx = 0, dy = 0;
                // Label offsets are fractions of the area, with text sizes divided by W to express
                // them that way; each case sets the name's position from its target's u and v.
                switch (i) {
                case 0: dx = -0.01 - 2 * sw / W; dy = -0.01; break;
                case 1: dx = -0.01 - sw / W; dy = -0.01 - (th / 2) / W; break;
                case 2: dx = -0.01 - 3 * sw / W; dy = (th / 2) / W + 0.01; break;
                case 3: dx = 0.04; dy = th / W + 0.01; break;
                case 4: dx = 0.05; dy = 0.01; break;
                default: dx = 0.05; dy = th / W + 0.03; break;
                }
                mSurface.DrawString(static_cast<int>(X + W * (u + dx)), static_cast<int>(Y + H * (v + dy)), t.name);
            }
        }
        // The I and Q axes, 33 degrees off the colour-difference axes.
        const double c = std::cos(0.57595864986), s = std::sin(0.57595864986);
        const double axes[4][2] = {{c, -s}, {-c, s}, {s, c}, {-s, -c}};
        // Each axis line runs from 0.2 to 0.8 of the half-size out from the centre, leaving the
        // middle and the rim free.
        for (const auto& a : axes) {
            auto px = [&](double k) { return static_cast<int>(X + W * (1 + k * a[0]) / 2); };
            auto py = [&](double k) { return static_cast<int>(Y + H * (1 + k * a[1]) / 2); };
            mSurface.DrawLine(px(0.2), py(0.2), px(0.8), py(0.8));
        }
        // Rim ticks every 10 degrees.
        for (int angle = 0; angle < 360; angle += 10) {
            const double rad = angle * 6.2831852712 / 360;
            // The radii scale by W / 2 and H / 2, so the ticks follow the oval even when the area
            // is not square; each tick covers the outer 5 %.
            auto px = [&](double r) { return static_cast<int>(X + (1 + r * std::cos(rad)) * W / 2); };
            auto py = [&](double r) { return static_cast<int>(Y + (1 + r * std::sin(rad)) * H / 2); };
            mSurface.DrawLine(px(0.95), py(0.95), px(1.0), py(1.0));
        }
        UnitLabels("", "");
        break;
    }

    case sfxModeRGBParade:
        for (int i = 0; i < 5; i++) {
            const int row = codeRow(kCodes[i]);
            LeftLabel(kCodeLabels[i], row);
            RightLabel(kPercentLabels[i], row);
            // Ticks straddle the panel borders.
            mSurface.DrawHLine(X, row, W / 30);
            // With W 300 the ticks cover 0..10, 90..110, 190..210 and 290..300, around the borders
            // at 100 and 200.
            mSurface.DrawHLine(X + W * 9 / 30, row, 2 * W / 30);
            mSurface.DrawHLine(X + W * 19 / 30, row, 2 * W / 30);
            mSurface.DrawHLine(X + W * 29 / 30, row, W / 30);
        }
        mSurface.DrawVLine(X + W / 3, Y, H);
        mSurface.DrawVLine(X + 2 * W / 3, Y, H);
        mSurface.DrawRect(X, Y, W, H + 1);
        UnitLabels("bit", "%");
        break;

    case sfxModeRGBHistogram:
    case sfxModeYCbCrHistogram:
        if (!mHistogramLayout) {
            mSurface.DrawVLine(X + W / 3, Y, H);
            mSurface.DrawVLine(X + 2 * W / 3, Y, H);
        } else {
            mSurface.DrawHLine(X, Y + H / 3, W);
            mSurface.DrawHLine(X, Y + 2 * H / 3, W);
            // Codes 16 and 235 marked at the top of each band.
            for (int i = 0; i < 3; i++) {
                const int top = Y + H * i / 3;
                // The marks sit at 16 / 255 and 235 / 255 of the width, the positions of those
                // codes along a band's horizontal axis.
                mSurface.DrawVLine(X + W * 16 / 255, top, H / 20);
                mSurface.DrawVLine(X + W * 235 / 255, top, H / 20);
            }
        }
        mSurface.DrawRect(X, Y, W, H + 1);
        UnitLabels("", "");
        break;

    case sfxModeYCbCrParade: {
        for (int i = 0; i < 5; i++) {
            const int row = codeRow(kCodes[i]);
            // The luma panel has labels only on its left, with ticks at its outer edge and just
            // inside its right border.
            LeftLabel(kPercentLabels[i], row);
            mSurface.DrawHLine(X, row, W / 30);
            mSurface.DrawHLine(X + W * 9 / 30, row, W / 30);
        }
        // Chroma panels: the Cr of 75 % red, of black and of 75 % cyan.
        const unsigned char triples[3][3] = {{180, 16, 16}, {16, 16, 16}, {16, 180, 180}};
        const char* const labels[3] = {"75", "0", "-75"};
        for (int i = 0; i < 3; i++) {
            // The row is at mid-height for Cr 0 and rises as Cr grows, so 75 % red sits above the
            // centre and 75 % cyan below it.
            comp.SetRGB(triples[i][0], triples[i][1], triples[i][2]);
            const int row = static_cast<int>(Y + H * (0.5f - comp.Cr()));
            RightLabel(labels[i], row);
            mSurface.DrawHLine(X + W * 10 / 30, row, W / 30);
            mSurface.DrawHLine(X + W * 19 / 30, row, 2 * W / 30);
            mSurface.DrawHLine(X + W * 29 / 30, row, W / 30);
        }
        mSurface.DrawVLine(X + W / 3, Y, H);
        mSurface.DrawVLine(X + 2 * W / 3, Y, H);
        mSurface.DrawRect(X, Y, W, H + 1);
        UnitLabels("%", "%");
        break;
    }

    default:
        // The reduced picture has no scale; opacity stays at the graticule brightness.
        break;
    }
}
