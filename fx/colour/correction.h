// The colour correction of one frame: the levels and factors derived from
// the parameters, the RGB and luma tables, and the full correction of one
// pixel, stage by stage, on the 12-bit scale.
#pragma once

#include <cstdint>
#include <vector>

#include "chromalt_params.h"
#include "hue_tables.h"
#include "selective.h"
#include "ycc.h"

// Levels on the 12-bit scale and factors, derived afresh every frame.
struct CorrectionLevels {
    double lumaGain = 1;
    int32_t whiteClipLevel = 4095, blackClipLevel = 0, kneeLevel = 4095;
    YccValue white, black;  // the balance colours
    double saturation = 1;
    int32_t posterStep = 1, solarThreshold = 4095;
    double cbFactor = 1, crFactor = 1;
    int32_t cbOffset = 0, crOffset = 0;
    int32_t fullWhiteLevel = 4095, softWhiteLevel = 4095, fullBlackLevel = 0, softBlackLevel = 0;
    int32_t chromaLimitLevel = 2047, darkChromaLevel = 0, brightChromaLevel = 0;
    int32_t lift[4] = {0, 0, 0, 0};  // red, green, blue, master
    double gamma[4] = {1, 1, 1, 1};
    double gain[4] = {1, 1, 1, 1};
};

CorrectionLevels DeriveLevels(const ChromaltParams& p, bool studioRangeHost);

// curve(x, e): the power curve over the range above black (257 .. 4095).
int32_t PowerCurve(int32_t x, double exponent);

class ColourCorrection {
public:
    explicit ColourCorrection(const HueTables& tables) : mTables(tables) {}

    // Derives the levels and builds the tables for one frame from limited
    // parameters. False when the luma table cannot be had.
    bool Prepare(const ChromaltParams& p, bool studioRangeHost, bool ntscSized, bool isField,
                 int32_t width, int32_t height);

    // The full correction of one pixel: its 12-bit red, green and blue, its
    // converted value, its mask byte and the value a replacement starts
    // from. Writes blue, green, red output bytes.
    void Correct(const Rgb12& in, const YccValue& converted, int32_t maskByte,
                 const YccValue& replacementStart, uint8_t* bgr) const;

    const ChromaltParams& Params() const { return mParams; }
    const CorrectionLevels& Levels() const { return mLevels; }
    const ColourSelection& Selection() const { return mSelection; }
    bool AnyRgbStage() const { return mAnyRgb; }
    bool NeedsYcc() const { return mNeedsYcc; }
    bool MuteView() const { return mMute; }
    int32_t WhiteY() const { return mWhiteY; }
    const std::vector<int32_t>& LumaTable() const { return mLumaTable; }
    // rgbTable entry v: (R, G, B) for the grey (v, v, v); v the 12-bit value of a byte.
    int32_t RgbEntry(int32_t channel, int32_t v) const { return mRgbTable[channel][v]; }

private:
    void BuildRgbTable();
    void BuildLumaTable();
    void BuildLegalThresholds();
    void Legalize(int32_t y, int32_t& cb, int32_t& cr) const;

    const HueTables& mTables;
    ChromaltParams mParams;
    CorrectionLevels mLevels;
    ColourSelection mSelection;
    bool mAnyRgb = false, mNeedsYcc = false, mMute = false, mNtsc = false;
    int32_t mWhiteY = 4095;
    std::vector<int32_t> mRgbTable[3];
    std::vector<int32_t> mLumaTable;
    // Per luma code 0..4095: the smallest squared chroma amplitude that needs
    // reducing. Below it a pixel is legal and needs no square root or division.
    std::vector<int64_t> mLegalBelow;
};
