// The parameter fields of Chromalt, as the host writes them before each
// render, with their defaults. A plain record so that the correction can be
// driven without a host.
#pragma once

#include <cstdint>

struct ChromaltSourceSlot {
    bool enable = false;
    double color[3] = {0.5, 0.5, 0.5};  // red, green, blue, 0..1
    bool exclude = false;
};

struct ChromaltParams {
    // View.
    bool viewSpecial = false;
    int32_t view = 0;  // 0 "Input", 1 "Select Mask", 2 "Mute Legal"

    ChromaltSourceSlot source[4];

    // Selection.
    double sourceLumaRange = 0, sourceChromaRange = 0, tolerance = 0;
    double maskBlur = 0, maskOpacity = 100;
    bool maskInvert = false, joinOld = true, doCrop = false;
    double crop[4] = {-0.501, 0, 0.501, 0};  // x1, y1, x2, y2 around the frame's centre
    double cropFeather = 0;
    bool cropInvert = false, doReplace = false, colorize = false, key = false;
    double targetLuma = 100, targetHue = 0, targetSat = 0;

    // RGB lift, gamma, gain.
    bool rgbLiftEnable = false;
    double liftR = 0, liftG = 0, liftB = 0, liftM = 0;
    bool rgbGammaEnable = false;
    double gammaR = 0, gammaG = 0, gammaB = 0, gammaM = 0;
    bool rgbGainEnable = false;
    double gainR = 100, gainG = 100, gainB = 100, gainM = 100;

    // Luma transfer curve.
    bool lumaEnable = false;
    double lumaBlack = 0, lumaLift = 0, lumaStretch = 0, lumaStretchRange = 150;
    double lumaGamma = 0, lumaGain = 100, lumaShoulder = 0;
    bool lumaInvert = false;

    // Balance.
    bool whiteBalanceEnable = false;
    double lightGray[3] = {200.0 / 255, 200.0 / 255, 200.0 / 255};
    bool wbInvert = false;
    bool blackBalanceEnable = false;
    double black[3] = {20.0 / 255, 20.0 / 255, 20.0 / 255};
    bool bbInvert = false;

    // Chroma and style.
    bool chromaEnable = false;
    double hue = 0, sat = 0;
    bool chromaInvert = false;
    bool styleEnable = false;
    double post = 0, solar = 0;

    // Colour difference.
    bool colorDiffEnable = false;
    double cbGain = 100, crGain = 100, cbOffset = 0, crOffset = 0;

    // Desaturation near black and white.
    bool desaturateEnable = false;
    double fullWhite = 255, startWhite = 0, fullBlack = 0, startBlack = 0;

    // Broadcast legalising.
    bool legalizeEnable = false;
    double chromaLimit = 130, darkChroma = -30, brightChroma = 130, whiteClip = 110,
           blackClip = -10;

    // The same values held to the ranges the parameters declare (a host may
    // hand anything): what the correction works from.
    ChromaltParams Limited() const;
};
