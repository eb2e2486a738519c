// The drawing surface: clipping, YCbCr pairs, lines, text on fields.
#include <gtest/gtest.h>

#include <vector>

#include "sfximage.h"

namespace {

using Surface = sfxImage<unsigned char>;
using Colour = sfxColor<unsigned char>;

// A BGRA surface over its own bytes, pen red.
struct RgbSurface {
    std::vector<unsigned char> bytes;
    Surface s;
    RgbSurface(int w, int h) : bytes(static_cast<size_t>(w) * h * 4, 0), s(w, h, 4) {
        s.SetBuffer(bytes.data());
        s.SetRGBMap(2, 1, 0, 3);
        s.Pen().SetRGB(255, 0, 0);
    }
    int Red(int x, int row) const { return bytes[(static_cast<size_t>(row) * s.Width() + x) * 4 + 2]; }
    int Count() const {
        int n = 0;
        for (size_t i = 2; i < bytes.size(); i += 4) n += bytes[i] != 0;
        return n;
    }
};

TEST(GratixSurface, FillRectClipsToThePicture) {
    RgbSurface a(10, 4);
    a.s.FillRect(-3, 1, 5, 2);  // columns 0 and 1 of rows 1 and 2
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.Red(0, 1), 255);
    EXPECT_EQ(a.Red(1, 2), 255);
    EXPECT_EQ(a.Red(2, 1), 0);

    RgbSurface b(10, 4);
    b.s.FillRect(10, 0, 5, 5);  // right of the picture
    b.s.FillRect(0, 4, 5, 5);   // below it
    b.s.FillRect(0, 0, 0, 4);   // no width
    b.s.FillRect(-20, -20, 5, 5);
    b.s.FillRect(2, 2, 1000000, 1000000);
    EXPECT_EQ(b.Count(), 8 * 2);

    RgbSurface c(2, 1);
    c.s.SetOpacity(0.5);
    c.s.FillRect(0, 0, 2, 1);
    EXPECT_EQ(c.Red(0, 0), 127);  // 255 x 0.5 truncated
}

TEST(GratixSurface, FieldSurfaceTakesFrameLines) {
    RgbSurface a(4, 3);
    a.s.SetInterlaceType(sfxBottomField);
    EXPECT_EQ(a.s.RowStep(), 2);
    EXPECT_EQ(a.s.FieldOffset(), 1);
    a.s.FillRect(0, 2, 1, 2);  // frame lines 2 and 3: buffer row 1
    EXPECT_EQ(a.Red(0, 1), 255);
    EXPECT_EQ(a.Count(), 1);
    a.s.SetPixel(0, 5, a.s.Pen());  // frame line 5: the last row
    a.s.SetPixel(1, 6, a.s.Pen());  // beyond the field
    EXPECT_EQ(a.Red(0, 2), 255);
    EXPECT_EQ(a.Count(), 2);
    a.s.SetInterlaceType(7);  // unknown: kept without changing the step
    EXPECT_EQ(a.s.RowStep(), 2);
    a.s.SetInterlaceType(sfxProgressive);
    EXPECT_EQ(a.s.RowStep(), 1);
}

TEST(GratixSurface, YCbCrPairsStartOnAnEvenColumn) {
    std::vector<unsigned char> bytes(12, 0);  // 6 x 1, Y0 Cb Y1 Cr
    Surface s(6, 1, 2);
    s.SetBuffer(bytes.data());
    s.SetColorSpace(sfxColorspaceYCbCr);
    s.Pen().SetColorSpace(sfxColorspaceYCbCr);
    s.Pen().SetComponent(200, 100, 50);
    s.FillRect(3, 0, 1, 1);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 0, 0, 0, 200, 100, 200, 50, 0, 0, 0, 0}));

    // Single pixels: the pixel's own luma and the pair's chroma.
    Colour c;
    c.SetColorSpace(sfxColorspaceYCbCr);
    c.SetComponent(90, 80, 70);
    s.SetPixel(1, 0, c);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 90);
    EXPECT_EQ(bytes[1], 80);
    EXPECT_EQ(bytes[3], 70);
}

TEST(GratixSurface, OddYCbCrWidthNeverWritesPastTheRows) {
    // 3 x 2 pixels of 2 bytes: the last pixel of each row has no partner.
    std::vector<unsigned char> bytes(12, 0);
    Surface s(3, 2, 2);
    s.SetBuffer(bytes.data());
    s.SetColorSpace(sfxColorspaceYCbCr);
    s.Pen().SetColorSpace(sfxColorspaceYCbCr);
    s.Pen().SetComponent(200, 100, 50);
    s.FillRect(0, 0, 3, 2);
    s.SetPixel(2, 1, s.Pen());
    s.BlendPixel(2, 1, s.Pen(), 256);
    s.DrawString(0, 24, "Wy");
    // Row 0: pair 0 whole, lone pixel 2 (Y0, Cb); row 1 the same.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{200, 100, 200, 50, 200, 100, 200, 100, 200, 50, 200, 100}));
}

TEST(GratixSurface, BlendMovesTowardTheColourByAmount) {
    RgbSurface a(3, 1);
    a.bytes[2] = 100;
    a.bytes[6] = 101;
    a.bytes[10] = 100;
    Colour black(0, 0, 0, 255), white(255, 255, 255, 255);
    a.s.BlendPixel(0, 0, black, 128);  // 100 - 50
    a.s.BlendPixel(1, 0, black, 128);  // 101 - 50.5, toward zero
    a.s.BlendPixel(2, 0, white, 128);  // 100 + 77.5
    a.s.BlendPixel(3, 0, white, 256);  // outside: nothing
    a.s.BlendPixel(-1, 0, white, 256);
    EXPECT_EQ(a.Red(0, 0), 50);
    EXPECT_EQ(a.Red(1, 0), 51);
    EXPECT_EQ(a.Red(2, 0), 177);
}

