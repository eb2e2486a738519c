// Sums of Cb and Cr split at zero, for the chroma zone's means; shared by
// the measurement on bytes and the one on the converted frame.
#pragma once

#include <cstdint>

#include "zones.h"

struct ChromaSums {
    int64_t cbPos = 0, cbNeg = 0, crPos = 0, crNeg = 0;
    int64_t cbPosCount = 0, cbNegCount = 0, crPosCount = 0, crNegCount = 0;

    void Add(int32_t cb, int32_t cr) {
        if (cb >= 0) {
            cbPos += cb;
            cbPosCount++;
        } else {
            cbNeg += cb;
            cbNegCount++;
        }
        if (cr >= 0) {
            crPos += cr;
            crPosCount++;
        } else {
            crNeg += cr;
            crNegCount++;
        }
    }

    static int32_t Mean(int64_t sum, int64_t count) {
        return count > 0 ? static_cast<int32_t>(sum / count) : 0;
    }

    ChromaStatistics Means() const {
        ChromaStatistics s;
        s.cbPos = Mean(cbPos, cbPosCount);
        s.crPos = Mean(crPos, crPosCount);
        s.cbNeg = Mean(cbNeg, cbNegCount);
        s.crNeg = Mean(crNeg, crNegCount);
        return s;
    }
};
