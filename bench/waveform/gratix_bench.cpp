// One output frame of Gratix for each display at 720x486 and 1920x1080, full
// frame and the default quad, against a plain copy of a frame (the floor)
// and FFmpeg's waveform, vectorscope and histogram on the same frame.
// Progressive material: one Execute per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect.h"
#include "ratios.h"
#include "wavefx.h"
#ifdef FFMPEG_PEERS
#include "gratix_scopes.h"
#endif

namespace {

// The name forms the last part of every case name that main registers and PrintRatios looks up.
struct Size {
    const char* name;
    int width, height;
};
const Size kSizes[] = {{"720x486", 720, 486}, {"1920x1080", 1920, 1080}};

// Smooth colour gradients with fine texture and a saturated box: every
// display has something to show, as on real pictures.
std::vector<uint8_t> MakeFrame(int w, int h) {
    std::vector<uint8_t> f(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = f.data() + (static_cast<size_t>(y) * w + x) * 4;
            const bool box = x > w / 8 && x < w / 3 && y > h / 6 && y < h / 2;
            const int texture = ((x * 7 + y * 13) ^ (x * y)) & 15;
            p[0] = static_cast<uint8_t>(box ? 30 : (40 + 160 * y / h + texture) & 255);
            p[1] = static_cast<uint8_t>(box ? 40 : (20 + 200 * x / w + texture) & 255);
            p[2] = static_cast<uint8_t>(box ? 220 : (200 - 150 * (x + y) / (w + h) + texture) & 255);
            p[3] = 255;
        }
    return f;
}

// Both frames are built together on the first call and then shared by every benchmark. size is 0
// or 1, an index into kSizes.
const std::vector<uint8_t>& Frame(int size) {
    static std::vector<uint8_t> frames[2] = {MakeFrame(kSizes[0].width, kSizes[0].height),
                                             MakeFrame(kSizes[1].width, kSizes[1].height)};
    return frames[size];
}

// The floor is one memcpy of the frame's bytes. ClobberMemory stops the copy from being dropped as
// unused work.
void BM_Copy(benchmark::State& state, int size) {
    const std::vector<uint8_t>& in = Frame(size);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// display 0..6 full frame; -1 the default quad.
void BM_Gratix(benchmark::State& state, int size, int display) {
    const Size& s = kSizes[size];
    // The effect is fed a one-picture memory clip that holds a copy of the shared frame, so each
    // case renders the same bytes.
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewWaveFXModel, nullptr, "Gratix");
    avxhost::Effect fx(plugin);
    avxhost::Picture picture(s.width, s.height);
    picture.pixels = Frame(size);
    std::vector<avxhost::Picture> pictures{picture};
    fx.AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(pictures)));
    // For a single display the quad is switched off and method0 picks the display. With -1 the
    // effect keeps its own settings, which give the default quad.
    if (display >= 0) {
        fx.SetValue("quadenable", avxhost::Value::Flag(false));
        fx.SetValue("method0", avxhost::Value::List(display));
    }
    avxhost::Picture out;
    for (auto _ : state) {
        // Frame 0 is rendered on every iteration. out keeps the last picture for the fingerprint
        // below.
        fx.Render(0, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    // A fingerprint of the picture, so that a change of bytes shows in the listing.
    uint64_t hash = 1469598103934665603ull;
    // FNV-1a over every output byte, reduced modulo 1000000007 so the double counter holds the
    // value exactly.
    for (uint8_t b : out.pixels) hash = (hash ^ b) * 1099511628211ull;
    state.counters["fnv"] = static_cast<double>(hash % 1000000007ull);
}

// Indexed by the display number given to BM_Gratix and method0. kPeerOf pairs with this array
// index for index, so both must keep the same order and the seven entries that the loops count on.
const char* const kDisplays[] = {"y_waveform", "yc_waveform", "vectorscope", "rgb_parade",
                                 "rgb_histogram", "ycbcr_parade", "ycbcr_histogram"};
// The FFmpeg scope doing the closest job to each display.
const char* const kPeerOf[] = {"waveform-luma", "waveform-flat", "vectorscope", "waveform-parade",
                               "histogram", "waveform-parade", "histogram"};

// A missing copy time prints 0.00, a missing peer drops the peer column, and a display that did
// not run prints no line.
void PrintRatios(const RatioReporter& r) {
    std::printf("\nCPU time ratios (below 1.00: faster than FFmpeg's scope for the same job)\n");
    for (const Size& s : kSizes) {
        const std::string size = s.name;
        const double copy = r.Time("copy/" + size);
        for (int d = 0; d < 7; d++) {
            const double mine = r.Time(std::string("gratix/") + kDisplays[d] + "/" + size);
            const double peer = r.Time(std::string("peer/") + kPeerOf[d] + "/" + size);
            if (mine <= 0) continue;
            std::printf("  %-10s %-16s %8.2f x copy", s.name, kDisplays[d], copy > 0 ? mine / copy : 0.0);
            if (peer > 0) std::printf("   %5.2f x %s", mine / peer, kPeerOf[d]);
            std::printf("\n");
        }
        // The quad is set against the sum of three peer scopes. For example, a 6 ms quad over 2 +
        // 1 + 1 ms prints 1.50.
        const double quad = r.Time("gratix/quad/" + size);
        const double peers = r.Time("peer/waveform-luma/" + size) + r.Time("peer/waveform-flat/" + size) +
                             r.Time("peer/vectorscope/" + size);
        if (quad > 0) {
            std::printf("  %-10s %-16s %8.2f x copy", s.name, "quad", copy > 0 ? quad / copy : 0.0);
            if (peers > 0) std::printf("   %5.2f x waveform-luma + waveform-flat + vectorscope", quad / peers);
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The registered names are the keys that PrintRatios looks up, so the "copy/", "gratix/" and
    // "peer/" prefixes and the size names must match on both sides.
    for (int size = 0; size < 2; size++) {
        const std::string name = kSizes[size].name;
        benchmark::RegisterBenchmark(("copy/" + name).c_str(), BM_Copy, size)->Unit(benchmark::kMillisecond);
        for (int d = 0; d < 7; d++)
            benchmark::RegisterBenchmark(("gratix/" + std::string(kDisplays[d]) + "/" + name).c_str(), BM_Gratix, size, d)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("gratix/quad/" + name).c_str(), BM_Gratix, size, -1)->Unit(benchmark::kMillisecond);
#ifdef FFMPEG_PEERS
        // Without FFMPEG_PEERS the peer times read 0, and only the ratios to copy are printed.
        RegisterGratixPeers(&Frame(size), kSizes[size].width, kSizes[size].height, name);
#endif
    }
    RatioReporter reporter;
    // Three repetitions unless the command line sets its own. PrintRatios must come after this
    // call, once the times are kept.
    RunBenchmarks(argc, argv, 3, &reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
