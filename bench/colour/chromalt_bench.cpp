// One 1920x1080 frame of Chromalt on each path (the per-channel table, the
// colour cube, the full per-pixel correction with a mask), against a plain
// copy of the frame (the floor) and FFmpeg's lutrgb, colorlevels and
// colorbalance on the same frames.
//
// Each iteration renders the next frame number, so the full path converts
// its Input afresh every time, as in playback.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame_render.h"
#include "ratios.h"
#ifdef FFMPEG_PEERS
#include "chromalt_filters.h"
#endif

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 4;

// Colour ramps with a band of skin-like orange the mask picks, and grain of
// +-6 codes in every channel as a camera gives it: few colours repeat.
std::vector<std::vector<uint8_t>> MakeFrames() {
    std::vector<std::vector<uint8_t>> frames;
    uint32_t seed = 12345;
    auto grain = [&seed](int v) {
        seed = seed * 1664525u + 1013904223u;
        const int g = v + static_cast<int>((seed >> 24) % 13) - 6;
        return static_cast<uint8_t>(g < 0 ? 0 : (g > 255 ? 255 : g));
    };
    for (int n = 0; n < kFrames; n++) {
        std::vector<uint8_t> f(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                uint8_t* p = f.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
                const bool band = y >= 400 + 10 * n && y < 640 + 10 * n;
                p[0] = grain(band ? 90 + (x & 15) : (x / 8 + n) & 0xff);
                p[1] = grain(band ? 140 : (y / 4) & 0xff);
                p[2] = grain(band ? 220 : ((x + y) / 12) & 0xff);
                p[3] = 255;
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

const std::vector<std::vector<uint8_t>>& Frames() {
    static const std::vector<std::vector<uint8_t>> frames = MakeFrames();
    return frames;
}

// The floor: the same frames, in the same turn, copied as they are.
void BM_CopyFrame(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>>& inputs = Frames();
    std::vector<uint8_t> out(inputs[0].size());
    size_t frame = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& in = inputs[frame++ % inputs.size()];
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame)->Name("copy")->Unit(benchmark::kMicrosecond);

ChromaltParams PerChannel() {
    ChromaltParams p;
    p.rgbLiftEnable = p.rgbGammaEnable = p.rgbGainEnable = true;
    p.liftB = 4;
    p.gammaR = -10;
    p.gainR = 110;
    p.gainB = 90;
    return p;
}

ChromaltParams Cube() {
    ChromaltParams p = PerChannel();
    p.lumaEnable = p.chromaEnable = p.legalizeEnable = true;
    p.lumaGamma = 10;
    p.hue = 8;
    p.sat = 15;
    p.whiteClip = 100;
    p.blackClip = 0;
    return p;
}

ChromaltParams FullWithMask() {
    ChromaltParams p = Cube();
    p.source[0].enable = true;
    p.source[0].color[0] = 220 / 255.0;
    p.source[0].color[1] = 140 / 255.0;
    p.source[0].color[2] = 100 / 255.0;
    p.sourceChromaRange = 10;
    p.tolerance = 10;
    p.doReplace = true;
    p.targetHue = -10;
    p.targetSat = -20;
    return p;
}

void Render(benchmark::State& state, ChromaltParams params, ChromaltPath expected) {
    std::vector<std::vector<uint8_t>> inputs = Frames();
    std::vector<uint8_t> out(inputs[0].size());
    ChromaltFrameRenderer renderer;
    const avxBounds bounds = {0, 0, kWidth - 1, kHeight - 1};
    int32_t frame = 0;
    for (auto _ : state) {
        std::vector<uint8_t>& in = inputs[static_cast<size_t>(frame) % inputs.size()];
        renderer.Render(params, false, ImageRef(in.data(), kWidth, kHeight), ImageRef(),
                        ImageRef(out.data(), kWidth, kHeight), bounds, frame, avxFieldBoth);
        frame++;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (renderer.LastPath() != expected) state.SkipWithError("the settings took another path");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("chromalt/per-channel", Render, PerChannel(), ChromaltPath::PerChannel)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("chromalt/cube", Render, Cube(), ChromaltPath::Cube)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("chromalt/full-mask", Render, FullWithMask(), ChromaltPath::Full)
        ->Unit(benchmark::kMicrosecond);
#ifdef FFMPEG_PEERS
    RegisterChromaltPeers(&Frames(), kWidth, kHeight);
#endif
    RatioReporter reporter;
    RunBenchmarks(argc, argv, 5, &reporter);
    std::printf("\nOne 1920x1080 frame, ratios of CPU time (medians):\n");
    PrintRatio(reporter, "chromalt/per-channel", "copy", "(goal: at most 2)");
    PrintRatio(reporter, "chromalt/per-channel", "peer/lutrgb", "(goal: at most 1)");
    PrintRatio(reporter, "peer/lutrgb", "copy", "");
    PrintRatio(reporter, "peer/colorlevels", "copy", "");
    PrintRatio(reporter, "chromalt/cube", "copy", "(goal: at most 4)");
    PrintRatio(reporter, "chromalt/full-mask", "copy", "");
    PrintRatio(reporter, "chromalt/full-mask", "peer/colorbalance", "(goal: at most 1)");
    PrintRatio(reporter, "peer/colorbalance", "copy", "");
    benchmark::Shutdown();
    return 0;
}
