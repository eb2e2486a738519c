// A plain descriptor of a host picture: where its pixels are, how big it is,
// and the window that drawing clips to. Pixels are 4 bytes: blue, green, red, alpha.
#pragma once

#include <cstdint>

#include "avx_image.h"

struct ImageRef {
    uint8_t* pixels = nullptr;  // row 0
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    // Drawing clips to rows top .. bottom - 1 and columns left .. right - 1.
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    avxImage* image = nullptr;  // the host picture it describes, when there is one

    ImageRef() = default;
    // Describes a host picture; a null picture gives an empty descriptor.
    explicit ImageRef(avxImage* host);
    // Describes memory the caller owns; rowBytes 0 means width x 4.
    ImageRef(uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes = 0);

    uint8_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * rowBytes; }
    uint8_t* Pixel(int32_t x, int32_t y) const { return Row(y) + x * 4; }
    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    // Resets the window to the whole picture.
    void ResetWindow();
};
