// Shared helpers of the Specklo tests: an effect made from the linked
// sources, clips whose pixels say which frame, row and column they are, and
// the pixel checks the tests make.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "../support/make_picture.h"
#include "effect.h"
#include "specklo.h"
#include "specklo_model.h"

namespace specklo_test {

using avxhost::Value;

inline std::unique_ptr<avxhost::Effect> MakeSpecklo() {
    auto plugin = avxhost::Plugin::FromEntryPoints(SpeckloModelCount, NewSpeckloModel, nullptr, "Specklo");
    return std::make_unique<avxhost::Effect>(plugin);
}

inline Specklo* InstanceOf(avxhost::Effect& effect) { return dynamic_cast<Specklo*>(effect.Instance()); }

struct Pixel {
    uint8_t b, g, r, a;
    bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r) << ", a " << int(p.a) << ")";
}

inline Pixel At(const avxhost::Picture& p, int x, int y) {
    const uint8_t* d = p.Pixel(x, y);
    return Pixel{d[0], d[1], d[2], d[3]};
}

using test_support::MakePicture;

// Frame n, row y, column x: blue 50 + 5 n, green 7 y, red 6 x (a 40 x 32
// picture keeps every value below 256).
inline Pixel Encoded(int n, int x, int y) {
    return Pixel{static_cast<uint8_t>(50 + 5 * n), static_cast<uint8_t>(7 * y), static_cast<uint8_t>(6 * x), 255};
}

inline std::shared_ptr<avxhost::MemoryClip> EncodedClip(int frames, int w = 40, int h = 32, int first = 0) {
    std::vector<avxhost::Picture> pictures;
    for (int n = 0; n < frames; n++)
        pictures.push_back(MakePicture(w, h, [n, first](int x, int y) { return Encoded(first + n, x, y); }));
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures));
}

inline Pixel Inverted(Pixel p) {
    return Pixel{static_cast<uint8_t>(255 - p.b), static_cast<uint8_t>(255 - p.g), static_cast<uint8_t>(255 - p.r), p.a};
}

// The target used unless a test says otherwise: fractions that are exact in
// binary, so that on a 40 x 32 picture it is columns 10 .. 29, rows 8 .. 23.
constexpr double kTarget[4] = {-0.25, -0.25, 0.25, 0.25};
constexpr int kLeft = 10, kRight = 30, kTop = 8, kBottom = 24;

inline bool InTarget(int x, int y) { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; }

// An effect on an encoded clip of `frames` frames (both inputs), with a
// hard rectangular target, keys at 0, at the given frames and at 1; every
// key not at 0 or 1 has Bypass off.
struct Keyed {
    std::unique_ptr<avxhost::Effect> fx;
    std::vector<double> keys;
    int frames = 0;
};

inline Keyed KeyedEffect(int frames, const std::vector<int>& keyedFrames, int source) {
    Keyed s;
    s.fx = MakeSpecklo();
    s.frames = frames;
    auto clip = EncodedClip(frames);
    s.fx->AttachClip("input1", clip);
    s.fx->AttachClip("input2", clip);
    s.keys.push_back(0.0);
    for (int f : keyedFrames) s.keys.push_back(static_cast<double>(f) / (frames - 1));
    s.keys.push_back(1.0);
    s.fx->SetKeyframes(s.keys);
    s.fx->SetValue("target", Value::Rect(kTarget[0], kTarget[1], kTarget[2], kTarget[3]));
    s.fx->SetValue("ellipse", Value::Flag(false));
    s.fx->SetValue("source", Value::List(source));
    for (size_t k = 1; k + 1 < s.keys.size(); k++) s.fx->SetValueAt("bypass", static_cast<int>(k), Value::Flag(false));
    return s;
}

inline avxhost::Picture Render(avxhost::Effect& fx, int frame) {
    avxhost::Picture out;
    fx.Render(frame, out);
    return out;
}

// Compares a rendered frame with what each pixel should be; stops at the
// first difference.
inline ::testing::AssertionResult Matches(const avxhost::Picture& out,
                                          const std::function<Pixel(int, int)>& want) {
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++)
            if (!(At(out, x, y) == want(x, y)))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << At(out, x, y) << ", expected " << want(x, y);
    return ::testing::AssertionSuccess();
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l == text) return true;
    return false;
}

}  // namespace specklo_test
