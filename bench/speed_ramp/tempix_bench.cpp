// One output frame of Tempix at 720x486 interlaced (bottom field first), in
// each deinterlace mode and with strobe blending, against a plain copy of a
// frame (the floor) and FFmpeg's w3fdif and bwdif on the same frames.
//
// Every field is taken from the other parity ("Swap Input Fields") so that
// each rendered field goes through the deinterlace step: the worst case.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect.h"
#include "ratios.h"
#include "tempix_model.h"
#ifdef FFMPEG_PEERS
#include "tempix_deinterlace.h"
#endif

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 486;
constexpr int kFrames = 8;

// A still textured background with a box moving 12 pixels a frame: some
// motion, mostly still, as the adaptive step is meant for.
std::vector<std::vector<uint8_t>> MakeFrames() {
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < kFrames; n++) {
        std::vector<uint8_t> f(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                uint8_t* p = f.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
                bool box = x >= 100 + 12 * n && x < 260 + 12 * n && y >= 180 && y < 300;
                p[0] = static_cast<uint8_t>(box ? 40 : (x * 3 + y) & 0xff);
                p[1] = static_cast<uint8_t>(box ? 220 : (y * 5) & 0xff);
                p[2] = static_cast<uint8_t>(box ? 90 : ((x ^ y) * 7) & 0xff);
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

std::shared_ptr<avxhost::MemoryClip> Clip() {
    std::vector<avxhost::Picture> pictures;
    for (const auto& f : Frames()) {
        avxhost::Picture p(kWidth, kHeight);
        std::memcpy(p.pixels.data(), f.data(), f.size());
        pictures.push_back(std::move(p));
    }
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures), avxhost::Rational{30000, 1001}, 1);
}

void BM_CopyFrame(benchmark::State& state) {
    const std::vector<uint8_t>& in = Frames()[3];
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame)->Name("copy")->Unit(benchmark::kMicrosecond);

// An effect that leaves the output as the host hands it over: what the host
// itself costs per frame (fetching the pass's pictures, weaving the fields),
// which every Tempix figure includes.
class EmptyInstance : public avxInstance_v1 {};
class EmptyModel : public avxModel_v1 {
public:
    avxInstance_v1* NewInstance() override { return new EmptyInstance(); }
    bool DefineEffect() override {
        AddFormat(0, 8, nullptr, 6);
        AddInput(1, "Input", "input", 0);
        AddOutput(0, "Output", "output", 0);
        return true;
    }
};
avxModel_v1* NewEmptyModel(int32_t) { return new EmptyModel(); }

void BM_HostOnly(benchmark::State& state) {
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewEmptyModel, nullptr, "empty");
    avxhost::Effect fx(plugin);
    fx.AttachClip("input", Clip());
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldEven;
    fx.SetTimeline(t);
    avxhost::Picture out;
    for (auto _ : state) {
        fx.Render(3, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
BENCHMARK(BM_HostOnly)->Name("host/empty-effect")->Unit(benchmark::kMicrosecond);

struct Mode {
    const char* name;
    int deinterlace;
    bool enhance;
    bool strobeBlend;
};

void RenderMode(benchmark::State& state, Mode mode) {
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewTempixModel, nullptr, "Tempix");
    avxhost::Effect fx(plugin);
    fx.AttachClip("input", Clip());
    avxhost::Timeline t;
    t.videoType = avxVideo525;
    t.fieldMode = avxFieldModeFields;
    t.dominance = avxFieldEven;
    fx.SetTimeline(t);
    fx.SetValue("deinterlace", avxhost::Value::List(mode.deinterlace));
    fx.SetValue("enhance", avxhost::Value::Flag(mode.enhance));
    fx.SetValue("reverseFields", avxhost::Value::Flag(true));
    if (mode.strobeBlend) {
        fx.SetValue("strobe", avxhost::Value::Number(4));
        fx.SetValue("blending", avxhost::Value::Flag(true));
    }
    avxhost::Picture out;
    for (auto _ : state) {
        fx.Render(3, out);
        fx.ClearConsole();
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

const Mode kModes[] = {
    {"tempix/none", 0, false, false},
    {"tempix/tapesim", 1, false, false},
    {"tempix/interpolated", 2, false, false},
    {"tempix/interpolated+enhancement", 2, true, false},
    {"tempix/adaptive", 3, false, false},
    {"tempix/strobe-blend", 2, false, true},
};

// The same with the host's own share taken out of the Tempix figure.
void PrintEffectRatio(const RatioReporter& r, const char* what, const char* over) {
    PrintRatio(r, what, over, "", "host/empty-effect");
}

}  // namespace

int main(int argc, char** argv) {
    for (const Mode& m : kModes)
        benchmark::RegisterBenchmark(m.name, RenderMode, m)->Unit(benchmark::kMicrosecond);
#ifdef FFMPEG_PEERS
    RegisterTempixPeers(&Frames(), kWidth, kHeight, true);
#endif
    RatioReporter reporter;
    RunBenchmarks(argc, argv, 5, &reporter);
    std::printf("\nOne 720x486 frame, ratios of CPU time (medians):\n");
    PrintRatio(reporter, "host/empty-effect", "copy", "");
    for (const Mode& m : kModes) PrintRatio(reporter, m.name, "copy", "");
    PrintRatio(reporter, "tempix/interpolated", "peer/w3fdif", "(goal: at most 1)");
    PrintRatio(reporter, "tempix/interpolated+enhancement", "peer/w3fdif", "(goal: at most 1)");
    PrintRatio(reporter, "tempix/adaptive", "peer/bwdif", "(goal: at most 2)");
    PrintEffectRatio(reporter, "tempix/interpolated", "peer/w3fdif");
    PrintEffectRatio(reporter, "tempix/interpolated+enhancement", "peer/w3fdif");
    PrintEffectRatio(reporter, "tempix/adaptive", "peer/bwdif");
    PrintRatio(reporter, "overlay/720x486-still", "copy", "(the speed graph redrawn)");
    PrintRatio(reporter, "overlay/720x486-scrub", "copy", "(a new source frame each draw)");
    benchmark::Shutdown();
    return 0;
}
