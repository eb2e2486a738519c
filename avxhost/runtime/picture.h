// A picture the host owns: 8-bit blue, green, red, alpha, rows of width x 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace avxhost {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    size_t RowBytes() const { return static_cast<size_t>(width) * 4; }
    uint8_t* Row(int y) { return pixels.data() + y * RowBytes(); }
    const uint8_t* Row(int y) const { return pixels.data() + y * RowBytes(); }
    uint8_t* Pixel(int x, int y) { return Row(y) + x * 4; }
    const uint8_t* Pixel(int x, int y) const { return Row(y) + x * 4; }
};

// Field 0 is rows 0, 2, 4, ... and field 1 rows 1, 3, 5, ...
inline int FieldHeight(int frameHeight, int field) {
    return field == 0 ? (frameHeight + 1) / 2 : frameHeight / 2;
}

}  // namespace avxhost
