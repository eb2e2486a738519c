#include "yuv_to_bgra.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
#include <libswscale/version.h>
}

// On processors with AVX2 the compiler's vectorised build of the row loops
// is picked when the library is loaded.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define ROW_KERNEL
#endif

namespace avxhost {

namespace {

constexpr int kMaxTaps = 16;

int64_t RoundedDiv(int64_t a, int64_t b) { return (a >= 0 ? a + (b >> 1) : a - (b >> 1)) / b; }

int Log2(unsigned v) {
    int n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// libswscale's rounding of a 16.16 coefficient to 16 bits (stored signed).
int16_t RoundToInt16(int64_t f) {
    const int r = static_cast<int>((f + (1 << 15)) >> 16);
    if (r < -0x7FFF) return static_cast<int16_t>(-0x8000);
    if (r > 0x7FFF) return 0x7FFF;
    return static_cast<int16_t>(r);
}

// The bicubic weight at distance d (1 << 30 is one source sample) with
// B = 0, C = 0.6 in 8.24 fixed point, as libswscale evaluates it.
int64_t BicubicWeight(int64_t d) {
    const int64_t B = 0;
    const int64_t C = static_cast<int64_t>(0.6 * (1 << 24));  // truncated, as there
    if (d >= int64_t(1) << 31) return 0;
    const int64_t dd = (d * d) >> 30;
    const int64_t ddd = (dd * d) >> 30;
    if (d < int64_t(1) << 30)
        return (12 * (1 << 24) - 9 * B - 6 * C) * ddd + (-18 * (1 << 24) + 12 * B + 6 * C) * dd +
               (6 * (1 << 24) - 2 * B) * (int64_t(1) << 30);
    return (-B - 6 * C) * ddd + (6 * B + 30 * C) * dd + (-12 * B - 48 * C) * d + (8 * B + 24 * C) * (int64_t(1) << 30);
}

// Horizontal filtering of one 8-bit row to 15 bits, the taps in any number.
void FilterRow(const uint8_t* src, int srcWidth, const ResampleFilter& f, int begin, int end, int16_t* dst) {
    for (int i = begin; i < end; ++i) {
        const int pos = f.pos[i];
        const int16_t* taps = &f.coeff[static_cast<size_t>(i) * f.size];
        int sum = 0;
        for (int j = 0; j < f.size; ++j) {
            // Taps past the row's end are zero (the filter was folded back
            // at the edge); they are skipped rather than read.
            if (pos + j < srcWidth)
                sum += src[pos + j] * taps[j];
        }
        dst[i] = static_cast<int16_t>(std::min(sum >> 7, (1 << 15) - 1));
    }
}

// Where the taps repeat every two columns (the middle of an even width):
// even column 2k reads four samples from evenPos + k, odd ones from oddPos + k.
ROW_KERNEL
void FilterRowRegular(const uint8_t* evenSrc, const uint8_t* oddSrc, const int16_t* e, const int16_t* o, int pairs,
                      int16_t* dst) {
    const int e0 = e[0], e1 = e[1], e2 = e[2], e3 = e[3];
    const int o0 = o[0], o1 = o[1], o2 = o[2], o3 = o[3];
    for (int k = 0; k < pairs; ++k) {
        const int even = evenSrc[k] * e0 + evenSrc[k + 1] * e1 + evenSrc[k + 2] * e2 + evenSrc[k + 3] * e3;
        const int odd = oddSrc[k] * o0 + oddSrc[k + 1] * o1 + oddSrc[k + 2] * o2 + oddSrc[k + 3] * o3;
        dst[2 * k] = static_cast<int16_t>(std::min(even >> 7, (1 << 15) - 1));
        dst[2 * k + 1] = static_cast<int16_t>(std::min(odd >> 7, (1 << 15) - 1));
    }
}

// Vertical chroma filtering of one output row: the rounding and the
// centring of chroma on 0 that libswscale folds into its sum, then >> 10.
ROW_KERNEL
void FilterColumns(const int16_t* const* rows, const int16_t* taps, int size, int width, int32_t* out) {
    for (int x = 0; x < width; ++x)
        out[x] = (1 << 9) - (128 << 19);
    for (int j = 0; j < size; ++j) {
        const int16_t* row = rows[j];
        const int tap = taps[j];
        if (!row || !tap)
            continue;
        for (int x = 0; x < width; ++x)
            out[x] += row[x] * tap;
    }
    for (int x = 0; x < width; ++x)
        out[x] >>= 10;
}

// Two chroma taps down that sum to one (heights of 7 and 8): libswscale
// then takes its single-row output routine, which uses the first row alone
// while the second weighs less than half and the plain mean of both after.
ROW_KERNEL
void BlendColumns(const int16_t* first, const int16_t* second, int secondTap, int width, int32_t* out) {
    if (secondTap < 2048 || !second) {
        for (int x = 0; x < width; ++x)
            out[x] = (first[x] - (128 << 7)) * 4;
    } else {
        for (int x = 0; x < width; ++x)
            out[x] = (first[x] + second[x] - (128 << 8)) * 2;
    }
}

struct RgbCoefficients {
    int yOffset, yCoeff, vToR, vToG, uToG, uToB;
};

// One BGRA pixel from luma and the filtered chroma. Luma is unscaled: its
// 15-bit value (Y << 7) through a single tap of 4096 and >> 10 is Y << 9.
// The sums wrap as unsigned, as libswscale's do, then are clipped to 30 bits.
inline uint32_t BgraPixel(int luma, int32_t u, int32_t v, const RgbCoefficients& k) {
    const int32_t y = ((luma << 9) - k.yOffset) * k.yCoeff + (1 << 21);
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(v * k.vToR));
    int32_t g = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(v * k.vToG) +
                                     static_cast<uint32_t>(u * k.uToG));
    int32_t b = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(u * k.uToB));
    r = std::clamp(r, 0, (1 << 30) - 1);
    g = std::clamp(g, 0, (1 << 30) - 1);
    b = std::clamp(b, 0, (1 << 30) - 1);
    return static_cast<uint32_t>(b >> 22) | static_cast<uint32_t>(g >> 22) << 8 | static_cast<uint32_t>(r >> 22) << 16 |
           0xFF000000u;
}

