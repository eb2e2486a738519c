/*
 * Clears an output picture and adds scaled pictures into it. Below a level of 1 the composite adds
 * onto what the output already holds, so callers clear it before compositing.
 */
#include "compositing.h"

#include <algorithm>
#include <cstring>

#include "truncate.h"

void ClearPicture(const ImageRef& out) {
    if (out.pixels == nullptr) return;
    for (int32_t y = 0; y < out.height; y++)
        std::memset(out.Row(y), 0, static_cast<size_t>(out.width) * 4);
}

void CompositePicture(const TempixImage& picture, double level, const ImageRef& out) {
    if (out.pixels == nullptr) return;
    const int32_t width = std::min(picture.width, out.width);
    const int32_t height = std::min(picture.height, out.height);
    if (level == 1.0) {
        for (int32_t y = 0; y < height; y++)
            std::memcpy(out.Row(y), picture.Row(y), static_cast<size_t>(width) * 4);
        return;
    }
    // A level below 1/255 scales every byte to 0. For example, 0.003 * 255 truncates to 0, so the
    // picture is skipped.
    if (TruncateToInt(level * 255.0) == 0) return;
    // The scaled value of every byte, worked out once per picture.
    uint8_t scaled[256];
    // A table lookup replaces a multiply for each byte. At level 0.5, 255 maps to 127.
    for (int32_t v = 0; v < 256; v++) scaled[v] = static_cast<uint8_t>(TruncateToInt(v * level));
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* src = picture.Row(y);
        uint8_t* dst = out.Row(y);
        for (int32_t x = 0; x < width * 4; x += 4) {
            dst[x] = static_cast<uint8_t>(dst[x] + scaled[src[x]]);
            dst[x + 1] = static_cast<uint8_t>(dst[x + 1] + scaled[src[x + 1]]);
            dst[x + 2] = static_cast<uint8_t>(dst[x + 2] + scaled[src[x + 2]]);
        }
    }
}
