// Shared helpers of the Tempix tests: an effect made from the linked sources,
// and pictures and clips whose pixels say where they came from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/make_picture.h"
#include "effect.h"
#include "image_ref.h"
#include "tempix.h"
#include "tempix_image.h"
#include "tempix_model.h"
#include "tempix_overlay.h"

namespace tempix_test {

inline std::unique_ptr<avxhost::Effect> MakeTempix() {
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewTempixModel, NewTempixOverlay, "Tempix");
    return std::make_unique<avxhost::Effect>(plugin);
}

inline Tempix* InstanceOf(avxhost::Effect& effect) {
    return dynamic_cast<Tempix*>(effect.Instance());
}

struct Pixel {
    uint8_t b, g, r, a;
};

using test_support::MakePicture;

// Frame n: blue = 10 n (which frame), green = the row (which line), red 50.
inline std::shared_ptr<avxhost::MemoryClip> EncodedClip(int frames, int w = 16, int h = 12) {
    std::vector<avxhost::Picture> pictures;
    for (int n = 0; n < frames; n++)
        pictures.push_back(MakePicture(w, h, [n](int, int y) {
            return Pixel{static_cast<uint8_t>(10 * n), static_cast<uint8_t>(y), 50, 255};
        }));
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures));
}

// A picture of our own with every pixel set by a function.
inline TempixImagePtr MakeImage(int w, int h, const std::function<Pixel(int, int)>& at) {
    TempixImagePtr image = TempixImage::Make(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Pixel v = at(x, y);
            uint8_t* d = image->Row(y) + 4 * x;
            d[0] = v.b;
            d[1] = v.g;
            d[2] = v.r;
            d[3] = v.a;
        }
    return image;
}

inline Pixel Grey(int v, int a = 255) {
    return Pixel{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                 static_cast<uint8_t>(a)};
}

// A transparent picture of our own, for the drawing primitives.
struct Canvas {
    int w, h;
    std::vector<uint8_t> pixels;
    ImageRef ref;
    Canvas(int width, int height)
        : w(width), h(height), pixels(static_cast<size_t>(width) * height * 4, 0),
          ref(pixels.data(), width, height) {}
    bool Inked(int x, int y) const { return pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0; }
    int InkedCount() const {
        int n = 0;
        for (size_t i = 3; i < pixels.size(); i += 4) n += pixels[i] != 0;
        return n;
    }
    // '#' where a pixel was drawn, one text row per picture row.
    std::vector<std::string> Art() const {
        std::vector<std::string> rows;
        for (int y = 0; y < h; y++) {
            std::string row;
            for (int x = 0; x < w; x++) row += Inked(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l == text) return true;
    return false;
}

}  // namespace tempix_test
