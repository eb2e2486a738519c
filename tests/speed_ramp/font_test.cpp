// The overlay's bitmap font: its glyphs and where text may be drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tempix_font.h"
#include "tempix_pen.h"
#include "tempix_test_support.h"

namespace {

constexpr uint32_t kGreen = TempixColour(16, 255, 16, 255);

using tempix_test::Canvas;

bool Ink(int glyph, int row, int column) {
    const TempixFont& f = kTempixFont;
    return f.strip[row * f.stride + glyph * f.width + column] != 0;
}

TEST(TempixFont, SixteenGlyphsWithinTheirMetrics) {
    const TempixFont& f = kTempixFont;
    EXPECT_EQ(std::string(f.map), "0123456789+-:;.,");
    ASSERT_EQ(f.count, 16);
    ASSERT_EQ(f.width, 11);
    ASSERT_EQ(f.height, 15);
    ASSERT_EQ(f.stride, 180);
    std::set<std::vector<bool>> shapes;
    for (int g = 0; g < f.count; g++) {
        const char c = f.map[g];
        const bool descends = c == ';' || c == ',';
        int lowest = -1, leftmost = f.width, rightmost = -1;
        std::vector<bool> shape;
        for (int r = 0; r < f.height; r++)
            for (int col = 0; col < f.width; col++) {
                const uint8_t byte = f.strip[r * f.stride + g * f.width + col];
                ASSERT_TRUE(byte == 0 || byte == 255) << c;
                shape.push_back(byte != 0);
                if (byte == 0) continue;
                lowest = r;
                leftmost = std::min(leftmost, col);
                rightmost = std::max(rightmost, col);
            }
        // Figures stand on the baseline (row 11), signs end on or above it
        // and the descenders reach row 14; never wider than 9 columns, so
        // that neighbours keep a gap.
        if (descends) {
            EXPECT_EQ(lowest, 14) << c;
        } else {
            EXPECT_LE(lowest, 11) << c;
        }
        if (c >= '0' && c <= '9') {
            EXPECT_EQ(lowest, 11) << c;
        }
        EXPECT_LE(rightmost - leftmost + 1, 9) << c;
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 16u);  // no two alike
    // The spare columns past the sixteenth cell hold no ink.
    for (int r = 0; r < f.height; r++)
        for (int col = 176; col < 180; col++) EXPECT_EQ(f.strip[r * f.stride + col], 0);
}

TEST(TempixFont, GlyphsAreDrawnOnlyWhereTheyFitWithAPixelToSpare) {
    // "1" (glyph 1) at (3, 2): its ink lands at the same offsets in the picture.
    Canvas c(20, 20);
    FontDrawChar(c.ref, 3, 2, '1', kGreen);
    int expected = 0;
    for (int r = 0; r < 15; r++)
        for (int col = 0; col < 11; col++) {
            EXPECT_EQ(c.Inked(3 + col, 2 + r), Ink(1, r, col)) << r << "," << col;
            expected += Ink(1, r, col);
        }
    EXPECT_EQ(c.InkedCount(), expected);
    EXPECT_EQ(c.pixels[(13 * 20 + 4) * 4 + 1], 255);  // green, from the colour

    struct Case {
        int w, h, x, y;
        char character;
        bool drawn;
    } cases[] = {
        {12, 16, 0, 0, '8', true},   // 0 + 11 < 12 and 0 + 15 < 16
        {11, 16, 0, 0, '8', false},  // no column to spare on the right
        {12, 15, 0, 0, '8', false},  // no row to spare below
        {30, 30, -1, 0, '8', false},
        {30, 30, 0, -1, '8', false},
        {30, 30, 0, 0, 'A', false},  // not in the font
        {30, 30, 0, 0, ' ', false},
        {30, 30, 0, 0, 0, false},
    };
    for (const auto& k : cases) {
        Canvas p(k.w, k.h);
        FontDrawChar(p.ref, k.x, k.y, k.character, kGreen);
        EXPECT_EQ(p.InkedCount() > 0, k.drawn) << k.w << "x" << k.h << " at " << k.x << "," << k.y;
    }
}

TEST(TempixFont, TextAdvancesElevenPixelsACharacterDrawnOrNot) {
    EXPECT_EQ(FontTextWidth("01:00:00:00.1"), 143);
    EXPECT_EQ(FontTextWidth(""), 0);
    EXPECT_EQ(FontTextWidth(nullptr), 0);

    // "a8": the unknown character still takes its place.
    Canvas shifted(30, 20), single(30, 20);
    FontDrawText(shifted.ref, 0, 1, "a8", kGreen);
    FontDrawChar(single.ref, 11, 1, '8', kGreen);
    EXPECT_EQ(shifted.pixels, single.pixels);

    // In 30 columns "88" fits from x = 5 (the second glyph ends at 26 < 30) but
    // not from x = 8, where the second would need column 30.
    Canvas both(30, 20), first(30, 20), one(30, 20);
    FontDrawText(both.ref, 5, 0, "88", kGreen);
    FontDrawText(first.ref, 8, 0, "88", kGreen);
    FontDrawChar(one.ref, 8, 0, '8', kGreen);
    EXPECT_GT(both.InkedCount(), first.InkedCount());
    EXPECT_EQ(first.pixels, one.pixels);
}

}  // namespace
