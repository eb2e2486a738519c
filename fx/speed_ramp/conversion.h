// The cadence conversions: which of the eleven cases turns the chosen input
// and output cadence into fields, and whether both output fields come from
// the same output unit (a progressive output frame).
#pragma once

#include <cstdint>

// "Input" list positions.
enum TempixInputMode : int32_t {
    kInputInterlaced = 0,
    kInputProgressive = 1,
    kInput32 = 2,
    kInputDuplicateF1 = 3,
    kInputDuplicateF2 = 4,
};

// "Output" list positions.
enum TempixOutputMode : int32_t {
    kOutputInterlaced = 0,
    kOutputProgressive = 1,
    kOutput32 = 2,
};

// "Deinterlace" list positions.
enum TempixDeinterlace : int32_t {
    kDeinterlaceNone = 0,
    kDeinterlaceTapeSim = 1,
    kDeinterlaceInterpolated = 2,
    kDeinterlaceAdaptive = 3,
};

struct TempixConversion {
    int32_t number = 0;        // 0 .. 10
    bool frameOutput = false;  // both output fields show the same unit
};

TempixConversion ChooseConversion(int32_t inputMode, int32_t outputMode, int32_t deinterlace);
