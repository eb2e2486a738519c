/*
 * Draws shapes, pixels and text into a borrowed 8-bit buffer in one of two layouts: packed RGB
 * pixels addressed through mRGBMap, or YCbCr where two neighbouring columns share a four-byte
 * group addressed through mYCbCrMap. FillRect is the main primitive, and lines, outlines, ovals
 * and the vertical ramp all break down into FillRect calls under the current pen colour, pen size
 * and opacity. Vertical positions are frame lines that are divided by mRowStep to reach a buffer
 * row, so SetInterlaceType must come before drawing for a field buffer to be addressed right.
 * DrawChar blends each glyph cell toward the pen by its coverage.
 */
#include "sfximage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The buffer stays null until SetBuffer, and FillRect, Inside and DrawChar all refuse to draw
// while it is.
sfxImage<unsigned char>::sfxImage(int width, int height, int bytesPerPixel)
    : mBytesPerPixel(bytesPerPixel) {
    SetSize(width, height);
}

void sfxImage<unsigned char>::SetSize(int width, int height) {
    // Clamping to zero makes FillRect and Inside reject every position, instead of working from
    // negative row offsets.
    mWidth = std::max(0, width);
    mHeight = std::max(0, height);
}

// A value other than the three known ones only records mInterlace and keeps the previous offset
// and step.
void sfxImage<unsigned char>::SetInterlaceType(int type) {
    mInterlace = type;
    if (type == sfxProgressive) {
        mFieldOffset = 0;
        mRowStep = 1;
    } else if (type == sfxTopField) {
        mFieldOffset = 0;
        mRowStep = 2;
    } else if (type == sfxBottomField) {
        mFieldOffset = 1;
        mRowStep = 2;
    }
}

void sfxImage<unsigned char>::SetRGBMap(int r, int g, int b, int a) {
    mRGBMap[0] = r;
    mRGBMap[1] = g;
    mRGBMap[2] = b;
    mRGBMap[3] = a;
}

void sfxImage<unsigned char>::SetYCbCrMap(int y0, int y1, int cb, int cr) {
    mYCbCrMap[0] = y0;
    mYCbCrMap[1] = y1;
    mYCbCrMap[2] = cb;
    mYCbCrMap[3] = cr;
}

unsigned char* sfxImage<unsigned char>::PairAt(int x, int row, bool* whole) const {
    // xe is the even column that starts the pair, and each pair takes four bytes, so column 5 of
    // row 3 on a width of 10 starts at (3 * 10 + 4) * 2 = 68.
    int xe = x & ~1;
    // On an odd width the last pixel has no partner: only its own two bytes exist.
    *whole = xe + 1 < mWidth;
    return mPixels + (static_cast<int64_t>(row) * mWidth + xe) * 2;
}

namespace {

// The result is truncated through int before narrowing: b = 100, pen = 200 and a = 0.5 give 150.
inline unsigned char Toward(unsigned char b, int pen, double a) {
    return static_cast<unsigned char>(static_cast<int>(b + (pen - b) * a));
}

// amount is in 256ths and the division truncates: b = 0, c = 255 and amount = 128 give 255 * 128 /
// 256 = 127.
inline unsigned char BlendByte(unsigned char b, int c, int amount) {
    return static_cast<unsigned char>(b + (c - b) * amount / 256);
}

}  // namespace

