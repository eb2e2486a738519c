// Time per frame of the main Tempix and resampling cases, for the record: the
// same program runs under Wine (built into build-win32/bin) and natively, so
// the two builds' figures sit side by side. Not a test: nothing is asserted.
//   frame_times PATH/TO/Tempix.avx [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "effect.h"
#include "zoom.h"

namespace {

// Makes a repeatable 4-byte-per-pixel image with alpha 255: a slope in x and y plus 4 bits of
// generator noise. Each step of seed raises the level by 9, so consecutive frames differ.
std::vector<uint8_t> Busy(int width, int height, int seed) {
    std::vector<uint8_t> p(size_t(width) * height * 4);
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (size_t i = 0; i < p.size(); i++) {
        noise = noise * 1103515245u + 12345u;
        const size_t x = (i / 4) % width, y = (i / 4) / width;
        p[i] = i % 4 == 3 ? 255 : uint8_t((x / 3 + y / 2 + seed * 9 + ((noise >> 16) & 15)) & 255);
    }
    return p;
}

// Median milliseconds of `repeats` runs of `body`.
double Median(int repeats, const std::function<void()>& body) {
    std::vector<double> ms;
    // The warm-up run is not timed.
    body();  // warm: caches, first-render work
    for (int r = 0; r < repeats; r++) {
        const auto start = std::chrono::steady_clock::now();
        body();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // The upper middle value is taken, so an even count gives the larger of the two middle times.
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: frame_times PATH/TO/Tempix.avx [repeats]\n");
        return 2;
    }
    // Defaults to 15 timed runs per case.
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 15;
    struct Mode {
        const char* name;
        int deinterlace;
    };
    // The numbers are list indices of the "deinterlace" parameter.
    const Mode modes[] = {{"tempix/none", 0}, {"tempix/interpolated", 2}, {"tempix/adaptive", 3}};
    for (const Mode& m : modes) {
        // Each mode gets a fresh effect and clip, so no state from the previous mode carries over.
        avxhost::Effect fx(avxhost::Plugin::Load(argv[1]));
        std::vector<avxhost::Picture> frames;
        for (int n = 0; n < 8; n++) {
            avxhost::Picture p(720, 486);
            p.pixels = Busy(720, 486, n);
            frames.push_back(std::move(p));
        }
        fx.AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(frames)));
        avxhost::Timeline t;
        t.videoType = avxVideo525;
        t.fieldMode = avxFieldModeFields;
        t.dominance = avxFieldEven;
        fx.SetTimeline(t);
        fx.SetValue("speed", avxhost::Value::Number(40));
        fx.SetValue("deinterlace", avxhost::Value::List(m.deinterlace));
        avxhost::Picture out;
        const double ms = Median(repeats, [&] {
            // Renders frame 3 of 8 each time. The console is cleared inside the timed body, so its
            // cost is counted in every run.
            fx.Render(3, out);
            fx.ClearConsole();
        });
        std::printf("%-40s %8.3f ms/frame (720x486, 40 %%)\n", m.name, ms);
    }
    struct ZoomCase {
        const char* name;
        int sw, sh, dw, dh, mode;
    };
    // The last number is the resampling mode passed to zoom_rect: 2 for the triangle cases, 1 for
    // the Catmull-Rom ones.
    const ZoomCase zooms[] = {{"zoom/rgba/1920x1080_to_1280x720/triangle", 1920, 1080, 1280, 720, 2},
                              {"zoom/rgba/1920x1080_to_1280x720/catrom", 1920, 1080, 1280, 720, 1},
                              {"zoom/rgba/720x486_to_1920x1080/catrom", 720, 486, 1920, 1080, 1}};
    for (const ZoomCase& c : zooms) {
        std::vector<uint8_t> src = Busy(c.sw, c.sh, 1), dst(size_t(c.dw) * c.dh * 4);
        // Images are described by pixel pointer, 0, width, height and row stride in bytes (width x
        // 4).
        ZoomImage in = {src.data(), 0, c.sw, c.sh, c.sw * 4};
        ZoomImage outImage = {dst.data(), 0, c.dw, c.dh, c.dw * 4};
        // The shift 0.5 x s - 0.5 maps pixel centres onto pixel centres under scale s; for 1920 to
        // 1280, sx is 0.667 and the shift is -0.167.
        const double sx = double(c.dw) / c.sw, sy = double(c.dh) / c.sh;
        // These rectangles give the height before the width, covering each whole image.
        const ZoomRect srcRect = {0, 0, c.sh, c.sw}, dstRect = {0, 0, c.dh, c.dw};
        const double ms = Median(repeats, [&] {
            zoom_rect(&in, &srcRect, &outImage, &dstRect, sx, sy, 0.5 * sx - 0.5, 0.5 * sy - 0.5, c.mode);
        });
        std::printf("%-40s %8.3f ms/frame\n", c.name, ms);
    }
    return 0;
}
