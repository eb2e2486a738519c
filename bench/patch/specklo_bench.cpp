// One output frame of Specklo, rendered in sequence as a restoration pass
// renders it: a frame with no key on it, and a frame keyed with a 200 x 150
// patch from the cache (the previous frame) and from the current picture,
// feathered (the default ellipse, feather 20) and hard (a rectangle). Beside
// them a plain copy of a frame (the floor), what the host itself costs per
// frame, and FFmpeg's delogo over the same area of the same frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect.h"
#include "ratios.h"
#include "specklo.h"
#include "specklo_model.h"
#ifdef FFMPEG_PEERS
#include "specklo_delogo.h"
#endif

namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{1920, 1080}, {720, 486}};
constexpr int kLength = 200;  // frames in the timeline
constexpr int kPatchW = 200, kPatchH = 150;

// Two textured frames with a box that moves between them.
std::vector<std::vector<uint8_t>> MakeFrames(Size s) {
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < 2; n++) {
        std::vector<uint8_t> f(static_cast<size_t>(s.width) * s.height * 4);
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) {
                uint8_t* p = f.data() + (static_cast<size_t>(y) * s.width + x) * 4;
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

const std::vector<std::vector<uint8_t>>& Frames(Size s) {
    static std::map<int, std::vector<std::vector<uint8_t>>> frames;
    auto& f = frames[s.width];
    if (f.empty()) f = MakeFrames(s);
    return f;
}

// A long clip of the two frames in turn, without holding a picture per frame.
class AlternatingClip : public avxhost::Clip {
public:
    explicit AlternatingClip(Size s) : mSize(s) {
        for (const auto& f : Frames(s)) {
            auto p = std::make_shared<avxhost::Picture>(s.width, s.height);
            std::memcpy(p->pixels.data(), f.data(), f.size());
            mPictures.push_back(p);
        }
    }
    int Width() const override { return mSize.width; }
    int Height() const override { return mSize.height; }
    int FrameCount() const override { return kLength; }
    avxhost::Rational Rate() const override { return {25, 1}; }
    std::shared_ptr<const avxhost::Picture> Frame(int n) override { return mPictures[n % 2]; }

private:
    Size mSize;
    std::vector<std::shared_ptr<const avxhost::Picture>> mPictures;
};

std::string Tag(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

void BM_Copy(benchmark::State& state, Size s) {
    const std::vector<uint8_t>& in = Frames(s)[0];
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// An effect that leaves the output as the host hands it over, with the same
// two inputs: what the host itself costs per frame.
class EmptyInstance : public avxInstance_v1 {};
class EmptyModel : public avxModel_v1 {
public:
    avxInstance_v1* NewInstance() override { return new EmptyInstance(); }
    bool DefineEffect() override {
        AddFormat(0, 8, nullptr, 6);
        AddInput(0, "Input 1", "input1", 0);
        AddInput(1, "Input 2", "input2", 0);
        AddOutput(0, "Output", "output", 0);
        return true;
    }
};
avxModel_v1* NewEmptyModel(int32_t) { return new EmptyModel(); }

// Renders frames 1, 2, 3, ... in turn, one a timed iteration.
void RenderInSequence(benchmark::State& state, avxhost::Effect& fx) {
    avxhost::Picture out;
    int frame = 1;
    for (auto _ : state) {
        fx.Render(frame, out);
        benchmark::DoNotOptimize(out.pixels.data());
        frame = frame + 1 < kLength ? frame + 1 : 1;
    }
}

void BM_HostOnly(benchmark::State& state, Size s) {
    avxhost::Effect fx(avxhost::Plugin::FromEntryPoints(nullptr, NewEmptyModel, nullptr, "empty"));
    auto clip = std::make_shared<AlternatingClip>(s);
    fx.AttachClip("input1", clip);
    fx.AttachClip("input2", clip);
    RenderInSequence(state, fx);
}

struct Mode {
    const char* name;
    bool keyed;
    int source;
    bool feathered;
};

const Mode kModes[] = {
    {"no-key", false, 0, false},
    {"cache/hard", true, kSourceFieldCache, false},
    {"cache/feathered", true, kSourceFieldCache, true},
    {"current/hard", true, kSourceCurrent, false},
    {"current/feathered", true, kSourceCurrent, true},
};

void BM_Specklo(benchmark::State& state, Size s, Mode mode) {
    avxhost::Effect fx(avxhost::Plugin::FromEntryPoints(SpeckloModelCount, NewSpeckloModel, nullptr, "Specklo"));
    auto clip = std::make_shared<AlternatingClip>(s);
    fx.AttachClip("input1", clip);
    fx.AttachClip("input2", clip);
    if (mode.keyed) {
        // A key on every frame.
        std::vector<double> keys;
        for (int n = 0; n < kLength; n++) keys.push_back(static_cast<double>(n) / (kLength - 1));
        fx.SetKeyframes(keys);
        fx.SetValue("bypass", avxhost::Value::Flag(false));
    }
    const double w = static_cast<double>(kPatchW) / s.width, h = static_cast<double>(kPatchH) / s.height;
    fx.SetValue("target", avxhost::Value::Rect(-w / 2, -h / 2, w / 2, h / 2));
    fx.SetValue("source", avxhost::Value::List(mode.source));
    fx.SetValue("ellipse", avxhost::Value::Flag(mode.feathered));
    fx.SetValue("softness", avxhost::Value::Number(mode.feathered ? 20 : 0));
    if (mode.source == kSourceCurrent) {
        fx.SetValue("enable", avxhost::Value::Flag(true));
        fx.SetValue("xoffset", avxhost::Value::Number(10));
    }
    RenderInSequence(state, fx);
}

}  // namespace

int main(int argc, char** argv) {
    for (Size s : kSizes) {
        const std::string tag = Tag(s);
        benchmark::RegisterBenchmark(("copy/" + tag).c_str(), BM_Copy, s)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("host/" + tag).c_str(), BM_HostOnly, s)->Unit(benchmark::kMicrosecond);
        for (const Mode& m : kModes)
            benchmark::RegisterBenchmark(("specklo/" + tag + "/" + m.name).c_str(), BM_Specklo, s, m)
                ->Unit(benchmark::kMicrosecond);
#ifdef FFMPEG_PEERS
        // The effect's target in pixels for the same fractions: centred, 200 x 150.
        RegisterSpeckloPeer("peer/" + tag + "/delogo", &Frames(s), s.width, s.height, (s.width - kPatchW) / 2,
                            (s.height - kPatchH) / 2, kPatchW, kPatchH);
#endif
    }
    RatioReporter reporter;
    RunBenchmarks(argc, argv, 5, &reporter);
    std::printf("\nRatios of CPU time (medians):\n");
    for (Size s : kSizes) {
        const std::string tag = Tag(s);
        const std::string copy = "copy/" + tag, host = "host/" + tag, peer = "peer/" + tag + "/delogo";
        PrintRatio(reporter, host, copy, "");
        PrintRatio(reporter, "specklo/" + tag + "/no-key", copy, "(goal: no more than a copy)");
        PrintRatio(reporter, "specklo/" + tag + "/no-key", copy, "", host);
        for (const Mode& m : kModes) {
            if (!m.keyed) continue;
            const std::string what = "specklo/" + tag + "/" + m.name;
            PrintRatio(reporter, what, copy, "");
            PrintRatio(reporter, what, copy, "", host);
            PrintRatio(reporter, what, peer, "(goal: at most 1)");
            PrintRatio(reporter, what, peer, "", host);
        }
        PrintRatio(reporter, peer, copy, "");
    }
    benchmark::Shutdown();
    return 0;
}
