// Filter kernels: the fixed table, its lookup and the two parameter records.
#include "filt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const double PI = 3.14159265358979323846;
const double TWO_OVER_PI = 0.6366197723675814;

// Process-wide, filled once by filter_table_init.
MitchellCoefficients mitchell_coefficients;
KaiserParams kaiser_params;
int filter_count = 0;

}  // namespace

const FilterKernel filter_table[FILTER_TABLE_SIZE] = {
    // name        func              support blur win card unit init print client_data
    {"point", filter_box, 0.0, 1.0, 0, 1, 1, nullptr, nullptr, nullptr},
    {"box", filter_box, 0.5, 1.0, 0, 1, 1, nullptr, nullptr, nullptr},
    {"triangle", filter_triangle, 1.0, 1.0, 0, 1, 1, nullptr, nullptr, nullptr},
    {"quadratic", filter_quadratic, 1.5, 1.0, 0, 0, 1, nullptr, nullptr, nullptr},
    {"cubic", filter_cubic, 2.0, 1.0, 0, 0, 1, nullptr, nullptr, nullptr},
    {"catrom", filter_catrom, 2.0, 1.0, 0, 1, 0, nullptr, nullptr, nullptr},
    {"mitchell", filter_mitchell, 2.0, 1.0, 0, 0, 0, reinterpret_cast<FilterInit>(mitchell_setup),
     mitchell_print, &mitchell_coefficients},
    {"gaussian", filter_gaussian, 1.25, 1.0, 0, 0, 1, nullptr, nullptr, nullptr},
    {"sinc", filter_sinc, 4.0, 1.0, 1, 1, 0, nullptr, nullptr, nullptr},
    {"bessel", filter_bessel, 3.2383, 1.0, 1, 0, 0, nullptr, nullptr, nullptr},
    {"hanning", filter_hanning, 1.0, 1.0, 0, 1, 1, nullptr, nullptr, nullptr},
    {"hamming", filter_hamming, 1.0, 1.0, 0, 1, 1, nullptr, nullptr, nullptr},
    {"blackman", filter_blackman, 1.0, 1.0, 0, 1, 1, nullptr, nullptr, nullptr},
    {"kaiser", filter_kaiser, 1.0, 1.0, 0, 1, 1, reinterpret_cast<FilterInit>(kaiser_setup),
     kaiser_print, &kaiser_params},
    // The remaining entries stay zero: the first null name ends the table.
};

void filter_table_init() {
    int n = 0;
    while (n < FILTER_TABLE_SIZE && filter_table[n].name != nullptr) n++;
    mitchell_setup(1.0 / 3.0, 1.0 / 3.0, &mitchell_coefficients);
    kaiser_setup(6.5, &kaiser_params);
    filter_count = n;
}

int filter_table_count() { return filter_count; }

const FilterKernel* filter_lookup(const char* name) {
    // A function-local static runs the set-up exactly once, even when two
    // pictures are zoomed at the same moment for the first time.
    static const bool ready = (filter_table_init(), true);
    (void)ready;
    if (name == nullptr) return nullptr;
    for (int i = 0; i < filter_count; i++) {
        if (std::strcmp(filter_table[i].name, name) == 0) return &filter_table[i];
    }
    return nullptr;
}

void mitchell_setup(double b, double c, MitchellCoefficients* m) {
    m->p0 = (6 - 2 * b) / 6;
    m->p2 = (-18 + 12 * b + 6 * c) / 6;
    m->p3 = (12 - 9 * b - 6 * c) / 6;
    m->q0 = (8 * b + 24 * c) / 6;
    m->q1 = (-12 * b - 48 * c) / 6;
    m->q2 = (6 * b + 30 * c) / 6;
    m->q3 = (-b - 6 * c) / 6;
}

void kaiser_setup(double alpha, KaiserParams* k) {
    k->alpha = alpha;
    k->inv_i0 = 1.0 / modified_bessel_i0(alpha);
}