ROW_KERNEL
void WriteRow(const uint8_t* luma, const int32_t* u, const int32_t* v, RgbCoefficients k, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = BgraPixel(luma[x], u[x], v[x], k);
        std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);
    }
}

// The usual case, four chroma rows down, filtered and written in one pass
// (the same sums as FilterColumns, in the same order).
ROW_KERNEL
void WriteRowFourTaps(const uint8_t* luma, const int16_t* const* u, const int16_t* const* v, const int16_t* taps,
                      RgbCoefficients k, int width, uint8_t* out) {
    const int16_t *u0 = u[0], *u1 = u[1], *u2 = u[2], *u3 = u[3];
    const int16_t *v0 = v[0], *v1 = v[1], *v2 = v[2], *v3 = v[3];
    const int t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3];
    for (int x = 0; x < width; ++x) {
        const int32_t uSum = ((1 << 9) - (128 << 19) + u0[x] * t0 + u1[x] * t1 + u2[x] * t2 + u3[x] * t3) >> 10;
        const int32_t vSum = ((1 << 9) - (128 << 19) + v0[x] * t0 + v1[x] * t1 + v2[x] * t2 + v3[x] * t3) >> 10;
        const uint32_t pixel = BgraPixel(luma[x], uSum, vSum, k);
        std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);
    }
}

// Where libswscale places chroma samples by default, in 1/256 of a luma
// sample from the left (or top) edge, for a plane subsampled by 2^shift.
int ChromaPosition(int shift) { return (((128 << shift) - 128) + 128) >> shift; }

