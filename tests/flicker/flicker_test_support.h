// Shared helpers of the Steadon and Quiverel tests: effects made from the
// linked sources, pictures painted by a function, and the reference record
// as a project would hold it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../support/make_picture.h"
#include "effect.h"
#include "flicker_models.h"
#include "quiverel.h"
#include "steadon.h"

namespace flicker_test {

inline std::shared_ptr<avxhost::Plugin> LinkedPlugin() {
    return avxhost::Plugin::FromEntryPoints(FlickerModelCount, NewFlickerModel, nullptr, "Steadon");
}
inline std::unique_ptr<avxhost::Effect> MakeSteadon() { return std::make_unique<avxhost::Effect>(LinkedPlugin(), 1); }
inline std::unique_ptr<avxhost::Effect> MakeQuiverel() { return std::make_unique<avxhost::Effect>(LinkedPlugin(), 0); }

inline Steadon* SteadonOf(avxhost::Effect& fx) { return dynamic_cast<Steadon*>(fx.Instance()); }
inline Quiverel* QuiverelOf(avxhost::Effect& fx) { return dynamic_cast<Quiverel*>(fx.Instance()); }

struct Pixel {
    uint8_t r, g, b, a;
};
inline Pixel Grey(int v, int a = 255) {
    return Pixel{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(a)};
}
inline bool operator==(const Pixel& x, const Pixel& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

using test_support::MakePicture;

inline Pixel At(const avxhost::Picture& p, int x, int y) {
    const uint8_t* s = p.Pixel(x, y);
    return Pixel{s[2], s[1], s[0], s[3]};
}

inline std::shared_ptr<avxhost::MemoryClip> ClipOf(std::vector<avxhost::Picture> frames) {
    return std::make_shared<avxhost::MemoryClip>(std::move(frames));
}

// A stored block: the text and, unless told otherwise, its zero byte.
inline std::vector<uint8_t> Record(const std::string& text, bool zero = true) {
    std::vector<uint8_t> block(text.begin(), text.end());
    if (zero) block.push_back(0);
    return block;
}

inline int CountOf(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
}

const char* const kNoReference =
    "Steadon: No reference set.\nPress the 'Effect Options' button in top left corner of Effect Editor\n"
    "to set the reference values for all zones.\n";

}  // namespace flicker_test
