// One frame of Steadon in each correction form and of Quiverel, at
// 1920x1080 and 720x486, against a plain copy of a frame (the floor) and
// FFmpeg's deflicker on the same frames. Each effect is timed twice: its
// pixel pass alone ("pass/"), and whole through the host ("steadon/",
// "quiverel/"), with the host's own share measured by an effect that does
// nothing ("host/").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "correction.h"
#include "effect.h"
#include "flicker_models.h"
#include "quiverel.h"
#include "ratios.h"
#include "ycc_frame.h"
#include "zones.h"
#ifdef FFMPEG_PEERS
#include "steadon_deflicker.h"
#endif

namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{1920, 1080}, {720, 486}};
constexpr int kFrames = 8;

std::string Tag(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Textured colour with a light patch (top left) and a dark one (bottom left),
// under a gain that changes from frame to frame as flicker does.
std::vector<std::vector<uint8_t>> MakeFrames(Size s) {
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < kFrames; n++) {
        // The gain swings between 0.88 and 1.12 from frame to frame; at n = 1, sin(2.3) ≈ 0.746
        // gives about 1.09. Even the light patch's 200 at the top gain, 224, stays under 255, so
        // the uint8_t casts below never wrap.
        const double gain = 1.0 + 0.12 * std::sin(2.3 * n);
        std::vector<uint8_t> f(static_cast<size_t>(s.width) * s.height * 4);
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) {
                uint8_t* p = f.data() + (static_cast<size_t>(y) * s.width + x) * 4;
                // The patches fill the left fifth of the frame, top and bottom. Everywhere else
                // each channel is a texture from 40 to 189 before the gain.
                const bool light = x < s.width / 5 && y < s.height / 5;
                const bool dark = x < s.width / 5 && y > s.height * 4 / 5;
                const int b = light ? 200 : dark ? 30 : 40 + (x * 3 + y) % 150;
                const int g = light ? 200 : dark ? 30 : 40 + (y * 5) % 150;
                const int r = light ? 200 : dark ? 30 : 40 + ((x ^ y) * 7) % 150;
                p[0] = static_cast<uint8_t>(b * gain);
                p[1] = static_cast<uint8_t>(g * gain);
                p[2] = static_cast<uint8_t>(r * gain);
                p[3] = 255;
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

// Frames are built on the first call for a width and then kept. The sizes are keyed by width
// alone, so two sizes with one width would share frames. std::map keeps its nodes in place as
// entries are added, so the reference handed to RegisterSteadonPeer stays valid for every later
// size.
const std::vector<std::vector<uint8_t>>& Frames(Size s) {
    static std::map<int, std::vector<std::vector<uint8_t>>> frames;
    auto& f = frames[s.width];
    if (f.empty()) f = MakeFrames(s);
    return f;
}

// Each call copies the cached frames into new Pictures, so every benchmark gets a clip of its own
// at 25 frames a second.
std::shared_ptr<avxhost::MemoryClip> Clip(Size s) {
    std::vector<avxhost::Picture> pictures;
    for (const auto& f : Frames(s)) {
        avxhost::Picture p(s.width, s.height);
        std::memcpy(p.pixels.data(), f.data(), f.size());
        pictures.push_back(std::move(p));
    }
    return std::make_shared<avxhost::MemoryClip>(std::move(pictures), avxhost::Rational{25, 1}, 0);
}

// ImageRef takes a mutable pointer, so the const frame buffer is cast to fit it. The same helper
// wraps the output buffers.
ImageRef RefOf(const std::vector<uint8_t>& pixels, Size s) {
    return ImageRef(const_cast<uint8_t*>(pixels.data()), s.width, s.height);
}

// Frame 3 is the frame the pass benchmarks read, so copy and passes touch the same bytes.
void BM_Copy(benchmark::State& state, Size s) {
    const std::vector<uint8_t>& in = Frames(s)[3];
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The pixel passes on their own.
void BM_PassChannels(benchmark::State& state, Size s) {
    const std::vector<uint8_t>& in = Frames(s)[3];
    std::vector<uint8_t> out(in.size());
    const int32_t dark[3] = {480, 490, 500};
    const double factor[3] = {1.11, 1.07, 0.93};
    const double offset[3] = {600.5, 610.5, 620.5};
    for (auto _ : state) {
        CorrectChannels(RefOf(in, s), RefOf(out, s), dark, factor, offset);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PassChroma(benchmark::State& state, Size s) {
    const std::vector<uint8_t>& in = Frames(s)[3];
    std::vector<uint8_t> out(in.size());
    ChromaCorrection c;
    c.factorY = 1.1;
    c.factorCb = 0.9;
    c.factorCr = 1.2;
    for (auto _ : state) {
        // The YccFrame is allocated and converted inside the timed loop, so the chroma figure
        // includes the conversion as well as CorrectChroma.
        YccFrame frame;
        frame.Allocate(s.width, s.height);
        frame.Convert(RefOf(in, s));
        CorrectChroma(frame, RefOf(out, s), c);
        benchmark::DoNotOptimize(out.data());
    }
}

// Both fields of a frame, each blended with the one before and kept as the history.
void BM_PassBlend(benchmark::State& state, Size s, int a) {
    // A field is half the rows: 540 at 1080 and 243 at 486.
    const int fieldRows = s.height / 2;
    const std::vector<uint8_t>& in = Frames(s)[3];
    // The history holds one field, so it is half the frame's size and is shared by both fields in
    // turn.
    std::vector<uint8_t> history(in.size() / 2), out(in.size());
    // A stride of two rows makes each ImageRef step over the other field. At 1920 wide that is
    // 15360 bytes.
    const int32_t fieldBytes = s.width * 4 * 2;  // every other row of the frame
    for (auto _ : state) {
        for (int field = 0; field < 2; field++) {
            // Field 1 starts one row (width * 4 bytes) into the frame, so fields 0 and 1 take the
            // even and odd rows.
            ImageRef input(const_cast<uint8_t*>(in.data()) + field * s.width * 4, s.width, fieldRows, fieldBytes);
            ImageRef output(out.data() + field * s.width * 4, s.width, fieldRows, fieldBytes);
            BlendFields(input, ImageRef(history.data(), s.width, fieldRows), output, s.width, fieldRows, a, true);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// An effect that leaves the output as the host hands it over: the host's
// own cost per frame (the input copied in, the output cleared and, with
// fields, split and woven), which every whole-effect figure includes.
class EmptyInstance : public avxInstance_v1 {};
// With no work in its instance, any time this effect takes is the host's: the input copy, the
// output clear and, with fields, the split and weave.
class EmptyModel : public avxModel_v1 {
public:
    avxInstance_v1* NewInstance() override { return new EmptyInstance(); }
    bool DefineEffect() override {
        AddFormat(0, 8, nullptr, 6);
        AddInput(0, "Input", "input", 0);
        AddOutput(0, "Output", "output", 0);
        return true;
    }
};
avxModel_v1* NewEmptyModel(int32_t) { return new EmptyModel(); }

// Fields use the 625-line video type with field mode; otherwise the timeline is progressive with
// whole frames. BM_Steadon renders frames and BM_Quiverel renders fields.
avxhost::Timeline Timeline(bool fields) {
    avxhost::Timeline t;
    t.videoType = fields ? avxVideo625 : avxVideoProgressive;
    t.fieldMode = fields ? avxFieldModeFields : avxFieldModeFrames;
    return t;
}

// It cycles through the clip's eight frames exactly as the effect benchmarks do, so its time can
// be set against theirs.
void BM_HostOnly(benchmark::State& state, Size s, bool fields) {
    avxhost::Effect fx(avxhost::Plugin::FromEntryPoints(nullptr, NewEmptyModel, nullptr, "empty"));
    fx.AttachClip("input", Clip(s));
    fx.SetTimeline(Timeline(fields));
    avxhost::Picture out;
    int n = 0;
    for (auto _ : state) {
        fx.Render(n++ % kFrames, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

// Steadon and Quiverel come from this same plug-in. BM_Steadon passes 1 and BM_Quiverel passes 0
// as the Effect's second argument.
std::shared_ptr<avxhost::Plugin> Flicker() {
    return avxhost::Plugin::FromEntryPoints(FlickerModelCount, NewFlickerModel, nullptr, "Steadon");
}

struct Form {
    const char* name;
    int mode;
    bool chroma;
};
// Composite uses mode 0. Component and chroma both use mode 1, and chroma also turns on doChroma.
const Form kForms[] = {{"composite", 0, false}, {"component", 1, false}, {"chroma", 1, true}};

void BM_Steadon(benchmark::State& state, Size s, Form form) {
    avxhost::Effect fx(Flicker(), 1);
    fx.AttachClip("input", Clip(s));
    fx.SetTimeline(Timeline(false));
    // Zones on the patches, the reference as frame 0 measures them.
    fx.SetValue("lightZone", avxhost::Value::Rect(-0.45, -0.45, -0.35, -0.35));
    fx.SetValue("darkZone", avxhost::Value::Rect(-0.45, 0.35, -0.35, 0.45));
    fx.SetValue("chromaZone", avxhost::Value::Rect(-0.1, -0.1, 0.1, 0.1));
    fx.SetValue("doDark", avxhost::Value::Flag(true));
    fx.SetValue("doChroma", avxhost::Value::Flag(form.chroma));
    fx.SetValue("mode", avxhost::Value::List(form.mode));
    fx.ShowUI({});
    avxhost::Picture out;
    int n = 0;
    for (auto _ : state) {
        fx.Render(n++ % kFrames, out);
        fx.ClearConsole();
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

void BM_Quiverel(benchmark::State& state, Size s) {
    avxhost::Effect fx(Flicker(), 0);
    fx.AttachClip("input", Clip(s));
    fx.SetTimeline(Timeline(true));
    avxhost::Picture out;
    int n = 0;
    for (auto _ : state) {
        fx.Render(n++ % kFrames, out);  // in order, so every field blends (but the wrap)
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto us = benchmark::kMicrosecond;
    for (Size s : kSizes) {
        const std::string tag = Tag(s);
        benchmark::RegisterBenchmark(("copy/" + tag).c_str(), BM_Copy, s)->Unit(us);
        benchmark::RegisterBenchmark(("pass/" + tag + "/channels").c_str(), BM_PassChannels, s)->Unit(us);
        benchmark::RegisterBenchmark(("pass/" + tag + "/chroma").c_str(), BM_PassChroma, s)->Unit(us);
        // Both blend strengths are timed, and each is held to the same goal against the copy.
        for (int a : {127, 124})
            benchmark::RegisterBenchmark(("pass/" + tag + "/blend" + std::to_string(a)).c_str(), BM_PassBlend, s, a)
                ->Unit(us);
        // The frames and fields host figures match the two timelines: frames for Steadon, fields
        // for Quiverel.
        benchmark::RegisterBenchmark(("host/" + tag + "/frames").c_str(), BM_HostOnly, s, false)->Unit(us);
        benchmark::RegisterBenchmark(("host/" + tag + "/fields").c_str(), BM_HostOnly, s, true)->Unit(us);
        for (const Form& f : kForms)
            benchmark::RegisterBenchmark(("steadon/" + tag + "/" + f.name).c_str(), BM_Steadon, s, f)->Unit(us);
        benchmark::RegisterBenchmark(("quiverel/" + tag).c_str(), BM_Quiverel, s)->Unit(us);
#ifdef FFMPEG_PEERS
        // The peer reads the same cached frames, through a pointer into the map of Frames.
        RegisterSteadonPeer("peer/" + tag + "/deflicker", &Frames(s), s.width, s.height);
#endif
    }
    RatioReporter reporter;
    RunBenchmarks(argc, argv, 5, &reporter);
    std::printf("\nRatios of CPU time (medians):\n");
    for (Size s : kSizes) {
        const std::string tag = Tag(s), copy = "copy/" + tag, peer = "peer/" + tag + "/deflicker";
        const std::string frames = "host/" + tag + "/frames", fields = "host/" + tag + "/fields";
        PrintRatio(reporter, "pass/" + tag + "/channels", copy, "(the composite and component pass)");
        PrintRatio(reporter, "pass/" + tag + "/chroma", copy, "");
        PrintRatio(reporter, "pass/" + tag + "/blend127", copy, "(goal: at most 2)");
        PrintRatio(reporter, "pass/" + tag + "/blend124", copy, "(goal: at most 2)");
        PrintRatio(reporter, frames, copy, "");
        PrintRatio(reporter, fields, copy, "");
        for (const Form& f : kForms) {
            const std::string what = "steadon/" + tag + "/" + f.name;
            // The extra argument names the host-only figure for the same timeline, the host's
            // share of the whole effect's time. The chroma form prints its ratio with no goal.
            PrintRatio(reporter, what, copy, f.chroma ? "" : "(goal: at most 3)", frames);
            if (!f.chroma) {
                // Each non-chroma form is set against deflicker twice: once with the host's figure
                // passed, and once as a whole, host included.
                PrintRatio(reporter, what, peer, "(goal: at most 1)", frames);
                PrintRatio(reporter, what, peer, "(whole, host included)");
            }
        }
        // Quiverel renders fields, so the fields host figure is the one passed with its ratio.
        PrintRatio(reporter, "quiverel/" + tag, copy, "(goal: at most 2)", fields);
        PrintRatio(reporter, peer, copy, "");
    }
    benchmark::Shutdown();
    return 0;
}
