// 3:2 phase detection: film transferred by 3:2 pulldown repeats one field in
// every five; where that repeat falls is the phase.
#pragma once

#include <cstdint>

#include "tempix_image.h"

struct TempixFieldComparison {
    bool match = true;
    // The first differing pixel in row order, when they do not match.
    int32_t x = 0, y = 0;
    int32_t dR = 0, dG = 0, dB = 0;
};

// Two pictures of the same field match when no pixel inside a border of 6
// lines and 12 pixels differs by more than the threshold in all of red, green
// and blue.
TempixFieldComparison CompareFields(const TempixImage& a, const TempixImage& b, int32_t threshold);
