// avxImage: a picture over memory the host or the effect owns.
#include "avx_image.h"

avxImage::avxImage() = default;

// Keeps the given pointer and sizes as they are. The image reads and writes that memory in place.
avxImage::avxImage(int32_t width, int32_t height, int32_t rowBytes, uint8_t* pixels,
                   avxFormat format)
    : mWidth(width), mHeight(height), mRowBytes(rowBytes), mPixels(pixels), mFormat(format) {}

avxImage* avxImage::New() { return new avxImage(); }
void avxImage::Delete(avxImage* image) { delete image; }

int32_t avxImage::GetWidth() const { return mWidth; }
int32_t avxImage::GetHeight() const { return mHeight; }

// A row's address is pixels plus row times rowBytes; for example, row 3 at 2880 bytes a row starts
// 8640 bytes in. The row is not checked against the height. Only plane 0 exists, and there is no
// row without memory.
uint8_t* avxImage::GetRowPtr(int32_t row, int32_t plane) const {
    if (mPixels == nullptr || plane != 0) return nullptr;
    return mPixels + static_cast<intptr_t>(row) * mRowBytes;
}

int32_t avxImage::GetRowDelta(int32_t plane) const { return plane == 0 ? mRowBytes : 0; }
// Every format is laid out at four bytes a pixel.
int32_t avxImage::GetPixelDelta(int32_t plane) const { return plane == 0 ? 4 : 0; }
int32_t avxImage::GetNumChannels() const { return 4; }
int32_t avxImage::GetColorspace() const { return mFormat.colorspace; }

// Answers a channel's byte offset within a pixel: blue, green, red, alpha for every colourspace
// but 4:2:2. A channel the layout lacks answers -1.
int32_t avxImage::GetChannel(int32_t channel) const {
    if (mFormat.colorspace == avxColorspaceYCbCr422) {
        // Cb, Y0, Cr, Y1: two pixels in four bytes.
        switch (channel) {
            case avxChannelCb: return 0;
            case avxChannelY0: return 1;
            case avxChannelCr: return 2;
            case avxChannelY1: return 3;
            default: return -1;
        }
    }
    switch (channel) {
        case avxChannelBlue: return 0;
        case avxChannelGreen: return 1;
        case avxChannelRed: return 2;
        case avxChannelAlpha: return 3;
        default: return -1;
    }
}

avxFormat avxImage::GetFormat() const { return mFormat; }
void avxImage::SetFormat(const avxFormat& format) { mFormat = format; }

// Negative sizes become 0. Rows become packed, for example 720 wide gives 2880 bytes, so padded
// memory needs SetData afterwards.
void avxImage::SetSize(int32_t width, int32_t height) {
    mWidth = width < 0 ? 0 : width;
    mHeight = height < 0 ? 0 : height;
    mRowBytes = mWidth * 4;
}

// A rowBytes of 0 keeps the current row length.
void avxImage::SetData(void* pixels, int32_t rowBytes) {
    mPixels = static_cast<uint8_t*>(pixels);
    if (rowBytes != 0) mRowBytes = rowBytes;
}
