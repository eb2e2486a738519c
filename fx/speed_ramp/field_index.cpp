/*
 * Turns fractional source positions into field indices, either for plain material by flooring or
 * rounding, or for 3:2 material through per-phase tables that give offsets within groups of ten
 * fields.
 */
#include "field_index.h"

#include <cmath>

#include "truncate.h"

int32_t FieldIndexOf(double p, int32_t mode) {
    // For example p = 5.3 gives 5 in mode 0; in mode 1 floor(2.66) = 2 gives field 4, and mode 2
    // gives 5.
    if (mode == 0) return TruncateToInt(std::floor(p + 0.01));
    int32_t first = 2 * TruncateToInt(std::floor(p * 0.5 + 0.01));
    return mode == 2 ? first + 1 : first;
}

int32_t NearestFieldOf(double p, int32_t mode) {
    if (mode == 0) return TruncateToInt(p + 0.5);
    if (mode == 1) return 2 * TruncateToInt((p + 1.0) * 0.5);
    return 2 * TruncateToInt(p * 0.5 - 0.49 + 0.5) + 1;
}

namespace {

// Fields (first, second) carrying film frame r of each group of four, per phase.
const int32_t kFilmFields[5][4][2] = {
    {{0, 1}, {4, 3}, {6, 5}, {8, 9}},
    {{0, -1}, {2, 3}, {4, 5}, {6, 7}},
    {{0, 1}, {2, 3}, {6, 5}, {8, 7}},
    {{0, -1}, {2, 1}, {4, 5}, {6, 7}},
    {{0, 1}, {2, 3}, {4, 5}, {8, 7}},
};

// Field offsets within a group of ten for film frame k, (other selectors, selector 2).
const int32_t kInterlacedFields[5][4][2] = {
    {{2, 1}, {4, 3}, {6, 7}, {8, 9}},
    {{2, 1}, {4, 5}, {6, 7}, {10, 9}},
    {{0, 1}, {4, 3}, {6, 5}, {8, 9}},
    {{2, 1}, {4, 5}, {6, 7}, {10, 9}},
    {{0, 1}, {2, 3}, {6, 5}, {8, 7}},
};

}  // namespace

// Film frame x splits into group q and slot r, for example x = 6 into q = 1, r = 2; phase 0 and
// selector 1 give 10 + 6 = 16.
int32_t SourceFieldOfFilm(double film, int32_t phase, int32_t selector) {
    int32_t x = TruncateToInt(std::floor(film));
    int32_t q = FloorDiv(x, 4), r = FloorMod(x, 4);
    // Any phase outside 0 .. 4 is read as phase 0.
    if (phase < 0 || phase > 4) phase = 0;
    return 10 * q + kFilmFields[phase][r][selector == 2 ? 1 : 0];
}

int32_t InterlacedFieldOf32(double p, int32_t phase, int32_t selector) {
    double group = 10.0 * std::floor(p * 0.1);
    int32_t g = TruncateToInt(group);
    // k is the film frame within the group of ten, for example p = 23 gives group 20 and k = 1;
    // out-of-range values return the group's first field.
    int32_t k = TruncateToInt((p - group) * 0.4);
    if (phase < 0 || phase > 4 || k < 0 || k > 3) return g;
    return g + kInterlacedFields[phase][k][selector == 2 ? 1 : 0];
}
