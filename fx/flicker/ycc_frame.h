// The working frame of the chroma correction: one Y, Cb, Cr triple per
// pixel on the 12-bit scale, made afresh for every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "image_ref.h"
#include "zones.h"

class YccFrame {
public:
    // False when the memory is not there.
    bool Allocate(int32_t width, int32_t height);
    // Fills the frame from a picture of its size.
    void Convert(const ImageRef& picture);
    ChromaStatistics ZoneChroma(const ZonePixels& zone) const;

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    const int16_t* Row(int32_t y) const { return mSamples.get() + static_cast<size_t>(y) * mWidth * 3; }
    int16_t* Row(int32_t y) { return mSamples.get() + static_cast<size_t>(y) * mWidth * 3; }

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<int16_t[]> mSamples;
};
