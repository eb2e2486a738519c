// Conversions from floating point to integer that truncate toward zero, as
// the curve arithmetic requires, but never leave the integer range: a wild
// key value or a corrupt project must give a defined number, not undefined
// behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t TruncateToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Division and remainder rounding toward minus infinity, for cadence tables
// that must stay inside their rows for any unit.
inline int32_t FloorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}
inline int32_t FloorMod(int32_t a, int32_t b) { return a - FloorDiv(a, b) * b; }

// A drawing coordinate from a computed position: truncated toward zero and
// kept within 2^24 of the origin, far beyond any picture, so that adding a
// few offsets to it can never overflow.
inline int32_t PixelCoordinate(double x) {
    const int32_t far = 1 << 24;
    const int32_t v = TruncateToInt(x);
    return v < -far ? -far : v > far ? far : v;
}
