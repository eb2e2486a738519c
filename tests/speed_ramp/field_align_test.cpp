#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "field_align.h"
#include "tempix_test_support.h"

namespace {

using tempix_test::Grey;
using tempix_test::MakeImage;

// A picture two pixels wide whose rows are the given grey levels, alpha 200.
TempixImagePtr Rows(const std::vector<int>& levels) {
    return MakeImage(2, static_cast<int>(levels.size()), [&](int, int y) { return Grey(levels[y], 200); });
}

// Into a picture full of 99s: every byte must be written.
TempixImagePtr Interpolated(const TempixImage& field, bool top, bool enhance) {
    TempixImagePtr out = MakeImage(field.width, field.height, [](int, int) { return Grey(99, 99); });
    InterpolateField(field, top, enhance, *out);
    return out;
}

std::vector<int> Blue(const TempixImage& image) {
    std::vector<int> out;
    for (int y = 0; y < image.height; y++) out.push_back(image.Row(y)[0]);
    return out;
}

TEST(FieldAlign, TapeSimShiftsUpOneLine) {
    TempixImagePtr field = Rows({1, 2, 3, 4});
    ShiftUpOneLine(*field);
    EXPECT_EQ(Blue(*field), (std::vector<int>{2, 3, 4, 4}));
}

TEST(FieldAlign, InterpolationAveragesTheLinesAroundTheGap) {
    TempixImagePtr field = Rows({10, 20, 55});
    // A top field's lines sit above the rendered ones: gap i between i and i + 1.
    TempixImagePtr below = Interpolated(*field, true, false);
    EXPECT_EQ(Blue(*below), (std::vector<int>{15, 37, 55}));
    // A bottom field's lines sit below: gap i between i - 1 and i.
    TempixImagePtr above = Interpolated(*field, false, false);
    EXPECT_EQ(Blue(*above), (std::vector<int>{10, 15, 37}));
    // Averaged lines get no alpha; a line copied whole keeps its own.
    EXPECT_EQ(below->Row(0)[3], 0);
    EXPECT_EQ(below->Row(2)[3], 200);
    EXPECT_EQ(above->Row(0)[3], 200);
}

TEST(FieldAlign, EnhancementSixLineFilter) {
    // Weights 29 -48 147 146 -48 29 over lines upper - 2 .. upper + 3, / 255.
    struct Case {
        std::vector<int> lines;
        bool top;
        int row;
        int expected;
    } cases[] = {
        {{0, 0, 100, 100, 0, 0}, true, 2, (147 + 146) * 100 / 255},  // 114
        {{0, 0, 255, 0, 0, 0}, true, 2, 147},                        // upper line weighs 147
        {{0, 0, 0, 255, 0, 0}, true, 2, 146},                        // lower line 146
        {{0, 0, 255, 0, 0, 0}, false, 3, 147},                       // same gap from below
        {{255, 255, 0, 0, 255, 255}, true, 2, 0},                    // negative: clamped to 0
        {{0, 0, 255, 255, 0, 0}, true, 2, 255},                      // 293: clamped to 255
        {{0, 200, 0, 0, 0, 0}, true, 1, (147 * 200) / 255},          // clamped taps at the top
    };
    for (const auto& c : cases) {
        TempixImagePtr out = Interpolated(*Rows(c.lines), c.top, true);
        EXPECT_EQ(out->Row(c.row)[0], c.expected) << "row " << c.row;
        EXPECT_EQ(out->Row(c.row)[3], 0) << "alpha is not written";
    }
}

TEST(FieldAlign, InterpolationMatchesTheFormulaOnNoise) {
    std::mt19937 random(11);
    TempixImagePtr field = MakeImage(37, 9, [&](int, int) {
        return tempix_test::Pixel{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                  static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    });
    const int weights[6] = {29, -48, 147, 146, -48, 29};
    for (bool top : {true, false}) {
        TempixImagePtr plain = Interpolated(*field, top, false);
        TempixImagePtr enhanced = Interpolated(*field, top, true);
        for (int y = 0; y < 9; y++) {
            const int upper = top ? y : y - 1;
            const int a = std::clamp(upper, 0, 8), b = std::clamp(upper + 1, 0, 8);
            for (int x = 0; x < 37; x++)
                for (int c = 0; c < 3; c++) {
                    const int i = 4 * x + c;
                    if (a != b) {
                        ASSERT_EQ(plain->Row(y)[i], (field->Row(a)[i] + field->Row(b)[i]) / 2);
                    }
                    int sum = 0;
                    for (int t = 0; t < 6; t++) sum += weights[t] * field->Row(std::clamp(upper - 2 + t, 0, 8))[i];
                    ASSERT_EQ(enhanced->Row(y)[i], std::clamp(sum / 255, 0, 255)) << x << "," << y;
                }
        }
    }
}

TEST(FieldAlign, SmoothingUsesTheSmoothedLineAbove) {
    TempixImagePtr field = Rows({10, 40, 100});
    SmoothField(*field);
    // (3*10 + 10 + 40) * 51 / 255 = 16; (3*40 + 16 + 100) * 51 / 255 = 47;
    // (3*100 + 47 + 100) * 51 / 255 = 89.
    EXPECT_EQ(Blue(*field), (std::vector<int>{16, 47, 89}));
    EXPECT_EQ(field->Row(1)[3], 200);
}

}  // namespace
