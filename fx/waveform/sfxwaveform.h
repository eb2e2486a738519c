// The accumulator of the scopes: turns the pixels of one frame or field into
// one measurement display (waveforms, vectorscope, parades, histograms or a
// reduced picture) drawn over its graticule into the output picture. Samples
// are scattered with a fixed table of dither numbers and blended in, so that
// brightness builds up where samples are dense, and every render of a frame
// comes out the same to the bit.
#pragma once

#include <cstdint>

#include "sfxcolor.h"
#include "sfxcomponent.h"
#include "sfximage.h"

// The displays, as the accumulator's mode.
enum sfxWaveformMode : int32_t {
    sfxModeYWaveform = 0,
    sfxModeYCWaveform = 1,
    sfxModeVectorscope = 2,
    sfxModeRGBParade = 3,
    sfxModeRGBHistogram = 4,
    sfxModeYCbCrParade = 5,
    sfxModeYCbCrHistogram = 6,
    sfxModeImage = 7,
};

// The six colours of a display, in the order they are loaded.
enum sfxWaveformColour : int32_t {
    sfxTraceColour = 0,
    sfxGraticuleColour = 1,
    sfxChromaColour = 2,
    sfxWarningColour = 3,
    sfxOverLimitColour = 4,
    sfxBlackColour = 5,
};

// 1024 dither numbers spread over (0, 1); the same on every run.
const float* sfxRandLUT();

template <typename T>
class sfxWaveform;

template <>
class sfxWaveform<unsigned char> {
public:
    sfxWaveform(int width, int height, int bytesPerPixel);

    void SetMode(int mode) { mMode = mode; }
    int Mode() const { return mMode; }
    void SetVideoStandard(int standard) { mStandard = standard; }  // 0 525-line, 1 625-line, -1 none
    void SetField(int field) { mField = field; }                   // sfxInterlaceType
    void SetGain(float gain) { mGain = gain; }
    void SetGraticuleBrightness(float brightness) { mGraticuleBrightness = brightness; }
    void SetTargets75(bool on) { mTargets75 = on; }
    void SetTargets100(bool on) { mTargets100 = on; }
    void SetSetup(bool on) { mSetup = on; }
    void SetInputCopy(bool on) { mInputCopy = on; }
    void SetTrueColor(bool on) { mTrueColor = on; }
    bool TrueColor() const { return mTrueColor != 0; }
    void SetHistogramLayout(bool stacked) { mHistogramLayout = stacked; }
    void SetPlotMode(bool overwrite) { mPlotMode = overwrite; }
    void SetCentering(bool on) { mCentering = on; }
    // The drawing area, vertically in frame lines.
    void SetArea(int x, int y, int width, int height);
    int AreaX() const { return mAreaX; }
    int AreaY() const { return mAreaY; }
    int AreaWidth() const { return mAreaWidth; }
    int AreaHeight() const { return mAreaHeight; }
    void SetSampleSteps(int horizontal, int vertical);
    // Pixels; a negative width or height reaches to the frame's edge.
    void SetScan(int left, int top, int width, int height);
    void SetLevels(unsigned char zero, unsigned char black, unsigned char white, unsigned char full,
                   unsigned char whiteLevel, unsigned char blackLevel);
    // Normalised levels (code / 255).
    void SetSafeLimits(float ycLow, float ycHigh, float yLow, float yHigh);
    void SetRGBLimits(int rHigh, int rLow, int gHigh, int gLow, int bHigh, int bLow);
    // Byte offsets: R, G, B, A within a pixel; Y0, Y1, Cb, Cr within a pixel pair.
    void SetChannelMap(int r, int g, int b, int a, int y0, int y1, int cb, int cr);

    void SetColorSpace(sfxColorspace space);
    void SetComponentType(sfxComponentType type);
    void SetUnit(unsigned char unit);
    sfxColor<unsigned char>& Colour(int which) { return mColours[which]; }

    void ResetRandom() { mRandom = 0; }
    // Draws one display into dst from the frame at src; both are w pixels by
    // h rows of packed pixels (a field's rows when the field is set).
    void Process(const unsigned char* src, unsigned char* dst, int w, int h);

    // The graticule of the current mode, under the samples.
    void DrawForm();

private:
    float NextRandom() {
        if (++mRandom > 1020) mRandom = 0;
        return mRandLUT[mRandom];
    }
    int LevelRow(float level) const;
    void Plot(float px, float py, const sfxColor<unsigned char>& colour, int times = 1);
    void DrawHistograms();
    // One graticule label on the left or right of the area, centred on a row.
    void LeftLabel(const char* text, int row);
    void RightLabel(const char* text, int row);
    void UnitLabels(const char* left, const char* right);

    int mMode = sfxModeYWaveform;
    sfxComponentType mType = sfxComponentHD;
    int mStandard = 0;
    sfxColorspace mSpace = sfxColorspaceRGB;
    int mField = sfxProgressive;
    float mGain = 1.0f;
    float mGraticuleBrightness = 1.0f;
    uint8_t mTargets75 = 1, mTargets100 = 1, mSetup = 1, mInputCopy = 0, mTrueColor = 0;
    sfxColor<unsigned char> mColours[6];
    uint8_t mHistogramLayout = 0, mPlotMode = 0, mCentering = 1;
    int mAreaWidth = 0, mAreaHeight = 0, mAreaY = 0, mAreaX = 0;
    int mStepX = 1, mStepY = 1;
    int mScanTop = 0, mScanLeft = 0, mScanWidth = -1, mScanHeight = -1;
    unsigned char mLevel0 = 0, mLevel16 = 16, mLevel235 = 235, mLevel255 = 255;
    unsigned char mWhiteLevel = 255, mBlackLevel = 0;
    float mYCLow = 16.0f / 255.0f, mYCHigh = 235.0f / 255.0f;
    float mYLow = 16.0f / 255.0f, mYHigh = 235.0f / 255.0f;
    int mRHigh = 255, mRLow = 0, mGHigh = 255, mGLow = 0, mBHigh = 255, mBLow = 0;
    int mMap[8] = {0, 1, 2, 3, 0, 2, 1, 3};
    sfxImage<unsigned char> mSurface;
    unsigned char mUnit = 255;
    int mRandom = 0;
    int mBlend = 256;
    const float* mRandLUT = sfxRandLUT();

    // Per Process: the frame's size in the surface's lines, and the clipping levels.
    int mFrameLines = 0;
    float mTopClip = 1.0f, mBottomClip = 0.0f;
    // Histogram counters of the current display.
    uint32_t mCounts[3][256] = {};
};
