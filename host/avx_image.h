// A picture as the host hands it to an effect, or as an effect wraps its own
// memory to receive a frame from the host (GetAlternateFrame).
#pragma once

#include "avx_types.h"

class AVX_API avxImage {
public:
    // Pictures an effect makes for itself; free them with Delete.
    static avxImage* New();
    static void Delete(avxImage* image);

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // Pointer to the first pixel of a row; plane is 0 for the interleaved layouts here.
    uint8_t* GetRowPtr(int32_t row, int32_t plane) const;
    // Bytes from one row to the next; 0 before the picture has a size.
    int32_t GetRowDelta(int32_t plane) const;
    // Bytes from one pixel group to the next (4 in both layouts).
    int32_t GetPixelDelta(int32_t plane) const;
    // Bytes in one pixel group: 4 (blue, green, red, alpha, or Cb, Y0, Cr, Y1).
    int32_t GetNumChannels() const;
    // Byte offset of a channel (avxChannel) within a pixel group, -1 when absent.
    int32_t GetChannel(int32_t channel) const;
    int32_t GetColorspace() const;

    avxFormat GetFormat() const;
    void SetFormat(const avxFormat& format);
    // Sets the size; row bytes become width x 4 until SetData says otherwise.
    void SetSize(int32_t width, int32_t height);
    // Points the picture at caller-owned memory; rowBytes 0 keeps width x 4.
    void SetData(void* pixels, int32_t rowBytes = 0);

    // Host side: a picture over memory the host owns.
    avxImage(int32_t width, int32_t height, int32_t rowBytes, uint8_t* pixels, avxFormat format);
    avxImage();

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mRowBytes = 0;
    uint8_t* mPixels = nullptr;
    avxFormat mFormat = {avxColorspaceRGB, 8, 6};
};
