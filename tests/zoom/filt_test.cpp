// The kernel table: its entries, the lookup, the kernel values and the two
// parameter records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "filt.h"

namespace {

const double PI = std::acos(-1.0);

// One expected table entry; the three ints are compared with the kernel's windowed, cardinal and
// unit_range flags.
struct Entry {
    const char* name;
    double support;
    int windowed, cardinal, unit_range;
};

TEST(FilterTable, HoldsTheFourteenKernelsInOrder) {
    const Entry expected[] = {
        {"point", 0.0, 0, 1, 1},    {"box", 0.5, 0, 1, 1},      {"triangle", 1.0, 0, 1, 1},
        {"quadratic", 1.5, 0, 0, 1}, {"cubic", 2.0, 0, 0, 1},    {"catrom", 2.0, 0, 1, 0},
        {"mitchell", 2.0, 0, 0, 0},  {"gaussian", 1.25, 0, 0, 1}, {"sinc", 4.0, 1, 1, 0},
        {"bessel", 3.2383, 1, 0, 0}, {"hanning", 1.0, 0, 1, 1},  {"hamming", 1.0, 0, 1, 1},
        {"blackman", 1.0, 0, 1, 1},  {"kaiser", 1.0, 0, 1, 1},
    };
    ASSERT_NE(filter_lookup("point"), nullptr);  // sets the table up
    // The count leaves out the terminating entry checked after the loop.
    EXPECT_EQ(filter_table_count(), 14);
    for (int i = 0; i < 14; i++) {
        SCOPED_TRACE(expected[i].name);
        const FilterKernel& k = filter_table[i];
        EXPECT_STREQ(k.name, expected[i].name);
        EXPECT_EQ(k.support, expected[i].support);
        EXPECT_EQ(k.blur, 1.0);
        EXPECT_EQ(k.windowed, expected[i].windowed);
        EXPECT_EQ(k.cardinal, expected[i].cardinal);
        EXPECT_EQ(k.unit_range, expected[i].unit_range);
        EXPECT_EQ(filter_lookup(expected[i].name), &k);
        // Only mitchell (6) and kaiser (13) carry a parameter record with its init and print
        // functions; every other entry must have all three null.
        const bool has_parameters = i == 6 || i == 13;
        EXPECT_EQ(k.client_data != nullptr, has_parameters);
        EXPECT_EQ(k.init != nullptr, has_parameters);
        EXPECT_EQ(k.print != nullptr, has_parameters);
    }
    // The table ends with a fifteenth entry whose name is null.
    EXPECT_EQ(filter_table[14].name, nullptr);
    // init is held as a generic FilterInit, so the setup functions are cast before comparing.
    EXPECT_EQ(filter_table[6].init, reinterpret_cast<FilterInit>(mitchell_setup));
    EXPECT_EQ(filter_table[13].init, reinterpret_cast<FilterInit>(kaiser_setup));
}

TEST(FilterTable, LookupIsExact) {
    const FilterKernel* box = filter_lookup("box");
    const FilterKernel* point = filter_lookup("point");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(point, nullptr);
    EXPECT_NE(box, point);
    // Box and point share one function and differ only in support, yet the lookup returns separate
    // entries.
    EXPECT_EQ(box->func, point->func);
    EXPECT_EQ(box->support, 0.5);
    EXPECT_EQ(point->support, 0.0);
    // Names match case-sensitively with no trimming; unknown names, the empty string and null all
    // give null.
    EXPECT_EQ(filter_lookup("Catrom"), nullptr);
    EXPECT_EQ(filter_lookup("catrom "), nullptr);
    EXPECT_EQ(filter_lookup("lanczos"), nullptr);
    EXPECT_EQ(filter_lookup(""), nullptr);
    EXPECT_EQ(filter_lookup(nullptr), nullptr);
}

struct KernelValue {
    const char* name;
    double x;
    double value;
};

TEST(FilterKernels, ValuesAtKnownPoints) {
    const double i0_65 = std::cyl_bessel_i(0.0, 6.5);
    const double root_two_over_pi = std::sqrt(2.0 / PI);
    // Worked examples: catrom at 1.5 is -0.5*3.375 + 2.5*2.25 - 4*1.5 + 2 = -0.0625; hamming at 1
    // is 0.54 + 0.46*cos(pi) = 0.08; box and point are 1 at -0.5 but 0 at 0.5.
    const KernelValue cases[] = {
        {"box", -0.5, 1}, {"box", 0.49, 1}, {"box", 0.5, 0}, {"point", -0.5, 1}, {"point", 0.5, 0},
        {"triangle", 0, 1}, {"triangle", 1, 0}, {"triangle", -1, 0}, {"triangle", -0.25, 0.75},
        {"quadratic", 0, 0.75}, {"quadratic", 1, 0.125}, {"quadratic", -1, 0.125}, {"quadratic", 1.5, 0},
        {"cubic", 0, 4.0 / 6}, {"cubic", 1, 1.0 / 6}, {"cubic", -1, 1.0 / 6}, {"cubic", 2, 0},
        {"catrom", 0, 1}, {"catrom", 1, 0}, {"catrom", -1, 0}, {"catrom", 1.5, -0.0625},
        {"catrom", -1.5, -0.0625}, {"catrom", 0.5, 0.5625}, {"catrom", -2, 0}, {"catrom", 2, 0},
        {"mitchell", 0, 8.0 / 9}, {"mitchell", 1, 1.0 / 18}, {"mitchell", -1, 1.0 / 18},
        {"mitchell", 2, 0}, {"mitchell", -2, 0}, {"mitchell", 3, 0}, {"mitchell", -3, 0},
        {"gaussian", 0, root_two_over_pi}, {"gaussian", 1, std::exp(-2.0) * root_two_over_pi},
        {"gaussian", 2, std::exp(-8.0) * root_two_over_pi},
        {"sinc", 0, 1}, {"sinc", 1, 0}, {"sinc", -3, 0}, {"sinc", 0.5, 2 / PI},
        {"bessel", 0, 0}, {"bessel", 0.7, 0},
        {"hanning", 0, 1}, {"hanning", 1, 0}, {"hanning", 0.5, 0.5},
        {"hamming", 0, 1}, {"hamming", 1, 0.08}, {"hamming", -0.5, 0.54},
        {"blackman", 0, 1}, {"blackman", 1, 0}, {"blackman", 0.5, 0.34},
    };
    // Each kernel is called with its own client_data, as a zoom would call it, and must agree to
    // 1e-12.
    for (const KernelValue& c : cases) {
        const FilterKernel* k = filter_lookup(c.name);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_NEAR(k->func(c.x, k->client_data), c.value, 1e-12) << c.name << "(" << c.x << ")";
    }
    // I0 by its series stops short of the exact value by less than 1e-7.
    const FilterKernel* kaiser = filter_lookup("kaiser");
    EXPECT_EQ(kaiser->func(0, kaiser->client_data), 1.0);
    // At x = ±1 the value equals 1/I0(6.5), 6.5 being the kaiser record's alpha checked further
    // down.
    EXPECT_NEAR(kaiser->func(1, kaiser->client_data), 1 / i0_65, 1e-10);
    EXPECT_NEAR(kaiser->func(-1, kaiser->client_data), 1 / i0_65, 1e-10);
}

TEST(FilterKernels, MitchellWithBZeroAndCHalfIsCatmullRom) {
    MitchellCoefficients m;
    mitchell_setup(0.0, 0.5, &m);
    // Steps of 0.125 are exact in binary, so the 41 points land on the joins at ±1 and ±2 and
    // reach past the support to ±2.5.
    for (double x = -2.5; x <= 2.5; x += 0.125)
        EXPECT_NEAR(filter_mitchell(x, &m), filter_catrom(x, nullptr), 1e-12) << x;
}

TEST(FilterKernels, DefaultRecordsAndTheirPrintedLines) {
    const FilterKernel* mitchell = filter_lookup("mitchell");
    const FilterKernel* kaiser = filter_lookup("kaiser");
    const MitchellCoefficients* m = static_cast<const MitchellCoefficients*>(mitchell->client_data);
    // These match B = C = 1/3 in the usual Mitchell-Netravali coefficients, e.g. p0 = (6 - 2B)/6 =
    // 8/9; and p0 + p2 + p3 = 8/9 - 2 + 7/6 = 1/18 is the value at 1 checked above.
    EXPECT_NEAR(m->p0, 8.0 / 9, 1e-15);
    EXPECT_NEAR(m->p2, -2.0, 1e-15);
    EXPECT_NEAR(m->p3, 7.0 / 6, 1e-15);
    EXPECT_NEAR(m->q0, 16.0 / 9, 1e-15);
    EXPECT_NEAR(m->q1, -10.0 / 3, 1e-15);
    EXPECT_NEAR(m->q2, 2.0, 1e-15);
    EXPECT_NEAR(m->q3, -7.0 / 18, 1e-15);
    const KaiserParams* k = static_cast<const KaiserParams*>(kaiser->client_data);
    EXPECT_EQ(k->alpha, 6.5);
    // inv_i0 comes from the truncated series, hence a 1e-8 tolerance rather than equality.
    EXPECT_NEAR(k->inv_i0 * std::cyl_bessel_i(0.0, 6.5), 1.0, 1e-8);

    // Both print functions write to stdout, mitchell's coefficients in %g's six significant
    // digits.
    testing::internal::CaptureStdout();
    mitchell->print(mitchell->client_data);
    kaiser->print(kaiser->client_data);
    const std::string printed = testing::internal::GetCapturedStdout();
    char kaiser_line[64];
    // The kaiser line is formatted with the same %g, from the exact I0, so the expected text
    // follows the printed value.
    std::snprintf(kaiser_line, sizeof kaiser_line, "kaiser: a=6.5 i0a=%g\n", 1 / std::cyl_bessel_i(0.0, 6.5));
    EXPECT_EQ(printed, std::string("mitchell: p0=0.888889 p2=-2 p3=1.16667 q0=1.77778 q1=-3.33333 q2=2 "
                                   "q3=-0.388889\n") + kaiser_line);
}

TEST(FilterKernels, BesselI0BySeries) {
    EXPECT_EQ(modified_bessel_i0(0.0), 1.0);
    EXPECT_EQ(modified_bessel_i0(1e-4), 1.0);  // x^2/4 below 1e-7 stops at once
    // The series stops at the first term not above 1e-7, without adding it.
    for (double x : {0.5, 1.0, 2.0, 6.5, 10.0})
        EXPECT_NEAR(modified_bessel_i0(x), std::cyl_bessel_i(0.0, x), 2e-7) << x;
    // At 1: terms (1/4)^n / (n!)^2 = 1, 1/4, 1/64, 1/2304, 1/147456, and then
    // 1/14745600 < 1e-7, which is left out.
    EXPECT_NEAR(modified_bessel_i0(1.0), 1 + 1.0 / 4 + 1.0 / 64 + 1.0 / 2304 + 1.0 / 147456, 1e-15);
}

}  // namespace