// libswscale's bicubic filter (B = 0, C = 0.6) from srcSize samples to
// dstSize, built as its initFilter builds it: step is the source distance
// between output samples in 1/65536, srcPos and dstPos the sample positions
// in 1/256 from the left edge, the taps summing to `one`, their number a
// multiple of `align`. False for downscaling, which 4:2:0 never needs.
bool BicubicFilter(ResampleFilter& out, int step, int srcSize, int dstSize, int align, int one, int srcPos,
                   int dstPos) {
    if (srcSize < 1 || dstSize < 1 || step > (1 << 16) + 9)
        return false;
    const int64_t fone = int64_t(1) << (54 - std::min(Log2(static_cast<unsigned>(srcSize / dstSize)), 8));
    std::vector<int32_t> pos(dstSize);
    std::vector<int64_t> filter;
    int filterSize;

    if (std::abs(step - 0x10000) < 10 && srcPos == dstPos) {  // unscaled
        filterSize = 1;
        filter.assign(dstSize, fone);
        for (int i = 0; i < dstSize; ++i)
            pos[i] = i;
    } else {
        filterSize = std::max(std::min(1 + 4, srcSize - 2), 1);  // upscaling: four taps and one spare
        filter.assign(static_cast<size_t>(dstSize) * filterSize, 0);
        int64_t xDstInSrc = ((dstPos * static_cast<int64_t>(step)) >> 7) - ((srcPos * 0x10000LL) >> 7);
        for (int i = 0; i < dstSize; ++i) {
            int xx = static_cast<int>((xDstInSrc - (filterSize - 2) * (int64_t(1) << 16)) / (1 << 17));
            pos[i] = xx;
            for (int j = 0; j < filterSize; ++j) {
                const int64_t d = std::abs(static_cast<int64_t>(xx) * (1 << 17) - xDstInSrc) << 13;
                filter[static_cast<size_t>(i) * filterSize + j] = BicubicWeight(d) / ((int64_t(1) << 54) / fone);
                ++xx;
            }
            xDstInSrc += 2 * static_cast<int64_t>(step);
        }
    }

    // Drop near-zero taps: leading ones by moving the window right, trailing
    // ones by finding the widest filter that still needs them.
    const double cutOffLimit = 0.002 * static_cast<double>(fone);
    int minFilterSize = 0;
    for (int i = dstSize - 1; i >= 0; --i) {
        int64_t* f = &filter[static_cast<size_t>(i) * filterSize];
        int64_t cutOff = 0;
        for (int j = 0; j < filterSize; ++j) {
            cutOff += std::abs(f[0]);
            if (static_cast<double>(cutOff) > cutOffLimit) break;
            if (i < dstSize - 1 && pos[i] >= pos[i + 1]) break;  // positions must not go backwards
            for (int k = 1; k < filterSize; ++k)
                f[k - 1] = f[k];
            f[filterSize - 1] = 0;
            ++pos[i];
        }
        int min = filterSize;
        cutOff = 0;
        for (int j = filterSize - 1; j > 0; --j) {
            cutOff += std::abs(f[j]);
            if (static_cast<double>(cutOff) > cutOffLimit) break;
            --min;
        }
        minFilterSize = std::max(minFilterSize, min);
    }
    if (minFilterSize == 1 && align == 2)  // x86's unscaled vertical special case
        align = 1;
    const int size = (minFilterSize + (align - 1)) & ~(align - 1);

    std::vector<int64_t> sized(static_cast<size_t>(dstSize) * size, 0);
    for (int i = 0; i < dstSize; ++i)
        for (int j = 0; j < size && j < filterSize; ++j)
            sized[static_cast<size_t>(i) * size + j] = filter[static_cast<size_t>(i) * filterSize + j];

    // Fold the taps that fall outside the source onto its first or last sample.
    for (int i = 0; i < dstSize; ++i) {
        int64_t* f = &sized[static_cast<size_t>(i) * size];
        if (pos[i] < 0) {
            for (int j = 1; j < size; ++j) {
                const int left = std::max(j + pos[i], 0);
                f[left] += f[j];
                f[j] = 0;
            }
            pos[i] = 0;
        }
        if (pos[i] + size > srcSize) {
            const int shift = pos[i] + std::min(size - srcSize, 0);
            int64_t acc = 0;
            for (int j = size - 1; j >= 0; --j) {
                if (pos[i] + j >= srcSize) {
                    acc += f[j];
                    f[j] = 0;
                }
            }
            for (int j = size - 1; j >= 0; --j)
                f[j] = j < shift ? 0 : f[j - shift];
            pos[i] -= shift;
            f[srcSize - 1 - pos[i]] += acc;
        }
        if (pos[i] < 0 || pos[i] >= srcSize)
            return false;
    }

    // Normalise to `one`, carrying each tap's rounding error into the next.
    out.size = size;
    out.pos = pos;
    out.coeff.assign(static_cast<size_t>(dstSize) * size, 0);
    for (int i = 0; i < dstSize; ++i) {
        const int64_t* f = &sized[static_cast<size_t>(i) * size];
        int64_t sum = 0;
        for (int j = 0; j < size; ++j)
            sum += f[j];
        sum = (sum + one / 2) / one;
        if (!sum)
            sum = 1;
        int64_t error = 0;
        for (int j = 0; j < size; ++j) {
            const int64_t v = f[j] + error;
            const int intV = static_cast<int>(RoundedDiv(v, sum));
            out.coeff[static_cast<size_t>(i) * size + j] = static_cast<int16_t>(intV);
            error = v - intV * sum;
        }
    }
    return true;
}

}  // namespace

