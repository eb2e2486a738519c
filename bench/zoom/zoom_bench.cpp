// Time per call of zoom_rect (four channels) and zoom_image (one channel) on
// video sizes, beside a plain copy of the destination and beside swscale with
// the nearest kernel family, all in one run.
//
// Counters: x_copy = time / time of copying the destination once;
// x_swscale = time / swscale's time for the same case; checksum = a 16-bit
// hash of the destination, which must not change when the inner loops are reworked.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "zoom.h"
#include "zoom_swscale.h"

namespace {

struct Case {
    const char* name;
    int sw, sh, dw, dh;
    int channels;  // 4: zoom_rect on BGRA; 1: zoom_image on gray
    int mode;      // 2 "triangle" (swscale bilinear), 1 "catrom" (swscale bicubic)
};

const Case CASES[] = {
    {"rgba/1920x1080_to_1280x720/triangle", 1920, 1080, 1280, 720, 4, 2},
    {"rgba/1920x1080_to_1280x720/catrom", 1920, 1080, 1280, 720, 4, 1},
    {"rgba/720x486_to_1920x1080/triangle", 720, 486, 1920, 1080, 4, 2},
    {"rgba/720x486_to_1920x1080/catrom", 720, 486, 1920, 1080, 4, 1},
    {"gray/1920x1080_to_1280x720/catrom", 1920, 1080, 1280, 720, 1, 1},
    {"gray/720x486_to_1920x1080/triangle", 720, 486, 1920, 1080, 1, 2},
};

// Seconds per call of the last run of each timed job, by name.
std::map<std::string, double> seconds_per_call;

// Sets counter `name` to t over the time of job `key`, when that job ran
// (a --benchmark_filter may have left it out).
void ratio_counter(benchmark::State& state, const char* name, double t, const std::string& key) {
    const auto other = seconds_per_call.find(key);
    if (other != seconds_per_call.end() && other->second > 0) state.counters[name] = t / other->second;
}

// A picture with edges, gradients and fine detail, the same on every run.
std::vector<uint8_t> test_picture(int width, int height, int channels) {
    std::vector<uint8_t> p(size_t(width) * height * channels);
    uint32_t noise = 12345;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            noise = noise * 1103515245u + 12345u;
            for (int c = 0; c < channels; c++) {
                int v = ((x * (c + 1)) / 3 + y / 2) & 255;
                if (((x / 64) + (y / 48)) % 2 == 0) v = 255 - v;
                v = (v + int((noise >> (8 + 4 * c)) & 15)) & 255;
                p[(size_t(y) * width + x) * channels + c] = uint8_t(v);
            }
        }
    }
    return p;
}

// FNV-1a folded to 16 bits, so that the console shows every digit.
uint32_t checksum(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return (h >> 16) ^ (h & 0xffff);
}

// Runs `body` as the benchmark loop and remembers its time per call under `key`.
template <typename Body>
double timed(benchmark::State& state, const std::string& key, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double per_call = state.iterations() > 0 ? seconds / double(state.iterations()) : 0;
    seconds_per_call[key] = per_call;
    return per_call;
}

std::string copy_key(const Case& c) {
    return "copy/" + std::to_string(c.dw) + "x" + std::to_string(c.dh) + "x" + std::to_string(c.channels);
}

void bench_copy(benchmark::State& state, Case c) {
    const size_t bytes = size_t(c.dw) * c.dh * c.channels;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    timed(state, copy_key(c), [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void bench_swscale(benchmark::State& state, Case c) {
    std::vector<uint8_t> src = test_picture(c.sw, c.sh, c.channels);
    std::vector<uint8_t> dst(size_t(c.dw) * c.dh * c.channels);
    SwscalePeer* peer = swscale_peer_open(c.sw, c.sh, c.dw, c.dh, c.channels == 4, c.mode == 1);
    if (peer == nullptr) {
        state.SkipWithError("swscale refused the case");
        return;
    }
    const double t = timed(state, std::string("swscale/") + c.name, [&] {
        swscale_peer_run(peer, src.data(), c.sw * c.channels, dst.data(), c.dw * c.channels);
        benchmark::DoNotOptimize(dst.data());
    });
    swscale_peer_close(peer);
    ratio_counter(state, "x_copy", t, copy_key(c));
}

void bench_zoom(benchmark::State& state, Case c) {
    std::vector<uint8_t> src = test_picture(c.sw, c.sh, c.channels);
    std::vector<uint8_t> dst(size_t(c.dw) * c.dh * c.channels);
    ZoomImage in = {src.data(), 0, c.sw, c.sh, c.sw * c.channels};
    ZoomImage out = {dst.data(), 0, c.dw, c.dh, c.dw * c.channels};
    // The whole source onto the whole destination, outer pixel edges meeting.
    const double sx = double(c.dw) / c.sw;
    const double sy = double(c.dh) / c.sh;
    const ZoomRect src_rect = {0, 0, c.sh, c.sw};
    const ZoomRect dst_rect = {0, 0, c.dh, c.dw};
    ZoomStatus status = ZOOM_DONE;
    const double t = timed(state, std::string("zoom/") + c.name, [&] {
        if (c.channels == 4)
            status = zoom_rect(&in, &src_rect, &out, &dst_rect, sx, sy, 0.5 * sx - 0.5, 0.5 * sy - 0.5, c.mode);
        else
            status = zoom_image(&in, &out, c.mode);
        benchmark::DoNotOptimize(dst.data());
    });
    if (status != ZOOM_DONE) state.SkipWithError("zoom ran out of memory");
    ratio_counter(state, "x_copy", t, copy_key(c));
    ratio_counter(state, "x_swscale", t, std::string("swscale/") + c.name);
    state.counters["checksum"] = double(checksum(dst));
}

}  // namespace

int main(int argc, char** argv) {
    // Registered in this order, and run in it: each case's copy and swscale
    // times exist when its zoom is timed.
    for (const Case& c : CASES) {
        benchmark::RegisterBenchmark((std::string("copy/") + c.name).c_str(), bench_copy, c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("swscale/") + c.name).c_str(), bench_swscale, c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("zoom/") + c.name).c_str(), bench_zoom, c)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