void sfxImage<unsigned char>::FillRect(int x, int y, int w, int h) {
    // The frame extent is mHeight * mRowStep, so a field 240 rows high accepts y up to 479.
    if (mPixels == nullptr || x >= mWidth || static_cast<int64_t>(y) >= static_cast<int64_t>(mHeight) * mRowStep)
        return;
    const int x0 = std::max(0, x);
    // r0 is a buffer row: the frame line divided by the row step.
    const int r0 = std::max(0, y) / mRowStep;
    // Clipping is done in 64-bit so x + w cannot overflow: x = -3 and w = 10 on a width of 100
    // give x0 = 0 and cols = 7.
    const int64_t cols = std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(x) + w - x0, mWidth - x0));
    // Rows are counted in buffer rows: y = 10 and h = 5 with a row step of 2 give r0 = 5 and rows
    // = 15 / 2 - 5 = 2.
    const int64_t rows = std::max<int64_t>(0, std::min<int64_t>((static_cast<int64_t>(y) + h) / mRowStep - r0, mHeight - r0));
    if (cols == 0 || rows == 0) return;
    const int end = static_cast<int>(x0 + cols);
    const double op = mOpacity;

    if (mSpace == sfxColorspaceYCbCr) {
        // Both luma slots get Y, so every pair touched is filled whole; the indexes follow
        // mYCbCrMap's order Y0, Y1, Cb, Cr.
        const int pen[4] = {mPen.Y(), mPen.Y(), mPen.Cb(), mPen.Cr()};
        // The column loop starts on the even column, so a rectangle that starts on an odd column
        // also writes the left pixel of that pair.
        for (int64_t r = r0; r < r0 + rows; r++)
            for (int c = x0 & ~1; c < end; c += 2) {
                bool whole;
                unsigned char* p = PairAt(c, static_cast<int>(r), &whole);
                for (int k = 0; k < 4; k++) {
                    int o = mYCbCrMap[k];
                    // For a lone last pixel only offsets 0 and 1 exist in the buffer, so slots
                    // mapped to 2 or 3 are skipped.
                    if (!whole && o >= 2) continue;
                    // At full opacity the pen byte is written directly; otherwise Toward blends
                    // it.
                    p[o] = op == 1.0 ? static_cast<unsigned char>(pen[k]) : Toward(p[o], pen[k], op);
                }
            }
        return;
    }
    // Each mapped colour channel blends toward the pen, and the alpha byte at mRGBMap[3] is left
    // as it was.
    if (mBytesPerPixel >= 3) {
        const int pen[3] = {mPen.R(), mPen.G(), mPen.B()};
        for (int64_t r = r0; r < r0 + rows; r++) {
            unsigned char* p = PixelAt(x0, static_cast<int>(r));
            for (int c = x0; c < end; c++, p += mBytesPerPixel)
                for (int k = 0; k < 3; k++) p[mRGBMap[k]] = Toward(p[mRGBMap[k]], pen[k], op);
        }
        return;
    }
    // Pixels of one or two bytes take the pen's G component in every byte, with no opacity
    // blending.
    for (int64_t r = r0; r < r0 + rows; r++) {
        unsigned char* p = PixelAt(x0, static_cast<int>(r));
        for (int c = x0; c < end; c++, p += mBytesPerPixel)
            for (int k = 0; k < mBytesPerPixel; k++) p[k] = mPen.G();
    }
}

// Band i has colour top + (bottom - top) * i / 256, starts at y + i * h / 256 and is h / 256 + 1
// lines tall, so neighbouring bands meet or overlap. With top 16 and bottom 127, band 128 gets 16
// + 111 * 128 / 256 = 71.
void sfxImage<unsigned char>::FillRectVRamp(int x, int y, int w, int h, const int top[3], const int bottom[3]) {
    int saved[3];
    // The caller's pen is saved because the band loop overwrites its channels, and it is restored
    // at the end.
    mPen.GetChannels(&saved[0], &saved[1], &saved[2]);
    for (int i = 0; i < 256; i++) {
        int c[3];
        for (int k = 0; k < 3; k++) c[k] = top[k] + (bottom[k] - top[k]) * i / 256;
        mPen.SetChannels(c[0], c[1], c[2]);
        FillRect(x, y + i * h / 256, w, h / 256 + 1);
    }
    mPen.SetChannels(saved[0], saved[1], saved[2]);
}

// With a pen of 1 the outline covers exactly columns x to x + w - 1 and lines y to y + h - 1;
// thicker pens extend right and down from those edges.
void sfxImage<unsigned char>::DrawRect(int x, int y, int w, int h) {
    DrawHLine(x, y, w);
    DrawHLine(x, y + h - 1, w);
    DrawVLine(x, y, h);
    DrawVLine(x + w - 1, y, h);
}