bool YuvToBgra::Prepare(int width, int height, const int matrix[4], bool fullRange) {
    mWidth = mHeight = 0;
#if !(defined(__x86_64__) || defined(__i386__))
    // The filters' sizes follow the processor's SIMD alignment; only x86's are reproduced.
    return false;
#endif
    // The arithmetic is libswscale 6's (FFmpeg 5); others may round differently.
    if (LIBSWSCALE_VERSION_MAJOR != 6 || swscale_version() >> 16 != 6)
        return false;
    if (width < 1 || height < 1 || width > (1 << 16) || height > (1 << 16))
        return false;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const int stepX = static_cast<int>(((static_cast<int64_t>(chromaWidth) << 16) + (width >> 1)) / width);
    const int stepY = static_cast<int>(((static_cast<int64_t>(chromaHeight) << 16) + (height >> 1)) / height);
    if (!BicubicFilter(mHorizontal, stepX, chromaWidth, width, 4, 1 << 14, ChromaPosition(1), ChromaPosition(0)) ||
        !BicubicFilter(mVertical, stepY, chromaHeight, height, 2, 1 << 12, ChromaPosition(1), ChromaPosition(0)))
        return false;
    if (mVertical.size > kMaxTaps)
        return false;

    // The regular middle of the horizontal filter, if it has one.
    mRegularBegin = mRegularEnd = 0;
    if (mHorizontal.size == 4 && width >= 8) {
        const int mid = (width / 2) & ~1;
        auto regular = [&](int i) {
            const int twin = (i & 1) ? mid + 1 : mid;  // the middle column of i's parity
            const int pos = mHorizontal.pos[i];
            return pos == mHorizontal.pos[twin] + (i - twin) / 2 && pos >= 0 && pos + 4 <= chromaWidth &&
                   std::equal(&mHorizontal.coeff[static_cast<size_t>(twin) * 4],
                              &mHorizontal.coeff[static_cast<size_t>(twin) * 4 + 4],
                              &mHorizontal.coeff[static_cast<size_t>(i) * 4]);
        };
        int begin = mid, end = mid;
        while (begin >= 2 && regular(begin - 2) && regular(begin - 1))
            begin -= 2;
        while (end + 1 < width && regular(end) && regular(end + 1))
            end += 2;
        mRegularBegin = begin;
        mRegularEnd = end;
    }

    // The matrix and range as libswscale turns them into integer coefficients
    // (brightness 0, contrast and saturation 1).
    int64_t crv = matrix[0], cbu = matrix[1], cgu = -matrix[2], cgv = -matrix[3];
    int64_t cy = 1 << 16, oy = 0;
    if (!fullRange) {
        cy = (cy * 255) / 219;
        oy = 16 << 16;
    } else {
        crv = (crv * 224) / 255;
        cbu = (cbu * 224) / 255;
        cgu = (cgu * 224) / 255;
        cgv = (cgv * 224) / 255;
    }
    mYCoeff = RoundToInt16(cy * (1 << 13));
    mYOffset = RoundToInt16(oy * (1 << 9));
    mVToR = RoundToInt16(crv * (1 << 13));
    mVToG = RoundToInt16(cgv * (1 << 13));
    mUToG = RoundToInt16(cgu * (1 << 13));
    mUToB = RoundToInt16(cbu * (1 << 13));

    mChromaWidth = chromaWidth;
    mChromaHeight = chromaHeight;
    for (auto& ring : mRing)
        ring.assign(static_cast<size_t>(mVertical.size) * width, 0);
    mRingRow.assign(static_cast<size_t>(mVertical.size) * 2, -1);
    mU.assign(width, 0);
    mV.assign(width, 0);
    mWidth = width;
    mHeight = height;
    return true;
}

