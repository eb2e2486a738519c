// From the unit being rendered to the source position to show: the 3:2
// output cadence, the strobe's next sample and the "Over Limits" rule.
#pragma once

#include <cstdint>

#include "speed_curve.h"

// "Over Limits" list positions.
enum TempixOverLimits : int32_t {
    kOverLimitsBlack = 0,
    kOverLimitsFreeze = 1,
    kOverLimitsLoop = 2,
    kOverLimitsPingPong = 3,
};

// Field selectors: the whole frame, the dominant field, the other field.
enum TempixFieldSelector : int32_t {
    kSelectFrame = 0,
    kSelectDominant = 1,
    kSelectOther = 2,
};

struct TempixMappingSetup {
    bool progressive = false;  // units are frames, else fields
    int32_t units = 0;         // output units of the effect
    int32_t inputMode = 0;
    int32_t outputMode = 0;
    int32_t deinterlace = 0;
    int32_t overLimits = 0;
    int32_t inputPhase = 0;   // 0 unknown, 1 .. 5
    int32_t outputPhase = 0;  // 0 unknown, 1 .. 5
};

struct TempixSourcePosition {
    bool picture = false;  // false: nothing to show
    int32_t unit = 0;      // the output unit that was mapped
    double position = 0.0;
    double speed = 0.0;
    int32_t strobeLength = 0;
    int32_t strobeCountdown = 0;
    double nextSample = 0.0;  // where the strobe samples next
};

// A stored phase (0 unknown, 1 .. 5) to the row of the cadence tables.
int32_t PhaseIndex(int32_t phase);

// Film frame shown by output field unit u (counted in fields) of 3:2 output.
// Selector 2 takes the second field's film frame; a whole frame (selector 0)
// takes its first field's, the picture the frame starts with.
int32_t FilmFrameOf(int32_t u, int32_t phaseIndex, int32_t selector);

// Brings a position outside 0 .. units - 1 back by the rule; false when the
// rule leaves nothing to show.
bool ApplyOverLimits(double& position, int32_t units, int32_t rule);

TempixSourcePosition SourcePositionAt(const TempixCurve& curve, const TempixMappingSetup& setup,
                                      int32_t frame, int32_t selector);
