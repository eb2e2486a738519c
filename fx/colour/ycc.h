// The 12-bit BT.601 integer conversions of the colour corrector: bytes to
// the 12-bit scale (0..4095, code 16 at 257), RGB to Y, Cb, Cr and back, and
// 12-bit values to output bytes. Products are taken in 64 bits: values
// pushed far past white by the RGB stages must not overflow on their way to
// the byte limit.
#pragma once

#include <cstdint>

struct YccValue {
    int32_t y = 0;
    int32_t cb = 0;  // centred on 0
    int32_t cr = 0;
};

inline int32_t ByteTo12(int32_t b) { return (b * 4095 + 127) / 255; }

// Rounds a thousandth-scaled value to the nearest whole, halves away from zero.
inline int64_t Round1000(int64_t x) { return x > 0 ? (x + 500) / 1000 : (x - 500) / 1000; }

// (t x 4095 + 2047) / 4095 with truncation: t itself for t >= 0, t + 1 below.
inline int32_t Rescale4095(int64_t t) { return static_cast<int32_t>((t * 4095 + 2047) / 4095); }

inline YccValue RgbToYcc(int64_t r, int64_t g, int64_t b) {
    YccValue v;
    v.y = Rescale4095((g * 587 + r * 299 + b * 114 + 500) / 1000);
    v.cb = static_cast<int32_t>(Round1000(b * 500 - g * 331 - r * 169));
    v.cr = static_cast<int32_t>(Round1000(r * 500 - g * 419 - b * 81));
    return v;
}

struct Rgb12 {
    int32_t r = 0, g = 0, b = 0;
};

inline Rgb12 YccToRgb(const YccValue& v) {
    const int64_t y = v.y, cb = v.cb, cr = v.cr;
    Rgb12 o;
    o.r = Rescale4095((1000 * y + 1403 * cr + 500) / 1000);
    o.g = Rescale4095((1000 * y - 714 * cr - 344 * cb + 500) / 1000);
    o.b = Rescale4095((1000 * y + 1773 * cb + 500) / 1000);
    return o;
}

// A 12-bit value to an output byte, limited to 1..254: a correction never
// writes the reserved codes 0 and 255. Values past either end give the limit
// the formula would give, without forming products that could overflow.
inline uint8_t ToOutputByte(int32_t x) {
    if (x <= 0) return 1;
    if (x >= 4095) return 254;
    int32_t b = (x * 255 + 2047) / 4095;
    if (b < 1) return 1;
    if (b > 254) return 254;
    return static_cast<uint8_t>(b);
}
