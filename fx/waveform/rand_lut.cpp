// The dither table of the scopes. Its first numbers are fixed; the rest come
// from a small generator with a fixed seed, so every build and every run
// scatters the samples the same way.
#include "sfxwaveform.h"

namespace {

struct RandTable {
    float values[1024];
    RandTable() {
        values[0] = 0.643364f;
        values[1] = 0.024688f;
        values[2] = 0.925806f;
        values[3] = 0.018247f;
        uint32_t state = 0x2545F491u;
        for (int i = 4; i < 1024; i++) {
            // xorshift32; the top 24 bits as the centre of one of 2^24 equal cells of (0, 1).
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            values[i] = (static_cast<float>(state >> 8) + 0.5f) / 16777216.0f;
        }
    }
};

}  // namespace

const float* sfxRandLUT() {
    static const RandTable table;
    return table.values;
}
