#include "hue_tables.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

HueTables::HueTables() {
    // Entry i is sin or cos of i degrees times 4095, truncated towards zero.
    // The angle is i x pi / 180, worked in double precision (i times pi, then
    // divided by 180), with pi the single-precision constant 3.1415927f
    // (3.14159274101257324...) widened to double. That pi is a little long,
    // so sine 90 and 270 and cosine 180 and 360 come out at magnitude 4094;
    // with the double-precision pi they would be 4095, and every hue turn
    // through them would land one code away.
    const double pi = static_cast<double>(3.1415927f);
    for (int i = 0; i <= 360; i++) {
        const double angle = i * pi / 180.0;
        sine[i] = static_cast<int32_t>(std::sin(angle) * 4095.0);
        cosine[i] = static_cast<int32_t>(std::cos(angle) * 4095.0);
    }
    // The arc cosine in tenths of a degree, with the double-precision pi:
    // entry 0 is 900 and entry 1024 is 0.
    for (int j = 0; j <= 1024; j++)
        arcCosine[j] = static_cast<int32_t>(std::acos(j / 1024.0) * 1800.0 / M_PI);
}

void HueTables::Rotate(int32_t& cb, int32_t& cr, int32_t degrees) const {
    // Work on a circle: Cb is stretched to Cr's scale first and back after.
    const int64_t e = static_cast<int64_t>(cb) * 1403 / 1773;
    const int64_t c = cr;
    const int64_t f = static_cast<int64_t>(std::sqrt(static_cast<double>(c * c + e * e)));
    int64_t g;  // the angle in tenths of a degree
    if (e != 0) {
        // |e| x 1024 / f, truncated. Below 2^31 the quotient in double
        // precision truncates to the same whole number (a true quotient just
        // under a whole number stays at least 1 / f under it, far more than
        // the rounding of a double) and is quicker than an integer division.
        const int64_t n = std::llabs(e) * 1024;
        g = n <= INT32_MAX ? arcCosine[static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(f))]
                           : arcCosine[n / f];
        if (e < 0) g = 1800 - g;
        if (c < 0) g = -g;
    } else {
        g = c >= 0 ? 900 : 2700;
    }
    g = (g + 2 * (5 * static_cast<int64_t>(degrees) + 3600)) % 3600;
    if (g < 0) g += 3600;  // only for turns beyond a half circle back
    const int64_t d = g / 10;
    const int64_t t = g % 10;
    int64_t newCb = ((cosine[d] * (10 - t) + cosine[d + 1] * t) * f / 10) / 4095;
    const int64_t newCr = ((sine[d] * (10 - t) + sine[d + 1] * t) * f / 10) / 4095;
    newCb = newCb * 1773 / 1403;
    cb = static_cast<int32_t>(newCb);
    cr = static_cast<int32_t>(newCr);
}