const int16_t* YuvToBgra::ChromaRow(const YuvView& src, int plane, int row) {
    const int slot = row % mVertical.size;
    int16_t* out = &mRing[plane - 1][static_cast<size_t>(slot) * mWidth];
    int& held = mRingRow[static_cast<size_t>(plane - 1) * mVertical.size + slot];
    if (held == row)
        return out;
    held = row;
    const uint8_t* in = src.plane[plane] + static_cast<ptrdiff_t>(row) * src.stride[plane];
    const ResampleFilter& f = mHorizontal;
    if (mRegularEnd > mRegularBegin) {
        FilterRow(in, mChromaWidth, f, 0, mRegularBegin, out);
        FilterRowRegular(in + f.pos[mRegularBegin], in + f.pos[mRegularBegin + 1], &f.coeff[mRegularBegin * 4u],
                         &f.coeff[(mRegularBegin + 1) * 4u], (mRegularEnd - mRegularBegin) / 2, out + mRegularBegin);
        FilterRow(in, mChromaWidth, f, mRegularEnd, mWidth, out);
    } else {
        FilterRow(in, mChromaWidth, f, 0, mWidth, out);
    }
    return out;
}

void YuvToBgra::Convert(const YuvView& src, uint8_t* dst, ptrdiff_t dstStride) {
    std::fill(mRingRow.begin(), mRingRow.end(), -1);  // the planes are new
    const RgbCoefficients k{mYOffset, mYCoeff, mVToR, mVToG, mUToG, mUToB};
    const int size = mVertical.size;
    const int16_t* uRows[kMaxTaps];
    const int16_t* vRows[kMaxTaps];
    for (int y = 0; y < mHeight; ++y) {
        const int first = mVertical.pos[y];
        for (int j = 0; j < size; ++j) {
            const int row = first + j;
            // Rows past the plane's end carry zero taps.
            uRows[j] = row < mChromaHeight ? ChromaRow(src, 1, row) : nullptr;
            vRows[j] = row < mChromaHeight ? ChromaRow(src, 2, row) : nullptr;
        }
        const int16_t* taps = &mVertical.coeff[static_cast<size_t>(y) * size];
        const uint8_t* luma = src.plane[0] + static_cast<ptrdiff_t>(y) * src.stride[0];
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * dstStride;
        if (size == 4 && uRows[3]) {
            WriteRowFourTaps(luma, uRows, vRows, taps, k, mWidth, out);
            continue;
        }
        if (size == 2 && taps[0] + taps[1] == 4096 && taps[1] >= 0 && uRows[0]) {
            BlendColumns(uRows[0], uRows[1], taps[1], mWidth, mU.data());
            BlendColumns(vRows[0], vRows[1], taps[1], mWidth, mV.data());
        } else {
            FilterColumns(uRows, taps, size, mWidth, mU.data());
            FilterColumns(vRows, taps, size, mWidth, mV.data());
        }
        WriteRow(luma, mU.data(), mV.data(), k, mWidth, out);
    }
}

}  // namespace avxhost
