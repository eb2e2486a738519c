// Drawing the speed graph overlay as an editor redraws it: the source view
// scaled onto the viewer, the graph and the time code, at 720x486 and
// 1920x1080. "still" redraws the frame the editor is parked on (the source
// picture is kept); "scrub" moves a frame every draw, so it is fetched again.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effect.h"
#include "tempix_model.h"
#include "tempix_overlay.h"

namespace {

std::unique_ptr<avxhost::Effect> ParkedRamp(int width, int height) {
    std::vector<avxhost::Picture> pictures;
    for (int n = 0; n < 4; n++) {
        avxhost::Picture p(width, height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                uint8_t* px = p.Pixel(x, y);
                px[0] = static_cast<uint8_t>(x + 16 * n);
                px[1] = static_cast<uint8_t>(y);
                px[2] = static_cast<uint8_t>(x ^ y);
                px[3] = 255;
            }
        pictures.push_back(std::move(p));
    }
    auto plugin = avxhost::Plugin::FromEntryPoints(nullptr, NewTempixModel, NewTempixOverlay, "Tempix");
    auto fx = std::make_unique<avxhost::Effect>(plugin);
    fx->AttachClip("input", std::make_shared<avxhost::MemoryClip>(std::move(pictures)));
    avxhost::Timeline t;
    t.length = 400;  // the clip's four frames, then black: a long graph
    fx->SetTimeline(t);
    fx->SetKeyframes({0.0, 0.5, 1.0});
    fx->SetValue("speed", avxhost::Value::Number(40));
    fx->SetValueAt("order", 1, avxhost::Value::Number(2));
    fx->SetValueAt("order", 2, avxhost::Value::Number(3));
    avxhost::Picture out;
    fx->Render(2, out);
    fx->SetCurrentFrame(2);
    return fx;
}

void Overlay(benchmark::State& state, int width, int height, bool scrub) {
    auto fx = ParkedRamp(width, height);
    avxhost::Picture overlay(width, height);
    int frame = 2;
    for (auto _ : state) {
        if (scrub) fx->SetCurrentFrame(frame = frame == 2 ? 3 : 2);
        fx->DrawOverlay(overlay);
        fx->ClearConsole();
        benchmark::DoNotOptimize(overlay.pixels.data());
    }
}

BENCHMARK_CAPTURE(Overlay, still, 720, 486, false)->Name("overlay/720x486-still")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Overlay, scrub, 720, 486, true)->Name("overlay/720x486-scrub")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Overlay, hd, 1920, 1080, false)->Name("overlay/1920x1080-still")->Unit(benchmark::kMicrosecond);

}  // namespace
