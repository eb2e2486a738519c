// Converting a decoded 1920x1080 yuv420p frame to the host's BGRA picture,
// interlaced (two fields) and progressive: the reader with its exact fast
// path, the reader with libswscale (threaded, one slice per core, as it
// runs), and libswscale with the same flags on one thread, like for like.
//
// Times are CPU time of the whole process, so libswscale's worker threads
// count. The ratios at the end are the fast path's time over libswscale's
// (goal: at most 0.33, three times faster, single thread against single
// thread). checksum: a 16-bit hash of the picture, the same on every line
// of a size and mode, since the fast path must give libswscale's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "convert.h"
#include "ratios.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

using avxhost::FrameToPicture;
using avxhost::Picture;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;

// A frame with smooth picture and some noise, like decoded footage.
AVFrame* MakeFrame() {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(frame, 0) < 0) std::abort();
    std::mt19937 random(7);
    for (int p = 0; p < 3; ++p) {
        const int w = p ? kWidth / 2 : kWidth, h = p ? kHeight / 2 : kHeight;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame->data[p][y * frame->linesize[p] + x] =
                    static_cast<uint8_t>(16 + (x * 3 + y * 2 + p * 50) % 200 + random() % 16);
    }
    return frame;
}

double Checksum(const Picture& picture) {
    uint32_t sum = 0;
    for (uint8_t b : picture.pixels) sum = (sum * 31 + b) & 0xFFFF;
    return sum;
}

void BenchReader(benchmark::State& state, bool interlaced, bool fast) {
    AVFrame* frame = MakeFrame();
    Picture picture(kWidth, kHeight);
    FrameToPicture reader;
    reader.SetFastYuv(fast);
    for (auto _ : state) {
        reader.Convert(*frame, picture, interlaced);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.counters["checksum"] = Checksum(picture);
    av_frame_free(&frame);
}

// libswscale on one thread, set up as the reader sets it up, one context a field.
void BenchSwscaleOneThread(benchmark::State& state, bool interlaced) {
    AVFrame* frame = MakeFrame();
    Picture picture(kWidth, kHeight);
    const int passes = interlaced ? 2 : 1, height = kHeight / passes;
    SwsContext* sws[2] = {nullptr, nullptr};
    for (int f = 0; f < passes; ++f) {
        sws[f] = sws_alloc_context();
        av_opt_set_int(sws[f], "srcw", kWidth, 0);
        av_opt_set_int(sws[f], "srch", height, 0);
        av_opt_set_int(sws[f], "src_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(sws[f], "dstw", kWidth, 0);
        av_opt_set_int(sws[f], "dsth", height, 0);
        av_opt_set_int(sws[f], "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(sws[f], "sws_flags", kFlags, 0);
        av_opt_set_int(sws[f], "threads", 1, 0);
        if (sws_init_context(sws[f], nullptr, nullptr) < 0) std::abort();
        const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(sws[f], matrix, 0, matrix, 1, 0, 1 << 16, 1 << 16);
    }
    for (auto _ : state) {
        for (int f = 0; f < passes; ++f) {
            const uint8_t* src[4];
            int srcStride[4];
            for (int p = 0; p < 3; ++p) {
                src[p] = frame->data[p] + f * frame->linesize[p];
                srcStride[p] = frame->linesize[p] * passes;
            }
            src[3] = nullptr;
            srcStride[3] = 0;
            uint8_t* dst[4] = {picture.Row(f), nullptr, nullptr, nullptr};
            int dstStride[4] = {static_cast<int>(picture.RowBytes()) * passes, 0, 0, 0};
            sws_scale(sws[f], src, srcStride, 0, height, dst, dstStride);
        }
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.counters["checksum"] = Checksum(picture);
    for (SwsContext* s : sws) sws_freeContext(s);
    av_frame_free(&frame);
}

void BenchCopy(benchmark::State& state) {
    Picture from(kWidth, kHeight), to(kWidth, kHeight);
    for (auto _ : state) {
        to.pixels = from.pixels;
        benchmark::DoNotOptimize(to.pixels.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kSuffix = "/process_time";  // what Google Benchmark adds to the names
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    benchmark::RegisterBenchmark(("copy/" + size).c_str(), BenchCopy)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    for (bool interlaced : {true, false}) {
        const std::string tag = size + (interlaced ? "/fields" : "/frame");
        benchmark::RegisterBenchmark(("exact/" + tag).c_str(), BenchReader, interlaced, true)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("swscale/" + tag).c_str(), BenchReader, interlaced, false)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("swscale1/" + tag).c_str(), BenchSwscaleOneThread, interlaced)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    RatioReporter reporter;
    RunBenchmarks(argc, argv, 5, &reporter);
    std::printf("\nRatios of CPU time (medians):\n");
    for (const char* mode : {"/fields", "/frame"}) {
        const std::string tag = size + mode;
        PrintRatio(reporter, "exact/" + tag + kSuffix, "swscale1/" + tag + kSuffix, "(goal: at most 0.33)");
        PrintRatio(reporter, "exact/" + tag + kSuffix, "swscale/" + tag + kSuffix, "(threaded, all threads' time)");
        PrintRatio(reporter, "exact/" + tag + kSuffix, "copy/" + size + kSuffix, "");
    }
    benchmark::Shutdown();
    return 0;
}
