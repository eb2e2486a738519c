// Small exact integer helpers of the pixel loops, written so that the
// compiler can run them on many pixels at once.
#pragma once

#include <cstdint>

// The pixel loops are also built for AVX2, picked when the processor has it:
// twice the pixels per step of the SSE2 that every x86-64 has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TEMPIX_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TEMPIX_PIXEL_LOOP
#endif

// x / 255 rounded down, exact for 0 <= x <= 65535 (a product of two bytes or
// less): a multiply and a shift instead of a division.
inline uint32_t DivideBy255(uint32_t x) { return (x * 32897u) >> 23; }

// x / 255 rounded down in 16-bit steps, exact for 0 <= x <= 65025 (a mix of
// two bytes by a weight of 0 .. 255): lets many pixels share one register.
inline uint16_t DivideBy255Narrow(uint16_t x) {
    return static_cast<uint16_t>((x + 1 + (x >> 8)) >> 8);
}

// x / d rounded down for a divisor 1 <= d <= 256 and 0 <= x <= 255 d (the sum
// of a window of d bytes), by a reciprocal that keeps every step in 32 bits:
// with c = ceil(2^24 / d) = (2^24 + e) / d, 0 <= e < d, x c / 2^24 is x / d
// plus x e / (d 2^24) < 1 / d, too little to reach the next whole number, and
// x c <= 255 * 2^24 + 255 d stays below 2^32.
struct Divider {
    explicit Divider(uint32_t d) : multiplier(((uint32_t{1} << 24) + d - 1) / d) {}
    uint32_t operator()(uint32_t x) const { return (x * multiplier) >> 24; }
    uint32_t multiplier;
};
