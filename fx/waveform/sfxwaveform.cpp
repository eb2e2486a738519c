/*
 * Draws a video scope into a packed 8-bit picture. The Set* calls store their values in fields,
 * and these take effect at the next Process. Process optionally copies the input into the output
 * and prepares the surface and the display area. It then draws a background for some modes, calls
 * DrawForm, and samples the source on a grid, plotting each sample for the selected mode: luma or
 * luma-plus-chroma waveform, vectorscope, RGB or YCbCr parade, RGB or YCbCr histogram, or a scaled
 * copy of the picture. Most plotting modes move each sample toward the previous one in its row by
 * a NextRandom fraction. Histogram modes only count during sampling, and DrawHistograms draws
 * their bars afterwards.
 */
#include "sfxwaveform.h"

#include <algorithm>
#include <cstring>

namespace {

// The negated comparison also sends NaN to -1000000000, which Plot's SetPixel or BlendPixel
// rejects through Inside.
inline int Truncate(float v) {
    // Positions far outside any picture land outside it, without overflowing.
    if (!(v > -1.0e9f)) return -1000000000;
    if (v > 1.0e9f) return 1000000000;
    return static_cast<int>(v);
}

// The last colour converted and what it gave: neighbouring samples are
// often the same colour, and a conversion costs more than the comparison.
struct Memo {
    // -1 can never equal KeyOf of three bytes, which is never negative, so the first sample always
    // converts.
    int key = -1;
    float a = 0.0f, b = 0.0f;
    unsigned char bytes[3] = {0, 0, 0};
};

// Packs three bytes into one int: (1, 2, 3) gives 0x010203.
inline int KeyOf(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// r = 0 gives current and r = 1 gives previous: current 100, previous 50 and r 0.5 give 75.
inline int Interpolate(int current, int previous, float r) {
    return static_cast<int>(static_cast<float>(current) + static_cast<float>(previous - current) * r);
}

}  // namespace

sfxWaveform<unsigned char>::sfxWaveform(int width, int height, int bytesPerPixel)
    : mSurface(width, height, bytesPerPixel) {
    // Each colour in the table starts with the unit the waveform holds.
    for (auto& c : mColours) c.SetUnit(mUnit);
}

void sfxWaveform<unsigned char>::SetArea(int x, int y, int width, int height) {
    mAreaX = x;
    mAreaY = y;
    mAreaWidth = width;
    mAreaHeight = height;
}

void sfxWaveform<unsigned char>::SetSampleSteps(int horizontal, int vertical) {
    mStepX = horizontal;
    mStepY = vertical;
}

void sfxWaveform<unsigned char>::SetScan(int left, int top, int width, int height) {
    mScanLeft = left;
    mScanTop = top;
    mScanWidth = width;
    mScanHeight = height;
}

void sfxWaveform<unsigned char>::SetLevels(unsigned char zero, unsigned char black, unsigned char white,
                                           unsigned char full, unsigned char whiteLevel,
                                           unsigned char blackLevel) {
    mLevel0 = zero;
    mLevel16 = black;
    mLevel235 = white;
    mLevel255 = full;
    mWhiteLevel = whiteLevel;
    mBlackLevel = blackLevel;
}

void sfxWaveform<unsigned char>::SetSafeLimits(float ycLow, float ycHigh, float yLow, float yHigh) {
    mYCLow = ycLow;
    mYCHigh = ycHigh;
    mYLow = yLow;
    mYHigh = yHigh;
}

void sfxWaveform<unsigned char>::SetRGBLimits(int rHigh, int rLow, int gHigh, int gLow, int bHigh, int bLow) {
    mRHigh = rHigh;
    mRLow = rLow;
    mGHigh = gHigh;
    mGLow = gLow;
    mBHigh = bHigh;
    mBLow = bLow;
}

void sfxWaveform<unsigned char>::SetChannelMap(int r, int g, int b, int a, int y0, int y1, int cb, int cr) {
    const int map[8] = {r, g, b, a, y0, y1, cb, cr};
    for (int i = 0; i < 8; i++) mMap[i] = map[i];
}

// The colour table and the surface pen are kept in the same space as the scope.
void sfxWaveform<unsigned char>::SetColorSpace(sfxColorspace space) {
    mSpace = space;
    for (auto& c : mColours) c.SetColorSpace(space);
    mSurface.Pen().SetColorSpace(space);
}

void sfxWaveform<unsigned char>::SetComponentType(sfxComponentType type) {
    mType = type;
    for (auto& c : mColours) c.SetComponentType(type);
    mSurface.Pen().SetComponentType(type);
}

void sfxWaveform<unsigned char>::SetUnit(unsigned char unit) {
    mUnit = unit;
    for (auto& c : mColours) c.SetUnit(unit);
    mSurface.Pen().SetUnit(unit);
}

// Level 1 is the top of the area and 0 its bottom: area y 10, height 200 and level 0.25 give 10 +
// 150 = 160.
int sfxWaveform<unsigned char>::LevelRow(float level) const {
    return Truncate(static_cast<float>(mAreaY) + static_cast<float>(mAreaHeight) * (1.0f - level));
}

// times repeats the write. Repeating SetPixel changes nothing, but each BlendPixel pass blends
// again, so times = 2 marks a sample more strongly.
inline void sfxWaveform<unsigned char>::Plot(float px, float py, const sfxColor<unsigned char>& colour, int times) {
    const int x = Truncate(px), y = Truncate(py);
    for (int i = 0; i < times; i++) {
        if (mPlotMode) mSurface.SetPixel(x, y, colour);
        else mSurface.BlendPixel(x, y, colour, mBlend);
    }
}

void sfxWaveform<unsigned char>::Process(const unsigned char* src, unsigned char* dst, int w, int h) {
    if (src == nullptr || dst == nullptr || w <= 0 || h <= 0) return;

    // Preparation.
    float gain = mGain > 1.0f ? 1.0f : mGain;
    // Gain is clamped to 0 to 1, with NaN counted as 0, and becomes a blend amount in 256ths (0.5
    // gives 128); an amount of 0 is raised to 1.
    if (!(gain > 0.0f)) gain = 0.0f;
    mBlend = static_cast<int>(gain * 256.0f);
    if (mBlend == 0) mBlend = 1;

    const bool ycbcr = mSpace == sfxColorspaceYCbCr;
    // Source bytes per pixel: two for YCbCr pairs, four for RGB. The input copy and RGB sampling
    // rely on this.
    const int bytes = ycbcr ? 2 : 4;
    mSurface.SetBuffer(dst);
    mSurface.SetInterlaceType(mField);
    mSurface.SetColorSpace(mSpace);
    mSurface.SetRGBMap(mMap[0], mMap[1], mMap[2], mMap[3]);
    mSurface.SetYCbCrMap(mMap[4], mMap[5], mMap[6], mMap[7]);
    // The surface is exactly the picture handed in: drawing must never reach past it.
    mSurface.SetSize(w, h);
    const int f = mSurface.RowStep();
    // Frame lines: a field of h rows covers 2h lines.
    mFrameLines = h * f;

    // The area is shrunk to fit the picture and centred when mCentering is set, so a width of 800
    // in a 720-wide picture becomes 720 at x 0.
    mAreaWidth = std::min(mAreaWidth, w);
    mAreaHeight = std::min(mAreaHeight, mFrameLines);
    if (mCentering) {
        mAreaX = (w - mAreaWidth) / 2;
        mAreaY = (mFrameLines - mAreaHeight) / 2;
    }
    // The copy comes before any drawing so the scope is laid over the input; when src and dst are
    // the same buffer the picture is already in place.
    if (mInputCopy && src != dst) std::memcpy(dst, src, static_cast<size_t>(w) * h * bytes);
    // A display with no width or no height has nowhere to draw.
    if (mAreaWidth <= 0 || mAreaHeight <= 0) return;
    const int aw = mAreaWidth, ah = mAreaHeight;

    int stepX = std::max(1, mStepX), stepY = std::max(1, mStepY);
    // Histogram counts start from zero on each call.
    if (mMode == sfxModeRGBHistogram || mMode == sfxModeYCbCrHistogram) std::memset(mCounts, 0, sizeof mCounts);
    // Image mode samples about one source pixel per display pixel: a 1920-wide source drawn into a
    // 480-wide area steps 4 columns.
    if (mMode == sfxModeImage) {
        stepX = std::max(1, w / aw);
        stepY = std::max(1, h / ah);
    }

    mSurface.SetOpacity(1.0);
    // The ramp ends are copies of the black colour, so they share its space, type and unit before
    // being set to greys 16 and 127.
    if (mMode == sfxModeYWaveform && mTrueColor) {
        sfxColor<unsigned char> top = mColours[sfxBlackColour], bottom = top;
        top.SetRGB(16, 16, 16);
        bottom.SetRGB(127, 127, 127);
        int t[3], b[3];
        top.GetChannels(&t[0], &t[1], &t[2]);
        bottom.GetChannels(&b[0], &b[1], &b[2]);
        mSurface.FillRectVRamp(mAreaX, mAreaY, aw, ah, t, b);
    } else if (mMode == sfxModeVectorscope && mTrueColor) {
        mSurface.SetPenColor(mColours[sfxBlackColour]);
        mSurface.FillRect(mAreaX, mAreaY, aw, ah);
    }

    // A negative scan width or height reaches to the picture's edge. Otherwise the scan is clipped
    // in 64-bit so that left + width cannot overflow, and a start past the edge leaves nothing to
    // sample.
    const int scanTop = std::max(0, mScanTop), scanLeft = std::max(0, mScanLeft);
    const int lastRow = mScanHeight < 0 ? h : static_cast<int>(std::min<int64_t>(h, static_cast<int64_t>(scanTop) + mScanHeight));
    const int lastCol = mScanWidth < 0 ? w : static_cast<int>(std::min<int64_t>(w, static_cast<int64_t>(scanLeft) + mScanWidth));

    mTopClip = (static_cast<float>(mAreaY) / static_cast<float>(ah) + 1.0f) * 0.99f;
    // mBottomClip is 0.99 times the level of frame line mFrameLines - 4: 480 frame lines, area y
    // 40 and height 400 give 36 * -0.99 / 400 = -0.0891.
    mBottomClip = (static_cast<float>(mFrameLines - ah - mAreaY - 4) * -0.99f) / static_cast<float>(ah);

    // DrawForm runs after the background fill so it is drawn on top, and the random sequence is
    // reset before sampling.
    DrawForm();
    ResetRandom();
    mSurface.SetOpacity(1.0);

    // Sampling.
    sfxComponent<unsigned char> comp;
    comp.SetUnit(mUnit);
    comp.SetComponentType(mType);
    // The sample converter works on raw values, with no error diffusion and no studio range.
    comp.SetErrorDiffusion(false);
    comp.SetStudioRange(false);
    const float unit = mUnit;
    const float fw = static_cast<float>(w);
    const float fAw = static_cast<float>(aw), fAh = static_cast<float>(ah);
    const float fX = static_cast<float>(mAreaX), fY = static_cast<float>(mAreaY);
    sfxColor<unsigned char>& trace = mColours[sfxTraceColour];
    // True Color modes and the YCbCr parade overwrite the trace colour for each sample, so it is
    // saved here and restored after the loop.
    const sfxColor<unsigned char> savedTrace = trace;
    // A copy of the black colour, so it shares that colour's space, type and unit; it marks chroma
    // excursions pinned at a clip level.
    sfxColor<unsigned char> red = mColours[sfxBlackColour];
    red.SetRGB(255, 0, 0);
    // Conversions of a sample into the other space, as the histograms and parades need them.
    sfxColor<unsigned char> asRGB, asYCbCr, own;
    asRGB.SetColorSpace(sfxColorspaceRGB);
    asRGB.SetComponentType(mType);
    asRGB.SetUnit(mUnit);
    asYCbCr.SetColorSpace(sfxColorspaceYCbCr);
    asYCbCr.SetComponentType(mType);
    asYCbCr.SetUnit(mUnit);
    own.SetColorSpace(mSpace);
    own.SetComponentType(mType);
    own.SetUnit(mUnit);

    Memo memo;
    bool sampleToggle = false, rowToggle = false;
    // rowToggle flips on each sampled row, and sampleToggle flips on each YC waveform sample;
    // chroma excursions are drawn only when the two agree.
    for (int row = scanTop; row < lastRow; row += stepY) {
        rowToggle = !rowToggle;
        // previous is reset for each row, so interpolation never reaches across rows and the first
        // sample blends only with itself.
        int previous[3] = {0, 0, 0};
        bool first = true;
        int x = scanLeft;
        for (; x < lastCol; x += stepX) {
            int c[3];  // R, G, B or Y, Cb, Cr of the sample
            if (ycbcr) {
                const int xe = x & ~1;
                const unsigned char* p = src + (static_cast<int64_t>(row) * w + xe) * 2;
                // The last pixel of an odd width has no partner: it stands for the pair.
                const bool whole = xe + 1 < w;
                // On a lone pixel, offsets 2 and 3 fold back onto 0 and 1.
                auto at = [&](int o) { return p[whole || o < 2 ? o : o - 2]; };
                // Luma comes from Y1 for odd columns and Y0 for even ones, while both columns of a
                // pair read the same Cb and Cr.
                c[0] = at(mMap[(x & 1) ? 5 : 4]);
                c[1] = at(mMap[6]);
                c[2] = at(mMap[7]);
            } else {
                const unsigned char* p = src + (static_cast<int64_t>(row) * w + x) * bytes;
                c[0] = p[mMap[0]];
                c[1] = p[mMap[1]];
                c[2] = p[mMap[2]];
            }
            if (first) {
                previous[0] = c[0];
                previous[1] = c[1];
                previous[2] = c[2];
                first = false;
            }

            switch (mMode) {
            case sfxModeYWaveform: {
                // r1 jitters the sample horizontally within its step, and r2 moves its colour
                // toward the previous sample.
                const float r1 = NextRandom(), r2 = NextRandom();
                int v3[3];
                for (int k = 0; k < 3; k++) v3[k] = Interpolate(c[k], previous[k], r2);
                float v;
                if (ycbcr) {
                    // A YCbCr source gives luma directly as the byte divided by the unit.
                    v = static_cast<float>(v3[0]) / unit;
                } else {
                    // An RGB source needs a luma conversion, which the memo skips when the
                    // interpolated colour repeats.
                    const int key = KeyOf(v3[0], v3[1], v3[2]);
                    if (key != memo.key) {
                        memo.key = key;
                        memo.a = comp.LumaOfRGB(static_cast<unsigned char>(v3[0]), static_cast<unsigned char>(v3[1]),
                                                static_cast<unsigned char>(v3[2]));
                    }
                    v = memo.a;
                }
                // x 100, stepX 2, r1 0.5, source width 1000 and area width 500 at area x 0 give
                // 500 * 101 / 1000 = 50.5.
                const float px = fX + fAw * ((static_cast<float>(x) + static_cast<float>(stepX) * r1) / fw);
                const float py = fY + fAh * (1.0f - v);
                if (mTrueColor) {
                    if (ycbcr) trace.SetComponent(static_cast<unsigned char>(v3[0]), static_cast<unsigned char>(v3[1]),
                                                  static_cast<unsigned char>(v3[2]));
                    else trace.SetRGB(static_cast<unsigned char>(v3[0]), static_cast<unsigned char>(v3[1]),
                                      static_cast<unsigned char>(v3[2]));
                    Plot(px, py, trace);
                } else {
                    // Luma outside mYLow to mYHigh is drawn in the over-limit colour.
                    Plot(px, py, v >= mYLow && v <= mYHigh ? trace : mColours[sfxOverLimitColour]);
                }
                break;
            }
            case sfxModeYCWaveform: {
                const float r1 = NextRandom(), r2 = NextRandom();
                int v3[3];
                for (int k = 0; k < 3; k++) v3[k] = Interpolate(c[k], previous[k], r2);
                const auto b0 = static_cast<unsigned char>(v3[0]), b1 = static_cast<unsigned char>(v3[1]),
                           b2 = static_cast<unsigned char>(v3[2]);
                if (ycbcr) comp.SetYCbCr(b0, b1, b2);
                else comp.SetRGB(b0, b1, b2);
                const float v = comp.Y();
                // mStandard 0 selects the NTSC amplitude, and any other value the PAL amplitude.
                const float a = mStandard == 0 ? comp.GetNTSCAmplitude() : comp.GetPALAmplitude();
                const float px = fX + fAw * ((static_cast<float>(x) + static_cast<float>(stepX) * r1) / fw);
                sampleToggle = !sampleToggle;
                if (sampleToggle == rowToggle) {
                    const sfxColor<unsigned char>& chroma = mColours[sfxChromaColour];
                    const sfxColor<unsigned char>& warning = mColours[sfxWarningColour];
                    const float up = v + a, down = v - a;
                    // v + a and v - a are the upper and lower chroma excursions. Past a clip level
                    // an excursion is pinned to that clip's row in red; past the YC limit it is
                    // drawn in the warning colour, in both cases plotted twice.
                    if (up > mTopClip) Plot(px, static_cast<float>(LevelRow(mTopClip)), red, 2);
                    else if (up > mYCHigh) Plot(px, fY + fAh * (1.0f - up), warning, 2);
                    else Plot(px, fY + fAh * (1.0f - up), chroma);
                    if (down < mBottomClip) Plot(px, static_cast<float>(LevelRow(mBottomClip)), red, 2);
                    else if (down < mYCLow) Plot(px, fY + fAh * (1.0f - down), warning, 2);
                    else Plot(px, fY + fAh * (1.0f - down), chroma);
                }
                const float py = fY + fAh * (1.0f - v);
                // The luma point itself: warning colour outside the YC limits, over-limit colour
                // outside the Y limits, trace colour otherwise.
                if (v < mYCLow || v > mYCHigh) Plot(px, py, mColours[sfxWarningColour], 2);
                else if (v < mYLow || v > mYHigh) Plot(px, py, mColours[sfxOverLimitColour]);
                else Plot(px, py, trace);
                break;
            }
            case sfxModeVectorscope: {
                const float r = NextRandom();
                float cb, cr;
                if (ycbcr) {
                    cb = static_cast<float>(Interpolate(c[1], previous[1], r)) / unit;
                    cr = static_cast<float>(Interpolate(c[2], previous[2], r)) / unit;
                } else {
                    const int ri = Interpolate(c[0], previous[0], r), gi = Interpolate(c[1], previous[1], r),
                              bi = Interpolate(c[2], previous[2], r);
                    const int key = KeyOf(ri, gi, bi);
                    if (key != memo.key) {
                        memo.key = key;
                        comp.ChromaOfRGB(static_cast<unsigned char>(ri), static_cast<unsigned char>(gi),
                                         static_cast<unsigned char>(bi), &memo.a, &memo.b);
                    }
                    // Adding 0.5 puts RGB chroma on the same footing as the YCbCr branch, and px
                    // below takes the 0.5 off again.
                    cb = memo.a + 0.5f;
                    cr = memo.b + 0.5f;
                }
                // cb = 0.5 lands at the horizontal middle of the area, and higher cr rises toward
                // the top.
                const float px = fX + fAw * static_cast<float>((cb - 0.5f) * 0.7103925372491426 + 0.5);
                const float py = fY + fAh * (1.0f - cr);
                // True Color plots the sample's own colour without interpolation.
                if (mTrueColor) {
                    if (ycbcr) trace.SetComponent(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                                  static_cast<unsigned char>(c[2]));
                    else trace.SetRGB(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                      static_cast<unsigned char>(c[2]));
                }
                Plot(px, py, trace);
                break;
            }
            case sfxModeRGBParade: {
                const float r1 = NextRandom(), r2 = NextRandom();
                int v3[3];
                for (int k = 0; k < 3; k++) v3[k] = Interpolate(c[k], previous[k], r2);
                // A YCbCr sample is converted to RGB through asRGB before being plotted per
                // channel.
                if (ycbcr) {
                    asRGB.SetComponent(static_cast<unsigned char>(v3[0]), static_cast<unsigned char>(v3[1]),
                                       static_cast<unsigned char>(v3[2]));
                    v3[0] = asRGB.R();
                    v3[1] = asRGB.G();
                    v3[2] = asRGB.B();
                }
                // fraction places the sample within the first third of the width, and k / 3 shifts
                // it into its channel's third. Ignoring jitter, x 300 on a width of 900 gives
                // about 0.111, so G is drawn at about 0.444 of the width.
                const float fraction =
                    (static_cast<float>(x + Truncate(static_cast<float>(stepX) * r1)) / fw) / 3.0f;
                const int low[3] = {mRLow, mGLow, mBLow}, high[3] = {mRHigh, mGHigh, mBHigh};
                for (int k = 0; k < 3; k++) {
                    const float px = fX + fAw * (fraction + static_cast<float>(k) / 3.0f);
                    const float py = fY + fAh * (1.0f - static_cast<float>(v3[k]) / unit);
                    // A channel outside its low-to-high range is drawn in the over-limit colour.
                    Plot(px, py, v3[k] < low[k] || v3[k] > high[k] ? mColours[sfxOverLimitColour] : trace);
                }
                break;
            }
            case sfxModeYCbCrParade: {
                const float r1 = NextRandom(), r2 = NextRandom();
                const auto b0 = static_cast<unsigned char>(Interpolate(c[0], previous[0], r2));
                const auto b1 = static_cast<unsigned char>(Interpolate(c[1], previous[1], r2));
                const auto b2 = static_cast<unsigned char>(Interpolate(c[2], previous[2], r2));
                if (ycbcr) comp.SetYCbCr(b0, b1, b2);
                else comp.SetRGB(b0, b1, b2);
                const float fraction =
                    (static_cast<float>(x + Truncate(static_cast<float>(stepX) * r1)) / fw) / 3.0f;
                const int u = mUnit;
                // Cb and Cr are shifted by 0.5 to the same 0-to-1 scale as Y.
                const float levels[3] = {comp.Y(), comp.Cb() + 0.5f, comp.Cr() + 0.5f};
                for (int k = 0; k < 3; k++) {
                    if (k == 0) {
                        trace.SetRGB(235, 235, 235);
                    } else {
                        const float chroma = k == 1 ? comp.Cb() : comp.Cr();
                        // The tint is (chroma * 4 + 0.5) * unit, clamped to 0 to unit. With unit
                        // 255 and chroma 0.1 this gives 229, so Cb is drawn in (26, 26, 229).
                        int cc = Truncate((chroma * 4.0f + 0.5f) * unit);
                        cc = std::min(std::max(cc, 0), u);
                        const auto hi = static_cast<unsigned char>(cc), lo = static_cast<unsigned char>(u - cc);
                        if (k == 1) trace.SetRGB(lo, lo, hi);
                        else trace.SetRGB(hi, lo, lo);
                    }
                    const float px = fX + fAw * (fraction + static_cast<float>(k) / 3.0f);
                    Plot(px, fY + fAh * (1.0f - levels[k]), trace);
                }
                break;
            }
            // Each channel value is used directly as its bin index, after conversion to RGB for a
            // YCbCr source.
            case sfxModeRGBHistogram:
                if (ycbcr) {
                    asRGB.SetComponent(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                       static_cast<unsigned char>(c[2]));
                    mCounts[0][asRGB.R()]++;
                    mCounts[1][asRGB.G()]++;
                    mCounts[2][asRGB.B()]++;
                } else {
                    mCounts[0][c[0]]++;
                    mCounts[1][c[1]]++;
                    mCounts[2][c[2]]++;
                }
                break;
            case sfxModeYCbCrHistogram:
                if (!ycbcr) {
                    // An RGB source is converted to YCbCr bytes, and the memo skips the conversion
                    // for repeated colours.
                    const int key = KeyOf(c[0], c[1], c[2]);
                    if (key != memo.key) {
                        memo.key = key;
                        asYCbCr.SetRGB(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                       static_cast<unsigned char>(c[2]));
                        memo.bytes[0] = asYCbCr.Y();
                        memo.bytes[1] = asYCbCr.Cb();
                        memo.bytes[2] = asYCbCr.Cr();
                    }
                    mCounts[0][memo.bytes[0]]++;
                    mCounts[1][memo.bytes[1]]++;
                    mCounts[2][memo.bytes[2]]++;
                } else {
                    mCounts[0][c[0]]++;
                    mCounts[1][c[1]]++;
                    mCounts[2][c[2]]++;
                }
                break;
            case sfxModeImage: {
                if (ycbcr) own.SetComponent(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                            static_cast<unsigned char>(c[2]));
                else own.SetRGB(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                static_cast<unsigned char>(c[2]));
                // Image mode scales positions into the area: x 960 with area width 480, source
                // width 1920 and area x 100 lands on column 340.
                const int px = static_cast<int>(static_cast<int64_t>(x) * aw / w + mAreaX);
                const int py = static_cast<int>(static_cast<int64_t>(row) * ah / h + mAreaY);
                mSurface.SetPixel(px, py, own);
                break;
            }
            default:
                break;
            }
            // The raw sample, not the interpolated one, becomes the previous value for the next
            // sample.
            previous[0] = c[0];
            previous[1] = c[1];
            previous[2] = c[2];
        }
    }
    // True Color and the YCbCr parade paint samples through the trace colour.
    trace = savedTrace;
    // Bars are drawn only after every sample has been counted.
    if (mMode == sfxModeRGBHistogram || mMode == sfxModeYCbCrHistogram) DrawHistograms();
}

// Each channel's bars are scaled so its largest bin fills the area height, or a third of it when
// mHistogramLayout is set.
void sfxWaveform<unsigned char>::DrawHistograms() {
    const int aw = mAreaWidth, ah = mAreaHeight;
    if (mSpace == sfxColorspaceYCbCr) mSurface.SetPenSize(2, mSurface.PenHeight());
    mSurface.SetOpacity(1.0);
    int64_t max[3];
    for (int c = 0; c < 3; c++) {
        // The maximum starts at 1, so an empty histogram never divides by zero.
        uint32_t m = 1;
        for (int i = 0; i < 256; i++) m = std::max(m, mCounts[c][i]);
        // In the stacked layout the scale is tripled, so the tallest bar fits in a third of the
        // area height.
        max[c] = static_cast<int64_t>(m) * (mHistogramLayout ? 3 : 1);
    }
    sfxColor<unsigned char> pen = mColours[sfxTraceColour];
    const int u = mUnit;
    for (int c = 0; c < 3; c++) {
        if (mMode == sfxModeRGBHistogram) {
            // RGB bars take each channel's hue from the white and black levels.
            const unsigned char on = mWhiteLevel, off = mBlackLevel;
            if (c == 0) pen.SetRGB(on, off, off);
            else if (c == 1) pen.SetRGB(off, on, off);
            else pen.SetRGB(off, off, on);
        } else if (c == 0) {
            pen.SetRGB(235, 235, 235);
        }
        // Column i reads bin i * 256 / aw, so with aw 512 column 200 shows bin 100.
        for (int i = 1; i < aw; i++) {
            if (mMode == sfxModeYCbCrHistogram && c > 0) {
                // Chroma bars are tinted by column position; the middle column gives (0 * 4 + 0.5)
                // * u, half the unit.
                int cc = Truncate(static_cast<float>(u) *
                                  ((static_cast<float>(i) / static_cast<float>(aw) - 0.5f) * 4.0f + 0.5f));
                cc = std::min(std::max(cc, 0), u);
                const auto hi = static_cast<unsigned char>(cc), lo = static_cast<unsigned char>(u - cc);
                if (c == 1) pen.SetRGB(lo, lo, hi);
                else pen.SetRGB(hi, lo, lo);
            }
            int bin = static_cast<int>(static_cast<int64_t>(i) * 256 / aw);
            if (bin > 255) bin = 255;
            // The bar height is scaled in 64-bit so ah * count cannot overflow.
            const int bar = static_cast<int>(static_cast<int64_t>(ah) * mCounts[c][bin] / max[c]);
            mSurface.SetPenColor(pen);
            // The stacked layout puts channel c in its own third, with bars rising from that
            // third's bottom. Otherwise the three channels sit side by side, each squeezed into a
            // third of the width by i / 3 and rising from the area's bottom.
            if (mHistogramLayout)
                mSurface.DrawVLine(mAreaX + i, mAreaY + (c + 1) * ah / 3 - bar, bar);
            else
                mSurface.DrawVLine(mAreaX + i / 3 + aw * c / 3, mAreaY + ah - bar, bar);
        }
    }
}
