#include "ycc_frame.h"

#include <new>

#include "chroma_sums.h"
#include "twelve_bit.h"

bool YccFrame::Allocate(int32_t width, int32_t height) {
    mSamples.reset();
    mWidth = mHeight = 0;
    if (width <= 0 || height <= 0) return true;
    mSamples.reset(new (std::nothrow) int16_t[static_cast<size_t>(width) * height * 3]);
    if (!mSamples) return false;
    mWidth = width;
    mHeight = height;
    return true;
}

namespace {

// r1000 without a branch: pictures mix both signs of Cb and Cr from pixel to pixel.
inline int32_t RoundedThousandths(int32_t x) { return (x + (x > 0 ? 500 : -500)) / 1000; }

// twelve_bit::ToYCbCr for one row, written for speed: Y's sum is never
// negative, and for a non-negative q, (q x 4095 + 2047) / 4095 is q itself.
inline __attribute__((always_inline)) void ConvertPixels(const uint8_t* p, int16_t* s, int32_t width) {
    for (int32_t x = 0; x < width; x++) {
        const int32_t b = twelve_bit::FromByte(p[4 * x]), g = twelve_bit::FromByte(p[4 * x + 1]),
                      r = twelve_bit::FromByte(p[4 * x + 2]);
        s[3 * x] = static_cast<int16_t>((g * 587 + r * 299 + b * 114 + 500) / 1000);
        s[3 * x + 1] = static_cast<int16_t>(RoundedThousandths(b * 500 - g * 331 - r * 169));
        s[3 * x + 2] = static_cast<int16_t>(RoundedThousandths(r * 500 - g * 419 - b * 81));
    }
}

// The same loop built for AVX2, which converts eight pixels at a time, and
// for any processor.
__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* p, int16_t* s, int32_t width) {
    ConvertPixels(p, s, width);
}
void ConvertRowPortable(const uint8_t* p, int16_t* s, int32_t width) { ConvertPixels(p, s, width); }

}  // namespace

void YccFrame::Convert(const ImageRef& picture) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    for (int32_t y = 0; y < mHeight; y++) {
        int16_t* row = mSamples.get() + static_cast<size_t>(y) * mWidth * 3;
        if (avx2) ConvertRowAvx2(picture.Row(y), row, mWidth);
        else ConvertRowPortable(picture.Row(y), row, mWidth);
    }
}

ChromaStatistics YccFrame::ZoneChroma(const ZonePixels& zone) const {
    ChromaSums sums;
    if (zone.Empty()) return sums.Means();
    for (int32_t y = zone.top; y < zone.bottom; y++) {
        const int16_t* s = Row(y) + zone.left * 3;
        for (int32_t x = zone.left; x < zone.right; x++, s += 3) sums.Add(s[1], s[2]);
    }
    return sums.Means();
}
