// The plan of one output picture: which source fields make it up and with
// what weight.
#pragma once

#include <cstdint>
#include <vector>

#include "source_mapping.h"

struct TempixPlanEntry {
    int32_t frame = 0;   // source frame
    double level = 1.0;  // weight in the output, 0 .. 1
    bool second = false; // the frame's second field
    bool interp = false; // of the other parity than the rendered field (shown only)
};

struct TempixPlan {
    std::vector<TempixPlanEntry> entries;
    int32_t fieldIndex = -1;  // the first source field of the plan, -1 without one

    void Clear() {
        entries.clear();
        fieldIndex = -1;
    }
};

struct TempixPlanSetup {
    int32_t conversion = 0;  // case 0 .. 10
    int32_t selector = 0;    // field selector of the rendered unit
    bool progressive = false;
    bool blending = false;
    int32_t inputMode = 0;
    int32_t deinterlace = 0;
    int32_t inputPhase = 0;  // stored phase, 0 .. 5
};

// Fills the plan for a mapped source position (which must have a picture).
void BuildPlan(const TempixSourcePosition& source, const TempixPlanSetup& setup, TempixPlan& plan);
