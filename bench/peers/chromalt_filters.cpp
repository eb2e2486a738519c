/*
 * Registers three FFmpeg colour-filter benchmarks on shared BGRA frames. Each run copies the
 * frames into new AVFrames through PeerFrames, and TimeFilter times the filter over them and then
 * frees them. The vector behind the frames pointer is read only while a benchmark runs, so it must
 * outlive the run.
 */
#include "chromalt_filters.h"

#include <cstring>
#include <string>

#include "filter_chain.h"

namespace {

// The frames as the filters take them: packed BGRA, as the effect reads them.
std::vector<AVFrame*> PeerFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height) {
    std::vector<AVFrame*> out;
    for (const auto& bgra : frames) {
        AVFrame* f = NewPeerFrame(AV_PIX_FMT_BGRA, width, height);
        // Copies row by row because the frame's linesize can be wider than width * 4, while the
        // source rows are tightly packed.
        for (int y = 0; y < height; y++)
            std::memcpy(f->data[0] + static_cast<size_t>(y) * f->linesize[0],
                        bgra.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
        out.push_back(f);
    }
    return out;
}

}  // namespace

void RegisterChromaltPeers(const std::vector<std::vector<uint8_t>>* frames, int width, int height) {
    struct Peer {
        const char* name;
        const char* filter;
        const char* options;
    };
    static const Peer peers[] = {
        {"peer/lutrgb", "lutrgb", "r=val*1.1:g=val:b=val*0.9"},
        {"peer/colorlevels", "colorlevels", "rimin=0.06:gimin=0.06:bimin=0.06:romax=0.92:gomax=0.92:bomax=0.92"},
        {"peer/colorbalance", "colorbalance", "rs=0.1:gm=-0.05:bh=0.1:pl=1"},
    };
    for (const Peer& p : peers)
        benchmark::RegisterBenchmark(p.name, [=](benchmark::State& s) {
            TimeFilter(s, p.filter, p.options, PeerFrames(*frames, width, height));
        })->Unit(benchmark::kMicrosecond);
}
