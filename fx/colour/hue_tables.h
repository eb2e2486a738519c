// The trigonometric tables of the colour corrector and the integer hue
// rotation built on them.
#pragma once

#include <cstdint>

struct HueTables {
    int32_t sine[361];
    int32_t cosine[361];
    int32_t arcCosine[1025];  // tenths of a degree, for cosines j / 1024

    HueTables();

    // Turns the colour difference (cb, cr) by whole degrees, on integers.
    void Rotate(int32_t& cb, int32_t& cr, int32_t degrees) const;
};
