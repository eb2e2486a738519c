// The drawing surface of the scopes: rectangles, lines, an oval, single
// pixels and text in a fixed bitmap font, drawn into a packed 8-bit picture
// that belongs to someone else. It knows the picture's colour space (RGB
// through a channel map, or YCbCr 4:2:2 pixel pairs) and its interlacing:
// vertical coordinates are frame lines, so a field is drawn with the same
// numbers as a frame and each field keeps only its own lines.
#pragma once

#include <cstdint>

#include "sfxcolor.h"

// -1 progressive, 0 top field, 1 bottom field.
enum sfxInterlaceType : int32_t {
    sfxProgressive = -1,
    sfxTopField = 0,
    sfxBottomField = 1,
};

template <typename T>
class sfxImage;

template <>
class sfxImage<unsigned char> {
public:
    static constexpr int kTextHeight = 24;
    static constexpr int kGlyphWidth = 11;
    static constexpr int kBlockWidth = 6;  // characters without a glyph

    sfxImage(int width, int height, int bytesPerPixel);

    void SetBuffer(unsigned char* pixels) { mPixels = pixels; }
    void SetSize(int width, int height);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void SetInterlaceType(int type);
    int RowStep() const { return mRowStep; }
    int FieldOffset() const { return mFieldOffset; }

    void SetColorSpace(sfxColorspace space) { mSpace = space; }
    // Byte offsets of R, G, B, A within a pixel.
    void SetRGBMap(int r, int g, int b, int a);
    // Byte offsets of Y0, Y1, Cb, Cr within a pixel pair.
    void SetYCbCrMap(int y0, int y1, int cb, int cr);

    sfxColor<unsigned char>& Pen() { return mPen; }
    void SetPenColor(const sfxColor<unsigned char>& colour) { mPen.SetColor(colour); }
    void SetPenSize(int width, int height) {
        mPenWidth = width;
        mPenHeight = height;
    }
    int PenWidth() const { return mPenWidth; }
    int PenHeight() const { return mPenHeight; }
    void SetOpacity(double opacity) { mOpacity = opacity; }
    double Opacity() const { return mOpacity; }

    void FillRect(int x, int y, int w, int h);
    // 256 bands from the `top` to the `bottom` components of the pen's own space.
    void FillRectVRamp(int x, int y, int w, int h, const int top[3], const int bottom[3]);
    void DrawVLine(int x, int y, int length) { FillRect(x, y, mPenWidth, length); }
    void DrawHLine(int x, int y, int length) { FillRect(x, y, length, mPenHeight); }
    void DrawRect(int x, int y, int w, int h);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawOval(int x, int y, int w, int h);

    void SetPixel(int x, int y, const sfxColor<unsigned char>& colour);
    // Each byte moves toward the colour by amount / 256 of the difference.
    void BlendPixel(int x, int y, const sfxColor<unsigned char>& colour, int amount);

    // Glyph ch with its bottom row on line y - 1; returns where the next one starts.
    int DrawChar(int x, int y, unsigned char ch, bool draw);
    int DrawString(int x, int y, const char* text);
    int StringWidth(const char* text);
    int TextHeight() const { return kTextHeight; }

private:
    bool Inside(int x, int y) const {
        return mPixels != nullptr && x >= 0 && x < mWidth && y >= 0 &&
               static_cast<int64_t>(y) < static_cast<int64_t>(mHeight) * mRowStep;
    }
    // Frame line to buffer row (y is never negative here).
    int RowOf(int y) const { return mRowStep == 2 ? y >> 1 : y / mRowStep; }
    unsigned char* PixelAt(int x, int row) const {
        return mPixels + (static_cast<int64_t>(row) * mWidth + x) * mBytesPerPixel;
    }
    // The pair holding column x of a YCbCr row, and whether its second pixel exists.
    unsigned char* PairAt(int x, int row, bool* whole) const;
    void BlendPairPixel(int x, int row, const sfxColor<unsigned char>& colour, int amount);
    // One pixel of a row moved toward the pen by `a` (0..1).
    void BlendPenAt(int x, int row, double a, bool chroma);

    int mWidth = 0;
    int mHeight = 0;
    int mBytesPerPixel = 4;
    int mPenWidth = 1;
    int mPenHeight = 1;
    sfxColor<unsigned char> mPen{0, 0, 0, 255};
    double mOpacity = 1.0;
    sfxColorspace mSpace = sfxColorspaceRGB;
    int mRGBMap[4] = {0, 1, 2, 3};
    int mYCbCrMap[4] = {0, 2, 1, 3};
    unsigned char* mPixels = nullptr;
    int mInterlace = sfxProgressive;
    int mFieldOffset = 0;
    int mRowStep = 1;
};

inline void sfxImage<unsigned char>::BlendPixel(int x, int y, const sfxColor<unsigned char>& colour, int amount) {
    if (!Inside(x, y)) return;
    const int row = RowOf(y);
    if (mSpace == sfxColorspaceYCbCr) {
        BlendPairPixel(x, row, colour, amount);
        return;
    }
    unsigned char* p = PixelAt(x, row);
    auto blend = [amount](unsigned char b, int c) { return static_cast<unsigned char>(b + (c - b) * amount / 256); };
    if (mBytesPerPixel >= 4) {
        p[mRGBMap[0]] = blend(p[mRGBMap[0]], colour.R());
        p[mRGBMap[1]] = blend(p[mRGBMap[1]], colour.G());
        p[mRGBMap[2]] = blend(p[mRGBMap[2]], colour.B());
    } else {
        for (int k = 0; k < mBytesPerPixel; k++) p[k] = blend(p[k], colour.G());
    }
}

// The bitmap font: 95 glyphs (0x20 to 0x7E) of 24 rows by 11 columns, each
// row a string of coverage digits '0' (none) to '8' (full).
const char* const* sfxGlyph(unsigned char ch);
