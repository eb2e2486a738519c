#include "specklo_delogo.h"

#include <cstdio>

#include "filter_chain.h"

namespace {

// delogo takes planar YUV, not packed BGRA: the frames go over once, outside
// the timing, at full resolution in all three planes (three bytes a pixel
// against the effect's four). The planes take the blue, green and red bytes
// as they are; the filter's work does not depend on what they hold.
std::vector<AVFrame*> PlanarFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height) {
    std::vector<AVFrame*> out;
    for (const auto& bgra : frames) {
        AVFrame* f = NewPeerFrame(AV_PIX_FMT_YUV444P, width, height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
                for (int c = 0; c < 3; c++) f->data[c][y * f->linesize[c] + x] = p[c];
            }
        out.push_back(f);
    }
    return out;
}

}  // namespace

void RegisterSpeckloPeer(const std::string& name, const std::vector<std::vector<uint8_t>>* frames, int width,
                         int height, int x, int y, int w, int h) {
    char options[128];
    std::snprintf(options, sizeof options, "x=%d:y=%d:w=%d:h=%d", x, y, w, h);
    const std::string o = options;
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
        TimeFilter(s, "delogo", o, PlanarFrames(*frames, width, height));
    })
        ->Unit(benchmark::kMicrosecond);
}
