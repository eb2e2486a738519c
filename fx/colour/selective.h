// Selective colour: up to four picked colours (or excluded ones) make a soft
// mask, shaped by ranges, tolerance, blur, opacity and a feathered crop;
// where it is set, the pixel's colour gives way to a replacement.
#pragma once

#include <cstdint>
#include <vector>

#include "chromalt_params.h"
#include "hue_tables.h"
#include "ycc.h"

// One picked colour with the windows it accepts, on the 12-bit scale.
struct PickedColour {
    YccValue centre;
    int32_t lumaRange = 0;
    int32_t crLow = 0, crHigh = 0;
    int32_t cbLow = 0, cbHigh = 0;
};

// A rectangle of pixels: columns left .. right - 1, rows top .. bottom - 1.
struct PixelRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

class ColourSelection {
public:
    // Per-frame setup from the (limited) parameters.
    void Prepare(const ChromaltParams& p, bool studioRangeHost, bool isField, int32_t width,
                 int32_t height);

    // At least one included colour: only then is there a mask.
    bool AnySource() const { return !mInclude.empty(); }
    const std::vector<PickedColour>& Included() const { return mInclude; }
    const std::vector<PickedColour>& Excluded() const { return mExclude; }
    const PixelRect& CropWindow() const { return mCrop; }

    // How much a pixel belongs to the selection, 0..4095.
    int32_t Value(const YccValue& v) const;

    // Fills mask (width x height bytes, resized here) for the rows and
    // columns of `area` from the converted picture, then blurs and crops the
    // whole of it.
    void BuildMask(std::vector<uint8_t>& mask, const YccValue* converted, int32_t width,
                   int32_t height, const PixelRect& area) const;

    // The colour a selected pixel takes, from its own converted value or,
    // for key fill, the background's.
    YccValue Replacement(YccValue start, const HueTables& tables) const;

    bool KeyFill() const { return mKey; }

private:
    void BlurMask(std::vector<uint8_t>& mask, int32_t width, int32_t height) const;
    void CropMask(std::vector<uint8_t>& mask, int32_t width, int32_t height) const;

    std::vector<PickedColour> mInclude, mExclude;
    int32_t mLumaRange = 0, mChromaRange = 0, mTolerance = 1;
    bool mInvert = false;
    int32_t mOpacity = 100;
    double mBlur = 0;
    int32_t mBlurH = 0, mBlurV = 1;
    bool mCrop_ = false, mCropInvert = false;
    PixelRect mCrop;
    int32_t mFeatherH = 0, mFeatherV = 0;
    bool mKey = false, mColorize = false;
    double mLumaFactor = 1, mSatFactor = 1, mTargetHue = 0, mTargetSat = 0;
    int32_t mHueShift = 0;
};
