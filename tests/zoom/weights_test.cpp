// Weight runs, the simplification to point sampling and the pass order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zoom_engine.h"

namespace {

// A run with its own storage.
struct BuiltRun {
    std::vector<int16_t> storage;
    WeightRun run;
    explicit BuiltRun(int room) : storage(size_t(room)), run{0, 0, storage.data()} {}
    std::vector<int> weights() const { return std::vector<int>(run.weights, run.weights + (run.end - run.first)); }
    int sum() const {
        int s = 0;
        for (int w : weights()) s += w;
        return s;
    }
};

BuiltRun build(const char* kernel_name, double s, double centre, int length, bool trim) {
    const FilterKernel* kernel = filter_lookup(kernel_name);
    const FilterScale scale = filter_scale_for(kernel, s);
    BuiltRun r(scale.width + 1);
    weight_run_build(centre, kernel, &scale, length, trim, scale.width + 1, &r.run);
    return r;
}

TEST(FilterScale, StretchesWhenReducing) {
    const FilterScale halve = filter_scale_for(filter_lookup("triangle"), 0.5);
    EXPECT_EQ(halve.scale, 2.0);
    EXPECT_EQ(halve.support, 2.0);
    EXPECT_EQ(halve.width, 4);
    const FilterScale enlarge = filter_scale_for(filter_lookup("catrom"), 3.0);
    EXPECT_EQ(enlarge.scale, 1.0);
    EXPECT_EQ(enlarge.support, 2.0);
    EXPECT_EQ(enlarge.width, 4);
    const FilterScale point = filter_scale_for(filter_lookup("point"), 0.25);
    EXPECT_EQ(point.scale, 4.0);
    EXPECT_EQ(point.support, 0.5);  // raised from 0
    EXPECT_EQ(point.width, 1);
}

// Halving [0, 0, 255, 255] with "triangle": scale 2, support 2. Column 0 is
// centred at 1.0: kernel values 0.75, 0.75, 0.25 over samples 0..2, factor
// 16384 / 1.75, weights 7021.7 -> 7022, 7022, 2340.6 -> 2341; their sum
// 16385 is one too many, taken from the sample under the centre (1).
TEST(WeightRun, HalvingWithTriangleSumsToOne) {
    const BuiltRun left = build("triangle", 0.5, 1.0, 4, true);
    EXPECT_EQ(left.run.first, 0);
    EXPECT_EQ(left.run.end, 3);
    EXPECT_EQ(left.weights(), (std::vector<int>{7022, 7021, 2341}));
    const BuiltRun right = build("triangle", 0.5, 3.0, 4, true);  // range 1..5 clamped to 1..4
    EXPECT_EQ(right.run.first, 1);
    EXPECT_EQ(right.run.end, 4);
    EXPECT_EQ(right.weights(), (std::vector<int>{2341, 7022, 7021}));
}

// "catrom" at centre 1.0: values 0.5625, 0.5625, -0.0625 (sum 1.0625), so
// weights 8673.9 -> 8674, 8674, -963.8 -> -964, already summing to 16384.
TEST(WeightRun, CatromNegativeLobe) {
    const BuiltRun r = build("catrom", 1.0, 1.0, 4, true);
    EXPECT_EQ(r.run.first, 0);
    EXPECT_EQ(r.run.end, 3);
    EXPECT_EQ(r.weights(), (std::vector<int>{8674, 8674, -964}));
}

// At centre 0.5 "catrom" sits on sample 0: kernel 1, 0, 0 over samples 0..2.
// Trimming drops the trailing zeros; without it they stay.
TEST(WeightRun, TrimmingDropsZeroWeights) {
    const BuiltRun trimmed = build("catrom", 1.0, 0.5, 4, true);
    EXPECT_EQ(trimmed.run.first, 0);
    EXPECT_EQ(trimmed.weights(), (std::vector<int>{16384}));
    const BuiltRun kept = build("catrom", 1.0, 0.5, 4, false);
    EXPECT_EQ(kept.run.first, 0);
    EXPECT_EQ(kept.weights(), (std::vector<int>{16384, 0, 0}));
    // Leading zeros: centre 2.5 reaches samples 1..4, of which 1, 3 and 4 weigh 0.
    const BuiltRun middle = build("catrom", 1.0, 2.5, 5, true);
    EXPECT_EQ(middle.run.first, 2);
    EXPECT_EQ(middle.weights(), (std::vector<int>{16384}));
}

// Centre -0.5: samples 0 and 1 sit at kernel arguments 1 and 2, both zero.
// An all-zero run becomes the middle of the clamped range (0 + 2) / 2 = 1.
TEST(WeightRun, AllZeroRunTakesTheMiddleSample) {
    const BuiltRun r = build("catrom", 1.0, -0.5, 4, true);
    EXPECT_EQ(r.run.first, 1);
    EXPECT_EQ(r.weights(), (std::vector<int>{16384}));
}

TEST(WeightRun, EdgesClampToTheWindowAndStillSumToOne) {
    const int length = 5;
    for (const char* name : {"triangle", "catrom", "point", "box", "cubic", "sinc", "gaussian"}) {
        for (double s : {3.0, 1.0, 0.7, 0.25}) {
            const FilterScale scale = filter_scale_for(filter_lookup(name), s);
            for (double centre = -scale.support + 0.51; centre < length + scale.support - 0.51; centre += 0.093) {
                for (bool trim : {true, false}) {
                    SCOPED_TRACE(testing::Message() << name << " s=" << s << " centre=" << centre << " trim=" << trim);
                    const BuiltRun r = build(name, s, centre, length, trim);
                    EXPECT_GE(r.run.first, 0);
                    EXPECT_LT(r.run.first, r.run.end);
                    EXPECT_LE(r.run.end, length);
                    EXPECT_LE(r.run.end - r.run.first, scale.width);
                    EXPECT_EQ(r.sum(), WEIGHT_ONE);
                }
            }
        }
    }
}

// Reducing 4x with "catrom", a destination sample centred a little beyond
// the source's edge sees only the tail of the kernel's positive lobe and its
// negative lobe, which nearly cancel: normalising blows the weights past 16
// bits. Such a run becomes the middle sample of its range instead of ending
// the process.
TEST(WeightRun, BlownUpWeightsFallBackToOneSample) {
    const FilterKernel* catrom = filter_lookup("catrom");
    const FilterScale scale = filter_scale_for(catrom, 0.25);
    const int length = 16;
    int blown_up = 0;
    for (double centre = -7.4; centre < -0.5; centre += 0.001) {
        // The range and the normalised kernel values, worked independently.
        const int first = std::max(0, int(centre - scale.support + 0.5));
        const int end = std::min(length, int(centre + scale.support + 0.5));
        double den = 0, biggest = 0;
        for (int j = first; j < end; j++) {
            const double k = filter_catrom((j + 0.5 - centre) / scale.scale, nullptr);
            den += k;
            biggest = std::max(biggest, std::fabs(k));
        }
        const BuiltRun r = build("catrom", 0.25, centre, length, true);
        EXPECT_EQ(r.sum(), WEIGHT_ONE);
        if (den != 0 && biggest * WEIGHT_ONE / std::fabs(den) > 32767) {
            blown_up++;
            EXPECT_EQ(r.run.first, (first + end) / 2) << centre;
            EXPECT_EQ(r.weights(), (std::vector<int>{WEIGHT_ONE})) << centre;
        }
    }
    EXPECT_GT(blown_up, 0);
}

struct Simplify {
    const char* kernel;
    double s, u;
    bool to_point;
};

TEST(FilterSimplify, PointWhenEveryOutputFallsOnAnInput) {
    const Simplify cases[] = {
        {"catrom", 1.0, 0.5, true},     // scale 1, integer offset
        {"catrom", 1.0, 3.5, true},
        {"catrom", 1.0, -1.5, true},
        {"catrom", 1.0, 0.75, false},   // offset by a quarter sample
        {"catrom", 2.0, 0.5, false},    // outputs between inputs
        {"catrom", 0.5, 0.5, false},    // stretched kernel
        {"triangle", 1.0, 2.5, true},
        {"sinc", 1.0, 0.5, true},
        {"gaussian", 1.0, 0.5, false},  // not cardinal
        {"cubic", 1.0, 0.5, false},
        {"box", 1.0, 0.3, true},        // no wider than a sample
        {"box", 0.5, 0.5, false},
        {"point", 0.25, 0.1, true},
        {"point", 3.0, 0.2, true},
    };
    const FilterKernel* point = filter_lookup("point");
    for (const Simplify& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kernel << " s=" << c.s << " u=" << c.u);
        const FilterKernel* kernel = filter_lookup(c.kernel);
        FilterScale scale = filter_scale_for(kernel, c.s);
        const FilterScale before = scale;
        filter_simplify(&kernel, &scale, c.s, c.u);
        if (c.to_point) {
            EXPECT_EQ(kernel, point);
            EXPECT_EQ(scale.scale, 1.0);
            EXPECT_EQ(scale.support, 0.5);
            EXPECT_EQ(scale.width, 1);
        } else {
            EXPECT_EQ(kernel, filter_lookup(c.kernel));
            EXPECT_EQ(scale.width, before.width);
        }
    }
}

