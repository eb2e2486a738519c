#include "steadon_deflicker.h"

#include "filter_chain.h"

namespace {

// deflicker takes planar YUV, not packed BGRA: the frames go over once,
// outside the timing, to BT.601 4:4:4 (three full planes, as the effect's
// three channels).
std::vector<AVFrame*> PlanarFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height) {
    std::vector<AVFrame*> out;
    for (const auto& bgra : frames) {
        AVFrame* f = NewPeerFrame(AV_PIX_FMT_YUV444P, width, height);
        for (int y = 0; y < height; y++) {
            const uint8_t* s = bgra.data() + static_cast<size_t>(y) * width * 4;
            uint8_t* luma = f->data[0] + y * f->linesize[0];
            uint8_t* cb = f->data[1] + y * f->linesize[1];
            uint8_t* cr = f->data[2] + y * f->linesize[2];
            for (int x = 0; x < width; x++, s += 4) {
                const int b = s[0], g = s[1], r = s[2];
                luma[x] = static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
                cb[x] = static_cast<uint8_t>(128 + (500 * b - 331 * g - 169 * r) / 1000);
                cr[x] = static_cast<uint8_t>(128 + (500 * r - 419 * g - 81 * b) / 1000);
            }
        }
        out.push_back(f);
    }
    return out;
}

}  // namespace

void RegisterSteadonPeer(const std::string& name, const std::vector<std::vector<uint8_t>>* frames, int width,
                         int height) {
    // A window of five frames, arithmetic mean; it holds frames back until
    // the window is full, so eight go through before the timing.
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
        TimeFilter(s, "deflicker", "size=5:mode=am", PlanarFrames(*frames, width, height), {1, 25}, 8);
    })
        ->Unit(benchmark::kMicrosecond);
}
