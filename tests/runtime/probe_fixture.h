// Shared set-up for the runtime tests: the probe plug-in and pictures made in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect.h"

namespace probe {

// Frame n of a clip: every byte tells its frame, row, column and channel apart.
inline avxhost::Picture Numbered(int w, int h, int n) {
    avxhost::Picture p(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* px = p.Pixel(x, y);
            px[0] = static_cast<uint8_t>(n * 40 + x);
            px[1] = static_cast<uint8_t>(y * 10);
            px[2] = static_cast<uint8_t>(100 + n);
            px[3] = 255;
        }
    return p;
}

inline std::shared_ptr<avxhost::MemoryClip> NumberedClip(int w, int h, int frames) {
    std::vector<avxhost::Picture> pictures;
    for (int n = 0; n < frames; n++) pictures.push_back(Numbered(w, h, n));
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures), avxhost::Rational{25, 1});
}

inline std::shared_ptr<avxhost::Plugin> LoadProbe() { return avxhost::Plugin::Load(PROBE_PLUGIN); }

// A probe effect with a numbered clip on its input.
inline std::unique_ptr<avxhost::Effect> MakeProbe(int w = 6, int h = 5, int frames = 5) {
    auto effect = std::make_unique<avxhost::Effect>(LoadProbe(), 0);
    effect->AttachClip("input", NumberedClip(w, h, frames));
    return effect;
}

// The console entries that start with a prefix.
inline std::vector<std::string> Lines(const avxhost::Effect& e, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : e.Console())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

}  // namespace probe
