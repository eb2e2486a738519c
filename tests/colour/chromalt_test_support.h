// Shared helpers of the Chromalt tests: an effect made from the linked
// sources, pictures made pixel by pixel, and a renderer driven without a host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../support/make_picture.h"
#include "chromalt.h"
#include "chromalt_model.h"
#include "effect.h"
#include "frame_render.h"
#include "image_ref.h"

namespace chromalt_test {

struct Pixel {
    uint8_t b, g, r, a;
};

inline std::unique_ptr<avxhost::Effect> MakeChromalt() {
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewChromaltModel, nullptr, "Chromalt");
    return std::make_unique<avxhost::Effect>(plugin);
}

inline Chromalt* InstanceOf(avxhost::Effect& effect) {
    return dynamic_cast<Chromalt*>(effect.Instance());
}

using test_support::MakePicture;

inline Pixel Rgb(int r, int g, int b, int a = 255) {
    return Pixel{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                 static_cast<uint8_t>(a)};
}

inline Pixel Grey(int v, int a = 255) { return Rgb(v, v, v, a); }

// Every byte value in every channel somewhere: 64 x 64 pixels, alpha varying too.
inline avxhost::Picture AllBytes(int w = 64, int h = 64) {
    return MakePicture(w, h, [](int x, int y) {
        return Rgb((x * 4 + y) & 255, (y * 4 + x * 3) & 255, (x * 7 + y * 5) & 255, (x + y) & 255);
    });
}

// Renders frame 0 of a one-picture clip through the host with the values set by `setup`.
inline avxhost::Picture RenderWith(const avxhost::Picture& input,
                                   const std::function<void(avxhost::Effect&)>& setup,
                                   avxhost::Effect** keep = nullptr) {
    static std::unique_ptr<avxhost::Effect> last;
    last = MakeChromalt();
    last->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::vector<avxhost::Picture>{input}));
    setup(*last);
    avxhost::Picture out;
    last->Render(0, out);
    if (keep != nullptr) *keep = last.get();
    return out;
}

inline ImageRef Ref(avxhost::Picture& p) { return ImageRef(p.pixels.data(), p.width, p.height); }

inline avxBounds Whole(const avxhost::Picture& p) { return {0, 0, p.width - 1, p.height - 1}; }

}  // namespace chromalt_test
