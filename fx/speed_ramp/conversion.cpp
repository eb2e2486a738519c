/*
 * Maps an input mode, an output mode and a deinterlace setting to a conversion code and a flag.
 * The flag is true only for progressive output from interlaced, progressive or duplicate-field
 * input.
 */
#include "conversion.h"

TempixConversion ChooseConversion(int32_t inputMode, int32_t outputMode, int32_t deinterlace) {
    const bool progressiveOut = outputMode == kOutputProgressive;
    switch (inputMode) {
        case kInputInterlaced:
            if (outputMode == kOutputInterlaced)
                return {deinterlace == kDeinterlaceTapeSim ? 1 : 0, false};
            if (progressiveOut) return {0, true};
            if (outputMode == kOutput32) return {5, false};
            break;
        case kInputProgressive:
            if (outputMode == kOutput32) return {6, false};
            if (outputMode == kOutputInterlaced || progressiveOut) return {4, progressiveOut};
            break;
        case kInput32:
            if (outputMode == kOutputInterlaced) return {9, false};
            if (progressiveOut) return {8, false};
            if (outputMode == kOutput32) return {10, false};
            break;
        case kInputDuplicateF1:
        case kInputDuplicateF2:
            if (outputMode == kOutput32) return {7, false};
            if (outputMode == kOutputInterlaced || progressiveOut)
                return {inputMode == kInputDuplicateF1 ? 2 : 3, progressiveOut};
            break;
        default:
            break;
    }
    // Unknown modes and unlisted pairs fall back to {0, false}, the same result as interlaced to
    // interlaced without tape simulation.
    return {0, false};
}