void sfxImage<unsigned char>::DrawLine(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // Lines with dy == 0 take this branch as well, even when dx is also zero.
    if (dy < dx || dy == 0) {
        // Shallow: left to right, one horizontal run per row.
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        if (y1 == y2) {
            DrawHLine(x1, y1, x2 - x1);
            return;
        }
        const int sign = y2 > y1 ? 1 : -1;
        int cx = x1;
        for (int i = 0; i < dy; i++) {
            // nx is where the run for row i ends: x1 = 0, x2 = 10 and dy = 3 give runs 0-3, 3-6
            // and 6-10 (widths 3, 3 and 4), each mPenHeight tall.
            int nx = x1 + (i + 1) * (x2 - x1) / dy;
            FillRect(cx, y1 + i * sign, nx - cx, mPenHeight);
            cx = nx;
        }
        // The runs cover rows y1 to y2 - sign, so the end point on row y2 is drawn separately
        // here.
        FillRect(x2, y2, 1, mPenHeight);
        return;
    }
    // Steep: top to bottom, one vertical run per column.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 == x2) {
        DrawVLine(x1, y1, y2 - y1);
        return;
    }
    const int sign = x2 > x1 ? 1 : -1;
    int cy = y1;
    for (int i = 0; i < dx; i++) {
        // ny is where the run for column i ends; this is the shallow case with rows and columns
        // swapped, each run mPenWidth wide.
        int ny = y1 + (i + 1) * (y2 - y1) / dx;
        FillRect(x1 + i * sign, cy, mPenWidth, ny - cy);
        cy = ny;
    }
    FillRect(x2, y2, mPenWidth, 1);
}

