// Pictures for the zoom tests: each row carries padding bytes that hold a
// marker, so that a write past the width shows; the memory ends exactly at
// the last row's padding, so that AddressSanitizer sees a read past it.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "zoom.h"

const uint8_t MARK = 0xA5;

struct Picture {
    int width, height, channels, row_bytes;
    std::vector<uint8_t> bytes;
    ZoomImage image;

    Picture(int w, int h, int ch, int pad = 3)
        : width(w), height(h), channels(ch), row_bytes(w * ch + pad),
          bytes(size_t(row_bytes) * h, MARK) {
        image = ZoomImage{bytes.data(), 0, w, h, row_bytes};
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    uint8_t& at(int x, int y, int c = 0) { return bytes[size_t(y) * row_bytes + size_t(x) * channels + c]; }
    uint8_t at(int x, int y, int c = 0) const { return bytes[size_t(y) * row_bytes + size_t(x) * channels + c]; }

    void fill(uint8_t v) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                for (int c = 0; c < channels; c++) at(x, y, c) = v;
    }
    void fill_random(uint32_t seed) {
        std::mt19937 rng(seed);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                for (int c = 0; c < channels; c++) at(x, y, c) = uint8_t(rng());
    }
    bool padding_untouched() const {
        for (int y = 0; y < height; y++)
            for (int i = width * channels; i < row_bytes; i++)
                if (bytes[size_t(y) * row_bytes + i] != MARK) return false;
        return true;
    }
};
