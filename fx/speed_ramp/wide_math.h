// Exact 128-bit steps for a line's setup, written out in 64-bit halves: the
// products outgrow 64 bits, and 32-bit compilers have no 128-bit integer.
#pragma once

#include <cstdint>

struct WideUnsigned {
    uint64_t high, low;
};

// a b, all 128 bits of it.
inline WideUnsigned WideProduct(uint64_t a, uint64_t b) {
    const uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32, bLow = b & 0xffffffffu, bHigh = b >> 32;
    const uint64_t low = aLow * bLow, cross1 = aLow * bHigh, cross2 = aHigh * bLow;
    const uint64_t middle = (low >> 32) + (cross1 & 0xffffffffu) + (cross2 & 0xffffffffu);
    return {aHigh * bHigh + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
            (middle << 32) | (low & 0xffffffffu)};
}

// 2 w + c.
inline WideUnsigned WideTwicePlus(WideUnsigned w, uint64_t c) {
    WideUnsigned r = {(w.high << 1) | (w.low >> 63), w.low << 1};
    r.low += c;
    if (r.low < c) r.high++;
    return r;
}

// n / d rounded down, for d > 0; the low 64 bits of the quotient.
inline uint64_t WideQuotient(WideUnsigned n, uint64_t d) {
    uint64_t quotient = 0, remainder = 0;
    for (int bit = 127; bit >= 0; bit--) {
        const uint64_t next = bit >= 64 ? (n.high >> (bit - 64)) & 1u : (n.low >> bit) & 1u;
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | next;
        quotient <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= 1u;
        }
    }
    return quotient;
}