void mitchell_print(const void* data) {
    const MitchellCoefficients* m = static_cast<const MitchellCoefficients*>(data);
    std::printf("mitchell: p0=%g p2=%g p3=%g q0=%g q1=%g q2=%g q3=%g\n", m->p0, m->p2, m->p3, m->q0,
                m->q1, m->q2, m->q3);
}

void kaiser_print(const void* data) {
    const KaiserParams* k = static_cast<const KaiserParams*>(data);
    std::printf("kaiser: a=%g i0a=%g\n", k->alpha, k->inv_i0);
}

double modified_bessel_i0(double x) {
    double y = x * x / 4;
    if (y <= 1e-7) return 1.0;
    double sum = 1.0;
    double t = y;
    int i = 2;
    do {
        sum += t;
        t *= y / (i * i);
        i++;
    } while (t > 1e-7);
    return sum;
}

double filter_box(double x, const void*) {
    // Closed on the left, open on the right: -0.5 belongs to the box, +0.5 does not.
    return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
}

double filter_triangle(double x, const void*) {
    if (x >= -1.0 && x < 0.0) return 1.0 + x;
    if (x >= 0.0 && x < 1.0) return 1.0 - x;
    return 0.0;
}

double filter_quadratic(double x, const void*) {
    if (x < -1.5) return 0.0;
    if (x < -0.5) return (x + 1.5) * (x + 1.5) / 2;
    if (x < 0.5) return 0.75 - x * x;
    if (x < 1.5) return (x - 1.5) * (x - 1.5) / 2;
    return 0.0;
}

double filter_cubic(double x, const void*) {
    if (x < -2.0) return 0.0;
    if (x < -1.0) return (x + 2) * (x + 2) * (x + 2) / 6;
    if (x < 0.0) return (4 - 6 * x * x - 3 * x * x * x) / 6;
    if (x < 1.0) return (4 - 6 * x * x + 3 * x * x * x) / 6;
    if (x < 2.0) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0.0;
}

double filter_catrom(double x, const void*) {
    if (x < -2.0) return 0.0;
    if (x < -1.0) return (((x + 5) * x + 8) * x + 4) / 2;
    if (x < 0.0) return ((-3 * x - 5) * x * x + 2) / 2;
    if (x < 1.0) return ((3 * x - 5) * x * x + 2) / 2;
    if (x < 2.0) return (((-x + 5) * x - 8) * x + 4) / 2;
    return 0.0;
}

double filter_mitchell(double x, const void* data) {
    const MitchellCoefficients* m = static_cast<const MitchellCoefficients*>(data);
    // The negative side flips the signs of the odd powers: the same polynomial in |x|.
    if (x < -2.0) return 0.0;
    if (x < -1.0) return m->q0 - x * (m->q1 - x * (m->q2 - x * m->q3));
    if (x < 0.0) return m->p0 + x * x * (m->p2 - x * m->p3);
    if (x < 1.0) return m->p0 + x * x * (m->p2 + x * m->p3);
    if (x < 2.0) return m->q0 + x * (m->q1 + x * (m->q2 + x * m->q3));
    return 0.0;
}

double filter_gaussian(double x, const void*) {
    // Not cut off here: the support of 1.25 limits where it is sampled.
    return std::exp(-2.0 * x * x) * std::sqrt(TWO_OVER_PI);
}

double filter_sinc(double x, const void*) {
    if (x == 0.0) return 1.0;
    return std::sin(PI * x) / (PI * x);
}

double filter_bessel(double, const void*) { return 0.0; }

// The windows below are not clipped: the engine samples them only within their support.
double filter_hanning(double x, const void*) { return 0.5 + 0.5 * std::cos(PI * x); }

double filter_hamming(double x, const void*) { return 0.54 + 0.46 * std::cos(PI * x); }

double filter_blackman(double x, const void*) {
    return 0.42 + 0.5 * std::cos(PI * x) + 0.08 * std::cos(2 * PI * x);
}

double filter_kaiser(double x, const void* data) {
    const KaiserParams* k = static_cast<const KaiserParams*>(data);
    return modified_bessel_i0(k->alpha * std::sqrt(1.0 - x * x)) * k->inv_i0;
}