TEST(GratixSurface, LinesAndOvals) {
    RgbSurface a(6, 6);
    a.s.DrawLine(2, 2, 2, 2);  // a run of length 0
    EXPECT_EQ(a.Count(), 0);
    a.s.DrawLine(3, 3, 0, 0);  // a diagonal: one pixel per row
    EXPECT_EQ(a.Count(), 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(a.Red(i, i), 255) << i;

    RgbSurface h(8, 2);
    h.s.DrawLine(6, 1, 1, 1);  // horizontal: from 1, length 5
    EXPECT_EQ(h.Count(), 5);
    EXPECT_EQ(h.Red(1, 1), 255);
    EXPECT_EQ(h.Red(6, 1), 0);

    RgbSurface r(8, 8);
    r.s.DrawRect(1, 1, 5, 4);  // outline: 5 + 5 + 2 + 2 pixels
    EXPECT_EQ(r.Count(), 14);
    EXPECT_EQ(r.Red(1, 4), 255);
    EXPECT_EQ(r.Red(5, 4), 255);
    EXPECT_EQ(r.Red(3, 2), 0);

    RgbSurface o(4, 4);
    o.s.DrawOval(0, 0, 0, 3);
    EXPECT_EQ(o.Count(), 0);
    o.s.DrawOval(1, 1, 1, 1);  // no radius: nothing to walk round, no division by zero
    o.s.DrawOval(-50, -50, 200, 200);  // mostly outside: clipped
}

TEST(GratixSurface, VerticalRampBands) {
    std::vector<unsigned char> bytes(256 * 4, 0);
    Surface s(1, 256, 4);
    s.SetBuffer(bytes.data());
    s.SetRGBMap(2, 1, 0, 3);
    s.Pen().SetRGB(9, 9, 9);
    const int top[3] = {0, 0, 0}, bottom[3] = {255, 255, 255};
    s.FillRectVRamp(0, 0, 1, 256, top, bottom);
    // Row i ends with band i: 255 x i / 256.
    EXPECT_EQ(bytes[0 * 4 + 1], 0);
    EXPECT_EQ(bytes[128 * 4 + 1], 127);
    EXPECT_EQ(bytes[255 * 4 + 1], 254);
    EXPECT_EQ(s.Pen().G(), 9);  // restored
}

TEST(GratixFont, WidthsAndTheMissingGlyphBlock) {
    RgbSurface a(1, 1);
    EXPECT_EQ(a.s.StringWidth("abc"), 33);
    EXPECT_EQ(a.s.StringWidth("a\x80"), 17);
    EXPECT_EQ(a.s.StringWidth(""), 0);
    EXPECT_EQ(a.s.TextHeight(), 24);
    // Every printable character has a glyph of 24 rows of 11 coverage digits.
    for (int ch = 0x20; ch <= 0x7E; ch++) {
        const char* const* g = sfxGlyph(static_cast<unsigned char>(ch));
        ASSERT_NE(g, nullptr) << ch;
        for (int r = 0; r < 24; r++) {
            ASSERT_EQ(std::string(g[r]).size(), 11u) << ch << " row " << r;
            for (char d : std::string(g[r])) ASSERT_TRUE(d >= '0' && d <= '8') << ch;
            // Letters live in rows 9 to 23.
            if (r < 9) {
                EXPECT_EQ(std::string(g[r]), "00000000000") << static_cast<char>(ch) << " row " << r;
            }
        }
    }
    EXPECT_EQ(sfxGlyph(0x7F), nullptr);
    EXPECT_EQ(sfxGlyph(0x1F), nullptr);

    // The block: 24 rows of 6 columns, whatever the opacity leaves.
    RgbSurface b(8, 24);
    b.s.DrawChar(0, 24, 0x80, true);
    EXPECT_EQ(b.Count(), 24 * 6);
    EXPECT_EQ(b.s.DrawChar(3, 24, 'A', false), 14);
}

TEST(GratixFont, BottomFieldDrawsOnlyOddFrameLines) {
    // 'H' at y = 24: glyph row r on frame line r. Its stems cover glyph rows
    // 9 to 22 at column 0. At opacity 0.5 a buffer row hit by both of its
    // frame lines (top field) ends at 191, by one (bottom field) at 127.
    RgbSurface top(11, 12), bottom(11, 12);
    top.s.SetInterlaceType(sfxTopField);
    bottom.s.SetInterlaceType(sfxBottomField);
    for (RgbSurface* s : {&top, &bottom}) {
        s->s.SetOpacity(0.5);
        s->s.DrawString(0, 24, "H");
    }
    EXPECT_EQ(top.Red(0, 5), 191);     // lines 10 and 11
    EXPECT_EQ(bottom.Red(0, 5), 127);  // line 11 only
    EXPECT_EQ(bottom.Red(0, 4), 127);  // line 9: the top of the stem
    EXPECT_EQ(bottom.Red(0, 3), 0);    // line 7: above the letters
    EXPECT_EQ(top.Red(0, 4), 127);     // line 8 blank, line 9 inked
}

}  // namespace
