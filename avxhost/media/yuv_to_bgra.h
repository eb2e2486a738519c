// 8-bit 4:2:0 YUV to BGRA at the same size, byte for byte what libswscale
// gives with the reader's flags (bicubic, accurate rounding, full chroma)
// but several times faster: libswscale sends those flags down its plain C
// full-chroma path. Anything it cannot reproduce exactly it declines, and
// the caller keeps libswscale for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace avxhost {

// A 4:2:0 picture through its three planes (Y, U, V). A field is every
// other row of a frame: its planes start at the field's first row and step
// two rows at a time, chroma rows too.
struct YuvView {
    const uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    ptrdiff_t stride[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
};

// One of libswscale's resampling filters: output sample i reads `size`
// source samples from pos[i] with the taps coeff[i * size ...].
struct ResampleFilter {
    int size = 0;
    std::vector<int32_t> pos;
    std::vector<int16_t> coeff;
};

class YuvToBgra {
public:
    // Readies the converter for pictures of width x height whose matrix is
    // `matrix` (the four numbers sws_getCoefficients gives) and whose range
    // is full (fullRange) or limited. False where the output would not be
    // libswscale's to the byte; Convert must not be called then.
    bool Prepare(int width, int height, const int matrix[4], bool fullRange);

    // src has the prepared size; dst is its rows of width x 4 bytes, dstStride apart.
    void Convert(const YuvView& src, uint8_t* dst, ptrdiff_t dstStride);

private:
    int mWidth = 0, mHeight = 0;
    int mChromaWidth = 0, mChromaHeight = 0;
    ResampleFilter mHorizontal;  // chroma across, to full width
    ResampleFilter mVertical;    // chroma down, to full height
    // The stretch [mRegularBegin, mRegularEnd) of output columns (even
    // indices) where the horizontal taps repeat every two columns.
    int mRegularBegin = 0, mRegularEnd = 0;
    // libswscale's yuv2rgb constants for the matrix and range.
    int mYOffset = 0, mYCoeff = 0, mVToR = 0, mVToG = 0, mUToG = 0, mUToB = 0;

    // Horizontally filtered chroma rows (15-bit), a ring of mVertical.size
    // rows per plane, and which chroma row each slot holds.
    std::vector<int16_t> mRing[2];
    std::vector<int> mRingRow;
    std::vector<int32_t> mU, mV;  // one output row of vertically filtered chroma

    const int16_t* ChromaRow(const YuvView& src, int plane, int row);
};

}  // namespace avxhost