TEST(PassOrder, CheaperOrderByTapCounts) {
    const FilterKernel* triangle = filter_lookup("triangle");
    // 1920x1080 to 1280x720: 3 taps each way; 1280 * (3*720 + 3*1080) and
    // 720 * (1920*3 + 1280*3) are both 6912000, and a tie goes columns first.
    PixelWindow a = window_make(0, 0, 1919, 1079), b = window_make(0, 0, 1279, 719);
    FilterScale fx = filter_scale_for(triangle, 1280.0 / 1920), fy = filter_scale_for(triangle, 720.0 / 1080);
    EXPECT_EQ(fx.width, 3);
    EXPECT_FALSE(zoom_x_first_cheaper(&a, &b, &fx, &fy));
    // 100x100 to 10x1000: rows first costs 10 * (2*1000 + 20*100) = 40000,
    // columns first 1000 * (100*2 + 10*20) = 400000.
    a = window_make(0, 0, 99, 99);
    b = window_make(0, 0, 9, 999);
    fx = filter_scale_for(triangle, 0.1);
    fy = filter_scale_for(triangle, 10.0);
    EXPECT_TRUE(zoom_x_first_cheaper(&a, &b, &fx, &fy));
    // The transpose: the costs swap.
    b = window_make(0, 0, 999, 9);
    std::swap(fx, fy);
    EXPECT_FALSE(zoom_x_first_cheaper(&a, &b, &fx, &fy));
}

}  // namespace
