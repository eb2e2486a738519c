#include "tempix_deinterlace.h"

#include <string>

#include "filter_chain.h"

namespace {

// The benchmark's frames as planar green, blue, red (the filters do not take
// packed BGRA); the conversion is done once, outside the timing.
std::vector<AVFrame*> PlanarFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                                   bool bottomFirst) {
    std::vector<AVFrame*> out;
    for (const auto& bgra : frames) {
        AVFrame* f = NewPeerFrame(AV_PIX_FMT_GBRP, width, height);
        f->interlaced_frame = 1;
        f->top_field_first = bottomFirst ? 0 : 1;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
                f->data[0][y * f->linesize[0] + x] = p[1];
                f->data[1][y * f->linesize[1] + x] = p[0];
                f->data[2][y * f->linesize[2] + x] = p[2];
            }
        out.push_back(f);
    }
    return out;
}

}  // namespace

void RegisterTempixPeers(const std::vector<std::vector<uint8_t>>* frames, int width, int height,
                         bool bottomFirst) {
    // One output frame per input frame, as the effect renders one frame.
    const std::string parity = bottomFirst ? "bff" : "tff";
    benchmark::RegisterBenchmark("peer/w3fdif", [=](benchmark::State& s) {
        // The filters look one frame ahead: the pipe is filled first.
        TimeFilter(s, "w3fdif", "mode=frame:parity=" + parity, PlanarFrames(*frames, width, height, bottomFirst),
                   {1001, 30000}, 3);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("peer/bwdif", [=](benchmark::State& s) {
        TimeFilter(s, "bwdif", "mode=send_frame:parity=" + parity, PlanarFrames(*frames, width, height, bottomFirst),
                   {1001, 30000}, 3);
    })->Unit(benchmark::kMicrosecond);
}
