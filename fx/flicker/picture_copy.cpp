/*
 * Copies the pixels two 4-byte-per-pixel pictures share, as one block when both have the same
 * width and no row padding, else row by row.
 */
#include "picture_copy.h"

#include <algorithm>
#include <cstring>

void CopyPicture(const ImageRef& in, const ImageRef& out) {
    if (in.Empty() || out.Empty()) return;
    const int32_t width = std::min(in.width, out.width);
    const int32_t height = std::min(in.height, out.height);
    // Equal widths and unpadded rows make both pictures contiguous, so height whole rows copy in
    // one call.
    if (in.rowBytes == out.rowBytes && in.width == out.width && in.rowBytes == in.width * 4) {
        std::memcpy(out.pixels, in.pixels, static_cast<size_t>(in.rowBytes) * height);
        return;
    }
    for (int32_t y = 0; y < height; y++) std::memcpy(out.Row(y), in.Row(y), static_cast<size_t>(width) * 4);
}
