// The overlay's drawing primitives: blending, rectangles and clipped lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempix_pen.h"
#include "tempix_test_support.h"

namespace {

constexpr uint32_t kInk = TempixColour(1, 2, 3, 255);

using tempix_test::Canvas;
using Art = std::vector<std::string>;

TEST(TempixPen, BlendMixesByTheColoursAlpha) {
    struct Case {
        uint32_t destination, colour, expected;
    } cases[] = {
        // Clear: the destination stays; opaque: the colour, alpha and all.
        {TempixColour(10, 20, 30, 40), TempixColour(200, 200, 200, 0), TempixColour(10, 20, 30, 40)},
        {TempixColour(10, 20, 30, 40), TempixColour(5, 6, 7, 255), TempixColour(5, 6, 7, 255)},
        // The band over a transparent pixel: 200 * 180 / 255 = 141.2, 16 * 180 / 255 = 11.3; alpha 180.
        {TempixColour(0, 0, 0, 0), TempixColour(200, 16, 200, 180), TempixColour(141, 11, 141, 180)},
        // The backdrop over white: (255 * 136 + 16 * 119) / 255 = 143.5; the larger alpha stays.
        {TempixColour(255, 255, 255, 255), TempixColour(16, 16, 16, 119), TempixColour(143, 143, 143, 255)},
    };
    for (const auto& c : cases) EXPECT_EQ(PenBlend(c.destination, c.colour), c.expected) << std::hex << c.colour;
}

TEST(TempixPen, RectanglesClipToTheWindow) {
    Canvas fill(6, 5);
    fill.ref.top = 1;
    fill.ref.left = 1;
    fill.ref.bottom = 4;
    fill.ref.right = 5;
    PenFillRect({fill.ref, kInk}, {-3, -3, 10, 10});
    PenFillRect({fill.ref, kInk}, {4, 0, 9, 9});  // below the window: nothing
    EXPECT_EQ(fill.Art(), (Art{"......", ".####.", ".####.", ".####.", "......"}));

    // The frame: rows top and bottom - 1, columns left and right - 1.
    Canvas frame(8, 6);
    PenFrameRect({frame.ref, kInk}, {1, 1, 5, 7});
    EXPECT_EQ(frame.Art(), (Art{"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"}));
    // Half outside: what lies inside is drawn.
    Canvas edge(4, 4);
    PenFrameRect({edge.ref, kInk}, {-2, 1, 2, 9});
    EXPECT_EQ(edge.Art(), (Art{".#..", ".###", "....", "...."}));
    EXPECT_EQ(edge.pixels[4 * 1], 1);  // the colour's bytes, blue first
    EXPECT_EQ(edge.pixels[4 * 1 + 2], 3);
}

TEST(TempixPen, RunsLeaveOutTheirLargerEnd) {
    Canvas c(6, 5);
    PenLine({c.ref, kInk}, 2, 1, 2, 1);   // both ends the same: nothing
    PenLine({c.ref, kInk}, 4, 4, 4, 1);   // rows 1 .. 3
    PenLine({c.ref, kInk}, 5, 0, 0, 0);   // columns 0 .. 4
    PenLine({c.ref, kInk}, 9, 0, 9, 4);   // beyond the picture
    PenLine({c.ref, kInk}, 1, -9, 1, 3);  // rows 0 .. 2 of it inside
    EXPECT_EQ(c.Art(), (Art{"#####.", ".#..#.", ".#..#.", "....#.", "......"}));
}

TEST(TempixPen, LinesBreakTiesTowardTheirEnd) {
    // (0, 0) to (4, 2): half a row at x = 1 and x = 3, taken toward the end.
    Canvas forward(5, 3);
    PenLine({forward.ref, kInk}, 0, 0, 4, 2);
    EXPECT_EQ(forward.Art(), (Art{"#....", ".##..", "...##"}));
    Canvas backward(5, 3);
    PenLine({backward.ref, kInk}, 4, 2, 0, 0);
    EXPECT_EQ(backward.Art(), (Art{"##...", "..##.", "....#"}));
    // Steep: the same rule along y.
    Canvas steep(3, 5);
    PenLine({steep.ref, kInk}, 0, 0, 2, 4);
    EXPECT_EQ(steep.Art(), (Art{"#..", ".#.", ".#.", "..#", "..#"}));
    // Ends two thousand million pixels away still cross the picture on the same pixels.
    Canvas far(4, 3);
    PenLine({far.ref, kInk}, -2000000000, -1000000000, 2000000000, 1000000000);
    EXPECT_EQ(far.Art(), (Art{"#...", ".##.", "...#"}));
}

TEST(TempixPen, ClippingDrawsTheSamePixelsInsideTheWindow) {
    struct Line {
        int x0, y0, x1, y1;
    } lines[] = {
        {-5, -3, 30, 12},  {30, 12, -5, -3}, {-7, 20, 25, -6}, {3, -10, 9, 30},  {9, 30, 3, -10},
        {-20, 5, 40, 6},   {2, 2, 17, 9},    {17, 9, 2, 2},    {-3, 16, 22, -1}, {12, -2, -2, 19},
        {5, 5, 40, 40},    {40, 40, 5, 5},   {-9, 1, 1, 3},    {0, 13, 19, 0},   {19, 0, 0, 13},
    };
    const int w = 20, h = 14;
    for (const auto& l : lines) {
        // The whole line on a picture large enough for it, offset by 50.
        Canvas whole(120, 120);
        PenLine({whole.ref, kInk}, l.x0 + 50, l.y0 + 50, l.x1 + 50, l.y1 + 50);
        // And clipped: to the picture, and to a window inside it.
        Canvas clipped(w, h);
        PenLine({clipped.ref, kInk}, l.x0, l.y0, l.x1, l.y1);
        Canvas windowed(w, h);
        windowed.ref.top = 3;
        windowed.ref.left = 4;
        windowed.ref.bottom = 11;
        windowed.ref.right = 15;
        PenLine({windowed.ref, kInk}, l.x0, l.y0, l.x1, l.y1);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const bool drawn = whole.Inked(x + 50, y + 50);
                ASSERT_EQ(clipped.Inked(x, y), drawn) << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1 << " at " << x << "," << y;
                const bool inWindow = x >= 4 && x < 15 && y >= 3 && y < 11;
                ASSERT_EQ(windowed.Inked(x, y), drawn && inWindow) << l.x0 << "," << l.y0 << " at " << x << "," << y;
            }
    }
    // Wholly left of the window: nothing.
    Canvas c(w, h);
    c.ref.left = 5;
    PenLine({c.ref, kInk}, 0, 0, 4, 13);
    for (size_t i = 3; i < c.pixels.size(); i += 4) ASSERT_EQ(c.pixels[i], 0);
}

}  // namespace
