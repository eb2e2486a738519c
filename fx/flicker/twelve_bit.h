// The 12-bit scale the flicker correction measures and corrects on, and the
// integer BT.601 conversions between it and Y, Cb, Cr. Every step truncates
// toward zero, as the correction's figures require.
#pragma once

#include <cmath>
#include <cstdint>

namespace twelve_bit {

// A byte 0..255 on the 12-bit scale 0..4095, rounded.
inline int32_t FromByte(int32_t b) { return (b * 4095 + 127) / 255; }

// A 12-bit value as an output byte, kept within 1..254. Values beyond
// 0..4095 give the same byte as the nearer end, so they are brought in first:
// a wild factor must not overflow the product.
inline uint8_t ToByte(int64_t x) {
    if (x < 0) x = 0;
    if (x > 4095) x = 4095;
    const int32_t b = (static_cast<int32_t>(x) * 255 + 2047) / 4095;
    if (b < 2) return 1;
    if (b > 254) return 254;
    return static_cast<uint8_t>(b);
}

// A double to an integer, toward zero. Corrected values can leave any sane
// range when a zone measures nearly nothing; they are held within ±2^30 so
// that the conversion is defined and the sums after it cannot overflow.
inline int32_t Truncate(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 1073741824.0) return 1073741824;
    if (x <= -1073741824.0) return -1073741824;
    return static_cast<int32_t>(x);
}

// (x + 500) / 1000 rounded half away from zero, as the colour-difference sums need.
inline int32_t Round1000(int32_t x) { return x > 0 ? (x + 500) / 1000 : (x - 500) / 1000; }

struct YCbCr {
    int32_t y, cb, cr;
};

// Red, green and blue on the 12-bit scale to Y (0..4095) and Cb, Cr (-2048..2048).
inline YCbCr ToYCbCr(int32_t r, int32_t g, int32_t b) {
    YCbCr c;
    c.y = ((g * 587 + r * 299 + b * 114 + 500) / 1000 * 4095 + 2047) / 4095;
    c.cb = Round1000(b * 500 - g * 331 - r * 169);
    c.cr = Round1000(r * 500 - g * 419 - b * 81);
    return c;
}

// One channel back from Y, Cb, Cr: `mix` is the channel's 1000 Y + k Cr + k' Cb.
// In 64 bits: corrected values may be far outside the 12-bit scale.
inline int64_t FromMix(int64_t mix) { return ((mix + 500) / 1000 * 4095 + 2047) / 4095; }
inline int64_t Red(int64_t y, int64_t, int64_t cr) { return FromMix(1000 * y + 1403 * cr); }
inline int64_t Green(int64_t y, int64_t cb, int64_t cr) { return FromMix(1000 * y - 714 * cr - 344 * cb); }
inline int64_t Blue(int64_t y, int64_t cb, int64_t) { return FromMix(1000 * y + 1773 * cb); }

}  // namespace twelve_bit