void sfxImage<unsigned char>::DrawOval(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // w = 9 gives rx = 4 and a centre at x + 4.
    const int rx = w / 2, ry = h / 2;
    const int cx = x + rx, cy = y + ry;
    // The rim is cut into 8 times the larger radius chords, so rx = 20 and ry = 10 give 160 steps.
    const int n = 8 * std::max(rx, ry);
    // A line from the centre to the rim point at angle 0, which is where the rim walk also begins.
    DrawLine(cx, cy, cx + rx, cy);
    if (n == 0) return;  // a one-pixel oval has no rim to walk
    int px = cx + rx, py = cy;
    // Each step draws a chord from the previous rim point to the next, giving a chain of n + 1
    // chords joined end to end.
    for (int i = 0; i <= n; i++) {
        double angle = i * 6.2831852712 / n;
        // The int casts truncate toward zero.
        int qx = static_cast<int>(cx + rx * std::cos(angle));
        int qy = static_cast<int>(cy + ry * std::sin(angle));
        DrawLine(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

// Writes the colour as given and ignores the pen and opacity; Inside checks y against the frame
// extent before RowOf maps it to a buffer row.
void sfxImage<unsigned char>::SetPixel(int x, int y, const sfxColor<unsigned char>& colour) {
    if (!Inside(x, y)) return;
    const int row = RowOf(y);
    if (mSpace == sfxColorspaceYCbCr) {
        bool whole;
        unsigned char* p = PairAt(x, row, &whole);
        const int values[4] = {colour.Y(), colour.Y(), colour.Cb(), colour.Cr()};
        for (int k = 0; k < 4; k++) {
            // An even column skips Y1 and an odd column skips Y0, so only this pixel's luma is
            // set, while the shared Cb and Cr take this colour.
            if (k == (x & 1 ? 0 : 1)) continue;  // the other pixel's luma
            int o = mYCbCrMap[k];
            // On the last pixel of an odd width only offsets below 2 exist.
            if (whole || o < 2) p[o] = static_cast<unsigned char>(values[k]);
        }
        return;
    }
    unsigned char* p = PixelAt(x, row);
    // Pixels of fewer than four bytes get the G component in every byte.
    if (mBytesPerPixel >= 4) {
        p[mRGBMap[0]] = colour.R();
        p[mRGBMap[1]] = colour.G();
        p[mRGBMap[2]] = colour.B();
    } else {
        for (int k = 0; k < mBytesPerPixel; k++) p[k] = colour.G();
    }
}

// Picks slots the same way SetPixel does, but moves each byte toward the colour by amount / 256
// through BlendByte.
void sfxImage<unsigned char>::BlendPairPixel(int x, int row, const sfxColor<unsigned char>& colour, int amount) {
    bool whole;
    unsigned char* p = PairAt(x, row, &whole);
    const int values[4] = {colour.Y(), colour.Y(), colour.Cb(), colour.Cr()};
    for (int k = 0; k < 4; k++) {
        if (k == (x & 1 ? 0 : 1)) continue;  // the other pixel's luma
        int o = mYCbCrMap[k];
        if (whole || o < 2) p[o] = BlendByte(p[o], values[k], amount);
    }
}

// The pixel's own luma is always blended, and the shared chroma only when chroma is set. DrawChar
// sets it for even columns only, so a pair's Cb and Cr are blended once rather than twice.
void sfxImage<unsigned char>::BlendPenAt(int x, int row, double a, bool chroma) {
    if (mSpace == sfxColorspaceYCbCr) {
        bool whole;
        unsigned char* p = PairAt(x, row, &whole);
        // Index 1 (Y1) for odd columns, index 0 (Y0) for even ones.
        const int luma = x & 1 ? 1 : 0;
        int o = mYCbCrMap[luma];
        if (whole || o < 2) p[o] = Toward(p[o], mPen.Y(), a);
        if (!chroma) return;
        const int values[2] = {mPen.Cb(), mPen.Cr()};
        for (int k = 0; k < 2; k++) {
            o = mYCbCrMap[2 + k];
            if (whole || o < 2) p[o] = Toward(p[o], values[k], a);
        }
        return;
    }
    unsigned char* p = PixelAt(x, row);
    if (mBytesPerPixel >= 3) {
        p[mRGBMap[0]] = Toward(p[mRGBMap[0]], mPen.R(), a);
        p[mRGBMap[1]] = Toward(p[mRGBMap[1]], mPen.G(), a);
        p[mRGBMap[2]] = Toward(p[mRGBMap[2]], mPen.B(), a);
    } else {
        p[0] = Toward(p[0], mPen.G(), a);
    }
}

// Returns x plus the advance: kGlyphWidth for characters with a glyph, kBlockWidth for those
// without. With draw false, or with no buffer, it only measures.
int sfxImage<unsigned char>::DrawChar(int x, int y, unsigned char ch, bool draw) {
    const char* const* glyph = sfxGlyph(ch);
    const int width = glyph ? kGlyphWidth : kBlockWidth;
    if (!draw || mPixels == nullptr) return x + width;
    // Coverage in eighths from the glyph digit; a character without a glyph is a solid block of 8.
    auto coverage = [&](int row, int col) { return glyph ? glyph[row][col] - '0' : 8; };
    for (int gr = 0; gr < kTextHeight; gr++) {
        // Glyph row gr lands on frame line y - 24 + gr, so the bottom row sits on y - 1.
        const int r = y - kTextHeight + gr;
        if (r < 0 || r >= mHeight * 2 || r >= mHeight * mRowStep) continue;
        // Only the bottom field (offset 1) drops lines of the other parity. With offset 0 every
        // line is kept, and both lines of a pair fall on the same buffer row.
        if (mFieldOffset >= 1 && r % mRowStep != mFieldOffset) continue;
        const int row = r / mRowStep;
        for (int gc = 0; gc < width; gc++) {
            const int px = x + gc;
            if (px < 0 || px >= mWidth) continue;
            int eighths = coverage(gr, gc);
            // A field keeps every second line: thin strokes borrow the line below.
            if (mFieldOffset >= 1 && gr + 1 < kTextHeight) eighths = std::max(eighths, coverage(gr + 1, gc));
            if (eighths == 0) continue;
            // Opacity scales the coverage: 4 eighths at opacity 0.5 blend a quarter of the way
            // toward the pen.
            BlendPenAt(px, row, eighths / 8.0 * mOpacity, (px & 1) == 0);
        }
    }
    return x + width;
}

int sfxImage<unsigned char>::DrawString(int x, int y, const char* text) {
    // Each character starts where the previous one's advance ended, and the x after the last one
    // is returned.
    for (const char* c = text; *c; c++) x = DrawChar(x, y, static_cast<unsigned char>(*c), true);
    return x;
}

int sfxImage<unsigned char>::StringWidth(const char* text) {
    int w = 0;
    // Measures from 0 with drawing off, so the result is the sum of the advances; two characters
    // with glyphs give 22.
    for (const char* c = text; *c; c++) w = DrawChar(w, 0, static_cast<unsigned char>(*c), false);
    return w;
}
