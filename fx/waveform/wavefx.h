// The Gratix model and instance: one effect that replaces the picture with
// measurement displays, one full frame or four in quarters. Every control is
// a host parameter; nothing survives between frames but the parameter fields.
#pragma once

#include <cstdint>

#include "avx.h"

// The displays as the lists number them.
enum WaveFXDisplay : int32_t {
    kDisplayYWaveform = 0,
    kDisplayYCWaveform = 1,
    kDisplayVectorscope = 2,
    kDisplayRGBParade = 3,
    kDisplayRGBHistogram = 4,
    kDisplayYCbCrParade = 5,
    kDisplayYCbCrHistogram = 6,
    kDisplayImage = 7,
    kDisplayNone = 8,
};

class WaveFXModel : public avxModel_v1 {
public:
    explicit WaveFXModel(int32_t kind) : mKind(kind) {}
    ~WaveFXModel() override;
    bool DefineIdentity() override;
    avxInstance_v1* NewInstance() override;
    bool DefineEffect() override;
    void DeleteInstance(avxInstance_v1* instance) override;
    bool HasUI() override;

private:
    int32_t mKind;
};

class WaveFX : public avxInstance_v1 {
public:
    explicit WaveFX(int32_t kind);
    ~WaveFX() override;

    bool Execute(const avxBounds* bounds) override;
    bool DefineParameters() override;
    bool HasEffect() override;

private:
    int32_t mKind;
    int32_t mMain = kDisplayYWaveform;
    int32_t mQuarter[4] = {kDisplayYWaveform, kDisplayYCWaveform, kDisplayImage, kDisplayVectorscope};
    bool mQuad = true;
    int32_t mIntensity = 50;
    int32_t mScale = 100;
    bool mTargets100 = true;
    bool mSetup = true;
    bool mTrueColor = false;
    bool mBackground = false;
    int32_t mYCHigh = 110, mYCLow = -30, mYHigh = 109, mYLow = -9;
    int32_t mRHigh = 255, mRLow = 0, mGHigh = 255, mGLow = 0, mBHigh = 255, mBLow = 0;
    bool mPlotMode = false;
    int32_t mStepX = 1, mStepY = 2;
    int32_t mScanLeft = 0, mScanTop = 0, mScanWidth = 1000, mScanHeight = 1000;
    bool mHistogramLayout = true;
    bool mLegalRange = false;
    // Trace, graticule, chroma, warning, over-limit, black; red, green, blue in 0..1.
    double mColours[6][3] = {};
};

// What avxNewModel_v1 returns; null when memory runs out.
avxModel_v1* NewWaveFXModel(int32_t index);
