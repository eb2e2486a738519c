// Shared helpers of the Gratix tests: packed pictures made in code, the
// accumulator set up as the effect sets it, and the effect linked in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effect.h"
#include "sfxwaveform.h"
#include "wavefx.h"

namespace gratix_test {

struct Rgb {
    int r, g, b;
};

// A packed blue, green, red, alpha picture.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Frame(int w, int h, Rgb fill = {0, 0, 0}) : w(w), h(h), px(static_cast<size_t>(w) * h * 4, 255) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) Set(x, y, fill);
    }
    uint8_t* At(int x, int y) { return px.data() + (static_cast<size_t>(y) * w + x) * 4; }
    const uint8_t* At(int x, int y) const { return px.data() + (static_cast<size_t>(y) * w + x) * 4; }
    void Set(int x, int y, Rgb c) {
        uint8_t* p = At(x, y);
        p[0] = static_cast<uint8_t>(c.b);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.r);
    }
    Rgb Get(int x, int y) const {
        const uint8_t* p = At(x, y);
        return {p[2], p[1], p[0]};
    }
};

// An accumulator for RGB pictures in the host's byte order, with the
// effect's colours, matrix and unit, full blend (gain 1) and no graticule.
inline void SetUpRGB(sfxWaveform<unsigned char>& acc) {
    acc.SetColorSpace(sfxColorspaceRGB);
    acc.SetComponentType(sfxComponentSD);
    acc.SetUnit(255);
    const int colours[6][3] = {{0, 255, 0}, {255, 127, 0}, {0, 255, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}};
    for (int i = 0; i < 6; i++)
        acc.Colour(i).SetRGB(static_cast<unsigned char>(colours[i][0]), static_cast<unsigned char>(colours[i][1]),
                             static_cast<unsigned char>(colours[i][2]));
    acc.SetChannelMap(2, 1, 0, 3, 1, 3, 0, 2);
    acc.SetGain(1.0f);
    acc.SetGraticuleBrightness(0.0f);
    acc.SetVideoStandard(-1);
    acc.SetField(sfxProgressive);
}

inline bool IsTrace(Rgb c) { return c.r < 60 && c.g > 60 && c.b < 60; }

inline std::unique_ptr<avxhost::Effect> MakeGratix() {
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewWaveFXModel, nullptr, "Gratix");
    return std::make_unique<avxhost::Effect>(plugin);
}

inline avxhost::Picture ToPicture(const Frame& f) {
    avxhost::Picture p(f.w, f.h);
    p.pixels = f.px;
    return p;
}

inline Rgb PixelOf(const avxhost::Picture& p, int x, int y) {
    const uint8_t* d = p.Pixel(x, y);
    return {d[2], d[1], d[0]};
}

// A clip of `frames` copies of one picture; fieldOrder 0 makes it interlaced.
inline std::shared_ptr<avxhost::MemoryClip> StillClip(const Frame& f, int frames = 1, int fieldOrder = -1) {
    std::vector<avxhost::Picture> pictures;
    for (int i = 0; i < frames; i++) pictures.push_back(ToPicture(f));
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures), avxhost::Rational{25, 1}, fieldOrder);
}

}  // namespace gratix_test
