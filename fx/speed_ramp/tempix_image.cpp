/*
 * Makes the effect's shared pictures with tight rows of width times bytesPerPixel bytes and no
 * padding; Make builds on MakeUncleared and then zeroes every byte.
 */
#include "tempix_image.h"

#include <algorithm>

TempixImagePtr TempixImage::MakeUncleared(int32_t width, int32_t height, int32_t bytesPerPixel) {
    auto image = std::make_shared<TempixImage>();
    // A negative width or height gives an empty picture of zero size.
    image->width = width > 0 ? width : 0;
    image->height = height > 0 ? height : 0;
    image->bytesPerPixel = bytesPerPixel;
    image->rowBytes = image->width * bytesPerPixel;
    image->pixels.resize(static_cast<size_t>(image->rowBytes) * image->height);
    return image;
}

TempixImagePtr TempixImage::Make(int32_t width, int32_t height, int32_t bytesPerPixel) {
    TempixImagePtr image = MakeUncleared(width, height, bytesPerPixel);
    std::fill(image->pixels.begin(), image->pixels.end(), 0);
    return image;
}
