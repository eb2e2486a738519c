// The deinterlace steps one at a time on a 720x243 field, to show where the
// time of a whole "Interpolated" or "Adaptive" frame goes. Each step runs on
// the same pictures every iteration; the in-place mask steps start from a
// fresh copy of their input, which is timed too (see "pass/mask-copy").
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "field_align.h"
#include "motion_adaptive.h"

namespace {

constexpr int kWidth = 720;
constexpr int kFieldHeight = 243;
constexpr int kSmooth = 4;     // the "Smooth" default
constexpr int kThreshold = 32;  // the "Diff" default

// A textured field; `shift` moves a box across it, so two fields differ in a
// small part of the picture as consecutive frames of the render benchmark do.
TempixImagePtr Field(int shift) {
    TempixImagePtr f = TempixImage::MakeUncleared(kWidth, kFieldHeight);
    for (int y = 0; y < kFieldHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            uint8_t* p = f->Row(y) + 4 * x;
            const bool box = x >= 100 + shift && x < 260 + shift && y >= 90 && y < 150;
            p[0] = static_cast<uint8_t>(box ? 40 : (x * 3 + y) & 0xff);
            p[1] = static_cast<uint8_t>(box ? 220 : (y * 5) & 0xff);
            p[2] = static_cast<uint8_t>(box ? 90 : ((x ^ y) * 7) & 0xff);
            p[3] = 255;
        }
    return f;
}

TempixImagePtr MovingMask() {
    TempixImagePtr mask = TempixImage::MakeUncleared(kWidth, kFieldHeight, 1);
    int64_t moving = 0;
    MotionMask(*Field(0), *Field(12), kThreshold, *mask, &moving);
    return mask;
}

void BM_Interpolate(benchmark::State& state) {
    TempixImagePtr field = Field(0), out = TempixImage::MakeUncleared(kWidth, kFieldHeight);
    const bool enhance = state.range(0) != 0;
    for (auto _ : state) {
        InterpolateField(*field, true, enhance, *out);
        benchmark::DoNotOptimize(out->pixels.data());
    }
}
BENCHMARK(BM_Interpolate)->Name("pass/interpolate")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MotionMask(benchmark::State& state) {
    TempixImagePtr a = Field(0), b = Field(12), mask = TempixImage::MakeUncleared(kWidth, kFieldHeight, 1);
    for (auto _ : state) {
        int64_t moving = 0;
        MotionMask(*a, *b, kThreshold, *mask, &moving);
        benchmark::DoNotOptimize(moving);
    }
}
BENCHMARK(BM_MotionMask)->Name("pass/motion-mask")->Unit(benchmark::kMicrosecond);

// Runs an in-place mask step on a fresh copy of the motion mask.
template <class Step>
void MaskStep(benchmark::State& state, Step step) {
    const TempixImagePtr source = MovingMask();
    TempixImagePtr mask = TempixImage::MakeUncleared(kWidth, kFieldHeight, 1);
    for (auto _ : state) {
        std::memcpy(mask->pixels.data(), source->pixels.data(), source->pixels.size());
        step(*mask);
        benchmark::DoNotOptimize(mask->pixels.data());
    }
}
BENCHMARK_CAPTURE(MaskStep, copy, [](TempixImage&) {})->Name("pass/mask-copy")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MaskStep, median, [](TempixImage& m) { MedianMask(m); })
    ->Name("pass/median")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MaskStep, dilate, [](TempixImage& m) { DilateMask(m, kSmooth); })
    ->Name("pass/dilate")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MaskStep, blur, [](TempixImage& m) { BlurMask(m, kSmooth); })
    ->Name("pass/blur")
    ->Unit(benchmark::kMicrosecond);

void BM_Weave(benchmark::State& state) {
    TempixImagePtr later = Field(12), mask = MovingMask();
    MedianMask(*mask);
    DilateMask(*mask, kSmooth);
    BlurMask(*mask, kSmooth);
    const TempixImagePtr interpolated = Field(6);
    TempixImagePtr picture = TempixImage::MakeUncleared(kWidth, kFieldHeight);
    for (auto _ : state) {
        std::memcpy(picture->pixels.data(), interpolated->pixels.data(), interpolated->pixels.size());
        WeaveByMask(*picture, *later, *mask);
        benchmark::DoNotOptimize(picture->pixels.data());
    }
}
BENCHMARK(BM_Weave)->Name("pass/weave")->Unit(benchmark::kMicrosecond);

}  // namespace
