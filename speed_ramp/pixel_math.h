// Small exact integer helpers of the pixel loops, written so that the
// compiler can run them on many pixels at once.
#pragma once

#include <cstdint>

// x / 255 rounded down, exact for 0 <= x <= 65535 (a product of two bytes or
// less): a multiply and a shift instead of a division.
inline uint32_t DivideBy255(uint32_t x) { return (x * 32897u) >> 23; }

// x / 255 rounded down in 16-bit steps, exact for 0 <= x <= 65025 (a mix of
// two bytes by a weight of 0 .. 255): lets many pixels share one register.
inline uint16_t DivideBy255Narrow(uint16_t x) {
    return static_cast<uint16_t>((x + 1 + (x >> 8)) >> 8);
}

// x / d rounded down for a divisor 2 <= d <= 255 and 0 <= x < 2^24, by a
// 32-bit reciprocal: exact because the reciprocal's error times x stays below 2^32.
struct Divider {
    explicit Divider(uint32_t d) : multiplier(static_cast<uint32_t>((uint64_t{1} << 32) / d + 1)) {}
    uint32_t operator()(uint32_t x) const {
        return static_cast<uint32_t>((static_cast<uint64_t>(x) * multiplier) >> 32);
    }
    uint32_t multiplier;
};
