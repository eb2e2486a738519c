// The instance's working pictures, kept between renders: a field is fetched,
// interpolated and masked into memory that was used for the previous field
// rather than into fresh pages.
#pragma once

#include <cstdint>
#include <vector>

#include "tempix_image.h"

class TempixPicturePool {
public:
    // A picture of that size that no one else holds (its bytes are whatever
    // they were), or a new one.
    TempixImagePtr Take(int32_t width, int32_t height, int32_t bytesPerPixel = 4);
    void Clear() { mPictures.clear(); }

private:
    // Enough for the busiest render: fetched field, interpolated picture,
    // two neighbours and the motion mask.
    static constexpr size_t kMaxPictures = 8;
    std::vector<TempixImagePtr> mPictures;
};
